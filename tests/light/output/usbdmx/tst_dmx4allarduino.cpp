/*
 * Drives the DMX4ALL and Arduino widgets and compares the exact bytes they send and the way they
 * treat replies. The USB widgets talk to the scripted driver: a test queues or scripts replies,
 * calls the widget, then reads what the fake device has stored. The serial variant runs on a
 * pseudo-terminal instead, with the test reading the other end. A Rig has to be declared before
 * its widgets so that it outlives them, and expected warnings must be announced before the call
 * that logs them.
 */
#include "OrvTest.h"

#include "FakeFtdiDriver.h"
#include "light/output/usbdmx/ArduinoFtdi.h"
#include "light/output/usbdmx/ArduinoSerial.h"
#include "light/output/usbdmx/Dmx4All.h"
#include "light/output/usbdmx/OrvFtdi.h"

#include <QSerialPort>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>

namespace {

// The fake driver, kept until devices handed to deferred deletion are gone.
struct Rig
{
    // A destructor's body runs before its members are destroyed, so the pending deletions happen
    // while the driver still exists.
    ~Rig() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    FakeFtdiDriver driver;
};

FakeFtdiDriver::Device usbDevice()
{
    FakeFtdiDriver::Device device;
    // The widgets are built with this same serial and description, which is how they find the
    // device and what appears in their warnings.
    device.serial = "A1B2C3";
    device.description = "DMX-USB";
    return device;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Values run from 1 to 251 and start over, so no byte is 0. The period differs from the 255-value
// block of the DMX4ALL message: positions 254 and 255 hold 4 and 5, and a block cut one place off
// shows up.
QByteArray ramp(int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char(i % 251 + 1);
    return out;
}

QString infoHtml(const QString &protocol, const QString &direction, const QString &vendor, const QString &serial)
{
    // All four texts go in with one arg() call, so a percent sign inside one of them is not taken
    // for a placeholder.
    return QStringLiteral("<P><B>Protocol:</B> %1 (%2)<BR><B>Manufacturer:</B> %3<BR><B>Serial number:</B> %4</P>")
        .arg(protocol, direction, vendor, serial);
}

// A received-DMX message (label 5): status, start code, channels.
QByteArray receivedDmx(int status, const QByteArray &channels)
{
    // The length field covers the status and start code as well: 24 channels give a length of 26.
    return FakeFtdiDriver::message(5, QByteArray(1, char(status)) + QByteArray(1, '\0') + channels);
}

// Nine bytes in all: label 167, length 4 and the text "ARDU" that identifies the device.
const QByteArray ArduinoAnswer = bytes({0x7E, 167, 0x04, 0x00, 'A', 'R', 'D', 'U', 0xE7});

// A pseudo-terminal: the widget opens the slave side, the test the master.
class Pty
{
public:
    Pty()
    {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        // If any of the steps fails, the slave name stays empty, which the test takes as its sign
        // to skip.
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0)
            m_slave = QString::fromLocal8Bit(ptsname(m_master));
    }
    ~Pty()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    QString slave() const { return m_slave; }
    QByteArray readAvailable() const
    {
        QByteArray out;
        char buffer[256];
        const int flags = fcntl(m_master, F_GETFL);
        // Non-blocking mode makes the loop end as soon as nothing is waiting, instead of hanging
        // in read(); the old flags are put back afterwards. The master must be open.
        fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
        for (ssize_t n; (n = ::read(m_master, buffer, sizeof buffer)) > 0;)
            out.append(buffer, n);
        fcntl(m_master, F_SETFL, flags);
        return out;
    }

private:
    int m_master = -1;
    QString m_slave;
};

} // namespace

