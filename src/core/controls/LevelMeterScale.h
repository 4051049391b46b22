#pragma once

#include <QRectF>
#include <QString>

// Conversions and geometry of the level meter, free of any widget.
namespace LevelMeterScale {

constexpr double SilenceDb = -100.0;

struct Reading
{
    double level = 0.0;         // linear amplitude, 0 … 1
    double levelDb = SilenceDb; // never below SilenceDb
    bool clip = false;          // the level should light the clip band
};

// 20·log10(amplitude), never below SilenceDb; silence for amplitude ≤ 0.
double amplitudeToDb(double amplitude);

// What the meter shows for one amplitude. Above 1 the level is pinned to 1
// and reads dbOffset; NaN reads as silence.
Reading readingFor(double amplitude, int dbOffset);

// Bar length as a fraction of the bar area: 1 at -dbOffset dB, above 1
// for louder levels, 0 for silence.
double barFraction(double levelDb, int dbOffset, double scaleExponent);

// Thickness of the text band for a meter of this size (20 or 0).
int bandSize(bool horizontal, double width, double height);

// The dB text for a peak amplitude: "∞" for silence, else the level plus
// dbOffset with one decimal, with " dB" where the meter is wide enough.
QString labelText(double peak, int dbOffset, bool horizontal, double width, double height);

QRectF barRect(double fraction, bool horizontal, double width, double height, int bandSize);
QRectF textRect(bool horizontal, double width, double height, int bandSize);

// Position of tick i of tickCount intervals: the y of a horizontal line on
// a vertical meter, the x of a vertical line on a horizontal one. The ticks
// mark the bar fractions 1, 0.9, … 0 on a vertical meter and 0, 0.1, … 1
// on a horizontal one.
int tickPosition(int i, int tickCount, bool horizontal, double width, double height, int bandSize);

} // namespace LevelMeterScale
