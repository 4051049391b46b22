#pragma once

#include "light/model/FixtureDefinition.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

namespace Orvalis::Light {

// One patched fixture: its own copy of its definition, placed in one mode at
// a universe and DMX address. Parameter names are free names that the
// selected mode resolves (aliases included).
struct FixtureInstance
{
    QString uuid; // 36 characters, no braces; compared exactly
    QString name;
    QString fixtureDefinitionId;
    QString manufacturer;
    QString model;
    QString modeName;
    FixtureDefinition definition;
    int selectedModeIndex = 0;
    int userNumber = 0; // 0: not numbered
    int universe = 1;
    int dmxAddress = 1;
    int footprint = 0; // used only when no mode is found
    bool enabled = true;
    QString dimmerGroup;
    QString groupUuid;
    QString notes;
    QHash<QString, double> parameterValues; // 0 to 1, by parameterKey

    FixtureInstance(); // draws a fresh uuid

    // Mode at selectedModeIndex, else the first named modeName; null when
    // none. Valid while the record is unchanged.
    const FixtureMode *selectedMode() const;
    int effectiveFootprint() const;
    // Absolute DMX channel of the parameter's coarse channel, or -1.
    int parameterAddress(const QString &parameterName) const;
    bool isParameter16Bit(const QString &parameterName) const;
    QString displayName() const;

    QString parameterKey(const QString &parameterName) const;
    double parameterValue(const QString &parameterName) const;
    // False, storing nothing, when the selected mode lacks the parameter.
    bool setParameterValue(const QString &parameterName, double value);

    QJsonObject toJson() const;
    static FixtureInstance fromJson(const QJsonObject &object);

    bool operator==(const FixtureInstance &other) const = default;
};

} // namespace Orvalis::Light
