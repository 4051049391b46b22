#pragma once

#include "light/render/ManualCrossfadeTarget.h"

// What the master strip's manual crossfade asks of the cue table: the row
// the next GO plays and what that row holds. The cue table implements it;
// the strip finds it on the table it was given with dynamic_cast.
class CrossfadeCueTable
{
public:
    virtual int presetRow() = 0;
    virtual ManualCrossfadeTarget rowClipIds(int row) const = 0;

protected:
    ~CrossfadeCueTable() = default;
};