class TestDmx4AllArduino : public QObject
{
    Q_OBJECT
private slots:
    void dmx4allUniverseMessage_data()
    {
        QTest::addColumn<QByteArray>("universe");
        QTest::addColumn<QByteArray>("message");

        QTest::newRow("empty") << QByteArray() << bytes({0x00, 0x00, 0x00, 0xFF});
        // The value 0xFF also occurs in the header, yet it is passed on as it is, without
        // escaping.
        QTest::newRow("3 values") << bytes({1, 2, 0xFF}) << bytes({3, 0x00, 0x00, 0xFF, 1, 2, 0xFF});
        QTest::newRow("100 values") << ramp(100) << bytes({100, 0x00, 0x00, 0xFF}) + ramp(100);
        QTest::newRow("255 values") << ramp(255) << bytes({255, 0x00, 0x00, 0xFF}) + ramp(255);
        // The first value beyond 255 starts a second block with a three-byte header of its own.
        // The message takes 4 + 255 + 3 + 1 = 263 bytes.
        QTest::newRow("256 values") << ramp(256)
                                    << bytes({0xFF, 0x00, 0x00, 0xFF}) + ramp(255) + bytes({0xFF, 0x00, 0x01})
                + ramp(256).right(1);
        // The second header is the same for 257 remaining values as for 1, so it does not carry
        // their number.
        QTest::newRow("512 values") << ramp(512)
                                    << bytes({0xFF, 0x00, 0x00, 0xFF}) + ramp(255) + bytes({0xFF, 0x00, 0x01})
                + ramp(512).mid(255);
    }
    void dmx4allUniverseMessage()
    {
        QFETCH(QByteArray, universe);
        QFETCH(QByteArray, message);
        QCOMPARE(DMX4ALL::universeMessage(universe), message);
        if (universe.size() == 512) {
            // 4 header bytes, 255 values, 3 header bytes and 257 values make 519; the second
            // header therefore starts at 4 + 255 = 259.
            QCOMPARE(message.size(), 519);
            QCOMPARE(message.mid(259, 3), bytes({0xFF, 0x00, 0x01}));
        }
    }

