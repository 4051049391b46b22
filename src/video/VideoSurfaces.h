#pragma once

#include "core/OrvWidget.h"

#include <QPointer>

class OscParameterRegistry;

// The video surfaces panel hosted in the video-surface dock.
class VideoSurfaces : public OrvWidget
{
    Q_OBJECT
public:
    explicit VideoSurfaces(QWidget *parent = nullptr);
    ~VideoSurfaces() override;

    // The panel last constructed; null once it is destroyed.
    static QPointer<VideoSurfaces> instance();

    // Registers the surfaces' OSC entries; a null registry is tolerated.
    void registerOscParameters(OscParameterRegistry *registry);

signals:
    void surfaceListChanged();
    void surfaceRemoved(int index);

private:
    static QPointer<VideoSurfaces> s_instance;
};
