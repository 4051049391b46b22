/*
 * Runs the cue grid, where rows are scenes, columns are mixer tracks and cells hold clips. A GO
 * enters through go(), goWithoutFade() or the goBack() family and ends in goRow(), which plays the
 * row's clips column by column; the sequencer and CueGridState keep the active and preset rows.
 * Colouring follows from those rows and the track colours, with the last look of each column
 * cached in m_columnStyles. Edits by the user become undo commands, while loading builds tracks,
 * then rows, then cells, then the column order. The mixer, the master table and the services are
 * set from outside and may be absent.
 */
#include "cues/TableauCue.h"

#include "base/Logging.h"
#include "core/IdleMemoryTrim.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/ClipDelegate.h"
#include "cues/ClipKeepingTrack.h"
#include "cues/CueGoSequencer.h"
#include "cues/CueGridState.h"
#include "cues/CueRowOrder.h"
#include "cues/CueTableServices.h"
#include "cues/HeaderView.h"
#include "cues/PaletteLinkedClip.h"
#include "cues/TableMaster.h"
#include "cues/commands/AddPisteCommand.h"
#include "cues/commands/AddSceneCommand.h"
#include "cues/commands/CueUndo.h"
#include "cues/commands/DeletePisteCommand.h"
#include "cues/commands/DeleteSceneCommand.h"
#include "cues/commands/MoveSceneCommand.h"
#include "cues/commands/MoveTrackCommand.h"
#include "cues/commands/ResizeSceneCommand.h"
#include "cues/commands/ResizeTrackCommand.h"
#include "tracks/MasterTrack.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"

#include <QBitmap>
#include <QColorDialog>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QItemSelectionModel>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>

namespace {

// The overlay is found again by this object name, both when the selection changes and when the
// clip is resized.
const char kOverlayName[] = "__cueSelectionOverlay";
const QString kOverlaySelected = QStringLiteral(
    "QWidget { background: rgba(255,255,0,110); border: 4px solid rgb(255,255,0); border-radius: 4px; }");
const QString kOverlayPlain = QStringLiteral("QWidget { background: transparent; border: 0px; }");

constexpr int kMaxRows = DefaultTable::MaxLoadedRows;

QColor neutralColumnColour()
{
    return QColor(QStringLiteral("#3a4652"));
}

QColor activeRowColour()
{
    return QColor(56, 128, 255);
}

QColor presetRowColour()
{
    return QColor(220, 68, 68);
}

// The style sheets of the clip cells, built once per colour.
QString stopSheet(const QColor &rowColour)
{
    // Kept for the life of the program, keyed by colour including alpha. Cells of one colour
    // therefore get the same string, and styleCell() can tell cheaply that nothing changed.
    static QHash<QRgb, QString> cache;
    auto it = cache.constFind(rowColour.rgba());
    if (it != cache.constEnd())
        return it.value();
    // The cell background stays transparent, so the row colour set on the table item behind the
    // clip shows through.
    const QString sheet =
        QStringLiteral("Clip {background-color: transparent;border: 1px solid %1;border-radius: 3px;}"
                       "Clip[selected='true'] {background-color: rgba(255,235,120,55);"
                       "border: 3px solid rgba(255,245,160,245);border-radius: 4px;}"
                       "QPushButton {min-height: 14px;max-height: 16px;padding: 0px 2px;}"
                       "QLabel {color: %2;font-size: 10px;}")
            .arg(rowColour.darker(140).name(), contrastTextColor(rowColour).name());
    cache.insert(rowColour.rgba(), sheet);
    return sheet;
}

QString clipSheet(const QColor &cellColour)
{
    static QHash<QRgb, QString> cache;
    auto it = cache.constFind(cellColour.rgba());
    if (it != cache.constEnd())
        return it.value();
    const QString border = cellColour.darker(140).name();
    const QString text = contrastTextColor(cellColour).name();
    const QString sheet =
        QStringLiteral("Clip {background-color: %1;border: 1px solid %2;border-radius: 3px;}"
                       "Clip[selected='true'] {background-color: rgba(255,235,120,55);"
                       "border: 3px solid rgba(255,245,160,245);border-radius: 4px;}"
                       "QLineEdit {background-color: %3;color: %4;border: 1px solid %2;min-height: 16px;"
                       "padding: 1px 3px;}"
                       "QPushButton {min-height: 14px;max-height: 16px;padding: 0px 2px;}"
                       "QLabel {color: %4;font-size: 10px;}")
            .arg(cellColour.name(), border, cellColour.lighter(118).name(), text);
    cache.insert(cellColour.rgba(), sheet);
    return sheet;
}

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

// A style sheet rule that depends on a property, such as Clip[selected='true'], is not evaluated
// again when the property changes; unpolishing and polishing the widget forces it.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// Keeps the media of the preset row's clips open on their players, so that
// a GO opens no file: after every change of the preset row (asked for once
// the current event is done, never inside a GO) and, for the changes made
// without telling the table (a show opened, a row moved), every 250 ms.
class PresetPrimer : public QObject
{
public:
    // The table is the parent, so the primer and its timers go away with it and m_table stays
    // valid as long as the timers run.
    explicit PresetPrimer(TableauCue *table) : QObject(table), m_table(table)
    {
        setObjectName(QStringLiteral("presetPrimer"));
        // A single shot of zero milliseconds fires when control is back in the event loop, after
        // the code that asked for it has finished.
        m_soon.setSingleShot(true);
        m_soon.setInterval(0);
        m_poll.setInterval(250);
        QObject::connect(&m_soon, &QTimer::timeout, this, [this] { primePresetRow(); });
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { primePresetRow(); });
        m_poll.start();
    }
    // Finds the table's one primer by object name or makes it. The class has no Q_OBJECT, so
    // qobject_cast is not available and the cast rests on nobody else using that name for a direct
    // child.
    static PresetPrimer *of(TableauCue *table)
    {
        // Only this class names a child of the table so.
        if (QObject *primer = table->findChild<QObject *>(QStringLiteral("presetPrimer"), Qt::FindDirectChildrenOnly))
            return static_cast<PresetPrimer *>(primer);
        return new PresetPrimer(table);
    }
    void schedule()
    {
        // Several requests within one event lead to a single run.
        if (!m_soon.isActive())
            m_soon.start();
    }

private:
    void primePresetRow()
    {
        // The preset row may be -1 or may point past the last row while a show is being changed;
        // nothing is primed then.
        const int row = CueGridState::presetRowIndex();
        if (row < 0 || row >= m_table->rowCount())
            return;
        const int columns = m_table->columnCount();
        for (int c = 0; c < columns; ++c) {
            if (!m_table->hasClipAt(row, c))
                continue;
            const QPointer<Clip> clip = m_table->clipAt(row, c);
            // Only clips whose type has the audio bit are primed, each on the track of its own
            // column.
            if (!clip || !(clip->type() & Utility::Audio))
                continue;
            if (const QPointer<Track> track = Mixer::trackAt(c))
                track->primeClip(clip->absoluteFilepath());
        }
    }

    TableauCue *m_table;
    QTimer m_soon;
    QTimer m_poll;
};

} // namespace

// The table's rows in screen order, for the GO sequencer.
class TableauCue::RowOrder : public CueRowOrder
{
public:
    explicit RowOrder(const QTableWidget &table)
        : m_table(table)
    {
    }
    int rowCount() const override { return m_table.rowCount(); }
    // Logical rows keep their number when a row is dragged, visual rows are places on screen. If
    // row 2 of three is dragged to the top, visualRowOf(2) is 0 and logicalRowAt(0) is 2. Outside
    // the table both answer -1.
    int visualRowOf(int logicalRow) const override
    {
        if (logicalRow < 0 || logicalRow >= m_table.rowCount())
            return -1;
        return m_table.visualRow(logicalRow);
    }
    int logicalRowAt(int visualRow) const override
    {
        if (visualRow < 0 || visualRow >= m_table.rowCount())
            return -1;
        return m_table.verticalHeader()->logicalIndex(visualRow);
    }

private:
    // Only a reference: a RowOrder is made on the stack for one call and must not outlive the
    // table.
    const QTableWidget &m_table;
};

TableauCue::TableauCue(QWidget *parent)
    : DefaultTable(parent)
{
    setItemDelegate(new ClipDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);

    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(sceneRowHeight());

    connect(horizontalHeader(), SIGNAL(sectionResized(int,int,int)), this, SLOT(changeTrackWidth(int,int,int)));
    connect(horizontalHeader(), SIGNAL(sectionMoved(int,int,int)), this, SLOT(moveTrack(int,int,int)));
    connect(this, SIGNAL(cellDoubleClicked(int,int)), this, SLOT(createEmptyClip(int,int)));

    connectSelectionModel();
    // Ends the setup by applying the mode's drag, edit and cursor settings and by setting the
    // viewport property that goes with it.
    setCueMode(EditMode);
}

TableauCue::~TableauCue()
{
    // Cut before the base classes are torn down, so that a selection change during the teardown
    // cannot call a slot of this already destroyed part.
    if (m_selectionConnection)
        disconnect(m_selectionConnection);
}

// May be null; the methods that use the services test the pointer first and go without them.
void TableauCue::setServices(CueTableServices *services)
{
    m_services = services;
}

bool TableauCue::isManualCrossfadeRunning() const
{
    return MasterTrack::isManualCrossfadeRunning();
}

// Called from the constructor and again after each load. The old connection is dropped first,
// otherwise each selection change would be handled twice.
void TableauCue::connectSelectionModel()
{
    if (m_selectionConnection)
        disconnect(m_selectionConnection);
    m_selectionConnection = {};
    if (QItemSelectionModel *selection = selectionModel())
        m_selectionConnection = connect(selection, &QItemSelectionModel::selectionChanged, this,
                                        &TableauCue::onCueSelectionChanged);
}

OrvWidget *TableauCue::trackAtColumn(int column) const
{
    // Mixer::trackAt() is static and would answer without a mixer being set on this table, so the
    // pointer is tested here.
    if (!m_mixer)
        return nullptr;
    return Mixer::trackAt(column).data();
}

