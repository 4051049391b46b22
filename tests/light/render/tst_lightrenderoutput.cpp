/*
 * Exercises the light render engine from its inputs (patch, clip states, masters, overrides,
 * routes, tracks) to the universes, frames and signals it produces. The usual path is to fill a
 * patch, hand it to a local engine, publish clip states, render, then read back merged values,
 * final values and DMX channels. Setters differ in whether they render at once or only request a
 * delayed cycle, so signal spies are attached after the setup calls whose cycles must not be
 * counted. The override store and the process-wide engine outlive a single test, so tests that
 * touch them have to leave them as they found them.
 */
#include "OrvTest.h"

#include "FakeDmxInterface.h"
#include "LogCapture.h"
#include "RenderRig.h"
#include "RenderTestHelpers.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightRenderEngine.h"
#include "light/render/TrackLightEngine.h"
#include "lightwindows/strips/LightTrack.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSignalSpy>

#include <algorithm>
#include <limits>

using namespace Orvalis::Light;

namespace {

// Channels of the universe that are not 0, as channel -> value.
QMap<int, int> litChannels(const DmxUniverse &universe)
{
    // DMX channels count from 1 to 512, so the loop bounds are inclusive. Zero channels are left
    // out, which lets one comparison with a short literal map also prove that no other channel
    // carries a value.
    QMap<int, int> lit;
    for (int c = 1; c <= 512; ++c) {
        if (universe.channel(c) != 0)
            lit.insert(c, universe.channel(c));
    }
    return lit;
}

QList<int> sortedKeys(const QList<int> &keys)
{
    // Hash containers such as the one returned by frames() give their keys in no fixed order, so
    // keys are sorted before being compared with a literal list.
    QList<int> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

} // namespace

// Qt Test calls the private slots one by one, and a slot ending in _data supplies the rows for the
// slot of the same name. The Action enum travels through those rows as int, which needs no
// metatype registration.
class TestLightRenderOutput : public QObject
{
    Q_OBJECT

    enum Action { Blackout, GrandMaster, TrackMaster, SamePatch, RenderNow, Render, TrackList };

private slots:
    // ---- Scheduling --------------------------------------------------------

    void requestsCoalesceIntoOneDelayedCycle()
    {
        // The patch is declared before the engine that points to it, so it is destroyed after the
        // engine. The same order recurs in the tests below.
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        QElapsedTimer clock;
        qint64 startedAt = -1;
        int cycles = 0;
        // Connected after setPatch(), which renders a cycle of its own; connecting earlier would
        // make the count start at one.
        connect(&engine, &LightRenderEngine::renderStarted, this, [&] {
            ++cycles;
            startedAt = clock.elapsed();
        });

        // The clock starts before the first request, so the time stored by the slot covers the
        // whole delay between request and cycle.
        clock.start();
        for (int i = 0; i < 10; ++i)
            engine.onInputChanged();
        engine.scheduleRender();
        // Eleven requests have been made and none has rendered inside the call itself; the cycle
        // only comes once the event loop runs in qWait() below.
        QCOMPARE(cycles, 0);
        QVERIFY(engine.isRenderPending());
        QTest::qWait(100);
        QCOMPARE(cycles, 1);
        // The lower bound shows that the cycle was really delayed. The start value of -1 also
        // fails here if the slot was never reached.
        QVERIFY2(startedAt >= 10, qPrintable(QString::number(startedAt)));
        QVERIFY(!engine.isRenderPending());
    }

    // The setters that render at once serve a pending request in that cycle.
    void immediateRenderConsumesThePendingRequest_data()
    {
        // Each row names one call that is expected to render synchronously. Track 3 has no clip
        // and the patch is the one already set, so those two rows show that the setters render
        // even when the output cannot differ.
        QTest::addColumn<int>("action");
        QTest::newRow("blackout") << int(Blackout);
        QTest::newRow("grand master") << int(GrandMaster);
        QTest::newRow("track master without clip") << int(TrackMaster);
        QTest::newRow("same patch again") << int(SamePatch);
        QTest::newRow("renderNow") << int(RenderNow);
        QTest::newRow("render") << int(Render);
        QTest::newRow("light track list") << int(TrackList);
    }
    void immediateRenderConsumesThePendingRequest()
    {
        QFETCH(int, action);
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        // Created after setPatch() so that only cycles from here on are counted. The two requests
        // that follow leave a delayed cycle pending for the action to absorb.
        QSignalSpy started(&engine, &LightRenderEngine::renderStarted);
        engine.onInputChanged();
        engine.onInputChanged();
        switch (action) {
        case Blackout:
            engine.setBlackout(true);
            break;
        case GrandMaster:
            engine.setGrandMaster(0.5);
            break;
        case TrackMaster:
            engine.setTrackMaster(3, 0.5);
            break;
        case SamePatch:
            engine.setPatch(&patch);
            break;
        case RenderNow:
            engine.renderNow();
            break;
        case Render:
            engine.render();
            break;
        case TrackList:
            engine.setLightTracks({});
            break;
        }
        QCOMPARE(started.size(), 1);
        QVERIFY(!engine.isRenderPending());
        // Runs the event loop long enough for a leftover delayed cycle to fire. Without this wait
        // a timer that was not stopped would go unnoticed, because the count above is taken before
        // any event is processed.
        QTest::qWait(60);
        QCOMPARE(started.size(), 1);
    }

