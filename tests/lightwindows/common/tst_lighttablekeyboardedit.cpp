/*
 * Drives the batch editing of a table by keyboard: a key typed over several selected cells opens a
 * small overlay with a field, and confirming it offers one value to the selected editable cells.
 * Most tests build a Sheet, which joins a small model, a key-recording table and an owner function
 * that logs what it is asked to store. A test shows the sheet, selects cells, sends keys to the
 * table or to the field, then checks the overlay, the logged stores, the cell texts, the focus and
 * the keys left to the table. Other tests use runSteps to mix mouse selection with selections set
 * by the program, since only the operator's own cells may receive the value. Closed overlays and
 * replaced controllers can wait for a deferred deletion, so settle() must run before a test checks
 * that they are gone.
 */
#include "OrvTest.h"

#include "FakeTranslator.h"
#include "LogCapture.h"
#include "lightwindows/common/LightTableKeyboardEditController.h"
#include "lightwindows/common/LightTableOperatorSelection.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>

using namespace Orvalis::Light;

namespace {

using Cell = QPair<int, int>;
using Cells = QList<Cell>;

// A table view that notes the keys its own handler gets.
class RecordingTable : public QTableView
{
public:
    // Stays empty while the controller consumes the keys, so an empty list proves that a key never
    // reached the table's own handler.
    QList<QKeyCombination> keys;
    // state() is protected in the view, hence this accessor. It tells of the table's own cell
    // editor, not of the overlay.
    bool editing() const { return state() == EditingState; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // QTest presses the modifier keys on their own first.
        const int key = event->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta)
            keys.append(event->keyCombination());
        // The key is still handled as usual after being noted, so Ctrl+A selects and a typed key
        // can open the table's own editor.
        QTableView::keyPressEvent(event);
    }
};

// Four rows of three cells "r,c"; the cells of column 2 are read-only.
// The owner's function stores the value through the model and notes it;
// it refuses the cells listed in refused.
struct Sheet
{
    // Declared before the table: members are destroyed in reverse order, so the view goes while
    // its model still exists.
    QStandardItemModel model{4, 3};
    RecordingTable table;
    QStringList stored; // "row,column=value" in call order
    Cells refused;

    Sheet()
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                auto *item = new QStandardItem(QStringLiteral("%1,%2").arg(row).arg(column));
                if (column == 2)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                // The model takes ownership of the item.
                model.setItem(row, column, item);
            }
        }
        table.setModel(&model);
        configureBatchEditTable(&table, QAbstractItemView::SelectItems);
        // The viewport then covers the whole widget.
        table.setFrameShape(QFrame::NoFrame);
        table.horizontalHeader()->hide();
        table.verticalHeader()->hide();
        table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table.resize(600, 300);
        install();
    }

    // Can be called again on the same sheet to put a controller with an edit test in place of the
    // one set by the constructor. Without an argument no edit test is given and the item flags
    // alone decide.
    void install(BatchEditCanEditFunction canEdit = {})
    {
        installLightTableKeyboardEditController(
            &table,
            [this](const QModelIndex &index, const QVariant &value) {
                // Reads only the row and column, as an owner that rebuilds its table must.
                const Cell cell(index.row(), index.column());
                // Noted before the refusal test below, so a refused cell appears in stored as
                // well. The list shows what was offered, not what was taken.
                stored.append(QStringLiteral("%1,%2=%3").arg(cell.first).arg(cell.second).arg(value.toString()));
                // The type check makes a value that is not a QString count as refused, so the
                // tests also prove that the controller hands over text, even for an empty field.
                if (value.typeId() != QMetaType::QString || refused.contains(cell))
                    return false;
                return model.setData(model.index(cell.first, cell.second), value);
            },
            std::move(canEdit));
    }

    // Returns false when the window does not become active in time. Callers must check it, because
    // QApplication::focusWidget() gives no widget while the application has no active window.
    bool show()
    {
        table.show();
        QApplication::setActiveWindow(&table);
        table.setFocus();
        return QTest::qWaitForWindowActive(&table);
    }

    // Replaces the selection through the selection model, without selectForProgram, so the cells
    // count as the operator's. The default current of (-1,-1) leaves the current cell as it was.
    void select(const Cells &cells, Cell current = {-1, -1})
    {
        QItemSelectionModel *selection = table.selectionModel();
        selection->clearSelection();
        for (const Cell &cell : cells)
            selection->select(model.index(cell.first, cell.second), QItemSelectionModel::Select);
        // NoUpdate moves the current cell without touching the selection, so a test can place it
        // on an unselected cell such as (3,1).
        if (current.first >= 0)
            selection->setCurrentIndex(model.index(current.first, current.second), QItemSelectionModel::NoUpdate);
    }

    QString text(int row, int column) const { return model.index(row, column).data().toString(); }

    // The open overlay, if any (a closed one waits for its deletion hidden).
    QFrame *overlay() const
    {
        // The visibility test below also fails for a child of a hidden window, so the sheet must
        // have been shown before an overlay can be found.
        const auto frames = table.viewport()->findChildren<QFrame *>(QStringLiteral("LightTableBatchEditOverlay"));
        for (QFrame *frame : frames) {
            if (frame->isVisible())
                return frame;
        }
        return nullptr;
    }
    // Null when no overlay is open, as with label(). Tests check for that before they use the
    // result.
    QLineEdit *field() const { return overlay() ? overlay()->findChild<QLineEdit *>() : nullptr; }
    QLabel *label() const { return overlay() ? overlay()->findChild<QLabel *>() : nullptr; }
    QList<QObject *> controllers() const
    {
        // Found by object name among the direct children, so a controller that is replaced but not
        // yet deleted is still counted until settle() has run.
        return table.findChildren<QObject *>(QStringLiteral("LightTableKeyboardEditController"),
                                             Qt::FindDirectChildrenOnly);
    }
};

