/*
 * Tests a video widget from outside, by presenting small frames, sending synthetic mouse events
 * and grabbing what it paints. It covers the logging of received frames, the defaults, the notice
 * shown without a frame, the picking and dragging of four corners, and the clamping of opacity.
 * Each test builds its own widgets, but the count of logged frames belongs to the process, so the
 * logging test has to stay ahead of the others.
 */
#include "OrvTest.h"

#include "video/VideoGLWidget.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cmath>
#include <limits>

namespace {

// A message handler is a plain function without a context argument, so the captured lines and the
// handler to fall back on are kept in statics.
QStringList s_perfLines;
QtMessageHandler s_previousHandler = nullptr;

void capturePerf(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug messages of the one category are stored and swallowed; the rest goes on to the
    // previous handler, so warnings from Qt still reach the test log.
    if (type == QtDebugMsg && context.category && qstrcmp(context.category, "orvalis.perf") == 0) {
        s_perfLines.append(message);
        return;
    }
    s_previousHandler(type, context, message);
}

// The pixels are never written, so tests should rely on the frame's validity and size only. The
// 8x6 size reappears in the expected log line.
QVideoFrame validFrame()
{
    return QVideoFrame(QVideoFrameFormat(QSize(8, 6), QVideoFrameFormat::Format_BGRA8888));
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPointF &pos)
{
    // The buttons argument describes the state after the event, so a release reports none held.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    // sendEvent() delivers before it returns, so callers can check the widget on the next line and
    // the event can live on the stack.
    QCoreApplication::sendEvent(widget, &event);
}

// Counts pixels of the image that are near white.
int lightPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 128)
                ++count;
        }
    }
    return count;
}

} // namespace

