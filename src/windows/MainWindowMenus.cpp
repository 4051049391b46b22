// Actions and menus built in code: managed docks with their View entries,
// the Window menu, the timed Fade All entries, shortcut registration, and
// the texts of the actions made in code.

#include "windows/MainWindow.h"

#include "core/OrvDockWidget.h"
#include "core/UndoStack.h"
#include "core/WindowDialogs.h"
#include "tracks/Mixer.h"
#include "windows/AboutWindow.h"
#include "windows/DockWorkspaceManager.h"
#include "windows/DockWorkspaceWindow.h"
#include "windows/Shortcuts.h"
#include "windows/Ui_MainWindow.h"
#include "windows/UpdateChecker.h"
#include "windows/keyboards/LightKeyBoard.h"
#include "windows/keyboards/ShiftDigitShortcutFilter.h"

#include <QAction>
#include <QLineEdit>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include <iterator>

namespace {

// Texts of the actions the window makes in code, by object name.
const struct
{
    // Found by retranslateCodeActions among the window's direct children, so it must equal the
    // object name given where the action is made. A name that matches no action is passed over in
    // silence.
    const char *name;
    // The source text, marked for the MainWindow context. The string tools cannot extract text
    // from a variable, so tr() on this pointer finds a translation only because of the mark here.
    const char *text;
} kActionTexts[] = {
    {"actionStopAll", QT_TRANSLATE_NOOP("MainWindow", "Stop All")},
    {"actionGo", QT_TRANSLATE_NOOP("MainWindow", "Go")},
    {"actionGoBack", QT_TRANSLATE_NOOP("MainWindow", "Go Back")},
    {"actionPause", QT_TRANSLATE_NOOP("MainWindow", "Pause")},
    {"actionFadeAll", QT_TRANSLATE_NOOP("MainWindow", "Fade All")},
    {"actionFadeAll3s", QT_TRANSLATE_NOOP("MainWindow", "Fade All 3s")},
    {"actionFadeAll5s", QT_TRANSLATE_NOOP("MainWindow", "Fade All 5s")},
    {"actionFadeAll10s", QT_TRANSLATE_NOOP("MainWindow", "Fade All 10s")},
    {"actionTrackColor", QT_TRANSLATE_NOOP("MainWindow", "Track Color...")},
    {"actionResetTrackColor", QT_TRANSLATE_NOOP("MainWindow", "Reset Track Color")},
    {"actionCheckForUpdates", QT_TRANSLATE_NOOP("MainWindow", "Check for updates")},
};

// The light keypad's application-wide actions.
using LightKeySlot = void (LightKeyBoard::*)();
// One row makes one action: the row "lightKeyboard.digit3" becomes an action reading 3, bound to
// Shift+3, that calls triggerDigit3. The first ten rows must stay the digits 0 to 9 in that order,
// because createLightKeyboardActions hands them to the digit filter by position.
const struct
{
    const char *name;
    const char *text;
    // Parsed by QKeySequence and applied when the action is first made; an action that already
    // exists keeps the shortcut it has.
    const char *sequence;
    // A member function pointer rather than a lambda, because Qt::UniqueConnection can recognise a
    // repeated connection only for member functions.
    LightKeySlot slot;
} kLightKeys[] = {
    {"lightKeyboard.digit0", QT_TRANSLATE_NOOP("MainWindow", "0"), "Shift+0", &LightKeyBoard::triggerDigit0},
    {"lightKeyboard.digit1", QT_TRANSLATE_NOOP("MainWindow", "1"), "Shift+1", &LightKeyBoard::triggerDigit1},
    {"lightKeyboard.digit2", QT_TRANSLATE_NOOP("MainWindow", "2"), "Shift+2", &LightKeyBoard::triggerDigit2},
    {"lightKeyboard.digit3", QT_TRANSLATE_NOOP("MainWindow", "3"), "Shift+3", &LightKeyBoard::triggerDigit3},
    {"lightKeyboard.digit4", QT_TRANSLATE_NOOP("MainWindow", "4"), "Shift+4", &LightKeyBoard::triggerDigit4},
    {"lightKeyboard.digit5", QT_TRANSLATE_NOOP("MainWindow", "5"), "Shift+5", &LightKeyBoard::triggerDigit5},
    {"lightKeyboard.digit6", QT_TRANSLATE_NOOP("MainWindow", "6"), "Shift+6", &LightKeyBoard::triggerDigit6},
    {"lightKeyboard.digit7", QT_TRANSLATE_NOOP("MainWindow", "7"), "Shift+7", &LightKeyBoard::triggerDigit7},
    {"lightKeyboard.digit8", QT_TRANSLATE_NOOP("MainWindow", "8"), "Shift+8", &LightKeyBoard::triggerDigit8},
    {"lightKeyboard.digit9", QT_TRANSLATE_NOOP("MainWindow", "9"), "Shift+9", &LightKeyBoard::triggerDigit9},
    {"lightKeyboard.thru", QT_TRANSLATE_NOOP("MainWindow", "THRU"), "Shift+Tab", &LightKeyBoard::triggerThru},
    {"lightKeyboard.at", QT_TRANSLATE_NOOP("MainWindow", "AT"), "Shift+A", &LightKeyBoard::triggerAt},
    {"lightKeyboard.atFull", QT_TRANSLATE_NOOP("MainWindow", "AT FULL"), "Shift+I", &LightKeyBoard::triggerAtFull},
    {"lightKeyboard.atZero", QT_TRANSLATE_NOOP("MainWindow", "AT 0"), "Shift+O", &LightKeyBoard::triggerAtZero},
    {"lightKeyboard.please", QT_TRANSLATE_NOOP("MainWindow", "PLEASE"), "Shift+Return", &LightKeyBoard::triggerPlease},
    {"lightKeyboard.backspace", QT_TRANSLATE_NOOP("MainWindow", "BACKSPACE"), "Shift+Backspace",
     &LightKeyBoard::triggerBackspace},
    {"lightKeyboard.clear", QT_TRANSLATE_NOOP("MainWindow", "CLEAR"), "Shift+Escape", &LightKeyBoard::triggerClear},
    {"lightKeyboard.red", QT_TRANSLATE_NOOP("MainWindow", "RED"), "Shift+R", &LightKeyBoard::triggerRed},
    {"lightKeyboard.green", QT_TRANSLATE_NOOP("MainWindow", "GREEN"), "Shift+G", &LightKeyBoard::triggerGreen},
    {"lightKeyboard.blue", QT_TRANSLATE_NOOP("MainWindow", "BLUE"), "Shift+B", &LightKeyBoard::triggerBlue},
    {"lightKeyboard.white", QT_TRANSLATE_NOOP("MainWindow", "WHITE"), "Shift+W", &LightKeyBoard::triggerWhite},
    {"lightKeyboard.uv", QT_TRANSLATE_NOOP("MainWindow", "UV"), "Shift+U", &LightKeyBoard::triggerUv},
    {"lightKeyboard.amber", QT_TRANSLATE_NOOP("MainWindow", "AMBER"), "Shift+M", &LightKeyBoard::triggerAmber},
    {"lightKeyboard.pan", QT_TRANSLATE_NOOP("MainWindow", "PAN"), "Shift+P", &LightKeyBoard::triggerPan},
    {"lightKeyboard.tilt", QT_TRANSLATE_NOOP("MainWindow", "TILT"), "Shift+T", &LightKeyBoard::triggerTilt},
    {"lightKeyboard.dimmer", QT_TRANSLATE_NOOP("MainWindow", "DIMMER"), "Shift+D", &LightKeyBoard::triggerDimmer},
    {"lightKeyboard.strobe", QT_TRANSLATE_NOOP("MainWindow", "STROBE"), "Shift+S", &LightKeyBoard::triggerStrobe},
    {"lightKeyboard.zoom", QT_TRANSLATE_NOOP("MainWindow", "ZOOM"), "Shift+Z", &LightKeyBoard::triggerZoom},
    {"lightKeyboard.focus", QT_TRANSLATE_NOOP("MainWindow", "FOCUS"), "Shift+F", &LightKeyBoard::triggerFocus},
};

// A menu entry named after a panel or a workspace keeps its title.
void followTitle(QAction *entry, QWidget *owner)
{
    // The signal reports later changes only, so callers give the entry its present title
    // themselves. Qt drops the connection when either object is destroyed, so entries thrown away
    // by a rebuild leave nothing behind on the panel or workspace.
    QObject::connect(owner, &QWidget::windowTitleChanged, entry, &QAction::setText);
}

} // namespace

