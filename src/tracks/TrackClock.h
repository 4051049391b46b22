#pragma once

#include <QObject>

// Time source of a track's delays and fades: monotonic milliseconds and a
// tick at which running delays and fades look at the time again. The
// process-wide system clock ticks every 5 ms while someone holds it; tests
// install a manual clock and advance it by hand.
class TrackClock : public QObject
{
    Q_OBJECT
public:
    explicit TrackClock(QObject *parent = nullptr);
    ~TrackClock() override;

    virtual qint64 nowMs() const = 0;
    // A running delay or fade holds the clock; it ticks while held.
    virtual void acquire() {}
    virtual void release() {}

    // The real clock, never null.
    static TrackClock *system();

signals:
    void tick();
};
