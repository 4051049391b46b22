#pragma once

#include "light/model/FixtureMode.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace Orvalis::Light {

// One fixture type with its modes, as the library keeps it and as every
// patched fixture carries its own copy.
struct FixtureDefinition
{
    QString id; // read without one: manufacturer "::" model
    QString manufacturer;
    QString model;
    QStringList categories;
    QStringList keywords;
    QList<FixtureMode> modes;
    QString sourceFile;
    QString sourceFormat;

    // Id, model and at least one mode; the modes themselves are not tested.
    bool isValid() const;
    QString displayName() const;

    QJsonObject toJson() const;
    static FixtureDefinition fromJson(const QJsonObject &object);

    bool operator==(const FixtureDefinition &other) const = default;
};

} // namespace Orvalis::Light
