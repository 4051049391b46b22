/*
 * Exercises the cue table as a whole: making, replacing and deleting clips, adding and removing
 * scenes and tracks, colours, selection, drag preparation and the scene table beside it. Most rows
 * build a CueTableRig, which holds a table, a mixer and a master table, drive the table through
 * its calls and read the outcome back from clips, headers, the mixer or a signal spy. The preset
 * row, the active row and the time setting are static and outlive a rig, so init() resets them
 * before each row. The clip kinds are registered once before the first row runs.
 */
#include "OrvTest.h"

#include "CueTableRig.h"
#include "base/FadeDefaults.h"
#include "core/Utility.h"
#include "cues/CueTableServices.h"
#include "lightwindows/strips/ClipLight.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

// A palette lookup with one known id. "warm" answers an orange, while another id gives an invalid
// QColor, which is how a missing palette shows itself to the table. No channel answers a clip and
// the stop and prepare calls do nothing, so just the colour matters to a row that installs this.
class PaletteServices : public CueTableServices
{
public:
    void resetManualCrossfade() override {}
    void prepareLightGo() override {}
    QColor paletteColor(const QString &id) const override
    {
        return id == QLatin1String("warm") ? QColor(255, 120, 10) : QColor();
    }
    bool isVideoTrack(OrvWidget *) const override { return false; }
    Clip *clipForPlayerChannel(OrvWidget *, int) const override { return nullptr; }
    void stopAllVideoClipsOnTrack(OrvWidget *, int) override {}
};

// The cue table with its drag preparation in view.
class ProbeTable : public TableauCue
{
public:
    using TableauCue::m_dragData;
    using TableauCue::m_dragPixmap;
};

// A cell without an item gives an invalid colour, so a comparison with a real colour fails with a
// readable message instead of dereferencing null.
QColor background(const QTableWidgetItem *item)
{
    return item ? item->background().color() : QColor();
}

} // namespace

class TestCueGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerCueKinds(); }

    void init()
    {
        // The three values belong to the process and not to a table. A row that ends with its
        // preset on row 2 would otherwise tint the cells of the next row's table.
        CueGridState::setPresetRow(0);
        CueGridState::setActiveRow(0);
        CueGridState::setTimeIsVisible(true);
    }

    void createClipPlacesReplacesAndRefuses()
    {
        // Four different numbers, so that a fade or delay read from the wrong field shows up in
        // the four getters compared below.
        writeFadeDefaults(FadeDomain::Audio, FadeDefaults{1500, 2500, 100, 200});
        CueTableRig rig;
        rig.build({Utility::Audio, Utility::Midi}, 2); // no MIDI track: one column
        QCOMPARE(rig.table->columnCount(), 1);
        rig.table->addTrackCmd(Utility::Light);

        QSignalSpy created(rig.table.get(), &DefaultTable::clipCreated);
        // createClip answers the JSON of the clip it displaced. An empty object here means that
        // the cell was free, not that the call failed, which is why the clip and the signal are
        // looked at as well.
        QCOMPARE(rig.table->createClip(0, 0, Utility::Audio), QJsonObject());
        Clip *audio = rig.clip(0, 0);
        QCOMPARE(created.size(), 1);
        QCOMPARE(audio->intime(), 1500.0);
        QCOMPARE(audio->outtime(), 2500.0);
        QCOMPARE(audio->delayin(), 100.0);
        QCOMPARE(audio->delayout(), 200.0);

        // A stop clip never covers a clip of another kind.
        QCOMPARE(rig.table->createClip(0, 0, Utility::Stop), QJsonObject());
        // Comparing pointers proves that the audio clip is the same object, not one of the same
        // kind made anew.
        QCOMPARE(rig.clip(0, 0), audio);

        // Replacing answers the old clip's JSON.
        audio->setName(QStringLiteral("old"));
        // The expected warning has to be announced before the call that prints it. QTest also
        // fails the row if the warning does not come, so this checks the message too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("occupied cell, replacing existing clip"));
        const QJsonObject replaced = rig.table->createClip(0, 0, Utility::Audio, QJsonObject{{"name", "new"}});
        QCOMPARE(replaced.value(QStringLiteral("name")).toString(), QStringLiteral("old"));
        QCOMPARE(rig.clip(0, 0)->name(), QStringLiteral("new"));

        // A type that is no kind removes the old clip and makes nothing.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("occupied cell"));
        QCOMPARE(rig.table->createClip(0, 0, 3).value(QStringLiteral("name")).toString(), QStringLiteral("new"));
        QVERIFY(!rig.clip(0, 0));

        // Kinds without fade defaults keep their own times.
        rig.table->createClip(1, 0, Utility::Stop);
        // The audio defaults of 1500 and 2500 are still in force here, so a zero shows that they
        // did not spill over to a Stop clip, and below to a Master clip.
        QCOMPARE(rig.clip(1, 0)->outtime(), 0.0);
        rig.table->createClip(1, 1, Utility::Master);
        QCOMPARE(rig.clip(1, 1)->intime(), 0.0);

        // Outside the grid nothing is made.
        QCOMPARE(rig.table->createClip(5, 0, Utility::Audio), QJsonObject());
        QCOMPARE(rig.table->createClip(0, 7, Utility::Audio), QJsonObject());
        // The unknown kind emptied (0, 0), and the two calls outside the grid added nothing, which
        // leaves the Stop clip at (1, 0) and the Master clip at (1, 1).
        QCOMPARE(rig.table->allClips().size(), 2);
        // The stored defaults outlive the rig, so the audio ones are left at plain values and not
        // at the odd ones chosen for this row.
        writeFadeDefaults(FadeDomain::Audio, FadeDefaults{1000, 1000, 0, 0});
    }

    void addAndDeleteSceneKeepGoRowsOnTheirScenes()
    {
        CueTableRig rig;
        rig.build({Utility::Audio}, 5);
        // The answer is the index of the new scene. Given the last of five rows, 4, the scene goes
        // behind it as 5; given row 0 it goes in front as 0.
        QCOMPARE(rig.table->addScene(rig.table->rowCount() - 1), 5); // appends
        QCOMPARE(rig.table->addScene(0), 0);                         // inserts, not moved
        // Logical and visual index agree, so the row was really inserted there and not appended
        // and then dragged up in the header.
        QCOMPARE(rig.table->visualRow(0), 0);
        QCOMPARE(rig.table->rowCount(), 7);

        // Natural order: deleting the preset scene passes it on, deleting
        // above it keeps it on its scene, a last-row preset names no row.
        CueGridState::setPresetRow(3);
        // With seven rows and the preset on 3, the scene below slides up into 3, so the index
        // stays. Deleting row 1 then shifts the preset scene from 3 to 2. Five rows are left.
        rig.table->deleteScene(3);
        QCOMPARE(CueGridState::presetRowIndex(), 3);
        rig.table->deleteScene(1);
        QCOMPARE(CueGridState::presetRowIndex(), 2);
        CueGridState::setPresetRow(4);
        rig.table->deleteScene(0);
        // Row 4 was the last of five. After the deletion the rows are 0 to 3, so the index 4 lies
        // past the end.
        QCOMPARE(CueGridState::presetRowIndex(), 4);
        QCOMPARE(rig.table->rowCount(), 4);
        // A row outside the table deletes nothing and answers an empty object.
        QCOMPARE(rig.table->deleteScene(9), QJsonObject());
    }

    void clipsFollowTheirCellsWhenRowsAndColumnsComeAndGo()
    {
        CueTableRig rig;
        rig.build({Utility::Audio, Utility::Audio, Utility::Audio}, 3);
        rig.table->createClipAction(1, 2, Utility::Audio, QJsonObject{{"name", "late"}});
        // The pointer is kept through all the moves below. The clip starts at (1, 2); a scene put
        // in at 0 makes it (2, 2), a track put in at 0 makes it (2, 3), and deleting track 1
        // brings it back to (2, 2).
        Clip *late = rig.clip(1, 2);

        rig.table->addSceneCmd(0, -1);
        QCOMPARE(late->row(), 2);
        rig.table->addTrackCmd(Utility::Light, 0);
        QCOMPARE(late->column(), 3);
        rig.table->deleteTrack(1);
        QCOMPARE(late->column(), 2);
        QCOMPARE(rig.clip(2, 2), late);

        // Played from its own Play button, it reaches its own cell.
        QSignalSpy plays(rig.table.get(), &TableauCue::needPlay);
        late->play();
        QCOMPARE(plays.size(), 1);
        // needPlay carries the clip's values as a hash, then the row and the column. The row has
        // to be the present 2; a row remembered from creation would still say 1.
        QCOMPARE(plays.first().at(1).toInt(), 2);
        QCOMPARE(plays.first().at(2).toInt(), 2);
        QCOMPARE(plays.first().at(0).toHash().value(QStringLiteral("name")).toString(), QStringLiteral("late"));
        QVERIFY(late->isplaying());
    }

    void cellQueries()
    {
        CueTableRig rig;
        // These points hold the row in x and the column in y. A table without rows and columns has
        // no cell to offer and answers (-1, -1).
        QCOMPARE(rig.table->findNextFreeCell(0, 0), QPoint(-1, -1));
        QCOMPARE(rig.table->nextInsertPosition(), QPoint(-1, -1));
        for (int i = 0; i < 6; ++i)
            rig.table->addTrackCmd(Utility::Audio);
        for (int r = 0; r < 4; ++r)
            rig.table->addSceneCmd(r, -1);
        // The search starts behind the given cell. Column 5 is the last of six, so it wraps to the
        // start of row 3 although (2, 5) itself is free.
        QCOMPARE(rig.table->findNextFreeCell(2, 5), QPoint(3, 0));
        rig.table->createClip(3, 0, Utility::Audio);
        QCOMPARE(rig.table->findNextFreeCell(2, 5), QPoint(3, 1));
        rig.table->setCurrentIndex(QModelIndex());
        rig.table->clearSelection();
        // With neither a current cell nor a selection the answer is the first column of the last
        // row. It is an insert position and not a free cell: the clip made above sits there.
        QCOMPARE(rig.table->nextInsertPosition(), QPoint(3, 0));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 6; ++c)
                rig.table->createClip(r, c, Utility::Audio);
        // With all 24 cells taken the answer is one row past the end, so a caller must be ready
        // for a row that does not exist yet.
        QCOMPARE(rig.table->findNextFreeCell(0, 0), QPoint(4, 0));
        QVERIFY(!rig.table->isCellOccupied(-1, 0));
        QVERIFY(rig.table->isCellOccupied(1, 1));
    }

    void timeCaptionsSpareMasterCells()
    {
        CueTableRig rig;
        rig.build({Utility::Audio}, 1);
        rig.table->createClip(0, 0, Utility::Audio);
        rig.master->setTimeIsVisible(true);
        // showTime is called by name, so it has to stay a slot or invokable method taking one
        // bool. The compiler would not notice a rename here.
        QMetaObject::invokeMethod(rig.master.get(), "showTime", Q_ARG(bool, true));
        QVERIFY(!rig.master->clipAt(0, 0)->isTimeVisible());
        // The labels are children that exist once the controls are made. Without this call the
        // list could be empty and the loop below would check nothing.
        rig.master->clipAt(0, 0)->ensureControls();
        const QList<QLabel *> labels = rig.master->clipAt(0, 0)->findChildren<QLabel *>();
        QVERIFY(!labels.isEmpty());
        for (const QLabel *label : labels)
            QVERIFY(label->isHidden());
        QMetaObject::invokeMethod(rig.table.get(), "showTime", Q_ARG(bool, false));
        QVERIFY(!DefaultTable::isTimeVisible());
        QVERIFY(!rig.clip(0, 0)->isTimeVisible());
        rig.clip(0, 0)->ensureControls();
        for (const QLabel *label : rig.clip(0, 0)->findChildren<QLabel *>())
            QVERIFY(label->isHidden());
    }

    void columnsTakeTheirTrackColours()
    {
        CueTableRig rig;
        PaletteServices services;
        // The table is given the address of a local object. services is declared after rig and so
        // destroyed before it, which is why the row ends by setting the services back to null.
        rig.table->setServices(&services);
        rig.build({Utility::Audio, Utility::Light}, 3);
        rig.table->createClip(2, 0, Utility::Audio);
        rig.table->createClip(0, 1, Utility::Light);
        rig.table->createClip(1, 0, Utility::Stop);

        // An invalid colour falls back to the dark #3a4652, which gets near-white header text. The
        // bright yellow given to track 1 through the mixer gets near-black text, so the text
        // colour depends on the background.
        rig.table->applyColumnStyle(0, QColor());
        QCOMPARE(background(rig.table->horizontalHeaderItem(0)), QColor("#3a4652"));
        QCOMPARE(rig.table->horizontalHeaderItem(0)->foreground().color(), QColor(245, 245, 245));
        rig.mixer->setTrackColor(1, QColor(240, 230, 60));
        QCOMPARE(rig.table->horizontalHeaderItem(1)->foreground().color(), QColor(25, 25, 25));

        // Active wins over preset on the same row; other rows take the column.
        CueGridState::setActiveRow(2);
        CueGridState::setPresetRow(2);
        rig.table->refreshPresetHighlight();
        // Cell (2, 1) holds no clip and shows the row colour in its item, while the clip at (2, 0)
        // carries it in its own style sheet. Both paths have to agree.
        QCOMPARE(background(rig.table->item(2, 1)), QColor(56, 128, 255));
        QVERIFY(rig.clip(2, 0)->cellStyleSheet().contains(QColor(56, 128, 255).name()));
        CueGridState::setPresetRow(1);
        rig.table->refreshPresetHighlight();
        QCOMPARE(background(rig.table->item(1, 1)), QColor(220, 68, 68));
        QCOMPARE(background(rig.table->item(0, 0)), Mixer::trackAt(0)->trackColor());
        // A Stop clip shows the row colour darkened. darker(140) divides the brightness by 1.4, so
        // the red of value 220 becomes about 157.
        QVERIFY(rig.clip(1, 0)->cellStyleSheet().contains(QColor(220, 68, 68).darker(140).name()));
        QVERIFY(rig.clip(1, 0)->cellStyleSheet().startsWith(QStringLiteral("Clip {background-color: transparent;")));

        // A light clip linked to a palette keeps the palette's colour; a
        // missing palette gives the row colour.
        auto *light = qobject_cast<ClipLight *>(rig.clip(0, 1));
        light->setLinkedPaletteId(QStringLiteral("warm"));
        // The preset is put on the light clip's own row. If the palette did not win there, the
        // sheet would hold the preset red, as it does once the palette is gone.
        CueGridState::setPresetRow(0);
        rig.table->refreshPresetHighlight();
        QVERIFY(light->cellStyleSheet().contains(QColor(255, 120, 10).name()));
        light->setLinkedPaletteId(QStringLiteral("gone"));
        rig.table->applyColumnStyle(1, QColor(240, 230, 60));
        QVERIFY(light->cellStyleSheet().contains(QColor(220, 68, 68).name()));
        // Controls made later take the cell's sheet.
        QVERIFY(light->styleSheet().isEmpty());
        light->ensureControls();
        QCOMPARE(light->styleSheet(), light->cellStyleSheet());

        // Without a mixer no colour changes.
        rig.table->setMixer(nullptr);
        // Row 0 was the preset row until now. Moving the preset to row 2 would normally give its
        // cells the track colour again, so the red that remains proves that the refresh left them
        // alone.
        CueGridState::setPresetRow(2);
        rig.table->refreshPresetHighlight();
        QCOMPARE(background(rig.table->item(0, 1)), QColor(220, 68, 68));
        rig.table->setServices(nullptr);
    }

    void headerFollowsTheTrackName()
    {
        CueTableRig rig;
        rig.build({Utility::Audio, Utility::Autom}, 1);
        QCOMPARE(rig.table->horizontalHeaderText(1), Mixer::trackAt(1)->name());
        rig.mixer->setPisteName(1, QStringLiteral("Lights up"));
        QCOMPARE(rig.table->horizontalHeaderText(1), QStringLiteral("Lights up"));
        QCOMPARE(rig.table->columnOfHeaderText(QStringLiteral("Lights up")), 1);
        // The lookup by header text respects case and answers -1 when no column matches.
        QCOMPARE(rig.table->columnOfHeaderText(QStringLiteral("lights up")), -1);
        QCOMPARE(rig.table->horizontalHeaderText(5), QString());

        // A track put before them leaves its neighbours' headers alone.
        rig.mixer->setTrackColor(0, QColor(10, 200, 30));
        // The two old tracks move from columns 0 and 1 to 1 and 2. The green given to track 0 must
        // therefore be found on column 1, and the loop compares each header with the track now at
        // that index.
        rig.table->addTrackCmd(Utility::Light, 0);
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(rig.table->horizontalHeaderText(c), Mixer::trackAt(c)->name());
            QCOMPARE(background(rig.table->horizontalHeaderItem(c)), Mixer::trackAt(c)->trackColor());
        }
    }

    void selectionShowsOnTheClip()
    {
        CueTableRig rig;
        rig.build({Utility::Audio}, 2);
        rig.table->createClip(0, 0, Utility::Audio);
        rig.table->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.table.get()));
        Clip *clip = rig.clip(0, 0);
        rig.table->selectionModel()->select(rig.table->model()->index(0, 0), QItemSelectionModel::Select);
        QVERIFY(clip->property("selected").toBool());
        // Until its controls are made the clip paints its frame itself; the
        // pointer moving over it makes them, and the table adds the overlay.
        QVERIFY(!clip->hasControls());
        QVERIFY(!clip->findChild<QWidget *>(QStringLiteral("__cueSelectionOverlay")));
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent delivers the move before it returns, so the controls can be checked straight
        // away without running the event loop.
        QCoreApplication::sendEvent(clip, &move);
        QVERIFY(clip->hasControls());
        QCOMPARE(clip->styleSheet(), clip->cellStyleSheet());
        auto *overlay = clip->findChild<QWidget *>(QStringLiteral("__cueSelectionOverlay"));
        QVERIFY(overlay);
        QVERIFY(!overlay->isHidden());
        // The overlay covers the whole clip, so without this attribute it would take the mouse
        // events meant for the controls below it.
        QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
        clip->resize(150, 40);
        QCOMPARE(overlay->size(), QSize(150, 40));
        rig.table->clearSelection();
        QVERIFY(!clip->property("selected").toBool());
        QVERIFY(overlay->isHidden());
    }

    void pressOnAClipPreparesTheDrag()
    {
        // The history is declared first and is therefore destroyed last, after the table and the
        // mixer.
        std::unique_ptr<UndoWidget> history = std::make_unique<UndoWidget>();
        Mixer mixer;
        ProbeTable table;
        table.setMixer(&mixer);
        table.resize(900, 500);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        table.addTrackCmd(Utility::Audio);
        table.addTrackCmd(Utility::Light);
        for (int r = 0; r < 3; ++r)
            table.addSceneCmd(r, -1);
        table.createClip(0, 0, Utility::Audio, QJsonObject{{"name", "drag me"}});
        table.item(1, 1)->setText(QStringLiteral("words"));

        // The text cell is selected; a Ctrl-press adds the clip cell.
        table.selectionModel()->select(table.model()->index(1, 1), QItemSelectionModel::Select);
        const QPoint onClip = table.visualRect(table.model()->index(0, 0)).center();
        // visualRect answers viewport coordinates, so the press is sent to the viewport. Ctrl adds
        // to the selection, where a plain press would replace it and drop the text cell.
        QTest::mousePress(table.viewport(), Qt::LeftButton, Qt::ControlModifier, onClip);

        const QJsonObject payload = QJsonDocument::fromJson(table.m_dragData).object();
        // The pressed cell is recorded apart from the list of selected cells. The list holds the
        // text cell at (1, 1) first, although it lies below the clip, since it was selected first.
        QCOMPARE(payload.value(QStringLiteral("visualrow")).toInt(), 0);
        QCOMPARE(payload.value(QStringLiteral("visualcolumn")).toInt(), 0);
        const QJsonArray cells = payload.value(QStringLiteral("clipsArray")).toArray();
        QCOMPARE(cells.size(), 2);
        const QJsonObject text = cells.at(0).toObject();
        // The key is spelled "colum" in the payload. Looking it up under another spelling would
        // give 0 and not the expected 1.
        QCOMPARE(text.value(QStringLiteral("colum")).toInt(), 1);
        QCOMPARE(text.value(QStringLiteral("columntype")).toInt(), int(Utility::Light));
        QCOMPARE(text.value(QStringLiteral("item")).toObject().value(QStringLiteral("text")).toString(),
                 QStringLiteral("words"));
        const QJsonObject clip = cells.at(1).toObject();
        QCOMPARE(clip.value(QStringLiteral("clip")).toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("drag me"));
        QVERIFY(!table.m_dragPixmap.isNull());
        QVERIFY(table.m_dragPixmap.width() <= 140 && table.m_dragPixmap.height() <= 56);

        // An empty cell, or SHOW mode, prepares nothing.
        const QPoint empty = table.visualRect(table.model()->index(2, 1)).center();
        QTest::mousePress(table.viewport(), Qt::LeftButton, Qt::ControlModifier, empty);
        // The first press left a payload behind, so an empty one shows that a press clears what an
        // earlier press prepared.
        QVERIFY(table.m_dragData.isEmpty());
        table.setCueMode(TableauCue::ShowMode);
        QTest::mousePress(table.viewport(), Qt::LeftButton, Qt::ControlModifier, onClip);
        QVERIFY(table.m_dragData.isEmpty());

        table.deleteAllTrack();
        flushDeletes();
    }

    void trackCapAndPlacement()
    {
        CueTableRig rig;
        rig.table->addTrackCmd(Utility::Audio);
        rig.table->addTrackCmd(Utility::Light, 0);
        QCOMPARE(Mixer::trackAt(0)->type(), int(Utility::Light));
        QCOMPARE(Mixer::trackAt(1)->type(), int(Utility::Audio));
        rig.table->addTrackCmd(Utility::Autom, rig.table->columnCount());
        QCOMPARE(Mixer::trackAt(2)->type(), int(Utility::Autom));
        // Three tracks exist, so the loop adds 62. At a count of 64 it still runs once more, which
        // makes 65 the highest count that addTrack reaches.
        while (Track::instanceCount() <= 64)
            QVERIFY(rig.table->addTrack(Utility::Audio));
        QCOMPARE(Track::instanceCount(), 65);
        QSignalSpy structure(rig.table.get(), &TableauCue::oscStructureChanged);
        QVERIFY(!rig.table->addTrack(Utility::Audio));
        // The refused call still announces a structure change once, while the table and the mixer
        // both stay at 65 and so in step.
        QCOMPARE(structure.size(), 1);
        QCOMPARE(rig.table->columnCount(), 65);
        QCOMPARE(Mixer::trackCount(), 65);
    }

    void sceneTableFollowsAndReportsPlay()
    {
        CueTableRig rig;
        rig.build({Utility::Audio}, 3);
        QCOMPARE(rig.master->rowCount(), 3);
        QCOMPARE(rig.master->clipAt(2, 0)->type(), int(Utility::Master));
        rig.master->play(QVariantHash{{"name", "x"}}, 2, 0, false);
        QVERIFY(rig.master->clipAt(2, 0)->isplaying());
        // An empty hash means that there is nothing to play in that scene, so its master clip must
        // not light up as the one in row 2 did.
        rig.master->play(QVariantHash(), 1, 0, false);
        QVERIFY(!rig.master->clipAt(1, 0)->isplaying());
        rig.master->stop(2, 0, -1, -1);
        QVERIFY(!rig.master->clipAt(2, 0)->isplaying());
    }

    void disconnectAllCutsTheClipsOff()
    {
        CueTableRig rig;
        rig.build({Utility::Audio}, 1);
        rig.table->createClip(0, 0, Utility::Audio);
        QSignalSpy plays(rig.table.get(), &TableauCue::needPlay);
        rig.table->disconnectAll();
        // The clip itself stays in its cell and can still be played, but its request no longer
        // comes out of the table as needPlay.
        rig.clip(0, 0)->play();
        QCOMPARE(plays.size(), 0);
        QVERIFY(!rig.table->mixer());
        QVERIFY(!rig.table->tableMaster());
    }
};

ORV_TEST_MAIN(TestCueGrid)
#include "tst_cuegrid.moc"
