#pragma once

#include "core/OrvBase.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QPair>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QTableWidget>

#include <functional>
#include <memory>
#include <vector>

class Clip;
class ClipTimeInput;
class QJsonArray;
class HeaderView;

// The grid of the scene tables: rows are scenes, every cell holds a plain
// centred item and may hold a clip widget over it. The grid makes, places,
// connects and deletes the clips, adds and removes scene rows, answers cell
// queries, keeps the process-wide preset and active rows on their scenes,
// synchronises its scroll bars and writes and reads its JSON form.
//
// Every row, column and cell coordinate it stores, passes or emits is
// logical; "after" and "top" are taken in screen (visual) order. Clips are
// placed only through createClip, which keeps the grid's record of them.
class DefaultTable : public QTableWidget, public OrvBase
{
    Q_OBJECT
public:
    // Rows beyond this are refused when a file asks for them.
    static constexpr int MaxLoadedRows = 100000;

    explicit DefaultTable(QWidget *parent = nullptr);
    ~DefaultTable() override;

    // The process-wide preset (standby) and active rows and time-caption flag.
    static int activeRow();
    static int presetRowIndex();
    static bool isTimeVisible();

    // Maker of the clip time window; none installed means no window opens.
    using TimeInputMaker = std::function<std::unique_ptr<ClipTimeInput>()>;
    static void setTimeInputMaker(TimeInputMaker maker);

    // Screen size the tables size their rows and columns from: the one the
    // main window recorded, else the primary screen's.
    static QSize referenceScreenSize();
    // Height of the scene rows of the cue table and the scene table: a
    // 24th of the screen, never lower than a clip cell needs.
    static int sceneRowHeight();
    // Class name of the clip kind of a type flag; empty for anything else.
    static QString clipClassName(int type);

    // The clip of a cell; null for an empty cell or a cell outside the grid.
    // A clip still waiting in its JSON form (see below) is made first.
    virtual QPointer<Clip> clipAt(int row, int column) const;
    // A JSON load keeps the clips it reads in their JSON form and makes the
    // widgets only when they are asked for (clipAt) or come into view: a
    // show of thousands of clips opens at once. These three never make one.
    Clip *liveClipAt(int row, int column) const;
    bool hasClipAt(int row, int column) const;
    // Type flag of the cell's clip, made or waiting; 0 for none.
    int clipTypeAt(int row, int column) const;
    int waitingClipCount() const { return int(m_pending.size()); }
    // The JSON of a clip still waiting in a cell; empty otherwise. Never
    // makes one.
    QJsonObject waitingClipAt(int row, int column) const;
    // The clips made so far; never makes one.
    QList<Clip *> liveClips() const;
    // Every clip by (row, column), waiting ones made; each clip's own row
    // and column are brought up to date on the way.
    virtual QMap<QPair<int, int>, QPointer<Clip>> allClips();

    QMap<QString, QPointer<QObject>> getControlableParameters() override;

signals:
    void scroolChanged(int step, int min, int max, int val, bool horizontal);
    void clipSelected(Clip *clip);
    void clipCreated(Clip *clip);
    void clipDeleted(int row, int column);
    void needParameterChanged(QPointer<QObject> obj, qreal val) override;
    void needIdChanged(QPointer<QObject> ptr, QUuid id) override;
    void scrollTabX(int x, bool needscroll);
    void scrollTabY(int y, bool needscroll);
    void setEditClip(QMap<QString, QPointer<QObject>> map);
    void wasResized(QSize size);

public slots:
    // JSON form; each returns its accumulated error lines (empty: success).
    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;
    virtual QString saveJsonItem(QJsonObject &json, int row, int column);
    virtual QString saveJsonClip(QJsonObject &json, int row, int column);
    virtual QString saveJsonRow(QJsonObject &json, int row);
    virtual QString saveJsonColumn(QJsonObject &json, int column = -1);
    virtual QString chargerJsonItem(QJsonObject json, int row, int column);
    virtual QString chargerJsonClip(QJsonObject json, int row, int column);
    // The "clips" and "items" of one legacy row object, loaded into that row.
    QString loadLegacyRowCells(const QJsonObject &json, int row);
    virtual QString chargerJsonRow(QJsonObject json, bool loadclip = true, int row = -1);
    virtual QString chargerJsonColumn(QJsonObject json, bool loadclip = true, int column = -1);

    void setTimeIsVisible(bool visible);
    void setControlableParameters(const QString &key, qreal value) override;
    virtual void moveRow(int logicalindex, int visualindex = -1);
    virtual void resetPresetActiveRowToZero();
    // Makes a clip of the type in the cell, from json when it is not empty;
    // answers the JSON of the clip it replaced, {} otherwise.
    virtual QJsonObject createClip(int row, int column, int type, QJsonObject json = QJsonObject());
    // Undoable forms, pushed on the shared undo stack.
    virtual void createClipAction(int row, int column, int type, QJsonObject map = QJsonObject());
    virtual void deleteClipAction(int row, int column);
    virtual void createClipStopAction();
    // Adds one row at or after row; answers its logical index.
    virtual int addScene(int row = -1, int moveindex = -1);
    // Puts a scene back at exactly this logical row (a deleted scene's
    // undo); the preset and active rows are left to the caller.
    virtual int insertScene(int row, int moveindex = -1);
    QModelIndex lastSelectedCell();
    // Row in x, column in y; (-1, -1) when there is no base cell.
    QPoint nextInsertPosition();
    bool isCellOccupied(int row, int column);
    QPoint findNextFreeCell(int row, int column);
    virtual QJsonObject deleteScene(int row = -1);
    virtual QJsonObject deleteClip(int row, int column);
    void removeLastClipLunch(int logicalindex);
    void setScrool(int step, int min, int max, int val, bool horizontal = true);
    void setHorizontalScrool(int val);
    void setVerticalScrool(int val);

