/*
 * Exercises DmxInterfaceManager through the whole life of an interface: adding, changing settings,
 * enabling, rebuilding, closing and removing. Each test builds its own manager, usually adds a
 * FakeDmxInterface to it, makes one call and then compares the places where the result must agree:
 * the live back end, the settings record, the descriptor list and the routes. Signal spies and
 * LogCapture are created after the setup, so their counts cover the call under test. Replaced or
 * removed back ends are closed at once but deleted later, so some tests hold them in a QPointer
 * and run the deferred deletes by hand.
 */
#include "OrvTest.h"

#include "FakeDmxInterface.h"
#include "LogCapture.h"
#include "PseudoTerminal.h"
#include "light/output/ArtNetDmxInterface.h"
#include "light/output/DmxInterfaceConfig.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/EnttecUsbProInterface.h"
#include "light/output/SacnDmxInterface.h"
#include "light/output/SerialPortAccess.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Used as a target address, it passes the manager's address check, and whatever is sent there
// stays on this machine.
const QString Loopback = QStringLiteral("127.0.0.1");

// The defaults give a target that canEnableInterface accepts; a test that needs a refusal passes a
// bad address such as 10.0.0.300.
DmxInterfaceDescriptor artNetDescriptor(const QString &id, const QString &address = Loopback, quint16 port = 6454)
{
    DmxInterfaceDescriptor d = FakeDmxInterface::descriptorFor(id, 1, DmxProtocol::ArtNet);
    d.targetAddress = address;
    d.targetPort = port;
    return d;
}

// Carries out pending deleteLater() calls without returning to the event loop. The null receiver
// covers the objects of this thread, and events of other types stay queued. Tests call it between
// checking that an old back end is closed and checking that it is gone.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Slots ending in _data fill the table for the test of the same name, which then runs once per row
// with a fresh manager, so deleted ids, routes and timers do not carry over.
class TestDmxLifecycle : public QObject
{
    Q_OBJECT

    static QTimer *reconnectTimer(DmxInterfaceManager &manager) { return manager.findChild<QTimer *>(); }

    // Searches the descriptor list, not the live back ends. The two can differ: an unplugged USB
    // interface is listed while it has no back end, so tests check this and interfaceForId()
    // separately.
    static bool listed(DmxInterfaceManager &manager, const QString &id)
    {
        for (const DmxInterfaceDescriptor &d : manager.interfaces()) {
            if (d.id == id)
                return true;
        }
        return false;
    }

