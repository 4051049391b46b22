/*
 * Drives a ProgrammerWindow from both sides: levels are written to the programmer and read back
 * from the table, and cells, buttons and the fade field are operated and the effect is read from
 * the programmer. WindowRig wires a window to its own patch, programmer and selection, so tests
 * share no levels. User actions reach the programmer at once, while most changes in the programmer
 * reach the rows only when the event loop runs. That is why tests call settle() between writing a
 * level and looking at, selecting or editing cells.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "RenderRig.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightCueState.h"
#include "lightwindows/programmer/ProgrammerWindow.h"

#include <QClipboard>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

using namespace Orvalis::Light;

namespace {

// Parameter names are lower-cased in an entry's key, so these two appear below as "w1::dimmer" and
// "w1::pan".
const QString kDimmer = QStringLiteral("Dimmer");
const QString kPan = QStringLiteral("Pan");
// The origin the window puts on levels it writes itself. The rig writes with "Test" instead, so an
// entry's origin tells which side wrote it last.
const QString kOrigin = QStringLiteral("ProgrammerWindow");

// A window on its own patch (washes w1, w2, LED bar), programmer and
// selection, with the programmer's entries written at once.
struct WindowRig
{
    // Members are destroyed in reverse order, so the window, declared last, goes first, while the
    // patch, programmer and selection whose addresses it was given still exist. Keep it last.
    LightPatch patch;
    LightProgrammer programmer;
    LightSelectionManager selection;
    ProgrammerWindow window;

    WindowRig()
    {
        fillRig(patch);
        programmer.setPatch(&patch);
        selection.setPatch(&patch);
        window.setProgrammer(&programmer);
        window.setPatch(&patch);
        window.setSelectionManager(&selection);
    }

    void set(const QString &fixture, const QString &parameter, double level)
    {
        // The immediate call sets the level without a fade, so a test can compare the exact value
        // straight away.
        programmer.setParameterImmediate(fixture, parameter, level, QStringLiteral("Test"));
    }
    // Rows are rebuilt when control is back in the event loop.
    void settle() { QCoreApplication::processEvents(); }

    QTableWidget *table() const { return window.findChild<QTableWidget *>(QStringLiteral("programmerTable")); }
    QLabel *label(const char *name) const { return window.findChild<QLabel *>(QLatin1String(name)); }
    QPushButton *button(const char *name) const { return window.findChild<QPushButton *>(QLatin1String(name)); }
    QDoubleSpinBox *fadeField() const { return window.findChild<QDoubleSpinBox *>(QStringLiteral("programmerFadeField")); }
    QString cell(int row, int column) const
    {
        const QTableWidgetItem *item = table()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    double level(const QString &fixture, const QString &parameter) const
    {
        return programmer.parameterValue(fixture, parameter);
    }

    // Needed only by tests that type through the focus widget, since that exists only in an active
    // window. Returns false if the window does not become active in time, so callers wrap it in
    // QVERIFY.
    bool show()
    {
        window.resize(1200, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    // Selects exactly the given (row, column) pairs. Rows are rebuilt or refilled after a change,
    // which drops the selection, so call settle() before this and not between this and the click
    // that uses it.
    void selectCells(const QList<QPair<int, int>> &cells)
    {
        QTableWidget *t = table();
        t->clearSelection();
        for (const auto &cell : cells)
            t->selectionModel()->select(t->model()->index(cell.first, cell.second), QItemSelectionModel::Select);
        // The first pair becomes the current cell. NoUpdate moves the current cell without
        // touching the selection just made.
        if (!cells.isEmpty())
            t->selectionModel()->setCurrentIndex(t->model()->index(cells.first().first, cells.first().second),
                                                 QItemSelectionModel::NoUpdate);
    }
};

} // namespace

class TestProgrammerWindow : public QObject
{
    Q_OBJECT
private slots:
    void emptyProgrammerHidesTheTable()
    {
        WindowRig rig;
        QCOMPARE(rig.window.objectName(), QStringLiteral("ProgrammerWindow"));
        QCOMPARE(rig.label("programmerEmptyLabel")->text(), QStringLiteral("Programmer vide"));
        // The window is never shown here, so isVisible() would be false for all its children.
        // isHidden() still tells which of them the window itself has hidden.
        QVERIFY(!rig.label("programmerEmptyLabel")->isHidden());
        QVERIFY(rig.table()->isHidden());
        QCOMPARE(rig.table()->columnCount(), 16);

        rig.set(QStringLiteral("w1"), kDimmer, 0.5);
        rig.settle();
        QVERIFY(rig.label("programmerEmptyLabel")->isHidden());
        QVERIFY(!rig.table()->isHidden());
        QCOMPARE(rig.table()->rowCount(), 1);
    }

    void levelText_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("text");
        // Levels run from 0 to 1 and are shown as whole percents, rounded to the nearest: 0.456 is
        // 45.6 and shows as 46. Cutting off the decimals would give 45.
        QTest::newRow("rounded") << 0.456 << "46 %";
        // A half rounds up, so a very low level that is not zero still shows as 1 % and not as 0
        // %.
        QTest::newRow("half a percent") << 0.005 << "1 %";
        QTest::newRow("zero") << 0.0 << "0 %";
        QTest::newRow("full") << 1.0 << "100 %";
    }
    void levelText()
    {
        QFETCH(double, level);
        WindowRig rig;
        rig.set(QStringLiteral("w1"), kDimmer, level);
        rig.settle();
        QTEST(rig.cell(0, ProgrammerWindow::ValueColumn), "text");
    }

    void rowsShowThePatch()
    {
        WindowRig rig;
        rig.set(QStringLiteral("w2"), kPan, 1.0);
        rig.set(QStringLiteral("w1"), kDimmer, 0.5);
        // An entry for a fixture the patch does not know. It goes in through replaceEntries() with
        // its own name filled in, because no patch can supply one.
        ProgrammerEntry ghost;
        ghost.fixtureUuid = QStringLiteral("ghost");
        ghost.fixtureName = QStringLiteral("Ghost");
        ghost.parameterName = kDimmer;
        QList<ProgrammerEntry> entries = rig.programmer.entries();
        entries.append(ghost);
        rig.programmer.replaceEntries(entries);
        rig.settle();

        QCOMPARE(rig.table()->rowCount(), 3);
        // Rows follow the programmer's own order.
        QHash<QString, int> rowOf;
        // The tooltip of the fixture cell holds the fixture's uuid while its text is a display
        // name, so the tooltip is what identifies a row.
        for (int row = 0; row < 3; ++row)
            rowOf.insert(rig.table()->item(row, ProgrammerWindow::FixtureColumn)->toolTip(), row);
        // The expected order is read from the programmer and not written down here, so the test
        // holds whatever order the programmer keeps its entries in.
        QStringList order;
        for (const ProgrammerEntry &entry : rig.programmer.entries())
            order << entry.fixtureUuid;
        QCOMPARE(order.indexOf(QStringLiteral("ghost")), rowOf.value(QStringLiteral("ghost"), -1));
        QCOMPARE(order.indexOf(QStringLiteral("w1")), rowOf.value(QStringLiteral("w1"), -1));
        QCOMPARE(order.indexOf(QStringLiteral("w2")), rowOf.value(QStringLiteral("w2"), -1));
        const int ghostRow = rowOf.value(QStringLiteral("ghost"));
        const int w1 = rowOf.value(QStringLiteral("w1"));
        const int w2 = rowOf.value(QStringLiteral("w2"));
        QCOMPARE(rig.cell(ghostRow, ProgrammerWindow::FixtureColumn), QStringLiteral("Ghost"));
        // w2's Pan: user number, 16-bit channels at address 11.
        QCOMPARE(rig.cell(w2, ProgrammerWindow::FixtureColumn), QStringLiteral("w2"));
        QCOMPARE(rig.cell(w2, ProgrammerWindow::FixtureIdColumn), QStringLiteral("2"));
        // These columns show absolute channels. The fixture starts at 11 and Pan lies one channel
        // further, so its coarse part is 12 and its fine part 13.
        QCOMPARE(rig.cell(w2, ProgrammerWindow::CoarseColumn), QStringLiteral("12"));
        QCOMPARE(rig.cell(w2, ProgrammerWindow::FineColumn), QStringLiteral("13"));
        QCOMPARE(rig.cell(w2, ProgrammerWindow::AddressColumn), QStringLiteral("11"));
        // Full level in both resolutions: 1.0 gives the largest 8-bit value, 255, and the largest
        // 16-bit value, 65535.
        QCOMPARE(rig.cell(w2, ProgrammerWindow::Dmx8Column), QStringLiteral("255"));
        QCOMPARE(rig.cell(w2, ProgrammerWindow::Dmx16Column), QStringLiteral("65535"));
        // Dimmer has a single channel on this fixture, so there is no fine channel to show.
        QCOMPARE(rig.cell(w1, ProgrammerWindow::FineColumn), QStringLiteral("N/A"));
        // Unpatched: shown as held, with the patch's reason.
        QCOMPARE(rig.cell(ghostRow, ProgrammerWindow::FixtureIdColumn), QStringLiteral("-"));
        QCOMPARE(rig.cell(ghostRow, ProgrammerWindow::CoarseColumn), QStringLiteral("N/A"));
        QVERIFY(!rig.cell(ghostRow, ProgrammerWindow::ErrorColumn).isEmpty());
        QVERIFY(rig.cell(w1, ProgrammerWindow::ErrorColumn).isEmpty());

        // Only the level is editable; "Active" is a bare check box.
        for (int column = 0; column < ProgrammerWindow::ColumnCount; ++column) {
            // Row 1 stands for the others. The check-box column is compared with its exact flags,
            // which leave out ItemIsEditable, so a double click there cannot open a text editor.
            const Qt::ItemFlags flags = rig.table()->item(1, column)->flags();
            if (column == ProgrammerWindow::ActiveColumn)
                QCOMPARE(flags, Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            else
                QCOMPARE(bool(flags & Qt::ItemIsEditable), column == ProgrammerWindow::ValueColumn);
        }
    }

    void inactiveRowIsGreyUntilTicked()
    {
        WindowRig rig;
        rig.set(QStringLiteral("w1"), kDimmer, 0.5);
        // Making an entry inactive keeps it in the programmer with its level, so its row stays in
        // the table and only its look changes.
        rig.programmer.setEntryActive(QStringLiteral("w1"), kDimmer, false);
        rig.settle();
        QTableWidget *table = rig.table();
        for (int column = 0; column < ProgrammerWindow::ColumnCount; ++column)
            QCOMPARE(table->item(0, column)->foreground().color(), QColor(QStringLiteral("#777777")));
        QCOMPARE(table->item(0, ProgrammerWindow::ActiveColumn)->checkState(), Qt::Unchecked);

        table->item(0, ProgrammerWindow::ActiveColumn)->setCheckState(Qt::Checked);
        // Checked before settle(): the tick is written to the programmer directly, and only the
        // repaint of the row waits for the event loop.
        QVERIFY(rig.programmer.entry(QStringLiteral("w1"), kDimmer).active);
        rig.settle();
        QCOMPARE(table->item(0, ProgrammerWindow::ActiveColumn)->checkState(), Qt::Checked);
        // NoBrush means that no colour is set on the item. The grey has to be taken off again, not
        // replaced by a fixed colour, so that the row follows the palette.
        QCOMPARE(table->item(0, ProgrammerWindow::FixtureColumn)->foreground().style(), Qt::NoBrush);
    }

    // The entry starts at 0.3, so a row that expects 0.3 says that the text is refused and the
    // level stays. The other rows give percents: "75" becomes 0.75.
    void typedLevel_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("level");
        QTest::newRow("number") << "75" << 0.75;
        QTest::newRow("with percent") << "75 %" << 0.75;
        // The percent sign is dropped wherever it stands, so "7%5" reads as 75.
        QTest::newRow("percent inside") << "7%5" << 0.75;
        // The text is parsed as a floating-point number, so "1e1" is 10 percent, a level of 0.1.
        QTest::newRow("exponent") << "1e1" << 0.1;
        // Numbers outside 0 to 100 are accepted and clamped, unlike text that is no number, which
        // writes nothing: 150 gives 1.0 and -10 gives 0.0.
        QTest::newRow("above full") << "150" << 1.0;
        QTest::newRow("negative") << "-10" << 0.0;
        QTest::newRow("word") << "abc" << 0.3;
        QTest::newRow("blank") << " " << 0.3;
    }
    void typedLevel()
    {
        QFETCH(QString, typed);
        QFETCH(double, level);
        WindowRig rig;
        rig.set(QStringLiteral("w1"), kDimmer, 0.3);
        rig.settle();
        // Created after the starting level was written, so it counts only what the edit causes.
        QSignalSpy writes(&rig.programmer, &LightProgrammer::entryChanged);
        // Setting the item's text raises the table's change signal, as committing a cell editor
        // does, so the window handles it like a typed edit.
        rig.table()->item(0, ProgrammerWindow::ValueColumn)->setText(typed);
        QCOMPARE(rig.level(QStringLiteral("w1"), kDimmer), level);
        if (level == 0.3) {
            QVERIFY(writes.isEmpty());
            QCOMPARE(rig.cell(0, ProgrammerWindow::ValueColumn), typed); // left for the operator to see
        } else {
            QCOMPARE(rig.programmer.entry(QStringLiteral("w1"), kDimmer).origin, kOrigin);
            rig.settle();
            // After the refresh the cell shows the stored level and not the typed text: "7%5"
            // turns into "75 %" and "150" into "100 %".
            QCOMPARE(rig.cell(0, ProgrammerWindow::ValueColumn),
                     QStringLiteral("%1 %").arg(qRound(level * 100)));
        }
    }

    // An edit in a level cell is applied to the other selected cells only if they are level cells
    // too. A selection in another column must not spread it.
    void editReachesTheSelectedCellsOfItsColumn_data()
    {
        QTest::addColumn<bool>("valueCells");
        QTest::newRow("three level cells") << true;
        QTest::newRow("cells of another column") << false;
    }
    void editReachesTheSelectedCellsOfItsColumn()
    {
        QFETCH(bool, valueCells);
        WindowRig rig;
        rig.set(QStringLiteral("w1"), kDimmer, 0.5);
        rig.set(QStringLiteral("w1"), kPan, 0.5);
        rig.set(QStringLiteral("w2"), kDimmer, 0.5);
        rig.settle();
        const int column = valueCells ? int(ProgrammerWindow::ValueColumn) : int(ProgrammerWindow::TypeColumn);
        // Rows 0 to 2 are w1 Dimmer, w1 Pan and w2 Dimmer. The edit below goes into row 1, the Pan
        // row.
        rig.selectCells({{0, column}, {1, column}, {2, column}});

        QSignalSpy writes(&rig.programmer, &LightProgrammer::entryChanged);
        rig.table()->item(1, ProgrammerWindow::ValueColumn)->setText(QStringLiteral("20"));
        // One write for each selected level, with the edited cell not written twice. With the type
        // column selected, only the edited row is written.
        QCOMPARE(writes.size(), valueCells ? 3 : 1);
        for (const QList<QVariant> &write : writes)
            QCOMPARE(write.at(0).value<ProgrammerEntry>().normalizedValue, 0.2);
        for (const ProgrammerEntry &entry : rig.programmer.entries()) {
            // With the type column selected, w1's Pan is the one entry that may change; the others
            // must keep both their 0.5 and their "Test" origin.
            const bool edited = valueCells || entry.key() == QStringLiteral("w1::pan");
            QCOMPARE(entry.normalizedValue, edited ? 0.2 : 0.5);
            QCOMPARE(entry.origin, edited ? kOrigin : QStringLiteral("Test"));
        }
    }

    // Typing over several selected level cells sets them all in one go. Besides percents, the
    // words FULL and ZERO are levels; any other word, such as "loud", leaves the starting 0.5
    // alone.
    void typedBatchOverSelectedLevels_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("level");
        QTest::newRow("full") << "FULL" << 1.0;
        QTest::newRow("zero") << "ZERO" << 0.0;
        QTest::newRow("percent") << "40%" << 0.4;
        QTest::newRow("not a level") << "loud" << 0.5;
    }
    void typedBatchOverSelectedLevels()
    {
        QFETCH(QString, typed);
        QFETCH(double, level);
        WindowRig rig;
        rig.set(QStringLiteral("w1"), kDimmer, 0.5);
        rig.set(QStringLiteral("w1"), kPan, 0.5);
        rig.set(QStringLiteral("w2"), kDimmer, 0.5);
        rig.settle();
        // The typing below goes through QApplication::focusWidget(), which is null while no window
        // of the application is active.
        QVERIFY(rig.show());
        rig.table()->setFocus();
        // Row 1, w1's Pan, lies between the two selected rows and is left out, to show that the
        // batch follows the selection and not a range of rows.
        rig.selectCells({{0, ProgrammerWindow::ValueColumn}, {2, ProgrammerWindow::ValueColumn}});

        // The first key goes to the table, which opens a line edit and moves the focus there. The
        // remaining keys must go to that field, so the text is sent in two parts.
        QTest::keyClicks(rig.table(), typed.left(1));
        auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(field);
        QTest::keyClicks(field, typed.mid(1));
        // Proves that the key which opened the field also landed in it: "40%" must not arrive as
        // "0%".
        QCOMPARE(field->text(), typed);
        QTest::keyClick(field, Qt::Key_Return);

        QCOMPARE(rig.level(QStringLiteral("w1"), kDimmer), level);
        QCOMPARE(rig.level(QStringLiteral("w2"), kDimmer), level);
        QCOMPARE(rig.level(QStringLiteral("w1"), kPan), 0.5);
        // For "loud" the expected level equals the starting one and nothing is written, so there
        // is no new origin to check.
        if (level != 0.5)
            QCOMPARE(rig.programmer.entry(QStringLiteral("w2"), kDimmer).origin, kOrigin);
        // Carries out deletions queued with deleteLater() while the rig still exists;
        // processEvents() alone would leave them pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void clearSelectedRemovesThoseRows()
    {
        WindowRig rig;
        rig.set(QStringLiteral("w1"), kDimmer, 0.5);
        rig.set(QStringLiteral("w1"), kPan, 0.5);
        rig.set(QStringLiteral("w2"), kDimmer, 0.5);
        rig.set(QStringLiteral("w2"), kPan, 0.5);
        rig.settle();
        // One cell is enough to mark its row, whatever its column. Rows 1 and 2 are w1 Pan and w2
        // Dimmer, so the first and last entries remain.
        rig.selectCells({{1, ProgrammerWindow::ParameterColumn}, {2, ProgrammerWindow::FixtureColumn}});
        rig.button("btnProgrammerClearSelected")->click();
        QStringList keys;
        for (const ProgrammerEntry &entry : rig.programmer.entries())
            keys << entry.key();
        QCOMPARE(keys, (QStringList{"w1::dimmer", "w2::pan"}));
        rig.settle();
        QCOMPARE(rig.table()->rowCount(), 2);
    }

    // The selected row only supplies the parameter name. Row 1 is w1's Pan, yet w2's Pan goes as
    // well; row 2 is w2's Dimmer, and w1's goes with it.
    void clearParameterClearsItOnEveryFixture_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("pan row") << 1 << QStringList{"w1::dimmer", "w2::dimmer"};
        QTest::newRow("dimmer row") << 2 << QStringList{"w1::pan", "w2::pan"};
    }
    void clearParameterClearsItOnEveryFixture()
    {
        QFETCH(int, row);
        WindowRig rig;
        rig.set(QStringLiteral("w1"), kDimmer, 0.5);
        rig.set(QStringLiteral("w1"), kPan, 0.5);
        rig.set(QStringLiteral("w2"), kDimmer, 0.5);
        rig.set(QStringLiteral("w2"), kPan, 0.5);
        rig.settle();
        rig.selectCells({{row, ProgrammerWindow::ValueColumn}});
        rig.button("btnProgrammerClearParameter")->click();
        QStringList keys;
        for (const ProgrammerEntry &entry : rig.programmer.entries())
            keys << entry.key();
        QTEST(keys, "left");
    }

    void clearParameterIgnoresABlankParameter()
    {
        WindowRig rig;
        rig.set(QStringLiteral("w1"), kDimmer, 0.5);
        rig.settle();
        // The button takes the parameter from the text of the row's cell. Blank text must clear
        // nothing; were the name taken from the entry, w1's Dimmer would be removed.
        rig.table()->item(0, ProgrammerWindow::ParameterColumn)->setText(QStringLiteral("  "));
        rig.selectCells({{0, ProgrammerWindow::ValueColumn}});
        rig.button("btnProgrammerClearParameter")->click();
        QCOMPARE(rig.programmer.entries().size(), 1);
    }

    void clearFixtureTakesEachFixtureOnce()
    {
        WindowRig rig;
        rig.set(QStringLiteral("w1"), kDimmer, 0.5);
        rig.set(QStringLiteral("w1"), kPan, 0.5);
        rig.set(QStringLiteral("w2"), kDimmer, 0.5);
        rig.settle();
        // Both selected rows belong to w1, so the window has to reduce them to one fixture before
        // it clears.
        rig.selectCells({{0, ProgrammerWindow::ValueColumn}, {1, ProgrammerWindow::ValueColumn}});
        QSignalSpy changes(&rig.programmer, &LightProgrammer::programmerChanged);
        rig.button("btnProgrammerClearFixture")->click();
        // A single change signal for two selected rows: w1 was cleared once. A second call for the
        // same fixture would be wasted work for listeners.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(rig.programmer.entries().size(), 1);
        QCOMPARE(rig.programmer.entries().first().key(), QStringLiteral("w2::dimmer"));
    }

    void fadeFieldAndProgrammerFadeAgree()
    {
        WindowRig rig;
        // The field counts in seconds and the programmer in whole milliseconds, so 2.5 becomes
        // 2500.
        rig.fadeField()->setValue(2.5);
        QCOMPARE(rig.programmer.fadeMs(), 2500);
        rig.programmer.setFadeMs(1234);
        rig.settle();
        // The field shows two decimals, so 1234 ms appears as 1.23. If the refresh passed that
        // value on like a user's change, the programmer would drop to 1230 ms and lose the 4.
        QCOMPARE(rig.fadeField()->value(), 1.23);
        QCOMPARE(rig.programmer.fadeMs(), 1234); // showing it wrote nothing back
        QCOMPARE(rig.fadeField()->suffix(), QStringLiteral(" s"));
    }

    // "2,5" typed in a locale that groups with "," is 2.5 s, not 25 s; so is
    // "2.5" where "." groups.
    void typedFadeTakesEitherDecimalSeparator_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        // The C locale groups thousands with a comma and German groups them with a point, so the
        // first and third rows are the ones where the typed mark is not the locale's decimal
        // separator.
        QTest::newRow("comma, C") << "C" << "2,5";
        QTest::newRow("point, C") << "C" << "2.5";
        QTest::newRow("point, German") << "de_DE" << "2.5";
        QTest::newRow("comma, German") << "de_DE" << "2,5";
    }
    void typedFadeTakesEitherDecimalSeparator()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        WindowRig rig;
        QDoubleSpinBox *field = rig.fadeField();
        // The locale is set on the field alone, so the application's default locale stays as it is
        // for the other tests.
        field->setLocale(QLocale(locale));
        // With the old value selected, the first typed character replaces it; otherwise the keys
        // would be added to the number already shown.
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(rig.programmer.fadeMs(), 2500);
    }

    // The label gives the current mode and the button the one a click leads to, so the two texts
    // always differ. Both must change on the same click.
    void blindToggleNamesTheOtherMode()
    {
        WindowRig rig;
        QLabel *mode = rig.label("programmerModeLabel");
        QPushButton *toggle = rig.button("btnProgrammerBlindToggle");
        QCOMPARE(mode->text(), QStringLiteral("LIVE"));
        QCOMPARE(toggle->text(), QStringLiteral("Switch to Blind"));
        toggle->click();
        QVERIFY(rig.programmer.blindMode());
        QCOMPARE(mode->text(), QStringLiteral("BLIND"));
        QVERIFY(mode->styleSheet().contains(QStringLiteral("#b36b00")));
        QCOMPARE(toggle->text(), QStringLiteral("Switch to Live"));
        toggle->click();
        QVERIFY(!rig.programmer.blindMode());
        QCOMPARE(mode->text(), QStringLiteral("LIVE"));
        QVERIFY(mode->styleSheet().contains(QStringLiteral("#1f7a1f")));
    }

    void copyJsonHoldsTheActiveEntries()
    {
        WindowRig rig;
        rig.set(QStringLiteral("w1"), kDimmer, 0.25);
        rig.set(QStringLiteral("w2"), kDimmer, 0.75);
        rig.set(QStringLiteral("w2"), kPan, 0.5);
        // Three entries, one of them inactive: the copied text may hold only the two active ones,
        // both Dimmers.
        rig.programmer.setEntryActive(QStringLiteral("w2"), kPan, false);
        // Empties the clipboard first, so that text left from before cannot pass for a copy.
        QApplication::clipboard()->clear();
        // No settle() comes before this click: the entries are taken from the programmer and not
        // from table rows, which may still be waiting for their refresh.
        rig.button("btnProgrammerCopyJson")->click();

        const QString text = QApplication::clipboard()->text();
        QVERIFY(!text.isEmpty());
        // The JSON is compact, so that it pastes as one line.
        QVERIFY(!text.contains(QLatin1Char('\n')));
        QJsonParseError error;
        const QJsonObject json = QJsonDocument::fromJson(text.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(json.value(QStringLiteral("name")).toString(), QStringLiteral("Programmer"));
        // The fallback of -1 tells a missing field from one that holds 0; a plain toInt() would
        // return 0 for both.
        QCOMPARE(json.value(QStringLiteral("fadeInMs")).toInt(-1), 0);
        QCOMPARE(json.value(QStringLiteral("fadeOutMs")).toInt(-1), 0);
        QCOMPARE(json.value(QStringLiteral("delayMs")).toInt(-1), 0);
        const QJsonArray entries = json.value(QStringLiteral("entries")).toArray();
        QCOMPARE(entries.size(), 2);
        const ProgrammerEntry first = ProgrammerEntry::fromJson(entries.at(0).toObject());
        const ProgrammerEntry second = ProgrammerEntry::fromJson(entries.at(1).toObject());
        QCOMPARE(first.key(), QStringLiteral("w1::dimmer"));
        QCOMPARE(first.normalizedValue, 0.25);
        QCOMPARE(second.key(), QStringLiteral("w2::dimmer"));
        QCOMPARE(second.normalizedValue, 0.75);
        // The copied object has the layout of a cue state, so LightCueState reads it back
        // directly.
        QCOMPARE(LightCueState::fromJson(json).entries.size(), 2);
        QCOMPARE(rig.programmer.entries().size(), 3); // copying changes nothing
    }

    void sendToCueHandsTheSnapshotToTheCallback()
    {
        WindowRig rig;
        rig.button("btnProgrammerRecordCue")->click(); // no callback: nothing

        QList<LightCueState> recorded;
        rig.window.setRecordCueCallback([&](const LightCueState &state) { recorded.append(state); });
        rig.button("btnProgrammerRecordCue")->click();
        QCOMPARE(recorded.size(), 1);
        QVERIFY(recorded.first().entries.isEmpty()); // the callback decides about an empty one

        rig.set(QStringLiteral("w1"), kDimmer, 0.5);
        // Again without settle(): the state is taken from the programmer at the time of the click,
        // so a level written just before is already in it.
        rig.button("btnProgrammerRecordCue")->click();
        QCOMPARE(recorded.size(), 2);
        QCOMPARE(recorded.last().name, QStringLiteral("Programmer"));
        QCOMPARE(recorded.last().entries.size(), 1);
    }

    // A refresh over the same entries keeps the rows' items and changes their
    // content; it must leave every cell as a window filled from scratch.
    void changedRowsMatchAFreshWindow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("fade step") << "fade";
        QTest::newRow("entry made inactive") << "deactivate";
        QTest::newRow("entry made active again") << "reactivate";
        QTest::newRow("unpatched fixture patched") << "patch";
        QTest::newRow("typed text not a level") << "typed";
    }
    void changedRowsMatchAFreshWindow()
    {
        QFETCH(QString, change);
        WindowRig rig;
        qint64 now = 0;
        // The programmer asks this lambda for the time, so the test moves a fade forward by
        // changing now and does not have to wait.
        rig.programmer.setFadeClock([&now] { return now; });
        rig.set(QStringLiteral("w1"), kDimmer, 0.0);
        rig.set(QStringLiteral("w1"), kPan, 0.5);
        rig.set(QStringLiteral("w2"), kDimmer, 0.5);
        ProgrammerEntry ghost;
        ghost.fixtureUuid = QStringLiteral("ghost");
        ghost.fixtureName = QStringLiteral("Ghost");
        ghost.parameterName = kDimmer;
        ghost.normalizedValue = 0.25;
        QList<ProgrammerEntry> entries = rig.programmer.entries();
        entries.append(ghost);
        rig.programmer.replaceEntries(entries);
        // This case has to start from a grey, unticked row, so the entry is made inactive before
        // the first fill; the change under test then has something to undo.
        if (change == QLatin1String("reactivate"))
            rig.programmer.setEntryActive(QStringLiteral("w2"), kDimmer, false);
        rig.settle();
        QTableWidget *table = rig.table();
        QCOMPARE(table->rowCount(), 4);
        // Remembers the item's address. The same address after the refresh shows that the item was
        // reused.
        const QTableWidgetItem *kept = table->item(0, ProgrammerWindow::FixtureColumn);

        if (change == QLatin1String("fade")) {
            // The new fade time is settled before the fade starts, so the refresh checked below
            // comes from the fade step alone.
            rig.programmer.setFadeMs(1000);
            rig.settle();
            rig.programmer.setParameter(QStringLiteral("w1"), kDimmer, 1.0, QStringLiteral("Test"));
            // 370 ms into a fade of 1000 ms, so w1's Dimmer stands partway between 0 and 1 when
            // the rows are refreshed.
            now += 370;
            rig.programmer.advanceFades();
        } else if (change == QLatin1String("deactivate")) {
            rig.programmer.setEntryActive(QStringLiteral("w1"), kPan, false);
        } else if (change == QLatin1String("reactivate")) {
            rig.programmer.setEntryActive(QStringLiteral("w2"), kDimmer, true);
        } else if (change == QLatin1String("patch")) {
            // Only the patch changes here, not the programmer: the ghost row must gain its
            // channels and lose its error text without any entry being written.
            rig.patch.insertFixture(rigFixture(QStringLiteral("ghost"), washDefinition(), 7, 3, 21));
        } else {
            // Refused text stays in the cell while the entry keeps its 0.5. The write below goes
            // to another fixture, and the refresh it causes must still put this cell right, so a
            // refresh cannot skip rows just because their entry is unchanged.
            table->item(1, ProgrammerWindow::ValueColumn)->setText(QStringLiteral("loud"));
            QCOMPARE(rig.cell(1, ProgrammerWindow::ValueColumn), QStringLiteral("loud"));
            rig.programmer.setParameterImmediate(QStringLiteral("w2"), kDimmer, 0.75, QStringLiteral("Test"));
        }
        rig.settle();
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->item(0, ProgrammerWindow::FixtureColumn), kept); // updated, not rebuilt

        // A second window on the same objects serves as the reference. Its setters fill the table
        // at once, so no settle() is needed before reading it.
        ProgrammerWindow fresh;
        fresh.setProgrammer(&rig.programmer);
        fresh.setPatch(&rig.patch);
        fresh.setSelectionManager(&rig.selection);
        auto *freshTable = fresh.findChild<QTableWidget *>(QStringLiteral("programmerTable"));
        QCOMPARE(freshTable->rowCount(), 4);
        bool anyChanged = false;
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < ProgrammerWindow::ColumnCount; ++column) {
                const QTableWidgetItem *item = table->item(row, column);
                const QTableWidgetItem *expected = freshTable->item(row, column);
                QVERIFY(item && expected);
                const QString where = QStringLiteral("row %1 column %2").arg(row).arg(column);
                QVERIFY2(item->text() == expected->text(), qPrintable(where + ": " + item->text()));
                QVERIFY2(item->toolTip() == expected->toolTip(), qPrintable(where));
                // The raw role data is compared, so a colour or check state that was never set
                // differs from one that was set to a default. A leftover grey brush on a reused
                // item would show up here.
                QVERIFY2(item->data(Qt::ForegroundRole) == expected->data(Qt::ForegroundRole), qPrintable(where));
                QVERIFY2(item->data(Qt::CheckStateRole) == expected->data(Qt::CheckStateRole), qPrintable(where));
                QVERIFY2(item->flags() == expected->flags(), qPrintable(where));
            }
            anyChanged = anyChanged || table->item(row, ProgrammerWindow::ValueColumn)->text() != QStringLiteral("0 %");
        }
        QVERIFY(anyChanged);
    }

    // Rows are refilled as a rebuild would: the selection and the current
    // cell go, whether the rows were kept or not.
    void refreshDropsTheSelectedCells()
    {
        WindowRig rig;
        rig.set(QStringLiteral("w1"), kDimmer, 0.5);
        rig.set(QStringLiteral("w2"), kDimmer, 0.5);
        rig.settle();
        rig.selectCells({{0, ProgrammerWindow::ValueColumn}, {1, ProgrammerWindow::ValueColumn}});
        // Only w2's level changes, yet the selection on w1's row must go too.
        rig.set(QStringLiteral("w2"), kDimmer, 0.6);
        rig.settle();
        QVERIFY(!rig.table()->selectionModel()->hasSelection());
        QVERIFY(!rig.table()->currentIndex().isValid());
        QCOMPARE(rig.cell(1, ProgrammerWindow::ValueColumn), QStringLiteral("60 %"));
    }

    void selectionCaptionCountsFixtures()
    {
        WindowRig rig;
        rig.set(QStringLiteral("w1"), kDimmer, 0.5);
        rig.set(QStringLiteral("w2"), kDimmer, 0.5);
        rig.settle();
        QCOMPARE(rig.label("programmerSelectionLabel")->text(), QStringLiteral("Selection: 0"));
        // The bar has no entry in the programmer but still counts: the caption takes its number
        // from the selection manager, not from the rows or the selected cells.
        rig.selection.setSelection({QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("bar")});
        rig.settle();
        QCOMPARE(rig.label("programmerSelectionLabel")->text(), QStringLiteral("Selection: 3"));

        QSignalSpy changes(&rig.programmer, &LightProgrammer::programmerChanged);
        // Picking a table cell is not picking a fixture, so it changes neither the caption nor the
        // programmer.
        rig.selectCells({{0, 0}});
        QCOMPARE(rig.label("programmerSelectionLabel")->text(), QStringLiteral("Selection: 3"));
        QVERIFY(changes.isEmpty());
    }

    // Without a programmer a button must log one warning that names its action and do nothing
    // else. The texts are compared whole, so a changed wording in the window has to be changed
    // here too.
    void withoutProgrammerEveryActionWarns_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("warning");
        QTest::newRow("clear all") << "btnProgrammerClearAll"
                                   << "[ProgrammerWindow] clear all ignored: programmer is null";
        QTest::newRow("clear selected") << "btnProgrammerClearSelected"
                                        << "[ProgrammerWindow] clear selected ignored: programmer is null";
        QTest::newRow("clear fixture") << "btnProgrammerClearFixture"
                                       << "[ProgrammerWindow] clear fixture ignored: programmer is null";
        QTest::newRow("clear parameter") << "btnProgrammerClearParameter"
                                         << "[ProgrammerWindow] clear parameter ignored: programmer is null";
        QTest::newRow("send to cue") << "btnProgrammerRecordCue"
                                     << "[ProgrammerWindow] record cue ignored: programmer is null";
        QTest::newRow("blind") << "btnProgrammerBlindToggle"
                               << "[ProgrammerWindow] blind toggle ignored: programmer is null";
        QTest::newRow("copy") << "btnProgrammerCopyJson" << "[ProgrammerWindow] copy JSON ignored: programmer is null";
    }
    void withoutProgrammerEveryActionWarns()
    {
        QFETCH(QString, button);
        QFETCH(QString, warning);
        WindowRig rig;
        // Written while the programmer is still attached. This entry must survive the click, which
        // shows that the window no longer acts on its former programmer.
        rig.set(QStringLiteral("w1"), kDimmer, 0.5);
        int recorded = 0;
        rig.window.setRecordCueCallback([&](const LightCueState &) { ++recorded; });
        {
            // This capture ends with the block, so the warning about the detached programmer is
            // not counted among those of the click below.
            LogCapture log;
            // Passing null really leaves the window without a programmer; it does not go back to
            // the controller's.
            rig.window.setProgrammer(nullptr);
            QCOMPARE(log.warnings(), QStringList{"[ProgrammerWindow] NO PROGRAMMER - refresh will not work"});
        }
        // No settle() here: detaching the programmer empties the window at once.
        QVERIFY(!rig.label("programmerEmptyLabel")->isHidden());
        QVERIFY(rig.table()->isHidden());

        LogCapture log;
        // The temporary byte array lives until the end of the full statement, so the pointer stays
        // valid during the lookup.
        rig.button(button.toLatin1().constData())->click();
        // Exactly one warning: a button that logged twice, or carried on after its check and
        // logged something further, would fail here.
        QCOMPARE(log.warnings(), QStringList{warning});
        QCOMPARE(recorded, 0);
        QCOMPARE(rig.programmer.entries().size(), 1);
        QVERIFY(!rig.programmer.blindMode());
    }
};

ORV_TEST_MAIN(TestProgrammerWindow)
#include "tst_programmerwindow.moc"
