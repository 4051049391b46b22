// PlayerAudio: fade values from the track (0..1) turned into source volumes
// relative to each clip's gain.

#include "audio/AudioPatch.h"
#include "audio/PlayerAudio.h"
#include "base/Logging.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// Last progress percentages logged, shared by every player.
int g_lastFadeInPercent = -1;
// Both starting values lie off the multiples of 20 that get logged, so the first such step is
// always written.
int g_lastFadeOutPercent = 101;

// The clamp keeps the result within an int: at most 1e6 * 100 = 1e8. A value of 0.204 gives 20.
int percentOf(double x)
{
    return int(std::lround(std::clamp(x, -1e6, 1e6) * 100.0));
}

} // namespace

// The source stays in the channel mix, silent and held, instead of being stopped or freed here.
// Its volume goes to 0 before the pause, so resuming it alone brings back no sound.
void PlayerAudio::silenceAndPause(int c)
{
    const HSTREAM h = mychanel[c];
    BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, 0.0f);
    BASS_Mixer_ChannelFlags(h, BASS_MIXER_CHAN_PAUSE, BASS_MIXER_CHAN_PAUSE);
    BASS_ChannelUpdate(h, 0);
}

void PlayerAudio::applyFadeIn(double value)
{
    if (!m_currentPatch)
        return;
    const int c = newchanel;
    const HSTREAM h = mychanel[c];
    const DWORD device = DWORD(std::max(0, m_currentPatch->deviceIndex));
    // Fade-in steps may still arrive after the clip has ended. They hold the stream at silence
    // instead of raising a channel that no longer plays.
    if (!isplaying[c].load() || clipRows[c] < 0) {
        if (h) {
            BASS_SetDevice(device);
            BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, 0.0f);
            BASS_ChannelUpdate(h, 0);
        }
        return;
    }
    if (!h)
        return;
    BASS_SetDevice(device);
    const double x = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    // The fade's start (0) is already on the ramp the play started: the
    // ramp runs until a step above it.
    if (m_startRamping[c] && !(x > 0))
        return;
    m_startRamping[c] = false;
    const float b = std::clamp(fadeStartLevel[c], 0.0f, 1.0f);
    const float g = clipGains[c];
    // Runs from the start level to the clip's gain, not to full volume. With a start of 0.2, a
    // gain of 0.8 and x = 0.5, the volume is 0.2 + 0.6 * 0.5 = 0.5.
    const float volume = b + (g - b) * float(x);
    BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, volume);
    BASS_ChannelUpdate(h, 0);
    const int p = percentOf(value);
    if (p % 20 == 0 && p != g_lastFadeInPercent) {
        qCDebug(lcAudio) << "[PlayerAudio::applyFadeIn] Progress:" << p << "% - volume:" << volume;
        g_lastFadeInPercent = p;
    }
}

void PlayerAudio::applyFadeOut(double value)
{
    // A fadeChannel of -2 marks a fade that has finished: late steps are dropped until a fade is
    // armed again. -1 means that no channel is chosen yet.
    if (!m_currentPatch || fadeChannel == -2)
        return;
    const DWORD device = DWORD(std::max(0, m_currentPatch->deviceIndex));
    const double x = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    const bool done = !(value > 0); // NaN ends the fade too

    if (fadeAllChannels) {
        // Evaluated afresh at each use, so a clip that reaches its own end during the fade drops
        // out of it, and the spared channel is never touched.
        const auto armed = [this](int c) { return c != fadeAllSpare && isplaying[c].load(); };
        BASS_SetDevice(device);
        for (int c = 0; c < 2; ++c) {
            if (!armed(c) || !mychanel[c])
                continue;
            BASS_ChannelSetAttribute(mychanel[c], BASS_ATTRIB_VOL, clipGains[c] * float(x));
            BASS_ChannelUpdate(mychanel[c], 0);
        }
        // Every armed clip ended by itself before the fade did. Completion is still signalled, so
        // whoever drives the fade is not left waiting.
        if (!armed(0) && !armed(1)) {
            fadeAllChannels = false;
            emit fadeOutCompleted();
            return;
        }
        if (!done)
            return;
        for (int c = 0; c < 2; ++c) {
            if (!armed(c))
                continue;
            isplaying[c].store(false);
            if (mychanel[c])
                silenceAndPause(c);
            emit isPlayed(clipRows[c], trackColumn, false);
        }
        // The fade is closed before the signal goes out, so a slot that runs directly and arms
        // another fade does not have its choice overwritten here.
        fadeAllChannels = false;
        fadeChannel = -2;
        emit fadeOutCompleted();
        return;
    }

    int f = fadeChannel;
    if (f != 0 && f != 1) {
        const bool a = isplaying[0].load(), b = isplaying[1].load();
        if (a && b) {
            // With both channels playing, the fade belongs to the previous clip; the one that just
            // started on newchanel keeps its level.
            f = exchanel;
            qCDebug(lcAudio) << "[PlayerAudio::applyFadeOut] Auto-detected channel" << f << "(both playing)";
        } else if (a) {
            f = 0;
            qCDebug(lcAudio) << "[PlayerAudio::applyFadeOut] Auto-detected channel 0";
        } else if (b) {
            f = 1;
            qCDebug(lcAudio) << "[PlayerAudio::applyFadeOut] Auto-detected channel 1";
        } else {
            emit fadeOutCompleted();
            return;
        }
        // The choice is kept for the following steps, so the fade stays on one channel even if the
        // other starts or stops meanwhile.
        fadeChannel = f;
        qCDebug(lcAudio).nospace() << "[PlayerAudio::applyFadeOut] isplaying[0]=" << (a ? "true" : "false")
                                   << ", isplaying[1]=" << (b ? "true" : "false");
    }
    if (!isplaying[f].load())
        return;
    const HSTREAM h = mychanel[f];
    if (!h) {
        qCDebug(lcAudio) << "[PlayerAudio::applyFadeOut] No source for channel" << f << ", waiting...";
        return;
    }
    BASS_SetDevice(device);
    const float volume = float(std::isfinite(value) ? value : 0.0) * clipGains[f];
    BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, volume);
    BASS_ChannelUpdate(h, 0);
    if (done) {
        isplaying[f].store(false);
        silenceAndPause(f);
        // When the same cue was fired again, its row is still playing on the other channel, and
        // reporting it as stopped would be wrong. The fade itself is complete either way.
        if (!rowStillPlaysOnOtherChannel(f))
            emit isPlayed(clipRows[f], trackColumn, false);
        emit fadeOutCompleted();
        fadeChannel = -2;
        return;
    }
    const int p = percentOf(value);
    if (p % 20 == 0 && p != g_lastFadeOutPercent) {
        qCDebug(lcAudio) << "[PlayerAudio::applyFadeOut] Progress:" << p << "% - volume:" << volume << "channel:" << f;
        g_lastFadeOutPercent = p;
    }
}

