// A light clip's publication to the render engine, its automatic fades and
// its own fade engine.
#include "lightwindows/strips/ClipLight.h"

#include "base/FadeCurve.h"
#include "base/Logging.h"
#include "light/model/ParameterType.h"
#include "light/render/LightClipState.h"
#include "light/render/LightClock.h"
#include "light/render/LightCue.h"
#include "light/render/LightCueKey.h"
#include "light/render/LightFadeRules.h"
#include "light/render/LightRenderEngine.h"
#include "light/render/RenderedLightValue.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Orvalis::Light;

namespace {

// Start and target are compared with this tolerance to decide whether there is anything to fade.
constexpr double Epsilon = 1e-4;
// An elapsed time of about eleven and a half days, passed to advanceAutoFades() to bring fades to
// their end at once.
constexpr double FarAheadMs = 1e9;

// Does the same as ClipLight::clampUnit(), which is private and so cannot be called from the free
// function advanceAutoFades().
double unit(double value)
{
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

// The larger of total and fade + delay, without overflow.
int longest(int total, int fadeMs, int delayMs)
{
    // The sum is taken in 64 bits, then capped: 2,000,000,000 + 1,000,000,000 gives the largest
    // int. In the usual case a total of 500 with fade 300 and delay 400 gives 700.
    const qint64 span = qint64(fadeMs) + delayMs;
    return int(std::min<qint64>(std::max<qint64>(total, span), std::numeric_limits<int>::max()));
}

// Process-wide start and previous time of the timing lines of one step kind.
struct TimingTrace
{
    // -1 means that no step has been logged yet.
    qint64 firstMs = -1;
    qint64 previousMs = -1;
};

} // namespace

// Works out each fade afresh from its start, its target and the elapsed time, with nothing carried
// over from the last call. A late call therefore causes no drift, and a caller may jump straight
// to the beginning or the end. fadeOut selects which times are used; start and target stay the
// same.
void advanceAutoFades(QHash<QString, LightAutoFade> &fades, double elapsedMs, bool fadeOut)
{
    const bool debug = lcLight().isDebugEnabled() && qEnvironmentVariableIsSet("ORVALIS_DEBUG_FADE");
    // The table is implicitly shared with copies such as the one put into a published state;
    // detaching first leaves those copies untouched.
    fades.detach();
    for (auto it = fades.begin(); it != fades.end(); ++it) {
        LightAutoFade &fade = it.value();
        // With nothing to change, the fade is finished at any elapsed time, even 0, and its delay
        // is ignored.
        if (fade.noChange || !fuzzyDiffers(fade.startValue, fade.targetValue, Epsilon)) {
            fade.currentValue = fade.targetValue;
            fade.progress = fade.appliedProgress = 1.0;
            fade.done = true;
            fade.origin = QStringLiteral("Auto");
            if (debug)
                qCDebug(lcLight) << "[LightFadeNoOp] fixture=" << fade.fixtureId << "[LightFadeNoOp] parameter="
                                 << fade.parameter << "[LightFadeNoOp] current=" << fade.currentValue
                                 << "[LightFadeNoOp] target=" << fade.targetValue << "[LightFadeNoOp] epsilon="
                                 << Epsilon << "[LightFadeNoOp] reason=\"same value, no fade created\"";
            continue;
        }
        // A negative override means none is set, while 0 is a real override and replaces the
        // normal time.
        const int overrideMs = fadeOut ? fade.fadeOutOverrideMs : fade.fadeInOverrideMs;
        const int raw = overrideMs >= 0 ? overrideMs : (fadeOut ? fade.fadeOutMs : fade.fadeInMs);
        const int duration = fadeTimeOrFallback(raw, fadeOut ? QStringLiteral("out") : QStringLiteral("in"));
        const int delay = std::max(fadeOut ? fade.delayOutMs : fade.delayInMs, 0);
        // Time since the delay ended. With a delay of 200, a duration of 1000 and 700 elapsed, t
        // is 500 and p below is 0.5.
        const double t = elapsedMs - delay;
        const FadeCurve curve(fade.curve);
        const double span = fade.targetValue - fade.startValue;
        double value = 0.0;
        double progress = 0.0;
        if (t <= 0.0) {
            // An elapsed time equal to the delay still counts as waiting, so a call with 0 leaves
            // even a fade of zero length at its start and not done.
            value = fade.interpolate ? fade.startValue + span * FadeCurve::apply(0.0, curve) : fade.startValue;
            fade.done = false;
        } else if (duration < 1 || t / duration > 1.0) {
            // The duration test comes before the division in this condition, so a duration of 0
            // lands here without dividing by it.
            progress = 1.0;
            value = fade.interpolate ? fade.startValue + span * FadeCurve::apply(1.0, curve) : fade.targetValue;
            fade.done = true;
        } else {
            const double p = t / duration;
            if (fade.interpolate) {
                value = fade.startValue + span * FadeCurve::apply(p, curve);
                progress = p;
                fade.done = p >= 1.0;
            } else if (p >= 1.0) {
                // A parameter that does not interpolate holds its start value for the whole
                // duration and switches to the target at the end; at p = 0.99 it still has the
                // start value.
                value = fade.targetValue;
                progress = 1.0;
                fade.done = true;
            } else {
                value = fade.startValue;
                progress = p;
                fade.done = false;
            }
        }
        // Keeps the result within 0..1 whatever the curve returns.
        fade.currentValue = unit(value);
        fade.progress = fade.appliedProgress = progress;
        // Records the times actually used, so after a fade-out step these fields hold the fade-out
        // duration and delay.
        fade.durationMs = duration;
        fade.delayMs = delay;
        fade.origin = QStringLiteral("Auto");
        if (debug) {
            qCDebug(lcLight) << "[LightFade] tick" << fade.fixtureId << fade.parameter << "progress=" << progress
                             << "effectiveProgress=" << progress << "current=" << fade.currentValue;
            qCDebug(lcLight).noquote() << "[LightFadeAudit] clip=" << fade.clipId << "[LightFadeAudit] fixture="
                                       << fade.fixtureId << "[LightFadeAudit] parameter=" << fade.parameter
                                       << "[LightFadeAudit] mode=Auto" << "[LightFadeAudit] start=" << fade.startValue
                                       << "[LightFadeAudit] startSource=" << fade.startSource
                                       << "[LightFadeAudit] target=" << fade.targetValue
                                       << "[LightFadeAudit] current=" << fade.currentValue
                                       << "[LightFadeAudit] durationMs=" << duration
                                       << "[LightFadeAudit] delayMs=" << delay
                                       << "[LightFadeAudit] autoProgress=" << progress
                                       << "[LightFadeAudit] manualProgress=" << 0
                                       << "[LightFadeAudit] effectiveProgress=" << progress
                                       << "[LightFadeAudit] writer=Auto" << "[LightFadeAudit] noOp=" << fade.noChange
                                       << "[LightFadeAudit] completed=" << fade.done;
        }
    }
}

// ---- publication -----------------------------------------------------------

void ClipLight::publishToRenderEngine()
{
    // Builds a full snapshot of the clip on each call. The block for a playing clip with an empty
    // fade table creates the fades; later calls find the table filled and just send it on.
    LightRenderEngine *engine = LightRenderEngine::instance();
    LightClipState state;
    state.clipId = idText();
    state.name = name();
    state.row = row();
    // The base method is named explicitly because ClipLight overrides column() to return the track
    // index.
    state.column = Clip::column();
    state.trackIndex = m_trackIndex;
    state.cueSource = m_cueSource == LinkedPalette ? 1 : 0;
    state.linkedPaletteId = m_linkedPaletteId;
    // This is only logged; the state is still published with the negative index.
    if (m_trackIndex < 0)
        qCritical() << "[LightOwner] invalid trackIndex in publishToRenderEngine" << "clipId=" << state.clipId
                    << "row=" << state.row << "column=" << state.column
                    << "— track values will not be populated for this clip";

    // Cue values and the entries they came from, under the normalised cue
    // key (and the entry under its trimmed key too).
    QHash<QString, ProgrammerEntry> entries;
    QHash<QString, double> values;
    const LightCue cue = effectiveCue();
    // Inactive entries are left out, and so are those without a fixture or a parameter, which
    // could not be addressed. When two entries share a normalised key, the one read last wins.
    for (const ProgrammerEntry &entry : cue.state.activeEntries()) {
        const QString fixture = entry.fixtureUuid.trimmed();
        const QString parameter = entry.parameterName.trimmed();
        if (fixture.isEmpty() || parameter.isEmpty())
            continue;
        const QString trimmedKey = CueKey::join(fixture, parameter);
        const QString key = CueKey(fixture, parameter).text();
        entries.insert(key, entry);
        entries.insert(trimmedKey, entry);
        values.insert(key, unit(entry.normalizedValue));
    }
    state.cueValues = values;
    state.fadeInMs = intime();
    state.fadeOutMs = outtime();
    state.delayInMs = delayin();
    state.delayOutMs = delayout();
    state.isPlaying = m_lightPlaying;
    state.paused = m_lightPaused;
    state.fading = m_lightFading;
    state.fadeValue = unit(m_currentFadeValue);
    state.trackMaster = m_trackMaster;
    state.playOrder = m_playOrder;

    if (m_lightPlaying && m_autoFades.isEmpty()) {
        // Read before this clip is published, so the new fades can start from what is on stage
        // without this snapshot's influence.
        const RenderedLightState rendered = engine->renderedValues();
        const double v = state.fadeValue;
        const int curve = effectiveFadeCurve();
        const bool timingDebug = lcCrossfadeManual().isDebugEnabled();
        bool anyChange = false;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            const QString &key = it.key();
            const CueKey lookupKey = CueKey::fromText(key);
            if (!lookupKey.isValid()) {
                qWarning() << "[LTP Fade] invalid cue key" << key;
                continue;
            }
            const QString &fixture = lookupKey.fixtureId();
            const QString &parameter = lookupKey.parameter();
            // A negative value is treated below as "nothing rendered for this parameter".
            const double renderedValue = rendered.value(fixture, parameter);
            const double target = unit(it.value());
            const bool intensity = isIntensityParameter(parameter);

            double start = 0.0;
            QString source;
            // The start value comes from the first source that applies: a value captured earlier,
            // then 0 for an intensity that is not rendered, then whatever the engine resolves. A
            // negative captured value is passed over.
            const auto captured = m_capturedStartValues.constFind(lookupKey);
            if (captured != m_capturedStartValues.constEnd() && *captured >= 0.0) {
                start = *captured;
                source = QStringLiteral("replayCurrent");
            } else if (intensity && renderedValue < 0.0) {
                start = 0.0;
                source = QStringLiteral("zero");
            } else {
                start = engine->resolveStartValue(fixture, parameter, -1.0, &source);
                // A DMX zero for a non-intensity parameter that nothing renders is not taken as a
                // real position. With a pan target of 0.5 the start becomes 0.5 as well, so the
                // fade turns into a no-change and the value is there at once instead of sweeping
                // up from 0.
                if (!intensity && renderedValue < 0.0 && !fuzzyDiffers(start, 0.0, Epsilon)
                    && source == QLatin1String("dmx")) {
                    qWarning() << "[LightFadeAudit] rejecting silent zero DMX start" << "fixture=" << fixture
                               << "parameter=" << parameter << "target=" << target;
                    start = target;
                    source = QStringLiteral("targetJump");
                }
            }
            start = unit(start);
            const bool noChange = !fuzzyDiffers(start, target, Epsilon);

            const ProgrammerEntry entry = entries.value(key, ProgrammerEntry());
            // The entry's own time wins when its flag is set, otherwise the clip's time applies: a
            // custom 300 is used even if the clip says 1000. One flag covers both delays.
            const int fadeIn = fadeTimeOrFallback(entry.hasCustomFadeIn ? entry.fadeInMs : roundMs(intime()),
                                                  QStringLiteral("in"));
            const int fadeOut = fadeTimeOrFallback(entry.hasCustomFadeOut ? entry.fadeOutMs : roundMs(outtime()),
                                                   QStringLiteral("out"));
            const int delayIn = std::max(entry.hasCustomDelay ? entry.delayInMs : roundMs(delayin()), 0);
            const int delayOut = std::max(entry.hasCustomDelay ? entry.delayOutMs : roundMs(delayout()), 0);
            if (timingDebug)
                qCDebug(lcCrossfadeManual).noquote()
                    << "[LightTiming] clip=" << state.clipId << "key=" << key << "entryFadeIn=" << entry.fadeInMs
                    << "customFadeIn=" << (entry.hasCustomFadeIn ? "true" : "false")
                    << "entryDelayIn=" << entry.delayInMs << "entryDelayOut=" << entry.delayOutMs
                    << "customDelay=" << (entry.hasCustomDelay ? "true" : "false") << "effectiveFadeIn=" << fadeIn
                    << "effectiveDelayIn=" << delayIn << "effectiveDelayOut=" << delayOut;

            LightAutoFade fade;
            fade.fixtureId = fixture;
            fade.parameter = parameter;
            fade.startValue = fade.initialStart = start;
            fade.targetValue = target;
            fade.noChange = noChange;
            // A fade without change needs no time on the way in. Its fade-out times are kept,
            // because startFadeOut() counts them for all fades.
            fade.fadeInMs = noChange ? 0 : fadeIn;
            fade.fadeOutMs = fadeOut;
            fade.delayInMs = noChange ? 0 : delayIn;
            fade.delayOutMs = delayOut;
            fade.durationMs = fadeIn;
            fade.delayMs = delayIn;
            // Both the entry's flag and the rule for the parameter name must allow interpolation.
            fade.interpolate = entry.interpolable && isFadeableParameter(parameter);
            fade.startSource = source;
            fade.origin = QStringLiteral("Auto");
            fade.curve = curve;
            fade.playOrder = m_playOrder;
            fade.clipId = state.clipId;
            fade.trackText = QString::number(m_trackIndex);
            if (noChange) {
                fade.currentValue = fade.initialCurrent = target;
                fade.progress = fade.appliedProgress = 1.0;
                fade.done = true;
            } else if (v < 1.0) {
                fade.currentValue = fade.initialCurrent = start;
                fade.progress = fade.appliedProgress = v;
                fade.done = false;
            } else {
                fade.currentValue = fade.initialCurrent = target;
                fade.progress = fade.appliedProgress = v;
                fade.done = true;
            }
            m_fadeStartValues.insert(key, start);
            m_autoFades.insert(key, fade);
            anyChange = anyChange || !noChange;

            if (fadeDebug()) {
                qCDebug(lcLight) << "[LightReplay]" << state.clipId << key << "start=" << start << "source=" << source
                                 << "rendered=" << renderedValue;
                qCDebug(lcLight) << "[LightFadeStart]" << state.clipId << key << "start=" << start
                                 << "target=" << target << "noChange=" << noChange;
            }
            if (timingDebug)
                qCDebug(lcCrossfadeManual) << "[LTP Fade] capture" << "fixture=" << fixture << "parameter=" << parameter
                                           << "startValue=" << start << "targetValue=" << target
                                           << "currentValue=" << fade.currentValue << "progress=" << fade.progress
                                           << "durationMs=" << fade.durationMs << "startSource=" << source;
            // These checks only log; the start value of 0 is still used.
            if (start == 0.0 && renderedValue > Epsilon) {
                qWarning() << "[LightReplay] WARNING startValue fell back to zero despite rendered value" << key
                           << renderedValue;
                qWarning() << "[LightFadeStart] WARNING startValue reset to 0 while rendered value exists" << key
                           << renderedValue;
            }
            const QString lower = parameter.toLower();
            if (start == 0.0 && (lower == QLatin1String("pan") || lower == QLatin1String("tilt")))
                qWarning() << "[LTP Fade] ERROR startValue is zero for position" << key;
        }

        // Captured values serve one creation of fades; left in place, they would give the next one
        // outdated starts.
        m_capturedStartValues.clear();
        // Overwrites the current value and progress set in the loop, while initialStart and
        // initialCurrent keep what they were given at creation.
        advanceAutoFades(m_autoFades, v >= 1.0 ? FarAheadMs : 0.0, false);
        // Also true for a cue without usable values. Nothing has to move, so the clip goes to full
        // level and a running fade timer is stopped.
        if (!anyChange) {
            m_lightFading = false;
            m_currentFadeValue = 1.0;
            if (m_fadeTimer)
                m_fadeTimer->stop();
            advanceAutoFades(m_autoFades, FarAheadMs, false);
            // The snapshot took level and fading flag before the fades were created, so they are
            // corrected here; otherwise the engine would be told of a fade that has already ended.
            state.fadeValue = 1.0;
            state.fading = false;
        }
        if (fadeDebug())
            qCDebug(lcLight) << "[LightLTP] clip started" << state.clipId << "trackIndex=" << m_trackIndex
                             << "playOrder=" << m_playOrder;
    }

