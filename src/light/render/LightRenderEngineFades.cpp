// Fade bookkeeping of the render engine: cue keys, LTP start values and the
// per-track LTP values and transitions.
#include "light/render/LightRenderEngine.h"

#include "base/FadeCurve.h"
#include "base/Logging.h"
#include "light/model/LightPatch.h"
#include "light/model/ParameterType.h"
#include "light/render/LightClock.h"
#include "light/render/LightRenderKeys.h"
#include "light/render/LightRenderPlans.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Orvalis::Light {

namespace RenderKeys {

// The key as written wins, even when its entry is zero. Only a missing entry is looked up again in
// the normalized spelling, and 0 stands for no entry at all.
int cueTimingValue(const QHash<QString, int> &table, const QString &cueKey)
{
    const auto exact = table.constFind(cueKey);
    if (exact != table.constEnd())
        return *exact;
    return table.value(normalizeCueKey(cueKey), 0);
}

// Follows the same lookup order as cueTimingValue, so an explicit false under the exact key hides
// a true stored under the normalized one.
bool cueTimingFlag(const QHash<QString, bool> &table, const QString &cueKey)
{
    const auto exact = table.constFind(cueKey);
    if (exact != table.constEnd())
        return *exact;
    return table.value(normalizeCueKey(cueKey), false);
}

qint64 cueDelayMs(const LightClipState &state, const QString &cueKey, bool fadeIn)
{
    // The flag alone decides that the per-cue table counts. A flagged cue without an entry gets 0,
    // not the clip-wide delay, and negative entries are raised to 0.
    if (cueTimingFlag(state.hasCustomDelay, cueKey))
        return std::max(0, cueTimingValue(fadeIn ? state.delayInByKey : state.delayOutByKey, cueKey));
    const double raw = fadeIn ? state.delayInMs : state.delayOutMs;
    // Written as a negated comparison so that NaN also ends here with no delay; a plain test for
    // raw <= 0 would let it through to the rounding.
    if (!(raw > 0.0))
        return 0;
    // The limit is tested in double before the conversion, because casting a value beyond the
    // qint64 range is undefined.
    return raw >= double(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                             : qint64(std::round(raw));
}

// Turns a manual fade time into whole milliseconds that are never below 1, so a caller can divide
// by the result. Zero, negative, infinite and NaN input gives the 1000 ms fallback.
qint64 resolveManualFadeTime(double rawMs, const QString &clipId, const QString &fixtureId, const QString &parameter,
                             const char *direction)
{
    if (std::isfinite(rawMs) && rawMs > 0.0) {
        if (rawMs >= double(std::numeric_limits<qint64>::max()))
            return std::numeric_limits<qint64>::max();
        // Adding 0.5 rounds to the nearest millisecond, so 249.6 becomes 250. An input of 0.3
        // would truncate to 0 and is lifted to 1.
        return std::max<qint64>(1, qint64(rawMs + 0.5));
    }
    if (lcCrossfadeManual().isDebugEnabled())
        qCDebug(lcCrossfadeManual) << "[ManualFadeTimeFallback]" << "clip=" << clipId << "fixture=" << fixtureId
                                   << "parameter=" << parameter << "direction=" << direction << "rawMs=" << rawMs
                                   << "fallbackMs=" << 1000;
    return 1000;
}

// Compares the whole name after trimming and lower-casing, so " Dimmer " matches but "dimmer 2"
// does not. Shutter and strobe count as intensity here too.
bool isIntensityRelatedParameterName(const QString &parameter)
{
    const QString name = parameter.trimmed().toLower();
    return name == QLatin1String("dimmer") || name == QLatin1String("intensity")
        || name == QLatin1String("virtual dimmer") || name == QLatin1String("shutter")
        || name == QLatin1String("strobe");
}

} // namespace RenderKeys

using namespace RenderKeys;

// The track takes part in the hash because the same parameter can have a transition on several
// tracks at once.
size_t qHash(const LtpTransitionKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.trackIndex, key.key);
}

