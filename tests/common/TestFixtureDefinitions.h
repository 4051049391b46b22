#pragma once

// Small fixture definitions built in code, for the light tests and the
// patch benchmarks.

#include "light/model/FixtureDefinition.h"
#include "light/model/FixtureMode.h"
#include "light/model/FixtureParameter.h"
#include "light/model/ParameterType.h"

#include <QList>
#include <QString>

namespace TestFixtureDefinitions {

// A parameter typed after its name, on that coarse channel.
inline Orvalis::Light::FixtureParameter parameter(const QString &name, int coarse = 1)
{
    Orvalis::Light::FixtureParameter result;
    result.type = Orvalis::Light::parameterTypeFromString(name);
    result.name = name;
    result.coarseChannel = coarse;
    return result;
}

// A definition whose modes are named "<n>ch" with n channels; each mode has a
// Dimmer parameter on its first channel.
inline Orvalis::Light::FixtureDefinition parDefinition(const QString &id, const QString &manufacturer,
                                                       const QString &model, const QList<int> &footprints = {4})
{
    using namespace Orvalis::Light;
    FixtureDefinition definition;
    definition.id = id;
    definition.manufacturer = manufacturer;
    definition.model = model;
    for (int footprint : footprints) {
        FixtureMode mode;
        mode.name = QStringLiteral("%1ch").arg(footprint);
        mode.footprint = footprint;
        FixtureParameter dimmer;
        dimmer.type = ParameterType::Dimmer;
        dimmer.name = QStringLiteral("Dimmer");
        dimmer.coarseChannel = 1;
        mode.parameters.append(dimmer);
        definition.modes.append(mode);
    }
    return definition;
}

} // namespace TestFixtureDefinitions