// ---------------------------------------------------------------------------
// GO

void TableauCue::go(int type)
{
    // While a manual crossfade runs the slider leads, so this entry refuses to play.
    // goWithoutFade() has no such test; its call reaches the manual branch of goRow().
    const bool manual = isManualCrossfadeRunning();
    qCDebug(lcUi) << "[GO TRACE] requestId=?" << "source=TableauCue::go" << "row=" << CueGridState::presetRowIndex()
            << "type=" << type << "manualCrossfade=" << boolText(manual);
    if (manual) {
        qWarning() << "[GO TRACE] blocked: manual crossfade is active, use slider instead";
        return;
    }
    goRow(CueGridState::presetRowIndex(), type, false);
}

void TableauCue::goWithoutFade(int mastertype)
{
    goRow(CueGridState::presetRowIndex(), mastertype, true);
}

// Plays one logical row. A clip takes part whatever its type; the type mask only decides which
// flag its play() gets. With type -1, as goNext() and the others pass, all bits are set and each
// clip with a non-zero type is in the mask.
void TableauCue::goRow(int row, int type, bool withoutfade)
{
    // Held until the method returns. A second GO arriving while clips are being played, for
    // example from an event they cause, is dropped instead of being nested in this one.
    const CueGoSequencer::RowGuard guard;
    if (!guard.entered()) {
        qWarning() << "[GO TRACE] re-entrant goRow blocked, row=" << row;
        return;
    }
    const bool manual = isManualCrossfadeRunning();
    qCDebug(lcUi) << "[GO TRACE] requestId=?" << "source=TableauCue::goRow" << "row=" << row << "mastertype=" << type
            << "withoutfade=" << boolText(withoutfade) << "manualCrossfade=" << boolText(manual);

    const RowOrder order(*this);
    CueGoSequencer sequencer(order, {});
    // The answer is kept and tested further down, because the manual crossfade reset and the light
    // preparation must happen even for a row the sequencer does not show.
    const bool shown = sequencer.beginRow(row);

    // A manual crossfade towards a row without clips has nothing to fade to: the crossfade is
    // reset and the row does not become the played one.
    if (manual && !rowHasClip(row)) {
        qCDebug(lcCrossfadeManual) << "[ManualCrossfade] empty destination cell: NO OP" << "row=" << row << "mastertype=" << type;
        if (m_services)
            m_services->resetManualCrossfade();
        return;
    }
    // Must come before the first clip plays; sendLightOfGo() closes it after the last one. A type
    // of -1 shares bits with 0x44 and so passes this test.
    if ((type & 0x44) && !manual && m_services)
        m_services->prepareLightGo();
    if (!shown)
        return;

    QJsonArray played;
    // Asked once, before the loop, since saving the clips is the costly part and is wasted when
    // nobody listens.
    const bool rowListened = isSignalConnected(QMetaMethod::fromSignal(&TableauCue::needPlayrow));
    bool lightPlayed = false;
    const int columns = columnCount();
    for (int c = 0; c < columns; ++c) {
        if (!hasClipAt(row, c))
            continue;
        // A QPointer, because playing a clip can lead to its deletion; it is tested again right
        // after play().
        QPointer<Clip> clip = clipAt(row, c);
        if (!clip) {
            qWarning() << "[ScenePlay] play skipped: null clip at" << row << c;
            continue;
        }
        // Comes before the player test, since it may be what gives the clip its track.
        if (!resolveClipTrack(clip, row, c)) {
            qWarning() << "[ScenePlay] skipped unresolved clip" << row << c;
            continue;
        }
        if (!clip->hasLivePlayer()) {
            qWarning() << "[TableauCue::play] skipped clip linked to deleted/invalid track" << row << c;
            continue;
        }
        if (!clip->isReadable()) {
            qWarning() << "[TableauCue::play] skipped clip not playable" << row << c;
            continue;
        }
        const bool inMask = (clip->type() & type) != 0;
        if (manual) {
            if (inMask)
                qCDebug(lcCrossfadeManual) << "[CrossfadeDispatch] manual-controlled clip" << "type=" << clip->type() << "mask=" << type;
            else
                qCDebug(lcCrossfadeManual) << "[CrossfadeDispatch] automatic fallback clip" << "type=" << clip->type() << "mask=" << type;
            // With a manual crossfade the flag follows the mask alone and withoutfade is ignored:
            // clips in the mask leave their fade to the slider, the others play with their
            // automatic one.
            clip->play(inMask);
        } else {
            // Only clips in the mask can lose their fade; a clip outside it plays with its fade
            // even when the GO asks for none.
            clip->play(inMask ? withoutfade : false);
        }
        if (!clip)
            continue;
        // Stop cells count as light too. The result is gathered over all columns so that the light
        // is sent once, after the whole row.
        lightPlayed = lightPlayed || (clip->type() & (Utility::Light | Utility::LightFx | Utility::Stop));
        // Master and stop cells are not remembered: the column's last launched clip has to stay
        // the one whose fade-out times stop() will look up.
        if (clip->type() != Utility::Master && clip->type() != Utility::Stop) {
            // A clip's whole saved form (an automation cell's thousands of
            // points) only when someone listens.
            if (rowListened) {
                QJsonObject object;
                clip->save(object);
                played.append(object);
            }
            m_lastClipLunch.insert(c, clip);
        }
    }
    emit needPlayrow(played, false);
    if (lightPlayed && m_services)
        m_services->sendLightOfGo();

    // The sequencer is told before the highlight and the scroll, since both read their rows from
    // CueGridState.
    sequencer.rowPlayed(row);
    refreshPresetHighlight();
    // The GO returns first: the scroll and the clips it brings into view
    // come at the next event.
    scrollToRowLater(CueGridState::activeRow(), QAbstractItemView::PositionAtCenter);
}

// Clearing the flag also cancels a scroll still waiting from scrollToRowLater(), so an older
// request cannot move the view away afterwards. A row outside the table has no item and leaves the
// view where it is.
void TableauCue::scrollToRow(int row, QAbstractItemView::ScrollHint hint)
{
    m_scrollQueued = false;
    if (QTableWidgetItem *cell = item(row, 0))
        scrollToItem(cell, hint);
}

// The newest request wins: two calls for rows 4 and 5 within one event queue a single scroll, and
// it goes to row 5.
void TableauCue::scrollToRowLater(int row, QAbstractItemView::ScrollHint hint)
{
    m_scrollRow = row;
    m_scrollHint = hint;
    if (m_scrollQueued)
        return;
    m_scrollQueued = true;
    // The table is the context object, so the queued call is dropped if the table is destroyed
    // before it runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_scrollQueued)
                scrollToRow(m_scrollRow, m_scrollHint);
        },
        Qt::QueuedConnection);
}

// The sequencer picks the row and plays it through the callback, which enters goRow() with all
// type bits set and with fades. goNext(), goMoins() and goReplay() work the same way and differ
// only in the row chosen.
void TableauCue::goBack()
{
    const RowOrder order(*this);
    CueGoSequencer(order, [this](int row) { goRow(row, -1, false); }).goBack();
    // Needed although goRow() refreshes too: that method returns early, without a refresh, when it
    // is re-entered or when the row is not shown.
    refreshPresetHighlight();
}

void TableauCue::goNext()
{
    const RowOrder order(*this);
    CueGoSequencer(order, [this](int row) { goRow(row, -1, false); }).goNext();
    refreshPresetHighlight();
}

void TableauCue::goMoins()
{
    const RowOrder order(*this);
    CueGoSequencer(order, [this](int row) { goRow(row, -1, false); }).goPrevious();
    refreshPresetHighlight();
}

void TableauCue::goReplay()
{
    const RowOrder order(*this);
    CueGoSequencer(order, [this](int row) { goRow(row, -1, false); }).goReplay();
    refreshPresetHighlight();
}

// Only the preset moves, nothing plays, so the sequencer gets an empty callback. The scroll is
// done at once and replaces one still queued by an earlier GO, which would pull the view back to
// the active row.
void TableauCue::presetNext()
{
    const RowOrder order(*this);
    CueGoSequencer(order, {}).presetNext();
    scrollToRow(CueGridState::presetRowIndex(), QAbstractItemView::PositionAtBottom);
    refreshPresetHighlight();
}

void TableauCue::presetBack()
{
    const RowOrder order(*this);
    CueGoSequencer(order, {}).presetBack();
    scrollToRow(CueGridState::presetRowIndex(), QAbstractItemView::PositionAtBottom);
    refreshPresetHighlight();
}

void TableauCue::setPressetAt(int logicalrow)
{
    qCDebug(lcUi) << "void TableauCue::setPressetAt(int)" << logicalrow;
    const RowOrder order(*this);
    CueGoSequencer(order, {}).setPresetAt(logicalrow);
    // The row is read back from CueGridState instead of using the argument, so the view follows
    // what the sequencer really set.
    scrollToRow(CueGridState::presetRowIndex(), QAbstractItemView::PositionAtBottom);
    refreshPresetHighlight();
}

int TableauCue::presetRow()
{
    return CueGridState::presetRowIndex();
}

bool TableauCue::isPresetRowEmpty()
{
    return !rowHasClip(CueGridState::presetRowIndex());
}

bool TableauCue::rowHasClip(int row) const
{
    const int columns = columnCount();
    for (int c = 0; c < columns; ++c)
        if (hasClipAt(row, c))
            return true;
    return false;
}

