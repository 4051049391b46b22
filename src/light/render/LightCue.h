#pragma once

#include "light/programmer/LightPaletteType.h"
#include "light/render/LightCueState.h"

#include <QJsonObject>
#include <QString>

namespace Orvalis::Light {

class LightPaletteManager;

enum class LightCueType : qint32 {
    FixedCue = 0,
    PaletteCue = 1,
};

// How a cue plays a light look: its own stored state (fixed cue) or the
// current active values of a linked palette with the cue's own timing.
struct LightCue
{
    QString uuid;
    QString name;
    LightCueType cueType = LightCueType::FixedCue;
    LightCueState state;
    QString paletteUuid;
    QString paletteName;
    LightPaletteType paletteType = LightPaletteType::All;
    bool linkedToPalette = false;
    int fadeInMs = 0;
    int fadeOutMs = 0;
    int delayMs = 0;

    // Either the cue type or the link flag is enough.
    bool isPaletteLinked() const;
    bool isFixedCue() const;
    // Replaces the stored state and takes its three times as the cue's own.
    void setState(const LightCueState &newState);

    QJsonObject toJson() const;
    // Never fails: missing or mistyped keys read as defaults.
    static LightCue fromJson(const QJsonObject &json);
};

// The state that plays for the cue: built from the linked palette's active
// values, or the stored state when the cue is fixed, names no palette, or its
// palette is gone (then with a warning). A null manager finds no palette.
LightCueState resolveCueState(const LightCue &cue, const LightPaletteManager *paletteManager);

} // namespace Orvalis::Light
