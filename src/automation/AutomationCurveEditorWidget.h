#pragma once

#include "cues/AutomationClip.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

class AutomationParameter;
class ClipAutom;
class QRectF;

// Where a canvas position lands: a point, one of its handles, or a marker.
enum CurveHitKind {
    HitNone = 0,
    HitPoint = 1,
    HitHandleIn = 2,
    HitHandleOut = 3,
    HitMarkerIn = 4,
    HitMarkerOut = 5,
    HitMarkerLoopStart = 6,
    HitMarkerLoopEnd = 7,
    HitMarkerPlay = 8
};

// The graphical editor of one curve of an automation cell's clip: points,
// Bezier handles, in / out / loop markers and the playhead over the clip's
// time axis. Every edit is written to the cell and to the running engine.
// A child canvas does all painting and input, through the event filter.
class AutomationCurveEditorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AutomationCurveEditorWidget(QWidget *parent = nullptr);
    ~AutomationCurveEditorWidget() override;

    void setClip(ClipAutom *cell);
    void setParameter(const QSharedPointer<AutomationParameter> &parameter);
    void setCurrentAddress(const QString &address);
    void reloadIfIdle();
    void reloadFromClip();

    AutomationClip clip() const;
    QString currentAddress() const;
    QList<int> selectedPointIndices() const;
    int currentPointIndex() const;

    void setPlaybackPosition(double seconds);
    double playbackPosition() const;

    // 0 added, 1 replaced, 2 a point exists there and replacing is refused,
    // 3 not ready (no cell or no current address).
    int addOrReplacePoint(double timeSec, double value, bool allowReplace);
    void deleteSelectedPoints();
    void deleteCurrentPoint();
    void setDisplayMode(int mode);
    void commitClip(const QString &reason);

    void selectPoint(int index, bool notify);
    void setSelectedPoint(int index);
    void selectInRect(const QRectF &rectangle, bool additive);
    void setMarkerTime(CurveHitKind marker, double timeSec);
    void copySelectedPoints();
    void pastePoints();

    // The drawing and input surface.
    QWidget *canvas() const { return m_canvas; }

signals:
    void clipEdited();
    void pointSelectionChanged(int index);
    void multiSelectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void normaliseClip();
    void beginPointsDrag(QPointF position);
    void showDisplayModeMenu(const QPoint &globalPos);
    void paintCanvas();

    QPointer<ClipAutom> m_clipCell;
    QSharedPointer<AutomationParameter> m_parameter;
    AutomationClip m_editedClip;
    QString m_currentAddress;
    QList<int> m_selection;
    double m_playbackPosition = 0.0;
    CurveHitKind m_dragKind = HitNone;
    int m_dragIndex = -1;
    bool m_reloading = false;
    bool m_rubberBandActive = false;
    QPointF m_rubberBandStart;
    QPointF m_rubberBandEnd;
    bool m_movingPoints = false;
    double m_dragStartTime = 0.0;
    double m_dragStartValue = 0.0;
    QList<AutomationPoint> m_dragSnapshot;
    QList<int> m_dragSnapshotSelection;
    QList<AutomationPoint> m_clipboard;
    QWidget *m_canvas = nullptr;
};
