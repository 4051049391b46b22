// One light render cycle: 2,000 fixtures (16-bit pan and tilt, red, green,
// blue, white, dimmer) over 64 universes, 20 playing clips on 4 light tracks
// with an automatic fade on every key, and a programmer of 200 entries. The
// clips drive 5, 20 or 100 fixtures each (700, 2,800 or 14,000 keys; with
// 100 every fixture of the rig is driven). Times render() and prints the median and the
// 99th percentile of full cycles; then times one step of one clip's fade (the
// clip published again with its fades moved on, and the render after it),
// with a full cycle and with the cycle that merges only what moved; the full
// cycle right after a clip is published with new values; and, on the rigs
// with smaller clips, the fade step of one more cue of 700 keys (100
// fixtures), both as a clip publishing its moved fades and as the running
// program steps it: published once as a timed fade, then each step moves the
// light clock by 4 ms and renders. Goals: 14,000 values under 2 ms median
// and 4 ms 99th percentile, 2,960 under 0.5 ms, a 700-key fade step under
// 0.5 ms. Leaves out: the players' fade ticks and the DMX send. Run by hand;
// "--steps" times only the 700-key steps (for a profiler).

#include "BenchSpotRig.h"
#include "light/model/FixtureDefinition.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightClock.h"
#include "light/render/LightRenderEngine.h"
#include "light/render/ManualLightClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Orvalis::Light;

