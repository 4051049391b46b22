/*
 * Wraps one libsamplerate converter at a fixed ratio; it carries its filter history from one
 * process call to the next until reset clears it.
 */
#include "audio/engine/Resampler.h"

#include <samplerate.h>

namespace AudioEngine {

// libsamplerate wants output rate over input rate: 44100 to 48000 gives about 1.088.
Resampler::Resampler(int channels, double inRate, double outRate, int quality)
    : m_chans(channels), m_ratio(outRate / inRate)
{
    int type = SRC_SINC_MEDIUM_QUALITY;
    if (quality <= 0)
        type = SRC_LINEAR;
    else if (quality == 1)
        type = SRC_SINC_FASTEST;
    else if (quality >= 4)
        type = SRC_SINC_BEST_QUALITY;
    int err = 0;
    m_state = src_new(type, channels, &err);
}

Resampler::~Resampler()
{
    if (m_state)
        src_delete(m_state);
}

void Resampler::reset()
{
    if (m_state)
        src_reset(m_state);
}

void Resampler::process(const float *in, long inFrames, float *out, long outFrames, long *used, long *produced)
{
    SRC_DATA d;
    d.data_in = in;
    d.data_out = out;
    d.input_frames = inFrames;
    d.output_frames = outFrames;
    // The input is treated as a stream that continues, so the converter may hold back frames until
    // more arrive.
    d.end_of_input = 0;
    d.src_ratio = m_ratio;
    d.input_frames_used = 0;
    d.output_frames_gen = 0;
    // On failure all input counts as used with nothing produced, so a caller that advances by used
    // still moves on.
    if (!m_state || src_process(m_state, &d) != 0) {
        *used = inFrames;
        *produced = 0;
        return;
    }
    *used = d.input_frames_used;
    *produced = d.output_frames_gen;
}

} // namespace AudioEngine
