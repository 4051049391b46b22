/*
 * Converts automation points to and from JSON and puts them in time order. Loading goes entry by
 * entry through readFiniteJsonDouble(), so a number that is not finite drops its whole point
 * instead of reaching the curve. The list is sorted once at the end, which means a loaded curve is
 * in time order whatever order its entries had.
 */
#include "cues/AutomationPoint.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

QJsonObject automationPointToJson(const AutomationPoint &point)
{
    return QJsonObject{{QStringLiteral("timeSec"), point.timeSec},
                       {QStringLiteral("value"), point.value},
                       {QStringLiteral("handleInX"), point.handleInX},
                       {QStringLiteral("handleInY"), point.handleInY},
                       {QStringLiteral("handleOutX"), point.handleOutX},
                       {QStringLiteral("handleOutY"), point.handleOutY},
                       {QStringLiteral("handleInEnabled"), point.handleInEnabled},
                       {QStringLiteral("handleOutEnabled"), point.handleOutEnabled}};
}

bool readFiniteJsonDouble(const QJsonObject &object, const QString &key, double defaultValue,
                          double &out)
{
    const auto found = object.constFind(key);
    // A default that is not finite would fail the test below just as a stored value would.
    const double value = found == object.constEnd() ? defaultValue
                                                    : found->toDouble(defaultValue);
    if (!std::isfinite(value))
        return false;
    out = value;
    return true;
}

QList<AutomationPoint> automationPointsFromJson(const QJsonArray &array)
{
    QList<AutomationPoint> points;
    points.reserve(array.size());
    for (const QJsonValue &entry : array) {
        AutomationPoint point;
        // An entry that is no object skips the block and falls through to the warning.
        bool valid = entry.isObject();
        if (valid) {
            const QJsonObject object = entry.toObject();
            // The chain stops at the first bad number. The fields read until then stay in the
            // local point, which is thrown away.
            valid = readFiniteJsonDouble(object, QStringLiteral("timeSec"), 0.0, point.timeSec)
                    && readFiniteJsonDouble(object, QStringLiteral("value"), 0.0, point.value)
                    && readFiniteJsonDouble(object, QStringLiteral("handleInX"), -0.25,
                                            point.handleInX)
                    && readFiniteJsonDouble(object, QStringLiteral("handleInY"), 0.0,
                                            point.handleInY)
                    && readFiniteJsonDouble(object, QStringLiteral("handleOutX"), 0.25,
                                            point.handleOutX)
                    && readFiniteJsonDouble(object, QStringLiteral("handleOutY"), 0.0,
                                            point.handleOutY);
            point.handleInEnabled = object.value(QStringLiteral("handleInEnabled")).toBool(false);
            point.handleOutEnabled = object.value(QStringLiteral("handleOutEnabled")).toBool(false);
        }
        if (!valid) {
            qWarning("[Automation] skip type=load track=-1 param=<point> reason=invalid-point");
            continue;
        }
        points.append(point);
    }
    sortAutomationPoints(points);
    return points;
}

void sortAutomationPoints(QList<AutomationPoint> &points)
{
    // A time that is not a number sorts last, so the order stays strict.
    std::sort(points.begin(), points.end(), [](const AutomationPoint &a, const AutomationPoint &b) {
        // Every comparison with NaN is false, so a plain less-than would make NaN equal to all
        // times at once, which std::sort does not allow. Times 3, NaN, 1 come out as 1, 3, NaN.
        if (std::isnan(a.timeSec) || std::isnan(b.timeSec))
            return !std::isnan(a.timeSec) && std::isnan(b.timeSec);
        return a.timeSec < b.timeSec;
    });
}
