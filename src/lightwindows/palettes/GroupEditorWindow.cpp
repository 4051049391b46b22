/*
 * Lets the operator edit one fixture group through a form and a list of the patched fixtures. The
 * managers and the patch are handed in by setters; loadGroup then copies the group into the fields
 * and sets m_loaded, on which the buttons and the list depend. Name, colour and notes stay in the
 * widgets until onSaveClicked writes them, whereas the four membership buttons write to the group
 * manager at once and rebuild the list. Cancel therefore drops the edited fields but does not take
 * back membership changes.
 */
#include "lightwindows/palettes/GroupEditorWindow.h"

#include "base/Logging.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightSelectionManager.h"
#include "lightwindows/common/LightWindowText.h"

#include <QColor>
#include <QDebug>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Orvalis::Light {

namespace {

// Item data slot holding a fixture's uuid: refreshFixtureList writes it and changeMembersFromList
// reads it, so the displayed name is never used to identify a fixture.
constexpr int UuidRole = Qt::UserRole;

// Ties the lookups in this file to one context name, so that callers pass the source text alone.
QString text(const char *source)
{
    return lightWindowText("Orvalis::Light::GroupEditorWindow", source);
}

// "#" and eight lower-case hex digits, alpha first; empty for no colour, so
// that saving the field back keeps the group without one.
QString colorText(const QColor &color)
{
    // Opaque red gives "#ffff0000", which QColor::fromString reads back as the same colour on
    // Save.
    return color.isValid() ? color.name(QColor::HexArgb) : QString();
}

} // namespace

// The widgets must exist before retranslateUi, which gives the membership buttons their texts, and
// before updateButtons, which disables them because no group is loaded yet.
GroupEditorWindow::GroupEditorWindow(QWidget *parent)
    : QDialog(parent)
{
    setModal(false);
    setMinimumSize(500, 400);
    buildUi();
    retranslateUi();
    updateButtons();
    qCDebug(lcLight) << "GroupEditorWindow created";
}

GroupEditorWindow::~GroupEditorWindow() = default;

// Only stores the pointer. It has to be set before loadGroup, which fails without a manager;
// setting it later does not repeat the load.
void GroupEditorWindow::setGroupManager(FixtureGroupManager *manager)
{
    m_groupManager = manager;
    if (!manager)
        qWarning() << "[GroupEditorWindow] groupManager is null";
}

void GroupEditorWindow::setPatch(LightPatch *patch)
{
    m_patch = patch;
    if (!patch)
        qWarning() << "[GroupEditorWindow] patch is null";
    // Rebuilding here lets the patch arrive before or after the group: before a successful load
    // the list stays empty, afterwards it fills at once.
    refreshFixtureList();
}

void GroupEditorWindow::setSelectionManager(LightSelectionManager *manager)
{
    m_selectionManager = manager;
}

void GroupEditorWindow::loadGroup(const QString &groupUuid)
{
    // Stored before the checks, so groupUuid() returns the requested id even when the load fails.
    m_groupUuid = groupUuid;
    if (!m_groupManager) {
        qWarning() << "[GroupEditorWindow] cannot load group: groupManager is null";
        showLoadFailure();
        return;
    }
    if (groupUuid.isEmpty()) {
        qWarning() << "[GroupEditorWindow] cannot load group: uuid is empty";
        showLoadFailure();
        return;
    }
    const FixtureGroup *group = m_groupManager->findGroup(groupUuid);
    if (!group) {
        qWarning().noquote() << "[GroupEditorWindow] cannot load group: group not found" << groupUuid;
        showLoadFailure();
        return;
    }

    m_nameEdit->setText(group->name);
    m_colorEdit->setText(colorText(group->color));
    m_notesEdit->setPlainText(group->notes);
    // Must be set before the two calls below, since both read it: the buttons would stay disabled
    // and the list empty.
    m_loaded = true;
    updateButtons();
    refreshFixtureList();
}

