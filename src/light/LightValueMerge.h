#pragma once

#include <QString>

namespace Orvalis::Light {

struct RenderedLightState;
struct RenderedLightValue;

// True for the highest-takes-precedence types of the merge: "Intensity",
// "Dimmer" and "Virtual Dimmer", ignoring case. Everything else is LTP.
bool isHtpMergeType(const QString &parameterType);

// Merges one contribution (finalValue clamped to 0..1, NaN as 0) into the
// list under its merge key. HTP: a strictly higher value takes over the value
// and its origin, an equal one leaves the first source. LTP: the higher ltpOrder
// wins; on equal orders the element stays unless the owner (clipId) is the
// same. A new key is appended.
void mergeValue(RenderedLightState &state, const RenderedLightValue &contribution);

} // namespace Orvalis::Light
