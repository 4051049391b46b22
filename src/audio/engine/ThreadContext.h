#pragma once

// Per-thread state of the audio library: last error, current device and
// whether the thread is mixing (inside a device callback or a get-data call).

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
    static const void *renderingChannel();
    class RenderScope
    {
    public:
        explicit RenderScope(const void *channel);
        ~RenderScope();
        RenderScope(const RenderScope &) = delete;
        RenderScope &operator=(const RenderScope &) = delete;
    private:
        const void *m_previous;
    };
    // Whether a starved file stream may wait for its decoder (get-data callers).
    static bool mayBlock();
    static void setMayBlock(bool on);
};

} // namespace AudioEngine
