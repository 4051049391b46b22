/*
 * Evaluates, edits and stores automation curves. Playback takes two steps: curveTimeAt turns
 * elapsed time into a time on the curve, applying the in, out and loop markers, and valueAt then
 * interpolates between the points around that time. Curves live in a map by address; parameterId
 * picks the primary one and the separate point list mirrors it after certain edits. Evaluation
 * relies on points sorted by time. Reading from JSON settles the primary curve first, then brings
 * the markers into order.
 */
#include "cues/AutomationClip.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

const QString kDefaultAddress = QStringLiteral("/Automation/Default");

// If the limits cross, low wins. A value that is NaN also ends up as low, because of the argument
// order of min and max.
double bounded(double low, double value, double high)
{
    return std::max(low, std::min(value, high));
}

// One coordinate of a cubic Bézier curve: s = 0 gives p0 and s = 1 gives p3. The caller evaluates
// time and value separately with the same s.
double cubic(double p0, double p1, double p2, double p3, double s)
{
    const double r = 1.0 - s;
    return r * r * r * p0 + 3.0 * r * r * s * p1 + 3.0 * r * s * s * p2 + s * s * s * p3;
}

double segmentValue(const AutomationPoint &a, const AutomationPoint &b, double t)
{
    // Points at practically the same time form a step. Returning the earlier value here avoids
    // dividing by a time difference of zero; the comparison is relative, so it scales with the
    // times.
    if (std::fabs(a.timeSec - b.timeSec) * 1e12 <= std::min(std::fabs(a.timeSec), std::fabs(b.timeSec)))
        return a.value;
    // Without handles the segment is a straight line: from 0 at 0 s to 1 at 4 s, a time of 1 s
    // gives 0.25.
    if (!a.handleOutEnabled && !b.handleInEnabled)
        return a.value + (b.value - a.value) * (t - a.timeSec) / (b.timeSec - a.timeSec);

    // Handles are offsets from their own point, so an incoming handle reaching back in time has a
    // negative X. A disabled handle puts its control point on the point itself.
    const double x0 = a.timeSec, y0 = a.value;
    const double x3 = b.timeSec, y3 = b.value;
    const double x1 = a.handleOutEnabled ? x0 + a.handleOutX : x0;
    const double y1 = a.handleOutEnabled ? y0 + a.handleOutY : y0;
    const double x2 = b.handleInEnabled ? x3 + b.handleInX : x3;
    const double y2 = b.handleInEnabled ? y3 + b.handleInY : y3;
    double lo = 0.0, hi = 1.0;
    // The curve gives time as a function of s, so the s belonging to t is found by bisection. Time
    // is below t at lo and at or above t at hi, so a crossing stays between them even if handles
    // bend time backwards. After 24 halvings the interval is about 0.00000006 wide.
    for (int step = 0; step < 24; ++step) {
        const double s = (lo + hi) / 2.0;
        if (cubic(x0, x1, x2, x3, s) < t)
            lo = s;
        else
            hi = s;
    }
    return cubic(y0, y1, y2, y3, (lo + hi) / 2.0);
}

double pointsValueAt(const QList<AutomationPoint> &points, double t)
{
    const qsizetype n = points.size();
    if (n == 0)
        return 0.0;
    if (n == 1)
        return points.first().value;
    if (t <= points.first().timeSec)
        return points.first().value;
    if (t >= points.last().timeSec)
        return points.last().value;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const AutomationPoint &a = points.at(i);
        if (a.timeSec > t)
            return a.value; // only in an unsorted list
        // The end of a segment is included, so at a time shared by two points the first one's
        // value applies, and the second takes over just after it.
        if (t <= points.at(i + 1).timeSec)
            return segmentValue(a, points.at(i + 1), t);
    }
    // A time that is NaN fails every comparison above and arrives here.
    return points.last().value;
}

QString displayModeText(AutomationDisplayMode mode)
{
    switch (mode) {
    case DisplayPercent:
        return QStringLiteral("percent");
    case DisplayDb:
        return QStringLiteral("db");
    default:
        return QStringLiteral("absolute");
    }
}

