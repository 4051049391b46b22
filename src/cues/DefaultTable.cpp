/*
 * Keeps a grid whose cells are empty, hold a live clip, or hold only the JSON of a clip still to
 * be made. During a load createClip files JSON; materialize builds the clip when a look-up wants
 * it or the view comes near. Live clips far from the view are parked under a hidden widget until
 * materializeVisibleClips puts them back. Both records, m_pending and m_live, are keyed by logical
 * cell and shifted when rows or columns come or go. Edits run as CueUndo commands, and saving
 * writes waiting clips from their JSON.
 */
#include "cues/DefaultTable.h"

#include "base/FadeDefaults.h"
#include "base/Logging.h"
#include "core/Factory.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/ClipTimeInput.h"
#include "cues/ClipVideo.h"
#include "cues/CueGridState.h"
#include "cues/HeaderView.h"
#include "cues/commands/ChangeTimeCommand.h"
#include "cues/commands/CreateClipCommand.h"
#include "cues/commands/CueUndo.h"
#include "cues/commands/DeleteClipCommand.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace {

const char kDragMime[] = "orvalis/widgetdragdrop";

// One maker serves the whole process, so every table opens the same window. It is built on first
// use and can be set before a table exists.
DefaultTable::TimeInputMaker &timeInputMaker()
{
    static DefaultTable::TimeInputMaker maker;
    return maker;
}

// A present JSON number as an int; fallback otherwise.
int intOf(const QJsonValue &value, int fallback = 0)
{
    // A number with a fraction, such as 2.5, gives the fallback too, because toInt refuses it.
    return value.isDouble() ? value.toInt(fallback) : fallback;
}

} // namespace

DefaultTable::DefaultTable(QWidget *parent)
    : QTableWidget(parent)
{
    setRowCount(0);
    setColumnCount(0);
    setUpdatesEnabled(true);
    setAutoScroll(true);
    setAutoScrollMargin(0);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // The table takes ownership of the prototype and clones it for items it creates itself. Items
    // made through centredItem share its alignment but not these colours.
    auto *prototype = centredItem();
    const QPalette palette = Utility::tablePalette();
    prototype->setBackground(palette.brush(QPalette::Window));
    prototype->setForeground(palette.brush(QPalette::WindowText));
    setItemPrototype(prototype);

    setCornerButtonEnabled(false);

    const QSize screen = referenceScreenSize();

    m_verticalHeader = new HeaderView(Qt::Vertical, this);
    setVerticalHeader(m_verticalHeader);
    m_verticalHeader->setSectionsMovable(true);
    m_verticalHeader->setSectionsClickable(true);
    m_verticalHeader->setSectionResizeMode(QHeaderView::Interactive);
    m_verticalHeader->setDefaultAlignment(Qt::AlignCenter);
    m_verticalHeader->setMinimumSectionSize(20);
    // A sixteenth of the screen height, but not below the minimum section size: 1080 gives 67
    // pixels. Columns take a fourteenth of the width, so 1920 gives 137.
    m_verticalHeader->setDefaultSectionSize(std::max(20, screen.height() / 16));

    m_horizontalHeader = new HeaderView(Qt::Horizontal, this);
    setHorizontalHeader(m_horizontalHeader);
    m_horizontalHeader->setSectionsClickable(true);
    m_horizontalHeader->setSectionsMovable(true);
    m_horizontalHeader->setSectionResizeMode(QHeaderView::Interactive);
    m_horizontalHeader->setHighlightSections(true);
    m_horizontalHeader->setDefaultAlignment(Qt::AlignCenter);
    m_horizontalHeader->setStretchLastSection(false);
    m_horizontalHeader->setMinimumSectionSize(20);
    m_horizontalHeader->setDefaultSectionSize(std::max(20, screen.width() / 14));

    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setSortingEnabled(false);
    setDefaultDropAction(Qt::MoveAction);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(false);

    connect(this, &QTableWidget::cellClicked, this, &DefaultTable::cellCliked);
    // Inserting or removing rows and columns shifts the logical indexes of
    // the cells after them: their clips learn their new coordinates.
    QAbstractItemModel *grid = model();
    // shiftPending has to run first: renumberClips reads each clip's new place from the keys of
    // m_live, which are out of date until shifted. gridStructureChanged comes last and so finds
    // records and clips in agreement.
    connect(grid, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        shiftPending(true, first, last, true);
        renumberClips(first, 0);
        gridStructureChanged();
    });
    connect(grid, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        shiftPending(true, first, last, false);
        renumberClips(first, 0);
        gridStructureChanged();
    });
    connect(grid, &QAbstractItemModel::columnsInserted, this, [this](const QModelIndex &, int first, int last) {
        shiftPending(false, first, last, true);
        renumberClips(0, first);
        gridStructureChanged();
    });
    connect(grid, &QAbstractItemModel::columnsRemoved, this, [this](const QModelIndex &, int first, int last) {
        shiftPending(false, first, last, false);
        renumberClips(0, first);
        gridStructureChanged();
    });
    // Anything that moves cells makes the items' recorded places stale.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                        &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(grid, signal, this, [this] { ++m_gridChanges; });
    for (auto signal : {&QAbstractItemModel::rowsMoved, &QAbstractItemModel::columnsMoved})
        connect(grid, signal, this, [this] { ++m_gridChanges; });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &DefaultTable::setHorizontalScrool);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DefaultTable::setVerticalScrool);

    update();
    activateWindow();
    setCurrentCell(0, 1);

    setFactory(new Factory(this));
}

DefaultTable::~DefaultTable() = default;

// Takes each item of the row out and sets it back in the same cell, which makes the item record
// its place afresh. m_gridChanges counts the changes that move cells, and m_rowItemsPlacedAt holds
// the count at which a row was last done, so a second call does nothing until the grid changes.
// The stamps do not travel with their rows, which is no problem: a change that moves rows raises
// the counter and makes the old stamps stale.
void DefaultTable::refreshItemPlaces(int row)
{
    // A load adds column after column, each moving every cell: the places
    // are set again when rows are restyled after it.
    if (row < 0 || row >= rowCount() || isLoading())
        return;
    if (m_rowItemsPlacedAt.size() < size_t(rowCount()))
        m_rowItemsPlacedAt.resize(size_t(rowCount()), 0);
    quint64 &placedAt = m_rowItemsPlacedAt[size_t(row)];
    if (placedAt == m_gridChanges)
        return;
    placedAt = m_gridChanges;
    // Nothing shown changes: the view and the item signals need not hear of it.
    const QSignalBlocker quiet(model());
    for (int column = 0, columns = columnCount(); column < columns; ++column) {
        if (QTableWidgetItem *cell = takeItem(row, column))
            setItem(row, column, cell);
    }
}

int DefaultTable::activeRow()
{
    return CueGridState::activeRow();
}

int DefaultTable::presetRowIndex()
{
    return CueGridState::presetRowIndex();
}

bool DefaultTable::isTimeVisible()
{
    return CueGridState::isTimeVisible();
}

void DefaultTable::setTimeInputMaker(TimeInputMaker maker)
{
    timeInputMaker() = std::move(maker);
}

// Tries the size recorded in Utility, then the primary screen, then a fixed 1280 by 720, so that
// row and column sizes can be worked out even when no screen is known.
QSize DefaultTable::referenceScreenSize()
{
    const QSize recorded = Utility::screenSize();
    if (recorded.isValid() && !recorded.isEmpty())
        return recorded;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->size();
    return QSize(1280, 720);
}

// A 24th of the screen height with a floor of 16 pixels: 1080 gives 45, 408 gives 17 and 400 gives
// 16. The result is raised to the clip's own minimum height if that is larger.
int DefaultTable::sceneRowHeight()
{
    const int screenHeight = referenceScreenSize().height();
    const int fromScreen = screenHeight < 408 ? 16 : screenHeight / 24;
    return std::max(fromScreen, Clip::minimumCellHeight());
}

