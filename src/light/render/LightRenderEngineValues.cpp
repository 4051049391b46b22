// The values of the render cycle: playing clips, the light tracks'
// remembered LTP values and the programmer, and the readers of what is on
// stage for a clip or a track.
#include "light/render/LightRenderEngine.h"

#include "base/Logging.h"
#include "light/model/DmxValueMapper.h"
#include "light/model/LightPatch.h"
#include "light/model/ParameterType.h"
#include "light/programmer/LightPalette.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/ProgrammerEntry.h"
#include "light/render/LightClock.h"
#include "light/render/LightRenderKeys.h"
#include "light/render/LightRenderPlans.h"
#include "light/render/LightValueMerge.h"

#include <QDebug>

#include <algorithm>
#include <limits>

namespace Orvalis::Light {

using namespace RenderKeys;

namespace {

bool isPanOrTilt(const QString &type)
{
    return type.compare(QLatin1String("Pan"), Qt::CaseInsensitive) == 0
        || type.compare(QLatin1String("Tilt"), Qt::CaseInsensitive) == 0;
}

// The merge lines are debug lines of "orvalis.light": the variable only
// matters when that output is on.
bool mergeLogging()
{
    // The category test comes first, so the environment is read only while debug output is on.
    // Callers ask once per pass and keep the answer, rather than asking for each key.
    return lcLight().isDebugEnabled() && qEnvironmentVariableIsSet("ORVALIS_DEBUG_LIGHT_MERGE");
}

QString sixDecimals(double v)
{
    return QString::number(v, 'f', 6);
}

// Derives both DMX forms from finalValue, so finalValue has to be set before this is called.
void setDmxForms(RenderedLightValue &value)
{
    value.dmx8Value = DmxValueMapper::toDmx8(value.finalValue);
    value.dmx16Value = DmxValueMapper::toDmx16(value.finalValue);
}

QString ownerText(const QString *clipId)
{
    return clipId ? *clipId : QString();
}

// Merges one contribution, with the merge's log lines when they are on.
void mergeLogged(CycleMerge &merged, const Contribution &value, int slot, const QString &fixture,
                 const QString &parameter, bool logging)
{
    // The merge itself happens whether or not lines are printed; only what follows is optional.
    // The outcome tells which line fits, so the merge rules are not repeated here.
    const CycleMerge::Outcome outcome = merged.merge(value, slot);
    if (!logging)
        return;
    // Looked up by slot after the merge, because a first contribution only gets its element there,
    // and the element shows the value that was kept rather than the one offered.
    const MergedElement &element = merged.elements[size_t(merged.existing(slot))];
    const double contributed = clampUnit(value.value);
    switch (outcome) {
    case CycleMerge::Appended:
        qCDebug(lcLight) << "[LIGHT MERGE]" << "fixture=" << fixture << "parameter=" << parameter << "mode="
                         << (value.htpType ? "HTP" : "LTP") << "firstValue=" << contributed
                         << "owner=" << ownerText(value.clipId);
        break;
    case CycleMerge::HtpMerged:
        qCDebug(lcLight) << "[LIGHT MERGE]" << "fixture=" << fixture << "parameter=" << parameter << "mode=HTP"
                         << "contrib=" << contributed << "keep=" << element.value;
        break;
    case CycleMerge::LtpReplaced:
        qCDebug(lcLight) << "[LIGHT MERGE]" << "fixture=" << fixture << "parameter=" << parameter << "mode=LTP"
                         << "newValue=" << element.value << "owner=" << ownerText(element.origin.clipId);
        break;
    // A contribution that lost to a newer one changes nothing and prints nothing.
    case CycleMerge::LtpKept:
        break;
    }
}

// The cue key under which a clip holds a fixture parameter, whatever
// spelling its producer gave it; the stored spelling when it holds none.
QString heldCueKey(const LightClipState &state, const CueKey &wanted)
{
    // The exact text is tried against both tables first, which spares the two scans below when the
    // producer used the same spelling as CueKey.
    const QString text = wanted.text();
    if (state.cueValues.contains(text) || state.autoFades.contains(text))
        return text;
    // Slow path: each stored key is parsed and compared as a CueKey, so two separators or
    // spellings of one parameter match. Cue values are searched before the fades, and the stored
    // spelling is returned because the callers' own lookups are by text.
    for (auto it = state.cueValues.constBegin(); it != state.cueValues.constEnd(); ++it) {
        if (CueKey::fromText(it.key(), CueKeySeparators::Any) == wanted)
            return it.key();
    }
    // Fades are compared by the fixture and parameter they carry, not by their key text, but it is
    // still the key text that is returned.
    for (auto it = state.autoFades.constBegin(); it != state.autoFades.constEnd(); ++it) {
        if (CueKey(it->fixtureId, it->parameter) == wanted)
            return it.key();
    }
    return text;
}

} // namespace

// Returns an index into the plans, made once for each spelling of a cue key. Two spellings of one
// parameter get two plans, but these share the merge slot and the LTP ids. A key that cannot be
// split is remembered as well, with split false, so it is not parsed again each cycle.
int LightRenderEngine::planOf(const QString &cueKey)
{
    const auto found = m_plans->planOfCueKey.constFind(cueKey);
    if (found != m_plans->planOfCueKey.constEnd())
        return *found;
    KeyPlan plan;
    plan.split = splitCueKey(cueKey, &plan.fixtureId, &plan.parameter, CueKeySeparators::Any);
    if (plan.split) {
        // This id comes from the texts in the cue key; resolveInto adds a second one from the
        // patch's own fixture uuid and parameter name. The two can differ when the cue names the
        // parameter in another way than the patch.
        plan.ltpId = m_plans->ltpIdOf(plan.fixtureId, plan.parameter);
        plan.intensityByName = isIntensityRelatedParameterName(plan.parameter);
        resolveInto(plan);
    }
    const int id = int(m_plans->plans.size());
    m_plans->plans.push_back(plan);
    m_plans->planOfCueKey.insert(cueKey, id);
    return id;
}

// Plans a remembered track value by its LTP id, with no cue key text to build. The returned
// reference points into planOfLtpId and holds only until a later call enlarges that table, so use
// it before planning another value.
const LtpKeyPlan &LightRenderEngine::planOfLtp(const TrackLtpValue &value, int ltpId)
{
    std::vector<LtpKeyPlan> &ids = m_plans->planOfLtpId;
    // A negative plan marks an id that the table has room for but that has not been planned yet.
    if (size_t(ltpId) < ids.size() && ids[size_t(ltpId)].plan >= 0)
        return ids[size_t(ltpId)];
    KeyPlan plan;
    plan.split = true;
    plan.fixtureId = value.fixtureId;
    plan.parameter = value.parameter;
    plan.ltpId = ltpId;
    plan.intensityByName = isIntensityRelatedParameterName(value.parameter);
    resolveInto(plan);
    LtpKeyPlan made;
    // The index is the size before the push below, so nothing may be added to the plans in
    // between.
    made.plan = int(m_plans->plans.size());
    made.mergeSlot = plan.mergeSlot;
    made.resolved = plan.resolved;
    made.intensityClass = plan.intensityClass;
    made.htpMerge = plan.htpMerge;
    made.panOrTilt = plan.panOrTilt;
    m_plans->plans.push_back(plan);
    // Ids can arrive in any order. With 2 places and id 5 the table grows to 6, and ids 2 to 4
    // stay unplanned until they are asked for.
    if (size_t(ltpId) >= ids.size())
        ids.resize(size_t(ltpId) + 1);
    ids[size_t(ltpId)] = made;
    return ids[size_t(ltpId)];
}

// Fills the patch-dependent part of a plan. On failure the plan stays unresolved with the error in
// its resolution, and since plans are cached, that result stands until RenderPlans::forgetPatch
// clears them.
void LightRenderEngine::resolveInto(KeyPlan &plan)
{
    if (!m_patch) {
        plan.resolution.error = QStringLiteral("Patch lumière indisponible");
        return;
    }
    plan.resolved = m_patch->resolveParameter(plan.fixtureId, plan.parameter, &plan.resolution);
    if (!plan.resolved)
        return;
    // The slot is built from the resolved uuid and name, so clips, track values and programmer
    // entries that reach the same parameter by different texts meet in one merged element.
    plan.mergeSlot = m_plans->slotOf(
        RenderedLightValue::mergeKeyOf(plan.resolution.fixtureUuid, plan.resolution.parameterName));
    plan.resolvedLtpId = m_plans->ltpIdOf(plan.resolution.fixtureUuid, plan.resolution.parameterName);
    // The resolved type decides how a track master scales the value; intensityByName was judged
    // from the name in the key and can give another answer.
    plan.intensityClass = isIntensityRelatedParameterName(plan.resolution.parameterType);
    plan.panOrTilt = isPanOrTilt(plan.resolution.parameterType);
    plan.htpMerge = isHtpMergeType(plan.resolution.parameterType);
}

// Returns the clip's keys with what merging needs copied from their plans. The reference is
// writable because the caller refreshes each key's fade numbers in it. For a clip without cue
// values of its own it points to the one scratch list, which the next such call overwrites.
QList<ClipKeyPlan> &LightRenderEngine::clipPlan(const LightClipState &state, const QHash<QString, double> &values)
{
    // Only a clip's own cue values are kept: they change only with a new
    // publication, which forgets the plan. Palette values are planned anew.
    const bool own = !state.cueValues.isEmpty();
    if (own) {
        const auto found = m_plans->clipPlans.find(state.clipId);
        if (found != m_plans->clipPlans.end()) {
            if (!found->republished)
                return found->keys;
            // Published again with the same values (a fade step, or equal
            // values in a table of their own): the keys hold; their fades are
            // taken again by their version.
            if (found->values.isSharedWith(values) || found->values == values) {
                // Takes over the new table even though it is equal, so that the next publication
                // sharing it passes the cheap test.
                found->values = values;
                found->republished = false;
                return found->keys;
            }
        }
    }
    QList<ClipKeyPlan> keys;
    keys.reserve(values.size());
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        ClipKeyPlan key;
        key.cueKey = it.key();
        key.fadeKey = fadeKey(state.clipId, it.key());
        key.plan = planOf(it.key());
        key.value = it.value();
        const KeyPlan &plan = m_plans->plans[size_t(key.plan)];
        key.split = plan.split;
        key.resolved = plan.resolved;
        key.htpMerge = plan.htpMerge;
        key.intensityClass = plan.intensityClass;
        key.panOrTilt = plan.panOrTilt;
        key.mergeSlot = plan.mergeSlot;
        key.ltpId = plan.ltpId;
        key.resolvedLtpId = plan.resolvedLtpId;
        keys.append(key);
    }
    if (own)
        return m_plans->clipPlans.insert(state.clipId, ClipPlan{keys, state.cueValues, false})->keys;
    // The scratch list gives the caller something to refer to after this function returns, without
    // an entry in clipPlans that could outlast a change of the palette.
    m_plans->scratchPlan = keys;
    return m_plans->scratchPlan;
}