namespace {

// Needs both the debug category and the environment variable. The category is tested first, so the
// environment is not searched while debugging is off.
bool fadeLogging()
{
    return lcLight().isDebugEnabled() && qEnvironmentVariableIsSet("ORVALIS_DEBUG_FADE");
}

// Saturates instead of wrapping: 3000000000 ms becomes 2147483647, where a plain cast would turn
// it negative.
int narrowToInt(qint64 v)
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool sameParameter(const LightAutoFade &fade, const CueKey &wanted)
{
    return CueKey(fade.fixtureId, fade.parameter) == wanted;
}

} // namespace

double LightRenderEngine::interpolateFade(double start, double target, double progress, int curve)
{
    // Also maps NaN to 0, since both comparisons fail for it. The curve therefore only sees input
    // from 0 to 1.
    const double p = progress > 1.0 ? 1.0 : (progress > 0.0 ? progress : 0.0);
    return clampUnit(start + FadeCurve::apply(p, FadeCurve(curve)) * (target - start));
}

// Finds the value a new fade should start from by asking sources in a fixed order and taking the
// first hit: manual fade, auto fade, merged render state, clip start values, DMX output, the
// caller's default, then 0. Negative numbers mean "no value" from the merged state onwards, so a
// real 0 still counts as a hit. If given, source receives the name of the winner.
double LightRenderEngine::ltpStartValue(const QString &fixtureId, const QString &parameter, double defaultValue,
                                        QString *source) const
{
    const CueKey wanted(fixtureId, parameter);
    const QString &fixture = wanted.fixtureId();
    const QString &canonical = wanted.parameter();
    // Common exit of all sources, so the reported name and the value stay in step. The two fade
    // sources pass false for log and leave no trace line.
    auto answer = [&](double value, const char *name, bool log) {
        if (source)
            *source = QString::fromLatin1(name);
        if (log && fadeLogging())
            qCDebug(lcLight) << "[LTP Start] fixture=" << fixture << "[LTP Start] parameter=" << canonical
                             << "[LTP Start] value=" << value
                             << qPrintable(QStringLiteral("[LTP Start] source=") + QLatin1String(name));
        return value;
    };

    for (const LightAutoFade &fade : m_manualFades) {
        if (!fade.done && sameParameter(fade, wanted))
            return answer(clampUnit(fade.currentValue), "manualFade", false);
    }
    for (const LightAutoFade &fade : m_autoFades) {
        if (fade.done || fade.currentValue < 0.0 || !sameParameter(fade, wanted))
            continue;
        // A leaving cue's fade-out is on stage only where nothing else holds
        // the parameter; the render says what is.
        const auto state = m_clipStates.constFind(fade.clipId);
        // A releasing clip's fade is passed over so that the merged state below can answer. A fade
        // whose clip has no state is still accepted.
        if (state != m_clipStates.constEnd() && state->phase == LightClipState::Releasing)
            continue;
        // Evaluated at the current clock time rather than read from the stored value, which may
        // date from the last advance.
        return answer(clampUnit(fadeValueNow(fade)), "activeFade", false);
    }
    const double rendered = m_mergedState.value(fixture, canonical);
    if (rendered >= 0.0)
        return answer(clampUnit(rendered), "rendered", true);
    for (const LightClipState &state : m_clipStates) {
        for (auto it = state.startValues.constBegin(); it != state.startValues.constEnd(); ++it) {
            // Start value keys are text, so they are parsed with any separator before the
            // comparison; comparing raw strings would miss the same key in another spelling.
            if (CueKey::fromText(it.key(), CueKeySeparators::Any) == wanted)
                return answer(clampUnit(it.value()), "tracking", true);
        }
    }
    const double dmx = dmxOutputValue(fixture, canonical);
    if (dmx >= 0.0)
        return answer(clampUnit(dmx), "dmx", true);
    if (defaultValue >= 0.0)
        return answer(clampUnit(defaultValue), "default", true);
    return answer(0.0, "zero", true);
}

