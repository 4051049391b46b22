/*
 * Qt Test cases that drive a DMX sheet and its channel cells through the same singletons the
 * program uses. Most tests put a value in the override table, call renderNow on the engine, then
 * read the text of a cell's label, so they cover the whole path from override to pixel-side
 * widget. Others call the sheet or a single cell directly, to pin down rounding, colours, short
 * frames and translated texts. Because the override table and the engine outlive each test, they
 * are cleared and rendered again before each run. Slots ending in _data supply the rows for the
 * slot of the same name.
 */
#include "OrvTest.h"

#include "FakeTranslator.h"
#include "LogCapture.h"
#include "PaintedColours.h"
#include "core/controls/Label.h"
#include "light/model/DmxFrame.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/sheets/DmxSheetWidget.h"
#include "lightwindows/sheets/LightChanel.h"
#include "lightwindows/sheets/Ui_DmxSheet.h"
#include "lightwindows/sheets/Ui_LightChanel.h"

#include <QDockWidget>
#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>

using namespace Orvalis::Light;
using PaintedColours::pixelsNear;

namespace {

// Channels count from 1 and the cell list from 0, so channel 7 is read from index 6. Calling
// cells() also makes the cells if the sheet has not built them yet, so this helper must not be
// used where a test checks that they are still missing.
QString valueText(const DmxSheetWidget &sheet, int channel)
{
    return sheet.cells().at(channel - 1)->form()->LightValueLabel->text();
}

QString numberText(const DmxSheetWidget &sheet, int channel)
{
    return sheet.cells().at(channel - 1)->form()->LightChanelLabel->text();
}

// Reads the palette of the label, not what is painted. A style sheet can override the palette,
// which is why painted colours are checked separately by counting pixels.
QColor valueColour(const LightChanel &cell)
{
    return cell.form()->LightValueLabel->palette().color(QPalette::WindowText);
}

// Counts the events of one type that reach the watched objects.
class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type type)
        : m_type(type)
    {
    }
    // The filter only observes: the object keeps receiving its events as before. Qt drops the
    // filter by itself when either side is destroyed.
    void watch(QObject *object) { object->installEventFilter(this); }
    // An object that has had no matching event has no entry, and value() then gives 0 without
    // adding one.
    int count(QObject *object) const { return m_counts.value(object); }
    int total() const
    {
        int sum = 0;
        for (const int n : m_counts)
            sum += n;
        return sum;
    }
    // Returning false lets the event go on to its target; returning true would swallow the paint
    // or layout request being measured.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type)
            ++m_counts[watched];
        return false;
    }

private:
    QEvent::Type m_type;
    // The pointers serve as keys for identity and are not dereferenced.
    QHash<QObject *, int> m_counts;
};

} // namespace

// The DMX dock's grid and its cells, fed by the process-wide render engine
// and DMX interface manager.
class TestDmxSheetWidget : public QObject
{
    Q_OBJECT

    LightController *light() const { return LightController::instance(); }
    LightRenderEngine *engine() const { return LightRenderEngine::instance(); }
    DmxOutputOverride *overrides() const { return DmxOutputOverride::instance(); }

    // Renders an override without telling anyone: the engine's frame moves
    // ahead of the grid.
    void renderQuietly(int universe, int channel, int value)
    {
        // The blocker must exist before the override is set and the frame rendered, and it lasts
        // until the function returns. A signal leaving the engine in between would update the grid
        // and spoil the tests that need it to be stale.
        const QSignalBlocker quiet(engine());
        // The value is cut to eight bits, so callers have to stay within 0 to 255; 256 would
        // become 0.
        overrides()->setChannel(universe, channel, static_cast<uint8_t>(value), QStringLiteral("test"));
        engine()->renderNow();
    }

private slots:
    void initTestCase()
    {
        // Done once for the whole run, since the controller is shared by all the tests.
        light()->connectRenderEngine();
    }

