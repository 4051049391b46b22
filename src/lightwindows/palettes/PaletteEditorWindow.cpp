/*
 * Edits a palette through a form backed by a working copy, m_palette. refresh() copies the working
 * copy into the widgets and updatePaletteFromForm() reads them back when a field reports a change;
 * m_updating keeps the first from setting off the second. Apply hands the copy to the manager,
 * load and Revert replace it with the manager's palette, and the programmer buttons rebuild or
 * extend its entries. The constructor takes patch and programmer from LightController, but the
 * manager starts out null and has to be set before loading, applying, reverting or taking from the
 * programmer can work.
 */
#include "lightwindows/palettes/PaletteEditorWindow.h"

#include "base/Logging.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/ProgrammerEntry.h"
#include "light/render/LightController.h"
#include "lightwindows/common/LightTableKeyboardEditController.h"
#include "lightwindows/common/LightWindowText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QUuid>
#include <QVBoxLayout>

namespace Orvalis::Light {

namespace {

// Last row of the type combo. Rows run from 0 to this value, so Custom has to stay the highest
// type value for the combo to offer each type.
constexpr int LastPaletteType = int(LightPaletteType::Custom);

// The entries code has a helper with the same "QWidget" name and compares the source combo's text
// with its own text("Group"). Changing the name in one place alone could break that match.
QString text(const char *source)
{
    return lightWindowText("QWidget", source);
}

// Buttons start without a caption, which retranslateUi() supplies. The object name is also what
// logButton() writes when the button is clicked.
QPushButton *newButton(QWidget *parent, const char *objectName)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

// The ones of `previous` still checked, in their order, then the newly
// checked ones in form order: an unchanged form stores the list unchanged.
template<typename T>
QList<T> keepOrder(const QList<T> &previous, const QList<T> &checked)
{
    // With previous {7, 3, 5} and checked {3, 5, 9}, the first loop drops 7 and keeps {3, 5}, and
    // the second adds 9. Repeated values are stored once.
    QList<T> result;
    for (const T &value : previous) {
        if (checked.contains(value) && !result.contains(value))
            result.append(value);
    }
    for (const T &value : checked) {
        if (!result.contains(value))
            result.append(value);
    }
    return result;
}

} // namespace

PaletteEditorWindow::PaletteEditorWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    // The order matters: retranslateUi() and refresh() use the widgets made here, and m_patch must
    // be set before refresh() for the first fill to offer the patch's fixtures and groups.
    buildUi();
    LightController *controller = LightController::instance();
    m_patch = controller->patch();
    m_programmer = controller->programmer();
    retranslateUi();
    refresh();
    // Room for the entries table beside the forms above it.
    resize(960, 720);
    qCDebug(lcLight) << "PaletteEditor opened";
}

PaletteEditorWindow::~PaletteEditorWindow()
{
    // Closing a window with a field in focus makes the field finish its
    // edit: nothing may reach this half-destroyed editor.
    const QList<QObject *> children = findChildren<QObject *>();
    for (QObject *child : children)
        disconnect(child, nullptr, this, nullptr);
}

void PaletteEditorWindow::setPaletteManager(LightPaletteManager *manager)
{
    // No refresh is needed: nothing the form shows is read from the manager. Setting it does not
    // load a palette either.
    m_paletteManager = manager;
}

void PaletteEditorWindow::setPatch(LightPatch *patch)
{
    // The fixture, group, type and parameter choices come from the patch, as do the resolved table
    // columns, so the form is filled again. Edits already taken into the working copy survive; a
    // null patch leaves the choices empty apart from what the palette itself names.
    m_patch = patch;
    refresh();
}

void PaletteEditorWindow::setProgrammer(LightProgrammer *programmer)
{
    // Read only when a programmer button is pressed, so there is nothing to redraw here.
    m_programmer = programmer;
}

void PaletteEditorWindow::loadPalette(const QString &uuid)
{
    loadPaletteFromManager(uuid);
}

QString PaletteEditorWindow::paletteUuid() const
{
    return m_palette.uuid;
}

QList<LightPaletteEntry> PaletteEditorWindow::entriesForType(const QList<LightPaletteEntry> &entries,
                                                             LightPaletteType type)
{
    QList<LightPaletteEntry> kept;
    for (const LightPaletteEntry &entry : entries) {
        if (LightPalette::typeAcceptsParameter(type, entry.parameterType))
            kept.append(entry);
    }
    return kept;
}

void PaletteEditorWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void PaletteEditorWindow::logButton(const QString &objectName)
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << objectName;
}

// Creates the widgets from top to bottom and connects their signals at the end. It is meant to run
// once, from the constructor, before anything else touches a widget member.
void PaletteEditorWindow::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto *general = new QGroupBox(text("General"), this);
    auto *form = new QFormLayout(general);
    m_uuidLabel = new QLabel(general);
    m_uuidLabel->setObjectName(QStringLiteral("paletteEditorUuid"));
    // QLabel's default format guesses, and could take a uuid containing tags for rich text.
    m_uuidLabel->setTextFormat(Qt::PlainText);
    m_uuidLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_nameEdit = new QLineEdit(general);
    m_nameEdit->setObjectName(QStringLiteral("paletteEditorName"));
    m_typeCombo = new QComboBox(general);
    m_typeCombo->setObjectName(QStringLiteral("paletteEditorType"));
    // Rows go in by ascending type value, because refresh() picks the row by that value and
    // updatePaletteFromForm() casts the row index back to the type.
    for (int type = 0; type <= LastPaletteType; ++type)
        m_typeCombo->addItem(LightPalette::typeName(LightPaletteType(type)), type);
    m_scopeCombo = new QComboBox(general);
    m_scopeCombo->setObjectName(QStringLiteral("paletteEditorScope"));
    // Scopes are matched by item data, not by row, so their order is free except that row 0 is
    // what refresh() falls back to.
    m_scopeCombo->addItem(text("Global"), int(LightPaletteScope::Global));
    m_scopeCombo->addItem(text("Fixtures"), int(LightPaletteScope::FixtureIds));
    m_scopeCombo->addItem(text("Fixture Type"), int(LightPaletteScope::FixtureType));
    m_colorEdit = new QLineEdit(general);
    m_colorEdit->setObjectName(QStringLiteral("paletteEditorColor"));
    m_colorEdit->setPlaceholderText(text("#AARRGGBB"));
    m_notesEdit = new QLineEdit(general);
    m_notesEdit->setObjectName(QStringLiteral("paletteEditorNotes"));
    form->addRow(text("UUID"), m_uuidLabel);
    form->addRow(text("Name"), m_nameEdit);
    form->addRow(text("Type"), m_typeCombo);
    form->addRow(text("Scope"), m_scopeCombo);
    form->addRow(text("Color"), m_colorEdit);
    form->addRow(text("Notes"), m_notesEdit);
    layout->addWidget(general);

    m_scopeBox = new QGroupBox(text("Scope Configuration"), this);
    m_scopeBox->setObjectName(QStringLiteral("paletteEditorScopeBox"));
    auto *scopeLayout = new QVBoxLayout(m_scopeBox);
    m_fixturesPanel = new QWidget(m_scopeBox);
    auto *fixturesLayout = new QVBoxLayout(m_fixturesPanel);
    fixturesLayout->setContentsMargins(0, 0, 0, 0);
    fixturesLayout->addWidget(new QLabel(text("Select fixtures:"), m_fixturesPanel));
    m_fixtureList = new QListWidget(m_fixturesPanel);
    m_fixtureList->setObjectName(QStringLiteral("paletteEditorFixtures"));
    // Fixtures are chosen by their check boxes; a selection beside them would mean nothing.
    m_fixtureList->setSelectionMode(QAbstractItemView::NoSelection);
    fixturesLayout->addWidget(m_fixtureList);
    m_fixtureTypePanel = new QWidget(m_scopeBox);
    auto *typeLayout = new QVBoxLayout(m_fixtureTypePanel);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    typeLayout->addWidget(new QLabel(text("Fixture type:"), m_fixtureTypePanel));
    m_fixtureTypeCombo = new QComboBox(m_fixtureTypePanel);
    m_fixtureTypeCombo->setObjectName(QStringLiteral("paletteEditorFixtureType"));
    typeLayout->addWidget(m_fixtureTypeCombo);
    scopeLayout->addWidget(m_fixturesPanel);
    scopeLayout->addWidget(m_fixtureTypePanel);
    layout->addWidget(m_scopeBox);

    m_customBox = new QGroupBox(text("Custom Parameters"), this);
    m_customBox->setObjectName(QStringLiteral("paletteEditorCustomBox"));
    // The layout installs itself on the box, and rebuildCustomParameterChecks() later reaches it
    // through layout().
    new QVBoxLayout(m_customBox);
    layout->addWidget(m_customBox);

    m_entriesTable = new QTableWidget(this);
    m_entriesTable->setObjectName(QStringLiteral("paletteEditorEntries"));
    // Count and label order must agree with the Column enum in the entries code, which addresses
    // cells by those numbers.
    m_entriesTable->setColumnCount(11);
    m_entriesTable->setHorizontalHeaderLabels({text("Fixture ID"), text("Fixture Name"), text("Parameter"),
                                               text("Value %"), text("DMX 8"), text("DMX 16"), text("Universe"),
                                               text("Coarse"), text("Fine"), text("Active"), text("Source")});
    configureBatchEditTable(m_entriesTable, QAbstractItemView::SelectItems);
    m_entriesTable->verticalHeader()->hide();
    QHeaderView *header = m_entriesTable->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    // The first callback writes a value for one cell into the working copy and says whether it was
    // taken; the second tells which cells accept one. Both go by the model index, whose row is
    // also the entry's position in the palette.
    installLightTableKeyboardEditController(
        m_entriesTable,
        [this](const QModelIndex &index, const QVariant &value) { return applyBatchValue(index, value); },
        [this](const QModelIndex &index) { return isBatchEditableCell(index); });
    // The stretch factor of 1 gives the table the spare height when the window grows.
    layout->addWidget(m_entriesTable, 1);

    auto *addBox = new QGroupBox(text("Add Entry"), this);
    auto *addForm = new QFormLayout(addBox);
    m_sourceCombo = new QComboBox(addBox);
    m_sourceCombo->setObjectName(QStringLiteral("paletteEditorEntrySource"));
    // These rows carry no data: the entries code tells a group from a fixture by the text shown.
    m_sourceCombo->addItem(text("Fixture"));
    m_sourceCombo->addItem(text("Group"));
    m_fixtureCombo = new QComboBox(addBox);
    m_fixtureCombo->setObjectName(QStringLiteral("paletteEditorEntryFixture"));
    m_groupCombo = new QComboBox(addBox);
    m_groupCombo->setObjectName(QStringLiteral("paletteEditorEntryGroup"));
    m_parameterCombo = new QComboBox(addBox);
    m_parameterCombo->setObjectName(QStringLiteral("paletteEditorEntryParameter"));
    m_parameterCombo->setEditable(false);
    m_valueSpin = new QSpinBox(addBox);
    m_valueSpin->setObjectName(QStringLiteral("paletteEditorEntryValue"));
    // Whole percents; addEntryFromForm() divides by 100 to get the stored 0 to 1 value.
    m_valueSpin->setRange(0, 100);
    m_valueSpin->setSuffix(QStringLiteral(" %"));
    m_valueSpin->setValue(0);
    addForm->addRow(text("Source"), m_sourceCombo);
    addForm->addRow(text("Fixture"), m_fixtureCombo);
    addForm->addRow(text("Group"), m_groupCombo);
    addForm->addRow(text("Parameter"), m_parameterCombo);
    addForm->addRow(text("Value"), m_valueSpin);
    layout->addWidget(addBox);

    // Made without a parent; addLayout() below hands it to the window's layout.
    auto *buttons = new QHBoxLayout;
    m_addEntryButton = newButton(this, "btnPaletteEditorAddEntry");
    m_removeEntryButton = newButton(this, "btnPaletteEditorRemoveSelected");
    m_clearButton = newButton(this, "btnPaletteEditorClear");
    m_loadButton = newButton(this, "btnPaletteEditorLoadFromProgrammer");
    m_mergeButton = newButton(this, "btnPaletteEditorMergeFromProgrammer");
    m_replaceButton = newButton(this, "btnPaletteEditorReplaceFromProgrammer");
    m_applyButton = newButton(this, "btnPaletteEditorApply");
    m_revertButton = newButton(this, "btnPaletteEditorRevert");
    m_closeButton = newButton(this, "btnPaletteEditorClose");
    for (QPushButton *button : {m_addEntryButton, m_removeEntryButton, m_clearButton})
        buttons->addWidget(button);
    buttons->addStretch();
    for (QPushButton *button :
         {m_loadButton, m_mergeButton, m_replaceButton, m_applyButton, m_revertButton, m_closeButton})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // Connecting comes after the widgets are built and the fixed combo rows are added. Earlier,
    // adding the first type would already have called updatePaletteFromForm(), which uses widgets
    // that did not exist yet.
    for (QLineEdit *edit : {m_nameEdit, m_colorEdit, m_notesEdit})
        connect(edit, &QLineEdit::editingFinished, this, [this] { updatePaletteFromForm(); });
    // While refresh() sets the row, the update returns at once, but the custom box still follows
    // the new type. The scope combo below works the same way.
    connect(m_typeCombo, &QComboBox::currentTextChanged, this, [this] {
        updatePaletteFromForm();
        updateCustomBoxVisibility();
    });
    connect(m_scopeCombo, &QComboBox::currentIndexChanged, this, [this] {
        updatePaletteFromForm();
        updateScopeVisibility();
    });
    connect(m_fixtureTypeCombo, &QComboBox::currentIndexChanged, this, [this] { updatePaletteFromForm(); });
    // itemChanged also reports a changed check mark, which is the edit that matters here.
    connect(m_fixtureList, &QListWidget::itemChanged, this, [this] { updatePaletteFromForm(); });
    // refreshParameterChoices() does not look at m_updating, so it also runs while refresh() fills
    // these combos. It changes just the parameter combo, so the working copy is not affected.
    for (QComboBox *combo : {m_sourceCombo, m_fixtureCombo, m_groupCombo})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { refreshParameterChoices(); });
    connect(m_entriesTable, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *item) { onEntryItemChanged(item); });

    // Button and handler are captured by value because the parameters of this lambda are gone by
    // the time a click arrives. The press is logged before the handler runs.
    const auto onClick = [this](QPushButton *button, auto handler) {
        connect(button, &QPushButton::clicked, this, [this, button, handler] {
            logButton(button->objectName());
            handler();
        });
    };
    onClick(m_addEntryButton, [this] { addEntryFromForm(); });
    onClick(m_removeEntryButton, [this] { removeSelectedEntries(); });
    onClick(m_clearButton, [this] { clearEntries(); });
    // Load and Replace share one path: false rebuilds the entries from the programmer, true merges
    // into the ones present.
    onClick(m_loadButton, [this] { takeFromProgrammer(false); });
    onClick(m_mergeButton, [this] { takeFromProgrammer(true); });
    onClick(m_replaceButton, [this] { takeFromProgrammer(false); });
    onClick(m_applyButton, [this] { applyChanges(); });
    onClick(m_revertButton, [this] { revertChanges(); });
    onClick(m_closeButton, [this] { close(); });
}

