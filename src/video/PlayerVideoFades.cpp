// Video player: the 40 ms picture-to-sound sync, fades, stops, the manual
// crossfade stop and pause.

#include "video/PlayerVideo.h"

#include "audio/AudioPatch.h"
#include "base/Logging.h"
#include "tracks/MasterTrack.h"

#include <QDebug>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A value that is not finite becomes 0, so a bad level ends as silence or black. NaN would
// otherwise pass through std::clamp unchanged, because its comparisons are all false.
double clampUnit(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

const char *channelLetter(int channel)
{
    return channel == 0 ? "A" : "B";
}

// Ends a running volume slide where it is.
bool cancelSlide(HSTREAM stream)
{
    // No slide to end counts as success, so callers need no check of their own before calling.
    if (!BASS_ChannelIsSliding(stream, BASS_ATTRIB_VOL))
        return true;
    float volume = 0.0f;
    BASS_ChannelGetAttribute(stream, BASS_ATTRIB_VOL, &volume);
    // A slide of 0 ms to the volume just read takes the place of the running one, so the level
    // neither jumps nor moves on.
    return BASS_ChannelSlideAttribute(stream, BASS_ATTRIB_VOL, volume, 0);
}

// Longest wait of a new clip's sound for its first picture.
constexpr qint64 kSoundHoldLimitMs = 2000;

} // namespace

// Sync

void PlayerVideo::syncVideoToBass()
{
    // The clip's sound reaches the master: its meter reads while it plays.
    if (m_usingBassAudio && !paused)
        MasterTrack::wakeMeters();
    for (int c = 0; c < 2; ++c) {
        VideoChannel &ch = m_channels[c];
        if (!ch.player)
            continue;
        // With sound, the stream's position in the mixer is the clock and the picture is moved to
        // match it. Without sound there is nothing to follow, and the other branch just keeps the
        // player running.
        if (m_usingBassAudio) {
            // A player in error is passed over, or each tick would call play() on it again.
            if (paused || !isChannelActive(c) || mychanel[c] == 0 || ch.player->error() != QMediaPlayer::NoError)
                continue;
            if (m_soundHeld[c]) {
                // Nothing to follow until the picture runs; a picture that
                // never comes lets the sound go after a while.
                if (ch.player->position() > ch.startPositionMs)
                    releaseSound(c, "picture runs");
                else if (m_soundHeldSince[c].elapsed() >= kSoundHoldLimitMs)
                    releaseSound(c, "picture late");
                else
                    continue;
            }
            // This is the position within the source stream, given in bytes. It reads as -1 when
            // the stream is not in a mixer, and the channel then waits for a later tick.
            const QWORD bytes = BASS_Mixer_ChannelGetPosition(mychanel[c], BASS_POS_BYTE);
            if (bytes == QWORD(-1))
                continue;
            const double seconds = BASS_ChannelBytes2Seconds(mychanel[c], bytes);
            if (seconds < 0)
                continue;
            const qint64 target = qint64(std::round(seconds * 1000.0));
            // Positive drift means the picture is behind the sound, negative that it is ahead.
            const qint64 drift = target - ch.player->position();
            // A seek can block for a while and the sound runs on meanwhile:
            // corrective seeks aim ahead, by a lead that the drift left after
            // each one adjusts; without it the picture lands behind again
            // and the ticks keep seeking.
            if (m_seekMade[c]) {
                // The drift left by the last seek is added to the lead. Example: a drift of 300
                // seeks to the target with lead 0; the next tick still finds 150, so the lead
                // becomes 150 and the seek aims 150 ms ahead; a drift of -20 then trims the lead
                // to 130 and needs no seek. The lead stays within 0 to 1000 ms.
                m_seekLeadMs[c] = std::clamp<qint64>(m_seekLeadMs[c] + drift, 0, 1000);
                m_seekMade[c] = false;
            }
            // Up to 80 ms, two ticks of the timer, is tolerated in either direction, since every
            // seek disturbs the picture.
            if (std::abs(drift) > 80) {
                ch.player->setPosition(target + m_seekLeadMs[c]);
                m_seekMade[c] = true;
            }
            if (ch.player->playbackState() != QMediaPlayer::PlayingState)
                ch.player->play();
        } else if (!ch.holdingLastFrame && isChannelActive(c) && ch.player->playbackState() != QMediaPlayer::PlayingState
                   && !paused) {
            ch.player->play();
        }
    }
    auto stopped = [this](int c) {
        return !m_channels[c].player || m_channels[c].player->playbackState() == QMediaPlayer::StoppedState;
    };
    // The timer ends itself once no channel is active and both players are stopped. A player that
    // is merely paused does not count as stopped and keeps it going.
    if (!isChannelActive(0) && !isChannelActive(1) && stopped(0) && stopped(1))
        m_syncTimer->stop();
}

