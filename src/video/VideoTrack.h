#pragma once

#include "cues/VideoTransform.h"
#include "tracks/AudioTrack.h"
#include "tracks/ManualCrossfadeStopTrack.h"

#include <QList>
#include <QPointer>

class Clip;
class PlayerVideo;
class QCheckBox;
class QLabel;
class QListWidget;
class Slider;
class TrackTimeLine;
class VideoInsertWindow;

// One stop request of a video track. source: 0 stop / stopClipRow,
// 1 fadeOutAndStopAllVideoPlayers / stopAllVideoClipsOnTrack, 2 stopAll;
// it only shows in the logs. fadeOutMs <= 0 takes the playing clips'
// fade-outs. The delay-out is logged, never applied.
struct StopContext
{
    int source = 0;
    double fadeOutMs = 0.0;
    double delayOutMs = 0.0;
};

// Mixer strip of a video column: the audio strip with a PlayerVideo in
// place of the audio player, an alpha fader, the surfaces that show the
// track's picture, an FPS read-out and the "Video FX" insert window. Every
// stop fades picture and sound together over the clips' own fade-outs and
// shows the fade on the fade-out bar, on the track's clock.
class VideoTrack : public AudioTrack, public ManualCrossfadeStopTrack
{
    Q_OBJECT
    Q_MOC_INCLUDE("cues/Clip.h")
public:
    explicit VideoTrack(QWidget *parent = nullptr);
    ~VideoTrack() override;

    // 1 without a fader, 0 while the fader is off, else its value.
    double sliderAlpha() const;
    double alpha() const { return sliderAlpha(); }
    // Clamped to 0..1 (NaN gives 0); the fader emits nothing.
    void setAlpha(double value);
    void applyPlayerState();
    void connectSurfaceRegistry();
    QList<int> selectedSurfaceIndices() const;
    QList<int> surfaceIndices() const { return m_surfaceIndices; }

    PlayerVideo *videoPlayer() const;
    Slider *alphaSlider() const;
    QListWidget *surfaceList() const;
    QLabel *fpsLabel() const;
    QList<QPointer<QCheckBox>> surfaceCheckBoxes() const { return m_surfaceCheckBoxes; }
    VideoInsertWindow *videoInsertWindow() const;
    TrackTimeLine *fadeOutProgressTimeLine() const;

    // The cue-table clip that plays on channel 0 (A) or 1 (B); null for a
    // Stop clip, an empty cell or a channel that plays nothing.
    Q_INVOKABLE Clip *clipForPlayerChannel(int channel) const;

    // The placement that the OSC parameters read and write: the transform of
    // the channel that plays a clip (A first); identity without a player.
    VideoTransform currentSourceTransform() const;
    // Onto both channels; the next clip on a channel brings its own.
    void setSourceTransform(const VideoTransform &transform);

    QList<OscParameterDescriptor> oscParameters() override;

    void setClock(TrackClock *clock) override;

public slots:
    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;
    void retranslateUi() override;
    QString typeKey() const override;
    QString oscCategory() const override;

    bool play(QVariantHash clip, int row) override;
    void stop(double timeOut = 0, double delayOut = 0) override;
    void stopAll(double timeOut = 0, double delayOut = 0) override;
    void stopClipRow(int clipRow, double timeOut = 0, double delayOut = 0) override;
    void manualFadeIn(double val) override;
    void manualFadeOut(double val) override;
    void startFadeOutProgress(int durationMs);
    void updateFadeOutProgress(double percent);
    void finishFadeOutProgress();
    void onVideoFadeProgressTimelineValueChanged(double value);
    void requestVideoStopFade(StopContext ctx);
    void fadeOutAndStopAllVideoPlayers(int fadeOutMs);
    void stopAllVideoClipsOnTrack(int fadeOutMs);
    void armManualCrossfadeStop() override;
    bool isManualCrossfadeStopActive() const override;
    void setManualCrossfadeProgress(double progress) override;
    void finishManualCrossfadeStop();
    void setDefaultName() override;
    void refreshSurfaceList();

private slots:
    void onSurfaceSelectionChanged();
    void onSurfaceRemoved(int removedIndex);
    void updateFpsDisplay(double fps);
    void onAlphaValueChanged(double value);
    void showVideoInsertWindow();
    void showAudioInsertWindowFromVideoTrack();

private:
    QPointer<Slider> m_alphaSlider;
    QPointer<PlayerVideo> m_videoPlayer;
    QPointer<QListWidget> m_surfaceList;
    QPointer<QLabel> m_fpsLabel;
    QList<QPointer<QCheckBox>> m_surfaceCheckBoxes;
    QList<int> m_surfaceIndices;
    bool m_surfaceSignalsConnected = false;
    QPointer<VideoInsertWindow> m_videoInsertWindow;
    QPointer<TrackTimeLine> m_fadeOutProgressTimeLine;
};