void PaletteEditorWindow::retranslateUi()
{
    setWindowTitle(text("Palette Editor"));
    // The captions are looked up again on each run, so a language change reaches the buttons
    // through changeEvent().
    const QList<QPair<QPushButton *, const char *>> buttons{
        {m_addEntryButton, "Add Entry"},
        {m_removeEntryButton, "Remove Entry"},
        {m_clearButton, "Clear Palette"},
        {m_loadButton, "Load From Programmer"},
        {m_mergeButton, "Merge From Programmer"},
        {m_replaceButton, "Replace From Programmer"},
        {m_applyButton, "Apply"},
        {m_revertButton, "Revert"},
        {m_closeButton, "Close"},
    };
    for (const auto &[button, source] : buttons) {
        if (button)
            button->setText(text(source));
    }
}

void PaletteEditorWindow::refresh()
{
    // Without this flag, setting the type row would call updatePaletteFromForm() while the colour
    // and notes fields still show the previous palette, and those old values would overwrite the
    // new ones in m_palette.
    m_updating = true;
    const int type = int(m_palette.type);
    const int scope = int(m_palette.scope);

    m_uuidLabel->setText(m_palette.uuid.isEmpty() ? text("(new)") : m_palette.uuid);
    m_nameEdit->setText(m_palette.name);
    // Unknown type values read as Custom, as their name does.
    m_typeCombo->setCurrentIndex(type >= 0 && type <= LastPaletteType ? type : LastPaletteType);
    // A scope value with no row shows as Global, while the working copy keeps its own value until
    // the form is next read.
    const int scopeIndex = m_scopeCombo->findData(scope);
    m_scopeCombo->setCurrentIndex(scopeIndex >= 0 ? scopeIndex : 0);
    // Written with alpha first, so opaque red becomes "#ffff0000", a form QColor::fromString()
    // reads back to the same colour. An invalid colour shows as an empty field.
    m_colorEdit->setText(m_palette.color.isValid() ? m_palette.color.name(QColor::HexArgb) : QString());
    m_notesEdit->setText(m_palette.notes);

    m_fixtureCombo->clear();
    m_groupCombo->clear();
    if (m_patch) {
        for (const FixtureInstance &fixture : m_patch->fixtures())
            m_fixtureCombo->addItem(fixture.displayName(), fixture.uuid);
        // A group without a name is listed by its uuid, so its row is not blank.
        for (const FixtureGroup &group : m_patch->groupManager()->groups())
            m_groupCombo->addItem(group.name.isEmpty() ? group.uuid : group.name, group.uuid);
    }

    // These three rebuild their choices from both the patch and the working copy, so values the
    // patch no longer offers still appear and are not lost when the form is read back.
    refreshFixtureTypeChoices();
    refreshFixtureList();
    rebuildCustomParameterChecks();
    updateScopeVisibility();
    updateCustomBoxVisibility();

    refreshEntriesTable();
    // Comes after the fixture and group combos are filled, because their current rows decide which
    // names are offered.
    refreshParameterChoices();
    // The flag is a plain bool, not a counter. A return added above this line would leave the form
    // ignoring edits from then on.
    m_updating = false;
}

