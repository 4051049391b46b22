/*
 * Runs the stops and fades of a video track and shows them on the fade-out bar. Each stop entry
 * ends in requestVideoStopFade(), which settles the fade length, halts the track's own fades and
 * delays, starts the bar and then hands the fade to the player. While the track's time line runs
 * it moves the bar; otherwise the player's progress signal does. Manual crossfades and manual
 * fades skip that path and go straight to the player.
 */
#include "video/VideoTrack.h"

#include "base/Logging.h"
#include "cues/Clip.h"
#include "cues/DefaultTable.h"
#include "tracks/MasterTrack.h"
#include "tracks/TrackDelayTimer.h"
#include "tracks/TrackTimeLine.h"
#include "video/PlayerVideo.h"

#include <QProgressBar>

#include <cmath>

namespace {
constexpr int kStopFlag = 1;

double clamp01(double value)
{
    // NaN fails both comparisons and ends up as 0.
    if (value > 1.0)
        return 1.0;
    return value > 0.0 ? value : 0.0;
}
} // namespace

bool VideoTrack::play(QVariantHash clip, int row)
{
    // Calls Track and not the direct base, so whatever AudioTrack adds to play() is passed over.
    return Track::play(clip, row);
}

// ---- stop entries --------------------------------------------------------------------

void VideoTrack::stop(double timeOut, double delayOut)
{
    if (!m_videoPlayer)
        return;
    qCDebug(lcPerf) << "[VideoTrack] stop requested" << "timeOut=" << timeOut << "delayOut=" << delayOut;
    requestVideoStopFade({0, timeOut, delayOut});
}

void VideoTrack::stopClipRow(int clipRow, double timeOut, double delayOut)
{
    if (!m_videoPlayer)
        return;
    // Every channel stops, whatever row is asked for.
    qCDebug(lcPerf) << "[VideoTrack::stopClipRow] row=" << clipRow << "timeOut=" << timeOut << "delayOut=" << delayOut;
    requestVideoStopFade({0, timeOut, delayOut});
}

void VideoTrack::stopAll(double timeOut, double)
{
    // The delay is ignored, and a negative time becomes 0, which means the clips' own fade-outs.
    requestVideoStopFade({2, timeOut > 0 ? timeOut : 0.0, 0.0});
}

void VideoTrack::fadeOutAndStopAllVideoPlayers(int fadeOutMs)
{
    requestVideoStopFade({1, fadeOutMs > 0 ? double(fadeOutMs) : 0.0, 0.0});
}

void VideoTrack::stopAllVideoClipsOnTrack(int fadeOutMs)
{
    requestVideoStopFade({1, double(fadeOutMs), 0.0});
}

// ---- the stop ------------------------------------------------------------------------

void VideoTrack::requestVideoStopFade(StopContext ctx)
{
    if (!m_videoPlayer)
        return;
    // A fade that has begun runs to its end: a second stop with 200 ms during a 3000 ms fade
    // neither shortens nor restarts it.
    if (m_videoPlayer->isFadeOutActive()) {
        qCDebug(lcPerf) << "[VideoTrack] requestVideoStopFade SKIPPED" << "(fade already active, duplicate ignored)"
                        << "source=" << ctx.source;
        return;
    }

    double fade = ctx.fadeOutMs;
    // The negated test also catches NaN. The longer fade-out of the two channels counts: 1500 and
    // 4000 ms give 4000, and no clip gives 0.
    if (!(fade > 0.0)) {
        fade = 0.0;
        for (int channel = 0; channel < 2; ++channel) {
            const Clip *clip = clipForPlayerChannel(channel);
            if (clip && clip->outtime() > 0.0)
                fade = std::max(fade, clip->outtime());
        }
    }
    qCDebug(lcPerf) << "[VideoTrack] requestVideoStopFade" << "source=" << ctx.source << "fadeOutMs=" << fade
                    << "delayOutMs=" << ctx.delayOutMs;

    // The track's own fades and delays give way to the stop.
    if (TrackTimeLine *in = fadeInTimeLine(); in && in->isRunning()) {
        in->stop();
        if (progressInBar())
            progressInBar()->hide();
    }
    if (TrackTimeLine *out = fadeOutTimeLine(); out && out->isRunning())
        out->stop();
    if (TrackDelayTimer *delayIn = delayInTimer(); delayIn && delayIn->isActive())
        delayIn->stop();
    if (TrackDelayTimer *delayOut = delayOutTimer(); delayOut && delayOut->isActive())
        delayOut->stop();
    clearStopAllFade();

    m_videoPlayer->cancelFades();
    m_videoPlayer->armFadeOutForAllChannels();

    const double rounded = std::round(fade);
    // At least 1 ms, since 0 would make startFadeOutProgress() hide the bar without starting the
    // time line: 0.4 gives 1, 2500.6 gives 2501. The bar starts before the player, so if the
    // player reports its end during the call below, finishFadeOutProgress() still has the last
    // word.
    startFadeOutProgress(rounded > 1.0 ? int(std::min(rounded, 2147483647.0)) : 1);
    if (m_videoPlayer)
        m_videoPlayer->requestStopFade(fade, ctx.source);
}

