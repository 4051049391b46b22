/*
 * Drives the recorder, the automation engine and the parameter registry together: a test looks up
 * a fader of a freshly built strip, starts a pass, steps a manual clock, moves the fader or calls
 * the recorder directly, then reads back the resulting clip. The recorder, engine and registry are
 * process-wide instances shared by the tests, so cleanup stops the first two and empties the third
 * before the strip goes away. Times in a clip count from the start of the pass, in seconds, while
 * the clock is stepped in milliseconds.
 */
#include "OrvTest.h"

#include "HandMoves.h"

#include "app/WidgetCreators.h"
#include "automation/AutomationEngine.h"
#include "automation/AutomationRecorder.h"
#include "automation/AutomationRegistry.h"
#include "core/controls/Slider.h"
#include "cues/ClipAutom.h"
#include "tracks/AudioTrack.h"
#include "tracks/AutomTrack.h"
#include "tracks/ManualTrackClock.h"

#include <QSignalSpy>
#include <QUuid>

#include <cmath>
#include <limits>

// Hand moves of a real strip's faders recorded into an automation cell on a
// stepped clock.
class TestAutomationRecorder : public QObject
{
    Q_OBJECT

    ManualTrackClock m_clock;
    // Rebuilt for each test function and data row. The registry's parameters point at its
    // controls, so the registry is cleared before this is reset.
    std::unique_ptr<AudioTrack> m_strip;

    static AutomationRecorder *recorder() { return AutomationRecorder::instance(); }
    static AutomationRegistry *registry() { return AutomationRegistry::instance(); }

    // Looks the control up by its readable address and gives null if no parameter has that address
    // or its target is not a Slider. init() checks the two words used here, so the tests use the
    // result without a null check.
    Slider *fader(const QString &word) const
    {
        const auto parameter = registry()->parameter(QStringLiteral("/Audio/Piano_1/%1").arg(word));
        return parameter ? qobject_cast<Slider *>(parameter->target()) : nullptr;
    }
    // Moves time on by a relative amount. The clock is not rewound between tests, so an expected
    // time is the sum of the steps since startRecording, not the clock's absolute reading.
    void step(qint64 ms) { m_clock.advance(ms, 1000000); }
    // The key of the strip's parameter: it names the strip by its id.
    static QString currentKey(const QString &word)
    {
        return registry()->currentKey(QStringLiteral("/Audio/Piano_1/%1").arg(word));
    }

private slots:
    // Runs once, before the first init() builds a strip. The recorder and the engine get the same
    // clock, so one step moves recording and playback together.
    void initTestCase()
    {
        registerWidgetCreators();
        recorder()->setClock(&m_clock);
        AutomationEngine::instance()->setClock(&m_clock);
    }

    // Gives each test the same strip. It is named before it is registered because the helpers look
    // it up as Piano_1, the address form of "Piano 1". If one of the closing checks fails, Qt Test
    // skips the test function, so no test runs with a null fader.
    void init()
    {
        registry()->clear();
        m_strip = std::make_unique<AudioTrack>();
        m_strip->setName(QStringLiteral("Piano 1"));
        registry()->registerTrack(m_strip.get());
        QVERIFY(fader(QStringLiteral("Volume/Main")));
        QVERIFY(fader(QStringLiteral("Pan/Left")));
    }

    // Runs after failed tests too, so a pass or a playback cut short by a failed check does not
    // leak into the next one. Recording and playback end while the faders still exist, and the
    // strip is destroyed last.
    void cleanup()
    {
        recorder()->stopRecording();
        AutomationEngine::instance()->stopAll();
        registry()->clear();
        m_strip.reset();
    }

    // Stays the first test: the recorder's current clip outlives stopRecording, and cleanup does
    // not ask for it to be emptied, so a pass recorded earlier could leave curves that this check
    // would find.
    void idleRecordsNothing()
    {
        QSignalSpy updated(recorder(), &AutomationRecorder::clipUpdated);
        handMove(fader(QStringLiteral("Volume/Main")), 0.3);
        QCOMPARE(updated.size(), 0);
        QVERIFY(recorder()->currentClip().curvesByOscAddress.isEmpty());
    }

