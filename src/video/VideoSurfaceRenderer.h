#pragma once

#include "video/SurfaceWarpGeometry.h"
#include "video/VideoSurface.h"

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

// Composites the sources of its surfaces in software, each warped onto its
// surface's target shape, and edits the active surface's shape in place
// while the warp overlay is shown. It owns no surface.
class VideoSurfaceRenderer : public QWidget
{
    Q_OBJECT
public:
    enum SelectionKind { None = 0, MappingPoint = 1, IncomingHandle = 2, OutgoingHandle = 3 };

    explicit VideoSurfaceRenderer(QWidget *parent = nullptr);
    ~VideoSurfaceRenderer() override;

    void setSurfaces(const QList<VideoSurface *> &surfaces);
    void setActiveSurface(VideoSurface *surface);
    void setSurface(VideoSurface *surface);
    void setWarpVisible(bool on);
    void setCurveHandlesVisible(bool on);

    VideoSurface *activeSurface() const;
    // Dead entries first, then by layer order and index; the last is on top.
    QList<QPointer<VideoSurface>> sortedSurfaces() const;
    VideoSurface *surfaceAt(const QPointF &point);
    QPainterPath outlinePath();
    QPainterPath outlinePath(VideoSurface *surface);

    int selectedIndex() const { return m_selectedIndex; }
    int selectionKind() const { return m_selectionKind; }

    // Geometry in this widget's pixels, from the caches.
    // The reference lasts until another surface is looked up or the cache is emptied.
    const SurfaceGeometry &surfaceGeometry(VideoSurface *surface);
    QList<WarpTriangle> warpMesh(VideoSurface *surface, const VideoSurface::SortedSource &source,
                                 const QRectF &rect);
    QList<QPointF> mappedTargetPoints(VideoSurface *surface) const;
    QPointF widgetToSurface(const QPointF &point) const;
    QPointF surfaceToWidget(const QPointF &point) const;
    QPointF widgetDeltaToSurface(const QPointF &delta) const;
    int nearestEdge(const QPointF &point, double *t = nullptr) const;
    QList<QPointF> sourceOutline() const;
    QList<QPointF> targetOutline() const;

signals:
    void surfaceActivated(VideoSurface *surface);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool isShown(const VideoSurface *surface) const;
    void resetSelection();
    VideoTransform activeTransform() const;
    int mappingPointAt(const QPointF &point) const;
    int incomingHandleAt(const QPointF &point) const;
    int outgoingHandleAt(const QPointF &point) const;
    int selectedHandleAt(const QPointF &point, QPointF MappingHandle::*control) const;
    void nudgeSelection(const QPointF &step);
    void paintSurface(QPainter &painter, VideoSurface *surface);
    void paintOverlay(QPainter &painter, VideoSurface *surface);

    QList<QPointer<VideoSurface>> m_surfaces;
    QPointer<VideoSurface> m_primarySurface;
    QPointer<VideoSurface> m_activeSurface;
    QPointer<VideoSurface> m_dragSurface;
    int m_selectedIndex = -1;
    int m_selectionKind = None;
    int m_dragKind = None;
    bool m_warpVisible = true;
    bool m_curveHandlesVisible = false;
    bool m_surfaceDragActive = false;
    bool m_surfaceDragMoved = false;
    bool m_surfaceDragArmed = false;
    QPointF m_pressPosition;
    float m_dragStartTranslation[2] = {0.0f, 0.0f};
    QHash<const VideoSurface *, SurfaceGeometry> m_geometryCache;
};
