/*
 * Shows one automation curve of a clip on an inner canvas and lets the user edit it with mouse,
 * keys and a context menu. The canvas's events arrive through an event filter, whose handlers
 * change a working copy of the clip. Committing settles which curve is primary, normalises the
 * copy, writes it to the bound cell, emits a signal and hands the clip to the engine. A change
 * signal from the cell leads back into a reload, which a flag keeps from nesting. Drawing and hit
 * testing work on a view built afresh from the current state. The selection is a list of point
 * indices, so code that adds, removes or reorders points has to bring it up to date.
 */
#include "automation/AutomationCurveEditorWidget.h"

#include "automation/AutomationEditorPrompts.h"
#include "automation/AutomationEngine.h"
#include "base/Logging.h"
#include "control/AutomationParameter.h"
#include "cues/ClipAutom.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace {

const char *const kContext = "AutomationCurveEditorWidget";

QString text(const char *source)
{
    return automationEditorText(kContext, source);
}

// Compares times and nothing else, so points at the same time are equivalent: upper_bound lands
// after them and lower_bound before them.
bool timeLess(const AutomationPoint &a, const AutomationPoint &b)
{
    return a.timeSec < b.timeSec;
}

// The label is kept as source text and goes through text() each time it is painted.
struct MarkerStyle
{
    CurveHitKind kind;
    QColor colour;
    const char *label;
};

// Painted in this order, so where markers share a time the play marker lies on top.
const MarkerStyle kMarkers[] = {
    {HitMarkerIn, QColor(70, 150, 255), "In"},
    {HitMarkerOut, QColor(70, 255, 160), "Out"},
    {HitMarkerLoopStart, QColor(255, 180, 60), "Loop S"},
    {HitMarkerLoopEnd, QColor(255, 120, 60), "Loop E"},
    {HitMarkerPlay, QColor(230, 70, 70), "Play"},
};

// A point's circle, 11 px across with a 1.4 px outline, centred in a
// square of twice kSpriteHalf.
constexpr int kSpriteHalf = 7;

// The image is sized in device pixels: 14 x 14 at ratio 1, 28 x 28 at ratio 2.
QImage pointSprite(bool selected, qreal ratio)
{
    QImage image(QSize(2 * kSpriteHalf, 2 * kSpriteHalf) * ratio, QImage::Format_ARGB32_Premultiplied);
    // Must be set before the painter opens, so that the drawing below is in logical pixels
    // whatever the ratio.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory; without the fill the corners around the circle
    // would show it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(selected ? QColor(255, 220, 80) : QColor(230, 230, 230), 1.4));
    painter.setBrush(selected ? QColor(255, 220, 80) : QColor(80, 180, 255));
    // Radius 5.5 plus half the outline reaches 6.2 px from the centre, inside the 7 px half
    // square, which leaves room for the antialiased edge.
    painter.drawEllipse(QPointF(kSpriteHalf, kSpriteHalf), 5.5, 5.5);
    return image;
}

// The drawn curve. A straight run of points sharing one pixel column is
// drawn through its first, lowest, highest and last points only: the same
// pixels, without stroking thousands of sub-pixel segments.
QPainterPath curvePath(const CurveView &view, const QList<AutomationPoint> &points, PointSpan span)
{
    // The path starts on the span's first point, so the span must hold at least one. The loop then
    // handles the segment from each point to the next.
    QPainterPath path(toPixel(view, points[span.first].timeSec, points[span.first].value));
    QPointF first, low, high, last; // the pending column's points
    qsizetype lowIndex = 0, highIndex = 0;
    bool pending = false;
    // Drops a step to where the path already is, so a column whose lowest or highest point is also
    // its first or last adds no empty segment.
    const auto lineTo = [&path](const QPointF &to) {
        if (to != path.currentPosition())
            path.lineTo(to);
    };
    // Closes the pending column. For pixel heights 50, 80, 20, 60 in one column the path is
    // already at 50 and goes on to 80, 20 and 60: both extremes in the order they occur, then the
    // last point, from which the next segment leaves.
    const auto flush = [&]() {
        if (!pending)
            return;
        // first is already on the path; the others in point order.
        lineTo(lowIndex <= highIndex ? low : high);
        lineTo(lowIndex <= highIndex ? high : low);
        lineTo(last);
        pending = false;
    };
    // floor and not a plain cast: a cast would put x = -0.5 and x = 0.5 into the same column 0,
    // while floor gives -1 and 0.
    int column = int(std::floor(path.currentPosition().x()));
    first = path.currentPosition();
    for (qsizetype i = span.first + 1; i <= span.last; ++i) {
        const AutomationPoint &previous = points[i - 1];
        const AutomationPoint &p = points[i];
        const QPointF to = toPixel(view, p.timeSec, p.value);
        // A handle on either end makes the segment a cubic, which can't be folded into a column.
        // The flush comes first because the cubic starts at the path's current position, which
        // must be the previous point.
        if (previous.handleOutEnabled || p.handleInEnabled) {
            flush();
            path.cubicTo(handlePixel(view, previous, true), handlePixel(view, p, false), to);
            column = int(std::floor(to.x()));
            continue;
        }
        const int toColumn = int(std::floor(to.x()));
        // Entering a new column: the flush ends the old one on its last point, and this point
        // becomes the first of the new one.
        if (toColumn != column) {
            flush();
            path.lineTo(to);
            column = toColumn;
            continue;
        }
        if (!pending) {
            // A column becomes pending at its second point and is seeded with two: the one already
            // on the path and this one. Pixel y grows downwards, so low is the larger y.
            pending = true;
            first = path.currentPosition();
            low = high = last = to;
            lowIndex = highIndex = i;
            if (first.y() > low.y()) {
                low = first;
                lowIndex = i - 1;
            } else {
                high = first;
                highIndex = i - 1;
            }
        }
        last = to;
        if (to.y() > low.y()) {
            low = to;
            lowIndex = i;
        }
        if (to.y() < high.y()) {
            high = to;
            highIndex = i;
        }
    }
    // The last column is still pending when the loop ends; without this the curve would stop
    // short.
    flush();
    return path;
}

} // namespace

