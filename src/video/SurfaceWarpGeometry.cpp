/*
 * Carries normalised polygon points and their curve handles into pixels and fills the shape
 * between them with textured triangles. buildWarpMesh picks one of two mesh builders; both map
 * points and control points to pixels first and evaluate the curves afterwards, as the outline and
 * edge picking do. State lives only in the two cache structs, whose refresh methods compare the
 * new inputs with the stored ones and rebuild on a difference. A surface rebuild empties its mesh
 * table, so refresh the surface before the meshes kept in it. The WarpGeometry functions take all
 * inputs as arguments and leave the caches alone.
 */
#include "video/SurfaceWarpGeometry.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Largest difference per axis at which two normalised coordinates still count as equal. On a width
// of 1920 pixels it amounts to about 0.19 pixels.
constexpr double kKeyTolerance = 0.0001;
// Chords per Bezier edge in nearestEdge. More chords follow a strong curve more closely but cost
// one distance test each.
constexpr int kEdgeSegments = 12;

// The order of the comparisons sends NaN to 0.0, because both tests fail for it; std::clamp would
// pass NaN through.
double clampUnit(double value)
{
    return value > 1.0 ? 1.0 : (value > 0.0 ? value : 0.0);
}

// Each axis is tested on its own, so the tolerance is a square around the point, not a circle. NaN
// equals nothing here, not even itself, which makes a cache key holding NaN rebuild on each
// refresh.
bool pointsNear(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) <= kKeyTolerance && std::abs(a.y() - b.y()) <= kKeyTolerance;
}

double dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

double length(const QPointF &a)
{
    return std::hypot(a.x(), a.y());
}

QRectF widgetRect(int width, int height)
{
    return QRectF(0, 0, width, height);
}

// The handles with their control points mapped like the target points.
QList<MappingHandle> mapHandles(const QList<MappingHandle> &handles, const VideoTransform &t, const QRectF &r)
{
    QList<MappingHandle> mapped;
    mapped.reserve(handles.size());
    for (const MappingHandle &h : handles)
        mapped.append({targetMapPoint(h.incoming, t, r), targetMapPoint(h.outgoing, t, r)});
    return mapped;
}

QList<QPointF> mapPoints(const QList<QPointF> &points, const VideoTransform &t, const QRectF &r)
{
    QList<QPointF> mapped;
    mapped.reserve(points.size());
    for (const QPointF &p : points)
        mapped.append(targetMapPoint(p, t, r));
    return mapped;
}

