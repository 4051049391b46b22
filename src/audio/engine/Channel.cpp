/*
 * Carries a channel's volume, position, stop and link requests from caller threads to the mixing
 * thread and turns the channel's audio into metered blocks. Callers push numbered commands; render
 * drains them at the start of a block and after callbacks, produces frames in steps cut at sync
 * positions and slide ends, runs the effect chain and publishes the new state. Until m_appliedSeq
 * reaches a request's number, the volume, position and stop getters answer from the request
 * instead. Sync and chain slots are claimed and freed through atomic handles, and version counters
 * tell the mixing thread to rebuild its lists.
 */
#include "audio/engine/Channel.h"

#include "audio/engine/Biquad.h"
#include "audio/engine/BiquadEffect.h"
#include "audio/engine/ThreadContext.h"

#include <algorithm>
#include <immintrin.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <thread>

namespace AudioEngine {

namespace {
std::atomic<uint32_t> g_subHandleCounter{1};

// A mixer with no source sleeps once its chain's output stayed below a
// 24-bit step for this long (tails with gaps, such as echoes, included):
// seven time constants of the longest compressor release (5 s), so the
// chain sleeps released and wakes as it would have after a long silence.
constexpr float kQuietLevel = 1.0f / 16777216.0f;
constexpr int64_t kQuietHoldMs = 40000;

int64_t coarseMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Compares sequence numbers across wraparound by the sign of their difference: 0xFFFFFFFF comes
// before 0, because the subtraction gives -1. This holds while the two are less than 2^31 apart.
bool before(uint32_t a, uint32_t b) { return int32_t(a - b) < 0; }

// The clock read once per outermost render of a mixing thread, for the
// meter stamps of every channel that render reaches.
thread_local int64_t t_renderMs = 0;

// Nested renders leave the stamp alone, so a mixer and the sources it pulls share one reading.
// Zero outside a render makes the meter writers read the clock themselves.
struct RenderClock
{
    explicit RenderClock(bool outermost) : outer(outermost)
    {
        if (outer)
            t_renderMs = coarseMs();
    }
    ~RenderClock()
    {
        if (outer)
            t_renderMs = 0;
    }
    const bool outer;
};

// The CPU meters count processor ticks (cheap to read, the same count on
// every core). Their length comes from the clock, read once per block by
// the outermost timed render of a thread, against the ticks since its first.
std::atomic<double> g_secondsPerTick{0.0};
thread_local int t_timedDepth = 0;
thread_local uint64_t t_firstTicks = 0;
thread_local timespec t_firstClock{};

void measureTicks(uint64_t ticks)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The first call, or a count that has not passed the first one, only sets the base. Measuring
    // from a fixed base rather than from block to block spreads the jitter of a single reading
    // over an ever longer span.
    if (t_firstTicks == 0 || ticks <= t_firstTicks) {
        t_firstTicks = ticks;
        t_firstClock = now;
        return;
    }
    const double seconds = double(now.tv_sec - t_firstClock.tv_sec) + double(now.tv_nsec - t_firstClock.tv_nsec) * 1e-9;
    if (seconds > 0)
        g_secondsPerTick.store(seconds / double(ticks - t_firstTicks), std::memory_order_relaxed);
}

struct CpuTimer
{
    explicit CpuTimer(bool timed) : on(timed)
    {
        if (!on)
            return;
        start = __rdtsc();
        if (t_timedDepth++ == 0)
            measureTicks(start);
    }
    ~CpuTimer()
    {
        if (on)
            --t_timedDepth;
    }
    uint64_t ticks() const { return __rdtsc() - start; }
    const bool on;
    uint64_t start = 0;
};
}

float Channel::cpu() const
{
    // m_pubCpu holds ticks per second of audio times 100, so seconds per tick turn it into a
    // percentage. A block of 480 frames at 48000 Hz lasts 0.01 s; a steady 300000 ticks per block
    // give 3e9, and at 1/3e9 s per tick that is 1 percent. The result is 0 until a tick length has
    // been measured.
    return float(double(m_pubCpu.load(std::memory_order_relaxed)) * g_secondsPerTick.load(std::memory_order_relaxed));
}