// The names go to the factory as they stand, so they must match what it can create. The match is
// on the exact value, although other code tests types with a bit mask. An unknown value gives an
// empty name, which callers take as a type that cannot become a clip.
QString DefaultTable::clipClassName(int type)
{
    switch (type) {
    case Utility::Stop:
        return QStringLiteral("ClipStop");
    case Utility::Audio:
        return QStringLiteral("ClipAudio");
    case Utility::Light:
        return QStringLiteral("ClipLight");
    case Utility::Midi:
        return QStringLiteral("ClipMidi");
    case Utility::Master:
        return QStringLiteral("ClipMaster");
    case Utility::Autom:
        return QStringLiteral("ClipAutom");
    case Utility::LightFx:
        return QStringLiteral("ClipLightFx");
    case Utility::Video:
        return QStringLiteral("ClipVideo");
    case Utility::Osc:
        return QStringLiteral("ClipOsc");
    default:
        return QString();
    }
}

// A look-up with a side effect: a waiting clip is made here, which builds a widget and emits
// clipCreated. Code that needs only the presence or the type of a clip can call hasClipAt or
// clipTypeAt, which leave it waiting.
QPointer<Clip> DefaultTable::clipAt(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    if (!m_pending.isEmpty() && m_pending.contains(cellKey(row, column)))
        return QPointer<Clip>(const_cast<DefaultTable *>(this)->materialize(row, column));
    return QPointer<Clip>(liveClipAt(row, column));
}

// A clip deleted outside removeClipWidget leaves a null QPointer in m_live, which is skipped.
// Waiting clips are not made and so are missing from the list; allClips is the call that makes
// them.
QList<Clip *> DefaultTable::liveClips() const
{
    QList<Clip *> clips;
    clips.reserve(m_live.size());
    for (const QPointer<Clip> &clip : m_live) {
        if (clip)
            clips.append(clip.data());
    }
    return clips;
}

Clip *DefaultTable::liveClipAt(int row, int column) const
{
    // The grid's own record of its clips: the view's lookup of a cell
    // widget costs microseconds once thousands of cells hold one.
    if (m_live.isEmpty() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    // A cell without an entry yields a null QPointer, so the result is simply null.
    return m_live.value(cellKey(row, column)).data();
}

// Answers for waiting clips without making them. That part needs no bounds check, because
// createClip files only cells inside the grid.
bool DefaultTable::hasClipAt(int row, int column) const
{
    if (m_pending.contains(cellKey(row, column)))
        return true;
    return liveClipAt(row, column) != nullptr;
}

// The JSON comes back as it was read, so its row and column can be out of date once rows or
// columns were inserted before it; waitingClipJson corrects a copy. An empty object means that
// nothing waits in the cell.
QJsonObject DefaultTable::waitingClipAt(int row, int column) const
{
    const auto waiting = m_pending.constFind(cellKey(row, column));
    return waiting == m_pending.constEnd() ? QJsonObject() : waiting->json;
}

// Reads the type without building a waiting clip; 0 stands for a cell that has none.
int DefaultTable::clipTypeAt(int row, int column) const
{
    const auto waiting = m_pending.constFind(cellKey(row, column));
    if (waiting != m_pending.constEnd())
        return waiting->type;
    const Clip *clip = liveClipAt(row, column);
    return clip ? clip->type() : 0;
}

// Returns the live clip when nothing waits in the cell. Null is a possible answer, for an empty
// cell or when createClip could not build the clip.
Clip *DefaultTable::materialize(int row, int column)
{
    const auto it = m_pending.find(cellKey(row, column));
    if (it == m_pending.end())
        return liveClipAt(row, column);
    // The entry is copied and erased before createClip runs. Left in place, it would make the cell
    // look occupied, and createClip would delete it as a clip being replaced.
    const PendingClip pending = it.value();
    m_pending.erase(it);
    m_placementValid = false;
    // Made as any clip is made (the cue table styles it), even while a
    // load runs.
    ++m_materializing;
    // The raised counter takes createClip past its loading branch, which would otherwise file the
    // same JSON as waiting again.
    createClip(row, column, pending.type, pending.json);
    --m_materializing;
    return liveClipAt(row, column);
}

namespace {

// Cells of a keyed record after rows (or columns) first..last were
// inserted or removed: later cells move, removed ones drop out.
template<typename Value>
QHash<qint64, Value> shiftedCells(const QHash<qint64, Value> &cells, bool rows, int first, int last, bool inserted)
{
    // Keys hold the row in the upper 32 bits and the column in the lower 32. Inserting rows 1 to 2
    // sends a cell of row 3 to row 5 and leaves row 0 alone; removing rows 1 to 2 sends row 3 to
    // row 1 and drops the cells of rows 1 and 2. The result goes into a new hash, because a
    // changed key could meet one that has not moved yet.
    const int count = last - first + 1;
    QHash<qint64, Value> moved;
    moved.reserve(cells.size());
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        int row = int(it.key() >> 32);
        int column = int(quint32(it.key() & 0xffffffff));
        int &index = rows ? row : column;
        if (inserted) {
            if (index >= first)
                index += count;
        } else {
            if (index >= first && index <= last)
                continue;
            if (index > last)
                index -= count;
        }
        moved.insert((qint64(row) << 32) | quint32(column), it.value());
    }
    return moved;
}

} // namespace

// Runs after the model has changed, so for appended rows last equals the new rowCount minus 1. The
// early return then saves copying both hashes for each row or column added at the end.
void DefaultTable::shiftPending(bool rows, int first, int last, bool inserted)
{
    // Rows or columns added at the end move no cell.
    if (inserted && last == (rows ? rowCount() : columnCount()) - 1)
        return;
    m_placementValid = false;
    if (!m_pending.isEmpty())
        m_pending = shiftedCells(m_pending, rows, first, last, inserted);
    if (!m_live.isEmpty())
        m_live = shiftedCells(m_live, rows, first, last, inserted);
}

// Gives the cells in view as a rectangle of visual indexes, x for columns and y for rows, widened
// by one cell on each side within the grid. Columns 3 to 8 and rows 10 to 20 in view give columns
// 2 to 9 and rows 9 to 21. A hidden or empty table gives a null rectangle.
QRect DefaultTable::viewCellRange() const
{
    if (!isVisible() || rowCount() == 0 || columnCount() == 0)
        return {};
    const QRect area = viewport()->rect();
    int firstRow = m_verticalHeader->visualIndexAt(area.top());
    int lastRow = m_verticalHeader->visualIndexAt(area.bottom());
    int firstColumn = m_horizontalHeader->visualIndexAt(area.left());
    int lastColumn = m_horizontalHeader->visualIndexAt(area.right());
    // The header answers -1 where it has no section, as below the last row of a short table. The
    // range then runs to the edge of the grid.
    if (firstRow < 0)
        firstRow = 0;
    if (lastRow < 0)
        lastRow = rowCount() - 1;
    if (firstColumn < 0)
        firstColumn = 0;
    if (lastColumn < 0)
        lastColumn = columnCount() - 1;
    return QRect(QPoint(std::max(0, firstColumn - 1), std::max(0, firstRow - 1)),
                 QPoint(std::min(columnCount() - 1, lastColumn + 1), std::min(rowCount() - 1, lastRow + 1)));
}

// The block of placed cells is larger than the view and stays the same until the view leaves it,
// so small scrolls move no widget. A view of rows 9 to 21 is 13 rows high, which adds 6 rows above
// and below and gives rows 3 to 27, with two more columns left and right.
QRect DefaultTable::clipPlacementRange() const
{
    const QRect view = viewCellRange();
    if (view.isNull()) {
        m_keptRange = QRect();
        return {};
    }
    const QRect grid(0, 0, columnCount(), rowCount());
    // Rows or columns may have gone since the last call. The remembered block is cut to the grid,
    // because its cells are later looked up through the headers.
    m_keptRange &= grid;
    if (!m_keptRange.contains(view)) {
        // Half a view of rows beyond each edge.
        const int blockRows = std::max(2, view.height() / 2);
        constexpr int kBlockColumns = 2;
        m_keptRange = view.adjusted(-kBlockColumns, -blockRows, kBlockColumns, blockRows) & grid;
    }
    return m_keptRange;
}

// Takes logical indexes and compares visual ones, since the range describes the screen. A null
// range, the answer for a table that is not shown, accepts every cell.
bool DefaultTable::inPlacementRange(int row, int column, const QRect &range) const
{
    return range.isNull() || range.contains(visualColumn(column), visualRow(row));
}

