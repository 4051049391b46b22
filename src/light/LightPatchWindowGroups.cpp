// The "Groups" tab.

#include "light/LightPatchWindow.h"

#include "core/Logging.h"
#include "light/LightController.h"
#include "light/LightPatch.h"
#include "light/LightSelectionManager.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Orvalis::Light {

// The page is created with m_tabs as its parent, so the tab widget owns it and deletes it. m_tabs
// must exist before this runs, and a second call would add a second tab with the same title.
void LightPatchWindow::buildGroupsPanel()
{
    auto *page = new QWidget(m_tabs);
    m_tabs->addTab(page, tr("Groups"));
}

void LightPatchWindow::refreshGroupList()
{
}

void LightPatchWindow::onCreateGroup()
{
}

void LightPatchWindow::onDeleteGroup()
{
}

void LightPatchWindow::onAddSelectedToGroup()
{
}

void LightPatchWindow::onRemoveSelectedFromGroup()
{
}

void LightPatchWindow::onManageGroupFixtures()
{
}

} // namespace Orvalis::Light
