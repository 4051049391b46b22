/*
 * Drives the USB Pro output against a pseudo terminal and checks both the bytes that come out and
 * the way failures are reported. The message builder and the failure text are tested as plain
 * static functions, with no port opened by the test. The other tests fill a descriptor, construct
 * an interface from it, call send() or open(), then compare what the terminal received with the
 * helper-built message, along with signals, last error and captured log lines. A port path must be
 * put on the allowed list before an interface can open it. That list outlives a single test, so it
 * is filled in init() and emptied in cleanup().
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "PseudoTerminal.h"
#include "light/model/DmxUniverse.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/EnttecUsbProInterface.h"
#include "light/output/SerialPortAccess.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using Orvalis::Light::DmxUniverse;

namespace {

// Copies the 512 levels out of the universe, so the result stays valid after a temporary universe
// is gone.
QByteArray channelBytes(const DmxUniverse &universe)
{
    return QByteArray(reinterpret_cast<const char *>(universe.data()), DmxUniverse::ChannelCount);
}

// Builds the expected message independently of the code under test: 5 header bytes, 512 levels and
// 1 end byte make 518. Read low byte first, 01 02 is 0x0201 = 513, which is the 00 after it plus
// the 512 levels.
QByteArray label6(const DmxUniverse &universe)
{
    // The explicit length 5 is needed because the literal contains a zero byte; without it the
    // array would end after four bytes.
    return QByteArray("\x7E\x06\x01\x02\x00", 5) + channelBytes(universe) + QByteArray("\xE7", 1);
}

DmxUniverse channelOneFull()
{
    DmxUniverse universe(1);
    universe.setChannel(1, 255);
    return universe;
}

// The id is fixed because refusedBeforeThePort() expects it word for word in a log line. The
// location stays empty unless a test wants the fallback name.
DmxInterfaceDescriptor proDescriptor(const QString &port, const QString &location = QString())
{
    DmxInterfaceDescriptor d;
    d.id = QStringLiteral("serial:enttecpro:test");
    d.protocolType = int(DmxProtocol::EnttecPro);
    d.enabled = true;
    d.targetSerialPort = port;
    d.location = location;
    return d;
}

int countStartingWith(const QStringList &lines, const QString &prefix)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(prefix); }));
}

} // namespace

class TestEnttecUsbPro : public QObject
{
    Q_OBJECT

    std::unique_ptr<PseudoTerminal> m_pty;

private slots:
    // Qt Test runs this before every test function and every data row, so no row sees bytes or
    // line settings left by another.
    void init()
    {
        m_pty = std::make_unique<PseudoTerminal>();
        QVERIFY(m_pty->isValid());
        allowSerialPortForTesting(m_pty->path());
    }
    void cleanup()
    {
        m_pty.reset();
        // The system can hand out the same terminal path again, so an entry left on the list could
        // make a later "unlisted" terminal count as allowed.
        clearSerialPortsAllowedForTesting();
    }

    // Each expected message is spelled out by hand and adds up to 518 bytes, for example 6 + 511 +
    // 1 for channel 1 and 5 + 511 + 2 for channel 512. Together the rows pin the first and last
    // level positions.
    void messageBytes_data()
    {
        QTest::addColumn<QList<int>>("levels"); // channel, value pairs
        QTest::addColumn<QByteArray>("expected");

        QByteArray one("\x7E\x06\x01\x02\x00\xFF", 6);
        one += QByteArray(511, '\0');
        one += '\xE7';
        QTest::newRow("channel 1 at 255") << QList<int>{1, 255} << one;

        QByteArray last("\x7E\x06\x01\x02\x00", 5);
        last += QByteArray(511, '\0');
        last += "\x80\xE7";
        QTest::newRow("channel 512 at 128") << QList<int>{512, 128} << last;

        QByteArray ends("\x7E\x06\x01\x02\x00\x7E", 6); // a level equal to a delimiter is not escaped
        ends += QByteArray(510, '\0');
        ends += "\xE7\xE7";
        QTest::newRow("delimiter values as levels") << QList<int>{1, 0x7E, 512, 0xE7} << ends;
    }
    void messageBytes()
    {
        QFETCH(QList<int>, levels);
        QFETCH(QByteArray, expected);
        DmxUniverse universe(3);
        // Takes the list two entries at a time; {1, 0x7E, 512, 0xE7} sets channel 1 and then
        // channel 512.
        for (int i = 0; i + 1 < levels.size(); i += 2)
            universe.setChannel(levels[i], quint8(levels[i + 1]));

        const QByteArray message = EnttecUsbProInterface::buildSendDmxFrame(universe);
        QCOMPARE(message.size(), EnttecUsbProInterface::MessageSize);
        QCOMPARE(message.toHex(), expected.toHex());
        // Capacity equal to size means the builder may leave no spare room, so growing the array
        // by repeated appends can fail here even when the bytes are right.
        QCOMPARE(message.capacity(), EnttecUsbProInterface::MessageSize);
    }

    // A short write used to count as sent with an empty error text.
    void writeFailure_data()
    {
        // An empty expected text means success. The first row shows that the port's text is
        // ignored then, since it reads "Unknown error" even when nothing went wrong. A refused
        // write or a failed drain uses the port's text, or a fixed one if that is empty, while a
        // short count reports the numbers instead.
        QTest::addColumn<qint64>("written");
        QTest::addColumn<bool>("drained");
        QTest::addColumn<QString>("portError");
        QTest::addColumn<QString>("expected");

        QTest::newRow("all bytes left") << qint64(518) << true << "Unknown error" << QString();
        QTest::newRow("write refused") << qint64(-1) << false << "Input/output error" << "Input/output error";
        QTest::newRow("write refused, no reason") << qint64(-1) << false << QString() << "Serial write failed";
        QTest::newRow("not drained") << qint64(518) << false << "Operation timed out" << "Operation timed out";
        QTest::newRow("not drained, no reason") << qint64(518) << false << QString()
                                                << "Timed out while writing DMX frame";
        QTest::newRow("short write") << qint64(300) << true << "Unknown error"
                                     << "Incomplete DMX frame written: 300 of 518 bytes";
        QTest::newRow("nothing written") << qint64(0) << true << QString()
                                         << "Incomplete DMX frame written: 0 of 518 bytes";
    }
    void writeFailure()
    {
        QFETCH(qint64, written);
        QFETCH(bool, drained);
        QFETCH(QString, portError);
        QFETCH(QString, expected);
        QCOMPARE(EnttecUsbProInterface::writeFailureText(written, 518, drained, portError), expected);
    }

    void sendsLabel6OnTheWire()
    {
        EnttecUsbProInterface pro(proDescriptor(m_pty->path()));
        QSignalSpy sent(&pro, &DmxInterface::dataSent);
        QSignalSpy errors(&pro, &DmxInterface::errorOccurred);

        QVERIFY(pro.send(channelOneFull())); // opens by itself
        QVERIFY(pro.isOpen());
        // Asks for more than the 518 bytes of one message, so that any surplus bytes would show up
        // in the comparison.
        QCOMPARE(m_pty->read(1000, 2000).toHex(), label6(channelOneFull()).toHex());
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).at(0).toInt(), 1);
        QVERIFY(errors.isEmpty());
        QVERIFY(pro.lastError().isEmpty());

        // 8 data bits, no parity, 2 stop bits, no flow control.
        termios tio{};
        // Line settings belong to the terminal, not to one descriptor, so the slave descriptor
        // held by the test shows what the interface has set.
        QCOMPARE(::tcgetattr(m_pty->slaveFd(), &tio), 0);
        QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
        QVERIFY(tio.c_cflag & CSTOPB);
        QVERIFY(!(tio.c_cflag & PARENB));
        QVERIFY(!(tio.c_cflag & CRTSCTS));

        // Every send is one message, in order.
        DmxUniverse second(7);
        second.setChannel(100, 42);
        QVERIFY(pro.send(second));
        QVERIFY(pro.send(channelOneFull()));
        // Reads both messages in one go, so a swapped, merged or missing message breaks the
        // comparison.
        QCOMPARE(m_pty->read(2 * 518, 2000).toHex(), (label6(second) + label6(channelOneFull())).toHex());
        QCOMPARE(sent.at(1).at(0).toInt(), 7);
    }

    // The word "pty" stands in for the real path, because Qt Test calls this function before
    // init() has created the terminal.
    void portNameFallback_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("opens");

        QTest::newRow("target") << "pty" << "/dev/pts/does-not-exist" << true;
        QTest::newRow("target with blanks") << "  pty  " << QString() << true;
        QTest::newRow("empty target, location") << QString() << "pty" << true;
        QTest::newRow("blank target, location") << "   " << " pty " << true;
        QTest::newRow("both empty") << QString() << QString() << false;
        QTest::newRow("blank target, empty location") << "  " << QString() << false;
    }
    void portNameFallback()
    {
        QFETCH(QString, target);
        QFETCH(QString, location);
        QFETCH(bool, opens);
        // Only the word is replaced, so surrounding blanks survive: "  pty  " becomes the path
        // with two blanks on each side, and portName() must still return the bare path.
        target.replace(QLatin1String("pty"), m_pty->path());
        location.replace(QLatin1String("pty"), m_pty->path());

        EnttecUsbProInterface pro(proDescriptor(target, location));
        QSignalSpy errors(&pro, &DmxInterface::errorOccurred);
        QCOMPARE(pro.send(channelOneFull()), opens);
        QCOMPARE(pro.isOpen(), opens);
        if (opens) {
            QCOMPARE(pro.portName(), m_pty->path());
            QCOMPARE(m_pty->read(518, 2000).size(), 518);
        } else {
            QCOMPARE(pro.lastError(), QStringLiteral("Serial port missing"));
            // The refusal must reach the descriptor's status text as well as lastError().
            QCOMPARE(pro.descriptor().statusText, QStringLiteral("Serial port missing"));
            QCOMPARE(errors.size(), 1);
        }
    }

    void refusedBeforeThePort_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("sends");
        QTest::addColumn<QString>("error");

        QTest::newRow("output") << true << int(DmxDirection::Output) << true << QString();
        QTest::newRow("input and output") << true << int(DmxDirection::InputOutput) << true << QString();
        QTest::newRow("input only") << true << int(DmxDirection::Input) << false
                                    << "Interface configured for input only";
        QTest::newRow("disabled") << false << int(DmxDirection::Output) << false << "Interface disabled";
    }
    void refusedBeforeThePort()
    {
        QFETCH(bool, enabled);
        QFETCH(int, direction);
        QFETCH(bool, sends);
        QFETCH(QString, error);

        DmxInterfaceDescriptor d = proDescriptor(m_pty->path());
        d.enabled = enabled;
        d.directionMode = direction;
        EnttecUsbProInterface pro(d);
        QSignalSpy errors(&pro, &DmxInterface::errorOccurred);
        LogCapture log;

        QCOMPARE(pro.send(channelOneFull()), sends);
        QCOMPARE(pro.isOpen(), sends);
        QCOMPARE(pro.lastError(), error);
        QCOMPARE(errors.size(), sends ? 0 : 1);
        // A successful read can end as soon as 518 bytes are in, so 2000 ms is only an upper
        // limit. Proving silence takes the whole wait, hence the shorter 200 ms.
        QCOMPARE(m_pty->read(518, sends ? 2000 : 200).size(), sends ? 518 : 0);
        const QStringList info = log.lines(QtInfoMsg);
        // The "blocked" line is expected for the input direction alone; a disabled interface is
        // refused without it.
        QCOMPARE(info.contains(QStringLiteral("[DMX Direction] output blocked id=serial:enttecpro:test direction=Input")),
                 direction == int(DmxDirection::Input));
        // No "opening" line may appear on a refusal, which shows that the checks come before any
        // attempt to open the port.
        QCOMPARE(countStartingWith(info, QStringLiteral("[DMX Serial] opening")), sends ? 1 : 0);
    }

    // The show file names the device: only listed serial ports open.
    void refusesUnlistedDevices()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString plainFile = dir.filePath(QStringLiteral("not-a-port"));
        {
            // The inner scope closes the file, so "keep" is written out before the interface is
            // given its path.
            QFile file(plainFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep");
        }
        PseudoTerminal unlisted; // a real tty, but not on the list

        for (const QString &name : {plainFile, unlisted.path(), QStringLiteral("/dev/null")}) {
            EnttecUsbProInterface pro(proDescriptor(name));
            QSignalSpy errors(&pro, &DmxInterface::errorOccurred);
            QVERIFY(!pro.send(channelOneFull()));
            QVERIFY(!pro.isOpen());
            QCOMPARE(pro.lastError(), serialPortRefusedText(name));
            QVERIFY2(pro.lastError().contains(name), qPrintable(pro.lastError()));
            QCOMPARE(errors.size(), 1);
        }
        QFile file(plainFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Unchanged content shows that the refused open neither truncated the file nor wrote a
        // message into it.
        QCOMPARE(file.readAll(), QByteArray("keep"));
        QVERIFY(unlisted.read(1, 200).isEmpty());

        // Allowed but absent: the port's own error.
        const QString missing = QStringLiteral("/dev/pts/orvalis-missing");
        // Listing the path gets it past the refusal, so the error that follows has to come from
        // the opening itself.
        allowSerialPortForTesting(missing);
        EnttecUsbProInterface pro(proDescriptor(missing));
        QVERIFY(!pro.open());
        QVERIFY(!pro.lastError().isEmpty());
        QVERIFY(pro.lastError() != serialPortRefusedText(missing));
    }

    void openCycles()
    {
        PseudoTerminal other;
        allowSerialPortForTesting(other.path());
        EnttecUsbProInterface pro(proDescriptor(m_pty->path()));
        LogCapture log;

        QVERIFY(pro.open());
        QVERIFY(pro.send(channelOneFull()));
        QVERIFY(pro.send(channelOneFull()));
        // Empties the terminal, so the next read can only return the message sent after the name
        // change.
        QCOMPARE(m_pty->read(2 * 518, 2000).size(), 2 * 518);

        // Already open: a new name waits for the next real opening.
        pro.setTargetSerialPort(other.path());
        QVERIFY(pro.open());
        QVERIFY(pro.send(channelOneFull()));
        QCOMPARE(m_pty->read(518, 2000).size(), 518);
        QVERIFY(other.read(1, 100).isEmpty());

        QSignalSpy closed(&pro, &DmxInterface::closed);
        pro.close();
        QCOMPARE(closed.size(), 1);
        QVERIFY(!pro.isOpen());
        // This send reopens the port and thereby picks up the name set earlier, so the message
        // arrives at the other terminal.
        QVERIFY(pro.send(channelOneFull()));
        QCOMPARE(other.read(518, 2000).toHex(), label6(channelOneFull()).toHex());

        const QStringList info = log.lines(QtInfoMsg);
        // Four sends in two open cycles give two "first" lines of each kind, so they are logged
        // per cycle, not per send. The "opened" line comes three times: for open(), for open() on
        // the already open port, and for the send that reopens.
        QCOMPARE(info.count(QStringLiteral("[DMX Output] first frame bytes=518")), 2);
        QCOMPARE(info.count(QStringLiteral("[DMX Output] first write bytes=518 expected=518")), 2);
        QCOMPARE(info.count(QStringLiteral("[DMX Serial] opened=true error=")), 3);
    }

    // An unplugged widget: the send fails with the port's reason, the next
    // send after the manager closed the interface fails at opening.
    void unpluggedWidget()
    {
        EnttecUsbProInterface pro(proDescriptor(m_pty->path()));
        QSignalSpy errors(&pro, &DmxInterface::errorOccurred);
        // Like the manager: every error closes the interface.
        connect(&pro, &DmxInterface::errorOccurred, &pro, [&pro] { pro.close(); });
        QVERIFY(pro.send(channelOneFull()));
        m_pty->hangUp();

        // The connected lambda runs inside this call, so the interface is closed while send() is
        // still reporting its error. That must not raise a second error, and the error text has to
        // survive the close.
        QVERIFY(!pro.send(channelOneFull()));
        QCOMPARE(errors.size(), 1);
        QVERIFY(!pro.lastError().isEmpty());
        QVERIFY(!pro.isOpen());
    }
};

// The generated moc source is included below because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
ORV_TEST_MAIN(TestEnttecUsbPro)
#include "tst_enttecusbpro.moc"
