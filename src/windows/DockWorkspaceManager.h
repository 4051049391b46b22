#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class DockWorkspaceWindow;
class QAction;
class QDockWidget;
class QEvent;
class QJsonObject;
class QMainWindow;
class QMenu;
class QSettings;
class QWidget;

// One workspace window as saved in a layout.
struct DockWorkspaceSnapshot
{
    QString id;
    QString title;       // the custom title, not the title shown
    QByteArray geometry; // saveGeometry
    QByteArray state;    // saveState version 1
    QStringList docks;   // panel object names, in child order
    QString screen;      // empty when the window has no screen
};

// Knows the main window's dock panels by object name, owns the list of
// workspace windows and moves panels between them and the main window.
class DockWorkspaceManager : public QObject
{
    Q_OBJECT
public:
    DockWorkspaceManager(QMainWindow *mainWindow, QObject *parent);
    ~DockWorkspaceManager() override;

    // Records the panel under its object name and gives it its context menu;
    // a panel whose name is blank is ignored.
    void registerDock(QDockWidget *dock);
    QList<DockWorkspaceWindow *> workspaceWindows() const;
    // The window that holds the panel, null when none does.
    QMainWindow *containerOf(QDockWidget *dock) const;
    DockWorkspaceWindow *workspaceOf(QDockWidget *dock) const;

    // A new workspace with a generated id, 640 by 480, shown.
    DockWorkspaceWindow *createWorkspace();
    // A new workspace window, not shown; null once the main window is gone.
    DockWorkspaceWindow *createWorkspaceWindow(const QString &id);
    // A new workspace at the panel's geometry, holding the panel.
    DockWorkspaceWindow *createWorkspaceAroundDock(QDockWidget *dock);

    void moveDock(QDockWidget *dock, QMainWindow *target, Qt::DockWidgetArea area);
    void moveDockToWorkspace(QDockWidget *dock, QMainWindow *target, Qt::DockWidgetArea area);
    void moveDockToMainWindow(QDockWidget *dock, Qt::DockWidgetArea area);

    // Panels go back to the main window and the window is deleted later;
    // with ask, a window of several panels asks first.
    void closeWorkspace(DockWorkspaceWindow *workspace, bool ask);
    // Every workspace, without a question.
    void closeAllWorkspaces();
    // A blank title gives the numbered title back.
    void setWorkspaceTitle(DockWorkspaceWindow *workspace, const QString &title);

    // The "workspace_layout" object of the show file; restoring answers false
    // when part of it could not be applied, and restores the rest.
    QJsonObject toJson() const;
    bool restoreFromJson(const QJsonObject &layout);
    // What restoreFromJson would not read of layout (the show's section at
    // path): unknown, missing and mistyped keys, one text each.
    static QStringList checkLayoutKeys(const QJsonObject &layout, const QString &path);
    // The same layout under "ui/layout/...".
    void saveToSettings(QSettings &settings) const;
    void restoreFromSettings(const QSettings &settings);
    // At most this many workspaces are restored from a layout; how many the
    // last restore left out.
    static constexpr int MaxRestoredWorkspaces = 64;
    int droppedOnLastRestore() const { return m_droppedOnRestore; }

    // Left when the panel allows the preferred area or allows nothing else.
    static Qt::DockWidgetArea chooseDockArea(const QDockWidget *dock, Qt::DockWidgetArea preferred);
    // Moves a window lying off the named screen, or off every screen, to a
    // visible corner.
    static void keepOnScreen(QWidget *window, const QString &screenName);

signals:
    void workspacesChanged();

protected:
    // Relabels the menus and the numbered titles when the main window's
    // language changes.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct DockMenuEntry
    {
        QPointer<QDockWidget> dock;
        QPointer<QAction> createAction;
        QPointer<QAction> sendBackAction;
        QPointer<QMenu> moveToMenu;
    };

    void requestClose(DockWorkspaceWindow *workspace);
    QString nextWorkspaceId();
    void refreshWorkspaceTitle(DockWorkspaceWindow *workspace);
    void attachDockMenu(QDockWidget *dock);
    static void labelDockMenu(const DockMenuEntry &entry);
    void retranslate();
    void rebuildDockMenus();
    void rebuildDockMenu(const DockMenuEntry &entry);
    QList<QDockWidget *> liveDocks() const;
    static QList<QDockWidget *> dockWidgetsOf(const QMainWindow *window);
    QList<DockWorkspaceSnapshot> snapshotWorkspaces() const;
    void restoreWorkspaces(QList<DockWorkspaceSnapshot> snapshots, bool *ok = nullptr);
    // The menus and listeners follow each change, or once at the end of a
    // batch of them.
    void changed();

    QPointer<QMainWindow> m_mainWindow;
    QList<QPointer<DockWorkspaceWindow>> m_workspaces;
    QHash<QString, QPointer<QDockWidget>> m_docks;
    QStringList m_dockNames; // m_docks' keys in registration order
    QHash<QDockWidget *, DockMenuEntry> m_dockMenus;
    int m_nextWorkspaceNumber = 1;
    int m_batch = 0;
    int m_droppedOnRestore = 0;
};