// Builds the full output record for one parameter. Fade level and track master are only recorded
// here, not multiplied into the final value.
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
    // A fade overrides the passed target: with a fade now at 0.5 on its way to 0.8, finalValue is
    // 0.5 while the requested and target values are 0.8. Without one, all three are the clamped
    // target.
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

// The clip's own cue values win. Only a clip without them, and with cueSource 1, reads its linked
// palette; in other cases the result is empty and the clip contributes nothing.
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
    // If two active entries have the same key, the later one replaces the earlier.
    for (const LightPaletteEntry &entry : palette.activeEntries())
        values.insert(entry.key(), entry.normalizedValue);
    return values;
}

// Merges the clips one after another in clipStates order. For each key it picks one source, a
// manual fade, an automatic fade, a track transition or the plain cue value, then scales it by the
// track master and merges it. The order matters, because a value that is not an intensity is
// scaled against what earlier clips left in its slot.
void LightRenderEngine::resolveClipValues(CycleMerge &merged)
{
    const bool runningUp = isManualRunningUp();
    // Full slider travel stands for the longest manual fade including its delay, so shorter fades
    // finish earlier on the way. Starting at 1 keeps the span positive when there are no fades.
    qint64 longestManual = 1;
    if (runningUp) {
        for (const LightAutoFade &fade : std::as_const(m_manualFades))
            longestManual = std::max(longestManual, fade.durationMs + fade.delayMs);
    }
    // Outside manual mode the transition is read at its end position.
    const double transitionPosition = m_crossfadeMode == ManualMode ? m_position : 1.0;
    const bool logging = mergeLogging();

    // The list is kept in merged because contributions refer to it, by index in source and by
    // pointer in clipId. It must not be changed or replaced while the merged elements are in use.
    merged.clips = clipStates();
    for (qsizetype clipIndex = 0; clipIndex < merged.clips.size(); ++clipIndex) {
        const LightClipState &state = merged.clips.at(clipIndex);
        if (!clipTakesPart(state) || waitsForStroke(state))
            continue;
        const bool outgoing = runningUp && m_outgoingClipIds.contains(state.clipId);
        // While a manual crossfade runs, an outgoing clip stays only if at least one of its cues
        // has a manual fade. Without this test it would go on contributing although the slider no
        // longer drives it.
        if (outgoing) {
            bool hasManual = false;
            for (auto it = state.cueValues.constBegin(); it != state.cueValues.constEnd() && !hasManual; ++it)
                hasManual = m_manualFades.contains(fadeKey(state.clipId, it.key()));
            if (!hasManual)
                continue;
        }
        const QHash<QString, double> values = clipValues(state);
        const double master = trackMasterLevel(state.trackIndex);
        const bool on = isTrackOn(state.trackIndex);
        // Noted before the skip below, so the log also knows the tracks that are off or at zero.
        m_plans->log.noteTrack(state.trackIndex, master, on);
        // A track that is off or at zero adds nothing at all, rather than zeros, so the values of
        // other tracks stay as they are.
        if (!on || master <= 0.0)
            continue;
        // The clip number fills bits 28 to 59 of the contribution id, under the kind in the top
        // four bits and above the plan index. The id is unambiguous as long as plan indexes stay
        // below 2^28.
        const quint64 clipBits = quint64(quint32(m_plans->clipNumberOf(state.clipId))) << 28;
        const quint64 fadesVersion = m_autoFades.versionOf(state.clipId);

        QList<ClipKeyPlan> &keys = clipPlan(state, values);
        LightAutoFade fade; // a key's manual fade or transition, as changed here; set where hasFade is
        for (qsizetype keyIndex = 0; keyIndex < keys.size(); ++keyIndex) {
            ClipKeyPlan &key = keys[keyIndex];
            if (!key.split)
                continue;
            // The plan itself only for the rare lines that name the key.
            auto plan = [this, &key]() -> const KeyPlan & { return m_plans->plans[size_t(key.plan)]; };
            // The error is emitted on every pass in which the key is met, and the log is marked as
            // having an unresolved key.
            if (!key.resolved) {
                m_plans->log.unresolved = true;
                emit renderError(plan().resolution.error);
                continue;
            }
            const double v = clampUnit(key.value);
            bool autoFade = false; // the key's numbers, else fade's
            bool hasFade = false;
            bool heldBack = false;
            bool useTransition = false;

            if (runningUp) {
                const auto manual = m_manualFades.constFind(key.fadeKey);
                // Only an unfinished manual fade may drive the key. One already done or settled is
                // reported and passed over, and the key falls back to its track's transition.
                if (manual != m_manualFades.constEnd() && !manual->done && !manual->settled) {
                    fade = *manual;
                    hasFade = true;
                } else {
                    if (manual != m_manualFades.constEnd())
                        qCritical() << "[FadeGhost] completed fade reached renderer" << key.fadeKey;
                    // A clip without a track has no remembered track values to move from, so there
                    // is no transition to try.
                    if (state.trackIndex < 0)
                        heldBack = true;
                    else
                        useTransition = true;
                }
            } else {
                // Has to run before hasAutoFade is read, since that flag and the fade numbers in
                // the key are taken from here on. The version lets numbers kept from an earlier
                // pass be recognised.
                takeAutoFade(key, fadesVersion);
                autoFade = key.hasAutoFade;
                hasFade = autoFade;
                useTransition = !hasFade && state.trackIndex >= 0;
            }
            if (useTransition && hasTransitions()) {
                const double t = ltpTransitionValueOf(state.trackIndex, key.resolvedLtpId, transitionPosition);
                // A negative answer means the track has no transition for this parameter.
                // Otherwise a temporary fade carries the value t, so the code below can treat it
                // like a real one.
                if (t >= 0.0) {
                    fade = LightAutoFade();
                    fade.startValue = fade.currentValue = t;
                    fade.targetValue = v;
                    fade.takeoverProgress = -1.0;
                    fade.appliedProgress = 0.0;
                    fade.curve = 0;
                    hasFade = true;
                    m_plans->log.transitionDriven = true;
                }
            }
            // During a manual crossfade a key with neither fade nor transition is held back.
            // Writing its target now would make it jump before the slider gets there.
            if (useTransition && !hasFade && runningUp)
                heldBack = true;
            if (heldBack) {
                qCDebug(lcCrossfadeManual) << "[ManualCrossfade] blocked direct target write" << "clip=" << state.clipId
                                           << "fixture=" << plan().resolution.fixtureUuid
                                           << "parameter=" << plan().resolution.parameterName << "rendered=" << -1
                                           << "target=" << v;
                continue;
            }
            if (runningUp && hasFade) {
                // Looked up again as a writable entry, because progress is stored back into it. A
                // transition with no manual entry keeps the value it was given above.
                const auto manual = m_manualFades.find(key.fadeKey);
                if (manual != m_manualFades.end()) {
                    const double slider = clampUnit(outgoing ? m_outPosition : m_inPosition);
                    // A cancelled fade, or one whose start and target practically coincide, goes
                    // straight to the target with no progress to work out.
                    if (fade.cancelled || std::abs(fade.targetValue - fade.startValue) <= 0.0001) {
                        fade.currentValue = fade.targetValue;
                    } else {
                        const double takeover = clampUnit(fade.takeoverProgress);
                        const double delay = fade.delayMs > 0 ? double(fade.delayMs) : 0.0;
                        // Turns slider travel into time. With a longest fade of 4000 ms and the
                        // slider at 0.5, 2000 ms have passed; a fade with 1000 ms delay and 2000
                        // ms duration is then at (2000 - 1000) / 2000 = 0.5. Before its delay is
                        // over the result clamps to 0.
                        const double manualProgress = clampUnit((double(longestManual) * slider - delay)
                                                                / double(std::max<qint64>(fade.durationMs, 1)));
                        // Takes the furthest progress so far, so pulling the slider back does not
                        // reverse the fade: with 0.6 applied, a slider worth 0.4 leaves it at 0.6.
                        // A takeover of -1 was clamped to 0 and has no say. The end of the slider
                        // counts as complete, whatever the fade's delay or duration.
                        const double effective =
                            slider >= 0.9999 ? 1.0 : std::max({fade.appliedProgress, manualProgress, takeover});
                        fade.currentValue = interpolateFade(fade.startValue, fade.targetValue, effective, fade.curve);
                        manual->currentValue = fade.currentValue;
                        // Storing appliedProgress is what carries the furthest progress into the
                        // next pass.
                        manual->progress = manual->appliedProgress = effective;
                        if (effective >= 0.9999)
                            manual->done = manual->settled = true;
                    }
                }
            }

            // An automatic fade keeps its numbers in the key, so the local fade is pointed to only
            // for a manual fade or a transition. The three values below follow the same choice.
            const LightAutoFade *used = !autoFade && hasFade ? &fade : nullptr;
            const bool faded = autoFade || used;
            const double fadeCurrent = autoFade ? key.fadeCurrent : (used ? used->currentValue : 0.0);
            const double fadeTarget = autoFade ? key.fadeTarget : (used ? used->targetValue : 0.0);
            const double fadeProgress = autoFade ? key.fadeProgress : (used ? used->progress : 0.0);
            Contribution value;
            value.kind = Contribution::Clip;
            value.htpType = key.htpMerge;
            value.hasFade = faded;
            value.plan = key.plan;
            value.source = int(clipIndex);
            value.trackIndex = state.trackIndex;
            value.id = (quint64(Contribution::Clip) << 60) | clipBits | quint64(key.plan);
            value.target = faded ? clampUnit(fadeTarget) : v;
            value.value = faded ? fadeCurrent : v;
            value.fadeLevel = clampUnit(state.fadeValue);
            value.trackMaster = clampUnit(state.trackMaster);
            value.order = qint64(state.playOrder);
            value.clipId = &state.clipId;
            // Read before this clip is merged: it is what lies under the clip in this slot, and
            // negative when the slot is still empty.
            const double prevMerged = merged.valueAt(key.mergeSlot);
            // A master below full scales an intensity towards zero, 0.8 at 0.5 giving 0.4. Other
            // parameters move from the value underneath instead: pan 0.8 over 0.2 at 0.5 gives
            // (0.8 - 0.2) * 0.5 + 0.2 = 0.5. With nothing underneath the start is 0.
            if (master < 1.0) {
                value.trackMasterScaled = true;
                if (key.intensityClass) {
                    value.value *= master;
                } else {
                    const double prev = std::max(0.0, prevMerged);
                    value.value = (value.value - prev) * master + prev;
                }
                value.value = clampUnit(value.value);
            }
            if (!key.intensityClass && key.panOrTilt && logging)
                qCDebug(lcLight) << "[LTP Pan/Tilt]" << "fixture=" << plan().resolution.fixtureUuid
                                 << "param=" << plan().resolution.parameterName << "track=" << state.trackIndex
                                 << "clipId=" << state.clipId << "clipName=" << state.name << "target=" << v
                                 << "playOrder=" << state.playOrder << "hasRuntime=" << hasFade
                                 << "runtimeCurrent=" << (faded ? sixDecimals(fadeCurrent) : QStringLiteral("N/A"))
                                 << "effProgress=" << (faded ? sixDecimals(fadeProgress) : QStringLiteral("N/A"))
                                 << "prevMerged=" << (prevMerged >= 0.0 ? sixDecimals(prevMerged) : QStringLiteral("N/A"));
            if (logging)
                mergeLogged(merged, value, key.mergeSlot, plan().resolution.fixtureUuid,
                            plan().resolution.parameterName, logging);
            else
                merged.merge(value, key.mergeSlot);
            // Logs the indexes of clip and key, not the value, so the entry makes sense only with
            // the same clip list and key list.
            m_plans->log.add(key.mergeSlot, Contribution::Clip, int(clipIndex), int(keyIndex), master,
                             key.intensityClass);
        }
    }
}

