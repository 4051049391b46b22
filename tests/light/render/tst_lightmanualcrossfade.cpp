/*
 * Runs the light engine's manual crossfade, where an In and an Out fader carry the stage from a
 * playing cue to a waiting one, and checks the resulting fades, states, released clips and DMX
 * bytes. Most tests load the patch, start the outgoing clip and render it, so that its fades have
 * a rendered value to start from, then register the incoming clip and set the target row before
 * moving a fader. Nothing waits for real time: a fader position counts as that share of the
 * longest manual fade, and render() turns it into values that the assertions read back.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "RenderRig.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/strips/LightPlayer.h"
#include "lightwindows/strips/LightTrack.h"

#include <QScopeGuard>
#include <QSignalSpy>

using namespace Orvalis::Light;

namespace {

// A light track that records what the crossfade asks of it.
class RecordingTrack : public LightTrack
{
public:
    // Fader calls and freezes share one list, so a test can check their order as well as their
    // values. Numbers are written without trailing zeros: 0.25 becomes "in 0.25" and zero becomes
    // "out 0".
    QStringList calls;
    void manualFadeIn(double value) override { calls << QStringLiteral("in %1").arg(value); }
    void manualFadeOut(double value) override { calls << QStringLiteral("out %1").arg(value); }
    // Like the two fader overrides, this replaces the base behaviour and doesn't call it, so the
    // freeze is recorded but no clip is touched.
    void freezeClipsForManualCrossfade() override { calls << QStringLiteral("freeze"); }
};

// These ids are the part before "::" in cue keys such as "w1::Dimmer". Cues and fades use the
// joined key, while the state lookups take the id and the parameter name separately.
const QString W1 = QStringLiteral("w1");
const QString W2 = QStringLiteral("w2");

// Track 0 plays "old" (w1 Dimmer 0.8, Pan 0.5, Tilt 0.3) over "under" on
// track 1 (w1 Pan 0.2); "new" waits on track 0 for the next stroke.
struct Stage
{
    // The engine is handed the patch by address, so the patch is declared ahead of it and
    // destroyed after it.
    LightPatch patch;
    LightRenderEngine engine;
    RecordingTrack track0;
    RecordingTrack track1;

    // Leaves the engine armed at zero with a stroke ready to start: the old clip is already
    // rendered and the new one is only registered. The next fader value above zero starts the
    // stroke, unless the launch is cancelled.
    Stage()
    {
        fillRig(patch);
        track0.setIndex(0);
        track1.setIndex(1);
        engine.setPatch(&patch);
        engine.setLightTracks({&track0, &track1});
        engine.publishClipState(playingClip(QStringLiteral("under"), 1, engine.nextPlayOrder(),
                                            {{QStringLiteral("w1::Pan"), 0.2}}));
        LightClipState old = playingClip(QStringLiteral("old"), 0, engine.nextPlayOrder(),
                                         {{QStringLiteral("w1::Dimmer"), 0.8},
                                          {QStringLiteral("w1::Pan"), 0.5},
                                          {QStringLiteral("w1::Tilt"), 0.3}});
        old.fadeOutMs = 2000;
        engine.publishClipState(old);
        // The outgoing fades start from rendered values, so this render has to come before the
        // first fader move. It is what gives the old dimmer the 0.8 its fade starts from.
        engine.render();
        // The Tilt of 0.3 equals what the old clip already shows, so the tests can check that a
        // key which doesn't change gets no fade on either side.
        LightClipState incoming = playingClip(QStringLiteral("new"), 0, engine.nextPlayOrder(),
                                              {{QStringLiteral("w2::Dimmer"), 1.0}, {QStringLiteral("w1::Tilt"), 0.3}});
        incoming.fadeInMs = 3000;
        // Registered rather than published: the clip is known to the engine but adds nothing to
        // the stage until the stroke starts.
        engine.registerManualClip(incoming);
        ManualCrossfadeTarget target;
        target.row = 4;
        target.hasAnyClip = true;
        auto cells = QSharedPointer<QMap<int, ManualCellTarget>>::create();
        // The first number repeats the target's row. PlayNewClip on track 0 makes the old clip
        // outgoing, while EmptyKeepCurrent on track 1 leaves "under" playing, so it can serve as
        // the value beneath.
        cells->insert(0, ManualCellTarget{4, 0, 0, QStringLiteral("new"), ManualCellAction::PlayNewClip});
        cells->insert(1, ManualCellTarget{4, 1, 1, QString(), ManualCellAction::EmptyKeepCurrent});
        target.cells = cells;
        engine.setManualTarget(target);
        // Drops whatever the setup wrote to track 0, so that calls.first() in a test is the first
        // call of the stroke.
        track0.calls.clear();
    }
    // Manual fades are stored under "clip/fixture::parameter", for example "old/w1::Pan". A
    // missing entry comes back as a default fade and not as an error, so tests for absence use
    // contains() on the map instead.
    const LightAutoFade fade(const QString &clip, const QString &key) const
    {
        return engine.manualFades().value(clip + QLatin1Char('/') + key);
    }
};

// Joins state and mode into one string such as "RunningUp/Manual", so a failed comparison shows
// both. The state indexes the array directly, so the names must stay in the order of the engine's
// enum and cover all its values.
QString stateOf(const LightRenderEngine &engine)
{
    static const char *const names[] = {"ArmedAtZero", "RunningUp", "FinishedAtOne", "ReturningToZero"};
    return QStringLiteral("%1/%2").arg(QLatin1String(names[engine.crossfadeState()]),
                                      engine.crossfadeMode() == 1 ? QStringLiteral("Manual") : QStringLiteral("Auto"));
}

} // namespace

// Each test builds its own engine, so no stroke carries over from one to the next. A slot ending
// in "_data" supplies the rows that the slot of the same name reads with QFETCH.
class TestLightManualCrossfade : public QObject
{
    Q_OBJECT
private slots:
    // Moves the In fader alone and checks which keys receive a fade and from where to where. Then
    // it moves Out to a different position, to show that each fader drives its own side of the
    // crossfade.
    void strokeStartClassifiesAndFades()
    {
        Stage stage;
        stage.engine.setManualCrossfadeInPosition(0.3);
        QCOMPARE(stateOf(stage.engine), QStringLiteral("RunningUp/Manual"));
        QCOMPARE(stage.engine.lastProgress(), 0.3);
        QVERIFY(stage.engine.isStrokeStarted());
        QCOMPARE(stage.engine.outgoingClipIds(), QSet<QString>{QStringLiteral("old")});
        QCOMPARE(stage.track0.calls.first(), QStringLiteral("in 0.3"));
        // The fader value must be the first thing the track hears. The freeze only has to occur
        // somewhere in the stroke start, so its position isn't checked.
        QVERIFY(stage.track0.calls.contains(QStringLiteral("freeze")));

        // Outgoing: the dimmer fades from its rendered value to 0 and Pan to
        // the value underneath; Tilt, which the incoming clip holds at the
        // same value, gets no fade.
        const LightAutoFade dimmer = stage.fade(QStringLiteral("old"), QStringLiteral("w1::Dimmer"));
        QCOMPARE(dimmer.startValue, 0.8);
        QCOMPARE(dimmer.targetValue, 0.0);
        QCOMPARE(dimmer.durationMs, qint64(2000));
        QCOMPARE(dimmer.fadeOutMs, 2000);
        QCOMPARE(dimmer.takeoverProgress, 0.0);
        const LightAutoFade pan = stage.fade(QStringLiteral("old"), QStringLiteral("w1::Pan"));
        QCOMPARE(pan.startValue, 0.5);
        QVERIFY(std::abs(pan.targetValue - 0.2) < 1e-9);
        QVERIFY(!stage.engine.manualFades().contains(QStringLiteral("old/w1::Tilt")));
        // Incoming: only the keys that differ from what is rendered.
        const LightAutoFade in = stage.fade(QStringLiteral("new"), QStringLiteral("w2::Dimmer"));
        QCOMPARE(in.startValue, 0.0);
        QCOMPARE(in.targetValue, 1.0);
        QCOMPARE(in.durationMs, qint64(3000));
        QCOMPARE(in.fadeInMs, 3000);
        QVERIFY(!stage.engine.manualFades().contains(QStringLiteral("new/w1::Tilt")));
        // Slider-driven transitions follow the faders on track 0.
        QCOMPARE(stage.engine.ltpTransitionValue(0, W1, QStringLiteral("Dimmer"), 0.5), 0.4);

        // The cycle drives the outgoing clip by Out and the incoming one by In,
        // over the longest manual fade (3000 ms): Out 0.5 is 75 % of the
        // dimmer's 2000 ms. The track's remembered dimmer follows one cycle
        // later.
        stage.engine.setManualCrossfadeOutPosition(0.5);
        // Elapsed time for Out is 0.5 of 3000 ms, which is 1500 ms, or 75 % of the 2000 ms fade:
        // 0.8 falls to 0.2. In stands at 0.3, so the new dimmer is at 0.3. The second render is
        // needed for the remembered dimmer to catch up.
        stage.engine.render();
        stage.engine.render();
        QVERIFY(std::abs(stage.engine.mergedValues().value(W1, QStringLiteral("Dimmer")) - 0.2) < 1e-9);
        QVERIFY(std::abs(stage.engine.mergedValues().value(W2, QStringLiteral("Dimmer")) - 0.3) < 1e-9);
        // The three fades are the old clip's Dimmer and Pan and the new clip's Dimmer. A Tilt fade
        // on either clip would raise the count.
        QCOMPARE(stage.engine.activeFadeCount(), 3);
    }

    // Each row is a walk through the states, with one expected state and one expected progress for
    // each step. The three lists must have the same length, because the test indexes them
    // together.
    void stateMachine_data()
    {
        QTest::addColumn<QStringList>("steps"); // "in 0.3", "out 1", "both 0"
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QList<double>>("progress");

        // In reaching 1 doesn't end the stroke; Out reaching 1 does. When Out drops to 0.95 the
        // state becomes ReturningToZero but progress stays at 1, and the engine arms again once
        // both faders are at 0.
        QTest::newRow("full stroke")
            << QStringList{"in 0.3", "out 0.3", "in 1", "out 1", "out 0.95", "both 0"}
            << QStringList{"RunningUp/Manual", "RunningUp/Manual", "RunningUp/Manual", "FinishedAtOne/Auto",
                           "ReturningToZero/Auto", "ArmedAtZero/Auto"}
            << QList<double>{0.3, 0.3, 1.0, 1.0, 1.0, 0.0};
        // Moving back before the top neither ends the stroke nor starts another: at 0.2 the state
        // is still RunningUp, and progress simply follows the faders down and up.
        QTest::newRow("down and up again is one stroke")
            << QStringList{"both 0.6", "both 0.2", "both 0.7"}
            << QStringList{"RunningUp/Manual", "RunningUp/Manual", "RunningUp/Manual"}
            << QList<double>{0.6, 0.2, 0.7};
        QTest::newRow("zero while armed does nothing")
            << QStringList{"in 0", "out 0"} << QStringList{"ArmedAtZero/Auto", "ArmedAtZero/Auto"}
            << QList<double>{0.0, 0.0};
        // NaN counts as 0, so the engine stays armed, and 7 counts as 1. The second step also
        // shows that Out can go from armed straight to FinishedAtOne in one move, with In still at
        // 0.
        QTest::newRow("values out of range are clamped")
            << QStringList{"in nan", "out 7"} << QStringList{"ArmedAtZero/Auto", "FinishedAtOne/Auto"}
            << QList<double>{0.0, 1.0};
    }
    void stateMachine()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, states);
        QFETCH(QList<double>, progress);
        Stage stage;
        // A step is split into fader name and value, and any name other than "in" or "out" moves
        // both faders together. State and progress are compared after every step, so a wrong
        // intermediate state fails even if the last one is right.
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QStringList parts = steps.at(i).split(QLatin1Char(' '));
            const double value = parts.at(1) == QLatin1String("nan") ? std::nan("") : parts.at(1).toDouble();
            if (parts.at(0) == QLatin1String("in"))
                stage.engine.setManualCrossfadeInPosition(value);
            else if (parts.at(0) == QLatin1String("out"))
                stage.engine.setManualCrossfadeOutPosition(value);
            else
                stage.engine.setManualCrossfadePosition(value);
            QCOMPARE(stateOf(stage.engine), states.at(i));
            QCOMPARE(stage.engine.lastProgress(), progress.at(i));
        }
    }

    // Covers what the top of the stroke removes and what it leaves for the reset: outgoing clips
    // and marked tracks go at once, while an unfinished incoming fade stays until both faders are
    // back at zero.
    void endpointReleasesOutgoingAndMarkedTracks()
    {
        Stage stage;
        // The target would keep track 1 as it is. Marking the track beforehand is what puts
        // "under" among the outgoing clips next to "old".
        stage.engine.markTrackForCleanup(1);
        QSignalSpy released(&stage.engine, &LightRenderEngine::clipReleased);
        stage.engine.setManualCrossfadeInPosition(0.5);
        QCOMPARE(stage.engine.outgoingClipIds(), QSet<QString>({QStringLiteral("old"), QStringLiteral("under")}));
        stage.engine.setManualCrossfadeOutPosition(1.0);
        QCOMPARE(stateOf(stage.engine), QStringLiteral("FinishedAtOne/Auto"));
        QStringList ids;
        for (const QList<QVariant> &args : std::as_const(released))
            ids << args.at(0).toString();
        // Sorting keeps the order of the release signals out of the check; how often each clip is
        // released still counts.
        ids.sort();
        // "under" goes as an outgoing clip, then again with its marked track.
        QCOMPARE(ids, QStringList({"old", "under", "under"}));
        // The endpoint must also clear its own bookkeeping: no outgoing ids, no tracks waiting for
        // release and no remembered values on the marked track, so that none of it reaches the
        // next stroke.
        QVERIFY(stage.engine.outgoingClipIds().isEmpty());
        QVERIFY(stage.engine.tracksToRelease().isEmpty());
        QVERIFY(stage.engine.trackLtpValues().value(1).isEmpty());
        // Incoming fades that are not finished stay until the reset.
        QVERIFY(stage.engine.manualFades().contains(QStringLiteral("new/w2::Dimmer")));
        // Out first leaves the top, and then both faders go to zero. That return is the reset
        // which drops the remaining fades and clears the stroke flag.
        stage.engine.setManualCrossfadeOutPosition(0.5);
        stage.engine.setManualCrossfadePosition(0.0);
        QCOMPARE(stateOf(stage.engine), QStringLiteral("ArmedAtZero/Auto"));
        QVERIFY(stage.engine.manualFades().isEmpty());
        QVERIFY(!stage.engine.isStrokeStarted());
    }

    // A mark on a track outweighs the target: "new" is the clip to be launched on track 0, yet it
    // is classed as outgoing because its track is to be stopped.
    void stopTrackClipIsForcedOutgoing()
    {
        Stage stage;
        stage.engine.markTrackForCleanup(0);
        // The capture is opened after the setup and before the fader move, so the message it finds
        // comes from the stroke start.
        LogCapture capture;
        stage.engine.setManualCrossfadeInPosition(0.2);
        QVERIFY(stage.engine.outgoingClipIds().contains(QStringLiteral("new")));
        QVERIFY(capture.lines(QtInfoMsg).contains(
            QStringLiteral("[ManualStopClassify] force outgoing for stop-track clip clip= \"new\" track= 0")));
    }

    // Two conditions keep a fader move from launching, a cancelled launch and a stroke that has
    // already started. The log line shows which of them stopped it, and a stopped launch must not
    // request a render.
    void cancelledAndDuplicateLaunches()
    {
        Stage stage;
        stage.engine.cancelManualLaunch();
        LogCapture capture;
        stage.engine.setManualCrossfadeInPosition(0.5);
        QCOMPARE(stateOf(stage.engine), QStringLiteral("ArmedAtZero/Auto"));
        QVERIFY(!stage.engine.isRenderPending());
        QVERIFY(capture.lines(QtInfoMsg).contains(QStringLiteral("[ManualCrossfade] launch cancelled, staying ArmedAtZero")));

        // A started stroke, then a cancel: the stroke flag is tested first.
        stage.engine.clearLaunchCancelled();
        stage.engine.setManualCrossfadeInPosition(0.6);
        QCOMPARE(stateOf(stage.engine), QStringLiteral("RunningUp/Manual"));
        // Rendering here uses up the request made by the 0.6 step. Without it the later check that
        // no render is pending couldn't tell an old request from a new one.
        stage.engine.render();
        stage.engine.cancelManualLaunch();
        capture.clear();
        // Both conditions hold now, a started stroke and a cancelled launch. The critical line
        // about the duplicate GO proves which one is tested first.
        stage.engine.setManualCrossfadeInPosition(0.7);
        QCOMPARE(capture.lines(QtCriticalMsg), QStringList{"[ManualCrossfade] BLOCKED duplicate GO on same stroke"});
        QVERIFY(!stage.engine.isRenderPending());
        // The two conditions are lifted separately: the reset ends the stroke and the clear
        // removes the cancel. With both gone, 0.8 starts a new stroke.
        stage.engine.resetManualCrossfade();
        stage.engine.clearLaunchCancelled();
        stage.engine.setManualCrossfadeInPosition(0.8);
        QCOMPARE(stateOf(stage.engine), QStringLiteral("RunningUp/Manual"));
    }

    // Faders are passed on to the tracks even when the launch is cancelled. Each step writes both
    // values, so moving In to 0.25 also sends Out as 0, and moving Out to 0.75 repeats In.
    void everyStepWritesBothFadersToEveryTrack()
    {
        Stage stage;
        stage.engine.cancelManualLaunch();
        // The setup clears the record of track 0 but not of track 1, so it's done here before an
        // exact list is compared.
        stage.track1.calls.clear();
        stage.engine.setManualCrossfadeInPosition(0.25);
        stage.engine.setManualCrossfadeOutPosition(0.75);
        QCOMPARE(stage.track1.calls, QStringList({"in 0.25", "out 0", "in 0.25", "out 0.75"}));
    }

    // The outgoing cue's pan fades to what another cue holds, with both
    // cues played by real players, whose keys are lower case ("w1::pan").
    void outgoingFadesToWhatAPlayedCueHolds()
    {
        // This test builds its own engine instead of using Stage, because the clips have to come
        // from LightPlayer::play() and not from published clip states.
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        RecordingTrack track0;
        RecordingTrack track1;
        track0.setIndex(0);
        track1.setIndex(1);
        engine.setPatch(&patch);
        engine.setLightTracks({&track0, &track1});
        LightPlayer under;
        LightPlayer old;
        // Each player gets its engine and track before it plays: "under" goes to track 1 and "old"
        // to track 0, the same layering as in Stage.
        for (auto [player, index] : {std::pair{&under, 1}, std::pair{&old, 0}}) {
            player->setRenderEngine(&engine);
            player->setTrackIndex(index);
        }
        auto cue = [](const QString &id, const QVariantMap &values) {
            return QVariantHash{{"ID", id}, {"lightCue", values}, {"lightFadeOutMs", 2000}};
        };
        under.play(cue("under", {{"w1::Pan", 0.2}, {"w1::Tilt", 0.6}}), false);
        old.play(cue("old", {{"w1::Pan", 0.5}, {"w1::Tilt", 0.6}, {"w1::Dimmer", 0.8}}), false);
        engine.render();
        // Confirms that "old" covers "under" before the stroke. The capitalised name finds the
        // value here, although the fades below are stored under lower-case keys.
        QCOMPARE(engine.mergedValues().value(W1, QStringLiteral("Pan")), 0.5);

        ManualCrossfadeTarget target;
        target.row = 4;
        target.hasAnyClip = true;
        auto cells = QSharedPointer<QMap<int, ManualCellTarget>>::create();
        // No clip called "new" is ever registered in this test. The outgoing side is worked out
        // from the target's cells alone, and the only fades are those of the old cue.
        cells->insert(0, ManualCellTarget{4, 0, 0, QStringLiteral("new"), ManualCellAction::PlayNewClip});
        cells->insert(1, ManualCellTarget{4, 1, 1, QString(), ManualCellAction::EmptyKeepCurrent});
        target.cells = cells;
        engine.setManualTarget(target);
        engine.setManualCrossfadeInPosition(0.3);
        QCOMPARE(engine.outgoingClipIds(), QSet<QString>{QStringLiteral("old")});

        const LightAutoFade pan = engine.manualFades().value(QStringLiteral("old/w1::pan"));
        QCOMPARE(pan.startValue, 0.5);
        QVERIFY2(std::abs(pan.targetValue - 0.2) < 1e-9, qPrintable(QString::number(pan.targetValue)));
        QCOMPARE(pan.durationMs, qint64(2000));
        // Tilt is the same beneath: nothing to fade.
        QVERIFY(!engine.manualFades().contains(QStringLiteral("old/w1::tilt")));

        engine.setManualCrossfadeOutPosition(0.5);
        // With no incoming fade the longest one is 2000 ms, so Out at 0.5 is half of the pan fade:
        // 0.5 + (0.2 - 0.5) * 0.5 = 0.35.
        engine.render();
        QVERIFY(std::abs(engine.mergedValues().value(W1, QStringLiteral("Pan")) - 0.35) < 1e-9);
        // At the endpoint the outgoing cue is gone and pan is on what stays.
        engine.setManualCrossfadeOutPosition(1.0);
        engine.render();
        QVERIFY2(std::abs(engine.mergedValues().value(W1, QStringLiteral("Pan")) - 0.2) < 1e-9,
                 qPrintable(QString::number(engine.mergedValues().value(W1, QStringLiteral("Pan")))));
        QCOMPARE(engine.mergedValues().value(W1, QStringLiteral("Tilt")), 0.6);
    }

    // The GO of a stroke registers the incoming cue before the first fader
    // value reaches the engine, and the window renders the GO at once: the
    // cue shows nothing of itself until the stroke starts, then follows the
    // fader from its first step.
    void incomingCueFollowsTheFaderFromTheFirstStep_data()
    {
        // Zero, one and two renders before the first step must all give the same result, so the
        // incoming fade can't depend on whether the engine ran in between.
        QTest::addColumn<int>("rendersBeforeTheStep");
        QTest::newRow("no render between") << 0;
        QTest::newRow("the GO rendered at once") << 1;
        QTest::newRow("two renders") << 2;
    }
    void incomingCueFollowsTheFaderFromTheFirstStep()
    {
        QFETCH(int, rendersBeforeTheStep);
        Stage stage;
        // Pan is read from the stage instead of being written as a number, because the check is
        // only that the waiting cue doesn't change it.
        const double w1Pan = stage.engine.mergedValues().value(W1, QStringLiteral("Pan"));
        for (int i = 0; i < rendersBeforeTheStep; ++i) {
            stage.engine.renderNow();
            // A merged value of -1 means that nothing supplies this key, which differs from a
            // dimmer at 0. The track's remembered values are checked too, since a level of 1.0
            // left there could become the start of the fade.
            QCOMPARE(stage.engine.mergedValues().value(W2, QStringLiteral("Dimmer")), -1.0);
            QCOMPARE(stage.engine.mergedValues().value(W1, QStringLiteral("Dimmer")), 0.8);
            QCOMPARE(stage.engine.mergedValues().value(W1, QStringLiteral("Pan")), w1Pan);
            QVERIFY(!stage.engine.trackLtpValues().value(0).contains(CueKey(W2, QStringLiteral("Dimmer"))));
        }
        stage.engine.setManualCrossfadePosition(0.05);
        QCOMPARE(stage.fade(QStringLiteral("new"), QStringLiteral("w2::Dimmer")).startValue, 0.0);
        stage.engine.render();
        // The longest fade is the incoming one: 5 % of it.
        QVERIFY2(std::abs(stage.engine.mergedValues().value(W2, QStringLiteral("Dimmer")) - 0.05) < 1e-9,
                 qPrintable(QString::number(stage.engine.mergedValues().value(W2, QStringLiteral("Dimmer")))));
        // Both faders at 0.5 of the 3000 ms fade give half of the dimmer's way from 0 to 1.
        stage.engine.setManualCrossfadePosition(0.5);
        stage.engine.render();
        QVERIFY(std::abs(stage.engine.mergedValues().value(W2, QStringLiteral("Dimmer")) - 0.5) < 1e-9);
    }

    // A stroke from a cue at full to one at half on the same wash, with or
    // without a position in either cue, on one track or two: the dimmer
    // follows the fader down without a step back, a position both cues hold
    // (pan 0.2 = 51/51, tilt 0.7 = 179) never moves, and once the faders are
    // at the top the stage holds the incoming cue's levels, not those of the
    // last step below the top.
    void strokeEndsOnTheIncomingCue_data()
    {
        // The two times decide which side ends first. With 200 and 3000 ms the outgoing fade is
        // over at about 7 % of the stroke, and with 1500 and 1000 ms the incoming one is over at
        // about 67 %.
        QTest::addColumn<int>("fadeOutMs");
        QTest::addColumn<int>("fadeInMs");
        QTest::addColumn<QList<double>>("old"); // dimmer, pan, tilt; -1 for none
        QTest::addColumn<QList<double>>("next");
        QTest::addColumn<int>("nextTrack");
        const QList<double> full{1.0, 0.2, 0.7};
        const QList<double> half{0.5, 0.2, 0.7};
        for (int track : {0, 1}) {
            const QString on = track ? QStringLiteral(", other track") : QString();
            QTest::newRow(qPrintable("out shorter" + on)) << 1000 << 1500 << full << half << track;
            QTest::newRow(qPrintable("out much shorter" + on)) << 200 << 3000 << full << half << track;
            QTest::newRow(qPrintable("out longer" + on)) << 1500 << 1000 << full << half << track;
            QTest::newRow(qPrintable("same times" + on)) << 1000 << 1000 << full << half << track;
            QTest::newRow(qPrintable("head moves" + on))
                << 1000 << 1500 << QList<double>{1.0, 0.5, 0.3} << half << track;
            QTest::newRow(qPrintable("next without position" + on))
                << 1000 << 1500 << full << QList<double>{0.5, -1, -1} << track;
            QTest::newRow(qPrintable("old without position" + on))
                << 1000 << 1500 << QList<double>{1.0, -1, -1} << half << track;
        }
    }
    void strokeEndsOnTheIncomingCue()
    {
        QFETCH(int, fadeOutMs);
        QFETCH(int, fadeInMs);
        QFETCH(QList<double>, old);
        QFETCH(QList<double>, next);
        QFETCH(int, nextTrack);
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        RecordingTrack track0;
        RecordingTrack track1;
        track0.setIndex(0);
        track1.setIndex(1);
        engine.setPatch(&patch);
        engine.setLightTracks({&track0, &track1});
        // A level of -1 leaves the key out of the cue altogether, so the cue doesn't control that
        // parameter; a 0 would be a real value.
        auto values = [](const QList<double> &levels) {
            QHash<QString, double> cue;
            const QStringList keys{QStringLiteral("w1::Dimmer"), QStringLiteral("w1::Pan"), QStringLiteral("w1::Tilt")};
            for (int i = 0; i < 3; ++i) {
                if (levels.at(i) >= 0)
                    cue.insert(keys.at(i), levels.at(i));
            }
            return cue;
        };
        LightClipState outgoing = playingClip(QStringLiteral("old"), 0, engine.nextPlayOrder(), values(old));
        outgoing.fadeOutMs = fadeOutMs;
        engine.publishClipState(outgoing);
        engine.render();
        LightClipState incoming = playingClip(QStringLiteral("new"), nextTrack, engine.nextPlayOrder(), values(next));
        incoming.fadeInMs = fadeInMs;
        engine.registerManualClip(incoming);
        ManualCrossfadeTarget target;
        target.row = 1;
        target.hasAnyClip = true;
        auto cells = QSharedPointer<QMap<int, ManualCellTarget>>::create();
        // With the new clip on the other track, track 0 gets StopTrack and not a new clip, so the
        // old clip still has to leave the stage.
        const bool sameTrack = nextTrack == 0;
        cells->insert(0, ManualCellTarget{1, 0, 0, sameTrack ? QStringLiteral("new") : QString(),
                                          sameTrack ? ManualCellAction::PlayNewClip : ManualCellAction::StopTrack});
        if (!sameTrack)
            cells->insert(1, ManualCellTarget{1, 1, 1, QStringLiteral("new"), ManualCellAction::PlayNewClip});
        target.cells = cells;
        engine.setManualTarget(target);

        // Compares pan and tilt and skips the dimmer. Where one cue has no position the lists
        // differ, so those rows check the position only at the end of the stroke.
        const bool heldPosition = old.mid(1) == next.mid(1);
        QString seen;
        int lastDimmer = 255;
        for (int step = 1; step <= 100; ++step) {
            engine.setManualCrossfadePosition(step / 100.0);
            engine.render();
            // The four bytes are dimmer, coarse pan, fine pan and tilt. Every frame is appended to
            // the text, so a failure prints the whole path up to the bad step.
            const QByteArray frame = engine.frame(1).data.left(4);
            seen += QLatin1Char(' ') + QString::fromLatin1(frame.toHex());
            const int dimmer = quint8(frame.at(0));
            // The dimmer may stand still or fall, but not rise, and it may not go below 128, which
            // is the incoming 0.5 rounded up from 127.5. A dip under the target followed by a
            // recovery would fail here.
            QVERIFY2(dimmer <= lastDimmer && dimmer >= 128, qPrintable(seen));
            lastDimmer = dimmer;
            if (heldPosition)
                QVERIFY2(frame.mid(1) == QByteArray("\x33\x33\xb3", 3), qPrintable(seen));
        }
        QCOMPARE(stateOf(engine), QStringLiteral("FinishedAtOne/Auto"));
        QCOMPARE(engine.frame(1).data.left(4), QByteArray("\x80\x33\x33\xb3", 4));
        // The step to 1.0 has finished the stroke, so one more render proves that the levels stay
        // put once the outgoing clip is no longer fading.
        engine.render();
        QCOMPARE(engine.frame(1).data.left(4), QByteArray("\x80\x33\x33\xb3", 4));
    }

    // A moving head (16-bit pan, 8-bit tilt) changes position in a stroke
    // whose outgoing cue fades out faster than the incoming one fades in:
    // the outgoing fades end at 2/3 of the stroke, the outgoing position
    // fading towards what lies beneath (nothing: 0). In no render does the
    // head leave the way from its old position to the new one, in the DMX
    // frame, the merged values or the rendered ones.
    void headNeverSwingsOffTheWay_data()
    {
        QTest::addColumn<QString>("how"); // how the cues are played and timed
        QTest::addColumn<QList<double>>("old"); // dimmer, pan, tilt; -1 for none
        QTest::addColumn<int>("nextTrack");
        QTest::addColumn<QList<double>>("steps");
        QTest::addColumn<QString>("faders"); // "both", or "in out" / "out in" with a render after each
        QList<double> even;
        for (int step = 1; step <= 100; ++step)
            even << step / 100.0;
        // These steps crowd around the moment when the outgoing fades end. Of 3000 ms, 0.66 is
        // 1980 ms and just before the end at 2000 ms, while 0.667 is 2001 ms and just past it.
        const QList<double> uneven{0.1, 0.33, 0.5, 0.66, 0.667, 0.67, 0.7, 0.9, 1.0};
        const QList<double> moves{1.0, 0.5, 0.3};
        const QList<double> held{1.0, 0.2, 0.7};
        const QList<double> fromHome{1.0, 0.0, 0.0};
        const QList<double> onlyPosition{-1, 0.5, 0.3};
        for (int track : {0, 1}) {
            const QString on = track ? QStringLiteral(", other track") : QString();
            // Each entry reaches the crossfade by a different path, whether in the source of the
            // cue, its fade times or its track. All of them must keep the head between the same
            // two positions.
            for (const char *how : {"clip times", "per key", "players", "palette", "out delayed", "GO rendered",
                                    "old on track 1"}) {
                const QString row = QLatin1String(how) + on;
                QTest::newRow(qPrintable(row + ", moves")) << how << moves << track << even << "both";
                QTest::newRow(qPrintable(row + ", moves, uneven steps")) << how << moves << track << uneven << "both";
                QTest::newRow(qPrintable(row + ", held")) << how << held << track << even << "both";
                QTest::newRow(qPrintable(row + ", from home")) << how << fromHome << track << uneven << "both";
                QTest::newRow(qPrintable(row + ", only position")) << how << onlyPosition << track << even << "both";
            }
            QTest::newRow(qPrintable("in then out" + on)) << "clip times" << moves << track << even << "in out";
            QTest::newRow(qPrintable("out then in" + on)) << "clip times" << moves << track << even << "out in";
        }
    }
    void headNeverSwingsOffTheWay()
    {
        QFETCH(QString, how);
        QFETCH(QList<double>, old);
        QFETCH(int, nextTrack);
        QFETCH(QList<double>, steps);
        QFETCH(QString, faders);
        const QList<double> next{0.5, 0.2, 0.7};
        const int fadeOutMs = 2000;
        const int fadeInMs = 3000;
        const bool perKey = how == QLatin1String("per key");
        // Same or other track is judged against this index: with the old clip on track 1, a next
        // track of 1 is the same track and 0 is the other one.
        const int oldTrack = how == QLatin1String("old on track 1") ? 1 : 0;
        LightPatch patch;
        fillRig(patch);
        LightPaletteManager palettes;
        LightRenderEngine engine;
        engine.setPaletteManager(&palettes);
        RecordingTrack track0;
        RecordingTrack track1;
        track0.setIndex(0);
        track1.setIndex(1);
        engine.setPatch(&patch);
        engine.setLightTracks({&track0, &track1});
        const QStringList keys{QStringLiteral("w1::Dimmer"), QStringLiteral("w1::Pan"), QStringLiteral("w1::Tilt")};
        // Builds either side of the crossfade; "in" selects whether the time goes to the fade-in
        // or the fade-out fields.
        auto clip = [&](const QString &id, int track, const QList<double> &levels, bool in, int ms) {
            QHash<QString, double> cue;
            for (int i = 0; i < 3; ++i) {
                if (levels.at(i) >= 0)
                    cue.insert(keys.at(i), levels.at(i));
            }
            LightClipState state = playingClip(id, track, engine.nextPlayOrder(), cue);
            // Per key: the clip's time on the dimmer, the cue's own on pan and tilt.
            (in ? state.fadeInMs : state.fadeOutMs) = perKey ? 3000 : ms;
            // In this case the clip's own time is 3000 ms on both sides, so the outgoing position
            // still ends at 2000 ms while its dimmer runs for the whole stroke.
            for (int i = 1; perKey && i < 3; ++i) {
                (in ? state.hasCustomFadeIn : state.hasCustomFadeOut).insert(keys.at(i), true);
                (in ? state.fadeInByKey : state.fadeOutByKey).insert(keys.at(i), ms);
            }
            // A delay of 1000 ms and a fade of 1000 ms end at the same 2000 ms as the plain fade,
            // but the whole movement is squeezed into the second half.
            if (!in && how == QLatin1String("out delayed")) {
                state.fadeOutMs = ms / 2;
                state.delayOutMs = ms / 2;
            }
            return state;
        };
        bool manual = false;
        // The query is shared by all players and captures a local variable by reference. It
        // answers false while the old cue is started and true from just before the new one.
        LightPlayer::setManualCrossfadeQuery([&manual] { return manual; });
        // Clears the shared query on every way out, including an early return from a failed check,
        // so no later player calls a lambda whose variable is gone.
        const auto forget = qScopeGuard([] { LightPlayer::setManualCrossfadeQuery({}); });
        LightPlayer players[2];
        for (int i = 0; i < 2; ++i) {
            players[i].setRenderEngine(&engine);
            players[i].setTrackIndex(i);
        }
        auto cue = [&](const QString &id, const QList<double> &levels) {
            QVariantMap values;
            for (int i = 0; i < 3; ++i) {
                if (levels.at(i) >= 0)
                    values.insert(keys.at(i), levels.at(i));
            }
            return QVariantHash{{"ID", id}, {"lightCue", values}, {"lightFadeOutMs", fadeOutMs}, {"lightFadeInMs", fadeInMs}};
        };
        if (how == QLatin1String("players"))
            players[oldTrack].play(cue(QStringLiteral("old"), old), false);
        else
            engine.publishClipState(clip(QStringLiteral("old"), oldTrack, old, false, fadeOutMs));
        // Gives the stroke a rendered position to start from; the bytes taken next are the
        // reference for the first step in the frame.
        engine.render();
        const QByteArray before = engine.frame(1).data.left(4);
        manual = true;
        if (how == QLatin1String("players")) {
            players[nextTrack].play(cue(QStringLiteral("new"), next), true);
        } else if (how == QLatin1String("palette")) {
            LightPalette palette;
            palette.uuid = palette.name = QStringLiteral("p1");
            for (int i = 0; i < 3; ++i) {
                LightPaletteEntry entry;
                entry.fixtureUuid = W1;
                entry.parameterName = entry.parameterType = keys.at(i).section(QStringLiteral("::"), 1);
                entry.normalizedValue = next.at(i);
                palette.entries << entry;
            }
            QVERIFY(palettes.addPalette(palette));
            // The clip gets no values of its own, since all three levels are -1. Its levels have
            // to come from the linked palette, which was filled above with the same numbers as the
            // other cases.
            LightClipState state = clip(QStringLiteral("new"), nextTrack, {-1, -1, -1}, true, fadeInMs);
            state.cueSource = 1;
            state.linkedPaletteId = palette.uuid;
            engine.registerManualClip(state);
        } else {
            engine.registerManualClip(clip(QStringLiteral("new"), nextTrack, next, true, fadeInMs));
        }
        ManualCrossfadeTarget target;
        target.row = 1;
        target.hasAnyClip = true;
        auto cells = QSharedPointer<QMap<int, ManualCellTarget>>::create();
        const bool sameTrack = nextTrack == oldTrack;
        cells->insert(oldTrack, ManualCellTarget{1, oldTrack, oldTrack, sameTrack ? QStringLiteral("new") : QString(),
                                                 sameTrack ? ManualCellAction::PlayNewClip : ManualCellAction::StopTrack});
        if (!sameTrack)
            cells->insert(nextTrack,
                          ManualCellTarget{1, nextTrack, nextTrack, QStringLiteral("new"), ManualCellAction::PlayNewClip});
        target.cells = cells;
        engine.setManualTarget(target);
        if (how == QLatin1String("GO rendered"))
            engine.renderNow();

        // Pan and tilt stay between where they were and where the incoming
        // cue puts them, and never step back: in the frame (DMX steps) and
        // in both states.
        QString seen = QString::fromLatin1(before.toHex());
        // Unlike the frame bytes, these are read after the optional render of the GO, and they set
        // the range for all three checks. Cases without that render still show the state of the
        // old cue alone.
        const double from[2] = {engine.mergedValues().value(W1, QStringLiteral("Pan")),
                                engine.mergedValues().value(W1, QStringLiteral("Tilt"))};
        const double to[2] = {next.at(1), next.at(2)};
        // The rows are the frame, the merged values and the rendered values; the columns are pan
        // and tilt. Pan in the frame is one 16-bit number, coarse byte times 256 plus fine byte.
        double last[3][2] = {{double(quint8(before.at(1)) * 256 + quint8(before.at(2))), double(quint8(before.at(3)))},
                             {from[0], from[1]},
                             {from[0], from[1]}};
        // Checks two things: the value hasn't stepped back since the last render, and it lies
        // between start and target. The frame may be off by one DMX step, the states by 1e-9. For
        // pan from 0.5 to 0.2 the lowest allowed frame value is 13107 - 1, so an overshoot to
        // 13100 fails. The last value is updated even on a failure.
        auto onTheWay = [&](int i, int which, double value, double scale) {
            const double tolerance = scale > 1.0 ? 1.0 : 1e-9;
            const bool towards = to[which] >= from[which] ? value >= last[i][which] - tolerance
                                                          : value <= last[i][which] + tolerance;
            last[i][which] = value;
            return towards && value >= std::min(from[which], to[which]) * scale - tolerance
                && value <= std::max(from[which], to[which]) * scale + tolerance;
        };
        auto renderIsOnTheWay = [&](double step) {
            engine.render();
            const QByteArray frame = engine.frame(1).data.left(4);
            seen += QStringLiteral(" %1:%2").arg(step).arg(QString::fromLatin1(frame.toHex()));
            bool fine = onTheWay(0, 0, quint8(frame.at(1)) * 256 + quint8(frame.at(2)), 65535.0);
            // The call stands before "&& fine" on purpose: in the other order an earlier failure
            // would skip it, and the remembered value would be left behind.
            fine = onTheWay(0, 1, quint8(frame.at(3)), 255.0) && fine;
            const RenderedLightState states[2] = {engine.mergedValues(), engine.renderedValues()};
            for (int i = 0; i < 2; ++i) {
                const double pan = states[i].value(W1, QStringLiteral("Pan"));
                const double tilt = states[i].value(W1, QStringLiteral("Tilt"));
                seen += QStringLiteral("/%1,%2").arg(pan).arg(tilt);
                fine = onTheWay(i + 1, 0, pan, 1.0) && fine;
                fine = onTheWay(i + 1, 1, tilt, 1.0) && fine;
            }
            return fine;
        };
        // When the faders move one after the other, there is a render between them as well. At
        // that point one fader is a step ahead, and the head must be on its way then too.
        for (double step : steps) {
            if (faders == QLatin1String("both")) {
                engine.setManualCrossfadePosition(step);
            } else {
                const QStringList order = faders.split(QLatin1Char(' '));
                for (const QString &fader : order) {
                    if (fader == QLatin1String("in"))
                        engine.setManualCrossfadeInPosition(step);
                    else
                        engine.setManualCrossfadeOutPosition(step);
                    if (fader == order.first())
                        QVERIFY2(renderIsOnTheWay(step), qPrintable(seen));
                }
            }
            QVERIFY2(renderIsOnTheWay(step), qPrintable(seen));
        }
        // Only pan and tilt are compared, as this test is about the position: 0.2 of 65535 is
        // 13107, or 0x3333, and 0.7 of 255 rounds to 179, or 0xb3. The second render checks that
        // the head stays there.
        QCOMPARE(engine.frame(1).data.mid(1, 3), QByteArray("\x33\x33\xb3", 3));
        engine.render();
        QCOMPARE(engine.frame(1).data.mid(1, 3), QByteArray("\x33\x33\xb3", 3));
    }

    void missingFadeTimeFallsBackToOneSecond()
    {
        Stage stage;
        // This clip is given no fade-in time and isn't named in the target, yet as a registered
        // clip it gets a fade when the stroke starts, with 1000 ms as its length.
        LightClipState none = playingClip(QStringLiteral("none"), 0, stage.engine.nextPlayOrder(),
                                          {{QStringLiteral("w2::Red"), 0.6}});
        stage.engine.registerManualClip(none);
        stage.engine.setManualCrossfadeInPosition(0.1);
        QCOMPARE(stage.fade(QStringLiteral("none"), QStringLiteral("w2::Red")).durationMs, qint64(1000));
    }
};

ORV_TEST_MAIN(TestLightManualCrossfade)
#include "tst_lightmanualcrossfade.moc"
