/*
 * Shows the scene at a fixed vertical scale and lets the slider and the wheel change the
 * horizontal one. Both ways of zooming end in applyScale and then pass the new scale to the scene,
 * whose items choose their level of detail from it. m_minimumScaleX, the scale that fits the
 * clip's width, is the lower bound for both. m_fitMode decides what a resize does: refit the clip
 * while it is set, or only recompute that bound once the user has zoomed.
 */
#include "windows/inspector/WaveFormEditor.h"

#include "windows/inspector/WaveFormScene.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSliderHeight = 16;
constexpr int kSliderMaximum = 1000;
constexpr double kSliderRange = 100.0;
constexpr double kWheelFactor = 1.15;

} // namespace

WaveFormEditor::WaveFormEditor(QWidget *parent, WaveFormScene *scene)
    : QGraphicsView(parent)
    , m_scene(scene)
{
    setScene(scene);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHint(QPainter::Antialiasing, false);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorUnderMouse);
    viewport()->setAttribute(Qt::WA_NoMousePropagation);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    viewport()->setFocusPolicy(Qt::WheelFocus);
    viewport()->installEventFilter(this);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("waveformZoomSlider"));
    m_slider->setRange(0, kSliderMaximum);
    m_slider->setFixedHeight(kSliderHeight);
    m_slider->setPageStep(100);
    m_slider->raise();
    m_slider->setStyleSheet(QStringLiteral(
        "QSlider { background: rgba(0,0,0,100); }"
        "QSlider::groove:horizontal { height: 3px; background: #444; }"
        "QSlider::handle:horizontal { background: #08f; width: 12px; margin: -4px 0; border-radius: 6px; }"
        "QSlider::sub-page:horizontal { background: #08f; }"));
    connect(m_slider, &QSlider::valueChanged, this, &WaveFormEditor::setZoomFromSlider);
}

WaveFormEditor::~WaveFormEditor() = default;

// Equal slider steps multiply the scale by equal factors. With a minimum of 0.05, the value 500
// gives 0.05 × 100^0.5 = 0.5, and 1000 gives 5.
double WaveFormEditor::scaleForSliderValue(int value, double minimumScale)
{
    if (value <= 0)
        return minimumScale;
    if (value >= kSliderMaximum)
        return kSliderRange * minimumScale;
    return minimumScale * std::pow(kSliderRange, double(value) / kSliderMaximum);
}

// The inverse of scaleForSliderValue: 0.5 over a minimum of 0.05 is 1000 × log 10 / log 100 = 500.
// The wheel can zoom past the slider's range, and the handle then rests at its right end.
int WaveFormEditor::sliderValueForScale(double scale, double minimumScale)
{
    if (scale <= minimumScale)
        return 0;
    if (scale >= kSliderRange * minimumScale)
        return kSliderMaximum;
    return int(std::lround(kSliderMaximum * std::log(scale / minimumScale) / std::log(kSliderRange)));
}

void WaveFormEditor::applyScale(double scaleX)
{
    // Replaces the whole matrix instead of multiplying it, so repeated zooms do not accumulate and
    // the fitted height stays.
    setTransform(QTransform::fromScale(scaleX, m_scaleY));
}

void WaveFormEditor::fitWholeClipHorizontally()
{
    if (!m_scene)
        return;
    const QRectF rect = m_scene->sceneRect();
    const QSize port = viewport()->size();
    // Sizes may still be empty before the first layout. Returning here leaves the mode and the
    // scales untouched and keeps the divisions below from a zero divisor.
    if (rect.width() <= 0 || port.width() <= 0 || port.height() - kSliderHeight <= 0 || rect.height() <= 0)
        return;
    m_fitMode = true;
    // The slider covers the bottom of the viewport, so its height is taken off first. A scene 244
    // high in a viewport 138 high gets 122 / 244 = 0.5; a scene that is small enough is not
    // enlarged.
    m_scaleY = std::min(1.0, (port.height() - kSliderHeight) / rect.height());
    m_minimumScaleX = std::min(1.0, port.width() / rect.width());
    applyScale(m_minimumScaleX);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_scene->setHorizontalScale(m_minimumScaleX);
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    syncSliderToZoom();
}

void WaveFormEditor::updateMinimumScale()
{
    if (!m_scene)
        return;
    const QRectF rect = m_scene->sceneRect();
    const int width = viewport()->width();
    if (rect.width() <= 0 || rect.height() <= 0 || width <= 0)
        return;
    m_minimumScaleX = std::min(1.0, width / rect.width());
    // Outside fit mode the current zoom stays as it is, and the new minimum takes effect at the
    // next zoom.
    if (m_fitMode)
        fitWholeClipHorizontally();
}

void WaveFormEditor::setMinimalScaleX(double theX)
{
    m_minimumScaleX = theX;
    updateMinimumScale();
}

void WaveFormEditor::setMinimalScaleY(double)
{
    updateMinimumScale();
}

void WaveFormEditor::setMinimalTrasform(const QTransform &transform)
{
    m_minimumScaleX = transform.m11();
    updateMinimumScale();
    updateMinimumScale();
}

void WaveFormEditor::setZoomFromSlider(int value)
{
    if (!m_scene)
        return;
    const double x = std::max(m_minimumScaleX, scaleForSliderValue(value, m_minimumScaleX));
    applyScale(x);
    m_scene->setHorizontalScale(x);
    centerOn(m_scene->sceneRect().center());
    // Any slider move ends fit mode, even one back to 0, so a later resize keeps the chosen scale.
    m_fitMode = false;
    emit zoomChanged(x);
}

void WaveFormEditor::syncSliderToZoom()
{
    // Without the blocker setValue would call setZoomFromSlider, which rounds the scale to a
    // slider step, recentres the view and ends fit mode.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(sliderValueForScale(transform().m11(), m_minimumScaleX));
}

bool WaveFormEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        // The event stops here; passed on, it would reach wheelEvent a second time through the
        // scroll area and zoom twice.
        return true;
    }
    return QGraphicsView::eventFilter(watched, event);
}

void WaveFormEditor::wheelEvent(QWheelEvent *event)
{
    if (!m_scene) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    const QPoint angle = event->angleDelta();
    const QPoint pixel = event->pixelDelta();
    int direction = 0;
    // The first non-zero delta decides, vertical before horizontal and angle before pixels. Only
    // its sign counts, so every event zooms by one step whatever its size.
    for (int delta : {angle.y(), angle.x(), pixel.y(), pixel.x()}) {
        if (delta != 0) {
            direction = delta;
            break;
        }
    }
    if (direction == 0) {
        event->ignore();
        return;
    }
    // Reciprocal factors, so a step in and a step out cancel unless the minimum cuts in.
    const double factor = direction > 0 ? kWheelFactor : 1.0 / kWheelFactor;
    const double x = std::max(m_minimumScaleX, factor * transform().m11());
    applyScale(x);
    m_fitMode = false;
    m_scene->setHorizontalScale(x);
    // Reads the scale back from the transform, so it has to follow applyScale.
    syncSliderToZoom();
    emit zoomChanged(x);
    event->accept();
}

void WaveFormEditor::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    m_slider->setGeometry(0, height() - kSliderHeight, viewport()->width(), kSliderHeight);
    // The fit changes the transform and the scroll bars, so it waits for the event loop until this
    // resize is done. The timer is bound to the view and does nothing once the view is gone.
    if (m_fitMode)
        QTimer::singleShot(0, this, &WaveFormEditor::fitWholeClipHorizontally);
    else
        updateMinimumScale();
}