// Merges the remembered values of each live track onto what merged already holds. Levels below
// full blend against those earlier values, so the result depends on what was merged before this
// call.
void LightRenderEngine::applyTrackLtpValues(CycleMerge &merged)
{
    // Sorted, so that equal play orders of two tracks merge the same way
    // every cycle.
    QList<int> tracks = m_plans->trackLtp.keys();
    std::sort(tracks.begin(), tracks.end());
    const bool logging = mergeLogging();
    auto resolutionOf = [this](int planId) -> const ResolvedParameter & {
        return m_plans->plans[size_t(planId)].resolution;
    };
    for (int trackIndex : std::as_const(tracks)) {
        const double level = trackMasterLevel(trackIndex);
        const bool on = isTrackOn(trackIndex);
        m_plans->log.noteTrack(trackIndex, level, on);
        if (!on || level <= 0.0)
            continue;
        // Read without a test for absence because the index comes from this same table's keys.
        const LtpIdTable<TrackLtpValue> &table = *m_plans->trackLtp.constFind(trackIndex);
        for (size_t i = 0; i < table.items.size(); ++i) {
            const TrackLtpValue &entry = table.items[i];
            if (!entry.active)
                continue;
            // idOfItem runs parallel to items and gives the LTP id of each. The plan reference is
            // used only within this turn of the loop, as the next call may move the table.
            const LtpKeyPlan &plan = planOfLtp(entry, table.idOfItem[i]);
            if (!plan.resolved)
                continue;
            const int planId = plan.plan;
            const double prev = merged.valueAt(plan.mergeSlot);
            double v = entry.currentValue;
            if (level < 1.0) {
                // With nothing underneath, scaling is the same as blending from 0: 0.6 at level
                // 0.5 gives 0.3. Over an earlier 0.2 a parameter that is not an intensity gives
                // (0.6 - 0.2) * 0.5 + 0.2 = 0.4.
                if (plan.intensityClass || prev < 0.0)
                    v *= level;
                else
                    v = (v - prev) * level + prev;
            }
            v = clampUnit(v);
            Contribution value;
            value.kind = Contribution::TrackLtp;
            value.htpType = plan.htpMerge;
            value.plan = planId;
            value.source = trackIndex;
            value.trackIndex = trackIndex;
            // The track index is cut to 16 bits so that a negative one cannot spill into the kind
            // bits: -1 becomes 0xFFFF.
            value.id = (quint64(Contribution::TrackLtp) << 60) | (quint64(quint16(trackIndex)) << 28)
                | quint64(value.plan);
            // A remembered value has no separate target, so the target is the scaled value too.
            value.value = value.target = v;
            value.trackMaster = level;
            value.order = qint64(entry.playOrder);
            if (!plan.intensityClass && plan.panOrTilt && logging)
                qCDebug(lcLight) << "[LTP Pan/Tilt Track]" << "fixture=" << resolutionOf(planId).fixtureUuid
                                 << "param=" << resolutionOf(planId).parameterName << "track=" << trackIndex
                                 << "value=" << v << "ltpWriteOrder=" << entry.playOrder
                                 << "internalClipId=" << entry.ownerClipId
                                 << "prevMerged=" << (prev >= 0.0 ? sixDecimals(prev) : QStringLiteral("N/A"));
            if (logging)
                mergeLogged(merged, value, plan.mergeSlot, resolutionOf(planId).fixtureUuid,
                            resolutionOf(planId).parameterName, logging);
            else
                merged.merge(value, plan.mergeSlot);
            // For this kind the logged reference is the LTP id, where clips log the position of
            // the key.
            m_plans->log.add(plan.mergeSlot, Contribution::TrackLtp, trackIndex, table.idOfItem[i], level,
                             plan.intensityClass);
        }
    }
}

