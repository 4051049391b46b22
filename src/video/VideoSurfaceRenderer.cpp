/*
 * A widget that paints a list of surfaces in layer order and lets the user edit the active one by
 * mouse and arrow keys. Signals of the surfaces only request a repaint; outlines and meshes are
 * brought up to date when read, through a cache keyed by surface. A press picks the surface and
 * what is dragged, moves write new positions to the surface, and the surface decides whether to
 * accept them. Selected index, selection kind and drag kind are shared by mouse, keyboard and
 * overlay. The conversions between widget and surface coordinates use the active surface's
 * transform.
 */
#include "video/VideoSurfaceRenderer.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPolygonF>
#include <QTextEdit>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Pick distances are in widget pixels, so points are equally easy to grab at any widget size.
// kNear is in surface units.
constexpr double kPointPickRadius = 16.0;
constexpr double kHandlePickRadius = 12.0;
constexpr double kNear = 0.0001;

const QColor kOverlayColor(255, 210, 0);
const QColor kHandleColor(120, 190, 255);

double clampUnit(double value)
{
    return value > 1.0 ? 1.0 : (value > 0.0 ? value : 0.0);
}

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Compares each axis by itself instead of the distance.
bool near(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) <= kNear && std::abs(a.y() - b.y()) <= kNear;
}

const QList<QPointF> &unitSquare()
{
    static const QList<QPointF> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    return square;
}

// Compares corner by corner in order. A square that starts at another corner shows the picture
// turned and must not pass for the plain case.
bool isUnitSquare(const QList<QPointF> &points)
{
    if (points.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (!near(points.at(i), unitSquare().at(i)))
            return false;
    return true;
}

// An untransformed full-frame surface: the picture is drawn with one scaled draw.
bool isIdentityMapping(const QList<QPointF> &source, const QList<QPointF> &target,
                       const QList<MappingHandle> &handles, const VideoTransform &surfaceTransform,
                       const VideoTransform &sourceTransform)
{
    // Handles lying on their points mean straight edges. One handle pulled away bends an edge, so
    // such a surface needs the mesh even when its corners are in place.
    if (handles.size() != 4 || !isUnitSquare(source) || !isUnitSquare(target))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!near(handles.at(i).incoming, target.at(i)) || !near(handles.at(i).outgoing, target.at(i)))
            return false;
    return surfaceTransform.isIdentity() && sourceTransform.isIdentity();
}

// The affine transform carrying the texture triangle onto the target
// triangle; false when the texture triangle has no area.
bool triangleTransform(const WarpTriangle &tri, QTransform &out)
{
    const QPointF &t0 = tri.texture[0], &t1 = tri.texture[1], &t2 = tri.texture[2];
    const double det = t1.x() * (t2.y() - t0.y()) + t0.x() * (t1.y() - t2.y()) + t2.x() * (t0.y() - t1.y());
    // Three texture points on one line cannot define a mapping, and det is the divisor below.
    if (std::abs(det) <= 1e-12)
        return false;
    // Solves for the matrix that takes the two texture edges to the two target edges; dx and dy
    // then place the first corner. Texture (0,0), (100,0), (0,100) onto target (10,20), (60,20),
    // (10,70) gives det 10000, a = d = 0.5, b = c = 0, dx = 10 and dy = 20.
    const QPointF e1 = t1 - t0, e2 = t2 - t0;
    const QPointF f1 = tri.target[1] - tri.target[0], f2 = tri.target[2] - tri.target[0];
    // det equals e1 x e2.
    const double a = (f1.x() * e2.y() - f2.x() * e1.y()) / det;
    const double b = (f2.x() * e1.x() - f1.x() * e2.x()) / det;
    const double c = (f1.y() * e2.y() - f2.y() * e1.y()) / det;
    const double d = (f2.y() * e1.x() - f1.y() * e2.x()) / det;
    const double dx = tri.target[0].x() - (a * t0.x() + b * t0.y());
    const double dy = tri.target[0].y() - (c * t0.x() + d * t0.y());
    // QTransform multiplies row vectors, x' = m11*x + m21*y + dx, which is why c stands before b.
    out.setMatrix(a, c, 0, b, d, 0, dx, dy, 1);
    return true;
}

