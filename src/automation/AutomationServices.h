#pragma once

#include "audio/AutomationPlayerServices.h"

#include <QPointer>

#include "cues/TableauCue.h"

// The automation players' road to the automation engine, the recorder, the
// clip record and the cue table's automation cells. install() puts the one
// process-wide set in place; the cue table it finds cells in is set by
// whoever owns the table (the main window), null until then.
class AutomationServices final : public AutomationPlayerServices
{
    Q_OBJECT
public:
    // Created and installed on first call, never deleted.
    static AutomationServices *install();

    void setCueTable(TableauCue *table);
    TableauCue *cueTable() const { return m_table.data(); }

    AutomationPlayerClip clipFromJson(const QJsonObject &automation) const override;
    bool isProjectLoading() const override;
    void start(const AutomationPlayerClip &clip, double fadeInSec, const QString &clipKey) override;
    void stop(const QString &clipKey, double fadeOutSec) override;
    void setClipAmount(const QString &clipKey, double amount) override;
    void setClipBypass(const QString &clipKey, bool bypass) override;
    bool isRecording() const override;
    void startRecording(QWidget *cell, const QString &parameterKey) override;
    void stopRecording() override;
    // Walks the grid; a cell still waiting in its JSON form is made.
    QWidget *automationCell(const QUuid &id) const override;

private:
    AutomationServices();

    QPointer<TableauCue> m_table;
};
