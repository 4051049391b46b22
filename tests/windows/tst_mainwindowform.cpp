/*
 * Builds and shows one MainWindow, then compares its actions, menus, docks, tabs, style sheet and
 * fonts with fixed expectations. Tests share that window and run in their written order, so the
 * two that look for parts not yet made come first, and a test that changes a tab, the language or
 * the style sheet puts it back for those after it. The helpers find actions by object name, the
 * front tab of a dock's group, and a menu's entries as a list of names. The actions and font size
 * tests take their rows from the _data slot of the same name.
 */
#include "OrvTest.h"

#include "MainWindowRig.h"

#include "control/MidiAffectations.h"
#include "core/CentralWidget.h"
#include "core/Factory.h"
#include "core/OrvDockWidget.h"
#include "core/UndoStack.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "core/controls/ScrollArea.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "light/programmer/LightPaletteManager.h"
#include "lightwindows/patch/LightPatchHost.h"
#include "lightwindows/programmer/ChanelWidget.h"
#include "lightwindows/sheets/DmxSheetWidget.h"
#include "lightwindows/sheets/LightChanel.h"
#include "tracks/Mixer.h"
#include "windows/AboutWindow.h"
#include "windows/DockWorkspaceManager.h"
#include "windows/DockWorkspaceWindow.h"
#include "windows/PreferenceWindow.h"
#include "windows/Ui_AboutWindow.h"
#include "windows/Ui_MainWindow.h"
#include "windows/Ui_PreferenceWindow.h"
#include "windows/UpdateChecker.h"
#include "windows/inspector/ClipInspector.h"
#include "windows/keyboards/LightKeyBoard.h"
#include "windows/keyboards/ShiftDigitShortcutFilter.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <memory>

// The window's form as the operator finds it: actions and their keys, menus,
// docks in their areas and tab groups, the theme and the screen fonts.
class TestMainWindowForm : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    // Released in cleanupTestCase, while the application object still exists; widgets must not
    // outlive it.
    std::unique_ptr<MainWindow> m_window;
    // Kept from initTestCase so that cleanupTestCase removes the same file again.
    QString m_logFile;

    // Searches the window's whole object tree, so an action is found even when it sits in no menu.
    // A wrong name gives null, which most callers use without a check of their own.
    QAction *action(const QString &name) const { return m_window->findChild<QAction *>(name); }

    // The dock shown by the tab bar that lists this dock, null when untabbed.
    QDockWidget *currentTabOf(QDockWidget *dock) const
    {
        // QMainWindow keeps the address of the dock in the data of each of its dock tabs. Matching
        // on that address works whatever the tab's text is, and the data of the current tab can be
        // turned back into the dock in front.
        const quintptr address = reinterpret_cast<quintptr>(dock);
        for (QTabBar *bar : m_window->findChildren<QTabBar *>()) {
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->tabData(i).value<quintptr>() == address)
                    return reinterpret_cast<QDockWidget *>(bar->tabData(bar->currentIndex()).value<quintptr>());
            }
        }
        return nullptr;
    }

    // Flattens one menu level into comparable names: a separator becomes "-", a submenu gives its
    // menu's object name, and the rest give the action's object name. A submenu without an object
    // name shows up as an empty string, as the Language menu does in View.
    static QStringList entries(QMenu *menu)
    {
        QStringList list;
        for (QAction *a : menu->actions())
            list << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->objectName() : a->objectName());
        return list;
    }

