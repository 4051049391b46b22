// The registry's render windows and render docks on a two-screen offscreen
// layout (1920x1080 at (0, 0) and 800x600 at (1920, 0)). Docks need the
// main window: one is built, once, for the tests that dock.

#include "OrvTest.h"

#include "../windows/MainWindowRig.h"

#include "core/OrvDockWidget.h"
#include "video/VideoRenderDockContent.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceRenderer.h"
#include "video/VideoSurfaceWindow.h"
#include "video/VideoSurfaces.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Drives the VideoSurfaces registry through its public calls and through the list, button and menu
// actions it feeds, then checks that windows, docks, row texts, titles and selection agree. Each
// test builds its own registry on the stack, so it starts from one surface and one hidden window,
// while the main window is shared and made on the first call of mainWindow(). Slot order therefore
// matters: the test that needs no main window has to run before those that dock. Removed objects
// may live until their deferred deletion, which the tests run explicitly where they check
// destruction.
const QRect kSecondScreen(1920, 0, 800, 600);

// An index past the last screen gives null instead of an assertion, because value() falls back to
// a default-constructed pointer.
QScreen *screenAt(int i)
{
    return QGuiApplication::screens().value(i);
}

// Handles what is already queued, then keeps the event loop turning for 20 ms so that events
// arriving late from showing and placing windows are handled too. Call it before reading the
// geometry of a window that was just shown.
void settle()
{
    QCoreApplication::processEvents();
    QTest::qWait(20);
}

// Runs the deletions the registry scheduled.
void runDeferredDeletes()
{
    // processEvents() alone does not deliver deferred deletions, so they are sent by type; the
    // null receiver means for all objects. The second call then handles whatever the destructors
    // posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The search goes by object name through the registry's children, so the name here must change
// together with the one in the panel.
QListWidget *renderList(VideoSurfaces &registry)
{
    return registry.findChild<QListWidget *>(QStringLiteral("renderWindowList"));
}

// The text of a list row (its row widget's label).
QString rowText(QListWidget *list, int row)
{
    // The text is read from the widget set on the item, not from the item itself. A row without a
    // widget or label gives an empty string, which fails a comparison instead of crashing the
    // test.
    QWidget *widget = list->itemWidget(list->item(row));
    QLabel *label = widget ? widget->findChild<QLabel *>() : nullptr;
    return label ? label->text() : QString();
}

// Unwraps the guarded pointers in the renderer's own order, so that a QCOMPARE with a plain list
// checks both content and order. A surface already destroyed would appear as a null entry.
QList<VideoSurface *> shown(VideoSurfaceRenderer *renderer)
{
    QList<VideoSurface *> list;
    for (const QPointer<VideoSurface> &surface : renderer->sortedSurfaces())
        list.append(surface.data());
    return list;
}

// Null for a null dock as well as for a dock with another kind of content, so callers can check
// both with one QVERIFY.
VideoRenderDockContent *contentOf(OrvDockWidget *dock)
{
    return dock ? qobject_cast<VideoRenderDockContent *>(dock->contentWidget()) : nullptr;
}

// grab() paints the widget at its current size even when it is not on screen, which lets the
// renderers of hidden windows be compared pixel by pixel.
QImage picture(VideoSurfaceRenderer *renderer)
{
    return renderer->grab().toImage();
}

} // namespace

