/*
 * Keeps the indexed list of surfaces, the top-level windows that show them and the docks that
 * mirror those windows. Static calls reach the live registry through s_instance and pass frames,
 * images and opacity on to the surface with the given index, creating it when needed. A window
 * stores surface indices, and names and surface pointers are derived from them again at each
 * assignment. Docks are keyed by their window's position, so removing a window renumbers windows
 * and docks together. Selections are held as ids, which stay valid when positions shift.
 */
#include "video/VideoSurfaces.h"

#include "core/OrvDockWidget.h"
#include "video/Ui_VideoSurfaces.h"
#include "video/VideoRenderDockContent.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceRenderer.h"
#include "video/VideoSurfaceWindow.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QScreen>
#include <QVideoFrame>

QPointer<VideoSurfaces> VideoSurfaces::s_instance;

namespace {

// False, with a warning, for an index above the cap.
bool withinCap(int index, const char *caller)
{
    // The cap itself is still accepted. Negative values pass here too, so callers test for them
    // first, which also refuses them without a warning.
    if (index <= VideoSurfaces::maxSurfaceIndex)
        return true;
    qWarning().nospace() << "[VideoSurfaces] " << caller << ": surface index " << index
                         << " above " << VideoSurfaces::maxSurfaceIndex << " ignored";
    return false;
}

// The application's main window, found by its class so that the video area
// needs none of the window area's headers; null before it exists.
QMainWindow *hostMainWindow()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        // The match is on the class name in the meta-object, so renaming that class would make
        // docking find no host.
        if (widget->inherits("MainWindow"))
            return qobject_cast<QMainWindow *>(widget);
    }
    return nullptr;
}

QString viewActionName(const QString &dockName)
{
    // Builds names such as viewAction_videoRenderDockWidget_2. Lookup and renaming both use it, so
    // they agree on the pattern.
    return QStringLiteral("viewAction_%1").arg(dockName);
}

// The action the main window made for the dock in its View menu, or null.
QAction *viewActionOf(QWidget *dock)
{
    QWidget *host = dock ? dock->parentWidget() : nullptr;
    return host ? host->findChild<QAction *>(viewActionName(dock->objectName()), Qt::FindDirectChildrenOnly)
                : nullptr;
}

} // namespace

VideoSurfaces::VideoSurfaces(QWidget *parent)
    : OrvWidget(parent)
    , m_ui(std::make_unique<Ui_VideoSurfaces>())
{
    m_ui->setupUi(this);
    s_instance = this;
    buildPanel();
    connectPanel();
    // Runs last, so that surface 0 and window 0 exist when the constructor returns.
    refreshSurfaces();
}

