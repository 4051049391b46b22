/*
 * Translates between an automation curve's times and values and the pixels of its canvas, finds
 * what lies under the mouse, narrows repaints to what changed, and brings a clip's points and
 * markers into order. The functions keep nothing between calls: makeCurveView gathers the clip,
 * the current points, the selection and the playhead into a CurveView, and the geometry reads from
 * that. The view holds pointers, so the clip and selection must outlive it and stay unmodified
 * while it is used. Hit testing and changedArea both go through toPixel, which shares its plot,
 * time span and value axis with its inverse, fromPixel.
 */
#include "automation/AutomationCurveGeometry.h"

#include "control/AutomationParameter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Distances in canvas pixels, compared inclusively: a press exactly 9.5 away from a point's centre
// still hits it.
constexpr double kPointRadius = 9.5;
constexpr double kHandleRadius = 9.0;
constexpr double kMarkerReach = 6.0;

// The low bound wins when the bounds cross: limited(5, 0, -1) is 0, a case std::clamp does not
// allow. NaN comes out as high, which is why callers that need another result test for NaN first.
double limited(double value, double low, double high)
{
    return std::max(low, std::min(high, value));
}

// The range values are limited to; booleans always 0..1.
std::pair<double, double> valueRange(const CurveValueLimits &limits)
{
    if (!limits.hasParameter || limits.kind == AutomationParameter::BoolValue)
        return {0.0, 1.0};
    return {limits.minimum, limits.maximum};
}

// The range of the unit conversions: the top at least 0.0001 above the bottom.
std::pair<double, double> conversionRange(const CurveValueLimits &limits)
{
    const auto [low, high] = valueRange(limits);
    // A parameter whose minimum equals its maximum would otherwise make toDisplayValue divide by
    // zero; 5..5 becomes 5..5.0001.
    return {low, std::max(high, low + 0.0001)};
}

bool isSelected(const CurveView &view, int index)
{
    return view.selection && view.selection->contains(index);
}

const QList<AutomationPoint> &pointsOf(const CurveView &view)
{
    // Static, so the returned reference stays valid when the view has no points.
    static const QList<AutomationPoint> none;
    return view.points ? *view.points : none;
}

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Points past the end keep their times: an edit moves only what it touched.
bool pointsNeedNormalising(const QList<AutomationPoint> &points, const CurveValueLimits *limits)
{
    double previous = -1.0;
    for (const AutomationPoint &p : points) {
        // The negated comparison also catches a NaN time, which would pass a plain "less than"
        // test. Equal neighbouring times are accepted.
        if (!(p.timeSec >= previous) || p.timeSec < 0.0)
            return true;
        previous = p.timeSec;
        if (limits && clampValue(*limits, p.value) != p.value)
            return true;
    }
    return false;
}

void normalisePoints(QList<AutomationPoint> &points, const CurveValueLimits *limits)
{
    // Reading through as_const keeps the check from detaching the shared list.
    if (!std::is_sorted(std::as_const(points).begin(), std::as_const(points).end(),
                        [](const AutomationPoint &a, const AutomationPoint &b) { return a.timeSec < b.timeSec; }))
        sortAutomationPoints(points);
    for (AutomationPoint &p : points) {
        // Raising negative times to 0 after sorting cannot break the order: -2, -1, 3 becomes 0,
        // 0, 3.
        p.timeSec = std::isnan(p.timeSec) ? 0.0 : std::max(p.timeSec, 0.0);
        if (limits)
            p.value = clampValue(*limits, p.value);
    }
}

} // namespace

// The result points into the clip's map and is valid only while that map is unmodified.
const AutomationCurve *currentCurve(const AutomationClip &clip, const QString &address)
{
    const QMap<QString, AutomationCurve> &curves = clip.curvesByOscAddress;
    const QString &key = !address.isEmpty() ? address : clip.parameterId;
    // A named curve that is missing gives null, not some other curve. Only when both the address
    // and the clip's parameterId are empty does the first curve in key order stand in.
    if (!key.isEmpty()) {
        const auto found = curves.constFind(key);
        return found != curves.constEnd() ? &found.value() : nullptr;
    }
    return curves.isEmpty() ? nullptr : &curves.constBegin().value();
}