// Cancel and retire

void PlayerVideo::cancelFades()
{
    // Three kinds of fade end here: the per-channel picture fades, the manual stop fade and the
    // volume slides inside BASS. Alpha and volume stay where the fades left them, so whatever
    // follows continues from the present level.
    stopChannelFadeAnimations();
    if (m_manualStopFadeAnimation) {
        // Stopping an animation before its end does not emit finished, so the stop it was leading
        // to is not carried out. It is deleted later because this can run from inside one of its
        // own signals.
        m_manualStopFadeAnimation->stop();
        m_manualStopFadeAnimation->deleteLater();
        m_manualStopFadeAnimation = nullptr;
    }
    m_stopWithFadesRequested = false;
    m_loopRestartBlocked = false;
    m_stopFadeRunning = false;
    m_manualStopFadeActive = false;
    for (int c = 0; c < 2; ++c) {
        qCDebug(lcPerf).noquote() << QStringLiteral("[PLAYER] %1 stop fade=0").arg(QLatin1String(channelLetter(c)));
        const HSTREAM stream = mychanel[c];
        if (!stream || !BASS_ChannelIsSliding(stream, BASS_ATTRIB_VOL))
            continue;
        float volume = 0.0f;
        if (!BASS_ChannelGetAttribute(stream, BASS_ATTRIB_VOL, &volume)) {
            qWarning() << "[PlayerVideo] fade cancel: get volume failed" << c << BASS_ErrorGetCode();
            volume = 0.0f;
        }
        if (!BASS_ChannelSlideAttribute(stream, BASS_ATTRIB_VOL, volume, 0))
            qWarning() << "[PlayerVideo] fade cancel: slide cancel failed" << c << BASS_ErrorGetCode();
    }
    qCDebug(lcPerf) << "[PlayerVideo] fade cancelled";
}

// Cuts off the channel named by fadeChannel and empties its slot: stream, picture, row and alpha.
// It acts only while both channels are active, so a clip playing alone is never cut. The values -1
// and -2 of fadeChannel name no channel and end the call early.
void PlayerVideo::retireSupersededFadeChannel()
{
    const int c = fadeChannel;
    if (!isChannelActive(0) || !isChannelActive(1) || !validChannel(c))
        return;
    qCDebug(lcPerf) << "[PlayerVideo] retireSupersededFadeChannel"
             << "channel=" << c << "row=" << clipRows[c] << "alpha=" << clampUnit(m_channelAlpha[c])
             << "volume=" << channelVolume(c);
    // The picture fade has to end first, or its next step would write a new alpha over the zero
    // set below.
    stopChannelFadeAnimation(c);
    makeDeviceCurrent();
    if (const HSTREAM stream = mychanel[c]) {
        cancelSlide(stream);
        BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, 0.0f);
        BASS_ChannelStop(stream);
        BASS_Mixer_ChannelRemove(stream);
        // Here the stream is freed, while stopBothChannelsImmediately only takes it out of the
        // mixer. The handle must be zeroed with it, because other methods take any value but 0 for
        // a usable stream.
        BASS_StreamFree(stream);
        mychanel[c] = 0;
    }
    if (isChannelActive(c))
        setChannelActive(c, false);
    stopVideoPlayback(c, true);
    clipRows[c] = -1;
    m_channelAlpha[c] = m_fadeInStartAlpha[c] = 0.0;
    pushChannelOpacity(c);
    // With -1 fadeTargetChannel goes on to look for an active or visible channel; -2 would tell it
    // that there is no target at all.
    fadeChannel = -1;
}

// Stop requests

