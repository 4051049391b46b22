/*
 * Spreads the program's dock panels over the main window and extra workspace windows, and saves
 * and restores that layout as JSON or in QSettings. Panels are registered under their object name,
 * which is also how a saved layout finds them again. Moves go through moveDock, and changes of
 * layout end in changed(), which refills the panels' menus and emits workspacesChanged unless a
 * batch is open. Both restore paths first bring the panels home, then rebuild the workspaces, and
 * apply the main window's own geometry and state last.
 */
#include "windows/DockWorkspaceManager.h"

#include <algorithm>

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QtDebug>

#include "base/SectionKeys.h"
#include "core/WindowDialogs.h"
#include "core/WindowGeometry.h"
#include "windows/DockWorkspaceWindow.h"

namespace {
// Base64 is plain ASCII, so the Latin-1 conversion loses nothing. JSON has no type for raw bytes,
// hence the text form.
QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Characters outside the alphabet are skipped.
QByteArray fromBase64(const QJsonValue &value)
{
    return QByteArray::fromBase64(value.toString().toLatin1());
}

// Index 0 and field "id" give "ui/layout/workspaces/0/id". Saving and restoring both build their
// keys here, so the two stay in step.
QString settingsKey(int index, const char *field)
{
    return QStringLiteral("ui/layout/workspaces/%1/%2").arg(index).arg(QLatin1String(field));
}
} // namespace

DockWorkspaceManager::DockWorkspaceManager(QMainWindow *mainWindow, QObject *parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
{
    // Every widget gets LanguageChange; the menus' actions are no widgets.
    if (mainWindow)
        mainWindow->installEventFilter(this);
}

DockWorkspaceManager::~DockWorkspaceManager() = default;

void DockWorkspaceManager::registerDock(QDockWidget *dock)
{
    // The object name is the key in m_docks and in saved layouts, so a panel without one could not
    // be found again and is not taken on.
    if (!dock || dock->objectName().trimmed().isEmpty())
        return;
    const QString name = dock->objectName();
    // A second panel with a known name replaces the first in m_docks but keeps its place in the
    // order, so the name is listed once.
    if (!m_docks.contains(name))
        m_dockNames.append(name);
    m_docks.insert(name, dock);
    attachDockMenu(dock);
    // A new panel changes no other panel's menu: its own is filled.
    const DockMenuEntry entry = m_dockMenus.value(dock);
    if (entry.dock && entry.createAction && entry.sendBackAction && entry.moveToMenu)
        rebuildDockMenu(entry);
}

QList<DockWorkspaceWindow *> DockWorkspaceManager::workspaceWindows() const
{
    QList<DockWorkspaceWindow *> windows;
    for (const QPointer<DockWorkspaceWindow> &window : m_workspaces) {
        if (window)
            windows.append(window.data());
    }
    return windows;
}

// Finds the window a panel belongs to, whether docked there or merely its child, as a floating
// panel is. The main window is asked first, then the live workspaces; the last resort is a parent
// that is a main window but in neither group, such as a workspace already taken off the list.
QMainWindow *DockWorkspaceManager::containerOf(QDockWidget *dock) const
{
    if (!dock)
        return nullptr;
    const auto holds = [dock](QMainWindow *window) {
        return window->dockWidgetArea(dock) != Qt::NoDockWidgetArea || dock->parentWidget() == window;
    };
    if (m_mainWindow && holds(m_mainWindow))
        return m_mainWindow;
    for (DockWorkspaceWindow *window : workspaceWindows()) {
        if (holds(window))
            return window;
    }
    return qobject_cast<QMainWindow *>(dock->parentWidget());
}

DockWorkspaceWindow *DockWorkspaceManager::workspaceOf(QDockWidget *dock) const
{
    return qobject_cast<DockWorkspaceWindow *>(containerOf(dock));
}

// Takes the preferred area if the panel allows it, else the first allowed one in the order left,
// right, top, bottom. A panel allowing only top and bottom, asked for left, gets top. When nothing
// is allowed, a named preference falls back to left, while no preference gives no area.
Qt::DockWidgetArea DockWorkspaceManager::chooseDockArea(const QDockWidget *dock, Qt::DockWidgetArea preferred)
{
    if (!dock)
        return Qt::LeftDockWidgetArea;
    const Qt::DockWidgetAreas allowed = dock->allowedAreas() & Qt::AllDockWidgetAreas;
    if (preferred != Qt::NoDockWidgetArea && (allowed & preferred) == preferred)
        return preferred;
    if (preferred == Qt::NoDockWidgetArea && allowed == Qt::NoDockWidgetArea)
        return Qt::NoDockWidgetArea;
    for (const Qt::DockWidgetArea area : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea,
                                          Qt::BottomDockWidgetArea}) {
        if (allowed & area)
            return area;
    }
    return Qt::LeftDockWidgetArea;
}

