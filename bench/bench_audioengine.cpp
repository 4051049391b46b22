// Audio library throughput: 64 stereo sources through their matrices into 8
// track mixes with an eight-band biquad chain each, into one 8-output mixer,
// rendered decode-only on the calling thread as fast as possible, with the
// meters read as the GUI would. Decoding and rendering are reported apart;
// sources decoded whole and sources streamed by the decoder thread too. Also
// the memory used and the play-to-sound latency in 256-frame blocks.
//
// bench_audioengine [--dir DIR] [--write FILE [--block N] [--volume V]]
//   --dir DIR    source files are made in DIR (kept, reused when present)
//                instead of a temporary folder
//   --write FILE render the 64-file graph once from the start and write the
//                8-output result (32-bit float WAV when FILE ends in .wav,
//                else raw interleaved native floats), nothing else
//   --block N    block size of that render (default 256)
//   --volume V   volume of the final mixer, applied as a device output
//                stage does (default 1)

#include "audio/engine/AudioLibrary.h"
#include "audio/engine/FileDecoder.h"

#include <malloc.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kSeconds = 10;       // short files: decoded whole when opened
constexpr int kLongSeconds = 31;   // long files: streamed by the decoder thread
constexpr int kRenderSeconds = 9;  // one timed run
constexpr int kRuns = 5;
constexpr int kSources = 64;
constexpr int kTracks = 8;
constexpr int kOutputs = 8;
constexpr int kMeterFrames = kRate / 50; // the GUI reads the meters every 20 ms
constexpr int kBlocks[] = {64, 256, 1024};

double threadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double processCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double peakRssMb()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

double currentRssMb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The decoded audio as the library keeps it: 16-bit sources as 16-bit
// samples.
double decodedMb(int seconds)
{
    return double(kSources) * seconds * kRate * 2 * sizeof(short) / (1024.0 * 1024.0);
}

bool hasFrames(const std::string &path, int seconds)
{
    SF_INFO info{};
    SNDFILE *sf = sf_open(path.c_str(), SFM_READ, &info);
    if (!sf)
        return false;
    sf_close(sf);
    return info.samplerate == kRate && info.channels == 2 && info.frames == sf_count_t(seconds) * kRate;
}

// Source n: a tone on each side (the right one a fifth up), 55 Hz to 13 kHz
// over the 64 sources, plus white noise so that every band of the equaliser
// has something to work on. The first seconds of a long file equal the short
// file of the same number.
bool writeSource(const std::string &path, int n, int seconds)
{
    if (hasFrames(path, seconds))
        return true;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sf)
        return false;
    const double freq = 55.0 * std::pow(2.0, n / 8.0);
    const double stepL = 2 * M_PI * freq / kRate, stepR = stepL * 1.5;
    uint32_t noise = 0x9E3779B9u * uint32_t(n + 1);
    auto next = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return int(noise >> 21) - 1024; // -1024..1023
    };
    constexpr int kChunk = 4800;
    std::vector<short> block(2 * kChunk);
    bool ok = true;
    for (int64_t start = 0; ok && start < int64_t(seconds) * kRate; start += kChunk) {
        for (int f = 0; f < kChunk; ++f) {
            const double i = double(start + f);
            block[size_t(2 * f)] = short(std::lround(6000 * std::sin(stepL * i)) + next());
            block[size_t(2 * f + 1)] = short(std::lround(6000 * std::sin(stepR * i)) + next());
        }
        ok = sf_writef_short(sf, block.data(), kChunk) == kChunk;
    }
    sf_close(sf);
    return ok;
}

std::string sourcePath(const std::filesystem::path &dir, const char *stem, int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d.wav", stem, n);
    return (dir / name).string();
}

HSTREAM openFile(const std::string &path)
{
    return BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
}

struct Graph
{
    HSTREAM device = 0;   // the one 8-output mixer
    HSTREAM output = 0;   // device output stage (only with a final volume)
    std::vector<HSTREAM> tracks, sources;
    double decodeWall = 0, decodeCpu = 0;

    HSTREAM top() const { return output ? output : device; }
};

