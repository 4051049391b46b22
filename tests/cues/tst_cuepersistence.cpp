/*
 * Checks that a cue table, its master table and the mixer survive being saved to JSON and loaded
 * again, and that odd, damaged or older input gives reports and not lost neighbours. Static
 * helpers build small JSON sections by hand or furnish a full rig, and others read a table in the
 * order shown so that two tables can be compared. Tracks are reached through static Mixer calls
 * and so are shared between rigs, which is why the round trip destroys its first rig before
 * building the next. Loaded clips wait as JSON until something asks for them or shows them, so the
 * order of checks matters wherever clips are counted.
 */
#include "OrvTest.h"

#include "CueTableRig.h"
#include "core/Utility.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>

class TestCuePersistence : public QObject
{
    Q_OBJECT

    // Four columns of four kinds, five scenes shown in an order of their
    // own, a moved and resized column, a renamed and recoloured track,
    // clips of several kinds and cell texts.
    static void furnish(CueTableRig &rig)
    {
        rig.build({Utility::Audio, Utility::Light, Utility::Autom, Utility::Video}, 5);
        rig.table->createClipAction(0, 0, Utility::Audio,
                                    QJsonObject{{"name", "Rain"}, {"filepath", "/a/rain.wav"}, {"gain", 0.5},
                                                {"isloop", true}, {"nbloop", 3}, {"fadeInCurveOverride", "SineIn"}});
        // A stop clip in an audio column, so the round trip also covers a clip whose kind differs
        // from that of its column.
        rig.table->createClipAction(1, 0, Utility::Stop, QJsonObject());
        rig.table->createClipAction(2, 1, Utility::Light, QJsonObject{{"name", "Dawn"}});
        rig.table->createClipAction(3, 2, Utility::Autom, QJsonObject{{"name", "Sweep"}});
        rig.table->createClipAction(4, 3, Utility::Video,
                                    QJsonObject{{"name", "Sea"}, {"videoEndMode", "loop"}, {"videoInMs", 1500}});
        rig.table->createClipAction(4, 0, Utility::Audio, QJsonObject{{"name", "Gulls"}});
        rig.table->item(2, 0)->setText(QStringLiteral("call"));
        rig.table->item(0, 3)->setText(QStringLiteral("standby"));
        rig.master->clipAt(3, 0)->setName(QStringLiteral("Storm"));
        // Shown: 0, 4, 3, 1, 2 (an order that row-by-row moves do not rebuild).
        rig.master->verticalHeader()->moveSection(4, 1);
        // Both arguments are shown positions. The first move turns 0 1 2 3 4 into 0 4 1 2 3; this
        // one takes scene 3 from the end to place 2 and gives 0 4 3 1 2. The moves are made on the
        // master table, and the cue table is expected to follow.
        rig.master->verticalHeader()->moveSection(4, 2);
        // Column 3 (video) is now shown first: 3, 0, 1, 2. The resize after it names its column by
        // logical index, so it meets the light column wherever that is shown.
        rig.table->horizontalHeader()->moveSection(3, 0);
        rig.table->horizontalHeader()->resizeSection(1, 171);
        rig.mixer->setPisteName(2, QStringLiteral("Faders"));
        rig.mixer->setTrackColor(1, QColor(200, 180, 20));
    }

    // Logical row numbers from top to bottom as shown; for a furnished rig this gives 0, 4, 3, 1,
    // 2.
    static QList<int> shownRows(const DefaultTable &table)
    {
        QList<int> rows;
        for (int v = 0; v < table.rowCount(); ++v)
            rows << table.verticalHeader()->logicalIndex(v);
        return rows;
    }

    // Names in the order shown, read through the master table's own header, so that a scene loaded
    // to the wrong place is noticed and not just a missing one.
    static QStringList sceneNames(const TableMaster &master)
    {
        QStringList names;
        for (int v = 0; v < master.rowCount(); ++v)
            names << master.sceneName(master.verticalHeader()->logicalIndex(v));
        return names;
    }

    // A minimal column entry of the cue table.
    static QJsonObject column(int type, int logical, int visual, const QString &name, const QJsonArray &clips,
                              const QJsonArray &items = QJsonArray())
    {
        // The track object holds a name and nothing more. Tests that need a display order or a
        // track id add it to the returned object.
        return QJsonObject{{"type", type},          {"logicalIndex", logical}, {"visualIndex", visual},
                           {"Width", 90},           {"Name", name},            {"clips", clips},
                           {"items", items},        {"track", QJsonObject{{"name", name}}}};
    }

    // The type stands both in the entry and in the clip object, but the row stands in the entry
    // alone. A clip that later knows its row has therefore got it from the loader.
    static QJsonObject clipEntry(int type, int row, const QString &name)
    {
        return QJsonObject{{"type", type}, {"row", row}, {"clip", QJsonObject{{"name", name}, {"type", type}}}};
    }

