/*
 * Checks how AutomationClip keeps its time range, evaluates its curves and survives JSON, ending
 * with a save and load through ClipAutom. Many slots are table driven: QtTest runs a slot once per
 * row of the _data slot with the same name, and the slot builds a clip, runs the operation and
 * compares the outcome. A clip holds points in two places, its own list and a map of curves by
 * address, and parameterId names the primary curve that ties them together; several cases pin
 * which of them counts. init turns unexpected warnings into failures, so a case that provokes one
 * has to announce it before the call that logs it.
 */
#include "OrvTest.h"

#include "cues/AutomationClip.h"
#include "cues/ClipAutom.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <limits>

// Lets QtTest carry points in data columns, as valueAt_data does with QList<AutomationPoint>. The
// macro specialises a Qt template, so it has to stand at global scope, outside the namespace
// below.
Q_DECLARE_METATYPE(AutomationPoint)

namespace {

// ignoreMessage compares the whole text, so this must match the logged line character for
// character, including the literal <point>. A change to the wording of the log line has to be made
// here as well.
const char *const kSkipLine = "[Automation] skip type=load track=-1 param=<point> reason=invalid-point";

// Sets time and value only; both handles keep the defaults of AutomationPoint. An expected point
// built this way therefore describes one without handle changes.
AutomationPoint pt(double time, double value)
{
    AutomationPoint point;
    point.timeSec = time;
    point.value = value;
    return point;
}

// Works on a copy and returns it, so calls can be nested, as in withIn(withOut(pt(0, 0.1), 0.3,
// -0.2), -0.1, 0.05). x and y are offsets from the point, not absolute positions: on a point at
// (1, 10) an in handle of (-0.5, 0) puts the control point at (0.5, 10).
AutomationPoint withOut(AutomationPoint point, double x, double y, bool enabled = true)
{
    point.handleOutX = x;
    point.handleOutY = y;
    point.handleOutEnabled = enabled;
    return point;
}

AutomationPoint withIn(AutomationPoint point, double x, double y, bool enabled = true)
{
    point.handleInX = x;
    point.handleInY = y;
    point.handleInEnabled = enabled;
    return point;
}

QJsonObject parse(const char *text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    // A typing error in a fixture ends the whole program instead of yielding an empty object,
    // which fromJson would accept and turn into a default clip.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", text);
    return document.object();
}

// Through the bytes a show file holds.
QJsonObject throughText(const QJsonObject &object)
{
    // JSON text has no spelling for infinity or not-a-number, so fixtures with such values are
    // handed over as QJsonValue objects and do not pass through here.
    return QJsonDocument::fromJson(QJsonDocument(object).toJson(QJsonDocument::Compact)).object();
}

} // namespace

