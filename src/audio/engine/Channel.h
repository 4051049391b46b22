#pragma once

// A node of the mixing graph: file stream, dummy stream, mixer or the output
// stage of a device. Holds what every channel has: volume with slides, syncs,
// the DSP/effect chain, the level meter and the command queue through which
// caller threads change what the mixing thread owns.
//
// Ownership: reference counted (the handle table holds one reference, every
// mixer link one more); deletion goes through the Reclaimer. Fields marked
// "mixing thread" are touched only by the thread that currently holds the
// channel (tryAcquire), which is the only thread that renders it.

#include "audio/engine/AudioLibrary.h"
#include "audio/engine/CommandQueue.h"

#include <atomic>
#include <cstdint>

namespace AudioEngine {

class BiquadEffect;
class MixerLink;

constexpr int kMaxBlock = 1024;
constexpr int kMaxChannels = 32;

struct ChannelCommand
{
    enum Type : uint8_t { SetVolume, SlideVolume, SetPosition, Stop, AddLink };
    Type type;
    float value;
    uint32_t timeMs;
    uint32_t mode;
    uint32_t seq;
    int64_t frame;
    MixerLink *link;
};

class Channel
{
public:
    enum Kind { FileKind = 1, MixerKind = 2, DummyKind = 3, OutputKind = 4 };

    Channel(Kind kind, int rate, int chans, DWORD flags, int device);
    virtual ~Channel();
    Channel(const Channel &) = delete;
    Channel &operator=(const Channel &) = delete;

    Kind kind() const { return m_kind; }
    int rate() const { return m_rate; }
    int chans() const { return m_chans; }
    DWORD flags() const { return m_flags; }
    int device() const { return m_device; }
    bool isDecode() const { return (m_flags & BASS_STREAM_DECODE) != 0; }
    int bytesPerFrame() const { return m_chans * ((m_flags & BASS_SAMPLE_FLOAT) ? 4 : 2); }
    DWORD handle() const { return m_handle; }
    void setHandle(DWORD h) { m_handle = h; }
    virtual int64_t lengthFrames() const { return -1; }
    virtual const char *fileName() const { return nullptr; }
    virtual int originalBits() const { return 0; }

    // Reference count (caller threads under the API mutex).
    void ref() { ++m_refs; }
    bool unref() { return --m_refs == 0; }
    std::atomic<bool> freed{false};

    // The one thread that renders the channel holds it.
    bool tryAcquire() { return !m_busy.exchange(true, std::memory_order_acquire); }
    void release() { m_busy.store(false, std::memory_order_release); }
    // Caller threads: waits (bounded) until no mixing thread is inside.
    void waitIdle() const;

    // The link through which a mixer renders this channel, null when none.
    std::atomic<MixerLink *> activeLink{nullptr};

    // Lock-free requests from any thread.
    bool postSetVolume(float v);
    bool postSlideVolume(float v, DWORD ms);
    bool postPosition(int64_t frame, DWORD mode);
    bool postStop();
    bool postAddLink(MixerLink *link);
    float volume() const;
    bool sliding() const;
    int64_t position() const;
    bool stopped() const;   // stopped or ended (as last requested/seen)
    bool stalled() const { return m_pubStalled.load(std::memory_order_relaxed); }
    // Mixing time as a percentage of the audio's duration (mixers only).
    float cpu() const;
    std::atomic<int> lockCount{0};

    HSYNC addSync(DWORD type, int64_t frame, SYNCPROC *proc, void *user);
    bool removeSync(HSYNC sync);
    DWORD addDsp(DSPPROC *proc, void *user, int priority);
    bool addFx(HFX handle, BiquadEffect *fx, int priority);
    // Removes a DSP or effect slot; the effect (if any) is handed back.
    bool removeChainEntry(DWORD handle, BiquadEffect **fx);
    // Effects still on the channel (for its destruction).
    int takeEffects(BiquadEffect **out, HFX *handles, int max);

    // Peak level of the last 20 ms: left low word, right high word.
    DWORD level() const;

    // Mixing thread. Renders frames (<= kMaxBlock) into out (zero-filled past
    // the data) and the per-sample volume into gains(); returns data frames.
    int render(float *out, int frames);
    // The rendered frames: out, or the decoded buffer itself when nothing
    // had to change them.
    const float *data() const { return m_data; }
    const float *gains() const { return m_gains; }
    bool gainsConstant() const { return m_gainsConstant; }
    void drainCommands();
    void meterSilence(int frames);
    bool running() const { return m_run == Running; }
    // The mixer that takes this channel's data reads it anyway: it measures
    // the peaks on the way and hands them over (storePeaks), instead of the
    // channel reading its data a second time. Set before render.
    void setMeterDeferred(bool deferred) { m_meterDeferred = deferred; }
    // The mixer reads 16-bit samples as they are, scaled in its own pass:
    // a render that can hand out a whole 16-bit file in place leaves data()
    // null, shortData() set (s / 32768 each), constant gains and its peaks
    // to the caller. Set with setMeterDeferred, before render.
    void setShortsWanted(bool wanted) { m_shortsWanted = wanted; }
    const int16_t *shortData() const { return m_shorts; }
    // Whether the last render left its peaks to the caller.
    bool meterPending() const { return m_meterPending; }
    void storePeaks(float left, float right, int frames);
    void meter(const float *data, int frames);
    // Whether the last render left exact silence with nothing done for it (a
    // mixer asleep): the caller may skip reading it.
    bool silentBlock() const { return m_silentBlock; }

protected:
    enum RunState { Running, Stopped, Ended };
    // Produces up to frames frames at m_pos; advances m_pos; sets m_atEnd
    // when nothing more will come.
    virtual int produce(float *out, int frames) = 0;
    virtual void seekFrame(int64_t frame, DWORD mode) { m_pos = frame; (void)mode; }
    // Frames at m_pos readable in place (a whole decoded file, or read-ahead
    // data in one piece), else null. The caller advances m_pos past them.
    virtual const float *peek(int frames) { (void)frames; return nullptr; }
    // The same as 16-bit samples, for a file kept so; else null.
    virtual const int16_t *peekShorts(int frames) { (void)frames; return nullptr; }
    virtual void applyLink(MixerLink *link) { (void)link; }
    virtual bool measuresCpu() const { return false; }
    // Destruction: pops every queued command, handing queued links to applyLink.
    void discardCommands();

