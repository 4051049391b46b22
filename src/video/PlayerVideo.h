#pragma once

// Player of a video track. The sound of a clip is an ordinary clip of the
// audio player underneath (the file itself, or a WAV copy of its sound);
// the pictures run beside it on two media players, A (0) and B (1), the
// same channels as the audio side. Each new frame goes through the track's
// insert rack to every surface of the track, keyed by the channel's source
// name, with the track's column as layer. The channel's alpha is its
// opacity on the surfaces; fades and stops move alpha and volume together.
// Everything runs on the GUI thread.

#include "audio/PlayerAudio.h"
#include "cues/VideoTransform.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMediaPlayer>
#include <QPointer>
#include <QVideoFrame>

#include <functional>

class QAudioOutput;
class QTimer;
class QVariantAnimation;
class QVideoSink;
class VideoInsertRack;

enum class VideoEndMode { Black = 0, FreezeLastFrame = 1, Loop = 2 };

struct VideoChannel
{
    QMediaPlayer *player = nullptr;
    QAudioOutput *audioOutput = nullptr;
    QVideoSink *sink = nullptr;
    qint64 startPositionMs = 0;
    qint64 inPointMs = 0;
    qint64 lastPositionMs = -1;
    qint64 durationMs = -1;
    qint64 videoInMs = 0;
    qint64 videoOutMs = -1;
    qint64 loopInMs = -1;
    qint64 loopOutMs = -1;
    qint64 pendingSeekMs = -1; // a loop restart is on its way while >= 0
    QString filePath;
    QString mediaPath; // the last file given to the media player, kept for reports
    int row = -1; // the row of the clip whose media the channel loaded last
    bool mediaRefused = false; // this load was reported as not playable
    // A new media prerolls paused: its clock starts with its first frame.
    bool awaitingFirstFrame = false;
    int startGeneration = 0;
    VideoEndMode endMode = VideoEndMode::Black;
    bool holdingLastFrame = false;
};

class PlayerVideo : public PlayerAudio
{
    Q_OBJECT
public:
    // Largest picture side a clip may have; larger ones are refused at load.
    static constexpr int kMaxPictureSide = 8192;

    // Where the operator reads why a clip did not play (the status bar);
    // the top of the program installs it. Without one the reason is only
    // logged.
    static void setStatusMessageHandler(std::function<void(const QString &)> handler);

    explicit PlayerVideo(QObject *parent = nullptr);
    ~PlayerVideo() override;

    // Which file the audio side opens for a clip: an audio file as is, the
    // cached WAV of a video's sound, or "" (the caller keeps the clip's file).
    static QString audioSourceForVideo(const QString &path);
    static QString extractAudioFromVideo(const QString &path);

    void setSurfaceIndices(const QList<int> &indices);
    void setSurfaceIndex(int index);
    QList<int> surfaceIndices() const { return m_surfaceIndices; }
    void setMasterAlpha(double value);
    double masterAlpha() const { return m_masterAlpha; }
    void setChannelEndMode(int channel, int mode);
    void setChannelVideoRange(int channel, qint64 in, qint64 out, qint64 loopIn, qint64 loopOut);
    void setChannelSourceTransform(int channel, const VideoTransform &transform);
    VideoTransform channelSourceTransform(int channel) const;
    double fps() const { return m_fps; }
    int activeVideoChannelCount() const;
    void stopVideoPlayback(int channel, bool clearImages);
    void stopAllVideo(bool clearImages);

    double channelAlpha(int channel) const;
    void setChannelAlpha(int channel, double value);
    QString sourceName(int channel) const;
    int trackColumn() const;
    bool hasVisibleSurface() const;
    void resetFps();
    void clearChannelFrame(int channel);
    void pushAllOpacities();
    const VideoChannel *channel(int channel) const;
    VideoInsertRack *videoInsertRack() const { return m_insertRack; }

    // Fades, stops and levels.
    void requestStopFade(double durationMs, int source);
    void stopWithClipFade(double fadeOutMsA, double fadeOutMsB);
    void stopWithClipFade(double fadeOutMs) { stopWithClipFade(fadeOutMs, fadeOutMs); }
    void stopBothChannelsImmediately();
    void resetPlaybackState();
    void cancelFades();
    void retireSupersededFadeChannel();
    void armManualCrossfadeStop();
    void setManualCrossfadeProgress(double x);
    void finishManualCrossfadeStop();
    bool isManualCrossfadeArmed() const { return m_crossfadeArmed; }
    void applyManualFadeInStep(double x);
    void applyManualFadeOutStep(double x);
    double channelVolume(int channel);
    void setChannelVolume(int channel, double value);
    double channelLevel(int channel);
    int fadeTargetChannel() const;
    void fadeOutChannel(int channel, double durationMs);
    void stopChannelFadeAnimation(int channel);
    void stopChannelFadeAnimations();
    void stopChannel(int channel);
    bool isFadeOutActive() const { return m_fadeOutActive; }

