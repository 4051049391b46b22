#pragma once

// Sample-rate conversion of one mixer source with libsamplerate. Created on a
// caller thread; process and reset run on the mixing thread without allocating.

#include <vector>

typedef struct SRC_STATE_tag SRC_STATE;

namespace AudioEngine {

class Resampler
{
public:
    // quality: 0 linear, 1 fastest sinc, 2..3 medium sinc, 4+ best sinc.
    Resampler(int channels, double inRate, double outRate, int quality);
    ~Resampler();
    Resampler(const Resampler &) = delete;
    Resampler &operator=(const Resampler &) = delete;

    bool valid() const { return m_state != nullptr; }
    double ratio() const { return m_ratio; }
    void reset();
    // Converts from in (frames) to out (room for outFrames); reports consumption.
    void process(const float *in, long inFrames, float *out, long outFrames, long *used, long *produced);

private:
    SRC_STATE *m_state = nullptr;
    int m_chans;
    double m_ratio;
};

} // namespace AudioEngine
