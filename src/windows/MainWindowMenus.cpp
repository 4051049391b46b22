// Actions and menus built in code: managed docks with their View entries,
// the Window menu, the timed Fade All entries, shortcut registration.

#include "windows/MainWindow.h"

#include "core/OrvDockWidget.h"
#include "tracks/Mixer.h"
#include "windows/AboutWindow.h"
#include "windows/DockWorkspaceManager.h"
#include "windows/DockWorkspaceWindow.h"
#include "windows/Ui_MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

QList<QPointer<OrvDockWidget>> MainWindow::managedDocks() const
{
    QList<QPointer<OrvDockWidget>> docks;
    const QList<OrvDockWidget *> found = findChildren<OrvDockWidget *>();
    for (OrvDockWidget *dock : found) {
        if (!docks.contains(dock))
            docks.append(dock);
    }
    return docks;
}

void MainWindow::createConnectAction()
{
    Ui_MainWindow &ui = *m_ui;
    connect(ui.actionSave, &QAction::triggered, this, &MainWindow::save);
    connect(ui.actionQuit, &QAction::triggered, qApp, &QApplication::closeAllWindows);
    connect(ui.actionDeleteCue, &QAction::triggered, this, &MainWindow::deleteCue);
    connect(ui.actionAddStop, &QAction::triggered, this, &MainWindow::addStop);
    connect(ui.actionAddScene, &QAction::triggered, this, &MainWindow::addScene);
    connect(ui.actionDeleteScene, &QAction::triggered, this, &MainWindow::deleteScene);
    connect(ui.actionDefault, &QAction::triggered, this, &MainWindow::applyDefaultStyleSheet);
    connect(ui.actionAboutOrvalis, &QAction::triggered, this, [this]() {
        if (m_aboutWindow) {
            m_aboutWindow->show();
            m_aboutWindow->raise();
        }
    });

    // Timed Fade All entries at the end of the Cue menu.
    const struct
    {
        const char *name;
        const char *text;
        Qt::Key key;
        double ms;
    } fades[] = {
        {"actionFadeAll3s", QT_TR_NOOP("Fade All 3s"), Qt::Key_D, 3000},
        {"actionFadeAll5s", QT_TR_NOOP("Fade All 5s"), Qt::Key_F, 5000},
        {"actionFadeAll10s", QT_TR_NOOP("Fade All 10s"), Qt::Key_G, 10000},
    };
    for (const auto &fade : fades) {
        auto *action = new QAction(tr(fade.text), this);
        action->setObjectName(QString::fromLatin1(fade.name));
        action->setShortcut(QKeySequence(fade.key));
        action->setShortcutContext(Qt::ApplicationShortcut);
        addAction(action);
        if (ui.menuCue)
            ui.menuCue->addAction(action);
        const double ms = fade.ms;
        connect(action, &QAction::triggered, this, [this, ms]() {
            if (Mixer *m = mixer())
                m->fadeAll(ms, 0);
        });
    }
}

void MainWindow::createLightKeyboardActions()
{
    // The Shift-based light keypad keys come with the light shortcuts.
}

void MainWindow::registerShortcutActions()
{
    const QList<QAction *> own = actions();
    const QList<QAction *> all = findChildren<QAction *>();
    for (QAction *action : all) {
        if (!action->shortcut().isEmpty() && !own.contains(action))
            addAction(action);
    }
}

void MainWindow::registerManagedDock(OrvDockWidget *dock)
{
    if (!dock || !m_ui || !m_ui->menuView)
        return;
    if (m_dockWorkspaceManager)
        m_dockWorkspaceManager->registerDock(dock);
    const QString name = QStringLiteral("viewAction_%1").arg(dock->objectName());
    QAction *action = findChild<QAction *>(name);
    if (!action) {
        action = new QAction(dock->windowTitle(), this);
        action->setObjectName(name);
        action->setCheckable(true);
        action->setChecked(dock->isVisible());
        m_ui->menuView->addAction(action);
        connect(dock, &OrvDockWidget::dockIsVisible, action, &QAction::setChecked);
        connect(dock, &OrvDockWidget::needActivTab, this, &MainWindow::setActiveDockTab);
        connect(action, &QAction::triggered, dock, &QWidget::setVisible);
        connect(dock, &QObject::destroyed, action, &QObject::deleteLater);
    }
    connect(dock, &QWidget::windowTitleChanged, action, &QAction::setText, Qt::UniqueConnection);
    rebuildDockTransferMenu();
}

