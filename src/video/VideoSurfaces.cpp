#include "video/VideoSurfaces.h"

#include "core/OrvDockWidget.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceWindow.h"

#include <QDebug>
#include <QLabel>
#include <QVBoxLayout>
#include <QVideoFrame>

QPointer<VideoSurfaces> VideoSurfaces::s_instance;

namespace {

// False, with a warning, for an index above the cap.
bool withinCap(int index, const char *caller)
{
    if (index <= VideoSurfaces::maxSurfaceIndex)
        return true;
    qWarning().nospace() << "[VideoSurfaces] " << caller << ": surface index " << index
                         << " above " << VideoSurfaces::maxSurfaceIndex << " ignored";
    return false;
}

} // namespace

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
    // Render windows have no parent: delete them here.
    for (const QPointer<VideoSurfaceWindow> &window : std::as_const(m_renderWindows)) {
        if (window) {
            window->hide();
            delete window.data();
        }
    }
    m_renderWindows.clear();
    for (const QPointer<OrvDockWidget> &dock : std::as_const(m_renderDocks)) {
        if (dock) {
            dock->hide();
            dock->deleteLater();
        }
    }
    m_renderDocks.clear();
}

QPointer<VideoSurfaces> VideoSurfaces::instance()
{
    return s_instance;
}

VideoSurface *VideoSurfaces::ensureSurfaceAt(int index)
{
    if (index < 0 || !withinCap(index, "ensureSurfaceAt"))
        return nullptr;
    while (m_surfaces.size() <= index) {
        const int next = int(m_surfaces.size());
        m_surfaces.append(new VideoSurface(next, this));
        m_surfaceNames.append(defaultSurfaceName(next));
    }
    return m_surfaces.at(index);
}

bool VideoSurfaces::ensureSurface(int index)
{
    return surfaceAt(index) != nullptr;
}

VideoSurface *VideoSurfaces::surfaceAt(int index)
{
    if (!s_instance || index < 0 || !withinCap(index, "surfaceAt"))
        return nullptr;
    return s_instance->ensureSurfaceAt(index);
}

VideoSurface *VideoSurfaces::existingSurface(int index, const char *caller)
{
    if (!s_instance || index < 0 || !withinCap(index, caller))
        return nullptr;
    if (index >= s_instance->m_surfaces.size())
        return nullptr;
    return s_instance->m_surfaces.at(index);
}

void VideoSurfaces::pushFrame(int index, const QVideoFrame &frame)
{
    if (VideoSurface *surface = surfaceAt(index))
        surface->setFrame(frame);
}

void VideoSurfaces::pushFrame(int index, const QVideoFrame &frame, const VideoTransform &transform)
{
    if (VideoSurface *surface = surfaceAt(index))
        surface->setFrame(frame, transform);
}

void VideoSurfaces::pushSourceFrame(int index, const QString &sourceName, const QVideoFrame &frame, int layer)
{
    if (VideoSurface *surface = surfaceAt(index))
        surface->setSourceFrame(sourceName, frame, layer);
}

void VideoSurfaces::pushSourceFrame(int index, const QString &sourceName, const QVideoFrame &frame, int layer,
                                    const VideoTransform &transform)
{
    if (VideoSurface *surface = surfaceAt(index))
        surface->setSourceFrame(sourceName, frame, layer, transform);
}

void VideoSurfaces::pushImage(int index, const QImage &image)
{
    if (VideoSurface *surface = surfaceAt(index))
        surface->setImage(image);
}

void VideoSurfaces::pushImage(int index, const QImage &image, const VideoTransform &transform)
{
    if (VideoSurface *surface = surfaceAt(index))
        surface->setImage(image, transform);
}

void VideoSurfaces::pushSourceImage(int index, const QString &sourceName, const QImage &image, int layer)
{
    if (VideoSurface *surface = surfaceAt(index))
        surface->setSourceImage(sourceName, image, layer);
}

