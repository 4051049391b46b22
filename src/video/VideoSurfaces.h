#pragma once

#include "core/OrvWidget.h"
#include "video/VideoTransform.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

class OrvDockWidget;
class OscParameterRegistry;
class QImage;
class QVideoFrame;
class VideoSurface;
class VideoSurfaceWindow;

// Registry of the show's video surfaces, render windows and render docks,
// hosted in the video-surface dock. Players and tracks address surfaces by
// index through the static entry points, which do nothing without an
// instance; a missing surface is created on demand.
class VideoSurfaces : public OrvWidget
{
    Q_OBJECT
public:
    // Highest surface index accepted; larger ones are ignored with a warning.
    static constexpr int maxSurfaceIndex = 255;

    explicit VideoSurfaces(QWidget *parent = nullptr);
    ~VideoSurfaces() override;

    // The instance last constructed; null once it is destroyed.
    static QPointer<VideoSurfaces> instance();

    // Entry points; each does nothing without an instance, for a negative
    // index, an index above maxSurfaceIndex or a dead entry.
    static bool ensureSurface(int index);
    static VideoSurface *surfaceAt(int index);
    static void pushFrame(int index, const QVideoFrame &frame);
    static void pushFrame(int index, const QVideoFrame &frame, const VideoTransform &transform);
    static void pushSourceFrame(int index, const QString &sourceName, const QVideoFrame &frame, int layer);
    static void pushSourceFrame(int index, const QString &sourceName, const QVideoFrame &frame, int layer,
                                const VideoTransform &transform);
    static void pushImage(int index, const QImage &image);
    static void pushImage(int index, const QImage &image, const VideoTransform &transform);
    static void pushSourceImage(int index, const QString &sourceName, const QImage &image, int layer);
    static void pushSourceImage(int index, const QString &sourceName, const QImage &image, int layer,
                                const VideoTransform &transform);
    static void setSurfaceAlpha(int index, double alpha);
    static void setSourceOpacity(int index, const QString &sourceName, double opacity, int layer);
    // These three never create the surface they address.
    static void clearSurface(int index);
    static void clearSourceImage(int index, const QString &sourceName);
    static void removeSource(int index, const QString &sourceName);
    // Whether frames for these surfaces can be seen; true without instance.
    static bool hasVisibleTarget(const QList<int> &indices);
    static QStringList surfaceNames();
    static int surfaceCount();

    // The surface at the index after creating the missing ones; null for a
    // negative index, one above maxSurfaceIndex or a dead entry.
    VideoSurface *ensureSurfaceAt(int index);
    QString defaultSurfaceName(int index) const;
    QString surfaceDisplayName(int index) const;
    int indexOfSurfaceId(const QString &id) const;
    int indexOfRenderWindowId(const QString &id) const;
    // A surface that no render window or dock shows counts as visible.
    bool isAnyTargetVisible(const QList<int> &indices) const;

    // Registers the surfaces' OSC entries; a null registry is tolerated.
    void registerOscParameters(OscParameterRegistry *registry);

signals:
    void surfaceListChanged(const QStringList &names);
    void surfaceRemoved(int index);

private:
    // The live surface at the index, never creating one.
    static VideoSurface *existingSurface(int index, const char *caller);

    QStringList m_surfaceNames;
    QList<QPointer<VideoSurface>> m_surfaces;
    QList<QPointer<VideoSurfaceWindow>> m_renderWindows;
    QHash<int, QPointer<OrvDockWidget>> m_renderDocks;

    static QPointer<VideoSurfaces> s_instance;
};