// Four-point polygon: Coons patch on the target side, bilinear on the texture side.
void buildCoonsMesh(QList<WarpTriangle> &out, const QList<QPointF> &source, const QList<QPointF> &target,
                    const QList<MappingHandle> &handles, const QSize &picture,
                    const VideoTransform &sourceTransform, const VideoTransform &surfaceTransform,
                    const QRectF &rect, bool warp)
{
    // Needs exactly four source points, target points and handles, since the loop below indexes 0
    // to 3 in each; buildWarpMesh checks this before the call.
    const WarpResolution res = coonsResolution(warp);
    std::array<QPointF, 4> s;
    std::array<QPointF, 4> corners;
    std::array<MappingHandle, 4> mapped;
    for (int i = 0; i < 4; ++i) {
        s[size_t(i)] = textureMapPoint(source.at(i), sourceTransform, picture);
        corners[size_t(i)] = targetMapPoint(target.at(i), surfaceTransform, rect);
        mapped[size_t(i)] = {targetMapPoint(handles.at(i).incoming, surfaceTransform, rect),
                             targetMapPoint(handles.at(i).outgoing, surfaceTransform, rect)};
    }
    // Grid of (columns + 1) x (rows + 1) vertices, shared by neighbouring cells.
    const int stride = res.columns + 1;
    // One vertex more than cells in each direction: 24 x 14 cells need 25 x 15 = 375 entries,
    // stored row by row.
    std::vector<QPointF> tex(size_t(stride * (res.rows + 1)));
    std::vector<QPointF> dst(tex.size());
    for (int j = 0; j <= res.rows; ++j) {
        // The division is done in double and the loop includes the last row, so v reaches exactly
        // 1 and the mesh ends on the patch border.
        const double v = double(j) / res.rows;
        for (int i = 0; i <= res.columns; ++i) {
            const double u = double(i) / res.columns;
            // Both arrays use the same index and the same (u, v), which is what ties a texture
            // point to its place on the target.
            tex[size_t(j * stride + i)] = bilinearPoint(s[0], s[1], s[2], s[3], u, v);
            dst[size_t(j * stride + i)] = coonsPatchPoint(corners, mapped, u, v);
        }
    }
    for (int j = 0; j < res.rows; ++j) {
        for (int i = 0; i < res.columns; ++i) {
            // The cell's corners run round it as a, b, d, e. With a stride of 25, cell i = 2, j =
            // 1 gives a = 27, b = 28, d = 53 and e = 52.
            const size_t a = size_t(j * stride + i), b = a + 1, d = b + size_t(stride), e = a + size_t(stride);
            // Both triangles share the diagonal from a to d and run in the same direction, so they
            // cover the cell without gap or overlap in the texture grid.
            out.append(WarpTriangle{{tex[a], tex[b], tex[d]}, {dst[a], dst[b], dst[d]}});
            out.append(WarpTriangle{{tex[a], tex[d], tex[e]}, {dst[a], dst[d], dst[e]}});
        }
    }
}

// Any other polygon: a grid over the source polygon carried onto the curved
// target outline by mean value coordinates.
void buildPolygonMesh(QList<WarpTriangle> &out, const QList<QPointF> &source, const QList<QPointF> &target,
                      const QList<MappingHandle> &handles, const QSize &picture,
                      const VideoTransform &sourceTransform, const VideoTransform &surfaceTransform,
                      const QRectF &rect, bool warp)
{
    const WarpResolution res = polygonResolution(warp);
    const int k = res.samplesPerEdge;
    const qsizetype n = source.size();
    const qsizetype m = target.size();
    // Without this, the first at(0) below would index an empty list, and the modulo by n or m
    // would divide by zero.
    if (n == 0 || m == 0)
        return;

    // The source outline in image pixels, k steps per straight edge. It is sampled like the target
    // outline below, so that equal indices pair up when both polygons have the same number of
    // points.
    QList<QPointF> dense;
    dense.reserve(n * k + 1);
    QList<QPointF> s;
    s.reserve(n);
    for (const QPointF &p : source)
        s.append(textureMapPoint(p, sourceTransform, picture));
    dense.append(s.at(0));
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = s.at(i), b = s.at((i + 1) % n);
        // Starting at q = 1 avoids repeating the corner that ended the previous edge. The last
        // edge returns to the first point, giving n * k + 1 entries: 5 points at 12 samples make
        // 61.
        for (int q = 1; q <= k; ++q)
            dense.append(a + (double(q) / k) * (b - a));
    }

    const QList<QPointF> t = mapPoints(target, surfaceTransform, rect);
    const QList<MappingHandle> h = mapHandles(handles, surfaceTransform, rect);
    // Supplies the values for meanValueMap: entry i * k + q is where the outline goes at step q of
    // edge i.
    QList<QPointF> outline;
    outline.reserve(m * k + 1);
    outline.append(t.at(0));
    for (qsizetype i = 0; i < m; ++i) {
        const qsizetype next = (i + 1) % m;
        for (int q = 1; q <= k; ++q)
            outline.append(cubicBezierPoint(t.at(i), h.at(i).outgoing, h.at(next).incoming, t.at(next),
                                            double(q) / k));
    }

    QPainterPath path;
    // With the odd-even rule, areas that a self-crossing outline encloses twice count as outside
    // and get no cells.
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(QPolygonF(dense));
    path.closeSubpath();
    // The grid spans this box rather than the polygon itself, so cells outside the polygon have to
    // be filtered out below.
    const QRectF bounds = path.boundingRect();

    // Corner values are shared by neighbouring cells; each is mapped once.
    const int stride = res.columns + 1;
    // An empty slot means not mapped yet. Each mapping walks the whole sampled outline, so corners
    // that belong only to skipped cells are never computed.
    std::vector<std::optional<QPointF>> mapped(size_t(stride * (res.rows + 1)));
    auto corner = [&](int i, int j) {
        return QPointF(bounds.x() + double(i) / res.columns * bounds.width(),
                       bounds.y() + double(j) / res.rows * bounds.height());
    };
    auto mappedCorner = [&](int i, int j) {
        std::optional<QPointF> &slot = mapped[size_t(j * stride + i)];
        if (!slot)
            slot = meanValueMap(corner(i, j), dense, outline);
        return *slot;
    };
    for (int j = 0; j < res.rows; ++j) {
        for (int i = 0; i < res.columns; ++i) {
            const QPointF a = corner(i, j), b = corner(i + 1, j), d = corner(i + 1, j + 1), e = corner(i, j + 1);
            // A cell is kept or dropped whole by its centre. The mesh border therefore follows the
            // grid in steps, and a kept cell may have corners slightly outside the polygon.
            if (!path.contains((a + b + d + e) / 4.0))
                continue;
            const QPointF A = mappedCorner(i, j), B = mappedCorner(i + 1, j);
            const QPointF D = mappedCorner(i + 1, j + 1), E = mappedCorner(i, j + 1);
            out.append(WarpTriangle{{a, b, d}, {A, B, D}});
            out.append(WarpTriangle{{a, d, e}, {A, D, E}});
        }
    }
}

} // namespace

