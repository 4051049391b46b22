#pragma once

// A MIDI input without hardware: ports as the test lists them, opened into
// the manager's queue, fed from a worker thread as a driver's callback.

#include "control/midiin/MidiInputLayer.h"
#include "control/midiin/MidiInputQueue.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

#include <mutex>
#include <thread>

class FakeMidiInputLayer : public MidiInputLayer
{
public:
    QList<Port> portList;
    QString problem;
    QSet<int> failInit;
    QSet<int> failStart;
    int initCalls = 0;

    QList<Port> ports(QString *why) override
    {
        if (why)
            *why = problem;
        return portList;
    }
    // From the watch's thread.
    QList<Port> watchPorts() override
    {
        const std::lock_guard lock(m_portsMutex);
        return portList;
    }
    // The ports plugged and unplugged while a watch runs.
    void setPorts(const QList<Port> &ports)
    {
        const std::lock_guard lock(m_portsMutex);
        portList = ports;
    }
    bool init(int index, MidiInputQueue *queue) override
    {
        ++initCalls;
        if (failInit.contains(index) || index < 0 || index >= portList.size())
            return false;
        m_initialised.insert(index, queue);
        return true;
    }
    bool start(int index) override
    {
        if (failStart.contains(index))
            return false;
        m_open.insert(index, m_initialised.value(index));
        return true;
    }
    void stop(int index) override { m_open.remove(index); }
    void free(int index) override
    {
        m_initialised.remove(index);
        m_open.remove(index);
    }
    QString errorString() const override { return QStringLiteral("refused"); }

    bool isOpen(int index) const { return m_open.contains(index); }
    QList<int> openIndexes() const { return m_open.keys(); }

    // Pushes the messages of port index from a worker thread, in order, and
    // waits for it; the GUI thread receives them on its next event loop run.
    void feed(int index, const QList<QByteArray> &messages)
    {
        MidiInputQueue *queue = m_open.value(index);
        if (!queue)
            return;
        std::thread worker([queue, index, &messages] {
            for (const QByteArray &m : messages)
                queue->push(index, reinterpret_cast<const unsigned char *>(m.constData()), std::size_t(m.size()));
        });
        worker.join();
    }

private:
    std::mutex m_portsMutex;
    QHash<int, MidiInputQueue *> m_initialised;
    QHash<int, MidiInputQueue *> m_open;
};