// Moves a live clip under a hidden widget without destroying it, so its settings and connections
// survive. The holder is made on first use and is a child of the table, so parked clips are
// destroyed with the table.
void DefaultTable::parkClip(Clip *clip, int row, int column)
{
    if (clip->parentWidget() == viewport()) {
        // The view deletes a cell widget it lets go of: not this one.
        removeCellWidget(row, column);
        // removeCellWidget has just posted a deferred deletion of the clip. It has to be withdrawn
        // before the event loop runs again, or the clip would vanish and leave a null entry in
        // m_live.
        QCoreApplication::removePostedEvents(clip, QEvent::DeferredDelete);
    }
    if (!m_clipParking) {
        m_clipParking = new QWidget(this);
        m_clipParking->setObjectName(QStringLiteral("__clipParking"));
        m_clipParking->hide();
    }
    clip->setParent(m_clipParking);
}

// Requests made before the queued call has run are merged into that one call. m_placementValid is
// cleared in each case, so that scrollContentsBy does not trust the old block in the meantime.
void DefaultTable::schedulePlacement()
{
    m_placementValid = false;
    if (m_materializeScheduled)
        return;
    m_materializeScheduled = true;
    QMetaObject::invokeMethod(this, &DefaultTable::materializeVisibleClips, Qt::QueuedConnection);
}

// Makes the waiting clips inside the range, then compares where live clips sit with where they
// belong. What has to move is collected in two lists first, because parking and placing change the
// child lists being walked. The scheduled flag is cleared at the start, so that work done here can
// ask for a further pass.
void DefaultTable::materializeVisibleClips()
{
    m_materializeScheduled = false;
    if (rowCount() == 0 || columnCount() == 0)
        return;
    const QRect range = clipPlacementRange();
    // Not shown: nothing is in view, nothing waiting is made.
    if (!m_pending.isEmpty() && !range.isNull()) {
        for (int vr = range.top(); vr <= range.bottom(); ++vr) {
            // The range counts places on screen while the records use logical cells, so each place
            // is translated by the header first.
            const int row = m_verticalHeader->logicalIndex(vr);
            for (int vc = range.left(); vc <= range.right(); ++vc) {
                const int column = m_horizontalHeader->logicalIndex(vc);
                if (m_pending.contains(cellKey(row, column)))
                    materialize(row, column);
            }
        }
    }
    // Only the clips in the viewport and the cells in range are looked at:
    // a GO or a scroll costs what the view shows, not what the show holds.
    QList<qint64> toPlace;
    QList<qint64> toPark;
    bool fullScan = false;
    // Finds the key of a child widget; false for a widget that is not a clip. Clip::column is
    // called by its qualified name because a light clip overrides column with its track index,
    // which need not be the table column. If m_live holds something else under that key, the
    // clip's numbers cannot be relied on and the full scan takes over.
    auto cellOf = [this, &fullScan](const QObject *child, qint64 *key) {
        const auto *clip = qobject_cast<const Clip *>(child);
        if (!clip)
            return false;
        *key = cellKey(clip->row(), clip->Clip::column());
        if (m_live.value(*key).data() != clip)
            fullScan = true; // a clip whose cell numbers lag behind
        return !fullScan;
    };
    // Clips in the viewport but outside the range are to be parked. Parked clips are not children
    // of the viewport, so they cost nothing here.
    for (const QObject *child : viewport()->children()) {
        qint64 key = 0;
        if (cellOf(child, &key) && !inPlacementRange(int(key >> 32), int(quint32(key & 0xffffffff)), range))
            toPark.append(key);
    }
    // A table that is not shown accepts every cell, so the parked clips go back to theirs.
    if (range.isNull()) {
        if (m_clipParking) {
            for (const QObject *child : m_clipParking->children()) {
                qint64 key = 0;
                if (cellOf(child, &key))
                    toPlace.append(key);
            }
        }
    } else {
        // A live clip in range whose parent is not the viewport is parked, or was not placed yet,
        // and needs its cell.
        for (int vr = range.top(); vr <= range.bottom(); ++vr) {
            const int row = m_verticalHeader->logicalIndex(vr);
            for (int vc = range.left(); vc <= range.right(); ++vc) {
                const qint64 key = cellKey(row, m_horizontalHeader->logicalIndex(vc));
                const Clip *clip = m_live.value(key).data();
                if (clip && clip->parentWidget() != viewport())
                    toPlace.append(key);
            }
        }
    }
    // The partial lists may rest on outdated numbers and are thrown away. The keys of m_live name
    // the real cells, so each recorded clip is checked against its key, at a cost that grows with
    // the number of live clips.
    if (fullScan) {
        toPlace.clear();
        toPark.clear();
        for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
            const Clip *clip = it.value().data();
            if (!clip)
                continue;
            const bool inView = inPlacementRange(int(it.key() >> 32), int(quint32(it.key() & 0xffffffff)), range);
            const bool placed = clip->parentWidget() == viewport();
            if (inView && !placed)
                toPlace.append(it.key());
            else if (!inView && placed)
                toPark.append(it.key());
        }
    }
    for (qint64 key : std::as_const(toPark))
        parkClip(m_live.value(key).data(), int(key >> 32), int(quint32(key & 0xffffffff)));
    // setCellWidget makes the viewport the clip's parent again, and that parent is what tells
    // placed clips from parked ones.
    for (qint64 key : std::as_const(toPlace))
        setCellWidget(int(key >> 32), int(quint32(key & 0xffffffff)), m_live.value(key).data());
    // scrollContentsBy compares the range of a later scroll with this one to see whether it can
    // skip the pass.
    m_placedRange = range;
    m_placementValid = true;
}

void DefaultTable::scrollContentsBy(int dx, int dy)
{
    QTableWidget::scrollContentsBy(dx, dy);
    // The clips come with the scroll, not one paint later; a scroll that
    // stays inside the placed block has nothing to place.
    if (m_placementValid && !m_materializeScheduled && clipPlacementRange() == m_placedRange)
        return;
    materializeVisibleClips();
}

// The view comes here when its layout changes, for instance after a section was resized, which can
// bring other cells into view. The pass is only queued, so a run of layout updates costs one
// placement.
void DefaultTable::updateGeometries()
{
    QTableWidget::updateGeometries();
    if (!m_live.isEmpty() || !m_pending.isEmpty())
        schedulePlacement();
}

bool DefaultTable::viewportEvent(QEvent *event)
{
    // Waiting clips in view are made right after this paint.
    if (event->type() == QEvent::Paint && !m_pending.isEmpty())
        schedulePlacement();
    return QTableWidget::viewportEvent(event);
}

// Makes each waiting clip first, so the call can take long on a large table and emits clipCreated
// on the way. The result is sorted by row and then by column, as QMap orders its keys, and leaves
// out empty cells.
QMap<QPair<int, int>, QPointer<Clip>> DefaultTable::allClips()
{
    // The keys are copied because materialize erases entries from m_pending, which would upset a
    // loop over the hash itself.
    const QList<qint64> waiting = m_pending.keys();
    for (qint64 key : waiting)
        materialize(int(key >> 32), int(quint32(key & 0xffffffff)));
    QMap<QPair<int, int>, QPointer<Clip>> clips;
    const int rows = rowCount();
    const int columns = columnCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QPointer<Clip> clip = clipAt(r, c);
            if (!clip)
                continue;
            clip->setRow(r);
            clip->setColumn(c);
            clips.insert(qMakePair(r, c), clip);
        }
    }
    return clips;
}

QMap<QString, QPointer<QObject>> DefaultTable::getControlableParameters()
{
    return {};
}

void DefaultTable::setControlableParameters(const QString &, qreal)
{
}

// Joins the words with spaces and ends with CR LF, so callers can append one message after another
// without a separator.
QString DefaultTable::errorLine(const QStringList &parts)
{
    return parts.join(QLatin1Char(' ')) + QStringLiteral("\r\n");
}

