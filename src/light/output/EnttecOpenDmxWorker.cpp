/*
 * Generates DMX timing in software: openPort starts a timer, setFrame stores the bytes, and each
 * tick sends the stored frame again until another replaces it. A failing tick ends in fail, which
 * stops the timer and closes the port before the handler is told, so output resumes only after
 * another openPort. The session number given to openPort comes back with the failure, so the
 * receiver can tell which opening it belongs to.
 */
#include "light/output/EnttecOpenDmxWorker.h"

#include "light/output/SerialPortAccess.h"

#include <QThread>

#include <algorithm>

// Port and timer are children of the worker so that moveToThread takes them along; a QTimer has to
// be started and stopped in its own thread.
EnttecOpenDmxWorker::EnttecOpenDmxWorker(QObject *parent)
    : QObject(parent)
    , m_port(this)
    , m_timer(this)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &EnttecOpenDmxWorker::tick);
}

EnttecOpenDmxWorker::~EnttecOpenDmxWorker() = default;

void EnttecOpenDmxWorker::setFailureHandler(FailureHandler handler)
{
    m_onFailure = std::move(handler);
}

int EnttecOpenDmxWorker::intervalForRate(int hz)
{
    if (hz <= 0)
        return 25;
    // The division rounds down: 40 Hz gives 25 ms, 44 Hz gives 22 ms. Above 1000 Hz it yields 0,
    // which would fire on every pass of the event loop, hence the lower bound.
    return std::max(1, 1000 / hz);
}

QString EnttecOpenDmxWorker::writeFailureText(qint64 written, qint64 expected, QSerialPort::SerialPortError error,
                                              const QString &errorString)
{
    const auto reason = [&errorString](const char *fallback) {
        return errorString.isEmpty() ? QString::fromLatin1(fallback) : errorString;
    };
    if (written < 0)
        return reason("Open DMX write failed");
    if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError)
        return reason("Open DMX port error");
    if (written != expected)
        return QStringLiteral("Open DMX frame written incompletely: %1 of %2 bytes").arg(written).arg(expected);
    return QString();
}

bool EnttecOpenDmxWorker::openPort(const QString &name, int refreshRate, quint64 session, QString *error)
{
    // Taken over even when the port stays open, so a later failure is reported under the newest
    // session.
    m_session = session;
    if (m_port.isOpen() && m_portName == name) {
        m_timer.setInterval(intervalForRate(refreshRate));
        return true;
    }
    if (m_port.isOpen()) {
        m_timer.stop();
        m_port.close();
    }

    m_portName = name;
    setDmxLine(m_port, name);
    if (!m_port.open(QIODevice::WriteOnly)) {
        if (error)
            *error = m_port.errorString();
        return false;
    }
    // tick treats a leftover port error as a failure, so the first one must start without any.
    m_port.clearError();
    m_timer.start(intervalForRate(refreshRate));
    return true;
}

void EnttecOpenDmxWorker::closePort()
{
    m_timer.stop();
    if (m_port.isOpen())
        m_port.close();
}

bool EnttecOpenDmxWorker::setFrame(const QByteArray &frame)
{
    if (!m_port.isOpen())
        return false;
    m_frame = frame;
    return true;
}

void EnttecOpenDmxWorker::setRefreshRate(int hz)
{
    // QTimer::setInterval restarts a running timer and leaves a stopped one.
    m_timer.setInterval(intervalForRate(hz));
}

void EnttecOpenDmxWorker::tick()
{
    if (!m_port.isOpen() || m_frame.isEmpty())
        return;

    // An error raised while earlier bytes drained in the background.
    if (m_port.error() != QSerialPort::NoError && m_port.error() != QSerialPort::TimeoutError) {
        // With 0 of 0 bytes both length checks pass, and the port error alone decides the text.
        fail(writeFailureText(0, 0, m_port.error(), m_port.errorString()));
        return;
    }
    // A break now would cut the previous frame, and writing anyway would
    // let the backlog grow without end when the rate outruns the wire.
    if (m_port.bytesToWrite() > 0)
        return;

    // The receiver finds the start of a frame by the break, and the mark separates it from the
    // first byte, so the order and both pauses matter.
    m_port.setBreakEnabled(true);
    QThread::usleep(BreakMicroseconds);
    m_port.setBreakEnabled(false);
    QThread::usleep(MarkAfterBreakMicroseconds);
    const qint64 written = m_port.write(m_frame);
    if (written >= 0)
        m_port.waitForBytesWritten(WriteWaitMs);

    const QString failure = writeFailureText(written, m_frame.size(), m_port.error(), m_port.errorString());
    if (!failure.isEmpty()) {
        fail(failure);
        return;
    }
    if (m_port.error() == QSerialPort::TimeoutError)
        m_port.clearError();
}

void EnttecOpenDmxWorker::fail(const QString &error)
{
    // The handler runs last, so a handler that reopens the port does not have its work undone by
    // this close.
    m_timer.stop();
    if (m_port.isOpen())
        m_port.close();
    if (m_onFailure)
        m_onFailure(error, m_session);
}
