// The Modes, Canaux and Parametres tabs of the fixture editor and the
// virtual dimmer box of the Modes tab.

#include "lightwindows/patch/FixtureEditorWindow.h"

#include "base/Logging.h"
#include "core/WindowDialogs.h"
#include "lightwindows/common/LightTableBatchEdit.h"
#include "lightwindows/common/LightTableKeyboardEditController.h"
#include "lightwindows/patch/FixtureEditorLogic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <QBrush>
#include <QColor>

#include <algorithm>

namespace Orvalis::Light {

namespace {

// The order must match the header labels in buildChannelsTab(). The name has to stay column 0 in
// both enums: makeTable() stretches that column, and the keyboard edit filters and
// applyBatchName() test for 0.
enum ChannelColumn { ChannelName, ChannelType, ChannelIndex, ChannelResolution, ChannelDefault,
                     ChannelHighlight, ChannelBlackout, ChannelColumnCount };
// Same order as the labels in buildParametersTab(). ParameterTypeColumn has its longer name
// because a plain ParameterType would clash with the type used throughout this code.
enum ParameterColumn { ParameterName, ParameterTypeColumn, ParameterCoarse, ParameterFine,
                       ParameterResolution, ParameterColumnCount };

// "Custom" must stay in the list: fillChannelRow() selects it by text for a blank type, and
// without a match the combo would stay on its first entry, "Intensity".
const QStringList &channelTypes()
{
    static const QStringList types{
        QStringLiteral("Intensity"), QStringLiteral("Dimmer"), QStringLiteral("Pan"), QStringLiteral("PanFine"),
        QStringLiteral("Tilt"), QStringLiteral("TiltFine"), QStringLiteral("Color"),
        QStringLiteral("ColorIntensityRed"), QStringLiteral("ColorIntensityGreen"),
        QStringLiteral("ColorIntensityBlue"), QStringLiteral("ColorIntensityWhite"),
        QStringLiteral("ColorTemperature"), QStringLiteral("Gobo"), QStringLiteral("GoboRotation"),
        QStringLiteral("Strobe"), QStringLiteral("Shutter"), QStringLiteral("Zoom"), QStringLiteral("Focus"),
        QStringLiteral("Iris"), QStringLiteral("Frost"), QStringLiteral("Prism"), QStringLiteral("PrismRotation"),
        QStringLiteral("Blade"), QStringLiteral("Speed"), QStringLiteral("Effect"), QStringLiteral("Custom")};
    return types;
}

// A channel number or "N/A" (-1); stepping passes over 0, which names no
// channel either.
class ChannelNumberSpinBox : public QSpinBox
{
public:
    explicit ChannelNumberSpinBox(QWidget *parent = nullptr)
        : QSpinBox(parent)
    {
        // A spin box shows its special text at the minimum, so -1 reads as "N/A". 0 is still
        // inside the range and can be typed; channelNumberValue() turns it into -1.
        setRange(-1, 512);
        setSpecialValueText(QStringLiteral("N/A"));
    }