Channel::Channel(Kind kind, int rate, int chans, DWORD flags, int device)
    : m_kind(kind), m_rate(rate), m_chans(chans), m_flags(flags), m_device(device)
{
    std::fill(std::begin(m_gains), std::end(m_gains), 1.0f);
}

Channel::~Channel() = default;

// Polls m_busy every 50 microseconds for up to 500 ms, then returns even if it is still set. A
// mixing thread does not wait at all, so a callback may remove entries without holding up its own
// block.
void Channel::waitIdle() const
{
    if (ThreadContext::isMixing())
        return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (m_busy.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// The command keeps its number through the retries. A mixing thread gets a single attempt, since
// sleeping there would hold up the sound.
bool Channel::push(ChannelCommand &cmd)
{
    cmd.seq = m_cmdSeq.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (m_queue.push(cmd))
        return true;
    if (!ThreadContext::isMixing()) {
        // A caller thread may wait a little for the mixing thread to drain.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        while (std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (m_queue.push(cmd))
                return true;
        }
    }
    return false;
}

bool Channel::postSetVolume(float v)
{
    m_apiVolume.store(v);
    m_apiSliding.store(0);
    // This stores the value and then reads m_appliedSeq, while apply stores m_appliedSeq and then
    // reads m_latestSet. With seq_cst on both sides, either the pending command picks up this
    // value or this call sees it applied and queues another. Comparing with m_cmdSeq keeps
    // requests in order: after set 5 and slide 6, a new set is queued as 7 instead of merging into
    // 5.
    m_latestSet.store(v, std::memory_order_seq_cst);
    const uint32_t last = m_lastSetSeq.load(std::memory_order_seq_cst);
    if (last != 0 && last == m_cmdSeq.load(std::memory_order_seq_cst)
        && before(m_appliedSeq.load(std::memory_order_seq_cst), last))
        return true; // the pending set will read the newest value
    ChannelCommand c{ChannelCommand::SetVolume, v, 0, 0, 0, 0, nullptr};
    if (!push(c))
        return false;
    m_lastSetSeq.store(c.seq, std::memory_order_seq_cst);
    return true;
}

bool Channel::postSlideVolume(float v, DWORD ms)
{
    // While the slide waits in the queue, volume() answers with the level it starts from, not with
    // its target.
    m_apiVolume.store(volume());
    m_apiSliding.store(ms > 0 ? 1 : 0);
    ChannelCommand c{ChannelCommand::SlideVolume, v, ms, 0, 0, 0, nullptr};
    return push(c);
}

bool Channel::postPosition(int64_t frame, DWORD mode)
{
    m_apiPos.store(frame);
    ChannelCommand c{ChannelCommand::SetPosition, 0, 0, mode, 0, frame, nullptr};
    if (!push(c))
        return false;
    // Set only after a successful push, so position() and stopped() do not count a refused seek as
    // pending.
    m_posSeq.store(c.seq);
    return true;
}

bool Channel::postStop()
{
    ChannelCommand c{ChannelCommand::Stop, 0, 0, 0, 0, 0, nullptr};
    if (!push(c))
        return false;
    m_stopSeq.store(c.seq);
    return true;
}

bool Channel::postAddLink(MixerLink *link)
{
    ChannelCommand c{ChannelCommand::AddLink, 0, 0, 0, 0, 0, link};
    return push(c);
}

float Channel::volume() const
{
    if (before(m_appliedSeq.load(), m_cmdSeq.load()))
        return m_apiVolume.load();
    return m_pubVolume.load();
}

bool Channel::sliding() const
{
    if (before(m_appliedSeq.load(), m_cmdSeq.load()))
        return m_apiSliding.load() != 0;
    return m_pubSliding.load();
}

int64_t Channel::position() const
{
    const uint32_t p = m_posSeq.load();
    if (p != 0 && before(m_appliedSeq.load(), p))
        return m_apiPos.load();
    return m_pubPos.load();
}

bool Channel::stopped() const
{
    const uint32_t applied = m_appliedSeq.load();
    const uint32_t s = m_stopSeq.load(), p = m_posSeq.load();
    const bool stopPending = s != 0 && before(applied, s);
    const bool posPending = p != 0 && before(applied, p);
    // The later of two pending requests decides. With 4 applied, stop 5 and seek 6 mean running,
    // because a seek restarts the channel; seek 6 and stop 7 mean stopped.
    if (stopPending && (!posPending || before(p, s)))
        return true;
    if (posPending)
        return false;
    return m_pubRun.load() != Running;
}

HSYNC Channel::addSync(DWORD type, int64_t frame, SYNCPROC *proc, void *user)
{
    for (int i = 0; i < kSyncs; ++i) {
        // A handle of 0 marks a free slot, 1 a slot being filled, and anything higher a live one.
        // The exchange from 0 to 1 gives one thread the slot, and the mixing thread ignores it
        // until the final handle is stored with release order after the fields.
        uint32_t expected = 0;
        if (!m_syncs[i].handle.compare_exchange_strong(expected, 1))
            continue;
        SyncSlot &s = m_syncs[i];
        s.type = type;
        s.frame = frame;
        s.proc = proc;
        s.user = user;
        // The low 5 bits hold the slot index, so kSyncs must not exceed 32. The top bit keeps the
        // handle above 1 whatever the counter holds: counter 1 and slot 3 give 0x80000023.
        const uint32_t h = ((g_subHandleCounter.fetch_add(1) & 0x3FFFFFFu) << 5 | uint32_t(i)) | 0x80000000u;
        s.handle.store(h, std::memory_order_release);
        m_syncVersion.fetch_add(1, std::memory_order_release);
        return h;
    }
    return 0;
}

bool Channel::removeSync(HSYNC sync)
{
    if (sync < 2)
        return false;
    // The slot comes from the low 5 bits, but the whole handle has to match, so an old handle
    // cannot remove a newer sync that took over the slot.
    SyncSlot &s = m_syncs[sync & 31u];
    uint32_t expected = sync;
    if (!s.handle.compare_exchange_strong(expected, 0))
        return false;
    m_syncVersion.fetch_add(1, std::memory_order_release);
    // A callback that read the handle before it was cleared may still be running; the wait gives
    // it time to finish before the caller lets go of its user data.
    waitIdle();
    return true;
}

// Claims a free slot of the DSP/effect chain. A DSP gets a handle made from
// its slot; an effect comes with its own. Returns the handle, 0 when full.
uint32_t Channel::claimChainSlot(int priority, DSPPROC *proc, void *user, BiquadEffect *fx, uint32_t handle)
{
    for (int i = 0; i < kChain; ++i) {
        uint32_t expected = 0;
        if (!m_chain[i].handle.compare_exchange_strong(expected, 1))
            continue;
        ChainSlot &s = m_chain[i];
        s.priority = priority;
        // Breaks ties between equal priorities, since slot indexes are reused and say nothing
        // about age.
        s.order = m_chainOrder.fetch_add(1);
        s.proc = proc;
        s.user = user;
        s.fx = fx;
        const uint32_t h = handle ? handle
                                  : (((g_subHandleCounter.fetch_add(1) & 0x3FFFFFFu) << 5 | uint32_t(i)) | 0x80000000u);
        s.handle.store(h, std::memory_order_release);
        m_chainVersion.fetch_add(1, std::memory_order_release);
        return h;
    }
    return 0;
}

DWORD Channel::addDsp(DSPPROC *proc, void *user, int priority)
{
    return claimChainSlot(priority, proc, user, nullptr, 0);
}

bool Channel::addFx(HFX handle, BiquadEffect *fx, int priority)
{
    return claimChainSlot(priority, nullptr, nullptr, fx, handle) != 0;
}

bool Channel::removeChainEntry(DWORD handle, BiquadEffect **fx)
{
    if (handle < 2)
        return false;
    // An effect's handle does not contain its slot index, so the whole chain is searched.
    for (ChainSlot &s : m_chain) {
        uint32_t expected = handle;
        if (s.handle.load() != handle)
            continue;
        // Read before the slot is freed: once the handle is 0, another thread may claim the slot
        // and overwrite fx.
        BiquadEffect *e = s.fx;
        if (!s.handle.compare_exchange_strong(expected, 0))
            return false;
        m_chainVersion.fetch_add(1, std::memory_order_release);
        waitIdle();
        if (fx)
            *fx = e;
        return true;
    }
    return false;
}

// Empties the slots of up to max effects and leaves DSP entries in place. It neither bumps
// m_chainVersion nor waits for a running render; applyChain skips the emptied slots because it
// checks their handles again. A caller that frees the effects must first make sure no render is
// using them.
int Channel::takeEffects(BiquadEffect **out, HFX *handles, int max)
{
    int n = 0;
    for (ChainSlot &s : m_chain) {
        const uint32_t h = s.handle.load();
        if (h > 1 && s.fx && n < max) {
            out[n] = s.fx;
            handles[n] = h;
            ++n;
            s.handle.store(0);
        }
    }
    return n;
}

// Walks the meter ring from the newest entry back until it covers m_rate / 50 frames, which is 20
// ms: 960 frames at 48000 Hz, or two blocks of 480. An entry older than 500 ms ends the walk, so a
// channel no longer rendered drops to 0. Left is the low word and right the high one, with 32768
// as full scale.
DWORD Channel::level() const
{
    const uint32_t count = m_meterCount.load(std::memory_order_acquire);
    const int64_t now = coarseMs();
    const uint32_t window = uint32_t(std::max(1, m_rate / 50));
    uint32_t sum = 0, left = 0, right = 0;
    for (uint32_t k = 0; k < uint32_t(kMeter) && k < count; ++k) {
        const MeterEntry &e = m_meter[(count - 1 - k) % kMeter];
        if (now - e.stampMs.load(std::memory_order_relaxed) > 500)
            break;
        const uint32_t p = e.peaks.load(std::memory_order_relaxed);
        left = std::max(left, p & 0xFFFFu);
        right = std::max(right, p >> 16);
        sum += e.frames.load(std::memory_order_relaxed);
        if (sum >= window)
            break;
    }
    return left | (right << 16);
}

void Channel::meter(const float *data, int frames)
{
    float l = 0, r = 0;
    auto peakOf = [](const float *p, int n, int stride) {
        float m = 0;
        for (int i = 0; i < n; ++i)
            m = std::max(m, std::fabs(p[i * stride]));
        return m;
    };
    // Odd counts above 2 take the scalar path, because their channels change lanes between frames:
    // with 3 channels, channel 0 sits at index 0 and then at index 3.
    if (m_chans <= 2 || m_chans % 2 == 0) {
        // Four floats at a time: lanes 0 and 2 hold the left (or mono)
        // channel, lanes 1 and 3 the right one; with an even count of
        // channels, the even ones and the odd ones.
        const int total = frames * m_chans;
        // Negative zero has only the sign bit set, so the andnot below clears the sign and yields
        // absolute values.
        const __m128 signMask = _mm_set1_ps(-0.0f);
        __m128 acc = _mm_setzero_ps();
        int i = 0;
        for (; i + 4 <= total; i += 4)
            acc = _mm_max_ps(acc, _mm_andnot_ps(signMask, _mm_loadu_ps(data + i)));
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, acc);
        if (m_chans == 1) {
            l = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
            l = std::max(l, peakOf(data + i, total - i, 1));
            r = l;
        } else {
            l = std::max(lanes[0], lanes[2]);
            r = std::max(lanes[1], lanes[3]);
            // The total is even here and i is a multiple of 4, so either nothing or one left/right
            // pair remains.
            for (; i + 1 < total; i += 2) {
                l = std::max(l, std::fabs(data[i]));
                r = std::max(r, std::fabs(data[i + 1]));
            }
        }
    } else {
        for (int f = 0; f < frames; ++f) {
            const float *p = data + f * m_chans;
            for (int c = 0; c < m_chans; c += 2)
                l = std::max(l, std::fabs(p[c]));
            for (int c = 1; c < m_chans; c += 2)
                r = std::max(r, std::fabs(p[c]));
        }
    }
    storePeaks(l, r, frames);
}