// The picture's pixels that the clipped triangle samples: the texture
// triangle's bounds grown by what one widget pixel beyond the clip (its
// antialiased edge) and the smooth filter can reach, within the picture.
QRectF texturePart(const WarpTriangle &tri, const QTransform &transform, const QRectF &imageRect)
{
    // The inverse tells how many texture pixels one widget pixel covers. At a scale of 0.5 its
    // diagonal is 2, so reach is 2 and the margin 6. For a flat target triangle inverted() returns
    // the identity, which gives a margin of 4.
    const QTransform inverse = transform.inverted();
    const double reach = std::max(std::abs(inverse.m11()) + std::abs(inverse.m21()),
                                  std::abs(inverse.m12()) + std::abs(inverse.m22()));
    const double margin = 2.0 + 2.0 * reach;
    const double left = std::min({tri.texture[0].x(), tri.texture[1].x(), tri.texture[2].x()}) - margin;
    const double top = std::min({tri.texture[0].y(), tri.texture[1].y(), tri.texture[2].y()}) - margin;
    const double right = std::max({tri.texture[0].x(), tri.texture[1].x(), tri.texture[2].x()}) + margin;
    const double bottom = std::max({tri.texture[0].y(), tri.texture[1].y(), tri.texture[2].y()}) + margin;
    // Rounded outward to whole pixels so that no partly covered pixel is lost, then cut to the
    // picture.
    const QRect aligned = QRectF(QPointF(left, top), QPointF(right, bottom)).toAlignedRect();
    return QRectF(aligned).intersected(imageRect);
}

// Lets keyPressEvent() leave the arrow keys to a field being edited. A null widget gives false,
// since qobject_cast accepts null.
bool editsText(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

} // namespace

VideoSurfaceRenderer::VideoSurfaceRenderer(QWidget *parent)
    : QWidget(parent)
{
    // Qt no longer clears the background with this attribute, so paintEvent() has to fill the
    // whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setMinimumSize(640, 360);
    // Needed for the arrow keys to reach keyPressEvent(), by click as well as by tabbing.
    setFocusPolicy(Qt::StrongFocus);
}

VideoSurfaceRenderer::~VideoSurfaceRenderer() = default;

// Compares addresses only and does not touch the surface. Entries whose surface was deleted read
// as null and are skipped.
bool VideoSurfaceRenderer::isShown(const VideoSurface *surface) const
{
    if (!surface)
        return false;
    for (const QPointer<VideoSurface> &entry : m_surfaces)
        if (entry && entry.data() == surface)
            return true;
    return false;
}

void VideoSurfaceRenderer::resetSelection()
{
    m_selectedIndex = -1;
    m_selectionKind = None;
    m_dragKind = None;
}

// Takes over the list without its null entries. The surfaces remain owned elsewhere and are held
// through QPointer, so they may be deleted while listed.
void VideoSurfaceRenderer::setSurfaces(const QList<VideoSurface *> &surfaces)
{
    QList<QPointer<VideoSurface>> list;
    for (VideoSurface *s : surfaces)
        if (s)
            list.append(s);
    // The same surfaces in the same order leave connections and cache untouched. A deleted old
    // entry differs from any live new one.
    if (list.size() == m_surfaces.size()) {
        bool same = true;
        for (qsizetype i = 0; i < list.size() && same; ++i)
            same = (!list.at(i) && !m_surfaces.at(i)) || list.at(i) == m_surfaces.at(i);
        if (same)
            return;
    }
    // A surface present in both lists is connected again below; without this it would trigger each
    // update twice.
    for (const QPointer<VideoSurface> &old : std::as_const(m_surfaces))
        if (old)
            disconnect(old, nullptr, this, nullptr);
    m_surfaces = list;
    // The cache is keyed by address, and a new surface may be created where a deleted one was.
    m_geometryCache.clear();
    m_primarySurface = list.isEmpty() ? nullptr : list.first().data();
    // An active surface that is still alive is kept even if it left the list; activeSurface() then
    // answers with the primary one.
    if (!m_activeSurface && !list.isEmpty())
        m_activeSurface = list.first();
    for (const QPointer<VideoSurface> &s : std::as_const(m_surfaces)) {
        if (!s)
            continue;
        connect(s, &VideoSurface::frameChanged, this, qOverload<>(&QWidget::update));
        connect(s, &VideoSurface::mappingChanged, this, qOverload<>(&QWidget::update));
        connect(s, &VideoSurface::alphaChanged, this, qOverload<>(&QWidget::update));
        connect(s, &VideoSurface::transformChanged, this, qOverload<>(&QWidget::update));
    }
    update();
}