    void stepBy(int steps) override
    {
        // Clamped first, then moved off 0 in the direction of the step: one up from -1 lands on 1,
        // one down from 1 lands on -1.
        int next = std::clamp(value() + steps, minimum(), maximum());
        if (next == 0)
            next = steps > 0 ? 1 : -1;
        setValue(next);
    }
};

QSpinBox *makeSpinBox(int minimum, int maximum, int value)
{
    auto *spin = new QSpinBox;
    // The range has to be set before the value. A new spin box allows only 0 to 99, so a value of
    // 200 set first would be cut to 99.
    spin->setRange(minimum, maximum);
    if (minimum < 0)
        spin->setSpecialValueText(QStringLiteral("N/A"));
    spin->setValue(value);
    return spin;
}

// The item data holds the bit count that syncCurrentModeFromUi() reads back, so the visible text
// can change freely. Any resolution above 8 selects "16bit".
QComboBox *makeResolutionCombo(int resolution)
{
    auto *combo = new QComboBox;
    combo->addItem(QStringLiteral("8bit"), 8);
    combo->addItem(QStringLiteral("16bit"), 16);
    combo->setCurrentIndex(resolution > 8 ? 1 : 0);
    return combo;
}

// Stores the row as it was when the table was filled. The slots use that number as a position in
// the mode's list, so the table must be refilled whenever entries are added or removed. The table
// owns the item once it is set.
QTableWidgetItem *makeNameItem(const QString &name, int row)
{
    auto *item = new QTableWidgetItem(name);
    item->setData(Qt::UserRole, row);
    return item;
}

// Gives null when the cell has no widget or one of another class; the callers then leave the
// stored value alone. Asking for QSpinBox also finds a ChannelNumberSpinBox, which derives from
// it.
template<typename Widget>
Widget *cell(QTableWidget *table, int row, int column)
{
    return qobject_cast<Widget *>(table->cellWidget(row, column));
}

// A channel number read from a spin box: below 1 is "no channel".
int channelNumberValue(const QSpinBox *spin)
{
    return spin->value() < 1 ? -1 : spin->value();
}

QTableWidget *makeTable(const QStringList &headers, const char *objectName, QWidget *parent)
{
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(QLatin1String(objectName));
    table->setHorizontalHeaderLabels(headers);
    QHeaderView *header = table->horizontalHeader();
    // Sets the mode for all columns at once, so it must come before the call for column 0, which
    // would otherwise lose its stretch.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    configureBatchEditTable(table, QAbstractItemView::SelectItems);
    return table;
}

// The frame every tab page shares; content receives the page's layout.
QWidget *makePage(QWidget *&content)
{
    // The page is returned without a parent and the caller has to place it; everything below
    // belongs to the page, content by way of the scroll area.
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    auto *scroll = new QScrollArea(page);
    // Lets content grow with the visible area; scroll bars appear only when it no longer fits.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content = new QWidget;
    scroll->setWidget(content);
    pageLayout->addWidget(scroll);
    return page;
}

QPushButton *makeButton(const QString &text, const char *objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

} // namespace

// Stores its widgets in members that the refresh and sync methods use without null checks. Those
// methods touch widgets of all three tabs, so every tab must be built before the first
// refreshModeTable().
QWidget *FixtureEditorWindow::buildModesTab()
{
    QWidget *content = nullptr;
    QWidget *page = makePage(content);
    auto *layout = new QVBoxLayout(content);
    auto *columns = new QHBoxLayout;
    layout->addLayout(columns);
    layout->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Modes"), content));
    m_modeList = new QListWidget(content);
    m_modeList->setObjectName(QStringLiteral("listFixtureEditorModes"));
    m_modeList->setSelectionMode(QAbstractItemView::SingleSelection);
    left->addWidget(m_modeList);
    auto *modeButtons = new QHBoxLayout;
    m_addModeButton = makeButton(tr("+"), "btnFixtureEditorAddMode", content);
    m_removeModeButton = makeButton(tr("-"), "btnFixtureEditorRemoveMode", content);
    m_duplicateModeButton = makeButton(tr("Dupliquer"), "btnFixtureEditorDuplicateMode", content);
    modeButtons->addWidget(m_addModeButton);
    modeButtons->addWidget(m_removeModeButton);
    modeButtons->addWidget(m_duplicateModeButton);
    modeButtons->addStretch();
    left->addLayout(modeButtons);
    columns->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(tr("Nom du mode"), content));
    m_modeNameEdit = new QLineEdit(content);
    m_modeNameEdit->setObjectName(QStringLiteral("editFixtureEditorModeName"));
    right->addWidget(m_modeNameEdit);
    right->addWidget(new QLabel(tr("Footprint (canaux)"), content));
    m_footprintSpin = new QSpinBox(content);
    m_footprintSpin->setObjectName(QStringLiteral("spinFixtureEditorFootprint"));
    m_footprintSpin->setRange(1, 512);
    right->addWidget(m_footprintSpin);
    right->addStretch();

    auto *dimmerBox = new QGroupBox(tr("Dimmer virtuel"), content);
    dimmerBox->setObjectName(QStringLiteral("groupFixtureEditorVirtualDimmer"));
    auto *dimmerLayout = new QVBoxLayout(dimmerBox);
    m_virtualDimmerCheck = new QCheckBox(tr("Ajouter un dimmer virtuel"), dimmerBox);
    m_virtualDimmerCheck->setObjectName(QStringLiteral("checkFixtureEditorVirtualDimmer"));
    dimmerLayout->addWidget(m_virtualDimmerCheck);
    dimmerLayout->addWidget(new QLabel(tr("Nom"), dimmerBox));
    m_virtualDimmerNameEdit = new QLineEdit(dimmerBox);
    m_virtualDimmerNameEdit->setObjectName(QStringLiteral("editFixtureEditorVirtualDimmerName"));
    m_virtualDimmerNameEdit->setPlaceholderText(tr("Dimmer"));
    dimmerLayout->addWidget(m_virtualDimmerNameEdit);
    m_virtualDimmerInfoLabel = new QLabel(tr("Paramètre virtuel - aucun canal DMX"), dimmerBox);
    m_virtualDimmerInfoLabel->setObjectName(QStringLiteral("labelFixtureEditorVirtualDimmerInfo"));
    m_virtualDimmerInfoLabel->setStyleSheet(QStringLiteral("font-weight: 600; color: #7a5a00;"));
    dimmerLayout->addWidget(m_virtualDimmerInfoLabel);
    dimmerLayout->addWidget(new QLabel(tr("Parametres controles"), dimmerBox));
    m_virtualDimmerList = new QListWidget(dimmerBox);
    m_virtualDimmerList->setObjectName(QStringLiteral("listFixtureEditorVirtualDimmerTargets"));
    m_virtualDimmerList->setSelectionMode(QAbstractItemView::NoSelection);
    m_virtualDimmerList->setAlternatingRowColors(true);
    m_virtualDimmerList->setMinimumHeight(120);
    dimmerLayout->addWidget(m_virtualDimmerList);
    right->addWidget(dimmerBox);
    columns->addLayout(right, 1);

