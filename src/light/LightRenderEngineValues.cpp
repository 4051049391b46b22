// The values of the render cycle: playing clips, the light tracks'
// remembered LTP values and the programmer, and the readers of what is on
// stage for a clip or a track.
#include "light/LightRenderEngine.h"

#include "core/Logging.h"
#include "light/DmxValueMapper.h"
#include "light/LightClock.h"
#include "light/LightPalette.h"
#include "light/LightPaletteManager.h"
#include "light/LightPatch.h"
#include "light/LightRenderPlans.h"
#include "light/LightProgrammer.h"
#include "light/LightRenderKeys.h"
#include "light/LightValueMerge.h"
#include "light/ParameterType.h"
#include "light/ProgrammerEntry.h"

#include <QDebug>

#include <algorithm>
#include <limits>

namespace Orvalis::Light {

using namespace RenderKeys;

namespace {

// Case is ignored, so "pan" and "PAN" both match. In the functions below the result only selects
// which values get a merge debug line; it does not change how a value is merged.
bool isPanOrTilt(const QString &type)
{
    return type.compare(QLatin1String("Pan"), Qt::CaseInsensitive) == 0
        || type.compare(QLatin1String("Tilt"), Qt::CaseInsensitive) == 0;
}

// The merge lines are debug lines of "orvalis.light": the variable only
// matters when that output is on.
bool mergeLogging()
{
    // The category check stands first so that, with debug output off, the environment is not
    // searched at all.
    return lcLight().isDebugEnabled() && qEnvironmentVariableIsSet("ORVALIS_DEBUG_LIGHT_MERGE");
}

// Fixed notation for the log lines: 0.5 becomes "0.500000", so small steps of a fade stay visible
// and columns compare easily.
QString sixDecimals(double v)
{
    return QString::number(v, 'f', 6);
}

// The DMX fields are copies derived from finalValue, not computed on reading. Whoever changes
// finalValue afterwards, as the master scaling does, has to call this again or the 8-bit and
// 16-bit outputs keep the old level.
void setDmxForms(RenderedLightValue &value)
{
    value.dmx8Value = DmxValueMapper::toDmx8(value.finalValue);
    value.dmx16Value = DmxValueMapper::toDmx16(value.finalValue);
}

// A paused clip contributes nothing to the merge, just like one that has not started or is already
// released. underlyingValue() and trackValues() apply their own, looser test, which does not look
// at the phase.
bool takesPart(const LightClipState &state)
{
    return state.isPlaying && !state.paused && state.phase != LightClipState::NotStarted
        && state.phase != LightClipState::Released;
}

// Whether two parameter names name one parameter: by canonical name,
// without case ("Pan", "pan").
bool sameParameter(const QString &parameter, const QString &canonical)
{
    // Only the first name is canonicalised here; the second must already be canonical, otherwise
    // an alias in it would not match.
    return canonicalParameterName(parameter).compare(canonical, Qt::CaseInsensitive) == 0;
}

// The cue key under which a clip holds a fixture parameter, whatever case
// its producer gave the parameter (the player's keys are lower case); the
// canonical spelling when the clip holds none.
QString heldCueKey(const LightClipState &state, const QString &fixtureId, const QString &canonical)
{
    // The two usual spellings are tried first because they cost only hash lookups. The scans
    // further down run only when both miss, for instance when the clip holds "PAN" and the
    // canonical name is "Pan".
    const QString exact = fixtureId + QLatin1String("::") + canonical;
    const QString lower = fixtureId + QLatin1String("::") + canonical.toLower();
    for (const QString &key : {exact, lower}) {
        if (state.cueValues.contains(key) || state.autoFades.contains(key))
            return key;
    }
    for (auto it = state.cueValues.constBegin(); it != state.cueValues.constEnd(); ++it) {
        QString fixture;
        QString parameter;
        if (splitCueKey(it.key(), &fixture, &parameter) && fixture == fixtureId && sameParameter(parameter, canonical))
            return it.key();
    }
    // A parameter may have a fade in the clip without a cue value, so the fade table is searched
    // too. The match uses the fade's own fixture and parameter fields, but the table's key is
    // returned, since callers look up with it.
    for (auto it = state.autoFades.constBegin(); it != state.autoFades.constEnd(); ++it) {
        if (it->fixtureId == fixtureId && sameParameter(it->parameter, canonical))
            return it.key();
    }
    return exact;
}

} // namespace

// Returns an index into the shared plan list and creates the plan on first sight of the key.
// Failures are remembered as well: a key that does not split, or a parameter that does not
// resolve, is stored with its flag unset, so the next cycle skips the parsing and the patch
// lookup. Callers therefore have to test split and resolved before they use the rest.
int LightRenderEngine::planOf(const QString &cueKey)
{
    const auto found = m_plans->planOfCueKey.constFind(cueKey);
    if (found != m_plans->planOfCueKey.constEnd())
        return *found;
    KeyPlan plan;
    plan.split = splitCueKey(cueKey, &plan.fixtureId, &plan.parameter);
    if (plan.split) {
        plan.ltpId = m_plans->ltpIdOf(plan.fixtureId, plan.parameter);
        plan.intensityByName = isIntensityRelatedParameterName(plan.parameter);
        resolveInto(plan);
    }
    const int id = int(m_plans->plans.size());
    m_plans->plans.push_back(plan);
    m_plans->planOfCueKey.insert(cueKey, id);
    return id;
}

// The counterpart of planOf() for a track's remembered values, found by LTP id instead of by key
// text. The id serves directly as a vector index, so it must not be negative.
int LightRenderEngine::planOfLtp(const TrackLtpValue &value, int ltpId)
{
    std::vector<int> &ids = m_plans->planOfLtpId;
    if (size_t(ltpId) < ids.size() && ids[size_t(ltpId)] >= 0)
        return ids[size_t(ltpId)];
    KeyPlan plan;
    plan.split = true;
    plan.fixtureId = value.fixtureId;
    plan.parameter = value.parameter;
    plan.ltpId = ltpId;
    plan.intensityByName = isIntensityRelatedParameterName(value.parameter);
    resolveInto(plan);
    const int id = int(m_plans->plans.size());
    m_plans->plans.push_back(plan);
    // New places are filled with -1, the mark for "no plan yet". With 3 places and id 5 the vector
    // grows to 6: places 3 and 4 hold -1 and place 5 receives the plan just made.
    if (size_t(ltpId) >= ids.size())
        ids.resize(size_t(ltpId) + 1, -1);
    ids[size_t(ltpId)] = id;
    return id;
}

// Fills in the part of a plan that depends on the patch. Without a patch, or when the lookup
// fails, the plan gets no merge slot and stays unresolved; resolveClipValues() then reports the
// error text kept in the resolution.
void LightRenderEngine::resolveInto(KeyPlan &plan)
{
    if (!m_patch) {
        plan.resolution.error = QStringLiteral("Patch lumière indisponible");
        return;
    }
    plan.resolved = m_patch->resolveParameter(plan.fixtureId, plan.parameter, &plan.resolution);
    if (!plan.resolved)
        return;
    // The slot comes from the resolved fixture and parameter names, not from the cue key's
    // spelling. Two keys that resolve to the same pair therefore meet in one slot and compete in
    // the merge.
    plan.mergeSlot = m_plans->slotOf(
        RenderedLightValue::mergeKeyOf(plan.resolution.fixtureUuid, plan.resolution.parameterName));
    plan.intensityClass = isIntensityRelatedParameterName(plan.resolution.parameterType);
    plan.panOrTilt = isPanOrTilt(plan.resolution.parameterType);
    plan.htpMerge = isHtpMergeType(plan.resolution.parameterType);
}

// Turns a clip's values into a list the render loop can walk without building fade keys or looking
// up plans again. The values passed in must be those clipValues() returned for the same state.
QList<ClipKeyPlan> LightRenderEngine::clipPlan(const LightClipState &state, const QHash<QString, double> &values)
{
    // Only a clip's own cue values are kept: they change only with a new
    // publication, which forgets the plan. Palette values are planned anew.
    const bool own = !state.cueValues.isEmpty();
    // On a hit the stored list is returned with the values it was built from, and the argument is
    // not read. A changed cue value thus shows only once the stored plan has been dropped.
    if (own) {
        const auto found = m_plans->clipPlans.constFind(state.clipId);
        if (found != m_plans->clipPlans.constEnd())
            return *found;
    }
    QList<ClipKeyPlan> keys;
    keys.reserve(values.size());
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        keys.append({it.key(), fadeKey(state.clipId, it.key()), planOf(it.key()), it.value()});
    if (own)
        m_plans->clipPlans.insert(state.clipId, keys);
    return keys;
}

// Builds a complete value from a resolved parameter, before any track master scaling. The clip's
// fade level and track master are only recorded in the result; resolveClipValues() does the
// scaling afterwards with trackMasterLevel().
RenderedLightValue LightRenderEngine::buildValue(const LightClipState &state, const ResolvedParameter &resolution,
                                                 double target, const LightAutoFade *fade, const QString &sourceType,
                                                 const QString &sourceLabel, const QString &clipId,
                                                 const QString &trackText) const
{
    RenderedLightValue v;
    v.fixtureUuid = resolution.fixtureUuid;
    v.fixtureName = resolution.fixtureName;
    v.parameterName = resolution.parameterName;
    v.parameterType = resolution.parameterType;
    v.universe = resolution.universe;
    v.coarseChannel = resolution.coarseChannel;
    v.fineChannel = resolution.fineChannel;
    v.is16Bit = resolution.is16Bit;
    v.error = resolution.error;
    v.requestedValue = v.targetValue = clampUnit(target);
    v.fadeLevel = clampUnit(state.fadeValue);
    v.trackMaster = clampUnit(state.trackMaster);
    // A fade replaces both numbers: with a target of 0.8 and a fade now at 0.3 on its way to 0.8,
    // finalValue is 0.3 and targetValue 0.8. Without a fade the final value is the target itself.
    if (fade) {
        v.finalValue = fade->currentValue;
        v.requestedValue = v.targetValue = clampUnit(fade->targetValue);
    } else {
        v.finalValue = clampUnit(target);
    }
    setDmxForms(v);
    v.sourceType = sourceType;
    v.sourceId = sourceLabel;
    v.clipId = clipId;
    v.trackId = trackText;
    v.trackIndex = state.trackIndex;
    v.ltpOrder = qint64(state.playOrder);
    v.timestamp = m_cycleUtc;
    v.active = true;
    return v;
}

// The clip's own cue values win; the linked palette is read only when there are none and cueSource
// is 1. A missing manager is reported, while a palette without a uuid simply yields no values.
QHash<QString, double> LightRenderEngine::clipValues(const LightClipState &state)
{
    if (!state.cueValues.isEmpty())
        return state.cueValues;
    QHash<QString, double> values;
    if (state.cueSource != 1)
        return values;
    if (!m_paletteManager) {
        emit renderError(QStringLiteral("Palette manager indisponible"));
        return values;
    }
    const LightPalette palette = m_paletteManager->palette(state.linkedPaletteId);
    if (palette.uuid.isEmpty())
        return values;
    // Inserting replaces an earlier value, so if two active entries share a key the later one
    // counts.
    for (const LightPaletteEntry &entry : palette.activeEntries())
        values.insert(entry.key(), entry.normalizedValue);
    return values;
}

// Merges the values of the playing clips one clip after the other. For each key it picks a level
// (a manual fade, an automatic fade, a track transition or the plain target), scales it by the
// track master and hands it to the merge. During a manual run it also writes the progress back
// into m_manualFades, so calling it has effects beyond the merge.
void LightRenderEngine::resolveClipValues(CycleMerge &merged)
{
    const bool runningUp = isManualRunningUp();
    // The slider's full travel stands for the longest delay plus duration among the manual fades,
    // so shorter fades finish earlier on the way. Starting at 1 keeps the span positive even if
    // the table is empty or holds only zero times.
    qint64 longestManual = 1;
    if (runningUp) {
        for (const LightAutoFade &fade : std::as_const(m_manualFades))
            longestManual = std::max(longestManual, fade.durationMs + fade.delayMs);
    }
    const double transitionPosition = m_crossfadeMode == ManualMode ? m_position : 1.0;
    const QString trackSource = QStringLiteral("Track");
    const bool logging = mergeLogging();

    for (const LightClipState &state : clipStates()) {
        if (!takesPart(state))
            continue;
        const bool outgoing = runningUp && m_outgoingClipIds.contains(state.clipId);
        // While a manual run is on, an outgoing clip counts only if at least one of its cue values
        // has a manual fade. Otherwise its plain targets would keep competing with the incoming
        // clips.
        if (outgoing) {
            bool hasManual = false;
            for (auto it = state.cueValues.constBegin(); it != state.cueValues.constEnd() && !hasManual; ++it)
                hasManual = m_manualFades.contains(fadeKey(state.clipId, it.key()));
            if (!hasManual)
                continue;
        }
        const QHash<QString, double> values = clipValues(state);
        const double master = trackMasterLevel(state.trackIndex);
        // A track that is off or at zero contributes nothing, which differs from contributing 0.0:
        // a position or colour from another track stays in place instead of being pulled to zero.
        if (!isTrackOn(state.trackIndex) || master <= 0.0)
            continue;
        const QString trackText = QString::number(state.trackIndex);
        const QString sourceLabel =
            state.trackIndex >= 0 ? QStringLiteral("track:%1").arg(state.trackIndex) : QStringLiteral("track");

        const QList<ClipKeyPlan> keys = clipPlan(state, values);
        for (const ClipKeyPlan &key : keys) {
            // clipPlan() has already planned these keys, so the loop only looks plans up by index
            // and adds none while this reference is in use.
            const KeyPlan &plan = m_plans->plans[size_t(key.plan)];
            if (!plan.split)
                continue;
            if (!plan.resolved) {
                emit renderError(plan.resolution.error);
                continue;
            }
            const double v = clampUnit(key.value);
            LightAutoFade fade; // a manual fade or a transition's, as changed here
            const LightAutoFade *autoFade = nullptr; // else the table's own
            bool hasFade = false;
            bool heldBack = false;
            bool useTransition = false;

            // During a manual run the automatic fades are not consulted; the slider decides. A key
            // without an unfinished manual fade may take its track's transition value, but a clip
            // without a track has none and is held back.
            if (runningUp) {
                const auto manual = m_manualFades.constFind(key.fadeKey);
                if (manual != m_manualFades.constEnd() && !manual->done && !manual->settled) {
                    fade = *manual;
                    hasFade = true;
                } else {
                    if (manual != m_manualFades.constEnd())
                        qCritical() << "[FadeGhost] completed fade reached renderer" << key.fadeKey;
                    if (state.trackIndex < 0)
                        heldBack = true;
                    else
                        useTransition = true;
                }
            } else {
                autoFade = autoFadeOf(key);
                hasFade = autoFade != nullptr;
                useTransition = !hasFade && state.trackIndex >= 0;
            }
            if (useTransition && !m_transitions.isEmpty()) {
                const double t = ltpTransitionValue(state.trackIndex, plan.resolution.fixtureUuid,
                                                    plan.resolution.parameterName, transitionPosition);
                // A negative result means there is no transition for this parameter. Otherwise a
                // small stand-alone fade carries the transition's level as its current value and
                // the cue value as its target, so that buildValue() treats it like any other fade.
                if (t >= 0.0) {
                    fade = LightAutoFade();
                    fade.startValue = fade.currentValue = t;
                    fade.targetValue = v;
                    fade.takeoverProgress = -1.0;
                    fade.appliedProgress = 0.0;
                    fade.curve = 0;
                    hasFade = true;
                }
            }
            // Writing the plain target in the middle of a manual run would jump to the end value
            // whatever the slider's position, so such a key is left out of this cycle.
            if (useTransition && !hasFade && runningUp)
                heldBack = true;
            if (heldBack) {
                qCDebug(lcCrossfadeManual) << "[ManualCrossfade] blocked direct target write" << "clip=" << state.clipId
                                           << "fixture=" << plan.resolution.fixtureUuid
                                           << "parameter=" << plan.resolution.parameterName << "rendered=" << -1
                                           << "target=" << v;
                continue;
            }
            if (runningUp && hasFade) {
                const auto manual = m_manualFades.find(key.fadeKey);
                if (manual != m_manualFades.end()) {
                    const double slider = clampUnit(outgoing ? m_outPosition : m_inPosition);
                    // Nothing is left to interpolate when the fade is cancelled or start and
                    // target practically coincide, so the target applies at once and the table's
                    // entry is not updated.
                    if (fade.cancelled || std::abs(fade.targetValue - fade.startValue) <= 0.0001) {
                        fade.currentValue = fade.targetValue;
                    } else {
                        const double takeover = clampUnit(fade.takeoverProgress);
                        const double delay = fade.delayMs > 0 ? double(fade.delayMs) : 0.0;
                        // Example: the longest span is 2000 ms and this fade has a delay of 500 ms
                        // and lasts 1000 ms. At slider 0.5 the progress is (2000 * 0.5 - 500) /
                        // 1000 = 0.5; below slider 0.25 it is negative and clamps to 0. The
                        // minimum of 1 prevents a division by zero.
                        const double manualProgress = clampUnit((double(longestManual) * slider - delay)
                                                                / double(std::max<qint64>(fade.durationMs, 1)));
                        // The largest of the three progresses wins, so pulling the slider back
                        // does not undo what was already applied: with 0.6 applied and 0.5 from
                        // the slider, 0.6 stays. A takeover progress of -1 was clamped to 0 above
                        // and has no influence. At the end of the travel the fade is complete
                        // regardless of rounding.
                        const double effective =
                            slider >= 0.9999 ? 1.0 : std::max({fade.appliedProgress, manualProgress, takeover});
                        fade.currentValue = interpolateFade(fade.startValue, fade.targetValue, effective, fade.curve);
                        // Stored in the table, not just in the local copy: appliedProgress is the
                        // floor from which the next cycle starts.
                        manual->currentValue = fade.currentValue;
                        manual->progress = manual->appliedProgress = effective;
                        if (effective >= 0.9999)
                            manual->done = manual->settled = true;
                    }
                }
            }

            const LightAutoFade *used = autoFade ? autoFade : (hasFade ? &fade : nullptr);
            RenderedLightValue value =
                buildValue(state, plan.resolution, v, used, trackSource, sourceLabel, state.clipId, trackText);
            // Read before the merge below, this is what earlier clips left in the slot, or a
            // negative number if it is still empty. The blend with a partial master depends on it,
            // so the order of the clips matters.
            const double prevMerged = merged.valueAt(plan.mergeSlot);
            // Intensity scales toward zero: 0.8 at master 0.5 gives 0.4. Other parameters move
            // from the value underneath toward their own: with 0.2 below and 0.8 wanted, master
            // 0.5 gives (0.8 - 0.2) * 0.5 + 0.2 = 0.5. An empty slot counts as 0.
            if (master < 1.0) {
                value.trackMasterScaled = true;
                if (plan.intensityClass) {
                    value.finalValue *= master;
                } else {
                    const double prev = std::max(0.0, prevMerged);
                    value.finalValue = (value.finalValue - prev) * master + prev;
                }
                value.finalValue = clampUnit(value.finalValue);
                setDmxForms(value);
            }
            if (!plan.intensityClass && plan.panOrTilt && logging)
                qCDebug(lcLight) << "[LTP Pan/Tilt]" << "fixture=" << plan.resolution.fixtureUuid
                                 << "param=" << plan.resolution.parameterName << "track=" << state.trackIndex
                                 << "clipId=" << state.clipId << "clipName=" << state.name << "target=" << v
                                 << "playOrder=" << state.playOrder << "hasRuntime=" << hasFade
                                 << "runtimeCurrent=" << (used ? sixDecimals(used->currentValue) : QStringLiteral("N/A"))
                                 << "effProgress=" << (used ? sixDecimals(used->progress) : QStringLiteral("N/A"))
                                 << "prevMerged=" << (prevMerged >= 0.0 ? sixDecimals(prevMerged) : QStringLiteral("N/A"));
            // The value is moved away here, so anything that reads it, such as the debug line
            // above, has to come first.
            merged.merge(std::move(value), plan.mergeSlot);
        }
    }
}

// Adds the values the tracks remember to what the clips have already merged. Each table is keyed
// by LTP id, which planOfLtp() uses to find the plan. Inactive entries and unresolved parameters
// are passed over without an error signal.
void LightRenderEngine::applyTrackLtpValues(CycleMerge &merged)
{
    // Sorted, so that equal play orders of two tracks merge the same way
    // every cycle.
    QList<int> tracks = m_trackLtp.keys();
    std::sort(tracks.begin(), tracks.end());
    const bool logging = mergeLogging();
    const QString trackSource = QStringLiteral("Track");
    for (int trackIndex : std::as_const(tracks)) {
        const double level = trackMasterLevel(trackIndex);
        if (!isTrackOn(trackIndex) || level <= 0.0)
            continue;
        const QHash<int, TrackLtpValue> table = m_trackLtp.value(trackIndex);
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            const TrackLtpValue &entry = it.value();
            if (!entry.active)
                continue;
            const KeyPlan &plan = m_plans->plans[size_t(planOfLtp(entry, it.key()))];
            if (!plan.resolved)
                continue;
            const double prev = merged.valueAt(plan.mergeSlot);
            double v = entry.currentValue;
            if (level < 1.0) {
                // An empty slot reports a negative value, which must not enter the blend: 0.8 at
                // level 0.5 over -1 would give -0.1 instead of 0.4.
                if (plan.intensityClass || prev < 0.0)
                    v *= level;
                else
                    v = (v - prev) * level + prev;
            }
            v = clampUnit(v);
            const qsizetype at = merged.existing(plan.mergeSlot);
            if (at >= 0 && !logging) {
                // Most remembered values lose to the clip that plays the key:
                // skip building a value that the merge would not take.
                const RenderedLightValue &element = merged.state.values.at(at);
                const qint64 order = qint64(entry.playOrder);
                // This has to mirror the rules of the merge itself, or the shortcut would drop
                // values the merge takes. Highest-takes-precedence parameters keep the present
                // value unless the new one is strictly greater. For the others the later play
                // order wins, and at equal order a value that belongs to a clip stays. With
                // logging on the shortcut is off, so these entries still reach the debug line.
                const bool kept = plan.htpMerge ? !(v > element.finalValue)
                                                : (element.ltpOrder > order
                                                   || (element.ltpOrder == order && !element.clipId.isEmpty()));
                if (kept)
                    continue;
            }
            // No clipId is set here. That empty field is how the test at equal play order tells a
            // remembered track value from one a clip is playing.
            RenderedLightValue value;
            value.fixtureUuid = plan.resolution.fixtureUuid;
            value.fixtureName = plan.resolution.fixtureName;
            value.parameterName = plan.resolution.parameterName;
            value.parameterType = plan.resolution.parameterType;
            value.universe = plan.resolution.universe;
            value.coarseChannel = plan.resolution.coarseChannel;
            value.fineChannel = plan.resolution.fineChannel;
            value.is16Bit = plan.resolution.is16Bit;
            value.requestedValue = value.targetValue = value.finalValue = v;
            value.fadeLevel = 1.0;
            value.trackMaster = level;
            setDmxForms(value);
            value.sourceType = trackSource;
            value.trackIndex = trackIndex;
            value.ltpOrder = qint64(entry.playOrder);
            value.timestamp = m_cycleLocal;
            value.active = true;
            if (!plan.intensityClass && plan.panOrTilt && logging)
                qCDebug(lcLight) << "[LTP Pan/Tilt Track]" << "fixture=" << value.fixtureUuid
                                 << "param=" << value.parameterName << "track=" << trackIndex << "value=" << v
                                 << "ltpWriteOrder=" << entry.playOrder << "internalClipId=" << entry.ownerClipId
                                 << "prevMerged=" << (prev >= 0.0 ? sixDecimals(prev) : QStringLiteral("N/A"));
            merged.merge(std::move(value), plan.mergeSlot);
        }
    }
}

