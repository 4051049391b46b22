/*
 * Checks how panels move between a main window and extra workspace windows, and how that
 * arrangement is saved and restored. A DockWorkspaceManager owns the rules: it gives ids and
 * titles, fills the panels' context menus, moves panels and writes layouts as JSON or settings.
 * Most tests build a Rig, act through the manager or a menu entry, then compare where the panels
 * are, how often workspacesChanged fired and what was logged. Question boxes are answered by a
 * hook instead of a user. Windows are deleted later than they are closed, so tests follow them
 * through QPointer and polling.
 */
#include "OrvTest.h"

#include "core/OrvDockWidget.h"
#include "windows/DockWorkspaceManager.h"
#include "windows/DockWorkspaceWindow.h"
#include "core/WindowDialogs.h"

#include <QAction>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// A main window with three registered panels: mixer on the left, cue on the
// right, light at the bottom.
struct Rig
{
    // Owns the rest of the rig: the manager and the panels are its children and go when it goes,
    // so the raw pointers below need no cleanup.
    QMainWindow main;
    DockWorkspaceManager *manager = nullptr;
    OrvDockWidget *mixer = nullptr;
    OrvDockWidget *cue = nullptr;
    OrvDockWidget *light = nullptr;

    Rig()
    {
        main.setObjectName(QStringLiteral("MainWindow"));
        main.resize(700, 500);
        // Comes before the panels, because addPanel() registers each one with it.
        manager = new DockWorkspaceManager(&main, &main);
        mixer = addPanel(QStringLiteral("mixerDockWidget"), Qt::LeftDockWidgetArea);
        cue = addPanel(QStringLiteral("cueDockWidget"), Qt::RightDockWidgetArea);
        light = addPanel(QStringLiteral("lightDockWidget"), Qt::BottomDockWidgetArea);
        // Until the main window is shown, its docks do not count as visible, and allHome() would
        // answer false.
        main.show();
    }

    OrvDockWidget *addPanel(const QString &name, Qt::DockWidgetArea area)
    {
        auto *dock = new OrvDockWidget(&main);
        dock->setObjectName(name);
        // The title is the name up to "Dock", so "mixerDockWidget" becomes "mixer".
        dock->setWindowTitle(name.left(name.indexOf(QLatin1String("Dock"))));
        main.addDockWidget(area, dock);
        manager->registerDock(dock);
        return dock;
    }

    OrvDockWidget *panel(const QString &name) const { return main.findChild<OrvDockWidget *>(name); }

    // Object names of the panels each workspace holds, by workspace id.
    QMap<QString, QStringList> placement() const
    {
        QMap<QString, QStringList> places;
        for (DockWorkspaceWindow *window : manager->workspaceWindows()) {
            QStringList names;
            // Looks at direct children only, since an attached panel is a child of the workspace
            // window itself. Docks nested deeper inside a panel are not counted.
            for (QDockWidget *dock : window->findChildren<QDockWidget *>(Qt::FindDirectChildrenOnly))
                names << dock->objectName();
            // Sorted so that two placements compare equal whatever order the panels were added in.
            names.sort();
            places.insert(window->workspaceId(), names);
        }
        return places;
    }

    // Keeps the manager's own order, which placement() loses because a map sorts by key.
    QStringList ids() const
    {
        QStringList list;
        for (DockWorkspaceWindow *window : manager->workspaceWindows())
            list << window->workspaceId();
        return list;
    }

    // Every panel docked and shown in the main window.
    bool allHome() const
    {
        for (QDockWidget *dock : {static_cast<QDockWidget *>(mixer), static_cast<QDockWidget *>(cue),
                                  static_cast<QDockWidget *>(light)}) {
            // All four conditions are needed: a floating panel still has the main window as its
            // parent, and a hidden one still has its area.
            if (dock->parentWidget() != &main || dock->isFloating() || !dock->isVisible()
                || main.dockWidgetArea(dock) == Qt::NoDockWidgetArea)
                return false;
        }
        return true;
    }
};

// Answers the question boxes and counts them.
struct Answers
{
    // Each box is kept with its texts and buttons, so a test can check what was asked as well as
    // how often.
    QList<WindowDialog> asked;
    QMessageBox::StandardButton answer = QMessageBox::No;

    explicit Answers(QMessageBox::StandardButton button)
        : answer(button)
    {
        // The hook holds a pointer to this object, so the object has to stay in place and the
        // destructor has to remove the hook.
        WindowDialogs::setHook([this](const WindowDialog &dialog) {
            asked.append(dialog);
            return answer;
        });
    }
    ~Answers() { WindowDialogs::setHook(nullptr); }
};

// The workspace log lines written while it lives.
class WorkspaceLog
{
public:
    // A message handler is a plain function without an object, so the lines go to a static list.
    // It is emptied here, which also means that two logs must not live at the same time.
    WorkspaceLog()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&WorkspaceLog::handler);
    }
    // Puts back the handler that was active before, so later messages reach their usual place.
    ~WorkspaceLog() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        // Keeps the manager's own lines. Other messages are dropped while the log lives and are
        // not passed to the previous handler.
        if (text.startsWith(QLatin1String("[DockWorkspace]")))
            s_lines << text;
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// registerDock() adds three actions in a fixed order: create a window, send back, move to. These
// helpers rely on the position, and value() gives null when the action is absent.
QAction *createAction(QDockWidget *dock)
{
    return dock->actions().value(0);
}

QAction *sendBackAction(QDockWidget *dock)
{
    return dock->actions().value(1);
}

QMenu *moveToMenu(QDockWidget *dock)
{
    QAction *action = dock->actions().value(2);
    // The submenu hangs on the third action, so a panel that was not registered gives null here.
    return action ? action->menu() : nullptr;
}

// Turns a menu into a list that can be compared in one step, with "|" standing for a separator.
QStringList entryTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

