/*
 * Works the VideoSurfaces panel through its own widgets, found by object name, and checks the
 * surfaces and render windows behind them. A fresh panel starts with one surface and one hidden
 * window; the helpers below add more, assign surfaces to windows and imitate a click in a
 * renderer. Most tests follow the selection: current row, selected id, highlight and edit fields
 * have to move together, and choosing a surface can move the window selection and the other way
 * round. Surfaces are found by list position, so a deletion shifts the later ones down, and
 * deleted objects go only when deferred deletes are processed.
 */
#include "OrvTest.h"

#include "PaintedColours.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceRenderer.h"
#include "video/VideoSurfaceWindow.h"
#include "video/VideoSurfaces.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Searched for as plain text in the style sheet of a row widget, so it must match what the panel
// writes to the character, spaces included.
const QString highlightMark = QStringLiteral("rgba(255, 210, 0, 45)");

// The tests ask only whether a surface has a source, not what it looks like, so a tiny image will
// do.
QImage picture()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

// Searches children at any depth by type and object name. The result is null when either does not
// match, so a renamed widget shows up as a null pointer in the tests.
template <typename T>
T *part(const VideoSurfaces &panel, const char *name)
{
    return panel.findChild<T *>(QString::fromLatin1(name));
}

QListWidget *surfaceList(const VideoSurfaces &panel) { return part<QListWidget>(panel, "surfaceList"); }
QListWidget *windowList(const VideoSurfaces &panel) { return part<QListWidget>(panel, "renderWindowList"); }

// Null for a row outside the list and also for an item that has no widget of its own.
QWidget *rowWidget(QListWidget *list, int row)
{
    QListWidgetItem *item = list->item(row);
    return item ? list->itemWidget(item) : nullptr;
}

// Prefers the label inside the row widget and falls back to the item's own text, so one helper
// reads both kinds of list. A row that does not exist gives an empty string.
QString rowText(QListWidget *list, int row)
{
    if (QWidget *widget = rowWidget(list, row))
        if (auto *label = widget->findChild<QLabel *>())
            return label->text();
    return list->item(row) ? list->item(row)->text() : QString();
}

QStringList rowTexts(QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << rowText(list, i);
    return texts;
}

// The rows whose row widget carries the highlight.
QList<int> highlightedRows(QListWidget *list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (QWidget *widget = rowWidget(list, i); widget && widget->styleSheet().contains(highlightMark))
            rows << i;
    return rows;
}

QList<int> checkedRows(QListWidget *list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            rows << i;
    return rows;
}

// Surfaces up to the count through "+ Surface".
void addSurfaces(VideoSurfaces &panel, int count)
{
    // Ends only because each createSurface raises the count. A count already reached adds nothing,
    // so a panel's first surface is included in the number.
    while (VideoSurfaces::surfaceCount() < count)
        panel.createSurface();
}

// Hidden windows up to the count; window n shows surface n (or the last).
void addWindows(VideoSurfaces &panel, int count)
{
    // The call takes an index, not a count: three windows mean index 2. The list is rebuilt here
    // so that its rows exist before a test selects one.
    panel.ensureRenderWindowAt(count - 1);
    panel.rebuildRenderWindowList();
}

// Gives window w the surfaces through its surface check list.
void showSurfaces(VideoSurfaces &panel, int w, const QList<int> &indices)
{
    // The check list edits the window that is selected, so the window has to become current first.
    // It stays selected afterwards, and the surface selection may have moved with it; tests that
    // care set both again.
    windowList(panel)->setCurrentRow(w);
    auto *list = part<QListWidget>(panel, "windowSurfacesList");
    for (int k = 0; k < list->count(); ++k) {
        // Each change rebuilds the list: fetch the item again.
        const Qt::CheckState wanted = indices.contains(k) ? Qt::Checked : Qt::Unchecked;
        if (list->item(k)->checkState() != wanted)
            list->item(k)->setCheckState(wanted);
    }
    // The order counts in this comparison, so pass the indices in the order in which the window
    // reports them.
    QCOMPARE(panel.renderWindowAt(w)->surfaceIndices(), indices);
}

void nameSurface(VideoSurfaces &panel, int row, const QString &name)
{
    surfaceList(panel)->setCurrentRow(row);
    part<QLineEdit>(panel, "surfaceNameEdit")->setText(name);
    // setText does not emit editingFinished, so the rename has to be called directly.
    panel.renameSelectedSurface();
}

