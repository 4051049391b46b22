#pragma once

#include "cues/ClipHost.h"
#include "cues/DefaultTable.h"
#include "light/render/ManualCrossfadeTarget.h"
#include "tracks/CrossfadeCueTable.h"

#include <QBrush>
#include <QColor>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QPointer>
#include <QVariantHash>

class CueTableServices;
class Mixer;
class OscParameterRegistry;
class QItemSelection;
class QMimeData;
class QUrl;
class TableMaster;
class Track;

Q_MOC_INCLUDE("tracks/Track.h")

// The cue table of the show: rows are scenes, columns are the mixer's
// tracks (column k shows the mixer's track k, both logical), each cell
// holds at most one clip of its column's kind.
//
// GO plays the preset row: every playable clip of the row asks to play,
// the table hands each payload on to the mixer (needPlay) and fades out
// the column's other clips; the played row becomes active and the preset
// moves to the row shown after it. Structural edits (scenes, tracks,
// clips) are undo steps on the shared undo stack. In SHOW mode the
// structural user commands do nothing; GO works in both modes.
class TableauCue : public DefaultTable, public ClipHost, public CrossfadeCueTable
{
    Q_OBJECT
public:
    enum CueMode { EditMode = 0, ShowMode = 1 };

    explicit TableauCue(QWidget *parent = nullptr);
    ~TableauCue() override;

    // Outside services (not owned); null: none.
    void setServices(CueTableServices *services);
    CueTableServices *services() const { return m_services; }

    void setTableMaster(QPointer<TableMaster> master);
    QPointer<TableMaster> tableMaster() const { return m_tableMaster; }
    void setMixer(QPointer<Mixer> mixer);
    QPointer<Mixer> mixer() const { return m_mixer; }

    void setCueMode(int mode);
    int cueMode() const { return m_cueMode; }
    bool isCueEditMode() const { return m_cueMode == EditMode; }
    bool isShowMode() const { return m_cueMode == ShowMode; }

    ManualCrossfadeTarget rowClipIds(int row) const override;
    bool rowHasClip(int row) const;
    QString horizontalHeaderText(int column) const;
    int columnOfHeaderText(const QString &text) const;
    // Cuts the connections between the table, its clips and its selection
    // model and forgets the mixer and the scene table (main window shut-down).
    void disconnectAll();

    // Cell styling.
    void refreshPresetHighlight();
    void applyColumnStyle(int column, QColor trackColour);
    void applySelectionStyle(const QModelIndex &index, bool selected);

    // Track colours of the selected columns (and selected strips).
    bool chooseSelectedTrackColor();
    void resetSelectedTrackColor();
    QList<int> selectedTrackColumns() const;

    // Binds a clip that lost its track: by its saved track id, else the
    // track of the column, else the first track of the clip's kind.
    bool resolveClipTrack(Clip *clip, int row, int column);
    static void holdLightClip(Track *track, Clip *clip);

    // ClipHost.
    OrvWidget *trackAtColumn(int column) const override;
    void clipControlsMade(Clip *clip) override;
    void clipPlayingChanged(Clip *clip, bool playing) override;
    // Cells styled since the table was made (what a GO or a selection costs).
    quint64 styledCellCount() const { return m_styledCells; }

    // Drag and drop. True when the clip payload names a cell of this table
    // that still holds a clip (so only on the table the drag came from).
    bool hasDraggedClips(const QMimeData *mime) const;
    // The file path a dropped URL stands for.
    static QString localPathFromUrl(const QUrl &url);
    // A light palette dragged from the light windows: its MIME type and its
    // payload reader (uuid, name, palette type; false for an unusable
    // payload). The program installs it; until then no palette is accepted.
    using PaletteDragReader = bool (*)(const QJsonObject &payload, QString *uuid, QString *name, int *type);
    static void setPaletteDragReader(const QString &mimeType, PaletteDragReader reader);

    // Publishes the table's size and positions and the controls of every
    // filled cell under "/Orvalis/table/"; null: nothing.
    void registerOscParameters(OscParameterRegistry *registry);

    // reunirAndCopie; answers the media files that were not collected
    // (their clips keep their paths).
    QStringList collectMedia(const QDir &folder);

    // Every clip's media path as stored, beside the file it names under the
    // show path in force now.
    struct ClipMedia
    {
        QPointer<Clip> clip;
        QString stored;
        QString file;
    };
    QList<ClipMedia> clipMedia() const;

signals:
    void needPlay(QVariantHash payload, int row, int column, bool withoutfade);
    void needPlayrow(QJsonArray clips, bool withoutfade);
    void needStop(int row, int column, qreal timeOut, qreal delayOut);
    void cueEditModeChanged(bool isEditMode);
    void oscStructureChanged();

public slots:
    // JSON form (see DefaultTable); a column carries its track.
    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;
    QString saveJsonColumn(QJsonObject &json, int column = -1) override;
    QString chargerJsonRow(QJsonObject json, bool loadclip = true, int row = -1) override;
    QString chargerJsonColumn(QJsonObject json, bool loadclip = true, int column = -1) override;
    QJsonObject createClip(int row, int column, int type, QJsonObject json = QJsonObject()) override;