// Nothing of an earlier group stays on screen, and nothing can be written,
// until a load succeeds.
void GroupEditorWindow::showLoadFailure()
{
    m_loaded = false;
    m_nameEdit->clear();
    m_colorEdit->clear();
    m_notesEdit->clear();
    m_fixtureList->clear();
    updateButtons();
}

// Cancel is left out, so the dialog can be dismissed without a loaded group. After a failed load
// m_groupUuid may still hold the requested id, so it is the disabled buttons that keep the writing
// handlers from being clicked.
void GroupEditorWindow::updateButtons()
{
    for (QPushButton *button : {m_addSelectionButton, m_removeSelectionButton, m_addCurrentSelectionButton,
                                m_removeCurrentSelectionButton, m_saveButton})
        button->setEnabled(m_loaded);
}

void GroupEditorWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void GroupEditorWindow::onSaveClicked()
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnGroupEditorSave";
    // The manager is checked again although the load needed it: the guarded pointer turns null if
    // the manager is destroyed while the dialog is open.
    if (m_groupUuid.isEmpty() || !m_groupManager) {
        qWarning().noquote() << "[GroupEditorWindow] cannot save group: invalid manager or uuid"
                             << m_groupManager.data() << m_groupUuid;
        return;
    }
    // Trimmed before the check, so a name of spaces alone is refused too. This happens ahead of
    // the first write, so a refused name leaves the group as it was.
    const QString name = m_nameEdit->text().trimmed();
    if (name.isEmpty()) {
        m_statusLabel->setText(text("Le nom ne peut pas etre vide."));
        return;
    }
    // Both "#ff0000" and "#ffff0000" give opaque red; an empty field gives an invalid QColor,
    // which stands for no colour.
    const QColor color = QColor::fromString(m_colorEdit->text().trimmed());
    const QString notes = m_notesEdit->toPlainText().trimmed();
    // Each write fails only when the group is gone, which keeps the dialog open.
    if (!m_groupManager->renameGroup(m_groupUuid, name) || !m_groupManager->setGroupColor(m_groupUuid, color)
        || !m_groupManager->setGroupNotes(m_groupUuid, notes)) {
        qWarning().noquote() << "[GroupEditorWindow] cannot save group: group not found" << m_groupUuid;
        m_statusLabel->setText(text("Groupe introuvable."));
        return;
    }
    m_statusLabel->setText(text("Group saved."));
    // Reached only after all three writes succeeded; each earlier return leaves the dialog open
    // with the typed text still in place.
    accept();
}

void GroupEditorWindow::onCancelClicked()
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnGroupEditorCancel";
    reject();
}

void GroupEditorWindow::onAddFixtureClicked()
{
    changeMembersFromList(true);
}

void GroupEditorWindow::onRemoveFixtureClicked()
{
    changeMembersFromList(false);
}

void GroupEditorWindow::onAddCurrentSelectionClicked()
{
    changeMembersFromSelection(true);
}

void GroupEditorWindow::onRemoveCurrentSelectionClicked()
{
    changeMembersFromSelection(false);
}

// The fixtures selected in the list join (add) or leave the group.
void GroupEditorWindow::changeMembersFromList(bool add)
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:"
                               << (add ? "btnGroupEditorAddSelection" : "btnGroupEditorRemoveSelection");
    if (m_groupUuid.isEmpty() || !m_groupManager) {
        qWarning().noquote() << (add ? "[GroupEditorWindow] cannot add fixtures: invalid manager or uuid"
                                     : "[GroupEditorWindow] cannot remove fixtures: invalid manager or uuid")
                             << m_groupManager.data() << m_groupUuid;
        return;
    }
    // Works on the highlighted rows, not on the check marks, which only show who is already a
    // member.
    for (const QListWidgetItem *item : m_fixtureList->selectedItems()) {
        const QString fixtureUuid = item->data(UuidRole).toString();
        if (fixtureUuid.isEmpty())
            continue;
        if (add)
            m_groupManager->addFixtureToGroup(m_groupUuid, fixtureUuid);
        else
            m_groupManager->removeFixtureFromGroup(m_groupUuid, fixtureUuid);
    }
    // Has to follow the loop, because the rebuild deletes the items the loop walks through. It
    // also clears the highlighting, so a second click does not repeat the change.
    refreshFixtureList();
}