// Searches the whole child tree of the window, not just its direct children, and hands the panels
// out as guarded pointers. A panel destroyed while a caller or a menu closure still holds the list
// reads as null, so callers that keep one must test it before use.
QList<QPointer<OrvDockWidget>> MainWindow::managedDocks() const
{
    QList<QPointer<OrvDockWidget>> docks;
    const QList<OrvDockWidget *> found = findChildren<OrvDockWidget *>();
    for (OrvDockWidget *dock : found) {
        // Keeps one entry per panel, in the order of the search.
        if (!docks.contains(dock))
            docks.append(dock);
    }
    return docks;
}

// Wires the designer's actions to their handlers and builds the ones that exist only in code. It
// must run once per window: the connections are plain ones and the new actions are not looked up
// first, so a second run would double both. Actions made here start without text;
// retranslateCodeActions supplies it later by object name.
void MainWindow::createConnectAction()
{
    Ui_MainWindow &ui = *m_ui;
    // New and Open replace the open show: asked first, as at close.
    connect(ui.actionNew, &QAction::triggered, this, [this]() {
        // A refusal leaves the open show untouched, since newProject is then not reached.
        if (mayReplaceShow())
            newProject();
    });
    connect(ui.actionSave, &QAction::triggered, this, &MainWindow::save);
    connect(ui.actionSave_as, &QAction::triggered, this, [this]() { saveAs(); });
    connect(ui.actionSave_template, &QAction::triggered, this, [this]() { saveTemplate(); });
    connect(ui.actionLoad, &QAction::triggered, this, [this]() {
        if (mayReplaceShow())
            load();
    });
    connect(ui.actionSave_and_build, &QAction::triggered, this, &MainWindow::saveAndBuild);
    connect(ui.actionPartial_Load, &QAction::triggered, this, &MainWindow::partialLoad);
    connect(ui.actionExport_ASCII, &QAction::triggered, this, &MainWindow::exportAscii);
    connect(ui.actionImport_ASCII, &QAction::triggered, this, &MainWindow::importAscii);
    // The main window asks once and closes every other window, workspaces
    // included (which refuse a close of their own).
    connect(ui.actionQuit, &QAction::triggered, this, &QWidget::close);
    connect(ui.actionRename, &QAction::triggered, this, [this]() { setRenameMode(true); });
    connect(ui.actionCut, &QAction::triggered, this, &MainWindow::cut);
    connect(ui.actionCopy, &QAction::triggered, this, &MainWindow::copy);
    connect(ui.actionPaste, &QAction::triggered, this, &MainWindow::paste);

    // Undo and Redo follow the shared stack's next command.
    if (const QSharedPointer<UndoStack> stack = sharedUndoStack()) {
        // Parented directly to the window because labelUndoActions looks for it among the direct
        // children, by the object name set next.
        auto *undo = new QAction(this);
        undo->setObjectName(QStringLiteral("actionStackUndo"));
        undo->setShortcut(QKeySequence::Undo);
        // The stack signals changes only, so the starting state has to be read once here;
        // otherwise the entry would stay enabled over an empty stack until the first command.
        undo->setEnabled(stack->canUndo());
        connect(stack.data(), &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
        // Both text signals lead to the same method, which reads the texts from the stack again,
        // so the string carried by the signal is not needed.
        connect(stack.data(), &QUndoStack::undoTextChanged, this, &MainWindow::labelUndoActions);
        connect(undo, &QAction::triggered, stack.data(), &QUndoStack::undo);
        auto *redo = new QAction(this);
        redo->setObjectName(QStringLiteral("actionStackRedo"));
        redo->setShortcut(QKeySequence::Redo);
        redo->setEnabled(stack->canRedo());
        connect(stack.data(), &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
        connect(stack.data(), &QUndoStack::redoTextChanged, this, &MainWindow::labelUndoActions);
        connect(redo, &QAction::triggered, stack.data(), &QUndoStack::redo);
        // Both are inserted before Cut, so the second one lands behind the first: Undo, Redo, Cut.
        ui.menuEdition->insertAction(ui.actionCut, undo);
        ui.menuEdition->insertAction(ui.actionCut, redo);
    }

    connect(ui.actionAddAudioTrack, &QAction::triggered, this, &MainWindow::addAudioTrack);
    connect(ui.actionAddLightTrack, &QAction::triggered, this, &MainWindow::addLightTrack);
    connect(ui.actionAddVideoTrack, &QAction::triggered, this, &MainWindow::addVideoTrack);
    connect(ui.actionAddAutomationTrack, &QAction::triggered, this, &MainWindow::addAutomTrack);
    connect(ui.actionAddLightFxTrack, &QAction::triggered, this, &MainWindow::addLightFxTrack);
    connect(ui.actionDelete_Track, &QAction::triggered, this, &MainWindow::deleteTrack);

    auto *trackColor = new QAction(this);
    // The same name stands in kActionTexts; the two have to change together or the entry loses its
    // text.
    trackColor->setObjectName(QStringLiteral("actionTrackColor"));
    connect(trackColor, &QAction::triggered, this, &MainWindow::chooseTrackColor);
    ui.menuTrack->addAction(trackColor);
    auto *resetColor = new QAction(this);
    resetColor->setObjectName(QStringLiteral("actionResetTrackColor"));
    connect(resetColor, &QAction::triggered, this, &MainWindow::resetTrackColor);
    ui.menuTrack->addAction(resetColor);

    connect(ui.actionDeleteCue, &QAction::triggered, this, &MainWindow::deleteCue);
    connect(ui.actionAddStop, &QAction::triggered, this, &MainWindow::addStop);
    connect(ui.actionAddScene, &QAction::triggered, this, &MainWindow::addScene);
    connect(ui.actionDeleteScene, &QAction::triggered, this, &MainWindow::deleteScene);
    connect(ui.actionStoreCue, &QAction::triggered, this, &MainWindow::storeCue);
    connect(ui.actionUpdateCue, &QAction::triggered, this, &MainWindow::updateCue);
    connect(ui.actionDefault, &QAction::triggered, this, &MainWindow::applyDefaultStyleSheet);

    // Timed Fade All entries at the end of the Cue menu.
    const struct
    {
        const char *name;
        Qt::Key key;
        double ms;
    } fades[] = {
        {"actionFadeAll3s", Qt::Key_D, 3000},
        {"actionFadeAll5s", Qt::Key_F, 5000},
        {"actionFadeAll10s", Qt::Key_G, 10000},
    };
    // Each entry fades over its own time: the first one binds the plain D key and calls
    // fadeAll(3000, 0), a fade of three seconds.
    for (const auto &fade : fades) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(fade.name));
        action->setShortcut(QKeySequence(fade.key));
        // Application-wide, so the key also works while another window of the program, such as a
        // dock workspace, has the focus.
        action->setShortcutContext(Qt::ApplicationShortcut);
        // A shortcut works only for an action attached to a widget. Adding it to the window keeps
        // the key alive even when there is no Cue menu to hold the entry.
        addAction(action);
        if (ui.menuCue)
            ui.menuCue->addAction(action);
        // Copied out of the table so that the closure owns its number; the table is local and gone
        // by the time the key is pressed.
        const double ms = fade.ms;
        connect(action, &QAction::triggered, this, [this, ms]() {
            // The mixer is asked for at the moment of the key press, and without one the entry
            // does nothing.
            if (Mixer *m = mixer())
                m->fadeAll(ms, 0);
        });
    }

    auto *check = new QAction(this);
    check->setObjectName(QStringLiteral("actionCheckForUpdates"));
    connect(check, &QAction::triggered, this, [this]() {
        if (m_updateChecker)
            m_updateChecker->checkForUpdates(false);
    });
    // Both insertions go in front of About, which gives the order: check for updates, separator,
    // About.
    ui.menuHelp->insertAction(ui.actionAboutOrvalis, check);
    ui.menuHelp->insertSeparator(ui.actionAboutOrvalis);

    connect(ui.actionAboutOrvalis, &QAction::triggered, this, [this]() {
        // Built on the first request and kept for the next ones. The window is its parent as well
        // as its holder: the shared pointer goes first, with the window's members, and a deleted
        // child takes itself off its parent's list, so it is not deleted twice.
        if (!m_aboutWindow)
            m_aboutWindow = std::shared_ptr<AboutWindow>(new AboutWindow(this), [](AboutWindow *w) { delete w; });
        m_aboutWindow->show();
    });
}

