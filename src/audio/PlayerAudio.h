#pragma once

// Player of an audio track. Two source channels, A (0) and B (1), alternate
// so that a new clip starts on one while the previous one fades out on the
// other. Chain: source streams -> channel mix (`mixchanel`, 2 channels) ->
// routing matrix -> track mix (`pisteMix`, one channel per patch input) ->
// patch gain matrix -> device mixer.
//
// Threads: everything runs on the GUI thread except the four syncs installed
// on each source stream (out point, end, loop, slide end), which run on the
// mixing thread. They touch only the channel's clip record, its atomic
// `isplaying` flag and sync handles, and their own stream, and reach the GUI
// thread through the record's queued signal.

#include "audio/Player.h"
#include "audio/engine/AudioLibrary.h"

#include <QPointer>

#include <atomic>
#include <memory>

class AudioInsertRack;
class AudioPatch;
class BassMixChanel;
class FileInfo;

class PlayerAudio : public Player
{
    Q_OBJECT
public:
    // Track-mix channels the routing covers (output buttons and sends).
    static constexpr int kRoutingChannels = 32;

    explicit PlayerAudio(QObject *parent = nullptr);
    ~PlayerAudio() override;

    bool meterLevels(float *levels) override;
    // Level (0..1, relative to the clip gain) a fade-out starts from.
    virtual double currentFadeLevel();

    // Process-wide audio master level (1.0 at start), multiplied with each
    // track's fader level; the mixer stores it, then refreshes every track.
    static void setAudioMasterLevel(double level);
    static double audioMasterLevel();

    // Mixer chain.
    void applyPatch(AudioPatch *patch);
    void createMixers();
    void freeMixers();
    void rebuildMixerWithCurrentPatch();
    bool reattachActiveSourcesToMixer();
    void setLevelSansFade(double flevel);
    AudioInsertRack *insertRack() const { return m_insertRack; }
    void debugMixerState();

    // Routing.
    void setPanLeft(float fpanleft);
    void setPanRight(float fpanright);
    void setSortieHP(int chanel, bool activ);
    void setSend(int chanel, float sendlevel);
    void setMatrixDirect(const float *externalMatrix, int rows, int cols);
    void refreshMatrix();
    void applyMatrixArtistique();
    void applyOutputMatrix();

    // Fades driven by the track.
    bool armFadeOutForRow(int row);
    // Arms every playing channel for the manual fade-out; `spareChannel`
    // (0 or 1) is left out, so a clip that just started keeps playing.
    void armFadeOutForAllChannels(int spareChannel = -1);
    int clipRowOfChannel(int channel) const { return channel == 0 || channel == 1 ? clipRows[channel] : -1; }
    bool isChannelActive(int channel) const { return (channel == 0 || channel == 1) && isplaying[channel]; }
    void setClipGain(float gain, int channel);

    // Points of a playing clip (seconds).
    void setEnd(double pos, int chanelnum);
    void setLoop(bool on, int chanelnum);
    void setClipMarkers(double startpoint, double endpoint, double startlooppoint, double endlooppoint, bool loop,
                        int numberloop, int chanelnum);

    void switchChanel();
    void setPositionLect(double sec, int channel);
    double channelPositionSeconds(int channel);
    double lengthSeconds();
    bool isPaused() const { return paused; }
    // Whether the previous clip still plays after a play.
    bool isCurrentChannelPlaying() const;
    void setNumerTrack(int num) { numerTrack = num; }
    void Error(const QString &mes);
    // Opens the file on the new channel. With `whole`, a short file is
    // decoded whole first; without, the sound is read ahead as it plays.
    void openNewchanelFilestream(const QString &filepath, bool whole = true);
    // Opens a clip's file before its GO, paused in the channel mix, so that
    // the play that follows opens nothing. Nothing when it is already open;
    // a file that cannot be opened is left to the play to report.
    void prime(const QString &filepath);
    // The next play ramps the clip's level from its start level up to its
    // gain over ms (0: no ramp), until the first fade-in step sets the
    // level. Only that play uses it.
    void setStartRamp(double ms) { m_startRampMs = ms; }
    // The file opened ahead, empty when none.
    QString primedFile() const { return m_primedPath; }
    // The audio library's error of the last failed file opening.
    int openError() const { return m_openError; }

    // Read-only views of the channel state.
    HSTREAM channelMixHandle() const { return mixchanel; }
    HSTREAM trackMixHandle() const { return pisteMix; }
    HSTREAM sourceHandle(int channel) const;
    bool isChannelPlaying(int channel) const;
    int newChannel() const { return newchanel; }
    int previousChannel() const { return exchanel; }
    int fadeOutChannel() const { return fadeChannel; }
    float clipGain(int channel) const;
    AudioPatch *currentPatch() const { return m_currentPatch; }
    FileInfo *clipRecord(int channel) const;