// Gives the output as a 0 to 1 value, first from the final state, then read back from the patched
// channels. Returns -1 with a warning when neither knows the parameter, so callers must test the
// sign before using it.
double LightRenderEngine::dmxOutputValue(const QString &fixtureId, const QString &parameter) const
{
    const double final = m_finalState.value(fixtureId, parameter);
    if (final >= 0.0)
        return final;
    ResolvedParameter resolution;
    if (m_patch && m_patch->resolveParameter(fixtureId, parameter, &resolution)) {
        const DmxUniverse rendered = universe(resolution.universe);
        const int coarse = rendered.channel(resolution.coarseChannel);
        // Both bytes form one number: coarse 128 and fine 64 give 32832 / 65535, about 0.501.
        // Without a usable fine channel the coarse byte is scaled by 255 alone.
        if (resolution.is16Bit && resolution.fineChannel > 0)
            return (coarse * 256 + rendered.channel(resolution.fineChannel)) / 65535.0;
        return coarse / 255.0;
    }
    qCWarning(lcLight).noquote() << "[LIGHT WARNING] dmxOutputValue: no prior value for" << fixtureId << parameter
                                 << "- caller must handle missing LTP gracefully";
    return -1.0;
}

// Reads the playback base list with its replacements laid over it. The first entry with the merge
// key decides, and a missing one gives 0, unlike the -1 of dmxOutputValue.
double LightRenderEngine::playbackValue(const QString &fixtureId, const QString &parameter) const
{
    const QString key = RenderedLightValue::mergeKeyOf(fixtureId, parameter);
    // The count may exceed the list, so the smaller of the two bounds the index.
    const qsizetype count = std::min(m_playbackCount, m_playbackBase.values.size());
    for (qsizetype i = 0; i < count; ++i) {
        const RenderedLightValue &v = m_playbackBase.values.at(i);
        if (v.mergeKey() != key)
            continue;
        // Replacements are keyed by position in the base list, so they fit only as long as that
        // list keeps its order.
        const auto replaced = m_playbackReplacedValues.constFind(i);
        return std::max(0.0, replaced != m_playbackReplacedValues.constEnd() ? *replaced : v.finalValue);
    }
    return 0.0;
}

double LightRenderEngine::ltpTransitionValue(int trackIndex, const QString &fixtureId, const QString &parameter,
                                             double position) const
{
    // A key without an id gives -1, the same answer as a key without a running transition.
    const auto id = m_plans->ltpIds.constFind(CueKey(fixtureId, parameter));
    if (id == m_plans->ltpIds.constEnd())
        return -1.0;
    return ltpTransitionValueOf(trackIndex, *id, position);
}

// Looks into each table because advanceLtpTransitions removes finished entries but leaves the
// emptied tables in place. A finished entry still counts until that removal.
bool LightRenderEngine::hasTransitions() const
{
    return std::any_of(m_plans->transitions.cbegin(), m_plans->transitions.cend(),
                       [](const LtpIdTable<LtpTransition> &table) { return !table.isEmpty(); });
}

// Computes the value at this moment without changing the transition; -1 means none is running.
// With start 0.2, target 0.8, a duration of 2000 ms and a delay of 500 ms, a call 1500 ms after
// the start sees 1000 ms elapsed, progress 0.5 and the value 0.5.
double LightRenderEngine::ltpTransitionValueOf(int trackIndex, int ltpId, double position) const
{
    const auto table = m_plans->transitions.constFind(trackIndex);
    if (table == m_plans->transitions.constEnd())
        return -1.0;
    const LtpTransition *found = table->find(ltpId);
    if (!found || found->done)
        return -1.0;
    const LtpTransition &t = *found;
    // Stays at 1 for a timed transition shorter than 1 ms, which avoids a division by zero and
    // puts the value straight on target, whatever its delay.
    double progress = 1.0;
    if (t.sliderDriven) {
        progress = position > 1.0 ? 1.0 : (position > 0.0 ? position : 0.0);
    } else if (t.durationMs >= 1) {
        qint64 elapsed = m_clock->nowMs() - t.startTimeMs;
        if (t.delayMs >= 1)
            elapsed -= t.delayMs;
        // During the delay elapsed is negative; raising it to 0 holds the start value until the
        // delay is over.
        progress = std::clamp(double(std::max<qint64>(0, elapsed)) / t.durationMs, 0.0, 1.0);
    }
    return interpolateFade(t.startValue, t.targetValue, progress, FadeCurve::Linear);
}

