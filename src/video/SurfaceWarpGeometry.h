#pragma once

// Warp geometry of a video surface, without widgets: the curves, the Coons
// patch and mean value mapping, the outline path, the triangle meshes that
// carry a picture onto the target shape, edge picking, the conversions
// between widget pixels and normalised surface coordinates, and the cache
// entries that keep outlines and meshes until one of their inputs changes.
//
// Spaces: surface space is normalised ((0,0) top left, y down); widget space
// is the pixels of a W x H renderer, R = (0, 0, W, H); image space is the
// pixels of one source picture.

#include "cues/VideoTransform.h"
#include "video/VideoSurface.h"

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>

// One mesh triangle: the k-th texture point (image space) is drawn at the
// k-th target point (widget space).
struct WarpTriangle
{
    QPointF texture[3];
    QPointF target[3];
};

// Triangles of one source of a surface, kept while every key is unchanged.
struct WarpMesh
{
    QSize pictureSize;                     // key
    QList<QPointF> sourcePoints;           // key
    QList<QPointF> targetPoints;           // key
    QList<MappingHandle> handles;          // key (normalised)
    VideoTransform sourceTransform;        // key
    VideoTransform surfaceTransform;       // key
    int rectWidth = 0;                     // key, rounded
    int rectHeight = 0;                    // key, rounded
    bool warpVisible = false;              // key
    QList<WarpTriangle> triangles;
    bool built = false;

    // Rebuilds the triangles when a key differs from the stored one (or
    // nothing was built yet); true when it rebuilt. The handles must be
    // normalised.
    bool refresh(const QSize &picture, const QList<QPointF> &source, const QList<QPointF> &target,
                 const QList<MappingHandle> &normalised, const VideoTransform &sourceTransform,
                 const VideoTransform &surfaceTransform, const QRectF &rect, bool warp);
};

// Outline and mapped points of one shown surface, with the meshes of its
// sources; rebuilt (meshes emptied) when a key changes.
struct SurfaceGeometry
{
    QList<QPointF> targetPoints;           // key
    QList<MappingHandle> handles;          // key (normalised)
    VideoTransform surfaceTransform;       // key
    int width = 0;                         // key
    int height = 0;                        // key
    bool warpVisible = false;              // key
    QPainterPath outlinePath;
    QList<QPointF> mappedTargetPoints;
    QHash<QString, WarpMesh> m_meshes;
    bool built = false;

    // true when it rebuilt. The handles must be normalised.
    bool refresh(const QList<QPointF> &target, const QList<MappingHandle> &normalised,
                 const VideoTransform &surfaceTransform, int width, int height, bool warp);
};

// Mesh resolution: coarse while the warp overlay is shown.
struct WarpResolution
{
    int columns;
    int rows;
    int samplesPerEdge; // general polygons only
};
WarpResolution coonsResolution(bool warpVisible);
WarpResolution polygonResolution(bool warpVisible);

QPointF cubicBezierPoint(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3,
                         double t);
// Corners c0..c3 sit at (0,0), (1,0), (1,1), (0,1) of the (u, v) square.
QPointF bilinearPoint(const QPointF &c0, const QPointF &c1, const QPointF &c2, const QPointF &c3,
                      double u, double v);
// Coons patch bounded by the four cubic edges of a four-point polygon; the
// corners and the handles' control points are in widget space.
QPointF coonsPatchPoint(const std::array<QPointF, 4> &corners, const std::array<MappingHandle, 4> &handles,
                        double u, double v);
// Mean value coordinates of p in the polygon, applied to the values.
QPointF meanValueMap(const QPointF &p, const QList<QPointF> &polygon, const QList<QPointF> &values);

// The handles when there is one per target point, else handles on the points.
QList<MappingHandle> normalizedHandles(const QList<QPointF> &targets, const QList<MappingHandle> &handles);

// A normalised target point or control point into the rectangle, through the
// surface transform.
QPointF targetMapPoint(const QPointF &p, const VideoTransform &surfaceTransform, const QRectF &rect);
// A normalised source point into the pixels of a picture, through the
// source transform.
QPointF textureMapPoint(const QPointF &s, const VideoTransform &sourceTransform, const QSize &picture);

// Closed outline of the Bezier edges in the rectangle's space; empty without points.
QPainterPath buildOutlinePath(const QList<QPointF> &targets, const QList<MappingHandle> &normalised,
                              const VideoTransform &surfaceTransform, const QRectF &rect);
// A point of the rectangle back to normalised coordinates, clamped into the
// unit square; (0, 0) for a rectangle without area.
QPointF normalizeInRect(const QPointF &point, const VideoTransform &transform, const QRectF &rect);

bool pointListsEqual(const QList<QPointF> &a, const QList<QPointF> &b);
bool handleListsEqual(const QList<MappingHandle> &a, const QList<MappingHandle> &b);

// The triangles that carry a picture of the given size from the source
// polygon onto the target shape in the rectangle: a Coons patch for four
// points, mean value coordinates otherwise. The handles must be normalised.
QList<WarpTriangle> buildWarpMesh(const QList<QPointF> &source, const QList<QPointF> &target,
                                  const QList<MappingHandle> &normalised, const QSize &picture,
                                  const VideoTransform &sourceTransform,
                                  const VideoTransform &surfaceTransform, const QRectF &rect, bool warp);

// Operations of a renderer of W x H pixels whose active surface has the
// given transform, points and handles.
namespace WarpGeometry {

QPointF widgetToSurface(const QPointF &point, const VideoTransform &transform, int width, int height);
QPointF surfaceToWidget(const QPointF &point, const VideoTransform &transform, int width, int height);
// Measured at the widget centre.
QPointF widgetDeltaToSurface(const QPointF &delta, const VideoTransform &transform, int width, int height);
// Insertion index (1..n) of a point on the edge nearest the widget point;
// *t gets the curve parameter there. Fewer than two points return their
// number and leave *t alone.
int nearestEdge(const QPointF &point, const QList<QPointF> &targets, const QList<MappingHandle> &handles,
                const VideoTransform &transform, int width, int height, double *t = nullptr);
// The points scaled by the size, k samples per straight edge, closing edge
// included (the last sample repeats the first point).
QList<QPointF> sampleSourceOutline(const QList<QPointF> &points, const QSizeF &size, int k);
// The points mapped into W x H, k samples per Bezier edge, closing edge included.
QList<QPointF> sampleTargetOutline(const QList<QPointF> &points, const QList<MappingHandle> &handles,
                                   const VideoTransform &transform, int width, int height, int k);

} // namespace WarpGeometry
