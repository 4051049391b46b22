/*
 * Checks ChannelSheetModel on top of a real patch, programmer and render engine. A test puts a
 * level into the programmer, or a byte into the shared DmxOutputOverride, renders, refreshes the
 * model and then reads cells, rows and signals. The model shows rendered output, so the engine has
 * to run before the refresh. Much of the testing is about which kind of refresh took place: new
 * levels should arrive as dataChanged on the touched row and leave the view alone, while a change
 * in the set of rows should arrive as a model reset.
 */
#include "OrvTest.h"

#include "RenderRig.h"
#include "RenderTestHelpers.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/ProgrammerEntry.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/sheets/ChannelSheetModel.h"

#include <QAbstractItemView>
#include <QFont>
#include <QItemSelectionModel>
#include <QTableView>

using namespace Orvalis::Light;

namespace {

// Dimmer 1, Pan 2 + fine 3 on one fixture.
FixtureDefinition threeParameterDefinition()
{
    // Each parameter has a single coarse channel, Dimmer 1, Pan 2 and Tilt 3, which fills the
    // footprint of 3. No fine channel is given.
    return FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::spot', 'manufacturer': 'Acme', 'model': 'Spot',
      'modes': [{'name': '3ch', 'footprint': 3,
                 'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1},
                                {'type': 'Pan', 'name': 'Pan', 'coarseChannel': 2},
                                {'type': 'Tilt', 'name': 'Tilt', 'coarseChannel': 3}]}]})"));
}

// A real patch, programmer and render engine on the process-wide override
// store, and the model over them. render() renders at once.
struct Rig
{
    // Members are destroyed in reverse order, so the model goes first and then the engine, while
    // the programmer and patch they were given pointers to still exist. Keep this order when
    // adding members.
    LightPatch patch;
    LightProgrammer programmer;
    LightRenderEngine engine;
    ChannelSheetModel model;

    // The patch is filled before anything points at it, and the engine renders once before the
    // model is attached. Grouping is set ahead of the patch, so the first rows are already built
    // in the wanted mode. The fill function is called here and not kept, so a lambda may capture
    // locals by reference.
    explicit Rig(const std::function<void(LightPatch &)> &fill = fillRig, int grouping = 0)
    {
        fill(patch);
        programmer.setPatch(&patch);
        // Without a fade, a level is complete at the next render and can be compared exactly.
        programmer.setFadeMs(0);
        engine.setPatch(&patch);
        engine.setProgrammer(&programmer);
        // What a test writes into this shared store can outlive its rig. The tests that write to
        // it declare an OverrideGuard before the rig, so the guard is destroyed after it.
        engine.setOutputOverride(DmxOutputOverride::instance());
        engine.renderNow();
        model.setGroupingMode(grouping);
        model.setPatch(&patch);
        model.setRenderEngine(&engine);
    }
    void set(const char *uuid, const char *parameter, double value)
    {
        programmer.setParameter(s(uuid), s(parameter), value, s("test"));
    }
    void render()
    {
        // The engine goes first, because the refresh reads what the last render produced.
        engine.renderNow();
        model.refresh();
    }
    // Returns the first row that includes the fixture, grouped or not, and -1 when there is none,
    // as when a filter hides it. Row numbers can change on a reset, so look the fixture up again
    // afterwards.
    int rowOf(const QString &uuid) const
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.rowAt(row).fixtureUuids.contains(uuid))
                return row;
        }
        return -1;
    }
    // Parameters are named here as in the fixture definition, such as Dimmer, while tests read the
    // maps of ChannelSheetRow with lower-case keys such as dimmer.
    QVariant cell(const char *uuid, const char *parameter, int role = Qt::DisplayRole) const
    {
        return model.data(model.index(rowOf(s(uuid)), model.columnForParameter(s(parameter))), role);
    }
    QString text(int row, int column) const { return model.data(model.index(row, column)).toString(); }
};

FixtureInstance named(const char *uuid, int number, int address)
{
    // The fixtures made here share one definition and universe 1 and differ in uuid, number and
    // address, so they can fall into one group.
    return rigFixture(s(uuid), washDefinition(), number, 1, address);
}

} // namespace

class TestChannelSheetModel : public QObject
{
    Q_OBJECT

private slots:
    // ---- Texts of the helpers ------------------------------------------------

