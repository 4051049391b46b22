#pragma once

// Epoch-based deferred deletion. Mixing threads enter a critical section for
// each block; objects unlinked by caller threads are deleted only once no
// mixing thread that could still see them is inside one. Retire and collect
// run on caller threads under the API mutex.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace AudioEngine {

class Reclaimer
{
public:
    static Reclaimer &instance();

    // RAII guard of a mixing thread's critical section (lock-free, nests).
    class Guard
    {
    public:
        Guard();
        ~Guard();
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
    private:
        int m_slot;
        bool m_outer;
    };

    void retire(std::function<void()> deleter);
    // Deletes what no mixing thread can see any more; returns what is left.
    int collect();
    int pending() const { return int(m_retired.size()); }
    void releaseSlot(int slot);

private:
    Reclaimer() = default;
    static constexpr int kSlots = 128;
    int claimSlot();
    bool safe(uint64_t epoch) const;

    std::atomic<uint64_t> m_epoch{1};
    std::atomic<uint64_t> m_slots[kSlots] = {};
    std::atomic<bool> m_slotUsed[kSlots] = {};
    struct Item { uint64_t epoch; std::function<void()> deleter; };
    std::vector<Item> m_retired;
};

} // namespace AudioEngine
