/*
 * Fills each requested block with zeros and advances the position by the same count, without ever
 * signalling an end.
 */
#include "audio/engine/DummyStream.h"

#include <cstring>

namespace AudioEngine {

DummyStream::DummyStream(int rate, int chans, DWORD flags, int device)
    : Channel(DummyKind, rate, chans, flags, device)
{
}

int DummyStream::produce(float *out, int frames)
{
    std::memset(out, 0, size_t(frames) * chans() * sizeof(float));
    m_pos += frames;
    return frames;
}

} // namespace AudioEngine