void Channel::storePeaks(float l, float r, int frames)
{
    // Clips at full scale and rounds: 0.5 becomes 16384, and 1.0 or more becomes 32768, which
    // still fits the 16 bits given to each side.
    auto word = [](float v) { return uint32_t(std::min(1.0f, v) * 32768.0f + 0.5f); };
    const uint32_t i = m_meterCount.load(std::memory_order_relaxed);
    MeterEntry &e = m_meter[i % kMeter];
    e.frames.store(uint32_t(frames), std::memory_order_relaxed);
    e.peaks.store(word(l) | (word(r) << 16), std::memory_order_relaxed);
    e.stampMs.store(t_renderMs ? t_renderMs : coarseMs(), std::memory_order_relaxed);
    // The release store comes after the fields, so a reader that sees the new count also sees the
    // entry. The count is loaded and stored separately, which requires a single writing thread.
    m_meterCount.store(i + 1, std::memory_order_release);
    m_meterPending = false;
}

// Silent blocks need an entry too: without one, level() would go on reporting the last loud peaks
// until they were 500 ms old.
void Channel::meterSilence(int frames)
{
    const uint32_t i = m_meterCount.load(std::memory_order_relaxed);
    MeterEntry &e = m_meter[i % kMeter];
    e.frames.store(uint32_t(frames), std::memory_order_relaxed);
    e.peaks.store(0, std::memory_order_relaxed);
    e.stampMs.store(t_renderMs ? t_renderMs : coarseMs(), std::memory_order_relaxed);
    m_meterCount.store(i + 1, std::memory_order_release);
}