void PlayerVideo::stop(qreal fadeOutMs)
{
    // The default of -1 becomes 0, which ends in an immediate cut.
    requestStopFade(std::max<double>(fadeOutMs, 0.0), 5);
}

// Unlike stop(), this does not look at m_fadeOutActive, so it also takes over a stop fade already
// under way: stopWithClipFade cancels that one and starts again from the levels reached.
void PlayerVideo::stopAll(qreal fadeOutMs)
{
    m_stopRequested = true;
    const double d = std::max<double>(fadeOutMs, 0.0);
    stopWithClipFade(d, d);
}

// The first request wins. Until completeStop clears m_fadeOutActive, further requests are dropped,
// so pressing stop repeatedly neither restarts nor lengthens the fade.
void PlayerVideo::requestStopFade(double durationMs, int source)
{
    if (m_fadeOutActive) {
        qCDebug(lcPerf) << "[VideoFade] DUPLICATE IGNORED"
                 << "existingSource=" << m_fadeSource << "newSource=" << source;
        return;
    }
    m_stopRequested = true;
    m_fadeOutActive = true;
    m_fadeSource = source;
    qCDebug(lcPerf) << "[VideoFade] START source=" << source << "durationMs=" << durationMs;
    // Written as a comparison, this turns NaN into 0 as well as negative durations.
    const double d = durationMs > 0 ? durationMs : 0.0;
    stopWithClipFade(d, d);
}

// Stops both channels, each over its own duration, or cuts at once when there is nothing to fade.
// A single animation as long as the longer fade drives both.
void PlayerVideo::stopWithClipFade(double fadeOutMsA, double fadeOutMsB)
{
    qCDebug(lcPerf) << "[PlayerVideo] stop requested using manual fades:"
             << "channelA=" << fadeOutMsA << "channelB=" << fadeOutMsB;
    // This must come before the two flags are set, since cancelFades clears them.
    cancelFades();
    m_stopWithFadesRequested = true;
    m_loopRestartBlocked = true;

    const double clipFadeOut[2] = {std::max(fadeOutMsA, 0.0), std::max(fadeOutMsB, 0.0)};
    bool running = false;
    double total = 0.0, stopLevel = 0.0;
    for (int c = 0; c < 2; ++c) {
        const bool mediaRunning =
            m_channels[c].player && m_channels[c].player->playbackState() != QMediaPlayer::StoppedState;
        // Any one sign of life is enough, so a silent video, a sound without a picture and a
        // player still running are all brought to a stop.
        if (isChannelActive(c) || mychanel[c] != 0 || mediaRunning) {
            const double level = clampUnit(channelLevel(c));
            // The duration shrinks with the present level, so the fade keeps its usual speed.
            // Example: a fade of 2000 ms on a channel at level 0.5 takes 1000 ms.
            m_stopFadeChannelDurationMs[c] = clipFadeOut[c] * level;
            running = true;
            stopLevel = std::max(stopLevel, level);
        } else {
            m_stopFadeChannelDurationMs[c] = 0.0;
        }
        total = std::max(total, m_stopFadeChannelDurationMs[c]);
    }
    qCDebug(lcPerf) << "[PlayerVideo] manual stop fade level:" << stopLevel << "duration:" << total
             << "channelDurations=" << m_stopFadeChannelDurationMs[0] << m_stopFadeChannelDurationMs[1];

    // Nothing running, nothing audible or visible, or no duration: a fade would have no effect, so
    // the stop is completed directly. fadeOutFinished is still emitted, without a fadeOutStarted
    // before it.
    if (!running || stopLevel <= 0.0 || total <= 0.0) {
        qWarning() << "[VIDEO CUT DETECTED] stopWithClipFade: zero fade duration, cutting immediately instead of fading"
                   << "hasActiveChannel=" << running << "currentLevel=" << stopLevel << "stopFadeDurationMs=" << total
                   << "fadeOutMsChannelA=" << fadeOutMsA << "fadeOutMsChannelB=" << fadeOutMsB
                   << "clipFadeOutMs[0]=" << clipFadeOut[0] << "clipFadeOutMs[1]=" << clipFadeOut[1];
        completeStop("[PlayerVideo] stop complete");
        return;
    }
    m_loopRestartBlocked = true;
    m_stopFadeRunning = true;
    manualFadeNeed = true;
    needStop = true;
    paused = false;
    startManualStopFade(total);
}