// Marks the cell as playing and passes the record on. When the clip is missing, has no live player
// or is not readable, needPlay still goes out with the record as it came, but the cell is not
// marked and the column's last clip stays as it was.
void TableauCue::play(QVariantHash map, int row, int column, bool)
{
    if (map.isEmpty())
        return;
    const QPointer<Clip> clip = clipAt(row, column);
    if (!clip) {
        qWarning() << "[TableauCue::play] null clip at" << row << column;
        emit needPlay(map, row, column, false);
        return;
    }
    if (!clip->hasLivePlayer()) {
        qWarning() << "[TableauCue::play] skipped clip linked to deleted/invalid track" << row << column;
        emit needPlay(map, row, column, false);
        return;
    }
    if (!clip->isReadable()) {
        qWarning() << "[TableauCue::play] skipped clip not playable" << row << column;
        emit needPlay(map, row, column, false);
        return;
    }
    m_lastClipLunch.insert(column, clip);
    // The clip's own payload over what came in, its values handed on as
    // they are: a large record is never turned into JSON and back here.
    const QVariantHash own = clip->playPayload();
    // On equal keys the clip's value replaces the incoming one; keys only the caller knows are
    // kept.
    for (auto it = own.constBegin(); it != own.constEnd(); ++it)
        map.insert(it.key(), it.value());
    setIsPlayed(row, column, true);
    emit needPlay(map, row, column, false);
}

// A negative timeOut means "use the clip's own times", and delayOut is then replaced as well. The
// last clip launched in the column comes before the clip of the given row, since it may be the one
// still heard or seen. Zero is a real time and is passed on: stop(3, 1, 0, 0) looks nothing up.
void TableauCue::stop(int row, int column, qreal timeOut, qreal delayOut)
{
    if (timeOut < 0) {
        const QPointer<Clip> last = m_lastClipLunch.value(column);
        const QPointer<Clip> here = clipAt(row, column);
        if (last) {
            timeOut = last->outtime();
            delayOut = last->delayout();
        } else if (here) {
            timeOut = here->outtime();
            delayOut = here->delayout();
        } else {
            timeOut = 0;
            delayOut = 0;
        }
    }
    setIsPlayed(row, column, false);
    emit needStop(row, column, timeOut, delayOut);
}

void TableauCue::stopOtherClip(int row, int column, qreal timeout, qreal delayout)
{
    const QPointer<Track> track = m_mixer ? Mixer::trackAt(column) : QPointer<Track>();
    const bool videoColumn = track && (track->type() & Utility::Video);
    // The A/B crossfade inside the video track already takes the old clip out, so a second stop
    // with a given time would be redundant.
    if (videoColumn && timeout >= 0) {
        qCDebug(lcPerf) << "[TableauCue::stopOtherClip] video track column" << column
                        << "clip-play path uses internal A/B crossfade -> skip redundant stopOtherClip"
                        << "row=" << row << "timeout=" << timeout << "delayOut=" << delayout;
        return;
    }
    // Reached only with a negative timeout. A video column without services, or one the services
    // do not take for a video track, goes on to the general loop below.
    if (videoColumn && m_services && m_services->isVideoTrack(track.data())) {
        if (isManualCrossfadeRunning()) {
            qCDebug(lcPerf) << "[TableauCue::stopOtherClip] video track column" << column
                            << "manual crossfade active -> arm, no auto timer";
            // Negative times go through to the mixer, so no timer is started and the slider keeps
            // control of the fade.
            m_mixer->stop(row, column, -1, -1);
            return;
        }
        const Clip *channelA = m_services->clipForPlayerChannel(track.data(), 0);
        const Clip *channelB = m_services->clipForPlayerChannel(track.data(), 1);
        qCDebug(lcPerf) << "[TableauCue::stopOtherClip] video track column" << column
                        << "-> stopAllVideoClipsOnTrack using active clip fades"
                        << "channelA=" << (channelA ? channelA->name() : QStringLiteral("<none>"))
                        << "channelAFadeOutMs=" << (channelA ? qRound(channelA->outtime()) : 0)
                        << "channelB=" << (channelB ? channelB->name() : QStringLiteral("<none>"))
                        << "channelBFadeOutMs=" << (channelB ? qRound(channelB->outtime()) : 0);
        m_services->stopAllVideoClipsOnTrack(track.data(), 0);
        return;
    }

    int stopped = 0;
    // A clip still in its JSON form has never played.
    for (const QPointer<Clip> &clip : playingClipsOfColumn(column)) {
        if (clip && clip->isplaying() && clip->row() != row) {
            clip->stop(-1, -1);
            ++stopped;
        }
    }
    if (stopped > 0)
        qCDebug(lcUi) << "[TableauCue::stopOtherClip] stopped" << stopped << "clips in column" << column;
}

// The times are settled once, from the column's last launched clip or zero if there is none, and
// then used for each playing clip of the column. The row argument is not used.
void TableauCue::stopAllClipsOnColumn(int, int column, qreal timeOut, qreal delayOut)
{
    if (timeOut < 0) {
        timeOut = 0;
        delayOut = 0;
        if (const QPointer<Clip> last = m_lastClipLunch.value(column)) {
            timeOut = last->outtime();
            delayOut = last->delayout();
        }
    }
    for (const QPointer<Clip> &clip : playingClipsOfColumn(column)) {
        if (!clip || !clip->isplaying())
            continue;
        const int r = clip->row();
        setIsPlayed(r, column, false);
        emit needStop(r, column, timeOut, delayOut);
    }
}

// Keeps m_playingClips equal to the set of clips whose flag is on, each entered once however often
// the flag is reported.
void TableauCue::clipPlayingChanged(Clip *clip, bool playing)
{
    const qsizetype at = m_playingClips.indexOf(clip);
    if (playing && at < 0)
        m_playingClips.append(clip);
    else if (!playing && at >= 0)
        m_playingClips.removeAt(at);
    // A clip deleted while it played counts no more.
    m_playingClips.removeAll(QPointer<Clip>());
    // The trim is told after the deleted clips are gone from the list; otherwise a clip deleted
    // while playing would count as playing.
    IdleMemoryTrim::instance()->setPlaying(!m_playingClips.isEmpty());
}

// Answers from the list of playing clips as long as their stored cell numbers agree with the grid.
// The first clip that is not found in its cell makes the numbers doubtful, and the column is then
// read row by row.
QList<QPointer<Clip>> TableauCue::playingClipsOfColumn(int column)
{
    // The clips whose playing flag is set, not the whole column: a GO costs
    // what plays, not what the show holds.
    m_playingClips.removeIf([](const QPointer<Clip> &clip) { return !clip || !clip->isplaying(); });
    QList<QPointer<Clip>> found;
    for (const QPointer<Clip> &clip : std::as_const(m_playingClips)) {
        const int row = clip->row();
        // The qualified name calls Clip's own column() without virtual dispatch.
        const int cell = clip->Clip::column();
        if (liveClipAt(row, cell) != clip.data()) {
            // What was gathered so far rested on the same stored numbers, so it is thrown away
            // before the slow search.
            found.clear();
            // Cell numbers lag behind: the column is read cell by cell.
            for (int r = 0; r < rowCount(); ++r) {
                const QPointer<Clip> inCell(liveClipAt(r, column));
                if (inCell && inCell->isplaying())
                    found.append(inCell);
            }
            return found;
        }
        if (cell == column)
            found.append(clip);
    }
    // The list is in order of starting, callers get it from top to bottom as the slow search gives
    // it: clips started in rows 5 and then 2 come back as 2, 5.
    std::sort(found.begin(), found.end(),
              [](const QPointer<Clip> &a, const QPointer<Clip> &b) { return a->row() < b->row(); });
    return found;
}

// Also the slot for the mixer's isPlayed signal. An empty cell changes no flag, but the highlight
// is refreshed all the same.
void TableauCue::setIsPlayed(int row, int column, bool play)
{
    if (const QPointer<Clip> clip = clipAt(row, column))
        clip->setIsplaying(play);
    refreshPresetHighlight();
}

// Describes a row as the target of a manual crossfade. Each column gets an entry, empty cells
// included; those keep the default action and an empty clip id, and hasAnyClip stays as it was if
// no cell holds a clip.
ManualCrossfadeTarget TableauCue::rowClipIds(int row) const
{
    ManualCrossfadeTarget target;
    target.row = row;
    auto cells = QSharedPointer<QMap<int, ManualCellTarget>>::create();
    const int columns = columnCount();
    for (int c = 0; c < columns; ++c) {
        ManualCellTarget cell;
        cell.row = row;
        cell.column = c;
        cell.track = c;
        if (const QPointer<Clip> clip = clipAt(row, c)) {
            cell.clipId = clip->id().toString(QUuid::WithoutBraces);
            cell.action = clip->type() == Utility::Stop ? ManualCellAction::StopTrack : ManualCellAction::PlayNewClip;
            target.hasAnyClip = true;
        }
        cells->insert(c, cell);
    }
    target.cells = cells;
    return target;
}

QString TableauCue::horizontalHeaderText(int column) const
{
    if (column < 0 || column >= columnCount())
        return QString();
    const QTableWidgetItem *header = horizontalHeaderItem(column);
    return header ? header->text() : QString();
}

// Compares exactly and returns the first match in logical order, so with two tracks of the same
// name the second is not found. -1 means no match.
int TableauCue::columnOfHeaderText(const QString &text) const
{
    const int columns = columnCount();
    for (int c = 0; c < columns; ++c) {
        const QTableWidgetItem *header = horizontalHeaderItem(c);
        if (header && header->text() == text)
            return c;
    }
    return -1;
}

void TableauCue::setCueMode(int mode)
{
    // Only the switches below depend on a real change. The property, the repaint and the signal
    // after this block come with each call, even for the mode already set.
    if (mode != m_cueMode) {
        m_cueMode = mode;
        const bool edit = mode == EditMode;
        setDragEnabled(edit);
        setAcceptDrops(edit);
        setDropIndicatorShown(edit);
        setDragDropMode(edit ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
        setEditTriggers(edit ? QAbstractItemView::DoubleClicked : QAbstractItemView::NoEditTriggers);
        viewport()->setCursor(Qt::ArrowCursor);
        qCDebug(lcUi) << "[CueMode] TableauCue::setCueMode =" << (mode != EditMode ? "SHOW" : "EDIT");
    }
    viewport()->setProperty("cueShowLock", mode == ShowMode);
    // The viewport needs a new polish for style rules that test the property just set.
    repolish(viewport());
    viewport()->update();
    emit cueEditModeChanged(mode == EditMode);
}

// Row 0 is removed each time because the remaining rows move up. The array thus holds the scenes
// in their logical order.
QJsonArray TableauCue::deleteAllScene()
{
    QJsonArray removed;
    while (rowCount() > 0)
        removed.append(deleteScene(0));
    return removed;
}

bool TableauCue::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A cell's text is edited only where no clip covers it.
    if (index.isValid() && hasClipAt(index.row(), index.column()))
        return false;
    return DefaultTable::edit(index, trigger, event);
}

