#pragma once

// The light side of a main-window test: one-channel dimmers patched in the
// light controller, its output sent as Art-Net to a loopback receiver.

#include "LoopbackArtNet.h"
#include "RelaxedJson.h"
#include "RenderRig.h"

#include "light/model/LightPatch.h"
#include "light/render/LightController.h"

#include <QStringList>

namespace LightWindowRig {

// A dimmer on channel 1, described by channel as the fixture editor writes it.
inline Orvalis::Light::FixtureDefinition dimmerDefinition()
{
    return Orvalis::Light::FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::dim', 'manufacturer': 'Acme', 'model': 'Dim',
      'modes': [{'name': '1ch', 'footprint': 1, 'channels': [{'channelIndex': 1}],
                 'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1}]}]})"));
}

// A dimmer with red, green and blue on channels 1 to 4.
inline Orvalis::Light::FixtureDefinition colourDimmerDefinition()
{
    return Orvalis::Light::FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::rgbdim', 'manufacturer': 'Acme', 'model': 'RGB Dim',
      'modes': [{'name': '4ch', 'footprint': 4,
                 'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1},
                                {'type': 'Red', 'name': 'Red', 'coarseChannel': 2},
                                {'type': 'Green', 'name': 'Green', 'coarseChannel': 3},
                                {'type': 'Blue', 'name': 'Blue', 'coarseChannel': 4}]}]})"));
}

// Fixture n of the list is number n + 1, patched one after the other from
// channel 1 of universe 1; the controller renders to the receiver's port.
// False when a fixture is refused.
inline bool patchLoopbackFixtures(const QStringList &uuids, const Orvalis::Light::FixtureDefinition &definition,
                                  quint16 port)
{
    Orvalis::Light::LightController *light = Orvalis::Light::LightController::instance();
    const int footprint = definition.modes.isEmpty() ? 1 : definition.modes.first().footprint;
    for (int i = 0; i < uuids.size(); ++i) {
        if (!light->patch()->insertFixture(rigFixture(uuids.at(i), definition, i + 1, 1, i * footprint + 1)))
            return false;
    }
    addLoopbackArtNet(light->dmxInterfaceManager(), port);
    light->connectRenderEngine();
    return true;
}

// One-channel dimmers: fixture n on channel n + 1.
inline bool patchLoopbackDimmers(const QStringList &uuids, quint16 port)
{
    return patchLoopbackFixtures(uuids, dimmerDefinition(), port);
}

} // namespace LightWindowRig