    // Copied after the block above, so the first publication already contains the fades it has
    // just created.
    state.startValues = m_fadeStartValues;
    state.autoFades = m_autoFades;
    engine->publishClipState(state);
}

// ---- fade engine -----------------------------------------------------------

QTimer *ClipLight::newFadeTimer()
{
    // The clip owns the timer as its parent. The caller still has to connect and start it, after
    // dropping any earlier one.
    auto *timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(10);
    timer->setSingleShot(false);
    m_fadeTimer = timer;
    return timer;
}

void ClipLight::startFadeIn()
{
    dropFadeTimer();
    // The fade lasts until the slowest changing entry is done: a clip time of 500 and an entry
    // with fade 300 after delay 400 give 700. Entries without change do not lengthen it.
    int total = roundMs(intime());
    for (const LightAutoFade &fade : std::as_const(m_autoFades)) {
        if (!fade.noChange)
            total = longest(total, fade.fadeInMs, fade.delayInMs);
    }
    m_lightFading = total > 0;
    // With no time to spend, the end state is set and published directly and no timer is created.
    if (total < 1) {
        m_currentFadeValue = 1.0;
        advanceAutoFades(m_autoFades, FarAheadMs, false);
        emit fadeValueChanged(m_currentFadeValue);
        emit stateChanged();
        publishToRenderEngine();
        return;
    }
    if (fadeDebug())
        qCDebug(lcLight) << "[LightFade] fade-in started" << "row=" << row() << "column=" << Clip::column()
                         << "durationMs=" << total;
    m_currentFadeValue = 0.0;
    advanceAutoFades(m_autoFades, 0.0, false);
    emit fadeValueChanged(m_currentFadeValue);
    emit stateChanged();
    publishToRenderEngine();
    // Elapsed time is the fade clock plus what had run before a pause, so both are reset before
    // the first tick.
    m_pausedElapsedMs = 0.0;
    restartFadeClock();
    QTimer *timer = newFadeTimer();
    // The total is captured by value: changing the clip's times during the fade does not alter the
    // one that is running.
    connect(timer, &QTimer::timeout, this, [this, total] { fadeInStep(total); });
    timer->start();
}

