#pragma once

// The par the patch tests place: modes of 4, 2 and 6 channels with a dimmer
// on the first, and a broken mode without channels.

#include "RelaxedJson.h"
#include "light/model/FixtureDefinition.h"
#include "light/model/LightPatch.h"
#include "light/programmer/ResolvedParameter.h"

inline Orvalis::Light::FixtureDefinition parDefinition()
{
    return Orvalis::Light::FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::par', 'manufacturer': 'Acme', 'model': 'Par',
      'modes': [
        {'name': '4ch', 'footprint': 4,
         'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1}]},
        {'name': '2ch', 'footprint': 2,
         'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1}]},
        {'name': '6ch', 'footprint': 6,
         'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1}]},
        {'name': 'broken', 'footprint': 0}]})"));
}

// The absolute channel of the fixture's dimmer, or -1.
inline int dimmerChannel(Orvalis::Light::LightPatch &patch, const QString &uuid)
{
    Orvalis::Light::ResolvedParameter resolved;
    return patch.resolveParameter(uuid, QStringLiteral("Dimmer"), &resolved) ? resolved.coarseChannel : -1;
}
