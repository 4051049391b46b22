#pragma once

// Threads that keep every core they get busy while they live, as other
// programs beside the show.

#include <atomic>
#include <thread>
#include <vector>

class Spinners
{
public:
    explicit Spinners(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned x = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    x = x + 1;
            });
    }
    ~Spinners()
    {
        m_stop.store(true);
        for (std::thread &t : m_threads)
            t.join();
    }
    Spinners(const Spinners &) = delete;
    Spinners &operator=(const Spinners &) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};
