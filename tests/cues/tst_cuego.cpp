/*
 * Drives a cue table's transport, from a bare sequencer over a made-up row order up to a real
 * table wired to its mixer, and checks which rows play and where the active and preset rows end.
 * Those two rows are static state in CueGridState, as the crossfade flag is in MasterTrack, so
 * tests set them before acting and init() resets them. A GO plays the preset row, makes it active
 * and moves the preset to the next shown row. Signal spies on needPlay, needStop and needPlayrow
 * observe this, while ProbeServices records what the table asks of its surroundings.
 */
#include "OrvTest.h"

#include "CueTableRig.h"
#include "audio/AutomationPlayerClip.h"
#include "core/Utility.h"
#include "cues/AutomationClipRecord.h"
#include "cues/ClipAutom.h"
#include "cues/ClipStop.h"
#include "cues/CueGoSequencer.h"
#include "cues/CueRowOrder.h"
#include "cues/CueTableServices.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/MasterTrack.h"

#include <QColor>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

// Rows in a given screen order, without any widget.
class FakeOrder : public CueRowOrder
{
public:
    // The index is the screen position and the value is the logical row: {0, 4, 1, 2, 3} shows row
    // 4 second, so visualRowOf(4) is 1 and logicalRowAt(2) is 1.
    explicit FakeOrder(QList<int> logicalAtVisual)
        : m_order(std::move(logicalAtVisual))
    {
    }
    int rowCount() const override { return int(m_order.size()); }
    // indexOf gives -1 for a row that is not in the list, such as the active row -1 or the preset
    // row 9 used in the data below.
    int visualRowOf(int logicalRow) const override { return int(m_order.indexOf(logicalRow)); }
    int logicalRowAt(int visualRow) const override
    {
        // QList::at needs a valid index, so positions above the top or below the bottom are
        // answered with -1 here.
        return visualRow >= 0 && visualRow < m_order.size() ? m_order.at(visualRow) : -1;
    }

private:
    QList<int> m_order;
};

// Answers with neutral values (an invalid colour, no clip) and records the calls the tests care
// about. The tests declare it after the rig, so it is destroyed before the table; they therefore
// detach it with setServices(nullptr) at their end.
class ProbeServices : public CueTableServices
{
public:
    void resetManualCrossfade() override { ++resets; }
    void prepareLightGo() override { ++lightPreparations; }
    // Stores the number of plays so far rather than a call count: one entry shows both that light
    // was sent and how many clips had been asked for by then. The test itself advances played.
    void sendLightOfGo() override { lightSends << played; }
    QColor paletteColor(const QString &) const override { return QColor(); }
    // Gives the same answer for every track, so a test that sets video treats all of its columns
    // as video.
    bool isVideoTrack(OrvWidget *) const override { return video; }
    Clip *clipForPlayerChannel(OrvWidget *, int) const override { return nullptr; }
    void stopAllVideoClipsOnTrack(OrvWidget *, int fadeOutMs) override { videoStops << fadeOutMs; }

    int resets = 0;
    int lightPreparations = 0;
    // Plays the table had asked for when each GO sent its light.
    int played = 0;
    QList<int> lightSends;
    bool video = false;
    QList<int> videoStops;
};

// needPlay carries the row as its second argument and the column as its third. Rows are listed in
// the order of emission, so a row with two playing clips appears twice.
QList<int> playedRows(const QSignalSpy &spy)
{
    QList<int> rows;
    for (const QList<QVariant> &call : spy)
        rows << call.at(1).toInt();
    return rows;
}

} // namespace

class TestCueGo : public QObject
{
    Q_OBJECT

    // A table of the given rows, one audio column, a clip in every row.
    static void fill(CueTableRig &rig, int rows)
    {
        rig.build({Utility::Audio}, rows);
        for (int r = 0; r < rows; ++r)
            rig.table->createClipAction(r, 0, Utility::Audio, QJsonObject());
    }

    // Maps the operation names of the data rows to calls on the table. QFAIL returns from this
    // helper only: an unknown name marks the test as failed, but the caller's loop goes on to the
    // next operation.
    static void runOperation(TableauCue &table, const QString &operation)
    {
        if (operation == QLatin1String("go"))
            table.go();
        else if (operation == QLatin1String("next"))
            table.goNext();
        else if (operation == QLatin1String("previous"))
            table.goMoins();
        else if (operation == QLatin1String("back"))
            table.goBack();
        else if (operation == QLatin1String("replay"))
            table.goReplay();
        else if (operation == QLatin1String("presetNext"))
            table.presetNext();
        else if (operation == QLatin1String("presetBack"))
            table.presetBack();
        else
            QFAIL(qPrintable(operation));
    }

private slots:
    void initTestCase() { registerCueKinds(); }

