#pragma once

#include <QVariant>

#include <optional>

// Numbers carried by OSC values (a number, a text such as "inf", or the
// elements of a list), checked before a setter uses them.
namespace OscNumbers {

// True when the value, or one element of a list, reads as NaN or an
// infinity. A value that is no number reads as 0, which is finite.
bool notFinite(const QVariant &value);

// The value as a number held within low .. high; nothing when it is not
// finite. A value that is no number reads as 0.
std::optional<double> within(const QVariant &value, double low, double high);

// The value as a single-precision number, held within the float range so
// that the conversion is defined; nothing when it is not finite.
std::optional<float> asFloat(const QVariant &value);

} // namespace OscNumbers
