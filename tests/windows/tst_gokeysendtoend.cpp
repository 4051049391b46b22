#include "OrvTest.h"

#include "LogCapture.h"
#include "MainWindowRig.h"

#include "core/OrvDockWidget.h"
#include "core/WindowDialogs.h"
#include "cues/TableauCue.h"
#include "lightwindows/patch/FixtureEditorWindow.h"
#include "lightwindows/patch/LightPatchWindow.h"
#include "tracks/AudioTrack.h"
#include "tracks/Mixer.h"
#include "video/VideoSurfaceWindow.h"
#include "video/VideoSurfaces.h"
#include "windows/AboutWindow.h"
#include "windows/DockWorkspaceManager.h"
#include "windows/DockWorkspaceWindow.h"
#include "windows/PreferenceWindow.h"
#include "windows/Shortcuts.h"
#include "windows/Ui_MainWindow.h"
#include "windows/Ui_PreferenceWindow.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDialog>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>

using namespace Orvalis::Light;

namespace {
// Presses of one key that reach one widget.
class KeyPresses : public QObject
{
public:
    explicit KeyPresses(int key) : m_key(key) {}
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == m_key)
            ++count;
        return false;
    }

private:
    int m_key;
};
} // namespace

// The GO keys as the operator meets them in the window the program builds:
// a GO key fires only where the show is (the main window, its floating
// panels, its dock windows), never in the preferences, the about box or any
// other window, whatever has the focus there; the GO's trace names the key
// that fired it.
class TestGoKeysEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    Ui_MainWindow *ui() const { return m_window->form(); }
    QAction *goAction() const
    {
        return m_window->findChild<QAction *>(QStringLiteral("actionGo"), Qt::FindDirectChildrenOnly);
    }

    static bool activate(QWidget *window)
    {
        window->show();
        window->raise();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window);
    }

    // The GO keys by the shortcut editor, as an operator sets them.
    void setGoKey(const QString &key)
    {
        ui()->shortcuts->load(QJsonObject{{QStringLiteral("shortcuts"), QJsonObject{{QStringLiteral("actionGo"), key}}}});
        QCOMPARE(goAction()->shortcut(), QKeySequence(key));
    }

    // The key typed where the focus is in the active window.
    static void type(const QString &key)
    {
        const QKeySequence sequence(key);
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QVERIFY(target);
        QTest::keyClick(target, sequence[0].key(), sequence[0].keyboardModifiers());
        QCoreApplication::processEvents();
    }

    // Opens one of the program's other windows through its own command.
    QWidget *open(const QString &name)
    {
        if (name == QLatin1String("preferences")) {
            // The entry shows and hides them in turn.
            if (!m_window->preferenceWindow()->isVisible())
                ui()->actionPreference->trigger();
            return m_window->preferenceWindow();
        }
        if (name == QLatin1String("about")) {
            ui()->actionAboutOrvalis->trigger();
            return m_window->aboutWindow();
        }
        if (name == QLatin1String("video output")) {
            VideoSurfaceWindow *output = m_window->videoSurfaces()->ensureRenderWindowAt(0);
            output->show();
            return output;
        }
        if (name == QLatin1String("fixture editor")) {
            auto *patch = m_window->findChild<LightPatchWindow *>();
            if (!patch)
                return nullptr;
            if (!patch->findChild<FixtureEditorWindow *>())
                patch->findChild<QAbstractButton *>(QStringLiteral("btnLightPatchOpenFixtureEditor"))->click();
            FixtureEditorWindow *editor = patch->findChild<FixtureEditorWindow *>();
            if (editor)
                editor->show();
            return editor;
        }
        if (name == QLatin1String("track inserts")) {
            for (int i = 0; i < Mixer::trackCount(); ++i) {
                if (auto *track = qobject_cast<AudioTrack *>(Mixer::trackAt(i).data())) {
                    // What the strip's insert button runs.
                    QMetaObject::invokeMethod(track, "showAudioInsertWindow");
                    for (QWidget *w : track->findChildren<QWidget *>()) {
                        if (w->isWindow() && w->isVisible())
                            return w;
                    }
                }
            }
        }
        return nullptr;
    }

    // A spot of the window's current page (or of the window) where no
    // control is: a label, a frame, the page itself.
    static QPoint background(QWidget *window, QWidget **host)
    {
        QWidget *page = window;
        if (auto *tabs = window->findChild<QTabWidget *>(); tabs && tabs->currentWidget())
            page = tabs->currentWidget();
        for (int y = page->height() - 4; y > 0; y -= 5) {
            for (int x = page->width() - 4; x > 0; x -= 5) {
                QWidget *under = page->childAt(x, y);
                if (!under)
                    under = page;
                if (under->focusPolicy() == Qt::NoFocus && !qobject_cast<QAbstractButton *>(under)
                    && !qobject_cast<QAbstractScrollArea *>(under->parentWidget())) {
                    *host = under;
                    return under->mapFrom(page, QPoint(x, y));
                }
            }
        }
        // A window its content covers (a video output): the content.
        *host = page->childAt(page->rect().center());
        return *host ? (*host)->mapFrom(page, page->rect().center()) : QPoint();
    }

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.ui.debug=true"));
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        m_window->resize(1400, 900);
        QVERIFY(activate(m_window.get()));
    }

    void cleanupTestCase()
    {
        if (m_window && m_window->mixer())
            m_window->mixer()->stopAll();
        m_window.reset();
    }

    void init()
    {
        setGoKey(QStringLiteral("Space"));
        QVERIFY(activate(m_window.get()));
    }

    // The preferences open on a page that shows something, not on the
    // empty Video page.
    void preferencesOpenOnTheFirstFilledPage()
    {
        PreferenceWindow *preferences = m_window->preferenceWindow();
        ui()->actionPreference->trigger();
        QVERIFY(preferences->isVisible());
        QTabWidget *tabs = preferences->form()->tabWidget;
        QCOMPARE(tabs->currentWidget(), preferences->form()->Audio);
        QVERIFY(!tabs->currentWidget()->findChildren<QWidget *>().isEmpty());
        // The docked preferences too.
        QCOMPARE(ui()->preferencesWidget->form()->tabWidget->currentWidget(), ui()->preferencesWidget->form()->Audio);
        ui()->actionPreference->trigger();
        QVERIFY(!preferences->isVisible());
    }

    // Every window other than the show's, the focus where the operator
    // leaves it: just opened, a tab clicked (each tab), the background
    // clicked. Space, and F9 when GO is on F9.
    void goKeysAreNoGoInOtherWindows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("key");
        for (const char *key : {"Space", "F9"}) {
            const QString k = QLatin1String(key);
            QTest::addRow("preferences, just opened, %s", key) << "preferences" << "opened" << -1 << k;
            for (int tab = 0; tab < 5; ++tab)
                QTest::addRow("preferences, tab %d clicked, %s", tab, key) << "preferences" << "tab" << tab << k;
            for (int tab : {0, 1, 2, 3})
                QTest::addRow("preferences, background of tab %d, %s", tab, key)
                    << "preferences" << "background" << tab << k;
            for (const char *window : {"about", "video output", "fixture editor", "track inserts"}) {
                QTest::addRow("%s, just opened, %s", window, key) << window << "opened" << -1 << k;
                QTest::addRow("%s, background, %s", window, key) << window << "background" << -1 << k;
            }
        }
        // The show's other keys (Go Back, Pause, the timed fades) are no
        // shortcut there either.
        for (const char *key : {"Ctrl+Space", "Shift+Space", "D", "F", "G"}) {
            const QString k = QLatin1String(key);
            QTest::addRow("preferences, tab 1 clicked, %s", key) << "preferences" << "tab" << 1 << k;
            QTest::addRow("about, just opened, %s", key) << "about" << "opened" << -1 << k;
            QTest::addRow("video output, background, %s", key) << "video output" << "background" << -1 << k;
        }
    }

    void goKeysAreNoGoInOtherWindows()
    {
        QFETCH(QString, window);
        QFETCH(QString, focus);
        QFETCH(int, tab);
        QFETCH(QString, key);
        setGoKey(key == QLatin1String("F9") ? key : QStringLiteral("Space"));
        QWidget *top = open(window);
        QVERIFY(top);
        QVERIFY(top->isWindow());
        QVERIFY(activate(top));
        QTabWidget *tabs = top->findChild<QTabWidget *>();
        if (tab >= 0) {
            QVERIFY(tabs && tab < tabs->count());
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(tab).center());
            QCOMPARE(tabs->currentIndex(), tab);
        }
        if (focus == QLatin1String("tab"))
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tabs->tabBar()));
        if (focus == QLatin1String("background")) {
            QWidget *host = nullptr;
            const QPoint at = background(top, &host);
            QVERIFY(host);
            QTest::mouseClick(host, Qt::LeftButton, Qt::NoModifier, at);
        }
        QCOMPARE(QApplication::activeWindow(), top);

        QSignalSpy go(ui()->mainKeyboard, &MainKeyBoard::go);
        std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> fired;
        for (const char *name : {"actionGo", "actionGoBack", "actionPause", "actionStopAll", "actionFadeAll",
                                 "actionFadeAll3s", "actionFadeAll5s", "actionFadeAll10s"}) {
            auto *action = m_window->findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
            QVERIFY2(action, name);
            fired.emplace_back(QLatin1String(name), std::make_unique<QSignalSpy>(action, &QAction::triggered));
        }
        // The key is the window's own: it reaches the widget with the focus.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : top;
        KeyPresses reached(QKeySequence(key)[0].key());
        target->installEventFilter(&reached);
        LogCapture log;
        type(key);
        target->removeEventFilter(&reached);
        QCOMPARE(go.size(), 0);
        for (const auto &[name, spy] : fired)
            QVERIFY2(spy->isEmpty(), qPrintable(name));
        QVERIFY(!log.debugLines().join(QLatin1Char('\n')).contains(QLatin1String("[GO TRACE]")));
        QVERIFY2(reached.count > 0, target->metaObject()->className());
        top->hide();
    }

    // The light preferences' interface dialog, opened from the preferences'
    // Light page: just opened, then its background clicked.
    void goKeysAreNoGoInTheInterfaceDialog_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("Space") << QStringLiteral("Space");
        QTest::newRow("F9") << QStringLiteral("F9");
    }

    void goKeysAreNoGoInTheInterfaceDialog()
    {
        QFETCH(QString, key);
        setGoKey(key);
        QWidget *preferences = open(QStringLiteral("preferences"));
        QVERIFY(activate(preferences));
        auto *tabs = preferences->findChild<QTabWidget *>();
        tabs->setCurrentIndex(1);
        auto *add = preferences->findChild<QAbstractButton *>(QStringLiteral("addInterfaceButton"));
        QVERIFY(add);
        QSignalSpy go(ui()->mainKeyboard, &MainKeyBoard::go);
        int typed = 0;
        WindowDialogs::setExecHook([&](QDialog *dialog) {
            if (!activate(dialog))
                return int(QDialog::Rejected);
            type(key);
            QWidget *host = nullptr;
            const QPoint at = background(dialog, &host);
            if (host)
                QTest::mouseClick(host, Qt::LeftButton, Qt::NoModifier, at);
            type(key);
            typed = 2;
            dialog->hide();
            return int(QDialog::Rejected);
        });
        add->click();
        WindowDialogs::setExecHook(nullptr);
        QCOMPARE(typed, 2);
        QCOMPARE(go.size(), 0);
        preferences->hide();
    }

    // Every window the program has opened so far, whatever its kind.
    void noOtherOpenWindowTakesAGoKey()
    {
        for (const char *name : {"preferences", "about", "video output", "fixture editor", "track inserts"})
            QVERIFY2(open(QLatin1String(name)), name);
        QList<QWidget *> others;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !qobject_cast<QMenu *>(w) && w != m_window.get()
                && !qobject_cast<DockWorkspaceWindow *>(w) && !qobject_cast<QDockWidget *>(w))
                others << w;
        }
        QStringList kinds;
        for (QWidget *w : std::as_const(others))
            kinds << QString::fromLatin1(w->metaObject()->className());
        QVERIFY2(others.size() >= 5, qPrintable(kinds.join(QLatin1Char(' '))));
        QSignalSpy go(ui()->mainKeyboard, &MainKeyBoard::go);
        for (QWidget *w : std::as_const(others)) {
            QVERIFY2(activate(w), w->metaObject()->className());
            type(QStringLiteral("Space"));
            QVERIFY2(go.isEmpty(), w->metaObject()->className());
            w->hide();
        }
    }

    // The show's windows: the main window, a floating panel, a dock window.
    // The trace names the key.
    void goKeysFireInTheShowWindows_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("key");
        for (const char *key : {"Space", "F9", "Ctrl+G"}) {
            for (const char *where : {"main window", "floating panel", "dock window"})
                QTest::addRow("%s, %s", where, key) << where << key;
        }
    }

    void goKeysFireInTheShowWindows()
    {
        QFETCH(QString, where);
        QFETCH(QString, key);
        setGoKey(key);
        OrvDockWidget *dock = ui()->midiDockWidget;
        DockWorkspaceManager *manager = m_window->dockWorkspaceManager();
        QWidget *top = m_window.get();
        if (where == QLatin1String("floating panel")) {
            dock->setFloating(true);
            dock->show();
            top = dock;
        } else if (where == QLatin1String("dock window")) {
            DockWorkspaceWindow *workspace = manager->createWorkspace();
            manager->moveDockToWorkspace(dock, workspace, Qt::LeftDockWidgetArea);
            top = workspace;
        }
        QVERIFY(activate(top));
        if (top == m_window.get())
            ui()->tableCue->setFocus();
        else
            top->setFocus();

        QSignalSpy go(ui()->mainKeyboard, &MainKeyBoard::go);
        LogCapture log;
        type(key);
        QCOMPARE(go.size(), 1);
        const QString source = QKeySequence(key).toString(QKeySequence::PortableText);
        QVERIFY2(log.debugLines().contains(
                     QStringLiteral("[GO TRACE] requestId=? source=KeyboardShortcut(%1) manualCrossfade=false").arg(source)),
                 qPrintable(log.debugLines().join(QLatin1Char('\n'))));

        if (where == QLatin1String("floating panel"))
            dock->setFloating(false);
        manager->closeAllWorkspaces();
    }

    // A GO that no key fired names its road.
    void goFromOscIsNoKey()
    {
        QSignalSpy go(ui()->mainKeyboard, &MainKeyBoard::go);
        LogCapture log;
        QVERIFY(m_window->oscTransportPlay(QVariant()));
        QCOMPARE(go.size(), 1);
        QVERIFY(log.debugLines().contains(
            QStringLiteral("[GO TRACE] requestId=? source=OSC(/Orvalis/transport/play) manualCrossfade=false")));
    }
};

ORV_TEST_MAIN(TestGoKeysEndToEnd)
#include "tst_gokeysendtoend.moc"
