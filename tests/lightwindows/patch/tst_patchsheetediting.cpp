/*
 * Drives a shown LightPatchWindow through its patch sheet and compares the patch records, cell
 * texts, selection and dialogs that result. init() gives each test a fresh window and dialog hooks
 * over a cleared light state, and cleanup() takes them down again. A test patches fixtures,
 * selects cells, then sets an item's text, sends keys or mouse events, or picks from a chooser or
 * menu. Fixtures are followed by uuid, because a refill or a sort can move their rows. Changes
 * made through mutableFixture() bypass the patch's checks, so validateAndRefresh() follows them to
 * bring the sheet up to date.
 */
#include "OrvTest.h"

#include "PatchWindowLibrary.h"
#include "PatchWindowRig.h"
#include "lightwindows/patch/FixtureEditorWindow.h"
#include "lightwindows/patch/LightPatchWindow.h"

#include <QAction>
#include <QSignalSpy>
#include <QComboBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>

#include <memory>

using namespace Orvalis::Light;
using namespace PatchWindowRig;

namespace {

// Logical column numbers of the sheet. Two further columns appear below as plain numbers: 3 shows
// the manufacturer and 9 the channel count.
constexpr int IdColumn = 0;
constexpr int NameColumn = 1;
constexpr int GroupColumn = 2;
constexpr int ModeColumn = 5;
constexpr int UniverseColumn = 6;
constexpr int AddressColumn = 7;
constexpr int EnabledColumn = 10;
constexpr int NotesColumn = 12;

// The record's value shown in a column, as the tests compare it.
QString fieldText(const FixtureInstance &fixture, int column)
{
    // Columns without a case of their own fall to the manufacturer, which is what the "forbidden
    // column" row needs for column 3. The group column has no case, so group tests compare
    // groupUuid themselves.
    switch (column) {
    case IdColumn:
        return QString::number(fixture.userNumber);
    case NameColumn:
        return fixture.name;
    case ModeColumn:
        return fixture.modeName;
    case UniverseColumn:
        return QString::number(fixture.universe);
    case AddressColumn:
        return QString::number(fixture.dmxAddress);
    case EnabledColumn:
        // The sheet writes booleans in French, so a typed "non" has to come back as "Non" whatever
        // case it was typed in.
        return fixture.enabled ? QStringLiteral("Oui") : QStringLiteral("Non");
    case NotesColumn:
        return fixture.notes;
    default:
        return fixture.definition.manufacturer;
    }
}

} // namespace

// Editing the patch sheet of the light patch window: typed values spread
// over the selected cells, the group and mode choosers, deleting fixtures,
// the context menu and opening the editor on a patched fixture.
class TestPatchSheetEditing : public QObject
{
    Q_OBJECT

    QTemporaryDir m_library;
    // Declared before the window so that default destruction also removes the window first, the
    // same order cleanup() uses.
    std::unique_ptr<Dialogs> m_dialogs;
    std::unique_ptr<LightPatchWindow> m_window;
    // The numbers are the channel counts of the modes, and the second argument of patchFixture()
    // is an index into them: 0 gives 4 channels, 1 gives 1, 2 gives 6, 3 gives 12 and 4 gives 16.
    FixtureDefinition m_par = parDefinition(QStringLiteral("acme::par"), QStringLiteral("Acme"), QStringLiteral("Par"),
                                            {4, 1, 6, 12, 16});

    QTableWidget *table() const { return m_window->findChild<QTableWidget *>(QStringLiteral("lightPatchSheetTable")); }
    QPushButton *button(const char *name) const { return m_window->findChild<QPushButton *>(QLatin1String(name)); }
    QString messages() const
    {
        return m_window->findChild<QTextEdit *>(QStringLiteral("lightPatchMessages"))->toPlainText();
    }
    FixtureGroupManager *groups() const { return patch()->groupManager(); }

    // Finds a fixture's present row by the uuid stored under Qt::UserRole in column 0, or -1 when
    // the sheet does not show it. Look the row up again after each edit instead of keeping it,
    // since a refill replaces the items and a sort reorders them.
    int rowOf(const QString &uuid) const
    {
        for (int row = 0; row < table()->rowCount(); ++row) {
            if (table()->item(row, 0) && table()->item(row, 0)->data(Qt::UserRole).toString() == uuid)
                return row;
        }
        return -1;
    }
    // For a fixture that is not in the sheet, rowOf() gives -1 and item() gives null, so the
    // result is the "<no cell>" marker and the comparison fails with a readable text instead of a
    // crash.
    QString cellText(const QString &uuid, int column) const
    {
        const QTableWidgetItem *item = table()->item(rowOf(uuid), column);
        return item ? item->text() : QStringLiteral("<no cell>");
    }
    // The rectangle is in viewport coordinates, so the mouse events and menu positions made from
    // it belong to the table's viewport, not to the table itself.
    QRect cellRect(int row, int column) const
    {
        return table()->visualRect(table()->model()->index(row, column));
    }
    // The cells of those fixtures in that column, as a mouse selection leaves them.
    void selectCells(const QStringList &uuids, int column)
    {
        // Works on the selection model directly, so the selection can hold separate cells without
        // simulated Ctrl clicks. The list must not be empty, because its last uuid becomes the
        // current cell.
        QItemSelectionModel *selection = table()->selectionModel();
        selection->clearSelection();
        for (const QString &uuid : uuids)
            selection->select(table()->model()->index(rowOf(uuid), column), QItemSelectionModel::Select);
        // NoUpdate moves the current cell without touching the selection just built. The current
        // cell matters for keyboard tests: typing opens the editor on the last fixture of the
        // list.
        selection->setCurrentIndex(table()->model()->index(rowOf(uuids.last()), column),
                                   QItemSelectionModel::NoUpdate);
    }
    // Key tests need this first. Focus given to a widget in an inactive window does not become the
    // application's focus, so the window is activated before the table asks for it.
    void focusTable()
    {
        QApplication::setActiveWindow(m_window.get());
        table()->setFocus();
        QCOMPARE(table()->focusWidget(), table());
    }
    // The cell editor open in the sheet, if any.
    QLineEdit *cellEditor() const
    {
        // Item views create their cell editors as children of the viewport. A closed editor can
        // linger there hidden until its deferred deletion runs, so hidden ones are passed over.
        for (QLineEdit *edit : table()->viewport()->findChildren<QLineEdit *>()) {
            if (edit->isVisible())
                return edit;
        }
        return nullptr;
    }
    // The chooser a double click opens, taken from the chooser hook.
    QPointer<QComboBox> openChooser(const QString &uuid, int column)
    {
        // A QPointer turns null by itself when the chooser is deleted, which is how the callers
        // check that it is gone. It also stays null when the hook is not called or receives
        // something other than a combo box.
        QPointer<QComboBox> chooser;
        m_dialogs->onChooser = [&chooser](QWidget *widget) { chooser = qobject_cast<QComboBox *>(widget); };
        // The row and the click position are fixed before the first press, so the four events land
        // on the same point.
        const int row = rowOf(uuid);
        const QPoint at = cellRect(row, column).center();
        // What the system sends for a double click.
        QTest::mousePress(table()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(table()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(table()->viewport(), Qt::LeftButton, {}, at);
        // The hook holds a reference to the local pointer above, so it has to be cleared before
        // this function returns.
        m_dialogs->onChooser = nullptr;
        return chooser;
    }
    // Eight fixtures; rows 2, 5 and 7 ("Face", "Contre", "Douche", 6, 1 and
    // 12 channels) in universe 1, the others in universe 2.
    QStringList patchEight()
    {
        // The mode indexes 2, 1 and 3 give the 6, 1 and 12 channels. Integer division puts the
        // edited fixtures at 100 * (2 / 2) = 100, 100 * (5 / 2) = 200 and 100 * (7 / 2) = 300. The
        // others take 4 channels every 10 addresses, from 1 to 71, so nothing overlaps. User
        // numbers are i + 1, which makes the edited ones 3, 6 and 8.
        QStringList uuids;
        const QHash<int, QPair<QString, int>> edited{{2, {"Face", 2}}, {5, {"Contre", 1}}, {7, {"Douche", 3}}};
        for (int i = 0; i < 8; ++i) {
            QString uuid;
            if (edited.contains(i))
                uuid = patchFixture(m_par, edited[i].second, 1, 100 * (i / 2), i + 1, edited[i].first);
            else
                uuid = patchFixture(m_par, 0, 2, 1 + 10 * i, i + 1, QStringLiteral("F%1").arg(i + 1));
            uuids.append(uuid);
        }
        return uuids;
    }

private slots:
    void initTestCase()
    {
        // The temporary directory holds one library definition, "Spot 18". It differs from the
        // patched "Par", so editFixtureDefinition() can tell a library definition from a fixture's
        // own.
        QVERIFY(m_library.isValid());
        QVERIFY(PatchWindowLibrary::writeFixture(m_library.path(), "acme", "Spot 18", {18}, {"Moving Head"}));
    }

    void init()
    {
        // The light state is shared through LightController::instance(), so it is emptied before
        // the window is built and shows it. The dialog hooks are also in place before the window
        // exists.
        clearLightState();
        m_dialogs = std::make_unique<Dialogs>();
        m_window = std::make_unique<LightPatchWindow>();
        m_window->setLibraryPath(m_library.path());
        // The mouse tests click at the centres of cells up to column 12, so the window is given a
        // wide fixed size.
        m_window->resize(1400, 800);
        auto *tabs = m_window->findChild<QTabWidget *>();
        // The sheet's tab is looked up by its title, not by position. The sheet must be on the
        // visible page, or its cells could take neither the focus nor a visible editor.
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == QLatin1String("Patch Sheet"))
                tabs->setCurrentIndex(i);
        }
        m_window->show();
        // Mouse positions and focus depend on a laid-out window, so the test waits until it is on
        // screen before using it.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(table());
    }

