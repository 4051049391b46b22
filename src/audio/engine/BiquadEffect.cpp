/*
 * Hands filter parameters from caller threads to the mixing thread without making either wait, and
 * runs the filter with them. setParameters writes the atomics between two increments of m_seq;
 * process calls refresh, which goes on to takeParameters only when m_seq has moved. The
 * coefficients, channel mask and identity flag set there are the mixing thread's own state.
 */
#include "audio/engine/BiquadEffect.h"

#include <cmath>

namespace AudioEngine {

BiquadEffect::BiquadEffect(int rate, int channels)
    : m_rate(rate), m_chans(channels)
{
}

bool BiquadEffect::setParameters(const BASS_BFX_BQF &p)
{
    if (m_writer.test_and_set(std::memory_order_acquire))
        return false;
    m_seq.fetch_add(1, std::memory_order_acq_rel); // odd: writing
    m_type.store(p.lFilter, std::memory_order_relaxed);
    m_center.store(p.fCenter, std::memory_order_relaxed);
    m_gain.store(p.fGain, std::memory_order_relaxed);
    m_bandwidth.store(p.fBandwidth, std::memory_order_relaxed);
    m_q.store(p.fQ, std::memory_order_relaxed);
    m_s.store(p.fS, std::memory_order_relaxed);
    m_channelMask.store(p.lChannel, std::memory_order_relaxed);
    m_seq.fetch_add(1, std::memory_order_release); // even: stable
    m_writer.clear(std::memory_order_release);
    return true;
}

BASS_BFX_BQF BiquadEffect::parameters() const
{
    BASS_BFX_BQF p;
    p.lFilter = m_type.load(std::memory_order_relaxed);
    p.fCenter = m_center.load(std::memory_order_relaxed);
    p.fGain = m_gain.load(std::memory_order_relaxed);
    p.fBandwidth = m_bandwidth.load(std::memory_order_relaxed);
    p.fQ = m_q.load(std::memory_order_relaxed);
    p.fS = m_s.load(std::memory_order_relaxed);
    p.lChannel = m_channelMask.load(std::memory_order_relaxed);
    return p;
}

void BiquadEffect::takeParameters()
{
    // An odd sequence, or one that moved during the copy, leaves m_seenSeq as it was: the old
    // filter stays in use and the next refresh tries again. A copy is taken only if, say, 4 is
    // read both before and after it.
    const uint32_t seq = m_seq.load(std::memory_order_acquire);
    if (seq == m_seenSeq || (seq & 1u))
        return;
    const BASS_BFX_BQF p = parameters();
    if (m_seq.load(std::memory_order_acquire) != seq)
        return;
    m_seenSeq = seq;
    m_mask = p.lChannel == BASS_BFX_CHANALL ? ~0u : unsigned(p.lChannel);
    m_filter.design(p.lFilter, m_rate, p.fCenter, p.fGain, p.fQ, p.fBandwidth, p.fS);
    // A peaking or shelving filter at 0 dB passes the signal unchanged.
    m_identity = (p.lFilter == BASS_BFX_BQF_PEAKINGEQ || p.lFilter == BASS_BFX_BQF_LOWSHELF
                  || p.lFilter == BASS_BFX_BQF_HIGHSHELF)
                 && std::fabs(p.fGain) < 1e-6f;
}

void BiquadEffect::process(float *data, int frames)
{
    refresh();
    if (m_identity)
        return;
    m_filter.process(data, frames, m_chans, m_mask);
}

} // namespace AudioEngine