    void helperTexts_data()
    {
        // The first column picks the branch that helperTexts takes. The input is a QVariant
        // because the branches need a number, a list of numbers, a string or a list of strings.
        QTest::addColumn<QString>("helper");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("expected");
        const auto numbers = [](QList<int> list) { return QVariant::fromValue(list); };
        const QString fixed = s("Fixtures|Names|Fixture ID|Groups|");
        // Four fixed columns come first, then one for each parameter, then Source, Universe and
        // DMX. Without parameters Source is at 4 and DMX at 6; three parameters move them to 7 and
        // 9.
        QTest::newRow("headers, no parameter") << s("headers") << QVariant(0) << fixed + s("Source@4|Universe|DMX@6");
        QTest::newRow("headers, three parameters")
            << s("headers") << QVariant(3) << fixed + s("Dimmer|Pan|Tilt|Source@7|Universe|DMX@9");
        QTest::newRow("numbers ()") << s("numbers") << numbers({}) << QString();
        QTest::newRow("numbers (5)") << s("numbers") << numbers({5}) << s("5");
        // The numbers are sorted and neighbours joined: 3, 1, 2 become 1-3, 7 stands alone, and
        // two neighbours such as 9 and 10 already make a run.
        QTest::newRow("numbers (3,1,2,7,9,10)") << s("numbers") << numbers({3, 1, 2, 7, 9, 10}) << s("1-3, 7, 9-10");
        // A repeated number is kept and starts a new run: the first 1 stands alone and the second
        // begins 1-2.
        QTest::newRow("numbers (1,1,2)") << s("numbers") << numbers({1, 1, 2}) << s("1, 1-2");
        QTest::newRow("tag empty") << s("tag") << QVariant(QString()) << s("-");
        QTest::newRow("tag ProgrammerOverride") << s("tag") << QVariant(s("ProgrammerOverride")) << s("Programmer");
        QTest::newRow("tag manual override") << s("tag") << QVariant(s("Manual DMX Override")) << s("Input");
        QTest::newRow("tag FixedCue") << s("tag") << QVariant(s("FixedCue")) << s("Track");
        QTest::newRow("tag programmer palette") << s("tag") << QVariant(s("programmer palette")) << s("Programmer");
        QTest::newRow("tag unknown") << s("tag") << QVariant(s("xyz")) << s("Input");
        // The dash is the tag for an empty name. Fed back in as a name it is simply unknown and
        // gives Input.
        QTest::newRow("tag of the category -") << s("tag") << QVariant(s("-")) << s("Input");
        QTest::newRow("merge none") << s("merge") << QVariant(QStringList()) << QString();
        QTest::newRow("merge blackout htp")
            << s("merge") << QVariant(QStringList{s("htp"), s("blackout")}) << s("BLACKOUT HTP");
        QTest::newRow("tooltip u1 c10") << s("tooltip") << QVariant(10) << s("Universe: 1  Coarse: 10  Fine: N/A");
        QTest::newRow("tooltip virtual") << s("tooltip") << QVariant(-1) << s("Parametre virtuel - aucun canal DMX");
    }
    void helperTexts()
    {
        QFETCH(QString, helper);
        QFETCH(QVariant, input);
        QFETCH(QString, expected);
        ChannelSheetModel model;
        if (helper == QLatin1String("headers")) {
            LightPatch patch;
            if (input.toInt() > 0)
                patch.insertFixture(rigFixture(s("spot"), threeParameterDefinition(), 1, 1, 1));
            model.setPatch(&patch);
            QStringList headers;
            for (int c = 0; c < model.columnCount(); ++c) {
                QString header = model.headerData(c, Qt::Horizontal).toString();
                // The test itself adds the position to these two titles, so the expected text also
                // checks sourceColumn and dmxColumn.
                if (c == model.sourceColumn() || c == model.dmxColumn())
                    header += QLatin1Char('@') + QString::number(c);
                headers << header;
            }
            QCOMPARE(headers.join(QLatin1Char('|')), expected);
            QVERIFY(model.headerData(0, Qt::Vertical).isNull());
            QVERIFY(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isNull());
            QVERIFY(model.headerData(model.columnCount(), Qt::Horizontal).isNull());
        } else if (helper == QLatin1String("numbers")) {
            const QString text = model.formatFixtureNumberList(input.value<QList<int>>());
            QCOMPARE(text, expected);
            // QCOMPARE takes a null and an empty QString as equal, so being null is compared
            // separately.
            QCOMPARE(text.isNull(), expected.isNull());
        } else if (helper == QLatin1String("tag")) {
            QCOMPARE(model.sourceTag(input.toString()), expected);
        } else if (helper == QLatin1String("merge")) {
            RenderedLightValue value;
            const QStringList flags = input.toStringList();
            value.htp = flags.contains(s("htp"));
            value.blackoutActive = flags.contains(s("blackout"));
            QCOMPARE(model.mergeTag(value), expected);
            QCOMPARE(model.mergeTag(value).isNull(), expected.isNull());
            // The tool tip has a Tags line exactly when there is a merge tag.
            QCOMPARE(model.buildToolTip(value).contains(s("Tags:")), !expected.isNull());
        } else {
            RenderedLightValue value;
            // Input 10 becomes universe 1 and coarse channel 10 without a fine one. Input -1
            // describes a parameter with no channel at all, so its universe is 0.
            value.universe = input.toInt() > 0 ? 1 : 0;
            value.coarseChannel = input.toInt();
            value.fineChannel = -1;
            const QStringList lines = model.buildToolTip(value).split(QLatin1Char('\n'));
            QVERIFY2(lines.contains(expected), qPrintable(lines.join(QLatin1Char('/'))));
            QCOMPARE(lines.contains(s("Parametre virtuel - aucun canal DMX")), input.toInt() <= 0);
        }
    }

