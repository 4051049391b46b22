/*
 * Turns clock time into an eased value from 0 to 1. A base is kept, m_startTime at clock reading
 * m_startClock, and a tick computes the position from it instead of adding steps. A changed value
 * is signalled before the end, and stop runs before finished is emitted.
 */
#include "tracks/TrackTimeLine.h"

#include "tracks/TrackClock.h"

#include <QEasingCurve>

#include <algorithm>

TrackTimeLine::TrackTimeLine(QObject *parent, TrackClock *clock)
    : TrackClockUser(parent, clock)
{
}

TrackTimeLine::~TrackTimeLine() = default;

void TrackTimeLine::setDuration(int ms)
{
    m_duration = std::max(0, ms);
}

qreal TrackTimeLine::valueForTime(int ms) const
{
    // Without a length the value is a step, 0 at time 0 and 1 from 1 ms on; this also avoids a
    // division by zero.
    if (m_duration <= 0)
        return ms > 0 ? 1.0 : 0.0;
    const qreal progress = std::clamp(qreal(ms) / qreal(m_duration), qreal(0), qreal(1));
    static const QEasingCurve curve(QEasingCurve::InOutSine);
    return curve.valueForProgress(progress);
}

void TrackTimeLine::start()
{
    if (m_state == Running || !m_clock)
        return;
    m_startTime = 0;
    m_startClock = m_clock->nowMs();
    setState(Running);
    hold(true);
    setCurrentTime(0);
    // A fade of no length jumps to 1 ms, so its value 1 and finished come inside start, unless a
    // slot has stopped it at 0.
    if (m_state == Running && m_duration <= 0)
        setCurrentTime(1);
}

void TrackTimeLine::stop()
{
    hold(false);
    setState(NotRunning);
}

void TrackTimeLine::setPaused(bool paused)
{
    if (m_state == NotRunning || !m_clock)
        return;
    if (paused) {
        hold(false);
        setState(Paused);
    } else if (m_state == Paused) {
        // Paused at 400 ms, a tick 100 ms after the resume gives 500: the pause itself does not
        // count.
        m_startTime = m_currentTime;
        m_startClock = m_clock->nowMs();
        setState(Running);
        hold(true);
    }
}

void TrackTimeLine::setCurrentTime(int ms)
{
    const int previous = m_currentTime;
    const qreal lastValue = valueForTime(previous);
    m_currentTime = std::clamp(ms, 0, std::max(m_duration, 1));
    if (m_state == Running) {
        // Keep the running time line going from the new time.
        m_startTime = m_currentTime;
        m_startClock = m_clock ? m_clock->nowMs() : 0;
    }
    const qreal value = currentValue();
    if (value != lastValue)
        emit valueChanged(value);
    // The test ms > 0 keeps the setCurrentTime(0) of start from ending a fade of no length too
    // early.
    if (m_state == Running && m_currentTime >= m_duration && ms > 0) {
        stop();
        emit finished();
    }
}

void TrackTimeLine::onTick()
{
    if (m_state != Running || !m_clock)
        return;
    const qint64 elapsed = m_startTime + (m_clock->nowMs() - m_startClock);
    const int time = int(std::min<qint64>(elapsed, std::max(m_duration, 1)));
    if (time == m_currentTime)
        return;
    const qreal lastValue = currentValue();
    m_currentTime = time;
    const qreal value = currentValue();
    if (value != lastValue)
        emit valueChanged(value);
    // The state is tested again because a slot of valueChanged may have stopped or paused the time
    // line.
    if (m_state == Running && m_currentTime >= m_duration) {
        stop();
        emit finished();
    }
}

void TrackTimeLine::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}