    void cleanup()
    {
        // The window goes first, while the hooks it may still call exist. Pending deferred
        // deletions are then run so that leftover widgets do not reach into the next test, and the
        // shared state is cleared once no window is showing it.
        m_window.reset();
        m_dialogs.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clearLightState();
    }

    void typedValueOverSelectedCells_data()
    {
        // Each row types one text into one of three selected cells. typedRow is an index into
        // patchEight(), and expected lists the three records from top to bottom, whichever of them
        // was typed into.
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("typedRow");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // rows 2, 5 and 7
        QTest::addColumn<QString>("warning");      // expected once per row when it ends with "*"

        const QStringList ids{"3", "6", "8"};
        // The series starts at the top selected row, not at the typed one: 10 typed in row 2, 5 or
        // 7 gives 10, 11 and 12 alike. The third variant also shows that blanks around the number
        // are ignored.
        QTest::newRow("id typed in row 2") << IdColumn << 2 << "10" << QStringList{"10", "11", "12"} << "";
        QTest::newRow("id typed in row 5") << IdColumn << 5 << "10" << QStringList{"10", "11", "12"} << "";
        QTest::newRow("id typed in row 7") << IdColumn << 7 << " 10 " << QStringList{"10", "11", "12"} << "";
        // A start value that is no positive number is refused once for the whole batch, so one
        // warning is expected and the user numbers stay 3, 6 and 8.
        QTest::newRow("id 0") << IdColumn << 5 << "0" << ids
                              << "[BatchEdit] Valeur de depart invalide column= 0 value= 0";
        QTest::newRow("id -3") << IdColumn << 2 << "-3" << ids
                               << "[BatchEdit] Valeur de depart invalide column= 0 value= -3";
        QTest::newRow("id word") << IdColumn << 7 << "dix" << ids
                                 << "[BatchEdit] Valeur de depart invalide column= 0 value= dix";
        // Outer blanks are dropped and inner runs shrink to one blank. A name that is empty after
        // that leaves the old names in place, and no warning is expected for it.
        QTest::newRow("name with blanks") << NameColumn << 5 << "  a   b " << QStringList{"a b", "a b", "a b"} << "";
        QTest::newRow("blank name") << NameColumn << 5 << "   " << QStringList{"Face", "Contre", "Douche"} << "";
        // Footprints 6, 1 and 12: each address follows the previous fixture.
        QTest::newRow("address 1") << AddressColumn << 7 << "1" << QStringList{"1", "7", "8"} << "";
        // 490 plus 6 channels gives 496, plus 1 gives 497, and the last fixture then fills 497 to
        // 508, still inside the 512 channels.
        QTest::newRow("address 490") << AddressColumn << 2 << "490" << QStringList{"490", "496", "497"} << "";
        QTest::newRow("address word") << AddressColumn << 2 << "un" << QStringList{"100", "200", "300"}
                                      << "[BatchEdit] Adresse de depart invalide column= 7 value= un";
        QTest::newRow("universe 3") << UniverseColumn << 5 << "3" << QStringList{"3", "3", "3"} << "";
        // An unusable universe is reported per fixture, unlike the bad start values above. The
        // final "*" tells the test to expect the warning three times and to match only its
        // beginning.
        QTest::newRow("universe 40000") << UniverseColumn << 5 << "40000" << QStringList{"1", "1", "1"}
                                        << "[BatchEdit] invalid DMX universe 40000 *";
        QTest::newRow("disable") << EnabledColumn << 5 << "non" << QStringList{"Non", "Non", "Non"} << "";
        QTest::newRow("not a boolean") << EnabledColumn << 5 << "peut-etre" << QStringList{"Oui", "Oui", "Oui"}
                                       << "[BatchEdit] Valeur booleenne invalide column= 10 value= peut-etre";
        QTest::newRow("notes") << NotesColumn << 2 << " cour   jardin " << QStringList{"cour jardin", "cour jardin",
                                                                                       "cour jardin"}
                               << "";
        // A typed mode name is matched without regard to case, and the record takes the
        // definition's spelling "1ch".
        QTest::newRow("mode any case") << ModeColumn << 2 << "1CH" << QStringList{"1ch", "1ch", "1ch"} << "";
        QTest::newRow("unknown mode") << ModeColumn << 2 << "99ch" << QStringList{"6ch", "1ch", "12ch"}
                                      << "[BatchEdit] incompatible mode 99ch for *";
        // Column 3 shows the manufacturer, which cannot be edited in the sheet. The text is
        // refused with one warning and fieldText() still finds "Acme".
        QTest::newRow("forbidden column") << 3 << 5 << "Other" << QStringList{"Acme", "Acme", "Acme"}
                                          << "[BatchEdit] forbidden column 3";
    }

