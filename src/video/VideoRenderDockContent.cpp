/*
 * Fills a dock with a single video renderer, without margins, and passes the renderer's
 * surfaceActivated on as its own signal, so listeners need not know the renderer.
 */
#include "video/VideoRenderDockContent.h"

#include "video/VideoSurfaceRenderer.h"

#include <QVBoxLayout>

VideoRenderDockContent::VideoRenderDockContent(QWidget *parent)
    : OrvWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_renderer = new VideoSurfaceRenderer(this);
    m_renderer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_renderer);
    connect(m_renderer, &VideoSurfaceRenderer::surfaceActivated, this, &VideoRenderDockContent::surfaceActivated);
}

QSize VideoRenderDockContent::sizeHint() const
{
    // A 16:9 starting size, 480 × 9 / 16 = 270; the expanding renderer can grow beyond it.
    return QSize(480, 270);
}

QString VideoRenderDockContent::load(const QJsonObject &)
{
    return QString();
}

QString VideoRenderDockContent::save(QJsonObject &)
{
    return QString();
}
