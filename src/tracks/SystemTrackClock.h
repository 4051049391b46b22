#pragma once

#include "tracks/TrackClock.h"

#include <QElapsedTimer>

class QTimer;

// Real time: a monotonic timer, and a 5 ms precise tick while held.
class SystemTrackClock : public TrackClock
{
    Q_OBJECT
public:
    static constexpr int TickMs = 5;

    explicit SystemTrackClock(QObject *parent = nullptr);
    ~SystemTrackClock() override;

    qint64 nowMs() const override;
    void acquire() override;
    void release() override;

private:
    QElapsedTimer m_elapsed;
    QTimer *m_timer = nullptr;
    int m_users = 0;
};
