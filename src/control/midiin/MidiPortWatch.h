#pragma once

#include "control/midiin/MidiInputLayer.h"

#include <QList>
#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Lists the MIDI input ports on its own thread every interval and tells the
// GUI thread when the list differs from the one before. The listing may
// take long (a sound server that does not answer) without stalling the GUI.
class MidiPortWatch : public QObject
{
    Q_OBJECT
public:
    using Lister = std::function<QList<MidiInputLayer::Port>()>;

    // Starts at once; known: the list as last seen, which the first
    // listing is compared with.
    MidiPortWatch(Lister lister, int intervalMs, QList<MidiInputLayer::Port> known, QObject *parent = nullptr);
    // Waits for a listing under way to end.
    ~MidiPortWatch() override;

signals:
    // Emitted on the thread the watch was made on.
    void portsChanged();

private:
    void run();

    Lister m_lister;
    const int m_intervalMs;
    QList<MidiInputLayer::Port> m_last; // the watch thread's own
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};
