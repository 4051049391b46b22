#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The automation record an automation cell holds and the automation player
// receives in its payload. Times in seconds. The point list and the curves
// are carried in their JSON form: this record stores and serialises them,
// nothing here evaluates a curve.
struct AutomationClip
{
    QString parameterId;
    QString parameterName;
    QString ownerId;
    QString ownerName;
    double duration = 5.0;
    bool active = true;
    bool loopEnabled = false;
    int loopCount = 1;
    double inPoint = 0.0;
    double outPoint = 5.0;
    double loopStart = 0.0;
    double loopEnd = 5.0;
    QJsonArray points;
    QJsonObject curvesByOscAddress;

    // Absent keys and values of the wrong JSON type keep the defaults above.
    static AutomationClip fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};
