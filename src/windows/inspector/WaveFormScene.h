#pragma once

#include "windows/inspector/WaveformItem.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QJsonObject>
#include <QList>

#include <array>

class QGraphicsPixmapItem;
class WaveFormScanner;

enum MarkerKind { StartPoint = 0, EndPoint = 1, StartLoop = 2, EndLoop = 3, Playhead = 4 };

// A vertical marker on the waveform: clip start and end, loop start and
// end, or the playhead. It keeps its size in pixels at any zoom.
class WaveFormMarker : public QGraphicsRectItem
{
public:
    WaveFormMarker(MarkerKind kind, double height);
    ~WaveFormMarker() override;

    MarkerKind kind() const { return m_kind; }
    // Clamped into the scene rectangle's width; y is kept.
    void setMarkerX(double x);
    void setMarkerHeight(double height);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    MarkerKind m_kind;
    bool m_dragging = false;
    QPointF m_lastScenePos;
};

// The waveform of one clip: a peak item per channel on a time axis of 120
// units per second, and the clip's start, end and loop markers, which it
// keeps consistent with each other and with the media length.
class WaveFormScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit WaveFormScene(QObject *parent = nullptr);
    ~WaveFormScene() override;

    void setWaveform(const QList<WaveformChannelLevels> &levels, const QList<WaveformChannelLanes> &lanes,
                     double durationSeconds);
    void setWaveform(const QList<WaveformChannelLevels> &levels, double durationSeconds);
    void setWaveformFromScanner(const WaveFormScanner *scanner, double durationSeconds);
    void setDurationOnly(double durationSeconds);
    void showPlaceholder();
    void hidePlaceholder();
    void resetForDuration(double durationSeconds);
    void clearWaveforms();
    void setMarkersVisible(bool visible);
    QRectF waveformRect() const;
    // The view's horizontal scale after a zoom change: every peak item
    // picks its level of detail from it.
    void setHorizontalScale(double scale);

    // Milliseconds; -1 leaves the end or the loop end unset.
    void setMarkers(qint64 start, qint64 end, qint64 loopStart, qint64 loopEnd);
    void setLooped(bool looped);
    void refreshMarkers();
    void setPlayheadMs(qint64 ms);
    qint64 setPlayheadFromSceneX(double x);
    void loadMarkers(const QJsonObject &json);
    void saveMarkers(QJsonObject &json) const;

    qint64 startMs() const { return m_start; }
    qint64 endMs() const { return m_end; }
    qint64 loopStartMs() const { return m_loopStart; }
    qint64 loopEndMs() const { return m_loopEnd; }
    qint64 durationMs() const;
    double timeToX(qint64 ms) const;
    qint64 xToTime(double x) const;
    WaveFormMarker *marker(MarkerKind kind) const { return m_markers[size_t(kind)]; }
    QList<WaveformItem *> peakItems() const { return m_items; }
    // Whether the waiting picture stands in for the waveform.
    bool isShowingPlaceholder() const;

    // From the markers' own mouse handling.
    void markerMoved(WaveFormMarker *marker);
    void markerReleased(WaveFormMarker *marker);
    void markerPressed();

signals:
    void markerDragStarted();
    void changeStartPoint(qlonglong timeMs);
    void changeEndPoint(qlonglong timeMs);
    void changeStartLoop(qlonglong timeMs);
    void changeEndLoop(qlonglong timeMs);
    void changePlayTime(qlonglong timeMs);
    void needRefrechClip();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void showPeaks(const QList<WaveformChannelLevels> &levels, const QList<WaveformChannelLanes> *lanes,
                   double durationSeconds);
    void clearToEmpty();
    // The marker a press takes: the topmost one under the pointer.
    WaveFormMarker *markerAt(const QGraphicsSceneMouseEvent *event) const;
    double markerMargin() const;
    void layoutScene(int channels);
    void layoutMarkers();
    void normalizeMarkers(MarkerKind moving);
    void placeMarker(WaveFormMarker *marker, qint64 ms);
    void emitMarkerValue(MarkerKind kind);

    QList<WaveformItem *> m_items;
    QGraphicsPixmapItem *m_placeholder = nullptr;
    QGraphicsRectItem *m_frame = nullptr;
    std::array<WaveFormMarker *, 5> m_markers{};
    qint64 m_start = 0;
    qint64 m_end = -1;
    qint64 m_loopStart = 0;
    qint64 m_loopEnd = -1;
    double m_duration = 0.0;
    double m_left = 0.0;
    double m_width = 0.0;
    double m_top = 0.0;
    double m_height = 0.0;
    bool m_looped = false;
    bool m_scrubbing = false;
};