void MainWindow::createViewMenu()
{
    for (const QPointer<OrvDockWidget> &dock : managedDocks()) {
        if (dock)
            registerManagedDock(dock);
    }
}

void MainWindow::createWindowMenu()
{
    if (m_windowMenu) {
        retranslateDynamicMenus();
        rebuildWorkspaceMenu();
        return;
    }
    m_windowMenu = new QMenu(this);
    m_workspaceMenu = new QMenu(m_windowMenu);
    m_dockTransferMenu = new QMenu(m_windowMenu);
    QAction *create = m_windowMenu->addAction(QString());
    connect(create, &QAction::triggered, this, &MainWindow::createDockWorkspaceWindow, Qt::UniqueConnection);
    QAction *restore = m_windowMenu->addAction(QString());
    connect(restore, &QAction::triggered, this, &MainWindow::restoreDefaultDockLayout, Qt::UniqueConnection);
    m_windowMenu->addSeparator();
    m_windowMenu->addMenu(m_dockTransferMenu);
    m_windowMenu->addMenu(m_workspaceMenu);
    if (m_ui && m_ui->menubar) {
        if (m_ui->menuHelp)
            m_ui->menubar->insertMenu(m_ui->menuHelp->menuAction(), m_windowMenu);
        else
            m_ui->menubar->addMenu(m_windowMenu);
    }
    retranslateDynamicMenus();
    rebuildWorkspaceMenu();
    rebuildDockTransferMenu();
}

void MainWindow::rebuildWorkspaceMenu()
{
    if (!m_workspaceMenu || !m_dockWorkspaceManager)
        return;
    m_workspaceMenu->clear();
    connect(m_workspaceMenu->addAction(tr("Main")), &QAction::triggered, this, [this]() {
        show();
        raise();
        activateWindow();
    });
    const QList<DockWorkspaceWindow *> windows = m_dockWorkspaceManager->workspaceWindows();
    for (DockWorkspaceWindow *window : windows) {
        QPointer<DockWorkspaceWindow> guarded(window);
        QMenu *menu = m_workspaceMenu->addMenu(window->windowTitle());
        connect(menu->addAction(tr("Open")), &QAction::triggered, this, [guarded]() {
            if (guarded) {
                guarded->show();
                guarded->raise();
                guarded->activateWindow();
            }
        });
        connect(menu->addAction(tr("Rename")), &QAction::triggered, this, [this, guarded]() {
            Q_UNUSED(guarded);
            // Renaming comes with the workspace commands.
        });
        connect(menu->addAction(tr("Delete")), &QAction::triggered, this, [this, guarded]() {
            deleteDockWorkspaceWindow(guarded);
        });
    }
    rebuildDockTransferMenu();
}

void MainWindow::rebuildDockTransferMenu()
{
    if (!m_dockTransferMenu || !m_dockWorkspaceManager)
        return;
    // Moving panels between windows comes with the workspace commands.
    m_dockTransferMenu->clear();
}

void MainWindow::restoreDefaultDockLayout()
{
    if (!m_dockWorkspaceManager)
        return;
    m_dockWorkspaceManager->closeAllWorkspaces();
    if (!m_defaultGeometry.isEmpty())
        restoreGeometry(m_defaultGeometry);
    if (!m_defaultState.isEmpty())
        restoreState(m_defaultState, 1);
}

void MainWindow::createDockWorkspaceWindow()
{
    if (!m_dockWorkspaceManager)
        return;
    if (DockWorkspaceWindow *window = m_dockWorkspaceManager->createWorkspace()) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_ui && m_ui->tableCue) {
        m_ui->retranslateUi(this);
        retranslateDynamicMenus();
        rebuildWorkspaceMenu();
        rebuildDockTransferMenu();
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (m_midiLearnOverlay && m_midiLearnOverlay->isVisible())
        m_midiLearnOverlay->setGeometry(0, 0, width(), height());
}