// Covers actions at any depth below the window, including the entries that stand for submenus and
// separators, so callers have to filter for what they need.
QList<QAction *> MainWindow::allActions() const
{
    return findChildren<QAction *>();
}

// Returns the action of that name or makes it. An existing one comes back exactly as it is, so a
// shortcut changed since then survives another call, and the text and keys passed in are ignored.
QAction *MainWindow::ensureLightKeyboardAction(const QString &objectName, const QString &text,
                                               const QKeySequence &keys)
{
    if (QAction *existing = findChild<QAction *>(objectName))
        return existing;
    auto *action = new QAction(text, this);
    action->setObjectName(objectName);
    action->setShortcut(keys);
    // With the window as the holding widget, added below, this lets the keypad's keys work from
    // the program's other windows too.
    action->setShortcutContext(Qt::ApplicationShortcut);
    action->setProperty("shortcutCategory", QStringLiteral("Light Keyboard"));
    addAction(action);
    return action;
}

// Makes the keypad's actions from kLightKeys and may be called again: the actions are reused by
// name and the connections are unique. Without a keypad there is no receiver, so nothing is made
// and the digit filter keeps what it had.
void MainWindow::createLightKeyboardActions()
{
    LightKeyBoard *keys = lightKeyBoard();
    if (!keys)
        return;
    QList<QAction *> digits;
    for (const auto &row : kLightKeys) {
        QAction *action = ensureLightKeyboardAction(QString::fromLatin1(row.name), tr(row.text),
                                                    QKeySequence(QString::fromLatin1(row.sequence)));
        connect(action, &QAction::triggered, keys, row.slot, Qt::UniqueConnection);
        // Stops after the first ten rows, which puts digit 0 at index 0 and digit 9 at index 9;
        // the rows from THRU on are left out.
        if (digits.size() < 10)
            digits.append(action);
    }
    if (m_digitFilter)
        m_digitFilter->setDigitActions(digits);
}

