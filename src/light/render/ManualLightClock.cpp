/*
 * Keeps a hand-driven time in microseconds; a millisecond step is converted and passed to the
 * microsecond one, so both stop at the largest qint64.
 */
#include "light/render/ManualLightClock.h"

#include <limits>

namespace Orvalis::Light {

ManualLightClock::ManualLightClock(QObject *parent) : LightClock(parent) {}

ManualLightClock::~ManualLightClock() = default;

void ManualLightClock::advance(qint64 ms)
{
    if (ms <= 0)
        return;
    constexpr qint64 largest = std::numeric_limits<qint64>::max() / 1000;
    advanceUs(ms > largest ? std::numeric_limits<qint64>::max() : ms * 1000);
}

void ManualLightClock::advanceUs(qint64 us)
{
    if (us <= 0)
        return;
    // Comparing with the room left keeps the sum from overflowing.
    const qint64 room = std::numeric_limits<qint64>::max() - m_nowUs;
    m_nowUs = us > room ? std::numeric_limits<qint64>::max() : m_nowUs + us;
}

} // namespace Orvalis::Light
