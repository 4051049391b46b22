/*
 * Checks the table that maps DMX universes to output interfaces: editing and refusing rows,
 * clamping and deriving Art-Net addresses, sorting, default and implicit rows, and reading from a
 * second thread. Most tests fill a DmxInterfaceManager with fake interfaces, edit rows through it
 * and compare the table as "universe:id" strings. One test follows the rows down to real UDP
 * packets on the local host. A row is identified by universe and interface id together, and an
 * interface has to be registered before setRoute() accepts a row for it.
 */
#include "OrvTest.h"

#include "FakeDmxInterface.h"
#include "LogCapture.h"
#include "light/output/ArtNetDmxInterface.h"
#include "light/output/DmxInterfaceManager.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QUdpSocket>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Leaves the output index and the Art-Net fields at the defaults of DmxUniverseRoute; tests that
// care about them set them on the result.
DmxUniverseRoute routeOf(int universe, const QString &id, const QString &mode = QStringLiteral("Output"),
                         bool enabled = true)
{
    DmxUniverseRoute route;
    route.universe = universe;
    route.interfaceId = id;
    route.mode = mode;
    route.enabled = enabled;
    return route;
}

// A distinct pattern per universe, so that mixed universes show.
Orvalis::Light::DmxUniverse patterned(int number)
{
    Orvalis::Light::DmxUniverse universe(number);
    // Channel 1 gets 1 * 3 + 1 * 5 = 8 in universe 1 and 13 in universe 2. The mask wraps larger
    // sums into a byte: channel 100 of universe 1 is 305, stored as 49.
    for (int ch = 1; ch <= Orvalis::Light::DmxUniverse::ChannelCount; ++ch)
        universe.setChannel(ch, quint8((ch * 3 + number * 5) & 0xFF));
    return universe;
}

// Copies the channel values into a byte array, so they can be compared directly with the payload
// of a received packet.
QByteArray channelBytes(const Orvalis::Light::DmxUniverse &universe)
{
    return QByteArray(reinterpret_cast<const char *>(universe.data()), Orvalis::Light::DmxUniverse::ChannelCount);
}

// Keeps the order of the list, so comparing the result checks the sorting of the table as well as
// its content.
QStringList keys(const QList<DmxUniverseRoute> &routes)
{
    QStringList result;
    for (const DmxUniverseRoute &r : routes)
        result.append(QStringLiteral("%1:%2").arg(r.universe).arg(r.interfaceId));
    return result;
}

} // namespace

class TestDmxRouting : public QObject
{
    Q_OBJECT

    // Live fake interfaces on a universe, without rows; the virtual test
    // interface's default row is removed.
    static void addFakes(DmxInterfaceManager &manager, const QStringList &ids, int universe = 1)
    {
        // Adding an interface this way creates no row, so each test starts from an empty table
        // once the default row below is gone.
        for (const QString &id : ids)
            manager.addInterface(new FakeDmxInterface(FakeDmxInterface::descriptorFor(id, universe), &manager));
        manager.removeRoute(1, QStringLiteral("virtual:test"));
    }

private slots:
    // Add, move, overwrite and remove, each followed by routingChanged.
    void setRouteAddsMovesAndRemoves()
    {
        DmxInterfaceManager manager;
        addFakes(manager, {QStringLiteral("a"), QStringLiteral("b")});
        QSignalSpy changed(&manager, &DmxInterfaceManager::routingChanged);
        QSignalSpy saved(&manager, &DmxInterfaceManager::settingsSaved);

        // The first two arguments name the row to replace. Universe 0 with an empty id matches
        // none, so the call only adds. The spaces around the id are trimmed before it is stored.
        manager.setRoute(0, QString(), routeOf(2, QStringLiteral(" a ")));
        manager.setRoute(0, QString(), routeOf(5, QStringLiteral("b")));
        QCOMPARE(keys(manager.routes()), QStringList({"2:a", "5:b"}));
        QCOMPARE(changed.size(), 2);

        // The old key 2:a differs from the new key 3:a, so the row moves instead of being doubled.
        // The mode text is stored in its normal spelling, "Input".
        manager.setRoute(2, QStringLiteral("a"), routeOf(3, QStringLiteral("a"), QStringLiteral("input")));
        QCOMPARE(keys(manager.routes()), QStringList({"3:a", "5:b"}));
        QCOMPARE(manager.routes().first().mode, QStringLiteral("Input"));

        // Moving onto an existing key overwrites that row.
        manager.setRoute(3, QStringLiteral("a"), routeOf(5, QStringLiteral("b"), QStringLiteral("disabled"), false));
        QCOMPARE(keys(manager.routes()), QStringList({"5:b"}));
        QCOMPARE(manager.routes().first().mode, QStringLiteral("Disabled"));

        // An empty interface id in the new row means removal: the old row 5:b goes and nothing
        // takes its place.
        manager.setRoute(5, QStringLiteral("b"), routeOf(5, QString()));
        QVERIFY(manager.routes().isEmpty());
        // Two additions, the move, the overwrite and the removal make five. Each call counts once,
        // even where it removes one row and writes another.
        QCOMPARE(changed.size(), 5);
        QCOMPARE(saved.size(), 5);

        // Removing a row that does not exist emits nothing.
        manager.removeRoute(5, QStringLiteral("b"));
        QCOMPARE(changed.size(), 5);
        // Signals six and seven: one for the addition, one for the removal, which trims the id as
        // setRoute() does.
        manager.setRoute(0, QString(), routeOf(4, QStringLiteral("a")));
        manager.removeRoute(4, QStringLiteral(" a"));
        QVERIFY(manager.routes().isEmpty());
        QCOMPARE(changed.size(), 7);
    }