AutomationCurveEditorWidget::AutomationCurveEditorWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_canvas = new QWidget(this);
    m_canvas->setMinimumHeight(220);
    m_canvas->setFocusPolicy(Qt::StrongFocus);
    // Moves arrive with no button held too; mouseMove leaves early when neither a drag nor a
    // rubber band is running.
    m_canvas->setMouseTracking(true);
    // The canvas is a plain QWidget, so its painting, mouse and keys are all handled in
    // eventFilter.
    m_canvas->installEventFilter(this);
    layout->addWidget(m_canvas, 1);
    // No cell is bound yet, so this normalises the default clip and asks for a first paint.
    reloadFromClip();
}

AutomationCurveEditorWidget::~AutomationCurveEditorWidget() = default;

// ---- binding -------------------------------------------------------------

void AutomationCurveEditorWidget::setClip(ClipAutom *cell)
{
    // Binding the same cell again must not connect a second time, or each change would reload
    // twice.
    if (cell == m_clipCell.data())
        return;
    // Cut the old cell off before switching, or its changes would go on reloading this editor.
    if (m_clipCell)
        disconnect(m_clipCell, nullptr, this, nullptr);
    m_clipCell = cell;
    if (cell) {
        // Reached for changes from elsewhere and also for the editor's own commits. reload(true)
        // repaints just the area that differs.
        connect(cell, &ClipAutom::automationClipChanged, this, [this]() {
            if (!m_reloading)
                reload(true);
        });
        m_editedClip = cell->automationClip();
        // An address already chosen is kept when the cell changes. An empty one takes the clip's
        // primary parameter or, failing that, the first key of the curve map.
        if (m_currentAddress.isEmpty()) {
            if (!m_editedClip.parameterId.isEmpty())
                m_currentAddress = m_editedClip.parameterId;
            else if (!m_editedClip.curvesByOscAddress.isEmpty())
                m_currentAddress = m_editedClip.curvesByOscAddress.firstKey();
        }
    } else {
        // An unbound editor shows a default clip; curveView() then reports it as not bound and
        // paintCanvas leaves out markers and points.
        m_editedClip = AutomationClip();
    }
    if (!m_reloading)
        reloadFromClip();
}

void AutomationCurveEditorWidget::setParameter(const QSharedPointer<AutomationParameter> &parameter)
{
    // The parameter may be null, in which case valueLimits() returns its defaults. The clip is not
    // touched here: normalising with the new limits waits for the next reload or commit.
    m_parameter = parameter;
    if (parameter && lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationCurveEditor] parameter" << parameter->id() << parameter->name() << "range"
                        << parameter->minimum() << parameter->maximum();
    m_canvas->update();
}

void AutomationCurveEditorWidget::setCurrentAddress(const QString &address)
{
    if (address == m_currentAddress)
        return;
    // The new address is kept even during a reload. Setting it empty makes the reload choose one
    // from the clip again.
    m_currentAddress = address;
    if (!m_reloading)
        reloadFromClip();
}

void AutomationCurveEditorWidget::reloadIfIdle()
{
    if (!m_reloading)
        reloadFromClip();
}

void AutomationCurveEditorWidget::reloadFromClip()
{
    reload(false);
}

void AutomationCurveEditorWidget::reload(bool onlyChanges)
{
    // Raised while the clip is read and normalised, so that a change signal arriving in between
    // does not start another reload.
    m_reloading = true;
    // The old clip and address are kept so that the view as it was before can be rebuilt below for
    // comparison.
    const AutomationClip before = m_editedClip;
    const QString beforeAddress = m_currentAddress;
    // Without a cell the working copy stays as it is and is just normalised again.
    if (m_clipCell)
        m_editedClip = m_clipCell->automationClip();
    if (m_currentAddress.isEmpty()) {
        if (!m_editedClip.parameterId.isEmpty())
            m_currentAddress = m_editedClip.parameterId;
        else if (!m_editedClip.curvesByOscAddress.isEmpty())
            m_currentAddress = m_editedClip.curvesByOscAddress.firstKey();
    }
    normaliseClip();
    m_reloading = false;
    // With another address a different curve is on show, so comparing the two clips would not help
    // and the whole canvas is repainted.
    if (!onlyChanges || m_currentAddress != beforeAddress) {
        m_canvas->update();
        return;
    }
    // A point recorded into a long curve repaints its strip only.
    const CurveView previous = makeCurveView(QRectF(m_canvas->rect()), before, beforeAddress, valueLimits(),
                                             m_selection, m_playbackPosition, !m_clipCell.isNull());
    // Both views share the present size, limits, selection and playhead, so what differs between
    // them comes from the clip. An empty area means there is nothing to repaint.
    const QRectF area = changedArea(previous, curveView());
    if (!area.isEmpty())
        m_canvas->update(area.toAlignedRect());
}

void AutomationCurveEditorWidget::normaliseClip()
{
    ::normaliseClip(m_editedClip, m_currentAddress, valueLimits());
}

AutomationClip AutomationCurveEditorWidget::clip() const
{
    return m_editedClip;
}

QString AutomationCurveEditorWidget::currentAddress() const
{
    return m_currentAddress;
}

QList<int> AutomationCurveEditorWidget::selectedPointIndices() const
{
    return m_selection;
}

int AutomationCurveEditorWidget::currentPointIndex() const
{
    // The first index in selection order, not the lowest: after clicking point 5 and
    // shift-clicking point 2 this is 5.
    return m_selection.isEmpty() ? -1 : m_selection.first();
}

void AutomationCurveEditorWidget::setPlaybackPosition(double seconds)
{
    // Negative input becomes 0, and so does NaN, because it fails the comparison.
    const double position = seconds > 0.0 ? seconds : 0.0;
    if (position == m_playbackPosition)
        return;
    // The playhead's old and new places only.
    m_canvas->update(playheadArea().toAlignedRect());
    // The assignment has to stand between the two updates: playheadArea() reads this field, so the
    // call before it covers the old strip and the call after it the new one.
    m_playbackPosition = position;
    m_canvas->update(playheadArea().toAlignedRect());
}

QRectF AutomationCurveEditorWidget::playheadArea() const
{
    const CurveView view = curveView();
    // Uses the same marker time and conversion as paintCanvas, so the strip lies where the line is
    // really drawn.
    const double x = ::toPixel(view, markerTime(view, HitMarkerPlay), 0.0).x();
    // The line (3 px at most), its 8 px square and its label at x + 5.
    const double label = QFontMetricsF(m_canvas->font()).horizontalAdvance(text("Play"));
    // For a label 20 px wide the strip runs from x - 6 to x + 31, while the text ends at x + 25. A
    // wider line, square or label in paintCanvas needs a wider strip here, or the moving playhead
    // leaves traces.
    return QRectF(x - 6.0, view.canvas.top(), label + 17.0, view.canvas.height());
}