    // QtTest runs this before each test function and again before each data row. Without it, a
    // crossfade flag left on by a test that stopped at a failed check would block GO in the tests
    // after it.
    void init()
    {
        MasterTrack::setManualCrossfadeRunning(false);
        CueGridState::setPresetRow(0);
        CueGridState::setActiveRow(0);
    }

    // The sequencer alone, on rows shown in an order of their own.
    void sequencerWalksRowsInScreenOrder_data()
    {
        // QFETCH finds these columns by name and needs the same type, so a column renamed or
        // retyped here must be changed in the test function too.
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QList<int>>("played");
        QTest::addColumn<int>("activeAfter");
        QTest::addColumn<int>("presetAfter");

        // Screen positions 0 to 4 hold rows 0, 4, 1, 2, 3. The expected values are logical rows,
        // so a walk that merely added or subtracted one from the row number would give other
        // results.
        const QList<int> moved{0, 4, 1, 2, 3};
        // Row 4 stands at position 1, so back plays position 0. The preset then becomes the row
        // shown below it, which is 4 and not 1.
        QTest::newRow("back from the row shown second") << moved << 4 << 1 << "back" << QList<int>{0} << 0 << 4;
        QTest::newRow("back from the top replays row 0") << moved << 0 << 4 << "back" << QList<int>{0} << 0 << 4;
        QTest::newRow("back without an active row") << moved << -1 << 2 << "back" << QList<int>{0} << 0 << 4;
        // Next plays position 1 (row 4), then sets active and preset one step further each:
        // position 2 (row 1) and position 3 (row 2).
        QTest::newRow("next from the top") << moved << 0 << 4 << "next" << QList<int>{4} << 1 << 2;
        // Row 2 stands at position 3; two positions up is row 4, which plays. Active and preset
        // then take the two positions below it, rows 1 and 2.
        QTest::newRow("previous two shown rows up") << moved << 2 << 3 << "previous" << QList<int>{4} << 1 << 2;
        QTest::newRow("preset next follows the screen") << moved << 0 << 4 << "presetNext" << QList<int>{} << 0 << 1;
        QTest::newRow("preset back follows the screen") << moved << 0 << 1 << "presetBack" << QList<int>{} << 0 << 4;
        QTest::newRow("preset back stays at the top") << moved << 0 << 0 << "presetBack" << QList<int>{} << 0 << 0;
        // Moving the preset by hand stops at either end of the screen order, unlike GO, whose
        // preset wraps to the top.
        QTest::newRow("preset next stays at the bottom") << moved << 0 << 3 << "presetNext" << QList<int>{} << 0 << 3;
        QTest::newRow("missing preset goes to the top") << moved << 0 << 9 << "presetNext" << QList<int>{} << 0 << 0;
    }

    void sequencerWalksRowsInScreenOrder()
    {
        QFETCH(QList<int>, order);
        QFETCH(int, active);
        QFETCH(int, preset);
        QFETCH(QString, operation);
        QFETCH(QList<int>, played);
        QFETCH(int, activeAfter);
        QFETCH(int, presetAfter);

        const FakeOrder rows(order);
        QList<int> plays;
        CueGoSequencer *self = nullptr;
        // Plays the table's part: a row is logged first, then beginRow() decides whether
        // rowPlayed() may follow, so even a refused row would show up in plays. The callback needs
        // the sequencer it is passed to, hence the pointer that is filled in after construction
        // and before the first operation.
        CueGoSequencer sequencer(rows, [&](int row) {
            plays << row;
            if (self->beginRow(row))
                self->rowPlayed(row);
        });
        self = &sequencer;
        CueGridState::setActiveRow(active);
        CueGridState::setPresetRow(preset);

        if (operation == QLatin1String("back"))
            sequencer.goBack();
        else if (operation == QLatin1String("next"))
            sequencer.goNext();
        else if (operation == QLatin1String("previous"))
            sequencer.goPrevious();
        else if (operation == QLatin1String("presetNext"))
            sequencer.presetNext();
        else if (operation == QLatin1String("presetBack"))
            sequencer.presetBack();

        QCOMPARE(plays, played);
        QCOMPARE(CueGoSequencer::activeRow(), activeAfter);
        QCOMPARE(CueGoSequencer::presetRow(), presetAfter);
    }

