/*
 * Ties the inspector to playback: edits of the shown clip go to the channels that play it, the
 * playhead follows such a channel, and a separate paused player shows a video's frame. A video
 * enters through loadPreview, which forgets the old length and defers the opening;
 * onPreviewDuration then takes the length, and onPreviewStatus makes the seek that had to wait for
 * the media. They share m_previewTargetMs, the frame wanted at the next ready status (-1 for
 * none), and m_previewSeekAtMs, the time of the last seek by seekPreview (0 for none).
 */
#include "windows/inspector/ClipInspector.h"

#include "audio/PlayerAudio.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/ClipVideo.h"
#include "tracks/Mixer.h"
#include "video/PlayerVideo.h"
#include "windows/inspector/ClipInspectorSupport.h"
#include "windows/inspector/WaveFormEditor.h"
#include "windows/inspector/WaveFormScene.h"

#include <QDateTime>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include <cmath>

using ClipInspectorSupport::secondsToMs;

namespace {

QString positionText(double seconds)
{
    return QStringLiteral("%1 s").arg(seconds, 0, 'f', 3);
}

// A media status in which the player can show a frame and take a seek.
bool previewReady(QMediaPlayer::MediaStatus status)
{
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia
           || status == QMediaPlayer::EndOfMedia;
}

// The preview's source for a clip's media.
QUrl mediaUrl(const Clip *clip)
{
    // Loading and both report handlers build the address here, so a comparison with the player's
    // source tells whether a report concerns the shown clip.
    const QString path = clip ? clip->absoluteFilepath() : QString();
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

} // namespace

// An empty function brings back the system clock, since nowMs tests m_clock on every call.
void ClipInspector::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
}

qint64 ClipInspector::nowMs() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

// --- Live push ------------------------------------------------------------

void ClipInspector::requestLivePush()
{
    if (!m_clip || !m_mixer)
        return;
    // Starting a running QTimer restarts it, so edits in quick succession share one timeout.
    // Without a timer the push happens at once.
    if (m_livePushTimer)
        m_livePushTimer->start();
    else
        pushEditsToPlayers();
}

void ClipInspector::pushEditsToPlayers()
{
    if (!m_clip || !m_mixer)
        return;
    Clip *clip = m_clip;
    // Only the clip's own track: another track may play a clip of the same
    // row, which this edit does not concern.
    auto *player = qobject_cast<PlayerAudio *>(clip->player().data());
    if (!player)
        return;
    // Both pointers stay null unless the clip and its player are really of the video kind; the
    // loop then sends just the markers and the gain.
    auto *videoPlayer = clip->type() == Utility::Video ? qobject_cast<PlayerVideo *>(player) : nullptr;
    auto *video = videoPlayer ? qobject_cast<ClipVideo *>(clip) : nullptr;
    const int row = clip->row();
    // Both channels are checked without stopping at the first match, as the same row can be active
    // on the two at once.
    for (int channel = 0; channel < 2; ++channel) {
        if (!player->isChannelActive(channel) || player->clipRowOfChannel(channel) != row)
            continue;
        player->setClipMarkers(clip->start(), clip->end(), clip->loopStart(), clip->loopEnd(), clip->islooped(),
                               clip->numberOfLoop(), channel);
        player->setClipGain(float(clip->gain()), channel);
        if (video) {
            videoPlayer->setChannelSourceTransform(channel, video->sourceTransform());
            videoPlayer->setChannelEndMode(channel, video->videoEndMode());
            videoPlayer->setChannelVideoRange(channel, video->videoInMs(), video->videoOutMs(), video->loopInMs(),
                                              video->loopOutMs());
        }
    }
}

// --- Playhead -------------------------------------------------------------

void ClipInspector::updatePlayheadPosition()
{
    if (!m_clip)
        return;
    const PageWidgets &page = currentPageWidgets();
    if (!page.position)
        return;
    if (!m_clip->isplaying()) {
        page.position->setText(QStringLiteral("--"));
        return;
    }
    auto *player = m_mixer ? qobject_cast<PlayerAudio *>(m_clip->player().data()) : nullptr;
    int channel = -1;
    if (player) {
        const int row = m_clip->row();
        // Channel 0 wins when both channels play this row, so the playhead follows a single
        // position.
        if (player->isChannelActive(0) && player->clipRowOfChannel(0) == row)
            channel = 0;
        else if (player->isChannelActive(1) && player->clipRowOfChannel(1) == row)
            channel = 1;
    }
    if (channel < 0) {
        page.position->setText(QStringLiteral("--"));
        return;
    }
    const double seconds = player->channelPositionSeconds(channel);
    // A negative position leaves the last text and playhead in place instead of drawing a false
    // one.
    if (seconds < 0.0)
        return;
    if (page.scene)
        page.scene->setPlayheadMs(secondsToMs(seconds));
    page.position->setText(positionText(seconds));
    if (isVideoClip())
        seekPreview(seconds, false);
}

bool ClipInspector::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: the views may be on their way out when other events
    // arrive.
    if (event->type() != QEvent::MouseButtonDblClick)
        return OrvWidget::eventFilter(watched, event);
    PageWidgets *page = nullptr;
    // A graphics view gets its mouse events on its viewport, and mapToScene expects viewport
    // coordinates, so the viewport is what is compared.
    if (m_audio.view && watched == m_audio.view->viewport())
        page = &m_audio;
    else if (m_video.view && watched == m_video.view->viewport())
        page = &m_video;
    if (!page || !page->scene)
        return OrvWidget::eventFilter(watched, event);

    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF scenePos = page->view->mapToScene(mouse->position().toPoint());
    const qint64 ms = page->scene->setPlayheadFromSceneX(scenePos.x());
    const double seconds = ms < 0 ? -1.0 : double(ms) / 1000.0;
    if (page->position)
        page->position->setText(positionText(seconds));
    // The forced seek skips the spacing between seeks, so a double-click shows its frame even just
    // after another seek.
    if (m_clip && m_clip->type() == Utility::Video)
        seekPreview(seconds, true);
    if (m_clip)
        emit playheadMoved(seconds);
    return true;
}

