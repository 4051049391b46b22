/*
 * Pins down the value record RenderedLightValue and the list around it, RenderedLightState. One
 * test covers defaults, copies, moves and transport through QVariant; the others cover lookup,
 * programmer override and removal by clip. Lookup and override find an element by fixture and
 * parameter, with outer blanks ignored in both and case ignored in the parameter alone, and take
 * the first match. Removal goes by the exact clip id instead. Each test builds its own state, so
 * none depends on another having run.
 */
#include "OrvTest.h"

#include "light/render/LightTrackContribution.h"
#include "light/render/RenderedLightState.h"

#include <cmath>
#include <limits>

using namespace Orvalis::Light;

namespace {

// Sets no merge tags and no order, so those start from the record's defaults unless a test fills
// them in.
RenderedLightValue valueOf(const QString &fixture, const QString &parameter, double finalValue,
                           const QString &clipId = QString())
{
    RenderedLightValue v;
    v.fixtureUuid = fixture;
    v.parameterName = parameter;
    v.finalValue = finalValue;
    v.clipId = clipId;
    return v;
}

// Keeps list order and duplicates, so one comparison shows both what was removed and whether the
// rest moved.
QStringList clipIds(const RenderedLightState &state)
{
    QStringList ids;
    for (const RenderedLightValue &v : state.values)
        ids.append(v.clipId);
    return ids;
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

} // namespace

// The data slots pair with the test of the same name by the _data suffix, which is how Qt Test
// finds them.
class TestRenderedLightState : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAndMoves()
    {
        const RenderedLightValue d;
        QCOMPARE(d.fixtureNumber, 0);
        QCOMPARE(d.fadeLevel, 1.0);
        QCOMPARE(d.trackMaster, 1.0);
        QCOMPARE(d.universe, 1);
        QCOMPARE(d.coarseChannel, -1);
        QCOMPARE(d.fineChannel, -1);
        // -1 and not 0, so a value that was given no track cannot be taken for one on track 0.
        QCOMPARE(d.trackIndex, -1);
        QCOMPARE(d.ltpOrder, qint64(0));
        QVERIFY(d.timestamp.isNull());
        QVERIFY(d.active);
        QVERIFY(!d.is16Bit && !d.htp && !d.ltp && !d.htpReplaced && !d.blackoutActive);

        RenderedLightValue source = valueOf(QStringLiteral("f1"), QStringLiteral("Dimmer"), 0.5, QStringLiteral("c1"));
        source.ltpOrder = 7;
        const RenderedLightValue copy = source;
        QCOMPARE(copy.clipId, QStringLiteral("c1"));
        // A copy must leave its source filled; the move checks below rely on the source still
        // having texts to lose.
        QCOMPARE(source.clipId, QStringLiteral("c1"));

        // Moving, by construction or by assignment, empties the texts left behind.
        RenderedLightValue built(std::move(source));
        QCOMPARE(built.fixtureUuid, QStringLiteral("f1"));
        QCOMPARE(built.ltpOrder, qint64(7));
        // The standard promises no particular content for a moved-from string, so reading source
        // here relies on the record's own move emptying its texts.
        QVERIFY(source.fixtureUuid.isEmpty() && source.clipId.isEmpty());
        // Starts with texts of its own on purpose: an assignment that merely swapped would leave
        // "old" and "c9" in built, and the check on built below would fail.
        RenderedLightValue assigned = valueOf(QStringLiteral("old"), QStringLiteral("Pan"), 0.1, QStringLiteral("c9"));
        assigned = std::move(built);
        QCOMPARE(assigned.parameterName, QStringLiteral("Dimmer"));
        QCOMPARE(assigned.clipId, QStringLiteral("c1"));
        QVERIFY(built.fixtureUuid.isEmpty() && built.parameterName.isEmpty() && built.clipId.isEmpty());

        // Both the record and a list of them travel through QVariant.
        const QList<RenderedLightValue> list{copy, d};
        // Uses copy because source and built have been emptied by the moves above.
        const QVariant carried = QVariant::fromValue(list);
        // The list travels as its own type, not converted to a list of variants, so value() gets
        // the records back whole.
        QCOMPARE(carried.metaType(), QMetaType::fromType<QList<RenderedLightValue>>());
        QCOMPARE(carried.value<QList<RenderedLightValue>>().first().clipId, QStringLiteral("c1"));
        QCOMPARE(QVariant::fromValue(copy).value<RenderedLightValue>().finalValue, 0.5);
        // Record and list must be registered as two types, or a variant holding one could be
        // mistaken for the other.
        QVERIFY(qMetaTypeId<RenderedLightValue>() != qMetaTypeId<QList<RenderedLightValue>>());

        // Filled by position: fixture, parameter, value, clip.
        const LightTrackContribution contribution{QStringLiteral("f1"), QStringLiteral("Pan"), 0.25, QStringLiteral("c1")};
        const LightTrackContribution other = contribution;
        QCOMPARE(other.parameter, QStringLiteral("Pan"));
        QCOMPARE(other.value, 0.25);
        QCOMPARE(LightTrackContribution().value, 0.0);
    }

