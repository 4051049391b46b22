// PlayerAudio: building the chain, its volumes, levels and destruction.

#include "audio/AudioInsertRack.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/BassMixChanel.h"
#include "audio/FileInfo.h"
#include "audio/PlayerAudio.h"
#include "base/Logging.h"

#include <QDebug>

#include <algorithm>

namespace {
// The matrix flag has to be set when a link is made: BASS_Mixer_ChannelSetMatrix refuses a link
// without it, and both the per-output routing and the fade to silence in freeMixers go through
// that call.
constexpr DWORD kLinkFlags = BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_BUFFER;
const char kRule[] = "========================================";
}

// Tears the chain down from the sources towards the device: primed streams, the two source slots,
// the insert rack, the channel mix, then the track mix.
PlayerAudio::~PlayerAudio()
{
    // The library's current device belongs to the calling thread, so it is selected again here. A
    // negative deviceIndex becomes 0, the no-sound device, instead of wrapping to a huge DWORD.
    if (m_currentPatch)
        BASS_SetDevice(DWORD(std::max(0, m_currentPatch->deviceIndex)));
    freePrimed();
    for (int c = 0; c < 2; ++c) {
        if (!mychanel[c])
            continue;
        BASS_Mixer_ChannelRemove(mychanel[c]);
        BASS_StreamFree(mychanel[c]);
        mychanel[c] = 0;
    }
    // The rack lets go of the channel mix before that stream is freed, so it does not keep a
    // handle that has stopped existing.
    if (m_insertRack)
        m_insertRack->setChannel(0);
    if (mixchanel) {
        BASS_StreamFree(mixchanel);
        mixchanel = 0;
    }
    // The track mix leaves the device mixer with its owner.
    pisteMixChanel.reset();
    // pisteMix is only a copy of the handle whose stream belonged to pisteMixChanel, so it is
    // cleared along with its owner.
    pisteMix = 0;
    qCDebug(lcAudio) << "[PlayerAudio] destroyed" << this;
}

// The one place where mute, the master switch, the master level and the strip level are combined.
// With a master level of 0.8 and mixerLevel at 0.5 the result is 0.4; muted, or with masterOn
// false, it is 0.
float PlayerAudio::channelMixVolume() const
{
    if (muted || !masterOn)
        return 0.0f;
    return float(audioMasterLevel()) * mixerLevel;
}

// Records the patch and moves the device signals to its engine, but builds no streams;
// createMixers or rebuildMixerWithCurrentPatch does that afterwards. A null patch is refused and
// leaves the previous one in use.
void PlayerAudio::applyPatch(AudioPatch *patch)
{
    if (!patch) {
        qWarning() << "[PlayerAudio] applyPatch called with nullptr";
        return;
    }
    m_currentPatch = patch;
    // Cues on an output the engine reports lost end with it.
    if (m_healthSource != patch->engine) {
        // With null for signal and slot this cuts every connection from the old engine to this
        // object, including ones made elsewhere in the class.
        if (m_healthSource)
            disconnect(m_healthSource, nullptr, this, nullptr);
        m_healthSource = patch->engine;
        // A patch without an engine is accepted: the old source stays disconnected and no new
        // signals are wired.
        if (patch->engine) {
            connect(patch->engine, &BassEngine::deviceHealthChanged, this, &PlayerAudio::onDeviceHealthChanged,
                    Qt::UniqueConnection);
            connect(patch->engine, &BassEngine::deviceReset, this, &PlayerAudio::onOutputsReopened,
                    Qt::UniqueConnection);
        }
    }
    qCDebug(lcAudio) << "[PlayerAudio] applyPatch"
                     << "device=" << patch->deviceIndex << "inputs=" << patch->numInputs << "outputs="
                     << patch->numOutputs;
}