void Channel::apply(const ChannelCommand &cmd)
{
    uint32_t applied = m_appliedSeq.load(std::memory_order_relaxed);
    if (before(applied, cmd.seq))
        m_appliedSeq.store(cmd.seq, std::memory_order_seq_cst);
    switch (cmd.type) {
    case ChannelCommand::SetVolume:
        // Only the newest set takes m_latestSet, which later merged calls may have changed. An
        // older one, such as set 5 when set 7 is already recorded, keeps the value it was queued
        // with.
        m_vol = cmd.seq == m_lastSetSeq.load(std::memory_order_seq_cst) ? m_latestSet.load(std::memory_order_seq_cst)
                                                                         : cmd.value;
        m_sliding = false;
        break;
    case ChannelCommand::SlideVolume: {
        // Slide length in frames: 250 ms at 48000 Hz is 12000. A length that comes to 0 sets the
        // volume at once and still fires the slide sync, published first so the callback reads the
        // final volume.
        const int64_t frames = std::llround(double(cmd.timeMs) * m_rate / 1000.0);
        if (frames <= 0) {
            m_vol = cmd.value;
            m_sliding = false;
            publish();
            fireType(BASS_SYNC_SLIDE, BASS_ATTRIB_VOL);
        } else {
            m_slideFrom = m_vol;
            m_slideTo = cmd.value;
            m_slideLen = frames;
            m_slidePos = 0;
            m_sliding = true;
        }
        break;
    }
    case ChannelCommand::SetPosition:
        // A seek also restarts a stopped or ended channel. The flags are reset before seekFrame,
        // so whatever it sets itself stands.
        m_atEnd = false;
        m_run = Running;
        seekFrame(cmd.frame, cmd.mode);
        break;
    case ChannelCommand::Stop:
        m_run = Stopped;
        break;
    case ChannelCommand::AddLink:
        applyLink(cmd.link);
        break;
    }
}

