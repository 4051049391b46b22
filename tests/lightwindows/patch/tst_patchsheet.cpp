/*
 * Drives a real LightPatchWindow and reads back its sheet table, its buttons and the program's
 * fixture selection. Fixtures reach the shared patch in two ways: loadPatch() brings whole records
 * in through JSON, while patchFixture() adds them one at a time with the window already open. The
 * tests then compare cell texts, and use the uuid stored in the cells to tie a row back to its
 * fixture whatever the row order. Patch, groups and selection outlive the window, so init() and
 * cleanup() call clearLightState() around each test. Table and selection model pointers come from
 * the current window and must not be kept past cleanup().
 */
#include "OrvTest.h"

#include "PatchWindowLibrary.h"
#include "PatchWindowRig.h"
#include "light/model/FixtureGroupManager.h"
#include "lightwindows/patch/LightPatchWindow.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QLocale>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableWidget>

#include <memory>

using namespace Orvalis::Light;
using namespace PatchWindowRig;

namespace {

// These roles must have the same values as the ones the window stores its cell data under. The
// uuid identifies the fixture behind a cell, and the sort key holds the value to order by, which
// can differ from the text shown.
constexpr int UuidRole = Qt::UserRole;
constexpr int SortRole = Qt::UserRole + 1;

// Loads the records as a show would: the patch keeps overlaps and shared
// numbers that its edits refuse. Emits patchChanged once.
bool loadPatch(const QList<FixtureInstance> &fixtures)
{
    // Going through toJson() and fromJson() skips the checks made when a single fixture is edited,
    // so a test can set up overlaps, shared numbers or bad addresses directly.
    QJsonArray array;
    for (const FixtureInstance &fixture : fixtures)
        array.append(fixture.toJson());
    // False means the patch did not accept the document, so callers wrap this in QVERIFY before
    // they look at any row.
    return patch()->fromJson(QJsonObject{{"format", "OrvalisLightPatch"}, {"version", 1}, {"fixtures", array}});
}

// Built on first use and shared by the tests. Mode index 0 has 4 channels and index 1 has 16,
// which is where the "4ch" and "16ch" texts and the expected end addresses come from.
const FixtureDefinition &par()
{
    static const FixtureDefinition definition
        = parDefinition(QStringLiteral("acme-par"), QStringLiteral("Acme"), QStringLiteral("Par"), {4, 16});
    return definition;
}

// The sheet's text for a fixture that shares nothing with another: the
// first refusal of the patch's own check of it.
QString ownCheckText(const FixtureInstance &fixture)
{
    // The patch reports in French and the sheet in English, so the refusal is recognised by a
    // fragment of its message. A refusal that matches none of the fragments counts as an address
    // error, so a reworded patch message would show up here as the wrong expected text.
    QString error;
    if (patch()->validateFixture(fixture, &error))
        return QStringLiteral("OK");
    if (error.contains(QLatin1String("Definition invalide")))
        return QStringLiteral("Missing fixture definition");
    if (error.contains(QLatin1String("Mode invalide")))
        return QStringLiteral("Invalid mode");
    if (error.contains(QLatin1String("userNumber manquant")))
        return QStringLiteral("User number missing");
    return QStringLiteral("Address out of range");
}

} // namespace

