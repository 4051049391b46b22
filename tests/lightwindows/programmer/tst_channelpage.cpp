/*
 * Checks a channel page end to end: its encoders, its channel table and the free functions that
 * classify, order and format table rows. Most tests build a PageRig, patch fixtures, set a
 * selection and then tick, because the page takes in a new selection or bank only at its refresh.
 * A write travels from an encoder to the programmer, and a shown value travels back from the
 * programmer, a render engine or the DMX override store. That store and the refresh environment
 * variable outlive a single test, so whoever sets them also clears them.
 */
#include "OrvTest.h"

#include "RenderRig.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/programmer/ChannelPage.h"
#include "lightwindows/programmer/RotaryEncoderWidget.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QTableWidget>
#include <QWheelEvent>

#include <algorithm>

using namespace Orvalis::Light;

namespace {

// Tags the override values written here, so that clearing this one source takes back exactly what
// the test put into the shared store.
const QString kOverrideSource = QStringLiteral("ChannelPageTest");

// Spot "2ch": Dimmer 1, Zoom 2.
FixtureDefinition spotDefinition()
{
    // Zoom is the parameter the tests use to tell this fixture from the wash, which has none;
    // Dimmer is common to both.
    return FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::spot', 'manufacturer': 'Acme', 'model': 'Spot',
      'modes': [{'name': '2ch', 'footprint': 2,
                 'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1},
                                {'type': 'Zoom', 'name': 'Zoom', 'coarseChannel': 2}]}]})"));
}

// Channels only, no parameters: Aux (Custom) 1, Effect (type Shutter) 2, Gobo 3.
FixtureDefinition effectDefinition()
{
    // With no parameters in the mode, the table rows have to come from the channels themselves,
    // numbered by their place in the list: Aux 1, Effect 2, Gobo 3.
    return FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::effect', 'manufacturer': 'Acme', 'model': 'Effect',
      'modes': [{'name': '3ch', 'footprint': 3,
                 'channels': [{'name': 'Aux', 'type': 'Custom', 'parameterName': 'Aux'},
                              {'name': 'Effect', 'type': 'Shutter', 'parameterName': 'Effect'},
                              {'name': 'Gobo', 'type': 'Gobo', 'parameterName': 'Gobo'}]}]})"));
}

// Stands in for one line of a render result. Fields not set here keep their defaults.
RenderedLightValue rendered(const QString &fixture, const QString &parameter, double value)
{
    RenderedLightValue v;
    v.fixtureUuid = fixture;
    v.parameterName = parameter;
    v.finalValue = value;
    return v;
}

// The outer list holds banks and the inner one holds the parameter names that go to the encoders,
// from the first encoder on.
ChannelPageDefinition pageOf(const QString &name, const QList<QStringList> &banks)
{
    ChannelPageDefinition definition;
    definition.name = name;
    definition.banks = banks;
    return definition;
}

// A page on its own patch, programmer and selection. Tests run the page's
// refresh tick themselves instead of waiting for its timer.
struct PageRig
{
    LightPatch patch;
    LightProgrammer programmer;
    LightSelectionManager selection;
    // Declared last and so destroyed first: the page goes while the patch, programmer and
    // selection it was given are still alive.
    ChannelPage page;

    explicit PageRig(const ChannelPageDefinition &definition)
        : page(definition)
    {
        // The programmer, the selection and the page must share this one patch, or a selected uuid
        // would not resolve to the same fixture in all three.
        programmer.setPatch(&patch);
        selection.setPatch(&patch);
        page.setPatch(&patch);
        page.setProgrammer(&programmer);
        page.setSelectionManager(&selection);
    }
    // A failed QVERIFY in here leaves only this helper. The test is marked as failed but goes on
    // running with the fixture missing.
    void add(const QString &uuid, const FixtureDefinition &definition, int number, int universe, int address)
    {
        QVERIFY(patch.insertFixture(rigFixture(uuid, definition, number, universe, address)));
    }
    void select(const QStringList &uuids) { selection.setSelection(uuids); }
    void tick() { page.onUiRefreshTick(); }
    // The index must be within the page's encoders, 0 to 3, since at() does not accept one outside
    // the list.
    RotaryEncoderWidget *encoder(int i) const { return page.encoders().at(i); }
    QList<int> states() const
    {
        QList<int> result;
        for (RotaryEncoderWidget *e : page.encoders())
            result.append(e->displayState());
        return result;
    }
    // A missing item gives a text of its own, so a comparison can tell a cell that was never
    // filled from one that is empty.
    QString cell(int row, int column) const
    {
        const QTableWidgetItem *item = page.channelTable()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    // The row of the table showing this DMX channel of this fixture; -1 when none.
    int rowOf(const QString &uuid, const QString &parameter, int dmxChannel) const
    {
        // All three fields are needed for a match: a 16-bit Pan has two rows that differ only in
        // their channel, and a virtual dimmer's row has channel -1, which must not be taken for
        // the "no row" result.
        const QList<ChannelTableRow> &rows = page.channelRows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).fixtureUuid == uuid && rows.at(i).parameterName == parameter
                && rows.at(i).dmxChannel == dmxChannel)
                return i;
        }
        return -1;
    }
};

