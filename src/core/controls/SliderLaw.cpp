/*
 * Converts a normalised volume to and from a fader position and a spin box number. Nothing is
 * remembered between calls, so both directions need the same mode, factor and range to undo each
 * other.
 */
#include "core/controls/SliderLaw.h"

#include <algorithm>
#include <cmath>

namespace SliderLaw {

Display displayFor(bool isPourcent, bool isDb)
{
    if (isPourcent)
        return Display::Percent;
    return isDb ? Display::Decibel : Display::Value;
}

double clampVolume(double volume)
{
    if (volume > 1.0)
        return 1.0;
    // The negated test also catches NaN, which fails every comparison.
    if (!(volume > 0.0))
        return 0.0;
    return volume;
}

int positionFromVolume(double volume, bool isDb, double factor)
{
    if (volume > 1.0)
        return MaxPosition;
    if (!(volume > 0.0))
        return 0;
    // With factor 3, a volume of 0.125 has the root 0.5 and lands near position 2048.
    if (isDb)
        return int(MaxPosition * std::pow(volume, 1.0 / factor));
    return int(MaxPosition * volume);
}

double volumeFromPosition(int position, bool isDb, double factor)
{
    const double fraction = double(position) / MaxPosition;
    if (!isDb)
        return fraction;
    return double(std::pow(float(fraction), float(factor)));
}

double displayFromVolume(double volume, Display display, double minimum, double span)
{
    const double v = clampVolume(volume);
    switch (display) {
    case Display::Percent:
        return 100.0 * v;
    case Display::Decibel:
        return v > 0.0 ? std::max(20.0 * std::log10(v), FloorDb) : FloorDb;
    case Display::Value:
        break;
    }
    return minimum + span * v;
}

double volumeFromDisplay(double shown, Display display, double minimum, double span)
{
    switch (display) {
    case Display::Percent:
        return shown / 100.0;
    case Display::Decibel:
        // The floor stands for silence and must read back as exactly 0; the formula would give
        // 0.00001.
        return shown == FloorDb ? 0.0 : std::pow(10.0, shown / 20.0);
    case Display::Value:
        break;
    }
    return (shown - minimum) / span;
}

} // namespace SliderLaw