CurveView makeCurveView(const QRectF &canvas, const AutomationClip &clip, const QString &address,
                        const CurveValueLimits &value, const QList<int> &selection, double playback, bool bound)
{
    CurveView view;
    view.canvas = canvas;
    view.clip = &clip;
    const AutomationCurve *curve = currentCurve(clip, address);
    view.points = curve ? &curve->points : nullptr;
    view.selection = &selection;
    view.value = value;
    // The stored mode may not suit the current parameter, so the view carries the mode that is
    // really usable; without a curve it starts from absolute.
    view.mode = effectiveDisplayMode(value, address, curve ? curve->displayMode : DisplayAbsolute);
    view.playback = playback;
    view.bound = bound;
    return view;
}

double clampValue(const CurveValueLimits &limits, double value)
{
    const auto [low, high] = valueRange(limits);
    // NaN must be caught here, since the min/max chain would turn it into the maximum instead of
    // the minimum.
    const double v = std::isnan(value) ? low : std::max(low, std::min(high, value));
    if (!limits.hasParameter)
        return v;
    switch (limits.kind) {
    case AutomationParameter::BoolValue:
        // Booleans snap to a full state, with 0.5 counting as on.
        return v >= 0.5 ? 1.0 : 0.0;
    case AutomationParameter::IntValue:
    case AutomationParameter::EnumValue:
        return std::round(v);
    default:
        return v;
    }
}

// Percent and decibels describe the position within the parameter's range, not the raw value: with
// a range of 0..2, the value 1 is 50 % or about -6.0 dB. Percent is not limited here, so a value
// outside the range gives less than 0 or more than 100.
double toDisplayValue(const CurveValueLimits &limits, AutomationDisplayMode mode, double value)
{
    const auto [low, high] = conversionRange(limits);
    const double n = (value - low) / (high - low);
    switch (mode) {
    case DisplayPercent:
        return n * 100.0;
    case DisplayDb: {
        if (n > 1.0)
            return 0.0;
        // The logarithm needs a positive argument. Zero, negative and NaN positions, and anything
        // at or below 0.00001 of the range, end at the -100 dB floor.
        if (n > 0.0) {
            const double db = 20.0 * std::log10(n);
            if (db > -100.0)
                return db;
        }
        return -100.0;
    }
    default:
        return value;
    }
}

double fromDisplayValue(const CurveValueLimits &limits, AutomationDisplayMode mode, double display)
{
    const auto [low, high] = conversionRange(limits);
    switch (mode) {
    case DisplayPercent:
        return low + (high - low) * limited(display / 100.0, 0.0, 1.0);
    case DisplayDb: {
        // -100 dB maps to exactly 0 rather than 0.00001, so the bottom of the axis reaches the
        // true minimum. For comparison, -6 dB gives a factor of about 0.501.
        double factor = display > 0.0 ? 1.0 : display <= -100.0 ? 0.0 : std::pow(10.0, display / 20.0);
        factor = limited(factor, 0.0, 1.0);
        return low + (high - low) * factor;
    }
    default:
        return display;
    }
}

QString formatValue(const CurveValueLimits &limits, AutomationDisplayMode mode, double value)
{
    switch (mode) {
    case DisplayPercent:
        return QStringLiteral("%1%").arg(toDisplayValue(limits, mode, value), 0, 'f', 1);
    case DisplayDb:
        return QStringLiteral("%1 dB").arg(toDisplayValue(limits, mode, value), 0, 'f', 1);
    default:
        break;
    }
    // Boolean, integer and enum values are shown as whole numbers in absolute mode; floats, and
    // values without a parameter, get three decimals.
    if (limits.hasParameter && limits.kind != AutomationParameter::FloatValue)
        return QString::number(qint64(std::round(value)));
    return QString::number(value, 'f', 3);
}

