/*
 * Tests a sheet that shows one DMX universe as a grid of 512 channels and takes typed values as
 * overrides. Levels go from the programmer through renderNow() into the engine's frame, which the
 * model reads, while edits go from the model into the override store under the manual source. Some
 * tests drive a bare model, others a whole window, whose single-shot timer gathers signals into a
 * later refresh, so these call settle() before reading refreshed text. The programmer, engine and
 * store are shared singletons, so init() clears levels and overrides and renders again before each
 * test.
 */
#include "OrvTest.h"

#include "FakeDmxInterface.h"
#include "FakeTranslator.h"
#include "LogCapture.h"
#include "TestFixtureDefinitions.h"
#include "light/model/DmxFrame.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/DmxUniverseRoute.h"
#include "light/output/VirtualDmxInterface.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "light/render/RenderedLightValue.h"
#include "lightwindows/sheets/DMXSheetModel.h"
#include "lightwindows/sheets/DMXSheetWindow.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

using namespace Orvalis::Light;

namespace {

// The source name under which the sheet stores typed values. Lookups with sourceValue() need this
// exact text, and it also appears in tooltips and channel info.
const QString kManual = QStringLiteral("Manual DMX Override");

// Sets an environment variable for the lifetime of a block. The destructor unsets the variable and
// does not bring back an earlier value.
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
    // Only the pointer is kept, so the name must outlive the object. The string literals passed in
    // these tests do.
    const char *m_name;
};

QString statusText(const DMXSheetWindow &window)
{
    return window.findChild<QLabel *>(QStringLiteral("dmxSheetStatus"))->text();
}

// Null until a refresh has first been requested, because the window creates the timer on demand.
// Callers have to allow for that.
QTimer *refreshTimer(const DMXSheetWindow &window)
{
    return window.findChild<QTimer *>(QStringLiteral("dmxSheetRefreshTimer"));
}

// Channels count from 1 and cells from 0, with 32 channels to a row. Channel 40 gives 39 / 32 =
// row 1 and 39 % 32 = column 7, and channel 512 gives the last cell, row 15, column 31.
QModelIndex cellOf(const DMXSheetModel &model, int channel)
{
    return model.index((channel - 1) / 32, (channel - 1) % 32);
}

// The override changes each channel received, as "channel=value".
QStringList writes(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &arguments : spy)
        list << QStringLiteral("%1=%2").arg(arguments.at(1).toInt()).arg(arguments.at(2).toInt());
    // Sorted because the order in which the selected cells are written is not part of what the
    // tests check. Duplicates stay in the list, so a cell written twice still makes a comparison
    // fail.
    list.sort();
    return list;
}

// Gives an expected list the same text order as writes(). That order is not numeric: "35=77" comes
// before "3=77", since the character 5 sorts before the equals sign.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

RenderedLightValue renderedValue(const QString &fixture, const QString &parameter, int coarse, int fine,
                                 const QString &source, int universe = 1)
{
    RenderedLightValue value;
    value.fixtureName = fixture;
    value.parameterName = parameter;
    value.universe = universe;
    value.coarseChannel = coarse;
    value.fineChannel = fine;
    // A fine channel of 0 means there is none, so the value counts as 8 bit.
    value.is16Bit = fine > 0;
    value.sourceType = source;
    return value;
}

} // namespace

// A slot ending in _data fills the table that its partner reads with QFETCH. Qt Test runs the
// partner once per row and calls init() before each row, so rows cannot pass levels or overrides
// on to each other.
class TestDmxSheet : public QObject
{
    Q_OBJECT

    LightController *light() const { return LightController::instance(); }
    LightRenderEngine *engine() const { return LightRenderEngine::instance(); }
    DmxOutputOverride *store() const { return DmxOutputOverride::instance(); }

    // Dimmer n on channel n of universe 1, at that DMX level.
    void setDimmer(int number, int level)
    {
        // The programmer takes a fraction, so level 128 is handed over as 128 / 255, about 0.502,
        // and must come back as 128 after rendering. Nothing shows in the frame until the caller
        // runs renderNow().
        light()->programmer()->setParameterImmediate(QStringLiteral("dim%1").arg(number), QStringLiteral("Dimmer"),
                                                     level / 255.0, QStringLiteral("Test"));
    }

    // Hands over all three sources. Each is new to a fresh window and resets its model once, which
    // disabledRefreshLeavesOnlyResets() counts as three resets.
    void bind(DMXSheetWindow &window)
    {
        window.setRenderEngine(engine());
        window.setOutputOverride(store());
        window.setDmxInterfaceManager(light()->dmxInterfaceManager());
    }