WarpResolution coonsResolution(bool warpVisible)
{
    // The last value is 0 because the Coons builder evaluates its curves directly and takes no
    // edge samples. The grids give 2 * 18 * 10 = 360 or 2 * 24 * 14 = 672 triangles.
    return warpVisible ? WarpResolution{18, 10, 0} : WarpResolution{24, 14, 0};
}

WarpResolution polygonResolution(bool warpVisible)
{
    // The sample count must stay positive: buildPolygonMesh divides by it. It also sets the cost
    // of each meanValueMap call, whose loops run over samples times points.
    return warpVisible ? WarpResolution{20, 12, 12} : WarpResolution{28, 16, 24};
}

// The four weights add up to 1. At t = 0 and t = 1 all but one of them vanish, so the curve meets
// p0 and p3 exactly and adjoining edges share their corner.
QPointF cubicBezierPoint(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3, double t)
{
    const double s = 1.0 - t;
    return s * s * s * p0 + 3.0 * s * s * t * c1 + 3.0 * s * t * t * c2 + t * t * t * p3;
}

QPointF bilinearPoint(const QPointF &c0, const QPointF &c1, const QPointF &c2, const QPointF &c3, double u,
                      double v)
{
    // The corners go round the square, so c2 lies opposite c0. For u = 0.25, v = 0.5 the weights
    // of c0 to c3 are 0.375, 0.125, 0.125 and 0.375.
    return (1 - u) * (1 - v) * c0 + u * (1 - v) * c1 + u * v * c2 + (1 - u) * v * c3;
}

QPointF coonsPatchPoint(const std::array<QPointF, 4> &T, const std::array<MappingHandle, 4> &H, double u,
                        double v)
{
    // c0 and c1 run in u, d0 and d1 in v. The outline goes 0, 1, 2, 3, so the edges 2 to 3 and 3
    // to 0 are traversed backwards here; that is why c1 and d0 start with an incoming handle and
    // end with an outgoing one.
    const QPointF c0 = cubicBezierPoint(T[0], H[0].outgoing, H[1].incoming, T[1], u);
    const QPointF c1 = cubicBezierPoint(T[3], H[3].incoming, H[2].outgoing, T[2], u);
    const QPointF d0 = cubicBezierPoint(T[0], H[0].incoming, H[3].outgoing, T[3], v);
    const QPointF d1 = cubicBezierPoint(T[1], H[1].outgoing, H[2].incoming, T[2], v);
    // Adding both blends counts the corners twice, and the bilinear term takes one share away. At
    // u = v = 0 the sum is T[0] + T[0] - T[0] = T[0]; along a whole side the result is exactly
    // that side's curve.
    return (1 - v) * c0 + v * c1 + (1 - u) * d0 + u * d1 - bilinearPoint(T[0], T[1], T[2], T[3], u, v);
}

