#pragma once

// Decoded audio of one file. Short prescanned files are decoded whole when
// opened; longer ones are read ahead by the decoder thread into a ring buffer,
// with "anchor" caches so that a jump there resumes without waiting for the
// disk: two for the positions callers cue (the in point, the loop start) and
// one for the last position a mixing thread jumped to without data.

#include "audio/engine/RingBuffer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace AudioEngine {

class FileDecoder
{
public:
    // Files of up to this many seconds opened with prescan are decoded whole.
    static void setPredecodeLimitSeconds(double seconds);
    static double predecodeLimitSeconds();

    // Opens and checks the file; error is a BASS error code on failure.
    static std::shared_ptr<FileDecoder> open(const std::string &path, bool prescan, int *error);
    ~FileDecoder();

    int rate() const { return m_rate; }
    int chans() const { return m_chans; }
    // The length in frames. For a compressed file whose header gives no
    // exact length it is an estimate until the decoder thread has counted it.
    int64_t frames() const { return m_frames.load(std::memory_order_acquire); }
    bool lengthExact() const { return m_exact.load(std::memory_order_acquire); }
    int originalBits() const { return m_bits; }
    const std::string &path() const { return m_path; }
    bool whole() const { return m_whole != nullptr || (m_exact.load() && frames() == 0); }
    // The whole audio as floats; null when it is kept as 16-bit samples.
    const float *wholeData() const { return m_whole ? m_whole->data.get() : nullptr; }
    // The whole audio as 16-bit samples; null when it is kept as floats.
    const int16_t *wholeShorts() const { return m_whole ? m_whole->shorts.get() : nullptr; }
    // Whole mode: copies frames frames from frame on as floats (16-bit
    // samples scaled by 1/32768); the caller keeps within frames().
    void readWhole(int64_t frame, float *out, int64_t frames) const;

    // Ring mode. Caller thread: make the audio at frame ready for a jump.
    void prepareCue(int64_t frame);
    // Decoder thread: one step of work; false when there was nothing to do.
    bool service();

    struct Anchor
    {
        SampleBuffer data; // unset until filled
        std::atomic<int64_t> pos{-1};
        std::atomic<int64_t> len{0};
        std::atomic<bool> inUse{false};
    };
    static constexpr int kAnchors = 3;
    RingBuffer *ring() { return m_ring.get(); }
    Anchor &anchor(int i) { return m_anchors[i]; }
    // Seek requests from the reader and the decoder's answers.
    std::atomic<uint32_t> seekReqSeq{0};
    std::atomic<int64_t> seekReqFrame{0};
    std::atomic<int64_t> learnReq{-1};
    std::atomic<uint32_t> segSeq{0};
    std::atomic<int64_t> segStartIndex{0};
    std::atomic<int64_t> eofAt{INT64_MAX};

    // A file decoded whole, shared by every stream of the same file. A
    // 16-bit file keeps its samples as they are (half the memory of floats).
    struct WholeAudio
    {
        struct Free
        {
            void operator()(void *p) const;
        };
        std::unique_ptr<float, Free> data;
        std::unique_ptr<int16_t, Free> shorts;
        int64_t frames = 0;
    };

private:
    FileDecoder() = default;
    bool fillAnchor(Anchor &a, int64_t frame);
    int64_t readAt(int64_t frame, float *out, int64_t frames);
    bool countStep();

    std::string m_path;
    int m_rate = 0;
    int m_chans = 0;
    std::atomic<int64_t> m_frames{0};
    std::atomic<bool> m_exact{true};
    int m_bits = 0;
    int m_format = 0;
    std::shared_ptr<const WholeAudio> m_whole;

    std::mutex m_fileMutex; // the file handle: decoder thread and caller threads
    SNDFILE *m_sf = nullptr;
    std::unique_ptr<RingBuffer> m_ring;
    Anchor m_anchors[kAnchors];
    uint64_t m_cueStamps[2] = {0, 0};
    uint64_t m_cueCounter = 0;
    int64_t m_writeFrame = 0;
    std::vector<short> m_scratch; // decoder thread
    uint32_t m_handledSeq = 0;

    // Decoder thread: the exact length of a file whose header only estimates it.
    SNDFILE *m_countSf = nullptr;
    std::vector<float> m_countScratch;
    int64_t m_counted = 0;
};

} // namespace AudioEngine
