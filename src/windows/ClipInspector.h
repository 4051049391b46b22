#pragma once

#include "core/OrvWidget.h"

#include <QPointer>

class AutomationEditorWidget;
class Clip;
class Mixer;
class QLabel;

class LightCueEditor;

// The selected clip's editor panel: which clip is inspected, its light cue
// editor and automation editor, and the preview play-head it reports.
class ClipInspector : public OrvWidget
{
    Q_OBJECT
public:
    explicit ClipInspector(QWidget *parent = nullptr);
    ~ClipInspector() override;

    void setMixer(Mixer *mixer);
    Mixer *mixer() const;
    QPointer<Clip> clip() const { return m_clip; }
    LightCueEditor *lightCueEditor() const;
    AutomationEditorWidget *automationEditor() const;

public slots:
    // Null clears the inspector.
    void setClip(Clip *clip);
    void retranslateUi() override;

signals:
    void playheadMoved(double timeSec);

private:
    void refreshCaption();

    QPointer<Mixer> m_mixer;
    QPointer<Clip> m_clip;
    QLabel *m_caption = nullptr;
    QPointer<LightCueEditor> m_lightCueEditor;
    QPointer<AutomationEditorWidget> m_automationEditor;
};