private slots:
    void initTestCase()
    {
        m_dialogs.install();
        // A user's file of that name beside the program is not the window's.
        m_logFile = QCoreApplication::applicationDirPath() + QStringLiteral("/log.txt");
        // Written before the window is built, so that the whole start-up runs with the file in
        // place.
        QFile log(m_logFile);
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("the user's notes\n");
        log.close();

        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY(QFile::exists(m_logFile));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // One more turn of the event loop after the window is exposed, for work the first show
        // leaves to the next turn, such as the docks' working sizes.
        QTest::qWait(0);
    }

    void cleanupTestCase()
    {
        m_window.reset();
        QFile::remove(m_logFile);
    }

    // The window shows without making what it hides (the clip inspector's
    // pages, the preferences window); each is whole once it is needed.
    void hiddenPartsWaitUntilNeeded()
    {
        // These checks hold only on an untouched window: a later test that clicks a clip or opens
        // the preferences would have built the pages already.
        auto *inspector = m_window->findChild<ClipInspector *>();
        PreferenceWindow *preferences = m_window->preferenceWindow();
        QVERIFY(inspector && preferences);
        QVERIFY(!inspector->pagesBuilt());
        QCOMPARE(inspector->currentPage(), int(ClipInspector::PlaceholderPage));
        QVERIFY(preferences->isHidden() && !preferences->pagesBuilt());
        // The docked preferences are in sight at start: whole.
        QVERIFY(m_window->form()->preferencesWidget->pagesBuilt());

        // The operator's click on a clip shows it in the inspector.
        TableauCue *table = m_window->tableauCue();
        // The clip goes into row 0, so the table needs at least one row.
        while (table->rowCount() < 1)
            table->addSceneCmd(-1, -1, QJsonObject());
        table->createClipAction(0, 0, Utility::Audio, QJsonObject{{QStringLiteral("name"), QStringLiteral("Intro")}});
        Clip *clip = table->clipAt(0, 0);
        QVERIFY(clip);
        // visualRect() answers in viewport coordinates, so the click is sent to the viewport and
        // not to the table itself. A real click is used because selecting the cell from code would
        // not show that the operator's way works.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualRect(table->model()->index(0, 0)).center());
        // The page may change after the click has returned, hence the retrying compare.
        QTRY_COMPARE(inspector->currentPage(), int(ClipInspector::AudioPage));
        QVERIFY(inspector->pagesBuilt());
        auto *pages = inspector->findChild<QStackedWidget *>();
        QVERIFY(pages);
        // Takes the first line edit found on the current page, which has to be the one with the
        // clip's name.
        auto *name = pages->currentWidget()->findChild<QLineEdit *>();
        QVERIFY(name);
        QCOMPARE(name->text(), clip->name());
        // Takes back the clip's creation; the inspector must let go of the removed clip and fall
        // back to its placeholder.
        sharedUndoStack()->undo();
        QTRY_COMPARE(inspector->currentPage(), int(ClipInspector::PlaceholderPage));

        // The command opens the preferences whole, on their first filled page.
        action("actionPreference")->trigger();
        QVERIFY(preferences->isVisible() && preferences->pagesBuilt());
        QCOMPARE(preferences->form()->tabWidget->currentWidget(), preferences->form()->Audio);
        // The page widget exists in the form in any case; finding a combo box inside it shows that
        // it was filled.
        QVERIFY(preferences->form()->Audio->findChild<QComboBox *>(QStringLiteral("driverCombo")));
        action("actionPreference")->trigger();
        QVERIFY(preferences->isHidden());

        // The DMX sheet, tabbed behind, makes its cells when its tab is chosen.
        Ui_MainWindow *ui = m_window->form();
        // Qt counts a dock tabbed behind another as visible, so isVisible() cannot tell whether
        // the sheet is in sight. The cells therefore have to wait for the tab to be chosen and not
        // for a plain show.
        QVERIFY(ui->dmxWidget->isVisible());
        QVERIFY(!ui->dmxWidget->cellsBuilt());
        m_window->setActiveDockTab(ui->dmxDockWidget);
        QTRY_VERIFY(ui->dmxWidget->cellsBuilt());
        // A DMX universe has 512 channels, so index 511 is the last cell of a full one.
        QTRY_VERIFY(ui->dmxWidget->cells().at(511)->isVisible());
        // Brings the programmer back to the front, where docksInTheirAreas expects to find it.
        m_window->setActiveDockTab(ui->programmerDockWidget);
    }

    // The about box is made when the operator first opens it, then reused.
    void aboutWindowWaitsUntilOpened()
    {
        // Holds as long as no earlier test has opened the about box.
        QCOMPARE(m_window->aboutWindow(), nullptr);
        QCOMPARE(m_window->findChildren<AboutWindow *>().size(), 0);
        action("actionAboutOrvalis")->trigger();
        AboutWindow *about = m_window->aboutWindow();
        QVERIFY(about && about->isVisible());
        // The version is a literal here, so it has to be changed together with the program's
        // version.
        QCOMPARE(about->form()->versionlabel->text(), QStringLiteral("1.3.8"));
        about->hide();
        action("actionAboutOrvalis")->trigger();
        // The same pointer and a single child: the second opening shows the hidden window again
        // and makes no new one.
        QCOMPARE(m_window->aboutWindow(), about);
        QVERIFY(about->isVisible());
        QCOMPARE(m_window->findChildren<AboutWindow *>().size(), 1);
        about->hide();
    }

    // Every panel is in "Move panel" and has its own "Déplacer vers" menu,
    // filled, from the start.
    void panelMenusListEveryPanel()
    {
        // The submenu is looked up by its English text, so this test needs the window in English.
        QMenu *move = nullptr;
        for (QAction *a : m_window->windowMenu()->actions()) {
            if (a->menu() && a->text() == QStringLiteral("Move panel"))
                move = a->menu();
        }
        QVERIFY(move);
        QStringList listed;
        for (QAction *a : move->actions()) {
            QVERIFY(a->menu());
            listed << a->text();
        }
        QStringList titles;
        for (const QPointer<OrvDockWidget> &dock : m_window->managedDocks()) {
            QVERIFY(dock);
            titles << dock->windowTitle();
            const QList<QAction *> own = dock->actions();
            // The third of a dock's own actions carries the move menu; adding or reordering
            // actions on the docks breaks the index used below.
            QCOMPARE(own.size(), 3);
            QVERIFY(own.at(2)->menu());
            QStringList texts;
            for (QAction *a : own.at(2)->menu()->actions())
                texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
            // No workspace is open yet, so the main window and the new window are the two targets.
            // The inner parentheses keep the preprocessor from splitting the braced list at its
            // commas.
            QCOMPARE(texts, (QStringList{"Main window", "|", "New dock window"}));
        }
        QCOMPARE(titles.size(), 21);
        // Both lists are sorted because the menu's order is not under test, just that the same
        // panels appear in each.
        listed.sort();
        titles.sort();
        QCOMPARE(listed, titles);
    }

    void actions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("context");
        QTest::addColumn<int>("state"); // 0 plain, 1 checkable, 2 checked, 3 disabled
        // Short names for the three shortcut contexts, to keep the table readable. They decide
        // where a key works: in the active window, in the whole application, or in the widget
        // holding the action and its children.
        const int W = Qt::WindowShortcut, A = Qt::ApplicationShortcut, C = Qt::WidgetWithChildrenShortcut;
        const struct
        {
            const char *name, *text, *keys;
            int context, state;
        } rows[] = {
            {"actionNew", "New", "", W, 0},
            {"actionSave", "Save", "Ctrl+S", A, 0},
            {"actionSave_as", "Save as ...", "Ctrl+Shift+S", A, 0},
            {"actionSave_and_build", "Save and build", "Ctrl+Alt+Shift+S", A, 0},
            {"actionSave_template", "Save template", "", W, 0},
            {"actionLoad", "Load", "Ctrl+O", A, 0},
            {"actionPartial_Load", "Partial Load", "Ctrl+Shift+O", A, 0},
            {"actionImport_ASCII", "Import ASCII", "Ctrl+Alt+Shift+O", A, 0},
            {"actionExport_ASCII", "Export ASCII", "Ctrl+Alt+Shift+E", A, 0},
            {"actionPreference", "Preferences", "", W, 1},
            {"actionQuit", "Quit", "", A, 0},
            {"actionUndo", "Undo", "", W, 0},
            {"actionRedo", "Redo", "", A, 0},
            {"actionRename", "Rename", "Ctrl+R", A, 0},
            {"actionCut", "Cut", "Ctrl+X", A, 0},
            {"actionCopy", "Copy", "Ctrl+C", A, 0},
            {"actionPaste", "Paste", "Ctrl+V", C, 0},
            {"actionPreferences", "Preferences", "Ctrl+Shift+P", W, 0},
            {"actionAdd_Light_Track", "Add Light Track", "", W, 3},
            {"actionAdd_Light_Fx_Track", "Add Light Grid Track", "", W, 0},
            {"actionAdd_Automation_Track", "Add Automation Track", "", W, 0},
            {"actionDelete_Track", "Delete Tracks", "Ctrl+Shift+Backspace", W, 0},
            {"actionDeleteCue", "Delete Cue", "Backspace", W, 0},
            {"actionAddStop", "Add Stop", "Ctrl+E", W, 0},
            {"actionSetTime", "Set Time", "Ctrl+T", W, 0},
            {"actionAddScene", "Add Scene", "Ctrl+I", W, 0},
            {"actionDeleteScene", "Delete Scene", "", W, 0},
            {"actionStoreCue", "Store", "F1", W, 0},
            {"actionUpdateCue", "Update", "F2", W, 0},
            {"actionMixer", "Mixer", "", W, 2},
            {"actionPreviewCue", "Cue", "", W, 2},
            {"actionArduino", "Arduino", "", W, 2},
            {"actionOSCIn", "OSC In Cmd", "", W, 2},
            {"actionVideoSurfaces", "Video surfaces", "", W, 2},
            {"actionDefault", "Default", "", W, 0},
            {"actionAddAudioTrack", "Audio", "Ctrl+Shift+T", A, 0},
            {"actionAddLightTrack", "Light", "Ctrl+L", A, 0},
            {"actionAddVideoTrack", "Video", "Ctrl+Shift+V", A, 0},
            {"actionAddAutomationTrack", "Automation", "Ctrl+Shift+A", A, 0},
            {"actionAddLightFxTrack", "Light Fx", "Ctrl+Shift+L", A, 0},
            {"actionAddLightFxCue", "LightFx", "", W, 0},
            {"actionAddCue", "Add Cue", "", W, 0},
            {"actionAboutOrvalis", "About Orvalis", "", A, 0},
            // Built by the window: transport keys and timed fades.
            {"actionGo", "Go", "Space", A, 0},
            {"actionGoBack", "Go Back", "Ctrl+Space", A, 0},
            {"actionPause", "Pause", "Shift+Space", A, 0},
            {"actionStopAll", "Stop All", "", A, 0},
            {"actionFadeAll", "Fade All", "", A, 0},
            {"actionFadeAll3s", "Fade All 3s", "D", A, 0},
            {"actionFadeAll5s", "Fade All 5s", "F", A, 0},
            {"actionFadeAll10s", "Fade All 10s", "G", A, 0},
        };
        // The object name doubles as the row's name, so a failure says which action is wrong.
        for (const auto &r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromLatin1(r.text)
                                  << QString::fromLatin1(r.keys) << r.context << r.state;
    }

    // Runs on the shared window and not on a fresh one. actionPreference, for example, is expected
    // unchecked, which holds because hiddenPartsWaitUntilNeeded triggers it a second time to close
    // the preferences.
    void actions()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, keys);
        QFETCH(int, context);
        QFETCH(int, state);
        QAction *a = action(name);
        QVERIFY2(a, qPrintable(name));
        QCOMPARE(a->text(), text);
        // An empty text gives an empty key sequence, which equals the shortcut of an action
        // without one.
        QCOMPARE(a->shortcut(), QKeySequence(keys));
        QCOMPARE(int(a->shortcutContext()), context);
        // The state is one number for three properties: 1 is checkable but off, 2 is checkable and
        // on, 3 is disabled and not checkable. For state 2 the three compares expect true, true,
        // true; for state 3 they expect false, false, false.
        QCOMPARE(a->isCheckable(), state == 1 || state == 2);
        QCOMPARE(a->isChecked(), state == 2);
        QCOMPARE(a->isEnabled(), state != 3);
        // Every action with a key works in the window.
        if (!a->shortcut().isEmpty())
            QVERIFY(m_window->actions().contains(a));
    }

    void formCountsAndMenus()
    {
        Ui_MainWindow *ui = m_window->form();
        QCOMPARE(m_window->size().isValid(), true);
        // On macOS Qt uses these roles to move Quit and About into the application menu; without
        // them it has to guess from the text.
        QCOMPARE(ui->actionQuit->menuRole(), QAction::QuitRole);
        QCOMPARE(ui->actionAboutOrvalis->menuRole(), QAction::AboutRole);
        QStringList bar;
        for (QAction *a : ui->menubar->actions())
            bar << a->menu()->title();
        QCOMPARE(bar, QStringList({"File", "Edition", "Track", "Cue", "View", "Window", "Help"}));
        QCOMPARE(entries(ui->menuFile),
                 QStringList({"actionNew", "actionSave", "actionSave_as", "actionSave_and_build", "actionSave_template",
                              "-", "actionLoad", "actionPartial_Load", "-", "actionImport_ASCII",
                              "actionExport_ASCII", "-", "actionPreference", "-", "actionQuit"}));
        // The entries here are actionStackUndo and actionStackRedo, not the form's actionUndo and
        // actionRedo, which the actions test still expects to exist.
        QCOMPARE(entries(ui->menuEdition), QStringList({"-", "actionStackUndo", "actionStackRedo", "actionCut",
                                                        "actionCopy", "actionPaste", "-", "actionRename"}));
        QCOMPARE(entries(ui->menuTrack), QStringList({"menuAdd_Track", "actionDelete_Track", "-", "actionTrackColor",
                                                      "actionResetTrackColor"}));
        QCOMPARE(entries(ui->menuAdd_Track),
                 QStringList({"actionAddAudioTrack", "actionAddLightTrack", "actionAddVideoTrack",
                              "actionAddAutomationTrack", "actionAddLightFxTrack"}));
        QCOMPARE(entries(ui->menuCue),
                 QStringList({"actionDeleteCue", "actionAddStop", "-", "actionAddScene", "actionDeleteScene", "-",
                              "actionStoreCue", "actionUpdateCue", "actionFadeAll3s", "actionFadeAll5s",
                              "actionFadeAll10s"}));
        // View: Language, separator, Style, separator, then one entry per dock.
        const QStringList view = entries(ui->menuView);
        // The Language submenu has no object name, so entries() gives an empty string for it.
        QCOMPARE(view.mid(0, 4), QStringList({QString(), "-", "menuStyle", "-"}));
        // Four fixed entries and one for each of the 21 docks, 25 in all. A new dock changes this
        // number and the 21 in the other tests.
        QCOMPARE(view.size(), 4 + 21);
        QVERIFY(view.contains("viewAction_mixerDockWidget"));
        QCOMPARE(entries(ui->menuHelp), QStringList({"actionCheckForUpdates", "-", "actionAboutOrvalis"}));
        // Every key of the window's tree works in it, registered once.
        m_window->registerShortcutActions();
        // The call above runs on a window whose actions are registered already, so a count of 1
        // shows that it can be repeated. actionSetTime is in none of the menus listed in full
        // above, so its key depends on the window's own list of actions.
        QCOMPARE(m_window->actions().count(ui->actionSave), 1);
        QCOMPARE(m_window->actions().count(ui->actionSetTime), 1);
    }

    void docksInTheirAreas()
    {
        const QList<QPointer<OrvDockWidget>> docks = m_window->managedDocks();
        QCOMPARE(docks.size(), 21);
        // Names just the docks that are not at the bottom. The lookup below falls back to the
        // bottom area for the rest: nine of the 21 are listed, which leaves twelve.
        const QHash<QString, Qt::DockWidgetArea> areas = {
            {"mainKeyboardDockWidget", Qt::TopDockWidgetArea},
            {"masterDockWidget", Qt::LeftDockWidgetArea},
            {"clockDockWidget", Qt::RightDockWidgetArea},
            {"lightkeyboardDockWidget", Qt::RightDockWidgetArea},
            {"historyDockWidget", Qt::RightDockWidgetArea},
            {"shortcutDockWidget", Qt::RightDockWidgetArea},
            {"midiDockWidget", Qt::RightDockWidgetArea},
            {"OscCmdDockWidget", Qt::RightDockWidgetArea},
            {"preferencesDockWidget", Qt::RightDockWidgetArea},
        };
        for (const QPointer<OrvDockWidget> &dock : docks) {
            QVERIFY(dock);
            // A dock in a workspace window would have another parent, so this must run while no
            // panel has been moved out.
            QCOMPARE(dock->parent(), m_window.get());
            const Qt::DockWidgetArea area = areas.value(dock->objectName(), Qt::BottomDockWidgetArea);
            QVERIFY2(m_window->dockWidgetArea(dock) == area, qPrintable(dock->objectName()));
        }
        // oscInRaisesTheHiddenOscDock, next in order, starts from this hidden dock.
        QVERIFY(m_window->oscCmdDock()->isHidden());
        // The bottom group shows the programmer, the right one the light keypad.
        Ui_MainWindow *ui = m_window->form();
        // The groups are asked through a dock that is tabbed behind, the mixer, to show that it
        // shares its tab bar with the programmer.
        QCOMPARE(currentTabOf(ui->mixerDockWidget), ui->programmerDockWidget);
        QCOMPARE(currentTabOf(ui->lightkeyboardDockWidget), ui->lightkeyboardDockWidget);
        QCOMPARE(ui->mixerDockWidget->minimumSize(), QSize(95, 46));
        QCOMPARE(ui->mainKeyboardDockWidget->minimumSize(), QSize(95, 100));
        QCOMPARE(ui->clockDockWidget->minimumSize(), QSize(95, 42));
        // The form's placeholders are replaced, not kept hidden.
        for (const char *placeholder : {"cueEdit", "programmerWidget", "groupWidget", "Presets", "midiCmd"})
            QVERIFY2(!m_window->findChild<QWidget *>(QLatin1String(placeholder)), placeholder);
        // One widget with this name, and of the real class: a placeholder left beside the page
        // would make two, and one left in its place would fail the cast.
        const QList<QWidget *> midi = m_window->findChildren<QWidget *>(QStringLiteral("MidiAffectations"));
        QCOMPARE(midi.size(), 1);
        QVERIFY(qobject_cast<MidiAffectations *>(midi.first()));
        // A layout that names the page gets it from the factory.
        Factory factory;
        // Made without a parent, so the test owns the object and has to delete it.
        std::unique_ptr<QObject> made(factory.CreateObject(QStringLiteral("MidiAffectations"), nullptr));
        QVERIFY(qobject_cast<MidiAffectations *>(made.get()));
        QCOMPARE(ui->mixerDockWidget->windowTitle(), QStringLiteral("Mixer"));
        QCOMPARE(ui->lightChannelsDockWidget->windowTitle(), QStringLiteral("Channels Sheet"));
        QCOMPARE(ui->dmxDockWidget->windowTitle(), QStringLiteral("DMX Sheet"));
    }

    void oscInRaisesTheHiddenOscDock()
    {
        OrvDockWidget *osc = m_window->oscCmdDock();
        QVERIFY(osc->isHidden());
        action("actionOSCIn")->trigger();
        QVERIFY(osc->isVisible());
        QCOMPARE(currentTabOf(osc), osc);
        // Being visible is not enough, as a dock tabbed behind counts as visible too. A visible
        // region that is not empty shows that the panel is really in front.
        QVERIFY(!osc->visibleRegion().isEmpty());
        // Back to the light keypad.
        m_window->setActiveDockTab(m_window->form()->lightkeyboardDockWidget);
        // The OSC dock stays open behind the keypad: asking for its group now gives the keypad.
        QCOMPARE(currentTabOf(osc), m_window->form()->lightkeyboardDockWidget);
    }

    void hosting()
    {
        Ui_MainWindow *ui = m_window->form();
        QCOMPARE(m_window->centralWidget(), ui->centralwidget);
        // The hosts keep the names the window gives them, not their forms'.
        QCOMPARE(ui->Channel->objectName(), QStringLiteral("Channel"));
        QCOMPARE(ui->lightControlDockWidget->contentWidget(), ui->Channel);
        QCOMPARE(ui->lightPatch->objectName(), QStringLiteral("lightPatch"));
        QCOMPARE(ui->lightPatchDockWidget->contentWidget(), ui->lightPatch);
        QCOMPARE(ui->dmxWidget->objectName(), QStringLiteral("dmxWidget"));
        // A host that kept its own form's name would be found here under that name, and code
        // looking it up by the window's name would miss it.
        for (const char *formName : {"ChanelWidget", "LightPatch", "PresetPool"})
            QVERIFY2(!m_window->findChild<OrvWidget *>(QLatin1String(formName)), formName);
        QCOMPARE(ui->centralwidget->findChild<TableauCue *>(QStringLiteral("tableCue")), ui->tableCue);
        QVERIFY(ui->tableCue->width() > 0 && ui->tableCue->height() > 0);
        QCOMPARE(ui->mixerScroll->widget(), ui->mixer);
        QVERIFY(ui->mixerDockWidget->isAncestorOf(ui->mixerScroll));
        // The mixer is tabbed behind the programmer, so nothing of it can be seen although it is
        // not hidden. The two switches below turn this on and off again.
        QVERIFY(ui->mixer->visibleRegion().isEmpty());
        // The operator gives the bottom docks some height.
        m_window->resizeDocks({ui->programmerDockWidget}, {300}, Qt::Vertical);
        m_window->setActiveDockTab(ui->mixerDockWidget);
        QTRY_VERIFY(!ui->mixer->visibleRegion().isEmpty());
        m_window->setActiveDockTab(ui->programmerDockWidget);
        QTRY_VERIFY(ui->mixer->visibleRegion().isEmpty());
        // An untabbed dock changes no tab bar.
        QList<int> before;
        // Notes the current index of each tab bar. The two lists can be compared because
        // findChildren() walks the same unchanged object tree both times.
        for (QTabBar *bar : m_window->findChildren<QTabBar *>())
            before << bar->currentIndex();
        m_window->setActiveDockTab(ui->clockDockWidget);
        QList<int> after;
        for (QTabBar *bar : m_window->findChildren<QTabBar *>())
            after << bar->currentIndex();
        QCOMPARE(after, before);
    }

    // Checks the link in both directions: showing or hiding the window moves the action's check
    // mark, and triggering the action shows or hides the window. It needs the window hidden at the
    // start and leaves it hidden.
    void preferenceWindowFollowsItsAction()
    {
        QAction *preference = action("actionPreference");
        PreferenceWindow *window = m_window->preferenceWindow();
        QVERIFY(window && window->isHidden() && !preference->isChecked());
        window->show();
        QVERIFY(preference->isChecked());
        window->hide();
        QVERIFY(!preference->isChecked());
        preference->trigger();
        QVERIFY(window->isVisible());
        preference->trigger();
        QVERIFY(window->isHidden());
    }

    // An empty programmer stores no palette, but the palettes come to the front.
    void storePaletteRequestRaisesThePalettes()
    {
        Ui_MainWindow *ui = m_window->form();
        auto *channel = qobject_cast<ChanelWidget *>(ui->lightControlDockWidget->contentWidget());
        QVERIFY(channel);
        auto *palettes = Orvalis::Light::LightController::instance()->paletteManager();
        const qsizetype before = palettes->palettes().size();
        // The signal is sent directly, in place of the operator's button, so this covers the
        // window's answer to the request and not the button.
        emit channel->storePaletteRequested();
        QCOMPARE(palettes->palettes().size(), before);
        QCOMPARE(currentTabOf(ui->PresetsDockWidget), ui->PresetsDockWidget);
        // Puts the programmer tab back in front for the tests that follow.
        m_window->setActiveDockTab(ui->programmerDockWidget);
    }

    void updateCheckRunsSilentlyOnceTheLoopRuns()
    {
        // The one check counted so far is the start-up one, sent since the event loop began to run
        // in initTestCase. An earlier test that triggered a check would upset this number.
        QCOMPARE(m_window->updateChecker()->checkCount(), 1);
        QSignalSpy failed(m_window->updateChecker(), &UpdateChecker::checkFailed);
        action("actionCheckForUpdates")->trigger();
        // The count rises as soon as the action is triggered, while the failure arrives later from
        // the network, so that one is waited for.
        QCOMPARE(m_window->updateChecker()->checkCount(), 2);
        // The closed test port refuses: not silent, so it is reported.
        QTRY_COMPARE(failed.size(), 1);
    }

    void lightKeyboardActions()
    {
        // Collected by name prefix from the window's own actions, so an action that was made but
        // not added to the window is missing from the count.
        QList<QAction *> light;
        for (QAction *a : m_window->actions()) {
            if (a->objectName().startsWith(QLatin1String("lightKeyboard.")))
                light << a;
        }
        QCOMPARE(light.size(), 29);
        for (QAction *a : light) {
            QCOMPARE(a->property("shortcutCategory").toString(), QStringLiteral("Light Keyboard"));
            QCOMPARE(a->shortcutContext(), Qt::ApplicationShortcut);
        }
        QCOMPARE(action("lightKeyboard.thru")->shortcut(), QKeySequence(QStringLiteral("Shift+Tab")));
        QCOMPARE(action("lightKeyboard.atFull")->shortcut(), QKeySequence(QStringLiteral("Shift+I")));
        QCOMPARE(m_window->digitFilter()->digitActions().size(), 10);
        // The filter's list is in digit order, so the index is the digit: ten entries, with digit5
        // at index 5.
        QCOMPARE(m_window->digitFilter()->digitActions().at(5), action("lightKeyboard.digit5"));
        // A second run makes no action and no connection.
        m_window->createLightKeyboardActions();
        QCOMPARE(m_window->findChildren<QAction *>(QStringLiteral("lightKeyboard.digit5")).size(), 1);
        LightKeyBoard *keys = m_window->lightKeyBoard();
        // Starts from an empty command line, so that the display holds this test's key alone.
        keys->triggerClear();
        action("lightKeyboard.digit5")->trigger();
        // One trigger types one digit. A second connection to the same action would give "55"
        // here.
        QCOMPARE(keys->commandDisplay(), QStringLiteral("5"));
        keys->triggerClear();
    }

    // The palette and the style sheet belong to the application and the bundled path is a static
    // setting, so each change made here would reach later tests. The end of the test sets the path
    // back and loads the bundled sheet again.
    void theme()
    {
        const QPalette palette = QApplication::palette();
        QCOMPARE(palette.color(QPalette::Active, QPalette::Window), QColor("#111418"));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), QColor("#9aa3b2"));
        QCOMPARE(palette.color(QPalette::Active, QPalette::Text), QColor("#e7eaf0"));
        // lighter(115) raises the colour's brightness by 15 percent: the strongest channel of
        // #343b46 is 0x46, or 70, and becomes about 80.
        QCOMPARE(palette.color(QPalette::Active, QPalette::Light), QColor("#343b46").lighter(115));
        QCOMPARE(palette.color(QPalette::Active, QPalette::Shadow), QColor(0, 0, 0, 180));
        QFile bundled(QStringLiteral(":/styles/orvalis_dark.qss"));
        // Read in text mode, so that line ends of the file do not make the whole-text compare
        // fail.
        QVERIFY(bundled.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString bundledText = QString::fromUtf8(bundled.readAll());
        QCOMPARE(qApp->styleSheet(), bundledText);

        // With the bundled theme at hand, a legacy file beside the program is ignored.
        const QString legacy = MainWindow::legacyStyleSheetPaths().first();
        QVERIFY(QDir().mkpath(QFileInfo(legacy).absolutePath()));
        QFile file(legacy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("QWidget { color: red; }");
        file.close();
        // Emptied first, so the compare below proves that the sheet was loaded again and not just
        // left standing.
        qApp->setStyleSheet(QString());
        m_window->applyDefaultStyleSheet();
        QCOMPARE(qApp->styleSheet(), bundledText);

        // Without it the legacy file is used.
        MainWindow::setBundledStyleSheetPath(QStringLiteral(":/styles/missing.qss"));
        // The bundled path now names a resource that does not exist, which is what makes the
        // window turn to the legacy file written above.
        m_window->applyDefaultStyleSheet();
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { color: red; }"));
        // Gone before the next part, which needs all the legacy places to be empty.
        QVERIFY(QFile::remove(legacy));
        // rmpath() removes folders only while they are empty, so other files kept there survive.
        QDir(QCoreApplication::applicationDirPath()).rmpath(QStringLiteral("stylesheet/0_default"));

        // Nothing usable: the seven paths beside the program, in order, in the
        // warning; the working folder is not searched; the sheet stays.
        QTemporaryDir work;
        const QString previous = QDir::currentPath();
        // A usable sheet in the working folder, under the same relative path as a legacy one. Were
        // the search relative to that folder, this green sheet would be loaded.
        QDir(work.path()).mkpath(QStringLiteral("stylesheet/0_default"));
        QFile decoy(work.filePath(QStringLiteral("stylesheet/0_default/appli.qss")));
        QVERIFY(decoy.open(QIODevice::WriteOnly));
        decoy.write("QWidget { color: green; }");
        decoy.close();
        // The working folder belongs to the whole process, so it is set back straight after the
        // call, before a failing check could leave the test.
        QDir::setCurrent(work.path());
        LogCapture log;
        m_window->applyDefaultStyleSheet();
        QDir::setCurrent(previous);
        const QStringList paths = MainWindow::legacyStyleSheetPaths();
        QCOMPARE(paths.size(), 7);
        QCOMPARE(log.warnings().size(), 1);
        const QString warning = log.warnings().first();
        QVERIFY(warning.startsWith(QStringLiteral("[StyleSheet] Unable to load bundled or legacy stylesheet.")));
        // Walks through the warning from left to right: each path is searched from just after the
        // start of the one before, so a path in the wrong order is not found. indexOf() then gives
        // -1, which is less than any start position, and the check fails.
        qsizetype at = 0;
        for (const QString &path : paths) {
            const qsizetype found = warning.indexOf(path, at);
            QVERIFY2(found >= at, qPrintable(path));
            at = found + 1;
        }
        QVERIFY(!warning.contains(work.path()));
        // The red legacy sheet of the previous part is still set, though its file is gone.
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { color: red; }"));

        // Puts the static path back, then loads the theme through the menu's Default action, which
        // covers that action as well.
        MainWindow::setBundledStyleSheetPath(QStringLiteral(":/styles/orvalis_dark.qss"));
        m_window->form()->actionDefault->trigger();
        QCOMPARE(qApp->styleSheet(), bundledText);
    }

    void fontSizes_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("1080p") << QSize(1920, 1080) << 96.0 << QList<int>{10, 12, 14};
        QTest::newRow("720p") << QSize(1280, 720) << 96.0 << QList<int>{9, 10, 12};
        QTest::newRow("4k at 144") << QSize(3840, 2160) << 144.0 << QList<int>{16, 18, 21};
        QTest::newRow("portrait") << QSize(1080, 1920) << 96.0 << QList<int>{19, 21, 25};
        // Integer divisions that come to 7, 8 and 10. The 720p row fits the same divisors on its
        // height: 720 gives 9, 10 and 12.
        QTest::newRow("small screen") << QSize(800, 600) << 96.0 << QList<int>{600 / 80, 600 / 70, 600 / 60};
    }

    void fontSizes()
    {
        QFETCH(QSize, screen);
        QFETCH(double, dpi);
        QFETCH(QList<int>, sizes);
        // The screen size and the dpi are passed in, so no real screen of that size is needed to
        // run the rows.
        const MainWindow::FontSizes got = MainWindow::fontSizesFor(screen, dpi);
        QCOMPARE((QList<int>{got.small, got.normal, got.large}), sizes);
    }

    void osTextNamesTheRunningSystem()
    {
        // On Ubuntu, for example, productType() is "ubuntu", so the text has to start with
        // "UBUNTU/".
        const QString text = MainWindow::osVersionText();
        QVERIFY(text.startsWith(QSysInfo::productType().toUpper() + QLatin1Char('/')));
        QVERIFY(!text.startsWith(QStringLiteral("WINDOWS/")));
    }

    void languageSwitch()
    {
        QMenu *language = m_window->languageMenu();
        QVERIFY(language);
        // The menu exists already; a second call must leave its two entries as they are and not
        // add them again.
        m_window->createLanguageMenu();
        QCOMPARE(m_window->findChildren<QMenu *>().count(language), 1);
        QCOMPARE(language->actions().size(), 2);

        // The action at index 1 is French and the one at index 0 English. The check mark moves
        // from one to the other, and the menus built in code have to change their texts along with
        // those of the form.
        m_window->setLanguageFrench();
        QCOMPARE(language->actions().at(1)->text(), QStringLiteral("Francais"));
        QVERIFY(language->actions().at(1)->isChecked());
        QVERIFY(!language->actions().at(0)->isChecked());
        QCOMPARE(language->title(), QStringLiteral("Langue"));
        QCOMPARE(m_window->windowMenu()->title(), QStringLiteral("Fenetre"));
        QCOMPARE(m_window->windowMenu()->actions().at(1)->text(),
                 QStringLiteral("Restaurer la disposition par defaut"));
        QCOMPARE(m_window->form()->menuFile->title(), QStringLiteral("Fichier"));
        QCOMPARE(m_window->form()->actionSave->text(), QStringLiteral("Enregistrer"));

        // Also needed by windowMenus, which finds its entries by their English texts.
        m_window->setLanguageEnglish();
        QVERIFY(language->actions().at(0)->isChecked());
        QCOMPARE(m_window->windowMenu()->title(), QStringLiteral("Window"));
        QCOMPARE(m_window->form()->menuFile->title(), QStringLiteral("File"));
    }

    // View entries follow their docks; the Window menu moves panels between
    // windows, renames and closes workspaces, and restores the first layout.
    void windowMenus()
    {
        Ui_MainWindow *ui = m_window->form();
        OrvDockWidget *mixer = ui->mixerDockWidget;
        // Registered twice on purpose, on top of the start-up: the dock must still have a single
        // entry in View.
        m_window->registerManagedDock(mixer);
        m_window->registerManagedDock(mixer);
        const QList<QAction *> viewActions = m_window->findChildren<QAction *>(QStringLiteral("viewAction_mixerDockWidget"));
        QCOMPARE(viewActions.size(), 1);
        QAction *view = viewActions.first();
        // The entry and the dock follow each other: hiding the dock clears the check mark, and
        // triggering the entry shows the dock again.
        mixer->hide();
        QVERIFY(!view->isChecked());
        view->trigger();
        QVERIFY(mixer->isVisible());
        QVERIFY(view->isChecked());

        QMenu *window = m_window->windowMenu();
        const QList<QAction *> bar = ui->menubar->actions();
        // The Window menu stands directly before Help in the menu bar.
        QCOMPARE(bar.indexOf(window->menuAction()) + 1, bar.indexOf(ui->menuHelp->menuAction()));
        QMenu *move = nullptr;
        QMenu *workspaces = nullptr;
        for (QAction *a : window->actions()) {
            if (a->menu() && a->text() == QStringLiteral("Move panel"))
                move = a->menu();
            if (a->menu() && a->text() == QStringLiteral("Workspaces"))
                workspaces = a->menu();
        }
        QVERIFY(move && workspaces);
        // Finds an entry by its exact text, or null. Entries are looked up afresh after a change,
        // since a rebuild of the menus can replace them; the menus held in move and workspaces are
        // filled again and stay usable.
        auto entry = [](QMenu *menu, const QString &text) -> QAction * {
            for (QAction *a : menu->actions()) {
                if (a->text() == text)
                    return a;
            }
            return nullptr;
        };

        // "Move panel" > the mixer > "New dock window" puts it in a workspace.
        QAction *mixerEntry = entry(move, mixer->windowTitle());
        QVERIFY(mixerEntry && mixerEntry->menu());
        entry(mixerEntry->menu(), QStringLiteral("New dock window"))->trigger();
        DockWorkspaceManager *manager = m_window->dockWorkspaceManager();
        QCOMPARE(manager->workspaceWindows().size(), 1);
        DockWorkspaceWindow *first = manager->workspaceWindows().first();
        QCOMPARE(manager->workspaceOf(mixer), first);
        // The menus were rebuilt: the workspace is listed under its title.
        QAction *listed = entry(workspaces, first->windowTitle());
        QVERIFY(listed && listed->menu());

        // Rename through the seam; a cancelled dialog changes nothing.
        QString asked;
        // What the hooked dialog returns: a text is the operator's answer, an empty optional is
        // Cancel. The spaces around the name have to be trimmed away, so the title becomes
        // "Booth".
        std::optional<QString> answer = QStringLiteral("  Booth  ");
        WindowDialogs::setTextHook([&](const WindowTextDialog &dialog) {
            asked = dialog.title + QLatin1Char('|') + dialog.label + QLatin1Char('|') + dialog.text;
            return answer;
        });
        entry(listed->menu(), QStringLiteral("Rename"))->trigger();
        QCOMPARE(asked, QStringLiteral("Rename workspace|Workspace name|") + QStringLiteral("Workspace 1"));
        QCOMPARE(first->windowTitle(), QStringLiteral("Booth"));
        answer.reset();
        m_window->renameDockWorkspaceWindow(first);
        QCOMPARE(first->windowTitle(), QStringLiteral("Booth"));
        // The hook refers to local variables of this test, so it has to be gone before they are.
        WindowDialogs::setTextHook(nullptr);

        // A second workspace holding the masters; the default layout closes
        // both without a question and brings the panels home.
        m_window->createDockWorkspaceWindow();
        QCOMPARE(manager->workspaceWindows().size(), 2);
        // Index 1 is the workspace just created; the first one still holds the mixer.
        manager->moveDockToWorkspace(ui->masterDockWidget, manager->workspaceWindows().at(1), Qt::LeftDockWidgetArea);
        // Forgets earlier questions, so that the list being empty below speaks for the restore
        // alone.
        m_dialogs.asked.clear();
        entry(window, QStringLiteral("Restore default layout"))->trigger();
        QVERIFY(manager->workspaceWindows().isEmpty());
        QVERIFY(m_dialogs.asked.isEmpty());
        QCOMPARE(manager->containerOf(mixer), static_cast<QMainWindow *>(m_window.get()));
        QCOMPARE(manager->containerOf(ui->masterDockWidget), static_cast<QMainWindow *>(m_window.get()));
        const QString title = mixer->windowTitle();
        mixer->setWindowTitle(QStringLiteral("Sound desk"));
        // The entry in View takes over a changed dock title without a rebuild of the menus.
        QCOMPARE(view->text(), QStringLiteral("Sound desk"));
        mixer->setWindowTitle(title);

        // Rebuilding the menus leaves no old submenus behind.
        const auto submenus = [](QMenu *menu) { return menu->findChildren<QMenu *>().size(); };
        // Objects given to deleteLater() stay until their delete event is delivered, and an
        // ordinary turn of events inside a test may leave them waiting. Delivering those events
        // before each count keeps submenus already on their way out from being counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qsizetype moveMenus = submenus(move);
        const qsizetype workspaceMenus = submenus(workspaces);
        // Five rebuilds, so that even one submenu left behind each time adds up to a clear
        // difference.
        for (int i = 0; i < 5; ++i)
            m_window->rebuildWorkspaceMenu();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(submenus(move), moveMenus);
        QCOMPARE(submenus(workspaces), workspaceMenus);
        // One submenu for each managed dock and none nested deeper, as findChildren() also looks
        // further down the tree.
        QCOMPARE(submenus(move), qsizetype(m_window->managedDocks().size()));
    }
};

// The class is declared in a .cpp file, so the moc output is included at the end, after the class
// it describes. Without it the meta-object, and with it the list of test slots, would be missing.
ORV_TEST_MAIN(TestMainWindowForm)
#include "tst_mainwindowform.moc"