// Accepts only listed surfaces. Null or an unlisted one moves an existing choice to the first of
// the list.
void VideoSurfaceRenderer::setActiveSurface(VideoSurface *surface)
{
    if (surface && isShown(surface)) {
        // Must not reset the selection: mousePressEvent() comes through here on each press on a
        // surface, and the handles can only be grabbed while their point is still selected.
        if (m_activeSurface && m_activeSurface.data() == surface)
            return;
        m_activeSurface = surface;
        resetSelection();
        update();
        return;
    }
    if (m_activeSurface && !m_surfaces.isEmpty()) {
        m_activeSurface = m_surfaces.first();
        resetSelection();
        update();
    }
}

void VideoSurfaceRenderer::setSurface(VideoSurface *surface)
{
    // The list has to be set first, as setActiveSurface() rejects a surface that is not in it.
    setSurfaces({surface});
    setActiveSurface(surface);
}

void VideoSurfaceRenderer::setWarpVisible(bool on)
{
    if (on != m_warpVisible) {
        m_warpVisible = on;
        // The flag is one of the inputs of outlines and meshes, so those built for the other mode
        // are dropped.
        m_geometryCache.clear();
        if (!on)
            resetSelection();
    }
    // A surface drag in progress ends here even when the flag did not change.
    m_surfaceDragActive = false;
    m_surfaceDragArmed = false;
    m_dragSurface = nullptr;
    update();
}

void VideoSurfaceRenderer::setCurveHandlesVisible(bool on)
{
    if (on != m_curveHandlesVisible) {
        m_curveHandlesVisible = on;
        // A hidden handle must not react to arrow keys or the mouse. The selected index stays, so
        // the point's handles can be grabbed again once they are shown.
        if (!on && (m_selectionKind == IncomingHandle || m_selectionKind == OutgoingHandle)) {
            m_selectionKind = None;
            m_dragKind = None;
        }
    }
    update();
}

// The chosen surface as long as it is alive and listed, otherwise the primary one. The editing
// code asks here instead of reading m_activeSurface.
VideoSurface *VideoSurfaceRenderer::activeSurface() const
{
    if (m_activeSurface && isShown(m_activeSurface))
        return m_activeSurface;
    return m_primarySurface;
}

QList<QPointer<VideoSurface>> VideoSurfaceRenderer::sortedSurfaces() const
{
    QList<QPointer<VideoSurface>> sorted = m_surfaces;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QPointer<VideoSurface> &a, const QPointer<VideoSurface> &b) {
                         // Deleted entries go first and count as equal to each other, which keeps
                         // the ordering consistent for the sort. After that the layer order
                         // decides, then the index.
                         if (!a || !b)
                             return !a && b;
                         if (a->layerOrder() != b->layerOrder())
                             return a->layerOrder() < b->layerOrder();
                         return a->index() < b->index();
                     });
    return sorted;
}

// Walks the drawing order backwards, so where surfaces overlap the one seen on top wins. The
// outline decides, whether or not a picture is drawn inside it.
VideoSurface *VideoSurfaceRenderer::surfaceAt(const QPointF &point)
{
    const QList<QPointer<VideoSurface>> sorted = sortedSurfaces();
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
        if (!*it)
            continue;
        const QPainterPath &path = surfaceGeometry(*it).outlinePath;
        if (!path.isEmpty() && path.contains(point))
            return *it;
    }
    return nullptr;
}

QPainterPath VideoSurfaceRenderer::outlinePath()
{
    return outlinePath(activeSurface());
}

QPainterPath VideoSurfaceRenderer::outlinePath(VideoSurface *surface)
{
    return surface ? surfaceGeometry(surface).outlinePath : QPainterPath();
}

// Each call hands the current points, handles, transform and widget size to refresh(), so nobody
// has to report a change or a resize. The reference points into the cache; copy what must outlive
// its next change.
const SurfaceGeometry &VideoSurfaceRenderer::surfaceGeometry(VideoSurface *surface)
{
    if (!surface) {
        static const SurfaceGeometry none;
        return none;
    }
    const QList<QPointF> targets = surface->mappingPoints();
    SurfaceGeometry &geometry = m_geometryCache[surface];
    geometry.refresh(targets, normalizedHandles(targets, surface->mappingHandles()), surface->surfaceTransform(),
                     width(), height(), m_warpVisible);
    return geometry;
}