// Cuts the table loose from its selection model, its clips and itself, then forgets the mixer and
// the master table. Later calls find m_mixer empty and take their short way out.
void TableauCue::disconnectAll()
{
    if (m_selectionConnection) {
        disconnect(m_selectionConnection);
        m_selectionConnection = {};
    }
    if (QItemSelectionModel *selection = selectionModel())
        disconnect(selection, nullptr, this, nullptr);
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            // Only clips that exist as widgets can have connections, so liveClipAt() is enough
            // here.
            Clip *clip = liveClipAt(r, c);
            if (!clip)
                continue;
            disconnect(clip, nullptr, this, nullptr);
            disconnect(this, nullptr, clip, nullptr);
        }
    }
    disconnect(this, nullptr, this, nullptr);
    m_mixer.clear();
    m_tableMaster.clear();
}

// ---------------------------------------------------------------------------
// Cell styling

QColor TableauCue::columnColourOf(int column) const
{
    // An invalid colour stands for "no track here"; callers put the neutral colour in its place.
    if (!m_mixer)
        return QColor();
    const QPointer<Track> track = Mixer::trackAt(column);
    return track ? track->trackColor() : QColor();
}

void TableauCue::gridStructureChanged()
{
    // The cache is keyed by column number and remembers row numbers, both of which mean something
    // else once rows or columns shift. Emptying it makes the next refresh style each column
    // afresh.
    m_columnStyles.clear();
}

// Brings the grid in line with the current active and preset rows while touching as few cells as
// it can. A column with a new colour or no cached style is done whole; otherwise only its old and
// new special rows are styled again.
void TableauCue::refreshPresetHighlight()
{
    PresetPrimer::of(this)->schedule();
    if (!m_mixer) {
        viewport()->update();
        return;
    }
    const int columns = columnCount();
    const int preset = CueGridState::presetRowIndex();
    const int active = CueGridState::activeRow();
    bool columnStyled = false;
    // Rows restyled in some column: only they are repainted.
    QVarLengthArray<int, 8> changedRows;
    for (int c = 0; c < columns; ++c) {
        const QPointer<Track> track = Mixer::trackAt(c);
        if (!track)
            continue;
        // The neutral colour is put in before the comparison, as applyColumnStyle() does before
        // caching, so a track without a valid colour does not look changed at each refresh.
        const QColor colour = track->trackColor().isValid() ? track->trackColor() : neutralColumnColour();
        const auto styled = m_columnStyles.constFind(c);
        if (styled == m_columnStyles.constEnd() || styled->colour != colour) {
            applyColumnStyle(c, colour);
            columnStyled = true;
            continue;
        }
        if (styled->preset == preset && styled->active == active)
            continue;
        // Only the rows whose colour changed are styled again; the one that
        // wins may have moved too.
        int rows[4] = {styled->preset, styled->active, preset, active};
        for (int i = 0; i < 4; ++i) {
            const int r = rows[i];
            // Skips rows outside the table and repeats. When the preset goes from 3 to 4 and the
            // active row from 2 to 3, the array is 3, 2, 4, 3: the last 3 is already done and
            // three cells are styled.
            if (r < 0 || r >= rowCount() || std::find(rows, rows + i, r) != rows + i)
                continue;
            styleCell(r, c, colour);
            if (!changedRows.contains(r))
                changedRows.append(r);
        }
        m_columnStyles.insert(c, ColumnStyle{colour, preset, active});
    }
    // A whole column was redone, so the full repaint covers the single rows as well.
    if (columnStyled) {
        viewport()->update();
        return;
    }
    for (int row : std::as_const(changedRows)) {
        const int y = rowViewportPosition(row);
        // Rows scrolled out of view above or below need no repaint.
        if (y >= -rowHeight(row) && y < viewport()->height())
            viewport()->update(QRect(0, y, viewport()->width(), rowHeight(row)));
    }
}

// Styles the header and all cells of a column and records the look, so that
// refreshPresetHighlight() can later compare against it. An invalid colour means the neutral one.
void TableauCue::applyColumnStyle(int column, QColor trackColour)
{
    if (column < 0 || column >= columnCount())
        return;
    const QColor colour = trackColour.isValid() ? trackColour : neutralColumnColour();
    QTableWidgetItem *header = horizontalHeaderItem(column);
    if (!header) {
        header = centredItem();
        setHorizontalHeaderItem(column, header);
    }
    header->setBackground(colour);
    header->setForeground(contrastTextColor(colour));
    const int rows = rowCount();
    {
        // While loading, the cells change unseen: the view is repainted
        // whole once the load ends.
        std::optional<QSignalBlocker> quiet;
        // The optional lets the blocker exist only during a load and end with this block, before
        // the view is asked to repaint.
        if (isLoading())
            quiet.emplace(model());
        for (int r = 0; r < rows; ++r)
            styleCell(r, column, colour);
    }
    m_columnStyles.insert(column, ColumnStyle{colour, CueGridState::presetRowIndex(), CueGridState::activeRow()});
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void TableauCue::styleCell(int row, int column, const QColor &columnColour)
{
    ++m_styledCells;
    QColor rowColour = columnColour;
    // The active row is tested first, so a row that is both active and preset shows the active
    // colour.
    if (row == CueGridState::activeRow())
        rowColour = activeRowColour();
    else if (row == CueGridState::presetRowIndex())
        rowColour = presetRowColour();

    refreshItemPlaces(row);
    QTableWidgetItem *cell = item(row, column);
    if (!cell) {
        cell = centredItem();
        setItem(row, column, cell);
    }
    const QBrush background = sharedBrush(rowColour);
    // Setting a brush makes the model report a changed cell, so equal brushes are left alone.
    if (cell->background() != background)
        cell->setBackground(background);
    const QBrush foreground = sharedBrush(contrastTextColor(rowColour));
    if (cell->foreground() != foreground)
        cell->setForeground(foreground);

    Clip *clip = liveClipAt(row, column);
    // Without a live clip the item's own colours are the whole look of the cell.
    if (!clip)
        return;
    const bool selected = selectionModel() && selectionModel()->isSelected(model()->index(row, column));

    QString sheet;
    QColor cellColour = rowColour;
    if (clip->type() & Utility::Stop) {
        sheet = stopSheet(rowColour);
    } else {
        // A palette colour replaces the row colour on the clip itself, even in the active or
        // preset row; there only the item behind the clip carries the row colour.
        const auto *light = dynamic_cast<const PaletteLinkedClip *>(clip);
        if (light && !light->linkedPaletteId().isEmpty() && m_services) {
            const QColor palette = m_services->paletteColor(light->linkedPaletteId());
            if (palette.isValid())
                cellColour = palette;
        }
        sheet = clipSheet(cellColour);
    }
    // A QWidget subclass does not draw a style sheet background by itself unless this attribute is
    // set.
    if (!clip->testAttribute(Qt::WA_StyledBackground))
        clip->setAttribute(Qt::WA_StyledBackground, true);
    // Has to be read before setCellStyle(), which replaces the stored sheet.
    const bool sheetChanged = clip->cellStyleSheet() != sheet;
    // A clip whose controls are not made yet paints this look itself.
    clip->setCellStyle(sheet, cellColour);
    const QVariant wasSelected = clip->property("selected");
    // An invalid value means the property was never set. It is written then even if the cell is
    // not selected, so that later comparisons have a value to go by.
    if (!wasSelected.isValid() || wasSelected.toBool() != selected) {
        clip->setProperty("selected", selected);
        if (!clip->hasControls())
            clip->update();
        else if (!sheetChanged)
            repolish(clip);
    }
    if (clip->hasControls())
        updateOverlay(clip, selected, true);
}

// Cells of one colour share one brush's data instead of each holding their own. At most 16 are
// kept; the oldest goes first, and cells using it are not affected because they hold their own
// reference to the data.
QBrush TableauCue::sharedBrush(const QColor &colour)
{
    for (const QBrush &brush : std::as_const(m_brushes)) {
        if (brush.color() == colour)
            return brush;
    }
    constexpr qsizetype kKept = 16;
    if (m_brushes.size() >= kKept)
        m_brushes.removeFirst();
    m_brushes.append(QBrush(colour));
    return m_brushes.last();
}

void TableauCue::clipControlsMade(Clip *clip)
{
    if (!clip)
        return;
    const int row = clip->row();
    const int column = clip->column();
    // The clip's row and column may lag behind the grid. If the cell they name holds another clip
    // or none, styling it would hit the wrong cell.
    if (liveClipAt(row, column) != clip)
        return;
    const QColor colour = columnColourOf(column);
    // Now that the controls exist, this pass can also bring the selection overlay, which
    // styleCell() leaves out for a clip without controls.
    styleCell(row, column, colour.isValid() ? colour : neutralColumnColour());
}

// Shows or hides the yellow frame over a selected clip. With place set, the frame is also fitted
// to the clip and raised again.
void TableauCue::updateOverlay(Clip *clip, bool selected, bool place)
{
    QWidget *overlay = clip->findChild<QWidget *>(QString::fromLatin1(kOverlayName), Qt::FindDirectChildrenOnly);
    if (!overlay) {
        // Made when the clip is first shown selected.
        if (!selected)
            return;
        overlay = new QWidget(clip);
        overlay->setObjectName(QString::fromLatin1(kOverlayName));
        // Without this the frame would take the clicks meant for the clip's controls beneath it.
        overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Installed once, together with the overlay, so that eventFilter() can keep the overlay at
        // the clip's size. No layout does that.
        clip->installEventFilter(this);
        // A new overlay has no geometry yet, so it is placed whatever the caller asked for.
        place = true;
    }
    const QString &sheet = selected ? kOverlaySelected : kOverlayPlain;
    // Setting a style sheet makes Qt parse and apply it again, even if the text is the same.
    if (overlay->styleSheet() != sheet)
        overlay->setStyleSheet(sheet);
    if (place) {
        overlay->setGeometry(QRect(QPoint(0, 0), clip->size()));
        overlay->setGraphicsEffect(nullptr);
        overlay->raise();
    }
    overlay->setVisible(selected);
}

bool TableauCue::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (auto *clip = qobject_cast<Clip *>(watched)) {
            QWidget *overlay =
                clip->findChild<QWidget *>(QString::fromLatin1(kOverlayName), Qt::FindDirectChildrenOnly);
            if (overlay)
                overlay->setGeometry(QRect(QPoint(0, 0), clip->size()));
        }
    }
    // The resize is only observed, not consumed; the clip still receives it.
    return DefaultTable::eventFilter(watched, event);
}

