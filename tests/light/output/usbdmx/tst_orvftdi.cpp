/*
 * Checks orvftdi call by call against a fake FTDI driver that records each call with its arguments
 * and bytes and can be told to fail a call by name. A typical test creates the fake, adds a device
 * with scripted receive data or replies, runs orvftdi, and then compares return values with the
 * recorded calls and the fake device's state. The fake is never passed to orvftdi, so it has to
 * exist before the orvftdi calls that should reach it. Expected log messages are registered before
 * the call that emits them, because a registered message that never arrives fails the test. The
 * last test runs without a fake and goes to the real driver.
 */
#include "OrvTest.h"

#include "FakeFtdiDriver.h"
#include "light/output/usbdmx/OrvFtdi.h"

#include <QElapsedTimer>

namespace {

using Call = FakeFtdiDriver::Call;

FakeFtdiDriver::Device proDevice()
{
    FakeFtdiDriver::Device device;
    device.serial = "EN012345";
    device.description = "DMX USB PRO";
    return device;
}

// Received-DMX message with the given length field and body (status byte,
// start code, channels), ended by 0xE7.
QByteArray rawDmxMessage(quint16 length, const QByteArray &body)
{
    // The size is explicit in byte literals like this one because many of them hold zero bytes, at
    // which a plain C string would end.
    QByteArray bytes("\x7E\x05", 2);
    // The length goes out low byte first: 514 is 0x0202 and gives 02 02, 5 gives 05 00. It is not
    // checked against the body, so a row can claim a length that the body does not have.
    bytes.append(char(length & 0xFF)).append(char(length >> 8)).append(body).append(char(0xE7));
    return bytes;
}

// Test rows carry these values as int, which Qt Test can store in a column without registering the
// enum as a metatype.
enum Op { Reset, BaudRate, DataCharacteristics, FlowControl, ClearRts, Purge, PurgeRead, BreakOn, BreakOff, Write };

// Turns a row's op value into one orvftdi call with fixed arguments. These arguments have to agree
// with the args column in configurationCalls_data, for example 250000 for the baud rate and a
// three-byte write that is recorded as 3.
bool runOp(orvftdi &device, int op)
{
    switch (Op(op)) {
    case Reset: return device.reset();
    case BaudRate: return device.setBaudRate(250000);
    case DataCharacteristics: return device.setDataCharacteristics();
    case FlowControl: return device.setFlowControl();
    case ClearRts: return device.clearRts();
    case Purge: return device.purgeBuffers();
    case PurgeRead: return device.purgereadBuffers();
    case BreakOn: return device.setBreak(true);
    case BreakOff: return device.setBreak(false);
    case Write: return device.write(QByteArray("\x01\x02\x03", 3));
    }
    // Reached only by a value outside the enum; the false then fails the row where success is
    // expected.
    return false;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named like another plus _data supplies its
// rows. The class has no fields, so tests share no state through it.
class TestOrvFtdi : public QObject
{
    Q_OBJECT
private slots:
    // The last constructor argument switches the mode on. A matching device is present, so the
    // refusals come from the mode and not from a failed search, and the empty call list proves
    // that the driver was not even asked.
    void vcomModeRefusesWithoutDriverCalls()
    {
        FakeFtdiDriver driver;
        driver.addDevice(proDevice());
        orvftdi device("EN012345", "DMX USB PRO", "ENTTEC", 0, true);

        QVERIFY(!device.open());
        QVERIFY(!device.isOpen());
        QVERIFY(!device.reset());
        QVERIFY(!device.write("x"));
        QCOMPARE(device.bytesAvailable(), 0);
        QVERIFY(device.read(4).isEmpty());
        QVERIFY(device.readDmxPacket().isEmpty());
        QVERIFY(!device.close());
        QCOMPARE(driver.calls().size(), 0);

        // Leaving the mode opens through the driver.
        device.set_vcom(false);
        // No open() comes between set_vcom(false) and this check, so the switch itself has opened
        // the handle. Switching back on closes it again, as the fake's own open flag confirms.
        QVERIFY(device.isOpen());
        QCOMPARE(driver.callNames(), QStringList{"open"});
        device.set_vcom(true);
        QVERIFY(!device.isOpen());
        QVERIFY(!driver.device(0).open);
    }

    // Rows for opening by an index that does not exist, where the serial number decides whether a
    // second attempt follows.
    void openFallsBackToSerial_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("openExFails");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");

        // Without a serial there is nothing to fall back on: one driver call, and a warning that
        // carries only the status 2.
        QTest::newRow("no serial: one status") << QString() << false << false << QStringList{"open"}
                                               << R"(bool orvftdi::open() "DMX USB PRO" 2)";
        QTest::newRow("serial opens") << "EN012345" << false << true << QStringList{"open", "openEx"}
                                      << "[DMX Device] opened via serial=EN012345 id=3";
        // The two raw strings join into one message. It names both statuses: 2 from the open by
        // index and 4, the scripted IoError, from the open by serial.
        QTest::newRow("both fail") << "EN012345" << true << false << QStringList{"open", "openEx"}
                                   << R"(bool orvftdi::open() "DMX USB PRO" FT_Open failed with 2 )"
                                      R"(and FT_OpenEx(serial) failed with 4 serial= "EN012345")";
    }
    void openFallsBackToSerial()
    {
        QFETCH(QString, serial);
        QFETCH(bool, openExFails);
        QFETCH(bool, opened);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);

        FakeFtdiDriver driver;
        driver.addDevice(proDevice());
        if (openExFails)
            driver.failCall("openEx", FtdiStatusCode::IoError);
        // Index 3 does not exist: opening by index fails with DeviceNotFound (2).
        orvftdi device(serial, "DMX USB PRO", "ENTTEC", 3, false);

        // Opening through the serial is reported as information and a final failure as a warning.
        // Severity and full text must both match.
        QTest::ignoreMessage(opened ? QtInfoMsg : QtWarningMsg, qPrintable(message));
        QCOMPARE(device.open(), opened);
        QCOMPARE(device.isOpen(), opened);
        QCOMPARE(driver.callNames(), calls);
        // The fallback must pass the serial itself along with the flag that says how to read it; a
        // wrong flag would make the driver look the text up as something else.
        if (calls.contains("openEx")) {
            const Call call = driver.callsNamed("openEx").first();
            QCOMPARE(call.bytes, QByteArray("EN012345"));
            QCOMPARE(call.args, QList<quint64>{FtdiArg::OpenBySerialNumber});
        }
    }

