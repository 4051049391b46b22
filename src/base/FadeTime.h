#pragma once

#include <algorithm>
#include <cmath>

// Fade and delay times in milliseconds, as clips hold them and the tracks'
// time lines and timers run them.
namespace FadeTime {

// The longest time the clip time window can enter (59:59.999): a fade or
// delay time is held within it, either sign.
inline constexpr double MaxMs = 3599999.0;

// The time held within -MaxMs .. MaxMs; NaN gives 0.
inline double held(double ms)
{
    if (std::isnan(ms))
        return 0.0;
    return std::clamp(ms, -MaxMs, MaxMs);
}

// Whole milliseconds for a time line or a timer: held, a negative time
// gives 0, rounded half away from zero.
inline int timerMs(double ms)
{
    return int(std::lround(std::max(held(ms), 0.0)));
}

} // namespace FadeTime