    // Makes the waiting clips of the cells in view and puts the clips in
    // view into their cells, parking the others.
    void materializeVisibleClips();

protected slots:
    void showTime(bool checked);
    void cellCliked(int row, int column);
    void openTimeWindows();

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    virtual void actionClipDrop(QDropEvent *event);

protected:
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

    // One error line: the parts joined by single blanks, ended by CR LF.
    static QString errorLine(const QStringList &parts);
    // A new empty item, text centred.
    static QTableWidgetItem *centredItem();
    // Gives every cell of the grid without an item an empty centred one.
    void fillMissingItems();
    // Moves the rows of saved row objects to their saved visual indexes,
    // placing visual 0 first, so the saved order comes back exactly.
    void restoreRowOrder(const QJsonArray &rows);
    // The "clips" and "items" of a positioned row object into the row.
    QString loadRowCells(const QJsonObject &json, int row);
    // The "clips" and "items" of a column object into the column.
    QString loadColumnCells(const QJsonObject &json, int column);
    // Connects a clip's requests to this table's slots of the same names.
    void connectClip(Clip *clip);
    // True while a JSON load runs (the cue table styles once at the end).
    bool isLoading() const { return m_loading > 0; }
    // True while a waiting clip is being made.
    bool isMaterializing() const { return m_materializing > 0; }
    void beginLoading() { ++m_loading; }
    void endLoading() { --m_loading; }

    // Removes the clips of a cell at once, saving the last one into saved.
    void removeClipWidget(int row, int column, QJsonObject *saved);
    // Gives the clips from that row and column on their cell's coordinates.
    void renumberClips(int firstRow, int firstColumn);
    // Rows or columns were inserted or removed.
    virtual void gridStructureChanged() {}
    // The table finds an item's cell from the place it recorded when the
    // item was set there; rows or columns inserted or removed before it make
    // that stale, and each change to the item then searches the whole grid.
    // Sets the row's items again (the same objects) when the grid changed
    // since they were last set, so the row can be restyled cheaply.
    void refreshItemPlaces(int row);
    // A clip widget was just put into a cell.
    virtual void clipPlaced(Clip *, int, int) {}

    HeaderView *m_verticalHeader = nullptr;
    HeaderView *m_horizontalHeader = nullptr;
    QPixmap m_dragPixmap;
    QPoint m_dragHotSpot;
    QByteArray m_dragData;
    QMap<int, QPointer<Clip>> m_lastClipLunch;

private:
    struct PendingClip
    {
        int type = -1;
        QJsonObject json;
    };
    static qint64 cellKey(int row, int column) { return (qint64(row) << 32) | quint32(column); }
    // A waiting clip's JSON as the clip would save it in that cell.
    static QJsonObject waitingClipJson(QJsonObject json, int row, int column);
    Clip *materialize(int row, int column);
    // Rows or columns first..last were inserted or removed: waiting and
    // made clips keep their cells.
    void shiftPending(bool rows, int first, int last, bool inserted);
    void settleNewWidgets();
    int placeScene(int newRow, int moveindex, bool presetRule);
    // Clips out of view wait in a hidden holder rather than in the
    // viewport: the view moves, lays out and paints every child of its
    // viewport on each scroll, which thousands of clips would make slow.
    // The range holds visual columns (x) and rows (y) kept in the
    // viewport; a null range (the table not shown) keeps every clip there.
    // It reaches a block beyond the view and stays while the view is inside
    // it, so scrolling a row at a time (a GO) mostly places nothing: a
    // placement makes the view lay out and repaint every clip it shows.
    QRect clipPlacementRange() const;
    // Visual cells shown, with a row and a column beyond each edge.
    QRect viewCellRange() const;
    bool inPlacementRange(int row, int column, const QRect &range) const;
    void parkClip(Clip *clip, int row, int column);
    void schedulePlacement();

    int m_loading = 0;
    int m_clipsSinceSettle = 0;
    QHash<qint64, PendingClip> m_pending;
    QHash<qint64, QPointer<Clip>> m_live;
    bool m_materializeScheduled = false;
    QWidget *m_clipParking = nullptr;
    mutable QRect m_keptRange;
    // The range the last placement covered, and whether every clip made,
    // waiting or removed since is already accounted for.
    QRect m_placedRange;
    bool m_placementValid = false;
    int m_materializing = 0;
    QHash<qint64, QJsonObject> *m_saveCache = nullptr;
    // Grid changes so far, and the count at which each row's items were
    // last set (refreshItemPlaces).
    quint64 m_gridChanges = 1;
    std::vector<quint64> m_rowItemsPlacedAt;
};
