#pragma once

#include "light/RenderedLightState.h"

#include <QString>

namespace Orvalis::Light {


// True for the highest-takes-precedence types of the merge: "Intensity",
// "Dimmer" and "Virtual Dimmer", ignoring case. Everything else is LTP.
bool isHtpMergeType(const QString &parameterType);

// Merges one contribution (finalValue clamped to 0..1, NaN as 0) into the
// list under its merge key. HTP: a strictly higher value takes over the value
// and its origin, an equal one leaves the first source. LTP: the higher ltpOrder
// wins; on equal orders the element stays unless the owner (clipId) is the
// same. A new key is appended.
void mergeValue(RenderedLightState &state, const RenderedLightValue &contribution);
// The same with the list's key index, which it keeps up to date; key is the
// contribution's merge key.
void mergeValue(RenderedLightState &state, RenderedLightValue contribution, const QString &key,
                MergeKeyIndex &index);
// Appends a value whose key the list does not hold, as mergeValue does.
void appendMergedValue(RenderedLightState &state, RenderedLightValue value);

} // namespace Orvalis::Light
