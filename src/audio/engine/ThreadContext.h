#pragma once

// Per-thread state of the audio library: last error, current device and
// whether the thread is mixing (inside a device callback or a get-data call).

#include <cstdint>

namespace AudioEngine {

class ThreadContext
{
public:
    static void setError(int code);
    static int error();
    static void setDevice(int device);
    static int device();
    static bool isMixing();
    // Marks the calling thread as mixing while alive (nests).
    class MixingScope
    {
    public:
        MixingScope();
        ~MixingScope();
        MixingScope(const MixingScope &) = delete;
        MixingScope &operator=(const MixingScope &) = delete;
    };
    // The channel whose render (and syncs) the mixing thread is inside, the
    // innermost one while mixers render their sources; null outside.
    static const void *renderingChannel() { return t_rendering; }
    class RenderScope
    {
    public:
        explicit RenderScope(const void *channel) : m_previous(t_rendering) { t_rendering = channel; }
        ~RenderScope() { t_rendering = m_previous; }
        RenderScope(const RenderScope &) = delete;
        RenderScope &operator=(const RenderScope &) = delete;
    private:
        const void *m_previous;
    };
    // Whether a starved file stream may wait for its decoder (get-data callers).
    static bool mayBlock();
    static void setMayBlock(bool on);

    // Idle graph. Caller threads count every change they make to what a
    // mixing thread renders (after making it); a mixing thread notes, during
    // a render, whatever will not stay the same in the next block (sound,
    // a running source, a slide, a chain playing its tail...).
    static void graphChanged();
    static uint64_t graphVersion();
    // Blocks the calling thread until the graph changed from seen, at most
    // timeoutMs (a thread with nothing to render until then).
    static void waitGraphChange(uint64_t seen, int timeoutMs);
    static void noteWork() { t_work = true; }
    // Whether work was noted on this thread since the last call; clears it.
    static bool takeWork();

private:
    // Read for every channel a mixing thread renders: inline.
    static constinit thread_local const void *t_rendering;
    static constinit thread_local bool t_work;
};

} // namespace AudioEngine