void ClipLight::fadeInStep(int totalMs)
{
    // A tick that arrives once the clip no longer plays stops the timer and publishes nothing.
    if (!m_lightPlaying) {
        if (m_fadeTimer)
            m_fadeTimer->stop();
        return;
    }
    // Progress follows the light clock and not the number of ticks, so late or lost ticks do not
    // stretch the fade.
    const double elapsed = double(fadeClockElapsedMs()) + m_pausedElapsedMs;
    const double progress = totalMs > 0 ? elapsed / totalMs : 1.0;
    // The clip's level is linear over the total, while each parameter follows its own times: 250
    // ms into a total of 1000 the level is 0.25, but an entry of 300 ms without delay is at 250 /
    // 300, about 0.83.
    m_currentFadeValue = unit(progress);
    m_lightFading = progress < 1.0;
    advanceAutoFades(m_autoFades, elapsed, false);
    logFadeTiming(true, progress);
    if (progress >= 1.0) {
        m_currentFadeValue = 1.0;
        m_lightFading = false;
        // The last tick usually comes a little late, for example at 1007 of 1000 ms; the table is
        // set to the nominal end.
        advanceAutoFades(m_autoFades, totalMs, false);
        if (m_fadeTimer)
            m_fadeTimer->stop();
    }
    emit fadeValueChanged(m_currentFadeValue);
    emit stateChanged();
    publishToRenderEngine();
}

