/*
 * Steps time by hand: advance(12, 5) ticks at +5, +10 and +12.
 */
#include "tracks/ManualTrackClock.h"

#include <algorithm>

ManualTrackClock::ManualTrackClock(QObject *parent) : TrackClock(parent) {}

ManualTrackClock::~ManualTrackClock() = default;

void ManualTrackClock::advance(qint64 ms, int stepMs)
{
    // A step below 1 would never use up ms.
    const qint64 step = std::max(1, stepMs);
    while (ms > 0) {
        const qint64 d = std::min(ms, step);
        m_now += d;
        ms -= d;
        emit tick();
    }
}