QTableWidgetItem *DefaultTable::centredItem()
{
    auto *item = new QTableWidgetItem(QString());
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// Items that exist keep their text and look; only cells without one are filled.
void DefaultTable::fillMissingItems()
{
    const int rows = rowCount();
    const int columns = columnCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (!item(r, c))
                setItem(r, c, centredItem());
}

// Connects by signature text, so that slots declared in a subclass can be used: metaObject
// describes the actual object, not just this class. Since the connections are unique, calling this
// twice for a clip does not double its signals.
void DefaultTable::connectClip(Clip *clip)
{
    auto link = [this, clip](const char *signal, const char *slot) {
        // indexOfSlot expects the normalised form of a signature. A slot that the actual class
        // lacks is passed over without a connection warning.
        const QByteArray normalised = QMetaObject::normalizedSignature(slot);
        if (metaObject()->indexOfSlot(normalised.constData()) < 0)
            return;
        // The leading 2 and 1 are the codes that Qt's SIGNAL and SLOT macros put before a
        // signature; the text form of connect needs them.
        const QByteArray signalText = QByteArray("2") + signal;
        const QByteArray slotText = QByteArray("1") + normalised;
        connect(clip, signalText.constData(), this, slotText.constData(), Qt::UniqueConnection);
    };
    link("needPlay(QVariantHash,int,int,bool)", "play(QVariantHash,int,int,bool)");
    // The same signal means different things: from a stop cell it stops the whole column, from
    // another clip it goes to the plain stop slot.
    if (clip->type() == Utility::Stop)
        link("needStop(int,int,qreal,qreal)", "stopAllClipsOnColumn(int,int,qreal,qreal)");
    else
        link("needStop(int,int,qreal,qreal)", "stop(int,int,qreal,qreal)");
    link("stopOtherClip(int,int,qreal,qreal)", "stopOtherClip(int,int,qreal,qreal)");
    link("timeDoubleClicked()", "openTimeWindows()");
}

// Puts a clip of the given type into the cell and returns the JSON of the clip it replaced, or an
// empty object. Empty json asks for a new clip, which may take the fade defaults of its kind;
// otherwise the settings are loaded from it. During a load the JSON may only be filed, so a caller
// cannot count on liveClipAt afterwards.
QJsonObject DefaultTable::createClip(int row, int column, int type, QJsonObject json)
{
    QJsonObject replaced;
    if (column < 0 || column >= columnCount() || row < 0 || row >= rowCount())
        return replaced;
    if (!item(row, column))
        setItem(row, column, centredItem());

    const auto waiting = m_pending.constFind(cellKey(row, column));
    const bool isWaiting = waiting != m_pending.constEnd();
    const QPointer<Clip> existing = liveClipAt(row, column);
    // The waiting record already knows its type, so testing the cell does not build a widget.
    const int existingType = isWaiting ? waiting->type : (existing ? existing->type() : 0);
    // A Stop does not push out a clip of another kind, but it does replace another Stop.
    if (type == Utility::Stop && (isWaiting || existing) && !(existingType & Utility::Stop))
        return replaced;
    if (isWaiting || existing) {
        qWarning() << "[SceneGrid] occupied cell, replacing existing clip"
                   << "row=" << row << "column=" << column;
        replaced = deleteClip(row, column);
    }

    const QString className = clipClassName(type);
    if (className.isEmpty() || !factory())
        return replaced;
    // While loading, a clip with JSON is filed instead of built. Its media path is reported now,
    // because ClipVideo::load, which would report it, runs only when the clip is made. The
    // m_materializing test lets materialize get past this point during the same load.
    if (isLoading() && !m_materializing && !json.isEmpty()) {
        if (type == Utility::Video)
            ClipVideo::mediaPlaced(json.value(QStringLiteral("filepath")).toString());
        m_pending.insert(cellKey(row, column), PendingClip{type, json});
        m_placementValid = false;
        return replaced;
    }
    QObject *made = factory()->CreateObject(className, this);
    // The cast also gives null when the factory returns nothing or an object of another class.
    // Such an object is deleted here, and the cell stays without a clip.
    auto *clip = qobject_cast<Clip *>(made);
    if (!clip) {
        delete made;
        return replaced;
    }
    // Recorded before it is placed, so that liveClipAt already finds it when clipPlaced runs. A
    // clip outside the placement range goes straight to the parking widget.
    m_live.insert(cellKey(row, column), clip);
    m_placementValid = false;
    if (inPlacementRange(row, column, clipPlacementRange()))
        setCellWidget(row, column, clip);
    else
        parkClip(clip, row, column);
    settleNewWidgets();
    clipPlaced(clip, row, column);

    // Kinds with a fade domain of their own take the stored defaults, while Stop, Master, Midi and
    // Osc keep the times from their constructors. For a new light clip this overwrites the fades
    // of 50 set by ClipLight.
    if (json.isEmpty()) {
        FadeDomain domain = FadeDomain::General;
        switch (clip->type()) {
        case Utility::Audio:
            domain = FadeDomain::Audio;
            break;
        case Utility::Video:
            domain = FadeDomain::Video;
            break;
        case Utility::Light:
        case Utility::LightFx:
            domain = FadeDomain::Light;
            break;
        case Utility::Autom:
            domain = FadeDomain::Automation;
            break;
        default:
            break;
        }
        if (domain != FadeDomain::General) {
            const FadeDefaults defaults = readFadeDefaults(domain);
            clip->setIntime(defaults.fadeInMs);
            clip->setOuttime(defaults.fadeOutMs);
            clip->setDelayin(defaults.delayInMs);
            clip->setDelayout(defaults.delayOutMs);
        }
    } else {
        clip->load(json);
    }

    // Set after load, so that the real cell wins over a row or column found in the JSON.
    // materializeVisibleClips works out a clip's key from these two numbers.
    clip->setRow(row);
    clip->setColumn(column);
    clip->setTimeVisible(CueGridState::isTimeVisible());
    connectClip(clip);

    // Emitted last, when the clip is loaded, numbered and connected.
    emit clipCreated(clip);
    return replaced;
}

// Acts on every 64th clip only. The null receiver means that the pending requests of all objects
// are sent, not just those of the new clip.
void DefaultTable::settleNewWidgets()
{
    // Every new widget posts a polish request and its layout a layout
    // request; showing a widget scans the whole queue of posted events. A
    // queue grown by thousands of clips (a show being loaded) makes each
    // new clip slower than the last: it is emptied of these two kinds now
    // and then, which only does early what the event loop does anyway.
    if (++m_clipsSinceSettle < 64)
        return;
    m_clipsSinceSettle = 0;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Empties the cell, whether its clip is waiting or live, and writes the clip's JSON to saved
// unless that is null. No signal is emitted here; deleteClip adds those, while deleteScene does
// without.
void DefaultTable::removeClipWidget(int row, int column, QJsonObject *saved)
{
    const auto waiting = m_pending.find(cellKey(row, column));
    if (waiting != m_pending.end()) {
        if (saved)
            *saved = waitingClipJson(waiting->json, row, column);
        m_pending.erase(waiting);
        m_placementValid = false;
    }
    QPointer<Clip> clip = liveClipAt(row, column);
    while (clip) {
        if (saved)
            clip->save(*saved);
        // The entry goes only if it names the clip about to be deleted; one for another clip of
        // the column stays.
        const auto last = m_lastClipLunch.constFind(column);
        if (last != m_lastClipLunch.constEnd() && last.value() == clip)
            m_lastClipLunch.remove(column);
        // Taken out of the record before the deletion, so that the look-up at the end of the loop
        // finds the cell empty and the loop ends.
        m_live.remove(cellKey(row, column));
        m_placementValid = false;
        // A parked clip is not a cell widget, so the view has nothing to let go of. For a placed
        // one the view posts a deferred deletion, which Qt drops when the clip is deleted directly
        // below.
        if (clip->parentWidget() == viewport())
            removeCellWidget(row, column);
        delete clip.data();
        clip = liveClipAt(row, column);
    }
}

// Gives the JSON with the numbers of the cell the clip now waits in. A missing key compares
// unequal to any number and is therefore added.
QJsonObject DefaultTable::waitingClipJson(QJsonObject json, int row, int column)
{
    // Copied only when the cell moved since the clip was read.
    if (json.value(QStringLiteral("row")) != QJsonValue(row))
        json.insert(QStringLiteral("row"), row);
    if (json.value(QStringLiteral("column")) != QJsonValue(column))
        json.insert(QStringLiteral("column"), column);
    return json;
}

// Copies the cell in each key of m_live to its clip, from the given row and column onwards. Row
// changes pass (first, 0) and column changes (0, first), so clips before the change are left
// alone. Waiting clips need nothing here, as they get their numbers when they are made or saved.
void DefaultTable::renumberClips(int firstRow, int firstColumn)
{
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        const int row = int(it.key() >> 32);
        const int column = int(quint32(it.key() & 0xffffffff));
        if (it.value() && row >= firstRow && column >= firstColumn) {
            it.value()->setRow(row);
            it.value()->setColumn(column);
        }
    }
}

// Returns the deleted clip's JSON, from which it can be made again. The signals go out only if
// there was a clip, and after it is gone, so a receiver that looks up the cell finds it empty.
QJsonObject DefaultTable::deleteClip(int row, int column)
{
    QJsonObject saved;
    if (!hasClipAt(row, column))
        return saved;
    removeClipWidget(row, column, &saved);
    emit setEditClip({});
    emit clipDeleted(row, column);
    return saved;
}

void DefaultTable::removeLastClipLunch(int logicalindex)
{
    m_lastClipLunch.remove(logicalindex);
}

// Refuses a Stop over a clip of another kind before the command exists, so that no undo step is
// recorded for a change that createClip would decline.
void DefaultTable::createClipAction(int row, int column, int type, QJsonObject map)
{
    if (type == Utility::Stop && hasClipAt(row, column) && !(clipTypeAt(row, column) & Utility::Stop))
        return;
    auto *command = new CreateClipCommand(this, row, column, type, map);
    command->setText(tr("Create a clip"));
    CueUndo::push(command);
}

void DefaultTable::deleteClipAction(int row, int column)
{
    CueUndo::push(new DeleteClipCommand(this, row, column));
}

// Toggles Stop cells over the selection: an empty cell gets one, a Stop is deleted and other clips
// stay. The macro joins the commands into one undo step. The early returns stand before
// beginMacro, so that each macro opened is also closed.
void DefaultTable::createClipStopAction()
{
    if (!selectionModel())
        return;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    CueUndo::beginMacro(tr("Create Clips Stop"));
    for (const QModelIndex &index : selected) {
        const QPointer<Clip> clip = clipAt(index.row(), index.column());
        if (clip) {
            if (clip->type() & Utility::Stop)
                deleteClipAction(index.row(), index.column());
            continue;
        }
        auto *command = new CreateClipCommand(this, index.row(), index.column(), Utility::Stop, QJsonObject());
        command->setText(tr("Create a clip"));
        CueUndo::push(command);
    }
    CueUndo::endMacro();
}

// With five rows, 3 inserts before row 3, while 4, 5 and -1 append the new row as row 5. In
// insertScene 4 still inserts, and only 5 or a value outside the grid appends.
int DefaultTable::addScene(int row, int moveindex)
{
    // A row index of rowCount - 1 appends rather than inserting before the
    // last row.
    const int newRow = (row < 0 || row >= rowCount() - 1) ? rowCount() : row;
    return placeScene(newRow, moveindex, true);
}

int DefaultTable::insertScene(int row, int moveindex)
{
    const int newRow = (row < 0 || row > rowCount()) ? rowCount() : row;
    return placeScene(newRow, moveindex, false);
}

// Returns the logical index of the new row. A moveindex that names a place in the grid decides
// where the row is finally shown, overriding the move made just before; -1 leaves it where it is.
int DefaultTable::placeScene(int newRow, int moveindex, bool presetRule)
{
    insertRow(newRow);

    const int rows = rowCount();
    const int before = visualRow(newRow - 1);
    const int current = visualRow(newRow);
    // Moving a section first takes it out, which shifts those behind it. With the new row at place
    // 2 and its predecessor at 6, the predecessor slides to 5 and target 6 lies right below it.
    // With the new row at 9, nothing before it shifts and the target is 7.
    if (before > 0 && current > 0 && before < rows && current < rows)
        moveRow(newRow, current > before ? before + 1 : before);

    if (moveindex >= 0 && moveindex < rows)
        moveRow(newRow, moveindex);

    // If the preset is shown two places below the row before the new one, the row between them
    // becomes the preset, so that the next GO does not skip it. Only addScene asks for this.
    if (presetRule) {
        const int presetVisual = visualRow(CueGridState::presetRowIndex());
        if (presetVisual >= 0 && presetVisual == visualRow(newRow - 1) + 2)
            CueGridState::setPresetRow(m_verticalHeader->logicalIndex(presetVisual - 1));
    }

    const int columns = columnCount();
    for (int c = 0; c < columns; ++c)
        if (!item(newRow, c))
            setItem(newRow, c, centredItem());
    update();
    viewport()->update();
    return newRow;
}

// Returns the row's JSON, taken while its clips still exist. The clips are then removed without
// being saved again, and the row goes last, so that removing it from the model finds none of its
// clips left in the records.
QJsonObject DefaultTable::deleteScene(int row)
{
    QJsonObject saved;
    if (row < 0 || row >= rowCount())
        return saved;
    saveJsonRow(saved, row);
    const int columns = columnCount();
    for (int c = 0; c < columns; ++c)
        removeClipWidget(row, c, nullptr);

    // Read before removeRow, since afterwards the header no longer knows where the row was shown.
    const int removedVisual = visualRow(row);
    removeRow(row);

    auto follow = [this, removedVisual](int stored) {
        const int visual = visualRow(stored);
        if (visual > removedVisual)
            return m_verticalHeader->logicalIndex(visual - 1);
        return stored;
    };
    CueGridState::setActiveRow(follow(CueGridState::activeRow()));
    CueGridState::setPresetRow(follow(CueGridState::presetRowIndex()));

    update();
    viewport()->update();
    return saved;
}

// Changes the order on screen only: logical indexes, clip numbers and the keys of both records
// stay as they are. A visualindex of -1 means the last place, and other values outside the grid
// are ignored.
void DefaultTable::moveRow(int logicalindex, int visualindex)
{
    const int rows = rowCount();
    if (visualindex == -1)
        visualindex = rows - 1;
    const int from = visualRow(logicalindex);
    if (from < 0 || from >= rows || visualindex < 0 || visualindex >= rows)
        return;
    if (from != visualindex)
        m_verticalHeader->moveSection(from, visualindex);
    update();
    viewport()->update();
}

// The top row on screen is meant, whose logical index need not be 0 once rows have been moved.
void DefaultTable::resetPresetActiveRowToZero()
{
    const int top = m_verticalHeader->logicalIndex(0);
    CueGridState::setPresetRow(top);
    CueGridState::setActiveRow(top);
    viewport()->update();
}

// A valid current cell comes first, even if it is not part of the selection. Otherwise the answer
// is the selected cell with the highest row and, within it, the highest column; the sort is needed
// because selectedIndexes comes in no set order.
QModelIndex DefaultTable::lastSelectedCell()
{
    if (!selectionModel())
        return {};
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() >= 0 && current.column() >= 0 && model())
        return current;
    QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return {};
    std::sort(selected.begin(), selected.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    return selected.constLast();
}

// The point holds the row in x and the column in y, the reverse of the rectangles used for
// placement. Without a current or selected cell the last occupied one in logical order is taken,
// and (-1, -1) if there is none.
QPoint DefaultTable::nextInsertPosition()
{
    const QModelIndex last = lastSelectedCell();
    if (last.isValid())
        return QPoint(last.row(), last.column());
    for (int r = rowCount() - 1; r >= 0; --r)
        for (int c = columnCount() - 1; c >= 0; --c)
            if (isCellOccupied(r, c))
                return QPoint(r, c);
    return QPoint(-1, -1);
}

// A cell widget that is not a recorded clip occupies its cell too. Waiting clips count without
// being made.
bool DefaultTable::isCellOccupied(int row, int column)
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return false;
    if (hasClipAt(row, column))
        return true;
    return cellWidget(row, column) != nullptr;
}

