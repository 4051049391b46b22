/*
 * Drives the cue table through its undoable edits and checks that undo and redo restore the exact
 * state. Each test builds its own CueTableRig, fills it with furnish(), performs edits through the
 * table, its headers or the stack, then compares JSON snapshots, sizes or step counts. The
 * data-driven test covers a list of edits with one shared undo, redo, undo cycle; the remaining
 * tests pin down how edits are grouped into steps and what happens when a command has nothing to
 * act on. The mixer's track list, the grid state and the time input maker are shared statics, so
 * tests must leave them reset.
 */
#include "OrvTest.h"

#include "../CueTableRig.h"
#include "core/Utility.h"
#include "cues/ClipTimeInput.h"
#include "cues/commands/MoveMarkerCommand.h"

#include <QItemSelectionModel>

#include <functional>

namespace {

// The time window as the operator fills it.
class FakeTimeInput : public ClipTimeInput
{
public:
    // One time serves whichever fields are ticked. For example, (900, false, true, false, false)
    // sets the out time to 900 and leaves the in time and both delays alone.
    FakeTimeInput(double ms, bool in, bool out, bool delayIn, bool delayOut)
        : m_ms(ms), m_in(in), m_out(out), m_delayIn(delayIn), m_delayOut(delayOut)
    {
    }
    // Answers at once with the value of QDialog::Accepted, so the calling code carries on without
    // a window or an event loop.
    int exec() override { return 1; }
    bool isInChecked() const override { return m_in; }
    bool isOutChecked() const override { return m_out; }
    bool isDelayInChecked() const override { return m_delayIn; }
    bool isDelayOutChecked() const override { return m_delayOut; }
    double timeMs() const override { return m_ms; }

private:
    double m_ms;
    bool m_in, m_out, m_delayIn, m_delayOut;
};

using Edit = std::function<void(CueTableRig &)>;

// Each QPoint is a cell as (row, column), so x() is the row, the reverse of screen coordinates.
void selectCells(TableauCue &table, const QList<QPoint> &cells)
{
    table.clearSelection();
    // The current cell is separate from the selection, so it is dropped too; otherwise one left by
    // an earlier edit could still be seen by code that looks at the current index.
    table.setCurrentIndex(QModelIndex());
    for (const QPoint &cell : cells)
        table.selectionModel()->select(table.model()->index(cell.x(), cell.y()), QItemSelectionModel::Select);
}

// Selects each column as one range from the first row to the last, as a click on its header would.
// The table needs at least one row, or the range has no valid corners.
void selectColumns(TableauCue &table, const QList<int> &columns)
{
    table.clearSelection();
    for (int column : columns) {
        const QItemSelection whole(table.model()->index(0, column),
                                   table.model()->index(table.rowCount() - 1, column));
        table.selectionModel()->select(whole, QItemSelectionModel::Select);
    }
}

} // namespace

// QTest passes column values through QVariant, so the function type must be a known metatype. The
// macro specializes a Qt template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

class TestCueUndo : public QObject
{
    Q_OBJECT

    // Three columns (audio, light, automation), four scenes, clips and texts.
    static void furnish(CueTableRig &rig)
    {
        // The columns come first, since the clips and texts below are addressed by row and column.
        // Cells (0, 1), (0, 2) and (3, 2) are among those left empty, and some edits rely on that.
        rig.build({Utility::Audio, Utility::Light, Utility::Autom}, 4);
        rig.table->createClipAction(0, 0, Utility::Audio,
                                    QJsonObject{{"name", "Rain"}, {"filepath", "/a/rain.wav"}, {"timein", 1200},
                                                {"timeout", 3400}, {"startPointMs", 0}, {"endPointMs", 60000},
                                                {"startLoopPointMs", 0}, {"endLoopPointMs", 60000}});
        rig.table->createClipAction(1, 0, Utility::Audio, QJsonObject());
        rig.table->createClipAction(1, 1, Utility::Light, QJsonObject());
        rig.table->createClipAction(2, 2, Utility::Autom, QJsonObject());
        rig.table->createClipAction(3, 0, Utility::Stop, QJsonObject());
        rig.table->item(2, 0)->setText(QStringLiteral("note"));
        rig.table->item(1, 2)->setText(QStringLiteral("cue 12"));
        rig.master->clipAt(1, 0)->setName(QStringLiteral("Storm"));
        rig.master->verticalHeader()->resizeSection(1, 61);
        rig.table->horizontalHeader()->resizeSection(2, 133);
        // Building and resizing above go through commands as well. Clearing them lets the tests
        // count steps from zero and keeps undo from reaching back into the setup.
        rig.stack()->clear();
    }

private slots:
    void initTestCase() { registerCueKinds(); }

