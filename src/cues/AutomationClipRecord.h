#pragma once

#include "audio/AutomationPlayerClip.h"
#include "cues/AutomationClip.h"

// The automation record inside the clip the automation player holds.
class AutomationClipRecord final : public AutomationPlayerClip::Record
{
public:
    explicit AutomationClipRecord(const AutomationClip &clip);
    ~AutomationClipRecord() override;

    // The player's clip of that record: a copy sharing its point lists, and
    // the ids and curves the player reads.
    static AutomationPlayerClip playerClip(const AutomationClip &clip);
    // The record a player's clip holds; null when it holds none of this kind.
    static const AutomationClip *clipOf(const AutomationPlayerClip &clip);

    const AutomationClip clip;
};
