/*
 * Tests the scan that finds USB DMX interfaces and the factory that turns its results into
 * widgets. The text and matching helpers are checked alone first. Whole scans then combine three
 * inputs: the devices of a fake FTDI driver, a list of serial ports, and probes that say which
 * ports answer. A port matched to an FTDI device is claimed and not probed again. The last tests
 * feed results to the factory, by hand and then straight from a scan. The driver must exist before
 * a scan starts, since it is never passed in.
 */
#include "OrvTest.h"

#include "FakeFtdiDriver.h"
#include "light/output/usbdmx/EnttecDMXUSBPro.h"
#include "light/output/usbdmx/EnttecDMXUSBProSerial.h"
#include "light/output/usbdmx/OrvFtdi.h"
#include "light/output/usbdmx/UsbDmxWidget.h"
#include "light/output/usbdmx/UsbWidgetScan.h"

#include <QSerialPort>

#include <memory>

namespace {

using Result = orvftdi::HistoricalScanResult;
using Port = UsbWidgetScan::Port;
using Device = FakeFtdiDriver::Device;

// The id packs the vendor into the high 16 bits and the product into the low 16, so the default
// means vendor 0x0403, product 0x6001.
Device device(const QByteArray &description, const QByteArray &serial, quint32 id = 0x04036001)
{
    Device d;
    d.description = description;
    d.serial = serial;
    d.id = id;
    return d;
}

// Builds the answer to a label query: a 16-bit code, low byte first, followed by the text. Code
// 0x6A6B goes out as the bytes 6B 6A.
QByteArray labelReply(int label, quint16 code, const QByteArray &text)
{
    QByteArray data;
    data.append(char(code & 0xFF)).append(char(code >> 8)).append(text);
    return FakeFtdiDriver::message(label, data);
}

// Leaves the manufacturer and the vendor and product ids unset; tests that need them fill them in
// afterwards.
Port port(const QString &name, const QString &description = {}, const QString &serial = {})
{
    Port p;
    p.portName = name;
    p.systemLocation = QStringLiteral("/dev/") + name;
    p.description = description;
    p.serialNumber = serial;
    return p;
}

// Probes that answer from tables and count what they were asked.
struct ScriptedProbes
{
    QHash<int, QString> enttecNames;  // port position -> device name
    // Positions in the port list given to the scan, like the keys above.
    QSet<int> arduinoPorts;
    // Filled by the Enttec probe alone, in call order. A position missing here was never offered
    // to that probe.
    QList<int> asked;