// A left click in the middle of the window's renderer, where the surface
// lies; false when another surface (or none) is hit there.
bool clickSurface(VideoSurfaceWindow *window, VideoSurface *surface)
{
    VideoSurfaceRenderer *renderer = window->renderer();
    const QPointF middle(renderer->width() / 2.0, renderer->height() / 2.0);
    // Asking for the hit first keeps a wrong layout apart from a wrong reaction: the caller sees
    // false instead of a click that selected nothing.
    if (renderer->surfaceAt(middle) != surface)
        return false;
    const QPointF global = renderer->mapToGlobal(middle);
    // The last two button arguments differ between the events as in a real click: while pressing,
    // the left button is among those held; on release none is held any more.
    QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(renderer, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(renderer, &release);
    return true;
}

// Carries out pending deleteLater calls at once, for all objects. They would otherwise wait until
// control returns to an event loop, which a test body does not do by itself.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestVideoSurfacesPanel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and data row, failed ones included. The hook is
    // static while the lambda set in backgroundColor refers to locals of that test, so it must not
    // stay behind.
    void cleanup()
    {
        VideoSurfaces::setColorDialogHook({});
        processDeferredDeletes();
    }

    // Pins the starting state the other tests build on: one surface shown by one hidden window,
    // both selected and highlighted, with the edit fields filled from them.
    void newPanel()
    {
        VideoSurfaces panel;
        QListWidget *surfaces = surfaceList(panel);
        QListWidget *windows = windowList(panel);
        QVERIFY(surfaces && windows);
        QCOMPARE(rowTexts(surfaces), QStringList{"Surface 1"});
        QCOMPARE(rowTexts(windows), QStringList{"Render 1 - Surface 1"});
        QCOMPARE(surfaces->currentRow(), 0);
        QCOMPARE(windows->currentRow(), 0);
        QCOMPARE(highlightedRows(surfaces), QList<int>{0});
        QCOMPARE(highlightedRows(windows), QList<int>{0});
        QCOMPARE(panel.selectedSurfaceId(), VideoSurfaces::surfaceAt(0)->id());
        QCOMPARE(panel.selectedRenderWindowId(), panel.renderWindowAt(0)->id());
        QVERIFY(!panel.renderWindowAt(0)->isVisible());

        // All of these are enabled because a surface and a window are selected from the start;
        // selectionAfterRemoval checks the opposite for an empty surface list.
        for (const char *name : {"surfaceNameEdit", "renderTargetsList", "sizeXSpin", "rotationZSpin", "alphaSlider",
                                 "alphaSpin", "layerSpin", "backgroundColorButton", "colorSwatch",
                                 "backgroundResetButton", "curveButton", "transformResetButton", "moveUpButton",
                                 "sendToBackButton", "showButton", "hideButton", "fullscreenButton", "warpButton",
                                 "dockButton", "renderNameEdit", "screenCombo", "windowSurfacesList"}) {
            auto *widget = part<QWidget>(panel, name);
            QVERIFY2(widget, name);
            QVERIFY2(widget->isEnabled(), name);
        }
        QCOMPARE(part<QLineEdit>(panel, "surfaceNameEdit")->text(), QStringLiteral("Surface 1"));
        // The slider counts whole percents, so full alpha reads 100.
        QCOMPARE(part<QSlider>(panel, "alphaSlider")->value(), 100);
        QCOMPARE(part<QPushButton>(panel, "warpButton")->isChecked(), true);
        QCOMPARE(part<QPushButton>(panel, "fullscreenButton")->isChecked(), false);

        auto *targets = part<QListWidget>(panel, "renderTargetsList");
        QCOMPARE(rowTexts(targets), QStringList{"Render 1 - Surface 1"});
        QCOMPARE(checkedRows(targets), QList<int>{0});
        auto *shown = part<QListWidget>(panel, "windowSurfacesList");
        QCOMPARE(rowTexts(shown), QStringList{"Surface 1"});
        QCOMPARE(checkedRows(shown), QList<int>{0});

        // This tool button is the row's own remove mark; rowDeleteButton clicks it.
        auto *remove = rowWidget(surfaces, 0)->findChild<QToolButton *>();
        QVERIFY(remove);
        QCOMPARE(remove->text(), QStringLiteral("x"));
        QCOMPARE(remove->toolTip(), QStringLiteral("Delete surface"));
        QCOMPARE(rowWidget(windows, 0)->findChild<QToolButton *>()->toolTip(), QStringLiteral("Delete render window"));
    }

    // Names are set where given; empty keeps the default.
    void deleteRenumbersNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first of two") << QStringList{"", ""} << 0 << QStringList{"Surface 1"};
        // The four surfaces are Surface 1, Stage, Surface 3 and Surface 4. With the first gone,
        // Stage stays as typed while the default names behind it drop to 2 and 3.
        QTest::newRow("Stage keeps its name")
            << QStringList{"", "Stage", "", ""} << 0 << QStringList{"Stage", "Surface 2", "Surface 3"};
        QTest::newRow("names before stay")
            << QStringList{"", "", "Stage", ""} << 1 << QStringList{"Surface 1", "Stage", "Surface 3"};
        QTest::newRow("last") << QStringList{"", "", ""} << 2 << QStringList{"Surface 1", "Surface 2"};
        // At row 1 the default would be "Surface 2", so "Surface 5" counts as typed and is kept.
        // The unnamed third surface goes from Surface 3 to Surface 2.
        QTest::newRow("user name like another default")
            << QStringList{"", "Surface 5", ""} << 0 << QStringList{"Surface 5", "Surface 2"};
    }

    // After a deletion, default names follow the new position and typed names stay. The static
    // name list, the visible rows, the signal's argument and each surface's own index must all
    // agree.
    void deleteRenumbersNames()
    {
        QFETCH(QStringList, names);
        QFETCH(int, removed);
        QFETCH(QStringList, expected);
        VideoSurfaces panel;
        addSurfaces(panel, int(names.size()));
        for (int i = 0; i < names.size(); ++i)
            if (!names.at(i).isEmpty())
                nameSurface(panel, i, names.at(i));
        // Created after the naming, so only signals caused by the deletion are counted.
        QSignalSpy listChanged(&panel, &VideoSurfaces::surfaceListChanged);

        panel.deleteSurface(removed);
        QCOMPARE(VideoSurfaces::surfaceNames(), expected);
        QCOMPARE(rowTexts(surfaceList(panel)), expected);
        QVERIFY(!listChanged.isEmpty());
        // More than one signal is allowed, but the last one has to carry the final names.
        QCOMPARE(listChanged.last().at(0).toStringList(), expected);
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(VideoSurfaces::surfaceAt(i)->index(), i);
    }

    // Deleting a surface takes its index out of every window and lowers the higher ones by one,
    // while the windows keep showing the same surface objects. Here [0], [1, 2], [2] becomes [0],
    // [1], [1] when surface 1 goes.
    void deleteRenumbersWindows()
    {
        VideoSurfaces panel;
        addSurfaces(panel, 3);
        addWindows(panel, 3);
        showSurfaces(panel, 0, {0});
        showSurfaces(panel, 1, {1, 2});
        showSurfaces(panel, 2, {2});
        VideoSurface *former2 = VideoSurfaces::surfaceAt(2);
        QSignalSpy removed(&panel, &VideoSurfaces::surfaceRemoved);

        panel.deleteSurface(1);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toInt(), 1);
        QCOMPARE(panel.renderWindowAt(0)->surfaceIndices(), QList<int>{0});
        QCOMPARE(panel.renderWindowAt(1)->surfaceIndices(), QList<int>{1});
        QCOMPARE(panel.renderWindowAt(2)->surfaceIndices(), QList<int>{1});
        QCOMPARE(panel.renderWindowAt(1)->windowTitle(), QStringLiteral("Render 2 - Surface 2"));
        // The index changed from 2 to 1, but the object shown is still the same one; renumbering
        // must not swap the picture.
        QCOMPARE(panel.renderWindowAt(2)->renderer()->activeSurface(), former2);
        QCOMPARE(rowTexts(windowList(panel)),
                 (QStringList{"Render 1 - Surface 1", "Render 2 - Surface 2", "Render 3 - Surface 2"}));

        // A window whose only surface goes is left without surfaces.
        panel.deleteSurface(0);
        // Second round with two surfaces left: index 0 goes, so window 0 is emptied and the others
        // move from [1] to [0].
        QCOMPARE(removed.count(), 2);
        QCOMPARE(removed.at(1).at(0).toInt(), 0);
        QVERIFY(panel.renderWindowAt(0)->surfaceIndices().isEmpty());
        QCOMPARE(panel.renderWindowAt(0)->windowTitle(), QStringLiteral("Render 1 - Unassigned"));
        QCOMPARE(panel.renderWindowAt(1)->surfaceIndices(), QList<int>{0});
        QCOMPARE(former2->index(), 0);
    }

    // expected -1: no surface left to select.
    void selectionAfterRemoval_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("expected");
        // When the selected surface goes, the one that moves into its row is selected; the last
        // row has no successor and falls back to the new last, from 2 to 1.
        QTest::newRow("selected, middle") << 3 << 1 << 1 << 1;
        QTest::newRow("selected, last") << 3 << 2 << 2 << 1;
        QTest::newRow("selected, first") << 3 << 0 << 0 << 0;
        QTest::newRow("only surface") << 1 << 0 << 0 << -1;
        // The selection belongs to the surface, not to the row: with surface 0 gone, the selected
        // surface 2 is found at row 1.
        QTest::newRow("other, before") << 3 << 2 << 0 << 1;
        QTest::newRow("other, after") << 3 << 0 << 2 << 0;
    }

    void selectionAfterRemoval()
    {
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(int, removed);
        QFETCH(int, expected);
        VideoSurfaces panel;
        addSurfaces(panel, count);
        surfaceList(panel)->setCurrentRow(selected);
        const QString selectedId = VideoSurfaces::surfaceAt(selected)->id();
        QCOMPARE(panel.selectedSurfaceId(), selectedId);

        panel.deleteSurface(removed);
        QListWidget *list = surfaceList(panel);
        QCOMPARE(list->currentRow(), expected);
        auto *name = part<QLineEdit>(panel, "surfaceNameEdit");
        // With no surface left the id is empty and the controls are disabled; the name field is
        // emptied too, so it does not show the name of a surface that is gone.
        if (expected < 0) {
            QCOMPARE(list->count(), 0);
            QVERIFY(panel.selectedSurfaceId().isEmpty());
            QVERIFY(!name->isEnabled());
            QVERIFY(name->text().isEmpty());
            QVERIFY(!part<QSlider>(panel, "alphaSlider")->isEnabled());
            QVERIFY(!part<QPushButton>(panel, "bringToFrontButton")->isEnabled());
            return;
        }
        QCOMPARE(panel.selectedSurfaceId(), VideoSurfaces::surfaceAt(expected)->id());
        // If another surface was removed, the id must be the one from before, even when its row
        // has changed.
        if (removed != selected)
            QCOMPARE(panel.selectedSurfaceId(), selectedId);
        QCOMPARE(highlightedRows(list), QList<int>{expected});
        QCOMPARE(name->text(), VideoSurfaces::surfaceNames().at(expected));
    }

    // Surviving surfaces follow their list position, so focus and ticks
    // still find the windows that show them.
    void clickAfterDeletion()
    {
        VideoSurfaces panel;
        addSurfaces(panel, 3);
        addWindows(panel, 2);
        showSurfaces(panel, 0, {1, 2});
        showSurfaces(panel, 1, {2});
        // Kept as pointers, because after the deletion these two answer at indices 0 and 1 instead
        // of 1 and 2.
        VideoSurface *a = VideoSurfaces::surfaceAt(1);
        VideoSurface *b = VideoSurfaces::surfaceAt(2);

        // The windows go from [1, 2] and [2] to [0, 1] and [1].
        panel.deleteSurface(0);
        QCOMPARE(a->index(), 0);
        QCOMPARE(b->index(), 1);
        VideoSurfaceWindow *first = panel.renderWindowAt(0);
        VideoSurfaceWindow *second = panel.renderWindowAt(1);
        surfaceList(panel)->setCurrentRow(0);
        QCOMPARE(panel.selectedSurfaceId(), a->id());
        QCOMPARE(first->renderer()->activeSurface(), a);

        // The click lands in the second window while the first surface is selected, so both the
        // window and the surface selection have to change.
        QVERIFY(clickSurface(second, b));
        QCOMPARE(panel.selectedRenderWindowId(), second->id());
        QCOMPARE(panel.selectedSurfaceId(), b->id());
        QCOMPARE(surfaceList(panel)->currentRow(), 1);
        QCOMPARE(windowList(panel)->currentRow(), 1);
        // The first window was not clicked, but it shows this surface too, so its active surface
        // follows the selection.
        QCOMPARE(first->renderer()->activeSurface(), b);
        QCOMPARE(checkedRows(part<QListWidget>(panel, "renderTargetsList")), (QList<int>{0, 1}));
    }

    // Callers that address surfaces by index may go on after a deletion. Their calls must reach
    // whichever surface now has that index, or a new one, and must not bring the deleted one back.
    void deletedSurfaceStaysGone()
    {
        VideoSurfaces panel;
        addSurfaces(panel, 3);
        QPointer<VideoSurface> gone = VideoSurfaces::surfaceAt(1);
        const QString goneId = gone->id();
        VideoSurface *former2 = VideoSurfaces::surfaceAt(2);

        panel.deleteSurface(1);
        // A player still pushing to the old indices.
        for (int i = 0; i < 3; ++i)
            VideoSurfaces::pushSourceImage(i, "A", picture(), 0);
        VideoSurfaces::setSurfaceAlpha(1, 0.5);
        // The deletion left two surfaces, and the push to index 2 created a new one, so the count
        // is three again. Index 1 is the former surface 2, which therefore also received the alpha
        // of 0.5.
        QCOMPARE(VideoSurfaces::surfaceCount(), 3);
        QCOMPARE(VideoSurfaces::surfaceAt(1), former2);
        QCOMPARE(former2->alpha(), 0.5);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(VideoSurfaces::surfaceAt(i) != gone.data());
            QVERIFY(VideoSurfaces::surfaceAt(i)->id() != goneId);
        }
        QCOMPARE(panel.indexOfSurfaceId(goneId), -1);
        // The deleted object may still be waiting for its deferred delete at this point; if so,
        // none of the images may have gone to it.
        if (gone)
            QVERIFY(gone->sources().isEmpty());
        processDeferredDeletes();
        QVERIFY(!gone);
        QCOMPARE(VideoSurfaces::surfaceCount(), 3);
    }

    // Both lists start at row 0, so a click on surface 1 in window 1 has to move both selections,
    // their highlights and the name field.
    void rendererClickSelects()
    {
        VideoSurfaces panel;
        addSurfaces(panel, 2);
        addWindows(panel, 2);
        surfaceList(panel)->setCurrentRow(0);
        windowList(panel)->setCurrentRow(0);
        QCOMPARE(panel.renderWindowAt(1)->surfaceIndices(), QList<int>{1});
        VideoSurface *surface = VideoSurfaces::surfaceAt(1);

        QVERIFY(clickSurface(panel.renderWindowAt(1), surface));
        QCOMPARE(panel.selectedRenderWindowId(), panel.renderWindowAt(1)->id());
        QCOMPARE(panel.selectedSurfaceId(), surface->id());
        QCOMPARE(windowList(panel)->currentRow(), 1);
        QCOMPARE(surfaceList(panel)->currentRow(), 1);
        QCOMPARE(highlightedRows(windowList(panel)), QList<int>{1});
        QCOMPARE(highlightedRows(surfaceList(panel)), QList<int>{1});
        QCOMPARE(part<QLineEdit>(panel, "surfaceNameEdit")->text(), QStringLiteral("Surface 2"));
    }

    // Windows: 0 shows [0], 1 shows [1], 2 shows [0, 1]; nothing shows 2.
    void surfaceSelectionMovesWindow_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("surface");
        QTest::addColumn<int>("expected");
        // Window 1 shows surface 1 as well and comes first, but a selected window that already
        // shows the surface is kept.
        QTest::newRow("shown by the selected window") << 2 << 1 << 2;
        QTest::newRow("shown by another window") << 0 << 1 << 1;
        // Surface 0 is shown by windows 0 and 2 but not by the selected window 1, so the lowest
        // index wins.
        QTest::newRow("first window that shows it") << 1 << 0 << 0;
        // With no window to go to, the window selection stays where it was.
        QTest::newRow("shown by none") << 1 << 2 << 1;
    }

    void surfaceSelectionMovesWindow()
    {
        QFETCH(int, window);
        QFETCH(int, surface);
        QFETCH(int, expected);
        VideoSurfaces panel;
        addSurfaces(panel, 3);
        addWindows(panel, 3);
        showSurfaces(panel, 0, {0});
        showSurfaces(panel, 1, {1});
        showSurfaces(panel, 2, {0, 1});
        // The start state is set only now, because showSurfaces changes the current window as it
        // works.
        windowList(panel)->setCurrentRow(window);
        // Row -1 clears the surface selection and must leave the window alone. It also makes the
        // next setCurrentRow a real change, as choosing the row that is already current emits no
        // signal.
        surfaceList(panel)->setCurrentRow(-1);
        QVERIFY(panel.selectedSurfaceId().isEmpty());
        QCOMPARE(panel.selectedRenderWindowId(), panel.renderWindowAt(window)->id());

        surfaceList(panel)->setCurrentRow(surface);
        QCOMPARE(panel.selectedSurfaceId(), VideoSurfaces::surfaceAt(surface)->id());
        QCOMPARE(panel.selectedRenderWindowId(), panel.renderWindowAt(expected)->id());
        QCOMPARE(windowList(panel)->currentRow(), expected);
    }

    // Windows: 0 shows [0], 1 shows [1, 2], 2 shows none.
    void windowSelectionMovesSurface_data()
    {
        QTest::addColumn<int>("surface");
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("expected");
        // The mirror of the surface rule: a selected surface that the new window shows is kept,
        // even if it is not the window's first.
        QTest::newRow("window shows the selected surface") << 2 << 1 << 2;
        QTest::newRow("window does not: its first") << 2 << 0 << 0;
        // Window 1 shows [1, 2] and surface 0 is not among them, so its first, surface 1, is
        // selected.
        QTest::newRow("first of several") << 0 << 1 << 1;
        // A window without surfaces has nothing to offer, so surface 1 stays selected.
        QTest::newRow("window without surfaces") << 1 << 2 << 1;
    }

    void windowSelectionMovesSurface()
    {
        QFETCH(int, surface);
        QFETCH(int, window);
        QFETCH(int, expected);
        VideoSurfaces panel;
        addSurfaces(panel, 3);
        addWindows(panel, 3);
        showSurfaces(panel, 0, {0});
        showSurfaces(panel, 1, {1, 2});
        // Window 2 showed surface 2 when it was made; the empty list unticks it, which leaves a
        // window without surfaces.
        showSurfaces(panel, 2, {});
        surfaceList(panel)->setCurrentRow(surface);
        // Clears the window selection, so that selecting any window next is a real change; the
        // surface selection must not be lost by this.
        windowList(panel)->setCurrentRow(-1);
        QVERIFY(panel.selectedRenderWindowId().isEmpty());
        QCOMPARE(panel.selectedSurfaceId(), VideoSurfaces::surfaceAt(surface)->id());

        windowList(panel)->setCurrentRow(window);
        QCOMPARE(panel.selectedRenderWindowId(), panel.renderWindowAt(window)->id());
        QCOMPARE(panel.selectedSurfaceId(), VideoSurfaces::surfaceAt(expected)->id());
        QCOMPARE(surfaceList(panel)->currentRow(), expected);
    }

    // via: the control moved, or "surface" for a change of the model
    // followed by a refresh of the panel.
    void alpha_data()
    {
        QTest::addColumn<QString>("via");
        QTest::addColumn<double>("input");
        QTest::addColumn<int>("slider");
        QTest::addColumn<double>("alpha");
        QTest::newRow("slider 37") << "slider" << 37.0 << 37 << 0.37;
        QTest::newRow("slider 0") << "slider" << 0.0 << 0 << 0.0;
        // The slider can hold only whole percents: 12.5 is rounded to 13, while the spin box and
        // the surface keep 0.125.
        QTest::newRow("spin 0.125") << "spin" << 0.125 << 13 << 0.125;
        // The slider rounds 0.4 percent to 0, yet the surface must keep 0.004 and not fall to 0.
        QTest::newRow("spin 0.004") << "spin" << 0.004 << 0 << 0.004;
        QTest::newRow("surface 0.125") << "surface" << 0.125 << 13 << 0.125;
        QTest::newRow("surface 0.5") << "surface" << 0.5 << 50 << 0.5;
    }

    // Whichever side changes, the slider, the spin box and the surface have to end up in step,
    // without the slider's rounded value going back into the surface.
    void alpha()
    {
        QFETCH(QString, via);
        QFETCH(double, input);
        QFETCH(int, slider);
        QFETCH(double, alpha);
        VideoSurfaces panel;
        VideoSurface *surface = VideoSurfaces::surfaceAt(0);
        auto *alphaSlider = part<QSlider>(panel, "alphaSlider");
        auto *alphaSpin = part<QDoubleSpinBox>(panel, "alphaSpin");
        QSignalSpy changed(surface, &VideoSurface::alphaChanged);

        if (via == "slider") {
            alphaSlider->setValue(int(input));
        } else if (via == "spin") {
            alphaSpin->setValue(input);
        } else {
            VideoSurfaces::setSurfaceAlpha(0, input);
            panel.updateSurfaceSelectionState();
        }
        QCOMPARE(alphaSlider->value(), slider);
        QVERIFY2(qAbs(alphaSpin->value() - alpha) < 1e-9, qPrintable(QString::number(alphaSpin->value())));
        QVERIFY2(qAbs(surface->alpha() - alpha) < 1e-9, qPrintable(QString::number(surface->alpha())));
        // Exactly one signal: if the slider wrote its 13 back, a second change to 0.13 would be
        // counted here.
        QCOMPARE(changed.count(), 1);
        QVERIFY(qAbs(changed.at(0).at(0).toDouble() - alpha) < 1e-9);
    }

    void swatch_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("textColor");
        QTest::newRow("blue") << QColor(0, 0, 255) << "#0000FF" << QColor(Qt::white);
        QTest::newRow("yellow") << QColor(255, 255, 0) << "#FFFF00" << QColor(Qt::black);
        // This row and the next differ by one step of blue, from 3 to 4, and fix from both sides
        // the point where the text turns from white to black.
        QTest::newRow("at the limit") << QColor(0, 255, 3) << "#00FF03" << QColor(Qt::white);
        QTest::newRow("just above") << QColor(0, 255, 4) << "#00FF04" << QColor(Qt::black);
        // An invalid colour is shown as black, so its text has to be white to be readable.
        QTest::newRow("invalid shows black") << QColor() << "#000000" << QColor(Qt::white);
    }

    // The swatch is filled through the label's palette. A plain label outside the panel is used,
    // which shows that showColorSwatch sets text, alignment, width and fill itself.
    void swatch()
    {
        QFETCH(QColor, color);
        QFETCH(QString, text);
        QFETCH(QColor, textColor);
        VideoSurfaces panel;
        QLabel label;
        panel.showColorSwatch(&label, color);
        QCOMPARE(label.text(), text);
        QVERIFY(label.alignment().testFlag(Qt::AlignHCenter));
        QVERIFY(label.autoFillBackground());
        QCOMPARE(label.minimumWidth(), 96);
        const QColor shown = color.isValid() ? color : QColor(Qt::black);
        // A palette keeps separate colours for active, inactive and disabled widgets; all three
        // must match, or the swatch would change colour when its window loses the focus.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            QCOMPARE(label.palette().color(group, QPalette::Window), shown);
            QCOMPARE(label.palette().color(group, QPalette::WindowText), textColor);
        }
    }

    // Under the application's style sheet the swatch still paints its colour
    // behind its text.
    void swatchIsPaintedUnderTheStyleSheet_data() { swatch_data(); }
    // Counts painted pixels, because a style sheet can paint over a palette that reads correctly.
    void swatchIsPaintedUnderTheStyleSheet()
    {
        QFETCH(QColor, color);
        QFETCH(QColor, textColor);
        PaintedColours::AppStyleSheet styleSheet;
        QVERIFY(styleSheet.ok());
        VideoSurfaces panel;
        QLabel label;
        // The label is in no layout and is not shown, so it needs a size before it can be painted.
        label.resize(96, 24);
        panel.showColorSwatch(&label, color);
        const QColor shown = color.isValid() ? color : QColor(Qt::black);
        const int area = label.width() * label.height();
        // The fill has to cover more than half of 96 * 24 = 2304 pixels; the text takes part of
        // the rest. For the text three pixels are enough, since thin letters are mostly blended
        // with the background.
        QVERIFY2(PaintedColours::pixelsNear(&label, shown) > area / 2, qPrintable(label.text()));
        QVERIFY2(PaintedColours::pixelsNear(&label, textColor) >= 3, qPrintable(label.text()));
    }

    void layerMoves_data()
    {
        QTest::addColumn<QList<int>>("layers");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("expected");
        // To the front means one above the highest layer, but not below 1: -3 and -5 give 1, while
        // 3 and 5 in the next row give 5 + 1 = 6.
        QTest::newRow("front, all negative") << QList<int>{-3, -5} << 0 << "bringToFrontButton" << 1;
        QTest::newRow("front") << QList<int>{3, 5} << 0 << "bringToFrontButton" << 6;
        // To the back is one below the lowest layer, 3 - 1 = 2. It does not jump below zero when
        // all layers are positive.
        QTest::newRow("back, 3 and 5") << QList<int>{3, 5} << 1 << "sendToBackButton" << 2;
        QTest::newRow("up") << QList<int>{3, 5} << 0 << "moveUpButton" << 4;
        QTest::newRow("down") << QList<int>{3, 5} << 1 << "moveDownButton" << 4;
        // Layers are held to -9999..9999, so a step beyond either end leaves the value at the
        // limit.
        QTest::newRow("up at the limit") << QList<int>{9999, 0} << 0 << "moveUpButton" << 9999;
        QTest::newRow("back at the limit") << QList<int>{-9999, 0} << 1 << "sendToBackButton" << -9999;
    }

    void layerMoves()
    {
        QFETCH(QList<int>, layers);
        QFETCH(int, selected);
        QFETCH(QString, button);
        QFETCH(int, expected);
        VideoSurfaces panel;
        addSurfaces(panel, int(layers.size()));
        for (int i = 0; i < layers.size(); ++i)
            VideoSurfaces::surfaceAt(i)->setLayerOrder(layers.at(i));
        surfaceList(panel)->setCurrentRow(selected);
        // The layers were set on the surfaces directly, so the panel is refreshed before its spin
        // box is read.
        panel.updateSurfaceSelectionState();
        QCOMPARE(part<QSpinBox>(panel, "layerSpin")->value(), layers.at(selected));

        part<QPushButton>(panel, qPrintable(button))->click();
        QCOMPARE(VideoSurfaces::surfaceAt(selected)->layerOrder(), expected);
        QCOMPARE(part<QSpinBox>(panel, "layerSpin")->value(), expected);
        // There are two surfaces in every row, so this is the one not selected; its layer must not
        // be shifted to make room.
        const int other = 1 - selected;
        QCOMPARE(VideoSurfaces::surfaceAt(other)->layerOrder(), layers.at(other));
    }

    void focusedNameFieldKept_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("surface name") << "surfaceNameEdit";
        QTest::newRow("render name") << "renderNameEdit";
    }

    // While a name field has the focus, selection changes and refreshes must leave its text alone,
    // or they would wipe out a name being typed. Each field is checked against its own list.
    void focusedNameFieldKept()
    {
        QFETCH(QString, field);
        VideoSurfaces panel;
        addSurfaces(panel, 2);
        addWindows(panel, 2);
        surfaceList(panel)->setCurrentRow(0);
        windowList(panel)->setCurrentRow(0);
        panel.show();
        // A widget gets keyboard focus only in an active window. Platforms that give no activation
        // or focus cannot run this check, so it is skipped there and not failed.
        QApplication::setActiveWindow(&panel);
        if (!QTest::qWaitForWindowActive(&panel))
            QSKIP("the platform activates no window");
        auto *edit = part<QLineEdit>(panel, qPrintable(field));
        edit->setFocus();
        if (!edit->hasFocus())
            QSKIP("the platform gives no keyboard focus");
        edit->setText("Half typed");

        // Another row becomes current and the panel refreshes.
        if (field == "surfaceNameEdit") {
            surfaceList(panel)->setCurrentRow(1);
            QCOMPARE(panel.selectedSurfaceId(), VideoSurfaces::surfaceAt(1)->id());
            panel.rebuildSurfaceList();
            panel.updateSurfaceSelectionState();
        } else {
            windowList(panel)->setCurrentRow(1);
            QCOMPARE(panel.selectedRenderWindowId(), panel.renderWindowAt(1)->id());
            panel.rebuildRenderWindowList();
            panel.updateRenderSelectionState();
        }
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), QStringLiteral("Half typed"));
        edit->blockSignals(true); // no rename when the focus leaves
    }

    void rowDeleteButton_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("surface row") << "surfaceList";
        QTest::newRow("render window row") << "renderWindowList";
    }

    // Row 1 of three is deleted while row 0 is current: the "x" first makes
    // row 1 current, so the row after removal is 1 (the former row 2).
    void rowDeleteButton()
    {
        QFETCH(QString, list);
        VideoSurfaces panel;
        addSurfaces(panel, 3);
        addWindows(panel, 3);
        const bool surfaces = list == "surfaceList";
        QListWidget *rows = part<QListWidget>(panel, qPrintable(list));
        rows->setCurrentRow(0);
        QCOMPARE(rows->currentRow(), 0);
        // The two branches have different pointer types, so both are cast to QObject to share one
        // QPointer.
        QPointer<QObject> removed = surfaces ? static_cast<QObject *>(VideoSurfaces::surfaceAt(1))
                                             : static_cast<QObject *>(panel.renderWindowAt(1));
        const QString former2 = surfaces ? VideoSurfaces::surfaceAt(2)->id() : panel.renderWindowAt(2)->id();
        // Neither a row nor the -1 of an empty selection, so a value of -2 later means that the
        // signal did not come.
        int currentAtRemoval = -2;
        QString selectedAtRemoval;
        // Records the selection at the moment surfaceRemoved is emitted; after the click returns,
        // the state from before the final selection could no longer be seen.
        connect(&panel, &VideoSurfaces::surfaceRemoved, this, [&] {
            currentAtRemoval = surfaceList(panel)->currentRow();
            selectedAtRemoval = panel.selectedSurfaceId();
        });

        auto *x = rowWidget(rows, 1)->findChild<QToolButton *>();
        QVERIFY(x);
        x->click();
        processDeferredDeletes();
        QVERIFY(!removed);
        QCOMPARE(rows->count(), 2);
        // Row 1 is now the former row 2, which the id comparisons below confirm.
        QCOMPARE(rows->currentRow(), 1);
        if (surfaces) {
            // The current row was 0 before the click, so 1 shows that the button selected its own
            // row before the removal was announced.
            QCOMPARE(currentAtRemoval, 1);
            QVERIFY(!selectedAtRemoval.isEmpty());
            QCOMPARE(VideoSurfaces::surfaceCount(), 2);
            QCOMPARE(panel.selectedSurfaceId(), former2);
        } else {
            QCOMPARE(panel.renderWindowCount(), 2);
            QCOMPARE(panel.selectedRenderWindowId(), former2);
            QCOMPARE(panel.renderWindowAt(1)->index(), 1);
        }
    }

    void renameSurface_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trimmed") << "  Stage  " << "Stage";
        // Blank input brings back the default name for the row, not the name that was there
        // before.
        QTest::newRow("blanks") << "   " << "Surface 2";
        QTest::newRow("empty") << "" << "Surface 2";
    }

    void renameSurface()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        VideoSurfaces panel;
        addSurfaces(panel, 2);
        addWindows(panel, 2);
        // A first name other than the default makes the two outcomes distinct: "Surface 2" then
        // proves a fallback, while "Floor" would mean that the input was ignored.
        nameSurface(panel, 1, "Floor");
        QCOMPARE(panel.renderWindowAt(1)->windowTitle(), QStringLiteral("Render 2 - Floor"));

        auto *edit = part<QLineEdit>(panel, "surfaceNameEdit");
        edit->setText(text);
        // setText alone does not emit this signal. Emitting it here runs the panel's own
        // connection, where nameSurface calls the rename directly.
        emit edit->editingFinished();
        QCOMPARE(panel.surfaceDisplayName(1), expected);
        QCOMPARE(VideoSurfaces::surfaceNames(), (QStringList{"Surface 1", expected}));
        QCOMPARE(rowText(surfaceList(panel), 1), expected);
        QCOMPARE(edit->text(), expected);
        // Window titles and window rows contain the surface name, so a rename has to reach them as
        // well.
        QCOMPARE(panel.renderWindowAt(1)->windowTitle(), "Render 2 - " + expected);
        QCOMPARE(rowText(windowList(panel), 1), "Render 2 - " + expected);
        QCOMPARE(panel.selectedSurfaceId(), VideoSurfaces::surfaceAt(1)->id());
    }

    // The reverse of the window's surface list: here the windows are ticked for the selected
    // surface. Both lists edit the same assignment.
    void renderTargets()
    {
        VideoSurfaces panel;
        addSurfaces(panel, 2);
        addWindows(panel, 2);
        surfaceList(panel)->setCurrentRow(1);
        auto *targets = part<QListWidget>(panel, "renderTargetsList");
        QCOMPARE(rowTexts(targets), (QStringList{"Render 1 - Surface 1", "Render 2 - Surface 2"}));
        // The item carries the window index as data, so it does not have to be read from the text.
        QCOMPARE(targets->item(1)->data(Qt::UserRole).toInt(), 1);
        QCOMPARE(checkedRows(targets), QList<int>{1});
        VideoSurface *surface = VideoSurfaces::surfaceAt(1);

        // Ticking adds the surface behind those the window already shows and makes it the active
        // one there.
        targets->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(panel.renderWindowAt(0)->surfaceIndices(), (QList<int>{0, 1}));
        QCOMPARE(panel.renderWindowAt(0)->renderer()->activeSurface(), surface);
        QCOMPARE(panel.renderWindowAt(0)->windowTitle(), QStringLiteral("Render 1 - Surface 1, Surface 2"));
        QCOMPARE(checkedRows(targets), (QList<int>{0, 1}));

        // Takes away the window's only surface. The window stays, without surfaces, and the
        // surface remains selected in the panel.
        targets->item(1)->setCheckState(Qt::Unchecked);
        QVERIFY(panel.renderWindowAt(1)->surfaceIndices().isEmpty());
        QCOMPARE(panel.renderWindowAt(1)->windowTitle(), QStringLiteral("Render 2 - Unassigned"));
        QCOMPARE(checkedRows(targets), QList<int>{0});
        QCOMPARE(panel.selectedSurfaceId(), surface->id());
    }

    void backgroundColor_data()
    {
        QTest::addColumn<QColor>("answer");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("accepted") << QColor(0, 0, 255) << QColor(0, 0, 255);
        // An invalid colour is what QColorDialog returns on cancel, so the old red has to stay.
        QTest::newRow("cancelled") << QColor() << QColor(Qt::red);
    }

    void backgroundColor()
    {
        QFETCH(QColor, answer);
        QFETCH(QColor, expected);
        VideoSurfaces panel;
        VideoSurface *surface = VideoSurfaces::surfaceAt(0);
        surface->setBackgroundColor(Qt::red);
        // The colour was set on the surface and not through the panel, so the swatch needs a
        // refresh to show it.
        panel.updateSurfaceSelectionState();
        auto *swatch = part<QLabel>(panel, "colorSwatch");
        QCOMPARE(swatch->text(), QStringLiteral("#FF0000"));
        int calls = 0;
        QColor initial;
        QWidget *parent = nullptr;
        QString title;
        // Answers in place of the colour dialog, which would wait for a user, and records what the
        // panel passed in. The locals are captured by reference, which is why cleanup removes the
        // hook.
        VideoSurfaces::setColorDialogHook([&](const QColor &c, QWidget *p, const QString &t) {
            ++calls;
            initial = c;
            parent = p;
            title = t;
            return answer;
        });

        part<QPushButton>(panel, "backgroundColorButton")->click();
        QCOMPARE(calls, 1);
        QCOMPARE(initial, QColor(Qt::red));
        QCOMPARE(parent, static_cast<QWidget *>(&panel));
        QCOMPARE(title, QStringLiteral("Background Color"));
        QCOMPARE(surface->backgroundColor(), expected);
        QCOMPARE(swatch->text(), expected.name().toUpper());

        // The reset goes to black whatever the colour was, so it must give the same result after
        // an accepted and after a cancelled dialog.
        part<QPushButton>(panel, "backgroundResetButton")->click();
        QCOMPARE(surface->backgroundColor(), QColor(Qt::black));
        QCOMPARE(swatch->text(), QStringLiteral("#000000"));
    }

    void rowMarks()
    {
        VideoSurfaces panel;
        QSignalSpy listChanged(&panel, &VideoSurfaces::surfaceListChanged);
        VideoSurfaces::pushSourceImage(0, "A", picture(), 0);
        QCOMPARE(rowText(surfaceList(panel), 0), QStringLiteral("Surface 1")); // not at once
        panel.rebuildSurfaceList();
        QCOMPARE(rowText(surfaceList(panel), 0), QStringLiteral("Surface 1 [active]"));
        // The mark belongs to the row text only; listeners receive the plain name.
        QCOMPARE(listChanged.last().at(0).toStringList(), QStringList{"Surface 1"});
        VideoSurfaces::clearSourceImage(0, "A");
        panel.rebuildSurfaceList();
        QCOMPARE(rowText(surfaceList(panel), 0), QStringLiteral("Surface 1"));

        // Showing and hiding through the buttons updates the window row at once, without the
        // rebuild that a new source image needs.
        part<QPushButton>(panel, "showButton")->click();
        QVERIFY(panel.renderWindowAt(0)->isVisible());
        QCOMPARE(rowText(windowList(panel), 0), QStringLiteral("Render 1 - Surface 1 [visible]"));
        part<QPushButton>(panel, "hideButton")->click();
        QVERIFY(!panel.renderWindowAt(0)->isVisible());
        QCOMPARE(rowText(windowList(panel), 0), QStringLiteral("Render 1 - Surface 1"));
    }

    // Rows take the height of their contents under the application's style
    // sheet (its list items have a padding, its buttons a minimum height),
    // whether the sheet comes before the panel or after it, as the main
    // window sets it: the name and the remove mark are not clipped.
    void rowsFitTheirContents_data()
    {
        QTest::addColumn<bool>("sheetFirst");
        QTest::newRow("sheet before the panel") << true;
        QTest::newRow("sheet after the panel") << false;
    }

    void rowsFitTheirContents()
    {
        QFETCH(bool, sheetFirst);
        QFile file(QStringLiteral(ORVALIS_SOURCE_DIR "/ressources/styles/orvalis_dark.qss"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromUtf8(file.readAll());
        // The style sheet belongs to the whole application and a failed check returns early, so a
        // guard resets it on every way out; otherwise it would affect the tests that follow.
        const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        if (sheetFirst)
            qApp->setStyleSheet(sheet);
        VideoSurfaces panel;
        panel.resize(420, 900);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        if (!sheetFirst)
            qApp->setStyleSheet(sheet);
        // Lets the layout and style changes take effect before the panel is captured.
        QCoreApplication::processEvents();
        // Pixels are looked up below by widget coordinates, which fit the image at a device pixel
        // ratio of 1.
        const QImage shot = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);

        for (QListWidget *list : {surfaceList(panel), windowList(panel)}) {
            QWidget *row = rowWidget(list, 0);
            QVERIFY(row);
            auto *label = row->findChild<QLabel *>();
            auto *remove = row->findChild<QToolButton *>();
            QVERIFY(label && remove);
            const QString where = list->objectName();
            // Both rectangles are relative to the list's viewport, so they can be compared
            // directly: the row widget has to fill its item exactly.
            QCOMPARE(row->geometry(), list->visualItemRect(list->item(0)));
            QVERIFY2(label->height() >= QFontMetrics(label->font()).height(), qPrintable(where));
            QVERIFY2(row->rect().contains(remove->geometry()), qPrintable(where));
            QCOMPARE(remove->size(), QSize(18, 18));

            // The red mark, as drawn: its glyph whole inside the button.
            const QRect button(remove->mapTo(&panel, QPoint(0, 0)), remove->size());
            // Starts as an inverted, empty range. If no red pixel is found in the 18 pixel button,
            // the height works out as -18 and the check below fails.
            int top = button.bottom() + 1, bottom = button.top() - 1;
            for (int y = button.top(); y <= button.bottom(); ++y)
                for (int x = button.left(); x <= button.right(); ++x) {
                    const QRgb pixel = shot.pixel(x, y);
                    // Accepts clear red only; pale pixels at the edge of the letter are left out,
                    // which is why the height check allows two pixels less than the glyph.
                    if (qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            // The height of the letter x itself, which is smaller than the line height of the
            // font.
            const int glyph = QFontMetrics(remove->font()).boundingRect(QLatin1Char('x')).height();
            QVERIFY2(bottom - top + 1 >= glyph - 2,
                     qPrintable(QStringLiteral("%1: mark %2 px high, glyph %3")
                                    .arg(where).arg(bottom - top + 1).arg(glyph)));
        }
    }

    // With screens, the combo lists them numbered from 1 and the window starts on the first.
    // Without screens it offers a single placeholder and the window has no screen assigned.
    void screenChoice()
    {
        VideoSurfaces panel;
        auto *combo = part<QComboBox>(panel, "screenCombo");
        QStringList expected;
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (int i = 0; i < screens.size(); ++i)
            expected << QStringLiteral("%1. %2").arg(i + 1).arg(screens.at(i)->name());
        QCOMPARE(panel.screenItemTexts(), expected);
        // Added only after screenItemTexts was compared: that list stays empty without screens,
        // and the placeholder exists in the combo alone.
        if (expected.isEmpty())
            expected << QStringLiteral("Primary screen");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, expected);
        // A window that matches no screen has no index in the list; qMax then selects the first
        // entry.
        QCOMPARE(combo->currentIndex(), qMax(0, panel.screenIndexOf(panel.renderWindowAt(0))));
        if (screens.isEmpty()) {
            QVERIFY(!panel.renderWindowAt(0)->assignedScreen());
            // Neither choosing the placeholder nor an index beyond the list may assign a screen.
            combo->setCurrentIndex(0);
            panel.setSelectedRenderWindowScreen(3);
            QVERIFY(!panel.renderWindowAt(0)->assignedScreen());
        } else {
            QCOMPARE(panel.renderWindowAt(0)->assignedScreen(), screens.first());
        }
    }

    // The same test in a child process on a layout without screens.
    void screenChoiceWithoutScreens()
    {
        if (QGuiApplication::screens().isEmpty())
            QSKIP("this process has no screens: screenChoice covers it");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile layout(dir.filePath("layout.json"));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.write(R"({"screens": []})");
        // Closing writes the buffered text to disk before the child process reads it.
        layout.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The platform is chosen when the application starts, so the layout without screens can be
        // tried only in a new process with its own environment.
        environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + layout.fileName());
        QProcess child;
        child.setProcessEnvironment(environment);
        // Starts this same test program; the argument limits it to one test function, so the child
        // does not start children of its own.
        child.start(QCoreApplication::applicationFilePath(), {"screenChoice"});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // The exit code alone would also be 0 for a skipped test, so the line that reports the
        // pass is required too. It must match Qt Test's plain text output, spaces included.
        QVERIFY2(output.contains("PASS   : TestVideoSurfacesPanel::screenChoice()"), output.constData());
    }
};

ORV_TEST_MAIN(TestVideoSurfacesPanel)
#include "tst_videosurfacespanel.moc"
