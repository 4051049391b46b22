/*
 * Tests how LightSelectionManager keeps an ordered list of selected fixtures, one current fixture
 * and a separate set of selected groups in step with a LightPatch. Most tests build a fresh patch
 * and selection, change one of them, then compare the stored state, the number of emitted signals
 * and the captured log lines. Signal counts matter as much as state, since a call that changes
 * nothing is expected to stay silent. Setup calls can emit too, so spies are created after the
 * setup or cleared before the step being measured. Navigation and common-parameter tests take
 * their cases from data tables and derive the result from the patch, the selection and the
 * selected groups.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightSelectionManager.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

using namespace Orvalis::Light;

namespace {

// Modes: 0 "1ch" Dimmer; 1 "3ch" Dimmer, Pan, Tilt; 2 "bare" without parameters.
FixtureDefinition definition()
{
    // Single quotes keep the JSON readable and are swapped for double quotes before parsing, so no
    // value in it may contain an apostrophe. The padded ' Dimmer ' of the second mode is
    // deliberate: commonParameters() has to match it with the plain 'Dimmer' of the first.
    QByteArray text = R"({
      'id': 'acme::spot', 'manufacturer': 'Acme', 'model': 'Spot',
      'modes': [
        {'name': '1ch', 'footprint': 1,
         'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1}]},
        {'name': '3ch', 'footprint': 3,
         'parameters': [{'type': 'Dimmer', 'name': ' Dimmer ', 'coarseChannel': 1},
                        {'type': 'Pan', 'name': 'Pan', 'coarseChannel': 2},
                        {'type': 'Tilt', 'name': 'Tilt', 'coarseChannel': 3}]},
        {'name': 'bare', 'footprint': 1, 'parameters': []}]})";
    return FixtureDefinition::fromJson(QJsonDocument::fromJson(text.replace('\'', '"')).object());
}

// Takes its argument by value, so the caller's list keeps its order. Used for results whose order
// the tests leave open: the selected groups and the common parameter names.
QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

class TestLightSelection : public QObject
{
    Q_OBJECT

    // A patch of fixtures A..D (universe 1, addresses 1, 10, 20, 30) with a
    // selection attached to it.
    struct Rig
    {
        // Declared before the selection that points to it. Members are destroyed in reverse order,
        // so the selection goes first and never outlives its patch inside a rig.
        LightPatch patch;
        LightSelectionManager selection;
        QString a, b, c, d;
        Rig()
        {
            // The addresses rise in the order of adding, so patch order and navigation order are
            // both a, b, c, d. Tests that need the two to differ place their own fixtures.
            a = add(1, 1);
            b = add(1, 10);
            c = add(1, 20);
            d = add(1, 30);
            selection.setPatch(&patch);
        }
        // Returns the uuid that the patch assigned, which is the handle the tests use from then
        // on. The default mode 0 has a footprint of one channel, so the rig's fixtures do not
        // overlap.
        QString add(int universe, int address, int mode = 0)
        {
            return patch.addFixture(definition(), mode, universe, address, QString());
        }
    };

    // These two read the stored members directly. The public selectedFixtureUuids() leaves out
    // uuids the patch does not know, so it could hide a stale entry that held() reveals.
    static QString current(const LightSelectionManager &s) { return s.m_currentFixture; }
    static QStringList held(const LightSelectionManager &s) { return s.m_selectedFixtures; }

    // Keeps the lines of one component, so a warning logged by the patch or by Qt during the same
    // capture does not disturb an exact comparison.
    static QStringList warnings(const LogCapture &log, const QString &prefix = QStringLiteral("[LightSelection]"))
    {
        QStringList result;
        for (const QString &line : log.warnings()) {
            if (line.startsWith(prefix))
                result.append(line);
        }
        return result;
    }
    // The quotes around the uuid belong to the expected text. Callers pass the trimmed uuid,
    // because that is the form in which it is logged.
    static QString invalid(const QString &uuid)
    {
        return QStringLiteral("[LightSelection] ignored invalid fixture \"%1\"").arg(uuid);
    }

private slots:
    // Qt Test runs this after each test function and each data row, even a failed one. It undoes
    // the filter rule that groups() installs, which would otherwise stay active for the tests that
    // follow.
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    void addFixture()
    {
        Rig rig;
        QSignalSpy changed(&rig.selection, &LightSelectionManager::selectionChanged);
        QSignalSpy withIds(&rig.selection, &LightSelectionManager::selectionChangedWithIds);

        // Padding on both sides checks that the uuid is trimmed before it is looked up and stored.
        rig.selection.addFixture(QStringLiteral("  ") + rig.b + QStringLiteral("\t"));
        rig.selection.addFixture(rig.a);
        QCOMPARE(held(rig.selection), QStringList({rig.b, rig.a}));
        QCOMPARE(current(rig.selection), rig.a);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(withIds.size(), 2);
        // The signal carries the whole list and not just the added fixture, in the order of
        // selecting: b comes before a although a has the lower address.
        QCOMPARE(withIds.last().first().toStringList(), QStringList({rig.b, rig.a}));

        // Already selected: becomes current, nothing emitted.
        rig.selection.addFixture(rig.b);
        QCOMPARE(current(rig.selection), rig.b);
        QCOMPARE(held(rig.selection), QStringList({rig.b, rig.a}));

        // Blank and unpatched uuids change nothing.
        LogCapture log;
        rig.selection.addFixture(QStringLiteral("   "));
        rig.selection.addFixture(QStringLiteral(" ghost "));
        // The exact list shows two things: the blank uuid is dropped without a warning, and the
        // unknown one is reported once, without its padding.
        QCOMPARE(warnings(log), QStringList{invalid(QStringLiteral("ghost"))});
        QCOMPARE(held(rig.selection), QStringList({rig.b, rig.a}));
        QCOMPARE(current(rig.selection), rig.b);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(withIds.size(), 2);
    }

    // Without a patch any uuid is held, but the validated list is empty.
    void addFixtureWithoutPatch()
    {
        LightSelectionManager selection;
        QSignalSpy withIds(&selection, &LightSelectionManager::selectionChangedWithIds);
        selection.addFixture(QStringLiteral("x"));
        QCOMPARE(selection.count(), 1);
        QVERIFY(selection.hasSelection());
        QVERIFY(selection.isSelected(QStringLiteral("x")));
        // The count and isSelected() look at what is held, while this getter and the signal below
        // carry what a patch confirms. With no patch nothing can be confirmed, so both are empty
        // although one uuid is held.
        QVERIFY(selection.selectedFixtureUuids().isEmpty());
        QCOMPARE(withIds.size(), 1);
        QVERIFY(withIds.first().first().toStringList().isEmpty());
    }

    void setSelection_data()
    {
        QTest::addColumn<QStringList>("input"); // letters of the rig; "?" an unpatched uuid, "_" a blank
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("expectedCurrent");
        QTest::addColumn<int>("invalidWarnings");

        // The padded second a is a repeat once trimmed. The first position wins, giving a, b, and
        // the current fixture is the last of that cleaned list, b, not the last one mentioned in
        // the input.
        QTest::newRow("repeats, blanks and empties") << QStringList{"a", "", "b", " a "} << QStringList{"a", "b"}
                                                     << "b" << 0;
        // The unpatched uuid is dropped before the current fixture is chosen, so a becomes current
        // instead of nothing.
        QTest::newRow("last one not patched") << QStringList{"c", "a", "?"} << QStringList{"c", "a"} << "a" << 1;
        // Of the two rejected entries just the unpatched one warns; the blank one is skipped
        // silently, hence one warning.
        QTest::newRow("nothing patched") << QStringList{"?", "_"} << QStringList() << "" << 1;
        QTest::newRow("empty") << QStringList() << QStringList() << "" << 0;
    }
    void setSelection()
    {
        QFETCH(QStringList, input);
        QFETCH(QStringList, expected);
        QFETCH(QString, expectedCurrent);
        QFETCH(int, invalidWarnings);

        Rig rig;
        const QHash<QString, QString> uuid{{"a", rig.a}, {"b", rig.b}, {"c", rig.c}, {"?", "ghost"}, {"_", "  "}};
        // Turns row letters into uuids. Padding in a letter is moved to the uuid when padded is
        // set: " a " becomes the uuid of a with a space on each side. A key missing from the
        // table, such as the empty string, stands for itself.
        auto map = [&](const QStringList &letters, bool padded) {
            QStringList out;
            for (const QString &l : letters) {
                const QString key = l.trimmed();
                const QString u = uuid.value(key, key);
                out.append(padded && l != key ? QStringLiteral(" %1 ").arg(u) : u);
            }
            return out;
        };

        // Start from another selection so that every row is a change (or not).
        rig.selection.setSelection({rig.d});
        // Created after d was selected, so that signal is not counted. Since no row expects d,
        // each row is one change, even the empty one, which takes d away.
        QSignalSpy withIds(&rig.selection, &LightSelectionManager::selectionChangedWithIds);
        LogCapture log;
        rig.selection.setSelection(map(input, true));
        QCOMPARE(held(rig.selection), map(expected, false));
        QCOMPARE(current(rig.selection), uuid.value(expectedCurrent));
        QCOMPARE(withIds.size(), 1);
        QCOMPARE(withIds.first().first().toStringList(), map(expected, false));
        QCOMPARE(warnings(log).size(), invalidWarnings);

        // The same call again changes nothing.
        rig.selection.setSelection(map(input, true));
        // The comparison with the held state has to be made on the cleaned list. The raw input of
        // the first row has four entries and would never equal the two that are held.
        QCOMPARE(withIds.size(), 1);
    }

    // Only the current fixture differs: that still notifies.
    void setSelectionCurrentOnly()
    {
        Rig rig;
        rig.selection.setSelection({rig.a, rig.b});
        // Moves the current fixture from b to a and leaves the list as it is. The next
        // setSelection() then brings an equal list whose last entry, b, differs from the current
        // fixture.
        rig.selection.addFixture(rig.a);
        QCOMPARE(current(rig.selection), rig.a);
        QSignalSpy changed(&rig.selection, &LightSelectionManager::selectionChanged);
        rig.selection.setSelection({rig.a, rig.b});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(current(rig.selection), rig.b);
    }

    void removeAndToggle()
    {
        Rig rig;
        rig.selection.setSelection({rig.a, rig.b, rig.c});
        QSignalSpy changed(&rig.selection, &LightSelectionManager::selectionChanged);

        // Removing a fixture that is not current keeps the current one.
        rig.selection.removeFixture(rig.a);
        QCOMPARE(held(rig.selection), QStringList({rig.b, rig.c}));
        QCOMPARE(current(rig.selection), rig.c);
        // Removing the current one makes the last remaining current.
        rig.selection.addFixture(rig.b);
        // Making b current just before emitted nothing, as it was already selected, so the two
        // signals counted below are the two removals.
        rig.selection.removeFixture(rig.b);
        QCOMPARE(current(rig.selection), rig.c);
        QCOMPARE(changed.size(), 2);

        // Not trimmed, and absent: nothing happens.
        rig.selection.removeFixture(QStringLiteral(" ") + rig.c);
        rig.selection.removeFixtures({rig.a, QStringLiteral("ghost")});
        rig.selection.removeFixtures({});
        QCOMPARE(changed.size(), 2);

        // c is the last one left, so toggling it off also clears the current fixture. Toggling d
        // on makes it current, and the two signals bring the count from 2 to 4.
        rig.selection.toggleFixture(rig.c);
        QVERIFY(!rig.selection.hasSelection());
        QVERIFY(current(rig.selection).isEmpty());
        rig.selection.toggleFixture(rig.d);
        QCOMPARE(held(rig.selection), QStringList{rig.d});
        QCOMPARE(current(rig.selection), rig.d);
        QCOMPARE(changed.size(), 4);

        // Several at once notify once.
        rig.selection.setSelection({rig.a, rig.b, rig.c, rig.d});
        changed.clear();
        // The current fixture d is among those removed and b is too, so the current one falls to
        // the last survivor, c. The unknown uuid is passed over and does not stop the others from
        // being removed.
        rig.selection.removeFixtures({rig.d, rig.b, QStringLiteral("ghost")});
        QCOMPARE(held(rig.selection), QStringList({rig.a, rig.c}));
        QCOMPARE(current(rig.selection), rig.c);
        QCOMPARE(changed.size(), 1);
        rig.selection.removeFixtures({rig.a, rig.c});
        QVERIFY(current(rig.selection).isEmpty());
        QCOMPARE(changed.size(), 2);
    }

    void clearSelectionAndSelectAll()
    {
        Rig rig;
        // Set before the spy exists, because a changed group set emits selectionChanged as well.
        // The name is kept although the patch has no such group, and it must survive clear()
        // further down.
        rig.selection.setSelectedGroups({QStringLiteral("g")});
        QSignalSpy changed(&rig.selection, &LightSelectionManager::selectionChanged);

        // Nothing is selected yet, so clearing is no change and must not notify.
        rig.selection.clearSelection();
        QCOMPARE(changed.size(), 0);

        rig.selection.selectAll();
        QCOMPARE(held(rig.selection), QStringList({rig.a, rig.b, rig.c, rig.d}));
        QCOMPARE(current(rig.selection), rig.d);
        QCOMPARE(changed.size(), 1);
        // Same list: even the current fixture stays.
        rig.selection.addFixture(rig.a);
        // selectAll() differs here from setSelection(), which makes the last entry current even
        // when the list is equal. With a made current and all four held, this call leaves a in
        // place.
        rig.selection.selectAll();
        QCOMPARE(current(rig.selection), rig.a);
        QCOMPARE(changed.size(), 1);

        rig.selection.clear();
        QVERIFY(!rig.selection.hasSelection());
        QVERIFY(current(rig.selection).isEmpty());
        QCOMPARE(rig.selection.selectedGroupUuids(), QStringList{QStringLiteral("g")});
        QCOMPARE(changed.size(), 2);

        // With no patch there is nothing to enumerate, so the call has to leave the selection
        // empty.
        LightSelectionManager detached;
        detached.selectAll();
        QVERIFY(!detached.hasSelection());
    }

    void groups()
    {
        Rig rig;
        FixtureGroupManager *groups = rig.patch.groupManager();
        const QString g = groups->createGroup(QStringLiteral("Front"), QString(), 0, QString());
        // The members go in as c, ghost, a. That order differs from the patch order, so the result
        // shows which of the two is followed, and the group accepts a uuid the patch does not
        // know.
        groups->addFixtureToGroup(g, rig.c);
        groups->addFixtureToGroup(g, QStringLiteral("ghost"));
        groups->addFixtureToGroup(g, rig.a);

        rig.selection.setSelection({rig.b, rig.d});
        rig.selection.setSelectedGroups({QStringLiteral("other")});
        QSignalSpy changed(&rig.selection, &LightSelectionManager::selectionChanged);
        // Debug output of this category has to be switched on for the "Group selected" line to be
        // captured; cleanup() resets the rule.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true"));
        LogCapture log;

        // Group order, unpatched members left out; the group set is untouched.
        rig.selection.selectGroup(g);
        QCOMPARE(held(rig.selection), QStringList({rig.c, rig.a}));
        QCOMPARE(current(rig.selection), rig.a);
        QCOMPARE(changed.size(), 1);
        QVERIFY(log.debugLines().contains(QStringLiteral("Group selected: \"%1\"").arg(g)));
        QCOMPARE(rig.selection.selectedGroupUuids(), QStringList{QStringLiteral("other")});

        // An unknown group empties the selection.
        rig.selection.selectGroup(QStringLiteral("nope"));
        QVERIFY(!rig.selection.hasSelection());
        QCOMPARE(changed.size(), 2);
        // The selection is already empty, so an empty group id, which also selects nothing, is no
        // change and the count stays at 2.
        rig.selection.selectGroup(QString());
        QCOMPARE(changed.size(), 2);

        // Deselecting takes the members and the group away; the current
        // fixture stays while it is still listed.
        rig.selection.setSelection({rig.a, rig.d, rig.c, rig.b});
        rig.selection.addFixture(rig.d);
        rig.selection.setSelectedGroups({g, QStringLiteral("other")});
        changed.clear();
        rig.selection.deselectGroup(g);
        QCOMPARE(held(rig.selection), QStringList({rig.d, rig.b}));
        QCOMPARE(current(rig.selection), rig.d);
        QCOMPARE(rig.selection.selectedGroupUuids(), QStringList{QStringLiteral("other")});
        QCOMPARE(changed.size(), 1);

        // None of its members selected: no signal, though the group leaves the set.
        rig.selection.setSelectedGroups({g});
        // setSelectedGroups() has just emitted for its own change, so the spy is emptied to
        // measure deselectGroup() alone.
        changed.clear();
        rig.selection.deselectGroup(g);
        QVERIFY(rig.selection.selectedGroupUuids().isEmpty());
        QCOMPARE(changed.size(), 0);
        QCOMPARE(held(rig.selection), QStringList({rig.d, rig.b}));
    }

    void selectedGroupSet()
    {
        LightSelectionManager selection;
        QSignalSpy changed(&selection, &LightSelectionManager::selectionChanged);
        // The four entries reduce to one: blanks are dropped, and the padded name equals the first
        // once trimmed. No patch is attached, so group ids are accepted without a lookup.
        selection.setSelectedGroups({QStringLiteral("g1"), QString(), QStringLiteral(" g1 "), QStringLiteral("  ")});
        QCOMPARE(selection.selectedGroupUuids(), QStringList{QStringLiteral("g1")});
        QCOMPARE(changed.size(), 1);
        selection.setSelectedGroups({QStringLiteral("g1")});
        // Comparison happens after repeats are removed, so naming g1 twice equals the set already
        // held and nothing is emitted.
        selection.setSelectedGroups({QStringLiteral("g1"), QStringLiteral("g1")});
        QCOMPARE(changed.size(), 1);
        selection.setSelectedGroups({QStringLiteral("g2"), QStringLiteral("g1")});
        QCOMPARE(sorted(selection.selectedGroupUuids()), QStringList({QStringLiteral("g1"), QStringLiteral("g2")}));
        QCOMPARE(changed.size(), 2);
        selection.clearSelectedGroups();
        // The second clear finds an empty set and stays silent: three signals in total, one each
        // for g1, for g1 with g2, and for the first clear.
        selection.clearSelectedGroups();
        QVERIFY(selection.selectedGroupUuids().isEmpty());
        QCOMPARE(changed.size(), 3);
        QVERIFY(!selection.hasSelection());
    }

    // The selection follows the patch it is attached to.
    void followsThePatch()
    {
        Rig rig;
        rig.selection.setSelection({rig.a, rig.c});
        QSignalSpy withIds(&rig.selection, &LightSelectionManager::selectionChangedWithIds);

        // An edit that touches no selected fixture emits nothing.
        rig.patch.removeFixture(rig.b);
        rig.add(2, 1);
        QCOMPARE(withIds.size(), 0);

        LogCapture log;
        // The selection reacts within this call, with no event loop in between. c was current, so
        // a takes over, and the removed uuid is logged as invalid when it is dropped.
        rig.patch.removeFixture(rig.c);
        QCOMPARE(held(rig.selection), QStringList{rig.a});
        QCOMPARE(current(rig.selection), rig.a);
        QCOMPARE(withIds.size(), 1);
        QCOMPARE(withIds.first().first().toStringList(), QStringList{rig.a});
        QVERIFY(warnings(log).contains(invalid(rig.c)));

        // Attaching the same patch again keeps one connection and changes nothing.
        rig.selection.setPatch(&rig.patch);
        QCOMPARE(rig.selection.patch(), &rig.patch);
        QCOMPARE(withIds.size(), 1);

        // Another patch: the old one no longer reaches the selection.
        LightPatch other;
        // The new patch knows none of the held fixtures, so a is dropped and one signal follows.
        // Detaching afterwards finds an empty selection and adds none.
        rig.selection.setPatch(&other);
        QVERIFY(!rig.selection.hasSelection());
        QCOMPARE(withIds.size(), 2);
        rig.selection.setPatch(nullptr);
        QCOMPARE(withIds.size(), 2);
        // With no patch attached an unknown uuid is accepted, which makes it a probe: if the old
        // patch could still trigger a check, editing it on the next line would drop this entry.
        rig.selection.addFixture(QStringLiteral("loose"));
        rig.patch.removeFixture(rig.a);
        QCOMPARE(held(rig.selection), QStringList{QStringLiteral("loose")});

        // Detaching empties a selection that holds anything.
        rig.selection.setPatch(nullptr);
        QVERIFY(!rig.selection.hasSelection());
        QVERIFY(current(rig.selection).isEmpty());
        QCOMPARE(withIds.size(), 4);
    }

    // A patch destroyed while attached reads as no patch.
    void destroyedPatch()
    {
        LightSelectionManager selection;
        auto patch = std::make_unique<LightPatch>();
        const QString a = patch->addFixture(definition(), 0, 1, 1, QString());
        // The selection gets a plain pointer and ownership stays with the unique_ptr, so the patch
        // can be destroyed without the selection being told by a call.
        selection.setPatch(patch.get());
        selection.addFixture(a);
        patch.reset();
        QVERIFY(!selection.patch());
        QVERIFY(selection.selectedFixtureUuids().isEmpty());
        // The getter above is empty because there is no patch to validate against, whatever is
        // still held. After revalidate() the held list itself has to be empty.
        selection.revalidate();
        QVERIFY(!selection.hasSelection());
    }

    // A listener that changes the selection again does not change the list
    // that the outer notification carries.
    void reentrantListener()
    {
        Rig rig;
        QSignalSpy withIds(&rig.selection, &LightSelectionManager::selectionChangedWithIds);
        bool once = true;
        // The nested clear emits selectionChanged again and re-enters this listener; std::exchange
        // lets the clear run once and so ends the recursion.
        connect(&rig.selection, &LightSelectionManager::selectionChanged, this, [&] {
            if (std::exchange(once, false))
                rig.selection.clearSelection();
        });
        rig.selection.addFixture(rig.a);
        QCOMPARE(withIds.size(), 2);
        // The inner notification completes first. addFixture() emits selectionChanged, the
        // listener clears and sends the empty list, and then the outer call sends the list it had
        // taken before emitting, which still contains a.
        QCOMPARE(withIds.at(0).first().toStringList(), QStringList());
        QCOMPARE(withIds.at(1).first().toStringList(), QStringList{rig.a});
    }

    void navigationOrder_data()
    {
        QTest::addColumn<QList<QPoint>>("placements"); // (universe, address) in patch order
        QTest::addColumn<QList<int>>("expected");      // patch positions in stepping order

        QTest::newRow("universe, then address")
            << QList<QPoint>{{2, 1}, {1, 10}, {1, 1}} << QList<int>{2, 1, 0};
        // Positions 0 and 2 share universe 1, address 5, and the patch accepts both. Position 1 at
        // address 1 comes first, then the tied pair in patch order: 1, 0, 2.
        QTest::newRow("same place follows patch order")
            << QList<QPoint>{{1, 5}, {1, 1}, {1, 5}} << QList<int>{1, 0, 2};
        // Guards against comparing addresses as text, where "100" would come before "20".
        QTest::newRow("address 100 after 20") << QList<QPoint>{{1, 100}, {1, 20}} << QList<int>{1, 0};
    }
    void navigationOrder()
    {
        QFETCH(QList<QPoint>, placements);
        QFETCH(QList<int>, expected);
        LightPatch patch;
        QStringList uuids;
        for (const QPoint &p : placements)
            uuids.append(patch.addFixture(definition(), 0, p.x(), p.y(), QString()));
        // User numbers in reverse: they play no part.
        for (qsizetype i = 0; i < uuids.size(); ++i)
            patch.setUserNumber(uuids.at(i), int(100 - i));
        LightSelectionManager selection;
        selection.setPatch(&patch);
        // Translates the expected positions into uuids, which are not known until the fixtures
        // have been added.
        QStringList order;
        for (int i : expected)
            order.append(uuids.at(i));
        QCOMPARE(selection.navigationOrder(), order);
    }

    void navigationOrderWithoutCandidates()
    {
        LightSelectionManager selection;
        {
            // A capture of its own per block keeps the two messages apart. The unfiltered log is
            // compared, so any further warning from the call would fail the test.
            LogCapture log;
            QVERIFY(selection.navigationOrder().isEmpty());
            QCOMPARE(log.warnings(), QStringList{QStringLiteral("[LightSelection] no patch")});
        }
        LightPatch patch;
        selection.setPatch(&patch);
        {
            LogCapture log;
            QVERIFY(selection.navigationOrder().isEmpty());
            QCOMPARE(log.warnings(), QStringList{QStringLiteral("[LightSelection] no navigable fixture")});
        }
    }

    void navigationOrderOfSelectedGroups()
    {
        Rig rig;
        FixtureGroupManager *groups = rig.patch.groupManager();
        const QString g1 = groups->createGroup(QStringLiteral("One"), QString(), 0, QString());
        const QString g2 = groups->createGroup(QStringLiteral("Two"), QString(), 0, QString());
        const QString ghosts = groups->createGroup(QStringLiteral("Ghosts"), QString(), 0, QString());
        groups->addFixtureToGroup(g1, rig.d);
        groups->addFixtureToGroup(g1, rig.b);
        groups->addFixtureToGroup(g2, rig.b);
        groups->addFixtureToGroup(g2, QStringLiteral("ghost"));
        groups->addFixtureToGroup(ghosts, QStringLiteral("ghost"));

        rig.selection.setSelectedGroups({g1, g2});
        {
            LogCapture log;
            // The order is the union of both groups, sorted by address and not by membership: d
            // was added before b, yet b at address 10 precedes d at 30. b belongs to both groups
            // and appears once.
            QCOMPARE(rig.selection.navigationOrder(), QStringList({rig.b, rig.d}));
            QCOMPARE(warnings(log), QStringList{invalid(QStringLiteral("ghost"))});
        }

        // Only unpatched members: no fall-back to the whole patch.
        rig.selection.setSelection({rig.a});
        rig.selection.setSelectedGroups({ghosts});
        QSignalSpy changed(&rig.selection, &LightSelectionManager::selectionChanged);
        LogCapture log;
        // Selected groups limit the stepping even when none of their members is patched. The order
        // is empty, so both steps leave a selected and emit nothing.
        rig.selection.selectNextFixture();
        rig.selection.selectPreviousFixture();
        QCOMPARE(changed.size(), 0);
        QCOMPARE(held(rig.selection), QStringList{rig.a});
        QVERIFY(warnings(log).contains(QStringLiteral("[LightSelection] no navigable fixture")));
    }

    void stepping_data()
    {
        QTest::addColumn<QStringList>("selected"); // rig letters
        QTest::addColumn<QString>("makeCurrent");  // addFixture of an already selected one; empty: none
        QTest::addColumn<bool>("next");
        QTest::addColumn<QString>("expected");

        // With nothing to step from, next enters at the start of the order and previous at its
        // end.
        QTest::newRow("next from nothing") << QStringList() << "" << true << "a";
        QTest::newRow("previous from nothing") << QStringList() << "" << false << "d";
        QTest::newRow("next") << QStringList{"b"} << "" << true << "c";
        QTest::newRow("previous") << QStringList{"c"} << "" << false << "b";
        QTest::newRow("next wraps") << QStringList{"d"} << "" << true << "a";
        QTest::newRow("previous wraps") << QStringList{"a"} << "" << false << "d";
        // Both a and c are selected but a is current, so next gives b. Stepping from the last
        // entry of the list, c, would give d.
        QTest::newRow("from the current one") << QStringList{"a", "c"} << "a" << true << "b";
    }
    void stepping()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, makeCurrent);
        QFETCH(bool, next);
        QFETCH(QString, expected);

        Rig rig;
        const QHash<QString, QString> uuid{{"a", rig.a}, {"b", rig.b}, {"c", rig.c}, {"d", rig.d}};
        QStringList list;
        for (const QString &l : selected)
            list.append(uuid.value(l));
        // Makes the last letter current, so rows with one letter need no makeCurrent. The
        // addFixture() below moves the current fixture without changing the list.
        rig.selection.setSelection(list);
        if (!makeCurrent.isEmpty())
            rig.selection.addFixture(uuid.value(makeCurrent));

        QSignalSpy changed(&rig.selection, &LightSelectionManager::selectionChanged);
        next ? rig.selection.selectNextFixture() : rig.selection.selectPreviousFixture();
        // A step replaces the whole selection with the fixture it lands on, so a row that started
        // with two ends with one, in a single notification.
        QCOMPARE(held(rig.selection), QStringList{uuid.value(expected)});
        QCOMPARE(current(rig.selection), uuid.value(expected));
        QCOMPARE(changed.size(), 1);
    }

    // When the current fixture is outside the order, the last selected one
    // that is inside anchors the step.
    void steppingAnchorFallsBack()
    {
        Rig rig;
        const QString g = rig.patch.groupManager()->createGroup(QStringLiteral("G"), QString(), 0, QString());
        rig.patch.groupManager()->addFixtureToGroup(g, rig.b);
        rig.patch.groupManager()->addFixtureToGroup(g, rig.c);
        // The group limits the order to b, c, while the current fixture a lies outside it. The
        // selected b is inside and becomes the starting point, so next gives c.
        rig.selection.setSelection({rig.a, rig.b});
        rig.selection.addFixture(rig.a);
        rig.selection.setSelectedGroups({g});
        rig.selection.selectNextFixture();
        QCOMPARE(held(rig.selection), QStringList{rig.c});

        // Neither inside: next starts at the first.
        rig.selection.setSelection({rig.d});
        rig.selection.selectNextFixture();
        QCOMPARE(held(rig.selection), QStringList{rig.b});
    }

    void steppingOnTheOnlyFixture()
    {
        LightPatch patch;
        const QString only = patch.addFixture(definition(), 0, 1, 1, QString());
        LightSelectionManager selection;
        selection.setPatch(&patch);
        selection.addFixture(only);
        QSignalSpy changed(&selection, &LightSelectionManager::selectionChanged);
        // In an order of one, next and previous both wrap round to the same fixture. The selection
        // would be replaced by itself, so nothing is emitted.
        selection.selectNextFixture();
        selection.selectPreviousFixture();
        QCOMPARE(changed.size(), 0);
        QCOMPARE(held(selection), QStringList{only});
    }

    void commonParameters_data()
    {
        QTest::addColumn<QList<int>>("modes"); // per selected fixture; -1: unpatched uuid, 9: unresolvable mode
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");

        // One fixture brings "Dimmer" and the other " Dimmer ", Pan and Tilt. Names are compared
        // trimmed and in lower case, so the shared result is "dimmer".
        QTest::newRow("one shared name") << QList<int>{0, 1} << "" << QStringList{"dimmer"};
        QTest::newRow("single fixture") << QList<int>{1} << "" << QStringList{"dimmer", "pan", "tilt"};
        QTest::newRow("type filter") << QList<int>{1, 1} << "Pan" << QStringList{"pan"};
        // The filter has to match the parameter type exactly as the definition writes it, although
        // the names in the result are lower case.
        QTest::newRow("filter is case-sensitive") << QList<int>{1} << "pan" << QStringList();
        QTest::newRow("filter nobody passes") << QList<int>{0, 1} << "Tilt" << QStringList();
        QTest::newRow("unpatched uuid ignored") << QList<int>{-1, 1, -1, 0} << "" << QStringList{"dimmer"};
        QTest::newRow("unresolvable mode ignored") << QList<int>{9, 1} << "" << QStringList{"dimmer", "pan", "tilt"};
        // A mode that resolves but has no parameters takes part in the intersection and empties
        // it. This differs from the two rows above, where an entry that cannot be resolved is left
        // out.
        QTest::newRow("mode without parameters empties")
            << QList<int>{1, 2, 0} << "" << QStringList();
        QTest::newRow("nothing resolvable") << QList<int>{9} << "" << QStringList();
    }
    void commonParameters()
    {
        QFETCH(QList<int>, modes);
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);

        LightPatch patch;
        QStringList uuids;
        int address = 1;
        for (int mode : modes) {
            if (mode < 0) {
                // The counter doubles as a suffix, so several unpatched entries get different
                // uuids: the row with -1, 1, -1, 0 yields ghost1 and ghost12.
                uuids.append(QStringLiteral("ghost%1").arg(address++));
                continue;
            }
            const QString uuid = patch.addFixture(definition(), mode == 9 ? 0 : mode, 1, address, QString());
            // Steps past the largest footprint of the definition, three channels, so the fixtures
            // do not overlap.
            address += 10;
            if (mode == 9) {
                // The fixture is added with a valid mode and changed afterwards. Both the index
                // and the name are replaced, so that neither leads to one of the three modes,
                // whose indexes are 0 to 2.
                FixtureInstance *fixture = patch.mutableFixture(uuid);
                fixture->selectedModeIndex = 7;
                fixture->modeName = QStringLiteral("none such");
            }
            uuids.append(uuid);
        }
        // Held as they are, unpatched entries included (as after an edit of
        // the patch that emitted nothing yet).
        LightSelectionManager selection;
        // The members are written directly because setSelection() would drop the unpatched uuids
        // that the rows want to keep. It also makes no connection to the patch.
        selection.m_patch = &patch;
        selection.m_selectedFixtures = uuids;

        QCOMPARE(sorted(selection.commonParameters(filter)), expected);
    }

    void commonParametersWithoutPatch()
    {
        LightSelectionManager selection;
        // The uuid is held, but without a patch it leads to no fixture and so to no parameters.
        selection.addFixture(QStringLiteral("x"));
        QVERIFY(selection.commonParameters().isEmpty());
    }
};

// The test class is declared in a .cpp file, so the moc output included below has to be compiled
// as part of it, after the class definition.
ORV_TEST_MAIN(TestLightSelection)
#include "tst_lightselection.moc"