// Starts at the cell after the given one and goes on row by row from column 0; the point again
// holds row and column. With four columns, (2, 3) continues at (3, 0), while (-1, -1) starts at
// (0, 1). A full grid gives (rowCount, 0), a row that does not exist yet, and a grid without
// columns gives (-1, -1).
QPoint DefaultTable::findNextFreeCell(int row, int column)
{
    const int columns = columnCount();
    if (columns <= 0)
        return QPoint(-1, -1);
    const int rows = rowCount();
    int r = std::max(row, 0);
    int c = std::max(column, 0) + 1;
    for (; r < rows; ++r, c = 0) {
        for (; c < columns; ++c)
            if (!isCellOccupied(r, c))
                return QPoint(r, c);
    }
    return QPoint(rows, 0);
}

void DefaultTable::setTimeIsVisible(bool visible)
{
    CueGridState::setTimeIsVisible(visible);
}

// Only live clips are changed here; a waiting clip takes up the setting in createClip when it is
// made. Master cells are told to hide their caption in either case.
void DefaultTable::showTime(bool checked)
{
    CueGridState::setTimeIsVisible(checked);
    const int rows = rowCount();
    const int columns = columnCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            Clip *clip = liveClipAt(r, c);
            if (!clip)
                continue;
            clip->setRow(r);
            clip->setColumn(c);
            clip->setTimeVisible((clip->type() & Utility::Master) ? false : checked);
        }
    }
}

