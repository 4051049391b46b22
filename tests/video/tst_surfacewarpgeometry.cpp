/*
 * Checks the warp geometry against numbers worked out by hand on a widget of 200 by 100: patches,
 * meshes, edge picking, interpolation, conversions, outlines and the two caches. Points occur in
 * three spaces, surface points from 0 to 1, widget pixels and picture pixels, and a test often
 * derives the expected value in one from another. Where a slot has a partner ending in _data, that
 * partner supplies its rows. The tests share only constants, so they can run in any order.
 */
#include "OrvTest.h"

#include "video/SurfaceWarpGeometry.h"

#include <cmath>
#include <functional>

namespace {

// Width and height differ, so a mix-up of the two shows in the results.
constexpr int W = 200;
constexpr int H = 100;

// Clockwise on screen from the top left. nearestEdge numbers its edges in this order.
const QList<QPointF> kUnit{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// The same square with an extra point in the middle of the top edge, which makes it a polygon of
// five points without changing its shape.
const QList<QPointF> kFive{{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}};

// Puts both handles of each point on the point itself. The edges are then straight, but a curve
// parameter moves along them unevenly, as ease() describes.
QList<MappingHandle> on(const QList<QPointF> &points)
{
    QList<MappingHandle> handles;
    for (const QPointF &p : points)
        handles.append({p, p});
    return handles;
}

// The straight edge of a patch with handles on its points: 3x^2 - 2x^3.
double ease(double x)
{
    // A cubic curve from 0 to 1 with control points 0 and 1 gives 3(1 - x)x^2 + x^3, which is this
    // sum. At 0.25 it is 0.1875 - 0.03125 = 0.15625.
    return 3 * x * x - 2 * x * x * x;
}

bool near(const QPointF &a, const QPointF &b, double tolerance = 1e-9)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) <= tolerance;
}

// Twelve digits, so that a difference near the 1e-9 tolerance can be seen in the failure text.
QString text(const QPointF &p)
{
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'g', 12).arg(p.y(), 0, 'g', 12);
}

} // namespace

// The inputs of WarpMesh::refresh that meshCacheKeys varies. The source points and their transform
// stay fixed there.
struct MeshInputs
{
    QSize picture;
    QList<QPointF> target;
    VideoTransform transform;
    QRectF rect;
    bool warp;
};
using MeshChange = std::function<void(MeshInputs &)>;
// Needed to carry a std::function in a test data column and fetch it again.
Q_DECLARE_METATYPE(MeshChange)

class TestSurfaceWarpGeometry : public QObject
{
    Q_OBJECT

private slots:
    void coonsPatchOfUnitSquare_data()
    {
        QTest::addColumn<double>("u");
        QTest::addColumn<double>("v");
        QTest::addColumn<QPointF>("expected");
        // A quarter of the parameter is not a quarter of the width: 0.15625 * 200 = 31.25 rather
        // than 50.
        QTest::newRow("quarter on the top edge") << 0.25 << 0.0 << QPointF(0.15625 * W, 0);
        QTest::newRow("centre") << 0.5 << 0.5 << QPointF(W / 2.0, H / 2.0);
        QTest::newRow("corner") << 1.0 << 1.0 << QPointF(W, H);
        // The two directions are eased independently, x from u and y from v.
        QTest::newRow("inner point") << 0.3 << 0.8 << QPointF(W * ease(0.3), H * ease(0.8));
    }
    void coonsPatchOfUnitSquare()
    {
        QFETCH(double, u);
        QFETCH(double, v);
        QFETCH(QPointF, expected);
        const std::array<QPointF, 4> corners{QPointF(0, 0), QPointF(W, 0), QPointF(W, H), QPointF(0, H)};
        std::array<MappingHandle, 4> handles;
        for (int i = 0; i < 4; ++i)
            handles[size_t(i)] = {corners[size_t(i)], corners[size_t(i)]};
        const QPointF got = coonsPatchPoint(corners, handles, u, v);
        QVERIFY2(near(got, expected), qPrintable(text(got)));
    }

