#include "video/VideoSurfaces.h"

#include <QLabel>
#include <QVBoxLayout>

QPointer<VideoSurfaces> VideoSurfaces::s_instance;

VideoSurfaces::VideoSurfaces(QWidget *parent)
    : OrvWidget(parent)
{
    s_instance = this;
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("Video surfaces"), this);
    label->setObjectName(QStringLiteral("titleLabel"));
    layout->addWidget(label);
    layout->addStretch();
}

VideoSurfaces::~VideoSurfaces()
{
    if (s_instance == this)
        s_instance = nullptr;
}

QPointer<VideoSurfaces> VideoSurfaces::instance()
{
    return s_instance;
}

void VideoSurfaces::registerOscParameters(OscParameterRegistry *registry)
{
    // No surface registers an entry yet.
    Q_UNUSED(registry);
}
