/*
 * Passes items in order from many producers to one consumer through a ring of cells. A cell's
 * sequence number tells whose turn it is: equal to the position means free, position + 1 filled,
 * position + N free for the next lap. With N = 128, cell 0 goes through 0, 1, 128, 129.
 */
#pragma once

// Bounded multi-producer single-consumer queue of trivially copyable items,
// lock-free on both sides (per-cell sequence numbers). Producers: any thread;
// consumer: the thread that renders the owning channel.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace AudioEngine {

template <typename T, size_t N>
class CommandQueue
{
    static_assert((N & (N - 1)) == 0, "capacity must be a power of two");
    static_assert(std::is_trivially_copyable_v<T>);

public:
    CommandQueue()
    {
        for (size_t i = 0; i < N; ++i)
            m_cells[i].seq.store(i, std::memory_order_relaxed);
    }

    bool push(const T &item)
    {
        size_t pos = m_tail.load(std::memory_order_relaxed);
        for (;;) {
            Cell &c = m_cells[pos & (N - 1)];
            const size_t seq = c.seq.load(std::memory_order_acquire);
            // Below zero, the cell still holds an item of the previous lap, so the ring is full;
            // above zero, another producer took this position.
            const intptr_t diff = intptr_t(seq) - intptr_t(pos);
            if (diff == 0) {
                if (m_tail.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    c.item = item;
                    // Publishes the item: pop reads it only after seeing this number.
                    c.seq.store(pos + 1, std::memory_order_release);
                    return true;
                }
            } else if (diff < 0) {
                return false; // full
            } else {
                pos = m_tail.load(std::memory_order_relaxed);
            }
        }
    }

    // Also returns false while a producer has claimed the head cell but not yet published it, even
    // if later cells are filled.
    bool pop(T &item)
    {
        Cell &c = m_cells[m_head & (N - 1)];
        const size_t seq = c.seq.load(std::memory_order_acquire);
        if (intptr_t(seq) - intptr_t(m_head + 1) < 0)
            return false;
        item = c.item;
        c.seq.store(m_head + N, std::memory_order_release);
        ++m_head;
        return true;
    }

    bool empty() const
    {
        const Cell &c = m_cells[m_head & (N - 1)];
        return intptr_t(c.seq.load(std::memory_order_acquire)) - intptr_t(m_head + 1) < 0;
    }

private:
    struct Cell
    {
        std::atomic<size_t> seq;
        T item;
    };
    Cell m_cells[N];
    // Separate cache lines keep the producers' counter and the consumer's from slowing each other.
    alignas(64) std::atomic<size_t> m_tail{0};
    alignas(64) size_t m_head = 0;
};

} // namespace AudioEngine