    // Adds an enabled fake back end and opens it.
    static FakeDmxInterface *addOpenFake(DmxInterfaceManager &manager, const DmxInterfaceDescriptor &d)
    {
        // The manager is passed as parent, so the caller must not delete the returned object. It
        // is registered before it is opened, so the manager already knows it when its state
        // changes.
        auto *backEnd = new FakeDmxInterface(d, &manager);
        manager.addInterface(backEnd);
        backEnd->open();
        return backEnd;
    }

private slots:
    // Removal closes and drops the back end with its settings, descriptor
    // and routes; the id stays deleted, so saved settings do not bring it
    // back on later rescans.
    void removeInterfaceDropsEverythingAndStaysDeleted()
    {
        DmxInterfaceManager manager;
        const QString id = QStringLiteral("artnet:front");
        // A QPointer turns null when the object is deleted, which lets the test tell "closed but
        // still there" from "deleted" without touching freed memory.
        QPointer<FakeDmxInterface> backEnd = addOpenFake(manager, artNetDescriptor(id));
        auto *plain = new FakeDmxInterface(FakeDmxInterface::descriptorFor(QStringLiteral("fake:plain")), &manager);
        manager.addInterface(plain);
        // Two routes result: setting the universe ensures a default route on universe 1, and the
        // next call adds one on universe 2.
        manager.setInterfaceUniverse(id, 1);
        manager.setRouteWithOutputIndex(2, id, -1, QStringLiteral("Output"), true);
        QCOMPARE(manager.routesForInterface(id).size(), 2);
        // Copied by value before the removal, because the descriptor behind the pointer goes away
        // with the interface. The copy later plays the part of settings loaded again.
        const DmxInterfaceDescriptor saved = manager.findDescriptor(id) ? *manager.findDescriptor(id) : artNetDescriptor(id);

        QSignalSpy routing(&manager, &DmxInterfaceManager::routingChanged);
        QSignalSpy changed(&manager, &DmxInterfaceManager::interfacesChanged);
        QSignalSpy errors(&manager, &DmxInterfaceManager::errorOccurred);
        LogCapture log;
        manager.removeInterface(id);

        // The object must outlive removeInterface() and already be closed; the deletion itself
        // waits for the deferred deletes run next.
        QVERIFY(backEnd && !backEnd->isOpen()); // closed before it goes
        runDeferredDeletes();
        QVERIFY(backEnd.isNull());
        QVERIFY(!manager.interfaceForId(id));
        QVERIFY(!listed(manager, id));
        QVERIFY(manager.routesForInterface(id).isEmpty());
        // The removed interface was Art-Net, which is protocol 3, so reading 5 shows that its own
        // record is gone. Asking for an unknown id gives a default record, not an error.
        QCOMPARE(manager.interfaceConfig(id).protocolType, 5); // the default record
        // Both routes went, yet routingChanged comes once for the removal, not once per route.
        QCOMPARE(routing.size(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(errors.size(), 0);
        const QStringList info = log.lines(QtInfoMsg);
        QCOMPARE(info.count(QStringLiteral("[DMX Config] interface removed id=artnet:front")), 1);
        QCOMPARE(info.count(QStringLiteral("[DMX Routing] routes removed id=artnet:front")), 1);

        // Without routes: no routingChanged.
        routing.clear();
        manager.removeInterface(QStringLiteral("fake:plain"));
        QCOMPARE(routing.size(), 0);
        QVERIFY(!listed(manager, QStringLiteral("fake:plain")));

        // Its saved settings come back (as from a show file) but it stays gone.
        manager.storeConfigFromDescriptor(saved);
        log.clear();
        manager.rescan();
        QVERIFY(!manager.interfaceForId(id));
        QVERIFY(!listed(manager, id));
        QVERIFY(manager.routesForInterface(id).isEmpty());
        QVERIFY(log.lines(QtInfoMsg).contains(QStringLiteral("[DMX Rescan] skipped deleted missing interface id=artnet:front")));

        // Adding it again takes it out of the deleted set.
        manager.addInterface(new FakeDmxInterface(artNetDescriptor(id), &manager));
        manager.rescan();
        QVERIFY(manager.interfaceForId(id));

        // A blank id changes nothing.
        log.clear();
        changed.clear();
        manager.removeInterface(QStringLiteral("  "));
        // The full list of warnings is compared, so an additional warning would also fail. Two
        // spaces count as blank, just like an empty id.
        QCOMPARE(log.warnings(), QStringList{QStringLiteral("[DmxInterfaceManager] removeInterface refused empty id")});
        QCOMPARE(changed.size(), 0);
        QVERIFY(manager.interfaceForId(id));
    }

    // A plain setter reaches the descriptor, the settings and the live back
    // end alike.
    void plainSetters_data()
    {
        // The field name picks both the setter to call and the member to read back. Input and
        // expected differ just for the refresh rates that are replaced, such as 0 giving 40.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("name") << "name" << QVariant(QStringLiteral("Balcony")) << QVariant(QStringLiteral("Balcony"));
        QTest::newRow("address") << "address" << QVariant(QStringLiteral("127.0.0.2")) << QVariant(QStringLiteral("127.0.0.2"));
        QTest::newRow("port") << "port" << QVariant(6455) << QVariant(6455);
        QTest::newRow("serial port") << "serial" << QVariant(QStringLiteral("/dev/ttyX")) << QVariant(QStringLiteral("/dev/ttyX"));
        QTest::newRow("refresh rate") << "rate" << QVariant(25) << QVariant(25);
        QTest::newRow("refresh rate 0 becomes 40") << "rate" << QVariant(0) << QVariant(40);
        QTest::newRow("refresh rate -5 becomes 40") << "rate" << QVariant(-5) << QVariant(40);
    }
    void plainSetters()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, input);
        QFETCH(QVariant, expected);
        DmxInterfaceManager manager;
        const QString id = QStringLiteral("artnet:side");
        FakeDmxInterface *backEnd = addOpenFake(manager, artNetDescriptor(id));
        // Moves the back end off the default rate first. In the rows expecting 40, a setter that
        // ignored 0 or -5 would leave 30 here and fail.
        backEnd->setRefreshRate(30);
        QSignalSpy status(&manager, &DmxInterfaceManager::interfaceStatusChanged);
        QSignalSpy changed(&manager, &DmxInterfaceManager::interfacesChanged);

        // Generic so that one reader serves both the descriptor and the settings record, which
        // share these member names. The port is widened to int to match the int stored in the
        // table.
        const auto read = [&field](const auto &record) -> QVariant {
            if (field == QLatin1String("name"))
                return record.name;
            if (field == QLatin1String("address"))
                return record.targetAddress;
            if (field == QLatin1String("port"))
                return int(record.targetPort);
            if (field == QLatin1String("serial"))
                return record.targetSerialPort;
            // The refresh rate is the fallback here and in the setter chain below, so a new field
            // needs a branch in both or it is silently tested as a rate.
            return record.refreshRate;
        };
        if (field == QLatin1String("name"))
            manager.setInterfaceName(id, input.toString());
        else if (field == QLatin1String("address"))
            manager.setInterfaceTargetAddress(id, input.toString());
        else if (field == QLatin1String("port"))
            manager.setInterfaceTargetPort(id, quint16(input.toInt()));
        else if (field == QLatin1String("serial"))
            manager.setInterfaceTargetSerialPort(id, input.toString());
        else
            manager.setInterfaceRefreshRate(id, input.toInt());

        // The same value is read from three separate copies: the live back end, the settings
        // record and the manager's descriptor list. A setter that misses one of them fails on that
        // line.
        QCOMPARE(read(backEnd->descriptor()), expected);
        QCOMPARE(read(manager.interfaceConfig(id)), expected);
        QVERIFY(manager.findDescriptor(id));
        QCOMPARE(read(*manager.findDescriptor(id)), expected);
        // The status signal must name this id at least once and may repeat, while
        // interfacesChanged must come exactly once per setter call.
        QVERIFY(status.contains(QVariantList{id}));
        QCOMPARE(changed.size(), 1);
    }