VideoSurfaces::~VideoSurfaces()
{
    // A registry created later may have taken over the pointer; it must not be cleared then.
    if (s_instance == this)
        s_instance = nullptr;
    // The panel's widgets outlive this body: none may call back into a
    // registry that is going away.
    const QList<QObject *> children = findChildren<QObject *>();
    for (QObject *child : children)
        QObject::disconnect(child, nullptr, this, nullptr);
    // Render windows have no parent: delete them here.
    const QList<QPointer<VideoSurfaceWindow>> windows = m_renderWindows;
    // The member is emptied before the deletions and the loop works on a copy, so code that runs
    // while a window is torn down finds no half-deleted entries.
    m_renderWindows.clear();
    for (const QPointer<VideoSurfaceWindow> &window : windows) {
        if (window) {
            window->disconnect(this);
            window->hide();
            delete window.data();
        }
    }
    for (const QPointer<OrvDockWidget> &dock : std::as_const(m_renderDocks)) {
        if (dock) {
            dock->hide();
            // Deletion is left to the event loop. Connections to this object are gone by then, so
            // the destroyed handler set in dockRenderWindow does not run on a dead registry.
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
    // Fills the list without gaps, so a surface's position equals its index: with two surfaces
    // present, asking for index 4 creates 2, 3 and 4. The names list grows in step and must keep
    // the same length. The cap checked above bounds how far a single call can grow both.
    while (m_surfaces.size() <= index) {
        const int next = int(m_surfaces.size());
        m_surfaces.append(new VideoSurface(next, this));
        m_surfaceNames.append(defaultSurfaceName(next));
    }
    return m_surfaces.at(index);
}

bool VideoSurfaces::ensureSurface(int index)
{
    // Creates the surface as a side effect; false means there is no registry or the index was
    // refused.
    return surfaceAt(index) != nullptr;
}

VideoSurface *VideoSurfaces::surfaceAt(int index)
{
    if (!s_instance || index < 0 || !withinCap(index, "surfaceAt"))
        return nullptr;
    return s_instance->ensureSurfaceAt(index);
}

// Looks a surface up without creating it. The clear and remove calls use this instead of
// surfaceAt, so that clearing an index nobody has drawn to does not add surfaces up to it. The
// caller's name goes into the warning for an index above the cap.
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
    // The first frame for a new index creates its surface, so senders need no setup call. Frames
    // for a refused index, or sent while no registry exists, are dropped. The other push calls
    // work the same way.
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
    // Like the push calls this creates the surface, so an opacity can be set before the first
    // frame arrives.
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
    // Without a registry nothing is known about visibility, so the targets count as visible; an
    // empty request names no target and does not.
    if (!s_instance)
        return true;
    if (indices.isEmpty())
        return false;
    return s_instance->isAnyTargetVisible(indices);
}

// Returns false when at least one requested surface is assigned somewhere and none of its windows
// or docks is visible. A surface no window shows does not count as hidden: a request for index 3
// alone gives true when no window lists 3. A request for 0 and 3 gives false when the window
// listing 0 is hidden, even though 3 is unassigned.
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
        // A dock keeps no surface indices of its own; they are read from the window at the same
        // position. A dock without such a window is passed over.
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
        // Null entries are left out, so a position in the result matches the surface index as long
        // as the list holds none.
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
    // Trimming decides whether the name is blank; the stored text is returned untouched. An index
    // past the end gets its default name and no surface is created for it.
    if (index < m_surfaceNames.size() && !m_surfaceNames.at(index).trimmed().isEmpty())
        return m_surfaceNames.at(index);
    return defaultSurfaceName(index);
}

