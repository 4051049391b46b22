// Audio library throughput: 64 stereo sources through their matrices into 8
// track mixes with an eight-band biquad chain each, into one 8-output device
// mixer, rendered decode-only as fast as possible. Also the play-to-sound
// latency in 256-frame blocks.

#include "audio/engine/AudioLibrary.h"
#include "audio/engine/FileDecoder.h"

#include <sndfile.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kSeconds = 10;
constexpr int kSources = 64;
constexpr int kTracks = 8;
constexpr int kOutputs = 8;

double threadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

long maxRssKb()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

bool writeTone(const std::string &path, double freq, int seconds)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sf)
        return false;
    std::vector<short> block(2 * 4800);
    for (int b = 0; b < seconds * 10; ++b) {
        for (int f = 0; f < 4800; ++f) {
            const double t = double(b * 4800 + f) / kRate;
            block[size_t(2 * f)] = short(8000 * std::sin(2 * M_PI * freq * t));
            block[size_t(2 * f + 1)] = short(8000 * std::sin(2 * M_PI * freq * 1.5 * t));
        }
        sf_writef_short(sf, block.data(), 4800);
    }
    sf_close(sf);
    return true;
}

HSTREAM openFile(const std::string &path)
{
    return BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
}

bool nonZero(const std::vector<float> &v)
{
    for (float x : v) {
        if (x != 0.0f)
            return true;
    }
    return false;
}

// Blocks and wall time from a play (seek, add, unpause) to the first sound.
void measureLatency(const std::string &path, double inPoint, const char *label)
{
    const HSTREAM mixer = BASS_Mixer_StreamCreate(kRate, kOutputs, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP);
    std::vector<float> block(size_t(256) * kOutputs);
    for (int i = 0; i < 4; ++i) // the mixer is running before the cue
        BASS_ChannelGetData(mixer, block.data(), DWORD(block.size() * sizeof(float)));
    const HSTREAM s = openFile(path);
    const auto t0 = std::chrono::steady_clock::now();
    BASS_ChannelSetAttribute(s, BASS_ATTRIB_VOL, 1.0f);
    BASS_ChannelSetPosition(s, BASS_ChannelSeconds2Bytes(s, inPoint), BASS_POS_BYTE);
    BASS_Mixer_StreamAddChannel(mixer, s, BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_BUFFER | BASS_MIXER_CHAN_PAUSE);
    BASS_Mixer_ChannelFlags(s, 0, BASS_MIXER_CHAN_PAUSE);
    const auto tPlayed = std::chrono::steady_clock::now();
    int blocks = 0;
    bool sound = false;
    while (!sound && blocks < 100) {
        BASS_ChannelGetData(mixer, block.data(), DWORD(block.size() * sizeof(float)));
        ++blocks;
        sound = nonZero(block);
    }
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("%-34s play call %.3f ms, first sound in block %d (%.3f ms after the play call)\n", label,
                std::chrono::duration<double, std::milli>(tPlayed - t0).count(), blocks,
                std::chrono::duration<double, std::milli>(t1 - t0).count());
    BASS_StreamFree(s);
    BASS_StreamFree(mixer);
}

} // namespace

