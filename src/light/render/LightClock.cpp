/*
 * Supplies the steady light clock, which counts from the moment system() is first called.
 */
#include "light/render/LightClock.h"

#include <chrono>

namespace Orvalis::Light {

namespace {
// Milliseconds of the steady clock since the clock was made, plus 1.
class SteadyLightClock final : public LightClock
{
public:
    qint64 nowMs() const override
    {
        // The added 1 keeps the first reading at 1, clear of the 0 that means not started.
        const auto elapsed = std::chrono::steady_clock::now() - m_origin;
        return 1 + std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    }
    qint64 nowUs() const override
    {
        // The offset matches that of nowMs(): 2.5 ms after the origin this reads 3500 and nowMs()
        // reads 3.
        const auto elapsed = std::chrono::steady_clock::now() - m_origin;
        return 1000 + std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    }

private:
    const std::chrono::steady_clock::time_point m_origin = std::chrono::steady_clock::now();
};
} // namespace

LightClock::LightClock(QObject *parent) : QObject(parent) {}

LightClock::~LightClock() = default;

LightClock *LightClock::system()
{
    static LightClock *const clock = new SteadyLightClock();
    return clock;
}

} // namespace Orvalis::Light
