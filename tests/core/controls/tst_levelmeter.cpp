/*
 * Checks a level meter in two layers. The table-driven scale tests call the LevelMeterScale
 * functions with plain numbers and need no widget. The rest drive a LevelMeter through setValue()
 * and then let it paint, because the bar, the held label and the valueChanged signal follow from
 * paints rather than from the setter. grab() forces one paint on a hidden meter, so a test can
 * count paints exactly; where the question is which paints the meter asks for by itself, it is
 * shown and feed() counts them through a Paints filter.
 */
#include "OrvTest.h"

#include "core/controls/LevelMeter.h"
#include "core/controls/LevelMeterScale.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

// Inverse of 20 * log10(amplitude): 0 dB gives 1.0 and -6 dB gives about 0.501, slightly more than
// one half.
double amplitudeAtDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

// Each grab() renders at once and advances the label's hold by one paint, even when the value has
// not changed.
void paintTimes(LevelMeter &meter, int times)
{
    for (int i = 0; i < times; ++i)
        meter.grab();
}

// sendEvent() runs the handler before it returns, so the clip state can be checked right after the
// call and the meter need not be shown.
void press(LevelMeter &meter, Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), meter.mapToGlobal(QPointF(5, 5)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(&meter, &event);
}

const QString Infinity = QString(QChar(0x221E));

// Paint events a widget received.
class Paints : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false lets the event go on to the meter; true would swallow the very paint
        // being counted.
        return false;
    }
};

// Feeds the meter the same amplitude that many times, each reading shown
// as the 16 ms readings would be; the paints that came of it.
int feed(LevelMeter &meter, Paints &paints, double amplitude, int times)
{
    // The counter keeps running for the life of the filter, so only the difference leaves out
    // earlier paints such as those of the first exposure.
    const int before = paints.count;
    for (int i = 0; i < times; ++i) {
        meter.setValue(amplitude);
        // Pending updates are merged into one paint, so each reading has to be processed before
        // the next is set. The second pass picks up an update posted while the first was running.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    return paints.count - before;
}

} // namespace