// Clicking a cell whose clip still waits makes the clip, so that clipSelected can pass it on. An
// empty cell emits nothing.
void DefaultTable::cellCliked(int row, int column)
{
    if (const QPointer<Clip> clip = clipAt(row, column))
        emit clipSelected(clip.data());
}

// Asks for one time and applies it to the selected clips other than Stops, as a single undo step.
// The cells are gathered before the macro opens, so a selection with nothing to change leaves no
// empty step behind.
void DefaultTable::openTimeWindows()
{
    qCDebug(lcUi) << "open time windows";
    const TimeInputMaker &maker = timeInputMaker();
    std::unique_ptr<ClipTimeInput> input = maker ? maker() : nullptr;
    if (!input) {
        qWarning() << "[SceneGrid] no clip time window installed";
        return;
    }
    if (input->exec() != 1) {
        qCDebug(lcUi) << "dialog cancel";
        return;
    }
    const double time = input->timeMs();
    qCDebug(lcUi) << "dialog ok" << time;
    if (!selectionModel())
        return;

    QList<QPair<int, int>> cells;
    for (const QModelIndex &index : selectionModel()->selectedIndexes()) {
        const QPointer<Clip> clip = clipAt(index.row(), index.column());
        if (clip && clip->type() != Utility::Stop)
            cells.append(qMakePair(index.row(), index.column()));
    }
    if (cells.isEmpty())
        return;
    CueUndo::beginMacro(tr("Change Clip Time"));
    for (const auto &cell : cells) {
        auto *command = new ChangeTimeCommand(this, cell.first, cell.second, time, input->isInChecked(),
                                              input->isOutChecked(), input->isDelayInChecked(),
                                              input->isDelayOutChecked());
        command->setText(tr("change a clip time"));
        CueUndo::push(command);
    }
    CueUndo::endMacro();
}

// The range is set before the value, because a scroll bar clamps a new value to the range it has
// at that moment. The parameters are those of scroolChanged, so one table can follow another.
void DefaultTable::setScrool(int step, int min, int max, int val, bool horizontal)
{
    QScrollBar *bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    bar->setPageStep(step);
    bar->setRange(min, max);
    bar->setValue(val);
}

// Sends page step and range along with the value, which is all that setScrool needs to bring
// another table to the same place.
void DefaultTable::setHorizontalScrool(int val)
{
    const QScrollBar *bar = horizontalScrollBar();
    emit scroolChanged(bar->pageStep(), bar->minimum(), bar->maximum(), val, true);
}

void DefaultTable::setVerticalScrool(int val)
{
    const QScrollBar *bar = verticalScrollBar();
    emit scroolChanged(bar->pageStep(), bar->minimum(), bar->maximum(), val, false);
}

void DefaultTable::mousePressEvent(QMouseEvent *event)
{
    QTableWidget::mousePressEvent(event);
}

void DefaultTable::mouseReleaseEvent(QMouseEvent *event)
{
    QTableWidget::mouseReleaseEvent(event);
}

void DefaultTable::mouseMoveEvent(QMouseEvent *event)
{
    QTableWidget::mouseMoveEvent(event);
}

// The event carries the size of the viewport, so the width of the row header is added to report
// the two together. The height is passed on as it is, without the column header.
void DefaultTable::resizeEvent(QResizeEvent *event)
{
    emit wasResized(QSize(event->size().width() + verticalHeader()->width(), event->size().height()));
    QTableWidget::resizeEvent(event);
}

// Accepts the drag and reports the pointer's place; the item view's own handling is not called.
// True stands for a drag over the table, and dragLeaveEvent sends false when it leaves.
void DefaultTable::dragEnterEvent(QDragEnterEvent *event)
{
    const QPointF position = event->position();
    emit scrollTabX(qRound(position.x()), true);
    emit scrollTabY(qRound(position.y()), true);
    event->accept();
}

void DefaultTable::dragMoveEvent(QDragMoveEvent *event)
{
    const QPointF position = event->position();
    emit scrollTabX(qRound(position.x()), true);
    emit scrollTabY(qRound(position.y()), true);
    event->accept();
}

void DefaultTable::dragLeaveEvent(QDragLeaveEvent *event)
{
    emit scrollTabX(0, false);
    emit scrollTabY(0, false);
    event->accept();
}

void DefaultTable::dropEvent(QDropEvent *event)
{
    QTableWidget::dropEvent(event);
}

// Takes the place of the item view's drag, which would carry the selected items. The bytes, the
// picture and the hot spot have to be set beforehand, as they are used as they stand. QDrag takes
// ownership of the mime data, and exec returns when the drag is over.
void DefaultTable::startDrag(Qt::DropActions)
{
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kDragMime), m_dragData);
    drag->setMimeData(mime);
    drag->setPixmap(m_dragPixmap);
    drag->setHotSpot(m_dragHotSpot);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

void DefaultTable::actionClipDrop(QDropEvent *)
{
}

// ---------------------------------------------------------------------------
// JSON form

QString DefaultTable::save(QJsonObject &object)
{
    if (!isReadable())
        return QString();
    // Each clip is listed by its row and by its column, so its JSON is made once and kept here by
    // cell. m_saveCache points at this local hash and has to be null again before the method
    // returns.
    QHash<qint64, QJsonObject> cache;
    m_saveCache = &cache;
    // A cell without a clip adds a line in both passes, so the text is not empty for a table with
    // gaps.
    QString errors;
    QJsonArray rows;
    const int rowTotal = rowCount();
    for (int r = 0; r < rowTotal; ++r) {
        QJsonObject row;
        errors += saveJsonRow(row, r);
        rows.append(row);
    }
    QJsonArray columns;
    const int columnTotal = columnCount();
    // Columns are written in screen order, and load uses the position in this array as the logical
    // column. Columns shown in the order 2, 0, 1 therefore come back as 0, 1, 2 and look the same,
    // with no section moved. Rows are written in logical order instead and are moved to their
    // visualIndex on loading.
    for (int v = 0; v < columnTotal; ++v) {
        QJsonObject column;
        errors += saveJsonColumn(column, m_horizontalHeader->logicalIndex(v));
        columns.append(column);
    }
    QJsonObject section;
    section.insert(QStringLiteral("tableRow"), rows);
    section.insert(QStringLiteral("tableColumn"), columns);
    section.insert(QStringLiteral("rowCount"), rowTotal);
    section.insert(QStringLiteral("columnCount"), columnTotal);
    object.insert(objectName(), section);
    m_saveCache = nullptr;
    return errors;
}

QString DefaultTable::saveJsonRow(QJsonObject &json, int row)
{
    if (row < 0 || row >= rowCount())
        return errorLine({tr("Error to save"), tr("row"), tr("at"), QString::number(row), tr("is out of range")});
    QString errors;
    json.insert(QStringLiteral("sceneGridId"), objectName());
    json.insert(QStringLiteral("visualIndex"), visualRow(row));
    json.insert(QStringLiteral("logicalIndex"), row);
    QJsonArray clips;
    QJsonArray items;
    const int columns = columnCount();
    // Each column adds an entry to both arrays, an empty object where there is no clip or item,
    // because the position of an entry gives its column when the row is read back.
    for (int c = 0; c < columns; ++c) {
        QJsonObject itemEntry;
        QJsonObject clipEntry;
        errors += saveJsonItem(itemEntry, row, c);
        errors += saveJsonClip(clipEntry, row, c);
        clips.append(clipEntry);
        items.append(itemEntry);
    }
    json.insert(QStringLiteral("clips"), clips);
    json.insert(QStringLiteral("items"), items);

    // The search runs only if debug output is on. It looks at live clips, so a row whose clips all
    // wait is logged without an id or name.
    if (lcUi().isDebugEnabled()) {
        QPointer<Clip> first;
        for (int c = 0; c < columns && !first; ++c)
            first = liveClipAt(row, c);
        qCDebug(lcUi) << "[ProjectSave] scene position"
                      << "uuid=" << (first ? first->id().toString(QUuid::WithoutBraces) : QString())
                      << "name=" << (first ? first->name() : QString()) << "row=" << row
                      << "column=" << (first ? first->column() : -1) << "visualIndex=" << visualRow(row);
    }
    return errors;
}

