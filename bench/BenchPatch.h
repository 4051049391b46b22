#pragma once

// The patch of the patch window benchmarks: sixteen-channel spots whose
// first channel is their dimmer, packed 32 to a universe from universe 1.

#include "TestFixtureDefinitions.h"
#include "light/FixtureInstance.h"

namespace BenchPatch {

constexpr int kFootprint = 16;
constexpr int kPerUniverse = 512 / kFootprint;

inline Orvalis::Light::FixtureDefinition spotDefinition()
{
    return TestFixtureDefinitions::parDefinition(QStringLiteral("bench::spot"), QStringLiteral("Bench"),
                                                 QStringLiteral("Spot"), {kFootprint});
}

// Spot i, numbered i + 1, in its place; not named.
inline Orvalis::Light::FixtureInstance spot(const Orvalis::Light::FixtureDefinition &definition, int i)
{
    Orvalis::Light::FixtureInstance fixture;
    fixture.definition = definition;
    fixture.fixtureDefinitionId = definition.id;
    fixture.manufacturer = definition.manufacturer;
    fixture.model = definition.model;
    fixture.modeName = definition.modes.first().name;
    fixture.footprint = kFootprint;
    fixture.universe = 1 + i / kPerUniverse;
    fixture.dmxAddress = 1 + (i % kPerUniverse) * kFootprint;
    fixture.userNumber = i + 1;
    return fixture;
}

} // namespace BenchPatch