    void sequencerGuardsOneRowAtATime()
    {
        QVERIFY(!CueGoSequencer::isRowBusy());
        {
            // The guard is bound to its scope: the first one takes the busy state, a second one
            // made while the first lives is refused rather than made to wait, and the state is
            // clear again once the block ends. isRowBusy() is called without an instance, so the
            // state is not tied to one sequencer.
            const CueGoSequencer::RowGuard outer;
            QVERIFY(outer.entered());
            const CueGoSequencer::RowGuard inner;
            QVERIFY(!inner.entered());
            QVERIFY(CueGoSequencer::isRowBusy());
        }
        QVERIFY(!CueGoSequencer::isRowBusy());
    }

    // The transport walk on a real table: played rows, then active and preset.
    void transportWalksTheTable_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("preset");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QList<int>>("played");
        QTest::addColumn<int>("activeAfter");
        QTest::addColumn<int>("presetAfter");

        QTest::newRow("GO plays the preset") << 5 << 2 << 3 << QStringList{"go"} << QList<int>{3} << 3 << 4;
        QTest::newRow("GO after the last scene wraps to the top")
            << 5 << 3 << 4 << QStringList{"go"} << QList<int>{4} << 4 << 0;
        QTest::newRow("GO twice from the last scene") << 5 << 3 << 4 << QStringList{"go", "go"} << QList<int>{4, 0} << 0 << 1;
        QTest::newRow("next in ten rows, then GO")
            << 10 << 2 << 3 << QStringList{"next", "go"} << QList<int>{3, 5} << 5 << 6;
        QTest::newRow("next in ten rows") << 10 << 2 << 3 << QStringList{"next"} << QList<int>{3} << 4 << 5;
        // Plays row 3 and makes row 4 active; the preset would be row 5 but is held at the last
        // row. The ten-row case above starts from the same rows and does reach 5.
        QTest::newRow("next in five rows stops at the last") << 5 << 2 << 3 << QStringList{"next"} << QList<int>{3} << 4 << 4;
        // No row lies below row 4, so row 4 itself plays; active and preset then continue from the
        // top, at 0 and 1.
        QTest::newRow("next from the last row replays it") << 5 << 4 << 0 << QStringList{"next"} << QList<int>{4} << 0 << 1;
        // GO plays 3 and makes it active. The first previous plays 3 - 2 = 1 and leaves 2 active;
        // the second plays 0 and leaves 1 active with preset 2.
        QTest::newRow("previous after a GO, twice")
            << 5 << 2 << 3 << QStringList{"go", "previous", "previous"} << QList<int>{3, 1, 0} << 1 << 2;
        QTest::newRow("previous in ten rows") << 10 << 7 << 8 << QStringList{"previous"} << QList<int>{5} << 6 << 7;
        // Two rows above row 0 is held at row 0, and active and preset still move to the two rows
        // after the one played.
        QTest::newRow("previous at the top replays the top") << 5 << 0 << 1 << QStringList{"previous"} << QList<int>{0} << 1 << 2;
        QTest::newRow("previous from the last row of ten") << 10 << 9 << 0 << QStringList{"previous"} << QList<int>{7} << 8 << 9;
        QTest::newRow("go back replays the row above") << 5 << 3 << 4 << QStringList{"back"} << QList<int>{2} << 2 << 3;
        QTest::newRow("go back at the top plays row 0") << 10 << 0 << 1 << QStringList{"back"} << QList<int>{0} << 0 << 1;
        QTest::newRow("replay") << 10 << 6 << 7 << QStringList{"replay"} << QList<int>{6} << 6 << 7;
        // From 2 the preset goes to 3, then 4, stays at 4, and comes back to 3. Had it wrapped at
        // the end, it would finish at 0.
        QTest::newRow("preset moves without playing")
            << 5 << 1 << 2 << QStringList{"presetNext", "presetNext", "presetNext", "presetBack"} << QList<int>{} << 1 << 3;
        // Rows run from 0 to 4, so preset 5 names none of them. GO must then leave both active and
        // preset as they were.
        QTest::newRow("GO on a preset past the table plays nothing")
            << 5 << 4 << 5 << QStringList{"go"} << QList<int>{} << 4 << 5;
    }

    void transportWalksTheTable()
    {
        QFETCH(int, rows);
        QFETCH(int, active);
        QFETCH(int, preset);
        QFETCH(QStringList, operations);
        QFETCH(QList<int>, played);
        QFETCH(int, activeAfter);
        QFETCH(int, presetAfter);

        CueTableRig rig;
        fill(rig, rows);
        CueGridState::setActiveRow(active);
        CueGridState::setPresetRow(preset);
        // Attached after the table is filled and positioned, so that it holds nothing but the
        // plays of the operations under test.
        QSignalSpy plays(rig.table.get(), &TableauCue::needPlay);

        for (const QString &operation : operations)
            runOperation(*rig.table, operation);

        QCOMPARE(playedRows(plays), played);
        QCOMPARE(CueGridState::activeRow(), activeAfter);
        QCOMPARE(rig.table->presetRow(), presetAfter);
        QCOMPARE(rig.playerOf(0)->played.size(), 0); // the table only asks; the mixer plays
    }

    // GO hands an automation cell's clip to the player as it is, through the
    // table and the mixer: the record shares the cell's points (no JSON form
    // on the way); the row's saved forms still go to a listener.
    void goHandsAnAutomationCellsClipOver()
    {
        CueTableRig rig;
        rig.build({Utility::Autom}, 1);
        rig.table->createClip(0, 0, Utility::Autom);
        auto *cell = qobject_cast<ClipAutom *>(rig.clip(0, 0));
        QVERIFY(cell);
        AutomationPoint end;
        end.timeSec = 2.0;
        end.value = 1.0;
        AutomationClip clip;
        // "/b" is set before "/a" on purpose for the check on parameterId: the expected "/a"
        // cannot come from the order of insertion.
        clip.setCurvePoints(QStringLiteral("/b"), {AutomationPoint(), end});
        clip.setCurvePoints(QStringLiteral("/a"), {end});
        cell->setAutomationClip(clip);
        // Without this connection the table's request ends at its signal and the player receives
        // nothing, as the transport test above checks.
        connect(rig.table.get(), &TableauCue::needPlay, rig.mixer.get(), &Mixer::play);
        QList<QJsonArray> rows;
        connect(rig.table.get(), &TableauCue::needPlayrow, this, [&rows](const QJsonArray &row) { rows << row; });

        rig.table->goRow(0, -1, false);
        ProbePlayer *player = rig.playerOf(0);
        QVERIFY(player);
        QCOMPARE(player->played.size(), 1);
        const QVariant automation = player->played.first().value(QStringLiteral("automation"));
        QCOMPARE(automation.metaType(), QMetaType::fromType<AutomationPlayerClip>());
        const AutomationPlayerClip handed = automation.value<AutomationPlayerClip>();
        const AutomationClip *record = AutomationClipRecord::clipOf(handed);
        QVERIFY(record);
        QCOMPARE(*record, clip);
        // Equal curves would also pass for a deep copy. isSharedWith() holds only while both lists
        // use the same data block, so it catches a copy that the comparison above lets through.
        for (const QString &key : {QStringLiteral("/a"), QStringLiteral("/b")})
            QVERIFY(record->curvesByOscAddress.value(key).points.isSharedWith(
                cell->automationClip().curvesByOscAddress.value(key).points));
        QCOMPARE(handed.parameterId, QStringLiteral("/a"));
        QCOMPARE(handed.curves, (QMap<QString, bool>{{"/a", true}, {"/b", true}}));
        QCOMPARE(QUuid::fromString(player->played.first().value(QStringLiteral("ID")).toString()), cell->id());

        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().size(), 1);
        // The listener gets JSON, so the clip is rebuilt with fromJson() before it is compared;
        // this also checks that the saved form loses nothing.
        QCOMPARE(AutomationClip::fromJson(rows.first().first().toObject().value(QStringLiteral("automation")).toObject()),
                 clip);
    }

    void goFollowsRowsMovedOnScreen()
    {
        CueTableRig rig;
        fill(rig, 5);
        rig.table->moveRow(4, 1); // shown: 0, 4, 1, 2, 3
        CueGridState::setActiveRow(0);
        CueGridState::setPresetRow(4);
        QSignalSpy plays(rig.table.get(), &TableauCue::needPlay);

        // The first GO plays row 4 and moves the preset to row 1, the next one shown; the second
        // plays row 1 and moves it to row 2. Back from row 1, at position 2, then lands on row 4
        // again.
        rig.table->go();
        rig.table->go();
        QCOMPARE(playedRows(plays), (QList<int>{4, 1}));
        QCOMPARE(rig.table->presetRow(), 2);
        rig.table->goBack();
        QCOMPARE(playedRows(plays).last(), 4);
    }

    void setPressetAtAcceptsOnlyRowsUpToTheCount_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        // The preset stands at 3 before each request, so an expected 3 means the request was
        // ignored. The row count itself, 5, is still accepted.
        QTest::newRow("a row") << 2 << 2;
        QTest::newRow("row count names no row") << 5 << 5;
        QTest::newRow("row count + 1") << 6 << 3;
        QTest::newRow("-1") << -1 << 3;
    }

    void setPressetAtAcceptsOnlyRowsUpToTheCount()
    {
        QFETCH(int, requested);
        QFETCH(int, expected);
        CueTableRig rig;
        fill(rig, 5);
        CueGridState::setPresetRow(3);
        rig.table->setPressetAt(requested);
        QCOMPARE(rig.table->presetRow(), expected);
    }

    void reentrantRowGoIsRefused()
    {
        CueTableRig rig;
        fill(rig, 5);
        CueGridState::setActiveRow(0);
        CueGridState::setPresetRow(1);
        QSignalSpy plays(rig.table.get(), &TableauCue::needPlay);
        int nested = 0;
        // A slot reached while the row plays asks for another row.
        connect(rig.table.get(), &TableauCue::needPlay, this, [&] {
            // Counts how often the slot is reached. Had the nested goRow(3) played, it would have
            // emitted needPlay again and brought the count above 1.
            ++nested;
            rig.table->goRow(3);
        });
        // ignoreMessage() also makes the warning compulsory: QtTest fails the test if it never
        // arrives. It has to be set up before the call that warns.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("re-entrant goRow blocked, row= 3"));

        rig.table->go();

        QCOMPARE(nested, 1);
        QCOMPARE(playedRows(plays), QList<int>{1});
        QCOMPARE(CueGridState::activeRow(), 1);
        QCOMPARE(rig.table->presetRow(), 2);
        QVERIFY(!CueGoSequencer::isRowBusy());
        // The guard is released: the next GO runs.
        disconnect(rig.table.get(), &TableauCue::needPlay, this, nullptr);
        // With the slot still connected, this GO would ask for row 3 once more and be refused
        // again. The spy is a different receiver, so the disconnect leaves it recording.
        rig.table->go();
        QCOMPARE(playedRows(plays), (QList<int>{1, 2}));
    }

    void manualCrossfadeDecidesWhatGoDoes()
    {
        CueTableRig rig;
        ProbeServices services;
        rig.table->setServices(&services);
        fill(rig, 3);
        // Empties row 2, which becomes the destination of the second goWithoutFade() below.
        rig.table->deleteClip(2, 0);
        QSignalSpy plays(rig.table.get(), &TableauCue::needPlay);
        CueGridState::setPresetRow(1);
        MasterTrack::setManualCrossfadeRunning(true);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("blocked: manual crossfade is active"));
        rig.table->go();
        QCOMPARE(plays.size(), 0);

        // While the crossfade runs, go() is refused but this call still plays the preset row and
        // moves the preset on, from 1 to 2.
        rig.table->goWithoutFade(Utility::Audio);
        QCOMPARE(playedRows(plays), QList<int>{1});
        QCOMPARE(rig.table->presetRow(), 2);

        // An empty destination: nothing plays, the crossfade is reset and
        // the preset stays on the row.
        rig.table->goWithoutFade(Utility::Audio);
        QCOMPARE(plays.size(), 1);
        QCOMPARE(services.resets, 1);
        QCOMPARE(rig.table->presetRow(), 2);
        QCOMPARE(CueGridState::activeRow(), 1);

        MasterTrack::setManualCrossfadeRunning(false);
        rig.table->setServices(nullptr);
    }

    void maskDecidesWhichClipsPlayWithoutFade()
    {
        CueTableRig rig;
        ProbeServices services;
        rig.table->setServices(&services);
        rig.build({Utility::Audio, Utility::Light}, 1);
        rig.table->createClipAction(0, 0, Utility::Audio, QJsonObject());
        rig.table->createClipAction(0, 1, Utility::Light, QJsonObject());
        // A light clip plays only with a cue.
        qobject_cast<ClipLight *>(rig.clip(0, 1))->setCueEntryValue(QStringLiteral("fx::Dimmer"), 1.0);
        // The spies sit on the clips and not on the table, because the fourth argument of the
        // clip's own needPlay is what the mask changes.
        QSignalSpy audio(rig.clip(0, 0), &Clip::needPlay);
        QSignalSpy light(rig.clip(0, 1), &Clip::needPlay);
        QSignalSpy row(rig.table.get(), &TableauCue::needPlayrow);

        rig.table->goWithoutFade(0x44);

        // Both clips play under this mask. They differ only in the fourth argument, false for
        // audio and true for light, and both are part of the recorded row.
        QCOMPARE(audio.size(), 1);
        QCOMPARE(audio.first().at(3).toBool(), false);
        QCOMPARE(light.size(), 1);
        QCOMPARE(light.first().at(3).toBool(), true);
        QCOMPARE(services.lightPreparations, 1);
        QCOMPARE(row.size(), 1);
        QCOMPARE(row.first().at(0).toJsonArray().size(), 2);
        rig.table->setServices(nullptr);
    }

    // A row with light sends it once all of the row has played; a row of
    // sound alone leaves the light to its coalesced renders.
    void aGoSendsItsLightOnceTheRowHasPlayed()
    {
        CueTableRig rig;
        ProbeServices services;
        rig.table->setServices(&services);
        rig.build({Utility::Light, Utility::Audio}, 2);
        rig.table->createClipAction(0, 0, Utility::Light, QJsonObject());
        rig.table->createClipAction(0, 1, Utility::Audio, QJsonObject());
        rig.table->createClipAction(1, 1, Utility::Audio, QJsonObject());
        qobject_cast<ClipLight *>(rig.clip(0, 0))->setCueEntryValue(QStringLiteral("fx::Dimmer"), 1.0);
        // The slot runs inside the emission, so the counter is already up to date when
        // sendLightOfGo() reads it.
        connect(rig.table.get(), &TableauCue::needPlay, this, [&services] { ++services.played; });

        rig.table->go();
        // Row 0 holds a light and an audio clip, hence two plays. Light sent right after the first
        // clip would have recorded 1.
        QCOMPARE(services.lightSends, QList<int>{2});
        rig.table->go();
        // Row 1 has only sound: it adds the third play but no new entry for the light.
        QCOMPARE(services.lightSends, QList<int>{2});
        QCOMPARE(services.played, 3);
        rig.table->setServices(nullptr);
    }

    void cellsThatCannotPlayAreSkipped()
    {
        CueTableRig rig;
        fill(rig, 2);
        rig.table->addTrackCmd(Utility::Audio);
        rig.table->createClipAction(0, 1, Utility::Audio, QJsonObject());
        // The cell beside it stays playable, so the test can tell a skipped cell from an abandoned
        // row: the single play expected is the one in column 1.
        rig.clip(0, 0)->setIsReadable(false);
        QSignalSpy plays(rig.table.get(), &TableauCue::needPlay);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("skipped clip not playable"));
        rig.table->go();

        QCOMPARE(plays.size(), 1);
        QCOMPARE(plays.first().at(2).toInt(), 1);
        QCOMPARE(CueGridState::activeRow(), 0);
    }

    void playingACellFadesOutTheColumnsOthers()
    {
        CueTableRig rig;
        fill(rig, 3);
        rig.clip(0, 0)->setOuttime(1500);
        rig.clip(0, 0)->setDelayout(250);
        QSignalSpy stops(rig.table.get(), &TableauCue::needStop);

        rig.table->go();
        QVERIFY(rig.clip(0, 0)->isplaying());
        rig.table->go();

        // The stop names row 0, the clip that was running, and carries that clip's own fade-out
        // time and delay (1500 and 250), not those of the clip that starts.
        QCOMPARE(stops.size(), 1);
        QCOMPARE(stops.first().at(0).toInt(), 0);
        QCOMPARE(stops.first().at(2).toDouble(), 1500.0);
        QCOMPARE(stops.first().at(3).toDouble(), 250.0);
        QVERIFY(!rig.clip(0, 0)->isplaying());
        QVERIFY(rig.clip(1, 0)->isplaying());
    }

    // On a large table a GO restyles the rows whose colour it changes (the
    // preset and active rows before and after) and no other cell.
    void goRestylesOnlyTheRowsItChanges()
    {
        constexpr int kRows = 1000;
        constexpr int kColumns = 4;
        CueTableRig rig;
        rig.build({Utility::Audio, Utility::Audio, Utility::Audio, Utility::Audio}, kRows);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                rig.table->createClip(r, c, Utility::Audio, QJsonObject{{"name", QStringLiteral("%1.%2").arg(r).arg(c)}});
        CueGridState::setActiveRow(10);
        CueGridState::setPresetRow(500);
        // Colours rows 10 and 500 before the counter is read, so that their first styling is not
        // charged to the GO.
        rig.table->refreshPresetHighlight();

        QSet<int> touchedRows;
        connect(rig.table->model(), &QAbstractItemModel::dataChanged, this,
                [&touchedRows](const QModelIndex &from, const QModelIndex &to) {
                    // One dataChanged may cover a range of rows, so every row between its corners
                    // counts as touched.
                    for (int r = from.row(); r <= to.row(); ++r)
                        touchedRows.insert(r);
                });
        // Items keep their identity when the grid's changes make the table
        // set them again before restyling.
        QTableWidgetItem *activeItem = rig.table->item(500, 1);
        const quint64 styledBefore = rig.table->styledCellCount();
        rig.table->go();
        // Also protects the next check: QCOMPARE returns on a mismatch, so the pointer is not used
        // if the table replaced the item.
        QCOMPARE(rig.table->item(500, 1), activeItem);
        QCOMPARE(activeItem->background().color(), QColor(56, 128, 255));
        QCOMPARE(rig.table->item(501, 2)->background().color(), QColor(220, 68, 68));
        QCOMPARE(CueGridState::activeRow(), 500);
        QCOMPARE(CueGridState::presetRowIndex(), 501);
        const quint64 styled = rig.table->styledCellCount() - styledBefore;
        // Three rows change colour (10 loses active, 500 goes from preset to active, 501 becomes
        // preset), which with four columns allows at most 12 styled cells. The lower bound rules
        // out a GO that styled nothing.
        QVERIFY2(styled > 0 && styled <= quint64(3 * kColumns), qPrintable(QString::number(styled)));
        QVERIFY2((touchedRows - QSet<int>{10, 500, 501}).isEmpty(), qPrintable(QString::number(touchedRows.size())));
        QCOMPARE(rig.clip(500, 0)->cellColour(), QColor(56, 128, 255));
        QCOMPARE(rig.clip(501, 3)->cellColour(), QColor(220, 68, 68));
        // Row 11 was never active or preset, so it serves as the reference for the plain colour
        // that row 10 must return to.
        QCOMPARE(rig.clip(10, 2)->cellColour(), rig.clip(11, 2)->cellColour());
    }

    void videoColumnLeavesItsFadesToThePlayer()
    {
        CueTableRig rig;
        ProbeServices services;
        services.video = true;
        rig.table->setServices(&services);
        rig.build({Utility::Video}, 3);
        for (int r = 0; r < 3; ++r)
            rig.table->createClipAction(r, 0, Utility::Video, QJsonObject());
        rig.table->createClipAction(2, 0, Utility::Stop, QJsonObject()); // refused: a video clip is there
        QVERIFY(rig.clip(2, 0)->type() == Utility::Video);
        rig.table->deleteClip(2, 0);
        // The cell had to be emptied first, since a Stop is not put over an existing clip by
        // createClipAction().
        rig.table->createClip(2, 0, Utility::Stop);
        QSignalSpy stops(rig.table.get(), &TableauCue::needStop);

        rig.table->go();
        rig.table->go();
        QCOMPARE(stops.size(), 0); // the player cross-fades its channels itself

        rig.table->go(); // the stop cell
        // In a video column the stop cell goes through the services instead of needStop. The list
        // holds the fade length passed, so one entry of 0 means one call with no fade.
        QCOMPARE(services.videoStops, QList<int>{0});
        rig.table->setServices(nullptr);
    }

    void stopCellFadesOutTheColumnAndIsNotRecorded()
    {
        CueTableRig rig;
        fill(rig, 2);
        rig.table->addSceneCmd(2, -1);
        rig.table->createClip(2, 0, Utility::Stop);
        rig.clip(0, 0)->setOuttime(800);
        QSignalSpy stops(rig.table.get(), &TableauCue::needStop);
        QSignalSpy row(rig.table.get(), &TableauCue::needPlayrow);

        rig.table->go(); // row 0 plays
        // After row 0 the preset would be row 1; it is set to 2 so that the stop cell meets row 0
        // still playing.
        CueGridState::setPresetRow(2);
        rig.table->go(); // the stop cell

        QCOMPARE(stops.size(), 1);
        QCOMPARE(stops.first().at(0).toInt(), 0);
        QCOMPARE(stops.first().at(2).toDouble(), 800.0);
        // The stop cell's GO still emits needPlayrow, but with an empty array.
        QCOMPARE(row.last().at(0).toJsonArray().size(), 0);

        // Its own Stop stops every playing clip of the column with the fade
        // of the column's running clip.
        rig.table->go();
        // The preset wrapped from the last row, 2, to 0, so these two GOs play row 0 and then row
        // 1. Row 0 is faded out by the second, which is why a single stop, for row 1, is expected
        // below.
        rig.table->go();
        QVERIFY(rig.clip(1, 0)->isplaying());
        stops.clear();
        rig.clip(2, 0)->stop();
        QCOMPARE(stops.size(), 1);
        QCOMPARE(stops.first().at(0).toInt(), 1);
    }

    void rowTargetOfAManualCrossfade()
    {
        CueTableRig rig;
        rig.build({Utility::Audio, Utility::Audio, Utility::Light}, 2);
        rig.table->createClipAction(1, 0, Utility::Audio, QJsonObject());
        rig.table->createClipAction(1, 2, Utility::Stop, QJsonObject());

        // Row 1 covers the three outcomes side by side: a clip to play, an empty cell and a Stop.
        const ManualCrossfadeTarget target = rig.table->rowClipIds(1);
        QCOMPARE(target.row, 1);
        QVERIFY(target.hasAnyClip);
        // Empty cells get an entry as well, so there is one per column; their action says to keep
        // what is running and their clip id is empty.
        QCOMPARE(target.cells->size(), 3);
        QCOMPARE(target.cells->value(0).action, ManualCellAction::PlayNewClip);
        // The id is compared as text, so the form without braces matters here.
        QCOMPARE(target.cells->value(0).clipId, rig.clip(1, 0)->id().toString(QUuid::WithoutBraces));
        QCOMPARE(target.cells->value(1).action, ManualCellAction::EmptyKeepCurrent);
        QVERIFY(target.cells->value(1).clipId.isEmpty());
        QCOMPARE(target.cells->value(2).action, ManualCellAction::StopTrack);
        QVERIFY(!rig.table->rowClipIds(0).hasAnyClip);
    }

    void showModeLocksTheStructureButNotGo()
    {
        CueTableRig rig;
        fill(rig, 2);
        QSignalSpy mode(rig.table.get(), &TableauCue::cueEditModeChanged);
        rig.table->setCueMode(TableauCue::ShowMode);
        QCOMPARE(mode.size(), 1);
        QCOMPARE(mode.first().at(0).toBool(), false);
        QVERIFY(rig.table->viewport()->property("cueShowLock").toBool());
        QCOMPARE(rig.table->dragDropMode(), QAbstractItemView::NoDragDrop);

        // Each edit below would add a step to the undo stack or change the table's size; an
        // unchanged count shows that they were turned away before any command was pushed.
        const int steps = rig.stack()->count();
        rig.table->addSceneCmd();
        rig.table->deleteSceneCmd(0);
        rig.table->addTrackCmd(Utility::Audio);
        rig.table->createEmptyClip(1, 0);
        // Asks for a selection first, so that the delete call has cells to act on if the lock were
        // not in force.
        rig.table->selectAll();
        rig.table->deleteSelectedClip();
        QCOMPARE(rig.stack()->count(), steps);
        QCOMPARE(rig.table->rowCount(), 2);
        QCOMPARE(rig.table->columnCount(), 1);

        QSignalSpy plays(rig.table.get(), &TableauCue::needPlay);
        rig.table->go();
        QCOMPARE(plays.size(), 1);

        rig.table->setCueMode(TableauCue::EditMode);
        QVERIFY(!rig.table->viewport()->property("cueShowLock").toBool());
        QCOMPARE(rig.table->dragDropMode(), QAbstractItemView::DragDrop);
    }
};

ORV_TEST_MAIN(TestCueGo)
#include "tst_cuego.moc"