    // GO.
    virtual void play(QVariantHash map = QVariantHash(), int row = 0, int column = 0, bool withoutfade = false);
    virtual void stop(int row, int column, qreal timeOut = -1, qreal delayOut = -1);
    virtual void setIsPlayed(int row, int column, bool play);
    void stopOtherClip(int row, int column, qreal timeout = -1, qreal delayout = -1);
    void stopAllClipsOnColumn(int row, int column, qreal timeOut, qreal delayOut);
    void goWithoutFade(int mastertype);
    void goRow(int row, int type = -1, bool withoutfade = false);
    void go(int type = -1);
    bool isPresetRowEmpty();
    int presetRow() override;
    void goBack();
    void goMoins();
    void goNext();
    void presetBack();
    void presetNext();
    void goReplay();
    void setPressetAt(int logicalrow);
    QJsonArray deleteAllScene();

    // Structure editing.
    void addSceneCmd(int logicalindex = -1, int visualindex = -1, QJsonObject json = QJsonObject());
    void deleteSceneCmd(int index = -1);
    void deleteSceneSelected();
    void moveRowCmd(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void changeSceneHeight(int logicalIndex, int oldSize, int newSize);
    void addTrackCmd(int type, int logicalindex = -1, int visualindex = -1, QJsonObject json = QJsonObject());
    QPointer<Track> addTrack(int type, int logicalindex = -1, int visualindex = -1,
                             QJsonObject json = QJsonObject());
    void deleteTrackSelected();
    QJsonObject deleteTrack(int index);
    QJsonArray deleteAllTrack();
    void moveTrack(int logicalindex, int oldvisualindex, int visualindex);
    void changeTrackWidth(int logicalIndex, int oldSize, int newSize);
    void createEmptyClip(int row, int column);
    void deleteSelectedClip();
    void trackNameChanged(QString name, int index);
    void trackColorChanged(QColor color, int index);

    // Media files. Collects every audio and video clip's file into the
    // folder's "audio" and "video" and points the clips at the copies.
    void reunirAndCopie(QDir repertoiresauvegarde);
    // The clip's usable media path; asks for a replacement when its file
    // is missing. Empty: no clip, or none chosen.
    QString relinkClipPath(int row, int column);

private slots:
    void onCueSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void gridStructureChanged() override;
    void clipPlaced(Clip *clip, int row, int column) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

protected slots:
    void actionClipDrop(QDropEvent *event) override;

private:
    class RowOrder;

    // Colour and GO rows a column was last styled with.
    struct ColumnStyle
    {
        QColor colour;
        int preset = -1;
        int active = -1;
    };

    bool isManualCrossfadeRunning() const;
    void connectSelectionModel();
    // Scrolls at once; a later scroll asked for at the next event is dropped.
    void scrollToRow(int row, QAbstractItemView::ScrollHint hint);
    // Scrolls at the next event (what comes into view is made then); the
    // last request before it wins.
    void scrollToRowLater(int row, QAbstractItemView::ScrollHint hint);
    // Styles one cell in its row colour (the column colour unless the row
    // is active or preset).
    void styleCell(int row, int column, const QColor &columnColour);
    // A brush of the colour sharing its data with the last ones made: the
    // cells of a column hold one brush, not one each.
    QBrush sharedBrush(const QColor &colour);
    QColor columnColourOf(int column) const;
    // The selection overlay of a clip: made when first shown selected;
    // place also sets its geometry and stacking.
    void updateOverlay(Clip *clip, bool selected, bool place);
    // Adds scenes until the row exists (directly in SHOW mode).
    void addScenesUpTo(int row, int visual);
    // Moves the loaded tracks' columns to their saved visual indexes.
    void restoreColumnOrder(QList<QPair<int, QPointer<Track>>> placed);

    QPointer<Mixer> m_mixer;
    QPointer<TableMaster> m_tableMaster;
    QMetaObject::Connection m_selectionConnection;
    int m_cueMode = EditMode;
    CueTableServices *m_services = nullptr;
    QHash<int, ColumnStyle> m_columnStyles;
    QList<QBrush> m_brushes;
    QPointer<Track> m_lastLoadedTrack;
    bool m_placingColumnsLater = false;
    bool m_addingTrack = false;

    // Clips whose playing flag is set, as they told this table.
    QList<QPointer<Clip>> m_playingClips;
    // The playing clips of a column, by row.
    QList<QPointer<Clip>> playingClipsOfColumn(int column);
    quint64 m_styledCells = 0;
    bool m_scrollQueued = false;
    int m_scrollRow = -1;
    QAbstractItemView::ScrollHint m_scrollHint = QAbstractItemView::EnsureVisible;
};
