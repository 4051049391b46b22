/*
 * Checks the picture transform of cues: mapping points into and out of a rectangle, reading a
 * transform from JSON or a variant, and holding its numbers within limits. transform_data() does
 * the computing while it fills the table, so a crash in the mapping code shows up there and not in
 * transform(), which only compares two lists of doubles. Points, flags and whole transforms are
 * flattened into such lists, so one comparison serves them all. Float fields widen to double
 * without loss, which lets rows of stored fields ask for a tolerance of 0.
 */
#include "OrvTest.h"

#include "cues/VideoTransform.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QVariant>

#include <limits>

namespace {

// Scale, translation, rotation, with x before y before z; the expected lists below follow this
// order. A wanted 0.1f needs its suffix, because the double 0.1 differs from the widened float and
// would miss at tolerance 0.
QList<double> components(const VideoTransform &t)
{
    return {t.scaleX,       t.scaleY,       t.scaleZ,    t.translationX, t.translationY,
            t.translationZ, t.rotationX,    t.rotationY, t.rotationZ};
}

QList<double> xy(const QPointF &p)
{
    return {p.x(), p.y()};
}

VideoTransform translated(float x)
{
    VideoTransform t;
    t.translationX = x;
    return t;
}

VideoTransform rotatedX(float degrees)
{
    VideoTransform t;
    t.rotationX = degrees;
    return t;
}

// unmap(map(p)) and p over a grid of points, flattened.
void roundTrip(const VideoTransform &t, const QRectF &rect, QList<double> &got, QList<double> &want)
{
    // Five by five points with x in the outer loop, so a call appends 25 points, or 50 numbers, to
    // both lists in step. In a failure, element 57 is therefore in the second call at i = 0, j =
    // 3, the y coordinate: 1080 * 3 / 4 = 810.
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
            const QPointF p(rect.left() + rect.width() * i / 4.0, rect.top() + rect.height() * j / 4.0);
            got += xy(unmapThroughVideoTransform(mapThroughVideoTransform(p, t, rect), t, rect));
            want += xy(p);
        }
    }
}

} // namespace

