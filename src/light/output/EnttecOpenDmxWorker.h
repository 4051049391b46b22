#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <functional>

// Drives an Open DMX cable: on every timer tick it produces the break and
// mark after break itself, then writes the pending frame. Lives in the
// interface's worker thread; every call but the constructor and
// setFailureHandler runs in that thread.
class EnttecOpenDmxWorker : public QObject
{
public:
    static constexpr int BreakMicroseconds = 176;
    static constexpr int MarkAfterBreakMicroseconds = 12;
    static constexpr int WriteWaitMs = 20;

    // Called in the worker's thread when a tick fails, with the error and the
    // session given to openPort. The port is closed by then.
    using FailureHandler = std::function<void(const QString &error, quint64 session)>;

    explicit EnttecOpenDmxWorker(QObject *parent = nullptr);
    ~EnttecOpenDmxWorker() override;

    // Before the worker moves to its thread.
    void setFailureHandler(FailureHandler handler);

    // Timer interval in ms for a refresh rate: 25 for 0 or below, else
    // 1000 / hz, at least 1.
    static int intervalForRate(int hz);
    // Why a tick's write failed, or an empty text. A wait that timed out is
    // no failure: a frame takes about 23 ms on the wire.
    static QString writeFailureText(qint64 written, qint64 expected, QSerialPort::SerialPortError error,
                                    const QString &errorString);

    // Opens the port write-only at 250000 baud, 8N2, and starts the timer. The
    // port already open under the same name only takes the new interval.
    bool openPort(const QString &name, int refreshRate, quint64 session, QString *error);
    // Stops the timer and closes the port; the pending frame stays.
    void closePort();
    // Accepted only while the port is open.
    bool setFrame(const QByteArray &frame);
    // A running timer restarts with the new interval.
    void setRefreshRate(int hz);

    // One output cycle: break, mark after break, the pending frame. Nothing
    // without an open port or a frame, or while the last frame is still
    // leaving the port.
    void tick();

    bool isPortOpen() const { return m_port.isOpen(); }
    QString portName() const { return m_portName; }
    int interval() const { return m_timer.interval(); }
    bool isTicking() const { return m_timer.isActive(); }
    const QByteArray &frame() const { return m_frame; }

private:
    void fail(const QString &error);

    QSerialPort m_port;
    QString m_portName; // as given: QSerialPort shortens "/dev/..." names
    QTimer m_timer;
    QByteArray m_frame;
    quint64 m_session = 0;
    FailureHandler m_onFailure;
};