int VideoSurfaces::indexOfSurfaceId(const QString &id) const
{
    // An empty id stands for no selection and must not match an entry.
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

// --- Render windows and docks ---

VideoSurfaceWindow *VideoSurfaces::renderWindowAt(int index) const
{
    if (index < 0 || index >= m_renderWindows.size())
        return nullptr;
    return m_renderWindows.at(index);
}

OrvDockWidget *VideoSurfaces::renderDockAt(int index) const
{
    return m_renderDocks.value(index);
}

QString VideoSurfaces::renderDockObjectName(int index)
{
    return QStringLiteral("videoRenderDockWidget_%1").arg(index);
}

// Appends windows until the index exists and returns that one. New windows are neither placed on a
// screen nor shown; that is left to the caller. They have no parent, so the registry deletes them
// in deleteRenderWindow or in its destructor.
VideoSurfaceWindow *VideoSurfaces::ensureRenderWindowAt(int index)
{
    if (index < 0)
        return nullptr;
    while (m_renderWindows.size() <= index) {
        const int n = int(m_renderWindows.size());
        auto *window = new VideoSurfaceWindow(n);
        // Window n starts with surface n, or the last one if there are fewer: window 3 with two
        // surfaces gets min(3, 1) = 1. With no surfaces the lower bound gives 0, and
        // ensureSurfaceAt then creates it.
        const int c = qMax(0, qMin(n, int(m_surfaces.size()) - 1));
        VideoSurface *surface = ensureSurfaceAt(c);
        window->setSurfaceIndices({c});
        window->setSurfaceNames({surfaceDisplayName(c)});
        window->setSurfaces({surface});
        if (window->renderer()) {
            window->setActiveSurface(surface);
            window->setWarpVisible(true);
            window->renderer()->setCurveHandlesVisible(m_curveHandlesVisible);
        }
        // Connected after the initial assignment, so signals raised during that setup do not reach
        // the registry.
        connect(window, &VideoSurfaceWindow::fullscreenChanged, this, &VideoSurfaces::rebuildRenderWindowList);
        connect(window, &VideoSurfaceWindow::surfaceActivated, this, &VideoSurfaces::onRendererSurfaceActivated);
        m_renderWindows.append(window);
    }
    return m_renderWindows.at(index);
}

void VideoSurfaces::assignWindowSurfaces(VideoSurfaceWindow *window, const QList<int> &indices)
{
    if (!window)
        return;
    QStringList names;
    QList<VideoSurface *> surfaces;
    for (int index : indices) {
        names.append(surfaceDisplayName(index));
        surfaces.append(ensureSurfaceAt(index));
    }
    window->setSurfaceIndices(indices);
    window->setSurfaceNames(names);
    window->setSurfaces(surfaces);
    // The first surface becomes the active one, replacing an earlier choice; an empty list gives
    // null.
    window->setActiveSurface(surfaces.value(0));
}

void VideoSurfaces::createRenderWindow()
{
    const int n = int(m_renderWindows.size());
    VideoSurfaceWindow *window = ensureRenderWindowAt(n);
    if (!window)
        return;
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Windows beyond the number of screens share the last one: with two screens, window 3 goes to
    // screen 1. The screen is set before presenting so that the window appears there directly.
    if (!screens.isEmpty())
        window->setScreen(screens.at(qMin(n, int(screens.size()) - 1)));
    window->presentWindow();
    rebuildRenderWindowList();
    selectRenderWindowById(window->id(), true);
}

void VideoSurfaces::deleteRenderWindow(int index)
{
    if (index < 0 || index >= m_renderWindows.size())
        return;
    const QPointer<VideoSurfaceWindow> window = m_renderWindows.at(index);
    // The selection, the current row and the count are read before anything is removed, because
    // the steps below change all three.
    const bool wasSelected = window && window->id() == m_selectedRenderWindowId;
    const int current = m_renderWindowList ? m_renderWindowList->currentRow() : -1;
    const int count = int(m_renderWindows.size());

    m_renderWindows.removeAt(index);
    if (window) {
        window->disconnect(this);
        window->hide();
        window->deleteLater();
    }
    // Must come before the docks are renumbered: afterwards this key would belong to the next
    // window's dock.
    undockRenderWindow(index);
    for (int i = index; i < m_renderWindows.size(); ++i) {
        if (VideoSurfaceWindow *later = m_renderWindows.at(i))
            later->setWindowIndex(i);
    }
    // Keys above the removed one move down by one, matching the window list: after removing window
    // 1, the dock at key 3 belongs to key 2. Building a new hash avoids overwriting entries that
    // have not moved yet.
    QHash<int, QPointer<OrvDockWidget>> docks;
    for (auto it = m_renderDocks.cbegin(); it != m_renderDocks.cend(); ++it) {
        if (it.value())
            docks.insert(it.key() > index ? it.key() - 1 : it.key(), it.value());
    }
    m_renderDocks = docks;

    // Gives the shifted docks the object names and titles of their new positions.
    syncAllRenderDocks();
    rebuildRenderWindowList();
    updateSurfaceSelectionState();

    if (wasSelected) {
        const int row = rowAfterRemoval(current, index, count - 1);
        if (VideoSurfaceWindow *next = renderWindowAt(row)) {
            selectRenderWindowById(next->id(), true);
        } else {
            m_selectedRenderWindowId.clear();
            updateRenderSelectionState();
        }
    }
}

// Picks the row to select after a removal, where rows is the count that remains. With four rows
// and row 1 removed, current row 3 becomes 2. Removing the current row 2 keeps 2, now the
// following entry, and removing the last row 3 falls back to 2. Without a current row the removed
// position is used, limited to the last row; -1 means nothing is left.
int VideoSurfaces::rowAfterRemoval(int current, int removed, int rows)
{
    if (rows <= 0)
        return -1;
    if (current < 0)
        return qMin(removed, rows - 1);
    if (current > removed)
        --current;
    return qBound(0, current, rows - 1);
}

void VideoSurfaces::showSelectedRenderWindow()
{
    VideoSurfaceWindow *window = renderWindowAtCurrentRow();
    if (!window)
        return;
    window->presentWindow();
    // The registry is connected to no signal for plain showing or hiding, so the list is rebuilt
    // by hand here and in hideSelectedRenderWindow.
    rebuildRenderWindowList();
}

void VideoSurfaces::hideSelectedRenderWindow()
{
    VideoSurfaceWindow *window = renderWindowAtCurrentRow();
    if (!window)
        return;
    window->hide();
    rebuildRenderWindowList();
}

void VideoSurfaces::setSelectedRenderWindowFullscreen(bool enabled)
{
    if (videoTextInputHasFocus())
        return;
    VideoSurfaceWindow *window = renderWindowAtCurrentRow();
    if (!window)
        return;
    window->setFullscreen(enabled);
    rebuildRenderWindowList();
}

// Tries the window at the current row, then the application's active window if it is a render
// window, then the single visible one. With two or more visible and no better hint the choice
// would be ambiguous, so nothing happens.
void VideoSurfaces::toggleSelectedRenderWindowFullscreen()
{
    if (videoTextInputHasFocus())
        return;
    VideoSurfaceWindow *target = renderWindowAtCurrentRow();
    if (!target)
        target = qobject_cast<VideoSurfaceWindow *>(QApplication::activeWindow());
    if (!target) {
        VideoSurfaceWindow *onlyVisible = nullptr;
        int visible = 0;
        for (const QPointer<VideoSurfaceWindow> &window : std::as_const(m_renderWindows)) {
            if (window && window->isVisible()) {
                onlyVisible = window;
                ++visible;
            }
        }
        if (visible == 1)
            target = onlyVisible;
    }
    if (!target)
        return;
    target->setFullscreen(!target->fullscreen());
    rebuildRenderWindowList();
    updateRenderSelectionState();
}

void VideoSurfaces::setSelectedRenderWindowWarp(bool enabled)
{
    VideoSurfaceWindow *window = renderWindowAtCurrentRow();
    if (!window)
        return;
    window->setWarpVisible(enabled);
    // The list cannot be null here, because renderWindowAtCurrentRow found a window through it.
    // Rows and window positions are the same numbers, which lets the row serve as the dock key.
    syncRenderDock(m_renderWindowList->currentRow());
}

void VideoSurfaces::setSelectedRenderWindowScreen(int index)
{
    if (videoTextInputHasFocus())
        return;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    VideoSurfaceWindow *window = renderWindowAtCurrentRow();
    if (!window)
        return;
    // Out-of-range choices are clamped: with two screens, 5 selects screen 1 and -1 selects screen
    // 0.
    window->setScreen(screens.at(qBound(0, index, int(screens.size()) - 1)));
    rebuildRenderWindowList();
    updateSurfaceSelectionState();
}

void VideoSurfaces::renameSelectedRenderWindow()
{
    // Works from the selected id and not the current row, so the same window can be found and
    // selected again after the list is rebuilt.
    const int index = indexOfRenderWindowId(m_selectedRenderWindowId);
    VideoSurfaceWindow *window = renderWindowAt(index);
    if (!window || !m_renderNameEdit)
        return;
    window->setWindowName(m_renderNameEdit->text().trimmed());
    rebuildRenderWindowList();
    updateSurfaceSelectionState();
    syncRenderDock(index);
    selectRenderWindowById(m_selectedRenderWindowId, true);
}

void VideoSurfaces::updateSelectedRenderWindowSurfaces(QListWidgetItem *item)
{
    VideoSurfaceWindow *window = renderWindowAtCurrentRow();
    if (!item || !window)
        return;
    // Read before the list is rebuilt below, since the dock sync still needs this row.
    const int row = m_renderWindowList->currentRow();
    bool ok = false;
    const int surface = item->data(Qt::UserRole).toInt(&ok);
    if (!ok)
        return;
    QList<int> indices = window->surfaceIndices();
    if (item->checkState() == Qt::Checked) {
        // An index the registry refuses (above the cap) is not taken.
        if (!indices.contains(surface) && ensureSurfaceAt(surface))
            indices.append(surface);
    } else {
        indices.removeAll(surface);
    }
    QStringList names;
    QList<VideoSurface *> surfaces;
    for (int index : std::as_const(indices)) {
        names.append(surfaceDisplayName(index));
        surfaces.append(ensureSurfaceAt(index));
    }
    window->setSurfaceIndices(indices);
    window->setSurfaceNames(names);
    // Indices and names stay in the order the surfaces were ticked; the pointers handed to the
    // window are sorted by layer.
    window->setSurfaces(sortedByLayer(surfaces));
    VideoSurface *selected = nullptr;
    const int selectedIndex = indexOfSurfaceId(m_selectedSurfaceId);
    // The surface selected in the registry takes precedence; the one just toggled is the fallback
    // when no selection is found.
    if (selectedIndex >= 0)
        selected = m_surfaces.at(selectedIndex);
    else if (surface >= 0)
        selected = ensureSurfaceAt(surface);
    window->setActiveSurface(selected);
    syncRenderDock(row);
    rebuildRenderWindowList();
    selectRenderWindowById(window->id(), true);
}

void VideoSurfaces::setSelectedRenderDocked(bool docked)
{
    VideoSurfaceWindow *window = renderWindowAtCurrentRow();
    if (!window)
        return;
    const int row = m_renderWindowList->currentRow();
    if (docked) {
        if (OrvDockWidget *dock = dockRenderWindow(row)) {
            dock->show();
            dock->raise();
        }
        window->hide();
    } else {
        // Removes the dock without showing the window again; that remains a separate step.
        undockRenderWindow(row);
    }
    rebuildRenderWindowList();
    updateRenderSelectionState();
}

// Returns the dock for a window, bringing an existing one up to date instead of making a second.
// Null means a bad index or no main window to host it. The main window is the dock's parent; the
// registry keeps a guarded pointer to it.
OrvDockWidget *VideoSurfaces::dockRenderWindow(int index)
{
    if (index < 0 || index >= m_renderWindows.size())
        return nullptr;
    if (OrvDockWidget *dock = renderDockAt(index)) {
        syncRenderDock(index);
        return dock;
    }
    QMainWindow *mainWindow = hostMainWindow();
    if (!mainWindow)
        return nullptr;

    auto *dock = new OrvDockWidget(mainWindow);
    dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    dock->setObjectName(renderDockObjectName(index));
    auto *content = new VideoRenderDockContent(dock);
    content->setObjectName(QStringLiteral("%1Content").arg(dock->objectName()));
    dock->setContent(content);

    const QPointer<OrvDockWidget> guard(dock);
    connect(content, &VideoRenderDockContent::surfaceActivated, this, [this, guard](VideoSurface *surface) {
        if (!guard)
            return;
        // The key is looked up when the signal arrives, because deleteRenderWindow may have
        // renumbered the docks since this connection was made. A captured index could name the
        // wrong window.
        for (auto it = m_renderDocks.cbegin(); it != m_renderDocks.cend(); ++it) {
            if (it.value() == guard) {
                if (VideoSurfaceWindow *window = renderWindowAt(it.key()))
                    onRendererSurfaceActivated(window->id(), surface);
                return;
            }
        }
    });
    mainWindow->addDockWidget(Qt::RightDockWidgetArea, dock);
    // Called by name, so the main window's header is not needed here; a failed call gives a
    // warning and the dock is still used. The object name is set earlier because the View-menu
    // action is named after it.
    if (!QMetaObject::invokeMethod(mainWindow, "registerManagedDock", Qt::DirectConnection,
                                   Q_ARG(OrvDockWidget *, dock)))
        qWarning() << "[VideoSurfaces] the main window did not register" << dock->objectName();
    // The guarded entry reads null once the dock is gone: drop it.
    connect(dock, &QObject::destroyed, this, [this]() {
        for (auto it = m_renderDocks.begin(); it != m_renderDocks.end();) {
            if (!it.value())
                it = m_renderDocks.erase(it);
            else
                ++it;
        }
    });
    // Inserted before the sync, which finds the dock through this hash.
    m_renderDocks.insert(index, dock);
    syncRenderDock(index);
    return dock;
}

void VideoSurfaces::undockRenderWindow(int index)
{
    // take removes the entry at once, so the index is free for a new dock while the old one waits
    // for deletion. A missing key yields null and nothing further happens.
    const QPointer<OrvDockWidget> dock = m_renderDocks.take(index);
    if (dock) {
        // Its View-menu action goes with it: a new dock of that name gets
        // its own.
        if (QAction *action = viewActionOf(dock))
            action->setObjectName(QString());
        dock->hide();
        dock->deleteLater();
    }
}

// Copies state one way, from the window to its dock: title, surfaces, active surface and warp
// visibility. The dock is never read back, so a change belongs on the window first, followed by
// this call. It does nothing unless both exist.
void VideoSurfaces::syncRenderDock(int index)
{
    OrvDockWidget *dock = renderDockAt(index);
    VideoSurfaceWindow *window = renderWindowAt(index);
    if (!dock || !window)
        return;
    const QString name = renderDockObjectName(index);
    if (dock->objectName() != name) {
        // The main window's View-menu action is named after the dock.
        if (QAction *action = viewActionOf(dock))
            action->setObjectName(viewActionName(name));
        dock->setObjectName(name);
    }
    dock->setWindowTitle(window->displayTitle());
    auto *content = qobject_cast<VideoRenderDockContent *>(dock->contentWidget());
    if (!content || !content->renderer())
        return;
    const QList<int> indices = window->surfaceIndices();
    QList<VideoSurface *> surfaces;
    for (int surfaceIndex : indices) {
        if (VideoSurface *surface = ensureSurfaceAt(surfaceIndex))
            surfaces.append(surface);
    }
    // Starts with the first surface and switches to the registry's selected one if this window
    // shows it.
    VideoSurface *active = surfaces.value(0);
    const int selected = indexOfSurfaceId(m_selectedSurfaceId);
    if (selected >= 0 && indices.contains(selected))
        active = m_surfaces.at(selected);
    VideoSurfaceRenderer *renderer = content->renderer();
    renderer->setSurfaces(surfaces);
    renderer->setActiveSurface(active);
    renderer->setWarpVisible(window->warpVisible());
    renderer->setCurveHandlesVisible(m_curveHandlesVisible);
}

void VideoSurfaces::syncAllRenderDocks()
{
    const QList<int> keys = m_renderDocks.keys();
    for (int key : keys)
        syncRenderDock(key);
}

void VideoSurfaces::setCurveHandlesVisible(bool visible)
{
    // Stored first, since dock syncs and windows created later read the member.
    m_curveHandlesVisible = visible;
    applyCurveHandleVisibility();
    updateSurfaceSelectionState();
    updateRenderSelectionState();
}

void VideoSurfaces::applyCurveHandleVisibility()
{
    for (const QPointer<VideoSurfaceWindow> &window : std::as_const(m_renderWindows)) {
        if (!window)
            continue;
        if (auto *renderer = window->findChild<VideoSurfaceRenderer *>())
            renderer->setCurveHandlesVisible(m_curveHandlesVisible);
    }
    for (const QPointer<OrvDockWidget> &dock : std::as_const(m_renderDocks)) {
        if (!dock)
            continue;
        if (auto *content = qobject_cast<VideoRenderDockContent *>(dock->contentWidget())) {
            if (content->renderer())
                content->renderer()->setCurveHandlesVisible(m_curveHandlesVisible);
        }
    }
    syncAllRenderDocks();
}

int VideoSurfaces::screenIndexOf(VideoSurfaceWindow *window) const
{
    if (!window || !window->assignedScreen())
        return 0;
    // A screen no longer in the list gives -1, raised here to 0, so 0 can mean the first screen or
    // no known screen.
    return qMax(0, int(QGuiApplication::screens().indexOf(window->assignedScreen())));
}

// Brings registry, windows and panel into agreement, and guarantees a first surface and window.
// Windows that still have a screen keep it; those without one, including any whose screen object
// is gone, are given one by position.
void VideoSurfaces::refreshSurfaces()
{
    if (m_surfaces.isEmpty())
        ensureSurfaceAt(0);
    if (m_renderWindows.isEmpty())
        ensureRenderWindowAt(0);

    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < m_renderWindows.size(); ++i) {
        VideoSurfaceWindow *window = m_renderWindows.at(i);
        if (!window)
            continue;
        if (!screens.isEmpty() && !window->assignedScreen())
            window->setScreen(screens.at(qMin(i, int(screens.size()) - 1)));
        assignWindowSurfaces(window, window->surfaceIndices());
    }

    // Selections that match nothing fall back to the first entry. This precedes the dock sync,
    // which uses the selected surface to choose the active one.
    if (indexOfSurfaceId(m_selectedSurfaceId) < 0 && !m_surfaces.isEmpty() && m_surfaces.at(0))
        m_selectedSurfaceId = m_surfaces.at(0)->id();
    if (indexOfRenderWindowId(m_selectedRenderWindowId) < 0 && !m_renderWindows.isEmpty() && m_renderWindows.at(0))
        m_selectedRenderWindowId = m_renderWindows.at(0)->id();

    syncAllRenderDocks();
    rebuildSurfaceList();
    rebuildRenderWindowList();
    applyCurveHandleVisibility();
}