// Gives the actions made in code their texts in the current language. It can run before some of
// them exist, because a missing one is skipped, but it has to run again after they are made.
void MainWindow::retranslateCodeActions()
{
    const auto relabel = [this](const char *name, const char *text) {
        // Direct children only, so a like-named action inside another widget below the window is
        // not relabelled by mistake.
        if (QAction *action = findChild<QAction *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
            action->setText(tr(text));
    };
    for (const auto &entry : kActionTexts)
        relabel(entry.name, entry.text);
    for (const auto &key : kLightKeys)
        relabel(key.name, key.text);
    // These two are not in the table because their text depends on the next command of the stack.
    labelUndoActions();
    if (m_oscCmdDock)
        m_oscCmdDock->setWindowTitle(tr("OSC Cmd"));
}

// Rebuilds both labels from the stack. With a next command called "Move cue" the entry reads "Undo
// Move cue"; with no command, or one without a text, it reads plain "Undo". Without a shared stack
// the two actions were not made, and there is nothing to label.
void MainWindow::labelUndoActions()
{
    const QSharedPointer<UndoStack> stack = sharedUndoStack();
    if (!stack)
        return;
    if (QAction *undo = findChild<QAction *>(QStringLiteral("actionStackUndo"), Qt::FindDirectChildrenOnly)) {
        const QString command = stack->undoText();
        undo->setText(command.isEmpty() ? tr("Undo") : tr("Undo %1").arg(command));
    }
    if (QAction *redo = findChild<QAction *>(QStringLiteral("actionStackRedo"), Qt::FindDirectChildrenOnly)) {
        const QString command = stack->redoText();
        redo->setText(command.isEmpty() ? tr("Redo") : tr("Redo %1").arg(command));
    }
}

// Attaches to the window the actions that have a shortcut but sit only in a menu or another
// widget, so that their keys work from the window itself. Run it after the actions and their
// shortcuts are set; one that receives its first shortcut later is not picked up until the next
// call.
void MainWindow::registerShortcutActions()
{
    const QList<QAction *> own = actions();
    const QList<QAction *> all = allActions();
    for (QAction *action : all) {
        if (!action->shortcut().isEmpty() && !own.contains(action))
            addAction(action);
    }
}

// The entry for a single panel added later. The transfer menu is rebuilt only if the panel was
// accepted; createViewMenu calls addManagedDock directly instead, to rebuild once after the whole
// loop and not once per panel.
void MainWindow::registerManagedDock(OrvDockWidget *dock)
{
    if (addManagedDock(dock))
        rebuildDockTransferMenu();
}

// Registers the panel with the workspace manager and gives it a checkable View entry. Returns
// false, with nothing done, when the panel or the View menu is missing. Calling it again for the
// same panel finds the entry by name and adds no second one.
bool MainWindow::addManagedDock(OrvDockWidget *dock)
{
    if (!dock || !m_ui || !m_ui->menuView)
        return false;
    if (m_dockWorkspaceManager)
        m_dockWorkspaceManager->registerDock(dock);
    // The name is the key to the entry, so panels need distinct object names: a panel named
    // "mixer" gets "viewAction_mixer".
    const QString name = QStringLiteral("viewAction_%1").arg(dock->objectName());
    QAction *action = findChild<QAction *>(name);
    if (!action) {
        action = new QAction(dock->windowTitle(), this);
        action->setObjectName(name);
        action->setCheckable(true);
        action->setChecked(dock->isVisible());
        m_ui->menuView->addAction(action);
        // The two directions do not chase each other: setChecked raises toggled but not triggered,
        // and only triggered shows or hides the panel.
        connect(dock, &OrvDockWidget::dockIsVisible, action, &QAction::setChecked);
        connect(dock, &OrvDockWidget::needActivTab, this, &MainWindow::setActiveDockTab);
        connect(action, &QAction::triggered, dock, &QWidget::setVisible);
        // The entry belongs to the window, so without this it would outlive its panel in the View
        // menu.
        connect(dock, &QObject::destroyed, action, &QObject::deleteLater);
    }
    // Outside the block above so that an entry found by name is tied to the title as well; the
    // unique connection makes repeated calls harmless.
    connect(dock, &QWidget::windowTitleChanged, action, &QAction::setText, Qt::UniqueConnection);
    return true;
}

void MainWindow::createViewMenu()
{
    // The panel menu once, with every panel in it.
    for (const QPointer<OrvDockWidget> &dock : managedDocks())
        addManagedDock(dock);
    // Once for all panels, after the loop, since each rebuild walks over every panel again.
    rebuildDockTransferMenu();
}

// Builds the Window menu once. A later call keeps the menu objects and only renews their texts and
// the lists of workspaces and panels, so the menu bar does not receive a second Window menu.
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
    // The entries are made without text; the labelling step at the end fills them in, and the same
    // step serves a change of language.
    QAction *create = m_windowMenu->addAction(QString());
    connect(create, &QAction::triggered, this, &MainWindow::createDockWorkspaceWindow, Qt::UniqueConnection);
    QAction *restore = m_windowMenu->addAction(QString());
    connect(restore, &QAction::triggered, this, &MainWindow::restoreDefaultDockLayout, Qt::UniqueConnection);
    m_windowMenu->addSeparator();
    m_windowMenu->addMenu(m_dockTransferMenu);
    m_windowMenu->addMenu(m_workspaceMenu);
    if (m_ui && m_ui->menubar) {
        // Placed in front of Help so that Help stays last; without a Help menu it simply goes to
        // the end.
        if (m_ui->menuHelp)
            m_ui->menubar->insertMenu(m_ui->menuHelp->menuAction(), m_windowMenu);
        else
            m_ui->menubar->addMenu(m_windowMenu);
    }
    retranslateDynamicMenus();
    rebuildWorkspaceMenu();
    rebuildDockTransferMenu();
}

