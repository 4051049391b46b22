/*
 * Renders surfaces into images and drives the renderer with simulated mouse and key input. The
 * painting tests grab the widget and compare pixels with values computed here on their own, such
 * as a Coons patch for warped pictures. The editing tests put the renderer in a real window
 * through Stage, send input in widget pixels and read the result back from the VideoSurface in
 * units of the widget's size. Stage also exposes the window's modified flag, which some edits must
 * set and others must leave alone.
 */
#include "OrvTest.h"

#include "video/VideoSurface.h"
#include "video/VideoSurfaceRenderer.h"

#include <QLineEdit>
#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <memory>

namespace {

const QList<QPointF> kUnit{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const QList<QPointF> kInner{{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}};
// The unit outline with an extra point 1 in the middle of the top edge, which shifts the later
// corners up by one index.
const QList<QPointF> kFive{{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}};

// Pixels encode their coordinates: red from x, green from y.
QImage coordinatePicture()
{
    // With 256 pixels a side, a coordinate fits one colour channel without scaling, so a grabbed
    // pixel tells which texture point was drawn there.
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            image.setPixel(x, y, qRgb(x, y, 0));
    return image;
}

QImage solid(QRgb colour)
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage grabbed(VideoSurfaceRenderer &renderer)
{
    // grab() renders the widget without it being shown. The fixed format makes pixel() return
    // alpha 255, so results can be compared directly with qRgb values.
    return renderer.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int channelDistance(QRgb a, QRgb b)
{
    // The largest difference of a single channel, not a sum, so a tolerance applies to red, green
    // and blue separately; alpha is ignored.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

QPointF bezier(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3, double t)
{
    // The handles set the pace along the curve as well as its shape. With both handles on the end
    // points, t = 0.3 reaches 0.216 of a straight edge; with handles at the thirds it reaches
    // exactly 0.3.
    const double s = 1 - t;
    return s * s * s * p0 + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * p3;
}

using Patch = std::function<QPointF(double u, double v)>;

// Coons patch of four points and their handles, in a W x H widget.
Patch coons(const QList<QPointF> &t, const QList<MappingHandle> &h, int width, int height)
{
    // Conversion to pixels comes first, so the whole patch is computed in widget coordinates.
    auto px = [=](const QPointF &p) { return QPointF(p.x() * width, p.y() * height); };
    return [=](double u, double v) {
        // Points run 0 to 3 around the outline, but u and v run across it. The second curve of
        // each pair therefore has to start from the matching side: c1 goes from point 3 to point
        // 2, against the outline, and so takes point 3's incoming and point 2's outgoing handle.
        // d0 is reversed in the same way.
        const QPointF c0 = bezier(px(t[0]), px(h[0].outgoing), px(h[1].incoming), px(t[1]), u);
        const QPointF c1 = bezier(px(t[3]), px(h[3].incoming), px(h[2].outgoing), px(t[2]), u);
        const QPointF d0 = bezier(px(t[0]), px(h[0].incoming), px(h[3].outgoing), px(t[3]), v);
        const QPointF d1 = bezier(px(t[1]), px(h[1].outgoing), px(h[2].incoming), px(t[2]), v);
        // The bilinear blend of the corners is subtracted because both pairs of curves already
        // contain them. At u = v = 0 the sum is t[0] + t[0] - t[0], which is point 0 as required.
        const QPointF b = (1 - u) * (1 - v) * px(t[0]) + u * (1 - v) * px(t[1]) + u * v * px(t[2])
            + (1 - u) * v * px(t[3]);
        return (1 - v) * c0 + v * c1 + (1 - u) * d0 + u * d1 - b;
    };
}

QList<MappingHandle> on(const QList<QPointF> &points)
{
    QList<MappingHandle> handles;
    for (const QPointF &p : points)
        handles.append({p, p});
    return handles;
}

// Control points at the thirds of the straight edges: edges stay linear.
QList<MappingHandle> thirds(const QList<QPointF> &points)
{
    QList<MappingHandle> handles;
    const qsizetype n = points.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF p = points.at(i);
        // Adding n before the modulo keeps the index of the previous point from going negative at
        // i = 0, where it must wrap to the last point.
        handles.append({p + (points.at((i - 1 + n) % n) - p) / 3, p + (points.at((i + 1) % n) - p) / 3});
    }
    return handles;
}

// A renderer of the given size shown in a window whose title marks modification.
struct Stage
{
    // The window is 30 px taller than the renderer to make room for the line edit below it, so
    // renderer coordinates stay equal to the requested size.
    explicit Stage(QSize size)
    {
        // Qt needs the [*] placeholder in the title for setWindowModified() to have something to
        // mark.
        window.setWindowTitle(QStringLiteral("Output[*]"));
        window.resize(size.width(), size.height() + 30);
        renderer = new VideoSurfaceRenderer(&window);
        // Lifts any minimum size, so that small stages such as 200 x 100 keep the exact geometry
        // the pixel positions are based on.
        renderer->setMinimumSize(0, 0);
        renderer->setGeometry(0, 0, size.width(), size.height());
        lineEdit = new QLineEdit(&window);
        lineEdit->setGeometry(0, size.height(), 100, 30);
        // Shown last, because child widgets added to a window that is already visible stay hidden
        // until shown themselves.
        window.show();
    }
    // The window owns both children, so the plain pointers below need no delete. Tests declare
    // their surface after the stage, so it is destroyed first and the renderer has to outlive it.
    QWidget window;
    VideoSurfaceRenderer *renderer;
    QLineEdit *lineEdit;
};

// A star that crosses itself at nearly every edge: point i at i times the
// golden angle on a circle.
QList<QPointF> crossingStar(int count)
{
    QList<QPointF> points;
    // About 2.4 radians, or 137.5 degrees, so neighbouring points are joined by long chords. The
    // radius of 0.45 keeps the points between 0.05 and 0.95, inside the widget.
    const double step = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < count; ++i)
        points.append({0.5 + 0.45 * std::cos(i * step), 0.5 + 0.45 * std::sin(i * step)});
    return points;
}

} // namespace

// Needed for the Patch and handle columns, and placed at global scope because the macro
// specialises a Qt template.
Q_DECLARE_METATYPE(Patch)
Q_DECLARE_METATYPE(MappingHandle)

class TestVideoSurfaceRenderer : public QObject
{
    Q_OBJECT

private slots:
    void emptyRendererPaints_data()
    {
        QTest::addColumn<bool>("deleteSurface");
        QTest::addColumn<bool>("text");
        QTest::newRow("no surface: black with the text") << false << true;
        QTest::newRow("every surface deleted: black only") << true << false;
    }
    void emptyRendererPaints()
    {
        QFETCH(bool, deleteSurface);
        QFETCH(bool, text);
        VideoSurfaceRenderer renderer;
        renderer.resize(640, 360);
        if (deleteSurface) {
            // The surface is destroyed while the renderer still refers to it. Its picture is
            // white, so anything left of it would show up as lit pixels over the whole widget.
            auto surface = std::make_unique<VideoSurface>(0);
            surface->setImage(solid(qRgb(255, 255, 255)));
            renderer.setSurface(surface.get());
            surface.reset();
        }
        const QImage image = grabbed(renderer);
        // Lit pixels may lie at x from 171 to 469 and y from 141 to 219. That lets the text vary
        // with the font while still catching anything painted elsewhere.
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(0, 0, 0)) {
                    ++lit;
                    // Only text near the centre may be lit.
                    QVERIFY(std::abs(x - 320) < 150 && std::abs(y - 180) < 40);
                }
        QCOMPARE(lit > 0, text);
    }