double AutomationCurveEditorWidget::playbackPosition() const
{
    return m_playbackPosition;
}

// ---- arithmetic ----------------------------------------------------------

CurveValueLimits AutomationCurveEditorWidget::valueLimits() const
{
    // Without a parameter hasParameter is not set here and the limits keep their defaults.
    CurveValueLimits limits;
    if (m_parameter) {
        limits.hasParameter = true;
        limits.kind = m_parameter->kind();
        limits.minimum = m_parameter->minimum();
        limits.maximum = m_parameter->maximum();
    }
    return limits;
}

CurveView AutomationCurveEditorWidget::curveView() const
{
    // The view reaches its points through a pointer, so build one where it is needed and don't
    // keep it across an edit of the clip.
    return makeCurveView(QRectF(m_canvas->rect()), m_editedClip, m_currentAddress, valueLimits(), m_selection,
                         m_playbackPosition, !m_clipCell.isNull());
}

QRectF AutomationCurveEditorWidget::plotRect() const
{
    return ::plotRect(QRectF(m_canvas->rect()));
}

QPointF AutomationCurveEditorWidget::toPixel(double timeSec, double value) const
{
    return ::toPixel(curveView(), timeSec, value);
}

CurvePosition AutomationCurveEditorWidget::fromPixel(QPointF position) const
{
    return ::fromPixel(curveView(), position);
}

QPointF AutomationCurveEditorWidget::handlePixel(const AutomationPoint &point, bool outgoing) const
{
    return ::handlePixel(curveView(), point, outgoing);
}

CurveHit AutomationCurveEditorWidget::hitTest(QPointF position) const
{
    return ::hitTest(curveView(), position);
}

int AutomationCurveEditorWidget::pointAt(QPointF position) const
{
    return ::pointAt(curveView(), position);
}

HandleHit AutomationCurveEditorWidget::handleAt(QPointF position) const
{
    return ::handleAt(curveView(), position);
}

CurveHitKind AutomationCurveEditorWidget::markerAt(QPointF position) const
{
    return ::markerAt(curveView(), position);
}

double AutomationCurveEditorWidget::clampValue(double value) const
{
    return ::clampValue(valueLimits(), value);
}

double AutomationCurveEditorWidget::toDisplayValue(double value) const
{
    return ::toDisplayValue(valueLimits(), effectiveDisplayMode(), value);
}

double AutomationCurveEditorWidget::fromDisplayValue(double display) const
{
    return ::fromDisplayValue(valueLimits(), effectiveDisplayMode(), display);
}

QString AutomationCurveEditorWidget::formatValue(double value) const
{
    return ::formatValue(valueLimits(), effectiveDisplayMode(), value);
}

bool AutomationCurveEditorWidget::isDisplayModeAllowed(int mode) const
{
    return ::isDisplayModeAllowed(valueLimits(), m_currentAddress, mode);
}

AutomationDisplayMode AutomationCurveEditorWidget::effectiveDisplayMode() const
{
    // The mode stored in the curve is a wish: it is passed on with the limits and address, and the
    // result is what gets displayed. With no curve the wish is absolute.
    const AutomationCurve *curve = currentCurve(m_editedClip, m_currentAddress);
    return ::effectiveDisplayMode(valueLimits(), m_currentAddress, curve ? curve->displayMode : DisplayAbsolute);
}

double AutomationCurveEditorWidget::roundedTime(double timeSec)
{
    // The leading :: is essential: without it this function would call itself. The same goes for
    // the other members that share a name with a free function.
    return ::roundedTime(timeSec);
}

const QList<AutomationPoint> &AutomationCurveEditorWidget::currentPoints() const
{
    // Lets the function return a reference even when there is no curve. A reference to real points
    // goes into the working clip, so fetch it again after a commit.
    static const QList<AutomationPoint> none;
    const AutomationCurve *curve = currentCurve(m_editedClip, m_currentAddress);
    return curve ? curve->points : none;
}

AutomationCurve &AutomationCurveEditorWidget::editCurve()
{
    // With no address chosen, the edit goes to the clip's primary parameter. Writing through the
    // returned reference changes the working copy alone; the caller must commit it.
    if (m_currentAddress.isEmpty())
        m_currentAddress = m_editedClip.parameterId;
    return m_editedClip.curveRef(m_currentAddress);
}

// Puts one point back in time order after its time has changed and returns its new index. The
// other points must already be sorted, since the searches run over the part before or after it.
// Among equal times the point stops at the side it came from, so it moves no further than needed.
int AutomationCurveEditorWidget::resortPoint(QList<AutomationPoint> &points, int index)
{
    const double t = points[index].timeSec;
    int target = index;
    if (index > 0 && t < points[index - 1].timeSec)
        target = int(std::upper_bound(points.cbegin(), points.cbegin() + index, points[index], timeLess)
                     - points.cbegin());
    else if (index + 1 < points.size() && t > points[index + 1].timeSec)
        target = int(std::lower_bound(points.cbegin() + index + 1, points.cend(), points[index], timeLess)
                     - points.cbegin())
                 - 1;
    // Moving right, the search result is one too high because the point leaves its old place. With
    // times 1, 2, 3, 4 and the first changed to 3.5, the search stops at index 3, the target is 2,
    // and the order becomes 2, 3, 3.5, 4.
    if (target != index)
        points.move(index, target);
    return target;
}

// ---- editing -------------------------------------------------------------