    // Sharing: the open count never passes the users, so a second open of
    // an open device is not counted and the next close releases the handle.
    void sharedDeviceOpenCount()
    {
        FakeFtdiDriver driver;
        driver.addDevice(proDevice());
        orvftdi device("EN012345", "DMX USB PRO", "ENTTEC", 0, false);
        // The count goes from 1 to 2, so a new object already counts as one user.
        device.addUsers(1);
        QCOMPARE(device.userCount(), 2);

        QVERIFY(device.open());
        QVERIFY(device.open());
        // Two successful opens leave the count at 1 and reach the driver once. That is why the
        // single close below brings the count to 0 and releases the handle, and why another close
        // returns false.
        QCOMPARE(device.openCount(), 1);
        QCOMPARE(driver.device(0).opens, 1);
        QVERIFY(device.close());
        QVERIFY(!device.isOpen());
        QVERIFY(!driver.device(0).open);
        QCOMPARE(device.openCount(), 0);
        QVERIFY(!device.close());
    }

    // No device is added, so both opens fail, yet each raises the count. This reaches 2, which
    // repeated opens of an already open device do not. The first close lowers the count to 1 and
    // returns true; the second returns false, with no handle ever having been opened.
    void closeWithTwoCountedOpens()
    {
        FakeFtdiDriver driver;
        orvftdi device(QString(), "DMX USB PRO", "ENTTEC", 0, false);
        device.addUsers(1);
        // One registration covers one message, so it is repeated before the second open.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^bool orvftdi::open\\(\\)"));
        QVERIFY(!device.open());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^bool orvftdi::open\\(\\)"));
        QVERIFY(!device.open());
        QCOMPARE(device.openCount(), 2);
        QVERIFY(device.close());
        QCOMPARE(device.openCount(), 1);
        QVERIFY(!device.close());
    }