    void unchangedSettersDoNotRender()
    {
        LightPatch patch;
        LightRenderEngine engine;
        engine.setPatch(&patch);
        QSignalSpy started(&engine, &LightRenderEngine::renderStarted);
        // Blackout is off and the four pointers are null on a new engine, so these five calls
        // change nothing. The first setBlackout(true) accounts for the single cycle, and its
        // repetition adds none.
        engine.setBlackout(false);
        engine.setProgrammer(nullptr);
        engine.setOutputOverride(nullptr);
        engine.setDmxInterfaceManager(nullptr);
        engine.setPaletteManager(nullptr);
        engine.setBlackout(true);
        engine.setBlackout(true);
        QCOMPARE(started.size(), 1);
        QVERIFY(!engine.isRenderPending());
    }

    void grandMasterClampsAndIgnoresEqualValues_data()
    {
        QTest::addColumn<double>("initial");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("renders");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("above one") << 0.5 << 1.5 << 1.0 << true;
        QTest::newRow("above one, already full") << 1.0 << 1.5 << 1.0 << false;
        QTest::newRow("below zero") << 0.5 << -0.2 << 0.0 << true;
        QTest::newRow("equal") << 0.5 << 0.5 << 0.5 << false;
        // The difference of 1e-15 is several representable steps at 0.5, so this row fails if the
        // setter compares exactly. It must count as equal and start no cycle.
        QTest::newRow("equal within rounding") << 0.5 << 0.5 + 1e-15 << 0.5 << false;
        // The tolerance is relative and shrinks to nothing at zero: even 1e-300 is a new value to
        // be stored and rendered. A fixed tolerance would swallow it.
        QTest::newRow("zero equals only zero") << 0.0 << 1e-300 << 1e-300 << true;
        // NaN is stored as 0.0, so it costs a cycle when the level was 0.5 but none when the level
        // is already zero, as in the next row.
        QTest::newRow("not a number") << 0.5 << nan << 0.0 << true;
        QTest::newRow("not a number at zero") << 0.0 << nan << 0.0 << false;
    }
    void grandMasterClampsAndIgnoresEqualValues()
    {
        QFETCH(double, initial);
        QFETCH(double, value);
        QFETCH(double, stored);
        QFETCH(bool, renders);
        LightPatch patch;
        LightRenderEngine engine;
        engine.setPatch(&patch);
        // Set before the spy exists, because most initial values differ from the default of 1.0
        // and would start a cycle themselves.
        engine.setGrandMaster(initial);
        QSignalSpy started(&engine, &LightRenderEngine::renderStarted);
        engine.setGrandMaster(value);
        // QCOMPARE compares doubles with a tolerance, so it cannot tell 0.5 from 0.5 + 1e-15. The
        // cycle count on the next line is what decides the rounding row.
        QCOMPARE(engine.grandMaster(), stored);
        QCOMPARE(started.size(), renders ? 1 : 0);
    }

    void playOrdersCountFromOne()
    {
        LightRenderEngine engine;
        // The counter belongs to the engine and starts at 1 on a new one. Each call consumes a
        // number, so calling it just to look at the current order would skip one.
        QCOMPARE(engine.nextPlayOrder(), quint64(1));
        QCOMPARE(engine.nextPlayOrder(), quint64(2));
        QCOMPARE(engine.nextPlayOrder(), quint64(3));
    }

    // ---- Lifecycle ---------------------------------------------------------