// Builds the chain source → mixchanel → pisteMix → device mixer, then restores routing, level and
// output matrix. It returns nothing and leaves early on a failed step with the parts made so far
// in place, so callers look at mixchanel and pisteMix to learn how far it got.
void PlayerAudio::createMixers()
{
    qCDebug(lcAudio) << kRule;
    qCDebug(lcAudio) << "[createMixers] START";
    // DWORD(-1) means the library no longer knows the handle. Forgetting it here makes the
    // creation step below build a new channel mix instead of linking a dead one.
    if (mixchanel && BASS_ChannelIsActive(mixchanel) == DWORD(-1))
        mixchanel = 0;
    if (!m_currentPatch) {
        qWarning() << "[createMixers] ❌ No current patch!";
        return;
    }
    const int device = m_currentPatch->deviceIndex;
    // New streams are created on the calling thread's current device, so this has to succeed
    // before either mixer is made.
    if (!BASS_SetDevice(DWORD(std::max(0, device)))) {
        qWarning() << "[createMixers] BASS_SetDevice failed:" << device << BASS_ErrorGetCode();
        return;
    }
    qCDebug(lcAudio) << "[createMixers] Using device:" << device;

    // The old track mix leaves the device mixer and is freed with its object.
    pisteMixChanel = std::make_unique<BassMixChanel>();
    pisteMix = pisteMixChanel->buildFromPatch(m_currentPatch);
    if (!pisteMix) {
        qWarning() << "[createMixers] ❌ Failed to create pisteMix";
        return;
    }
    qCDebug(lcAudio) << "[createMixers] ✅ pisteMix created:" << pisteMix;

    // A channel mix that is still valid is reused with the sources already linked to it; only its
    // link to the track mix is renewed.
    if (!mixchanel) {
        // Decode mode is required because only a decoding channel can be added to another mixer.
        // The nonstop flag keeps it delivering silence while no source is playing, so the chain
        // does not end.
        mixchanel = BASS_Mixer_StreamCreate(DWORD(BassEngine::sampleRate), 2,
                                            BASS_STREAM_DECODE | BASS_MIXER_NONSTOP | BASS_SAMPLE_FLOAT);
        if (!mixchanel) {
            qWarning() << "[createMixers] ❌ Failed to create mixchanel:" << BASS_ErrorGetCode();
            return;
        }
        qCDebug(lcAudio) << "[createMixers] ✅ mixchanel created:" << mixchanel;
    }
    // A reused channel mix may still sit in a previous mixer, and adding it again would then fail
    // as already linked. BASS_ERROR_HANDLE is tolerated because it means the link has gone in the
    // meantime, which is the state wanted here.
    if (BASS_Mixer_ChannelGetMixer(mixchanel) && !BASS_Mixer_ChannelRemove(mixchanel)
        && BASS_ErrorGetCode() != BASS_ERROR_HANDLE)
        qWarning() << "[createMixers] Failed to detach existing mixchanel from old mixer:" << BASS_ErrorGetCode();
    if (!BASS_Mixer_StreamAddChannel(pisteMix, mixchanel, kLinkFlags)) {
        qWarning() << "[createMixers] ❌ Failed to add mixchanel to pisteMix:" << BASS_ErrorGetCode();
        return;
    }
    qCDebug(lcAudio) << "[createMixers] ✅ mixchanel added to pisteMix";
    qCDebug(lcAudio) << "[createMixers] Mixer of mixchanel:" << BASS_Mixer_ChannelGetMixer(mixchanel) << "(should be"
                     << pisteMix << ")";
    qCDebug(lcAudio) << "[createMixers] Connecting to device...";
    if (!m_currentPatch->connectMixer(pisteMix)) {
        qWarning() << "[createMixers] ❌ Failed to connect pisteMix to device!";
        return;
    }
    qCDebug(lcAudio) << "[createMixers] ✅ pisteMix connected to device";
    if (m_currentPatch->connectedMixer) {
        const HSTREAM m = BASS_Mixer_ChannelGetMixer(pisteMix);
        qCDebug(lcAudio) << "[createMixers] Mixer of pisteMix:" << m << "(should be" << m_currentPatch->connectedMixer
                         << ")";
        // A successful connectMixer is checked against the real parent; a mismatch is only logged
        // and the setup goes on.
        if (m != m_currentPatch->connectedMixer) {
            qWarning() << "[createMixers] ⚠️ WARNING: pisteMix not in correct device mixer!";
            qWarning() << "  connectMixer returned success, but the parent mixer is still unexpected.";
        }
    }
    // Sources come back only once the path to the device is complete. A matrix belongs to a link,
    // and the links above are new, so the routing and output matrices must be sent again
    // afterwards; setLevelSansFade is given its own stored level simply to push the volume to the
    // stream.
    reattachActiveSourcesToMixer();
    BASS_ChannelUpdate(pisteMix, 0);
    BASS_ChannelUpdate(mixchanel, 0);
    applyMatrixArtistique();
    setLevelSansFade(mixerLevel);
    applyOutputMatrix();
    qCDebug(lcAudio) << "[createMixers]" << kRule;
    qCDebug(lcAudio) << "[createMixers] CHAIN SUMMARY:";
    qCDebug(lcAudio) << "  source (will be added) → mixchanel:" << mixchanel;
    qCDebug(lcAudio) << "  mixchanel" << mixchanel << "→ pisteMix:" << pisteMix;
    qCDebug(lcAudio) << "  pisteMix" << pisteMix << "→ deviceMix:" << m_currentPatch->connectedMixer;
    qCDebug(lcAudio) << "[createMixers] END";
    qCDebug(lcAudio) << kRule;
    // The rack is attached last, when the handle it receives is the final one for this build.
    if (m_insertRack && mixchanel)
        m_insertRack->setChannel(mixchanel);
}

