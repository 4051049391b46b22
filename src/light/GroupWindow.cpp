/*
 * Shows the patch's groups in a list widget that is rebuilt in full whenever the group manager
 * reports a change. Setting a patch swaps the manager being followed and fills the list at once.
 */
#include "light/GroupWindow.h"

#include "light/FixtureGroupManager.h"
#include "light/LightPatch.h"
#include "light/LightSelectionManager.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace Orvalis::Light {

GroupWindow::GroupWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("GroupWindow"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("groupList"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
}

GroupWindow::~GroupWindow() = default;

void GroupWindow::setPatch(LightPatch *patch)
{
    // Without this, the old manager would keep triggering refreshes, and setting the same patch
    // twice would connect twice.
    if (m_groupManager)
        disconnect(m_groupManager, nullptr, this, nullptr);
    m_patch = patch;
    m_groupManager = patch ? patch->groupManager() : nullptr;
    if (m_groupManager)
        connect(m_groupManager, &FixtureGroupManager::groupsChanged, this, &GroupWindow::refresh);
    refresh();
}

void GroupWindow::setSelectionManager(LightSelectionManager *manager)
{
    m_selectionManager = manager;
}

void GroupWindow::refresh()
{
    m_list->clear();
    // The list is already cleared, so no manager means an empty list.
    if (!m_groupManager)
        return;
    for (const FixtureGroup &group : m_groupManager->groups()) {
        // Passing the list to the constructor appends the row and gives the list ownership, so
        // clear() deletes it.
        auto *item = new QListWidgetItem(QStringLiteral("%1  %2").arg(group.userNumber).arg(group.name), m_list);
        item->setData(Qt::UserRole, group.uuid);
    }
}

} // namespace Orvalis::Light