DisplayRange displayRange(const CurveValueLimits &limits, AutomationDisplayMode mode)
{
    switch (mode) {
    case DisplayPercent:
        return {0.0, 100.0};
    case DisplayDb:
        return {-100.0, 0.0};
    default: {
        // This range may be flat when minimum and maximum are equal; toPixel guards its division
        // by the span itself.
        const auto [low, high] = valueRange(limits);
        return {low, high};
    }
    }
}

// The middle is taken in display units and then converted back. On the decibel axis it is -50 dB,
// about 0.00316 of the parameter's range, and not half of it.
double axisMiddleValue(const CurveValueLimits &limits, AutomationDisplayMode mode)
{
    const DisplayRange range = displayRange(limits, mode);
    return fromDisplayValue(limits, mode, (range.low + range.high) / 2.0);
}

bool isDisplayModeAllowed(const CurveValueLimits &limits, const QString &address, int mode)
{
    switch (mode) {
    case DisplayAbsolute:
        return true;
    case DisplayPercent:
        // A switch has two states: it is shown as 0 or 1 only.
        return limits.hasParameter && limits.kind != AutomationParameter::EnumValue
               && limits.kind != AutomationParameter::BoolValue;
    case DisplayDb:
        // Decibels are offered by a text match on the address, ignoring case: a float at
        // "/ch1/Volume" qualifies, an integer there does not.
        return limits.hasParameter && limits.kind == AutomationParameter::FloatValue
               && (address.contains(QLatin1String("volume"), Qt::CaseInsensitive)
                   || address.contains(QLatin1String("gain"), Qt::CaseInsensitive));
    default:
        return false;
    }
}

AutomationDisplayMode effectiveDisplayMode(const CurveValueLimits &limits, const QString &address,
                                           AutomationDisplayMode stored)
{
    // A refused mode falls back to percent, then to absolute: stored decibels become percent for a
    // float whose address names neither volume nor gain, and absolute for an enum.
    if (isDisplayModeAllowed(limits, address, stored))
        return stored;
    return isDisplayModeAllowed(limits, address, DisplayPercent) ? DisplayPercent : DisplayAbsolute;
}

double editDuration(const AutomationClip &clip)
{
    // At least one millisecond, so that normaliseClip never stores a zero duration.
    return std::max(clip.effectiveDuration(), 0.001);
}

double visibleDuration(const AutomationClip &clip)
{
    // The time axis spans at least one second: a clip of 0.2 s fills only the left fifth of the
    // plot, and toPixel never divides by zero.
    return std::max(clip.effectiveDuration(), 1.0);
}

// Works in a fixed order: the duration first, since the markers are limited by it, then the
// curves, then the copy in clip.points, and last the markers from the outside inwards. The limits
// belong to the current address, so other curves have only their times corrected and keep their
// values.
void normaliseClip(AutomationClip &clip, const QString &currentAddress, const CurveValueLimits &limits)
{
    const double d = editDuration(clip);
    if (clip.duration != d)
        clip.duration = d;

    // Only the curves that need it are written: an untouched curve keeps
    // sharing its points with the cell and the engine.
    QStringList dirty;
    for (auto it = clip.curvesByOscAddress.constBegin(); it != clip.curvesByOscAddress.constEnd(); ++it) {
        const bool current = it.key() == currentAddress;
        if (pointsNeedNormalising(it->points, current ? &limits : nullptr))
            dirty << it.key();
    }
    // The keys were collected first because the non-const access here may detach the map, which
    // must not happen during the iteration above.
    for (const QString &key : std::as_const(dirty))
        normalisePoints(clip.curvesByOscAddress[key].points, key == currentAddress ? &limits : nullptr);

    if (!currentAddress.isEmpty()) {
        // The constant lookup avoids detaching the map just to read it. This follows the
        // normalising, so clip.points receives the ordered and limited points.
        const auto found = std::as_const(clip.curvesByOscAddress).constFind(currentAddress);
        clip.points = found != clip.curvesByOscAddress.constEnd() ? found->points
                                                                  : clip.curveRef(currentAddress).points;
    }

    clip.inPoint = limited(clip.inPoint, 0.0, d);
    // An out point of zero or less means the end of the clip. One before the in point is pulled up
    // to it: with in at 6 and out at 4, out becomes 6.
    clip.outPoint = clip.outPoint <= 0.0 ? d : std::max(std::min(clip.outPoint, d), clip.inPoint);
    // A loop that starts beyond the out point collapses to zero length there. Otherwise both ends
    // are limited so that in <= loop start <= loop end <= out holds.
    if (clip.loopStart > clip.outPoint) {
        clip.loopStart = clip.outPoint;
        clip.loopEnd = clip.outPoint;
    } else {
        clip.loopStart = std::max(clip.loopStart, clip.inPoint);
        clip.loopEnd = std::max(std::min(clip.loopEnd, clip.outPoint), clip.loopStart);
    }
}