    // A cell that names the strip by its name: the recorded point joins its
    // curve, which takes the strip's current key.
    void recordingOntoAnOlderCellKeepsOneCurve()
    {
        const QString old = QStringLiteral("/Audio/Piano_1/Volume/Main");
        const QString key = currentKey(QStringLiteral("Volume/Main"));
        // Shows that the two spellings really differ; if they were equal, the single-key check
        // below would prove nothing.
        QVERIFY(key != old);
        AutomationClip start;
        start.duration = start.outPoint = start.loopEnd = 5.0;
        AutomationPoint first;
        first.timeSec = 1.0;
        first.value = 0.1;
        start.setCurvePoints(old, {first});
        ClipAutom cell;
        cell.setAutomationClip(start);

        recorder()->startRecording(&cell, QString());
        step(2000);
        handMove(fader(QStringLiteral("Volume/Main")), 0.5);
        recorder()->stopRecording();
        const AutomationClip done = cell.automationClip();
        // One key means that the old entry was renamed, not left beside a new one. The curve then
        // holds the old point at 1 s and the move at 2 s.
        QCOMPARE(done.curvesByOscAddress.keys(), QStringList{key});
        QCOMPARE(done.parameterId, key);
        QCOMPARE(done.curve(key).points.size(), 2);
        QCOMPARE(done.curve(key).points.first().value, 0.1);
    }

    // A point after the clip's end lengthens it; stopping fixes the range.
    void pointsLengthenTheCellsClip()
    {
        ClipAutom cell;
        AutomationClip start;
        start.duration = 5.0;
        start.outPoint = 5.0;
        start.loopEnd = 10.0;
        cell.setAutomationClip(start);
        QSignalSpy cellChanged(&cell, &ClipAutom::automationClipChanged);

        recorder()->startRecording(&cell, QString());
        step(7000);
        handMove(fader(QStringLiteral("Volume/Main")), 0.4);
        // The cell is already up to date while the pass runs: a move at 7 s takes the 5 s clip to
        // 7 s, with one change signal for one move.
        QCOMPARE(cell.automationClip().duration, 7.0);
        QCOMPARE(cellChanged.size(), 1);
        const QString key = currentKey(QStringLiteral("Volume/Main"));
        const AutomationClip during = cell.automationClip();
        QCOMPARE(during.parameterId, key);
        QCOMPARE(during.curve(key).points.size(), 1);
        QCOMPARE(during.curve(key).points.first().timeSec, 7.0);
        // The value has travelled through the fader, so it is compared with a tolerance.
        QVERIFY(qAbs(during.curve(key).points.first().value - 0.4) < 1e-9);
        // The clip's own point list mirrors the curve of its primary parameter, and both must
        // change together.
        QCOMPARE(during.points, during.curve(key).points);

        step(500);
        recorder()->stopRecording();
        const AutomationClip done = cell.automationClip();
        // The length follows the moment of stopping, not the last move: 7 s plus 0.5 s gives 7.5.
        // The out point rises from 5 to 7.5, and the loop end comes down from 10 to 7.5 because it
        // may not lie past the end.
        QCOMPARE(done.duration, 7.5);
        QCOMPARE(done.outPoint, 7.5);
        QCOMPARE(done.inPoint, 0.0);
        QCOMPARE(done.loopEnd, 7.5);
        QCOMPARE(done.ownerId, cell.id().toString(QUuid::WithoutBraces));
        // The recorder's clip can still be read after the pass and equals what the cell holds.
        QCOMPARE(done, recorder()->currentClip());
        QVERIFY(!recorder()->isRecording());
    }

