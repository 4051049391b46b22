// The "Groups" tab.

#include "lightwindows/patch/LightPatchWindow.h"

#include "base/Logging.h"
#include "core/WindowDialogs.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace Orvalis::Light {

namespace {

// The uuid in the current entry of the list; empty when there is none.
QString currentGroupUuid(const QListWidget *list)
{
    // Works from the current row, not from the highlighted rows, so the group buttons act on one
    // group at a time. A null list counts as one with no current row.
    const QListWidgetItem *item = list ? list->currentItem() : nullptr;
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Rebuilds a group box from the patch's groups and puts the old choice back by uuid, which is read
// before clear() drops it. Row 0 is the noGroup entry, which carries no data, so reading it back
// gives an empty uuid. With groups A and B and B chosen at row 2, removing A brings B back at row
// 1; removing B makes findData() give -1, which the max turns into row 0.
void refillGroupPicker(QComboBox *picker, const QList<FixtureGroup> &groups, const QString &noGroup)
{
    if (!picker)
        return;
    const QString chosen = picker->currentData().toString();
    picker->clear();
    picker->addItem(noGroup);
    for (const FixtureGroup &group : groups)
        picker->addItem(group.name, group.uuid);
    // The operator's choice stays while its group exists.
    const int index = chosen.isEmpty() ? 0 : picker->findData(chosen);
    picker->setCurrentIndex(std::max(0, index));
}

// Applies a group button's change to each fixture it acts on; warns and
// changes nothing when there is none. False when nothing was changed.
bool changeGroupMembers(QWidget *window, LightPatch *patch, const QString &group, const QStringList &fixtures,
                        bool (FixtureGroupManager::*change)(const QString &, const QString &))
{
    // Tested before the patch, so an empty selection brings the warning even when there is no
    // patch.
    if (fixtures.isEmpty()) {
        WindowDialogs::ask(window, QMessageBox::Warning, LightPatchWindow::tr("Groups"),
                           LightPatchWindow::tr("No fixture selected in Orvalis."));
        return false;
    }
    if (!patch)
        return false;
    // The member pointer lets adding and removing share this loop. The results of the single calls
    // are not kept: true means that the change was asked for each fixture, not that each one
    // altered the group.
    for (const QString &fixture : fixtures)
        (patch->groupManager()->*change)(group, fixture);
    return true;
}

// Keeps a widget enabled exactly while another one is not disabled itself.
class EnabledMirror : public QObject
{
public:
    // The target is the parent, so the mirror goes with the button it drives and its creator keeps
    // no pointer. WA_ForceDisabled is set when a widget is disabled itself and not when an
    // ancestor is, so disabling a panel around the source does not carry over to the target.
    EnabledMirror(QWidget *source, QWidget *target)
        : QObject(target)
        , m_target(target)
    {
        // The filter sees later changes alone, so the state at the start is copied here.
        target->setEnabled(!source->testAttribute(Qt::WA_ForceDisabled));
        source->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends EnabledChange after the attribute has been set, so the value read here is the
        // new one.
        if (event->type() == QEvent::EnabledChange)
            m_target->setEnabled(!static_cast<QWidget *>(watched)->testAttribute(Qt::WA_ForceDisabled));
        return false;
    }

private:
    QWidget *m_target;
};

} // namespace

// Builds the page with an empty list; filling it is the work of refreshGroupList(), which returns
// early as long as m_groupList does not exist.
void LightPatchWindow::buildGroupsPanel()
{
    // The "Ajout" tab's "Delete Selected" is the sheet's twin (same name, same
    // slot): it is enabled when the sheet's is. Both tabs exist by now.
    if (m_addDeleteSelectedButton && m_sheetDeleteSelectedButton)
        new EnabledMirror(m_sheetDeleteSelectedButton, m_addDeleteSelectedButton);

    auto *page = new QWidget(m_tabs);
    auto *layout = new QVBoxLayout(page);
    auto *columns = new QHBoxLayout;

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Groups"), page));
    m_groupList = new QListWidget(page);
    m_groupList->setObjectName(QStringLiteral("lightPatchGroupList"));
    m_groupList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    left->addWidget(m_groupList);
    auto *listButtons = new QHBoxLayout;
    m_createGroupButton = new QPushButton(tr("Creer"), page);
    m_createGroupButton->setObjectName(QStringLiteral("btnLightPatchCreateGroup"));
    m_deleteGroupButton = new QPushButton(tr("Supprimer"), page);
    m_deleteGroupButton->setObjectName(QStringLiteral("btnLightPatchDeleteGroup"));
    listButtons->addWidget(m_createGroupButton);
    listButtons->addWidget(m_deleteGroupButton);
    listButtons->addStretch();
    left->addLayout(listButtons);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(tr("Actions"), page));
    m_addToGroupButton = new QPushButton(tr("Ajouter selection au groupe"), page);
    m_addToGroupButton->setObjectName(QStringLiteral("btnLightPatchAddSelectionToGroup"));
    m_removeFromGroupButton = new QPushButton(tr("Retirer selection du groupe"), page);
    m_removeFromGroupButton->setObjectName(QStringLiteral("btnLightPatchRemoveSelectionFromGroup"));
    m_manageGroupButton = new QPushButton(tr("Gerer les membres du groupe"), page);
    m_manageGroupButton->setObjectName(QStringLiteral("btnLightPatchManageGroupFixtures"));
    right->addWidget(m_addToGroupButton);
    right->addWidget(m_removeFromGroupButton);
    right->addWidget(m_manageGroupButton);
    right->addStretch();

    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    layout->addLayout(columns);
    m_tabs->addTab(page, tr("Groups"));

