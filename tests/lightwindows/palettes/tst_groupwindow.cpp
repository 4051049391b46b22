/*
 * Drives the group palette window through its widgets, then checks the outcome in the tile grid,
 * the patch's group manager and the light selection manager. Each test starts from a fresh patch
 * with four fixtures, F1 to F4, wired to a window that is never shown. Helpers turn uuids into
 * sorted names, so expectations stay readable and independent of order. Input is sent
 * synchronously and modal dialogs are answered by hooks set beforehand, so a hook must be in place
 * before the click that needs it. Two tests call the click rule and the fixture union as plain
 * functions, with no window at all.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "PatchWindowRig.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/GroupSelectionRule.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightSelectionManager.h"
#include "lightwindows/palettes/GroupEditorWindow.h"
#include "lightwindows/palettes/GroupTileWidget.h"
#include "lightwindows/palettes/GroupWindow.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>

#include <algorithm>
#include <memory>

using namespace Orvalis::Light;

namespace {

// Takes the list by value, so the caller's order is untouched. Duplicates survive the sort, so a
// fixture listed twice still fails a comparison. Expected lists in the data tables must be written
// in sorted order.
QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// A substring match, so callers can pass just the stable part of a message.
bool warned(const LogCapture &log, const QString &text)
{
    return !log.warnings().filter(text).isEmpty();
}

// "ctrl:B" is a click on group B with Ctrl held; "B" a plain click.
QPair<Qt::KeyboardModifiers, QString> parseClick(const QString &click)
{
    // "ctrl:shift:A" splits into ctrl, shift and A; every part but the last is read as a key. A
    // plain "B" gives a single part, so the loop does not run and no modifier is set. A group name
    // used here must not contain a colon.
    const QStringList parts = click.split(QLatin1Char(':'));
    Qt::KeyboardModifiers modifiers;
    for (const QString &key : parts.mid(0, parts.size() - 1)) {
        // A word other than these three is dropped silently, so a misspelt key in a data row would
        // act as a plain click.
        if (key == QLatin1String("ctrl"))
            modifiers |= Qt::ControlModifier;
        else if (key == QLatin1String("shift"))
            modifiers |= Qt::ShiftModifier;
        else if (key == QLatin1String("alt"))
            modifiers |= Qt::AltModifier;
    }
    // A split yields at least one part, so there is a last one to take even for a plain click.
    return {modifiers, parts.last()};
}

} // namespace

// The group window on a patch of its own: the grid and its search, the
// click rule turned into the light selection, and creating, renaming,
// deleting and editing groups through the dialogs, answered by hooks.
class TestGroupWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<LightPatch> m_patch;
    // Keeps a raw pointer to the patch, so the patch has to outlive it.
    std::unique_ptr<LightSelectionManager> m_selection;
    // Points at both objects above. Declared after them, it would also be destroyed before them if
    // cleanup() had not already reset it.
    std::unique_ptr<GroupWindow> m_window;
    // Uuids are new for each patch, so tests name fixtures F1 to F4 and translate here, in both
    // directions.
    QHash<QString, QString> m_fixtureUuids; // by name

    // Goes through the test's own patch and not the window's, so it still works after the window's
    // patch is set to null. Valid only between init() and cleanup().
    FixtureGroupManager *groups() const { return m_patch->groupManager(); }

    // Number 0 leaves the choice to the manager, which hands out a free number. Fixture names must
    // be ones init() created; another name would be looked up as an empty uuid.
    QString addGroup(const QString &name, int number = 0, const QStringList &fixtureNames = {})
    {
        const QString uuid = groups()->createGroup(name, QString(), number, QString());
        for (const QString &fixture : fixtureNames)
            groups()->addFixtureToGroup(uuid, m_fixtureUuids.value(fixture));
        return uuid;
    }
    // Returns the first group with that name, so tests that use it keep names unique. An unknown
    // name gives an empty string.
    QString groupUuid(const QString &name) const
    {
        for (const FixtureGroup &group : groups()->groups()) {
            if (group.name == name)
                return group.uuid;
        }
        return QString();
    }
    QStringList groupNames(const QStringList &uuids) const
    {
        QStringList names;
        for (const QString &uuid : uuids)
            names.append(groups()->group(uuid).name);
        return sorted(names);
    }
    // Searches the hash backwards, by value. A uuid that belongs to no known fixture comes out as
    // "?" plus the uuid, so a stray entry shows up in the failed comparison and does not vanish.
    QStringList fixtureNames(const QStringList &uuids) const
    {
        QStringList names;
        for (const QString &uuid : uuids)
            names.append(m_fixtureUuids.key(uuid, QStringLiteral("?") + uuid));
        return sorted(names);
    }
    // Keeps the order given, which lets a test select F3 before F1.
    QStringList fixtureUuids(const QStringList &names) const
    {
        QStringList uuids;
        for (const QString &name : names)
            uuids.append(m_fixtureUuids.value(name));
        return uuids;
    }

    // The tiles in the grid, row by row.
    QList<QList<GroupTileWidget *>> rows() const
    {
        // The grid is found by object name, so renaming the container in the window breaks every
        // test that looks at tiles.
        auto *grid = qobject_cast<QGridLayout *>(
            m_window->findChild<QWidget *>(QStringLiteral("groupGridContainer"))->layout());
        QList<QList<GroupTileWidget *>> result;
        // A QGridLayout does not reduce its row count when items leave, so after a search or a
        // deletion there can be rows with nothing in them. They are skipped below.
        for (int row = 0; row < grid->rowCount(); ++row) {
            QList<GroupTileWidget *> tiles;
            for (int column = 0; column < grid->columnCount(); ++column) {
                QLayoutItem *item = grid->itemAtPosition(row, column);
                // An unfilled cell has no item, and an item need not hold a widget; both end up as
                // null and are passed over.
                if (auto *tile = item ? qobject_cast<GroupTileWidget *>(item->widget()) : nullptr)
                    tiles.append(tile);
            }
            if (!tiles.isEmpty())
                result.append(tiles);
        }
        return result;
    }
    // Reads the layout afresh on each call, because a refresh replaces the tiles and an earlier
    // list would hold the old ones.
    QList<GroupTileWidget *> tiles() const
    {
        QList<GroupTileWidget *> all;
        for (const QList<GroupTileWidget *> &row : rows())
            all += row;
        return all;
    }
    // Finds only tiles now in the grid, so a group hidden by the search counts as missing. Callers
    // that use the result directly need the tile to be there; the warning names the one that was
    // not.
    GroupTileWidget *tile(const QString &name) const
    {
        for (GroupTileWidget *tile : tiles()) {
            if (tile->groupName() == name)
                return tile;
        }
        qWarning("no tile %s", qPrintable(name));
        return nullptr;
    }
    QStringList selectedTiles() const
    {
        QStringList names;
        for (GroupTileWidget *tile : tiles()) {
            if (tile->isSelected())
                names.append(tile->groupName());
        }
        return sorted(names);
    }
    // Asks whether the label would be visible if the window were. Plain isVisible() would be false
    // throughout, as the window is never shown.
    bool emptyLabelShown() const
    {
        return m_window->findChild<QLabel *>(QStringLiteral("groupEmptyLabel"))->isVisibleTo(m_window.get());
    }
    // Looks the tile up again for each click, so a click after a refresh reaches the current tile.
    void click(const QString &name, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(tile(name), Qt::LeftButton, modifiers, QPoint(10, 10));
    }
    // The choice must be stored before the event goes out: sendEvent() returns only after the tile
    // has handled it, so the hook picks the entry and the action runs inside that call. The
    // results can be checked as soon as this returns.
    void openMenu(const QString &name, PatchWindowRig::Dialogs &dialogs, const QString &choice)
    {
        dialogs.menuChoice = choice;
        GroupTileWidget *target = tile(name);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), target->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(target, &event);
    }
    QPushButton *button(const char *name) const { return m_window->findChild<QPushButton *>(QLatin1String(name)); }

private slots:
    // QtTest calls this before each test function and again for each data row, so no row sees
    // groups or selections left by another.
    void init()
    {
        m_patch = std::make_unique<LightPatch>();
        m_selection = std::make_unique<LightSelectionManager>();
        m_selection->setPatch(m_patch.get());
        const FixtureDefinition par = PatchWindowRig::parDefinition("acme::par", "Acme", "Par");
        // The fourth argument steps through 1, 5, 9 and 13, so no two fixtures get the same value.
        for (int i = 1; i <= 4; ++i) {
            const QString name = QStringLiteral("F%1").arg(i);
            m_fixtureUuids.insert(name, m_patch->addFixture(par, 0, 1, 1 + 4 * (i - 1), name));
        }
        m_window = std::make_unique<GroupWindow>();
        m_window->setPatch(m_patch.get());
        m_window->setSelectionManager(m_selection.get());
    }
    void cleanup()
    {
        // The order matters: the window points at the selection manager and the patch, and the
        // selection manager points at the patch, so each goes before what it uses.
        m_window.reset();
        m_selection.reset();
        m_patch.reset();
        // These uuids belonged to the patch just destroyed.
        m_fixtureUuids.clear();
    }

    // Pins the object names the other tests search by, and the exact texts, written without
    // accents. With no groups in the patch the hint label has to show.
    void builtAsAFrameworkWidget()
    {
        QCOMPARE(m_window->objectName(), QStringLiteral("GroupWindow"));
        QCOMPARE(button("btnGroupNew")->text(), QStringLiteral("Creer groupe"));
        QCOMPARE(button("btnGroupCreateFromSelection")->text(), QStringLiteral("Creer depuis selection"));
        QVERIFY(emptyLabelShown());
        QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("groupEmptyLabel"))->text(),
                 QStringLiteral("Aucun groupe cree. Cliquez sur 'Creer groupe' pour commencer."));
    }

    // A group's colour, unset or set, comes back from the saved patch as it
    // was, and its tile paints it: the neutral background when unset.
    void colourSurvivesSaveAndReopen_data()
    {
        QTest::addColumn<QString>("colorName");
        QTest::addColumn<QColor>("background");
        QTest::newRow("unset") << QString() << QColor("#1f2329");
        // Text that is no colour must end up on the same neutral background as no colour at all.
        QTest::newRow("unreadable") << QStringLiteral("nonsense") << QColor("#1f2329");
        QTest::newRow("red") << QStringLiteral("#ff0000") << QColor(255, 0, 0);
    }
    // Saves the patch, changes the live colour to green, then loads the save. Without the change
    // in between, a load that restored nothing would pass too. The group is found by its old uuid
    // afterwards, so the uuid has to survive the round trip as well.
    void colourSurvivesSaveAndReopen()
    {
        QFETCH(QString, colorName);
        QFETCH(QColor, background);
        const QString uuid = groups()->createGroup(QStringLiteral("Face"), colorName, 1, QString());
        // Read back from the group and not built from the row's text, so the unset and unreadable
        // rows compare with what the group really stored.
        const QColor before = groups()->group(uuid).color;
        // Goes through JSON text and back, not just the in-memory object, as a saved file would.
        const QJsonObject saved = QJsonDocument::fromJson(QJsonDocument(m_patch->toJson()).toJson()).object();
        groups()->setGroupColor(uuid, QColor(Qt::green));
        QVERIFY(m_patch->fromJson(saved));
        QCOMPARE(groups()->group(uuid).color, before);

        GroupTileWidget *face = tile(QStringLiteral("Face"));
        QVERIFY(face);
        // Nothing has shown the window, so the tile's layout is run by hand before it is painted
        // into an image.
        face->layout()->activate();
        const QImage image = face->grab().toImage();
        // Samples one pixel in from the left edge at half height, to read the background and not a
        // label.
        QCOMPARE(image.pixelColor(1, image.height() / 2), background);
    }

    void gridFollowsGroupsAndSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<QStringList>>("expectedRows");
        // Three tiles to a row in number order, so seven groups make rows of 3, 3 and 1.
        QTest::newRow("no search")
            << QString() << QList<QStringList>{{"1 - Front", "2 - Back", "3 - Side L"},
                                               {"4 - Side R", "5 - Front wash", "6 - Top"},
                                               {"7 - Floor"}};
        // Matches "Front" and "Front wash" in the middle of the name. The two tiles move up side
        // by side, leaving no gaps where hidden groups were.
        QTest::newRow("any case, inside the name")
            << "RON" << QList<QStringList>{{"1 - Front", "5 - Front wash"}};
        // "Front" alone has nothing after the t, so only "Front wash" contains the text with its
        // blank. Trimming the search would return both.
        QTest::newRow("trailing blank kept") << "front " << QList<QStringList>{{"5 - Front wash"}};
        QTest::newRow("no match") << "zzz" << QList<QStringList>{};
        // The tile reads "7 - Floor", but only the name "Floor" is compared with the search.
        QTest::newRow("numbers are not searched") << "7" << QList<QStringList>{};
    }
    void gridFollowsGroupsAndSearch()
    {
        QFETCH(QString, search);
        QFETCH(QList<QStringList>, expectedRows);
        // No numbers are given, so the manager assigns 1 to 7 in the order of creation; the
        // expected titles rely on that.
        for (const char *name : {"Front", "Back", "Side L", "Side R", "Front wash", "Top", "Floor"})
            addGroup(QString::fromLatin1(name));
        // Setting the text is enough to filter the grid; no event loop runs before the tiles are
        // read.
        m_window->findChild<QLineEdit *>(QStringLiteral("groupSearchEdit"))->setText(search);
        QList<QStringList> shown;
        for (const QList<GroupTileWidget *> &row : rows()) {
            QStringList titles;
            for (GroupTileWidget *tile : row)
                titles.append(tile->findChild<QLabel *>(QStringLiteral("groupTileName"))->text());
            shown.append(titles);
        }
        QCOMPARE(shown, expectedRows);
        // The hint label also shows when groups exist but none matches the search.
        QCOMPARE(emptyLabelShown(), expectedRows.isEmpty());
    }

    // Clicks with their keys, in order; then the selected groups, as the
    // window marks them and the selection manager holds them, and the
    // fixture selection. F4 is selected elsewhere before the first click.
    void clickRule_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("expectedGroups");
        QTest::addColumn<QStringList>("expectedFixtures");
        QTest::newRow("plain replaces the selection") << QStringList{"A"} << QStringList{"A"}
                                                      << QStringList{"F1", "F2"};
        QTest::newRow("plain again") << QStringList{"A", "B", "B"} << QStringList{"B"} << QStringList{"F2", "F3"};
        // A holds F1 and F2, B holds F2 and F3. The union is three fixtures, not four, because F2
        // is shared.
        QTest::newRow("ctrl adds, shared fixture once")
            << QStringList{"A", "ctrl:B"} << QStringList{"A", "B"} << QStringList{"F1", "F2", "F3"};
        QTest::newRow("ctrl toggles off") << QStringList{"A", "ctrl:B", "ctrl:A"} << QStringList{"B"}
                                          << QStringList{"F2", "F3"};
        // Switching off the last group empties the fixture selection too; it does not fall back to
        // what was selected before.
        QTest::newRow("ctrl on the only selected clears") << QStringList{"A", "ctrl:A"} << QStringList{}
                                                          << QStringList{};
        // When both keys are held Ctrl wins: Shift alone would have kept A selected.
        QTest::newRow("ctrl shift toggles") << QStringList{"A", "ctrl:shift:A"} << QStringList{} << QStringList{};
        QTest::newRow("shift adds") << QStringList{"A", "shift:C"} << QStringList{"A", "C"}
                                    << QStringList{"F1", "F2", "F4"};
        QTest::newRow("shift on a selected group") << QStringList{"A", "shift:A"} << QStringList{"A"}
                                                   << QStringList{"F1", "F2"};
        // Alt alone counts as a plain click, so B replaces A.
        QTest::newRow("alt is ignored") << QStringList{"A", "alt:B"} << QStringList{"B"} << QStringList{"F2", "F3"};
        // The group itself is selected although it has no fixtures, and the earlier F4 still has
        // to go.
        QTest::newRow("empty group") << QStringList{"D"} << QStringList{"D"} << QStringList{};
    }
    void clickRule()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, expectedGroups);
        QFETCH(QStringList, expectedFixtures);
        addGroup(QStringLiteral("A"), 1, {"F1", "F2"});
        addGroup(QStringLiteral("B"), 2, {"F2", "F3"});
        addGroup(QStringLiteral("C"), 3, {"F4"});
        addGroup(QStringLiteral("D"), 4);
        // F4 is in neither A nor B, so a click that added to the selection instead of replacing it
        // would leave F4 behind and fail those rows.
        m_selection->setSelection(fixtureUuids({"F4"}));
        QSignalSpy selected(m_window.get(), &GroupWindow::groupSelected);

        for (const QString &entry : clicks) {
            const auto [modifiers, name] = parseClick(entry);
            click(name, modifiers);
            // One signal per click, also when Ctrl switches the group off. takeFirst() empties the
            // spy, so the count is 1 again for the next click.
            QCOMPARE(selected.size(), 1);
            QCOMPARE(selected.takeFirst().at(0).toString(), groupUuid(name));
        }
        QCOMPARE(selectedTiles(), expectedGroups);
        QCOMPARE(groupNames(m_selection->selectedGroupUuids()), expectedGroups);
        const QStringList fixtures = m_selection->selectedFixtureUuids();
        QCOMPARE(fixtureNames(fixtures), expectedFixtures);
        // Counted on the uuids themselves, so a shared fixture handed over twice cannot pass.
        QCOMPARE(fixtures.size(), expectedFixtures.size());
        // A refresh marks the new tiles from the same set.
        groups()->renameGroup(groupUuid("A"), QStringLiteral("A"));
        QCOMPARE(selectedTiles(), expectedGroups);
    }

    // The same rule as in clickRule(), called directly on a set of uuids. Modifiers travel through
    // the table as int and are turned back into flags for the call.
    void nextGroupSetWithoutWindow_data()
    {
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain") << QStringList{"a", "b"} << "c" << int(Qt::NoModifier) << QStringList{"c"};
        QTest::newRow("ctrl in") << QStringList{"a"} << "b" << int(Qt::ControlModifier) << QStringList{"a", "b"};
        QTest::newRow("ctrl out") << QStringList{"a", "b"} << "a" << int(Qt::ControlModifier) << QStringList{"b"};
        QTest::newRow("shift") << QStringList{"a"} << "a" << int(Qt::ShiftModifier) << QStringList{"a"};
        QTest::newRow("meta ignored") << QStringList{"a"} << "b" << int(Qt::MetaModifier) << QStringList{"b"};
        // A plain click would replace the set, but an empty uuid names no group, so {a} comes back
        // unchanged.
        QTest::newRow("empty uuid") << QStringList{"a"} << "" << int(Qt::NoModifier) << QStringList{"a"};
    }
    void nextGroupSetWithoutWindow()
    {
        QFETCH(QStringList, current);
        QFETCH(QString, uuid);
        QFETCH(int, modifiers);
        const QSet<QString> next = nextSelectedGroups(QSet<QString>(current.cbegin(), current.cend()), uuid,
                                                      Qt::KeyboardModifiers(modifiers));
        // A QSet has no defined order, hence the sort before comparing.
        QTEST(sorted(QStringList(next.cbegin(), next.cend())), "expected");
    }

    // Group a holds f1 and f2, b holds f2 and f3. The result is f1, f2, f3 even though b is passed
    // first, with the shared f2 once. The blank fixture id and the unknown uuid "gone" add
    // nothing, and f9 stays out because c is not selected.
    void unionOfSelectedGroupsWithoutWindow()
    {
        FixtureGroupManager manager;
        const QString a = manager.createGroup(QStringLiteral("A"), QString(), 0, QString());
        const QString b = manager.createGroup(QStringLiteral("B"), QString(), 0, QString());
        const QString c = manager.createGroup(QStringLiteral("C"), QString(), 0, QString());
        for (const char *fixture : {"f1", "  ", "f2"})
            manager.addFixtureToGroup(a, QString::fromLatin1(fixture));
        for (const char *fixture : {"f2", "f3"})
            manager.addFixtureToGroup(b, QString::fromLatin1(fixture));
        manager.addFixtureToGroup(c, QStringLiteral("f9"));
        const QStringList fixtures = selectedGroupsFixtures(manager, {b, a, QStringLiteral("gone")});
        QCOMPARE(fixtures, (QStringList{"f1", "f2", "f3"}));
        QVERIFY(selectedGroupsFixtures(manager, {}).isEmpty());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("groupsAfter");
        QTest::addColumn<QStringList>("selectedAfter");
        // Confirming removes A from the groups and from the selection, while the other selected
        // group stays selected. The name with tags in it has to be kept as literal text.
        QTest::newRow("yes") << int(QMessageBox::Yes) << QStringList{"<b>B</b>", "C"} << QStringList{"<b>B</b>"};
        QTest::newRow("no") << int(QMessageBox::No) << QStringList{"<b>B</b>", "A", "C"}
                            << QStringList{"<b>B</b>", "A"};
        // Closing the box without pressing a button counts as No.
        QTest::newRow("closed") << int(QMessageBox::NoButton) << QStringList{"<b>B</b>", "A", "C"}
                                << QStringList{"<b>B</b>", "A"};
    }
    void deleteAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, selectedAfter);
        addGroup(QStringLiteral("A"), 1, {"F1"});
        addGroup(QStringLiteral("<b>B</b>"), 2, {"F2"});
        addGroup(QStringLiteral("C"), 3, {"F3"});
        click(QStringLiteral("A"));
        click(QStringLiteral("<b>B</b>"), Qt::ControlModifier);
        PatchWindowRig::Dialogs dialogs;
        dialogs.answers = {QMessageBox::StandardButton(answer)};
        // A QPointer turns null when its object is destroyed, which lets the test tell a tile
        // taken out of the grid from one really deleted.
        QPointer<GroupTileWidget> doomed = tile(QStringLiteral("A"));
        // The button is a child of the tile it dooms, so its click handler is still running while
        // the grid is rebuilt. Deleting the tile on the spot would destroy the sender in the
        // middle of its signal.
        doomed->findChild<QPushButton *>(QStringLiteral("btnGroupDelete"))->click();

        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().title, QStringLiteral("Supprimer le groupe"));
        QCOMPARE(dialogs.boxes.first().text, QStringLiteral("Supprimer le groupe 'A'?"));
        QCOMPARE(dialogs.boxes.first().buttons, QMessageBox::Yes | QMessageBox::No);
        // A group name is free text; as plain text, markup in it is shown and not interpreted.
        QCOMPARE(dialogs.boxes.first().textFormat, Qt::PlainText);
        QStringList names;
        for (const FixtureGroup &group : groups()->groups())
            names.append(group.name);
        QTEST(sorted(names), "groupsAfter");
        QCOMPARE(groupNames(m_selection->selectedGroupUuids()), selectedAfter);
        QCOMPARE(selectedTiles(), selectedAfter);

        // A later Shift click hands on only groups that exist.
        click(QStringLiteral("C"), Qt::ShiftModifier);
        QCOMPARE(groupNames(m_selection->selectedGroupUuids()), sorted(selectedAfter + QStringList{"C"}));
        // After Yes this is 2, the tagged group and C; after No it is 3. A leftover uuid of the
        // deleted A would make it one more.
        QCOMPARE(m_selection->selectedGroupUuids().size(), selectedAfter.size() + 1);

        // The tile of a rebuild is only ever deleted later.
        if (answer == QMessageBox::Yes) {
            QVERIFY(doomed);
            QVERIFY(!tiles().contains(doomed.data()));
            // Delivers the pending deleteLater() calls now, as no event loop runs here to do it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!doomed);
        }
    }

    // Watchers of the selection should hear only of real changes: removing the unselected B emits
    // nothing, removing the selected A emits exactly once. The spy is created after the click, so
    // the click's own signal is not counted.
    void deletingAnUnselectedGroupKeepsTheSelectionQuiet()
    {
        addGroup(QStringLiteral("A"), 1, {"F1"});
        addGroup(QStringLiteral("B"), 2, {"F2"});
        click(QStringLiteral("A"));
        QSignalSpy changed(m_selection.get(), &LightSelectionManager::selectionChanged);
        groups()->removeGroup(groupUuid("B"));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(groupNames(m_selection->selectedGroupUuids()), QStringList{"A"});
        groups()->removeGroup(groupUuid("A"));
        QCOMPARE(changed.size(), 1);
        QVERIFY(m_selection->selectedGroupUuids().isEmpty());
        QVERIFY(emptyLabelShown());
    }

    // The create dialog as the operator fills it; the number the new group
    // gets (0 when none was made) and the boxes shown.
    void createGroups_data()
    {
        QTest::addColumn<bool>("fromSelection");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("expectedNumber");
        QTest::addColumn<QStringList>("expectedFixtures");
        QTest::addColumn<QStringList>("expectedBoxes");
        // Groups 1, 2 and 4 exist, so automatic numbering takes the lowest free number, 3, and not
        // 5 after the highest. Blanks around the name are trimmed.
        QTest::newRow("auto") << false << QStringList{} << true << "  Wash  " << 0 << 3 << QStringList{}
                              << QStringList{};
        // A number already taken is not an error: 2 is in use, so the group gets 3, as with
        // automatic numbering.
        QTest::newRow("number in use") << false << QStringList{} << true << "Wash" << 2 << 3 << QStringList{}
                                       << QStringList{};
        QTest::newRow("free number") << false << QStringList{} << true << "Wash" << 9 << 9 << QStringList{}
                                     << QStringList{};
        // Accepting with only blanks as the name makes no group, and a warning is logged instead.
        QTest::newRow("blank name") << false << QStringList{} << true << "   " << 0 << 0 << QStringList{}
                                    << QStringList{};
        QTest::newRow("cancelled") << false << QStringList{} << false << "Wash" << 0 << 0 << QStringList{}
                                   << QStringList{};
        QTest::newRow("from selection") << true << QStringList{"F3", "F1"} << true << "Wash" << 0 << 3
                                        << QStringList{"F1", "F3"} << QStringList{};
        // With no fixtures selected the operator gets a message box, and the create dialog is
        // never opened.
        QTest::newRow("from nothing") << true << QStringList{} << true << "Wash" << 0 << 0 << QStringList{}
                                      << QStringList{"Selectionnez d'abord des fixtures."};
    }
    void createGroups()
    {
        QFETCH(bool, fromSelection);
        QFETCH(QStringList, selected);
        QFETCH(bool, accept);
        QFETCH(QString, name);
        QFETCH(int, number);
        QFETCH(int, expectedNumber);
        addGroup(QStringLiteral("One"), 1);
        addGroup(QStringLiteral("Two"), 2);
        addGroup(QStringLiteral("Four"), 4);
        m_selection->setSelection(fixtureUuids(selected));

        PatchWindowRig::Dialogs dialogs;
        QStringList titles;
        QString autoText;
        // Runs in place of the dialog's modal loop: it fills in the fields and returns the result
        // code. It works on local variables by reference, so these have to stay alive until the
        // click below has returned.
        dialogs.onExec = [&](QDialog *dialog) {
            titles.append(dialog->windowTitle());
            auto *spin = dialog->findChild<QSpinBox *>(QStringLiteral("groupCreateNumber"));
            // Read before the number is set, to catch the text the spin box shows at its starting
            // value.
            autoText = spin->text();
            dialog->findChild<QLineEdit *>(QStringLiteral("groupCreateName"))->setText(name);
            spin->setValue(number);
            // The blanks around the colour here and the notes below must be stripped before use,
            // as the checks at the end expect.
            dialog->findChild<QLineEdit *>(QStringLiteral("groupCreateColor"))->setText(QStringLiteral(" #ff0000 "));
            dialog->findChild<QPlainTextEdit *>(QStringLiteral("groupCreateNotes"))->setPlainText(QStringLiteral(" FOH "));
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        LogCapture log;
        button(fromSelection ? "btnGroupCreateFromSelection" : "btnGroupNew")->click();

        QTEST(dialogs.boxTexts(), "expectedBoxes");
        if (dialogs.boxes.isEmpty()) {
            // A list with one title also proves that the dialog ran exactly once.
            QCOMPARE(titles, QStringList{fromSelection ? QStringLiteral("Creer un groupe depuis la selection")
                                                       : QStringLiteral("Creer un groupe")});
            QCOMPARE(autoText, QStringLiteral("Auto"));
        } else {
            QVERIFY(titles.isEmpty());
            QCOMPARE(dialogs.boxes.first().title, QStringLiteral("Creer un groupe"));
        }
        QVERIFY(m_window->findChildren<QDialog *>().isEmpty()); // the dialog went

        const QList<FixtureGroup> all = groups()->groups();
        // Only the three groups made above may be left. The warning is expected only if a blank
        // name was accepted; a cancelled dialog is not checked for one.
        if (expectedNumber == 0) {
            QCOMPARE(all.size(), 3);
            if (accept && name.trimmed().isEmpty())
                QVERIFY(warned(log, QStringLiteral("[GroupWindow] group creation cancelled: empty name")));
            return;
        }
        QCOMPARE(all.size(), 4);
        // New groups go to the end of the manager's list, so the last entry is the new one even
        // when its number, 3, sorts before 4.
        const FixtureGroup &created = all.last();
        QCOMPARE(created.name, name.trimmed());
        QCOMPARE(created.userNumber, expectedNumber);
        QCOMPARE(created.color, QColor(255, 0, 0));
        QCOMPARE(created.notes, QStringLiteral("FOH"));
        QTEST(fixtureNames(created.fixtures), "expectedFixtures");
        // The grid has to pick up the new group without the test asking for a refresh.
        QCOMPARE(tiles().size(), 4);
    }

    void renameAsksForTheName_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new name") << true << "  Back  " << "Back";
        // Cancelling keeps the old name, as does the blank answer in the next row.
        QTest::newRow("cancelled") << false << "" << "Front";
        QTest::newRow("blank") << true << "   " << "Front";
    }
    void renameAsksForTheName()
    {
        QFETCH(bool, answered);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        const QString uuid = addGroup(QStringLiteral("Front"), 1);
        PatchWindowRig::Dialogs dialogs;
        // An empty optional stands for a cancelled dialog, which is different from an accepted but
        // blank text.
        dialogs.onText = [&](const WindowTextDialog &) {
            return answered ? std::optional<QString>(answer) : std::nullopt;
        };
        LogCapture log;
        QPointer<GroupTileWidget> old = tile(QStringLiteral("Front"));
        openMenu(QStringLiteral("Front"), dialogs, QStringLiteral("Rename"));

        QCOMPARE(dialogs.texts.size(), 1);
        QCOMPARE(dialogs.texts.first().title, QStringLiteral("Renommer le groupe"));
        QCOMPARE(dialogs.texts.first().label, QStringLiteral("Nom"));
        // The dialog opens with the current name already filled in.
        QCOMPARE(dialogs.texts.first().text, QStringLiteral("Front"));
        QCOMPARE(groups()->group(uuid).name, expected);
        // Cancelling and a blank answer log the same warning, and both are the rows that expect
        // "Front". A successful rename must not log it.
        QCOMPARE(warned(log, QStringLiteral("[GroupWindow] group rename cancelled: empty name")), expected == "Front");
        QCOMPARE(tiles().size(), 1);
        QCOMPARE(tiles().first()->groupName(), expected);
        QVERIFY(old); // left for the event loop, whatever happened
    }

    void editReusesOneEditor()
    {
        const QString a = addGroup(QStringLiteral("A"), 1, {"F1"});
        const QString b = addGroup(QStringLiteral("B"), 2, {"F2"});
        // A double click: click, edit, click.
        GroupTileWidget *tileA = tile(QStringLiteral("A"));
        // These four events are what Qt delivers for a real double click: the second press arrives
        // as the double-click event. The tile has to survive the whole sequence, since one pointer
        // is used throughout.
        QTest::mousePress(tileA, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(tileA, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseDClick(tileA, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(tileA, Qt::LeftButton, {}, QPoint(10, 10));
        QList<GroupEditorWindow *> editors = m_window->findChildren<GroupEditorWindow *>();
        QCOMPARE(editors.size(), 1);
        // Watches whether closing the editor destroys it.
        QPointer<GroupEditorWindow> editor = editors.first();
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->groupUuid(), a);
        QCOMPARE(selectedTiles(), QStringList{"A"});

        // With Ctrl held the two toggles cancel out.
        GroupTileWidget *tileB = tile(QStringLiteral("B"));
        QTest::mousePress(tileB, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
        QTest::mouseRelease(tileB, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
        QTest::mouseDClick(tileB, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
        QTest::mouseRelease(tileB, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
        QCOMPARE(selectedTiles(), QStringList{"A"});
        QCOMPARE(m_window->findChildren<GroupEditorWindow *>().size(), 1);
        // The editor that is already open switches to B; no second one appears.
        QCOMPARE(editor->groupUuid(), b);

        editor->close();
        // Flushes deferred deletions, so an editor set to delete itself on close would be gone by
        // the next check. It must only be hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor);
        QVERIFY(!editor->isVisible());
        tile(QStringLiteral("A"))->findChild<QPushButton *>(QStringLiteral("btnGroupEdit"))->click();
        // Compares pointers, so the edit button has to bring back the very same editor, now on A
        // again.
        QCOMPARE(m_window->findChildren<GroupEditorWindow *>(), QList<GroupEditorWindow *>{editor.data()});
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->groupUuid(), a);
        editor->close();
    }

    void addAndRemoveTheCurrentSelection_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QStringList>("expectedBoxes"); // the operator is told why nothing changed
        // F1 is already in the group, so only F3 is new and F1 must not appear twice.
        QTest::newRow("add") << "Add current selection" << QStringList{"F3", "F1"} << QStringList{"F1", "F2", "F3"}
                             << QString() << QStringList{};
        // F4 is not a member; removing it has no effect, and F2 goes.
        QTest::newRow("remove") << "Remove current selection" << QStringList{"F2", "F4"} << QStringList{"F1"}
                                << QString() << QStringList{};
        QTest::newRow("add nothing") << "Add current selection" << QStringList{} << QStringList{"F1", "F2"}
                                     << "[GroupWindow] cannot add selection to group: selection is empty"
                                     << QStringList{"Selectionnez d'abord des fixtures."};
        QTest::newRow("remove nothing") << "Remove current selection" << QStringList{} << QStringList{"F1", "F2"}
                                        << "[GroupWindow] cannot remove selection from group: selection is empty"
                                        << QStringList{"Selectionnez d'abord des fixtures."};
    }
    void addAndRemoveTheCurrentSelection()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, selected);
        QFETCH(QString, warning);
        const QString uuid = addGroup(QStringLiteral("A"), 1, {"F1", "F2"});
        m_selection->setSelection(fixtureUuids(selected));
        PatchWindowRig::Dialogs dialogs;
        LogCapture log;
        openMenu(QStringLiteral("A"), dialogs, choice);
        QTEST(fixtureNames(groups()->fixturesOfGroup(uuid)), "expected");
        // Rows without an expected warning do not check the log at all.
        if (!warning.isEmpty())
            QVERIFY2(warned(log, warning), qPrintable(log.warnings().join('\n')));
        QTEST(dialogs.boxTexts(), "expectedBoxes");
        // The box carries the text of the menu entry as its title, so the operator sees which
        // action was refused.
        if (!dialogs.boxes.isEmpty())
            QCOMPARE(dialogs.boxes.first().title, choice);
        // The tile follows the group's new size. The word is plural even for one: the remove row
        // ends with "1 fixtures".
        QCOMPARE(tiles().first()->findChild<QLabel *>(QStringLiteral("groupTileCount"))->text(),
                 QStringLiteral("%1 fixtures").arg(groups()->fixturesOfGroup(uuid).size()));
    }

    void refusesWithoutAPatch()
    {
        PatchWindowRig::Dialogs dialogs;
        int dialogsOpened = 0;
        // Accepts whatever opens, so a dialog opened by mistake would be counted and would not
        // block the test.
        dialogs.onExec = [&](QDialog *) {
            ++dialogsOpened;
            return int(QDialog::Accepted);
        };
        LogCapture log;
        // Both warnings below come from this one call: the missing manager is reported first, then
        // the refresh that had to be skipped.
        m_window->setPatch(nullptr);
        QVERIFY(warned(log, QStringLiteral("[GroupWindow] patch is null or has no groupManager")));
        QVERIFY(warned(log, QStringLiteral("[GroupWindow] refreshGroups skipped: groupManager is null")));
        QVERIFY(emptyLabelShown());
        // Neither button may open a dialog without a manager; each logs a warning of its own.
        button("btnGroupNew")->click();
        button("btnGroupCreateFromSelection")->click();
        QCOMPARE(dialogsOpened, 0);
        QVERIFY(warned(log, QStringLiteral("[GroupWindow] cannot create group: groupManager is null")));
        QVERIFY(warned(log, QStringLiteral("[GroupWindow] cannot create group from selection: groupManager is null")));
        // Groups made meanwhile show once the patch is back.
        addGroup(QStringLiteral("A"), 1);
        // The group was added to the test's patch, which the window no longer follows, so no tile
        // may appear until the patch is set again.
        QVERIFY(tiles().isEmpty());
        m_window->setPatch(m_patch.get());
        QCOMPARE(tiles().size(), 1);
        QVERIFY(!emptyLabelShown());
    }
};

// The test class is declared in this source file and not in a header, so the moc output for its
// Q_OBJECT has to be included at the end.
ORV_TEST_MAIN(TestGroupWindow)
#include "tst_groupwindow.moc"
