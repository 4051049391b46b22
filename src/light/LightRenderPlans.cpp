/*
 * Lets a render cycle merge light values by integer slot instead of by string key. slotOf numbers
 * merge keys densely; CycleMerge then maps a slot to its list index in positionOfSlot and an index
 * back to its slot in slotOfElement. Each change to state.values must keep both maps in step.
 * Slots are void after forgetPatch, whereas the ids from ltpIdOf outlive it.
 */
#include "light/LightRenderPlans.h"

#include "light/LightRenderEngine.h"
#include "light/LightValueMerge.h"

namespace Orvalis::Light {

void CycleMerge::reset(size_t slotCount)
{
    state.values.clear();
    slotOfElement.clear();
    positionOfSlot.assign(slotCount, -1);
}

qsizetype &CycleMerge::position(int slot)
{
    // Grows for slots handed out after reset; growth invalidates references returned earlier.
    if (size_t(slot) >= positionOfSlot.size())
        positionOfSlot.resize(size_t(slot) + 1, -1);
    return positionOfSlot[size_t(slot)];
}

double CycleMerge::valueAt(int slot) const
{
    const qsizetype at = existing(slot);
    return at < 0 ? -1.0 : state.values.at(at).finalValue;
}

void CycleMerge::merge(RenderedLightValue value, int slot)
{
    qsizetype &at = position(slot);
    // Read before the merge, because at refers into positionOfSlot and may change during the call.
    const bool added = at < 0;
    mergeValueAt(state, std::move(value), at);
    if (added)
        slotOfElement.push_back(slot);
}

void CycleMerge::applyProgrammer(const RenderedLightValue &value, int slot)
{
    qsizetype &at = position(slot);
    const bool added = at < 0;
    // Only the first replacement is saved, so a second override cannot overwrite the playback
    // original.
    if (!added && at < playbackCount && !replacedByProgrammer.contains(at))
        replacedByProgrammer.insert(at, state.values.at(at));
    state.applyProgrammerOverrideAt(value, at);
    if (added)
        slotOfElement.push_back(slot);
}

void CycleMerge::removeClipValues(const QString &clipId)
{
    // Compacts in place, keeping order: for clips A, B, A, C, removing A moves B from 1 to 0 and C
    // from 3 to 1, leaving kept at 2.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < state.values.size(); ++i) {
        const int slot = slotOfElement[size_t(i)];
        if (state.values.at(i).clipId == clipId) {
            positionOfSlot[size_t(slot)] = -1;
            continue;
        }
        if (kept != i) {
            state.values[kept] = std::move(state.values[i]);
            slotOfElement[size_t(kept)] = slot;
        }
        positionOfSlot[size_t(slot)] = kept;
        ++kept;
    }
    state.values.resize(kept);
    slotOfElement.resize(size_t(kept));
}

void RenderPlans::forgetPatch()
{
    plans.clear();
    planOfCueKey.clear();
    planOfLtpId.clear();
    mergeSlots.clear();
    dimmerSlotOfSlot.clear();
    clipPlans.clear();
    dimmerPlans.clear();
    programmerPlans.clear();
    patchUniverses.clear();
    patchUniversesKnown = false;
}

int RenderPlans::slotOf(const QString &mergeKey)
{
    const auto found = mergeSlots.constFind(mergeKey);
    if (found != mergeSlots.constEnd())
        return *found;
    const int slot = int(mergeSlots.size());
    mergeSlots.insert(mergeKey, slot);
    // Keeps one entry per slot, so a slot number indexes this vector directly.
    dimmerSlotOfSlot.push_back(-2);
    return slot;
}

int RenderPlans::ltpIdOf(const QString &fixtureId, const QString &parameter)
{
    const QString key = trackLtpKey(fixtureId, parameter);
    const auto found = ltpIds.constFind(key);
    if (found != ltpIds.constEnd())
        return *found;
    const int id = int(ltpKeys.size());
    ltpIds.insert(key, id);
    ltpKeys.append(key);
    return id;
}

} // namespace Orvalis::Light