QList<WarpTriangle> VideoSurfaceRenderer::warpMesh(VideoSurface *surface, const VideoSurface::SortedSource &source,
                                                   const QRectF &rect)
{
    if (!surface)
        return {};
    // Called for its effect: the surface's cache entry is brought up to date before the mesh
    // inside it is taken.
    surfaceGeometry(surface);
    // One mesh per source name, because picture size and source transform differ between the
    // sources of a surface.
    WarpMesh &mesh = m_geometryCache[surface].m_meshes[source.name];
    const QList<QPointF> targets = surface->mappingPoints();
    mesh.refresh(source.image.size(), surface->sourceMappingPoints(), targets,
                 normalizedHandles(targets, surface->mappingHandles()), source.transform,
                 surface->surfaceTransform(), rect, m_warpVisible);
    return mesh.triangles;
}

QList<QPointF> VideoSurfaceRenderer::mappedTargetPoints(VideoSurface *surface) const
{
    QList<QPointF> mapped;
    if (!surface)
        return mapped;
    const QRectF r(0, 0, width(), height());
    const VideoTransform t = surface->surfaceTransform();
    for (const QPointF &p : surface->mappingPoints())
        mapped.append(targetMapPoint(p, t, r));
    return mapped;
}

VideoTransform VideoSurfaceRenderer::activeTransform() const
{
    const VideoSurface *surface = activeSurface();
    return surface ? surface->surfaceTransform() : VideoTransform();
}

QPointF VideoSurfaceRenderer::widgetToSurface(const QPointF &point) const
{
    // Uses the active surface's transform, like the two conversions below, so the result is
    // meaningless for another surface.
    return WarpGeometry::widgetToSurface(point, activeTransform(), width(), height());
}

QPointF VideoSurfaceRenderer::surfaceToWidget(const QPointF &point) const
{
    return WarpGeometry::surfaceToWidget(point, activeTransform(), width(), height());
}

QPointF VideoSurfaceRenderer::widgetDeltaToSurface(const QPointF &delta) const
{
    return WarpGeometry::widgetDeltaToSurface(delta, activeTransform(), width(), height());
}

// The result is the index at which a new point would be inserted: edge b runs from point b-1 to
// point b. Without a surface t is left untouched, so callers give it a start value.
int VideoSurfaceRenderer::nearestEdge(const QPointF &point, double *t) const
{
    const VideoSurface *surface = activeSurface();
    if (!surface)
        return 0;
    return WarpGeometry::nearestEdge(point, surface->mappingPoints(), surface->mappingHandles(),
                                     surface->surfaceTransform(), width(), height(), t);
}

QList<QPointF> VideoSurfaceRenderer::sourceOutline() const
{
    const VideoSurface *surface = activeSurface();
    const int k = m_warpVisible ? 12 : 24;
    // The unit square and the widget size stand in when the surface has too few source points or
    // no picture.
    QList<QPointF> points = unitSquare();
    QSizeF size(width(), height());
    if (surface) {
        if (surface->sourceMappingPoints().size() >= 4)
            points = surface->sourceMappingPoints();
        const QImage image = surface->currentImage();
        if (!image.isNull())
            size = image.size();
    }
    return WarpGeometry::sampleSourceOutline(points, size, k);
}

QList<QPointF> VideoSurfaceRenderer::targetOutline() const
{
    const VideoSurface *surface = activeSurface();
    const int k = m_warpVisible ? 12 : 24;
    // Without a usable polygon the outline of the full widget is returned, untransformed.
    if (!surface || surface->mappingPoints().size() < 4)
        return WarpGeometry::sampleTargetOutline(unitSquare(), {}, VideoTransform(), width(), height(), k);
    return WarpGeometry::sampleTargetOutline(surface->mappingPoints(), surface->mappingHandles(),
                                             surface->surfaceTransform(), width(), height(), k);
}

int VideoSurfaceRenderer::mappingPointAt(const QPointF &point) const
{
    const VideoSurface *surface = activeSurface();
    if (!surface)
        return -1;
    const QList<QPointF> points = surface->mappingPoints();
    // Returns the first point within reach by index, not the nearest one, when several lie close
    // together.
    for (qsizetype i = 0; i < points.size(); ++i)
        if (distance(surfaceToWidget(points.at(i)), point) <= kPointPickRadius)
            return int(i);
    return -1;
}