// Five selected cells, three of them editable: (0,0), (0,1), (1,0).
const Cells kFiveCells{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}};

// A key with the text a keyboard would give it (QTest gives a letter's key
// code its lower-case text whatever the modifiers).
void press(QWidget *widget, QKeyCombination combination)
{
    // Letters are sent as characters so that Shift gives a capital: Shift+Key_F becomes 'A' + 5 =
    // 'F', while Key_X alone becomes 'a' + 23 = 'x'. Other keys go by their key code.
    const int key = combination.key();
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const char letter = char((modifiers & Qt::ShiftModifier ? 'A' : 'a') + (key - Qt::Key_A));
        QTest::keyClick(widget, letter, modifiers);
    } else {
        QTest::keyClick(widget, Qt::Key(key), modifiers);
    }
}

// Runs the pending deleteLater() calls of all objects. processEvents() does not do this for
// objects released by a test function, so a check for deletion without this call would find them
// still alive.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Steps of the operator and of the program on a sheet, "kind:argument":
// "program:1,2" shows rows 1 and 2 of a selection made elsewhere (as the
// sheets mirror the light selection, keeping what is selected), "click:r,c",
// "ctrl:r,c" (Ctrl+click), "shift:r,c" (Shift+click), "drag:r,c-r,c",
// "all" (Ctrl+A) and "forget".
void runSteps(Sheet &sheet, const QStringList &steps)
{
    // Steps run in order on a sheet that must already be shown, since the mouse positions come
    // from the laid out cells.
    QTableView &table = sheet.table;
    const auto cellOf = [&sheet](const QString &text) {
        const QStringList parts = text.split(QLatin1Char(','));
        return sheet.model.index(parts.value(0).toInt(), parts.value(1).toInt());
    };
    // visualRect() is in viewport coordinates, which is why the mouse events are sent to the
    // viewport and not to the table.
    const auto at = [&table](const QModelIndex &cell) { return table.visualRect(cell).center(); };
    for (const QString &step : steps) {
        const QString kind = step.section(QLatin1Char(':'), 0, 0);
        const QString argument = step.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("program")) {
            // Starts from what is already selected. The ClearAndSelect below would otherwise drop
            // the operator's cells, and they could no longer be told apart from the shown rows.
            QItemSelection rows = table.selectionModel()->selection();
            for (const QString &row : argument.split(QLatin1Char(',')))
                rows.select(sheet.model.index(row.toInt(), 0), sheet.model.index(row.toInt(), 2));
            selectForProgram(&table, rows, QItemSelectionModel::ClearAndSelect);
        } else if (kind == QLatin1String("click")) {
            QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, at(cellOf(argument)));
        } else if (kind == QLatin1String("ctrl")) {
            QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ControlModifier, at(cellOf(argument)));
        } else if (kind == QLatin1String("shift")) {
            QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ShiftModifier, at(cellOf(argument)));
        } else if (kind == QLatin1String("drag")) {
            // "drag:0,0-3,0" is cut at the dash: pressed on (0,0), released on (3,0).
            const QPoint from = at(cellOf(argument.section(QLatin1Char('-'), 0, 0)));
            const QPoint to = at(cellOf(argument.section(QLatin1Char('-'), 1, 1)));
            QTest::mousePress(table.viewport(), Qt::LeftButton, {}, from);
            QTest::mouseMove(table.viewport(), to);
            QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, to);
        } else if (kind == QLatin1String("all")) {
            QTest::keyClick(&table, Qt::Key_A, Qt::ControlModifier);
        } else if (kind == QLatin1String("forget")) {
            forgetOperatorSelection(&table);
        } else {
            // Records the failure and leaves runSteps only, so the remaining steps are not run but
            // the calling test goes on.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        // Lets the events queued by one step be handled before the next step starts.
        QCoreApplication::processEvents();
    }
}

// Turns on the debug lines of the light category for its lifetime and collects them. The capture
// is a member, so it exists before the constructor body sets the rules, and the destructor body
// resets the rules before the capture goes. Create it just before the confirming key, so that only
// that confirmation is recorded.
class LightDebugLines
{
public:
    LightDebugLines() { QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true")); }
    ~LightDebugLines() { QLoggingCategory::setFilterRules(QString()); }
    // Keeps only the lines that contain the batch tag, so other debug output of the same category
    // does not disturb the comparison.
    QStringList batchLines() const { return m_log.debugLines().filter(QStringLiteral("[BatchEdit]")); }

private:
    LogCapture m_log;
};

} // namespace