// Sends a vertical turn at the widget's centre. The event is delivered directly, so its effect is
// complete on return; an angle of 120 is one wheel notch.
void turnWheel(QWidget *widget, int angle)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Exposes how many connections reach one of the engine's signals.
class CountingEngine : public LightRenderEngine
{
public:
    // receivers() is protected in QObject, hence the subclass. The argument must be the text made
    // by SIGNAL(), and the count covers every receiver, not just the page.
    int connections(const char *signal) const { return receivers(signal); }
};

} // namespace

// Each test makes its own page, so the order of the tests does not matter as long as the shared
// store and the environment are put back.
class TestChannelPage : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test and every data row, also after a failed one, so a value set by one row
    // cannot reach the next.
    void cleanup() { qunsetenv("ORVALIS_LIGHT_UI_REFRESH_MS"); }

    // A number above zero is clamped to 20 to 100 ms, so 5 becomes 20 and 500 becomes 100. Zero,
    // negative numbers and text are not clamped but replaced by the default of 50: "0" gives 50,
    // not 20.
    void refreshIntervalFromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("unset") << QByteArray() << 50;
        QTest::newRow("within range") << QByteArray("30") << 30;
        QTest::newRow("below 20") << QByteArray("5") << 20;
        QTest::newRow("above 100") << QByteArray("500") << 100;
        QTest::newRow("zero") << QByteArray("0") << 50;
        QTest::newRow("negative") << QByteArray("-3") << 50;
        QTest::newRow("text") << QByteArray("abc") << 50;
    }
    void refreshIntervalFromEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        // The null array of the "unset" row leaves the variable undefined, which is a different
        // case from defining it as empty.
        if (!value.isNull())
            qputenv("ORVALIS_LIGHT_UI_REFRESH_MS", value);
        QCOMPARE(channelPageRefreshIntervalMs(), expected);

        ChannelPage page(pageOf(QStringLiteral("Color"), {{QStringLiteral("Red")}}));
        QVERIFY(!page.refreshTimer()); // no timer before the first request
        page.requestRefresh(false);
        QVERIFY(page.refreshTimer());
        // Single shot, so an idle page does not keep ticking; a new request is needed to start the
        // timer again.
        QVERIFY(page.refreshTimer()->isSingleShot());
        QVERIFY(page.refreshTimer()->isActive());
        QCOMPARE(page.refreshTimer()->interval(), expected);
    }

    // The bank names three parameters for four encoders, which leaves the last one without an
    // assignment throughout the test.
    void encodersFollowTheBankAndTheSelection()
    {
        PageRig rig(pageOf(QStringLiteral("Color"), {{QStringLiteral("Red"), QStringLiteral("Green"),
                                                       QStringLiteral("Blue")}}));
        rig.add(QStringLiteral("w1"), washDefinition(), 1, 1, 1);
        rig.tick();
        // Nothing selected: every encoder is unavailable, named ones too.
        QCOMPARE(rig.states(), QList<int>(4, EncoderState::Unavailable));
        QCOMPARE(rig.encoder(0)->parameterName(), QStringLiteral("Red"));
        QVERIFY(!rig.encoder(0)->isAvailable());
        QCOMPARE(rig.page.summaryLabel()->text(), QStringLiteral("Aucune fixture sélectionnée."));
        QCOMPARE(rig.page.channelTable()->rowCount(), 0);

        rig.select({QStringLiteral("w1")});
        rig.tick();
        // Empty means that the selected wash has the parameter but no value was found for it:
        // there is no programmer entry, and the rig sets no render engine.
        QCOMPARE(rig.states(), (QList<int>{EncoderState::Empty, EncoderState::Empty, EncoderState::Empty,
                                           EncoderState::Unavailable}));
        QVERIFY(rig.encoder(0)->isAvailable());
        QVERIFY(!rig.encoder(3)->isAvailable());
        QVERIFY(rig.encoder(3)->parameterName().isEmpty());

        // The fourth encoder has no parameter: a value from it writes nothing.
        QTest::ignoreMessage(QtWarningMsg, "[ChannelWindow] encoder value change ignored: empty assignment");
        // Emits the signal by hand, as the widget is unavailable. The expected warning is part of
        // the check: the test fails if the message does not come.
        emit rig.encoder(3)->userValueChanged(0.5);
        QVERIFY(rig.programmer.isEmpty());

        rig.selection.clearSelection();
        rig.tick();
        QCOMPARE(rig.states(), QList<int>(4, EncoderState::Unavailable));
    }

    // Only the spot has Zoom while both fixtures have Dimmer, so the same selection gives one
    // partial and one common parameter.
    void partialParameterWritesOnlyItsFixturesAtOnce()
    {
        PageRig rig(pageOf(QStringLiteral("Beam"), {{QStringLiteral("Zoom"), QStringLiteral("Dimmer")}}));
        rig.add(QStringLiteral("w1"), washDefinition(), 1, 1, 1);
        rig.add(QStringLiteral("s1"), spotDefinition(), 2, 1, 20);
        // A long fade on purpose: if encoder writes went through it, the value read right after
        // the wheel turn would still be near 0 instead of 0.05.
        rig.programmer.setFadeMs(2000);
        rig.select({QStringLiteral("w1"), QStringLiteral("s1")});
        rig.tick();
        QCOMPARE(rig.encoder(0)->displayState(), int(EncoderState::Partial));
        QVERIFY(rig.encoder(0)->isPartial());
        QCOMPARE(rig.encoder(1)->displayState(), int(EncoderState::Empty));
        QVERIFY(!rig.encoder(1)->isPartial());

        turnWheel(rig.encoder(0), 120); // one notch: +5 %
        const QList<ProgrammerEntry> entries = rig.programmer.entries();
        // One entry only: the wash is selected too but lacks Zoom, and it must not get an entry
        // for a parameter it cannot play.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().fixtureUuid, QStringLiteral("s1"));
        QCOMPARE(entries.first().parameterName, QStringLiteral("Zoom"));
        QCOMPARE(entries.first().origin, QStringLiteral("Channel"));
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("s1"), QStringLiteral("Zoom")), 0.05); // no fade

        // A common parameter goes to every selected fixture.
        rig.page.onEncoderUserValueChanged(rig.encoder(1), 1.4);
        // The 1.4 passed in is cut to the upper end of the 0 to 1 range before it is stored.
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("w1"), QStringLiteral("Dimmer")), 1.0);
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("s1"), QStringLiteral("Dimmer")), 1.0);

        // The page's own refresh shows the values without writing them again.
        QSignalSpy changes(&rig.programmer, &LightProgrammer::programmerChanged);
        // The spy was made after the writes above, so it counts only what this tick causes.
        // Setting an encoder from a refresh must not come back as a user change, or the page would
        // keep writing its own values.
        rig.tick();
        QCOMPARE(rig.encoder(0)->value(), 0.05);
        QCOMPARE(rig.encoder(1)->displayState(), int(EncoderState::Active));
        QCOMPARE(rig.encoder(1)->value(), 1.0);
        QCOMPARE(changes.size(), 0);
    }

    // Walks up the priority chain from the bottom: DMX alone first, then a render result on top,
    // then a programmer entry. Each stage leaves the lower ones in place, so a wrong priority
    // shows as a wrong number.
    void shownValuePrefersProgrammerThenOutputThenDmx()
    {
        PageRig rig(pageOf(QStringLiteral("Mixed"), {{QStringLiteral("Dimmer"), QStringLiteral("Pan")}}));
        rig.add(QStringLiteral("w1"), washDefinition(), 1, 1, 1);
        rig.add(QStringLiteral("w2"), washDefinition(), 2, 1, 11);
        rig.add(QStringLiteral("w3"), washDefinition(), 3, 1, 21);
        rig.select({QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("w3")});
        LightRenderEngine engine;
        engine.setPatch(&rig.patch);
        rig.page.setRenderEngine(&engine);

        // Physical DMX: Pan 128/0 on 16 bits; Dimmer 51, 102 and 0 on 8 bits.
        DmxOutputOverride *store = DmxOutputOverride::instance();
        // In the wash, Pan coarse sits one channel after the start address and Pan fine two after
        // it. 128 and 0 combine to 128 * 256 + 0 = 32768 out of 65535.
        for (int address : {1, 11, 21}) {
            store->setChannel(1, address + 1, 128, kOverrideSource);
            store->setChannel(1, address + 2, 0, kOverrideSource);
        }
        // 51 / 255 is 0.2 and 102 / 255 is 0.4. The third wash's dimmer at address 21 is not
        // written and reads as 0.
        store->setChannel(1, 1, 51, kOverrideSource);
        store->setChannel(1, 11, 102, kOverrideSource);
        // The store is shared by the whole process, so its values must go even when a check fails
        // and leaves early. The guard is declared after the engine and so runs while the engine
        // still exists.
        const auto restore = qScopeGuard([&engine, store] {
            engine.setOutputOverride(nullptr);
            store->clearSource(kOverrideSource);
        });
        engine.setOutputOverride(store);
        engine.renderNow();
        // A precondition of this stage: with any rendered value for these parameters the page
        // would not fall back to DMX, and the checks below would prove nothing.
        QVERIFY(engine.renderedValues().values.isEmpty());
        rig.tick();
        QCOMPARE(rig.encoder(0)->displayState(), int(EncoderState::Active));
        // A DMX level of 0 is a real value and counts in the average: (0.2 + 0.4 + 0.0) / 3 = 0.2,
        // not 0.3.
        QVERIFY(qFuzzyCompare(rig.encoder(0)->value(), (0.2 + 0.4 + 0.0) / 3));
        QVERIFY(qFuzzyCompare(rig.encoder(1)->value(), 32768.0 / 65535.0));

        // Rendered values win over DMX: the average of those found.
        engine.setLastRenderForTesting({}, {rendered(QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.2),
                                            rendered(QStringLiteral("w2"), QStringLiteral("dimmer"), 0.6)});
        // Tells the page by hand that values have changed; the tick then reads the replaced render
        // result.
        rig.page.onProgrammerChanged();
        rig.tick();
        // (0.2 + 0.6) / 2 = 0.4. The third wash has no rendered value and is left out instead of
        // counting as 0, and the lower-case "dimmer" of the second wash still matches.
        QVERIFY(qFuzzyCompare(rig.encoder(0)->value(), 0.4));
        // Nothing was rendered for Pan, so it still shows DMX: the source is chosen per parameter,
        // not for the page as a whole.
        QVERIFY(qFuzzyCompare(rig.encoder(1)->value(), 32768.0 / 65535.0));

        // A programmer entry of one fixture wins over both.
        rig.programmer.setParameterImmediate(QStringLiteral("w2"), QStringLiteral("Dimmer"), 0.9, QStringLiteral("Test"));
        rig.tick();
        // The other two washes have no entry and do not pull the value down: programmer entries
        // are not mixed with rendered or DMX values.
        QCOMPARE(rig.encoder(0)->value(), 0.9);
        QCOMPARE(rig.encoder(0)->displayState(), int(EncoderState::Active));
    }

    // Starts from eight entries and clears in two steps, first one parameter, then a bank. What is
    // left each time shows that both the selection and the bank limit the clearing.
    void clearingRemovesTheSelectionsEntries()
    {
        PageRig rig(pageOf(QStringLiteral("Beam"), {{QStringLiteral("Zoom"), QStringLiteral("Dimmer")},
                                                    {QStringLiteral("Red")}}));
        rig.add(QStringLiteral("w1"), washDefinition(), 1, 1, 1);
        rig.add(QStringLiteral("s1"), spotDefinition(), 2, 1, 20);
        rig.add(QStringLiteral("s2"), spotDefinition(), 3, 1, 30);
        rig.add(QStringLiteral("s3"), spotDefinition(), 4, 1, 40);
        auto set = [&rig](const char *fixture, const char *parameter) {
            rig.programmer.setParameterImmediate(QLatin1String(fixture), QLatin1String(parameter), 0.5,
                                                 QStringLiteral("Test"));
        };
        // The third spot gets the same entries as the others but is not selected below, so it
        // serves as the control.
        for (const char *spot : {"s1", "s2", "s3"}) {
            set(spot, "Zoom");
            set(spot, "Dimmer");
        }
        set("w1", "Dimmer");
        set("w1", "Red");
        rig.select({QStringLiteral("w1"), QStringLiteral("s1"), QStringLiteral("s2")});
        rig.tick();

        // A right click on the Zoom encoder: Zoom of every selected fixture.
        QTest::mousePress(rig.encoder(0), Qt::RightButton);
        // The button press alone clears; no release is sent.
        QVERIFY(!rig.programmer.hasEntry(QStringLiteral("s1"), QStringLiteral("Zoom")));
        QVERIFY(!rig.programmer.hasEntry(QStringLiteral("s2"), QStringLiteral("Zoom")));
        QVERIFY(rig.programmer.hasEntry(QStringLiteral("s3"), QStringLiteral("Zoom"))); // not selected
        QVERIFY(rig.programmer.hasEntry(QStringLiteral("s1"), QStringLiteral("Dimmer")));
        rig.tick();

        // The current bank: Zoom and Dimmer of the selection, nothing else.
        QSignalSpy cleared(&rig.page, &ChannelPage::pageCleared);
        // Zoom is already gone from the selected spots, so this step takes the Dimmer of three
        // fixtures. Red of the wash stays because it belongs to the second bank, although the wash
        // is selected.
        rig.page.clearCurrentBank();
        QCOMPARE(cleared.size(), 1);
        QStringList left;
        for (const ProgrammerEntry &entry : rig.programmer.entries())
            left.append(entry.fixtureUuid + QLatin1Char('/') + entry.parameterName);
        // Sorted so that the check does not depend on the order in which the programmer lists its
        // entries.
        left.sort();
        QCOMPARE(left, (QStringList{QStringLiteral("s3/Dimmer"), QStringLiteral("s3/Zoom"), QStringLiteral("w1/Red")}));

        // Without a programmer there is nothing to clear and nothing is said.
        rig.page.setProgrammer(nullptr);
        rig.page.clearCurrentBank();
        // Still the one signal from before: pageCleared is not sent for a call that could not
        // clear.
        QCOMPARE(cleared.size(), 1);
    }

    // Two banks make 0 and 1 valid, so -1 and 2 are the nearest indexes outside on either side.
    void bankChangesOnlyToExistingBanks()
    {
        PageRig rig(pageOf(QStringLiteral("Color"), {{QStringLiteral("Red"), QStringLiteral("Green")},
                                                     {QStringLiteral("Blue")}}));
        rig.add(QStringLiteral("w1"), washDefinition(), 1, 1, 1);
        rig.select({QStringLiteral("w1")});
        rig.tick();
        QSignalSpy changed(&rig.page, &ChannelPage::bankChanged);
        for (int index : {-1, 2}) {
            rig.page.setCurrentBank(index);
            QCOMPARE(rig.page.currentBank(), 0);
        }
        // A rejected index must be silent too, or a listener would update for a change that did
        // not happen.
        QCOMPARE(changed.size(), 0);

        rig.page.setCurrentBank(1);
        // The bank index and its signal change at once, while the encoders get their new names
        // only at the tick. Code that reacts to bankChanged must not expect the new names yet.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toInt(), 1);
        QCOMPARE(rig.encoder(0)->parameterName(), QStringLiteral("Red")); // until the tick
        rig.tick();
        QCOMPARE(rig.encoder(0)->parameterName(), QStringLiteral("Blue"));
        QCOMPARE(rig.states(), (QList<int>{EncoderState::Empty, EncoderState::Unavailable,
                                           EncoderState::Unavailable, EncoderState::Unavailable}));
    }

    // The engines are declared before the page and outlive it. A doubled connection would make the
    // page handle each engine signal twice without any visible error, so the connections are
    // counted directly.
    void engineConnectedOncePerSignal()
    {
        // The parameter type is written with its full namespace because these signatures are
        // compared as text with the signal's own declaration.
        const char *const signalNames[] = {SIGNAL(renderFinished()), SIGNAL(outputChanged()),
                                           SIGNAL(clipStateChanged(Orvalis::Light::LightClipState))};
        CountingEngine first;
        CountingEngine second;
        ChannelPage page(pageOf(QStringLiteral("Color"), {{QStringLiteral("Red")}}));
        page.setRenderEngine(&first);
        // Setting the same engine again must neither add a second set of connections nor lose the
        // first.
        page.setRenderEngine(&first);
        for (const char *signal : signalNames)
            QCOMPARE(first.connections(signal), 1);

        page.setRenderEngine(&second);
        for (const char *signal : signalNames) {
            QCOMPARE(first.connections(signal), 0);
            QCOMPARE(second.connections(signal), 1);
        }
        page.setRenderEngine(nullptr);
        for (const char *signal : signalNames)
            QCOMPARE(second.connections(signal), 0);
    }

    // Covers the three cases that shape the table: a wash with a 16-bit parameter, a bar whose
    // dimmer has no DMX channel, and a disabled fixture.
    void tableListsTheSelectionsChannels()
    {
        PageRig rig(pageOf(QStringLiteral("Color"), {{QStringLiteral("Red")}}));
        rig.add(QStringLiteral("w1"), washDefinition(), 1, 1, 101);
        rig.add(QStringLiteral("bar"), ledBarDefinition(), 3, 2, 1);
        FixtureInstance off = rigFixture(QStringLiteral("w2"), washDefinition(), 2, 1, 11);
        off.enabled = false;
        QVERIFY(rig.patch.insertFixture(off));
        rig.select({QStringLiteral("w1"), QStringLiteral("bar"), QStringLiteral("w2")});
        rig.tick();

        // Wash: Dimmer, Pan coarse and fine, Tilt, RGB, Shutter; bar: RGB and its
        // virtual dimmer; the disabled wash shows nothing but counts as selected.
        QCOMPARE(rig.page.channelTable()->rowCount(), 12);
        // Eight rows for the enabled wash plus four for the bar. The row list and the widget must
        // keep the same length and order, since a row index is used for both.
        QCOMPARE(rig.page.channelRows().size(), 12);
        QCOMPARE(rig.page.summaryLabel()->text(),
                 QStringLiteral("12 canal(aux) DMX pour 3 fixture(s) sélectionnée(s)."));
        QCOMPARE(rig.page.channelTable()->columnCount(), 9);
        QCOMPARE(rig.page.channelTable()->horizontalHeaderItem(6)->text(), QStringLiteral("Rôle"));

        const QString wash = rig.patch.fixture(QStringLiteral("w1")).displayName();
        // Start address 101 puts Pan coarse on 102 and fine on 103: the channel column shows the
        // absolute DMX channel, not the place within the fixture.
        const int coarse = rig.rowOf(QStringLiteral("w1"), QStringLiteral("Pan"), 102);
        const int fine = rig.rowOf(QStringLiteral("w1"), QStringLiteral("Pan"), 103);
        // The fine row has to follow its coarse row directly, which the order by channel within
        // the same parameter gives.
        QVERIFY(coarse >= 0 && fine == coarse + 1);
        const QStringList expectedCoarse{wash, "1", "101", "102", "Pan", "Position", "coarse", "-", "-"};
        // The last two columns hold values and read "-" here because the rig has neither an engine
        // nor a programmer entry.
        const QStringList expectedFine{wash, "1", "101", "103", "Pan", "Position", "fine", "-", "-"};
        for (int column = 0; column < 9; ++column) {
            QCOMPARE(rig.cell(coarse, column), expectedCoarse.at(column));
            QCOMPARE(rig.cell(fine, column), expectedFine.at(column));
        }
        QVERIFY(rig.page.channelRows().at(coarse).is16Bit);
        QVERIFY(rig.page.channelRows().at(fine).isFine);

        // A virtual dimmer is stored with channel -1 and shown as N/A in the universe, address and
        // channel columns.
        const int dimmer = rig.rowOf(QStringLiteral("bar"), QStringLiteral("Dimmer"), -1);
        QVERIFY(dimmer >= 0);
        const QStringList expectedVirtual{rig.patch.fixture(QStringLiteral("bar")).displayName(),
                                          "N/A", "N/A", "N/A", "Dimmer", "Intensity", "virtual", "-", "-"};
        for (int column = 0; column < 9; ++column)
            QCOMPARE(rig.cell(dimmer, column), expectedVirtual.at(column));

        // Kinds in order: Intensity, Position, Color, Shutter.
        QStringList kinds;
        // Adds a label only when it differs from the one before. A kind split into two runs would
        // therefore appear twice and fail the comparison.
        for (const ChannelTableRow &row : rig.page.channelRows()) {
            if (kinds.isEmpty() || kinds.last() != row.kindLabel)
                kinds.append(row.kindLabel);
        }
        QCOMPARE(kinds, (QStringList{"Intensity", "Position", "Color", "Shutter / Strobe"}));
        const QList<ChannelTableRow> &rows = rig.page.channelRows();
        QVERIFY(std::is_sorted(rows.cbegin(), rows.cend(), channelRowLessThan));
        for (int row = 0; row < rig.page.channelTable()->rowCount(); ++row) {
            for (int column = 0; column < 9; ++column)
                QVERIFY(!(rig.page.channelTable()->item(row, column)->flags() & Qt::ItemIsEditable));
        }

        // A language change keeps what the summary says.
        QEvent change(QEvent::LanguageChange);
        // sendEvent returns after the page has handled the event, so the label can be read at
        // once. The text must be built again from the counts instead of going back to its initial
        // wording.
        QCoreApplication::sendEvent(&rig.page, &change);
        QCOMPARE(rig.page.summaryLabel()->text(),
                 QStringLiteral("12 canal(aux) DMX pour 3 fixture(s) sélectionnée(s)."));
    }

    // The order uses the label stored in the row, not the channel's type. "Shutter / Strobe" is
    // not a type word that the classification knows, so Effect ends up in the last kind, 9.
    void channelOnlyModeSortsByStoredLabel()
    {
        PageRig rig(pageOf(QStringLiteral("Custom"), {{QStringLiteral("Aux")}}));
        rig.add(QStringLiteral("fx"), effectDefinition(), 1, 1, 1);
        rig.select({QStringLiteral("fx")});
        rig.tick();
        // The Shutter-typed channel is labelled so, yet sorts among the Custom rows.
        QStringList shown;
        // Joins the channel, parameter and kind columns, so one comparison covers both the order
        // and the labels.
        for (int row = 0; row < rig.page.channelTable()->rowCount(); ++row)
            shown.append(rig.cell(row, 3) + QLatin1Char(' ') + rig.cell(row, 4) + QLatin1Char(' ') + rig.cell(row, 5));
        QCOMPARE(shown, (QStringList{"3 Gobo Gobo", "1 Aux Custom", "2 Effect Shutter / Strobe"}));
        const QList<ChannelTableRow> &rows = rig.page.channelRows();
        QVERIFY(std::is_sorted(rows.cbegin(), rows.cend(), channelRowLessThan));
    }

    // The kind is a sort rank from 0 to 9, where 9 takes whatever nothing else matched. Names and
    // types follow different rules: "Reset" as a name gives 8, but as a type it gives 9.
    void rowKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("kind");
        QTest::newRow("dimmer by name") << "Dimmer" << "" << 0;
        QTest::newRow("virtual dimmer") << "Virtual Dimmer" << "Custom" << 0;
        QTest::newRow("pan fine") << "Pan Fine" << "Custom" << 1;
        // The spaces around the type are deliberate: it is trimmed before it is compared.
        QTest::newRow("position by type") << "Head" << " Position " << 1;
        QTest::newRow("cto") << "CTO" << "" << 2;
        QTest::newRow("color by type") << "Mix" << "Color" << 2;
        // Color must be the whole type, so "Color Wheel" does not match, while rotation in the
        // type is found inside a longer text, as in "Slow rotation".
        QTest::newRow("color wheel type is not color") << "Mix" << "Color Wheel" << 9;
        QTest::newRow("frost") << "frost" << "" << 3;
        QTest::newRow("beam by type") << "Lens" << "Beam" << 3;
        // The name fits two kinds, and the earlier one wins: gobo is decided before rotation.
        QTest::newRow("gobo rotate is gobo") << "Gobo Rotate" << "" << 4;
        QTest::newRow("strobe by type") << "Effect" << "Strobe" << 5;
        QTest::newRow("prism") << "Prism" << "" << 6;
        QTest::newRow("prism rotation") << "Prism Rotation" << "" << 7;
        QTest::newRow("rotation in the type") << "Wheel" << "Slow rotation" << 7;
        QTest::newRow("rotate only in the name") << "Wheel" << "Rotate" << 9;
        QTest::newRow("speed") << "Speed" << "" << 7;
        QTest::newRow("reset") << "Reset" << "" << 8;
        QTest::newRow("control by type") << "Lamp" << "Control" << 8;
        QTest::newRow("reset type is not control") << "Lamp" << "Reset" << 9;
        QTest::newRow("nothing known") << "Lamp" << "" << 9;
        QTest::newRow("stored shutter label") << "Effect" << "Shutter / Strobe" << 9;
        QTest::newRow("stored position label") << "Head" << "Position" << 1;
    }
    void rowKinds()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(int, kind);
        QCOMPARE(channelRowKind(name, type), kind);
    }

    // Checks the sort keys one after another: kind, then fixture name, and universe before
    // channel.
    void rowOrder()
    {
        auto row = [](const char *fixture, const char *parameter, const char *label, int universe, int channel) {
            ChannelTableRow r;
            r.fixtureName = QLatin1String(fixture);
            r.parameterName = QLatin1String(parameter);
            r.kindLabel = QLatin1String(label);
            r.universe = universe;
            r.dmxChannel = channel;
            return r;
        };
        const ChannelTableRow gobo = row("z", "Gobo", "Gobo", 1, 9);
        const ChannelTableRow custom = row("a", "Aux", "Custom", 1, 5);
        const ChannelTableRow shutterLabel = row("b", "Effect", "Shutter / Strobe", 1, 1);
        const ChannelTableRow shutter = row("b", "Shutter", "Shutter / Strobe", 1, 1);
        // The fixture names "z" and "a" would give the opposite order, so this proves that the
        // kind is compared first: 4 before 9.
        QVERIFY(channelRowLessThan(gobo, custom));
        QVERIFY(channelRowLessThan(custom, shutterLabel)); // same kind 9, by fixture name
        QVERIFY(!channelRowLessThan(shutterLabel, custom));
        QVERIFY(channelRowLessThan(gobo, shutter));
        // Same label as in shutterLabel, but here the parameter name "Shutter" itself gives kind
        // 5, which puts the row before the Custom one.
        QVERIFY(channelRowLessThan(shutter, custom));
        // Channel 9 of universe 1 comes before channel 1 of universe 2.
        QVERIFY(channelRowLessThan(row("a", "Red", "Color", 1, 9), row("a", "Red", "Color", 2, 1)));
        QVERIFY(channelRowLessThan(row("a", "Red", "Color", 2, 1), row("a", "Red", "Color", 2, 3)));
        // A row must not be less than an equal one; std::sort needs such a strict order to work
        // correctly.
        QVERIFY(!channelRowLessThan(row("a", "Red", "Color", 2, 3), row("a", "Red", "Color", 2, 3)));
    }

    // A negative value means "no value" and gives "-". The number in brackets is the value scaled
    // to 255 or 65535 and rounded: 0.5 * 255 = 127.5 gives 128, and 0.5 * 65535 = 32767.5 gives
    // 32768.
    void valueTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("is16Bit");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << -1.0 << false << "-";
        QTest::newRow("small negative") << -0.0001 << true << "-";
        QTest::newRow("zero") << 0.0 << false << "0.000 (0)";
        QTest::newRow("half 8-bit") << 0.5 << false << "0.500 (128)";
        QTest::newRow("half 16-bit") << 0.5 << true << "0.500 (32768)";
        QTest::newRow("full 8-bit") << 1.0 << false << "1.000 (255)";
        QTest::newRow("full 16-bit") << 1.0 << true << "1.000 (65535)";
        QTest::newRow("above one") << 1.7 << false << "1.000 (255)";
    }
    void valueTexts()
    {
        QFETCH(double, value);
        QFETCH(bool, is16Bit);
        QFETCH(QString, text);
        QCOMPARE(formatChannelValue(value, is16Bit), text);
        QTableWidgetItem *item = makeReadOnlyItem(text);
        QCOMPARE(item->text(), text);
        QVERIFY(!(item->flags() & Qt::ItemIsEditable));
        // The item was never put into a table, which would have taken ownership, so the test
        // deletes it.
        delete item;
    }

    // Counts the model's dataChanged signals to see how many cells a refresh really writes.
    void valueTickRewritesOnlyChangedCells()
    {
        PageRig rig(pageOf(QStringLiteral("Intensity"), {{QStringLiteral("Dimmer")}}));
        rig.add(QStringLiteral("w1"), washDefinition(), 1, 1, 1);
        rig.select({QStringLiteral("w1")});
        LightRenderEngine engine;
        engine.setLastRenderForTesting({}, {rendered(QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.5),
                                            rendered(QStringLiteral("w1"), QStringLiteral("Pan"), 0.5)});
        rig.page.setRenderEngine(&engine);
        rig.tick();
        QTableWidget *table = rig.page.channelTable();
        const int dimmer = rig.rowOf(QStringLiteral("w1"), QStringLiteral("Dimmer"), 1);
        const int pan = rig.rowOf(QStringLiteral("w1"), QStringLiteral("Pan"), 2);
        QCOMPARE(rig.cell(dimmer, 8), QStringLiteral("0.500 (128)"));
        QCOMPARE(rig.cell(pan, 8), QStringLiteral("0.500 (32768)"));
        QCOMPARE(rig.encoder(0)->value(), 0.5);
        // Kept to compare addresses later: a rebuilt table would have another item in this cell
        // even if the text were right.
        QTableWidgetItem *const dimmerItem = table->item(dimmer, 8);

        // Made after the first fill, so the initial writes do not count.
        QSignalSpy cells(table->model(), &QAbstractItemModel::dataChanged);
        engine.setLastRenderForTesting({}, {rendered(QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.25),
                                            rendered(QStringLiteral("w1"), QStringLiteral("Pan"), 0.5)});
        rig.page.onProgrammerChanged();
        rig.tick();
        // Only Dimmer moved, so one cell is written; the unchanged Pan value must not cause a
        // write in either of its two rows.
        QCOMPARE(cells.size(), 1);
        QCOMPARE(table->item(dimmer, 8), dimmerItem); // rewritten, not rebuilt
        // 0.25 * 255 = 63.75, rounded to 64.
        QCOMPARE(rig.cell(dimmer, 8), QStringLiteral("0.250 (64)"));
        QCOMPARE(rig.page.channelRows().at(dimmer).renderedValue, 0.25);
        QCOMPARE(rig.encoder(0)->value(), 0.25);

        // Values that did not move rewrite nothing; a vanished one reads "-".
        rig.page.onProgrammerChanged();
        rig.tick();
        QCOMPARE(cells.size(), 1);
        engine.setLastRenderForTesting({}, {rendered(QStringLiteral("w1"), QStringLiteral("Pan"), 0.5)});
        rig.page.onProgrammerChanged();
        rig.tick();
        QCOMPARE(cells.size(), 2);
        QCOMPARE(rig.cell(dimmer, 8), QStringLiteral("-"));
    }

    // A page that was hidden after being shown holds its refresh back. The other tests tick a page
    // that was never shown, and that one does refresh.
    void hiddenPageHoldsItsTickUntilShown()
    {
        PageRig rig(pageOf(QStringLiteral("Intensity"), {{QStringLiteral("Dimmer")}}));
        rig.add(QStringLiteral("w1"), washDefinition(), 1, 1, 1);
        rig.page.show();
        rig.tick();
        rig.page.hide();
        rig.select({QStringLiteral("w1")});
        rig.tick();
        // The tick came while the page was hidden, so the new selection is not visible yet in the
        // table or on the encoders.
        QCOMPARE(rig.page.channelTable()->rowCount(), 0);
        QCOMPARE(rig.encoder(0)->displayState(), int(EncoderState::Unavailable));

        rig.page.show(); // refreshes at once, without waiting for a tick
        // The eight rows of the wash are there without another tick, so the page is never seen
        // with the state of the old selection.
        QCOMPARE(rig.page.channelTable()->rowCount(), 8);
        QCOMPARE(rig.encoder(0)->displayState(), int(EncoderState::Empty));
        rig.page.hide();
        rig.page.show(); // nothing held: nothing to do
        QCOMPARE(rig.page.channelTable()->rowCount(), 8);
    }
};

// The moc file is included after this because the Q_OBJECT class is declared in a .cpp file, where
// its meta-object code needs the class definition above it.
ORV_TEST_MAIN(TestChannelPage)
#include "tst_channelpage.moc"
