#include "OrvTest.h"

#include "LogCapture.h"
#include "PseudoTerminal.h"
#include "light/model/DmxUniverse.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/EnttecOpenDmxInterface.h"
#include "light/output/EnttecOpenDmxWorker.h"
#include "light/output/SerialPortAccess.h"

#include <QSignalSpy>

#include <algorithm>
#include <memory>

using Orvalis::Light::DmxUniverse;

namespace {

constexpr int FrameSize = EnttecOpenDmxInterface::FrameSize;

DmxUniverse patterned(int number, int seed)
{
    DmxUniverse universe(number);
    for (int ch = 1; ch <= DmxUniverse::ChannelCount; ++ch)
        universe.setChannel(ch, quint8((ch * 7 + seed) & 0xFF));
    return universe;
}

QByteArray frameOf(const DmxUniverse &universe)
{
    return QByteArray(1, '\0') + QByteArray(reinterpret_cast<const char *>(universe.data()), DmxUniverse::ChannelCount);
}

DmxInterfaceDescriptor openDmxDescriptor(const QString &port, int rate = 40)
{
    DmxInterfaceDescriptor d;
    d.id = QStringLiteral("serial:opendmxusb:test");
    d.protocolType = int(DmxProtocol::OpenDmxUsb);
    d.enabled = true;
    d.targetSerialPort = port;
    d.refreshRate = rate;
    return d;
}

// True when data is whole copies of frame, back to back.
bool isRepeatOf(const QByteArray &data, const QByteArray &frame)
{
    if (data.isEmpty() || data.size() % frame.size() != 0)
        return false;
    for (qsizetype at = 0; at < data.size(); at += frame.size()) {
        if (data.mid(at, frame.size()) != frame)
            return false;
    }
    return true;
}

qint64 medianGap(const QList<qint64> &times)
{
    QList<qint64> gaps;
    for (qsizetype i = 1; i < times.size(); ++i)
        gaps.append(times[i] - times[i - 1]);
    if (gaps.isEmpty())
        return -1;
    std::sort(gaps.begin(), gaps.end());
    return gaps[gaps.size() / 2];
}

} // namespace

class TestEnttecOpenDmx : public QObject
{
    Q_OBJECT

    std::unique_ptr<PseudoTerminal> m_pty;

    // Frames arriving within ms; the partial frame at the end is dropped.
    QByteArray framesFor(int ms, QList<qint64> *times = nullptr)
    {
        QByteArray data = m_pty->readFor(ms, FrameSize, times);
        data.truncate(data.size() - data.size() % FrameSize);
        return data;
    }

    // Reads until `frame` comes whole: the worker may still be sleeping out
    // a longer interval, and a loaded machine delays it further.
    bool waitForFrame(const QByteArray &frame, int ms = 2000)
    {
        QElapsedTimer clock;
        clock.start();
        QByteArray data;
        while (clock.elapsed() < ms) {
            data += m_pty->readFor(20, FrameSize);
            if (data.size() >= frame.size() && data.size() % FrameSize == 0 && data.endsWith(frame))
                return true;
        }
        return false;
    }

private slots:
    void init()
    {
        m_pty = std::make_unique<PseudoTerminal>();
        QVERIFY(m_pty->isValid());
        allowSerialPortForTesting(m_pty->path());
    }
    void cleanup()
    {
        m_pty.reset();
        clearSerialPortsAllowedForTesting();
    }

    void frameBytes()
    {
        DmxUniverse universe(9);
        universe.setChannel(1, 255);
        universe.setChannel(512, 0x55);
        const QByteArray frame = EnttecOpenDmxInterface::buildFrame(universe);
        QCOMPARE(frame.size(), 513);
        QCOMPARE(frame.capacity(), 513);
        QCOMPARE(frame.left(2).toHex(), QByteArray("00ff"));
        QCOMPARE(frame.mid(2, 510), QByteArray(510, '\0'));
        QCOMPARE(frame.right(1).toHex(), QByteArray("55"));
        QCOMPARE(EnttecOpenDmxInterface::buildFrame(patterned(1, 3)), frameOf(patterned(1, 3)));
    }