QString DefaultTable::saveJsonColumn(QJsonObject &json, int column)
{
    if (column < 0 || column >= columnCount())
        return errorLine({tr("Error to save"), tr("column"), tr("name"), tr("at"), QString::number(column),
                          tr("column"), tr("is out of range")});
    QString errors;
    json.insert(QStringLiteral("logicalIndex"), column);
    json.insert(QStringLiteral("visualIndex"), visualColumn(column));
    json.insert(QStringLiteral("Width"), m_horizontalHeader->sectionSize(column));
    const QTableWidgetItem *header = horizontalHeaderItem(column);
    json.insert(QStringLiteral("Name"), header ? header->text() : QString());
    QJsonArray clips;
    QJsonArray items;
    const int rows = rowCount();
    // The counterpart of saveJsonRow: here the position in the arrays is the logical row.
    for (int r = 0; r < rows; ++r) {
        QJsonObject itemEntry;
        QJsonObject clipEntry;
        errors += saveJsonItem(itemEntry, r, column);
        errors += saveJsonClip(clipEntry, r, column);
        items.append(itemEntry);
        clips.append(clipEntry);
    }
    json.insert(QStringLiteral("clips"), clips);
    json.insert(QStringLiteral("items"), items);
    return errors;
}

QString DefaultTable::saveJsonItem(QJsonObject &json, int row, int column)
{
    const QTableWidgetItem *cell = item(row, column);
    if (!cell)
        return errorLine({tr("Error to save"), tr("item"), tr("at"), tr("row") + QString::number(row),
                          tr("and at"), tr("column") + QString::number(column), tr("not exist")});
    json.insert(QStringLiteral("row"), row);
    json.insert(QStringLiteral("column"), column);
    json.insert(QStringLiteral("text"), cell->text());
    return QString();
}

// Looks in the cache, then among the waiting clips, then at the live one, so saving builds no
// widget. An empty cell gives an error line and is not put in the cache.
QString DefaultTable::saveJsonClip(QJsonObject &json, int row, int column)
{
    if (m_saveCache) {
        // Written once per save: the row and the column share the entry.
        const auto cached = m_saveCache->constFind(cellKey(row, column));
        if (cached != m_saveCache->constEnd()) {
            json = cached.value();
            return QString();
        }
    }
    const auto waiting = m_pending.constFind(cellKey(row, column));
    if (waiting != m_pending.constEnd()) {
        // A clip never made is written as it was read.
        json.insert(QStringLiteral("type"), waiting->type);
        json.insert(QStringLiteral("row"), row);
        json.insert(QStringLiteral("column"), column);
        json.insert(QStringLiteral("clip"), waitingClipJson(waiting->json, row, column));
        if (m_saveCache)
            m_saveCache->insert(cellKey(row, column), json);
        return QString();
    }
    const QPointer<Clip> clip = liveClipAt(row, column);
    if (!clip)
        return errorLine({tr("Error to save"), tr("clip"), tr("at"), tr("row") + QString::number(row),
                          tr("and at"), tr("column") + QString::number(column), tr("Clip not exist.")});
    qCDebug(lcUi) << "[ProjectSave] save scene position"
                  << "uuid=" << clip->id().toString(QUuid::WithoutBraces) << "row=" << row
                  << "column=" << column << "trackIndex=" << -1;
    QJsonObject clipObject;
    clip->save(clipObject);
    json.insert(QStringLiteral("type"), clip->type());
    json.insert(QStringLiteral("row"), row);
    json.insert(QStringLiteral("column"), column);
    json.insert(QStringLiteral("clip"), clipObject);
    if (m_saveCache)
        m_saveCache->insert(cellKey(row, column), json);
    return QString();
}

// Reads the section stored under the table's objectName, so the name must be the one used when
// saving; a missing section is not an error. Rows are put in place first without their clips, and
// the clips then come from the columns, since each is stored in both and would otherwise be made
// twice. Columns have to exist beforehand, and so do rows, except that a row saved without its
// indexes adds what it needs.
QString DefaultTable::load(const QJsonObject &object)
{
    if (!isReadable())
        return QString();
    const QJsonValue value = object.value(objectName());
    if (!value.isObject())
        return QString();
    const QJsonObject section = value.toObject();
    QString errors;
    const QJsonArray rows = section.value(QStringLiteral("tableRow")).toArray();
    const QJsonArray columns = section.value(QStringLiteral("tableColumn")).toArray();
    // Until endLoading, createClip files the JSON of clips instead of building them, and
    // refreshItemPlaces does nothing. No return may come between the two calls.
    beginLoading();
    for (int i = 0; i < rows.size(); ++i)
        errors += chargerJsonRow(rows.at(i).toObject(), false, i);
    for (int j = 0; j < columns.size(); ++j)
        errors += chargerJsonColumn(columns.at(j).toObject(), true, j);
    endLoading();
    return errors;
}

void DefaultTable::restoreRowOrder(const QJsonArray &rows)
{
    // Moving rows one by one in logical order can displace rows placed
    // before; in ascending visual order every move is final.
    QList<QPair<int, int>> targets; // (visual, logical)
    // The position in the array is the logical row. Visual places 2, 0, 1 for rows 0, 1, 2 are
    // sorted so that row 1 goes to place 0, row 2 to place 1 and row 0 to place 2, which shows
    // them as 1, 2, 0. Entries without both indexes or outside the grid are left out.
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        const QJsonValue visual = row.value(QStringLiteral("visualIndex"));
        if (!visual.isDouble() || !row.contains(QStringLiteral("logicalIndex")))
            continue;
        const int v = visual.toInt(-1);
        if (v >= 0 && v < rowCount() && i < rowCount())
            targets.append(qMakePair(v, i));
    }
    // The stable sort keeps two entries that claim the same place in array order.
    std::stable_sort(targets.begin(), targets.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &target : targets)
        moveRow(target.second, target.first);
}

// Puts one row in its place on screen and, with loadclip, fills its cells. An argument of 0 or
// more wins over the stored logical index, which is used only when row is negative.
QString DefaultTable::chargerJsonRow(QJsonObject json, bool loadclip, int row)
{
    if (json.isEmpty())
        return errorLine({tr("Error to load"), tr("row"), tr("No infos.")});
    QString errors;
    const bool legacy = !json.contains(QStringLiteral("visualIndex")) || !json.contains(QStringLiteral("logicalIndex"));
    if (legacy) {
        if (row < 0)
            row = rowCount();
        qWarning() << "[ProjectLoad] legacy scene without position, auto placing" << objectName() << "row=" << row;
        // Adds rows until the wanted one exists: row 4 in a table of two rows takes three calls.
        // Comparing the count after each call ends the loop if no row was added.
        while (row >= rowCount()) {
            const int before = rowCount();
            addScene(row, -1);
            if (rowCount() <= before)
                break;
        }
        if (row >= rowCount())
            return errorLine({tr("Error to load"), tr("row"), tr("at"), QString::number(row), tr("is out of range")});
        if (loadclip)
            errors += loadLegacyRowCells(json, row);
        return errors;
    }

    const QJsonValue gridId = json.value(QStringLiteral("sceneGridId"));
    if (!gridId.isUndefined() && gridId.toString() != objectName())
        qCDebug(lcUi) << "[ProjectLoad] sceneGridId mismatch" << "saved=" << gridId.toString()
                      << "current=" << objectName();
    const int visual = intOf(json.value(QStringLiteral("visualIndex")), -1);
    if (row < 0)
        row = intOf(json.value(QStringLiteral("logicalIndex")), -1);
    if (row < 0 || row >= rowCount())
        return errorLine({tr("Error to load"), tr("row"), tr("at"), QString::number(row), tr("is out of range")});
    // A stored place outside the grid is reported, but the cells are still loaded into the row
    // where it stands.
    if (visual >= 0 && visual < rowCount())
        moveRow(row, visual);
    else
        errors += errorLine({tr("Error to move"), tr("row"), tr("at"), QString::number(row), tr("is out of range")});
    if (loadclip)
        errors += loadRowCells(json, row);
    return errors;
}

