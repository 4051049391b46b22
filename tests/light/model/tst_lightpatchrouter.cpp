/*
 * Checks how a LightPatchRouter turns the fixtures of a patch into DMX universes and what it logs
 * about the interfaces mapped to them. Each test builds its own patch and interface manager, hands
 * their addresses to a router, changes the patch and then rebuilds before it looks at universes().
 * refreshUniversesFromPatch() only builds, logRoutes() reports on one universe already built, and
 * refresh() does both. Log checks depend on init() having switched the debug category on, and on a
 * LogCapture created after the setup, so that it sees just the call under test.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "light/model/LightPatch.h"
#include "light/model/LightPatchRouter.h"
#include "light/output/DmxInterfaceManager.h"

#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>

using namespace Orvalis::Light;

namespace {

// Mode 0: Dimmer on 1, Pan 16-bit on 2/3.
FixtureDefinition definition()
{
    // Single quotes keep the JSON readable. They are all turned into double quotes before parsing,
    // so no text in here may contain an apostrophe.
    QByteArray text = R"({
      'id': 'acme::mover', 'manufacturer': 'Acme', 'model': 'Mover',
      'modes': [
        {'name': '3ch', 'footprint': 3,
         'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1},
                        {'type': 'Pan', 'name': 'Pan', 'coarseChannel': 2, 'fineChannel': 3}]}]})";
    // A typo in the text would not stop here: fromJson() then gives a null document with an empty
    // object, and the mistake shows up only in later checks.
    return FixtureDefinition::fromJson(QJsonDocument::fromJson(text.replace('\'', '"')).object());
}

// A network node on loopback; stored as a record only, nothing is opened.
DmxInterfaceDescriptor node(const QString &id, const QString &name, int universe, bool enabled = true,
                            bool connected = true)
{
    DmxInterfaceDescriptor d;
    d.id = id;
    d.name = name;
    d.universe = universe;
    d.enabled = enabled;
    d.connected = connected;
    d.protocolType = 3;
    d.targetAddress = QStringLiteral("127.0.0.1");
    return d;
}

// Drops lines logged by other classes during the same call, so the comparisons depend on the
// router's own output alone.
QStringList routerLines(const QStringList &lines)
{
    QStringList result;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("LightPatchRouter")))
            result.append(line);
    }
    return result;
}

// QHash has no fixed iteration order, so the keys are sorted before they are compared with a
// written list.
QList<int> sortedKeys(const QHash<int, DmxUniverse> &universes)
{
    QList<int> keys = universes.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

class TestLightPatchRouter : public QObject
{
    Q_OBJECT

    static constexpr char kReady[] = "LightPatchRouter: universe %1 ready for interface \"%2\" - real DMX output not "
                                     "implemented in this step";
    // In both patterns %1 is the universe. kReady also takes the interface name as %2, so the
    // universe must be filled in first.
    static constexpr char kNoInterface[] = "LightPatchRouter: universe %1 rendered with no active interface";

private slots:
    // The rule applies to the whole process, which is why cleanup() takes it back after each test.
    void init() { QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true")); }
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    // One universe per universe of an enabled fixture, filled with the
    // stored values; a rebuild forgets universes no longer used.
    void universesFromPatch()
    {
        LightPatch patch;
        DmxInterfaceManager manager;
        LightPatchRouter router(&patch, &manager);
        QVERIFY(router.universes().isEmpty());

        // The arguments after the definition are mode index, universe and start address. Fixtures
        // one and sharing both sit on universe 1, at channels 1 to 3 and 20 to 22.
        const QString one = patch.addFixture(definition(), 0, 1, 1, QString());
        const QString disabled = patch.addFixture(definition(), 0, 2, 1, QString());
        const QString three = patch.addFixture(definition(), 0, 3, 10, QString());
        const QString offUniverse = patch.addFixture(definition(), 0, 1, 100, QString());
        const QString sharing = patch.addFixture(definition(), 0, 1, 20, QString());
        // The last argument disables the fixture. It was alone on universe 2, so that universe
        // must not appear, although its Dimmer is set to 1.0 below.
        QVERIFY(patch.updateFixture(disabled, QStringLiteral("Off"), 0, 2, 1, false));
        // Written straight into the stored fixture. The universe is out of range, and the expected
        // keys 1 and 3 show that it is left out, not clamped to a valid number.
        patch.mutableFixture(offUniverse)->universe = 40000;
        QVERIFY(patch.setFixtureParameterValue(three, QStringLiteral("Dimmer"), 1.0));
        // 0.3 * 65535 is 19660.5, rounded to 19661 or 0x4ccd. With start address 10 the coarse
        // byte 0x4c lands on channel 11 and the fine byte 0xcd on channel 12.
        QVERIFY(patch.setFixtureParameterValue(three, QStringLiteral("Pan"), 0.3));
        QVERIFY(patch.setFixtureParameterValue(disabled, QStringLiteral("Dimmer"), 1.0));
        QVERIFY(patch.setFixtureParameterValue(sharing, QStringLiteral("Dimmer"), 1.0));

        router.refreshUniversesFromPatch();
        QHash<int, DmxUniverse> universes = router.universes();
        QCOMPARE(sortedKeys(universes), QList<int>({1, 3}));
        QCOMPARE(universes.value(1).universe(), 1);
        QCOMPARE(universes.value(3).universe(), 3);
        QCOMPARE(universes.value(1).channel(1), quint8(0));
        QCOMPARE(universes.value(1).channel(20), quint8(255));
        QCOMPARE(universes.value(3).channel(10), quint8(255));
        QCOMPARE(universes.value(3).channel(11), quint8(0x4c));
        QCOMPARE(universes.value(3).channel(12), quint8(0xcd));
        // The first channel after the fixture's three (10 to 12) stays at zero.
        QCOMPARE(universes.value(3).channel(13), quint8(0));

        // Universe 3 no longer used: dropped by the next rebuild.
        patch.removeFixture(three);
        // 0.5 * 255 is 127.5, which rounds up to the 128 expected below.
        QVERIFY(patch.setFixtureParameterValue(one, QStringLiteral("Dimmer"), 0.5));
        router.refreshUniversesFromPatch();
        // The local hash is a copy from before the rebuild and has to be fetched again.
        universes = router.universes();
        QCOMPARE(sortedKeys(universes), QList<int>{1});
        QCOMPARE(universes.value(1).channel(1), quint8(128));
        QCOMPARE(universes.value(1).channel(20), quint8(255));
    }

    void logRoutes_data()
    {
        QTest::addColumn<QList<DmxInterfaceDescriptor>>("descriptors");
        QTest::addColumn<QString>("renameToFirst"); // an id to make a copy of the first one
        QTest::addColumn<QStringList>("debug");
        QTest::addColumn<QStringList>("warnings");

        const QString ready = QString::fromLatin1(kReady);
        const QString none = QString::fromLatin1(kNoInterface).arg(2);
        QTest::newRow("no interface") << QList<DmxInterfaceDescriptor>() << "" << QStringList{none} << QStringList();
        QTest::newRow("one routed") << QList<DmxInterfaceDescriptor>{node("n1", "Node A", 2)} << ""
                                    << QStringList{ready.arg(2).arg("Node A")} << QStringList();
        // Three separate reasons for having no route on universe 2: not enabled, not connected,
        // and mapped to another universe.
        QTest::newRow("disabled, absent or elsewhere")
            << QList<DmxInterfaceDescriptor>{node("n1", "Off", 2, false), node("n2", "Gone", 2, true, false),
                                             node("n3", "Other", 1)}
            << "" << QStringList{none} << QStringList();
        // Storing order decides: Node A comes before Node B and keeps the universe. Other is
        // stored first of all but belongs to universe 1, so it takes no part.
        QTest::newRow("second interface ignored")
            << QList<DmxInterfaceDescriptor>{node("n3", "Other", 1), node("n1", "Node A", 2),
                                             node("n2", "Node B", 2)}
            << "" << QStringList{ready.arg(2).arg("Node A")}
            << QStringList{"LightPatchRouter: multiple interfaces mapped to universe 2 - duplicate ignored: "
                           "\"Node B\""};
        // This warning names the shared id, whereas the one for a second interface names the
        // interface.
        QTest::newRow("repeated id is no second route")
            << QList<DmxInterfaceDescriptor>{node("n1", "Node A", 2), node("n2", "Node A again", 2)} << "n2"
            << QStringList{ready.arg(2).arg("Node A")}
            << QStringList{"LightPatchRouter: duplicate interface route ignored for universe 2 \"n1\""};
    }
    void logRoutes()
    {
        QFETCH(QList<DmxInterfaceDescriptor>, descriptors);
        QFETCH(QString, renameToFirst);
        QFETCH(QStringList, debug);
        QFETCH(QStringList, warnings);

        LightPatch patch;
        patch.addFixture(definition(), 0, 2, 1, QString());
        DmxInterfaceManager manager; // knows the disabled virtual test interface on universe 1
        for (const DmxInterfaceDescriptor &d : descriptors)
            manager.storeDescriptor(d);
        // The records are stored under different ids first and one id is overwritten afterwards,
        // which leaves two records with the same id in the manager. The result is dereferenced
        // unchecked, so renameToFirst must be a stored id.
        if (!renameToFirst.isEmpty())
            manager.findDescriptor(renameToFirst)->id = descriptors.first().id;

        LightPatchRouter router(&patch, &manager);
        router.refreshUniversesFromPatch();
        // Created only now, so that lines from storing and building are not captured.
        LogCapture log;
        router.logRoutes(2);
        QCOMPARE(routerLines(log.debugLines()), debug);
        QCOMPARE(routerLines(log.warnings()), warnings);
    }

    void logRoutesOfUnknownUniverse()
    {
        LightPatch patch;
        patch.addFixture(definition(), 0, 1, 1, QString());
        DmxInterfaceManager manager;
        // An interface on universe 5 does not create that universe. Only the fixture does, on
        // universe 1, so logRoutes(5) warns and reports no route.
        manager.storeDescriptor(node("n1", "Node A", 5));
        LightPatchRouter router(&patch, &manager);
        router.refreshUniversesFromPatch();
        LogCapture log;
        router.logRoutes(5);
        QCOMPARE(routerLines(log.warnings()), QStringList{"LightPatchRouter: no rendered universe 5"});
        QVERIFY(routerLines(log.debugLines()).isEmpty());
    }

    void refresh()
    {
        LightPatch patch;
        DmxInterfaceManager manager;
        manager.storeDescriptor(node("n1", "Node A", 4));
        LightPatchRouter router(&patch, &manager);

        // No enabled fixture: nothing built, nothing logged.
        const QString off = patch.addFixture(definition(), 0, 4, 1, QString());
        QVERIFY(patch.updateFixture(off, QStringLiteral("Off"), 0, 4, 1, false));
        {
            // The block ends this capture before the next one is created further down.
            LogCapture log;
            router.refresh();
            QVERIFY(router.universes().isEmpty());
            QVERIFY(routerLines(log.debugLines() + log.warnings()).isEmpty());
        }

        const QString on = patch.addFixture(definition(), 0, 4, 5, QString());
        patch.addFixture(definition(), 0, 7, 1, QString());
        QVERIFY(patch.setFixtureParameterValue(on, QStringLiteral("Dimmer"), 1.0));
        LogCapture log;
        router.refresh();
        QCOMPARE(sortedKeys(router.universes()), QList<int>({4, 7}));
        QStringList lines = routerLines(log.debugLines());
        // One line is logged per universe, in no guaranteed order. Sorting puts universe 4 before
        // 7.
        lines.sort();
        QCOMPARE(lines, QStringList({QString::fromLatin1(kReady).arg(4).arg("Node A"),
                                     QString::fromLatin1(kNoInterface).arg(7)}));
        QVERIFY(routerLines(log.warnings()).isEmpty());

        // Ends as refresh() does: the zeroed universes are built anew.
        log.clear();
        router.blackoutAndRefresh();
        QCOMPARE(sortedKeys(router.universes()), QList<int>({4, 7}));
        // The Dimmer in the patch is still 1.0, so channel 5 is back at 255: blacking out zeroes
        // the router's universes and leaves the stored values alone.
        QCOMPARE(router.universes().value(4).channel(5), quint8(255));
        QCOMPARE(routerLines(log.debugLines()).size(), 2);
    }

    // Without a patch or an interface manager there is nothing to build or
    // report on.
    void missingPeers()
    {
        LightPatchRouter router(nullptr, nullptr);
        router.refresh();
        QVERIFY(router.universes().isEmpty());

        LightPatch patch;
        patch.addFixture(definition(), 0, 1, 1, QString());
        // A patch alone is enough to build universes. Without a manager they are reported like
        // universes that have no interface.
        LightPatchRouter withoutManager(&patch, nullptr);
        LogCapture log;
        withoutManager.refresh();
        QCOMPARE(routerLines(log.debugLines()), QStringList{QString::fromLatin1(kNoInterface).arg(1)});
    }
};

ORV_TEST_MAIN(TestLightPatchRouter)
#include "tst_lightpatchrouter.moc"
