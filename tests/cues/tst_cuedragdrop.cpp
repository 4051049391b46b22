/*
 * Drives the cue table's drag and drop handlers with hand-built Qt events and checks what they
 * accept, what they change and what they record for undo. A DropRig builds a table from short
 * strings, fills it with named clips and writes its contents back as one string, so a test case
 * reads as clips, drop and expected state. Three kinds of MIME data go through the same handlers:
 * blocks of clips, light palettes and file URLs. The rig empties the undo stack after each setup
 * step, so a later count covers the drop alone. The data slots hold the cases, and the slot of the
 * same name runs once for each row.
 */
#include "OrvTest.h"

#include "../audio/AudioTestFiles.h"
#include "CueTableRig.h"
#include "LogCapture.h"
#include "core/Utility.h"
#include "light/programmer/LightPaletteType.h"
#include "lightwindows/palettes/PaletteDragPayload.h"
#include "lightwindows/strips/ClipLight.h"

#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

namespace {

namespace PaletteDragPayload = Orvalis::Light::PaletteDragPayload;

// Format name of a clip drag. The handlers look the payload up by this exact text, so it has to
// match the one the table uses; the palette format below is taken from the shared header instead.
const QString kClipMime = QStringLiteral("orvalis/widgetdragdrop");
const QString kPaletteMime = QString::fromLatin1(PaletteDragPayload::mimeType);

// The cue table with its drag handlers and prepared payload in reach.
class ProbeTable : public TableauCue
{
public:
    using TableauCue::dragEnterEvent;
    using TableauCue::dragMoveEvent;
    using TableauCue::dropEvent;
    using TableauCue::m_dragData;
};

// Turns a letter of the test strings into a clip or column kind. Letters without a case of their
// own give Stop, which is how "S" makes a stop clip; a mistyped letter therefore becomes a stop
// clip without any error.
int kindOf(QChar letter)
{
    switch (letter.toLatin1()) {
    case 'A':
        return Utility::Audio;
    case 'V':
        return Utility::Video;
    case 'L':
        return Utility::Light;
    case 'F':
        return Utility::LightFx;
    default:
        return Utility::Stop;
    }
}

// "r,c" cells separated by blanks.
QList<QPoint> cellsOf(const QString &text)
{
    // Each QPoint holds the row in x and the column in y, the reverse of screen coordinates. "5,1"
    // becomes QPoint(5, 1), meaning row 5, column 1. A token needs its comma, since both parts are
    // read without a check.
    QList<QPoint> cells;
    for (const QString &token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(QLatin1Char(','));
        cells.append(QPoint(parts.at(0).toInt(), parts.at(1).toInt()));
    }
    return cells;
}

// A cue table rig whose table is a ProbeTable, with helpers to fill it, aim at a cell, build a
// payload and deliver a drop. Rows and columns in its strings are logical indexes.
struct DropRig : CueTableRig
{
    // Columns of the given kinds (letters of kindOf), rows scenes.
    DropRig(const QString &kinds, int rows)
    {
        // Puts the probe in place of a plain table before any column is built. The cast in probe()
        // is valid only because of this line.
        table = std::make_unique<ProbeTable>();
        table->setObjectName(QStringLiteral("tableCue"));
        table->setMixer(mixer.get());
        table->setTableMaster(master.get());
        // The height has to exceed that of the rows in use: some tests aim five pixels above the
        // bottom edge of the viewport and rely on hitting no scene there.
        table->resize(1600, 1200);
        QList<int> columns;
        for (QChar letter : kinds)
            columns.append(kindOf(letter));
        build(columns, rows);
        // Drops whatever building the table recorded, so that a test starts with an empty history.
        stack()->clear();
    }

    // An unchecked cast, valid as long as table still holds the ProbeTable made in the
    // constructor.
    ProbeTable &probe() const { return static_cast<ProbeTable &>(*table); }

    // Centre of a cell in viewport coordinates, the ones drop events carry. The cell has to exist
    // and be visible; for an invalid index the rectangle is empty and the point says nothing about
    // a cell.
    QPointF at(int row, int column) const
    {
        return QRectF(table->visualRect(table->model()->index(row, column))).center();
    }

    // "r,c,K,name" clips separated by blanks; outside the history.
    void furnish(const QString &clips)
    {
        // "0,1,S,s" makes a stop clip named s at row 0, column 1. Blanks and commas separate the
        // parts, so a name can contain neither. The new clip is used at once, so the cell must be
        // one that takes this kind.
        for (const QString &token : clips.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList parts = token.split(QLatin1Char(','));
            const int row = parts.at(0).toInt();
            const int column = parts.at(1).toInt();
            table->createClipAction(row, column, kindOf(parts.at(2).at(0)), QJsonObject());
            table->clipAt(row, column)->setName(parts.at(3));
        }
        // The clips were made through an action, so the history is emptied again; an undo in a
        // test then reverts the drop and not the setup.
        stack()->clear();
    }

    // Every clip as "r,c=name" in logical order.
    QString state() const
    {
        // Goes row by row, then column by column, so expected strings have to list their clips in
        // that order. Cells without a clip are left out, even if they hold a text, and a table
        // without clips gives an empty string.
        QStringList cells;
        for (int r = 0; r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c) {
                if (const QPointer<Clip> clip = table->clipAt(r, c))
                    cells << QStringLiteral("%1,%2=%3").arg(r).arg(c).arg(clip->name());
            }
        }
        return cells.join(QLatin1Char(' '));
    }

