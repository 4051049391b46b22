/*
 * Drives the process-wide automation engine by hand: a test registers a parameter, starts a clip
 * built from a few curve points, moves a manual clock to a chosen millisecond and ticks once, then
 * compares what the parameter's setter received. Engine, recorder and registry are singletons
 * shared by all the tests, so init() and cleanup() empty the engine and registry around each one.
 * Later tests swap the plain target for an audio strip's controls, and then start clips through
 * the player instead of directly. The shutdown test has to stay last, because it leaves the engine
 * unusable.
 */
#include "OrvTest.h"

#include "HandMoves.h"
#include "LogCapture.h"

#include "app/WidgetCreators.h"
#include "audio/AutomPlayer.h"
#include "automation/AutomationCurveEditorWidget.h"
#include "automation/AutomationEngine.h"
#include "automation/AutomationRecorder.h"
#include "automation/AutomationRegistry.h"
#include "automation/AutomationServices.h"
#include "core/controls/MainBouton.h"
#include "core/controls/Slider.h"
#include "cues/AutomationClipRecord.h"
#include "cues/ClipAutom.h"
#include "tracks/AudioTrack.h"
#include "tracks/ManualTrackClock.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

// A plain target: the value the setter last wrote and how often it wrote.
struct Target : QObject
{
    double value = 0.0;
    // Counted apart from the value, since a repeated write of the same value would not show in the
    // value itself.
    int writes = 0;
};

AutomationPoint point(double t, double v)
{
    AutomationPoint p;
    p.timeSec = t;
    p.value = v;
    return p;
}

// Out point and loop end follow the duration, so by default a clip runs to its full length. The 10
// s default keeps clips with short curves running long after their last point.
AutomationClip clipOf(const QString &key, const QList<AutomationPoint> &points, double duration = 10.0)
{
    AutomationClip clip;
    clip.duration = duration;
    clip.outPoint = duration;
    clip.loopEnd = duration;
    clip.setCurvePoints(key, points);
    return clip;
}

} // namespace

// The engine on a stepped clock: end of clips, mixing, fades, booleans, the
// skip trace and manual override, on plain targets and on a real strip.
class TestAutomationEngine : public QObject
{
    Q_OBJECT

    ManualTrackClock m_clock;
    // Clock reading at the start of the current test. tickAt() counts from here, so tests can use
    // times from 0 although the clock itself keeps running from test to test.
    qint64 m_origin = 0;

    static AutomationEngine *engine() { return AutomationEngine::instance(); }
    static AutomationRegistry *registry() { return AutomationRegistry::instance(); }

    // Registers a parameter with the range 0 to 1 whose getter and setter go straight to the
    // target. Both lambdas hold the bare pointer, so the target must outlive any tick or write
    // that reaches the parameter.
    AutomationRegistry::ParameterPtr addTarget(const QString &key, Target *target,
                                               int kind = AutomationParameter::FloatValue)
    {
        auto parameter = AutomationRegistry::ParameterPtr::create(
            key, key, kind, 0.0, 1.0, target, [target]() -> QVariant { return target->value; },
            [target](const QVariant &v) {
                target->value = v.toDouble();
                ++target->writes;
            },
            QStringLiteral("Test"), QStringLiteral("Test"));
        AutomationParameterDescriptor descriptor;
        descriptor.key = key;
        registry()->registerParameter(parameter, descriptor);
        return parameter;
    }
    // Steps the clock to ms after the test's start and ticks once.
    void tickAt(qint64 ms)
    {
        // advance() takes a step, not a time, so the step is the wanted time less the present one:
        // after tickAt(500), tickAt(1000) advances by 500. The times within one test must
        // therefore not decrease.
        m_clock.advance(m_origin + ms - m_clock.nowMs(), 1000000);
        engine()->tick();
    }

private slots:
    void initTestCase()
    {
        registerWidgetCreators();
        // Engine and recorder get the same clock, so both see the stepped time. It is a member of
        // the test object and so outlasts the single tests.
        engine()->setClock(&m_clock);
        AutomationRecorder::instance()->setClock(&m_clock);
    }

