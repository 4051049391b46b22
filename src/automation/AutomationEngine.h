#pragma once

#include "cues/AutomationClip.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariant>

class AutomationParameter;
class TrackClock;

// The process-wide automation engine: plays automation clips under clip
// keys. Every 20 ms it maps the elapsed time of each running clip onto
// clip time, evaluates its curves, mixes the clips that drive the same
// parameter (weighted by amount and fade-out) and writes one value per
// parameter through the registry's parameters. A hand move of a driven
// target overrides it until "back to automation".
//
// Signals are emitted synchronously; receivers may call back in.
class AutomationEngine : public QObject
{
    Q_OBJECT
public:
    // Created on first use, never deleted.
    static AutomationEngine *instance();

    // Time source of the clips' elapsed and fade-out times; null puts the
    // system clock back. Not owned. The 20 ms timer stays real.
    void setClock(TrackClock *clock);
    TrackClock *clock() const;

    void start(const AutomationClip &clip, double fadeInSec, const QString &clipKey);
    // Writes the running clip's curve values at that elapsed time, unweighted.
    void applyClipState(const QString &clipKey, double elapsedSec);
    // Fade-out above 0, else at once; key: a clip key, else the first clip
    // that drives it as a parameter.
    void stop(const QString &key, double fadeOutSec);
    void stopAll();
    // Once only: no more automation afterwards.
    void shutdown();
    bool isShutdown() const { return m_shutDown; }

    void backToAutomation(const QString &parameterKey);
    void backToAutomationAll();
    bool hasManualOverride() const;
    // A target was moved by hand: overrides its parameter when a clip drives it.
    void handleManualChange(QObject *source, double value);

    void setClipAmount(const QString &clipKey, double amount);
    void setClipBypass(const QString &clipKey, bool bypass);
    double clipAmount(const QString &clipKey) const;
    void updateClipByKey(const QString &clipKey, const AutomationClip &clip);
    void updateClipForParameter(const QString &parameterKey, const AutomationClip &clip);

    QStringList runningClipKeys() const { return m_running.keys(); }
    // The 20 ms timer runs while a clip runs, and stops at the first tick
    // after the last one ended.
    bool isTicking() const { return m_timer.isActive(); }
    bool isProjectLoading() const { return m_projectLoading; }
    // Raising the flag stops every clip.
    void setProjectLoading(bool loading);
    bool isApplying() const { return m_applying; }

    // The rate-limited skip warning (one per type, parameter and reason per
    // second, process-wide).
    void reportSkip(const QString &type, const QString &clipKey, const QString &parameterKey,
                    const QString &reason);

    // The end test: the clip that is not fading out ends at that elapsed time.
    static bool hasReachedEnd(const AutomationClip &clip, double elapsedSec);

public slots:
    void tick();

signals:
    void clipStarted(const QString &clipKey);
    void clipStopped(const QString &clipKey);
    void manualOverrideStateChanged(bool hasOverride);
    void playbackPositionChanged(const QString &clipKey, const QString &oscAddress, double playbackTimeSec,
                                 double elapsedTimeSec, double durationSec);

private:
    struct RunningClip
    {
        AutomationClip clip;
        qint64 playStartMs = -1; // clock time of the start
        qint64 stopStartMs = -1; // clock time of the last fade-out request; -1: none
        QHash<QString, QVariant> lastBoolValues;
        QHash<QString, QVariant> startValues; // where each fade-in starts from
        QSet<QString> reportedKeys;
        double fadeInSec = 0.0;
        double fadeOutSec = 0.0;
        bool stopping = false;
        double amount = 1.0;
        bool bypass = false;
    };

    explicit AutomationEngine(QObject *parent = nullptr);
    qint64 nowMs() const;
    double elapsedSec(const RunningClip &running) const;
    QString findClipFor(const QString &parameterKey) const;
    // Traces a missing or unavailable parameter once per clip and key;
    // answers whether the parameter can take a value.
    bool usable(RunningClip &running, const QString &type, const QString &clipKey, const QString &key,
                AutomationParameter *parameter);
    static QVariant fadeInBlend(const AutomationParameter *parameter, const QVariant &from, const QVariant &to,
                                double weight);

    QHash<QString, RunningClip> m_running;
    QTimer m_timer;
    bool m_applying = false;
    bool m_projectLoading = false;
    bool m_shutDown = false;
    QPointer<TrackClock> m_clock;
};