QAction *entry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// JSON has no type for raw bytes, so window geometry and state travel as Base64 text.
QString b64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Builds one workspace of a layout without geometry or state. Tests that need those insert them
// afterwards.
QJsonObject workspace(const QString &id, const QStringList &docks, const QString &title = QString())
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("docks"), QJsonArray::fromStringList(docks)}};
}

} // namespace

// No state is passed between the slots. Tests that need a main window build their own, so each
// starts with fresh numbering and untouched menus.
class TestDockWorkspaces : public QObject
{
    Q_OBJECT

private slots:
    void defaultTitlesRunByPosition()
    {
        Rig rig;
        QSignalSpy changed(rig.manager, &DockWorkspaceManager::workspacesChanged);
        // QPointer turns null when the window is deleted, which the check after closing waits for.
        QPointer<DockWorkspaceWindow> first = rig.manager->createWorkspace();
        QPointer<DockWorkspaceWindow> second = rig.manager->createWorkspace();
        QPointer<DockWorkspaceWindow> third = rig.manager->createWorkspace();
        // One signal for each window created.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(rig.ids(), (QStringList{"workspace_1", "workspace_2", "workspace_3"}));
        QCOMPARE(first->windowTitle(), QStringLiteral("Workspace 1"));
        QCOMPARE(second->windowTitle(), QStringLiteral("Workspace 2"));
        QCOMPARE(third->windowTitle(), QStringLiteral("Workspace 3"));
        QCOMPARE(second->objectName(), QStringLiteral("workspace_2"));
        QCOMPARE(second->parent(), &rig.main);
        QVERIFY(second->isWindow());
        QVERIFY(second->isVisible());
        QCOMPARE(second->size(), QSize(640, 480));

        // A title accepted as shown stays when the others renumber.
        rig.manager->setWorkspaceTitle(third, QStringLiteral("Workspace 3"));
        // Without asking, the first window goes and the second moves up to position 1. The third
        // has been given its shown title explicitly, so it counts as custom and is not renumbered.
        rig.manager->closeWorkspace(first, false);
        QCOMPARE(rig.manager->workspaceWindows(), (QList<DockWorkspaceWindow *>{second, third}));
        // Closing hides the window at once but deletes it later from the event loop. The object
        // therefore still exists here and is gone after the poll below.
        QVERIFY(first && first->isHidden());
        QTRY_VERIFY(first.isNull());
        QCOMPARE(second->windowTitle(), QStringLiteral("Workspace 1"));
        QCOMPARE(third->windowTitle(), QStringLiteral("Workspace 3"));

        // Numbers only grow.
        DockWorkspaceWindow *fourth = rig.manager->createWorkspace();
        // The id counts every window ever made, giving 4, while the default title counts
        // positions. This is the third open window, so it reads "Workspace 3" even though another
        // one carries that text as a custom title.
        QCOMPARE(fourth->workspaceId(), QStringLiteral("workspace_4"));
        QCOMPARE(fourth->windowTitle(), QStringLiteral("Workspace 3"));
    }