    // ---- Editing ----------------------------------------------------------------

    void setDataWritesTheProgrammer_data()
    {
        // The last column is what the programmer holds afterwards. It returns -1.0 for a parameter
        // without a value, which is what the refused rows expect.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("namesColumn");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("written");
        // Input counts in percent, as text with or without the sign or as a number, so 50 becomes
        // 0.5. Input out of range is accepted and clamped: 150 writes 1.0 and -20 writes 0.0.
        QTest::newRow("text 50%") << QVariant(s("50%")) << int(Qt::EditRole) << false << true << 0.5;
        QTest::newRow("number 50") << QVariant(50) << int(Qt::EditRole) << false << true << 0.5;
        QTest::newRow("text 50") << QVariant(s("50")) << int(Qt::EditRole) << false << true << 0.5;
        QTest::newRow("150 clamps") << QVariant(150) << int(Qt::EditRole) << false << true << 1.0;
        QTest::newRow("-20 clamps") << QVariant(-20) << int(Qt::EditRole) << false << true << 0.0;
        QTest::newRow("not a number") << QVariant(s("abc")) << int(Qt::EditRole) << false << false << -1.0;
        QTest::newRow("display role") << QVariant(50) << int(Qt::DisplayRole) << false << false << -1.0;
        QTest::newRow("names column") << QVariant(50) << int(Qt::EditRole) << true << false << -1.0;
    }
    void setDataWritesTheProgrammer()
    {
        QFETCH(QVariant, value);
        QFETCH(int, role);
        QFETCH(bool, namesColumn);
        QFETCH(bool, accepted);
        QFETCH(double, written);
        Rig rig;
        const int row = rig.rowOf(s("w2"));
        const QModelIndex index = rig.model.index(row, namesColumn ? 1 : rig.model.columnForParameter(s("Dimmer")));
        // Return value, programmer and signal have to agree: an accepted edit writes and announces
        // once, a refused one does neither.
        QSignalSpy changed(&rig.model, &QAbstractItemModel::dataChanged);
        QCOMPARE(rig.model.setData(index, value, role), accepted);
        QCOMPARE(rig.programmer.parameterValue(s("w2"), s("Dimmer")), written);
        QCOMPARE(changed.size(), accepted ? 1 : 0);
        if (accepted)
            QCOMPARE(rig.programmer.entry(s("w2"), s("Dimmer")).origin, s("ChannelSheet"));
        QVERIFY(rig.programmer.parameterValue(s("w1"), s("Dimmer")) < 0); // other rows untouched
    }

    void setDataOnAGroupWritesEveryFixture()
    {
        Rig rig(
            [](LightPatch &patch) {
                // The addresses are 1, 11 and 21. The text behind qPrintable lives until the end
                // of the whole statement, long enough for named to read it.
                for (int i = 1; i <= 3; ++i)
                    patch.insertFixture(named(qPrintable(s("f%1").arg(i)), i, 1 + 10 * (i - 1)));
            },
            1);
        QCOMPARE(rig.model.rowCount(), 1);
        QCOMPARE(rig.model.rowAt(0).fixtureUuids.size(), 3);
        // No role is passed, so setData uses its default, Qt::EditRole.
        QVERIFY(rig.model.setData(rig.model.index(0, rig.model.columnForParameter(s("Tilt"))), s("40%")));
        for (const char *uuid : {"f1", "f2", "f3"})
            QCOMPARE(rig.programmer.parameterValue(s(uuid), s("Tilt")), 0.4);
    }

    // A column that the row's fixture lacks writes nothing and says so.
    void setDataOnAParameterTheRowLacksIsRefused()
    {
        Rig rig;
        const int bar = rig.rowOf(s("bar"));
        // The Pan column exists because the washes have that parameter. The index is therefore
        // valid, and the refusal has to come from the row.
        const QModelIndex pan = rig.model.index(bar, rig.model.columnForParameter(s("Pan")));
        QCOMPARE(rig.model.data(pan).toString(), s("-"));
        QSignalSpy changed(&rig.model, &QAbstractItemModel::dataChanged);
        QVERIFY(!rig.model.setData(pan, 50));
        // This looks at the whole programmer, so a write that landed on another fixture would show
        // too.
        QVERIFY(rig.programmer.isEmpty());
        QCOMPARE(changed.size(), 0);
    }

    void setDataWithoutProgrammerWarns()
    {
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        ChannelSheetModel model;
        model.setPatch(&patch);
        model.setRenderEngine(&engine);
        // The engine is set but has no programmer, which is enough to refuse the edit.
        // ignoreMessage has to come before the call, and it fails the test if this exact warning
        // does not arrive.
        QTest::ignoreMessage(QtWarningMsg, "[ChannelSheetModel] cannot edit: no render engine or programmer available");
        QVERIFY(!model.setData(model.index(0, model.columnForParameter(s("Dimmer"))), 50));
    }

