/*
 * Pairs a monotonic elapsed timer with a single-shot QTimer that holds one pending handler,
 * replaced by each wakeAt.
 */
#include "control/MidiFilterClock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

class SteadyMidiFilterClock : public MidiFilterClock
{
public:
    SteadyMidiFilterClock()
    {
        m_elapsed.start();
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.callOnTimeout([this] {
            // The timer may fire a little early; it is then restarted for the rest, so the handler
            // never runs before m_atMs.
            if (nowMs() < m_atMs) {
                m_timer.start(int(m_atMs - nowMs()));
                return;
            }
            // Moved out before the call, so a handler that calls wakeAt again does not have its
            // new request wiped.
            const auto handler = std::move(m_handler);
            m_handler = nullptr;
            if (handler)
                handler();
        });
    }

    qint64 nowMs() const override { return m_elapsed.isValid() ? m_elapsed.elapsed() : 0; }

    void wakeAt(qint64 atMs, std::function<void()> handler) override
    {
        m_atMs = atMs;
        m_handler = std::move(handler);
        // A time already past gives 0, which fires from the event loop and not inside this call.
        m_timer.start(int(qMax<qint64>(0, atMs - nowMs())));
    }

    void cancelWake() override
    {
        m_timer.stop();
        m_handler = nullptr;
    }

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    qint64 m_atMs = 0;
    std::function<void()> m_handler;
};

} // namespace

std::unique_ptr<MidiFilterClock> makeSteadyMidiFilterClock()
{
    return std::make_unique<SteadyMidiFilterClock>();
}