QPointF meanValueMap(const QPointF &p, const QList<QPointF> &polygon, const QList<QPointF> &values)
{
    // When the lists differ in length, the tail of the longer one is ignored and the polygon
    // closes from the last entry used back to the first.
    const qsizetype n = std::min(polygon.size(), values.size());
    if (n == 0)
        return p;
    if (n == 1)
        return values.at(0);

    std::vector<QPointF> d(static_cast<size_t>(n));
    std::vector<double> r(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        d[size_t(i)] = polygon.at(i) - p;
        r[size_t(i)] = length(d[size_t(i)]);
        // At a vertex the weight below would divide by a distance of almost zero, so the vertex
        // value is returned directly.
        if (r[size_t(i)] <= 1e-5)
            return values.at(i);
    }
    // On an edge the angle between its two ends is 180 degrees and its half-angle tangent blows
    // up. Such points are interpolated linearly along the edge instead, which must happen before
    // the tangents are computed.
    for (qsizetype j = 0; j < n; ++j) {
        const qsizetype next = (j + 1) % n;
        const QPointF e = polygon.at(next) - polygon.at(j);
        const double e2 = dot(e, e);
        // Skips edges without length, such as the one between the repeated first point at the end
        // of a sampled outline and its start; dividing by e2 would fail there.
        if (e2 <= 1e-8)
            continue;
        const double t = std::clamp(dot(p - polygon.at(j), e) / e2, 0.0, 1.0);
        if (length(p - (polygon.at(j) + t * e)) <= 1e-5)
            return values.at(j) + t * (values.at(next) - values.at(j));
    }
    // Half-angle tangents of the unsigned angles between consecutive vectors.
    std::vector<double> halfTan(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &a = d[size_t(i)];
        const QPointF &b = d[size_t((i + 1) % n)];
        // The absolute cross product keeps alpha between 0 and 180 degrees whichever way the
        // polygon runs, so no weight is negative and the result stays within the spread of the
        // values.
        const double alpha = std::atan2(std::abs(a.x() * b.y() - a.y() * b.x()), dot(a, b));
        halfTan[size_t(i)] = std::tan(alpha / 2.0);
    }
    double sum = 0.0;
    QPointF weighted(0, 0);
    for (qsizetype i = 0; i < n; ++i) {
        // Each vertex gets the tangents of the two angles next to it, divided by its distance. In
        // the centre of a square all angles are 90 degrees, each tangent is 1, the weights are
        // equal and the result is the mean of the four values. A repeated closing point adds an
        // angle of 0, so the two copies together weigh as much as one vertex.
        const double w = (halfTan[size_t((i - 1 + n) % n)] + halfTan[size_t(i)]) / r[size_t(i)];
        sum += w;
        weighted += w * values.at(i);
    }
    // All angles are close to zero when the vertices lie in one direction from p, as with a
    // polygon collapsed to a line. The point then comes back unmapped rather than divided by
    // nearly nothing.
    if (std::abs(sum) <= 1e-12)
        return p;
    return weighted / sum;
}

QList<MappingHandle> normalizedHandles(const QList<QPointF> &targets, const QList<MappingHandle> &handles)
{
    // Any other count discards the given handles as a whole, because they could not be matched to
    // points by index.
    if (handles.size() == targets.size())
        return handles;
    QList<MappingHandle> onPoints;
    onPoints.reserve(targets.size());
    // Control points on the end points give straight edges, but the curve parameter does not
    // advance evenly along them: t = 0.25 lies 15.625 % of the way, t = 0.5 exactly halfway.
    for (const QPointF &p : targets)
        onPoints.append({p, p});
    return onPoints;
}

