#pragma once

#include "tracks/TrackClockUser.h"

// Single-shot timer on a track clock: `timeout` once the interval has
// passed, at the first tick at or after it.
class TrackDelayTimer : public TrackClockUser
{
    Q_OBJECT
public:
    explicit TrackDelayTimer(QObject *parent = nullptr, TrackClock *clock = nullptr);
    ~TrackDelayTimer() override;

    bool isActive() const { return m_active; }
    int interval() const { return m_interval; }
    // Time left, 0 when not active.
    qint64 remainingTime() const;

signals:
    void timeout();

public slots:
    // (Re)starts with the interval; negative counts as 0.
    void start(int ms);
    void stop() override;

private:
    void onTick() override;

    int m_interval = 0;
    qint64 m_startClock = 0;
    bool m_active = false;
};
