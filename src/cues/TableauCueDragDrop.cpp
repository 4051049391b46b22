// Drag and drop on the cue table: blocks of clips dragged inside the table,
// light palettes and media files dropped onto it. Every drop is one undo
// step.

#include "cues/TableauCue.h"

#include "base/Logging.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/TableMaster.h"
#include "cues/commands/CueUndo.h"
#include "tracks/Mixer.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMimeData>
#include <QSet>
#include <QUrl>

namespace {

// The payload is a JSON object: "clipsArray" holds the entries, while "visualrow" and
// "visualcolumn" name the visual cell of the block that lands under the pointer.
const QString kClipMime = QStringLiteral("orvalis/widgetdragdrop");

// The palette drag installed by the program; no MIME type: none.
QString &paletteMime()
{
    // Returned by reference so that setPaletteDragReader can assign through it; it stays empty
    // until then.
    static QString mime;
    return mime;
}
TableauCue::PaletteDragReader paletteReader = nullptr;

bool hasPalette(const QMimeData *mime)
{
    // dropPalette calls the reader without a null test of its own, so this check must come before
    // it.
    return paletteReader && !paletteMime().isEmpty() && mime->hasFormat(paletteMime());
}

QJsonObject payloadOf(const QByteArray &data)
{
    // Bytes that are not a JSON object give an empty object, so callers find no entries rather
    // than an error.
    return QJsonDocument::fromJson(data).object();
}

// True at the first entry whose "clip" is an object and whose cell
// ("row", "colum") still holds a clip.
bool namesLiveClip(const TableauCue &table, const QByteArray &data)
{
    const QJsonArray entries = payloadOf(data).value(QStringLiteral("clipsArray")).toArray();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        if (!entry.value(QStringLiteral("clip")).isObject())
            continue;
        // These are logical indexes, unlike the visual ones actionClipDrop works from. A missing
        // key becomes -1, so it is not mistaken for row or column 0. The key is spelled "colum" in
        // the payload.
        const int row = entry.value(QStringLiteral("row")).toInt(-1);
        const int column = entry.value(QStringLiteral("colum")).toInt(-1);
        if (table.hasClipAt(row, column))
            return true;
    }
    return false;
}

// Shares a bit with the column's type flag; a suffix of no media kind (-1)
// fits every column.
bool fitsColumn(int columnType, const QUrl &url)
{
    const QString suffix = QFileInfo(TableauCue::localPathFromUrl(url)).suffix();
    return (Utility::typeFromSuffix(suffix) & columnType) != 0;
}

bool isLightColumn(int columnType)
{
    // The sign is tested first because a negative number has its high bits set: -1 & Light would
    // be non-zero and pass for a light column.
    return columnType >= 0 && (columnType & Utility::Light);
}

int logicalRowAt(const TableauCue &table, int visual)
{
    // The header answers -1 for a position outside the table; callers test for that before using
    // the row.
    return table.verticalHeader()->logicalIndex(visual);
}

int logicalColumnAt(const TableauCue &table, int visual)
{
    return table.horizontalHeader()->logicalIndex(visual);
}

// One file per scene from the drop row on (its visual place; rowCount()
// for a new scene at the end), adding scenes at the end as needed, each
// through the undo stack; answers the number of files placed.
int dropFiles(TableauCue &table, const QList<QUrl> &urls, int base, int column)
{
    const int columnType = Mixer::getColumnType(column);
    int placed = 0;
    for (const QUrl &url : urls) {
        const QString path = TableauCue::localPathFromUrl(url);
        const QFileInfo info(path);
        // A file that does not fit is passed over without using up a scene: of three files dropped
        // at visual row 4 with the second unfit, the others go to rows 4 and 5.
        if (!(Utility::typeFromSuffix(info.suffix()) & columnType))
            continue;
        // The base is at most rowCount() and each file placed moves on by one row, so adding a
        // single scene is enough to reach this position.
        const int visual = base + placed;
        if (visual >= table.rowCount()) {
            // A scene made for a file is part of the drop's undo step.
            table.addSceneCmd(table.rowCount(), -1, QJsonObject());
            // If the command added no row, there is nowhere left to put this file or the following
            // ones.
            if (visual >= table.rowCount())
                break;
        }
        // Files follow the order of the rows on screen, but the clip calls take logical rows, and
        // the two differ once a scene has been moved.
        const int target = logicalRowAt(table, visual);
        if (target < 0)
            break;
        table.createClipAction(target, column, columnType, QJsonObject());
        if (const QPointer<Clip> clip = table.clipAt(target, column)) {
            clip->setFilepath(path);
            clip->setName(info.fileName());
        }
        table.update();
        ++placed;
    }
    return placed;
}

