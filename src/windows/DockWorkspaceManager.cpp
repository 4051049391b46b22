#include "windows/DockWorkspaceManager.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/OrvDockWidget.h"
#include "windows/DockWorkspaceWindow.h"

#include <QMainWindow>

DockWorkspaceManager::DockWorkspaceManager(QMainWindow *mainWindow, QObject *parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
{
}

DockWorkspaceManager::~DockWorkspaceManager()
{
    // The windows have no parent: nobody else would delete them.
    const auto windows = workspaceWindows();
    m_workspaces.clear();
    for (DockWorkspaceWindow *window : windows) {
        disconnect(window, nullptr, this, nullptr);
        delete window;
    }
}

void DockWorkspaceManager::registerDock(OrvDockWidget *dock)
{
    if (!dock)
        return;
    const QString name = dock->objectName().trimmed();
    if (name.isEmpty())
        return;
    if (!m_docks.contains(name))
        m_dockNames.append(name);
    m_docks.insert(name, dock);
}

QList<QPointer<OrvDockWidget>> DockWorkspaceManager::registeredDocks() const
{
    QList<QPointer<OrvDockWidget>> docks;
    for (const QString &name : m_dockNames) {
        const QPointer<OrvDockWidget> dock = m_docks.value(name);
        if (dock)
            docks.append(dock);
    }
    return docks;
}

OrvDockWidget *DockWorkspaceManager::dock(const QString &name) const
{
    return m_docks.value(name.trimmed()).data();
}

QList<DockWorkspaceWindow *> DockWorkspaceManager::workspaceWindows() const
{
    QList<DockWorkspaceWindow *> windows;
    for (const auto &window : m_workspaces) {
        if (window)
            windows.append(window.data());
    }
    return windows;
}

DockWorkspaceWindow *DockWorkspaceManager::createWorkspace()
{
    auto *window = new DockWorkspaceWindow(m_nextWorkspaceNumber++);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A window closed by its own close button leaves the list too.
    connect(window, &DockWorkspaceWindow::aboutToBeDestroyed, this, &DockWorkspaceManager::forgetWorkspace);
    m_workspaces.append(window);
    emit workspacesChanged();
    return window;
}

void DockWorkspaceManager::closeWorkspace(DockWorkspaceWindow *workspace, bool ask)
{
    Q_UNUSED(ask)
    if (!workspace || !m_workspaces.contains(workspace))
        return;
    m_workspaces.removeAll(workspace);
    disconnect(workspace, nullptr, this, nullptr);
    workspace->close();
    workspace->deleteLater();
    emit workspacesChanged();
}

void DockWorkspaceManager::closeAllWorkspaces()
{
    const auto windows = workspaceWindows();
    for (DockWorkspaceWindow *window : windows)
        closeWorkspace(window, false);
}

void DockWorkspaceManager::setWorkspaceTitle(DockWorkspaceWindow *workspace, const QString &title)
{
    if (!workspace)
        return;
    workspace->setCustomTitle(title);
    emit workspacesChanged();
}

void DockWorkspaceManager::forgetWorkspace(QObject *window)
{
    const qsizetype before = m_workspaces.size();
    m_workspaces.removeIf([window](const QPointer<DockWorkspaceWindow> &w) {
        return w.isNull() || static_cast<QObject *>(w.data()) == window;
    });
    if (m_workspaces.size() != before)
        emit workspacesChanged();
}

QJsonObject DockWorkspaceManager::toJson() const
{
    // Workspace layout version 1; the windows themselves come with the
    // workspace layout commands.
    QJsonObject layout;
    layout.insert(QStringLiteral("version"), 1);
    layout.insert(QStringLiteral("workspaces"), QJsonArray());
    return layout;
}

bool DockWorkspaceManager::restoreFromJson(const QJsonObject &layout)
{
    return layout.value(QStringLiteral("version")).toInt(1) == 1;
}
