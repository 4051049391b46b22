#pragma once

#include <QObject>
#include <QPointer>

class TrackClock;

// Base of the timers that run on a track clock: holds the clock (it ticks
// only while somebody holds it) and hands its ticks to onTick meanwhile.
class TrackClockUser : public QObject
{
    Q_OBJECT
public:
    ~TrackClockUser() override;

    // Changing the clock stops first; null means the system clock.
    void setClock(TrackClock *clock);
    TrackClock *clock() const;

public slots:
    virtual void stop() = 0;

protected:
    TrackClockUser(QObject *parent, TrackClock *clock);

    void hold(bool on);
    virtual void onTick() = 0;

    QPointer<TrackClock> m_clock;

private:
    bool m_held = false;
    QMetaObject::Connection m_tick;
};
