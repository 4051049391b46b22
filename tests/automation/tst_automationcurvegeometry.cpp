/*
 * Checks the arithmetic behind an automation curve editor: values to display units and text, times
 * and values to pixels and back, hit testing, repaint areas, clip normalisation and paste
 * planning. Most slots come in pairs, where a _data function fills a table and the slot of the
 * same name fetches one row at a time and compares it with the free functions. Drawing tests build
 * an AutomationClip first, then make a CurveView from it on one fixed canvas, so expected pixels
 * can be worked out by hand. The tests share constants and helpers but no mutable state, so each
 * slot can run alone and in any order.
 */
#include "OrvTest.h"

#include "automation/AutomationCurveGeometry.h"
#include "control/AutomationParameter.h"

#include <cmath>
#include <limits>

namespace {

// Plain int copies of the kinds, since the limits carry the kind as an int.
constexpr int kFloat = AutomationParameter::FloatValue;
constexpr int kInt = AutomationParameter::IntValue;
constexpr int kBool = AutomationParameter::BoolValue;
constexpr int kEnum = AutomationParameter::EnumValue;

// Builds limits for a parameter that exists, which is what the leading true says. A default
// CurveValueLimits() stands for no parameter in the rows below and behaves as a float from 0 to 1.
CurveValueLimits limits(int kind, double minimum, double maximum)
{
    return CurveValueLimits{true, kind, minimum, maximum};
}

// Sets time and value only. The handle fields keep their defaults, so a test that depends on
// handles must set them itself.
AutomationPoint point(double t, double v)
{
    AutomationPoint p;
    p.timeSec = t;
    p.value = v;
    return p;
}

// Reduces points to their times, so order can be compared without also fixing the values and
// handles.
QList<double> timesOf(const QList<AutomationPoint> &points)
{
    QList<double> times;
    for (const AutomationPoint &p : points)
        times << p.timeSec;
    return times;
}

// A 400 x 300 canvas: the plot spans x 56..384 and y 14..272.
const QRectF kCanvas(0, 0, 400, 300);

} // namespace

// QTest columns and QFETCH move values through QVariant, which needs these types registered. The
// macro has to stand at global scope and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(AutomationPoint)
Q_DECLARE_METATYPE(CurveValueLimits)

// The curve editor's arithmetic: units, limits, pixels, hits and pasting.
class TestAutomationCurveGeometry : public QObject
{
    Q_OBJECT

private slots:
    // The mode travels as an int column and the slot casts it back. QTest checks each streamed
    // value against its column's type at run time, so the int() casts and the decimal points in
    // the rows are required.
    void displayValues_data()
    {
        QTest::addColumn<CurveValueLimits>("value");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("parameter");
        QTest::addColumn<double>("display");

        const CurveValueLimits fader = limits(kFloat, 0.0, 1.0);
        const CurveValueLimits gain = limits(kFloat, -24.0, 12.0);
        QTest::newRow("percent at minimum") << gain << int(DisplayPercent) << -24.0 << 0.0;
        QTest::newRow("percent at maximum") << gain << int(DisplayPercent) << 12.0 << 100.0;
        // The share of the range counts, not the raw value: -15 lies 9 above -24 in a range of 36,
        // which is 25 percent.
        QTest::newRow("percent at a quarter") << gain << int(DisplayPercent) << -15.0 << 25.0;
        QTest::newRow("dB at maximum") << fader << int(DisplayDb) << 1.0 << 0.0;
        // The logarithm of a zero share has no finite value, so the scale ends at a floor of -100
        // dB.
        QTest::newRow("dB at minimum") << fader << int(DisplayDb) << 0.0 << -100.0;
        QTest::newRow("dB at midpoint") << fader << int(DisplayDb) << 0.5 << 20.0 * std::log10(0.5);
        QTest::newRow("dB above maximum") << fader << int(DisplayDb) << 1.5 << 0.0;
        // Decibels are taken from the position within the range, even when the minimum is
        // negative: -6 is 18 of 36 above -24, a share of 0.5, so about -6.02 dB.
        QTest::newRow("dB of a shifted range") << gain << int(DisplayDb) << -6.0 << 20.0 * std::log10(0.5);
        QTest::newRow("absolute keeps the value") << gain << int(DisplayAbsolute) << -7.25 << -7.25;
    }
    void displayValues()
    {
        QFETCH(CurveValueLimits, value);
        QFETCH(int, mode);
        QFETCH(double, parameter);
        QFETCH(double, display);
        const auto m = AutomationDisplayMode(mode);
        // An absolute tolerance is used because several expected values are 0, where the relative
        // comparison QCOMPARE makes for doubles leaves no room for rounding.
        QVERIFY2(std::abs(toDisplayValue(value, m, parameter) - display) < 1e-9,
                 qPrintable(QString::number(toDisplayValue(value, m, parameter))));
        // The way back is checked only where it is unique. A parameter of 1.5 shows as 0 dB, which
        // converts back to the maximum 1.0, and the -100 dB floor has its own row in
        // displayValuesAreLimited_data.
        if (parameter >= value.minimum && parameter <= value.maximum && display > -100.0)
            QVERIFY(std::abs(fromDisplayValue(value, m, display) - parameter) < 1e-9);
    }

