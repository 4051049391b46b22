#pragma once

// The track mix of one audio player: a decoding mixer with one channel per
// patch input, played inside the device mixer of the patch's device.
// It owns its stream: destroying it (or release()) takes the stream out of
// the device mixer and frees it.

#include "audio/engine/AudioLibrary.h"

class AudioPatch;

class BassMixChanel
{
public:
    BassMixChanel() = default;
    ~BassMixChanel();
    BassMixChanel(const BassMixChanel &) = delete;
    BassMixChanel &operator=(const BassMixChanel &) = delete;

    // Creates the mix stream for the patch; an existing one is returned as is.
    DWORD buildFromPatch(AudioPatch *patch);
    void play(bool restart);
    void pause();
    void resume();
    DWORD handle() const { return m_handle; }
    bool isValid() const { return m_valid; }
    // Removes the stream from its mixer and frees it.
    void release();

private:
    bool usable() const;

    DWORD m_handle = 0;
    bool m_valid = false;
};