QRectF plotRect(const QRectF &canvas)
{
    // The margins take 72 pixels of width and 42 of height: a 400 x 200 canvas leaves a plot of
    // 328 x 158. A very small canvas can leave a negative size, which fromPixel checks for.
    return canvas.adjusted(56.0, 14.0, -16.0, -28.0);
}

// Positions are limited to the plot, so points past the visible time are placed on its right edge.
// Y is measured up from the bottom. On a 400 x 200 canvas at the origin, with 10 s visible and an
// absolute axis of 0..1, time 2.5 and value 0.5 land at x = 138, y = 93.
QPointF toPixel(const CurveView &view, double time, double value)
{
    const QRectF plot = plotRect(view.canvas);
    const double visible = view.clip ? visibleDuration(*view.clip) : 1.0;
    const DisplayRange range = displayRange(view.value, view.mode);
    const double span = std::max(range.high - range.low, 0.0001);
    const double fx = limited(time / visible, 0.0, 1.0);
    const double fy = limited((toDisplayValue(view.value, view.mode, value) - range.low) / span, 0.0, 1.0);
    return {plot.left() + plot.width() * fx, plot.bottom() - plot.height() * fy};
}

// A position outside the plot counts as its nearest edge. The time can reach the visible duration,
// which lies beyond the end of a clip shorter than one second, and neither time nor value is
// rounded here.
CurvePosition fromPixel(const CurveView &view, const QPointF &position)
{
    const QRectF plot = plotRect(view.canvas);
    const double visible = view.clip ? visibleDuration(*view.clip) : 1.0;
    const DisplayRange range = displayRange(view.value, view.mode);
    const double fx = plot.width() > 0.0 ? limited((position.x() - plot.left()) / plot.width(), 0.0, 1.0) : 0.0;
    const double fy = plot.height() > 0.0 ? limited((plot.bottom() - position.y()) / plot.height(), 0.0, 1.0) : 0.0;
    return {fx * visible, fromDisplayValue(view.value, view.mode, range.low + fy * (range.high - range.low))};
}

QPointF handlePixel(const CurveView &view, const AutomationPoint &point, bool outgoing)
{
    double x = outgoing ? point.handleOutX : point.handleInX;
    double y = outgoing ? point.handleOutY : point.handleInY;
    const bool enabled = outgoing ? point.handleOutEnabled : point.handleInEnabled;
    // Handle offsets are relative to their point. A disabled handle without an offset would sit
    // exactly on the point and could not be told apart from it, so it is placed 0.25 s to the
    // side.
    if (!enabled && std::abs(x) <= 1e-12 && std::abs(y) <= 1e-12) {
        x = outgoing ? 0.25 : -0.25;
        y = 0.0;
    }
    const double limit = view.clip ? view.clip->effectiveDuration() : 0.0;
    // The value goes through clampValue, so the handle of an integer or boolean parameter is
    // placed at a whole value.
    return toPixel(view, limited(point.timeSec + x, 0.0, limit), clampValue(view.value, point.value + y));
}