void freeGraph(Graph &g)
{
    for (HSTREAM s : g.sources)
        BASS_StreamFree(s);
    for (HSTREAM t : g.tracks)
        BASS_StreamFree(t);
    if (g.device)
        BASS_StreamFree(g.device);
    if (g.output)
        BASS_StreamFree(g.output);
    g = Graph();
}

// Freed objects are reclaimed at the next calls that take the API lock; then
// the heap's free memory goes back to the system, so that the resident size
// shows what is still held.
void settle()
{
    for (int i = 0; i < 4; ++i)
        BASS_StreamFree(BASS_Mixer_StreamCreate(kRate, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT));
    malloc_trim(0);
}

// Source k of track t is file t * 8 + k: volume 0.1, matrix (left out, right
// out by left in, right in) = ((cos p, 0.2), (0.2, sin p)) with p = k / 7 * pi / 2.
// Track t: bands at 31.5 Hz * 2^b, -4 dB on even and +3 dB on odd bands,
// q 0.707, low shelf (b 0) and high shelf (b 7) with slope 0.707; its left
// side goes to output t and its right side to output t + 1 (mod 8), at 0.8.
bool buildGraph(const std::vector<std::string> &files, float finalVolume, Graph &g)
{
    const double w0 = wallSeconds(), c0 = threadCpuSeconds();
    for (int n = 0; n < kSources; ++n) {
        const HSTREAM s = openFile(files[size_t(n)]);
        if (!s) {
            std::fprintf(stderr, "cannot open %s (error %d)\n", files[size_t(n)].c_str(), BASS_ErrorGetCode());
            freeGraph(g);
            return false;
        }
        g.sources.push_back(s);
    }
    g.decodeWall = wallSeconds() - w0;
    g.decodeCpu = threadCpuSeconds() - c0;

    bool ok = true;
    g.device = BASS_Mixer_StreamCreate(kRate, kOutputs, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP);
    ok &= g.device != 0;
    for (int t = 0; ok && t < kTracks; ++t) {
        const HSTREAM track = BASS_Mixer_StreamCreate(kRate, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP | BASS_MIXER_POSEX);
        ok &= track != 0;
        for (int b = 0; b < 8; ++b) {
            const HFX fx = BASS_ChannelSetFX(track, BASS_FX_BFX_BQF, b);
            const BASS_BFX_BQF p{b == 0 ? BASS_BFX_BQF_LOWSHELF : b == 7 ? BASS_BFX_BQF_HIGHSHELF : BASS_BFX_BQF_PEAKINGEQ,
                                 float(31.5 * std::pow(2.0, b)), float((b % 2) ? 3.0 : -4.0), 1.0f, 0.707f,
                                 (b == 0 || b == 7) ? 0.707f : 0.0f, BASS_BFX_CHANALL};
            ok &= fx != 0 && BASS_FXSetParameters(fx, &p);
        }
        ok &= BASS_Mixer_StreamAddChannel(g.device, track, BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_DOWNMIX | BASS_MIXER_CHAN_NORAMPIN);
        float out[kOutputs * 2] = {};
        out[(t % kOutputs) * 2 + 0] = 0.8f;
        out[((t + 1) % kOutputs) * 2 + 1] = 0.8f;
        ok &= BASS_Mixer_ChannelSetMatrix(track, out);
        g.tracks.push_back(track);
        for (int k = 0; k < kSources / kTracks; ++k) {
            const HSTREAM s = g.sources[size_t(t * (kSources / kTracks) + k)];
            ok &= BASS_Mixer_StreamAddChannel(track, s, BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_BUFFER);
            const float pan = float(k) / 7.0f;
            const float m[4] = {std::cos(pan * 1.5707963f), 0.2f, 0.2f, std::sin(pan * 1.5707963f)};
            ok &= BASS_Mixer_ChannelSetMatrix(s, m) && BASS_ChannelSetAttribute(s, BASS_ATTRIB_VOL, 0.1f);
        }
    }
    if (ok && finalVolume != 1.0f) {
        // A decoding mixer's own volume counts only where it is mixed: put
        // the device mixer into an output stage, as playing it on a device does.
        g.output = BASS_Mixer_StreamCreate(kRate, kOutputs, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP);
        ok &= g.output != 0 && BASS_Mixer_StreamAddChannel(g.output, g.device, 0)
              && BASS_ChannelSetAttribute(g.device, BASS_ATTRIB_VOL, finalVolume);
    }
    if (!ok) {
        std::fprintf(stderr, "cannot build the graph (error %d)\n", BASS_ErrorGetCode());
        freeGraph(g);
    }
    return ok;
}

