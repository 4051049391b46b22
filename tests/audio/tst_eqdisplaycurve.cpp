/*
 * Checks the arithmetic behind an equalizer display: the mapping between frequency and gain and a
 * point on the plot, the search for the band under a point, the summed level of the bands, the
 * curve and the grid labels. The geometry tests share one widget size, so expected points can be
 * worked out by hand. The curve test builds on the mapping and the level, so an error in either
 * shows up there as well.
 */
#include "OrvTest.h"

#include "audio/EqDisplayCurve.h"

#include <cmath>

using namespace EqDisplayCurve;

namespace {

// A plot area of 400 x 200 pixels inside the 30-pixel margin.
const QSizeF kSize(460, 260);

// Values are narrowed to float as the band stores them. The level rows can still ask for 1e-9
// because their frequencies and gains, such as 1000 and 6, are exact in float.
EQBand makeBand(int type, double frequency, double gain, double q = 0.707, bool enabled = true)
{
    EQBand b;
    b.type = type;
    b.frequency = float(frequency);
    b.gain = float(gain);
    b.q = float(q);
    b.enabled = enabled;
    return b;
}

} // namespace

// Lets a list of bands pass through a test data column. It has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(QList<EQBand>)

class TestEqDisplayCurve : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data()
    {
        QTest::addColumn<double>("frequency");
        QTest::addColumn<double>("gain");
        QTest::addColumn<QPointF>("point");
        QTest::newRow("20 Hz +24 dB: top left") << 20.0 << 24.0 << QPointF(30, 30);
        QTest::newRow("20 kHz -24 dB: bottom right") << 20000.0 << -24.0 << QPointF(430, 230);
        // Three decades, 20 Hz to 20 kHz, share 400 pixels, so one decade is 400 / 3. Gain runs
        // over 48 dB in 200 pixels, which puts 0 dB at 30 + 100 = 130 and +12 dB at 80.
        QTest::newRow("200 Hz 0 dB: one decade in") << 200.0 << 0.0 << QPointF(30 + 400.0 / 3, 130);
        QTest::newRow("2 kHz +12 dB") << 2000.0 << 12.0 << QPointF(30 + 800.0 / 3, 80);
    }
    void geometry()
    {
        QFETCH(double, frequency);
        QFETCH(double, gain);
        QFETCH(QPointF, point);
        const QPointF p = freqGainToPoint(frequency, gain, kSize);
        QVERIFY2(std::abs(p.x() - point.x()) < 0.01 && std::abs(p.y() - point.y()) < 0.01,
                 qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
        // The way back starts from the exact expected point, not from the computed one, so errors
        // in the two directions cannot cancel out.
        const FreqGain back = pointToFreqGain(point, kSize);
        QVERIFY(std::abs(back.frequency / frequency - 1.0) < 1e-4);
        QVERIFY(std::abs(back.gain - gain) < 1e-9);
    }

    void belowTwentyHertzSitsOnTheLeftEdge()
    {
        QCOMPARE(freqGainToPoint(5.0, 0.0, kSize).x(), freqGainToPoint(20.0, 0.0, kSize).x());
        // A frequency of zero has no logarithm, so it too must end up on the left edge instead of
        // at infinity.
        QVERIFY(std::abs(freqGainToPoint(0.0, 0.0, kSize).x() - 30.0) < 1e-5);
    }

    void pointToFreqGainIsUnclamped()
    {
        // The corner lies 30 pixels outside the plot each way: 30 / 400 of three decades below 20
        // Hz is about 11.9 Hz, and 30 pixels of 0.24 dB above +24 give 31.2 dB.
        const FreqGain out = pointToFreqGain(QPointF(0, 0), kSize);
        QVERIFY(out.frequency < 20.0);
        QVERIFY(out.gain > 24.0);
        const FreqGain far = pointToFreqGain(QPointF(500, 300), kSize);
        QVERIFY(far.frequency > 20000.0);
        QVERIFY(far.gain < -24.0);
    }

    void hitTest_data()
    {
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<int>("expected");
        QTest::newRow("on the marker") << QPointF(0, 0) << 0;
        // The target is a square, not a circle: this offset is about 21 pixels away and still
        // hits, while exactly 15 along one axis misses.
        QTest::newRow("14.9 across and down") << QPointF(14.9, -14.9) << 0;
        QTest::newRow("15 across") << QPointF(15, 0) << -1;
        QTest::newRow("15 down") << QPointF(0, -15) << -1;
        QTest::newRow("third band, 40 px right") << QPointF(40, 0) << 2;
    }
    void hitTest()
    {
        QFETCH(QPointF, offset);
        QFETCH(int, expected);
        // Band 1 is disabled at 0 dB (no marker drawn) and still counts;
        // band 2 lies on it and loses; band 3 is 40 px to the right.
        const QPointF marker = freqGainToPoint(1000, 0, kSize);
        // Working back from the pixel gives the frequency whose marker lies 40 pixels away, so its
        // square does not touch the one of the first two bands.
        const double right = pointToFreqGain(marker + QPointF(40, 0), kSize).frequency;
        const QList<EQBand> bands = {makeBand(AudioInsertEQ::Peak, 1000, 0, 0.707, false),
                                     makeBand(AudioInsertEQ::Peak, 1000, 0), makeBand(AudioInsertEQ::Peak, right, 0)};
        // The qualified name is needed here, because inside the class the plain name finds the
        // test slot.
        QCOMPARE(EqDisplayCurve::hitTest(bands, marker + offset, kSize), expected);
    }

    void firstBandWinsOnOverlap()
    {
        const QList<EQBand> bands = {makeBand(AudioInsertEQ::Peak, 500, 6), makeBand(AudioInsertEQ::Peak, 1000, 0),
                                     makeBand(AudioInsertEQ::Peak, 1000, 0)};
        // The result is an index into the list: band 0 lies about 40 pixels to the left, and of
        // the two equal bands the lower index, 1, is returned.
        QCOMPARE(EqDisplayCurve::hitTest(bands, freqGainToPoint(1000, 0, kSize), kSize), 1);
        QCOMPARE(EqDisplayCurve::hitTest({}, freqGainToPoint(1000, 0, kSize), kSize), -1);
    }

    void level_data()
    {
        QTest::addColumn<QList<EQBand>>("bands");
        QTest::addColumn<double>("frequency");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("tolerance");
        using E = AudioInsertEQ;
        const auto row = [](const char *name, const QList<EQBand> &bands, double f, double expected, double tol) {
            QTest::newRow(name) << bands << f << expected << tol;
        };
        // With r the distance from the corner as a frequency ratio, the loss is 10 * log10(1 + r *
        // r): 3.01 dB at the corner, where r is 1, and 6.99 dB an octave beyond, where r is 2.
        const double minus3 = -10 * std::log10(2.0);
        const double minus7 = -10 * std::log10(5.0);
        row("notch at 0 dB: nothing at f0", {makeBand(E::Notch, 1000, 0)}, 1000, 0, 1e-12);
        row("notch at 0 dB: nothing nearby", {makeBand(E::Notch, 1000, 0)}, 1200, 0, 1e-12);
        // A notch takes its gain as a depth, so a positive value lowers the level and zero leaves
        // it flat.
        row("notch of 10 cuts at f0", {makeBand(E::Notch, 1000, 10)}, 1000, -10, 1e-9);
        row("band-pass +6 at f0", {makeBand(E::BandPass, 1000, 6)}, 1000, 6, 1e-9);
        row("band-pass +6 one octave up", {makeBand(E::BandPass, 1000, 6, 1.0)}, 2000, 6.0 / 5.0, 1e-9);
        row("peak +6 at f0", {makeBand(E::Peak, 250, 6)}, 250, 6, 1e-9);
        row("peak -6 one octave off, Q 2", {makeBand(E::Peak, 250, -6, 2.0)}, 125, -6.0 / 5.0, 1e-9);
        // The shelves change slowly: even at the ends of the range 5.1 of the 6 dB are reached on
        // one side and 0.9 remain on the other, with half at the corner.
        row("low shelf +6 at 20 Hz", {makeBand(E::LowShelf, 1000, 6)}, 20, 5.1, 0.05);
        row("low shelf +6 at 20 kHz", {makeBand(E::LowShelf, 1000, 6)}, 20000, 0.9, 0.05);
        row("low shelf half at f0", {makeBand(E::LowShelf, 1000, 6)}, 1000, 3, 1e-9);
        row("high shelf +6 at 20 kHz", {makeBand(E::HighShelf, 1000, 6)}, 20000, 5.1, 0.05);
        row("high shelf +6 at 20 Hz", {makeBand(E::HighShelf, 1000, 6)}, 20, 0.9, 0.05);
        row("low pass -3 dB at f0", {makeBand(E::LowPass, 1000, 0)}, 1000, minus3, 1e-9);
        row("low pass one octave up", {makeBand(E::LowPass, 1000, 0)}, 2000, minus7, 1e-9);
        row("high pass one octave down", {makeBand(E::HighPass, 1000, 0)}, 500, minus7, 1e-9);
        row("disabled band adds nothing", {makeBand(E::Peak, 1000, 12, 0.707, false)}, 1000, 0, 1e-12);
        row("unknown type adds nothing", {makeBand(9, 1000, 12)}, 1000, 0, 1e-12);
        row("bands add up", {makeBand(E::Peak, 1000, 6), makeBand(E::BandPass, 1000, 4)}, 1000, 10, 1e-9);
        // The limit holds for the total: 15 + 15 = 30 becomes exactly 24, which is why the
        // tolerance can be zero.
        row("sum cut at +24", {makeBand(E::Peak, 1000, 15), makeBand(E::Peak, 1000, 15)}, 1000, 24, 0);
        row("one band of +30 cut at +24", {makeBand(E::Peak, 1000, 30)}, 1000, 24, 0);
        row("sum cut at -24", {makeBand(E::Notch, 100, 20), makeBand(E::Peak, 100, -20)}, 100, -24, 0);
    }
    void level()
    {
        QFETCH(QList<EQBand>, bands);
        QFETCH(double, frequency);
        QFETCH(double, expected);
        QFETCH(double, tolerance);
        const double got = EqDisplayCurve::level(bands, frequency);
        QVERIFY2(std::abs(got - expected) <= tolerance, qPrintable(QString::number(got, 'g', 10)));
    }

    void curveHasOnePointPerColumnOnTheBandLevels()
    {
        const QList<EQBand> bands = {makeBand(AudioInsertEQ::Peak, 1000, 12)};
        const QList<QPointF> points = curvePoints(bands, kSize);
        // There is one point for each pixel of the full width, 460, although the points themselves
        // lie within the 400 pixels between the margins.
        QCOMPARE(points.size(), 460);
        // Column c shows 10^(c / W * 3 + log10 20): column 0 is 20 Hz.
        QVERIFY(std::abs(points.first().x() - 30.0) < 1e-5);
        // The first, the last and two columns between: column 230 is halfway, 1.5 decades above 20
        // Hz, or about 632 Hz.
        for (int c : {0, 100, 230, 459}) {
            const double f = columnFrequency(c, kSize.width());
            const QPointF expected = freqGainToPoint(f, EqDisplayCurve::level(bands, f), kSize);
            QCOMPARE(points[c], expected);
        }
        // A widget without a size has no columns, so the list is empty.
        QVERIFY(curvePoints({}, QSizeF(0, 0)).isEmpty());
    }

    void frequencyLabels_data()
    {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<QString>("label");
        // In the order of kGridFrequencies, and with an entry for each of them, since the loop
        // below indexes both. One decimal is shown from 1 kHz and none from 10 kHz.
        const QStringList labels = {"20", "50", "100", "200", "500", "1.0k", "2.0k", "5.0k", "10k", "20k"};
        for (int i = 0; i < int(kGridFrequencies.size()); ++i)
            QTest::newRow(qPrintable(labels[i])) << kGridFrequencies[size_t(i)] << labels[i];
    }
    void frequencyLabels()
    {
        QFETCH(int, frequency);
        QFETCH(QString, label);
        QCOMPARE(frequencyLabel(frequency), label);
    }
};

ORV_TEST_MAIN(TestEqDisplayCurve)
#include "tst_eqdisplaycurve.moc"