void ClipLight::startFadeOut()
{
    dropFadeTimer();
    // A time asked for by the stop replaces the clip's own, and 0 counts as asked for. Entries can
    // still lengthen it: a requested 200 with an entry of 800 gives 800. Unlike the fade-in,
    // entries without change are counted too.
    int total = m_pendingFadeOutMs >= 0 ? m_pendingFadeOutMs : roundMs(outtime());
    for (const LightAutoFade &fade : std::as_const(m_autoFades)) {
        total = longest(total, fade.fadeOutMs, fade.delayOutMs);
    }
    if (total < 1) {
        markStopped();
        return;
    }
    if (fadeDebug())
        qCDebug(lcLight) << "[LightFade] fade-out started" << "row=" << row() << "column=" << Clip::column()
                         << "durationMs=" << total;
    m_lightFading = true;
    // A clip stopped halfway through its fade-in sinks from the level it had reached, not from 1.
    const double startLevel = m_currentFadeValue;
    advanceAutoFades(m_autoFades, 0.0, true);
    emit fadeValueChanged(m_currentFadeValue);
    emit stateChanged();
    publishToRenderEngine();
    m_pausedElapsedMs = 0.0;
    restartFadeClock();
    QTimer *timer = newFadeTimer();
    connect(timer, &QTimer::timeout, this, [this, startLevel, total] { fadeOutStep(startLevel, total); });
    timer->start();
}