// Frees the channel mix only. The track mix stays until createMixers replaces it or the destructor
// runs, and the source handles are kept so that they can be linked again. Without a patch it warns
// but still frees.
void PlayerAudio::freeMixers()
{
    if (m_currentPatch) {
        if (!BASS_SetDevice(DWORD(std::max(0, m_currentPatch->deviceIndex))))
            qWarning() << "[PlayerAudio] freeMixers: BASS_SetDevice failed" << m_currentPatch->deviceIndex
                       << BASS_ErrorGetCode();
    } else {
        qWarning() << "[PlayerAudio] freeMixers: m_currentPatch == nullptr";
    }
    if (m_insertRack)
        m_insertRack->setChannel(0);
    if (mixchanel) {
        // An all-zero matrix, with room for kRoutingChannels rows of two source columns, cuts the
        // sound before the stream disappears.
        const float silence[kRoutingChannels * 2] = {};
        BASS_Mixer_ChannelSetMatrix(mixchanel, silence);
        BASS_StreamFree(mixchanel);
        mixchanel = 0;
    }
}

// freeMixers zeroes mixchanel, so createMixers is forced to make a new one. The sources survive:
// freeing a mixer releases them, and reattachActiveSourcesToMixer links them to the new mix.
void PlayerAudio::rebuildMixerWithCurrentPatch()
{
    if (!m_currentPatch) {
        qWarning() << "[PlayerAudio] rebuildMixerWithCurrentPatch: m_currentPatch == nullptr";
        return;
    }
    freeMixers();
    createMixers();
    applyOutputMatrix();
}

