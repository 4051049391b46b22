// The "Ajout" tab: single fixtures, series and generic dimmers.

#include "lightwindows/patch/LightPatchWindow.h"

#include "base/Logging.h"
#include "core/WindowDialogs.h"
#include "light/model/BulkPatch.h"
#include "light/model/LightPatch.h"
#include "light/model/PatchCreation.h"
#include "light/render/LightController.h"
#include "lightwindows/patch/FixtureSearchModel.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace Orvalis::Light {

namespace {

// Builds the tab that adds fixtures to the patch and carries out its actions. Each way of adding
// reads the widgets into a plain form, turns that into a fixture or a bulk request, and hands it
// to the patch between holdRefresh and releaseRefresh. The type to patch comes from
// selectedLibraryRow and the search model, while its mode is the mode box's index. A series goes
// through preview and then apply; both build their request from the current fields, and the Apply
// button's state is what links them. buildAddPanel has to run before the other handlers, which use
// its widgets mostly without null checks.
QSpinBox *spinBox(QWidget *parent, const char *objectName, int minimum, int maximum, int value)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(objectName));
    // The range has to be set before the value. A new QSpinBox covers 0 to 99, so in the other
    // order a start address of 200, as addDimmer may pass, would be cut to 99.
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

// The first entry carries no item data, so currentData().toString() gives an empty string for it,
// and the forms take that as no group. Entries added later must carry the group's uuid as their
// data, as addDimmer does. Only the "no group" entry is made here.
QComboBox *groupPicker(QWidget *parent, const char *objectName, const QString &noGroup)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(objectName));
    box->addItem(noGroup);
    return box;
}

// Why the definition and mode chosen cannot be patched; empty when they can.
QString choiceProblem(const FixtureDefinition &definition, int modeIndex)
{
    // Checked before the mode, so that a bad definition is reported as such and not as a wrong
    // mode choice.
    if (!definition.isValid())
        return LightPatchWindow::tr("Definition invalide.");
    // An empty mode box has index -1 and is refused here. With three modes, 0 to 2 pass and 3 does
    // not. The index goes straight into the form, so the mode box has to list the modes in the
    // order of definition.modes.
    if (modeIndex < 0 || modeIndex >= definition.modes.size())
        return LightPatchWindow::tr("Selectionnez un mode valide.");
    return {};
}

// Texts of the patch (fixture names among them) in a warning box.
void warn(QWidget *parent, const QString &title, const QString &text)
{
    WindowDialog box;
    box.icon = QMessageBox::Warning;
    box.title = title;
    box.text = text;
    box.buttons = QMessageBox::Ok;
    // Plain text keeps Qt from reading a fixture name such as "<b>Spot</b>" as markup, so it
    // appears exactly as it was typed.
    box.textFormat = Qt::PlainText;
    WindowDialogs::ask(parent, box);
}

} // namespace