namespace {

constexpr int kFixtures = 2000;
constexpr int kUniverses = 64;
constexpr int kClips = 20;
constexpr int kTracks = 4;
constexpr int kProgrammerEntries = 200;
constexpr int kRuns = 1000;

QJsonObject makePatchJson()
{
    const FixtureDefinition definition = spotDefinition();
    QJsonArray fixtures;
    for (int i = 0; i < kFixtures; ++i)
        fixtures.append(spotFixture(definition, i, kUniverses).toJson());
    return {{QStringLiteral("format"), QStringLiteral("OrvalisLightPatch")},
            {QStringLiteral("version"), 1},
            {QStringLiteral("fixtures"), fixtures}};
}

// Clip c drives fixtures c * stride .. c * stride + perClip - 1, each key
// half way through a fade.
LightClipState makeClip(LightRenderEngine &engine, int c, int stride, int perClip)
{
    LightClipState state;
    state.clipId = QStringLiteral("clip-%1").arg(c);
    const qint64 startedAt = engine.clock()->nowMs() + 1; // stamped, as the players do
    state.trackIndex = c % kTracks;
    state.playOrder = engine.nextPlayOrder();
    state.isPlaying = true;
    state.fading = true;
    state.phase = LightClipState::FadingIn;
    state.fadeValue = 0.5;
    for (int f = c * stride; f < c * stride + perClip; ++f) {
        int k = 0;
        for (const char *name : kSpotParameters) {
            const QString parameter = QLatin1String(name);
            const QString key = spotUuid(f) + QLatin1String("::") + parameter;
            const double target = double((f * 7 + k++ * 13) % 101) / 100.0;
            state.cueValues.insert(key, target);
            LightAutoFade fade;
            fade.fixtureId = spotUuid(f);
            fade.parameter = parameter;
            fade.targetValue = target;
            fade.currentValue = target / 2;
            fade.durationMs = 3000;
            fade.fadeInMs = 3000;
            fade.progress = 0.5;
            fade.startedAtMs = startedAt;
            fade.playOrder = state.playOrder;
            fade.clipId = state.clipId;
            fade.trackText = QString::number(state.trackIndex);
            state.autoFades.insert(key, fade);
        }
    }
    return state;
}

struct Figures
{
    double median;
    double p99;
    double min;
    double max;
};

template <typename Step>
Figures run(Step step)
{
    for (int i = 0; i < 20; ++i)
        step(i); // warm up
    std::vector<double> ms;
    ms.reserve(kRuns);
    QElapsedTimer timer;
    for (int i = 0; i < kRuns; ++i) {
        timer.start();
        step(i);
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.front(), ms.back()};
}

// The goals of a rig of the size: 14,000 values and more, else 2,960 and less.
bool goalsMet(qsizetype values, const Figures &f)
{
    return values >= 14000 ? f.median < 2.0 && f.p99 < 4.0 : f.median < 0.5;
}

// One more cue of 700 keys fading over the first 100 fixtures, on a fifth
// track: published anew with its fades moved, then as a timed fade.
void benchBigStep(LightRenderEngine &engine, int perClip)
{
    if (perClip * 7 >= 700)
        return;
    LightClipState big = makeClip(engine, 0, 0, 100);
    big.clipId = QStringLiteral("clip-big");
    big.trackIndex = kTracks; // a track of its own
    for (auto it = big.autoFades.begin(); it != big.autoFades.end(); ++it) {
        it->clipId = big.clipId;
        it->trackText = QString::number(big.trackIndex);
    }
    engine.publishClipState(big);
    engine.render();
    LightClipState bigSteps[2] = {big, big};
    for (auto it = bigSteps[1].autoFades.begin(); it != bigSteps[1].autoFades.end(); ++it) {
        it->progress = 0.6;
        it->currentValue = it->targetValue * 0.6;
    }
    const quint64 bigPartialBefore = engine.partialCycleCount();
    const Figures bigStep = run([&engine, &bigSteps](int i) {
        engine.publishClipState(bigSteps[i % 2]);
        engine.render();
    });
    std::printf("%-44s keys %6lld                median %6.3f ms  p99 %6.3f  min %6.3f  max %6.3f  (%llu partial; goal: %s)\n",
                "  a 700-key cue's fade step on this rig", qlonglong(bigSteps[0].autoFades.size()), bigStep.median,
                bigStep.p99, bigStep.min, bigStep.max,
                (unsigned long long)(engine.partialCycleCount() - bigPartialBefore),
                bigStep.median < 0.5 ? "met" : "MISSED");
    const Figures bigPublishing = run([&engine, &bigSteps](int i) { engine.publishClipState(bigSteps[i % 2]); });
    std::printf("%-44s keys %6lld                median %6.3f ms  p99 %6.3f  min %6.3f  max %6.3f\n",
                "    of which the publication", qlonglong(bigSteps[0].autoFades.size()), bigPublishing.median,
                bigPublishing.p99, bigPublishing.min, bigPublishing.max);
    engine.removeClip(big.clipId);

    // The same cue as the players now hand it: its fades timed on the light
    // clock from their start, published once; a step is the clock moving on
    // by 4 ms and a render. 60 s long, so that no step of the runs ends it.
    // The bench's clock takes over from the system's where it stands.
    ManualLightClock clock;
    clock.advance(engine.clock()->nowMs() - clock.nowMs());
    engine.setClock(&clock);
    LightClipState timed = big;
    timed.clipId = QStringLiteral("clip-timed");
    timed.playOrder = engine.nextPlayOrder();
    for (auto it = timed.autoFades.begin(); it != timed.autoFades.end(); ++it) {
        it->clipId = timed.clipId;
        it->playOrder = timed.playOrder;
        it->timed = true;
        it->startValue = 0.0;
        it->currentValue = 0.0;
        it->progress = 0.0;
        it->durationMs = it->fadeInMs = 60000;
        it->startedAtMs = clock.nowMs();
    }
    engine.publishClipState(timed);
    engine.render();
    const quint64 timedPartialBefore = engine.partialCycleCount();
    const Figures timedStep = run([&engine, &clock](int) {
        clock.advance(4);
        engine.render();
    });
    std::printf("%-44s keys %6lld                median %6.3f ms  p99 %6.3f  min %6.3f  max %6.3f  (%llu partial; goal: %s)\n",
                "  a 700-key cue's timed fade step", qlonglong(timed.autoFades.size()), timedStep.median,
                timedStep.p99, timedStep.min, timedStep.max,
                (unsigned long long)(engine.partialCycleCount() - timedPartialBefore),
                timedStep.median < 0.5 ? "met" : "MISSED");
    engine.removeClip(timed.clipId);
    engine.setClock(nullptr);
}

void bench(LightPatch &patch, int perClip, const char *what, bool stepsOnly)
{
    LightRenderEngine engine;
    LightProgrammer programmer;
    programmer.setPatch(&patch);
    for (int i = 0; i < kProgrammerEntries; ++i)
        programmer.setParameterImmediate(spotUuid(i * 7 % kFixtures), QLatin1String(kSpotParameters[i % 7]),
                                         (i % 10) / 10.0, QStringLiteral("bench"));
    engine.setPatch(&patch);
    engine.setProgrammer(&programmer);
    const int stride = kFixtures / kClips;
    QList<LightClipState> clips;
    for (int c = 0; c < kClips; ++c) {
        clips.append(makeClip(engine, c, stride, perClip));
        engine.publishClipState(clips.last());
    }
    if (stepsOnly) {
        engine.render();
        benchBigStep(engine, perClip);
        return;
    }
    // Every cycle a full one, as after any change other than fades moving.
    engine.setPartialCyclesEnabled(false);
    const Figures f = run([&engine](int) { engine.render(); });
    const qsizetype values = engine.renderedValues().values.size();
    std::printf("%-44s values %5lld  universes %2lld  median %6.3f ms  p99 %6.3f  min %6.3f  max %6.3f   (goals: %s)\n",
                what, qlonglong(values), qlonglong(engine.universes().size()), f.median, f.p99, f.min, f.max,
                goalsMet(values, f) ? "met" : "MISSED");

    // One clip's fade moves on each cycle: two steps in turn.
    LightClipState steps[2] = {clips.first(), clips.first()};
    for (auto it = steps[1].autoFades.begin(); it != steps[1].autoFades.end(); ++it) {
        it->progress = 0.6;
        it->currentValue = it->targetValue * 0.6;
    }
    auto fadeStep = [&engine, &steps](int i) {
        engine.publishClipState(steps[i % 2]);
        engine.render();
    };
    const Figures fullStep = run(fadeStep);
    std::printf("%-44s keys %6lld                median %6.3f ms  p99 %6.3f  min %6.3f  max %6.3f\n",
                "  one clip's fade step, full cycle", qlonglong(steps[0].autoFades.size()), fullStep.median,
                fullStep.p99, fullStep.min, fullStep.max);
    // Only the moved clip's values merged and written again.
    engine.setPartialCyclesEnabled(true);
    const quint64 partialBefore = engine.partialCycleCount();
    const Figures fading = run(fadeStep);
    std::printf("%-44s keys %6lld                median %6.3f ms  p99 %6.3f  min %6.3f  max %6.3f  (%llu partial)\n",
                "  one clip's fade step, publish and render", qlonglong(steps[0].autoFades.size()), fading.median,
                fading.p99, fading.min, fading.max, (unsigned long long)(engine.partialCycleCount() - partialBefore));
    const Figures publishing = run([&engine, &steps](int i) { engine.publishClipState(steps[i % 2]); });
    std::printf("%-44s keys %6lld                median %6.3f ms  p99 %6.3f  min %6.3f  max %6.3f\n",
                "    of which the publication", qlonglong(steps[0].autoFades.size()), publishing.median,
                publishing.p99, publishing.min, publishing.max);

    // The clip published again with the same values in a table of their
    // own (as a cue edit or a replay hands them), then a full cycle.
    engine.setPartialCyclesEnabled(false);
    LightClipState edits[2] = {clips.first(), clips.first()};
    for (LightClipState &edit : edits) {
        QHash<QString, double> own;
        for (auto it = edit.cueValues.cbegin(); it != edit.cueValues.cend(); ++it)
            own.insert(it.key(), it.value());
        edit.cueValues = own;
    }
    const Figures republished = run([&engine, &edits](int i) {
        engine.publishClipState(edits[i % 2]);
        engine.render();
    });
    std::printf("%-44s keys %6lld                median %6.3f ms  p99 %6.3f  min %6.3f  max %6.3f\n",
                "  clip published anew, full cycle", qlonglong(edits[0].cueValues.size()), republished.median,
                republished.p99, republished.min, republished.max);
    engine.publishClipState(clips.first());
    engine.setPartialCyclesEnabled(true);

    benchBigStep(engine, perClip);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    LightPatch patch;
    if (!patch.fromJson(makePatchJson()) || !patch.validatePatch()) {
        std::printf("the bench patch does not load cleanly\n");
        return 1;
    }
    std::printf("Light render cycle: %d fixtures x 7 parameters over %d universes, %d clips with fades on %d "
                "tracks, %d programmer entries, %d cycles, one thread\n",
                kFixtures, kUniverses, kClips, kTracks, kProgrammerEntries, kRuns);
    // Fixtures per clip: the arguments, else 0, 5, 20 and 100.
    QList<int> sizes;
    bool stepsOnly = false;
    for (const QString &argument : app.arguments().mid(1)) {
        if (argument == QLatin1String("--steps"))
            stepsOnly = true;
        else
            sizes.append(std::clamp(argument.toInt(), 0, kFixtures / kClips));
    }
    if (sizes.isEmpty())
        sizes = {0, 5, 20, kFixtures / kClips};
    for (int perClip : std::as_const(sizes)) {
        const QByteArray what = QStringLiteral("clips of %1 fixtures (%2 keys)").arg(perClip).arg(perClip * 7 * kClips).toUtf8();
        bench(patch, perClip, what.constData(), stepsOnly);
    }
    return 0;
}