int VideoSurfaceRenderer::incomingHandleAt(const QPointF &point) const
{
    return selectedHandleAt(point, &MappingHandle::incoming);
}

int VideoSurfaceRenderer::outgoingHandleAt(const QPointF &point) const
{
    return selectedHandleAt(point, &MappingHandle::outgoing);
}

// The selected point's control point (incoming or outgoing) when it lies
// within reach of point; -1 otherwise.
int VideoSurfaceRenderer::selectedHandleAt(const QPointF &point, QPointF MappingHandle::*control) const
{
    const VideoSurface *surface = activeSurface();
    // Only the selected point offers its handles for grabbing, although the overlay draws those of
    // all points. A point must be picked first.
    if (!surface || m_selectedIndex < 0)
        return -1;
    const QList<MappingHandle> handles = surface->mappingHandles();
    if (m_selectedIndex >= handles.size())
        return -1;
    return distance(surfaceToWidget(handles.at(m_selectedIndex).*control), point) <= kHandlePickRadius
        ? m_selectedIndex
        : -1;
}

void VideoSurfaceRenderer::nudgeSelection(const QPointF &step)
{
    VideoSurface *surface = activeSurface();
    // The step comes in widget pixels and is turned into surface units, so a key press moves the
    // point equally far on screen whatever the transform.
    const QPointF d = widgetDeltaToSurface(step);
    if (!surface || (std::abs(d.x()) <= 1e-12 && std::abs(d.y()) <= 1e-12))
        return;
    const int i = m_selectedIndex;
    switch (m_selectionKind) {
    case MappingPoint: {
        const QList<QPointF> points = surface->mappingPoints();
        // The index is checked again because the surface may have lost points since the selection
        // was made. A move that would make the polygon cross itself is refused by the surface.
        if (i < points.size())
            surface->moveMappingPoint(i, points.at(i) + d);
        break;
    }
    case IncomingHandle:
    case OutgoingHandle: {
        const QList<MappingHandle> handles = surface->mappingHandles();
        if (i >= handles.size())
            break;
        if (m_selectionKind == IncomingHandle)
            surface->setIncomingHandle(i, handles.at(i).incoming + d);
        else
            surface->setOutgoingHandle(i, handles.at(i).outgoing + d);
        break;
    }
    default:
        break;
    }
}