    void shutdownStopsEverything()
    {
        LightPatch patch;
        fillRig(patch);
        LightTrack track;
        // Every property gets a value other than what the engine reports for an unknown track.
        // After shutdown the defaults can then only mean that the track was forgotten.
        track.setIndex(2);
        track.setLightMaster(0.3);
        track.setMergeMode(1);
        track.setOn(false);
        LightRenderEngine engine;
        engine.setLightTracks({&track});
        QCOMPARE(engine.trackMasterLevel(2), 0.3);
        // Leaves a delayed cycle pending on purpose; shutdown() has to cancel it as well as refuse
        // later ones.
        engine.onInputChanged();
        engine.shutdown();
        QVERIFY(!engine.isRenderPending());

        QSignalSpy started(&engine, &LightRenderEngine::renderStarted);
        QSignalSpy output(&engine, &LightRenderEngine::outputChanged);
        // From here on the engine must ignore every call: no cycle, no signal, no stored state.
        // The getters below are checked one by one because a setter could stay silent and still
        // keep its value.
        engine.render();
        engine.renderNow();
        engine.setPatch(&patch);
        engine.setBlackout(true);
        engine.setGrandMaster(0.5);
        engine.clearLightData();
        engine.onInputChanged();
        engine.scheduleRender();
        track.setLightMaster(0.7); // no longer watched
        QVERIFY(!engine.isRenderPending());
        QTest::qWait(40);
        QCOMPARE(started.size(), 0);
        QCOMPARE(output.size(), 0);
        QCOMPARE(engine.patch(), nullptr);
        QVERIFY(!engine.isBlackout());
        QCOMPARE(engine.grandMaster(), 1.0);
        // The track object still exists and now holds 0.7, yet its index reads as unknown: full
        // level, switched on, not LTP.
        QCOMPARE(engine.trackMasterLevel(2), 1.0);
        QVERIFY(engine.isTrackOn(2));
        QVERIFY(!engine.isTrackLtp(2));
        QVERIFY(engine.isShutDown());
    }

    void clearLightDataReleasesEverything()
    {
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        // Publishing alone does not bring the values to the universes; the explicit render() below
        // does, without waiting for a delayed cycle.
        engine.publishClipState(playingClip(s("c1"), 0, engine.nextPlayOrder(),
                                            {{s("w1::Dimmer"), 1.0}, {s("w1::Pan"), 0.75}}));
        engine.render();
        QCOMPARE(engine.universe(1).channel(1), quint8(255));

        QSignalSpy output(&engine, &LightRenderEngine::outputChanged);
        QSignalSpy started(&engine, &LightRenderEngine::renderStarted);
        // Clearing announces the new output once but runs no cycle, so results of the last cycle
        // that it does not empty itself, such as the merged values, stay readable until the next
        // render().
        engine.clearLightData();
        QCOMPARE(output.size(), 1);
        QCOMPARE(started.size(), 0);
        QVERIFY(engine.universes().isEmpty());
        QVERIFY(engine.frames().isEmpty());
        QVERIFY(engine.renderedValues().values.isEmpty());
        QVERIFY(engine.trackLtpValues().isEmpty());
        QCOMPARE(engine.clipStates().size(), 1); // kept, released
        QCOMPARE(engine.clipStates().first().phase, int(LightClipState::Released));
        QVERIFY(!engine.mergedValues().values.isEmpty()); // until the next cycle

        // The patch is still set, so universes 1 and 2 return. They are dark because a released
        // clip no longer contributes values.
        engine.render();
        QVERIFY(engine.renderedValues().values.isEmpty());
        QVERIFY(engine.mergedValues().values.isEmpty());
        QCOMPARE(sortedKeys(engine.universes().keys()), QList<int>({1, 2}));
        QVERIFY(litChannels(engine.universe(1)).isEmpty());
    }

    void cycleWithoutPatch()
    {
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        // setPatch() has already rendered, so there are frames that the cycle without a patch must
        // remove.
        QCOMPARE(engine.frames().size(), 2);

        // Each signal appends to the same list, which checks the order across signals as well as
        // their number. Separate spies could not show that order.
        QStringList order;
        connect(&engine, &LightRenderEngine::renderStarted, this, [&] { order << s("started"); });
        connect(&engine, &LightRenderEngine::renderError, this, [&](const QString &m) { order << m; });
        connect(&engine, &LightRenderEngine::universeChanged, this, [&](int u) { order << QString::number(u); });
        connect(&engine, &LightRenderEngine::outputChanged, this, [&] { order << s("output"); });
        connect(&engine, &LightRenderEngine::renderFinished, this, [&] { order << s("finished"); });
        connect(&engine, &LightRenderEngine::rendered, this, [&] { order << s("rendered"); });
        // The missing patch is reported right after the start, and the cycle still runs to its end
        // so that listeners waiting for renderFinished or rendered are served. No universe number
        // shows up in the list, although both universes disappear.
        engine.setPatch(nullptr);
        QCOMPARE(order, QStringList({s("started"), QString::fromUtf8("Patch lumière indisponible"), s("output"),
                                     s("finished"), s("rendered")}));
        QVERIFY(engine.universes().isEmpty());
        QVERIFY(engine.frames().isEmpty());

        // A patch that goes away counts as not set.
        auto *gone = new LightPatch;
        engine.setPatch(gone);
        delete gone;
        // Cleared after the deletion, so the five entries below come from render() alone. They
        // match the sequence seen for a null patch.
        order.clear();
        engine.render();
        QCOMPARE(order.size(), 5);
        QCOMPARE(order.at(1), QString::fromUtf8("Patch lumière indisponible"));
    }

