#pragma once

#include <QObject>
#include <QPointer>

class TrackClock;

// Single-shot timer on a track clock: `timeout` once the interval has
// passed, at the first tick at or after it.
class TrackDelayTimer : public QObject
{
    Q_OBJECT
public:
    explicit TrackDelayTimer(QObject *parent = nullptr, TrackClock *clock = nullptr);
    ~TrackDelayTimer() override;

    // Changing the clock stops an active timer first.
    void setClock(TrackClock *clock);
    bool isActive() const { return m_active; }
    int interval() const { return m_interval; }
    // Time left, 0 when not active.
    qint64 remainingTime() const;

signals:
    void timeout();

public slots:
    // (Re)starts with the interval; negative counts as 0.
    void start(int ms);
    void stop();

private slots:
    void onTick();

private:
    void hold(bool on);

    QPointer<TrackClock> m_clock;
    int m_interval = 0;
    qint64 m_startClock = 0;
    bool m_active = false;
    bool m_held = false;
};