    void midpointShowsAboutMinusSixDb()
    {
        // The leading :: is needed because this class has a slot named formatValue, which would
        // hide the free function. The same holds for clampValue, changedArea and pointsReaching.
        QCOMPARE(::formatValue(limits(kFloat, 0.0, 1.0), DisplayDb, 0.5), QStringLiteral("-6.0 dB"));
        QCOMPARE(::formatValue(limits(kFloat, 0.0, 1.0), DisplayPercent, 0.5), QStringLiteral("50.0%"));
    }

    // The label at mid-height names the value drawn there.
    void axisMiddleLabel()
    {
        const CurveValueLimits volume = limits(kFloat, 0.0, 1.0);
        // The dB axis is linear in decibels from -100 to 0, so its middle is -50 dB. That is a
        // parameter value of about 0.00316, far from the 0.5 that the percent axis has there.
        QCOMPARE(::formatValue(volume, DisplayDb, axisMiddleValue(volume, DisplayDb)), QStringLiteral("-50.0 dB"));
        QCOMPARE(::formatValue(volume, DisplayPercent, axisMiddleValue(volume, DisplayPercent)),
                 QStringLiteral("50.0%"));
        const CurveValueLimits pan = limits(kFloat, -1.0, 1.0);
        QCOMPARE(axisMiddleValue(pan, DisplayAbsolute), 0.0);
    }

