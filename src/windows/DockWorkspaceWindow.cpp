#include "windows/DockWorkspaceWindow.h"

#include <QCoreApplication>

DockWorkspaceWindow::DockWorkspaceWindow(int number, QWidget *parent)
    : QMainWindow(parent)
    , m_number(number)
{
    setObjectName(QStringLiteral("workspace_%1").arg(number));
    setDockOptions(QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    setDockNestingEnabled(true);
    refreshTitle();
}

DockWorkspaceWindow::~DockWorkspaceWindow()
{
    emit aboutToBeDestroyed(this);
}

void DockWorkspaceWindow::setCustomTitle(const QString &title)
{
    m_customTitle = title.trimmed();
    refreshTitle();
}

void DockWorkspaceWindow::refreshTitle()
{
    if (!m_customTitle.isEmpty())
        setWindowTitle(m_customTitle);
    else
        setWindowTitle(QCoreApplication::translate("DockWorkspaceManager", "Workspace %1").arg(m_number));
}
