#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// The time base of the MIDI realtime filter: milliseconds and one pending
// wake-up. Tests step their own.
class MidiFilterClock
{
public:
    virtual ~MidiFilterClock() = default;
    virtual qint64 nowMs() const = 0;
    // Calls handler once, on the clock's thread, when nowMs() reaches atMs;
    // replaces the wake-up asked for before.
    virtual void wakeAt(qint64 atMs, std::function<void()> handler) = 0;
    virtual void cancelWake() = 0;
};

// The monotonic clock, started at construction.
std::unique_ptr<MidiFilterClock> makeSteadyMidiFilterClock();