    // A move recorded over a cell's curve takes its place by time and
    // replaces a point of the same time; a curve that came in unsorted ends
    // sorted.
    void pointsFallInPlaceAmongTheCellsPoints_data()
    {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<qint64>("atMs");
        QTest::addColumn<QList<double>>("values");
        const QList<double> sorted{1.0, 2.0, 3.0};
        QTest::newRow("between two") << sorted << qint64(1500) << QList<double>{0.1, 0.5, 0.2, 0.3};
        QTest::newRow("same time as one replaces it") << sorted << qint64(2000) << QList<double>{0.1, 0.5, 0.3};
        QTest::newRow("before the first") << sorted << qint64(500) << QList<double>{0.5, 0.1, 0.2, 0.3};
        QTest::newRow("after the last") << sorted << qint64(4000) << QList<double>{0.1, 0.2, 0.3, 0.5};
        QTest::newRow("unsorted cell") << QList<double>{3.0, 1.0, 2.0} << qint64(1500)
                                       << QList<double>{0.1, 0.5, 0.2, 0.3};
    }
    void pointsFallInPlaceAmongTheCellsPoints()
    {
        QFETCH(QList<double>, times);
        QFETCH(qint64, atMs);
        QFETCH(QList<double>, values);
        const QString key = currentKey(QStringLiteral("Volume/Main"));
        AutomationClip start;
        start.parameterId = key;
        start.duration = start.outPoint = start.loopEnd = 5.0;
        for (double t : std::as_const(times)) {
            AutomationPoint point;
            point.timeSec = t;
            // Ties each value to its time, so 1, 2 and 3 s become 0.1, 0.2 and 0.3. The list of
            // values alone then shows the order of the points, and the recorded 0.5 stands out.
            point.value = t / 10.0;
            // Appending through the reference leaves the row's order alone, which the row with
            // times 3, 1, 2 depends on.
            start.curveRef(key).points.append(point); // kept as given
        }
        ClipAutom cell;
        cell.setAutomationClip(start);

        recorder()->startRecording(&cell, QString());
        step(atMs);
        handMove(fader(QStringLiteral("Volume/Main")), 0.5);
        const AutomationClip during = cell.automationClip();
        QList<double> got;
        // Rounds to two decimals so that values which passed through the fader can be matched with
        // the table's.
        for (const AutomationPoint &point : during.curve(key).points)
            got.append(std::round(point.value * 100) / 100);
        QCOMPARE(got, values);
        QCOMPARE(during.points, during.curve(key).points);
    }