    // The probes capture this object, so it has to live until the scan returns.
    UsbWidgetScan::Probes probes()
    {
        UsbWidgetScan::Probes p;
        // Keeps FTDI devices from being taken for an Arduino, which leaves them to the label and
        // text checks.
        p.arduinoFtdi = [](const Result &) { return false; };
        // A port without an entry gets an empty name and a false result.
        p.enttecProSerial = [this](int i, QString *name) {
            asked << i;
            *name = enttecNames.value(i);
            return enttecNames.contains(i);
        };
        p.arduinoSerial = [this](int i) { return arduinoPorts.contains(i); };
        return p;
    }
};

// Writes each result as backend:port@id, with an i after the port for an input. "1:1@p1 2:1i@p1"
// is backend 1 on port 1 as output, then backend 2 on port 1 as input. The expected texts
// therefore depend on the numeric values of the backend enum.
QString summary(const QList<Result> &results)
{
    QStringList parts;
    for (const Result &r : results)
        parts << QStringLiteral("%1:%2%3@%4").arg(r.backend).arg(r.port).arg(r.input ? "i" : "").arg(r.stableId);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Lets a device be a column of a test table. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(FakeFtdiDriver::Device)

class TestUsbWidgetScan : public QObject
{
    Q_OBJECT
private slots:
    // The first usable text wins, in the order serial, port name, location, description. All but
    // the serial get a prefix that names their origin, and "noserial" is the last resort. Letters
    // become lower case, and a run of other characters turns into one dash that is dropped at the
    // ends: "  EN01/2345 " gives "en01-2345".
    void stableId_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("portName");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        QTest::newRow("serial wins") << "  EN01/2345 " << "ttyUSB0" << "/dev/ttyUSB0" << "x" << 3 << "en01-2345";
        QTest::newRow("port name") << "" << "ttyUSB0" << "/dev/ttyUSB0" << "x" << 3 << "port-ttyusb0";
        QTest::newRow("location") << "" << "" << "COM7" << "x" << 3 << "path-com7";
        // The index is added in this case alone, since a description, unlike a serial or a port
        // name, can be shared by several devices.
        QTest::newRow("description") << "" << "" << "" << "USB to Serial" << 2 << "ftdi-usb-to-serial-2";
        QTest::newRow("nothing") << "" << "" << "" << "" << 0 << "noserial";
        // The text shrinks to nothing once its separators are dropped, so it must count as missing
        // and not produce an empty id.
        QTest::newRow("only separators fall through") << " -/- " << "" << "" << "" << 0 << "noserial";
        QTest::newRow("unicode letters kept lower-case") << "Émile_ÜBER--9" << "" << "" << "" << 0 << "émile-über-9";
        QTest::newRow("blanks and separators at the ends")
            << "" << "" << "" << " FT232R USB UART!! " << 1 << "ftdi-ft232r-usb-uart-1";
    }
    void stableId()
    {
        QFETCH(QString, serial);
        QFETCH(QString, portName);
        QFETCH(QString, location);
        QFETCH(QString, description);
        QFETCH(int, index);
        QFETCH(QString, expected);
        QCOMPARE(UsbWidgetScan::makeStableId(serial, portName, location, description, index), expected);
    }

    void portMatching()
    {
        // Port serial "A100" and device serial "a100" differ in case and still have to match.
        Port ftdi = port("ttyUSB0", "FT232R USB UART", "A100");
        ftdi.hasVendorId = ftdi.hasProductId = true;
        ftdi.vendorId = 0x0403;
        ftdi.productId = 0x6001;
        ftdi.manufacturer = "FTDI";
        // serial 100, ids 20, description 25, manufacturer 15, "FTDI" absent from the description
        QCOMPARE(UsbWidgetScan::portMatchScore(ftdi, "a100", "ft232r", "ftdi"), 160);
        // An empty port description is contained in every device description.
        QCOMPARE(UsbWidgetScan::portMatchScore(port("ttyS0"), QString(), "anything", QString()), 25);
        // The device supplies no text at all. Two empty serials don't count as equal, otherwise
        // the score would be at least 100; the 5 points are a small bonus from the port's own
        // side.
        QCOMPARE(UsbWidgetScan::portMatchScore(port("ttyS1", "Open DMX"), QString(), QString(), QString()), 5);

        const QList<Port> tied{port("ttyUSB1", "DMX A"), port("ttyUSB2", "DMX B")};
        // Nothing sets the two ports apart, so the answer is no port, not the first one.
        QCOMPARE(UsbWidgetScan::matchPort(tied, "S1", "Widget", "Maker"), -1);
        // The serial settles it: the second port matches "S1" and its position 1 is returned.
        const QList<Port> unique{port("ttyUSB1", "DMX A"), port("ttyUSB2", "Other", "S1")};
        QCOMPARE(UsbWidgetScan::matchPort(unique, "S1", "Widget", "Maker"), 1);
        QCOMPARE(UsbWidgetScan::matchPort({port("ttyUSB1", "Other")}, "S1", "Widget", ""), -1);
    }

    void enttecProText_data()
    {
        // Two signs are needed together. One is the maker, from the manufacturer text or from a
        // serial that starts with "en"; the other is "usb pro" in the port's or the device's
        // description. Case doesn't matter.
        QTest::addColumn<QString>("portDescription");
        QTest::addColumn<QString>("portManufacturer");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("expected");
        QTest::newRow("maker in manufacturer") << "" << "Enttec" << "DMX USB Pro" << "" << true;
        QTest::newRow("serial prefix") << "usb pro" << "" << "" << "en77" << true;
        // "USB PRO" is there, but neither "FTDI" nor "A1" points to the maker.
        QTest::newRow("pro without maker") << "DMX USB PRO" << "FTDI" << "" << "A1" << false;
        // The reverse case: both the manufacturer and the serial fit, yet no text says "usb pro".
        QTest::newRow("maker without pro") << "Enttec Open" << "ENTTEC" << "" << "EN1" << false;
    }
    void enttecProText()
    {
        QFETCH(QString, portDescription);
        QFETCH(QString, portManufacturer);
        QFETCH(QString, description);
        QFETCH(QString, serial);
        QFETCH(bool, expected);
        QCOMPARE(UsbWidgetScan::looksLikeEnttecPro(portDescription, portManufacturer, description, serial), expected);
    }

    // One driver device per row: what it says and answers, and the results.
    void classify_data()
    {
        QTest::addColumn<Device>("dev");
        QTest::addColumn<QString>("expected");
        // Tells whether the scan had to send label 77 to the device, or could decide from texts
        // and ids alone.
        QTest::addColumn<bool>("labelsAsked");

        // Recognised by its description before anything is sent, and listed twice because it has
        // two outputs.
        QTest::newRow("pro mk2, any case") << device("DMX USB pro mk2", "EN0002") << "4:1@en0002 4:2@en0002" << false;
        QTest::newRow("dmx4all product id") << device("USB-DMX", "D1", 0x0403C850) << "6:0@d1" << false;
        Device eeprom = device("ignored", "ignored");
        eeprom.eepromDescription = "USB-DMX";
        eeprom.eepromSerial = "E9";
        eeprom.eepromManufacturer = "Whoever";
        // The device record still carries product 0x6001, so the match has to come from the
        // EEPROM. Its serial replaces the record's too, which shows in the id e9.
        eeprom.eepromProductId = 0xC850;
        QTest::newRow("dmx4all from eeprom maker") << eeprom << "6:0@e9" << false;

        Device ultra = device("Widget", "U1");
        // Label 77 returns the maker code. 0x6A6B selects the Ultra Pro with its two outputs; the
        // row with 0x454E shows that another code falls back to a plain Pro.
        ultra.labelReplies.insert(77, labelReply(77, 0x6A6B, "DMXking"));
        QTest::newRow("ultra pro maker code") << ultra << "5:1@u1 5:2@u1" << true;
        Device pro = device("Widget", "P1");
        // Label 77 stays unanswered here, and the reply to label 78 is enough for a Pro, which is
        // listed once as output and once as input.
        pro.labelReplies.insert(78, labelReply(78, 1, "DMX USB PRO"));
        QTest::newRow("pro answers label 78") << pro << "1:1@p1 2:1i@p1" << true;
        Device otherMaker = device("Widget", "P2");
        otherMaker.labelReplies.insert(77, labelReply(77, 0x454E, "ENTTEC"));
        QTest::newRow("other maker code") << otherMaker << "1:1@p2 2:1i@p2" << true;
        // No label is answered, so the description and the EN serial decide after the queries have
        // failed.
        QTest::newRow("pro by its texts") << device("DMX USB PRO", "EN0001") << "1:1@en0001 2:1i@en0001" << true;
        QTest::newRow("open dmx") << device("Open DMX USB", "OD1") << "3:0@od1" << true;

        Device arduino = device("FT232R USB UART", "AR1");
        // The description equals that of the last row; the reply to label 167 is what makes the
        // difference.
        arduino.labelReplies.insert(167, FakeFtdiDriver::message(167, "ARDU"));
        QTest::newRow("arduino answers") << arduino << "7:0@ar1" << true;
        // Without a serial or a port the id is built from the description and device index 0. The
        // device stays in the list as backend 0.
        QTest::newRow("nothing matches") << device("FT232R USB UART", "") << "0:0@ftdi-ft232r-usb-uart-0" << true;
    }
    void classify()
    {
        QFETCH(Device, dev);
        QFETCH(QString, expected);
        QFETCH(bool, labelsAsked);

        FakeFtdiDriver driver;
        driver.addDevice(dev);
        const QList<Result> results =
            UsbWidgetScan::scan({}, UsbWidgetScan::defaultProbes({}));
        // Deletes the devices that the scan left behind for deferred deletion before the state of
        // the driver is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(summary(results), expected);
        // A message starts with 0x7E and then the label, and 0x4D is 77. Looking for that pair
        // tells a label 77 query from the other writes.
        bool asked = false;
        for (const FakeFtdiDriver::Call &call : driver.callsNamed("write"))
            asked = asked || call.bytes.startsWith(QByteArray("\x7E\x4D", 2));
        QCOMPARE(asked, labelsAsked);
        for (const Result &r : results) {
            QCOMPARE(r.deviceIndex, 0);
            QCOMPARE(r.serialPort, false);
            QCOMPARE(r.rejected, r.backend == orvftdi::Unknown);
            QCOMPARE(r.rejectionReason.isEmpty(), !r.rejected);
            // The scan opens devices to question them and must leave them closed, or a widget
            // could not open them later.
            QVERIFY(!driver.device(0).open);
        }
        // Taking the first result is fine here: the summary check above has already returned if
        // the list was empty.
        if (results.constFirst().rejected)
            QCOMPARE(results.constFirst().rejectionReason,
                     "FTDI device did not answer Enttec Pro labels and did not match explicit OpenDMX text");
    }

    void deviceTextsAndIds()
    {
        FakeFtdiDriver driver;
        // The record and the EEPROM disagree, so the results show which source is used. The EEPROM
        // wins for the texts, which are trimmed; 0x12345678 splits into vendor 0x1234 and product
        // 0x5678.
        Device fromEeprom = device("record text", "REC1", 0x12345678);
        fromEeprom.eepromDescription = "  Open DMX USB ";
        fromEeprom.eepromSerial = " EE1 ";
        fromEeprom.eepromManufacturer = " Maker ";
        driver.addDevice(fromEeprom);
        driver.addDevice(device("Open DMX USB 2", "REC2"));  // EEPROM description empty
        // The first port carries the EEPROM serial EE1, not the record's REC1, so matching must
        // use the text that won.
        const QList<Port> ports{port("ttyUSB0", "Open DMX USB", "EE1"), port("ttyUSB1", "Unrelated")};
        ScriptedProbes scripted;
        const QList<Result> results = UsbWidgetScan::scan(ports, scripted.probes());

        QCOMPARE(results.size(), 2);
        const Result &first = results.at(0);
        QCOMPARE(first.description, "Open DMX USB");
        QCOMPARE(first.serial, "EE1");
        QCOMPARE(first.manufacturer, "Maker");
        QCOMPARE(first.portManufacturer, "Maker");  // the port has none
        QCOMPARE(first.vendorId, quint16(0x1234));
        QCOMPARE(first.productId, quint16(0x5678));
        QCOMPARE(first.portName, "ttyUSB0");
        QCOMPARE(first.systemLocation, "/dev/ttyUSB0");
        const Result &second = results.at(1);
        QCOMPARE(second.description, "Open DMX USB 2");
        QCOMPARE(second.serial, "REC2");
        QCOMPARE(second.deviceIndex, 1);
        // ttyUSB0 is claimed by the first device; only ttyUSB1 was probed.
        QCOMPARE(scripted.asked, QList<int>{1});
    }

    void failedEepromUsesDeviceRecord()
    {
        FakeFtdiDriver driver;
        Device d = device("Open DMX USB", "R1");
        // If this text were used after the failed read, the device would be classified as a Mk2
        // instead of an Open DMX.
        d.eepromDescription = "DMX USB PRO Mk2";
        d.eepromManufacturer = "Maker";
        driver.addDevice(d);
        driver.failCall("readEeprom", FtdiStatusCode::EepromReadFailed);
        // The temporary lives until the end of the full expression, so its probes stay valid
        // during the scan.
        const QList<Result> results = UsbWidgetScan::scan({}, ScriptedProbes().probes());
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).backend, int(orvftdi::EnttecOpen));
        QCOMPARE(results.at(0).description, "Open DMX USB");
        QCOMPARE(results.at(0).manufacturer, QString());
    }

    void tiedPortsLeaveDeviceWithoutPort()
    {
        FakeFtdiDriver driver;
        driver.addDevice(device("Open DMX USB", "S1"));
        const QList<Port> ports{port("ttyUSB1", "DMX A"), port("ttyUSB2", "DMX B")};
        ScriptedProbes scripted;
        const QList<Result> results = UsbWidgetScan::scan(ports, scripted.probes());
        QCOMPARE(results.size(), 1);
        QVERIFY(results.at(0).portName.isEmpty());
        QVERIFY(results.at(0).systemLocation.isEmpty());
        // With no port assigned, the device's own description fills the port description.
        QCOMPARE(results.at(0).portDescription, "Open DMX USB");
        // An undecided match claims neither port, so both are still probed.
        QCOMPARE(scripted.asked, (QList<int>{0, 1}));
    }

    void serialPortEntries()
    {
        FakeFtdiDriver driver;
        driver.addDevice(device("Open DMX USB", "CLAIMED"));
        Port pro = port("ttyACM0", "Pro port", " P-77 ");
        pro.serialNumber = "P-77";
        pro.manufacturer = "Maker";
        // The product id is left unset, and the result must report it as 0.
        pro.hasVendorId = true;
        pro.vendorId = 0x0403;
        // Shares its serial with the FTDI device, which claims it; as position 3 it must not show
        // up among the probed ports.
        Port claimed = port("ttyUSB5", "x", "CLAIMED");
        QList<Port> ports{pro, port("ttyACM1", "Box"), port("ttyACM2", "Silent"), claimed};
        ScriptedProbes scripted;
        scripted.enttecNames.insert(0, "  DMX USB PRO ");
        scripted.arduinoPorts.insert(1);
        const QList<Result> results = UsbWidgetScan::scan(ports, scripted.probes());

        // FTDI devices come first, then the ports in list order. The port that answers no probe is
        // left out, while an unknown FTDI device would be listed as rejected.
        QCOMPARE(summary(results), "3:0@claimed 1:1@p-77 8:0@port-ttyacm1");
        QCOMPARE(scripted.asked, (QList<int>{0, 1, 2}));
        const Result &r = results.at(1);
        QVERIFY(r.serialPort);
        QCOMPARE(r.description, "DMX USB PRO");
        QCOMPARE(r.manufacturer, "Maker");
        QCOMPARE(r.portManufacturer, "Maker");
        QCOMPARE(r.portDescription, "Pro port");
        QCOMPARE(r.systemLocation, "/dev/ttyACM0");
        QCOMPARE(r.vendorId, quint16(0x0403));
        QCOMPARE(r.productId, quint16(0));
        QCOMPARE(r.deviceIndex, 0);
        const Result &arduino = results.at(2);
        // Taken from the port name, although the port describes itself as "Box".
        QCOMPARE(arduino.description, "ttyACM1");
        QCOMPARE(arduino.port, 0);
        QVERIFY(arduino.serialPort);
    }

    void failedDeviceListGivesNothing()
    {
        FakeFtdiDriver driver;
        driver.addDevice(device("Open DMX USB", "S1"));
        driver.failCall("createDeviceInfoList", FtdiStatusCode::OtherError);
        ScriptedProbes scripted;
        // This port would answer, so an empty result proves that the scan stops before it reaches
        // the serial ports.
        scripted.enttecNames.insert(0, "DMX USB PRO");
        QTest::ignoreMessage(QtWarningMsg,
                             "static QList<orvftdi::HistoricalScanResult> orvftdi::scanResults() "
                             "CreateDeviceInfoList: 7");
        QVERIFY(UsbWidgetScan::scan({port("ttyACM0")}, scripted.probes()).isEmpty());
        QVERIFY(scripted.asked.isEmpty());
    }

    void factoryBuildsEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("serialPort");
        QTest::addColumn<int>("type");
        QTest::newRow("pro") << int(orvftdi::EnttecPro) << false << int(FtdiUSBWidget::ProOutput);
        // Same widget type as the row above, but the serial flag selects another class, one that
        // works on a serial port.
        QTest::newRow("pro serial") << int(orvftdi::EnttecPro) << true << int(FtdiUSBWidget::ProOutput);
        QTest::newRow("pro input") << int(orvftdi::EnttecProInput) << false << int(FtdiUSBWidget::ProInput);
        QTest::newRow("open") << int(orvftdi::EnttecOpen) << false << int(FtdiUSBWidget::OpenOutput);
        QTest::newRow("mk2") << int(orvftdi::EnttecProMk2) << false << int(FtdiUSBWidget::ProMk2Output);
        QTest::newRow("ultra") << int(orvftdi::UltraPro) << false << int(FtdiUSBWidget::UltraProOutput);
        QTest::newRow("dmx4all") << int(orvftdi::Dmx4All) << false << int(FtdiUSBWidget::Dmx4All);
        QTest::newRow("arduino ftdi") << int(orvftdi::ArduinoFtdi) << false << int(FtdiUSBWidget::ArduinoFtdi);
        QTest::newRow("arduino serial") << int(orvftdi::ArduinoSerial) << true << int(FtdiUSBWidget::ArduinoSerial);
    }
    void factoryBuildsEachKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, serialPort);
        QFETCH(int, type);
        FakeFtdiDriver driver;
        // Global state: emptied so that nothing left by a scan in an earlier test can play a part.
        lastScanPorts.clear();
        Result r;
        r.backend = kind;
        r.serial = "S9";
        r.portDescription = "Port text";
        r.portManufacturer = "Port maker";
        r.deviceIndex = 3;
        r.serialPort = serialPort;
        r.systemLocation = "/dev/ttyUSB9";
        QObject parent;
        // Declared after the parent and so destroyed before it. A QObject child then leaves its
        // parent's list, and the parent doesn't delete it a second time.
        std::unique_ptr<FtdiUSBWidget> widget(r.createWidget(&parent));
        QVERIFY(widget);
        QCOMPARE(widget->type(), type);
        QCOMPARE(widget->name(), "Port text");
        QCOMPARE(widget->vendor(), "Port maker");
        QVERIFY(!widget->isOpen());
        QCOMPARE(widget->device()->deviceIndex(), 3u);
        QCOMPARE(widget->device()->isVcom(), serialPort);
        if (kind != orvftdi::ArduinoSerial)  // that widget has no serial text
            QCOMPARE(widget->serial(), "S9");
        if (auto *pro = dynamic_cast<EnttecDMXUSBPro *>(widget.get()); pro && type != FtdiUSBWidget::ProInput)
            QCOMPARE(pro->outputLine(), 1);  // port 0 is raised to line 1
        // The result has no port name, so the name comes from the system location "/dev/ttyUSB9".
        if (auto *proSerial = dynamic_cast<EnttecDMXUSBProSerial *>(widget.get()))
            QCOMPARE(proSerial->port()->portName(), "ttyUSB9");
        // The factory returns a base that need not be a QObject, hence the cross cast before the
        // parent is checked.
        if (auto *object = dynamic_cast<QObject *>(widget.get()))
            QCOMPARE(object->parent(), &parent);
    }

    void factoryDetails()
    {
        FakeFtdiDriver driver;
        lastScanPorts.clear();
        Result r;
        r.description = "Own text";
        r.portDescription = "Port text";
        r.portName = "ttyACM3";
        r.stableId = "port-ttyacm3";
        r.serialPort = true;
        r.port = 2;
        // This overload takes the backend as an argument; the member createWidget() further down
        // reads it from the result.
        std::unique_ptr<FtdiUSBWidget> serialPro(orvftdi::createWidget(r, orvftdi::EnttecPro, nullptr));
        auto *proSerial = dynamic_cast<EnttecDMXUSBProSerial *>(serialPro.get());
        QVERIFY(proSerial);
        QCOMPARE(proSerial->serial(), "port-ttyacm3");  // stable id when there is no serial
        // The result's own description comes before the port's; the port text is used when the
        // former is empty.
        QCOMPARE(proSerial->name(), "Own text");
        QCOMPARE(proSerial->outputLine(), 2);
        QCOMPARE(proSerial->port()->portName(), "ttyACM3");

        r.serialPort = false;
        // Unknown, and a number outside the enum, give null instead of a default widget.
        QVERIFY(!orvftdi::createWidget(r, orvftdi::Unknown, nullptr));
        QVERIFY(!orvftdi::createWidget(r, orvftdi::ScanBackend(42), nullptr));
        r.backend = orvftdi::Unknown;
        QVERIFY(!r.createWidget(nullptr));
    }

    // The whole road on the fake driver: scan, factory, widgets closed.
    void widgetsFromDriverDevices()
    {
        FakeFtdiDriver driver;
        Device pro = device("DMX USB PRO", "EN0001");
        pro.labelReplies.insert(78, labelReply(78, 1, "DMX USB PRO"));
        driver.addDevice(pro);
        driver.addDevice(device("Open DMX USB", "OD1"));
        driver.addDevice(device("USB-DMX", "D1", 0x0403C850));

        const QList<FtdiUSBWidget *> widgets = orvftdi::widgets(nullptr, false);
        QList<int> types;
        for (FtdiUSBWidget *widget : widgets) {
            types << widget->type();
            QVERIFY(!widget->isOpen());
        }
        // Three devices give four widgets, because the Pro appears as output and as input.
        QCOMPARE(types, (QList<int>{FtdiUSBWidget::ProOutput, FtdiUSBWidget::ProInput, FtdiUSBWidget::OpenOutput,
                                    FtdiUSBWidget::Dmx4All}));
        QCOMPARE(widgets.at(2)->serial(), "OD1");
        // The widgets were created without a parent, so the test has to delete them. Their devices
        // follow in the flush below, while the driver still exists.
        qDeleteAll(widgets);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

ORV_TEST_MAIN(TestUsbWidgetScan)
#include "tst_usbwidgetscan.moc"
