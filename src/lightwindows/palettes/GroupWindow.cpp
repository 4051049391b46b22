/*
 * Shows the fixture groups of a patch as a searchable grid of tiles and turns clicks and tile
 * requests into calls on the group manager and the selection manager. The create, rename and
 * delete handlers never touch the grid: the result comes back through the manager's groupsChanged
 * signal, which prunes the selected uuids and then rebuilds the tiles. m_selectedGroupUuids is the
 * state that survives such a rebuild, while tiles are disposable. The patch and both managers are
 * held weakly and tested again after a dialog, because its event loop may have destroyed them.
 * Clicks have no effect until setPatch and setSelectionManager have supplied both managers.
 */
#include "lightwindows/palettes/GroupWindow.h"

#include "base/Logging.h"
#include "core/Factory.h"
#include "core/WindowDialogs.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/GroupSelectionRule.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightSelectionManager.h"
#include "lightwindows/common/LightWindowText.h"
#include "lightwindows/palettes/GroupEditorWindow.h"
#include "lightwindows/palettes/GroupTileWidget.h"

#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace Orvalis::Light {

namespace {

// Supplies the fixed context for the window's own texts, so that a caller passes just the source
// string.
QString text(const char *source)
{
    return lightWindowText("Orvalis::Light::GroupWindow", source);
}

// The create dialog's texts belong to no window.
QString dialogText(const char *source)
{
    return lightWindowText("QObject", source);
}

struct CreateGroupDialogResult
{
    QString name;
    // Zero is also the spin box's starting value, which it displays as "Auto".
    int userNumber = 0;
    QString color;
    QString notes;
};

// Takes every item out; widgets are deleted later, since a tile may still
// be inside one of its own signals.
void clearLayout(QLayout *layout)
{
    // Taking an item shifts the rest down, so index 0 is read until takeAt returns null on an
    // empty layout.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The widget stays a child of the container until the event loop deletes it, so
            // without hiding it the old tile would still be painted under the new ones.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            // A nested layout is emptied first, because deleting it below would not delete the
            // widgets it manages.
            clearLayout(inner);
        }
        // takeAt hands over ownership of the item. For a widget this frees just the layout's
        // wrapper, for a nested layout the layout itself, and a spacer needs nothing more.
        delete item;
    }
}

// The modal create dialog; true, with `result` filled, when accepted.
bool showCreateGroupDialog(QWidget *parent, const QString &title, CreateGroupDialogResult &result)
{
    // The guarded pointer turns null if the parent is destroyed during the dialog's event loop and
    // takes the dialog with it. The field pointers below are plain, so they may be read only after
    // that check.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("groupCreateDialog"));
    dialog->setWindowTitle(title);
    dialog->setModal(true);

    auto *layout = new QVBoxLayout(dialog);
    auto *form = new QFormLayout;
    auto *nameEdit = new QLineEdit(dialog);
    nameEdit->setObjectName(QStringLiteral("groupCreateName"));
    nameEdit->setPlaceholderText(dialogText("Nom du groupe"));
    auto *numberSpin = new QSpinBox(dialog);
    numberSpin->setObjectName(QStringLiteral("groupCreateNumber"));
    numberSpin->setRange(0, 9999);
    numberSpin->setValue(0);
    // The special text replaces the minimum, here 0. A number left alone therefore reads "Auto"
    // and comes back as userNumber 0, while 12 comes back as 12.
    numberSpin->setSpecialValueText(dialogText("Auto"));
    auto *colorEdit = new QLineEdit(dialog);
    colorEdit->setObjectName(QStringLiteral("groupCreateColor"));
    colorEdit->setPlaceholderText(dialogText("#rrggbb"));
    auto *notesEdit = new QPlainTextEdit(dialog);
    notesEdit->setObjectName(QStringLiteral("groupCreateNotes"));
    notesEdit->setMinimumHeight(80);
    form->addRow(dialogText("Nom"), nameEdit);
    form->addRow(dialogText("Numero"), numberSpin);
    form->addRow(dialogText("Couleur"), colorEdit);
    form->addRow(dialogText("Notes"), notesEdit);
    layout->addLayout(form);

    // OK is not tied to the name field, so the dialog can be accepted with an empty name;
    // createGroupWithFixtures handles that case.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);

    const int answer = WindowDialogs::exec(dialog);
    if (!dialog)
        return false; // went with its parent while it ran
    const bool accepted = answer == QDialog::Accepted;
    // After a cancel `result` keeps the values the caller gave it.
    if (accepted) {
        result.name = nameEdit->text().trimmed();
        result.userNumber = numberSpin->value();
        result.color = colorEdit->text().trimmed();
        result.notes = notesEdit->toPlainText().trimmed();
    }
    // The fields are children of the dialog and die with it, so their values have to be copied out
    // before this.
    delete dialog.data();
    return accepted;
}