Clip *VideoTrack::clipForPlayerChannel(int channel) const
{
    if ((channel != 0 && channel != 1) || !m_videoPlayer)
        return nullptr;
    // The cast gives null for a missing table as well as for one of another type.
    auto *table = qobject_cast<DefaultTable *>(MasterTrack::cueTable());
    if (!table)
        return nullptr;
    // A channel that plays nothing has no row.
    const int row = m_videoPlayer->isChannelActive(channel) ? m_videoPlayer->clipRowOfChannel(channel) : -1;
    // A track's column in the cue table is its own index; the row comes from the player.
    const int column = index();
    if (row < 0 || column < 0)
        return nullptr;
    const QPointer<Clip> clip = table->clipAt(row, column);
    // Tests one bit, so a type that carries other flags beside it still counts as a Stop clip.
    if (!clip || (clip->type() & kStopFlag))
        return nullptr;
    return clip.data();
}

// ---- fade-out progress ---------------------------------------------------------------

void VideoTrack::startFadeOutProgress(int durationMs)
{
    QProgressBar *bar = progressOutBar();
    if (!bar)
        return;
    bar->setRange(0, 100);
    if (m_fadeOutProgressTimeLine && m_fadeOutProgressTimeLine->isRunning())
        m_fadeOutProgressTimeLine->stop();
    // Nothing to show: the bar is left full and hidden, and the time line stays stopped.
    if (durationMs < 1) {
        bar->setValue(100);
        bar->hide();
        return;
    }
    bar->setValue(0);
    bar->show();
    if (m_fadeOutProgressTimeLine) {
        m_fadeOutProgressTimeLine->setDuration(durationMs);
        m_fadeOutProgressTimeLine->setCurrentTime(0);
        m_fadeOutProgressTimeLine->start();
    }
}

void VideoTrack::onVideoFadeProgressTimelineValueChanged(double value)
{
    // The time line's value is a fraction: 0.256 becomes 25.6 percent and shows as 26.
    updateFadeOutProgress(value * 100.0);
}

void VideoTrack::updateFadeOutProgress(double percent)
{
    QProgressBar *bar = progressOutBar();
    if (!bar)
        return;
    // Halves away from zero; NaN counts as 0.
    const double rounded = std::isnan(percent) ? 0.0 : std::round(percent);
    // Tested after rounding, so 99.5 already hides the bar while 99.4 shows 99.
    if (rounded >= 100.0) {
        bar->setValue(100);
        bar->hide();
    } else if (rounded >= 1.0) {
        bar->setValue(int(rounded));
        // isHidden() tells whether the bar itself was hidden, not whether the strip is on screen.
        if (bar->isHidden())
            bar->show();
    } else {
        bar->setValue(0);
        if (bar->isHidden())
            bar->show();
    }
}

void VideoTrack::finishFadeOutProgress()
{
    QProgressBar *bar = progressOutBar();
    if (!bar)
        return;
    // When the player ends first the time line is still running; its next value would bring the
    // bar back.
    if (m_fadeOutProgressTimeLine && m_fadeOutProgressTimeLine->isRunning())
        m_fadeOutProgressTimeLine->stop();
    bar->setValue(100);
    bar->hide();
}

// ---- manual crossfade ----------------------------------------------------------------

void VideoTrack::armManualCrossfadeStop()
{
    if (!m_videoPlayer)
        return;
    m_videoPlayer->armManualCrossfadeStop();
    qCDebug(lcPerf) << "[VideoTrack] manual crossfade stop armed";
}

bool VideoTrack::isManualCrossfadeStopActive() const
{
    // Without a player no crossfade can be armed, so the answer is false.
    return m_videoPlayer && m_videoPlayer->isManualCrossfadeArmed();
}

void VideoTrack::setManualCrossfadeProgress(double progress)
{
    if (m_videoPlayer)
        m_videoPlayer->setManualCrossfadeProgress(progress);
}

void VideoTrack::finishManualCrossfadeStop()
{
    if (m_videoPlayer)
        m_videoPlayer->finishManualCrossfadeStop();
}

void VideoTrack::manualFadeIn(double val)
{
    // The base call comes first because the player is given fadeInVal as it stands afterwards, not
    // val.
    Track::manualFadeIn(val);
    if (m_videoPlayer)
        m_videoPlayer->applyManualFadeInStep(clamp01(fadeInVal));
}

void VideoTrack::manualFadeOut(double val)
{
    // Same order as in manualFadeIn(): fadeOutLevel() is read after the base call and held within
    // 0..1 for the player.
    Track::manualFadeOut(val);
    if (m_videoPlayer)
        m_videoPlayer->applyManualFadeOutStep(clamp01(fadeOutLevel()));
}
