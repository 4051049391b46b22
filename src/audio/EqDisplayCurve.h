#pragma once

// Display math of the equaliser editor: the plot's logarithmic frequency
// axis (20 Hz to 20 kHz) against gain (+24 dB top, -24 dB bottom) inside a
// 30-pixel margin, the band hit test, and the approximate response of the
// bands that the curve draws.

#include "audio/AudioInsertEQ.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <array>

namespace EqDisplayCurve {

constexpr double kMargin = 30.0;
constexpr double kLog20 = 1.30103;
constexpr double kMinFrequency = 20.0;
constexpr double kMaxFrequency = 20000.0;
constexpr double kMaxGain = 24.0;
constexpr double kHitDistance = 15.0;

// Frequencies of the vertical grid lines and their labels.
constexpr std::array<int, 10> kGridFrequencies = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};

struct FreqGain
{
    double frequency = 0.0;
    double gain = 0.0;
};

QPointF freqGainToPoint(double frequency, double gain, const QSizeF &size);
// Unclamped inverse of freqGainToPoint.
FreqGain pointToFreqGain(const QPointF &point, const QSizeF &size);
// First band whose marker lies less than 15 pixels away across and down;
// -1 when none. Disabled bands count too.
int hitTest(const QList<EQBand> &bands, const QPointF &point, const QSizeF &size);

// Level change of one band at a frequency, in dB (enabled or not).
double bandContribution(const EQBand &band, double frequency);
// Sum over the enabled bands, clamped to -24..+24 dB.
double level(const QList<EQBand> &bands, double frequency);
// Frequency drawn at pixel column c of a plot W pixels wide.
double columnFrequency(int column, double width);
// One point per pixel column: the response curve as drawn.
QList<QPointF> curvePoints(const QList<EQBand> &bands, const QSizeF &size);

// "20".."500" below 1 kHz, then "1.0k".."5.0k", then "10k", "20k".
QString frequencyLabel(double frequency);

} // namespace EqDisplayCurve
