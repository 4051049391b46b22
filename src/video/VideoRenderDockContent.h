#pragma once

#include "core/OrvWidget.h"

class VideoSurface;
class VideoSurfaceRenderer;

// The content of a render dock: a second renderer showing the surfaces of
// one render window inside the main window. The registry saves the docks.
class VideoRenderDockContent : public OrvWidget
{
    Q_OBJECT
public:
    explicit VideoRenderDockContent(QWidget *parent = nullptr);

    VideoSurfaceRenderer *renderer() const { return m_renderer; }
    QSize sizeHint() const override;

    // Nothing is read or written here.
    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;

signals:
    void surfaceActivated(VideoSurface *surface);

private:
    VideoSurfaceRenderer *m_renderer = nullptr;
};
