/*
 * Fills in unset video points and then bounds them in order, the outer range first because the
 * loop is fitted inside it.
 */
#include "cues/VideoRange.h"

#include <algorithm>

VideoRange normalizeVideoRange(qint64 length, const VideoRange &r)
{
    if (length <= 0)
        return r;
    const qint64 in0 = r.in < 0 ? 0 : r.in;
    const qint64 out0 = r.out < 0 ? length : r.out;
    const qint64 loopIn0 = r.loopIn < 0 ? in0 : r.loopIn;
    const qint64 loopOut0 = r.loopOut < 0 ? out0 : r.loopOut;
    if (length == 1)
        return VideoRange{0, 1, 0, 1};

    // An end below 2 counts as unset: with length 1000, out 1 becomes 1000, and loopOut 0 with out
    // 500 becomes 500.
    const qint64 outCap = out0 < 2 ? length : std::min(out0, length);
    const qint64 loopOutCap = loopOut0 >= 2 ? loopOut0 : (out0 < 2 ? length : out0);

    VideoRange result;
    result.in = std::min(in0, length - 1);
    result.out = std::max(result.in + 1, outCap);
    result.loopIn = std::clamp(loopIn0, result.in, result.out - 1);
    result.loopOut = std::max(result.loopIn + 1, std::min(loopOutCap, result.out));
    return result;
}