int AutomationCurveEditorWidget::addOrReplacePoint(double timeSec, double value, bool allowReplace)
{
    // Results: 0 for a point added, 1 for one replaced, 2 when a point is already at that time and
    // may not be replaced, 3 when nothing can be edited or the input is not finite.
    if (!m_clipCell || m_currentAddress.isEmpty())
        return 3;
    // A NaN time compares false with everything and would break the order that the binary searches
    // rely on.
    if (!std::isfinite(timeSec) || !std::isfinite(value)) {
        if (lcPerf().isDebugEnabled())
            qCDebug(lcPerf) << "[AutomationCurveEditor] point refused: not a number" << timeSec << value;
        return 3;
    }
    // Rounded and capped before the search below, so that existing points are compared with the
    // time that would really be stored.
    const double t = std::min(::roundedTime(timeSec), editDuration(m_editedClip));
    const double v = clampValue(value);
    QList<AutomationPoint> &points = editCurve().points;
    for (int i = 0; i < points.size(); ++i) {
        if (!sameTime(points[i].timeSec, t))
            continue;
        if (!allowReplace)
            return 2;
        points[i].timeSec = t;
        points[i].value = v;
        // The time was rewritten as well, so the selection takes the index that resortPoint
        // returns.
        selectPoint(resortPoint(points, i), true);
        if (lcPerf().isDebugEnabled())
            qCDebug(lcPerf) << "[AutomationCurveEditor] replace point" << t << v;
        commitClip(QStringLiteral("replace-point"));
        return 1;
    }
    AutomationPoint added;
    added.timeSec = t;
    added.value = v;
    // Lands after points with the same time. With points at 0, 1 and 3, a new one at 2 gets index
    // 2.
    const int index = int(std::upper_bound(points.cbegin(), points.cend(), added, timeLess) - points.cbegin());
    points.insert(index, added);
    // The point is already in the working copy when the selection signals go out, but the cell
    // receives it just afterwards.
    selectPoint(index, true);
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationCurveEditor] add point" << t << v;
    commitClip(QStringLiteral("add-point"));
    return 0;
}

void AutomationCurveEditorWidget::deleteSelectedPoints()
{
    if (m_selection.isEmpty())
        return;
    // Works from the highest index down so that a removal does not shift those still to come: for
    // 1 and 3, removing 1 first would make index 3 name the wrong point. Duplicates go too, or a
    // repeated index would take a neighbour with it.
    QList<int> indices = m_selection;
    std::sort(indices.begin(), indices.end(), std::greater<int>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    QList<AutomationPoint> &points = editCurve().points;
    for (int index : std::as_const(indices)) {
        if (index >= 0 && index < points.size())
            points.removeAt(index);
    }
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationCurveEditor] delete" << m_selection.size() << "points";
    commitClip(QStringLiteral("delete-points"));
    // The old indices refer to the list before the removal, so the selection is emptied.
    selectPoint(-1, true);
}

void AutomationCurveEditorWidget::deleteCurrentPoint()
{
    if (m_selection.isEmpty())
        return;
    // Takes the first selected index and checks it against the current points before anything is
    // edited.
    const int index = m_selection.first();
    if (index < 0 || index >= currentPoints().size())
        return;
    editCurve().points.removeAt(index);
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationCurveEditor] delete point" << index;
    commitClip(QStringLiteral("delete-point"));
    selectPoint(-1, true);
}

void AutomationCurveEditorWidget::setMarkerTime(CurveHitKind marker, double timeSec)
{
    // Negative or NaN times become 0. The cases below decide how the marker meets its neighbours,
    // and the commit then normalises the clip.
    const double t = timeSec > 0.0 ? timeSec : 0.0;
    AutomationClip &c = m_editedClip;
    switch (marker) {
    case HitMarkerIn:
        // In stops at Out instead of pushing it: with Out at 8, dragging In to 9 gives 8. Out
        // stops at In in the same way.
        c.inPoint = std::min(t, c.outPoint);
        break;
    case HitMarkerOut:
        c.outPoint = std::max(t, c.inPoint);
        break;
    case HitMarkerLoopStart:
        // Loop start stays between In and Out and pushes loop end ahead of it. With a loop from 2
        // to 4 inside 0 to 10, dragging the start to 6 leaves both at 6.
        c.loopStart = std::max(c.inPoint, std::min(t, c.outPoint));
        c.loopEnd = std::max(c.loopEnd, c.loopStart);
        break;
    case HitMarkerLoopEnd:
        // Loop end never pushes: it stops at Out on the right and at loop start on the left, and
        // loop start has the last word.
        c.loopEnd = std::max(std::min(t, c.outPoint), c.loopStart);
        break;
    default:
        // Other kinds, the play marker among them, change nothing in the clip and are not
        // committed.
        return;
    }
    commitClip(QStringLiteral("marker"));
}

void AutomationCurveEditorWidget::setDisplayMode(int mode)
{
    // A mode that the limits or address don't allow falls back to absolute.
    if (!isDisplayModeAllowed(mode))
        mode = DisplayAbsolute;
    const AutomationCurve *curve = currentCurve(m_editedClip, m_currentAddress);
    // Choosing the mode already stored makes no commit, so clipEdited is not emitted.
    if (mode == (curve ? curve->displayMode : DisplayAbsolute))
        return;
    editCurve().displayMode = AutomationDisplayMode(mode);
    commitClip(QStringLiteral("display-mode"));
    m_canvas->update();
}

// Sends the working copy out. The order matters: settle the primary curve, normalise, write to the
// cell, then tell listeners and the engine. Without a cell nothing is sent. The reason goes to the
// log and nowhere else.
void AutomationCurveEditorWidget::commitClip(const QString &reason)
{
    if (!m_clipCell)
        return;
    const QString cellId = m_clipCell->automationParameterId();
    // The cell's own id is put in first; if the current curve has points in order, its address
    // replaces it below.
    if (!cellId.isEmpty())
        m_editedClip.parameterId = cellId;
    if (m_parameter)
        m_editedClip.parameterName = m_parameter->name();
    if (!m_currentAddress.isEmpty()) {
        // The const view keeps the lookup from detaching the map's shared data.
        const auto &curves = std::as_const(m_editedClip.curvesByOscAddress);
        const auto found = curves.constFind(m_currentAddress);
        if (found != curves.constEnd() && !found->points.isEmpty()) {
            const QList<AutomationPoint> &points = found->points;
            if (std::is_sorted(points.cbegin(), points.cend(), timeLess)) {
                // Already in order: make it primary without sorting a copy.
                m_editedClip.parameterId = m_currentAddress;
                m_editedClip.points = points;
            } else {
                // points refers into the clip that this call changes, so it is given a copy.
                m_editedClip.setCurvePoints(m_currentAddress, QList<AutomationPoint>(points));
            }
        } else {
            // A curve left without points is dropped, and the editor moves to the clip's primary
            // address. Deleting the last point can therefore change the current address.
            m_editedClip.removeCurve(m_currentAddress);
            m_currentAddress = m_editedClip.parameterId;
        }
    }
    // Must follow the step above, because it normalises for the address that is now current.
    normaliseClip();
    // The cell's change signal can run reload() inside this call and replace the working clip.
    // Callers must not use references to its points after a commit.
    m_clipCell->setAutomationClip(m_editedClip);
    // The edit is already in the shown clip: the cell's echo finds no change.
    m_canvas->update();
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationCurveEditor] commit" << reason << m_editedClip.parameterId << "points="
                        << m_editedClip.effectivePoints().size() << "markers" << m_editedClip.inPoint
                        << m_editedClip.outPoint << m_editedClip.loopStart << m_editedClip.loopEnd << "loop"
                        << (m_editedClip.loopEnabled ? "true" : "false");
    emit clipEdited();
    // The engine gets the clip after the cell and the listeners, and not at all if no address is
    // left.
    if (!m_currentAddress.isEmpty())
        AutomationEngine::instance()->updateClipForParameter(m_currentAddress, m_editedClip);
}

