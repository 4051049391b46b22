/*
 * Exercises the channel sheet window, its model and the ChannelSheet host through their own
 * widgets, against the shared LightController, LightRenderEngine and DmxOutputOverride instances.
 * The dimmers are patched once for the run, and the programmer, selection and overrides are
 * cleared before each test because those instances outlive the windows. A usual test sets levels
 * in the programmer, calls renderNow() to bring the engine's output up to date, builds a window,
 * binds it and waits for its refresh timer before reading rows or status. Renders and selection
 * changes reach the model through that timer, so rows read too early are the old ones. The
 * grouping, filter and column controls act on the model at once.
 */
#include "OrvTest.h"

#include "FakeTranslator.h"
#include "TestFixtureDefinitions.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/sheets/ChannelSheet.h"
#include "lightwindows/sheets/ChannelSheetModel.h"
#include "lightwindows/sheets/ChannelSheetWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>

#include <algorithm>

using namespace Orvalis::Light;

namespace {

// Holds an environment variable for one scope. The destructor removes the variable instead of
// putting an earlier value back, so after the scope the program sees it as unset.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
    {
        qputenv(name, value);
    }
    ~ScopedEnv() { qunsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals passed
    // here do.
    const char *m_name;
};

// The number is the fixture's user number, counted from 1. In an ungrouped, unfiltered sheet its
// row is one less: dimmerUuid(10) is "dim10" and stands in row 9.
QString dimmerUuid(int number)
{
    return QStringLiteral("dim%1").arg(number);
}

// Finds a check box by its exact visible text, so the text must be in the language the window was
// built in. Returns null when nothing matches, and several callers use the result without a check.
QCheckBox *box(const QWidget &window, const QString &text)
{
    for (QCheckBox *candidate : window.findChildren<QCheckBox *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// Relies on the order in which findChildren returns the combo boxes: grouping first, filter
// second. A new combo box placed ahead of them would make this helper and filterCombo() return the
// wrong one.
QComboBox *groupingCombo(const QWidget &window)
{
    return window.findChildren<QComboBox *>().value(0);
}

QComboBox *filterCombo(const QWidget &window)
{
    // value() gives null for an index out of range, where at() would assert.
    return window.findChildren<QComboBox *>().value(1);
}

QString statusText(const ChannelSheetWindow &window)
{
    auto *label = window.findChild<QLabel *>(QStringLiteral("channelSheetStatus"));
    // Without the label this gives an empty string, so a test fails on the comparison and does not
    // crash.
    return label ? label->text() : QString();
}

// Null until the window has asked for its first refresh, and for good when refreshing is disabled
// by the environment. Callers that dereference it at once do so after a refresh has been
// requested.
QTimer *refreshTimer(const ChannelSheetWindow &window)
{
    return window.findChild<QTimer *>(QStringLiteral("channelSheetRefreshTimer"));
}

} // namespace

// Tests may run in any order or singly, because init() clears the shared state they use. What
// init() does not reset, such as the highlight colour or an installed translator, the test that
// changes it must put back.
class TestChannelSheetWindow : public QObject
{
    Q_OBJECT

    LightController *light() const { return LightController::instance(); }
    LightRenderEngine *engine() const { return LightRenderEngine::instance(); }

    // Fifteen one-channel dimmers, numbered 1..15 on universe 1.
    void patchDimmers()
    {
        const auto definition =
            TestFixtureDefinitions::parDefinition(QStringLiteral("test::dimmer"), QStringLiteral("Test"),
                                                  QStringLiteral("Dimmer"), {1});
        // The address follows the number, so the dimmers take addresses 1 to 15 and none overlaps
        // another.
        for (int number = 1; number <= 15; ++number) {
            FixtureInstance fixture;
            fixture.uuid = dimmerUuid(number);
            fixture.name = QStringLiteral("D%1").arg(number);
            fixture.definition = definition;
            fixture.fixtureDefinitionId = definition.id;
            fixture.userNumber = number;
            fixture.universe = 1;
            fixture.dmxAddress = number;
            // A failed QVERIFY returns from this helper only. QtTest still counts initTestCase()
            // as failed and then skips the tests.
            QVERIFY(light()->patch()->insertFixture(fixture));
        }
    }

    // Connects the window to the shared sources. This leaves a first refresh pending unless
    // refreshing is disabled, so tests that read rows or status call settle() next.
    void bind(ChannelSheetWindow &window)
    {
        window.setPatch(light()->patch());
        window.setSelectionManager(light()->selectionManager());
        window.setRenderEngine(engine());
    }

    // Waits for the pending refresh, if any, to run.
    void settle(ChannelSheetWindow &window)
    {
        // A window that has no timer has nothing pending, and the wait is skipped. Otherwise
        // QTRY_VERIFY runs the event loop until the single-shot timer has fired, so other queued
        // events are handled here too.
        QTimer *timer = refreshTimer(window);
        if (timer)
            QTRY_VERIFY(!timer->isActive());
    }

private slots:
    // QtTest calls this once, before the first init(). The patch lives in the controller, so dim1
    // to dim15 stay in place for all the tests.
    void initTestCase()
    {
        patchDimmers();
        light()->connectRenderEngine();
    }

    // QtTest calls this before each test and each data row. The zero fade time stays in force for
    // the test body, and the closing renderNow() replaces output that still carries the previous
    // test's levels.
    void init()
    {
        light()->programmer()->setFadeMs(0);
        light()->programmer()->clearImmediately();
        light()->selectionManager()->clearSelection();
        DmxOutputOverride::instance()->clearAll();
        engine()->renderNow();
    }

    // Values that are not a positive number fall back to 50 ms: "0", "-3" and "x" all give 50,
    // while "1000" is taken as it stands.
    void refreshIntervalComesFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("interval");
        QTest::newRow("zero") << QByteArray("0") << 50;
        QTest::newRow("negative") << QByteArray("-3") << 50;
        QTest::newRow("not a number") << QByteArray("x") << 50;
        QTest::newRow("one second") << QByteArray("1000") << 1000;
    }
    void refreshIntervalComesFromTheEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, interval);
        ChannelSheetWindow window;
        // The timer is made on demand: a new window has none until requestRefresh() is called.
        QVERIFY(!refreshTimer(window));
        {
            // The variable has to be set only while the first request runs, as that is when the
            // interval is read.
            ScopedEnv env("ORVALIS_LIGHT_UI_REFRESH_MS", value);
            window.requestRefresh();
        }
        QTimer *timer = refreshTimer(window);
        QVERIFY(timer);
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), interval);
        // Read once per window.
        ScopedEnv later("ORVALIS_LIGHT_UI_REFRESH_MS", "7");
        // The timer is stopped so that the next request has to start it again, which is the moment
        // a second reading would show up as 7 ms.
        timer->stop();
        window.requestRefresh();
        QCOMPARE(timer->interval(), interval);
    }

    // The first render starts the timer and the other nine find it running, so ten signals end in
    // one model refresh.
    void aBurstOfRendersRefreshesOnce()
    {
        ChannelSheetWindow window;
        bind(window);
        settle(window);
        // The spy is made after settle(), so the refresh caused by binding is not counted.
        QSignalSpy refreshed(window.model(), &ChannelSheetModel::modelRefreshed);
        for (int i = 0; i < 10; ++i)
            emit engine()->renderFinished();
        QVERIFY(refreshTimer(window)->isActive());
        // Still zero, because a render only starts the timer and never refreshes the model
        // directly.
        QCOMPARE(refreshed.size(), 0);
        settle(window);
        QCOMPARE(refreshed.size(), 1);
        // Two more intervals give a wrongly queued second refresh time to arrive and be counted.
        QTest::qWait(2 * refreshTimer(window)->interval());
        QCOMPARE(refreshed.size(), 1);
    }

    void statusCountsRowsAndGroups()
    {
        // Nine single levels and three pairs: twelve rows, three of them grouped.
        const QList<double> levels{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.75, 0.8, 0.9, 0.9, 1.0, 1.0, 0.0, 0.0};
        // The level list is indexed from 0 and the fixtures from 1. Fixtures 10 and 11 share 0.9,
        // 12 and 13 share 1.0, and 14 and 15 share 0.0, so each pair becomes one grouped row.
        for (int number = 1; number <= 15; ++number)
            light()->programmer()->setParameterImmediate(dimmerUuid(number), QStringLiteral("Dimmer"),
                                                         levels.at(number - 1), QStringLiteral("Test"));
        engine()->renderNow();
        ChannelSheetWindow window;
        // The introductory text stands until the first refresh replaces it with the row counts.
        QCOMPARE(statusText(window), QStringLiteral("Channel Sheet - live output view (editable)"));
        bind(window);
        settle(window);
        QCOMPARE(statusText(window), QStringLiteral("12 rows (3 grouped)"));
        // Mode 1 is the grouping a new window starts with; the expected twelve rows depend on it.
        QCOMPARE(window.model()->groupingMode(), 1);
    }

    // A step is a small command: a box name with + or - ticks or clears that box, and "grouping"
    // or "filter" with a digit picks that index in the combo box. The last columns give the state
    // expected after all steps.
    void controlsSetTheModesAndEachOther_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("groupingIndex");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<int>("grouping");
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("activeTicked");
        QTest::addColumn<bool>("selectedTicked");
        QTest::newRow("fresh") << QStringList{} << 1 << 0 << 1 << 0 << false << false;
        QTest::newRow("active only") << QStringList{"active+"} << 1 << 1 << 1 << 1 << true << false;
        // Clearing "Active only" sets the filter to 0 even though "Selected only" is still ticked,
        // so the box that stays ticked does not take over the filter.
        QTest::newRow("active cleared with selected ticked")
            << QStringList{"active+", "selected+", "active-"} << 1 << 0 << 1 << 0 << false << true;
        QTest::newRow("selected only") << QStringList{"selected+"} << 1 << 2 << 1 << 2 << false << true;
        // The link runs one way: a box moves the filter combo box, but the combo box does not tick
        // the matching box.
        QTest::newRow("filter combo leaves the boxes")
            << QStringList{"filter2"} << 1 << 2 << 1 << 2 << false << false;
        QTest::newRow("filter combo active") << QStringList{"filter1"} << 1 << 1 << 1 << 1 << false << false;
        QTest::newRow("include source") << QStringList{"source+"} << 2 << 0 << 2 << 0 << false << false;
        // Clearing the source box goes to grouping 1, not back to the earlier choice: grouping
        // runs 0, then 2, then 1.
        QTest::newRow("include source cleared")
            << QStringList{"grouping0", "source+", "source-"} << 1 << 0 << 1 << 0 << false << false;
        QTest::newRow("no grouping") << QStringList{"grouping0"} << 0 << 0 << 0 << 0 << false << false;
        QTest::newRow("grouping with sources") << QStringList{"grouping2"} << 2 << 0 << 2 << 0 << false << false;
    }
    void controlsSetTheModesAndEachOther()
    {
        QFETCH(QStringList, steps);
        ChannelSheetWindow window;
        bind(window);
        QCheckBox *active = box(window, QStringLiteral("Active only"));
        QCheckBox *selected = box(window, QStringLiteral("Selected only"));
        QCheckBox *source = box(window, QStringLiteral("Include source in grouping"));
        // The steps use these pointers without a check, so a missing box must end the test here.
        QVERIFY(active && selected && source);
        for (const QString &step : steps) {
            // Only the last character is read as the index, so these steps reach indexes 0 to 9.
            if (step.startsWith(QLatin1String("grouping")))
                groupingCombo(window)->setCurrentIndex(step.right(1).toInt());
            else if (step.startsWith(QLatin1String("filter")))
                filterCombo(window)->setCurrentIndex(step.right(1).toInt());
            else {
                // A step that names neither "active" nor "selected" falls through to the source
                // box, so a misspelt step would act on that one.
                QCheckBox *target = step.startsWith(QLatin1String("active"))     ? active
                                    : step.startsWith(QLatin1String("selected")) ? selected
                                                                                 : source;
                target->setChecked(step.endsWith(QLatin1Char('+')));
            }
        }
        // QTEST compares with the named column of the current data row. Widgets and model are
        // checked separately, since a combo box can show a choice that never reached the model.
        QTEST(groupingCombo(window)->currentIndex(), "groupingIndex");
        QTEST(filterCombo(window)->currentIndex(), "filterIndex");
        QTEST(window.model()->groupingMode(), "grouping");
        QTEST(window.model()->filterMode(), "filter");
        QTEST(active->isChecked(), "activeTicked");
        QTEST(selected->isChecked(), "selectedTicked");
    }

    // A control that changes the rows shows their counts at once: no render
    // need follow it.
    void statusFollowsTheControls_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("status");
        // Dimmer 1 is at 0.5 and the other fourteen at zero. Ungrouped that makes 15 rows, "Active
        // only" leaves dimmer 1 alone, and "Selected only" leaves nothing because init() cleared
        // the selection.
        QTest::newRow("no grouping") << "grouping0" << "15 rows (0 grouped)";
        QTest::newRow("active only box") << "active+" << "1 rows (0 grouped)";
        QTest::newRow("active only combo") << "filter1" << "1 rows (0 grouped)";
        QTest::newRow("selected only box") << "selected+" << "0 rows (0 grouped)";
    }
    void statusFollowsTheControls()
    {
        QFETCH(QString, step);
        light()->programmer()->setParameterImmediate(dimmerUuid(1), QStringLiteral("Dimmer"), 0.5,
                                                     QStringLiteral("Test"));
        engine()->renderNow();
        ChannelSheetWindow window;
        bind(window);
        settle(window);
        // The starting point for each row: dimmer 1 by itself and the fourteen idle dimmers in one
        // group.
        QCOMPARE(statusText(window), QStringLiteral("2 rows (1 grouped)"));
        QSignalSpy refreshed(window.model(), &ChannelSheetModel::modelRefreshed);
        if (step.startsWith(QLatin1String("grouping")))
            groupingCombo(window)->setCurrentIndex(step.right(1).toInt());
        else if (step.startsWith(QLatin1String("filter")))
            filterCombo(window)->setCurrentIndex(step.right(1).toInt());
        else if (step == QLatin1String("active+"))
            box(window, QStringLiteral("Active only"))->setChecked(true);
        else
            box(window, QStringLiteral("Selected only"))->setChecked(true);
        // There is deliberately no settle() after the step: the refresh must have happened inside
        // the control's own signal, before the call returned.
        QVERIFY(!refreshed.isEmpty());
        QTEST(statusText(window), "status");
    }

    void columnBoxesHideParameterFamilies()
    {
        ChannelSheetWindow window;
        bind(window);
        QVERIFY(window.model()->parameterColumns().contains(QStringLiteral("Dimmer")));
        // The parameter columns are read straight after the click, with no wait, so the box has to
        // reach the model directly.
        box(window, QStringLiteral("Dimmer"))->setChecked(false);
        QVERIFY(!window.model()->parameterColumns().contains(QStringLiteral("Dimmer")));
        box(window, QStringLiteral("Dimmer"))->setChecked(true);
        QVERIFY(window.model()->parameterColumns().contains(QStringLiteral("Dimmer")));
    }

    void disabledRefreshLeavesTheSheetAlone()
    {
        // Set before the window exists and held to the end of the test, so each possible refresh
        // request falls under it.
        ScopedEnv off("ORVALIS_LIGHT_DISABLE_UI_REFRESH", "1");
        ChannelSheetWindow window;
        bind(window);
        QSignalSpy refreshed(window.model(), &ChannelSheetModel::modelRefreshed);
        emit engine()->renderFinished();
        DmxOutputOverride::instance()->setChannel(1, 20, 9, QString());
        // Neither binding nor the signals above made a timer: a disabled window does not even
        // schedule a refresh.
        QVERIFY(!refreshTimer(window));
        // Longer than the default interval of 50 ms, so a refresh started in spite of the setting
        // would have run by now.
        QTest::qWait(80);
        QCOMPARE(refreshed.size(), 0);
        QCOMPARE(statusText(window), QStringLiteral("Channel Sheet - live output view (editable)"));
        // The controls still reach the model.
        groupingCombo(window)->setCurrentIndex(0);
        // Exactly one refresh, and it comes from the grouping control; the switch stops only
        // refreshes driven by the sources.
        QCOMPARE(refreshed.size(), 1);
    }

    void disconnectedWindowIgnoresItsSources()
    {
        ChannelSheetWindow window;
        bind(window);
        settle(window);
        window.disconnectSources();
        // The timer still exists after settle() but must not be running, or a refresh could follow
        // the disconnection.
        QVERIFY(!refreshTimer(window)->isActive());
        emit engine()->renderFinished();
        emit engine()->outputChanged();
        DmxOutputOverride::instance()->setChannel(1, 20, 9, QString());
        light()->selectionManager()->setSelection({dimmerUuid(1)});
        emit light()->patch()->patchChanged();
        light()->setHighlightColor(QColor(QStringLiteral("#FFD54A")));
        QVERIFY(!refreshTimer(window)->isActive());
        // QObject::disconnect with null signal and slot matches any connection between the two
        // objects and returns false when there was none. This also covers signals that the steps
        // above did not emit.
        for (QObject *source : {static_cast<QObject *>(engine()), static_cast<QObject *>(light()->patch()),
                                static_cast<QObject *>(light()->selectionManager()),
                                static_cast<QObject *>(light()), static_cast<QObject *>(DmxOutputOverride::instance())})
            QVERIFY(!QObject::disconnect(source, nullptr, &window, nullptr));
    }

    void tableSelectionFollowsTheLightSelection()
    {
        ChannelSheetWindow window;
        bind(window);
        // Ungrouped rows stand in fixture order, which gives the fixed relation used below: dimmer
        // n is in row n - 1.
        groupingCombo(window)->setCurrentIndex(0);
        settle(window);
        ChannelSheetModel *model = window.model();
        QCOMPARE(model->rowCount(), 15);
        QItemSelectionModel *selection = window.table()->selectionModel();

        // An unpatched uuid selects nothing; the others select whole rows.
        light()->selectionManager()->setSelection({dimmerUuid(2), dimmerUuid(5)});
        QCOMPARE(selection->selectedRows().size(), 2);
        // Whole rows and nothing else: dimmers 2 and 5 fill rows 1 and 4, each with as many
        // selected cells as there are columns.
        QCOMPARE(selection->selectedIndexes().size(), 2 * model->columnCount());
        QVERIFY(selection->isRowSelected(1, QModelIndex()));
        QVERIFY(selection->isRowSelected(4, QModelIndex()));

        // A value cell selected by hand survives; a name cell does not.
        const QModelIndex value = model->index(9, model->firstParameterColumn());
        const QModelIndex name = model->index(10, 1);
        selection->select(value, QItemSelectionModel::Select);
        selection->select(name, QItemSelectionModel::Select);
        // The new light selection replaces the old one: row 1 is dropped and row 2 taken, while
        // the value cell in row 9 is left as it was.
        light()->selectionManager()->setSelection({dimmerUuid(3)});
        QVERIFY(selection->isSelected(value));
        QVERIFY(!selection->isSelected(name));
        QVERIFY(!selection->isRowSelected(1, QModelIndex()));
        QVERIFY(selection->isRowSelected(2, QModelIndex()));

        // With "Selected only" the rows follow at the next refresh.
        box(window, QStringLiteral("Selected only"))->setChecked(true);
        settle(window);
        QCOMPARE(model->rowCount(), 1);
        light()->selectionManager()->setSelection({dimmerUuid(3), dimmerUuid(7)});
        // The old row count still holds here, since the filtered rows change only when the timer
        // fires.
        QCOMPARE(model->rowCount(), 1);
        QVERIFY(refreshTimer(window)->isActive());
        settle(window);
        QCOMPARE(model->rowCount(), 2);
        // The value cell selected by hand belonged to dimmer 10, which the filter hides, so only
        // the two full rows count.
        QCOMPARE(selection->selectedIndexes().size(), 2 * model->columnCount());
    }

    // The rows of the light selection made elsewhere are shown selected; a
    // level typed in the sheet reaches the cells the operator selected in
    // it, and only those.
    void typedLevelSkipsTheLightSelection_data()
    {
        QTest::addColumn<QList<int>>("clicked"); // rows of the Dimmer column, Ctrl after the first
        QTest::addColumn<QStringList>("levelled");
        QTest::newRow("one cell") << QList<int>{9} << QStringList{dimmerUuid(10)};
        QTest::newRow("two cells") << QList<int>{9, 11} << QStringList{dimmerUuid(10), dimmerUuid(12)};
        // Row 1 is dimmer 2, already shown selected through the light selection. Clicking its cell
        // must program dimmer 2 alone and leave dimmer 5, also shown selected, without a level.
        QTest::newRow("a cell of a selected row") << QList<int>{1} << QStringList{dimmerUuid(2)};
    }
    void typedLevelSkipsTheLightSelection()
    {
        QFETCH(QList<int>, clicked);
        QFETCH(QStringList, levelled);
        ChannelSheetWindow window;
        bind(window);
        groupingCombo(window)->setCurrentIndex(0);
        window.resize(900, 700);
        window.show();
        // Key clicks go to the application's focus widget, which needs an active window; a window
        // that is merely visible is not enough.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        settle(window);
        ChannelSheetModel *model = window.model();
        QTableView *table = window.table();
        const int dimmer = model->firstParameterColumn();
        light()->selectionManager()->setSelection({dimmerUuid(2), dimmerUuid(5)});

        for (int i = 0; i < clicked.size(); ++i) {
            const QModelIndex cell = model->index(clicked.at(i), dimmer);
            // A cell outside the visible part has no spot in the viewport to click, so it is
            // scrolled into view before its rectangle is taken.
            table->scrollTo(cell);
            // Item views take mouse input on the viewport, and visualRect() is in the same
            // coordinates. Control on the later clicks adds a cell where a plain click would
            // replace the selection.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                              table->visualRect(cell).center());
        }
        // The keypad selects more fixtures: the sheet shows their rows.
        light()->selectionManager()->setSelection({dimmerUuid(2), dimmerUuid(5), dimmerUuid(7)});
        QVERIFY(table->selectionModel()->isRowSelected(6, QModelIndex()));
        // A click on a selected cell opens its editor once no double click
        // can follow: the operator types after that.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // An open editor is a child of the viewport and keeps the focus. Otherwise the table takes
        // it, so that the first digit reaches the table.
        if (!table->viewport()->isAncestorOf(QApplication::focusWidget()))
            table->setFocus();

        // Typing 8, 0 and Return enters 80, which is stored as the normalised level 0.8.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_8);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QStringList programmed;
        // The programmer was emptied by init(), so each entry here comes from the typing; an extra
        // fixture would make the lists differ.
        for (const ProgrammerEntry &entry : light()->programmer()->entries()) {
            QCOMPARE(entry.normalizedValue, 0.8);
            programmed.append(entry.fixtureUuid);
        }
        // Sorting makes the comparison independent of the order of the programmer's entries. The
        // expected lists are already in string order.
        std::sort(programmed.begin(), programmed.end());
        QCOMPARE(programmed, levelled);
    }

    void doubleClickExpandsGroupedRowsOnly()
    {
        // One dimmer at 0.5 gives the sheet one single row and one grouped row, the two kinds this
        // test needs.
        light()->programmer()->setParameterImmediate(dimmerUuid(1), QStringLiteral("Dimmer"), 0.5,
                                                     QStringLiteral("Test"));
        engine()->renderNow();
        ChannelSheetWindow window;
        bind(window);
        settle(window);
        ChannelSheetModel *model = window.model();
        int grouped = -1;
        int single = -1;
        // Each row writes its number into the variable for its kind. The start value of -1 shows
        // that a kind was not found, which is checked before the numbers are used as rows.
        for (int row = 0; row < model->rowCount(); ++row)
            (model->rowAt(row).grouped ? grouped : single) = row;
        QVERIFY(grouped >= 0 && single >= 0);
        // The handler is called directly, so the result does not depend on mouse timing or on the
        // cell being visible.
        window.onTableCellDoubleClicked(model->index(single, 0));
        QVERIFY(!model->isRowExpanded(single));
        window.onTableCellDoubleClicked(model->index(grouped, 0));
        QVERIFY(model->isRowExpanded(grouped));
        // Fifteen dimmers less the one at 0.5 leave fourteen in the group.
        QCOMPARE(model->index(grouped, 0).data().toString(), QStringLiteral("14 fixtures"));
    }

    void legendFollowsTheHighlightColour()
    {
        ChannelSheetWindow window;
        bind(window);
        // Looks the label up and reads its text at each call, so a check made after a colour
        // change sees the new legend.
        const auto legend = [&window] { return window.findChild<QLabel *>(QStringLiteral("channelSheetLegend"))->text(); };
        QVERIFY(legend().contains(QLatin1String("<b>Input Colors:</b> <span style='background:#ffd54a;")));
        light()->setHighlightColor(QColor(QStringLiteral("#1A2B3C")));
        // The colour was given in capitals but appears in lower case, as QColor::name() writes it.
        // The legend changes at once, while the table's cells wait for the refresh.
        QVERIFY(legend().contains(QLatin1String("background:#1a2b3c;color:#202020")));
        QVERIFY(refreshTimer(window)->isActive());
        // The controller keeps this colour after the test, and init() does not reset it, so it is
        // put back to the one the first check expects.
        light()->setHighlightColor(QColor(QStringLiteral("#FFD54A")));
    }

    void colouredCellsArePaintedWithTheirSource()
    {
        light()->programmer()->setParameterImmediate(dimmerUuid(1), QStringLiteral("Dimmer"), 1.0,
                                                     QStringLiteral("Test"));
        engine()->renderNow();
        ChannelSheetWindow window;
        window.resize(1000, 500);
        bind(window);
        groupingCombo(window)->setCurrentIndex(0);
        settle(window);
        ChannelSheetModel *model = window.model();
        const QModelIndex cell = model->index(0, model->firstParameterColumn());
        const QColor background = cell.data(Qt::BackgroundRole).value<QColor>();
        // The model gives the programmer colour with an alpha of 95 out of 255; the blend below
        // uses the same figure.
        QCOMPARE(background, QColor(255, 165, 0, 95)); // programmer
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect rect = window.table()->visualRect(cell);
        // Grabbing the viewport instead of the table keeps the headers out, so the cell's
        // rectangle can be used for the image as it is.
        const QImage image = window.table()->viewport()->grab().toImage();
        const QColor base = window.table()->palette().color(QPalette::Base);
        // Two pixels in from the corner, to stay off the cell's edge.
        const QColor painted = image.pixelColor(rect.left() + 2, rect.top() + 2);
        // The source colour lies over the cell's base.
        const auto blend = [](int over, int under) { return (over * 95 + under * (255 - 95)) / 255; };
        QVERIFY(qAbs(painted.red() - blend(255, base.red())) <= 3);
        QVERIFY(qAbs(painted.green() - blend(165, base.green())) <= 3);
        QVERIFY(qAbs(painted.blue() - blend(0, base.blue())) <= 3);
    }

    void columnsGrowWithTheirValues()
    {
        ChannelSheetWindow window;
        window.resize(1000, 500);
        bind(window);
        groupingCombo(window)->setCurrentIndex(0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle(window);
        QTableView *table = window.table();
        const int source = window.model()->sourceColumn();
        // Measured after the first refresh and before any level is programmed, so the later growth
        // can only come from the new source text.
        const int narrow = table->columnWidth(source);
        light()->programmer()->setParameterImmediate(dimmerUuid(1), QStringLiteral("Dimmer"), 1.0,
                                                     QStringLiteral("Test"));
        engine()->renderNow();
        // The text arrives with the timed refresh after the render, so it is polled for. The width
        // is polled separately, as it may follow the text a little later.
        QTRY_COMPARE(window.model()->index(0, source).data().toString(), QStringLiteral("Programmer"));
        QTRY_VERIFY(table->columnWidth(source) > narrow);
        // The cast is needed because sizeHintForColumn() is public in QAbstractItemView but
        // protected in QTableView.
        QVERIFY(table->columnWidth(source) >= static_cast<QAbstractItemView *>(table)->sizeHintForColumn(source));
        // The last column still fills the rest of the table.
        const int dmx = window.model()->dmxColumn();
        // The left edge of the DMX column plus its width must equal the viewport width, so that
        // growth elsewhere leaves neither a gap nor a horizontal overflow.
        QCOMPARE(table->horizontalHeader()->sectionViewportPosition(dmx) + table->columnWidth(dmx),
                 table->viewport()->width());
    }

    // The operator's grouping, filter and column choices go into the host's
    // section of the show and come back from it.
    void hostSavesAndReadsTheSheetChoices()
    {
        ChannelSheet saved;
        saved.setObjectName(QStringLiteral("lightChannels"));
        groupingCombo(*saved.channelSheetWindow())->setCurrentIndex(0);
        filterCombo(*saved.channelSheetWindow())->setCurrentIndex(2);
        box(*saved.channelSheetWindow(), QStringLiteral("Color"))->setChecked(false);
        QJsonObject section;
        saved.save(section);
        QCOMPARE(section.value(QStringLiteral("sheetGrouping")), QJsonValue(0));
        QCOMPARE(section.value(QStringLiteral("sheetFilter")), QJsonValue(2));
        QCOMPARE(section.value(QStringLiteral("sheetShowColor")), QJsonValue(false));
        // The Beam box was never touched, so save() writes choices still at their start value as
        // well as changed ones.
        QCOMPARE(section.value(QStringLiteral("sheetShowBeam")), QJsonValue(true));

        ChannelSheet opened;
        opened.setObjectName(QStringLiteral("lightChannels"));
        // load() returns its error text; an empty string means that no choice was refused.
        QCOMPARE(opened.load(section), QString());
        ChannelSheetWindow *window = opened.channelSheetWindow();
        QCOMPARE(groupingCombo(*window)->currentIndex(), 0);
        QCOMPARE(window->model()->groupingMode(), 0);
        QCOMPARE(filterCombo(*window)->currentIndex(), 2);
        QCOMPARE(window->model()->filterMode(), 2);
        QVERIFY(!box(*window, QStringLiteral("Color"))->isChecked());
        QVERIFY(box(*window, QStringLiteral("Beam"))->isChecked());

        // A language change builds the window again and keeps the choices,
        // so the next save still has them.
        QEvent languageChange(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&opened, &languageChange);
        // The pointer is fetched again because the language change replaces the window and the old
        // one must not be used.
        window = opened.channelSheetWindow();
        QCOMPARE(groupingCombo(*window)->currentIndex(), 0);
        QCOMPARE(window->model()->groupingMode(), 0);
        QCOMPARE(filterCombo(*window)->currentIndex(), 2);
        QVERIFY(!box(*window, QStringLiteral("Color"))->isChecked());
        QJsonObject again;
        opened.save(again);
        // Comparing the second save with the first covers all six choices, including those not
        // checked one by one above.
        for (const char *key : {"sheetGrouping", "sheetFilter", "sheetShowDimmer", "sheetShowColor",
                                "sheetShowPosition", "sheetShowBeam"})
            QCOMPARE(again.value(QLatin1String(key)), section.value(QLatin1String(key)));
    }

    // Two kinds of refusal are covered: a value of the wrong JSON type, and a number that is not a
    // valid index. Types are not converted, so 0 is refused for a column box and the text "0" for
    // the grouping.
    void hostReportsBadSheetChoicesAndReadsTheRest_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("error");
        const QString choice = QStringLiteral("lightChannels/%1: %2 is no choice of the channel sheet, not read");
        QTest::newRow("grouping as text") << "sheetGrouping" << QJsonValue(QStringLiteral("0"))
                                          << "lightChannels/sheetGrouping: not a number, not read";
        QTest::newRow("grouping too large") << "sheetGrouping" << QJsonValue(7)
                                            << choice.arg(QStringLiteral("sheetGrouping"), QStringLiteral("7"));
        QTest::newRow("grouping not whole") << "sheetGrouping" << QJsonValue(1.5)
                                            << choice.arg(QStringLiteral("sheetGrouping"), QStringLiteral("1.5"));
        // This number is far beyond the range of int, so it must be refused as a double and is
        // reported in that form, as 1e+300.
        QTest::newRow("grouping huge") << "sheetGrouping" << QJsonValue(1e300)
                                       << choice.arg(QStringLiteral("sheetGrouping"), QStringLiteral("1e+300"));
        QTest::newRow("grouping null") << "sheetGrouping" << QJsonValue(QJsonValue::Null)
                                       << "lightChannels/sheetGrouping: not a number, not read";
        QTest::newRow("filter negative") << "sheetFilter" << QJsonValue(-1)
                                         << choice.arg(QStringLiteral("sheetFilter"), QStringLiteral("-1"));
        QTest::newRow("column as number") << "sheetShowDimmer" << QJsonValue(0)
                                          << "lightChannels/sheetShowDimmer: not true or false, not read";
        QTest::newRow("column as object") << "sheetShowBeam" << QJsonValue(QJsonObject())
                                          << "lightChannels/sheetShowBeam: not true or false, not read";
    }
    void hostReportsBadSheetChoicesAndReadsTheRest()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, error);
        // Every choice away from the start, then one of them spoilt.
        QJsonObject section{{QStringLiteral("sheetGrouping"), 0},       {QStringLiteral("sheetFilter"), 2},
                            {QStringLiteral("sheetShowDimmer"), false}, {QStringLiteral("sheetShowColor"), false},
                            {QStringLiteral("sheetShowPosition"), false}, {QStringLiteral("sheetShowBeam"), false}};
        // insert() overwrites the good value under this key, so exactly one of the six choices is
        // bad.
        section.insert(key, value);
        ChannelSheet host;
        host.setObjectName(QStringLiteral("lightChannels"));
        // One bad choice gives one message, ended by a carriage return and line feed.
        QCOMPARE(host.load(section), error + QStringLiteral("\r\n"));
        // The spoilt choice keeps what the window showed; the others are read.
        const QJsonObject start{{QStringLiteral("sheetGrouping"), 1},      {QStringLiteral("sheetFilter"), 0},
                                {QStringLiteral("sheetShowDimmer"), true}, {QStringLiteral("sheetShowColor"), true},
                                {QStringLiteral("sheetShowPosition"), true}, {QStringLiteral("sheetShowBeam"), true}};
        for (auto it = start.begin(); it != start.end(); ++it) {
            // The JSON keys double as Qt property names on the host, so one loop can read back all
            // the choices. With grouping 7, for example, the grouping stays at its start value 1
            // while the filter becomes 2.
            const QVariant shown = host.property(it.key().toLatin1().constData());
            const QJsonValue expected = it.key() == key ? it.value() : section.value(it.key());
            QCOMPARE(QJsonValue::fromVariant(shown), expected);
        }
    }

    void showWithoutSheetChoicesKeepsTheShownOnes()
    {
        ChannelSheet host;
        groupingCombo(*host.channelSheetWindow())->setCurrentIndex(2);
        // A section without any of the sheet keys is no error, and missing keys do not reset a
        // choice: grouping stays at 2.
        QCOMPARE(host.load(QJsonObject{{QStringLiteral("className"), QStringLiteral("ChannelSheet")}}), QString());
        QCOMPARE(host.sheetGrouping(), 2);
        QCOMPARE(host.sheetFilter(), 0);
        QVERIFY(host.sheetShowDimmer());
    }

    void hostRebuildsItsWindowOnALanguageChange()
    {
        // Selected before the host exists, so the windows must pick up the selection when they are
        // bound and not from a later signal.
        light()->selectionManager()->setSelection({dimmerUuid(4)});
        ChannelSheet host;
        // QPointer turns null when the window is destroyed, which is how the test sees the old
        // window go.
        QPointer<ChannelSheetWindow> first = host.channelSheetWindow();
        QVERIFY(first);
        QCOMPARE(first->parent(), &host);
        // disconnect() returns true only if the connection existed, which proves that the host
        // bound its window to the engine. The connection is then made again so the window goes on
        // as before.
        QVERIFY(QObject::disconnect(engine(), &LightRenderEngine::renderFinished, first.data(),
                                    &ChannelSheetWindow::requestRefresh));
        QVERIFY(QObject::connect(engine(), &LightRenderEngine::renderFinished, first.data(),
                                 &ChannelSheetWindow::requestRefresh));
        groupingCombo(*first)->setCurrentIndex(0);

        FakeTranslator french({{"Active only", "Actifs seulement"}}, "Orvalis::Light::ChannelSheetWindow");
        QVERIFY(QCoreApplication::installTranslator(&french));
        // Installing a translator sends a language change. The old window may be deleted only once
        // the event loop runs, so its end is waited for.
        QTRY_VERIFY(!first);
        ChannelSheetWindow *second = host.channelSheetWindow();
        QVERIFY(second);
        QCOMPARE(host.findChildren<ChannelSheetWindow *>().size(), 1);
        // In the new language, bound to the controller, with the operator's
        // grouping kept: the show saves it.
        QCheckBox *active = box(*second, QStringLiteral("Actifs seulement"));
        QVERIFY(active && !active->isChecked());
        QCOMPARE(groupingCombo(*second)->currentIndex(), 0);
        QCOMPARE(second->model()->groupingMode(), 0);
        settle(*second);
        // With grouping 0 no row can be grouped, so this ending shows that the new window counted
        // its rows in the kept mode.
        QVERIFY(statusText(*second).endsWith(QLatin1String("(0 grouped)")));
        // The selection of dimmer 4 is shown although it was made before this window was built.
        QVERIFY(second->table()->selectionModel()->hasSelection());
        // Other tests look boxes up by their untranslated text, so the translator must not stay
        // installed.
        QCoreApplication::removeTranslator(&french);
    }
};

// The moc output is included below because a Q_OBJECT class defined in a source file needs its
// generated code in the same translation unit.
ORV_TEST_MAIN(TestChannelSheetWindow)
#include "tst_channelsheetwindow.moc"
