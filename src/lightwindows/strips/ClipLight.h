#pragma once

#include "cues/Clip.h"
#include "cues/PaletteLinkedClip.h"
#include "light/render/LightAutoFade.h"
#include "light/render/LightCueKey.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QPointer>

class QTimer;

namespace Orvalis::Light {
struct LightCue;
}

// Cell of a light column. It holds one light cue (its own entry values with
// per-entry timing, or a link to a palette), the index and master level of
// the light track that plays it, and the run-time state of its playback.
// Its column is the light track's index. Play hands the clip's JSON to the
// light track's player and marks the clip playing; stop waits until the
// render engine has released the clip's light. The clip also carries a fade
// engine of its own that publishes its state to the render engine.
class ClipLight : public Clip, public PaletteLinkedClip
{
    Q_OBJECT
public:
    enum LightCueSource { FixedProgrammer = 0, LinkedPalette = 1 };

    explicit ClipLight(QWidget *parent = nullptr);
    ~ClipLight() override;

    int column() const override { return m_trackIndex; }

    // Cue entries. Keys are trimmed first; an empty key does nothing.
    void setCueEntryValue(const QString &key, double value);
    // Only for a key that has a value.
    void setCueEntryActive(const QString &key, bool active);
    void setCueEntryTiming(const QString &key, int fadeInMs, int fadeOutMs, int delayInMs, int delayOutMs,
                           bool hasCustomFadeIn, bool hasCustomFadeOut, bool hasCustomDelay);
    // True when the key had a value.
    bool removeCueEntry(const QString &key);
    void clearCue();
    QHash<QString, double> cueValues() const { return m_cueValues; }
    bool isCueEntryActive(const QString &key) const;
    bool hasCustomFadeIn(const QString &key) const;
    bool hasCustomFadeOut(const QString &key) const;
    bool hasCustomDelay(const QString &key) const;
    int cueEntryFadeInMs(const QString &key) const;
    int cueEntryFadeOutMs(const QString &key) const;
    int cueEntryDelayInMs(const QString &key) const;
    int cueEntryDelayOutMs(const QString &key) const;

    int cueSource() const { return m_cueSource; }
    void setCueSource(int source);
    // Empty when the cue is not linked to a palette.
    QString linkedPaletteId() const override { return m_linkedPaletteId; }
    void setLinkedPaletteId(const QString &id);
    // Linked to a palette id that no palette has: the cue plays nothing,
    // and the cell shows it (red frame, tooltip).
    bool isLinkedPaletteMissing() const { return m_paletteMissing; }

    // The clip's four times; a negative value is stored as 0.
    void setFadeInMs(int ms);
    void setFadeOutMs(int ms);
    void setDelayInMs(int ms);
    void setDelayOutMs(int ms);

    bool isLightPlaying() const { return m_lightPlaying; }
    bool isLightPaused() const { return m_lightPaused; }
    bool isLightFading() const { return m_lightFading; }
    double currentFadeValue() const { return m_currentFadeValue; }
    double normalizedFadeValue() const;
    double manualFadeValue() const { return m_manualFadeValue; }
    quint64 playOrder() const { return m_playOrder; }
    // Fade-out time asked by the last stop, ms; -1 when none.
    int pendingFadeOutMs() const { return m_pendingFadeOutMs; }
    QDateTime startedAt() const { return m_startedAt; }
    QDateTime stoppedAt() const { return m_stoppedAt; }

    int trackIndex() const { return m_trackIndex; }
    void setTrackIndex(int index) { m_trackIndex = index; }
    double trackMaster() const { return m_trackMaster; }
    // Clamped to 0..1; not a number gives 0.
    void setTrackMaster(double master);

    // The cue as it plays now: the linked palette's active values when the
    // palette is found, else the clip's own entries. Built on every call.
    Orvalis::Light::LightCue effectiveCue() const;