// The light selection's fixtures join (add) or leave the group.
void GroupEditorWindow::changeMembersFromSelection(bool add)
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:"
                               << (add ? "btnGroupEditorAddCurrentSelection" : "btnGroupEditorRemoveCurrentSelection");
    if (m_groupUuid.isEmpty() || !m_groupManager) {
        qWarning().noquote() << (add ? "[GroupEditorWindow] cannot add current selection: invalid manager or uuid"
                                     : "[GroupEditorWindow] cannot remove current selection: invalid manager or uuid")
                             << m_groupManager.data() << m_groupUuid;
        return;
    }
    if (!m_selectionManager) {
        qWarning().noquote() << (add ? "[GroupEditorWindow] cannot add current selection: selectionManager is null"
                                     : "[GroupEditorWindow] cannot remove current selection: selectionManager is null");
        return;
    }
    // Taken as a local list, so the loop does not depend on the selection staying unchanged while
    // the group is edited. The rows highlighted in this dialog play no part here.
    const QStringList selection = m_selectionManager->selectedFixtures();
    if (selection.isEmpty()) {
        qWarning() << "[GroupEditorWindow] Aucune fixture selectionnee dans Orvalis.";
        return;
    }
    for (const QString &fixtureUuid : selection) {
        if (add)
            m_groupManager->addFixtureToGroup(m_groupUuid, fixtureUuid);
        else
            m_groupManager->removeFixtureFromGroup(m_groupUuid, fixtureUuid);
    }
    qCDebug(lcLight) << (add ? "[GroupEditorWindow] add current Orvalis selection"
                             : "[GroupEditorWindow] remove current Orvalis selection")
                     << selection;
    refreshFixtureList();
}

// Creates each widget the other methods use without a null check, so it must run once and before
// them. The object names are set apart from the visible texts, which change with the language.
void GroupEditorWindow::buildUi()
{
    auto *layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(text("Notes"), this));
    m_notesEdit = new QPlainTextEdit(this);
    m_notesEdit->setObjectName(QStringLiteral("groupEditorNotes"));
    m_notesEdit->setMinimumHeight(90);
    layout->addWidget(m_notesEdit);

    auto *form = new QFormLayout;
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("groupEditorName"));
    m_colorEdit = new QLineEdit(this);
    m_colorEdit->setObjectName(QStringLiteral("groupEditorColor"));
    form->addRow(text("Nom"), m_nameEdit);
    form->addRow(text("Couleur"), m_colorEdit);
    layout->addLayout(form);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("groupEditorStatus"));
    // Messages are shown literally, without being examined for rich text.
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setStyleSheet(QStringLiteral("color: #f88; font-size: 11px;"));
    layout->addWidget(m_statusLabel);

    layout->addWidget(new QLabel(text("Projecteurs dans le groupe:"), this));
    m_fixtureList = new QListWidget(this);
    m_fixtureList->setObjectName(QStringLiteral("groupEditorFixtureList"));
    // In this mode a plain click toggles one row and leaves the others alone, so several fixtures
    // can be picked without a modifier key.
    m_fixtureList->setSelectionMode(QAbstractItemView::MultiSelection);
    m_fixtureList->setMinimumHeight(150);
    layout->addWidget(m_fixtureList);

    auto *buttons = new QHBoxLayout;
    // Builds one membership button and places it in the row; its text comes later from
    // retranslateUi. Auto-default is switched off because a QDialog would otherwise let Enter in a
    // line edit press such a button.
    const auto addButton = [this, buttons](const char *objectName) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(objectName));
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    m_addSelectionButton = addButton("btnGroupEditorAddSelection");
    m_removeSelectionButton = addButton("btnGroupEditorRemoveSelection");
    m_addCurrentSelectionButton = addButton("btnGroupEditorAddCurrentSelection");
    m_removeCurrentSelectionButton = addButton("btnGroupEditorRemoveCurrentSelection");
    buttons->addStretch();
    layout->addLayout(buttons);

    auto *box = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    m_saveButton = box->button(QDialogButtonBox::Save);
    m_saveButton->setObjectName(QStringLiteral("btnGroupEditorSave"));
    m_cancelButton = box->button(QDialogButtonBox::Cancel);
    m_cancelButton->setObjectName(QStringLiteral("btnGroupEditorCancel"));
    layout->addWidget(box);

    // Connected to the button's click instead of the box's accepted signal, so that the dialog
    // closes only when onSaveClicked itself calls accept().
    connect(m_saveButton, &QPushButton::clicked, this, &GroupEditorWindow::onSaveClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &GroupEditorWindow::onCancelClicked);
    connect(m_addSelectionButton, &QPushButton::clicked, this, &GroupEditorWindow::onAddFixtureClicked);
    connect(m_removeSelectionButton, &QPushButton::clicked, this, &GroupEditorWindow::onRemoveFixtureClicked);
    connect(m_addCurrentSelectionButton, &QPushButton::clicked, this,
            &GroupEditorWindow::onAddCurrentSelectionClicked);
    connect(m_removeCurrentSelectionButton, &QPushButton::clicked, this,
            &GroupEditorWindow::onRemoveCurrentSelectionClicked);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &GroupEditorWindow::onNameChanged);
    connect(m_colorEdit, &QLineEdit::textChanged, this, &GroupEditorWindow::onColorChanged);
}