    void setRouteRefusals_data()
    {
        QTest::addColumn<int>("universe");
        QTest::addColumn<QString>("interfaceId");
        QTest::addColumn<QString>("warning");
        // The accepted range is 1 to 32768, so 0 and 32769 are the nearest values outside it. The
        // third case has a valid universe but an interface that was never registered.
        QTest::newRow("universe 0") << 0 << "a" << "[DmxInterfaceManager] refused invalid route universe 0";
        QTest::newRow("universe 32769") << 32769 << "a" << "[DmxInterfaceManager] refused invalid route universe 32769";
        QTest::newRow("dead interface") << 3 << "gone" << "[DMX Routing] unknown/dead interface \"gone\"";
    }
    // A refused call changes nothing, not even the removal of the old row.
    void setRouteRefusals()
    {
        QFETCH(int, universe);
        QFETCH(QString, interfaceId);
        QFETCH(QString, warning);
        DmxInterfaceManager manager;
        addFakes(manager, {QStringLiteral("a")});
        // This row is what a refused move must leave alone. The spy is created after it, so the
        // count below starts at zero.
        manager.setRoute(0, QString(), routeOf(2, QStringLiteral("a")));
        QSignalSpy changed(&manager, &DmxInterfaceManager::routingChanged);
        LogCapture log;
        manager.setRoute(2, QStringLiteral("a"), routeOf(universe, interfaceId));
        // Compares the whole list of warnings, so a second warning from the same call would fail
        // the test too.
        QCOMPARE(log.warnings(), QStringList{warning});
        QCOMPARE(changed.size(), 0);
        QCOMPARE(keys(manager.routes()), QStringList{"2:a"});
    }

