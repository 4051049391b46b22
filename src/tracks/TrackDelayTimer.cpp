#include "tracks/TrackDelayTimer.h"

#include "tracks/TrackClock.h"

#include <algorithm>

TrackDelayTimer::TrackDelayTimer(QObject *parent, TrackClock *clock)
    : QObject(parent), m_clock(clock ? clock : TrackClock::system())
{
}

TrackDelayTimer::~TrackDelayTimer()
{
    hold(false);
}

void TrackDelayTimer::setClock(TrackClock *clock)
{
    if (!clock)
        clock = TrackClock::system();
    if (clock == m_clock)
        return;
    stop();
    m_clock = clock;
}

qint64 TrackDelayTimer::remainingTime() const
{
    if (!m_active || !m_clock)
        return 0;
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
    stop();
    emit timeout();
}

void TrackDelayTimer::hold(bool on)
{
    if (on == m_held || !m_clock)
        return;
    m_held = on;
    if (on) {
        connect(m_clock, &TrackClock::tick, this, &TrackDelayTimer::onTick, Qt::UniqueConnection);
        m_clock->acquire();
    } else {
        disconnect(m_clock, &TrackClock::tick, this, &TrackDelayTimer::onTick);
        m_clock->release();
    }
}
