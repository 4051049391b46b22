#pragma once

namespace Orvalis::Light {

// Kind of palette. The integer is what a palette stores; values outside the
// list read as Custom wherever a text is made of them.
enum class LightPaletteType : int {
    All = 0,
    Color = 1,
    Position = 2,
    Beam = 3,
    Gobo = 4,
    Dimmer = 5,
    Strobe = 6,
    Custom = 7,
};

// What a palette is meant for; carried and saved, never used to filter.
enum class LightPaletteScope : int {
    Global = 0,
    FixtureIds = 1,
    FixtureType = 2,
};

} // namespace Orvalis::Light
