#pragma once

#include <QtGlobal>

// In, out and loop points of a video in milliseconds; -1 means not set.
struct VideoRange
{
    qint64 in = -1;
    qint64 out = -1;
    qint64 loopIn = -1;
    qint64 loopOut = -1;

    friend bool operator==(const VideoRange &, const VideoRange &) = default;
};

// The points fitted to a media of lengthMs: unset points filled, then
// 0 <= in < out <= length and in <= loopIn < loopOut <= out. A length of 0
// or less leaves the points as they are. The video player fits its own
// range the same way.
VideoRange normalizeVideoRange(qint64 lengthMs, const VideoRange &range);
