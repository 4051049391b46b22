/*
 * Checks that the container and its parts stay in step: slider moves, header presses and scrolling
 * come out as the container's own signals, and sizes set from outside reach both the table column
 * and the strip. Most tests build a fresh container, drive one part directly by a setter, a sent
 * event or an emitted signal, and read the result from another part. Saving and loading goes
 * through a JSON object into a second container. The mixer's widget gets the same treatment for
 * scrolling and resizing. Widget creators are registered once before all tests.
 */
#include "OrvTest.h"

#include "app/WidgetCreators.h"
#include "core/Factory.h"
#include "core/controls/ScrollArea.h"
#include "core/controls/Slider.h"
#include "cues/Clip.h"
#include "cues/Masters.h"
#include "cues/TableMaster.h"
#include "tracks/MasterTrack.h"
#include "tracks/Mixer.h"
#include "tracks/MixerWidget.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalSpy>

// The container of the scene table and the master strip, and the mixer's
// scroll area.
class TestMasters : public QObject
{
    Q_OBJECT

private slots:
    // The factory test creates its objects by class name, which needs these registrations.
    void initTestCase() { registerWidgetCreators(); }

    void formAndRelays()
    {
        Masters masters;
        QCOMPARE(masters.objectName(), QStringLiteral("MasterWidget"));
        QCOMPARE(masters.minimumWidth(), 180);
        QVERIFY(masters.masterTable());
        QCOMPARE(masters.masterTable()->objectName(), QStringLiteral("masterTable"));
        QCOMPARE(masters.masterTrack()->objectName(), QStringLiteral("masterTrack"));
        QCOMPARE(masters.trackScrollArea()->widget(), masters.masterTrack().data());
        QCOMPARE(masters.accessibleName(), QStringLiteral("Masters"));
        QCOMPARE(masters.masterTable()->accessibleName(), QStringLiteral("SceneTable"));

        // The spies must exist before the sliders move, as they record only what is emitted after
        // their creation.
        QSignalSpy audio(&masters, &Masters::audioMasterChanged);
        QSignalSpy light(&masters, &Masters::lightMasterChanged);
        QSignalSpy pressed(&masters, &Masters::verticalSectionPresed);
        masters.masterTrack()->audioSlider()->setValue(0.5);
        masters.masterTrack()->lightSlider()->setValue(0.25);
        // Emitting the header's signal stands in for a mouse press. The table has no rows yet, so
        // this shows that the index is passed on without a check against the row count.
        emit masters.masterTable()->verticalHeader()->sectionPressed(3);
        QCOMPARE(audio.size(), 1);
        QCOMPARE(light.size(), 1);
        QCOMPARE(light.at(0).at(0).toDouble(), 0.25);
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(pressed.at(0).at(0).toInt(), 3);

        // Scenes go through the scene table.
        QCOMPARE(masters.addScene(), 0);
        // addScene returns the index of the new row, so a second scene gives 1.
        QCOMPARE(masters.addScene(), 1);
        QVERIFY(masters.masterTable()->clipAt(1, 0));
        masters.deleteScene(0);
        QCOMPARE(masters.masterTable()->rowCount(), 1);
    }

