/*
 * Checks the path from raw serial port facts to a list of DMX interfaces. The first tests feed
 * hand-made facts to the pure steps: sorting a port into a kind, deriving a key for it and making
 * slugs and labels. Later ones run these steps together, first through discoverSerialDescriptors,
 * then through a DmxInterfaceManager that merges the ports found with saved interfaces and owns
 * the back ends. An interface id is built from kind and key, so a change in either step shows up
 * again in the ids that the later tests expect.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "light/output/DmxInterface.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/DmxSerialDiscovery.h"

namespace {

// Negative ids mean that the port reports none. A null location becomes "/dev/" plus the port
// name, while an empty but non-null one stays empty; rows that need a port without a path
// therefore pass QStringLiteral("") and not QString().
SerialPortFacts port(const QString &name, const QString &description, const QString &manufacturer,
                     const QString &serial, int vid = -1, int pid = -1, const QString &location = QString())
{
    SerialPortFacts facts;
    facts.portName = name;
    facts.systemLocation = location.isNull() ? QStringLiteral("/dev/") + name : location;
    facts.description = description;
    facts.manufacturer = manufacturer;
    facts.serialNumber = serial;
    facts.hasVendorId = vid >= 0;
    // Without the clamp, -1 would wrap to 0xFFFF in the quint16. An absent id is stored as 0, and
    // hasVendorId tells it from a real one.
    facts.vendorId = quint16(std::max(vid, 0));
    facts.hasProductId = pid >= 0;
    facts.productId = quint16(std::max(pid, 0));
    return facts;
}

// The pointer returned points into the list passed in, so that list must outlive it unchanged. An
// unknown id gives null, which callers check before use.
const DmxInterfaceDescriptor *byId(const QList<DmxInterfaceDescriptor> &list, const QString &id)
{
    for (const DmxInterfaceDescriptor &d : list) {
        if (d.id == id)
            return &d;
    }
    return nullptr;
}

} // namespace

// Lets the struct travel through the QVariant behind the data columns. The macro has to stand
// outside any namespace and ahead of the addColumn and QFETCH calls that name the type.
Q_DECLARE_METATYPE(SerialPortFacts)

class TestDmxDiscovery : public QObject
{
    Q_OBJECT
private slots:
    // The rows show how the rules rank. A telling description decides first, then a looser
    // description backed by the manufacturer, and then the FTDI ids or a vendor text, which yield
    // no more than a candidate. Kinds are kept as int so that the column needs no metatype of its
    // own.
    void classification_data()
    {
        QTest::addColumn<SerialPortFacts>("facts");
        QTest::addColumn<int>("kind");
        const int pro = int(SerialPortKind::EnttecPro);
        const int open = int(SerialPortKind::OpenDmxUsb);
        const int candidate = int(SerialPortKind::Candidate);
        const int ignored = int(SerialPortKind::Ignored);
        QTest::newRow("pro by description") << port("a", "DMX USB PRO", "", "") << pro;
        QTest::newRow("pro, any case") << port("a", "Enttec dmx usb pro Mk2", "", "") << pro;
        QTest::newRow("usb pro of enttec") << port("a", "USB Pro", "ENTTEC", "") << pro;
        QTest::newRow("usb pro of someone else") << port("a", "USB Pro", "Acme", "") << ignored;
        // These are the same ids as in the "ftdi serial chip" row below, which ends as a
        // candidate: the description outranks them.
        QTest::newRow("open dmx by description") << port("a", "Open DMX USB", "", "", 0x0403, 0x6001) << open;
        QTest::newRow("opendmx of enttec") << port("a", "OpenDMX", "Enttec", "") << open;
        QTest::newRow("opendmx of someone else") << port("a", "OpenDMX", "Acme", "") << ignored;
        QTest::newRow("ftdi serial chip") << port("a", "USB Serial", "", "", 0x0403, 0x6001) << candidate;
        // A missing product id does not rule the port out. Only a product id that is present and
        // differs, as 0x6010 in the next row, takes away the weight of the vendor id.
        QTest::newRow("ftdi without product id") << port("a", "", "", "", 0x0403) << candidate;
        QTest::newRow("other ftdi product, plain texts") << port("a", "USB Serial", "", "", 0x0403, 0x6010) << ignored;
        // The product id speaks against this port as in the row above, but the manufacturer text
        // is enough on its own to keep it as a candidate.
        QTest::newRow("other ftdi product, ftdi text") << port("a", "", "FTDI", "", 0x0403, 0x6010) << candidate;
        QTest::newRow("enttec manufacturer only") << port("a", "Widget", "ENTTEC", "") << candidate;
        QTest::newRow("ftdi in description") << port("a", "ftdi adapter", "", "") << candidate;
        QTest::newRow("built-in serial port") << port("ttyS0", "", "", "") << ignored;
        QTest::newRow("arduino") << port("ttyACM0", "Arduino Uno", "Arduino", "123", 0x2341, 0x43) << ignored;
    }
    void classification()
    {
        QFETCH(SerialPortFacts, facts);
        QFETCH(int, kind);
        QCOMPARE(int(classifySerialPort(facts)), kind);
    }

    // The key comes from the serial number if that yields something, otherwise from vendor id,
    // product id and path. It has to stay the same between scans, since saved interfaces are
    // matched by ids that contain it.
    void stableKeys_data()
    {
        QTest::addColumn<SerialPortFacts>("facts");
        QTest::addColumn<QString>("key");
        QTest::newRow("enttec serial") << port("a", "", "", "EN123456") << "en123456";
        // The run "EN42" is cut out of the surrounding text and lowered; the slash ends it, so the
        // "b" is dropped.
        QTest::newRow("enttec serial inside text") << port("a", "", "", " xx-EN42/b ") << "en42";
        // With no EN number inside, the serial loses its separators and is lowered: "A7X-9_Q"
        // becomes "a7x9q".
        QTest::newRow("other serial compacted") << port("a", "", "", "A7X-9_Q") << "a7x9q";
        // Ids are written in hex without leading zeros, so 0x0403 gives "403". The slug of the
        // device path drops its leading symbols and leaves "com3".
        QTest::newRow("ftdi without serial")
            << port("COM3", "", "", "", 0x0403, 0x6001, QStringLiteral("\\\\.\\COM3")) << "403-6001-com3";
        // A serial of blanks counts as none, and an empty location hands over to the port name.
        QTest::newRow("no ids, port name")
            << port("ttyUSB0", "", "", "  ", -1, -1, QStringLiteral("")) << "novid-nopid-ttyusb0";
        QTest::newRow("nothing at all") << port("", "", "", "", -1, -1, QStringLiteral("")) << "novid-nopid-nopath";
        // Compacting this serial leaves nothing, so the key falls back to ids and path instead of
        // being empty.
        QTest::newRow("serial of symbols only")
            << port("x", "", "", "--//", 0x10c4, 0xea60, QStringLiteral("/dev/ttyUSB1")) << "10c4-ea60-dev-ttyusb1";
    }
    void stableKeys()
    {
        QFETCH(SerialPortFacts, facts);
        QFETCH(QString, key);
        QCOMPARE(stableSerialKey(facts), key);
    }

    // A run of other characters becomes one hyphen and hyphens at the ends are dropped. "É" is not
    // kept as a letter, so it turns into a leading separator and vanishes, leaving "lan-2".
    void slugAndLabels()
    {
        QCOMPARE(slugText(QStringLiteral("  /dev/Tty USB_0!! ")), QStringLiteral("dev-tty-usb-0"));
        QCOMPARE(slugText(QStringLiteral("---")), QString());
        QCOMPARE(slugText(QStringLiteral("Élan 2")), QStringLiteral("lan-2"));
        const QStringList labels{dmxProtocolLabel(0), dmxProtocolLabel(1), dmxProtocolLabel(2), dmxProtocolLabel(3),
                                 dmxProtocolLabel(4), dmxProtocolLabel(5), dmxProtocolLabel(-1)};
        QCOMPARE(labels, QStringList({"Virtual", "Open DMX USB", "Enttec Pro", "ArtNet", "sACN", "DMX", "DMX"}));
    }

    void discoveryBuildsOneDescriptorPerDevice()
    {
        LogCapture capture;
        const QList<DmxInterfaceDescriptor> found = discoverSerialDescriptors({
            port("ttyUSB0", " DMX USB PRO ", " ENTTEC ", "EN111", 0x0403, 0x6001),
            port("ttyS0", "", "", ""),
            port("ttyUSB1", "Open DMX USB", "", "EN222", 0x0403, 0x6001),
            port("ttyUSB2", "", "FTDI", "", 0x0403, 0x6001),
            port("ttyUSB3", "DMX USB PRO", "", "EN111"), // the same device seen twice
        });
        // Five ports give three descriptors: ttyS0 is ignored, and ttyUSB3 yields the same id as
        // ttyUSB0 because kind and serial agree. The first port seen wins, hence the /dev/ttyUSB0
        // location below.
        QCOMPARE(found.size(), 3);
        const DmxInterfaceDescriptor &pro = found.at(0);
        QCOMPARE(pro.id, QStringLiteral("serial:enttecpro:en111"));
        QCOMPARE(pro.name, QStringLiteral("Enttec DMX USB Pro"));
        QCOMPARE(pro.statusText, QStringLiteral("Available"));
        QCOMPARE(pro.protocolType, 2);
        QCOMPARE(pro.location, QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(pro.targetSerialPort, QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(pro.description, QStringLiteral("DMX USB PRO"));
        QCOMPARE(pro.manufacturer, QStringLiteral("ENTTEC"));
        QCOMPARE(pro.vendorId, quint16(0x0403));
        QCOMPARE(pro.origin, int(DmxInterfaceOrigin::Detected));
        QVERIFY(pro.available && pro.connected && !pro.enabled && !pro.requiresConfirmation);
        QCOMPARE(found.at(1).id, QStringLiteral("serial:opendmxusb:en222"));
        QCOMPARE(found.at(1).protocolType, 1);
        const DmxInterfaceDescriptor &candidate = found.at(2);
        // This port has no serial, so its id carries the key made of ids and path. Plugged in
        // elsewhere, it would get another id.
        QCOMPARE(candidate.id, QStringLiteral("serial:opendmxcandidate:403-6001-dev-ttyusb2"));
        QCOMPARE(candidate.name, QStringLiteral("Open DMX Candidate"));
        QCOMPARE(candidate.model, QStringLiteral("OpenDmxCandidate"));
        QCOMPARE(candidate.statusText, QStringLiteral("Confirmation required"));
        QCOMPARE(candidate.protocolType, 5);
        QVERIFY(candidate.requiresConfirmation);
        QCOMPARE(candidate.origin, int(DmxInterfaceOrigin::Candidate));
        const QStringList info = capture.lines(QtInfoMsg);
        // The count is taken before filtering, so it includes the ignored port and the duplicate.
        QVERIFY(info.contains(QStringLiteral("[DMX Rescan] serial ports found=5")));
        QVERIFY(info.contains(QStringLiteral(
            "[DMX Rescan] port=ttyUSB0 description=DMX USB PRO manufacturer=ENTTEC serial=EN111 vid=403 pid=6001")));
        QVERIFY(info.contains(QStringLiteral("[DMX Rescan] port=ttyS0 description= manufacturer= serial= vid=- pid=-")));
        QVERIFY(info.contains(QStringLiteral(
            "[DMX Discovery] accepted physical interface id=serial:enttecpro:en111 supportedDirections=Input,Output")));
        QVERIFY(info.contains(QStringLiteral("[DMX Discovery] accepted protocol=OpenDmxUsb stableId=serial:opendmxusb:en222")));
    }

    // A rescan lists the devices present, restores the saved interfaces it did
    // not find and builds back ends for the network ones.
    void rescanRestoresSavedInterfaces()
    {
        DmxInterfaceManager manager;
        // With the port list fixed here, the expected ids and the count of two do not depend on
        // the machine running the test.
        manager.setSerialPortsForTesting({port("ttyUSB0", "DMX USB PRO", "ENTTEC", "EN111", 0x0403, 0x6001),
                                          port("ttyUSB2", "", "FTDI", "", 0x0403, 0x6001)});
        DmxInterfaceDescriptor artNet;
        artNet.id = QStringLiteral("artnet:stage");
        artNet.name = QStringLiteral("Stage node");
        artNet.protocolType = 3;
        artNet.targetAddress = QStringLiteral("127.0.0.1");
        artNet.targetPort = 6454;
        // Lies above the highest universe, so the restored interface must come back with 32768.
        artNet.universe = 40000;
        manager.storeConfigFromDescriptor(artNet);
        DmxInterfaceDescriptor usb;
        usb.id = QStringLiteral("serial:opendmxusb:en999");
        usb.protocolType = 1;
        usb.enabled = true;
        manager.storeConfigFromDescriptor(usb);
        DmxInterfaceDescriptor inferred;
        // The protocol is saved as 5, unknown, and has to be inferred from the "sACN" prefix of
        // the id. The "mystery" entry below has no such hint and stays without a back end.
        inferred.id = QStringLiteral("sACN:hall");
        inferred.protocolType = 5;
        inferred.targetPort = 5568;
        manager.storeConfigFromDescriptor(inferred);
        DmxInterfaceDescriptor unknown;
        unknown.id = QStringLiteral("mystery:1");
        unknown.protocolType = 5;
        manager.storeConfigFromDescriptor(unknown);

        LogCapture capture;
        // The byId pointers below point into this list, so it must stay alive and unmodified until
        // the last of them is read.
        const QList<DmxInterfaceDescriptor> listed = manager.rescan();
        const DmxInterfaceDescriptor *pro = byId(listed, QStringLiteral("serial:enttecpro:en111"));
        QVERIFY(pro);
        QVERIFY(manager.interfaceForId(pro->id));
        const DmxInterfaceDescriptor *candidate = byId(listed, QStringLiteral("serial:opendmxcandidate:403-6001-dev-ttyusb2"));
        QVERIFY(candidate);
        QVERIFY(!manager.interfaceForId(candidate->id)); // no back end until confirmed

        const DmxInterfaceDescriptor *node = byId(listed, QStringLiteral("artnet:stage"));
        QVERIFY(node);
        QCOMPARE(node->targetPort, 6454);
        QCOMPARE(node->universe, 32768);
        QCOMPARE(node->origin, int(DmxInterfaceOrigin::NetworkConfigured));
        QVERIFY(manager.interfaceForId(node->id));

        const DmxInterfaceDescriptor *missing = byId(listed, QStringLiteral("serial:opendmxusb:en999"));
        QVERIFY(missing);
        QCOMPARE(missing->origin, int(DmxInterfaceOrigin::SavedMissing));
        // No name was saved, so the listed one is derived from the protocol.
        QCOMPARE(missing->name, QStringLiteral("Open DMX USB"));
        QCOMPARE(missing->statusText, QStringLiteral("Deconnectee"));
        QCOMPARE(missing->lastError, QStringLiteral("Materiel absent"));
        // It was saved as enabled, yet an absent device is listed as disabled.
        QVERIFY(!missing->available && !missing->enabled);
        QVERIFY(!manager.interfaceForId(missing->id));

        const DmxInterfaceDescriptor *hall = byId(listed, QStringLiteral("sACN:hall"));
        QVERIFY(hall);
        QCOMPARE(hall->protocolType, 4);
        QCOMPARE(hall->targetPort, 5568);
        const DmxInterfaceDescriptor *mystery = byId(listed, QStringLiteral("mystery:1"));
        QVERIFY(mystery);
        QVERIFY(!manager.interfaceForId(mystery->id));
        QVERIFY(capture.warnings().contains(
            QStringLiteral("[DmxInterfaceManager] skip saved interface with unknown protocol \"mystery:1\"")));

        const QStringList info = capture.lines(QtInfoMsg);
        // Counts the Pro and the candidate; the saved device that is absent is not included.
        QVERIFY(info.contains(QStringLiteral("[DMX Discovery] usb available count=2")));
        QVERIFY(info.contains(QStringLiteral("[DMX Discovery] saved missing id=serial:opendmxusb:en999 protocol=OpenDmxUsb")));

        // The configured network back end survives the next rescan as is.
        DmxInterface *nodeBackEnd = manager.interfaceForId(QStringLiteral("artnet:stage"));
        manager.rescan();
        // Compares pointers, not contents: code that holds the back end across a rescan must not
        // be left with a deleted object.
        QCOMPARE(manager.interfaceForId(QStringLiteral("artnet:stage")), nodeBackEnd);
    }
};

ORV_TEST_MAIN(TestDmxDiscovery)
#include "tst_dmxdiscovery.moc"