// Accepts the names written by displayModeText, in either case, or a number. A missing or unknown
// value means absolute.
AutomationDisplayMode displayModeFromJson(const QJsonValue &value)
{
    if (value.isString()) {
        const QString text = value.toString();
        if (text.compare(QLatin1String("percent"), Qt::CaseInsensitive) == 0)
            return DisplayPercent;
        if (text.compare(QLatin1String("db"), Qt::CaseInsensitive) == 0)
            return DisplayDb;
        return DisplayAbsolute;
    }
    switch (value.toInt(0)) {
    case 1:
        return DisplayPercent;
    case 2:
        return DisplayDb;
    default:
        return DisplayAbsolute;
    }
}

QJsonArray pointsToJson(const QList<AutomationPoint> &points)
{
    QJsonArray array;
    for (const AutomationPoint &point : points)
        array.append(automationPointToJson(point));
    return array;
}

} // namespace

double AutomationClip::effectiveDuration() const
{
    return duration > 0.0 ? duration : 0.0;
}

double AutomationClip::displayDuration() const
{
    return duration > 0.0 ? std::max(duration, 1.0) : 1.0;
}

void AutomationClip::setDuration(double seconds)
{
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        return;
    // Times typed with 3 decimals: an out point within a microsecond of
    // the end stood at the end.
    const bool outAtEnd = outPoint > 0.0 && outPoint >= duration - 1e-6;
    // The end test above needs the old duration, so the assignment follows it. Going from 5 s to 8
    // s moves an out point of 5 to 8 but leaves one of 3 alone; going to 2 s pulls that 3 back to
    // 2.
    duration = seconds;
    if (outAtEnd || outPoint > seconds)
        outPoint = seconds;
}

double AutomationClip::curveTimeAt(double elapsedSec) const
{
    // Works on local copies limited so that in <= start <= end <= out, whatever the fields hold.
    // An out point or loop end of 0 or less means the far limit, not time zero.
    const double d = duration > 0.001 ? duration : 0.001;
    const double in = inPoint > 0.0 ? std::min(inPoint, d) : 0.0;
    const double out = std::max(outPoint > 0.0 ? std::min(outPoint, d) : d, in);
    const double start = loopStart > 0.0 ? std::max(std::min(loopStart, out), in) : in;
    const double end = std::max(loopEnd > 0.0 ? std::min(loopEnd, out) : out, start);
    const double e = elapsedSec > 0.0 ? elapsedSec : 0.0;

    if (!loopEnabled || !(start < end))
        return bounded(in, in + e, out);

    // Time before the loop region is played once. With in 1, loop 2 to 4, loopCount 1 and out 5,
    // pre is 1, length 2 and looped 4: an elapsed 4 s gives curve time 3 in the second pass, and
    // 5.5 s gives 4.5, past the loop.
    const double pre = std::max(start - in, 0.0);
    const double length = std::max(end - start, 0.001);
    if (e <= pre)
        return bounded(in, in + e, out);
    const double u = e - pre;
    // Adding 1 as a double keeps the largest int count from overflowing.
    const double looped = (double(loopCount) + 1.0) * length;
    if (loopCount > 0 && u >= looped)
        return bounded(end, end + (u - looped), out);
    const double rest = std::fmod(u, length);
    // An infinite elapsed time in an endless loop has no remainder, so the loop start is used.
    if (std::isnan(rest))
        return start;
    return bounded(start, start + rest, end);
}

// Writes the address on each call, so a newly created curve matches its map key. The reference
// points into the map: use it before the curve is removed or the clip is copied.
AutomationCurve &AutomationClip::curveRef(const QString &address)
{
    AutomationCurve &result = curvesByOscAddress[address];
    result.oscAddress = address;
    return result;
}

AutomationCurve AutomationClip::curve(const QString &address) const
{
    const auto found = curvesByOscAddress.constFind(address);
    if (found != curvesByOscAddress.constEnd())
        return found.value();
    AutomationCurve empty;
    empty.oscAddress = address;
    return empty;
}

const QList<AutomationPoint> &AutomationClip::effectivePointsRef() const
{
    static const QList<AutomationPoint> none;
    if (!parameterId.isEmpty()) {
        const auto found = curvesByOscAddress.constFind(parameterId);
        // An existing primary curve is returned even when empty, so clearing it does not bring the
        // own points back into play. The static empty list keeps the reference valid when there is
        // nothing to return.
        if (found != curvesByOscAddress.constEnd())
            return found->points;
    }
    if (!points.isEmpty())
        return points;
    if (!curvesByOscAddress.isEmpty())
        return curvesByOscAddress.constBegin()->points;
    return none;
}