void PaletteEditorWindow::updatePaletteFromForm()
{
    // Past this check the whole form is read, whichever field reported. Entries are not part of
    // it: table edits and the Add Entry form write to m_palette.entries directly.
    if (m_updating)
        return;
    m_palette.name = m_nameEdit->text().trimmed();
    // With no row chosen the type keeps its value, whereas the scope below falls back to 0.
    if (m_typeCombo->currentIndex() >= 0)
        m_palette.type = LightPaletteType(m_typeCombo->currentIndex());
    m_palette.scope = LightPaletteScope(m_scopeCombo->currentIndex() >= 0 ? m_scopeCombo->currentData().toInt() : 0);
    // Text that is not a colour gives an invalid QColor, which the next refresh() shows as an
    // empty field.
    m_palette.color = QColor::fromString(m_colorEdit->text().trimmed());
    m_palette.notes = m_notesEdit->text();

    // refreshFixtureList() also lists numbers that are not in the patch, so collecting the checked
    // rows does not drop them. keepOrder() then restores the stored order, which may differ from
    // the order of the rows.
    QList<int> fixtureIds;
    for (int i = 0; i < m_fixtureList->count(); ++i) {
        const QListWidgetItem *item = m_fixtureList->item(i);
        if (item->checkState() == Qt::Checked)
            fixtureIds.append(item->data(Qt::UserRole).toInt());
    }
    m_palette.fixtureIds = keepOrder(m_palette.fixtureIds, fixtureIds);

    m_palette.fixtureTypeId =
        m_fixtureTypeCombo->currentIndex() >= 0 ? m_fixtureTypeCombo->currentData().toString() : QString();

    QStringList custom;
    for (int i = 0; i < m_customParameterChecks.size(); ++i) {
        if (m_customParameterChecks.at(i)->isChecked())
            custom.append(m_customParameterNames.value(i));
    }
    m_palette.customParameters = keepOrder<QString>(m_palette.customParameters, custom);
    // Moves on each reading of the form, whether or not a value changed.
    m_palette.updatedAt = QDateTime::currentDateTime();
}