class TestVideoSurfacesRender : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    // Empty until mainWindow() is first called. It is declared after m_dialogs, so by member order
    // it would also be destroyed before it.
    std::unique_ptr<MainWindow> m_window;

    // The one main window of this process, shown.
    MainWindow *mainWindow()
    {
        // Dialogs and startup state are set up before the MainWindow constructor runs, and later
        // calls skip the whole block.
        if (!m_window) {
            m_dialogs.install();
            MainWindowRig::prepareStartup();
            m_window = std::make_unique<MainWindow>();
            m_window->show();
            // Only a warning: QVERIFY returns without a value and so cannot be used in a function
            // that returns a pointer.
            if (!QTest::qWaitForWindowExposed(m_window.get()))
                qWarning("main window not exposed");
        }
        return m_window.get();
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase() makes Qt Test skip the test functions, so the others can
        // rely on exactly two screens and on the second one's geometry.
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(screenAt(1)->geometry(), kSecondScreen);
    }

    void cleanupTestCase()
    {
        // Ends the shared main window at a fixed point, after the last test and its cleanup,
        // instead of leaving it to the destruction of the test object.
        m_window.reset();
    }

    void cleanup()
    {
        // Qt Test calls cleanup() after each test function and each data row. The test's local
        // registry is gone by then, and deletions still pending run here instead of during the
        // next test.
        runDeferredDeletes();
    }

    // Runs before any main window exists.
    void noDockWithoutMainWindow()
    {
        // Qt Test runs slots in the order of declaration, so this one must stay ahead of the first
        // test that calls mainWindow().
        VideoSurfaces registry;
        VideoSurfaceWindow *window = registry.renderWindowAt(0);
        registry.showSelectedRenderWindow();
        QVERIFY(window->isVisible());
        QVERIFY(!registry.dockRenderWindow(0));
        // The panel's way of docking hides the floating window even though no dock can be made,
        // and the row must then not claim a dock.
        registry.setSelectedRenderDocked(true);
        QVERIFY(!window->isVisible());
        QVERIFY(!registry.renderDockAt(0));
        QVERIFY(!rowText(renderList(registry), 0).contains(QLatin1String("[dock]")));
    }

    // A new registry holds surface 0 and, hidden on the first screen,
    // window 0 showing it; both are selected.
    void newRegistry()
    {
        VideoSurfaces registry;
        QCOMPARE(VideoSurfaces::surfaceCount(), 1);
        QCOMPARE(registry.renderWindowCount(), 1);
        VideoSurfaceWindow *window = registry.renderWindowAt(0);
        VideoSurface *surface = registry.ensureSurfaceAt(0);
        QVERIFY(window && surface);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->fullscreen());
        QVERIFY(window->warpVisible());
        QCOMPARE(window->surfaceIndices(), QList<int>{0});
        // Positions count from 0 but titles from 1, so window 0 with surface 0 reads "Render 1 -
        // Surface 1".
        QCOMPARE(window->windowTitle(), QStringLiteral("Render 1 - Surface 1"));
        QCOMPARE(window->assignedScreen(), screenAt(0));
        QCOMPARE(window->renderer()->activeSurface(), surface);
        QCOMPARE(registry.screenIndexOf(window), 0);
        QCOMPARE(registry.selectedSurfaceId(), surface->id());
        QCOMPARE(registry.selectedRenderWindowId(), window->id());
        // A negative position is refused even by the creating call, and renderWindowAt() only
        // looks up. The unchanged count below shows that neither call made a window.
        QVERIFY(!registry.ensureRenderWindowAt(-1));
        QVERIFY(!registry.renderWindowAt(1));
        QCOMPARE(registry.renderWindowCount(), 1);
    }

    // Window n shows surface n when it exists, else the last surface, and
    // surface 0 is created when there is none.
    void windowsOnDemand_data()
    {
        QTest::addColumn<int>("surfaces");
        QTest::addColumn<int>("requested");
        QTest::addColumn<QList<int>>("shownByWindow"); // -1: none
        QTest::addColumn<int>("surfacesAfter");
        QTest::newRow("one surface, up to window 2") << 1 << 2 << QList<int>{0, 0, 0} << 1;
        // Windows 0 and 1 find surfaces of their own number; windows 2 and 3 have none and fall
        // back to the last one, surface 1, without adding surfaces.
        QTest::newRow("two surfaces, window 3 shows surface 1") << 2 << 3 << QList<int>{0, 1, 1, 1} << 2;
        QTest::newRow("four surfaces, up to window 2") << 4 << 2 << QList<int>{0, 1, 2} << 4;
        // Window 0 exists from the start and loses its surface to the deletion, hence -1. Creating
        // window 1 makes a new surface 0 for itself but does not assign it to window 0.
        QTest::newRow("no surface left, window 1 creates surface 0") << 0 << 1 << QList<int>{-1, 0} << 1;
    }

    void windowsOnDemand()
    {
        QFETCH(int, surfaces);
        QFETCH(int, requested);
        QFETCH(QList<int>, shownByWindow);
        QFETCH(int, surfacesAfter);
        VideoSurfaces registry;
        // A registry starts with one surface, so zero is reached only by deleting it. Otherwise
        // asking for the last index fills up to the wanted count: 4 surfaces means index 3.
        if (surfaces == 0)
            registry.deleteSurface(0);
        else
            QVERIFY(registry.ensureSurfaceAt(surfaces - 1));
        runDeferredDeletes();

        VideoSurfaceWindow *last = registry.ensureRenderWindowAt(requested);
        QVERIFY(last);
        // Asking again must return the same window and add none. The count below also shows that
        // the windows in between were made: requesting 3 gives 4 windows.
        QCOMPARE(registry.ensureRenderWindowAt(requested), last);
        QCOMPARE(registry.renderWindowCount(), requested + 1);
        QCOMPARE(VideoSurfaces::surfaceCount(), surfacesAfter);
        for (int i = 0; i <= requested; ++i) {
            VideoSurfaceWindow *window = registry.renderWindowAt(i);
            QVERIFY(window);
            const int s = shownByWindow.at(i);
            const QList<int> expected = s < 0 ? QList<int>() : QList<int>{s};
            QCOMPARE(window->index(), i);
            QCOMPARE(window->surfaceIndices(), expected);
            // The indices above are what the window reports; this compares the actual surface
            // objects its renderer holds.
            QCOMPARE(shown(window->renderer()),
                     s < 0 ? QList<VideoSurface *>() : QList<VideoSurface *>{VideoSurfaces::surfaceAt(s)});
            QCOMPARE(window->windowTitle(), QStringLiteral("Render %1 - %2")
                                                .arg(i + 1)
                                                .arg(s < 0 ? QStringLiteral("Unassigned")
                                                           : QStringLiteral("Surface %1").arg(s + 1)));
            QVERIFY(!window->isVisible());
            QVERIFY(window->warpVisible());
        }
    }

    // "+ Render Window" shows the new window on the next screen, the last
    // one once there are no more, and selects it.
    void createRenderWindowOnNextScreen()
    {
        VideoSurfaces registry;
        QListWidget *list = renderList(registry);
        // The first call makes window 1 on screen 1. The second makes window 2, for which there is
        // no screen 2, so it shares screen 1.
        registry.createRenderWindow();
        registry.createRenderWindow();
        settle();
        QCOMPARE(registry.renderWindowCount(), 3);
        QVERIFY(!registry.renderWindowAt(0)->isVisible());
        QCOMPARE(registry.renderWindowAt(0)->assignedScreen(), screenAt(0));
        for (int i : {1, 2}) {
            VideoSurfaceWindow *window = registry.renderWindowAt(i);
            QVERIFY(window->isVisible());
            QCOMPARE(window->assignedScreen(), screenAt(1));
            // The whole window has to fit into the 800x600 screen, not just its corner; the
            // message prints the geometry that did not.
            QVERIFY2(kSecondScreen.contains(window->geometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(window->x())
                                    .arg(window->y())
                                    .arg(window->width())
                                    .arg(window->height())));
            QCOMPARE(registry.screenIndexOf(window), 1);
            QVERIFY(rowText(list, i).endsWith(QLatin1String(" [visible]")));
        }
        QCOMPARE(registry.selectedRenderWindowId(), registry.renderWindowAt(2)->id());
        QCOMPARE(list->currentRow(), 2);
        QCOMPARE(rowText(list, 0), QStringLiteral("Render 1 - Surface 1"));
    }

    // The later windows move down and are retitled; the selection follows
    // the row-after-removal rule when the deleted window was selected.
    void deleteRenderWindow_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("selectedAfter"); // the former position
        // Of windows 0, 1, 2, deleting 1 moves the former 2 into row 1, and that window becomes
        // selected. The column names windows by their position before the deletion.
        QTest::newRow("selected, successor takes its row") << 1 << 1 << 2;
        QTest::newRow("selected last, predecessor") << 2 << 2 << 1;
        QTest::newRow("selected first") << 0 << 0 << 1;
        // The former window 2 stays selected although its row changes from 2 to 1.
        QTest::newRow("another one, selection stays") << 2 << 0 << 2;
        QTest::newRow("out of range, nothing") << 1 << 3 << 1;
        QTest::newRow("negative, nothing") << 1 << -1 << 1;
    }

    void deleteRenderWindow()
    {
        QFETCH(int, selected);
        QFETCH(int, deleted);
        QFETCH(int, selectedAfter);
        VideoSurfaces registry;
        // The surfaces come first so that windows 1 and 2 each get their own; made the other way
        // round, they would fall back to surface 0 and the title checks could not tell them apart.
        QVERIFY(registry.ensureSurfaceAt(2));
        QVERIFY(registry.ensureRenderWindowAt(2));
        // Windows made on demand are listed at the next rebuild.
        registry.rebuildRenderWindowList();
        // Guarded pointers, because the test asks at the end whether the deleted window is really
        // gone.
        QList<QPointer<VideoSurfaceWindow>> before;
        for (int i = 0; i < 3; ++i)
            before.append(registry.renderWindowAt(i));
        // All windows are shown first, so that finding the deleted one hidden later proves that
        // the deletion hid it.
        for (VideoSurfaceWindow *window : std::as_const(before))
            window->presentWindow();
        registry.selectRenderWindowById(before.at(selected)->id(), true);
        const bool inRange = deleted >= 0 && deleted < 3;

        registry.deleteRenderWindow(deleted);
        QCOMPARE(registry.renderWindowCount(), inRange ? 2 : 3);
        QList<QPointer<VideoSurfaceWindow>> after = before;
        if (inRange) {
            // The window is hidden at once but destroyed only by the deferred deletion, so it can
            // still be asked here.
            QVERIFY(!before.at(deleted)->isVisible());
            after.removeAt(deleted);
        }
        for (int i = 0; i < after.size(); ++i) {
            QCOMPARE(registry.renderWindowAt(i), after.at(i).data());
            // After window 0 is deleted, the former window 1 reads "Render 1 - Surface 2": the
            // number follows the position, the surface does not.
            QCOMPARE(after.at(i)->index(), i);
            // Titles keep the surface each window showed.
            QCOMPARE(after.at(i)->windowTitle(),
                     QStringLiteral("Render %1 - Surface %2").arg(i + 1).arg(after.at(i)->surfaceIndices().at(0) + 1));
        }
        QCOMPARE(registry.selectedRenderWindowId(), before.at(selectedAfter)->id());
        QCOMPARE(renderList(registry)->currentRow(), after.indexOf(before.at(selectedAfter)));
        runDeferredDeletes();
        // The clamp turns -1 into 0 and 3 into 2, so the out-of-range rows look at a window that
        // must have survived, and the in-range rows at the one that must be gone.
        QCOMPARE(before.at(qBound(0, deleted, 2)).isNull(), inRange);
    }

    // Docks live in the main window's right area under the name of their
    // window's position, and follow it when an earlier window is deleted.
    void docksFollowTheirWindows()
    {
        MainWindow *main = mainWindow();
        VideoSurfaces registry;
        QVERIFY(registry.ensureSurfaceAt(2));
        QVERIFY(registry.ensureRenderWindowAt(2));
        QList<QPointer<OrvDockWidget>> docks;
        for (int i = 0; i < 3; ++i) {
            OrvDockWidget *dock = registry.dockRenderWindow(i);
            QVERIFY(dock);
            docks.append(dock);
            QCOMPARE(dock->objectName(), QStringLiteral("videoRenderDockWidget_%1").arg(i));
            VideoRenderDockContent *content = contentOf(dock);
            QVERIFY(content);
            QCOMPARE(content->objectName(), QStringLiteral("videoRenderDockWidget_%1Content").arg(i));
            QCOMPARE(dock->parentWidget(), main);
            QCOMPARE(main->dockWidgetArea(dock), Qt::RightDockWidgetArea);
            QVERIFY(main->managedDocks().contains(dock));
            // Registered: the View menu lists it.
            QVERIFY(main->findChild<QAction *>(QStringLiteral("viewAction_videoRenderDockWidget_%1").arg(i)));
            QCOMPARE(dock->windowTitle(), registry.renderWindowAt(i)->displayTitle());
            QCOMPARE(shown(content->renderer()), QList<VideoSurface *>{VideoSurfaces::surfaceAt(i)});
            QCOMPARE(registry.renderDockAt(i), dock);
        }
        // Docking a window that is already docked returns its existing dock; positions without a
        // window give null.
        QCOMPARE(registry.dockRenderWindow(1), docks.at(1).data());
        QVERIFY(!registry.dockRenderWindow(3));
        QVERIFY(!registry.dockRenderWindow(-1));

        // Window 2 moves to position 1, and its dock takes over the object name, the lookup
        // position and the title number that go with it.
        registry.deleteRenderWindow(1);
        QCOMPARE(docks.at(2)->objectName(), QStringLiteral("videoRenderDockWidget_1"));
        QCOMPARE(registry.renderDockAt(1), docks.at(2).data());
        QVERIFY(!registry.renderDockAt(2));
        QVERIFY(docks.at(2)->windowTitle().startsWith(QLatin1String("Render 2 - ")));
        QVERIFY(rowText(renderList(registry), 1).endsWith(QLatin1String(" [dock]")));

        // The View-menu action follows the renamed dock; a new dock under the
        // freed name gets an action of its own.
        const auto viewAction = [main](int i) {
            return main->findChild<QAction *>(QStringLiteral("viewAction_videoRenderDockWidget_%1").arg(i),
                                              Qt::FindDirectChildrenOnly);
        };
        QAction *renamedAction = viewAction(1);
        QVERIFY(renamedAction);
        QVERIFY(!viewAction(2));
        QVERIFY(registry.ensureRenderWindowAt(2));
        OrvDockWidget *newDock = registry.dockRenderWindow(2);
        QVERIFY(newDock && viewAction(2) && viewAction(2) != renamedAction);
        // Remembered before the new dock's action is triggered: each action must toggle only its
        // own dock, which would fail if two docks shared one after the renaming.
        const bool renamedVisible = docks.at(2)->isVisible();
        viewAction(2)->trigger();
        QCOMPARE(newDock->isVisible(), viewAction(2)->isChecked());
        QCOMPARE(docks.at(2)->isVisible(), renamedVisible);
        renamedAction->trigger();
        QCOMPARE(docks.at(2)->isVisible(), renamedAction->isChecked());

        registry.undockRenderWindow(0);
        QVERIFY(!registry.renderDockAt(0));
        QVERIFY(!registry.renderWindowAt(0)->isVisible());
        // Docks again before the deferred deletions run. When the old dock 0 finally goes, it must
        // not take along the action its replacement has under the same name.
        registry.dockRenderWindow(0);
        QVERIFY(viewAction(0));
        runDeferredDeletes();
        QVERIFY(!docks.at(0));
        QVERIFY(!docks.at(1));
        QVERIFY(docks.at(2));
        QVERIFY(viewAction(0) && viewAction(1) && viewAction(2)); // each dock kept its action
        registry.undockRenderWindow(0);
        registry.undockRenderWindow(2);
    }

    // A surface shown only by a hidden window is not a visible target; it
    // becomes one when the window is shown or docked.
    void visibleTargetFollowsWindowsAndDocks()
    {
        // Called only for its side effect: without a main window the docking below would give no
        // dock.
        mainWindow();
        VideoSurfaces registry;
        QVERIFY(registry.ensureSurfaceAt(1));
        VideoSurfaceWindow *window = registry.ensureRenderWindowAt(1);
        // Gives window 1 its row in the list before it is selected by id further down.
        registry.rebuildRenderWindowList();
        QCOMPARE(window->surfaceIndices(), QList<int>{1});
        QVERIFY(!VideoSurfaces::hasVisibleTarget({1}));

        window->presentWindow();
        QVERIFY(VideoSurfaces::hasVisibleTarget({1}));
        QVERIFY(!VideoSurfaces::hasVisibleTarget({0}));

        registry.selectRenderWindowById(window->id(), true);
        registry.setSelectedRenderDocked(true);
        QVERIFY(!window->isVisible());
        OrvDockWidget *dock = registry.renderDockAt(1);
        QVERIFY(dock);
        QVERIFY(dock->isVisible());
        QVERIFY(VideoSurfaces::hasVisibleTarget({1}));

        // Hiding the dock is enough to lose the target, even though the window counts as docked
        // throughout.
        dock->hide();
        QVERIFY(!VideoSurfaces::hasVisibleTarget({1}));
        dock->show();
        // Starts from a visible dock again, so the loss of the target comes from undocking. The
        // floating window does not come back by itself.
        registry.setSelectedRenderDocked(false);
        QVERIFY(!registry.renderDockAt(1));
        QVERIFY(!window->isVisible());
        QVERIFY(!VideoSurfaces::hasVisibleTarget({1}));
    }

    // The curve handles reach the renderers of every window and dock, and
    // of windows made afterwards.
    void curveHandlesReachEveryRenderer()
    {
        mainWindow();
        VideoSurfaces registry;
        VideoSurface *surface = registry.ensureSurfaceAt(0);
        const QList<QPointF> square{{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}};
        QList<MappingHandle> handles;
        // Two handles per corner, at mirrored offsets: the corner (0.2, 0.2) gets (0.1, 0.25) and
        // (0.3, 0.15).
        for (const QPointF &p : square)
            handles.append({p + QPointF(-0.1, 0.05), p + QPointF(0.1, -0.05)});
        surface->setMapping(square, square, handles);
        // With a single surface, window 1 falls back to surface 0, so both windows and the dock
        // draw the same curved surface.
        QVERIFY(registry.ensureRenderWindowAt(1));
        OrvDockWidget *dock = registry.dockRenderWindow(1);
        QVERIFY(dock);
        const QList<VideoSurfaceRenderer *> renderers{registry.renderWindowAt(0)->renderer(),
                                                      registry.renderWindowAt(1)->renderer(),
                                                      contentOf(dock)->renderer()};
        QList<QImage> plain;
        for (VideoSurfaceRenderer *renderer : renderers) {
            // One fixed size for all, so that pictures can be compared between renderers and with
            // the later window. These are the baseline without handles.
            renderer->resize(320, 180);
            plain.append(picture(renderer));
        }
        auto *curveButton = registry.findChild<QToolButton *>(QStringLiteral("curveButton"));
        QVERIFY(curveButton && !curveButton->isChecked());

        registry.setCurveHandlesVisible(true);
        QVERIFY(registry.curveHandlesVisible());
        QVERIFY(curveButton->isChecked());
        QList<QImage> withHandles;
        for (int i = 0; i < renderers.size(); ++i) {
            withHandles.append(picture(renderers.at(i)));
            QVERIFY2(withHandles.at(i) != plain.at(i), qPrintable(QString::number(i)));
        }
        VideoSurfaceWindow *later = registry.ensureRenderWindowAt(2);
        later->renderer()->resize(320, 180);
        // Equal pictures require the same surface, the same size and handles already switched on
        // in a window made after the setting changed.
        QCOMPARE(picture(later->renderer()), withHandles.at(0));

        // The other direction: above, the setter had to check the button; here the button has to
        // change the registry. The pictures must return exactly to the baseline.
        curveButton->toggle();
        QVERIFY(!registry.curveHandlesVisible());
        for (int i = 0; i < renderers.size(); ++i)
            QCOMPARE(picture(renderers.at(i)), plain.at(i));
    }

    // Ctrl+F and F11 of the panel: the window at the current row, else the
    // active render window, else the only visible one, else nothing.
    void toggleFullscreenTarget_data()
    {
        QTest::addColumn<int>("currentRow");    // -1: none
        QTest::addColumn<int>("activeWindow");  // -1: another window is active
        QTest::addColumn<QList<int>>("visible");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<int>("toggled");       // -1: none
        // Window 1 is active, yet the current row 2 wins.
        QTest::newRow("current row over the active window") << 2 << 1 << QList<int>{1, 2} << false << 2;
        QTest::newRow("active render window") << -1 << 1 << QList<int>{0, 1} << false << 1;
        QTest::newRow("the only visible window") << -1 << -1 << QList<int>{2} << false << 2;
        // With two candidates and neither a row nor an active render window to decide, no window
        // is toggled.
        QTest::newRow("two visible, none chosen") << -1 << -1 << QList<int>{0, 2} << false << -1;
        QTest::newRow("no window at all chosen") << -1 << -1 << QList<int>{} << false << -1;
        // Row 0 and the visible window 0 would both name a target, so only the focus in the text
        // field can hold the toggle back.
        QTest::newRow("typing in a text field") << 0 << -1 << QList<int>{0} << true << -1;
    }

    void toggleFullscreenTarget()
    {
        QFETCH(int, currentRow);
        QFETCH(int, activeWindow);
        QFETCH(QList<int>, visible);
        QFETCH(bool, typing);
        QFETCH(int, toggled);
        VideoSurfaces registry;
        QVERIFY(registry.ensureRenderWindowAt(2));
        registry.rebuildRenderWindowList();
        for (int i : visible)
            registry.renderWindowAt(i)->presentWindow();
        // A plain window that can take the activation away from the render windows. The field is
        // declared after its parent and so destroyed first, which keeps the parent from deleting
        // an object on the stack.
        QWidget other;
        QLineEdit field(&other);
        new QVBoxLayout(&other);
        other.layout()->addWidget(&field);
        if (activeWindow >= 0) {
            registry.renderWindowAt(activeWindow)->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(registry.renderWindowAt(activeWindow)));
        } else {
            // Without typing the field must refuse focus; otherwise it could receive it when the
            // window is activated, and the row would test the typing case instead.
            field.setFocusPolicy(typing ? Qt::StrongFocus : Qt::NoFocus);
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            if (typing) {
                field.setFocus();
                QTRY_COMPARE(QApplication::focusWidget(), &field);
            }
        }
        // Set after showing and activating, so the toggle sees exactly this row. A new registry
        // has window 0 selected, so the cases without a row have to clear it explicitly.
        if (currentRow >= 0)
            registry.selectRenderWindowById(registry.renderWindowAt(currentRow)->id(), false);
        else
            renderList(registry)->setCurrentRow(-1);

        registry.toggleSelectedRenderWindowFullscreen();
        // With toggled at -1 no index matches, so all three windows must have stayed out of
        // fullscreen.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(registry.renderWindowAt(i)->fullscreen(), i == toggled);
        if (toggled >= 0) {
            QVERIFY(registry.renderWindowAt(toggled)->isVisible());
            QVERIFY(rowText(renderList(registry), toggled).endsWith(QLatin1String(" [fullscreen]")));
        }
    }
};

// The screen layout goes to the offscreen platform before the application
// exists.
ORV_TEST_MAIN_TWO_SCREENS(TestVideoSurfacesRender)

#include "tst_videosurfacesrender.moc"