    // Each row has two functions: prepare brings the table into a special starting state, and edit
    // is the part that is undone and redone. The snapshot is taken between them.
    void editUndoneAndRedoneGivesTheSameJson_data()
    {
        QTest::addColumn<Edit>("prepare");
        QTest::addColumn<Edit>("edit");
        const Edit nothing = [](CueTableRig &) {};

        QTest::newRow("add scene after the current cell") << nothing << Edit([](CueTableRig &rig) {
            rig.table->setCurrentCell(1, 1);
            rig.table->addSceneCmd();
        });
        QTest::newRow("add scene at the end") << nothing << Edit([](CueTableRig &rig) { rig.table->addSceneCmd(4, -1); });
        // Scene 1 carries the most to restore: two clips, the text "cue 12", the name "Storm" and
        // a height of 61.
        QTest::newRow("delete a scene with clips, texts and height") << nothing << Edit([](CueTableRig &rig) {
            rig.table->deleteSceneCmd(1);
        });
        QTest::newRow("delete the scene before the last") << nothing << Edit([](CueTableRig &rig) {
            rig.table->deleteSceneCmd(2);
        });
        // The header is rearranged in prepare, so undo must bring the scene back at its moved
        // place and not at the place its row number suggests.
        QTest::newRow("delete a moved scene")
            << Edit([](CueTableRig &rig) { rig.master->verticalHeader()->moveSection(3, 0); })
            << Edit([](CueTableRig &rig) { rig.table->deleteSceneCmd(3); });
        QTest::newRow("move a scene") << nothing << Edit([](CueTableRig &rig) {
            rig.master->verticalHeader()->moveSection(3, 0);
        });
        QTest::newRow("resize a scene") << nothing << Edit([](CueTableRig &rig) {
            rig.master->verticalHeader()->resizeSection(2, 77);
        });
        QTest::newRow("add a track between two") << nothing << Edit([](CueTableRig &rig) {
            rig.table->addTrackCmd(Utility::Light, 1);
        });
        QTest::newRow("add a track at the end") << nothing << Edit([](CueTableRig &rig) {
            rig.table->addTrackCmd(Utility::Video);
        });
        QTest::newRow("delete two tracks") << nothing << Edit([](CueTableRig &rig) {
            selectColumns(*rig.table, {0, 2});
            rig.table->deleteTrackSelected();
        });
        QTest::newRow("delete a moved, resized track")
            << Edit([](CueTableRig &rig) { rig.table->horizontalHeader()->moveSection(2, 0); })
            << Edit([](CueTableRig &rig) {
                   selectColumns(*rig.table, {2});
                   rig.table->deleteTrackSelected();
               });
        QTest::newRow("move a track") << nothing << Edit([](CueTableRig &rig) {
            rig.table->horizontalHeader()->moveSection(0, 2);
        });
        QTest::newRow("resize a track") << nothing << Edit([](CueTableRig &rig) {
            rig.table->horizontalHeader()->resizeSection(1, 180);
        });
        QTest::newRow("create a clip on a double click") << nothing << Edit([](CueTableRig &rig) {
            rig.table->createEmptyClip(3, 2);
        });
        QTest::newRow("create a clip over another") << nothing << Edit([](CueTableRig &rig) {
            rig.table->createClipAction(0, 0, Utility::Audio, QJsonObject{{"name", "Wind"}});
        });
        // The third cell, (0, 2), holds no clip and must not disturb the deletion of the other
        // two.
        QTest::newRow("delete the selected clips") << nothing << Edit([](CueTableRig &rig) {
            selectCells(*rig.table, {{0, 0}, {2, 2}, {0, 2}});
            rig.table->deleteSelectedClip();
        });
        // Covers the three cases of a toggle: a cell with a stop clip, one with another clip and
        // an empty one.
        QTest::newRow("toggle stop clips") << nothing << Edit([](CueTableRig &rig) {
            selectCells(*rig.table, {{3, 0}, {0, 0}, {0, 1}});
            rig.table->createClipStopAction();
        });
        QTest::newRow("change clip times") << nothing << Edit([](CueTableRig &rig) {
            // The maker is static and would serve later tests as well, so the empty one set below
            // takes it away again.
            DefaultTable::setTimeInputMaker([] { return std::make_unique<FakeTimeInput>(2500, false, true, true, false); });
            selectCells(*rig.table, {{0, 0}, {1, 1}, {3, 0}});
            // Called by name through the meta-object system; on the same thread the call runs
            // directly, so the edit is finished when it returns.
            QMetaObject::invokeMethod(rig.table.get(), "openTimeWindows");
            DefaultTable::setTimeInputMaker({});
        });
        QTest::newRow("move markers") << nothing << Edit([](CueTableRig &rig) {
            // The first four numbers are the old start, end, loop start and loop end, the next
            // four the new ones, all in seconds: 60 matches the clip's 60000 ms.
            auto *command = new MoveMarkerCommand(rig.clip(0, 0), 0, 60, 0, 60, 1.5, 9.25, 2, 8, {});
            rig.stack()->push(command);
        });
    }