class TestLevelMeter : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs init() before each test function and each data row. The pattern matches any
    // text, so every warning during a test fails it.
    void init()
    {
        // A meter without a text band must not ask for a font of size 0.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void reading_data()
    {
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("levelDb");
        QTest::addColumn<bool>("clip");
        // Above unity the two figures part: the level is pinned to 1.0 while the dB figure jumps
        // to 6.0, not to the 3.5 dB that 1.5 would give. Exactly 1.0 still reads as 0 dB.
        QTest::newRow("above unity is pinned") << 1.5 << 1.0 << 6.0 << true;
        QTest::newRow("infinite is pinned") << std::numeric_limits<double>::infinity() << 1.0 << 6.0 << true;
        QTest::newRow("unity clips") << 1.0 << 1.0 << 0.0 << true;
        // This row and the next bracket the clip limit at about -5 dB, so clipping is reported a
        // little below unity.
        QTest::newRow("-4.99 dB clips") << 0.563 << 0.563 << 20 * std::log10(0.563) << true;
        QTest::newRow("-5.04 dB does not") << 0.56 << 0.56 << 20 * std::log10(0.56) << false;
        QTest::newRow("half does not") << 0.5 << 0.5 << 20 * std::log10(0.5) << false;
        // Only the dB figure has a floor: the level stays 1e-6 while -120 dB reads as -100. Zero,
        // negative and NaN input share that floor with a level of 0.0, so neither the logarithm of
        // zero nor a NaN reaches the drawing.
        QTest::newRow("-120 dB floors at -100") << 1e-6 << 1e-6 << -100.0 << false;
        QTest::newRow("silence") << 0.0 << 0.0 << -100.0 << false;
        QTest::newRow("negative is silence") << -0.3 << 0.0 << -100.0 << false;
        QTest::newRow("nan is silence") << qQNaN() << 0.0 << -100.0 << false;
    }
    void reading()
    {
        QFETCH(double, amplitude);
        QFETCH(double, level);
        QFETCH(double, levelDb);
        QFETCH(bool, clip);
        const LevelMeterScale::Reading r = LevelMeterScale::readingFor(amplitude, 6);
        QCOMPARE(r.level, level);
        QCOMPARE(r.levelDb, levelDb);
        QCOMPARE(r.clip, clip);
    }

    void barFraction_data()
    {
        QTest::addColumn<double>("levelDb");
        QTest::addColumn<double>("fraction");
        // The expected values follow 10^((levelDb + 6) / 60): -66 dB gives 10^-1 = 0.1 and 0 dB
        // gives 10^0.1, about 1.26. Results above 1 are kept, not clamped.
        QTest::newRow("-6 dB fills the bar") << -6.0 << 1.0;
        QTest::newRow("unity overshoots") << 0.0 << std::pow(10.0, 0.1);
        QTest::newRow("pinned clip overshoots") << 6.0 << std::pow(10.0, 0.2);
        QTest::newRow("-66 dB is a tenth") << -66.0 << 0.1;
        QTest::newRow("-93 dB still shows") << -93.0 << std::pow(10.0, -87.0 / 60.0);
        // The formula alone would give 10^(-94 / 60), about 0.027, at the -100 dB floor, so
        // silence needs a case of its own to leave the bar empty.
        QTest::newRow("silence is empty") << -100.0 << 0.0;
    }
    void barFraction()
    {
        QFETCH(double, levelDb);
        QFETCH(double, fraction);
        QCOMPARE(LevelMeterScale::barFraction(levelDb, 6, 3.0), fraction);
    }

    void label_data()
    {
        QTest::addColumn<double>("peak");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("text");
        // The text is the peak in dB plus 6: 1.0 gives 0 + 6 and 0.25 gives -12.04 + 6, shown as
        // -6.0. Vertically the width decides the form: the unit is dropped at 60 and the number
        // too by 30.
        QTest::newRow("unity, wide") << 1.0 << false << 70 << 700 << "6.0 dB";
        QTest::newRow("unity, 61 wide") << 1.0 << false << 61 << 700 << "6.0 dB";
        QTest::newRow("unity, 60 wide: number") << 1.0 << false << 60 << 700 << "6.0";
        QTest::newRow("unity, 50 wide: number") << 1.0 << false << 50 << 700 << "6.0";
        QTest::newRow("unity, 30 wide: nothing") << 1.0 << false << 30 << 700 << "";
        QTest::newRow("quarter") << 0.25 << false << 70 << 700 << "-6.0 dB";
        QTest::newRow("-93 dB") << amplitudeAtDb(-93) << false << 70 << 700 << "-87.0 dB";
        // Silence begins between -93 and -95 dB, well above the -100 dB floor. Its sign is shown
        // even at a width of 20, where a number would be left out.
        QTest::newRow("-95 dB is silence") << amplitudeAtDb(-95) << false << 70 << 700 << Infinity;
        QTest::newRow("silence") << 0.0 << false << 70 << 700 << Infinity;
        QTest::newRow("silence, narrow") << 0.0 << false << 20 << 700 << Infinity;
        QTest::newRow("horizontal") << 1.0 << true << 300 << 20 << "6.0 dB";
        // For a horizontal meter the height limits the text: 20 is enough for number and unit, 15
        // leaves nothing although the meter is 300 wide.
        QTest::newRow("horizontal, 15 high: nothing") << 1.0 << true << 300 << 15 << "";
    }
    void label()
    {
        QFETCH(double, peak);
        QFETCH(bool, horizontal);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, text);
        QCOMPARE(LevelMeterScale::labelText(peak, 6, horizontal, width, height), text);
    }

    void bandSize_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("band");
        // A vertical meter needs a height of 40 whatever its width; a horizontal one needs both a
        // width of 260 and a height of 15. Below either limit the band is dropped entirely instead
        // of shrinking.
        QTest::newRow("vertical 40 high") << false << 20 << 40 << 20;
        QTest::newRow("vertical 39 high") << false << 70 << 39 << 0;
        QTest::newRow("horizontal 260 x 15") << true << 260 << 15 << 20;
        QTest::newRow("horizontal 259 wide") << true << 259 << 20 << 0;
        QTest::newRow("horizontal 14 high") << true << 700 << 14 << 0;
    }
    void bandSize()
    {
        QFETCH(bool, horizontal);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, band);
        QCOMPARE(LevelMeterScale::bandSize(horizontal, width, height), band);
    }

    void barFillsTheAreaAtMinusSixDb()
    {
        LevelMeter meter;
        meter.resize(70, 400);
        meter.setValue(amplitudeAtDb(-6.0));
        // A hidden widget gets its resize event only when it is shown or grabbed, so the band and
        // bar geometry must be read after this call.
        meter.grab();
        QCOMPARE(meter.bandSize(), 20);
        QCOMPARE(meter.barRect(), QRectF(0, 20, 70, 380));

        meter.setValue(1.5);
        meter.grab();
        QCOMPARE(meter.value(), 1.0);
        // The value is pinned to 1.0 but the bar uses the pinned 6 dB: 380 * 10^0.2 is about 602,
        // taller than the 400 high meter itself.
        QCOMPARE(meter.barRect().height(), 380 * std::pow(10.0, 0.2));

        meter.setValue(0.0);
        meter.grab();
        QCOMPARE(meter.barRect().height(), 0.0);
    }

    void shortMeterHasNoTextBand()
    {
        LevelMeter meter;
        meter.resize(70, 39);
        meter.setValue(amplitudeAtDb(-6.0));
        // Painting with a band of 0 is where a bad font size would raise a warning, which init()
        // turns into a failure.
        paintTimes(meter, 2);
        QCOMPARE(meter.bandSize(), 0);
        QCOMPARE(meter.barRect(), QRectF(0, 0, 70, 39));
    }

    void horizontalTakesEffectOnResize()
    {
        LevelMeter meter;
        meter.resize(300, 20);
        meter.grab();
        // Still vertical here, and a height of 20 is below the 40 that a vertical band needs.
        QCOMPARE(meter.bandSize(), 0);
        meter.setHorizontal(true);
        // The size hint switches at once, but the band keeps its old size until a resize event
        // arrives.
        QCOMPARE(meter.bandSize(), 0);
        QCOMPARE(meter.sizeHint(), QSize(700, 20));
        // The height must differ from 20, since resizing to the same size sends no resize event
        // and the band would stay 0.
        meter.resize(300, 21);
        meter.setValue(amplitudeAtDb(-6.0));
        meter.grab();
        QCOMPARE(meter.bandSize(), 20);
        // The bar grows to the right, short of the text band.
        QCOMPARE(meter.barRect(), QRectF(0, 0, 260, 21));
    }

    void clipBandHoldsUntilLeftClick()
    {
        LevelMeter meter;
        meter.resize(70, 400);
        meter.setValue(0.5);
        QVERIFY(!meter.isClipped());
        // The clip state is set by setValue() itself, without a paint, and later lower readings
        // leave it set.
        meter.setValue(1.0);
        QVERIFY(meter.isClipped());
        meter.setValue(0.0);
        QVERIFY(meter.isClipped());
        press(meter, Qt::RightButton);
        QVERIFY(meter.isClipped());
        press(meter, Qt::LeftButton);
        QVERIFY(!meter.isClipped());
    }

    void labelHoldsThePeakForElevenPaints()
    {
        LevelMeter meter;
        meter.resize(70, 400);
        meter.setValue(1.0);
        meter.grab();
        QCOMPARE(meter.labelText(), QStringLiteral("6.0 dB"));

        meter.setValue(0.25);
        // The first paint computed the text; the next ten only show it again, and the eleventh
        // computes it anew.
        paintTimes(meter, 10);
        QCOMPARE(meter.labelText(), QStringLiteral("6.0 dB"));
        // The next recompute still shows the peak seen since the last one.
        meter.grab();
        QCOMPARE(meter.labelText(), QStringLiteral("6.0 dB"));
        paintTimes(meter, 10);
        QCOMPARE(meter.labelText(), QStringLiteral("6.0 dB"));
        meter.grab();
        // A drop therefore reaches the text at the second recompute, 22 paints after the old peak
        // was shown, because the first one still covers that peak.
        QCOMPARE(meter.labelText(), QStringLiteral("-6.0 dB"));

        meter.setValue(0.0);
        paintTimes(meter, 11);
        QCOMPARE(meter.labelText(), QStringLiteral("-6.0 dB"));
        paintTimes(meter, 11);
        QCOMPARE(meter.labelText(), Infinity);
    }

    // A steady reading repaints only until the held text has caught up
    // with it; a new level or a clip paints again, a silent settled meter
    // is at rest.
    void repaintsOnlyWhatChanged_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("silence to a level") << 0.0 << 0.25;
        QTest::newRow("a level to silence") << 0.25 << 0.0;
        QTest::newRow("a level to a lower one") << 0.5 << 0.25;
        QTest::newRow("a level to a higher one") << 0.25 << 0.5;
        QTest::newRow("a level to a clip") << 0.25 << 1.0;
    }
    void repaintsOnlyWhatChanged()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        LevelMeter meter;
        meter.resize(70, 400);
        Paints paints;
        meter.installEventFilter(&paints);
        meter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&meter));
        // Settled on the first level: its text shows, no paint is left.
        feed(meter, paints, from, 30);
        // Twenty more equal readings without a paint prove that the meter is at rest, so that the
        // paint counted below comes from the change.
        QCOMPARE(feed(meter, paints, from, 20), 0);
        const QString settledText = meter.labelText();
        QVERIFY(meter.isSettled());

        // The change paints at once; the held peak then falls back within
        // two text cycles and the paints stop.
        QCOMPARE(feed(meter, paints, to, 1), 1);
        // Eight readings more than the limit are fed on purpose: if every reading still painted,
        // the count would exceed SettleReadings.
        QVERIFY(feed(meter, paints, to, LevelMeter::SettleReadings + 8) <= LevelMeter::SettleReadings);
        QCOMPARE(feed(meter, paints, to, 20), 0);
        QCOMPARE(meter.value(), std::min(to, 1.0));
        QCOMPARE(meter.isClipped(), to >= 1.0);
        QVERIFY(meter.labelText() != settledText);
        QVERIFY(meter.isSettled());

        // Clearing the clip band paints it; nothing more then.
        press(meter, Qt::LeftButton);
        QCoreApplication::processEvents();
        // The click's own paint was processed above and is not counted. After a clip 0.5 is fed,
        // since 1.0 would set the clip again, and the one paint comes from that new level; the
        // other rows repeat their level and expect none.
        QCOMPARE(feed(meter, paints, to < 1.0 ? to : 0.5, 1), to >= 1.0 ? 1 : 0);
    }

    // Settling drops the held peak at once, painted only when the text
    // changes: a meter that was not painted (hidden, scrolled away) shows
    // the current level when it is.
    void settleShowsTheCurrentLevel()
    {
        LevelMeter meter;
        meter.resize(70, 400);
        meter.setValue(1.0);
        meter.grab();
        meter.setValue(0.25);
        meter.grab();
        QCOMPARE(meter.labelText(), QStringLiteral("6.0 dB"));
        QVERIFY(!meter.isSettled());
        meter.setValue(0.0);
        // No paint happens between setValue() and the check, so the new text must come from
        // settle() itself and not from the paint cycle.
        meter.settle();
        QCOMPARE(meter.labelText(), Infinity);
        QVERIFY(meter.isSettled());
        meter.grab();
        QCOMPARE(meter.labelText(), Infinity);

        Paints paints;
        meter.installEventFilter(&paints);
        meter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&meter));
        QCOMPARE(feed(meter, paints, 0.0, 5), 0);
        // Settling again with unchanged text must not schedule a paint.
        meter.settle();
        QCOMPARE(feed(meter, paints, 0.0, 5), 0);
    }

    void valueChangedComesFromPaint()
    {
        LevelMeter meter;
        meter.resize(70, 400);
        QSignalSpy spy(&meter, &LevelMeter::valueChanged);
        meter.setProperty("value", 0.3);
        // The new value can be read back at once, but the signal waits for the paint.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(meter.property("value").toDouble(), 0.3);
        meter.grab();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toDouble(), 0.3);
    }
};

ORV_TEST_MAIN(TestLevelMeter)
#include "tst_levelmeter.moc"
