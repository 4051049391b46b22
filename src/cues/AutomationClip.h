#pragma once

#include "cues/AutomationCurve.h"
#include "cues/AutomationPoint.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

// The automation record an automation cell holds and the automation engine
// plays: curves by automation key over a time axis of `duration` seconds,
// with in and out points and an optional loop region. A plain value: copies
// share the point lists and the curve map until one side changes them.
//
// The primary curve is the one keyed by `parameterId`; `points` mirrors it
// after setCurvePoints, removeCurve and fromJson. Where the two differ, the
// primary curve counts (effectivePoints).
struct AutomationClip
{
    QString parameterId;
    QString parameterName;
    QString ownerId;
    QString ownerName;
    double duration = 5.0;
    bool active = true;
    bool loopEnabled = false;
    int loopCount = 1; // repetitions after the first pass; 0 or less: endless
    double inPoint = 0.0;
    double outPoint = 5.0;
    double loopStart = 0.0;
    double loopEnd = 5.0;
    QList<AutomationPoint> points;
    QMap<QString, AutomationCurve> curvesByOscAddress;

    bool operator==(const AutomationClip &other) const = default;

    // `duration` when positive, else 0.
    double effectiveDuration() const;
    // The time axis the editors show: at least 1 s.
    double displayDuration() const;
    // Sets a positive finite duration (anything else is ignored). An out
    // point that stood at the old end follows to the new one, one past the
    // new end comes back to it; the other markers and the points stay.
    void setDuration(double seconds);
    // Curve time for an elapsed playing time: in point, loop region
    // (played loopCount + 1 times), then on to the out point.
    double curveTimeAt(double elapsedSec) const;

    // The curve of the address, created empty when absent.
    AutomationCurve &curveRef(const QString &address);
    // A copy; an empty curve of the address when absent.
    AutomationCurve curve(const QString &address) const;
    // The primary curve's points, else the own points, else the first curve's.
    QList<AutomationPoint> effectivePoints() const;

    // The curve of the address at a curve time; an address without points
    // evaluates the primary curve. An empty curve gives 0.
    double valueAt(const QString &address, double curveTime) const;
    double valueAt(double curveTime) const;

    // Replaces the curve's points (sorted) and makes it the primary curve.
    void setCurvePoints(const QString &address, const QList<AutomationPoint> &newPoints);
    // Removing the primary curve promotes the first remaining one.
    void removeCurve(const QString &address);
    // Appends to the own points at a time limited to 0..duration, then sorts.
    void addPoint(double timeSec, double value);

    QJsonObject toJson() const;
    // Never fails: wrong or missing values take their defaults, invalid
    // points are skipped with a warning, the result is normalised.
    static AutomationClip fromJson(const QJsonObject &object);

private:
    const QList<AutomationPoint> &effectivePointsRef() const;
};