void VideoSurfaces::pushSourceImage(int index, const QString &sourceName, const QImage &image, int layer,
                                    const VideoTransform &transform)
{
    if (VideoSurface *surface = surfaceAt(index))
        surface->setSourceImage(sourceName, image, layer, transform);
}

void VideoSurfaces::setSurfaceAlpha(int index, double alpha)
{
    if (VideoSurface *surface = surfaceAt(index))
        surface->setAlpha(alpha);
}

void VideoSurfaces::setSourceOpacity(int index, const QString &sourceName, double opacity, int layer)
{
    if (VideoSurface *surface = surfaceAt(index))
        surface->setSourceOpacity(sourceName, opacity, layer);
}

void VideoSurfaces::clearSurface(int index)
{
    if (VideoSurface *surface = existingSurface(index, "clearSurface"))
        surface->clear();
}

void VideoSurfaces::clearSourceImage(int index, const QString &sourceName)
{
    if (VideoSurface *surface = existingSurface(index, "clearSourceImage"))
        surface->clearSourceImage(sourceName);
}

void VideoSurfaces::removeSource(int index, const QString &sourceName)
{
    if (VideoSurface *surface = existingSurface(index, "removeSource"))
        surface->removeSource(sourceName);
}

bool VideoSurfaces::hasVisibleTarget(const QList<int> &indices)
{
    if (!s_instance)
        return true;
    if (indices.isEmpty())
        return false;
    return s_instance->isAnyTargetVisible(indices);
}

bool VideoSurfaces::isAnyTargetVisible(const QList<int> &indices) const
{
    bool hiddenShows = false;
    for (const QPointer<VideoSurfaceWindow> &window : m_renderWindows) {
        if (!window)
            continue;
        const QList<int> shown = window->surfaceIndices();
        for (int index : indices) {
            if (shown.contains(index)) {
                if (window->isVisible())
                    return true;
                hiddenShows = true;
            }
        }
    }
    for (auto it = m_renderDocks.cbegin(); it != m_renderDocks.cend(); ++it) {
        const int key = it.key();
        if (!it.value() || key < 0 || key >= m_renderWindows.size() || !m_renderWindows.at(key))
            continue;
        const QList<int> shown = m_renderWindows.at(key)->surfaceIndices();
        for (int index : indices) {
            if (shown.contains(index)) {
                if (it.value()->isVisible())
                    return true;
                hiddenShows = true;
            }
        }
    }
    return !hiddenShows;
}

QStringList VideoSurfaces::surfaceNames()
{
    QStringList names;
    if (!s_instance)
        return names;
    for (int i = 0; i < s_instance->m_surfaces.size(); ++i) {
        if (s_instance->m_surfaces.at(i))
            names.append(s_instance->surfaceDisplayName(i));
    }
    return names;
}

int VideoSurfaces::surfaceCount()
{
    return int(surfaceNames().size());
}

QString VideoSurfaces::defaultSurfaceName(int index) const
{
    return tr("Surface %1").arg(index + 1);
}

QString VideoSurfaces::surfaceDisplayName(int index) const
{
    if (index < 0)
        return tr("Unassigned");
    if (index < m_surfaceNames.size() && !m_surfaceNames.at(index).trimmed().isEmpty())
        return m_surfaceNames.at(index);
    return defaultSurfaceName(index);
}

int VideoSurfaces::indexOfSurfaceId(const QString &id) const
{
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < m_surfaces.size(); ++i) {
        if (m_surfaces.at(i) && m_surfaces.at(i)->id() == id)
            return i;
    }
    return -1;
}

int VideoSurfaces::indexOfRenderWindowId(const QString &id) const
{
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < m_renderWindows.size(); ++i) {
        if (m_renderWindows.at(i) && m_renderWindows.at(i)->id() == id)
            return i;
    }
    return -1;
}

void VideoSurfaces::registerOscParameters(OscParameterRegistry *registry)
{
    // No surface registers an entry yet.
    Q_UNUSED(registry);
}