// A light clip linked to the dropped palette; false when the drop is refused.
bool dropPalette(TableauCue &table, const QMimeData *mime, int row, int column)
{
    QString uuid;
    QString name;
    int paletteType = 0;
    const QJsonObject payload = payloadOf(mime->data(paletteMime()));
    if (!paletteReader(payload, &uuid, &name, &paletteType)) {
        qCWarning(lcLight) << "[Light] Invalid palette drag payload";
        return false;
    }
    if (!isLightColumn(Mixer::getColumnType(column))) {
        qCWarning(lcLight) << "[Light] Palette dropped on non-light column" << column;
        return false;
    }
    // A palette without a name is shown by its uuid, so the clip is not left with an empty label.
    const QString shown = name.isEmpty() ? uuid : name;
    const QJsonObject clipObject{{QStringLiteral("type"), int(Utility::Light)},
                                 {QStringLiteral("row"), row},
                                 {QStringLiteral("column"), column},
                                 {QStringLiteral("name"), shown},
                                 {QStringLiteral("filepath"), QStringLiteral("lumiere")},
                                 {QStringLiteral("lightCueSource"), QStringLiteral("linkedPalette")},
                                 {QStringLiteral("linkedPaletteId"), uuid},
                                 {QStringLiteral("lightCue"), QJsonObject()}};
    table.createClipAction(row, column, Utility::Light, clipObject);
    if (const QPointer<Clip> clip = table.clipAt(row, column))
        clip->setName(shown);
    qCDebug(lcUi) << "Palette dropped on light track" << uuid << name << "row" << row << "column" << column;
    return true;
}

// Logical indexes. The default of -1 fails the inside() test of actionClipDrop, so a cell that was
// never set is dropped there.
struct Cell
{
    int row = -1;
    int column = -1;
};

qint64 keyOf(const Cell &cell)
{
    // Row in the high 32 bits, column in the low ones: row 2, column 3 gives 2 * 4294967296 + 3 =
    // 8589934595. The unsigned cast keeps a negative column from spreading its sign over the row
    // bits.
    return (qint64(cell.row) << 32) | quint32(cell.column);
}

struct TextPlacement
{
    Cell source;
    Cell target;
    QString text;
};

// One clip of the block on its way from source to target. The type is the target column's, or Stop
// for a stop clip, and the JSON is held here so that the source cell can be emptied before the
// clip is made again.
struct ClipPlacement
{
    Cell source;
    Cell target;
    int type = 0;
    QJsonObject clip;
};

} // namespace

bool TableauCue::hasDraggedClips(const QMimeData *mime) const
{
    if (!mime || !mime->hasFormat(kClipMime))
        return false;
    return namesLiveClip(*this, mime->data(kClipMime));
}

QString TableauCue::localPathFromUrl(const QUrl &url)
{
    if (url.isLocalFile())
        return QFileInfo(url.toLocalFile()).filePath();
    const QString text = QUrl::fromPercentEncoding(url.toEncoded(QUrl::PreferLocalFile));
    if (text.startsWith(QLatin1String("file://")))
        return QUrl(text).toLocalFile();
    return text;
}

void TableauCue::setPaletteDragReader(const QString &mimeType, PaletteDragReader reader)
{
    // Type and reader are replaced together; an empty type or a null reader makes hasPalette
    // answer false, which turns palette drops off.
    paletteMime() = mimeType;
    paletteReader = reader;
}

void TableauCue::startDrag(Qt::DropActions)
{
    if (!isCueEditMode() || m_dragData.isEmpty())
        return;
    // The drag data was filled earlier, so its cells are looked up again before the drag starts.
    // The actions passed in are not used: copy and move are both offered, and the drop settles
    // which one applies.
    if (namesLiveClip(*this, m_dragData))
        DefaultTable::startDrag(Qt::CopyAction | Qt::MoveAction);
}