// Common end of a faded and an immediate stop. The signal comes after the reset, so a slot that
// starts the next clip or another stop finds a clean state and is not turned away by
// m_fadeOutActive.
void PlayerVideo::completeStop(const char *message)
{
    m_fadeOutActive = false;
    m_fadeSource = 5;
    stopBothChannelsImmediately();
    resetPlaybackState();
    emit fadeOutFinished();
    qCDebug(lcPerf) << message;
}

void PlayerVideo::startManualStopFade(double durationMs)
{
    qCDebug(lcPerf) << "[PlayerVideo] manual stop fade duration:" << durationMs;
    if (m_manualStopFadeAnimation) {
        m_manualStopFadeAnimation->stop();
        m_manualStopFadeAnimation->deleteLater();
        m_manualStopFadeAnimation = nullptr;
    }
    m_manualStopFadeActive = true;
    m_stopFadeDurationMs = std::max(durationMs, 0.0);
    for (int c = 0; c < 2; ++c) {
        // The steps scale these starting values instead of the current ones; otherwise each step
        // would multiply the reduction of the one before.
        m_stopFadeStartVolume[c] = channelVolume(c);
        m_stopFadeStartAlpha[c] = clampUnit(m_channelAlpha[c]);
    }
    auto *animation = new QVariantAnimation(this);
    // The animation takes an int, so the duration is kept between 1 ms and INT_MAX.
    animation->setDuration(int(std::clamp(std::round(durationMs), 1.0, double(INT_MAX))));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, this, &PlayerVideo::onManualStopFadeValueChanged);
    connect(animation, &QVariantAnimation::finished, this, &PlayerVideo::onManualStopFadeAnimationFinished);
    // The member must be set before start(), because the slots accept values only from the
    // animation stored here.
    m_manualStopFadeAnimation = animation;
    emit fadeOutStarted(qint64(durationMs));
    animation->start();
}

void PlayerVideo::onManualStopFadeValueChanged(const QVariant &value)
{
    // Ignores a value from an animation that has been replaced, and any that arrives after the
    // stop was cancelled or completed.
    if (sender() != m_manualStopFadeAnimation || !m_stopWithFadesRequested)
        return;
    const double progress = clampUnit(value.toDouble());
    applyManualStopFade(progress);
    emit fadeOutProgress(100.0 * progress);
}

// Turns the shared progress into elapsed time and lets each channel fall over its own duration.
// Example: with 1000 ms for A and 2000 ms for B, progress 0.25 is 500 ms, leaving A at 0.5 and B
// at 0.75 of their starting values; at 0.5 A has reached 0 while B is halfway.
void PlayerVideo::applyManualStopFade(double progress)
{
    if (!m_manualStopFadeActive)
        return;
    const double elapsed = m_stopFadeDurationMs * progress;
    for (int c = 0; c < 2; ++c) {
        const double duration = m_stopFadeChannelDurationMs[c];
        // A channel with duration 0 keeps this 0 and goes dark and silent at the first step.
        double remain = 0.0;
        if (duration > 0.0)
            remain = std::min(1.0, 1.0 - elapsed / duration);
        if (remain > 0.0) {
            setChannelVolume(c, m_stopFadeStartVolume[c] * remain);
            m_channelAlpha[c] = clampUnit(m_stopFadeStartAlpha[c] * remain);
        } else {
            setChannelVolume(c, 0.0);
            m_channelAlpha[c] = 0.0;
        }
        pushChannelOpacity(c);
    }
}

void PlayerVideo::onManualStopFadeAnimationFinished()
{
    auto *animation = qobject_cast<QVariantAnimation *>(sender());
    if (!animation)
        return;
    if (animation != m_manualStopFadeAnimation) {
        animation->deleteLater();
        return;
    }
    // Cleared before completeStop, so a slot of fadeOutFinished that begins a new stop does not
    // find the finished animation here.
    m_manualStopFadeAnimation = nullptr;
    animation->deleteLater();
    emit fadeOutProgress(100.0);
    completeStop("[PlayerVideo] stop complete after manual fade");
}

