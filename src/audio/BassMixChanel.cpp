/*
 * Builds and controls the mix stream of one player, which produces sound only while a device mixer
 * pulls data from it. buildFromPatch creates the stream on the patch's device; play, pause and
 * resume then only change its pause flag inside the parent mixer. Each of them probes the handle
 * first, and release returns the object to its empty state so that it can be built again.
 */
#include "audio/BassMixChanel.h"

#include "audio/AudioPatch.h"
#include "audio/BassDeviceScope.h"
#include "audio/BassEngine.h"
#include "base/Logging.h"

#include <QDebug>

namespace {
void logFailure(const char *message)
{
    qCDebug(lcAudio).noquote() << message << " error bassmix code: " << BASS_ErrorGetCode();
}
}

BassMixChanel::~BassMixChanel()
{
    release();
}

// An existing stream is returned whatever patch is passed, so call release() before moving to
// another device or input count. After a failure the handle stays 0 and a later call tries again.
DWORD BassMixChanel::buildFromPatch(AudioPatch *patch)
{
    if (m_handle)
        return m_handle;
    if (!patch) {
        qWarning() << "[BassMixChanel] buildFromPatch: patch is null";
        return 0;
    }
    BassDeviceScope scope;
    if (!scope.switchTo(patch->deviceIndex)) {
        qWarning() << "[BassMixChanel] buildFromPatch: BASS_SetDevice failed" << patch->deviceIndex
                   << BASS_ErrorGetCode();
        return 0;
    }
    // BASS_STREAM_DECODE makes a stream that is not played directly but read by another mixer. It
    // is created on the device selected above.
    m_handle = BASS_Mixer_StreamCreate(DWORD(BassEngine::sampleRate), DWORD(patch->numInputs),
                                       BASS_STREAM_DECODE | BASS_MIXER_NONSTOP | BASS_MIXER_POSEX
                                           | BASS_SAMPLE_FLOAT);
    if (m_handle) {
        m_valid = true;
        qCDebug(lcAudio) << "[BassMixChanel] Created mixstream" << m_handle << "on device" << patch->deviceIndex;
    } else {
        qWarning() << "[BassMixChanel] FAIL create DECODE mix:" << BASS_ErrorGetCode();
    }
    return m_handle;
}

// m_valid only records that creation worked. Freeing the device also frees its streams without
// telling this object, so the library is asked whether the handle still exists.
bool BassMixChanel::usable() const
{
    BASS_CHANNELINFO info;
    return m_valid && m_handle && BASS_ChannelGetInfo(m_handle, &info);
}

void BassMixChanel::play(bool restart)
{
    if (!usable()) {
        qWarning() << "[BassMixChanel] Cannot play: invalid mixstream";
        return;
    }
    // A failed rewind is logged, and the stream is still unpaused from where it stands.
    if (restart && !BASS_ChannelSetPosition(m_handle, 0, BASS_POS_BYTE))
        logFailure("play: BASS_ChannelSetPosition failed");
    // The second argument holds the new flag values and the third the flags to change, so 0 with
    // the PAUSE mask clears the pause. The call fails when the stream is not plugged into a mixer.
    if (BASS_Mixer_ChannelFlags(m_handle, 0, BASS_MIXER_CHAN_PAUSE) == DWORD(-1))
        logFailure("play: BASS_Mixer_ChannelFlags(clear PAUSE) failed");
    else
        qCDebug(lcAudio) << "[BassMixChanel] Unpaused mixstream:" << m_handle;
}

void BassMixChanel::pause()
{
    qCDebug(lcAudio) << "[PAUSE] BassMixChanel pause";
    if (!usable())
        return;
    if (BASS_Mixer_ChannelFlags(m_handle, BASS_MIXER_CHAN_PAUSE, BASS_MIXER_CHAN_PAUSE) == DWORD(-1))
        logFailure("pause: BASS_Mixer_ChannelFlags(set PAUSE) failed");
}

void BassMixChanel::resume()
{
    qCDebug(lcAudio) << "[PAUSE] BassMixChanel resume";
    if (!usable())
        return;
    if (BASS_Mixer_ChannelFlags(m_handle, 0, BASS_MIXER_CHAN_PAUSE) == DWORD(-1))
        logFailure("resume: BASS_Mixer_ChannelFlags(clear PAUSE) failed");
}

// Can be called repeatedly: the handle is cleared, so the destructor does not free the stream
// twice.
void BassMixChanel::release()
{
    if (m_handle) {
        if (BASS_Mixer_ChannelGetMixer(m_handle))
            BASS_Mixer_ChannelRemove(m_handle);
        BASS_StreamFree(m_handle);
        qCDebug(lcAudio) << "[BassMixChanel] Freed mixstream" << m_handle;
    }
    m_handle = 0;
    m_valid = false;
}
