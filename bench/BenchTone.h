/*
 * Builds the whole tone in memory as interleaved 16-bit samples, then writes it with one
 * libsndfile call.
 */
#pragma once

// A 440 Hz stereo WAV tone for the benchmarks, non-zero from its first sample.

#include <sndfile.h>

#include <QString>

#include <cmath>
#include <vector>

namespace BenchTone {

inline bool write(const QString &path, int rate, int seconds)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *sf = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    if (!sf)
        return false;
    const sf_count_t frames = sf_count_t(rate) * seconds;
    std::vector<short> data(size_t(frames) * 2);
    for (sf_count_t f = 0; f < frames; ++f) {
        // A cosine starts at its peak, so frame 0 is 8000 where a sine would give 0.
        const short s = short(8000 * std::cos(2 * M_PI * 440.0 * double(f) / rate));
        data[size_t(2 * f)] = s;
        data[size_t(2 * f + 1)] = s;
    }
    // Counted in frames, not samples; a short write returns false.
    const bool ok = sf_writef_short(sf, data.data(), frames) == frames;
    sf_close(sf);
    return ok;
}

} // namespace BenchTone