    // Runs before each test and before each data row. Clearing the overrides is not enough: the
    // engine holds its last frame until it renders again, so a new sheet could otherwise start
    // with values from the test before.
    void init()
    {
        overrides()->clearAll();
        engine()->renderNow();
    }

    void gridShowsTheNumbersAndZeroUntilTheFirstSignal()
    {
        DmxSheetWidget sheet;
        QCOMPARE(sheet.objectName(), QStringLiteral("DmxSheet"));
        QCOMPARE(sheet.windowTitle(), QStringLiteral("Form"));
        QCOMPARE(sheet.form()->label->text(), QStringLiteral("Univers"));
        QCOMPARE(sheet.cells().size(), 512);
        auto *grid = qobject_cast<QGridLayout *>(sheet.form()->mainWidget->layout());
        QVERIFY(grid);
        QCOMPARE(grid->count(), 512);
        // 512 cells in rows of 12 fill 42 rows (504 cells) and leave 8 for a 43rd.
        QCOMPARE(grid->rowCount(), 43);
        QCOMPARE(grid->columnCount(), 12);
        for (int i = 0; i < 512; ++i) {
            LightChanel *cell = sheet.cells().at(i);
            QCOMPARE(cell->number(), i + 1);
            QCOMPARE(numberText(sheet, i + 1), QString::number(i + 1));
            QCOMPARE(valueText(sheet, i + 1), QStringLiteral("0"));
            // Cells run left to right, then down: channel 512 has index 511, which is row 42,
            // column 7.
            QCOMPARE(grid->itemAtPosition(i / 12, i % 12)->widget(), cell);
            QCOMPARE(cell->parentWidget(), sheet.form()->mainWidget);
        }
        // The last row holds columns 0 to 7, so column 8 is the first empty place.
        QVERIFY(!grid->itemAtPosition(42, 8));
        QCOMPARE(sheet.form()->scrollArea->widget(), sheet.form()->mainWidget);
        QVERIFY(sheet.form()->scrollArea->widgetResizable());
    }