    double currentFadeLevel() override;

signals:
    void fpsChanged(double fps);
    void fadeOutStarted(qint64 durationMs);
    void fadeOutProgress(double percent);
    void fadeOutFinished();
    // The clip of that row could not play its media: file and reason.
    void mediaRefused(int row, const QString &file, const QString &reason);

public slots:
    void refreshParameter() override;
    bool play(QVariantHash clip, bool withoutfade = false) override;
    void stop(qreal fadeOutMs = -1.0) override;
    void stopAll(qreal fadeOutMs = -1.0) override;
    void pause(bool pause = true) override;
    void applyFadeIn(double level) override;
    void applyFadeOut(double level) override;
    void syncVideoToBass();

private slots:
    void onVideoFrameChanged(int channel, const QVideoFrame &frame);
    void onPositionChanged(int channel, qint64 positionMs);
    void onMediaStatusChanged(int channel, QMediaPlayer::MediaStatus status);
    void onMediaErrorOccurred(int channel, QMediaPlayer::Error error, const QString &errorString);
    void onManualStopFadeValueChanged(const QVariant &value);
    void onManualStopFadeAnimationFinished();
    void onVideoInsertRackChanged();
    void onSoundReady(const QString &videoPath, const QString &wavPath);

protected:
    bool freesEndedStreams() const override { return false; }

private:
    static bool validChannel(int channel) { return channel == 0 || channel == 1; }
    // The channel's sound plays through the audio side: its source stream
    // is in a mixer (a stopped clip's stream is taken out, not freed).
    bool hasSound(int channel) const;
    void onMediaLoaded(int channel);
    void makeChannelMedia(int channel);
    void startAfterFirstFrame(int channel, const char *reason);
    void replaceChannelMedia(int channel);
    bool isChannelVisible(int channel) const;
    void startChannelMedia(int channel, const QVariantHash &clip);
    void prepareChannelOutput(int channel);
    void pushChannelOpacity(int channel);
    void normalizeChannelRange(VideoChannel &ch);
    void freezeLastFrame(int channel);
    void restartLoop(int channel);
    void endChannelToBlack(int channel);
    void processPendingFrame(int channel);
    void publishFrameImage(int channel, const QImage &image);
    void countFrameForFps();
    // The channel's media cannot play: logged, told to the operator, the
    // cell marked; the picture ends, and with stopSound the sound too.
    void refuseMedia(int channel, const QString &reason, bool stopSound);
    void markClip(int row, const QString &reason);
    bool pictureTooLarge(int channel, QSize size);
    // The sound extracted after GO comes in at the picture's position.
    void bringSoundIn(int channel, const QString &wavPath);
    // The channel choice of the audio side for a clip whose sound is not
    // there yet; the new channel is reported playing.
    void chooseChannelsWithoutSound(int hint, int row);
    // The sound of a new clip waits, paused at its start, until the picture
    // runs (or cannot run): both then start together.
    void holdSound(int channel);
    void releaseSound(int channel, const char *reason);
    void setChannelActive(int channel, bool active);
    void makeDeviceCurrent();
    void startManualStopFade(double durationMs);
    void applyManualStopFade(double progress);
    void completeStop(const char *message);
    void setFadeInAlpha(double x);
    double fadeOutAlpha(double x) const;

    VideoChannel m_channels[2];
    QString m_sourceNames[2];
    QList<int> m_surfaceIndices;
    bool m_usingBassAudio = false;
    double m_masterAlpha = 1.0;
    double m_channelAlpha[2] = {0.0, 0.0};
    double m_fadeInStartAlpha[2] = {0.0, 0.0};
    QImage m_lastImage[2];
    QVideoFrame m_pendingFrame[2];
    bool m_frameQueued[2] = {false, false};
    VideoTransform m_sourceTransforms[2];
    VideoInsertRack *m_insertRack = nullptr;
    QTimer *m_syncTimer = nullptr;
    qint64 m_seekLeadMs[2] = {0, 0}; // how far ahead a sync seek aims
    bool m_seekMade[2] = {false, false};
    bool m_soundHeld[2] = {false, false};
    QList<QPointer<QMediaPlayer>> m_failedMedia; // set aside, see replaceChannelMedia
    QString m_soundAwaited[2]; // video whose sound is being extracted for the channel
    QVariantHash m_soundClip[2]; // the payload to play that sound with
    QElapsedTimer m_soundHeldSince[2];
    QElapsedTimer m_fpsTimer;
    int m_fpsFrameCount = 0;
    double m_fps = 0.0;

    bool m_fadeOutActive = false;
    int m_fadeSource = 5;
    bool m_stopRequested = false;
    bool m_stopWithFadesRequested = false;
    bool m_loopRestartBlocked = false;
    bool m_stopFadeRunning = false;
    bool m_manualStopFadeActive = false;
    QVariantAnimation *m_manualStopFadeAnimation = nullptr;
    double m_stopFadeStartVolume[2] = {0.0, 0.0};
    double m_stopFadeStartAlpha[2] = {0.0, 0.0};
    double m_stopFadeChannelDurationMs[2] = {0.0, 0.0};
    double m_stopFadeDurationMs = 0.0;
    bool m_crossfadeArmed = false;
    double m_crossfadeStartAlpha[2] = {0.0, 0.0};
    double m_crossfadeStartVolume[2] = {0.0, 0.0};
    QVariantAnimation *m_channelFadeAnimations[2] = {nullptr, nullptr};
};