// Sets have no order; the selection manager gets a stable one.
QStringList sortedList(const QSet<QString> &set)
{
    // Qt seeds its hashes per process, so the set's own order can differ from run to run. Sorting
    // by QString's plain comparison gives the same list for the same set: {"b", "a"} becomes ["a",
    // "b"].
    QStringList list(set.cbegin(), set.cend());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

GroupWindow::GroupWindow(QWidget *parent)
    : OrvWidget(parent)
{
    setObjectName(QStringLiteral("GroupWindow"));
    // The widgets must exist before retranslateUi writes their texts.
    buildUi();
    retranslateUi();
    if (Factory *own = factory())
        own->connectChild();
    qCDebug(lcLight) << "GroupWindow created";
}

GroupWindow::~GroupWindow() = default;

// Creates the widgets without any visible wording; retranslateUi fills that in, so a language
// change can repeat it without rebuilding. The connections come last, when every widget the slots
// use exists.
void GroupWindow::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    auto *top = new QHBoxLayout;
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("groupSearchEdit"));
    m_createButton = new QPushButton(this);
    m_createButton->setObjectName(QStringLiteral("btnGroupNew"));
    m_createFromSelectionButton = new QPushButton(this);
    m_createFromSelectionButton->setObjectName(QStringLiteral("btnGroupCreateFromSelection"));
    top->addWidget(m_searchEdit, 1);
    top->addWidget(m_createButton, 0);
    top->addWidget(m_createFromSelectionButton, 0);
    layout->addLayout(top);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("groupScrollArea"));
    // The container follows the width of the viewport, which goes with the horizontal scroll bar
    // being off: tiles share the width there is and only the height scrolls.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_gridContainer = new QWidget(m_scrollArea);
    m_gridContainer->setObjectName(QStringLiteral("groupGridContainer"));
    m_gridLayout = new QGridLayout(m_gridContainer);
    m_gridLayout->setSpacing(8);
    m_gridLayout->setContentsMargins(4, 4, 4, 4);
    // Tiles stay packed in the top left corner of a large dock.
    m_gridLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The container needs its layout before it is handed over, or the scroll area would not size
    // it correctly. The scroll area owns it from here on.
    m_scrollArea->setWidget(m_gridContainer);
    layout->addWidget(m_scrollArea, 1);

    m_emptyLabel = new QLabel(this);
    m_emptyLabel->setObjectName(QStringLiteral("groupEmptyLabel"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setStyleSheet(QStringLiteral("color: #888; font-size: 13px;"));
    layout->addWidget(m_emptyLabel, 0);

    connect(m_searchEdit, &QLineEdit::textChanged, this, &GroupWindow::onSearchTextChanged);
    connect(m_createButton, &QPushButton::clicked, this, &GroupWindow::onCreateGroupClicked);
    connect(m_createFromSelectionButton, &QPushButton::clicked, this, &GroupWindow::onCreateGroupFromSelectionClicked);
}

void GroupWindow::retranslateUi()
{
    // buildUi creates all these widgets together, so one null test stands for the four of them.
    if (!m_searchEdit)
        return;
    m_searchEdit->setPlaceholderText(text("Rechercher un groupe..."));
    m_createButton->setText(text("Creer groupe"));
    m_createFromSelectionButton->setText(text("Creer depuis selection"));
    m_emptyLabel->setText(text("Aucun groupe cree. Cliquez sur 'Creer groupe' pour commencer."));
}

// Moves the groupsChanged connection from the old patch's manager to the new one and rebuilds the
// grid. A null patch is accepted: the grid is emptied and the empty label is shown.
void GroupWindow::setPatch(LightPatch *patch)
{
    // Without this the old manager would go on triggering rebuilds, and setting the same patch
    // twice would run the slot twice per change. A manager already destroyed reads as null here,
    // and Qt has dropped its connection.
    if (m_groupManager)
        disconnect(m_groupManager, &FixtureGroupManager::groupsChanged, this, &GroupWindow::onGroupsChanged);
    m_patch = patch;
    // The manager is looked up just here, so a patch that gets another manager has to be set again
    // to be followed.
    m_groupManager = patch ? patch->groupManager() : nullptr;
    qCDebug(lcLight) << "[GroupWindow] patch =" << m_patch.data();
    qCDebug(lcLight) << "[GroupWindow] groupManager =" << m_groupManager.data();
    if (m_groupManager)
        connect(m_groupManager, &FixtureGroupManager::groupsChanged, this, &GroupWindow::onGroupsChanged);
    else
        qWarning() << "[GroupWindow] patch is null or has no groupManager";
    refreshGroups();
}

void GroupWindow::setSelectionManager(LightSelectionManager *manager)
{
    // Tiles already in the grid keep the manager they were given until the next refreshGroups; the
    // window's own handlers use the new one at once.
    m_selectionManager = manager;
    qCDebug(lcLight) << "[GroupWindow] selectionManager =" << manager;
}

LightPatch *GroupWindow::patch() const
{
    // Also null once the patch has been destroyed, since the member is a QPointer.
    return m_patch;
}

LightSelectionManager *GroupWindow::selectionManager() const
{
    return m_selectionManager;
}

// Throws every tile away and builds new ones, so no tile pointer may be kept across a call. The
// selected state is restored from m_selectedGroupUuids.
void GroupWindow::refreshGroups()
{
    clearLayout(m_gridLayout);
    // The list holds plain pointers to tiles that are now waiting for deletion, so it has to be
    // emptied along with the layout.
    m_tiles.clear();
    if (!m_groupManager) {
        qWarning() << "[GroupWindow] refreshGroups skipped: groupManager is null";
        m_emptyLabel->show();
        return;
    }

    // A local list keeps the loop independent of later changes in the manager.
    const QList<FixtureGroup> groups = m_groupManager->groups();
    qCDebug(lcLight) << "[GroupWindow] refreshGroups count =" << groups.size();
    // Both sides are lowered, so the match is a case-insensitive substring test: "ba" finds "Bar
    // left". The text is not trimmed, so spaces count.
    const QString filter = m_searchEdit->text().toLower();
    int row = 0;
    int column = 0;
    for (const FixtureGroup &group : groups) {
        // A group that is filtered out takes no cell, so the tiles shown stay contiguous. It also
        // keeps its place in m_selectedGroupUuids.
        if (!filter.isEmpty() && !group.name.toLower().contains(filter))
            continue;
        auto *tile = new GroupTileWidget(m_gridContainer);
        tile->setGroup(group);
        tile->setSelectionManager(m_selectionManager);
        tile->setPatch(m_patch);
        tile->setSelected(m_selectedGroupUuids.contains(group.uuid));
        connect(tile, &GroupTileWidget::groupClicked, this, &GroupWindow::onGroupClicked);
        connect(tile, &GroupTileWidget::groupEditRequested, this, &GroupWindow::onGroupEditRequested);
        connect(tile, &GroupTileWidget::groupRenameRequested, this, &GroupWindow::onGroupRenameRequested);
        connect(tile, &GroupTileWidget::groupDeleteRequested, this, &GroupWindow::onGroupDeleteRequested);
        connect(tile, &GroupTileWidget::groupAddSelectionRequested, this, &GroupWindow::onGroupAddSelectionRequested);
        connect(tile, &GroupTileWidget::groupRemoveSelectionRequested, this,
                &GroupWindow::onGroupRemoveSelectionRequested);
        m_gridLayout->addWidget(tile, row, column);
        m_tiles.append(tile);
        // Wraps after column 2: the third tile sits at row 0, column 2, the fourth at row 1,
        // column 0 and the fifth at row 1, column 1.
        if (++column > 2) {
            column = 0;
            ++row;
        }
    }
    m_emptyLabel->setVisible(m_tiles.isEmpty());
}

void GroupWindow::onGroupsChanged()
{
    // Pruning goes first because refreshGroups reads the selected uuids when it marks the tiles.
    pruneSelectedGroups();
    refreshGroups();
}

void GroupWindow::pruneSelectedGroups()
{
    if (!m_groupManager)
        return;
    // The size comparison below relies on existingGroups returning a subset. With {a, b, c}
    // selected and b removed it yields {a, c}; 2 differs from 3, so [a, c] is sent on. If nothing
    // went, the selection manager is not called.
    const QSet<QString> kept = existingGroups(*m_groupManager, m_selectedGroupUuids);
    if (kept.size() == m_selectedGroupUuids.size())
        return;
    m_selectedGroupUuids = kept;
    qCDebug(lcLight) << "[GroupWindow] selected groups =" << m_selectedGroupUuids;
    // Only the list of groups is sent; the fixture selection is left as it was.
    if (m_selectionManager)
        m_selectionManager->setSelectedGroups(sortedList(m_selectedGroupUuids));
}

void GroupWindow::onSearchTextChanged(const QString &)
{
    refreshGroups();
}

// Works out the new set of selected groups, passes it to the selection manager, then marks the
// tiles. Both managers are required up front, so a refused click leaves m_selectedGroupUuids
// unchanged.
void GroupWindow::onGroupClicked(const QString &groupUuid)
{
    if (!m_selectionManager) {
        qWarning() << "[GroupWindow] cannot select group: selectionManager is null";
        return;
    }
    if (!m_groupManager) {
        qWarning() << "[GroupWindow] cannot select group: groupManager is null";
        return;
    }
    if (groupUuid.isEmpty()) {
        qWarning() << "[GroupWindow] cannot select group: uuid is empty";
        return;
    }

    // The modifiers are read from the application because the tile's signal carries just the uuid.
    // They are those known to Qt when this slot runs.
    m_selectedGroupUuids = nextSelectedGroups(m_selectedGroupUuids, groupUuid, QGuiApplication::keyboardModifiers());
    qCDebug(lcLight) << "[GroupWindow] selected groups =" << m_selectedGroupUuids;
    applySelectedGroups();
    updateTileSelection();
    qCDebug(lcLight) << "[LightSelectionManager] selected from group" << groupUuid;
    qCDebug(lcLight) << "[GroupWindow] selected group" << groupUuid;
    // Carries the group that was clicked, even if a Ctrl click has just taken it out of the
    // selection, so listeners cannot read it as "now selected".
    emit groupSelected(groupUuid);
}

void GroupWindow::applySelectedGroups()
{
    if (!m_selectionManager) {
        qWarning() << "[GroupWindow] cannot apply selected groups: selectionManager is null";
        return;
    }
    if (!m_groupManager) {
        qWarning() << "[GroupWindow] cannot apply selected groups: groupManager is null";
        return;
    }
    // The groups are sent before their fixtures, so the manager already has the new groups when
    // setSelection runs.
    m_selectionManager->setSelectedGroups(sortedList(m_selectedGroupUuids));
    // The manager's signals may have reached anything: look it up again.
    if (!m_groupManager || !m_selectionManager)
        return;
    for (const QString &uuid : std::as_const(m_selectedGroupUuids))
        qCDebug(lcLight) << "[GroupWindow] group fixtures =" << m_groupManager->fixturesOfGroup(uuid);
    const QStringList fixtures = selectedGroupsFixtures(*m_groupManager, m_selectedGroupUuids);
    qCDebug(lcLight) << "[GroupWindow] fixtures from selected groups" << fixtures;
    qCDebug(lcLight) << "[LightSelectionManager] select fixtures from group" << fixtures;
    // Also reached with no group selected, so that deselecting the last one is passed on too.
    m_selectionManager->setSelection(fixtures);
}

// Changes the existing tiles in place. A click needs no rebuild, and the clicked tile is still
// inside its signal at this point.
void GroupWindow::updateTileSelection()
{
    for (GroupTileWidget *tile : std::as_const(m_tiles))
        tile->setSelected(m_selectedGroupUuids.contains(tile->groupUuid()));
}

void GroupWindow::onCreateGroupClicked()
{
    qCDebug(lcLight) << "[GroupWindow] New Group clicked";
    qCDebug(lcLight) << "[GroupWindow] groupManager =" << m_groupManager.data();
    qCDebug(lcLight) << "[GroupWindow] patch =" << m_patch.data();
    qCDebug(lcLight) << "[GroupWindow] selectionManager =" << m_selectionManager.data();
    if (!m_groupManager) {
        qWarning() << "[GroupWindow] cannot create group: groupManager is null";
        return;
    }
    // A missing patch is only logged, since creating a group goes through the group manager alone.
    if (!m_patch)
        qWarning() << "[GroupWindow] patch is null";

    CreateGroupDialogResult result;
    if (!showCreateGroupDialog(this, text("Creer un groupe"), result)) {
        // The dialog also reports false when this window was destroyed while it ran, so nothing on
        // this path may use a member.
        qCDebug(lcLight) << "[GroupWindow] group creation cancelled";
        return;
    }
    createGroupWithFixtures(result.name, result.userNumber, result.color, result.notes, {});
}

// The title is the caller's and names the action that was refused.
void GroupWindow::askForASelection(const QString &title)
{
    WindowDialog box;
    box.icon = QMessageBox::Information;
    box.title = title;
    box.text = text("Selectionnez d'abord des fixtures.");
    box.buttons = QMessageBox::Ok;
    box.textFormat = Qt::PlainText;
    WindowDialogs::ask(this, box);
}

void GroupWindow::onCreateGroupFromSelectionClicked()
{
    qCDebug(lcLight) << "[GroupWindow] New Group clicked";
    qCDebug(lcLight) << "[GroupWindow] groupManager =" << m_groupManager.data();
    qCDebug(lcLight) << "[GroupWindow] patch =" << m_patch.data();
    qCDebug(lcLight) << "[GroupWindow] selectionManager =" << m_selectionManager.data();
    if (!m_groupManager) {
        qWarning() << "[GroupWindow] cannot create group from selection: groupManager is null";
        return;
    }
    if (!m_selectionManager) {
        qWarning() << "[GroupWindow] cannot create group from selection: selectionManager is null";
        return;
    }

    // Read before the dialog: the selection may change while it is open.
    const QStringList selection = m_selectionManager->selectedFixtureUuids();
    // Checked before the dialog opens, so the operator does not fill in a form that could not be
    // used.
    if (selection.isEmpty()) {
        qWarning() << "[GroupWindow] create group from selection requested with empty selection";
        askForASelection(text("Creer un groupe"));
        return;
    }

    CreateGroupDialogResult result;
    if (!showCreateGroupDialog(this, text("Creer un groupe depuis la selection"), result)) {
        qCDebug(lcLight) << "[GroupWindow] group creation cancelled";
        return;
    }
    createGroupWithFixtures(result.name, result.userNumber, result.color, result.notes, selection);
}

// The common end of both create buttons; an empty fixture list makes an empty group. The manager
// is tested again because the callers' check was made before the dialog ran.
void GroupWindow::createGroupWithFixtures(const QString &name, int userNumber, const QString &colorName,
                                          const QString &notes, const QStringList &fixtureUuids)
{
    if (!m_groupManager) {
        qWarning() << "[GroupWindow] cannot create group: groupManager is null";
        return;
    }
    // An accepted dialog with a blank name ends here, with a log entry and no message to the
    // operator.
    if (name.trimmed().isEmpty()) {
        qWarning() << "[GroupWindow] group creation cancelled: empty name";
        return;
    }
    // The manager takes the colour before the number, the reverse of this method's own parameter
    // order.
    const QString uuid = m_groupManager->createGroup(name, colorName, userNumber, notes);
    // An empty uuid means that no group was made, so there is nothing to add fixtures to.
    if (uuid.isEmpty()) {
        qWarning() << "[GroupWindow] cannot create group: manager returned empty uuid";
        return;
    }
    // The manager is tested on each pass, as an earlier call may have led to its destruction.
    for (const QString &fixture : fixtureUuids) {
        if (!fixture.isEmpty() && m_groupManager)
            m_groupManager->addFixtureToGroup(uuid, fixture);
    }
    qCDebug(lcLight) << "[GroupWindow] created group" << name << uuid << "fixtures" << fixtureUuids.size();
}

void GroupWindow::onGroupEditRequested(const QString &groupUuid)
{
    if (!m_groupManager) {
        qWarning() << "[GroupWindow] cannot edit group: groupManager is null";
        return;
    }
    if (groupUuid.isEmpty()) {
        qWarning() << "[GroupWindow] cannot edit group: uuid is empty";
        return;
    }
    // One editor is made on first use and then reused, so asking for another group loads it into
    // the same window. It is a child of this window and is destroyed with it.
    if (!m_groupEditor) {
        m_groupEditor = new GroupEditorWindow(this);
        // Closing must only hide the editor: m_groupEditor is a plain pointer and would dangle if
        // the close deleted it.
        m_groupEditor->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // Passed on at every opening, because setPatch and setSelectionManager do not forward changes
    // to an existing editor. They come before loadGroup so that the group is loaded with the
    // current ones.
    m_groupEditor->setGroupManager(m_groupManager);
    m_groupEditor->setPatch(m_patch);
    m_groupEditor->setSelectionManager(m_selectionManager);
    m_groupEditor->loadGroup(groupUuid);
    m_groupEditor->show();
    // show does nothing for an editor that is already visible, so these two calls bring it to the
    // front and give it the focus.
    m_groupEditor->raise();
    m_groupEditor->activateWindow();
}

void GroupWindow::onGroupRenameRequested(const QString &groupUuid)
{
    if (!m_groupManager || groupUuid.isEmpty()) {
        qWarning() << "[GroupWindow] cannot rename group: invalid manager or uuid" << m_groupManager.data()
                   << groupUuid;
        return;
    }
    // A local copy is enough here: it only supplies the name the input starts with.
    const FixtureGroup group = m_groupManager->group(groupUuid);
    WindowTextDialog question;
    question.title = text("Renommer le groupe");
    question.label = text("Nom");
    question.echoMode = QLineEdit::Normal;
    question.text = group.name;
    // Cancel counts as an empty answer.
    const QString answer = WindowDialogs::askText(this, question).value_or(QString()).trimmed();
    // Cancel, an empty text and a text of spaces all end here, so a rename can never blank a
    // group's name.
    if (answer.isEmpty()) {
        qWarning() << "[GroupWindow] group rename cancelled: empty name";
        return;
    }
    // The manager may have gone while the question was open.
    if (m_groupManager)
        m_groupManager->renameGroup(groupUuid, answer);
}

void GroupWindow::onGroupDeleteRequested(const QString &groupUuid)
{
    if (!m_groupManager || groupUuid.isEmpty()) {
        qWarning() << "[GroupWindow] cannot delete group: invalid manager or uuid" << m_groupManager.data()
                   << groupUuid;
        return;
    }
    const FixtureGroup group = m_groupManager->group(groupUuid);
    WindowDialog question;
    question.icon = QMessageBox::Question;
    question.title = text("Supprimer le groupe");
    // The %1 has to survive in every translation, or the question would not name the group.
    question.text = text("Supprimer le groupe '%1'?").arg(group.name);
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    // The group's name is operator text; as plain text a name such as "<b>Bar</b>" is shown
    // literally instead of being formatted.
    question.textFormat = Qt::PlainText;
    // Anything but Yes leaves the group alone, including closing the question. The answer is
    // tested first, so the manager is looked at only after a Yes.
    if (WindowDialogs::ask(this, question) != QMessageBox::Yes || !m_groupManager)
        return;
    // The tile and the selected uuid are not removed here; onGroupsChanged does both when the
    // manager reports the change.
    m_groupManager->removeGroup(groupUuid);
    qCDebug(lcLight) << "GroupWindow: deleted group" << groupUuid;
}

void GroupWindow::onGroupAddSelectionRequested(const QString &groupUuid)
{
    if (!m_groupManager || groupUuid.isEmpty()) {
        qWarning() << "[GroupWindow] cannot add selection to group: invalid manager or uuid" << m_groupManager.data()
                   << groupUuid;
        return;
    }
    if (!m_selectionManager) {
        qWarning() << "[GroupWindow] cannot add selection to group: selectionManager is null";
        return;
    }
    // Taken once into a local list, so the loop covers the fixtures selected at the time of the
    // request even if adding them has side effects.
    const QStringList selection = m_selectionManager->selectedFixtureUuids();
    if (selection.isEmpty()) {
        qWarning() << "[GroupWindow] cannot add selection to group: selection is empty" << groupUuid;
        askForASelection(text("Add current selection"));
        return;
    }
    // Blank uuids are skipped, the others are passed on untrimmed. Whether a fixture is already in
    // the group is left to the manager.
    for (const QString &fixture : selection) {
        if (!fixture.trimmed().isEmpty() && m_groupManager)
            m_groupManager->addFixtureToGroup(groupUuid, fixture);
    }
    qCDebug(lcLight) << "[GroupWindow] added current selection to group" << groupUuid << selection;
}

// The counterpart of onGroupAddSelectionRequested, with the same checks in the same order. It
// changes the group's members only; the fixtures stay selected.
void GroupWindow::onGroupRemoveSelectionRequested(const QString &groupUuid)
{
    if (!m_groupManager || groupUuid.isEmpty()) {
        qWarning() << "[GroupWindow] cannot remove selection from group: invalid manager or uuid"
                   << m_groupManager.data() << groupUuid;
        return;
    }
    if (!m_selectionManager) {
        qWarning() << "[GroupWindow] cannot remove selection from group: selectionManager is null";
        return;
    }
    const QStringList selection = m_selectionManager->selectedFixtureUuids();
    if (selection.isEmpty()) {
        qWarning() << "[GroupWindow] cannot remove selection from group: selection is empty" << groupUuid;
        askForASelection(text("Remove current selection"));
        return;
    }
    // The whole selection is offered for removal, without first checking which fixtures belong to
    // the group.
    for (const QString &fixture : selection) {
        if (!fixture.trimmed().isEmpty() && m_groupManager)
            m_groupManager->removeFixtureFromGroup(groupUuid, fixture);
    }
    qCDebug(lcLight) << "[GroupWindow] removed current selection from group" << groupUuid << selection;
}

} // namespace Orvalis::Light
