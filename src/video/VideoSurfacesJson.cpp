// The show file's video output: surfaces and render windows.

#include "video/VideoSurfaces.h"

#include "core/OrvDockWidget.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceRenderer.h"
#include "video/VideoSurfaceWindow.h"

#include <QDebug>
#include <QGuiApplication>
#include <QJsonObject>
#include <QScreen>

namespace {

QJsonObject pointToJson(const QPointF &point)
{
    return QJsonObject{{QStringLiteral("x"), point.x()}, {QStringLiteral("y"), point.y()}};
}

QPointF pointFromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    return QPointF(object.value(QStringLiteral("x")).toDouble(0.0), object.value(QStringLiteral("y")).toDouble(0.0));
}

QList<MappingHandle> handlesFromJson(const QJsonValue &value)
{
    QList<MappingHandle> handles;
    const QJsonArray array = value.toArray();
    handles.reserve(array.size());
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        handles.append({pointFromJson(object.value(QStringLiteral("incoming"))),
                        pointFromJson(object.value(QStringLiteral("outgoing")))});
    }
    return handles;
}

QJsonArray handlesToJson(const QList<MappingHandle> &handles)
{
    QJsonArray array;
    for (const MappingHandle &handle : handles)
        array.append(QJsonObject{{QStringLiteral("incoming"), pointToJson(handle.incoming)},
                                 {QStringLiteral("outgoing"), pointToJson(handle.outgoing)}});
    return array;
}

int clampedScreen(const QJsonObject &object, qsizetype screens)
{
    const int stored = object.value(QStringLiteral("screenIndex")).toInt(0);
    return std::clamp(stored, 0, int(screens) - 1);
}

} // namespace

QJsonArray VideoSurfaces::pointsToJson(const QList<QPointF> &points)
{
    QJsonArray array;
    for (const QPointF &point : points)
        array.append(pointToJson(point));
    return array;
}

QList<QPointF> VideoSurfaces::pointsFromJson(const QJsonArray &array)
{
    QList<QPointF> points;
    points.reserve(array.size());
    for (const QJsonValue &element : array)
        points.append(pointFromJson(element));
    return points;
}

QString VideoSurfaces::save(QJsonObject &object)
{
    const QString result = OrvWidget::save(object);

    QJsonArray surfaces;
    for (int i = 0; i < m_surfaces.size(); ++i) {
        VideoSurface *surface = m_surfaces.at(i);
        if (!surface)
            continue;
        QJsonObject entry;
        entry.insert(QStringLiteral("index"), i);
        entry.insert(QStringLiteral("name"), surfaceDisplayName(i));
        entry.insert(QStringLiteral("sourceMappingPoints"), pointsToJson(surface->sourceMappingPoints()));
        entry.insert(QStringLiteral("mappingPoints"), pointsToJson(surface->mappingPoints()));
        entry.insert(QStringLiteral("mappingHandles"), handlesToJson(surface->mappingHandles()));
        entry.insert(QStringLiteral("surfaceTransform"), videoTransformToJson(surface->surfaceTransform()));
        entry.insert(QStringLiteral("backgroundColor"), surface->backgroundColor().name(QColor::HexRgb));
        entry.insert(QStringLiteral("alpha"), surface->alpha());
        entry.insert(QStringLiteral("layerOrder"), surface->layerOrder());
        surfaces.append(entry);
    }

    QJsonArray windows;
    for (int i = 0; i < m_renderWindows.size(); ++i) {
        VideoSurfaceWindow *window = m_renderWindows.at(i);
        if (!window)
            continue;
        QJsonArray indices;
        for (int index : window->surfaceIndices())
            indices.append(index);
        QJsonObject entry;
        entry.insert(QStringLiteral("index"), i);
        entry.insert(QStringLiteral("name"), window->name());
        entry.insert(QStringLiteral("surfaceIndices"), indices);
        entry.insert(QStringLiteral("screenIndex"), screenIndexOf(window));
        entry.insert(QStringLiteral("fullscreen"), window->fullscreen());
        entry.insert(QStringLiteral("visible"), window->isVisible());
        entry.insert(QStringLiteral("warpVisible"), window->warpVisible());
        entry.insert(QStringLiteral("docked"), renderDockAt(i) != nullptr);
        windows.append(entry);
    }

    object.insert(QStringLiteral("surfaces"), surfaces);
    object.insert(QStringLiteral("renderWindows"), windows);
    return result;
}