    // Runs the event loop until the pending refresh has fired. A window that has no timer yet has
    // nothing pending, so the call returns at once.
    void settle(DMXSheetWindow &window)
    {
        if (QTimer *timer = refreshTimer(window))
            QTRY_VERIFY(!timer->isActive());
    }

private slots:
    void initTestCase()
    {
        const auto definition = TestFixtureDefinitions::parDefinition(QStringLiteral("test::dimmer"),
                                                                      QStringLiteral("Test"),
                                                                      QStringLiteral("Dimmer"), {1});
        // Fixture n sits at address n with a single dimmer, so the fixture number, the uuid suffix
        // and the DMX channel are the same number. setDimmer() and the channel numbers in the
        // tests depend on that. The patch is filled once and stays for the whole run.
        for (int number = 1; number <= 20; ++number) {
            FixtureInstance fixture;
            fixture.uuid = QStringLiteral("dim%1").arg(number);
            fixture.name = QStringLiteral("D%1").arg(number);
            fixture.definition = definition;
            fixture.fixtureDefinitionId = definition.id;
            fixture.userNumber = number;
            fixture.universe = 1;
            fixture.dmxAddress = number;
            QVERIFY(light()->patch()->insertFixture(fixture));
        }
        light()->connectRenderEngine();
    }

    void init()
    {
        // With no fade time a new level is reached at the next render. With a fade, a test that
        // renders once could see a value partway.
        light()->programmer()->setFadeMs(0);
        light()->programmer()->clearImmediately();
        store()->clearAll();
        // Has to come after both clears, so that the frame the next test finds no longer holds the
        // previous test's levels.
        engine()->renderNow();
    }