QPointF targetMapPoint(const QPointF &p, const VideoTransform &surfaceTransform, const QRectF &rect)
{
    // Scaling to pixels comes before the transform, which thus receives pixel coordinates and the
    // rectangle they refer to. For an 800 x 400 rectangle at the origin, (0.5, 0.25) enters it as
    // (400, 100).
    return mapThroughVideoTransform(QPointF(rect.x() + p.x() * rect.width(), rect.y() + p.y() * rect.height()),
                                    surfaceTransform, rect);
}

QPointF textureMapPoint(const QPointF &s, const VideoTransform &sourceTransform, const QSize &picture)
{
    return mapThroughVideoTransform(QPointF(s.x() * picture.width(), s.y() * picture.height()), sourceTransform,
                                    QRectF(QPointF(0, 0), QSizeF(picture)));
}

QPainterPath buildOutlinePath(const QList<QPointF> &targets, const QList<MappingHandle> &normalised,
                              const VideoTransform &surfaceTransform, const QRectF &rect)
{
    QPainterPath path;
    const qsizetype n = targets.size();
    // mapHandles keeps the count, so this check is what makes the handle lookups by point index in
    // the loop valid.
    if (n == 0 || normalised.size() != n)
        return path;
    const QList<QPointF> t = mapPoints(targets, surfaceTransform, rect);
    const QList<MappingHandle> h = mapHandles(normalised, surfaceTransform, rect);
    path.moveTo(t.at(0));
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = (i + 1) % n;
        // Edge i leaves along its own outgoing handle and arrives along the next point's incoming
        // one. The last edge wraps to point 0, so the path is already closed geometrically before
        // closeSubpath.
        path.cubicTo(h.at(i).outgoing, h.at(next).incoming, t.at(next));
    }
    path.closeSubpath();
    return path;
}

QPointF normalizeInRect(const QPointF &point, const VideoTransform &transform, const QRectF &rect)
{
    // Guards the divisions below.
    if (rect.width() <= 0 || rect.height() <= 0)
        return QPointF(0, 0);
    // Reverses the steps of targetMapPoint in opposite order: the transform is undone in pixels
    // first, then the rectangle's origin and size are taken out.
    const QPointF u = unmapThroughVideoTransform(point, transform, rect);
    return QPointF(clampUnit((u.x() - rect.x()) / rect.width()), clampUnit((u.y() - rect.y()) / rect.height()));
}

// Compares index by index, so the same polygon starting at another corner counts as different.
bool pointListsEqual(const QList<QPointF> &a, const QList<QPointF> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!pointsNear(a.at(i), b.at(i)))
            return false;
    return true;
}

bool handleListsEqual(const QList<MappingHandle> &a, const QList<MappingHandle> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!pointsNear(a.at(i).incoming, b.at(i).incoming) || !pointsNear(a.at(i).outgoing, b.at(i).outgoing))
            return false;
    return true;
}

QList<WarpTriangle> buildWarpMesh(const QList<QPointF> &source, const QList<QPointF> &target,
                                  const QList<MappingHandle> &normalised, const QSize &picture,
                                  const VideoTransform &sourceTransform,
                                  const VideoTransform &surfaceTransform, const QRectF &rect, bool warp)
{
    QList<WarpTriangle> triangles;
    // Both polygons must have four points. Four source points on a five-point target, or the
    // reverse, go through the mean value mesh.
    const bool coons = source.size() == 4 && target.size() == 4;
    const WarpResolution res = coons ? coonsResolution(warp) : polygonResolution(warp);
    // Two triangles per cell is the exact count for the Coons mesh and an upper bound for the
    // polygon mesh, which skips cells.
    triangles.reserve(2 * res.columns * res.rows);
    // The builders look up a handle for each target point by index, so a mismatch yields an empty
    // mesh instead of an access out of range.
    if (normalised.size() != target.size())
        return triangles;
    if (coons)
        buildCoonsMesh(triangles, source, target, normalised, picture, sourceTransform, surfaceTransform, rect,
                       warp);
    else
        buildPolygonMesh(triangles, source, target, normalised, picture, sourceTransform, surfaceTransform, rect,
                         warp);
    return triangles;
}

