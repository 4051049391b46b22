/*
 * Tests the waveform scene through its public calls: the layout it derives from a duration, the
 * rules that keep the four marker times in order, their JSON form, and dragging by mouse. A test
 * that wants the rules applied sets a duration first, because without one the marker times are
 * merely stored. A Recorder attached to the scene turns its signals into text lines; the tests
 * compare these with the times the scene reports, so a correction meant to be silent shows up as
 * an unexpected line.
 */
#include "OrvTest.h"

#include "windows/inspector/WaveFormEditor.h"
#include "windows/inspector/WaveFormScene.h"

#include <QMouseEvent>

#include <limits>

namespace {

// Every marker signal of a scene, in order, as "name value".
struct Recorder
{
    QStringList lines;
    // The connections last as long as the scene and hold this object's address, so a Recorder must
    // stay in place, uncopied, while the scene can still emit.
    explicit Recorder(WaveFormScene &scene)
    {
        auto record = [this](const char *name) {
            return [this, name](qlonglong ms) { lines.append(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(ms)); };
        };
        QObject::connect(&scene, &WaveFormScene::changeStartPoint, &scene, record("start"));
        QObject::connect(&scene, &WaveFormScene::changeEndPoint, &scene, record("end"));
        QObject::connect(&scene, &WaveFormScene::changeStartLoop, &scene, record("loopStart"));
        QObject::connect(&scene, &WaveFormScene::changeEndLoop, &scene, record("loopEnd"));
        QObject::connect(&scene, &WaveFormScene::changePlayTime, &scene, record("play"));
        QObject::connect(&scene, &WaveFormScene::markerDragStarted, &scene, [this] { lines.append("dragStarted"); });
        QObject::connect(&scene, &WaveFormScene::needRefrechClip, &scene, [this] { lines.append("refresh"); });
    }
};

QList<qint64> times(const WaveFormScene &scene)
{
    return {scene.startMs(), scene.endMs(), scene.loopStartMs(), scene.loopEndMs()};
}

// The operator's drag of one marker to a time, as the marker reports it.
void dragTo(WaveFormScene &scene, MarkerKind kind, qint64 ms)
{
    WaveFormMarker *marker = scene.marker(kind);
    // setMarkerX() places the item and markerMoved() has the scene turn that position into a time
    // under its rules, so the resulting time may differ from ms.
    marker->setMarkerX(scene.timeToX(ms));
    scene.markerMoved(marker);
}

void move(QWidget *viewport, const QPoint &at)
{
    // A move has no button of its own, so the event names NoButton and reports the held left
    // button in the state; without that it would be a hover, not a drag.
    QMouseEvent event(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

// The waveform scene: layout, the markers' rules and signals, and drags
// with the mouse.
class TestWaveformScene : public QObject
{
    Q_OBJECT
private slots:
    void layout()
    {
        WaveFormScene scene;
        WaveformChannelLevels levels;
        levels[0].times = {0, 0, 1, 1};
        levels[0].peaks = {0.5, -0.5, 0.5, -0.5};
        // Ten seconds at 120 pixels each make the 1200 wide waveform; 22 pixels on each side and
        // 12 above and below give the 1244 by 244 scene.
        scene.setWaveform({levels, levels}, 10.0);
        QCOMPARE(scene.sceneRect(), QRectF(0, 0, 44 + 1200, 244));
        QCOMPARE(scene.waveformRect(), QRectF(22, 12, 1200, 220));
        QCOMPARE(scene.peakItems().size(), 2);
        // Lanes centred at 62 and 182 in scene coordinates, the second mirrored.
        QCOMPARE(scene.peakItems().at(0)->pos().y() + scene.peakItems().at(0)->baseline(), 62.0);
        QCOMPARE(scene.peakItems().at(1)->pos().y() + scene.peakItems().at(1)->baseline(), 182.0);
        QVERIFY(!scene.peakItems().at(0)->isMirrored());
        QVERIFY(scene.peakItems().at(1)->isMirrored());
        QVERIFY(scene.marker(EndPoint)->isVisible());

        // Duration 0: the empty state, the times only stored.
        Recorder recorder(scene);
        scene.setDurationOnly(0);
        QVERIFY(scene.peakItems().isEmpty());
        QCOMPARE(scene.sceneRect(), QRectF(0, 0, 0, 100));
        QVERIFY(!scene.marker(StartPoint)->isVisible());
        scene.setMarkers(5, 3, 7, 1);
        QCOMPARE(times(scene), (QList<qint64>{5, 3, 7, 1}));
        QVERIFY(recorder.lines.isEmpty());

        scene.showPlaceholder();
        QVERIFY(!scene.marker(StartPoint)->isVisible());
        QVERIFY(scene.sceneRect().width() >= 120);
    }

    void markerRules()
    {
        WaveFormScene scene;
        scene.setDurationOnly(10.0);
        QCOMPARE(scene.durationMs(), 10000);
        Recorder recorder(scene);

        // Range corrections are silent.
        scene.setMarkers(0, -1, 0, -1);
        // An end of -1 stands for the clip's end, so both ends become 10000.
        QCOMPARE(times(scene), (QList<qint64>{0, 10000, 0, 10000}));
        QCOMPARE(scene.marker(EndPoint)->pos().x(), scene.timeToX(10000));
        QVERIFY(recorder.lines.isEmpty());

        // The start past the end pushes the end silently; the loop follows
        // with its own signals, the start's comes last.
        scene.setMarkers(0, 5000, 1000, 4000);
        recorder.lines.clear();
        // The end moves from 5000 to 6001, one millisecond past the start. The loop from 1000 to
        // 4000 no longer fits and shrinks to 6000 and 6001.
        dragTo(scene, StartPoint, 6000);
        QCOMPARE(times(scene), (QList<qint64>{6000, 6001, 6000, 6001}));
        QCOMPARE(recorder.lines, (QStringList{"loopStart 6000", "loopEnd 6001", "start 6000"}));

        // Past the right edge: D - 1.
        scene.setMarkers(0, 10000, 0, 10000);
        recorder.lines.clear();
        // The end already sits at 10000 and cannot be pushed further, so the start stops one
        // millisecond short of it.
        dragTo(scene, StartPoint, 12000);
        QCOMPARE(scene.startMs(), 9999);

        // The loop end left of the loop start: LS + 1, one signal.
        scene.setMarkers(0, 8000, 3000, 6000);
        recorder.lines.clear();
        dragTo(scene, EndLoop, 2000);
        QCOMPARE(scene.loopEndMs(), 3001);
        QCOMPARE(recorder.lines, QStringList{"loopEnd 3001"});

        // The end before the loop start pulls the loop in.
        scene.setMarkers(1000, 8000, 5000, 7000);
        recorder.lines.clear();
        dragTo(scene, EndPoint, 4000);
        QCOMPARE(times(scene), (QList<qint64>{1000, 4000, 3999, 4000}));
        QCOMPARE(recorder.lines, (QStringList{"loopStart 3999", "loopEnd 4000", "end 4000"}));
    }

    void markersJson()
    {
        WaveFormScene scene;
        scene.setDurationOnly(10.0);
        scene.setMarkers(0, 10000, 0, 10000);
        Recorder recorder(scene);
        // The JSON holds seconds. The loop keys are absent, so the old loop of 0 to 10000 is kept
        // and then cut to the new range, which is why the loop alone signals.
        scene.loadMarkers(QJsonObject{{"startpoint", 1.5}, {"endpoint", 4}});
        QCOMPARE(times(scene), (QList<qint64>{1500, 4000, 1500, 4000}));
        QCOMPARE(recorder.lines, (QStringList{"loopStart 1500", "loopEnd 4000"}));

        recorder.lines.clear();
        scene.loadMarkers(QJsonObject());
        QCOMPARE(times(scene), (QList<qint64>{1500, 4000, 1500, 4000}));
        QVERIFY(recorder.lines.isEmpty());

        WaveFormScene unset;
        // No duration is set, so -1 is not resolved to a clip end and is saved as it stands: -1 ms
        // becomes -0.001 s.
        unset.setMarkers(250, -1, 0, -1);
        QJsonObject saved;
        unset.saveMarkers(saved);
        QCOMPARE(saved.value("startpoint").toDouble(), 0.25);
        QCOMPARE(saved.value("endpoint").toDouble(), -0.001);
        QCOMPARE(saved.value("endlooppoint").toDouble(), -0.001);
        QCOMPARE(saved.value("startlooppoint").toDouble(), 0.0);
    }

    // Durations and marker times beyond what a cache holds (100 hours) are
    // held there; a duration that is no number shows nothing.
    void durationsBeyondTheLimit()
    {
        WaveFormScene scene;
        scene.setDurationOnly(1e300);
        QCOMPARE(scene.durationMs(), qint64(360000000));
        QCOMPARE(scene.waveformRect().width(), 120.0 * 360000);
        // Doubles this large do not fit a qint64, and converting them is undefined, so they have
        // to be bounded first. The start stays one millisecond below the end even at the limit.
        scene.loadMarkers(QJsonObject{{"startpoint", 1e300}, {"endpoint", -1e300}});
        QCOMPARE(scene.startMs(), qint64(359999999));
        QCOMPARE(scene.endMs(), qint64(360000000));

        // NaN compares false with everything, so a check such as "greater than the limit" does not
        // catch it; it has to count as duration 0.
        scene.setDurationOnly(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(scene.durationMs(), qint64(0));
        QCOMPARE(scene.sceneRect(), QRectF(0, 0, 0, 100));
    }

    // Real mouse events on the view, offscreen.
    void dragsWithTheMouse()
    {
        WaveFormScene scene;
        WaveFormEditor view(nullptr, &scene);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(1300, 260);
        scene.setDurationOnly(10.0);
        scene.setMarkers(0, 5000, 0, 3000);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.fitWholeClipHorizontally();
        QCoreApplication::processEvents();
        Recorder recorder(scene);
        QWidget *viewport = view.viewport();
        const double y = scene.waveformRect().center().y();
        const auto at = [&](qint64 ms) { return view.mapFromScene(QPointF(scene.timeToX(ms), y)); };

        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at(5000));
        for (qint64 ms : {5500, 6000, 6500, 7000})
            move(viewport, at(ms));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at(7000));
        QCOMPARE(recorder.lines.count("dragStarted"), 1);
        // The match is case-sensitive, so a "loopEnd" line would not be counted here.
        QCOMPARE(recorder.lines.filter(QStringLiteral("end ")).size(), 5); // four moves and the release
        QCOMPARE(recorder.lines.count("refresh"), 1);
        // Ten seconds over about 1250 pixels is roughly 8 ms a pixel, hence the tolerance of 10
        // ms.
        QVERIFY(std::abs(scene.endMs() - 7000) <= 10);

        // A press on empty space dragged across a marker moves no marker.
        const QList<qint64> before = times(scene);
        recorder.lines.clear();
        // 2000 lies between the markers at 0, 3000 and about 7000, so the press grabs none; the
        // drag is still announced and still ends in a refresh.
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at(2000));
        for (qint64 ms : {3000, 5000, 7000, 8000})
            move(viewport, at(ms));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at(8000));
        QCOMPARE(times(scene), before);
        QCOMPARE(recorder.lines, (QStringList{"dragStarted", "refresh"}));
    }
};

ORV_TEST_MAIN(TestWaveformScene)
#include "tst_waveformscene.moc"