// Copies what each remembering clip currently drives into the table of its track, then passes fade
// progress on to the matching transitions. It reads the fades as they stand, so they have to be
// advanced first for the copies to be current.
void LightRenderEngine::advanceLtpTransitions()
{
    // In play order, so that of two clips of a track driving one key the
    // later one is remembered.
    for (const LightClipState &state : clipStates()) {
        // A clip still waiting for its stroke must not write, or it would take ownership of keys
        // from the clip that is really driving them.
        if (!clipRemembersValues(state) || waitsForStroke(state))
            continue;
        LtpIdTable<TrackLtpValue> &table = m_plans->trackLtp[state.trackIndex];
        const auto transitionsOfTrack = m_plans->transitions.find(state.trackIndex);
        // Left null when the track has no transitions, which spares a lookup for every key below.
        LtpIdTable<LtpTransition> *transitions =
            transitionsOfTrack == m_plans->transitions.end() || transitionsOfTrack->isEmpty() ? nullptr
                                                                                             : &*transitionsOfTrack;
        QList<ClipKeyPlan> &keys = clipPlan(state, state.cueValues);
        const quint64 fadesVersion = m_autoFades.versionOf(state.clipId);
        for (ClipKeyPlan &key : keys) {
            if (!key.split)
                continue;
            takeAutoFade(key, fadesVersion);
            bool hasFade = key.hasAutoFade;
            double current = key.fadeCurrent;
            double p = key.fadeProgress;
            // The auto fade has precedence here and a manual fade only fills in when there is
            // none, the reverse of the order in ltpStartValue.
            if (!hasFade && !m_manualFades.isEmpty()) {
                const auto found = m_manualFades.constFind(key.fadeKey);
                if (found != m_manualFades.constEnd()) {
                    hasFade = true;
                    current = found->currentValue;
                    p = found->progress;
                }
            }
            if (!hasFade) {
                current = key.value;
                // Marks a key without a fade, so that the transition update below leaves its
                // transition alone.
                p = -1.0;
            }
            TrackLtpValue *written = table.find(key.ltpId);
            if (written) {
                written->currentValue = current;
                written->targetValue = key.value;
                written->active = true;
                // The shared-data test is a quick pointer check that usually settles the matter
                // before a full string comparison. The owner is assigned only when it really
                // changes.
                if (!written->ownerClipId.isSharedWith(state.clipId) && written->ownerClipId != state.clipId)
                    written->ownerClipId = state.clipId;
                // The play order only grows, so an entry keeps the latest order of those that
                // wrote it.
                written->playOrder = std::max(written->playOrder, state.playOrder);
            } else {
                updateTrackLtpValue(table, state.clipId, state.trackIndex, m_plans->plans[size_t(key.plan)], current,
                                    key.value, state.playOrder);
                written = table.find(key.ltpId);
            }
            if (written) {
                // The first write in a cycle resets the counter and later ones add to it, so two
                // clips driving the same key leave writers at 2. No separate pass to clear the
                // counters is needed.
                if (written->countedInCycle != m_plans->fullCycles) {
                    written->countedInCycle = m_plans->fullCycles;
                    written->writers = 0;
                }
                ++written->writers;
            }
            if (p >= 0.0 && transitions) {
                if (LtpTransition *transition = transitions->find(key.ltpId)) {
                    transition->progress = p;
                    // Only marked here; removal waits until all clips are through, because the
                    // table is still in use by the loop.
                    if (p >= 1.0)
                        transition->done = true;
                }
            }
        }
    }
    for (auto it = m_plans->transitions.begin(); it != m_plans->transitions.end(); ++it)
        it->removeIf([](int, const LtpTransition &t) { return t.done; });
}

