/*
 * Reads numbers out of loosely typed values and refuses NaN and the infinities. The single-value
 * readers share one rule: a finite number outside the range is held at its nearer end.
 */
#include "control/OscNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OscNumbers {

bool notFinite(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        return std::any_of(list.cbegin(), list.cend(), [](const QVariant &v) { return notFinite(v); });
    }
    // A text that overflows reads as an infinity, with ok false.
    return !std::isfinite(value.toDouble());
}

std::optional<double> within(const QVariant &value, double low, double high)
{
    const double number = value.toDouble();
    // Tested before the clamp, which would turn an infinity into the limit: "inf" gives nothing,
    // while 7 within 0 .. 5 gives 5.
    if (!std::isfinite(number))
        return std::nullopt;
    return std::clamp(number, low, high);
}

std::optional<float> asFloat(const QVariant &value)
{
    constexpr double largest = std::numeric_limits<float>::max();
    const std::optional<double> number = within(value, -largest, largest);
    return number ? std::optional<float>(float(*number)) : std::nullopt;
}

} // namespace OscNumbers
