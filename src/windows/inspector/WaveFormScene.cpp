/*
 * Lays out a clip's channels on a time axis and keeps its markers in agreement with each other.
 * Showing peaks drops the old items, lays out the new geometry, adds the new items and then places
 * the markers, as the conversions between time and x read m_left and m_width. The start, end and
 * loop times are held here in milliseconds, while the playhead's time exists only as its item's
 * position. A drag runs from the marker item to markerMoved, which stores the time, corrects the
 * other markers and emits the result. The placeholder picture and the waveform replace each other.
 */
#include "windows/inspector/WaveFormScene.h"

#include "audio/waveform/WaveFormScanner.h"
#include "audio/waveform/WaveformCache.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <cmath>

namespace {

// Has to equal the constant of the same name in WaveformItem.cpp, which scales the peaks;
// otherwise markers and peaks drift apart.
constexpr double kUnitsPerSecond = 120.0;
// Lane height plus gap is the 120 units between baselines in showPeaks, and half a lane is its
// first baseline of 50. A change here needs those literals changed too.
constexpr double kLaneHeight = 100.0;
constexpr double kLaneGap = 20.0;
constexpr double kTop = 12.0;
constexpr double kMarkerStartHeight = 800.0;

// Where markers are stacked, a press takes the start or the end first, then
// a loop marker, then the playhead: the stacking order, so that the marker
// drawn on top is the one a press takes.
double markerZValue(MarkerKind kind)
{
    switch (kind) {
    case StartPoint:
    case EndPoint:
        return 120;
    case StartLoop:
    case EndLoop:
        return 110;
    case Playhead:
        break;
    }
    return 100;
}

} // namespace

// -- WaveFormMarker -----------------------------------------------------------

WaveFormMarker::WaveFormMarker(MarkerKind kind, double height)
    : QGraphicsRectItem(-5, 0, 10, std::max(height, 0.0))
    , m_kind(kind)
{
    setBrush(kind == Playhead ? Qt::green : Qt::red);
    setZValue(999);
    setFlag(QGraphicsItem::ItemIsMovable, false);
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    setAcceptHoverEvents(false);
    setAcceptedMouseButtons(Qt::LeftButton);
}

WaveFormMarker::~WaveFormMarker() = default;

void WaveFormMarker::setMarkerX(double x)
{
    if (const QGraphicsScene *owner = scene()) {
        const QRectF bounds = owner->sceneRect();
        // With an empty scene rectangle there is no range to clamp to, and x is taken as given.
        if (bounds.width() > 0)
            x = std::clamp(x, bounds.left(), bounds.right());
    }
    setPos(x, pos().y());
}

void WaveFormMarker::setMarkerHeight(double height)
{
    // Must come before the rectangle changes, as boundingRect is computed from it and the scene
    // still has to find the old area.
    prepareGeometryChange();
    setRect(-5, 0, 10, std::max(height, 0.0));
}

QRectF WaveFormMarker::boundingRect() const
{
    // Wider than the 10 pixel rectangle, to hold the flags, which reach 8 pixels sideways, and the
    // pen. markerMargin derives the scene's side margins from these 14 pixels.
    return QRectF(-14, -10, 28, rect().height() + 20);
}

// The whole bounding rectangle takes the mouse, so a press up to 14 pixels beside the thin line
// still grabs the marker.
QPainterPath WaveFormMarker::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void WaveFormMarker::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    QColor colour = Qt::red;
    if (m_kind == StartLoop || m_kind == EndLoop)
        colour = Qt::blue;
    else if (m_kind == Playhead)
        colour = QColor(0, 200, 0);
    painter->setPen(QPen(colour, 2));
    painter->drawLine(QPointF(0, 0), QPointF(0, rect().height()));
    switch (m_kind) {
    case StartPoint:
    case EndPoint: {
        // The start flag points right and the end flag left, both into the range they enclose; the
        // loop brackets below do the same.
        const double tip = m_kind == StartPoint ? 8 : -8;
        QPainterPath flag(QPointF(0, 0));
        flag.lineTo(tip, 4);
        flag.lineTo(0, 8);
        flag.closeSubpath();
        painter->fillPath(flag, colour);
        break;
    }
    case StartLoop:
    case EndLoop: {
        const double side = m_kind == StartLoop ? 8 : -8;
        QPainterPath bracket(QPointF(0, 0));
        bracket.lineTo(side, 0);
        bracket.lineTo(side, 8);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(bracket);
        break;
    }
    case Playhead:
        break;
    }
}

