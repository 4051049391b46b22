// The render cycle that follows only what changed: when nothing but some
// clips' fades moved since the last cycle, the merge slots those clips touch
// are merged again from the contributions the last full cycle logged, and
// only their values are written to the universes.
#include "light/render/LightRenderEngine.h"

#include "base/Logging.h"
#include "light/model/DmxValueMapper.h"
#include "light/model/LightPatch.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightRenderKeys.h"
#include "light/render/LightRenderPlans.h"
#include "light/render/LightValueMerge.h"

#include <QDebug>

#include <algorithm>
#include <limits>

namespace Orvalis::Light {

using namespace RenderKeys;

// The reference points into the kept merge, so use it before forgetLastMerge() or another cycle
// can replace that merge. With no merge kept, it refers to an empty list.
const std::vector<MergedElement> &LightRenderEngine::lastElements() const
{
    // Static because it is returned by reference and has to outlive the call.
    static const std::vector<MergedElement> none;
    return m_plans->lastMerge ? m_plans->lastMerge->elements : none;
}

// Drops the merge and the log's validity together: the log's entries hold indices into the merge's
// clips and programmer entries and mean nothing without it. The next renderChangedSlots() then
// refuses at its first check.
void LightRenderEngine::forgetLastMerge()
{
    m_plans->lastMerge.reset();
    m_plans->log.valid = false;
}

// Stores the inputs that renderChangedSlots() compares before it trusts the log. lastMerge is
// dereferenced unchecked, so a merge must be in place before the call. An incomplete log still
// gets its inputs noted but is left invalid.
void LightRenderEngine::noteCycleInputs(bool logComplete)
{
    ContributionLog &log = m_plans->log;
    const CycleMerge &merged = *m_plans->lastMerge;
    log.overrides = m_outputOverride && !m_outputOverride->isEmpty();
    log.blackout = m_blackout;
    log.grandMaster = m_grandMaster;
    // The programmer is kept for an identity comparison; whether it counted at all is noted
    // separately, since blind mode takes it out of the output.
    log.programmer = m_programmer.data();
    log.programmerLive = m_programmer && !m_programmer->blindMode();
    log.routedUniverses = m_dmxInterfaceManager ? m_dmxInterfaceManager->routedUniverses() : QList<int>();
    log.lightTrackCount = m_lightTracks.size();
    log.ltpVersion = m_plans->ltpVersion;
    // Runs parallel to the merge's clips: entry i belongs to merged.clips[i], and the log's clip
    // sources use the same index.
    log.clipInputs.resize(size_t(merged.clips.size()));
    for (qsizetype i = 0; i < merged.clips.size(); ++i) {
        const LightClipState &state = merged.clips.at(i);
        log.clipInputs[size_t(i)] = {m_autoFades.versionOf(state.clipId), state.fadeValue, state.trackMaster};
    }
    // Pairs of a dimmer's slot and the index of a value it scales. The partial cycle finds a
    // dimmer's values by binary search, which needs this order.
    std::sort(log.dimmed.begin(), log.dimmed.end());
    // A cycle that held back clips waiting for a stroke is no base for one
    // that merges only what moved: they take part once it starts.
    log.valid = logComplete && m_manualRegisteredClipIds.isEmpty()
        && m_finalState.values.size() == qsizetype(merged.elements.size())
        && m_mergedState.values.size() == qsizetype(merged.elements.size())
        && m_plans->lastOutput.size() == merged.elements.size();
}

namespace {

// Compares buffers, not contents. The merge holds its own reference to the list, so an edit of the
// programmer's list detaches it and the two no longer share. Equal lists in separate buffers count
// as different, which costs a full cycle but no wrong output. Two empty lists pass without
// sharing.
bool sameEntries(const QList<ProgrammerEntry> &a, const QList<ProgrammerEntry> &b)
{
    return (a.isEmpty() && b.isEmpty()) || a.isSharedWith(b);
}

// A clip whose fades moved since the last cycle.
struct MovedClip
{
    qsizetype index = -1; // in the last merge's clips
    // Points into m_clipStates, as plan points into the plan table: no clip or plan may be added
    // or removed while a MovedClip is in use.
    const LightClipState *state = nullptr;
    ClipPlan *plan = nullptr;
    // The clip also writes its values to its track's LTP table, so that table and the slots it
    // feeds have to follow.
    bool remembers = false;
    quint64 fadesVersion = 0;
};

} // namespace

// Works in three steps: check that nothing but fades and levels moved, mark the slots concerned,
// then replay the logged contributions of those slots. Every return of false comes before the
// first write to track values, records or universes, so a full cycle can still follow. Until then
// only working data changes: refreshed fade numbers in the plans, the log's links and the slot
// marks.
bool LightRenderEngine::renderChangedSlots(qint64 cycleStart, qint64 cycleDelta)
{
    RenderPlans &plans = *m_plans;
    ContributionLog &log = plans.log;
    if (!m_partialCycles || !log.valid || !plans.lastMerge || !m_patch || log.unresolved || log.channelShared || log.transitionDriven
        || m_lastGeneration != plans.generation)
        return false;
    CycleMerge &merge = *plans.lastMerge;
    const qsizetype count = qsizetype(merge.elements.size());
    // Records, final values and output slots are all addressed by the index of the merged element,
    // so the lists must have equal lengths.
    if (m_mergedState.values.size() != count || m_finalState.values.size() != count
        || plans.lastOutput.size() != merge.elements.size())
        return false;
    // During a manual stroke, values depend on the fader positions and on outgoing clips, which
    // the replay below does not take into account.
    if (isManualRunningUp() || !m_manualFades.isEmpty() || !m_outgoingClipIds.isEmpty()
        || !m_manualRegisteredClipIds.isEmpty())
        return false;
    // These act on every value, not just the moved ones. A grand master below 1 is accepted while
    // it stays unchanged, because the untouched values were already written with it.
    if (m_blackout || log.blackout || m_grandMaster != log.grandMaster || log.overrides
        || (m_outputOverride && !m_outputOverride->isEmpty()))
        return false;
    // The lines that list every value come from the full cycle.
    if (qEnvironmentVariableIsSet("ORVALIS_DEBUG_DMX")
        || (lcLight().isDebugEnabled() && qEnvironmentVariableIsSet("ORVALIS_DEBUG_LIGHT_MERGE")))
        return false;
    const bool live = m_programmer && !m_programmer->blindMode();
    // Entries are compared only while the programmer is live: edits made in blind mode do not
    // reach the merge and need not force a full cycle.
    if (live != log.programmerLive || m_programmer.data() != log.programmer
        || (live && !sameEntries(m_programmer->entries(), merge.entries)))
        return false;
    if (plans.ltpVersion != log.ltpVersion || m_lightTracks.size() != log.lightTrackCount)
        return false;
    if ((m_dmxInterfaceManager ? m_dmxInterfaceManager->routedUniverses() : QList<int>()) != log.routedUniverses)
        return false;
    // The replay reuses the master factors stored in the log, so a track whose level or on state
    // differs from the logged one makes them stale.
    for (const ContributionLog::TrackLevel &track : log.trackLevels) {
        if (trackMasterLevel(track.trackIndex) != track.level || isTrackOn(track.trackIndex) != track.on)
            return false;
    }

    // The clip table: the same clips in the same phases; those whose fades
    // or levels moved are merged again.
    const qsizetype clipCount = merge.clips.size();
    // Equal counts, together with finding every former clip by id below, show that the set is the
    // same. If one clip was replaced by another, the count still matches but the lookup of the old
    // id fails.
    if (m_clipStates.size() != clipCount || log.clipInputs.size() != size_t(clipCount))
        return false;
    // Indexed like the merge's clips. An entry stays null for a clip that takes no part, and the
    // check of the marked slots refuses a contribution that refers to one.
    std::vector<ClipPlan *> planOfClip(size_t(clipCount), nullptr);
    std::vector<const LightClipState *> stateOfClip(size_t(clipCount), nullptr);
    std::vector<quint64> clipBitsOf(size_t(clipCount), 0);
    std::vector<MovedClip> moved;
    for (qsizetype i = 0; i < clipCount; ++i) {
        const LightClipState &before = merge.clips.at(i);
        const auto now = m_clipStates.constFind(before.clipId);
        if (now == m_clipStates.constEnd())
            return false;
        // These fields decide whether a clip contributes, where, and which contribution wins. If
        // one changed, the logged list of contributions no longer describes this cycle.
        if (now->playOrder != before.playOrder || now->trackIndex != before.trackIndex
            || now->isPlaying != before.isPlaying || now->paused != before.paused || now->phase != before.phase
            || now->cueSource != before.cueSource || now->linkedPaletteId != before.linkedPaletteId)
            return false;
        const bool contributes = clipTakesPart(*now);
        const bool remembers = clipRemembersValues(*now);
        if (!contributes && !remembers)
            continue;
        // Palette values are read anew every cycle.
        if (now->cueValues.isEmpty())
            return false;
        const auto plan = plans.clipPlans.find(before.clipId);
        // The plan's keys were made from this very table of cue values; sharing shows without
        // comparing entries that they still fit.
        if (plan == plans.clipPlans.end() || !plan->values.isSharedWith(now->cueValues))
            return false;
        planOfClip[size_t(i)] = &*plan;
        stateOfClip[size_t(i)] = &*now;
        // The clip's part of a contribution id: the kind sits from bit 60 up, the clip number in
        // bits 28 to 59, the key's plan number below. Clip number 3 with plan 5 gives 3 * 2^28 + 5
        // = 805306373, before the kind is added.
        clipBitsOf[size_t(i)] = quint64(quint32(plans.clipNumberOf(before.clipId))) << 28;
        const ContributionLog::ClipInputs &inputs = log.clipInputs[size_t(i)];
        const quint64 version = m_autoFades.versionOf(before.clipId);
        // A republished clip counts as moved even when its numbers look the same, because its
        // fades have to be taken again.
        if (plan->republished || version != inputs.fadesVersion || now->fadeValue != inputs.fadeValue
            || now->trackMaster != inputs.trackMaster)
            moved.push_back({i, &*now, &*plan, remembers, version});
    }

    // Each moved key must leave its track's table and transition as the full
    // cycle would: the clip is the only one that writes it there.
    for (const MovedClip &clip : moved) {
        // Stays null for a clip that leaves no values on its track; its keys then only need their
        // fade numbers refreshed.
        const LtpIdTable<TrackLtpValue> *table = nullptr;
        if (clip.remembers) {
            const auto found = plans.trackLtp.constFind(clip.state->trackIndex);
            if (found == plans.trackLtp.constEnd())
                return false;
            table = &*found;
        }
        for (ClipKeyPlan &key : clip.plan->keys) {
            if (!key.split)
                continue;
            // Has to run before the slots are merged: the replay reads the fade's current value,
            // target and progress from the key, not from the fade table.
            takeAutoFade(key, clip.fadesVersion);
            if (!table)
                continue;
            const TrackLtpValue *entry = table->find(key.ltpId);
            // With two writers, storing the moved clip's value could overwrite the one the other
            // clip should leave there. The writer count is trusted only if it was taken in the
            // latest full cycle.
            if (!entry || entry->ownerClipId != clip.state->clipId || entry->countedInCycle != plans.fullCycles
                || entry->writers != 1)
                return false;
        }
    }

    // The slots to merge again: those of the moved keys and of the track
    // values they move.
    if (!log.linked)
        log.link(size_t(plans.mergeSlots.size()));
    // The marks persist between cycles and are all zero outside this function. Only the marked
    // slots are reset, so the work follows the number of moved values and not the size of the
    // show.
    if (plans.slotMarked.size() < log.firstOfSlot.size())
        plans.slotMarked.resize(log.firstOfSlot.size(), 0);
    std::vector<int> &marked = plans.markedSlots;
    marked.clear();
    // Skips slots without a logged contribution and slots already marked, so each slot is replayed
    // once even if several keys lead to it.
    auto mark = [&](int slot) {
        if (slot < 0 || size_t(slot) >= log.firstOfSlot.size() || log.firstOfSlot[size_t(slot)] < 0
            || plans.slotMarked[size_t(slot)])
            return;
        plans.slotMarked[size_t(slot)] = 1;
        marked.push_back(slot);
    };
    // Has to run on every way out once marking has begun. A mark left behind would make mark()
    // skip that slot in the next cycle, and its value would stand still.
    auto unmark = [&]() {
        for (int slot : marked)
            plans.slotMarked[size_t(slot)] = 0;
        marked.clear();
    };
    for (const MovedClip &clip : moved) {
        for (const ClipKeyPlan &key : std::as_const(clip.plan->keys)) {
            if (!key.split)
                continue;
            if (key.resolved)
                mark(key.mergeSlot);
            // The track's remembered value is a contribution of its own and can feed the same slot
            // as the clip's key or another one.
            if (clip.remembers && key.ltpId >= 0 && size_t(key.ltpId) < plans.planOfLtpId.size()
                && plans.planOfLtpId[size_t(key.ltpId)].plan >= 0)
                mark(plans.planOfLtpId[size_t(key.ltpId)].mergeSlot);
        }
    }
    // A contribution that could take a running transition is the full
    // cycle's to compute; so is one whose source is gone.
    const bool transitions = hasTransitions();
    // Checks every contribution of every marked slot before anything is written, since the replay
    // below follows these indices without checking them again.
    for (int slot : marked) {
        for (int e = log.firstOfSlot[size_t(slot)]; e >= 0; e = log.entries[size_t(e)].next) {
            const LoggedContribution &l = log.entries[size_t(e)];
            bool fine = true;
            if (l.kind == Contribution::Clip) {
                const ClipPlan *plan = l.source >= 0 && l.source < clipCount ? planOfClip[size_t(l.source)] : nullptr;
                fine = plan && l.ref >= 0 && l.ref < plan->keys.size()
                    && !(transitions && stateOfClip[size_t(l.source)]->trackIndex >= 0
                         && !plan->keys.at(l.ref).hasAutoFade);
            } else if (l.kind == Contribution::TrackLtp) {
                const auto table = plans.trackLtp.constFind(l.source);
                fine = table != plans.trackLtp.constEnd() && table->find(l.ref) && size_t(l.ref) < plans.planOfLtpId.size()
                    && plans.planOfLtpId[size_t(l.ref)].plan >= 0;
            } else {
                fine = l.source >= 0 && l.source < merge.entries.size() && l.ref >= 0
                    && size_t(l.ref) < plans.programmerPlans.size();
            }
            if (!fine) {
                unmark();
                return false;
            }
        }
    }

    // From here on the cycle is this one. The tracks remember the moved
    // clips' values, as the full cycle's walk over every clip would.
    for (const MovedClip &clip : moved) {
        if (!clip.remembers)
            continue;
        // The lookups here and of the entries below cannot fail: the same track and keys were
        // found during the checks, and nothing was removed since.
        LtpIdTable<TrackLtpValue> &table = *plans.trackLtp.find(clip.state->trackIndex);
        const auto ofTrack = plans.transitions.find(clip.state->trackIndex);
        LtpIdTable<LtpTransition> *transitionsOfTrack =
            ofTrack == plans.transitions.end() || ofTrack->isEmpty() ? nullptr : &*ofTrack;
        bool finished = false;
        for (const ClipKeyPlan &key : std::as_const(clip.plan->keys)) {
            if (!key.split)
                continue;
            const double current = key.hasAutoFade ? key.fadeCurrent : key.value;
            // -1.0 stands for "no automatic fade" and leaves a transition on this key untouched.
            const double progress = key.hasAutoFade ? key.fadeProgress : -1.0;
            TrackLtpValue *entry = table.find(key.ltpId);
            entry->currentValue = current;
            entry->targetValue = key.value;
            entry->active = true;
            // Keeps the highest play order: an entry at 7 stays at 7 when a clip of order 5 writes
            // to it.
            entry->playOrder = std::max(entry->playOrder, clip.state->playOrder);
            if (progress >= 0.0 && transitionsOfTrack) {
                if (LtpTransition *transition = transitionsOfTrack->find(key.ltpId)) {
                    transition->progress = progress;
                    if (progress >= 1.0)
                        finished = transition->done = true;
                }
            }
        }
        // finished is set only where a transition was found, so the table is not null here.
        if (finished)
            transitionsOfTrack->removeIf([](int, const LtpTransition &t) { return t.done; });
    }

    m_cycleUtc = QDateTime::currentDateTimeUtc();
    m_cycleLocal = m_cycleUtc.toLocalTime();
    // The playback list shares the merged one: let go of it before editing.
    m_playbackBase.values = {};
    // The lists are implicitly shared: writing while another holder shares the buffer would copy
    // the whole list, not just the few records that moved.
    QList<RenderedLightValue> &records = m_mergedState.values;
    CycleMerge &scratch = plans.scratchMerge;
    // The scratch merge holds one slot at a time; -1 marks a slot that has no element in it yet.
    if (scratch.positionOfSlot.size() < log.firstOfSlot.size())
        scratch.positionOfSlot.resize(log.firstOfSlot.size(), -1);
    // (index of the merged value, what of its record holds: 2 all, 1 its source, 0 nothing)
    std::vector<std::pair<qsizetype, char>> finish;
    finish.reserve(marked.size());
    for (int slot : marked) {
        const qsizetype at = merge.existing(slot);
        if (at < 0)
            continue;
        // Cleared for each slot, so that the single element left after the replay belongs to this
        // slot.
        scratch.elements.clear();
        scratch.replacedByProgrammer.clear();
        scratch.playbackCount = 0;
        scratch.positionOfSlot[size_t(slot)] = -1;
        bool programmerSeen = false;
        // The chain's order matters: a contribution under a track master blends with what was
        // merged before it, and the programmer replaces what lies beneath.
        for (int e = log.firstOfSlot[size_t(slot)]; e >= 0; e = log.entries[size_t(e)].next) {
            const LoggedContribution &l = log.entries[size_t(e)];
            // The contribution as the full cycle makes it from its source.
            Contribution c;
            c.kind = l.kind;
            c.source = l.source;
            if (l.kind == Contribution::Programmer) {
                const ProgrammerKeyPlan &plan = plans.programmerPlans[size_t(l.ref)];
                c.plan = l.ref;
                c.value = c.target = clampUnit(merge.entries.at(l.source).normalizedValue);
                // An unresolved programmer value gets the highest possible order and no clip id.
                c.order = plan.resolved ? 0 : std::numeric_limits<qint64>::max();
                c.clipId = plan.resolved ? &merge.programmerId : nullptr;
                if (!programmerSeen) {
                    // Taken before the first programmer value goes in: 1 when a clip or track
                    // value lies beneath it, 0 when the slot holds nothing else.
                    scratch.playbackCount = qsizetype(scratch.elements.size());
                    programmerSeen = true;
                }
                scratch.applyProgrammer(c, slot);
                continue;
            }
            // What the slot holds so far; negative when nothing has been merged into it.
            const double prev = scratch.valueAt(slot);
            if (l.kind == Contribution::Clip) {
                const ClipKeyPlan &key = planOfClip[size_t(l.source)]->keys.at(l.ref);
                const LightClipState &state = *stateOfClip[size_t(l.source)];
                const double v = clampUnit(key.value);
                c.htpType = key.htpMerge;
                c.hasFade = key.hasAutoFade;
                c.plan = key.plan;
                c.trackIndex = state.trackIndex;
                c.id = (quint64(Contribution::Clip) << 60) | clipBitsOf[size_t(l.source)] | quint64(key.plan);
                c.target = key.hasAutoFade ? clampUnit(key.fadeTarget) : v;
                c.value = key.hasAutoFade ? key.fadeCurrent : v;
                c.fadeLevel = clampUnit(state.fadeValue);
                c.trackMaster = clampUnit(state.trackMaster);
                c.order = qint64(state.playOrder);
                c.clipId = &merge.clips.at(l.source).clipId;
                // The master scales intensity towards zero and other parameters towards the value
                // beneath. With master 0.5, value 0.8 and 0.2 beneath, intensity gives 0.4 and
                // another parameter (0.8 - 0.2) * 0.5 + 0.2 = 0.5.
                if (l.master < 1.0) {
                    c.trackMasterScaled = true;
                    const double below = std::max(0.0, prev);
                    c.value = clampUnit(l.intensityClass ? c.value * l.master : (c.value - below) * l.master + below);
                }
            } else {
                const LtpKeyPlan &plan = plans.planOfLtpId[size_t(l.ref)];
                const TrackLtpValue &entry = *plans.trackLtp.constFind(l.source)->find(l.ref);
                double v = entry.currentValue;
                // With nothing beneath, the value is scaled from zero whatever its class: 0.6 at
                // master 0.5 gives 0.3. Over 0.2, a parameter that is not intensity gives 0.4.
                if (l.master < 1.0)
                    v = l.intensityClass || prev < 0.0 ? v * l.master : (v - prev) * l.master + prev;
                c.htpType = plan.htpMerge;
                c.plan = plan.plan;
                c.trackIndex = l.source;
                // The cast to 16 bits keeps a negative track index from spreading its sign into
                // the bits of the kind.
                c.id = (quint64(Contribution::TrackLtp) << 60) | (quint64(quint16(l.source)) << 28) | quint64(plan.plan);
                c.value = c.target = clampUnit(v);
                c.trackMaster = l.master;
                c.order = qint64(entry.playOrder);
            }
            scratch.merge(c, slot);
        }
        // A marked slot has at least one logged contribution, so the scratch merge is not empty
        // here.
        const MergedElement &fresh = scratch.elements.front();
        MergedElement &old = merge.elements[size_t(at)];
        char held = 0;
        // Same source and numbers: the record stays. Same source only: its numbers are rewritten
        // in place. A different winner needs a new record.
        if (fresh.sameSourceAs(old))
            held = fresh.sameNumbersAs(old) ? 2 : 1;
        if (held == 1)
            setRecordNumbers(records[at], fresh,
                             fresh.base.kind == Contribution::TrackLtp ? m_cycleLocal : m_cycleUtc);
        else if (held == 0)
            records[at] = recordOf(fresh, merge);
        // Only after the comparison, which needs the former element. From now on the kept merge
        // describes this cycle and is the base for the next partial one.
        old = fresh;
        // Where the programmer covers a playback value, that hidden value moved too and is kept
        // aside, because the merged record shows the programmer's.
        if (at < merge.playbackCount && !scratch.replacedByProgrammer.isEmpty()) {
            const MergedElement &original = scratch.replacedByProgrammer.cbegin().value();
            merge.replacedByProgrammer.insert(at, original);
            m_playbackReplacedValues.insert(at, original.value);
        }
        finish.emplace_back(at, held);
    }
    // A virtual dimmer merged again scales the values it controls.
    const size_t merged = finish.size();
    // The bound is fixed beforehand because the loop appends to the same vector; the appended
    // values are not searched as dimmers themselves.
    for (size_t k = 0; k < merged; ++k) {
        const int slot = merge.elements[size_t(finish[k].first)].slot;
        // Only the slot is compared, so the 0 in the searched pair has no effect.
        auto range = std::equal_range(log.dimmed.cbegin(), log.dimmed.cend(), std::pair<int, qsizetype>(slot, 0),
                                      [](const auto &a, const auto &b) { return a.first < b.first; });
        for (auto it = range.first; it != range.second; ++it)
            finish.emplace_back(it->second, char(2));
    }
    // Once each: the lowest "held" of an index (a value merged again wins).
    std::sort(finish.begin(), finish.end());
    // If value 4 is listed as (4, 0) for its new record and as (4, 2) for its dimmer, the sort
    // puts (4, 0) first and that one stays.
    finish.erase(std::unique(finish.begin(), finish.end(),
                             [](const auto &a, const auto &b) { return a.first == b.first; }),
                 finish.end());

    const double level = m_grandMaster;
    const bool flagsSame = (level < 1.0) == plans.lastGrandMasterScaled && m_blackout == plans.lastBlackout;
    // Moved out of the member so that the edits work on this list directly; m_finalState.values is
    // empty until the list is put back below.
    QList<RenderedLightValue> finals = std::exchange(m_finalState.values, {});
    const QHash<int, DmxUniverse> previous = m_universes;
    // Both copies share their data with m_universes until a channel is written. previous keeps the
    // old state, which publishUniverses() receives along with the new one.
    QHash<int, DmxUniverse> universes = m_universes;
    std::vector<int> touched;
    for (const auto &[i, held] : finish) {
        int dimmer = -1;
        if (finishValue(i, merge, finals, held, flagsSame, level, &dimmer) <= 0)
            continue;
        const OutputSlot &v = plans.lastOutput[size_t(i)];
        if (!v.write)
            continue;
        const auto found = universes.find(v.universe);
        if (found == universes.end())
            continue;
        DmxUniverse &target = *found;
        // The channels this cycle changed are the universe's changed ones.
        if (std::find(touched.cbegin(), touched.cend(), v.universe) == touched.cend()) {
            // Clears a universe's changed channels once, before its first write. Clearing again
            // for a second value would lose the channels the first one changed.
            touched.push_back(v.universe);
            target.clearChangedChannels();
        }
        // A 16-bit value needs a fine channel, counted from 1; without one it is written to the
        // coarse channel as 8 bits, with a warning.
        if (v.is16Bit && v.fineChannel >= 1) {
            DmxValueMapper::apply16Bit(target, v.coarseChannel, v.fineChannel, v.value);
        } else {
            if (v.is16Bit)
                qWarning() << "LightRenderEngine: missing fine channel for 16-bit value" << finals.at(i).fixtureUuid
                           << finals.at(i).parameterName;
            DmxValueMapper::apply8Bit(target, v.coarseChannel, v.value);
        }
    }
    m_finalState.values = std::move(finals);
    // Shares the merged list again instead of copying it, for the readers of playback values.
    m_playbackBase = m_mergedState;
    unmark();

    // The new inputs become the base of the next comparison, so a clip whose fade has ended is not
    // merged again. Clips that did not move keep their entries.
    for (const MovedClip &clip : moved) {
        clip.plan->republished = false;
        log.clipInputs[size_t(clip.index)] = {clip.fadesVersion, clip.state->fadeValue, clip.state->trackMaster};
    }
    // The count of full cycles stays as it is, so the writer counts in the track tables remain
    // usable by further partial cycles.
    ++m_partialCycleCount;
    // No override can be in play here, as the checks above refuse the cycle when there are any.
    const int changed = publishUniverses(universes, previous, false);
    finishCycle(cycleStart, cycleDelta, changed);
    return true;
}

} // namespace Orvalis::Light
