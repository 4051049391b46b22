/*
 * Returns a default-built clip state, whatever cue, clip or time value is passed.
 */
#include "light/LightCueRows.h"

#include "light/ClipLight.h"
#include "light/LightClipState.h"
#include "light/LightCue.h"

namespace Orvalis::Light {

LightClipState cuePreviewState(const LightCue &, const ClipLight &, quint64)
{
    return {};
}

} // namespace Orvalis::Light
