#include "windows/ClipInspector.h"

#include "automation/AutomationEditorWidget.h"
#include "cues/Clip.h"
#include "cues/ClipAutom.h"
#include "light/LightCueEditor.h"
#include "tracks/Mixer.h"

#include <QLabel>
#include <QVBoxLayout>

ClipInspector::ClipInspector(QWidget *parent)
    : OrvWidget(parent)
{
    setObjectName(QStringLiteral("ClipInspector"));
    auto *layout = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("clipCaption"));
    layout->addWidget(m_caption);
    m_lightCueEditor = new Orvalis::Light::LightCueEditor(this);
    layout->addWidget(m_lightCueEditor);
    m_automationEditor = new AutomationEditorWidget(this);
    layout->addWidget(m_automationEditor);
    layout->addStretch(1);
    refreshCaption();
}

ClipInspector::~ClipInspector() = default;

void ClipInspector::setMixer(Mixer *mixer)
{
    m_mixer = mixer;
}

Mixer *ClipInspector::mixer() const
{
    return m_mixer.data();
}

Orvalis::Light::LightCueEditor *ClipInspector::lightCueEditor() const
{
    return m_lightCueEditor.data();
}

AutomationEditorWidget *ClipInspector::automationEditor() const
{
    return m_automationEditor.data();
}

void ClipInspector::setClip(Clip *clip)
{
    m_clip = clip;
    refreshCaption();
    if (m_automationEditor) {
        if (auto *automation = qobject_cast<ClipAutom *>(clip)) {
            m_automationEditor->reloadParameters();
            m_automationEditor->setClip(automation);
        } else {
            m_automationEditor->setClip(nullptr);
        }
    }
}

void ClipInspector::retranslateUi()
{
    refreshCaption();
}

void ClipInspector::refreshCaption()
{
    if (!m_caption)
        return;
    if (!m_clip) {
        m_caption->setText(tr("No clip selected"));
        return;
    }
    m_caption->setText(tr("Scene %1, column %2: %3")
                           .arg(m_clip->row() + 1)
                           .arg(m_clip->column() + 1)
                           .arg(m_clip->name()));
}