int main()
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("orv_bench_audio_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> files;
    for (int i = 0; i < 8; ++i) {
        files.push_back((dir / ("src" + std::to_string(i) + ".wav")).string());
        if (!writeTone(files.back(), 110.0 * (i + 1), kSeconds)) {
            std::fprintf(stderr, "cannot write %s\n", files.back().c_str());
            return 1;
        }
    }
    const std::string longFile = (dir / "long.wav").string();
    writeTone(longFile, 220.0, 60);
    BASS_SetDevice(0);
    const long rssBefore = maxRssKb();

    const auto tOpen = std::chrono::steady_clock::now();
    const HSTREAM device = BASS_Mixer_StreamCreate(kRate, kOutputs, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP);
    std::vector<HSTREAM> tracks, sources;
    for (int t = 0; t < kTracks; ++t) {
        const HSTREAM track = BASS_Mixer_StreamCreate(kRate, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP | BASS_MIXER_POSEX);
        for (int b = 0; b < 8; ++b) {
            const HFX fx = BASS_ChannelSetFX(track, BASS_FX_BFX_BQF, b);
            const BASS_BFX_BQF p{b == 0 ? BASS_BFX_BQF_LOWSHELF : b == 7 ? BASS_BFX_BQF_HIGHSHELF : BASS_BFX_BQF_PEAKINGEQ,
                                 float(31.5 * std::pow(2.0, b)), float((b % 2) ? 3.0 : -4.0), 1.0f, 0.707f,
                                 (b == 0 || b == 7) ? 0.707f : 0.0f, BASS_BFX_CHANALL};
            BASS_FXSetParameters(fx, &p);
        }
        BASS_Mixer_StreamAddChannel(device, track, BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_DOWNMIX | BASS_MIXER_CHAN_NORAMPIN);
        float out[kOutputs * 2] = {};
        out[(t % kOutputs) * 2 + 0] = 0.8f;
        out[((t + 1) % kOutputs) * 2 + 1] = 0.8f;
        BASS_Mixer_ChannelSetMatrix(track, out);
        tracks.push_back(track);
        for (int k = 0; k < kSources / kTracks; ++k) {
            const HSTREAM s = openFile(files[size_t((t + k) % 8)]);
            BASS_Mixer_StreamAddChannel(track, s, BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_BUFFER);
            const float pan = float(k) / 7.0f;
            const float m[4] = {std::cos(pan * 1.5707963f), 0.2f, 0.2f, std::sin(pan * 1.5707963f)};
            BASS_Mixer_ChannelSetMatrix(s, m);
            BASS_ChannelSetAttribute(s, BASS_ATTRIB_VOL, 0.1f);
            sources.push_back(s);
        }
    }
    const double openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tOpen).count();
    const long rssOpened = maxRssKb();
    const double decodedMb = double(kSources) * kSeconds * kRate * 2 * 4 / (1024.0 * 1024.0);

    const int block = 1024;
    std::vector<float> buf(size_t(block) * kOutputs);
    const int64_t totalFrames = int64_t(kSeconds) * kRate;
    const double cpu0 = threadCpuSeconds();
    const auto w0 = std::chrono::steady_clock::now();
    double peak = 0;
    for (int64_t done = 0; done < totalFrames; done += block) {
        BASS_ChannelGetData(device, buf.data(), DWORD(buf.size() * sizeof(float)));
        for (float x : buf)
            peak = std::max(peak, double(std::fabs(x)));
    }
    const double cpu = threadCpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    const long rssAfter = maxRssKb();

    std::printf("sources %d (stereo %d Hz WAV, %d s, decoded whole when opened), tracks %d x 8 biquads, outputs %d\n",
                kSources, kRate, kSeconds, kTracks, kOutputs);
    std::printf("opening and decoding all sources: %.3f s (%.0fx real time)\n", openSeconds, kSources * kSeconds / openSeconds);
    std::printf("rendered %d s in %.3f s CPU (%.3f s wall), real-time factor %.1fx on one core (goal 50x); output peak %.3f\n",
                kSeconds, cpu, wall, kSeconds / cpu, peak);
    std::printf("peak memory: %.1f MB before, %.1f MB after opening, %.1f MB after rendering;\n"
                "  decoded audio %.1f MB, beyond it %.1f MB (goal at most 64 MB)\n",
                rssBefore / 1024.0, rssOpened / 1024.0, rssAfter / 1024.0, decodedMb,
                rssAfter / 1024.0 - decodedMb - rssBefore / 1024.0);
    for (HSTREAM s : sources)
        BASS_StreamFree(s);
    for (HSTREAM t : tracks)
        BASS_StreamFree(t);
    BASS_StreamFree(device);

    measureLatency(files[0], 0.0, "short file (decoded whole):");
    measureLatency(files[0], 2.5, "short file, in point 2.5 s:");
    AudioEngine::FileDecoder::setPredecodeLimitSeconds(1.0);
    measureLatency(longFile, 0.0, "long file (ring), at 0:");
    measureLatency(longFile, 42.0, "long file (ring), in point 42 s:");
    std::filesystem::remove_all(dir);
    return 0;
}
