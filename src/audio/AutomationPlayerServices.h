#pragma once

#include "audio/AutomationPlayerClip.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class QUuid;
class QWidget;

// What the automation player uses of the automation engine, the automation
// recorder, the clip record and the cue table's automation cells. The
// automation area installs one; until then an inert set answers: nothing
// loads, nothing records, nothing runs and no cell is found.
//
// The installed services forward the engine's clipStopped (emitted
// synchronously, also from inside an immediate stop) through their own.
class AutomationPlayerServices : public QObject
{
    Q_OBJECT
public:
    explicit AutomationPlayerServices(QObject *parent = nullptr);
    ~AutomationPlayerServices() override;

    // The installed services, else the inert set; never null.
    static AutomationPlayerServices *instance();
    // Null puts the inert set back. Not owned; a destroyed set is dropped.
    static void install(AutomationPlayerServices *services);

    // Clip record: AutomationClip::fromJson of an "automation" object that
    // came as JSON. The default reads the JSON keys plainly (no point
    // validation) and holds no record.
    virtual AutomationPlayerClip clipFromJson(const QJsonObject &automation) const;

    // Engine: AutomationEngine::isProjectLoading, start (fade-in in
    // seconds), stop (fade-out in seconds, 0 stops at once), setClipAmount
    // and setClipBypass.
    virtual bool isProjectLoading() const = 0;
    virtual void start(const AutomationPlayerClip &clip, double fadeInSec, const QString &clipKey) = 0;
    virtual void stop(const QString &clipKey, double fadeOutSec) = 0;
    virtual void setClipAmount(const QString &clipKey, double amount) = 0;
    virtual void setClipBypass(const QString &clipKey, bool bypass) = 0;

    // Recorder: AutomationRecorder::isRecording, startRecording (the cell
    // may be null, the key empty) and stopRecording.
    virtual bool isRecording() const = 0;
    virtual void startRecording(QWidget *cell, const QString &parameterKey) = 0;
    virtual void stopRecording() = 0;

    // The cue table's automation cell (ClipAutom) with that id; null when
    // none has it.
    virtual QWidget *automationCell(const QUuid &id) const = 0;

signals:
    void clipStopped(const QString &clipKey);
};
