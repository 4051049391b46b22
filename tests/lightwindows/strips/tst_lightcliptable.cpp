/*
 * Drives a LightRenderEngine through its clip table calls (publish, manual register, remove,
 * release, shutdown) and checks what is stored, which fades remain, which signals go out and
 * whether a render ran or was only requested. Each slot builds its own engine, but the steps
 * inside a slot build on one another, so their order matters. A clip's own fades are keyed
 * "fixture::parameter", while the engine's automatic and manual tables put the clip id and a slash
 * in front. Log lines are compared as text, so rewording an engine message fails these tests.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "RenderRig.h"
#include "light/model/DmxValueMapper.h"
#include "light/render/LightRenderEngine.h"
#include "light/render/ManualLightClock.h"
#include "lightwindows/strips/LightTrack.h"

#include <QSignalSpy>

using namespace Orvalis::Light;

namespace {

// The target is 1.0 for every fade made here. The done, settled and cancelled flags and the start
// time keep their defaults, and a test that depends on one of them sets it afterwards.
LightAutoFade fadeOf(const QString &clipId, const QString &fixture, const QString &parameter, double current)
{
    LightAutoFade fade;
    fade.clipId = clipId;
    fade.fixtureId = fixture;
    fade.parameter = parameter;
    fade.targetValue = 1.0;
    fade.currentValue = current;
    return fade;
}

// A playing clip on a track with one unfinished fade per cue key.
LightClipState fadingClip(const QString &clipId, int trackIndex, quint64 playOrder, const QStringList &parameters)
{
    // The clip starts without cue values, so the loop alone decides its keys and each cue value
    // has a fade under the same key.
    LightClipState state = playingClip(clipId, trackIndex, playOrder, {});
    for (const QString &parameter : parameters) {
        // Every key is on fixture w1. Two clips with the same parameter still have separate
        // entries in the engine's table, because the clip id is part of the key there.
        const QString key = QStringLiteral("w1::") + parameter;
        state.cueValues.insert(key, 1.0);
        state.autoFades.insert(key, fadeOf(clipId, QStringLiteral("w1"), parameter, 0.5));
    }
    return state;
}

// Matches a case-sensitive substring and counts lines, not occurrences, so a needle may be just
// the beginning of a longer message.
int countContaining(const QStringList &lines, const QString &needle)
{
    return int(lines.filter(needle).size());
}

// Release keeps the clip's entry in the table and resets it, so a released clip is recognised by
// cleared flags, empty maps and the Released phase together. Row and play order are left out on
// purpose of this check, as they may outlive the release.
bool isReleasedState(const LightClipState &state)
{
    return !state.isPlaying && !state.paused && !state.fading && state.phase == LightClipState::Released
        && state.cueValues.isEmpty() && state.startValues.isEmpty() && state.autoFades.isEmpty()
        && state.fadeValue == 0.0;
}

LightClipState stateOf(const LightRenderEngine &engine, const QString &clipId)
{
    for (const LightClipState &state : engine.clipStates()) {
        if (state.clipId == clipId)
            return state;
    }
    // An unknown clip gives a default state, not an error. A test that must prove absence looks at
    // the size of clipStates() instead.
    return {};
}

} // namespace

// Qt Test calls each private slot as one test. The class has no members, so a slot can be run
// alone or moved without affecting the others.
class TestLightClipTable : public QObject
{
    Q_OBJECT
private slots:
    // The play order identifies one run of a clip. Once run 7 has been released, a playing state
    // that still carries 7 is a late message and must not start the clip again, whether it is
    // published or registered manually.
    void stalePublicationIsRefused()
    {
        LightRenderEngine engine;
        engine.publishClipState(fadingClip(QStringLiteral("c"), 0, 7, {QStringLiteral("Dimmer")}));
        QVERIFY(engine.isRenderPending()); // a request, not a cycle
        // Removal renders at once, which also uses up the request left by the publication.
        engine.removeClip(QStringLiteral("c"));
        QVERIFY(!engine.isRenderPending());
        // Created after the setup, so its count covers only what the late states cause.
        QSignalSpy changed(&engine, &LightRenderEngine::clipStateChanged);

        LogCapture log;
        // Same id and play order as the removed run but another parameter, so a leak would show up
        // as a Pan entry in one of the tables.
        LightClipState late = fadingClip(QStringLiteral("c"), 0, 7, {QStringLiteral("Pan")});
        engine.publishClipState(late);
        engine.registerManualClip(late);
        const QStringList critical = log.lines(QtCriticalMsg);
        QCOMPARE(countContaining(critical, QStringLiteral("[StalePublish] blocking re-activation of released clip \"c\" "
                                                          "playOrder= 7 incoming isPlaying= true existing isPlaying= false")),
                 1);
        QCOMPARE(countContaining(critical, QStringLiteral(
                                               "[StalePublish] blocking re-activation of released clip (manual register) \"c\"")),
                 1);
        // A refusal has no side effects: no signal, no stored change, no fade, no track transition
        // and no render request.
        QCOMPARE(changed.size(), 0);
        QVERIFY(isReleasedState(stateOf(engine, QStringLiteral("c"))));
        QVERIFY(engine.autoFades().isEmpty());
        QVERIFY(engine.ltpTransitions().isEmpty());
        QVERIFY(!engine.isRenderPending());

        // A state that does not play is never stale; the clip still cannot
        // come back with the same play order.
        LightClipState stopped = late;
        stopped.isPlaying = false;
        stopped.autoFades.clear();
        engine.publishClipState(stopped);
        QCOMPARE(changed.size(), 1);
        // The accepted state replaces the released one, so the phase moves from Released to
        // Holding. The cast is needed because QCOMPARE wants the same type on both sides and phase
        // is an int.
        QCOMPARE(stateOf(engine, QStringLiteral("c")).phase, int(LightClipState::Holding));
        // The entry is no longer in the Released phase here, yet play order 7 stays blocked for a
        // playing state and the signal count remains 1.
        engine.publishClipState(late);
        QCOMPARE(changed.size(), 1);

        // Play order 8 is above the stored 7 and so counts as a new run. The same state that was
        // refused twice is now taken with its Pan fade.
        late.playOrder = 8;
        engine.publishClipState(late);
        QCOMPARE(changed.size(), 2);
        QVERIFY(stateOf(engine, QStringLiteral("c")).isPlaying);
        QVERIFY(engine.autoFades().contains(QStringLiteral("c/w1::Pan")));
    }

    void manualFadesOwnTheirParameters()
    {
        LightRenderEngine engine;
        LightAutoFade manual = fadeOf(QStringLiteral("c"), QStringLiteral("w1"), QStringLiteral("Pan"), 0.3);
        // The arguments are: stroke running, In slider, Out slider, manual fades by engine key,
        // and the ids of the outgoing clips. The stroke is not running here, which shows that an
        // entry in the manual table is enough to own the parameter.
        engine.setManualStrokeForTesting(false, 0, 0, {{QStringLiteral("c/w1::Pan"), manual}}, {});
        LightClipState c = fadingClip(QStringLiteral("c"), 2, 1, {QStringLiteral("Pan"), QStringLiteral("Dimmer")});
        // Differs from the manual fade's 0.3, so a publication that overwrote the manual fade
        // would be seen in the last comparison of its value.
        c.autoFades[QStringLiteral("w1::Pan")].currentValue = 0.9;

        engine.publishClipState(c);
        const LightClipState stored = stateOf(engine, QStringLiteral("c"));
        // Only the automatic Pan fade is dropped. The Pan cue value stays in the stored clip, so
        // the clip still knows its target.
        QCOMPARE(stored.autoFades.keys(), QList<QString>{QStringLiteral("w1::Dimmer")});
        QCOMPARE(stored.cueValues, c.cueValues);
        QVERIFY(engine.autoFades().contains(QStringLiteral("c/w1::Dimmer")));
        QVERIFY(!engine.autoFades().contains(QStringLiteral("c/w1::Pan")));
        QCOMPARE(engine.manualFades().value(QStringLiteral("c/w1::Pan")).currentValue, 0.3);
        QCOMPARE(engine.ltpTransitions().size(), 1); // only the Dimmer's
    }

    void fadesAreStampedWithTheClock()
    {
        ManualLightClock clock;
        // The expected stamp of 5000 below depends on this advance, so the two numbers have to be
        // changed together.
        clock.advance(4999);
        LightRenderEngine engine;
        engine.setClock(&clock);
        LightClipState c = fadingClip(QStringLiteral("c"), -1, 1,
                                      {QStringLiteral("Dimmer"), QStringLiteral("Pan"), QStringLiteral("Tilt")});
        // The three fades cover three start times: Dimmer keeps the default, Pan has a real time
        // and Tilt a negative one. Dimmer and Tilt are stamped with the clock, while Pan keeps
        // 1234, because restamping a running fade would start it over.
        c.autoFades[QStringLiteral("w1::Pan")].startedAtMs = 1234;
        c.autoFades[QStringLiteral("w1::Tilt")].startedAtMs = -3;
        engine.publishClipState(c);

        const LightClipState stored = stateOf(engine, QStringLiteral("c"));
        QCOMPARE(stored.autoFades.value(QStringLiteral("w1::Dimmer")).startedAtMs, qint64(5000));
        QCOMPARE(stored.autoFades.value(QStringLiteral("w1::Pan")).startedAtMs, qint64(1234));
        QCOMPARE(stored.autoFades.value(QStringLiteral("w1::Tilt")).startedAtMs, qint64(5000));
        // The stamp has to reach the engine's own table as well as the stored clip; otherwise the
        // two copies would disagree about when the fade began.
        QCOMPARE(engine.autoFades().value(QStringLiteral("c/w1::Dimmer")).startedAtMs, qint64(5000));
        QCOMPARE(engine.autoFades().value(QStringLiteral("c/w1::Pan")).startedAtMs, qint64(1234));
    }

    void completedFadesSurviveARepublication()
    {
        LightRenderEngine engine;
        LightClipState c = fadingClip(QStringLiteral("c"), -1, 3,
                                      {QStringLiteral("Dimmer"), QStringLiteral("Pan"), QStringLiteral("Tilt")});
        // The first publication holds one fade of each kind: Dimmer is done, Pan is still running,
        // and Tilt is done but also cancelled.
        c.autoFades[QStringLiteral("w1::Dimmer")].done = true;
        c.autoFades[QStringLiteral("w1::Tilt")].done = true;
        c.autoFades[QStringLiteral("w1::Tilt")].cancelled = true;
        engine.publishClipState(c);

        // Same play order 3, so this is the same run sent again. It brings Dimmer back as
        // unfinished and has no fade for Pan or Tilt.
        LightClipState again = fadingClip(QStringLiteral("c"), -1, 3, {QStringLiteral("Pan"), QStringLiteral("Dimmer")});
        again.autoFades[QStringLiteral("w1::Dimmer")].currentValue = 0.2; // a late, unfinished copy
        again.autoFades.remove(QStringLiteral("w1::Pan"));
        engine.publishClipState(again);
        LightClipState stored = stateOf(engine, QStringLiteral("c"));
        // Only Dimmer is left. Pan was not done, so leaving it out removes it, and Tilt is not
        // carried over because a cancelled fade does not count as completed.
        QCOMPARE(stored.autoFades.size(), 1);
        QVERIFY(stored.autoFades.value(QStringLiteral("w1::Dimmer")).done);
        // 0.5 is the value of the finished fade. The late copy's 0.2 must not replace it, or a
        // completed fade would jump back.
        QCOMPARE(stored.autoFades.value(QStringLiteral("w1::Dimmer")).currentValue, 0.5);

        again.playOrder = 4; // a new run starts clean
        engine.publishClipState(again);
        stored = stateOf(engine, QStringLiteral("c"));
        QCOMPARE(stored.autoFades.size(), 1);
        QVERIFY(!stored.autoFades.value(QStringLiteral("w1::Dimmer")).done);
    }

    // Manual registration needs a track index of 0 or more. It stores the cue values, drops the
    // automatic fades and neither renders nor requests a render, unlike a publication.
    void registerManualClip()
    {
        LightRenderEngine engine;
        QSignalSpy changed(&engine, &LightRenderEngine::clipStateChanged);
        LightClipState c = fadingClip(QStringLiteral("c"), -1, 1, {QStringLiteral("Dimmer"), QStringLiteral("Pan")});
        c.row = 4;
        c.column = 2;
        {
            LogCapture log;
            engine.registerManualClip(c);
            QCOMPARE(countContaining(log.lines(QtCriticalMsg),
                                     QStringLiteral("[ManualRegister] REFUSED invalid trackIndex clipId= \"c\" row= 4 "
                                                    "column= 2 cueValues= 2")),
                     1);
        }
        // The refused clip leaves no entry behind, so the next call with the same id and play
        // order is treated as its first.
        QVERIFY(engine.clipStates().isEmpty());
        QCOMPARE(changed.size(), 0);

        c.trackIndex = 2;
        engine.registerManualClip(c);
        QCOMPARE(changed.size(), 1);
        const LightClipState stored = stateOf(engine, QStringLiteral("c"));
        QVERIFY(stored.autoFades.isEmpty());
        QCOMPARE(stored.cueValues, c.cueValues);
        // The signal carries the state as stored, with the fades already dropped, and not the one
        // passed in.
        QCOMPARE(changed.first().first().value<LightClipState>(), stored);
        QVERIFY(engine.autoFades().isEmpty());
        QVERIFY(!engine.isRenderPending());
    }

    // States are sorted by play order and then by clip id. The ids compare by character code, so
    // the three clips with play order 3 come out as "B", "a", "b", although they were published as
    // b, a, B.
    void clipStatesAreInPlayOrder()
    {
        LightRenderEngine engine;
        engine.publishClipState(playingClip(QStringLiteral("b"), -1, 3, {}));
        engine.publishClipState(playingClip(QStringLiteral("x"), -1, 1, {}));
        engine.publishClipState(playingClip(QStringLiteral("a"), -1, 3, {}));
        engine.publishClipState(playingClip(QStringLiteral("B"), -1, 3, {}));
        QStringList order;
        for (const LightClipState &state : engine.clipStates())
            order.append(QStringLiteral("%1%2").arg(state.playOrder).arg(state.clipId));
        QCOMPARE(order, (QStringList{"1x", "3B", "3a", "3b"}));
    }

    void completeReleaseEmptiesTheLastRender()
    {
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        LightClipState c = fadingClip(QStringLiteral("c"), -1, 1, {QStringLiteral("Dimmer")});
        c.row = 5;
        // Pan has a cue value and a start value but no fade, so the release has to clear all three
        // maps and not just the fades.
        c.cueValues.insert(QStringLiteral("w1::Pan"), 0.3);
        c.startValues.insert(QStringLiteral("w1::Pan"), 0.1);
        engine.publishClipState(c);
        // This clip has no fade at all, which the release further down reports in the log.
        engine.publishClipState(playingClip(QStringLiteral("bare"), -1, 2, {{QStringLiteral("w2::Dimmer"), 0.6}}));
        // Fills the merged values and the DMX universe. Without this render there would be nothing
        // for the release to empty.
        engine.render();
        QCOMPARE(engine.playbackValue(QStringLiteral("w1"), QStringLiteral("Pan")), 0.3);
        QSignalSpy released(&engine, &LightRenderEngine::clipReleased);
        QSignalSpy started(&engine, &LightRenderEngine::renderStarted);

        LogCapture log;
        engine.releaseLightClipSourceCompletely(QStringLiteral("c"));
        QCOMPARE(released.size(), 1);
        QCOMPARE(released.first().first().toString(), QStringLiteral("c"));
        QVERIFY(log.lines(QtCriticalMsg).isEmpty()); // it had a fade to remove
        const LightClipState stored = stateOf(engine, QStringLiteral("c"));
        QVERIFY(isReleasedState(stored));
        // The row survives the release; only the playback part of the state is reset.
        QCOMPARE(stored.row, 5);
        QVERIFY(engine.autoFades().isEmpty());
        // Nothing of the last render is left to read until the next one.
        QVERIFY(engine.renderedValues().values.isEmpty());
        // playbackValue gives 0.0 for a parameter without a value, whereas value() on a rendered
        // state gives -1.0. The w2 Dimmer of the other clip reads 0.0 too, because the release
        // empties the whole last render.
        QCOMPARE(engine.playbackValue(QStringLiteral("w1"), QStringLiteral("Pan")), 0.0);
        QCOMPARE(engine.playbackValue(QStringLiteral("w2"), QStringLiteral("Dimmer")), 0.0);
        // The universe still holds the last frame. The level went through 8 bits on its way there,
        // so the expected value takes the same route instead of being written as 0.6.
        QCOMPARE(engine.dmxOutputValue(QStringLiteral("w2"), QStringLiteral("Dimmer")),
                 DmxValueMapper::toDmx8(0.6) / 255.0); // from the universe
        // Unlike removeClip and releaseTrack, this release does not render. The caller has to
        // start the next cycle.
        QCOMPARE(started.size(), 0);

        engine.releaseLightClipSourceCompletely(QStringLiteral("bare"));
        QCOMPARE(countContaining(log.lines(QtCriticalMsg),
                                 QStringLiteral("[ManualStop] BUG clip found but no fade states removed clipId= \"bare\"")),
                 1);
        log.clear();
        engine.releaseLightClipSourceCompletely(QStringLiteral("unknown"));
        QVERIFY(log.lines(QtCriticalMsg).isEmpty());
        // The clip without fades and the unknown id each send clipReleased, so 1 becomes 3. The
        // unknown id adds no table entry, and the empty id that follows is ignored altogether.
        QCOMPARE(released.size(), 3);
        QCOMPARE(engine.clipStates().size(), 2);
        engine.releaseLightClipSourceCompletely(QString());
        QCOMPARE(released.size(), 3);

        engine.render();
        QCOMPARE(engine.renderedValues().value(QStringLiteral("w2"), QStringLiteral("Dimmer")), -1.0);
    }

    void removeClip()
    {
        LightRenderEngine engine;
        QSignalSpy started(&engine, &LightRenderEngine::renderStarted);
        engine.removeClip(QStringLiteral("unknown"));
        QCOMPARE(started.size(), 0);

        // The ids are chosen to catch loose matching: removing "c" must not touch "cc", "xc" or
        // "C". Only the whole, case-sensitive id before the slash may match.
        engine.publishClipState(fadingClip(QStringLiteral("c"), -1, 1, {QStringLiteral("Dimmer")}));
        engine.publishClipState(fadingClip(QStringLiteral("cc"), -1, 2, {QStringLiteral("Dimmer")}));
        engine.publishClipState(fadingClip(QStringLiteral("xc"), -1, 3, {QStringLiteral("Dimmer")}));
        const LightAutoFade manual = fadeOf(QStringLiteral("c"), QStringLiteral("w1"), QStringLiteral("Pan"), 0.1);
        engine.setManualStrokeForTesting(false, 0, 0,
                                         {{QStringLiteral("c/w1::Pan"), manual}, {QStringLiteral("C/w1::Pan"), manual}},
                                         {QStringLiteral("c")});
        QSignalSpy released(&engine, &LightRenderEngine::clipReleased);
        engine.removeClip(QStringLiteral("c"));
        // One removal gives one render and one release signal, even though an automatic and a
        // manual fade of the clip both go.
        QCOMPARE(started.size(), 1);
        QCOMPARE(released.size(), 1);
        QCOMPARE(released.first().first().toString(), QStringLiteral("c"));
        QVERIFY(isReleasedState(stateOf(engine, QStringLiteral("c"))));
        QCOMPARE(engine.autoFades().keys().size(), 2);
        QVERIFY(engine.autoFades().contains(QStringLiteral("cc/w1::Dimmer")));
        QVERIFY(engine.autoFades().contains(QStringLiteral("xc/w1::Dimmer")));
        QCOMPARE(engine.manualFades().keys(), QList<QString>{QStringLiteral("C/w1::Pan")});
    }

    void releaseTrack()
    {
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        engine.publishClipState(fadingClip(QStringLiteral("a"), 2, 1, {QStringLiteral("Dimmer")}));
        engine.publishClipState(fadingClip(QStringLiteral("b"), 2, 2, {QStringLiteral("Pan")}));
        engine.publishClipState(fadingClip(QStringLiteral("c"), 3, 3, {QStringLiteral("Tilt")}));
        // The track memory is filled by rendering, so without this cycle trackLtpValues would have
        // nothing to lose.
        engine.render();
        QVERIFY(engine.trackLtpValues().contains(2));
        QSignalSpy released(&engine, &LightRenderEngine::clipReleased);
        QSignalSpy started(&engine, &LightRenderEngine::renderStarted);

        LogCapture log;
        engine.releaseTrack(2);
        // Each clip of the track is announced separately, but one render covers them all.
        QCOMPARE(released.size(), 2);
        QCOMPARE(started.size(), 1);
        QVERIFY(isReleasedState(stateOf(engine, QStringLiteral("a"))));
        QVERIFY(isReleasedState(stateOf(engine, QStringLiteral("b"))));
        QVERIFY(stateOf(engine, QStringLiteral("c")).isPlaying);
        // The memory of track 2 has to go along with its clips. Otherwise the Pan of clip b would
        // stay on stage through the track, and the -1.0 expected below would be 0.5.
        QVERIFY(!engine.trackLtpValues().contains(2));
        QVERIFY(engine.trackLtpValues().contains(3));
        // What remains is the Tilt transition of clip c on track 3.
        QCOMPARE(engine.ltpTransitions().size(), 1);
        QCOMPARE(engine.renderedValues().value(QStringLiteral("w1"), QStringLiteral("Pan")), -1.0);
        QVERIFY(log.lines(QtCriticalMsg).filter(QStringLiteral("BUG")).isEmpty());

        engine.releaseTrack(2); // released already: each again, each reported
        QCOMPARE(released.size(), 4);
        QCOMPARE(countContaining(log.lines(QtCriticalMsg),
                                 QStringLiteral("[ManualStop] BUG clip found but no fade states removed")),
                 2);
    }

    // Outside a manual stroke the count is of clips, not of fades: the clip with three running
    // fades adds 1. A paused clip, one that is not playing and one whose fades are all done add
    // nothing, so the result is 1.
    void activeFadeCount()
    {
        LightRenderEngine engine;
        QCOMPARE(engine.activeFadeCount(), 0);
        engine.publishClipState(fadingClip(QStringLiteral("three"), 1, 1,
                                           {QStringLiteral("Dimmer"), QStringLiteral("Pan"), QStringLiteral("Tilt")}));
        LightClipState paused = fadingClip(QStringLiteral("paused"), 1, 2, {QStringLiteral("Red")});
        paused.paused = true;
        engine.publishClipState(paused);
        LightClipState stopped = fadingClip(QStringLiteral("stopped"), 1, 3, {QStringLiteral("Green")});
        stopped.isPlaying = false;
        engine.publishClipState(stopped);
        LightClipState finished = fadingClip(QStringLiteral("finished"), 1, 4, {QStringLiteral("Blue")});
        finished.autoFades[QStringLiteral("w1::Blue")].done = true;
        engine.publishClipState(finished);
        {
            LogCapture log;
            QCOMPARE(engine.activeFadeCount(), 1);
            // A count above zero with no stroke running is also logged as a ghost, and one call
            // gives one line.
            QCOMPARE(countContaining(log.lines(QtCriticalMsg),
                                     QStringLiteral("[FadeGhost] activeFadeCount > 0 while system is idle count= 1")),
                     1);
        }

        // While a manual stroke runs up: the unfinished manual fades.
        LightAutoFade running = fadeOf(QStringLiteral("three"), QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.2);
        // The copies keep the same clip id and Dimmer parameter inside. The map key and the flags
        // are what tell them apart.
        LightAutoFade settled = running;
        settled.settled = true;
        LightAutoFade cancelled = running;
        cancelled.cancelled = true;
        engine.setManualStrokeForTesting(true, 0.3, 0.3,
                                         {{QStringLiteral("three/w1::Dimmer"), running},
                                          {QStringLiteral("three/w1::Pan"), running},
                                          {QStringLiteral("three/w1::Tilt"), settled},
                                          {QStringLiteral("paused/w1::Red"), cancelled}},
                                         {});
        LogCapture log;
        // During a stroke each manual fade counts by itself: two are running, the settled and the
        // cancelled one are left out, and the automatic fades are not added.
        QCOMPARE(engine.activeFadeCount(), 2);
        QVERIFY(log.lines(QtCriticalMsg).isEmpty());
    }

    void shutdownFreezesTheTable()
    {
        LightRenderEngine engine;
        engine.publishClipState(fadingClip(QStringLiteral("c"), 1, 1, {QStringLiteral("Dimmer")}));
        // From here the table refuses new clips, removals and track releases without a signal, so
        // clip c stays as it was, still playing.
        engine.shutdown();
        QSignalSpy changed(&engine, &LightRenderEngine::clipStateChanged);
        engine.publishClipState(fadingClip(QStringLiteral("d"), 1, 2, {QStringLiteral("Dimmer")}));
        engine.registerManualClip(fadingClip(QStringLiteral("e"), 1, 3, {QStringLiteral("Dimmer")}));
        engine.removeClip(QStringLiteral("c"));
        engine.releaseTrack(1);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(engine.clipStates().size(), 1);
        QVERIFY(stateOf(engine, QStringLiteral("c")).isPlaying);
        engine.releaseLightClipSourceCompletely(QStringLiteral("c")); // still works
        QVERIFY(isReleasedState(stateOf(engine, QStringLiteral("c"))));
    }

    void watchedLightTracks()
    {
        LightPatch patch;
        LightRenderEngine engine;
        engine.setPatch(&patch);
        // Allocated on the heap because the test deletes it while the engine is still watching it.
        auto *track = new LightTrack;
        track->setIndex(4);
        track->setLightMaster(0.5);
        LightTrack other;
        other.setIndex(5);
        engine.setLightTrack(track);
        // Tracks are added, not replaced. Adding the same one twice must not double its effect,
        // which the single render on deletion confirms, and a null pointer is ignored.
        engine.setLightTrack(track);
        engine.setLightTrack(&other);
        engine.setLightTrack(nullptr);
        QCOMPARE(engine.trackMasterLevel(4), 0.5);
        QVERIFY(!engine.isRenderPending());
        // A change of the master only requests a render; the deletion further down renders at
        // once.
        track->setLightMaster(0.25);
        QVERIFY(engine.isRenderPending());
        QCOMPARE(engine.trackMasterLevel(4), 0.25);

        QSignalSpy started(&engine, &LightRenderEngine::renderStarted);
        delete track;
        QCOMPARE(started.size(), 1);
        // A track index that is not watched reads as full level, 1.0, so clips on it are not
        // dimmed.
        QCOMPARE(engine.trackMasterLevel(4), 1.0);

        other.setLightMaster(0.1);
        // An id that matches no track removes nothing but still renders, which takes the count
        // from 1 to 2.
        engine.removeLightTrack(QStringLiteral("not-a-track"));
        QCOMPARE(engine.trackMasterLevel(5), 0.1);
        QCOMPARE(started.size(), 2);
        // The id is passed as text without braces and has to match in that form.
        engine.removeLightTrack(other.id().toString(QUuid::WithoutBraces));
        QCOMPARE(engine.trackMasterLevel(5), 1.0);
        QCOMPARE(started.size(), 3);
    }
};

ORV_TEST_MAIN(TestLightClipTable)
#include "tst_lightcliptable.moc"