QList<AutomationPoint> AutomationClip::effectivePoints() const
{
    return effectivePointsRef();
}

double AutomationClip::valueAt(const QString &address, double curveTime) const
{
    if (!address.isEmpty()) {
        const auto found = curvesByOscAddress.constFind(address);
        // An address with an empty curve is treated like an unknown one and falls through to the
        // primary curve.
        if (found != curvesByOscAddress.constEnd() && !found->points.isEmpty())
            return pointsValueAt(found->points, curveTime);
    }
    return pointsValueAt(effectivePointsRef(), curveTime);
}

double AutomationClip::valueAt(double curveTime) const
{
    return valueAt(parameterId, curveTime);
}

void AutomationClip::setCurvePoints(const QString &address, const QList<AutomationPoint> &newPoints)
{
    AutomationCurve &target = curveRef(address);
    target.points = newPoints;
    // pointsValueAt scans by ascending time, so the order must be restored before the list is
    // mirrored into the own points.
    sortAutomationPoints(target.points);
    parameterId = address;
    points = target.points;
}

void AutomationClip::removeCurve(const QString &address)
{
    curvesByOscAddress.remove(address);
    if (address != parameterId)
        return;
    // With the last curve gone, the mirrored points must go too; otherwise effectivePointsRef
    // would fall back to them and the removed curve would still play.
    if (curvesByOscAddress.isEmpty()) {
        parameterId.clear();
        parameterName.clear();
        points.clear();
        return;
    }
    // The map is ordered by key, so the promoted curve is the one with the lowest address, not the
    // oldest.
    parameterId = curvesByOscAddress.firstKey();
    points = curvesByOscAddress.first().points;
}

// Changes only the own points. While parameterId names a stored curve, evaluation reads that curve
// and does not see the new point. With a duration of 5, a time of 7 is stored as 5.
void AutomationClip::addPoint(double timeSec, double value)
{
    AutomationPoint point;
    if (!(duration > 0.0) || !(timeSec > 0.0))
        point.timeSec = 0.0; // also a time that is not a number
    else
        point.timeSec = std::min(timeSec, duration);
    point.value = value;
    points.append(point);
    sortAutomationPoints(points);
}

QJsonObject AutomationClip::toJson() const
{
    QJsonObject curves;
    for (auto it = curvesByOscAddress.constBegin(); it != curvesByOscAddress.constEnd(); ++it) {
        if (it->points.isEmpty())
            continue;
        curves.insert(it.key(), QJsonObject{{QStringLiteral("oscAddress"), it.key()},
                                            {QStringLiteral("displayMode"),
                                             displayModeText(it->displayMode)},
                                            {QStringLiteral("points"), pointsToJson(it->points)}});
    }

    QJsonObject object;
    object.insert(QStringLiteral("parameterId"), parameterId);
    object.insert(QStringLiteral("parameterName"), parameterName);
    object.insert(QStringLiteral("ownerId"), ownerId);
    object.insert(QStringLiteral("ownerName"), ownerName);
    object.insert(QStringLiteral("duration"), duration);
    object.insert(QStringLiteral("active"), active);
    object.insert(QStringLiteral("loopEnabled"), loopEnabled);
    object.insert(QStringLiteral("loopCount"), loopCount);
    object.insert(QStringLiteral("inPoint"), inPoint);
    object.insert(QStringLiteral("outPoint"), outPoint);
    object.insert(QStringLiteral("loopStart"), loopStart);
    object.insert(QStringLiteral("loopEnd"), loopEnd);
    object.insert(QStringLiteral("curvesByOscAddress"), curves);
    // Writes the points that count, not necessarily the own list, because fromJson lets this array
    // override the primary curve.
    object.insert(QStringLiteral("points"), pointsToJson(effectivePointsRef()));
    return object;
}