    void processWideInstanceServesTheTracks()
    {
        // Built before instance() is called here, to show that an ordinary engine does not take
        // the place of the process-wide one. The level set through the base class pointer must
        // reach only the shared engine.
        LightRenderEngine local;
        LightRenderEngine *engine = LightRenderEngine::instance();
        QCOMPARE(LightRenderEngine::instance(), engine);
        QCOMPARE(TrackLightEngine::instance(), static_cast<TrackLightEngine *>(engine));
        QVERIFY(TrackLightEngine::instance() != static_cast<TrackLightEngine *>(&local));
        TrackLightEngine::instance()->setGrandMaster(0.25);
        QCOMPARE(engine->grandMaster(), 0.25);
        QCOMPARE(local.grandMaster(), 1.0);
        // The shared engine lives on after this test, so its level is put back to full.
        engine->setGrandMaster(1.0);
    }

    // ---- Output stage ------------------------------------------------------

    void grandMasterAndBlackout_data()
    {
        QTest::addColumn<double>("grandMaster");
        QTest::addColumn<bool>("blackout");
        QTest::addColumn<double>("expected"); // final value of a 1.0 input
        QTest::addColumn<int>("dmx8");
        QTest::addColumn<int>("overrideChannel"); // universe 1 channel 20
        QTest::newRow("full") << 1.0 << false << 1.0 << 255 << 99;
        // Half of 255 is 127.5 and rounds up to 128. The override keeps its 99: the grand master
        // does not scale overrides, whereas blackout in the next row silences them too.
        QTest::newRow("half") << 0.5 << false << 0.5 << 128 << 99;
        QTest::newRow("blackout") << 0.5 << true << 0.0 << 0 << 0;
    }
    void grandMasterAndBlackout()
    {
        QFETCH(double, grandMaster);
        QFETCH(bool, blackout);
        QFETCH(double, expected);
        QFETCH(int, dmx8);
        QFETCH(int, overrideChannel);
        // The override store is shared by the whole process, so the guard is in place before the
        // first manual value is written.
        OverrideGuard guard;
        DmxOutputOverride::instance()->setManualChannel(1, 20, 99);
        DmxOutputOverride::instance()->setManualChannel(7, 5, 200);
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        engine.setOutputOverride(DmxOutputOverride::instance());
        engine.publishClipState(playingClip(s("c1"), -1, 1,
                                            {{s("w1::Dimmer"), 1.0}, {s("w1::Pan"), 1.0}, {s("w2::Red"), 1.0}}));
        engine.setGrandMaster(grandMaster);
        engine.setBlackout(blackout);
        // In the full row neither setter changes anything, so neither renders. This call is what
        // brings the published clip into the output.
        engine.render();

        const RenderedLightState final = engine.renderedValues();
        QCOMPARE(final.values.size(), 3);
        for (const RenderedLightValue &v : final.values) {
            QCOMPARE(v.finalValue, expected);
            QCOMPARE(v.dmx8Value, dmx8);
            // The flag tells whether scaling was applied, so it stays false at a level of exactly
            // 1.0 and is true in blackout.
            QCOMPARE(v.grandMasterScaled, blackout || grandMaster < 1.0);
            QCOMPARE(v.blackoutActive, blackout);
        }
        QCOMPARE(engine.mergedValues().value(s("w1"), s("Pan")), 1.0); // merged values stay unscaled
        const DmxUniverse u1 = engine.universe(1);
        QCOMPARE(int(u1.channel(1)), dmx8); // Dimmer
        QCOMPARE(int(u1.channel(2)), dmx8); // Pan coarse: 0.5 is 0x8000
        // At half level, 0.5 of 65535 rounds to 0x8000, whose low byte is 0. At full the value is
        // 0xFFFF and the low byte is 255.
        QCOMPARE(int(u1.channel(3)), blackout || grandMaster < 1.0 ? 0 : 255); // Pan fine
        QCOMPARE(int(u1.channel(15)), dmx8); // w2 Red
        QCOMPARE(int(u1.channel(20)), overrideChannel);
        QVERIFY(engine.universes().contains(7)); // override-only universe, blacked out too
        QCOMPARE(int(engine.universe(7).channel(5)), blackout ? 0 : 200);
    }

