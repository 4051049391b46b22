#pragma once

// One source of a mixer: the source channel, its mixer flags, its gain matrix
// (mixer channels by source channels, row-major), the resampler when the
// rates differ and the ramp-in. Created on a caller thread; rendered by the
// mixer's thread; deleted through the Reclaimer once the mixer dropped it.

#include "audio/engine/AudioLibrary.h"

#include <atomic>
#include <memory>

namespace AudioEngine {

class Channel;
class MixerStream;
class Resampler;

class MixerLink
{
public:
    MixerLink(MixerStream *mixer, Channel *child, DWORD flags, int srcQuality);
    ~MixerLink();
    MixerLink(const MixerLink &) = delete;
    MixerLink &operator=(const MixerLink &) = delete;

    MixerStream *mixer() const { return m_mixer; }
    Channel *child() const { return m_child; }
    int outChans() const { return m_out; }
    int inChans() const { return m_in; }

    std::atomic<DWORD> flags;
    std::atomic<bool> detached{false};
    std::atomic<bool> dropped{false};
    std::atomic<bool> resetRequest{false};
    MixerLink *nextGarbage = nullptr;

    // Caller threads (any, lock-free for readers).
    bool setMatrix(const float *matrix);
    // The mixer outputs that the matrix reaches: the last row with a gain,
    // plus one (0 when every gain is 0).
    int usedOutputs() const;
    // Position of the source in the mixer's output, in source frames.
    std::atomic<int64_t> mixedPos{0};

    // Mixer's thread: adds frames of the source into out (mixer layout);
    // false when the source delivered nothing (out left as it was).
    bool mix(float *out, int frames);
    // Blocks added into the mixer (written by the mixer's thread only).
    uint64_t accumulations() const { return m_accumulations.load(std::memory_order_relaxed); }
    // The source is paused or absent: keep its queued changes flowing.
    void idle(int frames);

private:
    static bool restsNextBlock(const Channel *c, bool heard);
    void pullMatrix();
    // Adds the source's frames through the matrix; true when it also measured
    // the source's left and right peaks on the way.
    bool accumulate(float *out, const float *in, const float *gains, bool constant, int frames, float *peakL,
                    float *peakR);
    bool accumulateStereoTaps(float *out, const float *in, float gain, int frames, float *peakL, float *peakR);
    // The same from 16-bit samples into two outputs, converted, scaled and
    // added in one pass, with the peaks.
    void accumulateShorts(float *out, const int16_t *in, float gain, int frames, float *peakL, float *peakR);

    MixerStream *m_mixer;
    Channel *m_child;
    int m_out;
    int m_in;
    std::unique_ptr<float[]> m_apiMatrix;
    std::atomic<uint32_t> m_matrixSeq{0};
    std::atomic_flag m_writer = ATOMIC_FLAG_INIT;

    // Mixer's thread.
    std::unique_ptr<float[]> m_matrix;
    uint32_t m_seenSeq = 0xFFFFFFFFu;
    struct Tap { int out; int in; float gain; };
    std::unique_ptr<Tap[]> m_taps;
    int m_tapCount = 0;
    // accumulateShorts' scaled gains, for the matrix and volume they came from.
    uint32_t m_shortsSeq = 0xFFFFFFFFu;
    float m_shortsGain = 0.0f;
    float m_shortsKl[2] = {}, m_shortsKr[2] = {};
    bool m_active = false;
    int m_ramp = 0;
    std::unique_ptr<Resampler> m_resampler;
    std::unique_ptr<float[]> m_src;      // source frames (kMaxBlock)
    std::unique_ptr<float[]> m_fifo;     // gained source frames waiting for the resampler
    int m_fifoStart = 0;
    int m_fifoCount = 0;
    std::unique_ptr<float[]> m_resampled;
    std::atomic<uint64_t> m_accumulations{0};
};

} // namespace AudioEngine
