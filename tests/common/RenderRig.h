/*
 * Builds ready-made fixture definitions, patched fixtures and clip states, so that a render test
 * starts from known channels and values. The two definitions are JSON texts that go through
 * parse() and FixtureDefinition::fromJson(), so malformed text stops the test program. fillRig()
 * wraps them in fixture records and inserts these into the caller's patch. playingClip() touches
 * no patch: the caller combines its state with the fixtures.
 */
#pragma once

// A small patch for render-engine tests: washes with dimmer, 16-bit pan,
// tilt, RGB and shutter, and an LED bar whose RGB follows a virtual dimmer.

#include "RelaxedJson.h"
#include "light/model/FixtureDefinition.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "light/render/LightClipState.h"

// Wash "8ch": Dimmer 1, Pan 2 + fine 3, Tilt 4, Red 5, Green 6, Blue 7, Shutter 8.
inline Orvalis::Light::FixtureDefinition washDefinition()
{
    // Channel numbers count from 1 within the mode: at address 11, pan's coarse 2 and fine 3 fall
    // on channels 12 and 13.
    return Orvalis::Light::FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::wash', 'manufacturer': 'Acme', 'model': 'Wash',
      'modes': [{'name': '8ch', 'footprint': 8,
                 'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1},
                                {'type': 'Pan', 'name': 'Pan', 'coarseChannel': 2, 'fineChannel': 3, 'resolution': 16},
                                {'type': 'Tilt', 'name': 'Tilt', 'coarseChannel': 4},
                                {'type': 'Red', 'name': 'Red', 'coarseChannel': 5},
                                {'type': 'Green', 'name': 'Green', 'coarseChannel': 6},
                                {'type': 'Blue', 'name': 'Blue', 'coarseChannel': 7},
                                {'type': 'Shutter', 'name': 'Shutter', 'coarseChannel': 8}]}]})"));
}

// LED bar "3ch": Red 1, Green 2, Blue 3 under a virtual "Dimmer".
inline Orvalis::Light::FixtureDefinition ledBarDefinition()
{
    // No parameter here is a dimmer, so the bar has no dimmer channel of its own. The controlled
    // ids must stay spelled like the colour parameters above.
    return Orvalis::Light::FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::ledbar', 'manufacturer': 'Acme', 'model': 'LED Bar',
      'modes': [{'name': '3ch', 'footprint': 3,
                 'parameters': [{'type': 'Red', 'name': 'Red', 'coarseChannel': 1},
                                {'type': 'Green', 'name': 'Green', 'coarseChannel': 2},
                                {'type': 'Blue', 'name': 'Blue', 'coarseChannel': 3}],
                 'virtualDimmer': {'enabled': true, 'name': 'Dimmer',
                                   'controlledParameterIds': ['Red', 'Green', 'Blue']}}]})"));
}

// Fills in identity and address only. Mode index, mode name and footprint keep the record's
// defaults; both definitions above have a single mode.
inline Orvalis::Light::FixtureInstance rigFixture(const QString &uuid, const Orvalis::Light::FixtureDefinition &definition,
                                                  int userNumber, int universe, int address)
{
    Orvalis::Light::FixtureInstance fixture;
    // The uuid is fixed instead of generated, so tests can name a fixture directly; it must be
    // unique within a patch.
    fixture.uuid = uuid;
    fixture.name = uuid;
    fixture.definition = definition;
    fixture.fixtureDefinitionId = definition.id;
    fixture.userNumber = userNumber;
    fixture.universe = universe;
    fixture.dmxAddress = address;
    return fixture;
}

// Washes "w1" (#1, 1/1) and "w2" (#2, 1/11), LED bar "bar" (#3, 2/1).
inline void fillRig(Orvalis::Light::LightPatch &patch)
{
    patch.insertFixture(rigFixture(QStringLiteral("w1"), washDefinition(), 1, 1, 1));
    // An eight-channel wash at 1 ends at 8, so starting at 11 avoids an overlap and leaves 9 and
    // 10 unused between them.
    patch.insertFixture(rigFixture(QStringLiteral("w2"), washDefinition(), 2, 1, 11));
    // Universe 2 lets the bar start at address 1 again without meeting the first wash.
    patch.insertFixture(rigFixture(QStringLiteral("bar"), ledBarDefinition(), 3, 2, 1));
}

// A playing, holding clip state with the given cue values.
inline Orvalis::Light::LightClipState playingClip(const QString &clipId, int trackIndex, quint64 playOrder,
                                                  const QHash<QString, double> &cueValues)
{
    Orvalis::Light::LightClipState state;
    state.clipId = clipId;
    state.trackIndex = trackIndex;
    state.playOrder = playOrder;
    state.cueValues = cueValues;
    state.isPlaying = true;
    // Phase and fade value belong together: a holding clip is past its fade-in, hence the full
    // 1.0.
    state.phase = Orvalis::Light::LightClipState::Holding;
    state.fadeValue = 1.0;
    return state;
}
