#pragma once

#include <QMainWindow>
#include <QString>

class QDockWidget;

// An extra top-level window that holds dock panels of the main window. It
// never closes itself: its close button asks the manager to close it.
class DockWorkspaceWindow : public QMainWindow
{
    Q_OBJECT
public:
    DockWorkspaceWindow(const QString &workspaceId, QWidget *parent);
    ~DockWorkspaceWindow() override;

    QString workspaceId() const { return m_workspaceId; }
    QString customTitle() const { return m_customTitle; }
    // Stores the trimmed text; empty means the numbered default title.
    void setCustomTitle(const QString &title);

    void attachDock(QDockWidget *dock, Qt::DockWidgetArea area);
    void detachDock(QDockWidget *dock);

signals:
    void workspaceCloseRequested(DockWorkspaceWindow *workspace);
    void dockAttached(QDockWidget *dock);
    void dockDetached(QDockWidget *dock);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_workspaceId;
    QString m_customTitle;
};