bool WarpMesh::refresh(const QSize &picture, const QList<QPointF> &source, const QList<QPointF> &target,
                       const QList<MappingHandle> &normalised, const VideoTransform &sourceT,
                       const VideoTransform &surfaceT, const QRectF &rect, bool warp)
{
    const int w = qRound(rect.width());
    const int h = qRound(rect.height());
    // A hit leaves the stored keys as they are, so small movements are measured against the inputs
    // of the last build and cannot add up unnoticed. The size is compared after rounding: going
    // from 640.2 to 640.4 wide keeps the triangles.
    if (built && pictureSize == picture && pointListsEqual(sourcePoints, source)
        && pointListsEqual(targetPoints, target) && handleListsEqual(handles, normalised)
        && sourceTransform == sourceT && surfaceTransform == surfaceT && rectWidth == w && rectHeight == h
        && warpVisible == warp)
        return false;
    pictureSize = picture;
    sourcePoints = source;
    targetPoints = target;
    handles = normalised;
    sourceTransform = sourceT;
    surfaceTransform = surfaceT;
    rectWidth = w;
    rectHeight = h;
    warpVisible = warp;
    // The result may be empty, for instance without points; it still counts as built and is not
    // tried again until a key changes.
    triangles = buildWarpMesh(source, target, normalised, picture, sourceT, surfaceT, rect, warp);
    built = true;
    return true;
}

bool SurfaceGeometry::refresh(const QList<QPointF> &target, const QList<MappingHandle> &normalised,
                              const VideoTransform &surfaceT, int w, int h, bool warp)
{
    // The built flag matters for the first call: default values could match an empty surface of
    // size 0 x 0 and would otherwise pass for a finished build.
    if (built && pointListsEqual(targetPoints, target) && handleListsEqual(handles, normalised)
        && surfaceTransform == surfaceT && width == w && height == h && warpVisible == warp)
        return false;
    targetPoints = target;
    handles = normalised;
    surfaceTransform = surfaceT;
    width = w;
    height = h;
    warpVisible = warp;
    const QRectF r = widgetRect(w, h);
    outlinePath = buildOutlinePath(target, normalised, surfaceT, r);
    mappedTargetPoints = mapPoints(target, surfaceT, r);
    // Drops the meshes made for the old shape, size or overlay state. Pointers and references to
    // entries of the table are invalid once this method has returned true.
    m_meshes.clear();
    built = true;
    return true;
}