namespace {

// clear() leaves the submenus alive (their entries belong to them): they go
// too, later, since the rebuild may run from one of their actions.
void clearWithSubmenus(QMenu *menu)
{
    // The list is taken before the menu is cleared. Direct children are enough, since deeper
    // submenus are deleted with their parents.
    const QList<QMenu *> submenus = menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
    menu->clear();
    for (QMenu *submenu : submenus)
        submenu->deleteLater();
}

} // namespace

// Makes the list anew from the manager's workspaces: one entry for the main window, then a submenu
// per workspace. Does nothing until both the menu and the manager exist.
void MainWindow::rebuildWorkspaceMenu()
{
    if (!m_workspaceMenu || !m_dockWorkspaceManager)
        return;
    clearWithSubmenus(m_workspaceMenu);
    // The only entry without a submenu, which is how labelWorkspaceMenu recognises it.
    connect(m_workspaceMenu->addAction(QString()), &QAction::triggered, this, [this]() {
        show();
        raise();
        activateWindow();
    });
    const QList<DockWorkspaceWindow *> windows = m_dockWorkspaceManager->workspaceWindows();
    for (DockWorkspaceWindow *window : windows) {
        // The closures outlive this loop and the workspace can be destroyed before the menu is
        // rebuilt, so they hold a guarded pointer and not the bare one.
        QPointer<DockWorkspaceWindow> guarded(window);
        QMenu *menu = m_workspaceMenu->addMenu(window->windowTitle());
        followTitle(menu->menuAction(), window);
        // The three entries are added as open, rename, delete. labelWorkspaceMenu names them by
        // position, so a change of order here needs the same change in its list.
        connect(menu->addAction(QString()), &QAction::triggered, this, [guarded]() {
            if (guarded) {
                guarded->show();
                guarded->raise();
                guarded->activateWindow();
            }
        });
        connect(menu->addAction(QString()), &QAction::triggered, this, [this, guarded]() {
            renameDockWorkspaceWindow(guarded);
        });
        connect(menu->addAction(QString()), &QAction::triggered, this, [this, guarded]() {
            deleteDockWorkspaceWindow(guarded);
        });
    }
    labelWorkspaceMenu();
    // The transfer menu offers the workspaces as targets, so it goes stale whenever this list
    // changes.
    rebuildDockTransferMenu();
}