// The position in each array is the column. A missing array is reported, and the other one is
// still read.
QString DefaultTable::loadRowCells(const QJsonObject &json, int row)
{
    QString errors;
    const QJsonValue clips = json.value(QStringLiteral("clips"));
    if (!clips.isArray()) {
        errors += errorLine({tr("Error to load"), tr("row"), tr("at"), QString::number(row), tr("clips"),
                             tr("is not defined")});
    } else {
        const QJsonArray array = clips.toArray();
        for (int i = 0; i < array.size(); ++i)
            errors += chargerJsonClip(array.at(i).toObject(), row, i);
    }
    const QJsonValue items = json.value(QStringLiteral("items"));
    if (!items.isArray()) {
        errors += errorLine({tr("Error to load"), tr("row"), tr("at"), QString::number(row), tr("items"),
                             tr("is not defined")});
    } else {
        const QJsonArray array = items.toArray();
        for (int i = 0; i < array.size(); ++i)
            errors += chargerJsonItem(array.at(i).toObject(), row, i);
    }
    return errors;
}

// The column is not moved: a stored visualIndex serves here only to recognise entries saved with a
// position. A missing width or name is reported, and the rest of the column is still loaded.
QString DefaultTable::chargerJsonColumn(QJsonObject json, bool loadclip, int column)
{
    if (json.isEmpty())
        return errorLine({tr("Error to load"), tr("column"), tr("No infos.")});
    QString errors;
    const bool legacy = !json.contains(QStringLiteral("visualIndex")) || !json.contains(QStringLiteral("logicalIndex"));
    if (column < 0)
        column = legacy ? columnCount() : intOf(json.value(QStringLiteral("logicalIndex")), -1);
    if (legacy)
        qWarning() << "[ProjectLoad] legacy scene without position, auto placing" << objectName()
                   << "column=" << column;
    if (column < 0 || column >= columnCount())
        return errorLine({tr("Error to load"), tr("column"), tr("at"), QString::number(column),
                          tr("is out of range")});

    const QJsonValue width = json.value(QStringLiteral("Width"));
    if (!width.isDouble())
        errors += errorLine({tr("Error to load"), tr("column"), tr("width"), tr("at"), QString::number(column),
                             tr("width"), tr("is not defined")});
    else
        m_horizontalHeader->resizeSection(column, width.toInt());

    const QJsonValue name = json.value(QStringLiteral("Name"));
    if (!name.isString()) {
        errors += errorLine({tr("Error to load"), tr("column"), tr("name"), tr("at"), QString::number(column),
                             tr("name"), tr("is not defined")});
    } else {
        // A column may have no header item yet, and then there is nothing to hold the name, so one
        // is made first.
        QTableWidgetItem *header = horizontalHeaderItem(column);
        if (!header) {
            header = centredItem();
            setHorizontalHeaderItem(column, header);
        }
        header->setText(name.toString());
    }

    if (loadclip)
        errors += loadColumnCells(json, column);
    return errors;
}

// The counterpart of loadRowCells: the position in each array is the row.
QString DefaultTable::loadColumnCells(const QJsonObject &json, int column)
{
    QString errors;
    const QJsonValue clips = json.value(QStringLiteral("clips"));
    if (!clips.isArray()) {
        errors += errorLine({tr("Error to load"), tr("column"), tr("clips"), tr("at"), QString::number(column),
                             tr("clips"), tr("is not defined")});
    } else {
        const QJsonArray array = clips.toArray();
        for (int i = 0; i < array.size(); ++i)
            errors += chargerJsonClip(array.at(i).toObject(), i, column);
    }
    const QJsonValue items = json.value(QStringLiteral("items"));
    if (!items.isArray()) {
        errors += errorLine({tr("Error to load"), tr("column"), tr("items"), tr("at"), QString::number(column),
                             tr("items"), tr("is not defined")});
    } else {
        const QJsonArray array = items.toArray();
        for (int i = 0; i < array.size(); ++i)
            errors += chargerJsonItem(array.at(i).toObject(), i, column);
    }
    return errors;
}

// A missing array counts as empty here and is not reported, unlike in loadRowCells, so a row of
// this form may come without clips or items.
QString DefaultTable::loadLegacyRowCells(const QJsonObject &json, int row)
{
    QString errors;
    const QJsonArray clips = json.value(QStringLiteral("clips")).toArray();
    for (int i = 0; i < clips.size(); ++i)
        errors += chargerJsonClip(clips.at(i).toObject(), row, i);
    const QJsonArray items = json.value(QStringLiteral("items")).toArray();
    for (int i = 0; i < items.size(); ++i)
        errors += chargerJsonItem(items.at(i).toObject(), row, i);
    return errors;
}

// Coordinates from the caller win; the stored ones are used only where an argument is negative.
// The returned text is empty in every case: an entry without text is passed over, and a cell
// outside the grid is only logged.
QString DefaultTable::chargerJsonItem(QJsonObject json, int row, int column)
{
    const QJsonValue text = json.value(QStringLiteral("text"));
    if (json.isEmpty() || text.isUndefined()) {
        qCDebug(lcUi) << "[ProjectLoad] Empty cell skipped" << row << column;
        return QString();
    }
    if (row < 0 && json.contains(QStringLiteral("row")))
        row = intOf(json.value(QStringLiteral("row")), -1);
    if (column < 0 && json.contains(QStringLiteral("column")))
        column = intOf(json.value(QStringLiteral("column")), -1);
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) {
        qWarning() << "[ProjectLoad] Skipping item load, cell out of range"
                   << "row=" << row << "column=" << column << "rowCount=" << rowCount()
                   << "columnCount=" << columnCount();
        return QString();
    }
    QTableWidgetItem *cell = item(row, column);
    if (!cell) {
        cell = centredItem();
        setItem(row, column, cell);
    }
    // A number or a flag keeps its text; only containers have none.
    cell->setText(text.isString() ? text.toString() : text.toVariant().toString());
    return QString();
}

// An entry without type or clip is what saving writes for an empty cell, so it is passed over
// without an error. As with items, stored coordinates are used only where an argument is negative.
QString DefaultTable::chargerJsonClip(QJsonObject json, int row, int column)
{
    if (!json.contains(QStringLiteral("type")) || !json.contains(QStringLiteral("clip")))
        return QString();
    const bool positioned = json.contains(QStringLiteral("row")) && json.contains(QStringLiteral("column"));
    if (row < 0 && json.contains(QStringLiteral("row")))
        row = intOf(json.value(QStringLiteral("row")), -1);
    if (column < 0 && json.contains(QStringLiteral("column")))
        column = intOf(json.value(QStringLiteral("column")), -1);
    // Captures by reference and is called after row and column are settled, so the message names
    // the cell actually used.
    auto cellWords = [&] {
        return QStringList{tr("Error to load"), tr("clip"), tr("at"), tr("row") + QString::number(row), tr("and at"),
                           tr("column") + QString::number(column)};
    };
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return errorLine(cellWords() << tr("Cell not exist."));

    // What cannot become a clip is reported rather than dropped silently.
    const QJsonValue typeValue = json.value(QStringLiteral("type"));
    const QJsonValue clipValue = json.value(QStringLiteral("clip"));
    if (!typeValue.isDouble() || !clipValue.isObject())
        return errorLine(cellWords() << tr("Invalid clip entry."));
    const int type = typeValue.toInt();
    // Tested before a command is pushed, because createClip empties an occupied cell before it
    // looks up the class name.
    if (clipClassName(type).isEmpty())
        return errorLine(cellWords() << tr("Unknown clip type") << QString::number(type));

    // Numbers already present are kept even if they name another cell; createClip sets the clip's
    // own from its arguments after loading.
    QJsonObject clipObject = clipValue.toObject();
    if (!clipObject.contains(QStringLiteral("row")))
        clipObject.insert(QStringLiteral("row"), row);
    if (!clipObject.contains(QStringLiteral("column")))
        clipObject.insert(QStringLiteral("column"), column);
    const QString clipId = clipObject.value(QStringLiteral("ID")).toString();
    if (positioned)
        qCDebug(lcUi) << "[ProjectLoad] restore scene position" << clipId << "row=" << row << "column=" << column
                      << "trackIndex=" << -1;
    else
        qWarning() << "[ProjectLoad] legacy scene without position, auto placing" << clipId << "row=" << row
                   << "column=" << column;
    // Takes the same path as a clip created by hand, through an undo command. A Stop meant for a
    // cell with a clip of another kind is turned away there, and no error line tells of it.
    createClipAction(row, column, type, clipObject);
    return QString();
}
