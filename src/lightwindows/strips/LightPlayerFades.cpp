/*
 * Runs a light clip from its start to the end of its release. startClip turns the cue into one
 * LightAutoFade per cue key, publishes the state and starts a step timer. fadeInStep moves those
 * fades until none is running, then the clip holds. releaseClip aims the same fades at what lies
 * beneath the clip, and fadeOutStep runs them down and destroys the runtime. The steps share a
 * LightClipRuntime and look it up by clip id, because a slot may replace or remove it while a
 * signal is being emitted.
 */
#include "lightwindows/strips/LightPlayer.h"

#include "base/FadeCurve.h"
#include "base/FadeDefaults.h"
#include "base/Logging.h"
#include "light/model/ParameterType.h"
#include "light/programmer/LightPalette.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/render/LightCueKey.h"
#include "light/render/LightFadeRules.h"
#include "light/render/LightRenderEngine.h"

#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Orvalis::Light {

namespace {

// Levels run from 0 to 1, so two values at most 0.0001 apart count as equal. That is far below one
// step of an 8-bit channel, about 0.0039.
constexpr double kSameValue = 1e-4;

double clampUnit(double value)
{
    // std::clamp would hand NaN straight back, since its comparisons with NaN are false.
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

// Nearest integer, halves away from zero; NaN gives 0, the rest saturates.
int roundedMs(double value)
{
    if (std::isnan(value))
        return 0;
    // The limits are applied while the value is still a double, because casting an out-of-range
    // double to int is undefined. Infinity ends at INT_MAX, and 2.5 becomes 3.
    return int(std::clamp(std::round(value), double(INT_MIN), double(INT_MAX)));
}

bool fadeDebug()
{
    // Both switches are needed: the variable has to exist, whatever its value, and the category
    // has to let debug output through.
    return qEnvironmentVariableIsSet("ORVALIS_DEBUG_FADE") && lcLight().isDebugEnabled();
}

int curveOr(int curve, int fallback)
{
    // The -1 that buildClipState sets for a curve fails this test and so picks the fallback. The
    // fallback itself is not checked.
    return curve >= 0 && curve < FadeCurve::Count ? curve : fallback;
}

// The clip's fades at the light-clock instant now (a running fade-in
// also settles the values that do not change); true while one still runs.
bool advanceClipFades(LightClipState &s, qint64 now)
{
    const bool fadingIn = s.phase == LightClipState::FadingIn;
    bool running = false;
    for (LightAutoFade &fade : s.autoFades) {
        // A fade with nowhere to go is not stepped. In a fade-in it is put on its target; in a
        // release it stays as releaseClip settled it.
        if (fade.noChange || std::abs(fade.startValue - fade.targetValue) <= kSameValue) {
            if (fadingIn) {
                fade.done = true;
                fade.progress = 1.0;
                fade.currentValue = fade.targetValue;
                fade.appliedProgress = fade.progress;
            }
            continue;
        }
        // Finished fades are skipped in a release only; a fade-in steps them again.
        if (!fadingIn && fade.done)
            continue;
        // Elapsed time counts from the end of the delay and is negative before it. Started at 1000
        // with a delay of 200, a fade has -100 ms at 1100 and 300 ms at 1500.
        stepAutoFade(fade, double(now - fade.startedAtMs - std::max<qint64>(0, fade.delayMs)),
                     double(fade.durationMs));
        running = running || !fade.done;
    }
    return running;
}

} // namespace

int LightPlayer::fadeTimeOrFallback(double rawMs, const LightClipState &state, const QString &cueKey,
                                    const QString &phase)
{
    // Rounds halves up and never returns less than 1, so 0.3 gives 1 and 2.5 gives 3. Zero,
    // negative, NaN and infinite times take the fallback instead, so a stored time of 0 does not
    // mean an instant change.
    if (std::isfinite(rawMs) && rawMs > 0.0)
        return int(std::clamp(std::trunc(rawMs + 0.5), 1.0, double(INT_MAX)));
    if (fadeDebug()) {
        qCDebug(lcLight).noquote() << "[LightFadeTimeFallback]" << "clip=" << state.clipId << "parameter=" << cueKey
                                   << "phase=" << phase << "rawMs=" << rawMs << "fallbackMs=" << FallbackFadeTimeMs;
    }
    return FallbackFadeTimeMs;
}

void LightPlayer::startClip(const LightClipState &state, bool withFade)
{
    LightRenderEngine *engine = renderEngine();
    // Read before the old run is dropped and the clip is taken out of the engine, so it still
    // describes what the stage shows.
    const RenderedLightState rendered = engine ? engine->renderedValues() : RenderedLightState();

    QHash<QString, double> previous;
    if (const auto old = runtimeOf(state.clipId)) {
        // The stored values date from the last timer step; this brings them to the present, so a
        // replay continues from the level reached now.
        catchUp(*old);
        // Stored under normalized keys, the form the cue values get below, or the lookup for a
        // replay would miss.
        for (auto it = old->state.autoFades.constBegin(); it != old->state.autoFades.constEnd(); ++it)
            previous.insert(normalizeCueKey(it.key()), clampUnit(it->currentValue));
    }
    dropRuntime(state.clipId);

    auto rt = std::make_shared<LightClipRuntime>();
    rt->state = state;
    // Replaces the 1.0 that buildClipState puts there with the master the player holds.
    rt->state.trackMaster = m_trackMaster;
    m_runtimes.insert(state.clipId, rt);
    LightClipState &s = rt->state;

    // One instant serves all the fades and the clip clock, so parameters with equal times move
    // together.
    const qint64 now = nowMs();

    // A cue linked to a palette plays the palette as it is now, as the clip
    // shows it; its own values stand in only when the palette is gone.
    if (s.cueSource == 1 && engine && engine->paletteManager()) {
        const LightPalette palette = engine->paletteManager()->palette(s.linkedPaletteId);
        QHash<QString, double> fromPalette;
        for (const LightPaletteEntry &entry : palette.activeEntries()) {
            const QString fixture = entry.fixtureUuid.trimmed();
            // Entries without a fixture or a parameter name are dropped. If none is left, the clip
            // keeps its own values, just as for a missing palette.
            if (fixture.isEmpty() || entry.parameterName.trimmed().isEmpty())
                continue;
            fromPalette.insert(CueKey(fixture, entry.parameterName).text(), clampUnit(entry.normalizedValue));
        }
        if (!fromPalette.isEmpty())
            s.cueValues = fromPalette;
    }
    if (s.cueValues.isEmpty()) {
        // Nothing to play: the previous run leaves the stage at once.
        destroyRuntime(state.clipId);
        return;
    }
    // The new run is published below: the stage must not show the clip gone
    // in between (a replay would flash its intensities to black).
    if (engine)
        engine->removeClipWithoutRender(state.clipId);
    // The values may have just come from the palette, so they are normalized here even if the
    // caller did it already.
    s.cueValues = normalizedCueValues(s.cueValues);

    s.startValues.clear();
    s.autoFades.clear();
    const int defaultCurve = defaultLightFadeCurve();
    const int fadeInCurve = curveOr(s.fadeInCurve, defaultCurve);
    const QString trackText = QString::number(s.trackIndex);
    bool changing = false;
    qint64 longestMs = 0;

    for (auto it = s.cueValues.constBegin(); it != s.cueValues.constEnd(); ++it) {
        const QString &key = it.key();
        QString fixture;
        QString parameter;
        // A key that does not split into fixture and parameter gets no fade and does not stop the
        // rest of the cue.
        if (!splitCueKey(key, &fixture, &parameter))
            continue;
        const QString canonical = canonicalParameterName(parameter);
        // A negative result is taken below as not rendered, which keeps it apart from a parameter
        // rendered at 0.
        const double renderedValue = rendered.value(fixture, canonical);
        const double target = clampUnit(it.value());
        const bool intensity = isIntensityParameter(canonical);

        double start = 0.0;
        QString source;
        const auto prior = previous.constFind(key);
        // The level left by the previous run wins over the other sources. A clip replayed when its
        // fade has reached 0.4 starts from 0.4, not from 0.
        if (prior != previous.constEnd() && *prior >= 0.0) {
            start = *prior;
            source = QStringLiteral("replayCurrent");
        } else if (intensity && renderedValue < 0.0) {
            start = 0.0;
            source = QStringLiteral("zero");
        } else {
            start = engine ? engine->resolveStartValue(fixture, canonical, -1.0, &source) : 0.0;
            if (!engine)
                source = QStringLiteral("zero");
            // Nothing renders it and the output reads zero: go straight to the cue.
            if (!intensity && renderedValue < 0.0 && std::abs(start) <= kSameValue
                && source == QLatin1String("dmx")) {
                // With start equal to target the fade becomes a noChange one. A cue of 0.7 is then
                // set at once instead of sweeping up from 0.
                start = target;
                source = QStringLiteral("targetJump");
            }
        }
        start = clampUnit(start);

        // The parameter's own time is used when its flag is set, otherwise the clip's. A flag set
        // with a time of 0 still ends in the fallback.
        const int fadeIn = fadeTimeOrFallback(
            s.hasCustomFadeIn.value(key) ? double(s.fadeInByKey.value(key)) : double(roundedMs(s.fadeInMs)), s, key,
            QStringLiteral("in"));
        const int fadeOut = fadeTimeOrFallback(
            s.hasCustomFadeOut.value(key) ? double(s.fadeOutByKey.value(key)) : double(roundedMs(s.fadeOutMs)), s,
            key, QStringLiteral("out"));
        int delayIn;
        int delayOut;
        // One flag covers both delays, so a parameter with a custom delay takes neither of the
        // clip's here. Unlike a fade time, a delay of 0 is kept.
        if (s.hasCustomDelay.value(key)) {
            delayIn = std::max(0, s.delayInByKey.value(key));
            delayOut = std::max(0, s.delayOutByKey.value(key));
        } else {
            delayIn = std::max(0, roundedMs(s.delayInMs));
            delayOut = std::max(0, roundedMs(s.delayOutMs));
        }

        LightAutoFade fade;
        fade.fixtureId = fixture;
        fade.parameter = canonical;
        fade.startValue = fade.initialStart = start;
        fade.targetValue = target;
        fade.noChange = std::abs(start - target) <= kSameValue;
        fade.fadeInMs = fadeIn;
        fade.fadeOutMs = fadeOut;
        fade.delayInMs = delayIn;
        fade.delayOutMs = delayOut;
        // durationMs and delayMs are the pair advanceClipFades reads. They hold the fade-in times
        // now, and releaseClip switches them to the fade-out times.
        fade.durationMs = fadeIn;
        fade.delayMs = delayIn;
        fade.startedAtMs = now;
        fade.startSource = source;
        fade.origin = QStringLiteral("Auto");
        fade.curve = fadeInCurve;
        fade.interpolate = isFadeableParameter(canonical);
        fade.playOrder = s.playOrder;
        fade.clipId = s.clipId;
        fade.trackText = trackText;
        if (fade.noChange) {
            fade.currentValue = fade.initialCurrent = target;
            fade.progress = fade.appliedProgress = 1.0;
            fade.done = true;
            fade.fadeInMs = 0;
            fade.delayInMs = 0;
        } else {
            changing = true;
            // The sum is made in 64 bits, as both parts can be near INT_MAX. A fade of 2000 with a
            // delay of 500 gives 2500, the length fadeInStep measures progress against.
            longestMs = std::max(longestMs, std::max<qint64>(0, qint64(fadeIn) + delayIn));
            if (withFade) {
                fade.currentValue = fade.initialCurrent = start;
                fade.done = false;
            } else {
                // Without a fade the value lands on its target at once, and no timer is made for
                // it.
                fade.currentValue = fade.initialCurrent = target;
                fade.done = true;
            }
            fade.progress = fade.appliedProgress = 0.0;
        }
        s.startValues.insert(key, start);
        s.autoFades.insert(key, fade);
    }

    s.isPlaying = true;
    // A timer is needed only if some value moves. A cue that already matches the stage goes
    // straight to Holding, even when a fade was asked for.
    if (changing && withFade) {
        for (LightAutoFade &fade : s.autoFades)
            fade.timed = true;
        s.fading = true;
        s.phase = LightClipState::FadingIn;
        s.fadeValue = 0.0;
        rt->clockStartMs = now;
        const qint64 totalMs = std::max<qint64>(1, longestMs);
        const QString clipId = s.clipId;
        // The step captures the id and not the runtime, so a late tick for a clip that is gone
        // finds nothing and returns. The timer is started only after the state is published.
        QTimer *timer = newStepTimer(*rt, [this, clipId, totalMs] { fadeInStep(clipId, totalMs); });
        publishState(s);
        // A slot of fadeValueChanged may have replaced the runtime.
        if (runtimeOf(clipId) == rt && rt->fadeTimer == timer)
            timer->start();
        return;
    }
    s.fading = false;
    s.phase = LightClipState::Holding;
    s.fadeValue = 1.0;
    if (changing)
        rt->clockStartMs = now;
    publishState(s);
}

// Makes the timer but leaves it stopped, so the caller can publish first. It overwrites
// rt.fadeTimer without touching the timer held there, so the caller has to retire that one
// beforehand.
QTimer *LightPlayer::newStepTimer(LightClipRuntime &rt, std::function<void()> step)
{
    auto *timer = new QTimer(this);
    // Qt's default coarse timer may be off by about 5 percent, which would make the steps uneven.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(FadeStepMs);
    connect(timer, &QTimer::timeout, this, std::move(step));
    rt.fadeTimer = timer;
    return timer;
}

void LightPlayer::catchUp(LightClipRuntime &rt)
{
    LightClipState &s = rt.state;
    // A paused clip keeps its values; stepping it by the clock would count the time spent paused
    // as fade time.
    if (s.fading && !s.paused)
        advanceClipFades(s, nowMs());
}

void LightPlayer::askRender()
{
    if (LightRenderEngine *engine = renderEngine())
        engine->requestRender();
}

void LightPlayer::fadeInStep(const QString &clipId, qint64 totalMs)
{
    const auto rt = runtimeOf(clipId);
    if (!rt)
        return;
    LightClipState &s = rt->state;
    const qint64 now = nowMs();
    const bool fading = advanceClipFades(s, now);
    // Overall progress is linear in time and ignores the curves: 1000 ms into a total of 2500
    // gives 0.4. The clamp covers a step that comes after the end.
    s.fadeValue = clampUnit(double(now - rt->clockStartMs) / double(std::max<qint64>(1, totalMs)));
    if (fading) {
        // The engine takes the fades at its own instant.
        askRender();
        emit fadeValueChanged(s.fadeValue);
        return;
    }
    s.fading = false;
    s.phase = LightClipState::Holding;
    // The timer is stopped but kept, since the clip goes on holding; releaseClip deletes it later.
    if (rt->fadeTimer)
        rt->fadeTimer->stop();
    publishState(s);
}

void LightPlayer::releaseClip(const QString &clipId, double timeout, double delayOut)
{
    const auto rt = runtimeOf(clipId);
    if (!rt)
        return;
    LightClipState &s = rt->state;
    LightRenderEngine *engine = renderEngine();
    const bool manual = isManualCrossfadeRunning();
    // The release starts from where a running fade-in is now.
    catchUp(*rt);

    // A negative timeout selects the clip's own fade-out. A timeout of 0 does not: it is passed on
    // and ends in the fallback below.
    double releaseMs = timeout >= 0.0 ? timeout : s.fadeOutMs;
    if (!std::isfinite(releaseMs) || releaseMs <= 0.0) {
        if (fadeDebug()) {
            qCDebug(lcLight).noquote() << "[LightFadeTimeFallback]" << "clip=" << clipId << "phase=out"
                                       << "rawMs=" << releaseMs << "fallbackMs=" << FallbackFadeTimeMs;
        }
        releaseMs = FallbackFadeTimeMs;
    }
    double releaseDelay = 0.0;
    // An explicit 0 counts as given and suppresses the clip's own delay; only a negative value
    // falls through to it.
    if (delayOut >= 0.0)
        releaseDelay = delayOut;
    else if (s.delayOutMs > 0.0)
        releaseDelay = s.delayOutMs;
    const int releaseMsRounded = roundedMs(releaseMs);
    const int releaseDelayRounded = roundedMs(releaseDelay);

    const qint64 now = nowMs();
    const QString origin = manual ? QStringLiteral("ManualOwned") : QStringLiteral("Auto");
    const int curve = curveOr(s.fadeOutCurve, defaultLightFadeCurve());
    // Intensities go to 0. Other parameters head for the value the engine finds under this clip,
    // so they hand over without a jump at the end; a negative answer becomes 0.
    auto targetOf = [&](const QString &fixture, const QString &parameter) {
        if (!engine || isIntensityParameter(parameter))
            return 0.0;
        return clampUnit(engine->valueBeneathClip(fixture, parameter, clipId));
    };
    // Needs start and target to be set already. An intensity that is at 0 when released is done at
    // once and does not hold up the others.
    auto settle = [](LightAutoFade &fade) {
        fade.done = fade.noChange = std::abs(fade.startValue - fade.targetValue) <= kSameValue;
        fade.progress = fade.appliedProgress = fade.effectiveProgress = fade.done ? 1.0 : 0.0;
    };

    for (LightAutoFade &fade : s.autoFades) {
        // A release during the fade-in starts from the level reached: at 0.6 on the way to 1.0, it
        // falls from 0.6.
        fade.startValue = fade.currentValue;
        fade.targetValue = targetOf(fade.fixtureId, fade.parameter);
        settle(fade);
        // The time startClip stored for the parameter comes first; the release time fills in only
        // when that is below 1. The delay follows the same rule, so a stored delay of 0 takes the
        // release delay.
        const int fadeOut = fade.fadeOutMs >= 1 ? fade.fadeOutMs : releaseMsRounded;
        const int delay = fade.delayOutMs >= 1 ? fade.delayOutMs : releaseDelayRounded;
        fade.fadeOutMs = fadeOut;
        fade.delayOutMs = delay;
        fade.durationMs = fadeOut;
        fade.delayMs = delay;
        fade.startedAtMs = now;
        fade.origin = origin;
        fade.curve = curve;
        fade.timed = !manual;
    }

    if (engine) {
        const QString trackText = QString::number(s.trackIndex);
        const int addedFadeOut = int(std::min(std::trunc(releaseMs + 0.5), double(INT_MAX)));
        // The engine may hold values for this track that the clip's cue does not cover. They are
        // added as fades so that they leave together with the clip.
        const QList<LightTrackContribution> held = engine->trackContributions(s.trackIndex);
        for (const LightTrackContribution &entry : held) {
            const QString key = CueKey(entry.fixtureId, entry.parameter).text();
            if (s.autoFades.contains(key))
                continue;
            LightAutoFade fade;
            fade.fixtureId = entry.fixtureId;
            fade.parameter = entry.parameter;
            // These entries had no fade of their own, so they start from the value the engine
            // holds.
            fade.startValue = fade.currentValue = entry.value;
            fade.targetValue = targetOf(entry.fixtureId, entry.parameter);
            settle(fade);
            fade.fadeInMs = 0;
            fade.fadeOutMs = addedFadeOut;
            fade.delayInMs = 0;
            fade.delayOutMs = releaseDelayRounded;
            fade.durationMs = fade.fadeOutMs;
            fade.delayMs = fade.delayOutMs;
            fade.startedAtMs = now;
            fade.origin = origin;
            fade.curve = curve;
            fade.timed = !manual;
            fade.interpolate = isFadeableParameter(entry.parameter);
            fade.playOrder = s.playOrder;
            fade.clipId = clipId;
            fade.trackText = trackText;
            s.autoFades.insert(key, fade);
        }
    }

    if (rt->fadeTimer) {
        rt->fadeTimer->stop();
        // Deletion is deferred because this can run inside the timer's own timeout, through a slot
        // of fadeValueChanged in fadeInStep.
        rt->fadeTimer->deleteLater();
        rt->fadeTimer = nullptr;
    }
    s.phase = LightClipState::Releasing;
    if (manual) {
        // The engine's manual crossfade moves these fades.
        s.fading = false;
        return;
    }
    s.fading = true;
    s.fadeValue = 0.0;
    rt->clockStartMs = now;
    QTimer *timer = newStepTimer(*rt, [this, clipId] { fadeOutStep(clipId); });
    // Published at once: the engine fades it out from this instant.
    publishState(s);
    if (runtimeOf(clipId) == rt && rt->fadeTimer == timer)
        timer->start();
}

void LightPlayer::fadeOutStep(const QString &clipId)
{
    const auto rt = runtimeOf(clipId);
    if (!rt)
        return;
    LightClipState &s = rt->state;
    // Stays at 0 for the whole release; the falling levels are in the individual fades.
    s.fadeValue = 0.0;
    if (advanceClipFades(s, nowMs())) {
        askRender();
        emit fadeValueChanged(s.fadeValue);
        return;
    }
    s.fading = false;
    s.phase = LightClipState::Releasing;
    if (rt->fadeTimer)
        rt->fadeTimer->stop();
    // The final values go out while the clip still counts as playing; only then does it turn to
    // Released and announce that. The local rt keeps s valid even if a slot removes the runtime.
    publishState(s);
    s.isPlaying = false;
    s.phase = LightClipState::Released;
    emit isPlayed(s.row, s.column, false);
    // Unless a slot already replaced or removed it.
    if (runtimeOf(clipId) == rt)
        destroyRuntime(clipId);
}

} // namespace Orvalis::Light