// Puts the active programmer entries over the playback values, whatever their order or mode. Plan
// indexes are cached by position in the entry list, and behind that by fixture and parameter, so a
// changed list does not resolve known parameters again.
void LightRenderEngine::applyProgrammer(CycleMerge &merged)
{
    // Held in merged because each contribution's source is an index into this list.
    merged.entries = m_programmer->entries();
    // The same list as last time: its entries' plans hold, no key is built.
    const bool planned = merged.entries.isSharedWith(m_plans->plannedEntries)
        && m_plans->planOfEntry.size() == size_t(merged.entries.size());
    if (!planned) {
        m_plans->plannedEntries = merged.entries;
        // A different list makes the positions meaningless, so all of them go back to -1, not yet
        // planned.
        m_plans->planOfEntry.assign(size_t(merged.entries.size()), -1);
    }
    for (qsizetype i = 0; i < merged.entries.size(); ++i) {
        const ProgrammerEntry &entry = merged.entries.at(i);
        if (!entry.active)
            continue;
        int &known = m_plans->planOfEntry[size_t(i)];
        if (known < 0) {
            // The line break keeps the two texts apart; joined directly, "ab" with "c" and "a"
            // with "bc" would be one key.
            const QString planKey = entry.fixtureUuid + QLatin1Char('\n') + entry.parameterName;
            auto found = m_plans->programmerPlanOf.constFind(planKey);
            if (found == m_plans->programmerPlanOf.constEnd()) {
                ProgrammerKeyPlan made;
                made.resolved = m_patch->resolveParameter(entry.fixtureUuid, entry.parameterName, &made.resolution);
                // A resolved entry shares its slot with the clips and so replaces their value. An
                // unresolved one gets a slot from its own texts and is still merged.
                made.mergeSlot = m_plans->slotOf(
                    made.resolved
                        ? RenderedLightValue::mergeKeyOf(made.resolution.fixtureUuid, made.resolution.parameterName)
                        : RenderedLightValue::mergeKeyOf(entry.fixtureUuid, entry.parameterName));
                m_plans->programmerPlans.push_back(made);
                found = m_plans->programmerPlanOf.insert(planKey, int(m_plans->programmerPlans.size()) - 1);
            }
            known = *found;
        }
        // Taken only after any push in this turn, since adding a plan can move the vector.
        const ProgrammerKeyPlan &plan = m_plans->programmerPlans[size_t(known)];
        Contribution value;
        value.kind = Contribution::Programmer;
        value.plan = known;
        value.source = int(i);
        value.value = value.target = clampUnit(entry.normalizedValue);
        value.order = plan.resolved ? 0 : std::numeric_limits<qint64>::max();
        // Points to a text inside merged, so the pointer lasts as long as the merge does. An
        // unresolved entry has no owner.
        value.clipId = plan.resolved ? &merged.programmerId : nullptr;
        merged.applyProgrammer(value, plan.mergeSlot);
        // Logged with a master of 1.0, as track masters do not scale programmer values.
        m_plans->log.add(plan.mergeSlot, Contribution::Programmer, int(i), known, 1.0, false);
    }
}