    void virtualDimmerScalesItsChannels_data()
    {
        // A QVariant can be invalid, which keeps a missing dimmer value apart from a dimmer at
        // 0.0. The first leaves red at full, the second turns it off.
        QTest::addColumn<QVariant>("dimmer"); // invalid: no dimmer value
        QTest::addColumn<double>("red");
        QTest::addColumn<int>("redChannel");
        QTest::newRow("half") << QVariant(0.5) << 0.5 << 128;
        QTest::newRow("no dimmer value") << QVariant() << 1.0 << 255;
        QTest::newRow("dimmer at zero") << QVariant(0.0) << 0.0 << 0;
        QTest::newRow("dimmer full") << QVariant(1.0) << 1.0 << 255;
    }
    void virtualDimmerScalesItsChannels()
    {
        QFETCH(QVariant, dimmer);
        QFETCH(double, red);
        QFETCH(int, redChannel);
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        // Both fixtures get the same values: bar has a virtual dimmer, w1 a real one on channel 1.
        // Only red on bar may follow the dimmer value.
        QHash<QString, double> cue{{s("bar::Red"), 1.0}, {s("w1::Red"), 1.0}};
        if (dimmer.isValid()) {
            cue.insert(s("bar::Dimmer"), dimmer.toDouble());
            cue.insert(s("w1::Dimmer"), dimmer.toDouble()); // a real dimmer scales nothing
        }
        engine.publishClipState(playingClip(s("c1"), -1, 1, cue));
        engine.render();
        QCOMPARE(engine.renderedValues().value(s("bar"), s("Red")), red);
        QCOMPARE(engine.renderedValues().value(s("w1"), s("Red")), 1.0);
        // The virtual dimmer has no channel of its own.
        const QMap<int, int> lit = redChannel ? QMap<int, int>{{1, redChannel}} : QMap<int, int>();
        // Comparing the whole universe also catches a dimmer value written to some channel. With
        // the dimmer at 0.5, red is 127.5 and rounds to 128; at zero nothing is lit and the
        // expected map is empty.
        QCOMPARE(litChannels(engine.universe(2)), lit);
        // Red of w1 stays at 255 in every row, even with its dimmer at zero, because the real
        // dimmer acts on its own channel.
        QCOMPARE(int(engine.universe(1).channel(5)), 255);
    }

    // Universes of enabled fixtures and of routes appear all zero; a
    // disabled fixture adds none.
    void universesToRender()
    {
        LightPatch patch;
        fillRig(patch);
        // This fixture is the only one in universe 3, so the universe may not appear as long as
        // the fixture is disabled.
        FixtureInstance off = rigFixture(s("w3"), washDefinition(), 4, 3, 1);
        off.enabled = false;
        QVERIFY(patch.insertFixture(off));
        LightRenderEngine engine;
        engine.setPatch(&patch);
        // No clip has been published: the cycle run by setPatch() creates the universes from the
        // enabled fixtures alone.
        QCOMPARE(sortedKeys(engine.universes().keys()), QList<int>({1, 2}));
        QCOMPARE(sortedKeys(engine.frames().keys()), QList<int>({1, 2}));
        for (const DmxUniverse &u : engine.universes())
            QVERIFY(litChannels(u).isEmpty());

        DmxInterfaceManager manager;
        manager.addInterface(new FakeDmxInterface(FakeDmxInterface::descriptorFor(s("fake"), 9), &manager));
        DmxUniverseRoute route;
        // Universe 9 holds no fixture, so only the route can make it appear. It has to be enabled,
        // and its interface is registered just above.
        route.universe = 9;
        route.interfaceId = s("fake");
        route.mode = s("Output");
        route.enabled = true;
        manager.setRoute(0, QString(), route);
        QVERIFY(manager.routedUniverses().contains(9));
        engine.setDmxInterfaceManager(&manager);
        // Setting the manager does not render universe 9 by itself; the render() below does, so
        // the spy is still in time to see it.
        QSignalSpy changed(&engine, &LightRenderEngine::universeChanged);
        engine.render();
        QVERIFY(engine.universes().contains(9));
        QVERIFY(engine.frames().contains(9));
        QVERIFY(litChannels(engine.universe(9)).isEmpty());
        // A universe that appears counts as changed even when all its channels are zero.
        QVERIFY(changed.contains({9}));
        QVERIFY(!engine.universes().contains(3));
    }

    void identicalCyclesAnnounceNothing()
    {
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        // One value per universe, Dimmer in 1 and Green in 2, so the first render changes both and
        // the second has nothing new in either.
        engine.publishClipState(playingClip(s("c1"), -1, 1, {{s("w1::Dimmer"), 0.5}, {s("bar::Green"), 1.0}}));
        QSignalSpy changed(&engine, &LightRenderEngine::universeChanged);
        engine.render();
        QCOMPARE(changed.size(), 2); // both universes got a value
        const quint64 sequence = engine.frameSequence();

        changed.clear();
        // The summary line is a debug message, so its category must be enabled before the render.
        // The filter rules apply to the whole process and are reset right after it.
        QLoggingCategory::setFilterRules(s("orvalis.dmx.debug=true"));
        LogCapture log;
        engine.render();
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(log.debugLines().contains(s("[DMX Pipeline] render produced universes=2 frames=2 changed=0 overrides=false")));
        QCOMPARE(changed.size(), 0);
        // The sequence counts cycles, not changes: it moves on by one although no universe
        // changed, and the loop below finds the new number in each frame.
        QCOMPARE(engine.frameSequence(), sequence + 1);
        const QHash<int, DmxFrame> frames = engine.frames();
        QCOMPARE(sortedKeys(frames.keys()), QList<int>({1, 2}));
        for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
            QCOMPARE(it->universe, it.key());
            QCOMPARE(it->sequence, sequence + 1);
            const DmxUniverse u = engine.universe(it.key());
            QCOMPARE(it->data, QByteArray(reinterpret_cast<const char *>(u.data()), 512));
        }
        // Byte 0 of a frame is channel 1. QByteArray stores char, which may be signed, so without
        // the cast 128 could read as -128.
        QCOMPARE(int(quint8(frames.value(1).data.at(0))), 128);
    }