    // An expected -1.0 means that nothing was found. It cannot be mistaken for one of the stored
    // levels, which lie between 0 and 0.9 here.
    void valueByMergeKey_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<double>("expected");

        QTest::newRow("exact") << "f1" << "Dimmer" << 0.25;
        QTest::newRow("parameter lower case") << "f1" << "dimmer" << 0.25;
        // Tabs count as blanks too, and both arguments are trimmed.
        QTest::newRow("parameter upper case with blanks") << "\tf1 " << "  DIMMER " << 0.25;
        QTest::newRow("uuid differs in case") << "F1" << "Dimmer" << -1.0;
        // Trimming has to work on the stored side as well: the list holds this fixture with two
        // blanks in front and a tab behind.
        QTest::newRow("stored uuid with blanks, asked trimmed") << "f2" << "pan" << 0.0;
        // Tells a stored 0.0 from the -1.0 of an absent key; a caller must not test the result for
        // being non-zero.
        QTest::newRow("zero is found, not absent") << " f2" << "PAN" << 0.0;
        // f3 is stored as "tilt" with 0.5 and as "TILT " with 0.9. Both have one key, and the
        // earlier one answers.
        QTest::newRow("first of two with one key") << "f3" << "Tilt" << 0.5;
        QTest::newRow("absent fixture") << "f9" << "Dimmer" << -1.0;
        QTest::newRow("absent parameter") << "f1" << "Pan" << -1.0;
        QTest::newRow("empty arguments") << "" << "" << -1.0;
    }
    void valueByMergeKey()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, parameter);
        QFETCH(double, expected);
        RenderedLightState state;
        state.values = {valueOf(QStringLiteral("f1"), QStringLiteral("Dimmer"), 0.25),
                        valueOf(QStringLiteral("  f2\t"), QStringLiteral(" Pan"), 0.0),
                        valueOf(QStringLiteral("f3"), QStringLiteral("tilt"), 0.5),
                        valueOf(QStringLiteral("f3"), QStringLiteral("TILT "), 0.9)};
        QCOMPARE(state.value(fixture, parameter), expected);
        // The engine's list lookup gives the same answer.
        QCOMPARE(LightOutputSnapshot::value(state.values, fixture, parameter), expected);
        // An empty list answers as an absent key does.
        QCOMPARE(RenderedLightState().value(fixture, parameter), -1.0);
    }

    // The index says where the value must end up. The list starts with four elements, so 4 means
    // that it was appended.
    void applyProgrammerOverride_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("index");

        // The list holds f1/Dimmer twice (indexes 0 and 2).
        QTest::newRow("in range, first duplicate") << "f1" << "Dimmer" << 0.45 << 0.45 << 0;
        QTest::newRow("same key by blanks and case") << " f1 " << "DIMMER " << 0.6 << 0.6 << 0;
        QTest::newRow("above 1") << "f1" << "Dimmer" << 1.7 << 1.0 << 0;
        QTest::newRow("infinite") << "f1" << "Dimmer" << Inf << 1.0 << 0;
        QTest::newRow("negative") << "f1" << "Dimmer" << -0.2 << 0.0 << 0;
        // Comparisons with a NaN are false, so a clamp built on plain comparisons could let it
        // through; it has to come out as 0.
        QTest::newRow("not a number") << "f1" << "Dimmer" << NaN << 0.0 << 0;
        // The element it meets carries the highest possible order, and the override comes with 0:
        // no order protects a value from the programmer.
        QTest::newRow("replaces an LTP value in place") << "f2" << "Pan" << 0.3 << 0.3 << 1;
        QTest::newRow("absent key appends") << "f4" << "Tilt" << 0.2 << 0.2 << 4;
        QTest::newRow("uuid differs in case appends") << "F1" << "Dimmer" << 0.8 << 0.8 << 4;
    }
    void applyProgrammerOverride()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, parameter);
        QFETCH(double, given);
        QFETCH(double, stored);
        QFETCH(int, index);

        RenderedLightState state;
        state.values = {valueOf(QStringLiteral("f1"), QStringLiteral("Dimmer"), 0.9, QStringLiteral("c1")),
                        valueOf(QStringLiteral("f2"), QStringLiteral("Pan"), 0.5, QStringLiteral("c2")),
                        valueOf(QStringLiteral("f1"), QStringLiteral("dimmer"), 0.7, QStringLiteral("c3")),
                        valueOf(QStringLiteral("f3"), QStringLiteral("Dimmer"), 0.1, QStringLiteral("c4"))};
        // Tags the first element as merged, so rows that write elsewhere can show its mode is left
        // alone.
        state.values[0].htp = true;
        state.values[0].mergeMode = QStringLiteral("HTP");
        state.values[1].ltpOrder = std::numeric_limits<qint64>::max();
        // Qt lists share their data until one of them is written, so this copy stays valid just
        // because the override detaches first.
        const RenderedLightState before = state;

        // Tags of another merge are replaced; everything else is kept as given.
        RenderedLightValue v = valueOf(fixture, parameter, given, QStringLiteral("programmer"));
        // These tags contradict what the override must set, so the checks below fail if they are
        // carried over.
        v.mergeMode = QStringLiteral("HTP");
        v.htp = true;
        v.htpReplaced = true;
        v.grandMasterScaled = true;
        v.dmx8Value = 77;
        v.sourceType = QStringLiteral("Programmer");
        state.applyProgrammerOverride(v);

        // The argument is not changed.
        QVERIFY(std::isnan(given) ? std::isnan(v.finalValue) : v.finalValue == given);
        QCOMPARE(v.mergeMode, QStringLiteral("HTP"));
        QVERIFY(v.htp);
        // The size may grow in the append rows alone; a replacement keeps four elements even
        // though two of them share a key.
        QCOMPARE(state.values.size(), index == 4 ? 5 : 4);
        const RenderedLightValue &s = state.values.at(index);
        QCOMPARE(s.finalValue, stored);
        QCOMPARE(s.mergeMode, QStringLiteral("ProgrammerOverride"));
        QVERIFY(s.ltp);
        QVERIFY(!s.htp);
        QVERIFY(!s.htpReplaced);
        // Together with the DMX value this shows that the whole record went in, not just its
        // level.
        QVERIFY(s.grandMasterScaled);
        QCOMPARE(s.dmx8Value, 77);
        // Stored as given, blanks included: " f1 " stays " f1 ". The key is trimmed for comparing,
        // not in the record.
        QCOMPARE(s.fixtureUuid, fixture);
        QCOMPARE(s.parameterName, parameter);
        QCOMPARE(s.clipId, QStringLiteral("programmer"));
        QCOMPARE(s.sourceType, QStringLiteral("Programmer"));
        // The order comes from the override too; in the f2 row the largest possible order is gone
        // afterwards.
        QCOMPARE(s.ltpOrder, qint64(0));

        // Every other value, the second duplicate included, is left as it was.
        for (int i = 0; i < before.values.size(); ++i) {
            // The loop runs over the old list, so an appended element is not visited, and a
            // replaced one is skipped here.
            if (i == index)
                continue;
            QCOMPARE(state.values.at(i).clipId, before.values.at(i).clipId);
            QCOMPARE(state.values.at(i).finalValue, before.values.at(i).finalValue);
            QCOMPARE(state.values.at(i).mergeMode, before.values.at(i).mergeMode);
        }
        // The copy taken before the call still shares nothing written since.
        QCOMPARE(before.values.size(), 4);
        QCOMPARE(before.values.at(0).finalValue, 0.9);
        // Where f1/Dimmer was replaced, the lookup meets index 0 first, so the untouched 0.7 of
        // the second duplicate stays hidden.
        QCOMPARE(state.value(fixture, parameter), stored);
    }

    void removeClipValues_data()
    {
        QTest::addColumn<QString>("clipId");
        QTest::addColumn<QStringList>("left");

        // The two c1 entries are not neighbours, so removal has to go through the whole list and
        // not stop at the first match or run.
        const QStringList all{"c1", "C1", "", "c2", "c1", "programmer"};
        QTest::newRow("every value of the clip, order kept") << "c1" << QStringList{"C1", "", "c2", "programmer"};
        QTest::newRow("case counts") << "C1" << QStringList{"c1", "", "c2", "c1", "programmer"};
        // Unlike fixture and parameter in the merge key, a clip id is compared character by
        // character, so " c1" matches nothing.
        QTest::newRow("no trimming") << " c1" << all;
        QTest::newRow("empty id takes the ownerless values") << "" << QStringList{"c1", "C1", "c2", "c1", "programmer"};
        QTest::newRow("absent id") << "c9" << all;
    }
    void removeClipValues()
    {
        QFETCH(QString, clipId);
        QFETCH(QStringList, left);
        RenderedLightState state;
        // Has to stay equal to the list in the data function, which the rows that remove nothing
        // expect back in full.
        const QStringList ids{"c1", "C1", "", "c2", "c1", "programmer"};
        // Ties each level to the number in the fixture name: i = 3 gives f3 with 0.3. Positions
        // shift on removal, so the check at the end works the level out from the name and not from
        // the index.
        for (int i = 0; i < ids.size(); ++i)
            state.values.append(valueOf(QStringLiteral("f%1").arg(i), QStringLiteral("Dimmer"), 0.1 * i, ids.at(i)));
        // An id that matches nothing is a valid call and leaves the list as it is.
        state.removeClipValues(clipId);
        QCOMPARE(clipIds(state), left);
        // Each survivor is the same value it was.
        for (const RenderedLightValue &v : std::as_const(state.values))
            QCOMPARE(v.finalValue, 0.1 * v.fixtureUuid.mid(1).toInt());
    }
};

ORV_TEST_MAIN(TestRenderedLightState)
#include "tst_renderedlightstate.moc"