    void editUndoneAndRedoneGivesTheSameJson()
    {
        QFETCH(Edit, prepare);
        QFETCH(Edit, edit);
        CueTableRig rig;
        furnish(rig);
        prepare(rig);
        const QJsonObject before = rig.json();
        const QJsonArray cellsBefore = visualCells(*rig.table);

        // Read after prepare, so that steps counts only the commands of the edit. One edit may
        // push several, such as one for each deleted clip.
        const int start = rig.stack()->index();
        edit(rig);
        const int steps = rig.stack()->index() - start;
        QVERIFY(steps >= 1);
        const QJsonObject after = rig.json();
        const QJsonArray cellsAfter = visualCells(*rig.table);
        // Guards against an edit that does nothing, for which the comparisons below would pass
        // without proving anything. Some edits may show only in the screen order or the sizes,
        // hence the second condition.
        QVERIFY(after != before || cellsAfter != cellsBefore);

        for (int i = 0; i < steps; ++i)
            rig.stack()->undo();
        COMPARE_JSON(visualCells(*rig.table), cellsBefore);
        COMPARE_JSON(rig.json(), before);

        for (int i = 0; i < steps; ++i)
            rig.stack()->redo();
        COMPARE_JSON(visualCells(*rig.table), cellsAfter);
        COMPARE_JSON(rig.json(), after);

        // The second undo matters because redo may have made new clips or tracks: a command still
        // holding on to the objects of the first run would fail here.
        for (int i = 0; i < steps; ++i)
            rig.stack()->undo();
        COMPARE_JSON(visualCells(*rig.table), cellsBefore);
        COMPARE_JSON(rig.json(), before);
        // Deferred deletes wait for an event loop, which does not turn during the test. They are
        // carried out here, so that the counts below are taken after removed objects are gone.
        flushDeletes();
        QCOMPARE(Mixer::trackCount(), rig.table->columnCount());
        for (int c = 0; c < rig.table->columnCount(); ++c)
            QCOMPARE(Mixer::trackAt(c)->index(), c);
    }

    void eachGestureIsOneStep()
    {
        CueTableRig rig;
        furnish(rig);
        selectColumns(*rig.table, {0, 1});
        rig.table->deleteTrackSelected();
        QCOMPARE(rig.stack()->count(), 1);
        QCOMPARE(rig.stack()->text(0), QStringLiteral("Delete Tracks"));
        // The undone command stays on the stack until the next push drops it. That is why the two
        // clip deletions below give a count of 2 and not 3.
        rig.stack()->undo();

        selectCells(*rig.table, {{0, 0}, {2, 2}});
        rig.table->deleteSelectedClip(); // one step per clip
        QCOMPARE(rig.stack()->count(), 2);
        QCOMPARE(rig.stack()->text(1), QStringLiteral("Delete a clip"));

        rig.table->addSceneCmd(0, -1);
        QCOMPARE(rig.stack()->text(2), QStringLiteral("Add Scene"));
        rig.table->addTrackCmd(Utility::Audio);
        QCOMPARE(rig.stack()->text(3), QStringLiteral("Add a Track Audio"));
    }

    void tenResizesOfAColumnAreOneStep()
    {
        CueTableRig rig;
        furnish(rig);
        QHeaderView *header = rig.table->horizontalHeader();
        const int original = header->sectionSize(1);
        // The widths run from 107 to 100 + 7 * 10 = 170. The steps merge into one that keeps the
        // first old width and the last new one.
        for (int i = 1; i <= 10; ++i)
            header->resizeSection(1, 100 + 7 * i);
        QCOMPARE(rig.stack()->count(), 1);
        QCOMPARE(rig.stack()->text(0), QStringLiteral("Resize a Track Light"));
        QCOMPARE(Mixer::trackAt(1)->width(), 170);

        rig.stack()->undo();
        QCOMPARE(header->sectionSize(1), original);
        rig.stack()->redo();
        QCOMPARE(header->sectionSize(1), 170);

        // Another column, or a scene, is a step of its own.
        const int sceneHeight = rig.table->rowHeight(2);
        header->resizeSection(0, 150);
        rig.master->verticalHeader()->resizeSection(2, 70);
        rig.master->verticalHeader()->resizeSection(2, 72);
        // Column 0 again, but the scene's step lies between, so this does not merge with the
        // resize to 150. The four steps are column 1, column 0, scene 2 (70 and 72 merged) and
        // column 0.
        header->resizeSection(0, 151);
        QCOMPARE(rig.stack()->count(), 4);
        QCOMPARE(rig.table->rowHeight(2), 72);
        rig.stack()->undo();
        QCOMPARE(header->sectionSize(0), 150);
        rig.stack()->undo();
        QCOMPARE(rig.table->rowHeight(2), sceneHeight);
        QCOMPARE(rig.master->rowHeight(2), sceneHeight);
    }