    void destructionReleasesHandle()
    {
        FakeFtdiDriver driver;
        driver.addDevice(proDevice());
        {
            // The inner block ends the object's life while the driver still exists, so the effect
            // of the destructor can be inspected. Exactly one close must be recorded.
            orvftdi device("EN012345", "DMX USB PRO", "ENTTEC", 0, false);
            QVERIFY(device.open());
        }
        QVERIFY(!driver.device(0).open);
        QCOMPARE(driver.callsNamed("close").size(), 1);
    }

    // Each row names an operation, the one driver call it must make with its arguments, and the
    // exact warning when that call fails with status 4.
    void configurationCalls_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QList<quint64>>("args");
        QTest::addColumn<QString>("warning");

        QTest::newRow("reset") << int(Reset) << "resetDevice" << QList<quint64>{}
                               << R"(bool orvftdi::reset() "Pro" 4)";
        QTest::newRow("baud rate") << int(BaudRate) << "setBaudRate" << QList<quint64>{250000}
                                   << R"(bool orvftdi::setBaudRate(int) "Pro" 4)";
        // The arguments are 8 data bits, 2 stop bits and 0 for no parity. This warning differs
        // from the others: description and status form one quoted string without the function
        // name.
        QTest::newRow("data characteristics 8N2")
            << int(DataCharacteristics) << "setDataCharacteristics" << QList<quint64>{8, 2, 0} << R"("Pro4")";
        QTest::newRow("no flow control") << int(FlowControl) << "setFlowControl" << QList<quint64>{0, 0, 0}
                                         << R"(bool orvftdi::setFlowControl() "Pro" 4)";
        QTest::newRow("clear RTS") << int(ClearRts) << "clearRts" << QList<quint64>{}
                                   << R"(bool orvftdi::clearRts() "Pro" 4)";
        // Mask 3 is receive (1) and transmit (2) combined; the next row clears the receive side
        // alone and so leaves data waiting for transmission untouched.
        QTest::newRow("purge both, mask 3") << int(Purge) << "purge" << QList<quint64>{3}
                                            << R"(bool orvftdi::purgeBuffers() "Pro" 4)";
        QTest::newRow("purge receive, mask 1") << int(PurgeRead) << "purge" << QList<quint64>{1}
                                               << R"(bool orvftdi::purgereadBuffers() "Pro" 4)";
        QTest::newRow("break on") << int(BreakOn) << "setBreakOn" << QList<quint64>{}
                                  << R"(bool orvftdi::setBreak(bool) "Pro" 4)";
        QTest::newRow("break off") << int(BreakOff) << "setBreakOff" << QList<quint64>{}
                                   << R"(bool orvftdi::setBreak(bool) "Pro" 4)";
        QTest::newRow("write") << int(Write) << "write" << QList<quint64>{3}
                               << R"(bool orvftdi::write(const QByteArray&) "Pro" 4)";
    }
    void configurationCalls()
    {
        QFETCH(int, op);
        QFETCH(QString, call);
        QFETCH(QList<quint64>, args);
        QFETCH(QString, warning);

        FakeFtdiDriver driver;
        driver.addDevice(proDevice());
        // The warnings quote the description given here, not the one stored in the fake device,
        // which is why the rows expect "Pro".
        orvftdi device("EN012345", "Pro", "ENTTEC", 0, false);

        // Without a handle: false, no call, no message.
        QVERIFY(!runOp(device, op));
        QCOMPARE(driver.calls().size(), 0);

        QVERIFY(device.open());
        // Removes the recorded open, so the list below holds exactly the call made by the
        // operation.
        driver.clearCalls();
        QVERIFY(runOp(device, op));
        QCOMPARE(driver.callNames(), QStringList{call});
        QCOMPARE(driver.calls().first().args, args);

        // The failure is set only after the good run, so one row covers both outcomes on the same
        // handle.
        driver.failCall(call, FtdiStatusCode::IoError);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        QVERIFY(!runOp(device, op));
        // A failed call is reported but does not close the handle; the caller may go on using it.
        QVERIFY(device.isOpen());
    }

    void readsFromReceiveQueue()
    {
        FakeFtdiDriver driver;
        driver.addDevice(proDevice());
        orvftdi device("EN012345", "Pro", "ENTTEC", 0, false);
        QVERIFY(device.open());

        // Starts as true so that the false below must have been written by readByte. The flag is
        // needed because a returned 0 could also be a real byte; with an empty queue no driver
        // read is made.
        bool ok = true;
        QCOMPARE(device.readByte(&ok), uchar(0));
        QVERIFY(!ok);
        QVERIFY(driver.callsNamed("read").isEmpty());

        // The five bytes are used up in order: AB by readByte, 01 02 by the read into the buffer,
        // and 03 04 by the last read, which asks for 8.
        driver.withDevice(0, [](auto &d) { d.rx = QByteArray("\xAB\x01\x02\x03\x04", 5); });
        QCOMPARE(device.bytesAvailable(), 5);
        QCOMPARE(device.readByte(&ok), uchar(0xAB));
        QVERIFY(ok);

        // Into the caller's buffer, without a copy.
        uchar buffer[8] = {};
        const QByteArray view = device.read(2, buffer);
        QCOMPARE(view, QByteArray("\x01\x02", 2));
        // Equal addresses prove that the result only refers to the caller's buffer, so it must not
        // be used after that buffer is gone or overwritten.
        QCOMPARE(view.constData(), reinterpret_cast<const char *>(buffer));
        // Fewer bytes than asked: the result holds what came.
        QCOMPARE(device.read(8), QByteArray("\x03\x04", 2));

        // Data is waiting here, so the empty result comes from the failed read and not from an
        // empty queue.
        driver.withDevice(0, [](auto &d) { d.rx = "xyz"; });
        driver.failCall("read", FtdiStatusCode::IoError);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("orvftdi::read"));
        QVERIFY(device.read(3).isEmpty());
    }

    // Each row scripts the device's answer; an empty expected value means that the packet is
    // rejected. An accepted packet keeps the start code and the channels but loses header, status
    // byte and end byte.
    void readDmxPacket_data()
    {
        QTest::addColumn<QByteArray>("stream");    // what the device sends after the receive request
        QTest::addColumn<QList<QByteArray>>("later");  // bytes arriving while the rest is awaited
        QTest::addColumn<QByteArray>("expected");

        // Length 5 covers the status, the start code and three channels. With four header bytes
        // and the end byte the message has 10 bytes.
        const QByteArray three = rawDmxMessage(5, QByteArray("\x00\x00\x0A\x0B\x0C", 5));
        // The largest accepted length: 1 status + 1 start code + 512 channels = 514, for 519 bytes
        // in total.
        const QByteArray full = rawDmxMessage(514, QByteArray(2, '\0') + QByteArray(512, '\x7F'));

        QTest::newRow("one message") << three << QList<QByteArray>{} << QByteArray("\x00\x0A\x0B\x0C", 4);
        QTest::newRow("junk before header") << QByteArray("\x01\x02", 2) + three << QList<QByteArray>{}
                                            << QByteArray("\x00\x0A\x0B\x0C", 4);
        // The 519 bytes come as 100, 300 and 119, so the reader has to go on collecting until the
        // announced length is there.
        QTest::newRow("full universe in pieces")
            << full.left(100) << QList<QByteArray>{full.mid(100, 300), full.mid(400)}
            << QByteArray(1, '\0') + QByteArray(512, '\x7F');
        QTest::newRow("non-zero status") << rawDmxMessage(5, QByteArray("\x01\x00\x0A\x0B\x0C", 5))
                                         << QList<QByteArray>{} << QByteArray();
        // The first message is complete and valid, but bytes after its end byte make the whole
        // read count as failed.
        QTest::newRow("further message behind") << three + three << QList<QByteArray>{} << QByteArray();
        // The first 9 of 10 bytes are kept and a zero takes the place of the end byte.
        QTest::newRow("wrong end byte") << three.left(9) + QByteArray(1, '\0') << QList<QByteArray>{} << QByteArray();
        QTest::newRow("no header") << QByteArray(12, '\x55') << QList<QByteArray>{} << QByteArray();
        // The header starts at offset 8 of 11 bytes, so only one of the two length bytes is
        // present and the length cannot be read.
        QTest::newRow("header too near the end") << QByteArray(8, '\x55') + "\x7E\x05\x05" << QList<QByteArray>{}
                                                 << QByteArray();
        // The padding brings this row to 7 bytes (2 + 5), as it does the next one (1 + 6). A
        // length below 2 has no room for both status and start code.
        QTest::newRow("length 0") << QByteArray(2, '\x33') + rawDmxMessage(0, {}) << QList<QByteArray>{}
                                  << QByteArray();
        QTest::newRow("length 1, no start code") << QByteArray(1, '\x33') + rawDmxMessage(1, QByteArray(1, '\0'))
                                                 << QList<QByteArray>{} << QByteArray();
        // The body really has 515 bytes and the end byte is in place, so only the limit of 514 can
        // reject it.
        QTest::newRow("length above 514") << rawDmxMessage(515, QByteArray(515, '\0')) << QList<QByteArray>{}
                                          << QByteArray();
        // The field claims 65535 bytes while the message has 15 in all; the claimed length must
        // not be taken as the amount of data present.
        QTest::newRow("length field huge") << rawDmxMessage(0xFFFF, QByteArray(10, '\0')) << QList<QByteArray>{}
                                           << QByteArray();
    }
    void readDmxPacket()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QList<QByteArray>, later);
        QFETCH(QByteArray, expected);

        FakeFtdiDriver driver;
        FakeFtdiDriver::Device pro = proDevice();
        // Bytes seen before the request (purged with it); their count is read.
        pro.rx = QByteArray(qMin<qsizetype>(stream.size(), 100), '\x33');
        // The stream is scripted as the reply to a message with label 8, so it becomes available
        // only once readDmxPacket has sent its request.
        pro.labelReplies.insert(8, stream);
        driver.addDevice(pro);
        orvftdi device("EN012345", "Pro", "ENTTEC", 0, false);
        QVERIFY(device.open());
        // Arrivals begin after the first status query.
        driver.withDevice(0, [&later](auto &d) { d.arrivals = QList<QByteArray>{QByteArray()} + later; });

        QCOMPARE(device.readDmxPacket(), expected);
        // The request is label 8, length 1 sent as 01 00, one data byte 0 and the end byte. It is
        // checked for rejected replies too, so the request goes out once whatever comes back.
        QCOMPARE(driver.device(0).written, QByteArray("\x7E\x08\x01\x00\x00\xE7", 6));
    }

    // A device that stops in mid-message does not hold the reader forever.
    void readDmxPacketWaitIsBounded()
    {
        FakeFtdiDriver driver;
        FakeFtdiDriver::Device pro = proDevice();
        pro.rx = QByteArray(20, '\x33');
        // Only 20 of the 519 bytes are ever delivered, so the announced length is valid but can
        // never be reached.
        pro.labelReplies.insert(8, rawDmxMessage(514, QByteArray(2, '\0') + QByteArray(512, '\x7F')).left(20));
        driver.addDevice(pro);
        orvftdi device("EN012345", "Pro", "ENTTEC", 0, false);
        QVERIFY(device.open());

        QElapsedTimer timer;
        timer.start();
        QVERIFY(device.readDmxPacket().isEmpty());
        // The lower bound shows that the reader did wait for the rest; the wide upper bound leaves
        // room for a slow machine.
        QVERIFY(timer.elapsed() >= orvftdi::ReadDmxPacketTimeoutMs);
        QVERIFY(timer.elapsed() < 10 * orvftdi::ReadDmxPacketTimeoutMs);
    }

    void queryLabel_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedId");

        // The id follows the four header bytes, low byte first: 6B 6A gives 0x6A6B. The text is
        // made from what comes after it, here only the end byte, which turns into one NUL.
        QTest::newRow("header and end byte: one NUL")
            << QByteArray("\x7E\x4D\x02\x00\x6B\x6A\xE7", 7) << QString() << QString(QChar(0)) << 0x6A6B;
        // The id is 01 00, so 0x0001, and the text is PRO plus the NUL in the end byte's place.
        QTest::newRow("name text") << FakeFtdiDriver::message(78, QByteArray("\x01\x00PRO", 5)) << QString()
                                   << QString("PRO") + QChar(0) << 0x0001;
        QTest::newRow("no answer") << QByteArray() << QString() << QString() << -1;
        // One stray byte shifts the header. Unlike readDmxPacket, the query does not search for it
        // and treats the reply as no message.
        QTest::newRow("not a message") << QByteArray("\x00\x7E\x4D\x02\x00\x6B\x6A\xE7", 8) << QString()
                                       << QString() << -1;
        QTest::newRow("short answer: no id") << QByteArray("\x7E\x4D\x02", 3) << QString() << QString("") << -1;
        // The failure rows use a reply that would otherwise succeed, so the null text can only
        // come from the refused call.
        QTest::newRow("baud rate refused") << QByteArray("\x7E\x4D\x02\x00\x6B\x6A\xE7", 7) << "setBaudRate"
                                           << QString() << -1;
        QTest::newRow("write refused") << QByteArray("\x7E\x4D\x02\x00\x6B\x6A\xE7", 7) << "write" << QString()
                                       << -1;
        QTest::newRow("open refused") << QByteArray("\x7E\x4D\x02\x00\x6B\x6A\xE7", 7) << "open" << QString()
                                      << -1;
    }
    void queryLabel()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, failing);
        QFETCH(QString, expected);
        QFETCH(int, expectedId);

        FakeFtdiDriver driver;
        FakeFtdiDriver::Device pro = proDevice();
        pro.labelReplies.insert(77, reply);
        driver.addDevice(pro);
        if (!failing.isEmpty())
            driver.failCall(failing, FtdiStatusCode::IoError);

        // Starts at the value that the failure rows expect, so they also hold when queryLabel
        // leaves the id untouched.
        int id = -1;
        const QString text = orvftdi::queryLabel(0, 77, &id);
        QCOMPARE(text, expected);
        // QString compares null and empty as equal, so the null result that marks a failure needs
        // its own check.
        if (expected.isNull())
            QVERIFY(text.isNull());
        QCOMPARE(id, expectedId);
        QVERIFY(!driver.device(0).open);
        // A refused open gives no handle, so no close may be expected; after any other failure the
        // close must still be the last call.
        if (failing == "open")
            return;
        QCOMPARE(driver.callNames().last(), QString("close"));
        if (failing.isEmpty()) {
            // The full sequence holds for rows without a scripted failure, including those with a
            // missing or malformed reply.
            QCOMPARE(driver.callNames(), (QStringList{"open", "resetDevice", "setBaudRate", "setDataCharacteristics",
                                                      "setFlowControl", "write", "setTimeouts", "read", "close"}));
            // The timeouts are 5 ms for reading and 0 for writing. The replies here are shorter
            // than the 40 bytes asked for, so on real hardware it is the timeout that ends such a
            // read.
            QCOMPARE(driver.callsNamed("setTimeouts").first().args, (QList<quint64>{5, 0}));
            QCOMPARE(driver.callsNamed("read").first().args, QList<quint64>{40});
            // Five bytes are four of header plus the end byte: the query carries no data.
            QCOMPARE(driver.callsNamed("write").first().bytes.size(), 5);
        }
    }

    void readEepromStrings_data()
    {
        QTest::addColumn<quint16>("productId");
        QTest::addColumn<bool>("eepromFails");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("description");

        QTest::newRow("texts") << quint16(0x6001) << false << "ENTTEC" << "DMX USB PRO";
        // Product id 0xC850 overrides the manufacturer text stored in the EEPROM, while
        // description and serial are still taken from it.
        QTest::newRow("product C850 is DMX4ALL") << quint16(0xC850) << false << "DMX4ALL" << "DMX USB PRO";
        QTest::newRow("read fails: texts kept") << quint16(0x6001) << true << "before" << "before";
    }
    void readEepromStrings()
    {
        QFETCH(quint16, productId);
        QFETCH(bool, eepromFails);
        QFETCH(QString, manufacturer);
        QFETCH(QString, description);

        FakeFtdiDriver driver;
        FakeFtdiDriver::Device pro = proDevice();
        pro.eepromManufacturer = "ENTTEC";
        pro.eepromDescription = "DMX USB PRO";
        pro.eepromSerial = "EN012345";
        pro.eepromProductId = productId;
        driver.addDevice(pro);
        if (eepromFails)
            driver.failCall("readEeprom", FtdiStatusCode::EepromReadFailed);

        // The marker text shows whether an output was written: after a failed read the three
        // strings must still hold it.
        QString m = "before", d = "before", s = "before";
        const FtdiStatus status = orvftdi::readEepromStrings(0, m, d, s);
        QCOMPARE(status, eepromFails ? FtdiStatusCode::EepromReadFailed : FtdiStatusCode::Ok);
        QCOMPARE(m, manufacturer);
        QCOMPARE(d, description);
        QCOMPARE(s, eepromFails ? QString("before") : QString("EN012345"));
        QCOMPARE(driver.callsNamed("readEeprom").first().args, (QList<quint64>{0, 0xFFFFFFFF, 5}));
        // The handle is released after a failed EEPROM read as well.
        QVERIFY(!driver.device(0).open);

        // A device that cannot be opened: its status, nothing to close.
        driver.clearCalls();
        // Index 7 was never added. The open fails before the EEPROM is reached, so the result is
        // the same in the row where readEeprom is set to fail.
        QCOMPARE(orvftdi::readEepromStrings(7, m, d, s), FtdiStatusCode::DeviceNotFound);
        QCOMPARE(driver.callNames(), QStringList{"open"});
    }

    // The libftdi1 driver on a machine without FTDI devices.
    void realDriverFindsNoDevice()
    {
        // Starts above zero, so a count that the driver did not write leads to the skip and not to
        // checks that rely on an absent device.
        quint32 count = 99;
        QCOMPARE(FtdiDriver::instance()->createDeviceInfoList(&count), FtdiStatusCode::Ok);
        if (count > 0)
            QSKIP("an FTDI device is attached");
        orvftdi device("EN012345", "DMX USB PRO", "ENTTEC", 0, false);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^bool orvftdi::open\\(\\) .*FT_Open failed with"));
        QVERIFY(!device.open());
        // The id pointer is optional and left out here.
        QVERIFY(orvftdi::queryLabel(0, 77).isNull());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// after it for the test to link.
ORV_TEST_MAIN(TestOrvFtdi)
#include "tst_orvftdi.moc"