// Keeps the result of the fade lookup in the key until the version of the clip's fades moves on. A
// miss is remembered as well, so keys without a fade are not searched for again. This relies on
// the version changing whenever a fade's values do.
void LightRenderEngine::takeAutoFade(ClipKeyPlan &key, quint64 fadesVersion) const
{
    if (key.fadeEpoch == fadesVersion)
        return;
    const LightAutoFade *found = m_autoFades.find(key.fadeKey, key.fadeHint);
    key.hasAutoFade = found;
    key.fadeCurrent = key.hasAutoFade ? found->currentValue : 0.0;
    key.fadeTarget = key.hasAutoFade ? found->targetValue : 0.0;
    key.fadeProgress = key.hasAutoFade ? found->progress : 0.0;
    key.fadeEpoch = fadesVersion;
}

// Shared by advanceTimedFades and fadeValueNow, so that both agree on when time moves a fade. A
// paused clip or one waiting for its stroke holds its fades where they are.
bool LightRenderEngine::timedFadesRun(const LightClipState &state) const
{
    return state.isPlaying && !state.paused && state.fading
        && (state.phase == LightClipState::FadingIn || state.phase == LightClipState::Releasing)
        && !waitsForStroke(state);
}

void LightRenderEngine::advanceTimedFades()
{
    const auto running = [](const LightAutoFade &fade) { return fade.timed && !fade.done; };
    // Checked before the clock is read and the list walked, so a call without running timed fades
    // costs little.
    if (!m_autoFades.hasTimed() || std::none_of(m_autoFades.cbegin(), m_autoFades.cend(), running))
        return;
    // Read once, so all fades of this pass are moved to the same moment.
    const qint64 now = m_clock->nowMs();
    // The fades of one clip mostly come together: its state is looked up
    // once for them.
    QString clipId;
    bool runs = false;
    m_autoFades.advance([&](LightAutoFade &fade) {
        if (!fade.timed || fade.done || fade.cancelled || fade.noChange)
            return false;
        // A null id means no clip has been looked up yet, which forces the first lookup.
        // Afterwards the state is fetched again only when the clip changes, and a fade whose clip
        // has no state does not run.
        if (clipId.isNull() || (!fade.clipId.isSharedWith(clipId) && fade.clipId != clipId)) {
            clipId = fade.clipId;
            const auto state = m_clipStates.constFind(clipId);
            runs = state != m_clipStates.constEnd() && timedFadesRun(*state);
        }
        return runs && advanceTimedFade(fade, now);
    });
}

// Works out where a timed fade stands right now, without storing it. A fade that is not being
// moved by time answers with its stored value.
double LightRenderEngine::fadeValueNow(const LightAutoFade &fade) const
{
    if (!fade.timed || fade.done || fade.cancelled || fade.noChange)
        return fade.currentValue;
    const auto state = m_clipStates.constFind(fade.clipId);
    if (state == m_clipStates.constEnd() || !timedFadesRun(*state))
        return fade.currentValue;
    // The step is made on a copy, because this is a read: the stored fade must move only in
    // advanceTimedFades.
    LightAutoFade now = fade;
    advanceTimedFade(now, m_clock->nowMs());
    return now.currentValue;
}

// Entry for callers that have names instead of a key plan. It fills in just the plan fields the
// other overload reads and raises the version, which that overload leaves alone.
void LightRenderEngine::updateTrackLtpValue(const QString &clipId, int trackIndex, const QString &fixtureId,
                                            const QString &parameter, double currentValue, double targetValue,
                                            quint64 playOrder, bool intensityClass)
{
    KeyPlan plan;
    plan.fixtureId = fixtureId;
    plan.parameter = parameter;
    plan.ltpId = m_plans->ltpIdOf(fixtureId, parameter);
    plan.intensityByName = intensityClass;
    ++m_plans->ltpVersion;
    updateTrackLtpValue(m_plans->trackLtp[trackIndex], clipId, trackIndex, plan, currentValue, targetValue, playOrder);
}

