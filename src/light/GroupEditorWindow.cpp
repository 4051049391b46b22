/*
 * A dialog that holds on to the group manager, patch, selection manager and group uuid it is
 * given. The setters only store their argument: they trigger no refresh and need no particular
 * order. The slots and the build and refresh methods have empty bodies, so calling them changes
 * nothing.
 */
#include "light/GroupEditorWindow.h"

namespace Orvalis::Light {

GroupEditorWindow::GroupEditorWindow(QWidget *parent)
    : QDialog(parent)
{
}

GroupEditorWindow::~GroupEditorWindow() = default;

void GroupEditorWindow::setGroupManager(FixtureGroupManager *manager)
{
    m_groupManager = manager;
}

void GroupEditorWindow::setPatch(LightPatch *patch)
{
    m_patch = patch;
}

void GroupEditorWindow::setSelectionManager(LightSelectionManager *manager)
{
    m_selectionManager = manager;
}

// Keeps the uuid without looking the group up, so an unknown or empty one is accepted.
void GroupEditorWindow::loadGroup(const QString &groupUuid)
{
    m_groupUuid = groupUuid;
}

void GroupEditorWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
}

void GroupEditorWindow::onSaveClicked()
{
}

void GroupEditorWindow::onCancelClicked()
{
}

void GroupEditorWindow::onAddFixtureClicked()
{
}

void GroupEditorWindow::onRemoveFixtureClicked()
{
}

void GroupEditorWindow::onAddCurrentSelectionClicked()
{
}

void GroupEditorWindow::onRemoveCurrentSelectionClicked()
{
}

void GroupEditorWindow::buildUi()
{
}

void GroupEditorWindow::retranslateUi()
{
}

void GroupEditorWindow::refreshFixtureList()
{
}

void GroupEditorWindow::onNameChanged(const QString &)
{
}

void GroupEditorWindow::onColorChanged(const QString &)
{
}

} // namespace Orvalis::Light