    void meshSizes_data()
    {
        QTest::addColumn<QList<QPointF>>("source");
        QTest::addColumn<QList<QPointF>>("target");
        QTest::addColumn<bool>("warp");
        QTest::addColumn<int>("triangles");
        const QList<QPointF> moved{{0.1, 0.05}, {0.9, 0}, {1, 1}, {0, 0.9}};
        // 18 columns by 10 rows with two triangles in each cell give 360. firstCoonsTriangle
        // checks the size of such a cell.
        QTest::newRow("four points, overlay on") << kUnit << moved << true << 360;
        QTest::newRow("four points, overlay off") << kUnit << moved << false << 672;
        QTest::newRow("five points over the picture, overlay on") << kFive << kFive << true << 480;
        QTest::newRow("five points over the picture, overlay off") << kFive << kFive << false << 896;
        // All five points lie on one line, so the source has no area to map and the mesh has to
        // come out empty.
        const QList<QPointF> flat{{0, 0.5}, {0.25, 0.5}, {0.5, 0.5}, {0.75, 0.5}, {1, 0.5}};
        QTest::newRow("five points without area") << flat << kFive << true << 0;
    }
    void meshSizes()
    {
        QFETCH(QList<QPointF>, source);
        QFETCH(QList<QPointF>, target);
        QFETCH(bool, warp);
        QFETCH(int, triangles);
        const QList<WarpTriangle> mesh = buildWarpMesh(source, target, on(target), QSize(320, 180),
                                                       VideoTransform(), VideoTransform(), QRectF(0, 0, W, H), warp);
        QCOMPARE(mesh.size(), triangles);
    }

    void firstCoonsTriangle()
    {
        const QSize picture(256, 128);
        const QList<WarpTriangle> mesh = buildWarpMesh(kUnit, kUnit, on(kUnit), picture, VideoTransform(),
                                                       VideoTransform(), QRectF(0, 0, W, H), true);
        QCOMPARE(mesh.size(), 360);
        const double u = 1.0 / 18, v = 0.1;
        // The picture side advances in even steps while the target side follows the curve. With u
        // = 1/18 the texture moves by 256 / 18 = 14.2 pixels, but the target only by 200 *
        // ease(1/18) = 1.8.
        const QPointF texture[3]{{0, 0}, {u * picture.width(), 0}, {u * picture.width(), v * picture.height()}};
        const QPointF target[3]{{0, 0}, {W * ease(u), 0}, {W * ease(u), H * ease(v)}};
        for (int k = 0; k < 3; ++k) {
            QVERIFY2(near(mesh.first().texture[k], texture[k]), qPrintable(text(mesh.first().texture[k])));
            QVERIFY2(near(mesh.first().target[k], target[k]), qPrintable(text(mesh.first().target[k])));
        }
    }

    // The general mesh reproduces an affine placement exactly when the
    // target edges are straight with handles at their thirds.
    void polygonMeshFollowsAffinePlacement()
    {
        QList<QPointF> target;
        QList<MappingHandle> handles;
        for (const QPointF &p : kFive)
            target.append(QPointF(0.1, 0.2) + 0.7 * p);
        for (qsizetype i = 0; i < target.size(); ++i) {
            // The size is added before the modulo because a negative index would stay negative:
            // for the first of five points (0 - 1 + 5) % 5 = 4, the last one.
            const QPointF prev = target.at((i - 1 + target.size()) % target.size());
            const QPointF next = target.at((i + 1) % target.size());
            // The first handle leans towards the previous point, the second towards the next. At a
            // third of the edge they make the curve advance evenly; handles on the points would
            // bring in ease() and break the affine match.
            handles.append({target.at(i) + (prev - target.at(i)) / 3, target.at(i) + (next - target.at(i)) / 3});
        }
        const QSize picture(100, 50);
        const QList<WarpTriangle> mesh = buildWarpMesh(kFive, target, handles, picture, VideoTransform(),
                                                       VideoTransform(), QRectF(0, 0, W, H), false);
        QCOMPARE(mesh.size(), 896);
        for (const WarpTriangle &tri : mesh) {
            for (int k = 0; k < 3; ++k) {
                // The texture point is scaled back to 0..1 and put through the same placement as
                // the target points, so every corner of the mesh is checked, inner ones too.
                const QPointF uv(tri.texture[k].x() / picture.width(), tri.texture[k].y() / picture.height());
                const QPointF expected(W * (0.1 + 0.7 * uv.x()), H * (0.2 + 0.7 * uv.y()));
                QVERIFY2(near(tri.target[k], expected, 1e-6),
                         qPrintable(text(tri.target[k]) + " vs " + text(expected)));
            }
        }
    }