// ---- selection -----------------------------------------------------------

void AutomationCurveEditorWidget::selectPoint(int index, bool notify)
{
    // Replaces the whole selection; a negative index just empties it. The index isn't checked
    // against the points here, so code that uses the selection checks the range itself.
    m_selection.clear();
    if (index >= 0)
        m_selection << index;
    if (notify) {
        emit pointSelectionChanged(index);
        emit multiSelectionChanged();
    }
    m_canvas->update();
}

void AutomationCurveEditorWidget::setSelectedPoint(int index)
{
    selectPoint(index, true);
}

void AutomationCurveEditorWidget::selectInRect(const QRectF &rectangle, bool additive)
{
    // The rectangle is in canvas pixels. When adding, new indices go behind the existing ones, so
    // the current point stays the same.
    if (!additive)
        m_selection.clear();
    const CurveView view = curveView();
    const QList<AutomationPoint> &points = currentPoints();
    for (int i = 0; i < points.size(); ++i) {
        if (rectangle.contains(::toPixel(view, points[i].timeSec, points[i].value)) && !m_selection.contains(i))
            m_selection << i;
    }
    emit pointSelectionChanged(currentPointIndex());
    emit multiSelectionChanged();
    m_canvas->update();
}

// ---- copy and paste ------------------------------------------------------

void AutomationCurveEditorWidget::copySelectedPoints()
{
    // Emptied first, so copying with nothing selected clears what was copied before. The points
    // live in this widget and not in the system clipboard.
    m_clipboard.clear();
    const QList<AutomationPoint> &points = currentPoints();
    for (int index : std::as_const(m_selection)) {
        if (index >= 0 && index < points.size())
            m_clipboard << points[index];
    }
    if (m_clipboard.isEmpty())
        return;
    // The selection is in the order of clicking, so the copies are put in time order here.
    sortAutomationPoints(m_clipboard);
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationCurveEditor] copied" << m_clipboard.size() << "points";
}

void AutomationCurveEditorWidget::pastePoints()
{
    if (m_clipboard.isEmpty())
        return;
    // Planned against the points as they are now, before the edit, with the playhead position as
    // input.
    const PastePlan plan =
        planPaste(m_clipboard, currentPoints(), m_playbackPosition, m_editedClip.effectiveDuration());
    QList<AutomationPoint> &points = editCurve().points;
    points << plan.added;
    // Pasted points may fall between existing ones, so the whole list is sorted before the commit.
    sortAutomationPoints(points);
    commitClip(QStringLiteral("paste-points"));

    m_selection.clear();
    // Sorting and the commit may have moved things, so the pasted points are found again by their
    // target times. A point that was already at such a time is selected too.
    const QList<AutomationPoint> &now = currentPoints();
    for (int i = 0; i < now.size(); ++i) {
        if (std::any_of(plan.targets.cbegin(), plan.targets.cend(),
                        [&](double target) { return sameTime(now[i].timeSec, target); }))
            m_selection << i;
    }
    m_canvas->update();
    emit multiSelectionChanged();
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationCurveEditor] pasted" << m_selection.size() << "points at"
                        << m_playbackPosition << "s";
}

// ---- input ---------------------------------------------------------------

