/*
 * Holds per-thread library state and lets an idle thread sleep until the graph changes.
 * graphChanged bumps the version, then the futex word, and enters the kernel only if someone
 * waits. waitGraphChange sleeps while the version is still the one its caller passed, so that
 * version has to be read before deciding there is nothing to do.
 */
#include "audio/engine/ThreadContext.h"

#include <atomic>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace AudioEngine {

namespace {
thread_local int t_error = 0;
thread_local int t_device = 0;
thread_local int t_mixingDepth = 0;
thread_local bool t_mayBlock = false;
std::atomic<uint64_t> g_graphVersion{0};
// Bumped with the version: the word waiting threads sleep on.
std::atomic<uint32_t> g_wakeWord{0};
std::atomic<int> g_waiters{0};

uint32_t *wakeAddress() { return reinterpret_cast<uint32_t *>(&g_wakeWord); }
}

void ThreadContext::setError(int code) { t_error = code; }
int ThreadContext::error() { return t_error; }
void ThreadContext::setDevice(int device) { t_device = device; }
int ThreadContext::device() { return t_device; }
bool ThreadContext::isMixing() { return t_mixingDepth > 0; }
ThreadContext::MixingScope::MixingScope() { ++t_mixingDepth; }
ThreadContext::MixingScope::~MixingScope() { --t_mixingDepth; }
bool ThreadContext::mayBlock() { return t_mayBlock; }
void ThreadContext::setMayBlock(bool on) { t_mayBlock = on; }
// No lock: callable from a mixing thread (a sync that plays something).
void ThreadContext::graphChanged()
{
    g_graphVersion.fetch_add(1, std::memory_order_seq_cst);
    g_wakeWord.fetch_add(1, std::memory_order_seq_cst);
    if (g_waiters.load(std::memory_order_seq_cst) > 0)
        syscall(SYS_futex, wakeAddress(), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void ThreadContext::waitGraphChange(uint64_t seen, int timeoutMs)
{
    // Registered before the version is checked: either this thread sees the new version, or
    // graphChanged sees the waiter and wakes it.
    g_waiters.fetch_add(1, std::memory_order_seq_cst);
    // Read before the version. A change after the check then makes the word differ, and the kernel
    // refuses to sleep; read afterwards, the word could already be the new one and the wake would
    // be missed.
    const uint32_t word = g_wakeWord.load(std::memory_order_seq_cst);
    if (g_graphVersion.load(std::memory_order_seq_cst) == seen) {
        // 1500 ms becomes 1 s and 500000000 ns.
        const timespec timeout{timeoutMs / 1000, long(timeoutMs % 1000) * 1000000L};
        syscall(SYS_futex, wakeAddress(), FUTEX_WAIT_PRIVATE, word, &timeout, nullptr, 0);
    }
    g_waiters.fetch_sub(1, std::memory_order_seq_cst);
}

constinit thread_local const void *ThreadContext::t_rendering = nullptr;
constinit thread_local bool ThreadContext::t_work = false;

uint64_t ThreadContext::graphVersion() { return g_graphVersion.load(std::memory_order_seq_cst); }
bool ThreadContext::takeWork()
{
    const bool work = t_work;
    t_work = false;
    return work;
}

} // namespace AudioEngine