// Tries, in this order, the handles of the selected point, the mapping points, and a surface drag
// with Ctrl. A press that fits none of them goes to the base class.
void VideoSurfaceRenderer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Arrow keys should act on what was just clicked.
    setFocus(Qt::MouseFocusReason);
    m_dragKind = None;
    m_surfaceDragActive = false;
    m_surfaceDragMoved = false;
    m_dragSurface = nullptr;

    const QPointF pos = event->position();
    // Guarded: a slot of the signal may delete the surface.
    const QPointer<VideoSurface> hit = surfaceAt(pos);
    if (hit) {
        setActiveSurface(hit);
        emit surfaceActivated(hit);
    }
    // Asked again after the signal, whose slots may have changed the list. A press outside all
    // surfaces still goes on with the active one, since its points and handles can lie beyond its
    // outline.
    if (!activeSurface()) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (m_warpVisible) {
        if (m_curveHandlesVisible) {
            // Handles come before points: a handle closer than 16 pixels to its point would
            // otherwise be covered by the point's larger radius and could not be grabbed.
            const int incoming = incomingHandleAt(pos);
            if (incoming >= 0) {
                m_selectedIndex = incoming;
                m_selectionKind = m_dragKind = IncomingHandle;
                update();
                event->accept();
                return;
            }
            if (outgoingHandleAt(pos) >= 0) {
                m_selectionKind = m_dragKind = OutgoingHandle;
                update();
                event->accept();
                return;
            }
        }
        const int point = mappingPointAt(pos);
        if (point >= 0) {
            m_selectedIndex = point;
            m_selectionKind = m_dragKind = MappingPoint;
            update();
            event->accept();
            return;
        }
    }
    // Tests hit again because a slot may have deleted the surface. Without Ctrl a press inside the
    // surface does not move it.
    if (hit && (event->modifiers() & Qt::ControlModifier)) {
        m_surfaceDragArmed = true;
        m_surfaceDragActive = true;
        m_pressPosition = pos;
        m_dragSurface = hit;
        const VideoTransform t = hit->surfaceTransform();
        // The translation at the press is kept so that each move is computed from the start, and
        // rounding does not add up over many events.
        m_dragStartTranslation[0] = t.translationX;
        m_dragStartTranslation[1] = t.translationY;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void VideoSurfaceRenderer::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (m_surfaceDragArmed && m_surfaceDragActive && m_dragSurface && (event->buttons() & Qt::LeftButton)) {
        const QPointF offset = pos - m_pressPosition;
        // Reads the current transform and replaces its translation only, so scale or other values
        // changed meanwhile survive.
        VideoTransform t = m_dragSurface->surfaceTransform();
        // Translation is a fraction of the widget: 64 pixels in a widget 640 wide add 0.1, so a
        // start of 0.2 becomes 0.3. The lower bound of 1 avoids a division by zero.
        t.translationX = float(m_dragStartTranslation[0] + offset.x() / std::max(width(), 1));
        t.translationY = float(m_dragStartTranslation[1] + offset.y() / std::max(height(), 1));
        m_dragSurface->setSurfaceTransform(t);
        m_surfaceDragMoved = true;
        event->accept();
        return;
    }
    VideoSurface *surface = activeSurface();
    if (m_warpVisible && surface && m_selectedIndex >= 0) {
        // Dragging sets the absolute position under the cursor, not a distance. With mouse
        // tracking on, moves also arrive with no button held; m_dragKind is then None and the
        // switch does nothing.
        const QPointF p = widgetToSurface(pos);
        switch (m_dragKind) {
        case IncomingHandle:
            surface->setIncomingHandle(m_selectedIndex, p);
            break;
        case OutgoingHandle:
            surface->setOutgoingHandle(m_selectedIndex, p);
            break;
        case MappingPoint:
            surface->moveMappingPoint(m_selectedIndex, p);
            break;
        default:
            break;
        }
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void VideoSurfaceRenderer::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_surfaceDragActive) {
        // Read before the state is cleared. A Ctrl press without movement counts as a plain click
        // and does not mark the window as modified.
        const bool moved = m_surfaceDragMoved;
        m_surfaceDragActive = false;
        m_surfaceDragArmed = false;
        m_dragSurface = nullptr;
        m_surfaceDragMoved = false;
        m_dragKind = None;
        if (moved) {
            window()->setWindowModified(true);
            update();
            event->accept();
            return;
        }
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_surfaceDragArmed = false;
    m_dragSurface = nullptr;
    m_surfaceDragMoved = false;
    m_dragKind = None;
    QWidget::mouseReleaseEvent(event);
}

// A double click on a point removes it; elsewhere it inserts one on the nearest edge.
void VideoSurfaceRenderer::mouseDoubleClickEvent(QMouseEvent *event)
{
    VideoSurface *surface = activeSurface();
    if (event->button() != Qt::LeftButton || !m_warpVisible || !surface) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const QPointF pos = event->position();
    const int hit = mappingPointAt(pos);
    // The surface refuses to go below four points. The code then continues to the insertion, as it
    // does for a double click beside the points.
    if (hit >= 0 && surface->removeMappingPoint(hit)) {
        // Points after the removed one move down by one, so the selection follows: with 5
        // selected, removing 2 leaves 4.
        if (m_selectedIndex == hit) {
            m_selectedIndex = -1;
            m_selectionKind = None;
        } else if (m_selectedIndex > hit) {
            --m_selectedIndex;
        }
        m_dragKind = None;
        update();
        event->accept();
        return;
    }
    double t = 0.5;
    const int b = nearestEdge(pos, &t);
    const QList<QPointF> source = surface->sourceMappingPoints();
    const qsizetype n = source.size();
    if (n == 0) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The source polygon gets its point on the straight line between the same two neighbours, at
    // the fraction t found on the target edge; from (0,0) to (1,0) with t = 0.25 that is (0.25,0).
    // The modulo covers the closing edge: with four points and b = 4, a is point 3 and c is point
    // 0.
    const QPointF a = source.at((b - 1 + n) % n);
    const QPointF c = source.at(b % n);
    // The target point goes under the cursor, not onto the edge, so the outline bends to the
    // click. The new point is selected and ready for the arrow keys.
    m_selectedIndex = surface->insertMappingPoint(b, a + t * (c - a), widgetToSurface(pos));
    m_selectionKind = MappingPoint;
    event->accept();
}

void VideoSurfaceRenderer::keyPressEvent(QKeyEvent *event)
{
    // Qt passes keys that a focused child ignores on to its parent, so the focus widget is
    // checked, not just the selection.
    if (editsText(QApplication::focusWidget()) || m_selectedIndex < 0 || !activeSurface()
        || m_selectionKind == None) {
        QWidget::keyPressEvent(event);
        return;
    }
    QPointF step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = QPointF(-1, 0);
        break;
    case Qt::Key_Up:
        step = QPointF(0, -1);
        break;
    case Qt::Key_Right:
        step = QPointF(1, 0);
        break;
    case Qt::Key_Down:
        step = QPointF(0, 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    // Steps are 1 pixel, 10 with Ctrl and 0.1 with Ctrl and Shift. Both keys are tested first, as
    // Ctrl alone would match as well; Shift alone changes nothing.
    if (ctrl && shift)
        step *= 0.1;
    else if (ctrl)
        step *= 10.0;
    nudgeSelection(step);
    window()->setWindowModified(true);
    update();
    event->accept();
}

// Draws from back to front: black, the surfaces in layer order, then the overlay of the active
// surface above them all.
void VideoSurfaceRenderer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_surfaces.isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, tr("No surface"));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, m_warpVisible);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const QPointer<VideoSurface> &surface : sortedSurfaces())
        if (surface)
            paintSurface(painter, surface);
    VideoSurface *active = activeSurface();
    if (m_warpVisible && active)
        paintOverlay(painter, active);
}

