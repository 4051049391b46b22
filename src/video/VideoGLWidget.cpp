/*
 * Tracks whether a preview has a valid frame and lets the user drag four corner points.
 * presentFrame and clearFrame set the flag that paintEvent reads to decide on the notice. A press
 * stores the index of the picked corner, which later mouse moves use to update the point; repaints
 * are requested through update().
 */
#include "video/VideoGLWidget.h"

#include "base/Logging.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVideoFrame>

#include <cmath>

namespace {

constexpr int kPreviewWidth = 640;
constexpr int kPreviewHeight = 360;
// A press closer than this (in pixels) to a corner picks it.
constexpr double kPickRadius = 20.0;
// Frames logged per process, shared by every preview.
constexpr int kLoggedFrames = 5;
int s_loggedFrames = 0;

double clampUnit(double value)
{
    // NaN fails both range comparisons, so without the explicit test it would be returned and
    // stored in a corner.
    if (std::isnan(value) || value < 0.0)
        return 0.0;
    return value > 1.0 ? 1.0 : value;
}

} // namespace

VideoGLWidget::VideoGLWidget(QWidget *parent)
    : QVideoWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(kPreviewWidth, kPreviewHeight);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAspectRatioMode(Qt::KeepAspectRatio);
    setWindowOpacity(1.0);
}

VideoGLWidget::~VideoGLWidget() = default;

QSize VideoGLWidget::sizeHint() const
{
    return {kPreviewWidth, kPreviewHeight};
}

QSize VideoGLWidget::minimumSizeHint() const
{
    return {kPreviewWidth, kPreviewHeight};
}

void VideoGLWidget::setOpacity(double opacity)
{
    if (opacity > 1.0)
        opacity = 1.0;
    else if (!(opacity > 0.0))
        opacity = 0.0;
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    update();
}

void VideoGLWidget::presentFrame(const QVideoFrame &frame)
{
    // An invalid frame clears the flag, so the notice comes back just as after clearFrame.
    m_hasFrame = frame.isValid();
    if (m_hasFrame && s_loggedFrames < kLoggedFrames) {
        ++s_loggedFrames;
        qCDebug(lcPerf) << "[VideoGLWidget] frame received"
                        << "size=" << frame.size() << "pixelFormat=" << frame.pixelFormat();
    }
    update();
}

void VideoGLWidget::clearFrame()
{
    if (!m_hasFrame)
        return;
    m_hasFrame = false;
    update();
}

void VideoGLWidget::mousePressEvent(QMouseEvent *event)
{
    // Reset first, so a press away from the corners drops the earlier pick.
    m_dragCorner = -1;
    const QPointF pos = event->position();
    // The first corner in range wins, not the nearest. At 640x360 the second corner starts at
    // (640, 0).
    for (int i = 0; i < int(m_corners.size()); ++i) {
        const QPointF corner(m_corners[i].x() * width(), m_corners[i].y() * height());
        if (std::hypot(pos.x() - corner.x(), pos.y() - corner.y()) < kPickRadius) {
            m_dragCorner = i;
            break;
        }
    }
    QVideoWidget::mousePressEvent(event);
}

void VideoGLWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The size test prevents a division by zero. At width 640 a pointer at x = 800 gives 1.25,
    // stored as 1.
    if (m_dragCorner != -1 && width() > 0 && height() > 0) {
        const QPointF pos = event->position();
        m_corners[m_dragCorner] = QPointF(clampUnit(pos.x() / width()), clampUnit(pos.y() / height()));
        update();
    }
    QVideoWidget::mouseMoveEvent(event);
}

void VideoGLWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_hasFrame)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, tr("No video frame"));
}