void PaletteEditorWindow::updateScopeVisibility()
{
    if (m_scopeCombo->currentIndex() < 0) {
        m_fixturesPanel->setVisible(false);
        m_fixtureTypePanel->setVisible(false);
        m_scopeBox->setVisible(false);
        return;
    }
    const int scope = m_scopeCombo->currentData().toInt();
    m_fixturesPanel->setVisible(scope == int(LightPaletteScope::FixtureIds));
    m_fixtureTypePanel->setVisible(scope == int(LightPaletteScope::FixtureType));
    // For Global both panels are hidden, so the box around them would be an empty frame.
    m_scopeBox->setVisible(scope != int(LightPaletteScope::Global));
}

void PaletteEditorWindow::updateCustomBoxVisibility()
{
    // The row index can be compared with the enum because rows were added by type value.
    m_customBox->setVisible(m_typeCombo->currentIndex() == int(LightPaletteType::Custom));
}

void PaletteEditorWindow::setPalette(const LightPalette &palette)
{
    // Replaces the whole working copy without asking, so changes not yet applied are gone after
    // this.
    m_palette = palette;
    qCDebug(lcLight) << "[PaletteEditorWindow] load palette" << m_palette.uuid;
    refresh();
}

void PaletteEditorWindow::loadPaletteFromManager(const QString &uuid)
{
    if (!m_paletteManager) {
        qWarning("[PaletteEditorWindow] cannot load palette: manager is null");
        return;
    }
    // Only the blank test trims; the manager is asked for the uuid as it was given.
    if (uuid.trimmed().isEmpty()) {
        qWarning("[PaletteEditorWindow] cannot load palette: uuid is empty");
        return;
    }
    setPalette(m_paletteManager->palette(uuid));
}