void WaveFormMarker::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsRectItem::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_lastScenePos = event->scenePos();
    if (auto *waveform = qobject_cast<WaveFormScene *>(scene()))
        waveform->markerPressed();
    // Accepting the press makes this item the mouse grabber, so the moves and the release arrive
    // here even when the pointer leaves the marker.
    event->accept();
}

void WaveFormMarker::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_dragging) {
        QGraphicsRectItem::mouseMoveEvent(event);
        return;
    }
    // Moves by the pointer's step since the last event, not to the pointer itself, so a marker
    // grabbed beside its line does not jump.
    const double dx = event->scenePos().x() - m_lastScenePos.x();
    m_lastScenePos = event->scenePos();
    setMarkerX(pos().x() + dx);
    // The scene reads the time from the marker's position, so this follows setMarkerX. It may move
    // the marker again to keep it within its limits.
    if (auto *waveform = qobject_cast<WaveFormScene *>(scene()))
        waveform->markerMoved(this);
    event->accept();
}

void WaveFormMarker::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        event->accept();
    } else {
        QGraphicsRectItem::mouseReleaseEvent(event);
    }
    if (auto *waveform = qobject_cast<WaveFormScene *>(scene()))
        waveform->markerReleased(this);
}

// -- WaveFormScene ------------------------------------------------------------

WaveFormScene::WaveFormScene(QObject *parent)
    : QGraphicsScene(parent)
{
    // Relies on the MarkerKind values running from 0 to 4 without a gap, as they also index
    // m_markers.
    for (int kind = StartPoint; kind <= Playhead; ++kind) {
        auto *marker = new WaveFormMarker(MarkerKind(kind), kMarkerStartHeight);
        // Parked left of the axis until a duration is known. The playhead's first time is read
        // from here, and xToTime clamps it to 0.
        marker->setPos(-1000, 0);
        // Replaces the single value set by the marker's constructor, so that overlapping markers
        // stack by kind.
        marker->setZValue(markerZValue(MarkerKind(kind)));
        m_markers[size_t(kind)] = marker;
        addItem(marker);
    }
    m_frame = new QGraphicsRectItem(0, 0, 0, 0);
    m_frame->setPen(QPen(QColor(80, 110, 150), 1.0));
    m_frame->setBrush(Qt::NoBrush);
    m_frame->setZValue(-1000);
    m_frame->hide();
    addItem(m_frame);
}

WaveFormScene::~WaveFormScene() = default;

// Derived from the laid-out width, so it is 0 until layoutScene has run and again after
// clearToEmpty. Several methods use that as the sign that there is no axis yet.
qint64 WaveFormScene::durationMs() const
{
    return std::llround(m_width / kUnitsPerSecond * 1000.0);
}

// With a left margin of 22, 2500 ms lies at 2.5 × 120 + 22 = 322.
double WaveFormScene::timeToX(qint64 ms) const
{
    return double(ms) / 1000.0 * kUnitsPerSecond + m_left;
}

// The inverse of timeToX, limited to the axis: with a left margin of 22, x = 10 gives 0 and x =
// 322 gives 2500.
qint64 WaveFormScene::xToTime(double x) const
{
    const double clamped = std::clamp(x, m_left, m_left + m_width);
    return std::llround((clamped - m_left) / kUnitsPerSecond * 1000.0);
}