void Channel::drainCommands()
{
    // While the channel is locked, commands stay queued, so requests posted under the lock can
    // take effect together in one later drain.
    if (lockCount.load(std::memory_order_acquire) > 0)
        return;
    ChannelCommand cmd;
    int guard = 0;
    // The limit keeps a caller that posts without pause from holding up the block; what is left
    // waits for the next drain.
    while (guard++ < 1024 && m_queue.pop(cmd))
        apply(cmd);
    publish();
}

void Channel::discardCommands()
{
    ChannelCommand cmd;
    while (m_queue.pop(cmd)) {
        // Links are still applied, because the popped command carries the pointer and dropping it
        // would lose the link.
        if (cmd.type == ChannelCommand::AddLink)
            applyLink(cmd.link);
    }
}

void Channel::publish()
{
    m_pubPos.store(m_pos, std::memory_order_relaxed);
    m_pubVolume.store(m_vol, std::memory_order_relaxed);
    m_pubSliding.store(m_sliding, std::memory_order_relaxed);
    m_pubRun.store(m_run, std::memory_order_relaxed);
    m_pubStalled.store(m_stalled, std::memory_order_relaxed);
}

void Channel::refreshSyncs()
{
    const uint32_t v = m_syncVersion.load(std::memory_order_acquire);
    if (v == m_seenSyncVersion)
        return;
    // Remembered before the scan, so a sync added or removed during it leaves a newer version
    // behind and causes another scan.
    m_seenSyncVersion = v;
    m_posSyncCount = 0;
    for (int i = 0; i < kSyncs; ++i) {
        if (m_syncs[i].handle.load(std::memory_order_acquire) > 1 && (m_syncs[i].type & 0xFFFF) == BASS_SYNC_POS)
            m_posSyncs[m_posSyncCount++] = i;
    }
}