    // A pass replaces the points of the cell's curve from its first move to
    // its last and keeps those around it, and every point it made; the
    // other curves of the cell keep all theirs.
    void aPassReplacesWhatItPassesOver_data()
    {
        QTest::addColumn<QList<qint64>>("movesMs");
        QTest::addColumn<QList<double>>("times"); // of the volume curve after the pass
        QTest::addColumn<QList<double>>("values");
        // The cell: (1, 0.1), (4, 1.0), (12, 0.0).
        QTest::newRow("across an old point") << QList<qint64>{2000, 3000, 4000, 5000, 6000}
                                             << QList<double>{1, 2, 3, 4, 5, 6, 12}
                                             << QList<double>{0.1, 0.5, 0.5, 0.5, 0.5, 0.5, 0};
        QTest::newRow("between old points") << QList<qint64>{2000, 2500, 3000}
                                            << QList<double>{1, 2, 2.5, 3, 4, 12}
                                            << QList<double>{0.1, 0.5, 0.5, 0.5, 1.0, 0};
        QTest::newRow("starts before the first") << QList<qint64>{500, 1500}
                                                 << QList<double>{0.5, 1.5, 4, 12}
                                                 << QList<double>{0.5, 0.5, 1.0, 0};
        // Both ends of the replaced span are inclusive: the old 1.0 at 4 s gives way to the move
        // made at 4 s. The next row checks the same at the far end.
        QTest::newRow("starts on an old point") << QList<qint64>{4000, 4500} << QList<double>{1, 4, 4.5, 12}
                                                << QList<double>{0.1, 0.5, 0.5, 0};
        QTest::newRow("ends on an old point") << QList<qint64>{3000, 4000} << QList<double>{1, 3, 4, 12}
                                              << QList<double>{0.1, 0.5, 0.5, 0};
        QTest::newRow("runs past the last") << QList<qint64>{10000, 13000} << QList<double>{1, 4, 10, 13}
                                            << QList<double>{0.1, 1.0, 0.5, 0.5};
        QTest::newRow("over all of them") << QList<qint64>{0, 13000} << QList<double>{0, 13}
                                          << QList<double>{0.5, 0.5};
        // The second step is 0 ms, so both moves land at 4 s. Points of the same pass do not
        // replace each other, so both stay, while the old point at 4 s goes.
        QTest::newRow("two moves in one millisecond") << QList<qint64>{4000, 4000}
                                                      << QList<double>{1, 4, 4, 12}
                                                      << QList<double>{0.1, 0.5, 0.5, 0};
    }
    void aPassReplacesWhatItPassesOver()
    {
        QFETCH(QList<qint64>, movesMs);
        QFETCH(QList<double>, times);
        QFETCH(QList<double>, values);
        const QString volume = currentKey(QStringLiteral("Volume/Main"));
        const QString pan = currentKey(QStringLiteral("Pan/Left"));
        const auto at = [](double t, double v) {
            AutomationPoint p;
            p.timeSec = t;
            p.value = v;
            return p;
        };
        AutomationClip start;
        start.duration = start.outPoint = start.loopEnd = 20.0;
        // Pan is set first but never moved. Its curve must come out untouched, and the clip's own
        // points must still follow volume, the curve that was recorded.
        start.setCurvePoints(pan, {at(2, 0.3), at(5, 0.7)});
        start.setCurvePoints(volume, {at(1, 0.1), at(4, 1.0), at(12, 0.0)});
        ClipAutom cell;
        cell.setAutomationClip(start);

        recorder()->startRecording(&cell, QString());
        qint64 now = 0;
        for (qint64 ms : std::as_const(movesMs)) {
            // The row gives times from the start of the pass, while the clock takes differences:
            // 2000 then 3000 means steps of 2000 and 1000.
            step(ms - now);
            now = ms;
            // Calls the recorder directly, so the same 0.5 can be recorded repeatedly without
            // depending on the slider to report an unchanged value, and the values arrive exactly.
            recorder()->recordPoint(fader(QStringLiteral("Volume/Main")), 0.5);
        }
        // Stops at 14 s, after the last move of any row and before the cell's end at 20 s. In the
        // first row the moves end at 6 s and the old point at 12 s survives, so the replaced span
        // ends at the last move, not at the stop.
        step(14000 - now);
        recorder()->stopRecording();

        const AutomationClip done = cell.automationClip();
        QList<double> gotTimes;
        QList<double> gotValues;
        for (const AutomationPoint &p : done.curve(volume).points) {
            gotTimes << p.timeSec;
            gotValues << p.value;
        }
        QCOMPARE(gotTimes, times);
        QCOMPARE(gotValues, values);
        QCOMPARE(done.points, done.curve(volume).points);
        QCOMPARE(done.curve(pan).points, start.curve(pan).points);
        QCOMPARE(done.duration, 20.0);
    }

