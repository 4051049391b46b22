#pragma once

#include "tracks/TrackClockUser.h"

// A fade time line on a track clock: runs from 0 to its duration and
// reports the eased progress (in-out sine, as a toolkit time line does)
// whenever it changes, then `finished`. Pausable; restartable.
class TrackTimeLine : public TrackClockUser
{
    Q_OBJECT
public:
    enum State { NotRunning = 0, Paused = 1, Running = 2 };

    explicit TrackTimeLine(QObject *parent = nullptr, TrackClock *clock = nullptr);
    ~TrackTimeLine() override;

    int duration() const { return m_duration; }
    // Negative durations count as 0 (a fade of no length ends at once).
    void setDuration(int ms);
    int currentTime() const { return m_currentTime; }
    State state() const { return m_state; }
    bool isRunning() const { return m_state == Running; }
    // Eased progress 0..1 at the current time.
    qreal currentValue() const { return valueForTime(m_currentTime); }
    qreal valueForTime(int ms) const;

signals:
    void valueChanged(qreal value);
    void finished();
    void stateChanged(TrackTimeLine::State state);

public slots:
    // From 0; a running time line is left as it is.
    void start();
    void stop() override;
    void setPaused(bool paused);
    void setCurrentTime(int ms);

private:
    void onTick() override;
    void setState(State state);

    int m_duration = 1000;
    int m_currentTime = 0;
    int m_startTime = 0;
    qint64 m_startClock = 0;
    State m_state = NotRunning;
};
