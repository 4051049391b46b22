#include "OrvTest.h"

#include "MainWindowRig.h"

#include "core/OrvDockWidget.h"
#include "core/UndoStack.h"
#include "core/Utility.h"
#include "cues/TableauCue.h"
#include "windows/DockWorkspaceManager.h"
#include "windows/DockWorkspaceWindow.h"
#include "windows/PreferenceWindow.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QJsonObject>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>

// The main window as an operator meets it on a first day: its first start,
// Quit, saving under a bare name, the Preferences command after a load, the
// default layout and Space inside the preferences.
class TestMainWindowFirstDay : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    QString m_fileAnswer;
    int m_firstMastersWidth = 0;

    Ui_MainWindow *ui() const { return m_window->form(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_dialogs.install();
        Utility::setFileDialogHook([this](bool, int, const QString &, const QString &) { return m_fileAnswer; });
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        // The first start opens maximised.
        QSettings().remove(QStringLiteral("ui/mainWindowGeometry"));
        m_window->showAtSavedGeometry();
        QTRY_VERIFY(m_window->isMaximized());
        m_window->showNormal();
        m_window->resize(1400, 900);
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The first show's working sizes are applied on the next turn.
        QTest::qWait(50);
        m_firstMastersWidth = ui()->masterDockWidget->width();
    }

    void cleanupTestCase()
    {
        Utility::setFileDialogHook(nullptr);
        m_window.reset();
    }

    // A show saved as "myshow" is written as "myshow.orv", which Load lists.
    void bareNameGetsTheShowSuffix()
    {
        m_fileAnswer = m_dir.filePath(QStringLiteral("myshow"));
        m_window->saveAs();
        QVERIFY(QFile::exists(m_fileAnswer + QStringLiteral(".orv")));
        QVERIFY(!QFile::exists(m_fileAnswer));
        QCOMPARE(Utility::projectPath(), m_fileAnswer + QStringLiteral(".orv"));

        // Just saved: nothing to ask at close. A scene added is a change
        // until it is undone; moving a panel is none.
        QVERIFY(!m_window->hasUnsavedChanges());
        ui()->tableCue->addSceneCmd(-1, -1, QJsonObject());
        QVERIFY(m_window->hasUnsavedChanges());
        sharedUndoStack()->undo();
        QVERIFY(!m_window->hasUnsavedChanges());
        m_window->resizeDocks({ui()->masterDockWidget}, {300}, Qt::Horizontal);
        QVERIFY(!m_window->hasUnsavedChanges());
    }

    // File > Preferences and the Preferences panel's View entry share their
    // text: a saved show keeps them apart, and after a load one click opens
    // the preferences. An older file keyed by text sets only actions whose
    // text is their own.
    void preferencesOpenWithOneClickAfterALoad()
    {
        QAction *preferences = ui()->actionPreference;
        QVERIFY(preferences && preferences->isCheckable());
        QVERIFY(!preferences->isChecked());
        QJsonObject root;
        m_window->buildProject(root);
        const QJsonObject states = root.value(m_window->objectName()).toObject();
        QVERIFY(states.contains(QStringLiteral("actionPreference")));
        QVERIFY(!states.contains(preferences->text()) || preferences->objectName() == preferences->text());

        m_window->restoreProject(root);
        QVERIFY(!preferences->isChecked());
        preferences->trigger();
        QVERIFY(preferences->isChecked());
        QVERIFY(m_window->preferenceWindow()->isVisible());
        preferences->trigger();
        QVERIFY(!m_window->preferenceWindow()->isVisible());

        // Keyed by text, as older files are: the shared text is left alone.
        QJsonObject old;
        old.insert(preferences->text(), QJsonObject{{QStringLiteral("On"), true}});
        QHash<QString, int> texts;
        for (QAction *action : m_window->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
            ++texts[action->text()];
        QVERIFY2(texts.value(preferences->text()) > 1, "the two actions no longer share a text");
        QAction *own = nullptr;
        for (QAction *action : m_window->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (action->isCheckable() && !action->isChecked() && texts.value(action->text()) == 1
                && !action->text().isEmpty() && action != preferences) {
                own = action;
                break;
            }
        }
        QVERIFY(own);
        old.insert(own->text(), QJsonObject{{QStringLiteral("On"), true}});
        m_window->restoreActionStates(old);
        QVERIFY(!preferences->isChecked());
        QVERIFY(own->isChecked());
        own->setChecked(false);
    }

    // Restore default layout brings the panels back to the sizes of the
    // first show, not to panels of no size.
    void defaultLayoutIsTheFirstShown()
    {
        QDockWidget *masters = ui()->masterDockWidget;
        QVERIFY(masters && masters->isVisible());
        const int width = m_firstMastersWidth;
        QVERIFY2(width >= 150, qPrintable(QString::number(width)));
        m_window->resizeDocks({masters}, {60}, Qt::Horizontal);
        QTRY_VERIFY(masters->width() < width - 40);
        m_window->restoreDefaultDockLayout();
        QTRY_VERIFY2(qAbs(masters->width() - width) <= 4, qPrintable(QString::number(masters->width())));
    }

    // A check box of the page, its tab brought forward.
    static QCheckBox *shownCheckBox(PreferenceWindow *page)
    {
        QCheckBox *box = page->findChild<QCheckBox *>();
        if (!box)
            return nullptr;
        for (QWidget *w = box; w && w != page; w = w->parentWidget()) {
            if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                tabs->setCurrentWidget(w);
        }
        return box;
    }

    static void spaceTicks(QCheckBox *box)
    {
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QApplication::setActiveWindow(box->window());
        box->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), box);
        const bool before = box->isChecked();
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(box->isChecked(), !before);
        box->setChecked(before);
    }

    // Space in the preferences ticks the focused check box, docked or in
    // their own window; in the show it is GO.
    void spaceBelongsToThePreferencesCheckBox()
    {
        QSignalSpy go(ui()->mainKeyboard, &MainKeyBoard::go);
        ui()->preferencesDockWidget->show();
        ui()->preferencesDockWidget->raise();
        spaceTicks(shownCheckBox(ui()->preferencesWidget));
        QCOMPARE(go.size(), 0);

        PreferenceWindow *window = m_window->preferenceWindow();
        window->show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        spaceTicks(shownCheckBox(window));
        QCOMPARE(go.size(), 0);
        window->hide();

        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        ui()->tableCue->setFocus();
        QTest::keyClick(ui()->tableCue, Qt::Key_Space);
        QCOMPARE(go.size(), 1);
    }

    // Quit with a workspace of two panels open: the main window's question
    // alone, then every window closes.
    void quitClosesEveryWindowAfterOneQuestion()
    {
        // Several, since the order in which windows were closed depended on
        // the run: a workspace closed first stopped everything.
        DockWorkspaceManager *manager = m_window->dockWorkspaceManager();
        const QList<QPair<OrvDockWidget *, OrvDockWidget *>> pairs = {
            {ui()->masterDockWidget, ui()->preferencesDockWidget},
            {ui()->programmerDockWidget, ui()->lightkeyboardDockWidget},
            {ui()->midiDockWidget, ui()->cueDockWidget}};
        QList<DockWorkspaceWindow *> workspaces;
        for (const auto &pair : pairs) {
            DockWorkspaceWindow *workspace = manager->createWorkspace();
            QVERIFY(workspace);
            manager->moveDockToWorkspace(pair.first, workspace, Qt::LeftDockWidgetArea);
            manager->moveDockToWorkspace(pair.second, workspace, Qt::RightDockWidgetArea);
            workspace->show();
            QVERIFY(QTest::qWaitForWindowExposed(workspace));
            workspaces << workspace;
        }

        // Something to lose: the question comes.
        ui()->tableCue->addSceneCmd(-1, -1, QJsonObject());
        m_dialogs.asked.clear();
        m_dialogs.answer = QMessageBox::Discard;
        ui()->actionQuit->trigger();
        QCOMPARE(m_dialogs.asked.size(), 1);
        QCOMPARE(m_dialogs.asked.first().text, QStringLiteral("Close without save?"));
        QTRY_VERIFY(!m_window->isVisible());
        QTRY_VERIFY(manager->workspaceWindows().isEmpty());
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY2(!top->isVisible() || qobject_cast<QMenu *>(top), qPrintable(top->objectName()));
        // Its geometry is kept for the next start.
        QVERIFY(!QSettings().value(QStringLiteral("ui/mainWindowGeometry")).toByteArray().isEmpty());
    }
};

ORV_TEST_MAIN(TestMainWindowFirstDay)
#include "tst_mainwindowfirstday.moc"