    // Stopping lengthens the cell to the pass, never shortens it: an out
    // point at the cell's end stays there, one before it is raised to
    // cover the pass, and points past the pass keep their times.
    void aPassNeverShortensTheCell_data()
    {
        QTest::addColumn<QList<double>>("before"); // duration, out, loop end
        QTest::addColumn<qint64>("passMs");
        QTest::addColumn<QList<double>>("after");
        QTest::newRow("7 s over 120 s") << QList<double>{120, 120, 120} << qint64(7193)
                                        << QList<double>{120, 120, 120};
        QTest::newRow("shorter pass, out before the end") << QList<double>{10, 3, 3} << qint64(2000)
                                                          << QList<double>{10, 3, 3};
        // The out point rises from 3 to 4 to cover the pass, but the loop end stays at 3: it is
        // not raised along with it.
        QTest::newRow("pass past the out point") << QList<double>{10, 3, 3} << qint64(4000)
                                                 << QList<double>{10, 4, 3};
        // The loop end of 10 lies beyond the new length and is cut to 7.5. In the next row a loop
        // end of 3 still fits and is kept.
        QTest::newRow("pass past the end, out at it") << QList<double>{5, 5, 10} << qint64(7500)
                                                      << QList<double>{7.5, 7.5, 7.5};
        QTest::newRow("pass past the end, out before it") << QList<double>{5, 3, 3} << qint64(7500)
                                                          << QList<double>{7.5, 7.5, 3};
    }
    void aPassNeverShortensTheCell()
    {
        QFETCH(QList<double>, before);
        QFETCH(qint64, passMs);
        QFETCH(QList<double>, after);
        const QString volume = currentKey(QStringLiteral("Volume/Main"));
        const QString pan = currentKey(QStringLiteral("Pan/Left"));
        AutomationClip start;
        start.duration = before[0];
        start.outPoint = before[1];
        start.loopEnd = before[2];
        QList<AutomationPoint> late;
        for (int i = 0; i < 4; ++i) {
            AutomationPoint p;
            // Spreads four points over the cell with the last exactly at its end: a length of 10
            // gives 2.5, 5, 7.5 and 10. Any trimming of the cell would lose or move one of them.
            p.timeSec = before[0] * (i + 1) / 4.0;
            p.value = 0.25 * i;
            late << p;
        }
        start.setCurvePoints(pan, late);
        start.setCurvePoints(volume, late);
        ClipAutom cell;
        cell.setAutomationClip(start);

        recorder()->startRecording(&cell, QString());
        step(100);
        recorder()->recordPoint(fader(QStringLiteral("Volume/Main")), 0.5);
        // Takes off the 100 ms already stepped, so the pass lasts passMs in total.
        step(passMs - 100);
        recorder()->stopRecording();

        const AutomationClip done = cell.automationClip();
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        QCOMPARE((QList<double>{done.duration, done.outPoint, done.loopEnd}), after);
        QCOMPARE(done.inPoint, 0.0);
        QCOMPARE(done.curve(pan).points, late);
        QCOMPARE(done.curve(volume).points.size(), late.size() + 1);
        // The one move is at 0.1 s, ahead of every old point, the earliest of which is at 1.25 s
        // in the 5 s rows. It therefore comes first, and the old points follow unchanged.
        QCOMPARE(done.curve(volume).points.mid(1), late);
    }

    void twoFadersTwoCurvesFirstPrimary()
    {
        ClipAutom cell;
        recorder()->startRecording(&cell, QString());
        step(100);
        handMove(fader(QStringLiteral("Pan/Left")), 0.2);
        step(100);
        handMove(fader(QStringLiteral("Volume/Main")), 0.6);
        step(100);
        handMove(fader(QStringLiteral("Pan/Left")), 0.3);
        recorder()->stopRecording();

        const AutomationClip clip = cell.automationClip();
        const QString pan = currentKey(QStringLiteral("Pan/Left"));
        const QString volume = currentKey(QStringLiteral("Volume/Main"));
        QCOMPARE(clip.curvesByOscAddress.keys(), (QStringList{pan, volume}));
        // The first fader moved becomes the primary parameter and stays so when volume joins at
        // 0.2 s. The second pan move, at 0.3 s, goes into the existing pan curve.
        QCOMPARE(clip.parameterId, pan);
        QCOMPARE(clip.curve(pan).points.size(), 2);
        QCOMPARE(clip.curve(volume).points.size(), 1);
        QCOMPARE(clip.points, clip.curve(pan).points);
        QCOMPARE(clip.curve(pan).oscAddress, pan);
    }