void LightRenderEngine::updateTrackLtpValue(LtpIdTable<TrackLtpValue> &table, const QString &clipId,
                                            int trackIndex, const KeyPlan &plan, double currentValue,
                                            double targetValue, quint64 playOrder)
{
    // An existing entry keeps its names and its intensity class; only values, owner and play order
    // follow the new write. The class given at the first insert therefore decides what
    // releaseClipLtpState does later.
    if (TrackLtpValue *found = table.find(plan.ltpId)) {
        found->currentValue = currentValue;
        found->targetValue = targetValue;
        found->active = true;
        if (found->ownerClipId != clipId)
            found->ownerClipId = clipId;
        found->playOrder = std::max(found->playOrder, playOrder);
        return;
    }
    TrackLtpValue value;
    value.trackIndex = trackIndex;
    value.fixtureId = plan.fixtureId;
    value.parameter = plan.parameter;
    value.currentValue = currentValue;
    value.targetValue = targetValue;
    value.active = true;
    value.intensityClass = plan.intensityByName;
    value.playOrder = playOrder;
    value.ownerClipId = clipId;
    table.insert(plan.ltpId, value);
}

// Stores the transition with the start value it was given, whereas registerAutoTransition
// continues from one that is still running.
void LightRenderEngine::registerLtpTransition(const LtpTransition &transition)
{
    ++m_plans->ltpVersion;
    m_plans->transitions[transition.trackIndex].insert(
        m_plans->ltpIdOf(transition.fixtureId, transition.parameter), transition);
}

// Builds a transition that mirrors an auto fade. If one is still running for the same key, the new
// one starts where that one stands: running from 0 to 1 at progress 0.4, it hands over 0.4 as the
// start, which avoids a jump.
void LightRenderEngine::registerAutoTransition(int trackIndex, const LightAutoFade &fade)
{
    LtpTransition t;
    t.trackIndex = trackIndex;
    t.fixtureId = fade.fixtureId;
    t.parameter = fade.parameter;
    t.startValue = fade.startValue;
    const int id = m_plans->ltpIdOf(fade.fixtureId, fade.parameter);
    LtpIdTable<LtpTransition> &table = m_plans->transitions[trackIndex];
    // Has to be read before the insert at the end, which stores the new transition under the same
    // id.
    const LtpTransition *replaced = table.find(id);
    if (replaced && !replaced->done)
        t.startValue = replaced->startValue + (replaced->targetValue - replaced->startValue) * replaced->progress;
    t.targetValue = fade.targetValue;
    t.durationMs = narrowToInt(fade.durationMs);
    t.delayMs = narrowToInt(fade.delayMs);
    // Taking the fade's own start time keeps the transition on the same time base as the fade.
    t.startTimeMs = fade.startedAtMs;
    table.insert(id, t);
}

// Gives up what a clip owns on all tracks. Intensity entries are deleted, while other parameters
// keep their last value and merely lose their owner, so they are still remembered after the clip
// has gone.
void LightRenderEngine::releaseClipLtpState(const QString &clipId)
{
    ++m_plans->ltpVersion;
    for (auto track = m_plans->trackLtp.begin(); track != m_plans->trackLtp.end(); ++track) {
        track->removeIf([&clipId](int, TrackLtpValue &value) {
            if (value.ownerClipId != clipId)
                return false;
            if (value.intensityClass)
                return true;
            value.ownerClipId.clear();
            return false;
        });
    }
    // Must follow the loop above, as it judges by the owners just cleared. Transitions survive
    // only where their track still has an owned value for the same id.
    for (auto table = m_plans->transitions.begin(); table != m_plans->transitions.end(); ++table) {
        const auto track = m_plans->trackLtp.constFind(table.key());
        table->removeIf([&](int id, const LtpTransition &) {
            if (track == m_plans->trackLtp.constEnd())
                return true;
            const TrackLtpValue *value = track->find(id);
            return !value || value->ownerClipId.isEmpty();
        });
    }
}

