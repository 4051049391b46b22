#pragma once

#include "light/model/FixtureChannelRange.h"
#include "light/model/ParameterType.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace Orvalis::Light {

// One DMX channel of a mode. Numbers count from 1 within the fixture; -1 is
// "no channel". The mode reader settles the overlapping number fields.
struct FixtureChannel
{
    int channelIndex = -1;
    QString name;
    QString type; // free text
    QString parameterName;
    ParameterType parameterType = ParameterType::Custom;
    int index = -1;
    int coarseChannel = -1;
    int fineChannel = -1;
    int resolution = 8;
    int coarseChannelIndex = -1;
    int fineChannelIndex = -1;
    int defaultValue = 0;
    int highlightValue = -1; // -1: the highlight's default level
    int blackoutValue = 0;
    int minValue = 0;
    int maxValue = 255;
    QList<FixtureChannelRange> ranges;

    bool is16Bit() const { return resolution > 8; }
    bool hasFineChannel() const { return fineChannel > 0 || fineChannelIndex > 0; }
    QString effectiveParameterName() const;

    QJsonObject toJson() const;
    static FixtureChannel fromJson(const QJsonObject &object);

    bool operator==(const FixtureChannel &other) const = default;
};

} // namespace Orvalis::Light
