/*
 * Holds the inspector's arithmetic on clip points: reading them in milliseconds and fitting them
 * into a media length.
 */
#include "windows/inspector/ClipInspectorSupport.h"

#include "cues/Clip.h"
#include "cues/ClipVideo.h"

#include <algorithm>
#include <cmath>

namespace ClipInspectorSupport {

ClipPoints consistentPointsMs(qint64 start, qint64 end, qint64 loopStart, qint64 loopEnd, qint64 mediaLength)
{
    const qint64 d = mediaLength;
    ClipPoints p{start, end, loopStart, loopEnd};
    if (p.start < 0)
        p.start = 0;
    if (p.end < 0)
        p.end = d;
    if (p.loopStart < 0)
        p.loopStart = p.start;
    if (p.loopEnd < 0)
        p.loopEnd = p.end;
    if (d == 1)
        return {0, 1, 0, 1};
    // Each limit relies on the one before, so the order matters. With a length of 4000, start and
    // end unset and a loop of 5000 to 9000, the results are 0, 4000, 3999 and 4000.
    p.start = std::min(p.start, d - 1);
    p.end = std::max(std::min(p.end, d), p.start + 1);
    p.loopStart = std::max(std::min(p.loopStart, p.end - 1), p.start);
    p.loopEnd = std::max(std::min(p.loopEnd, p.end), p.loopStart + 1);
    return p;
}

std::array<qint64, 4> clipPointsMs(const Clip *clip)
{
    if (!clip)
        return {-1, -1, -1, -1};
    return {secondsToMs(clip->start()), secondsToMs(clip->end()), secondsToMs(clip->loopStart()),
            secondsToMs(clip->loopEnd())};
}

std::array<qint64, 4> videoPointsMs(const ClipVideo *clip)
{
    if (!clip)
        return {-1, -1, -1, -1};
    return {clip->videoInMs(), clip->videoOutMs(), clip->loopInMs(), clip->loopOutMs()};
}

} // namespace ClipInspectorSupport
