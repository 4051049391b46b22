#pragma once

#include "light/model/ParameterType.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace Orvalis::Light {

// One logical parameter of a mode and the channels (counted from 1 within
// the fixture, -1 for none) that carry it.
struct FixtureParameter
{
    ParameterType type = ParameterType::Custom;
    QString name;
    int coarseChannel = -1;
    int fineChannel = -1;
    int resolution = 8;

    FixtureParameter() = default;
    FixtureParameter(ParameterType type, const QString &name, int coarseChannel);

    bool is16Bit() const { return resolution > 8; }
    bool isIntensityRelated() const;
    QList<int> channels() const;

    QJsonObject toJson() const;
    static FixtureParameter fromJson(const QJsonObject &object);

    bool operator==(const FixtureParameter &other) const = default;
};

} // namespace Orvalis::Light
