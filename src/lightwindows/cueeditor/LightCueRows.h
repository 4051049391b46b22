#pragma once

#include <QList>
#include <QString>

class ClipLight;

namespace Orvalis::Light {

struct LightClipState;
struct LightCue;
class LightPatch;

// One entry of a light cue, resolved against the patch for the cue editor.
struct LightCueEntryRow
{
    QString key;
    QString fixtureUuid;
    QString fixtureName;
    int fixtureId = 0;
    QString groupUuid;
    QString groupName;
    // As the fixture's mode names it when resolved, else as the entry does.
    QString parameterName;
    // As the entry names it (the spelling of its stored key).
    QString entryParameterName;
    QString category;
    double normalizedValue = 0.0;
    int fadeInMs = 0;
    int fadeOutMs = 0;
    int delayInMs = 0;
    int delayOutMs = 0;
    bool hasCustomFadeIn = false;
    bool hasCustomFadeOut = false;
    bool hasCustomDelay = false;
    int dmx8Value = 0;
    int dmx16Value = 0;
    int universe = 0;
    int dmxAddress = 0;
    int coarseAddress = 0;
    int fineAddress = -1;
    bool is16Bit = false;
    bool active = true;
    bool paletteLinked = false;
    QString error;

    bool operator==(const LightCueEntryRow &other) const = default;
};

// The cue's entries, each resolved against the patched fixtures, in the
// order an operator reads a patch: by fixture number, then each fixture's
// parameters in channel order (see the .cpp); none without a patch.
QList<LightCueEntryRow> resolveLightCueRows(const LightCue &cue, const LightPatch *patch);

// A timing cell's text: empty, "Inherit" or "Clip" (any case) is inherited
// (not custom, 0 ms); a decimal integer is custom, below 1 read as 0. False
// for anything else, leaving the outputs alone.
bool parseTimingCell(const QString &text, bool *custom, int *ms);

// The render-engine state that previews the cue of a clip without playing
// it: "preview:<clip id>", held at full level.
LightClipState cuePreviewState(const LightCue &cue, const ClipLight &clip, quint64 playOrder);

} // namespace Orvalis::Light
