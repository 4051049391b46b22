/*
 * Checks the widgets for Enttec Pro devices: the FTDI output, the input side that receives DMX,
 * and the variant on a serial port. They share one message form: 0x7E, a label, a two-byte length
 * with the low byte first, the data and 0xE7. FTDI tests queue replies in a fake driver and
 * compare the bytes written with literal messages, while serial tests talk to a pseudo-terminal.
 * The input widget is tested pass by pass on the test's own thread, then with its real thread. Any
 * warning that a test has not announced fails it.
 */
#include "OrvTest.h"

#include "../PseudoTerminal.h"
#include "FakeFtdiDriver.h"
#include "light/output/usbdmx/EnttecDMXUSBPro.h"
#include "light/output/usbdmx/EnttecDMXUSBProRX.h"
#include "light/output/usbdmx/EnttecDMXUSBProSerial.h"
#include "light/output/usbdmx/EnttecProMessage.h"
#include "light/output/usbdmx/OrvFtdi.h"

#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSignalSpy>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The serial number comes low byte first, so these four bytes are shown as 12345678.
const QByteArray GoodSerialReply = FakeFtdiDriver::message(10, QByteArray("\x78\x56\x34\x12", 4));
const QByteArray GoodParamsReply = FakeFtdiDriver::message(3, QByteArray(5, '\x01'));

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    // Takes int values, so bytes above 127 need no cast at the call and zero bytes do not end the
    // data as they would in a C string.
    for (int v : values)
        out.append(char(v));
    return out;
}

// A device that answers the serial and parameter requests of open().
FakeFtdiDriver::Device proDevice()
{
    FakeFtdiDriver::Device device;
    device.serial = "EN012345";
    device.description = "DMX USB PRO";
    device.labelReplies.insert(10, GoodSerialReply);
    device.labelReplies.insert(3, GoodParamsReply);
    return device;
}

// Received-DMX message with an explicit length field and status.
QByteArray receivedDmx(const QByteArray &channels, int status = 0, int startCode = 0)
{
    QByteArray data;
    // Status and start code count towards the length: three channels give a length of 5.
    data.append(char(status)).append(char(startCode)).append(channels);
    return FakeFtdiDriver::message(5, data);
}

QList<QByteArray> messagesWithLabel(const QByteArray &written, int label)
{
    QList<QByteArray> found;
    // Walks from message to message using the length field. A message has five bytes besides its
    // data, so i + 4 must still lie inside the buffer. There is no search for a start byte: the
    // input must consist of whole messages.
    for (qsizetype i = 0; i + 4 < written.size();) {
        // The uchar casts matter: a plain char above 127 may be negative and would spoil the sum.
        const int length = uchar(written.at(i + 2)) | (uchar(written.at(i + 3)) << 8);
        const QByteArray message = written.mid(i, length + 5);
        if (uchar(written.at(i + 1)) == label)
            found << message;
        i += length + 5;
    }
    return found;
}

// Makes requestReply() public, so that the exchange can be tested on a pseudo-terminal path
// without building a widget.
class Prober : public EnttecDMXUSBProSerial
{
public:
    using EnttecDMXUSBProSerial::requestReply;
};

// Makes receivePass() public, so that a test can run single passes on its own thread without
// starting the widget's.
class TestRX : public EnttecDMXUSBProRX
{
public:
    using EnttecDMXUSBProRX::EnttecDMXUSBProRX;
    using EnttecDMXUSBProRX::receivePass;
};

