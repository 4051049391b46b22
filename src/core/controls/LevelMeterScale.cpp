/*
 * Turns amplitudes into decibels and decibels into bar lengths, texts and positions, without
 * holding state. readingFor() supplies the level that barFraction() compresses, and barRect()
 * stretches that fraction over the area left by bandSize(). Bar and tick functions must share the
 * same formula, or the ticks drift away from the bar.
 */
#include "core/controls/LevelMeterScale.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace LevelMeterScale {

double amplitudeToDb(double amplitude)
{
    // Written as a negation so that NaN is caught as well as zero and negative values.
    if (!(amplitude > 0.0))
        return SilenceDb;
    return std::max(20.0 * std::log10(amplitude), SilenceDb);
}

Reading readingFor(double amplitude, int dbOffset)
{
    Reading reading;
    if (amplitude > 1.0) {
        reading.level = 1.0;
        reading.levelDb = dbOffset;
        reading.clip = true;
    } else if (amplitude > 0.0) {
        reading.level = amplitude;
        reading.levelDb = amplitudeToDb(amplitude);
        // Truncated like the text, so -5.x dB (shown as 0.x) already clips.
        reading.clip = int(dbOffset + reading.levelDb) > 0;
    }
    return reading;
}

double barFraction(double levelDb, int dbOffset, double scaleExponent)
{
    const double t = dbOffset + levelDb;
    // The floor is cut to zero because the root would lift it: with an offset of 6 and exponent 3,
    // -100 dB would still give about 0.027, a visible stub.
    const double gain = t > dbOffset + SilenceDb ? std::pow(10.0, t / 20.0) : 0.0;
    return std::pow(gain, 1.0 / scaleExponent);
}

int bandSize(bool horizontal, double width, double height)
{
    if (horizontal)
        return width > 259 && height >= 15 ? 20 : 0;
    return height >= 40 ? 20 : 0;
}

QString labelText(double peak, int dbOffset, bool horizontal, double width, double height)
{
    const double peakDb = amplitudeToDb(peak);
    // With an offset of 6, peaks at or below -94 dB count as silence.
    if (peakDb <= dbOffset + SilenceDb)
        return QString(QChar(0x221E));
    const QString number = QStringLiteral("%1").arg(dbOffset + peakDb, 0, 'f', 1);
    const QString withUnit = number + QCoreApplication::translate("LevelMeter", " dB");
    if (horizontal)
        return height > 15 ? withUnit : QString();
    // A vertical meter 70 wide shows number and unit, one 45 wide the number alone, and one 30
    // wide nothing.
    if (width > 60)
        return withUnit;
    if (width > 30)
        return number;
    return QString();
}

QRectF barRect(double fraction, bool horizontal, double width, double height, int bandSize)
{
    if (horizontal) {
        // Width 700, band 20 and fraction 1 give 680 - 20 = 660, where the last tick also lies.
        // Short lengths would go negative and are held at 0.
        const double length = std::abs(fraction * (width - bandSize));
        return QRectF(0, 0, std::max(0.0, length - bandSize), height);
    }
    // Grows up from the bottom: height 700, band 20 and fraction 0.5 give length 340 and top 360,
    // the same y as tick 5 of 10.
    const double length = std::abs(fraction * (height - bandSize));
    return QRectF(0, height - length, width, length);
}

QRectF textRect(bool horizontal, double width, double height, int bandSize)
{
    if (horizontal)
        return QRectF(width - 4 * bandSize, 0, 4 * bandSize, height);
    return QRectF(0, 0, width, bandSize);
}

int tickPosition(int i, int tickCount, bool horizontal, double width, double height, int bandSize)
{
    if (horizontal) {
        const double fraction = double(i) / tickCount;
        return int(fraction * (width - bandSize) - bandSize);
    }
    return int(bandSize + (height - bandSize) * i / tickCount);
}

} // namespace LevelMeterScale