    // Ends the playback at once and removes the clip from the render engine.
    void markStopped();
    // Pause and resume act only while the light cue plays.
    void pause();
    void resume();
    void stopFadeTimers();

    // Sends the clip's state to the render engine; the first publication
    // after a play creates the clip's automatic fades.
    void publishToRenderEngine();
    // The clip's own fades of its level, stepped every 10 ms.
    void startFadeIn();
    void startFadeOut();
    // Hands a fader position (clamped to 0..1) to the engine's manual crossfade.
    void setManualFadeValue(double position);

signals:
    void started();
    void stopped();
    void paused();
    void resumed();
    void fadeValueChanged(double value);
    void stateChanged();
    void clipBecameActive(const QString &uuid);
    void clipBecameInactive(const QString &uuid);

public slots:
    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;
    void play(bool withoutfade = false) override;
    void stop(double timeout = -1, double delayout = -1) override;
    void onClipReleased(const QString &clipId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString idText() const;
    // Looks the linked palette up again; watches the palettes from the
    // first link on.
    void refreshPaletteMark();
    // Light-clock time since the current fade (or its last resume) started.
    qint64 fadeClockElapsedMs() const;
    void restartFadeClock();
    void dropFadeTimer();
    void dropDelayTimer();
    // Back to idle: fade timer dropped, flags, level and fade tables cleared.
    void resetToIdle();
    void emitIdleSignals();
    void fadeInStep(int totalMs);
    void fadeOutStep(double startLevel, int totalMs);
    // A new 10 ms precise, repeating timer owned by the clip, not started.
    QTimer *newFadeTimer();
    void logFadeTiming(bool fadeIn, double progress) const;

    // 0..1; not a number gives 0.
    static double clampUnit(double value);
    // Nearest integer, halves away from zero, limited to the int range.
    static int roundMs(double ms);
    // "ORVALIS_DEBUG_FADE" set and debug output of "orvalis.light" on.
    static bool fadeDebug();

    int m_cueSource = FixedProgrammer;
    QString m_linkedPaletteId;
    bool m_paletteMissing = false;
    bool m_palettesWatched = false;
    QHash<QString, double> m_cueValues;
    QHash<QString, bool> m_cueActive;
    QHash<QString, int> m_entryFadeInMs;
    QHash<QString, int> m_entryFadeOutMs;
    QHash<QString, int> m_entryDelayInMs;
    QHash<QString, int> m_entryDelayOutMs;
    QHash<QString, bool> m_entryHasCustomFadeIn;
    QHash<QString, bool> m_entryHasCustomFadeOut;
    QHash<QString, bool> m_entryHasCustomDelay;
    QPointer<QTimer> m_fadeTimer;
    // Light-clock time (ms) the current fade or its last resume started; 0: none.
    qint64 m_fadeClock = 0;
    QPointer<QTimer> m_delayTimer;
    bool m_lightPlaying = false;
    bool m_releasePending = false;
    bool m_lightPaused = false;
    bool m_lightFading = false;
    bool m_releaseByEngine = false;
    double m_currentFadeValue = 0.0;
    double m_manualFadeValue = 1.0;
    int m_pendingFadeOutMs = -1;
    quint64 m_playOrder = 0;
    QDateTime m_startedAt;
    QDateTime m_stoppedAt;
    QHash<QString, double> m_fadeStartValues;
    QHash<Orvalis::Light::CueKey, double> m_capturedStartValues;
    QHash<QString, Orvalis::Light::LightAutoFade> m_autoFades;
    double m_pausedElapsedMs = 0.0;
    int m_trackIndex = -1;
    double m_trackMaster = 1.0;
};

// Steps every automatic fade of the table to elapsedMs, with the fade-in
// times, or the fade-out times when fadeOut is set.
void advanceAutoFades(QHash<QString, Orvalis::Light::LightAutoFade> &fades, double elapsedMs, bool fadeOut);
