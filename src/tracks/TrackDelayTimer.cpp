/*
 * Measures a delay as clock time since start; ticks only prompt the comparison, so a late tick
 * adds no drift.
 */
#include "tracks/TrackDelayTimer.h"

#include "tracks/TrackClock.h"

#include <algorithm>

TrackDelayTimer::TrackDelayTimer(QObject *parent, TrackClock *clock)
    : TrackClockUser(parent, clock)
{
}

TrackDelayTimer::~TrackDelayTimer() = default;

qint64 TrackDelayTimer::remainingTime() const
{
    if (!m_active || !m_clock)
        return 0;
    // With an interval of 1000 and 1200 ms passed, -200 is reported as 0.
    return std::max<qint64>(0, m_interval - (m_clock->nowMs() - m_startClock));
}

void TrackDelayTimer::start(int ms)
{
    if (!m_clock)
        return;
    m_interval = std::max(0, ms);
    m_startClock = m_clock->nowMs();
    m_active = true;
    hold(true);
}

void TrackDelayTimer::stop()
{
    m_active = false;
    hold(false);
}

void TrackDelayTimer::onTick()
{
    if (!m_active || !m_clock)
        return;
    if (m_clock->nowMs() - m_startClock < m_interval)
        return;
    // Stopped before the signal, so that a slot may start the timer again.
    stop();
    emit timeout();
}
