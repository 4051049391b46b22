#pragma once

#include <QString>
#include <QStringList>

namespace Orvalis::Light {

// A mode's virtual dimmer: a channel-less level that the render engine
// multiplies into the parameters named (canonically) in the list.
struct VirtualDimmerConfig
{
    bool enabled = false;
    QString name = QStringLiteral("Dimmer");
    QStringList controlledParameterIds;

    bool operator==(const VirtualDimmerConfig &other) const = default;
};

} // namespace Orvalis::Light