// Main, then one submenu per workspace (titled after it) to open, rename or
// delete it.
void MainWindow::labelWorkspaceMenu()
{
    if (!m_workspaceMenu)
        return;
    // In the order in which rebuildWorkspaceMenu adds the entries. The marks let the texts be
    // extracted, because tr() further down sees only a pointer.
    const char *const commands[] = {QT_TR_NOOP("Open"), QT_TR_NOOP("Rename"), QT_TR_NOOP("Delete")};
    const QList<QAction *> entries = m_workspaceMenu->actions();
    for (QAction *entry : entries) {
        if (!entry->menu()) {
            entry->setText(tr("Main"));
            continue;
        }
        const QList<QAction *> items = entry->menu()->actions();
        // Bounded by both lists, so an extra entry keeps its text and a missing one is not
        // touched.
        for (int i = 0; i < items.size() && i < int(std::size(commands)); ++i)
            items.at(i)->setText(tr(commands[i]));
    }
}

// Makes one submenu per panel with the places it can move to. It depends on the panels and the
// workspaces alike, so it has to run after a change to either; without the menu or the manager it
// does nothing.
void MainWindow::rebuildDockTransferMenu()
{
    if (!m_dockTransferMenu || !m_dockWorkspaceManager)
        return;
    clearWithSubmenus(m_dockTransferMenu);
    const QList<DockWorkspaceWindow *> windows = m_dockWorkspaceManager->workspaceWindows();
    for (const QPointer<OrvDockWidget> &dock : managedDocks()) {
        if (!dock)
            continue;
        QMenu *menu = m_dockTransferMenu->addMenu(dock->windowTitle());
        followTitle(menu->menuAction(), dock);
        // Holds its own guarded copy of the panel pointer, and tests the manager as well, because
        // the click can come long after the menu was built.
        connect(menu->addAction(QString()), &QAction::triggered, this, [this, dock]() {
            if (!dock || !m_dockWorkspaceManager)
                return;
            // Moved first, then shown and raised, so that the tab made active is the one in the
            // main window.
            m_dockWorkspaceManager->moveDockToMainWindow(dock, Qt::LeftDockWidgetArea);
            dock->show();
            dock->raise();
            setActiveDockTab(dock);
        });
        for (DockWorkspaceWindow *window : windows) {
            const QPointer<DockWorkspaceWindow> target(window);
            QAction *move = menu->addAction(window->windowTitle());
            followTitle(move, window);
            connect(move, &QAction::triggered, this, [this, dock, target]() {
                if (dock && target && m_dockWorkspaceManager)
                    m_dockWorkspaceManager->moveDockToWorkspace(dock, target, Qt::LeftDockWidgetArea);
            });
        }
        menu->addSeparator();
        connect(menu->addAction(QString()), &QAction::triggered, this, [this, dock]() {
            if (!dock || !m_dockWorkspaceManager)
                return;
            // The new workspace is created at the click, not with the menu; if none results, the
            // panel stays where it is.
            if (DockWorkspaceWindow *window = m_dockWorkspaceManager->createWorkspace())
                m_dockWorkspaceManager->moveDockToWorkspace(dock, window, Qt::LeftDockWidgetArea);
        });
    }
    labelDockTransferMenu();
}