// Finds the value a parameter has without the excluded clip. The last merged state answers if
// another owner holds the parameter there; otherwise the playing clips are combined again without
// the excluded one, and the merged value is the last resort.
double LightRenderEngine::underlyingValue(const QString &fixtureId, const QString &parameter,
                                          const QString &excludedClipId) const
{
    const CueKey wanted(fixtureId, parameter);
    const QString &p = wanted.parameter();
    for (const RenderedLightValue &v : m_mergedState.values) {
        if (v.fixtureUuid != fixtureId)
            continue;
        // A programmer value counts even if its clip id equals the excluded one.
        if ((v.sourceType == QLatin1String("Programmer") || v.clipId != excludedClipId)
            && CueKey(v.fixtureUuid, v.parameterName) == wanted)
            return v.finalValue;
    }

    bool intensity = false;
    ResolvedParameter resolution;
    // Without a patch, or when the parameter does not resolve, the values are combined by play
    // order rather than by the highest.
    if (m_patch && m_patch->resolveParameter(fixtureId, parameter, &resolution))
        intensity = isIntensityRelatedParameterName(resolution.parameterType);
    bool counted = false;
    double result = 0.0;
    quint64 order = 0;
    for (const LightClipState &state : clipStates()) {
        if (!state.isPlaying || state.paused || state.clipId == excludedClipId)
            continue;
        const QString key = heldCueKey(state, wanted);
        const QString f = fadeKey(state.clipId, key);
        const LightAutoFade *fade = nullptr;
        // A manual fade goes before an automatic one, and both before the fade the clip itself was
        // published with.
        if (auto m = m_manualFades.constFind(f); m != m_manualFades.constEnd())
            fade = &*m;
        else if (auto a = m_autoFades.constFind(f); a != m_autoFades.constEnd())
            fade = &*a;
        else if (auto own = state.autoFades.constFind(key); own != state.autoFades.constEnd())
            fade = &*own;
        double u = 0.0;
        if (fade) {
            // A negative current value marks a fade with no value to give yet, so the clip is
            // passed over instead of counting as 0.
            if (fade->currentValue < 0.0)
                continue;
            u = fadeValueNow(*fade);
        } else {
            const auto cue = state.cueValues.constFind(key);
            if (cue == state.cueValues.constEnd())
                continue;
            u = clampUnit(*cue);
        }
        const double m = trackMasterLevel(state.trackIndex);
        if (!isTrackOn(state.trackIndex) || m <= 0.0)
            continue;
        // Intensities keep the highest scaled value: 0.8 on a master of 0.5 and 0.3 on a full one
        // give max(0.4, 0.3) = 0.4.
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
    // No other clip holds the parameter, so the merged value is used even if the excluded clip
    // owns it; an absent value counts as 0.
    const double merged = m_mergedState.value(fixtureId, p);
    return merged < 0.0 ? 0.0 : clampUnit(merged);
}

// Lists one value for each parameter of a track. Running automatic fades go first, then the cues
// of its playing clips; listed blocks a parameter that is already in.
QList<LightTrackContribution> LightRenderEngine::trackValues(int trackIndex) const
{
    QList<LightTrackContribution> list;
    QSet<CueKey> listed;
    const QString trackText = QString::number(trackIndex);
    for (const LightAutoFade &fade : m_autoFades) {
        // A finished fade is left to the clip pass below, which lists the parameter only if a
        // playing clip still holds it.
        if (fade.trackText != trackText || fade.done)
            continue;
        const CueKey key(fade.fixtureId, fade.parameter);
        if (listed.contains(key))
            continue;
        listed.insert(key);
        list.append({fade.fixtureId, fade.parameter, fadeValueNow(fade), fade.clipId});
    }
    // Newest clip first: of two clips holding one key, the later GO is listed.
    const QList<LightClipState> states = clipStates();
    for (auto state = states.crbegin(); state != states.crend(); ++state) {
        if (state->trackIndex != trackIndex || !state->isPlaying || state->paused)
            continue;
        for (auto it = state->cueValues.constBegin(); it != state->cueValues.constEnd(); ++it) {
            QString fixture;
            QString parameter;
            if (!splitCueKey(it.key(), &fixture, &parameter, CueKeySeparators::Any))
                continue;
            // Compared as a CueKey, so cue keys that differ only in their separator are listed
            // once.
            const CueKey key(fixture, parameter);
            if (listed.contains(key))
                continue;
            listed.insert(key);
            const auto fade = m_autoFades.constFind(fadeKey(state->clipId, it.key()));
            const double value = fade != m_autoFades.constEnd() ? fadeValueNow(*fade) : clampUnit(it.value());
            list.append({fixture, parameter, value, state->clipId});
        }
    }
    return list;
}

} // namespace Orvalis::Light