// Lays the programmer's active entries over the merged values through a separate merge step,
// applyProgrammer(), instead of the play-order contest the clips go through.
void LightRenderEngine::applyProgrammer(CycleMerge &merged)
{
    // buildValue() expects a clip state, so the programmer supplies one without a track (-1) and
    // with a neutral master.
    LightClipState placeholder;
    placeholder.trackIndex = -1;
    placeholder.playOrder = 0;
    placeholder.trackMaster = 1.0;
    const QString trackText = QString::number(-1);
    for (const ProgrammerEntry &entry : m_programmer->entries()) {
        if (!entry.active)
            continue;
        const QString planKey = entry.fixtureUuid + QLatin1Char('\n') + entry.parameterName;
        auto plan = m_plans->programmerPlans.constFind(planKey);
        if (plan == m_plans->programmerPlans.constEnd()) {
            ProgrammerKeyPlan made;
            made.resolved = m_patch->resolveParameter(entry.fixtureUuid, entry.parameterName, &made.resolution);
            // A parameter the patch cannot resolve still gets a slot, taken from the entry's own
            // names, so the entry can be applied and carry its error along.
            made.mergeSlot = m_plans->slotOf(
                made.resolved
                    ? RenderedLightValue::mergeKeyOf(made.resolution.fixtureUuid, made.resolution.parameterName)
                    : RenderedLightValue::mergeKeyOf(entry.fixtureUuid, entry.parameterName));
            plan = m_plans->programmerPlans.insert(planKey, made);
        }
        RenderedLightValue value;
        if (plan->resolved) {
            value = buildValue(placeholder, plan->resolution, entry.normalizedValue, nullptr,
                               QStringLiteral("Programmer"), QStringLiteral("programmer"),
                               QStringLiteral("programmer"), trackText);
        } else {
            value.fixtureUuid = entry.fixtureUuid;
            value.fixtureName = entry.fixtureName;
            value.parameterName = entry.parameterName;
            value.parameterType = entry.parameterType;
            value.requestedValue = value.targetValue = clampUnit(entry.normalizedValue);
            value.universe = entry.universe;
            value.coarseChannel = entry.coarseChannel;
            value.fineChannel = entry.fineChannel;
            value.is16Bit = entry.is16Bit;
            value.sourceType = QStringLiteral("Programmer");
            value.sourceId = QStringLiteral("programmer");
            value.ltpOrder = std::numeric_limits<qint64>::max();
            value.timestamp = entry.updatedAt;
            value.active = entry.active;
            value.error = entry.error;
        }
        // Fade level and master are set to full for both branches, and the final value is taken
        // straight from the target: track masters do not dim the programmer. The DMX forms are
        // computed last because the unresolved branch has none yet.
        value.fadeLevel = 1.0;
        value.trackMaster = 1.0;
        value.finalValue = clampUnit(value.targetValue);
        setDmxForms(value);
        merged.applyProgrammer(value, plan->mergeSlot);
    }
}