void rewind(const Graph &g)
{
    for (HSTREAM s : g.sources)
        BASS_ChannelSetPosition(s, 0, BASS_POS_BYTE);
}

// Renders frames from the top mixer in blocks into out (frames x outputs).
bool renderInto(const Graph &g, int block, int64_t frames, float *out)
{
    for (int64_t done = 0; done < frames;) {
        const int n = int(std::min<int64_t>(block, frames - done));
        const DWORD bytes = DWORD(n) * kOutputs * sizeof(float);
        if (BASS_ChannelGetData(g.top(), out + done * kOutputs, bytes) != bytes)
            return false;
        done += n;
    }
    return true;
}

struct Run
{
    double cpu = 0, wall = 0, processCpu = 0;
};

volatile DWORD g_levelSink = 0;

// One timed run from the start of the sources: the first block is rendered
// before the clock starts (it applies the seeks; streamed sources get time to
// refill). Inside the clock only the first frame of each block is kept.
bool timedRun(const Graph &g, int block, bool streamed, std::vector<float> &blockBuf, float *fingerprint, Run &r)
{
    rewind(g);
    const DWORD bytes = DWORD(block) * kOutputs * sizeof(float);
    if (BASS_ChannelGetData(g.top(), blockBuf.data(), bytes) != bytes)
        return false;
    if (streamed)
        std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const int64_t frames = int64_t(kRenderSeconds) * kRate;
    bool ok = true;
    DWORD levels = 0;
    int sinceMeter = 0, badLevels = 0;
    const double c0 = threadCpuSeconds(), p0 = processCpuSeconds(), w0 = wallSeconds();
    for (int64_t done = 0; done < frames;) {
        const int n = int(std::min<int64_t>(block, frames - done));
        const DWORD want = DWORD(n) * kOutputs * sizeof(float);
        ok &= BASS_ChannelGetData(g.top(), blockBuf.data(), want) == want;
        std::memcpy(fingerprint, blockBuf.data(), kOutputs * sizeof(float));
        fingerprint += kOutputs;
        done += n;
        sinceMeter += n;
        if (sinceMeter >= kMeterFrames) {
            sinceMeter -= kMeterFrames;
            for (HSTREAM s : g.sources) {
                const DWORD v = BASS_Mixer_ChannelGetLevel(s);
                badLevels += v == DWORD(-1);
                levels |= v;
            }
            for (HSTREAM t : g.tracks) {
                const DWORD v = BASS_Mixer_ChannelGetLevel(t);
                badLevels += v == DWORD(-1);
                levels |= v;
            }
        }
    }
    r.cpu = threadCpuSeconds() - c0;
    r.processCpu = processCpuSeconds() - p0;
    r.wall = wallSeconds() - w0;
    g_levelSink = g_levelSink | levels;
    if (badLevels > 0 || levels == 0)
        std::printf("  the meters read nothing (%d failed level reads)\n", badLevels);
    return ok && badLevels == 0 && levels != 0;
}

int64_t blocksPerRun(int block)
{
    return (int64_t(kRenderSeconds) * kRate + block - 1) / block;
}

struct Stats
{
    double median, min, max;
};

Stats factors(std::vector<double> seconds)
{
    std::vector<double> f;
    for (double s : seconds)
        f.push_back(kRenderSeconds / std::max(s, 1e-9));
    std::sort(f.begin(), f.end());
    return {f[f.size() / 2], f.front(), f.back()};
}

