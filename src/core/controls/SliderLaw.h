#pragma once

// The fader law and the three displays of a Slider, as pure functions.
// A volume is normalised, 0 … 1; a position runs over 0 … MaxPosition.
namespace SliderLaw {

constexpr int MaxPosition = 4096;
constexpr double FloorDb = -100.0;

enum class Display { Value, Percent, Decibel };

// Percent takes precedence over decibel.
Display displayFor(bool isPourcent, bool isDb);

// Above 1 gives 1; anything not above 0 (NaN included) gives 0.
double clampVolume(double volume);

// Linear, or volume^(1/factor) in decibel mode; truncated.
int positionFromVolume(double volume, bool isDb, double factor);
// Linear, or (position/MaxPosition)^factor in single precision in decibel mode.
double volumeFromPosition(int position, bool isDb, double factor);

// What the spin box shows: min + span × volume, 100 × volume, or dB
// (never below FloorDb).
double displayFromVolume(double volume, Display display, double minimum, double span);
// The inverse; FloorDb exactly is silence. Not finite when span is 0.
double volumeFromDisplay(double shown, Display display, double minimum, double span);

} // namespace SliderLaw