    // The valid range is 1 to 32768. Values outside it move to the nearest end with a warning, so
    // 40000 becomes 32768, while 32768 itself passes silently.
    void universeIsSanitised_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("warning");
        QTest::newRow("0") << 0 << 1 << QStringLiteral("[DMXSheetModel] invalid selected universe 0 - using 1");
        QTest::newRow("negative") << -4 << 1
                                  << QStringLiteral("[DMXSheetModel] invalid selected universe -4 - using 1");
        QTest::newRow("40000") << 40000 << 32768
                               << QStringLiteral("[DMXSheetModel] invalid selected universe 40000 - using 32768");
        QTest::newRow("last") << 32768 << 32768 << QString();
        QTest::newRow("7") << 7 << 7 << QString();
    }
    void universeIsSanitised()
    {
        QFETCH(int, asked);
        QFETCH(int, selected);
        QFETCH(QString, warning);
        DMXSheetModel model;
        // Universe 5 is not the result of any row, so each row makes a real change and must reset
        // the model exactly once. Universe 1 as the start would hide the change for the rows that
        // end at 1.
        model.setSelectedUniverse(5);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        LogCapture log;
        model.setSelectedUniverse(asked);
        QCOMPARE(model.selectedUniverse(), selected);
        QCOMPARE(log.warnings(), warning.isEmpty() ? QStringList() : QStringList{warning});
        QCOMPARE(resets.size(), 1);
        // The same universe again leaves the model alone.
        model.setSelectedUniverse(selected);
        QCOMPARE(resets.size(), 1);
    }

    // The 16 rows of 32 columns cover 512 channels. A row header names the first channel of its
    // row, so row 15 reads 15 * 32 + 1 = 481.
    void gridAndHeaders()
    {
        DMXSheetModel model;
        QCOMPARE(model.rowCount(), 16);
        QCOMPARE(model.columnCount(), 32);
        // A cell has no children. A table model must answer 0 for a valid parent, or a view could
        // take it for a tree.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
        QCOMPARE(model.headerData(15, Qt::Vertical).toString(), QStringLiteral("481"));
        QCOMPARE(model.headerData(31, Qt::Horizontal).toString(), QStringLiteral("32"));
        QVERIFY(!model.headerData(0, Qt::Vertical, Qt::ToolTipRole).isValid());
        QCOMPARE(model.flags(model.index(15, 31)), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
        QVERIFY(!model.data(QModelIndex()).isValid());
        // No source: zeros, and no frame to name.
        QCOMPARE(model.index(3, 4).data().toString(), QStringLiteral("0"));
        QVERIFY(model.index(3, 4).data(Qt::ToolTipRole).toString().contains(QLatin1String("No rendered frame yet")));
        // Only the edit role may write; the display role is refused.
        QVERIFY(!model.setData(model.index(0, 0), 10, Qt::DisplayRole));
    }

    // Numbers out of range are accepted and bounded to 0 to 255, but text that is not a whole
    // number is refused. The stored value -1 in the refused rows is what sourceValue() answers
    // when the source holds nothing on the channel.
    void typedValuesBecomeManualOverrides_data()
    {
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("stored");
        QTest::newRow("300 bounded") << QVariant(QStringLiteral("300")) << true << 255;
        QTest::newRow("-5 bounded") << QVariant(QStringLiteral("-5")) << true << 0;
        QTest::newRow("int from an editor") << QVariant(42) << true << 42;
        QTest::newRow("abc refused") << QVariant(QStringLiteral("abc")) << false << -1;
        QTest::newRow("fraction text refused") << QVariant(QStringLiteral("12.5")) << false << -1;
        QTest::newRow("empty refused") << QVariant(QString()) << false << -1;
    }
    void typedValuesBecomeManualOverrides()
    {
        QFETCH(QVariant, typed);
        QFETCH(bool, accepted);
        QFETCH(int, stored);
        DMXSheetModel model;
        model.setOutputOverride(store());
        // Universe 3 and channel 40 differ from the defaults, so an edit sent to universe 1 or to
        // the wrong cell would be noticed.
        model.setSelectedUniverse(3);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QModelIndex cell = cellOf(model, 40);
        QCOMPARE(model.setData(cell, typed, Qt::EditRole), accepted);
        QCOMPARE(store()->sourceValue(3, 40, kManual), double(stored));
        QCOMPARE(store()->hasChannelOverride(3, 40), accepted);
        // An accepted edit announces just its own cell, as both corners of the changed range show.
        // A refused edit announces nothing.
        QCOMPARE(changed.size(), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(changed.first().at(0).value<QModelIndex>(), cell);
            QCOMPARE(changed.first().at(1).value<QModelIndex>(), cell);
        }
    }

    // The model is given no store and must not reach for the shared one by itself, hence the last
    // check that channel 1 stayed free.
    void editWithoutStoreIsRefused()
    {
        DMXSheetModel model;
        LogCapture log;
        QVERIFY(!model.setData(model.index(0, 0), 10, Qt::EditRole));
        QCOMPARE(log.warnings(), QStringList{"[DMXSheetModel] cannot edit: no DmxOutputOverride available"});
        QVERIFY(!store()->hasChannelOverride(1, 1));
    }

    // An invalid colour stands for no background at all. The blue grows stronger with the level,
    // from alpha 40 at level 1 to 180 at 255. Levels 128 and 129 share alpha 110, and only the
    // text colour changes between them. An override replaces the level colours: Highlight has its
    // own yellow, and the other sources tested share one orange.
    void cellsAreColouredByValueAndOverride_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<bool>("bold");
        QTest::newRow("dark") << 0 << QString() << QColor() << QColor(154, 163, 178) << false;
        QTest::newRow("low") << 1 << QString() << QColor(0, 120, 255, 40) << QColor(231, 234, 240) << true;
        QTest::newRow("half") << 128 << QString() << QColor(0, 120, 255, 110) << QColor(231, 234, 240) << true;
        QTest::newRow("above half") << 129 << QString() << QColor(0, 120, 255, 110) << QColor(Qt::white) << true;
        QTest::newRow("full") << 255 << QString() << QColor(0, 120, 255, 180) << QColor(Qt::white) << true;
        QTest::newRow("highlight") << 0 << QStringLiteral("Highlight") << QColor(255, 213, 74, 155)
                                   << QColor(32, 32, 32) << true;
        QTest::newRow("manual") << 0 << kManual << QColor(255, 165, 0, 100) << QColor(255, 244, 229) << true;
        QTest::newRow("other source") << 0 << QStringLiteral("Remote") << QColor(255, 165, 0, 100)
                                      << QColor(255, 244, 229) << true;
    }
    void cellsAreColouredByValueAndOverride()
    {
        QFETCH(int, level);
        QFETCH(QString, source);
        QFETCH(QColor, background);
        QFETCH(QColor, foreground);
        QFETCH(bool, bold);
        setDimmer(7, level);
        // The override value 200 differs from the dimmer level 0 in these rows, so the displayed
        // number tells which of the two reached the cell.
        if (!source.isEmpty())
            store()->setChannel(1, 7, 200, source);
        engine()->renderNow();
        DMXSheetModel model;
        model.setRenderEngine(engine());
        model.setOutputOverride(store());
        const QModelIndex cell = cellOf(model, 7);
        QCOMPARE(cell.data().toString(), QString::number(source.isEmpty() ? level : 200));
        // The type matters to the editor: Qt's default item editor factory makes a spin box for an
        // int, but a line edit for text.
        QCOMPARE(cell.data(Qt::EditRole).userType(), int(QMetaType::Int));
        const QVariant back = cell.data(Qt::BackgroundRole);
        QCOMPARE(back.isValid(), background.isValid());
        if (background.isValid()) {
            QCOMPARE(back.value<QColor>(), background);
            // What the view's delegate paints.
            QVERIFY(back.canConvert<QBrush>());
            QCOMPARE(back.value<QBrush>().color(), background);
        }
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), foreground);
        QCOMPARE(cell.data(Qt::FontRole).value<QFont>().bold(), bold);
        QCOMPARE(cell.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        // The neighbour is dark and plain.
        QCOMPARE(cellOf(model, 8).data(Qt::FontRole).value<QFont>().weight(), QFont::Normal);
    }

    // Channel 10 has a claim from universe 2, which is skipped, then Spot and Other in universe 1,
    // of which the first wins. Channel 11 is found through Spot's fine channel. Channel 60 is
    // overridden, so the override source comes first and the rendered source follows the fixture,
    // with "Cue List" shortened to "Track".
    void toolTipsNameWhatDrivesTheChannel_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("expected");
        QTest::newRow("coarse, first of two claims")
            << 10 << "Universe 1  Channel 10\nValue: 0\nFixture: Spot\nParameter: Pan\nSource: Programmer";
        QTest::newRow("fine byte")
            << 11 << "Universe 1  Channel 11\nValue: 0\nFixture: Spot\nParameter: Pan (fine)\nSource: Programmer";
        QTest::newRow("no source text") << 30 << "Universe 1  Channel 30\nValue: 0\nFixture: Wash\nParameter: Dimmer";
        QTest::newRow("other universe only") << 50 << "Universe 1  Channel 50\nValue: 0";
        QTest::newRow("overridden") << 60
                                    << "Universe 1  Channel 60\nValue: 0\nSource: Manual DMX Override\nFixture: "
                                       "Strip\nParameter: Red\nSource: Track";
    }
    void toolTipsNameWhatDrivesTheChannel()
    {
        QFETCH(int, channel);
        QFETCH(QString, expected);
        store()->setChannel(1, 60, 9, kManual);
        // The first argument is empty, so no levels are supplied and the tooltips say 0. That
        // holds for channel 60 too, although its override of 9 is already in the store.
        engine()->setLastRenderForTesting(
            {}, {renderedValue("Elsewhere", "Dimmer", 10, 0, "Track", 2),
                 renderedValue("Spot", "Pan", 10, 11, "Programmer"), renderedValue("Other", "Tilt", 10, 0, "Track"),
                 renderedValue("Wash", "Dimmer", 30, 0, QString()),
                 renderedValue("Elsewhere", "Dimmer", 50, 0, "Track", 2),
                 renderedValue("Strip", "Red", 60, 0, "Cue List")});
        DMXSheetModel model;
        model.setRenderEngine(engine());
        model.setOutputOverride(store());
        QCOMPARE(cellOf(model, channel).data(Qt::ToolTipRole).toString(), expected);
    }

    // Unlike the tooltip, the info keeps the raw source text, so "ProgrammerOverride" is not
    // shortened. For an overridden channel it gives the value and source of the override, here 9,
    // and still names the fixture that the render put there.
    void channelInfoNamesTheDriver()
    {
        store()->setChannel(1, 60, 9, kManual);
        engine()->setLastRenderForTesting({}, {renderedValue("Spot", "Pan", 10, 11, "ProgrammerOverride"),
                                               renderedValue("Strip", "Red", 60, 0, QString())});
        DMXSheetModel model;
        DmxSheetChannelInfo info;
        model.channelInfo(1, 11, &info);
        QCOMPARE(info.source, QStringLiteral("No rendered frame"));
        model.setRenderEngine(engine());
        model.setOutputOverride(store());
        model.channelInfo(1, 11, &info);
        QCOMPARE(info.channel, 11);
        QCOMPARE(info.fixtureName, QStringLiteral("Spot"));
        QCOMPARE(info.parameterName, QStringLiteral("Pan"));
        QCOMPARE(info.source, QStringLiteral("ProgrammerOverride"));
        QVERIFY(!info.overridden);
        model.channelInfo(1, 60, &info);
        QVERIFY(info.overridden);
        QCOMPARE(int(info.value), 9);
        QCOMPARE(info.source, kManual);
        QCOMPARE(info.fixtureName, QStringLiteral("Strip"));
        // The same struct is used again after channel 60, so an empty fixture name also proves
        // that the call clears what an earlier call left behind.
        model.channelInfo(1, 12, &info);
        QCOMPARE(info.source, QStringLiteral("Rendered DMX"));
        QVERIFY(info.fixtureName.isEmpty());
        // A channel beyond 512 gives value 0, and a null target is tolerated.
        model.channelInfo(1, 600, &info);
        QCOMPARE(int(info.value), 0);
        model.channelInfo(1, 1, nullptr);
    }

    // Labels come from words found in the source text, and the order of the tests decides when
    // several match. Highlight beats programmer, programmer and track override show that override
    // is weaker than the first and stronger than the second, and palette beats cue. Blank text
    // gives a dash, and unknown text falls back to Input.
    void sourceLabelsAndColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("foreground");
        const QColor grey(100, 100, 100);
        QTest::newRow("empty") << "  " << "-" << QColor(200, 200, 200, 60) << grey;
        QTest::newRow("highlight wins") << " Highlight Programmer" << "Highlight" << QColor(200, 200, 200, 60) << grey;
        QTest::newRow("programmer") << "ProgrammerOverride" << "Programmer" << QColor(255, 165, 0, 80)
                                    << QColor(180, 100, 0);
        QTest::newRow("palette") << "Palette cue" << "Palette" << QColor(255, 105, 180, 80) << grey;
        QTest::newRow("effect") << "SoundEffect" << "FX" << QColor(138, 43, 226, 80) << grey;
        QTest::newRow("keyboard") << "LightKeyboard" << "Input" << QColor(135, 206, 250, 80) << QColor(40, 90, 120);
        QTest::newRow("override before track") << "Track override" << "Input" << QColor(135, 206, 250, 80)
                                               << QColor(40, 90, 120);
        QTest::newRow("fixed cue") << "FixedCue" << "Track" << QColor(0, 120, 255, 80) << grey;
        QTest::newRow("unknown") << "Remote" << "Input" << QColor(135, 206, 250, 80) << QColor(40, 90, 120);
    }
    void sourceLabelsAndColours()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(QColor, background);
        QFETCH(QColor, foreground);
        QCOMPARE(dmxSheetSourceLabel(text), label);
        QCOMPARE(dmxSheetSourceBackground(text), background);
        QCOMPARE(dmxSheetSourceForeground(text), foreground);
    }

    // A refresh reports one change over the whole grid instead of a reset, because a reset would
    // make a view drop its selection and open editor. Only a source that differs from the current
    // one resets the model.
    void refreshKeepsTheViewAndSourcesReset()
    {
        DMXSheetModel model;
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy refreshed(&model, &DMXSheetModel::modelRefreshed);
        model.refresh();
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>(), model.index(0, 0));
        QCOMPARE(changed.first().at(1).value<QModelIndex>(), model.index(15, 31));
        QCOMPARE(refreshed.size(), 1);
        model.setRenderEngine(engine());
        QCOMPARE(resets.size(), 1);
        model.setRenderEngine(engine());
        QCOMPARE(resets.size(), 1);
        model.setOutputOverride(store());
        model.setDmxInterfaceManager(light()->dmxInterfaceManager());
        QCOMPARE(resets.size(), 3);
        // Five calls were made and five refreshes reported, which fits one per call. Setting the
        // same engine again therefore still refreshes, although it does not reset.
        QCOMPARE(refreshed.size(), 5);
    }

    void refreshIntervalComesFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("interval");
        QTest::newRow("zero") << QByteArray("0") << 50;
        QTest::newRow("not a number") << QByteArray("x") << 50;
        QTest::newRow("120") << QByteArray("120") << 120;
    }
    // The variable is set after the window is built and removed before the interval is read, so
    // the window must look it up during the first request and keep the result in the timer. Zero
    // and text that is no number fall back to 50 ms.
    void refreshIntervalComesFromTheEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, interval);
        DMXSheetWindow window;
        QVERIFY(!refreshTimer(window));
        {
            ScopedEnv env("ORVALIS_LIGHT_UI_REFRESH_MS", value);
            window.requestRefresh();
        }
        QTimer *timer = refreshTimer(window);
        QVERIFY(timer && timer->isSingleShot());
        QCOMPARE(timer->interval(), interval);
    }

    void aBurstOfSignalsRefreshesOnce()
    {
        DMXSheetWindow window;
        bind(window);
        settle(window);
        QSignalSpy refreshed(window.model(), &DMXSheetModel::modelRefreshed);
        // Fifteen signals arrive without a return to the event loop, so the timer cannot fire in
        // between and the count is still 0 afterwards. Universe 3 is not the one shown, which
        // makes no difference to the result.
        for (int i = 0; i < 5; ++i) {
            emit engine()->renderFinished();
            emit engine()->universeChanged(3);
            emit light()->dmxInterfaceManager()->universeSent(1);
        }
        QCOMPARE(refreshed.size(), 0);
        settle(window);
        QCOMPARE(refreshed.size(), 1);
        // Waiting two more intervals shows that no second refresh was left in the queue.
        QTest::qWait(2 * refreshTimer(window)->interval());
        QCOMPARE(refreshed.size(), 1);
    }

    void aReplacedEngineIsFollowed()
    {
        DMXSheetWindow window;
        auto gone = std::make_unique<LightRenderEngine>();
        window.setRenderEngine(gone.get());
        settle(window);
        // The engine is destroyed while the window still knows it, so the window must not touch
        // the old pointer when the next engine is set. The second engine is declared after the
        // window and so also dies before it.
        gone.reset();
        LightRenderEngine next;
        window.setRenderEngine(&next);
        settle(window);
        QSignalSpy refreshed(window.model(), &DMXSheetModel::modelRefreshed);
        emit next.renderFinished();
        QVERIFY(refreshTimer(window)->isActive());
        settle(window);
        QCOMPARE(refreshed.size(), 1);
    }

    void disabledRefreshLeavesOnlyResets()
    {
        // Declared before the window, so the variable is set during construction and stays set
        // until the window is gone.
        ScopedEnv off("ORVALIS_LIGHT_DISABLE_UI_REFRESH", "1");
        DMXSheetWindow window;
        QSignalSpy resets(window.model(), &QAbstractItemModel::modelReset);
        bind(window);
        QCOMPARE(resets.size(), 3);
        emit engine()->renderFinished();
        window.requestRefresh();
        QVERIFY(!refreshTimer(window));
        // The combo box counts from 0 and universes from 1, so index 2 selects universe 3. This
        // reset is the fourth, after the three from bind(), and it happens without a timer.
        window.findChild<QComboBox *>()->setCurrentIndex(2);
        QCOMPARE(window.model()->selectedUniverse(), 3);
        QCOMPARE(resets.size(), 4);
        QVERIFY(!refreshTimer(window));
    }

    // Active channels are those above 0, here 1, 2 and 20. All fixtures are in universe 1, so
    // universe 5 has no frame, and with an engine the line says so. Without an engine the same
    // lack of data reads as 0 channels and sequence 0.
    void statusLine_data()
    {
        QTest::addColumn<bool>("withEngine");
        QTest::addColumn<int>("comboIndex");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no engine") << false << 0 << QStringLiteral("Universe 1 - 0 active channels (seq 0)");
        QTest::newRow("rendered") << true << 0 << QStringLiteral("Universe 1 - 3 active channels (seq %1)");
        QTest::newRow("not rendered") << true << 4 << QStringLiteral("Universe 5 - No rendered frame yet");
    }
    void statusLine()
    {
        QFETCH(bool, withEngine);
        QFETCH(int, comboIndex);
        QFETCH(QString, expected);
        setDimmer(1, 10);
        setDimmer(2, 20);
        setDimmer(20, 255);
        engine()->renderNow();
        DMXSheetWindow window;
        QCOMPARE(statusText(window), QStringLiteral("DMX Sheet - live DMX output view (editable)"));
        if (withEngine)
            window.setRenderEngine(engine());
        window.findChild<QComboBox *>()->setCurrentIndex(comboIndex);
        // Setting the combo box to the index it already has emits no change signal, so the rows
        // for index 0 need an explicit request.
        window.requestRefresh();
        settle(window);
        if (expected.contains(QLatin1String("%1")))
            expected = expected.arg(engine()->frame(1).sequence);
        QCOMPARE(statusText(window), expected);
    }

    // Without an engine the sheet shows what the DMX manager last sent, and
    // follows its sends.
    void managerFramesShowWithoutEngine()
    {
        DmxInterfaceManager manager;
        manager.removeRoute(1, QStringLiteral("virtual:test"));
        manager.addInterface(new VirtualDmxInterface(FakeDmxInterface::descriptorFor(QStringLiteral("a"), 2), &manager));
        // The route links universe 2 to the interface added above. It is set before sending, and
        // sendFrame() is expected to report success.
        DmxUniverseRoute route;
        route.universe = 2;
        route.interfaceId = QStringLiteral("a");
        route.mode = QStringLiteral("Output");
        route.enabled = true;
        manager.setRoute(0, QString(), route);
        DmxFrame frame;
        frame.universe = 2;
        frame.sequence = 7;
        frame.data[0] = char(10);
        // The data counts from 0, so index 2 is channel 3. A plain char may be signed, which would
        // turn 200 into -56; the check for the text "200" proves that the sheet reads the byte as
        // unsigned.
        frame.data[2] = char(200);
        QVERIFY(manager.sendFrame(frame));

        DMXSheetWindow window;
        window.setDmxInterfaceManager(&manager);
        window.findChild<QComboBox *>()->setCurrentIndex(1);
        settle(window);
        QCOMPARE(statusText(window), QStringLiteral("Universe 2 - 2 active channels (seq 7)"));
        const QModelIndex cell = cellOf(*window.model(), 3);
        QCOMPARE(cell.data().toString(), QStringLiteral("200"));
        // Levels may come from the manager, but the details of what drives a channel come from an
        // engine, so the tooltip still reports no rendered frame.
        QVERIFY(cell.data(Qt::ToolTipRole).toString().endsWith(QLatin1String("\nNo rendered frame yet")));

        frame.sequence = 8;
        frame.data[3] = char(1);
        QVERIFY(manager.sendFrame(frame));
        // The send alone must have started the timer, as nothing else asked for a refresh. Channel
        // 4 is now above 0 as well, which raises the active count from 2 to 3.
        QVERIFY(refreshTimer(window)->isActive());
        settle(window);
        QCOMPARE(statusText(window), QStringLiteral("Universe 2 - 3 active channels (seq 8)"));
    }

    void clearOverridesButton()
    {
        DMXSheetWindow window;
        auto *button = window.findChild<QPushButton *>(QStringLiteral("btnDMXSheetClearOverrides"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Clear Overrides"));
        // The override lies in universe 2 while the window shows universe 1, so the button has to
        // clear more than the universe on screen.
        store()->setChannel(2, 5, 10, kManual);
        {
            LogCapture log;
            button->click();
            QCOMPARE(log.warnings(),
                     QStringList{"[DMXSheetWindow] clear overrides ignored: override manager is null"});
            QVERIFY(store()->hasChannelOverride(2, 5));
        }
        window.setOutputOverride(store());
        button->click();
        QVERIFY(!store()->hasChannelOverride(2, 5));
    }

    // Renders while a value is being typed: the editor keeps the text, the
    // selection stays, and the typed value (not the old output) goes to
    // every selected cell once.
    void editorAndSelectionSurviveRenders()
    {
        setDimmer(3, 100);
        engine()->renderNow();
        DMXSheetWindow window;
        bind(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle(window);
        DMXSheetModel *model = window.model();
        QTableView *table = window.table();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QItemSelectionModel *selection = table->selectionModel();
        for (int channel : {3, 4, 35})
            selection->select(cellOf(*model, channel), QItemSelectionModel::Select);
        // NoUpdate moves the current cell without touching the selection. A plain
        // setCurrentIndex() on the view could reduce it to one cell.
        selection->setCurrentIndex(cellOf(*model, 3), QItemSelectionModel::NoUpdate);
        table->edit(cellOf(*model, 3));
        // The view deletes its editor after closing it, so a guarded pointer is used that turns
        // null by itself.
        QPointer<QSpinBox> editor = table->viewport()->findChild<QSpinBox *>();
        QVERIFY(editor);
        QCOMPARE(editor->value(), 100);
        // Changes the editor only. The value reaches the model when Return commits it further
        // down.
        editor->setValue(77);

        // Each pass changes channel 1, away from the edited cell, and settles so that the refresh
        // really reaches the view. Ten passes without settling could melt into a single refresh.
        for (int i = 1; i <= 10; ++i) {
            setDimmer(1, i);
            engine()->renderNow();
            settle(window);
        }
        QCOMPARE(resets.size(), 0);
        QCOMPARE(cellOf(*model, 1).data().toString(), QStringLiteral("10"));
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->value(), 77);
        QCOMPARE(selection->selectedIndexes().size(), 3);

        QSignalSpy written(store(), &DmxOutputOverride::channelOverrideChanged);
        QTest::keyClick(editor, Qt::Key_Return);
        // Closing and deleting the editor are separate steps, so either a hidden or an already
        // deleted editor counts as done.
        QTRY_VERIFY(!editor || !editor->isVisible());
        // One commit in channel 3 must reach channels 4 and 35 too. Three entries also prove that
        // the copies did not spread again.
        QCOMPARE(writes(written), sorted({"3=77", "4=77", "35=77"}));
        QCOMPARE(store()->sourceValue(1, 35, kManual), 77.0);
    }

    void batchEntryWritesEachCellOnce()
    {
        DMXSheetWindow window;
        bind(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle(window);
        DMXSheetModel *model = window.model();
        QTableView *table = window.table();
        QItemSelectionModel *selection = table->selectionModel();
        for (int channel : {1, 2, 33, 100, 512})
            selection->select(cellOf(*model, channel), QItemSelectionModel::Select);
        selection->setCurrentIndex(cellOf(*model, 1), QItemSelectionModel::NoUpdate);
        QSignalSpy written(store(), &DmxOutputOverride::channelOverrideChanged);
        // Debug output is switched on so that the missing propagation line further down means
        // something. With the category off, the check could pass for the wrong reason.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.ui.debug=true"));
        LogCapture log;
        // The first digit typed on the table opens the entry field and is already part of the
        // value. The second digit goes to the field, which makes 40.
        QTest::keyClick(table, Qt::Key_4);
        QLineEdit *field = nullptr;
        for (QFrame *frame : table->viewport()->findChildren<QFrame *>(QStringLiteral("LightTableBatchEditOverlay")))
            if (frame->isVisible())
                field = frame->findChild<QLineEdit *>();
        QVERIFY(field);
        QTest::keyClick(field, Qt::Key_0);
        QTest::keyClick(field, Qt::Key_Return);
        // Filter rules apply to the whole process, and a failing QCOMPARE leaves the test at once,
        // so they are reset before the checks.
        QLoggingCategory::setFilterRules(QString());
        // Batch entry writes the selected cells itself, so the model must not also copy each write
        // to the selection. If each of the five writes spread to the other four, there would be 25
        // entries instead of 5.
        QCOMPARE(writes(written), sorted({"1=40", "2=40", "33=40", "100=40", "512=40"}));
        for (const QString &line : log.debugLines())
            QVERIFY2(!line.startsWith(QLatin1String("[BatchEdit] DMXSheet")), qPrintable(line));
    }

    // The edited cell does not count as a copy. Channels 5 and 6 make one copy and stay silent,
    // while 5, 6 and 7 make two and log "applied to 2 cells".
    void propagationLogsFromTwoCopies_data()
    {
        QTest::addColumn<QList<int>>("channels");
        QTest::addColumn<bool>("logged");
        QTest::newRow("one copy") << QList<int>{5, 6} << false;
        QTest::newRow("two copies") << QList<int>{5, 6, 7} << true;
    }
    void propagationLogsFromTwoCopies()
    {
        QFETCH(QList<int>, channels);
        QFETCH(bool, logged);
        DMXSheetWindow window;
        window.setOutputOverride(store());
        DMXSheetModel *model = window.model();
        for (int channel : channels)
            window.table()->selectionModel()->select(cellOf(*model, channel), QItemSelectionModel::Select);
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.ui.debug=true"));
        LogCapture log;
        // Only channel 5 is written, directly on the model. The window's selection is what carries
        // the 12 to the other channels.
        QVERIFY(model->setData(cellOf(*model, 5), 12, Qt::EditRole));
        QLoggingCategory::setFilterRules(QString());
        for (int channel : channels)
            QCOMPARE(store()->sourceValue(1, channel, kManual), 12.0);
        const QString line = QStringLiteral("[BatchEdit] DMXSheet applied to %1 cells").arg(channels.size() - 1);
        QCOMPARE(log.debugLines().contains(line), logged);
    }

    // The window exists before the translator is installed, so the new texts can only come from
    // its reaction to the language change. The check retries because that event need not have been
    // handled when installTranslator() returns.
    void languageChangeRetranslatesButtonAndStatus()
    {
        DMXSheetWindow window;
        FakeTranslator french({{"Clear Overrides", "Effacer"},
                               {"DMX Sheet - live DMX output view (editable)", "Feuille DMX"},
                               {"Universe", "Univers"}},
                              "Orvalis::Light::DMXSheetWindow");
        QVERIFY(QCoreApplication::installTranslator(&french));
        QTRY_COMPARE(window.findChild<QPushButton *>()->text(), QStringLiteral("Effacer"));
        QCOMPARE(statusText(window), QStringLiteral("Feuille DMX"));
        QCoreApplication::removeTranslator(&french);
    }
};

// The test class uses Q_OBJECT inside a .cpp file, so its moc code has to be included after the
// class, at the end of the file.
ORV_TEST_MAIN(TestDmxSheet)
#include "tst_dmxsheet.moc"
