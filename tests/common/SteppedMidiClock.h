#pragma once

// The MIDI filter's clock in the test's hand: time moves only by advance,
// which runs the wake-up when its moment is passed.

#include "control/MidiFilterClock.h"

class SteppedMidiClock : public MidiFilterClock
{
public:
    qint64 nowMs() const override { return m_now; }
    void wakeAt(qint64 atMs, std::function<void()> handler) override
    {
        m_at = atMs;
        m_handler = std::move(handler);
    }
    void cancelWake() override { m_handler = nullptr; }

    bool wakePending() const { return bool(m_handler); }

    void advance(qint64 ms)
    {
        const qint64 target = m_now + ms;
        while (m_handler && m_at <= target) {
            m_now = qMax(m_now, m_at);
            auto handler = std::move(m_handler);
            m_handler = nullptr;
            handler();
        }
        m_now = target;
    }

private:
    qint64 m_now = 0;
    qint64 m_at = 0;
    std::function<void()> m_handler;
};
