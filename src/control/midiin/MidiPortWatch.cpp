/*
 * Polls a port lister from a private thread and signals when the result changes. The mutex guards
 * only the stop flag; once the thread runs, m_last is touched by run() alone.
 */
#include "control/midiin/MidiPortWatch.h"

#include <pthread.h>

#include <chrono>

MidiPortWatch::MidiPortWatch(Lister lister, int intervalMs, QList<MidiInputLayer::Port> known, QObject *parent)
    : QObject(parent)
    , m_lister(std::move(lister))
    , m_intervalMs(intervalMs < 1 ? 1 : intervalMs)
    , m_last(std::move(known))
{
    m_thread = std::thread([this] { run(); });
}

MidiPortWatch::~MidiPortWatch()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void MidiPortWatch::run()
{
    pthread_setname_np(pthread_self(), "orv-midi-watch");
    std::unique_lock lock(m_mutex);
    // A timeout yields false and lists again; a stop yields true and ends the wait early.
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(m_intervalMs), [this] { return m_stopping; })) {
        // Unlocked while listing, or the destructor would block before it could set the flag.
        lock.unlock();
        QList<MidiInputLayer::Port> now = m_lister();
        if (now != m_last) {
            m_last = std::move(now);
            // Queued: the signal leaves from the GUI thread, and is dropped
            // with the watch when it goes first.
            QMetaObject::invokeMethod(this, [this] { emit portsChanged(); }, Qt::QueuedConnection);
        }
        lock.lock();
    }
}
