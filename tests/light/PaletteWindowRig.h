#pragma once

#include "RenderRig.h"
#include "light/LightPaletteManager.h"
#include "light/LightPatch.h"
#include "light/LightProgrammer.h"
#include "light/LightSelectionManager.h"
#include "light/PaletteWindow.h"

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