namespace {

bool sameLimits(const CurveValueLimits &a, const CurveValueLimits &b)
{
    return a.hasParameter == b.hasParameter && a.kind == b.kind && a.minimum == b.minimum && a.maximum == b.maximum;
}

bool hasSelection(const CurveView &view)
{
    return view.selection && !view.selection->isEmpty();
}

// Everything but the current curve's points draws the same.
bool sameFrame(const CurveView &a, const CurveView &b)
{
    if (a.canvas != b.canvas || a.bound != b.bound || a.mode != b.mode || !sameLimits(a.value, b.value))
        return false;
    if (!a.clip || !b.clip)
        return a.clip == b.clip;
    if (visibleDuration(*a.clip) != visibleDuration(*b.clip))
        return false;
    // The playhead is among these, so a move of it alone makes changedArea return the whole
    // canvas.
    for (CurveHitKind marker : {HitMarkerIn, HitMarkerOut, HitMarkerLoopStart, HitMarkerLoopEnd, HitMarkerPlay}) {
        if (markerTime(a, marker) != markerTime(b, marker))
            return false;
    }
    return true;
}

// Widens [left, right] to the drawing of the points from..to (inclusive,
// limited to the list).
void reachOf(const CurveView &view, const QList<AutomationPoint> &points, qsizetype from, qsizetype to, double &left,
             double &right)
{
    // Callers pass head - 1 and an end index that may equal the list size; both overruns are cut
    // off here.
    for (qsizetype i = std::max<qsizetype>(from, 0); i <= to && i < points.size(); ++i) {
        const AutomationPoint &p = points[i];
        const double x = toPixel(view, p.timeSec, p.value).x();
        left = std::min(left, x);
        right = std::max(right, x);
        for (bool outgoing : {false, true}) {
            // A handle can lie further out than its point or the neighbouring points, so it widens
            // the range as well.
            if (outgoing ? p.handleOutEnabled : p.handleInEnabled) {
                const double h = handlePixel(view, p, outgoing).x();
                left = std::min(left, h);
                right = std::max(right, h);
            }
        }
    }
}

} // namespace

