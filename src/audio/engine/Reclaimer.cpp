/*
 * Delays deletion until no mixing thread can still hold the object. A thread's outermost Guard
 * publishes the current epoch in a slot the thread keeps until it ends, and stores 0 there on
 * leaving. retire tags a deleter with a new epoch, and collect runs the deleters whose tag no
 * other thread's slot is older than. Objects must be unlinked before they are retired, because a
 * Guard entered later no longer holds them back.
 */
#include "audio/engine/Reclaimer.h"

#include <thread>

namespace AudioEngine {

namespace {
thread_local int t_slot = -1;
thread_local int t_depth = 0;

struct SlotRelease
{
    ~SlotRelease();
};
thread_local SlotRelease t_release;
}

Reclaimer &Reclaimer::instance()
{
    static Reclaimer r;
    return r;
}

SlotRelease::~SlotRelease()
{
    // The thread ends: its slot becomes free for another mixing thread.
    if (t_slot >= 0)
        Reclaimer::instance().releaseSlot(t_slot);
}

void Reclaimer::releaseSlot(int slot)
{
    // The epoch is cleared before the slot is given up; in the other order this store could wipe
    // the epoch of the slot's next owner.
    m_slots[slot].store(0, std::memory_order_release);
    m_slotUsed[slot].store(false, std::memory_order_release);
}

int Reclaimer::claimSlot()
{
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (m_slotUsed[i].compare_exchange_strong(expected, true))
            return i;
    }
    return -1;
}

Reclaimer::Guard::Guard()
    : m_slot(-1), m_outer(t_depth == 0)
{
    Reclaimer &r = Reclaimer::instance();
    if (t_slot < 0) {
        t_slot = r.claimSlot();
        (void)&t_release; // registers the thread-exit release
    }
    m_slot = t_slot;
    // A nested guard leaves the slot alone: publishing a newer epoch would expose objects the
    // outer section may still use.
    if (m_outer && m_slot >= 0)
        r.m_slots[m_slot].store(r.m_epoch.load(std::memory_order_seq_cst), std::memory_order_seq_cst);
    ++t_depth;
}

Reclaimer::Guard::~Guard()
{
    --t_depth;
    if (m_outer && m_slot >= 0)
        Reclaimer::instance().m_slots[m_slot].store(0, std::memory_order_release);
}

void Reclaimer::retire(std::function<void()> deleter)
{
    // With the epoch at 5 the item is tagged 6: a guard that published 5 blocks it, one that
    // publishes 6 does not.
    const uint64_t e = m_epoch.fetch_add(1, std::memory_order_seq_cst) + 1;
    m_retired.push_back({e, std::move(deleter)});
}

bool Reclaimer::safe(uint64_t epoch) const
{
    for (int i = 0; i < kSlots; ++i) {
        if (i == t_slot)
            continue; // the collecting thread holds nothing retired
        const uint64_t s = m_slots[i].load(std::memory_order_seq_cst);
        if (s != 0 && s < epoch)
            return false;
    }
    return true;
}

int Reclaimer::collect()
{
    // Deleters may retire more objects: loop over a moving list.
    for (size_t i = 0; i < m_retired.size();) {
        if (safe(m_retired[i].epoch)) {
            // Moved out and erased before it runs, since a deleter that retires more can
            // reallocate the vector. The index stays, as the next item has shifted into it.
            std::function<void()> d = std::move(m_retired[i].deleter);
            m_retired.erase(m_retired.begin() + long(i));
            d();
        } else {
            ++i;
        }
    }
    return int(m_retired.size());
}

} // namespace AudioEngine
