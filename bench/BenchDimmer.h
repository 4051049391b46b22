/*
 * Parses an inline JSON definition, copies it into a fixture instance and adds the identity and
 * patch position by hand.
 */
#pragma once

// One dimmer ("dim", one channel) at universe 1, address 1: the fixture the
// light benchmarks on loopback Art-Net drive.

#include "light/model/FixtureDefinition.h"
#include "light/model/FixtureInstance.h"

#include <QJsonDocument>
#include <QJsonObject>

inline Orvalis::Light::FixtureInstance benchDimmer()
{
    const QByteArray json = R"({"id": "bench::dimmer", "manufacturer": "Bench", "model": "Dimmer",
      "modes": [{"name": "1ch", "footprint": 1,
                 "parameters": [{"type": "Dimmer", "name": "Dimmer", "coarseChannel": 1}]}]})";
    Orvalis::Light::FixtureInstance fixture;
    fixture.uuid = QStringLiteral("dim");
    fixture.name = QStringLiteral("Dimmer");
    fixture.definition = Orvalis::Light::FixtureDefinition::fromJson(QJsonDocument::fromJson(json).object());
    fixture.fixtureDefinitionId = fixture.definition.id;
    // The mode name is read back from the parsed definition, so the definition must be set first;
    // first() needs a non-empty mode list, which the JSON above supplies.
    fixture.modeName = fixture.definition.modes.first().name;
    fixture.userNumber = 1;
    fixture.universe = 1;
    fixture.dmxAddress = 1;
    return fixture;
}
