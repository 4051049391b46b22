#pragma once

// Handles of channels and effects, the API mutex, the garbage of dropped
// mixer links and the release of channels. Lookups are lock-free (safe inside
// a Reclaimer guard); adding, removing and collecting need the mutex.
// At process exit the table frees the channels still open and deletes what
// is retired or waiting, once the devices (and their mixing threads) are gone.

#include "audio/engine/AudioLibrary.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace AudioEngine {

class BiquadEffect;
class Channel;
class MixerLink;

class ChannelTable
{
public:
    static ChannelTable &instance();

    std::mutex &mutex() { return m_mutex; }

    DWORD add(Channel *channel);
    Channel *lookup(DWORD handle) const;
    void removeHandle(DWORD handle);
    void forEach(const std::function<void(Channel *)> &fn) const;

    HFX addFx(BiquadEffect *fx);
    BiquadEffect *fx(HFX handle) const;
    void removeFx(HFX handle);

    // Lock-free from any thread.
    void pushGarbage(MixerLink *link);
    // Under the mutex: deletes what nothing can reach any more.
    void collect();
    // Under the mutex: drops one reference; the last one deletes the channel.
    void release(Channel *channel);

    int srcQuality() const { return m_srcQuality.load(); }
    void setSrcQuality(int q) { m_srcQuality.store(q); }

private:
    ChannelTable();
    ~ChannelTable();
    static constexpr int kSlots = 65536;
    struct Slot
    {
        std::atomic<Channel *> channel{nullptr};
        uint16_t generation = 0;
    };
    struct FxSlot
    {
        std::atomic<BiquadEffect *> fx{nullptr};
        std::atomic<DWORD> handle{0};
        uint16_t generation = 0;
    };
    std::mutex m_mutex;
    std::vector<Slot> m_slots;
    std::vector<FxSlot> m_fx;
    int m_next = 1;
    int m_nextFx = 1;
    std::atomic<MixerLink *> m_garbage{nullptr};
    std::vector<MixerLink *> m_waiting;
    std::atomic<int> m_srcQuality{3};
};

} // namespace AudioEngine