bool AutomationCurveEditorWidget::eventFilter(QObject *watched, QEvent *event)
{
    // In the switch below, returning true ends the event here, and leaving by break passes it on
    // to the base class.
    if (watched != m_canvas)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        // QPainter may open on the canvas here because its own paint event is being delivered.
        paintCanvas(static_cast<QPaintEvent *>(event)->rect());
        return true;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        mousePress(mouse);
        return true;
    }
    case QEvent::MouseMove:
        mouseMove(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonRelease:
        mouseRelease(static_cast<QMouseEvent *>(event));
        return true;
    // Qt sends a press and a release before this event, so the first click has already changed the
    // selection.
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        mouseDoubleClick(mouse);
        return true;
    }
    case QEvent::ShortcutOverride:
        // The canvas's own keys win over the window's shortcuts (the cue
        // table's copy, paste and delete).
        if (isCanvasKey(static_cast<QKeyEvent *>(event))) {
            // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which the
            // next case handles.
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (keyPress(static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::ContextMenu:
        if (!m_clipCell)
            break;
        showDisplayModeMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void AutomationCurveEditorWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
}

void AutomationCurveEditorWidget::mousePress(QMouseEvent *event)
{
    if (!m_clipCell)
        return;
    // Clears what a drag that never saw its release may have left behind.
    m_movingPoints = false;
    m_rubberBandActive = false;
    const QPointF position = event->position();
    const CurveHit hit = hitTest(position);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    bool rubberBand = false;
    switch (hit.kind) {
    case HitPoint: {
        const bool selected = m_selection.contains(hit.index);
        if (shift) {
            if (selected)
                m_selection.removeAll(hit.index);
            else
                m_selection << hit.index;
            emit multiSelectionChanged();
        } else if (selected && m_selection.size() > 1) {
            // Pressing a point of a larger selection keeps that selection whole and takes the
            // snapshot that movePoints starts from.
            beginPointsDrag(position);
            m_movingPoints = true;
        } else {
            m_selection = {hit.index};
            emit pointSelectionChanged(hit.index);
            emit multiSelectionChanged();
        }
        break;
    }
    case HitHandleIn:
    case HitHandleOut:
        m_selection = {hit.index};
        emit pointSelectionChanged(hit.index);
        emit multiSelectionChanged();
        break;
    case HitNone:
        if (!shift) {
            m_selection.clear();
            emit pointSelectionChanged(-1);
            emit multiSelectionChanged();
        }
        rubberBand = true;
        break;
    default: // a marker
        break;
    }
    m_dragKind = hit.kind;
    // Markers and empty space have no index. A marker drag needs just its kind, which mouseMove
    // passes to setMarkerTime.
    m_dragIndex = hit.kind == HitPoint || hit.kind == HitHandleIn || hit.kind == HitHandleOut ? hit.index : -1;
    if (rubberBand) {
        m_rubberBandStart = position;
        m_rubberBandEnd = position;
        m_rubberBandActive = true;
    }
    m_canvas->setFocus(Qt::MouseFocusReason);
    m_canvas->update();
}

// Performs one step of the running drag. Single points, handles and In, Out and loop markers are
// committed at each step; a group of points changes the working copy alone until mouseRelease
// commits it.
void AutomationCurveEditorWidget::mouseMove(QMouseEvent *event)
{
    if (!m_clipCell)
        return;
    const QPointF position = event->position();
    if (m_rubberBandActive) {
        m_rubberBandEnd = position;
        m_canvas->update();
        return;
    }
    if (m_dragKind == HitNone)
        return;
    const CurvePosition at = fromPixel(position);
    const double t = ::roundedTime(at.time);
    const int count = int(currentPoints().size());
    // The clip can be reloaded in the middle of a drag, so the index is checked against the
    // current number of points at each step.
    const bool validIndex = m_dragIndex >= 0 && m_dragIndex < count;
    if (m_movingPoints && m_dragKind == HitPoint) {
        movePoints(at);
    } else {
        switch (m_dragKind) {
        case HitPoint:
            if (validIndex) {
                QList<AutomationPoint> &points = editCurve().points;
                points[m_dragIndex].timeSec = std::min(t, m_editedClip.effectiveDuration());
                points[m_dragIndex].value = clampValue(at.value);
                // The dragged point may pass its neighbours, so the drag follows its index: with
                // points at 1, 2 and 3, dragging the first to 2.5 makes it index 1.
                m_dragIndex = resortPoint(points, m_dragIndex);
                m_selection = {m_dragIndex};
                commitClip(QStringLiteral("move-point"));
            }
            break;
        case HitHandleIn:
            if (validIndex) {
                QList<AutomationPoint> &points = editCurve().points;
                AutomationPoint &p = points[m_dragIndex];
                // The incoming handle is stored as an offset that is never positive and reaches
                // back no further than the previous point, or time 0 for the first. For a point at
                // 4 after one at 1, a mouse at 0.5 gives -3 and not -3.5.
                const double previous = m_dragIndex > 0 ? points[m_dragIndex - 1].timeSec : 0.0;
                p.handleInEnabled = true;
                p.handleInX = std::max(std::min(t - p.timeSec, 0.0), previous - p.timeSec);
                // The mouse value is clamped before the point's value is taken off, so the limit
                // applies to the handle's end and not to the offset.
                p.handleInY = clampValue(at.value) - p.value;
                commitClip(QStringLiteral("move-handle"));
            }
            break;
        case HitHandleOut:
            if (validIndex) {
                QList<AutomationPoint> &points = editCurve().points;
                AutomationPoint &p = points[m_dragIndex];
                const double next =
                    m_dragIndex + 1 < points.size() ? points[m_dragIndex + 1].timeSec : m_editedClip.effectiveDuration();
                p.handleOutEnabled = true;
                // The mirror case: up to the next point, or to the clip's duration for the last
                // one. The outer max comes last, so the offset is 0 even if that limit lies before
                // the point.
                p.handleOutX = std::max(std::min(t - p.timeSec, next - p.timeSec), 0.0);
                p.handleOutY = clampValue(at.value) - p.value;
                commitClip(QStringLiteral("move-handle"));
            }
            break;
        case HitMarkerIn:
        case HitMarkerOut:
        case HitMarkerLoopStart:
        case HitMarkerLoopEnd:
            setMarkerTime(m_dragKind, t);
            break;
        case HitMarkerPlay:
            // Moves the editor's own playhead; the clip is unchanged, so nothing is committed.
            m_playbackPosition = t;
            break;
        default:
            break;
        }
    }
    // Shows the time and value under the mouse, before the rounding and clamping applied to what
    // is stored.
    m_canvas->setToolTip(
        text("%1 s / %2").arg(QString::number(at.time, 'f', 3), formatValue(at.value)));
    m_canvas->update();
}

// Each selected point takes its state at drag start moved by the mouse's
// offset; the unselected points stay as they are, and the moved ones stay
// selected wherever the sort puts them.
void AutomationCurveEditorWidget::movePoints(const CurvePosition &at)
{
    // Both ends are rounded, so the group's offset is a difference of two rounded times. Both
    // values below are clamped, so the offset stems from positions within the limits.
    const double dt = ::roundedTime(at.time) - ::roundedTime(m_dragStartTime);
    const double dv = clampValue(at.value) - clampValue(m_dragStartValue);
    const double limit = m_editedClip.effectiveDuration();
    QList<AutomationPoint> &points = editCurve().points;

    // One flag per point spares a search through the selection for each of them.
    std::vector<char> moving(size_t(points.size()), 0);
    for (int index : std::as_const(m_selection)) {
        if (index >= 0 && index < points.size())
            moving[size_t(index)] = 1;
    }
    struct Entry
    {
        AutomationPoint point;
        int order; // place in the snapshot; -1 for an unselected point
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(points.size()));
    for (int i = 0; i < points.size(); ++i) {
        if (!moving[size_t(i)])
            entries.push_back({points[i], -1});
    }
    // Starting from the snapshot at each step keeps the spacing when points are held at an edge.
    // Points at 1 and 3 moved by -2 become 0 and 1; moved back to an offset of -0.5 they become
    // 0.5 and 2.5.
    for (int k = 0; k < m_dragSnapshot.size(); ++k) {
        AutomationPoint p = m_dragSnapshot[k];
        p.timeSec = std::max(0.0, std::min(p.timeSec + dt, limit));
        p.value = clampValue(p.value + dv);
        entries.push_back({p, k});
    }
    // Stable, so at equal times the unselected points, added first, stay in front and the moved
    // ones keep their snapshot order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.point.timeSec < b.point.timeSec; });
    // Filled by place in the snapshot, so the selection keeps its order and its first point stays
    // the current one. The -1 values are all overwritten, as each snapshot point has an entry.
    QList<int> selection(m_dragSnapshot.size(), -1);
    QList<AutomationPoint> moved;
    moved.reserve(qsizetype(entries.size()));
    for (const Entry &entry : entries) {
        if (entry.order >= 0)
            selection[entry.order] = int(moved.size());
        moved << entry.point;
    }
    points = moved;
    // The next step reads these indices to tell moved points from resting ones, so they must match
    // the list just stored.
    m_selection = selection;
}

void AutomationCurveEditorWidget::mouseRelease(QMouseEvent *)
{
    m_dragKind = HitNone;
    m_dragIndex = -1;
    if (m_rubberBandActive) {
        m_rubberBandActive = false;
        const QRectF band = QRectF(m_rubberBandStart, m_rubberBandEnd).normalized();
        // A band of 3 px or less both ways counts as a click and leaves the selection as the press
        // set it.
        if (band.width() > 3.0 || band.height() > 3.0)
            selectInRect(band, false);
        m_canvas->update();
    }
    if (m_movingPoints) {
        m_movingPoints = false;
        // The one place where a group move reaches the cell and the engine.
        commitClip(QStringLiteral("move-points"));
        m_canvas->update();
    }
}

void AutomationCurveEditorWidget::mouseDoubleClick(QMouseEvent *event)
{
    if (!m_clipCell)
        return;
    const QPointF position = event->position();
    const int index = pointAt(position);
    if (index >= 0) {
        editCurve().points.removeAt(index);
        if (lcPerf().isDebugEnabled())
            qCDebug(lcPerf) << "[AutomationCurveEditor] delete point by double click" << index;
        commitClip(QStringLiteral("double-click-delete-point"));
        selectPoint(-1, true);
        return;
    }
    const CurvePosition at = fromPixel(position);
    // Replacing is not allowed here, so a double click beside a point but at its time leaves that
    // point alone.
    addOrReplacePoint(at.time, at.value, false);
}

bool AutomationCurveEditorWidget::isCanvasKey(const QKeyEvent *event)
{
    // The keypad flag is ignored so that the keypad's Delete counts too. With Ctrl, Shift or Alt
    // held, Delete and Backspace are not claimed from the window's shortcuts.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return (plain && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace))
           || event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste);
}

bool AutomationCurveEditorWidget::keyPress(QKeyEvent *event)
{
    // The key counts as handled even with nothing selected.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        if (m_selection.size() < 2)
            deleteCurrentPoint();
        else
            deleteSelectedPoints();
        return true;
    }
    if (event->matches(QKeySequence::Copy)) {
        copySelectedPoints();
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        pastePoints();
        return true;
    }
    return false;
}

