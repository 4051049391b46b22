// The cycle that merges again only what some clips' fades moved must give
// what the full cycle gives: two engines take the same random sequences of
// fade steps, GOs, stops, programmer and master moves, one with partial
// cycles and one without, and every output is compared after every cycle.

#include "FakeLightTrack.h"
#include "RenderRig.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightAutoFade.h"
#include "light/render/LightRenderEngine.h"
#include "light/render/LightTrackSource.h"
#include "light/render/ManualLightClock.h"
#include "lightwindows/strips/LightPlayer.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <memory>

using namespace Orvalis::Light;

namespace {

// The six washes are patched in this order, three to a group, so w1 to w3 get the universe
// argument 1 and w4 to w6 get 2. A change that reaches a single clip can therefore leave one of
// the two groups untouched.
const QStringList kWashes = {QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("w3"), QStringLiteral("w4"),
                             QStringLiteral("w5"), QStringLiteral("w6")};
const QStringList kWashParameters = {QStringLiteral("dimmer"), QStringLiteral("pan"), QStringLiteral("tilt"),
                                     QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")};
// The bar has its own list without pan and tilt, so that a key drawn for it names one of these
// four parameters rather than a wash parameter.
const QStringList kBarParameters = {QStringLiteral("dimmer"), QStringLiteral("red"), QStringLiteral("green"),
                                    QStringLiteral("blue")};

// One engine with its programmer, as the program wires them.
struct Side
{
    LightRenderEngine engine;
    LightProgrammer programmer;
};

// Compares two value lists position by position, so a different order fails just as a different
// value does. The doubles are compared with == and no tolerance, because both engines are expected
// to reach the same result to the last bit. A failed QVERIFY2 returns from this helper alone,
// which is why the tests ask currentTestFailed() afterwards.
void compareValues(const QList<RenderedLightValue> &a, const QList<RenderedLightValue> &b, const char *what,
                   int step)
{
    // The sizes are checked first because the loop indexes b with positions taken from a, and
    // b.at(i) would be out of range if b were shorter.
    QVERIFY2(a.size() == b.size(), qPrintable(QStringLiteral("%1 at step %2: %3 values against %4")
                                                  .arg(QLatin1String(what)).arg(step).arg(a.size()).arg(b.size())));
    for (qsizetype i = 0; i < a.size(); ++i) {
        const RenderedLightValue &x = a.at(i);
        const RenderedLightValue &y = b.at(i);
        const bool same = x.fixtureUuid == y.fixtureUuid && x.parameterName == y.parameterName
            && x.finalValue == y.finalValue && x.dmx8Value == y.dmx8Value && x.dmx16Value == y.dmx16Value
            && x.targetValue == y.targetValue && x.requestedValue == y.requestedValue && x.fadeLevel == y.fadeLevel
            && x.trackMaster == y.trackMaster && x.trackMasterScaled == y.trackMasterScaled
            && x.ltpOrder == y.ltpOrder && x.mergeMode == y.mergeMode && x.htp == y.htp && x.ltp == y.ltp
            && x.htpReplaced == y.htpReplaced && x.sourceType == y.sourceType && x.clipId == y.clipId
            && x.trackIndex == y.trackIndex && x.grandMasterScaled == y.grandMasterScaled;
        QVERIFY2(same, qPrintable(QStringLiteral("%1 at step %2, value %3 (%4 %5): %6 against %7")
                                      .arg(QLatin1String(what))
                                      .arg(step)
                                      .arg(i)
                                      .arg(x.fixtureUuid, x.parameterName)
                                      .arg(x.finalValue)
                                      .arg(y.finalValue)));
    }
}

// Goes from the value lists through the DMX bytes to the state kept between cycles, which are the
// track tables and the transitions. A difference in that kept state might reach the output only
// some cycles later, so comparing it here reports the step at which the engines parted.
void compareSides(LightRenderEngine &partial, LightRenderEngine &full, int step)
{
    compareValues(partial.renderedValues().values, full.renderedValues().values, "rendered", step);
    compareValues(partial.mergedValues().values, full.mergedValues().values, "merged", step);
    const QHash<int, DmxUniverse> a = partial.universes();
    const QHash<int, DmxUniverse> b = full.universes();
    QCOMPARE(a.keys().size(), b.keys().size());
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        // With the counts equal, finding each key of a in b is enough to show that both have the
        // same universes; no second loop over b is needed.
        QVERIFY2(b.contains(it.key()), qPrintable(QStringLiteral("universe %1 at step %2").arg(it.key()).arg(step)));
        QVERIFY2(std::memcmp(it->data(), b.value(it.key()).data(), DmxUniverse::ChannelCount) == 0,
                 qPrintable(QStringLiteral("universe %1 differs at step %2").arg(it.key()).arg(step)));
    }
    const auto tablesA = partial.trackLtpValues();
    const auto tablesB = full.trackLtpValues();
    QCOMPARE(tablesA.size(), tablesB.size());
    for (auto track = tablesA.cbegin(); track != tablesA.cend(); ++track) {
        // value() gives an empty table for a track that b lacks, so a table with entries on one
        // side fails at the size check below instead of being skipped.
        const auto other = tablesB.value(track.key());
        QCOMPARE(track->size(), other.size());
        for (auto it = track->cbegin(); it != track->cend(); ++it) {
            // A key missing on the other side yields a default TrackLtpValue here, which is then
            // compared like a real one.
            const TrackLtpValue theirs = other.value(it.key());
            QVERIFY2(it->currentValue == theirs.currentValue && it->playOrder == theirs.playOrder
                         && it->ownerClipId == theirs.ownerClipId && it->active == theirs.active,
                     qPrintable(QStringLiteral("track %1 %2 at step %3").arg(track.key()).arg(it.key().text()).arg(step)));
        }
    }
    QCOMPARE(partial.activeTransitionCount(), full.activeTransitionCount());
    // playbackValue() answers from another list than renderedValues(), so it is read separately,
    // for all 36 pairs of wash and parameter, including those no clip has touched.
    for (const QString &fixture : kWashes) {
        for (const QString &parameter : kWashParameters)
            QCOMPARE(partial.playbackValue(fixture, parameter), full.playbackValue(fixture, parameter));
    }
}

void compareSides(Side &partial, Side &full, int step)
{
    compareSides(partial.engine, full.engine, step);
}

// A clip as the test plays it: its state and the fades it moves.
struct PlayedClip
{
    LightClipState state;
    int steps = 10; // fade steps to the end
    int done = 0;
};

} // namespace

