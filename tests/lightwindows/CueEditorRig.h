#pragma once

// A small spot for the light cue editor tests and benchmark.

#include "RelaxedJson.h"
#include "light/model/FixtureDefinition.h"
#include "light/model/FixtureInstance.h"

// "Spot" mode "4ch": Dimmer 1, Shutter 2, Pan 3 with its fine channel 4.
inline Orvalis::Light::FixtureDefinition spotDefinition()
{
    return Orvalis::Light::FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::spot', 'manufacturer': 'Acme', 'model': 'Spot',
      'modes': [{'name': '4ch', 'footprint': 4,
                 'channels': [{}, {}, {}, {'name': 'Pan fine', 'parameterName': 'Pan fine'}],
                 'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1},
                                {'type': 'Shutter', 'name': 'Shutter', 'coarseChannel': 2},
                                {'type': 'Pan', 'name': 'Pan', 'coarseChannel': 3, 'fineChannel': 4,
                                 'resolution': 16}]}]})"));
}

// A spot record at that place, not patched; the name may be empty.
inline Orvalis::Light::FixtureInstance spotFixture(const QString &uuid, int userNumber, int universe, int address,
                                                   const QString &name)
{
    Orvalis::Light::FixtureInstance fixture;
    fixture.uuid = uuid;
    fixture.name = name;
    fixture.definition = spotDefinition();
    fixture.fixtureDefinitionId = fixture.definition.id;
    fixture.modeName = QStringLiteral("4ch");
    fixture.userNumber = userNumber;
    fixture.universe = universe;
    fixture.dmxAddress = address;
    return fixture;
}