    void intervalFromRate_data()
    {
        QTest::addColumn<int>("hz");
        QTest::addColumn<int>("ms");
        QTest::newRow("40 Hz") << 40 << 25;
        QTest::newRow("44 Hz") << 44 << 22;
        QTest::newRow("30 Hz") << 30 << 33;
        QTest::newRow("1 Hz") << 1 << 1000;
        QTest::newRow("1000 Hz") << 1000 << 1;
        QTest::newRow("2000 Hz") << 2000 << 1;
        QTest::newRow("5000 Hz") << 5000 << 1;
        QTest::newRow("zero") << 0 << 25;
        QTest::newRow("negative") << -3 << 25;
    }
    void intervalFromRate()
    {
        QFETCH(int, hz);
        QFETCH(int, ms);
        QCOMPARE(EnttecOpenDmxWorker::intervalForRate(hz), ms);
    }

    // A tick used to ignore both results: an unplugged cable went unnoticed.
    void tickFailure_data()
    {
        QTest::addColumn<qint64>("written");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("errorString");
        QTest::addColumn<QString>("expected");

        QTest::newRow("frame left") << qint64(513) << int(QSerialPort::NoError) << "Unknown error" << QString();
        // 513 bytes take about 22.6 ms at 250000 baud, more than the 20 ms wait.
        QTest::newRow("wait timed out only") << qint64(513) << int(QSerialPort::TimeoutError)
                                             << "Operation timed out" << QString();
        QTest::newRow("write refused") << qint64(-1) << int(QSerialPort::NoError) << "Input/output error"
                                       << "Input/output error";
        QTest::newRow("write refused, no reason") << qint64(-1) << int(QSerialPort::NotOpenError) << QString()
                                                  << "Open DMX write failed";
        QTest::newRow("device removed") << qint64(513) << int(QSerialPort::ResourceError) << "Input/output error"
                                        << "Input/output error";
        QTest::newRow("write error") << qint64(513) << int(QSerialPort::WriteError) << QString()
                                     << "Open DMX port error";
        QTest::newRow("short write") << qint64(100) << int(QSerialPort::NoError) << QString()
                                     << "Open DMX frame written incompletely: 100 of 513 bytes";
    }
    void tickFailure()
    {
        QFETCH(qint64, written);
        QFETCH(int, error);
        QFETCH(QString, errorString);
        QFETCH(QString, expected);
        QCOMPARE(EnttecOpenDmxWorker::writeFailureText(written, 513, QSerialPort::SerialPortError(error),
                                                       errorString),
                 expected);
    }

    // The worker driven by hand in this thread: no timer runs without the
    // event loop, so every tick is the test's own.
    void workerTicks()
    {
        EnttecOpenDmxWorker worker;
        QString error;
        QVERIFY2(worker.openPort(m_pty->path(), 40, 1, &error), qPrintable(error));
        QVERIFY(worker.isTicking());
        QCOMPARE(worker.interval(), 25);

        worker.tick(); // no frame yet
        QVERIFY(m_pty->read(1, 100).isEmpty());

        const QByteArray frame = frameOf(patterned(1, 1));
        QVERIFY(worker.setFrame(frame));
        worker.tick();
        worker.tick(); // the same frame again
        QCOMPARE(m_pty->read(2 * FrameSize, 2000).toHex(), (frame + frame).toHex());

        // Same name: only the interval changes. Rate changes retime.
        QVERIFY(worker.openPort(m_pty->path(), 1000, 2, &error));
        QCOMPARE(worker.interval(), 1);
        QVERIFY(worker.isTicking());
        worker.setRefreshRate(10);
        QCOMPARE(worker.interval(), 100);

        // Another name: the old port closes, the new one takes the frames.
        PseudoTerminal other;
        QVERIFY(worker.openPort(other.path(), 40, 3, &error));
        QCOMPARE(worker.portName(), other.path());
        worker.tick();
        QCOMPARE(other.read(FrameSize, 2000), frame);
        QVERIFY(m_pty->read(1, 100).isEmpty());

        // Closed: stopped, frames refused, the last one kept for reopening.
        worker.closePort();
        QVERIFY(!worker.isTicking());
        QVERIFY(!worker.isPortOpen());
        QVERIFY(!worker.setFrame(frameOf(patterned(1, 2))));
        worker.setRefreshRate(50);
        QVERIFY(!worker.isTicking());
        worker.tick();
        QVERIFY(other.read(1, 100).isEmpty());
        QVERIFY(worker.openPort(other.path(), 40, 4, &error));
        worker.tick();
        QCOMPARE(other.read(FrameSize, 2000), frame);

        QVERIFY(!worker.openPort(QStringLiteral("/dev/pts/orvalis-missing"), 40, 5, &error));
        QVERIFY(!error.isEmpty());
    }