AutomationClip AutomationClip::fromJson(const QJsonObject &object)
{
    AutomationClip clip;
    clip.parameterId = object.value(QStringLiteral("parameterId")).toString();
    clip.parameterName = object.value(QStringLiteral("parameterName")).toString();
    clip.ownerId = object.value(QStringLiteral("ownerId")).toString();
    clip.ownerName = object.value(QStringLiteral("ownerName")).toString();
    // The second key is consulted only when the first is absent; a duration of the wrong type
    // gives 5 s instead.
    const QString durationKey = object.contains(QStringLiteral("duration"))
                                    ? QStringLiteral("duration")
                                    : QStringLiteral("durationSec");
    clip.duration = object.value(durationKey).toDouble(5.0);
    clip.active = object.value(QStringLiteral("active")).toBool(true);
    clip.loopEnabled = object.value(QStringLiteral("loopEnabled")).toBool(false);
    clip.loopCount = object.value(QStringLiteral("loopCount")).toInt(1);
    clip.inPoint = object.value(QStringLiteral("inPoint")).toDouble(0.0);
    // Each default builds on a marker read before it, so the order matters: with only a duration
    // of 8 given, the out point and loop end both become 8.
    clip.outPoint = object.value(QStringLiteral("outPoint")).toDouble(clip.duration);
    clip.loopStart = object.value(QStringLiteral("loopStart")).toDouble(clip.inPoint);
    clip.loopEnd = object.value(QStringLiteral("loopEnd")).toDouble(clip.outPoint);

    const QJsonValue curves = object.value(QStringLiteral("curvesByOscAddress"));
    if (curves.isObject()) {
        const QJsonObject members = curves.toObject();
        for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
            const QJsonObject member = it.value().toObject();
            AutomationCurve curve;
            const QJsonValue address = member.value(QStringLiteral("oscAddress"));
            // The address inside the member outranks its key. If two members name the same
            // address, the one read later replaces the other.
            curve.oscAddress = address.isString() ? address.toString() : it.key();
            curve.displayMode = displayModeFromJson(member.value(QStringLiteral("displayMode")));
            curve.points = automationPointsFromJson(member.value(QStringLiteral("points")).toArray());
            clip.curvesByOscAddress.insert(curve.oscAddress, curve);
        }
    }

    const QJsonValue ownPoints = object.value(QStringLiteral("points"));
    if (ownPoints.isArray()) {
        const QList<AutomationPoint> read = automationPointsFromJson(ownPoints.toArray());
        // A points array, even an empty one, replaces the points of the primary curve, or of the
        // first curve when no parameterId is set.
        if (!clip.parameterId.isEmpty()) {
            clip.curveRef(clip.parameterId).points = read;
        } else if (!clip.curvesByOscAddress.isEmpty()) {
            clip.curvesByOscAddress.first().points = read;
            clip.parameterId = clip.curvesByOscAddress.firstKey();
        } else {
            clip.points = read;
        }
    }

    if (clip.parameterId.isEmpty() && !clip.curvesByOscAddress.isEmpty())
        clip.parameterId = clip.curvesByOscAddress.firstKey();

    if (!clip.parameterId.isEmpty()) {
        const auto found = clip.curvesByOscAddress.constFind(clip.parameterId);
        if (found != clip.curvesByOscAddress.constEnd())
            clip.points = found->points;
        else if (!clip.points.isEmpty())
            clip.curveRef(clip.parameterId).points = clip.points;
    } else if (!clip.points.isEmpty() && clip.curvesByOscAddress.isEmpty()) {
        // Bare points without any address get a default one, so they too are reachable through the
        // map.
        clip.curveRef(kDefaultAddress).points = clip.points;
        clip.parameterId = kDefaultAddress;
    }

    // A duration that is not a finite positive number cannot bound the others.
    if (!(clip.duration > 0.0) || !std::isfinite(clip.duration))
        clip.duration = 5.0;
    // Zero is kept, since it means an endless loop.
    if (clip.loopCount < 0)
        clip.loopCount = 1;
    // Each marker is limited by those already settled, so keep this order. With duration 5, in 2,
    // out 9, loop start 1 and loop end 0, the result is out 5, loop start 2 and loop end 5.
    if (clip.inPoint > clip.duration)
        clip.inPoint = clip.duration;
    else if (!(clip.inPoint > 0.0))
        clip.inPoint = 0.0;
    clip.outPoint = clip.outPoint > 0.0 ? std::min(clip.outPoint, clip.duration) : clip.duration;
    clip.outPoint = std::max(clip.outPoint, clip.inPoint);
    clip.loopStart = clip.loopStart > 0.0
                         ? std::max(std::min(clip.loopStart, clip.outPoint), clip.inPoint)
                         : clip.inPoint;
    if (!(clip.loopEnd > 0.0) || clip.loopEnd > clip.outPoint)
        clip.loopEnd = clip.outPoint;
    clip.loopEnd = std::max(clip.loopEnd, clip.loopStart);
    return clip;
}