    void widthFollowsTheContainer_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("expected");
        // The expected width is the container's width less 4, but at least 180: 183 gives 179 and
        // is raised to 180, while 300 gives 296.
        QTest::newRow("just above the floor") << 183 << 180;
        QTest::newRow("wide") << 300 << 296;
        QTest::newRow("narrow") << 50 << 180;
        QTest::newRow("negative") << -20 << 180;
    }
    void widthFollowsTheContainer()
    {
        QFETCH(int, width);
        QFETCH(int, expected);
        Masters masters;
        QHeaderView *header = masters.masterTable()->horizontalHeader();
        header->setStretchLastSection(false); // the view's own stretch comes later, on layout
        QResizeEvent event(QSize(width, 400), masters.size());
        // sendEvent delivers the event before it returns, so the results can be read at once
        // although the widget is never shown.
        QCoreApplication::sendEvent(&masters, &event);
        QCOMPARE(header->sectionSize(0), expected);
        QCOMPARE(masters.masterTrack()->largeur(), expected);
        QCOMPARE(header->minimumSectionSize(), 180);
        // Painting must be on again once the resize has been handled.
        QVERIFY(masters.updatesEnabled());
        // The user-drag handler is connected again afterwards.
        header->resizeSection(0, 400);
        // A dragged column gives the strip its width less 2, not less 4 as a container resize
        // does: 400 becomes 398.
        QCOMPARE(masters.masterTrack()->largeur(), 398);
    }

    void draggedColumnKeepsItsFloor_data()
    {
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("expected");
        // The floor applies after the 2 pixels are taken off: 100 gives 98 and becomes 180, while
        // 250 gives 248.
        QTest::newRow("below the floor") << 100 << 180;
        QTest::newRow("wide") << 250 << 248;
    }
    void draggedColumnKeepsItsFloor()
    {
        QFETCH(int, dragged);
        QFETCH(int, expected);
        Masters masters;
        QHeaderView *header = masters.masterTable()->horizontalHeader();
        // Lowered on purpose, so that finding 180 again further down proves the handler itself
        // restores the limit.
        header->setMinimumSectionSize(10);
        // The arguments are column, old width and new width, in the order of the header's own
        // resize signal. Only the new width shows in the result.
        masters.changeTrackWidth(0, 300, dragged);
        QCOMPARE(masters.masterTrack()->largeur(), expected);
        QCOMPARE(header->minimumSectionSize(), 180);
        // A drag of the header reaches the handler, and again after it ran.
        header->resizeSection(0, 360);
        // Two drags in a row show that the handler still listens after its first run: 360 gives
        // 358, then 420 gives 418.
        QCOMPARE(masters.masterTrack()->largeur(), 358);
        header->resizeSection(0, 420);
        QCOMPARE(masters.masterTrack()->largeur(), 418);
        // A resize of another column leaves the strip alone.
        masters.changeTrackWidth(1, 300, 260);
        QCOMPARE(masters.masterTrack()->largeur(), 418);
    }

    void tableHeightFollowsTheCueTable()
    {
        Masters masters;
        // Only the height is checked. It must also become the minimum, so that a layout cannot
        // squeeze the table below it.
        masters.setTableSize(QSize(500, 321));
        QCOMPARE(masters.masterTable()->height(), 321);
        QCOMPARE(masters.masterTable()->minimumHeight(), 321);
    }

    void jsonRoundTripAndMissingParts()
    {
        Masters masters;
        // Errors come back as text, with an empty string for success. Each missing part adds its
        // message with no separator, and a missing track does not stop the check for the table.
        QCOMPARE(masters.load(QJsonObject()), QStringLiteral("no master trackno master table"));

        masters.addScene();
        masters.addScene();
        // Row 1 is named and not row 0, so a load that mixed up the rows would show.
        masters.masterTable()->clipAt(1, 0)->setName(QStringLiteral("Storm"));
        masters.masterTrack()->audioSlider()->setValue(0.4);
        masters.masterTrack()->lightSlider()->setValue(0.6);
        QJsonObject saved;
        // The state is written into the object passed in; the return value carries only errors.
        QCOMPARE(masters.save(saved), QString());
        QVERIFY(saved.value(QStringLiteral("track")).isObject());
        QVERIFY(saved.value(QStringLiteral("table")).toObject().contains(QStringLiteral("masterTable")));

        Masters fresh;
        QCOMPARE(fresh.load(saved), QString());
        QCOMPARE(fresh.masterTable()->rowCount(), 2);
        QCOMPARE(fresh.masterTable()->sceneName(1), QStringLiteral("Storm"));
        // Compared with the first strip's volume and not with 0.4, so the test does not depend on
        // how a slider value maps to a volume.
        QCOMPARE(fresh.masterTrack()->audioSlider()->volume(), masters.masterTrack()->audioSlider()->volume());
        // The light level is read through a static call, not from one strip, and compared with a
        // tolerance because it is a floating-point value.
        QVERIFY(std::abs(MasterTrack::lightVolumeMaster() - 0.6) < 1e-6);
    }

    void scrollingFollows()
    {
        Masters masters;
        for (int i = 0; i < 40; ++i)
            masters.addScene();
        // Forty rows in a height of 120 leave far more content than fits, so there is something to
        // scroll.
        masters.masterTable()->setFixedHeight(120);
        masters.show();

        // Without its last argument the container scrolls the table vertically.
        masters.setScrool(10, 0, 300, 42);
        QScrollBar *vertical = masters.masterTable()->verticalScrollBar();
        // The third argument becomes the scroll bar's maximum and the fourth its position.
        QCOMPARE(vertical->maximum(), 300);
        QCOMPARE(vertical->value(), 42);

        // The strip's scroll area moves the scene table with it.
        QSignalSpy relayed(&masters, &Masters::scroolChanged);
        // The fifth argument is false for vertical scrolling, the same value the relayed signal
        // carries below.
        emit masters.trackScrollArea()->scroolChanged(10, 0, 300, 77, false);
        QCOMPARE(vertical->value(), 77);
        // A scroll of the table itself is relayed under the container's name.
        vertical->setValue(12);
        QVERIFY(!relayed.isEmpty());
        // The last emission is read, since the earlier move to 77 may have been relayed as well.
        QCOMPARE(relayed.last().at(3).toInt(), 12);
        QCOMPARE(relayed.last().at(4).toBool(), false);
    }

    void mixerWidget()
    {
        MixerWidget widget;
        QCOMPARE(widget.objectName(), QStringLiteral("MixerWidget"));
        QVERIFY(widget.mixer());
        QCOMPARE(widget.mixer()->objectName(), QStringLiteral("mixer"));
        QCOMPARE(widget.scrollArea()->widget(), widget.mixer().data());
        QCOMPARE(widget.accessibleName(), QStringLiteral("MixerWindow"));
        QCOMPARE(widget.scrollArea()->accessibleName(), QStringLiteral("MixerScrool"));

        QSignalSpy scrolled(&widget, &MixerWidget::scroolChanged);
        // Emitted on the inner scroll area to show that the widget passes it on once, with the
        // position still in fourth place.
        emit widget.scrollArea()->scroolChanged(5, 0, 50, 9, true);
        QCOMPARE(scrolled.size(), 1);
        QCOMPARE(scrolled.at(0).at(3).toInt(), 9);

        // Without its last argument the widget scrolls sideways.
        widget.setScrool(10, 0, 500, 33);
        QCOMPARE(widget.scrollArea()->horizontalScrollBar()->maximum(), 500);
        QCOMPARE(widget.scrollArea()->horizontalScrollBar()->value(), 33);

        QSignalSpy resized(&widget, &MixerWidget::wasResized);
        widget.show();
        widget.resize(400, 300);
        // The resize may arrive only through the event loop, so the test waits for it. The
        // reported size is compared with the widget's actual size, because a window system need
        // not grant exactly 400 by 300.
        QTRY_VERIFY(!resized.isEmpty());
        QCOMPARE(resized.last().at(0).toSize(), widget.size());
    }

    void factoryMakesBoth()
    {
        Factory factory;
        // Created without a parent, so the unique_ptr is the sole owner. The casts below confirm
        // the real class and also fail on a null result.
        std::unique_ptr<QObject> masters(factory.CreateObject(QStringLiteral("Masters"), nullptr));
        std::unique_ptr<QObject> mixer(factory.CreateObject(QStringLiteral("MixerWidget"), nullptr));
        QVERIFY(qobject_cast<Masters *>(masters.get()));
        QVERIFY(qobject_cast<MixerWidget *>(mixer.get()));
    }
};

ORV_TEST_MAIN(TestMasters)
#include "tst_masters.moc"