QRectF WaveFormScene::waveformRect() const
{
    return QRectF(m_left, m_top, m_width, m_height);
}

// Eight units plus the widest reach of a marker to either side: 8 + 14 = 22 with the present
// bounding rectangle.
double WaveFormScene::markerMargin() const
{
    double margin = 8.0;
    for (const WaveFormMarker *marker : m_markers) {
        const QRectF bounds = marker->boundingRect();
        margin = std::max(margin, 8.0 + std::max(std::abs(bounds.left()), std::abs(bounds.right())));
    }
    return margin;
}

// Two channels of 10 seconds give a width of 1200 and a height of 2 × 100 + 20 = 220, in a scene
// of 1244 by 244. The 24 is kTop above and below.
void WaveFormScene::layoutScene(int channels)
{
    m_left = markerMargin();
    m_top = kTop;
    m_width = kUnitsPerSecond * m_duration;
    m_height = channels * kLaneHeight + std::max(channels - 1, 0) * kLaneGap;
    setSceneRect(0, 0, 2 * m_left + m_width, m_height + 24);
    m_frame->setRect(m_left, m_top, m_width, m_height);
    layoutMarkers();
}

void WaveFormScene::layoutMarkers()
{
    for (WaveFormMarker *marker : m_markers) {
        marker->setMarkerHeight(m_height);
        // Only the height and y are set here; x follows when refreshMarkers places the times on
        // the new axis.
        marker->setPos(marker->pos().x(), m_top);
    }
}

void WaveFormScene::clearWaveforms()
{
    if (m_items.isEmpty())
        return;
    // The peaks of a long media are freed on a worker thread, so that a new
    // selection does not wait for them.
    auto garbage = std::make_shared<QList<WaveformItem::Data>>();
    // The items leave the scene and are deleted on this thread; only their plain data goes to the
    // worker.
    for (WaveformItem *item : std::as_const(m_items)) {
        removeItem(item);
        garbage->append(item->takeData());
        delete item;
    }
    m_items.clear();
    // The pointer is moved into the task, so no reference stays behind here and the list is
    // destroyed where the task runs.
    QThreadPool::globalInstance()->start([garbage = std::move(garbage)]() mutable { garbage.reset(); });
}

void WaveFormScene::clearToEmpty()
{
    // A width of 0 makes durationMs 0, which stops normalizeMarkers. The stored marker times are
    // kept for the next waveform.
    m_duration = m_left = m_width = m_top = m_height = 0.0;
    setSceneRect(0, 0, 0, 100);
    setMarkersVisible(false);
    m_frame->hide();
}

void WaveFormScene::showPeaks(const QList<WaveformChannelLevels> &levels, const QList<WaveformChannelLanes> *lanes,
                              double durationSeconds)
{
    hidePlaceholder();
    clearWaveforms();
    // Written as a negation so that NaN takes this way too.
    if (!(durationSeconds > 0)) {
        clearToEmpty();
        return;
    }
    // The axis ends where a cache's times must end.
    m_duration = std::min(durationSeconds, kWaveformMaxSeconds);
    const int channels = int(levels.size());
    // Without channels one empty lane is laid out, so a bare duration still shows a frame and
    // markers.
    layoutScene(std::max(channels, 1));
    for (int i = 0; i < channels; ++i) {
        // Channel 0 has its baseline at 50, channel 1 at 170. Ready-made lanes must have been
        // built with the same baseline and mirroring, as the item takes their paths unchanged.
        const double baseline = 50 + 120.0 * i;
        const bool mirrored = i % 2 == 1;
        WaveformItem *item = lanes && i < lanes->size()
                                 ? new WaveformItem(lanes->at(i), baseline, mirrored)
                                 : new WaveformItem(levels.at(i), baseline, mirrored);
        item->setPos(m_left, m_top);
        m_items.append(item);
        addItem(item);
    }
    setMarkersVisible(true);
    m_frame->show();
    // Places the stored times on the new axis and corrects those that do not fit the new length. A
    // duration under half a millisecond rounds to 0 and is left out.
    if (durationMs() > 0)
        refreshMarkers();
}