// Cuts sound and picture of both channels without a fade. The streams leave the mixer but are not
// freed, and their handles stay in mychanel.
void PlayerVideo::stopBothChannelsImmediately()
{
    qWarning() << "[VIDEO CUT DETECTED] stopBothChannelsImmediately called — video will CUT, not fade"
               << "m_fadeOutActive=" << m_fadeOutActive << "m_stopFadeRunning=" << m_stopFadeRunning
               << "source=" << m_fadeSource;
    for (int c = 0; c < 2; ++c) {
        if (const HSTREAM stream = mychanel[c]) {
            if (!cancelSlide(stream))
                qWarning() << "[PlayerVideo] stop: slide cancel failed" << c << BASS_ErrorGetCode();
            if (!BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, 0.0f))
                qWarning() << "[PlayerVideo] stop: set volume failed" << c << BASS_ErrorGetCode();
            // A stream that was not playing is no failure here, so that code is not reported.
            if (!BASS_ChannelStop(stream) && BASS_ErrorGetCode() != BASS_ERROR_ALREADY)
                qWarning() << "[PlayerVideo] stop: BASS_ChannelStop failed" << c << BASS_ErrorGetCode();
            if (!BASS_Mixer_ChannelRemove(stream)) {
                const int code = BASS_ErrorGetCode();
                // These codes mean that the stream was no longer in a mixer, which is the state
                // wanted anyway.
                if (code != BASS_ERROR_HANDLE && code != BASS_ERROR_ALREADY)
                    qWarning() << "[PlayerVideo] stop: ChannelRemove failed" << c << code;
            }
        }
        stopVideoPlayback(c, true);
    }
    resetPlaybackState();
}

// Puts both channels and every stop or fade flag back to the idle state. It does not itself stop
// streams or players, so those have to be stopped as well, as stopBothChannelsImmediately does
// before calling it.
void PlayerVideo::resetPlaybackState()
{
    for (int c = 0; c < 2; ++c) {
        m_lastImage[c] = QImage();
        m_pendingFrame[c] = QVideoFrame();
    }
    for (int c = 0; c < 2; ++c) {
        if (isChannelActive(c))
            setChannelActive(c, false);
        setChannelVolume(c, 0.0);
        m_channelAlpha[c] = 0.0;
        pushChannelOpacity(c);
    }
    newchanel = 0;
    exchanel = 1;
    // With -2 fadeTargetChannel returns -1, so a late fade step from the track touches no channel.
    fadeChannel = -2;
    // A stop arms every channel; the next clip must not fade out with it.
    fadeAllChannels = false;
    fadeAllSpare = -1;
    needStop = true;
    paused = false;
    m_usingBassAudio = false;
    m_stopRequested = false;
    m_stopWithFadesRequested = false;
    m_loopRestartBlocked = false;
    m_stopFadeRunning = false;
    m_manualStopFadeActive = false;
    m_stopFadeChannelDurationMs[0] = m_stopFadeChannelDurationMs[1] = 0.0;
    m_stopFadeDurationMs = 0.0;
    // Every stop ends an armed crossfade, so it cannot drive a later clip.
    m_crossfadeArmed = false;
    m_syncTimer->stop();
    resetFps();
}

// Fade steps driven by the track

void PlayerVideo::setFadeInAlpha(double x)
{
    const int c = newchanel;
    if (!validChannel(c))
        return;
    // The fade runs from the alpha the channel had at its start up to the master alpha. With
    // master 1.0 and start 0.4, x = 0.5 gives 0.6 * 0.5 + 0.4 = 0.7 and x = 1 gives 1.0. A start
    // above the master is lowered to it, so the alpha never passes the master.
    const double start = std::min(m_fadeInStartAlpha[c], m_masterAlpha);
    m_channelAlpha[c] = (start > 0 ? m_masterAlpha - start : m_masterAlpha) * std::clamp(x, 0.0, 1.0) + std::max(start, 0.0);
    pushChannelOpacity(c);
}

// Moves sound and picture together. During a stop it does nothing, or the track's fade-in would
// raise what the stop is lowering.
void PlayerVideo::applyFadeIn(double level)
{
    if (m_stopWithFadesRequested)
        return;
    PlayerAudio::applyFadeIn(level);
    setFadeInAlpha(level);
}

// The picture's half of applyFadeIn: the volume is not touched here.
void PlayerVideo::applyManualFadeInStep(double x)
{
    if (m_stopWithFadesRequested)
        return;
    setFadeInAlpha(x);
}

