/*
 * Exercises how text in seconds becomes millisecond times and how a palette's entries become
 * levels in the programmer. The two parsers and the two helpers that pick targets and values are
 * called directly; the rest goes through the palette window. Those cases build a fresh rig, store
 * one palette with a fixture selection, call an apply method by uuid, then read back programmer
 * levels, captured log lines and the window's current palette. The store has to come before the
 * apply, because the window finds palette and fixtures through the rig's managers.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "PaletteWindowRig.h"
#include "RenderRig.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightPalette.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/programmer/PaletteApplication.h"
#include "light/programmer/PaletteTiming.h"
#include "light/programmer/SecondsText.h"
#include "lightwindows/palettes/PaletteWindow.h"

#include <QLoggingCategory>

using namespace Orvalis::Light;

namespace {

// Shared by palette() and the apply calls, so a stored palette is found by this uuid. It also
// shows up quoted in the expected skip message.
const QString kPalette = QStringLiteral("pal-1");

// An empty fixture makes an entry that isn't tied to one fixture: applying it reaches the selected
// fixtures that have the parameter. An empty type leaves only the parameter name to sort the entry
// by.
LightPaletteEntry value(const QString &fixture, const QString &parameter, double level,
                        const QString &type = QString(), bool active = true)
{
    LightPaletteEntry entry;
    entry.fixtureUuid = fixture;
    entry.parameterName = parameter;
    entry.parameterType = type;
    entry.normalizedValue = level;
    entry.active = active;
    return entry;
}

// Uuid and name are fixed, so a successful apply can be recognised by the window's current palette
// being "Look".
LightPalette palette(LightPaletteType type, const QList<LightPaletteEntry> &entries)
{
    LightPalette result;
    result.uuid = kPalette;
    result.name = QStringLiteral("Look");
    result.type = type;
    result.entries = entries;
    return result;
}

struct Rig : PaletteWindowRig
{

    // Replaces the whole selection, so an empty list leaves no fixture selected.
    void store(const LightPalette &stored, const QStringList &selected)
    {
        palettes.addPalette(stored);
        selection.setSelection(selected);
    }
    double level(const QString &fixture, const QString &parameter) const
    {
        return programmer.parameterValue(fixture, parameter);
    }
    // An empty name stands for no current palette, which is how the cases with a refused apply
    // check that the window kept its state.
    QString currentPalette() const
    {
        return window.currentPalette().name;
    }
};

// Matches a case-sensitive substring of any line, so callers can pass just the telling part of a
// message.
bool logged(const QStringList &lines, const QString &text)
{
    return !lines.filter(text).isEmpty();
}

} // namespace

// Qt Test runs the private slots. A slot ending in _data supplies the rows for the slot of the
// same name, which then runs once per row; initTestCase runs before them all and cleanupTestCase
// after.
class TestPaletteApplication : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Later cases assert on debug lines, so debug output of this category is forced on
        // whatever the default settings are.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true"));
    }
    void cleanupTestCase()
    {
        // Filter rules apply to the whole process, so the one set at the start is taken back here.
        QLoggingCategory::setFilterRules(QString());
    }

    // Failing rows expect -7, the value the output starts with, which means a failed parse must
    // leave its output alone.
    void secondsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("ms");
        QTest::newRow("whole") << QStringLiteral(" 5 ") << true << 5000;
        QTest::newRow("quarter") << QStringLiteral("0.25") << true << 250;
        // 0.0005 s is 0.5 ms, which has to become 1 and not be cut to 0.
        QTest::newRow("half ms rounds up") << QStringLiteral("0.0005") << true << 1;
        QTest::newRow("zero") << QStringLiteral("0") << true << 0;
        QTest::newRow("comma") << QStringLiteral("0,5") << false << -7;
        QTest::newRow("negative") << QStringLiteral("-1") << false << -7;
        QTest::newRow("unit") << QStringLiteral("5s") << false << -7;
        QTest::newRow("empty") << QString() << false << -7;
        // 1e12 s would be 1e15 ms, far beyond the range of an int, so it must fail rather than
        // overflow.
        QTest::newRow("too large") << QStringLiteral("1e12") << false << -7;
        // Qt's own text to double conversion accepts inf and nan, so a parser built on it needs a
        // separate check for finite numbers.
        QTest::newRow("infinity") << QStringLiteral("inf") << false << -7;
        QTest::newRow("nan") << QStringLiteral("nan") << false << -7;
    }
    void secondsText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, ms);
        // No valid row yields -7, so finding it afterwards proves that nothing was written.
        int out = -7;
        QCOMPARE(parseSecondsToMs(text, out), ok);
        QCOMPARE(out, ms);
    }

    // Times are listed as fade in, fade out, delay in, delay out. One number sets both fades, two
    // set them separately and four add the delays; "/" and "*" separate equally. Invalid rows
    // carry an empty list, because their times are never compared.
    void timingText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QList<int>>("times");
        // Blank text is a valid timing with all times at zero, unlike in the seconds parser, where
        // empty text fails.
        QTest::newRow("empty") << QStringLiteral("  ") << true << QList<int>{0, 0, 0, 0};
        QTest::newRow("one") << QStringLiteral("5") << true << QList<int>{5000, 5000, 0, 0};
        QTest::newRow("in/out") << QStringLiteral("3/5") << true << QList<int>{3000, 5000, 0, 0};
        QTest::newRow("four mixed") << QStringLiteral("1/5*6*9") << true << QList<int>{1000, 5000, 6000, 9000};
        QTest::newRow("star") << QStringLiteral("1*5") << true << QList<int>{1000, 5000, 0, 0};
        QTest::newRow("blanks") << QStringLiteral(" 2 / 3 ") << true << QList<int>{2000, 3000, 0, 0};
        QTest::newRow("fraction") << QStringLiteral("0.25") << true << QList<int>{250, 250, 0, 0};
        QTest::newRow("unit") << QStringLiteral(" 5s ") << false << QList<int>{};
        // Three numbers would leave it open which delay is meant; the count is refused instead of
        // being filled up with a zero.
        QTest::newRow("three") << QStringLiteral("3/5/7") << false << QList<int>{};
        QTest::newRow("five") << QStringLiteral("1/2/3/4/5") << false << QList<int>{};
        // A missing number beside a separator makes the text invalid and isn't read as zero.
        QTest::newRow("trailing") << QStringLiteral("2/") << false << QList<int>{};
        QTest::newRow("double sep") << QStringLiteral("2//3") << false << QList<int>{};
        QTest::newRow("negative") << QStringLiteral("-1") << false << QList<int>{};
        QTest::newRow("too large") << QStringLiteral("1e12") << false << QList<int>{};
    }
    void timingText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QList<int>, times);
        const PaletteTiming timing = parsePaletteTiming(text);
        QCOMPARE(timing.valid, valid);
        if (valid) {
            // The extra parentheses keep the commas inside the braces from being taken as macro
            // argument separators.
            QCOMPARE((QList<int>{timing.fadeInMs, timing.fadeOutMs, timing.delayInMs, timing.delayOutMs}), times);
            QVERIFY(timing.error.isEmpty());
            return;
        }
        // The message quotes the input without its outer blanks: " 5s " ends in "5s".
        QCOMPARE(timing.error, QStringLiteral("Timing palette invalide: ") + text.trimmed());

        // An invalid timing applies nothing.
        Rig rig;
        rig.store(palette(LightPaletteType::All, {value(QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.5)}),
                  {QStringLiteral("w1")});
        LogCapture log;
        rig.window.applyPaletteWithTiming(kPalette, timing);
        QVERIFY(rig.programmer.isEmpty());
        QVERIFY(logged(log.warnings(), QStringLiteral("[PaletteWindow] Timing palette invalide:")));
        QVERIFY(logged(log.warnings(), timing.error));
        QVERIFY(rig.currentPalette().isEmpty());
    }

    // Without a timing, the programmer's fade time is used in and out.
    void applyUsesTheProgrammerFade()
    {
        Rig rig;
        // The fade clock reads this variable, so the test moves time by assigning to it and needs
        // no real waiting. Levels follow only once advanceFades() has run.
        qint64 now = 0;
        rig.programmer.setFadeClock([&now] { return now; });
        rig.store(palette(LightPaletteType::All, {value(QStringLiteral("w1"), QStringLiteral("Dimmer"), 1.0)}),
                  {QStringLiteral("w1")});
        // Gives the fade a known start of 0 and an origin other than "Palette", so the change of
        // origin below can be seen.
        rig.programmer.setParameterImmediate(QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.0,
                                             QStringLiteral("Test"));
        rig.programmer.setFadeMs(2000);

        LogCapture log;
        rig.window.applyPalette(kPalette);
        // No time has passed yet, so the level is still 0 although the entry already belongs to
        // the palette.
        QCOMPARE(rig.level(QStringLiteral("w1"), QStringLiteral("Dimmer")), 0.0);
        QCOMPARE(rig.programmer.entry(QStringLiteral("w1"), QStringLiteral("Dimmer")).origin,
                 QStringLiteral("Palette"));
        // Halfway through the 2000 ms fade from 0 to 1, the level is 1000 / 2000 = 0.5.
        now = 1000;
        rig.programmer.advanceFades();
        QCOMPARE(rig.level(QStringLiteral("w1"), QStringLiteral("Dimmer")), 0.5);
        now = 2000;
        rig.programmer.advanceFades();
        QCOMPARE(rig.level(QStringLiteral("w1"), QStringLiteral("Dimmer")), 1.0);
        QVERIFY(logged(log.debugLines(), QStringLiteral("fadeIn 2000 fadeOut 2000 delayIn 0 delayOut 0")));

        // A fade time of 0 applies at once.
        rig.programmer.setFadeMs(0);
        // Puts the level back to 0; otherwise the 1.0 left by the finished fade would satisfy the
        // check below. No advanceFades() follows, so the apply itself must write the value.
        rig.programmer.setParameterImmediate(QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.0,
                                             QStringLiteral("Test"));
        rig.window.applyPalette(kPalette);
        QCOMPARE(rig.level(QStringLiteral("w1"), QStringLiteral("Dimmer")), 1.0);
    }

    void targetsAndValues()
    {
        // Empty uuids and repeats drop out, and the order of first appearance stays.
        QCOMPARE(paletteTargets({QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("a")}),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

        // Keys join the fixture and the lower-case parameter name. "Intensity" and " dimmer " both
        // become w1::dimmer, where the later 0.7 replaces 0.2. For w2 the inactive entry, the
        // blank name and Red, which is no dimmer parameter, drop out; "Level" stays because its
        // type is intensity.
        const QMap<QString, LightPaletteEntry> values = paletteValues(palette(
            LightPaletteType::Dimmer,
            {value(QStringLiteral("w1"), QStringLiteral("Intensity"), 0.2),
             value(QStringLiteral("w1"), QStringLiteral(" dimmer "), 0.7),
             value(QStringLiteral("w2"), QStringLiteral("Dimmer"), 0.9, QString(), false),
             value(QStringLiteral("w2"), QStringLiteral("  "), 0.9),
             value(QStringLiteral("w2"), QStringLiteral("Red"), 0.9),
             value(QStringLiteral("w2"), QStringLiteral("Level"), 0.4, QStringLiteral("intensity"))}));
        QCOMPARE(values.keys(), (QStringList{QStringLiteral("w1::dimmer"), QStringLiteral("w2::level")}));
        // The entry takes the canonical spelling, not the " dimmer " it was given.
        QCOMPARE(values.value(QStringLiteral("w1::dimmer")).parameterName, QStringLiteral("Dimmer"));
        QCOMPARE(values.value(QStringLiteral("w1::dimmer")).normalizedValue, 0.7);
    }

    void applyReachesSelectedFixturesOnly()
    {
        Rig rig;
        rig.store(palette(LightPaletteType::All, {value(QStringLiteral("w1"), QStringLiteral("Intensity"), 0.2),
                                                  value(QStringLiteral("w1"), QStringLiteral("dimmer"), 0.3),
                                                  value(QString(), QStringLiteral("Red"), 0.6)}),
                  {QStringLiteral("w2")});
        LogCapture log;
        rig.window.applyPaletteWithTiming(kPalette, PaletteTiming());
        // With only w2 selected, both w1 entries are passed over and the one without a fixture
        // lands on w2 as Red.
        QCOMPARE(rig.programmer.entries().size(), 1);
        QCOMPARE(rig.level(QStringLiteral("w2"), QStringLiteral("Red")), 0.6);
        // Entries for unselected fixtures are left out silently; skip lines are for selected
        // fixtures that lack the parameter.
        QVERIFY(!logged(log.debugLines(), QStringLiteral("skip")));
        QCOMPARE(rig.currentPalette(), QStringLiteral("Look"));

        // Empties the programmer so that the next count covers the second apply alone: Dimmer and
        // Red on w1, Red on w2.
        rig.programmer.clearImmediately();
        rig.selection.setSelection({QStringLiteral("w1"), QStringLiteral("w2")});
        rig.window.applyPaletteWithTiming(kPalette, PaletteTiming());
        QCOMPARE(rig.programmer.entries().size(), 3);
        // Intensity and dimmer name the same parameter, so the later entry's 0.3 wins over 0.2.
        QCOMPARE(rig.level(QStringLiteral("w1"), QStringLiteral("Dimmer")), 0.3);
        QCOMPARE(rig.level(QStringLiteral("w1"), QStringLiteral("Red")), 0.6);
        QCOMPARE(rig.level(QStringLiteral("w2"), QStringLiteral("Red")), 0.6);
        QVERIFY(logged(log.debugLines(), QStringLiteral("[PaletteWindow] palette applied to Programmer")));
    }

    // Pan is kept out by its name alone and Tilt with a matching type as well, while the short
    // name "r" is accepted and stored as Red.
    void colorPaletteWritesNoPan()
    {
        Rig rig;
        rig.store(palette(LightPaletteType::Color, {value(QStringLiteral("w1"), QStringLiteral("Pan"), 0.5),
                                                    value(QStringLiteral("w1"), QStringLiteral("Tilt"), 0.5,
                                                          QStringLiteral("Tilt")),
                                                    value(QStringLiteral("w1"), QStringLiteral("r"), 0.8)}),
                  {QStringLiteral("w1")});
        rig.window.applyPaletteWithTiming(kPalette, PaletteTiming());
        QCOMPARE(rig.programmer.entries().size(), 1);
        QCOMPARE(rig.level(QStringLiteral("w1"), QStringLiteral("Red")), 0.8);
    }

    void incompatibleFixtureIsSkipped()
    {
        Rig rig;
        // The fixture without Pan sits between two that have it, so the level on w2 proves that a
        // skip doesn't end the run.
        rig.store(palette(LightPaletteType::All, {value(QString(), QStringLiteral("Pan"), 0.5)}),
                  {QStringLiteral("w1"), QStringLiteral("bar"), QStringLiteral("w2")});
        LogCapture log;
        rig.window.applyPaletteWithTiming(kPalette, PaletteTiming());
        QCOMPARE(rig.level(QStringLiteral("w1"), QStringLiteral("Pan")), 0.5);
        QCOMPARE(rig.level(QStringLiteral("w2"), QStringLiteral("Pan")), 0.5);
        QVERIFY(!rig.programmer.hasEntry(QStringLiteral("bar"), QStringLiteral("Pan")));
        const QStringList skips = log.debugLines().filter(QStringLiteral("skip incompatible palette parameter"));
        QCOMPARE(skips.size(), 1);
        // The space and the quotes come from QDebug, which separates streamed items and quotes
        // strings, so this text depends on how the message is streamed.
        QVERIFY(skips.first().contains(QStringLiteral("fixture= \"bar\"")));
        QVERIFY(skips.first().contains(QStringLiteral("palette= \"pal-1\"")));
        QVERIFY(skips.first().contains(QStringLiteral("parameter= \"Pan\"")));
        QVERIFY(log.warnings().filter(QStringLiteral("[PaletteWindow]")).isEmpty());
    }

    // The first column picks what the test breaks, the second is how the warning must begin after
    // its window prefix. A missing selection manager reads the same as an empty selection. The
    // last two rows get past the checks and fail only because no value could be written.
    void refusalsApplyNothing_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("warning");
        QTest::newRow("no manager") << "manager" << "Cannot apply palette: paletteManager is null";
        QTest::newRow("no programmer") << "programmer" << "Cannot apply palette: programmer is null";
        QTest::newRow("no patch") << "patch" << "Cannot apply palette: patch is null";
        QTest::newRow("empty uuid") << "uuid" << "Cannot apply palette: paletteUuid is empty";
        QTest::newRow("unknown palette") << "unknown" << "Cannot apply palette: palette not found";
        QTest::newRow("no selection") << "selection" << "Cannot apply palette: no fixtures selected";
        QTest::newRow("no selection manager") << "selectionManager" << "Cannot apply palette: no fixtures selected";
        QTest::newRow("all inactive") << "inactive" << "Cannot apply palette: palette has no active entries";
        QTest::newRow("all unselected") << "unselected" << "palette applied no values";
        QTest::newRow("all incompatible") << "incompatible" << "palette applied no values";
    }
    void refusalsApplyNothing()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, warning);
        Rig rig;
        // Starts from a setup that would apply, so each row's refusal comes from the one thing it
        // changes.
        QList<LightPaletteEntry> entries{value(QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.5)};
        QStringList selected{QStringLiteral("w1")};
        if (refusal == QLatin1String("inactive"))
            entries = {value(QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.5, QString(), false)};
        if (refusal == QLatin1String("unselected"))
            selected = {QStringLiteral("w2")};
        if (refusal == QLatin1String("incompatible"))
            entries = {value(QStringLiteral("w1"), QStringLiteral("Gobo"), 0.5)};
        if (refusal == QLatin1String("selection"))
            selected.clear();
        // Uses the rig's own managers, before the window's pointers to them are cleared. The rig's
        // programmer stays readable, even in the row where the window has lost it.
        rig.store(palette(LightPaletteType::All, entries), selected);
        if (refusal == QLatin1String("manager"))
            rig.window.setPaletteManager(nullptr);
        if (refusal == QLatin1String("programmer"))
            rig.window.setProgrammer(nullptr);
        if (refusal == QLatin1String("patch"))
            rig.window.setPatch(nullptr);
        if (refusal == QLatin1String("selectionManager"))
            rig.window.setSelectionManager(nullptr);
        // A uuid made of blanks counts as empty, not as an unknown palette.
        const QString uuid = refusal == QLatin1String("uuid")      ? QStringLiteral("  ")
                             : refusal == QLatin1String("unknown") ? QStringLiteral("missing")
                                                                   : kPalette;
        // The first failing check speaks, not the invalid timing behind it.
        PaletteTiming timing;
        // Only these three rows add an invalid timing, so they pin down that the null checks come
        // before the timing check. The other rows keep a valid timing and say nothing about its
        // place among them.
        const bool beforeTiming = refusal == QLatin1String("manager") || refusal == QLatin1String("programmer")
                                  || refusal == QLatin1String("patch");
        if (beforeTiming) {
            timing.valid = false;
            timing.error = QStringLiteral("Timing palette invalide: x");
        }

        LogCapture log;
        rig.window.applyPaletteWithTiming(uuid, timing);
        QVERIFY(rig.programmer.isEmpty());
        // The patch may explain its own failures; the window warns once.
        const QStringList warnings = log.warnings().filter(QStringLiteral("[PaletteWindow]"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().startsWith(QStringLiteral("[PaletteWindow] ") + warning),
                 qPrintable(warnings.first()));
        QVERIFY(rig.currentPalette().isEmpty());
    }
};

// The moc include after this line is needed because a class with Q_OBJECT is declared in a source
// file and not in a header.
ORV_TEST_MAIN(TestPaletteApplication)
#include "tst_paletteapplication.moc"