// Creates the tab's widgets, stores the ones used later in members, and connects them last, when
// their start values are set. m_tabs must exist already. The definition and mode boxes are left
// empty and the group boxes hold only their first entry; filling them is not done here. Parents
// own all the widgets, so nothing has to be deleted by hand.
void LightPatchWindow::buildAddPanel()
{
    auto *page = new QWidget(m_tabs);
    auto *pageLayout = new QVBoxLayout(page);
    auto *splitter = new QSplitter(Qt::Vertical, page);
    splitter->setObjectName(QStringLiteral("lightPatchAddSplitter"));
    pageLayout->addWidget(splitter);

    auto *upper = new QWidget(splitter);
    auto *layout = new QVBoxLayout(upper);

    // One fixture.
    auto *box = new QGroupBox(tr("Parametres de patch"), upper);
    auto *grid = new QGridLayout(box);
    m_definitionCombo = new QComboBox(box);
    m_definitionCombo->setObjectName(QStringLiteral("lightPatchDefinitionCombo"));
    m_modeCombo = new QComboBox(box);
    m_modeCombo->setObjectName(QStringLiteral("lightPatchModeCombo"));
    m_universeBox = spinBox(box, "lightPatchUniverseBox", 1, 999, 1);
    m_addressBox = spinBox(box, "lightPatchAddressBox", 1, 512, 1);
    m_instanceNameField = new QLineEdit(box);
    m_instanceNameField->setObjectName(QStringLiteral("lightPatchInstanceName"));
    m_instanceNameField->setPlaceholderText(tr("Nom de l'instance"));
    m_groupCombo = groupPicker(box, "lightPatchGroupCombo", tr("Aucun groupe"));
    // Zero is the minimum, which is where a spin box shows its special text, so "Auto" stands for
    // the value 0. The box serves the series as well: seriesFormFromTab reads it too.
    m_startUserNumberBox = spinBox(box, "lightPatchStartUserNumber", 0, 9999, 0);
    m_startUserNumberBox->setSpecialValueText(tr("Auto"));
    grid->addWidget(new QLabel(tr("Projecteur"), box), 0, 0);
    grid->addWidget(m_definitionCombo, 0, 1);
    grid->addWidget(new QLabel(tr("Mode"), box), 0, 2);
    grid->addWidget(m_modeCombo, 0, 3);
    grid->addWidget(new QLabel(tr("Univers"), box), 1, 0);
    grid->addWidget(m_universeBox, 1, 1);
    grid->addWidget(new QLabel(tr("Adresse DMX"), box), 1, 2);
    grid->addWidget(m_addressBox, 1, 3);
    grid->addWidget(new QLabel(tr("Nom"), box), 2, 0);
    grid->addWidget(m_instanceNameField, 2, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Group"), box), 3, 0);
    grid->addWidget(m_groupCombo, 3, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Fixture ID Start"), box), 4, 0);
    grid->addWidget(m_startUserNumberBox, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addWidget(box);

    // A series.
    auto *series = new QGroupBox(tr("Patch multiple (Quantity > 1)"), upper);
    auto *seriesGrid = new QGridLayout(series);
    m_quantityBox = spinBox(series, "lightPatchQuantity", 1, 100, 1);
    m_startUniverseBox = spinBox(series, "lightPatchStartUniverse", 1, 999, 1);
    m_startAddressBox = spinBox(series, "lightPatchStartAddress", 1, 512, 1);
    // Used only when the automatic spacing is off. The box keeps its number while disabled, so
    // switching the automatic spacing on and off brings the typed value back.
    m_spacingBox = spinBox(series, "lightPatchSpacing", 0, 512, 0);
    m_autoSpacingBox = new QCheckBox(tr("Espacement automatique (footprint)"), series);
    m_autoSpacingBox->setObjectName(QStringLiteral("lightPatchAutoSpacing"));
    m_autoSpacingBox->setChecked(true);
    // Set by hand because the check box was ticked before its toggled signal is connected further
    // down; without this line the box would start out editable beside a ticked automatic spacing.
    m_spacingBox->setDisabled(true);
    m_baseNameField = new QLineEdit(series);
    m_baseNameField->setObjectName(QStringLiteral("lightPatchBaseName"));
    m_baseNameField->setPlaceholderText(tr("Laisser vide pour utiliser le nom du projecteur"));
    m_seriesGroupCombo = groupPicker(series, "lightPatchSeriesGroupCombo", tr("Aucun groupe"));
    seriesGrid->addWidget(new QLabel(tr("Quantite"), series), 0, 0);
    seriesGrid->addWidget(m_quantityBox, 0, 1);
    seriesGrid->addWidget(new QLabel(tr("Univers de depart"), series), 0, 2);
    seriesGrid->addWidget(m_startUniverseBox, 0, 3);
    seriesGrid->addWidget(new QLabel(tr("Adresse de depart"), series), 1, 0);
    seriesGrid->addWidget(m_startAddressBox, 1, 1);
    seriesGrid->addWidget(new QLabel(tr("Espacement"), series), 1, 2);
    seriesGrid->addWidget(m_spacingBox, 1, 3);
    seriesGrid->addWidget(m_autoSpacingBox, 2, 0, 1, 4);
    seriesGrid->addWidget(new QLabel(tr("Nom de base"), series), 3, 0);
    seriesGrid->addWidget(m_baseNameField, 3, 1, 1, 3);
    seriesGrid->addWidget(new QLabel(tr("Group"), series), 4, 0);
    seriesGrid->addWidget(m_seriesGroupCombo, 4, 1, 1, 3);
    seriesGrid->setColumnStretch(1, 1);
    seriesGrid->setColumnStretch(3, 1);
    layout->addWidget(series);

    // Made without a parent; addLayout below hands it to the upper half's layout, which then owns
    // it.
    auto *buttons = new QHBoxLayout;
    const auto button = [upper](const QString &text, const char *objectName) {
        auto *pushButton = new QPushButton(text, upper);
        pushButton->setObjectName(QLatin1String(objectName));
        return pushButton;
    };
    m_addFixtureButton = button(tr("Patch (Qty=1)"), "btnLightPatchAddFixture");
    m_addDimmerButton = button(tr("Add Dimmer"), "btnLightPatchAddDimmer");
    m_removeFixtureButton = button(tr("Supprimer"), "btnLightPatchDeleteFixture");
    m_addDeleteSelectedButton = button(tr("Delete Selected"), "btnPatchSheetDeleteSelected");
    m_validateButton = button(tr("Verifier les conflits"), "btnLightPatchValidatePatch");
    m_previewButton = button(tr("Preview"), "btnLightPatchPreview");
    m_applyButton = button(tr("Appliquer"), "btnLightPatchApply");
    // Apply starts disabled. A valid preview enables it, while an invalid preview or a successful
    // apply disables it again.
    m_applyButton->setEnabled(false);
    buttons->addWidget(m_addFixtureButton);
    buttons->addWidget(m_addDimmerButton);
    buttons->addWidget(m_removeFixtureButton);
    buttons->addWidget(m_addDeleteSelectedButton);
    buttons->addWidget(m_validateButton);
    buttons->addStretch();
    buttons->addWidget(m_previewButton);
    buttons->addWidget(m_applyButton);
    layout->addLayout(buttons);
    layout->addStretch();

    auto *lower = new QWidget(splitter);
    auto *lowerLayout = new QVBoxLayout(lower);
    // The eight columns are addressed by position in onPreviewClicked, with the conflict text in
    // column 7. A column added or moved here has to change there too, in both the headers and the
    // cells.
    m_previewTable = new QTableWidget(0, 8, lower);
    m_previewTable->setObjectName(QStringLiteral("lightPatchPreviewTable"));
    m_previewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_previewTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_previewTable->setHorizontalHeaderLabels({tr("Fixture ID"), tr("Nom"), tr("Univers"), tr("Adresse"), tr("End"),
                                               tr("Footprint"), tr("Group"), tr("Conflict")});
    m_previewText = new QTextEdit(lower);
    m_previewText->setObjectName(QStringLiteral("lightPatchPreviewText"));
    m_previewText->setReadOnly(true);
    m_previewText->setMaximumHeight(60);
    lowerLayout->addWidget(m_previewTable);
    lowerLayout->addWidget(m_previewText);

    // addWidget puts a widget at the end, even one already in the splitter, so these two calls fix
    // the order: the forms above, the preview below.
    splitter->addWidget(upper);
    splitter->addWidget(lower);
    // The sizes act as weights once the splitter has its real height: 400 to 200 gives the forms
    // about two thirds, so about 600 of 900 pixels, as far as minimum sizes allow.
    splitter->setSizes({400, 200});
    m_tabs->addTab(page, tr("Ajout"));

    connect(m_definitionCombo, &QComboBox::currentIndexChanged, this, &LightPatchWindow::onDefinitionComboChanged);
    // The toggled state is passed on unchanged as the disabled state: ticked gives
    // setDisabled(true), unticked makes the spacing editable.
    connect(m_autoSpacingBox, &QCheckBox::toggled, m_spacingBox, &QSpinBox::setDisabled);
    connect(m_quantityBox, &QSpinBox::valueChanged, this, &LightPatchWindow::onQuantityChanged);
    connect(m_addFixtureButton, &QPushButton::clicked, this, &LightPatchWindow::addFixture);
    connect(m_addDimmerButton, &QPushButton::clicked, this, &LightPatchWindow::addDimmer);
    connect(m_removeFixtureButton, &QPushButton::clicked, this, &LightPatchWindow::removeSelectedFixture);
    connect(m_addDeleteSelectedButton, &QPushButton::clicked, this, &LightPatchWindow::onDeleteSelectedClicked);
    connect(m_validateButton, &QPushButton::clicked, this, &LightPatchWindow::validateAndRefresh);
    connect(m_previewButton, &QPushButton::clicked, this, &LightPatchWindow::onPreviewClicked);
    connect(m_applyButton, &QPushButton::clicked, this, &LightPatchWindow::onApplyClicked);
}

// Patches one fixture from the upper box. Each check that fails shows a warning and returns before
// the patch is touched. On success this method clears only the name field and leaves the universe,
// address, mode and group as they were.
void LightPatchWindow::addFixture()
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnLightPatchAddFixture";
    const QString title = tr("Patch Lumiere");
    const int row = selectedLibraryRow();
    if (row < 0 || !m_searchModel) {
        warn(this, title, tr("Selectionnez une definition de projecteur."));
        return;
    }
    if (m_universeBox->value() < 1 || m_addressBox->value() < 1) {
        warn(this, title, tr("Univers et adresse DMX doivent commencer a 1."));
        return;
    }
    // Held by value, so the checks, the form and the fixture all work from the same definition
    // even if the library's rows change in the meantime.
    const FixtureDefinition definition = m_searchModel->definitionAt(row);
    const int modeIndex = m_modeCombo->currentIndex();
    if (const QString problem = choiceProblem(definition, modeIndex); !problem.isEmpty()) {
        warn(this, title, problem);
        return;
    }

    SingleFixtureForm form;
    form.modeIndex = modeIndex;
    form.name = m_instanceNameField->text();
    form.universe = m_universeBox->value();
    form.address = m_addressBox->value();
    // Empty when the first entry is chosen, and the group step after the insert is then skipped.
    form.groupUuid = m_groupCombo->currentData().toString();
    // Zero means "Auto" and stays zero after the click. A typed number moves on by one, so 12
    // becomes 13 for the next fixture; 9999 stays, because the box clamps to its maximum.
    form.userNumber = m_startUserNumberBox->value();
    FixtureInstance fixture = singleFixture(definition, form);
    // The number advances also when the patch refuses the fixture.
    if (form.userNumber > 0)
        m_startUserNumberBox->setValue(form.userNumber + 1);

    qCDebug(lcLight) << "LightPatchWindow: Patch fixture requested" << fixture.name << definition.id
                     << fixture.modeName << fixture.universe << fixture.dmxAddress;
    // m_patch is a QPointer and turns null when the patch is destroyed. It has to be checked
    // before the free number is asked for below.
    if (!m_patch) {
        warn(this, title, tr("Impossible de patcher la fixture."));
        return;
    }
    // "Auto": the lowest number free (the patch refuses a fixture without).
    if (fixture.userNumber < 1)
        fixture.userNumber = m_patch->nextFreeUserNumber();
    // The sheet refills once, with the fixture already in its group.
    holdRefresh();
    const bool inserted = m_patch->insertFixture(fixture);
    // The group is joined only once the patch has accepted the fixture, so a refused one leaves no
    // uuid behind in a group.
    if (inserted && !form.groupUuid.isEmpty())
        m_patch->groupManager()->addFixtureToGroup(form.groupUuid, fixture.uuid);
    // Released before the result is looked at, so that both outcomes end the hold. A return
    // between hold and release would leave validateAndRefresh only noting that it is due, and the
    // sheet would stop refilling.
    releaseRefresh();
    if (!inserted) {
        warn(this, title, tr("Impossible de patcher la fixture."));
        return;
    }
    m_instanceNameField->clear();
}

// Asks for the values in a modal dialog and patches them as one series of the generic dimmer. It
// needs no library selection, since it supplies the definition itself. Cancelling leaves both the
// library and the patch unchanged.
void LightPatchWindow::addDimmer()
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnLightPatchAddDimmer";

    // The dialog lives on the stack and owns its fields, so their values have to be copied into
    // the form before this method returns.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("lightPatchDimmerDialog"));
    dialog.setWindowTitle(tr("Ajouter un dimmer"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *form = new QFormLayout;
    auto *quantity = spinBox(&dialog, "lightPatchDimmerQuantity", 1, 512, 1);
    auto *name = new QLineEdit(tr("Gradateur"), &dialog);
    name->setObjectName(QStringLiteral("lightPatchDimmerName"));
    auto *startUserNumber = spinBox(&dialog, "lightPatchDimmerStartUserNumber", 0, 9999, 0);
    startUserNumber->setSpecialValueText(tr("Auto"));
    // Universe and address start from the values in the tab's upper box, or from 1 if those boxes
    // have not been built. Changes made in the dialog are not written back.
    auto *universe = spinBox(&dialog, "lightPatchDimmerUniverse", 1, 999, m_universeBox ? m_universeBox->value() : 1);
    auto *address
        = spinBox(&dialog, "lightPatchDimmerStartAddress", 1, 512, m_addressBox ? m_addressBox->value() : 1);
    auto *spacing = spinBox(&dialog, "lightPatchDimmerSpacing", 0, 512, 1);
    auto *autoSpacing = new QCheckBox(tr("Espacement automatique (1 canal)"), &dialog);
    autoSpacing->setObjectName(QStringLiteral("lightPatchDimmerAutoSpacing"));
    autoSpacing->setChecked(true);
    // As in the series box: the spacing counts only without the automatic one.
    spacing->setDisabled(true);
    connect(autoSpacing, &QCheckBox::toggled, spacing, &QSpinBox::setDisabled);
    auto *group = groupPicker(&dialog, "lightPatchDimmerGroup", tr("Aucun groupe"));
    // The uuid goes in as item data because it identifies the group; the name is only what the
    // user sees. Without a patch the picker offers just the "no group" entry.
    if (m_patch) {
        for (const FixtureGroup &entry : m_patch->groupManager()->groups())
            group->addItem(entry.name, entry.uuid);
    }
    form->addRow(tr("Quantite"), quantity);
    form->addRow(tr("Nom"), name);
    form->addRow(tr("Fixture ID de depart"), startUserNumber);
    form->addRow(tr("Univers"), universe);
    form->addRow(tr("Adresse de depart"), address);
    form->addRow(tr("Espacement"), spacing);
    form->addRow(autoSpacing);
    form->addRow(tr("Group"), group);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // The patch is checked after the dialog closes, because exec runs an event loop in which the
    // patch may have been destroyed.
    if (WindowDialogs::exec(&dialog) != QDialog::Accepted || !m_patch)
        return;

    // The definition goes into the library before the fixtures are patched, because the patch
    // resolves definition ids through this library and the new dimmers have to find theirs.
    m_libraryManager.addOrReplaceDefinition(genericDimmerDefinition());
    // Brings the library table in line with the library, which may just have gained the dimmer
    // definition.
    refreshLibraryTable();

    DimmerForm values;
    values.quantity = quantity->value();
    values.name = name->text();
    values.startUserNumber = startUserNumber->value();
    values.universe = universe->value();
    values.startAddress = address->value();
    values.spacing = spacing->value();
    values.autoSpacing = autoSpacing->isChecked();
    values.groupUuid = group->currentData().toString();
    const BulkPatchRequest request = dimmerSeriesRequest(values, tr("Gradateur"));

    qCDebug(lcLight) << "[LightPatchWindow] Add Dimmer clicked";
    holdRefresh();
    // The series goes in with one call, so success or failure is reported for the request as a
    // whole.
    const BulkPatchResult result = m_patch->applyBulkPatch(request);
    // The refill comes before the count below is shown, since showMessages replaces the whole
    // message area and a later validation would overwrite it.
    releaseRefresh();
    if (!result.success) {
        warn(this, tr("Patch Lumiere"), result.errors.join(QLatin1Char('\n')));
        return;
    }
    // Only the debug log needs this loop. It reads each fixture back from the patch, so the log
    // gives the number and address it really has there, not the values typed in the dialog.
    for (const QString &uuid : result.createdFixtureUuids) {
        const FixtureInstance fixture = m_patch->fixture(uuid);
        qCDebug(lcLight) << "[LightPatch] generic dimmer added" << uuid << fixture.userNumber << fixture.universe
                         << fixture.dmxAddress;
    }
    showMessages({tr("%1 dimmers ajoutes.").arg(result.createdFixtureUuids.size())});
}

// Shared by the preview and the apply, so that both read the same fields in the same way. The
// first user number comes from the upper box; the name and the group are the series' own. The
// caller passes a mode index it has already checked against the definition.
SeriesForm LightPatchWindow::seriesFormFromTab(int modeIndex) const
{
    SeriesForm form;
    form.modeIndex = modeIndex;
    form.quantity = m_quantityBox->value();
    form.startUniverse = m_startUniverseBox->value();
    form.startAddress = m_startAddressBox->value();
    form.autoSpacing = m_autoSpacingBox->isChecked();
    // Copied even when the automatic spacing is on; autoSpacing travels with it and says whether
    // this number counts.
    form.spacing = m_spacingBox->value();
    form.baseName = m_baseNameField->text();
    form.startUserNumber = m_startUserNumberBox->value();
    form.groupUuid = m_seriesGroupCombo->currentData().toString();
    return form;
}

void LightPatchWindow::onQuantityChanged(int)
{
}

// Works out the series from the current fields, lists it in the table and sets the Apply button by
// the result. The early returns leave the previous preview and the button as they were.
void LightPatchWindow::onPreviewClicked()
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnLightPatchPreview";
    const QString title = tr("Preview");
    const int row = selectedLibraryRow();
    if (row < 0 || !m_searchModel) {
        warn(this, title, tr("Selectionnez une definition."));
        return;
    }
    const FixtureDefinition definition = m_searchModel->definitionAt(row);
    const int modeIndex = m_modeCombo->currentIndex();
    if (const QString problem = choiceProblem(definition, modeIndex); !problem.isEmpty()) {
        warn(this, title, problem);
        return;
    }
    if (!m_patch)
        return;

    const BulkPatchRequest request = seriesRequest(definition, seriesFormFromTab(modeIndex));
    qCDebug(lcLight) << "LightPatchWindow: bulk patch preview requested" << request.quantity << "fixtures";
    const BulkPatchPreview preview = m_patch->previewBulkPatch(request);

    {
        // Keeps the table's own signals quiet while the cells are replaced. The inner braces end
        // the block before the result text and the button are updated.
        const QSignalBlocker blocker(m_previewTable);
        // Fitting the row count drops what a longer preview left: going from 10 items to 4 deletes
        // the last 6 rows. With no items the table is empty, which onApplyClicked takes as no
        // preview.
        m_previewTable->setRowCount(int(preview.items.size()));
        m_previewTable->setColumnCount(8);
        m_previewTable->setHorizontalHeaderLabels({tr("Fixture ID"), tr("Nom"), tr("Univers"), tr("Adresse"),
                                                   tr("End"), tr("Footprint"), tr("Group"), tr("Conflict")});
        // One group holds for the whole series, so each row shows the picker's text, including
        // "Aucun groupe" when none is chosen.
        const QString groupText = m_seriesGroupCombo->currentText();
        for (int i = 0; i < preview.items.size(); ++i) {
            const BulkPatchItem &item = preview.items.at(i);
            // The order has to match the header labels above. The last cell, index 7, holds the
            // item's problem or "OK".
            const QStringList cells{QString::number(item.userNumber),
                                    item.name,
                                    QString::number(item.universe),
                                    QString::number(item.address),
                                    QString::number(item.endAddress),
                                    QString::number(item.footprint),
                                    groupText,
                                    item.conflict ? item.problem : tr("OK")};
            // The table takes ownership of each new item and deletes the one it replaces, so
            // repeated previews do not pile up cells.
            for (int column = 0; column < cells.size(); ++column)
                m_previewTable->setItem(i, column, new QTableWidgetItem(cells.at(column)));
            if (item.conflict) {
                // The item exists, as the loop above has just filled columns 0 to 7. Background
                // and text colour are set together, so the text stays dark on pale red whatever
                // the palette.
                m_previewTable->item(i, 7)->setBackground(QColor(255, 225, 225));
                m_previewTable->item(i, 7)->setForeground(QColor(60, 0, 0));
            }
        }
    }

    // The verdict on the whole series comes from preview.valid, not from counting the rows marked
    // as conflicts.
    if (preview.valid) {
        m_previewText->setPlainText(tr("Preview valide - aucun conflit detecte."));
        m_applyButton->setEnabled(true);
        qCDebug(lcLight) << "LightPatchWindow: bulk patch preview valid";
    } else {
        m_previewText->setPlainText(preview.errors.join(QLatin1Char('\n')));
        // Withdraws an Apply that an earlier valid preview had enabled.
        m_applyButton->setEnabled(false);
        qCDebug(lcLight) << "LightPatchWindow: bulk patch preview invalid" << preview.errors;
    }
}

// Patches the series after a preview has been made. If the patch refuses it, the preview and the
// button stay, so the user can change the fields and try again.
void LightPatchWindow::onApplyClicked()
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnLightPatchApply";
    // The table's rows serve as the sign that a preview exists; a successful apply empties them.
    if (m_previewTable->rowCount() == 0) {
        warn(this, tr("Preview"), tr("Generez d'abord un preview."));
        return;
    }
    const int row = selectedLibraryRow();
    if (row < 0 || !m_searchModel || !m_patch)
        return;
    // The library selection may have changed since the preview: the same
    // refusals as the preview's, rather than a series of another mode.
    const FixtureDefinition definition = m_searchModel->definitionAt(row);
    const int modeIndex = m_modeCombo->currentIndex();
    if (const QString problem = choiceProblem(definition, modeIndex); !problem.isEmpty()) {
        warn(this, tr("Preview"), problem);
        return;
    }

    // One refill of the sheet and the groups for the whole series; the
    // count is shown after it, so that the refill does not replace it.
    holdRefresh();
    // The request is built again from the fields as they stand now, and nothing is taken from the
    // preview table: a quantity changed from 4 to 6 since then asks for 6. Whether it fits is
    // decided by the result of this call.
    const BulkPatchResult result = m_patch->applyBulkPatch(seriesRequest(definition, seriesFormFromTab(modeIndex)));
    releaseRefresh();
    if (!result.success) {
        qWarning() << "LightPatchWindow: Bulk patch failed" << result.errors;
        warn(this, tr("Patch Lumiere"), result.errors.join(QLatin1Char('\n')));
        return;
    }
    showMessages({tr("%1 projecteurs ajoutes.").arg(result.createdFixtureUuids.size())});
    // With no rows and the button disabled, the same series cannot be applied a second time by
    // another click; a new preview has to come first.
    m_previewTable->setRowCount(0);
    m_previewText->clear();
    m_applyButton->setEnabled(false);
}

} // namespace Orvalis::Light
