#pragma once

#include "cues/AutomationClip.h"
#include "tracks/TrackAutomationRecorder.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include "cues/ClipAutom.h"
class TrackClock;

// The process-wide automation recorder: while recording, every hand move of
// a registered parameter becomes a point (seconds since the start, value)
// in that parameter's curve of one clip, written back into the bound
// automation cell after every point and when recording stops. It installs
// itself as the tracks' recorder, so an automation strip's Rec switched off
// stops it.
class AutomationRecorder : public QObject, public TrackAutomationRecorder
{
    Q_OBJECT
public:
    // Created on first use, never deleted.
    static AutomationRecorder *instance();

    // Time source of the recorded points; null puts the system clock back.
    // Not owned.
    void setClock(TrackClock *clock);

    // The cell may be null (a default clip); a non-empty id becomes the
    // clip's primary parameter.
    void startRecording(ClipAutom *cell, const QString &parameterId);
    void stopRecording() override;
    bool isRecording() const { return m_recording; }

    // One point for the source's parameter, while recording and while the
    // engine is not writing. Non-finite values are dropped.
    void recordPoint(QObject *source, double value);
    AutomationClip currentClip() const { return m_clip; }
    ClipAutom *boundCell() const { return m_boundClip.data(); }

    // With a bound cell: the engine's back to automation of the key.
    void backToAutomation(const QString &parameterKey);

signals:
    void recordingChanged(bool on);
    void clipUpdated();

private:
    explicit AutomationRecorder(QObject *parent = nullptr);
    double elapsedSec() const;

    QPointer<ClipAutom> m_boundClip;
    AutomationClip m_clip;
    qint64 m_startMs = -1;
    bool m_recording = false;
    bool m_intoCell = false; // started with a cell
    QPointer<TrackClock> m_clock;
    // Curve key to the time of the latest point this recording gave it.
    QHash<QString, double> m_passEnds;
};