namespace {

// Outlines of more edges are drawn without antialiasing: antialiased, a
// self-intersecting outline costs far more than its points, aliased it
// stays linear. Ordinary surfaces keep their smooth edges.
constexpr qsizetype kSmoothOutlineEdges = 64;

// Runs draw with antialiasing off for an outline of many edges.
template<typename Draw>
void drawOutline(QPainter &painter, qsizetype edges, Draw draw)
{
    // draw has to paint through the same painter, since the switched hint is the only thing passed
    // to it. The previous hint is put back afterwards.
    if (edges <= kSmoothOutlineEdges) {
        draw();
        return;
    }
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);
    draw();
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

// Strokes each edge of an outline on its own: stroking a self-intersecting
// outline whole resolves every crossing, which grows far faster than its
// points. Straight edges (control points on their ends) go in one call.
void strokeOutlineEdges(QPainter &painter, const QPainterPath &outline)
{
    QList<QLineF> lines;
    QPointF current;
    const int count = outline.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element element = outline.elementAt(i);
        const QPointF point(element.x, element.y);
        if (element.type == QPainterPath::MoveToElement) {
            current = point;
        } else if (element.type == QPainterPath::LineToElement) {
            // Edges without length are dropped; a square cap would turn them into dots.
            if (point != current)
                lines.append(QLineF(current, point));
            current = point;
        } else if (element.type == QPainterPath::CurveToElement && i + 2 < count) {
            // A cubic curve takes three elements: its first control point, its second and its end.
            // The check on count keeps a cut-off path from being read past its end, and the loop
            // skips the two extra elements.
            const QPointF second(outline.elementAt(i + 1).x, outline.elementAt(i + 1).y);
            const QPointF end(outline.elementAt(i + 2).x, outline.elementAt(i + 2).y);
            if (point == current && second == end) {
                lines.append(QLineF(current, end));
            } else {
                QPainterPath edge(current);
                edge.cubicTo(point, second, end);
                painter.drawPath(edge);
            }
            current = end;
            i += 2;
        }
    }
    // Edges stroked apart have no joins; the square caps of the overlay's pen fill the corners.
    painter.drawLines(lines);
}

} // namespace