    // ---- Refresh ------------------------------------------------------------

    void firstRefreshRebuildsThenValuesUpdateInPlace()
    {
        LightPatch patch;
        fillRig(patch);
        LightProgrammer programmer;
        programmer.setPatch(&patch);
        programmer.setFadeMs(0);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        engine.setProgrammer(&programmer);
        ChannelSheetModel model;
        // The spies are connected before setPatch so that the first reset is seen. Rig would
        // already have made that call in its constructor, so the parts are put together by hand
        // here.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy refreshed(&model, &ChannelSheetModel::modelRefreshed);
        model.setPatch(&patch);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowCount(), 3);
        model.setRenderEngine(&engine);
        // One modelRefreshed comes from setPatch and one from setRenderEngine.
        QCOMPARE(refreshed.size(), 2);
        QVERIFY(model.canRefreshValuesOnly());
        // w2 is lit already: the change below moves one level, not the row's state.
        programmer.setParameter(s("w2"), s("Dimmer"), 0.5, s("test"));
        engine.renderNow();
        model.refresh();
        // Counted after w2 is lit, so the checks below do not depend on how that first change was
        // applied.
        const int resetsBefore = int(resets.size());

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        engine.renderNow();
        model.refresh();
        QCOMPARE(changed.size(), 0); // nothing changed, nothing announced
        programmer.setParameter(s("w2"), s("Tilt"), 1.0, s("test"));
        engine.renderNow();
        model.refresh();
        QCOMPARE(resets.size(), resetsBefore);
        QCOMPARE(changed.size(), 1);
        const auto args = changed.first();
        const QModelIndex topLeft = args.at(0).value<QModelIndex>();
        const QModelIndex bottomRight = args.at(1).value<QModelIndex>();
        QCOMPARE(model.rowAt(topLeft.row()).fixtureUuids, QStringList{s("w2")});
        QCOMPARE(bottomRight.row(), topLeft.row());
        // The row is announced as one range from the first parameter column to the DMX column. The
        // first four columns are left out, since a level change on a lit row does not alter them.
        QCOMPARE(topLeft.column(), 4);
        QCOMPARE(bottomRight.column(), model.columnCount() - 1);
        QCOMPARE(args.at(2).value<QList<int>>(),
                 (QList<int>{Qt::DisplayRole, Qt::BackgroundRole, Qt::ForegroundRole, Qt::ToolTipRole}));
        QCOMPARE(model.data(model.index(topLeft.row(), model.columnForParameter(s("Tilt")))).toString(), s("100%"));
        QCOMPARE(model.data(model.index(topLeft.row(), model.sourceColumn())).toString(), s("Programmer"));

