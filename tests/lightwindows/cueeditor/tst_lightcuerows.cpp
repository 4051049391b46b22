/*
 * Checks how cue entries become the rows of the editor's table and how the text of a timing cell
 * is read back. Entries go through resolveLightCueRows() together with a patch, either the two
 * spots from initTestCase() or one that a test builds itself, and parseTimingCell() is tested on
 * plain text. The expected addresses imply the spot's channel order: dimmer, shutter, then pan on
 * two channels.
 */
#include "OrvTest.h"

#include "../CueEditorRig.h"
#include "light/model/LightPatch.h"
#include "light/programmer/ProgrammerEntry.h"
#include "light/render/LightCue.h"
#include "lightwindows/cueeditor/LightCueRows.h"

#include <algorithm>

using namespace Orvalis::Light;

namespace {

// The fixture name and type differ from those in the patch, so "Old Spot" or "EntryType" in a row
// shows that it fell back to the entry's own data.
ProgrammerEntry entryOf(const QString &uuid, const QString &parameter, double value = 0.5)
{
    ProgrammerEntry entry;
    entry.fixtureUuid = uuid;
    entry.parameterName = parameter;
    entry.fixtureName = QStringLiteral("Old Spot");
    entry.parameterType = QStringLiteral("EntryType");
    entry.normalizedValue = value;
    return entry;
}

} // namespace

class TestLightCueRows : public QObject
{
    Q_OBJECT

    LightPatch patch;

private slots:
    void initTestCase()
    {
        QVERIFY(patch.insertFixture(spotFixture(QStringLiteral("spot-a"), 7, 2, 101, QStringLiteral("Spot A"))));
        // This spot has no name, which makes its rows show the uuid instead.
        QVERIFY(patch.insertFixture(spotFixture(QStringLiteral("spot-b"), 8, 1, 1, QString())));
    }

    // One entry resolved against the patch: names, addresses and the error.
    void resolvesEachEntry_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("fixtureName");
        QTest::addColumn<int>("fixtureId");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QList<int>>("places"); // universe, address, coarse, fine
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown"); // the parameter as the table names it

