#pragma once

#include "light/render/RenderedLightState.h"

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
// The same where the caller knows where the contribution's key sits in the
// list: position is its index, or -1 when absent (an append sets it).
void mergeValueAt(RenderedLightState &state, RenderedLightValue contribution, qsizetype &position);
// Appends a value whose key the list does not hold, as mergeValue does.
void appendMergedValue(RenderedLightState &state, RenderedLightValue value);
// Copies the origin and owner of a value: what a higher HTP contribution
// takes over.
void takeOrigin(RenderedLightValue &into, const RenderedLightValue &from);

} // namespace Orvalis::Light