class TestVideoTransform : public QObject
{
    Q_OBJECT

private slots:
    // Each row computes its result in the table; the test compares it.
    void transform_data()
    {
        QTest::addColumn<QList<double>>("got");
        QTest::addColumn<QList<double>>("want");
        QTest::addColumn<double>("tolerance");

        const QRectF hd(0, 0, 1920, 1080);
        const QPointF p(100, 700);
        // This is far from the identity, so where it leaves a point alone in the rows below, the
        // rectangle must be the reason.
        VideoTransform busy;
        busy.scaleX = 1.5f;
        busy.scaleY = -0.8f;
        busy.translationX = 0.1f;
        busy.translationY = -0.05f;
        busy.rotationZ = 30.0f;

        QTest::newRow("identity leaves points")
            << (xy(mapThroughVideoTransform(p, VideoTransform(), hd)) + xy(unmapThroughVideoTransform(p, VideoTransform(), hd)))
            << (xy(p) + xy(p)) << 0.0;
        QTest::newRow("rectangle without width leaves points")
            << (xy(mapThroughVideoTransform(p, busy, QRectF(0, 0, 0, 1080)))
                + xy(unmapThroughVideoTransform(p, busy, QRectF(0, 0, 0, 1080))))
            << (xy(p) + xy(p)) << 0.0;
        QTest::newRow("rectangle with negative height leaves points")
            << xy(mapThroughVideoTransform(p, busy, QRectF(0, 0, 1920, -5))) << xy(p) << 0.0;
        QTest::newRow("translation 1 moves by one width")
            << xy(mapThroughVideoTransform(QPointF(960, 540), translated(1), hd)) << QList<double>{2880, 540} << 1e-3;
        // The width counts as at least 1 here: 0.25 + 1 * 1 = 1.25, where the real width of 0.5
        // would give 0.75.
        QTest::newRow("translation 1 on a small rectangle moves by 1")
            << xy(mapThroughVideoTransform(QPointF(0.25, 0.25), translated(1), QRectF(0, 0, 0.5, 0.5)))
            << QList<double>{1.25, 0.25} << 1e-6;
        // The numbers fit a viewer 7680 away, four widths. The edges move 540 * sin 60 = 467.65 in
        // depth: below, 960 * 7680 / (7680 - 467.65) = 1022.25 puts the corner at 960 - 1022.25 =
        // -62.25; above, dividing by 7680 + 467.65 gives 904.90 and so 55.10.
        QTest::newRow("rotation x 60 draws the lower half larger")
            << QList<double>{mapThroughVideoTransform(QPointF(0, 1080), rotatedX(60), hd).x(),
                             mapThroughVideoTransform(QPointF(0, 0), rotatedX(60), hd).x()}
            << QList<double>{-62.247, 55.101} << 0.01;

        // The rotation has two elements instead of three and is dropped whole: 0, 0, 0 is
        // expected, not 1, 2, 0. In the scale only the text falls back, to 1.
        QJsonObject json{{"scale", QJsonArray{2, "x", 2}}, {"translation", QJsonArray{0.1, 0, 0}},
                         {"rotation", QJsonArray{1, 2}}};
        QTest::newRow("json: a non-number element takes its default")
            << components(videoTransformFromJson(json)) << QList<double>{2, 1, 2, 0.1f, 0, 0, 0, 0, 0} << 0.0;
        QTest::newRow("json: not an object, or empty, is the identity")
            << (components(videoTransformFromJson(QJsonValue(3))) + components(videoTransformFromJson(QJsonObject())))
            << (components(VideoTransform()) + components(VideoTransform())) << 0.0;
        QTest::newRow("json: scale guard")
            << components(videoTransformFromJson(QJsonObject{{"scale", QJsonArray{0, -0.00005, -2}}}))
            << QList<double>{0.0001f, -0.0001f, -2, 0, 0, 0, 0, 0, 0} << 0.0;
        // Variants convert more freely than JSON: the text "2" counts as 2, and "x" becomes 0
        // instead of the default 1. The translation with one element is ignored whole.
        const QVariantMap variant{{"scale", QVariantList{2, "x", 2}},
                                  {"rotation", QVariantList{"2", "2", "2"}},
                                  {"translation", QVariantList{1}}};
        QTest::newRow("variant: a text converts to 0, then the guard")
            << components(videoTransformFromVariant(variant)) << QList<double>{2, 0.0001f, 2, 0, 0, 0, 2, 2, 2} << 0.0;
        QTest::newRow("variant: not a map is the identity")
            << components(videoTransformFromVariant(QVariant(7))) << components(VideoTransform()) << 0.0;

        VideoTransform tenth;
        tenth.translationX = 0.1f;
        QTest::newRow("0.1 written as its float")
            << QList<double>{videoTransformToJson(tenth).value("translation").toArray().at(0).toDouble()}
            << QList<double>{0.10000000149011612} << 0.0;

        // Near 30, neighbouring floats lie about 0.000002 apart, so both small steps survive the
        // addition; the first stays inside the 0.0001 band, the second leaves it.
        VideoTransform close = busy;
        close.rotationZ += 0.00005f;
        VideoTransform apart = busy;
        apart.rotationZ += 0.0002f;
        VideoTransform almostIdentity;
        almostIdentity.scaleY = 1.00005f;
        QTest::newRow("equal within 0.0001")
            << QList<double>{double(close == busy), double(apart == busy), double(almostIdentity.isIdentity()),
                             double(translated(0.0002f).isIdentity())}
            << QList<double>{1, 0, 1, 0} << 0.0;
        const float inf = std::numeric_limits<float>::infinity();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // NaN and negative zero both end at +0.0001; a negative sign is kept only for values below
        // zero.
        QTest::newRow("scale guard holds infinity and large values at the limit")
            << QList<double>{VideoTransform::sanitizeScale(inf), VideoTransform::sanitizeScale(-inf),
                             VideoTransform::sanitizeScale(nan), VideoTransform::sanitizeScale(-0.0f),
                             VideoTransform::sanitizeScale(25), VideoTransform::sanitizeScale(-10),
                             VideoTransform::sanitizeScale(9.5f)}
            << QList<double>{10, -10, 0.0001f, 0.0001f, 10, -10, 9.5} << 0.0;
        QTest::newRow("offset guard: NaN is 0, the rest within the limit")
            << QList<double>{VideoTransform::sanitizeOffset(nan, 10), VideoTransform::sanitizeOffset(-inf, 10),
                             VideoTransform::sanitizeOffset(400, 360), VideoTransform::sanitizeOffset(-7.5f, 10)}
            << QList<double>{0, -10, 360, -7.5} << 0.0;
        // 1e300 is infinity as a float; read back it is the editing limit.
        const QJsonObject overflowing{{"scale", QJsonArray{1e300, -1e300, 3}},
                                      {"translation", QJsonArray{-1e300, 1e300, 0.5}},
                                      {"rotation", QJsonArray{1e300, -1e300, 45}}};
        // Scale and translation stop at 10, rotation at 360, while 3, 0.5 and 45 pass unchanged.
        // Both readers must agree on these limits.
        const QList<double> limited{10, -10, 3, -10, 10, 0.5, 360, -360, 45};
        QTest::newRow("json: overflowing values held at the limits")
            << components(videoTransformFromJson(overflowing)) << limited << 0.0;
        QTest::newRow("variant: overflowing values held at the limits")
            << components(videoTransformFromVariant(overflowing.toVariantMap())) << limited << 0.0;
        QTest::newRow("variant: NaN translation and rotation read as 0")
            << components(videoTransformFromVariant(QVariantMap{{"translation", QVariantList{nan, 1, 2}},
                                                                {"rotation", QVariantList{1, nan, 2}}}))
            << QList<double>{1, 1, 1, 0, 1, 2, 1, 0, 2} << 0.0;

        QList<double> got;
        QList<double> want;
        roundTrip(busy, hd, got, want);
        roundTrip(rotatedX(40), hd, got, want);
        // This one is used with a rectangle away from the origin, so an inverse that forgot its
        // left or top would miss.
        VideoTransform tilted = rotatedX(-25);
        tilted.rotationY = 20;
        tilted.translationZ = 0.2f;
        roundTrip(tilted, QRectF(10, 20, 640, 360), got, want);
        QTest::newRow("unmap of map returns the point") << got << want << 0.01;

        // Rotation x 90 flattens the picture: the first step finds no
        // determinant and returns the clamped start point.
        QTest::newRow("rotation x 90 stops at once")
            << (xy(unmapThroughVideoTransform(p, rotatedX(90), hd))
                + xy(unmapThroughVideoTransform(QPointF(-1e6, 300), rotatedX(90), hd)))
            << (xy(p) + QList<double>{-7680, 300}) << 0.0;
    }

    void transform()
    {
        QFETCH(QList<double>, got);
        QFETCH(QList<double>, want);
        QFETCH(double, tolerance);
        QCOMPARE(got.size(), want.size());
        for (int i = 0; i < got.size(); ++i) {
            // The negated <= makes NaN fail, since a comparison with NaN is false. The second
            // condition lets equal infinities pass, whose difference is NaN.
            if (!(std::fabs(got.at(i) - want.at(i)) <= tolerance) && got.at(i) != want.at(i))
                QFAIL(qPrintable(QStringLiteral("element %1: got %2, want %3")
                                     .arg(i)
                                     .arg(got.at(i), 0, 'g', 17)
                                     .arg(want.at(i), 0, 'g', 17)));
        }
    }
};

ORV_TEST_MAIN(TestVideoTransform)
#include "tst_videotransform.moc"
