#include "lightwindows/cueeditor/LightCueRows.h"

#include "light/render/LightClipState.h"
#include "light/render/LightCue.h"
#include "lightwindows/strips/ClipLight.h"

#include <QUuid>

namespace Orvalis::Light {

LightClipState cuePreviewState(const LightCue &cue, const ClipLight &clip, quint64 playOrder)
{
    LightClipState state;
    state.clipId = QStringLiteral("preview:%1").arg(clip.id().toString(QUuid::WithoutBraces));
    state.name = cue.name.isEmpty() ? clip.name() : cue.name;
    state.row = clip.row();
    state.column = clip.column();
    state.trackIndex = -1;
    state.cueSource = cue.isPaletteLinked() ? 1 : 0;
    state.linkedPaletteId = cue.paletteUuid;
    for (const ProgrammerEntry &entry : cue.state.activeEntries()) {
        if (entry.fixtureUuid.trimmed().isEmpty() || entry.parameterName.trimmed().isEmpty())
            continue;
        state.cueValues.insert(entry.key(), entry.normalizedValue);
    }
    state.fadeInMs = cue.fadeInMs;
    state.fadeOutMs = cue.fadeOutMs;
    state.delayInMs = cue.delayMs;
    // Stop Test removes the preview outright: no release ever runs.
    state.delayOutMs = 0.0;
    state.isPlaying = true;
    state.paused = false;
    state.fading = false;
    // Held at full level from the start: the engine merges no clip that has
    // not started.
    state.phase = LightClipState::Holding;
    state.fadeValue = 1.0;
    state.trackMaster = 1.0;
    state.playOrder = playOrder;
    return state;
}

} // namespace Orvalis::Light
