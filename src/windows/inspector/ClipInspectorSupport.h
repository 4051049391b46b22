#pragma once

#include "windows/runningorder/ConduiteDeclarationEntry.h"

#include <QtGlobal>

#include <array>

class Clip;
class ClipVideo;

// Window-free rules of the clip inspector.
namespace ClipInspectorSupport {

struct ClipPoints
{
    qint64 start = 0;
    qint64 end = 0;
    qint64 loopStart = 0;
    qint64 loopEnd = 0;
};

// Seconds as ms (the running order's conversion); -1 for a negative time.
using ::secondsToMs;

// The four points made consistent within a media length D (ms, above 0):
// unset points (negative) take the start or the end, then for D of at least
// 2, 0 <= start < end <= D and start <= loop start < loop end <= end.
ClipPoints consistentPointsMs(qint64 start, qint64 end, qint64 loopStart, qint64 loopEnd, qint64 mediaLength);

// A clip's start, end, loop start and loop end in ms, from its seconds.
std::array<qint64, 4> clipPointsMs(const Clip *clip);
// A video clip's in, out, loop in and loop out points (ms, -1 unset).
std::array<qint64, 4> videoPointsMs(const ClipVideo *clip);

} // namespace ClipInspectorSupport
