#pragma once

#include "light/model/FixtureChannel.h"
#include "light/model/FixtureParameter.h"
#include "light/model/VirtualDimmerConfig.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace Orvalis::Light {

// One mode of a fixture definition.
struct FixtureMode
{
    QString name;
    int footprint = 0; // usable: 1 to 512
    QList<FixtureChannel> channels;
    QList<FixtureParameter> parameters; // lookup order
    VirtualDimmerConfig virtualDimmer;

    bool isValid() const;
    // First parameter that the free name denotes (aliases, kind, or its own
    // name ignoring case and blanks); null when none. Valid while the mode
    // is unchanged.
    const FixtureParameter *findParameter(const QString &name) const;
    const FixtureParameter *virtualDimmerParameter() const;

    QJsonObject toJson() const;
    // Reads and normalises: virtual dimmer parameter, dimmer targets,
    // channel numbers, and each parameter's link onto its coarse channel.
    static FixtureMode fromJson(const QJsonObject &object);

    bool operator==(const FixtureMode &other) const = default;
};

// Empty, "Channel N" or "Canal N" (ignoring case and surrounding blanks).
bool isDefaultChannelName(const QString &name, int channelNumber);

} // namespace Orvalis::Light