    // A change on one channel alone, anywhere in the 512, is a change of
    // its universe; the same output again is none.
    void changeOnOneChannelIsSeen_data()
    {
        QTest::addColumn<int>("channel");
        // The channels lie at both ends and on either side of the middle, where a comparison done
        // in blocks could miss one. Channel 1 already carries the Dimmer at 128; the others start
        // at 0.
        for (int channel : {1, 256, 257, 300, 511, 512})
            QTest::addRow("channel %d", channel) << channel;
    }

    void changeOnOneChannelIsSeen()
    {
        QFETCH(int, channel);
        OverrideGuard guard;
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        engine.publishClipState(playingClip(s("c1"), -1, 1, {{s("w1::Dimmer"), 0.5}}));
        DmxOutputOverride *store = DmxOutputOverride::instance();
        engine.setOutputOverride(store);
        // Sets the baseline with the override store already attached, so the manual value written
        // next is the only difference between the two cycles.
        engine.render();

        QSignalSpy changed(&engine, &LightRenderEngine::universeChanged);
        store->setManualChannel(1, channel, 77);
        engine.render();
        // Exactly one signal, for universe 1: the other universe of the rig must not be announced
        // along with it.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 1);
        QCOMPARE(int(engine.universe(1).channel(channel)), 77);

        changed.clear();
        // The manual value is still in the store, so the output repeats exactly.
        engine.render();
        QCOMPARE(changed.size(), 0);
    }

    // The cycle keeps what it learnt of a clip until the clip or the fades
    // change: each step below must reach the wire, and only its own values.
    void fadeStepsAndChangedClipsReachTheWire()
    {
        OverrideGuard guard;
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        // Adds a running fade to a state. The target is read from cueValues under the same
        // fixture::parameter key, so the state must already hold its values. The state is taken by
        // reference, so a copy made earlier keeps its own fades.
        auto fadeOn = [](LightClipState &state, const char *fixture, const char *parameter, double current) {
            LightAutoFade fade;
            fade.fixtureId = s(fixture);
            fade.parameter = s(parameter);
            fade.targetValue = state.cueValues.value(fade.fixtureId + s("::") + fade.parameter);
            fade.startValue = 0.0;
            fade.currentValue = current;
            fade.progress = current;
            fade.durationMs = 1000;
            fade.startedAtMs = 1;
            fade.clipId = state.clipId;
            fade.playOrder = state.playOrder;
            fade.trackText = QString::number(state.trackIndex);
            state.autoFades.insert(fade.fixtureId + s("::") + fade.parameter, fade);
        };
        // Fetches the universe anew on each call, so it shows the output of the latest cycle.
        auto dmx = [&engine](int channel) { return int(engine.universe(1).channel(channel)); };

        LightClipState a = playingClip(s("a"), 0, 1, {{s("w1::dimmer"), 1.0}, {s("w1::tilt"), 1.0}});
        fadeOn(a, "w1", "dimmer", 0.2);
        fadeOn(a, "w1", "tilt", 0.2);
        LightClipState b = playingClip(s("b"), 1, 2, {{s("w2::dimmer"), 1.0}});
        fadeOn(b, "w2", "dimmer", 0.4);
        engine.publishClipState(a);
        engine.publishClipState(b);
        engine.render();
        // The wire follows the current fade value, not the cue value of 1.0, which would give 255.
        // 0.2 of 255 is 51 for the dimmer. Tilt is 16 bits wide: 0.2 of 65535 is 0x3333, and its
        // coarse byte is 51 too.
        QCOMPARE(dmx(1), 51);
        QCOMPARE(dmx(4), 51);
        QCOMPARE(dmx(11), 102);

        // A fade step: the same values, the fades moved on.
        LightClipState step = a;
        // The state keeps its clip id and cue values, so publishing it replaces the earlier one
        // with nothing but moved fades. An engine that only looked for changed cue values would go
        // on sending 51.
        step.autoFades.clear();
        fadeOn(step, "w1", "dimmer", 0.6);
        fadeOn(step, "w1", "tilt", 0.8);
        engine.publishClipState(step);
        engine.render();
        QCOMPARE(dmx(1), 153);
        QCOMPARE(dmx(4), 204);
        // The other clip was not published again and must keep its own fade value of 0.4.
        QCOMPARE(dmx(11), 102);
        // The values kept per track must follow the fade as well, not only the channels.
        QCOMPARE(engine.trackLtpValues().value(0).value(CueKey(s("w1"), s("tilt"))).currentValue, 0.8);

        // A fade that comes for a new clip, one that goes with its clip.
        LightClipState c = playingClip(s("c"), 2, 3, {{s("w2::tilt"), 1.0}});
        fadeOn(c, "w2", "tilt", 0.5);
        engine.publishClipState(c);
        // The removed clip drove the dimmer of w2 while the new one drives its tilt. Channel 11
        // must fall to 0 although the fixture is still in use, so no fade of the old clip may stay
        // behind.
        engine.removeClip(s("b"));
        engine.render();
        QCOMPARE(dmx(14), 128);
        QCOMPARE(dmx(11), 0);
        QCOMPARE(dmx(1), 153);

        // New values for the clip, their fades at their ends.
        LightClipState held = playingClip(s("a"), 0, 1, {{s("w1::dimmer"), 0.3}, {s("w1::tilt"), 0.8}});
        fadeOn(held, "w1", "dimmer", 0.3);
        fadeOn(held, "w1", "tilt", 0.8);
        engine.publishClipState(held);
        engine.render();
        // 0.3 of 255 is 76.5 and rounds up to 77. The remembered fade of the earlier step would
        // still give 153.
        QCOMPARE(dmx(1), 77);
        QCOMPARE(dmx(4), 204);
        const RenderedLightState rendered = engine.renderedValues();
        // The clip used lower case parameter names, and they are found here under Dimmer and Tilt.
        QCOMPARE(rendered.value(s("w1"), s("Dimmer")), 0.3);
        QCOMPARE(rendered.value(s("w2"), s("Tilt")), 0.5);
    }

