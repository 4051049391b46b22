#pragma once

// Second-order IIR filter (audio EQ cookbook forms), direct form I in double
// precision (the feedback path is a single multiply-add per sample), one state
// per channel of interleaved data.

namespace AudioEngine {

class Biquad
{
public:
    enum Type { LowPass = 0, HighPass = 1, BandPass = 2, Notch = 4, Peaking = 6, LowShelf = 7, HighShelf = 8 };
    static constexpr int kMaxChannels = 32;

    static bool validType(int type);
    // q > 0 wins over bandwidthOctaves; shelves use slope when above 0.
    void design(int type, double rate, double freq, double gainDb, double q, double bandwidthOctaves,
                double slope);
    void reset();
    // In place on interleaved frames; channelMask bit k selects channel k.
    void process(float *data, int frames, int channels, unsigned channelMask);
    // Magnitude response at a frequency (for tests and curves).
    double magnitude(double freq, double rate) const;

    // Runs interleaved frames through a chain of filters in one pass: every
    // stage of a frame is computed before the next frame, so the stages'
    // recursions overlap instead of each stage waiting on its own. Every
    // filter acts on all channels. Same results as processing the filters
    // one after another (to the rounding of fused multiply-adds where the
    // processor has them).
    static void processCascade(Biquad *const *filters, int count, float *data, int frames, int channels);

private:
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    struct State { double x1 = 0, x2 = 0, y1 = 0, y2 = 0; };
    State m_state[kMaxChannels];
};

} // namespace AudioEngine