void ClipLight::fadeOutStep(double startLevel, int totalMs)
{
    const double elapsed = double(fadeClockElapsedMs()) + m_pausedElapsedMs;
    // startFadeOut() starts the timer only for a total of at least 1, so this never divides by
    // zero.
    double progress = elapsed / totalMs;
    double level = 0.0;
    bool fading = false;
    if (progress > 1.0) {
        progress = 1.0;
    } else {
        // From a start level of 0.8, 250 ms into 1000 gives 0.75 x 0.8 = 0.6. At a progress of
        // exactly 1 the level is 0 and fading ends.
        level = unit((1.0 - progress) * startLevel);
        fading = progress < 1.0;
    }
    m_currentFadeValue = level;
    m_lightFading = fading;
    advanceAutoFades(m_autoFades, elapsed, true);
    logFadeTiming(false, progress);
    if (progress >= 1.0) {
        m_lightFading = false;
        if (m_fadeTimer)
            m_fadeTimer->stop();
        // markStopped() takes the clip out of the render engine, so the method returns here;
        // publishing afterwards would send the clip back in.
        markStopped();
        return;
    }
    emit fadeValueChanged(m_currentFadeValue);
    emit stateChanged();
    publishToRenderEngine();
}

void ClipLight::logFadeTiming(bool fadeIn, double progress) const
{
    if (!lcLight().isDebugEnabled() || !qEnvironmentVariableIsSet("ORVALIS_DEBUG_FADE_TIMING"))
        return;
    // The two traces, fade-in and fade-out, are shared by all clips and never reset, so the
    // elapsed time shown counts from the first logged step of that kind, not from the start of
    // this fade.
    static TimingTrace traces[2];
    TimingTrace &trace = traces[fadeIn ? 0 : 1];
    const qint64 now = LightRenderEngine::instance()->clock()->nowMs();
    if (trace.firstMs < 0)
        trace.firstMs = now;
    const qint64 delta = trace.previousMs < 0 ? 0 : now - trace.previousMs;
    trace.previousMs = now;
    // fadeInStep() passes its progress uncapped, so a late last tick could otherwise show more
    // than 1.
    const double shown = std::min(progress, 1.0);
    qCDebug(lcLight) << "[FadeTiming]" << "elapsedMs=" << (now - trace.firstMs) << "deltaMs=" << delta
                     << "expectedProgress=" << shown << "actualProgress=" << shown
                     << "renderedValuesCount=" << m_autoFades.size() << "universesCount=" << 0;
}

void ClipLight::setManualFadeValue(double position)
{
    m_manualFadeValue = unit(position);
    LightRenderEngine *engine = LightRenderEngine::instance();
    // This switches the shared engine to manual mode, so it reaches beyond this clip. The clip's
    // own level stays as it is, and the signal below reports that level, not the fader position.
    engine->setCrossfadeMode(LightRenderEngine::ManualMode);
    engine->setManualCrossfadePosition(m_manualFadeValue);
    qCDebug(lcCrossfadeManual) << "LightClip manual fade" << row() << Clip::column() << m_manualFadeValue;
    emit fadeValueChanged(unit(m_currentFadeValue));
    emit stateChanged();
}