// The short form of styleCell() for a selection change: colours stay, only the property, the
// polish and the overlay follow. The overlay is not placed again, since the event filter keeps its
// size.
void TableauCue::applySelectionStyle(const QModelIndex &index, bool selected)
{
    if (!index.isValid())
        return;
    Clip *clip = liveClipAt(index.row(), index.column());
    if (!clip)
        return;
    clip->setProperty("selected", selected);
    if (!clip->hasControls()) {
        clip->update();
        return;
    }
    repolish(clip);
    updateOverlay(clip, selected, false);
}

void TableauCue::onCueSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    for (const QModelIndex &index : deselected.indexes()) {
        applySelectionStyle(index, false);
        viewport()->update(visualRect(index));
    }
    for (const QModelIndex &index : selected.indexes()) {
        applySelectionStyle(index, true);
        viewport()->update(visualRect(index));
    }
    viewport()->update();
}

// Prepares a possible drag at the press: the selected cells as JSON in m_dragData, their picture
// in m_dragPixmap and the grip point in m_dragHotSpot.
void TableauCue::mousePressEvent(QMouseEvent *event)
{
    // Emptied before any return below, so that a press that starts no drag leaves nothing of an
    // earlier one behind.
    m_dragData.clear();
    m_dragPixmap = QPixmap();
    // The base class goes first because it updates the selection, which is read further down.
    DefaultTable::mousePressEvent(event);
    viewport()->update();
    if (m_cueMode != EditMode)
        return;

    const QPoint press = event->position().toPoint();
    const int pressedRow = rowAt(press.y());
    const int pressedColumn = columnAt(press.x());
    if (!clipAt(pressedRow, pressedColumn))
        return;
    if (!selectionModel())
        return;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;

    // The bounding box is taken in visual positions, since moved rows and columns make logical
    // numbers useless for it. Cells at visual (1,2) and (3,4) give rows 1 to 3 and columns 2 to 4,
    // including the unselected ones between.
    int firstRow = INT_MAX, lastRow = -1, firstColumn = INT_MAX, lastColumn = -1;
    for (const QModelIndex &index : selected) {
        const int vr = visualRow(index.row());
        const int vc = visualColumn(index.column());
        firstRow = std::min(firstRow, vr);
        lastRow = std::max(lastRow, vr);
        firstColumn = std::min(firstColumn, vc);
        lastColumn = std::max(lastColumn, vc);
    }
    int width = 0;
    for (int vc = firstColumn; vc <= lastColumn; ++vc)
        width += columnWidth(horizontalHeader()->logicalIndex(vc));
    int height = 0;
    for (int vr = firstRow; vr <= lastRow; ++vr)
        height += rowHeight(verticalHeader()->logicalIndex(vr));
    const int x0 = columnViewportPosition(horizontalHeader()->logicalIndex(firstColumn));
    const int y0 = rowViewportPosition(verticalHeader()->logicalIndex(firstRow));

    QPixmap image = viewport()->grab(QRect(x0, y0, width, height));
    image.setDevicePixelRatio(1);
    QBitmap mask(image.size());
    // Starts fully masked out. Only cells with a clip or text are filled in below, so the gaps
    // between selected cells stay transparent in the drag picture.
    mask.clear();
    QPainter maskPainter(&mask);

    QJsonArray cells;
    for (const QModelIndex &index : selected) {
        const int r = index.row();
        const int c = index.column();
        if (c < 0)
            continue;
        QJsonObject cell;
        cell.insert(QStringLiteral("row"), r);
        // The key is spelled "colum" in the payload, and code that reads it must use the same
        // spelling.
        cell.insert(QStringLiteral("colum"), c);
        cell.insert(QStringLiteral("visualrow"), visualRow(r));
        cell.insert(QStringLiteral("visualcolumn"), visualColumn(c));
        cell.insert(QStringLiteral("columntype"), Mixer::getColumnType(c));
        const QRect rect(columnViewportPosition(c) - x0, rowViewportPosition(r) - y0, columnWidth(c), rowHeight(r));
        if (const QPointer<Clip> clip = clipAt(r, c)) {
            QJsonObject clipObject;
            clip->save(clipObject);
            cell.insert(QStringLiteral("clip"), clipObject);
            maskPainter.fillRect(rect, Qt::color1);
        } else {
            const QTableWidgetItem *text = item(r, c);
            if (text && !text->text().isEmpty()) {
                cell.insert(QStringLiteral("item"), QJsonObject{{QStringLiteral("text"), text->text()}});
                maskPainter.fillRect(rect, Qt::color1);
            }
        }
        // Empty cells are listed too, with their position but neither "clip" nor "item".
        cells.append(cell);
    }
    maskPainter.end();

    // The visual position of the pressed cell goes along as the point from which the offsets of
    // the other cells can be worked out.
    const QJsonObject payload{{QStringLiteral("clipsArray"), cells},
                              {QStringLiteral("visualrow"), visualRow(pressedRow)},
                              {QStringLiteral("visualcolumn"), visualColumn(pressedColumn)}};
    m_dragData.append(QJsonDocument(payload).toJson(QJsonDocument::Compact));

    image.setMask(mask);
    // Fitted into 140 by 56 with its proportions kept: 700 by 100 becomes 140 by 20. A smaller
    // picture keeps its size and opacity.
    if (image.width() > 140 || image.height() > 56) {
        QImage scaled = image.scaled(140, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < scaled.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(scaled.scanLine(y));
            // Caps the opacity at 150 of 255 and leaves fully transparent pixels at 0. The image
            // is in ARGB32, where colours are not multiplied by alpha, so alpha can be changed
            // alone.
            for (int x = 0; x < scaled.width(); ++x)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), std::min(qAlpha(line[x]), 150));
        }
        image = QPixmap::fromImage(scaled);
    }
    m_dragPixmap = image;
    if (event->button() == Qt::LeftButton)
        m_dragHotSpot = press - QPoint(x0, y0);
}

// ---------------------------------------------------------------------------
// Structure editing

void TableauCue::setTableMaster(QPointer<TableMaster> master)
{
    // Signals of a former master table must stop arriving, or its moves and resizes would still
    // create commands here.
    if (m_tableMaster && m_tableMaster != master) {
        disconnect(m_tableMaster->verticalHeader(), SIGNAL(sectionMoved(int,int,int)), this,
                   SLOT(moveRowCmd(int,int,int)));
        disconnect(m_tableMaster->verticalHeader(), SIGNAL(sectionResized(int,int,int)), this,
                   SLOT(changeSceneHeight(int,int,int)));
    }
    m_tableMaster = master;
    if (!master)
        return;
    const int rowHeight = sceneRowHeight();
    verticalHeader()->setDefaultSectionSize(rowHeight);
    master->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The two tables may differ in length at this moment, so only rows present in both are
    // resized.
    const int rows = std::min(master->rowCount(), rowCount());
    for (int i = 0; i < rows; ++i) {
        verticalHeader()->resizeSection(i, rowHeight);
        master->verticalHeader()->resizeSection(i, rowHeight);
    }
    // For a newly set master, connecting after the resizing above keeps those resizes from
    // becoming undo entries. The unique flag prevents a second command for each move when the same
    // master is set again.
    connect(master->verticalHeader(), SIGNAL(sectionMoved(int,int,int)), this, SLOT(moveRowCmd(int,int,int)),
            Qt::UniqueConnection);
    connect(master->verticalHeader(), SIGNAL(sectionResized(int,int,int)), this,
            SLOT(changeSceneHeight(int,int,int)), Qt::UniqueConnection);
}

void TableauCue::setMixer(QPointer<Mixer> mixer)
{
    if (m_mixer && m_mixer != mixer) {
        disconnect(m_mixer.data(), SIGNAL(trackNameChanged(QString,int)), this, SLOT(trackNameChanged(QString,int)));
        disconnect(m_mixer.data(), SIGNAL(trackColorChanged(QColor,int)), this,
                   SLOT(trackColorChanged(QColor,int)));
        disconnect(m_mixer.data(), SIGNAL(isPlayed(int,int,bool)), this, SLOT(setIsPlayed(int,int,bool)));
    }
    m_mixer = mixer;
    // The cached looks belong to the former mixer's tracks.
    m_columnStyles.clear();
    PresetPrimer::of(this)->schedule();
    if (!mixer)
        return;
    connect(mixer.data(), SIGNAL(trackNameChanged(QString,int)), this, SLOT(trackNameChanged(QString,int)),
            Qt::UniqueConnection);
    connect(mixer.data(), SIGNAL(trackColorChanged(QColor,int)), this, SLOT(trackColorChanged(QColor,int)),
            Qt::UniqueConnection);
    connect(mixer.data(), SIGNAL(isPlayed(int,int,bool)), this, SLOT(setIsPlayed(int,int,bool)),
            Qt::UniqueConnection);
}

