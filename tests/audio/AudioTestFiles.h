#pragma once

// Small audio fixtures written with libsndfile for the audio library tests.

#include <sndfile.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace AudioTestFiles {

// Writes frames of interleaved 16-bit samples; returns false on failure.
inline bool writeShorts(const QString &path, int format, int rate, int chans, const std::vector<short> &data)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = chans;
    info.format = format;
    SNDFILE *sf = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    if (!sf)
        return false;
    const sf_count_t frames = sf_count_t(data.size()) / chans;
    const bool ok = sf_writef_short(sf, data.data(), frames) == frames;
    sf_close(sf);
    return ok;
}

// frames of a signal given per channel, quantised to 16 bits.
inline std::vector<short> makeShorts(int frames, int chans, const std::function<double(int frame, int ch)> &fn)
{
    std::vector<short> v(size_t(frames) * size_t(chans));
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < chans; ++c) {
            const double x = std::clamp(fn(f, c), -1.0, 32767.0 / 32768.0);
            v[size_t(f * chans + c)] = short(std::lround(x * 32768.0));
        }
    }
    return v;
}

inline float toFloat(short s) { return float(s) / 32768.0f; }

} // namespace AudioTestFiles
