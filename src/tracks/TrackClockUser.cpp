/*
 * Ties a timer to its clock: a repeated hold with the same value does nothing, so acquire and
 * release alternate.
 */
#include "tracks/TrackClockUser.h"

#include "tracks/TrackClock.h"

TrackClockUser::TrackClockUser(QObject *parent, TrackClock *clock)
    : QObject(parent)
    , m_clock(clock ? clock : TrackClock::system())
{
}

TrackClockUser::~TrackClockUser()
{
    // A timer destroyed while it runs still gives its hold back.
    hold(false);
}

void TrackClockUser::setClock(TrackClock *clock)
{
    if (!clock)
        clock = TrackClock::system();
    if (clock == m_clock)
        return;
    // Stopped before the swap, so that the release goes to the clock that was acquired.
    stop();
    m_clock = clock;
}

TrackClock *TrackClockUser::clock() const
{
    return m_clock;
}

void TrackClockUser::hold(bool on)
{
    if (on == m_held || !m_clock)
        return;
    m_held = on;
    if (on) {
        m_tick = connect(m_clock, &TrackClock::tick, this, [this]() { onTick(); });
        m_clock->acquire();
    } else {
        disconnect(m_tick);
        m_clock->release();
    }
}