// With both positions negative the scene goes below the base cell of nextInsertPosition(), or to
// the end if there is none. A non-negative position is passed on to the command unchanged.
void TableauCue::addSceneCmd(int logicalindex, int visualindex, QJsonObject json)
{
    if (m_cueMode != EditMode)
        return;
    if (logicalindex < 0 && visualindex < 0) {
        const QPoint base = nextInsertPosition();
        if (base.x() < 0 || base.y() < 0) {
            logicalindex = rowCount();
            visualindex = -1;
            qCDebug(lcUi) << "[SceneGrid] no selected cell, appending after last scene";
            qCDebug(lcUi) << "[SceneGrid] next insert position" << "row=" << rowCount() << "column=" << -1;
        } else {
            qCDebug(lcUi) << "[SceneGrid] selected insert base" << "row=" << base.x() << "column=" << base.y();
            // The point holds the row in x and the column in y. For logical row 2 shown at visual
            // place 5, the new scene gets logical 3 and visual 6.
            logicalindex = base.x() + 1;
            const int visual = visualRow(base.x());
            visualindex = visual < 0 ? -1 : visual + 1;
            qCDebug(lcUi) << "[SceneGrid] next insert position" << "row=" << logicalindex << "column=" << visualindex;
        }
    }
    // What is pushed between begin and end is undone as one step.
    CueUndo::beginMacro(tr("Add Scene"));
    auto *command = new AddSceneCommand(this, logicalindex, visualindex, m_tableMaster, json);
    command->setText(tr("Add a Scene "));
    CueUndo::push(command);
    CueUndo::endMacro();
}

void TableauCue::deleteSceneCmd(int index)
{
    if (m_cueMode != EditMode)
        return;
    auto *command = new DeleteSceneCommand(this, index, m_tableMaster);
    command->setText(tr("Delete Scene"));
    CueUndo::push(command);
}

// Takes one scene only: the row of the first selected cell, or the active row when nothing is
// selected.
void TableauCue::deleteSceneSelected()
{
    int row = CueGridState::activeRow();
    if (selectionModel() && selectionModel()->hasSelection()) {
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        if (!selected.isEmpty())
            row = selected.constFirst().row();
    }
    deleteSceneCmd(row);
}

// Slot for the master table's row header. The header there has already moved when this runs; the
// command gets both places so that it can be undone.
void TableauCue::moveRowCmd(int logicalIndex, int oldVisualIndex, int newVisualIndex)
{
    auto *command = new MoveSceneCommand(this, m_tableMaster, logicalIndex, oldVisualIndex, newVisualIndex);
    command->setText(tr("Move a Scene"));
    CueUndo::push(command);
}

void TableauCue::changeSceneHeight(int logicalIndex, int oldSize, int newSize)
{
    auto *command = new ResizeSceneCommand(this, m_tableMaster, logicalIndex, oldSize, newSize);
    command->setText(tr("Resize a Scene"));
    CueUndo::push(command);
    if (m_tableMaster)
        m_tableMaster->viewport()->update();
}

void TableauCue::addTrackCmd(int type, int logicalindex, int visualindex, QJsonObject json)
{
    if (m_cueMode != EditMode)
        return;
    auto *command = new AddPisteCommand(this, type, logicalindex, visualindex, json);
    command->setText(tr("Add a Track ") + Utility::typeName(type));
    CueUndo::push(command);
}

// Makes the track in the mixer first and the column second. Returns null, with the grid unchanged,
// when there is no mixer, too many tracks exist or the mixer refuses the type; oscStructureChanged
// is emitted in these cases too.
QPointer<Track> TableauCue::addTrack(int type, int logicalindex, int visualindex, QJsonObject json)
{
    if (!m_mixer || Track::instanceCount() > Mixer::MaxTracks) {
        emit oscStructureChanged();
        return {};
    }
    const int columns = columnCount();
    // A position outside 0 to columnCount() means "append". load() depends on this: after a
    // refused column its running number is larger than the grid.
    const int column = (logicalindex >= 0 && logicalindex <= columns) ? logicalindex : columns;
    int visual = visualindex;
    // -2 asks for the place given by the number of track instances less one, any other negative
    // value lets the mixer choose.
    if (visualindex == -2)
        visual = Track::instanceCount() - 1;
    else if (visualindex < 0)
        visual = m_mixer->getVisualIndexForAddTrack();

    // While the track is made and loaded its name and colour signals name a
    // column that is not there yet (or a neighbour's): the header and the
    // column are set up from the track below instead.
    m_addingTrack = true;
    const QPointer<Track> track = m_mixer->addTrack(type, column, visual, QJsonObject());
    if (!track) {
        // Must be reset on this way out as well, or name and colour changes of all tracks would be
        // ignored from then on.
        m_addingTrack = false;
        update();
        viewport()->update();
        emit oscStructureChanged();
        return {};
    }
    // The column has to exist before the track is loaded, as its width is handed to the track in
    // between.
    insertColumn(column);
    track->setLargeur(horizontalHeader()->sectionSize(column));
    if (!json.isEmpty())
        track->load(json);
    m_addingTrack = false;

    if (QTableWidgetItem *header = horizontalHeaderItem(column)) {
        header->setText(track->name());
    } else {
        header = new QTableWidgetItem(track->name());
        header->setTextAlignment(Qt::AlignCenter);
        setHorizontalHeaderItem(column, header);
    }
    const int rows = rowCount();
    for (int r = 0; r < rows; ++r)
        if (!item(r, column))
            setItem(r, column, centredItem());
    // Columns after the new one moved one place to the right.
    QMap<int, QPointer<Clip>> shifted;
    // For a column inserted at 2, the remembered clips of columns 1, 2 and 3 move to 1, 3 and 4,
    // so stop() still finds the fade times of the right clip.
    for (auto it = m_lastClipLunch.cbegin(); it != m_lastClipLunch.cend(); ++it)
        shifted.insert(it.key() >= column ? it.key() + 1 : it.key(), it.value());
    m_lastClipLunch = shifted;

    applyColumnStyle(column, track->trackColor());
    emit oscStructureChanged();
    return track;
}

void TableauCue::deleteTrackSelected()
{
    if (m_cueMode != EditMode)
        return;
    QItemSelectionModel *selection = horizontalHeader()->selectionModel();
    if (!selection)
        return;
    QList<int> columns;
    for (const QModelIndex &index : selection->selectedColumns(0))
        columns.append(index.column());
    // The loop below needs ascending order: each deletion moves the later columns one place to the
    // left, hence the "- i". Selected columns 1, 3 and 4 are deleted as 1, 2 and 2.
    std::sort(columns.begin(), columns.end());
    if (columns.isEmpty())
        return;
    CueUndo::beginMacro(QStringLiteral("Delete Tracks"));
    for (int i = 0; i < columns.size(); ++i) {
        const int column = columns.at(i) - i;
        auto *command = new DeletePisteCommand(this, column);
        command->setText(tr("Delete a Track ") + Utility::typeName(Mixer::getColumnType(column)));
        CueUndo::push(command);
    }
    CueUndo::endMacro();
}

// Removes a track with its column and returns what is needed to bring it back: places, type, the
// track's record, clips and cell texts. An index out of range, or no mixer, gives an empty object.
QJsonObject TableauCue::deleteTrack(int index)
{
    QJsonObject removed;
    if (!m_mixer)
        return removed;
    if (index >= 0 && index < columnCount()) {
        removed.insert(QStringLiteral("index"), index);
        // Place and type are read before the mixer deletes the track, as they can no longer be
        // asked for afterwards.
        removed.insert(QStringLiteral("visualindex"), visualColumn(index));
        removed.insert(QStringLiteral("type"), Mixer::getColumnType(index));
        removed.insert(QStringLiteral("track"), m_mixer->deleteTrack(index));
        QJsonArray clips;
        const int rows = rowCount();
        for (int r = 0; r < rows; ++r) {
            if (!hasClipAt(r, index))
                continue;
            // {"type", "row", "column", "clip"}, made or waiting alike.
            QJsonObject entry;
            saveJsonClip(entry, r, index);
            clips.append(entry);
        }
        removed.insert(QStringLiteral("clips"), clips);
        // The column's cell texts too, so that an undo loses none of them.
        QJsonArray items;
        for (int r = 0; r < rows; ++r) {
            const QTableWidgetItem *cell = item(r, index);
            if (cell && !cell->text().isEmpty())
                items.append(QJsonObject{{QStringLiteral("row"), r},
                                         {QStringLiteral("column"), index},
                                         {QStringLiteral("text"), cell->text()}});
        }
        removed.insert(QStringLiteral("items"), items);
        // The clips go only after their records are taken, and before the column that holds them
        // is removed.
        for (int r = 0; r < rows; ++r)
            removeClipWidget(r, index, nullptr);
        // The running clip of each later column keeps its column.
        QMap<int, QPointer<Clip>> shifted;
        for (auto it = m_lastClipLunch.cbegin(); it != m_lastClipLunch.cend(); ++it) {
            // Removing column 2 drops its entry, and the clip remembered for column 3 moves to 2.
            if (it.key() != index)
                shifted.insert(it.key() > index ? it.key() - 1 : it.key(), it.value());
        }
        m_lastClipLunch = shifted;
        removeColumn(index);
        // The clips to the right now sit one column further left, and their stored numbers must
        // follow, since playingClipsOfColumn() checks them against the grid.
        renumberClips(0, index);
    }
    emit oscStructureChanged();
    return removed;
}

QJsonArray TableauCue::deleteAllTrack()
{
    QJsonArray removed;
    while (columnCount() > 0) {
        const int before = columnCount();
        removed.append(deleteTrack(0));
        // Without a mixer deleteTrack() removes nothing, and the loop would not end.
        if (columnCount() >= before)
            break;
    }
    return removed;
}

// Serves the header's sectionMoved signal and is also called by the loading code to put columns in
// their saved places.
void TableauCue::moveTrack(int logicalindex, int oldvisualindex, int visualindex)
{
    auto *command = new MoveTrackCommand(this, logicalindex, oldvisualindex, visualindex);
    command->setText(tr("Move a Track ") + Utility::typeName(Mixer::getColumnType(logicalindex)));
    CueUndo::push(command);
}