    // Override values on an unused universe; once cleared, the universe is
    // announced as changed and loses its frame.
    void overridesAndVanishingUniverses()
    {
        OverrideGuard guard;
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        engine.publishClipState(playingClip(s("c1"), -1, 1, {{s("w1::Dimmer"), 1.0}}));
        DmxOutputOverride *store = DmxOutputOverride::instance();
        // No fixture uses universe 7, so it exists only through these values. Channel 512 checks
        // that the last channel is copied too.
        store->setManualChannel(7, 5, 200);
        store->setManualChannel(7, 512, 1);
        store->setManualChannel(1, 1, 10); // wins over the rendered Dimmer
        engine.setOutputOverride(store);
        // Read without a render() call: setting the override store runs a cycle at once, and that
        // cycle also takes in the published clip.
        QCOMPARE(litChannels(engine.universe(7)), (QMap<int, int>{{5, 200}, {512, 1}}));
        QCOMPARE(int(engine.universe(1).channel(1)), 10);
        QCOMPARE(engine.frame(7).sequence, engine.frameSequence());
        QCOMPARE(engine.renderedValues().value(s("w1"), s("Dimmer")), 1.0); // overrides touch channels only

        QSignalSpy changed(&engine, &LightRenderEngine::universeChanged);
        store->clearAll();
        engine.render();
        // Universe 7 disappears and channel 1 of universe 1 returns from the manual 10 to the
        // rendered 255. Universe 2 stays as it was and is not announced.
        QCOMPARE(changed.size(), 2);
        QVERIFY(changed.contains({7}));
        QVERIFY(changed.contains({1}));
        QVERIFY(!engine.universes().contains(7));
        QVERIFY(!engine.frames().contains(7));
        // Asking for a universe that has no frame is allowed and yields a frame with sequence 0.
        QCOMPARE(engine.frame(7).sequence, quint64(0));
        QCOMPARE(int(engine.universe(1).channel(1)), 255);
    }