    void artNetFieldsAreClamped()
    {
        DmxInterfaceManager manager;
        addFakes(manager, {QStringLiteral("a")});
        DmxUniverseRoute route = routeOf(2, QStringLiteral("a"));
        // Net is limited to 0..127, subnet and Art-Net universe to 0..15: 300 becomes 127, -2
        // becomes 0 and 20 becomes 15. The output index is stored unchanged.
        route.artNetNet = 300;
        route.artNetSubnet = -2;
        route.artNetUniverse = 20;
        route.outputIndex = 42;
        manager.setRoute(0, QString(), route);
        DmxUniverseRoute stored = manager.routes().first();
        QCOMPARE(stored.artNetNet, 127);
        QCOMPARE(stored.artNetSubnet, 0);
        QCOMPARE(stored.artNetUniverse, 15);
        QCOMPARE(stored.outputIndex, 42);

        // Unlike setRoute(), which refuses a universe out of range, this call pulls it in: 40000
        // becomes 32768. The numbers after the id are net, subnet and Art-Net universe, so -4, 99
        // and -1 end as 0, 15 and 0. The row sorts last because of its high universe.
        manager.setRouteWithArtNetAddress(40000, QStringLiteral(" a"), -4, 99, -1, QStringLiteral("INPUTOUTPUT"), true);
        stored = manager.routes().last();
        QCOMPARE(stored.universe, 32768);
        QCOMPARE(stored.interfaceId, QStringLiteral("a"));
        QCOMPARE(stored.outputIndex, -1);
        QCOMPARE(stored.artNetNet, 0);
        QCOMPARE(stored.artNetSubnet, 15);
        QCOMPARE(stored.artNetUniverse, 0);
        QCOMPARE(stored.mode, QStringLiteral("Input+Output"));

        // Universe -3 becomes 1, which sorts first, and the unknown mode "x" falls back to
        // "Output". With the rows on 2 and 32768 the table now holds three.
        manager.setRouteWithOutputIndex(-3, QStringLiteral("a"), 6, QStringLiteral("x"), false);
        stored = manager.routes().first();
        QCOMPARE(stored.universe, 1);
        QCOMPARE(stored.outputIndex, 6);
        QCOMPARE(stored.mode, QStringLiteral("Output"));
        QVERIFY(!stored.enabled);
        QCOMPARE(manager.routes().size(), 3);
    }

