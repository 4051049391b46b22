#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// One OSC-addressable parameter as the providers fill it and the
// registry keeps it.
struct OscParameterDescriptor
{
    QString address;
    QString name;
    QString category;
    QString type;   // "bool", "float", "int", "string", "trigger"
    QString access; // "rw", "ro", "trigger"
    QVariant min;   // null when the parameter has no range
    QVariant max;
    QVariant value; // filled from the getter when registered
    QString description;
    QStringList tags;
    std::function<QVariant()> getter;
    std::function<bool(const QVariant &)> setter; // empty for read-only entries
};
