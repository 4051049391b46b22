/*
 * Maps equaliser bands to widget coordinates and back, and computes the curve drawn through them.
 * The horizontal axis is logarithmic over three decades and the vertical one linear in gain, both
 * inside a margin. curvePoints joins the parts: it takes a frequency per pixel column, sums the
 * bands with level and converts the result with freqGainToPoint.
 */
#include "audio/EqDisplayCurve.h"

#include <algorithm>
#include <cmath>

namespace EqDisplayCurve {

// Each decade takes a third of the width between the margins. Gain +kMaxGain lies at the top
// margin, 0 in the middle and -kMaxGain at the bottom margin. A frequency under kMinFrequency is
// placed as if it were kMinFrequency.
QPointF freqGainToPoint(double frequency, double gain, const QSizeF &size)
{
    const double x = (std::log10(std::max(frequency, kMinFrequency)) - kLog20) * (size.width() - 2 * kMargin) / 3.0
                     + kMargin;
    const double y = (1.0 - (gain + kMaxGain) / (2 * kMaxGain)) * (size.height() - 2 * kMargin) + kMargin;
    return {x, y};
}

// Inverse of freqGainToPoint, without limits: a point in the margin gives values beyond the range.
// The size must exceed twice the margin in both directions.
FreqGain pointToFreqGain(const QPointF &point, const QSizeF &size)
{
    FreqGain r;
    r.frequency = std::pow(10.0, (point.x() - kMargin) / (size.width() - 2 * kMargin) * 3.0 + kLog20);
    r.gain = (1.0 - (point.y() - kMargin) / (size.height() - 2 * kMargin)) * (2 * kMaxGain) - kMaxGain;
    return r;
}

// Tests a square around each handle. Where handles overlap the first band in the list wins, and
// disabled bands can be hit too.
int hitTest(const QList<EQBand> &bands, const QPointF &point, const QSizeF &size)
{
    for (int i = 0; i < bands.size(); ++i) {
        const QPointF p = freqGainToPoint(bands[i].frequency, bands[i].gain, size);
        if (std::abs(p.x() - point.x()) < kHitDistance && std::abs(p.y() - point.y()) < kHitDistance)
            return i;
    }
    return -1;
}

double bandContribution(const EQBand &band, double frequency)
{
    const double g = band.gain;
    const double q = band.q;
    // Distance from the band's frequency in octaves: 0 at the band, 1 at double, -1 at half. Both
    // frequencies must be above zero.
    const double m = std::log2(frequency / double(band.frequency));
    const double s = std::sqrt(m * m / (q * q) + 1.0);
    switch (band.type) {
    case AudioInsertEQ::Peak:
        // With gain 6 and q 1, one octave away gives 6 / (1 + 1) = 3.
        return g / (1.0 + q * q * m * m);
    case AudioInsertEQ::LowShelf:
        // At the band's own frequency m is 0, so either shelf gives half its gain.
        return g / 2.0 * (1.0 - m / s);
    case AudioInsertEQ::HighShelf:
        return g / 2.0 * (1.0 + m / s);
    case AudioInsertEQ::LowPass:
        // Ignores gain and q: about -3 dB at the band's frequency and -7 dB one octave above.
        // HighPass mirrors it.
        return -10.0 * std::log10(1.0 + std::pow(2.0, 2.0 * m));
    case AudioInsertEQ::HighPass:
        return -10.0 * std::log10(1.0 + std::pow(2.0, -2.0 * m));
    case AudioInsertEQ::Notch:
        return -g / (1.0 + 4.0 * q * q * m * m);
    case AudioInsertEQ::BandPass:
        return g / (1.0 + 4.0 * q * q * m * m);
    default:
        return 0.0;
    }
}

double level(const QList<EQBand> &bands, double frequency)
{
    double sum = 0.0;
    for (const EQBand &band : bands) {
        if (band.enabled)
            sum += bandContribution(band, frequency);
    }
    return std::clamp(sum, -kMaxGain, kMaxGain);
}

// Spreads the three decades over the full width, so with width 300 column 100 lies one decade
// above the start. freqGainToPoint then fits the range between the margins, so a point's x
// generally differs from its column.
double columnFrequency(int column, double width)
{
    return std::pow(10.0, column / width * 3.0 + kLog20);
}

QList<QPointF> curvePoints(const QList<EQBand> &bands, const QSizeF &size)
{
    QList<QPointF> points;
    const int w = int(size.width());
    points.reserve(std::max(w, 0));
    for (int c = 0; c < w; ++c) {
        const double f = columnFrequency(c, size.width());
        points.append(freqGainToPoint(f, level(bands, f), size));
    }
    return points;
}

// 999.9 is cut to 999, 1500 gives 1.5k and 12000 gives 12k. The decimal depends on the unrounded
// value, so 9990 reads 10.0k.
QString frequencyLabel(double frequency)
{
    if (frequency < 1000.0)
        return QString::number(int(frequency));
    const double khz = frequency / 1000.0;
    return QStringLiteral("%1k").arg(khz, 0, 'f', frequency < 10000.0 ? 1 : 0);
}

} // namespace EqDisplayCurve
