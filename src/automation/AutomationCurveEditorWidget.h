#pragma once

#include "automation/AutomationCurveGeometry.h"
#include "cues/AutomationClip.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

class AutomationParameter;
class ClipAutom;
class QKeyEvent;
class QMouseEvent;
class QRectF;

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

    // The canvas as drawn now, and the arithmetic on it.
    CurveView curveView() const;
    CurveValueLimits valueLimits() const;
    QRectF plotRect() const;
    QPointF toPixel(double timeSec, double value) const;
    CurvePosition fromPixel(QPointF position) const;
    QPointF handlePixel(const AutomationPoint &point, bool outgoing) const;
    CurveHit hitTest(QPointF position) const;
    int pointAt(QPointF position) const;
    HandleHit handleAt(QPointF position) const;
    CurveHitKind markerAt(QPointF position) const;
    double clampValue(double value) const;
    double toDisplayValue(double value) const;
    double fromDisplayValue(double display) const;
    QString formatValue(double value) const;
    bool isDisplayModeAllowed(int mode) const;
    AutomationDisplayMode effectiveDisplayMode() const;
    static double roundedTime(double timeSec);

signals:
    void clipEdited();
    void pointSelectionChanged(int index);
    void multiSelectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void normaliseClip();
    // Takes the cell's clip; onlyChanges repaints only what it changed.
    void reload(bool onlyChanges);
    // Where the playhead and its label are drawn now.
    QRectF playheadArea() const;
    void beginPointsDrag(QPointF position);
    void showDisplayModeMenu(const QPoint &globalPos);
    void paintCanvas(const QRect &area);

    // The current curve's points (empty when there is none) and, for
    // edits, the curve itself, created under the current address.
    const QList<AutomationPoint> &currentPoints() const;
    AutomationCurve &editCurve();
    // Moves the point at index to its place in time order; its new index.
    int resortPoint(QList<AutomationPoint> &points, int index);
    void mousePress(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    void mouseRelease(QMouseEvent *event);
    void mouseDoubleClick(QMouseEvent *event);
    static bool isCanvasKey(const QKeyEvent *event);
    bool keyPress(QKeyEvent *event);
    void movePoints(const CurvePosition &at);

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