// The patch sheet of the light patch window: its cells, conflicts, groups,
// header sorts, the two-way selection link and the buttons.
class TestPatchSheet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_library;
    // Owned here and rebuilt by openWindow() for each test. cleanup() destroys it, even after a
    // test that failed halfway.
    std::unique_ptr<LightPatchWindow> m_window;

    // Widgets are looked up by object name, so renaming one in the window makes these return null.
    // A window must be open before either is called.
    QTableWidget *table() const { return m_window->findChild<QTableWidget *>(QStringLiteral("lightPatchSheetTable")); }
    QPushButton *button(const char *name) const { return m_window->findChild<QPushButton *>(QLatin1String(name)); }

    // A window on the light controller's patch; with the library, its first
    // definition is the chosen one.
    void openWindow(bool withLibrary = true)
    {
        // A failed check in here leaves only this helper, not the test that called it.
        m_window = std::make_unique<LightPatchWindow>();
        if (withLibrary) {
            m_window->setLibraryPath(m_library.path());
            QVERIFY(m_window->selectedLibraryRow() >= 0);
        } else {
            // -1 stands for no chosen definition. The button tests rely on that starting state, so
            // it is checked and not taken for granted.
            QCOMPARE(m_window->selectedLibraryRow(), -1);
        }
    }
    QString text(int row, int column) const
    {
        // The placeholder tells a cell without an item apart from one whose text is empty, such as
        // the "End" of a fixture with no footprint. It also makes a row of -1 from rowOf() fail as
        // a text mismatch and not as a null access.
        const QTableWidgetItem *item = table()->item(row, column);
        return item ? item->text() : QStringLiteral("<no item>");
    }
    QStringList columnTexts(int column) const
    {
        QStringList texts;
        for (int row = 0; row < table()->rowCount(); ++row)
            texts.append(text(row, column));
        return texts;
    }
    QStringList rowTexts(int row) const
    {
        QStringList texts;
        // Only the 13 visible columns are read; 13 and 14 are hidden and hold no items.
        for (int column = 0; column < 13; ++column)
            texts.append(text(row, column));
        return texts;
    }
    int rowOf(const QString &uuid) const
    {
        // Looks up by the uuid on column 0, so it works in any sort order. Gives -1 when the
        // fixture has no row.
        for (int row = 0; row < table()->rowCount(); ++row) {
            if (table()->item(row, 0) && table()->item(row, 0)->data(UuidRole).toString() == uuid)
                return row;
        }
        return -1;
    }
    // Every row's visible cells name one fixture.
    void verifyRowsWhole() const
    {
        // Catches a sort or refill that moves some columns of a row but not others: the uuid on
        // column 0 is the reference, and columns 1 to 12 must carry the same one.
        for (int row = 0; row < table()->rowCount(); ++row) {
            const QString uuid = table()->item(row, 0)->data(UuidRole).toString();
            QVERIFY(!uuid.isEmpty());
            for (int column = 1; column < 13; ++column)
                QCOMPARE(table()->item(row, column)->data(UuidRole).toString(), uuid);
        }
    }
    void doubleClickHeader(int section)
    {
        // Mouse events go to the header's viewport, so the point is in viewport coordinates and
        // follows horizontal scrolling. A section starting at 100 and 60 wide is hit at x = 130.
        QHeaderView *header = table()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        // Makes sure the point really falls on the wanted section before any event is sent;
        // otherwise another column could be sorted and the failure would appear far from its
        // cause.
        QCOMPARE(header->logicalIndexAt(at), section);
        // What the system sends for a double click.
        QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

private slots:
    void initTestCase()
    {
        // Name sorting follows the default locale, so it is fixed here, before any window exists,
        // to keep the expected order the same on every machine.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QVERIFY(m_library.isValid());
        // One 8-channel definition is enough for openWindow() to have something to choose. The
        // fixtures in these tests use par() instead, so they can be patched without any library.
        QVERIFY(PatchWindowLibrary::writeFixture(m_library.path(), "acme", "Wash 8", {8}));
    }

    // Clearing before as well as after means the first test does not depend on what start-up left
    // in the patch.
    void init() { clearLightState(); }

    void cleanup()
    {
        // The window goes first, so it is no longer there to react while the patch and selection
        // it shows are being cleared.
        m_window.reset();
        clearLightState();
    }

    void panel()
    {
        openWindow();
        auto *tabs = m_window->findChild<QTabWidget *>();
        QCOMPARE(tabs->tabText(2), QStringLiteral("Patch Sheet"));
        QVERIFY(tabs->widget(2)->isAncestorOf(table()));
        QCOMPARE(table()->columnCount(), 15);
        QStringList headers;
        for (int column = 0; column < 15; ++column)
            headers.append(table()->horizontalHeaderItem(column) ? table()->horizontalHeaderItem(column)->text()
                                                                  : QString());
        QCOMPARE(headers, (QStringList{"Fixture ID", "Nom", "Group", "Fabricant", "Modele", "Mode", "Univers",
                                       "Adresse", "End", "Footprint", "Actif", "Conflit", "Notes", "", ""}));
        QVERIFY(table()->isColumnHidden(13) && table()->isColumnHidden(14));
        // As built and after a refill.
        for (int pass = 0; pass < 2; ++pass) {
            // Columns 1 and 12, the name and the notes, share the spare width; the other visible
            // ones fit their contents.
            for (int column = 0; column < 13; ++column) {
                QCOMPARE(table()->horizontalHeader()->sectionResizeMode(column),
                         column == 1 || column == 12 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
            }
            // Patching refills the sheet, so the second pass sees the resize modes after a refill.
            // The two fixtures take addresses 1 and 11 and numbers 1 and 2, so with 4 channels
            // each they do not collide and neither is refused.
            QVERIFY(!patchFixture(par(), 0, 1, 1 + pass * 10, 1 + pass, QStringLiteral("A")).isEmpty());
        }
        QCOMPARE(table()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(table()->selectionBehavior(), QAbstractItemView::SelectItems);
        // Qt's own sorting stays off: with it on, QTableWidget may move a row as soon as one of
        // its items is set, while the rest of that row is still being filled. The sheet sorts on a
        // header double click instead.
        QVERIFY(!table()->isSortingEnabled());
        QVERIFY(!table()->horizontalHeader()->isSortIndicatorShown());
        QCOMPARE(table()->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(button("btnPatchSheetEditDefinition")->text(), QStringLiteral("Editer"));
        QCOMPARE(button("btnPatchSheetReplaceSelection")->text(), QStringLiteral("Remplacer"));
        QCOMPARE(button("btnPatchSheetDeleteSelected")->text(), QStringLiteral("Delete Selected"));
    }

    // One fixture in two named groups and an unnamed one: every cell's text,
    // uuid, sort key and editability.
    void rowCells()
    {
        FixtureInstance face = fixtureRecord(par(), 1, 2, 10, 12, QStringLiteral("Face"));
        face.enabled = false;
        face.notes = QStringLiteral("front");
        FixtureGroupManager *groups = patch()->groupManager();
        const QString zeta = groups->createGroup(QStringLiteral("Zeta"), QString(), 0, QString());
        const QString unnamed = groups->createGroup(QStringLiteral("Gone"), QString(), 0, QString());
        const QString alpha = groups->createGroup(QStringLiteral("Alpha"), QString(), 0, QString());
        // The group gets its empty name by renaming. It must vanish from the "Group" cell without
        // leaving a stray comma.
        QVERIFY(groups->renameGroup(unnamed, QString()));
        // Membership order does not matter: the manager's order does.
        for (const QString &group : {alpha, unnamed, zeta})
            QVERIFY(groups->addFixtureToGroup(group, face.uuid));
        openWindow();
        // The groups were filled before the fixture was in the patch, and the JSON carries no
        // groups. The "Group" cell is therefore only right if loading leaves existing memberships
        // alone.
        QVERIFY(loadPatch({face}));

        QCOMPARE(table()->rowCount(), 1);
        // The end address is inclusive: 10 + 16 - 1 = 25. The groups read "Zeta, Alpha" because
        // Zeta was created first, although Alpha was given the fixture first.
        QCOMPARE(rowTexts(0), (QStringList{"12", "Face", "Zeta, Alpha", "Acme", "Par", "16ch", "2", "10", "25", "16",
                                           "Non", "OK", "front"}));
        // Keys are compared through toString(), so this checks their values and not their types.
        // That numbers sort as numbers is covered by headerSort().
        const QList<QVariant> keys{12, "Face", "Zeta, Alpha", "Acme", "Par", "16ch", 2, 10, 25, 16, false, "OK", "front"};
        // What can be edited is the number, name, universe, address, enabled state and notes. The
        // other cells are derived from the definition, the groups or the conflict check.
        const QList<bool> editable{true, true, false, false, false, false, true, true, false, false, true, false, true};
        for (int column = 0; column < 13; ++column) {
            const QTableWidgetItem *item = table()->item(0, column);
            QCOMPARE(item->data(UuidRole).toString(), face.uuid);
            QCOMPARE(item->data(SortRole).toString(), keys.at(column).toString());
            QCOMPARE(bool(item->flags() & Qt::ItemIsEditable), editable.at(column));
            QCOMPARE(item->background().style(), Qt::NoBrush);
        }
        QVERIFY(!table()->item(0, 13) && !table()->item(0, 14));
    }

    // "Footprint" and "End" follow the fixture's mode; without one, its own
    // footprint, and no end when that is 0.
    void footprintAndEnd()
    {
        const FixtureInstance a = fixtureRecord(par(), 0, 1, 1, 1, QStringLiteral("A"));
        const FixtureInstance b = fixtureRecord(par(), 0, 1, 20, 2, QStringLiteral("B"));
        openWindow();
        QVERIFY(loadPatch({a, b}));
        // Writing through mutableFixture() changes the record in place, so the sheet is refreshed
        // explicitly below before its cells are read.
        FixtureInstance *modeOnly = patch()->mutableFixture(a.uuid);
        modeOnly->footprint = 0; // the mode still gives 4
        FixtureInstance *noMode = patch()->mutableFixture(b.uuid);
        // Index 7 is beyond the definition's two modes, and the name is cleared as well so that
        // neither of them points to a mode.
        noMode->selectedModeIndex = 7;
        noMode->modeName.clear();
        noMode->footprint = 0;
        m_window->validateAndRefresh();

        // Row 0 takes 4 from its mode despite a stored footprint of 0, and so ends at 1 + 4 - 1 =
        // 4. Row 1 has nothing to fall back on but its own 0, so "End" stays empty.
        QCOMPARE(rowTexts(0).mid(5, 5), (QStringList{"4ch", "1", "1", "4", "4"}));
        QCOMPARE(rowTexts(1).mid(5, 5), (QStringList{"", "1", "20", "", "0"}));
        // The empty "End" still has a numeric key of 0, which places it before real addresses in
        // an ascending sort.
        QCOMPARE(table()->item(1, 8)->data(SortRole).toInt(), 0);
    }

    // A fixture without a number: "-", sorted first, "User number missing".
    void missingUserNumber()
    {
        const FixtureInstance a = fixtureRecord(par(), 0, 1, 1, 5, QStringLiteral("A"));
        const FixtureInstance b = fixtureRecord(par(), 0, 1, 10, 3, QStringLiteral("B"));
        openWindow();
        QVERIFY(loadPatch({a, b}));
        // The fixture is loaded with number 3 and zeroed afterwards. It sits second in patch
        // order, so the sort below really has to move it to the top.
        patch()->mutableFixture(b.uuid)->userNumber = 0;
        m_window->validateAndRefresh();

        QCOMPARE(text(rowOf(b.uuid), 0), QStringLiteral("-"));
        QCOMPARE(text(rowOf(b.uuid), 11), QStringLiteral("User number missing"));
        QCOMPARE(text(rowOf(a.uuid), 11), QStringLiteral("OK"));
        doubleClickHeader(0);
        QCOMPARE(columnTexts(0), (QStringList{"-", "5"}));
    }

    // Overlap and shared number: the overlap names the conflict, all visible
    // cells are pale red; the text follows the patch's messages, the colour
    // its validation (a disabled fixture overlapping is named, not coloured).
    void conflicts()
    {
        // X covers channels 1 to 4 and Y 3 to 6 in universe 1, and both have number 1, so two
        // conflicts compete for one cell. V and W share number 5 but cover 1 to 4 and 10 to 13, so
        // only the number clashes.
        const FixtureInstance x = fixtureRecord(par(), 0, 1, 1, 1, QStringLiteral("X"));
        const FixtureInstance y = fixtureRecord(par(), 0, 1, 3, 1, QStringLiteral("Y"));
        const FixtureInstance v = fixtureRecord(par(), 0, 2, 1, 5, QStringLiteral("V"));
        const FixtureInstance w = fixtureRecord(par(), 0, 2, 10, 5, QStringLiteral("W"));
        // Covers 4 to 7, which meets both X and Y, and has a number of its own. Being disabled, it
        // gets the conflict text but no colour.
        FixtureInstance off = fixtureRecord(par(), 0, 1, 4, 7, QStringLiteral("Off"));
        off.enabled = false;
        const FixtureInstance fine = fixtureRecord(par(), 0, 3, 1, 9, QStringLiteral("Fine"));
        openWindow();
        QVERIFY(loadPatch({x, y, v, w, off, fine}));

        const QList<std::pair<QString, QString>> expected{{x.uuid, "DMX conflict"},
                                                          {y.uuid, "DMX conflict"},
                                                          {v.uuid, "User number duplicate"},
                                                          {w.uuid, "User number duplicate"},
                                                          {off.uuid, "DMX conflict"},
                                                          {fine.uuid, "OK"}};
        for (const auto &[uuid, conflictText] : expected) {
            const int row = rowOf(uuid);
            // Comes before the colour loop on purpose: a missing row fails here, before its items
            // are dereferenced.
            QCOMPARE(text(row, 11), conflictText);
            const bool coloured = patch()->hasConflict(patch()->fixture(uuid));
            // Pins the patch's own answer as well; otherwise the colour check would pass even if
            // sheet and patch were wrong in the same way.
            QCOMPARE(coloured, uuid != off.uuid && uuid != fine.uuid);
            for (int column = 0; column < 13; ++column) {
                const QBrush brush = table()->item(row, column)->background();
                QCOMPARE(brush.style(), coloured ? Qt::SolidPattern : Qt::NoBrush);
                if (coloured)
                    QCOMPARE(brush.color(), QColor(255, 225, 225));
            }
        }
    }

    // The sheet's conflict texts match the patch's own per-fixture messages
    // over a crowded patch (overlaps, shared numbers, disabled fixtures,
    // wide and zero footprints).
    void conflictTextsMatchThePatch()
    {
        // A fixed seed lets a failing run be repeated with the same data.
        QRandomGenerator random(20240611);
        QList<FixtureInstance> fixtures;
        for (int i = 0; i < 300; ++i) {
            // About 37 fixtures land in each of 8 universes, which makes overlaps frequent, while
            // 300 numbers drawn from 1000 give a fair share of duplicates and of unique ones. A
            // 16-channel fixture at address 500 would end at 515, past the 512 channels of a DMX
            // universe.
            FixtureInstance fixture = fixtureRecord(par(), int(random.bounded(2)), 1 + int(random.bounded(8)),
                                                    1 + int(random.bounded(500)), 1 + int(random.bounded(1000)),
                                                    QStringLiteral("F%1").arg(i));
            fixture.enabled = random.bounded(5) != 0;
            if (random.bounded(20) == 0) {
                fixture.selectedModeIndex = 9; // no mode: the record's own footprint
                fixture.modeName.clear();
                // Gives -1, 0 or 1, so negative and empty footprints go through the overlap check
                // too.
                fixture.footprint = int(random.bounded(3)) - 1;
            }
            fixtures.append(fixture);
        }
        openWindow();
        QVERIFY(loadPatch(fixtures));

        QCOMPARE(table()->rowCount(), fixtures.size());
        QHash<QString, int> kinds;
        for (int row = 0; row < table()->rowCount(); ++row) {
            // Read back from the patch by the row's uuid, so the comparison depends neither on row
            // order nor on the list built above.
            const FixtureInstance fixture = patch()->fixture(table()->item(row, 0)->data(UuidRole).toString());
            const QStringList messages = patch()->conflictsForFixture(fixture);
            QString expected;
            // Only the first message counts, because the sheet shows one text per fixture. A
            // fixture without messages is judged on its own record by ownCheckText().
            if (!messages.isEmpty())
                expected = messages.first().contains("Conflit univers") ? "DMX conflict" : "User number duplicate";
            else
                expected = ownCheckText(fixture);
            QCOMPARE(text(row, 11), expected);
            ++kinds[expected];
        }
        // Every kind of row was met.
        QVERIFY2(kinds.value("Invalid mode") > 0, "no record without a mode");
        // Without these minimums, a change to the ranges above could leave a kind of row out and
        // the loop would still pass.
        QVERIFY2(kinds.value("DMX conflict") > 10 && kinds.value("User number duplicate") > 10 && kinds.value("OK") > 10,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(kinds.value("DMX conflict")).arg(kinds.value("User number duplicate")).arg(kinds.value("OK"))));
    }

    // A show file can bring in fixtures that no edit lets in: they do not
    // read "OK".
    void brokenFixturesFromAShowFile()
    {
        // Address 600 lies outside a 512-channel universe. The next record loses its definition
        // and carries an id that leads to none, while its address and number stay valid, so each
        // row has a single cause.
        FixtureInstance far = fixtureRecord(par(), 0, 1, 600, 1, QStringLiteral("Far"));
        FixtureInstance gone = fixtureRecord(par(), 0, 1, 1, 2, QStringLiteral("Gone"));
        gone.definition = FixtureDefinition();
        gone.fixtureDefinitionId = QStringLiteral("nowhere::gone");
        FixtureInstance fine = fixtureRecord(par(), 0, 1, 200, 4, QStringLiteral("Fine"));
        openWindow();
        QVERIFY(loadPatch({far, gone, fine}));
        QCOMPARE(table()->rowCount(), 3);
        QCOMPARE(text(0, 11), QStringLiteral("Address out of range"));
        QCOMPARE(text(1, 11), QStringLiteral("Missing fixture definition"));
        QCOMPARE(text(2, 11), QStringLiteral("OK"));
    }

    // Double-clicking "Adresse" sorts up, again down; a refill keeps it;
    // "Nom" then sorts by name, by the locale's order.
    void headerSort()
    {
        const FixtureInstance b = fixtureRecord(par(), 0, 1, 20, 1, QStringLiteral("b"));
        const FixtureInstance c = fixtureRecord(par(), 0, 1, 5, 2, QStringLiteral("C"));
        const FixtureInstance a = fixtureRecord(par(), 0, 1, 11, 3, QStringLiteral("a"));
        openWindow();
        QVERIFY(loadPatch({b, c, a}));
        // The sheet's tab is made current and the window is shown before header positions are
        // measured, so the clicks land on a laid-out header.
        m_window->findChild<QTabWidget *>()->setCurrentIndex(2);
        m_window->resize(1200, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QHeaderView *header = table()->horizontalHeader();
        QCOMPARE(columnTexts(7), (QStringList{"20", "5", "11"})); // patch order

        // A click on a header, then the double click that sorts, select no
        // column, so no fixture.
        const QPoint onAddress(header->sectionViewportPosition(7) + header->sectionSize(7) / 2, header->height() / 2);
        // A single click must leave the order alone. In a plain QTableWidget it would select the
        // whole column, and through the selection link every fixture in it.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, onAddress);
        QVERIFY(table()->selectionModel()->selectedIndexes().isEmpty());
        QCOMPARE(columnTexts(7), (QStringList{"20", "5", "11"}));
        doubleClickHeader(7);
        // The order is numeric: compared as text, "11" and "20" would come before "5".
        QCOMPARE(columnTexts(7), (QStringList{"5", "11", "20"}));
        QVERIFY(table()->selectionModel()->selectedIndexes().isEmpty());
        QVERIFY(LightController::instance()->selectionManager()->selectedFixtureUuids().isEmpty());
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 7);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        verifyRowsWhole();

        doubleClickHeader(7);
        QCOMPARE(columnTexts(7), (QStringList{"20", "11", "5"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // The names travel with their addresses: b is at 20, a at 11 and C at 5.
        QCOMPARE(columnTexts(1), (QStringList{"b", "a", "C"}));
        verifyRowsWhole();

        // A refill (a new fixture) keeps the sort.
        QVERIFY(!patchFixture(par(), 0, 1, 15, 4, QStringLiteral("d")).isEmpty());
        // The new fixture at 15 is slotted between 20 and 11 and not appended at the bottom, so
        // the refill applies the current column and direction again.
        QCOMPARE(columnTexts(7), (QStringList{"20", "15", "11", "5"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        verifyRowsWhole();

        doubleClickHeader(1);
        // A newly chosen column starts ascending even though the last sort was descending. Plain
        // code-point order would put "C" before "a"; the locale's order does not.
        QCOMPARE(columnTexts(1), (QStringList{"a", "b", "C", "d"}));
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        verifyRowsWhole();
    }

    // The program's selection selects whole rows, and the sheet writes
    // nothing back; the refill itself reports no cell change.
    void selectionFromProgram()
    {
        QStringList uuids;
        openWindow();
        for (int i = 1; i <= 4; ++i)
            uuids.append(patchFixture(par(), 0, 1, i * 10, i, QStringLiteral("F%1").arg(i)));
        // The spies are created after the fixtures are patched, so the counts cover only what the
        // selection calls and the refill cause.
        QSignalSpy sheetSelection(table(), &QTableWidget::itemSelectionChanged);
        QSignalSpy cellChanges(table(), &QTableWidget::cellChanged);
        LightSelectionManager *selection = LightController::instance()->selectionManager();
        QSignalSpy programSelection(selection, &LightSelectionManager::selectionChanged);

        // Given as row 3, then row 1. That order matters below, where it shows whether the sheet
        // has written its own selection back.
        selection->setSelection({uuids.at(3), uuids.at(1)});
        QCOMPARE(programSelection.size(), 1);
        // The rows do become selected, but without the table's signal; that signal reaching the
        // selection manager would echo the change back.
        QCOMPARE(sheetSelection.size(), 0);
        QItemSelectionModel *model = table()->selectionModel();
        for (int row = 0; row < 4; ++row)
            QCOMPARE(model->isRowSelected(row, QModelIndex()), row == 1 || row == 3);
        QVERIFY(button("btnPatchSheetDeleteSelected")->isEnabled());

        // A refill keeps it.
        m_window->validateAndRefresh();
        QCOMPARE(cellChanges.size(), 0);
        QCOMPARE(sheetSelection.size(), 0);
        QVERIFY(model->isRowSelected(1, QModelIndex()) && model->isRowSelected(3, QModelIndex()));
        // Same order as was set. A refill that wrote the selection back in row order would turn it
        // round.
        QCOMPARE(selection->selectedFixtureUuids(), (QStringList{uuids.at(3), uuids.at(1)}));

        selection->clearSelection();
        QVERIFY(!model->hasSelection());
        QVERIFY(!button("btnPatchSheetDeleteSelected")->isEnabled());
        // One change from setSelection() and one from clearSelection(); the refill in between
        // added none.
        QCOMPARE(programSelection.size(), 2);
    }

    // Cells picked in the sheet: one fixture per row, however many cells.
    void selectionFromSheet()
    {
        QStringList uuids;
        openWindow();
        for (int i = 1; i <= 3; ++i)
            uuids.append(patchFixture(par(), 0, 1, i * 10, i, QStringLiteral("F%1").arg(i)));
        LightSelectionManager *selection = LightController::instance()->selectionManager();
        QItemSelectionModel *model = table()->selectionModel();

        // Selecting through the model raises the same signals as picking cells with the mouse,
        // without depending on cell positions. The two cells in row 1 must yield its fixture once.
        model->select(table()->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
        model->select(table()->model()->index(1, 3), QItemSelectionModel::Select);
        QCOMPARE(selection->selectedFixtureUuids(), QStringList{uuids.at(1)});

        model->select(table()->model()->index(2, 7), QItemSelectionModel::Select);
        QStringList selected = selection->selectedFixtureUuids();
        // Both lists are sorted because the order in which the sheet reports fixtures is not part
        // of what is checked.
        selected.sort();
        QStringList expected{uuids.at(1), uuids.at(2)};
        expected.sort();
        QCOMPARE(selected, expected);
        // The sheet keeps the cells it was given.
        QCOMPARE(model->selectedIndexes().size(), 3);
    }

    void buttons_data()
    {
        QTest::addColumn<bool>("library");
        QTest::addColumn<int>("fixtures");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("deleteEnabled");
        QTest::addColumn<bool>("editEnabled");
        QTest::addColumn<bool>("replaceEnabled");

        // The rows spell out the rules: delete needs a selected fixture, edit needs a selected
        // fixture or a chosen definition, and replace needs both.
        QTest::newRow("empty patch") << false << 0 << 0 << false << false << false;
        QTest::newRow("empty patch, definition chosen") << true << 0 << 0 << false << true << false;
        QTest::newRow("nothing selected") << true << 2 << 0 << false << true << false;
        QTest::newRow("selected, definition chosen") << true << 2 << 1 << true << true << true;
        QTest::newRow("selected, no definition") << false << 2 << 2 << true << true << false;
    }

    void buttons()
    {
        QFETCH(bool, library);
        QFETCH(int, fixtures);
        QFETCH(int, selected);
        QFETCH(bool, deleteEnabled);
        QFETCH(bool, editEnabled);
        QFETCH(bool, replaceEnabled);

        openWindow(library);
        QStringList uuids;
        for (int i = 1; i <= fixtures; ++i)
            uuids.append(patchFixture(par(), 0, 1, i * 10, i, QStringLiteral("F%1").arg(i)));
        // Selects the first fixtures of the list; with 0 the list is empty and nothing is
        // selected.
        LightController::instance()->selectionManager()->setSelection(uuids.mid(0, selected));
        QCOMPARE(table()->rowCount(), fixtures);
        QCOMPARE(button("btnPatchSheetDeleteSelected")->isEnabled(), deleteEnabled);
        QCOMPARE(button("btnPatchSheetEditDefinition")->isEnabled(), editEnabled);
        QCOMPARE(button("btnPatchSheetReplaceSelection")->isEnabled(), replaceEnabled);
    }

    // A group filter lists that group's patched fixtures in its own order.
    void groupFilter()
    {
        QStringList uuids;
        openWindow();
        for (int i = 1; i <= 3; ++i)
            uuids.append(patchFixture(par(), 0, 1, i * 10, i, QStringLiteral("F%1").arg(i)));
        FixtureGroupManager *groups = patch()->groupManager();
        const QString group = groups->createGroup(QStringLiteral("Side"), QString(), 0, QString());
        QVERIFY(groups->addFixtureToGroup(group, uuids.at(2)));
        // A group may hold a uuid the patch does not know. It sits between the two real members
        // here, and must be skipped without leaving an empty row.
        QVERIFY(groups->addFixtureToGroup(group, QStringLiteral("not-patched")));
        QVERIFY(groups->addFixtureToGroup(group, uuids.at(0)));

        // Called by name, so renaming the slot or changing its parameter still compiles and only
        // fails here at run time.
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "onGroupSelectionChanged", Q_ARG(QString, group)));
        QCOMPARE(columnTexts(1), (QStringList{"F3", "F1"}));
        // Still filtered after the patch changes.
        QVERIFY(!patchFixture(par(), 0, 1, 100, 9, QStringLiteral("F9")).isEmpty());
        // F9 is patched but not in the group, so the refill it triggers must not add a row.
        QCOMPARE(columnTexts(1), (QStringList{"F3", "F1"}));

        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "onGroupSelectionChanged", Q_ARG(QString, QString())));
        // With no group given the filter is lifted, and the rows return to patch order with F9
        // included.
        QCOMPARE(columnTexts(1), (QStringList{"F1", "F2", "F3", "F9"}));
    }
};

// The test class has Q_OBJECT inside a .cpp file, so moc's output must be included below it in
// this same file for its meta-object and test slots to be found.
ORV_TEST_MAIN(TestPatchSheet)
#include "tst_patchsheet.moc"
