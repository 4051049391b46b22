/*
 * Tests the pass that lights chosen fixtures by writing their dimmer channels into the DMX
 * override store. Fixtures are built from JSON definitions, loaded into a patch, and handed to
 * writeHighlight by uuid with a default level in percent. The tests then read the store back under
 * the same source name and compare the reported counts and logged warnings. The store is one
 * shared instance, so it has to be emptied after each row.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "RelaxedJson.h"
#include "light/model/FixtureDefinition.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightHighlight.h"

#include <QJsonArray>

using namespace Orvalis::Light;

namespace {

// The store keeps values per source, so reading back must use the very name that was passed to
// writeHighlight.
const QString kSource = QStringLiteral("Highlight");

// One mode of `footprint` channels; the dimmer at `coarse` (and `fine`),
// with the channels' extra JSON (a highlight value) on the coarse one.
FixtureDefinition definition(int footprint, int coarse, int fine, const QString &coarseExtra)
{
    QStringList channels;
    for (int i = 1; i <= footprint; ++i)
        channels << (i == coarse && !coarseExtra.isEmpty()
                         ? QStringLiteral("{'channelIndex': %1, %2}").arg(i).arg(coarseExtra)
                         : QStringLiteral("{'channelIndex': %1}").arg(i));
    // The text uses single quotes, which strict JSON refuses, so it goes through parse() and not
    // straight to QJsonDocument. Each arg() call fills the lowest marker left, so the joined
    // channel list must not contain a % marker of its own, or the later numbers would land inside
    // it.
    const QString json = QStringLiteral(R"({'id': 'acme::dim', 'manufacturer': 'Acme', 'model': 'dim',
      'modes': [{'name': 'm', 'footprint': %1, 'channels': [%2],
                 'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': %3, 'fineChannel': %4}]}]})")
                             .arg(footprint)
                             .arg(channels.join(QLatin1String(", ")))
                             .arg(coarse)
                             .arg(fine);
    return FixtureDefinition::fromJson(parse(json.toUtf8().constData()));
}

// Every fixture gets universe 1 and user number 1; only uuid, address and definition set them
// apart.
FixtureInstance fixture(const QString &uuid, int address, const FixtureDefinition &def)
{
    FixtureInstance f;
    f.uuid = uuid;
    f.name = uuid;
    f.definition = def;
    f.fixtureDefinitionId = def.id;
    f.userNumber = 1;
    f.universe = 1;
    f.dmxAddress = address;
    return f;
}

// As a loaded show would have them, past the patch's own checks (overlaps,
// channels beyond 512).
void loadLoose(LightPatch &patch, const QList<FixtureInstance> &fixtures)
{
    QJsonArray list;
    for (const FixtureInstance &f : fixtures)
        list.append(f.toJson());
    // Starting from the patch's own JSON keeps its other keys as the patch writes them; only the
    // fixture list is replaced.
    QJsonObject json = patch.toJson();
    json.insert(QStringLiteral("fixtures"), list);
    QVERIFY(patch.fromJson(json));
}

} // namespace

class TestLightHighlight : public QObject
{
    Q_OBJECT

private slots:
    // Overrides left from one row would break the check that the store is empty in the "dimmer
    // past 512" row.
    void cleanup() { DmxOutputOverride::instance()->clearAll(); }

    // The level written on the dimmer's channels of universe 1, and what
    // the pass reports.
    void levels_data()
    {
        QTest::addColumn<int>("footprint");
        QTest::addColumn<int>("coarse");
        QTest::addColumn<int>("fine"); // -1: an 8-bit dimmer
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("defaultLevel");
        QTest::addColumn<int>("coarseByte"); // -1: nothing written
        QTest::addColumn<int>("fineByte");   // -1: no fine byte
        QTest::addColumn<bool>("definitionLevel");
        QTest::addColumn<QString>("warning");

        // 70 % of 255 is 178.5, which rounds up to 179.
        QTest::newRow("default 70 %") << 2 << 1 << -1 << QString() << 101 << 70 << 179 << -1 << false << QString();
        QTest::newRow("default above 100 acts as 100")
            << 2 << 1 << -1 << QString() << 101 << 150 << 255 << -1 << false << QString();
        // Zero is still a written override: one channel is reported as applied and the stored byte
        // is 0, unlike the -1 rows where nothing is written.
        QTest::newRow("negative default acts as 0")
            << 2 << 1 << -1 << QString() << 101 << -20 << 0 << -1 << false << QString();
        // The definition's 200 is used directly as the byte and takes precedence over the default
        // of 70 %.
        QTest::newRow("definition value") << 2 << 1 << -1 << QStringLiteral("'highlightValue': 200") << 101 << 70
                                          << 200 << -1 << true << QString();
        // In 16 bits, 70 % of 65535 is 45874.5, rounded to 45875 = 179 × 256 + 51, hence the two
        // bytes. Scaling each byte separately would give 179 twice.
        QTest::newRow("16-bit dimmer") << 3 << 1 << 2 << QString() << 101 << 70 << 179 << 51 << false << QString();
        // The fixture starts at 511 and its dimmer is the third channel, so it would fall on 511 +
        // 3 - 1 = 513. The pass must warn and write nothing.
        QTest::newRow("dimmer past 512") << 4 << 3 << -1 << QString() << 511 << 70 << -1 << -1 << false
                                         << QStringLiteral("[Highlight] invalid dimmer channel fixture=");
    }

    void levels()
    {
        QFETCH(int, footprint);
        QFETCH(int, coarse);
        QFETCH(int, fine);
        QFETCH(QString, extra);
        QFETCH(int, address);
        QFETCH(int, defaultLevel);
        QFETCH(int, coarseByte);
        QFETCH(int, fineByte);
        QFETCH(bool, definitionLevel);
        QFETCH(QString, warning);

        LightPatch patch;
        loadLoose(patch, {fixture(QStringLiteral("x"), address, definition(footprint, coarse, fine, extra))});
        DmxOutputOverride &store = *DmxOutputOverride::instance();
        LogCapture log;
        const LightHighlightResult result =
            writeHighlight(patch, {QStringLiteral("x")}, defaultLevel, store, kSource);

        QCOMPARE(result.applied, coarseByte >= 0 ? 1 : 0);
        QCOMPARE(result.definitionLevel, definitionLevel);
        // Channel indexes within a fixture count from 1, so index 1 at address 101 is channel 101
        // itself; hence the - 1.
        if (coarseByte >= 0)
            QCOMPARE(store.sourceValue(1, address + coarse - 1, kSource), double(coarseByte));
        else
            QVERIFY(store.isEmpty());
        if (fineByte >= 0)
            QCOMPARE(store.sourceValue(1, address + fine - 1, kSource), double(fineByte));
        // The expected text is only the beginning of the message, so it is searched for within the
        // warnings and not compared whole.
        if (!warning.isEmpty())
            QVERIFY2(!log.warnings().filter(warning).isEmpty(), qPrintable(log.warnings().join('\n')));
    }

    // Two fixtures on one address light the channel once; an unknown
    // fixture is named and skipped; the rest of the list is still lit.
    void sharedChannelsAndUnknownFixtures()
    {
        LightPatch patch;
        // The footprint is 2 while only channel 1 is a dimmer, which leaves a second channel that
        // the pass has to leave alone.
        const FixtureDefinition def = definition(2, 1, -1, QString());
        loadLoose(patch, {fixture(QStringLiteral("a"), 1, def), fixture(QStringLiteral("b"), 1, def),
                          fixture(QStringLiteral("c"), 11, def)});
        DmxOutputOverride &store = *DmxOutputOverride::instance();
        LogCapture log;
        const LightHighlightResult result = writeHighlight(
            patch, {QStringLiteral("a"), QStringLiteral("ghost"), QStringLiteral("b"), QStringLiteral("c")}, 100,
            store, kSource);
        // Three known fixtures give a count of 2, because a and b meet on channel 1 and it is
        // counted once. Finding c lit on channel 11 shows that the unknown "ghost" did not end the
        // pass early.
        QCOMPARE(result.applied, 2);
        QCOMPARE(store.sourceValue(1, 1, kSource), 255.0);
        QCOMPARE(store.sourceValue(1, 11, kSource), 255.0);
        // This asks whether an override exists, not what its value is, since an override of 0
        // would also be a write.
        QVERIFY(!store.hasSourceOverride(1, 2, kSource));
        QVERIFY(!log.warnings().filter(QStringLiteral("[Highlight] ignored invalid fixture")).isEmpty());
    }
};

ORV_TEST_MAIN(TestLightHighlight)
#include "tst_lighthighlight.moc"