    // Without a known descriptor the value lands in the settings record,
    // made from the default one.
    void setterWithoutDescriptorStoresSettings()
    {
        DmxInterfaceManager manager;
        const QString id = QStringLiteral("artnet:later");
        // The id was never added, so there is no descriptor or back end to update. The protocol 5
        // and rate 40 checked below come from the default record; just the name is new.
        manager.setInterfaceName(id, QStringLiteral("Later"));
        const DmxInterfaceConfig config = manager.interfaceConfig(id);
        QCOMPARE(config.name, QStringLiteral("Later"));
        QCOMPARE(config.protocolType, 5);
        QCOMPARE(config.refreshRate, 40);
        // Storing a setting must not create a back end as a side effect.
        QVERIFY(!manager.interfaceForId(id));
    }

    void setInterfaceUniverse_data()
    {
        // Stored is the universe after clamping to the range 1 to 32768. An input outside it is
        // moved to the nearer end and warned about, not dropped: -3 gives 1 and 40000 gives 32768.
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("warned");
        QTest::newRow("in range") << 7 << 7 << false;
        QTest::newRow("0 becomes 1") << 0 << 1 << true;
        QTest::newRow("40000 becomes 32768") << 40000 << 32768 << true;
        QTest::newRow("negative becomes 1") << -3 << 1 << true;
    }
    // The live back end's signal replaces the descriptor list mid-call; the
    // default route is still ensured on the new universe.
    void setInterfaceUniverse()
    {
        QFETCH(int, input);
        QFETCH(int, stored);
        QFETCH(bool, warned);
        DmxInterfaceManager manager;
        const QString id = QStringLiteral("artnet:u");
        FakeDmxInterface *backEnd = addOpenFake(manager, artNetDescriptor(id));
        LogCapture log;
        manager.setInterfaceUniverse(id, input);

        QCOMPARE(backEnd->universe(), stored);
        QCOMPARE(manager.interfaceConfig(id).universe, stored);
        // The route is looked up under the clamped universe. For input 40000 it must sit on 32768,
        // in step with the back end and the settings.
        QVERIFY(manager.indexOfRoute(stored, id) >= 0);
        // Filtered by text so that unrelated warnings do not disturb the count.
        const QStringList refusals = log.warnings().filter(QStringLiteral("refused invalid DMX universe"));
        QCOMPARE(refusals.size(), warned ? 1 : 0);
        if (warned) {
            // The message quotes the value as it was passed in, not the clamped one: it says 40000
            // although 32768 is stored.
            QCOMPARE(refusals.first(), QStringLiteral("DmxInterfaceManager: refused invalid DMX universe %1 "
                                                      "for interface \"artnet:u\"").arg(input));
        }
    }