        // A patch change is a structure change.
        QVERIFY(patch.updateFixture(s("w2"), s("w2"), 0, 1, 21, true));
        engine.renderNow();
        model.refresh();
        QCOMPARE(resets.size(), resetsBefore + 1);
        // Of the three rows, rowCount() - 2 is the middle one, w2. The dimmer is the first channel
        // of the fixture, so the new address 21 is also the dimmer's channel.
        QCOMPARE(model.rowAt(model.rowCount() - 2).coarseChannels.value(s("dimmer")), 21);
    }

    void sixteenBitLevelReadsBothBytes()
    {
        Rig rig;
        // 4660 is 0x1234, so the coarse byte is 0x12 = 18 and the fine byte 0x34 = 52. As the two
        // differ, swapped bytes would show.
        rig.set("w1", "Pan", 4660.0 / 65535.0);
        rig.render();
        // Frame data counts from 0, so pan on channels 2 and 3 is found at 1 and 2.
        QCOMPARE(rig.engine.frame(1).data.at(1), char(0x12));
        QCOMPARE(rig.engine.frame(1).data.at(2), char(0x34));
        const ChannelSheetRow row = rig.model.rowAt(rig.rowOf(s("w1")));
        QCOMPARE(row.dmx8Values.value(s("pan")), 18);
        QCOMPARE(row.dmx16Values.value(s("pan")), 4660);
        QCOMPARE(row.values.value(s("pan")), 4660.0 / 65535.0);
        QCOMPARE(rig.cell("w1", "Pan").toString(), s("7%"));
        // Parameters are listed by name, not by channel, and a 16 bit one shows its coarse and
        // fine channel as 2/3.
        QCOMPARE(rig.text(rig.rowOf(s("w1")), rig.model.dmxColumn()),
                 s("blue:7 dimmer:1 green:6 pan:2/3 red:5 shutter:8 tilt:4"));
    }

    void highlightOverrideShowsOverTheRender()
    {
        OverrideGuard guard;
        Rig rig;
        rig.set("w1", "Dimmer", 0.2);
        // Channel 1 is w1's dimmer. The override wins over the rendered 0.2: 128 / 255 = 0.502
        // shows as 50%.
        DmxOutputOverride::instance()->setChannel(1, 1, 128, s("Highlight"));
        rig.render();
        QCOMPARE(rig.cell("w1", "Dimmer").toString(), s("50%"));
        QCOMPARE(rig.cell("w1", "Dimmer", Qt::ToolTipRole).toString(),
                 s("Source: Highlight\nUniverse: 1  Channel: 1\nValue: 128"));
        QColor background = rig.cell("w1", "Dimmer", Qt::BackgroundRole).value<QColor>();
        // The cell wears the highlight colour at alpha 170. Comparing two QColor values includes
        // alpha, so it is checked first and then made opaque.
        QCOMPARE(background.alpha(), 170);
        background.setAlpha(255);
        QCOMPARE(background, LightController::instance()->highlightColor());
        const ChannelSheetRow row = rig.model.rowAt(rig.rowOf(s("w1")));
        QCOMPARE(row.sources.value(s("dimmer")), s("Highlight"));
        QCOMPARE(row.dmx8Values.value(s("dimmer")), 128);
    }

    // An override change alone (no render yet) still reaches the cells.
    void overrideChangeWithoutRenderIsShown()
    {
        OverrideGuard guard;
        Rig rig;
        rig.render();
        // Refreshing again with nothing new settles the sheet on the current render, so the next
        // change can come from the override alone.
        rig.model.refresh();
        QCOMPARE(rig.cell("w2", "Dimmer").toString(), s("0%"));
        // w2 starts at address 11, so this is its dimmer.
        DmxOutputOverride::instance()->setChannel(1, 11, 255, s("Highlight"));
        rig.model.refresh();
        QCOMPARE(rig.cell("w2", "Dimmer").toString(), s("100%"));
        DmxOutputOverride::instance()->clearAll();
        rig.model.refresh();
        QCOMPARE(rig.cell("w2", "Dimmer").toString(), s("0%"));
    }

    // A manual value on a channel without rendered value shows as input,
    // whichever refresh ran; a rendered value hides it.
    void manualOverrideStaysInputAcrossRefreshes()
    {
        OverrideGuard guard;
        Rig rig;
        DmxOutputOverride::instance()->setChannel(1, 14, 51, s("Manual DMX Override")); // w2 tilt
        rig.render();
        const QString tooltip = s("Source: Manual DMX Override\nUniverse: 1  Channel: 14\nValue: 51");
        // The first pass reads the sheet after one render with the override, and the later passes
        // each follow another render and refresh. 51 / 255 = 0.2 shows as 20%.
        for (int refresh = 0; refresh < 3; ++refresh) {
            QVERIFY(rig.model.canRefreshValuesOnly());
            QCOMPARE(rig.cell("w2", "Tilt").toString(), s("20%"));
            QCOMPARE(rig.cell("w2", "Tilt", Qt::ToolTipRole).toString(), tooltip);
            QCOMPARE(rig.text(rig.rowOf(s("w2")), rig.model.sourceColumn()), s("Input"));
            QCOMPARE(rig.model.rowAt(rig.rowOf(s("w2"))).sourceNames.value(s("tilt")), s("Manual DMX Override"));
            rig.render();
        }
        // Once the programmer drives tilt, the override still in the store is no longer shown. The
        // source changes to Programmer, and the tool tip is the one that begins with the fixture.
        rig.set("w2", "Tilt", 1.0);
        rig.render();
        QCOMPARE(rig.text(rig.rowOf(s("w2")), rig.model.sourceColumn()), s("Programmer"));
        QVERIFY(rig.cell("w2", "Tilt", Qt::ToolTipRole).toString().startsWith(s("Fixture: w2")));
    }

    // An update in place shows what a rebuild shows, cell for cell.
    void valuesOnlyRefreshMatchesARebuild()
    {
        OverrideGuard guard;
        Rig rig;
        rig.render();
        rig.set("w1", "Pan", 0.3);
        rig.set("bar", "Red", 0.7);
        // Channel 18 is w2's shutter, its eighth channel: 11 + 7. 77 / 255 = 0.302 shows as 30%.
        DmxOutputOverride::instance()->setChannel(1, 18, 77, s("Manual DMX Override"));
        rig.render();
        // The comparison means something only while the model can update in place; otherwise a
        // rebuild would be compared with a rebuild.
        QVERIFY(rig.model.canRefreshValuesOnly());
        // Flattens text, colours and tool tip of each cell into one list, row by row. A single
        // QCOMPARE then covers the sheet, and a different number of rows or columns shows as a
        // different length.
        const auto snapshot = [&rig] {
            QStringList cells;
            for (int r = 0; r < rig.model.rowCount(); ++r) {
                for (int c = 0; c < rig.model.columnCount(); ++c) {
                    for (int role : {Qt::DisplayRole, Qt::BackgroundRole, Qt::ForegroundRole, Qt::ToolTipRole})
                        cells << rig.model.data(rig.model.index(r, c), role).toString();
                }
            }
            return cells;
        };
        const QStringList inPlace = snapshot();
        rig.model.setShowBeamColumns(true); // forces a rebuild
        QCOMPARE(snapshot(), inPlace);
        QCOMPARE(rig.cell("w2", "Shutter").toString(), s("30%"));
        QCOMPARE(rig.cell("bar", "Dimmer").toString(), s("-")); // no such parameter on the bar
    }

    // A parameter without DMX channel (the bar's virtual dimmer) shows its
    // rendered level, on a render-only key that comes and goes with it.
    void virtualParameterShowsItsRenderedLevel()
    {
        Rig rig;
        const int bar = rig.rowOf(s("bar"));
        QCOMPARE(rig.cell("bar", "Dimmer").toString(), s("-"));
        rig.set("bar", "Dimmer", 0.7);
        rig.set("bar", "Red", 1.0);
        rig.render();
        QCOMPARE(rig.cell("bar", "Dimmer").toString(), s("70%"));
        const QString tooltip = rig.cell("bar", "Dimmer", Qt::ToolTipRole).toString();
        QVERIFY(tooltip.contains(s("Parametre virtuel - aucun canal DMX")));
        // Red is set to 1.0 but goes out as 1.0 * 0.7, because the bar has no channel that could
        // carry the dimmer by itself.
        QCOMPARE(rig.cell("bar", "Red").toString(), s("70%")); // the wire carries the dimmed level
        QCOMPARE(rig.text(bar, rig.model.dmxColumn()), s("blue:3 green:2 red:1"));
        QCOMPARE(rig.text(bar, rig.model.universeColumn()), s("2"));
        rig.programmer.clearImmediately();
        rig.render();
        // With the programmer cleared, the virtual dimmer has no rendered value left and returns
        // to the dash. Red still owns a channel and reads 0%.
        QCOMPARE(rig.cell("bar", "Dimmer").toString(), s("-"));
        QCOMPARE(rig.cell("bar", "Red").toString(), s("0%"));
        QCOMPARE(rig.text(bar, rig.model.sourceColumn()), s("-"));
    }

    void rowOrderDoesNotDependOnPatchOrder_data()
    {
        QTest::addColumn<QStringList>("order");
        // The four orders hold the same six fixtures, so a single expected result serves them all.
        QTest::newRow("a") << QStringList{s("n3"), s("zed"), s("n1"), s("alpha"), s("n2"), s("beta")};
        QTest::newRow("b") << QStringList{s("alpha"), s("beta"), s("zed"), s("n2"), s("n3"), s("n1")};
        QTest::newRow("c") << QStringList{s("beta"), s("n1"), s("zed"), s("n3"), s("alpha"), s("n2")};
        QTest::newRow("d") << QStringList{s("zed"), s("n2"), s("beta"), s("n1"), s("alpha"), s("n3")};
    }
    void rowOrderDoesNotDependOnPatchOrder()
    {
        QFETCH(QStringList, order);
        // The patch numbers every fixture; unnumbered ones come from older shows.
        Rig rig([&order](LightPatch &patch) {
            int address = 1;
            for (const QString &uuid : order) {
                const int number = patch.nextFreeUserNumber();
                // QVERIFY returns from the lambda only, not from the test, but a failed insert is
                // still recorded as a failure.
                QVERIFY(patch.insertFixture(rigFixture(uuid, washDefinition(), number, 1, address)));
                address += 10;
            }
            // The numbers are rewritten on the stored fixtures once all inserts are done: n3 gets
            // 3, and a name without the leading n gets 0, which the sheet treats as unnumbered.
            for (const QString &uuid : order)
                patch.mutableFixture(uuid)->userNumber = uuid.startsWith(QLatin1Char('n')) ? uuid.mid(1).toInt() : 0;
        });
        QStringList rows;
        for (int r = 0; r < rig.model.rowCount(); ++r)
            rows << rig.model.rowAt(r).fixtureUuids.first();
        // Numbered fixtures come first by number, and the unnumbered ones follow in alphabetical
        // order.
        QCOMPARE(rows, (QStringList{s("n1"), s("n2"), s("n3"), s("alpha"), s("beta"), s("zed")}));
        QCOMPARE(rig.text(0, 0), s("1"));
        QCOMPARE(rig.text(3, 0), s("-"));
        QCOMPARE(rig.text(3, 2), s("-"));
    }

    // ---- Grouping -----------------------------------------------------------

    void identicalFixturesShareABoldRow()
    {
        Rig rig(fillRig, 1);
        rig.set("w1", "Dimmer", 0.5);
        rig.set("w2", "Dimmer", 0.5);
        rig.render();
        QCOMPARE(rig.model.rowCount(), 2);
        const int group = rig.rowOf(s("w1"));
        const ChannelSheetRow row = rig.model.rowAt(group);
        QCOMPARE(row.fixtureUuids, (QStringList{s("w1"), s("w2")}));
        QVERIFY(row.grouped);
        // Each fixture gives its number and name with a spaced dash, and the parts are joined by a
        // bare dash: 1 - w1 and 2 - w2 become this text.
        QCOMPARE(row.names, s("1 - w1-2 - w2"));
        QCOMPARE(rig.text(group, 0), s("1-2"));
        QCOMPARE(rig.text(group, 1), s("1 - w1-2 - w2"));
        // Column 5 is a parameter column, so bold is not limited to the name columns. The bar
        // stands alone in its row and stays plain.
        QVERIFY(rig.model.data(rig.model.index(group, 5), Qt::FontRole).value<QFont>().bold());
        QVERIFY(!rig.model.data(rig.model.index(rig.rowOf(s("bar")), 5), Qt::FontRole).value<QFont>().bold());

        rig.model.toggleRowExpanded(group);
        // An expanded group shows a count in the first column, and a second toggle brings the
        // numbers back.
        QCOMPARE(rig.text(group, 0), s("2 fixtures"));
        rig.model.toggleRowExpanded(group);
        QCOMPARE(rig.text(group, 0), s("1-2"));

        rig.set("w2", "Dimmer", 0.6); // the group splits
        rig.render();
        QCOMPARE(rig.model.rowCount(), 3);
    }

    // A grouped row's Universe and Source columns sum up every fixture of
    // the group, not its first one.
    void groupedRowSummariesTakeInEveryFixture_data()
    {
        // In each case both fixtures have their dimmer at 0.5, so they stay in one row and only
        // the summary columns can differ.
        QTest::addColumn<int>("secondUniverse");
        QTest::addColumn<bool>("secondFromATrack");
        QTest::addColumn<QString>("universe");
        QTest::addColumn<QString>("source");
        QTest::newRow("one universe, one source") << 1 << false << s("1") << s("Programmer");
        QTest::newRow("universes 1 and 2") << 2 << false << s("mixed") << s("Programmer");
        QTest::newRow("programmer and track") << 1 << true << s("1") << s("MIXED");
        QTest::newRow("both differ") << 2 << true << s("mixed") << s("MIXED");
    }
    void groupedRowSummariesTakeInEveryFixture()
    {
        QFETCH(int, secondUniverse);
        QFETCH(bool, secondFromATrack);
        Rig rig(
            [secondUniverse](LightPatch &patch) {
                patch.insertFixture(rigFixture(s("w1"), washDefinition(), 1, 1, 1));
                patch.insertFixture(rigFixture(s("w2"), washDefinition(), 2, secondUniverse, 21));
            },
            1);
        rig.set("w1", "Dimmer", 0.5);
        // Here w2 gets its 0.5 from a playing clip instead of the programmer. The equal level
        // keeps the group together while the sources differ.
        if (secondFromATrack)
            rig.engine.publishClipState(playingClip(s("cue"), 0, rig.engine.nextPlayOrder(), {{s("w2::Dimmer"), 0.5}}));
        else
            rig.set("w2", "Dimmer", 0.5);
        rig.render();
        QCOMPARE(rig.model.rowCount(), 1);
        QVERIFY(rig.model.rowAt(0).grouped);
        // QTEST takes the expected value from the data column named in its second argument, so
        // universe and source need no QFETCH.
        QTEST(rig.text(0, rig.model.universeColumn()), "universe");
        QTEST(rig.text(0, rig.model.sourceColumn()), "source");
    }

    void patchEditsHighlightAndActivityReachTheSheet()
    {
        Rig rig(fillRig, 1);
        rig.set("w1", "Dimmer", 0.5);
        rig.set("w2", "Dimmer", 0.5);
        rig.render();
        const int group = rig.rowOf(s("w1"));
        QCOMPARE(rig.text(group, 1), s("1 - w1-2 - w2"));

        // A renamed, renumbered fixture shows at the next refresh, grouped or not.
        const FixtureInstance w1 = rig.patch.fixture(s("w1"));
        // updateFixture takes mode, universe and address along with the name, so the current ones
        // are passed back and only the name changes.
        QVERIFY(rig.patch.updateFixture(s("w1"), s("Front"), w1.selectedModeIndex, w1.universe, w1.dmxAddress, true));
        QVERIFY(rig.patch.setUserNumber(s("w1"), 42));
        rig.render();
        const int renamed = rig.rowOf(s("w1"));
        // The new number does not reorder the group: w1, now 42, stays ahead of w2 with 2.
        QCOMPARE(rig.model.rowAt(renamed).fixtureNumbers, (QList<int>{42, 2}));
        QCOMPARE(rig.text(renamed, 1), s("42 - Front-2 - w2"));

        // A new highlight colour repaints the cells.
        QSignalSpy changed(&rig.model, &QAbstractItemModel::dataChanged);
        // The repaint has to follow from the colour change itself, with no render or refresh in
        // between, and for the background alone. The shared controller holds the colour, so a
        // fixed one is set again afterwards.
        LightController::instance()->setHighlightColor(QColor(s("#102030")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{Qt::BackgroundRole});
        LightController::instance()->setHighlightColor(QColor(s("#FFD54A")));

        // A row going dark repaints its first four columns as well.
        rig.model.setGroupingMode(0);
        // Ungrouping gives w1 a row of its own that can go dark. Signals from that step are
        // dropped here, so the loop below sees only those of the render.
        changed.clear();
        rig.set("bar", "Red", 0.0);
        rig.set("w1", "Dimmer", 0.0);
        rig.render();
        const int dark = rig.rowOf(s("w1"));
        // A programmer value of 0 does not make a row active.
        QVERIFY(!rig.model.rowAt(dark).active);
        QCOMPARE(rig.model.data(rig.model.index(dark, 1), Qt::ForegroundRole).value<QColor>(), QColor(154, 163, 178));
        // Other ranges may be announced as well, so the loop looks for the one on the dark row
        // that runs from column 0 to 3.
        bool firstColumns = false;
        for (const QList<QVariant> &signal : changed) {
            const QModelIndex from = signal.at(0).toModelIndex();
            if (from.row() == dark && from.column() == 0 && signal.at(1).toModelIndex().column() == 3)
                firstColumns = true;
        }
        QVERIFY(firstColumns);
    }

    void toggleRowExpandedStaysInsideTheTable()
    {
        Rig rig(fillRig, 1);
        QSignalSpy changed(&rig.model, &QAbstractItemModel::dataChanged);
        // rowCount() is the first row past the end, and -1 is what a failed lookup such as rowOf
        // returns. Both are ignored without a signal.
        rig.model.toggleRowExpanded(rig.model.rowCount());
        rig.model.toggleRowExpanded(-1);
        QCOMPARE(changed.size(), 0);
        QVERIFY(!rig.model.isRowExpanded(rig.model.rowCount()));
        rig.model.toggleRowExpanded(0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(1).value<QModelIndex>().column(), rig.model.columnCount() - 1);
    }

    // Renders that keep the groups leave the view alone: selection, open
    // editor and expanded groups survive, changed rows are announced.
    void groupedRefreshKeepsTheView()
    {
        Rig rig(fillRig, 1);
        rig.set("w1", "Dimmer", 0.5);
        rig.set("w2", "Dimmer", 0.5);
        rig.render();
        QTableView view;
        view.setModel(&rig.model);
        view.resize(900, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int group = rig.rowOf(s("w1"));
        rig.model.toggleRowExpanded(group);
        view.selectionModel()->select(rig.model.index(group, 5), QItemSelectionModel::Select);
        const QModelIndex edited = rig.model.index(rig.rowOf(s("bar")), rig.model.columnForParameter(s("Red")));
        view.selectionModel()->setCurrentIndex(edited, QItemSelectionModel::NoUpdate);
        view.edit(edited);
        // QPointer turns null if the view destroys the editor, which happens when the model
        // resets. The 4 typed below is not committed, so it exists in the editor alone.
        QPointer<QLineEdit> editor = view.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(s("4"));

        QSignalSpy resets(&rig.model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&rig.model, &QAbstractItemModel::dataChanged);
        for (int i = 0; i < 3; ++i)
            rig.render();
        // Renders without a new level have to be silent, or the view would repaint for nothing.
        QCOMPARE(changed.size(), 0);
        // Both fixtures move to 0.8 before the one render, so they still match when the sheet
        // compares them. A render between the two calls would split the group.
        rig.set("w1", "Dimmer", 0.8);
        rig.set("w2", "Dimmer", 0.8);
        rig.render();
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), group);
        QCOMPARE(rig.text(group, rig.model.columnForParameter(s("Dimmer"))), s("80%"));
        QVERIFY(editor);
        QCOMPARE(editor->text(), s("4"));
        QVERIFY(editor->isVisible());
        QVERIFY(view.selectionModel()->isSelected(rig.model.index(group, 5)));
        QVERIFY(rig.model.isRowExpanded(group));

        rig.set("w2", "Dimmer", 0.1); // a real change of the rows resets
        rig.render();
        // The split gives a new set of rows, which cannot be announced as changed values. The
        // reset also drops the expanded state.
        QCOMPARE(resets.size(), 1);
        QVERIFY(!rig.model.isRowExpanded(group));
    }

    void activeOnlyFilterFollowsTheLevels()
    {
        Rig rig;
        rig.model.setFilterMode(1);
        // Nothing is lit yet, so the filter leaves no row. The bar appears only after a render has
        // given it a level.
        QCOMPARE(rig.model.rowCount(), 0);
        rig.set("bar", "Green", 0.5);
        rig.render();
        QCOMPARE(rig.model.rowCount(), 1);
        QSignalSpy resets(&rig.model, &QAbstractItemModel::modelReset);
        // Going from 0.5 to 0.6 keeps the bar active, so the filtered set of rows is the same and
        // the update stays in place.
        rig.set("bar", "Green", 0.6);
        rig.render();
        QCOMPARE(resets.size(), 0);
        QCOMPARE(rig.text(0, rig.model.columnForParameter(s("Green"))), s("60%"));
    }
};

// The moc output included below needs the full class definition, so it comes last.
ORV_TEST_MAIN(TestChannelSheetModel)
#include "tst_channelsheetmodel.moc"
