#pragma once

#include "light/model/FixtureInstance.h"
#include "light/render/LightCue.h"

#include <QList>

namespace Orvalis::Light {
class LightPatch;
}

// What the light cue editor's shown rows and fixture picker were made
// from. The lists are shared copies: while one is held, any change of the
// patch's fixture list makes the patch detach, so an equal list compares in
// one step.
struct LightCueEditorInputs
{
    bool rowsKnown = false;
    const Orvalis::Light::LightPatch *rowsPatch = nullptr;
    QList<Orvalis::Light::FixtureInstance> rowsFixtures;
    QList<Orvalis::Light::ProgrammerEntry> rowsEntries;
    bool rowsLinked = false;

    bool pickerKnown = false;
    const Orvalis::Light::LightPatch *pickerPatch = nullptr;
    QList<Orvalis::Light::FixtureInstance> pickerFixtures;

    bool sameRows(const Orvalis::Light::LightPatch *patch, const QList<Orvalis::Light::FixtureInstance> &fixtures,
                  const Orvalis::Light::LightCue &cue) const
    {
        return rowsKnown && rowsPatch == patch && rowsLinked == cue.isPaletteLinked() && rowsFixtures == fixtures
               && rowsEntries == cue.state.entries;
    }

    void noteRows(const Orvalis::Light::LightPatch *patch, const QList<Orvalis::Light::FixtureInstance> &fixtures,
                  const Orvalis::Light::LightCue &cue)
    {
        rowsKnown = true;
        rowsPatch = patch;
        rowsFixtures = fixtures;
        rowsEntries = cue.state.entries;
        rowsLinked = cue.isPaletteLinked();
    }
};
