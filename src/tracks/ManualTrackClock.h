#pragma once

#include "tracks/TrackClock.h"

// A clock that moves only when told: advance() steps the time forward and
// ticks after every step, as the real clock would.
class ManualTrackClock : public TrackClock
{
    Q_OBJECT
public:
    explicit ManualTrackClock(QObject *parent = nullptr);
    ~ManualTrackClock() override;

    qint64 nowMs() const override { return m_now; }
    void acquire() override { ++m_users; }
    void release() override
    {
        if (m_users > 0)
            --m_users;
    }
    int users() const { return m_users; }

    // Moves the time by ms in steps of at most stepMs, ticking after each.
    void advance(qint64 ms, int stepMs = 5);

private:
    qint64 m_now = 0;
    int m_users = 0;
};
