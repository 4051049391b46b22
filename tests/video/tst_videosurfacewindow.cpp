// Render windows on a two-screen offscreen layout (1920x1080 at (0, 0) and
// 800x600 at (1920, 0)), and the render dock content.

#include "OrvTest.h"

#include "video/VideoRenderDockContent.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceRenderer.h"
#include "video/VideoSurfaceWindow.h"

#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QRect kFirstScreen(0, 0, 1920, 1080);
const QRect kSecondScreen(1920, 0, 800, 600);

// An index past the last screen gives a null pointer here and no assertion. The tests use 0 and 1,
// and initTestCase() checks first that both exist.
QScreen *screenAt(int i)
{
    return QGuiApplication::screens().value(i);
}

// Full screen windows and visible ones settle through window system events.
void settle()
{
    // The first call handles events already queued. The 20 ms wait keeps the event loop running
    // for those that arrive as a result, so geometry and state read afterwards are the final ones.
    QCoreApplication::processEvents();
    QTest::qWait(20);
}

} // namespace

class TestVideoSurfaceWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the tests, and a failure here skips them. The expected rectangles below are
    // worked out from these two screen geometries, so on any other layout they would mean nothing.
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(screenAt(0)->geometry(), kFirstScreen);
        QCOMPARE(screenAt(1)->geometry(), kSecondScreen);
    }

    void placesWindowOnItsScreen_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QRect>("expected");
        // Windows cascade by 40 pixels per index from the screen's corner.
        QTest::newRow("window 2 on the first screen") << 2 << 0 << QRect(80, 80, 640, 360);
        // Index 0 adds no offset, so the window sits in the corner of its screen. That corner is x
        // 1920 in global coordinates, not 0.
        QTest::newRow("window 0 on the second screen") << 0 << 1 << QRect(1920, 0, 640, 360);
        // A cascade running off the screen is pulled back inside it.
        QTest::newRow("window 10 on the second screen") << 10 << 1 << QRect(2080, 240, 640, 360);
    }

    // Window 10 on the second screen shows the pull-back. The cascade asks for 1920 + 400 = 2320
    // across and 400 down, but a 640x360 window there would end at 2960 and 760. The screen ends
    // at 2720 and 600, so the window moves to 2720 - 640 = 2080 and 600 - 360 = 240.
    void placesWindowOnItsScreen()
    {
        QFETCH(int, index);
        QFETCH(int, screen);
        QFETCH(QRect, expected);
        VideoSurfaceWindow window(index);
        window.setScreen(screenAt(screen));
        // Choosing a screen must not show the window; that is left to presentWindow().
        QVERIFY(!window.isVisible());
        window.presentWindow();
        settle();
        QVERIFY(window.isVisible());
        QVERIFY(!window.isFullScreen());
        QCOMPARE(window.geometry(), expected);
        QCOMPARE(window.screen(), screenAt(screen));
    }

    // A size taken on the large screen is carried to the small one. Both sides are too long there,
    // 1000 against 800 and 700 against 600, so the fitted window covers the second screen exactly
    // and its old offset of (100, 120) is gone.
    void storedSizeLargerThanScreenIsFitted()
    {
        VideoSurfaceWindow window(0);
        window.setScreen(screenAt(0));
        window.presentWindow();
        settle();
        // The user sizes the window on the large screen.
        window.setGeometry(100, 120, 1000, 700);
        // The stored geometry may follow the resize through events, so it is polled. Hiding the
        // window before it is stored would leave the second half of the test without its oversized
        // starting point.
        QTRY_COMPARE(window.storedGeometry(), QRect(100, 120, 1000, 700));
        window.hide();
        settle();

        window.setScreen(screenAt(1));
        window.presentWindow();
        settle();
        QCOMPARE(window.geometry(), kSecondScreen);
        QCOMPARE(window.screen(), screenAt(1));
    }

    // Turning full screen on also shows a hidden window, while turning it off leaves it hidden.
    // The last column counts signals for real changes of the flag: "off" on a window that was
    // never full screen gives 0, and the same call after an earlier "on" gives 1.
    void fullscreenOnHiddenWindow_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<bool>("wasFullscreen");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("emitted");
        QTest::newRow("on, first screen") << 0 << false << true << true << 1;
        QTest::newRow("on, second screen") << 1 << false << true << true << 1;
        QTest::newRow("off") << 1 << false << false << false << 0;
        QTest::newRow("off, flag was set") << 1 << true << false << false << 1;
    }

    void fullscreenOnHiddenWindow()
    {
        QFETCH(int, screen);
        QFETCH(bool, wasFullscreen);
        QFETCH(bool, enabled);
        QFETCH(bool, visible);
        QFETCH(int, emitted);
        VideoSurfaceWindow window(1);
        window.setScreen(screenAt(screen));
        // Setting full screen shows the window, so it has to be hidden again to reach the starting
        // state. The flag outlives the hide, which is why the last row still expects one signal.
        if (wasFullscreen) {
            window.setFullscreen(true);
            settle();
            window.hide();
            settle();
        }
        QVERIFY(!window.isVisible());
        // Created after the preparation above, so the signal from setting the flag there is not
        // counted.
        QSignalSpy changed(&window, &VideoSurfaceWindow::fullscreenChanged);

        window.setFullscreen(enabled);
        settle();
        QCOMPARE(window.isVisible(), visible);
        QCOMPARE(window.fullscreen(), enabled);
        QCOMPARE(changed.size(), emitted);
        // Rows that expect no signal leave the spy empty, and last() may not be called on an empty
        // list.
        if (emitted)
            QCOMPARE(changed.last().at(0).toBool(), enabled);
        if (enabled) {
            QVERIFY(window.isFullScreen());
            QCOMPARE(window.geometry(), screenAt(screen)->geometry());
        } else {
            QVERIFY(!(window.windowState() & Qt::WindowFullScreen));
        }
    }

    // A full-screen state set from outside (the window manager) is followed.
    void followsOutsideWindowState()
    {
        VideoSurfaceWindow window(0);
        window.setScreen(screenAt(0));
        window.presentWindow();
        settle();
        QSignalSpy changed(&window, &VideoSurfaceWindow::fullscreenChanged);
        // Just the full-screen bit is set, and later cleared, so other state flags keep their
        // value. No settle() stands between the change and the check: the window has to update its
        // own flag during the call.
        window.setWindowState(window.windowState() | Qt::WindowFullScreen);
        QVERIFY(window.fullscreen());
        window.setWindowState(window.windowState() & ~Qt::WindowFullScreen);
        QVERIFY(!window.fullscreen());
        QCOMPARE(changed.size(), 2);
    }

    // Without a name the title is built from the index plus one and the surface names joined by a
    // comma, so index 3 with no surfaces reads "Render 4 - Unassigned". A name of blanks counts as
    // no name, and a real one replaces the whole title.
    void titles_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("surfaceNames");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QStringList first{QStringLiteral("Surface 1")};
        QTest::newRow("first window") << 0 << first << QString() << "Render 1 - Surface 1";
        QTest::newRow("renamed to blanks") << 0 << first << "   " << "Render 1 - Surface 1";
        QTest::newRow("two surfaces") << 0 << QStringList{"Stage", "Floor"} << QString() << "Render 1 - Stage, Floor";
        QTest::newRow("no surface") << 3 << QStringList() << QString() << "Render 4 - Unassigned";
        QTest::newRow("named, trimmed") << 3 << first << "  Left wall " << "Left wall";
    }

    void titles()
    {
        QFETCH(int, index);
        QFETCH(QStringList, surfaceNames);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The window starts with another index and a name, so nothing expected below can come from
        // its initial state. Index and surfaces change while the name hides them, and the title
        // must stay put. Setting the name last then has to build the title from the values stored
        // meanwhile.
        VideoSurfaceWindow window(7);
        window.setWindowName(QStringLiteral("Earlier name"));
        window.setWindowIndex(index);
        window.setSurfaceNames(surfaceNames);
        QCOMPARE(window.windowTitle(), QStringLiteral("Earlier name"));
        window.setWindowName(name);
        QCOMPARE(window.name(), name.trimmed());
        QCOMPARE(window.displayTitle(), expected);
        QCOMPARE(window.windowTitle(), expected);
    }

    // Modifiers must match exactly, so Ctrl+Shift+F does nothing although it contains Ctrl+F. The
    // last two rows use keys that work in the rows above and differ in the focused input alone.
    void fullscreenKeys_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("toggles");
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("F11") << "" << int(Qt::Key_F11) << 0 << true;
        QTest::newRow("Ctrl+F") << "" << int(Qt::Key_F) << ctrl << true;
        QTest::newRow("Ctrl+Shift+F") << "" << int(Qt::Key_F) << int(ctrl | Qt::ShiftModifier) << false;
        QTest::newRow("Alt+F") << "" << int(Qt::Key_F) << int(Qt::AltModifier) << false;
        QTest::newRow("F") << "" << int(Qt::Key_F) << 0 << false;
        QTest::newRow("F11, spin box focused") << "spin" << int(Qt::Key_F11) << 0 << false;
        QTest::newRow("Ctrl+F, line edit focused") << "edit" << int(Qt::Key_F) << ctrl << false;
    }

    void fullscreenKeys()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, toggles);
        VideoSurfaceWindow window(2);
        window.setScreen(screenAt(0));
        window.presentWindow();
        settle();
        // Index 2 cascades to 2 * 40 = 80 in both directions. The rectangle is kept because the
        // way back from full screen must restore it.
        const QRect windowed = window.geometry();
        QCOMPARE(windowed, QRect(80, 80, 640, 360));

        // A panel elsewhere whose text input holds the focus.
        QWidget panel;
        auto *layout = new QVBoxLayout(&panel);
        auto *spin = new QSpinBox(&panel);
        auto *edit = new QLineEdit(&panel);
        layout->addWidget(spin);
        layout->addWidget(edit);
        if (!focus.isEmpty()) {
            panel.show();
            panel.activateWindow();
            // The two inputs have unrelated pointer types, so one is cast to the common base to
            // give the conditional expression a single type.
            QWidget *input = focus == QLatin1String("spin") ? static_cast<QWidget *>(spin) : edit;
            input->setFocus();
            // Focus arrives with the activation of the panel, which may take several events. A key
            // sent earlier would still toggle the window and fail the row for the wrong reason.
            QTRY_VERIFY(videoTextInputHasFocus());
        } else {
            QVERIFY(!videoTextInputHasFocus());
        }

        QSignalSpy changed(&window, &VideoSurfaceWindow::fullscreenChanged);
        const auto mods = Qt::KeyboardModifiers(modifiers);
        // The key goes straight to the render window even when the panel holds the focus. What
        // stops it in those rows is therefore the handling of text input focus, not a key that
        // never arrived.
        QTest::keyClick(&window, Qt::Key(key), mods);
        settle();
        QCOMPARE(window.fullscreen(), toggles);
        QCOMPARE(window.isFullScreen(), toggles);
        QCOMPARE(changed.size(), toggles ? 1 : 0);
        if (!toggles) {
            QCOMPARE(window.geometry(), windowed);
            return;
        }
        QCOMPARE(window.geometry(), kFirstScreen);
        // The same key brings the window back to its windowed place.
        QTest::keyClick(&window, Qt::Key(key), mods);
        settle();
        QVERIFY(!window.fullscreen());
        QVERIFY(!window.isFullScreen());
        QVERIFY(window.isVisible());
        QCOMPARE(window.geometry(), windowed);
        QCOMPARE(changed.size(), 2);
    }

    // The surface is declared before the window, so it is destroyed after the window that refers
    // to it. The window must be shown and settled before the click, because the click position
    // comes from the laid-out size of the renderer.
    void clickInRendererActivatesSurface()
    {
        VideoSurface surface(0);
        VideoSurfaceWindow window(0);
        window.setSurfaces({&surface});
        window.setScreen(screenAt(1));
        window.presentWindow();
        settle();
        QSignalSpy activated(&window, &VideoSurfaceWindow::surfaceActivated);
        QTest::mouseClick(window.renderer(), Qt::LeftButton, {}, window.renderer()->rect().center());
        QCOMPARE(activated.size(), 1);
        // The signal carries the window id first and the surface second; the dock content's signal
        // of the same name has the surface as its first argument.
        QCOMPARE(activated.at(0).at(0).toString(), window.id());
        QCOMPARE(activated.at(0).at(1).value<VideoSurface *>(), &surface);
        QCOMPARE(window.activeSurface(), &surface);
    }

    void dockContent()
    {
        VideoRenderDockContent content;
        QCOMPARE(content.sizeHint(), QSize(480, 270));
        QVERIFY(content.renderer());
        QCOMPARE(content.renderer()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(content.renderer()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

        // A click on the shown surface is forwarded.
        VideoSurface surface(3);
        content.renderer()->setSurfaces({&surface});
        // No dock gives the content a size here, so it takes its own hint of 480x270. The click
        // below needs a renderer with a real area.
        content.resize(content.sizeHint());
        content.show();
        settle();
        QSignalSpy activated(&content, &VideoRenderDockContent::surfaceActivated);
        QTest::mouseClick(content.renderer(), Qt::LeftButton, {}, content.renderer()->rect().center());
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).value<VideoSurface *>(), &surface);

        // Load reads nothing and save writes nothing.
        const QJsonObject before{{"kept", 1}};
        QJsonObject object = before;
        QCOMPARE(content.save(object), QString());
        QCOMPARE(object, before);
        QCOMPARE(content.load(QJsonObject{{"surfaces", "nonsense"}}), QString());
    }
};

// The screen layout goes to the offscreen platform before the application
// exists.
ORV_TEST_MAIN_TWO_SCREENS(TestVideoSurfaceWindow)

#include "tst_videosurfacewindow.moc"