    // A dock tabbed behind another is shown off-screen: its cells wait until
    // the dock is seen (raised, a saved layout restored, floated), then show
    // the frame of the moment.
    void cellsWaitUntilTheirDockIsSeen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("tab raised") << QStringLiteral("raise");
        QTest::newRow("layout restored") << QStringLiteral("restore");
        QTest::newRow("dock floated") << QStringLiteral("float");
    }
    void cellsWaitUntilTheirDockIsSeen()
    {
        QFETCH(QString, how);
        QMainWindow window;
        // The sheet passes to its dock and the docks to the window, so the window on the stack
        // frees them all.
        auto *back = new QDockWidget(QStringLiteral("DMX"), &window);
        // saveState and restoreState identify docks by object name, so both docks need a distinct
        // one for the restore row to work.
        back->setObjectName(QStringLiteral("back"));
        auto *sheet = new DmxSheetWidget;
        back->setWidget(sheet);
        auto *front = new QDockWidget(QStringLiteral("front"), &window);
        front->setObjectName(QStringLiteral("front"));
        front->setWidget(new QLabel(QStringLiteral("front")));
        window.setCentralWidget(new QLabel(QStringLiteral("centre")));
        window.addDockWidget(Qt::BottomDockWidgetArea, back);
        window.tabifyDockWidget(back, front);
        back->raise();
        // Saved while the sheet's dock is the front tab, so that restoring this state later brings
        // the sheet into view. The other dock is then raised before the window is first shown, and
        // the sheet starts out hidden behind it.
        const QByteArray sheetOnTop = window.saveState();
        front->raise();
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        // Qt reports the sheet as visible even behind the other tab, so isVisible() cannot tell
        // whether the user sees it. That is why the test looks at cellsBuilt().
        QVERIFY(sheet->isVisible());
        QVERIFY(!sheet->cellsBuilt());
        // Searches the children instead of asking for cells(), because asking would create the
        // very cells that should be missing.
        QVERIFY(sheet->findChildren<LightChanel *>().isEmpty());

        // This frame is rendered while no cell exists. The 77 must still appear once the dock is
        // seen, so the value cannot depend on a cell having been there to receive it.
        overrides()->setChannel(1, 7, 77, QStringLiteral("test"));
        engine()->renderNow();
        QVERIFY(!sheet->cellsBuilt());

        if (how == QLatin1String("raise"))
            back->raise();
        else if (how == QLatin1String("restore"))
            QVERIFY(window.restoreState(sheetOnTop));
        else {
            back->setFloating(true);
            back->setGeometry(100, 100, 700, 500);
        }
        // Retried with the event loop running, because the dock may become visible some time after
        // the call that raises, restores or floats it.
        QTRY_VERIFY(sheet->cellsBuilt());
        QCOMPARE(sheet->findChildren<LightChanel *>().size(), 512);
        QCOMPARE(valueText(*sheet, 7), QStringLiteral("77"));
        QCOMPARE(numberText(*sheet, 512), QStringLiteral("512"));
        QTRY_VERIFY(sheet->cells().at(6)->isVisible());
        // Later frames reach the cells.
        overrides()->setChannel(1, 7, 12, QStringLiteral("test"));
        engine()->renderNow();
        QCOMPARE(valueText(*sheet, 7), QStringLiteral("12"));
    }

    // Shown outside a dock, the sheet is whole at once.
    void cellsAreMadeWhenShownOutsideADock()
    {
        DmxSheetWidget sheet;
        QVERIFY(!sheet.cellsBuilt());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QVERIFY(sheet.cellsBuilt());
        QTRY_VERIFY(sheet.cells().at(0)->isVisible());
    }

    // The chooser clamps what it is given: 0 becomes 1 and 17 becomes 16, while both limits are
    // kept as they are.
    void spinBoxKeepsToUniversesOneToSixteen_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("kept");
        QTest::newRow("below") << 0 << 1;
        QTest::newRow("first") << 1 << 1;
        QTest::newRow("last") << 16 << 16;
        QTest::newRow("above") << 17 << 16;
    }
    void spinBoxKeepsToUniversesOneToSixteen()
    {
        QFETCH(int, asked);
        QFETCH(int, kept);
        DmxSheetWidget sheet;
        QSpinBox *spin = sheet.form()->spinBoxuniverse;
        QCOMPARE(spin->objectName(), QStringLiteral("spinBoxuniverse"));
        spin->setValue(asked);
        QCOMPARE(spin->value(), kept);
    }

    void renderShowsTheChosenUniverse()
    {
        DmxSheetWidget sheet;
        // The same channel gets a different value in two universes, so a grid showing the wrong
        // universe is caught at once.
        overrides()->setChannel(1, 7, 42, QStringLiteral("test"));
        overrides()->setChannel(2, 7, 99, QStringLiteral("test"));
        engine()->renderNow();
        QCOMPARE(valueText(sheet, 7), QStringLiteral("42"));
        QCOMPARE(valueText(sheet, 8), QStringLiteral("0"));
        QCOMPARE(valueColour(*sheet.cells().at(6)), QColor(255, 0, 0));

        // The chooser shows universe 2 at once, without waiting for a render.
        sheet.form()->spinBoxuniverse->setValue(2);
        QCOMPARE(valueText(sheet, 7), QStringLiteral("99"));
        engine()->renderNow();
        QCOMPARE(valueText(sheet, 7), QStringLiteral("99"));
        sheet.form()->spinBoxuniverse->setValue(1);
        QCOMPARE(valueText(sheet, 7), QStringLiteral("42"));
        // Goes back to universe 2, where channel 7 shows 99, so the zero checked next comes from
        // the cleared frame.
        sheet.form()->spinBoxuniverse->setValue(2);

        // A value going back to zero is shown too.
        overrides()->clearAll();
        engine()->renderNow();
        QCOMPARE(valueText(sheet, 7), QStringLiteral("0"));
        QCOMPARE(sheet.cells().at(6)->level(), 0.0);
    }

    // Only the signal for the universe on display, 3, may update the grid. Number 17 lies outside
    // the chooser's range of 1 to 16 and must be ignored as well.
    void universeSentRefreshesOnlyTheShownUniverse_data()
    {
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("other universe") << 2 << "0";
        QTest::newRow("beyond the chooser") << 17 << "0";
        QTest::newRow("shown universe") << 3 << "200";
    }
    void universeSentRefreshesOnlyTheShownUniverse()
    {
        QFETCH(int, sent);
        QFETCH(QString, shown);
        DmxSheetWidget sheet;
        // The universe is chosen before the quiet render because choosing one refreshes the grid;
        // in the other order the 200 would already be on show before the signal.
        sheet.form()->spinBoxuniverse->setValue(3);
        renderQuietly(3, 5, 200);
        // Confirms that the engine holds the new value while the grid still shows the old one;
        // without this gap the signal would prove nothing. Both sides are char because 200 does
        // not fit a signed char and would not equal the int 200.
        QCOMPARE(engine()->frame(3).data.at(4), char(200));
        QCOMPARE(valueText(sheet, 5), QStringLiteral("0"));
        emit light()->dmxInterfaceManager()->universeSent(sent);
        QCOMPARE(valueText(sheet, 5), shown);
    }

    // This signal names no universe, so the sheet refreshes whichever one it shows, here the
    // default universe 1. The last channel is used to show that the refresh reaches the end of the
    // grid, and 255 gives a level of exactly 1.0.
    void dmxOutputChangeRefreshes()
    {
        DmxSheetWidget sheet;
        renderQuietly(1, 512, 255);
        QCOMPARE(valueText(sheet, 512), QStringLiteral("0"));
        emit light()->dmxInterfaceManager()->dmxOutputChanged();
        QCOMPARE(valueText(sheet, 512), QStringLiteral("255"));
        QCOMPARE(sheet.cells().at(511)->level(), 1.0);
    }

    // One channel changing repaints that cell's value only, and never lays
    // the 512 cells out again.
    void renderTouchesOnlyTheChangedCell()
    {
        DmxSheetWidget sheet;
        sheet.resize(752, 489);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // A first change is rendered and its events handled before counting starts, so painting
        // left over from showing the window is not counted.
        overrides()->setChannel(1, 5, 9, QStringLiteral("test"));
        engine()->renderNow();
        QCoreApplication::processEvents();

        EventCounter paints(QEvent::Paint);
        EventCounter layouts(QEvent::LayoutRequest);
        for (LightChanel *cell : sheet.cells()) {
            paints.watch(cell->form()->LightValueLabel);
            // Layout requests go to the parent of the widget whose size hint changed, so the cells
            // and the grid's container are watched, not the labels.
            layouts.watch(cell);
        }
        layouts.watch(sheet.form()->mainWidget);
        // Going from 9 to 200 takes the text from one digit to three, a change of width that could
        // ask for a new layout.
        overrides()->setChannel(1, 5, 200, QStringLiteral("test"));
        engine()->renderNow();
        QCOMPARE(valueText(sheet, 5), QStringLiteral("200"));
        QLabel *changed = sheet.cells().at(4)->form()->LightValueLabel;
        QTRY_VERIFY(paints.count(changed) > 0);
        // Gives late paint events for other cells a chance to arrive before the total is compared
        // with the changed cell's count.
        QCoreApplication::processEvents();
        QCOMPARE(paints.total(), paints.count(changed));
        QCOMPARE(layouts.total(), 0);
    }

    // Six digits are more than a DMX byte needs, but setValue takes any number, and the label's
    // maximum width has to grow with the text.
    void wideValueIsNotClipped()
    {
        LightChanel cell;
        cell.setValue(123456);
        QLabel *label = cell.form()->LightValueLabel;
        QCOMPARE(label->text(), QStringLiteral("123456"));
        QVERIFY(label->maximumWidth() >= label->fontMetrics().horizontalAdvance(label->text()));
    }

    // The trace needs both switches, and either one alone must leave the log silent. The grid
    // shows the value in all three rows.
    void debugTraceNeedsTheVariableAndTheCategory_data()
    {
        QTest::addColumn<bool>("variable");
        QTest::addColumn<bool>("category");
        QTest::addColumn<bool>("traced");
        QTest::newRow("both") << true << true << true;
        QTest::newRow("variable only") << true << false << false;
        QTest::newRow("category only") << false << true << false;
    }
    void debugTraceNeedsTheVariableAndTheCategory()
    {
        QFETCH(bool, variable);
        QFETCH(bool, category);
        QFETCH(bool, traced);
        DmxSheetWidget sheet;
        sheet.form()->spinBoxuniverse->setValue(4);
        // Rendered quietly so that the direct call to refreshFromFrame is what brings the frame to
        // the grid, inside the log capture.
        renderQuietly(4, 1, 10);
        const quint64 sequence = engine()->frame(4).sequence;
        if (variable)
            qputenv("ORVALIS_DEBUG_DMX", "1");
        QLoggingCategory::setFilterRules(category ? QStringLiteral("orvalis.dmx.debug=true") : QString());
        QStringList lines;
        {
            LogCapture log;
            sheet.refreshFromFrame(4);
            lines = log.debugLines().filter(QStringLiteral("[DMXSheet]"));
        }
        // Both settings are process-wide. They are reset before the comparisons because a failing
        // QCOMPARE returns from the function at once and would leave them on for later tests.
        qunsetenv("ORVALIS_DEBUG_DMX");
        QLoggingCategory::setFilterRules(QString());
        const QStringList expected{QStringLiteral("[DMXSheet] displayed U 4 seq= %1 from unified frame").arg(sequence)};
        QCOMPARE(lines, traced ? expected : QStringList());
        QCOMPARE(valueText(sheet, 1), QStringLiteral("10"));
    }

    // Frames are handed to the sheet directly, without the engine. The full frame comes first so
    // that every cell holds 77; the zeros from channel 11 on then show that old values are wiped,
    // not merely left untouched. An empty frame clears the whole grid.
    void shortFrameShowsZeroBeyondItsData()
    {
        DmxSheetWidget sheet;
        DmxFrame full;
        full.data = QByteArray(512, char(77));
        sheet.showFrame(full);
        QCOMPARE(valueText(sheet, 512), QStringLiteral("77"));

        DmxFrame shortFrame;
        shortFrame.data = QByteArray(10, char(50));
        sheet.showFrame(shortFrame);
        QCOMPARE(valueText(sheet, 1), QStringLiteral("50"));
        QCOMPARE(valueText(sheet, 10), QStringLiteral("50"));
        QCOMPARE(valueText(sheet, 11), QStringLiteral("0"));
        QCOMPARE(valueText(sheet, 512), QStringLiteral("0"));

        shortFrame.data.clear();
        sheet.showFrame(shortFrame);
        QCOMPARE(valueText(sheet, 1), QStringLiteral("0"));
    }

    // The text is the value rounded with halves away from zero: 254.5 gives 255 and -0.5 gives -1.
    // The level depends on the range: up to 1.0 the value is taken as a fraction and stored as it
    // is, above that it is divided by 255, so 128 gives about 0.502. A value of exactly 1.0
    // therefore means full level, not one step of 255.
    void cellShowsRoundedValueAndStoresLevel_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("level");
        QTest::newRow("fraction") << 0.5 << "1" << 0.5;
        QTest::newRow("below half") << 0.4 << "0" << 0.4;
        QTest::newRow("full fraction") << 1.0 << "1" << 1.0;
        QTest::newRow("byte") << 128.0 << "128" << 128.0 / 255.0;
        QTest::newRow("half up") << 254.5 << "255" << 254.5 / 255.0;
        QTest::newRow("full byte") << 255.0 << "255" << 1.0;
        QTest::newRow("negative half") << -0.5 << "-1" << -0.5;
        // Not a number is shown and stored as 0, and infinity is capped at 9.0e18, which still
        // fits a signed 64-bit integer.
        QTest::newRow("not a number") << qQNaN() << "0" << 0.0;
        QTest::newRow("infinite") << qInf() << "9000000000000000000" << 9.0e18 / 255.0;
    }
    void cellShowsRoundedValueAndStoresLevel()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(double, level);
        LightChanel cell;
        cell.setValue(value);
        QCOMPARE(cell.form()->LightValueLabel->text(), text);
        QCOMPARE(cell.level(), level);
        QCOMPARE(valueColour(cell), QColor(255, 0, 0));
    }

    // Kinds outside 0 to 3 fall back to red, on either side of the range.
    void cellColourFollowsTheKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("0 red") << 0 << QColor(255, 0, 0);
        QTest::newRow("1 green") << 1 << QColor(0, 255, 0);
        QTest::newRow("2 blue") << 2 << QColor(0, 0, 255);
        QTest::newRow("3 yellow") << 3 << QColor(255, 255, 0);
        QTest::newRow("4 red") << 4 << QColor(255, 0, 0);
        QTest::newRow("-1 red") << -1 << QColor(255, 0, 0);
    }
    void cellColourFollowsTheKind()
    {
        QFETCH(int, kind);
        QFETCH(QColor, colour);
        LightChanel cell;
        // From another kind, and again with the same value.
        cell.setValue(10, kind == 1 ? 2 : 1);
        cell.setValue(10, kind);
        QLabel *label = cell.form()->LightValueLabel;
        // All three palette groups are checked, so the colour holds in an inactive window and on a
        // disabled cell too.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(label->palette().color(group, QPalette::WindowText), colour);
        QCOMPARE(label->text(), QStringLiteral("10"));
    }

    // The application's style sheet gives every widget a text colour; the
    // value is still painted in its kind's colour.
    void valueIsPaintedInItsColourUnderTheStyleSheet_data() { cellColourFollowsTheKind_data(); }
    // Uses the same rows as the palette test, but looks at the pixels, since a text colour from a
    // style sheet takes precedence over the palette.
    void valueIsPaintedInItsColourUnderTheStyleSheet()
    {
        QFETCH(int, kind);
        QFETCH(QColor, colour);
        PaintedColours::AppStyleSheet styleSheet;
        QVERIFY(styleSheet.ok());
        DmxSheetWidget sheet;
        LightChanel *cell = sheet.cells().at(0);
        cell->setValue(88, kind == 1 ? 2 : 1);
        cell->setValue(88, kind);
        QLabel *label = cell->form()->LightValueLabel;
        // A few close pixels are enough, because the strokes of small digits are thin and mostly
        // blended at the edges.
        QVERIFY2(pixelsNear(label, colour) >= 3, qPrintable(label->text()));
        // The number above keeps the sheet's text colour.
        QCOMPARE(pixelsNear(cell->form()->LightChanelLabel, colour), 0);
    }

    // A cell made on its own starts as channel 1 at level 0 with the percent flag set. Its number
    // label is readable but neither valuable nor automable, while its value label is all three.
    void cellFormHasItsNamesAndFlags()
    {
        LightChanel cell;
        QCOMPARE(cell.objectName(), QStringLiteral("LightChanel"));
        QCOMPARE(cell.accessibleName(), QStringLiteral("Channel"));
        QCOMPARE(cell.number(), 1);
        QCOMPARE(cell.level(), 0.0);
        QVERIFY(cell.isPourcent());
        cell.setPourcent(false);
        QVERIFY(!cell.isPourcent());
        QCOMPARE(cell.palette().color(QPalette::Active, QPalette::Window), QColor(149, 149, 149));
        QCOMPARE(cell.palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
        QCOMPARE(cell.palette().color(QPalette::Disabled, QPalette::Base), QColor(149, 149, 149));
        Label *number = cell.form()->LightChanelLabel;
        Label *value = cell.form()->LightValueLabel;
        QCOMPARE(number->accessibleName(), QStringLiteral("chanelNum"));
        QCOMPARE(value->accessibleName(), QStringLiteral("chanelValue"));
        QCOMPARE(number->alignment(), Qt::AlignCenter);
        QCOMPARE(value->alignment(), Qt::AlignCenter);
        QVERIFY(!number->isValuable() && !number->isAutomable() && number->isReadable());
        QVERIFY(value->isValuable() && value->isAutomable() && value->isReadable());
    }

    // Each row translates one context, so the texts of the other form must stay as they were: the
    // title "Form" exists in both forms, yet changes only in the one whose context matches.
    void languageChangeResetsTheFormTextsOnly_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("sheetTitle");
        QTest::addColumn<QString>("universeLabel");
        QTest::addColumn<QString>("cellName");
        QTest::newRow("sheet") << "DmxSheet" << "Formulaire" << "Univers DMX" << "Channel";
        QTest::newRow("cell") << "LightChanel" << "Form" << "Univers" << "Canal";
    }
    void languageChangeResetsTheFormTextsOnly()
    {
        QFETCH(QString, context);
        QFETCH(QString, sheetTitle);
        QFETCH(QString, universeLabel);
        QFETCH(QString, cellName);
        // Declared before the translator, so the pointer passed to it stays valid for as long as
        // the translator lives.
        const QByteArray name = context.toLatin1();
        // The entries for "1" and "0" are traps: they match texts a cell can show, so resetting
        // the number or value label with the form's texts would turn up as "un" or "zero".
        FakeTranslator french({{"Form", "Formulaire"},
                               {"Univers", "Univers DMX"},
                               {"Channel", "Canal"},
                               {"chanelNum", "numero"},
                               {"1", "un"},
                               {"0", "zero"}},
                              name.constData());
        DmxSheetWidget sheet;
        overrides()->setChannel(1, 3, 33, QStringLiteral("test"));
        engine()->renderNow();
        QVERIFY(QCoreApplication::installTranslator(&french));
        // Qt delivers the language change as an event, so the texts are awaited instead of being
        // compared at once.
        QTRY_COMPARE(sheet.windowTitle(), sheetTitle);
        QTRY_COMPARE(sheet.form()->label->text(), universeLabel);
        // The cells, made after the change, are made in the new language.
        QVERIFY(!sheet.cellsBuilt());
        // Asking for the cells makes them here, with the translator already installed. The 33 was
        // rendered before they existed and still has to appear.
        LightChanel *third = sheet.cells().at(2);
        QTRY_COMPARE(third->accessibleName(), cellName);
        if (context == QLatin1String("LightChanel")) {
            QCOMPARE(third->windowTitle(), QStringLiteral("Formulaire"));
            QCOMPARE(third->form()->LightChanelLabel->accessibleName(), QStringLiteral("numero"));
        }
        // The cells keep their numbers and values.
        QCOMPARE(numberText(sheet, 3), QStringLiteral("3"));
        QCOMPARE(valueText(sheet, 3), QStringLiteral("33"));
        QCOMPARE(numberText(sheet, 1), QStringLiteral("1"));
        QCOMPARE(valueText(sheet, 1), QStringLiteral("0"));
        // The cells exist by now, so this covers the other path: existing cells must take the new
        // texts and keep their values.
        QCoreApplication::removeTranslator(&french);
        QTRY_COMPARE(sheet.windowTitle(), QStringLiteral("Form"));
        QTRY_COMPARE(third->accessibleName(), QStringLiteral("Channel"));
        QCOMPARE(valueText(sheet, 3), QStringLiteral("33"));
    }
};

// The Q_OBJECT class is defined in a source file, so the moc output has to be included after it;
// without that its meta-object code would be missing and the test would not link.
ORV_TEST_MAIN(TestDmxSheetWidget)
#include "tst_dmxsheetwidget.moc"