    // Display values outside their range land on the parameter's limits.
    void displayValuesAreLimited_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("display");
        QTest::addColumn<double>("parameter");
        // The slot uses a range of 0 to 10, so a result limited in display units, such as 100 or
        // 1, cannot pass for one limited in parameter units.
        QTest::newRow("percent above 100") << int(DisplayPercent) << 150.0 << 10.0;
        QTest::newRow("percent below 0") << int(DisplayPercent) << -5.0 << 0.0;
        QTest::newRow("dB above 0") << int(DisplayDb) << 3.0 << 10.0;
        // The floor maps to exactly the minimum. The bare power formula would give a share of
        // 0.00001, or 0.0001 in this range, and the parameter could never be brought back to 0
        // through dB.
        QTest::newRow("dB at -100") << int(DisplayDb) << -100.0 << 0.0;
        QTest::newRow("dB below -100") << int(DisplayDb) << -140.0 << 0.0;
    }
    void displayValuesAreLimited()
    {
        QFETCH(int, mode);
        QFETCH(double, display);
        QFETCH(double, parameter);
        QCOMPARE(fromDisplayValue(limits(kFloat, 0.0, 10.0), AutomationDisplayMode(mode), display), parameter);
    }

    void clampValue_data()
    {
        QTest::addColumn<CurveValueLimits>("value");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        // Without a parameter the value is held to 0..1 and is not rounded, as the 0.4567 row
        // shows.
        QTest::newRow("no parameter, above") << CurveValueLimits() << 1.7 << 1.0;
        QTest::newRow("no parameter, below") << CurveValueLimits() << -0.2 << 0.0;
        QTest::newRow("no parameter, inside") << CurveValueLimits() << 0.4567 << 0.4567;
        QTest::newRow("bool below half") << limits(kBool, 0, 1) << 0.49 << 0.0;
        QTest::newRow("bool at half") << limits(kBool, 0, 1) << 0.5 << 1.0;
        // A bool yields 0 or 1 whatever its declared range: 7.0 is at least one half, so it
        // becomes 1, not 7 or 10.
        QTest::newRow("bool ignores a wide range") << limits(kBool, 0, 10) << 7.0 << 1.0;
        QTest::newRow("int half up") << limits(kInt, -10, 10) << 2.5 << 3.0;
        // Halves go away from zero on both sides. Rounding by adding 0.5 and taking the floor
        // would turn -2.5 into -2.
        QTest::newRow("int half away from zero") << limits(kInt, -10, 10) << -2.5 << -3.0;
        QTest::newRow("enum rounds") << limits(kEnum, 0, 4) << 1.4 << 1.0;
        QTest::newRow("float keeps") << limits(kFloat, -24, 12) << -12.3 << -12.3;
        QTest::newRow("float above") << limits(kFloat, -24, 12) << 20.0 << 12.0;
        // Every ordered comparison with NaN is false, so a plain pair of limit checks may let it
        // through. The expected result is the minimum, which keeps later pixel arithmetic finite.
        QTest::newRow("not a number gives the minimum") << limits(kFloat, -24, 12)
                                                        << std::numeric_limits<double>::quiet_NaN() << -24.0;
    }
    void clampValue()
    {
        QFETCH(CurveValueLimits, value);
        QFETCH(double, in);
        QFETCH(double, out);
        QCOMPARE(::clampValue(value, in), out);
    }

    void formatValue_data()
    {
        QTest::addColumn<CurveValueLimits>("value");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("in");
        QTest::addColumn<QString>("text");
        // The text column is a QString, and QTest converts the string literals streamed into it.
        QTest::newRow("no parameter: 3 decimals") << CurveValueLimits() << int(DisplayAbsolute) << 0.5 << "0.500";
        QTest::newRow("float") << limits(kFloat, -24, 12) << int(DisplayAbsolute) << -3.14159 << "-3.142";
        // Whole-number kinds are rounded the same way as in clampValue, halves away from zero, so
        // 3.5 reads "4" and -2.5 reads "-3". The label then agrees with the value that would be
        // stored.
        QTest::newRow("int rounds") << limits(kInt, 0, 10) << int(DisplayAbsolute) << 3.5 << "4";
        QTest::newRow("bool") << limits(kBool, 0, 1) << int(DisplayAbsolute) << 1.0 << "1";
        QTest::newRow("enum away from zero") << limits(kEnum, -4, 4) << int(DisplayAbsolute) << -2.5 << "-3";
        QTest::newRow("percent") << limits(kFloat, 0, 255) << int(DisplayPercent) << 255.0 << "100.0%";
        QTest::newRow("dB") << limits(kFloat, 0, 1) << int(DisplayDb) << 0.0 << "-100.0 dB";
    }
    void formatValue()
    {
        QFETCH(CurveValueLimits, value);
        QFETCH(int, mode);
        QFETCH(double, in);
        QFETCH(QString, text);
        QCOMPARE(::formatValue(value, AutomationDisplayMode(mode), in), text);
    }

    // Decibels need both a float kind and an address containing "volume" or "gain" in any letter
    // case. Percent is open to float and int parameters; absolute is open to every row.
    void displayModes_data()
    {
        QTest::addColumn<CurveValueLimits>("value");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<bool>("db");
        QTest::addColumn<int>("dbShownAs"); // effective mode of a curve stored in dB

        const QString volume = QStringLiteral("/Audio/Piano_1/Volume/Main");
        QTest::newRow("float volume") << limits(kFloat, 0, 1) << volume << true << true << int(DisplayDb);
        QTest::newRow("float gain, lower case") << limits(kFloat, -24, 12) << "/Audio/Piano_1/Eq/band1gain" << true
                                                << true << int(DisplayDb);
        QTest::newRow("float GAIN") << limits(kFloat, -24, 12) << "/A/B/GAIN/C" << true << true << int(DisplayDb);
        // A curve stored in dB whose parameter does not allow it falls back to percent first, and
        // to absolute only where percent is refused too, as for bool, enum and no parameter.
        QTest::newRow("float pan") << limits(kFloat, 0, 1) << "/Audio/Piano_1/Pan/Left" << true << false
                                   << int(DisplayPercent);
        QTest::newRow("int volume") << limits(kInt, 0, 10) << volume << true << false << int(DisplayPercent);
        QTest::newRow("bool") << limits(kBool, 0, 1) << "/Audio/Piano_1/On/Main" << false << false
                              << int(DisplayAbsolute);
        QTest::newRow("enum") << limits(kEnum, 0, 3) << "/Audio/Piano_1/Gain/Type" << false << false
                              << int(DisplayAbsolute);
        // The address alone is not enough: the same volume address that allows dB for a float
        // allows neither dB nor percent when there is no parameter.
        QTest::newRow("no parameter") << CurveValueLimits() << volume << false << false << int(DisplayAbsolute);
    }
    void displayModes()
    {
        QFETCH(CurveValueLimits, value);
        QFETCH(QString, address);
        QFETCH(bool, percent);
        QFETCH(bool, db);
        QFETCH(int, dbShownAs);
        QVERIFY(isDisplayModeAllowed(value, address, DisplayAbsolute));
        QCOMPARE(isDisplayModeAllowed(value, address, DisplayPercent), percent);
        QCOMPARE(isDisplayModeAllowed(value, address, DisplayDb), db);
        // The mode argument may be a number outside the enumeration, and such a number must be
        // refused.
        QVERIFY(!isDisplayModeAllowed(value, address, 7));
        QCOMPARE(int(effectiveDisplayMode(value, address, DisplayDb)), dbShownAs);
        QCOMPARE(int(effectiveDisplayMode(value, address, DisplayAbsolute)), int(DisplayAbsolute));
    }

    // With 4 s across 328 px, one second is 82 px, and the 36 units from -24 to 12 share 258 px.
    // So 2.0 s falls on 56 + 164 = 220, and -6, the middle of the range, on 272 - 129 = 143.
    void pixels()
    {
        AutomationClip clip;
        clip.duration = 4.0;
        const QList<int> none;
        const CurveView view = makeCurveView(kCanvas, clip, QString(), limits(kFloat, -24, 12), none, 0.0, true);
        QCOMPARE(plotRect(kCanvas), QRectF(56, 14, 328, 258));
        QCOMPARE(toPixel(view, 0.0, -24.0), QPointF(56, 272));
        QCOMPARE(toPixel(view, 4.0, 12.0), QPointF(384, 14));
        QCOMPARE(toPixel(view, 2.0, -6.0), QPointF(220, 143));
        QCOMPARE(toPixel(view, 9.0, 40.0), QPointF(384, 14)); // limited to the plot

        const CurvePosition inside = fromPixel(view, QPointF(220, 143));
        QCOMPARE(inside.time, 2.0);
        QCOMPARE(inside.value, -6.0);
        // The way back is limited as well: a position left of and below the plot gives the start
        // time and the minimum value, so a drag that leaves the canvas still yields a usable
        // position.
        const CurvePosition outside = fromPixel(view, QPointF(-50, 500));
        QCOMPARE(outside.time, 0.0);
        QCOMPARE(outside.value, -24.0);
    }

    // A dB curve is drawn on a dB scale: the half value sits near the top.
    void dbScaleIsLogarithmic()
    {
        AutomationClip clip;
        clip.setCurvePoints(QStringLiteral("/A/B/Volume/Main"), {point(0, 0.5)});
        // The mode is kept per curve, and the view takes it from the curve named by the key. It
        // must therefore be set before makeCurveView is called.
        clip.curveRef(QStringLiteral("/A/B/Volume/Main")).displayMode = DisplayDb;
        const QList<int> none;
        const CurveView view = makeCurveView(kCanvas, clip, QStringLiteral("/A/B/Volume/Main"),
                                             limits(kFloat, 0, 1), none, 0.0, true);
        QCOMPARE(int(view.mode), int(DisplayDb));
        const double y = toPixel(view, 0.0, 0.5).y();
        // At -6.0206 dB the point stands at 93.98 percent of the plot height, so y is about 29.5.
        // A linear scale would put 0.5 at 143.
        QVERIFY(std::abs(y - (272.0 - 258.0 * (100.0 - 6.0206) / 100.0)) < 0.01);
    }

    // A half-second clip on the one-second axis: markers are limited to
    // 0.5 s, a point past it keeps its time, the axis still shows 1 s.
    void shortClipIsLimitedToItsDuration()
    {
        AutomationClip clip;
        clip.duration = 0.5;
        clip.inPoint = 0.7;
        clip.outPoint = 0.9;
        clip.loopStart = 0.6;
        clip.loopEnd = 0.8;
        const QString key = QStringLiteral("/Audio/Piano_1/Volume/Main");
        clip.setCurvePoints(key, {point(0.2, 0.3), point(0.8, 0.6)});
        normaliseClip(clip, key, limits(kFloat, 0, 1));
        QCOMPARE(timesOf(clip.curve(key).points), QList<double>({0.2, 0.8}));
        // The clip's own point list mirrors the current curve and must still equal it after
        // normalising.
        QCOMPARE(clip.points, clip.curve(key).points);
        QCOMPARE(clip.inPoint, 0.5);
        QCOMPARE(clip.outPoint, 0.5);
        QCOMPARE(clip.loopStart, 0.5);
        QCOMPARE(clip.loopEnd, 0.5);
        QCOMPARE(visibleDuration(clip), 1.0);
        const QList<int> none;
        const CurveView view = makeCurveView(kCanvas, clip, key, limits(kFloat, 0, 1), none, 0.0, true);
        // The axis covers 1 s in 328 px, so the clip's end at 0.5 s lies at 56 + 164 = 220,
        // halfway across, not at the right edge.
        QCOMPARE(toPixel(view, 0.5, 0.0).x(), 220.0);
    }

    // Normalising limits the current curve's values only: another curve of
    // the clip, in its own units, keeps them; every curve is sorted, and a
    // point past the end keeps its time.
    void normaliseLimitsOnlyTheCurrentCurve()
    {
        const QString volume = QStringLiteral("/Audio/Piano_1/Volume/Main");
        const QString eq = QStringLiteral("/Audio/Piano_1/Eq/Band1/Gain");
        AutomationClip clip;
        // The points are out of order on purpose, with values that limits of 0..1 would destroy:
        // 6.5 would become 1 and -12 would become 0. The point at 9.0 s lies past the clip's end.
        clip.curveRef(eq).points = {point(3.0, -12.0), point(1.0, 6.5), point(9.0, -3.0)};
        clip.setCurvePoints(volume, {point(1.0, 1.4), point(2.0, -0.5)});
        normaliseClip(clip, volume, limits(kFloat, 0, 1));
        const QList<AutomationPoint> eqPoints = clip.curve(eq).points;
        QCOMPARE(timesOf(eqPoints), QList<double>({1.0, 3.0, 9.0}));
        QCOMPARE(eqPoints[0].value, 6.5);
        QCOMPARE(eqPoints[1].value, -12.0);
        QCOMPARE(eqPoints[2].value, -3.0);
        QCOMPARE(clip.curve(volume).points[0].value, 1.0);
        QCOMPARE(clip.curve(volume).points[1].value, 0.0);
    }

    // The clip keeps its default duration, 5 s in these rows. The rule is 0 <= in <= out <=
    // duration, with the loop inside in..out and its end not before its start.
    void normaliseMarkers_data()
    {
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::addColumn<double>("loopStart");
        QTest::addColumn<double>("loopEnd");
        QTest::addColumn<QList<double>>("expected"); // in, out, loop start, loop end
        QTest::newRow("inside stays") << 1.0 << 4.0 << 2.0 << 3.0 << QList<double>{1, 4, 2, 3};
        // An out point that is not positive counts as unset and becomes the duration. One that is
        // positive but before the in point is pulled up to the in point instead, as in the next
        // row.
        QTest::newRow("out not positive") << 1.0 << 0.0 << 2.0 << 3.0 << QList<double>{1, 5, 2, 3};
        QTest::newRow("out before in") << 3.0 << 2.0 << 3.0 << 3.0 << QList<double>{3, 3, 3, 3};
        QTest::newRow("loop past out") << 0.0 << 3.0 << 4.0 << 4.5 << QList<double>{0, 3, 3, 3};
        QTest::newRow("loop before in") << 2.0 << 4.0 << 1.0 << 1.5 << QList<double>{2, 4, 2, 2};
        // A loop end of 0 is not treated like an out point of 0: it rises to the loop start,
        // giving an empty loop at 1, and does not extend to the out point.
        QTest::newRow("loop end not positive") << 0.0 << 4.0 << 1.0 << 0.0 << QList<double>{0, 4, 1, 1};
        // Markers are settled in turn, each within the limits left by the earlier ones: in 7
        // becomes 5, out 8 becomes 5, and the loop start of 0 is then raised to 5.
        QTest::newRow("in past duration") << 7.0 << 8.0 << 0.0 << 9.0 << QList<double>{5, 5, 5, 5};
    }
    void normaliseMarkers()
    {
        QFETCH(double, in);
        QFETCH(double, out);
        QFETCH(double, loopStart);
        QFETCH(double, loopEnd);
        QFETCH(QList<double>, expected);
        AutomationClip clip;
        clip.inPoint = in;
        clip.outPoint = out;
        clip.loopStart = loopStart;
        clip.loopEnd = loopEnd;
        normaliseClip(clip, QString(), CurveValueLimits());
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into further macro arguments.
        QCOMPARE((QList<double>{clip.inPoint, clip.outPoint, clip.loopStart, clip.loopEnd}), expected);
    }

    // An untouched clip is not rewritten: its curves keep sharing their
    // points with the copy it came from.
    void normalisingANormalClipCopiesNothing()
    {
        const QString key = QStringLiteral("/A/B/C/D");
        AutomationClip clip;
        QList<AutomationPoint> many;
        // The points are already in time order, inside the clip and inside 0..1, so normalising
        // has nothing to sort or limit.
        for (int i = 0; i < 100; ++i)
            many << point(i * 0.01, 0.5);
        clip.setCurvePoints(key, many);
        AutomationClip copy = clip;
        normaliseClip(copy, key, limits(kFloat, 0, 1));
        QCOMPARE(copy, clip);
        // Equality alone would also hold for a rewritten copy, so the addresses of the point data
        // are compared. The reads go through const access because a mutable one could detach the
        // shared containers and disturb what is being measured.
        QVERIFY(std::as_const(copy.curvesByOscAddress)[key].points.constData()
                == std::as_const(clip.curvesByOscAddress)[key].points.constData());
    }

    // The kinds are written as numbers: 0 nothing, 1 point, 2 incoming handle, 3 outgoing handle,
    // 4 in, 5 out, 6 loop start, 7 loop end, 8 play. Reordering the enumeration breaks these rows.
    // The index is -1 for everything but points and handles.
    void hits_data()
    {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");

        // Points at 1.0 s and 1.0625 s (x 138 and 143.125, 5 px apart) and
        // 3.0 s, value 0.5 (y 143); the last has its outgoing handle on.
        // Markers: in 0.5 (x 97), out 3.5 (x 343), loop 2.0 (x 220) to
        // 2.5 (x 261), play 3.8 (x 367.6).
        QTest::newRow("between two close points: the lower index") << QPointF(140.5, 143) << QList<int>() << 1 << 0;
        // At x 150 the first point is 12 px away, beyond the 9.5 px reach, while the second is
        // 6.875 px away.
        QTest::newRow("out of the first one's reach") << QPointF(150, 143) << QList<int>() << 1 << 1;
        QTest::newRow("point within 9.5 px") << QPointF(302, 143 + 9) << QList<int>() << 1 << 2;
        // A handle without an offset of its own is found a quarter second from its point: 3.25 s
        // is 56 + 266.5 = 322.5.
        QTest::newRow("enabled handle") << QPointF(322.5, 143) << QList<int>() << 3 << 2;
        QTest::newRow("disabled handle, unselected") << QPointF(117.5, 143) << QList<int>() << 0 << -1;
        // Selecting a point makes its disabled handles reachable. The position is 0.75 s, a
        // quarter second before point 0, so its incoming handle is hit; without the selection the
        // same spot is empty.
        QTest::newRow("disabled handle, selected") << QPointF(117.5, 143) << QList<int>{0} << 2 << 0;
        // Markers are hit by their x distance at any height in the plot, here 2 px from the in
        // marker and far down.
        QTest::newRow("in marker") << QPointF(99, 250) << QList<int>() << 4 << -1;
        QTest::newRow("out marker") << QPointF(338, 30) << QList<int>() << 5 << -1;
        QTest::newRow("loop start") << QPointF(225, 30) << QList<int>() << 6 << -1;
        QTest::newRow("loop end") << QPointF(265, 30) << QList<int>() << 7 << -1;
        QTest::newRow("play") << QPointF(370, 30) << QList<int>() << 8 << -1;
        QTest::newRow("marker x, left of the plot") << QPointF(50, 100) << QList<int>() << 0 << -1;
        QTest::newRow("empty space") << QPointF(180, 60) << QList<int>() << 0 << -1;
    }
    void hits()
    {
        QFETCH(QPointF, position);
        QFETCH(QList<int>, selection);
        QFETCH(int, kind);
        QFETCH(int, index);
        AutomationClip clip;
        clip.duration = 4.0;
        clip.inPoint = 0.5;
        clip.outPoint = 3.5;
        clip.loopStart = 2.0;
        clip.loopEnd = 2.5;
        AutomationPoint last = point(3.0, 0.5);
        last.handleOutEnabled = true;
        const QString key = QStringLiteral("/A/B/C/D");
        clip.setCurvePoints(key, {point(1.0, 0.5), point(1.0625, 0.5), last});
        const CurveView view = makeCurveView(kCanvas, clip, key, CurveValueLimits(), selection, 3.8, true);
        const CurveHit hit = hitTest(view, position);
        QCOMPARE(int(hit.kind), kind);
        QCOMPARE(hit.index, index);

        // With the last argument false, the same clip and position must hit nothing, for every
        // row, markers included.
        const CurveView unbound = makeCurveView(kCanvas, clip, key, CurveValueLimits(), selection, 3.8, false);
        QCOMPARE(int(hitTest(unbound, position).kind), int(HitNone));
    }

    // A point at the plot's left edge is hit only from inside the plot.
    void pointsAreHitInsideThePlotOnly()
    {
        AutomationClip clip;
        const QString key = QStringLiteral("/A/B/C/D");
        clip.setCurvePoints(key, {point(0.0, 0.5)});
        const QList<int> none;
        const CurveView view = makeCurveView(kCanvas, clip, key, CurveValueLimits(), none, 0.0, true);
        const QPointF at = toPixel(view, 0.0, 0.5);
        // Both probes are 4 px from the point, well within its reach, so only the plot's edge at x
        // 56 can make the results differ.
        QCOMPARE(pointAt(view, at + QPointF(4, 0)), 0);
        QCOMPARE(pointAt(view, at - QPointF(4, 0)), -1);
        // The in marker at 0 s lies on the plot's left edge.
        QCOMPARE(int(markerAt(view, at + QPointF(4, 0))), int(HitMarkerIn));
        QCOMPARE(int(markerAt(view, at - QPointF(4, 0))), int(HitNone));
    }

    // A disabled handle without offsets is drawn a quarter second off its point.
    void handlePixels()
    {
        AutomationClip clip;
        clip.duration = 4.0;
        const QList<int> none;
        const CurveView view = makeCurveView(kCanvas, clip, QString(), CurveValueLimits(), none, 0.0, true);
        AutomationPoint p = point(2.0, 0.5);
        p.handleOutX = 0.0;
        p.handleInX = 0.0;
        QCOMPARE(handlePixel(view, p, true), toPixel(view, 2.25, 0.5));
        QCOMPARE(handlePixel(view, p, false), toPixel(view, 1.75, 0.5));
        p.handleOutEnabled = true;
        // Once enabled, a zero offset is taken literally and the handle lies on the point itself.
        QCOMPARE(handlePixel(view, p, true), toPixel(view, 2.0, 0.5));
        p.handleOutX = 5.0;
        p.handleOutY = 3.0;
        // Offsets are relative to the point: 2.0 + 5.0 gives 7 s, limited to 4, and 0.5 + 3.0
        // gives 3.5, limited to 1.
        QCOMPARE(handlePixel(view, p, true), toPixel(view, 4.0, 1.0)); // inside the clip and the range
    }

    // The strip a change of the current curve repaints: the changed points,
    // their neighbours and handles, on the canvas's whole height.
    void changedArea_data()
    {
        QTest::addColumn<QList<AutomationPoint>>("after");
        QTest::addColumn<double>("from"); // times of the strip; equal: nothing repainted
        QTest::addColumn<double>("to");

        // These points must stay the same as those given to clip a in changedArea(), as the strips
        // are worked out from the difference between the two lists.
        const QList<AutomationPoint> before{point(0.0, 0.2), point(1.0, 0.4), point(2.0, 0.6), point(3.0, 0.8)};
        QList<AutomationPoint> appended = before;
        appended << point(3.5, 0.1);
        QList<AutomationPoint> moved = before;
        moved[1].value = 0.9;
        QList<AutomationPoint> removed = before;
        removed.removeAt(2);
        QList<AutomationPoint> handled = before;
        handled[2].handleInEnabled = true;
        handled[2].handleInX = -1.5;

        QTest::newRow("equal points") << QList<AutomationPoint>(before) << 0.0 << 0.0;
        // The new segment starts at the old last point, so the strip begins at 3.0 s. There is no
        // neighbour to the right, so it ends at the new point.
        QTest::newRow("appended: from the last one") << appended << 3.0 << 3.5;
        QTest::newRow("moved: between its neighbours") << moved << 0.0 << 2.0;
        QTest::newRow("removed: between its neighbours") << removed << 1.0 << 3.0;
        // The handle reaches from 2.0 s back to 0.5 s, further than the left neighbour at 1.0 s,
        // so it sets the strip's left side. The right side is still the neighbour at 3.0 s.
        QTest::newRow("a handle reaching left") << handled << 0.5 << 3.0;
        QTest::newRow("no points left") << QList<AutomationPoint>() << 0.0 << 3.0;
    }
    void changedArea()
    {
        QFETCH(QList<AutomationPoint>, after);
        QFETCH(double, from);
        QFETCH(double, to);
        const QString key = QStringLiteral("/A/B/C/D");
        AutomationClip a;
        // Duration, out point and loop end are set together so that the markers fit the clip. Clip
        // b is copied afterwards, which leaves the points as the only difference between the
        // views.
        a.duration = a.outPoint = a.loopEnd = 4.0;
        a.setCurvePoints(key, {point(0.0, 0.2), point(1.0, 0.4), point(2.0, 0.6), point(3.0, 0.8)});
        AutomationClip b = a;
        b.curveRef(key).points = after;
        const QList<int> none;
        const CurveView before = makeCurveView(kCanvas, a, key, CurveValueLimits(), none, 0.0, true);
        const CurveView view = makeCurveView(kCanvas, b, key, CurveValueLimits(), none, 0.0, true);
        const QRectF area = ::changedArea(before, view);
        // Equal times mark the row without a change. Returning here also skips the whole-canvas
        // checks below.
        if (from == to) {
            QVERIFY(area.isEmpty());
            return;
        }
        // The strip is widened by the point reach on both sides so that the drawn points fit in,
        // then cut to the canvas. For the moved row it runs from 56 to 220 px before widening.
        const QRectF expected = QRectF(QPointF(toPixel(view, from, 0).x() - kPointReach, kCanvas.top()),
                                       QPointF(toPixel(view, to, 0).x() + kPointReach, kCanvas.bottom()))
                                    .intersected(kCanvas);
        QCOMPARE(area, expected);

        // The axes, a marker or a selection involved: the whole canvas.
        AutomationClip longer = b;
        // A new duration rescales the time axis: 4 s moves from x 384 to about 274.7, so even
        // unchanged points are drawn elsewhere.
        longer.duration = 6.0;
        QCOMPARE(::changedArea(before, makeCurveView(kCanvas, longer, key, CurveValueLimits(), none, 0.0, true)),
                 kCanvas);
        AutomationClip marked = b;
        marked.loopStart = 1.0;
        QCOMPARE(::changedArea(before, makeCurveView(kCanvas, marked, key, CurveValueLimits(), none, 0.0, true)),
                 kCanvas);
        const QList<int> selection{0};
        QCOMPARE(::changedArea(before, makeCurveView(kCanvas, b, key, CurveValueLimits(), selection, 0.0, true)),
                 kCanvas);
    }

    // The points a partial repaint draws: those within reach of the area and
    // one more on each side; all of them with a handle or a selection.
    void pointsReaching()
    {
        AutomationClip clip;
        clip.duration = clip.outPoint = clip.loopEnd = 10.0;
        const QString key = QStringLiteral("/A/B/C/D");
        QList<AutomationPoint> points;
        // Over 10 s one second is 32.8 px, so the 101 points stand 3.28 px apart, close enough
        // that the span's ends can be checked to a single point.
        for (int i = 0; i <= 100; ++i)
            points << point(i * 0.1, 0.5);
        clip.setCurvePoints(key, points);
        const QList<int> none;
        const CurveView view = makeCurveView(kCanvas, clip, key, CurveValueLimits(), none, 0.0, true);
        const double x = toPixel(view, 5.0, 0.5).x();
        const PointSpan span = ::pointsReaching(view, points, QRectF(x - 1, 0, 2, 300));
        // The area reaches 1 px to each side of x, so a point matters up to the point reach plus
        // that pixel.
        const double reach = kPointReach + 1;
        // Both ends of the span are inclusive indices. This check comes first because the lines
        // below use first + 1 and last - 1.
        QVERIFY(span.first > 0 && span.last < 100);
        // The first index must be the nearest point outside the reach and the next one already
        // inside; the right side mirrors this. The extra points let the segments that enter the
        // area be drawn from their true ends.
        QVERIFY(toPixel(view, points[span.first].timeSec, 0.5).x() < x - reach);
        QVERIFY(toPixel(view, points[span.first + 1].timeSec, 0.5).x() >= x - reach);
        QVERIFY(toPixel(view, points[span.last].timeSec, 0.5).x() > x + reach);
        QVERIFY(toPixel(view, points[span.last - 1].timeSec, 0.5).x() <= x + reach);

        const PointSpan whole = ::pointsReaching(view, points, kCanvas);
        QVERIFY(whole.first == 0 && whole.last == 100);
        // Point 70 is at x 285.6, far from the area, yet its handle widens the span to all points.
        // The view was made before this change, so the result follows the list passed in.
        points[70].handleOutEnabled = true;
        const PointSpan handled = ::pointsReaching(view, points, QRectF(x - 1, 0, 2, 300));
        QVERIFY(handled.first == 0 && handled.last == 100);
    }

    // Times are rounded to whole milliseconds and cannot go below 0; NaN becomes 0 as well.
    void times_data()
    {
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("rounded");
        QTest::newRow("down") << 1.2344 << 1.234;
        QTest::newRow("up") << 1.2346 << 1.235;
        QTest::newRow("half away from zero") << 0.0025 << 0.003;
        QTest::newRow("negative") << -0.4 << 0.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    }
    void times()
    {
        QFETCH(double, in);
        QFETCH(double, rounded);
        QCOMPARE(roundedTime(in), rounded);
        // Two times count as the same across floating-point noise such as 1e-14, but already
        // differ at 1e-9, far below the 1 ms step.
        QVERIFY(sameTime(roundedTime(in), rounded + 1e-14));
        QVERIFY(!sameTime(roundedTime(in), rounded + 1e-9));
    }

    // The clipboard keeps its spacing and its first point lands on the playhead. Targets are the
    // wanted times within the clip before any shift, so they can differ from the pasted times and
    // outnumber them.
    void paste_data()
    {
        QTest::addColumn<double>("playhead");
        QTest::addColumn<QList<double>>("existing");
        QTest::addColumn<QList<double>>("pasted");
        QTest::addColumn<QList<double>>("targets");
        QTest::newRow("playhead 4.0") << 4.0 << QList<double>() << QList<double>{4.0, 4.5, 5.0}
                                      << QList<double>{4.0, 4.5, 5.0};
        // The offset is 3.5 s, so the third point would land at 5.5, past the 5 s end. It is
        // missing from the targets too, while a point exactly at the end is kept, as in the row
        // above.
        QTest::newRow("playhead 4.5: third dropped") << 4.5 << QList<double>() << QList<double>{4.5, 5.0}
                                                     << QList<double>{4.5, 5.0};
        QTest::newRow("collision shifts 1 ms") << 1.0 << QList<double>{1.5} << QList<double>{1.0, 1.501, 2.0}
                                               << QList<double>{1.0, 1.5, 2.0};
        // The shift repeats until a time is free: 1.0 is taken, then 1.001, so the point goes to
        // 1.002. The later points keep their own times.
        QTest::newRow("two collisions shift 2 ms") << 1.0 << QList<double>{1.0, 1.001}
                                                   << QList<double>{1.002, 1.5, 2.0}
                                                   << QList<double>{1.0, 1.5, 2.0};
        // The third point wants 5.0, which is taken, and 5.001 is past the end, so it is dropped.
        // Its target stays in the list.
        QTest::newRow("collision at the end drops") << 4.0 << QList<double>{5.0} << QList<double>{4.0, 4.5}
                                                    << QList<double>{4.0, 4.5, 5.0};
    }
    void paste()
    {
        QFETCH(double, playhead);
        QFETCH(QList<double>, existing);
        QFETCH(QList<double>, pasted);
        QFETCH(QList<double>, targets);
        const QList<AutomationPoint> clipboard{point(1.0, 0.1), point(1.5, 0.2), point(2.0, 0.3)};
        QList<AutomationPoint> curve;
        for (double t : existing)
            curve << point(t, 0.9);
        const PastePlan plan = planPaste(clipboard, curve, playhead, 5.0);
        // The sizes are compared first, since QCOMPARE leaves the slot on failure and the loop
        // then cannot index past the end of the added points.
        QCOMPARE(plan.added.size(), pasted.size());
        for (int i = 0; i < pasted.size(); ++i) {
            QVERIFY2(sameTime(plan.added[i].timeSec, pasted[i]), qPrintable(QString::number(plan.added[i].timeSec)));
            // Each clipboard value is different, so this shows which source point was pasted.
            // Matching by index works because the rows drop points only from the end.
            QCOMPARE(plan.added[i].value, clipboard[i].value);
        }
        QCOMPARE(plan.targets, targets);
        QVERIFY(planPaste({}, curve, playhead, 5.0).added.isEmpty());
    }
};

// The Q_OBJECT class is defined in a source file, so the moc output has to be included here, after
// the class, for its slots to be known to the test runner.
ORV_TEST_MAIN(TestAutomationCurveGeometry)
#include "tst_automationcurvegeometry.moc"
