/*
 * Measures milliseconds since construction and runs a repeating tick timer only while at least one
 * user holds the clock through acquire().
 */
#include "tracks/SystemTrackClock.h"

#include <QTimer>

SystemTrackClock::SystemTrackClock(QObject *parent) : TrackClock(parent)
{
    m_elapsed.start();
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(TickMs);
    connect(m_timer, &QTimer::timeout, this, &TrackClock::tick);
}

SystemTrackClock::~SystemTrackClock() = default;

qint64 SystemTrackClock::nowMs() const
{
    return m_elapsed.elapsed();
}

void SystemTrackClock::acquire()
{
    if (m_users++ == 0)
        m_timer->start();
}

void SystemTrackClock::release()
{
    // Ignores an unmatched release, so the count cannot drop below zero.
    if (m_users <= 0)
        return;
    if (--m_users == 0)
        m_timer->stop();
}