void VideoSurfaces::tearDownOutput()
{
    for (qsizetype i = m_renderWindows.size() - 1; i >= 0; --i) {
        if (VideoSurfaceWindow *window = m_renderWindows.at(i)) {
            window->hide();
            window->deleteLater();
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
    for (qsizetype i = m_surfaces.size() - 1; i >= 0; --i) {
        if (VideoSurface *surface = m_surfaces.at(i))
            surface->deleteLater();
    }
    m_surfaces.clear();
    m_surfaceNames.clear();
}

QString VideoSurfaces::load(const QJsonObject &object)
{
    const QString result = OrvWidget::load(object);
    tearDownOutput();

    const QJsonValue surfacesValue = object.value(QStringLiteral("surfaces"));
    const QJsonArray surfaces = surfacesValue.toArray();
    if (surfacesValue.isArray()) {
        for (int i = 0; i < surfaces.size(); ++i) {
            if (i > maxSurfaceIndex) {
                qWarning().nospace() << "[VideoSurfaces] load: " << surfaces.size() - i
                                     << " surfaces above index " << maxSurfaceIndex << " ignored";
                break;
            }
            VideoSurface *surface = ensureSurfaceAt(i);
            if (!surface)
                continue;
            const QJsonObject entry = surfaces.at(i).toObject();
            m_surfaceNames[i] = entry.value(QStringLiteral("name")).toString(defaultSurfaceName(i));
            const QList<QPointF> target = pointsFromJson(entry.value(QStringLiteral("mappingPoints")).toArray());
            const QList<QPointF> source = pointsFromJson(entry.value(QStringLiteral("sourceMappingPoints")).toArray());
            if (source.isEmpty() || source.size() != target.size()) {
                if (!target.isEmpty())
                    surface->setMappingPoints(target);
            } else {
                surface->setMapping(source, target, handlesFromJson(entry.value(QStringLiteral("mappingHandles"))));
            }
            surface->setSurfaceTransform(videoTransformFromJson(entry.value(QStringLiteral("surfaceTransform"))));
            surface->setBackgroundColor(
                QColor::fromString(entry.value(QStringLiteral("backgroundColor")).toString(QStringLiteral("#000000"))));
            surface->setAlpha(entry.value(QStringLiteral("alpha")).toDouble(1.0));
            surface->setLayerOrder(entry.value(QStringLiteral("layerOrder")).toInt(0));
        }
    }

    const QList<QScreen *> screens = QGuiApplication::screens();
    // Kept surface indices of a window entry, created as needed; indices
    // above the cap are dropped with a warning.
    const auto indicesOf = [this](const QJsonObject &entry) {
        QList<int> raw;
        const QJsonValue list = entry.value(QStringLiteral("surfaceIndices"));
        if (list.isArray()) {
            for (const QJsonValue &value : list.toArray())
                raw.append(value.toInt(-1));
        } else {
            raw.append(entry.value(QStringLiteral("surfaceIndex")).toInt(-1));
        }
        QList<int> kept;
        for (int index : std::as_const(raw)) {
            if (index < 0)
                continue;
            if (index > maxSurfaceIndex) {
                qWarning().nospace() << "[VideoSurfaces] load: surface index " << index << " above "
                                     << maxSurfaceIndex << " dropped";
                continue;
            }
            ensureSurfaceAt(index);
            kept.append(index);
        }
        return kept;
    };

    const QJsonValue windowsValue = object.value(QStringLiteral("renderWindows"));
    if (windowsValue.isArray()) {
        const QJsonArray windows = windowsValue.toArray();
        for (int i = 0; i < windows.size(); ++i) {
            VideoSurfaceWindow *window = ensureRenderWindowAt(i);
            if (!window)
                continue;
            const QJsonObject entry = windows.at(i).toObject();
            assignWindowSurfaces(window, indicesOf(entry));
            window->setWindowName(entry.value(QStringLiteral("name")).toString());
            window->setWarpVisible(entry.value(QStringLiteral("warpVisible")).toBool(true));
            if (!screens.isEmpty())
                window->setScreen(screens.at(clampedScreen(entry, screens.size())));
            window->setFullscreen(entry.value(QStringLiteral("fullscreen")).toBool(false));
            if (entry.value(QStringLiteral("visible")).toBool(false))
                window->presentWindow();
            else
                window->hide();
            if (entry.value(QStringLiteral("docked")).toBool(false)) {
                dockRenderWindow(i);
                window->hide();
            }
        }
    } else if (surfacesValue.isArray()) {
        // Older shows kept one window's state in each surface.
        for (int u = 0; u < surfaces.size() && u <= maxSurfaceIndex; ++u) {
            const QJsonObject entry = surfaces.at(u).toObject();
            if (!entry.contains(QStringLiteral("visible")) && !entry.contains(QStringLiteral("screenIndex"))
                && !entry.contains(QStringLiteral("fullscreen")))
                continue;
            VideoSurfaceWindow *window = ensureRenderWindowAt(int(m_renderWindows.size()));
            if (!window)
                continue;
            assignWindowSurfaces(window, {u});
            if (!screens.isEmpty())
                window->setScreen(screens.at(clampedScreen(entry, screens.size())));
            window->setFullscreen(entry.value(QStringLiteral("fullscreen")).toBool(false));
            window->setWarpVisible(true);
            if (entry.value(QStringLiteral("visible")).toBool(false))
                window->presentWindow();
            else
                window->hide();
        }
    }

    if (m_surfaces.isEmpty())
        ensureSurfaceAt(0);
    if (m_renderWindows.isEmpty()) {
        // Placed as a new panel places it, so that showing it lands on a screen.
        VideoSurfaceWindow *window = ensureRenderWindowAt(0);
        if (window && !screens.isEmpty())
            window->setScreen(screens.first());
    }
    rebuildSurfaceList();
    rebuildRenderWindowList();
    return result;
}