QString DockWorkspaceManager::nextWorkspaceId()
{
    const QList<DockWorkspaceWindow *> windows = workspaceWindows();
    const auto inUse = [&windows](const QString &id) {
        return std::any_of(windows.cbegin(), windows.cend(),
                           [&id](const DockWorkspaceWindow *window) { return window->workspaceId() == id; });
    };
    QString id;
    // The counter only moves forward here, but restored windows bring ids of their own. With the
    // counter at 1 and a restored "workspace_1" open, the first try is taken and "workspace_2" is
    // returned.
    do {
        id = QStringLiteral("workspace_%1").arg(m_nextWorkspaceNumber++);
    } while (inUse(id));
    return id;
}

DockWorkspaceWindow *DockWorkspaceManager::createWorkspaceWindow(const QString &id)
{
    if (!m_mainWindow)
        return nullptr;
    auto *window = new DockWorkspaceWindow(id, m_mainWindow);
    connect(window, &DockWorkspaceWindow::workspaceCloseRequested, this, &DockWorkspaceManager::requestClose,
            Qt::UniqueConnection);
    // The window joins the list before it gets its title, because the default title comes from its
    // position there. The menus are refilled after that, in changed(), and so show the finished
    // title.
    m_workspaces.append(window);
    refreshWorkspaceTitle(window);
    qInfo() << "[DockWorkspace] created" << id;
    changed();
    return window;
}

