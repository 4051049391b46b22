#pragma once

// A track taking part in the manual crossfade: kind 0 audio, 1 video,
// 2 light; its logical index and its type mask.
struct ManualCrossfadeEntry
{
    int kind = 0;
    int logicalIndex = -1;
    int type = 0;
};