// Links both source slots to the current channel mix and restores their volume and pause state
// from isplaying and clipGains. A slot that fails is skipped without stopping the other; the
// result is true once at least one slot is linked.
bool PlayerAudio::reattachActiveSourcesToMixer()
{
    if (!mixchanel) {
        qWarning() << "[PlayerAudio] reattachActiveSourcesToMixer: mixchanel is null";
        return false;
    }
    bool result = false;
    for (int c = 0; c < 2; ++c) {
        const HSTREAM h = mychanel[c];
        if (!h)
            continue;
        BASS_CHANNELINFO info;
        if (!BASS_ChannelGetInfo(h, &info)) {
            qWarning() << "[PlayerAudio] reattachActiveSourcesToMixer: invalid source handle" << c;
            mychanel[c] = 0;
            continue;
        }
        // Three cases follow: no parent means the source is just added, the current channel mix as
        // parent means the link is kept, and a different parent means it must be removed first,
        // since a channel can be in one mixer at a time.
        const HSTREAM parentMixer = BASS_Mixer_ChannelGetMixer(h);
        if (parentMixer && parentMixer != mixchanel && !BASS_Mixer_ChannelRemove(h)) {
            qWarning() << "[PlayerAudio] reattachActiveSourcesToMixer: ChannelRemove failed"
                       << "channel=" << c << "err=" << BASS_ErrorGetCode();
            continue;
        }
        const bool playing = isplaying[c].load();
        // A new link starts paused so the source is not heard before its volume is set below; a
        // playing source is released only after that.
        if (parentMixer != mixchanel
            && !BASS_Mixer_StreamAddChannel(mixchanel, h, kLinkFlags | BASS_MIXER_CHAN_PAUSE)) {
            qWarning() << "[PlayerAudio] reattachActiveSourcesToMixer: StreamAddChannel failed" << c;
            continue;
        }
        // A playing source gets its clip gain limited to 0..1, so 1.4 becomes 1.0, while an idle
        // one is held at 0.
        const float volume = playing ? std::clamp(clipGains[c], 0.0f, 1.0f) : 0.0f;
        if (!BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, volume))
            qWarning() << "[PlayerAudio] reattachActiveSourcesToMixer: set source volume failed" << c;
        if (playing) {
            // The third argument selects the bits to change and the second gives their new value,
            // so 0 with the pause mask clears pause. The other branch sets it explicitly because a
            // link that was kept may be running.
            if (BASS_Mixer_ChannelFlags(h, 0, BASS_MIXER_CHAN_PAUSE) == DWORD(-1))
                qWarning() << "[PlayerAudio] reattachActiveSourcesToMixer: clear pause failed" << c;
        } else if (BASS_Mixer_ChannelFlags(h, BASS_MIXER_CHAN_PAUSE, BASS_MIXER_CHAN_PAUSE) == DWORD(-1)) {
            qWarning() << "[PlayerAudio] reattachActiveSourcesToMixer: set pause failed" << c;
        }
        result = true;
    }
    return result;
}

// Stores the level first and pushes it to the stream only if a device and a channel mix exist. A
// level set before the chain is built is therefore not lost: createMixers applies the stored
// value.
void PlayerAudio::setLevelSansFade(double flevel)
{
    // std::clamp lets NaN through because its comparisons are false, hence the second test. 1.7
    // becomes 1.0 and NaN ends up as 0.
    mixerLevel = std::clamp(float(flevel), 0.0f, 1.0f);
    if (!(mixerLevel >= 0.0f)) // NaN
        mixerLevel = 0.0f;
    if (!m_currentPatch || m_currentPatch->deviceIndex <= 0 || !BASS_SetDevice(DWORD(m_currentPatch->deviceIndex))
        || !mixchanel)
        return;
    BASS_CHANNELINFO info;
    if (!BASS_ChannelGetInfo(mixchanel, &info)) {
        Error(QStringLiteral("setLevelSansFade: mixchanel invalid handle"));
        // The dead handle is cleared so that the rebuild creates a new mixer. createMixers calls
        // back into this method, but by then the handle is valid, so the recursion stops there.
        mixchanel = 0;
        rebuildMixerWithCurrentPatch();
        if (!mixchanel || !BASS_ChannelGetInfo(mixchanel, &info))
            return;
    }
    const float v = channelMixVolume();
    qCDebug(lcAudio).noquote() << "PlayerAudio set volume " << v << "mmute " << (muted ? "true" : "false")
                               << " master on " << (masterOn ? "true" : "false") << " mixerlevel " << mixerLevel;
    if (BASS_ChannelSetAttribute(mixchanel, BASS_ATTRIB_VOL, v))
        BASS_ChannelUpdate(mixchanel, 0);
    else
        Error(QStringLiteral("setLevelSansFade: BASS_ChannelSetAttribute failed"));
}