    // Written directly by the track.
    int trackColumn = 0;
    int panMode = 0; // 0 Direct, 1 Send, 2 Surround

signals:
    void stopSliding();
    void setTimelineOut(qulonglong time);
    void fadeOutCompleted();

public slots:
    void refreshParameter() override;
    bool play(QVariantHash clip, bool withoutfade = false) override;
    void Rec(QVariantHash clip) override;
    // timeout in seconds: below 0 stops at once, 0 fades over 10 ms.
    void stop(qreal timeout = -1.0) override;
    // timeout in milliseconds: 0 or below stops at once.
    void stopAll(qreal timeout = -1.0) override;
    void pause(bool pause = true) override;
    virtual void applyFadeIn(double value);
    virtual void applyFadeOut(double value);
    void sendIsPlaying(int chanelnum, bool on);
    void setVolumeMaster(bool on);
    void setNeedStop(bool on) { needStop = on; }
    void setManualFadeNeed(bool on) { manualFadeNeed = on; }
    // The engine lost an output: cues playing on it end. Once it is back,
    // the track mix is routed to it again.
    void onDeviceHealthChanged(int device, bool ok);
    // Every output, or this track's, was opened again (BassEngine::deviceReset).
    void onOutputsReopened();

protected:
    // The end of channel c's run says nothing of its row while the other
    // channel plays that row again (the same cue fired twice).
    bool rowStillPlaysOnOtherChannel(int c) const
    {
        const int other = 1 - c;
        return (c == 0 || c == 1) && isplaying[other].load() && clipRows[other] == clipRows[c];
    }
    // Sync callbacks (mixing thread); user data is the channel's FileInfo.
    static void CALLBACK slideSync(HSYNC handle, DWORD channel, DWORD data, void *user);
    static void CALLBACK endSync(HSYNC handle, DWORD channel, DWORD data, void *user);
    static void CALLBACK endPointSync(HSYNC handle, DWORD channel, DWORD data, void *user);
    static void CALLBACK loopSync(HSYNC handle, DWORD channel, DWORD data, void *user);
    static void installEndSync(DWORD stream, std::atomic<HSYNC> *syncStopEntry, FileInfo *record);

    float channelMixVolume() const;
    // A clip that cannot play: warns, naming the file and the reason, and
    // reports the cell as not playing.
    bool refuseClip(int row, const QString &file, const QString &reason);
    void copyChannelToRecord(int c);
    void silenceAndPause(int c);
    // Frees the stream of a channel (out of the channel mix first).
    void releaseChannelStream(int c);
    // A channel whose clip ended lets its stream (the decoded audio) go; a
    // replay opens the file again. The video player keeps its streams: the
    // picture follows their clock.
    virtual bool freesEndedStreams() const { return true; }
    void releaseEndedStream(int c);
    // Puts the stream opened ahead for filepath on the new channel; false
    // when none fits.
    bool adoptPrimed(const QString &filepath);
    void freePrimed();

    HSTREAM mychanel[2] = {0, 0};
    int fadeChannel = -1;
    float fadeStartLevel[2] = {0.0f, 0.0f};
    std::unique_ptr<BassMixChanel> pisteMixChanel;
    HSTREAM pisteMix = 0;
    bool needStop = false;
    bool manualFadeNeed = false;
    bool paused = true;
    std::atomic<bool> isplaying[2] = {false, false};
    int clipRows[2] = {0, 0};
    double startPoint[2] = {0, 0};
    double endPoint[2] = {0, 0};
    double loopStartPoint[2] = {0, 0};
    double loopEndPoint[2] = {0, 0};
    bool isLoop[2] = {false, false};
    int numberLoop[2] = {0, 0};
    std::atomic<HSYNC> syncLoop[2] = {0, 0};
    std::atomic<HSYNC> syncStop[2] = {0, 0};
    QWORD syncLoopAt[2] = {0, 0}; // where each loop sync sits (GUI thread)
    float leftPanGains[2] = {0.0f, 0.0f};
    float rightPanGains[2] = {0.0f, 0.0f};
    FileInfo *fileInfos[2] = {nullptr, nullptr};
    HSTREAM mixchanel = 0;
    int timeOut = 0;
    int exchanel = 0;
    int newchanel = 1;
    bool chanelToggle = false;
    float mixerLevel = 1.0f;
    float clipGains[2] = {1.0f, 1.0f};
    bool fadeAllChannels = false;
    int fadeAllSpare = -1;
    float panLeft = 0.0f;
    float panRight = 0.0f;
    bool muted = false;
    bool sortieHP[kRoutingChannels] = {true, true};
    float sendLevels[kRoutingChannels] = {};
    bool externalMatrixSet = false;
    int numerTrack = 0;
    AudioPatch *m_currentPatch = nullptr;
    // Routing matrix handed to the library: track-mix channels x 2 sources.
    // Always kRoutingChannels x 2 floats, enough for every mode.
    std::unique_ptr<float[]> workMatrix;
    std::unique_ptr<float[]> surroundMatrix;
    int surroundRows = 0;
    int surroundColumns = 0;
    AudioInsertRack *m_insertRack = nullptr;
    int m_openError = 0;
    double m_startRampMs = 0.0;
    // The channel's level rises on the ramp a play started, until the
    // fade-in's first step above 0.
    bool m_startRamping[2] = {false, false};
    HSTREAM m_primed = 0;
    QString m_primedPath;
    int m_primedDevice = -1;
    QPointer<QObject> m_healthSource;
};