bool PlayerAudio::armFadeOutForRow(int row)
{
    // Fading a single row cancels an all-channel fade, even when the row turns out not to be
    // playing. In that case fadeChannel keeps its value and the caller gets false. If both
    // channels play the row, channel 0 is taken.
    fadeAllChannels = false;
    fadeAllSpare = -1;
    int f = -1;
    if (isplaying[0].load() && clipRows[0] == row)
        f = 0;
    else if (isplaying[1].load() && clipRows[1] == row)
        f = 1;
    else
        return false;
    fadeChannel = f;
    qCDebug(lcAudio) << "[PlayerAudio] armFadeOutForRow row=" << row << "-> channel" << f;
    return true;
}

void PlayerAudio::armFadeOutForAllChannels(int spareChannel)
{
    fadeAllChannels = true;
    fadeAllSpare = spareChannel == 0 || spareChannel == 1 ? spareChannel : -1;
    // Also lifts the -2 left by a finished fade, which would otherwise make applyFadeOut ignore
    // every step.
    fadeChannel = -1;
}

double PlayerAudio::currentFadeLevel()
{
    auto levelOf = [this](int c) -> double {
        float v = 0.0f;
        if (!mychanel[c] || !BASS_ChannelGetAttribute(mychanel[c], BASS_ATTRIB_VOL, &v))
            return -1.0;
        // The gain is divided out because applyFadeOut multiplies it in again: a volume of 0.4
        // with a gain of 0.8 gives 0.5, and a fade from 0.5 starts at 0.4 without a jump. With a
        // zero gain, the raw volume is used.
        const double level = clipGains[c] > 0 ? double(v) / double(clipGains[c]) : double(v);
        return std::clamp(level, 0.0, 1.0);
    };
    if (fadeAllChannels) {
        // The channels share one fade value, so it starts from the loudest of them; a quieter one
        // is set to that same relative level at the first step.
        double best = 0.0;
        for (int c = 0; c < 2; ++c) {
            if (c != fadeAllSpare && isplaying[c].load())
                best = std::max(best, levelOf(c));
        }
        return best;
    }
    int f = fadeChannel;
    if (f == 0 || f == 1) {
        if (!isplaying[f].load())
            return 0.0;
    } else {
        // Picks the channel by the same rule as applyFadeOut but does not store it, so asking for
        // the level arms nothing.
        const bool a = isplaying[0].load(), b = isplaying[1].load();
        if (a && b)
            f = exchanel;
        else if (a)
            f = 0;
        else if (b)
            f = 1;
        else
            return 0.0;
    }
    return std::max(0.0, levelOf(f));
}

void PlayerAudio::setClipGain(float gain, int channel)
{
    if ((channel != 0 && channel != 1) || !m_currentPatch || !std::isfinite(gain))
        return;
    const int c = channel;
    const float old = clipGains[c];
    // Equal within a relative 1e-5 (two zeros count as equal).
    if (std::min(std::fabs(old), std::fabs(gain)) >= std::fabs(old - gain) * 100000.0f)
        return;
    // Stored even when the channel is silent or empty, since later fade steps compute their volume
    // from it.
    clipGains[c] = gain;
    const HSTREAM h = mychanel[c];
    if (!h || !isplaying[c].load())
        return;
    BASS_SetDevice(DWORD(std::max(0, m_currentPatch->deviceIndex)));
    float v = 0.0f;
    float next = 0.0f;
    // Keeps the progress of a running fade: with an old gain of 0.8, a volume of 0.4 and a new
    // gain of 0.6, the volume becomes 0.3, still half the gain. Without a usable old volume or
    // gain there is no ratio to keep, and the new gain is set directly, at most 1.
    if (BASS_ChannelGetAttribute(h, BASS_ATTRIB_VOL, &v) && v > 0 && old != 0.0f)
        next = std::clamp(gain / old * v, 0.0f, 1.0f);
    else
        next = std::min(gain, 1.0f);
    BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, next);
    BASS_ChannelUpdate(h, 0);
}
