#pragma once

#include "RenderRig.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "lightwindows/palettes/PaletteWindow.h"

// Washes "w1", "w2" (dimmer, pan, tilt, RGB) and an LED bar "bar" (RGB under
// a virtual dimmer, no pan) in a patch of their own, and a palette window
// on them.
struct PaletteWindowRig
{
    Orvalis::Light::LightPatch patch;
    Orvalis::Light::LightProgrammer programmer;
    Orvalis::Light::LightSelectionManager selection;
    Orvalis::Light::LightPaletteManager palettes;
    Orvalis::Light::PaletteWindow window;

    PaletteWindowRig()
    {
        fillRig(patch);
        programmer.setPatch(&patch);
        selection.setPatch(&patch);
        window.setPatch(&patch);
        window.setProgrammer(&programmer);
        window.setSelectionManager(&selection);
        window.setPaletteManager(&palettes);
    }
};