const char *goalText(int block, double factor, char *buf, size_t size)
{
    const double goal = block == 256 ? 150.0 : block == 64 ? 100.0 : 0.0;
    if (goal == 0.0)
        return "";
    std::snprintf(buf, size, "  goal >= %.0fx: %s", goal, factor >= goal ? "met" : "NOT met");
    return buf;
}

// Fingerprints of every timed run of every block size, kept apart per case.
struct Fingerprints
{
    std::vector<float> data[std::size(kBlocks)];

    Fingerprints()
    {
        for (size_t i = 0; i < std::size(kBlocks); ++i)
            data[i].assign(size_t(kRuns * blocksPerRun(kBlocks[i]) * kOutputs), 0.0f);
    }
};

bool renderCase(const Graph &g, bool streamed, Fingerprints &fp, std::vector<float> &blockBuf)
{
    for (size_t bi = 0; bi < std::size(kBlocks); ++bi) {
        const int block = kBlocks[bi];
        std::vector<double> cpu, wall, proc;
        for (int r = 0; r < kRuns; ++r) {
            Run run;
            float *dst = fp.data[bi].data() + size_t(r * blocksPerRun(block) * kOutputs);
            if (!timedRun(g, block, streamed, blockBuf, dst, run)) {
                std::printf("  block %4d: the run failed (error %d)\n", block, BASS_ErrorGetCode());
                return false;
            }
            cpu.push_back(run.cpu);
            wall.push_back(run.wall);
            proc.push_back(run.processCpu);
        }
        const Stats c = factors(cpu), w = factors(wall), p = factors(proc);
        std::vector<double> sortedWall = wall;
        std::sort(sortedWall.begin(), sortedWall.end());
        char goal[64];
        std::printf("  block %4d: %6.1fx real time on one core (thread CPU; min %.1fx, max %.1fx), wall %.3f s "
                    "(%.1fx)%s\n",
                    block, c.median, c.min, c.max, sortedWall[sortedWall.size() / 2], w.median,
                    goalText(block, c.median, goal, sizeof goal));
        if (streamed)
            std::printf("              whole process CPU incl. the decoder thread %.1fx (min %.1fx, max %.1fx)\n",
                        p.median, p.min, p.max);
    }
    return true;
}