void TableauCue::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event)
        return;
    const QMimeData *mime = event->mimeData();
    if (!isCueEditMode() || !mime) {
        event->ignore();
        return;
    }
    // Entering only asks whether the kind of payload is known. Whether it suits the column under
    // the pointer is decided on each move.
    if (mime->hasUrls() || hasDraggedClips(mime) || hasPalette(mime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TableauCue::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event)
        return;
    const QMimeData *mime = event->mimeData();
    if (!isCueEditMode() || !mime) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    const int column = columnAt(at.x());
    // Sent with true on each move, even where the drop is then refused; dropEvent sends the same
    // signals with false.
    emit scrollTabX(at.x(), true);
    emit scrollTabY(at.y(), true);
    const int columnType = Mixer::getColumnType(column);

    // Tested before the URLs, so a drag carrying both formats is judged as a palette here.
    if (hasPalette(mime)) {
        if (column >= 0 && isLightColumn(columnType)) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    if (mime->hasUrls()) {
        if (column >= 0) {
            const QList<QUrl> urls = mime->urls();
            for (const QUrl &url : urls) {
                // One fitting file is enough to accept the drag, since dropFiles skips those that
                // do not fit.
                if (fitsColumn(columnType, url)) {
                    event->setDropAction(Qt::CopyAction);
                    event->accept();
                    return;
                }
            }
        }
        event->ignore();
        return;
    }
    if (!mime->hasFormat(kClipMime))
        return;
    if (!hasDraggedClips(mime)) {
        event->ignore();
        return;
    }
    // Only the first entry decides, whatever the others hold.
    const QJsonArray entries = payloadOf(mime->data(kClipMime)).value(QStringLiteral("clipsArray")).toArray();
    // hasDraggedClips has just found a live entry, so the array is not empty.
    const QJsonObject first = entries.first().toObject();
    const int type = first.value(QStringLiteral("clip")).toObject().value(QStringLiteral("type")).toInt(0);
    if (type == columnType) {
        event->setDropAction(event->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void TableauCue::dropEvent(QDropEvent *event)
{
    if (!event)
        return;
    const QMimeData *mime = event->mimeData();
    if (!isCueEditMode() || !mime) {
        event->ignore();
        return;
    }
    const bool palette = hasPalette(mime);
    const bool urls = mime->hasUrls();
    const bool clips = mime->hasFormat(kClipMime);
    if (!urls && !palette && !clips) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    emit scrollTabX(at.x(), false);
    emit scrollTabY(at.y(), false);
    const int row = rowAt(at.y());
    const int column = columnAt(at.x());
    // Files dropped below the last scene, or on a table without one, start
    // a new scene.
    const bool belowScenes = row < 0 && urls && !palette && !clips;
    // A column is needed in all cases, as it decides which kind of clip can be made; a missing row
    // is tolerated for files alone.
    if ((row < 0 && !belowScenes) || column < 0) {
        event->ignore();
        return;
    }

    // From here on each way out must pass through endMacro, or later edits would be gathered into
    // this undo step.
    CueUndo::beginMacro(tr("Drag and Drop"));
    if (urls) {
        // dropFiles counts in visual rows. Passing rowCount() names the place just after the last
        // scene, which makes it add one for the first fitting file.
        if (dropFiles(*this, mime->urls(), row < 0 ? rowCount() : visualRow(row), column) > 0) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
    if (palette) {
        if (!dropPalette(*this, mime, row, column)) {
            event->ignore();
            // The early return has to close the macro itself.
            CueUndo::endMacro();
            return;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    if (clips) {
        if (hasDraggedClips(mime)) {
            actionClipDrop(event);
            // A plain accept keeps the copy or move action that actionClipDrop has set;
            // acceptProposedAction would put the proposed one back.
            event->accept();
        } else {
            event->ignore();
        }
    }
    CueUndo::endMacro();
    update();
    // The cells are painted on the viewport, a widget of its own, so it is asked to repaint as
    // well.
    viewport()->update();
}

void TableauCue::actionClipDrop(QDropEvent *event)
{
    if (!event)
        return;
    if (!isCueEditMode() || !hasDraggedClips(event->mimeData())) {
        event->ignore();
        return;
    }
    const QJsonObject payload = payloadOf(event->mimeData()->data(kClipMime));
    const QJsonArray entries = payload.value(QStringLiteral("clipsArray")).toArray();
    const int anchorRow = payload.value(QStringLiteral("visualrow")).toInt();
    const int anchorColumn = payload.value(QStringLiteral("visualcolumn")).toInt();

    const bool copy = event->modifiers() == Qt::ControlModifier;
    event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);

    const QPoint at = event->position().toPoint();
    const int dropRow = rowAt(at.y());
    const int dropColumn = columnAt(at.x());
    // A pointer outside the cells keeps -1, which leaves the targets unset below, so no entry is
    // placed.
    const int baseRow = dropRow < 0 ? -1 : visualRow(dropRow);
    const int baseColumn = dropColumn < 0 ? -1 : visualColumn(dropColumn);

    auto inside = [this](const Cell &cell) {
        return cell.row >= 0 && cell.row < rowCount() && cell.column >= 0 && cell.column < columnCount();
    };

    // Everything is read before anything changes, so that a block moved
    // over itself loses nothing.
    QList<TextPlacement> texts;
    QList<ClipPlacement> placements;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const int u = entry.value(QStringLiteral("visualrow")).toInt(-1);
        const int g = entry.value(QStringLiteral("visualcolumn")).toInt(-1);
        // The block is laid out by what the user sees, so positions are read as visual and turned
        // into logical cells here, after any rows or columns have been moved.
        const Cell source{logicalRowAt(*this, u), logicalColumnAt(*this, g)};
        Cell target;
        // The offset from the anchor is kept: with the anchor at visual row 2, an entry from row 4
        // dropped at row 5 goes to 5 + 4 - 2 = 7.
        if (baseRow >= 0 && baseColumn >= 0)
            target = Cell{logicalRowAt(*this, baseRow + u - anchorRow),
                          logicalColumnAt(*this, baseColumn + g - anchorColumn)};
        // An entry that would land past an edge is left out, and its source is then not emptied
        // either.
        if (!inside(source) || !inside(target))
            continue;

        if (entry.contains(QStringLiteral("item"))) {
            const QJsonObject text = entry.value(QStringLiteral("item")).toObject();
            texts.append(TextPlacement{source, target, text.value(QStringLiteral("text")).toString()});
        }
        if (!entry.contains(QStringLiteral("clip")))
            continue;
        QJsonObject clip = entry.value(QStringLiteral("clip")).toObject();
        const int type = clip.value(QStringLiteral("type")).toInt();
        const int targetType = Mixer::getColumnType(target.column);
        // A stop clip may go to a column of any kind; other clips need a column of exactly their
        // own type.
        if (type != Utility::Stop && type != targetType)
            continue;
        if (type != Utility::Stop)
            qCDebug(lcUi) << "virtual void TableauCue::actionClipDrop(QDropEvent*)" << event->dropAction();
        // A copy is a clip of its own.
        if (copy)
            clip.remove(QStringLiteral("ID"));
        placements.append(ClipPlacement{source, target, type == Utility::Stop ? int(Utility::Stop) : targetType, clip});
    }

    // Sources are emptied before the targets are written. With texts moving from rows 1 and 2 to
    // rows 2 and 3, clearing afterwards would wipe the text just put in row 2.
    if (!copy) {
        for (const TextPlacement &placement : std::as_const(texts)) {
            if (QTableWidgetItem *sourceItem = item(placement.source.row, placement.source.column))
                sourceItem->setText(QString());
        }
    }
    for (const TextPlacement &placement : std::as_const(texts)) {
        if (QTableWidgetItem *targetItem = item(placement.target.row, placement.target.column))
            targetItem->setText(placement.text);
    }

    // A stop clip never replaces another kind of clip: one aimed at a cell
    // that keeps such a clip stays where it is rather than being lost. A
    // moved clip that stays keeps its cell: nothing of the block lands on it,
    // and what would have stays too, until nothing changes.
    QSet<qint64> staying;
    // Repeats because one refusal can cause another. Say a clip moves from row 1 to 2 and a stop
    // clip from row 2 to 3, where a sound clip sits. The first pass refuses the stop, so row 2
    // stays filled; the second refuses the clip aimed at row 2; the third removes nothing and ends
    // the loop. Each repeat follows a removal, so it cannot run forever.
    for (bool changed = true; changed;) {
        changed = false;
        // Rebuilt on each pass, since a placement removed in the last one no longer frees its
        // cell.
        QSet<qint64> leaving;
        if (!copy) {
            for (const ClipPlacement &placement : std::as_const(placements))
                leaving.insert(keyOf(placement.source));
        }
        const qsizetype removed = placements.removeIf([&](const ClipPlacement &placement) {
            const Cell &target = placement.target;
            // A cell whose clip is itself moving away counts as free. For a copy nothing leaves,
            // so the clip in the target cell counts as staying.
            const bool refusedStop = placement.type == Utility::Stop && hasClipAt(target.row, target.column)
                                     && !(clipTypeAt(target.row, target.column) & Utility::Stop)
                                     && !leaving.contains(keyOf(target));
            if (!refusedStop && !staying.contains(keyOf(target)))
                return false;
            if (!copy)
                staying.insert(keyOf(placement.source));
            return true;
        });
        // A copy needs one pass: its sources remain whatever happens, so a refused stop blocks no
        // other placement.
        changed = removed > 0 && !copy;
    }

    // All sources go before any target is filled. In a block shifted by one row, a cell can be the
    // target of one clip and the source of the next, and deleting later would remove the newly
    // placed clip.
    if (!copy) {
        for (const ClipPlacement &placement : std::as_const(placements))
            deleteClipAction(placement.source.row, placement.source.column);
    }
    for (const ClipPlacement &placement : std::as_const(placements))
        createClipAction(placement.target.row, placement.target.column, placement.type, placement.clip);
}
