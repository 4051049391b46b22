#include "OrvTest.h"

#include "core/controls/LevelMeter.h"
#include "core/controls/LevelMeterScale.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

double amplitudeAtDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

void paintTimes(LevelMeter &meter, int times)
{
    for (int i = 0; i < times; ++i)
        meter.grab();
}

void press(LevelMeter &meter, Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), meter.mapToGlobal(QPointF(5, 5)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(&meter, &event);
}

const QString Infinity = QString(QChar(0x221E));

} // namespace

class TestLevelMeter : public QObject
{
    Q_OBJECT
private slots:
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
        QTest::newRow("above unity is pinned") << 1.5 << 1.0 << 6.0 << true;
        QTest::newRow("infinite is pinned") << std::numeric_limits<double>::infinity() << 1.0 << 6.0 << true;
        QTest::newRow("unity clips") << 1.0 << 1.0 << 0.0 << true;
        QTest::newRow("-4.99 dB clips") << 0.563 << 0.563 << 20 * std::log10(0.563) << true;
        QTest::newRow("-5.04 dB does not") << 0.56 << 0.56 << 20 * std::log10(0.56) << false;
        QTest::newRow("half does not") << 0.5 << 0.5 << 20 * std::log10(0.5) << false;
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
        QTest::newRow("-6 dB fills the bar") << -6.0 << 1.0;
        QTest::newRow("unity overshoots") << 0.0 << std::pow(10.0, 0.1);
        QTest::newRow("pinned clip overshoots") << 6.0 << std::pow(10.0, 0.2);
        QTest::newRow("-66 dB is a tenth") << -66.0 << 0.1;
        QTest::newRow("-93 dB still shows") << -93.0 << std::pow(10.0, -87.0 / 60.0);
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
        QTest::newRow("unity, wide") << 1.0 << false << 70 << 700 << "6.0 dB";
        QTest::newRow("unity, 61 wide") << 1.0 << false << 61 << 700 << "6.0 dB";
        QTest::newRow("unity, 60 wide: number") << 1.0 << false << 60 << 700 << "6.0";
        QTest::newRow("unity, 50 wide: number") << 1.0 << false << 50 << 700 << "6.0";
        QTest::newRow("unity, 30 wide: nothing") << 1.0 << false << 30 << 700 << "";
        QTest::newRow("quarter") << 0.25 << false << 70 << 700 << "-6.0 dB";
        QTest::newRow("-93 dB") << amplitudeAtDb(-93) << false << 70 << 700 << "-87.0 dB";
        QTest::newRow("-95 dB is silence") << amplitudeAtDb(-95) << false << 70 << 700 << Infinity;
        QTest::newRow("silence") << 0.0 << false << 70 << 700 << Infinity;
        QTest::newRow("silence, narrow") << 0.0 << false << 20 << 700 << Infinity;
        QTest::newRow("horizontal") << 1.0 << true << 300 << 20 << "6.0 dB";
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
        meter.grab();
        QCOMPARE(meter.bandSize(), 20);
        QCOMPARE(meter.barRect(), QRectF(0, 20, 70, 380));

        meter.setValue(1.5);
        meter.grab();
        QCOMPARE(meter.value(), 1.0);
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
        paintTimes(meter, 2);
        QCOMPARE(meter.bandSize(), 0);
        QCOMPARE(meter.barRect(), QRectF(0, 0, 70, 39));
    }

    void horizontalTakesEffectOnResize()
    {
        LevelMeter meter;
        meter.resize(300, 20);
        meter.grab();
        QCOMPARE(meter.bandSize(), 0);
        meter.setHorizontal(true);
        QCOMPARE(meter.bandSize(), 0);
        QCOMPARE(meter.sizeHint(), QSize(700, 20));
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
        paintTimes(meter, 10);
        QCOMPARE(meter.labelText(), QStringLiteral("6.0 dB"));
        // The next recompute still shows the peak seen since the last one.
        meter.grab();
        QCOMPARE(meter.labelText(), QStringLiteral("6.0 dB"));
        paintTimes(meter, 10);
        QCOMPARE(meter.labelText(), QStringLiteral("6.0 dB"));
        meter.grab();
        QCOMPARE(meter.labelText(), QStringLiteral("-6.0 dB"));

        meter.setValue(0.0);
        paintTimes(meter, 11);
        QCOMPARE(meter.labelText(), QStringLiteral("-6.0 dB"));
        paintTimes(meter, 11);
        QCOMPARE(meter.labelText(), Infinity);
    }

    void valueChangedComesFromPaint()
    {
        LevelMeter meter;
        meter.resize(70, 400);
        QSignalSpy spy(&meter, &LevelMeter::valueChanged);
        meter.setProperty("value", 0.3);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(meter.property("value").toDouble(), 0.3);
        meter.grab();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toDouble(), 0.3);
    }
};

ORV_TEST_MAIN(TestLevelMeter)
#include "tst_levelmeter.moc"