    void routeModeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<bool>("sends");
        QTest::newRow("disabled in capitals") << "  DISABLED  " << "Disabled" << false;
        QTest::newRow("input") << "Input" << "Input" << false;
        QTest::newRow("inputoutput") << "InputOutput" << "Input+Output" << true;
        QTest::newRow("input+output") << "input+output" << "Input+Output" << true;
        QTest::newRow("output") << "output" << "Output" << true;
        // Modes are matched as whole words, ignoring case and outer spaces. Text that matches
        // none, such as "in" or an empty string, counts as "Output" and therefore sends.
        QTest::newRow("abbreviation") << "in" << "Output" << true;
        QTest::newRow("empty") << "" << "Output" << true;
    }
    void routeModeTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        QFETCH(bool, sends);
        QCOMPARE(normalizedRouteMode(text), normalized);
        QCOMPARE(routeModeAllowsOutput(text), sends);
    }

    void artNetAddresses_data()
    {
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("net");
        QTest::addColumn<int>("subnet");
        QTest::addColumn<int>("artUniverse");
        // The address is universe - 1 split into bits: the lowest four are the Art-Net universe,
        // the next four the subnet, the rest the net. Universe 18 gives 17 = 0x11, so subnet 1 and
        // universe 1; 257 gives 0x100, so net 1.
        QTest::newRow("1") << 1 << 0 << 0 << 0;
        QTest::newRow("16") << 16 << 0 << 0 << 15;
        QTest::newRow("17") << 17 << 0 << 1 << 0;
        QTest::newRow("18") << 18 << 0 << 1 << 1;
        QTest::newRow("257") << 257 << 1 << 0 << 0;
        QTest::newRow("32768") << 32768 << 127 << 15 << 15;
        // Zero and negative universes are treated like universe 1 and give 0, 0, 0.
        QTest::newRow("0") << 0 << 0 << 0 << 0;
        QTest::newRow("negative") << -7 << 0 << 0 << 0;
        // No upper limit applies here: 39999 is 0x9C3F, which gives net 0x9C = 156, subnet 3 and
        // universe 15. Net goes past 127, so keeping the universe in range is up to the caller.
        QTest::newRow("40000") << 40000 << 156 << 3 << 15;
    }
    // A row's own address, or the one derived from its universe when its
    // subnet or universe is negative.
    void artNetAddresses()
    {
        QFETCH(int, universe);
        QFETCH(int, net);
        QFETCH(int, subnet);
        QFETCH(int, artUniverse);
        const ArtNetAddress derived = artNetAddressForUniverse(universe);
        QCOMPARE(derived.net, net);
        QCOMPARE(derived.subnet, subnet);
        QCOMPARE(derived.universe, artUniverse);

        DmxUniverseRoute row = routeOf(universe, QStringLiteral("a"));
        // One negative field discards the row's whole address: net 9 and universe 4 are ignored
        // along with subnet -1, and the derived values are used. Once the subnet is 3, all three
        // own values count.
        row.artNetNet = 9;
        row.artNetSubnet = -1;
        row.artNetUniverse = 4;
        QCOMPARE(artNetAddressForRoute(row).subnet, subnet);
        QCOMPARE(artNetAddressForRoute(row).net, net);
        row.artNetSubnet = 3;
        const ArtNetAddress own = artNetAddressForRoute(row);
        QCOMPARE(own.net, 9);
        QCOMPARE(own.subnet, 3);
        QCOMPARE(own.universe, 4);
    }

    // Configured rows win, even disabled ones; without any, every present
    // interface of that universe gets an implicit row.
    void routesForUniverseFallsBackToInterfaces()
    {
        DmxInterfaceManager manager;
        // The interfaces are added as c, b, a, so the sorted result below cannot come from
        // insertion order. Universe 4 also gets d, which is saved but missing, while e sits on
        // universe 5; neither may appear.
        addFakes(manager, {QStringLiteral("c")}, 4);
        DmxInterfaceDescriptor input = FakeDmxInterface::descriptorFor(QStringLiteral("b"), 4);
        input.directionMode = int(DmxDirection::Input);
        manager.addInterface(new FakeDmxInterface(input, &manager));
        DmxInterfaceDescriptor off = FakeDmxInterface::descriptorFor(QStringLiteral("a"), 4);
        off.enabled = false;
        manager.addInterface(new FakeDmxInterface(off, &manager));
        DmxInterfaceDescriptor missing = FakeDmxInterface::descriptorFor(QStringLiteral("d"), 4);
        missing.origin = int(DmxInterfaceOrigin::SavedMissing);
        manager.addInterface(new FakeDmxInterface(missing, &manager));
        manager.addInterface(new FakeDmxInterface(FakeDmxInterface::descriptorFor(QStringLiteral("e"), 5), &manager));

        QList<DmxUniverseRoute> rows = manager.routesForUniverse(4);
        QCOMPARE(keys(rows), QStringList({"4:a", "4:b", "4:c"}));
        // A disabled interface still gets its implicit row, only switched off. The input interface
        // b is switched off as well, since its row cannot send.
        QVERIFY(!rows.at(0).enabled);
        QCOMPARE(rows.at(1).mode, QStringLiteral("Input"));
        QVERIFY(!rows.at(1).enabled);
        QCOMPARE(rows.at(2).mode, QStringLiteral("Output"));
        QVERIFY(rows.at(2).enabled);
        // Universe 4 derives to 0, 0, 3, so the row carries a real subnet and not a negative one.
        QCOMPARE(rows.at(2).artNetSubnet, 0);
        // Implicit rows are never stored nor counted as routed.
        QVERIFY(manager.routes().isEmpty());
        QVERIFY(manager.routedUniverses().isEmpty());
        // Answers with the first row in sort order, here a, although that row is disabled.
        // Universe 9 has neither rows nor interfaces and yields -1 and an empty id.
        QCOMPARE(manager.interfaceIdForUniverse(4), QStringLiteral("a"));
        QCOMPARE(manager.outputIndexForUniverse(9), -1);
        QCOMPARE(manager.routeForUniverse(9).interfaceId, QString());

        // One configured row, disabled and for an interface whose own universe is 5, is enough to
        // replace all three implicit rows of universe 4.
        manager.setRoute(0, QString(), routeOf(4, QStringLiteral("e"), QStringLiteral("Output"), false));
        QCOMPARE(keys(manager.routesForUniverse(4)), QStringList{"4:e"});
        QCOMPARE(keys(manager.routesForInterface(QStringLiteral(" e "))), QStringList{"4:e"});
    }

    void routedUniversesAndSortOrder()
    {
        DmxInterfaceManager manager;
        addFakes(manager, {QStringLiteral("a"), QStringLiteral("B")});
        manager.setRoute(0, QString(), routeOf(9, QStringLiteral("a")));
        manager.setRoute(0, QString(), routeOf(3, QStringLiteral("a"), QStringLiteral("Disabled")));
        manager.setRoute(0, QString(), routeOf(9, QStringLiteral("B")));
        manager.setRoute(0, QString(), routeOf(7, QStringLiteral("a"), QStringLiteral("Output"), false));
        manager.setRoute(0, QString(), routeOf(3, QStringLiteral("B")));
        // Case-sensitive: "B" sorts before "a".
        QCOMPARE(keys(manager.routes()), QStringList({"3:B", "3:a", "7:a", "9:B", "9:a"}));
        QCOMPARE(keys(manager.routesForInterface(QStringLiteral("a"))), QStringList({"3:a", "7:a", "9:a"}));
        // Universe 7 drops out because its only row is disabled. Universe 3 stays thanks to B,
        // although the row of a there has mode "Disabled", and universe 9 is listed once despite
        // two rows.
        QCOMPARE(manager.routedUniverses(), QList<int>({3, 9}));
    }

    // An interface's rows follow its direction and enabled state; it gets a
    // row on its own universe once.
    void ensureDefaultRouteSyncsRows()
    {
        DmxInterfaceManager manager;
        addFakes(manager, {QStringLiteral("a")}, 3);
        // Two rows that differ from the descriptor below in mode, and the first also in enabled
        // state. Neither lies on universe 3, the interface's own, so the call has to update both
        // and add a third.
        manager.setRoute(0, QString(), routeOf(1, QStringLiteral("a"), QStringLiteral("Disabled"), false));
        manager.setRoute(0, QString(), routeOf(2, QStringLiteral("a")));
        // A copy, so changing the direction here does not touch the manager's own descriptor. Only
        // the call below brings the change into the rows.
        DmxInterfaceDescriptor d = *manager.findDescriptor(QStringLiteral("a"));
        d.directionMode = int(DmxDirection::InputOutput);

        LogCapture log;
        manager.ensureDefaultRoute(d);
        QList<DmxUniverseRoute> rows = manager.routesForInterface(QStringLiteral("a"));
        QCOMPARE(keys(rows), QStringList({"1:a", "2:a", "3:a"}));
        for (const DmxUniverseRoute &row : rows) {
            // Synced rows carry "InputOutput", without the plus sign that setRoute() would store.
            // Both spellings allow output, which the third check in this loop confirms.
            QCOMPARE(row.mode, QStringLiteral("InputOutput"));
            QVERIFY(row.enabled);
            QVERIFY(routeModeAllowsOutput(row.mode));
        }
        QCOMPARE(log.lines(QtInfoMsg).filter(QStringLiteral("[DMX Routing] default route ensured")).size(), 1);

        // The row on universe 3 exists by now, so the second call adds nothing.
        manager.ensureDefaultRoute(d);
        QCOMPARE(manager.routes().size(), 3);
        QCOMPARE(log.lines(QtInfoMsg).filter(
                     QStringLiteral("[DMX Routing] routes synced interfaceId=a universe=3 mode=InputOutput enabled=true")).size(),
                 1);

        // Saved but missing: rows disabled, none added.
        d.origin = int(DmxInterfaceOrigin::SavedMissing);
        // Universe 8 has no row yet. The count of three below shows that a missing interface gets
        // no default row even on a new universe.
        d.universe = 8;
        manager.ensureDefaultRoute(d);
        rows = manager.routesForInterface(QStringLiteral("a"));
        QCOMPARE(rows.size(), 3);
        for (const DmxUniverseRoute &row : rows)
            QVERIFY(!row.enabled);
    }

    // A rescan drops rows of interfaces that are neither running nor known,
    // warns (at most every 5000 ms per key) and reports the change; rows of
    // known but absent interfaces are disabled and kept.
    void routesOfAbsentInterfacesAreDisabledThenRestored()
    {
        DmxInterfaceManager manager;
        // The throttle reads this fixed value instead of the real time, so it never sees an
        // interval elapse during the test.
        qint64 now = 4'000'000'000'000;
        manager.setThrottleClock([&now] { return now; });
        auto *transient = new FakeDmxInterface(FakeDmxInterface::descriptorFor(QStringLiteral("gone:x")), &manager);
        manager.registerRuntimeInterface(transient, false);
        manager.setRoute(0, QString(), routeOf(6, QStringLiteral("gone:x")));

        addFakes(manager, {QStringLiteral("kept")});
        manager.setRoute(0, QString(), routeOf(6, QStringLiteral("kept")));
        auto *away = new FakeDmxInterface(FakeDmxInterface::descriptorFor(QStringLiteral("away")), &manager);
        manager.addInterface(away);
        manager.setRoute(0, QString(), routeOf(6, QStringLiteral("away")));
        // Unregistering comes before the delete, so the manager no longer holds the pointer when
        // the object goes. The descriptor survives both steps, which is why it can still be found
        // and marked unavailable on the next lines.
        manager.removeRuntimeInterface(QStringLiteral("away"));
        delete away;
        manager.findDescriptor(QStringLiteral("away"))->available = false;
        // Returns false since no row is dropped: gone:x and kept are running, and away is still
        // known by its descriptor. The row of away sorts first, and it is the one found disabled.
        QVERIFY(!manager.pruneStaleRoutes(true));
        QCOMPARE(keys(manager.configuredRoutesForUniverse(6)), QStringList({"6:away", "6:gone:x", "6:kept"}));
        QVERIFY(!manager.configuredRoutesForUniverse(6).first().enabled);

        // Their settings are stored, so a rescan restores both interfaces
        // and their rows stay.
        QSignalSpy changed(&manager, &DmxInterfaceManager::routingChanged);
        LogCapture log;
        manager.rescan();
        QCOMPARE(keys(manager.configuredRoutesForUniverse(6)), QStringList({"6:away", "6:gone:x", "6:kept"}));
        QVERIFY(manager.interfaceForId(QStringLiteral("away")));
        QVERIFY(manager.interfaceForId(QStringLiteral("gone:x")));
        // The rescan brings the interfaces back without touching the set of rows, so listeners get
        // no routingChanged.
        QCOMPARE(changed.size(), 0);
        QVERIFY(log.warnings().filter(QStringLiteral("removed stale routing")).isEmpty());
    }

    // Rows made from an interface, stored by default or implicit, carry the
    // port address of their universe, as a direct send does; a configured
    // row keeps its own. Two Art-Net nodes on universes 1 and 2 stay apart.
    void rowsFromInterfacesUseTheUniversePortAddress_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("portOfUniverse1");
        QTest::addColumn<int>("portOfUniverse2");
        // A port address joins net, subnet and universe as net << 8 | subnet << 4 | universe.
        // Universe 1 derives to 0x000 and universe 2 to 0x001. The configured case uses 0x035
        // (subnet 3, universe 5) and 0x000, which differ from the derived pair, so a row that lost
        // its own address would show.
        QTest::newRow("default rows") << "default" << 0x000 << 0x001;
        QTest::newRow("implicit rows") << "implicit" << 0x000 << 0x001;
        QTest::newRow("configured rows keep theirs") << "configured" << 0x035 << 0x000;
    }
    void rowsFromInterfacesUseTheUniversePortAddress()
    {
        QFETCH(QString, rows);
        QFETCH(int, portOfUniverse1);
        QFETCH(int, portOfUniverse2);
        QUdpSocket receiver;
        // Port 0 lets the system choose a free port; the descriptors below take the chosen number
        // as their target.
        QVERIFY(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
        DmxInterfaceManager manager;
        manager.removeRoute(1, QStringLiteral("virtual:test"));
        for (int universe : {1, 2}) {
            DmxInterfaceDescriptor d = FakeDmxInterface::descriptorFor(QStringLiteral("artnet:u%1").arg(universe),
                                                                       universe, DmxProtocol::ArtNet);
            // In the default case the interface starts disabled, and switching it on afterwards is
            // what stores its default row. In the other cases it is enabled from the start and
            // gets no row by itself.
            d.enabled = rows != QLatin1String("default");
            d.targetAddress = QStringLiteral("127.0.0.1");
            d.targetPort = receiver.localPort();
            manager.addInterface(manager.createInterface(d));
            if (rows == QLatin1String("default"))
                manager.setInterfaceEnabled(d.id, true);
        }
        if (rows == QLatin1String("configured")) {
            manager.setRouteWithArtNetAddress(1, QStringLiteral("artnet:u1"), 0, 3, 5, QStringLiteral("Output"), true);
            manager.setRouteWithArtNetAddress(2, QStringLiteral("artnet:u2"), 0, 0, 0, QStringLiteral("Output"), true);
        }
        QCOMPARE(manager.routes().size(), rows == QLatin1String("implicit") ? 0 : 2);

        manager.sendUniverse(1, patterned(1));
        manager.sendUniverse(2, patterned(2));
        QMap<int, QByteArray> packets; // port address to channel data
        // Kept beside the map because two packets with the same port address would merge into one
        // map entry; the list still shows both, in order of arrival.
        QList<int> arrived;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The condition is evaluated again until it holds or 5000 ms pass. Each round
                // empties the socket and adds to the same two containers, so packets may arrive in
                // different rounds.
                while (receiver.hasPendingDatagrams()) {
                    const QByteArray bytes = receiver.receiveDatagram().data();
                    if (bytes.size() != ArtNetDmxInterface::PacketSize)
                        continue;
                    // In an ArtDmx packet byte 14 holds subnet and universe, byte 15 the net, and
                    // the channel data starts at byte 18. Bytes 0x35 and 0x00 give 0x035.
                    const int portAddress = quint8(bytes.at(14)) | (quint8(bytes.at(15)) << 8);
                    arrived.append(portAddress);
                    packets.insert(portAddress, bytes.mid(18));
                }
                return arrived.size() >= 2;
            }(),
            5000);
        QCOMPARE(arrived, QList<int>({portOfUniverse1, portOfUniverse2}));
        QCOMPARE(packets.value(portOfUniverse1), channelBytes(patterned(1)));
        QCOMPARE(packets.value(portOfUniverse2), channelBytes(patterned(2)));
    }

    // Route queries hand out copies taken under the lock: a second thread
    // may read while the GUI thread edits the table.
    void queriesAreSafeWhileTheTableChanges()
    {
        DmxInterfaceManager manager;
        addFakes(manager, {QStringLiteral("a"), QStringLiteral("b")});
        std::atomic<bool> stop{false};
        // The reader only counts what it finds wrong; the checks are made on the main thread after
        // the join, because a failing QVERIFY merely returns from the function it stands in.
        std::atomic<int> badSnapshots{0};
        std::atomic<int> reads{0};
        LogCapture quiet;
        std::thread reader([&] {
            while (!stop.load()) {
                const QList<DmxUniverseRoute> all = manager.routes();
                for (qsizetype i = 1; i < all.size(); ++i) {
                    // The table is sorted by universe, so a snapshot that steps down must have
                    // been taken in the middle of an edit.
                    if (all.at(i).universe < all.at(i - 1).universe)
                        ++badSnapshots;
                }
                const QList<int> universes = manager.routedUniverses();
                if (!std::is_sorted(universes.begin(), universes.end()))
                    ++badSnapshots;
                // The results of these five calls are not looked at. They are here to overlap with
                // the edits, each through a different query.
                manager.routesForInterface(QStringLiteral("a"));
                manager.configuredRoutesForUniverse(3);
                manager.interfaceConfig(QStringLiteral("a"));
                manager.runtimeInterfaces();
                manager.indexOfRoute(3, QStringLiteral("b"));
                ++reads;
            }
        });
        // Edits go on until the reader has overlapped them for a while, even
        // when it is scheduled late on a busy machine.
        for (int i = 0; i < 2000 || reads.load() < 100; ++i) {
            const QString id = i % 2 ? QStringLiteral("a") : QStringLiteral("b");
            // Even steps write b on odd universes, odd steps write a on even ones, cycling through
            // universes 1 to 40.
            manager.setRoute(0, QString(), routeOf(1 + i % 40, id));
            // The removals trail the additions and hit keys that were really written: step 3
            // removes 2:a from step 1, step 6 removes 3:b from step 2. The table therefore shrinks
            // as well as grows while it is read.
            if (i % 3 == 0)
                manager.removeRoute(1 + (i / 3) % 40, id);
            if (i % 50 == 0)
                manager.storeConfigFromDescriptor(FakeDmxInterface::descriptorFor(QStringLiteral("a"), 1 + i % 7));
        }
        // The reader uses the locals above by reference, so it has to be stopped and joined before
        // they go out of scope.
        stop = true;
        reader.join();
        QVERIFY(reads.load() >= 100);
        QCOMPARE(badSnapshots.load(), 0);
    }
};

ORV_TEST_MAIN(TestDmxRouting)
#include "tst_dmxrouting.moc"