void TableauCue::changeTrackWidth(int logicalIndex, int oldSize, int newSize)
{
    auto *command = new ResizeTrackCommand(this, logicalIndex, oldSize, newSize);
    command->setText(tr("Resize a Track") + QLatin1Char(' ') + Utility::typeName(Mixer::getColumnType(logicalIndex)));
    CueUndo::push(command);
}

void TableauCue::createEmptyClip(int row, int column)
{
    if (m_cueMode != EditMode)
        return;
    if (hasClipAt(row, column))
        return;
    const int type = Mixer::getColumnType(column);
    // A column whose track makes no clip kind gets no empty undo entry.
    if (clipClassName(type).isEmpty())
        return;
    createClipAction(row, column, type, QJsonObject());
    // The clip is looked up again because creating it may have failed; only an existing one is
    // announced as selected.
    if (const QPointer<Clip> clip = clipAt(row, column))
        emit clipSelected(clip.data());
}

void TableauCue::deleteSelectedClip()
{
    if (m_cueMode != EditMode)
        return;
    if (selectionModel()) {
        // selectedIndexes() returns a copy, so deleting clips does not disturb the loop. Each clip
        // gets its own delete action.
        for (const QModelIndex &index : selectionModel()->selectedIndexes()) {
            if (index.column() >= 0 && hasClipAt(index.row(), index.column()))
                deleteClipAction(index.row(), index.column());
        }
    }
    update();
    viewport()->update();
}

void TableauCue::trackNameChanged(QString name, int index)
{
    if (m_addingTrack || index < 0 || index >= columnCount())
        return;
    auto *header = new QTableWidgetItem(name);
    header->setTextAlignment(Qt::AlignCenter);
    setHorizontalHeaderItem(index, header);
    // The new header item has no colours yet, so the column style is applied again.
    if (m_mixer) {
        if (const QPointer<Track> track = Mixer::trackAt(index))
            applyColumnStyle(index, track->trackColor());
    }
}

void TableauCue::trackColorChanged(QColor color, int index)
{
    // The index is not checked here; applyColumnStyle() ignores columns outside the table.
    if (m_addingTrack)
        return;
    applyColumnStyle(index, color);
}

