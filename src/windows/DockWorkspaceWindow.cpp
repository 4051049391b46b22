/*
 * Holds dock panels in a top-level window and announces attaching, detaching and close requests by
 * signal, so that closing is left to the listener.
 */
#include "windows/DockWorkspaceWindow.h"

#include <QCloseEvent>
#include <QDockWidget>

DockWorkspaceWindow::DockWorkspaceWindow(const QString &workspaceId, QWidget *parent)
    : QMainWindow(parent, Qt::Window)
    , m_workspaceId(workspaceId)
{
    setObjectName(workspaceId);
    setDockOptions(QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    setDockNestingEnabled(true);
    // The manager deletes the window.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

DockWorkspaceWindow::~DockWorkspaceWindow() = default;

void DockWorkspaceWindow::setCustomTitle(const QString &title)
{
    m_customTitle = title.trimmed();
}

void DockWorkspaceWindow::attachDock(QDockWidget *dock, Qt::DockWidgetArea area)
{
    if (!dock)
        return;
    addDockWidget(area, dock);
    dock->setFloating(false);
    // removeDockWidget() hides a panel, so one that comes from another window has to be shown
    // again.
    dock->show();
    emit dockAttached(dock);
}

void DockWorkspaceWindow::detachDock(QDockWidget *dock)
{
    if (!dock)
        return;
    removeDockWidget(dock);
    emit dockDetached(dock);
}

void DockWorkspaceWindow::closeEvent(QCloseEvent *event)
{
    emit workspaceCloseRequested(this);
    // The window stays open unless a listener of the signal acts on the request.
    event->ignore();
}
