#pragma once

// The light side of a main-window test: one-channel dimmers patched in the
// light controller, its output sent as Art-Net to a loopback receiver.

#include "../light/RelaxedJson.h"
#include "../light/RenderRig.h"
#include "LoopbackArtNet.h"

#include "light/LightController.h"
#include "light/LightPatch.h"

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

// Fixture n of the list is number n + 1 on channel n + 1 of universe 1;
// the controller renders to the receiver's port. False when a fixture is
// refused.
inline bool patchLoopbackDimmers(const QStringList &uuids, quint16 port)
{
    Orvalis::Light::LightController *light = Orvalis::Light::LightController::instance();
    const Orvalis::Light::FixtureDefinition dimmer = dimmerDefinition();
    for (int i = 0; i < uuids.size(); ++i) {
        if (!light->patch()->insertFixture(rigFixture(uuids.at(i), dimmer, i + 1, 1, i + 1)))
            return false;
    }
    addLoopbackArtNet(light->dmxInterfaceManager(), port);
    light->connectRenderEngine();
    return true;
}

} // namespace LightWindowRig
