/*
 * Gives channels and effects 32-bit handles and decides when the objects behind them are deleted.
 * A handle packs a slot index in the low 16 bits and a generation above it, so a lookup goes
 * straight to its slot and then compares the full handle. Channels leave through release, mixer
 * links through pushGarbage and collect; both paths hand the deletion to the Reclaimer, which
 * collect then runs.
 */
#include "audio/engine/ChannelTable.h"

#include "audio/engine/BiquadEffect.h"
#include "audio/engine/Channel.h"
#include "audio/engine/DecoderThread.h"
#include "audio/engine/MixerLink.h"
#include "audio/engine/Reclaimer.h"

namespace AudioEngine {

ChannelTable &ChannelTable::instance()
{
    static ChannelTable t;
    return t;
}

ChannelTable::ChannelTable()
    : m_slots(kSlots), m_fx(kSlots)
{
    // Statics are destroyed in reverse order: both must outlive the table,
    // whose destruction deletes channels through them.
    Reclaimer::instance();
    DecoderThread::instance();
}

ChannelTable::~ChannelTable()
{
    // Process exit: the device manager went first and stopped every mixing
    // thread. Free what is still open; deleting a mixer lets its sources go,
    // one level per round.
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each channel is unpublished and marked freed before the table's reference goes. The exchange
    // on detached keeps a link that was already detached elsewhere from being queued twice.
    for (Slot &s : m_slots) {
        Channel *c = s.channel.exchange(nullptr);
        if (!c)
            continue;
        c->freed.store(true);
        MixerLink *l = c->activeLink.exchange(nullptr);
        if (l && !l->detached.exchange(true))
            pushGarbage(l);
        release(c);
    }
    // collect expects the mutex to be held, as it is here. The bound ends the loop even if some
    // link is never marked dropped.
    for (int i = 0; i < 64 && (!m_waiting.empty() || m_garbage.load() || Reclaimer::instance().pending() > 0); ++i)
        collect();
}

// Searches onward from the last slot given out, so a freed index is not reused at once. Index 0 is
// skipped, which lets lookup reject it. Index 5 with generation 2 gives 0x00020005. Returns 0 when
// no slot is free.
DWORD ChannelTable::add(Channel *channel)
{
    for (int tries = 0; tries < kSlots; ++tries) {
        const int i = m_next;
        m_next = m_next + 1 >= kSlots ? 1 : m_next + 1;
        Slot &s = m_slots[size_t(i)];
        if (s.channel.load())
            continue;
        s.generation = uint16_t(s.generation + 1 == 0 ? 1 : s.generation + 1);
        const DWORD h = (DWORD(s.generation) << 16) | DWORD(i);
        channel->setHandle(h);
        // The channel must know its handle before it is published: this store pairs with the
        // acquire in lookup, which reads that handle.
        s.channel.store(channel, std::memory_order_release);
        return h;
    }
    return 0;
}

Channel *ChannelTable::lookup(DWORD handle) const
{
    const DWORD i = handle & 0xFFFFu;
    if (handle == 0 || i == 0)
        return nullptr;
    Channel *c = m_slots[i].channel.load(std::memory_order_acquire);
    // The full comparison rejects an old handle whose slot has a new occupant; freed hides a
    // channel still in its slot.
    if (!c || c->handle() != handle || c->freed.load(std::memory_order_acquire))
        return nullptr;
    return c;
}

// Only empties the slot; the table's reference stays until release is called.
void ChannelTable::removeHandle(DWORD handle)
{
    Slot &s = m_slots[handle & 0xFFFFu];
    Channel *c = s.channel.load();
    if (c && c->handle() == handle)
        s.channel.store(nullptr, std::memory_order_release);
}

void ChannelTable::forEach(const std::function<void(Channel *)> &fn) const
{
    for (const Slot &s : m_slots) {
        Channel *c = s.channel.load();
        if (c && !c->freed.load())
            fn(c);
    }
}

HFX ChannelTable::addFx(BiquadEffect *fx)
{
    for (int tries = 0; tries < kSlots; ++tries) {
        const int i = m_nextFx;
        m_nextFx = m_nextFx + 1 >= kSlots ? 1 : m_nextFx + 1;
        FxSlot &s = m_fx[size_t(i)];
        if (s.fx.load())
            continue;
        // Fifteen bits keep the top bit of effect handles clear, and fx rejects handles that have
        // it set. After 0x7FFF the mask gives 0, which becomes 1.
        s.generation = uint16_t((s.generation + 1) & 0x7FFF);
        if (s.generation == 0)
            s.generation = 1;
        const DWORD h = (DWORD(s.generation) << 16) | DWORD(i);
        s.handle.store(h);
        s.fx.store(fx, std::memory_order_release);
        return h;
    }
    return 0;
}

BiquadEffect *ChannelTable::fx(HFX handle) const
{
    const DWORD i = handle & 0xFFFFu;
    if (handle == 0 || i == 0 || (handle & 0x80000000u))
        return nullptr;
    const FxSlot &s = m_fx[i];
    if (s.handle.load(std::memory_order_acquire) != handle)
        return nullptr;
    return s.fx.load(std::memory_order_acquire);
}

void ChannelTable::removeFx(HFX handle)
{
    FxSlot &s = m_fx[handle & 0xFFFFu];
    if (s.handle.load() != handle)
        return;
    // The handle goes first, so a lookup that starts now fails before it reads the pointer. The
    // effect itself is not deleted here.
    s.handle.store(0);
    s.fx.store(nullptr);
}

void ChannelTable::pushGarbage(MixerLink *link)
{
    MixerLink *head = m_garbage.load(std::memory_order_relaxed);
    do {
        // A failed exchange reloads head, so the link is set again on each try.
        link->nextGarbage = head;
    } while (!m_garbage.compare_exchange_weak(head, link, std::memory_order_release, std::memory_order_relaxed));
}

// Takes the whole garbage list in one exchange and retires the links marked dropped; the others
// stay in m_waiting for a later call. A deletion can make more garbage, hence up to eight rounds,
// ending early when one changes nothing.
void ChannelTable::collect()
{
    for (int round = 0; round < 8; ++round) {
        MixerLink *l = m_garbage.exchange(nullptr, std::memory_order_acquire);
        for (; l; l = l->nextGarbage)
            m_waiting.push_back(l);
        bool any = false;
        for (size_t i = 0; i < m_waiting.size();) {
            MixerLink *w = m_waiting[i];
            if (w->dropped.load(std::memory_order_acquire)) {
                m_waiting.erase(m_waiting.begin() + long(i));
                Reclaimer::instance().retire([w] { delete w; });
                any = true;
            } else {
                ++i;
            }
        }
        const int before = Reclaimer::instance().pending();
        Reclaimer::instance().collect();
        if (!any && Reclaimer::instance().pending() == before && !m_garbage.load())
            break;
    }
}

void ChannelTable::release(Channel *channel)
{
    if (!channel->unref())
        return;
    // Effects are taken off first, so their handles are gone before they are deleted. The arrays
    // hold more than a channel's 32 chain slots.
    Reclaimer::instance().retire([this, channel] {
        BiquadEffect *fx[64];
        HFX handles[64];
        const int n = channel->takeEffects(fx, handles, 64);
        for (int i = 0; i < n; ++i) {
            removeFx(handles[i]);
            delete fx[i];
        }
        delete channel;
    });
}

} // namespace AudioEngine
