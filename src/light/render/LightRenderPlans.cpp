/*
 * Holds the working data of a render pass, tied together by small integer ids. RenderPlans hands
 * out a merge slot for each resolved parameter, and CycleMerge keeps one element for each used
 * slot, found through positionOfSlot without a text lookup. Playback values are merged by highest
 * value or latest order, while programmer values replace what is there. ContributionLog records
 * who contributed to which slot, and link has to run before its chains are followed. Forgetting
 * the patch restarts the slots, so elements and log entries from before no longer fit.
 */
#include "light/render/LightRenderPlans.h"

#include "light/render/LightRenderEngine.h"
#include "light/render/LightValueMerge.h"

namespace Orvalis::Light {

namespace {

double clampUnit(double v)
{
    // A NaN fails both comparisons and becomes 0.
    return v > 1.0 ? 1.0 : (v > 0.0 ? v : 0.0);
}

bool sameOwner(const QString *a, const QString *b)
{
    // Null and empty both mean no owner, and two values without an owner count as having the same
    // one.
    const bool aEmpty = !a || a->isEmpty();
    const bool bEmpty = !b || b->isEmpty();
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty;
    return *a == *b;
}

MergedElement elementOf(const Contribution &contribution, int slot, MergedElement::Mode mode)
{
    MergedElement e;
    // base and origin start out equal; a higher HTP value later replaces only origin, so base
    // still tells who came first.
    e.base = e.origin = contribution;
    e.slot = slot;
    e.mode = mode;
    e.htp = mode == MergedElement::Htp;
    e.ltp = !e.htp;
    e.value = clampUnit(contribution.value);
    e.order = contribution.order;
    return e;
}

} // namespace

void CycleMerge::reset(size_t slotCount)
{
    elements.clear();
    positionOfSlot.assign(slotCount, -1);
    playbackCount = 0;
    replacedByProgrammer.clear();
}

qsizetype &CycleMerge::position(int slot)
{
    // Slots can be handed out after reset, so the table grows on demand. The returned reference is
    // valid until the next growth.
    if (size_t(slot) >= positionOfSlot.size())
        positionOfSlot.resize(size_t(slot) + 1, -1);
    return positionOfSlot[size_t(slot)];
}

CycleMerge::Outcome CycleMerge::merge(const Contribution &contribution, int slot)
{
    qsizetype &at = position(slot);
    if (at < 0) {
        at = qsizetype(elements.size());
        elements.push_back(elementOf(contribution, slot, contribution.htpType ? MergedElement::Htp : MergedElement::Ltp));
        return Appended;
    }
    MergedElement &e = elements[size_t(at)];
    const double value = clampUnit(contribution.value);
    if (contribution.htpType) {
        e.mode = MergedElement::Htp;
        // Only a strictly higher value takes over, so of two equal ones the earlier stays the
        // origin: 0.4, then 0.7, then 0.7 again leaves the second.
        if (value > e.value) {
            e.value = value;
            e.order = contribution.order;
            e.origin = contribution;
            e.htp = true;
            e.ltp = false;
            e.htpReplaced = true;
        }
        return HtpMerged;
    }
    // A newer order wins. At equal order only the same owner may replace its value: order 7 from
    // another clip is refused, order 8 is taken.
    if (e.order > contribution.order || (e.order == contribution.order && !sameOwner(e.origin.clipId, contribution.clipId)))
        return LtpKept;
    e = elementOf(contribution, slot, MergedElement::Ltp);
    return LtpReplaced;
}

void CycleMerge::applyProgrammer(const Contribution &contribution, int slot)
{
    qsizetype &at = position(slot);
    MergedElement e = elementOf(contribution, slot, MergedElement::ProgrammerOverride);
    e.htp = false;
    e.ltp = true;
    if (at < 0) {
        at = qsizetype(elements.size());
        elements.push_back(e);
        return;
    }
    // Saves the playback element under the programmer once; a second entry for the slot must not
    // overwrite it with a programmer value. Positions from playbackCount on are not playback
    // values.
    if (at < playbackCount && !replacedByProgrammer.contains(at))
        replacedByProgrammer.insert(at, elements[size_t(at)]);
    elements[size_t(at)] = e;
}

// Closes the gaps in place and keeps the order. Ownership is judged by origin, the contribution
// whose value stands.
void CycleMerge::removeClipValues(const QString &clipId)
{
    size_t kept = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        const int slot = elements[i].slot;
        const QString *owner = elements[i].origin.clipId;
        if (owner && *owner == clipId) {
            positionOfSlot[size_t(slot)] = -1;
            continue;
        }
        if (kept != i)
            elements[kept] = elements[i];
        // Moved elements need their new position: with the second of three removed, the third is
        // now at 1.
        positionOfSlot[size_t(slot)] = qsizetype(kept);
        ++kept;
    }
    elements.resize(kept);
}