// Returns the strip of canvas to repaint between two views, empty when nothing differs. It strips
// the equal points from the start and the end of both lists and measures what remains in both
// views, so that old drawing is erased and new drawing appears.
QRectF changedArea(const CurveView &before, const CurveView &after)
{
    static const QList<AutomationPoint> none;
    const QList<AutomationPoint> &a = before.points ? *before.points : none;
    const QList<AutomationPoint> &b = after.points ? *after.points : none;
    // Lists sharing their data are equal without comparing a single point, which makes the
    // unchanged case cheap.
    const bool pointsShared = a.isSharedWith(b) || (a.isEmpty() && b.isEmpty());
    if (!sameFrame(before, after))
        return after.canvas;
    if (pointsShared || !after.bound)
        return {};
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype head = 0;
    while (head < common && a[head] == b[head])
        ++head;
    if (head == a.size() && head == b.size())
        return {};
    // The strip measured below covers only enabled handles, while a selected point has both
    // handles in play even when disabled.
    if (hasSelection(before) || hasSelection(after))
        return after.canvas;
    qsizetype tail = 0;
    // Limiting the tail to what the head left over keeps a point from being matched twice when
    // neighbours are equal. Inserting one point at index 2 of five gives head 2 and tail 3, so the
    // old points 1..2 and the new points 1..3 are measured.
    while (tail < common - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    // The changed points with the neighbour on each side, whose segments
    // to them change too.
    double left = std::numeric_limits<double>::infinity();
    // The range starts inverted, so the first point measured sets both ends.
    double right = -left;
    reachOf(before, a, head - 1, a.size() - tail, left, right);
    reachOf(after, b, head - 1, b.size() - tail, left, right);
    if (left > right)
        return {};
    const QRectF canvas = after.canvas;
    // The strip spans the full height, because only horizontal extents were gathered.
    return QRectF(QPointF(left - kPointReach, canvas.top()), QPointF(right + kPointReach, canvas.bottom()))
        .intersected(canvas);
}

// Gives the inclusive index range of points to draw for an area; an empty list yields 0..-1. The
// whole list is returned whenever the shortcut by time would not hold.
PointSpan pointsReaching(const CurveView &view, const QList<AutomationPoint> &points, const QRectF &area)
{
    PointSpan all{0, points.size() - 1};
    if (points.isEmpty() || hasSelection(view) || area.contains(view.canvas))
        return all;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const AutomationPoint &p = points[i];
        // Handles can reach far from their point, and the binary searches below need times in
        // ascending order.
        if (p.handleInEnabled || p.handleOutEnabled || (i > 0 && p.timeSec < points[i - 1].timeSec))
            return all;
    }
    // A circle further than its reach from the area cannot touch it, and
    // one more point on each side carries the segment into the area.
    const double margin = kPointReach;
    const double from = fromPixel(view, QPointF(area.left() - margin, 0.0)).time;
    const double to = fromPixel(view, QPointF(area.right() + margin, 0.0)).time;
    const auto timeBefore = [](const AutomationPoint &p, double t) { return p.timeSec < t; };
    const auto timeAfter = [](double t, const AutomationPoint &p) { return t < p.timeSec; };
    // With points at 0, 1, 2, 3 and 4 s and an area covering 1.5 to 2.5 s, the searches give 2 and
    // 3; stepping one back at the start yields points 1..3.
    const qsizetype first = std::lower_bound(points.cbegin(), points.cend(), from, timeBefore) - points.cbegin();
    const qsizetype last = std::upper_bound(points.cbegin(), points.cend(), to, timeAfter) - points.cbegin();
    return {std::max<qsizetype>(first - 1, 0), std::min(last, points.size() - 1)};
}

double markerTime(const CurveView &view, CurveHitKind marker)
{
    // Answered before the clip check, since the playhead is kept in the view itself.
    if (marker == HitMarkerPlay)
        return view.playback;
    if (!view.clip)
        return 0.0;
    const AutomationClip &clip = *view.clip;
    switch (marker) {
    case HitMarkerIn:
        return clip.inPoint;
    case HitMarkerOut:
        // An unset out point reads as the clip's end, matching normaliseClip.
        return clip.outPoint > 0.0 ? clip.outPoint : clip.effectiveDuration();
    case HitMarkerLoopStart:
        return clip.loopStart;
    case HitMarkerLoopEnd:
        return clip.loopEnd;
    default:
        return 0.0;
    }
}

// Where points overlap, the one with the lowest index wins. Positions in the margins never hit a
// point, even within its radius.
int pointAt(const CurveView &view, const QPointF &position)
{
    if (!view.bound || !plotRect(view.canvas).contains(position))
        return -1;
    const QList<AutomationPoint> &points = pointsOf(view);
    for (int i = 0; i < points.size(); ++i) {
        if (distance(toPixel(view, points[i].timeSec, points[i].value), position) <= kPointRadius)
            return i;
    }
    return -1;
}

HandleHit handleAt(const CurveView &view, const QPointF &position)
{
    if (!view.bound)
        return {};
    const QList<AutomationPoint> &points = pointsOf(view);
    for (int i = 0; i < points.size(); ++i) {
        const AutomationPoint &p = points[i];
        const bool selected = isSelected(view, i);
        // A disabled handle can be grabbed only while its point is selected. The incoming handle
        // is tested before the outgoing one.
        if ((p.handleInEnabled || selected) && distance(handlePixel(view, p, false), position) <= kHandleRadius)
            return {i, false};
        if ((p.handleOutEnabled || selected) && distance(handlePixel(view, p, true), position) <= kHandleRadius)
            return {i, true};
    }
    return {};
}