    connect(m_createGroupButton, &QPushButton::clicked, this, &LightPatchWindow::onCreateGroup);
    connect(m_deleteGroupButton, &QPushButton::clicked, this, &LightPatchWindow::onDeleteGroup);
    connect(m_addToGroupButton, &QPushButton::clicked, this, &LightPatchWindow::onAddSelectedToGroup);
    connect(m_removeFromGroupButton, &QPushButton::clicked, this, &LightPatchWindow::onRemoveSelectedFromGroup);
    connect(m_manageGroupButton, &QPushButton::clicked, this, &LightPatchWindow::onManageGroupFixtures);
}

// Rebuilds the list and both group boxes from the patch's groups. Without a patch the list ends up
// empty and the boxes hold just their "Aucun groupe" entry.
void LightPatchWindow::refreshGroupList()
{
    // A held refresh refills the list once, when it is released.
    if (m_refreshHold > 0) {
        m_refreshPending = true;
        return;
    }
    if (!m_groupList)
        return;
    // The three blockers last until the function returns, so neither the clearing nor the passing
    // choices made during the refill are signalled. QSignalBlocker accepts a null pointer, and
    // refillGroupPicker() tests for one, so a box that does not exist is skipped.
    const QSignalBlocker listBlocker(m_groupList);
    const QSignalBlocker groupBlocker(m_groupCombo);
    const QSignalBlocker seriesBlocker(m_seriesGroupCombo);

    const QList<FixtureGroup> groups
        = m_patch ? m_patch->groupManager()->groups() : QList<FixtureGroup>();
    // Has to be read before clear(), which deletes the items holding the uuids.
    const QString current = currentGroupUuid(m_groupList);
    m_groupList->clear();
    for (const FixtureGroup &group : groups) {
        // The text, such as "Front (4)", is for display; the uuid under Qt::UserRole identifies
        // the group, so two groups of the same name stay distinct.
        auto *item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(group.name).arg(group.fixtureCount()));
        item->setData(Qt::UserRole, group.uuid);
        m_groupList->addItem(item);
        // The current group stays current, so that the next operation on it
        // needs no new click.
        if (!current.isEmpty() && group.uuid == current)
            m_groupList->setCurrentItem(item);
    }
    refillGroupPicker(m_groupCombo, groups, tr("Aucun groupe"));
    refillGroupPicker(m_seriesGroupCombo, groups, tr("Aucun groupe"));
}

void LightPatchWindow::onGroupsChanged()
{
    // Comes before the test below, so the list and its counts do not wait for the delayed sheet
    // refresh.
    refreshGroupList();
    // A group made from n fixtures changes n + 1 times: one sheet refresh.
    if (m_groupsSheetPending)
        return;
    m_groupsSheetPending = true;
    // Runs once control is back in the event loop, after the current series of changes. With this
    // as the context object, Qt drops the call if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh, so that a change arriving during it can schedule another
        // one.
        m_groupsSheetPending = false;
        // Tested when the timer fires, as a hold may have begun since the change was signalled.
        if (m_refreshHold > 0) {
            m_refreshPending = true;
            return;
        }
        refreshPatchSheet();
    });
}

void LightPatchWindow::onCreateGroup()
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnLightPatchCreateGroup";
    if (!m_patch)
        return;
    WindowTextDialog prompt;
    prompt.title = tr("Creer un groupe");
    prompt.label = tr("Nom du groupe:");
    prompt.echoMode = QLineEdit::Normal;
    // A cancelled prompt becomes an empty name, and so does one made of blanks; both end without a
    // group.
    const QString name = WindowDialogs::askText(this, prompt).value_or(QString()).trimmed();
    if (name.isEmpty())
        return;
    const QString uuid = m_patch->groupManager()->createGroup(name, QString(), 0, QString());
    if (uuid.isEmpty())
        return;
    qCDebug(lcLight) << "LightPatchWindow: created group" << name << uuid;
    refreshGroupList();
}