    // The payload a press would prepare for these cells (in this order).
    QByteArray payloadFor(const QList<QPoint> &cells, QPoint anchor) const
    {
        // Each entry carries its cell both as logical and as visual position, and the anchor is
        // given as visual position only. A drop places entries by their distance from the anchor:
        // cell (1,1) with anchor (0,0), dropped on (5,1), is bound for (6,2).
        QJsonArray entries;
        for (const QPoint &cell : cells) {
            // The key "colum" is part of the payload format and is spelled the same way in the
            // hand-written payloads of hasDraggedClips_data.
            QJsonObject entry{{"row", cell.x()},
                              {"colum", cell.y()},
                              {"visualrow", table->visualRow(cell.x())},
                              {"visualcolumn", table->visualColumn(cell.y())},
                              {"columntype", Mixer::getColumnType(cell.y())}};
            // A cell gives its clip or, without one, its text. An empty cell still gets an entry,
            // with neither key, because the order of the entries matters to the drag decisions.
            if (const QPointer<Clip> clip = table->clipAt(cell.x(), cell.y())) {
                QJsonObject saved;
                clip->save(saved);
                entry.insert("clip", saved);
            } else if (const QTableWidgetItem *item = table->item(cell.x(), cell.y())) {
                if (!item->text().isEmpty())
                    entry.insert("item", QJsonObject{{"text", item->text()}});
            }
            entries.append(entry);
        }
        const QJsonObject payload{{"clipsArray", entries},
                                  {"visualrow", table->visualRow(anchor.x())},
                                  {"visualcolumn", table->visualColumn(anchor.y())}};
        return QJsonDocument(payload).toJson(QJsonDocument::Compact);
    }

    // Sends one drop at the centre of a cell straight to the handler and returns whether it was
    // accepted. The optional action receives what the handler settled on, which is how a copy is
    // told from a move.
    bool drop(const QMimeData &mime, int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              Qt::DropAction *action = nullptr) const
    {
        // A QDropEvent starts out ignored, so an accepted event means that the handler took it.
        // Both copy and move are offered, leaving the choice to the handler.
        QDropEvent event(at(row, column), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, modifiers);
        probe().dropEvent(&event);
        if (action)
            *action = event.dropAction();
        return event.isAccepted();
    }

    // Collects the ids in a set, which swallows duplicates: if a copy kept the id of its source,
    // the set would be smaller than the number of clips. An empty table passes.
    bool clipIdsUnique() const
    {
        QSet<QUuid> ids;
        int count = 0;
        for (int r = 0; r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c) {
                if (const QPointer<Clip> clip = table->clipAt(r, c)) {
                    ids.insert(clip->id());
                    ++count;
                }
            }
        }
        return ids.size() == count;
    }
};

// The caller owns the returned object; the tests hold it in a unique_ptr.
QMimeData *clipMime(const QByteArray &payload)
{
    auto *mime = new QMimeData;
    mime->setData(kClipMime, payload);
    return mime;
}

// The type is fixed to "color"; the handling of other types is covered by readPalettePayload.
QByteArray paletteJson(const QString &uuid, const QString &name)
{
    return QJsonDocument(QJsonObject{{"paletteUuid", uuid}, {"paletteName", name}, {"paletteType", "color"}})
        .toJson(QJsonDocument::Compact);
}

// Names are separated by blanks, so a file name here cannot contain one. Building the URLs does
// not touch the disk, and the files need not exist.
QList<QUrl> urlsOf(const QString &folder, const QString &names)
{
    QList<QUrl> urls;
    for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        urls.append(QUrl::fromLocalFile(folder + QLatin1Char('/') + name));
    return urls;
}

} // namespace

// Test data columns are carried in QVariant, so types used with addColumn and QFETCH have to be
// known to the meta type system.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)
Q_DECLARE_METATYPE(Qt::DropAction)