    void nonFiniteMovesRecordNothing_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("NaN") << qQNaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity();
    }
    void nonFiniteMovesRecordNothing()
    {
        QFETCH(double, value);
        ClipAutom cell;
        recorder()->startRecording(&cell, QString());
        // Created after the start, so it counts the updates caused by the points alone.
        QSignalSpy updated(recorder(), &AutomationRecorder::clipUpdated);
        step(100);
        recorder()->recordPoint(fader(QStringLiteral("Volume/Main")), value);
        QCOMPARE(updated.size(), 0);
        QVERIFY(recorder()->currentClip().curvesByOscAddress.isEmpty());
        // A refused value must not end or block the pass: a finite one at the same moment is
        // recorded, with one update.
        recorder()->recordPoint(fader(QStringLiteral("Volume/Main")), 0.5);
        QCOMPARE(updated.size(), 1);
        recorder()->stopRecording();
        // What the cell keeps survives a round trip through its JSON.
        const AutomationClip clip = cell.automationClip();
        QCOMPARE(AutomationClip::fromJson(clip.toJson()), clip);
    }

    // The engine's own writes come back through the faders' signals: never
    // recorded.
    void engineWritesAreNotRecorded()
    {
        const QString key = currentKey(QStringLiteral("Volume/Main"));
        AutomationClip clip;
        AutomationPoint a;
        AutomationPoint b;
        b.timeSec = 2.0;
        b.value = 1.0;
        // A straight ramp from 0 at the start to 1 at 2 s, so the fader should stand at 0.25 after
        // half a second.
        clip.setCurvePoints(key, {a, b});
        recorder()->startRecording(nullptr, QString());
        AutomationEngine::instance()->start(clip, 0.0, QStringLiteral("k"));
        step(500);
        AutomationEngine::instance()->tick();
        // Shows first that the engine did move the fader. Without this, the empty clip checked
        // next could just mean that nothing had happened.
        QVERIFY(qAbs(fader(QStringLiteral("Volume/Main"))->volume() - 0.25) < 1e-6);
        QVERIFY(recorder()->currentClip().curvesByOscAddress.isEmpty());
        // A move by hand is still recorded while the engine plays the same parameter, so the
        // engine's writes are what is left out, not the fader.
        handMove(fader(QStringLiteral("Volume/Main")), 0.9);
        QCOMPARE(recorder()->currentClip().curve(key).points.size(), 1);
    }

    // With no cell bound, the pass lives in the recorder's own clip, and the signals are sent all
    // the same.
    void unboundRecordingStillReports()
    {
        QSignalSpy updated(recorder(), &AutomationRecorder::clipUpdated);
        QSignalSpy recording(recorder(), &AutomationRecorder::recordingChanged);
        recorder()->startRecording(nullptr, QStringLiteral("/Audio/Piano_1/Volume/Main"));
        // The parameter's name is filled in from the address at the start, before any move.
        QCOMPARE(recorder()->currentClip().parameterName, registry()->parameter(QStringLiteral("/Audio/Piano_1/Volume/Main"))->name());
        recorder()->stopRecording();
        // The clock does not move between start and stop, so the pass is 0 ms long; the clip gets
        // a length of one millisecond rather than zero.
        QCOMPARE(recorder()->currentClip().duration, 0.001);
        QCOMPARE(updated.size(), 1);
        // One signal for the start and one for the stop, the last carrying false.
        QCOMPARE(recording.size(), 2);
        QCOMPARE(recording.last().first().toBool(), false);
    }

    void stripRecOffStopsRecording()
    {
        AutomTrack strip;
        strip.setRec(true);
        recorder()->startRecording(nullptr, QString());
        // Created after the start, so the single signal counted below is the one for the stop.
        QSignalSpy recording(recorder(), &AutomationRecorder::recordingChanged);
        strip.setRec(false);
        QVERIFY(!recorder()->isRecording());
        QCOMPARE(recording.size(), 1);
        // An audio strip's Rec is not the recorder's.
        recorder()->startRecording(nullptr, QString());
        m_strip->setRec(true);
        // Goes through the same on and off change that ended the pass above, this time on an audio
        // strip. The pass is left running here, and cleanup() ends it.
        m_strip->setRec(false);
        QVERIFY(recorder()->isRecording());
    }
};

// The class has Q_OBJECT in a source file, so the moc output is included after it at the end.
ORV_TEST_MAIN(TestAutomationRecorder)
#include "tst_automationrecorder.moc"