void LightPatchWindow::onDeleteGroup()
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnLightPatchDeleteGroup";
    const QListWidgetItem *item = m_groupList ? m_groupList->currentItem() : nullptr;
    // Copied before the question is asked. A refreshGroupList() while it is open would delete the
    // list's items, so item is not used after ask().
    const QString uuid = currentGroupUuid(m_groupList);
    if (!item || uuid.isEmpty() || !m_patch)
        return;

    WindowDialog question;
    question.icon = QMessageBox::Question;
    question.title = tr("Supprimer le groupe");
    question.text = tr("Supprimer le groupe '%1'?").arg(item->text());
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.defaultButton = QMessageBox::NoButton;
    question.textFormat = Qt::PlainText;
    if (WindowDialogs::ask(this, question) != QMessageBox::Yes)
        return;

    qCDebug(lcLight) << "LightPatchWindow: deleted group" << uuid;
    m_patch->groupManager()->removeGroup(uuid);
    // A filter on the deleted group is dropped before the sheet is refreshed, or the sheet would
    // still be filtered on a uuid that no group has. A filter on another group stays.
    if (!m_groupFilter.isEmpty() && m_groupFilter == uuid)
        m_groupFilter.clear();
    refreshGroupList();
    refreshPatchSheet();
}

void LightPatchWindow::onAddSelectedToGroup()
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnLightPatchAddSelectionToGroup";
    if (!m_groupList || !m_groupList->currentItem()) {
        WindowDialogs::ask(this, QMessageBox::Warning, tr("Groups"), tr("Select a group."));
        return;
    }
    const QString group = currentGroupUuid(m_groupList);
    // The rows selected in the sheet count only when there is no selection manager. An empty
    // selection in the manager therefore leads to the warning, even with rows selected in the
    // sheet.
    const QStringList fixtures
        = m_selectionManager ? m_selectionManager->selectedFixtureUuids() : selectedPatchSheetFixtureUuids();
    if (!changeGroupMembers(this, m_patch, group, fixtures, &FixtureGroupManager::addFixtureToGroup))
        return;
    qCDebug(lcLight) << "[LightPatchWindow] add current Orvalis selection to group" << fixtures;
    refreshPatchSheet();
}

void LightPatchWindow::onRemoveSelectedFromGroup()
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnLightPatchRemoveSelectionFromGroup";
    if (!m_groupList || !m_groupList->currentItem())
        return;
    const QString group = currentGroupUuid(m_groupList);
    const QStringList fixtures
        = m_selectionManager ? m_selectionManager->selectedFixtureUuids() : selectedPatchSheetFixtureUuids();
    if (!changeGroupMembers(this, m_patch, group, fixtures, &FixtureGroupManager::removeFixtureFromGroup))
        return;
    refreshPatchSheet();
}

// The ticks are set from a copy of the group, and nothing is written before Ok. The answer is then
// compared with the group as it is stored at that time.
void LightPatchWindow::onManageGroupFixtures()
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnLightPatchManageGroupFixtures";
    const QString uuid = currentGroupUuid(m_groupList);
    if (uuid.isEmpty() || !m_patch)
        return;
    FixtureGroupManager *manager = m_patch->groupManager();
    const FixtureGroup group = manager->group(uuid);
    if (group.name.isEmpty())
        return;

    // On the stack: the list and the buttons are its children and go with it, so the list can
    // still be read after exec() until the function returns.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("lightPatchGroupMembersDialog"));
    dialog.setWindowTitle(tr("Gerer le groupe: %1").arg(group.name));
    dialog.setMinimumSize(500, 400);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Cochez les projecteurs a inclure dans le groupe:"), &dialog));
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lightPatchGroupMemberList"));
    for (const FixtureInstance &fixture : m_patch->fixtures()) {
        auto *item = new QListWidgetItem(fixture.displayName(), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(group.containsFixture(fixture.uuid) ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, fixture.uuid);
    }
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    if (WindowDialogs::exec(&dialog) != QDialog::Accepted)
        return;

    // One refill of the list and the sheet for the whole answer, not one per
    // fixture.
    holdRefresh();
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        const QString fixture = item->data(Qt::UserRole).toString();
        // Looked up again for each row, as an add or a removal in the previous turn may have moved
        // the stored group. Differences alone are written: a ticked member is left as it is, an
        // unticked member is removed, a ticked non-member is added.
        const FixtureGroup *stored = manager->findGroup(uuid);
        const bool member = stored && stored->containsFixture(fixture);
        if (item->checkState() == Qt::Checked && !member)
            manager->addFixtureToGroup(uuid, fixture);
        else if (item->checkState() != Qt::Checked && member)
            manager->removeFixtureFromGroup(uuid, fixture);
    }
    qCDebug(lcLight) << "LightPatchWindow: updated group members" << uuid;
    // Read before the release. When a refresh was held back, releaseRefresh() carries it out; when
    // none was, the sheet is refreshed here.
    const bool refilled = m_refreshPending;
    releaseRefresh();
    if (!refilled)
        refreshPatchSheet();
}

} // namespace Orvalis::Light