// Qt Test runs the slots in the order of their declaration. A test placed above the first one that
// presents a valid frame would use up part of the logged count.
class TestVideoGLWidget : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: the count of logged frames is shared by the process.
    void logsTheFirstFiveFramesOnly()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.perf.debug=true"));
        s_perfLines.clear();
        s_previousHandler = qInstallMessageHandler(capturePerf);
        VideoGLWidget first;
        VideoGLWidget second;
        first.presentFrame(QVideoFrame()); // invalid: not counted
        // Seven valid frames are presented, three to the first widget, three to the second and one
        // more to the first. Five lines are expected, so the limit must span both widgets: a limit
        // per widget would log all seven.
        for (int i = 0; i < 3; ++i)
            first.presentFrame(validFrame());
        for (int i = 0; i < 3; ++i)
            second.presentFrame(validFrame());
        first.presentFrame(validFrame());
        // The handler and the filter rules are restored before the checks, because a failing
        // QCOMPARE returns at once and would leave them in place for later tests.
        qInstallMessageHandler(s_previousHandler);
        QLoggingCategory::setFilterRules(QString());

        QCOMPARE(s_perfLines.size(), 5);
        for (const QString &line : std::as_const(s_perfLines)) {
            QVERIFY2(line.startsWith(QLatin1String("[VideoGLWidget] frame received size= QSize(8, 6) pixelFormat=")),
                     qPrintable(line));
        }
    }

    void defaults()
    {
        VideoGLWidget widget;
        QCOMPARE(widget.sizeHint(), QSize(640, 360));
        QCOMPARE(widget.minimumSizeHint(), QSize(640, 360));
        QCOMPARE(widget.minimumSize(), QSize(640, 360));
        QCOMPARE(widget.aspectRatioMode(), Qt::KeepAspectRatio);
        QVERIFY(widget.testAttribute(Qt::WA_OpaquePaintEvent));
        // The corners are fractions of the widget size, clockwise from the top left with y
        // pointing down. The index is also what dragCorner() returns, with -1 for none.
        QCOMPARE(widget.corners()[0], QPointF(0, 0));
        QCOMPARE(widget.corners()[1], QPointF(1, 0));
        QCOMPARE(widget.corners()[2], QPointF(1, 1));
        QCOMPARE(widget.corners()[3], QPointF(0, 1));
        QCOMPARE(widget.dragCorner(), -1);
        QVERIFY(!widget.hasFrame());
        QCOMPARE(widget.opacity(), 1.0);
    }

    void paintsNoticeWithoutFrame()
    {
        VideoGLWidget widget;
        widget.resize(640, 360);
        const QImage empty = widget.grab().toImage();
        QCOMPARE(empty.size(), QSize(640, 360));
        // Black all round, the white notice in the middle only.
        for (const QPoint &p : {QPoint(5, 5), QPoint(634, 5), QPoint(5, 354), QPoint(634, 354), QPoint(320, 60)})
            QCOMPARE(QColor(empty.pixel(p)), QColor(Qt::black));
        const QImage middle = empty.copy(QRect(220, 160, 200, 40));
        QVERIFY(lightPixels(middle) > 10);
        // Equal counts for the whole picture and the middle strip mean that no light pixel lies
        // outside the strip.
        QCOMPARE(lightPixels(empty), lightPixels(middle));

        widget.presentFrame(validFrame());
        QVERIFY(widget.hasFrame());
        // With a frame the widget draws nothing of its own: rendered without
        // its background onto a dark canvas, no notice shows.
        QImage canvas(widget.size(), QImage::Format_ARGB32);
        // This dark blue has a grey value of 10, well under the 128 that lightPixels() asks for,
        // so only a drawn notice could add to the count.
        canvas.fill(QColor(0, 0, 64));
        widget.render(&canvas, QPoint(), QRegion(), QWidget::RenderFlags());
        QCOMPARE(lightPixels(canvas), 0);
        // An invalid frame takes the current one away, just as clearFrame() does below.
        widget.presentFrame(QVideoFrame());
        QVERIFY(!widget.hasFrame());
        widget.presentFrame(validFrame());
        widget.clearFrame();
        QVERIFY(!widget.hasFrame());
        // Pixel for pixel the same picture as at the start, so nothing of the frame stays behind.
        QCOMPARE(widget.grab().toImage(), empty);
    }

    void pickCorner_data()
    {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<int>("corner");
        // A corner is picked at a distance under 20 pixels, measured in a straight line: (12, 345)
        // is sqrt(144 + 225) = 19.2 from the bottom left and hits, while (12, 344) is exactly 20
        // away and misses.
        QTest::newRow("19 px left of top-right") << QPointF(621, 0) << 1;
        QTest::newRow("20 px left of top-right") << QPointF(620, 0) << -1;
        QTest::newRow("diagonal 12/15 from bottom-left") << QPointF(12, 345) << 3;
        QTest::newRow("diagonal 12/16 from bottom-left") << QPointF(12, 344) << -1;
        QTest::newRow("on top-left") << QPointF(0, 0) << 0;
        QTest::newRow("near bottom-right") << QPointF(630, 350) << 2;
        QTest::newRow("middle") << QPointF(320, 180) << -1;
    }

    void pickCorner()
    {
        QFETCH(QPointF, press);
        QFETCH(int, corner);
        VideoGLWidget widget;
        widget.resize(640, 360);
        // Picking corner 0 first makes the miss rows meaningful: a miss has to reset the choice to
        // -1, not just leave the initial value.
        sendMouse(&widget, QEvent::MouseButtonPress, QPointF(0, 0));
        QCOMPARE(widget.dragCorner(), 0);
        // Every press chooses afresh.
        sendMouse(&widget, QEvent::MouseButtonPress, press);
        QCOMPARE(widget.dragCorner(), corner);
    }

    void dragStaysInside_data()
    {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QPointF>("move");
        QTest::addColumn<int>("corner");
        QTest::addColumn<QPointF>("expected");
        // Positions are divided by the widget size and then limited to 0 to 1: 900 / 640 = 1.41
        // becomes 1.0, and 90 / 360 gives 0.25.
        QTest::newRow("beyond right edge") << QPointF(5, 5) << QPointF(900, 90) << 0 << QPointF(1.0, 0.25);
        QTest::newRow("beyond top-left") << QPointF(635, 355) << QPointF(-50, -10) << 2 << QPointF(0, 0);
        QTest::newRow("inside") << QPointF(635, 0) << QPointF(320, 180) << 1 << QPointF(0.5, 0.5);
        // Each coordinate is handled on its own: the NaN x becomes 0 while y still follows the
        // mouse, 36 / 360 = 0.1.
        QTest::newRow("NaN") << QPointF(0, 360) << QPointF(std::numeric_limits<double>::quiet_NaN(), 36)
                             << 3 << QPointF(0, 0.1);
    }

    void dragStaysInside()
    {
        QFETCH(QPointF, press);
        QFETCH(QPointF, move);
        QFETCH(int, corner);
        QFETCH(QPointF, expected);
        VideoGLWidget widget;
        widget.resize(640, 360);
        const std::array<QPointF, 4> before = widget.corners();
        sendMouse(&widget, QEvent::MouseButtonPress, press);
        QCOMPARE(widget.dragCorner(), corner);
        sendMouse(&widget, QEvent::MouseMove, move);
        // Only the picked corner may move; the other three must keep the values read before the
        // press.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(widget.corners()[i], i == corner ? expected : before[i]);
        // No release handler: the corner stays chosen.
        sendMouse(&widget, QEvent::MouseButtonRelease, move);
        QCOMPARE(widget.dragCorner(), corner);
    }

    void moveWithoutPickChangesNothing()
    {
        VideoGLWidget widget;
        widget.resize(640, 360);
        sendMouse(&widget, QEvent::MouseButtonPress, QPointF(320, 180));
        sendMouse(&widget, QEvent::MouseMove, QPointF(10, 10));
        // Corner 0 is the one nearest to the end of the move, so it would be the first to give
        // away a stray drag.
        QCOMPARE(widget.corners()[0], QPointF(0, 0));
    }

    void opacityClamps_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        QTest::newRow("1.7") << 1.7 << 1.0;
        // NaN needs its own rule, since comparisons with it are false and a plain range check
        // would let it through. Infinity needs none and ends at 1.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("-1") << -1.0 << 0.0;
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("0.4") << 0.4 << 0.4;
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity() << 1.0;
    }

    void opacityClamps()
    {
        QFETCH(double, value);
        QFETCH(double, stored);
        VideoGLWidget widget;
        widget.setOpacity(value);
        QCOMPARE(widget.opacity(), stored);
    }
};

ORV_TEST_MAIN(TestVideoGLWidget)
#include "tst_videoglwidget.moc"