    void nearestEdge_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("handleCount");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<int>("edge");
        QTest::addColumn<double>("t");
        // Edges count from 1 and start at the point of the same number, so 1 is the top and 4
        // closes the outline from the last point to the first. t is the place along the edge.
        QTest::newRow("top") << kUnit << 4 << QPointF(100, 0) << 1 << 0.5;
        QTest::newRow("right") << kUnit << 4 << QPointF(200, 50) << 2 << 0.5;
        QTest::newRow("below the bottom") << kUnit << 4 << QPointF(100, 140) << 3 << 0.5;
        QTest::newRow("left of the left") << kUnit << 4 << QPointF(-30, 50) << 4 << 0.5;
        // The centre is 50 pixels from both top and bottom but 100 from the sides. Of equal
        // distances the first edge is kept.
        QTest::newRow("centre: top wins the tie") << kUnit << 4 << QPointF(100, 50) << 1 << 0.5;
        QTest::newRow("short handle list: straight edges") << kUnit << 2 << QPointF(100, 0) << 1 << 0.5;
        // With fewer than two points there is no edge to measure, so t is -1. The returned number
        // is 1 for a single point and 0 for none.
        QTest::newRow("one point") << QList<QPointF>{{0.5, 0.5}} << 1 << QPointF(0, 0) << 1 << -1.0;
        QTest::newRow("no point") << QList<QPointF>{} << 0 << QPointF(0, 0) << 0 << -1.0;
    }
    void nearestEdge()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(int, handleCount);
        QFETCH(QPointF, pointer);
        QFETCH(int, edge);
        QFETCH(double, t);
        // A short list is ignored, so its control points far off the points must not matter.
        QList<MappingHandle> handles = on(points).mid(0, handleCount);
        if (handleCount < points.size())
            for (MappingHandle &h : handles)
                h = {QPointF(0.5, 0.9), QPointF(0.5, 0.9)};
        // Starts at -1, the value expected when there is no edge, so a call that leaves it alone
        // passes as well.
        double got = -1.0;
        QCOMPARE(WarpGeometry::nearestEdge(pointer, points, handles, VideoTransform(), W, H, &got), edge);
        QVERIFY2(std::abs(got - t) < 1e-9, qPrintable(QString::number(got)));
    }

    void meanValueMap_data()
    {
        QTest::addColumn<QList<QPointF>>("polygon");
        QTest::addColumn<QList<QPointF>>("values");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("expected");
        const QList<QPointF> values{{10, 10}, {20, 10}, {30, 40}, {5, 50}};
        QTest::newRow("centre of the square") << kUnit << kUnit << QPointF(0.5, 0.5) << QPointF(0.5, 0.5);
        QTest::newRow("on a vertex") << kUnit << values << QPointF(1, 1) << QPointF(30, 40);
        // Between the values (20, 10) and (30, 40): 20 + 0.3 * 10 = 23 and 10 + 0.3 * 30 = 19.
        QTest::newRow("30 % along an edge") << kUnit << values << QPointF(1, 0.3) << QPointF(23, 19);
        // Without a polygon the point itself comes back; with a single value, as in the next row,
        // that value comes back wherever the point is.
        QTest::newRow("empty lists") << QList<QPointF>{} << QList<QPointF>{} << QPointF(3, 4) << QPointF(3, 4);
        QTest::newRow("one value") << kUnit.mid(0, 1) << values.mid(0, 1) << QPointF(3, 4) << QPointF(10, 10);
        // Mean value coordinates reproduce affine functions inside any polygon.
        const QList<QPointF> pentagon{{0, 0}, {4, -1}, {6, 3}, {3, 6}, {-1, 4}};
        QList<QPointF> affine;
        for (const QPointF &p : pentagon)
            affine.append(QPointF(2 * p.x() - p.y() + 1, 0.5 * p.y() + 3));
        QTest::newRow("affine values in a pentagon")
            << pentagon << affine << QPointF(2.2, 2.7) << QPointF(2 * 2.2 - 2.7 + 1, 0.5 * 2.7 + 3);
    }
    void meanValueMap()
    {
        QFETCH(QList<QPointF>, polygon);
        QFETCH(QList<QPointF>, values);
        QFETCH(QPointF, point);
        QFETCH(QPointF, expected);
        // The leading :: is needed, since this slot has the same name and hides the free function.
        const QPointF got = ::meanValueMap(point, polygon, values);
        QVERIFY2(near(got, expected, 1e-9), qPrintable(text(got)));
    }

    void conversions()
    {
        const VideoTransform identity;
        // Positions are clamped to the surface: -10 / 200 becomes 0, and 130 / 100 in the next
        // line becomes 1. A width of zero gives (0, 0) instead of a division.
        QCOMPARE(WarpGeometry::widgetToSurface(QPointF(-10, 50), identity, W, H), QPointF(0, 0.5));
        QCOMPARE(WarpGeometry::widgetToSurface(QPointF(50, 130), identity, W, H), QPointF(0.25, 1));
        QCOMPARE(WarpGeometry::widgetToSurface(QPointF(50, 50), identity, 0, H), QPointF(0, 0));
        // A movement is scaled but not clamped, so its negative part survives: 2 / 200 = 0.01 and
        // -1 / 100 = -0.01.
        QCOMPARE(WarpGeometry::widgetDeltaToSurface(QPointF(2, -1), identity, W, H), QPointF(0.01, -0.01));
        // Through a placement, widget and surface points convert both ways.
        VideoTransform t;
        t.translationX = 0.1f;
        t.rotationZ = 10.0f;
        t.scaleX = 0.8f;
        for (const QPointF &p : {QPointF(0.3, 0.4), QPointF(0.7, 0.2), QPointF(0.5, 0.9)}) {
            // The round trip works only for points inside 0..1, because widgetToSurface clamps its
            // result.
            const QPointF back = WarpGeometry::widgetToSurface(WarpGeometry::surfaceToWidget(p, t, W, H), t, W, H);
            QVERIFY2(near(back, p, 1e-4), qPrintable(text(back)));
        }
    }

    // k samples per edge, closing edge included: straight in the picture,
    // along the curves in the widget.
    void outlineSamples()
    {
        const QList<QPointF> source = WarpGeometry::sampleSourceOutline(kUnit, QSizeF(64, 32), 12);
        // No handles are given, yet the samples follow ease(), just as with handles lying on the
        // points.
        const QList<QPointF> target = WarpGeometry::sampleTargetOutline(kUnit, {}, VideoTransform(), W, H, 12);
        // Four edges of 12 samples make 48, and the first point is repeated to close the outline.
        QCOMPARE(source.size(), 49);
        QCOMPARE(target.size(), 49);
        QCOMPARE(source.last(), QPointF(0, 0));
        QCOMPARE(target.last(), QPointF(0, 0));
        // Sample 3 is a quarter of the way along the top edge: 64 / 4 = 16. Sample 18 below is 12
        // + 6, halfway down the right edge.
        QCOMPARE(source.at(3), QPointF(16, 0));
        QVERIFY(near(target.at(3), QPointF(W * ease(0.25), 0)));
        QVERIFY(near(target.at(18), QPointF(W, H * ease(0.5))));
    }

    // Every key member of a mesh is compared: an unchanged input keeps the
    // triangles, any change rebuilds them.
    void meshCacheKeys_data()
    {
        QTest::addColumn<MeshChange>("change");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("nothing (a new picture of the same size)") << MeshChange([](MeshInputs &) {}) << false;
        QTest::newRow("point moved within the tolerance")
            << MeshChange([](MeshInputs &in) { in.target[1].rx() -= 0.00005; }) << false;
        QTest::newRow("point moved") << MeshChange([](MeshInputs &in) { in.target[1].rx() -= 0.001; }) << true;
        QTest::newRow("picture size") << MeshChange([](MeshInputs &in) { in.picture.rwidth() += 1; }) << true;
        QTest::newRow("rectangle one pixel wider")
            << MeshChange([](MeshInputs &in) { in.rect.setWidth(in.rect.width() + 1); }) << true;
        // A change of 0.2 pixels keeps the mesh, while the full pixel in the row above rebuilds
        // it.
        QTest::newRow("rectangle a fraction wider")
            << MeshChange([](MeshInputs &in) { in.rect.setWidth(in.rect.width() + 0.2); }) << false;
        QTest::newRow("surface transform") << MeshChange([](MeshInputs &in) { in.transform.rotationZ = 1; }) << true;
        QTest::newRow("warp flag") << MeshChange([](MeshInputs &in) { in.warp = !in.warp; }) << true;
    }
    void meshCacheKeys()
    {
        QFETCH(MeshChange, change);
        QFETCH(bool, rebuilt);
        MeshInputs in{QSize(64, 32), {{0, 0}, {0.9, 0.1}, {1, 1}, {0, 1}}, VideoTransform(), QRectF(0, 0, W, H), true};
        // Reads the inputs by reference, so the second call sees what change() did. The handles
        // are derived from the target points and move with them. The result is true when the
        // triangles were rebuilt.
        auto refresh = [&](WarpMesh &mesh) {
            return mesh.refresh(in.picture, kUnit, in.target, on(in.target), VideoTransform(), in.transform, in.rect,
                                in.warp);
        };
        WarpMesh mesh;
        // A new mesh has nothing to compare with, so the first call has to build.
        QVERIFY(refresh(mesh));
        change(in);
        QCOMPARE(refresh(mesh), rebuilt);
        // Holds for unchanged rows too: a kept mesh still has its triangles, and a switched warp
        // flag gives the other size.
        QCOMPARE(mesh.triangles.size(), in.warp ? 360 : 672);
    }

    void geometryRebuildEmptiesMeshes()
    {
        SurfaceGeometry geometry;
        QVERIFY(geometry.refresh(kUnit, on(kUnit), VideoTransform(), W, H, true));
        QCOMPARE(geometry.mappedTargetPoints, (QList<QPointF>{{0, 0}, {W, 0}, {W, H}, {0, H}}));
        QVERIFY(geometry.outlinePath.contains(QPointF(W / 2.0, H / 2.0)));
        // An empty mesh serves as a marker. A refresh with the same inputs has to keep it, and one
        // with another height has to drop it, because its triangles would belong to the old
        // geometry.
        geometry.m_meshes.insert(QStringLiteral("a"), WarpMesh());
        QVERIFY(!geometry.refresh(kUnit, on(kUnit), VideoTransform(), W, H, true));
        QCOMPARE(geometry.m_meshes.size(), 1);
        QVERIFY(geometry.refresh(kUnit, on(kUnit), VideoTransform(), W, H + 1, true));
        QVERIFY(geometry.m_meshes.isEmpty());
        // Losing all its points counts as a change as well, and the old outline must not remain.
        QVERIFY(geometry.refresh({}, {}, VideoTransform(), W, H + 1, true));
        QVERIFY(geometry.outlinePath.isEmpty());
    }
};

ORV_TEST_MAIN(TestSurfaceWarpGeometry)
#include "tst_surfacewarpgeometry.moc"