// Answers what a parameter would show without one particular clip. The merged state is tried
// first; if its value belongs to the excluded clip, the remaining clips are combined again here in
// a simplified form of the merge.
double LightRenderEngine::underlyingValue(const QString &fixtureId, const QString &parameter,
                                          const QString &excludedClipId) const
{
    const QString p = canonicalParameterName(parameter);
    for (const RenderedLightValue &v : m_mergedState.values) {
        if (v.fixtureUuid != fixtureId)
            continue;
        if ((v.sourceType == QLatin1String("Programmer") || v.clipId != excludedClipId)
            && canonicalParameterName(v.parameterName) == p)
            return v.finalValue;
    }

    bool intensity = false;
    ResolvedParameter resolution;
    if (m_patch && m_patch->resolveParameter(fixtureId, parameter, &resolution))
        intensity = isIntensityRelatedParameterName(resolution.parameterType);
    bool counted = false;
    double result = 0.0;
    quint64 order = 0;
    for (const LightClipState &state : clipStates()) {
        if (!state.isPlaying || state.paused || state.clipId == excludedClipId)
            continue;
        const QString key = heldCueKey(state, fixtureId, p);
        const QString f = fadeKey(state.clipId, key);
        const LightAutoFade *fade = nullptr;
        // The search goes from the manual fades to the engine's automatic fades and then to those
        // the clip brought along; the first hit decides. A fade with a negative current value
        // removes the clip from the count, without falling back to its cue value.
        if (auto m = m_manualFades.constFind(f); m != m_manualFades.constEnd())
            fade = &*m;
        else if (auto a = m_autoFades.constFind(f); a != m_autoFades.constEnd())
            fade = &*a;
        else if (auto own = state.autoFades.constFind(key); own != state.autoFades.constEnd())
            fade = &*own;
        double u = 0.0;
        if (fade) {
            if (fade->currentValue < 0.0)
                continue;
            u = fade->currentValue;
        } else {
            const auto cue = state.cueValues.constFind(key);
            if (cue == state.cueValues.constEnd())
                continue;
            u = clampUnit(*cue);
        }
        const double m = trackMasterLevel(state.trackIndex);
        if (!isTrackOn(state.trackIndex) || m <= 0.0)
            continue;
        // Intensity takes the highest scaled level. For other parameters the first clip counts
        // from zero, and a clip of equal or later play order blends over it: 0.4 at full master,
        // then 0.8 at master 0.5, gives 0.4 + (0.8 - 0.4) * 0.5 = 0.6. A clip with an earlier
        // order changes nothing.
        if (intensity) {
            result = counted ? std::max(result, m * u) : m * u;
        } else if (!counted) {
            result = m * u;
            order = state.playOrder;
        } else if (state.playOrder >= order) {
            order = state.playOrder;
            result = result + (u - result) * m;
        }
        counted = true;
    }
    if (counted)
        return clampUnit(result);
    // With no other clip to count, the merged value is used even if it came from the excluded
    // clip; a parameter that is absent there gives 0.0.
    const double merged = m_mergedState.value(fixtureId, p);
    return merged < 0.0 ? 0.0 : clampUnit(merged);
}