// A slot ending in _data only fills a table of cases. Qt Test then runs the slot of the same name
// without the suffix once for each row, and every row gets a fresh Sheet.
class TestLightTableKeyboardEdit : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, so overlays and controllers
    // awaiting deletion do not carry over into the next one.
    void cleanup() { settle(); }

    void typedDigitOpensOverlay()
    {
        Sheet sheet;
        QVERIFY(sheet.show());
        sheet.select(kFiveCells, {0, 0});
        QTest::keyClick(&sheet.table, Qt::Key_5);

        QFrame *overlay = sheet.overlay();
        QVERIFY(overlay);
        QCOMPARE(overlay->parentWidget(), sheet.table.viewport());
        QCOMPARE(sheet.field()->text(), QStringLiteral("5"));
        // Five cells are selected, but the two in column 2 are read-only and are not counted.
        QCOMPARE(sheet.label()->text(), QStringLiteral("3 cellule(s) selectionnee(s)"));
        QCOMPARE(sheet.field()->placeholderText(), QStringLiteral("Tapez une valeur puis Entrée"));
        QCOMPARE(QApplication::focusWidget(), sheet.field());
        QCOMPARE(overlay->pos(), QPoint(8, 8));
        QCOMPARE(overlay->frameShape(), QFrame::StyledPanel);
        QCOMPARE(overlay->frameShadow(), QFrame::Raised);
        QCOMPARE(overlay->styleSheet(),
                 QStringLiteral("QFrame#LightTableBatchEditOverlay {  background: rgba(28, 28, 28, 220);  color: "
                                "white;  border: 1px solid rgba(255, 255, 255, 70);  border-radius: 4px;}QLabel { "
                                "color: white; }QLineEdit { background: white; color: black; padding: 3px 6px; "
                                "border-radius: 3px; }"));
        QCOMPARE(overlay->layout()->contentsMargins(), QMargins(8, 6, 8, 6));
        QCOMPARE(overlay->layout()->spacing(), 4);
        // The value waits for confirmation; the table did not start its own editor.
        QVERIFY(sheet.stored.isEmpty());
        QCOMPARE(sheet.text(0, 0), QStringLiteral("0,0"));
        QVERIFY(!sheet.table.editing());
        // The digit was taken before the table's handler saw it; otherwise the table would have
        // opened its own editor on (0,0).
        QVERIFY(sheet.table.keys.isEmpty());
    }

    void overlappingSelectionCountsCellsOnce()
    {
        Sheet sheet;
        QVERIFY(sheet.show());
        QItemSelectionModel *selection = sheet.table.selectionModel();
        // The two ranges share (0,0) and (0,1). Together they cover five cells, and without the
        // read-only (0,2) four targets remain. Counting range by range would give six editable
        // cells.
        selection->select(QItemSelection(sheet.model.index(0, 0), sheet.model.index(1, 1)),
                          QItemSelectionModel::Select);
        selection->select(QItemSelection(sheet.model.index(0, 0), sheet.model.index(0, 2)),
                          QItemSelectionModel::Select);
        selection->setCurrentIndex(sheet.model.index(0, 0), QItemSelectionModel::NoUpdate);
        QTest::keyClick(&sheet.table, Qt::Key_1);
        QVERIFY(sheet.label());
        QCOMPARE(sheet.label()->text(), QStringLiteral("4 cellule(s) selectionnee(s)"));
        QTest::keyClick(sheet.field(), Qt::Key_Return);
        // Values are offered row by row and by column within a row, whatever the order of
        // selection. A shared cell is offered once.
        QCOMPARE(sheet.stored, (QStringList{"0,0=1", "0,1=1", "1,0=1", "1,1=1"}));
    }

    void overlayTextsFollowTranslator()
    {
        FakeTranslator translator({{QStringLiteral("%1 cellule(s) selectionnee(s)"), QStringLiteral("%1 cell(s)")},
                                   {QStringLiteral("Tapez une valeur puis Entrée"), QStringLiteral("Type, Enter")}},
                                  "QObject");
        QCoreApplication::installTranslator(&translator);
        Sheet sheet;
        QVERIFY(sheet.show());
        sheet.select(kFiveCells, {0, 0});
        QTest::keyClick(&sheet.table, Qt::Key_5);
        QVERIFY(sheet.field());
        // Both texts are read while the translator is installed. It is removed before the
        // comparisons because a failing QCOMPARE leaves the function at once.
        const QString label = sheet.label()->text();
        const QString placeholder = sheet.field()->placeholderText();
        QCoreApplication::removeTranslator(&translator);
        // The number is filled in after translation, so the translated text must keep its %1.
        QCOMPARE(label, QStringLiteral("3 cell(s)"));
        QCOMPARE(placeholder, QStringLiteral("Type, Enter"));
    }

    // Keys in onTable are sent straight to the table even when the overlay is open, while inField
    // goes to the widget that has the focus, which is then the field.
    void typedKeysFillField_data()
    {
        QTest::addColumn<QList<QKeyCombination>>("onTable");
        QTest::addColumn<QString>("inField");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Shift+letter") << QList<QKeyCombination>{Qt::ShiftModifier | Qt::Key_A} << QString()
                                      << QStringLiteral("A");
        QTest::newRow("keypad digit") << QList<QKeyCombination>{Qt::KeypadModifier | Qt::Key_7} << QString()
                                      << QStringLiteral("7");
        // The field has the focus with "1" in it and the cursor behind it, so "25" is appended:
        // "125".
        QTest::newRow("typing goes on in the field") << QList<QKeyCombination>{Qt::Key_1} << QStringLiteral("25")
                                                     << QStringLiteral("125");
        // A key that arrives through the table starts the value anew, so 1 and then 2 give "2",
        // not "12".
        QTest::newRow("a key on the table replaces the text")
            << QList<QKeyCombination>{Qt::Key_1, Qt::Key_2} << QString() << QStringLiteral("2");
        QTest::newRow("Delete opens an empty field") << QList<QKeyCombination>{Qt::Key_Delete} << QString()
                                                     << QString();
        // The 4 opens the field and the Backspace empties it but leaves the overlay open, still
        // with three targets.
        QTest::newRow("Backspace clears the open field")
            << QList<QKeyCombination>{Qt::Key_4, Qt::Key_Backspace} << QString() << QString();
    }
    void typedKeysFillField()
    {
        QFETCH(QList<QKeyCombination>, onTable);
        QFETCH(QString, inField);
        QFETCH(QString, expected);
        Sheet sheet;
        QVERIFY(sheet.show());
        sheet.select(kFiveCells, {0, 0});
        for (const QKeyCombination key : onTable)
            press(&sheet.table, key);
        if (!inField.isEmpty())
            QTest::keyClicks(QApplication::focusWidget(), inField);
        QVERIFY(sheet.overlay());
        QCOMPARE(sheet.field()->text(), expected);
        QCOMPARE(sheet.label()->text(), QStringLiteral("3 cellule(s) selectionnee(s)"));
        // Keys that open or change the entry are consumed, also while the overlay is already open.
        QVERIFY(sheet.table.keys.isEmpty());
    }

    void overlayWidth_data()
    {
        QTest::addColumn<int>("viewport");
        QTest::addColumn<int>("width");
        // The expected widths are a third of the viewport held between 260 and 420. 600 / 3 = 200
        // is raised to 260, 783 / 3 = 261 and 900 / 3 = 300 stay, and 1500 / 3 = 500 is lowered to
        // 420.
        QTest::newRow("600") << 600 << 260;
        QTest::newRow("783") << 783 << 261;
        QTest::newRow("900") << 900 << 300;
        QTest::newRow("1262") << 1262 << 420;
        QTest::newRow("1500") << 1500 << 420;
    }
    void overlayWidth()
    {
        QFETCH(int, viewport);
        QFETCH(int, width);
        Sheet sheet;
        sheet.table.resize(viewport, 300);
        QVERIFY(sheet.show());
        // Guards the premise of the test: with a frame, headers or scroll bars the viewport would
        // be narrower than the table and the expected widths would not apply.
        QCOMPARE(sheet.table.viewport()->width(), viewport);
        sheet.select(kFiveCells);
        QTest::keyClick(&sheet.table, Qt::Key_5);
        QVERIFY(sheet.overlay());
        QCOMPARE(sheet.overlay()->width(), width);
        // Equal minimum and maximum mean that the width is fixed, so a layout cannot stretch the
        // overlay to a longer text.
        QCOMPARE(sheet.overlay()->minimumWidth(), width);
        QCOMPARE(sheet.overlay()->maximumWidth(), width);
    }

    void confirmStoresIntoTargets_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Cells>("refused");
        QTest::addColumn<bool>("column1Editable");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("line");
        QTest::newRow("Return, all taken")
            << int(Qt::Key_Return) << QStringLiteral("5") << Cells{} << true
            << QStringList{"0,0=5", "0,1=5", "1,0=5"}
            << QStringLiteral("[BatchEdit] QTableView selected= 3 applied= 3 ignored= 0 value= \"5\"");
        // The refused (0,1) is still in the stored list, because the owner notes it before
        // refusing. It shows in the log line as ignored= 1, and the cells after it are still
        // offered.
        QTest::newRow("Enter, second refused")
            << int(Qt::Key_Enter) << QStringLiteral("5") << Cells{{0, 1}} << true
            << QStringList{"0,0=5", "0,1=5", "1,0=5"}
            << QStringLiteral("[BatchEdit] QTableView selected= 3 applied= 2 ignored= 1 value= \"5\"");
        // Here (0,1) is never offered, as the edit test rejects column 1. It still counts in
        // selected= 3 and turns up as ignored= 1.
        QTest::newRow("edit test skips a column")
            << int(Qt::Key_Return) << QStringLiteral("7") << Cells{} << false << QStringList{"0,0=7", "1,0=7"}
            << QStringLiteral("[BatchEdit] QTableView selected= 3 applied= 2 ignored= 1 value= \"7\"");
        // The trailing spaces are removed before the value is offered and logged.
        QTest::newRow("value trimmed")
            << int(Qt::Key_Return) << QStringLiteral("8  ") << Cells{} << true
            << QStringList{"0,0=8", "0,1=8", "1,0=8"}
            << QStringLiteral("[BatchEdit] QTableView selected= 3 applied= 3 ignored= 0 value= \"8\"");
        // Confirming an empty field is not a cancellation: the three targets are each offered an
        // empty text and take it.
        QTest::newRow("empty field offers an empty text")
            << int(Qt::Key_Return) << QString() << Cells{} << true << QStringList{"0,0=", "0,1=", "1,0="}
            << QStringLiteral("[BatchEdit] QTableView selected= 3 applied= 3 ignored= 0 value= \"\"");
    }
    void confirmStoresIntoTargets()
    {
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(Cells, refused);
        QFETCH(bool, column1Editable);
        QFETCH(QStringList, stored);
        QFETCH(QString, line);
        Sheet sheet;
        sheet.refused = refused;
        if (!column1Editable)
            sheet.install([](const QModelIndex &index) { return index.column() != 1; });
        QVERIFY(sheet.show());
        sheet.select(kFiveCells, {0, 0});
        // An empty value cannot be typed, so Delete opens the empty field. Otherwise the first
        // character goes to the table and opens the overlay, and the rest goes to the field that
        // then has the focus.
        if (typed.isEmpty())
            QTest::keyClick(&sheet.table, Qt::Key_Delete);
        else
            QTest::keyClicks(&sheet.table, typed.left(1));
        if (typed.size() > 1)
            QTest::keyClicks(QApplication::focusWidget(), typed.mid(1));
        QVERIFY(sheet.field());

        // Created after the overlay has opened, so that the comparison below expects exactly the
        // one line of the confirmation.
        LightDebugLines log;
        QTest::keyClick(sheet.field(), Qt::Key(key));

        QCOMPARE(sheet.stored, stored);
        QCOMPARE(log.batchLines(), QStringList{line});
        for (const Cell &cell : Cells{{0, 0}, {0, 1}, {1, 0}}) {
            const QString entry = QStringLiteral("%1,%2=").arg(cell.first).arg(cell.second);
            // A target holds the new value only if it was offered and not refused. With (0,1)
            // refused it was offered but keeps "0,1"; with column 1 barred it has no entry at all
            // and also keeps its text.
            const bool taken = !refused.contains(cell) && !sheet.stored.filter(entry).isEmpty();
            QCOMPARE(sheet.text(cell.first, cell.second),
                     taken ? typed.trimmed() : QStringLiteral("%1,%2").arg(cell.first).arg(cell.second));
        }
        // Read-only and unselected cells are left alone.
        QCOMPARE(sheet.text(0, 2), QStringLiteral("0,2"));
        QCOMPARE(sheet.text(1, 1), QStringLiteral("1,1"));
        QVERIFY(!sheet.overlay());
        QCOMPARE(QApplication::focusWidget(), &sheet.table);
        // Return and Enter leave the current cell where it was. Only Tab moves it.
        QCOMPARE(sheet.table.currentIndex(), sheet.model.index(0, 0));
        QVERIFY(sheet.table.keys.isEmpty());
    }

    void confirmWithoutApplyFunctionIgnoresAll()
    {
        Sheet sheet;
        // Replaces the sheet's controller by one without an apply function. Confirming must then
        // count the three targets as ignored instead of calling an empty function.
        installLightTableKeyboardEditController(&sheet.table, {}, {});
        QVERIFY(sheet.show());
        sheet.select(kFiveCells, {0, 0});
        QTest::keyClick(&sheet.table, Qt::Key_3);
        QVERIFY(sheet.field());
        LightDebugLines log;
        QTest::keyClick(sheet.field(), Qt::Key_Return);
        QCOMPARE(log.batchLines(),
                 QStringList{"[BatchEdit] QTableView selected= 3 applied= 0 ignored= 3 value= \"3\""});
        QCOMPARE(sheet.text(0, 0), QStringLiteral("0,0"));
        QVERIFY(!sheet.overlay());
    }

    // The targets in order are (0,0), (0,1), (1,0). A current cell that is one of them moves to
    // its successor, and the last stays put without wrapping round.
    void tabMovesToNextTarget_data()
    {
        QTest::addColumn<Cell>("current");
        QTest::addColumn<Cell>("next");
        QTest::newRow("first target") << Cell{0, 0} << Cell{0, 1};
        QTest::newRow("middle target") << Cell{0, 1} << Cell{1, 0};
        QTest::newRow("last target stays") << Cell{1, 0} << Cell{1, 0};
        // (1,2) lies behind the last target, yet the next cell is the first one: what counts is
        // whether the current cell is a target, not where it lies.
        QTest::newRow("read-only selected cell") << Cell{1, 2} << Cell{0, 0};
        QTest::newRow("unselected cell") << Cell{3, 1} << Cell{0, 0};
    }
    void tabMovesToNextTarget()
    {
        QFETCH(Cell, current);
        QFETCH(Cell, next);
        Sheet sheet;
        QVERIFY(sheet.show());
        sheet.select(kFiveCells, current);
        QTest::keyClick(&sheet.table, Qt::Key_4);
        QVERIFY(sheet.field());
        QTest::keyClick(sheet.field(), Qt::Key_Tab);

        // Tab stores into all targets like Return does, and only then differs by moving the
        // current cell.
        QCOMPARE(sheet.stored, (QStringList{"0,0=4", "0,1=4", "1,0=4"}));
        QCOMPARE(sheet.table.currentIndex(), sheet.model.index(next.first, next.second));
        QVERIFY(!sheet.overlay());
        QCOMPARE(QApplication::focusWidget(), &sheet.table);
    }

    void escapeClosesWithoutStoring_data()
    {
        QTest::addColumn<bool>("onTable");
        QTest::newRow("in the field") << false;
        QTest::newRow("on the table") << true;
    }
    void escapeClosesWithoutStoring()
    {
        QFETCH(bool, onTable);
        Sheet sheet;
        QVERIFY(sheet.show());
        sheet.select(kFiveCells, {0, 0});
        QTest::keyClick(&sheet.table, Qt::Key_9);
        QVERIFY(sheet.field());
        // The cast gives both branches the common type QWidget *. The same result is expected
        // whether the key reaches the field or the table.
        QTest::keyClick(onTable ? static_cast<QWidget *>(&sheet.table) : sheet.field(), Qt::Key_Escape);
        QVERIFY(!sheet.overlay());
        QVERIFY(sheet.stored.isEmpty());
        QCOMPARE(sheet.text(0, 0), QStringLiteral("0,0"));
        QCOMPARE(QApplication::focusWidget(), &sheet.table);
        // Closed, a confirmation key finds nothing to store.
        QTest::keyClick(&sheet.table, Qt::Key_Return);
        QVERIFY(sheet.stored.isEmpty());
    }

    void confirmOnTableWhileOpen()
    {
        Sheet sheet;
        QVERIFY(sheet.show());
        sheet.select(kFiveCells, {0, 0});
        QTest::keyClick(&sheet.table, Qt::Key_6);
        QVERIFY(sheet.field());
        // Sent to the table although the field has the focus. While the overlay is open the key
        // confirms it instead of reaching the table's handler.
        QTest::keyClick(&sheet.table, Qt::Key_Enter);
        QCOMPARE(sheet.stored, (QStringList{"0,0=6", "0,1=6", "1,0=6"}));
        QVERIFY(!sheet.overlay());
        QVERIFY(sheet.table.keys.isEmpty());
    }

    void keysPassedToTable_data()
    {
        QTest::addColumn<Cells>("selection");
        QTest::addColumn<QKeyCombination>("key");
        QTest::newRow("Ctrl+A") << kFiveCells << (Qt::ControlModifier | Qt::Key_A);
        QTest::newRow("Ctrl+C") << kFiveCells << (Qt::ControlModifier | Qt::Key_C);
        QTest::newRow("Alt+letter") << kFiveCells << (Qt::AltModifier | Qt::Key_X);
        QTest::newRow("arrow") << kFiveCells << QKeyCombination(Qt::Key_Down);
        // Return, Enter and Tab belong to the controller only while an overlay is open. Without
        // one they must reach the table.
        QTest::newRow("Return without overlay") << kFiveCells << QKeyCombination(Qt::Key_Return);
        QTest::newRow("Enter without overlay") << kFiveCells << QKeyCombination(Qt::Key_Enter);
        QTest::newRow("Tab without overlay") << kFiveCells << QKeyCombination(Qt::Key_Tab);
        // Two cells are selected but neither is editable, so there is no target, no overlay opens
        // and the key is left to the table.
        QTest::newRow("digit over read-only cells") << Cells{{0, 2}, {1, 2}} << QKeyCombination(Qt::Key_5);
        QTest::newRow("Delete over read-only cells") << Cells{{0, 2}, {1, 2}} << QKeyCombination(Qt::Key_Delete);
    }
    void keysPassedToTable()
    {
        QFETCH(Cells, selection);
        QFETCH(QKeyCombination, key);
        Sheet sheet;
        QVERIFY(sheet.show());
        sheet.select(selection, selection.first());
        press(&sheet.table, key);
        // Compares the modifiers as well, and allows the key to arrive just once.
        QCOMPARE(sheet.table.keys, QList<QKeyCombination>{key});
        QVERIFY(!sheet.overlay());
        QVERIFY(sheet.stored.isEmpty());
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column)
                QCOMPARE(sheet.text(row, column), QStringLiteral("%1,%2").arg(row).arg(column));
        }
    }

    // A selection made elsewhere and shown in the table is never a target:
    // a value typed reaches the cells the operator selected in the table,
    // and a key over one such cell opens the table's own editor on the
    // current cell.
    void selectionMadeElsewhereIsNoTarget_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("stored"); // empty: the table's own editor opened

        // In the cases with an empty list at most one editable cell is the operator's. One cell is
        // not a batch, so the key goes to the table's own editor even though many cells look
        // selected.
        QTest::newRow("rows shown, current cell") << QStringList{"program:0,1,2,3"} << QStringList{};
        QTest::newRow("one cell clicked, rows shown after")
            << QStringList{"click:3,1", "program:0,1,2"} << QStringList{};
        QTest::newRow("a shown cell clicked") << QStringList{"program:1,2", "click:1,1"} << QStringList{};
        QTest::newRow("rows shown again after the click")
            << QStringList{"program:1,2", "click:1,1", "program:1,2"} << QStringList{};
        // Showing the rows again does not drop the two cells the operator took before and after:
        // (0,0) and (3,1) stay the only targets.
        QTest::newRow("Ctrl+clicks among shown rows")
            << QStringList{"click:0,0", "program:1,2", "ctrl:3,1", "program:1,2"} << QStringList{"0,0=5", "3,1=5"};
        // The Ctrl+click takes (1,0) out of the selection. Having been clicked does not make it a
        // target, so only (0,0) and (3,0) are left.
        QTest::newRow("Ctrl+click takes a shown cell away")
            << QStringList{"click:0,0", "ctrl:3,0", "program:1,2", "ctrl:1,0"} << QStringList{"0,0=5", "3,0=5"};
        // The first Ctrl+click takes the shown (1,1) out, the second selects it again, and this
        // time it is the operator's.
        QTest::newRow("Ctrl+click twice on a shown cell takes it")
            << QStringList{"program:1,2", "click:0,1", "program:1,2", "ctrl:1,1", "ctrl:1,1"}
            << QStringList{"0,1=5", "1,1=5"};
        // The dragged cells of rows 1 and 2 were shown before and are shown again afterwards. They
        // remain the operator's, as the drag selected them.
        QTest::newRow("drag across shown rows")
            << QStringList{"program:1,2", "drag:0,0-3,0", "program:1,2"}
            << QStringList{"0,0=5", "1,0=5", "2,0=5", "3,0=5"};
        QTest::newRow("Shift+click range")
            << QStringList{"click:0,1", "shift:3,1", "program:2"} << QStringList{"0,1=5", "1,1=5", "2,1=5", "3,1=5"};
        // Ctrl+A makes all twelve cells the operator's, also those of the shown row 1. Without the
        // read-only column 2 there are 4 x 2 = 8 targets.
        QTest::newRow("select all")
            << QStringList{"program:1", "all"}
            << QStringList{"0,0=5", "0,1=5", "1,0=5", "1,1=5", "2,0=5", "2,1=5", "3,0=5", "3,1=5"};
        // Forgetting leaves the cells selected but no longer the operator's, so no target is left.
        QTest::newRow("forgotten") << QStringList{"click:0,0", "ctrl:3,1", "forget", "program:1,2"} << QStringList{};
    }
    void selectionMadeElsewhereIsNoTarget()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, stored);
        Sheet sheet;
        QVERIFY(sheet.show());
        // Gives the table's own editor an editable cell to open on in the case where no click sets
        // the current cell.
        sheet.table.setCurrentIndex(sheet.model.index(1, 1));
        runSteps(sheet, steps);
        // With a single selected cell the table's own editor would open anyway, and the cases with
        // an empty list would prove nothing.
        QVERIFY(sheet.table.selectionModel()->selectedIndexes().size() > 1);
        // A click on a selected cell opens its editor once no double click
        // can follow: the operator types after that.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QApplication::setActiveWindow(&sheet.table);
        // A click may already have opened the table's editor. Giving the focus back to the table
        // would take it from that editor, so the digit goes to whichever widget has the focus.
        if (!sheet.table.editing())
            sheet.table.setFocus();

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
        if (stored.isEmpty()) {
            QVERIFY(!sheet.overlay());
            QVERIFY(sheet.table.editing());
            QVERIFY(sheet.stored.isEmpty());
            return;
        }
        QVERIFY(sheet.overlay());
        QCOMPARE(sheet.label()->text(), QStringLiteral("%1 cellule(s) selectionnee(s)").arg(stored.size()));
        QTest::keyClick(sheet.field(), Qt::Key_Return);
        QCOMPARE(sheet.stored, stored);
    }

    // Cells kept for the operator across a refill: those still selected.
    void operatorCellsKeptAcrossARefill()
    {
        Sheet sheet;
        QVERIFY(sheet.show());
        // The operator holds (0,0) and (1,0); rows 2 and 3 are only shown.
        runSteps(sheet, {"click:0,0", "ctrl:1,0", "program:2,3"});
        // The owner refills: rows 0 and 1 swap, row 2 is no longer selected.
        const QModelIndexList kept{sheet.model.index(1, 0), sheet.model.index(0, 0), sheet.model.index(3, 1),
                                   sheet.model.index(2, 2)};
        selectForProgram(&sheet.table, QItemSelection(sheet.model.index(0, 0), sheet.model.index(1, 2)),
                         QItemSelectionModel::ClearAndSelect);
        // Must come after the new selection is set, because the list is reduced to the cells
        // selected by then: (3,1) and (2,2) are not, and drop out.
        keepOperatorSelection(&sheet.table, kept);
        QModelIndexList cells = operatorSelectedIndexes(&sheet.table);
        // The order of the returned cells is not part of the test, so they are sorted by row and
        // column before the comparison.
        std::sort(cells.begin(), cells.end());
        QCOMPARE(cells, (QModelIndexList{sheet.model.index(0, 0), sheet.model.index(1, 0)}));
    }

    // A table that never showed a selection made elsewhere: every selected
    // cell is the operator's.
    void everySelectedCellWithoutSelectionMadeElsewhere()
    {
        Sheet sheet;
        sheet.select(kFiveCells);
        // All five cells are returned, the two read-only ones included: editability is not looked
        // at here, only when the targets are chosen.
        QCOMPARE(operatorSelectedIndexes(&sheet.table).size(), kFiveCells.size());
        QVERIFY(operatorSelectedIndexes(nullptr).isEmpty());
    }

    void selectAllReachesTable()
    {
        Sheet sheet;
        QVERIFY(sheet.show());
        sheet.select(kFiveCells, {0, 0});
        QTest::keyClick(&sheet.table, Qt::Key_A, Qt::ControlModifier);
        // Four rows of three cells. The read-only ones are selected too.
        QCOMPARE(sheet.table.selectionModel()->selectedIndexes().size(), 12);
    }

    void singleCellUsesTableEditor()
    {
        Sheet sheet;
        QVERIFY(sheet.show());
        sheet.select({{2, 1}}, {2, 1});
        QTest::keyClick(&sheet.table, Qt::Key_X);
        QVERIFY(!sheet.overlay());
        QVERIFY(sheet.table.editing());
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        // The key both opens the editor and becomes its text, in place of "2,1".
        QCOMPARE(editor->text(), QStringLiteral("x"));
        QVERIFY(sheet.stored.isEmpty());
    }

    void tableWidgetTakesBatchValue()
    {
        QTableWidget table(3, 2);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 2; ++column)
                table.setItem(row, column, new QTableWidgetItem(QStringLiteral("-")));
        }
        configureBatchEditTable(&table, QAbstractItemView::SelectItems);
        // The owner function writes through the widget's items here, which shows that the
        // controller works without a model of the owner's own.
        installLightTableKeyboardEditController(&table, [&table](const QModelIndex &index, const QVariant &value) {
            table.item(index.row(), index.column())->setText(value.toString());
            return true;
        });
        table.show();
        QApplication::setActiveWindow(&table);
        QVERIFY(QTest::qWaitForWindowActive(&table));
        table.setFocus();
        // The range is given as top, left, bottom, right: rows 0 to 2 of column 1.
        table.setRangeSelected(QTableWidgetSelectionRange(0, 1, 2, 1), true);
        // Sent to the viewport and not to the table, so a key arriving there must open the overlay
        // as well. The field then holds "F", and "ULL" completes it.
        press(table.viewport(), Qt::ShiftModifier | Qt::Key_F);
        auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("ULL"));
        QTest::keyClick(field, Qt::Key_Return);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(table.item(row, 1)->text(), QStringLiteral("FULL"));
            QCOMPARE(table.item(row, 0)->text(), QStringLiteral("-"));
        }
    }

    void configureSetsSelectionAndTriggers()
    {
        QTableView view;
        // Both settings start from values that differ from the expected ones, so the checks fail
        // if the call does not change them.
        view.setSelectionMode(QAbstractItemView::SingleSelection);
        view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        configureBatchEditTable(&view, QAbstractItemView::SelectRows);
        QCOMPARE(view.selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
        // 30 = 2 + 4 + 8 + 16: double click, click on a selected cell, edit key and any key. The
        // trigger with value 1, a mere change of the current cell, must stay out, or moving about
        // would open editors.
        QCOMPARE(int(view.editTriggers()), 30);
        // A null table must be accepted by both functions. The test passes if the calls return.
        configureBatchEditTable(nullptr, QAbstractItemView::SelectItems);
        installLightTableKeyboardEditController(nullptr, [](const QModelIndex &, const QVariant &) { return true; });
    }

    void secondInstallReplacesController()
    {
        Sheet sheet;
        QVERIFY(sheet.show());
        sheet.select(kFiveCells, {0, 0});
        QTest::keyClick(&sheet.table, Qt::Key_5);
        QVERIFY(sheet.overlay());

        QStringList second;
        installLightTableKeyboardEditController(&sheet.table, [&second](const QModelIndex &index, const QVariant &v) {
            second.append(QStringLiteral("%1,%2=%3").arg(index.row()).arg(index.column()).arg(v.toString()));
            return true;
        });
        // The earlier entry closes with its controller.
        QVERIFY(!sheet.overlay());
        // The replaced controller may still await its deletion, so it is counted only after the
        // pending deletions have run.
        settle();
        QCOMPARE(sheet.controllers().size(), 1);

        QTest::keyClick(&sheet.table, Qt::Key_2);
        QVERIFY(sheet.field());
        QCOMPARE(sheet.field()->text(), QStringLiteral("2"));
        QTest::keyClick(sheet.field(), Qt::Key_Return);
        // Only the second owner function is called; the first one must not hear of the value at
        // all.
        QVERIFY(sheet.stored.isEmpty());
        QCOMPARE(second, (QStringList{"0,0=2", "0,1=2", "1,0=2"}));
    }

    void destroyedControllerClosesOverlay()
    {
        Sheet sheet;
        QVERIFY(sheet.show());
        sheet.select(kFiveCells, {0, 0});
        QTest::keyClick(&sheet.table, Qt::Key_5);
        // The guarded pointer turns null when the frame is deleted, which tells a deleted overlay
        // from one that is merely hidden.
        QPointer<QFrame> overlay = sheet.overlay();
        QVERIFY(overlay);
        QCOMPARE(sheet.controllers().size(), 1);
        // Two effects are checked apart: the overlay is out of sight at once, while its deletion
        // may have to wait for settle().
        delete sheet.controllers().first();
        QVERIFY(!sheet.overlay());
        settle();
        QVERIFY(!overlay);
        // Keys reach the table again.
        QTest::keyClick(&sheet.table, Qt::Key_Down);
        QCOMPARE(sheet.table.keys.size(), 1);
    }

    void tableDestroyedWithOverlayOpen()
    {
        // Held by pointer so that the sheet can be destroyed in the middle of the test, with the
        // entry still open.
        auto sheet = std::make_unique<Sheet>();
        QVERIFY(sheet->show());
        sheet->select(kFiveCells, {0, 0});
        QTest::keyClick(&sheet->table, Qt::Key_5);
        QPointer<QLineEdit> field = sheet->field();
        QVERIFY(field);
        // The overlay lives under the table's viewport, so it goes with the table. No controller
        // may touch it or the table afterwards, also not while settle() runs what was still
        // pending.
        sheet.reset();
        settle();
        QVERIFY(!field);
    }
};

// The .moc file included below holds the meta-object code of the test class. It is needed because
// a class with Q_OBJECT is defined in this source file and not in a header.
ORV_TEST_MAIN(TestLightTableKeyboardEdit)
#include "tst_lighttablekeyboardedit.moc"