// Runs at construction and again on each LanguageChange event. It sets titles, placeholders and
// button texts only, so text the operator has typed survives a language switch.
void GroupEditorWindow::retranslateUi()
{
    setWindowTitle(text("Editeur de groupe"));
    m_nameEdit->setPlaceholderText(text("Nom du groupe"));
    m_colorEdit->setPlaceholderText(text("Couleur (ex: #ff0000)"));
    m_notesEdit->setPlaceholderText(text("Notes du groupe"));
    m_addSelectionButton->setText(text("Ajouter selection"));
    m_removeSelectionButton->setText(text("Retirer selection"));
    m_addCurrentSelectionButton->setText(text("Add Current Orvalis Selection"));
    m_removeCurrentSelectionButton->setText(text("Remove Current Orvalis Selection"));
}

// One item per patched fixture, in patch order, checked when the loaded group
// holds it. The marks only show membership: the operator cannot tick them.
void GroupEditorWindow::refreshFixtureList()
{
    const QSignalBlocker blocker(m_fixtureList);
    // Cleared before the checks, so that a missing patch or an unloaded group leaves an empty list
    // and not the previous one.
    m_fixtureList->clear();
    if (!m_patch) {
        qWarning() << "[GroupEditorWindow] patch is null";
        return;
    }
    if (!m_loaded)
        return;
    // A local group, so each fixture below is tested against the same membership. Without a
    // manager the default group is used.
    const FixtureGroup group = m_groupManager && !m_groupUuid.isEmpty() ? m_groupManager->group(m_groupUuid)
                                                                        : FixtureGroup();
    for (const FixtureInstance &fixture : m_patch->fixtures()) {
        // Passing the list as parent appends the item and gives the list ownership, so clear()
        // later deletes it.
        auto *item = new QListWidgetItem(fixture.displayName(), m_fixtureList);
        item->setData(UuidRole, fixture.uuid);
        // ItemIsUserCheckable is left out: the check state is still drawn, but a click selects the
        // row and does not change the mark.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setCheckState(group.containsFixture(fixture.uuid) ? Qt::Checked : Qt::Unchecked);
    }
}

// No live check: the name and colour are read on Save.
void GroupEditorWindow::onNameChanged(const QString &)
{
}

void GroupEditorWindow::onColorChanged(const QString &)
{
}

} // namespace Orvalis::Light
