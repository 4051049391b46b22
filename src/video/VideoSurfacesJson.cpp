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

#include <algorithm>

namespace {

QJsonObject pointToJson(const QPointF &point)
{
    return QJsonObject{{QStringLiteral("x"), point.x()}, {QStringLiteral("y"), point.y()}};
}

// An absent member or a value that is not an object reads as 0, so a broken point becomes (0, 0)
// and still counts as one; the list keeps its length.
QPointF pointFromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    return QPointF(object.value(QStringLiteral("x")).toDouble(0.0), object.value(QStringLiteral("y")).toDouble(0.0));
}

QList<MappingHandle> handlesFromJson(const QJsonArray &array, qsizetype limit)
{
    QList<MappingHandle> handles;
    const qsizetype count = std::min(array.size(), limit);
    handles.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QJsonObject object = array.at(i).toObject();
        handles.append({pointFromJson(object.value(QStringLiteral("incoming"))),
                        pointFromJson(object.value(QStringLiteral("outgoing")))});
    }
    return handles;
}

// The first points of the array, at most limit of them.
QList<QPointF> pointsFromJson(const QJsonArray &array, qsizetype limit)
{
    QList<QPointF> points;
    const qsizetype count = std::min(array.size(), limit);
    points.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        points.append(pointFromJson(array.at(i)));
    return points;
}

QJsonArray handlesToJson(const QList<MappingHandle> &handles)
{
    QJsonArray array;
    for (const MappingHandle &handle : handles)
        array.append(QJsonObject{{QStringLiteral("incoming"), pointToJson(handle.incoming)},
                                 {QStringLiteral("outgoing"), pointToJson(handle.outgoing)}});
    return array;
}

// screens must be at least 1, as std::clamp needs an upper bound that is not below the lower one;
// both callers check for an empty screen list first. A stored 3 with two screens gives 1, and an
// absent index gives 0.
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
    // The leading :: is needed, because inside the class the name finds the member, which takes
    // one argument. Passing the array's own size means no cap here, unlike in load.
    return ::pointsFromJson(array, array.size());
}

// The base class writes into the same object first, and its result is passed on. Surfaces and
// windows that no longer exist get no entry.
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
        // HexRgb leaves out the colour's own alpha; the surface's alpha is stored apart under
        // "alpha".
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
        // Surfaces are stored as rows in the surface list, not as ids, and load turns them back
        // into surfaces with ensureSurfaceAt.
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

// Empties the panel's output before a load. Objects are only marked with deleteLater and live on
// until the event loop runs, so windows and docks are hidden at once and the lists are cleared
// here, which keeps old objects from being found by row. The surfaces go last, after the windows
// and docks that show them.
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