bool Channel::firePos()
{
    bool fired = false;
    for (int k = 0; k < m_posSyncCount; ++k) {
        SyncSlot &s = m_syncs[m_posSyncs[k]];
        const uint32_t h = s.handle.load(std::memory_order_acquire);
        // Needs an exact match, which is why render ends its steps on sync frames. Publishing
        // first lets the callback read the position it was fired for.
        if (h > 1 && s.frame == m_pos) {
            publish();
            s.proc(h, m_handle, 0, s.user);
            fired = true;
        }
    }
    return fired;
}

void Channel::fireType(DWORD type, DWORD data)
{
    for (SyncSlot &s : m_syncs) {
        const uint32_t h = s.handle.load(std::memory_order_acquire);
        if (h > 1 && (s.type & 0xFFFF) == type)
            s.proc(h, m_handle, data, s.user);
    }
}

// Writes one gain per frame for a step of the block. As long as the volume has not changed, only
// m_gains[0] is valid and m_gainsConstant says so; the first change copies that value over the
// earlier frames before per-frame gains begin.
void Channel::fillGains(int offset, int count)
{
    float *g = m_gains + offset;
    if (!m_sliding) {
        if (m_gainsConstant && m_vol == m_gains[0])
            return; // still one value for the whole block: gains[0] holds it
        if (m_gainsConstant) {
            for (int i = 1; i < offset; ++i)
                m_gains[i] = m_gains[0];
            m_gainsConstant = false;
        }
        for (int i = 0; i < count; ++i)
            g[i] = m_vol;
        return;
    }
    if (m_gainsConstant) {
        for (int i = 1; i < offset; ++i)
            m_gains[i] = m_gains[0];
        m_gainsConstant = false;
    }
    const double span = double(m_slideTo) - double(m_slideFrom);
    for (int i = 0; i < count; ++i) {
        // Computed from the start of the slide each time, so rounding does not add up. A slide
        // from 1 to 0 over 4 frames gives 1, 0.75, 0.5 and 0.25, and m_vol then stands at 0 for
        // the next frame.
        g[i] = float(m_slideFrom + span * double(m_slidePos) / double(m_slideLen));
        ++m_slidePos;
    }
    m_vol = float(m_slideFrom + span * double(std::min(m_slidePos, m_slideLen)) / double(m_slideLen));
}

void Channel::refreshChain()
{
    const uint32_t v = m_chainVersion.load(std::memory_order_acquire);
    if (v == m_seenChainVersion)
        return;
    m_seenChainVersion = v;
    // A changed chain runs on silence again until it stays quiet: an effect
    // set on a sleeping mixer hears its blocks.
    m_quietFrames = 0;
    m_chainCount = 0;
    for (int i = 0; i < kChain; ++i) {
        const uint32_t h = m_chain[i].handle.load(std::memory_order_acquire);
        if (h > 1) {
            m_chainOrderIdx[m_chainCount] = i;
            m_chainHandles[m_chainCount] = h;
            ++m_chainCount;
        }
    }
    // Higher priority first; equal priorities in the order they were set.
    for (int a = 1; a < m_chainCount; ++a) {
        for (int b = a; b > 0; --b) {
            const ChainSlot &x = m_chain[m_chainOrderIdx[b - 1]];
            const ChainSlot &y = m_chain[m_chainOrderIdx[b]];
            if (x.priority > y.priority || (x.priority == y.priority && x.order < y.order))
                break;
            std::swap(m_chainOrderIdx[b - 1], m_chainOrderIdx[b]);
            // Handles move together with their slot indexes, since applyChain compares the two
            // pairwise.
            std::swap(m_chainHandles[b - 1], m_chainHandles[b]);
        }
    }
}

