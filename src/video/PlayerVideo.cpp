/*
 * Plays a track's video clips on two channels, picture through Qt Multimedia and sound through
 * BASS in the inherited audio player, so that an incoming clip can overlap the outgoing one. play
 * picks the channels, holds the sound and prerolls the media; frames become images, pass the
 * insert rack and go to the surfaces; the first one shown lets the media run, and its moving
 * position releases the sound. Status, position and error reports then end or loop a channel. An
 * empty filePath marks a channel without a clip, and startGeneration exposes outdated delayed
 * calls.
 */
#include "video/PlayerVideo.h"

#include "audio/AudioPatch.h"
#include "base/Logging.h"
#include "cues/ClipVideo.h"
#include "cues/DefaultTable.h"
#include "cues/VideoRange.h"
#include "tracks/MasterTrack.h"
#include "tracks/Track.h"
#include "video/VideoAudioExtraction.h"
#include "video/VideoInsertRack.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaces.h"

#include <QAudioOutput>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMediaMetaData>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVariantAnimation>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

namespace {

// Longest preroll of a new media before it is started anyway.
constexpr int kFirstFrameWaitMs = 2000;
// A media still not loaded this long after that is given up.
constexpr int kLoadGiveUpMs = 6000;

// NaN and infinities become 0, so that no level outside 0 to 1 reaches the surfaces; std::clamp
// alone would let NaN through.
double clampUnit(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

// An MP4/MOV file (boxes, "ftyp" first) whose top-level boxes run past
// its end before the index ("moov") is met: cut short. Only box headers
// are read. False for any other kind of file.
bool isoMediaTruncated(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    qint64 offset = 0;
    // Goes on only while a whole 8-byte box header still fits in the file; the count bounds the
    // scan of a file made of tiny boxes.
    for (int boxes = 0; boxes < 4096 && offset + 8 <= size; ++boxes) {
        file.seek(offset);
        const QByteArray header = file.read(16);
        if (header.size() < 8)
            return true;
        const auto byte = [&header](int i) { return quint64(quint8(header.at(i))); };
        // Sizes are big-endian and include the header: the bytes 00 00 00 18 give 24, so the next
        // box starts 24 bytes on.
        quint64 boxSize = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        const QByteArray type = header.mid(4, 4);
        if (boxes == 0 && type != "ftyp")
            return false;
        if (type == "moov")
            return false;
        // A size of 1 means that the real size follows the type as 64 bits, in header bytes 8 to
        // 15.
        if (boxSize == 1) {
            if (header.size() < 16)
                return true;
            boxSize = 0;
            for (int i = 8; i < 16; ++i)
                boxSize = (boxSize << 8) | byte(i);
        } else if (boxSize == 0) {
            return true; // the last box, and no index before it
        }
        if (boxSize < 8)
            return false; // not boxes after all: left to the media player
        // A box of 5000 bytes at offset 24 in a file of 3000 would end at 5024, past the end: the
        // file was cut.
        if (quint64(offset) + boxSize > quint64(size))
            return true;
        offset += qint64(boxSize);
    }
    // Reached without an index: true when the boxes end exactly at the end of the file. A few
    // stray bytes at the end, or an empty file with its offset of 0, give false and leave the
    // decision to the media player.
    return offset >= size && offset > 0;
}

// One handler serves all players. It is made on first use, so it can be set before a player
// exists.
std::function<void(const QString &)> &statusMessageHandler()
{
    static std::function<void(const QString &)> handler;
    return handler;
}

} // namespace

void PlayerVideo::setStatusMessageHandler(std::function<void(const QString &)> handler)
{
    statusMessageHandler() = std::move(handler);
}

PlayerVideo::PlayerVideo(QObject *parent)
    : PlayerAudio(parent)
{
    m_insertRack = new VideoInsertRack(this);
    connect(m_insertRack, &VideoInsertRack::rackChanged, this, &PlayerVideo::onVideoInsertRackChanged);

    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (int c = 0; c < 2; ++c) {
        // Surfaces tell their sources apart by name: the uuid separates this player from others,
        // and the suffix :0 or :1 separates its two channels.
        m_sourceNames[c] = QStringLiteral("%1:%2").arg(uuid).arg(c);
        makeChannelMedia(c);
    }

    m_syncTimer = new QTimer(this);
    // While the timer runs, the picture is compared with the sound every 40 ms, 25 times a second.
    m_syncTimer->setInterval(40);
    connect(m_syncTimer, &QTimer::timeout, this, &PlayerVideo::syncVideoToBass, Qt::UniqueConnection);

    setSurfaceIndices({});
    setMasterAlpha(1.0);

    // A report may concern a video of another player; onSoundReady acts only on a path that one of
    // its channels awaits.
    connect(VideoAudioExtraction::notifier(), &VideoAudioExtraction::Notifier::soundReady, this,
            &PlayerVideo::onSoundReady);
}

// Builds the media player, sink and audio output of one channel and wires their signals with the
// channel number captured. It runs at construction and again from replaceChannelMedia, so a
// connection that a replaced media player also needs belongs here.
void PlayerVideo::makeChannelMedia(int c)
{
    VideoChannel &ch = m_channels[c];
    ch.player = new QMediaPlayer(this);
    ch.audioOutput = new QAudioOutput(this);
    ch.sink = new QVideoSink(this);
    // The file's own audio track stays silent in Qt; what is heard comes from the audio side.
    ch.audioOutput->setMuted(true);
    ch.audioOutput->setVolume(0.0f);
    ch.player->setAudioOutput(ch.audioOutput);
    ch.player->setVideoSink(ch.sink);
    connect(ch.sink, &QVideoSink::videoFrameChanged, this,
            [this, c](const QVideoFrame &frame) { onVideoFrameChanged(c, frame); });
    connect(ch.player, &QMediaPlayer::mediaStatusChanged, this,
            [this, c](QMediaPlayer::MediaStatus status) { onMediaStatusChanged(c, status); });
    QMediaPlayer *mediaPlayer = ch.player;
    connect(ch.player, &QMediaPlayer::playbackStateChanged, this,
            [c, mediaPlayer](QMediaPlayer::PlaybackState state) {
                qCDebug(lcPerf) << "[PlayerVideo] playbackStateChanged"
                                << "channel=" << c << "state=" << state << "position=" << mediaPlayer->position();
            });
    connect(ch.player, &QMediaPlayer::errorOccurred, this,
            [this, c](QMediaPlayer::Error error, const QString &text) { onMediaErrorOccurred(c, error, text); });
    connect(ch.player, &QMediaPlayer::positionChanged, this,
            [this, c](qint64 position) { onPositionChanged(c, position); });
}

void PlayerVideo::replaceChannelMedia(int c)
{
    VideoChannel &ch = m_channels[c];
    QMediaPlayer *old = ch.player;
    if (!old)
        return;
    // A media player whose media failed waits about a second on any later
    // change of state (stop, a new source, even its end): the channel gets
    // a new one at once, and the failed one is set aside, untouched, until
    // the player goes (the oldest beyond a few goes earlier).
    disconnect(old, nullptr, this, nullptr);
    disconnect(ch.sink, nullptr, this, nullptr);
    // Sink and audio output become children of the failed media player, so deleting it later
    // removes the three together.
    ch.sink->setParent(old);
    ch.audioOutput->setParent(old);
    m_failedMedia.append(old);
    constexpr int kKeptFailedMedia = 8;
    // With 8 kept, the ninth failed media player pushes out the first one.
    while (m_failedMedia.size() > kKeptFailedMedia)
        delete m_failedMedia.takeFirst().data();
    ch.player = nullptr;
    ch.sink = nullptr;
    ch.audioOutput = nullptr;
    // The channel reference stays valid across this call, but a copy of ch.player taken before it
    // still points to the failed media player.
    makeChannelMedia(c);
}

// Fades end first, then both channels. The sources are removed by name because VideoSurfaces holds
// them, not the player; calls that stopVideoPlayback queued on this object are dropped with it.
PlayerVideo::~PlayerVideo()
{
    cancelFades();
    stopAllVideo(true);
    for (int index : std::as_const(m_surfaceIndices))
        for (const QString &name : m_sourceNames)
            VideoSurfaces::removeSource(index, name);
}

QString PlayerVideo::audioSourceForVideo(const QString &path)
{
    return VideoAudioExtraction::audioSourceForVideo(path);
}

QString PlayerVideo::extractAudioFromVideo(const QString &path)
{
    return VideoAudioExtraction::extractAudioFromVideo(path);
}

// Play

bool PlayerVideo::play(QVariantHash clip, bool withoutfade)
{
    // Refused before anything changes: a running stop goes on.
    const QString filePath = clip.value(QStringLiteral("filepath")).toString();
    if (filePath.isEmpty()) {
        qWarning() << "[PlayerVideo] filepath vide";
        return false;
    }

    // The clip is accepted from here on, so what an earlier stop or fade left behind is cleared: a
    // leftover m_stopRequested would send the new clip to black at its end whatever its end mode,
    // and m_loopRestartBlocked would keep it from looping.
    cancelFades();
    retireSupersededFadeChannel();
    m_fadeOutActive = false;
    m_fadeSource = 5;
    m_stopRequested = false;
    m_stopWithFadesRequested = false;
    m_loopRestartBlocked = false;
    m_stopFadeRunning = false;
    m_manualStopFadeActive = false;
    // A crossfade armed for an earlier clip must not drive this one.
    m_crossfadeArmed = false;

    // Both calls pass the present values and are made for their effect: the surfaces are ensured
    // and the opacities pushed again.
    setSurfaceIndices(m_surfaceIndices);
    setMasterAlpha(m_masterAlpha);

    const int row = clip.value(QStringLiteral("row"), 0).toInt();

    QVariantHash audioClip = clip;
    int superseded = -1;
    // No row plays, yet one channel may still show a picture, such as a held last frame. If
    // exactly one does, the new clip is steered to the other: with channel 0 frozen the hint is 1
    // - 0 = 1, and the frozen picture stays as the outgoing one.
    if (!isChannelActive(0) && !isChannelActive(1)) {
        const bool visibleA = isChannelVisible(0), visibleB = isChannelVisible(1);
        if (visibleA != visibleB) {
            superseded = visibleA ? 0 : 1;
            audioClip.insert(QStringLiteral("channel"), 1 - superseded);
        }
    }
    // Never waits for ffmpeg: a sound still being extracted comes in later.
    bool soundPending = false;
    // When no sound is ready and none is pending, the result is empty and the audio side is handed
    // the video file itself.
    const QString soundSource = VideoAudioExtraction::readyAudioSource(filePath, &soundPending);
    if (!soundSource.isEmpty())
        audioClip.insert(QStringLiteral("filepath"), soundSource);

    if (soundPending) {
        // The sound comes once extracted; the channels are chosen as the
        // audio side would choose them for it now.
        m_usingBassAudio = false;
        qCDebug(lcPerf) << "[PlayerVideo] sound still being extracted, picture first:" << filePath;
        chooseChannelsWithoutSound(audioClip.value(QStringLiteral("channel"), -1).toInt(), row);
    } else {
        m_usingBassAudio = PlayerAudio::play(audioClip, withoutfade);
    }
    if (soundPending) {
        // The still visible channel did not count as active when the channels were chosen, so it
        // is named as the outgoing one here; otherwise no fade would take its picture away.
        if (superseded >= 0 && superseded != newchanel) {
            exchanel = superseded;
            fadeChannel = superseded;
        }
    } else if (!m_usingBassAudio) {
        qWarning() << "[PlayerVideo] lecture audio BASS impossible pour" << filePath << "- video uniquement, sans audio";
        // Without the audio side the channels are chosen here. An active channel, or else one
        // whose media is not stopped, becomes the outgoing one: with channel 0 active, exchanel is
        // 0 and newchanel 1. With both idle switchChanel picks, and -1 says that nothing has to
        // fade out.
        auto stateOf = [this](int c) { return m_channels[c].player->playbackState(); };
        if (isChannelActive(0)) {
            exchanel = 0;
            newchanel = 1;
            fadeChannel = 0;
        } else if (isChannelActive(1)) {
            exchanel = 1;
            newchanel = 0;
            fadeChannel = 1;
        } else if (stateOf(0) != QMediaPlayer::StoppedState) {
            exchanel = 0;
            newchanel = 1;
            fadeChannel = 0;
        } else if (stateOf(1) != QMediaPlayer::StoppedState) {
            exchanel = 1;
            newchanel = 0;
            fadeChannel = 1;
        } else {
            switchChanel();
            fadeChannel = -1;
        }
        // The audio side did not start, so the bookkeeping that marks the row as playing is done
        // here.
        clipRows[newchanel] = row;
        isplaying[newchanel] = true;
        paused = false;
        emit isPlayed(row, PlayerAudio::trackColumn, true);
    } else if (superseded >= 0 && superseded != newchanel) {
        exchanel = superseded;
        fadeChannel = superseded;
    }

    const int current = newchanel;
    const int other = exchanel;
    m_soundAwaited[current].clear();
    if (!m_usingBassAudio && soundPending) {
        // Path and clip are kept for onSoundReady: the path to recognise the report, the clip so
        // that bringSoundIn can start the sound with the same settings.
        m_soundAwaited[current] = filePath;
        m_soundClip[current] = audioClip;
    }
    // The sound waits until the picture runs. Without sound, a hold left by the channel's earlier
    // clip is forgotten, so that a later releaseSound does nothing.
    if (m_usingBassAudio)
        holdSound(current);
    else
        m_soundHeld[current] = false;
    double startAlpha;
    // A row started again over itself begins at the level its outgoing channel has now, so the
    // picture does not dip. Otherwise it begins at the master level times the track's fade-in
    // level: 0.8 and 0.5 give 0.4, and before a fade-in, at 0, it begins dark.
    if (validChannel(other) && clipRows[other] == row && (isChannelActive(other) || isChannelVisible(other))) {
        startAlpha = clampUnit(m_channelAlpha[other]);
    } else {
        startAlpha = m_masterAlpha;
        if (auto *track = qobject_cast<Track *>(parent()))
            startAlpha = m_masterAlpha * track->fadeInVal;
        startAlpha = std::max(0.0, startAlpha);
    }

    prepareChannelOutput(current);
    VideoChannel &ch = m_channels[current];
    // The range is fitted to this file's length, not the last one's.
    if (ch.filePath != filePath)
        ch.durationMs = -1;
    setChannelSourceTransform(current, videoTransformFromVariant(clip.value(QStringLiteral("sourceTransform"))));
    const QString endMode = clip.value(QStringLiteral("videoEndMode")).toString().trimmed().toLower();
    // Case and surrounding blanks are ignored; a missing or unknown end mode counts as black.
    ch.endMode = endMode == QLatin1String("freeze_last_frame") ? VideoEndMode::FreezeLastFrame
        : endMode == QLatin1String("loop")                     ? VideoEndMode::Loop
                                                               : VideoEndMode::Black;
    // A default of -1 leaves an out or loop point unset: onPositionChanged only compares with
    // points of 0 or more.
    setChannelVideoRange(current, clip.value(QStringLiteral("videoInMs"), 0).toLongLong(),
                         clip.value(QStringLiteral("videoOutMs"), -1).toLongLong(),
                         clip.value(QStringLiteral("loopInMs"), -1).toLongLong(),
                         clip.value(QStringLiteral("loopOutMs"), -1).toLongLong());

    ch.holdingLastFrame = false;
    const double alphaBefore = clampUnit(m_channelAlpha[current]);
    // The start level is limited to the master, which a channel must not exceed, and is remembered
    // as the level the fade-in rises from.
    m_fadeInStartAlpha[current] = m_channelAlpha[current] = std::max(0.0, std::min(m_masterAlpha, startAlpha));
    pushChannelOpacity(current);

    resetFps();
    // Comes after range, end mode and level are set, because a media that is already loaded goes
    // through onMediaLoaded inside this call and is fitted to that range.
    startChannelMedia(current, clip);

    qCDebug(lcPerf) << "[PlayerVideo] Playing" << filePath << "usingBassAudio=" << (m_usingBassAudio ? "true" : "false")
                    << "channel=" << current << "surfaceIndices=" << m_surfaceIndices
                    << "alphaBeforeRestore=" << alphaBefore << "alphaAfterRestore=" << m_channelAlpha[current]
                    << "sink=" << static_cast<const void *>(ch.sink)
                    << "playerHasVideo=" << (ch.player && ch.player->hasVideo() ? "true" : "false");
    // True means that the clip was accepted. A file that startChannelMedia refuses also ends here;
    // its failure is told by mediaRefused.
    return true;
}

// A stream counts only while it is plugged into a mixer: a handle still in mychanel after
// BASS_Mixer_ChannelRemove gives false.
bool PlayerVideo::hasSound(int channel) const
{
    return validChannel(channel) && mychanel[channel] != 0 && BASS_Mixer_ChannelGetMixer(mychanel[channel]) != 0;
}

// Wider than isChannelActive: a frozen last frame is visible although its row has ended. Levels up
// to 0.001 count as black, so the rest of a fade does not keep a channel visible.
bool PlayerVideo::isChannelVisible(int channel) const
{
    if (!validChannel(channel))
        return false;
    const VideoChannel &ch = m_channels[channel];
    return ch.holdingLastFrame || m_channelAlpha[channel] > 0.001
        || (ch.player && ch.player->playbackState() != QMediaPlayer::StoppedState);
}

// Takes one of three ways: a truncated file is refused, a media the channel still holds is moved
// to its start and runs at once, and a new source is loaded paused, to be set going by
// startAfterFirstFrame.
void PlayerVideo::startChannelMedia(int channel, const QVariantHash &clip)
{
    if (!validChannel(channel) || !m_channels[channel].player)
        return;
    const QString path = clip.value(QStringLiteral("filepath")).toString();
    if (path.isEmpty())
        return;
    VideoChannel &ch = m_channels[channel];
    prepareChannelOutput(channel);
    ch.holdingLastFrame = false;
    pushChannelOpacity(channel);

    ch.startPositionMs = clip.contains(QStringLiteral("videoInMs"))
        ? std::max<qint64>(0, clip.value(QStringLiteral("videoInMs")).toLongLong())
        : 0;
    ch.inPointMs = ch.startPositionMs;
    ch.lastPositionMs = ch.pendingSeekMs = -1;

    // A media player that has failed once is not given another file; the channel gets a new one
    // before the source is set.
    if (ch.player->error() != QMediaPlayer::NoError || ch.player->mediaStatus() == QMediaPlayer::InvalidMedia)
        replaceChannelMedia(channel);
    // Path and row are kept apart from filePath, which is emptied when the channel ends, so that a
    // late error report can still name the clip.
    ch.mediaPath = path;
    ch.row = clipRows[channel];
    ch.mediaRefused = false;
    if (isoMediaTruncated(path)) {
        // Some media back ends wait on such a file without a word.
        refuseMedia(channel, tr("the file is truncated"), false);
        return;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    // Both tests are needed: filePath is empty once the channel was stopped, while the media
    // player may keep its source until the queued unloading runs.
    if (ch.filePath == path && ch.player->source() == url) {
        // The same media restarts; its known length keeps the out point.
        ch.player->setPosition(ch.startPositionMs);
    } else {
        ch.durationMs = -1;
        for (int index : std::as_const(m_surfaceIndices))
            VideoSurfaces::clearSourceImage(index, m_sourceNames[channel]);
        ch.filePath = path;
        ch.player->setSource(url);
        // A source kept from an earlier clip is not loaded again.
        const QMediaPlayer::MediaStatus status = ch.player->mediaStatus();
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
            onMediaLoaded(channel);
        // Refused while it loaded: nothing is decoded.
        if (ch.mediaRefused || ch.filePath.isEmpty())
            return;
        // The media prerolls paused and runs from its first frame: on a
        // busy machine a clock started at GO would be far ahead of the
        // first decoded frame, and every frame until it caught up would be
        // dropped as late.
        ch.awaitingFirstFrame = true;
        // Each load has its own number: a timer set by load 4 that fires during load 5 finds 4 !=
        // 5 and does nothing.
        const int generation = ++ch.startGeneration;
        ch.player->pause();
        QTimer::singleShot(kFirstFrameWaitMs, this, [this, channel, generation] {
            VideoChannel &late = m_channels[channel];
            if (!late.awaitingFirstFrame || late.startGeneration != generation)
                return;
            startAfterFirstFrame(channel, "no first frame in time");
            // A damaged file that the media player neither loads nor
            // reports would keep its row playing: given up after a while.
            QTimer::singleShot(kLoadGiveUpMs, this, [this, channel, generation] {
                VideoChannel &ch = m_channels[channel];
                const QMediaPlayer::MediaStatus status = ch.player ? ch.player->mediaStatus() : QMediaPlayer::NoMedia;
                // Given up only if nothing came at all: still the same load, the clip not stopped,
                // no image, no length and no loaded status. That is 2000 + 6000 = 8000 ms after
                // the start.
                if (ch.startGeneration == generation && !ch.filePath.isEmpty() && m_lastImage[channel].isNull()
                    && ch.durationMs < 0 && status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia)
                    refuseMedia(channel, tr("the file did not load"), false);
            });
        });
        return;
    }
    // Only a restart of the same media gets here; it runs without preroll.
    ch.awaitingFirstFrame = false;
    ch.player->play();
    if (!m_syncTimer->isActive())
        m_syncTimer->start();
}

// Ends the preroll once, for whichever comes first: a frame shown, a frame with no visible
// surface, a media without picture, or the time limit. The flag is cleared before anything else,
// so the later ones return at once.
void PlayerVideo::startAfterFirstFrame(int channel, const char *reason)
{
    VideoChannel &ch = m_channels[channel];
    if (!ch.awaitingFirstFrame)
        return;
    ch.awaitingFirstFrame = false;
    qCDebug(lcPerf) << "[PlayerVideo] media runs:" << reason << "channel=" << channel;
    if (ch.filePath.isEmpty() || !ch.player)
        return;
    // A pause or an end of the row during the preroll is respected: the media then stays paused.
    if (!paused && isChannelActive(channel))
        ch.player->play();
    if (!m_syncTimer->isActive())
        m_syncTimer->start();
}

// Range

void PlayerVideo::normalizeChannelRange(VideoChannel &ch)
{
    // As long as the length is unknown the points stay as they were given; onMediaLoaded calls
    // this again with the length, and only then are they fitted to it.
    VideoRange range{ch.videoInMs, ch.videoOutMs, ch.loopInMs, ch.loopOutMs};
    if (ch.durationMs > 0)
        range = normalizeVideoRange(ch.durationMs, range);
    ch.videoInMs = range.in;
    ch.videoOutMs = range.out;
    ch.loopInMs = range.loopIn;
    ch.loopOutMs = range.loopOut;
    ch.inPointMs = std::max<qint64>(0, ch.videoInMs);
    if (ch.startPositionMs < 0)
        ch.startPositionMs = ch.inPointMs;
}

void PlayerVideo::setChannelVideoRange(int channel, qint64 in, qint64 out, qint64 loopIn, qint64 loopOut)
{
    if (!validChannel(channel))
        return;
    VideoChannel &ch = m_channels[channel];
    // Only the in point is raised to 0. In the other three a negative value has a meaning, no such
    // point, and must survive.
    ch.videoInMs = std::max<qint64>(in, 0);
    ch.videoOutMs = out;
    ch.loopInMs = loopIn;
    ch.loopOutMs = loopOut;
    normalizeChannelRange(ch);
}

void PlayerVideo::setChannelEndMode(int channel, int mode)
{
    if (!validChannel(channel))
        return;
    // 1 freezes, 2 loops, and any other number ends to black, the same fallback that play uses.
    m_channels[channel].endMode = mode == 1 ? VideoEndMode::FreezeLastFrame
        : mode == 2                         ? VideoEndMode::Loop
                                            : VideoEndMode::Black;
}

// Media status and position

void PlayerVideo::onMediaStatusChanged(int channel, QMediaPlayer::MediaStatus status)
{
    if (!validChannel(channel) || !m_channels[channel].player)
        return;
    VideoChannel &ch = m_channels[channel];
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        // Only a load under way: stop, pause and play report these too.
        if (ch.durationMs < 0 && !ch.filePath.isEmpty())
            onMediaLoaded(channel);
        if (ch.filePath.isEmpty())
            break;
        // A media with sound alone never delivers a frame, so the preroll and the held sound,
        // which otherwise wait for one, are let go here.
        if (!ch.player->hasVideo())
            startAfterFirstFrame(channel, "no picture");
        if (!ch.player->hasVideo())
            releaseSound(channel, "no picture");
        break;
    case QMediaPlayer::EndOfMedia:
        // Once a stop was requested the end mode no longer counts, or a looping clip would begin
        // again during its stop.
        if (m_stopRequested) {
            endChannelToBlack(channel);
            break;
        }
        // Covers clips that run to the end of the file; an out point before it is met first by
        // onPositionChanged, which makes the same choice.
        switch (ch.endMode) {
        case VideoEndMode::FreezeLastFrame:
            freezeLastFrame(channel);
            break;
        case VideoEndMode::Loop:
            restartLoop(channel);
            break;
        case VideoEndMode::Black:
            endChannelToBlack(channel);
            break;
        }
        break;
    case QMediaPlayer::InvalidMedia:
        // An error report may have ended the channel already: the file is
        // the one last loaded.
        qWarning() << "[PlayerVideo] media invalide:"
                   << "channel=" << channel << "file=" << ch.mediaPath;
        refuseMedia(channel, QFileInfo::exists(ch.mediaPath) ? tr("the file is damaged or not a video")
                                                             : tr("the file is missing"),
                    false);
        break;
    default:
        break;
    }
}

// Checks the picture size, fits the range to the length and moves to the in point. Setting
// durationMs marks the load as done, so the loaded and buffered reports that follow do not come
// here again.
void PlayerVideo::onMediaLoaded(int channel)
{
    VideoChannel &ch = m_channels[channel];
    if (pictureTooLarge(channel, ch.player->metaData().value(QMediaMetaData::Resolution).toSize()))
        return;
    // An empty reason takes away the problem mark that an earlier try may have left on the clip.
    if (!ch.mediaRefused && validChannel(channel))
        markClip(ch.row, QString());
    // Without a length durationMs stays at -1, so the next loaded or buffered report tries again.
    if (ch.player->duration() < 1)
        return;
    ch.durationMs = ch.player->duration();
    normalizeChannelRange(ch);
    ch.startPositionMs = ch.inPointMs;
    if (ch.startPositionMs > 0)
        ch.player->setPosition(ch.startPositionMs);
    // During the preroll the start is left to startAfterFirstFrame; playing here would let the
    // clock run before a frame is shown.
    if (!paused && isChannelActive(channel) && !ch.awaitingFirstFrame)
        ch.player->play();
}

void PlayerVideo::onPositionChanged(int channel, qint64 positionMs)
{
    if (!validChannel(channel))
        return;
    VideoChannel &ch = m_channels[channel];
    ch.lastPositionMs = positionMs;
    // After a loop jump to 5000 a report of the old position, say 9950, may still arrive and would
    // loop again. It is ignored until one comes within 20 ms of the target or below it; that
    // report clears the wait, and the next is compared with the range.
    if (ch.pendingSeekMs >= 0) {
        if (std::abs(positionMs - ch.pendingSeekMs) <= 20 || positionMs <= ch.pendingSeekMs)
            ch.pendingSeekMs = -1;
        return;
    }
    // A held frame or a requested stop has its own ending, and without a length the points are not
    // yet fitted to the file.
    if (ch.holdingLastFrame || m_stopRequested || ch.durationMs <= 0)
        return;
    if (ch.endMode == VideoEndMode::Loop) {
        // Whichever point is reached first ends the pass, and both lead back to the loop's in
        // point.
        if ((ch.loopOutMs >= 0 && positionMs >= ch.loopOutMs) || (ch.videoOutMs >= 0 && positionMs >= ch.videoOutMs))
            restartLoop(channel);
    } else if (ch.videoOutMs >= 0 && positionMs >= ch.videoOutMs) {
        if (ch.endMode == VideoEndMode::FreezeLastFrame)
            freezeLastFrame(channel);
        else
            endChannelToBlack(channel);
    }
}

void PlayerVideo::onMediaErrorOccurred(int channel, QMediaPlayer::Error error, const QString &errorString)
{
    const QString file = validChannel(channel) ? m_channels[channel].mediaPath : QString();
    qWarning() << "[PlayerVideo] Qt media error"
               << "channel=" << channel << "error=" << error << errorString << "file=" << file;
    if (!validChannel(channel) || error == QMediaPlayer::NoError)
        return;
    QString reason = errorString.trimmed();
    // The file is looked for first, so that a missing one is named as such whatever text the media
    // back end gives.
    if (!QFileInfo::exists(file))
        reason = tr("the file is missing");
    else if (reason.isEmpty())
        reason = tr("the file is damaged or not a video");
    refuseMedia(channel, reason, false);
}

// Reports a clip whose picture cannot play and ends the channel unless its sound can go on alone.
// An error, an invalid status and a time limit may all come for one clip: mediaRefused lets only
// the first reach the operator, while the ending steps run each time. With stopSound the sound is
// taken away too.
void PlayerVideo::refuseMedia(int channel, const QString &reason, bool stopSound)
{
    if (!validChannel(channel))
        return;
    VideoChannel &ch = m_channels[channel];
    const bool first = !ch.mediaRefused;
    ch.mediaRefused = true;
    // A held sound waits for a running picture, which will not come now.
    releaseSound(channel, "media refused");
    if (stopSound && mychanel[channel]) {
        makeDeviceCurrent();
        BASS_ChannelSetAttribute(mychanel[channel], BASS_ATTRIB_VOL, 0.0f);
        BASS_ChannelStop(mychanel[channel]);
        // Unplugged from the mixer, the stream makes hasSound false, so that the end of this
        // method also ends the row.
        BASS_Mixer_ChannelRemove(mychanel[channel]);
    }
    m_soundAwaited[channel].clear();
    // The operator is told first: ending a failed media can take a while.
    if (first) {
        const QString name = QFileInfo(ch.mediaPath).fileName();
        qWarning().noquote() << QStringLiteral("[PlayerVideo] clip not playable: \"%1\": %2").arg(ch.mediaPath, reason);
        markClip(ch.row, reason);
        emit mediaRefused(ch.row, ch.mediaPath, reason);
        if (const auto &handler = statusMessageHandler())
            handler(tr("Video \"%1\" cannot play: %2").arg(name.isEmpty() ? ch.mediaPath : name, reason));
    }
    // Without sound through the audio side nothing else would end the clip:
    // the row would stay playing for ever.
    if (!hasSound(channel) && !ch.filePath.isEmpty())
        endChannelToBlack(channel);
    else if (!hasSound(channel) && isChannelActive(channel))
        setChannelActive(channel, false);
}

// Sets the reason on the cue at this row in the track's column, or clears it with an empty one.
// Without a table, or where the cell holds another kind of clip, nothing is marked.
void PlayerVideo::markClip(int row, const QString &reason)
{
    auto *table = qobject_cast<DefaultTable *>(MasterTrack::cueTable());
    if (!table || row < 0)
        return;
    if (auto *clip = qobject_cast<ClipVideo *>(table->clipAt(row, trackColumn()).data()))
        clip->setMediaProblem(reason);
}

bool PlayerVideo::pictureTooLarge(int channel, QSize size)
{
    // An unknown size passes: metadata may lack it, and onVideoFrameChanged checks the size of the
    // frames themselves. A side exactly at the limit is accepted.
    if (!size.isValid() || (size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide))
        return false;
    refuseMedia(channel,
                tr("the picture is %1x%2, larger than %3x%3").arg(size.width()).arg(size.height()).arg(kMaxPictureSide),
                true);
    return true;
}

void PlayerVideo::onSoundReady(const QString &videoPath, const QString &wavPath)
{
    for (int c = 0; c < 2; ++c) {
        if (m_soundAwaited[c].isEmpty() || m_soundAwaited[c] != videoPath)
            continue;
        // Forgotten before the other tests, so a report is used once, also when it brings no
        // sound.
        m_soundAwaited[c].clear();
        // The clip may have been stopped or replaced during the extraction, and an empty wavPath
        // means that there is no sound: the picture then goes on alone.
        if (!wavPath.isEmpty() && m_channels[c].filePath == videoPath && isChannelActive(c) && !hasSound(c))
            bringSoundIn(c, wavPath);
    }
}

void PlayerVideo::chooseChannelsWithoutSound(int hint, int row)
{
    // The hint decides only while neither channel plays; any value but 0 or 1 leaves the choice to
    // switchChanel. An active channel goes first: with channel 0 active the clip goes to 1, even
    // if the hint was 0.
    int n = hint;
    if (n != 0 && n != 1) {
        switchChanel();
        n = newchanel;
    }
    if (isChannelActive(0)) {
        newchanel = 1;
        exchanel = 0;
        fadeChannel = 0;
    } else if (isChannelActive(1)) {
        newchanel = 0;
        exchanel = 1;
        fadeChannel = 1;
    } else {
        newchanel = n;
        exchanel = 1 - n;
        fadeChannel = -1;
    }
    const int c = newchanel;
    // With both channels playing, the clip of the chosen one is replaced.
    if (isChannelActive(c))
        setChannelActive(c, false);
    // A stream left by an earlier clip is silenced and unplugged. If it stayed, hasSound would be
    // true for the new clip and onSoundReady would not bring its own sound in.
    if (hasSound(c)) {
        makeDeviceCurrent();
        BASS_ChannelSetAttribute(mychanel[c], BASS_ATTRIB_VOL, 0.0f);
        BASS_ChannelStop(mychanel[c]);
        BASS_Mixer_ChannelRemove(mychanel[c]);
    }
    clipRows[c] = row;
    isplaying[c] = true;
    needStop = false;
    paused = false;
    emit isPlayed(row, PlayerAudio::trackColumn, true);
}

// Puts an extracted sound under a picture that already runs, at the level and position the picture
// has reached.
void PlayerVideo::bringSoundIn(int channel, const QString &wavPath)
{
    VideoChannel &ch = m_channels[channel];
    QVariantHash audioClip = m_soundClip[channel];
    audioClip.insert(QStringLiteral("filepath"), wavPath);
    audioClip.insert(QStringLiteral("channel"), channel);
    // The audio side starts the sound on this channel as if it were free;
    // the roles of the channels stay as they are.
    const int keepNew = newchanel, keepOld = exchanel, keepFade = fadeChannel;
    const int row = clipRows[channel];
    isplaying[channel] = false;
    const bool ok = PlayerAudio::play(audioClip, true);
    newchanel = keepNew;
    exchanel = keepOld;
    fadeChannel = keepFade;
    // The picture goes on without sound: the row, marked free for the attempt, is put back and
    // reported as playing.
    if (!ok || mychanel[channel] == 0) {
        clipRows[channel] = row;
        isplaying[channel] = true;
        emit isPlayed(row, PlayerAudio::trackColumn, true);
        return;
    }
    // The volume set below is the fade's own share, without the master: a channel at 0.4 under a
    // master of 0.8 gives 0.5. At a master of 0 there is nothing to divide by, and the volume is
    // left alone.
    m_usingBassAudio = true;
    // At the level the picture has reached in its fade.
    if (m_masterAlpha > 0.0)
        setChannelVolume(channel, clampUnit(m_channelAlpha[channel] / m_masterAlpha));
    const qint64 positionMs = ch.player ? ch.player->position() : 0;
    // Milliseconds become seconds: a picture at 2500 ms sets the sound to 2.5.
    setPositionLect(positionMs / 1000.0, channel);
    makeDeviceCurrent();
    // The call takes a value and a mask: 0 under the pause mask clears that flag alone, and the
    // sound runs.
    BASS_Mixer_ChannelFlags(mychanel[channel], 0, BASS_MIXER_CHAN_PAUSE);
    BASS_ChannelUpdate(mychanel[channel], 0);
    qCDebug(lcPerf) << "[PlayerVideo] sound brought in" << wavPath << "channel=" << channel << "atMs=" << positionMs;
}

// An end is reported only if the row does not also play on the other channel: a row started again
// over itself stays shown as playing when its outgoing channel ends.
void PlayerVideo::setChannelActive(int channel, bool active)
{
    if (!validChannel(channel))
        return;
    isplaying[channel] = active;
    if (active || !rowStillPlaysOnOtherChannel(channel))
        emit isPlayed(clipRows[channel], PlayerAudio::trackColumn, active);
}

void PlayerVideo::freezeLastFrame(int channel)
{
    VideoChannel &ch = m_channels[channel];
    // Set before the seek, so that a position reported by it is ignored in onPositionChanged and
    // does not end the channel a second time.
    ch.holdingLastFrame = true;
    const qint64 position = ch.player ? ch.player->position() : 0;
    // Aims 1 ms before the out point but not past what has been played: with an out point of 8000
    // and a position of 7990, 7999 is lowered to 7990. Without an out point the present position
    // is kept.
    qint64 target = ch.videoOutMs > 0 ? ch.videoOutMs - 1 : position;
    target = std::max(target, ch.inPointMs);
    target = std::min(target, std::max(position, ch.lastPositionMs));
    // Applied again because the limit above may have gone below the in point, which has the last
    // word.
    target = std::max(target, ch.inPointMs);
    if (ch.player) {
        ch.player->setPosition(target);
        ch.player->pause();
    }
    // The row ends while its picture stays: the channel remains visible, and the next play treats
    // it as the outgoing one.
    if (isChannelActive(channel))
        setChannelActive(channel, false);
}

// BASS keeps its current device per thread, and other calls may have changed it, so it is set
// before work on a stream. A negative index is passed as 0; without a patch the device stays as it
// is.
void PlayerVideo::makeDeviceCurrent()
{
    if (m_currentPatch)
        BASS_SetDevice(DWORD(std::max(0, m_currentPatch->deviceIndex)));
}

void PlayerVideo::restartLoop(int channel)
{
    VideoChannel &ch = m_channels[channel];
    // A stop under way wins over the loop.
    if (m_stopRequested || m_stopWithFadesRequested || m_loopRestartBlocked || !ch.player)
        return;
    ch.holdingLastFrame = false;
    const qint64 loopIn = std::max<qint64>(0, ch.loopInMs);
    m_soundHeld[channel] = false; // the sound restarts below
    makeDeviceCurrent();
    if (const HSTREAM stream = mychanel[channel]) {
        // Sound and picture jump to the same point, 5000 ms being 5.0 s for BASS. The mixer reset
        // drops what was buffered, so nothing from before the jump is heard after it.
        BASS_ChannelSetPosition(stream, BASS_ChannelSeconds2Bytes(stream, loopIn / 1000.0),
                                BASS_POS_BYTE | BASS_POS_MIXER_RESET);
        BASS_Mixer_ChannelFlags(stream, 0, BASS_MIXER_CHAN_PAUSE);
        BASS_ChannelUpdate(stream, 0);
    }
    // Set before the seek: positions from before the jump that are still reported would otherwise
    // start the loop again.
    ch.pendingSeekMs = loopIn;
    ch.player->setPosition(loopIn);
    if (!paused)
        ch.player->play();
    // A channel already marked as ended plays again, so its row has to be reported as playing.
    if (!isChannelActive(channel))
        setChannelActive(channel, true);
    pushChannelOpacity(channel);
}

void PlayerVideo::endChannelToBlack(int channel)
{
    // The row ends first, because stopVideoPlayback stops the sync timer and the frame rate only
    // when neither channel is active any more.
    if (isChannelActive(channel))
        setChannelActive(channel, false);
    m_channels[channel].holdingLastFrame = false;
    stopVideoPlayback(channel, true);
}

void PlayerVideo::stopChannel(int channel)
{
    if (validChannel(channel))
        endChannelToBlack(channel);
}

// Start of picture and sound

void PlayerVideo::holdSound(int channel)
{
    // The hold pauses the stream inside the mixer and leaves the other sounds there running. It
    // lasts until releaseSound, which a moving picture, a media without picture, a refusal or a
    // stop calls.
    m_soundHeld[channel] = false;
    if (!hasSound(channel))
        return;
    const HSTREAM stream = mychanel[channel];
    makeDeviceCurrent();
    // A result of -1 is a failure; no hold is noted then, and the sound plays without waiting for
    // the picture.
    if (BASS_Mixer_ChannelFlags(stream, BASS_MIXER_CHAN_PAUSE, BASS_MIXER_CHAN_PAUSE) == DWORD(-1)) {
        qWarning() << "[PlayerVideo] sound hold failed" << channel << BASS_ErrorGetCode();
        return;
    }
    // What the mixer took before the hold is dropped: the sound starts again
    // at its in point.
    BASS_ChannelSetPosition(stream, BASS_ChannelSeconds2Bytes(stream, startPoint[channel]),
                            BASS_POS_BYTE | BASS_POS_MIXER_RESET);
    BASS_ChannelUpdate(stream, 0);
    m_soundHeld[channel] = true;
    // Measured only for the log line in releaseSound.
    m_soundHeldSince[channel].start();
}

// Does nothing unless a hold is in force, so each path that ends the wait can call it without
// asking. A new way to end or lose the picture must call it too, or the clip stays mute.
void PlayerVideo::releaseSound(int channel, const char *reason)
{
    if (!validChannel(channel) || !m_soundHeld[channel])
        return;
    m_soundHeld[channel] = false;
    qCDebug(lcPerf) << "[PlayerVideo] sound starts:" << reason << "channel=" << channel
                    << "heldMs=" << m_soundHeldSince[channel].elapsed();
    // While paused the resume starts it.
    if (paused || !hasSound(channel))
        return;
    makeDeviceCurrent();
    if (BASS_Mixer_ChannelFlags(mychanel[channel], 0, BASS_MIXER_CHAN_PAUSE) == DWORD(-1))
        qWarning() << "[PlayerVideo] sound release failed" << channel << BASS_ErrorGetCode();
    BASS_ChannelUpdate(mychanel[channel], 0);
}

// Frames

void PlayerVideo::onVideoFrameChanged(int channel, const QVideoFrame &frame)
{
    // A stopped channel shows nothing, also a frame its media sends late.
    if (!validChannel(channel) || !frame.isValid() || m_channels[channel].filePath.isEmpty())
        return;
    // Checked before the frame is converted to an image, which is the costly step.
    if (pictureTooLarge(channel, frame.size()))
        return;
    // The first frame comes before the media's clock runs: the sound
    // starts once the position moves.
    if (m_soundHeld[channel] && m_channels[channel].player->position() > m_channels[channel].startPositionMs)
        releaseSound(channel, "picture runs");
    // With no visible surface the frame is not converted. The preroll must then end here, since
    // processPendingFrame, which ends it otherwise, is not called.
    if (!VideoSurfaces::hasVisibleTarget(m_surfaceIndices)) {
        if (m_channels[channel].awaitingFirstFrame)
            startAfterFirstFrame(channel, "first frame, not shown");
        return;
    }
    countFrameForFps();
    // Only the newest frame is kept: if three arrive before the queued call runs, the first two
    // are overwritten and one conversion is made. m_frameQueued keeps a slow machine from piling
    // up calls.
    m_pendingFrame[channel] = frame;
    if (!m_frameQueued[channel]) {
        m_frameQueued[channel] = true;
        QMetaObject::invokeMethod(this, [this, channel] { processPendingFrame(channel); }, Qt::QueuedConnection);
    }
}

void PlayerVideo::processPendingFrame(int channel)
{
    m_frameQueued[channel] = false;
    // Asked again, because the surfaces may have been hidden since the call was queued.
    if (!VideoSurfaces::hasVisibleTarget(m_surfaceIndices)) {
        m_pendingFrame[channel] = QVideoFrame();
        return;
    }
    // The slot is emptied as the frame is taken, so that a valid frame found there at the end is a
    // new one and gets its own call.
    const QVideoFrame frame = std::exchange(m_pendingFrame[channel], QVideoFrame());
    // After a stop filePath is empty, so a call queued earlier gets a null image and publishes
    // nothing.
    const QImage image = frame.isValid() && !m_channels[channel].filePath.isEmpty() ? VideoSurface::frameToImage(frame)
                                                                                      : QImage();
    if (!image.isNull()) {
        if (m_channels[channel].player)
            m_channels[channel].lastPositionMs = m_channels[channel].player->position();
        // Kept as it was before the insert rack, so that a changed rack or transform can be
        // applied to it afresh, also while no new frame comes.
        m_lastImage[channel] = image;
        publishFrameImage(channel, image);
        // The clock starts once the first frame is on the surfaces: its
        // conversion and first paint, the slowest of the clip, are done
        // before any frame can be late. Queued behind the repaints.
        if (m_channels[channel].awaitingFirstFrame)
            QMetaObject::invokeMethod(
                this,
                [this, channel, generation = m_channels[channel].startGeneration] {
                    // The number was taken when the call was queued: a frame of the earlier clip
                    // must not end the preroll of the next one.
                    if (m_channels[channel].startGeneration == generation)
                        startAfterFirstFrame(channel, "first frame shown");
                },
                Qt::QueuedConnection);
    }
    if (m_pendingFrame[channel].isValid() && !m_frameQueued[channel]) {
        m_frameQueued[channel] = true;
        QMetaObject::invokeMethod(this, [this, channel] { processPendingFrame(channel); }, Qt::QueuedConnection);
    }
}

void PlayerVideo::publishFrameImage(int channel, const QImage &image)
{
    if (image.isNull() || !validChannel(channel))
        return;
    // The rack works once on the image, and all surfaces of the list share the result.
    const QImage out = m_insertRack ? m_insertRack->process(image) : image;
    const int layer = trackColumn();
    for (int index : std::as_const(m_surfaceIndices))
        VideoSurfaces::pushSourceImage(index, m_sourceNames[channel], out, layer, m_sourceTransforms[channel]);
}

void PlayerVideo::onVideoInsertRackChanged()
{
    // A paused or frozen picture gets no new frame, so the last image is sent again to show the
    // change.
    for (int c = 0; c < 2; ++c)
        if (!m_lastImage[c].isNull())
            publishFrameImage(c, m_lastImage[c]);
}

void PlayerVideo::countFrameForFps()
{
    if (!m_fpsTimer.isValid()) {
        m_fpsTimer.start();
        m_fpsFrameCount = 1;
        return;
    }
    ++m_fpsFrameCount;
    const qint64 elapsed = m_fpsTimer.elapsed();
    // The rate is an average over at least 500 ms: 15 frames in 600 ms give 25. The first window
    // begins at 1 for the frame that opened it, later ones at 0 because the frame that closed the
    // last window is already counted.
    if (elapsed >= 500) {
        m_fps = m_fpsFrameCount * 1000.0 / double(elapsed);
        emit fpsChanged(m_fps);
        m_fpsTimer.start();
        m_fpsFrameCount = 0;
    }
}

void PlayerVideo::resetFps()
{
    // An invalid timer makes the next frame open a new window; the idle time would otherwise be
    // counted and lower the rate.
    m_fpsTimer.invalidate();
    m_fpsFrameCount = 0;
    m_fps = 0.0;
    emit fpsChanged(0.0);
}

// Stopping the video of a channel

void PlayerVideo::clearChannelFrame(int channel)
{
    if (!validChannel(channel))
        return;
    m_lastImage[channel] = QImage();
    m_pendingFrame[channel] = QVideoFrame();
    // A processPendingFrame call already queued still runs; with the slot empty it publishes
    // nothing.
    m_frameQueued[channel] = false;
}

// Ends the picture of one channel: its state first, then the media player, then, queued, the
// unloading of the source. isplaying is left alone, so a caller that ends the row as well must do
// that itself, as endChannelToBlack does.
void PlayerVideo::stopVideoPlayback(int channel, bool clearImages)
{
    if (!validChannel(channel))
        return;
    VideoChannel &ch = m_channels[channel];
    // A sound that goes on without its picture is not held any more.
    releaseSound(channel, "picture stopped");
    clearChannelFrame(channel);
    m_channelAlpha[channel] = 0.0;
    ch.holdingLastFrame = false;
    ch.awaitingFirstFrame = false;
    ch.lastPositionMs = ch.durationMs = ch.pendingSeekMs = -1;
    setChannelSourceTransform(channel, VideoTransform());
    pushChannelOpacity(channel);
    // Emptied before the media player is stopped, so that loaded reports and late frames set off
    // by the stop find no clip and do nothing.
    const QString file = std::exchange(ch.filePath, QString());
    ch.startPositionMs = 0;
    if (ch.player) {
        qWarning() << "[VIDEO CUT DETECTED] PlayerVideo::stopVideoPlayback calling QMediaPlayer::stop()"
                   << "channel=" << channel << "file=" << file << "m_fadeOutActive=" << m_fadeOutActive
                   << "m_stopFadeRunning=" << m_stopFadeRunning;
        // A media player that has failed is not stopped, since that can block for about a second;
        // it is exchanged in a queued call instead.
        if (ch.player->error() == QMediaPlayer::NoError && ch.player->mediaStatus() != QMediaPlayer::InvalidMedia)
            ch.player->stop();
        else
            // Not from inside the media player's own signal.
            QMetaObject::invokeMethod(
                this,
                [this, channel, failed = QPointer<QMediaPlayer>(ch.player)] {
                    // By now the channel may have a new clip or already another media player, and
                    // both must be left alone.
                    if (failed && m_channels[channel].player == failed && m_channels[channel].filePath.isEmpty())
                        replaceChannelMedia(channel);
                },
                Qt::QueuedConnection);
        // The decoder and its frames go with the clip; done after this
        // call, which may come from the media player's own signal.
        QMetaObject::invokeMethod(
            this,
            [this, channel] {
                VideoChannel &later = m_channels[channel];
                // A clip started since the stop has filled filePath again, and its source must not
                // be taken away.
                if (later.filePath.isEmpty() && later.player && !later.player->source().isEmpty()
                    && later.player->error() == QMediaPlayer::NoError) {
                    later.player->setSource(QUrl());
                    if (later.sink)
                        later.sink->setVideoFrame(QVideoFrame());
                }
            },
            Qt::QueuedConnection);
    }
    m_soundAwaited[channel].clear();
    if (clearImages)
        for (int index : std::as_const(m_surfaceIndices))
            VideoSurfaces::clearSourceImage(index, m_sourceNames[channel]);
    // Timer and frame rate are shared by the channels, so they stop only with the last active one.
    if (!isChannelActive(0) && !isChannelActive(1)) {
        m_syncTimer->stop();
        resetFps();
    }
}

void PlayerVideo::stopAllVideo(bool clearImages)
{
    for (int c = 0; c < 2; ++c) {
        m_lastImage[c] = QImage();
        m_pendingFrame[c] = QVideoFrame();
    }
    m_syncTimer->stop();
    stopVideoPlayback(0, clearImages);
    stopVideoPlayback(1, clearImages);
    // Cleared after both pictures are stopped. The audio side's streams are neither stopped nor
    // unplugged here.
    m_usingBassAudio = false;
    resetFps();
}

// Source transform, surfaces and opacities

void PlayerVideo::setChannelSourceTransform(int channel, const VideoTransform &transform)
{
    if (!validChannel(channel) || m_sourceTransforms[channel] == transform)
        return;
    // Stored before the last image is published again, as publishFrameImage reads it. With a
    // paused or frozen picture no later frame would show the change.
    m_sourceTransforms[channel] = transform;
    if (!m_lastImage[channel].isNull())
        publishFrameImage(channel, m_lastImage[channel]);
}

VideoTransform PlayerVideo::channelSourceTransform(int channel) const
{
    return validChannel(channel) ? m_sourceTransforms[channel] : VideoTransform();
}

void PlayerVideo::setSurfaceIndices(const QList<int> &indices)
{
    QList<int> list;
    for (int index : indices) {
        // Negative indices count as 0 and repeats are dropped, with the order kept: 2, -1, 0, 2
        // becomes 2, 0.
        const int value = std::max(index, 0);
        if (!list.contains(value))
            list.append(value);
    }
    // A surface no longer in the list loses both sources, or the last picture would stay on it.
    for (int old : std::as_const(m_surfaceIndices))
        if (!list.contains(old))
            for (const QString &name : m_sourceNames)
                VideoSurfaces::removeSource(old, name);
    // Assigned only now: the loop above needs the old list, and play passes m_surfaceIndices
    // itself as the argument.
    m_surfaceIndices = list;
    pushAllOpacities();
}

void PlayerVideo::setSurfaceIndex(int index)
{
    setSurfaceIndices({std::max(index, 0)});
}

void PlayerVideo::pushAllOpacities()
{
    // The channel levels already include the master, so they are pushed without multiplying again.
    // The track's column serves as the layer.
    const int layer = trackColumn();
    for (int index : std::as_const(m_surfaceIndices)) {
        VideoSurfaces::ensureSurface(index);
        for (int c = 0; c < 2; ++c)
            VideoSurfaces::setSourceOpacity(index, m_sourceNames[c], clampUnit(m_channelAlpha[c]), layer);
    }
}

void PlayerVideo::pushChannelOpacity(int channel)
{
    if (!validChannel(channel))
        return;
    const int layer = trackColumn();
    for (int index : std::as_const(m_surfaceIndices))
        VideoSurfaces::setSourceOpacity(index, m_sourceNames[channel], clampUnit(m_channelAlpha[channel]), layer);
}

void PlayerVideo::prepareChannelOutput(int channel)
{
    if (!validChannel(channel) || !m_channels[channel].player || !m_channels[channel].sink)
        return;
    VideoChannel &ch = m_channels[channel];
    for (int index : std::as_const(m_surfaceIndices))
        VideoSurfaces::ensureSurface(index);
    if (ch.player->videoSink() != ch.sink)
        ch.player->setVideoSink(ch.sink);
    pushAllOpacities();
    pushChannelOpacity(channel);
}

void PlayerVideo::setMasterAlpha(double value)
{
    value = clampUnit(value);
    const double old = m_masterAlpha;
    // A channel keeps its share of the master: at 0.4 under 0.8, a new master of 0.5 gives 0.4 /
    // 0.8 * 0.5 = 0.25.
    for (int c = 0; c < 2; ++c) {
        // Coming from a master of 0 there is no share to compute, so a channel in use goes
        // straight to the new level, and an idle one stays at its own.
        if (std::abs(old) <= 1e-12) {
            const bool running = m_channels[c].player && m_channels[c].player->playbackState() != QMediaPlayer::StoppedState;
            if (m_channelAlpha[c] > 0.0 || isChannelActive(c) || running)
                m_channelAlpha[c] = value;
        } else {
            m_channelAlpha[c] = std::max(0.0, std::min(value, m_channelAlpha[c] / old * value));
        }
    }
    m_masterAlpha = value;
    pushChannelOpacity(0);
    pushChannelOpacity(1);
}

double PlayerVideo::channelAlpha(int channel) const
{
    return validChannel(channel) ? clampUnit(m_channelAlpha[channel]) : 0.0;
}

void PlayerVideo::setChannelAlpha(int channel, double value)
{
    if (!validChannel(channel))
        return;
    // The value is the final opacity; it is neither multiplied by the master nor limited to it.
    m_channelAlpha[channel] = clampUnit(value);
    pushChannelOpacity(channel);
}

QString PlayerVideo::sourceName(int channel) const
{
    return validChannel(channel) ? m_sourceNames[channel] : QString();
}

int PlayerVideo::trackColumn() const
{
    const auto *track = qobject_cast<const Track *>(parent());
    // A player whose parent is not a Track works as column 0.
    return track ? track->index() : 0;
}

bool PlayerVideo::hasVisibleSurface() const
{
    return VideoSurfaces::hasVisibleTarget(m_surfaceIndices);
}

const VideoChannel *PlayerVideo::channel(int channel) const
{
    // The pointer leads into the player's own array: it must not be deleted or used after the
    // player is gone.
    return validChannel(channel) ? &m_channels[channel] : nullptr;
}

int PlayerVideo::activeVideoChannelCount() const
{
    int count = 0;
    for (int c = 0; c < 2; ++c) {
        const bool running = m_channels[c].player && m_channels[c].player->playbackState() != QMediaPlayer::StoppedState;
        // One trace of a clip is enough, be it the row, the sound, a media that is not stopped or
        // a level above 0.001, so an outgoing or frozen channel still counts.
        if (isChannelActive(c) || hasSound(c) || running || m_channelAlpha[c] > 0.001)
            ++count;
    }
    return count;
}
