/*
 * Wraps a copy of a clip as a shared constant record for the player, with a summary beside it, and
 * finds the clip again from there.
 */
#include "cues/AutomationClipRecord.h"

AutomationClipRecord::AutomationClipRecord(const AutomationClip &clip)
    : clip(clip)
{
}

AutomationClipRecord::~AutomationClipRecord() = default;

AutomationPlayerClip AutomationClipRecord::playerClip(const AutomationClip &clip)
{
    AutomationPlayerClip held;
    held.record = std::make_shared<const AutomationClipRecord>(clip);
    held.parameterId = clip.parameterId;
    held.parameterName = clip.parameterName;
    held.hasOwnPoints = !clip.points.isEmpty();
    // Empty curves are listed too, marked false.
    for (auto it = clip.curvesByOscAddress.cbegin(); it != clip.curvesByOscAddress.cend(); ++it)
        held.curves.insert(it.key(), !it.value().points.isEmpty());
    return held;
}

const AutomationClip *AutomationClipRecord::clipOf(const AutomationPlayerClip &clip)
{
    // A missing record and one of another kind both give null. The result is valid only while
    // something holds the record.
    const auto *record = dynamic_cast<const AutomationClipRecord *>(clip.record.get());
    return record ? &record->clip : nullptr;
}