// Peak and RMS of a render from the start, taken after the timed runs.
void scanOutput(const Graph &g, std::vector<float> &full)
{
    rewind(g);
    if (!renderInto(g, 256, int64_t(kRenderSeconds) * kRate, full.data())) {
        std::printf("  output check: the render came back short\n");
        return;
    }
    double peak = 0, sum = 0;
    for (float x : full) {
        peak = std::max(peak, double(std::fabs(x)));
        sum += double(x) * x;
    }
    std::printf("  output of %d s (scanned after timing): peak %.3f, RMS %.4f\n", kRenderSeconds, peak,
                std::sqrt(sum / double(full.size())));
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

bool makeSources(const std::filesystem::path &dir, const char *stem, int seconds, std::vector<std::string> &files)
{
    files.clear();
    for (int n = 0; n < kSources; ++n) {
        files.push_back(sourcePath(dir, stem, n));
        if (!writeSource(files.back(), n, seconds)) {
            std::fprintf(stderr, "cannot write %s\n", files.back().c_str());
            return false;
        }
    }
    return true;
}

bool endsWith(const std::string &s, const char *tail)
{
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The render goes to the file a second at a time through one buffer, as
// a streaming program writes it: the bench's own memory stays small.
int writeRender(const std::vector<std::string> &files, const std::string &path, int block, float volume)
{
    constexpr int64_t kPiece = kRate; // frames per write
    std::unique_ptr<float[]> piece(new float[size_t(kPiece) * kOutputs]);
    Graph g;
    if (!buildGraph(files, volume, g))
        return 1;
    const bool wav = endsWith(path, ".wav") || endsWith(path, ".WAV");
    SNDFILE *sf = nullptr;
    FILE *raw = nullptr;
    if (wav) {
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = kOutputs;
        info.format = SF_FORMAT_WAVEX | SF_FORMAT_FLOAT;
        sf = sf_open(path.c_str(), SFM_WRITE, &info);
    } else {
        raw = std::fopen(path.c_str(), "wb");
    }
    if (!sf && !raw) {
        freeGraph(g);
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    bool rendered = true, written = true;
    double cpu = 0;
    for (int64_t done = 0; rendered && written && done < int64_t(kSeconds) * kRate; done += kPiece) {
        const int64_t n = std::min<int64_t>(kPiece, int64_t(kSeconds) * kRate - done);
        const double c0 = threadCpuSeconds();
        rendered = renderInto(g, block, n, piece.get());
        cpu += threadCpuSeconds() - c0;
        if (rendered)
            written = sf ? sf_writef_float(sf, piece.get(), n) == n
                         : std::fwrite(piece.get(), sizeof(float) * kOutputs, size_t(n), raw) == size_t(n);
    }
    written &= sf ? sf_close(sf) == 0 : std::fclose(raw) == 0;
    const double decode = g.decodeWall;
    freeGraph(g);
    if (!rendered) {
        std::fprintf(stderr, "the render came back short (error %d)\n", BASS_ErrorGetCode());
        return 1;
    }
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("wrote %s: %d s, %d outputs, %d Hz, block %d, final volume %g; decode %.3f s, render %.3f s CPU\n",
                path.c_str(), kSeconds, kOutputs, kRate, block, double(volume), decode, cpu);
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: bench_audioengine [--dir DIR] [--write FILE [--block N] [--volume V]]\n");
    return 2;
}

} // namespace

// Opening a ten-minute MP3 (made by ffmpeg when it is there): what a GO on
// such a cell waits for, and the length the stream reports.
void measureMp3Open(const std::string &dir)
{
    const std::string mp3 = dir + "/ten.mp3";
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=600 "
                            "-ac 2 -c:a libmp3lame -b:a 128k '" + mp3 + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) {
        std::printf("ten-minute MP3: ffmpeg not available, skipped\n");
        return;
    }
    std::vector<double> ms;
    QWORD length = 0;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        const HSTREAM h = BASS_StreamCreateFile(FALSE, mp3.c_str(), 0, 0, BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        length = BASS_ChannelGetLength(h, BASS_POS_BYTE);
        BASS_StreamFree(h);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("ten-minute MP3: opened in %.2f ms (median of 5, min %.2f, max %.2f; goal < 50 ms), length %llu frames\n",
                ms[2], ms.front(), ms.back(), static_cast<unsigned long long>(length / 8));
}

int main(int argc, char **argv)
{
    std::string dirArg, writePath;
    int writeBlock = 256;
    float writeVolume = 1.0f;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return usage();
        const char *v = argv[++i];
        char *end = nullptr;
        if (a == "--dir") {
            dirArg = v;
        } else if (a == "--write") {
            writePath = v;
        } else if (a == "--block") {
            const long n = std::strtol(v, &end, 10);
            if (*end || n < 1 || n > 1 << 20)
                return usage();
            writeBlock = int(n);
        } else if (a == "--volume") {
            const float x = std::strtof(v, &end);
            if (*end || !(x >= 0.0f && x <= 16.0f))
                return usage();
            writeVolume = x;
        } else {
            return usage();
        }
    }

    const bool ownDir = dirArg.empty();
    const std::filesystem::path dir = ownDir ? std::filesystem::temp_directory_path() / ("orv_bench_audio_" + std::to_string(getpid()))
                                             : std::filesystem::path(dirArg);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    auto cleanup = [&] {
        if (ownDir)
            std::filesystem::remove_all(dir, ec);
    };
    BASS_SetDevice(0);

    std::vector<std::string> files, longFiles;
    if (!makeSources(dir, "src", kSeconds, files)) {
        cleanup();
        return 1;
    }
    if (!writePath.empty()) {
        const int rc = writeRender(files, writePath, writeBlock, writeVolume);
        cleanup();
        return rc;
    }
    const std::string latencyFile = (dir / "cue60.wav").string();
    if (!makeSources(dir, "long", kLongSeconds, longFiles) || !writeSource(latencyFile, 0, 60)) {
        cleanup();
        return 1;
    }

    // Buffers of the bench itself, made before the memory is measured.
    std::vector<float> blockBuf(size_t(1024) * kOutputs, 0.0f);
    std::vector<float> full(size_t(kRenderSeconds) * kRate * kOutputs, 0.0f);
    Fingerprints wholeFp, streamedFp;

    std::printf("graph: %d stereo %d Hz 16-bit WAV sources, 8 per track, into %d stereo tracks with 8 biquad bands "
                "each, into one %d-output mixer; meters of all sources and tracks read every %d ms of audio\n",
                kSources, kRate, kTracks, kOutputs, 1000 * kMeterFrames / kRate);
    std::printf("timed: %d s of audio per run, %d runs per block size, median (min, max); goals: >= 150x at 256-frame "
                "blocks, >= 100x at 64, memory beyond decoded audio < 64 MB\n\n",
                kRenderSeconds, kRuns);

    bool ok = true;
    const double rssBefore = peakRssMb();
    Graph g;
    if (!buildGraph(files, 1.0f, g)) {
        cleanup();
        return 1;
    }
    const double rssOpened = peakRssMb();
    std::printf("sources of %d s, decoded whole when opened (files in the page cache)\n", kSeconds);
    std::printf("  decode: opening and decoding all sources %.3f s wall, %.3f s CPU (%.0fx real time)\n", g.decodeWall,
                g.decodeCpu, kSources * kSeconds / std::max(g.decodeWall, 1e-9));
    ok &= renderCase(g, false, wholeFp, blockBuf);
    const double rssAfter = peakRssMb();
    scanOutput(g, full);
    std::printf("  peak memory: %.1f MB before, %.1f MB after opening, %.1f MB after rendering; decoded audio %.1f MB,\n"
                "    beyond it %.1f MB (goal < 64 MB: %s)\n",
                rssBefore, rssOpened, rssAfter, decodedMb(kSeconds), rssAfter - decodedMb(kSeconds) - rssBefore,
                rssAfter - decodedMb(kSeconds) - rssBefore < 64.0 ? "met" : "NOT met");
    freeGraph(g);
    settle();

    const double heldBefore = currentRssMb();
    if (!buildGraph(longFiles, 1.0f, g)) {
        cleanup();
        return 1;
    }
    std::printf("\nsources of %d s, streamed by the decoder thread\n", kLongSeconds);
    std::printf("  open: %.3f s wall, %.3f s CPU\n", g.decodeWall, g.decodeCpu);
    ok &= renderCase(g, true, streamedFp, blockBuf);
    malloc_trim(0);
    const double heldAfter = currentRssMb();
    size_t differing = 0, total = 0;
    for (size_t i = 0; i < std::size(kBlocks); ++i) {
        for (size_t k = 0; k < wholeFp.data[i].size(); k += kOutputs) {
            ++total;
            differing += std::memcmp(&wholeFp.data[i][k], &streamedFp.data[i][k], kOutputs * sizeof(float)) != 0;
        }
    }
    if (differing == 0) {
        std::printf("  output: the same as with the sources decoded whole (all %zu timed blocks)\n", total);
    } else {
        std::printf("  output: DIFFERS from the sources decoded whole in %zu of %zu timed blocks\n", differing, total);
        ok = false;
    }
    std::printf("  memory held by the streamed graph, read-ahead buffers included: %.1f MB\n", heldAfter - heldBefore);
    freeGraph(g);

    std::printf("\n");
    measureLatency(files[0], 0.0, "short file (decoded whole):");
    measureLatency(files[0], 2.5, "short file, in point 2.5 s:");
    AudioEngine::FileDecoder::setPredecodeLimitSeconds(1.0);
    measureLatency(latencyFile, 0.0, "long file (ring), at 0:");
    measureLatency(latencyFile, 42.0, "long file (ring), in point 42 s:");
    measureMp3Open(dir.string());
    cleanup();
    return ok ? 0 : 1;
}