void Channel::applyChain(float *out, int frames)
{
    refreshChain();
    // Consecutive filters acting on every channel run as one cascade.
    Biquad *cascade[kChain];
    int pending = 0;
    // Runs the filters collected so far. It has to come before any DSP or partly masked filter to
    // keep the chain order: filters A and B, a DSP, then filter C run as A with B, the DSP, and C
    // alone.
    auto flush = [&] {
        if (pending > 0)
            Biquad::processCascade(cascade, pending, out, frames, m_chans);
        pending = 0;
    };
    for (int k = 0; k < m_chainCount; ++k) {
        ChainSlot &s = m_chain[m_chainOrderIdx[k]];
        // The entry was removed, or its slot taken by another one, after the list was built.
        if (s.handle.load(std::memory_order_acquire) != m_chainHandles[k])
            continue;
        if (s.fx) {
            // identity() and allChannels() describe the parameters last taken, so new ones have to
            // be picked up first.
            s.fx->refresh();
            if (s.fx->identity())
                continue;
            if (s.fx->allChannels()) {
                cascade[pending++] = s.fx->filter();
                continue;
            }
            flush();
            s.fx->process(out, frames);
        } else if (s.proc) {
            flush();
            s.proc(m_chainHandles[k], m_handle, out, DWORD(frames * m_chans * sizeof(float)), s.user);
        }
    }
    flush();
}