    // Slots named in SIGNAL and SLOT text are looked up at run time. Renaming one without changing
    // the text still compiles, and the button then does nothing.
    connect(m_modeList, SIGNAL(itemSelectionChanged()), this, SLOT(modeSelectionChanged()));
    connect(m_addModeButton, SIGNAL(clicked()), this, SLOT(addMode()));
    connect(m_removeModeButton, SIGNAL(clicked()), this, SLOT(removeMode()));
    connect(m_duplicateModeButton, SIGNAL(clicked()), this, SLOT(duplicateMode()));

    // Toggling adds or removes a row of the parameter table, so storing the state is not enough:
    // the tables and the target list are rebuilt as well.
    connect(m_virtualDimmerCheck, &QCheckBox::toggled, this, [this](bool) {
        if (m_updating)
            return;
        syncCurrentModeFromUi();
        refreshModeTable();
    });
    // Stores on each change of the text but does not refresh, since that would set the field's
    // text again while the user types. The parameter table shows the new name after the next
    // refresh.
    connect(m_virtualDimmerNameEdit, &QLineEdit::textChanged, this, [this](const QString &) {
        if (!m_updating)
            syncCurrentModeFromUi();
    });
    // Ticking a target changes no rows, so storing it is enough.
    connect(m_virtualDimmerList, &QListWidget::itemChanged, this, [this](QListWidgetItem *) {
        if (!m_updating)
            syncCurrentModeFromUi();
    });
    return page;
}

QWidget *FixtureEditorWindow::buildChannelsTab()
{
    QWidget *content = nullptr;
    QWidget *page = makePage(content);
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(new QLabel(tr("Canaux DMX du mode selectionne"), content));
    m_channelTable = makeTable({tr("Nom"), tr("Type"), tr("Index"), tr("Resolution"), tr("Default"),
                                tr("Highlight"), tr("Blackout")},
                               "tableFixtureEditorChannels", content);
    layout->addWidget(m_channelTable);
    auto *buttons = new QHBoxLayout;
    m_addChannelButton = makeButton(tr("Ajouter canal"), "btnFixtureEditorAddChannel", content);
    m_removeChannelButton = makeButton(tr("Supprimer canal"), "btnFixtureEditorRemoveChannel", content);
    buttons->addWidget(m_addChannelButton);
    buttons->addWidget(m_removeChannelButton);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(m_addChannelButton, SIGNAL(clicked()), this, SLOT(addChannel()));
    connect(m_removeChannelButton, SIGNAL(clicked()), this, SLOT(removeChannel()));
    // Reports changes of items only. The other columns hold widgets, whose values wait for
    // syncCurrentModeFromUi().
    connect(m_channelTable, SIGNAL(itemChanged(QTableWidgetItem *)), this,
            SLOT(handleChannelTableItemChanged(QTableWidgetItem *)));
    // The first callback stores a value and tells whether it was taken; the second admits the name
    // column only, the same test applyBatchName() makes.
    installLightTableKeyboardEditController(
        m_channelTable,
        [this](const QModelIndex &index, const QVariant &value) {
            return applyBatchName(m_channelTable, index, value);
        },
        [](const QModelIndex &index) { return index.isValid() && index.column() == 0; });
    return page;
}

// Built like the channel tab. applyBatchName() serves both tables and tells them apart by the
// pointer passed here.
QWidget *FixtureEditorWindow::buildParametersTab()
{
    QWidget *content = nullptr;
    QWidget *page = makePage(content);
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(new QLabel(tr("Parametres du mode selectionne"), content));
    m_parameterTable = makeTable({tr("Nom"), tr("Type"), tr("Canal Coarse"), tr("Canal Fine"), tr("Resolution")},
                                 "tableFixtureEditorParameters", content);
    layout->addWidget(m_parameterTable);
    auto *buttons = new QHBoxLayout;
    m_addParameterButton = makeButton(tr("Ajouter parametre"), "btnFixtureEditorAddParameter", content);
    m_removeParameterButton = makeButton(tr("Supprimer parametre"), "btnFixtureEditorRemoveParameter", content);
    buttons->addWidget(m_addParameterButton);
    buttons->addWidget(m_removeParameterButton);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(m_addParameterButton, SIGNAL(clicked()), this, SLOT(addParameter()));
    connect(m_removeParameterButton, SIGNAL(clicked()), this, SLOT(removeParameter()));
    connect(m_parameterTable, SIGNAL(itemChanged(QTableWidgetItem *)), this,
            SLOT(handleParameterTableItemChanged(QTableWidgetItem *)));
    installLightTableKeyboardEditController(
        m_parameterTable,
        [this](const QModelIndex &index, const QVariant &value) {
            return applyBatchName(m_parameterTable, index, value);
        },
        [](const QModelIndex &index) { return index.isValid() && index.column() == 0; });
    return page;
}

// Also catches an index left beyond the end of the list. The fill methods,
// readVirtualDimmerPanel() and refreshVirtualDimmerPanel() index the modes without this test and
// rely on their callers having made it.
bool FixtureEditorWindow::hasCurrentMode() const
{
    return m_currentModeIndex >= 0 && m_currentModeIndex < m_definition.modes.size();
}

void FixtureEditorWindow::refreshModeList()
{
    // Clearing the list and selecting a row would otherwise reach modeSelectionChanged() in the
    // middle of the rebuild.
    const QSignalBlocker blocker(m_modeList);
    m_modeList->clear();
    // A new first mode reads "Mode 1 (1 ch)". The label contains the footprint, so methods that
    // change the channel count refresh this list too.
    for (const FixtureMode &mode : std::as_const(m_definition.modes))
        m_modeList->addItem(QStringLiteral("%1 (%2 ch)").arg(mode.name).arg(mode.footprint));
    if (hasCurrentMode())
        m_modeList->setCurrentRow(m_currentModeIndex);
}

// Copies from the mode to the widgets only. Edits still sitting in cells are lost, so the methods
// that change a mode call syncCurrentModeFromUi() first.
void FixtureEditorWindow::refreshModeTable()
{
    // Makes the slots and lambdas ignore the changes made here. It must be reset on both ways out,
    // or later user edits would be ignored.
    m_updating = true;
    const QSignalBlocker channelBlocker(m_channelTable);
    const QSignalBlocker parameterBlocker(m_parameterTable);
    // The rows are about to match the mode again, so a position remembered from an earlier sync no
    // longer means anything.
    m_syncRemovedParameter = -1;
    if (!hasCurrentMode()) {
        m_channelTable->setRowCount(0);
        m_parameterTable->setRowCount(0);
        m_updating = false;
        return;
    }

    const FixtureMode &mode = m_definition.modes.at(m_currentModeIndex);
    {
        const QSignalBlocker nameBlocker(m_modeNameEdit);
        const QSignalBlocker footprintBlocker(m_footprintSpin);
        m_modeNameEdit->setText(mode.name);
        m_footprintSpin->setValue(mode.footprint);
    }

    // Fresh cells: rows keep nothing of what they showed before.
    m_channelTable->setRowCount(0);
    m_channelTable->setRowCount(int(mode.channels.size()));
    for (int row = 0; row < mode.channels.size(); ++row)
        fillChannelRow(row);
    m_parameterTable->setRowCount(0);
    m_parameterTable->setRowCount(int(mode.parameters.size()));
    for (int row = 0; row < mode.parameters.size(); ++row)
        fillParameterRow(row);

    // Runs while m_updating is still set, and after the mode's final parameters are in place,
    // since the targets are listed from them.
    refreshVirtualDimmerPanel();
    m_updating = false;
}

// Needs a valid current mode and row. The row must exist in the table already, so setRowCount()
// comes first.
void FixtureEditorWindow::fillChannelRow(int row)
{
    const FixtureChannel &channel = m_definition.modes.at(m_currentModeIndex).channels.at(row);
    m_channelTable->setItem(row, ChannelName, makeNameItem(channel.name, row));

    auto *type = new QComboBox;
    type->addItems(channelTypes());
    const QString trimmedType = channel.type.trimmed();
    // MatchFixedString ignores case: a stored "dimmer" selects "Dimmer", and the next sync stores
    // the list's spelling.
    const int found = trimmedType.isEmpty() ? -1 : type->findText(trimmedType, Qt::MatchFixedString);
    if (found >= 0) {
        type->setCurrentIndex(found);
    } else if (!trimmedType.isEmpty()) {
        // A type outside the list is added to this row's combo alone, so the next sync returns it
        // instead of replacing it.
        type->addItem(trimmedType);
        type->setCurrentIndex(type->count() - 1);
    } else {
        type->setCurrentText(QStringLiteral("Custom"));
    }
    m_channelTable->setCellWidget(row, ChannelType, type);
    m_channelTable->setCellWidget(row, ChannelIndex, makeSpinBox(1, 512, channel.index));
    m_channelTable->setCellWidget(row, ChannelResolution, makeResolutionCombo(channel.resolution));
    m_channelTable->setCellWidget(row, ChannelDefault, makeSpinBox(0, 255, channel.defaultValue));
    // Only this value may be -1, shown as "N/A"; default and blackout start at 0.
    m_channelTable->setCellWidget(row, ChannelHighlight, makeSpinBox(-1, 255, channel.highlightValue));
    m_channelTable->setCellWidget(row, ChannelBlackout, makeSpinBox(0, 255, channel.blackoutValue));
}

void FixtureEditorWindow::fillParameterRow(int row)
{
    const FixtureParameter &parameter = m_definition.modes.at(m_currentModeIndex).parameters.at(row);
    m_parameterTable->setItem(row, ParameterName, makeNameItem(parameter.name, row));

    auto *type = new QComboBox;
    // The number of the kind travels as item data, and that is what the sync reads. The loop
    // relies on the kinds being numbered from 0 to ParameterTypeCount - 1.
    for (int value = 0; value < ParameterTypeCount; ++value)
        type->addItem(parameterTypeToString(static_cast<ParameterType>(value)), value);
    int current = type->findData(static_cast<int>(parameter.type));
    if (current < 0) {
        // A kind this version does not know keeps its value.
        type->addItem(parameterTypeToString(parameter.type), static_cast<int>(parameter.type));
        current = type->count() - 1;
    }
    type->setCurrentIndex(current);
    m_parameterTable->setCellWidget(row, ParameterTypeColumn, type);

    auto *coarse = new ChannelNumberSpinBox;
    // 0 and any negative number become -1, so that the box shows "N/A" and not a bare 0.
    coarse->setValue(parameter.coarseChannel < 1 ? -1 : parameter.coarseChannel);
    m_parameterTable->setCellWidget(row, ParameterCoarse, coarse);
    auto *fine = new ChannelNumberSpinBox;
    fine->setValue(parameter.fineChannel < 1 ? -1 : parameter.fineChannel);
    m_parameterTable->setCellWidget(row, ParameterFine, fine);
    m_parameterTable->setCellWidget(row, ParameterResolution, makeResolutionCombo(parameter.resolution));
}

// Copies the widgets into the current mode by row position. The tables must still show this mode,
// with its rows in the same order, so it has to run before m_currentModeIndex or the lists change.
// If m_syncRemovedParameter is 0 or more afterwards, the parameter table has one row too many
// until it is refreshed.
void FixtureEditorWindow::syncCurrentModeFromUi()
{
    m_syncRemovedParameter = -1;
    if (!hasCurrentMode())
        return;
    FixtureMode &mode = m_definition.modes[m_currentModeIndex];
    mode.name = m_modeNameEdit->text().trimmed();
    mode.footprint = m_footprintSpin->value();

    for (int row = 0; row < mode.channels.size(); ++row) {
        FixtureChannel &channel = mode.channels[row];
        if (const QTableWidgetItem *item = m_channelTable->item(row, ChannelName))
            channel.name = item->text();
        if (const auto *type = cell<QComboBox>(m_channelTable, row, ChannelType))
            channel.type = type->currentText();
        // Only index is written; normalizeModeChannels() below copies it to the channel's other
        // number fields, as it looks at index first.
        if (const auto *index = cell<QSpinBox>(m_channelTable, row, ChannelIndex))
            channel.index = index->value();
        if (const auto *resolution = cell<QComboBox>(m_channelTable, row, ChannelResolution))
            channel.resolution = resolution->currentData().toInt();
        if (const auto *value = cell<QSpinBox>(m_channelTable, row, ChannelDefault))
            channel.defaultValue = value->value();
        if (const auto *value = cell<QSpinBox>(m_channelTable, row, ChannelHighlight))
            channel.highlightValue = value->value();
        if (const auto *value = cell<QSpinBox>(m_channelTable, row, ChannelBlackout))
            channel.blackoutValue = value->value();
    }

    for (int row = 0; row < mode.parameters.size(); ++row) {
        FixtureParameter &parameter = mode.parameters[row];
        if (const QTableWidgetItem *item = m_parameterTable->item(row, ParameterName))
            parameter.name = item->text();
        if (const auto *type = cell<QComboBox>(m_parameterTable, row, ParameterTypeColumn))
            parameter.type = static_cast<ParameterType>(type->currentData().toInt());
        // Anything below 1 is stored as -1, which normalizeModeChannels() skips when it links.
        if (const auto *coarse = cell<QSpinBox>(m_parameterTable, row, ParameterCoarse))
            parameter.coarseChannel = channelNumberValue(coarse);
        if (const auto *fine = cell<QSpinBox>(m_parameterTable, row, ParameterFine))
            parameter.fineChannel = channelNumberValue(fine);
        if (const auto *resolution = cell<QComboBox>(m_parameterTable, row, ParameterResolution))
            parameter.resolution = resolution->currentData().toInt();
    }

    // Must follow the loop over the parameters. It can remove one, after which rows and positions
    // no longer agree, and it overrides what the virtual dimmer's own row holds. It must precede
    // the normalizing, so that channels are linked from the final list.
    readVirtualDimmerPanel();
    normalizeModeChannels(mode);
}

void FixtureEditorWindow::readVirtualDimmerPanel()
{
    FixtureMode &mode = m_definition.modes[m_currentModeIndex];
    VirtualDimmerConfig &dimmer = mode.virtualDimmer;
    dimmer.enabled = m_virtualDimmerCheck->isChecked();
    const QString name = m_virtualDimmerNameEdit->text().trimmed();
    // The same fallback that syncVirtualDimmerParameter() uses, so the settings and the parameter
    // carry the same name.
    dimmer.name = name.isEmpty() ? QStringLiteral("Dimmer") : name;
    // Rebuilt from the ticks each time. With nothing ticked the list stays empty, which
    // refreshVirtualDimmerPanel() reads as a request for the default colours.
    dimmer.controlledParameterIds.clear();
    for (int row = 0; row < m_virtualDimmerList->count(); ++row) {
        const QListWidgetItem *item = m_virtualDimmerList->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        const QString id = item->data(Qt::UserRole).toString().trimmed();
        if (!id.isEmpty())
            dimmer.controlledParameterIds.append(id);
    }
    // Kept for removeChannel(), removeParameter() and applyBatchName(), which run after a sync
    // with rows counted before it.
    m_syncRemovedParameter = syncVirtualDimmerParameter(mode);
}

// Called from refreshModeTable() with a valid current mode. The list is cleared before the test
// for a disabled dimmer, so a disabled one shows no targets.
void FixtureEditorWindow::refreshVirtualDimmerPanel()
{
    const FixtureMode &mode = m_definition.modes.at(m_currentModeIndex);
    const VirtualDimmerConfig &dimmer = mode.virtualDimmer;
    const QSignalBlocker checkBlocker(m_virtualDimmerCheck);
    const QSignalBlocker nameBlocker(m_virtualDimmerNameEdit);
    const QSignalBlocker listBlocker(m_virtualDimmerList);
    m_virtualDimmerList->clear();

    m_virtualDimmerCheck->setChecked(dimmer.enabled);
    const QString name = dimmer.name.trimmed();
    m_virtualDimmerNameEdit->setText(name.isEmpty() ? QStringLiteral("Dimmer") : name);
    m_virtualDimmerNameEdit->setEnabled(dimmer.enabled);
    m_virtualDimmerList->setEnabled(dimmer.enabled);
    m_virtualDimmerInfoLabel->setEnabled(dimmer.enabled);
    if (!dimmer.enabled)
        return;

    // Names are compared as keys, not as shown, so that upper and lower case do not matter.
    QStringList tickedKeys;
    QStringList defaultLabels;
    // No stored targets means the user's choice is still open: the colour parameters found in the
    // mode are ticked instead.
    const bool useDefaults = dimmer.controlledParameterIds.isEmpty();
    if (useDefaults) {
        defaultLabels = defaultVirtualDimmerTargets(mode);
        for (const QString &label : std::as_const(defaultLabels))
            tickedKeys.append(virtualDimmerKey(label));
    } else {
        for (const QString &id : dimmer.controlledParameterIds)
            tickedKeys.append(virtualDimmerKey(id));
    }

    // The virtual dimmer itself is passed over, so it cannot be offered as its own target.
    for (const FixtureParameter &parameter : mode.parameters) {
        if (parameter.type == ParameterType::VirtualDimmer)
            continue;
        const QString label = parameterLabel(parameter);
        if (label.isEmpty())
            continue;
        auto *item = new QListWidgetItem(label);
        // readVirtualDimmerPanel() stores this text as the target's id. Renaming a parameter
        // therefore leaves its old label in the settings until the list is read again.
        item->setData(Qt::UserRole, label);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // One key can tick several rows: a row matches by its label or by the name of its type, so
        // a renamed parameter can stay ticked through its type.
        const bool ticked = tickedKeys.contains(virtualDimmerKey(label))
                            || tickedKeys.contains(virtualDimmerKey(parameterTypeToString(parameter.type)));
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        // Green marks default choices only. Once targets are stored, the next refresh draws the
        // rows in the normal colour.
        if (useDefaults
            && (defaultLabels.contains(label) || defaultLabels.contains(canonicalParameterName(label))))
            item->setForeground(QBrush(QColor(QStringLiteral("#1f7a1f"))));
        m_virtualDimmerList->addItem(item);
    }
}

void FixtureEditorWindow::modeSelectionChanged()
{
    if (m_updating)
        return;
    const QList<QListWidgetItem *> selected = m_modeList->selectedItems();
    // An empty selection keeps the current mode, so the tables go on showing it.
    if (selected.isEmpty())
        return;
    const int row = m_modeList->row(selected.first());
    if (row == m_currentModeIndex)
        return;
    // The widgets still show the old mode here. Changing the index first would write the old
    // mode's cells into the newly selected one.
    syncCurrentModeFromUi();
    m_currentModeIndex = row;
    refreshModeTable();
}

// Works without a current mode too, as the sync then returns at once; that is how an empty
// definition gets its first mode. With two modes present the new one is "Mode 3".
void FixtureEditorWindow::addMode()
{
    logButton();
    syncCurrentModeFromUi();
    m_definition.modes.append(makeNewMode(int(m_definition.modes.size()) + 1));
    m_currentModeIndex = int(m_definition.modes.size()) - 1;
    refreshModeList();
    refreshModeTable();
}

void FixtureEditorWindow::duplicateMode()
{
    logButton();
    if (!hasCurrentMode())
        return;
    // Stores pending edits first, so that the copy contains what the user sees. The copy goes to
    // the end of the list and becomes the current mode.
    syncCurrentModeFromUi();
    FixtureMode copy = m_definition.modes.at(m_currentModeIndex);
    copy.name += QLatin1String(" (copy)");
    m_definition.modes.append(copy);
    m_currentModeIndex = int(m_definition.modes.size()) - 1;
    refreshModeList();
    refreshModeTable();
}

void FixtureEditorWindow::removeMode()
{
    logButton();
    if (!hasCurrentMode())
        return;
    // Keeps at least one mode in the definition.
    if (m_definition.modes.size() < 2) {
        showWarning(tr("Impossible de supprimer le dernier mode."));
        return;
    }
    syncCurrentModeFromUi();
    m_definition.modes.removeAt(m_currentModeIndex);
    // The index normally stays and then names the mode that followed. Removing the last of three
    // leaves index 2 with two modes, so it moves to 1. This must precede the refreshes, which
    // select and show that index.
    if (m_currentModeIndex >= m_definition.modes.size())
        m_currentModeIndex = int(m_definition.modes.size()) - 1;
    refreshModeList();
    refreshModeTable();
}

// The sync comes first because appendNewChannel() works on the stored mode and the refresh
// rebuilds every cell. The footprint becomes the channel count, replacing what the spin box held.
void FixtureEditorWindow::addChannel()
{
    logButton();
    if (!hasCurrentMode())
        return;
    syncCurrentModeFromUi();
    FixtureMode &mode = m_definition.modes[m_currentModeIndex];
    appendNewChannel(mode);
    // Links the new channel if a parameter was waiting for its number: a parameter on coarse
    // channel 4 takes hold of a new channel 4.
    normalizeModeChannels(mode);
    refreshModeList();
    refreshModeTable();
}

void FixtureEditorWindow::removeChannel()
{
    logButton();
    if (!hasCurrentMode())
        return;
    syncCurrentModeFromUi();
    // Only the name column has items, so a selection in the other columns counts as empty. Of
    // several selected rows only the first one returned is removed.
    const QList<QTableWidgetItem *> selected = m_channelTable->selectedItems();
    if (selected.isEmpty()) {
        // Nothing is removed here, but the sync dropped the virtual dimmer's parameter, and the
        // parameter table still shows its row.
        if (m_syncRemovedParameter >= 0)
            refreshModeTable();
        return;
    }
    FixtureMode &mode = m_definition.modes[m_currentModeIndex];
    // The sync changes the number of parameters but not of channels, so the stored row needs no
    // correction, unlike in removeParameter().
    if (removeChannelAt(mode, selected.first()->data(Qt::UserRole).toInt()))
        normalizeModeChannels(mode);
    refreshModeList();
    refreshModeTable();
}

void FixtureEditorWindow::addParameter()
{
    logButton();
    if (!hasCurrentMode())
        return;
    syncCurrentModeFromUi();
    FixtureMode &mode = m_definition.modes[m_currentModeIndex];
    // Chosen after the sync, so coarse numbers just typed into the table count as used. The
    // footprint does not change, which is why the mode list is not refreshed.
    appendNewParameter(mode);
    normalizeModeChannels(mode);
    refreshModeTable();
}

// Takes the selected row's number, corrects it for a parameter the sync may have removed, and then
// deletes that entry from the mode.
void FixtureEditorWindow::removeParameter()
{
    logButton();
    if (!hasCurrentMode())
        return;
    syncCurrentModeFromUi();
    const int removedBySync = m_syncRemovedParameter;
    const QList<QTableWidgetItem *> selected = m_parameterTable->selectedItems();
    if (selected.isEmpty()) {
        if (removedBySync >= 0)
            refreshModeTable();
        return;
    }
    // The rows name the parameters as they were before the synchronisation.
    int row = selected.first()->data(Qt::UserRole).toInt();
    // With position 2 removed by the sync, row 1 stays 1 and row 4 becomes 3. Row 2 itself is
    // already gone and becomes -1, so that no neighbour is deleted in its place.
    if (removedBySync >= 0 && row >= removedBySync)
        row = row == removedBySync ? -1 : row - 1;
    FixtureMode &mode = m_definition.modes[m_currentModeIndex];
    if (row >= 0 && row < mode.parameters.size())
        mode.parameters.removeAt(row);
    // Frees the channel that the deleted parameter was linked to; without this it would keep the
    // parameter's name and type.
    normalizeModeChannels(mode);
    refreshModeTable();
}

// Stores a typed name at once, without a full sync. The row comes from the item's data, and the
// range test covers a table that no longer matches the mode.
void FixtureEditorWindow::handleChannelTableItemChanged(QTableWidgetItem *item)
{
    if (m_updating || !item || !hasCurrentMode() || item->column() != ChannelName)
        return;
    const int row = item->data(Qt::UserRole).toInt();
    FixtureMode &mode = m_definition.modes[m_currentModeIndex];
    if (row >= 0 && row < mode.channels.size())
        mode.channels[row].name = item->text();
}

// Only the parameter's name changes here. The linked channel gets the new label when
// normalizeModeChannels() next runs, at the latest with the next sync.
void FixtureEditorWindow::handleParameterTableItemChanged(QTableWidgetItem *item)
{
    if (m_updating || !item || !hasCurrentMode() || item->column() != ParameterName)
        return;
    const int row = item->data(Qt::UserRole).toInt();
    FixtureMode &mode = m_definition.modes[m_currentModeIndex];
    if (row >= 0 && row < mode.parameters.size())
        mode.parameters[row].name = item->text();
}

// Stores one name through the keyboard controller and returns whether it was stored. The row is
// checked twice, because the sync in between can shorten the parameter list.
bool FixtureEditorWindow::applyBatchName(QTableWidget *table, const QModelIndex &index, const QVariant &value)
{
    if (m_updating || !index.isValid() || index.column() != 0 || !hasCurrentMode())
        return false;
    const bool channels = table == m_channelTable;
    // Counts anew on each call, so the second use sees the list as the sync left it.
    const auto rowCount = [&] {
        const FixtureMode &mode = m_definition.modes.at(m_currentModeIndex);
        return channels ? mode.channels.size() : mode.parameters.size();
    };
    if (index.row() >= rowCount())
        return false;
    // The other cells are rebuilt from the mode below: store their edits first.
    syncCurrentModeFromUi();
    int row = index.row();
    // The same correction as in removeParameter(): if the sync removed position 1, row 3 becomes 2
    // and row 1 becomes -1, which is refused below. Channel rows do not shift.
    if (!channels && m_syncRemovedParameter >= 0 && row >= m_syncRemovedParameter)
        row = row == m_syncRemovedParameter ? -1 : row - 1;
    FixtureMode &mode = m_definition.modes[m_currentModeIndex];
    const bool stored = row >= 0 && row < rowCount();
    if (stored) {
        if (channels)
            mode.channels[row].name = value.toString();
        else
            mode.parameters[row].name = value.toString();
    }
    // Needed even when nothing was stored, since the sync may have removed a parameter whose row
    // is still shown.
    refreshModeTable();
    return stored;
}

} // namespace Orvalis::Light