// The first test searches for differences with random operations, the second does the same
// comparison with real players driving the fades, the third pins down the exact channels and
// signals of a fade step, and the last compares an engine that has a past with one that has none.
class TestLightRenderChanged : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false")); }

    void sameOutputAsTheFullCycle_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("withBar");
        // Even seeds add the LED bar, so four of the eight rows run with washes alone and four
        // with the mixed rig.
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
            QTest::addRow("seed %u", seed) << seed << (seed % 2 == 0);
    }
    void sameOutputAsTheFullCycle()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, withBar);
        // The fixed seed makes a failing row repeatable. The sequence depends on the number and
        // order of the draws, so adding or moving a draw changes the operations that follow it for
        // that seed.
        QRandomGenerator random(seed);
        LightPatch patch;
        // The last two arguments are 1 and 21 for w3, and 2 and 1 for w4: the integer division
        // picks the group and the remainder the place within it, so no two washes share the same
        // pair.
        for (int i = 0; i < kWashes.size(); ++i)
            patch.insertFixture(rigFixture(kWashes.at(i), washDefinition(), i + 1, 1 + i / 3, 1 + (i % 3) * 10));
        if (withBar)
            patch.insertFixture(rigFixture(QStringLiteral("bar"), ledBarDefinition(), 9, 4, 1));
        // Both engines read this one clock, so time cannot differ between them. The patch, the
        // clock and the tracks are declared before the sides and are therefore destroyed after the
        // engines that were given pointers to them.
        ManualLightClock clock;
        clock.advance(1000);
        std::vector<std::unique_ptr<FakeLightTrack>> tracks;
        for (int t = 0; t < 3; ++t)
            tracks.push_back(std::make_unique<FakeLightTrack>(t));
        Side sides[2];
        for (Side &side : sides) {
            side.engine.setClock(&clock);
            side.programmer.setPatch(&patch);
            side.engine.setPatch(&patch);
            side.engine.setProgrammer(&side.programmer);
            QList<LightTrackSource *> sources;
            for (const auto &track : tracks)
                sources.append(track.get());
            side.engine.setLightTracks(sources);
        }
        // Index 1 is the reference side from here on; index 0 keeps partial cycles. The calls to
        // compareSides() and the counter checks at the end rely on this order.
        sides[1].engine.setPartialCyclesEnabled(false);

        QList<PlayedClip> clips;
        quint64 playOrder = 1;
        int clipNumber = 0;
        // Runs the same call on both sides. Random values must be drawn before it and captured,
        // because a draw inside the call would happen twice and give the two engines different
        // input.
        auto both = [&sides](const auto &call) {
            for (Side &side : sides)
                call(side);
        };
        auto publish = [&](const LightClipState &state) { both([&state](Side &side) { side.engine.publishClipState(state); }); };
        // Plays a new clip on one of three tracks. The play order rises with every GO, so a later
        // clip outranks earlier ones, and the clip number is not used again after a removal.
        auto go = [&]() {
            PlayedClip clip;
            LightClipState &state = clip.state;
            state = playingClip(QStringLiteral("clip-%1").arg(++clipNumber), int(random.bounded(3)), playOrder++, {});
            state.phase = LightClipState::FadingIn;
            state.fading = true;
            // Between 2 and 13 steps, so that clips started close together still end their fades
            // in different cycles.
            clip.steps = 2 + int(random.bounded(12));
            // About three clips in four fade all their keys; in the others a key may be left
            // without a fade.
            const bool allFade = random.bounded(4) != 0;
            const int keys = 1 + int(random.bounded(10));
            for (int k = 0; k < keys; ++k) {
                // The draw is skipped by short-circuit when there is no bar, so rows with and
                // without the bar use up random numbers differently.
                const bool bar = withBar && random.bounded(5) == 0;
                const QString fixture = bar ? QStringLiteral("bar") : kWashes.at(random.bounded(kWashes.size()));
                const QStringList &parameters = bar ? kBarParameters : kWashParameters;
                const QString parameter = parameters.at(random.bounded(parameters.size()));
                const QString key = fixture + QLatin1String("::") + parameter;
                const double target = random.bounded(101) / 100.0;
                // A key can be drawn more than once; the insert then replaces the cue value, and
                // the clip ends up with fewer keys than were drawn.
                state.cueValues.insert(key, target);
                // Leaving here gives a key that has a cue value but no new fade, so that clips
                // mixing fading and held keys are part of the sequences.
                if (!allFade && random.bounded(2) == 0)
                    continue;
                LightAutoFade fade;
                fade.fixtureId = fixture;
                fade.parameter = parameter;
                fade.startValue = fade.currentValue = random.bounded(101) / 100.0;
                fade.targetValue = target;
                // The duration is 100 ms for each step, yet the cycles below advance the clock by
                // 20 ms. The fade is not marked as timed, so its current value comes from step()
                // and not from the clock.
                fade.durationMs = fade.fadeInMs = 100 * clip.steps;
                fade.playOrder = state.playOrder;
                fade.clipId = state.clipId;
                fade.trackText = QString::number(state.trackIndex);
                fade.startedAtMs = clock.nowMs();
                state.autoFades.insert(key, fade);
            }
            clips.append(clip);
            publish(state);
        };
        // Moves all the fades of one clip by one step and publishes the whole state. A clip that
        // has reached its end is left alone and publishes nothing, so such a cycle may have no
        // change in it.
        auto step = [&](PlayedClip &clip) {
            if (clip.done >= clip.steps)
                return;
            ++clip.done;
            // With 4 steps the progress runs 0.25, 0.5, 0.75, 1.0. The last division is a number
            // by itself and gives exactly 1.0, so the comparisons with 1.0 do not miss the end.
            const double progress = double(clip.done) / clip.steps;
            for (LightAutoFade &fade : clip.state.autoFades) {
                fade.progress = progress;
                fade.currentValue = fade.startValue + (fade.targetValue - fade.startValue) * progress;
                fade.done = progress >= 1.0;
            }
            // The change from fading in to holding goes out in the same publication as the last
            // fade values, so the engines get a clip whose phase changes together with its values.
            if (progress >= 1.0) {
                clip.state.fading = false;
                clip.state.phase = LightClipState::Holding;
            }
            publish(clip.state);
        };

        // Three clips are playing before the first cycle, so the operations have something to act
        // on from the start.
        for (int i = 0; i < 3; ++i)
            go();
        for (int n = 0; n < 400; ++n) {
            clock.advance(20);
            // The draw is split by weight: 8 in 100 are a GO and 64 are fade steps, and the
            // remaining 28 are spread over the changes that interrupt a run of fade steps.
            const quint32 op = random.bounded(100);
            // With no clip left a GO is forced. The branches below may therefore draw an index
            // from the list without checking that it has entries.
            if (clips.isEmpty() || op < 8) {
                go();
            } else if (op < 72) {
                // One or two clips move their fades.
                step(clips[random.bounded(clips.size())]);
                // The second draw may hit the same clip, which then moves two steps and is
                // published twice before a single cycle.
                if (random.bounded(3) == 0)
                    step(clips[random.bounded(clips.size())]);
            } else if (op < 77) {
                // Taking the clip out of the list also keeps later operations from publishing it
                // again. Its id is copied out first and lives until both engines have removed the
                // clip.
                const QString id = clips.takeAt(random.bounded(clips.size())).state.clipId;
                both([&id](Side &side) { side.engine.removeClip(id); });
            } else if (op < 80) {
                // One draw in three returns the master to exactly 1.0, so the run goes back and
                // forth between scaled and unscaled output.
                const double level = random.bounded(3) == 0 ? 1.0 : random.bounded(101) / 100.0;
                both([level](Side &side) { side.engine.setGrandMaster(level); });
            } else if (op < 85) {
                const QString fixture = kWashes.at(random.bounded(kWashes.size()));
                const QString parameter = kWashParameters.at(random.bounded(kWashParameters.size()));
                const double value = random.bounded(101) / 100.0;
                // The fixture, parameter and value are drawn even when the programmer is then
                // cleared, so both outcomes use the same number of draws.
                const bool clear = random.bounded(4) == 0;
                both([&](Side &side) {
                    if (clear)
                        side.programmer.clearAll();
                    else
                        side.programmer.setParameterImmediate(fixture, parameter, value, QStringLiteral("test"));
                });
            } else if (op < 89) {
                // The tracks are shared by both engines, so one call changes the input of both and
                // must not go through both().
                FakeLightTrack &track = *tracks[random.bounded(3)];
                track.set(random.bounded(2) == 0 ? 1.0 : random.bounded(101) / 100.0, random.bounded(8) != 0);
            } else if (op < 93) {
                // The clip's own level moves: the same values, published again.
                PlayedClip &clip = clips[random.bounded(clips.size())];
                clip.state.fadeValue = random.bounded(101) / 100.0;
                clip.state.trackMaster = random.bounded(101) / 100.0;
                publish(clip.state);
            } else if (op < 96) {
                // New values for a playing clip.
                PlayedClip &clip = clips[random.bounded(clips.size())];
                // The fades of the clip keep their old targets. A clip that is still fading
                // therefore has cue values that differ from where its fades are heading.
                for (auto it = clip.state.cueValues.begin(); it != clip.state.cueValues.end(); ++it)
                    *it = random.bounded(101) / 100.0;
                publish(clip.state);
            } else if (op < 98) {
                PlayedClip &clip = clips[random.bounded(clips.size())];
                // step() does not look at this flag, so a paused clip may still have its fades
                // moved and published.
                clip.state.paused = !clip.state.paused;
                publish(clip.state);
            } else {
                both([](Side &side) { side.programmer.setBlindMode(!side.programmer.blindMode()); });
            }
            // Both engines render before the comparison, whatever the operation was, so they are
            // compared at the same clock time and after the same input.
            both([](Side &side) { side.engine.render(); });
            compareSides(sides[0], sides[1], n);
            if (QTest::currentTestFailed())
                return;
        }
        // If the reference side had taken partial cycles, the test would compare the partial cycle
        // with itself and prove nothing.
        QCOMPARE(sides[1].engine.partialCycleCount(), quint64(0));
        // The sequences are mostly fade steps: many cycles must be partial.
        QVERIFY2(sides[0].engine.partialCycleCount() > 20,
                 qPrintable(QString::number(sides[0].engine.partialCycleCount())));
    }

    // The light player's fade steps are partial cycles, and land where the
    // full cycle lands.
    void thePlayersFadeStepsArePartial()
    {
        LightPatch patch;
        fillRig(patch);
        ManualLightClock clock;
        clock.advance(1000);
        LightRenderEngine engines[2];
        // Declared after the engines, so the players are destroyed first and do not outlive the
        // engine each was given.
        std::unique_ptr<LightPlayer> players[2][2];
        for (int e = 0; e < 2; ++e) {
            engines[e].setClock(&clock);
            engines[e].setPatch(&patch);
            for (int t = 0; t < 2; ++t) {
                players[e][t] = std::make_unique<LightPlayer>();
                players[e][t]->setRenderEngine(&engines[e]);
                players[e][t]->setTrackIndex(t);
            }
        }
        engines[1].setPartialCyclesEnabled(false);
        auto payload = [](const QString &id, const QVariantMap &cue) {
            return QVariantHash{{QStringLiteral("ID"), id}, {QStringLiteral("row"), 1}, {QStringLiteral("column"), 0},
                                {QStringLiteral("lightCue"), cue}, {QStringLiteral("lightFadeInMs"), 1000}};
        };
        // The held cue sits on the other track and on another fixture than the fading one, so the
        // later fade steps leave its values alone.
        for (int e = 0; e < 2; ++e)
            players[e][0]->play(payload(QStringLiteral("held"), {{"w2::Dimmer", 0.6}, {"w2::Pan", 0.3}}));
        // 1500 ms is past the 1000 ms fade. The value still has to be waited for, because the
        // player takes its step from the event loop and not in the call that moves the clock.
        clock.advance(1500);
        for (LightRenderEngine &engine : engines)
            QTRY_COMPARE_WITH_TIMEOUT(engine.renderedValues().value(QStringLiteral("w2"), QStringLiteral("Dimmer")), 0.6,
                                      5000);
        for (int e = 0; e < 2; ++e)
            players[e][1]->play(payload(QStringLiteral("fading"), {{"w1::Dimmer", 0.8}, {"w1::Pan", 0.9}, {"bar::Red", 1.0}}));
        // The held cue may already have caused partial cycles, so the later count is taken from
        // here.
        const quint64 before = engines[0].partialCycleCount();
        for (int step = 0; step < 10; ++step) {
            // Both fading players publish their step before the cycles.
            QSignalSpy partialStep(players[0][1].get(), &LightPlayer::fadeValueChanged);
            QSignalSpy fullStep(players[1][1].get(), &LightPlayer::fadeValueChanged);
            clock.advance(100);
            QTRY_VERIFY_WITH_TIMEOUT(partialStep.count() > 0 && fullStep.count() > 0, 5000);
            for (LightRenderEngine &engine : engines)
                engine.render();
            compareSides(engines[0], engines[1], step);
            if (QTest::currentTestFailed())
                return;
        }
        // Ten steps of 100 ms make up the whole fade time of 1000 ms, so the value must now be the
        // target itself.
        QCOMPARE(engines[0].renderedValues().value(QStringLiteral("w1"), QStringLiteral("Dimmer")), 0.8);
        QVERIFY2(engines[0].partialCycleCount() - before >= 8,
                 qPrintable(QString::number(engines[0].partialCycleCount() - before)));
    }

    // A fade step of one clip leaves every other value's record as it was
    // and changes the channels of that clip only.
    void aFadeStepWritesOnlyItsClipsChannels()
    {
        LightPatch patch;
        fillRig(patch);
        ManualLightClock clock;
        clock.advance(1000);
        LightRenderEngine engine;
        engine.setClock(&clock);
        engine.setPatch(&patch);
        LightClipState held = playingClip(QStringLiteral("held"), 0, 1, {{QStringLiteral("w2::dimmer"), 0.5}});
        engine.publishClipState(held);
        LightClipState fading = playingClip(QStringLiteral("fading"), 1, 2, {{QStringLiteral("w1::dimmer"), 1.0}});
        LightAutoFade fade;
        fade.fixtureId = QStringLiteral("w1");
        fade.parameter = QStringLiteral("dimmer");
        fade.targetValue = 1.0;
        fade.durationMs = 1000;
        fade.clipId = fading.clipId;
        fade.startedAtMs = clock.nowMs();
        fading.autoFades.insert(QStringLiteral("w1::dimmer"), fade);
        engine.publishClipState(fading);
        // This first cycle brings both clips into the output. The signal is connected after it, so
        // the list below holds only the notices of the four fade steps.
        engine.render();
        QList<int> changed;
        connect(&engine, &LightRenderEngine::universeChanged, this, [&changed](int u) { changed.append(u); });
        for (int i = 1; i <= 4; ++i) {
            fading.autoFades[QStringLiteral("w1::dimmer")].currentValue = i / 4.0;
            fading.autoFades[QStringLiteral("w1::dimmer")].progress = i / 4.0;
            engine.publishClipState(fading);
            engine.render();
            // The cue value is 1.0 throughout, so the channel shows that the fade's current value
            // wins: 64, 128, 191 and 255. The held dimmer stays at 128, which is 127.5 rounded up.
            QCOMPARE(engine.universe(1).channel(1), quint8(qRound(255 * i / 4.0)));
            QCOMPARE(engine.universe(1).channel(11), quint8(128));
            QCOMPARE(engine.universe(1).changedChannels(), QSet<int>{1});
        }
        // Exactly four: the cycle before the loop was a full one, and none of the four steps fell
        // back to a full one.
        QCOMPARE(engine.partialCycleCount(), quint64(4));
        QCOMPARE(changed, (QList<int>{1, 1, 1, 1}));
    }

    // An engine that took the fades through changes renders what a fresh
    // engine renders from where they ended: the fades it found once by key
    // are not read again from where they lay before.
    void fadesFoundAgainAfterChanges_data()
    {
        QTest::addColumn<int>("change");
        QTest::addRow("fades moved and published again") << 0;
        QTest::addRow("clip removed, then played again") << 1;
        QTest::addRow("fixture removed from the patch") << 2;
        QTest::addRow("another clip's fades came and went") << 3;
    }
    void fadesFoundAgainAfterChanges()
    {
        QFETCH(int, change);
        ManualLightClock clock;
        clock.advance(1000);
        // Builds the same clip for a given progress, so calls with 0.2 and 0.6 differ only in how
        // far the fades have come. The target depends on the position of the key, so the order of
        // the fixtures matters.
        auto fadingClip = [&clock](const QString &id, quint64 playOrder, const QStringList &fixtures, double progress,
                                   int track = 0) {
            LightClipState state = playingClip(id, track, playOrder, {});
            state.phase = LightClipState::FadingIn;
            state.fading = true;
            int k = 0;
            for (const QString &fixture : fixtures) {
                for (const QString &parameter : kWashParameters) {
                    const QString key = fixture + QLatin1String("::") + parameter;
                    // Gives 0.17, 0.34, 0.51 and so on; the sixth key wraps round to 0.01. The 12
                    // keys of two fixtures get 12 different targets, so a fade read from the wrong
                    // place shows up as a wrong value.
                    const double target = double((++k * 17) % 101) / 100.0;
                    state.cueValues.insert(key, target);
                    LightAutoFade fade;
                    fade.fixtureId = fixture;
                    fade.parameter = parameter;
                    fade.targetValue = target;
                    fade.currentValue = target * progress;
                    fade.progress = progress;
                    fade.durationMs = fade.fadeInMs = 1000;
                    fade.playOrder = playOrder;
                    fade.clipId = id;
                    fade.trackText = QString::number(track);
                    fade.startedAtMs = clock.nowMs();
                    state.autoFades.insert(key, fade);
                }
            }
            return state;
        };
        LightPatch patch;
        fillRig(patch);
        // The fresh engine gets its own patch, which goes through the same removal before that
        // engine sees it. It therefore starts from the end state without having lived through the
        // change.
        LightPatch endPatch;
        fillRig(endPatch);
        const QStringList fixtures = {QStringLiteral("w1"), QStringLiteral("w2")};
        LightRenderEngine engine;
        engine.setClock(&clock);
        engine.setPatch(&patch);
        // The engine must render once before the change, so that it has already looked up the
        // fades it is later expected to look up again.
        engine.publishClipState(fadingClip(QStringLiteral("c"), 1, fixtures, 0.2));
        engine.render();
        LightClipState end = fadingClip(QStringLiteral("c"), 1, fixtures, 0.6);
        switch (change) {
        case 0:
            engine.publishClipState(fadingClip(QStringLiteral("c"), 1, fixtures, 0.4));
            engine.render();
            engine.publishClipState(end);
            break;
        case 1:
            engine.removeClip(QStringLiteral("c"));
            // The reversed fixtures swap the targets: w1 dimmer had 0.17 and now has 0.18. A place
            // remembered from the removed clip would give the other fixture's value.
            end = fadingClip(QStringLiteral("c"), 2, {QStringLiteral("w2"), QStringLiteral("w1")}, 0.6);
            engine.publishClipState(end);
            break;
        case 2:
            QVERIFY(patch.removeFixture(QStringLiteral("w2")));
            // The end state still carries fades for w2, which is in neither patch now, so both
            // engines have to deal with keys that have no fixture.
            QVERIFY(endPatch.removeFixture(QStringLiteral("w2")));
            engine.render();
            engine.publishClipState(end);
            break;
        case 3:
            // Without a track, so that they leave no value behind.
            for (int i = 0; i < 3; ++i) {
                // These clips fade w1 as well and have a higher play order than the clip under
                // test, so they take over its values until they are removed.
                engine.publishClipState(fadingClip(QStringLiteral("other%1").arg(i), 5 + i, {QStringLiteral("w1")}, 0.5, -1));
                engine.render();
                engine.removeClip(QStringLiteral("other%1").arg(i));
            }
            engine.publishClipState(end);
            break;
        }
        engine.render();
        LightRenderEngine fresh;
        fresh.setClock(&clock);
        fresh.setPatch(&endPatch);
        fresh.publishClipState(end);
        fresh.render();
        // Two empty lists would compare as equal, so the test first makes sure that there is
        // something to compare.
        QVERIFY(!fresh.renderedValues().values.isEmpty());
        compareValues(engine.renderedValues().values, fresh.renderedValues().values, "rendered", change);
        compareValues(engine.mergedValues().values, fresh.mergedValues().values, "merged", change);
    }
};

// The test needs no window but does need an event loop for the players. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestLightRenderChanged)
#include "tst_lightrenderchanged.moc"
