/*
 * Passes interleaved frames from one producer to one consumer without a lock. The producer fills
 * the span from writeRegion and then publishes it with commitWrite; the consumer copies with read,
 * or uses peek and then skip. Each side loads the other's index with acquire against a release
 * store, so samples are visible before they are counted and space is reused only after it was
 * given back.
 */
#include "audio/engine/RingBuffer.h"

#include <algorithm>
#include <cstring>

namespace AudioEngine {

RingBuffer::RingBuffer(int channels, int64_t capacityFrames)
    : m_chans(channels), m_cap(capacityFrames)
{
    m_data.resize(size_t(channels * capacityFrames));
}

float *RingBuffer::writeRegion(int64_t maxFrames, int64_t *frames)
{
    const int64_t w = m_write.load(std::memory_order_relaxed);
    const int64_t r = m_read.load(std::memory_order_acquire);
    const int64_t free = m_cap - (w - r);
    // With capacity 1000, w 2900 and r 2500, 600 frames are free but only 100 fit before the end;
    // the next call continues at the start.
    const int64_t at = w % m_cap;
    *frames = std::max<int64_t>(0, std::min({free, m_cap - at, maxFrames}));
    return m_data.data() + at * m_chans;
}

void RingBuffer::commitWrite(int64_t frames)
{
    m_write.store(m_write.load(std::memory_order_relaxed) + frames, std::memory_order_release);
}

int64_t RingBuffer::read(float *out, int64_t frames)
{
    const int64_t r = m_read.load(std::memory_order_relaxed);
    const int64_t w = m_write.load(std::memory_order_acquire);
    const int64_t n = std::min(frames, w - r);
    if (n <= 0)
        return 0;
    const int64_t at = r % m_cap;
    const int64_t first = std::min(n, m_cap - at);
    std::memcpy(out, m_data.data() + at * m_chans, size_t(first * m_chans) * sizeof(float));
    if (n > first)
        std::memcpy(out + first * m_chans, m_data.data(), size_t((n - first) * m_chans) * sizeof(float));
    m_read.store(r + n, std::memory_order_release);
    return n;
}

const float *RingBuffer::peek(int64_t frames) const
{
    const int64_t r = m_read.load(std::memory_order_relaxed);
    const int64_t w = m_write.load(std::memory_order_acquire);
    const int64_t at = r % m_cap;
    // Null also when the frames are there but wrap past the end; read handles that case.
    if (w - r < frames || at + frames > m_cap)
        return nullptr;
    return m_data.data() + at * m_chans;
}

} // namespace AudioEngine
