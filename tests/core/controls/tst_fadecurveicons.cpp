#include "OrvTest.h"

#include "base/FadeCurve.h"
#include "core/controls/FadeCurveIcons.h"

#include <QImage>
#include <QPainterPath>

using namespace Orvalis::Light;

namespace {

QImage imageOf(const QIcon &icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    return sizes.isEmpty() ? QImage() : icon.pixmap(sizes.first()).toImage();
}

// Samples along the rectangle's rising diagonal that are left transparent.
int gapsOnDiagonal(const QImage &image, const QRectF &rect)
{
    int gaps = 0;
    for (int i = 2; i <= 38; ++i) {
        const double t = i / 40.0;
        const QPoint at(qRound(rect.x() + t * rect.width()), qRound(rect.bottom() - t * rect.height()));
        if (qAlpha(image.pixel(at)) < 40)
            ++gaps;
    }
    return gaps;
}

bool isBlue(QRgb pixel)
{
    return qAlpha(pixel) > 100 && qBlue(pixel) > qRed(pixel) + 60;
}

} // namespace

// The pictures of the fade curves: their size, the curve drawn from corner to
// corner with its end dots, and the default curve's own picture.
class TestFadeCurveIcons : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("made");
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("usual") << QSize(64, 24) << QSize(64, 24) << QRectF(4, 3, 56, 18);
        QTest::newRow("negative width") << QSize(-1, 40) << QSize(64, 24) << QRectF(4, 3, 56, 18);
        QTest::newRow("negative height") << QSize(90, -3) << QSize(64, 24) << QRectF(4, 3, 56, 18);
        QTest::newRow("too small") << QSize(8, 6) << QSize(8, 6) << QRectF(4, 3, 1, 1);
        QTest::newRow("large") << QSize(100, 40) << QSize(100, 40) << QRectF(4, 3, 92, 34);
    }

    void sizes()
    {
        QFETCH(QSize, asked);
        QFETCH(QSize, made);
        QFETCH(QRectF, rect);
        QCOMPARE(blankFadeCurvePixmap(asked).size(), made);
        QCOMPARE(fadeCurveRect(made), rect);
        QCOMPARE(imageOf(fadeCurveIcon(FadeCurve::EaseIn, asked)).size(), made);
        QCOMPARE(imageOf(defaultFadeCurveIcon(asked)).size(), made);
        QCOMPARE(qAlpha(blankFadeCurvePixmap(asked).toImage().pixel(0, 0)), 0);
    }

    // Every curve runs from the bottom-left corner to the top-right one in 49
    // points; the eased ones pass through the centre.
    void paths()
    {
        const QRectF rect = fadeCurveRect(QSize(64, 24));
        for (int curve = 0; curve <= 9; ++curve) {
            const QPainterPath path = fadeCurvePath(curve, rect);
            QCOMPARE(path.elementCount(), 49);
            QCOMPARE(QPointF(path.elementAt(0)), QPointF(4, 21));
            QCOMPARE(QPointF(path.elementAt(48)), QPointF(60, 3));
        }
        for (int curve : {int(FadeCurve::EaseInOut), int(FadeCurve::SCubic)})
            QCOMPARE(QPointF(fadeCurvePath(curve, rect).elementAt(24)), rect.center());
    }

    void unknownTypesDrawLinear()
    {
        const QImage linear = imageOf(fadeCurveIcon(FadeCurve::Linear));
        QCOMPARE(imageOf(fadeCurveIcon(42)), linear);
        QCOMPARE(imageOf(fadeCurveIcon(-1)), linear);
        QVERIFY(imageOf(fadeCurveIcon(FadeCurve::EaseIn)) != linear);
    }

    // The curve icons have light end dots and a solid line; the default one
    // a dashed diagonal and a blue tick, which no curve icon has.
    void defaultAgainstCurves()
    {
        const QRectF rect = fadeCurveRect(QSize(64, 24));
        const QImage linear = imageOf(fadeCurveIcon(FadeCurve::Linear));
        const QImage fallback = imageOf(defaultFadeCurveIcon());
        for (int curve = 0; curve <= 9; ++curve) {
            const QImage image = imageOf(fadeCurveIcon(curve));
            for (const QPoint dot : {QPoint(4, 21), QPoint(59, 3)}) {
                const QRgb pixel = image.pixel(dot);
                QVERIFY2(qAlpha(pixel) > 150 && qRed(pixel) > 200 && qBlue(pixel) > 200,
                         qPrintable(QStringLiteral("curve %1 has no light dot at %2,%3").arg(curve).arg(dot.x()).arg(dot.y())));
            }
        }
        QCOMPARE(gapsOnDiagonal(linear, rect), 0);
        QVERIFY(gapsOnDiagonal(fallback, rect) > 3);

        const auto blueCount = [](const QImage &image) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    count += isBlue(image.pixel(x, y)) ? 1 : 0;
            }
            return count;
        };
        QCOMPARE(blueCount(linear), 0);
        QVERIFY(blueCount(fallback) > 20);
        // The tick's end, C = (58.88, 5.52), with its arrow head.
        QVERIFY(isBlue(fallback.pixel(58, 6)));
        // Nothing of the tick left of A = (42.08, 8.76).
        for (int y = 0; y < fallback.height(); ++y) {
            for (int x = 0; x < 38; ++x)
                QVERIFY(!isBlue(fallback.pixel(x, y)));
        }
    }
};

ORV_TEST_MAIN(TestFadeCurveIcons)
#include "tst_fadecurveicons.moc"
