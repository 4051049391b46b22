#pragma once

// The patch of the patch window benchmarks: sixteen-channel spots whose
// first channel is their dimmer, packed 32 to a universe from universe 1.

#include "TestFixtureDefinitions.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"

#include <QJsonArray>
#include <QJsonObject>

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

// A fixed uuid for fixture i.
inline QString uuidOf(int i)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

// Replaces the patch's fixtures by count fixtures of the definition's first
// mode, fixture i named "<prefix> i + 1", numbered i + 1 and packed from
// universe 1 without crossing a universe; false when the patch refused any.
inline bool patchPacked(Orvalis::Light::LightPatch *patch, const Orvalis::Light::FixtureDefinition &definition,
                        int count, int footprint, const QString &prefix)
{
    const int perUniverse = 512 / footprint;
    QJsonArray fixtures;
    for (int i = 0; i < count; ++i) {
        Orvalis::Light::FixtureInstance fixture;
        fixture.uuid = uuidOf(i);
        fixture.name = QStringLiteral("%1 %2").arg(prefix).arg(i + 1);
        fixture.definition = definition;
        fixture.fixtureDefinitionId = definition.id;
        fixture.modeName = definition.modes.first().name;
        fixture.userNumber = i + 1;
        fixture.universe = i / perUniverse + 1;
        fixture.dmxAddress = (i % perUniverse) * footprint + 1;
        fixtures.append(fixture.toJson());
    }
    QJsonObject json = patch->toJson();
    json.insert(QStringLiteral("fixtures"), fixtures);
    return patch->fromJson(json) && patch->fixtures().size() == count;
}

} // namespace BenchPatch