// Scales the master alpha, not the channel's present one, and keeps the result between 0 and the
// master. With master 0.8, x = 0.5 gives 0.4 and x = 1.2 still gives 0.8.
double PlayerVideo::fadeOutAlpha(double x) const
{
    return std::max(0.0, std::min(m_masterAlpha, m_masterAlpha * x));
}

void PlayerVideo::applyFadeOut(double level)
{
    if (m_stopWithFadesRequested) {
        // The track's level runs from 1 down to 0, the fade's progress up.
        if (m_manualStopFadeActive)
            applyManualStopFade(1.0 - std::clamp(level, 0.0, 1.0));
        return;
    }
    // The targets are read before the audio side takes its step, so the picture follows the same
    // channels even if that step changes them.
    const bool allArmed = fadeAllChannels;
    const int spare = fadeAllSpare;
    const int target = fadeTargetChannel();
    PlayerAudio::applyFadeOut(level);
    if (allArmed) {
        for (int c = 0; c < 2; ++c) {
            // A channel that is no longer active but still visible is faded too, so no picture is
            // left standing.
            if (c == spare || (!isChannelActive(c) && m_channelAlpha[c] <= 0.0))
                continue;
            m_channelAlpha[c] = fadeOutAlpha(level);
            pushChannelOpacity(c);
            if (m_channelAlpha[c] <= 0.0) {
                // Without sound the picture alone decides when the channel ends, so it is marked
                // inactive here. With sound the active flag is left alone and only the picture is
                // stopped.
                if (!hasSound(c) && isChannelActive(c))
                    setChannelActive(c, false);
                stopVideoPlayback(c, true);
            }
        }
    } else if (validChannel(target)) {
        m_channelAlpha[target] = fadeOutAlpha(level);
        pushChannelOpacity(target);
        if (m_channelAlpha[target] <= 0.0) {
            if (!hasSound(target))
                setChannelActive(target, false);
            stopVideoPlayback(target, true);
        }
    }
}

// Moves the picture alone. Unlike applyFadeOut, reaching 0 stops nothing, so a later step with a
// higher x brings the picture back.
void PlayerVideo::applyManualFadeOutStep(double x)
{
    if (m_stopWithFadesRequested)
        return;
    if (fadeAllChannels) {
        for (int c = 0; c < 2; ++c) {
            if (!isChannelActive(c) || c == fadeAllSpare)
                continue;
            m_channelAlpha[c] = std::max(0.0, std::min(m_masterAlpha, x * m_masterAlpha));
            pushChannelOpacity(c);
        }
        return;
    }
    const int target = fadeTargetChannel();
    if (validChannel(target)) {
        m_channelAlpha[target] = std::max(0.0, std::min(m_masterAlpha, x * m_masterAlpha));
        pushChannelOpacity(target);
    }
}

// Targets and levels

int PlayerVideo::fadeTargetChannel() const
{
    // The order matters: -2 rules out any target, a named channel comes next, then the active
    // channels, and last a visible one. When both are active exchanel is taken; when neither is
    // active and both or none are visible, there is no target.
    if (fadeChannel == -2)
        return -1;
    if (validChannel(fadeChannel))
        return fadeChannel;
    const bool activeA = isChannelActive(0), activeB = isChannelActive(1);
    if (activeA && activeB)
        return exchanel;
    if (activeA)
        return 0;
    if (activeB)
        return 1;
    const bool visibleA = isChannelVisible(0), visibleB = isChannelVisible(1);
    if (visibleA && !visibleB)
        return 0;
    if (visibleB && !visibleA)
        return 1;
    return -1;
}

double PlayerVideo::currentFadeLevel()
{
    const double audio = PlayerAudio::currentFadeLevel();
    if (fadeAllChannels) {
        double level = audio;
        for (int c = 0; c < 2; ++c)
            if (isChannelActive(c) && c != fadeAllSpare)
                level = std::max(level, m_channelAlpha[c]);
        return clampUnit(level);
    }
    const int target = fadeTargetChannel();
    if (validChannel(target))
        return clampUnit(std::max(m_channelAlpha[target], audio));
    return audio;
}

