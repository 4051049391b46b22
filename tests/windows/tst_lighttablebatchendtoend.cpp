/*
 * Types a value into one cell of a light table in the real main window and checks that no other
 * fixture or programmer value changes, although the keypad has the whole patch selected. The
 * window is built once; the patch is built afresh before each data row. A row clicks a cell, runs
 * the keypad command, copies the patch and the programmer's values, types, and compares the copies
 * with the result. The copies must come after the keypad command, because its 50 percent level
 * fills the programmer by itself.
 */
#include "OrvTest.h"

#include "LoopbackArtNet.h"
#include "MainWindowRig.h"
#include "PatchWindowRig.h"
#include "TestData.h"

#include "core/OrvDockWidget.h"
#include "cues/TableauCue.h"
#include "light/library/FixtureLibraryImporter.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"
#include "lightwindows/patch/LightPatchHost.h"
#include "lightwindows/patch/LightPatchWindow.h"
#include "lightwindows/programmer/ProgrammerWindow.h"
#include "lightwindows/sheets/ChannelSheet.h"
#include "lightwindows/sheets/ChannelSheetModel.h"
#include "lightwindows/sheets/ChannelSheetWindow.h"
#include "windows/Ui_MainWindow.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QUdpSocket>

using namespace Orvalis::Light;

namespace {

// Open Fixture Library files: five fixed fixtures, then two moving heads.
const char *const kFixtureFiles[] = {
    "chauvet-dj/eve-p-100-ww.json", "elation/sixpar-100.json",    "boomtonedj/silentpar-12x10w-6in1.json",
    "arri/l7-c.json",               "etc/source-four-led-series-2-daylight-hd.json",
    "cameo/auro-spot-400.json",     "cameo/auro-beam-150.json",
};

// Chooses the branch of the test: which dock is shown, how the cell is found, and whether the
// patch or the programmer's values are compared. The data table carries it as an int.
enum Table { PatchSheetTable, ChannelSheetTable, ProgrammerTable };

// The record's value that a patch sheet column shows.
QString fieldText(const FixtureInstance &fixture, int column)
{
    // A column without a case gives an empty text, so a data row for a further column needs its
    // case here first.
    switch (column) {
    case 0:
        return QString::number(fixture.userNumber);
    case 1:
        return fixture.name;
    case 6:
        return QString::number(fixture.universe);
    case 7:
        return QString::number(fixture.dmxAddress);
    case 10:
        // The record holds a bool, so the text is rebuilt from it: typing "non" has to leave
        // enabled false, which gives the "Non" that the data row expects.
        return fixture.enabled ? QStringLiteral("Oui") : QStringLiteral("Non");
    case 12:
        return fixture.notes;
    default:
        return QString();
    }
}

} // namespace