void AutomationCurveEditorWidget::beginPointsDrag(QPointF position)
{
    const CurvePosition at = fromPixel(position);
    m_dragStartTime = at.time;
    m_dragStartValue = at.value;
    m_dragSnapshot.clear();
    m_dragSnapshotSelection.clear();
    const QList<AutomationPoint> &points = currentPoints();
    // Indices out of range are dropped from both lists, so the snapshot and the selection stay
    // equally long and match place by place.
    for (int index : std::as_const(m_selection)) {
        if (index >= 0 && index < points.size()) {
            m_dragSnapshot << points[index];
            m_dragSnapshotSelection << index;
        }
    }
    // The drag moves the snapshot's points: the selection is theirs.
    m_selection = m_dragSnapshotSelection;
}

void AutomationCurveEditorWidget::showDisplayModeMenu(const QPoint &globalPos)
{
    if (!m_clipCell)
        return;
    QMenu menu(m_canvas);
    QAction *absolute = menu.addAction(text("Affichage en valeur absolue"));
    QAction *percent = menu.addAction(text("Affichage en %"));
    QAction *db = menu.addAction(text("Affichage en dB"));
    const AutomationDisplayMode current = effectiveDisplayMode();
    // The place in this list is used as the mode's value, both for the check mark and for
    // setDisplayMode, so the order must match AutomationDisplayMode.
    const QList<QAction *> entries{absolute, percent, db};
    for (int mode = 0; mode < entries.size(); ++mode) {
        entries[mode]->setCheckable(true);
        entries[mode]->setChecked(mode == current);
    }
    percent->setEnabled(isDisplayModeAllowed(DisplayPercent));
    const bool dbAllowed = isDisplayModeAllowed(DisplayDb);
    db->setVisible(dbAllowed);
    db->setEnabled(dbAllowed);
    QAction *chosen = AutomationEditorPrompts::execMenu(&menu, globalPos);
    // If the result is not one of the three actions, the index is -1 and the mode stays.
    const int mode = int(entries.indexOf(chosen));
    if (mode >= 0)
        setDisplayMode(mode);
}

// ---- painting ------------------------------------------------------------

