/*
 * Checks how LightPatch turns a fixture uuid and a parameter name into absolute DMX channels, and
 * how stored values reach a universe. The resolution tests start from a Rig with one spot, call
 * resolveParameter() and compare the filled record and the warnings caught by LogCapture. The
 * state they share is the patch's cache of answers: edits of the fixture list empty it, while a
 * write through mutableFixture() does not, and that difference tells a cached answer from a fresh
 * one. The last two tests send values to a universe and store them.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "RelaxedJson.h"
#include "light/model/DmxUniverse.h"
#include "light/model/LightPatch.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <functional>

using namespace Orvalis::Light;

namespace {

// Dimmer 1, 16-bit Pan 3/4, Tilt 5 marked 16-bit without a fine channel,
// Red 6 and a virtual dimmer without a channel.
FixtureDefinition spotDefinition()
{
    // Channels count from 1 within the mode, so a spot at address 101 has its Pan coarse channel
    // on 101 + 3 - 1 = 103. The name ' Red ' is padded here, and the tests expect it back as Red.
    return FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::spot', 'manufacturer': 'Acme', 'model': 'Spot',
      'modes': [{'name': 'Standard', 'footprint': 8,
                 'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1},
                                {'type': 'Pan', 'name': 'Pan', 'coarseChannel': 3, 'fineChannel': 4},
                                {'type': 'Tilt', 'name': 'Tilt', 'coarseChannel': 5, 'resolution': 16},
                                {'type': 'Red', 'name': ' Red ', 'coarseChannel': 6},
                                {'type': 'Virtual Dimmer', 'name': 'Master'}],
                 'virtualDimmer': {'enabled': true, 'name': 'Master'}}]})"));
}

// A patch with one spot at universe 2, address 101.
struct Rig
{
    // Must stay declared before spot: members are initialised in declaration order, and spot's
    // initialiser calls addFixture() on this patch.
    LightPatch patch;
    QString spot = patch.addFixture(spotDefinition(), 0, 2, 101, QStringLiteral("Spot 1"));
};

using Edit = std::function<void(LightPatch &, const QString &spot, const QString &spare)>;

} // namespace

// Test data columns hold their values as QVariant, so the std::function needs a metatype before
// addColumn<Edit>() and QFETCH can use it.
Q_DECLARE_METATYPE(Edit)

class TestParameterResolution : public QObject
{
    Q_OBJECT
private slots:
    // In the channel columns -1 stands for no channel. On the failing row the type is empty, but
    // the name is still filled in.
    void resolve_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("parameterName");
        QTest::addColumn<QString>("parameterType");
        QTest::addColumn<int>("coarse");
        QTest::addColumn<int>("fine");
        QTest::addColumn<bool>("is16Bit");
        QTest::addColumn<QString>("error");

        QTest::newRow("8-bit dimmer") << "Dimmer" << true << "Dimmer" << "Dimmer" << 101 << -1 << false << "";
        QTest::newRow("alias of the dimmer") << " intensity " << true << "Dimmer" << "Dimmer" << 101 << -1 << false
                                             << "";
        QTest::newRow("16-bit pan") << "pan" << true << "Pan" << "Pan" << 103 << 104 << true << "";
        // A resolution of 16 is not enough by itself: without a fine channel the parameter is
        // reported as 8-bit on 105.
        QTest::newRow("16-bit without fine channel") << "Tilt" << true << "Tilt" << "Tilt" << 105 << -1 << false << "";
        QTest::newRow("french alias, padded name") << "rouge" << true << "Red" << "Red" << 106 << -1 << false << "";
        QTest::newRow("virtual dimmer has no channel")
            << "Master" << true << "Master" << "Virtual Dimmer" << -1 << -1 << false << "";
        // The name comes back as Green, the canonical form of vert, while the error quotes the
        // word as it was asked.
        QTest::newRow("parameter the mode lacks") << "vert" << false << "Green" << "" << -1 << -1 << false
                                                  << "Parametre introuvable: vert";
    }
    void resolve()
    {
        QFETCH(QString, asked);
        QFETCH(bool, ok);
        QFETCH(QString, parameterName);
        QFETCH(QString, parameterType);
        QFETCH(int, coarse);
        QFETCH(int, fine);
        QFETCH(bool, is16Bit);
        QFETCH(QString, error);

        Rig rig;
        LogCapture log;
        ResolvedParameter result;
        // The leftover text shows whether a successful resolve also resets error, as the rows with
        // an empty error require.
        result.error = QStringLiteral("stale");
        QCOMPARE(rig.patch.resolveParameter(rig.spot, asked, &result), ok);
        QCOMPARE(result.fixtureUuid, rig.spot);
        QCOMPARE(result.fixtureName, QStringLiteral("Spot 1"));
        QCOMPARE(result.universe, 2);
        QCOMPARE(result.dmxAddress, 101);
        QCOMPARE(result.parameterName, parameterName);
        QCOMPARE(result.parameterType, parameterType);
        QCOMPARE(result.coarseChannel, coarse);
        QCOMPARE(result.fineChannel, fine);
        QCOMPARE(result.is16Bit, is16Bit);
        QCOMPARE(result.error, error);
        // A failure logs one warning. The same count after the second call below shows that a
        // cached failure is not logged again.
        QCOMPARE(log.warnings().size(), ok ? 0 : 1);

        // The second answer comes from the cache and is the same.
        ResolvedParameter again;
        QCOMPARE(rig.patch.resolveParameter(rig.spot, asked, &again), ok);
        QCOMPARE(again, result);
        QCOMPARE(log.warnings().size(), ok ? 0 : 1);
    }

    // failures() puts the uuid in place of %1. An unknown fixture has no name to report; the known
    // one is reported by manufacturer and model because its own name is emptied there.
    void failures_data()
    {
        QTest::addColumn<bool>("knownFixture");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("fixtureName");

        QTest::newRow("unknown fixture") << false << "Fixture introuvable: %1" << "";
        QTest::newRow("no selected mode") << true << "Mode introuvable pour la fixture Acme - Spot" << "Acme - Spot";
    }
    void failures()
    {
        QFETCH(bool, knownFixture);
        QFETCH(QString, error);
        QFETCH(QString, fixtureName);

        Rig rig;
        QString uuid = QStringLiteral("6f1c0a52-0000-4000-8000-000000000000");
        if (knownFixture) {
            uuid = rig.spot;
            // Has to come before the two direct writes below, since it passes mode index 0 itself.
            rig.patch.updateFixture(uuid, QString(), 0, 2, 101, false);
            rig.patch.mutableFixture(uuid)->selectedModeIndex = 5; // and no mode name matches
            rig.patch.mutableFixture(uuid)->modeName = QStringLiteral("Gone");
        }
        error = error.arg(uuid);
        // The logged reason is the same text as result.error, and the parameter appears as Dimmer
        // although the first call asks for intensity.
        const QString warning = QStringLiteral("[LightPatch] parameter resolve failed fixture= \"%1\" parameter= "
                                               "\"Dimmer\" reason= \"%2\"")
                                    .arg(uuid, error);

        // Capture starts after the setup, so the exact list compared below holds nothing that the
        // setup logged.
        LogCapture log;
        ResolvedParameter result;
        QVERIFY(!rig.patch.resolveParameter(uuid, QStringLiteral("intensity"), &result));
        QCOMPARE(result.error, error);
        QCOMPARE(result.fixtureName, fixtureName);
        QCOMPARE(result.parameterName, QStringLiteral("Dimmer"));
        // A fixture that was found gives its patch position even though the resolve fails. For an
        // unknown one the record reads universe 1, address 1.
        QCOMPARE(result.universe, knownFixture ? 2 : 1);
        QCOMPARE(result.dmxAddress, knownFixture ? 101 : 1);
        QCOMPARE(log.warnings(), QStringList(warning));

        // Logged once per key: an alias shares the key.
        QVERIFY(!rig.patch.resolveParameter(uuid, QStringLiteral("Dimmer"), &result));
        QCOMPARE(result.error, error);
        QCOMPARE(log.warnings().size(), 1);

        // Any edit empties the cache and the warning set.
        rig.patch.addFixture(spotDefinition(), 0, 3, 1, QStringLiteral("Other"));
        // The fixture just added has nothing to do with the failing key, yet the failure is logged
        // a second time: the warning set is cleared as a whole.
        QVERIFY(!rig.patch.resolveParameter(uuid, QStringLiteral("Dimmer"), &result));
        QCOMPARE(log.warnings(), QStringList({warning, warning}));
    }

    // Without a record to fill, the call returns false even for a parameter that exists. It leaves
    // no trace either, so the first real call afterwards still logs its own warning.
    void nullRecord()
    {
        Rig rig;
        LogCapture log;
        QVERIFY(!rig.patch.resolveParameter(QStringLiteral("nobody"), QStringLiteral("Dimmer"), nullptr));
        QVERIFY(!rig.patch.resolveParameter(rig.spot, QStringLiteral("Dimmer"), nullptr));
        QVERIFY(log.warnings().isEmpty());
        // Nothing was cached or marked as logged.
        ResolvedParameter result;
        QVERIFY(!rig.patch.resolveParameter(QStringLiteral("nobody"), QStringLiteral("Dimmer"), &result));
        QCOMPARE(log.warnings().size(), 1);
    }

    // The key and the lookup use the same form of the uuid: a padded uuid
    // never leaves a cached failure that the bare uuid would be given.
    void paddedUuid()
    {
        Rig rig;
        LogCapture log;
        // The padded form is asked first, so whatever is stored for it is what the bare uuid could
        // meet next.
        const QString padded = QLatin1Char(' ') + rig.spot + QLatin1Char('\t');
        ResolvedParameter result;
        QVERIFY(rig.patch.resolveParameter(padded, QStringLiteral("Pan"), &result));
        // fixtureUuid repeats the uuid as the caller wrote it, blanks included, so it differs
        // between the two calls although they share a key.
        QCOMPARE(result.fixtureUuid, padded);
        QCOMPARE(result.coarseChannel, 103);
        QVERIFY(rig.patch.resolveParameter(rig.spot, QStringLiteral("Pan"), &result));
        QCOMPARE(result.fixtureUuid, rig.spot);
        QCOMPARE(result.coarseChannel, 103);
        QVERIFY(result.error.isEmpty());
        QVERIFY(log.warnings().isEmpty());
    }

    // Resolving ignores the enabled flag; applyToUniverse() is where a disabled fixture is left
    // out.
    void disabledFixtureResolves()
    {
        Rig rig;
        QVERIFY(rig.patch.updateFixture(rig.spot, QStringLiteral("Spot 1"), 0, 2, 101, false));
        ResolvedParameter result;
        QVERIFY(rig.patch.resolveParameter(rig.spot, QStringLiteral("Pan"), &result));
        QCOMPARE(result.coarseChannel, 103);
        QCOMPARE(result.fineChannel, 104);
        QVERIFY(result.is16Bit);
    }

    // The fixture is moved behind the patch's back, then an operation runs:
    // only the edits of the fixture list let the move show.
    void cacheEmptying_data()
    {
        QTest::addColumn<Edit>("edit");
        // True when the next resolve must read the fixture list again instead of repeating the
        // cached 101.
        QTest::addColumn<bool>("emptied");

        QTest::newRow("addFixture") << Edit([](LightPatch &p, const QString &, const QString &) {
            p.addFixture(spotDefinition(), 0, 9, 1, QStringLiteral("New"));
        }) << true;
        QTest::newRow("updateFixture") << Edit([](LightPatch &p, const QString &spot, const QString &) {
            p.updateFixture(spot, QStringLiteral("Spot 1"), 0, 2, 201, true);
        }) << true;
        // Removing the spare, not the spot, is enough: the cache is cleared whole rather than per
        // fixture.
        QTest::newRow("removeFixtures")
            << Edit([](LightPatch &p, const QString &, const QString &spare) { p.removeFixture(spare); }) << true;
        // The uuid survives the round trip through JSON, so the spot can still be asked for by its
        // old uuid.
        QTest::newRow("fromJson")
            << Edit([](LightPatch &p, const QString &, const QString &) { p.fromJson(p.toJson()); }) << true;
        // Universe 0 is refused, and a refused edit must keep the cache.
        QTest::newRow("refused updateFixture") << Edit([](LightPatch &p, const QString &spot, const QString &) {
            p.updateFixture(spot, QStringLiteral("Spot 1"), 0, 0, 201, true);
        }) << false;
        QTest::newRow("refused removeFixtures")
            << Edit([](LightPatch &p, const QString &, const QString &) { p.removeFixture(QStringLiteral("ghost")); })
            << false;
        QTest::newRow("refused fromJson")
            << Edit([](LightPatch &p, const QString &, const QString &) { p.fromJson({}); }) << false;
        // Storing a value moves no channel, so the cached answer stays valid.
        QTest::newRow("setFixtureParameterValue") << Edit([](LightPatch &p, const QString &spot, const QString &) {
            p.setFixtureParameterValue(spot, QStringLiteral("Pan"), 0.5);
        }) << false;
        QTest::newRow("validatePatch")
            << Edit([](LightPatch &p, const QString &, const QString &) { p.validatePatch(); }) << false;
        QTest::newRow("group edit") << Edit([](LightPatch &p, const QString &spot, const QString &) {
            p.groupManager()->addFixtureToGroup(
                p.groupManager()->createGroup(QStringLiteral("G"), QString(), 0, QString()), spot);
        }) << false;
    }
    void cacheEmptying()
    {
        QFETCH(Edit, edit);
        QFETCH(bool, emptied);

        Rig rig;
        const QString spare = rig.patch.addFixture(spotDefinition(), 0, 9, 1, QStringLiteral("Spare"));
        ResolvedParameter result;
        // Fills the cache with 101 before the move. Without this first call the rows would read
        // 201 whether or not their edit empties anything.
        QVERIFY(rig.patch.resolveParameter(rig.spot, QStringLiteral("Dimmer"), &result));
        QCOMPARE(result.coarseChannel, 101);
        // Writes straight into the patched record, so the patch gets no occasion to clear its
        // cache.
        rig.patch.mutableFixture(rig.spot)->dmxAddress = 201;

        LogCapture log; // refused edits warn
        edit(rig.patch, rig.spot, spare);
        // The alias shares the key of Dimmer, so an entry that was kept is found again and still
        // answers 101.
        QVERIFY(rig.patch.resolveParameter(rig.spot, QStringLiteral("intensity"), &result));
        QCOMPARE(result.coarseChannel, emptied ? 201 : 101);
        QCOMPARE(result.dmxAddress, emptied ? 201 : 101);
    }

    // Puts overlapping, disabled, mode-less and overrunning fixtures through one call, then
    // compares the whole buffer, so that a stray write shows as well as a missing one.
    void applyToUniverse()
    {
        LightPatch patch;
        const FixtureDefinition definition = spotDefinition();
        // Universe 1: must not reach universe 2.
        const QString other = patch.addFixture(definition, 0, 1, 30, QStringLiteral("Other universe"));
        const QString spot = patch.addFixture(definition, 0, 2, 1, QStringLiteral("Spot"));
        const QString off = patch.addFixture(definition, 0, 2, 40, QStringLiteral("Off"));
        const QString noMode = patch.addFixture(definition, 0, 2, 60, QStringLiteral("No mode"));
        // Starts on the spot's Red channel (6): the later fixture wins.
        const QString late = patch.addFixture(definition, 0, 2, 6, QStringLiteral("Late"));
        // Runs past 512: the writer refuses those channels, the walk goes on.
        const QString edge = patch.addFixture(definition, 0, 2, 510, QStringLiteral("Edge"));
        // A disabled fixture is skipped in silence, whereas the one whose mode cannot be found
        // logs a warning.
        patch.updateFixture(off, QStringLiteral("Off"), 0, 2, 40, false);
        patch.mutableFixture(noMode)->selectedModeIndex = 3;
        patch.mutableFixture(noMode)->modeName = QStringLiteral("Gone");

        // Full dimmers make a wrong write visible: Other would show at index 29 and Off at index
        // 39, and both must stay 0.
        for (const QString &uuid : {other, off, edge})
            QVERIFY(patch.setFixtureParameterValue(uuid, QStringLiteral("Dimmer"), 1.0));
        QVERIFY(patch.setFixtureParameterValue(spot, QStringLiteral("Dimmer"), 0.5));
        QVERIFY(patch.setFixtureParameterValue(spot, QStringLiteral("Pan"), 0.5));
        QVERIFY(patch.setFixtureParameterValue(spot, QStringLiteral("Tilt"), 1.0));
        QVERIFY(patch.setFixtureParameterValue(spot, QStringLiteral("Red"), 1.0));
        QVERIFY(patch.setFixtureParameterValue(late, QStringLiteral("Dimmer"), 0.25));
        // From address 510, Dimmer lies on 510, Pan on 512 and 513, Tilt on 514 and Red on 515.
        // One fixture thus covers a normal write, the fallback to 8 bit and both refusals.
        QVERIFY(patch.setFixtureParameterValue(edge, QStringLiteral("Pan"), 1.0));

        DmxUniverse universe(2);
        LogCapture log;
        patch.applyToUniverse(universe);

        // Index n is channel n + 1. What is not set below must stay 0, including channels 8 to 11,
        // where Late has Pan, Tilt and Red without a value.
        QByteArray expected(512, '\0');
        // 0.5 * 255 = 127.5, rounded up to 128.
        expected[0] = char(128); // 0.5 as 8 bit
        // 0.5 * 65535 = 32767.5 rounds to 32768, which splits into 128 on the coarse and 0 on the
        // fine channel.
        expected[2] = char(128); // 0.5 as 16 bit: 0x8000
        expected[3] = char(0);
        expected[4] = char(255); // 16-bit Tilt without fine: 8 bit
        // 0.25 * 255 = 63.75, rounded to 64, replaces the 255 that the spot's Red put on channel
        // 6.
        expected[5] = char(64); // Late's dimmer over the spot's red
        expected[509] = char(255); // Edge's dimmer
        expected[511] = char(255); // Edge's pan: fine channel 513, 8 bit on 512
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(universe.data()), 512), expected);

        const QString tilt = QStringLiteral("LightPatch: parameter \"Tilt\" is 16-bit but has no fine channel in "
                                            "fixture \"%1\"");
        const QString fallback = QStringLiteral("DmxValueMapper: missing or invalid fine DMX channel %1 - falling "
                                                "back to 8-bit on coarse channel %2");
        // Warnings follow the patch order and, within a fixture, the parameter order of the mode,
        // so the list is compared in sequence. The virtual dimmer has no channel and adds no line.
        QCOMPARE(log.warnings(),
                 QStringList({tilt.arg("Spot"), fallback.arg(-1).arg(5),
                              QStringLiteral("LightPatch: fixture has no selected mode \"No mode\""),
                              tilt.arg("Late"), fallback.arg(-1).arg(10),
                              fallback.arg(513).arg(512), tilt.arg("Edge"),
                              QStringLiteral("DmxValueMapper: refusing invalid 16-bit coarse DMX channel 514"),
                              QStringLiteral("DmxValueMapper: refusing invalid 8-bit DMX channel 515")}));
    }

    // readBack counts only on rows that are stored; the 0.0 of the refused rows is not compared.
    void setFixtureParameterValue_data()
    {
        QTest::addColumn<bool>("knownFixture");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<double>("readBack");
        QTest::addColumn<QString>("warning");

        QTest::newRow("clamped above 1") << true << "Dimmer" << 1.5 << true << 1.0 << "";
        QTest::newRow("negative stored as 0") << true << "rouge" << -0.2 << true << 0.0 << "";
        QTest::newRow("unknown fixture") << false << "Dimmer" << 0.5 << false << 0.0
                                         << "LightPatch: cannot set parameter on unknown fixture \"ghost\"";
        QTest::newRow("parameter the mode lacks") << true << "Zoom" << 0.5 << false << 0.0
                                                  << "LightPatch: unknown parameter \"Zoom\" for fixture \"Spot 1\"";
    }
    void setFixtureParameterValue()
    {
        QFETCH(bool, knownFixture);
        QFETCH(QString, parameter);
        QFETCH(double, value);
        QFETCH(bool, stored);
        QFETCH(double, readBack);
        QFETCH(QString, warning);

        Rig rig;
        // 0.7 differs from the values read back later, so finding 1.0 or 0.0 proves that the
        // tested call wrote it.
        rig.patch.setFixtureParameterValue(rig.spot, QStringLiteral("Red"), 0.7);
        rig.patch.setFixtureParameterValue(rig.spot, QStringLiteral("Dimmer"), 0.7);
        const QStringList errorsBefore = rig.patch.validationErrors();
        // Created after the two setup writes, so their signals are not counted.
        QSignalSpy changed(&rig.patch, &LightPatch::patchChanged);
        LogCapture log;
        const QString uuid = knownFixture ? rig.spot : QStringLiteral("ghost");
        QCOMPARE(rig.patch.setFixtureParameterValue(uuid, parameter, value), stored);
        QCOMPARE(changed.size(), stored ? 1 : 0);
        QCOMPARE(log.warnings(), warning.isEmpty() ? QStringList() : QStringList(warning));
        if (stored)
            QCOMPARE(rig.patch.fixture(rig.spot).parameterValue(parameter), readBack);
        // Parameter values play no part in validation, so the messages stay the same whether the
        // value was stored or refused.
        QCOMPARE(rig.patch.validationErrors(), errorsBefore);
    }
};

// The Q_OBJECT class lives in this source file, so its moc output has to be included here, after
// the class is complete.
ORV_TEST_MAIN(TestParameterResolution)
#include "tst_parameterresolution.moc"
