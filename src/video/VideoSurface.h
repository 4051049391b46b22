#pragma once

#include "cues/VideoTransform.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

class QVideoFrame;

// Bezier control points of one target point: incoming on the side of the
// previous point, outgoing on the side of the next one.
struct MappingHandle
{
    QPointF incoming;
    QPointF outgoing;
};

// One named source playing into a surface.
struct VideoSurfaceSource
{
    QImage image;           // null: present but not drawn
    double opacity = 1.0;   // 0..1
    int layer = 0;          // higher is drawn later
    quint64 sequence = 0;   // arrival number
    VideoTransform transform;
};

// The model of one projection target: the sources composed into it, the
// source and target polygons with their edge handles, and its appearance.
// It does not paint; renderers read it and repaint on its signals.
class VideoSurface : public QObject
{
    Q_OBJECT
public:
    // A drawn source, as listed in drawing order.
    struct SortedSource
    {
        QString name;
        QImage image;
        double opacity = 1.0;
        int layer = 0;
        quint64 sequence = 0;
        VideoTransform transform;
    };

    explicit VideoSurface(int index, QObject *parent = nullptr);

    QString id() const { return m_id; }
    int index() const { return m_index; }
    QImage currentImage() const { return m_currentImage; }
    QList<QPointF> sourceMappingPoints() const { return m_sourceMappingPoints; }
    QList<QPointF> mappingPoints() const { return m_mappingPoints; }
    QList<MappingHandle> mappingHandles() const { return m_mappingHandles; }
    double alpha() const { return m_alpha; }
    int layerOrder() const { return m_layerOrder; }
    QHash<QString, VideoSurfaceSource> sources() const { return m_sources; }
    quint64 sourceSequence() const { return m_sourceSequence; }
    VideoTransform surfaceTransform() const { return m_surfaceTransform; }
    QColor backgroundColor() const { return m_backgroundColor; }

    // Sources
    void setSourceImage(const QString &name, const QImage &image, int layer,
                        const VideoTransform &transform);
    void setSourceImage(const QString &name, const QImage &image, int layer);
    void setImage(const QImage &image);
    void setImage(const QImage &image, const VideoTransform &transform);
    void setSourceFrame(const QString &name, const QVideoFrame &frame, int layer);
    void setSourceFrame(const QString &name, const QVideoFrame &frame, int layer,
                        const VideoTransform &transform);
    void setFrame(const QVideoFrame &frame);
    void setFrame(const QVideoFrame &frame, const VideoTransform &transform);
    void clearSourceImage(const QString &name);
    void clear();
    void removeSource(const QString &name);
    void setSourceOpacity(const QString &name, double opacity, int layer);
    void setSourceTransform(const QString &name, const VideoTransform &transform);
    void invalidateSources();
    // The drawn sources in drawing order (the last is on top).
    QList<SortedSource> sortedSources();

    // Trimmed name; an empty one addresses "__default__".
    static QString normalizedSourceName(const QString &name);
    // Null for an invalid or unreadable frame.
    static QImage frameToImage(const QVideoFrame &frame);

    // Mapping
    void setMappingPoints(const QList<QPointF> &points);
    void setMapping(const QList<QPointF> &source, const QList<QPointF> &target,
                    const QList<MappingHandle> &handles);
    void setMapping(const QList<QPointF> &source, const QList<QPointF> &target);
    int insertMappingPoint(int index, const QPointF &sourcePoint, const QPointF &targetPoint);
    bool removeMappingPoint(int index);
    // Moves one target point only when the polygon stays simple.
    void moveMappingPoint(int index, const QPointF &point);
    void setIncomingHandle(int index, const QPointF &point);
    void setOutgoingHandle(int index, const QPointF &point);

    // Appearance
    void setAlpha(double alpha);
    void setLayerOrder(int order);
    void setBackgroundColor(const QColor &color);
    void resetBackgroundColor();
    void setSurfaceTransform(const VideoTransform &transform);
    void resetSurfaceTransform();

signals:
    void frameChanged();
    void mappingChanged();
    void alphaChanged(double alpha);
    void transformChanged();

private:
    friend class VideoSurfaces;
    // The registry keeps the index equal to the list position.
    void setIndex(int index) { m_index = index; }
    void refreshCurrentImage();

    QString m_id;
    int m_index = 0;
    QImage m_currentImage;
    QList<QPointF> m_sourceMappingPoints;
    QList<QPointF> m_mappingPoints;
    QList<MappingHandle> m_mappingHandles;
    double m_alpha = 1.0;
    int m_layerOrder = 0;
    QHash<QString, VideoSurfaceSource> m_sources;
    quint64 m_sourceSequence = 0;
    VideoTransform m_surfaceTransform;
    QColor m_backgroundColor = Qt::black;
    QList<SortedSource> m_sortedSources;
    bool m_sortedStale = true;
};