class TestCueDragDrop : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the kinds are registered before the first
    // rig creates a clip.
    void initTestCase() { registerCueKinds(); }

    // A dragged block: placed by offset from its anchor, one undo step that
    // brings back exactly the table as it was, and a redo that gives the
    // drop again.
    void clipBlockDrop_data()
    {
        // clips fills the table, cells and anchor make the payload, target is the cell under the
        // drop, and expected is what state() returns afterwards. The QPoint values are row first,
        // then column.
        QTest::addColumn<QString>("clips");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QPoint>("anchor");
        QTest::addColumn<QPoint>("target");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("expected");

        // Columns: audio, audio, audio, video; eight scenes.
        const QString block = QStringLiteral("0,0,A,a 0,1,A,b 1,0,A,c 1,1,A,d");
        const QString blockCells = QStringLiteral("0,0 0,1 1,0 1,1");
        const QString column = QStringLiteral("0,0,A,a 1,0,A,b 2,0,A,c");
        const auto none = Qt::KeyboardModifiers(Qt::NoModifier);

        QTest::newRow("2x2 moved onto (5,1)") << block << blockCells << QPoint(0, 0) << QPoint(5, 1) << none
                                              << "5,1=a 5,2=b 6,1=c 6,2=d";
        // Control alone turns the move into a copy, so the four sources stay where they were next
        // to their copies.
        QTest::newRow("Control copies") << block << blockCells << QPoint(0, 0) << QPoint(5, 1)
                                        << Qt::KeyboardModifiers(Qt::ControlModifier)
                                        << "0,0=a 0,1=b 1,0=c 1,1=d 5,1=a 5,2=b 6,1=c 6,2=d";
        // The modifiers have to be exactly Control for a copy; with Shift added the block moves as
        // it does without any key.
        QTest::newRow("Control with Shift moves") << block << blockCells << QPoint(0, 0) << QPoint(5, 1)
                                                  << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
                                                  << "5,1=a 5,2=b 6,1=c 6,2=d";
        // The grabbed cell lands on the target and the rest keeps its distance to it. With anchor
        // (1,1) and target (6,2), a from (0,0) goes to (5,1).
        QTest::newRow("anchored bottom right") << block << blockCells << QPoint(1, 1) << QPoint(6, 2) << none
                                               << "5,1=a 5,2=b 6,1=c 6,2=d";
        // Row 7 is the last of eight. a and b reach it, while c and d would need row 8 and so keep
        // their old cells; the block is split rather than refused.
        QTest::newRow("entries beyond the last row stay") << block << blockCells << QPoint(0, 0) << QPoint(7, 1)
                                                          << none << "1,0=c 1,1=d 7,1=a 7,2=b";
        // Source and target overlap: a goes to row 1, where b still sits, and b to row 2, where c
        // sits. A drop that wrote cell by cell without taking the sources out first would lose b
        // and c.
        QTest::newRow("column of three down by one") << column << "0,0 1,0 2,0" << QPoint(0, 0) << QPoint(1, 0)
                                                     << none << "1,0=a 2,0=b 3,0=c";
        // The same overlap in the other direction, so that a fixed order of processing the entries
        // cannot pass both rows by luck.
        QTest::newRow("column of three up by one") << "2,0,A,a 3,0,A,b 4,0,A,c" << "2,0 3,0 4,0" << QPoint(2, 0)
                                                   << QPoint(1, 0) << none << "1,0=a 2,0=b 3,0=c";
        // Only (1,1) is both source and target: d leaves it for (2,2) and a takes it.
        QTest::newRow("2x2 moved diagonally by one") << block << blockCells << QPoint(0, 0) << QPoint(1, 1) << none
                                                     << "1,1=a 1,2=b 2,1=c 2,2=d";
        // A copy leaves only the source cells that the block does not cover. Row 0 keeps a, while
        // rows 1 to 3 receive a, b and c, so b and c remain only as their copies.
        QTest::newRow("copy of a column over itself")
            << column << "0,0 1,0 2,0" << QPoint(0, 0) << QPoint(1, 0) << Qt::KeyboardModifiers(Qt::ControlModifier)
            << "0,0=a 1,0=a 2,0=b 3,0=c";
        // Everything shifts one column to the right, and column 3 is video. The stop clip s may go
        // there, the audio clip y may not and stays at (1,2), and x takes the cell that s has
        // left.
        QTest::newRow("stop clip into the video column, audio clip refused there")
            << "0,1,A,x 0,2,S,s 1,2,A,y" << "0,1 0,2 1,2" << QPoint(0, 1) << QPoint(0, 2) << none
            << "0,2=x 0,3=s 1,2=y";
        // s is bound for (3,0), where the audio clip z sits, and stays at home instead of
        // replacing it. a is judged by itself and moves from (0,1) to (3,1).
        QTest::newRow("stop clip kept off an audio clip") << "0,0,S,s 3,0,A,z 0,1,A,a" << "0,0 0,1" << QPoint(0, 0)
                                                         << QPoint(3, 0) << none << "0,0=s 3,0=z 3,1=a";
        // The refusal runs backwards through the block. t cannot replace x at (0,3) and stays at
        // (0,2), so s cannot go there and stays at (0,1), which in turn keeps a at (0,0).
        QTest::newRow("a kept stop clip keeps its cell from the rest of the block")
            << "0,0,A,a 0,1,S,s 0,2,S,t 0,3,V,x" << "0,0 0,1 0,2" << QPoint(0, 0) << QPoint(0, 1) << none
            << "0,0=a 0,1=s 0,2=t 0,3=x";
        // An audio clip may normally replace what lies on its target, but not a clip of its own
        // block that had to stay: v holds back s, and s holds back a.
        QTest::newRow("a kept stop clip is not replaced by the clip behind it")
            << "0,1,A,a 0,2,S,s 0,3,V,v" << "0,1 0,2" << QPoint(0, 1) << QPoint(0, 2) << none
            << "0,1=a 0,2=s 0,3=v";
        // The counterpart to the stop clip cases: a dragged audio clip takes the cell, and z is
        // gone until the drop is undone.
        QTest::newRow("occupied target replaced") << "0,0,A,a 4,0,A,z" << "0,0" << QPoint(0, 0) << QPoint(4, 0)
                                                  << none << "4,0=a";
    }

    void clipBlockDrop()
    {
        QFETCH(QString, clips);
        QFETCH(QString, cells);
        QFETCH(QPoint, anchor);
        QFETCH(QPoint, target);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, expected);

        DropRig rig(QStringLiteral("AAAV"), 8);
        rig.furnish(clips);
        // The JSON of the whole rig is compared after undo and redo, which covers more than the
        // names and positions in state().
        const QJsonObject before = rig.json();
        const std::unique_ptr<QMimeData> mime(clipMime(rig.payloadFor(cellsOf(cells), anchor)));

        Qt::DropAction action = Qt::IgnoreAction;
        QVERIFY(rig.drop(*mime, target.x(), target.y(), modifiers, &action));
        QCOMPARE(action, modifiers == Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
        QCOMPARE(rig.state(), expected);
        // Matters most for the copies, which have to receive ids of their own while their sources
        // remain in the table.
        QVERIFY(rig.clipIdsUnique());
        const QJsonObject after = rig.json();

        // One entry for the whole block, even in the rows where no clip can leave its cell: the
        // drop is accepted there as well and still records its step.
        QCOMPARE(rig.stack()->count(), 1);
        QCOMPARE(rig.stack()->text(0), QStringLiteral("Drag and Drop"));
        rig.stack()->undo();
        COMPARE_JSON(rig.json(), before);
        rig.stack()->redo();
        COMPARE_JSON(rig.json(), after);
    }

    // The payload as the press on the table prepares it drives the drop.
    void pressedBlockDrops()
    {
        DropRig rig(QStringLiteral("AAAV"), 8);
        rig.table->show();
        // Mouse events go to the viewport by position, so the window has to be shown and laid out
        // before the press.
        QVERIFY(QTest::qWaitForWindowExposed(rig.table.get()));
        rig.furnish(QStringLiteral("0,0,A,a 0,1,A,b 1,0,A,c 1,1,A,d"));
        // Selects three of the four cells. The press with Control below adds (0,0) to them and
        // makes it the anchor; a press without Control would normally replace the selection.
        for (const QPoint &cell : {QPoint(0, 1), QPoint(1, 0), QPoint(1, 1)})
            rig.table->selectionModel()->select(rig.table->model()->index(cell.x(), cell.y()),
                                                QItemSelectionModel::Select);
        const QPoint press = rig.at(0, 0).toPoint();
        QTest::mousePress(rig.table->viewport(), Qt::LeftButton, Qt::ControlModifier, press);
        QTest::mouseRelease(rig.table->viewport(), Qt::LeftButton, Qt::ControlModifier, press);
        // The payload is prepared by the press and can still be read after the release, so no real
        // drag has to be started.
        const std::unique_ptr<QMimeData> mime(clipMime(rig.probe().m_dragData));
        QVERIFY(rig.table->hasDraggedClips(mime.get()));

        // Dropped without a modifier, so the block moves although the press itself was made with
        // Control. a was the pressed cell and therefore lands exactly on (5,1).
        QVERIFY(rig.drop(*mime, 5, 1));
        QCOMPARE(rig.state(), QStringLiteral("5,1=a 5,2=b 6,1=c 6,2=d"));
        // The sources are gone: the same payload is no drag any more.
        QVERIFY(!rig.table->hasDraggedClips(mime.get()));
        QVERIFY(!rig.drop(*mime, 2, 0));
    }

    // Cell texts travel with a moved block; a block moved over itself
    // keeps every text.
    void textsTravelWithTheBlock()
    {
        // The payload holds three cells: a clip at row 0 and the texts "one" and "two" at rows 1
        // and 2. Dropped one row lower, every target but the last is also a source.
        DropRig rig(QStringLiteral("AAAV"), 8);
        rig.furnish(QStringLiteral("0,0,A,a"));
        rig.table->item(1, 0)->setText(QStringLiteral("one"));
        rig.table->item(2, 0)->setText(QStringLiteral("two"));
        const std::unique_ptr<QMimeData> mime(clipMime(rig.payloadFor(cellsOf("0,0 1,0 2,0"), QPoint(0, 0))));
        QVERIFY(rig.drop(*mime, 1, 0));
        QCOMPARE(rig.state(), QStringLiteral("1,0=a"));
        // The clip now occupies row 1, whose old text must have moved on to row 2 rather than stay
        // behind under the clip. state() does not show texts, hence the separate checks.
        QCOMPARE(rig.table->item(1, 0)->text(), QString());
        QCOMPARE(rig.table->item(2, 0)->text(), QStringLiteral("one"));
        QCOMPARE(rig.table->item(3, 0)->text(), QStringLiteral("two"));
    }

    // What a drag moving over a column is offered.
    void dragMoveDecision_data()
    {
        // drag is a small notation read by the test: "clips:" with cells, "files:" with names, or
        // just "palette".
        QTest::addColumn<QString>("drag");
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<Qt::DropAction>("action");

        // Columns: audio, audio, video, light, light effect. An audio clip
        // at (0,0), a stop clip at (0,1); (2,x) are empty. The action
        // counts only where the drag is taken.
        const auto none = Qt::KeyboardModifiers(Qt::NoModifier);
        const auto control = Qt::KeyboardModifiers(Qt::ControlModifier);
        // The first entry of the payload decides. Both clip drags hold the same two clips; with
        // the audio clip in front the audio column takes them, with the stop clip in front it does
        // not.
        QTest::newRow("audio first over audio") << "clips:0,0 0,1" << 1 << none << true << Qt::MoveAction;
        QTest::newRow("audio first, Control") << "clips:0,0 0,1" << 1 << control << true << Qt::CopyAction;
        QTest::newRow("audio first over video") << "clips:0,0 0,1" << 2 << none << false << Qt::IgnoreAction;
        QTest::newRow("stop first over audio") << "clips:0,1 0,0" << 0 << none << false << Qt::IgnoreAction;
        // An empty first cell refuses the drag even though the second entry is an audio clip that
        // would fit the column.
        QTest::newRow("empty cell first") << "clips:2,0 0,0" << 0 << none << false << Qt::IgnoreAction;
        QTest::newRow("only empty cells") << "clips:2,0 2,1" << 0 << none << false << Qt::IgnoreAction;
        QTest::newRow("palette over light") << "palette" << 3 << none << true << Qt::CopyAction;
        QTest::newRow("palette over light effect") << "palette" << 4 << none << false << Qt::IgnoreAction;
        QTest::newRow("palette over audio") << "palette" << 0 << none << false << Qt::IgnoreAction;
        QTest::newRow("wav over audio") << "files:a.wav" << 0 << none << true << Qt::CopyAction;
        QTest::newRow("wav over video") << "files:a.wav" << 2 << none << false << Qt::IgnoreAction;
        QTest::newRow("txt over video") << "files:notes.txt" << 2 << none << true << Qt::CopyAction;
        // One fitting file is enough, wherever it stands in the list: b.mp4 does not suit the
        // audio column, a.wav does.
        QTest::newRow("a fitting file further in the list") << "files:b.mp4 a.wav" << 1 << none << true
                                                            << Qt::CopyAction;
    }

    void dragMoveDecision()
    {
        QFETCH(QString, drag);
        QFETCH(int, column);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, accepted);
        QFETCH(Qt::DropAction, action);

        DropRig rig(QStringLiteral("AAVLF"), 3);
        rig.furnish(QStringLiteral("0,0,A,a 0,1,S,s"));
        QMimeData mime;
        // Splits at the first colon: "clips:0,0 0,1" gives "clips" and "0,0 0,1". "palette" has no
        // colon and leaves the rest empty.
        const QString kind = drag.section(QLatin1Char(':'), 0, 0);
        const QString rest = drag.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("clips"))
            mime.setData(kClipMime, rig.payloadFor(cellsOf(rest), cellsOf(rest).first()));
        else if (kind == QLatin1String("palette"))
            mime.setData(kPaletteMime, paletteJson(QStringLiteral("p-1"), QStringLiteral("Warm")));
        else
            mime.setUrls(urlsOf(QStringLiteral("/media"), rest));

        // Aimed at row 1, which holds no clip, so the answer depends on the column and the payload
        // and not on an occupied cell.
        QDragMoveEvent event(rig.at(1, column).toPoint(), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                             modifiers);
        rig.probe().dragMoveEvent(&event);
        QCOMPARE(event.isAccepted(), accepted);
        if (accepted)
            QCOMPARE(event.dropAction(), action);
    }

    // SHOW mode takes nothing; EDIT mode lets the three kinds enter.
    void enterAndShowMode_data()
    {
        QTest::addColumn<QString>("drag");
        QTest::addColumn<bool>("entersInEdit");
        QTest::newRow("clips") << "clips" << true;
        QTest::newRow("files") << "files" << true;
        QTest::newRow("palette") << "palette" << true;
        QTest::newRow("plain text") << "text" << false;
    }

    void enterAndShowMode()
    {
        QFETCH(QString, drag);
        QFETCH(bool, entersInEdit);

        DropRig rig(QStringLiteral("AL"), 3);
        rig.furnish(QStringLiteral("0,0,A,a"));
        QMimeData mime;
        if (drag == QLatin1String("clips"))
            mime.setData(kClipMime, rig.payloadFor({QPoint(0, 0)}, QPoint(0, 0)));
        else if (drag == QLatin1String("files"))
            mime.setUrls(urlsOf(QStringLiteral("/media"), QStringLiteral("a.wav")));
        else if (drag == QLatin1String("palette"))
            mime.setData(kPaletteMime, paletteJson(QStringLiteral("p-1"), QStringLiteral("Warm")));
        else
            mime.setText(QStringLiteral("words"));
        // Each payload is aimed at a column that would take it, the palette at the light column
        // and the others at the audio column. A refusal in SHOW mode then cannot come from an
        // unsuitable column.
        const int column = drag == QLatin1String("palette") ? 1 : 0;

        QDragEnterEvent enter(rig.at(1, column).toPoint(), Qt::CopyAction | Qt::MoveAction, &mime,
                              Qt::LeftButton, Qt::NoModifier);
        rig.probe().dragEnterEvent(&enter);
        QCOMPARE(enter.isAccepted(), entersInEdit);

        // The mode is switched on the same rig with the same data, so the mode is the only thing
        // that differs from the first event.
        rig.table->setCueMode(TableauCue::ShowMode);
        QDragEnterEvent enterShow(rig.at(1, column).toPoint(), Qt::CopyAction | Qt::MoveAction, &mime,
                                  Qt::LeftButton, Qt::NoModifier);
        rig.probe().dragEnterEvent(&enterShow);
        QVERIFY(!enterShow.isAccepted());
        QDragMoveEvent move(rig.at(1, column).toPoint(), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                            Qt::NoModifier);
        // Accepted beforehand, so the handler has to withdraw the acceptance itself; an event it
        // merely left alone would fail the check.
        move.accept();
        rig.probe().dragMoveEvent(&move);
        QVERIFY(!move.isAccepted());
        QVERIFY(!rig.drop(mime, 1, column));
        QCOMPARE(rig.state(), QStringLiteral("0,0=a"));
        // A refused drop in SHOW mode must not leave an empty step in the history.
        QCOMPARE(rig.stack()->count(), 0);
    }

    // Three real audio files dropped on the last scene, or on a table
    // without scenes: the scenes they need are added to both tables, and
    // scenes and clips are one undo step.
    void filesFillScenesFromTheDropRow_data()
    {
        // A dropRow of -1 stands for a point that lies on no scene, as there is none to aim at
        // when rows is 0.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("dropRow");
        QTest::newRow("on the last of 9 scenes") << 9 << 8;
        QTest::newRow("on a table without scenes") << 0 << -1;
    }

    void filesFillScenesFromTheDropRow()
    {
        QFETCH(int, rows);
        QFETCH(int, dropRow);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QStringList names{QStringLiteral("one.wav"), QStringLiteral("two.wav"), QStringLiteral("three.wav")};
        for (const QString &name : names) {
            // A tenth of a second of mono sound: 4410 samples at 44100 Hz.
            const auto samples =
                AudioTestFiles::makeShorts(4410, 1, [](int f, int) { return 0.2 * std::sin(f * 0.05); });
            QVERIFY(AudioTestFiles::writeShorts(dir.filePath(name), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
                                                samples));
        }
        DropRig rig(QStringLiteral("AV"), rows);
        QMimeData mime;
        mime.setUrls(urlsOf(dir.path(), names.join(QLatin1Char(' '))));

        // Without a scene there is no cell to take the centre of, so the point is built by hand:
        // ten pixels into column 0 and five above the bottom of the viewport.
        QDropEvent event(dropRow >= 0 ? rig.at(dropRow, 0)
                                      : QPointF(rig.table->columnViewportPosition(0) + 10,
                                                rig.table->viewport()->height() - 5),
                         Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        rig.probe().dropEvent(&event);
        QVERIFY(event.isAccepted());
        QCOMPARE(event.dropAction(), Qt::CopyAction);
        // The first file goes to the drop row and each further one to the next scene. Dropped on
        // row 8 of 9, three files need rows 8 to 10, so the table grows to 11; an empty table
        // grows to 3.
        const int first = dropRow >= 0 ? dropRow : rows;
        const int after = first + int(names.size());
        // Run after the drop and again after the redo, so both have to give the same result. The
        // master table must have the same number of rows as the cue table each time.
        auto check = [&] {
            QCOMPARE(rig.table->rowCount(), after);
            QCOMPARE(rig.master->rowCount(), after);
            for (int i = 0; i < names.size(); ++i) {
                // The files follow one another in visual order, so the position is translated to a
                // logical row before the clip is looked up.
                const int row = rig.table->verticalHeader()->logicalIndex(first + i);
                const QPointer<Clip> clip = rig.table->clipAt(row, 0);
                QVERIFY(clip);
                QCOMPARE(clip->type(), int(Utility::Audio));
                QCOMPARE(clip->filepath(), dir.filePath(names.at(i)));
                QCOMPARE(clip->name(), names.at(i));
            }
        };
        check();

        QCOMPARE(rig.stack()->count(), 1);
        rig.stack()->undo();
        QCOMPARE(rig.state(), QString());
        // The single undo takes away the added scenes along with the clips, in both tables.
        QCOMPARE(rig.table->rowCount(), rows);
        QCOMPARE(rig.master->rowCount(), rows);
        // The redo gives the scenes back, and the clips with their files and
        // names.
        rig.stack()->redo();
        check();
        QCOMPARE(rig.stack()->count(), 1);
    }

    // Files dropped below the last scene, or on a table with no scene at
    // all, start a new scene; a block of clips there is refused.
    void filesBelowTheScenesMakeTheirScene()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto samples = AudioTestFiles::makeShorts(4410, 1, [](int, int) { return 0.2; });
        QVERIFY(AudioTestFiles::writeShorts(dir.filePath(QStringLiteral("a.wav")), SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                            44100, 1, samples));
        QMimeData mime;
        mime.setUrls(urlsOf(dir.path(), QStringLiteral("a.wav")));
        // Zero rows is the table without any scene, two rows the free area below existing ones.
        // Both must gain exactly one scene.
        for (const int rows : {0, 2}) {
            DropRig rig(QStringLiteral("AV"), rows);
            const qreal x = rig.table->columnViewportPosition(0) + 10;
            QDropEvent event(QPointF(x, rig.table->viewport()->height() - 5), Qt::CopyAction, &mime, Qt::LeftButton,
                             Qt::NoModifier);
            // Makes sure that the point really lies below the last scene; otherwise the drop would
            // test an ordinary cell.
            QCOMPARE(rig.table->rowAt(int(event.position().y())), -1);
            rig.probe().dropEvent(&event);
            QVERIFY(event.isAccepted());
            QCOMPARE(rig.table->rowCount(), rows + 1);
            QCOMPARE(rig.master->rowCount(), rows + 1);
            // The new scene is the last one in visual order, at position rows, whatever its
            // logical index is.
            const QPointer<Clip> clip = rig.table->clipAt(rig.table->verticalHeader()->logicalIndex(rows), 0);
            QVERIFY(clip);
            QCOMPARE(clip->filepath(), dir.filePath(QStringLiteral("a.wav")));

            QMimeData block;
            block.setData(kClipMime, rig.payloadFor({QPoint(0, 0)}, QPoint(0, 0)));
            QDropEvent below(QPointF(x, rig.table->viewport()->height() - 5), Qt::MoveAction, &block,
                             Qt::LeftButton, Qt::NoModifier);
            // Dropped at the same distance from the bottom edge as the file. The row count
            // afterwards shows that the refused block has not added a scene either.
            rig.probe().dropEvent(&below);
            QVERIFY(!below.isAccepted());
            QCOMPARE(rig.table->rowCount(), rows + 1);
        }
    }

    // Which files become clips, and where.
    void fileKinds_data()
    {
        QTest::addColumn<QString>("files");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("expected");
        // Columns: audio, video; dropped on scene 2.
        QTest::newRow("txt on a video column") << "notes.txt" << 1 << true << "2,1=notes.txt";
        QTest::newRow("video file on an audio column") << "clip.mp4" << 0 << false << "";
        // clip.mp4 is skipped without using up a scene, so a.wav starts on the drop row 2 and
        // b.wav follows on 3.
        QTest::newRow("only fitting files take scenes") << "clip.mp4 a.wav b.wav" << 0 << true << "2,0=a.wav 3,0=b.wav";
        QTest::newRow("wav on a video column") << "a.wav" << 1 << false << "";
    }

    void fileKinds()
    {
        QFETCH(QString, files);
        QFETCH(int, column);
        QFETCH(bool, accepted);
        QFETCH(QString, expected);

        DropRig rig(QStringLiteral("AV"), 5);
        QMimeData mime;
        mime.setUrls(urlsOf(QStringLiteral("/media"), files));
        QCOMPARE(rig.drop(mime, 2, column), accepted);
        QCOMPARE(rig.state(), expected);
        // The fitting files find room in the five scenes, two of them reaching only row 3, so no
        // scene may be added.
        QCOMPARE(rig.table->rowCount(), 5);
        if (accepted) {
            const QPointer<Clip> clip = rig.table->clipAt(2, column);
            QCOMPARE(clip->filepath(), QStringLiteral("/media/") + clip->name());
        }
    }

    void paletteDrop_data()
    {
        // An empty warning marks a drop that succeeds; the test derives the expected acceptance
        // from it. In the other rows the text has to match the logged line exactly, column number
        // included.
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("expected");
        // Columns: audio, light, light effect.
        QTest::newRow("named palette on light") << paletteJson("p-1", "Warm") << 1 << "" << "1,1=Warm";
        QTest::newRow("unnamed palette takes its uuid") << paletteJson("p-1", "") << 1 << "" << "1,1=p-1";
        QTest::newRow("on audio") << paletteJson("p-1", "Warm") << 0
                                  << "[Light] Palette dropped on non-light column 0" << "";
        // A light effect column is a kind of its own and refuses a palette just as an audio column
        // does.
        QTest::newRow("on light effect") << paletteJson("p-1", "Warm") << 2
                                         << "[Light] Palette dropped on non-light column 2" << "";
        QTest::newRow("empty uuid") << paletteJson("", "Warm") << 1 << "[Light] Invalid palette drag payload" << "";
        QTest::newRow("not JSON") << QByteArray("{palette") << 1 << "[Light] Invalid palette drag payload" << "";
    }

    void paletteDrop()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, column);
        QFETCH(QString, warning);
        QFETCH(QString, expected);

        DropRig rig(QStringLiteral("ALF"), 3);
        QMimeData mime;
        mime.setData(kPaletteMime, payload);
        LogCapture log;
        Qt::DropAction action = Qt::IgnoreAction;
        const bool accepted = rig.drop(mime, 1, column, Qt::NoModifier, &action);
        // The whole list is compared, so an accepted palette must log no warning at all and a
        // refused one exactly this one.
        QCOMPARE(log.warnings(), warning.isEmpty() ? QStringList() : QStringList{warning});
        QCOMPARE(accepted, warning.isEmpty());
        QCOMPARE(rig.state(), expected);
        // Stands before the early return on purpose of covering both outcomes: a refused palette
        // also has to leave one entry on the stack, unlike a drop in SHOW mode.
        QCOMPARE(rig.stack()->count(), 1);
        if (!accepted)
            return;
        QCOMPARE(action, Qt::CopyAction);
        // The cast gives null if the cell is empty or holds another kind of clip, so the check
        // after it covers both.
        const auto *clip = qobject_cast<ClipLight *>(rig.table->clipAt(1, column).data());
        QVERIFY(clip);
        QCOMPARE(clip->linkedPaletteId(), QStringLiteral("p-1"));
        QCOMPARE(clip->cueSource(), int(ClipLight::LinkedPalette));
        // A light clip has no media file; the drop gives it this fixed text as its path.
        QCOMPARE(clip->filepath(), QStringLiteral("lumiere"));
        rig.stack()->undo();
        QCOMPARE(rig.state(), QString());
    }

    void readPalettePayload_data()
    {
        // In the rows that cannot be read, name and type hold the starting values of the test,
        // "untouched" and -5, because a failed read must not write to its outputs.
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        using Orvalis::Light::LightPaletteType;
        QTest::newRow("colour palette")
            << QJsonObject{{"paletteUuid", "u"}, {"paletteName", "Warm"}, {"paletteType", "Color"}} << true << "Warm"
            << int(LightPaletteType::Color);
        // Only the uuid is required. A missing name is read as empty, and a type that is not known
        // becomes Custom instead of making the read fail.
        QTest::newRow("unknown type") << QJsonObject{{"paletteUuid", "u"}, {"paletteType", "smoke"}} << true << ""
                                      << int(LightPaletteType::Custom);
        QTest::newRow("empty uuid") << QJsonObject{{"paletteUuid", ""}, {"paletteName", "Warm"}} << false << "untouched"
                                    << -5;
        // A number is not converted to text; it counts as no uuid.
        QTest::newRow("uuid not a text") << QJsonObject{{"paletteUuid", 12}} << false << "untouched" << -5;
    }

    void readPalettePayload()
    {
        QFETCH(QJsonObject, payload);
        QFETCH(bool, read);
        QFETCH(QString, name);
        QFETCH(int, type);
        // Values that no row produces by a successful read, so an output that was not written can
        // be told from one that was.
        QString uuid = QStringLiteral("untouched");
        QString readName = QStringLiteral("untouched");
        int readType = -5;
        QCOMPARE(Orvalis::Light::readPaletteDragPayload(payload, &uuid, &readName, &readType), read);
        QCOMPARE(uuid, read ? QStringLiteral("u") : QStringLiteral("untouched"));
        QCOMPARE(readName, name);
        QCOMPARE(readType, type);
        // Outputs may be left out.
        QCOMPARE(Orvalis::Light::readPaletteDragPayload(payload, nullptr, nullptr, nullptr), read);
    }

    void localPathFromUrl_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("path");
        QTest::newRow("local file") << QUrl::fromLocalFile("/show/a b.wav") << "/show/a b.wav";
        // The escapes are decoded as UTF-8: %20 becomes a blank, and the two bytes %C3%A9 become
        // the single letter é.
        QTest::newRow("encoded file URL") << QUrl("file:///show/a%20b%C3%A9.wav")
                                          << QString::fromUtf8("/show/a bé.wav");
        // A remote URL keeps its scheme and host and is only decoded, so the result is not a path
        // on the disk.
        QTest::newRow("remote URL decoded") << QUrl("http://host/a%20b.wav") << "http://host/a b.wav";
        QTest::newRow("relative") << QUrl("media/a.wav") << "media/a.wav";
        QTest::newRow("empty") << QUrl() << "";
    }

    void localPathFromUrl()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, path);
        QCOMPARE(TableauCue::localPathFromUrl(url), path);
    }

    void hasDraggedClips_data()
    {
        // An empty format stands for a null pointer in place of MIME data.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("expected");
        // A clip at (0,0) of a 3 x 2 table.
        const QString clip = QStringLiteral("orvalis/widgetdragdrop");
        QTest::newRow("no MIME data") << "" << QByteArray() << false;
        QTest::newRow("other format") << "text/plain" << QByteArray(R"({"clipsArray":[{"row":0,"colum":0,"clip":{}}]})")
                                      << false;
        QTest::newRow("not JSON") << clip << QByteArray("[[") << false;
        QTest::newRow("no array") << clip << QByteArray(R"({"visualrow":0})") << false;
        QTest::newRow("array of another type") << clip << QByteArray(R"({"clipsArray":{}})") << false;
        QTest::newRow("empty array") << clip << QByteArray(R"({"clipsArray":[]})") << false;
        // The payload claims a clip at (1,0), but the table has none there. The answer depends on
        // the table as it is now, which is why a payload goes stale once its clips have moved.
        QTest::newRow("entry naming an empty cell")
            << clip << QByteArray(R"({"clipsArray":[{"row":1,"colum":0,"clip":{"type":2}}]})") << false;
        QTest::newRow("entry outside the table")
            << clip << QByteArray(R"({"clipsArray":[{"row":9,"colum":0,"clip":{"type":2}}]})") << false;
        // Row 0 does hold a clip in column 0, so this case fails if a missing column is quietly
        // read as 0.
        QTest::newRow("entry without column")
            << clip << QByteArray(R"({"clipsArray":[{"row":0,"clip":{"type":2}}]})") << false;
        // The cell named here holds a clip, so the refusal can only come from "clip" being a
        // number instead of an object.
        QTest::newRow("clip not an object")
            << clip << QByteArray(R"({"clipsArray":[{"row":0,"colum":0,"clip":2}]})") << false;
        // One valid entry is enough and need not come first; the entry before it names an empty
        // cell and carries no clip.
        QTest::newRow("second entry names the clip")
            << clip << QByteArray(R"({"clipsArray":[{"row":1,"colum":1},{"row":0,"colum":0,"clip":{"type":2}}]})")
            << true;
    }

    void hasDraggedClips()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, data);
        QFETCH(bool, expected);
        DropRig rig(QStringLiteral("AA"), 3);
        rig.furnish(QStringLiteral("0,0,A,a"));
        QMimeData mime;
        // An empty format gets a harmless placeholder here, as the object is then not passed on at
        // all.
        mime.setData(format.isEmpty() ? QStringLiteral("text/plain") : format, data);
        QCOMPARE(rig.table->hasDraggedClips(format.isEmpty() ? nullptr : &mime), expected);
    }
};

// The test class is declared in a source file and uses Q_OBJECT, so the moc output has to be
// included after it.
ORV_TEST_MAIN(TestCueDragDrop)
#include "tst_cuedragdrop.moc"
