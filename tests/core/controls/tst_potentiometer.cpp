/*
 * Checks a rotary knob through its static angle and step functions and through real mouse and
 * wheel events. The knob keeps an angle span beside its slider value: a paint derives the span
 * from the value, while a wheel turn moves the span first and derives the value from it. Tests
 * that depend on the span therefore paint with grab() first. Spans are in sixteenths of a degree,
 * as QPainter takes them, and negative means clockwise, so the full turn of 270 degrees is -4320.
 */
#include "OrvTest.h"

#include "core/controls/Potentiometer.h"

#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <cmath>

namespace {

// Delivered like real input, so the application tracks the modifiers that
// the knob reads while dragging.
void sendMouse(QWidget *widget, QEvent::Type type, QPointF pos, QPointF globalPos, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A move event carries no button of its own, only the set still held down.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, globalPos, button, buttons, modifiers);
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify() is called directly because sendEvent() would clear the spontaneous flag, and the
    // application records modifiers only from spontaneous events.
    qApp->notify(widget, &event);
}

// The angle delta is in eighths of a degree, so 120 is one notch of a common wheel; positive turns
// away from the user.
void turnWheel(QWidget *widget, int angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

bool isRed(QRgb pixel)
{
    // The margins accept pixels whose red is slightly blended by antialiasing.
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

} // namespace

class TestPotentiometer : public QObject
{
    Q_OBJECT
private slots:
    void arcAndNeedle_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("angleSpan");
        QTest::addColumn<QPoint>("redAt");
        QTest::addColumn<QPoint>("notRedAt");
        // The needle points down-left at the minimum, down-right at the maximum.
        QTest::newRow("minimum") << 0 << 0 << QPoint(68, 132) << QPoint(132, 132);
        // The knob's centre is (100, 100), so the points lie 32 pixels out along the diagonals. A
        // clockwise turn of 270 degrees leads from down-left over the top to down-right, and half
        // of it, -2160, points straight up.
        QTest::newRow("maximum") << 4096 << -4320 << QPoint(132, 132) << QPoint(68, 132);
        QTest::newRow("middle") << 2048 << -2160 << QPoint(100, 65) << QPoint(68, 132);
    }
    void arcAndNeedle()
    {
        QFETCH(int, value);
        QFETCH(int, angleSpan);
        QFETCH(QPoint, redAt);
        QFETCH(QPoint, notRedAt);
        Potentiometer knob;
        knob.setRange(0, 4096);
        knob.setValue(value);
        knob.resize(200, 200);
        const QImage image = knob.grab().toImage();
        // The span is read after grab(), as the paint brings it in line with the value.
        QCOMPARE(knob.angleSpan(), angleSpan);
        QVERIFY(isRed(image.pixel(redAt)));
        QVERIFY(!isRed(image.pixel(notRedAt)));
    }

    void emptyRangeDrawsNoArc()
    {
        // An empty range would divide by zero; it counts as fraction 0 instead, which leaves a
        // span of 0.
        QCOMPARE(Potentiometer::valueFraction(5, 5, 5), 0.0);
        QCOMPARE(Potentiometer::angleSpanFor(Potentiometer::valueFraction(5, 5, 5)), 0);
    }

    void dragMovesByTenPerPixel_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("pixelsUp");
        QTest::addColumn<int>("expected");
        // Each pixel counts ten, or one with Control: 1000 + 5 * 10 = 1050 against 1005. The last
        // row would reach 5000 and stops at the maximum.
        QTest::newRow("up 5") << Qt::KeyboardModifiers() << 5 << 1050;
        QTest::newRow("down 5") << Qt::KeyboardModifiers() << -5 << 950;
        QTest::newRow("up 5 with ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier) << 5 << 1005;
        QTest::newRow("clamped at the top") << Qt::KeyboardModifiers() << 400 << 4096;
    }
    void dragMovesByTenPerPixel()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, pixelsUp);
        QFETCH(int, expected);
        Potentiometer knob;
        knob.setRange(0, 4096);
        knob.setValue(1000);
        knob.resize(200, 200);
        QSignalSpy pressed(&knob, &QAbstractSlider::sliderPressed);
        QSignalSpy released(&knob, &QAbstractSlider::sliderReleased);
        // The press point differs from the later global positions, so the final check can tell a
        // restored pointer from one left where the drag ended.
        const QPointF pressGlobal(345, 678);

        sendMouse(&knob, QEvent::MouseButtonPress, QPointF(100, 100), pressGlobal, Qt::LeftButton, modifiers);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(knob.cursor().shape(), Qt::BlankCursor);
        // The global position jumps by 278 pixels while the local one moves by pixelsUp; the
        // expected values hold only if the drag follows the local position.
        sendMouse(&knob, QEvent::MouseMove, QPointF(100, 100 - pixelsUp), QPointF(400, 400), Qt::LeftButton,
                  modifiers);
        QCOMPARE(knob.value(), expected);
        sendMouse(&knob, QEvent::MouseButtonRelease, QPointF(100, 100 - pixelsUp), QPointF(400, 400),
                  Qt::NoButton, modifiers);
        QCOMPARE(released.count(), 1);
        // The pointer reappears where the press happened.
        QCOMPARE(knob.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(QCursor::pos(), pressGlobal.toPoint());
    }

    void fineDragTruncatesTowardZero()
    {
        // Fine steps are a tenth of the difference with the remainder cut off: 9 / 10 gives 0 and
        // -19 / 10 gives -1, where rounding down would give -2.
        QCOMPARE(Potentiometer::dragStep(1000, 991, true), 0);
        QCOMPARE(Potentiometer::dragStep(1000, 1019, true), -1);
        QCOMPARE(Potentiometer::dragStep(1000, 991, false), 9);
    }

    void wheelStep_data()
    {
        QTest::addColumn<int>("span");
        QTest::addColumn<int>("angleDelta");
        QTest::addColumn<bool>("fine");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("newSpan");
        QTest::addColumn<int>("newValue");
        // Turning up makes the span more negative. The value is cut to a whole number: 120 / 4320
        // * 4096 = 113.8 gives 113.
        QTest::newRow("notch up from 0") << 0 << 120 << false << true << -120 << 113;
        QTest::newRow("notch down at 0 ignored") << 0 << -120 << false << false << 0 << 0;
        QTest::newRow("notch up at max ignored") << -4320 << 120 << false << false << 0 << 0;
        QTest::newRow("notch down from max") << -4320 << -120 << false << true << -4200 << 3982;
        QTest::newRow("fine notch up from 0") << 0 << 120 << true << true << -12 << 11;
        // A tenth of 15 is 1.5, rounded to 2 for the span; 2 / 4320 * 4096 = 1.9 is then cut to 1.
        QTest::newRow("fine rounds half away up") << 0 << 15 << true << true << -2 << 1;
        // Fine steps may pass the end by up to one degree, 16 units, so -4332 is taken and yields
        // a value above the maximum of 4096. From -4330 the step would reach -4342 and is refused.
        QTest::newRow("fine past the end") << -4320 << 120 << true << true << -4332 << 4107;
        QTest::newRow("fine beyond one degree ignored") << -4330 << 120 << true << false << 0 << 0;
        // A step that would overshoot is refused whole, not shortened to the 20 units that are
        // left.
        QTest::newRow("notch short of the end ignored") << -4300 << 120 << false << false << 0 << 0;
    }
    void wheelStep()
    {
        QFETCH(int, span);
        QFETCH(int, angleDelta);
        QFETCH(bool, fine);
        QFETCH(bool, taken);
        QFETCH(int, newSpan);
        QFETCH(int, newValue);
        int gotSpan = 0;
        int gotValue = 0;
        const int delta = Potentiometer::wheelDelta(angleDelta, fine);
        QCOMPARE(Potentiometer::wheelStep(span, delta, 0, 4096, &gotSpan, &gotValue), taken);
        // A refused step has no result to compare, so the zeros in those rows are only
        // placeholders.
        if (taken) {
            QCOMPARE(gotSpan, newSpan);
            QCOMPARE(gotValue, newValue);
        }
    }

    void wheelOnThePaintedKnob()
    {
        Potentiometer knob;
        knob.setRange(0, 4096);
        knob.setValue(4096);
        knob.resize(200, 200);
        // This paint sets the span to -4320; without it the wheel would not start from the end of
        // the arc.
        knob.grab();
        turnWheel(&knob, 120);
        QCOMPARE(knob.value(), 4096);
        turnWheel(&knob, -120);
        QCOMPARE(knob.value(), 3982);
        QCOMPARE(knob.angleSpan(), -4200);
        // The paint takes the span from the value again; Control turns a
        // tenth as far.
        knob.grab();
        // The round trip loses one unit: 3982 / 4096 * 4320 = 4199.8 is cut to 4199.
        QCOMPARE(knob.angleSpan(), -4199);
        turnWheel(&knob, 1200, Qt::ControlModifier);
        QCOMPARE(knob.angleSpan(), -4319);
        // From -4199 the 1200 turned with Control counts as 120 and gives -4319, one unit short of
        // the end, so the value is 4095 and not 4096.
        QCOMPARE(knob.value(), 4095);
    }
};

ORV_TEST_MAIN(TestPotentiometer)
#include "tst_potentiometer.moc"