    void workerNoticesUnpluggedCable()
    {
        EnttecOpenDmxWorker worker;
        QStringList failures;
        QList<quint64> sessions;
        worker.setFailureHandler([&](const QString &error, quint64 session) {
            failures.append(error);
            sessions.append(session);
        });
        QString error;
        QVERIFY(worker.openPort(m_pty->path(), 40, 7, &error));
        QVERIFY(worker.setFrame(frameOf(patterned(1, 1))));
        worker.tick();
        QCOMPARE(m_pty->read(FrameSize, 2000).size(), FrameSize);
        QVERIFY(failures.isEmpty());

        m_pty->hangUp();
        worker.tick();
        QCOMPARE(failures.size(), 1);
        QVERIFY(!failures.first().isEmpty());
        QCOMPARE(sessions.first(), quint64(7));
        QVERIFY(!worker.isPortOpen());
        QVERIFY(!worker.isTicking());
        worker.tick(); // closed: nothing more to report
        QCOMPARE(failures.size(), 1);
    }

    // Nobody reads the line: a wait that times out is no failure, and the
    // frames never pile up behind it.
    void slowLineNeverPilesUp()
    {
        EnttecOpenDmxWorker worker;
        int failures = 0;
        worker.setFailureHandler([&](const QString &, quint64) { ++failures; });
        QString error;
        // 1 Hz: the events processed below barely let the timer in.
        QVERIFY(worker.openPort(m_pty->path(), 1, 1, &error));
        const QByteArray frame = frameOf(patterned(1, 4));
        QVERIFY(worker.setFrame(frame));

        constexpr int Ticks = 400; // far more than the terminal buffers
        for (int i = 0; i < Ticks; ++i)
            worker.tick();
        QCOMPARE(failures, 0);
        QVERIFY(worker.isPortOpen());

        // Read it all; the port's event handling sends what it still held.
        QByteArray data;
        for (int quiet = 0; quiet < 3;) {
            QCoreApplication::processEvents();
            const QByteArray more = m_pty->readFor(50);
            quiet = more.isEmpty() ? quiet + 1 : 0;
            data += more;
        }
        QVERIFY2(isRepeatOf(data, frame), qPrintable(QString::number(data.size())));
        QVERIFY2(data.size() < Ticks * FrameSize / 2, qPrintable(QString::number(data.size() / FrameSize)));

        // Drained: the ticks write again.
        worker.tick();
        QCOMPARE(m_pty->read(FrameSize, 2000), frame);
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("error");

        QTest::newRow("disabled") << false << 0 << "pty" << "Interface disabled";
        QTest::newRow("input only") << true << int(DmxDirection::Input) << "pty"
                                    << "Interface configured for input only";
        QTest::newRow("no port") << true << 0 << "  " << "Serial port missing";
        QTest::newRow("unlisted device") << true << 0 << "/tmp" << serialPortRefusedText(QStringLiteral("/tmp"));
        QTest::newRow("absent device") << true << 0 << "/dev/pts/orvalis-missing" << "*";
    }
    void refusals()
    {
        QFETCH(bool, enabled);
        QFETCH(int, direction);
        QFETCH(QString, port);
        QFETCH(QString, error);
        allowSerialPortForTesting(QStringLiteral("/dev/pts/orvalis-missing"));

        DmxInterfaceDescriptor d = openDmxDescriptor(port == QLatin1String("pty") ? m_pty->path() : port);
        d.enabled = enabled;
        d.directionMode = direction;
        EnttecOpenDmxInterface dmx(d);
        QSignalSpy errors(&dmx, &DmxInterface::errorOccurred);
        QVERIFY(!dmx.send(patterned(1, 1)));
        QVERIFY(!dmx.isOpen());
        QCOMPARE(errors.size(), 1);
        if (error == QLatin1String("*"))
            QVERIFY(!dmx.lastError().isEmpty());
        else
            QCOMPARE(dmx.lastError(), error);
        QVERIFY(m_pty->read(1, 150).isEmpty());
    }