    // One text typed over three selected cells of a column: the fixtures of
    // those rows change, top row first, and no other fixture does; a text
    // that does not fit changes nothing and the cells show the patch again.
    void typedValueOverSelectedCells()
    {
        QFETCH(int, column);
        QFETCH(int, typedRow);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(QString, warning);

        const QStringList uuids = patchEight();
        // An empty uuid would mean that a fixture was not patched, and the row comparisons below
        // would then be meaningless.
        QVERIFY(!uuids.contains(QString()));
        // A stale stored footprint: the mode's count is the one that counts.
        patch()->mutableFixture(uuids.at(2))->footprint = 0;
        // With the stored footprint at 0, the "address 1" row still expects 7 for the second
        // fixture, which is 1 plus the 6 channels of the mode.
        m_window->validateAndRefresh();
        // Taken after the preparation above, so the comparison at the end sees just what the edit
        // did. It relies on fixtures() keeping the order in which patchEight() added them.
        const QList<FixtureInstance> before = patch()->fixtures();
        const QStringList edited{uuids.at(2), uuids.at(5), uuids.at(7)};

        // One ignoreMessage() call covers one message, and an expected message that does not come
        // fails the test, hence three calls for three rows. The text is escaped because the
        // brackets of "[BatchEdit]" have a meaning in a regular expression.
        if (warning.endsWith(QLatin1Char('*'))) {
            const QString start = QRegularExpression::escape(warning.chopped(1));
            for (int i = 0; i < 3; ++i)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1Char('^') + start));
        } else if (!warning.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
        }
        selectCells(edited, column);
        // Setting the item's text makes the table report a changed item, as committing a cell
        // editor does, so the window's edit handling runs without an editor being opened.
        table()->item(rowOf(uuids.at(typedRow)), column)->setText(text);

        for (int i = 0; i < 3; ++i) {
            const FixtureInstance after = patch()->fixture(edited.at(i));
            QCOMPARE(fieldText(after, column), expected.at(i));
            QCOMPARE(cellText(edited.at(i), column), column == IdColumn ? expected.at(i) : fieldText(after, column));
        }
        // The five fixtures outside the selection must be equal in all compared fields, not just
        // in the edited column.
        for (int i : {0, 1, 3, 4, 6})
            QCOMPARE(patch()->fixture(uuids.at(i)), before.at(i));
        // A mode change has to update three fields together: the name, the index (1 is the
        // one-channel mode of m_par) and the stored footprint, which was 0 before the edit.
        if (column == ModeColumn && text == QLatin1String("1CH")) {
            QCOMPARE(patch()->fixture(edited.first()).selectedModeIndex, 1);
            QCOMPARE(patch()->fixture(edited.first()).footprint, 1);
        }
    }

    // The light selection made elsewhere is shown as whole rows; a value
    // typed into one cell then changes that cell's fixture only.
    void typedValueSkipsTheSelectionMadeElsewhere_data()
    {
        // The values are chosen to be valid for one fixture alone. Address 400, for example, gives
        // the 6-channel fixture in row 2 the free range 400 to 405.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Fixture ID") << IdColumn << "10" << "10";
        QTest::newRow("name") << NameColumn << "Lointain" << "Lointain";
        QTest::newRow("universe") << UniverseColumn << "3" << "3";
        QTest::newRow("address") << AddressColumn << "400" << "400";
        QTest::newRow("enabled") << EnabledColumn << "non" << "Non";
        QTest::newRow("notes") << NotesColumn << "front" << "front";
    }
    void typedValueSkipsTheSelectionMadeElsewhere()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QStringList uuids = patchEight();
        // The operator's cells, then the keypad's selection of every fixture.
        selectCells({uuids.at(1), uuids.at(2)}, column);
        // Setting the light selection replaces the two selected cells in the sheet by whole rows.
        // From here on, a selected row no longer says that the operator meant to edit it.
        LightController::instance()->selectionManager()->setSelection(uuids);
        // selectedRows() counts rows that are selected across their full width, so this shows that
        // the sheet took over the outside selection before anything is typed.
        QCOMPARE(table()->selectionModel()->selectedRows().size(), uuids.size());
        const QList<FixtureInstance> before = patch()->fixtures();

        // The typed cell was among the two cells selected first. Row 1 was as well, and it has to
        // stay unchanged like the remaining rows.
        table()->item(rowOf(uuids.at(2)), column)->setText(text);
        QCOMPARE(fieldText(patch()->fixture(uuids.at(2)), column), expected);
        for (int i = 0; i < uuids.size(); ++i) {
            if (i != 2)
                QCOMPARE(patch()->fixture(uuids.at(i)), before.at(i));
        }
        // The edit refills the sheet, and that refill must not feed a changed or reordered
        // selection back to the selection manager.
        QCOMPARE(LightController::instance()->selectionManager()->selectedFixtureUuids(), uuids);
    }

    // The cells the operator selected stay with their fixtures when the
    // sorted sheet refills.
    void selectedCellsFollowTheirFixturesThroughARefill()
    {
        // Patched in the order C, B, A with user numbers 1, 2 and 3, so sorting by name gives the
        // reverse of the patch order.
        const QString c = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("C"));
        const QString b = patchFixture(m_par, 0, 1, 5, 2, QStringLiteral("B"));
        const QString a = patchFixture(m_par, 0, 1, 9, 3, QStringLiteral("A"));
        QHeaderView *header = table()->horizontalHeader();
        // The click goes to the middle of the name section, in header viewport coordinates. The
        // check that A is in row 0 confirms that the sheet is now sorted by name.
        const QPoint at(header->sectionViewportPosition(NameColumn) + header->sectionSize(NameColumn) / 2,
                        header->height() / 2);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(rowOf(a), 0);
        // With the sheet sorted, B is in row 1 and C in row 2. In patch order C would be row 0, B
        // row 1 and A row 2, so a selection kept by bare row number could end up on the wrong
        // fixtures during the refill.
        selectCells({b, c}, IdColumn);

        // Another fixture's record changes: the sheet refills.
        FixtureInstance changed = patch()->fixture(a);
        changed.notes = QStringLiteral("refilled");
        QVERIFY(patch()->replaceFixture(changed));
        QCOMPARE(cellText(a, NotesColumn), QStringLiteral("refilled"));
        QCOMPARE(rowOf(a), 0);

        // The value is typed into C, but B is the upper of the two rows and takes 10, leaving 11
        // for C. A keeps 3, which shows that the selection did not slip onto it.
        table()->item(rowOf(c), IdColumn)->setText(QStringLiteral("10"));
        QCOMPARE(patch()->fixture(b).userNumber, 10);
        QCOMPARE(patch()->fixture(c).userNumber, 11);
        QCOMPARE(patch()->fixture(a).userNumber, 3);
    }

    void addressPastChannel512()
    {
        // Three one-channel fixtures at 1, 2 and 3. Typing 511 yields 511, 512 and 513. The last
        // is past the universe, so that fixture alone is skipped with a warning and keeps 3, while
        // the first two are changed.
        QStringList uuids;
        for (int i = 0; i < 3; ++i)
            uuids.append(patchFixture(m_par, 1, 1, 1 + i, i + 1, QStringLiteral("P%1").arg(i + 1)));
        QTest::ignoreMessage(QtWarningMsg, "[BatchEdit] invalid DMX address 513");
        selectCells(uuids, AddressColumn);
        table()->item(rowOf(uuids.first()), AddressColumn)->setText(QStringLiteral("511"));

        QCOMPARE(patch()->fixture(uuids.at(0)).dmxAddress, 511);
        QCOMPARE(patch()->fixture(uuids.at(1)).dmxAddress, 512);
        QCOMPARE(patch()->fixture(uuids.at(2)).dmxAddress, 3);
        QCOMPARE(cellText(uuids.at(2), AddressColumn), QStringLiteral("3"));
    }

    // A fixture without channels counts one channel in the series; the patch
    // then refuses the batch, as it refuses any while it holds a problem.
    void addressSeriesOverAFixtureWithoutChannels()
    {
        const QString six = patchFixture(m_par, 2, 1, 100, 1, QStringLiteral("Six"));
        const QString none = patchFixture(m_par, 0, 1, 200, 2, QStringLiteral("None"));
        const QString twelve = patchFixture(m_par, 3, 1, 300, 3, QStringLiteral("Twelve"));
        // Index 99 lies outside the five modes and the name is cleared, so neither leads to a
        // channel count, and the stored footprint of 0 gives none either. This state is written
        // directly into the record.
        FixtureInstance *modeless = patch()->mutableFixture(none);
        modeless->selectedModeIndex = 99;
        modeless->modeName.clear();
        modeless->footprint = 0;
        m_window->validateAndRefresh();
        QCOMPARE(cellText(none, 9), QStringLiteral("0"));

        QStringList addresses;
        QtMessageHandler previous = nullptr;
        // A Qt message handler is a plain function pointer, so the lambda can capture nothing. The
        // static pointer is its way to reach the local list.
        static QStringList *seen = nullptr;
        seen = &addresses;
        // The computed addresses can be seen just in debug messages, since the patch refuses the
        // batch in the end. The category has to be switched on for them to reach the handler.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true"));
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            // Keeps the text after "newAddress= ", which is the address itself. Other messages are
            // dropped while this handler is installed.
            if (type == QtDebugMsg && text.startsWith(QLatin1String("[BatchEdit] Address by footprint")))
                seen->append(text.section(QLatin1String("newAddress= "), 1));
            Q_UNUSED(context);
        });
        selectCells({six, none, twelve}, AddressColumn);
        table()->item(rowOf(none), AddressColumn)->setText(QStringLiteral("1"));
        // The handler and the filter are restored before the first comparison. A failing QCOMPARE
        // returns at once and would otherwise leave a handler that writes to a destroyed list.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());

        // Six starts at 1 and takes 6 channels, so None gets 7. None counts as one channel, so
        // Twelve gets 8.
        QCOMPARE(addresses, (QStringList{"1", "7", "8"}));
        // The series was computed in full, yet no record was changed, and the cells return to the
        // old addresses.
        QCOMPARE(patch()->fixture(six).dmxAddress, 100);
        QCOMPARE(patch()->fixture(twelve).dmxAddress, 300);
        QCOMPARE(cellText(six, AddressColumn), QStringLiteral("100"));
        QVERIFY2(messages().contains(QLatin1String("None: footprint invalide 0")), qPrintable(messages()));
    }

    void enableTyped()
    {
        // The opposite direction of the "disable" row above: both fixtures start disabled, and
        // "oui" typed into the lower one enables both.
        const QString a = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("A"));
        const QString b = patchFixture(m_par, 0, 1, 5, 2, QStringLiteral("B"));
        for (const QString &uuid : {a, b})
            patch()->mutableFixture(uuid)->enabled = false;
        m_window->validateAndRefresh();
        selectCells({a, b}, EnabledColumn);
        table()->item(rowOf(b), EnabledColumn)->setText(QStringLiteral("oui"));
        QVERIFY(patch()->fixture(a).enabled);
        QVERIFY(patch()->fixture(b).enabled);
        QCOMPARE(cellText(a, EnabledColumn), QStringLiteral("Oui"));
    }

    void refusedBatch_data()
    {
        QTest::addColumn<bool>("overlapElsewhere");
        QTest::newRow("the batch would overlap") << false;
        QTest::newRow("the patch already overlaps") << true;
    }

    // The patch refuses the batch as a whole and its messages are shown.
    void refusedBatch()
    {
        QFETCH(bool, overlapElsewhere);
        // The fixtures take 4 channels each. In universe 1, A has 1 to 4, B 20 to 23 and C 40 to
        // 43; in universe 2, D has 1 to 4 and E 10 to 13.
        const QString a = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("A"));
        const QString b = patchFixture(m_par, 0, 1, 20, 2, QStringLiteral("B"));
        const QString c = patchFixture(m_par, 0, 1, 40, 3, QStringLiteral("C"));
        const QString d = patchFixture(m_par, 0, 2, 1, 4, QStringLiteral("D"));
        const QString e = patchFixture(m_par, 0, 2, 10, 5, QStringLiteral("E"));
        if (overlapElsewhere) {
            // E moves to 3 to 6 and shares channels 3 and 4 with D. Writing the record directly is
            // what makes such a state possible, as a normal replacement would be refused.
            patch()->mutableFixture(e)->dmxAddress = 3;
            m_window->validateAndRefresh();
        }
        const QList<FixtureInstance> before = patch()->fixtures();
        m_window->showMessages({QStringLiteral("before")});

        selectCells({a, b}, AddressColumn);
        // A at 38..41 would meet C at 40; with the overlap elsewhere the
        // harmless addresses 60 and 64 are refused too.
        table()->item(rowOf(a), AddressColumn)->setText(overlapElsewhere ? QStringLiteral("60") : QStringLiteral("38"));

        // Not even the part of the batch that would fit is kept: the full list of records is equal
        // to the one before, and the cell goes back to 1.
        QCOMPARE(patch()->fixtures(), before);
        QCOMPARE(cellText(a, AddressColumn), QStringLiteral("1"));
        // The message names the universe in which the overlap lies. That is universe 2 in the
        // second case, although the typed addresses belong to universe 1.
        const QString conflict = QStringLiteral("Conflit univers %1").arg(overlapElsewhere ? 2 : 1);
        QVERIFY2(messages().contains(conflict), qPrintable(messages()));
    }

    void typedGroupName()
    {
        const QString a = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("A"));
        const QString b = patchFixture(m_par, 0, 1, 5, 2, QStringLiteral("B"));
        const QString face = groups()->createGroup(QStringLiteral("Face"), QString(), 0, QString());
        const QString contre = groups()->createGroup(QStringLiteral("Contre"), QString(), 0, QString());
        // A fixture's group is held in two places, the groupUuid of its record and the member list
        // of the group. Both are set here, so the test can check that an edit moves both.
        FixtureInstance recorded = patch()->fixture(a);
        recorded.groupUuid = face;
        QVERIFY(patch()->replaceFixture(recorded));
        groups()->addFixtureToGroup(face, a);

        // The typed name, ignoring case, moves the recorded group.
        selectCells({a, b}, GroupColumn);
        // Blanks around the name are ignored as well. A leaves Face and joins Contre, while B,
        // which had no group, just joins it.
        table()->item(rowOf(a), GroupColumn)->setText(QStringLiteral(" contre "));
        QCOMPARE(patch()->fixture(a).groupUuid, contre);
        QCOMPARE(patch()->fixture(b).groupUuid, contre);
        QCOMPARE(groups()->fixturesOfGroup(contre), (QStringList{a, b}));
        QVERIFY(groups()->fixturesOfGroup(face).isEmpty());
        QCOMPARE(cellText(a, GroupColumn), QStringLiteral("Contre"));

        // Both rows stay selected after the refill: one warning each.
        for (int i = 0; i < 2; ++i)
            QTest::ignoreMessage(QtWarningMsg, "[BatchEdit] unknown group Lointain");
        // A name that matches no group does not create one. The records stay in Contre and the
        // cell shows that name again instead of the typed text.
        table()->item(rowOf(a), GroupColumn)->setText(QStringLiteral("Lointain"));
        QCOMPARE(patch()->fixture(a).groupUuid, contre);
        QCOMPARE(cellText(a, GroupColumn), QStringLiteral("Contre"));
    }

    // Typing through the keyboard into the open cell editor, with two cells
    // of the column selected.
    void typedWithKeys()
    {
        const QString a = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("A"));
        const QString b = patchFixture(m_par, 0, 1, 5, 2, QStringLiteral("B"));
        focusTable();
        // B is last in the list and so becomes the current cell. The editor opens on B, and A can
        // change through the selection alone.
        selectCells({a, b}, NameColumn);
        QTest::keyClick(table(), Qt::Key_L); // any typed key opens the editor
        QLineEdit *editor = cellEditor();
        QVERIFY(editor);
        // The key that opens the editor replaces the old name instead of being added to it, hence
        // "l" and not "Bl". It is lower case because no Shift is held.
        QCOMPARE(editor->text(), QStringLiteral("l"));
        // Keys typed into the editor never reach the sheet's Delete handling.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(editor->text(), QString());
        QTest::keyClicks(editor, QStringLiteral("Lointain"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits in a queued call

        // The Backspace sent to the editor must not have asked whether to delete the fixtures.
        QVERIFY(m_dialogs->boxes.isEmpty());
        QCOMPARE(patch()->fixture(a).name, QStringLiteral("Lointain"));
        QCOMPARE(patch()->fixture(b).name, QStringLiteral("Lointain"));
    }

    void doubleClick_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("opens");
        // The position in the list is the column number. An empty text stands for a column where a
        // double click opens neither an editor nor a chooser.
        const QStringList opens{"editor", "editor", "group", "", "", "mode", "editor", "editor", "", "", "editor", "",
                                "editor"};
        for (int column = 0; column < opens.size(); ++column)
            QTest::addRow("column %d", column) << column << opens.at(column);
    }

    void doubleClick()
    {
        QFETCH(int, column);
        QFETCH(QString, opens);
        const QString a = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("A"));
        const QList<FixtureInstance> before = patch()->fixtures();
        focusTable();
        const QPointer<QComboBox> chooser = openChooser(a, column);

        QCOMPARE(cellEditor() != nullptr, opens == QLatin1String("editor"));
        QCOMPARE(!chooser.isNull(), opens == QLatin1String("group") || opens == QLatin1String("mode"));
        if (chooser) {
            // The chooser is a window of its own without a parent, so Qt's parent ownership will
            // not delete it and the light patch window has to. choosersAreNotLeft() covers that.
            QVERIFY(chooser->isVisible());
            QVERIFY(!chooser->parent());
            QVERIFY(chooser->minimumWidth() >= 200);
            QCOMPARE(chooser->objectName(), opens == QLatin1String("group") ? QStringLiteral("patchSheetGroupChooser")
                                                                           : QStringLiteral("patchSheetModeChooser"));
        }
        // Opening an editor or a chooser is no edit yet, so the records must be untouched.
        QCOMPARE(patch()->fixtures(), before);
        QVERIFY(m_dialogs->boxes.isEmpty());
    }

    void groupChooser_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("recorded");  // group name, empty for none
        QTest::addColumn<QStringList>("memberOf");

        // The choice replaces the recorded group alone. Choosing "No Group" takes the fixture out
        // of Face but leaves its membership in Contre, and choosing "Douche" trades Face for
        // Douche in the same way.
        QTest::newRow("no group") << "No Group" << false << "" << QStringList{"Contre"};
        QTest::newRow("another group") << "Douche" << false << "Douche" << QStringList{"Contre", "Douche"};
        QTest::newRow("the current one") << "Face" << false << "Face" << QStringList{"Face", "Contre"};
        QTest::newRow("refused by the patch") << "Douche" << true << "Face" << QStringList{"Face", "Contre"};
    }

    // The fixture is recorded in Face and also a member of Contre.
    void groupChooser()
    {
        QFETCH(QString, choice);
        QFETCH(bool, refused);
        QFETCH(QString, recorded);
        QFETCH(QStringList, memberOf);

        const QString a = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("A"));
        const QString b = patchFixture(m_par, 0, 1, 20, 2, QStringLiteral("B"));
        QHash<QString, QString> uuidOf;
        for (const char *name : {"Face", "Contre", "Douche"})
            uuidOf.insert(QLatin1String(name), groups()->createGroup(QLatin1String(name), QString(), 0, QString()));
        FixtureInstance fixture = patch()->fixture(a);
        fixture.groupUuid = uuidOf.value(QStringLiteral("Face"));
        QVERIFY(patch()->replaceFixture(fixture));
        groups()->addFixtureToGroup(uuidOf.value(QStringLiteral("Face")), a);
        groups()->addFixtureToGroup(uuidOf.value(QStringLiteral("Contre")), a);
        if (refused) {
            // B moves to 3 to 6 and meets A's channels 1 to 4.
            patch()->mutableFixture(b)->dmxAddress = 3; // the patch now refuses A's record
            m_window->validateAndRefresh();
        }
        const FixtureInstance before = patch()->fixture(a);
        // Created after the preparation, so its count covers the chooser's doing and none of the
        // setup changes.
        QSignalSpy changes(patch(), &LightPatch::patchChanged);

        const QPointer<QComboBox> chooser = openChooser(a, GroupColumn);
        QVERIFY(chooser);
        QCOMPARE(entries(chooser), (QStringList{"No Group", "Face", "Contre", "Douche"}));
        QCOMPARE(chooser->currentText(), QStringLiteral("Face"));
        const int index = chooser->findText(choice);
        // setCurrentIndex() with the index already current emits nothing, so picking the present
        // entry again has to be imitated by emitting activated() by hand.
        if (index == chooser->currentIndex())
            emit chooser->activated(index); // picked again from the list
        else
            chooser->setCurrentIndex(index);

        // The chooser disappears from the screen at once, but its deletion may be deferred. The
        // pending deletions are run next, and after that it must be gone.
        QVERIFY(chooser.isNull() || chooser->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(chooser.isNull());
        const FixtureInstance after = patch()->fixture(a);
        // The hash has no entry for an empty name, so value() returns an empty string, which is
        // how a record without a group looks.
        QCOMPARE(after.groupUuid, uuidOf.value(recorded));
        QStringList holding;
        for (const QString &group : groups()->groupsContainingFixture(a))
            holding.append(groups()->group(group).name);
        QCOMPARE(holding, memberOf);
        // A refused choice and a repeated one both leave the record equal and emit no patchChanged
        // at all, so nothing else is told to refresh.
        if (refused || choice == QLatin1String("Face")) {
            QCOMPARE(after, before);
            QCOMPARE(changes.count(), 0);
        }
        // The cell lists all groups the fixture is a member of, not just the recorded one. After
        // "No Group" it therefore still shows "Contre".
        QCOMPARE(cellText(a, GroupColumn), memberOf.join(QStringLiteral(", ")));
    }

    void modeChooser_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("mode");
        QTest::newRow("fits") << 1 << "16ch (16 ch)" << "16ch";
        // Sixteen channels from 500 would end at 500 + 16 - 1 = 515, so the change is refused with
        // a warning. The present 4 channels end at 503 and stay.
        QTest::newRow("past channel 512") << 500 << "16ch (16 ch)" << "4ch";
        QTest::newRow("the current one") << 1 << "4ch (4 ch)" << "4ch";
    }

    void modeChooser()
    {
        QFETCH(int, address);
        QFETCH(QString, choice);
        QFETCH(QString, mode);
        const QString a = patchFixture(m_par, 0, 1, address, 1, QStringLiteral("A"));
        const QPointer<QComboBox> chooser = openChooser(a, ModeColumn);
        QVERIFY(chooser);
        QCOMPARE(entries(chooser),
                 (QStringList{"4ch (4 ch)", "1ch (1 ch)", "6ch (6 ch)", "12ch (12 ch)", "16ch (16 ch)"}));
        // The entries follow the order of the modes in the definition, so index 0 is the 4-channel
        // mode the fixture was patched with.
        QCOMPARE(chooser->currentIndex(), 0);
        if (address == 500) {
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable("LightPatchWindow: mode changed from table " + a
                                            + " new mode exceeds 512 channels"));
        }
        const int index = chooser->findText(choice);
        if (index == chooser->currentIndex())
            emit chooser->activated(index);
        else
            chooser->setCurrentIndex(index);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(chooser.isNull());

        const FixtureInstance after = patch()->fixture(a);
        QCOMPARE(after.modeName, mode);
        QCOMPARE(after.effectiveFootprint(), mode == QLatin1String("16ch") ? 16 : 4);
        // The stored footprint must agree with the one derived from the mode, after a change as
        // well as after a refusal.
        QCOMPARE(after.footprint, after.effectiveFootprint());
        QCOMPARE(cellText(a, ModeColumn), mode);
        QCOMPARE(cellText(a, 9), QString::number(after.effectiveFootprint()));
    }

    void modeChooserWithoutDefinition()
    {
        const QString a = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("A"));
        // An empty definition has no modes to offer. The double click then gives a warning and no
        // chooser is handed to the hook.
        patch()->mutableFixture(a)->definition = FixtureDefinition();
        m_window->validateAndRefresh();
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable("LightPatchWindow: mode change failed - missing fixture definition " + a));
        QVERIFY(openChooser(a, ModeColumn).isNull());
    }

    // A chooser left open goes with the next one, with the window, or when
    // its small window is closed.
    void choosersAreNotLeft()
    {
        const QString a = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("A"));
        const QPointer<QComboBox> first = openChooser(a, GroupColumn);
        QVERIFY(first);
        const QPointer<QComboBox> second = openChooser(a, ModeColumn);
        QVERIFY(second);
        // Opening the second chooser has to remove the first. The test checks this without running
        // deferred deletions itself.
        QVERIFY(first.isNull());
        second->close();
        // A closed chooser is deleted later by an event, so the event is delivered here before the
        // check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(second.isNull());

        const QPointer<QComboBox> third = openChooser(a, GroupColumn);
        QVERIFY(third);
        m_window.reset();
        // Here no deferred deletion is run between the two lines: destroying the window must
        // delete the open chooser right away.
        QVERIFY(third.isNull());
        QCOMPARE(patch()->fixture(a).groupUuid, QString());
    }

    // Escape, or a refill of the sheet under it, closes a chooser unchosen.
    void choosersCloseUnchosen()
    {
        const QString a = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("A"));
        const QPointer<QComboBox> chooser = openChooser(a, GroupColumn);
        QVERIFY(chooser);
        QTest::keyClick(chooser, Qt::Key_Escape);
        // The chooser goes away through the event loop, so the check is retried until it holds or
        // times out.
        QTRY_VERIFY(chooser.isNull());

        const QPointer<QComboBox> mode = openChooser(a, ModeColumn);
        QVERIFY(mode);
        // Patching a second fixture refills the sheet while the chooser is open for a cell of the
        // old contents. The chooser has to close, and A must keep its first mode.
        QVERIFY(!patchFixture(m_par, 0, 1, 100, 2, QStringLiteral("B")).isEmpty());
        QTRY_VERIFY(mode.isNull());
        QCOMPARE(patch()->fixture(a).selectedModeIndex, 0);
    }

    // Delete, Backspace and typed letters reach the sheet, not the
    // program's one-key shortcuts.
    void keysBeforeShortcuts()
    {
        const QString a = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("A"));
        QAction backspace(QStringLiteral("delete cue"));
        backspace.setShortcut(QKeySequence(Qt::Key_Backspace));
        // With the application context, these shortcuts would fire wherever the focus is in the
        // program. Qt first offers such a key to the focused widget, and the shortcut stays silent
        // if the widget claims it.
        backspace.setShortcutContext(Qt::ApplicationShortcut);
        QAction letter(QStringLiteral("fade all"));
        letter.setShortcut(QKeySequence(Qt::Key_D));
        letter.setShortcutContext(Qt::ApplicationShortcut);
        m_window->addAction(&backspace);
        m_window->addAction(&letter);
        QSignalSpy backspaceFired(&backspace, &QAction::triggered);
        QSignalSpy letterFired(&letter, &QAction::triggered);

        focusTable();
        selectCells({a}, NameColumn);
        QTest::keyClick(table(), Qt::Key_Backspace);
        // The Backspace reached the sheet's delete handling, which asks about the fixture by user
        // number and name.
        QCOMPARE(m_dialogs->boxTexts(), QStringList{QStringLiteral("Supprimer la fixture '1 - A' du patch ?")});
        QTest::keyClick(table(), Qt::Key_D);
        // The letter opens the cell editor as typed text, although the same key is bound to an
        // action.
        QVERIFY(cellEditor());
        QCOMPARE(cellEditor()->text(), QStringLiteral("d"));
        QCOMPARE(backspaceFired.count(), 0);
        QCOMPARE(letterFired.count(), 0);
        QVERIFY(patch()->containsFixture(a)); // the question was answered No

        // The window closed with the editor still open: the text it commits
        // on the way out reaches no half-destroyed window.
        m_window.reset();
        // The open editor held "d", and that text must not have become the fixture's name.
        QCOMPARE(patch()->fixture(a).name, QStringLiteral("A"));
    }

    void deleteQuestion_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        // The rows cover the different ways into the deletion, including a key that arrives at the
        // viewport instead of the table. "Supprimer" calls the window's method directly. They must
        // all ask the same question.
        QTest::newRow("Delete key, yes") << "Delete" << QMessageBox::Yes;
        QTest::newRow("Backspace key, yes") << "Backspace" << QMessageBox::Yes;
        QTest::newRow("Backspace on the viewport, yes") << "viewport" << QMessageBox::Yes;
        QTest::newRow("Delete key, no") << "Delete" << QMessageBox::No;
        QTest::newRow("button, yes") << "button" << QMessageBox::Yes;
        QTest::newRow("context menu, yes") << "menu" << QMessageBox::Yes;
        QTest::newRow("Supprimer, yes") << "Supprimer" << QMessageBox::Yes;
        QTest::newRow("Supprimer, no") << "Supprimer" << QMessageBox::No;
    }

    // Fixture 12 "Face", in a group, selected and programmed, is deleted
    // after the question, from the patch, its group, the selection and the
    // programmer; No changes nothing.
    void deleteQuestion()
    {
        QFETCH(QString, how);
        QFETCH(QMessageBox::StandardButton, answer);

        const QString face = patchFixture(m_par, 0, 1, 1, 12, QStringLiteral("Face"));
        const QString other = patchFixture(m_par, 0, 1, 10, 13, QStringLiteral("Other"));
        const QString group = groups()->createGroup(QStringLiteral("G"), QString(), 0, QString());
        groups()->addFixtureToGroup(group, face);
        groups()->addFixtureToGroup(group, other);
        // Both fixtures get a programmer value, so the test can tell the removal of one fixture's
        // entry from clearing the whole programmer.
        LightController::instance()->programmer()->setParameterImmediate(face, QStringLiteral("Dimmer"), 0.5,
                                                                        QStringLiteral("Test"));
        LightController::instance()->programmer()->setParameterImmediate(other, QStringLiteral("Dimmer"), 0.5,
                                                                        QStringLiteral("Test"));
        focusTable();
        selectCells({face}, NameColumn);
        // Selecting a cell in the sheet also selects its fixture in the light selection, which is
        // why deleting has to clean up there too.
        QCOMPARE(LightController::instance()->selectionManager()->selectedFixtureUuids(), QStringList{face});
        // The answer is set before the action, because the question is asked and answered while
        // the key or click is still being handled.
        m_dialogs->answers = {answer};

        if (how == QLatin1String("Delete"))
            QTest::keyClick(table(), Qt::Key_Delete);
        else if (how == QLatin1String("Backspace"))
            QTest::keyClick(table(), Qt::Key_Backspace);
        else if (how == QLatin1String("viewport"))
            QTest::keyClick(table()->viewport(), Qt::Key_Backspace);
        else if (how == QLatin1String("button"))
            QTest::mouseClick(button("btnPatchSheetDeleteSelected"), Qt::LeftButton);
        else if (how == QLatin1String("menu")) {
            // The choice must be known before the signal is emitted, since the menu runs inside
            // that call.
            m_dialogs->menuChoice = QStringLiteral("Delete Selected");
            emit table()->customContextMenuRequested(cellRect(rowOf(face), NameColumn).center());
        } else {
            m_window->removeSelectedFixture();
        }

        QCOMPARE(m_dialogs->boxes.size(), 1);
        const WindowDialog &box = m_dialogs->boxes.first();
        QCOMPARE(box.title, QStringLiteral("Supprimer du patch"));
        QCOMPARE(box.text, QStringLiteral("Supprimer la fixture '12 - Face' du patch ?"));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        // The question names no default button, so the code relies on no preset answer.
        QCOMPARE(box.defaultButton, QMessageBox::NoButton);
        // A fixture name is free text typed by the operator. As plain text, markup characters in
        // it are shown and not interpreted.
        QCOMPARE(box.textFormat, Qt::PlainText);

        const bool removed = answer == QMessageBox::Yes;
        QCOMPARE(patch()->containsFixture(face), !removed);
        QCOMPARE(rowOf(face) >= 0, !removed);
        QCOMPARE(groups()->fixturesOfGroup(group), removed ? QStringList{other} : (QStringList{face, other}));
        QCOMPARE(LightController::instance()->selectionManager()->isSelected(face), !removed);
        QCOMPARE(LightController::instance()->programmer()->hasEntry(face, QStringLiteral("Dimmer")), !removed);
        QVERIFY(patch()->containsFixture(other));
        QVERIFY(LightController::instance()->programmer()->hasEntry(other, QStringLiteral("Dimmer")));
        // The delete button follows the selection: once the selected fixture is gone it is
        // disabled, and after No it stays usable.
        QCOMPARE(button("btnPatchSheetDeleteSelected")->isEnabled(), !removed);
    }

    void deleteSeveral()
    {
        const QString a = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("A"));
        const QString b = patchFixture(m_par, 0, 1, 10, 2, QStringLiteral("B"));
        const QString c = patchFixture(m_par, 0, 1, 20, 3, QStringLiteral("C"));
        focusTable();
        // Two cells of one row count once.
        QItemSelectionModel *selection = table()->selectionModel();
        selectCells({a, c}, NameColumn);
        // Adds a second cell in A's row, so three cells are selected but the question must speak
        // of 2 fixtures. B lies between the two rows and must survive.
        selection->select(table()->model()->index(rowOf(a), AddressColumn), QItemSelectionModel::Select);
        m_dialogs->answers = {QMessageBox::Yes};
        QTest::keyClick(table(), Qt::Key_Delete);
        QCOMPARE(m_dialogs->boxTexts(), QStringList{"Supprimer 2 fixtures du patch ?"});
        QVERIFY(!patch()->containsFixture(a));
        QVERIFY(patch()->containsFixture(b));
        QVERIFY(!patch()->containsFixture(c));
    }

    void nothingToDelete()
    {
        const QString a = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("A"));
        focusTable();
        table()->clearSelection();
        // The current cell is cleared besides the selection, so there is no fixture left for a
        // deletion to refer to. Neither the key nor the direct call may ask anything then.
        table()->setCurrentItem(nullptr);
        QTest::keyClick(table(), Qt::Key_Delete);
        m_window->removeSelectedFixture();
        QVERIFY(m_dialogs->boxes.isEmpty());
        QVERIFY(patch()->containsFixture(a));
    }

    // Delete Selected does nothing while a cell editor holds the focus, and
    // works on a sheet that never had the focus.
    void deleteSelectedAndTheFocus()
    {
        const QString a = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("A"));
        // The fixture is selected through the selection manager alone, so the sheet has had
        // neither a click nor the focus when the button is used.
        LightController::instance()->selectionManager()->setSelection({a});
        QVERIFY(!table()->focusWidget());
        // The answer No keeps the fixture for the second half of the test.
        m_dialogs->answers = {QMessageBox::No};
        button("btnPatchSheetDeleteSelected")->click();
        QCOMPARE(m_dialogs->boxes.size(), 1);

        focusTable();
        selectCells({a}, NameColumn);
        table()->edit(table()->model()->index(rowOf(a), NameColumn));
        QVERIFY(cellEditor());
        QCOMPARE(table()->focusWidget(), cellEditor());
        button("btnPatchSheetDeleteSelected")->click();
        // The count is still 1, so the second click asked no new question although the fixture is
        // selected.
        QCOMPARE(m_dialogs->boxes.size(), 1);
        QVERIFY(patch()->containsFixture(a));
    }

    void contextMenu_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QStringList>("menu");
        // The entries are the same in both cases and differ in being enabled or not. The
        // "(disabled)" ending is how the recorded menu marks that.
        QTest::newRow("nothing") << false
                                 << QStringList{"Editer projecteur (disabled)", "Remplacer selection (disabled)",
                                                "Delete Selected (disabled)"};
        QTest::newRow("a fixture") << true
                                   << QStringList{"Editer projecteur", "Remplacer selection", "Delete Selected"};
    }

    void contextMenu()
    {
        QFETCH(bool, selected);
        QFETCH(QStringList, menu);
        const QString a = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("A"));
        table()->clearSelection();
        table()->setCurrentItem(nullptr);
        if (selected)
            selectCells({a}, NameColumn);
        // The point lies over the first row in both cases, yet the entries are disabled without a
        // selection. The selection decides, not the cell under the pointer.
        emit table()->customContextMenuRequested(QPoint(1, 1));
        QCOMPARE(m_dialogs->menuEntries, menu);
        QVERIFY(m_dialogs->boxes.isEmpty());
    }

    void editFixtureDefinition_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("model");
        // With exactly one selected fixture the editor opens on that fixture. With none or two
        // there is no single fixture to edit, and the selected library row is used instead.
        QTest::newRow("Editer, one fixture") << "button" << 1 << "Par";
        QTest::newRow("Editer, none") << "button" << 0 << "Spot 18";
        QTest::newRow("Editer, two") << "button" << 2 << "Spot 18";
        QTest::newRow("Editer projecteur") << "menu" << 1 << "Par";
    }

    // One fixture: the editor gets the fixture's own copy of its definition
    // and its save asks how far it goes; otherwise the library's definition.
    void editFixtureDefinition()
    {
        QFETCH(QString, how);
        QFETCH(int, selected);
        QFETCH(QString, model);
        const QString a = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("A"));
        const QString b = patchFixture(m_par, 0, 1, 10, 2, QStringLiteral("B"));
        // A's copy of the definition gets a renamed mode, and its modeName is changed along with
        // it so that the two still match. B keeps the unchanged copy, so the editor's contents
        // show whose definition was opened.
        FixtureInstance own = patch()->fixture(a);
        own.definition.modes[0].name = QStringLiteral("Own 4ch");
        own.modeName = QStringLiteral("Own 4ch");
        QVERIFY(patch()->replaceFixture(own));
        // The library's first row, "Spot 18", is the selected one and therefore what the editor
        // gets when no single fixture is chosen.
        QCOMPARE(m_window->selectedLibraryRow(), 0);
        table()->clearSelection();
        if (selected > 0)
            selectCells(selected == 1 ? QStringList{a} : QStringList{a, b}, NameColumn);

        if (how == QLatin1String("button")) {
            QVERIFY(button("btnPatchSheetEditDefinition")->isEnabled());
            button("btnPatchSheetEditDefinition")->click();
        } else {
            m_dialogs->menuChoice = QStringLiteral("Editer projecteur");
            emit table()->customContextMenuRequested(QPoint(1, 1));
        }

        auto *editor = m_window->findChild<FixtureEditorWindow *>();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->parent(), m_window.get());
        QCOMPARE(editor->definition().model, model);
        // The full comparison includes the renamed mode, so a definition with the same model name
        // from another place would not pass.
        if (model == QLatin1String("Par"))
            QCOMPARE(editor->definition(), own.definition);

        // Saving asks for the scope only for a fixture being edited.
        m_dialogs->defaultAnswer = QMessageBox::Cancel;
        // The signal is emitted by hand in place of a click on the editor's save button. The scope
        // question is answered with Cancel.
        emit editor->definitionSaved(editor->definition());
        QCOMPARE(m_dialogs->boxes.size(), model == QLatin1String("Par") ? 1 : 0);
        // The question counts both A and B, although A's copy differs from B's by the renamed
        // mode.
        if (!m_dialogs->boxes.isEmpty())
            QCOMPARE(m_dialogs->boxes.first().text, QStringLiteral("Ce type est utilise par 2 fixture(s)."));
    }

    void editWithoutDefinition()
    {
        const QString a = patchFixture(m_par, 0, 1, 1, 1, QStringLiteral("A"));
        // One fixture is selected but has nothing to edit. The window then warns instead of
        // falling back to the library, as it does without a selection.
        patch()->mutableFixture(a)->definition = FixtureDefinition();
        m_window->validateAndRefresh();
        selectCells({a}, NameColumn);
        button("btnPatchSheetEditDefinition")->click();

        QCOMPARE(m_dialogs->boxes.size(), 1);
        const WindowDialog &box = m_dialogs->boxes.first();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QStringLiteral("Patch Sheet"));
        QCOMPARE(box.text, QStringLiteral("Fixture invalide ou definition introuvable."));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The warning takes the place of the editor, so no editor window may have been created.
        QVERIFY(!m_window->findChild<FixtureEditorWindow *>());
    }
};

// The test class is declared in a source file, so the moc output for it has to be included here,
// after the class is complete.
ORV_TEST_MAIN(TestPatchSheetEditing)
#include "tst_patchsheetediting.moc"