    void init()
    {
        // Clips are stopped before the registry is cleared, so no running clip is left driving a
        // parameter that has just been removed.
        engine()->stopAll();
        registry()->clear();
        // Every test starts two seconds after the last one: no skip line of
        // a former test is still inside its rate window.
        m_clock.advance(2000, 1000000);
        // Read after the advance, so that time 0 of the test is the moment its first clip starts.
        m_origin = m_clock.nowMs();
    }

    // Qt Test calls this after a failed check too, so a test that returned early does not leave
    // its clip running for the next one.
    void cleanup()
    {
        engine()->stopAll();
        registry()->clear();
    }

    void clipEnds_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("inPoint");
        QTest::addColumn<double>("outPoint");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("loopCount");
        QTest::addColumn<int>("endMs"); // -1: never

        // The end is out point less in point, plus the repeats of the loop. Here that is 2.0 -
        // 0.0, so 2000 ms; in the next row 1.5 - 0.5 gives 1000 ms.
        QTest::newRow("2 s, no loop") << 2.0 << 0.0 << 2.0 << false << 1 << 2000;
        QTest::newRow("in 0.5, out 1.5") << 2.0 << 0.5 << 1.5 << false << 1 << 1000;
        // The loop count is the number of extra passes: 3 s of clip plus twice the 1 s between
        // loop start and loop end makes 5000 ms.
        QTest::newRow("3 s, loop 1-2 twice") << 3.0 << 0.0 << 3.0 << true << 2 << 5000;
        QTest::newRow("loop count 0: endless") << 3.0 << 0.0 << 3.0 << true << 0 << -1;
        // Nothing is left to play from 4 s in a 2 s clip, yet start() accepts it; the first tick,
        // at 0 ms, ends it.
        QTest::newRow("in beyond the duration") << 2.0 << 4.0 << 2.0 << false << 1 << 0;
    }
    void clipEnds()
    {
        QFETCH(double, duration);
        QFETCH(double, inPoint);
        QFETCH(double, outPoint);
        QFETCH(bool, loop);
        QFETCH(int, loopCount);
        QFETCH(int, endMs);

        Target target;
        addTarget(QStringLiteral("/T/A"), &target);
        AutomationClip clip = clipOf(QStringLiteral("/T/A"), {point(0, 0.1), point(duration, 0.9)}, duration);
        clip.inPoint = inPoint;
        clip.outPoint = outPoint;
        clip.loopEnabled = loop;
        clip.loopCount = loopCount;
        // Set for all rows, but they matter only where the loop is enabled. The rows without a
        // loop show that these bounds do not shorten the clip.
        clip.loopStart = 1.0;
        clip.loopEnd = 2.0;
        QSignalSpy stopped(engine(), &AutomationEngine::clipStopped);
        engine()->start(clip, 0.0, QStringLiteral("k"));
        // Checked before any tick: start() lists the clip at once, even in the row that ends at 0
        // ms, because ending is left to tick().
        QCOMPARE(engine()->runningClipKeys(), QStringList{QStringLiteral("k")});

        if (endMs < 0) {
            // 1000 s is far past the 3 s clip and many loop passes, so a clip with a finite count
            // would have ended by now.
            tickAt(1000000);
            QCOMPARE(engine()->runningClipKeys().size(), 1);
            QCOMPARE(stopped.size(), 0);
            return;
        }
        // The row ending at 0 ms has no earlier tick to check; endMs - 20 would turn the clock
        // back.
        if (endMs > 20) {
            tickAt(endMs - 20);
            QCOMPARE(stopped.size(), 0);
        }
        tickAt(endMs);
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(stopped.first().first().toString(), QStringLiteral("k"));
        QVERIFY(engine()->runningClipKeys().isEmpty());
        // One more tick after the end must not raise the signal a second time.
        tickAt(endMs + 20);
        QCOMPARE(stopped.size(), 1);
    }

    // Two clips on one parameter mix by amount; one alone writes its value.
    void amountsMix_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("writes");
        QTest::addColumn<double>("expected");

        // The mix is the amount-weighted mean: (1.0 * 0 + 0.25 * 1) / (1.0 + 0.25) = 0.2.
        QTest::newRow("1.0 and 0.25 on 0 and 1") << QList<double>{1.0, 0.25} << QList<double>{0.0, 1.0} << 1 << 0.2;
        // With one clip the amount cancels out: 0.5 * 0.7 / 0.5 = 0.7. The amount is thus a share
        // in the mix and does not scale the value.
        QTest::newRow("0.5 alone") << QList<double>{0.5} << QList<double>{0.7} << 1 << 0.7;
        // With a total amount of 0 there is no mean to form, so the setter is not called and the
        // 0.9 put there before the tick stays.
        QTest::newRow("0 alone writes nothing") << QList<double>{0.0} << QList<double>{0.7} << 0 << 0.9;
        QTest::newRow("NaN amount counts as 0") << QList<double>{qQNaN()} << QList<double>{0.7} << 0 << 0.9;
        // Clamped to 1, the mix is (1 * 0 + 1 * 1) / 2 = 0.5. Taken as 3 it would be 1 / 4 = 0.25.
        QTest::newRow("above 1 counts as 1") << QList<double>{3.0, 1.0} << QList<double>{0.0, 1.0} << 1 << 0.5;
    }
    void amountsMix()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(QList<double>, values);
        QFETCH(int, writes);
        QFETCH(double, expected);

        Target target;
        addTarget(QStringLiteral("/T/A"), &target);
        for (int i = 0; i < amounts.size(); ++i) {
            const QString key = QStringLiteral("k%1").arg(i);
            // A single point makes a constant curve, so the result depends only on the amounts and
            // not on the time of the tick. The amount is set after the start, as it addresses the
            // clip by its running key.
            engine()->start(clipOf(QStringLiteral("/T/A"), {point(0, values.at(i))}), 0.0, key);
            engine()->setClipAmount(key, amounts.at(i));
        }
        // start() has already written to the target. Resetting both fields makes the checks see
        // this tick alone, and 0.9 matches no curve value, so an unwanted write would show.
        target.value = 0.9;
        target.writes = 0;
        tickAt(20);
        QCOMPARE(target.writes, writes);
        QVERIFY2(qAbs(target.value - expected) < 1e-9, qPrintable(QString::number(target.value)));
        // A bypassed clip drops out of the mix. With two clips the other still gives one write;
        // with one clip nothing remains to be written.
        engine()->setClipBypass(QStringLiteral("k0"), true);
        target.writes = 0;
        tickAt(40);
        QCOMPARE(target.writes, amounts.size() > 1 ? 1 : 0);
    }

    // A fade-in blends from the target's value towards the curve's value at
    // each instant, so it meets the curve at its end without a jump.
    void fadeInBlendsTowardsTheMovingCurve_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("fadeSec");
        QTest::addColumn<qint64>("tickMs"); // -1: no tick, the value written at start
        QTest::addColumn<bool>("direct");   // applyClipState at tickMs instead of a tick
        QTest::addColumn<double>("expected");
        // Curve 0.2 at 0 s up to 1.0 at 4 s.
        QTest::newRow("at start") << 0.8 << 2.0 << qint64(-1) << false << 0.8;
        // At 1 s the curve is at 0.2 + 0.8 * 1/4 = 0.4 and half the fade is done: 0.8 + (0.4 -
        // 0.8) * 0.5 = 0.6.
        QTest::newRow("half way") << 0.8 << 2.0 << qint64(1000) << false << 0.8 + (0.4 - 0.8) * 0.5;
        // At 1.98 s the curve is at 0.2 + 0.8 * 1.98/4 = 0.596 and 1.98/2 = 0.99 of the fade is
        // done, which gives 0.59804, close to the 0.6 due one tick later.
        QTest::newRow("one tick before its end") << 0.8 << 2.0 << qint64(1980) << false
                                                 << 0.8 + (0.596 - 0.8) * 0.99;
        QTest::newRow("at its end") << 0.8 << 2.0 << qint64(2000) << false << 0.6;
        // The fade is over, so this is the plain curve at 3 s, 0.2 + 0.8 * 3/4. That it equals the
        // start value of 0.8 is a coincidence of the numbers.
        QTest::newRow("after it") << 0.8 << 2.0 << qint64(3000) << false << 0.8;
        QTest::newRow("1 s from below, one tick before its end") << 0.0 << 1.0 << qint64(980) << false
                                                                 << 0.396 * 0.98;
        QTest::newRow("1 s from below, at its end") << 0.0 << 1.0 << qint64(1000) << false << 0.4;
        QTest::newRow("applied directly half way") << 0.8 << 2.0 << qint64(1000) << true << 0.8 + (0.4 - 0.8) * 0.5;
    }
    void fadeInBlendsTowardsTheMovingCurve()
    {
        QFETCH(double, from);
        QFETCH(double, fadeSec);
        QFETCH(qint64, tickMs);
        QFETCH(bool, direct);
        QFETCH(double, expected);
        Target target;
        // Must be set before start(), because the fade takes the target's value at that moment as
        // the one it blends from.
        target.value = from;
        addTarget(QStringLiteral("/T/A"), &target);
        engine()->start(clipOf(QStringLiteral("/T/A"), {point(0, 0.2), point(4, 1.0)}), fadeSec, QStringLiteral("k"));
        // applyClipState() is given the clip time in seconds and needs neither the clock nor a
        // tick; it must reach the same blended value as a tick at that time.
        if (direct)
            engine()->applyClipState(QStringLiteral("k"), tickMs / 1000.0);
        else if (tickMs >= 0)
            tickAt(tickMs);
        QVERIFY2(qAbs(target.value - expected) < 1e-9, qPrintable(QString::number(target.value)));
    }

    void stopWithFadeOutEndsOnceAfterIt()
    {
        Target target;
        addTarget(QStringLiteral("/T/A"), &target);
        engine()->start(clipOf(QStringLiteral("/T/A"), {point(0, 0.0), point(10, 1.0)}), 0.0, QStringLiteral("k"));
        QSignalSpy stopped(engine(), &AutomationEngine::clipStopped);
        tickAt(1000);
        // The fade runs from 1000 ms for 0.5 s, so the clip remains running until the tick at 1500
        // ms, and the signal waits for that end.
        engine()->stop(QStringLiteral("k"), 0.5);
        QCOMPARE(stopped.size(), 0);
        tickAt(1480);
        QCOMPARE(stopped.size(), 0);
        // Still following its curve while it fades.
        QVERIFY(qAbs(target.value - 0.148) < 1e-9);
        tickAt(1500);
        QCOMPARE(stopped.size(), 1);
        QVERIFY(engine()->runningClipKeys().isEmpty());
        tickAt(1520);
        QCOMPARE(stopped.size(), 1);
        // Stopping by parameter key finds the clip that drives it.
        engine()->start(clipOf(QStringLiteral("/T/A"), {point(0, 0.0)}), 0.0, QStringLiteral("k2"));
        // Without a fade the clip ends inside the call, with no tick needed. The signal carries
        // the clip's own key, not the parameter key given here.
        engine()->stop(QStringLiteral("/T/A"), 0.0);
        QCOMPARE(stopped.size(), 2);
        QCOMPARE(stopped.last().first().toString(), QStringLiteral("k2"));
    }

    // Idle, the engine's timer is stopped; a clip starts it, the tick after
    // the last clip ended stops it.
    void ticksOnlyWhileAClipRuns()
    {
        Target target;
        addTarget(QStringLiteral("/T/A"), &target);
        // A tick with no clip running stops the timer, in case an earlier test left it going.
        tickAt(0);
        QVERIFY(!engine()->isTicking());
        engine()->start(clipOf(QStringLiteral("/T/A"), {point(0, 0.0), point(10, 1.0)}), 0.0, QStringLiteral("k"));
        QVERIFY(engine()->isTicking());
        tickAt(500);
        QVERIFY(engine()->isTicking());
        engine()->stop(QStringLiteral("k"), 0.0);
        QVERIFY(engine()->runningClipKeys().isEmpty());
        tickAt(520);
        QVERIFY(!engine()->isTicking());
        // The next clip starts it again, and it ends on its own.
        engine()->start(clipOf(QStringLiteral("/T/A"), {point(0, 0.0), point(1, 1.0)}, 1.0), 0.0, QStringLiteral("k"));
        QVERIFY(engine()->isTicking());
        // This 1 s clip started at 520 ms, so it is due to end at 1520 ms. The tick at 1600 ms
        // ends it and only the following one stops the timer.
        tickAt(1600);
        QVERIFY(engine()->runningClipKeys().isEmpty());
        tickAt(1620);
        QVERIFY(!engine()->isTicking());
    }

    void boolWrittenOnlyWhenItChanges()
    {
        Target target;
        addTarget(QStringLiteral("/T/B"), &target, AutomationParameter::BoolValue);
        // The value falls only between 1.98 s and 2.0 s. The 10 s duration keeps the clip running
        // at 2 s, so the second write comes from the curve and not from the clip's end.
        engine()->start(clipOf(QStringLiteral("/T/B"), {point(0, 1), point(1.98, 1), point(2.0, 0)}), 0.0,
                        QStringLiteral("k"));
        QCOMPARE(target.writes, 1);
        QCOMPARE(target.value, 1.0);
        // The last tick here is at 1960 ms, just before the curve leaves 1. That makes 98 ticks
        // with an unchanged value, and none may add to the one write made by start().
        for (int ms = 20; ms < 1980; ms += 20)
            tickAt(ms);
        QCOMPARE(target.writes, 1);
        tickAt(2000);
        QCOMPARE(target.writes, 2);
        QCOMPARE(target.value, 0.0);
    }

    void refusals_data()
    {
        // The reason selects the setup in refusals() and is also the text looked for in the log.
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty clip") << QStringLiteral("invalid-clip");
        QTest::newRow("loading") << QStringLiteral("project-loading");
        QTest::newRow("no registered target") << QStringLiteral("no-registered-target");
        QTest::newRow("only empty curves") << QStringLiteral("no-playable-curve");
    }
    void refusals()
    {
        QFETCH(QString, reason);
        Target target;
        addTarget(QStringLiteral("/T/A"), &target);
        // Playable as it stands; each row but the loading one then spoils exactly the one thing
        // its reason names.
        AutomationClip clip = clipOf(QStringLiteral("/T/A"), {point(0, 0.5)});
        if (reason == QLatin1String("invalid-clip"))
            clip = AutomationClip();
        else if (reason == QLatin1String("no-registered-target"))
            clip = clipOf(QStringLiteral("/Nowhere"), {point(0, 0.5)});
        else if (reason == QLatin1String("no-playable-curve"))
            clip.curveRef(QStringLiteral("/T/A")).points.clear();

        QSignalSpy started(engine(), &AutomationEngine::clipStarted);
        LogCapture log;
        if (reason == QLatin1String("project-loading"))
            engine()->setProjectLoading(true);
        engine()->start(clip, 0.0, QStringLiteral("k"));
        // Cleared before the checks, because a failing check leaves the function at once and the
        // engine would stay in its loading state for the following tests.
        engine()->setProjectLoading(false);
        QCOMPARE(started.size(), 0);
        QVERIFY(engine()->runningClipKeys().isEmpty());
        QCOMPARE(target.writes, 0);
        // Filtering by reason and expecting one line shows both that the right reason was given
        // and that it was logged once.
        const QStringList lines = log.warnings().filter(QStringLiteral("reason=\"%1\"").arg(reason));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("[Automation] skip type=\"start\" clip=\"k\" track=-1 param=")),
                 qPrintable(lines.first()));
    }

    void loadingStopsEverything()
    {
        Target target;
        addTarget(QStringLiteral("/T/A"), &target);
        engine()->start(clipOf(QStringLiteral("/T/A"), {point(0, 0.5)}), 0.0, QStringLiteral("a"));
        engine()->start(clipOf(QStringLiteral("/T/A"), {point(0, 0.5)}), 0.0, QStringLiteral("b"));
        QSignalSpy stopped(engine(), &AutomationEngine::clipStopped);
        LogCapture log;
        // Both clips end inside this call, without a tick, and each raises its own signal.
        engine()->setProjectLoading(true);
        QCOMPARE(stopped.size(), 2);
        // While loading, a stop is refused like a start: it leaves one skip line and raises no
        // further signal.
        engine()->stop(QStringLiteral("a"), 0.0);
        engine()->setProjectLoading(false);
        QCOMPARE(log.warnings().filter(QStringLiteral("type=\"stop\"")).size(), 1);
        QCOMPARE(stopped.size(), 2);
    }

    // One line per type, parameter and reason per second, whatever the clip.
    void skipLinesAreRateLimited()
    {
        LogCapture log;
        const auto lines = [&log]() { return log.warnings().filter(QStringLiteral("invalid-clip")).size(); };
        engine()->start(AutomationClip(), 0.0, QStringLiteral("a"));
        // Another clip key but the same type and reason, so it falls under the line already logged
        // for "a".
        engine()->start(AutomationClip(), 0.0, QStringLiteral("b"));
        QCOMPARE(lines(), 1);
        m_clock.advance(999, 1000000);
        engine()->start(AutomationClip(), 0.0, QStringLiteral("a"));
        QCOMPARE(lines(), 1);
        // Another reason of the same type has its own key.
        engine()->setProjectLoading(true);
        // The clip is empty as well, but while loading the loading reason is the one logged.
        engine()->start(AutomationClip(), 0.0, QStringLiteral("a"));
        engine()->setProjectLoading(false);
        QCOMPARE(log.warnings().filter(QStringLiteral("project-loading")).size(), 1);
        // Now exactly 1000 ms after the first line, which opens the window again. It is counted
        // from the last logged line: the start suppressed at 999 ms did not extend it.
        m_clock.advance(1, 1000000);
        engine()->start(AutomationClip(), 0.0, QStringLiteral("a"));
        QCOMPARE(lines(), 2);
    }

    // A real strip: a hand move of its driven fader overrides it once;
    // back to automation brings the curve back.
    void handMoveOverridesUntilBackToAutomationAll()
    {
        AudioTrack strip;
        // The name has to be set before registering, as it becomes part of the parameter keys,
        // with the space turned into an underscore: "Piano 1" gives Piano_1.
        strip.setName(QStringLiteral("Piano 1"));
        registry()->registerTrack(&strip);
        const QString key = QStringLiteral("/Audio/Piano_1/Volume/Main");
        const auto parameter = registry()->parameter(key);
        QVERIFY(parameter);
        auto *fader = qobject_cast<Slider *>(parameter->target());
        QVERIFY(fader);

        engine()->start(clipOf(key, {point(0, 0.0), point(2, 1.0)}), 0.0, QStringLiteral("k"));
        tickAt(500);
        QVERIFY(qAbs(fader->volume() - 0.25) < 1e-6);
        QVERIFY(!parameter->isManualOverride());

        QSignalSpy state(engine(), &AutomationEngine::manualOverrideStateChanged);
        // The first hand move switches the override on and raises the signal with true. Further
        // moves change the fader but not the state, so the count stays at 1.
        handMove(fader, 0.9);
        QCOMPARE(state.size(), 1);
        QCOMPARE(state.first().first().toBool(), true);
        QVERIFY(engine()->hasManualOverride());
        // The curve would be at 0.5 here, but the fader must keep the 0.9 set by hand.
        tickAt(1000);
        QVERIFY(qAbs(fader->volume() - 0.9) < 1e-6);
        handMove(fader, 0.8);
        QCOMPARE(state.size(), 1);

        // Writes the curve's value at once, without a tick. The clip went on running under the
        // override, so at 1000 ms of a 2 s ramp the fader gets 0.5, not the 0.25 it had when it
        // was overridden.
        engine()->backToAutomationAll();
        QVERIFY(qAbs(fader->volume() - 0.5) < 1e-6);
        QVERIFY(!parameter->isManualOverride());
        QCOMPARE(state.size(), 2);
        QCOMPARE(state.last().first().toBool(), false);
        tickAt(1500);
        QVERIFY(qAbs(fader->volume() - 0.75) < 1e-6);
    }

    // The on button's own toggled, raised by the engine's write, is no hand
    // move: no override comes back and the recorder keeps no point.
    void backToAutomationOfOneKeyIsNoHandMove()
    {
        AudioTrack strip;
        strip.setName(QStringLiteral("Piano 1"));
        registry()->registerTrack(&strip);
        const QString key = QStringLiteral("/Audio/Piano_1/On/Main");
        const auto parameter = registry()->parameter(key);
        QVERIFY(parameter);
        QVERIFY(strip.isOn());

        // The constant 0 switches the strip off already at the start, so the click below turns it
        // on against the curve and counts as a hand move.
        engine()->start(clipOf(key, {point(0, 0.0)}), 0.0, QStringLiteral("k"));
        QVERIFY(!strip.isOn());
        QVERIFY(!parameter->isManualOverride());
        strip.onButton()->click();
        QVERIFY(strip.isOn());
        QVERIFY(parameter->isManualOverride());

        AutomationRecorder *recorder = AutomationRecorder::instance();
        // Started after the click, so a point in the recording could come only from the engine's
        // own write below.
        recorder->startRecording(nullptr, QString());
        QSignalSpy state(engine(), &AutomationEngine::manualOverrideStateChanged);
        engine()->backToAutomation(key);
        QVERIFY(!strip.isOn());
        QVERIFY(!parameter->isManualOverride());
        QVERIFY(!engine()->hasManualOverride());
        QCOMPARE(state.size(), 1);
        QCOMPARE(state.first().first().toBool(), false);
        QVERIFY(recorder->currentClip().curve(key).points.isEmpty());
        recorder->stopRecording();
    }

    // The automation track's player, through the installed services, runs
    // a cell's clip in this engine and hears its end.
    void playerRunsThroughTheEngine()
    {
        AutomationServices::install();
        // A second install() hands back the services already in place, and they are the ones the
        // player finds through its own interface.
        QCOMPARE(AutomationPlayerServices::instance(), static_cast<AutomationPlayerServices *>(AutomationServices::install()));
        AudioTrack strip;
        strip.setName(QStringLiteral("Piano 1"));
        registry()->registerTrack(&strip);
        const QString key = QStringLiteral("/Audio/Piano_1/Volume/Main");
        auto *fader = qobject_cast<Slider *>(registry()->parameter(key)->target());
        QVERIFY(fader);

        // The clip is written to JSON and read back by the player, so this also covers the
        // record's round trip. With a 2 s duration the clip ends by itself at 2000 ms.
        QJsonObject automation = clipOf(key, {point(0, 0.0), point(2, 1.0)}, 2.0).toJson();
        // A point JSON cannot hold is skipped by the record's reader.
        QJsonArray points = automation.value(QStringLiteral("points")).toArray();
        points.append(QStringLiteral("bad"));
        automation.insert(QStringLiteral("points"), points);
        QVariantHash payload;
        payload.insert(QStringLiteral("automation"), automation.toVariantHash());
        payload.insert(QStringLiteral("row"), 0);
        payload.insert(QStringLiteral("column"), 3);

        AutomPlayer player;
        QSignalSpy played(&player, &Player::isPlayed);
        QVERIFY(player.play(payload, false));
        // The running key is the parameter key plus the player's channel, so a replay on the other
        // channel can be told from this run.
        const QString clipKey = key + QStringLiteral("__CHA");
        QCOMPARE(engine()->runningClipKeys(), QStringList{clipKey});
        tickAt(1000);
        QVERIFY(qAbs(fader->volume() - 0.5) < 1e-6);
        player.setAutomationAmount(0.5);
        QCOMPARE(engine()->clipAmount(clipKey), 0.5);
        // The clip's end reaches the player: its channel goes idle.
        tickAt(2000);
        QVERIFY(engine()->runningClipKeys().isEmpty());
        QVERIFY(!player.isChannelPlaying(0));
        QCOMPARE(played.last().at(2).toBool(), false);
        // The services are process-wide, so they are taken out again before the next test.
        AutomationPlayerServices::install(nullptr);
    }

    // GO on a cell hands the player the cell's clip itself: the engine plays
    // its curves; an edit of the cell leaves the running clip as it was, the
    // curve editor's edit reaches it at once, and a replay plays the edit.
    void playerPlaysTheClipItWasHanded()
    {
        AutomationServices::install();
        Target a;
        Target b;
        addTarget(QStringLiteral("/T/A"), &a);
        addTarget(QStringLiteral("/T/B"), &b);
        AutomationClip clip = clipOf(QStringLiteral("/T/B"), {point(0, 1.0), point(2, 0.0)}, 2.0);
        // Set after /T/B, yet the clip's running key below is built from /T/A. The two ramps
        // mirror each other, which shows at a glance if one curve were applied to the other
        // target.
        clip.setCurvePoints(QStringLiteral("/T/A"), {point(0, 0.0), point(2, 1.0)});
        ClipAutom cell;
        cell.setAutomationClip(clip);
        AutomationCurveEditorWidget editor;
        editor.setClip(&cell);
        editor.setCurrentAddress(QStringLiteral("/T/A"));

        AutomPlayer player;
        QVERIFY(player.play(cell.playPayload(), false));
        const AutomationPlayerClip handed = player.channelClip(0);
        const AutomationClip *held = AutomationClipRecord::clipOf(handed);
        QVERIFY(held);
        // The point list shares its data with the cell's list, so handing the clip over did not
        // copy the points.
        QVERIFY(held->curvesByOscAddress.value(QStringLiteral("/T/A"))
                    .points.isSharedWith(cell.automationClip().curvesByOscAddress.value(QStringLiteral("/T/A")).points));
        QCOMPARE(engine()->runningClipKeys(), QStringList{QStringLiteral("/T/A__CHA")});
        tickAt(500);
        QCOMPARE(a.value, 0.25);
        QCOMPARE(b.value, 0.75);

        // Written to the cell alone (as the recorder's end writes it): the
        // running clip and the player's own stay as they were.
        AutomationClip flat = clip;
        // Replaces the ramp by a constant 0.1. If the running clip followed the cell, the next
        // tick would write 0.1 instead of 0.5.
        flat.setCurvePoints(QStringLiteral("/T/A"), {point(0, 0.1)});
        cell.setAutomationClip(flat);
        tickAt(1000);
        QCOMPARE(a.value, 0.5);
        QCOMPARE(held->curve(QStringLiteral("/T/A")).points, clip.curve(QStringLiteral("/T/A")).points);

        // The curve editor's edit goes to the running clip.
        QCOMPARE(editor.addOrReplacePoint(1.5, 0.9, true), 0);
        // The tick falls exactly on the edited point, so A gets its 0.9, where the old ramp would
        // have given 0.75. B's curve is untouched: 1 - 1.5/2 = 0.25.
        tickAt(1500);
        QCOMPARE(a.value, 0.9);
        QCOMPARE(b.value, 0.25);

        player.stop();
        QVERIFY(engine()->runningClipKeys().isEmpty());
        QVERIFY(!player.isChannelPlaying(0));
        // The replay plays what the cell holds now, on B.
        QVERIFY(player.play(cell.playPayload(), false));
        QCOMPARE(engine()->runningClipKeys(), QStringList{QStringLiteral("/T/A__CHB")});
        // The replay began at 1500 ms, so this is 0.75 s into the clip. A lies half way between
        // the cell's 0.1 at 0 s and the edited 0.9 at 1.5 s, which is 0.5; B is at 1 - 0.75/2 =
        // 0.625.
        tickAt(2250);
        QCOMPARE(a.value, 0.5);
        QCOMPARE(b.value, 0.625);
        AutomationPlayerServices::install(nullptr);
    }

    // Qt Test runs the slots in the order they are declared, so a new test has to go above this
    // one.
    void shutdownSilencesEverything()
    {
        // Last: the engine stays shut down for the process.
        Target target;
        addTarget(QStringLiteral("/T/A"), &target);
        engine()->start(clipOf(QStringLiteral("/T/A"), {point(0, 0.5)}), 0.0, QStringLiteral("k"));
        QSignalSpy stopped(engine(), &AutomationEngine::clipStopped);
        engine()->shutdown();
        // Unlike stopAll() or loading, shutdown drops the running clip without raising
        // clipStopped.
        QCOMPARE(stopped.size(), 0);
        QVERIFY(engine()->runningClipKeys().isEmpty());
        // The same clip on the same registered target was accepted before; after the shutdown
        // start() has no effect.
        engine()->start(clipOf(QStringLiteral("/T/A"), {point(0, 0.5)}), 0.0, QStringLiteral("k"));
        QVERIFY(engine()->runningClipKeys().isEmpty());
        engine()->stopAll();
        QCOMPARE(stopped.size(), 0);
    }
};

ORV_TEST_MAIN(TestAutomationEngine)
#include "tst_automationengine.moc"