CurveHitKind markerAt(const CurveView &view, const QPointF &position)
{
    if (!view.bound)
        return HitNone;
    const QRectF plot = plotRect(view.canvas);
    if (position.x() < plot.left() || position.x() > plot.right())
        return HitNone;
    // Only x is compared, so a marker can be grabbed at any height. The order settles ties: with
    // the in marker and the playhead both at 0 s, the in marker is returned.
    for (CurveHitKind marker : {HitMarkerIn, HitMarkerOut, HitMarkerLoopStart, HitMarkerLoopEnd, HitMarkerPlay}) {
        const double x = toPixel(view, markerTime(view, marker), 0.0).x();
        if (std::abs(x - position.x()) <= kMarkerReach)
            return marker;
    }
    return HitNone;
}

// Points come before handles and handles before markers, so a marker line running through a point
// does not block it. Markers carry the index -1.
CurveHit hitTest(const CurveView &view, const QPointF &position)
{
    if (!view.bound)
        return {};
    if (const int point = pointAt(view, position); point >= 0)
        return {HitPoint, point};
    if (const HandleHit handle = handleAt(view, position); handle.index >= 0)
        return {handle.outgoing ? HitHandleOut : HitHandleIn, handle.index};
    if (const CurveHitKind marker = markerAt(view, position); marker != HitNone)
        return {marker, -1};
    return {};
}

double roundedTime(double time)
{
    const double rounded = std::round(time * 1000.0) / 1000.0;
    // Rounds to milliseconds, 1.23456 becoming 1.235. The comparison also turns negative results,
    // negative zero and NaN into plain 0.
    return rounded > 0.0 ? rounded : 0.0;
}

bool sameTime(double a, double b)
{
    // A purely relative tolerance shrinks to nothing at time 0; adding 1 to both keeps it at about
    // 1e-12 there, so 0 and 1e-13 count as the same time.
    const double x = 1.0 + a;
    const double y = 1.0 + b;
    return std::abs(x - y) * 1e12 <= std::min(std::abs(x), std::abs(y));
}

// Plans a paste without touching the curve: the first copied point goes to the playhead and the
// others keep their distance from it. With points copied from 1.0 and 1.5, the playhead at 3.0 and
// a curve point already there, targets are 3.0 and 3.5, while the added points are at 3.001 and
// 3.5.
PastePlan planPaste(const QList<AutomationPoint> &clipboard, const QList<AutomationPoint> &curve,
                    double playhead, double duration)
{
    PastePlan plan;
    if (clipboard.isEmpty())
        return plan;
    const double base = clipboard.first().timeSec;
    const auto occupied = [&](double t) {
        const auto same = [t](const AutomationPoint &p) { return sameTime(p.timeSec, t); };
        // Points already planned count as occupied too, so two pasted points cannot end up at the
        // same time.
        return std::any_of(curve.cbegin(), curve.cend(), same)
               || std::any_of(plan.added.cbegin(), plan.added.cend(), same);
    };
    for (const AutomationPoint &copied : clipboard) {
        double target = copied.timeSec - base + playhead;
        // A point past the end is dropped, but one that exceeds it merely by rounding error is
        // kept.
        if (target > duration && !sameTime(target, duration))
            continue;
        target = std::max(target, 0.0);
        // Recorded before any shifting, so targets holds the wished-for times and can have more
        // entries than added.
        plan.targets << target;
        bool fits = true;
        while (occupied(target)) {
            // Moves on by one millisecond until a free time is found, and gives the point up if
            // that passes the end.
            target += 0.001;
            if (target > duration && !sameTime(target, duration)) {
                fits = false;
                break;
            }
        }
        if (!fits)
            continue;
        AutomationPoint pasted = copied;
        pasted.timeSec = target;
        plan.added << pasted;
    }
    return plan;
}
