#pragma once

// The biquad filter effect placed on a channel (BASS_FX_BFX_BQF). Parameters
// are written by caller threads (seqlock, writers never wait on the mixing
// thread) and picked up by the mixing thread at its next block.

#include "audio/engine/AudioLibrary.h"
#include "audio/engine/Biquad.h"

#include <atomic>

namespace AudioEngine {

class BiquadEffect
{
public:
    BiquadEffect(int rate, int channels);

    // Caller threads. False when another writer holds the parameters.
    bool setParameters(const BASS_BFX_BQF &params);
    BASS_BFX_BQF parameters() const;

    // Mixing thread.
    void process(float *data, int frames);
    // Takes new parameters (if any); then whether the filter acts on every
    // channel and whether it changes nothing at all. Unchanged parameters
    // cost one load.
    void refresh()
    {
        if (m_seq.load(std::memory_order_acquire) != m_seenSeq)
            takeParameters();
    }
    bool allChannels() const { return m_mask == ~0u; }
    bool identity() const { return m_identity; }
    Biquad *filter() { return &m_filter; }

private:
    void takeParameters();

    int m_rate;
    int m_chans;
    std::atomic<uint32_t> m_seq{0};
    std::atomic_flag m_writer = ATOMIC_FLAG_INIT;
    std::atomic<int> m_type{BASS_BFX_BQF_PEAKINGEQ};
    std::atomic<float> m_center{1000.0f};
    std::atomic<float> m_gain{0.0f};
    std::atomic<float> m_bandwidth{0.0f};
    std::atomic<float> m_q{0.707f};
    std::atomic<float> m_s{0.0f};
    std::atomic<int> m_channelMask{-1};

    // Mixing-thread state.
    uint32_t m_seenSeq = 0xFFFFFFFFu;
    unsigned m_mask = ~0u;
    bool m_identity = true;
    Biquad m_filter;
};

} // namespace AudioEngine