// --- Video preview --------------------------------------------------------

void ClipInspector::loadPreview(Clip *clip)
{
    if (!m_previewPlayer || !clip)
        return;
    const QString path = clip->absoluteFilepath();
    if (path.isEmpty()) {
        stopPreview();
        return;
    }
    const QUrl url = mediaUrl(clip);
    qint64 startMs = 0;
    if (auto *video = qobject_cast<ClipVideo *>(clip))
        startMs = video->videoInMs();
    else
        startMs = secondsToMs(clip->start());
    startMs = std::max<qint64>(startMs, 0);

    // The old media's length must not limit the new clip's points; the ranges stay without a
    // length until one is known.
    m_videoDurationMs = -1;
    updateVideoPositionRanges(-1);
    m_previewTargetMs = startMs;
    m_previewSeekAtMs = 0;

    // Opening and seeking block the GUI thread for a while: they wait until
    // the clip has been shown.
    const QPointer<Clip> guarded = clip;
    // The inspector may show another clip, or none, by the time this runs, so the clip and its
    // type are checked again.
    QTimer::singleShot(0, this, [this, guarded, url, startMs] {
        if (!guarded || guarded != m_clip || guarded->type() != Utility::Video || !m_previewPlayer)
            return;
        // Set again because a ready status arriving before this call may already have used up the
        // target.
        m_previewTargetMs = startMs;
        if (m_previewPlayer->source() != url) {
            m_previewPlayer->setSource(url);
        } else if (const qint64 duration = m_previewPlayer->duration(); duration >= 1) {
            // The same media reports no new length: the one it has holds.
            m_videoDurationMs = duration;
            applyVideoMediaDuration(qobject_cast<ClipVideo *>(guarded.data()), duration, true);
        }
        // Paused first: leaving the stopped state puts the player back at
        // the start.
        m_previewPlayer->pause();
        // Serves media that is already loaded, which may report no new status. For a new source,
        // m_previewTargetMs stays set and onPreviewStatus repeats the seek.
        m_previewPlayer->setPosition(startMs);
    });
}

void ClipInspector::stopPreview()
{
    if (!m_previewPlayer)
        return;
    m_videoDurationMs = -1;
    updateVideoPositionRanges(-1);
    // Cleared before the player is stopped and emptied, so a status reported by those calls finds
    // no seek to make.
    m_previewTargetMs = -1;
    m_previewSeekAtMs = 0;
    m_previewPlayer->stop();
    if (!m_previewPlayer->source().isEmpty())
        m_previewPlayer->setSource(QUrl());
}

// Moves the preview to a time, dropping seeks that would gain little. With the preview at 4850 ms
// and a target of 5.0 s, the difference of 150 is enough for a forced seek (40 or more) but not
// for following playback (180 or more). Following also waits 250 ms after the last seek: a
// difference of 200 is skipped 100 ms after it and taken 300 ms after it.
void ClipInspector::seekPreview(double seconds, bool forced)
{
    if (!m_previewPlayer || !previewReady(m_previewPlayer->mediaStatus()))
        return;
    const qint64 target = std::max<qint64>(std::llround(seconds * 1000.0), 0);
    const qint64 difference = std::abs(m_previewPlayer->position() - target);
    const qint64 now = nowMs();
    if (forced) {
        if (difference < 40)
            return;
    } else if (difference < 180 || (m_previewSeekAtMs > 0 && now - m_previewSeekAtMs < 250)) {
        return;
    }
    m_previewTargetMs = target;
    m_previewSeekAtMs = now;
    m_previewPlayer->setPosition(target);
}

void ClipInspector::onPreviewDuration(qint64 duration)
{
    if (duration < 1 || !m_previewPlayer)
        return;
    auto *video = qobject_cast<ClipVideo *>(m_clip.data());
    // A length that comes late for a media no longer shown belongs to no clip.
    if (video && m_previewPlayer->source() != mediaUrl(video))
        return;
    m_videoDurationMs = duration;
    if (!video)
        return;
    applyVideoMediaDuration(video, duration, true);
    // The waveform is prepared here because the length is now known and can be drawn even if no
    // peaks can be had.
    if (mediaFileExists(video) && m_video.scene && m_video.view)
        prepareWaveform(video, m_video.scene, m_video.view, double(duration) / 1000.0);
    requestLivePush();
}

void ClipInspector::onPreviewStatus(int status)
{
    if (!m_previewPlayer || m_previewTargetMs < 0 || !previewReady(QMediaPlayer::MediaStatus(status)))
        return;
    // The pending frame is the shown clip's: the report of a media loaded
    // before it leaves the frame pending.
    const QUrl source = m_previewPlayer->source();
    if (!isVideoClip() || source != mediaUrl(m_clip))
        return;
    // Taking the target and leaving -1 makes the seek happen once; later ready reports return
    // early until a new target is set.
    const qint64 target = std::exchange(m_previewTargetMs, -1);
    m_previewPlayer->pause();
    // A seek made while the player reports its new status is lost: it is
    // made once the report is over.
    QTimer::singleShot(0, this, [this, target, source] {
        // Another clip may have been loaded in between, and this target means nothing in its
        // media.
        if (m_previewPlayer && m_previewPlayer->source() == source)
            m_previewPlayer->setPosition(target);
    });
}