    void identitySurfaceIsTheScaledPicture()
    {
        QImage picture(320, 180, QImage::Format_RGB32);
        // All three channels vary, with blue falling from 255 to 128, so a flip, a shift or
        // swapped channels would exceed the tolerance.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 255 / 319, y * 255 / 179, 255 - x * 127 / 319));
        VideoSurface surface(0);
        surface.setImage(picture);
        VideoSurfaceRenderer renderer;
        renderer.resize(640, 360);
        renderer.setSurface(&surface);
        // The outline overlay would otherwise be drawn over the picture and spoil the comparison.
        renderer.setWarpVisible(false);
        const QImage got = grabbed(renderer);
        const QImage expected = picture.scaled(640, 360, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGB32);
        int worst = 0;
        // Taking the worst pixel instead of an average makes a fault in one row or column fail the
        // test.
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 640; ++x)
                worst = std::max(worst, channelDistance(got.pixel(x, y), expected.pixel(x, y)));
        QVERIFY2(worst <= 4, qPrintable(QString::number(worst)));
    }

    void opacities_data()
    {
        QTest::addColumn<double>("alpha");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("full") << 1.0 << 1.0 << QColor(Qt::black) << QColor(255, 255, 255);
        // Surface alpha and source opacity multiply: 0.25 x 255 = 63.75, which rounds to 64 over
        // black.
        QTest::newRow("0.5 x 0.5 blends at 0.25") << 0.5 << 0.5 << QColor(Qt::black) << QColor(64, 64, 64);
        QTest::newRow("alpha 0: background at full opacity")
            << 0.0 << 1.0 << QColor(200, 0, 0) << QColor(200, 0, 0);
    }
    void opacities()
    {
        QFETCH(double, alpha);
        QFETCH(double, opacity);
        QFETCH(QColor, background);
        QFETCH(QColor, expected);
        VideoSurface surface(0);
        surface.setSourceImage(QStringLiteral("a"), solid(qRgb(255, 255, 255)), 0);
        surface.setSourceOpacity(QStringLiteral("a"), opacity, 0);
        surface.setAlpha(alpha);
        surface.setBackgroundColor(background);
        // The inner outline covers x from 128 to 512 and y from 72 to 288, so the sampled centre
        // pixel lies well inside it.
        surface.setMappingPoints(kInner); // the mesh path
        VideoSurfaceRenderer renderer;
        renderer.resize(640, 360);
        renderer.setSurface(&surface);
        renderer.setWarpVisible(false);
        const QRgb got = grabbed(renderer).pixel(320, 180);
        QVERIFY2(channelDistance(got, expected.rgb()) <= 2, qPrintable(QColor(got).name()));
    }

    // At a grid of (u, v), the pixel at S(u, v) shows texture point (u, v).
    void warpedPixelsFollowThePatch_data()
    {
        QTest::addColumn<QList<QPointF>>("source");
        QTest::addColumn<QList<QPointF>>("target");
        QTest::addColumn<QList<MappingHandle>>("handles");
        QTest::addColumn<Patch>("patch");
        const QList<QPointF> pinned{{0.1, 0.05}, {0.85, 0.12}, {0.95, 0.9}, {0.04, 0.95}};
        // The handles sit on the corners, so the edges are straight but the spacing along them is
        // not even. The expected patch gets the same handles and so reproduces that spacing.
        QTest::newRow("corner pinning") << kUnit << pinned << on(pinned) << coons(pinned, on(pinned), 640, 360);
        const QList<QPointF> square{{0.1, 0.15}, {0.9, 0.15}, {0.9, 0.9}, {0.1, 0.9}};
        QList<MappingHandle> curved = on(square);
        // The top edge bends up: its middle is at 0.25 x 0.15 + 0.75 x 0 = 0.0375 of the height.
        // The right edge bends out to 0.975 of the width, still inside the widget.
        curved[0].outgoing = QPointF(0.35, 0.0);
        curved[1].incoming = QPointF(0.65, 0.0);
        curved[1].outgoing = QPointF(1.0, 0.4);
        curved[2].incoming = QPointF(1.0, 0.65);
        QTest::newRow("curved edges") << kUnit << square << curved << coons(square, curved, 640, 360);
        QList<QPointF> five;
        for (const QPointF &p : kFive)
            five.append(QPointF(0.1, 0.05) + 0.8 * p);
        // The four-point patch does not cover five points. With handles at the thirds the edges
        // are linear, so the expected position is a plain scale and shift: u = 0.5 lands at 640 x
        // 0.5 = 320.
        QTest::newRow("five points") << kFive << five << thirds(five) << Patch([](double u, double v) {
            return QPointF(640 * (0.1 + 0.8 * u), 360 * (0.05 + 0.8 * v));
        });
    }
    void warpedPixelsFollowThePatch()
    {
        QFETCH(QList<QPointF>, source);
        QFETCH(QList<QPointF>, target);
        QFETCH(QList<MappingHandle>, handles);
        QFETCH(Patch, patch);
        VideoSurface surface(0);
        surface.setMapping(source, target, handles);
        surface.setImage(coordinatePicture());
        VideoSurfaceRenderer renderer;
        renderer.resize(640, 360);
        renderer.setSurface(&surface);
        renderer.setWarpVisible(false);
        const QImage image = grabbed(renderer);
        for (double u : {0.15, 0.3, 0.5, 0.7, 0.85}) {
            for (double v : {0.15, 0.3, 0.5, 0.7, 0.85}) {
                // The patch gives the widget position; cutting it to int picks the pixel that
                // contains it. The grid stays away from 0 and 1, where edge pixels mix with the
                // background.
                const QPointF at = patch(u, v);
                const QRgb got = image.pixel(int(at.x()), int(at.y()));
                // Pixel x has its centre at x + 0.5, hence the half taken off: u = 0.15 gives 38.4
                // - 0.5 = 37.9, so red should be 38.
                const QRgb expected = qRgb(qRound(u * 256 - 0.5), qRound(v * 256 - 0.5), 0);
                QVERIFY2(channelDistance(got, expected) <= 4,
                         qPrintable(QStringLiteral("(%1, %2) at (%3, %4): %5, expected %6")
                                        .arg(u).arg(v).arg(at.x()).arg(at.y())
                                        .arg(QColor(got).name(), QColor(expected).name())));
            }
        }
    }

    // A self-intersecting outline is filled and stroked in one paint, the
    // overlay along every edge, curved edges included. Stroked whole, 256
    // points took seconds and 20,000 minutes (the figures are in the
    // benchmark); the 20,000 are set in memory, past the show file's cap.
    void crossingOutlinePaints_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QList<MappingHandle>>("handles");
        QTest::addColumn<int>("tolerance"); // antialiased edges lose a little
        QTest::newRow("star of 256, straight edges") << crossingStar(256) << QList<MappingHandle>() << 0;
        QTest::newRow("star of 20,000, straight edges") << crossingStar(20000) << QList<MappingHandle>() << 0;
        QList<MappingHandle> curved = thirds(crossingStar(7));
        // Bends the edge from point 2 to point 3, which is one of the edges sampled below.
        curved[2].outgoing += QPointF(0.05, 0.05);
        QTest::newRow("star of 7, one curved edge") << crossingStar(7) << curved << 60;
    }

    void crossingOutlinePaints()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QList<MappingHandle>, handles);
        QFETCH(int, tolerance);
        VideoSurface surface(0);
        surface.setMapping(points, points, handles);
        // Setting a whole mapping must accept an outline that crosses itself, unlike moving a
        // single point. If it were refused, the default four points would remain and the pixels
        // below would mean nothing.
        QCOMPARE(surface.mappingPoints().size(), points.size());
        // No picture is set, so the fill that shows is this background colour.
        surface.setBackgroundColor(Qt::blue);
        VideoSurfaceRenderer renderer;
        renderer.resize(1280, 720);
        renderer.setSurface(&surface);
        renderer.setWarpVisible(true);
        const QImage image = grabbed(renderer);

        // An empty list stands for straight edges, for which handles on the points give positions
        // on the same line.
        const QList<MappingHandle> h = handles.isEmpty() ? on(points) : handles;
        const qsizetype n = points.size();
        const auto px = [](const QPointF &p) { return QPointF(p.x() * 1280, p.y() * 720); };
        // Samples the first edges, one halfway and the closing edge n - 1, which runs back to
        // point 0. For seven points these are edges 0, 2, 3 and 6.
        for (qsizetype i : {qsizetype(0), qsizetype(2), n / 2, n - 1}) {
            const qsizetype next = (i + 1) % n;
            // On a straight edge with handles on the points, t = 0.37 lies about 0.31 of the way
            // along, clear of both ends.
            const QPointF mid = bezier(px(points.at(i)), px(h.at(i).outgoing), px(h.at(next).incoming),
                                       px(points.at(next)), 0.37);
            const QRgb got = image.pixel(int(mid.x()), int(mid.y()));
            QVERIFY2(channelDistance(got, qRgb(255, 210, 0)) <= tolerance,
                     qPrintable(QStringLiteral("edge %1 at (%2, %3): %4").arg(i).arg(mid.x()).arg(mid.y())
                                    .arg(QColor(got).name())));
        }
        // The fill is there too.
        bool filled = false;
        // The loop conditions stop the search at the first pure blue pixel; looking at every
        // second row and column is enough to find the fill.
        for (int y = 0; y < image.height() && !filled; y += 2)
            for (int x = 0; x < image.width() && !filled; x += 2)
                filled = image.pixel(x, y) == qRgb(0, 0, 255);
        QVERIFY(filled);
    }

    // The higher layer order paints last and takes the press.
    void stacking()
    {
        VideoSurface low(0), high(1);
        // Both surfaces fill the widget, so one hides the other. The layer order works against the
        // index and the list order here: low has index 0 and comes first in the list, yet must end
        // up on top.
        low.setLayerOrder(1);
        low.setImage(solid(qRgb(255, 0, 0)));
        high.setImage(solid(qRgb(0, 255, 0)));
        VideoSurfaceRenderer renderer;
        renderer.resize(640, 360);
        renderer.setSurfaces({&low, &high});
        renderer.setWarpVisible(false);
        QCOMPARE(grabbed(renderer).pixel(320, 180), qRgb(255, 0, 0));
        QSignalSpy activated(&renderer, &VideoSurfaceRenderer::surfaceActivated);
        QTest::mousePress(&renderer, Qt::LeftButton, {}, QPoint(320, 180));
        QTest::mouseRelease(&renderer, Qt::LeftButton, {}, QPoint(320, 180));
        // A press and release together must report the activation once.
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().value<VideoSurface *>(), &low);
        QCOMPARE(renderer.activeSurface(), &low);
    }

    void pointDrag_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QPointF>("point");
        // Point 0 sits at (128, 72) in 640 x 360.
        QTest::newRow("press 16 px away selects and drags")
            << QPoint(128, 88) << QPoint(96, 54) << 0 << QPointF(0.15, 0.15);
        QTest::newRow("press 20 px away selects nothing")
            << QPoint(128, 92) << QPoint(96, 54) << -1 << QPointF(0.2, 0.2);
        // (576, 180) is (0.9, 0.5), which would make the outline cross itself. The point stays
        // where it was, but remains selected.
        QTest::newRow("a drag that crosses an edge is refused")
            << QPoint(128, 72) << QPoint(576, 180) << 0 << QPointF(0.2, 0.2);
    }
    void pointDrag()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, move);
        QFETCH(int, selected);
        QFETCH(QPointF, point);
        Stage stage(QSize(640, 360));
        VideoSurface surface(0);
        surface.setMappingPoints(kInner);
        stage.renderer->setSurface(&surface);
        QTest::mousePress(stage.renderer, Qt::LeftButton, {}, press);
        QTest::mouseMove(stage.renderer, move);
        QTest::mouseRelease(stage.renderer, Qt::LeftButton, {}, move);
        QCOMPARE(stage.renderer->selectedIndex(), selected);
        const QPointF got = surface.mappingPoints().at(0);
        // The small tolerance means that the position comes from dividing by the widget size,
        // without rounding to a coarser step.
        QVERIFY2(std::hypot(got.x() - point.x(), got.y() - point.y()) < 1e-9,
                 qPrintable(QStringLiteral("(%1, %2)").arg(got.x()).arg(got.y())));
        // Moving a point with the mouse leaves the modified flag clear, whereas the ctrl drag and
        // the arrow keys set it.
        QVERIFY(!stage.window.isWindowModified());
    }

    // Only the selected point's control points can be grabbed.
    void curveHandleDrag_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QList<QPointF>>("incomingAfter");
        // (448, 72) is the handle at (0.7, 0.2). Moving up 36 of 360 px takes 0.1 off y, giving
        // (0.7, 0.1).
        QTest::newRow("incoming of the selected point")
            << QPoint(448, 72) << QList<QPointF>{{0.2, 0.2}, {0.7, 0.1}, {0.8, 0.7}, {0.2, 0.8}};
        // (512, 252) is point 2's handle at (0.8, 0.7). Point 1 is the selected one, so this press
        // must change nothing.
        QTest::newRow("incoming of another point")
            << QPoint(512, 252) << QList<QPointF>{{0.2, 0.2}, {0.7, 0.2}, {0.8, 0.7}, {0.2, 0.8}};
    }
    void curveHandleDrag()
    {
        QFETCH(QPoint, press);
        QFETCH(QList<QPointF>, incomingAfter);
        Stage stage(QSize(640, 360));
        VideoSurface surface(0);
        QList<MappingHandle> handles = on(kInner);
        handles[1].incoming = QPointF(0.7, 0.2);
        handles[2].incoming = QPointF(0.8, 0.7);
        surface.setMapping(kInner, kInner, handles);
        stage.renderer->setSurface(&surface);
        stage.renderer->setCurveHandlesVisible(true);
        // This click has to come first, since the selection decides which handles can be grabbed.
        QTest::mouseClick(stage.renderer, Qt::LeftButton, {}, QPoint(512, 72)); // selects point 1
        QTest::mousePress(stage.renderer, Qt::LeftButton, {}, press);
        QTest::mouseMove(stage.renderer, press - QPoint(0, 36));
        QTest::mouseRelease(stage.renderer, Qt::LeftButton, {}, press - QPoint(0, 36));
        QList<QPointF> incoming;
        for (const MappingHandle &h : surface.mappingHandles())
            incoming.append(h.incoming);
        QCOMPARE(incoming, incomingAfter);
        // Dragging a handle must leave the points themselves in place.
        QCOMPARE(surface.mappingPoints(), kInner);
    }

    void ctrlDragMovesTheSurface_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<bool>("modified");
        // The translation is in widget widths: 96 / 960 = 0.1.
        QTest::newRow("96 px in 960 px") << 96 << true;
        QTest::newRow("press and release only") << 0 << false;
    }
    void ctrlDragMovesTheSurface()
    {
        QFETCH(int, dx);
        QFETCH(bool, modified);
        Stage stage(QSize(960, 540));
        VideoSurface surface(0);
        stage.renderer->setSurface(&surface);
        const QPoint start(480, 270);
        QTest::mousePress(stage.renderer, Qt::LeftButton, Qt::ControlModifier, start);
        // The row without movement sends no move event, so a bare ctrl click is what must leave
        // the window unmodified.
        if (dx)
            QTest::mouseMove(stage.renderer, start + QPoint(dx, 0));
        QTest::mouseRelease(stage.renderer, Qt::LeftButton, Qt::ControlModifier, start + QPoint(dx, 0));
        QVERIFY(std::abs(surface.surfaceTransform().translationX - dx / 960.0f) < 1e-6f);
        QCOMPARE(surface.surfaceTransform().translationY, 0.0f);
        QCOMPARE(stage.window.isWindowModified(), modified);
    }

    // A slot that deletes the clicked surface leaves the press harmless.
    void surfaceDeletedOnActivation()
    {
        Stage stage(QSize(960, 540));
        // Allocated with new because the connected slot deletes it; a surface on the stack would
        // be destroyed twice.
        auto *surface = new VideoSurface(0);
        stage.renderer->setSurface(surface);
        // Sender and receiver share a thread, so the slot runs at once, inside the press handler.
        // The surface is gone before that handler returns, and the move and release that follow
        // must cope without it.
        QObject::connect(stage.renderer, &VideoSurfaceRenderer::surfaceActivated, stage.renderer,
                         [](VideoSurface *activated) { delete activated; });
        QTest::mousePress(stage.renderer, Qt::LeftButton, Qt::ControlModifier, QPoint(480, 270));
        QTest::mouseMove(stage.renderer, QPoint(560, 270));
        QTest::mouseRelease(stage.renderer, Qt::LeftButton, Qt::ControlModifier, QPoint(560, 270));
        QVERIFY(!stage.window.isWindowModified());
        // A last paint, to show that drawing no longer reaches for the deleted surface.
        stage.renderer->grab();
    }

    void doubleClick_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QPoint>("preselect");
        QTest::addColumn<QPoint>("click");
        QTest::addColumn<QList<QPointF>>("sourceAfter");
        QTest::addColumn<QList<QPointF>>("targetAfter");
        QTest::addColumn<int>("selected");
        // (100, 50) is the centre of 200 x 100: 50 px from the top and bottom edges, 100 px from
        // the sides. The tie goes to the top edge, so the new point gets index 1. Its source lies
        // on that edge at (0.5, 0), its target at the clicked (0.5, 0.5). The preselect click is
        // far from any point.
        QTest::newRow("inserts on the nearest edge at the clicked position")
            << kUnit << QPoint(-100, -100) << QPoint(100, 50)
            << QList<QPointF>{{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}}
            << QList<QPointF>{{0, 0}, {0.5, 0.5}, {1, 0}, {1, 1}, {0, 1}} << 1;
        const QList<QPointF> four{{0, 0}, {0.5, 0}, {1, 0}, {0, 1}};
        // The first click selects point 4 at (0, 1); the double click removes point 3 at (1, 1).
        // The selected corner then has index 3, so the selection must follow it down.
        QTest::newRow("removes a corner of five points; a higher selection shifts down")
            << kFive << QPoint(0, 100) << QPoint(200, 100) << four << four << 3;
    }
    void doubleClick()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QPoint, preselect);
        QFETCH(QPoint, click);
        QFETCH(QList<QPointF>, sourceAfter);
        QFETCH(QList<QPointF>, targetAfter);
        QFETCH(int, selected);
        Stage stage(QSize(200, 100));
        VideoSurface surface(0);
        // The source outline is compared too, so with five points this call must also give the
        // source five, at the same positions.
        surface.setMappingPoints(points);
        stage.renderer->setSurface(&surface);
        QTest::mouseClick(stage.renderer, Qt::LeftButton, {}, preselect);
        QTest::mouseDClick(stage.renderer, Qt::LeftButton, {}, click);
        QTest::mouseRelease(stage.renderer, Qt::LeftButton, {}, click);
        QCOMPARE(surface.sourceMappingPoints(), sourceAfter);
        QCOMPARE(surface.mappingPoints(), targetAfter);
        QCOMPARE(stage.renderer->selectedIndex(), selected);
    }

    void arrowsNudge_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("lineEditFocus");
        QTest::addColumn<double>("pixels");
        QTest::newRow("right: 1 px") << int(Qt::NoModifier) << false << 1.0;
        // Shift alone changes nothing; it matters only together with ctrl, where the step falls
        // from 10 px to 0.1 px.
        QTest::newRow("shift: 1 px") << int(Qt::ShiftModifier) << false << 1.0;
        QTest::newRow("ctrl: 10 px") << int(Qt::ControlModifier) << false << 10.0;
        QTest::newRow("ctrl+shift: 0.1 px") << int(Qt::ControlModifier | Qt::ShiftModifier) << false << 0.1;
        QTest::newRow("a line edit has the focus") << int(Qt::NoModifier) << true << 0.0;
    }
    void arrowsNudge()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, lineEditFocus);
        QFETCH(double, pixels);
        Stage stage(QSize(640, 360));
        stage.window.activateWindow();
        // Keyboard focus is reported only for the active window, so without this wait the focus
        // check below could fail.
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        VideoSurface surface(0);
        surface.setMappingPoints(kInner);
        stage.renderer->setSurface(&surface);
        // Point 0 must be selected, or the arrow keys would have nothing to move.
        QTest::mouseClick(stage.renderer, Qt::LeftButton, {}, QPoint(128, 72));
        QCOMPARE(stage.renderer->selectedIndex(), 0);
        if (lineEditFocus) {
            stage.lineEdit->setFocus();
            QCOMPARE(QApplication::focusWidget(), stage.lineEdit);
        }
        // The key goes straight to the renderer whatever has the focus, so in the line edit row
        // the nudge must be held back after the event is sent.
        QTest::keyClick(stage.renderer, Qt::Key_Right, Qt::KeyboardModifiers(modifiers));
        QTest::keyClick(stage.renderer, Qt::Key_Down, Qt::KeyboardModifiers(modifiers));
        // A pixel step is divided by the width for x and the height for y: 10 px add 0.015625 and
        // about 0.0278.
        const QPointF expected = QPointF(0.2, 0.2) + QPointF(pixels / 640, pixels / 360);
        const QPointF got = surface.mappingPoints().at(0);
        QVERIFY2(std::hypot(got.x() - expected.x(), got.y() - expected.y()) < 1e-9,
                 qPrintable(QStringLiteral("(%1, %2)").arg(got.x(), 0, 'g', 10).arg(got.y(), 0, 'g', 10)));
        // A nudge that moves the point marks the window as modified; one held back must not.
        QCOMPARE(stage.window.isWindowModified(), !lineEditFocus);
    }
};

// The moc output is included after the class because its Q_OBJECT stands in a .cpp file.
ORV_TEST_MAIN(TestVideoSurfaceRenderer)
#include "tst_videosurfacerenderer.moc"