DockWorkspaceWindow *DockWorkspaceManager::createWorkspace()
{
    DockWorkspaceWindow *window = createWorkspaceWindow(nextWorkspaceId());
    if (!window)
        return nullptr;
    window->resize(640, 480);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

DockWorkspaceWindow *DockWorkspaceManager::createWorkspaceAroundDock(QDockWidget *dock)
{
    if (!dock)
        return nullptr;
    DockWorkspaceWindow *window = createWorkspaceWindow(nextWorkspaceId());
    if (!window)
        return nullptr;
    // Read before the move, which docks the panel and changes its geometry. The menu enables this
    // action only for a floating panel, whose geometry is in screen coordinates.
    window->setGeometry(dock->geometry());
    moveDockToWorkspace(dock, window, Qt::LeftDockWidgetArea);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void DockWorkspaceManager::moveDock(QDockWidget *dock, QMainWindow *target, Qt::DockWidgetArea area)
{
    if (!dock || !target)
        return;
    QMainWindow *current = containerOf(dock);
    // Already at home: the panel is only docked again and shown. Its area is left as it is, and no
    // change is announced.
    if (current == target && dock->parentWidget() == target) {
        if (dock->isFloating())
            dock->setFloating(false);
        dock->show();
        return;
    }
    // Taken out of the old window's layout before it gets a new parent, so that two layouts never
    // hold the same panel. Removing and reparenting both hide it, which is why show() follows
    // below.
    if (current)
        current->removeDockWidget(dock);
    dock->setParent(target);
    target->addDockWidget(chooseDockArea(dock, area), dock);
    if (dock->isFloating())
        dock->setFloating(false);
    dock->show();
    qInfo() << "[DockWorkspace] moved dock" << dock->objectName() << "to" << target->objectName();
    changed();
}

void DockWorkspaceManager::moveDockToWorkspace(QDockWidget *dock, QMainWindow *target, Qt::DockWidgetArea area)
{
    if (!dock || !target)
        return;
    moveDock(dock, target, area);
    // The panel is already inside by now, so a hidden workspace opens with its content in place.
    if (target->isHidden())
        target->show();
    target->raise();
    target->activateWindow();
}

void DockWorkspaceManager::moveDockToMainWindow(QDockWidget *dock, Qt::DockWidgetArea area)
{
    if (m_mainWindow)
        moveDock(dock, m_mainWindow, area);
}

void DockWorkspaceManager::requestClose(DockWorkspaceWindow *workspace)
{
    closeWorkspace(workspace, true);
}

void DockWorkspaceManager::closeWorkspace(DockWorkspaceWindow *workspace, bool ask)
{
    if (!workspace || !m_mainWindow)
        return;
    // Guarded pointers, because the question below runs an event loop in which a panel may be
    // destroyed. The list is also a copy, since each move takes a child away from the workspace.
    QList<QPointer<QDockWidget>> docks;
    for (QDockWidget *dock : dockWidgetsOf(workspace))
        docks.append(dock);
    // With one panel or none there is nothing worth asking and it goes straight back. Any answer
    // but Yes leaves the workspace and its panels as they are.
    if (ask && docks.size() > 1) {
        const QMessageBox::StandardButton answer = WindowDialogs::ask(
            m_mainWindow, QMessageBox::Question, tr("Fermer l'espace de travail"),
            tr("Cet espace contient plusieurs panneaux. Les renvoyer vers la fenêtre principale ?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return;
    }
    for (const QPointer<QDockWidget> &dock : docks) {
        if (!dock)
            continue;
        // The area is read while the workspace still holds the panel, so one docked on the right
        // lands on the right of the main window too. A panel without an area goes left.
        Qt::DockWidgetArea area = workspace->dockWidgetArea(dock);
        if (area == Qt::NoDockWidgetArea)
            area = Qt::LeftDockWidgetArea;
        moveDockToMainWindow(dock, area);
    }
    // Off the list before the others are titled, so they close ranks: when the second of three
    // untitled windows closes, the third becomes "Workspace 2".
    m_workspaces.removeAll(workspace);
    workspace->hide();
    // The request can come from the window's own signal, so it must outlive this call; deletion
    // waits until control is back in the event loop.
    workspace->deleteLater();
    for (DockWorkspaceWindow *window : workspaceWindows())
        refreshWorkspaceTitle(window);
    qInfo() << "[DockWorkspace] closed" << workspace->workspaceId();
    changed();
}

void DockWorkspaceManager::closeAllWorkspaces()
{
    const QList<DockWorkspaceWindow *> windows = workspaceWindows();
    if (windows.isEmpty())
        return;
    // While m_batch is above 0, changed() does nothing, so closing many windows refills the menus
    // and emits the signal once, at the end. The count must be lowered before that final call. It
    // is a counter so that batches can nest.
    ++m_batch;
    for (DockWorkspaceWindow *window : windows)
        closeWorkspace(window, false);
    --m_batch;
    changed();
}

void DockWorkspaceManager::setWorkspaceTitle(DockWorkspaceWindow *workspace, const QString &title)
{
    if (!workspace)
        return;
    workspace->setCustomTitle(title);
    refreshWorkspaceTitle(workspace);
    changed();
}

void DockWorkspaceManager::refreshWorkspaceTitle(DockWorkspaceWindow *workspace)
{
    if (!workspace)
        return;
    // A blank custom title means the numbered one. The number is the position among live windows,
    // counted from 1, and not the number in the id: once "workspace_1" is closed, "workspace_2" is
    // titled "Workspace 1". A window not on the list gets 1.
    const QString custom = workspace->customTitle().trimmed();
    if (!custom.isEmpty()) {
        workspace->setWindowTitle(custom);
        return;
    }
    const qsizetype index = workspaceWindows().indexOf(workspace);
    workspace->setWindowTitle(tr("Workspace %1").arg(index < 0 ? 1 : index + 1));
}

void DockWorkspaceManager::attachDockMenu(QDockWidget *dock)
{
    const auto existing = m_dockMenus.constFind(dock);
    // An entry whose actions are gone belonged to a destroyed panel that had
    // the same address.
    if (existing != m_dockMenus.cend() && existing->createAction)
        return;
    // With this policy Qt builds the context menu from the actions added to the panel below.
    dock->setContextMenuPolicy(Qt::ActionsContextMenu);
    DockMenuEntry entry;
    entry.dock = dock;
    // The actions and the menu are children of the panel and are destroyed with it, which is what
    // the test above relies on to spot a stale entry.
    entry.createAction = new QAction(dock);
    entry.sendBackAction = new QAction(dock);
    entry.moveToMenu = new QMenu(dock);
    labelDockMenu(entry);
    const QPointer<QDockWidget> guarded(dock);
    connect(entry.createAction, &QAction::triggered, this, [this, guarded]() {
        if (guarded)
            createWorkspaceAroundDock(guarded);
    });
    connect(entry.sendBackAction, &QAction::triggered, this, [this, guarded]() {
        if (guarded)
            moveDockToMainWindow(guarded, Qt::LeftDockWidgetArea);
    });
    // Docking or floating a panel changes whether its create action is enabled, so the menus are
    // brought up to date on that signal.
    connect(dock, &QDockWidget::topLevelChanged, this, &DockWorkspaceManager::rebuildDockMenus);
    dock->addAction(entry.createAction);
    dock->addAction(entry.sendBackAction);
    dock->addAction(entry.moveToMenu->menuAction());
    m_dockMenus.insert(dock, entry);
}

void DockWorkspaceManager::labelDockMenu(const DockMenuEntry &entry)
{
    if (entry.createAction)
        entry.createAction->setText(tr("Créer une fenêtre de docks autour de ce panneau"));
    if (entry.sendBackAction)
        entry.sendBackAction->setText(tr("Renvoyer vers la fenêtre principale"));
    if (entry.moveToMenu)
        entry.moveToMenu->setTitle(tr("Déplacer vers"));
}

void DockWorkspaceManager::retranslate()
{
    for (const DockMenuEntry &entry : std::as_const(m_dockMenus))
        labelDockMenu(entry);
    // Titles come before the menus, which copy them: the other way round, "move to" would list the
    // titles of the former language.
    for (DockWorkspaceWindow *window : workspaceWindows())
        refreshWorkspaceTitle(window);
    // Refills "Déplacer vers" with the new titles.
    rebuildDockMenus();
}

bool DockWorkspaceManager::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: while the window is destroyed it is no main window
    // any more, and the guarded pointer must not be read then.
    if (event->type() == QEvent::LanguageChange && watched == m_mainWindow)
        retranslate();
    // The event is only observed: the base class returns false, so the window still handles its
    // own language change.
    return QObject::eventFilter(watched, event);
}

void DockWorkspaceManager::rebuildDockMenus()
{
    for (const DockMenuEntry &entry : std::as_const(m_dockMenus)) {
        if (entry.dock && entry.createAction && entry.sendBackAction && entry.moveToMenu)
            rebuildDockMenu(entry);
    }
}

// Brings one panel's menu up to date. It uses the panel, both actions and the submenu without
// testing them, so callers must have checked that all four still exist.
void DockWorkspaceManager::rebuildDockMenu(const DockMenuEntry &entry)
{
    QDockWidget *dock = entry.dock;
    const QPointer<QDockWidget> guarded(dock);
    entry.createAction->setEnabled(dock->isFloating());
    // Enabled for panels held by a workspace, floating ones included, because containerOf also
    // goes by the parent.
    entry.sendBackAction->setEnabled(workspaceOf(dock) != nullptr);

    QMenu *menu = entry.moveToMenu;
    // Clearing deletes the entries the menu owns, and their connections with them; without it each
    // rebuild would add another set.
    menu->clear();
    connect(menu->addAction(tr("Main window")), &QAction::triggered, this, [this, guarded]() {
        if (guarded)
            moveDockToMainWindow(guarded, Qt::LeftDockWidgetArea);
    });
    const QMainWindow *holder = containerOf(dock);
    for (DockWorkspaceWindow *window : workspaceWindows()) {
        // The window that already holds the panel is no destination and is left out. The main
        // window entry above is added in every case; choosing it for a panel already there just
        // docks and shows it.
        if (window == holder)
            continue;
        // The menu can outlive the workspace it names, so both ends of the move are guarded and
        // checked when the entry is chosen.
        const QPointer<DockWorkspaceWindow> target(window);
        connect(menu->addAction(window->windowTitle()), &QAction::triggered, this, [this, guarded, target]() {
            if (guarded && target)
                moveDockToWorkspace(guarded, target, Qt::LeftDockWidgetArea);
        });
    }
    menu->addSeparator();
    connect(menu->addAction(tr("New dock window")), &QAction::triggered, this, [this, guarded]() {
        if (!guarded)
            return;
        if (DockWorkspaceWindow *window = createWorkspace())
            moveDockToWorkspace(guarded, window, Qt::LeftDockWidgetArea);
    });
}

// Registered panels that still exist, in the order they were registered; names whose panel is gone
// are skipped.
QList<QDockWidget *> DockWorkspaceManager::liveDocks() const
{
    QList<QDockWidget *> docks;
    for (const QString &name : m_dockNames) {
        if (QDockWidget *dock = m_docks.value(name))
            docks.append(dock);
    }
    return docks;
}

QList<QDockWidget *> DockWorkspaceManager::dockWidgetsOf(const QMainWindow *window)
{
    if (!window)
        return {};
    // Panels are direct children of their window, floating ones too, so this finds both kinds
    // without reaching into panels nested deeper.
    return window->findChildren<QDockWidget *>(Qt::FindDirectChildrenOnly);
}

// Makes sure a window can be reached after its geometry was restored. If the named screen is
// connected but the window does not touch it, the window goes 40 pixels in from that screen's
// corner: an area starting at 1920, 0 puts it at 1960, 40. An unknown or blank name skips this
// step.
void DockWorkspaceManager::keepOnScreen(QWidget *window, const QString &screenName)
{
    if (!window)
        return;
    const QString name = screenName.trimmed();
    if (!name.isEmpty()) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (QScreen *screen : screens) {
            if (screen->name() != screenName)
                continue;
            const QRect available = screen->availableGeometry();
            if (!available.intersects(window->frameGeometry()))
                window->move(available.topLeft() + QPoint(40, 40));
            break;
        }
    }
    // Measured again, since the step above may have moved the window. Touching any screen is
    // enough to leave it; only a window outside them all goes to the primary one.
    const QRect frame = window->frameGeometry();
    const QList<QScreen *> screens = QGuiApplication::screens();
    const bool visible = std::any_of(screens.cbegin(), screens.cend(), [&frame](const QScreen *screen) {
        return screen->availableGeometry().intersects(frame);
    });
    if (visible)
        return;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        window->move(primary->availableGeometry().topLeft() + QPoint(40, 40));
}

QList<DockWorkspaceSnapshot> DockWorkspaceManager::snapshotWorkspaces() const
{
    QList<DockWorkspaceSnapshot> snapshots;
    for (DockWorkspaceWindow *window : workspaceWindows()) {
        DockWorkspaceSnapshot snapshot;
        snapshot.id = window->workspaceId();
        snapshot.title = window->customTitle();
        snapshot.geometry = window->saveGeometry();
        // The 1 is a version number that restoreState must be given again; with another value Qt
        // refuses the saved state.
        snapshot.state = window->saveState(1);
        for (const QDockWidget *dock : dockWidgetsOf(window)) {
            // A panel without a name is left out, as restoring looks panels up by name.
            if (!dock->objectName().trimmed().isEmpty())
                snapshot.docks.append(dock->objectName());
        }
        if (const QScreen *screen = window->screen())
            snapshot.screen = screen->name();
        snapshots.append(snapshot);
    }
    return snapshots;
}

void DockWorkspaceManager::changed()
{
    if (m_batch > 0)
        return;
    // The menus first, so that whoever receives the signal finds them already matching the new
    // layout.
    rebuildDockMenus();
    emit workspacesChanged();
}

void DockWorkspaceManager::restoreWorkspaces(QList<DockWorkspaceSnapshot> snapshots, bool *ok)
{
    // A layout cannot open windows without end; the menus are built once.
    m_droppedOnRestore = std::max(0, int(snapshots.size()) - MaxRestoredWorkspaces);
    if (m_droppedOnRestore > 0) {
        qWarning() << "[DockWorkspace]" << m_droppedOnRestore << "workspaces left out: at most"
                   << MaxRestoredWorkspaces << "are restored";
        snapshots = snapshots.mid(0, MaxRestoredWorkspaces);
    }
    ++m_batch;
    // One failure does not stop the rest: it is remembered for the caller, and the remaining
    // workspaces are still built.
    bool restored = true;
    for (const DockWorkspaceSnapshot &snapshot : std::as_const(snapshots)) {
        DockWorkspaceWindow *window = createWorkspaceWindow(snapshot.id);
        if (!window) {
            restored = false;
            continue;
        }
        window->setCustomTitle(snapshot.title);
        refreshWorkspaceTitle(window);
        // The panels move in before restoreState runs, because that call only arranges panels the
        // window already holds, matched by object name. The area used here is provisional. Names
        // that are not registered are skipped.
        for (const QString &name : snapshot.docks) {
            if (QDockWidget *dock = m_docks.value(name))
                moveDockToWorkspace(dock, window, Qt::LeftDockWidgetArea);
        }
        if (!snapshot.geometry.isEmpty() && !WindowGeometry::restore(window, snapshot.geometry))
            restored = false;
        if (!snapshot.state.isEmpty() && !window->restoreState(snapshot.state, 1))
            restored = false;
        // Comes after the geometry, which may date from a screen that is no longer connected.
        keepOnScreen(window, snapshot.screen);
        window->show();
    }
    --m_batch;
    // Numbered titles depend on the whole list, so they are settled once it is complete and before
    // changed() copies them into the menus.
    for (DockWorkspaceWindow *window : workspaceWindows())
        refreshWorkspaceTitle(window);
    changed();
    if (ok)
        *ok = restored;
}

QJsonObject DockWorkspaceManager::toJson() const
{
    if (!m_mainWindow)
        return {};
    QJsonArray workspaces;
    for (const DockWorkspaceSnapshot &snapshot : snapshotWorkspaces()) {
        QJsonObject object;
        object.insert(QStringLiteral("id"), snapshot.id);
        object.insert(QStringLiteral("title"), snapshot.title);
        object.insert(QStringLiteral("geometry"), base64(snapshot.geometry));
        object.insert(QStringLiteral("state"), base64(snapshot.state));
        object.insert(QStringLiteral("docks"), QJsonArray::fromStringList(snapshot.docks));
        object.insert(QStringLiteral("screen"), snapshot.screen);
        workspaces.append(object);
    }
    QJsonObject layout;
    layout.insert(QStringLiteral("version"), 1);
    layout.insert(QStringLiteral("mainGeometry"), base64(m_mainWindow->saveGeometry()));
    layout.insert(QStringLiteral("mainState"), base64(m_mainWindow->saveState(1)));
    layout.insert(QStringLiteral("workspaces"), workspaces);
    return layout;
}

QStringList DockWorkspaceManager::checkLayoutKeys(const QJsonObject &layout, const QString &path)
{
    // The version may be missing, the other three keys may not. The entries inside "workspaces"
    // are not looked at here; restoreFromJson copes with gaps in them by itself.
    SectionKeys keys(path);
    keys.optional(QStringLiteral("version"))
        .required(QStringLiteral("mainGeometry"), SectionKeys::String)
        .required(QStringLiteral("mainState"), SectionKeys::String)
        .required(QStringLiteral("workspaces"), SectionKeys::Array);
    return keys.check(layout);
}

bool DockWorkspaceManager::restoreFromJson(const QJsonObject &layout)
{
    if (!m_mainWindow)
        return false;
    // Starts from a known layout: no workspaces, and the live panels in the main window, including
    // those the saved layout does not mention.
    closeAllWorkspaces();
    for (QDockWidget *dock : liveDocks())
        moveDockToMainWindow(dock, Qt::LeftDockWidgetArea);

    QList<DockWorkspaceSnapshot> snapshots;
    const QJsonArray workspaces = layout.value(QStringLiteral("workspaces")).toArray();
    for (const QJsonValue &value : workspaces) {
        const QJsonObject object = value.toObject();
        DockWorkspaceSnapshot snapshot;
        snapshot.id = object.value(QStringLiteral("id")).toString();
        // A value that is no object reads as an empty one and so has no id either; both are
        // skipped without making the result false.
        if (snapshot.id.trimmed().isEmpty())
            continue;
        snapshot.title = object.value(QStringLiteral("title")).toString();
        snapshot.geometry = fromBase64(object.value(QStringLiteral("geometry")));
        snapshot.state = fromBase64(object.value(QStringLiteral("state")));
        for (const QJsonValue &name : object.value(QStringLiteral("docks")).toArray())
            snapshot.docks.append(name.toString());
        snapshot.screen = object.value(QStringLiteral("screen")).toString();
        snapshots.append(snapshot);
    }
    bool ok = true;
    restoreWorkspaces(snapshots, &ok);

    // The workspaces may have gone with the main window meanwhile.
    if (!m_mainWindow)
        return false;
    // The main window comes last, when the workspaces have taken their panels and its state
    // applies to the ones left. Missing geometry or state is no failure, while data that is
    // present but refused makes the result false.
    const QByteArray geometry = fromBase64(layout.value(QStringLiteral("mainGeometry")));
    if (!geometry.isEmpty() && !WindowGeometry::restore(m_mainWindow, geometry))
        ok = false;
    const QByteArray state = fromBase64(layout.value(QStringLiteral("mainState")));
    if (!state.isEmpty() && !m_mainWindow->restoreState(state, 1))
        ok = false;
    keepOnScreen(m_mainWindow, QString());
    return ok;
}

void DockWorkspaceManager::saveToSettings(QSettings &settings) const
{
    if (!m_mainWindow)
        return;
    const QList<DockWorkspaceSnapshot> snapshots = snapshotWorkspaces();
    settings.setValue(QStringLiteral("ui/layout/version"), 1);
    // QSettings stores byte arrays directly, so unlike toJson this needs no base64.
    settings.setValue(QStringLiteral("ui/layout/main/geometry"), m_mainWindow->saveGeometry());
    settings.setValue(QStringLiteral("ui/layout/main/state"), m_mainWindow->saveState(1));
    // The count limits what is read back: entries beyond it from an earlier, larger layout may
    // stay in the settings but are not restored.
    settings.setValue(QStringLiteral("ui/layout/workspaces/count"), qint64(snapshots.size()));
    for (int i = 0; i < snapshots.size(); ++i) {
        const DockWorkspaceSnapshot &snapshot = snapshots.at(i);
        settings.setValue(settingsKey(i, "id"), snapshot.id);
        settings.setValue(settingsKey(i, "title"), snapshot.title);
        settings.setValue(settingsKey(i, "geometry"), snapshot.geometry);
        settings.setValue(settingsKey(i, "state"), snapshot.state);
        settings.setValue(settingsKey(i, "docks"), snapshot.docks);
        settings.setValue(settingsKey(i, "screen"), snapshot.screen);
    }
}

// Follows the same order as restoreFromJson, but with nothing to report: geometry or state that Qt
// refuses is passed over. Settings without a count read as 0 workspaces, so the panels just gather
// in the main window.
void DockWorkspaceManager::restoreFromSettings(const QSettings &settings)
{
    if (!m_mainWindow)
        return;
    closeAllWorkspaces();
    for (QDockWidget *dock : liveDocks())
        moveDockToMainWindow(dock, Qt::LeftDockWidgetArea);

    QList<DockWorkspaceSnapshot> snapshots;
    const int count = settings.value(QStringLiteral("ui/layout/workspaces/count")).toInt();
    for (int i = 0; i < count; ++i) {
        DockWorkspaceSnapshot snapshot;
        snapshot.id = settings.value(settingsKey(i, "id")).toString();
        if (snapshot.id.trimmed().isEmpty())
            continue;
        snapshot.title = settings.value(settingsKey(i, "title")).toString();
        snapshot.geometry = settings.value(settingsKey(i, "geometry")).toByteArray();
        snapshot.state = settings.value(settingsKey(i, "state")).toByteArray();
        snapshot.docks = settings.value(settingsKey(i, "docks")).toStringList();
        snapshot.screen = settings.value(settingsKey(i, "screen")).toString();
        snapshots.append(snapshot);
    }
    restoreWorkspaces(snapshots);

    // The pointer is tested again, as the main window may have gone while the workspaces were
    // restored.
    if (!m_mainWindow)
        return;
    const QByteArray geometry = settings.value(QStringLiteral("ui/layout/main/geometry")).toByteArray();
    if (!geometry.isEmpty())
        WindowGeometry::restore(m_mainWindow, geometry);
    const QByteArray state = settings.value(QStringLiteral("ui/layout/main/state")).toByteArray();
    if (!state.isEmpty())
        m_mainWindow->restoreState(state, 1);
    keepOnScreen(m_mainWindow, QString());
}