// The volume is computed from the masterOn member, so that member must hold its new value before
// this is called.
void PlayerAudio::setVolumeMaster(bool on)
{
    Q_UNUSED(on);
    if (mixchanel)
        BASS_ChannelSetAttribute(mixchanel, BASS_ATTRIB_VOL, channelMixVolume());
}

// Pushes the stored settings to the chain again: volume first, then pan gains, routing and output
// matrix. The gains come before the matrices because applyMatrixArtistique reads them.
void PlayerAudio::refreshParameter()
{
    if (!m_currentPatch)
        return;
    if (m_currentPatch->deviceIndex > 0 && BASS_SetDevice(DWORD(m_currentPatch->deviceIndex)) && mixchanel) {
        BASS_ChannelSetAttribute(mixchanel, BASS_ATTRIB_VOL, channelMixVolume());
        BASS_ChannelUpdate(mixchanel, 0);
    }
    BassEngine::panGains(panLeft, &leftPanGains[0], &leftPanGains[1]);
    BassEngine::panGains(panRight, &rightPanGains[0], &rightPanGains[1]);
    refreshMatrix();
    applyMatrixArtistique();
    applyOutputMatrix();
    setMasterOn(masterOn);
}

// Fills two values, left and right. False is returned only for a null array; a chain that is not
// built or not valid gives zeros and true, so a meter simply falls to silence.
bool PlayerAudio::meterLevels(float *levels)
{
    if (!levels)
        return false;
    levels[0] = 0.0f;
    levels[1] = 0.0f;
    if (!m_currentPatch || !mixchanel)
        return true;
    BASS_SetDevice(DWORD(std::max(0, m_currentPatch->deviceIndex)));
    BASS_CHANNELINFO info;
    if (!BASS_ChannelGetInfo(mixchanel, &info))
        return true;
    const float g = channelMixVolume();
    const DWORD level = BASS_Mixer_ChannelGetLevel(mixchanel);
    // The error value must be excluded first, because its two halves would otherwise read as about
    // 2.0 on both sides.
    if (level != DWORD(-1)) {
        // The low word is left and the high word right, with 32768 as full scale. A level of
        // 0x40008000 with g at 0.5 gives 0.5 on the left and 0.25 on the right.
        levels[0] = float(level & 0xFFFF) / 32768.0f * g;
        levels[1] = float(level >> 16) / 32768.0f * g;
    }
    return true;
}

void PlayerAudio::debugMixerState()
{
    // Leaves before any library query when the category is off, so the call costs next to nothing
    // in normal use.
    if (!lcAudio().isDebugEnabled())
        return;
    qCDebug(lcAudio) << "=== DEBUG MIXER STATE ===";
    qCDebug(lcAudio) << "mixchanel =" << mixchanel;
    if (!mixchanel) {
        qCDebug(lcAudio) << "❌ mixchanel est NULL";
        return;
    }
    if (m_currentPatch)
        BASS_SetDevice(DWORD(std::max(0, m_currentPatch->deviceIndex)));
    BASS_CHANNELINFO info;
    if (!BASS_ChannelGetInfo(mixchanel, &info)) {
        qCDebug(lcAudio) << "❌ Impossible de récupérer les infos du mixeur";
    } else {
        qCDebug(lcAudio) << "Mixer freq =" << info.freq;
        qCDebug(lcAudio) << "channels =" << info.chans;
    }
    float cpu = 0.0f;
    if (BASS_ChannelGetAttribute(mixchanel, BASS_ATTRIB_CPU, &cpu))
        qCDebug(lcAudio) << "CPU =" << cpu;
    else
        qCDebug(lcAudio) << "CPU UNAVAILABLE";
    qCDebug(lcAudio) << "Niveau =" << BASS_ChannelGetLevel(mixchanel);
    qCDebug(lcAudio) << "mychanel[newchanel] is mixed? " << BASS_Mixer_ChannelGetMixer(mychanel[newchanel]);
}
