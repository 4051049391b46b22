#pragma once

// Single-producer single-consumer ring of interleaved float frames. Indexes
// count frames since creation and never wrap; the consumer may also jump its
// read index forward (to drop data after a seek).

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace AudioEngine {

// Allocator whose resize leaves new floats unset: a buffer that the decoder
// writes before anything reads it is not cleared first, and pages it never
// writes are never touched.
template <typename T>
struct UninitAllocator : std::allocator<T>
{
    template <typename U>
    struct rebind
    {
        using other = UninitAllocator<U>;
    };
    UninitAllocator() = default;
    template <typename U>
    UninitAllocator(const UninitAllocator<U> &) noexcept
    {
    }
    template <typename U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};
using SampleBuffer = std::vector<float, UninitAllocator<float>>;

class RingBuffer
{
public:
    RingBuffer(int channels, int64_t capacityFrames);

    int channels() const { return m_chans; }
    int64_t capacity() const { return m_cap; }
    int64_t readIndex() const { return m_read.load(std::memory_order_acquire); }
    int64_t writeIndex() const { return m_write.load(std::memory_order_acquire); }

    // Producer: contiguous free region at the write index (at most maxFrames).
    float *writeRegion(int64_t maxFrames, int64_t *frames);
    void commitWrite(int64_t frames);

    // Consumer: copies up to frames frames; returns the count.
    int64_t read(float *out, int64_t frames);
    // Consumer: the next frames frames in place when they are all there in
    // one piece, else null. They stay the consumer's until it skips them.
    const float *peek(int64_t frames) const;
    void skip(int64_t frames) { m_read.store(readIndex() + frames, std::memory_order_release); }
    int64_t readable() const { return writeIndex() - readIndex(); }
    void setReadIndex(int64_t index) { m_read.store(index, std::memory_order_release); }

private:
    int m_chans;
    int64_t m_cap;
    SampleBuffer m_data;
    alignas(64) std::atomic<int64_t> m_write{0};
    alignas(64) std::atomic<int64_t> m_read{0};
};

} // namespace AudioEngine
