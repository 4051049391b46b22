/*
 * Shows which clip is selected and the editor that fits its type. setClip is the centre: it stores
 * the clip, watches for its destruction, rewrites the caption and offers the clip to both editors,
 * which are shown or hidden by a cast to their clip type. A clip of neither type, or null, leaves
 * both hidden.
 */
#include "windows/ClipInspector.h"

#include "automation/AutomationEditorWidget.h"
#include "cues/Clip.h"
#include "cues/ClipAutom.h"
#include "light/ClipLight.h"
#include "light/LightController.h"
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
    // Clip names are free text; as plain text, a name such as "<b>" is shown literally and not
    // read as markup.
    m_caption->setTextFormat(Qt::PlainText);
    layout->addWidget(m_caption);
    m_lightCueEditor = new LightCueEditor(this);
    Orvalis::Light::LightController *light = Orvalis::Light::LightController::instance();
    m_lightCueEditor->setPatch(light->patch());
    m_lightCueEditor->setSelectionManager(light->selectionManager());
    m_lightCueEditor->hide();
    layout->addWidget(m_lightCueEditor, 1);
    m_automationEditor = new AutomationEditorWidget(this);
    m_automationEditor->hide();
    layout->addWidget(m_automationEditor, 1);
    layout->addStretch();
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

LightCueEditor *ClipInspector::lightCueEditor() const
{
    return m_lightCueEditor.data();
}

AutomationEditorWidget *ClipInspector::automationEditor() const
{
    return m_automationEditor.data();
}

void ClipInspector::setClip(Clip *clip)
{
    // Drops the watch on the former clip, so that its later deletion no longer reaches this panel.
    if (m_clip)
        disconnect(m_clip, &QObject::destroyed, this, nullptr);
    m_clip = clip;
    // A deleted cell (undo, cut, a show closed) clears the inspector, once
    // its destruction is over: the guarded pointers read null by then.
    if (clip) {
        connect(
            clip, &QObject::destroyed, this,
            [this]() {
                // The call is queued, so another clip may have been selected before it runs;
                // m_clip is then not null and the new selection stays.
                if (!m_clip)
                    setClip(nullptr);
            },
            Qt::QueuedConnection);
    }
    refreshCaption();
    // The cast gives null for a null clip as well as for one of another type, so one path both
    // clears and hides the editor.
    if (m_lightCueEditor) {
        auto *light = qobject_cast<ClipLight *>(clip);
        m_lightCueEditor->setClip(light);
        m_lightCueEditor->setVisible(light != nullptr);
    }
    if (m_automationEditor) {
        auto *automation = qobject_cast<ClipAutom *>(clip);
        if (automation) {
            m_automationEditor->reloadParameters();
            m_automationEditor->setClip(automation);
        } else {
            m_automationEditor->setClip(nullptr);
        }
        m_automationEditor->setVisible(automation != nullptr);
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
    // Rows and columns count from 0 but are shown from 1: row 0, column 2 reads "Scene 1, column
    // 3". The name is filled in last, so a "%1" inside it is left alone.
    m_caption->setText(tr("Scene %1, column %2: %3")
                           .arg(m_clip->row() + 1)
                           .arg(m_clip->column() + 1)
                           .arg(m_clip->name()));
}