    // Each cell's colours, in the order shown.
    static QStringList cellColours(const TableauCue &table)
    {
        QStringList colours;
        for (int vr = 0; vr < table.rowCount(); ++vr)
            for (int vc = 0; vc < table.columnCount(); ++vc) {
                const QTableWidgetItem *cell = table.item(table.verticalHeader()->logicalIndex(vr),
                                                          table.horizontalHeader()->logicalIndex(vc));
                // A cell without an item still adds a word, so the list keeps one place for each
                // cell and a missing item cannot shift the comparison.
                colours << (cell ? cell->background().color().name() + QLatin1Char('/') + cell->foreground().color().name()
                                 : QStringLiteral("none"));
            }
        return colours;
    }

    static QJsonObject section(const QJsonObject &inner)
    {
        return QJsonObject{{QStringLiteral("tableCue"), inner}};
    }

    // Rows whose shown and logical positions agree and that hold no clips, so clips in these tests
    // come from the column entries.
    static QJsonArray positionedRows(int count)
    {
        QJsonArray rows;
        for (int r = 0; r < count; ++r)
            rows.append(QJsonObject{{"sceneGridId", "tableCue"}, {"visualIndex", r}, {"logicalIndex", r},
                                    {"clips", QJsonArray()}, {"items", QJsonArray()}});
        return rows;
    }

private slots:
    void initTestCase() { registerCueKinds(); }

    void savedShowLoadsIntoAFreshTableCellByCell()
    {
        QJsonObject show;
        QJsonObject masters;
        QJsonArray cells;
        QList<int> rowsShown;
        QStringList scenes;
        QStringList colours;
        {
            // The scope ends the first rig before the fresh one is made. Tracks are counted in the
            // mixer as a whole, so leftovers would mix with the loaded ones; the check for 0 after
            // the block guards this.
            CueTableRig rig;
            furnish(rig);
            QJsonObject tableSection;
            rig.table->save(tableSection);
            show.insert(QStringLiteral("tableaucue"), tableSection);
            rig.master->save(masters);
            cells = visualCells(*rig.table);
            colours = cellColours(*rig.table);
            rowsShown = shownRows(*rig.table);
            scenes = sceneNames(*rig.master);
            // Confirms that the cue table followed the master's moves, since an unmoved table
            // would make the later order check prove little.
            QCOMPARE(rowsShown, (QList<int>{0, 4, 3, 1, 2}));
        }
        QCOMPARE(Mixer::trackCount(), 0);

        // Through the file's bytes, as the show writer and reader see it.
        const QByteArray bytes = QJsonDocument(show).toJson(QJsonDocument::Indented);
        // Only the table section takes the way through text; the masters are passed on as the
        // object that save() filled.
        const QJsonObject read = QJsonDocument::fromJson(bytes).object();

        CueTableRig fresh;
        const QString masterErrors = fresh.master->load(masters);
        QVERIFY2(masterErrors.isEmpty(), qPrintable(masterErrors));
        const QString errors = fresh.table->load(read.value(QStringLiteral("tableaucue")).toObject());
        QVERIFY2(errors.isEmpty(), qPrintable(errors));

        QCOMPARE(fresh.table->rowCount(), 5);
        QCOMPARE(fresh.table->columnCount(), 4);
        QCOMPARE(Mixer::trackCount(), 4);
        // The fresh rig made no moves of its own, so this order can only come from the loaded
        // data.
        QCOMPARE(shownRows(*fresh.table), rowsShown);
        QCOMPARE(sceneNames(*fresh.master), scenes);
        // Compared by shown place and not by logical index, because the loader numbers columns
        // anew in display order. The video column, saved as logical 3 and shown first, need not be
        // number 3 again.
        COMPARE_JSON(visualCells(*fresh.table), cells);
        // Coloured as the tracks and GO rows say, the recoloured track too.
        QCOMPARE(cellColours(*fresh.table), colours);
        // 5 scenes by 4 columns. Without this, two empty lists would also compare as equal.
        QCOMPARE(colours.size(), 20);
        // The column shown first belongs to the first track in the mixer's sorted list.
        QCOMPARE(fresh.table->horizontalHeaderText(fresh.table->horizontalHeader()->logicalIndex(0)),
                 Mixer::sortedTracks().at(0)->name());
        for (int c = 0; c < 4; ++c) {
            // Ties three numberings together: the logical column is the track's index, the header
            // text is the track's name, and the shown place is its display order.
            QCOMPARE(Mixer::trackAt(c)->index(), c);
            QCOMPARE(fresh.table->horizontalHeaderText(c), Mixer::trackAt(c)->name());
            QCOMPARE(fresh.table->horizontalHeader()->visualIndex(c), Mixer::trackAt(c)->displayOrder());
        }
        // Every clip knows its cell.
        const auto clips = fresh.table->allClips();
        // The six clips that furnish() makes, the stop clip among them.
        QCOMPARE(clips.size(), 6);
        for (auto it = clips.cbegin(); it != clips.cend(); ++it)
            QCOMPARE(fresh.table->clipAt(it.key().first, it.key().second), it.value());

        // Saved again, it reads the same.
        QJsonObject again;
        fresh.table->save(again);
        CueTableRig third;
        // The third table is loaded without any master section, so its cells have to come from the
        // table section alone.
        QVERIFY(third.table->load(again).isEmpty());
        COMPARE_JSON(visualCells(*third.table), cells);
    }