// Collects columns from four sources: header selection, fully selected columns, columns with at
// least one selected cell, and tracks marked as selected. The set removes repeats, and the result
// is ascending.
QList<int> TableauCue::selectedTrackColumns() const
{
    QSet<int> columns;
    if (QItemSelectionModel *headerSelection = horizontalHeader()->selectionModel())
        for (const QModelIndex &index : headerSelection->selectedColumns(0))
            columns.insert(index.column());
    if (QItemSelectionModel *selection = selectionModel()) {
        for (const QModelIndex &index : selection->selectedColumns(0))
            columns.insert(index.column());
        for (const QModelIndex &index : selection->selectedIndexes())
            columns.insert(index.column());
    }
    if (m_mixer) {
        const int total = columnCount();
        for (int i = 0; i < total; ++i) {
            const QPointer<Track> track = Mixer::trackAt(i);
            if (track && track->isSelected())
                columns.insert(i);
        }
    }
    QList<int> sorted(columns.cbegin(), columns.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

bool TableauCue::chooseSelectedTrackColor()
{
    if (!m_mixer)
        return false;
    const QList<int> columns = selectedTrackColumns();
    if (columns.isEmpty())
        return false;
    const int first = columns.constFirst();
    // The dialog opens on the colour of the leftmost selected column by logical number; the type's
    // default stands in if that column has no track.
    QColor start = Track::defaultColorForType(Mixer::getColumnType(first));
    if (const QPointer<Track> track = Mixer::trackAt(first))
        start = track->trackColor();
    const QColor chosen = QColorDialog::getColor(start, this, tr("Track color"));
    // A cancelled dialog returns an invalid colour, and no track is changed.
    if (!chosen.isValid())
        return false;
    // The colour is given to the mixer only; the grid is coloured by trackColorChanged(), the slot
    // for the mixer's signal.
    for (int column : columns)
        m_mixer->setTrackColor(column, chosen);
    return true;
}

void TableauCue::resetSelectedTrackColor()
{
    if (!m_mixer)
        return;
    for (int column : selectedTrackColumns()) {
        const QPointer<Track> track = Mixer::trackAt(column);
        if (track)
            m_mixer->setTrackColor(column, Track::defaultColorForType(track->type()));
    }
}

// Finds a track for a clip that has none, trying the saved track id, then the column, then the
// first track of exactly the clip's type. A clip that already has a track keeps it. Returns false
// if nothing fits, and goRow() then skips the clip.
bool TableauCue::resolveClipTrack(Clip *clip, int, int column)
{
    if (!clip)
        return false;
    if (clip->track())
        return true;
    QPointer<Track> found;
    if (!clip->savedTrackId().isNull())
        found = Mixer::trackById(clip->savedTrackId());
    if (!found)
        found = Mixer::trackAt(column);
    if (!found) {
        const int count = Mixer::trackCount();
        for (int i = 0; i < count && !found; ++i) {
            const QPointer<Track> candidate = Mixer::trackAt(i);
            if (candidate && candidate->type() == clip->type())
                found = candidate;
        }
    }
    if (!found)
        return false;
    clip->setTrack(QPointer<OrvWidget>(found.data()));
    // A clip linked this late must also be handed to its light strip, just as clipPlaced() does
    // for a clip put into a cell.
    holdLightClip(found.data(), clip);
    return true;
}

void TableauCue::holdLightClip(Track *track, Clip *clip)
{
    // A light strip keeps the light clips of its column and gives them its
    // index (where their GO goes) and master level.
    if (auto *keeper = dynamic_cast<ClipKeepingTrack *>(track); keeper && clip)
        keeper->keepClip(clip);
}

void TableauCue::clipPlaced(Clip *clip, int, int column)
{
    if (m_mixer)
        holdLightClip(Mixer::trackAt(column).data(), clip);
}

// ---------------------------------------------------------------------------
// JSON form

QString TableauCue::save(QJsonObject &object)
{
    return DefaultTable::save(object);
}

// Adds the track's data to what the base class saves. chargerJsonColumn() reads "type" and "track"
// back, and load() sorts by "displayOrder", so these keys must stay in step. A column without a
// track keeps the base entry only.
QString TableauCue::saveJsonColumn(QJsonObject &json, int column)
{
    QString errors = DefaultTable::saveJsonColumn(json, column);
    if (column < 0 || column >= columnCount())
        return errors;
    const QPointer<Track> track = Mixer::trackAt(column);
    if (!track)
        return errors;
    json.insert(QStringLiteral("type"), track->type());
    json.insert(QStringLiteral("trackId"), track->id().toString(QUuid::WithoutBraces));
    json.insert(QStringLiteral("displayOrder"), track->displayOrder());
    QJsonObject trackObject;
    track->save(trackObject);
    json.insert(QStringLiteral("track"), trackObject);
    return errors;
}

QJsonObject TableauCue::createClip(int row, int column, int type, QJsonObject json)
{
    const QJsonObject replaced = DefaultTable::createClip(row, column, type, json);
    // While a load runs, each column is styled once it is complete.
    if ((!isLoading() || isMaterializing()) && liveClipAt(row, column)) {
        const QColor colour = columnColourOf(column);
        const QColor shown = colour.isValid() ? colour : neutralColumnColour();
        const auto styled = m_columnStyles.constFind(column);
        // The whole column is styled only if it has no cached look or its colour changed; normally
        // the one new cell is enough.
        if (styled == m_columnStyles.constEnd() || styled->colour != shown)
            applyColumnStyle(column, colour);
        else
            styleCell(row, column, shown);
    }
    return replaced;
}

// Adds scenes until the given row exists: for row 7 in a table of 5 rows that takes three rounds
// of one scene each.
void TableauCue::addScenesUpTo(int row, int visual)
{
    while (row >= rowCount()) {
        const int before = rowCount();
        if (m_cueMode == EditMode) {
            addSceneCmd(row, visual, QJsonObject());
        } else {
            // The undoable command does nothing in SHOW mode: the scene
            // is added directly, so the loader does not wait for it.
            const int added = DefaultTable::addScene(row, visual);
            if (m_tableMaster)
                m_tableMaster->addScene(added, visual);
        }
        // Stops if a round added nothing; otherwise a refused scene would keep the loop running
        // forever.
        if (rowCount() <= before)
            break;
    }
}

// Places one saved row and, if asked, fills its cells. The row argument wins over the saved
// logicalIndex, which is used only when the argument is negative. Returns error lines, empty if
// all went well.
QString TableauCue::chargerJsonRow(QJsonObject json, bool loadclip, int row)
{
    if (json.isEmpty())
        return errorLine({tr("Error to load"), tr("row"), tr("No infos.")});
    auto rangeError = [this](int r) {
        return errorLine({tr("Error to load"), tr("row"), tr("at"), QString::number(r), tr("is out of range")});
    };
    QString errors;
    // Both positions are needed; an entry lacking either one is placed by the row argument or
    // appended.
    const bool legacy = !json.contains(QStringLiteral("visualIndex")) || !json.contains(QStringLiteral("logicalIndex"));
    if (legacy) {
        if (row < 0)
            row = rowCount();
        qWarning() << "[ProjectLoad] legacy scene without position, auto placing" << objectName() << "row=" << row;
        // Tested before any scene is added, so a wild row number cannot make the table grow
        // without limit.
        if (row >= kMaxRows)
            return rangeError(row);
        addScenesUpTo(row, -1);
        if (row >= rowCount())
            return rangeError(row);
        if (loadclip)
            errors += loadLegacyRowCells(json, row);
        return errors;
    }

    const QJsonValue visualValue = json.value(QStringLiteral("visualIndex"));
    const int visual = visualValue.isDouble() ? visualValue.toInt(-1) : -1;
    if (row < 0) {
        const QJsonValue logical = json.value(QStringLiteral("logicalIndex"));
        row = logical.isDouble() ? logical.toInt(-1) : -1;
    }
    if (row >= 0 && row < kMaxRows)
        addScenesUpTo(row, visual);
    if (row < 0 || row >= rowCount())
        return rangeError(row);
    // A missing or impossible visual place is reported, but the row stays where it is and its
    // cells are still loaded.
    if (visual >= 0 && visual < rowCount())
        moveRow(row, visual);
    else
        errors += errorLine({tr("Error to move"), tr("row"), tr("at"), QString::number(row), tr("is out of range")});
    if (loadclip)
        errors += loadRowCells(json, row);
    return errors;
}

QString TableauCue::chargerJsonColumn(QJsonObject json, bool loadclip, int column)
{
    const QJsonValue typeValue = json.value(QStringLiteral("type"));
    if (!typeValue.isDouble())
        return errorLine({tr("Error to create track"), QString::number(column), tr("No type.")});
    const int type = typeValue.toInt();
    QString errors;
    const QJsonValue trackValue = json.value(QStringLiteral("track"));
    if (!trackValue.isUndefined() && !trackValue.isObject())
        errors += errorLine({tr("Error to create track"), QString::number(column), tr("Invalid track.")});
    // A "track" value that is not an object becomes an empty one here, so the track is still made,
    // with its defaults, after the error was noted.
    const QPointer<Track> track = addTrack(type, column, -1, trackValue.toObject());
    if (!track) {
        // Reported, so that a column of a kind the mixer cannot make is not
        // lost without a word.
        return errors + errorLine({tr("Error to create track"), QString::number(column), tr("No track.")});
    }
    // The entry fills the column its track was given, wherever that is.
    const int made = Mixer::indexOfTrack(track);
    if (made >= 0)
        column = made;
    // Tells load() which track this entry produced; the return value carries only errors.
    m_lastLoadedTrack = track;

    errors += DefaultTable::chargerJsonColumn(json, loadclip, column);

    const QJsonValue visualValue = json.value(QStringLiteral("visualIndex"));
    if (visualValue.isUndefined() || !json.contains(QStringLiteral("logicalIndex"))) {
        errors += errorLine({tr("Error to move"), tr("column"), tr("No infos.")});
    } else if (!m_placingColumnsLater) {
        // When load() is running, placing is left to restoreColumnOrder(). A single column loaded
        // on its own is moved right here.
        const int visual = visualValue.isDouble() ? visualValue.toInt(-1) : -1;
        if (visual >= 0 && visual < columnCount() && column >= 0 && column < columnCount())
            moveTrack(column, column, visual);
        else
            errors += errorLine({tr("Error to move"), tr("column"), tr("at"), QString::number(column),
                                 tr("is out of range")});
    }
    if (track)
        applyColumnStyle(track->index(), track->trackColor());
    return errors;
}

// Rebuilds the grid from its saved section: tracks and columns, then rows, then the cells of each
// column, and last the column order. Damaged parts add error lines and the rest is still loaded.
QString TableauCue::load(const QJsonObject &object)
{
    if (!isReadable())
        return QString();
    const QJsonValue value = object.value(objectName());
    if (!value.isObject())
        return QString();
    const QJsonObject section = value.toObject();
    QString errors;

    const QJsonValue rowsValue = section.value(QStringLiteral("tableRow"));
    const QJsonValue columnsValue = section.value(QStringLiteral("tableColumn"));
    if (!rowsValue.isUndefined() && !rowsValue.isArray())
        errors += errorLine({tr("Error to load"), QStringLiteral("tableRow"), tr("is not defined")});
    if (!columnsValue.isUndefined() && !columnsValue.isArray())
        errors += errorLine({tr("Error to load"), QStringLiteral("tableColumn"), tr("is not defined")});
    const QJsonArray rows = rowsValue.toArray();
    const QJsonArray columns = columnsValue.toArray();

    const QJsonValue countValue = section.value(QStringLiteral("rowCount"));
    // A count that is negative or not a whole number falls back to the array's length. A rowCount
    // of 10 with 4 row entries gives 10 rows, the last 6 without an entry.
    int count = countValue.isDouble() ? countValue.toInt(-1) : int(rows.size());
    if (count < 0)
        count = int(rows.size());
    if (count > kMaxRows) {
        errors += errorLine({tr("Error to load"), tr("row"), tr("at"), QString::number(count), tr("is out of range")});
        count = kMaxRows;
    }
    const int total = std::min(std::max(count, int(rows.size())), kMaxRows);

    // Both this and beginLoading() are undone at the end, so no return may be added in between
    // without undoing them too.
    const bool wasBlocked = blockSignals(true);
    beginLoading();

    // Columns in display order (then visual, logical, array order).
    QList<QPair<int, QJsonObject>> sorted;
    for (int i = 0; i < columns.size(); ++i) {
        const QJsonObject entry = columns.at(i).toObject();
        int key = i;
        // The first key present decides, even if it is no number, which then counts as 0. Without
        // any of them the place in the array is used. The stable sort keeps entries with equal
        // keys in array order.
        for (const char *name : {"displayOrder", "visualIndex", "logicalIndex"}) {
            const QJsonValue candidate = entry.value(QLatin1String(name));
            if (!candidate.isUndefined()) {
                key = candidate.isDouble() ? candidate.toInt() : 0;
                break;
            }
        }
        sorted.append(qMakePair(key, entry));
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // The columns are made before the rows: a column inserted into a grid of
    // rows moves every cell after it, row by row. They are placed once all
    // exist (restoreColumnOrder): moved one by one as they come, a column
    // would meet visual indexes that do not exist yet, or that a skipped
    // column has left empty.
    struct MadeColumn
    {
        QJsonObject entry;
        QPointer<Track> track;
        QString errors;
    };
    QList<MadeColumn> made;
    m_placingColumnsLater = true;
    QList<QPair<int, QPointer<Track>>> placed; // (saved visual index, track made)
    QStringList beyondLimit; // columns refused because the mixer is full
    for (int k = 0; k < sorted.size(); ++k) {
        const QJsonObject &entry = sorted.at(k).second;
        // The same test as in addTrack(), made before the call because the call changes the number
        // of tracks. It tells a column refused for lack of room from one that failed for another
        // reason.
        const bool full = m_mixer && Track::instanceCount() > Mixer::MaxTracks;
        m_lastLoadedTrack.clear();
        // The cells are not loaded yet, as no rows have been set up for them; loadColumnCells()
        // does it further down.
        made.append({entry, QPointer<Track>(), chargerJsonColumn(entry, false, k)});
        made.last().track = m_lastLoadedTrack;
        if (full && !m_lastLoadedTrack && entry.value(QStringLiteral("type")).isDouble()) {
            const QString name = entry.value(QStringLiteral("Name")).toString();
            beyondLimit << (name.isEmpty() ? QString::number(k + 1) : name);
        }
        const QJsonValue visual = entry.value(QStringLiteral("visualIndex"));
        if (m_lastLoadedTrack && visual.isDouble())
            placed.append(qMakePair(visual.toInt(), m_lastLoadedTrack));
    }
    m_lastLoadedTrack.clear();
    m_placingColumnsLater = false;

    setRowCount(total);
    if (m_tableMaster) {
        m_tableMaster->setRowCount(total);
        if (m_tableMaster->columnCount() == 0)
            m_tableMaster->setColumnCount(1);
        for (int r = 0; r < total; ++r)
            if (!m_tableMaster->item(r, 0))
                m_tableMaster->setItem(r, 0, centredItem());
    }

    // All rows exist by now, so this only places them, and no scene has to be added. The clips
    // come from the column entries.
    for (int i = 0; i < rows.size() && i < total; ++i)
        errors += chargerJsonRow(rows.at(i).toObject(), false, i);
    restoreRowOrder(rows);

    // Every cell has its item before the clips come, as a column added to
    // a table of rows has. The view is repainted whole at the end.
    {
        const QSignalBlocker quiet(model());
        fillMissingItems();
    }
    for (const MadeColumn &column : std::as_const(made)) {
        errors += column.errors;
        // Looked up by track and not by the running number, since refused columns leave gaps in
        // that numbering. A track that is gone gives -1 and its cells are skipped.
        const int index = column.track ? Mixer::indexOfTrack(column.track) : -1;
        if (index < 0 || index >= columnCount())
            continue;
        errors += loadColumnCells(column.entry, index);
        applyColumnStyle(index, column.track->trackColor());
    }
    restoreColumnOrder(placed);

    fillMissingItems();
    connectSelectionModel();
    viewport()->update();
    if (m_tableMaster)
        m_tableMaster->viewport()->update();
    endLoading();
    // Puts back the state found at the start, so a caller that had blocked the signals itself
    // keeps them blocked.
    blockSignals(wasBlocked);
    if (!beyondLimit.isEmpty()) {
        // One warning for the whole load, naming the first columns left out.
        constexpr int kNamed = 10;
        QString names = beyondLimit.mid(0, kNamed).join(QStringLiteral(", "));
        // With 12 columns refused, the message gives the number 12, the first ten names and an
        // ellipsis.
        if (beyondLimit.size() > kNamed)
            names += QStringLiteral(", \u2026");
        Mixer::showWarning(tr("Warning"),
                           tr("You have reached the maximum number of tracks. Columns not loaded (%1): %2")
                               .arg(QString::number(beyondLimit.size()), names));
    }
    return errors;
}

void TableauCue::restoreColumnOrder(QList<QPair<int, QPointer<Track>>> placed)
{
    // The saved visual order, closed up over columns that were not made;
    // placing visual 0 first makes every move final.
    std::stable_sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // Columns without a saved place stay on the left. With 5 columns of which 3 were saved at
    // visual 0, 4 and 7, those three go to places 2, 3 and 4 in that order.
    const int first = columnCount() - int(placed.size());
    for (int rank = 0; rank < placed.size(); ++rank) {
        const int column = Mixer::indexOfTrack(placed.at(rank).second);
        const int visual = first + rank;
        if (column < 0 || column >= columnCount() || visual < 0 || visual >= columnCount())
            continue;
        // A column already in its place is left alone, since moveTrack() would push a command for
        // it.
        if (visualColumn(column) != visual)
            moveTrack(column, visualColumn(column), visual);
    }
}
