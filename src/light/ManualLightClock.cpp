/*
 * Accumulates manual steps into a stored millisecond count.
 */
#include "light/ManualLightClock.h"

#include <limits>

namespace Orvalis::Light {

ManualLightClock::ManualLightClock(QObject *parent) : LightClock(parent) {}

ManualLightClock::~ManualLightClock() = default;

void ManualLightClock::advance(qint64 ms)
{
    if (ms <= 0)
        return;
    // Checking the remaining room first avoids signed overflow; m_now starts at 1 and never falls,
    // so this subtraction cannot overflow.
    const qint64 room = std::numeric_limits<qint64>::max() - m_now;
    m_now = ms > room ? std::numeric_limits<qint64>::max() : m_now + ms;
}

} // namespace Orvalis::Light
