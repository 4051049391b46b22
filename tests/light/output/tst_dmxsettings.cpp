/*
 * Exercises how the DMX settings of a project file, and those of the older QSettings group, become
 * records, routes and back ends in a DmxInterfaceManager, and how they are written back. Most
 * tests build JSON, load it into a new manager, then compare the saved JSON, the route texts, the
 * log or the back ends with what is expected. A project load ends with a rescan, so tests that
 * depend on hardware set the serial port list before loading. The older group is only read: no
 * rescan, no back end and no signal follow. Process-wide state, such as QSettings, log filter
 * rules and the permitted serial port, is put back by the test that changed it.
 */
#include "OrvTest.h"

#include "FakeDmxInterface.h"
#include "LogCapture.h"
#include "PseudoTerminal.h"
#include "light/output/ArtNetDmxInterface.h"
#include "light/output/DmxInterfaceConfig.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/DmxSerialDiscovery.h"
#include "light/output/SacnDmxInterface.h"
#include "light/output/SerialPortAccess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QUdpSocket>

#include <optional>

namespace {

const QString Loopback = QStringLiteral("127.0.0.1");
// Lower-case form of the vendor and product ids and the device path of candidatePort(): 0x0403 and
// 0x6001 give 403-6001, and /dev/ttyUSB7 gives dev-ttyusb7. Changing one of those facts changes
// the id that discovery lists.
const QString CandidateId = QStringLiteral("serial:opendmxcandidate:403-6001-dev-ttyusb7");

// The serial number decides the interface id, so EN123456 is found as serial:enttecpro:en123456.
// The location is a parameter because tests pass the path of a pseudo terminal, which the back end
// can really open; the port name stays ttyUSB0 regardless.
SerialPortFacts proPort(const QString &location, const QString &serial)
{
    SerialPortFacts facts;
    facts.portName = QStringLiteral("ttyUSB0");
    facts.systemLocation = location;
    facts.description = QStringLiteral("DMX USB PRO");
    facts.manufacturer = QStringLiteral("ENTTEC");
    facts.serialNumber = serial;
    facts.hasVendorId = facts.hasProductId = true;
    facts.vendorId = 0x0403;
    facts.productId = 0x6001;
    return facts;
}

// An FTDI chip without serial number: discovery lists it as CandidateId.
SerialPortFacts candidatePort()
{
    SerialPortFacts facts;
    facts.portName = QStringLiteral("ttyUSB7");
    facts.systemLocation = QStringLiteral("/dev/ttyUSB7");
    facts.manufacturer = QStringLiteral("FTDI");
    facts.hasVendorId = facts.hasProductId = true;
    facts.vendorId = 0x0403;
    facts.productId = 0x6001;
    return facts;
}

// The interface object as written, with the given keys replacing the
// values of a record that holds only defaults.
QJsonObject savedRecord(const QJsonObject &changes)
{
    // These are the values a load gives to keys that are missing, and they have to name each key
    // the manager writes, since callers compare the complete object. A key added to the saved
    // format must be added here too.
    QJsonObject record{{"id", ""},
                       {"name", ""},
                       {"enabled", false},
                       {"universe", 1},
                       {"directionMode", "Output"},
                       {"protocolType", "Unknown"},
                       {"refreshRate", 40},
                       {"targetAddress", ""},
                       {"targetPort", 0},
                       {"targetSerialPort", ""},
                       {"inputEnabled", false},
                       {"outputEnabled", true},
                       {"reconnectOnReturn", false}};
    // insert() replaces the value of a key that is already there, so a row needs to list only what
    // differs from the defaults.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

// Returns the first element with this id, or an empty object when there is none. Comparing the
// result with a full record therefore also fails if the record was saved under a different id.
QJsonObject savedInterface(const QJsonObject &dmx, const QString &id)
{
    for (const QJsonValue &value : dmx.value(QLatin1String("interfaces")).toArray()) {
        if (value.toObject().value(QLatin1String("id")).toString() == id)
            return value.toObject();
    }
    return {};
}

// Keeps the order of the file, so comparing the result with a list also checks that interfaces are
// written sorted by id.
QStringList savedIds(const QJsonObject &dmx)
{
    QStringList ids;
    for (const QJsonValue &value : dmx.value(QLatin1String("interfaces")).toArray())
        ids.append(value.toObject().value(QLatin1String("id")).toString());
    return ids;
}

// Puts a route on one line so that a failed comparison is readable, for example "3 artnet:front
// out=-1 art=0.1.7 Output". The enabled flag is not part of the text; tests that care about it
// check it separately.
QString routeText(const DmxUniverseRoute &r)
{
    // Each arg() call fills the lowest numbered marker still left, so the calls must stay in the
    // order of the markers.
    return QStringLiteral("%1 %2 out=%3 art=%4.%5.%6 %7")
        .arg(r.universe)
        .arg(r.interfaceId)
        .arg(r.outputIndex)
        .arg(r.artNetNet)
        .arg(r.artNetSubnet)
        .arg(r.artNetUniverse)
        .arg(r.mode);
}

QStringList routeTexts(const QList<DmxUniverseRoute> &routes)
{
    QStringList texts;
    for (const DmxUniverseRoute &r : routes)
        texts.append(routeText(r));
    return texts;
}

// A copy: the lists are often temporaries.
std::optional<DmxInterfaceDescriptor> listed(const QList<DmxInterfaceDescriptor> &list, const QString &id)
{
    // An id that is not listed gives nullopt, which lets tests check presence and absence with the
    // same call. Dereference the result only after such a check.
    for (const DmxInterfaceDescriptor &d : list) {
        if (d.id == id)
            return d;
    }
    return std::nullopt;
}

// A distinct pattern per universe.
QByteArray patternOf(int universe)
{
    // Byte i is (i * 7 + universe * 11) modulo 256, so universe 2 starts 22, 29, 36 and universe 5
    // starts 55, 62, 69. Since 11 is odd, two universes share a pattern only if their numbers
    // differ by a multiple of 256.
    QByteArray data(Orvalis::Light::DmxUniverse::ChannelCount, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 7 + universe * 11) & 0xFF);
    return data;
}

// Fills a universe with the bytes of patternOf(), so that a received payload can be compared
// directly with the array for the same number.
Orvalis::Light::DmxUniverse universeOf(int universe)
{
    Orvalis::Light::DmxUniverse values(universe);
    const QByteArray data = patternOf(universe);
    // Channels count from 1 and the byte array from 0: channel 1 takes byte 0.
    for (int ch = 1; ch <= data.size(); ++ch)
        values.setChannel(ch, quint8(data.at(ch - 1)));
    return values;
}

// Searches by type only, as the timer is reached without an accessor. It relies on the reconnect
// timer being the one QTimer found below the manager; a second timer there could make the
// isActive() checks look at the wrong object.
QTimer *reconnectTimer(DmxInterfaceManager &manager)
{
    return manager.findChild<QTimer *>();
}

// deleteLater() only posts an event, which normally waits for the event loop. Sending the
// DeferredDelete events by hand, with no receiver given so that they go out for all objects, lets
// a test check the deletion at a known point.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// QJsonObject keeps its keys sorted, so equal objects give equal text in whatever order they were
// filled, and a failed comparison shows the JSON itself.
QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its rows. The class has no data members: a test creates its own manager and shares
// nothing with the others except process-wide state.
class TestDmxSettings : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so the names are in place before a default-constructed
    // QSettings is used.
    void initTestCase()
    {
        // The older settings group is written here: never the user's.
        QCoreApplication::setOrganizationName(QStringLiteral("OrvalisTests"));
        // Organization and application name together choose the storage that QSettings opens
        // without arguments.
        QCoreApplication::setApplicationName(QStringLiteral("tst_dmxsettings"));
    }