void WaveFormScene::setWaveform(const QList<WaveformChannelLevels> &levels, const QList<WaveformChannelLanes> &lanes,
                                double durationSeconds)
{
    showPeaks(levels, &lanes, durationSeconds);
}

void WaveFormScene::setWaveform(const QList<WaveformChannelLevels> &levels, double durationSeconds)
{
    showPeaks(levels, nullptr, durationSeconds);
}

void WaveFormScene::setWaveformFromScanner(const WaveFormScanner *scanner, double durationSeconds)
{
    if (!scanner) {
        setDurationOnly(durationSeconds);
        return;
    }
    setWaveform(scanner->levels(), durationSeconds);
}

void WaveFormScene::setDurationOnly(double durationSeconds)
{
    showPeaks({}, nullptr, durationSeconds);
}

void WaveFormScene::showPlaceholder()
{
    clearWaveforms();
    setMarkersVisible(false);
    m_frame->hide();
    if (!m_placeholder) {
        // Loaded and scaled once for every scene; kept until exit, as a
        // pixmap may not outlive the application object.
        static const QPixmap *logo = [] {
            QPixmap image(QStringLiteral(":/images/Orvalis/images/Orvalis/logo.png"));
            return new QPixmap(image.isNull() ? image
                                              : image.scaled(420, 140, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }();
        m_placeholder = new QGraphicsPixmapItem(*logo);
        m_placeholder->setTransformationMode(Qt::SmoothTransformation);
        m_placeholder->setZValue(-10);
    }
    // The item is added on the first call and afterwards only hidden and shown again.
    if (m_placeholder->scene() != this)
        addItem(m_placeholder);
    const QSizeF size = m_placeholder->pixmap().size();
    // The scene is at least 120 by 120 with the picture centred in it: one of 420 by 100 is placed
    // at y = (120 - 100) / 2 = 10.
    const double width = std::max(120.0, size.width());
    const double height = std::max(120.0, size.height());
    m_placeholder->setPos((width - size.width()) / 2, (height - size.height()) / 2);
    m_placeholder->show();
    setSceneRect(0, 0, width, height);
}

bool WaveFormScene::isShowingPlaceholder() const
{
    return m_placeholder && m_placeholder->scene() == this && m_placeholder->isVisible();
}

void WaveFormScene::hidePlaceholder()
{
    if (m_placeholder)
        m_placeholder->hide();
}

void WaveFormScene::resetForDuration(double durationSeconds)
{
    // The new axis has to exist first, as the markers below are placed on it.
    setDurationOnly(durationSeconds);
    m_start = m_end = m_loopStart = m_loopEnd = 0;
    refreshMarkers();
    setPlayheadMs(0);
}

void WaveFormScene::setMarkersVisible(bool visible)
{
    for (WaveFormMarker *marker : m_markers)
        marker->setVisible(visible);
}

void WaveFormScene::setHorizontalScale(double scale)
{
    for (WaveformItem *item : std::as_const(m_items))
        item->updateLevelOfDetail(scale);
}

void WaveFormScene::setMarkers(qint64 start, qint64 end, qint64 loopStart, qint64 loopEnd)
{
    m_start = start;
    m_end = end;
    m_loopStart = loopStart;
    m_loopEnd = loopEnd;
    // Without a duration the times are kept as given; showPeaks corrects and places them later.
    if (durationMs() > 0)
        refreshMarkers();
}

void WaveFormScene::setLooped(bool looped)
{
    m_looped = looped;
    // normalizeMarkers does not report a changed end itself. An end still at -1, for example,
    // becomes the duration and is announced here.
    const qint64 before = m_end;
    normalizeMarkers(EndPoint);
    if (m_end != before)
        emit changeEndPoint(m_end);
}

void WaveFormScene::refreshMarkers()
{
    normalizeMarkers(EndPoint);
    WaveFormMarker *playhead = marker(Playhead);
    // The playhead has no stored time: it is read back from its position, which also limits it to
    // the new length.
    placeMarker(playhead, xToTime(playhead->pos().x()));
}

void WaveFormScene::setPlayheadMs(qint64 ms)
{
    placeMarker(marker(Playhead), ms);
}

qint64 WaveFormScene::setPlayheadFromSceneX(double x)
{
    const qint64 ms = xToTime(x);
    setPlayheadMs(ms);
    return ms;
}

void WaveFormScene::placeMarker(WaveFormMarker *marker, qint64 ms)
{
    marker->setMarkerX(timeToX(std::clamp<qint64>(ms, 0, std::max<qint64>(durationMs(), 0))));
}

// Afterwards 0 <= start <= loop start < loop end <= end <= duration holds. With start 2000, end
// dragged to 2500 and a loop from 3000 to 4500, the loop becomes 2499 to 2500 and both changes are
// emitted. The kind being moved is left out of the loop signals, as markerMoved emits its value
// afterwards.
void WaveFormScene::normalizeMarkers(MarkerKind moving)
{
    const qint64 d = durationMs();
    if (d <= 0)
        return;
    // The start stops one millisecond short of the media's end, which leaves room for an end after
    // it.
    m_start = std::min(std::max<qint64>(m_start, 0), d - 1);
    // An unset end (-1) and one past the media both become the full length.
    if (m_end < 0 || m_end > d)
        m_end = d;
    m_loopStart = std::min(std::max<qint64>(m_loopStart, 0), d);
    if (m_loopEnd < 0 || m_loopEnd > d)
        m_loopEnd = d;
    // The start wins: an end dragged to or before it stays one millisecond behind it.
    if (m_start >= m_end)
        m_end = m_start + 1;

    // Taken after the clamp to the media length, so only a push by the start or the end is
    // signalled.
    const qint64 loopStartBefore = m_loopStart;
    if (m_loopStart < m_start)
        m_loopStart = m_start;
    if (m_loopStart >= m_end)
        m_loopStart = std::max(m_end - 1, m_start);
    if (m_loopStart != loopStartBefore && moving != StartLoop)
        emit changeStartLoop(m_loopStart);

    // The loop end comes second because its limits depend on the corrected loop start.
    const qint64 loopEndBefore = m_loopEnd;
    if (m_loopStart >= m_loopEnd)
        m_loopEnd = std::min(m_loopStart + 1, m_end);
    else if (m_loopEnd > m_end)
        m_loopEnd = m_end;
    if (m_loopEnd != loopEndBefore && moving != EndLoop)
        emit changeEndLoop(m_loopEnd);

    // The dragged marker is placed as well, which draws it back when its time was corrected.
    placeMarker(marker(StartPoint), m_start);
    placeMarker(marker(EndPoint), m_end);
    placeMarker(marker(StartLoop), m_loopStart);
    placeMarker(marker(EndLoop), m_loopEnd);
}

// Sends the stored time, so it belongs after normalizeMarkers, when that time has been corrected.
void WaveFormScene::emitMarkerValue(MarkerKind kind)
{
    switch (kind) {
    case StartPoint:
        emit changeStartPoint(m_start);
        break;
    case EndPoint:
        emit changeEndPoint(m_end);
        break;
    case StartLoop:
        emit changeStartLoop(m_loopStart);
        break;
    case EndLoop:
        emit changeEndLoop(m_loopEnd);
        break;
    case Playhead:
        break;
    }
}

void WaveFormScene::markerMoved(WaveFormMarker *marker)
{
    const MarkerKind kind = marker->kind();
    const qint64 ms = xToTime(marker->pos().x());
    switch (kind) {
    case StartPoint:
        m_start = ms;
        break;
    case EndPoint:
        m_end = ms;
        break;
    case StartLoop:
        m_loopStart = ms;
        break;
    case EndLoop:
        m_loopEnd = ms;
        break;
    case Playhead:
        // The playhead is dragged on its own: it tells where to play.
        placeMarker(marker, ms);
        emit changePlayTime(ms);
        return;
    }
    normalizeMarkers(kind);
    emitMarkerValue(kind);
}

void WaveFormScene::markerReleased(WaveFormMarker *marker)
{
    // Stores and emits the final position once more before the refresh is asked for. The playhead
    // has already reported its time on each move.
    if (marker->kind() != Playhead)
        markerMoved(marker);
    emit needRefrechClip();
}

void WaveFormScene::markerPressed()
{
    emit markerDragStarted();
}

WaveFormMarker *WaveFormScene::markerAt(const QGraphicsSceneMouseEvent *event) const
{
    // Markers keep their size in pixels: they are found as the view shows
    // them, as the press itself finds them.
    QTransform device;
    if (QWidget *viewport = event->widget()) {
        if (const auto *view = qobject_cast<const QGraphicsView *>(viewport->parentWidget()))
            device = view->viewportTransform();
    }
    // Only the topmost item counts; when that is not a marker, or there is none, the result is
    // null.
    return dynamic_cast<WaveFormMarker *>(itemAt(event->scenePos(), device));
}

void WaveFormScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A press beside the markers starts a scrub, framed by the same two signals as a marker drag.
    if (event->button() == Qt::LeftButton && !markerAt(event)) {
        m_scrubbing = true;
        emit markerDragStarted();
    }
    QGraphicsScene::mousePressEvent(event);
}

void WaveFormScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // A marker's own release is announced by markerReleased; the flag keeps it from being
    // announced twice.
    if (event->button() == Qt::LeftButton && m_scrubbing) {
        m_scrubbing = false;
        emit needRefrechClip();
    }
    QGraphicsScene::mouseReleaseEvent(event);
}