void AutomationCurveEditorWidget::paintCanvas(const QRect &area)
{
    QPainter painter(m_canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // One view serves the whole paint, so markers, curve and labels agree with each other.
    const CurveView view = curveView();
    const QRectF plot = ::plotRect(view.canvas);
    const bool bound = view.bound;

    // Painting is clipped to the region being updated, so a playhead strip does not redraw the
    // full background.
    painter.fillRect(m_canvas->rect(), m_canvas->palette().window());
    painter.setPen(QPen(QColor(70, 70, 70), 1.0));
    painter.setBrush(QColor(26, 26, 26));
    painter.drawRect(plot);

    painter.setPen(QPen(QColor(45, 45, 45), 1.0));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i <= 10; ++i) {
        const double x = plot.left() + i * plot.width() / 10.0;
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    for (int i = 0; i <= 5; ++i) {
        const double y = plot.top() + i * plot.height() / 5.0;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }

    static const QList<AutomationPoint> none;
    const QList<AutomationPoint> &points = view.points ? *view.points : none;
    // With no cell just the background, the grid, the axis texts and a rubber band can appear.
    if (bound) {
        for (const MarkerStyle &marker : kMarkers) {
            const double x = ::toPixel(view, markerTime(view, marker.kind), 0.0).x();
            // The marker being dragged is 3 px wide; playheadArea() allows for that width.
            const double width = m_dragKind == marker.kind ? 3.0 : marker.kind == HitMarkerPlay ? 2.0 : 1.6;
            painter.setPen(QPen(marker.colour, width));
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            painter.fillRect(QRectF(x - 4.0, plot.top() - 4.0, 8.0, 8.0), marker.colour);
            painter.drawText(QPointF(x + 5.0, plot.top() + 12.0), text(marker.label));
        }

        // Only the points that reach into the repainted area: a recorded
        // point or the playhead repaints a strip, not the whole curve.
        const PointSpan span = pointsReaching(view, points, QRectF(area));
        // A line needs two points. A single point gets no path but is still stamped below.
        if (span.last > span.first) {
            painter.setPen(QPen(QColor(130, 180, 255), 2.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(curvePath(view, points, span));
        }

        // Selection flags by index, so the loop below need not search the list for each point.
        // Indices out of range are skipped.
        std::vector<char> selected(size_t(points.size()), 0);
        for (int index : m_selection) {
            if (index >= 0 && index < points.size())
                selected[size_t(index)] = 1;
        }
        // Points are stamped from two pre-drawn circles: thousands of them
        // cost what a few hundred would, and one already stamped at the same
        // pixel is not stamped again.
        const QPen handleLine(QColor(110, 110, 110), 1.0, Qt::DashLine);
        const qreal ratio = m_canvas->devicePixelRatioF();
        const QImage sprites[2] = {pointSprite(false, ratio), pointSprite(true, ratio)};
        const QPointF spriteOffset(kSpriteHalf, kSpriteHalf);
        // A position that no real stamp has, so the first point is drawn.
        QPoint lastStamp(INT_MIN, INT_MIN);
        bool lastSelected = false;
        for (qsizetype i = span.first; i <= span.last; ++i) {
            const AutomationPoint &p = points[i];
            const bool isSelected = selected[size_t(i)];
            const QPointF centre = ::toPixel(view, p.timeSec, p.value);
            bool drewHandle = false;
            for (bool outgoing : {false, true}) {
                const bool enabled = outgoing ? p.handleOutEnabled : p.handleInEnabled;
                // A selected point shows both handles, the disabled ones in a darker grey; other
                // points show just the enabled ones.
                if (!enabled && !isSelected)
                    continue;
                const QPointF handle = ::handlePixel(view, p, outgoing);
                painter.setPen(handleLine);
                painter.drawLine(centre, handle);
                painter.fillRect(QRectF(handle.x() - 3.5, handle.y() - 3.5, 7.0, 7.0),
                                 enabled ? QColor(180, 180, 180) : QColor(120, 120, 120));
                drewHandle = true;
            }
            // Rounding to whole pixels is what lets neighbouring points be recognised as the same
            // stamp.
            const QPoint stamp = (centre - spriteOffset).toPoint();
            // A point with handles is stamped in any case, because its lines were just drawn and
            // the circle has to cover where they start.
            if (!drewHandle && stamp == lastStamp && isSelected == lastSelected)
                continue;
            painter.drawImage(stamp, sprites[isSelected ? 1 : 0]);
            // After a point with handles the memory is reset, so the next one is stamped even at
            // the same pixel.
            lastStamp = drewHandle ? QPoint(INT_MIN, INT_MIN) : stamp;
            lastSelected = isSelected;
        }

        const int only = m_selection.size() == 1 ? m_selection.first() : -1;
        if (only >= 0 && only < points.size()) {
            const AutomationPoint &p = points[only];
            const QPointF centre = ::toPixel(view, p.timeSec, p.value);
            const QString label =
                text("%1 s  %2").arg(QString::number(p.timeSec, 'f', 3), formatValue(p.value));
            const QFontMetricsF metrics(painter.font());
            // The extra 12 and 8 px are the margins of 6 and 4 on each side that the text
            // rectangle takes off again below.
            const QSizeF size(metrics.horizontalAdvance(label) + 12.0, metrics.height() + 8.0);
            // The box sits to the upper right of the point, is pushed left at the canvas edge and
            // drops below the point when there is no room above. With a text height of 16 and the
            // point at y = 20 the top would be -4, so it moves to 32.
            QRectF box(QPointF(centre.x() + 10.0, centre.y() - metrics.height() - 8.0), size);
            if (box.right() > view.canvas.right() - 4.0)
                box.moveRight(view.canvas.right() - 4.0);
            if (box.top() < 4.0)
                box.moveTop(centre.y() + 12.0);
            painter.setPen(QPen(QColor(40, 40, 40), 1.0));
            painter.setBrush(QColor(255, 235, 120));
            painter.drawRoundedRect(box, 3.0, 3.0);
            painter.setPen(QColor(20, 20, 20));
            painter.drawText(box.adjusted(6.0, 4.0, -6.0, -4.0), Qt::AlignLeft | Qt::AlignVCenter, label);
        }
    }

    painter.setPen(QColor(210, 210, 210));
    // The range is in display units, while formatValue takes stored values, so both ends are
    // converted back before they are formatted.
    const DisplayRange range = displayRange(view.value, view.mode);
    const double low = ::fromDisplayValue(view.value, view.mode, range.low);
    const double high = ::fromDisplayValue(view.value, view.mode, range.high);
    painter.drawText(QPointF(plot.left() - 48.0, plot.bottom() + 4.0), QStringLiteral("0.0"));
    painter.drawText(QPointF(plot.right() - 24.0, plot.bottom() + 4.0),
                     QString::number(visibleDuration(m_editedClip), 'f', 1));
    painter.drawText(QPointF(4.0, plot.bottom()), ::formatValue(view.value, view.mode, low));
    painter.drawText(QPointF(4.0, plot.top() + 14.0), ::formatValue(view.value, view.mode, high));
    painter.drawText(QPointF(4.0, plot.top() + plot.height() / 2.0),
                     ::formatValue(view.value, view.mode, axisMiddleValue(view.value, view.mode)));

    // Drawn last, so that the translucent band lies over the curve and the texts.
    if (m_rubberBandActive) {
        const QRectF band = QRectF(m_rubberBandStart, m_rubberBandEnd).normalized();
        painter.setPen(QPen(QColor(180, 180, 255, 180), 1.0, Qt::DashLine));
        painter.setBrush(QColor(180, 180, 255, 40));
        painter.drawRect(band);
    }
}