VideoSurface *VideoSurfaces::surfaceAtCurrentRow() const
{
    // Rows are taken as surface indices, so the list widget must keep the order of m_surfaces.
    const int row = m_surfaceList ? m_surfaceList->currentRow() : -1;
    if (row < 0 || row >= m_surfaces.size())
        return nullptr;
    return m_surfaces.at(row);
}

VideoSurfaceWindow *VideoSurfaces::renderWindowAtCurrentRow() const
{
    return renderWindowAt(m_renderWindowList ? m_renderWindowList->currentRow() : -1);
}

// Orders surfaces from the lowest layer to the highest, and by index within a layer: surface 0 on
// layer 2 with surfaces 1 and 2 on layer 0 gives 1, 2, 0. The list is passed by value, so the
// caller's copy keeps its order. Nulls are removed first because the comparison dereferences both
// sides.
QList<VideoSurface *> VideoSurfaces::sortedByLayer(QList<VideoSurface *> surfaces)
{
    surfaces.removeAll(nullptr);
    std::stable_sort(surfaces.begin(), surfaces.end(), [](const VideoSurface *a, const VideoSurface *b) {
        if (a->layerOrder() != b->layerOrder())
            return a->layerOrder() < b->layerOrder();
        return a->index() < b->index();
    });
    return surfaces;
}