    void customTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("shown");
        QTest::newRow("trimmed") << " X " << "X" << "X";
        // A title of blanks alone clears the custom one, and the default by position is shown
        // again.
        QTest::newRow("blank") << "   " << "" << "Workspace 2";
        QTest::newRow("empty") << "" << "" << "Workspace 2";
        // Only the ends are trimmed; the two blanks between the words stay.
        QTest::newRow("inner blanks kept") << "\tStage  left\n" << "Stage  left" << "Stage  left";
    }

    void customTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, custom);
        QFETCH(QString, shown);
        Rig rig;
        // An extra window in front puts the tested one at position 2, hence the default "Workspace
        // 2".
        rig.manager->createWorkspace();
        DockWorkspaceWindow *window = rig.manager->createWorkspace();
        // Gives blank and empty titles something to erase; otherwise those rows would pass without
        // any effect.
        rig.manager->setWorkspaceTitle(window, QStringLiteral("Earlier"));
        QSignalSpy changed(rig.manager, &DockWorkspaceManager::workspacesChanged);
        rig.manager->setWorkspaceTitle(window, title);
        QCOMPARE(window->customTitle(), custom);
        QCOMPARE(window->windowTitle(), shown);
        // The signal comes once for a title that is set or cleared, and a null window is ignored
        // without one.
        QCOMPARE(changed.count(), 1);
        rig.manager->setWorkspaceTitle(nullptr, title);
        QCOMPARE(changed.count(), 1);
    }

    void closeAsksOnlyForSeveralPanels_data()
    {
        QTest::addColumn<int>("panels");
        QTest::addColumn<bool>("closeButton");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        // Every case runs twice, since the close button and closeWorkspace() have to follow the
        // same rule.
        for (const bool button : {false, true}) {
            const QByteArray way = button ? " by the close button" : " by closeWorkspace";
            // The return type is spelled out because the values streamed in have to reach the row
            // that QTest stores, not a copy of it.
            const auto row = [&way](const char *name) -> QTestData & { return QTest::newRow((name + way).constData()); };
            // The prepared answer is No, so this window can close only if nobody is asked. The
            // same goes for one panel.
            row("empty") << 0 << button << int(QMessageBox::No) << false << true;
            row("one panel") << 1 << button << int(QMessageBox::No) << false << true;
            row("two panels, No") << 2 << button << int(QMessageBox::No) << true << false;
            // A box closed without a choice counts as a refusal, although Yes is its default
            // button.
            row("two panels, box closed") << 2 << button << int(QMessageBox::NoButton) << true << false;
            row("three panels, Yes") << 3 << button << int(QMessageBox::Yes) << true << true;
        }
    }

    void closeAsksOnlyForSeveralPanels()
    {
        QFETCH(int, panels);
        QFETCH(bool, closeButton);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        Rig rig;
        Answers answers{QMessageBox::StandardButton(answer)};
        QPointer<DockWorkspaceWindow> window = rig.manager->createWorkspace();
        const QList<QDockWidget *> docks{rig.mixer, rig.cue, rig.light};
        for (int i = 0; i < panels; ++i)
            rig.manager->moveDockToWorkspace(docks.at(i), window, Qt::LeftDockWidgetArea);
        // Set up after the moves, which send signals of their own, so it counts what closing does.
        QSignalSpy changed(rig.manager, &DockWorkspaceManager::workspacesChanged);

        // close() answers false even when the workspace ends up closed. The window refuses the
        // close event, and the manager then hides and deletes it.
        if (closeButton)
            QVERIFY(!window->close());
        else
            rig.manager->closeWorkspace(window, true);

        QCOMPARE(answers.asked.size(), asked ? 1 : 0);
        if (asked) {
            const WindowDialog &box = answers.asked.first();
            QCOMPARE(box.title, QStringLiteral("Fermer l'espace de travail"));
            QCOMPARE(box.text,
                     QStringLiteral("Cet espace contient plusieurs panneaux. Les renvoyer vers la fenêtre principale ?"));
            QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(box.defaultButton, QMessageBox::Yes);
        }
        if (closed) {
            QVERIFY(rig.manager->workspaceWindows().isEmpty());
            QVERIFY(rig.allHome());
            // The exact number is left open, because sending panels home may signal as well.
            QVERIFY(changed.count() >= 1);
            QTRY_VERIFY(window.isNull());
        } else {
            // A refusal leaves everything as it was: the window open, each panel in place and no
            // signal sent.
            QCOMPARE(rig.manager->workspaceWindows(), (QList<DockWorkspaceWindow *>{window}));
            QVERIFY(window->isVisible());
            for (int i = 0; i < panels; ++i)
                QCOMPARE(rig.manager->workspaceOf(docks.at(i)), window.data());
            QCOMPARE(changed.count(), 0);
        }
    }

    void closeReturnsPanelsToTheirAreas()
    {
        Rig rig;
        Answers answers{QMessageBox::Yes};
        DockWorkspaceWindow *window = rig.manager->createWorkspace();
        // The mixer starts on the left of the main window and is put on the right here. It should
        // come back to the right, so the area used in the workspace wins over the first one.
        rig.manager->moveDockToWorkspace(rig.mixer, window, Qt::RightDockWidgetArea);
        rig.manager->moveDockToWorkspace(rig.cue, window, Qt::BottomDockWidgetArea);
        rig.manager->moveDockToWorkspace(rig.light, window, Qt::TopDockWidgetArea);
        // A floating panel has to come home too, and to the top area where it was docked before it
        // was lifted off.
        rig.light->setFloating(true);
        QCOMPARE(window->dockWidgetArea(rig.mixer), Qt::RightDockWidgetArea);
        QCOMPARE(window->dockWidgetArea(rig.cue), Qt::BottomDockWidgetArea);

        WorkspaceLog log;
        rig.manager->closeWorkspace(window, true);
        QCOMPARE(answers.asked.size(), 1);
        QVERIFY(rig.allHome());
        QCOMPARE(rig.main.dockWidgetArea(rig.mixer), Qt::RightDockWidgetArea);
        QCOMPARE(rig.main.dockWidgetArea(rig.cue), Qt::BottomDockWidgetArea);
        QCOMPARE(rig.main.dockWidgetArea(rig.light), Qt::TopDockWidgetArea);
        // Three lines for the panels that moved and one for the window, which is logged last.
        QCOMPARE(log.lines().size(), 4);
        QCOMPARE(log.lines().last(), QStringLiteral("[DockWorkspace] closed \"workspace_1\""));
    }

    void contextMenuFollowsThePanel()
    {
        Rig rig;
        QDockWidget *dock = rig.cue;
        QCOMPARE(dock->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(dock->actions().size(), 3);
        QCOMPARE(createAction(dock)->text(), QStringLiteral("Créer une fenêtre de docks autour de ce panneau"));
        QCOMPARE(sendBackAction(dock)->text(), QStringLiteral("Renvoyer vers la fenêtre principale"));
        QCOMPARE(moveToMenu(dock)->title(), QStringLiteral("Déplacer vers"));
        // Both entries are grey for a panel docked in the main window: there is no floating panel
        // to build around and nothing to send back.
        QVERIFY(!createAction(dock)->isEnabled());
        QVERIFY(!sendBackAction(dock)->isEnabled());
        QCOMPARE(entryTexts(moveToMenu(dock)), (QStringList{"Main window", "|", "New dock window"}));

        // Registering again adds nothing.
        rig.manager->registerDock(dock);
        // A second registration must not add the three actions again, or the positions used by the
        // helpers would no longer be unique.
        QCOMPARE(dock->actions().size(), 3);

        dock->setFloating(true);
        QVERIFY(createAction(dock)->isEnabled());
        // A panel that floats off the main window still belongs to it, so there is nothing to send
        // back yet.
        QVERIFY(!sendBackAction(dock)->isEnabled());

        const QRect floatingGeometry(120, 90, 300, 200);
        dock->setGeometry(floatingGeometry);
        // The new window takes over the place and size of the floating panel, which is then docked
        // inside it.
        createAction(dock)->trigger();
        QCOMPARE(rig.manager->workspaceWindows().size(), 1);
        DockWorkspaceWindow *around = rig.manager->workspaceWindows().first();
        QCOMPARE(rig.manager->workspaceOf(dock), around);
        QCOMPARE(around->geometry(), floatingGeometry);
        QVERIFY(around->isVisible());
        QVERIFY(!dock->isFloating());
        QVERIFY(!createAction(dock)->isEnabled());
        QVERIFY(sendBackAction(dock)->isEnabled());

        // Its own window is not offered; the other ones are, by title.
        DockWorkspaceWindow *other = rig.manager->createWorkspace();
        rig.manager->setWorkspaceTitle(other, QStringLiteral("Balcony"));
        // A panel's own window is left out of its menu, while "Main window" is always listed, even
        // for a panel that is already there.
        QCOMPARE(entryTexts(moveToMenu(dock)), (QStringList{"Main window", "Balcony", "|", "New dock window"}));
        QCOMPARE(entryTexts(moveToMenu(rig.mixer)),
                 (QStringList{"Main window", "Workspace 1", "Balcony", "|", "New dock window"}));

        entry(moveToMenu(dock), QStringLiteral("Balcony"))->trigger();
        QCOMPARE(rig.manager->workspaceOf(dock), other);
        entry(moveToMenu(dock), QStringLiteral("New dock window"))->trigger();
        // The count is three because the window the panel first left stays open, though it is now
        // empty. Moving the last panel out does not close a workspace.
        QCOMPARE(rig.manager->workspaceWindows().size(), 3);
        DockWorkspaceWindow *fresh = rig.manager->workspaceWindows().last();
        QCOMPARE(rig.manager->workspaceOf(dock), fresh);
        QVERIFY(fresh->isVisible());

        sendBackAction(dock)->trigger();
        QCOMPARE(rig.manager->containerOf(dock), &rig.main);
        // Sending back puts the panel in the left area, not in the right one where the rig first
        // docked it.
        QCOMPARE(rig.main.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
        QVERIFY(!sendBackAction(dock)->isEnabled());
        QCOMPARE(rig.manager->workspaceOf(dock), nullptr);
    }

    // A panel that comes after the windows lists them; the others' menus
    // stay as they were.
    void panelRegisteredLaterListsTheWindows()
    {
        Rig rig;
        DockWorkspaceWindow *balcony = rig.manager->createWorkspace();
        rig.manager->setWorkspaceTitle(balcony, QStringLiteral("Balcony"));
        rig.manager->moveDockToWorkspace(rig.cue, balcony, Qt::LeftDockWidgetArea);
        // Kept to show that registering another panel leaves the existing menus alone.
        const QStringList mixerBefore = entryTexts(moveToMenu(rig.mixer));
        const QStringList cueBefore = entryTexts(moveToMenu(rig.cue));
        QCOMPARE(mixerBefore, (QStringList{"Main window", "Balcony", "|", "New dock window"}));
        QCOMPARE(cueBefore, (QStringList{"Main window", "|", "New dock window"}));

        OrvDockWidget *late = rig.addPanel(QStringLiteral("clockDockWidget"), Qt::RightDockWidgetArea);
        QCOMPARE(late->actions().size(), 3);
        // The late panel has to learn about a window that was opened before it was registered.
        QCOMPARE(entryTexts(moveToMenu(late)), (QStringList{"Main window", "Balcony", "|", "New dock window"}));
        QVERIFY(!createAction(late)->isEnabled());
        QVERIFY(!sendBackAction(late)->isEnabled());
        QCOMPARE(entryTexts(moveToMenu(rig.mixer)), mixerBefore);
        QCOMPARE(entryTexts(moveToMenu(rig.cue)), cueBefore);

        // Triggering the entry shows that it leads to the right window and is more than a caption.
        entry(moveToMenu(late), QStringLiteral("Balcony"))->trigger();
        QCOMPARE(rig.manager->workspaceOf(late), balcony);
        QVERIFY(sendBackAction(late)->isEnabled());
        QCOMPARE(entryTexts(moveToMenu(late)), (QStringList{"Main window", "|", "New dock window"}));
    }

    void blankNamedPanelIsLeftAlone()
    {
        Rig rig;
        auto *blank = new OrvDockWidget(&rig.main);
        // A name of blanks counts as no name. A layout refers to panels by name, so such a panel
        // could not be found again.
        blank->setObjectName(QStringLiteral("  "));
        rig.main.addDockWidget(Qt::LeftDockWidgetArea, blank);
        // Remembered because registering a panel changes this policy; here it has to stay as it
        // was.
        const Qt::ContextMenuPolicy policy = blank->contextMenuPolicy();
        QSignalSpy changed(rig.manager, &DockWorkspaceManager::workspacesChanged);
        rig.manager->registerDock(blank);
        rig.manager->registerDock(nullptr);
        QVERIFY(blank->actions().isEmpty());
        QCOMPARE(blank->contextMenuPolicy(), policy);
        QCOMPARE(changed.count(), 0);

        // It can still be moved, but a layout never names it.
        DockWorkspaceWindow *window = rig.manager->createWorkspace();
        // Both panels go into the same window, so the saved list can be seen to skip one and keep
        // the other.
        rig.manager->moveDockToWorkspace(blank, window, Qt::LeftDockWidgetArea);
        rig.manager->moveDockToWorkspace(rig.mixer, window, Qt::LeftDockWidgetArea);
        const QJsonArray workspaces = rig.manager->toJson().value(QStringLiteral("workspaces")).toArray();
        QCOMPARE(workspaces.first().toObject().value(QStringLiteral("docks")).toArray(),
                 QJsonArray{QStringLiteral("mixerDockWidget")});
    }

    void moveIntoItsOwnWindowIsQuiet()
    {
        Rig rig;
        DockWorkspaceWindow *window = rig.manager->createWorkspace();
        rig.manager->moveDockToWorkspace(rig.cue, window, Qt::LeftDockWidgetArea);
        // One panel floats off its own window and another is hidden in the main one, so that a
        // move to where each already belongs has something to put right.
        rig.cue->setFloating(true);
        rig.mixer->hide();

        WorkspaceLog log;
        QSignalSpy changed(rig.manager, &DockWorkspaceManager::workspacesChanged);
        // The target is the window the panel is already in. The panel is docked again, but the new
        // area is ignored and it stays on the left.
        rig.manager->moveDockToWorkspace(rig.cue, window, Qt::RightDockWidgetArea);
        rig.manager->moveDock(rig.mixer, &rig.main, Qt::RightDockWidgetArea);
        // A null panel or a null target is ignored without a signal or a log line.
        rig.manager->moveDock(nullptr, window, Qt::LeftDockWidgetArea);
        rig.manager->moveDock(rig.light, nullptr, Qt::LeftDockWidgetArea);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(log.lines(), QStringList());
        QVERIFY(!rig.cue->isFloating());
        QCOMPARE(window->dockWidgetArea(rig.cue), Qt::LeftDockWidgetArea);
        // Moving a hidden panel to its own container shows it again.
        QVERIFY(rig.mixer->isVisible());
        QCOMPARE(rig.main.dockWidgetArea(rig.mixer), Qt::LeftDockWidgetArea);

        // A real move says so once.
        rig.manager->moveDockToMainWindow(rig.cue, Qt::RightDockWidgetArea);
        // The counter was still at 0, so this single signal belongs to the one move that changed
        // containers.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(log.lines(), QStringList{"[DockWorkspace] moved dock \"cueDockWidget\" to \"MainWindow\""});
    }

    void moveHonoursAllowedAreas()
    {
        Rig rig;
        DockWorkspaceWindow *window = rig.manager->createWorkspace();
        rig.cue->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
        rig.manager->moveDockToWorkspace(rig.cue, window, Qt::LeftDockWidgetArea);
        // Left was asked for but is not allowed, so the panel goes to the top, which is.
        QCOMPARE(window->dockWidgetArea(rig.cue), Qt::TopDockWidgetArea);
        rig.manager->moveDockToMainWindow(rig.cue, Qt::BottomDockWidgetArea);
        QCOMPARE(rig.main.dockWidgetArea(rig.cue), Qt::BottomDockWidgetArea);

        // Without a panel the answer is the left area, whatever was asked.
        QCOMPARE(DockWorkspaceManager::chooseDockArea(nullptr, Qt::RightDockWidgetArea), Qt::LeftDockWidgetArea);
        rig.cue->setAllowedAreas(Qt::NoDockWidgetArea);
        // With no area allowed, a request for none is granted as it is, while any other request
        // falls back to the left.
        QCOMPARE(DockWorkspaceManager::chooseDockArea(rig.cue, Qt::NoDockWidgetArea), Qt::NoDockWidgetArea);
        QCOMPARE(DockWorkspaceManager::chooseDockArea(rig.cue, Qt::RightDockWidgetArea), Qt::LeftDockWidgetArea);
    }

    void layoutComesBackAfterRestart()
    {
        // Declared outside the block below, so the expectations outlive the first rig. Destroying
        // that rig stands for leaving the program.
        QJsonObject saved;
        QMap<QString, QStringList> places;
        QMap<QString, QString> titles;
        QMap<QString, QString> screens;
        {
            Rig rig;
            DockWorkspaceWindow *first = rig.manager->createWorkspace();
            DockWorkspaceWindow *second = rig.manager->createWorkspace();
            rig.manager->moveDockToWorkspace(rig.cue, first, Qt::LeftDockWidgetArea);
            rig.manager->moveDockToWorkspace(rig.light, first, Qt::BottomDockWidgetArea);
            rig.manager->moveDockToWorkspace(rig.mixer, second, Qt::LeftDockWidgetArea);
            // The blanks are trimmed when the title is set, so the layout carries "Stage".
            rig.manager->setWorkspaceTitle(second, QStringLiteral(" Stage "));
            first->setGeometry(60, 70, 400, 300);
            places = rig.placement();
            for (DockWorkspaceWindow *window : rig.manager->workspaceWindows()) {
                titles.insert(window->workspaceId(), window->customTitle());
                screens.insert(window->workspaceId(), window->screen()->name());
            }
            // As the show file carries it.
            saved = QJsonDocument::fromJson(QJsonDocument(rig.manager->toJson()).toJson()).object();
            // Read back from the text form, so a value that JSON cannot carry would already be
            // lost here.
            QCOMPARE(saved.value(QStringLiteral("version")).toInt(), 1);
            QVERIFY(!saved.value(QStringLiteral("mainGeometry")).toString().isEmpty());
            QVERIFY(!saved.value(QStringLiteral("mainState")).toString().isEmpty());

            // Closing everything then reading it back gives the same.
            rig.manager->closeAllWorkspaces();
            QVERIFY(rig.allHome());
            // First within the same session, with the panels sent home by closing; the fresh rig
            // below repeats it from nothing.
            QVERIFY(rig.manager->restoreFromJson(saved));
            QCOMPARE(rig.placement(), places);
        }

        // A new window and a new manager that know nothing of the first ones, as after a restart.
        Rig rig;
        QSignalSpy changed(rig.manager, &DockWorkspaceManager::workspacesChanged);
        QVERIFY(rig.manager->restoreFromJson(saved));
        QVERIFY(changed.count() >= 1);
        QCOMPARE(rig.ids(), (QStringList{"workspace_1", "workspace_2"}));
        QCOMPARE(rig.placement(), places);
        for (DockWorkspaceWindow *window : rig.manager->workspaceWindows()) {
            QCOMPARE(window->customTitle(), titles.value(window->workspaceId()));
            // Compared by name, because the name is what identifies a screen across two runs.
            QCOMPARE(window->screen()->name(), screens.value(window->workspaceId()));
            QVERIFY(window->isVisible());
        }
        DockWorkspaceWindow *first = rig.manager->workspaceWindows().first();
        // This window had no custom title, so it gets the default for its position and not a
        // stored caption.
        QCOMPARE(first->windowTitle(), QStringLiteral("Workspace 1"));
        QCOMPARE(first->geometry(), QRect(60, 70, 400, 300));
        QCOMPARE(first->dockWidgetArea(rig.light), Qt::BottomDockWidgetArea);
        QCOMPARE(rig.manager->workspaceWindows().last()->windowTitle(), QStringLiteral("Stage"));
        QVERIFY(sendBackAction(rig.cue)->isEnabled());

        // The counter has to go on past the restored ids. Starting again at 1 would give two
        // windows the same id.
        QCOMPARE(rig.manager->createWorkspace()->workspaceId(), QStringLiteral("workspace_3"));
    }

    void settingsLayoutComesBack()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("layout.ini"));
        QMap<QString, QStringList> places;
        {
            Rig rig;
            DockWorkspaceWindow *first = rig.manager->createWorkspace();
            DockWorkspaceWindow *second = rig.manager->createWorkspace();
            rig.manager->moveDockToWorkspace(rig.cue, second, Qt::LeftDockWidgetArea);
            rig.manager->moveDockToWorkspace(rig.light, second, Qt::RightDockWidgetArea);
            // A workspace without panels is saved and restored like the others.
            rig.manager->setWorkspaceTitle(first, QStringLiteral("Empty one"));
            places = rig.placement();
            QSettings settings(path, QSettings::IniFormat);
            rig.manager->saveToSettings(settings);
            QCOMPARE(settings.value(QStringLiteral("ui/layout/workspaces/count")).toLongLong(), 2);
            // Workspaces are numbered from 0 in the settings, so group 1 is the second window.
            QCOMPARE(settings.value(QStringLiteral("ui/layout/workspaces/1/docks")).toStringList(),
                     (QStringList{"cueDockWidget", "lightDockWidget"}));
            // The state is stored under version 1. QMainWindow refuses a state whose version
            // differs from the one asked for, so saving and restoring have to use the same number.
            QCOMPARE(settings.value(QStringLiteral("ui/layout/main/state")).toByteArray(), rig.main.saveState(1));
        }
        {
            QSettings settings(path, QSettings::IniFormat);
            // Adds a third entry with a blank id that claims the mixer. It has to be dropped as a
            // whole, and the check at the end finds the mixer still in the main window.
            settings.setValue(QStringLiteral("ui/layout/workspaces/count"), 3);
            settings.setValue(QStringLiteral("ui/layout/workspaces/2/id"), QStringLiteral("  "));
            settings.setValue(QStringLiteral("ui/layout/workspaces/2/docks"), QStringList{"mixerDockWidget"});
        }
        Rig rig;
        const QSettings settings(path, QSettings::IniFormat);
        rig.manager->restoreFromSettings(settings);
        QCOMPARE(rig.ids(), (QStringList{"workspace_1", "workspace_2"}));
        QCOMPARE(rig.placement(), places);
        QCOMPARE(rig.manager->workspaceWindows().first()->windowTitle(), QStringLiteral("Empty one"));
        QCOMPARE(rig.manager->workspaceWindows().last()->dockWidgetArea(rig.light), Qt::RightDockWidgetArea);
        QCOMPARE(rig.manager->containerOf(rig.mixer), &rig.main);
    }

    void damagedLayoutRestoresTheRest_data()
    {
        QTest::addColumn<QJsonObject>("layout");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("ids");
        // The docks expected in the first restored workspace; further ones are checked by their id
        // only.
        QTest::addColumn<QStringList>("firstDocks");

        // Decodes without trouble, but the bytes are no geometry or state that Qt accepts. The
        // failure therefore comes from restoring and not from decoding.
        const QString garbage = b64("not a saved geometry at all, just some bytes");
        QJsonObject badGeometry = workspace(QStringLiteral("workspace_1"), {"cueDockWidget", "lightDockWidget"});
        badGeometry.insert(QStringLiteral("geometry"), garbage);
        // The result is false because one part failed, yet the workspace opens and receives its
        // panels.
        QTest::newRow("workspace geometry garbage")
            << QJsonObject{{"workspaces", QJsonArray{badGeometry}}} << false << QStringList{"workspace_1"}
            << QStringList{"cueDockWidget", "lightDockWidget"};

        QJsonObject badState = workspace(QStringLiteral("side"), {"cueDockWidget"}, QStringLiteral("Side"));
        badState.insert(QStringLiteral("state"), garbage);
        // Damage in one workspace must not stop the next one, so both ids are expected.
        QTest::newRow("workspace state garbage")
            << QJsonObject{{"workspaces", QJsonArray{badState, workspace(QStringLiteral("w2"), {"mixerDockWidget"})}}}
            << false << QStringList{"side", "w2"} << QStringList{"cueDockWidget"};

        QJsonObject empty = workspace(QStringLiteral("workspace_1"), {"cueDockWidget"});
        // None of these characters belongs to Base64, so they decode to nothing. Empty data counts
        // as absent and not as damaged, hence the result true.
        empty.insert(QStringLiteral("geometry"), QStringLiteral("!!*"));
        empty.insert(QStringLiteral("state"), QString());
        QTest::newRow("geometry that decodes to nothing")
            << QJsonObject{{"workspaces", QJsonArray{empty}}} << true << QStringList{"workspace_1"}
            << QStringList{"cueDockWidget"};

        // A bad main window geometry, or the bad main state in the next row, makes the result
        // false but does not keep the workspaces from opening.
        QTest::newRow("main geometry garbage")
            << QJsonObject{{"mainGeometry", garbage},
                           {"workspaces", QJsonArray{workspace(QStringLiteral("a"), {"lightDockWidget"})}}}
            << false << QStringList{"a"} << QStringList{"lightDockWidget"};
        QTest::newRow("main state garbage")
            << QJsonObject{{"mainState", garbage},
                           {"workspaces", QJsonArray{workspace(QStringLiteral("a"), {"lightDockWidget"})}}}
            << false << QStringList{"a"} << QStringList{"lightDockWidget"};

        // Unknown and empty names are skipped, and a repeated panel is placed once, none of which
        // counts as a failure. The id keeps its outer blanks: an id is dropped when it is blank
        // but not trimmed when it is not.
        QTest::newRow("unknown and repeated panel names")
            << QJsonObject{{"workspaces", QJsonArray{workspace(QStringLiteral(" spaced "),
                                                               {"nowhereDockWidget", "cueDockWidget", "",
                                                                "cueDockWidget"})}}}
            << true << QStringList{" spaced "} << QStringList{"cueDockWidget"};

        // The id is a number instead of text, so this entry is dropped. The mixer is claimed by
        // dropped entries alone and has to end up in the main window.
        QJsonObject wrongTypes{{"id", 7}, {"docks", QJsonArray{"mixerDockWidget"}}};
        QTest::newRow("blank, missing and wrong-typed ids dropped")
            << QJsonObject{{"workspaces",
                            QJsonArray{workspace(QStringLiteral("  "), {"mixerDockWidget"}),
                                       QJsonObject{{"docks", QJsonArray{"mixerDockWidget"}}}, wrongTypes, 12,
                                       workspace(QStringLiteral("kept"), {"lightDockWidget"})}}}
            << true << QStringList{"kept"} << QStringList{"lightDockWidget"};

        // A layout without workspaces is valid and still closes those that are open.
        QTest::newRow("no workspaces") << QJsonObject{{"version", 1}} << true << QStringList() << QStringList();
        QTest::newRow("workspaces not an array")
            << QJsonObject{{"workspaces", QJsonObject{{"id", "workspace_1"}}}} << true << QStringList()
            << QStringList();
    }

    void damagedLayoutRestoresTheRest()
    {
        QFETCH(QJsonObject, layout);
        QFETCH(bool, result);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, firstDocks);
        Rig rig;
        // What was there before goes: workspaces closed, every panel home.
        DockWorkspaceWindow *old = rig.manager->createWorkspace();
        // One panel sits in a workspace, one floats and one is hidden, so the restore has to undo
        // three kinds of displacement.
        rig.manager->moveDockToWorkspace(rig.mixer, old, Qt::LeftDockWidgetArea);
        rig.cue->setFloating(true);
        rig.light->hide();

        QCOMPARE(rig.manager->restoreFromJson(layout), result);
        QCOMPARE(rig.ids(), ids);
        if (!ids.isEmpty())
            QCOMPARE(rig.placement().value(ids.first()), firstDocks);
        for (QDockWidget *dock : {static_cast<QDockWidget *>(rig.mixer), static_cast<QDockWidget *>(rig.cue),
                                  static_cast<QDockWidget *>(rig.light)}) {
            QVERIFY(!dock->isFloating());
            QVERIFY(dock->isVisible());
            // A panel missing from the first workspace may sit in a later one, as the mixer does
            // in "w2". Panels found in no workspace have to be in the main window.
            if (!firstDocks.contains(dock->objectName()) && rig.manager->workspaceOf(dock) == nullptr)
                QCOMPARE(rig.manager->containerOf(dock), &rig.main);
        }
        if (ids.isEmpty())
            QVERIFY(rig.allHome());
    }

    // A layout naming hundreds of workspaces opens the first ones, says how
    // many it left out, and builds the menus once.
    void restoreIsCappedAndBatched()
    {
        Rig rig;
        QJsonArray workspaces;
        // Six above the limit, so that the number reported as left out has to be exactly 6.
        const int named = DockWorkspaceManager::MaxRestoredWorkspaces + 6;
        for (int i = 0; i < named; ++i)
            workspaces.append(workspace(QStringLiteral("workspace_%1").arg(i + 1),
                                        i == 0 ? QStringList{QStringLiteral("mixerDockWidget")} : QStringList()));
        QSignalSpy changes(rig.manager, &DockWorkspaceManager::workspacesChanged);
        // Leaving out the surplus is not a failure, so the result stays true; the count below is
        // what tells the caller.
        QVERIFY(rig.manager->restoreFromJson(QJsonObject{{"workspaces", workspaces}}));
        QCOMPARE(rig.manager->workspaceWindows().size(), DockWorkspaceManager::MaxRestoredWorkspaces);
        QCOMPARE(rig.manager->droppedOnLastRestore(), 6);
        QCOMPARE(rig.ids().first(), QStringLiteral("workspace_1"));
        // One signal for the whole restore. A signal for each window would have every panel's menu
        // rebuilt each time.
        QCOMPARE(changes.size(), 1);
        // The main window, every workspace but the panel's own, a
        // separator and "New dock window".
        QCOMPARE(moveToMenu(rig.mixer)->actions().size(), DockWorkspaceManager::MaxRestoredWorkspaces + 2);
        changes.clear();
        rig.manager->closeAllWorkspaces();
        QCOMPARE(changes.size(), 1);
        QVERIFY(rig.allHome());
        QVERIFY(rig.manager->restoreFromJson(QJsonObject{{"workspaces", QJsonArray{workspace("a", {})}}}));
        // The count belongs to the latest restore, so a layout within the limit sets it back to 0.
        QCOMPARE(rig.manager->droppedOnLastRestore(), 0);
    }

    void keepOnScreen_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<bool>("namePrimary");
        QTest::addColumn<QString>("otherName");
        QTest::addColumn<bool>("moved");
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Starts 2000 pixels beyond the lower right corner of the primary screen.
        const QRect off(available.right() + 2000, available.bottom() + 2000, 300, 200);
        const QRect on(available.topLeft() + QPoint(100, 80), QSize(300, 200));
        // Starts 250 pixels left of the screen and is 300 wide, so a strip of 50 pixels is still
        // visible. That is enough for the window to be left where it is.
        const QRect straddling(available.left() - 250, available.top() + 10, 300, 200);
        QTest::newRow("off every screen, no name") << off << false << QString() << true;
        QTest::newRow("off every screen, unknown screen") << off << false << QStringLiteral("gone-HDMI-2") << true;
        QTest::newRow("off its named screen") << off << true << QString() << true;
        QTest::newRow("on screen, no name") << on << false << QString() << false;
        QTest::newRow("on its named screen") << on << true << QString() << false;
        QTest::newRow("partly on screen") << straddling << false << QStringLiteral("  ") << false;
    }

    void keepOnScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(bool, namePrimary);
        QFETCH(QString, otherName);
        QFETCH(bool, moved);
        QScreen *primary = QGuiApplication::primaryScreen();
        QMainWindow window;
        window.setGeometry(frame);
        DockWorkspaceManager::keepOnScreen(&window, namePrimary ? primary->name() : otherName);
        // A lost window goes to the primary screen, 40 pixels in from the top left of its usable
        // area, and keeps its size. With a screen starting at 0,0 that is 40,40.
        const QPoint expected = moved ? primary->availableGeometry().topLeft() + QPoint(40, 40) : frame.topLeft();
        // The window is never shown, so it has no title bar or border yet, and its frame starts
        // where its geometry does.
        QCOMPARE(window.frameGeometry().topLeft(), expected);
        QCOMPARE(window.size(), frame.size());
        // A null window has to be accepted without effect.
        DockWorkspaceManager::keepOnScreen(nullptr, QString());
    }

    void nothingOnceTheMainWindowIsGone()
    {
        auto main = std::make_unique<QMainWindow>();
        // Created without a parent, unlike in the rig, so that the manager outlives the main
        // window it works for.
        DockWorkspaceManager manager(main.get(), nullptr);
        auto *dock = new OrvDockWidget(main.get());
        dock->setObjectName(QStringLiteral("cueDockWidget"));
        manager.registerDock(dock);
        manager.createWorkspace();
        // Takes the registered panel and the workspace window with it, since both hang on the main
        // window. The manager must not touch them from here on.
        main.reset();

        QVERIFY(manager.workspaceWindows().isEmpty());
        // From here each call has to answer with its empty value: null, an empty object or false.
        QCOMPARE(manager.createWorkspace(), nullptr);
        QCOMPARE(manager.createWorkspaceWindow(QStringLiteral("x")), nullptr);
        QCOMPARE(manager.toJson(), QJsonObject());
        QVERIFY(!manager.restoreFromJson(QJsonObject{{"workspaces", QJsonArray{workspace("a", {})}}}));
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("none.ini")), QSettings::IniFormat);
        manager.saveToSettings(settings);
        // Saving writes no key at all, so a layout already stored would not be replaced by an
        // empty one.
        QVERIFY(settings.allKeys().isEmpty());
        manager.restoreFromSettings(settings);
        manager.closeAllWorkspaces();
        QVERIFY(manager.workspaceWindows().isEmpty());
    }

    void windowAttachesAndDetaches()
    {
        QMainWindow main;
        // Declared after its parent and therefore destroyed before it. The other way round, the
        // parent would try to delete an object that lives on the stack.
        DockWorkspaceWindow window(QStringLiteral("side"), &main);
        QCOMPARE(window.objectName(), QStringLiteral("side"));
        QVERIFY(window.isWindow());
        // With this attribute set, Qt would delete the window on closing, while the manager still
        // has panels to send home.
        QVERIFY(!window.testAttribute(Qt::WA_DeleteOnClose));
        window.show();
        QSignalSpy attached(&window, &DockWorkspaceWindow::dockAttached);
        QSignalSpy detached(&window, &DockWorkspaceWindow::dockDetached);
        QSignalSpy closeRequested(&window, &DockWorkspaceWindow::workspaceCloseRequested);

        auto *dock = new OrvDockWidget(&window);
        // Makes the panel float first, so attaching has to dock it and show it as well as place
        // it.
        dock->setFloating(true);
        window.attachDock(nullptr, Qt::LeftDockWidgetArea);
        window.attachDock(dock, Qt::RightDockWidgetArea);
        QCOMPARE(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
        QVERIFY(!dock->isFloating());
        QVERIFY(dock->isVisible());
        // The call with a null panel before it neither crashes nor signals, so the count is 1.
        QCOMPARE(attached.count(), 1);
        window.detachDock(dock);
        window.detachDock(nullptr);
        // A detached panel no longer has an area in this window, and detaching null adds no
        // signal.
        QCOMPARE(window.dockWidgetArea(dock), Qt::NoDockWidgetArea);
        QCOMPARE(detached.count(), 1);

        // Without a manager nobody closes it.
        QVERIFY(!window.close());
        // The window does not close itself. It passes itself along in a request, and whoever
        // manages it decides.
        QCOMPARE(closeRequested.count(), 1);
        QCOMPARE(closeRequested.at(0).at(0).value<DockWorkspaceWindow *>(), &window);
        QVERIFY(window.isVisible());
    }

    void askTextGoesThroughItsHook()
    {
        QList<WindowTextDialog> asked;
        // An empty optional stands for a cancelled dialog, which keeps it apart from an empty text
        // that was confirmed.
        std::optional<QString> answer = QStringLiteral("  Balcony ");
        // The hook refers to the locals, so the reset below changes what the next call answers.
        WindowDialogs::setTextHook([&](const WindowTextDialog &dialog) {
            asked << dialog;
            return answer;
        });
        QVERIFY(WindowDialogs::hasTextHook());
        const std::optional<QString> entered = WindowDialogs::askText(
            nullptr, QStringLiteral("Rename workspace"), QStringLiteral("Workspace name"), QStringLiteral("Workspace 1"));
        QVERIFY(entered.has_value());
        // The text comes back with its blanks. Trimming is left to the receiver, as
        // setWorkspaceTitle() does.
        QCOMPARE(*entered, QStringLiteral("  Balcony "));
        answer.reset();
        QVERIFY(!WindowDialogs::askText(nullptr, WindowTextDialog{}).has_value());
        // The cancelled dialog was put to the hook as well, so both are recorded.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.first().title, QStringLiteral("Rename workspace"));
        QCOMPARE(asked.first().label, QStringLiteral("Workspace name"));
        QCOMPARE(asked.first().text, QStringLiteral("Workspace 1"));
        QCOMPARE(asked.first().echoMode, QLineEdit::Normal);
        // Removed before the locals it refers to go out of scope.
        WindowDialogs::setTextHook(nullptr);
        QVERIFY(!WindowDialogs::hasTextHook());
    }
};

ORV_TEST_MAIN(TestDockWorkspaces)
#include "tst_dockworkspaces.moc"
