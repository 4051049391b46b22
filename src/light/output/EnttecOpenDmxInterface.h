#pragma once

#include "light/output/DmxInterface.h"

#include <QByteArray>
#include <QThread>

#include <functional>

class EnttecOpenDmxWorker;

// Enttec Open DMX cable on its serial port. The program makes the DMX timing
// itself, so the output runs in a worker at time-critical priority that sends
// the newest frame at the refresh rate whether or not it changed. The
// interface stays on the GUI thread and reaches the worker only through
// queued calls; a failure in the worker comes back to it the same way.
class EnttecOpenDmxInterface : public DmxInterface
{
    Q_OBJECT
public:
    static constexpr int FrameSize = 513;

    EnttecOpenDmxInterface(const DmxInterfaceDescriptor &descriptor, QObject *parent = nullptr);
    // Closes, then joins the worker's thread.
    ~EnttecOpenDmxInterface() override;

    // Also retimes a running worker.
    void setRefreshRate(int hz) override;
    // Used by the next open.
    void setTargetSerialPort(const QString &port) override;

    bool open() override;
    // The worker and its thread stay alive and keep the last frame.
    void close() override;
    // Success means the frame waits for the next tick.
    bool send(const Orvalis::Light::DmxUniverse &universe) override;
    using DmxInterface::send;

    // Start code 0 and the 512 channels.
    static QByteArray buildFrame(const Orvalis::Light::DmxUniverse &universe);

private:
    void ensureWorker();
    // Runs fn in the worker's thread and waits for it.
    void runInWorker(const std::function<void()> &fn);
    void onWorkerFailure(const QString &error, quint64 session);

    QThread m_thread;
    EnttecOpenDmxWorker *m_worker = nullptr;
    // Counts opens, so a late failure report of an earlier session is dropped.
    quint64 m_session = 0;
    bool m_firstFrameLogged = false;
    bool m_firstWriteLogged = false;
};
