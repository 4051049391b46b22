/*
 * Moves a fade along its curve as a pure function of elapsed time, so skipped or uneven steps add
 * up no error. The timed entry point turns a clock instant into time since the delay ran out and
 * hands it to the stepper, which sets value, progress and done together.
 */
#include "light/render/LightAutoFade.h"

#include "base/FadeCurve.h"

#include <algorithm>
#include <cmath>

namespace Orvalis::Light {

namespace {

double clampUnit(double value)
{
    // std::clamp would pass a NaN through, since its comparisons are all false for one.
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

void stepAutoFade(LightAutoFade &fade, double t, double durationMs)
{
    const double start = fade.startValue;
    const double target = fade.targetValue;
    auto along = [&](double p) {
        // At the curve's end the target itself, not start + (target - start).
        const double c = FadeCurve::apply(p, FadeCurve(fade.curve));
        return c == 1.0 ? target : start + (target - start) * c;
    };
    double value;
    // Tested before the duration, so even a zero-length fade still shows its start at t = 0.
    if (t <= 0.0) {
        fade.progress = 0.0;
        fade.done = false;
        value = fade.interpolate ? along(0.0) : start;
    } else if (durationMs < 1.0 || t / durationMs > 1.0) {
        fade.progress = 1.0;
        fade.done = true;
        value = fade.interpolate ? along(1.0) : target;
    } else {
        const double p = t / durationMs;
        if (fade.interpolate) {
            value = along(p);
            fade.progress = p;
            fade.done = p >= 1.0;
        } else if (p >= 1.0) {
            value = target;
            fade.progress = 1.0;
            fade.done = true;
        } else {
            value = start;
            fade.progress = p;
            fade.done = false;
        }
    }
    fade.currentValue = clampUnit(value);
    fade.appliedProgress = fade.progress;
}

bool advanceTimedFade(LightAutoFade &fade, qint64 nowMs)
{
    if (!fade.timed || fade.done || fade.cancelled || fade.noChange || fade.startedAtMs < 1)
        return false;
    const double value = fade.currentValue;
    const double progress = fade.progress;
    // Started at 1000 with delay 500 and duration 2000, instant 2500 gives t = 1000 and progress
    // 0.5.
    stepAutoFade(fade, double(nowMs - fade.startedAtMs - std::max<qint64>(0, fade.delayMs)),
                 double(fade.durationMs));
    return fade.currentValue != value || fade.progress != progress || fade.done;
}

} // namespace Orvalis::Light