    // Name and port are columns because some older ids cannot be mapped from the id alone. An
    // empty expected value means that the record cannot be assigned to an interface.
    void idMapping_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("expected");
        // Current forms stay as they are, whatever name and port say.
        QTest::newRow("enttec pro") << "serial:enttecpro:en123456" << "Pro EN999" << "/dev/ttyUSB0"
                                    << "serial:enttecpro:en123456";
        // The form without a serial number is built from vendor, product and port. It is already
        // current and has to pass through untouched.
        QTest::newRow("open dmx without serial") << "serial:opendmxusb:403-6001-com3" << "Open DMX" << "COM3"
                                                 << "serial:opendmxusb:403-6001-com3";
        QTest::newRow("candidate") << CandidateId << "Open DMX Candidate" << "/dev/ttyUSB7" << CandidateId;
        QTest::newRow("art-net, trimmed") << "  artnet:front " << "" << "" << "artnet:front";
        // The scheme is recognized in any letter case, but the id is returned as written rather
        // than lower-cased.
        QTest::newRow("sacn, any case") << "sACN:hall" << "" << "" << "sACN:hall";
        QTest::newRow("virtual") << "virtual:test" << "" << "" << "virtual:test";
        // Older forms.
        QTest::newRow("pro used as input") << "historical:enttecprorx:COM4 EN012345" << "Pro" << ""
                                           << "serial:enttecpro:en012345";
        // The serial number becomes the lower-case last part of the id. In the row above, the COM4
        // in front of the serial is dropped.
        QTest::newRow("pro") << "historical:enttecpro:EN000777" << "" << "" << "serial:enttecpro:en000777";
        // COM2 is not a serial number, so the name is searched as well: "Desk EN4711" supplies
        // en4711.
        QTest::newRow("pro, serial in the name") << "historical:enttecpro:COM2" << "Desk EN4711" << ""
                                                 << "serial:enttecpro:en4711";
        // A device marked unknown maps to an empty id even though the name says Pro; the loader
        // skips such records.
        QTest::newRow("unknown device") << "historical:unknown:COM9" << "Pro" << "" << "";
        // Only the known historical device kinds are converted. Another one stays as it is, so its
        // settings are not lost.
        QTest::newRow("other historical form") << "historical:midi:1" << "" << "" << "historical:midi:1";
        QTest::newRow("legacy open dmx") << "OpenDMX-EN42" << "" << "" << "serial:opendmxusb:en42";
        // With no serial number to use, the text itself becomes the last part, lower-cased and
        // with the space removed: "enttecopen 1" gives enttecopen1.
        QTest::newRow("legacy enttec open") << "enttecopen 1" << "" << "" << "serial:opendmxusb:enttecopen1";
        // Without a serial, id, name and port are joined, keeping only letters and digits in lower
        // case: EnttecPro:COM3, Stage and /dev/ttyUSB0 give enttecprocom3stagedevttyusb0. Renaming
        // such a record before its first conversion would give it another id.
        QTest::newRow("legacy pro without serial") << "EnttecPro:COM3" << "Stage" << "/dev/ttyUSB0"
                                                   << "serial:enttecpro:enttecprocom3stagedevttyusb0";
        QTest::newRow("unrelated") << "mystery:1" << "" << "" << "mystery:1";
        QTest::newRow("blank") << "   " << "" << "" << "";
    }
    void idMapping()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, port);
        QFETCH(QString, expected);
        DmxInterfaceConfig record;
        record.id = id;
        record.name = name;
        record.targetSerialPort = port;
        const QString mapped = normalizeInterfaceId(record);
        QCOMPARE(mapped, expected);
        // Mapping is stable: a mapped id maps onto itself.
        record.id = mapped;
        // Name and port are still set on this second pass, so it also shows that they are not
        // appended again. Otherwise an id could grow with each load and save, and routes would
        // lose their interface.
        QCOMPARE(normalizeInterfaceId(record), mapped);
    }

    // One interface element, loaded and saved again. Its id is also listed
    // as deleted, so that the closing rescan leaves the record as it was
    // read.
    void recordReadAndWritten_data()
    {
        // A row gives the element as read, the complete object expected back and the expected
        // error text. An empty error means that the load must return true.
        QTest::addColumn<QJsonObject>("element");
        QTest::addColumn<QJsonObject>("saved");
        QTest::addColumn<QString>("error");
        const QString noError;
        QTest::newRow("missing keys") << QJsonObject{{"id", "mystery:a"}} << savedRecord({{"id", "mystery:a"}})
                                      << noError;
        // Universe, target and port of the wrong type are refused (see
        // badSettingsAreRefused).
        QTest::newRow("wrong types read as defaults")
            << QJsonObject{{"id", "mystery:t"}, {"name", 5}, {"enabled", "yes"}}
            << savedRecord({{"id", "mystery:t"}}) << noError;
        // Ids are trimmed on reading. The untrimmed id in the deleted list must still match this
        // record, so that list is trimmed too.
        QTest::newRow("id trimmed") << QJsonObject{{"id", "  artnet:front  "}, {"protocolType", "ArtNet"}}
                                    << savedRecord({{"id", "artnet:front"}, {"protocolType", "ArtNet"}}) << noError;
        // Without explicit flags the direction sets them: InputOutput turns input on and leaves
        // output on.
        QTest::newRow("both directions")
            << QJsonObject{{"id", "mystery:b"}, {"directionMode", "InputOutput"}}
            << savedRecord({{"id", "mystery:b"}, {"directionMode", "InputOutput"}, {"inputEnabled", true}})
            << noError;
        // The direction is read in any letter case and written in its canonical spelling, "input"
        // as "Input", with the flags following it.
        QTest::newRow("input only")
            << QJsonObject{{"id", "mystery:i"}, {"directionMode", "input"}}
            << savedRecord({{"id", "mystery:i"}, {"directionMode", "Input"}, {"inputEnabled", true},
                            {"outputEnabled", false}})
            << noError;
        // Flags present in the file win over those derived from the direction, so a record with
        // direction Output may have output off.
        QTest::newRow("flags as written")
            << QJsonObject{{"id", "mystery:f"}, {"inputEnabled", true}, {"outputEnabled", false}}
            << savedRecord({{"id", "mystery:f"}, {"inputEnabled", true}, {"outputEnabled", false}}) << noError;
        // An unreadable direction or protocol falls back to its default without an error, unlike a
        // bad universe, target or port.
        QTest::newRow("unknown direction is output")
            << QJsonObject{{"id", "mystery:d"}, {"directionMode", "Sideways"}} << savedRecord({{"id", "mystery:d"}})
            << noError;
        QTest::newRow("unknown protocol")
            << QJsonObject{{"id", "mystery:p"}, {"protocolType", "Laser"}} << savedRecord({{"id", "mystery:p"}})
            << noError;
        // For a USB interface, enabled implies waiting for the device: reconnectOnReturn becomes
        // true although the key is missing.
        QTest::newRow("enabled open dmx waits for its device")
            << QJsonObject{{"id", "serial:opendmxusb:en1"}, {"protocolType", "OpenDmxUsb"}, {"enabled", true}}
            << savedRecord({{"id", "serial:opendmxusb:en1"}, {"protocolType", "OpenDmxUsb"}, {"enabled", true},
                            {"reconnectOnReturn", true}})
            << noError;
        // The USB rule also overrides a false that is written in the file. Compare the Art-Net row
        // further down, where an explicit false is kept.
        QTest::newRow("enabled pro, reconnect written false")
            << QJsonObject{{"id", "serial:enttecpro:en2"}, {"protocolType", "EnttecPro"}, {"enabled", true},
                           {"reconnectOnReturn", false}}
            << savedRecord({{"id", "serial:enttecpro:en2"}, {"protocolType", "EnttecPro"}, {"enabled", true},
                            {"reconnectOnReturn", true}})
            << noError;
        // For a network interface, a missing reconnect key takes the value of enabled; it is a
        // default here, not a rule.
        QTest::newRow("art-net reconnect follows enabled")
            << QJsonObject{{"id", "artnet:a"}, {"protocolType", "ArtNet"}, {"enabled", true}}
            << savedRecord({{"id", "artnet:a"}, {"protocolType", "ArtNet"}, {"enabled", true},
                            {"reconnectOnReturn", true}})
            << noError;
        QTest::newRow("art-net enabled without reconnect")
            << QJsonObject{{"id", "artnet:c"}, {"protocolType", "ArtNet"}, {"enabled", true},
                           {"reconnectOnReturn", false}}
            << savedRecord({{"id", "artnet:c"}, {"protocolType", "ArtNet"}, {"enabled", true}}) << noError;
        // Saving: a USB interface waiting for its device is written enabled.
        QTest::newRow("waiting pro saved as enabled")
            << QJsonObject{{"id", "serial:enttecpro:en9"}, {"protocolType", "EnttecPro"}, {"enabled", false},
                           {"reconnectOnReturn", true}}
            << savedRecord({{"id", "serial:enttecpro:en9"}, {"protocolType", "EnttecPro"}, {"enabled", true},
                            {"reconnectOnReturn", true}})
            << noError;
        // Outside USB, a pending reconnect does not turn enabled on when saving, so the pair false
        // and true survives the round trip.
        QTest::newRow("art-net keeps both flags")
            << QJsonObject{{"id", "artnet:b"}, {"protocolType", "ArtNet"}, {"enabled", false},
                           {"reconnectOnReturn", true}}
            << savedRecord({{"id", "artnet:b"}, {"protocolType", "ArtNet"}, {"reconnectOnReturn", true}}) << noError;
        QTest::newRow("virtual keeps both flags")
            << QJsonObject{{"id", "virtual:two"}, {"protocolType", "Virtual"}, {"reconnectOnReturn", true}}
            << savedRecord({{"id", "virtual:two"}, {"protocolType", "Virtual"}, {"reconnectOnReturn", true}})
            << noError;
        // Universes run from 1 to 32768. A number outside is reported and the record keeps the
        // nearest bound, here 1.
        QTest::newRow("universe 0") << QJsonObject{{"id", "mystery:u"}, {"universe", 0}}
                                    << savedRecord({{"id", "mystery:u"}})
                                    << "Invalid DMX universe for interface mystery:u";
        // The upper bound applies in the same way: 40000 is stored as 32768, still with an error.
        QTest::newRow("universe 40000") << QJsonObject{{"id", "mystery:u"}, {"universe", 40000}}
                                        << savedRecord({{"id", "mystery:u"}, {"universe", 32768}})
                                        << "Invalid DMX universe for interface mystery:u";
        // This value does not fit a 32-bit integer. It has to be limited before it is converted,
        // so that it ends at 1 like other values that are too low.
        QTest::newRow("universe far out of range") << QJsonObject{{"id", "mystery:u"}, {"universe", -1e12}}
                                                   << savedRecord({{"id", "mystery:u"}})
                                                   << "Invalid DMX universe for interface mystery:u";
        // The id is mapped before the universe is checked, so the text names the id the user will
        // find in the list. The mapping also fills in the protocol, which the element does not
        // give.
        QTest::newRow("universe error names the new id")
            << QJsonObject{{"id", "historical:enttecpro:EN5"}, {"universe", 0}}
            << savedRecord({{"id", "serial:enttecpro:en5"}, {"protocolType", "EnttecPro"}})
            << "Invalid DMX universe for interface serial:enttecpro:en5";
        // Zero is accepted as a refresh rate; only a missing or unreadable one becomes 40.
        QTest::newRow("refresh rate 0 kept") << QJsonObject{{"id", "mystery:r"}, {"refreshRate", 0}}
                                             << savedRecord({{"id", "mystery:r"}, {"refreshRate", 0}}) << noError;
        // Uses values that differ from the defaults for name, universe, protocol, rate, address
        // and ports, so that a key lost while reading or writing cannot hide behind its default.
        QTest::newRow("every value written back")
            << QJsonObject{{"id", "sacn:hall"},          {"name", "Hall"},
                           {"enabled", false},           {"universe", 12},
                           {"directionMode", "Output"},  {"protocolType", "sACN"},
                           {"refreshRate", 25},          {"targetAddress", Loopback},
                           {"targetPort", 5570},         {"targetSerialPort", "none"},
                           {"inputEnabled", false},      {"outputEnabled", true},
                           {"reconnectOnReturn", false}}
            << savedRecord({{"id", "sacn:hall"},
                            {"name", "Hall"},
                            {"universe", 12},
                            {"protocolType", "sACN"},
                            {"refreshRate", 25},
                            {"targetAddress", Loopback},
                            {"targetPort", 5570},
                            {"targetSerialPort", "none"}})
            << noError;
        // 70000 exceeds the 16-bit maximum of 65535. It is not wrapped to 4464 but refused,
        // leaving the stored port at 0. The artnet: prefix is enough for the Art-Net check
        // although no protocol is given.
        QTest::newRow("port beyond 16 bits") << QJsonObject{{"id", "artnet:p"}, {"targetPort", 70000}}
                                             << savedRecord({{"id", "artnet:p"}}) << "Port ArtNet invalide: 70000";
        // This older form stands for a Pro that receives, so the mapping sets direction Input and
        // protocol EnttecPro. The two flags are not touched by the mapping and keep their
        // defaults.
        QTest::newRow("pro used as input")
            << QJsonObject{{"id", "historical:enttecprorx:COM4 EN012345"}, {"name", "Pro"}, {"enabled", true}}
            << savedRecord({{"id", "serial:enttecpro:en012345"}, {"name", "Pro"}, {"enabled", true},
                            {"directionMode", "Input"}, {"protocolType", "EnttecPro"}, {"reconnectOnReturn", true}})
            << noError;
        // The older id decides the direction, which becomes Output. The flags still come from the
        // direction key in the element, so Input there gives input on and output off.
        QTest::newRow("historical pro is an output")
            << QJsonObject{{"id", "historical:enttecpro:EN000777"}, {"directionMode", "Input"}}
            << savedRecord({{"id", "serial:enttecpro:en000777"}, {"protocolType", "EnttecPro"},
                            {"inputEnabled", true}, {"outputEnabled", false}})
            << noError;
    }
    void recordReadAndWritten()
    {
        QFETCH(QJsonObject, element);
        QFETCH(QJsonObject, saved);
        QFETCH(QString, error);
        DmxInterfaceManager manager;
        // An empty list replaces the real ports of the machine, so a plugged-in adapter cannot
        // change the result.
        manager.setSerialPortsForTesting({});
        const QJsonObject dmx{{"version", 1},
                              {"interfaces", QJsonArray{element}},
                              {"deletedInterfaceIds", QJsonArray{element.value(QLatin1String("id"))}}};

        // Texts already in the list are not this load's.
        QStringList errors{QStringLiteral("earlier")};
        // The return value tells whether this load found errors. It must be true for a clean
        // section even though the list already holds a text.
        QCOMPARE(manager.loadProjectSettings(dmx, &errors), error.isEmpty());
        QStringList expectedErrors{QStringLiteral("earlier")};
        if (!error.isEmpty())
            expectedErrors.append(error);
        QCOMPARE(errors, expectedErrors);

        const QString id = saved.value(QLatin1String("id")).toString();
        const QJsonObject written = manager.saveProjectSettings();
        // Looks up the record by its expected, mapped id; a record stored under another id gives
        // an empty object and fails here.
        QCOMPARE(jsonText(savedInterface(written, id)), jsonText(saved));
        // The stored record keeps its own flags; only the file carries the
        // USB rule.
        const DmxInterfaceConfig record = manager.interfaceConfig(id);
        QCOMPARE(record.reconnectOnReturn, saved.value(QLatin1String("reconnectOnReturn")).toBool());
        // USB records are left out because their enabled flag may differ from the file: a waiting
        // Pro stored as disabled is written as enabled.
        if (!isUsbId(id))
            QCOMPARE(record.enabled, saved.value(QLatin1String("enabled")).toBool());

        // Without an error list the result is the same.
        QCOMPARE(manager.loadProjectSettings(dmx, nullptr), error.isEmpty());
    }

    // Saved Art-Net, USB, candidate and virtual interfaces come back with
    // their routes; loading what was saved and saving again changes no id.
    void savedInterfacesComeBackUnchanged()
    {
        // The pseudo terminal gives the Pro back end a serial port that exists and can be opened
        // without hardware. It must outlive the managers that use it.
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        allowSerialPortForTesting(pty.path());
        const QString usbId = QStringLiteral("serial:enttecpro:en123456");
        // Both devices are reported as plugged in. The first has the serial number in usbId, so
        // the saved record and the detected device meet under one id.
        const QList<SerialPortFacts> ports{proPort(pty.path(), QStringLiteral("EN123456")), candidatePort()};
        // artnet:old appears as an interface, as a route target and as deleted, to show which of
        // the three survive. The Pro has two routes, of which universe 6 is not its own universe.
        const QJsonObject file{
            {"version", 1},
            {"interfaces",
             QJsonArray{
                 QJsonObject{{"id", "artnet:front"}, {"name", "Front"}, {"enabled", true}, {"universe", 3},
                             {"protocolType", "ArtNet"}, {"targetAddress", Loopback}, {"targetPort", 6454}},
                 QJsonObject{{"id", usbId}, {"name", "Pro"}, {"enabled", true}, {"universe", 2},
                             {"protocolType", "EnttecPro"}, {"targetSerialPort", pty.path()}},
                 QJsonObject{{"id", CandidateId}, {"universe", 5}},
                 QJsonObject{{"id", "virtual:test"}, {"protocolType", "Virtual"}, {"enabled", true}, {"universe", 4}},
                 QJsonObject{{"id", "artnet:old"}, {"protocolType", "ArtNet"}, {"targetAddress", Loopback}},
             }},
            {"universeRouting",
             QJsonArray{
                 QJsonObject{{"universe", 3}, {"interfaceId", "artnet:front"}, {"artNetSubnet", 1}, {"artNetUniverse", 7}},
                 QJsonObject{{"universe", 2}, {"interfaceId", usbId}},
                 QJsonObject{{"universe", 6}, {"interfaceId", usbId}},
                 QJsonObject{{"universe", 4}, {"interfaceId", "virtual:test"}},
                 QJsonObject{{"universe", 5}, {"interfaceId", CandidateId}},
                 QJsonObject{{"universe", 7}, {"interfaceId", "artnet:old"}},
             }},
            {"deletedInterfaceIds", QJsonArray{"serial:opendmxusb:en5", "artnet:old"}}};

        // Declared outside the block so that the first manager is gone, with its serial port
        // closed, before the second one opens the same port.
        QJsonObject first;
        {
            DmxInterfaceManager manager;
            // Must come before the load, because the rescan at its end already uses this list.
            manager.setSerialPortsForTesting(ports);
            QStringList errors;
            QVERIFY(manager.loadProjectSettings(file, &errors));
            QVERIFY(errors.isEmpty());

            const QList<DmxInterfaceDescriptor> known = manager.interfaces();
            DmxInterface *artNet = manager.interfaceForId(QStringLiteral("artnet:front"));
            QVERIFY(artNet && artNet->isOpen());
            QCOMPARE(artNet->descriptor().universe, 3);
            DmxInterface *usb = manager.interfaceForId(usbId);
            QVERIFY2(usb && usb->isOpen(), usb ? qPrintable(usb->lastError()) : "no back end");
            QVERIFY(listed(known, usbId));
            // Detected rather than SavedMissing shows that the saved record was joined with the
            // device found in the port list.
            QCOMPARE(listed(known, usbId)->origin, int(DmxInterfaceOrigin::Detected));
            DmxInterface *virtualTest = manager.interfaceForId(QStringLiteral("virtual:test"));
            QVERIFY(virtualTest && virtualTest->isOpen());
            QCOMPARE(virtualTest->descriptor().universe, 4);
            QVERIFY(listed(known, CandidateId));
            // Deleted stays deleted, with its settings kept for the file.
            QVERIFY(!listed(known, QStringLiteral("artnet:old")));
            QVERIFY(!manager.interfaceForId(QStringLiteral("artnet:old")));

            // The list is sorted by universe, and the route to the deleted artnet:old is gone. An
            // address not given is derived from universe - 1, so universe 6 gives 0.0.5. Universe
            // 3 keeps its written 1 and 7, with net 0.
            QCOMPARE(routeTexts(manager.routes()),
                     QStringList({"2 serial:enttecpro:en123456 out=-1 art=0.0.1 Output",
                                  "3 artnet:front out=-1 art=0.1.7 Output",
                                  "4 virtual:test out=-1 art=0.0.3 Output",
                                  "5 serial:opendmxcandidate:403-6001-dev-ttyusb7 out=-1 art=0.0.4 Output",
                                  "6 serial:enttecpro:en123456 out=-1 art=0.0.5 Output"}));
            // routeText() leaves out the enabled flag, so it is checked here for an Art-Net route
            // and for the second route of the Pro.
            QVERIFY(manager.configuredRoutesForUniverse(3).constFirst().enabled);
            QVERIFY(manager.configuredRoutesForUniverse(6).constFirst().enabled);

            // A rescan merges saved records with detected devices again; a deleted interface must
            // not come back through it.
            manager.rescan();
            QVERIFY(!listed(manager.interfaces(), QStringLiteral("artnet:old")));
            first = manager.saveProjectSettings();
        }
        // Completes deletions the first manager may have left queued, before another manager opens
        // the same port.
        runDeferredDeletes();
        // The settings of artnet:old are still written although it is not listed, so deleting an
        // interface does not lose its record.
        QCOMPARE(savedIds(first), QStringList({"artnet:front", "artnet:old", usbId, CandidateId, "virtual:test"}));
        // Written in sorted order, while the input had the serial id first. The fixed order is
        // what makes repeated saves identical.
        QCOMPARE(first.value(QLatin1String("deletedInterfaceIds")).toArray(),
                 QJsonArray({"artnet:old", "serial:opendmxusb:en5"}));

        DmxInterfaceManager manager;
        manager.setSerialPortsForTesting(ports);
        // Loads the first saved result rather than the original input, which lacks many keys. From
        // here on, loading and saving must change nothing at all.
        QVERIFY(manager.loadProjectSettings(first, nullptr));
        const QJsonObject second = manager.saveProjectSettings();
        QCOMPARE(jsonText(second), jsonText(first));
        // The permission is process-wide and has to be withdrawn, or later tests would inherit it.
        clearSerialPortsAllowedForTesting();
    }

    // A saved USB interface that is not plugged in is listed as missing and
    // watched until it comes back.
    void missingUsbIsWatchedUntilItReturns()
    {
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        allowSerialPortForTesting(pty.path());
        const QString id = QStringLiteral("serial:enttecpro:en777");
        DmxInterfaceManager manager;
        // The saved path exists, yet no port is reported. Presence is decided by the port list,
        // not by whether the path can be opened.
        manager.setSerialPortsForTesting({});
        // Must exist before the load, since it is the messages of the load that are checked.
        LogCapture log;
        QVERIFY(manager.loadProjectSettings(
            QJsonObject{{"interfaces", QJsonArray{QJsonObject{{"id", id},
                                                              {"protocolType", "EnttecPro"},
                                                              {"enabled", true},
                                                              {"universe", 2},
                                                              {"targetSerialPort", pty.path()}}}},
                        {"universeRouting", QJsonArray{QJsonObject{{"universe", 2}, {"interfaceId", id}}}}},
            nullptr));

        const auto missing = listed(manager.interfaces(), id);
        QVERIFY(missing);
        QCOMPARE(missing->origin, int(DmxInterfaceOrigin::SavedMissing));
        // A missing device has an entry in the list but no back end, so callers must be ready for
        // a null pointer here.
        QVERIFY(!manager.interfaceForId(id));
        QVERIFY(reconnectTimer(manager)->isActive());
        QCOMPARE(manager.routesForInterface(id).size(), 1);
        // The route stays but is switched off while its interface is missing, so the assignment is
        // not lost.
        QVERIFY(!manager.routesForInterface(id).constFirst().enabled);
        QVERIFY(manager.hasReconnectableInterfaces());
        const QStringList info = log.lines(QtInfoMsg);
        QVERIFY(info.contains(QStringLiteral("[DMX Project] restored interface id=%1 direction=Output enabled=true").arg(id)));
        QVERIFY(info.contains(QStringLiteral("[DMX Reconnect] waiting for hardware id=%1").arg(id)));
        // Still saved as wanted.
        QVERIFY(savedInterface(manager.saveProjectSettings(), id).value(QLatin1String("enabled")).toBool());

        // Another rescan without the device changes nothing.
        manager.rescan();
        QCOMPARE(listed(manager.interfaces(), id)->origin, int(DmxInterfaceOrigin::SavedMissing));
        QVERIFY(reconnectTimer(manager)->isActive());

        // The same serial number, now as EN777, gives the same id as the saved record. The test
        // calls rescan() itself instead of waiting for the timer.
        manager.setSerialPortsForTesting({proPort(pty.path(), QStringLiteral("EN777"))});
        manager.rescan();
        const auto found = listed(manager.interfaces(), id);
        QVERIFY(found);
        QCOMPARE(found->origin, int(DmxInterfaceOrigin::Detected));
        // No explicit open is needed: the rescan creates the back end and opens it because the
        // record is stored as enabled.
        DmxInterface *backEnd = manager.interfaceForId(id);
        QVERIFY2(backEnd && backEnd->isOpen(), backEnd ? qPrintable(backEnd->lastError()) : "no back end");
        // The universe comes from the saved record, not from the detected port, which has none.
        QCOMPARE(backEnd->descriptor().universe, 2);
        QVERIFY(manager.routesForInterface(id).constFirst().enabled);
        // With nothing left to wait for, the timer has to stop; otherwise scanning would go on
        // without need.
        QVERIFY(!reconnectTimer(manager)->isActive());
        clearSerialPortsAllowedForTesting();
    }

    // Older ids are mapped, their routes follow, and what cannot be read is
    // dropped without an error text.
    void historicalIdsAndRoutesFollow()
    {
        const QString oldId = QStringLiteral("historical:enttecprorx:COM4 EN012345");
        const QString newId = QStringLiteral("serial:enttecpro:en012345");
        DmxInterfaceManager manager;
        manager.setSerialPortsForTesting({});
        LogCapture log;
        QStringList errors;
        // Entries without a usable id are dropped before their universe is checked, which is why
        // the two with universe 0 give no error. The last entry maps to the same device as the
        // first and is merged with it.
        QVERIFY(manager.loadProjectSettings(
            QJsonObject{{"interfaces",
                         QJsonArray{QJsonObject{{"id", oldId}, {"name", "Pro"}},
                                    QJsonObject{{"id", "historical:unknown:COM9"}, {"universe", 0}},
                                    42,
                                    QJsonObject{},
                                    QJsonObject{{"id", "   "}, {"universe", 0}},
                                    // A second entry for the same device.
                                    QJsonObject{{"id", "historical:enttecpro:EN012345"},
                                                {"enabled", true},
                                                {"universe", 9},
                                                {"targetSerialPort", "COM4"}}}},
                        {"universeRouting", QJsonArray{QJsonObject{{"universe", 2}, {"interfaceId", oldId}}}},
                        {"deletedInterfaceIds", QJsonArray{" historical:enttecpro:EN55 ", "", 3, "historical:unknown:x"}}},
            &errors));
        QVERIFY(errors.isEmpty());

        // The merged record has name and direction from the first entry and enabled, universe and
        // port from the second. The direction stays Input although the second, older id alone
        // would mean Output.
        const DmxInterfaceConfig record = manager.interfaceConfig(newId);
        QCOMPARE(record.name, QStringLiteral("Pro"));
        QCOMPARE(record.directionMode, int(DmxDirection::Input));
        QCOMPARE(record.protocolType, int(DmxProtocol::EnttecPro));
        QCOMPARE(record.targetSerialPort, QStringLiteral("COM4"));
        QCOMPARE(record.universe, 9);
        QVERIFY(record.enabled && record.reconnectOnReturn);
        // The route was written with the older id and has to be mapped the same way, or it would
        // point to an interface that no longer exists.
        QCOMPARE(routeTexts(manager.routesForInterface(newId)),
                 QStringList{QStringLiteral("2 serial:enttecpro:en012345 out=-1 art=0.0.1 Output")});
        QCOMPARE(listed(manager.interfaces(), newId)->origin, int(DmxInterfaceOrigin::SavedMissing));

        const QJsonObject saved = manager.saveProjectSettings();
        QVERIFY(!savedIds(saved).contains(oldId));
        // The entry for EN55 is trimmed and mapped, while the empty text and the number are
        // dropped. The unknown device has no mapped id, so its text is kept as written.
        QCOMPARE(saved.value(QLatin1String("deletedInterfaceIds")).toArray(),
                 QJsonArray({"historical:unknown:x", "serial:enttecpro:en55"}));

        const QStringList info = log.lines(QtInfoMsg);
        QCOMPARE(info.first(), QStringLiteral("[DMX Project] loading project-local DMX settings"));
        QVERIFY(info.contains(QStringLiteral("[DMX Restore] skipped invalid saved descriptor id=historical:unknown:COM9")));
        // The message is written for each entry read, before merging, so one device with two
        // entries appears twice.
        QCOMPARE(info.count(QStringLiteral("[DMX Restore] loading saved descriptor id=%1").arg(newId)), 2);
        QVERIFY(info.contains(QStringLiteral("[DMX Project] restored interface id=%1 direction=Input enabled=true").arg(newId)));
        QVERIFY(info.contains(QStringLiteral("[DMX Restore] loading saved route interfaceId=%1 universe=2").arg(newId)));
        // The counts are taken after the rescan, so they include one interface and one route that
        // the loaded section did not contain.
        QVERIFY(info.contains(QStringLiteral("[DMX Project] saved interfaces=2 routes=2 deleted=2")));
    }

    // Routes of a stored interface that is not present: kept as read (the
    // rescan only switches them off).
    void routesRead_data()
    {
        // The loaded column uses the format of routeText(). The errors column lists the texts in
        // the order of the refused rows.
        QTest::addColumn<QJsonArray>("elements");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QStringList>("errors");
        const QString id = QStringLiteral("mystery:r");
        const QString invalid = QStringLiteral("Invalid DMX route for interface %1");
        // Output index 0 is kept only on universe 1; on other universes it is read as not set, -1.
        QTest::newRow("output index 0 off universe 1")
            << QJsonArray{QJsonObject{{"universe", 3}, {"interfaceId", id}, {"outputIndex", 0}}}
            << QStringList{"3 mystery:r out=-1 art=0.0.2 Output"} << QStringList();
        QTest::newRow("output index 0 on universe 1")
            << QJsonArray{QJsonObject{{"universe", 1}, {"interfaceId", id}, {"outputIndex", 0}}}
            << QStringList{"1 mystery:r out=0 art=0.0.0 Output"} << QStringList();
        // The address is derived only if both subnet and universe are missing. Here the subnet is
        // given, so the missing universe stays at -1 and the net is 0.
        QTest::newRow("one negative field: no derivation")
            << QJsonArray{QJsonObject{{"universe", 5}, {"interfaceId", id}, {"artNetSubnet", 2}}}
            << QStringList{"5 mystery:r out=-1 art=0.2.-1 Output"} << QStringList();
        QTest::newRow("address as written")
            << QJsonArray{QJsonObject{{"universe", 300}, {"interfaceId", id}, {"outputIndex", 2}, {"artNetNet", 1},
                                      {"artNetSubnet", 3}, {"artNetUniverse", 4}}}
            << QStringList{"300 mystery:r out=2 art=1.3.4 Output"} << QStringList();
        // With subnet and universe missing, the whole address is derived and the written net 5 is
        // replaced: 300 - 1 = 299 = 1 * 256 + 2 * 16 + 11, which gives 1.2.11.
        QTest::newRow("address derived from a high universe")
            << QJsonArray{QJsonObject{{"universe", 300}, {"interfaceId", id}, {"artNetNet", 5}}}
            << QStringList{"300 mystery:r out=-1 art=1.2.11 Output"} << QStringList();
        // Modes are read in any letter case, and an unknown one becomes Output. The universes
        // differ because a repeated pair of universe and interface would be dropped.
        QTest::newRow("modes")
            << QJsonArray{QJsonObject{{"universe", 2}, {"interfaceId", id}, {"mode", "inputoutput"}},
                          QJsonObject{{"universe", 3}, {"interfaceId", id}, {"mode", "Bogus"}},
                          QJsonObject{{"universe", 4}, {"interfaceId", id}, {"mode", "Disabled"}},
                          QJsonObject{{"universe", 5}, {"interfaceId", id}, {"mode", "Input"}}}
            << QStringList{"2 mystery:r out=-1 art=0.0.1 Input+Output", "3 mystery:r out=-1 art=0.0.2 Output",
                           "4 mystery:r out=-1 art=0.0.3 Disabled", "5 mystery:r out=-1 art=0.0.4 Input"}
            << QStringList();
        // A route is identified by universe and trimmed interface id. The first row wins, so
        // output index 5 stays and 6 is ignored.
        QTest::newRow("repeated row dropped silently")
            << QJsonArray{QJsonObject{{"universe", 2}, {"interfaceId", id}, {"outputIndex", 5}},
                          QJsonObject{{"universe", 2}, {"interfaceId", " mystery:r "}, {"outputIndex", 6}}}
            << QStringList{"2 mystery:r out=5 art=0.0.1 Output"} << QStringList();
        // Each refused row adds its own text, and reading goes on: the valid route for universe 7
        // is still loaded. Unlike the universe of an interface, a bad one is not moved into range.
        QTest::newRow("universe out of range")
            << QJsonArray{QJsonObject{{"universe", 0}, {"interfaceId", id}},
                          QJsonObject{{"universe", 40000}, {"interfaceId", id}},
                          QJsonObject{{"universe", 7}, {"interfaceId", id}}}
            << QStringList{"7 mystery:r out=-1 art=0.0.6 Output"} << QStringList{invalid.arg(id), invalid.arg(id)};
        // An element that is not an object counts as a route without id. The text then ends with
        // an empty name, which arg(QString()) reproduces.
        QTest::newRow("no interface id")
            << QJsonArray{QJsonObject{{"universe", 2}}, 7, QJsonObject{{"universe", 2}, {"interfaceId", "  "}}}
            << QStringList() << QStringList{invalid.arg(QString()), invalid.arg(QString()), invalid.arg(QString())};
    }
    void routesRead()
    {
        QFETCH(QJsonArray, elements);
        QFETCH(QStringList, loaded);
        QFETCH(QStringList, errors);
        DmxInterfaceManager manager;
        manager.setSerialPortsForTesting({});
        // Connected before the load, because the signal is emitted while loading.
        QSignalSpy routing(&manager, &DmxInterfaceManager::routingChanged);
        QStringList texts;
        QCOMPARE(manager.loadProjectSettings(QJsonObject{{"interfaces", QJsonArray{QJsonObject{{"id", "mystery:r"}}}},
                                                         {"universeRouting", elements}},
                                             &texts),
                 errors.isEmpty());
        QCOMPARE(texts, errors);
        // Only the routes of mystery:r are compared; the rescan can add routes of its own.
        QCOMPARE(routeTexts(manager.routesForInterface(QStringLiteral("mystery:r"))), loaded);
        // The number of signals is left open, since loading and the closing rescan may both report
        // a change.
        QVERIFY(routing.size() >= 1);
    }

    // A target, port or universe of the wrong type or out of range is
    // refused with its text: that interface stays closed and sends nothing,
    // while the rest of the section loads and sends.
    void badSettingsAreRefused_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("error");
        const QString universe = QStringLiteral("Invalid DMX universe for interface artnet:bad");
        QTest::newRow("target as a number") << QJsonObject{{"targetAddress", 2130706433}}
                                            << "Adresse ArtNet invalide: 2130706433";
        QTest::newRow("target as a list") << QJsonObject{{"targetAddress", QJsonArray{Loopback}}}
                                          << "Adresse ArtNet invalide: [\"127.0.0.1\"]";
        // The address is trimmed before it is checked and reported. 300 is above 255, the limit
        // for a part of an IPv4 address.
        QTest::newRow("target out of range") << QJsonObject{{"targetAddress", " 10.0.0.300 "}}
                                             << "Adresse ArtNet invalide: 10.0.0.300";
        // Only numeric addresses are accepted; a host name is not looked up.
        QTest::newRow("target host name") << QJsonObject{{"targetAddress", "node.local"}}
                                          << "Adresse ArtNet invalide: node.local";
        QTest::newRow("port -1") << QJsonObject{{"targetPort", -1}} << "Port ArtNet invalide: -1";
        QTest::newRow("port 70000") << QJsonObject{{"targetPort", 70000}} << "Port ArtNet invalide: 70000";
        // Type matters in the project file: 6454 as text is refused. The quotes in the message
        // show that the value was a string.
        QTest::newRow("port as text") << QJsonObject{{"targetPort", "6454"}} << "Port ArtNet invalide: \"6454\"";
        QTest::newRow("port with a fraction") << QJsonObject{{"targetPort", 6454.5}} << "Port ArtNet invalide: 6454.5";
        // A key holding null is an error, while a missing key means the default port.
        QTest::newRow("port null") << QJsonObject{{"targetPort", QJsonValue()}} << "Port ArtNet invalide: null";
        QTest::newRow("universe as text") << QJsonObject{{"universe", "7"}} << universe;
        // A fraction is refused instead of being rounded or cut to a neighbouring universe.
        QTest::newRow("universe with a fraction") << QJsonObject{{"universe", 2.5}} << universe;
        QTest::newRow("universe 0") << QJsonObject{{"universe", 0}} << universe;
        QTest::newRow("universe 40000") << QJsonObject{{"universe", 40000}} << universe;
    }
    void badSettingsAreRefused()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(QString, error);
        QUdpSocket receiver;
        // Port 0 lets the system pick a free port, so the test does not depend on 6454 being
        // available. The number chosen goes into both interfaces.
        QVERIFY(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
        const int port = receiver.localPort();
        // Apart from the row's change this interface is valid and points at the receiver, so if
        // the bad value were ignored or replaced, its data would show up there.
        QJsonObject bad{{"id", "artnet:bad"}, {"name", "Bad"}, {"protocolType", "ArtNet"}, {"enabled", true},
                        {"universe", 3}, {"targetAddress", Loopback}, {"targetPort", port}};
        for (auto it = changes.begin(); it != changes.end(); ++it)
            bad.insert(it.key(), it.value());
        const QJsonObject good{{"id", "artnet:good"}, {"protocolType", "ArtNet"}, {"enabled", true},
                               {"universe", 2}, {"targetAddress", Loopback}, {"targetPort", port}};
        const QJsonObject dmx{
            {"version", 1},
            {"interfaces", QJsonArray{bad, good}},
            {"universeRouting", QJsonArray{QJsonObject{{"universe", 5}, {"interfaceId", "artnet:good"}}}},
            {"deletedInterfaceIds", QJsonArray{"artnet:gone"}}};
        DmxInterfaceManager manager;
        manager.setSerialPortsForTesting({});

        QStringList errors;
        // One bad value makes the load return false, although the rest of the section has been
        // applied.
        QVERIFY(!manager.loadProjectSettings(dmx, &errors));
        QCOMPARE(errors, QStringList{error});

        // Checked before anything is sent: the refused interface is closed
        // and disabled, its record kept.
        DmxInterface *refused = manager.interfaceForId(QStringLiteral("artnet:bad"));
        // The refused interface still has a back end, so it stays visible and can be corrected,
        // but it must be neither enabled nor open.
        QVERIFY(refused);
        QVERIFY(!refused->isEnabled());
        QVERIFY(!refused->isOpen());
        QVERIFY(!manager.interfaceConfig(QStringLiteral("artnet:bad")).enabled);
        DmxInterface *loaded = manager.interfaceForId(QStringLiteral("artnet:good"));
        QVERIFY(loaded && loaded->isOpen());
        const QJsonObject saved = manager.saveProjectSettings();
        // The name was not at fault and is still saved, so a refusal costs the user no other
        // setting.
        QCOMPARE(savedInterface(saved, QStringLiteral("artnet:bad")).value(QLatin1String("name")).toString(),
                 QStringLiteral("Bad"));
        QCOMPARE(saved.value(QLatin1String("deletedInterfaceIds")).toArray(), QJsonArray{"artnet:gone"});

        // Every universe the bad settings could have led to, then the good
        // interface's own and routed ones.
        QSignalSpy refusedSent(refused, &DmxInterface::dataSent);
        // 1 and 32768 are the bounds a bad universe is moved to, 3 is the unchanged one and 7 the
        // one written as text. A 2.5 cut to 2 would show as a third datagram, next to the good
        // interface's own.
        for (int universe : {1, 3, 7, 32768, 2, 5})
            manager.sendUniverse(universe, universeOf(universe));
        QList<QByteArray> arrived;
        // Drains the socket and returns the running total, so it can be called repeatedly. The
        // ArtDmx header is 18 bytes long; what follows is the channel data.
        const auto collect = [&receiver, &arrived] {
            while (receiver.hasPendingDatagrams())
                arrived.append(receiver.receiveDatagram().data().mid(18));
            return arrived.size();
        };
        // The macro calls collect() again until two datagrams are there or five seconds have
        // passed.
        QTRY_COMPARE_WITH_TIMEOUT(collect(), 2, 5000);
        // Two arrivals do not prove there is no third, so the test waits a little longer and
        // counts again.
        QTest::qWait(100);
        QCOMPARE(collect(), 2);
        // The loop sends universe 2 before 5, so the patterns are expected in that order.
        QCOMPARE(arrived, QList<QByteArray>({patternOf(2), patternOf(5)}));
        // Covers rows with a changed target or port, whose data would not have reached the
        // receiver.
        QCOMPARE(refusedSent.size(), 0);
    }

    // The older settings group: its values are text, so a number written as
    // text is a number there; what does not read as one is refused.
    void legacyBadSettingsAreRefused_data()
    {
        // The changes are variants, as QSettings stores them. An empty error marks the row whose
        // values must be accepted.
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QString>("error");
        QTest::newRow("port -1") << QVariantMap{{"targetPort", -1}} << "Port ArtNet invalide: -1";
        QTest::newRow("port 70000") << QVariantMap{{"targetPort", 70000}} << "Port ArtNet invalide: 70000";
        // The value appears without quotes here, unlike in the project file, where the text shows
        // the JSON value.
        QTest::newRow("port not a number") << QVariantMap{{"targetPort", "x6454"}} << "Port ArtNet invalide: x6454";
        QTest::newRow("universe not a number")
            << QVariantMap{{"universe", "seven"}} << "Invalid DMX universe for interface artnet:bad";
        QTest::newRow("target out of range") << QVariantMap{{"targetAddress", "10.0.0.300"}}
                                             << "Adresse ArtNet invalide: 10.0.0.300";
        QTest::newRow("universe and port as text") << QVariantMap{{"universe", "7"}, {"targetPort", "6454"}} << "";
    }
    void legacyBadSettingsAreRefused()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(QString, error);
        QVariantMap bad{{"id", "artnet:bad"}, {"protocolType", "ArtNet"}, {"enabled", true},
                        {"universe", 3}, {"targetAddress", Loopback}, {"targetPort", 6454}};
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            bad.insert(it.key(), it.value());
        const QVariantMap good{{"id", "artnet:good"}, {"protocolType", "ArtNet"}, {"enabled", true},
                               {"universe", 2}, {"targetAddress", Loopback}, {"targetPort", 6454}};
        {
            QSettings settings;
            // Clears what an earlier run may have left, so that no old key is read as part of the
            // new elements.
            settings.remove(QStringLiteral("Light/DmxInterfaces"));
            settings.beginGroup(QStringLiteral("Light/DmxInterfaces"));
            settings.beginWriteArray(QStringLiteral("interfaces"));
            const QList<QVariantMap> elements{bad, good};
            for (int i = 0; i < elements.size(); ++i) {
                settings.setArrayIndex(i);
                for (auto it = elements.at(i).cbegin(); it != elements.at(i).cend(); ++it)
                    settings.setValue(it.key(), it.value());
            }
            // endArray() writes the size of the array, without which the reader would not know how
            // many elements follow. It has to come before endGroup().
            settings.endArray();
            settings.endGroup();
        }
        DmxInterfaceManager manager;
        QStringList errors;
        QCOMPARE(manager.loadLegacySettings(&errors), error.isEmpty());
        // Removed before the remaining checks, because a failing QCOMPARE leaves the function at
        // once and the group would stay for the next test.
        QSettings().remove(QStringLiteral("Light/DmxInterfaces"));
        QCOMPARE(errors, error.isEmpty() ? QStringList() : QStringList{error});
        const DmxInterfaceConfig refused = manager.interfaceConfig(QStringLiteral("artnet:bad"));
        QCOMPARE(refused.protocolType, int(DmxProtocol::ArtNet));
        // A refused element keeps its record and protocol but is switched off; the row without an
        // error shows that enabled is otherwise kept.
        QCOMPARE(refused.enabled, error.isEmpty());
        // The numbers belong to the one row without an error, universe "7" and port "6454".
        // Another accepted row would need columns for them.
        if (error.isEmpty()) {
            QCOMPARE(refused.universe, 7);
            QCOMPARE(refused.targetPort, quint16(6454));
        }
        // The good element comes after the bad one, so reading must go on past an error.
        QVERIFY(manager.interfaceConfig(QStringLiteral("artnet:good")).enabled);
    }

    // An empty target keeps the broadcast address, with one warning that
    // names the interface. Nothing is sent here.
    void emptyTargetWarnsOnce_data()
    {
        QTest::addColumn<QJsonValue>("target"); // undefined: no key
        QTest::newRow("empty") << QJsonValue("");
        QTest::newRow("blank") << QJsonValue("  ");
        QTest::newRow("no key") << QJsonValue(QJsonValue::Undefined);
    }
    void emptyTargetWarnsOnce()
    {
        QFETCH(QJsonValue, target);
        QJsonObject element{{"id", "artnet:wide"}, {"name", "Wide"}, {"protocolType", "ArtNet"}, {"enabled", true}};
        // An undefined value means that the key is left out, which must act like an empty address.
        if (!target.isUndefined())
            element.insert(QStringLiteral("targetAddress"), target);
        DmxInterfaceManager manager;
        manager.setSerialPortsForTesting({});
        LogCapture log;
        QStringList errors;
        QVERIFY(manager.loadProjectSettings(QJsonObject{{"interfaces", QJsonArray{element}}}, &errors));
        QVERIFY(errors.isEmpty());
        // Filtering by the id ignores unrelated warnings, while the size check catches the same
        // warning given twice, for instance once by the load and once by the rescan.
        const QStringList warnings = log.warnings().filter(QStringLiteral("artnet:wide"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(QStringLiteral("255.255.255.255")), qPrintable(warnings.first()));

        auto *backEnd = qobject_cast<ArtNetDmxInterface *>(manager.interfaceForId(QStringLiteral("artnet:wide")));
        QVERIFY(backEnd);
        QVERIFY(backEnd->isEnabled());
        // The back end really uses the broadcast address; the warning does not disable the
        // interface.
        QCOMPARE(backEnd->targetHostAddress(), QHostAddress(QHostAddress::Broadcast));
    }

    // A stored port of 0 means the protocol's default port for the back end,
    // while the settings keep the 0 they were read with.
    void zeroPortMeansDefault_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<int>("port"); // -1: no key
        QTest::addColumn<int>("used");
        // 6454 is the registered Art-Net port and 5568 the one for sACN. A missing key and a
        // written 0 must have the same effect.
        QTest::newRow("art-net without port") << "artnet:p" << "ArtNet" << -1 << 6454;
        QTest::newRow("art-net port 0") << "artnet:p" << "ArtNet" << 0 << 6454;
        QTest::newRow("sacn without port") << "sacn:p" << "sACN" << -1 << 5568;
        // With the protocol unknown, the prefix of the id chooses the back end and with it the
        // default port.
        QTest::newRow("protocol from the id") << "sacn:p" << "Unknown" << -1 << 5568;
        QTest::newRow("art-net own port") << "artnet:p" << "ArtNet" << 7000 << 7000;
    }
    void zeroPortMeansDefault()
    {
        QFETCH(QString, id);
        QFETCH(QString, protocol);
        QFETCH(int, port);
        QFETCH(int, used);
        QJsonObject element{{"id", id}, {"protocolType", protocol}, {"targetAddress", Loopback}};
        if (port >= 0)
            element.insert(QStringLiteral("targetPort"), port);
        // A missing port is stored as 0, so -1 in the table becomes 0 here, while 7000 stays.
        const int stored = std::max(port, 0);
        DmxInterfaceManager manager;
        manager.setSerialPortsForTesting({});
        QVERIFY(manager.loadProjectSettings(QJsonObject{{"interfaces", QJsonArray{element}}}, nullptr));

        DmxInterface *backEnd = manager.interfaceForId(id);
        QVERIFY(backEnd);
        const auto hostPort = [backEnd]() -> int {
            if (auto *artNet = qobject_cast<ArtNetDmxInterface *>(backEnd))
                return artNet->targetHostPort();
            if (auto *sacn = qobject_cast<SacnDmxInterface *>(backEnd))
                return sacn->targetHostPort();
            return -1;
        };
        QCOMPARE(hostPort(), used);
        // Users see the port really in use, in the back end's descriptor as well as in the list,
        // and not the stored 0.
        QCOMPARE(int(backEnd->descriptor().targetPort), used);
        QCOMPARE(int(listed(manager.interfaces(), id)->targetPort), used);

        manager.setInterfaceEnabled(id, true);
        QVERIFY2(backEnd->isOpen(), qPrintable(backEnd->lastError()));
        manager.rebuildRuntimeInterface(id);
        manager.openEnabledInterfaces();
        backEnd = manager.interfaceForId(id);
        QVERIFY(backEnd && backEnd->isOpen());
        QCOMPARE(hostPort(), used);
        // Enabling and rebuilding must not write the default port into the settings, or a 0 would
        // turn into a fixed number at the next save.
        QCOMPARE(int(manager.interfaceConfig(id).targetPort), stored);
        QCOMPARE(savedInterface(manager.saveProjectSettings(), id).value(QLatin1String("targetPort")).toInt(), stored);
    }

    // Reset, and a load of a file whose arrays are missing or of the wrong
    // type, give the state of a fresh manager.
    void resetGivesFreshState()
    {
        DmxInterfaceManager fresh;
        fresh.setSerialPortsForTesting({});
        // The fresh manager needs a rescan to be comparable, because resetting and loading leave
        // the built-in interfaces such as virtual:test in place.
        fresh.rescan();
        const QJsonObject freshSaved = fresh.saveProjectSettings();
        QVERIFY(savedIds(freshSaved).contains(QStringLiteral("virtual:test")));

        const QJsonObject show{
            {"interfaces", QJsonArray{QJsonObject{{"id", "artnet:x"}, {"protocolType", "ArtNet"},
                                                  {"targetAddress", Loopback}, {"universe", 4}}}},
            {"universeRouting", QJsonArray{QJsonObject{{"universe", 9}, {"interfaceId", "artnet:x"}}}},
            {"deletedInterfaceIds", QJsonArray{"artnet:gone"}}};
        DmxInterfaceManager manager;
        manager.setSerialPortsForTesting({});
        QVERIFY(manager.loadProjectSettings(show, nullptr));
        QVERIFY(manager.interfaceForId(QStringLiteral("artnet:x")));
        // Connected after the load, so only the signal of the reset is counted.
        QSignalSpy routing(&manager, &DmxInterfaceManager::routingChanged);

        manager.resetProjectSettings();
        QCOMPARE(routing.size(), 1);
        QVERIFY(!manager.interfaceForId(QStringLiteral("artnet:x")));
        // Comparing the whole section covers interfaces, routes and deleted ids at once: nothing
        // of the show may remain.
        QCOMPARE(jsonText(manager.saveProjectSettings()), jsonText(freshSaved));
        QCOMPARE(manager.interfaces().size(), fresh.interfaces().size());

        // Loads the show again, so that the next load has something to replace.
        QVERIFY(manager.loadProjectSettings(show, nullptr));
        // An object, a text and a number in place of arrays count as missing. The load succeeds
        // and still clears what was there before.
        QVERIFY(manager.loadProjectSettings(
            QJsonObject{{"interfaces", QJsonObject{}}, {"universeRouting", "x"}, {"deletedInterfaceIds", 3}}, nullptr));
        QCOMPARE(jsonText(manager.saveProjectSettings()), jsonText(freshSaved));
    }

    // Clearing takes two steps: back ends are closed at once but deleted only when deferred
    // deletes run. Records, routes, deleted ids and per-interface caches go, while the
    // per-universe caches stay.
    void clearInterfaceStateClosesBackEnds()
    {
        DmxInterfaceManager manager;
        auto *a = new FakeDmxInterface(FakeDmxInterface::descriptorFor(QStringLiteral("artnet:1"), 2, DmxProtocol::ArtNet),
                                       &manager);
        auto *b = new FakeDmxInterface(FakeDmxInterface::descriptorFor(QStringLiteral("fake:2")), &manager);
        manager.addInterface(a);
        manager.addInterface(b);
        a->open();
        b->open();
        // QPointer turns null when its object is destroyed, so the test can tell closed from
        // deleted without touching freed memory.
        QPointer<FakeDmxInterface> watchA(a);
        QPointer<FakeDmxInterface> watchB(b);
        manager.addInterface(new FakeDmxInterface(FakeDmxInterface::descriptorFor(QStringLiteral("fake:3")), &manager));
        // What a removal leaves behind has to be cleared as well, as the check of
        // deletedInterfaceIds at the end shows.
        manager.removeInterface(QStringLiteral("fake:3"));
        // Fills the per-interface caches through the route to universe 2, so that their being
        // empty later means something.
        manager.sendUniverse(2, Orvalis::Light::DmxUniverse(2));
        QVERIFY(!manager.lastSentByInterface().isEmpty());
        manager.startReconnectMonitoring();
        QSignalSpy errors(&manager, &DmxInterfaceManager::errorOccurred);

        manager.clearInterfaceState();

        // Both objects still exist here, because a back end may have signals on the way; only its
        // connection is closed.
        QVERIFY(watchA && !watchA->isOpen());
        QVERIFY(watchB && !watchB->isOpen());
        runDeferredDeletes();
        QVERIFY(watchA.isNull() && watchB.isNull());
        QVERIFY(manager.runtimeInterfaces().isEmpty());
        QVERIFY(manager.descriptors().isEmpty());
        QVERIFY(manager.routes().isEmpty());
        QVERIFY(manager.lastSentByInterface().isEmpty());
        QVERIFY(manager.lastFramesByInterface().isEmpty());
        QVERIFY(manager.lastSentUniverses().contains(2)); // per-universe caches stay
        QVERIFY(!reconnectTimer(manager)->isActive());
        // Closing on purpose is not a failure and must not be reported as one.
        QCOMPARE(errors.size(), 0);
        const QJsonObject saved = manager.saveProjectSettings();
        QVERIFY(saved.value(QLatin1String("interfaces")).toArray().isEmpty());
        QVERIFY(saved.value(QLatin1String("universeRouting")).toArray().isEmpty());
        QVERIFY(saved.value(QLatin1String("deletedInterfaceIds")).toArray().isEmpty());
    }

    // The older group follows the same id mapping as a project, but its load stops after reading.
    // It applies no reconnect rule for USB, leaves disabled routes disabled and returns false if a
    // text was added.
    void legacySettings()
    {
        const QString oldId = QStringLiteral("historical:enttecprorx:COM4 EN012345");
        const QString newId = QStringLiteral("serial:enttecpro:en012345");
        {
            QSettings settings;
            settings.beginGroup(QStringLiteral("Light/DmxInterfaces"));
            // The first and last entries are one device under two older ids. The empty and the
            // unknown id are skipped, so the universe 0 beside the empty id gives no error.
            const QList<QVariantMap> interfaces{
                {{"id", oldId}, {"name", "Pro"}, {"enabled", true}, {"reconnectOnReturn", false}},
                {{"id", "artnet:side"}, {"protocolType", "ArtNet"}, {"universe", 0}, {"targetAddress", Loopback}},
                {{"id", ""}, {"universe", 0}},
                {{"id", "historical:unknown:COM1"}},
                {{"id", "historical:enttecpro:EN012345"}, {"universe", 7}, {"targetSerialPort", "COM4"}},
            };
            settings.beginWriteArray(QStringLiteral("interfaces"));
            for (int i = 0; i < interfaces.size(); ++i) {
                settings.setArrayIndex(i);
                for (auto it = interfaces.at(i).cbegin(); it != interfaces.at(i).cend(); ++it)
                    settings.setValue(it.key(), it.value());
            }
            settings.endArray();
            // Of these routes only universes 2 and 4 remain. Universe 0 and the empty id are
            // dropped without an error text, unlike in a project file.
            const QList<QVariantMap> routes{
                {{"universe", 2}, {"interfaceId", oldId}, {"enabled", false}},
                {{"universe", 0}, {"interfaceId", "artnet:side"}},
                {{"universe", 3}, {"interfaceId", ""}},
                {{"universe", 4}, {"interfaceId", "artnet:side"}, {"outputIndex", 0}, {"mode", "Input"}},
            };
            settings.beginWriteArray(QStringLiteral("universeRouting"));
            for (int i = 0; i < routes.size(); ++i) {
                settings.setArrayIndex(i);
                for (auto it = routes.at(i).cbegin(); it != routes.at(i).cend(); ++it)
                    settings.setValue(it.key(), it.value());
            }
            settings.endArray();
            settings.endGroup();
        }

        // No port list is set for testing, because this load does not look at the serial ports.
        DmxInterfaceManager manager;
        QSignalSpy routing(&manager, &DmxInterfaceManager::routingChanged);
        QSignalSpy changed(&manager, &DmxInterfaceManager::interfacesChanged);
        // The message checked below is a debug message of this category, which has to be switched
        // on first. The rules are process-wide, so they are reset right after the load.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.dmx.debug=true"));
        LogCapture log;
        QStringList errors{QStringLiteral("earlier")};
        QVERIFY(!manager.loadLegacySettings(&errors));
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(errors, QStringList({"earlier", "Invalid DMX universe for interface artnet:side"}));

        // Read only: no rescan, no back end, no signal.
        QVERIFY(manager.runtimeInterfaces().isEmpty());
        QVERIFY(manager.descriptors().isEmpty());
        QCOMPARE(routing.size(), 0);
        QCOMPARE(changed.size(), 0);
        const DmxInterfaceConfig pro = manager.interfaceConfig(newId);
        QCOMPARE(pro.name, QStringLiteral("Pro"));
        QCOMPARE(pro.directionMode, int(DmxDirection::Input));
        QCOMPARE(pro.protocolType, int(DmxProtocol::EnttecPro));
        QCOMPARE(pro.universe, 7);
        QCOMPARE(pro.targetSerialPort, QStringLiteral("COM4"));
        // Enabled comes from the first entry, while universe and port come from the second, so
        // merging does not overwrite what was set with defaults.
        QVERIFY(pro.enabled);
        QVERIFY(!pro.reconnectOnReturn); // no reconnection rule here
        QCOMPARE(manager.interfaceConfig(QStringLiteral("artnet:side")).universe, 1);
        // virtual:test is missing here because it is added by the rescan, which has not run.
        QCOMPARE(savedIds(manager.saveProjectSettings()), QStringList({"artnet:side", newId}));
        // The addresses are derived as for a project: universe 4 gives 0.0.3. Output index 0 is
        // dropped because the universe is not 1.
        QCOMPARE(routeTexts(manager.routes()), QStringList({"2 serial:enttecpro:en012345 out=-1 art=0.0.1 Output",
                                                           "4 artnet:side out=-1 art=0.0.3 Input"}));
        QVERIFY(!manager.routes().constFirst().enabled);
        QVERIFY(log.debugLines().contains(QStringLiteral("DmxInterfaceManager: loading legacy global DMX interface settings")));
        // Written once here although two entries map to this id; the project load writes it for
        // each entry.
        QCOMPARE(log.lines(QtInfoMsg).count(QStringLiteral("[DMX Restore] loading saved descriptor id=%1").arg(newId)), 1);

        // The group is only read, not consumed, so a second load finds the same error, also
        // without an error list.
        QVERIFY(!manager.loadLegacySettings());
        QSettings().remove(QStringLiteral("Light/DmxInterfaces"));
        // A missing group is no error. The load still replaces the earlier state, so the routes
        // are gone.
        QVERIFY(manager.loadLegacySettings());
        QVERIFY(manager.routes().isEmpty());
    }

private:
    // Expects a mapped id, since older forms lack this prefix. It stands in a plain private
    // section so that Qt Test does not take it for a test.
    static bool isUsbId(const QString &id) { return id.startsWith(QLatin1String("serial:")); }
};

ORV_TEST_MAIN(TestDmxSettings)
#include "tst_dmxsettings.moc"