// No stream and a failed read both give 0, so the callers need no check for a channel without
// sound.
double PlayerVideo::channelVolume(int channel)
{
    if (!validChannel(channel) || mychanel[channel] == 0)
        return 0.0;
    float volume = 0.0f;
    if (!BASS_ChannelGetAttribute(mychanel[channel], BASS_ATTRIB_VOL, &volume)) {
        qWarning() << "[PlayerVideo] current volume failed" << channel << BASS_ErrorGetCode();
        return 0.0;
    }
    return clampUnit(volume);
}

void PlayerVideo::setChannelVolume(int channel, double value)
{
    if (!validChannel(channel) || mychanel[channel] == 0)
        return;
    if (!BASS_ChannelSetAttribute(mychanel[channel], BASS_ATTRIB_VOL, float(clampUnit(value)))
        || !BASS_ChannelUpdate(mychanel[channel], 0))
        qWarning() << "[PlayerVideo] set volume failed" << channel << BASS_ErrorGetCode();
}

// Takes the stronger of sound and picture. A silent clip at alpha 1 therefore has level 1 and gets
// its whole stop fade.
double PlayerVideo::channelLevel(int channel)
{
    return clampUnit(std::max(channelVolume(channel), clampUnit(channelAlpha(channel))));
}

// Per-channel stop fades

void PlayerVideo::fadeOutChannel(int channel, double durationMs)
{
    if (!validChannel(channel))
        return;
    // A new fade replaces the one running on this channel and starts from the alpha that one had
    // reached. The fade lowers the picture only; the volume is left alone.
    stopChannelFadeAnimation(channel);
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(int(std::clamp(std::round(durationMs), 1.0, double(INT_MAX))));
    animation->setStartValue(clampUnit(m_channelAlpha[channel]));
    animation->setEndValue(0.0);
    m_channelFadeAnimations[channel] = animation;
    connect(animation, &QVariantAnimation::valueChanged, this, [this, channel, animation](const QVariant &value) {
        // The captured pointer tells whether this animation is still the channel's current one; a
        // replaced fade must not write into its successor's alpha.
        if (m_channelFadeAnimations[channel] != animation)
            return;
        m_channelAlpha[channel] = clampUnit(value.toDouble());
        pushChannelOpacity(channel);
    });
    connect(animation, &QVariantAnimation::finished, this, [this, channel, animation] {
        if (m_channelFadeAnimations[channel] != animation) {
            animation->deleteLater();
            return;
        }
        m_channelFadeAnimations[channel] = nullptr;
        animation->deleteLater();
        m_channelAlpha[channel] = 0.0;
        pushChannelOpacity(channel);
        if (isChannelActive(channel))
            setChannelActive(channel, false);
        stopVideoPlayback(channel, true);
    });
    animation->start();
}

void PlayerVideo::stopChannelFadeAnimation(int channel)
{
    if (!validChannel(channel) || !m_channelFadeAnimations[channel])
        return;
    // The slot is emptied before stop(), so the handlers above no longer accept the animation
    // whatever it still emits.
    QVariantAnimation *animation = std::exchange(m_channelFadeAnimations[channel], nullptr);
    animation->stop();
    animation->deleteLater();
}

void PlayerVideo::stopChannelFadeAnimations()
{
    stopChannelFadeAnimation(0);
    stopChannelFadeAnimation(1);
}

// Pause