// One submenu per panel (titled after it): the main window, the workspaces
// (titled after them), a new dock window.
void MainWindow::labelDockTransferMenu()
{
    if (!m_dockTransferMenu)
        return;
    // Only the first and last entries have fixed texts. With two workspaces a submenu holds five
    // actions: main window, two workspaces, separator, new window. Positions 0 and 4 are set here,
    // and the workspaces keep their own titles.
    const QList<QAction *> entries = m_dockTransferMenu->actions();
    for (const QAction *entry : entries) {
        if (!entry->menu())
            continue;
        const QList<QAction *> items = entry->menu()->actions();
        if (items.size() < 2)
            continue;
        items.first()->setText(tr("Main window"));
        items.last()->setText(tr("New dock window"));
    }
}

void MainWindow::renameDockWorkspaceWindow(DockWorkspaceWindow *workspace)
{
    if (!workspace || !m_dockWorkspaceManager)
        return;
    // The workspace can be closed while the question is open, so it is checked again through the
    // guard once the answer is there.
    const QPointer<DockWorkspaceWindow> guarded(workspace);
    const std::optional<QString> text =
        WindowDialogs::askText(this, {tr("Rename workspace"), tr("Workspace name"), QLineEdit::Normal,
                                      workspace->windowTitle().trimmed()});
    // An empty name gives the numbered title back.
    if (text && guarded && m_dockWorkspaceManager)
        m_dockWorkspaceManager->setWorkspaceTitle(guarded, text->trimmed());
}