    void twoDragsOfAColumnAreTwoSteps()
    {
        CueTableRig rig;
        furnish(rig);
        QHeaderView *header = rig.table->horizontalHeader();
        // moveSection takes visual positions. The order 0, 1, 2 becomes 1, 2, 0 and then 1, 0, 2,
        // so track 0 ends in the middle; both drags move the same column, yet they must not merge.
        header->moveSection(0, 2);
        header->moveSection(2, 1);
        QCOMPARE(rig.stack()->count(), 2);
        QCOMPARE(Mixer::sortedTracks().at(1), Mixer::trackAt(0));
        rig.stack()->undo();
        rig.stack()->undo();
        QCOMPARE(header->visualIndex(0), 0);
        QCOMPARE(Mixer::sortedTracks().at(0), Mixer::trackAt(0));
    }

    void addTrackOfAKindTheMixerCannotMakeChangesNothing()
    {
        CueTableRig rig;
        furnish(rig);
        const QJsonObject before = rig.json();
        rig.table->addTrackCmd(Utility::Midi);
        // The command lands on the stack even though no track came of it, so its undo and redo
        // must both cope with having no track.
        QCOMPARE(rig.stack()->count(), 1);
        COMPARE_JSON(rig.json(), before);
        rig.stack()->undo(); // nothing was made: nothing to save or remove
        COMPARE_JSON(rig.json(), before);
        rig.stack()->redo();
        QCOMPARE(rig.table->columnCount(), 3);
    }

    void changeTimeTouchesOnlyTheChosenField()
    {
        CueTableRig rig;
        furnish(rig);
        Clip *rain = rig.clip(0, 0);
        DefaultTable::setTimeInputMaker([] { return std::make_unique<FakeTimeInput>(900, false, true, false, false); });
        selectCells(*rig.table, {{0, 0}, {3, 0}});
        QMetaObject::invokeMethod(rig.table.get(), "openTimeWindows");
        DefaultTable::setTimeInputMaker({});
        QCOMPARE(rain->outtime(), 900.0);
        QCOMPARE(rain->intime(), 1200.0);
        QCOMPARE(rig.stack()->count(), 1);
        // Both selected clips share one step on the stack, with one child command for each clip
        // that is really changed.
        QCOMPARE(rig.stack()->command(0)->childCount(), 1); // the stop clip is skipped
        rig.stack()->undo();
        QCOMPARE(rain->outtime(), 3400.0);
        QCOMPARE(rain->intime(), 1200.0);
    }

    void markersOfADeletedClipAreLeftAlone()
    {
        CueTableRig rig;
        furnish(rig);
        int refreshed = 0;
        rig.stack()->push(new MoveMarkerCommand(rig.clip(0, 0), 0, 5000, 0, 5000, 1, 2, 1, 2, [&] { ++refreshed; }));
        // Pushing runs the command at once, which calls the callback and sets the start to 1
        // second, or 1000 ms. From here on the counter must stand still, as the clip is deleted
        // before undo and redo.
        QCOMPARE(refreshed, 1);
        QCOMPARE(rig.clip(0, 0)->startMs(), 1000);
        rig.table->deleteClip(0, 0);
        rig.stack()->undo();
        rig.stack()->redo();
        QCOMPARE(refreshed, 1);
    }

    void deletedSceneOutsideTheTableChangesNothing()
    {
        CueTableRig rig;
        furnish(rig);
        const QJsonObject before = rig.json();
        // With no active row and no selection there is no scene to delete. The step is still
        // pushed, and both it and its undo must leave the table as it was. The next rig sets the
        // active row back to 0.
        CueGridState::setActiveRow(-1);
        rig.table->clearSelection();
        rig.table->deleteSceneSelected();
        QCOMPARE(rig.stack()->count(), 1);
        COMPARE_JSON(rig.json(), before);
        rig.stack()->undo();
        COMPARE_JSON(rig.json(), before);
    }
};

ORV_TEST_MAIN(TestCueUndo)
#include "tst_cueundo.moc"