// A value typed into one cell of a light table, in the window as the
// program builds it, changes that cell only, while the keypad's light
// selection (every fixture, "1 THRU 9999 @ 50 PLEASE") is shown selected
// in the table.
class TestLightTableBatchEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    // Made in initTestCase, once startup is prepared, and not together with the test object. The
    // helpers below use it without a null check.
    std::unique_ptr<MainWindow> m_window;
    QUdpSocket m_receiver;
    QStringList m_fixtures; // in patch order

    Ui_MainWindow *ui() const { return m_window->form(); }
    LightController *light() const { return LightController::instance(); }
    LightPatchWindow *patchWindow() const { return ui()->lightPatch->patchWindow(); }
    QTableWidget *patchSheet() const
    {
        return patchWindow()->findChild<QTableWidget *>(QStringLiteral("lightPatchSheetTable"));
    }
    ChannelSheetWindow *channelSheet() const
    {
        // Found in two steps: the host by its object name, then the window it holds. Null when
        // there is no host, which initTestCase checks once for the whole run.
        auto *host = m_window->findChild<ChannelSheet *>(QStringLiteral("lightChannels"));
        return host ? host->channelSheetWindow() : nullptr;
    }
    QTableWidget *programmerTable() const
    {
        auto *window = m_window->findChild<ProgrammerWindow *>();
        return window ? window->findChild<QTableWidget *>(QStringLiteral("programmerTable")) : nullptr;
    }

    // One key as the keyboard sends it: to the widget with the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The focus is looked up again for each key, because the key before may have moved it, as
        // when the first typed character opens a cell's editor. Without a focus widget the key
        // goes to the main window.
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_window.get(), Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }
    // Text typed on the keyboard, capitals with Shift.
    void type(const QString &text)
    {
        for (const QChar c : text) {
            QWidget *focus = QApplication::focusWidget();
            // Shift goes with capitals only: "Face" is Shift+F, then plain a, c, e. Digits must
            // stay plain, since Shift with a digit is a key of the keypad. toLatin1 gives 0 for a
            // character outside Latin-1, so the typed texts have to keep to that set.
            QTest::keyClick(focus ? focus : m_window.get(), c.toLatin1(),
                            c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
            QCoreApplication::processEvents();
        }
    }
    // "1 THRU 9999 @ 50 PLEASE" on the keyboard's Shift keys, from the cue
    // table.
    bool keypadSelectsEverything()
    {
        // The window is activated first, because a widget holds the keyboard focus only in the
        // active window. Without the wait, the first keys could still go to the table that was
        // focused before.
        QApplication::setActiveWindow(m_window.get());
        ui()->tableCue->setFocus();
        if (!QTest::qWaitFor([this] { return ui()->tableCue->hasFocus(); }))
            return false;
        press(Qt::Key_1, Qt::ShiftModifier);
        // Shift+Tab is THRU here, Shift+A is @ and Shift+Return is PLEASE.
        press(Qt::Key_Tab, Qt::ShiftModifier);
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_9, Qt::ShiftModifier);
        press(Qt::Key_A, Qt::ShiftModifier);
        press(Qt::Key_5, Qt::ShiftModifier);
        press(Qt::Key_0, Qt::ShiftModifier);
        press(Qt::Key_Return, Qt::ShiftModifier);
        // The fixtures are numbered 1 to 7, so a range up to 9999 takes them all in. A key that
        // went astray shows as a different count.
        return light()->selectionManager()->selectedFixtureUuids().size() == m_fixtures.size();
    }
    void showDock(OrvDockWidget *dock)
    {
        // A dock that shares its place with others can be shown and still lie behind them, and the
        // mouse click needs the table in front.
        dock->show();
        m_window->setActiveDockTab(dock);
        dock->raise();
    }
    void click(QAbstractItemView *view, const QModelIndex &cell)
    {
        // Scrolling comes first: visualRect is in viewport coordinates, and for a cell out of view
        // its centre would lie outside the viewport. The click goes to the viewport because that
        // is where an item view gets its mouse events.
        view->scrollTo(cell);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        QCoreApplication::processEvents();
    }
    // The keyboard's focus back in the table, as a click on the panel's
    // title gives it: the current cell stays.
    void focus(QAbstractItemView *view)
    {
        QApplication::setActiveWindow(view->window());
        view->setFocus(Qt::OtherFocusReason);
        QVERIFY(QTest::qWaitFor([view] { return view->hasFocus(); }));
    }
    // Every programmed value, by fixture and parameter.
    QMap<QString, double> programmed() const
    {
        // Fixture and parameter together form the key, so two such maps, taken before and after an
        // edit, can be compared value by value.
        QMap<QString, double> values;
        for (const ProgrammerEntry &entry : light()->programmer()->entries())
            values.insert(entry.fixtureUuid + QLatin1Char('/') + entry.parameterName, entry.normalizedValue);
        return values;
    }

