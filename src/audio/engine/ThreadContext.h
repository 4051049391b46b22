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
    // Whether a starved file stream may wait for its decoder (get-data callers).
    static bool mayBlock();
    static void setMayBlock(bool on);
};

} // namespace AudioEngine
