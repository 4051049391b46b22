#pragma once

#include "cues/AutomationClip.h"
#include "cues/Clip.h"

// Cell of an automation column: holds the automation record that the
// automation player receives in the payload under "automation", as it is
// (an AutomationPlayerClip sharing the record's points), never as JSON.
class ClipAutom : public Clip
{
    Q_OBJECT
public:
    explicit ClipAutom(QWidget *parent = nullptr);
    ~ClipAutom() override;

    AutomationClip automationClip() const { return m_automationClip; }
    QString automationParameterId() const { return m_automationClip.parameterId; }
    // Emits automationParameterIdChanged, also when the id is unchanged.
    void setAutomationParameterId(const QString &parameterId);
    // Replaces the whole record and emits automationClipChanged.
    void setAutomationClip(const AutomationClip &clip);
    QVariantHash playPayload() override;

signals:
    void automationClipChanged();
    void automationParameterIdChanged(QString parameterId);

public slots:
    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;

private:
    AutomationClip m_automationClip;
};
