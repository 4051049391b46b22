/*
 * Sets up and runs a one-column table in which each row is a scene and the single cell holds its
 * master clip. Adding or inserting a scene lets the base table make the row, then puts an empty
 * master clip in it. Loading sizes the table first, fills the rows from JSON and restores their
 * screen order last; saving writes the rows in logical order under the table's object name.
 * Playing a row remembers its clip under column 0, and stopping looks there first for fade times.
 */
#include "cues/TableMaster.h"

#include "base/Logging.h"
#include "core/Utility.h"
#include "cues/Clip.h"

#include <QHeaderView>
#include <QJsonArray>

TableMaster::TableMaster(QWidget *parent)
    : DefaultTable(parent)
{
    setColumnCount(1);
    setDragEnabled(false);
    setAcceptDrops(false);
    setDropIndicatorShown(true);
    horizontalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(30);
    // The minimum and the default are the same height, so a row can be dragged taller but not
    // below its starting height.
    const int rowHeight = sceneRowHeight();
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

TableMaster::~TableMaster() = default;

// The clip goes to the row the base class returns, not to the requested one, which may be -1.
int TableMaster::addScene(int row, int moveindex)
{
    const int added = DefaultTable::addScene(row, moveindex);
    DefaultTable::createClip(added, 0, Utility::Master, QJsonObject());
    return added;
}

int TableMaster::insertScene(int row, int moveindex)
{
    const int added = DefaultTable::insertScene(row, moveindex);
    DefaultTable::createClip(added, 0, Utility::Master, QJsonObject());
    return added;
}

QString TableMaster::load(const QJsonObject &object)
{
    if (!isReadable())
        return QString();
    const QJsonValue value = object.value(objectName());
    if (!value.isObject())
        return QString();
    const QJsonObject section = value.toObject();
    const QJsonArray rows = section.value(QStringLiteral("tableRow")).toArray();
    const QJsonValue countValue = section.value(QStringLiteral("rowCount"));
    // A count that is missing, negative or not a whole number falls back to the length of the row
    // array.
    int count = countValue.isDouble() ? countValue.toInt(-1) : int(rows.size());
    if (count < 0)
        count = int(rows.size());
    QString errors;
    if (count > MaxLoadedRows) {
        errors += errorLine({tr("Error to load"), tr("row"), tr("at"), QString::number(count), tr("is out of range")});
        count = MaxLoadedRows;
    }

    // The larger of the two sizes wins, up to the limit: a rowCount of 5 with 3 entries gives 5
    // rows, a rowCount of 2 with 4 entries gives 4.
    setRowCount(std::min(std::max(count, int(rows.size())), int(MaxLoadedRows)));
    if (columnCount() == 0)
        setColumnCount(1);
    const int total = rowCount();
    for (int r = 0; r < total; ++r)
        if (!item(r, 0))
            setItem(r, 0, centredItem());

    beginLoading();
    for (int i = 0; i < rows.size() && i < MaxLoadedRows; ++i)
        errors += DefaultTable::chargerJsonRow(rows.at(i).toObject(), true, i);
    // Order is restored only now, since a row can be moved to a saved position only once that
    // position exists.
    restoreRowOrder(rows);
    endLoading();
    return errors;
}

QString TableMaster::save(QJsonObject &object)
{
    if (!isReadable())
        return QString();
    QString errors;
    QJsonArray rows;
    // Entry i of the array is logical row i; load() relies on this when it hands entry i to row i.
    const int total = rowCount();
    for (int r = 0; r < total; ++r) {
        QJsonObject row;
        errors += saveJsonRow(row, r);
        rows.append(row);
    }
    QJsonObject section;
    section.insert(QStringLiteral("tableRow"), rows);
    section.insert(QStringLiteral("rowCount"), total);
    object.insert(objectName(), section);
    return errors;
}

// The map only has to be non-empty; its values are not read here.
void TableMaster::play(QVariantHash map, int row, int, bool gowithoutfade)
{
    const QJsonObject payload = QJsonObject::fromVariantHash(map);
    if (row < 0 || payload.isEmpty() || row >= rowCount())
        return;
    // Cleared first, so that a row with an empty cell does not leave the previous scene's clip as
    // the last one played.
    m_lastClipLunch.remove(0);
    if (const QPointer<Clip> master = clipAt(row, 0)) {
        m_lastClipLunch.insert(0, master);
        master->setIsplaying(true);
    }
    viewport()->update();
    qCDebug(lcUi) << "[TableMaster] play" << row << "withoutfade=" << (gowithoutfade ? "true" : "false");
}

void TableMaster::stop(int row, int, qreal timeOut, qreal delayOut)
{
    const QPointer<Clip> master = clipAt(row, 0);
    // A negative time asks for the clip's own times: those of the last clip played, then those of
    // the row's clip, then zero.
    if (timeOut < 0) {
        const QPointer<Clip> last = m_lastClipLunch.value(0);
        if (last) {
            timeOut = last->outtime();
            delayOut = last->delayout();
        } else if (master) {
            timeOut = master->outtime();
            delayOut = master->delayout();
        } else {
            timeOut = 0;
            delayOut = 0;
        }
    }
    if (master)
        master->setIsplaying(false);
    viewport()->update();
    qCDebug(lcUi) << "[TableMaster] stop" << row << "timeOut=" << timeOut << "delayOut=" << delayOut;
}

void TableMaster::stopOtherClip(int, int, qreal, qreal)
{
}

QString TableMaster::sceneName(int row) const
{
    const QPointer<Clip> master = clipAt(row, 0);
    return master ? master->name() : QString();
}

QStringList TableMaster::sceneNames() const
{
    QStringList names;
    const int total = rowCount();
    for (int r = 0; r < total; ++r)
        if (const QPointer<Clip> master = clipAt(r, 0))
            names.append(master->name());
    return names;
}

// Counts up from 0 until the name is free, ignoring case: for number 3, if "Scene 3.0" and "scene
// 3.1" exist, the result is "Scene 3.2".
QString TableMaster::uniqueSceneName(int number) const
{
    const QString first = QStringLiteral("%1 %2.%3").arg(tr("Scene")).arg(number).arg(0);
    const QStringList parts = first.split(QLatin1Char('.'));
    const QString stem = parts.constFirst();
    QString counter = parts.constLast();
    const QStringList names = sceneNames();
    auto taken = [&names](const QString &name) {
        for (const QString &existing : names)
            if (existing.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    while (taken(stem + QLatin1Char('.') + counter))
        counter = QString::number(counter.toInt() + 1);
    return stem + QLatin1Char('.') + counter;
}