    void readersClampTheUniverse_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("used");
        QTest::addColumn<bool>("rendered");
        QTest::newRow("zero") << 0 << 1 << true;
        QTest::newRow("negative") << -3 << 1 << true;
        // Universe numbers run from 1 to 32768. The clamped number is not rendered, so the readers
        // must return an empty universe of that number.
        QTest::newRow("above range") << 40000 << 32768 << false;
        QTest::newRow("in range, not rendered") << 5 << 5 << false;
    }
    void readersClampTheUniverse()
    {
        QFETCH(int, asked);
        QFETCH(int, used);
        QFETCH(bool, rendered);
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        engine.publishClipState(playingClip(s("c1"), -1, 1, {{s("w1::Dimmer"), 1.0}}));
        engine.render();

        LogCapture log;
        // frame() clamps silently while universe() warns, so frame() is called first and the log
        // is checked between the two.
        const DmxFrame frame = engine.frame(asked);
        QVERIFY(log.warnings().isEmpty());
        QCOMPARE(frame.universe, used);
        QCOMPARE(frame.data.size(), 512);
        // Sequence 0 tells an unrendered frame from a dark one; its data still has the full 512
        // bytes.
        QCOMPARE(frame.sequence, rendered ? engine.frameSequence() : quint64(0));
        QCOMPARE(int(quint8(frame.data.at(0))), rendered ? 255 : 0);

        const DmxUniverse universe = engine.universe(asked);
        QCOMPARE(universe.universe(), used);
        QCOMPARE(int(universe.channel(1)), rendered ? 255 : 0);
        // A number already in range must log nothing. Otherwise the list comparison demands
        // exactly one warning, with both the asked and the used number.
        if (asked == used)
            QVERIFY(log.warnings().isEmpty());
        else
            QCOMPARE(log.warnings(), QStringList(QStringLiteral("[LightRenderEngine] invalid universe %1 - using %2")
                                                     .arg(asked)
                                                     .arg(used)));
    }

    void sixteenBitWritesCoarseAndFine()
    {
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        // 0.75 of 65535 rounds to 0xBFFF.
        engine.publishClipState(playingClip(s("c1"), -1, 1, {{s("w1::Pan"), 0.75}, {s("w2::Pan"), 1.0}}));
        engine.render();
        const DmxUniverse u1 = engine.universe(1);
        // The coarse byte goes to the lower channel and the fine byte to the next one. 1.0 has to
        // reach 0xFFFF, so both bytes of the second fixture are 0xFF.
        QCOMPARE(litChannels(u1), (QMap<int, int>{{2, 0xBF}, {3, 0xFF}, {12, 0xFF}, {13, 0xFF}}));
        const RenderedLightState final = engine.renderedValues();
        for (const RenderedLightValue &v : final.values) {
            if (v.fixtureUuid == s("w1"))
                QCOMPARE(v.dmx16Value, 0xBFFF);
        }
    }

    // ---- Watched light tracks ----------------------------------------------

    void watchedTracks()
    {
        LightPatch patch;
        LightRenderEngine engine;
        engine.setPatch(&patch);
        LightTrack first;
        first.setIndex(0);
        first.setLightMaster(0.4);
        // Allocated on the heap because the test deletes it later while the engine is still
        // watching it.
        auto *second = new LightTrack;
        second->setIndex(3);
        second->setMergeMode(1);
        second->setOn(false);

        QSignalSpy started(&engine, &LightRenderEngine::renderStarted);
        // The first track is listed twice on purpose; the call still runs a single cycle.
        engine.setLightTracks({&first, second, &first});
        QCOMPARE(started.size(), 1);
        QCOMPARE(engine.trackMasterLevel(0), 0.4);
        QCOMPARE(engine.trackMasterLevel(3), 1.0);
        // No track has index 7. An unknown index reads as full level, switched on and not LTP, so
        // a missing track neither dims nor mutes anything.
        QCOMPARE(engine.trackMasterLevel(7), 1.0);
        QVERIFY(engine.isTrackOn(0));
        QVERIFY(!engine.isTrackOn(3));
        QVERIFY(engine.isTrackOn(7));
        QVERIFY(!engine.isTrackLtp(0));
        QVERIFY(engine.isTrackLtp(3));
        QVERIFY(!engine.isTrackLtp(7));

        // Each change signal requests one coalesced cycle.
        first.setLightMaster(0.6);
        second->setMergeMode(0);
        second->setOn(true);
        QVERIFY(engine.isRenderPending());
        // Levels are read from the track right away, while the cycle that will use them is still
        // pending.
        QCOMPARE(engine.trackMasterLevel(0), 0.6);
        QVERIFY(started.wait(200));
        // wait() returns at the first signal, so this extra time is needed to notice a second
        // cycle. The three changes above must add only one.
        QTest::qWait(30);
        QCOMPARE(started.size(), 2);

        // Deleting a watched track renders at once instead of requesting a delayed cycle, and its
        // index falls back to the defaults.
        delete second;
        QCOMPARE(started.size(), 3);
        QVERIFY(engine.isTrackOn(3));

        // A new list replaces the old one.
        LightTrack third;
        third.setIndex(0);
        third.setLightMaster(0.2);
        engine.setLightTracks({&third, &first});
        // Two tracks share index 0, so the order of the list decides which one is read.
        QCOMPARE(engine.trackMasterLevel(0), 0.2); // first match wins
        engine.removeLightTrack(third.id().toString(QUuid::WithoutBraces));
        QCOMPARE(engine.trackMasterLevel(0), 0.6);
        // One cycle for the new list and one for the removal, on top of the three counted before.
        // Both run synchronously, as no event loop runs in between.
        QCOMPARE(started.size(), 5);
        // An empty list releases the remaining track, so the engine watches none when the local
        // tracks are destroyed.
        engine.setLightTracks({});
        QCOMPARE(engine.trackMasterLevel(0), 1.0);
    }
};

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included after
// the class for the meta-object code to be compiled.
ORV_TEST_MAIN(TestLightRenderOutput)
#include "tst_lightrenderoutput.moc"