    // Through the worker thread: a send opens, frames repeat at the
    // interval, the rate retimes them, close stops them, reopening resumes.
    void outputCycle()
    {
        auto dmx = std::make_unique<EnttecOpenDmxInterface>(openDmxDescriptor(m_pty->path(), 50));
        QSignalSpy sent(dmx.get(), &DmxInterface::dataSent);
        QSignalSpy errors(dmx.get(), &DmxInterface::errorOccurred);
        const QByteArray first = frameOf(patterned(4, 1));

        QVERIFY(dmx->send(patterned(4, 1)));
        QVERIFY(dmx->isOpen());
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).at(0).toInt(), 4);

        QList<qint64> times;
        QByteArray data = framesFor(600, &times);
        QVERIFY2(isRepeatOf(data, first), "frames are whole, aligned and unchanged");
        QVERIFY2(times.size() >= 10, qPrintable(QString::number(times.size())));
        qint64 gap = medianGap(times);
        QVERIFY2(gap >= 10 && gap <= 40, qPrintable(QString::number(gap))); // 20 ms

        dmx->setRefreshRate(5);
        m_pty->readFor(250); // let the new interval take over
        times.clear();
        data = framesFor(1100, &times);
        QVERIFY(isRepeatOf(data, first));
        QVERIFY2(times.size() >= 3 && times.size() <= 7, qPrintable(QString::number(times.size())));
        gap = medianGap(times);
        QVERIFY2(gap >= 100 && gap <= 400, qPrintable(QString::number(gap))); // 200 ms

        // A new frame replaces the pending one.
        dmx->setRefreshRate(50);
        const QByteArray second = frameOf(patterned(4, 2));
        QVERIFY(dmx->send(patterned(4, 2)));
        QVERIFY(waitForFrame(second));
        QVERIFY(isRepeatOf(framesFor(300), second));

        QSignalSpy closed(dmx.get(), &DmxInterface::closed);
        dmx->close();
        QCOMPARE(closed.size(), 1);
        QVERIFY(!dmx->isOpen());
        m_pty->drain();
        QVERIFY(m_pty->readFor(300).isEmpty());

        // Reopening resumes the last frame; a send brings a new one.
        QVERIFY(dmx->open());
        QVERIFY(isRepeatOf(framesFor(300), second));
        dmx->close();
        m_pty->drain();
        const QByteArray third = frameOf(patterned(4, 3));
        QVERIFY(dmx->send(patterned(4, 3))); // reopens by itself
        QVERIFY(dmx->isOpen());
        QVERIFY(waitForFrame(third));
        QVERIFY(isRepeatOf(framesFor(300), third));
        QVERIFY(errors.isEmpty());

        // Destruction closes the port and joins the thread.
        QElapsedTimer clock;
        clock.start();
        dmx.reset();
        QVERIFY(clock.elapsed() < 2000);
        m_pty->drain();
        QVERIFY(m_pty->readFor(200).isEmpty());
    }

    // Log lines once per open cycle, the line settings, and an open under a
    // new name moving the output to that port.
    void openCyclesAndLogs()
    {
        PseudoTerminal other;
        QVERIFY(other.isValid());
        allowSerialPortForTesting(other.path());
        EnttecOpenDmxInterface dmx(openDmxDescriptor(m_pty->path(), 50));
        LogCapture log;

        QVERIFY(dmx.send(patterned(1, 1)));
        QVERIFY(dmx.send(patterned(1, 2)));
        QVERIFY(!framesFor(100).isEmpty());
        termios tio{};
        QCOMPARE(::tcgetattr(m_pty->slaveFd(), &tio), 0);
        QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
        QVERIFY(tio.c_cflag & CSTOPB);
        QVERIFY(!(tio.c_cflag & PARENB));
        QVERIFY(!(tio.c_cflag & CRTSCTS));

        // Open again under another name: the old port closes.
        dmx.setTargetSerialPort(other.path());
        QVERIFY(dmx.open());
        QVERIFY(dmx.isOpen());
        m_pty->drain();
        QVERIFY(m_pty->readFor(150).isEmpty());
        QVERIFY(isRepeatOf(other.readFor(200).left(3 * FrameSize), frameOf(patterned(1, 2))));

        dmx.close();
        QVERIFY(dmx.send(patterned(1, 3)));
        QVERIFY(dmx.send(patterned(1, 3)));

        const QStringList info = log.lines(QtInfoMsg);
        const QString opening = QStringLiteral("[DMX Serial] opening port=%1 direction=Output");
        QCOMPARE(info.count(opening.arg(m_pty->path())), 1);
        QCOMPARE(info.count(opening.arg(other.path())), 2);
        QCOMPARE(info.count(QStringLiteral("[DMX Serial] opened=true error=")), 3);
        QCOMPARE(info.count(QStringLiteral("[DMX Output] first frame bytes=513")), 2);
        QCOMPARE(info.count(QStringLiteral("[DMX Output] first write bytes=513 expected=513")), 2);
    }

    // An unplugged cable surfaces as an error on the GUI thread and closes
    // the interface, so the lifecycle's failure handling runs.
    void unpluggedCable()
    {
        EnttecOpenDmxInterface dmx(openDmxDescriptor(m_pty->path(), 50));
        QSignalSpy errors(&dmx, &DmxInterface::errorOccurred);
        QSignalSpy closed(&dmx, &DmxInterface::closed);
        QVERIFY(dmx.send(patterned(1, 1)));
        QVERIFY(!framesFor(100).isEmpty());

        m_pty->hangUp(); // no further send: the repeating frames must notice
        QVERIFY(errors.wait(2000));
        QCOMPARE(errors.size(), 1);
        QVERIFY(!errors.at(0).at(0).toString().isEmpty());
        QCOMPARE(dmx.lastError(), errors.at(0).at(0).toString());
        QVERIFY(!dmx.isOpen());
        QCOMPARE(closed.size(), 1);

        // Still unplugged: the next send fails at opening.
        QVERIFY(!dmx.send(patterned(1, 2)));
        QVERIFY(!dmx.isOpen());
        QVERIFY(!dmx.lastError().isEmpty());
    }

    // A failure reported after the interface was closed and reopened belongs
    // to the old session and is dropped.
    void staleFailureDropped()
    {
        EnttecOpenDmxInterface dmx(openDmxDescriptor(m_pty->path(), 50));
        QSignalSpy errors(&dmx, &DmxInterface::errorOccurred);
        QVERIFY(dmx.send(patterned(1, 1)));
        m_pty->hangUp();
        // Wait in the worker thread's time, not the GUI's: the report queues up.
        QThread::msleep(300);
        dmx.close();
        PseudoTerminal replacement;
        allowSerialPortForTesting(replacement.path());
        dmx.setTargetSerialPort(replacement.path());
        QVERIFY(dmx.open());
        QCoreApplication::processEvents();
        QTest::qWait(100);
        QVERIFY(errors.isEmpty());
        QVERIFY(dmx.isOpen());
        QCOMPARE(replacement.read(FrameSize, 2000).left(FrameSize), frameOf(patterned(1, 1)));
    }
};

ORV_TEST_MAIN(TestEnttecOpenDmx)
#include "tst_enttecopendmx.moc"