    void dmx4allOpen_data()
    {
        QTest::addColumn<QByteArray>("answerC");     // to "C?"
        QTest::addColumn<QByteArray>("answerN");     // to "N511"
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("warning");

        QTest::newRow("good") << QByteArray("G") << QByteArray("G") << false << true << QString();
        // 88 is the character code of X. The text contains the function's full signature, so
        // changing that signature means changing these rows.
        QTest::newRow("wrong answer to C?")
            << QByteArray("X") << QByteArray("G") << false << false
            << R"(bool DMX4ALL::checkReply() "DMX-USB" Response failed (got:  88 ))";
        QTest::newRow("no answer to C?") << QByteArray() << QByteArray("G") << false << false
                                         << R"(bool DMX4ALL::checkReply() "DMX-USB" Response failed (got:  0 ))";
        QTest::newRow("no answer to N511") << QByteArray("G") << QByteArray() << false << false
                                           << R"(bool DMX4ALL::checkReply() "DMX-USB" Response failed (got:  0 ))";
        QTest::newRow("commands cannot be written")
            << QByteArray() << QByteArray() << true << true
            << R"(virtual bool DMX4ALL::open() "DMX-USB" Initialization failed)";
    }
    void dmx4allOpen()
    {
        QFETCH(QByteArray, answerC);
        QFETCH(QByteArray, answerN);
        QFETCH(bool, writeFails);
        QFETCH(bool, opened);
        QFETCH(QString, warning);

        Rig rig;
        FakeFtdiDriver &driver = rig.driver;
        driver.addDevice(usbDevice());
        driver.withDevice(0, [&](FakeFtdiDriver::Device &d) {
            // Captures copies of the answers because the hook is stored in the device and runs
            // later. It answers by filling the receive queue directly, as the driver's lock is
            // held at that point.
            d.onWrite = [=](FakeFtdiDriver::Device &device, const QByteArray &data) {
                if (data == "C?")
                    device.rx.append(answerC);
                else if (data == "N511")
                    device.rx.append(answerN);
            };
        });
        DMX4ALL widget("A1B2C3", "DMX-USB", "DMX4ALL");
        if (writeFails) {
            driver.failCall("write", FtdiStatusCode::IoError);
            // One expected warning for each of the two commands: the second is still tried after
            // the first could not be written. An announced message that never appears fails the
            // test.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(R"(^bool orvftdi::write)"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(R"(^bool orvftdi::write)"));
        }
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));

        QCOMPARE(widget.open(), opened);
        // Only the first eight calls are compared, up to the first command; what follows depends
        // on the answers in the row.
        QCOMPARE(driver.callNames().mid(0, 8),
                 (QStringList{"open", "resetDevice", "setBaudRate", "setDataCharacteristics", "setFlowControl",
                              "purge", "clearRts", "write"}));
        QCOMPARE(driver.device(0).baudRate, quint32(250000));
        if (!writeFails) {
            // N511 is sent only after C? has been answered with G, so a wrong or missing first
            // answer leaves just C? on the wire.
            const QByteArray commands = answerC == "G" ? QByteArray("C?N511") : QByteArray("C?");
            QCOMPARE(driver.device(0).written, commands);
        }
        widget.close();
    }

    void dmx4allWritesUniverseOnlyWhenOpen()
    {
        Rig rig;
        FakeFtdiDriver &driver = rig.driver;
        driver.addDevice(usbDevice());
        driver.withDevice(0, [](FakeFtdiDriver::Device &d) {
            d.onWrite = [](FakeFtdiDriver::Device &device, const QByteArray &data) {
                if (data == "C?" || data == "N511")
                    device.rx.append('G');
            };
        });
        DMX4ALL widget("A1B2C3", "DMX-USB", "DMX4ALL");
        QCOMPARE(widget.type(), int(FtdiUSBWidget::Dmx4All));
        QCOMPARE(widget.displayName(), QString("DMX-USB"));
        QCOMPARE(widget.infoHtml(), infoHtml("DMX4ALL DMX-USB", "Output", "DMX4ALL", "A1B2C3"));

        // The device is not opened on demand: the write is refused and not a single byte reaches
        // it.
        QVERIFY(!widget.writeUniverse(ramp(10)));
        QVERIFY(driver.device(0).written.isEmpty());

        QVERIFY(widget.open());
        QVERIFY(widget.writeUniverse(ramp(300)));
        // The device keeps all written bytes, so the two opening commands come before the
        // universe.
        QCOMPARE(driver.device(0).written, QByteArray("C?N511") + DMX4ALL::universeMessage(ramp(300)));

        driver.failCall("write", FtdiStatusCode::IoError);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(R"(^bool orvftdi::write)"));
        QTest::ignoreMessage(QtWarningMsg,
                             R"(virtual bool DMX4ALL::writeUniverse(const QByteArray&) "DMX-USB" will not accept DMX data)");
        QVERIFY(!widget.writeUniverse(ramp(10)));
        QVERIFY(widget.close());
    }

    void dmx4allChannelLevel_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("level");
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("full") << 1 << 255 << QByteArray("C001L255");
        // Only the low byte of the level is sent: 263 - 256 = 7, padded to three digits like the
        // channel number.
        QTest::newRow("level low byte") << 512 << 263 << QByteArray("C512L007");
        QTest::newRow("zero") << 42 << 0 << QByteArray("C042L000");
    }
    void dmx4allChannelLevel()
    {
        QFETCH(int, channel);
        QFETCH(int, level);
        QFETCH(QByteArray, command);
        Rig rig;
        rig.driver.addDevice(usbDevice());
        DMX4ALL widget("A1B2C3", "DMX-USB", "DMX4ALL");
        // Opens the device beneath the widget, which skips the C? and N511 exchange and leaves
        // only the channel command in the written data.
        QVERIFY(widget.device()->open());
        QVERIFY(widget.sendChannelLevel(channel, level));
        QCOMPARE(rig.driver.device(0).written, command);
    }

    void arduinoOutputInterval_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("baudRate");
        QTest::addColumn<int>("interval");
        // The expected values fit size * 16 / (baudRate / 1000) in whole numbers: 9600 / 1000
        // gives 9, and 8192 / 9 gives 910. At 250000 it is 8192 / 250, which gives 32.
        QTest::newRow("512 at 9600") << 512 << 9600 << 910;
        QTest::newRow("empty") << 0 << 9600 << 0;
        QTest::newRow("512 at 250000") << 512 << 250000 << 32;
        QTest::newRow("512 at 1000") << 512 << 1000 << 8192;
        // Below 1000 baud the rate is taken as 1000.
        QTest::newRow("512 at 999") << 512 << 999 << 8192;
        QTest::newRow("512 at 0") << 512 << 0 << 8192;
        QTest::newRow("512 at negative") << 512 << -9600 << 8192;
    }
    void arduinoOutputInterval()
    {
        QFETCH(int, size);
        QFETCH(int, baudRate);
        QFETCH(int, interval);
        QCOMPARE(arduinoftdi::outputIntervalMs(size, baudRate), interval);
    }

    void arduinoIdentity()
    {
        Rig rig;
        arduinoftdi ftdi("A1B2C3", "Arduino", "arduino.cc", 0);
        QCOMPARE(ftdi.type(), int(FtdiUSBWidget::ArduinoFtdi));
        QCOMPARE(ftdi.displayName(), QString("Arduino"));
        ftdi.setAssignedName("Stage box");
        QCOMPARE(ftdi.displayName(), QString("Stage box"));
        QCOMPARE(ftdi.infoHtml(), infoHtml("DMX USB Pro Rx", "Input", "arduino.cc", "A1B2C3"));
        // Both Arduino widgets are inputs as far as universes are concerned, so writeUniverse()
        // refuses; output goes through setOutputData() or sendOutput() instead.
        QVERIFY(!ftdi.writeUniverse(ramp(512)));

        arduinoserial serial(new QSerialPort, "Arduino Uno", "arduino.cc");
        QCOMPARE(serial.type(), int(FtdiUSBWidget::ArduinoSerial));
        QCOMPARE(serial.displayName(), QString("Arduino Uno"));
        QCOMPARE(serial.infoHtml(), infoHtml("DMX USB Pro Rx", "Input", "arduino.cc", ""));
        QVERIFY(!serial.writeUniverse(ramp(512)));
        QVERIFY(!serial.isOpen());
        QVERIFY(serial.device()->isVcom());
    }

    void arduinoFtdiSendsAndReceives()
    {
        Rig rig;
        FakeFtdiDriver &driver = rig.driver;
        driver.addDevice(usbDevice());
        arduinoftdi widget("A1B2C3", "Arduino", "arduino.cc", 3);
        QList<QByteArray> received;
        QList<quint32> inputs;
        // With the test object as context, a signal emitted on another thread is queued to the
        // test's thread. The lists are thus touched by one thread only, and the waiting macros
        // below deliver the signals.
        connect(&widget, &arduinoftdi::valueChanged, this, [&](quint32 universe, quint32 input, const QByteArray &data) {
            QCOMPARE(universe, quint32(0));
            inputs << input;
            received << data;
        });

        QVERIFY(widget.open());
        QCOMPARE(driver.device(0).baudRate, quint32(9600));
        // Nothing to send yet: the empty output message, about every millisecond.
        const QByteArray empty = bytes({0x7E, 6, 0x01, 0x00, 0x00, 0xE7});
        // The opening writes no bytes of its own, so the output starts with these messages. Two in
        // a row show that the loop repeats them.
        QTRY_VERIFY(driver.device(0).written.startsWith(empty + empty));

        // A message with a bad status, then a good one with 24 channels.
        const QByteArray channels = ramp(24);
        // Both messages are queued under one lock. If the bad one got through, the first entry
        // would hold 8 channels rather than 24.
        driver.withDevice(0, [&](FakeFtdiDriver::Device &d) {
            d.rx.append(receivedDmx(0x02, ramp(8)));
            d.rx.append(receivedDmx(0x00, channels));
        });
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first(), channels);
        // The input number is the last constructor argument.
        QCOMPARE(inputs.first(), quint32(3));

        // 2 bytes at 9600 baud: one message at most every 4 ms.
        QVERIFY(widget.setOutputData(bytes({10, 20})));
        // The length of 3 counts the start code and the two values. Each write is stored as a
        // whole under the lock, so the copy read here never ends inside one.
        const QByteArray output = bytes({0x7E, 6, 0x03, 0x00, 0x00, 10, 20, 0xE7});
        QTRY_VERIFY(driver.device(0).written.endsWith(output));

        QVERIFY(widget.close());
        // Checked without waiting: the thread has to be finished by the time close() returns.
        QVERIFY(!widget.isRunning());
        QVERIFY(!driver.device(0).open);
        // The end of the loop leaves a widget opened again alone.
        QVERIFY(widget.open());
        // Gives events left over from the first run time to be delivered, in case one of them
        // would close the reopened widget.
        QTest::qWait(20);
        QVERIFY(widget.isRunning());
        QVERIFY(widget.isOpen());
        driver.clearCalls();
    }

    void arduinoFtdiAsksForIdentification_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("arduino");
        QTest::addColumn<QString>("warning");
        QTest::newRow("arduino") << ArduinoAnswer << true << QString();
        // The warning prints the nine bytes as signed numbers: 167 appears as -89 and 0xE7 as -25.
        // A silent device leaves all nine at 0.
        QTest::newRow("other device")
            << bytes({0x7E, 167, 0x04, 0x00, 'D', 'M', 'X', '!', 0xE7}) << false
            << R"(bool arduinoftdi::AskisAnArduino() "Arduino" gave malformed serial reply: 126 -89 4 0 68 77 88 33 -25)";
        QTest::newRow("silent device") << QByteArray() << false
                                       << R"(bool arduinoftdi::AskisAnArduino() "Arduino" gave malformed serial reply: 0 0 0 0 0 0 0 0 0)";
    }
    void arduinoFtdiAsksForIdentification()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, arduino);
        QFETCH(QString, warning);

        Rig rig;
        FakeFtdiDriver::Device device = usbDevice();
        if (!answer.isEmpty())
            device.labelReplies.insert(167, answer);
        // If these five bytes were still in the queue, they would be read as the start of the
        // answer to label 167 and the check would fail.
        device.labelReplies.insert(122, bytes({0x7E, 122, 0x00, 0x00, 0xE7}));  // dropped by the probe
        rig.driver.addDevice(device);
        arduinoftdi widget("A1B2C3", "Arduino", "arduino.cc", 0);
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));

        QCOMPARE(widget.AskisAnArduino(), arduino);
        // The question leaves the widget as it was before: device closed and no thread running.
        QVERIFY(!rig.driver.device(0).open);
        QVERIFY(!widget.isRunning());
        const QList<FakeFtdiDriver::Call> writes = rig.driver.callsNamed("write");
        QCOMPARE(writes.size(), 2);
        // The probe carries one zero byte, while the question that follows has an empty payload.
        QCOMPARE(writes.at(0).bytes, bytes({0x7E, 122, 0x01, 0x00, 0x00, 0xE7}));
        QCOMPARE(writes.at(1).bytes, bytes({0x7E, 167, 0x00, 0x00, 0xE7}));
        QCOMPARE(rig.driver.device(0).baudRate, quint32(9600));
    }

    void arduinoFtdiAskWithoutDevice()
    {
        Rig rig;
        arduinoftdi widget("A1B2C3", "Arduino", "arduino.cc", 0);
        // One warning is expected from the question and one from open(), as each tries to open the
        // missing device by itself.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^bool orvftdi::open"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^bool orvftdi::open"));
        QVERIFY(!widget.AskisAnArduino());
        QVERIFY(!widget.open());
        QVERIFY(!widget.isRunning());
    }

    void arduinoSerialOnPseudoTerminal()
    {
        Pty pty;
        if (pty.slave().isEmpty())
            QSKIP("no pseudo-terminal");
        // Declared after the terminal, so the slave side is closed before the master.
        arduinoserial widget(new QSerialPort(pty.slave()), "Arduino Uno", "arduino.cc");
        QVERIFY(widget.open());
        QVERIFY(widget.isOpen());
        QCOMPARE(widget.serialPort()->baudRate(), 9600);
        QCOMPARE(widget.serialPort()->stopBits(), QSerialPort::OneStop);

        // Contains the start and end bytes of a framed message and a zero, so added framing,
        // escaping or an early stop at zero would change what arrives.
        const QByteArray universe = bytes({0x7E, 1, 2, 0xE7, 0});
        QVERIFY(widget.sendOutput(universe));
        QVERIFY(widget.serialPort()->waitForBytesWritten(500));
        QByteArray arrived;
        // The terminal may hand the bytes over in pieces, so each attempt adds to what has come so
        // far.
        QTRY_COMPARE((arrived += pty.readAvailable()), universe);  // raw, without framing

        // No reply waiting right after the question: not an Arduino, port closed.
        QVERIFY(!widget.AskisAnArduino());
        QVERIFY(!widget.isOpen());
        // Closing again succeeds although the question has already closed the port.
        QVERIFY(widget.close());
    }
};

ORV_TEST_MAIN(TestDmx4AllArduino)
#include "tst_dmx4allarduino.moc"