    int64_t m_pos = 0;
    bool m_atEnd = false;
    // Whether what peek hands out lies in memory read in order, worth
    // fetching ahead (false when peek converts into a buffer of its own).
    bool m_peekSequential = true;
    RunState m_run = Running;
    bool m_stalled = false;
    // A mixer's produce clears it when a source delivered sound this render.
    bool m_inputSilent = false;

private:
    uint32_t claimChainSlot(int priority, DSPPROC *proc, void *user, BiquadEffect *fx, uint32_t handle);

    struct SyncSlot
    {
        std::atomic<uint32_t> handle{0}; // 0 free, 1 being written
        DWORD type = 0;
        int64_t frame = 0;
        SYNCPROC *proc = nullptr;
        void *user = nullptr;
    };
    struct ChainSlot
    {
        std::atomic<uint32_t> handle{0};
        int priority = 0;
        uint64_t order = 0;
        DSPPROC *proc = nullptr;
        void *user = nullptr;
        BiquadEffect *fx = nullptr;
    };
    static constexpr int kSyncs = 32;
    static constexpr int kChain = 32;
    static constexpr int kMeter = 16;

    bool push(ChannelCommand &cmd);
    void apply(const ChannelCommand &cmd);
    void refreshSyncs();
    void refreshChain();
    void fillGains(int offset, int count);
    bool firePos();
    void fireType(DWORD type, DWORD data);
    void applyChain(float *out, int frames);
    void publish();

    Kind m_kind;
    int m_rate;
    int m_chans;
    DWORD m_flags;
    int m_device;
    DWORD m_handle = 0;
    int m_refs = 1;
    std::atomic<bool> m_busy{false};

    CommandQueue<ChannelCommand, 128> m_queue;
    std::atomic<uint32_t> m_cmdSeq{0};
    std::atomic<uint32_t> m_appliedSeq{0};
    std::atomic<uint32_t> m_lastSetSeq{0};
    std::atomic<float> m_latestSet{1.0f};
    std::atomic<float> m_apiVolume{1.0f};
    std::atomic<int> m_apiSliding{0};
    std::atomic<uint32_t> m_posSeq{0};
    std::atomic<int64_t> m_apiPos{0};
    std::atomic<uint32_t> m_stopSeq{0};

    SyncSlot m_syncs[kSyncs];
    std::atomic<uint32_t> m_syncVersion{0};
    ChainSlot m_chain[kChain];
    std::atomic<uint32_t> m_chainVersion{0};
    std::atomic<uint64_t> m_chainOrder{0};

    struct MeterEntry
    {
        std::atomic<uint32_t> frames{0};
        std::atomic<uint32_t> peaks{0};
        std::atomic<int64_t> stampMs{0};
    };
    MeterEntry m_meter[kMeter];
    std::atomic<uint32_t> m_meterCount{0};

    // Published by the mixing thread.
    std::atomic<int64_t> m_pubPos{0};
    std::atomic<float> m_pubVolume{1.0f};
    std::atomic<bool> m_pubSliding{false};
    std::atomic<int> m_pubRun{Running};
    std::atomic<bool> m_pubStalled{false};
    std::atomic<float> m_pubCpu{0.0f}; // in processor ticks

    // Mixing thread.
    float m_vol = 1.0f;
    bool m_sliding = false;
    float m_slideFrom = 0, m_slideTo = 0;
    int64_t m_slideLen = 0, m_slidePos = 0;
    float m_gains[kMaxBlock];
    bool m_gainsConstant = true;
    const float *m_data = nullptr;
    uint32_t m_seenSyncVersion = 0xFFFFFFFFu;
    int m_posSyncs[kSyncs];
    int m_posSyncCount = 0;
    uint32_t m_seenChainVersion = 0xFFFFFFFFu;
    int m_chainOrderIdx[kChain];
    uint32_t m_chainHandles[kChain];
    int m_chainCount = 0;
    double m_cpuAvg = 0;
    bool m_meterDeferred = false;
    bool m_meterPending = false;
    bool m_shortsWanted = false;
    const int16_t *m_shorts = nullptr;
    bool m_silentBlock = false;
    // Frames a mixer's chain has stayed quiet with no source.
    int64_t m_quietFrames = 0;
};

} // namespace AudioEngine