// Lists what a track currently holds, one line per fixture parameter: running automatic fades
// first, then the cue values of its playing clips. The levels are unscaled, as neither the track
// master nor the on state is applied.
QList<LightTrackContribution> LightRenderEngine::trackValues(int trackIndex) const
{
    QList<LightTrackContribution> list;
    QSet<QString> listed;
    const QString trackText = QString::number(trackIndex);
    for (const LightAutoFade &fade : m_autoFades) {
        if (fade.trackText != trackText || fade.done)
            continue;
        // The canonical, lower-case name makes "Pan" and "pan" one entry. The cue loop below must
        // form its key the same way, or a fading parameter would be listed twice.
        const QString key = fade.fixtureId + QLatin1String("::") + canonicalParameterName(fade.parameter).toLower();
        if (listed.contains(key))
            continue;
        listed.insert(key);
        list.append({fade.fixtureId, fade.parameter, fade.currentValue, fade.clipId});
    }
    // Newest clip first: of two clips holding one key, the later GO is listed.
    const QList<LightClipState> states = clipStates();
    for (auto state = states.crbegin(); state != states.crend(); ++state) {
        if (state->trackIndex != trackIndex || !state->isPlaying || state->paused)
            continue;
        for (auto it = state->cueValues.constBegin(); it != state->cueValues.constEnd(); ++it) {
            QString fixture;
            QString parameter;
            if (!splitCueKey(it.key(), &fixture, &parameter))
                continue;
            const QString key = fixture + QLatin1String("::") + canonicalParameterName(parameter).toLower();
            if (listed.contains(key))
                continue;
            listed.insert(key);
            // A finished fade was passed over in the first loop but can still be in the table; its
            // current value then takes precedence over the cue value.
            const auto fade = m_autoFades.constFind(fadeKey(state->clipId, it.key()));
            const double value = fade != m_autoFades.constEnd() ? fade->currentValue : clampUnit(it.value());
            list.append({fixture, parameter, value, state->clipId});
        }
    }
    return list;
}

} // namespace Orvalis::Light