int Channel::render(float *out, int frames)
{
    const CpuTimer timer(measuresCpu());

    // Must precede the RenderScope below, which registers this channel as the one rendering; after
    // it, no render would count as outermost.
    const RenderClock clock(ThreadContext::renderingChannel() == nullptr);
    const ThreadContext::RenderScope rendering(this);
    m_meterPending = false;
    m_shorts = nullptr;
    m_silentBlock = false;
    m_inputSilent = m_kind == MixerKind || m_kind == OutputKind;
    drainCommands();
    refreshSyncs();
    refreshChain();
    m_stalled = false;
    m_gainsConstant = true;
    m_gains[0] = m_vol;
    m_data = out;
    // A peeked block is read-only memory of the source, so a chain, which writes in place, rules
    // this path out. So does a slide, since m_gains[0] has to stand for the whole block.
    if (m_run == Running && m_chainCount == 0 && !m_sliding) {
        // Fast path: a whole block readable in place, no sync inside it.
        bool syncInside = false;
        for (int k = 0; k < m_posSyncCount; ++k) {
            const int64_t fpos = m_syncs[m_posSyncs[k]].frame;
            // A sync exactly at the end of the block counts as inside, because firePos must run on
            // reaching it. One at m_pos is already behind.
            if (fpos > m_pos && fpos <= m_pos + frames)
                syncInside = true;
        }
        // Peaks have to be deferred for this, as meter() reads floats only. A null m_data with
        // m_shorts set marks such a block.
        if (!syncInside && m_shortsWanted && m_meterDeferred && (m_shorts = peekShorts(frames))) {
            m_data = nullptr;
            m_pos += frames;
            m_meterPending = true;
            publish();
            return frames;
        }
        const float *direct = syncInside ? nullptr : peek(frames);
        if (direct) {
            m_data = direct;
            m_pos += frames;
            // What comes a few blocks later is read from memory while this
            // one is mixed: with many sources at once the processor's own
            // prefetching loses track of them.
            constexpr size_t kAhead = 32768;
            const size_t bytes = size_t(frames) * size_t(m_chans) * sizeof(float);
            const char *next = reinterpret_cast<const char *>(direct) + std::max(bytes, kAhead);
            // One prefetch per 64-byte cache line: 480 stereo frames are 3840 bytes, so 60 lines
            // starting 32768 bytes ahead. A prefetch does not fault, so running past the end of
            // the data needs no check.
            for (size_t b = 0; m_peekSequential && b < bytes; b += 64)
                _mm_prefetch(next + b, _MM_HINT_T0);
            if (m_meterDeferred)
                m_meterPending = true;
            else
                meter(direct, frames);
            publish();
            return frames;
        }
    }
    int done = 0, produced = 0, idle = 0;
    while (done < frames && m_run == Running) {
        // A sync removed meanwhile no longer ends the step: one set in its
        // place (a moved loop end) is taken before the next step.
        refreshSyncs();
        int n = frames - done;
        int64_t next = INT64_MAX;
        for (int k = 0; k < m_posSyncCount; ++k) {
            const SyncSlot &s = m_syncs[m_posSyncs[k]];
            if (s.frame > m_pos && s.frame < next)
                next = s.frame;
        }
        // The step stops at the nearest sync or at the end of the slide, whichever comes first, so
        // callbacks run on the exact frame.
        if (next != INT64_MAX)
            n = int(std::min<int64_t>(n, next - m_pos));
        if (m_sliding)
            n = int(std::min<int64_t>(n, m_slideLen - m_slidePos));
        const int got = n > 0 ? produce(out + size_t(done) * m_chans, n) : 0;
        fillGains(done, got);
        done += got;
        produced += got;
        bool fired = got > 0 && firePos();
        if (m_sliding && m_slidePos >= m_slideLen) {
            m_sliding = false;
            m_vol = m_slideTo;
            publish();
            fireType(BASS_SYNC_SLIDE, BASS_ATTRIB_VOL);
            fired = true;
        }
        if (got < n) {
            // Running out of data is either the end of the source or a stall. A stall ends the
            // block, unless a callback fired in this step, whose commands may bring more data.
            if (m_atEnd) {
                m_run = Ended;
                publish();
                fireType(BASS_SYNC_END, 0);
                fired = true;
            } else if (!fired) {
                m_stalled = true;
                break;
            }
        }
        if (fired) {
            // Commands posted by a callback take effect within the block. With a loop end at 1200,
            // m_pos at 1000 and 480 frames wanted, 200 frames are produced, the callback seeks to
            // 400, and the other 280 continue from there.
            drainCommands();
            refreshSyncs();
        }
        // Ends the block at the 17th empty step, so an end callback that keeps seeking to a place
        // without data cannot loop forever.
        if (got == 0 && ++idle > 16)
            break;
    }
    if (done < frames) {
        std::memset(out + size_t(done) * m_chans, 0, size_t(frames - done) * m_chans * sizeof(float));
        // Per-frame gains must cover the silent rest as well, or it would keep values from an
        // earlier block.
        if (!m_gainsConstant) {
            for (int i = done; i < frames; ++i)
                m_gains[i] = m_vol;
        }
    }
    const bool mixer = m_kind == MixerKind || m_kind == OutputKind;
    if (mixer && m_inputSilent) {
        // No source delivered sound: the chain plays its tail out until it
        // stays quiet, then the mixer sleeps (exact zeros, no work).
        const int64_t hold = int64_t(m_rate) * kQuietHoldMs / 1000;
        if (m_chainCount > 0 && m_quietFrames < hold) {
            applyChain(out, frames);
            const size_t samples = size_t(frames) * size_t(m_chans);
            const bool quiet = std::all_of(out, out + samples, [](float v) { return std::fabs(v) < kQuietLevel; });
            // One sample at or above the threshold starts the count again, so an echo after a gap
            // keeps the chain awake.
            m_quietFrames = quiet ? m_quietFrames + frames : 0;
            if (m_quietFrames >= hold)
                std::memset(out, 0, samples * sizeof(float));
            else if (m_meterDeferred)
                m_meterPending = true;
            else
                meter(out, frames);
        }
        // Without a chain there is no tail, so the mixer sleeps at once. Holding the counter at
        // its limit keeps the chain idle until sound arrives or refreshChain resets it.
        if (m_chainCount == 0 || m_quietFrames >= hold) {
            m_quietFrames = hold;
            m_silentBlock = true;
            meterSilence(frames);
        }
    } else if (produced > 0 || mixer) {
        m_quietFrames = 0;
        applyChain(out, frames);
        if (m_meterDeferred)
            m_meterPending = true;
        else
            meter(out, frames);
    } else {
        meterSilence(frames);
    }
    publish();

    if (timer.on) {
        // Ticks per second of audio, as a percentage; cpu() gives them their length.
        const double audio = double(frames) / m_rate;
        // Each block contributes a tenth, which smooths out single slow blocks.
        m_cpuAvg = m_cpuAvg * 0.9 + 0.1 * (double(timer.ticks()) / audio * 100.0);
        m_pubCpu.store(float(m_cpuAvg), std::memory_order_relaxed);
    }
    // Frames actually produced; the rest of the block was filled with zeros before the chain ran.
    return produced;
}

} // namespace AudioEngine