// Rebuilds everything in a fixed order: base class, tear-down, surfaces, windows, then the lists.
// Surfaces come before windows because windows refer to them by row. Without a "renderWindows"
// array, window state is taken from the surface entries instead, and a panel left empty gets one
// surface and one window.
QString VideoSurfaces::load(const QJsonObject &object)
{
    const QString result = OrvWidget::load(object);
    tearDownOutput();

    const QJsonValue surfacesValue = object.value(QStringLiteral("surfaces"));
    const QJsonArray surfaces = surfacesValue.toArray();
    if (surfacesValue.isArray()) {
        for (int i = 0; i < surfaces.size(); ++i) {
            // One warning covers all the rest: i is the number of entries handled so far, so with
            // a cap at index 9 and 12 entries the loop would stop at i = 10 and report 2.
            if (i > maxSurfaceIndex) {
                qWarning().nospace() << "[VideoSurfaces] load: " << surfaces.size() - i
                                     << " surfaces above index " << maxSurfaceIndex << " ignored";
                break;
            }
            VideoSurface *surface = ensureSurfaceAt(i);
            if (!surface)
                continue;
            const QJsonObject entry = surfaces.at(i).toObject();
            // Relies on ensureSurfaceAt having grown the name list to row i along with the
            // surfaces.
            m_surfaceNames[i] = entry.value(QStringLiteral("name")).toString(defaultSurfaceName(i));
            // Lengths are compared as stored; only the first points are read.
            const QJsonArray targetArray = entry.value(QStringLiteral("mappingPoints")).toArray();
            const QJsonArray sourceArray = entry.value(QStringLiteral("sourceMappingPoints")).toArray();
            const QJsonArray handleArray = entry.value(QStringLiteral("mappingHandles")).toArray();
            const qsizetype stored = std::max({targetArray.size(), sourceArray.size(), handleArray.size()});
            if (stored > maxMappingPoints)
                qWarning().nospace() << "[VideoSurfaces] load: surface " << surfaceDisplayName(i) << " has "
                                     << stored << " mapping points, only the first " << maxMappingPoints << " kept";
            const QList<QPointF> target = ::pointsFromJson(targetArray, maxMappingPoints);
            // Without a source list of the same length only the target points are set, and nothing
            // when there are none. With equal lengths, source, target and handles are set
            // together, and the handles must be absent or match as well: 4 target points, 4 source
            // points and no handles are accepted, while 3 handles are not. Comparing stored
            // lengths keeps two lists that differ only beyond the cap from passing as a pair.
            if (sourceArray.isEmpty() || sourceArray.size() != targetArray.size()) {
                if (!target.isEmpty())
                    surface->setMappingPoints(target);
            } else if (handleArray.isEmpty() || handleArray.size() == targetArray.size()) {
                surface->setMapping(::pointsFromJson(sourceArray, maxMappingPoints), target,
                                    handlesFromJson(handleArray, maxMappingPoints));
            }
            // Handles of another length are refused, and the default square stays.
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
            // An element that is not a number becomes -1 and is skipped below, so [0, "a", 2]
            // gives {0, 2}.
            for (const QJsonValue &value : list.toArray())
                raw.append(value.toInt(-1));
        } else {
            // An entry without a list may name a single surface under "surfaceIndex"; if that is
            // absent too, the window gets no surfaces.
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
            // A window may name a row beyond the "surfaces" array; the surface is then created so
            // that the row can be used.
            ensureSurfaceAt(index);
            kept.append(index);
        }
        return kept;
    };

    const QJsonValue windowsValue = object.value(QStringLiteral("renderWindows"));
    if (windowsValue.isArray()) {
        const QJsonArray windows = windowsValue.toArray();
        if (windows.size() > maxRenderWindows)
            qWarning().nospace() << "[VideoSurfaces] load: " << windows.size() << " render windows, only the first "
                                 << maxRenderWindows << " kept";
        for (int i = 0; i < windows.size() && i < maxRenderWindows; ++i) {
            VideoSurfaceWindow *window = ensureRenderWindowAt(i);
            if (!window)
                continue;
            const QJsonObject entry = windows.at(i).toObject();
            // Surfaces, screen and fullscreen state are set before the window is shown, so that it
            // comes up in its stored state and place.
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
                // Docking wins over "visible": a window shown just above is hidden again.
                dockRenderWindow(i);
                window->hide();
            }
        }
    } else if (surfacesValue.isArray()) {
        // Older shows kept one window's state in each surface.
        bool capWarned = false;
        for (int u = 0; u < surfaces.size() && u <= maxSurfaceIndex; ++u) {
            const QJsonObject entry = surfaces.at(u).toObject();
            // An entry with none of the three keys holds no window state and gets no window here.
            if (!entry.contains(QStringLiteral("visible")) && !entry.contains(QStringLiteral("screenIndex"))
                && !entry.contains(QStringLiteral("fullscreen")))
                continue;
            if (m_renderWindows.size() >= maxRenderWindows) {
                // The loop runs on past the cap, so the flag keeps it to one warning.
                if (!capWarned)
                    qWarning().nospace() << "[VideoSurfaces] load: more than " << maxRenderWindows
                                         << " render windows, only the first " << maxRenderWindows << " kept";
                capWarned = true;
                continue;
            }
            // Windows are numbered without gaps, whatever the surface row: if surfaces 0 and 2
            // have window state, windows 0 and 1 show {0} and {2}.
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

    // Sees to at least one surface and one window, also for a show file with neither array or with
    // empty ones.
    if (m_surfaces.isEmpty())
        ensureSurfaceAt(0);
    if (m_renderWindows.isEmpty()) {
        // Placed as a new panel places it, so that showing it lands on a screen.
        VideoSurfaceWindow *window = ensureRenderWindowAt(0);
        if (window && !screens.isEmpty())
            window->setScreen(screens.first());
    }
    // The lists are rebuilt once at the end, when all names and surface assignments are in place.
    rebuildSurfaceList();
    rebuildRenderWindowList();
    return result;
}
