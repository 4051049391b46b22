#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class DockWorkspaceWindow;
class OrvDockWidget;
class QJsonObject;
class QMainWindow;

// Knows the main window's dock panels by object name and owns the extra
// workspace windows that can hold some of them.
class DockWorkspaceManager : public QObject
{
    Q_OBJECT
public:
    DockWorkspaceManager(QMainWindow *mainWindow, QObject *parent);
    ~DockWorkspaceManager() override;

    // Records the dock under its trimmed object name; a blank name is
    // ignored, a later dock of the same name replaces the earlier one.
    void registerDock(OrvDockWidget *dock);
    // The live registered docks, in the order their names were first seen.
    QList<QPointer<OrvDockWidget>> registeredDocks() const;
    OrvDockWidget *dock(const QString &name) const;

    // The workspace windows still open, in creation order.
    QList<DockWorkspaceWindow *> workspaceWindows() const;
    DockWorkspaceWindow *createWorkspace();
    // Closes and deletes the window; ask is not used yet.
    void closeWorkspace(DockWorkspaceWindow *workspace, bool ask);
    void closeAllWorkspaces();
    // The workspace layout of the show file; restoring answers false when it
    // cannot be applied.
    QJsonObject toJson() const;
    bool restoreFromJson(const QJsonObject &layout);
    void setWorkspaceTitle(DockWorkspaceWindow *workspace, const QString &title);

signals:
    void workspacesChanged();

private:
    void forgetWorkspace(QObject *window);

    QPointer<QMainWindow> m_mainWindow;
    QList<QPointer<DockWorkspaceWindow>> m_workspaces;
    QStringList m_dockNames;
    QHash<QString, QPointer<OrvDockWidget>> m_docks;
    int m_nextWorkspaceNumber = 1;
};