    void loadedClipsAreMadeWhenAskedForOrShown()
    {
        QJsonArray clips;
        // Far more scenes than a 300 pixel high window can show, so that clips in view and clips
        // out of view can be told apart.
        for (int r = 0; r < 200; ++r)
            clips.append(clipEntry(2, r, QStringLiteral("C%1").arg(r)));
        const QJsonObject inner{{"tableRow", positionedRows(200)},
                                {"tableColumn", QJsonArray{column(2, 0, 0, "Audio", clips)}}};
        CueTableRig rig;
        QVERIFY(rig.table->load(section(inner)).isEmpty());
        QCOMPARE(rig.table->waitingClipCount(), 200);
        // hasClipAt counts a waiting clip, while liveClipAt finds only one that has been made.
        // Neither of them makes it, so both may be used before the counts below.
        QVERIFY(rig.table->hasClipAt(150, 0));
        QVERIFY(!rig.table->liveClipAt(150, 0));

        // Saved as read, without being made.
        QJsonObject saved;
        // Every cell of the one column has a clip, so a "Clip not exist" report would mean that
        // save() took a waiting clip for an empty cell.
        QVERIFY(!rig.table->save(saved).contains(QStringLiteral("Clip not exist")));
        QCOMPARE(rig.table->waitingClipCount(), 200);
        const QJsonObject entry = saved.value("tableCue").toObject().value("tableColumn").toArray().at(0)
                                      .toObject().value("clips").toArray().at(150).toObject();
        QCOMPARE(entry.value("clip").toObject().value("name").toString(), QStringLiteral("C150"));
        // clipEntry() gives the inner clip object no row, so the 150 was written by loading or
        // saving from the clip's cell.
        QCOMPARE(entry.value("clip").toObject().value("row").toInt(), 150);

        // Asked for: made, and it keeps its cell when scenes come before it.
        rig.table->addSceneCmd(0, -1);
        // A scene was put in before row 0, so the clip of row 150 is now in row 151. rig.clip()
        // makes it, and the waiting count drops from 200 to 199.
        QCOMPARE(rig.clip(151, 0)->name(), QStringLiteral("C150"));
        QCOMPARE(rig.clip(151, 0)->row(), 151);
        QCOMPARE(rig.table->waitingClipCount(), 199);

        // Shown: the cells in view are made, not the others.
        rig.table->resize(600, 300);
        rig.table->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.table.get()));
        // Clips are made as the view gets its events, so this waits for it and does not expect it
        // right after show().
        QTRY_VERIFY(rig.table->liveClipAt(2, 0));
        QVERIFY(!rig.table->liveClipAt(190, 0));
        // Holds as long as the view makes its cells and some around them, and not the whole
        // column.
        QVERIFY(rig.table->waitingClipCount() > 150);

        // GO makes the clips of its row.
        CueGridState::setPresetRow(180);
        QSignalSpy plays(rig.table.get(), &TableauCue::needPlay);
        rig.table->go();
        QCOMPARE(plays.size(), 1);
        QCOMPARE(plays.first().at(0).toHash().value("name").toString(), QStringLiteral("C179"));

        // GO after GO, the clips in view sit in their cells, while the
        // viewport holds only a block of rows around the view.
        for (int i = 0; i < 15; ++i) {
            rig.table->go();
            // The scroll to the row comes at the next event, after the GO.
            QCoreApplication::processEvents();
            // The rows at the top and bottom pixel of the viewport. rowAt gives -1 where there is
            // no row, which the check below would catch as well.
            const int first = rig.table->rowAt(0);
            const int last = rig.table->rowAt(rig.table->viewport()->height() - 1);
            QVERIFY(first > 100 && last >= first);
            for (int r = first; r <= last; ++r) {
                Clip *clip = rig.table->liveClipAt(r, 0);
                QVERIFY2(clip, qPrintable(QString::number(r)));
                // A clip in view has to be a child of the viewport and fill its cell's rectangle
                // exactly; a clip that was made but never placed would fail here.
                QCOMPARE(clip->parentWidget(), rig.table->viewport());
                QCOMPARE(clip->geometry(), rig.table->visualRect(rig.table->model()->index(r, 0)));
            }
            qsizetype inViewport = 0;
            for (QObject *child : rig.table->viewport()->children())
                inViewport += qobject_cast<Clip *>(child) ? 1 : 0;
            // Room for about one screen of rows on either side of the view. With rows 185 to 194
            // in view, that is at most 3 * 10 + 6 = 36 clips.
            QVERIFY2(inViewport <= 3 * (last - first + 1) + 6, qPrintable(QString::number(inViewport)));
        }

        // Clips out of view wait outside the viewport; the view takes them
        // into their cells when it comes to them.
        QTRY_COMPARE(rig.table->verticalScrollBar()->value() > 0, true);
        rig.table->verticalScrollBar()->setValue(0);
        Clip *top = rig.clip(2, 0);
        // Asking for it makes the clip at once, although its row is out of view. It has to end up
        // outside the viewport and hidden until the view reaches it.
        Clip *far = rig.clip(120, 0);
        QTRY_COMPARE(far->parentWidget() != rig.table->viewport(), true);
        QVERIFY(!far->isVisible());
        QCOMPARE(top->parentWidget(), rig.table->viewport());
        // Row 2 is in view again after the scroll to the top, so the table must also hand out the
        // clip as the widget of its cell.
        QCOMPARE(rig.table->cellWidget(2, 0), top);
        // A clip outside the viewport is still tied to its column's track.
        QCOMPARE(far->track().data(), Mixer::trackAt(0).data());
        // Scrolling by the item brings row 120 into view, and the roles change: the far clip moves
        // into its cell and the top one leaves the viewport.
        rig.table->scrollToItem(rig.table->item(120, 0));
        QTRY_COMPARE(far->parentWidget(), rig.table->viewport());
        QVERIFY(far->isVisible());
        QCOMPARE(far->geometry(), rig.table->visualRect(rig.table->model()->index(120, 0)));
        QCOMPARE(top->parentWidget() != rig.table->viewport(), true);
        QCOMPARE(rig.table->waitingClipCount() < 199, true);
        // Deleting a parked clip's scene deletes it once.
        QPointer<Clip> gone(top);
        rig.table->deleteScene(2);
        QVERIFY(gone.isNull());
    }

    void saveWritesEveryCellAndReportsEmptyOnes()
    {
        CueTableRig rig;
        rig.build({Utility::Audio, Utility::Light}, 2);
        // One clip in a table of 2 by 2, which leaves three cells empty.
        rig.table->createClipAction(1, 1, Utility::Light, QJsonObject());
        QJsonObject object;
        const QString errors = rig.table->save(object);
        const QJsonObject inner = object.value(QStringLiteral("tableCue")).toObject();
        QCOMPARE(inner.value(QStringLiteral("rowCount")).toInt(), 2);
        QCOMPARE(inner.value(QStringLiteral("columnCount")).toInt(), 2);
        const QJsonArray rows = inner.value(QStringLiteral("tableRow")).toArray();
        QCOMPARE(rows.size(), 2);
        // An empty cell is written as {} and not left out, so an entry's place in the array still
        // tells its column.
        QCOMPARE(rows.at(0).toObject().value(QStringLiteral("clips")).toArray().at(0).toObject(), QJsonObject());
        // Three empty cells, each written twice (row and column).
        QCOMPARE(errors.count(QStringLiteral("Clip not exist.\r\n")), 6);
        QVERIFY(errors.contains(QStringLiteral("Error to save clip at row0 and at column0 Clip not exist.\r\n")));
        const QJsonObject lightColumn = inner.value(QStringLiteral("tableColumn")).toArray().at(1).toObject();
        QCOMPARE(lightColumn.value(QStringLiteral("type")).toInt(), int(Utility::Light));
        QCOMPARE(lightColumn.value(QStringLiteral("trackId")).toString(),
                 Mixer::trackAt(1)->id().toString(QUuid::WithoutBraces));
        // The column carries its track's data along with the id, so a table section can be loaded
        // without a mixer section.
        QVERIFY(lightColumn.value(QStringLiteral("track")).isObject());
    }

    void badEntriesAreReportedAndTheRestLoads()
    {
        // The column loader puts entry i into row i.
        const QJsonArray audioClips{clipEntry(2, 0, "A0"), QJsonObject{{"type", 2}, {"clip", QJsonArray()}},
                                    clipEntry(2, 2, "A2"), clipEntry(8192, 3, "Alien"), clipEntry(2, 4, "Beyond"),
                                    QJsonObject()};
        // Saved as column 2 but loaded as column 1, since the Midi entry before it gets no track.
        // Its text is a number, which is expected to arrive as "42".
        QJsonObject shortColumn = column(4, 2, 2, "Light", QJsonArray{clipEntry(4, 0, "L0")},
                                         QJsonArray{QJsonObject{{"row", 0}, {"column", 2}, {"text", 42}}});
        QJsonObject wrongTypes = column(32, 3, 3, "Autom", QJsonArray{clipEntry(32, 1, "Curve")});
        // A width and a name of the wrong JSON type. Both are reported, yet the column and its
        // clip still load.
        wrongTypes.insert("Width", "wide");
        wrongTypes.insert("Name", 12);
        QJsonObject noItems = column(2, 4, 4, "NoItems", QJsonArray{clipEntry(2, 3, "Last")});
        // An object where an array belongs: the items are reported and skipped, the clips of the
        // same column are kept.
        noItems.insert("items", QJsonObject());
        const QJsonObject inner{
            {"rowCount", 4},
            {"tableRow", positionedRows(4)},
            {"tableColumn",
             QJsonArray{column(2, 0, 0, "Audio", audioClips, QJsonArray{QJsonObject(), QJsonObject{{"text", "note"}}}),
                        column(8, 1, 1, "Midi", QJsonArray{clipEntry(8, 0, "Lost")}), shortColumn, wrongTypes,
                        QJsonObject{{"logicalIndex", 5}, {"Name", "untyped"}},
                        QJsonObject{{"type", "2"}, {"logicalIndex", 6}}, noItems}}};

        CueTableRig rig;
        const QString errors = rig.table->load(section(inner));

        // What could be read is there, in the columns its tracks were given.
        QCOMPARE(rig.table->rowCount(), 4);
        // Seven column entries give four columns. Midi gets no track, one entry has no type, and
        // one has its type as text, which counts as no type.
        QCOMPARE(rig.table->columnCount(), 4);
        QCOMPARE(rig.clip(0, 0)->name(), QStringLiteral("A0"));
        QCOMPARE(rig.clip(2, 0)->name(), QStringLiteral("A2"));
        QVERIFY(!rig.clip(1, 0));
        QVERIFY(!rig.clip(3, 0));
        // The note is entry 1 of the items and names no row, so its place in the array decides.
        QCOMPARE(rig.table->item(1, 0)->text(), QStringLiteral("note"));
        QCOMPARE(rig.table->horizontalHeaderText(1), QStringLiteral("Light"));
        QCOMPARE(rig.clip(0, 1)->name(), QStringLiteral("L0"));
        QCOMPARE(rig.table->item(0, 1)->text(), QStringLiteral("42"));
        QCOMPARE(rig.clip(0, 2)->name(), QStringLiteral("Curve"));
        QCOMPARE(rig.clip(0, 3)->name(), QStringLiteral("Last"));
        // Skipped entries leave no gap in the shown order, although the saved positions run 0, 2,
        // 3, 4.
        for (int c = 0; c < 4; ++c)
            QCOMPARE(rig.table->horizontalHeader()->visualIndex(c), c);
        QCOMPARE(Mixer::trackAt(3)->name(), QStringLiteral("NoItems"));
        // Cells that got no text or whose clip was refused must still have a centred item.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                QCOMPARE(rig.table->item(r, c)->textAlignment(), int(Qt::AlignCenter));

        // And what was skipped is reported, one line each.
        const QStringList expected{
            "Error to load clip at row3 and at column0 Unknown clip type 8192",
            "Error to load clip at row4 and at column0 Cell not exist.",
            "Error to load clip at row1 and at column0 Invalid clip entry.",
            "Error to create track 1 No track.",
            "Error to load column width at 2 width is not defined",
            "Error to load column name at 2 name is not defined",
            "Error to create track 5 No type.",
            "Error to create track 6 No type.",
            "Error to load column items at 3 items is not defined",
        };
        // The numbers in the lines have two meanings. "create track" names the logicalIndex from
        // the JSON, as in 5 for the untyped entry, while the width, name and items lines name the
        // column as loaded, as in 3 for the entry saved as 4.
        for (const QString &line : expected)
            QVERIFY2(errors.contains(line + QStringLiteral("\r\n")), qPrintable(line + " in:\n" + errors));
        // Nine lines and no more, so nothing is reported twice and the harmless {} entries stay
        // silent.
        QCOMPARE(errors.count(QStringLiteral("\r\n")), expected.size());
    }

    void sectionThatIsNoObjectChangesNothing_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("array") << QJsonValue(QJsonArray{1, 2});
        QTest::newRow("number") << QJsonValue(7);
        // An undefined value stands for a section that is not there at all; the test leaves the
        // key out for it.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined);
    }

    void sectionThatIsNoObjectChangesNothing()
    {
        QFETCH(QJsonValue, value);
        CueTableRig rig;
        rig.build({Utility::Audio}, 2);
        QJsonObject object;
        if (!value.isUndefined())
            object.insert(QStringLiteral("tableCue"), value);
        QCOMPARE(rig.table->load(object), QString());
        QCOMPARE(rig.table->rowCount(), 2);
        QCOMPARE(rig.table->columnCount(), 1);
        // An undefined value in the braces is not stored by QJsonObject, so the absent case holds
        // for the master table too.
        QCOMPARE(rig.master->load(QJsonObject{{"masterTable", value}}), QString());
        QCOMPARE(rig.master->rowCount(), 2);
    }

    void rowCountAndRowEntries_data()
    {
        QTest::addColumn<QJsonValue>("rowCount");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("reported");
        // The larger of the stored count and the number of row entries wins: 6 with 3 entries
        // gives 6 rows, 1 with 3 entries gives 3. A count that is no number is passed over without
        // a report.
        QTest::newRow("no count") << QJsonValue(QJsonValue::Undefined) << 3 << 3 << false;
        QTest::newRow("larger count") << QJsonValue(6) << 3 << 6 << false;
        QTest::newRow("smaller count") << QJsonValue(1) << 3 << 3 << false;
        QTest::newRow("count as text") << QJsonValue("many") << 2 << 2 << false;
        // Held at 100000 rows and reported, so a damaged count cannot make the table grow without
        // limit.
        QTest::newRow("huge count") << QJsonValue(2e9) << 2 << 100000 << true;
    }

    void rowCountAndRowEntries()
    {
        QFETCH(QJsonValue, rowCount);
        QFETCH(int, entries);
        QFETCH(int, rows);
        QFETCH(bool, reported);
        QJsonObject inner{{"tableRow", positionedRows(entries)}};
        if (!rowCount.isUndefined())
            inner.insert("rowCount", rowCount);
        CueTableRig rig;
        const QString errors = rig.table->load(section(inner));
        QCOMPARE(rig.table->rowCount(), rows);
        // The master table has to keep the same number of rows as the cue table, whichever of the
        // two numbers decided it.
        QCOMPARE(rig.master->rowCount(), rows);
        QCOMPARE(!errors.isEmpty(), reported);
    }

    void columnsAreMadeInDisplayOrder()
    {
        QJsonObject first = column(2, 0, 0, "first", QJsonArray());
        QJsonObject second = column(4, 1, 1, "second", QJsonArray());
        QJsonObject third = column(32, 2, 2, "third", QJsonArray());
        // The display orders contradict the visual and logical indexes on purpose: sorting by
        // either of those would give first, second, third.
        first.insert("displayOrder", 2);
        second.insert("displayOrder", 0);
        third.insert("displayOrder", 1);
        // No display order: visual index, then logical index, then array place.
        QJsonObject byVisual = column(64, 9, 3, "fourth", QJsonArray());
        QJsonObject byArray = column(128, 0, 0, "fifth", QJsonArray());
        // With no position left, the entry's place in the array counts, which is 4 and so comes
        // after the 3 of "fourth". Had the logical index 9 of "fourth" been looked at before its
        // visual index, the two would change places.
        byArray.remove("visualIndex");
        byArray.remove("logicalIndex");
        CueTableRig rig;
        const QString errors = rig.table->load(
            section(QJsonObject{{"tableRow", positionedRows(1)},
                                {"tableColumn", QJsonArray{first, second, third, byVisual, byArray}}}));
        QStringList names;
        for (int c = 0; c < rig.table->columnCount(); ++c)
            names << Mixer::trackAt(c)->name();
        QCOMPARE(names, (QStringList{"second", "third", "first", "fourth", "fifth"}));
        // Comes from the entry without any index. It is reported, but its column is made all the
        // same.
        QVERIFY(errors.contains(QStringLiteral("Error to move column No infos.\r\n")));
    }

    void repeatedTrackIdsKeepTheirOwnRecords()
    {
        // A partial import can leave two tracks with one id: the mixer's
        // records of that id go to them in order, one each.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QJsonArray columns;
        for (int c = 0; c < 2; ++c) {
            QJsonObject entry = column(Utility::Audio, c, c, QStringLiteral("column %1").arg(c), QJsonArray());
            // The same id in the column and in its track object, for both columns, so only their
            // order tells the two tracks apart.
            entry.insert("trackId", id);
            entry.insert("track", QJsonObject{{"trackId", id}, {"name", QStringLiteral("column %1").arg(c)}});
            columns.append(entry);
        }
        CueTableRig rig;
        rig.table->load(section(QJsonObject{{"tableRow", positionedRows(1)}, {"tableColumn", columns}}));
        QCOMPARE(Mixer::trackCount(), 2);
        // Both tracks keep the repeated id; the second is not given a new one on loading.
        QCOMPARE(Mixer::trackAt(0)->id(), QUuid::fromString(id));
        QCOMPARE(Mixer::trackAt(1)->id(), QUuid::fromString(id));

        auto record = [&](int order, const QString &name, double volume, const QString &color) {
            return QJsonObject{{"trackId", id}, {"displayOrder", order}, {"on", true},      {"solo", false},
                               {"rec", false},  {"volume", volume},     {"name", name},   {"patch", -1},
                               {"color", color}};
        };
        // Names, volumes and colours differ between the two records, so a record that went to the
        // wrong track, or to both, shows in the checks below.
        const QString errors = rig.mixer->load(QJsonObject{
            {"pistes", QJsonArray{record(0, "Rain", 0.25, "#102030"), record(1, "Wind", 0.75, "#405060")}}});
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        QCOMPARE(Mixer::trackAt(0)->name(), QStringLiteral("Rain"));
        QCOMPARE(Mixer::trackAt(0)->volume(), 0.25);
        QCOMPARE(Mixer::trackAt(0)->trackColor(), QColor(0x10, 0x20, 0x30));
        QCOMPARE(Mixer::trackAt(1)->name(), QStringLiteral("Wind"));
        QCOMPARE(Mixer::trackAt(1)->volume(), 0.75);
        QCOMPARE(Mixer::trackAt(1)->trackColor(), QColor(0x40, 0x50, 0x60));
        // The table headers take up the names that the mixer loaded, without the table being
        // loaded again.
        QCOMPARE(rig.table->horizontalHeaderText(0), QStringLiteral("Rain"));
        QCOMPARE(rig.table->horizontalHeaderText(1), QStringLiteral("Wind"));

        // A third record of the id has no track left: reported, nothing overwritten.
        const QString third = rig.mixer->load(QJsonObject{
            {"pistes", QJsonArray{record(0, "Rain", 0.25, "#102030"), record(1, "Wind", 0.75, "#405060"),
                                  record(2, "Hail", 0.5, "#708090")}}});
        // The first two records are the same as before, so "Rain" and "Wind" would change only if
        // "Hail" had been put onto one of their tracks.
        QCOMPARE(third, QStringLiteral("track 2 repeats the id of an earlier track\n"));
        QCOMPARE(Mixer::trackAt(0)->name(), QStringLiteral("Rain"));
        QCOMPARE(Mixer::trackAt(1)->name(), QStringLiteral("Wind"));
    }

    void columnsBeyondTheTrackLimitGiveOneWarning()
    {
        QStringList warnings;
        // The hook is static and the lambda refers to the local list, so it must be replaced
        // before this function returns.
        Mixer::setWarningHook([&](const QString &, const QString &text) { warnings << text; });
        QJsonArray columns;
        for (int c = 0; c < 200; ++c)
            columns.append(column(Utility::Light, c, c, QStringLiteral("L%1").arg(c), QJsonArray()));
        {
            CueTableRig rig;
            const QString errors = rig.table->load(
                section(QJsonObject{{"tableRow", positionedRows(1)}, {"tableColumn", columns}}));
            // MaxTracks + 1 columns fit. Each one beyond that adds its own line to the returned
            // text, while the user gets a single warning.
            QCOMPARE(rig.table->columnCount(), Mixer::MaxTracks + 1);
            QCOMPARE(errors.count(QStringLiteral("No track.\r\n")), 200 - (Mixer::MaxTracks + 1));
        }
        // Set back to a hook that does nothing once the rig is gone, so that the count checked
        // next also covers the rig's teardown.
        Mixer::setWarningHook([](const QString &, const QString &) {});
        QCOMPARE(warnings.size(), 1);
        // L65 is the first one left out, so 65 columns were made and 200 - 65 = 135 were not. The
        // text names ten of them and then stops with an ellipsis, which keeps it short however
        // many there are.
        QCOMPARE(warnings.at(0), QStringLiteral("You have reached the maximum number of tracks. Columns not loaded "
                                                "(135): L65, L66, L67, L68, L69, L70, L71, L72, L73, L74, …"));
    }

    void legacyRowAddsScenesInEitherMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("edit") << int(TableauCue::EditMode);
        QTest::newRow("show") << int(TableauCue::ShowMode);
    }

    void legacyRowAddsScenesInEitherMode()
    {
        QFETCH(int, mode);
        CueTableRig rig;
        rig.build({Utility::Audio}, 5);
        rig.table->setCueMode(mode);
        // A row entry with neither visualIndex nor logicalIndex, and a clip whose own row is -1,
        // so the row passed to the call is the only position there is.
        const QJsonObject legacy{{"clips", QJsonArray{clipEntry(2, -1, "Old")}},
                                 {"items", QJsonArray{QJsonObject{{"text", "old text"}}}}};
        // Has to be set before the call that logs. Qt Test also fails the test when the expected
        // message does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("legacy scene without position.*row= 7"));
        const QString errors = rig.table->chargerJsonRow(legacy, true, 7);
        QCOMPARE(errors, QString());
        // The table had 5 scenes, so loading into row 7 adds rows 5, 6 and 7. The master table has
        // to grow with it.
        QCOMPARE(rig.table->rowCount(), 8);
        QCOMPARE(rig.master->rowCount(), 8);
        QCOMPARE(rig.clip(7, 0)->name(), QStringLiteral("Old"));
        QCOMPARE(rig.table->item(7, 0)->text(), QStringLiteral("old text"));
        // A row far beyond any show is refused, not waited for.
        QVERIFY(rig.table->chargerJsonRow(legacy, true, 5000000).contains(QStringLiteral("is out of range")));
    }

    void cellEntries()
    {
        CueTableRig rig;
        rig.build({Utility::Audio}, 2);
        // {} is an empty cell: nothing, no error.
        QCOMPARE(rig.table->chargerJsonClip(QJsonObject(), 0, 0), QString());
        QVERIFY(!rig.clip(0, 0));
        // An item without text: nothing, no error.
        QCOMPARE(rig.table->chargerJsonItem(QJsonObject{{"row", 0}}, 0, 0), QString());
        QCOMPARE(rig.table->item(0, 0)->text(), QString());
        // A clip object without its own cell takes the cell it loads into.
        QCOMPARE(rig.table->chargerJsonClip(QJsonObject{{"type", 2}, {"clip", QJsonObject{{"name", "n"}}}}, 1, 0),
                 QString());
        QCOMPARE(rig.clip(1, 0)->row(), 1);
        QCOMPARE(rig.clip(1, 0)->column(), 0);
        // A stop clip does not replace an audio clip.
        rig.table->chargerJsonClip(QJsonObject{{"type", 1}, {"clip", QJsonObject()}}, 1, 0);
        // The stop entry is dropped without harm to the audio clip already in the cell.
        QCOMPARE(rig.clip(1, 0)->type(), int(Utility::Audio));
        // Positions from the entry when none is given.
        rig.table->chargerJsonItem(QJsonObject{{"row", 1}, {"column", 0}, {"text", "t"}}, -1, -1);
        QCOMPARE(rig.table->item(1, 0)->text(), QStringLiteral("t"));
    }

    void notReadableTableNeitherSavesNorLoads()
    {
        CueTableRig rig;
        rig.build({Utility::Audio}, 2);
        rig.table->setIsReadable(false);
        // The unrelated key shows that save() leaves the object as it was, adding no empty
        // section.
        QJsonObject object{{"other", 1}};
        QCOMPARE(rig.table->save(object), QString());
        QCOMPARE(object, (QJsonObject{{"other", 1}}));
        // Four rows are offered and no error is returned, yet the table stays at two: the flag
        // makes load() do nothing, without a report.
        QCOMPARE(rig.table->load(section(QJsonObject{{"tableRow", positionedRows(4)}})), QString());
        QCOMPARE(rig.table->rowCount(), 2);
    }

    void masterTableKeepsItsScenes()
    {
        CueTableRig rig;
        QJsonArray rows;
        for (int r = 0; r < 3; ++r) {
            rows.append(QJsonObject{
                {"visualIndex", r},
                {"logicalIndex", r},
                {"clips", QJsonArray{QJsonObject{{"type", 16}, {"clip", QJsonObject{{"name", QString("S%1").arg(r)}}}}}},
                {"items", QJsonArray()}});
        }
        // Three row entries with a count of 5, so two scenes are added that have no clip.
        QVERIFY(rig.master->load(QJsonObject{{"masterTable", QJsonObject{{"tableRow", rows}, {"rowCount", 5}}}})
                    .isEmpty());
        QCOMPARE(rig.master->rowCount(), 5);
        // The two scenes without a clip add no name, so the list is shorter than the table.
        QCOMPARE(rig.master->sceneNames(), (QStringList{"S0", "S1", "S2"}));
        QCOMPARE(rig.master->item(4, 0)->textAlignment(), int(Qt::AlignCenter));
        QCOMPARE(rig.master->uniqueSceneName(1), QStringLiteral("Scene 1.0"));
        rig.master->clipAt(0, 0)->setName(QStringLiteral("scene 1.0"));
        // The name taken differs from the proposed one only in its capital letter, so names are
        // compared without regard to case and the number after the dot goes up.
        QCOMPARE(rig.master->uniqueSceneName(1), QStringLiteral("Scene 1.1"));

        QJsonObject saved;
        rig.master->save(saved);
        const QJsonObject inner = saved.value(QStringLiteral("masterTable")).toObject();
        QCOMPARE(inner.value(QStringLiteral("rowCount")).toInt(), 5);
        // Each of the five rows is written, the two without a clip included, so the count and the
        // entries agree at the next load.
        QCOMPARE(inner.value(QStringLiteral("tableRow")).toArray().size(), 5);
        // The master table writes rows only, unlike the cue table, which writes its cells by row
        // and by column.
        QVERIFY(!inner.contains(QStringLiteral("tableColumn")));
    }
};

// As in any .cpp file that declares a Q_OBJECT class, the .moc include must follow the class.
ORV_TEST_MAIN(TestCuePersistence)
#include "tst_cuepersistence.moc"