// The device side of a pseudo-terminal that answers one request with a
// fixed reply (or stays silent when the reply is empty).
class PtyResponder
{
public:
    explicit PtyResponder(const QByteArray &reply)
    {
        char name[128] = {};
        // On failure the path stays empty and no thread is started; probeExchange() checks for the
        // empty path.
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        // Raw mode turns off echo, line buffering and character translation, any of which would
        // change or hold back binary messages.
        termios tio{};
        ::tcgetattr(m_slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
        m_path = QString::fromLocal8Bit(name);
        // The reply is captured by value, since the caller's array need not live as long as the
        // thread. The thread also uses this object, which therefore must not go away before stop()
        // has joined.
        m_thread = std::thread([this, reply] {
            while (!m_stop) {
                pollfd pfd{m_master, POLLIN, 0};
                // The 20 ms timeout lets the loop notice m_stop even if nothing is ever sent.
                if (::poll(&pfd, 1, 20) <= 0 || !(pfd.revents & POLLIN))
                    continue;
                char buffer[256];
                const ssize_t n = ::read(m_master, buffer, sizeof buffer);
                if (n <= 0)
                    continue;
                m_request.append(buffer, n);
                // A request may arrive in pieces, so the answer waits until the collected bytes
                // end with the end byte.
                if (!reply.isEmpty() && m_request.endsWith(char(0xE7)))
                    (void)!::write(m_master, reply.constData(), size_t(reply.size()));
            }
        });
    }
    ~PtyResponder()
    {
        // The thread has to be gone before the descriptor it polls is closed.
        stop();
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    QString path() const { return m_path; }
    // Stops answering; what the probe sent.
    QByteArray request()
    {
        // m_request belongs to the thread until it is joined, and only then may it be read here.
        stop();
        return m_request;
    }
    void stop()
    {
        m_stop = true;
        // stop() runs twice when request() was called before the destructor; the second time there
        // is nothing left to join.
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    int m_master = -1;
    // Kept open for the whole lifetime, so that the master side does not report a hang-up when the
    // probe closes its own end.
    int m_slave = -1;
    QString m_path;
    QByteArray m_request;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

// Tests with a _data slot run once per row, and init() and cleanup() surround each row, so each
// one starts with an empty driver.
class TestEnttecDmxUsbPro : public QObject
{
    Q_OBJECT
    // Installed for each test; widgets hand their device to deferred
    // deletion, which must run while the fake driver is still installed.
    std::unique_ptr<FakeFtdiDriver> m_driver;

private slots:
    void init()
    {
        // Expected warnings must be announced with ignoreMessage() before the call that causes
        // them; any other warning fails the test.
        QTest::failOnWarning(QRegularExpression(".*"));
        m_driver = std::make_unique<FakeFtdiDriver>();
    }
    void cleanup()
    {
        // Must come before the reset, because the devices being deleted still need the driver.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_driver.reset();
    }

    void outputMessage_data()
    {
        QTest::addColumn<int>("widgetType");
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("universe");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray three = bytes({1, 2, 0xFF});
        // The length 4 counts the start code and three values. The label depends on the widget
        // type and the line: 6 and 169 for Pro, 100 and 101 for Ultra.
        QTest::newRow("pro line 1") << int(FtdiUSBWidget::ProOutput) << 1 << three
                                    << bytes({0x7E, 6, 4, 0, 0, 1, 2, 0xFF, 0xE7});
        QTest::newRow("pro line 2") << int(FtdiUSBWidget::ProOutput) << 2 << three
                                    << bytes({0x7E, 169, 4, 0, 0, 1, 2, 0xFF, 0xE7});
        QTest::newRow("mk2 line 2") << int(FtdiUSBWidget::ProMk2Output) << 2 << three
                                    << bytes({0x7E, 169, 4, 0, 0, 1, 2, 0xFF, 0xE7});
        QTest::newRow("ultra line 1") << int(FtdiUSBWidget::UltraProOutput) << 1 << three
                                      << bytes({0x7E, 100, 4, 0, 0, 1, 2, 0xFF, 0xE7});
        QTest::newRow("ultra line 2") << int(FtdiUSBWidget::UltraProOutput) << 2 << three
                                      << bytes({0x7E, 101, 4, 0, 0, 1, 2, 0xFF, 0xE7});
        // The start code is sent even without channels, so the length is 1 and not 0.
        QTest::newRow("empty universe") << int(FtdiUSBWidget::ProOutput) << 1 << QByteArray()
                                        << bytes({0x7E, 6, 1, 0, 0, 0xE7});

        QByteArray full(512, '\0');
        // Multiples of 7 run through all 256 byte values before they repeat, so lost or shifted
        // bytes show up in the comparison.
        for (int i = 0; i < full.size(); ++i)
            full[i] = char(i * 7);
        // The length bytes 0x01 0x02 mean 1 + 2 * 256 = 513, the start code and 512 channels.
        QByteArray fullMessage = bytes({0x7E, 6, 0x01, 0x02, 0x00});
        fullMessage.append(full).append(char(0xE7));
        QTest::newRow("pro line 1, 512 channels") << int(FtdiUSBWidget::ProOutput) << 1 << full << fullMessage;
    }
    void outputMessage()
    {
        QFETCH(int, widgetType);
        QFETCH(int, line);
        QFETCH(QByteArray, universe);
        QFETCH(QByteArray, expected);
        FakeFtdiDriver &driver = *m_driver;
        driver.addDevice(proDevice());
        EnttecDMXUSBPro widget("EN012345", "DMX USB PRO", "ENTTEC", line, widgetType);
        QVERIFY(widget.open());
        // open() has already sent its requests; clearing them leaves just the DMX message to
        // compare.
        driver.withDevice(0, [](FakeFtdiDriver::Device &d) { d.written.clear(); });

        QVERIFY(widget.writeUniverse(universe));
        QCOMPARE(driver.device(0).written, expected);
    }

    void writeUniverseRefusals()
    {
        FakeFtdiDriver &driver = *m_driver;
        driver.addDevice(proDevice());
        EnttecDMXUSBPro closed("EN012345", "DMX USB PRO", "ENTTEC", 1, FtdiUSBWidget::ProOutput);
        // Unlike the Open DMX widget, which takes values while closed, this one reports failure.
        QVERIFY(!closed.writeUniverse(QByteArray(512, '\0')));

        EnttecDMXUSBPro widget("EN012345", "DMX USB PRO", "ENTTEC", 1, FtdiUSBWidget::ProOutput);
        QVERIFY(widget.open());
        driver.failCall("write", FtdiStatusCode::IoError);
        // Two warnings are expected, one from the FTDI layer that ends with the status code 4, and
        // one from the widget itself.
        QTest::ignoreMessage(QtWarningMsg, R"(bool orvftdi::write(const QByteArray&) "DMX USB PRO" 4)");
        QTest::ignoreMessage(QtWarningMsg, "virtual bool EnttecDMXUSBPro::writeUniverse(const QByteArray&) "
                                           "\"DMX USB PRO\" will not accept DMX data");
        QVERIFY(!widget.writeUniverse(QByteArray(512, '\0')));
        QVERIFY(widget.close());

        // The input widget has no output line: refused without a write or a log.
        driver.failCall("write", FtdiStatusCode::Ok);
        TestRX rx("EN012345", "DMX USB PRO", "ENTTEC");
        // Opens the device underneath and not the widget, so no receive thread runs during these
        // checks.
        QVERIFY(rx.device()->open());
        driver.clearCalls();
        QVERIFY(!rx.writeUniverse(QByteArray(512, '\0')));
        QVERIFY(driver.callsNamed("write").isEmpty());
        QTest::ignoreMessage(QtWarningMsg, "bool EnttecDMXUSBPro::extractSerial() \"DMX USB PRO\" "
                                           "will not accept serial request");
        // Both requests are refused on the input widget although its device is open, each with its
        // own warning.
        QVERIFY(!rx.extractSerial());
        QTest::ignoreMessage(QtWarningMsg, "bool EnttecDMXUSBPro::extractWidgetParam(int) \"DMX USB PRO\" "
                                           "will not accept extract param request");
        QVERIFY(!rx.extractWidgetParam(0));
    }

    void openSequence_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("failWrites");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("warning");
        QTest::newRow("line 1") << 1 << false << true << QString();
        QTest::newRow("line 2") << 2 << false << true << QString();
        QTest::newRow("line 2, key not written") << 2 << true << false
                                                 << "bool EnttecDMXUSBPro::configurePort(int) \"DMX USB PRO\" "
                                                    "write failed (second port)";
        // There is no third line: the opening fails without a warning.
        QTest::newRow("line 3") << 3 << false << false << QString();
    }
    void openSequence()
    {
        QFETCH(int, line);
        QFETCH(bool, failWrites);
        QFETCH(bool, opens);
        QFETCH(QString, warning);
        FakeFtdiDriver &driver = *m_driver;
        driver.addDevice(proDevice());
        if (failWrites) {
            // Every write fails from here on, not just the next one.
            driver.failCall("write", FtdiStatusCode::IoError);
            QTest::ignoreMessage(QtWarningMsg, R"(bool orvftdi::write(const QByteArray&) "DMX USB PRO" 4)");
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        }
        EnttecDMXUSBPro widget("EN012345", "DMX USB PRO", "ENTTEC", line, FtdiUSBWidget::ProOutput);

        QCOMPARE(widget.open(), opens);
        QCOMPARE(widget.isOpen(), opens);
        // A failed open() must also leave the device closed, not just the widget.
        QCOMPARE(driver.device(0).open, opens);
        if (!opens)
            return;
        QVERIFY(!driver.device(0).rts);

        const QByteArray written = driver.device(0).written;
        const QList<QByteArray> keys = messagesWithLabel(written, 13);
        const QList<QByteArray> ports = messagesWithLabel(written, 203);
        if (line == 1) {
            QVERIFY(keys.isEmpty());
            QVERIFY(ports.isEmpty());
            QCOMPARE(written, bytes({0x7E, 10, 0, 0, 0xE7, 0x7E, 3, 2, 0, 0, 0, 0xE7}));
            return;
        }
        // Key message layout only: its four bytes come from the maker.
        QCOMPARE(keys.size(), 1);
        // Four data bytes plus the five framing bytes.
        QCOMPARE(keys.first().size(), 9);
        QCOMPARE(keys.first().left(4), bytes({0x7E, 13, 0x04, 0x00}));
        QCOMPARE(uchar(keys.first().at(8)), uchar(0xE7));
        QCOMPARE(ports, QList<QByteArray>{bytes({0x7E, 203, 2, 0, 1, 1, 0xE7})});
        // The order is part of the check: the key comes first, then the port message, and both
        // precede the serial and parameter requests.
        QVERIFY(written.startsWith(keys.first() + ports.first()));
    }

    void serialReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shownSerial");
        QTest::addColumn<QString>("warning");

        QTest::newRow("well formed") << GoodSerialReply << "12345678" << QString();
        // The highest byte is printed without padding and the others with two digits: 0, 0c, 0b,
        // 0a give the seven characters 00c0b0a.
        QTest::newRow("zero high byte") << FakeFtdiDriver::message(10, bytes({0x0A, 0x0B, 0x0C, 0x00})) << "00c0b0a"
                                        << QString();
        // Nine bytes with the right label and length, but 0 in place of 0xE7. The serial passed to
        // the constructor stays in use.
        QTest::newRow("bad end byte") << bytes({0x7E, 10, 4, 0, 0x78, 0x56, 0x34, 0x12, 0})
                                      << "EN012345"
                                      << "bool EnttecDMXUSBPro::extractSerial() \"DMX USB PRO\" "
                                         "gave malformed serial reply: 176 a 4 0 170 56 64 12 0";
        QTest::newRow("wrong label") << FakeFtdiDriver::message(11, QByteArray(4, '\x01')) << "EN012345"
                                     << "malformed serial reply";
        // The length field says 3 while four data bytes follow, so the total size alone is not
        // enough to accept a reply.
        QTest::newRow("wrong length") << bytes({0x7E, 10, 3, 0, 1, 2, 3, 4, 0xE7}) << "EN012345"
                                      << "malformed serial reply";
        // The end byte is missing, which leaves 8 of 9 bytes.
        QTest::newRow("short") << GoodSerialReply.left(8) << "EN012345" << "malformed serial reply";
        // The $ in the pattern makes sure that no bytes are listed after the colon when nothing
        // was received.
        QTest::newRow("none") << QByteArray() << "EN012345" << "malformed serial reply:$";
    }
    void serialReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, shownSerial);
        QFETCH(QString, warning);
        FakeFtdiDriver &driver = *m_driver;
        FakeFtdiDriver::Device device = proDevice();
        device.labelReplies.insert(10, reply);
        driver.addDevice(device);
        EnttecDMXUSBPro widget("EN012345", "DMX USB PRO", "ENTTEC", 1, FtdiUSBWidget::ProOutput);
        // Rows that name the class hold the complete message and are matched exactly; the others
        // hold a pattern.
        if (warning.contains("EnttecDMXUSBPro"))
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        else if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));

        QVERIFY(widget.open());  // a bad reply does not stop the opening
        QCOMPARE(widget.proSerial(), shownSerial);
        QCOMPARE(widget.displayName(), QString("DMX USB PRO Port 1 (S/N: %1)").arg(shownSerial));
    }

    void widgetParamReply()
    {
        FakeFtdiDriver &driver = *m_driver;
        FakeFtdiDriver::Device device = proDevice();
        // The five parameters are there but the end byte is 0, so the reply is rejected with a
        // warning while the opening goes on.
        device.labelReplies.insert(3, bytes({0x7E, 3, 5, 0, 1, 2, 3, 4, 5, 0}));
        driver.addDevice(device);
        EnttecDMXUSBPro widget("EN012345", "DMX USB PRO", "ENTTEC", 2, FtdiUSBWidget::ProOutput);
        QTest::ignoreMessage(QtWarningMsg, "bool EnttecDMXUSBPro::extractWidgetParam(int) \"DMX USB PRO\" "
                                           "gave malformed widgetparam reply: 7e 3 5 0 1 2 3 4 5 0");
        QVERIFY(widget.open());
        QCOMPARE(widget.displayName(), QString("DMX USB PRO Port 2 (S/N: EN012345)"));
        // From here on the reply is well formed, so the next request gives no warning, which would
        // fail the test.
        driver.withDevice(0, [](FakeFtdiDriver::Device &d) { d.labelReplies.insert(3, GoodParamsReply); });

        // The requested size goes high byte first.
        driver.withDevice(0, [](FakeFtdiDriver::Device &d) { d.written.clear(); });
        QVERIFY(widget.extractWidgetParam(0x1234));
        // 0x1234 is sent as 0x12, 0x34, while the length field before it (2, 0) has its low byte
        // first.
        QCOMPARE(driver.device(0).written, bytes({0x7E, 3, 2, 0, 0x12, 0x34, 0xE7}));
    }

    void identityTexts()
    {
        EnttecDMXUSBPro pro("EN012345", "DMX USB PRO", "ENTTEC", 1, FtdiUSBWidget::ProOutput);
        QCOMPARE(pro.infoHtml(), QString("<P><B>Protocol:</B> Enttec DMX USB Pro (Output)<BR>"
                                         "<B>Manufacturer:</B> ENTTEC<BR><B>Serial number:</B> EN012345</P>"));
        // The port is null; type and texts come from the constructor's values, so nothing here may
        // use the port.
        EnttecDMXUSBProSerial serial(nullptr, "EN012345", "DMX USB PRO", "ENTTEC", 2);
        QCOMPARE(serial.type(), int(FtdiUSBWidget::ProOutput));
        QCOMPARE(serial.displayName(), QString("DMX USB PRO Port 2 (S/N: EN012345)"));
        QVERIFY(serial.infoHtml().contains("Enttec DMX USB Pro (Serial) (Output)"));

        EnttecDMXUSBProRX rx("EN012345", "DMX USB PRO", "ENTTEC", 3);
        QCOMPARE(rx.type(), int(FtdiUSBWidget::ProInput));
        QCOMPARE(rx.displayName(), QString("DMX USB PRO - Input"));
        // The assigned name replaces the device name, and the suffix that marks the input side
        // stays.
        rx.setAssignedName("Desk");
        QCOMPARE(rx.displayName(), QString("Desk - Input"));
        QVERIFY(rx.infoHtml().contains("DMX USB Pro Rx (Input)"));

        // Only Pro and Mk2 output widgets take input.
        EnttecDMXUSBPro ultra("EN012345", "ULTRA", "ENTTEC", 1, FtdiUSBWidget::UltraProOutput);
        ultra.setInputEnabled(true);
        QVERIFY(!ultra.inputEnabled());
        pro.setInputEnabled(true);
        QVERIFY(pro.inputEnabled());
    }

    // One receive pass after another until the device queue is empty.
    void receive_data()
    {
        QTest::addColumn<QByteArray>("incoming");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QByteArray>("lastFrame");  // start code and channels
        QTest::addColumn<QString>("warning");

        const QByteArray channels = bytes({10, 20, 30});
        // frames is the number of valueChanged signals expected, and lastFrame is the start of the
        // last array, beginning with the start code.
        QTest::newRow("well formed") << receivedDmx(channels) << 1 << bytes({0, 10, 20, 30}) << QString();
        // The bytes before 0x7E are skipped silently; a stray end byte among them does no harm.
        QTest::newRow("leading noise") << bytes({1, 2, 0xE7}) + receivedDmx(channels) << 1
                                       << bytes({0, 10, 20, 30}) << QString();
        QTest::newRow("trailing bytes") << receivedDmx(channels) + bytes({0x12, 0x34}) << 1
                                        << bytes({0, 10, 20, 30}) << QString();
        // The second frame has one channel, so 5 replaces 10 while 20 and 30 remain from the
        // first.
        QTest::newRow("two frames") << receivedDmx(channels) + receivedDmx(bytes({5})) << 2
                                    << bytes({0, 5, 20, 30}) << QString();
        // The length is 2, status and start code, which is the smallest that is accepted.
        QTest::newRow("no channels") << receivedDmx(QByteArray()) << 1 << QByteArray(1, '\0') << QString();
        // A status other than 0 discards the frame, even though its channels are complete.
        QTest::newRow("queue overflow") << receivedDmx(channels, 1) << 0 << QByteArray()
                                        << "Widget receive queue overflowed";
        QTest::newRow("overrun") << receivedDmx(channels, 2) << 0 << QByteArray()
                                 << "Widget receive overrun occurred";
        QTest::newRow("start code") << receivedDmx(channels, 0, 0xCC) << 0 << QByteArray()
                                    << "Non-standard DMX startcode received: 204";
        QTest::newRow("other label") << FakeFtdiDriver::message(6, channels) << 0 << QByteArray()
                                     << "Got label: 6 but expected: 5";
        // Dropped without a warning, unlike the other rejected messages.
        QTest::newRow("bad end byte") << receivedDmx(channels).chopped(1) + bytes({0x00}) << 0 << QByteArray()
                                      << QString();
        QTest::newRow("length 1") << bytes({0x7E, 5, 1, 0, 0, 0xE7}) << 0 << QByteArray()
                                  << "Invalid DMX data length received: 1";
        QTest::newRow("length 0") << bytes({0x7E, 5, 0, 0, 0xE7}) << 0 << QByteArray()
                                  << "Invalid DMX data length received: 0";
        // 513 channels plus status and start code make 515, one more than the 514 of a full
        // universe.
        QTest::newRow("length above a universe") << receivedDmx(QByteArray(513, '\x01')) << 0 << QByteArray()
                                                 << "Invalid DMX data length received: 515";
        // After a bad length the reader looks for the next start byte instead of skipping the
        // announced data, so the frame that follows directly is not lost.
        QTest::newRow("short length, then a frame")
            << bytes({0x7E, 5, 1, 0}) + receivedDmx(channels) << 1 << bytes({0, 10, 20, 30})
            << "Invalid DMX data length received: 1";
    }
    void receive()
    {
        QFETCH(QByteArray, incoming);
        QFETCH(int, frames);
        QFETCH(QByteArray, lastFrame);
        QFETCH(QString, warning);
        FakeFtdiDriver &driver = *m_driver;
        driver.addDevice(proDevice());
        TestRX rx("EN012345", "DMX USB PRO", "ENTTEC", 7);
        QSignalSpy spy(&rx, &EnttecDMXUSBProRX::valueChanged);
        QVERIFY(rx.device()->open());
        driver.withDevice(0, [&](FakeFtdiDriver::Device &d) { d.rx = incoming; });
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable("virtual void EnttecDMXUSBProRX::run() " + warning));

        // The limit of 1000 passes turns a pass that takes nothing from the queue into a failed
        // check instead of an endless loop.
        for (int pass = 0; pass < 1000 && rx.device()->bytesAvailable() > 0; ++pass)
            rx.receivePass();

        QCOMPARE(spy.size(), frames);
        if (frames == 0)
            return;
        const QList<QVariant> args = spy.last();
        QCOMPARE(args.at(0).toUInt(), 0u);
        // The second argument is the input line given to the constructor, here 7.
        QCOMPARE(args.at(1).toUInt(), 7u);
        const QByteArray dmx = args.at(2).toByteArray();
        // The array starts out with 512 bytes, start code included; receiveKeepsLaterChannels()
        // shows it at 513 after a full universe.
        QCOMPARE(dmx.size(), 512);
        QCOMPARE(dmx.left(lastFrame.size()), lastFrame);
        QCOMPARE(dmx.mid(lastFrame.size()), QByteArray(512 - lastFrame.size(), '\0'));
    }

    // A short frame overwrites only the start of the last full one.
    void receiveKeepsLaterChannels()
    {
        FakeFtdiDriver &driver = *m_driver;
        driver.addDevice(proDevice());
        TestRX rx("EN012345", "DMX USB PRO", "ENTTEC");
        QSignalSpy spy(&rx, &EnttecDMXUSBProRX::valueChanged);
        QVERIFY(rx.device()->open());
        const QByteArray full(512, '\x11');
        const QByteArray short24(24, '\x22');
        // Both messages are queued at once, and each pass below takes exactly one of them.
        driver.withDevice(0, [&](FakeFtdiDriver::Device &d) { d.rx = receivedDmx(full) + receivedDmx(short24); });
        QVERIFY(rx.receivePass());
        QVERIFY(rx.receivePass());

        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(2).toByteArray(), QByteArray(1, '\0') + full);
        // 1 + 24 + 488 = 513: the start code, the new channels and those kept from the full frame.
        QCOMPARE(spy.at(1).at(2).toByteArray(), QByteArray(1, '\0') + short24 + QByteArray(488, '\x11'));
    }

    // The thread asks for received DMX, relays frames and stops on close.
    void receiveThread()
    {
        FakeFtdiDriver &driver = *m_driver;
        FakeFtdiDriver::Device device = proDevice();
        // The device sends a frame only after the request with label 8 and data 0, so a thread
        // that never asks would receive nothing. The hook runs on the thread that writes.
        device.onWrite = [](FakeFtdiDriver::Device &d, const QByteArray &data) {
            if (data == bytes({0x7E, 8, 1, 0, 0, 0xE7}))
                d.arrivals << receivedDmx(bytes({1, 2, 3}));
        };
        driver.addDevice(device);
        EnttecDMXUSBProRX rx("EN012345", "DMX USB PRO", "ENTTEC", 2);
        QList<QByteArray> frames;
        QList<quint32> inputs;
        // With this object as the context, the lambda runs on the test's thread, so the lists need
        // no lock. The signal arrives through the event loop, which the QTRY macro below keeps
        // running.
        connect(&rx, &EnttecDMXUSBProRX::valueChanged, this, [&](quint32, quint32 input, const QByteArray &dmx) {
            inputs << input;
            frames << dmx;
        });

        QVERIFY(rx.open());
        QVERIFY(rx.isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 1, 2000);
        QCOMPARE(inputs.first(), 2u);
        QCOMPARE(frames.first().left(4), bytes({0, 1, 2, 3}));

        QVERIFY(rx.close());
        // close() has to wait for the thread, not just ask it to stop.
        QVERIFY(rx.isFinished());
        QVERIFY(!driver.device(0).open);
        QVERIFY(!driver.device(0).written.contains(bytes({0x7E, 10})));  // no serial request
    }

    // Closing right after opening still ends the loop.
    void receiveThreadClosedAtOnce()
    {
        FakeFtdiDriver &driver = *m_driver;
        driver.addDevice(proDevice());
        // Whether the thread is already in its loop when close() comes depends on timing, so the
        // pair is repeated to meet both cases.
        for (int i = 0; i < 20; ++i) {
            EnttecDMXUSBProRX rx("EN012345", "DMX USB PRO", "ENTTEC");
            QVERIFY(rx.open());
            QVERIFY(rx.close());
            QVERIFY(rx.isFinished());
        }
    }

    void labelReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("nameOk");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("codeOk");
        QTest::addColumn<uint>("code");

        // Two bytes come before the name, and the spaces after it are trimmed. A name reply is not
        // accepted as a manufacturer code.
        QTest::newRow("name") << FakeFtdiDriver::message(78, bytes({0x01, 0x00}) + "DMX USB PRO  ") << true
                              << "DMX USB PRO" << false << 0u;
        // The end byte is not required here: the length 9 covers two bytes and the seven
        // characters of the name.
        QTest::newRow("name without end byte") << bytes({0x7E, 78, 9, 0, 1, 0}) + "Pro Mk2" << true << "Pro Mk2"
                                               << false << 0u;
        // After trimming nothing is left, which counts as no name.
        QTest::newRow("blank name") << FakeFtdiDriver::message(78, bytes({0x01, 0x00}) + "   ") << false
                                    << QString() << false << 0u;
        QTest::newRow("five bytes") << bytes({0x7E, 78, 0, 0, 0xE7}) << false << QString() << false << 0u;
        // The code is read low byte first, so 0x6B, 0x6A gives 0x6A6B.
        QTest::newRow("manufacturer") << FakeFtdiDriver::message(77, bytes({0x6B, 0x6A}) + "ENTTEC") << false
                                      << QString() << true << 0x6A6Bu;
        QTest::newRow("no start byte") << bytes({0x7D, 77, 2, 0, 0x6B, 0x6A, 0xE7}) << false << QString() << false
                                       << 0u;
        QTest::newRow("empty") << QByteArray() << false << QString() << false << 0u;
    }
    void labelReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, nameOk);
        QFETCH(QString, name);
        QFETCH(bool, codeOk);
        QFETCH(uint, code);
        QString parsedName;
        quint32 parsedCode = 0;
        // Both parsers see every reply, so each must also reject the other's label. A refusal
        // leaves the output value as it was, here empty and 0.
        QCOMPARE(EnttecProMessage::parseNameReply(reply, &parsedName), nameOk);
        QCOMPARE(parsedName, name);
        QCOMPARE(EnttecProMessage::parseEstaReply(reply, &parsedCode), codeOk);
        QCOMPARE(parsedCode, quint32(code));
    }

    // The probe exchange against a device on a pseudo-terminal.
    void probeExchange_data()
    {
        QTest::addColumn<int>("label");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("found");  // a name (78) or a code (77) in the reply
        QTest::newRow("name") << 78 << FakeFtdiDriver::message(78, bytes({0x01, 0x00}) + "DMX USB PRO  ") << true
                              << true;
        // Receiving an answer and finding a name in it are separate results: this reply is
        // complete but has no data.
        QTest::newRow("five bytes") << 78 << bytes({0x7E, 78, 0, 0, 0xE7}) << true << false;
        QTest::newRow("manufacturer") << 77 << FakeFtdiDriver::message(77, bytes({0x6B, 0x6A}) + "ENTTEC") << true
                                      << true;
        // No answer at all: the request returns false and the received bytes stay empty.
        QTest::newRow("silent") << 78 << QByteArray() << false << false;
    }
    void probeExchange()
    {
        QFETCH(int, label);
        QFETCH(QByteArray, reply);
        QFETCH(bool, answered);
        QFETCH(bool, found);
        PtyResponder device(reply);
        QVERIFY(!device.path().isEmpty());

        QByteArray received;
        QCOMPARE(Prober::requestReply(device.path(), label, &received), answered);
        // A request has no data, just the label and a length of zero. Calling request() also stops
        // the responder, so it comes after the exchange.
        QCOMPARE(device.request(), bytes({0x7E, label, 0, 0, 0xE7}));
        QCOMPARE(received, answered ? reply : QByteArray());
        QString name;
        quint32 code = 0;
        QCOMPARE(label == 78 ? EnttecProMessage::parseNameReply(received, &name)
                             : EnttecProMessage::parseEstaReply(received, &code),
                 found);
    }

    void probesWithoutPort()
    {
        QString name = "unchanged";
        quint32 code = 7;
        // An empty port info cannot be opened, so both probes return false and leave the caller's
        // value untouched.
        QVERIFY(!EnttecDMXUSBProSerial::probeDeviceName(QSerialPortInfo(), name));
        QVERIFY(!EnttecDMXUSBProSerial::probeEstaCode(QSerialPortInfo(), code));
        QCOMPARE(name, QString("unchanged"));
        QCOMPARE(code, 7u);
    }

    void serialWidgetWrites()
    {
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        // Created with new and handed to the widget; the test does not delete it.
        auto *port = new QSerialPort(pty.path());
        EnttecDMXUSBProSerial widget(port, "EN012345", "DMX USB PRO", "ENTTEC", 2);
        QVERIFY(!widget.isOpen());
        QVERIFY(!widget.writeUniverse(bytes({1})));

        QVERIFY(widget.open());
        QVERIFY(widget.writeUniverse(bytes({1, 2})));
        QCOMPARE(pty.read(8, 2000), bytes({0x7E, 169, 3, 0, 0, 1, 2, 0xE7}));
        QVERIFY(widget.close());
        QVERIFY(!widget.isOpen());
    }

    void serialWidgetOpenFailure()
    {
        auto *port = new QSerialPort(QStringLiteral("/nonexistent/ttyUSB9"));
        EnttecDMXUSBProSerial widget(port, "EN012345", "DMX USB PRO", "ENTTEC");
        // The port may be reported with or without its directory, so the pattern fixes only the
        // end of the name, and it requires some error text whose wording may vary.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^virtual bool EnttecDMXUSBProSerial::open\\(\\) failed to open "
                                                "port=\\S*ttyUSB9 error=.+"));
        QVERIFY(!widget.open());
        QVERIFY(!widget.isOpen());
    }
};

ORV_TEST_MAIN(TestEnttecDmxUsbPro)
#include "tst_enttecdmxusbpro.moc"