void ContributionLog::reset()
{
    valid = false;
    unresolved = false;
    channelShared = false;
    transitionDriven = false;
    entries.clear();
    linked = false;
    trackLevels.clear();
    clipInputs.clear();
    dimmed.clear();
}

void ContributionLog::add(int slot, Contribution::Kind kind, int source, int ref, double master, bool intensityClass)
{
    if (slot >= 0)
        entries.push_back({master, source, ref, slot, -1, kind, intensityClass});
}

// Chains the entries of each slot in the order they were added. Slots 2, 0, 2 give slot 2 the
// first entry 0, whose next is 2.
void ContributionLog::link(size_t slotCount)
{
    firstOfSlot.assign(slotCount, -1);
    lastOfSlot.assign(slotCount, -1);
    for (size_t i = 0; i < entries.size(); ++i) {
        LoggedContribution &entry = entries[i];
        entry.next = -1;
        if (size_t(entry.slot) >= slotCount) {
            firstOfSlot.resize(size_t(entry.slot) + 1, -1);
            lastOfSlot.resize(size_t(entry.slot) + 1, -1);
            slotCount = firstOfSlot.size();
        }
        int &last = lastOfSlot[size_t(entry.slot)];
        if (last < 0)
            firstOfSlot[size_t(entry.slot)] = int(i);
        else
            entries[size_t(last)].next = int(i);
        last = int(i);
    }
    linked = true;
}

void ContributionLog::noteTrack(int trackIndex, double level, bool on)
{
    // The first note for a track stands; later ones are ignored.
    for (const TrackLevel &known : trackLevels) {
        if (known.trackIndex == trackIndex)
            return;
    }
    trackLevels.push_back({trackIndex, level, on});
}

// LTP ids and clip numbers are kept, as they depend on texts and not on the patch, and the
// remembered track values refer to those ids.
void RenderPlans::forgetPatch()
{
    plans.clear();
    planOfCueKey.clear();
    planOfLtpId.clear();
    mergeSlots.clear();
    dimmerSlotOfSlot.clear();
    clipPlans.clear();
    dimmerPlans.clear();
    programmerPlanOf.clear();
    programmerPlans.clear();
    plannedEntries.clear();
    planOfEntry.clear();
    patchUniverses.clear();
    ++generation;
    patchUniversesKnown = false;
}

int RenderPlans::slotOf(const QString &mergeKey)
{
    const auto found = mergeSlots.constFind(mergeKey);
    if (found != mergeSlots.constEnd())
        return *found;
    const int slot = int(mergeSlots.size());
    mergeSlots.insert(mergeKey, slot);
    // Has to grow along with mergeSlots, since it is indexed by slot.
    dimmerSlotOfSlot.push_back(-2);
    return slot;
}

int RenderPlans::ltpIdOf(const QString &fixtureId, const QString &parameter)
{
    // By the texts as given first: no key is built for a pair seen before.
    QHash<QString, int> &ofParameter = ltpIdsByFixture[fixtureId];
    const auto seen = ofParameter.constFind(parameter);
    if (seen != ofParameter.constEnd())
        return *seen;
    const int id = ltpIdOfKey(CueKey(fixtureId, parameter));
    ofParameter.insert(parameter, id);
    return id;
}

int RenderPlans::ltpIdOfKey(const CueKey &key)
{
    const auto found = ltpIds.constFind(key);
    if (found != ltpIds.constEnd())
        return *found;
    // The id is also the key's position in ltpKeys, so both containers must grow together.
    const int id = int(ltpKeys.size());
    ltpIds.insert(key, id);
    ltpKeys.append(key);
    return id;
}

int RenderPlans::clipNumberOf(const QString &clipId)
{
    const auto found = clipNumbers.constFind(clipId);
    if (found != clipNumbers.constEnd())
        return *found;
    const int number = int(clipNumbers.size());
    clipNumbers.insert(clipId, number);
    return number;
}

} // namespace Orvalis::Light