// Closes the workspaces, then puts the main window back to its stored geometry and dock state. A
// part that was not stored is skipped, leaving that aspect as it is.
void MainWindow::restoreDefaultDockLayout()
{
    if (!m_dockWorkspaceManager)
        return;
    m_dockWorkspaceManager->closeAllWorkspaces();
    // Geometry goes before the state, so that the docks are laid out for the window size they were
    // saved with.
    if (!m_defaultGeometry.isEmpty())
        restoreGeometry(m_defaultGeometry);
    // The 1 is the version of the saved state: Qt refuses a state whose number differs from the
    // one given to saveState, so both have to change together.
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
    // Language events can arrive before the widgets exist; the test on the cue table keeps them
    // from reaching an interface that is not built yet.
    if (event->type() == QEvent::LanguageChange && m_ui && m_ui->tableCue) {
        // The designer's texts are renewed first and the code-made ones after them; the shortcut
        // list comes later still, since it reads the actions' finished texts.
        m_ui->retranslateUi(this);
        updateWindowTitle();
        retranslateDynamicMenus();
        // The shortcut list shows the actions' new texts.
        if (m_ui->shortcuts)
            m_ui->shortcuts->retranslateUi();
        refreshAutomationRegistry();
        scheduleKeypadFit();
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The overlay is sized by hand to cover the whole window, so it has to follow each resize
    // here.
    if (m_midiLearnOverlay)
        m_midiLearnOverlay->setGeometry(0, 0, width(), height());
    scheduleKeypadFit();
}