void PaletteEditorWindow::applyChanges()
{
    // Text fields report on editingFinished. Reading the form here also picks up text from a field
    // that has not reported yet.
    updatePaletteFromForm();
    if (!m_paletteManager) {
        qWarning("[PaletteEditorWindow] cannot apply palette changes: manager is null");
        return;
    }
    // A new palette gets its uuid at its first Apply and keeps it, so a second Apply updates the
    // same palette and Revert can find it. New and existing palettes both go through
    // updatePalette().
    if (m_palette.uuid.isEmpty()) {
        m_palette.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The form stays as it is; only the label learns the new uuid.
        m_uuidLabel->setText(m_palette.uuid);
    }
    qCDebug(lcLight) << "[PaletteEditorWindow] apply palette changes" << m_palette.uuid;
    m_paletteManager->updatePalette(m_palette);
    qCDebug(lcLight) << "Palette saved" << m_palette.uuid;
}

void PaletteEditorWindow::revertChanges()
{
    // Without a uuid there is no stored palette to return to, so the form stays as it is.
    if (!m_paletteManager || m_palette.uuid.isEmpty())
        return;
    setPalette(m_paletteManager->palette(m_palette.uuid));
}

void PaletteEditorWindow::takeFromProgrammer(bool merge)
{
    if (!m_programmer || !m_paletteManager)
        return;
    // The name and type below must be the ones now in the form: the type decides which programmer
    // entries are accepted.
    updatePaletteFromForm();

    // Merging needs a palette that has a uuid. Without one, the entries are rebuilt from the
    // programmer even when merge is true.
    if (merge && !m_palette.uuid.isEmpty()) {
        LightPalette merged = m_palette;
        for (const ProgrammerEntry &source : m_programmer->entries()) {
            // Inactive programmer entries are left out, as are those the palette's type does not
            // accept.
            if (!source.active || !LightPalette::typeAcceptsParameter(merged.type, source.parameterType))
                continue;
            LightPaletteEntry entry;
            entry.fixtureUuid = source.fixtureUuid;
            entry.fixtureName = source.fixtureName;
            entry.parameterName = source.parameterName;
            entry.parameterType = source.parameterType;
            entry.normalizedValue = source.normalizedValue;
            // 0 means not known yet: when refresh() redraws the table, setEntryRow() fills in the
            // patch's number for the fixture.
            entry.fixtureId = 0;
            entry.active = true;
            entry.source = QStringLiteral("Programmer");
            entry.updatedAt = QDateTime::currentDateTime();
            merged.addEntry(entry);
        }
        m_palette = merged;
    } else {
        // The manager is given just the name, type and programmer, so the rest of the form's
        // fields are carried over by hand below. A field added to the form has to be copied here
        // too, or a load would lose it.
        LightPalette taken = m_paletteManager->createFromProgrammer(m_palette.name, m_palette.type, m_programmer);
        // An existing palette keeps its identity, so a later Apply updates it. Otherwise the uuid
        // is whatever the manager's palette came with.
        if (!m_palette.uuid.isEmpty())
            taken.uuid = m_palette.uuid;
        taken.scope = m_palette.scope;
        taken.fixtureIds = m_palette.fixtureIds;
        taken.fixtureTypeId = m_palette.fixtureTypeId;
        taken.customParameters = m_palette.customParameters;
        taken.color = m_palette.color;
        taken.notes = m_palette.notes;
        m_palette = taken;
    }
    refresh();
}

} // namespace Orvalis::Light