private slots:
    void initTestCase()
    {
        // Installed before the window exists, so that the rig's dialogs are in place while it
        // starts.
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        // Port 0 lets the system pick a free port. The socket has to be bound before localPort can
        // tell the Art-Net output where to send.
        QVERIFY(m_receiver.bind(QHostAddress::LocalHost, 0));
        addLoopbackArtNet(light()->dmxInterfaceManager(), m_receiver.localPort());
        light()->connectRenderEngine();
        m_window->resize(1600, 1000);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The tables are looked up by object name or type, so a renamed one stops the run here and
        // not as a null pointer in a data row.
        QVERIFY(patchSheet() && channelSheet() && programmerTable());
    }

    void cleanupTestCase()
    {
        // The light state is cleared while the window still exists, then the window goes, then the
        // controller is shut down. The controller is reached through its own instance(), so the
        // last call does not need the window.
        PatchWindowRig::clearLightState();
        m_window.reset();
        light()->shutdown();
    }

    void init()
    {
        PatchWindowRig::clearLightState();
        m_fixtures.clear();
        const OpenFixtureLibraryImporter importer;
        int universe = 1;
        int address = 1;
        int number = 1;
        for (const char *file : kFixtureFiles) {
            const QString path = TestData::ofl(QString::fromLatin1(file));
            ORV_REQUIRE_TEST_DATA(path);
            QStringList errors;
            const QList<FixtureDefinition> definitions = importer.importFile(path, &errors);
            QVERIFY2(definitions.size() == 1, qPrintable(path + QLatin1Char(' ') + errors.join(QLatin1Char(' '))));
            const FixtureDefinition &definition = definitions.first();
            const int footprint = definition.modes.value(0).footprint;
            // A DMX universe has 512 channels, and a fixture must not run past the last one. With
            // a footprint of 16 at address 500 the end would be 515, so that fixture goes to
            // address 1 of the next universe; at 497 it would end at 512 and stay.
            if (address + footprint - 1 > 512) {
                ++universe;
                address = 1;
            }
            const QString uuid = PatchWindowRig::patchFixture(definition, 0, universe, address, number,
                                                              definition.model);
            QVERIFY2(!uuid.isEmpty(), file);
            m_fixtures.append(uuid);
            address += footprint;
            ++number;
        }
        // Nothing left selected by the rows before: a click selects its cell.
        for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(patchSheet()),
                                        static_cast<QAbstractItemView *>(channelSheet()->table()),
                                        static_cast<QAbstractItemView *>(programmerTable())})
            view->clearSelection();
        // Every fixture on a row of its own in the channel sheet.
        for (QComboBox *box : channelSheet()->findChildren<QComboBox *>()) {
            // The grouping box is recognised by its first entry, since other boxes may sit in the
            // same window. Without grouping the row count equals the number of fixtures, which the
            // test waits for.
            if (box->count() > 0 && box->itemText(0) == QLatin1String("No grouping"))
                box->setCurrentIndex(0);
        }
    }

    void oneCellEditChangesThatCell_data()
    {
        QTest::addColumn<int>("table");
        // -1 for the other two tables, whose cell the test finds by itself.
        QTest::addColumn<int>("column"); // of the patch sheet
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");

        // 10 is a free number, since init gives out 1 to 7.
        QTest::newRow("patch sheet Fixture ID") << int(PatchSheetTable) << 0 << "10" << "10";
        QTest::newRow("patch sheet name") << int(PatchSheetTable) << 1 << "Face" << "Face";
        QTest::newRow("patch sheet universe") << int(PatchSheetTable) << 6 << "3" << "3";
        QTest::newRow("patch sheet address") << int(PatchSheetTable) << 7 << "480" << "480";
        QTest::newRow("patch sheet enabled") << int(PatchSheetTable) << 10 << "non" << "Non";
        QTest::newRow("patch sheet notes") << int(PatchSheetTable) << 12 << "front" << "front";
        // Levels are typed in percent and stored as a fraction: 80 becomes 0.8, the text that
        // QString::number gives.
        QTest::newRow("channel sheet level") << int(ChannelSheetTable) << -1 << "80" << "0.8";
        QTest::newRow("programmer level") << int(ProgrammerTable) << -1 << "80" << "0.8";
    }

    void oneCellEditChangesThatCell()
    {
        QFETCH(int, table);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, expected);

        QAbstractItemView *view = nullptr;
        QModelIndex cell;
        if (table == PatchSheetTable) {
            showDock(ui()->lightPatchDockWidget);
            auto *tabs = patchWindow()->findChild<QTabWidget *>();
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->tabText(i) == QLatin1String("Patch Sheet"))
                    tabs->setCurrentIndex(i);
            }
            view = patchSheet();
            // The row count is waited for, not read once, because the sheet may fill only when the
            // event loop runs.
            QTRY_COMPARE(patchSheet()->rowCount(), int(m_fixtures.size()));
            cell = view->model()->index(0, column);
        } else if (table == ChannelSheetTable) {
            showDock(ui()->lightChannelsDockWidget);
            view = channelSheet()->table();
            ChannelSheetModel *model = channelSheet()->model();
            QTRY_COMPARE(model->rowCount(), int(m_fixtures.size()));
            // The sheet's refresh after the patching is done.
            auto *refresh = channelSheet()->findChild<QTimer *>(QStringLiteral("channelSheetRefreshTimer"));
            QTRY_VERIFY(!refresh || !refresh->isActive());
            const int dimmer = model->columnForParameter(QStringLiteral("Dimmer"));
            QVERIFY2(dimmer >= 0, "the sheet has no Dimmer column");
            int row = 0;
            // Takes the first row whose Dimmer cell can be edited. If there were none, the loop
            // would end one past the last row, and the validity check below stands ready for that
            // cell.
            while (row < model->rowCount() && !(model->flags(model->index(row, dimmer)) & Qt::ItemIsEditable))
                ++row;
            cell = model->index(row, dimmer);
        } else {
            showDock(ui()->programmerDockWidget);
            QVERIFY(keypadSelectsEverything());
            // With a single row there would be no second value that a wrong batch edit could
            // touch.
            QTRY_VERIFY(programmerTable()->rowCount() > 1);
            view = programmerTable();
            cell = view->model()->index(0, ProgrammerWindow::ValueColumn);
        }
        QVERIFY(cell.isValid());
        QTRY_VERIFY(view->isVisible());

        // The operator clicks the cell, then selects every fixture on the
        // keypad (the programmer's rows come from that selection: clicked
        // after it).
        click(view, cell);
        QCOMPARE(view->currentIndex(), cell);
        if (table != ProgrammerTable) {
            // The keypad comes after the click, so the clicked cell stays current while the
            // selection grows around it. More selected indexes than the table has columns means
            // that at least two rows are selected.
            QVERIFY(keypadSelectsEverything());
            // The sheets show the keypad's selection.
            QTRY_VERIFY(view->selectionModel()->selectedIndexes().size() > view->model()->columnCount());
        }
        QTRY_COMPARE(light()->programmer()->entries().isEmpty(), false);
        // The sheet shows the selection's values before the operator types:
        // its pending refresh has run.
        if (table == ChannelSheetTable) {
            const auto *refresh = channelSheet()->findChild<QTimer *>(QStringLiteral("channelSheetRefreshTimer"));
            QTRY_VERIFY(!refresh || !refresh->isActive());
            QCoreApplication::processEvents();
        }
        const QList<FixtureInstance> before = PatchWindowRig::patch()->fixtures();
        const QMap<QString, double> valuesBefore = programmed();
        // Read before typing, because an edit such as a new Fixture ID could move the row. Column
        // 0 carries the fixture's uuid under Qt::UserRole.
        const QString fixture = view->model()->index(cell.row(), 0).data(Qt::UserRole).toString();

        // Back in the table, the value typed goes to the clicked cell.
        focus(view);
        QCOMPARE(view->currentIndex(), cell);
        type(typed);
        press(Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits in a queued call

        if (table == PatchSheetTable) {
            const QList<FixtureInstance> after = PatchWindowRig::patch()->fixtures();
            QCOMPARE(after.size(), before.size());
            int changed = 0;
            // Records are compared by position, so the edit must keep the patch order. The edited
            // fixture is checked in the typed column, the others as whole records.
            for (int i = 0; i < after.size(); ++i) {
                if (after.at(i).uuid == fixture) {
                    QCOMPARE(fieldText(after.at(i), column), expected);
                } else if (!(after.at(i) == before.at(i))) {
                    ++changed;
                    qWarning().noquote() << "changed:" << after.at(i).uuid << fieldText(after.at(i), column);
                }
            }
            QCOMPARE(changed, 0);
        } else {
            QTRY_VERIFY(programmed() != valuesBefore);
            const QMap<QString, double> valuesAfter = programmed();
            QStringList changed;
            for (auto it = valuesAfter.cbegin(); it != valuesAfter.cend(); ++it) {
                // A value that was not there before counts as a change, just like a level that
                // moved.
                if (!valuesBefore.contains(it.key()) || !qFuzzyCompare(valuesBefore.value(it.key()), it.value()))
                    changed.append(it.key() + QLatin1Char('=') + QString::number(it.value()));
            }
            QCOMPARE(changed.size(), 1);
            // The text looks like "uuid/Dimmer=0.8". The equals sign makes the whole number count:
            // a value of 10.8 would not match.
            QVERIFY2(changed.first().endsWith(QLatin1Char('=') + expected), qPrintable(changed.first()));
        }
        // The keypad's selection is left as it was.
        QCOMPARE(light()->selectionManager()->selectedFixtureUuids().size(), m_fixtures.size());
    }
};

ORV_TEST_MAIN(TestLightTableBatchEndToEnd)
#include "tst_lighttablebatchendtoend.moc"