    // The universe setter leaves a deleted id deleted.
    void setInterfaceUniverseKeepsDeletedId()
    {
        DmxInterfaceManager manager;
        const QString id = QStringLiteral("artnet:gone");
        manager.addInterface(new FakeDmxInterface(artNetDescriptor(id), &manager));
        manager.removeInterface(id);
        // The value is still written to the settings of the deleted id. That makes the rescan a
        // real test, because there is now a record from which the id could come back.
        manager.setInterfaceUniverse(id, 3);
        QCOMPARE(manager.interfaceConfig(id).universe, 3);
        manager.rescan();
        QVERIFY(!listed(manager, id));
    }

    void canEnableInterface_data()
    {
        // An empty warning means that nothing may be logged; refused rows give the exact text.
        // Protocol 0 and 5 are allowed even when unavailable and without any target.
        QTest::addColumn<int>("protocol");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("serialPort");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("warning");
        QTest::newRow("virtual") << 0 << false << "" << 0 << "" << "" << true << "";
        // A serial port is given here, so the missing hardware is the one possible reason for the
        // refusal.
        QTest::newRow("usb unavailable") << 2 << false << "" << 0 << "/dev/ttyUSB0" << "" << false
                                         << "[DMX] cannot enable: unavailable interface \"x\"";
        QTest::newRow("usb serial port") << 1 << true << "" << 0 << "/dev/ttyUSB0" << "" << true << "";
        // A blank serial port is not enough to refuse: the location stands in for it. Only when
        // both are blank, as in the next row, is the interface refused.
        QTest::newRow("usb location only") << 2 << true << "" << 0 << " " << "/dev/ttyUSB1" << true << "";
        QTest::newRow("usb no port") << 1 << true << "" << 0 << "  " << " " << false
                                     << "[DMX] cannot enable: missing serial port for \"x\"";
        QTest::newRow("art-net ok") << 3 << true << Loopback << 6454 << "" << "" << true << "";
        QTest::newRow("sacn ok, blanks trimmed") << 4 << true << " 127.0.0.1 " << 5568 << "" << "" << true << "";
        QTest::newRow("art-net empty address") << 3 << true << "  " << 6454 << "" << "" << false
                                               << "[ArtNet] cannot enable: empty target address for \"x\"";
        QTest::newRow("art-net invalid address") << 3 << true << "10.0.0.300" << 6454 << "" << "" << false
                                                 << "[ArtNet] cannot enable: invalid target address \"10.0.0.300\" for \"x\"";
        // Host names are refused, not resolved: the target must be a literal IP address. The sACN
        // rows expect the same [ArtNet] prefix, so do not search the log by protocol.
        QTest::newRow("sacn host name") << 4 << true << "lights.local" << 5568 << "" << "" << false
                                        << "[ArtNet] cannot enable: invalid target address \"lights.local\" for \"x\"";
        QTest::newRow("art-net port 0") << 3 << true << Loopback << 0 << "" << "" << false
                                        << "[ArtNet] cannot enable: invalid target port 0 for \"x\"";
        QTest::newRow("candidate") << 5 << false << "" << 0 << "" << "" << true << "";
    }
    void canEnableInterface()
    {
        QFETCH(int, protocol);
        QFETCH(bool, available);
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, serialPort);
        QFETCH(QString, location);
        QFETCH(bool, allowed);
        QFETCH(QString, warning);
        DmxInterfaceManager manager;
        DmxInterfaceDescriptor d = FakeDmxInterface::descriptorFor(QStringLiteral("x"), 1, DmxProtocol(protocol));
        d.available = available;
        d.targetAddress = address;
        d.targetPort = quint16(port);
        d.targetSerialPort = serialPort;
        d.location = location;
        // Never added to the manager: the check works on the descriptor of the object it is given.
        // Without a parent it can live on the stack and is destroyed here alone.
        FakeDmxInterface backEnd(d);
        LogCapture log;
        QCOMPARE(manager.canEnableInterface(&backEnd), allowed);
        QCOMPARE(log.warnings(), warning.isEmpty() ? QStringList() : QStringList{warning});