namespace WarpGeometry {

QPointF widgetToSurface(const QPointF &point, const VideoTransform &transform, int width, int height)
{
    return normalizeInRect(point, transform, widgetRect(width, height));
}

QPointF surfaceToWidget(const QPointF &point, const VideoTransform &transform, int width, int height)
{
    return targetMapPoint(point, transform, widgetRect(width, height));
}

// Converts two points and subtracts, so a constant shift in the transform cancels out. Both ends
// are clamped to the unit square by normalizeInRect, which limits the delta; a widget without area
// gives (0, 0).
QPointF widgetDeltaToSurface(const QPointF &delta, const VideoTransform &transform, int width, int height)
{
    const QPointF c(width / 2.0, height / 2.0);
    return widgetToSurface(c + delta, transform, width, height) - widgetToSurface(c, transform, width, height);
}

int nearestEdge(const QPointF &q, const QList<QPointF> &targets, const QList<MappingHandle> &handles,
                const VideoTransform &transform, int width, int height, double *t)
{
    const qsizetype n = targets.size();
    if (n < 2)
        return int(n);
    const QRectF r = widgetRect(width, height);
    const QList<MappingHandle> h = normalizedHandles(targets, handles);
    double best = std::numeric_limits<double>::max();
    // Stays 0, outside the normal range of 1 to n, if no distance compares as smaller, as with a
    // NaN query point; *t is then untouched too.
    int result = 0;
    for (qsizetype e = 1; e <= n; ++e) {
        // Edge e runs from point e - 1 to point e, so e is the index at which a new point splits
        // it. With four points the closing edge is e = 4, from point 3 to point 0, and inserting
        // at 4 appends.
        const qsizetype from = e - 1, to = e % n;
        const QPointF p0 = targetMapPoint(targets.at(from), transform, r);
        const QPointF c1 = targetMapPoint(h.at(from).outgoing, transform, r);
        const QPointF c2 = targetMapPoint(h.at(to).incoming, transform, r);
        const QPointF p3 = targetMapPoint(targets.at(to), transform, r);
        QPointF a = p0;
        for (int i = 1; i <= kEdgeSegments; ++i) {
            // The curve is approximated by chords in widget pixels, so distance is judged as seen
            // on screen, after the surface transform.
            const QPointF b = cubicBezierPoint(p0, c1, c2, p3, double(i) / kEdgeSegments);
            const QPointF ab = b - a;
            const double ab2 = dot(ab, ab);
            double s = 0.5;
            double distance = 0.0;
            // A chord without length has no direction to project on; its distance is taken from a,
            // and s stays at the middle.
            if (ab2 <= 1e-12) {
                distance = length(q - a);
            } else {
                s = std::clamp(dot(q - a, ab) / ab2, 0.0, 1.0);
                distance = length(q - (a + s * ab));
            }
            // The strict comparison keeps the earlier edge on a tie, for example at a corner
            // shared by two edges.
            if (distance < best) {
                best = distance;
                result = int(e);
                if (t)
                    *t = double(i - 1) / kEdgeSegments + s / kEdgeSegments;
            }
            a = b;
        }
    }
    return result;
}

// Scales by the size alone and applies no transform. Three points with k = 4 give 13 samples.
QList<QPointF> sampleSourceOutline(const QList<QPointF> &points, const QSizeF &size, int k)
{
    QList<QPointF> out;
    const qsizetype n = points.size();
    if (n == 0 || k <= 0)
        return out;
    out.reserve(n * k + 1);
    auto scaled = [&](qsizetype i) {
        return QPointF(points.at(i).x() * size.width(), points.at(i).y() * size.height());
    };
    out.append(scaled(0));
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = scaled(i), b = scaled((i + 1) % n);
        for (int q = 1; q <= k; ++q)
            out.append(a + (double(q) / k) * (b - a));
    }
    return out;
}

QList<QPointF> sampleTargetOutline(const QList<QPointF> &points, const QList<MappingHandle> &handles,
                                   const VideoTransform &transform, int width, int height, int k)
{
    QList<QPointF> out;
    const qsizetype n = points.size();
    if (n == 0 || k <= 0)
        return out;
    const QRectF r = widgetRect(width, height);
    const QList<QPointF> t = mapPoints(points, transform, r);
    // Handles are brought to one per point before mapping, so callers may pass a list of any
    // length; a mismatch draws straight edges.
    const QList<MappingHandle> h = mapHandles(normalizedHandles(points, handles), transform, r);
    out.reserve(n * k + 1);
    out.append(t.at(0));
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = (i + 1) % n;
        // Sample q of edge i lands at index i * k + q, the same layout as in sampleSourceOutline,
        // so both outlines can be paired by index for equal k and point count.
        for (int q = 1; q <= k; ++q)
            out.append(cubicBezierPoint(t.at(i), h.at(i).outgoing, h.at(next).incoming, t.at(next),
                                        double(q) / k));
    }
    return out;
}

} // namespace WarpGeometry
