/*
 * Supplies a fixture definition parsed from inline JSON and turns an index into a patched instance
 * of it. The caller passes the definition to spotFixture, which derives uuid, name, number and
 * address from the index and the universe count, so equal arguments give equal fixtures.
 */
#pragma once

// The rig both light benchmarks patch: spots with 16-bit pan and tilt, red,
// green, blue, white and dimmer (9 channels), spread over the universes.

#include "light/model/FixtureDefinition.h"
#include "light/model/FixtureInstance.h"

#include <QJsonDocument>
#include <QJsonObject>

// Same names and order as the parameter types in the JSON below; keep the two in step.
inline const char *const kSpotParameters[] = {"Pan", "Tilt", "Red", "Green", "Blue", "White", "Dimmer"};

inline Orvalis::Light::FixtureDefinition spotDefinition()
{
    const QByteArray json = R"({
      "id": "bench::spot", "manufacturer": "Bench", "model": "Spot",
      "modes": [{"name": "9ch", "footprint": 9,
                 "parameters": [{"type": "Pan", "name": "Pan", "coarseChannel": 1, "fineChannel": 2},
                                {"type": "Tilt", "name": "Tilt", "coarseChannel": 3, "fineChannel": 4},
                                {"type": "Red", "name": "Red", "coarseChannel": 5},
                                {"type": "Green", "name": "Green", "coarseChannel": 6},
                                {"type": "Blue", "name": "Blue", "coarseChannel": 7},
                                {"type": "White", "name": "White", "coarseChannel": 8},
                                {"type": "Dimmer", "name": "Dimmer", "coarseChannel": 9}]}]})";
    return Orvalis::Light::FixtureDefinition::fromJson(QJsonDocument::fromJson(json).object());
}

inline QString spotUuid(int i)
{
    // Pads i with zeros to 12 decimal digits: spot 7 ends in 000000000007.
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

// Spot i (numbered i + 1), on universe i % universes + 1, packed in order.
inline Orvalis::Light::FixtureInstance spotFixture(const Orvalis::Light::FixtureDefinition &definition, int i,
                                                   int universes)
{
    Orvalis::Light::FixtureInstance fixture;
    fixture.uuid = spotUuid(i);
    fixture.definition = definition;
    fixture.fixtureDefinitionId = definition.id;
    fixture.modeName = definition.modes.first().name;
    fixture.name = QStringLiteral("Spot %1").arg(i + 1);
    fixture.userNumber = i + 1;
    fixture.universe = i % universes + 1;
    // The address moves up nine channels after each round over the universes: with 4 universes,
    // spot 9 gets universe 2, address 19. Keep i below 56 * universes, as 56 spots fill 504 of 512
    // channels.
    fixture.dmxAddress = (i / universes) * 9 + 1;
    return fixture;
}