// Forgets the whole track, including the ownerless values that releaseClipLtpState would keep.
void LightRenderEngine::releaseTrackLtpState(int trackIndex)
{
    ++m_plans->ltpVersion;
    m_plans->trackLtp.remove(trackIndex);
    m_plans->transitions.remove(trackIndex);
}

// Builds a copy keyed by fixture and parameter, so changes to it do not reach the engine.
QHash<int, QHash<CueKey, TrackLtpValue>> LightRenderEngine::trackLtpValues() const
{
    QHash<int, QHash<CueKey, TrackLtpValue>> tables;
    for (auto track = m_plans->trackLtp.cbegin(); track != m_plans->trackLtp.cend(); ++track) {
        QHash<CueKey, TrackLtpValue> &table = tables[track.key()];
        // items and idOfItem run in parallel, and the id found there is the index into ltpKeys
        // that gives back the readable key.
        for (size_t i = 0; i < track->items.size(); ++i)
            table.insert(m_plans->ltpKeys.at(track->idOfItem[i]), track->items[i]);
    }
    return tables;
}

// Flattens the tables of all tracks into one copy, with the track made part of the key. Finished
// transitions appear until they are removed.
QHash<LtpTransitionKey, LtpTransition> LightRenderEngine::ltpTransitions() const
{
    QHash<LtpTransitionKey, LtpTransition> transitions;
    for (auto table = m_plans->transitions.cbegin(); table != m_plans->transitions.cend(); ++table) {
        for (size_t i = 0; i < table->items.size(); ++i)
            transitions.insert(LtpTransitionKey{table.key(), m_plans->ltpKeys.at(table->idOfItem[i])},
                               table->items[i]);
    }
    return transitions;
}

int LightRenderEngine::activeTransitionCount() const
{
    int count = 0;
    for (const LtpIdTable<LtpTransition> &table : std::as_const(m_plans->transitions))
        count += int(std::count_if(table.items.cbegin(), table.items.cend(),
                                   [](const LtpTransition &t) { return !t.done; }));
    return count;
}

// Takes both directions of every live fade into account, whichever is running: 2000 ms in with 500
// ms delay and 3000 ms out without one gives 3000. The result is 0 when no fade is live.
qint64 LightRenderEngine::longestAutoFadeMs() const
{
    qint64 longest = 0;
    for (const LightAutoFade &fade : m_autoFades) {
        if (fade.done || fade.cancelled)
            continue;
        longest = std::max({longest, qint64(fade.fadeInMs) + fade.delayInMs, qint64(fade.fadeOutMs) + fade.delayOutMs});
    }
    return longest;
}

// Expresses how far the most advanced live fade has come, measured against the longest one. With
// nothing to wait for it reports 1, which also keeps the division below away from zero.
double LightRenderEngine::autoFadeProgress() const
{
    const qint64 longest = longestAutoFadeMs();
    if (longest <= 0)
        return 1.0;
    double best = 0.0;
    for (const LightAutoFade &fade : m_autoFades) {
        if (fade.done || fade.cancelled)
            continue;
        const double span = fade.targetValue - fade.startValue;
        // Progress is derived from the value, and the signed span makes it work downwards too:
        // from 1 to 0 with 0.25 reached gives 0.75. A fade without a real change counts as
        // complete instead of dividing by almost zero.
        const double p = std::abs(span) <= 1e-12 ? 1.0 : std::clamp((fade.currentValue - fade.startValue) / span, 0.0, 1.0);
        // Converts progress back to milliseconds so fades of different length compare: 2000 ms
        // half done after a 1000 ms delay gives 2000, which is 0.5 of a longest time of 4000.
        const double reached = double(std::max<qint64>(fade.durationMs, 0)) * p + double(std::max<qint64>(fade.delayMs, 0));
        best = std::max(best, std::clamp(reached / double(longest), 0.0, 1.0));
    }
    return best;
}

} // namespace Orvalis::Light
