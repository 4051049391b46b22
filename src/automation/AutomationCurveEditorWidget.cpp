#include "automation/AutomationCurveEditorWidget.h"

#include "control/AutomationParameter.h"
#include "cues/ClipAutom.h"

#include <QEvent>
#include <QRectF>
#include <QVBoxLayout>

AutomationCurveEditorWidget::AutomationCurveEditorWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_canvas = new QWidget(this);
    m_canvas->setMinimumHeight(220);
    layout->addWidget(m_canvas, 1);
}

AutomationCurveEditorWidget::~AutomationCurveEditorWidget() = default;

void AutomationCurveEditorWidget::setClip(ClipAutom *cell) { m_clipCell = cell; }
void AutomationCurveEditorWidget::setParameter(const QSharedPointer<AutomationParameter> &parameter) { m_parameter = parameter; }
void AutomationCurveEditorWidget::setCurrentAddress(const QString &address) { m_currentAddress = address; }
void AutomationCurveEditorWidget::reloadIfIdle() {}
void AutomationCurveEditorWidget::reloadFromClip() {}
AutomationClip AutomationCurveEditorWidget::clip() const { return m_editedClip; }
QString AutomationCurveEditorWidget::currentAddress() const { return m_currentAddress; }
QList<int> AutomationCurveEditorWidget::selectedPointIndices() const { return m_selection; }
int AutomationCurveEditorWidget::currentPointIndex() const { return m_selection.isEmpty() ? -1 : m_selection.first(); }
void AutomationCurveEditorWidget::setPlaybackPosition(double seconds) { m_playbackPosition = seconds > 0.0 ? seconds : 0.0; }
double AutomationCurveEditorWidget::playbackPosition() const { return m_playbackPosition; }
int AutomationCurveEditorWidget::addOrReplacePoint(double, double, bool) { return 3; }
void AutomationCurveEditorWidget::deleteSelectedPoints() {}
void AutomationCurveEditorWidget::deleteCurrentPoint() {}
void AutomationCurveEditorWidget::setDisplayMode(int) {}
void AutomationCurveEditorWidget::commitClip(const QString &) {}
void AutomationCurveEditorWidget::selectPoint(int, bool) {}
void AutomationCurveEditorWidget::setSelectedPoint(int) {}
void AutomationCurveEditorWidget::selectInRect(const QRectF &, bool) {}
void AutomationCurveEditorWidget::setMarkerTime(CurveHitKind, double) {}
void AutomationCurveEditorWidget::copySelectedPoints() {}
void AutomationCurveEditorWidget::pastePoints() {}
bool AutomationCurveEditorWidget::eventFilter(QObject *watched, QEvent *event) { return QWidget::eventFilter(watched, event); }
void AutomationCurveEditorWidget::changeEvent(QEvent *event) { QWidget::changeEvent(event); }
void AutomationCurveEditorWidget::normaliseClip() {}
void AutomationCurveEditorWidget::beginPointsDrag(QPointF) {}
void AutomationCurveEditorWidget::showDisplayModeMenu(const QPoint &) {}
void AutomationCurveEditorWidget::paintCanvas() {}
