/*
 * A widget that remembers one clip and hands it back on request. Patch and selection manager are
 * accepted but not kept, and the refresh, table and source methods have empty bodies or return
 * fixed answers. Setting a clip therefore changes the stored pointer and nothing on screen.
 */
#include "light/LightCueEditor.h"

#include "light/ClipLight.h"

#include <QEvent>

LightCueEditor::LightCueEditor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LightCueEditor"));
}

void LightCueEditor::changeEvent(QEvent *event)
{
    // The base class must still see the event, since QWidget does its own work on changes such as
    // font, style and enabled state.
    QWidget::changeEvent(event);
}

void LightCueEditor::setClip(ClipLight *clip)
{
    // Replaces the previous clip without touching it; null clears the editor's reference.
    m_clip = clip;
}

ClipLight *LightCueEditor::clip() const
{
    return m_clip.data();
}

void LightCueEditor::setPatch(Orvalis::Light::LightPatch *patch)
{
    (void)patch;
}

void LightCueEditor::setSelectionManager(Orvalis::Light::LightSelectionManager *manager)
{
    (void)manager;
}

void LightCueEditor::refresh()
{
}

void LightCueEditor::buildUi()
{
}

void LightCueEditor::retranslateUi()
{
}

void LightCueEditor::scheduleRefresh()
{
}

void LightCueEditor::runScheduledRefresh()
{
}

void LightCueEditor::updateHeader()
{
}

void LightCueEditor::updateActionVisibility()
{
}

void LightCueEditor::rebuildParameterPicker()
{
}

void LightCueEditor::updateRuntimeStatus()
{
}

void LightCueEditor::applyTableToClip()
{
}

void LightCueEditor::revertToSnapshot()
{
}

void LightCueEditor::onApplyClicked()
{
}

void LightCueEditor::onRevertClicked()
{
}

void LightCueEditor::onAddEntryClicked()
{
}

void LightCueEditor::onRemoveEntryClicked()
{
}

void LightCueEditor::rebuildSourcePickers(bool)
{
}

// The list is empty whatever fixture id is passed.
QStringList LightCueEditor::parameterNamesOfFixture(const QString &) const
{
    return {};
}

// Answers false without consulting the stored clip.
bool LightCueEditor::isFixedCue() const
{
    return false;
}

void LightCueEditor::logButton(const char *) const
{
}

void LightCueEditor::onLinkedPaletteIdChanged(const QString &)
{
}

void LightCueEditor::onSourceFixtureChanged(int)
{
}

void LightCueEditor::onSourceGroupChanged(int)
{
}

void LightCueEditor::onSourceParameterChanged(int)
{
}

void LightCueEditor::onSourceValueChanged(int)
{
}

void LightCueEditor::onFixtureComboChanged(int)
{
}