// The object holds no state of its own. Tests build their own clips, so slots and rows can run
// alone or in any order.
class TestAutomationClip : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every slot and every data row. QtTest drops the patterns when a test function
    // ends, so setting them once in initTestCase would not cover the later tests.
    void init()
    {
        // Every warning a test expects is announced with ignoreMessage.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void defaultClip()
    {
        const AutomationClip clip;
        QCOMPARE(clip.duration, 5.0);
        QCOMPARE(clip.outPoint, 5.0);
        QCOMPARE(clip.loopEnd, 5.0);
        QCOMPARE(clip.loopCount, 1);
        QVERIFY(clip.active);
        QVERIFY(clip.curvesByOscAddress.isEmpty());
        QVERIFY(clip.effectivePoints().isEmpty());
        // Times before the start, inside the clip and far past its end: without points there is
        // nothing to hold, and the value is 0 with or without an address.
        for (double t : {-1.0, 0.0, 2.5, 100.0}) {
            QCOMPARE(clip.valueAt(t), 0.0);
            QCOMPARE(clip.valueAt(QStringLiteral("/Audio/Piano_1/Volume/Main"), t), 0.0);
        }
        // An object without keys has to read as a default-constructed clip. The defaults in
        // fromJson and those of the struct can therefore only change together.
        QCOMPARE(AutomationClip::fromJson(QJsonObject()), clip);
    }

    // effectiveDuration has a floor of 0 and displayDuration a floor of 1. So 0.4 stays 0.4 for
    // one and becomes 1.0 for the other, while -3 gives 0 and 1.
    void durations_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("effective");
        QTest::addColumn<double>("display");
        QTest::newRow("long") << 8.0 << 8.0 << 8.0;
        QTest::newRow("under one second shows one") << 0.4 << 0.4 << 1.0;
        QTest::newRow("zero") << 0.0 << 0.0 << 1.0;
        QTest::newRow("negative") << -3.0 << 0.0 << 1.0;
        QTest::newRow("not a number") << qQNaN() << 0.0 << 1.0;
    }

    void durations()
    {
        QFETCH(double, duration);
        AutomationClip clip;
        clip.duration = duration;
        QTEST(clip.effectiveDuration(), "effective");
        QTEST(clip.displayDuration(), "display");
    }

    // A duration change takes an out point standing at the old end along,
    // brings one past the new end back to it, leaves one elsewhere, and
    // never moves a point.
    void setDurationMovesOnlyTheEnd_data()
    {
        QTest::addColumn<double>("newDuration");
        QTest::addColumn<QList<double>>("before"); // duration, in, out, loop start, loop end
        QTest::addColumn<QList<double>>("after");
        QTest::newRow("grown, out at the end") << 20.0 << QList<double>{5, 0, 5, 1, 4} << QList<double>{20, 0, 20, 1, 4};
        // The out point is 1e-7 short of the end and still counts as standing on it, so it moves
        // to 20. An exact comparison would leave it at 4.9999999.
        QTest::newRow("grown, out typed at the end") << 20.0 << QList<double>{5, 0, 4.9999999, 1, 4}
                                                     << QList<double>{20, 0, 20, 1, 4};
        QTest::newRow("grown, out before the end") << 20.0 << QList<double>{5, 0, 3, 1, 2}
                                                   << QList<double>{20, 0, 3, 1, 2};
        QTest::newRow("shrunk, out at the end") << 4.5 << QList<double>{5, 0, 5, 1, 4} << QList<double>{4.5, 0, 4.5, 1, 4};
        QTest::newRow("shrunk, out before the new end") << 4.0 << QList<double>{5, 0, 3, 1, 2}
                                                        << QList<double>{4, 0, 3, 1, 2};
        // The out point at 3 no longer fits into 2 seconds and is pulled to 2. The loop already
        // ends at 2 and stays as it is.
        QTest::newRow("shrunk below out") << 2.0 << QList<double>{5, 0, 3, 1, 2} << QList<double>{2, 0, 2, 1, 2};
        // Out at 6 would fit into the new 8 seconds, yet it goes to 8: anything at or past the old
        // end of 5 is treated as standing at the end.
        QTest::newRow("out past the old end") << 8.0 << QList<double>{5, 0, 6, 1, 2} << QList<double>{8, 0, 8, 1, 2};
        // A refused duration leaves all five numbers alone, the old duration of 5 included. The
        // next two rows expect the same for values that are not finite.
        QTest::newRow("zero is refused") << 0.0 << QList<double>{5, 0, 5, 1, 4} << QList<double>{5, 0, 5, 1, 4};
        QTest::newRow("not a number is refused") << qQNaN() << QList<double>{5, 0, 5, 1, 4}
                                                 << QList<double>{5, 0, 5, 1, 4};
        QTest::newRow("infinity is refused") << std::numeric_limits<double>::infinity()
                                             << QList<double>{5, 0, 5, 1, 4} << QList<double>{5, 0, 5, 1, 4};
    }
    void setDurationMovesOnlyTheEnd()
    {
        QFETCH(double, newDuration);
        QFETCH(QList<double>, before);
        QFETCH(QList<double>, after);
        AutomationClip clip;
        // The list positions are fixed by the column comment in the data slot; the list compared
        // after the call uses the same order.
        clip.duration = before[0];
        clip.inPoint = before[1];
        clip.outPoint = before[2];
        clip.loopStart = before[3];
        clip.loopEnd = before[4];
        // The point at 12 lies beyond the starting 5 seconds and beyond the shrunk lengths, and
        // the one at 4.5 beyond 4 and 2. Cutting or scaling points with the duration would show up
        // here.
        clip.setCurvePoints(QStringLiteral("/A/B/C/D"), {pt(0, 0), pt(4.5, 1), pt(12, 0)});
        const AutomationClip untouched = clip;
        clip.setDuration(newDuration);
        // The extra parentheses keep the braces together: the preprocessor would otherwise split
        // the list at its commas into several macro arguments.
        QCOMPARE((QList<double>{clip.duration, clip.inPoint, clip.outPoint, clip.loopStart, clip.loopEnd}), after);
        // Points live in the curve map and in the clip's own list, so both are compared with the
        // copy taken before the call.
        QCOMPARE(clip.curvesByOscAddress, untouched.curvesByOscAddress);
        QCOMPARE(clip.points, untouched.points);
    }

    // Rows map elapsed play time to a time on the curve. The start is the in point, and loopCount
    // is the number of extra passes after the first, with 0 for endless.
    void curveTimeAt_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<double>("loopStart");
        QTest::addColumn<double>("loopEnd");
        QTest::addColumn<int>("loopCount");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("expected");

        // In 1, out 4, no loop.
        QTest::newRow("no loop, start at in") << 5.0 << 1.0 << 4.0 << false << 0.0 << 5.0 << 1 << 0.0 << 1.0;
        // 2 seconds after a start at in = 1 gives 3. In the next row 1 + 10 = 11 runs past the out
        // point and is held at 4.
        QTest::newRow("no loop, runs from in") << 5.0 << 1.0 << 4.0 << false << 0.0 << 5.0 << 1 << 2.0 << 3.0;
        QTest::newRow("no loop, stops at out") << 5.0 << 1.0 << 4.0 << false << 0.0 << 5.0 << 1 << 10.0 << 4.0;
        // Negative elapsed time, like elapsed time that is not a number, counts as 0 and gives the
        // in point.
        QTest::newRow("no loop, negative elapsed") << 5.0 << 1.0 << 4.0 << false << 0.0 << 5.0 << 1 << -5.0 << 1.0;
        QTest::newRow("no loop, elapsed not a number") << 5.0 << 1.0 << 4.0 << false << 0.0 << 5.0 << 1 << qQNaN() << 1.0;

        // Loop 1..2 in 0..5, one repetition.
        QTest::newRow("loop, before region") << 5.0 << 0.0 << 5.0 << true << 1.0 << 2.0 << 1 << 0.5 << 0.5;
        QTest::newRow("loop, first pass") << 5.0 << 0.0 << 5.0 << true << 1.0 << 2.0 << 1 << 1.5 << 1.5;
        // The region 1..2 is left for the first time at 2.0. The remaining 0.5 counts from the
        // loop start again, so the result is 1.5.
        QTest::newRow("loop, second pass") << 5.0 << 0.0 << 5.0 << true << 1.0 << 2.0 << 1 << 2.5 << 1.5;
        // One second of lead-in and two passes of one second are over at 3.0. The remaining 0.25
        // plays on from the loop end: 2 + 0.25 = 2.25.
        QTest::newRow("loop over, tail plays") << 5.0 << 0.0 << 5.0 << true << 1.0 << 2.0 << 1 << 3.25 << 2.25;
        QTest::newRow("loop over, at out") << 5.0 << 0.0 << 5.0 << true << 1.0 << 2.0 << 1 << 10.0 << 5.0;
        // Endless loop: 10.5 - 1 = 9.5 seconds since the loop start, of which 0.5 is left after
        // whole passes, so 1 + 0.5 = 1.5.
        QTest::newRow("loop count 0 is endless") << 5.0 << 0.0 << 5.0 << true << 1.0 << 2.0 << 0 << 10.5 << 1.5;
        // The same elapsed time as in the tail row above, but a second repetition lasts until 4.0,
        // so 3.25 is still in the loop at 1 + 0.25.
        QTest::newRow("loop count 2 ends later") << 5.0 << 0.0 << 5.0 << true << 1.0 << 2.0 << 2 << 3.25 << 1.25;
        // The remainder of an infinite time is not a number; the expected answer is the loop
        // start, so that no such value gets out to the caller.
        QTest::newRow("endless, infinite elapsed") << 5.0 << 0.0 << 5.0 << true << 1.0 << 2.0 << 0
                                                    << std::numeric_limits<double>::infinity() << 1.0;

        // Degenerate regions.
        QTest::newRow("empty loop region, runs on") << 5.0 << 0.0 << 5.0 << true << 3.0 << 3.0 << 1 << 4.0 << 4.0;
        // A region of zero length cannot be divided into passes, so it is treated as no loop at
        // all and 7 is held at the out point.
        QTest::newRow("empty loop region, at out") << 5.0 << 0.0 << 5.0 << true << 3.0 << 3.0 << 1 << 7.0 << 5.0;
        QTest::newRow("loop disabled ignores region") << 5.0 << 0.0 << 5.0 << false << 1.0 << 2.0 << 1 << 2.5 << 2.5;
        // A clip without length still yields 0.001 here, although effectiveDuration reports 0 for
        // it.
        QTest::newRow("zero duration") << 0.0 << 0.0 << 0.0 << false << 0.0 << 0.0 << 1 << 3.0 << 0.001;
        QTest::newRow("out beyond duration") << 2.0 << 0.0 << 9.0 << false << 0.0 << 9.0 << 1 << 4.0 << 2.0;
        // An out point before the in point is raised to it, which leaves a range of no length at
        // 3.
        QTest::newRow("out before in") << 5.0 << 3.0 << 1.0 << false << 0.0 << 5.0 << 1 << 1.0 << 3.0;
        // In is cut to the duration first and out is then raised to it, so both end up at 2.
        QTest::newRow("in beyond duration") << 2.0 << 7.0 << 0.0 << false << 0.0 << 0.0 << 1 << 0.0 << 2.0;
        // The loop end is cut to the out point, which makes the region 1..3 with passes of 2
        // seconds. 4.5 - 1 = 3.5 leaves 1.5 after one pass, so 1 + 1.5 = 2.5.
        QTest::newRow("loop end past out") << 5.0 << 0.0 << 3.0 << true << 1.0 << 9.0 << 0 << 4.5 << 2.5;
        // The loop start is raised to the in point, so the region is 2..3 and play begins inside
        // it. 2.5 seconds are two whole passes and 0.5, giving 2.5.
        QTest::newRow("loop start before in") << 5.0 << 2.0 << 5.0 << true << 1.0 << 3.0 << 0 << 2.5 << 2.5;
        // Each bound that is not a number takes its default. The region 0..5 then plays twice, and
        // 7 - 5 = 2 lies in the second pass.
        QTest::newRow("bounds not numbers") << 5.0 << qQNaN() << qQNaN() << true << qQNaN() << qQNaN() << 1
                                            << 7.0 << 2.0; // in 0, out 5, loop 0..5
    }

    void curveTimeAt()
    {
        QFETCH(double, duration);
        QFETCH(double, in);
        QFETCH(double, out);
        QFETCH(bool, loop);
        QFETCH(double, loopStart);
        QFETCH(double, loopEnd);
        QFETCH(int, loopCount);
        QFETCH(double, elapsed);
        QFETCH(double, expected);
        AutomationClip clip;
        clip.duration = duration;
        clip.inPoint = in;
        clip.outPoint = out;
        clip.loopEnabled = loop;
        clip.loopStart = loopStart;
        clip.loopEnd = loopEnd;
        clip.loopCount = loopCount;
        const double curveTime = clip.curveTimeAt(elapsed);
        // An absolute tolerance absorbs rounding from the modulo arithmetic. A result that is not
        // a number fails too, since comparing it with < is false, and the 17 digits in the message
        // show the double in full.
        QVERIFY2(std::fabs(curveTime - expected) < 1e-9,
                 qPrintable(QStringLiteral("got %1").arg(curveTime, 0, 'g', 17)));
    }

    void valueAt_data()
    {
        QTest::addColumn<QList<AutomationPoint>>("points");
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("expected");

        const QList<AutomationPoint> line{pt(0, 0), pt(1, 10)};
        QTest::newRow("empty curve") << QList<AutomationPoint>() << 0.5 << 0.0;
        QTest::newRow("one point before") << QList<AutomationPoint>{pt(2, 0.7)} << 0.0 << 0.7;
        QTest::newRow("one point on") << QList<AutomationPoint>{pt(2, 0.7)} << 2.0 << 0.7;
        QTest::newRow("one point after") << QList<AutomationPoint>{pt(2, 0.7)} << 9.0 << 0.7;
        QTest::newRow("linear middle") << line << 0.5 << 5.0;
        QTest::newRow("linear before first") << line << -1.0 << 0.0;
        QTest::newRow("linear after last") << line << 3.0 << 10.0;
        // The second segment falls from 10 at 1 to 0 at 3. At 2.5 three quarters of it are done,
        // which leaves 2.5.
        QTest::newRow("linear second segment")
            << QList<AutomationPoint>{pt(0, 0), pt(1, 10), pt(3, 0)} << 2.5 << 2.5;
        // The first of the two points at time 1 ends the segment from 0, so halfway to 4 is 2.
        // Ending it at the second point would give 4.
        QTest::newRow("equal times keep both") << QList<AutomationPoint>{pt(0, 0), pt(1, 4), pt(1, 8), pt(2, 8)}
                                               << 0.5 << 2.0;
        // Points this close count as one moment, and the first value stands. Plain interpolation
        // would divide by a span of 1e-13 and land near 5.
        QTest::newRow("times 1e-13 apart give the first value")
            << QList<AutomationPoint>{pt(1.0, 0), pt(1.0 + 1e-13, 10)} << 1.0 + 5e-14 << 0.0;

        // Bézier segments; values from an independent solve of x(s) = t.
        QTest::newRow("out handle, flat") << QList<AutomationPoint>{withOut(pt(0, 0), 0.25, 0), pt(1, 10)}
                                          << 0.5 << 3.9517689049678255;
        // The same handle lifted by 5. Time on the curve depends only on the x offsets, so s stays
        // at about 0.43 and only the value changes, by 3(1 - s)²s × 5, about 2.1.
        QTest::newRow("out handle, raised") << QList<AutomationPoint>{withOut(pt(0, 0), 0.25, 5), pt(1, 10)}
                                            << 0.5 << 6.0482310950321745;
        // A raised handle bends the curve but does not shift its ends: at times 0 and 1 the values
        // of the points themselves come back.
        QTest::newRow("out handle leaves the point") << QList<AutomationPoint>{withOut(pt(0, 0), 0.25, 5), pt(1, 10)}
                                                     << 0.0 << 0.0;
        QTest::newRow("out handle leaves the end") << QList<AutomationPoint>{withOut(pt(0, 0), 0.25, 5), pt(1, 10)}
                                                   << 1.0 << 10.0;
        // The offsets are still stored in the points, but with both handles switched off they must
        // have no effect.
        QTest::newRow("handles disabled, linear")
            << QList<AutomationPoint>{withOut(pt(0, 0), 0.25, 5, false), withIn(pt(1, 10), -0.5, 0, false)}
            << 0.5 << 5.0;
        // Control points at (0.5, 0) and (0.5, 10). x(s) = 0.25 is reached at s of about 0.202,
        // where 10(3s² - 2s³) is about 1.06.
        QTest::newRow("ease in and out")
            << QList<AutomationPoint>{withOut(pt(0, 0), 0.5, 0), withIn(pt(1, 10), -0.5, 0)} << 0.25
            << 1.0589254302501772;
        QTest::newRow("ease in and out, middle")
            << QList<AutomationPoint>{withOut(pt(0, 0), 0.5, 0), withIn(pt(1, 10), -0.5, 0)} << 0.5 << 5.0;
        // With the control points at one and two thirds of the line, x(s) equals s and the Bézier
        // curve is the straight line itself, so 0.3 gives 3.
        QTest::newRow("handles on the line, linear")
            << QList<AutomationPoint>{withOut(pt(0, 0), 1.0 / 3, 10.0 / 3), withIn(pt(1, 10), -1.0 / 3, -10.0 / 3)}
            << 0.3 << 3.0;
        // This is the flat out handle case mirrored in time. At the middle both have to give the
        // same number.
        QTest::newRow("in handle only") << QList<AutomationPoint>{pt(0, 10), withIn(pt(1, 0), -0.25, 0)}
                                        << 0.5 << 3.9517689049678255;
    }

    void valueAt()
    {
        QFETCH(QList<AutomationPoint>, points);
        QFETCH(double, time);
        QFETCH(double, expected);
        const QString key = QStringLiteral("/Audio/Piano_1/Volume/Main");
        AutomationClip clip;
        // curveRef writes straight into the map and leaves the clip's own points empty, so the
        // values below can only come from the curve.
        clip.curveRef(key).points = points;
        clip.parameterId = key;
        const double byKey = clip.valueAt(key, time);
        // The tolerance is wider than in curveTimeAt because a Bézier segment is evaluated by
        // solving x(s) = t numerically.
        QVERIFY2(std::fabs(byKey - expected) < 1e-5, qPrintable(QStringLiteral("got %1").arg(byKey, 0, 'g', 17)));
        QCOMPARE(clip.valueAt(time), byKey);
        // An address without a curve evaluates the primary curve.
        QCOMPARE(clip.valueAt(QStringLiteral("/Audio/Other/Volume/Main"), time), byKey);
    }

    void valueAtPicksTheCurve()
    {
        AutomationClip clip;
        // On this new clip setCurvePoints also makes /B the primary curve. It stays primary
        // although /A, added through curveRef, sorts before it.
        clip.setCurvePoints(QStringLiteral("/B"), {pt(0, 2)});
        clip.curveRef(QStringLiteral("/A")).points = {pt(0, 1)};
        // Asking for the reference is enough to insert a curve, here one without points.
        clip.curveRef(QStringLiteral("/Empty"));
        QCOMPARE(clip.valueAt(QStringLiteral("/A"), 0), 1.0);
        QCOMPARE(clip.valueAt(QStringLiteral("/B"), 0), 2.0);
        QCOMPARE(clip.valueAt(QStringLiteral("/Empty"), 0), 2.0); // no points: the primary curve
        QCOMPARE(clip.valueAt(QString(), 0), 2.0);

        // Own points and primary curve differ: the primary curve counts.
        clip.addPoint(0.5, 99);
        // addPoint changes only the clip's own list, so the 99 has no influence on the value while
        // a primary curve exists.
        QCOMPARE(clip.valueAt(0.5), 2.0);
        QCOMPARE(clip.effectivePoints(), QList<AutomationPoint>{pt(0, 2)});

        // Without a primary curve: own points, then the first curve.
        AutomationClip loose;
        // parameterId is empty here, so there is no primary curve and the order of fallback
        // becomes visible: 7 from the own points, then 8 once they are cleared.
        loose.points = {pt(0, 7)};
        loose.curveRef(QStringLiteral("/Z")).points = {pt(0, 8)};
        QCOMPARE(loose.valueAt(0), 7.0);
        loose.points.clear();
        QCOMPARE(loose.valueAt(0), 8.0);
        loose.parameterId = QStringLiteral("/Z");
        loose.curveRef(QStringLiteral("/Z")).points.clear();
        QVERIFY(loose.effectivePoints().isEmpty()); // the primary curve counts even empty
    }

    void editing()
    {
        AutomationClip clip;
        clip.parameterName = QStringLiteral("Volume");
        // The points are given in the order 2, 0, 1 and have to be stored by time. The clip's own
        // list receives the same sorted points.
        clip.setCurvePoints(QStringLiteral("/B"), {pt(2, 1), pt(0, 0), pt(1, 5)});
        clip.curveRef(QStringLiteral("/B")).displayMode = DisplayDb;
        QCOMPARE(clip.parameterId, QStringLiteral("/B"));
        QCOMPARE(clip.points, (QList<AutomationPoint>{pt(0, 0), pt(1, 5), pt(2, 1)}));

        clip.setCurvePoints(QStringLiteral("/C"), {pt(0, 3)});
        // Giving a curve new points replaces the old ones completely but keeps its display mode,
        // set to DisplayDb above.
        clip.setCurvePoints(QStringLiteral("/B"), {pt(4, 4)});
        QCOMPARE(clip.curve(QStringLiteral("/B")).displayMode, DisplayDb); // kept
        QCOMPARE(clip.curve(QStringLiteral("/B")).oscAddress, QStringLiteral("/B"));
        QCOMPARE(clip.points, QList<AutomationPoint>{pt(4, 4)});

        // curve returns a copy. For an unknown address that is a blank curve with the address
        // filled in, and unlike curveRef the lookup adds nothing to the map.
        const AutomationCurve absent = clip.curve(QStringLiteral("/None"));
        QCOMPARE(absent.oscAddress, QStringLiteral("/None"));
        QVERIFY(absent.points.isEmpty());
        QVERIFY(!clip.curvesByOscAddress.contains(QStringLiteral("/None")));

        // Removing an address that has no curve is allowed and changes nothing.
        clip.removeCurve(QStringLiteral("/None"));
        clip.removeCurve(QStringLiteral("/C")); // not primary
        QCOMPARE(clip.parameterId, QStringLiteral("/B"));
        clip.curveRef(QStringLiteral("/A")).points = {pt(1, 1)};
        // Id and own points move on to /A, the only curve left at this point, while parameterName
        // keeps its old text.
        clip.removeCurve(QStringLiteral("/B")); // primary: the first remaining one follows
        QCOMPARE(clip.parameterId, QStringLiteral("/A"));
        QCOMPARE(clip.parameterName, QStringLiteral("Volume"));
        QCOMPARE(clip.points, QList<AutomationPoint>{pt(1, 1)});
        // With the last curve gone there is nothing to follow, so id, name and own points are all
        // emptied.
        clip.removeCurve(QStringLiteral("/A"));
        QVERIFY(clip.parameterId.isEmpty());
        QVERIFY(clip.parameterName.isEmpty());
        QVERIFY(clip.points.isEmpty());
    }

    // Times are held between 0 and the clip's duration, and one that is not a number becomes 0.
    // With a duration of 0 the only place left is 0.
    void addPoint_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("stored");
        QTest::newRow("inside") << 5.0 << 2.0 << 2.0;
        QTest::newRow("past the end") << 5.0 << 7.0 << 5.0;
        QTest::newRow("negative") << 5.0 << -1.0 << 0.0;
        QTest::newRow("no duration") << 0.0 << 2.0 << 0.0;
        QTest::newRow("not a number") << 5.0 << qQNaN() << 0.0;
    }

    void addPoint()
    {
        QFETCH(double, duration);
        QFETCH(double, time);
        QFETCH(double, stored);
        AutomationClip clip;
        clip.duration = duration;
        clip.points = {pt(1.5, 9)};
        clip.addPoint(time, 0.25);
        QCOMPARE(clip.points.size(), 2);
        // The new point is inserted by time around the existing one at 1.5. Stored at 0 it comes
        // first; stored at 2 or 5 it comes second.
        const AutomationPoint added = clip.points.at(stored < 1.5 ? 0 : 1);
        QCOMPARE(added, pt(stored, 0.25));
        QVERIFY(clip.curvesByOscAddress.isEmpty()); // own points only
    }

    // An out point missing from the JSON follows the duration that was read, so 8 gives 8 and not
    // the default of 5.
    void readDuration_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("outPoint");
        QTest::newRow("durationSec alone") << QByteArray(R"({"durationSec": 8})") << 8.0 << 8.0;
        QTest::newRow("duration wins") << QByteArray(R"({"durationSec": 8, "duration": 3})") << 3.0 << 3.0;
        // The presence of duration decides, not its usefulness. 0 is unusable and gives the
        // default 5, and durationSec is not consulted; the null row expects the same.
        QTest::newRow("duration 0") << QByteArray(R"({"duration": 0, "durationSec": 8})") << 5.0 << 5.0;
        QTest::newRow("negative") << QByteArray(R"({"duration": -2})") << 5.0 << 5.0;
        QTest::newRow("text") << QByteArray(R"({"duration": "8"})") << 5.0 << 5.0;
        QTest::newRow("null") << QByteArray(R"({"duration": null, "durationSec": 8})") << 5.0 << 5.0;
        QTest::newRow("missing") << QByteArray(R"({})") << 5.0 << 5.0;
        QTest::newRow("out kept") << QByteArray(R"({"duration": 8, "outPoint": 6})") << 8.0 << 6.0;
    }

    void readDuration()
    {
        QFETCH(QByteArray, json);
        const AutomationClip clip = AutomationClip::fromJson(parse(json.constData()));
        QTEST(clip.duration, "duration");
        QTEST(clip.outPoint, "outPoint");
    }

    // The values depend on each other in a fixed order: in is held within the duration, out
    // between in and the duration, and the loop bounds within in and out. Missing values take the
    // nearest bound already settled.
    void readNormalises_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<double>>("expected"); // in, out, loop start, loop end
        QTest::addColumn<int>("loopCount");
        QTest::newRow("defaults follow the read values")
            << QByteArray(R"({"duration": 8, "inPoint": 2})") << QList<double>{2, 8, 2, 8} << 1;
        // In is cut from 6 to 4, which leaves no room behind it, so out and both loop bounds also
        // end at 4.
        QTest::newRow("in past duration")
            << QByteArray(R"({"duration": 4, "inPoint": 6})") << QList<double>{4, 4, 4, 4} << 1;
        // A negative out or loop end is replaced by its default, the far end at 4. A negative in
        // or loop start becomes 0.
        QTest::newRow("negative out and loop")
            << QByteArray(R"({"duration": 4, "inPoint": -1, "outPoint": -1, "loopStart": -1, "loopEnd": -1})")
            << QList<double>{0, 4, 0, 4} << 1;
        QTest::newRow("out before in")
            << QByteArray(R"({"duration": 4, "inPoint": 3, "outPoint": 1})") << QList<double>{3, 3, 3, 3} << 1;
        QTest::newRow("loop outside in and out")
            << QByteArray(R"({"duration": 9, "inPoint": 2, "outPoint": 6, "loopStart": 1, "loopEnd": 7})")
            << QList<double>{2, 6, 2, 6} << 1;
        // The loop end is raised to the start, and the start is not lowered. The result is an
        // empty region at 3, which curveTimeAt plays as no loop.
        QTest::newRow("loop end before start")
            << QByteArray(R"({"loopStart": 3, "loopEnd": 2})") << QList<double>{0, 5, 3, 3} << 1;
        QTest::newRow("loop count 0 stays endless") << QByteArray(R"({"loopCount": 0})") << QList<double>{0, 5, 0, 5} << 0;
        QTest::newRow("negative loop count") << QByteArray(R"({"loopCount": -2})") << QList<double>{0, 5, 0, 5} << 1;
        // A fraction is neither cut nor rounded to 2 but rejected as a whole, like negative
        // numbers and text. 0 is valid and has to stay 0.
        QTest::newRow("fractional loop count") << QByteArray(R"({"loopCount": 2.5})") << QList<double>{0, 5, 0, 5} << 1;
        QTest::newRow("loop count as text") << QByteArray(R"({"loopCount": "3"})") << QList<double>{0, 5, 0, 5} << 1;
        QTest::newRow("numbers as text")
            << QByteArray(R"({"inPoint": "2", "outPoint": "3", "loopStart": true, "loopEnd": []})")
            << QList<double>{0, 5, 0, 5} << 1;
    }

    void readNormalises()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<double>, expected);
        const AutomationClip clip = AutomationClip::fromJson(parse(json.constData()));
        QCOMPARE((QList<double>{clip.inPoint, clip.outPoint, clip.loopStart, clip.loopEnd}), expected);
        QTEST(clip.loopCount, "loopCount");
    }

    void readFields()
    {
        // The flags here are the opposite of their defaults, so a reader that skipped them would
        // be noticed.
        const AutomationClip clip = AutomationClip::fromJson(parse(R"({
            "parameterId": "/Audio/Piano_1/Volume/Main", "parameterName": "Volume",
            "ownerId": "4f1c", "ownerName": "Piano 1", "active": false, "loopEnabled": true})"));
        QCOMPARE(clip.parameterName, QStringLiteral("Volume"));
        QCOMPARE(clip.ownerId, QStringLiteral("4f1c"));
        QCOMPARE(clip.ownerName, QStringLiteral("Piano 1"));
        QVERIFY(!clip.active);
        QVERIFY(clip.loopEnabled);
        QVERIFY(clip.curvesByOscAddress.isEmpty()); // an id alone makes no curve

        // Values of the wrong type give the default instead of being converted: "no" leaves active
        // on, and the number 1 does not switch the loop on.
        const AutomationClip wrong = AutomationClip::fromJson(parse(R"({
            "parameterId": 3, "parameterName": null, "active": "no", "loopEnabled": 1})"));
        QVERIFY(wrong.parameterId.isEmpty());
        QVERIFY(wrong.parameterName.isEmpty());
        QVERIFY(wrong.active);
        QVERIFY(!wrong.loopEnabled);
    }

    void readDisplayMode_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<int>("expected");
        // The bytes are pieces of JSON, quotes included, so the text "2" and the number 2 are
        // different rows. The number selects DisplayDb and the text falls back to DisplayAbsolute.
        QTest::newRow("db") << QByteArray(R"("db")") << int(DisplayDb);
        QTest::newRow("DB") << QByteArray(R"("DB")") << int(DisplayDb);
        QTest::newRow("2") << QByteArray("2") << int(DisplayDb);
        QTest::newRow("Percent") << QByteArray(R"("Percent")") << int(DisplayPercent);
        QTest::newRow("1") << QByteArray("1") << int(DisplayPercent);
        QTest::newRow("absolute") << QByteArray(R"("absolute")") << int(DisplayAbsolute);
        QTest::newRow("unknown text") << QByteArray(R"("decibel")") << int(DisplayAbsolute);
        QTest::newRow("text 2") << QByteArray(R"("2")") << int(DisplayAbsolute);
        QTest::newRow("7") << QByteArray("7") << int(DisplayAbsolute);
        QTest::newRow("2.5") << QByteArray("2.5") << int(DisplayAbsolute);
        QTest::newRow("null") << QByteArray("null") << int(DisplayAbsolute);
    }

    void readDisplayMode()
    {
        QFETCH(QByteArray, mode);
        QFETCH(int, expected);
        // The point is needed for the second half of the test: toJson leaves out curves without
        // points, and the display mode would be lost with the curve.
        const QByteArray json = R"({"curvesByOscAddress": {"/A": {"displayMode": )" + mode
                                + R"(, "points": [{"timeSec": 1, "value": 2}]}}})";
        const AutomationClip clip = AutomationClip::fromJson(parse(json.constData()));
        QCOMPARE(int(clip.curve(QStringLiteral("/A")).displayMode), expected);
        // And it survives a save.
        const AutomationClip again = AutomationClip::fromJson(throughText(clip.toJson()));
        QCOMPARE(int(again.curve(QStringLiteral("/A")).displayMode), expected);
    }

    // Covers how the points array, parameterId and the curves are merged into one primary curve.
    // In every row the own points end up equal to that curve.
    void readPrimary_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("parameterId");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<double>("primaryValue"); // value of the primary curve's single point
        QTest::addColumn<double>("ownValue");     // value of the single own point

        QTest::newRow("points alone go to /Automation/Default")
            << QByteArray(R"({"parameterId": "", "points": [{"timeSec": 0, "value": 3}]})")
            << "/Automation/Default" << QStringList{"/Automation/Default"} << 3.0 << 3.0;
        QTest::newRow("points go to the id's curve")
            << QByteArray(R"({"parameterId": "/P", "points": [{"value": 3}]})")
            << "/P" << QStringList{"/P"} << 3.0 << 3.0;
        // Both places hold points for /P, and the top-level array wins: 3 replaces 9.
        QTest::newRow("points replace the id's curve")
            << QByteArray(R"({"parameterId": "/P", "points": [{"value": 3}],
                              "curvesByOscAddress": {"/P": {"points": [{"value": 9}]}}})")
            << "/P" << QStringList{"/P"} << 3.0 << 3.0;
        // Without an id the first curve in key order takes the points, so /A changes from 8 to 3
        // and becomes primary. The order in the file, with /B first, does not matter.
        QTest::newRow("points go to the first curve without an id")
            << QByteArray(R"({"points": [{"value": 3}],
                              "curvesByOscAddress": {"/B": {"points": [{"value": 9}]},
                                                     "/A": {"points": [{"value": 8}]}}})")
            << "/A" << QStringList{"/A", "/B"} << 3.0 << 3.0;
        // Keys are ordered by character code, where capitals come before small letters, so /B is
        // the first curve.
        QTest::newRow("first curve becomes primary")
            << QByteArray(R"({"curvesByOscAddress": {"/b": {"points": [{"value": 9}]},
                                                     "/B": {"points": [{"value": 8}]}}})")
            << "/B" << QStringList{"/B", "/b"} << 8.0 << 8.0;
        QTest::newRow("curve's own address wins over the member name")
            << QByteArray(R"({"curvesByOscAddress": {"/X": {"oscAddress": "/Y", "points": [{"value": 9}]}}})")
            << "/Y" << QStringList{"/Y"} << 9.0 << 9.0;
        // Both members claim /Y. They are read in key order, /1 before /2, so the value 2 remains.
        QTest::newRow("later member with the same address replaces")
            << QByteArray(R"({"curvesByOscAddress": {"/1": {"oscAddress": "/Y", "points": [{"value": 1}]},
                                                     "/2": {"oscAddress": "/Y", "points": [{"value": 2}]}}})")
            << "/Y" << QStringList{"/Y"} << 2.0 << 2.0;
        // Not-a-number in the value columns tells the test to expect empty lists instead of a
        // point.
        QTest::newRow("non-object member reads as an empty curve")
            << QByteArray(R"({"parameterId": "/P", "curvesByOscAddress": {"/P": 4}})")
            << "/P" << QStringList{"/P"} << qQNaN() << qQNaN();
        // Only an array counts as points; the object is ignored and does not empty the curve.
        QTest::newRow("points not an array keep the curve")
            << QByteArray(R"({"parameterId": "/P", "points": {"value": 3},
                              "curvesByOscAddress": {"/P": {"points": [{"value": 9}]}}})")
            << "/P" << QStringList{"/P"} << 9.0 << 9.0;
    }

    void readPrimary()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, parameterId);
        QFETCH(QStringList, keys);
        QFETCH(double, primaryValue);
        QFETCH(double, ownValue);
        const AutomationClip clip = AutomationClip::fromJson(parse(json.constData()));
        QCOMPARE(clip.parameterId, parameterId);
        QCOMPARE(clip.curvesByOscAddress.keys(), keys);
        // Each curve repeats its map key in oscAddress, and both must agree, also where the file
        // used a different member name.
        for (auto it = clip.curvesByOscAddress.cbegin(); it != clip.curvesByOscAddress.cend(); ++it)
            QCOMPARE(it->oscAddress, it.key());
        const QList<AutomationPoint> primary = clip.curve(parameterId).points;
        // isnan is required because not-a-number is unequal even to itself. The early return also
        // keeps first() below from being called on an empty list.
        if (std::isnan(primaryValue)) {
            QVERIFY(primary.isEmpty());
            QVERIFY(clip.points.isEmpty());
            return;
        }
        QCOMPARE(primary.size(), 1);
        QCOMPARE(primary.first().value, primaryValue);
        QCOMPARE(clip.points.size(), 1);
        QCOMPARE(clip.points.first().value, ownValue);
    }

    void invalidPointsAreSkipped_data()
    {
        QTest::addColumn<QJsonValue>("entry");
        QTest::newRow("number") << QJsonValue(4);
        QTest::newRow("text") << QJsonValue(QStringLiteral("0.5"));
        QTest::newRow("null") << QJsonValue();
        QTest::newRow("array") << QJsonValue(QJsonArray{1, 2});
        QTest::newRow("value not a number") << QJsonValue(QJsonObject{{"timeSec", 1.5}, {"value", qQNaN()}});
        QTest::newRow("time infinite")
            << QJsonValue(QJsonObject{{"timeSec", std::numeric_limits<double>::infinity()}, {"value", 1}});
        // One infinite handle offset is enough to drop the whole point. The missing value is not
        // the cause, since a missing number reads as its default.
        QTest::newRow("handle infinite")
            << QJsonValue(QJsonObject{{"timeSec", 1.5}, {"handleOutY", -std::numeric_limits<double>::infinity()}});
    }

    void invalidPointsAreSkipped()
    {
        QFETCH(QJsonValue, entry);
        // The bad entry sits between two good ones given in reverse order. The result shows that
        // both neighbours survive and are sorted by time.
        const QJsonArray array{QJsonObject{{"timeSec", 2}, {"value", 0.2}}, entry,
                               QJsonObject{{"timeSec", 1}, {"value", 0.1}}};

        // Each call covers exactly one warning, and one that does not arrive fails the test. The
        // announcement therefore fixes the number of log lines as well as their text.
        QTest::ignoreMessage(QtWarningMsg, kSkipLine);
        const QList<AutomationPoint> points = automationPointsFromJson(array);
        QCOMPARE(points, (QList<AutomationPoint>{pt(1, 0.1), pt(2, 0.2)}));

        // The same inside a clip, in its own points and in a curve: one line each.
        QJsonObject curve{{"points", array}};
        // The array appears at the top level, from where it goes to /P, and inside /Q. It is
        // parsed twice and logs twice; filling the own points must not add a third line.
        QJsonObject json{{"parameterId", "/P"},
                         {"curvesByOscAddress", QJsonObject{{"/Q", curve}}},
                         {"points", array}};
        QTest::ignoreMessage(QtWarningMsg, kSkipLine);
        QTest::ignoreMessage(QtWarningMsg, kSkipLine);
        const AutomationClip clip = AutomationClip::fromJson(json);
        QCOMPARE(clip.curve(QStringLiteral("/P")).points, points);
        QCOMPARE(clip.curve(QStringLiteral("/Q")).points, points);
        QCOMPARE(clip.points, points);
    }

    void pointFields()
    {
        // A number field holding text reads as its default, not as an error.
        const QList<AutomationPoint> read = automationPointsFromJson(QJsonArray{
            QJsonObject{{"timeSec", "1"}, {"value", "abc"}, {"handleInX", true}, {"handleOutX", QJsonValue()},
                        {"handleInEnabled", 1}, {"handleOutEnabled", true}},
            QJsonObject{{"timeSec", 1}}});
        // The expected first point has time 0 and value 0: text, true and null in its number
        // fields all read as 0, and the number 1 does not enable a handle. Only handleOutEnabled
        // holds a real boolean.
        AutomationPoint outOn;
        outOn.handleOutEnabled = true;
        QCOMPARE(read, (QList<AutomationPoint>{outOn, pt(1, 0)}));

        // Every field of the point is set explicitly, so a field lost on the way through the text
        // would make the points differ.
        AutomationPoint full = withIn(withOut(pt(1.25, -3.5), 0.75, 2, true), -0.5, 1, true);
        const QJsonObject json = automationPointToJson(full);
        // QJsonObject returns its keys sorted, so the expected list is alphabetical and
        // independent of the order of writing.
        QCOMPARE(json.keys(), (QStringList{"handleInEnabled", "handleInX", "handleInY", "handleOutEnabled",
                                           "handleOutX", "handleOutY", "timeSec", "value"}));
        QCOMPARE(automationPointsFromJson(QJsonArray{throughText(json)}), QList<AutomationPoint>{full});

        double out = 42;
        // A missing key is not an error: the fallback 7 replaces the 42 and the call succeeds.
        QVERIFY(readFiniteJsonDouble(QJsonObject{}, QStringLiteral("k"), 7, out));
        QCOMPARE(out, 7.0);
        QVERIFY(!readFiniteJsonDouble(QJsonObject{{"k", qQNaN()}}, QStringLiteral("k"), 7, out));
        QCOMPARE(out, 7.0); // untouched
        // The fallback has to be finite as well. An infinite one makes the call fail and leaves
        // the output at 7.
        QVERIFY(!readFiniteJsonDouble(QJsonObject{}, QStringLiteral("k"), qInf(), out));
        QCOMPARE(out, 7.0);
    }

    void writeJson()
    {
        AutomationClip clip;
        clip.parameterId = QStringLiteral("/A");
        clip.curveRef(QStringLiteral("/A")).points = {pt(0, 1)};
        clip.curveRef(QStringLiteral("/A")).displayMode = DisplayPercent;
        // The display mode alone does not earn the curve a place in the file.
        clip.curveRef(QStringLiteral("/Empty")).displayMode = DisplayDb;
        clip.points = {pt(0, 5), pt(1, 6)}; // differs: the primary curve is written
        clip.loopCount = 3;
        const QJsonObject json = clip.toJson();
        QCOMPARE(json.keys(), (QStringList{"active", "curvesByOscAddress", "duration", "inPoint", "loopCount",
                                           "loopEnabled", "loopEnd", "loopStart", "outPoint", "ownerId",
                                           "ownerName", "parameterId", "parameterName", "points"}));
        QVERIFY(json.value("loopCount").isDouble());
        // The written array holds the value 1 of curve /A, not the 5 and 6 of the clip's own list.
        // This is why editing code has to keep the two in step.
        QCOMPARE(json.value("points").toArray(), QJsonArray{automationPointToJson(pt(0, 1))});
        const QJsonObject curves = json.value("curvesByOscAddress").toObject();
        QCOMPARE(curves.keys(), QStringList{"/A"}); // a curve without points is not written
        // Comparing whole objects also excludes additional members, and it fixes that the mode is
        // written as text and not as a number.
        QCOMPARE(curves.value("/A").toObject(),
                 (QJsonObject{{"oscAddress", "/A"}, {"displayMode", "percent"},
                              {"points", QJsonArray{automationPointToJson(pt(0, 1))}}}));
    }

    void roundTrip()
    {
        // Records as the editors and the recorder leave them: save, load, same record.
        QList<AutomationClip> records;
        records << AutomationClip();

        AutomationClip full;
        full.parameterName = QStringLiteral("Volume");
        full.ownerId = QStringLiteral("0d9e5c6a-1b2c-4d3e-8f90-a1b2c3d4e5f6");
        full.ownerName = QStringLiteral("Piano 1");
        // This number, like 1.0 / 3 and the value 1e-300 below, would come back changed if the
        // text form dropped digits.
        full.duration = 12.345678901234567;
        full.active = false;
        full.loopEnabled = true;
        // 0 means endless and has to survive as 0, not turn into the default of 1.
        full.loopCount = 0;
        full.inPoint = 0.1;
        full.outPoint = 11.9;
        full.loopStart = 1.0 / 3;
        full.loopEnd = 7.25;
        full.setCurvePoints(QStringLiteral("/Audio/Piano_1/Send/Main"),
                            {withIn(withOut(pt(0, 0.1), 0.3, -0.2), -0.1, 0.05), pt(0.1 + 1e-9, 1e-300)});
        full.curveRef(QStringLiteral("/Audio/Piano_1/Send/Main")).displayMode = DisplayDb;
        full.setCurvePoints(QStringLiteral("/Audio/Piano_1/Volume/Main"), {pt(3, 0.5), pt(1, 1.0), pt(2, 0.0)});
        full.curveRef(QStringLiteral("/Audio/Piano_1/Volume/Main")).displayMode = DisplayPercent;
        // The address contains a non-ASCII letter, so the key has to pass through the UTF-8 bytes
        // intact.
        full.setCurvePoints(QStringLiteral("/Lumière/Face/Intensity/Main"), {pt(5, 255)});
        full.parameterId = QStringLiteral("/Audio/Piano_1/Volume/Main");
        // The id was set by hand, so the own points must be copied from that curve. toJson writes
        // the primary curve and loading fills the own points from it; without this line the loaded
        // record would differ.
        full.points = full.curve(full.parameterId).points;
        records << full;

        AutomationClip equalTimes;
        // Two identical points at time 1 must both be kept; neither sorting nor loading may merge
        // them.
        equalTimes.setCurvePoints(QStringLiteral("/X"), {pt(1, 1), pt(1, 1), pt(2, -1)});
        records << equalTimes;

        for (const AutomationClip &record : records) {
            const AutomationClip loaded = AutomationClip::fromJson(throughText(record.toJson()));
            QCOMPARE(loaded, record);
            QCOMPARE(loaded.toJson(), record.toJson());
        }

        // Whatever was read, a save and a load give it back unchanged.
        QTest::ignoreMessage(QtWarningMsg, kSkipLine);
        // In becomes 4, the negative loop end 4 and the loop count 1, and the entry 5 causes the
        // one announced warning. Without an id the remaining point goes to /F, the first curve by
        // key.
        const AutomationClip messy = AutomationClip::fromJson(parse(R"({
            "durationSec": 4, "inPoint": 9, "loopEnd": -1, "loopCount": -7, "points": [{"value": 2}, 5],
            "curvesByOscAddress": {"/Z": {}, "/F": {"displayMode": 1, "points": [{"timeSec": 3}]}}})"));
        // The JSON is compared, not the records, because the empty curve /Z is read once but not
        // written again. The second load has to be silent, as only one warning was announced.
        QCOMPARE(AutomationClip::fromJson(throughText(messy.toJson())).toJson(), messy.toJson());
        QVERIFY(!AutomationClip::fromJson(messy.toJson()).curvesByOscAddress.contains(QStringLiteral("/Z")));
    }

    void standInFilesLoad_data()
    {
        // "automation" objects as the earlier record wrote them: every key,
        // points and curves passed through as read.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("parameterId");
        QTest::addColumn<int>("pointCount");
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("curveCount");
        QTest::newRow("fresh cell") << QByteArray(R"({"active": true, "curvesByOscAddress": {}, "duration": 5,
            "inPoint": 0, "loopCount": 1, "loopEnabled": false, "loopEnd": 5, "loopStart": 0, "outPoint": 5,
            "ownerId": "", "ownerName": "", "parameterId": "", "parameterName": "", "points": []})")
                                    << QString() << 0 << 5.0 << 0;
        // The id has no curve in the file, so reading creates one from the points. The duration of
        // 12 does not pull the stored out point along; it remains a valid 5.
        QTest::newRow("id and bare points") << QByteArray(R"({"active": true, "curvesByOscAddress": {},
            "duration": 12, "inPoint": 0, "loopCount": 1, "loopEnabled": true, "loopEnd": 5, "loopStart": 0,
            "outPoint": 5, "ownerId": "", "ownerName": "", "parameterId": "/track/2/pan/0", "parameterName": "",
            "points": [{"timeSec": 0, "value": 0.5}]})")
                                            << QStringLiteral("/track/2/pan/0") << 1 << 12.0 << 1;
        // The difference from readFields is the array: points is present though empty, and that is
        // enough to create the curve for the id. Without the key no curve appears.
        QTest::newRow("id set, no points") << QByteArray(R"({"active": true, "curvesByOscAddress": {},
            "duration": 5, "inPoint": 0, "loopCount": 1, "loopEnabled": false, "loopEnd": 5, "loopStart": 0,
            "outPoint": 5, "ownerId": "", "ownerName": "", "parameterId": "/track/1/volume/0",
            "parameterName": "", "points": []})")
                                           << QStringLiteral("/track/1/volume/0") << 0 << 5.0 << 1; // an empty curve for the id
    }

    void standInFilesLoad()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, parameterId);
        QFETCH(int, pointCount);
        QFETCH(double, duration);

        // A newly made cell supplies the other keys that save writes; only its automation object
        // is then replaced by the row's.
        ClipAutom fresh;
        QJsonObject saved;
        fresh.save(saved);
        saved.insert(QStringLiteral("automation"), parse(json.constData()));

        ClipAutom cell;
        // load reports through the string it returns, and an empty one is expected for each of
        // these rows.
        QCOMPARE(cell.load(saved), QString());
        const AutomationClip clip = cell.automationClip();
        QCOMPARE(clip.parameterId, parameterId);
        QCOMPARE(clip.duration, duration);
        QCOMPARE(clip.points.size(), pointCount);
        QCOMPARE(clip.effectivePoints().size(), pointCount);
        // QTEST needs the same type as the column, which is int, while size() returns a wider
        // integer.
        QTEST(int(clip.curvesByOscAddress.size()), "curveCount");

        // Saved again, it loads to the same record.
        QJsonObject again;
        // The second trip goes through text as well, and the two records are compared as a whole,
        // so normalising a loaded record again must not change it.
        cell.save(again);
        ClipAutom reloaded;
        QCOMPARE(reloaded.load(throughText(again)), QString());
        QCOMPARE(reloaded.automationClip(), clip);
    }
};

// The .moc include below has to come after the class: a class with Q_OBJECT defined in a .cpp file
// gets its meta-object code from there, and QtTest finds the slots through it.
ORV_TEST_MAIN(TestAutomationClip)
#include "tst_automationclip.moc"