void PlayerVideo::pause(bool pause)
{
    qCDebug(lcPerf).noquote() << QStringLiteral("[PAUSE] PlayerVideo pause %1").arg(pause ? QStringLiteral("ON") : QStringLiteral("OFF"));
    PlayerAudio::pause(pause);
    // A sound still waiting for its picture stays held through a resume.
    if (!pause) {
        for (int c = 0; c < 2; ++c)
            if (m_soundHeld[c] && hasSound(c)) {
                // The resume above covers the whole audio side, so the pause flag is set again on
                // a sound that is still held. syncVideoToBass releases it once the picture runs.
                BASS_Mixer_ChannelFlags(mychanel[c], BASS_MIXER_CHAN_PAUSE, BASS_MIXER_CHAN_PAUSE);
                // The wait starts afresh, so the time spent in pause does not count towards
                // kSoundHoldLimitMs.
                m_soundHeldSince[c].start();
            }
    }
    for (int c = 0; c < 2; ++c) {
        VideoChannel &ch = m_channels[c];
        if (!ch.player)
            continue;
        const QString letter = QLatin1String(channelLetter(c));
        if (pause) {
            // A stopped channel keeps its source: pausing it would load it.
            if (ch.player->playbackState() == QMediaPlayer::StoppedState)
                continue;
            qCDebug(lcPerf).noquote() << QStringLiteral("[PLAYER] %1 pause").arg(letter);
            qCDebug(lcPerf).noquote() << QStringLiteral("[PAUSE] PlayerVideo pause %1").arg(letter);
            ch.player->pause();
        } else if ((isChannelActive(c) || ch.player->playbackState() == QMediaPlayer::PausedState)
                   && !ch.holdingLastFrame) {
            // A channel holding its last frame stays frozen.
            qCDebug(lcPerf).noquote() << QStringLiteral("[PLAYER] %1 resume").arg(letter);
            qCDebug(lcPerf).noquote() << QStringLiteral("[PAUSE] PlayerVideo resume %1").arg(letter);
            ch.player->play();
        }
    }
    if (pause) {
        m_syncTimer->stop();
    } else {
        // The sync timer comes back only if a channel is active or a player is running; resuming
        // an empty player leaves it off.
        const bool playing = isChannelActive(0) || isChannelActive(1)
            || (m_channels[0].player && m_channels[0].player->playbackState() == QMediaPlayer::PlayingState)
            || (m_channels[1].player && m_channels[1].player->playbackState() == QMediaPlayer::PlayingState);
        if (playing)
            m_syncTimer->start();
    }
}

void PlayerVideo::refreshParameter()
{
    PlayerAudio::refreshParameter();
    pushChannelOpacity(0);
    pushChannelOpacity(1);
    // The sync runs at once instead of waiting for the next tick of the timer.
    syncVideoToBass();
}

// Manual crossfade stop

void PlayerVideo::armManualCrossfadeStop()
{
    // Arming again keeps the first starting levels. Reading them anew halfway would take the
    // already lowered values as the full ones.
    if (m_crossfadeArmed)
        return;
    for (int c = 0; c < 2; ++c) {
        m_crossfadeStartAlpha[c] = clampUnit(m_channelAlpha[c]);
        m_crossfadeStartVolume[c] = channelVolume(c);
    }
    m_crossfadeArmed = true;
    qCDebug(lcPerf) << "[VideoStop] manual crossfade armed"
             << "startAlpha[0]=" << m_crossfadeStartAlpha[0] << "startAlpha[1]=" << m_crossfadeStartAlpha[1]
             << "startVolume[0]=" << m_crossfadeStartVolume[0] << "startVolume[1]=" << m_crossfadeStartVolume[1];
}

// Each call computes from the levels stored when armed, so the control can move back and raise the
// picture and sound again. Example: from a starting alpha of 0.8, x = 0.25 gives 0.6. Reaching 1
// finishes the stop, and after that there is no way back.
void PlayerVideo::setManualCrossfadeProgress(double x)
{
    if (!m_crossfadeArmed)
        return;
    // A value that is not finite counts as 0, which restores the starting levels rather than
    // cutting the clip.
    x = std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0;
    const double remain = 1.0 - x;
    for (int c = 0; c < 2; ++c) {
        m_channelAlpha[c] = clampUnit(m_crossfadeStartAlpha[c] * remain);
        pushChannelOpacity(c);
        setChannelVolume(c, m_crossfadeStartVolume[c] * remain);
    }
    if (x >= 1.0)
        finishManualCrossfadeStop();
}

void PlayerVideo::finishManualCrossfadeStop()
{
    if (!m_crossfadeArmed)
        return;
    // Cleared first, so the stop is carried out once for each arming. This path emits no
    // fadeOutFinished, unlike completeStop.
    m_crossfadeArmed = false;
    for (int c = 0; c < 2; ++c) {
        m_channelAlpha[c] = 0.0;
        pushChannelOpacity(c);
        setChannelVolume(c, 0.0);
    }
    stopBothChannelsImmediately();
    resetPlaybackState();
    qCDebug(lcPerf) << "[VideoStop] manual crossfade finish — player stopped";
}
