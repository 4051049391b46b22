#pragma once

#include "audio/Player.h"
#include "light/render/LightClipState.h"
#include "tracks/TrackLightPlayer.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QTimer;

namespace Orvalis::Light {

class LightRenderEngine;

// One clip the light player holds: the state it publishes, the step timer
// of its running fade (fade-in or fade-out) and the light-clock time at
// which that fade started.
struct LightClipRuntime
{
    LightClipState state;
    QPointer<QTimer> fadeTimer;
    qint64 clockStartMs = -1; // -1: not started
};

// Player of a light track: turns each light clip payload into a runtime,
// fades its values in and out through the render engine and relays the
// track's index and master level into every clip it holds.
class LightPlayer : public Player, public TrackLightPlayer
{
    Q_OBJECT
public:
    explicit LightPlayer(QObject *parent = nullptr);
    ~LightPlayer() override;

    // Pace of the step timers of fades in and out. A step only asks the
    // engine for a render, which takes each fade at the render's instant;
    // the clip is published again when its fade ends.
    static constexpr int FadeStepMs = 4;

    QString typeKey() override;

    // The engine the player feeds; the process-wide one unless a test sets
    // its own (null once that one is gone).
    LightRenderEngine *renderEngine() const;
    void setRenderEngine(LightRenderEngine *engine);

    // Payload "ID", else "light:<column>:<row>".
    static QString clipIdFromPayload(const QVariantHash &payload);
    // Finite times above 0 rounded (at least 1); anything else 1000.
    static int fadeTimeOrFallback(double rawMs, const LightClipState &state, const QString &cueKey,
                                  const QString &phase);

    // Whether a manual crossfade stroke runs, asked by every light player;
    // installed by whoever wires the program, "none runs" until then. An
    // empty function restores that.
    static void setManualCrossfadeQuery(std::function<bool()> query);
    static bool isManualCrossfadeRunning();

    const LightClipRuntime *runtime(const QString &clipId) const;
    QStringList runtimeIds() const;
    QString currentClipId() const { return m_currentClipId; }

public slots:
    void refreshParameter() override;
    bool play(QVariantHash clip, bool withfade = true) override;
    void Rec(QVariantHash clip) override;
    void stop(qreal timeout = -1.0) override;
    void stopAll(qreal timeout = -1.0) override;
    void stopAll(double timeout, double delayOut) override;
    void stopRow(int row, double timeout = -1.0, double delayOut = -1.0) override;
    void pause(bool pause = true) override;
    int trackIndex() const { return m_trackIndex; }
    double trackMaster() const { return m_trackMaster; }
    void setTrackIndex(int index);
    void setTrackMaster(double value);
    void freezeAutoFadesForManualCrossfade();
    void markClipsAsStopped(const QSet<QString> &clipIds);
    void destroyRuntime(const QString &clipId);
    bool hasClipAtRow(int row) const override;

    // Starts a built clip state and its fade-in.
    void startClip(const LightClipState &state, bool withFade);
    // Fades the clip out to what stays on stage without it; negative
    // times mean the clip's own.
    void releaseClip(const QString &clipId, double timeout, double delayOut);

signals:
    void fadeValueChanged(double value);

private:
    void publishState(LightClipState &state);
    // Forgets the runtime and stops its timer; the engine is not told.
    void dropRuntime(const QString &clipId);
    void fadeInStep(const QString &clipId, qint64 totalMs);
    void fadeOutStep(const QString &clipId);
    // A step timer of the runtime, not started yet.
    QTimer *newStepTimer(LightClipRuntime &rt, std::function<void()> step);
    // Brings the runtime's own copy of a running fade to now.
    void catchUp(LightClipRuntime &rt);
    void askRender();
    // Now on the engine's light clock.
    qint64 nowMs() const;
    std::shared_ptr<LightClipRuntime> runtimeOf(const QString &clipId) const { return m_runtimes.value(clipId); }

    QHash<QString, std::shared_ptr<LightClipRuntime>> m_runtimes;
    QString m_currentClipId;
    int m_trackIndex = -1;
    double m_trackMaster = 1.0;
    QPointer<LightRenderEngine> m_engine;
    bool m_engineSet = false;
    // Clips handed to the engine for a manual crossfade (no runtime).
    QSet<QString> m_manualClipIds;
};

// The clip state a light clip payload describes.
LightClipState buildClipState(const LightPlayer &player, const QVariantHash &payload);
// "lightCue" values without the entries "lightCueActive" turns off.
QHash<QString, double> cueValuesFromPayload(const QVariantHash &payload);
// The values under normalizeCueKey of their keys; of keys that normalise
// alike, the last in sorted order wins.
QHash<QString, double> normalizedCueValues(const QHash<QString, double> &values);

} // namespace Orvalis::Light
