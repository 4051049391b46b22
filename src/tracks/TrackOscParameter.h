#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// One OSC-addressable parameter of a track, as the OSC registry takes it.
// Getter and setter hold the track weakly: once the track is gone the
// getter answers an invalid value and the setter false (not handled).
struct TrackOscParameter
{
    QString address;
    QString name;
    QString category;
    QString type;   // "bool", "float", "int", "string", "trigger"
    QString access; // "rw", "ro", "trigger"
    QVariant min;   // null when the parameter has no range
    QVariant max;
    QString description;
    QStringList tags;
    std::function<QVariant()> getter;
    std::function<bool(const QVariant &)> setter; // empty for read-only entries
};
