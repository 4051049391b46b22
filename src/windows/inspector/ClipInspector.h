#pragma once

#include "core/OrvWidget.h"

#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class AutomationEditorWidget;
class Clip;
class ClipAutom;
class ClipLight;
class ClipVideo;
class LightCueEditor;
class Mixer;
class QAudioOutput;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QMediaPlayer;
class QProcess;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QVideoWidget;
class WaveFormEditor;
class WaveFormScene;
struct WaveformPreparedResult;
class QFutureWatcherBase;

// Media length in ms as "hh:mm:ss.zzz" (hours not wrapped); a negative
// length counts as 0.
QString formatMediaDuration(qint64 ms);

// The panel in which the clip selected in the cue table is edited: name,
// gain, loops, the four media points by spin box or marker, fade curves,
// and for a video its end mode and picture transform. Every edit reaches
// the clip at once and, 35 ms after the last one, the clip's channels.
class ClipInspector : public OrvWidget
{
    Q_OBJECT
public:
    enum Page { PlaceholderPage = 0, AudioPage = 1, VideoPage = 2, AutomationPage = 3, LightPage = 4 };

    explicit ClipInspector(QWidget *parent = nullptr);
    ~ClipInspector() override;

    // The editing pages wait for the first clip, the first caller that
    // reaches their editors or the inspector's own window: this makes them.
    void ensurePages();
    bool pagesBuilt() const { return m_pagesBuilt; }
    void setVisible(bool visible) override;

    void setMixer(Mixer *mixer);
    Mixer *mixer() const;
    QPointer<Clip> clip() const { return m_clip; }
    LightCueEditor *lightCueEditor() const;
    AutomationEditorWidget *automationEditor() const;
    int currentPage() const;

    // Makes the four points consistent within the media length (ms, above
    // 0) and writes them into the clip, its form and its scene.
    void applyPointsMs(Clip *clip, qint64 start, qint64 end, qint64 loopStart, qint64 loopEnd, qint64 mediaLength);
    // A non-video clip's measured media length: a fresh or inconsistent
    // clip takes the whole media, any other keeps its points, clamped.
    void applyPreparedDuration(Clip *clip, qint64 mediaLength);
    qint64 mediaLengthMs() const { return m_mediaLengthMs; }
    qint64 videoDurationMs() const { return m_videoDurationMs; }

    // The media length known for the clip shown; -1 when unknown.
    qint64 knownMediaLengthMs() const;
    WaveFormScene *currentWaveformScene() const;
    WaveFormEditor *currentWaveformView() const;
    QMediaPlayer *previewPlayer() const;
    QProcess *extractionProcess() const;

    // Whether the clip's media file exists; a missing one is logged.
    static bool mediaFileExists(const Clip *clip);

    // Null clears the inspector.
    void setClip(Clip *clip);
    // Moves the preview frame to that time. Unforced (the running playhead)
    // only for a jump of 180 ms or more, at most once per 250 ms; forced
    // (a placement by the operator) from 40 ms.
    void seekPreview(double seconds, bool forced);
    // The wall clock the preview seeks are thinned out by (ms since the
    // epoch); an empty one is the system's.
    void setClock(std::function<qint64()> clock);
    // Rebuilds every page in the new language and shows the clip again.
    void retranslateUi() override;

signals:
    void playheadMoved(double timeSec);
    // The light cue editor's request, kept across the language rebuild.
    void openPaletteEditorRequested(const QString &paletteId);

public slots:
    void updateClipFromForm();
    void updatePlayheadPosition();
    void onRelinkMediaClicked();
    void resetVideoSourceTransform();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Drives the video waveform without a media preview.
    friend class TestClipInspectorWaveform;

    struct PageWidgets
    {
        QLineEdit *name = nullptr;
        QDoubleSpinBox *gain = nullptr;
        QSpinBox *loops = nullptr;
        QCheckBox *loop = nullptr;
        std::array<QDoubleSpinBox *, 4> positions{};
        QPushButton *resetPositions = nullptr;
        QComboBox *fadeIn = nullptr;
        QComboBox *fadeOut = nullptr;
        QLabel *mediaDuration = nullptr;
        QLabel *clipDuration = nullptr;
        QLabel *loopDuration = nullptr;
        QLabel *position = nullptr;
        WaveFormScene *scene = nullptr;
        WaveFormEditor *view = nullptr;
        QPushButton *relink = nullptr;
    };