        // The spot starts at 101 and pan is its third channel, so the coarse byte is at 103 and
        // the fine one at 104.
        QTest::newRow("16-bit") << "spot-a" << "Pan" << "Spot A" << 7 << "Pan" << QList<int>{2, 101, 103, 104}
                                << "" << "Pan";
        // A parameter on a single channel has -1 as its fine address.
        QTest::newRow("8-bit") << "spot-a" << "Shutter" << "Spot A" << 7 << "Shutter"
                               << QList<int>{2, 101, 102, -1} << "" << "Shutter";
        // Blanks around both parts are ignored, and "intensity" finds the dimmer, which the row
        // then shows under the patch's name.
        QTest::newRow("alias, blanks") << " spot-a " << " intensity " << "Spot A" << 7 << "Dimmer"
                                       << QList<int>{2, 101, 101, -1} << "" << "Dimmer";
        QTest::newRow("nameless fixture") << "spot-b" << "Dimmer" << "spot-b" << 8 << "Dimmer"
                                          << QList<int>{1, 1, 1, -1} << "" << "Dimmer";
        QTest::newRow("key's lower case") << "spot-a" << "shutter" << "Spot A" << 7 << "Shutter"
                                          << QList<int>{2, 101, 102, -1} << "" << "Shutter";
        // Without a fixture the number, universe and addresses are 0, and the names come from the
        // entry.
        QTest::newRow("not patched") << "gone" << "Dimmer" << "Old Spot" << 0 << "EntryType"
                                     << QList<int>{0, 0, 0, -1} << "Fixture manquante dans le patch" << "Dimmer";
        // Uuids are compared with their case, unlike the parameter names two rows above.
        QTest::newRow("uuid case") << "SPOT-A" << "Dimmer" << "Old Spot" << 0 << "EntryType"
                                   << QList<int>{0, 0, 0, -1} << "Fixture manquante dans le patch" << "Dimmer";
        // The fixture is found, so its name, number and start address are filled in. Only the
        // channel is missing, which leaves the coarse address at 0.
        QTest::newRow("not in mode") << "spot-a" << "Zoom" << "Spot A" << 7 << "EntryType"
                                     << QList<int>{2, 101, 0, -1} << "Paramètre absent du mode" << "Zoom";
        // The fixture exists in the patch, yet the row keeps the entry's data: an entry lacking
        // either part is not resolved at all.
        QTest::newRow("no parameter") << "spot-a" << "  " << "Old Spot" << 0 << "EntryType"
                                      << QList<int>{0, 0, 0, -1} << "Entrée cue invalide" << "  ";
        QTest::newRow("no fixture") << "" << "Dimmer" << "Old Spot" << 0 << "EntryType"
                                    << QList<int>{0, 0, 0, -1} << "Entrée cue invalide" << "Dimmer";
    }

    void resolvesEachEntry()
    {
        QFETCH(QString, uuid);
        QFETCH(QString, parameter);
        QFETCH(QString, fixtureName);
        QFETCH(int, fixtureId);
        QFETCH(QString, category);
        QFETCH(QList<int>, places);
        QFETCH(QString, error);
        QFETCH(QString, shown);

        LightCue cue;
        cue.state.entries = {entryOf(uuid, parameter, 0.5)};
        const QList<LightCueEntryRow> rows = resolveLightCueRows(cue, &patch);
        // An entry that cannot be resolved still gives a row with its error, so it does not vanish
        // from the table.
        QCOMPARE(rows.size(), 1);
        const LightCueEntryRow &row = rows.first();
        QCOMPARE(row.fixtureName, fixtureName);
        QCOMPARE(row.fixtureId, fixtureId);
        QCOMPARE(row.category, category);
        QCOMPARE((QList<int>{row.universe, row.dmxAddress, row.coarseAddress, row.fineAddress}), places);
        // The flag follows from the fine address: 104 means 16 bits, and -1 means 8.
        QCOMPARE(row.is16Bit, places.at(3) > 0);
        QCOMPARE(row.error, error);
        QCOMPARE(row.key, cue.state.entries.first().key());
        QCOMPARE(row.parameterName, shown);
        // The row keeps the entry's own spelling beside the shown name, for example " intensity "
        // beside "Dimmer".
        QCOMPARE(row.entryParameterName, parameter);
    }

    // Values give both DMX forms, and the cue's link and the entries'
    // timing and flags come through.
    void keepsOrderValuesAndFlags()
    {
        LightCue cue;
        cue.cueType = LightCueType::PaletteCue;
        ProgrammerEntry pan = entryOf(QStringLiteral("spot-a"), QStringLiteral("Pan"), 1.0);
        pan.fadeInMs = 300;
        pan.hasCustomFadeIn = true;
        pan.delayOutMs = 40;
        pan.active = false;
        pan.groupName = QStringLiteral("Front");
        // The entries are given with spot-b first, but the rows come out by fixture number, so 7
        // (spot-a) precedes 8 (spot-b), and within spot-a the dimmer precedes pan.
        cue.state.entries = {entryOf(QStringLiteral("spot-b"), QStringLiteral("Dimmer"), 0.5), pan,
                             entryOf(QStringLiteral("spot-a"), QStringLiteral("Dimmer"), 0.0)};
        const QList<LightCueEntryRow> rows = resolveLightCueRows(cue, &patch);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).key, QStringLiteral("spot-a::dimmer"));
        QCOMPARE(rows.at(1).key, QStringLiteral("spot-a::pan"));
        QCOMPARE(rows.at(2).key, QStringLiteral("spot-b::dimmer"));
        // Halves round up: 0.5 * 255 = 127.5 gives 128, and 0.5 * 65535 = 32767.5 gives 32768.
        QCOMPARE((QList<int>{rows.at(2).dmx8Value, rows.at(2).dmx16Value}), (QList<int>{128, 32768}));
        QCOMPARE((QList<int>{rows.at(1).dmx8Value, rows.at(1).dmx16Value}), (QList<int>{255, 65535}));
        QCOMPARE((QList<int>{rows.at(0).dmx8Value, rows.at(0).dmx16Value}), (QList<int>{0, 0}));
        QVERIFY(rows.at(1).hasCustomFadeIn && !rows.at(1).active);
        QCOMPARE(rows.at(1).fadeInMs, 300);
        // The test sets no delay flag, and the time is still passed on.
        QCOMPARE(rows.at(1).delayOutMs, 40);
        QCOMPARE(rows.at(1).groupName, QStringLiteral("Front"));
        for (const LightCueEntryRow &row : rows)
            QVERIFY(row.paletteLinked);

        // Without a patch there are no rows at all, not rows with errors.
        QVERIFY(resolveLightCueRows(cue, nullptr).isEmpty());
    }

    // Rows read as the patch does: by fixture number, then the fixture's
    // channels; unresolved parameters after a fixture's own, fixtures that
    // are not patched last. Every order of the same entries gives the same
    // rows.
    void sortsByFixtureThenChannel()
    {
        LightPatch numbered;
        // Numbers not in patch order.
        QVERIFY(numbered.insertFixture(spotFixture(QStringLiteral("s4"), 4, 1, 1, QStringLiteral("Four"))));
        // Number 1 is patched second and at a higher address than number 4, so neither the order
        // of insertion nor the address can produce the expected result.
        QVERIFY(numbered.insertFixture(spotFixture(QStringLiteral("s1"), 1, 1, 5, QStringLiteral("One"))));
        QVERIFY(numbered.insertFixture(spotFixture(QStringLiteral("s3"), 3, 1, 13, QStringLiteral("Three"))));
        const QList<ProgrammerEntry> entries{
            entryOf(QStringLiteral("s4"), QStringLiteral("pan")),
            entryOf(QStringLiteral("gone"), QStringLiteral("dimmer")),
            entryOf(QStringLiteral("s1"), QStringLiteral("zoom")),
            entryOf(QStringLiteral("s3"), QStringLiteral("shutter")),
            entryOf(QStringLiteral("s1"), QStringLiteral("pan")),
            entryOf(QStringLiteral("s4"), QStringLiteral("dimmer")),
            entryOf(QStringLiteral("s1"), QStringLiteral("dimmer")),
            entryOf(QStringLiteral("s1"), QStringLiteral("shutter")),
        };
        // s1::zoom has no channel and follows the channels that s1 does have. The row of an
        // unpatched fixture has the number 0, yet "gone" must come last and not first.
        const QStringList expected{"s1::dimmer", "s1::shutter", "s1::pan", "s1::zoom", "s3::shutter",
                                   "s4::dimmer", "s4::pan", "gone::dimmer"};
        // Every rotation of the list, forwards and backwards: each entry
        // comes at every place.
        for (int turn = 0; turn < entries.size(); ++turn) {
            for (bool backwards : {false, true}) {
                QList<ProgrammerEntry> shuffled = entries;
                // Turn 0 leaves the list as written. Eight turns in two directions give sixteen
                // lists, all with the same expected keys.
                std::rotate(shuffled.begin(), shuffled.begin() + turn, shuffled.end());
                if (backwards)
                    std::reverse(shuffled.begin(), shuffled.end());
                LightCue cue;
                cue.state.entries = shuffled;
                QStringList keys;
                for (const LightCueEntryRow &row : resolveLightCueRows(cue, &numbered))
                    keys.append(row.key);
                QCOMPARE(keys, expected);
            }
        }
    }

    void parsesTimingCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<int>("ms");

        // Blank text and the words for inheriting are valid input that means no custom time.
        QTest::newRow("empty") << "" << true << false << 0;
        QTest::newRow("blanks") << "   " << true << false << 0;
        QTest::newRow("Inherit") << "Inherit" << true << false << 0;
        QTest::newRow("inherit any case") << " iNHERit " << true << false << 0;
        QTest::newRow("Clip") << "CLIP" << true << false << 0;
        QTest::newRow("number") << " 250 " << true << true << 250;
        // A typed zero is a custom time of 0 ms, unlike an empty cell, which inherits.
        QTest::newRow("zero") << "0" << true << true << 0;
        // A negative number is accepted as custom and raised to 0.
        QTest::newRow("negative") << "-20" << true << true << 0;
        QTest::newRow("largest") << "2147483647" << true << true << 2147483647;
        // One more than the largest int is refused and not cut down to it. The -1 in the failing
        // rows is the value that the test sets beforehand.
        QTest::newRow("too large") << "2147483648" << false << false << -1;
        QTest::newRow("decimal") << "1.5" << false << false << -1;
        QTest::newRow("unit") << "250ms" << false << false << -1;
        QTest::newRow("word") << "soon" << false << false << -1;
    }

    void parsesTimingCells()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(bool, custom);
        QFETCH(int, ms);

        // A failure leaves the outputs as they were.
        bool gotCustom = true;
        // The starting values true and -1 are the opposite of what an inherited cell writes, false
        // and 0, so an output that was left alone can be told from one that was written.
        int gotMs = -1;
        QCOMPARE(parseTimingCell(text, &gotCustom, &gotMs), ok);
        // On failure the preset true is expected, and the row's custom column is not used.
        QCOMPARE(gotCustom, ok ? custom : true);
        QCOMPARE(gotMs, ms);
    }
};

ORV_TEST_MAIN(TestLightCueRows)
#include "tst_lightcuerows.moc"
