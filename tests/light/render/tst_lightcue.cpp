/*
 * Checks how a light cue takes on a stored look, survives a trip through JSON and is resolved into
 * the state that plays. The helpers build one known look and turn states into JSON bytes, so that
 * whole states can be compared in one step. Resolution has two roads: a cue linked to a palette
 * that can be found gets a new state built from the palette's active values and the cue's own
 * timing, and the other cues tested play their stored state unchanged. Each test builds its own
 * cues and palette managers, so the tests share no state and need no order.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "RelaxedJson.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/render/LightCue.h"

#include <QJsonDocument>
#include <QRegularExpression>

using namespace Orvalis::Light;

namespace {

// Placement and timing are set to 3, 17, 18 and 250, unlike the 1, 1, -1 and 0 that entries built
// from a palette are checked for further down. An entry of the stored look can therefore not be
// mistaken for one that came from a palette.
ProgrammerEntry stored(const QString &fixture, const QString &parameter, double value)
{
    ProgrammerEntry e;
    e.fixtureUuid = fixture;
    e.parameterName = parameter;
    e.normalizedValue = value;
    e.universe = 3;
    e.dmxAddress = 17;
    e.coarseChannel = 18;
    e.fadeInMs = 250;
    e.source = QStringLiteral("Programmer");
    return e;
}

// The uuid, name, notes and timing differ from those the tests give their cues, so a result shows
// whether its values came from the state or from the cue.
LightCueState storedState()
{
    LightCueState state;
    state.uuid = QStringLiteral("state-1");
    state.name = QStringLiteral("Stored look");
    state.entries = {stored(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.4),
                     stored(QStringLiteral("A2"), QStringLiteral("Pan"), 0.6)};
    state.fadeInMs = 3000;
    state.fadeOutMs = 4000;
    state.delayMs = 100;
    state.notes = QStringLiteral("recorded");
    state.createdAt = QDateTime(QDate(2024, 4, 1), QTime(19, 0, 0));
    return state;
}

// Compares states by what toJson() writes; a field that it leaves out would differ unnoticed.
// QJsonObject keeps its keys sorted, so the order in which fields were inserted does not change
// the bytes.
QByteArray compact(const LightCueState &state)
{
    return QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data only fills the table for the
// slot of the same name, which then runs once per row.
class TestLightCue : public QObject
{
    Q_OBJECT
private slots:
    // Either the type or the flag is enough to make a cue palette-linked, and fixed is the
    // opposite in each case. Code that looks at cueType alone would miss a fixed-type cue with the
    // flag set.
    void kindFollowsTypeOrFlag()
    {
        LightCue cue;
        QVERIFY(cue.isFixedCue());
        QVERIFY(!cue.isPaletteLinked());
        cue.linkedToPalette = true;
        QVERIFY(cue.isPaletteLinked());
        QVERIFY(!cue.isFixedCue());
        cue.linkedToPalette = false;
        cue.cueType = LightCueType::PaletteCue;
        QVERIFY(cue.isPaletteLinked());
        QVERIFY(!cue.isFixedCue());
    }

    // Taking a state replaces the cue's three times and nothing of its identity or palette link.
    void setStateTakesItsTiming()
    {
        LightCue cue;
        cue.uuid = QStringLiteral("cue-1");
        cue.name = QStringLiteral("Cue 1");
        cue.cueType = LightCueType::PaletteCue;
        cue.paletteUuid = QStringLiteral("p1");
        cue.paletteName = QStringLiteral("Red");
        cue.paletteType = LightPaletteType::Color;
        cue.fadeInMs = 1000;
        cue.fadeOutMs = 2000;
        cue.delayMs = 0;

        LightCueState state = storedState();
        // Zero is a real time here, not "unset": the cue's 1000 and 2000 ms must become 0. A
        // setState() that skipped zeros would fail on these two.
        state.fadeInMs = 0;
        state.fadeOutMs = 0;
        state.delayMs = 500;
        cue.setState(state);

        QCOMPARE(cue.fadeInMs, 0);
        QCOMPARE(cue.fadeOutMs, 0);
        QCOMPARE(cue.delayMs, 500);
        QCOMPARE(compact(cue.state), compact(state));
        QCOMPARE(cue.uuid, QStringLiteral("cue-1"));
        QCOMPARE(cue.name, QStringLiteral("Cue 1"));
        QCOMPARE(cue.cueType, LightCueType::PaletteCue);
        QCOMPARE(cue.paletteUuid, QStringLiteral("p1"));
        QCOMPARE(cue.paletteName, QStringLiteral("Red"));
        QCOMPARE(cue.paletteType, LightPaletteType::Color);
    }

    void jsonRoundTrip_data()
    {
        QTest::addColumn<LightCueType>("cueType");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("writtenType");
        QTest::addColumn<LightCueType>("readType");

        QTest::newRow("fixed") << LightCueType::FixedCue << false << "FixedCue" << LightCueType::FixedCue;
        QTest::newRow("palette") << LightCueType::PaletteCue << true << "PaletteCue" << LightCueType::PaletteCue;
        // The written type follows isPaletteLinked(), not the cueType field. This cue goes in as
        // FixedCue, is written as PaletteCue because of its flag, and comes back as PaletteCue, so
        // the round trip keeps the link but not the original type.
        QTest::newRow("fixed type with link flag")
            << LightCueType::FixedCue << true << "PaletteCue" << LightCueType::PaletteCue;
    }
    void jsonRoundTrip()
    {
        QFETCH(LightCueType, cueType);
        QFETCH(bool, linked);
        QFETCH(QString, writtenType);
        QFETCH(LightCueType, readType);

        LightCue cue;
        cue.uuid = QStringLiteral("cue-7");
        cue.name = QStringLiteral("Sunset");
        cue.cueType = cueType;
        // Assigned directly, not with setState(), which would copy the state's 3000, 4000 and 100
        // ms into the cue. With the cue at 1500, 2500 and 750 ms, swapping the two sets of times
        // on the way through JSON would show.
        cue.state = storedState();
        cue.paletteUuid = QStringLiteral("pal-1");
        cue.paletteName = QStringLiteral("Warm");
        // Not Custom, which an unreadable palette type falls back to, so a lost type cannot pass
        // as a kept one.
        cue.paletteType = LightPaletteType::Beam;
        cue.linkedToPalette = linked;
        cue.fadeInMs = 1500;
        cue.fadeOutMs = 2500;
        cue.delayMs = 750;

        const QJsonObject json = cue.toJson();
        QCOMPARE(json.value("cueType").toString(), writtenType);
        QCOMPARE(json.value("paletteType").toString(), QStringLiteral("Beam"));

        // Goes through JSON text and back instead of handing the object straight over, so the
        // values must also survive being written and parsed.
        const LightCue back = LightCue::fromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object());
        QCOMPARE(back.uuid, cue.uuid);
        QCOMPARE(back.name, cue.name);
        QCOMPARE(back.cueType, readType);
        QCOMPARE(back.isPaletteLinked(), cue.isPaletteLinked());
        QCOMPARE(compact(back.state), compact(cue.state));
        QCOMPARE(back.state.entries.size(), 2);
        QCOMPARE(back.paletteUuid, cue.paletteUuid);
        QCOMPARE(back.paletteName, cue.paletteName);
        QCOMPARE(back.paletteType, cue.paletteType);
        QCOMPARE(back.linkedToPalette, linked);
        QCOMPARE(back.fadeInMs, 1500);
        QCOMPARE(back.fadeOutMs, 2500);
        QCOMPARE(back.delayMs, 750);
    }

    // A cue without a uuid gets a new one on each toJson() call, and the cue itself stays without.
    // Writing the same cue twice therefore gives two different ids; a caller that needs a stable
    // one must set it first.
    void emptyUuidIsWrittenFresh()
    {
        const LightCue cue;
        const QString first = cue.toJson().value("uuid").toString();
        const QString second = cue.toJson().value("uuid").toString();
        static const QRegularExpression form(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
        QVERIFY(form.match(first).hasMatch());
        QVERIFY(first != second);
        QVERIFY(cue.uuid.isEmpty());
        // The generated id has no braces: 8+4+4+4+12 = 32 hex digits and 4 hyphens make 36
        // characters.
        QCOMPARE(LightCue::fromJson(cue.toJson()).uuid.size(), 36);
    }

    // A value of the wrong kind falls back to its default without affecting the others. The rows
    // fix how strict each field is.
    void fromJsonReadsBadValuesAsDefaults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<LightCueType>("cueType");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<LightPaletteType>("paletteType");
        QTest::addColumn<int>("fadeInMs");

        QTest::newRow("empty object") << QByteArray("{}") << LightCueType::FixedCue << false
                                      << LightPaletteType::Custom << 0;
        // Cue type names match by exact case, while palette type names do not: 'dimmer' in a later
        // row still reads as Dimmer.
        QTest::newRow("cue type case differs") << QByteArray("{'cueType':'palettecue'}") << LightCueType::FixedCue
                                               << false << LightPaletteType::Custom << 0;
        QTest::newRow("cue type as number") << QByteArray("{'cueType':1}") << LightCueType::FixedCue << false
                                            << LightPaletteType::Custom << 0;
        // Reading does not correct the type from the flag: the cue stays a FixedCue and yet counts
        // as linked. Only writing it again turns the type into PaletteCue.
        QTest::newRow("link flag without type") << QByteArray("{'linkedToPalette':true,'paletteType':'dimmer'}")
                                                << LightCueType::FixedCue << true << LightPaletteType::Dimmer << 0;
        // Only a JSON boolean sets the flag; the text 'true' reads as false.
        QTest::newRow("link flag as text") << QByteArray("{'linkedToPalette':'true','paletteType':5}")
                                           << LightCueType::FixedCue << false << LightPaletteType::Custom << 0;
        // Times must be whole numbers. 1500.5 is not rounded to 1500 or 1501 but dropped to 0.
        QTest::newRow("fraction") << QByteArray("{'fadeInMs':1500.5}") << LightCueType::FixedCue << false
                                  << LightPaletteType::Custom << 0;
        QTest::newRow("number as text") << QByteArray("{'fadeInMs':'1500'}") << LightCueType::FixedCue << false
                                        << LightPaletteType::Custom << 0;
        // 3000000000 is above the int limit of 2147483647 and reads as 0 instead of wrapping to a
        // negative time.
        QTest::newRow("beyond 32 bits") << QByteArray("{'fadeInMs':3000000000}") << LightCueType::FixedCue << false
                                        << LightPaletteType::Custom << 0;
        QTest::newRow("whole number") << QByteArray("{'fadeInMs':1500}") << LightCueType::FixedCue << false
                                      << LightPaletteType::Custom << 1500;
        // Reading does not clamp, so code that uses these times can meet a negative one.
        QTest::newRow("negative kept") << QByteArray("{'fadeInMs':-20}") << LightCueType::FixedCue << false
                                       << LightPaletteType::Custom << -20;
    }
    void fromJsonReadsBadValuesAsDefaults()
    {
        QFETCH(QByteArray, json);
        QFETCH(LightCueType, cueType);
        QFETCH(bool, linked);
        QFETCH(LightPaletteType, paletteType);
        QFETCH(int, fadeInMs);

        LogCapture log;
        // The rows use single quotes, which strict JSON does not allow; parse() accepts them.
        const LightCue cue = LightCue::fromJson(parse(json));
        QCOMPARE(cue.cueType, cueType);
        QCOMPARE(cue.linkedToPalette, linked);
        // The flag alone decides here because no row reads as PaletteCue. A row that did would
        // need an expected value of its own.
        QCOMPARE(cue.isPaletteLinked(), linked);
        QCOMPARE(cue.paletteType, paletteType);
        QCOMPARE(cue.fadeInMs, fadeInMs);
        // A missing uuid stays empty on reading; a new one is made only when the cue is written.
        QVERIFY(cue.uuid.isEmpty());
        QVERIFY(cue.state.entries.isEmpty());
        // Falling back to defaults is silent, so a caller cannot tell from the log that a value
        // was bad.
        QVERIFY(log.warnings().isEmpty());
    }

    // An array, a number and a null where an object or text belongs each read as empty, and the
    // rest of the cue is still built.
    void stateOfWrongKindReadsAsDefault()
    {
        const LightCue cue = LightCue::fromJson(parse("{'state':[1,2],'name':7,'paletteUuid':null}"));
        QVERIFY(cue.state.uuid.isEmpty());
        QVERIFY(cue.state.name.isEmpty());
        QVERIFY(cue.state.entries.isEmpty());
        QVERIFY(cue.name.isEmpty());
        QVERIFY(cue.paletteUuid.isEmpty());
    }

    // The cases in which the stored state plays. A cue that is not linked, or has no palette uuid,
    // does so silently; one whose palette cannot be found warns with the uuid it looked for.
    void resolvePlaysStoredState_data()
    {
        QTest::addColumn<LightCueType>("cueType");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("paletteUuid");
        QTest::addColumn<bool>("withManager");
        QTest::addColumn<QStringList>("warnings");

        QTest::newRow("fixed cue ignores an existing palette")
            << LightCueType::FixedCue << false << "pal-1" << true << QStringList();
        QTest::newRow("linked cue without palette uuid")
            << LightCueType::PaletteCue << true << "" << true << QStringList();
        QTest::newRow("missing palette")
            << LightCueType::PaletteCue << false << "gone" << true << QStringList{"Missing palette for cue \"gone\""};
        // Palette uuids are looked up by exact case, so "PAL-1" does not find "pal-1".
        QTest::newRow("palette uuid case differs")
            << LightCueType::FixedCue << true << "PAL-1" << true << QStringList{"Missing palette for cue \"PAL-1\""};
        // The palette exists in this row too, but the resolver is given a null manager. That
        // counts as a missing palette, with the same warning.
        QTest::newRow("no manager")
            << LightCueType::PaletteCue << false << "pal-1" << false << QStringList{"Missing palette for cue \"pal-1\""};
    }
    void resolvePlaysStoredState()
    {
        QFETCH(LightCueType, cueType);
        QFETCH(bool, linked);
        QFETCH(QString, paletteUuid);
        QFETCH(bool, withManager);
        QFETCH(QStringList, warnings);

        LightPaletteManager manager;
        LightPalette palette;
        palette.uuid = QStringLiteral("pal-1");
        LightPaletteEntry value;
        // A9 is in no entry of the stored look, so a palette played by mistake would show in the
        // comparison.
        value.fixtureUuid = QStringLiteral("A9");
        value.parameterName = QStringLiteral("Red");
        palette.entries = {value};
        manager.addPalette(palette);

        LightCue cue;
        cue.uuid = QStringLiteral("cue-1");
        cue.cueType = cueType;
        cue.linkedToPalette = linked;
        cue.paletteUuid = paletteUuid;
        cue.state = storedState();
        // Must not reach the result: on this road the state's own 3000 ms applies, not the cue's
        // 99. A state built from a palette takes the cue's time instead.
        cue.fadeInMs = 99;

        LogCapture log;
        const LightCueState resolved = resolveCueState(cue, withManager ? &manager : nullptr);
        QCOMPARE(compact(resolved), compact(cue.state));
        QCOMPARE(resolved.fadeInMs, 3000);
        QCOMPARE(log.warnings(), warnings);
    }

    void resolveBuildsStateFromPalette_data()
    {
        QTest::addColumn<LightCueType>("cueType");
        QTest::addColumn<bool>("linked");

        QTest::newRow("palette cue") << LightCueType::PaletteCue << false;
        QTest::newRow("link flag only") << LightCueType::FixedCue << true;
    }
    void resolveBuildsStateFromPalette()
    {
        QFETCH(LightCueType, cueType);
        QFETCH(bool, linked);

        LightPaletteManager manager;
        LightPalette palette;
        palette.uuid = QStringLiteral("pal-1");
        LightPaletteEntry red;
        red.fixtureUuid = QStringLiteral("A1");
        red.fixtureId = 7;
        red.fixtureName = QStringLiteral("PAR 1");
        red.groupUuid = QStringLiteral("g1");
        red.groupName = QStringLiteral("Front");
        red.parameterName = QStringLiteral("Red");
        red.parameterType = QStringLiteral("Red");
        red.normalizedValue = 0.8;
        red.source = QStringLiteral("Programmer");
        red.updatedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
        // Copied from the active entry and switched off, so only the flag can be the reason that
        // Green is left out.
        LightPaletteEntry off = red;
        off.parameterName = QStringLiteral("Green");
        off.active = false;
        // An entry that names no fixture. It is kept, and its fixture uuid stays empty in the
        // result.
        LightPaletteEntry global = red;
        global.fixtureUuid.clear();
        global.parameterName = QStringLiteral("Blue");
        global.normalizedValue = 0.1;
        palette.entries = {red, off, global};
        manager.addPalette(palette);

        LightCue cue;
        cue.uuid = QStringLiteral("cue-1");
        cue.name = QStringLiteral("Palette look");
        cue.cueType = cueType;
        cue.linkedToPalette = linked;
        cue.paletteUuid = QStringLiteral("pal-1");
        // Present but not to be used: its notes, its creation time or its A1 and A2 entries would
        // show in the result if the resolver started from it.
        cue.state = storedState();
        cue.fadeInMs = 1200;
        cue.fadeOutMs = 3400;
        cue.delayMs = 56;

        // Stays open to the end of the test, so the last check for warnings also covers the two
        // later resolves.
        LogCapture log;
        const LightCueState resolved = resolveCueState(cue, &manager);
        QVERIFY(log.warnings().isEmpty());
        QCOMPARE(resolved.uuid, QStringLiteral("cue-1"));
        QCOMPARE(resolved.name, QStringLiteral("Palette look"));
        QCOMPARE(resolved.fadeInMs, 1200);
        QCOMPARE(resolved.fadeOutMs, 3400);
        QCOMPARE(resolved.delayMs, 56);
        QVERIFY(resolved.notes.isEmpty());
        QVERIFY(resolved.createdAt.isNull());
        QVERIFY(resolved.updatedAt.isNull());

        // Three palette entries give two: Red and Blue in palette order, without the inactive
        // Green.
        QCOMPARE(resolved.entries.size(), 2);
        const ProgrammerEntry &e = resolved.entries.at(0);
        QCOMPARE(e.fixtureUuid, QStringLiteral("A1"));
        QCOMPARE(e.fixtureName, QStringLiteral("PAR 1"));
        QCOMPARE(e.groupUuid, QStringLiteral("g1"));
        QCOMPARE(e.groupName, QStringLiteral("Front"));
        QCOMPARE(e.parameterName, QStringLiteral("Red"));
        QCOMPARE(e.parameterType, QStringLiteral("Red"));
        QCOMPARE(e.normalizedValue, 0.8);
        QVERIFY(e.active);
        QCOMPARE(e.source, QStringLiteral("Programmer"));
        QCOMPARE(e.updatedAt, red.updatedAt);
        // Placement and timing are not the palette's to give.
        QCOMPARE(e.fixtureId, 0);
        QCOMPARE(e.universe, 1);
        QCOMPARE(e.dmxAddress, 1);
        QCOMPARE(e.coarseChannel, -1);
        QCOMPARE(e.fineChannel, -1);
        QCOMPARE(e.dmx8Value, 0);
        QCOMPARE(e.fadeInMs, 0);
        QVERIFY(!e.hasCustomFadeIn);
        QVERIFY(e.interpolable);
        QVERIFY(e.origin.isEmpty());
        QCOMPARE(resolved.entries.at(1).parameterName, QStringLiteral("Blue"));
        QVERIFY(resolved.entries.at(1).fixtureUuid.isEmpty());

        // The palette's current values play, not those at the time of linking.
        palette.entries[0].normalizedValue = 0.3;
        // The cue is not touched between the two resolves; the same link now gives 0.3 instead of
        // 0.8. A caller that holds on to a resolved state does not see such an edit and must
        // resolve again.
        manager.updatePalette(palette);
        QCOMPARE(resolveCueState(cue, &manager).entries.at(0).normalizedValue, 0.3);

        // A palette without active values gives an empty look, not the stored one.
        for (LightPaletteEntry &entry : palette.entries)
            entry.active = false;
        manager.updatePalette(palette);
        // The palette is found, so there is neither a warning nor a fallback: the two stored
        // entries stay out, while the uuid and times still come from the cue.
        const LightCueState empty = resolveCueState(cue, &manager);
        QVERIFY(empty.entries.isEmpty());
        QCOMPARE(empty.uuid, QStringLiteral("cue-1"));
        QCOMPARE(empty.fadeOutMs, 3400);
        QVERIFY(log.warnings().isEmpty());
    }
};

// The test class is defined in a source file, so the moc output has to be included after it;
// without that the Q_OBJECT parts would have no definition.
ORV_TEST_MAIN(TestLightCue)
#include "tst_lightcue.moc"
