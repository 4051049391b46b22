#pragma once

#include <QObject>

namespace Orvalis::Light {

// Time source of light fades: monotonic milliseconds that never go back and
// never read below 1, so a start time of 0 can mean "not started yet". Unlike
// the wall clock it does not jump when the system time is set during a show.
// The engine, the player and the clips of one run must read the same clock:
// fade start times taken from one are compared with another's now.
class LightClock : public QObject
{
    Q_OBJECT
public:
    explicit LightClock(QObject *parent = nullptr);
    ~LightClock() override;

    virtual qint64 nowMs() const = 0;
    // The same time in microseconds, for windows that a millisecond cannot
    // time; the default is nowMs() in microseconds.
    virtual qint64 nowUs() const { return nowMs() * 1000; }

    // The process-wide steady clock; never null, never deleted.
    static LightClock *system();
};

} // namespace Orvalis::Light
