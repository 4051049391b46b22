#pragma once

#include <QString>
#include <QtGlobal>

namespace Orvalis::Light {

// One fade of one fixture parameter: held in a clip state and, once the clip
// publishes it, in the render engine's automatic or manual fade table. Times
// are in ms; startedAtMs is on the light clock (LightClock).
struct LightAutoFade
{
    QString fixtureId; // the cue key's part before "::"
    QString parameter; // canonical parameter name
    QString auxText; // left empty by the players and clips
    double startValue = 0.0; // 0..1
    double initialStart = 0.0; // start given at creation; a release keeps it
    double targetValue = 0.0; // 0..1
    double currentValue = 0.0; // reached at the last step
    double initialCurrent = 0.0; // current given at creation
    qint64 durationMs = 0; // of the active direction
    qint64 delayMs = 0; // of the active direction
    qint64 startedAtMs = 0; // start of the active fade; below 1: not stamped yet
    double progress = 0.0; // 0..1
    double appliedProgress = 0.0; // as last applied
    double effectiveProgress = 0.0; // as used by the manual crossfade
    int fadeInMs = 0;
    int fadeOutMs = 0;
    // Take the place of fadeInMs / fadeOutMs when 0 or more; -1: none.
    int fadeInOverrideMs = -1;
    int fadeOutOverrideMs = -1;
    int delayInMs = 0;
    int delayOutMs = 0;
    bool done = false; // reached its end
    bool noChange = false; // start and target within 1e-4
    bool cancelled = false;
    // When false the value holds the start and jumps to the target at the end.
    bool interpolate = true;
    double engineLevel = -1.0;
    // "replayCurrent", "zero", "dmx", "targetJump", or the engine's
    // "manualFade", "activeFade", "rendered", "tracking", "default".
    QString startSource;
    QString origin; // "Auto", or "ManualOwned" for a fade-out the manual crossfade owns
    int curve = 0; // fade-curve type 0..9
    quint64 playOrder = 0; // of the owning clip
    QString clipId; // owning clip
    QString trackText; // owning clip's track index, decimal
    // Render engine: a settled manual fade is never advanced again; the
    // progress from which a manual fade takes over an automatic one (-1: none).
    bool settled = false;
    double takeoverProgress = -1.0;
    // Runs on the light clock: whoever renders takes its value at the
    // render's instant from startedAtMs, delayMs and durationMs.
    bool timed = false;

    bool operator==(const LightAutoFade &other) const = default;
};

// Sets value, progress and done of the fade t ms after its delay ran out,
// over durationMs (below 1: ends at once). Of a fade that does not
// interpolate the value holds the start and takes the target at the end.
void stepAutoFade(LightAutoFade &fade, double t, double durationMs);
// A timed fade that still runs, at the light-clock instant nowMs; true when
// its value or progress moved.
bool advanceTimedFade(LightAutoFade &fade, qint64 nowMs);

} // namespace Orvalis::Light
