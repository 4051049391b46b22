#pragma once

// Switches the calling thread's audio device for a scope and puts the
// previous one back on every exit path.

#include "audio/engine/AudioLibrary.h"

class BassDeviceScope
{
public:
    BassDeviceScope() : m_previous(BASS_GetDevice()) {}
    ~BassDeviceScope()
    {
        if (m_switched)
            BASS_SetDevice(m_previous);
    }
    BassDeviceScope(const BassDeviceScope &) = delete;
    BassDeviceScope &operator=(const BassDeviceScope &) = delete;

    bool switchTo(int device)
    {
        if (device < 0 || !BASS_SetDevice(DWORD(device)))
            return false;
        m_switched = true;
        return true;
    }

private:
    DWORD m_previous;
    bool m_switched = false;
};
