#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// One point of an automation curve. Times in seconds, values in the driven
// parameter's own units. Handles are offsets from the point; a disabled
// handle keeps its offsets but does not shape the curve.
struct AutomationPoint
{
    double timeSec = 0.0;
    double value = 0.0;
    double handleInX = -0.25;
    double handleInY = 0.0;
    double handleOutX = 0.25;
    double handleOutY = 0.0;
    bool handleInEnabled = false;
    bool handleOutEnabled = false;

    bool operator==(const AutomationPoint &other) const = default;
};

// The eight point keys.
QJsonObject automationPointToJson(const AutomationPoint &point);
// Reads every valid entry, warns once per skipped entry, then sorts.
QList<AutomationPoint> automationPointsFromJson(const QJsonArray &array);
// Ascending time, not stable: points with equal times keep no order.
void sortAutomationPoints(QList<AutomationPoint> &points);
// A missing key gives the default, a non-number too; false, with `out`
// untouched, when the result is not finite.
bool readFiniteJsonDouble(const QJsonObject &object, const QString &key, double defaultValue,
                          double &out);