void VideoSurfaceRenderer::paintSurface(QPainter &painter, VideoSurface *surface)
{
    // Copied, because warpMesh() refreshes the same cache entry during the loop below.
    const QPainterPath outline = surfaceGeometry(surface).outlinePath;
    const QList<VideoSurface::SortedSource> sources = surface->sortedSources();
    const double alpha = clampUnit(surface->alpha());

    const QColor background = surface->backgroundColor();
    // Painted at full opacity: the surface's alpha fades the sources, not the background behind
    // them.
    if (!outline.isEmpty() && background.alpha() > 0)
        drawOutline(painter, surface->mappingPoints().size(), [&] { painter.fillPath(outline, background); });

    const QRectF widgetRect(0, 0, width(), height());
    const QList<QPointF> sourcePoints = surface->sourceMappingPoints();
    const QList<QPointF> targetPoints = surface->mappingPoints();
    const QList<MappingHandle> handles = normalizedHandles(targetPoints, surface->mappingHandles());
    const VideoTransform surfaceTransform = surface->surfaceTransform();

    for (const VideoSurface::SortedSource &source : sources) {
        // Surface and source opacity multiply, so 0.5 and 0.5 give 0.25. Sources that would be
        // invisible are skipped before any mesh is built.
        const double opacity = std::min(1.0, alpha * source.opacity);
        if (opacity <= 0.0 || source.image.isNull())
            continue;
        painter.setOpacity(opacity);
        // Spares the mesh and the clipping for the plain case; the picture is stretched to the
        // widget without regard to its proportions.
        if (isIdentityMapping(sourcePoints, targetPoints, handles, surfaceTransform, source.transform)) {
            painter.drawImage(widgetRect, source.image, QRectF(QPointF(0, 0), QSizeF(source.image.size())));
        } else {
            const QRectF imageRect(QPointF(0, 0), QSizeF(source.image.size()));
            const QList<WarpTriangle> triangles = warpMesh(surface, source, widgetRect);
            for (const WarpTriangle &tri : triangles) {
                QTransform transform;
                if (!triangleTransform(tri, transform))
                    continue;
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing, m_warpVisible);
                QPainterPath clip;
                // The clip is set before the transform because its corners are in widget
                // coordinates; afterwards the painter counts in picture pixels. save() and
                // restore() keep both from reaching the next triangle.
                clip.addPolygon(QPolygonF({tri.target[0], tri.target[1], tri.target[2]}));
                clip.closeSubpath();
                painter.setClipPath(clip);
                // The clip gives the triangle its edges; the picture's own
                // edges lie outside it, or on the outline the overlay strokes.
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setTransform(transform);
                // Only the part of the picture that can show through the clip.
                const QRectF part = texturePart(tri, transform, imageRect);
                // Target offset and source rectangle are the same, since the transform already
                // carries picture pixels to their place in the widget.
                if (!part.isEmpty())
                    painter.drawImage(part.topLeft(), source.image, part);
                painter.restore();
            }
        }
        // The next surface's background is filled with the same painter and must not inherit this
        // opacity.
        painter.setOpacity(1.0);
    }
}

// Expects the active surface, because the handles below are placed with surfaceToWidget(), which
// uses that surface's transform.
void VideoSurfaceRenderer::paintOverlay(QPainter &painter, VideoSurface *surface)
{
    const SurfaceGeometry &geometry = surfaceGeometry(surface);
    const QPainterPath outline = geometry.outlinePath;
    const QList<QPointF> mapped = geometry.mappedTargetPoints;

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kOverlayColor, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    drawOutline(painter, mapped.size(), [&] { strokeOutlineEdges(painter, outline); });
    painter.setBrush(kOverlayColor);
    for (const QPointF &p : mapped)
        painter.drawEllipse(p, 6, 6);

    if (!m_curveHandlesVisible)
        return;
    const QList<MappingHandle> handles = surface->mappingHandles();
    // Limits the loops to the points that have both a position and a handle pair, should the lists
    // differ in length.
    const qsizetype count = std::min(handles.size(), mapped.size());
    QColor dashColor = kHandleColor;
    dashColor.setAlpha(180);
    painter.setPen(QPen(dashColor, 1, Qt::DashLine));
    painter.setBrush(kHandleColor);
    for (qsizetype j = 0; j < count; ++j) {
        const QPointF in = surfaceToWidget(handles.at(j).incoming);
        const QPointF out = surfaceToWidget(handles.at(j).outgoing);
        painter.drawLine(mapped.at(j), in);
        painter.drawLine(mapped.at(j), out);
        painter.drawEllipse(in, 4, 4);
        painter.drawEllipse(out, 4, 4);
    }
    // A ring of radius 8 leaves the dot of radius 6 visible inside it. An index left over from a
    // longer list draws nothing.
    if (m_selectedIndex >= 0 && m_selectedIndex < count) {
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(mapped.at(m_selectedIndex), 8, 8);
    }
}