        log.clear();
        QVERIFY(!manager.canEnableInterface(nullptr));
        QCOMPARE(log.warnings(), QStringList{QStringLiteral("[ArtNet] cannot enable: null interface")});
    }

    // Enabling validates and opens; what happens on refusal depends on the
    // protocol.
    void setInterfaceEnabled_data()
    {
        // Opened and configEnabled are separate because they part for USB: both USB rows end
        // closed but stay enabled in the settings, so the interface can be picked up when it
        // returns. A bad network address leaves the setting off instead.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("configEnabled");
        QTest::addColumn<bool>("reconnect");
        QTest::addColumn<QString>("error");
        QTest::newRow("art-net opens") << "artnet" << true << true << true << "";
        QTest::newRow("art-net invalid address stays disabled") << "artnet-bad" << false << false << false << "";
        QTest::newRow("usb open failure is watched") << "usb-fails" << false << true << true
                                                     << "Perte de communication DMX";
        QTest::newRow("absent usb hardware is watched") << "usb-absent" << false << true << true
                                                        << "Impossible d'activer cette interface DMX USB";
    }
    void setInterfaceEnabled()
    {
        QFETCH(QString, kind);
        QFETCH(bool, opened);
        QFETCH(bool, configEnabled);
        QFETCH(bool, reconnect);
        QFETCH(QString, error);
        DmxInterfaceManager manager;
        QString id;
        FakeDmxInterface *backEnd = nullptr;
        if (kind.startsWith(QLatin1String("artnet"))) {
            id = QStringLiteral("artnet:a");
            DmxInterfaceDescriptor d = artNetDescriptor(id, kind == QLatin1String("artnet-bad") ? QStringLiteral("10.0.0.300") : Loopback);
            // Starts disabled, so an enabled setting found afterwards must come from the call
            // under test.
            d.enabled = false;
            backEnd = new FakeDmxInterface(d, &manager);
            manager.addInterface(backEnd);
        } else if (kind == QLatin1String("usb-fails")) {
            id = QStringLiteral("serial:enttecpro:f");
            DmxInterfaceDescriptor d = FakeDmxInterface::descriptorFor(id, 1, DmxProtocol::EnttecPro);
            d.enabled = false;
            d.targetSerialPort = QStringLiteral("/dev/ttyUSB9");
            backEnd = new FakeDmxInterface(d, &manager);
            // Makes open() fail although the descriptor names a port, so validation passes and the
            // failure comes from opening.
            backEnd->openResult = false;
            manager.addInterface(backEnd);
        } else {
            // Saved settings of an Open DMX whose hardware is not plugged in.
            id = QStringLiteral("serial:opendmxusb:absent");
            DmxInterfaceDescriptor d = FakeDmxInterface::descriptorFor(id, 1, DmxProtocol::OpenDmxUsb);
            d.enabled = false;
            // Stored settings plus a rescan produce a listed interface without a live object.
            // backEnd therefore stays null in this row and is checked before use below.
            manager.storeConfigFromDescriptor(d);
            manager.rescan();
            QVERIFY(listed(manager, id));
        }
        // The timer must be idle before the call, otherwise finding it active later would prove
        // nothing.
        QVERIFY(!reconnectTimer(manager)->isActive());
        QSignalSpy errors(&manager, &DmxInterfaceManager::errorOccurred);
        QSignalSpy changed(&manager, &DmxInterfaceManager::interfacesChanged);

        manager.setInterfaceEnabled(id, true);

        if (backEnd)
            QCOMPARE(backEnd->isOpen(), opened);
        const DmxInterfaceConfig config = manager.interfaceConfig(id);
        QCOMPARE(config.enabled, configEnabled);
        QCOMPARE(config.reconnectOnReturn, reconnect);
        // The reconnectOnReturn flag alone does not start the timer. The Art-Net row that opens
        // has the flag set but expects an idle timer; the USB rows, which end closed, expect it
        // running.
        QCOMPARE(reconnectTimer(manager)->isActive(), kind.startsWith(QLatin1String("usb")));
        // A failed open is reported by the back end and again by the enable
        // path: at least one message.
        QCOMPARE(errors.isEmpty(), error.isEmpty());
        if (!error.isEmpty())
            QVERIFY(errors.first().first().toString().startsWith(error));
        QVERIFY(changed.size() >= 1);
        const QList<DmxUniverseRoute> rows = manager.routesForInterface(id);
        // No route was added by the test, so the single enabled one was created by enabling the
        // interface.
        if (opened) {
            QCOMPARE(rows.size(), 1);
            QVERIFY(rows.first().enabled);
        }
        if (kind == QLatin1String("usb-absent")) {
            QVERIFY(manager.findDescriptor(id));
            QCOMPARE(manager.findDescriptor(id)->statusText, QStringLiteral("Deconnectee"));
            QCOMPARE(manager.findDescriptor(id)->lastError, QStringLiteral("Interface indisponible"));
        }

        // Disabling reverses the state but keeps the route, now disabled. Taking the first route
        // below relies on it still being there.
        if (opened) {
            manager.setInterfaceEnabled(id, false);
            QVERIFY(!backEnd->isOpen());
            QVERIFY(!backEnd->isEnabled());
            QVERIFY(!manager.interfaceConfig(id).enabled);
            QVERIFY(!manager.routesForInterface(id).first().enabled);
        }
    }

    // Disabling an interface without back end succeeds with a warning;
    // blank ids are refused.
    void enableEdges()
    {
        DmxInterfaceManager manager;
        const QString id = QStringLiteral("artnet:nobody");
        LogCapture log;
        // With no back end to close, disabling still has to record the disabled state and clear
        // the reconnect flag.
        manager.setInterfaceEnabled(id, false);
        QVERIFY(log.warnings().contains(QStringLiteral("[DmxInterfaceManager] runtime absent for interface \"artnet:nobody\"")));
        QVERIFY(!manager.interfaceConfig(id).enabled);
        QVERIFY(!manager.interfaceConfig(id).reconnectOnReturn);

        log.clear();
        QSignalSpy changed(&manager, &DmxInterfaceManager::interfacesChanged);
        manager.setInterfaceEnabled(QStringLiteral(" "), true);
        // Both calls are refused with the same warning but return different results: enabling a
        // blank id fails, while disabling one counts as done.
        QVERIFY(!manager.applyRuntimeInterfaceEnabled(QString(), true));
        QVERIFY(manager.applyRuntimeInterfaceEnabled(QString(), false));
        manager.rebuildRuntimeInterface(QString());
        // One warning for each of the four calls, in call order. The list is compared whole, so
        // moving a call above means moving its line here.
        QCOMPARE(log.warnings(), QStringList({QStringLiteral("[DmxInterfaceManager] refused interface enable with empty id"),
                                              QStringLiteral("[ArtNet] applyRuntimeInterfaceEnabled refused empty id"),
                                              QStringLiteral("[ArtNet] applyRuntimeInterfaceEnabled refused empty id"),
                                              QStringLiteral("[ArtNet] rebuildRuntimeInterface refused empty id")}));
        QCOMPARE(changed.size(), 0);
    }

    // A protocol change replaces the back end by one of the new protocol
    // with the same id and settings; a protocol without back end leaves
    // only the descriptor and settings.
    void protocolChangeRebuildsTheBackEnd()
    {
        DmxInterfaceManager manager;
        const QString id = QStringLiteral("artnet:stage");
        DmxInterfaceDescriptor d = artNetDescriptor(id);
        // Values other than the defaults, so that finding them on the new back end shows they were
        // carried over.
        d.universe = 5;
        d.name = QStringLiteral("Stage");
        QPointer<DmxInterface> artNet = new ArtNetDmxInterface(d, &manager);
        manager.addInterface(artNet);
        QVERIFY(artNet->open());

        manager.setInterfaceProtocol(id, int(DmxProtocol::sACN));
        QVERIFY(artNet && !artNet->isOpen()); // closed before it is released
        auto *sacn = qobject_cast<SacnDmxInterface *>(manager.interfaceForId(id));
        QVERIFY(sacn);
        QCOMPARE(sacn->name(), QStringLiteral("Stage"));
        QCOMPARE(sacn->universe(), 5);
        QCOMPARE(sacn->descriptor().targetAddress, Loopback);
        // The old back end was open, but the replacement is handed over closed; changing the
        // protocol does not open it.
        QVERIFY(!sacn->isOpen());
        QCOMPARE(manager.interfaceConfig(id).protocolType, int(DmxProtocol::sACN));
        runDeferredDeletes();
        QVERIFY(artNet.isNull());
        // One interface was added here, so the other entry is the manager's own. A count of 3
        // would mean that the replaced back end is still registered.
        QCOMPARE(manager.runtimeInterfaces().size(), 2);

        // Still a configured interface: it survives a rescan.
        manager.rescan();
        // The pointer is compared, not just the id: a rescan must keep the live object and not
        // build another one.
        QCOMPARE(manager.interfaceForId(id), sacn);

        // This protocol, number 5, has no back end class. The interface stays listed and
        // configured, but interfaceForId() returns null, which callers have to expect.
        manager.setInterfaceProtocol(id, int(DmxProtocol::OpenDmxCandidate));
        QVERIFY(!manager.interfaceForId(id));
        QVERIFY(manager.findDescriptor(id));
        QCOMPARE(manager.findDescriptor(id)->protocolType, 5);
        QCOMPARE(manager.interfaceConfig(id).protocolType, 5);
    }

    // Direction: a USB back end is rebuilt, a network one keeps its object.
    void directionChange()
    {
        DmxInterfaceManager manager;
        FakeDmxInterface *artNet = addOpenFake(manager, artNetDescriptor(QStringLiteral("artnet:d")));
        manager.setInterfaceDirection(artNet->id(), int(DmxDirection::Input));
        // Same pointer as before: the network back end takes the new direction in place, so
        // pointers held to it stay valid.
        QCOMPARE(manager.interfaceForId(artNet->id()), artNet);
        QCOMPARE(artNet->descriptor().directionMode, int(DmxDirection::Input));
        // The one direction value is stored as two flags in the settings: Input gives inputEnabled
        // true and outputEnabled false.
        QVERIFY(manager.interfaceConfig(artNet->id()).inputEnabled);
        QVERIFY(!manager.interfaceConfig(artNet->id()).outputEnabled);

        DmxInterfaceDescriptor usb = FakeDmxInterface::descriptorFor(QStringLiteral("serial:enttecpro:d"), 1,
                                                                     DmxProtocol::EnttecPro);
        usb.targetSerialPort = QStringLiteral("/dev/ttyUSB7");
        QPointer<FakeDmxInterface> old = addOpenFake(manager, usb);
        LogCapture log;
        manager.setInterfaceDirection(usb.id, int(DmxDirection::Input));
        QVERIFY(old && !old->isOpen());
        // The manager held a fake until now. The cast succeeds only if it built a real back end
        // for the protocol, so this also proves the replacement.
        auto *pro = qobject_cast<EnttecUsbProInterface *>(manager.interfaceForId(usb.id));
        QVERIFY(pro);
        QCOMPARE(pro->descriptor().directionMode, int(DmxDirection::Input));
        QCOMPARE(pro->descriptor().targetSerialPort, usb.targetSerialPort);
        QVERIFY(log.lines(QtInfoMsg).contains(
            QStringLiteral("[DMX Direction] runtime reopened id=serial:enttecpro:d direction=Input")));
    }

    // The old serial back end lets go of its port before the new one opens
    // it, even when the new one opens before the event loop runs again.
    void rebuiltSerialBackEndCanOpenAtOnce()
    {
        // Provides a port path that a real serial back end can open without any hardware.
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        allowSerialPortForTesting(pty.path());
        DmxInterfaceManager manager;
        DmxInterfaceDescriptor d = FakeDmxInterface::descriptorFor(QStringLiteral("serial:enttecpro:pty"), 1,
                                                                   DmxProtocol::EnttecPro);
        d.targetSerialPort = pty.path();
        manager.addInterface(new EnttecUsbProInterface(d, &manager));
        // Opens the port and also marks the interface enabled in the settings, which
        // openEnabledInterfaces() needs later to open the replacement.
        manager.setInterfaceEnabled(d.id, true);
        QPointer<DmxInterface> old = manager.interfaceForId(d.id);
        QVERIFY(old && old->isOpen());

        manager.rebuildRuntimeInterface(d.id);
        DmxInterface *fresh = manager.interfaceForId(d.id);
        QVERIFY(fresh && fresh != old);
        // Deferred deletes are deliberately not run before this, so the old object still exists.
        // The port must have been freed by closing it, not by its destructor, or this open would
        // fail.
        manager.openEnabledInterfaces();
        QVERIFY2(fresh->isOpen(), qPrintable(fresh->lastError()));
        // Non-null shows that the old object really was still alive while the new one opened, so
        // the test covered the intended overlap.
        QVERIFY(old && !old->isOpen());
        clearSerialPortsAllowedForTesting();
    }

    // closeAll closes every back end and keeps them all registered.
    void closeAllKeepsBackEnds()
    {
        DmxInterfaceManager manager;
        FakeDmxInterface *a = addOpenFake(manager, artNetDescriptor(QStringLiteral("artnet:1")));
        FakeDmxInterface *b = addOpenFake(manager, FakeDmxInterface::descriptorFor(QStringLiteral("fake:2")));
        // Taken from the manager instead of written as 2, because it holds a back end of its own
        // besides those added here.
        const qsizetype before = manager.runtimeInterfaces().size();
        QSignalSpy status(&manager, &DmxInterfaceManager::interfaceStatusChanged);

        manager.closeAll();

        QVERIFY(!a->isOpen());
        QVERIFY(!b->isOpen());
        QCOMPARE(manager.runtimeInterfaces().size(), before);
        for (const DmxInterface *backEnd : manager.runtimeInterfaces())
            QVERIFY2(!backEnd->isOpen(), qPrintable(backEnd->id()));
        // The descriptor list must follow the back ends, so connection state and status text are
        // checked there too. The built-in virtual interface is skipped, as it was never opened and
        // need not read "Closed".
        for (const DmxInterfaceDescriptor &d : manager.interfaces()) {
            if (d.id != QLatin1String("virtual:test")) // never opened here
                QVERIFY2(!d.connected && d.statusText == QLatin1String("Closed"), qPrintable(d.id));
        }
        QVERIFY(status.contains(QVariantList{QStringLiteral("artnet:1")}));
        QVERIFY(status.contains(QVariantList{QStringLiteral("fake:2")}));
        // Closing is not disabling: the enabled setting survives, unlike after
        // setInterfaceEnabled(id, false).
        QVERIFY(manager.interfaceConfig(QStringLiteral("artnet:1")).enabled);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included below it;
// without that include its meta-object code would be missing at link time.
ORV_TEST_MAIN(TestDmxLifecycle)
#include "tst_dmxlifecycle.moc"