void WaveFormScene::saveMarkers(QJsonObject &json) const
{
    // Times are stored in seconds: 2500 ms becomes 2.5. An unset end of -1 becomes -0.001 and is
    // read back as -1.
    json.insert(QStringLiteral("startpoint"), double(m_start) / 1000.0);
    json.insert(QStringLiteral("endpoint"), double(m_end) / 1000.0);
    json.insert(QStringLiteral("startlooppoint"), double(m_loopStart) / 1000.0);
    json.insert(QStringLiteral("endlooppoint"), double(m_loopEnd) / 1000.0);
}

void WaveFormScene::loadMarkers(const QJsonObject &json)
{
    if (json.isEmpty())
        return;
    // A missing key or a non-finite number gives the fallback, while a value that is not a number
    // reads as 0. The clamp comes before the rounding, so the result always fits the integer.
    const auto read = [&json](const char *key, qint64 fallback) {
        const QJsonValue value = json.value(QLatin1String(key));
        const double ms = value.toDouble() * 1000.0;
        if (value.isUndefined() || !std::isfinite(ms))
            return fallback;
        const double limit = kWaveformMaxSeconds * 1000.0;
        return qint64(std::llround(std::clamp(ms, -limit, limit)));
    };
    const qint64 start = read("startpoint", m_start);
    const qint64 end = read("endpoint", m_end < 0 ? durationMs() : m_end);
    // Loop bounds that are neither in the object nor set before take the start and end just read.
    const qint64 loopStart = read("startlooppoint", m_loopStart < 0 ? start : m_loopStart);
    const qint64 loopEnd = read("endlooppoint", m_loopEnd < 0 ? end : m_loopEnd);
    m_start = start;
    m_end = end;
    m_loopStart = loopStart;
    m_loopEnd = loopEnd;
    if (durationMs() > 0)
        refreshMarkers();
}
