#include "light/output/EnttecOpenDmxInterface.h"

#include "light/model/DmxUniverse.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/EnttecOpenDmxWorker.h"
#include "light/output/SerialPortAccess.h"

#include <QDebug>
#include <QMetaObject>

#include <utility>

using Orvalis::Light::DmxUniverse;

#if defined(__SANITIZE_THREAD__)
#define ORV_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORV_THREAD_SANITIZER 1
#endif
#endif

namespace {

// The Qt libraries are not built for ThreadSanitizer, so it cannot see the
// locking inside Qt's event queue. A call handed to the other thread marks
// the hand-over itself; outside such a build the marks are empty.
#ifdef ORV_THREAD_SANITIZER
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
char handOverTag;
void markHandedOver() { __tsan_release(&handOverTag); }
void markTakenOver() { __tsan_acquire(&handOverTag); }
#else
void markHandedOver() {}
void markTakenOver() {}
#endif

// A call queued for another thread. Qt moves it into its queued call last,
// so everything this thread wrote before is marked as handed over; the
// other thread takes it over before running it and hands back after. The
// thread that destroys it takes over first.
template<typename Fn>
class HandedOverCall
{
public:
    explicit HandedOverCall(Fn fn)
        : m_fn(std::move(fn))
    {
    }
    HandedOverCall(HandedOverCall &&other)
        : m_fn(std::move(other.m_fn))
    {
        markHandedOver();
    }
    ~HandedOverCall() { markTakenOver(); }
    void operator()()
    {
        markTakenOver();
        m_fn();
        markHandedOver();
    }

private:
    Fn m_fn;
};

template<typename Fn>
void queueCall(QObject *context, Fn fn, Qt::ConnectionType type)
{
    QMetaObject::invokeMethod(context, HandedOverCall<Fn>(std::move(fn)), type);
    if (type == Qt::BlockingQueuedConnection)
        markTakenOver();
}

} // namespace

EnttecOpenDmxInterface::EnttecOpenDmxInterface(const DmxInterfaceDescriptor &descriptor, QObject *parent)
    : DmxInterface(descriptor, parent)
{
}

EnttecOpenDmxInterface::~EnttecOpenDmxInterface()
{
    close();
    if (m_thread.isRunning()) {
        m_thread.quit();
        m_thread.wait();
    }
}

void EnttecOpenDmxInterface::ensureWorker()
{
    if (m_worker)
        return;
    auto *worker = new EnttecOpenDmxWorker;
    // The report crosses back to the GUI thread; a report still queued when
    // the interface goes is dropped with it.
    worker->setFailureHandler([this](const QString &error, quint64 session) {
        queueCall(this, [this, error, session] { onWorkerFailure(error, session); }, Qt::QueuedConnection);
    });
    worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    m_worker = worker;
    m_thread.start(QThread::TimeCriticalPriority);
}

void EnttecOpenDmxInterface::runInWorker(const std::function<void()> &fn)
{
    if (QThread::currentThread() == &m_thread)
        fn();
    else
        queueCall(m_worker, fn, Qt::BlockingQueuedConnection);
}

bool EnttecOpenDmxInterface::open()
{
    const QString name = portName();
    qInfo().noquote() << QStringLiteral("[DMX Serial] opening port=%1 direction=%2")
                             .arg(name, dmxDirectionToString(m_descriptor.directionMode));

    if (name.isEmpty())
        return failSerialOpen(QStringLiteral("Serial port missing"));
    if (!isSerialPortAllowed(name))
        return failSerialOpen(serialPortRefusedText(name));

    ensureWorker();

    bool ok = false;
    QString error;
    const int rate = m_descriptor.refreshRate;
    const quint64 session = ++m_session;
    EnttecOpenDmxWorker *worker = m_worker;
    runInWorker([&] {
        if (!worker) {
            error = QStringLiteral("Open DMX worker unavailable");
            return;
        }
        ok = worker->openPort(name, rate, session, &error);
    });

    if (!ok)
        return failSerialOpen(error.isEmpty() ? QStringLiteral("Open DMX port open failed") : error);

    setOpen(true);
    setError(QString());
    qInfo().noquote() << "[DMX Serial] opened=true error=";
    return true;
}

void EnttecOpenDmxInterface::close()
{
    if (m_worker) {
        EnttecOpenDmxWorker *worker = m_worker;
        runInWorker([worker] { worker->closePort(); });
    }
    m_firstFrameLogged = false;
    m_firstWriteLogged = false;
    setOpen(false);
}

bool EnttecOpenDmxInterface::send(const DmxUniverse &universe)
{
    if (!readyToSendSerial())
        return false;

    const QByteArray frame = buildFrame(universe);
    if (!m_firstFrameLogged) {
        qInfo().noquote() << QStringLiteral("[DMX Output] first frame bytes=%1").arg(frame.size());
        m_firstFrameLogged = true;
    }

    bool accepted = false;
    if (m_worker) {
        EnttecOpenDmxWorker *worker = m_worker;
        runInWorker([&] { accepted = worker->setFrame(frame); });
    }
    if (!accepted) {
        setError(QStringLiteral("Open DMX worker rejected frame"));
        return false;
    }

    if (!m_firstWriteLogged) {
        qInfo().noquote() << QStringLiteral("[DMX Output] first write bytes=%1 expected=%1").arg(frame.size());
        m_firstWriteLogged = true;
    }
    setError(QString());
    emit dataSent(universe.universe());
    return true;
}

void EnttecOpenDmxInterface::setRefreshRate(int hz)
{
    DmxInterface::setRefreshRate(hz);
    if (!m_worker)
        return;
    EnttecOpenDmxWorker *worker = m_worker;
    const int rate = m_descriptor.refreshRate;
    queueCall(worker, [worker, rate] { worker->setRefreshRate(rate); }, Qt::QueuedConnection);
}

void EnttecOpenDmxInterface::setTargetSerialPort(const QString &port)
{
    DmxInterface::setTargetSerialPort(port);
}

void EnttecOpenDmxInterface::onWorkerFailure(const QString &error, quint64 session)
{
    // A report from a session that was closed or replaced since is stale.
    if (!isOpen() || session != m_session)
        return;
    setError(error);
    // The worker closed its port: mark the interface closed too, so the next
    // send reopens the device (unless a listener closed it already).
    if (isOpen())
        close();
}

QByteArray EnttecOpenDmxInterface::buildFrame(const DmxUniverse &universe)
{
    QByteArray frame;
    frame.reserve(FrameSize);
    frame.append(char(0x00)); // DMX start code
    frame.append(reinterpret_cast<const char *>(universe.data()), DmxUniverse::ChannelCount);
    return frame;
}