    // Form (ClipInspector.cpp).
    void setupUi();
    void resetMembers();
    QWidget *buildMediaPage(PageWidgets &page, bool video);
    void buildWaveformArea(QLayout *layout, PageWidgets &page, int minimumHeight, int maximumHeight);
    QLayout *buildClipParameters(QWidget *parent, PageWidgets &page, bool video);
    QHBoxLayout *createCurvesRow(QWidget *parent, const QString &text, QComboBox **fadeIn, QComboBox **fadeOut);
    void connectPage(PageWidgets &page, bool video);
    void clearInspector();
    void unbindPageEditors(int keptPage);
    void showPage(int index);
    void showAudioClip(Clip *clip);
    void showVideoClip(Clip *clip);
    void leaveMediaPages(const Clip *clip, QComboBox *fadeIn, QComboBox *fadeOut);
    void showAutomationClip(ClipAutom *clip);
    void showLightClip(ClipLight *clip);
    void fillCommonFields(PageWidgets &page, const Clip *clip);
    void fillTransform(const ClipVideo *clip);
    void writeName(QLineEdit *edit);
    void writeGain(QDoubleSpinBox *box);
    void writeLoops(QSpinBox *box);
    void writeLooped(QCheckBox *box);
    void writeFade(QComboBox *combo, bool fadeIn);
    void writePosition(int which);
    void writeEndMode();
    void writeTransform();
    void afterFieldWrite();
    void followClipGain(double gain);
    void updateAudioPositionRanges(qint64 mediaLength);
    void updateVideoPositionRanges(qint64 mediaLength);
    void fillVideoPositions(ClipVideo *clip, qint64 mediaLength);
    void applyVideoMediaDuration(ClipVideo *clip, qint64 mediaLength, bool pushMarkers);
    void resetAudioPositions();
    void resetVideoPositions();
    void refreshDurations();
    const PageWidgets &currentPageWidgets() const;
    bool isVideoClip() const;

    // Waveform preparation and video audio extraction (ClipInspectorWaveform.cpp).
    void prepareWaveform(Clip *clip, WaveFormScene *scene, WaveFormEditor *view, double knownSeconds);
    void loadOrScanWaveform(Clip *clip, WaveFormScene *scene, WaveFormEditor *view, const QString &mediaPath,
                            double knownSeconds);
    void cancelWaveformWork();
    void forgetWaveformWatcher();
    void extractVideoAudio(Clip *clip, WaveFormScene *scene, WaveFormEditor *view, const QString &mediaPath,
                           const QString &rawPath, const QString &partPath, double knownSeconds);
    void readExtractedAudio(Clip *clip, WaveFormScene *scene, WaveFormEditor *view, const QString &rawPath,
                            double knownSeconds);
    void stopExtraction();
    template <typename Task>
    void startWaveformTask(Clip *clip, WaveFormScene *scene, WaveFormEditor *view, double knownSeconds,
                           Task &&task);
    void deliverWaveform(QFutureWatcherBase *watcher, int requestId, QPointer<Clip> clip,
                         QPointer<WaveFormScene> scene, QPointer<WaveFormEditor> view, double knownSeconds);

    // Waveform views, markers and relink (ClipInspectorMarkers.cpp).
    QPushButton *createRelinkButton(QWidget *parent);
    void showWaveformOrRelink(Clip *clip, WaveFormEditor *view, QPushButton *relink);
    void applyPreparedWaveform(WaveFormScene *scene, WaveFormEditor *view, Clip *clip,
                               const WaveformPreparedResult &result, double knownSeconds);
    void fitWholeClipLater(WaveFormEditor *view);
    void pushMarkersToScene();
    void connectScene(WaveFormScene *scene, bool video);
    void onMarkerChanged(const WaveFormScene *scene, int which, qint64 timeMs, bool video);
    void onMarkerDragStarted();
    void onMarkerDragFinished(WaveFormScene *scene, bool video);

    // Live push, playhead and video preview (ClipInspectorPlayback.cpp).
    void requestLivePush();
    void pushEditsToPlayers();
    void loadPreview(Clip *clip);
    void stopPreview();
    void onPreviewDuration(qint64 duration);
    void onPreviewStatus(int status);
    qint64 nowMs() const;

    QStackedWidget *m_pages = nullptr;
    bool m_pagesBuilt = false;
    PageWidgets m_audio;
    PageWidgets m_video;
    QComboBox *m_endMode = nullptr;
    std::array<QDoubleSpinBox *, 9> m_transform{};
    QPushButton *m_resetTransform = nullptr;
    QVideoWidget *m_videoWidget = nullptr;
    QComboBox *m_automationFadeIn = nullptr;
    QComboBox *m_automationFadeOut = nullptr;
    QComboBox *m_lightFadeIn = nullptr;
    QComboBox *m_lightFadeOut = nullptr;
    QPointer<LightCueEditor> m_lightCueEditor;
    QPointer<AutomationEditorWidget> m_automationEditor;
    QPointer<QMediaPlayer> m_previewPlayer;
    QAudioOutput *m_previewOutput = nullptr;
    QTimer *m_positionTimer = nullptr;
    QTimer *m_livePushTimer = nullptr;

    QPointer<Mixer> m_mixer;
    QPointer<Clip> m_clip;
    QMetaObject::Connection m_clipGainConnection;
    QMetaObject::Connection m_clipGoneConnection;
    bool m_applying = false;
    qint64 m_mediaLengthMs = -1;
    qint64 m_videoDurationMs = -1;
    qint64 m_previewTargetMs = -1;
    qint64 m_previewSeekAtMs = 0;
    std::function<qint64()> m_clock;
    std::array<double, 4> m_dragStartPoints{};

    int m_waveformRequestId = 0;
    QPointer<QFutureWatcherBase> m_waveformWatcher;
    QPointer<QProcess> m_extractProcess;
    QString m_extractPartPath;
    QString m_extractRawPath;
};
