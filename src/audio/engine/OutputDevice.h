#pragma once

// One open output: a PortAudio stream or a JACK client whose callback renders
// the device's output stage, or the null output, a clock thread that consumes
// the mix in 256-frame blocks at real-time pace without hardware (and sleeps
// while the graph rests, until a caller changes it).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace AudioEngine {

class MixerStream;
struct JackGlue;

class OutputDevice
{
public:
    struct Info
    {
        std::string name;
        std::string driver;
        int paIndex = -1;   // a PortAudio output, or -1
        int chans = 2;
        double defaultRate = 48000;
        bool isDefault = false;
        // A JACK server's output: our own client feeds the playback ports of
        // the client called name.
        bool jack = false;
        bool isNull() const { return paIndex < 0 && !jack; }
    };
    static constexpr const char *kJackDriverName = "JACK Audio Connection Kit";
    static constexpr int kNullBlock = 256;
    static constexpr int kMaxChans = 32;

    // The running JACK server's outputs (none when no server runs).
    static std::vector<Info> jackOutputs();
    // libjack prints every failed connection (retried every few seconds
    // while a server is lost); the engine reports what matters itself.
    static void silenceJack();

    OutputDevice(int number, const Info &info);
    ~OutputDevice();
    OutputDevice(const OutputDevice &) = delete;
    OutputDevice &operator=(const OutputDevice &) = delete;

    // Caller thread. error: BASS error code on failure.
    bool open(int rate, bool exactRate, int *error);
    // Stops the output; returns at once even when its server went away.
    void close();

    int number() const { return m_number; }
    const Info &info() const { return m_info; }
    int rate() const { return m_rate; }
    int chans() const { return m_info.chans; }
    // Channels the stream carries: those the device's patches use, at most
    // chans(). Caller threads, under the library's lock: grows the stream
    // (reopening it) to carry at least wanted channels.
    int openChans() const { return m_openChans.load(); }
    bool ensureChannels(int wanted);
    int latencyMs() const { return m_latencyMs; }
    MixerStream *output() const { return m_output; }
    // Applies the global stream volume and clips to [-1, 1] in place.
    static void finishOutput(float *out, size_t samples, float volume);
    // False once the output stopped by itself (device or server gone).
    // Caller threads ask PortAudio; mixing threads see the last known state.
    bool alive(bool mayQuery) const;
    // Blocks rendered through the mixing graph; blocks of a resting graph
    // (nothing playing, nothing changed) are not.
    uint64_t graphRenders() const { return m_graphRenders.load(std::memory_order_relaxed); }

private:
    friend struct JackGlue;
    static int paCallback(const void *input, void *output, unsigned long frames, const void *timeInfo,
                          unsigned long statusFlags, void *user);
    void renderInto(float *out, unsigned long frames, int outChans);
    bool startStream(int *error);
    bool openJack(int rate, bool exactRate, int *error);
    bool addJackPorts(int count);
    void nullLoop();
    // Rendering thread: the graph rested through the last blocks and has not
    // changed since (a block now renders silence without visiting it).
    bool resting(uint64_t version) const;
    bool resting() const;

    int m_number;
    Info m_info;
    int m_rate = 0;
    int m_latencyMs = 0;
    MixerStream *m_output = nullptr;
    void *m_stream = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::atomic<bool> m_lost{false};
    std::atomic<uint64_t> m_callbacks{0};
    std::atomic<uint64_t> m_graphRenders{0};
    // Blocks rendered in a row with nothing in the graph doing anything, the
    // graph unchanged since m_restingVersion (the rendering thread's own).
    // Enough of them that every meter's window holds their silence.
    static constexpr int kRestingBlocksBeforeSkip = 32;
    int m_restingBlocks = 0;
    uint64_t m_restingVersion = 0;
    std::atomic<int> m_openChans{0};
    std::unique_ptr<float[]> m_scratch;
    void *m_jackClient = nullptr;
    std::array<void *, kMaxChans> m_jackPorts{};
    std::unique_ptr<float[]> m_interleaved;
};

} // namespace AudioEngine
