/*
 * Builds a tabbed settings page that shows a DMX interface manager's devices and routes plus the
 * highlight dimmer and colour. The manager holds the interface data: the interfaces table is a
 * view rebuilt from its descriptors, and its interfacesChanged and routingChanged signals lead
 * back to the refresh methods. Each table row carries its interface id, and the slots use that id
 * to fetch a fresh descriptor before they act, so no row index is taken as an identity. Highlight
 * values go through LightController instead. The widgets must be built before any refresh runs,
 * and table rebuilds are fenced off so that filling cells is not mistaken for user input.
 */
#include "lightwindows/preferences/LightPreferencesWindow.h"

#include "base/Logging.h"
#include "core/WindowDialogs.h"
#include "light/output/DmxInterface.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/render/LightController.h"
#include "lightwindows/common/LightWindowText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using Orvalis::Light::LightController;
using Orvalis::Light::lightWindowText;

namespace {

// Page strings go through this helper at the moment of use, not once at start-up, so a text built
// again later is looked up again.
QString pageText(const char *text)
{
    return lightWindowText("LightPreferencesWindow", text);
}

QString genericText(const char *text)
{
    return lightWindowText("QObject", text);
}

// Kept as the raw source text, because a file-level constant is initialised before a language can
// be chosen. refreshInterfacesTable passes it through genericText on every rebuild.
const char *const AbsentTooltip = "Interface DMX USB absente. Reconnectez-la puis cliquez sur Rescan.";

// The order is shared with the header label list in buildUi, which is matched by position. A new
// column needs an entry before InterfaceColumnCount, a label at the same place and a cell in
// refreshInterfacesTable.
enum InterfaceColumn {
    NameColumn = 0,
    ProtocolColumn,
    ModelColumn,
    ManufacturerColumn,
    DirectionColumn,
    EnabledColumn,
    UniverseColumn,
    StatusColumn,
    AddressColumn,
    PortColumn,
    SerialColumn,
    RefreshColumn,
    InterfaceColumnCount
};

// Both conditions count: an entry that is unavailable for another reason keeps its normal colours
// and its own status text.
bool isMissing(const DmxInterfaceDescriptor &d)
{
    return !d.available && d.origin == int(DmxInterfaceOrigin::SavedMissing);
}

// Stricter than a test of the protocol alone: the entry must still be waiting for confirmation.
// isRemovable and the enabled box look at the protocol only.
bool isCandidate(const DmxInterfaceDescriptor &d)
{
    return d.requiresConfirmation && d.protocolType == int(DmxProtocol::OpenDmxCandidate);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Returns a copy, so the result stays usable after a later manager call changes the list. An
// unknown id gives nullopt. The manager is dereferenced without a test, so callers check it first.
std::optional<DmxInterfaceDescriptor> descriptorWithId(const DmxInterfaceManager *manager, const QString &id)
{
    const QList<DmxInterfaceDescriptor> list = manager->interfaces();
    for (const DmxInterfaceDescriptor &d : list) {
        if (d.id == id)
            return d;
    }
    return std::nullopt;
}

// Only stale saved USB entries and unconfirmed candidates can be removed.
bool isRemovable(const DmxInterfaceDescriptor &d, bool hasRuntime)
{
    // An entry in use is refused whatever its protocol or origin.
    if (d.enabled || hasRuntime)
        return false;
    const int protocol = d.protocolType;
    const bool usb = protocol == int(DmxProtocol::OpenDmxUsb) || protocol == int(DmxProtocol::EnttecPro)
                     || protocol == int(DmxProtocol::OpenDmxCandidate);
    // For example, a disabled Enttec Pro entry with origin SavedMissing and no runtime is
    // removable, the same entry with another origin is not, and a candidate is removable whatever
    // its origin. An ArtNet entry fails the usb test and is never removable here.
    return usb
           && (d.origin == int(DmxInterfaceOrigin::SavedMissing)
               || protocol == int(DmxProtocol::OpenDmxCandidate));
}

QTableWidgetItem *centeredItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// The highlight settings as the controller reads them, without the defaults
// that its first read writes: showing the page or cancelling its colour
// choice writes no setting.
const char *const HighlightDimmerKey = "Light/highlightDefaultDimmer";
const char *const HighlightColorKey = "Light/highlightColor";

int shownHighlightDimmer()
{
    // The key is tested before the controller is asked, since the controller's first read would
    // store its default. Until the key exists the page shows 70.
    if (!QSettings().contains(QLatin1String(HighlightDimmerKey)))
        return 70;
    return LightController::instance()->highlightDefaultDimmer();
}

QColor shownHighlightColor()
{
    // Same order as for the dimmer: without a stored key the fixed colour is shown and the
    // controller is not called.
    if (!QSettings().contains(QLatin1String(HighlightColorKey)))
        return QColor(QStringLiteral("#FFD54A"));
    return LightController::instance()->highlightColor();
}

void warn(QWidget *parent, const QString &title, const QString &text)
{
    WindowDialogs::ask(parent, QMessageBox::Warning, title, text, QMessageBox::Ok);
}

} // namespace

// A manager passed in stays owned by the caller and must outlive the window's use of it. With
// null, the window creates its own as a child object, which Qt deletes together with the window.
LightPreferencesWindow::LightPreferencesWindow(DmxInterfaceManager *manager, QWidget *parent)
    : QWidget(parent)
    , m_interfaceManager(manager ? manager : new DmxInterfaceManager(this))
{
    buildUi();
    // Must follow buildUi, which creates the table; without a table the refresh returns without
    // doing anything.
    refreshInterfacesTable();
    refreshRoutingTable();
    retranslateUi();
}

// Always works on a private manager, so changes made here are not made through a manager that
// other windows hold.
LightPreferencesWindow::LightPreferencesWindow(QWidget *parent)
    : QWidget(parent)
    , m_interfaceManager(new DmxInterfaceManager(this))
{
    buildUi();
    refreshInterfacesTable();
    refreshRoutingTable();
}

LightPreferencesWindow::~LightPreferencesWindow() = default;

// Qt sends LanguageChange to widgets when a translator is installed or removed. The event still
// goes on to QWidget, which has its own handling.
void LightPreferencesWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// Creates the widgets first, then names and connects them, and sets the button and tab texts last
// through retranslateUi. The connections dereference the buttons and tables, so they cannot move
// above the code that creates them.
void LightPreferencesWindow::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("lightPreferencesTabs"));
    layout->addWidget(m_tabs, 1);

    auto *bottomRow = new QHBoxLayout();
    bottomRow->addStretch(1);
    m_applyButton = new QPushButton(this);
    m_saveButton = new QPushButton(this);
    m_resetButton = new QPushButton(this);
    bottomRow->addWidget(m_applyButton);
    bottomRow->addWidget(m_saveButton);
    bottomRow->addWidget(m_resetButton);
    layout->addLayout(bottomRow);

    // General
    auto *generalTab = new QWidget(m_tabs);
    auto *generalLayout = new QVBoxLayout(generalTab);
    m_summaryLabel = new QLabel(generalTab);
    m_summaryLabel->setWordWrap(true);
    generalLayout->addWidget(m_summaryLabel);
    generalLayout->addStretch(1);
    // Tabs are added without a title. retranslateUi fills the titles by index, so the order of the
    // addTab calls must match its list: general 0, interfaces 1, routing 2, highlight 3.
    m_tabs->addTab(generalTab, QString());

    // DMX interfaces
    auto *interfacesTab = new QWidget(m_tabs);
    auto *interfacesLayout = new QVBoxLayout(interfacesTab);
    auto *interfaceButtons = new QHBoxLayout();
    m_addInterfaceButton = new QPushButton(interfacesTab);
    m_editInterfaceButton = new QPushButton(interfacesTab);
    m_removeInterfaceButton = new QPushButton(interfacesTab);
    m_rescanButton = new QPushButton(interfacesTab);
    m_openButton = new QPushButton(interfacesTab);
    m_closeButton = new QPushButton(interfacesTab);
    m_testButton = new QPushButton(interfacesTab);
    interfaceButtons->addWidget(m_addInterfaceButton);
    interfaceButtons->addWidget(m_editInterfaceButton);
    interfaceButtons->addWidget(m_removeInterfaceButton);
    interfaceButtons->addSpacing(8);
    interfaceButtons->addWidget(m_rescanButton);
    interfaceButtons->addWidget(m_openButton);
    interfaceButtons->addWidget(m_closeButton);
    interfaceButtons->addWidget(m_testButton);
    interfaceButtons->addStretch(1);
    interfacesLayout->addLayout(interfaceButtons);

    m_interfacesTable = new QTableWidget(interfacesTab);
    m_interfacesTable->setObjectName(QStringLiteral("interfacesTable"));
    // Set before the labels, because QTableWidget drops labels for columns that do not exist yet.
    m_interfacesTable->setColumnCount(InterfaceColumnCount);
    m_interfacesTable->setHorizontalHeaderLabels(
        {pageText("Nom"), pageText("Protocole"), pageText("Modèle"), pageText("Fabricant"), pageText("Direction"),
         pageText("Activée"), pageText("Univers"), pageText("État"), pageText("Adresse/IP"), pageText("Port"),
         pageText("Série"), pageText("Refresh")});
    m_interfacesTable->verticalHeader()->setVisible(false);
    m_interfacesTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_interfacesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells cannot be typed into. Direction and enabled state are changed through the widgets
    // placed in their cells, whose slots pass the change to the manager.
    m_interfacesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = m_interfacesTable->horizontalHeader();
    header->setStretchLastSection(true);
    for (int column : {NameColumn, ModelColumn, StatusColumn, AddressColumn})
        header->setSectionResizeMode(column, QHeaderView::Stretch);
    header->setSectionResizeMode(ManufacturerColumn, QHeaderView::ResizeToContents);
    interfacesLayout->addWidget(m_interfacesTable, 1);
    m_tabs->addTab(interfacesTab, QString());

    // Universe routing
    auto *routingTab = new QWidget(m_tabs);
    buildRoutingTab(routingTab);
    m_tabs->addTab(routingTab, QString());

    // Highlight
    auto *highlightTab = new QWidget(m_tabs);
    auto *highlightLayout = new QHBoxLayout(highlightTab);
    m_highlightDimmerSpin = new QSpinBox(highlightTab);
    m_highlightDimmerSpin->setObjectName(QStringLiteral("highlightDimmerSpin"));
    m_highlightDimmerSpin->setRange(0, 100);
    m_highlightDimmerSpin->setPrefix(pageText("Highlight dimmer: "));
    m_highlightDimmerSpin->setSuffix(QStringLiteral(" %"));
    // Reads through the helper rather than the controller, so that opening the page stores no
    // default.
    m_highlightDimmerSpin->setValue(shownHighlightDimmer());
    m_highlightColorButton = new QPushButton(highlightTab);
    highlightLayout->addWidget(m_highlightDimmerSpin);
    highlightLayout->addWidget(m_highlightColorButton);
    highlightLayout->addStretch(1);
    m_tabs->addTab(highlightTab, QString());
    refreshHighlightColorButton();

    // The loop below uses these pointers without a null test, so every button listed must have
    // been created by now. The route button is left out here and is tested separately before it is
    // connected.
    const std::pair<QPushButton *, const char *> names[] = {
        {m_rescanButton, "rescanButton"},
        {m_openButton, "openButton"},
        {m_closeButton, "closeButton"},
        {m_testButton, "testButton"},
        {m_saveButton, "saveButton"},
        {m_applyButton, "applyButton"},
        {m_resetButton, "resetButton"},
        {m_addInterfaceButton, "addInterfaceButton"},
        {m_editInterfaceButton, "editInterfaceButton"},
        {m_removeInterfaceButton, "removeInterfaceButton"},
        {m_highlightColorButton, "highlightColorButton"},
    };
    for (const auto &[button, name] : names)
        button->setObjectName(QLatin1String(name));

    connect(m_addInterfaceButton, &QPushButton::clicked, this, &LightPreferencesWindow::addNewInterface);
    // The connection is made only if a route button exists. The unique connection type makes Qt
    // refuse a second identical connection, so one click runs the slot once.
    if (m_addRouteButton) {
        connect(m_addRouteButton, &QPushButton::clicked, this, &LightPreferencesWindow::onAddRouteButtonClicked,
                Qt::UniqueConnection);
    }
    connect(m_editInterfaceButton, &QPushButton::clicked, this, &LightPreferencesWindow::editSelectedInterface);
    connect(m_removeInterfaceButton, &QPushButton::clicked, this, &LightPreferencesWindow::removeSelectedInterface);
    connect(m_rescanButton, &QPushButton::clicked, this, &LightPreferencesWindow::rescanInterfaces);
    connect(m_openButton, &QPushButton::clicked, this, &LightPreferencesWindow::openSelectedInterface);
    connect(m_closeButton, &QPushButton::clicked, this, &LightPreferencesWindow::closeSelectedInterface);
    connect(m_testButton, &QPushButton::clicked, this, &LightPreferencesWindow::testSelectedInterface);
    // Apply and Save run the same slot. The dimmer value waits for it, while enabled and direction
    // changes go to the manager, and a chosen colour to the controller, as soon as the user makes
    // them.
    connect(m_applyButton, &QPushButton::clicked, this, &LightPreferencesWindow::applyHighlightSettings);
    connect(m_saveButton, &QPushButton::clicked, this, &LightPreferencesWindow::applyHighlightSettings);
    connect(m_resetButton, &QPushButton::clicked, this, &LightPreferencesWindow::resetInterfaces);
    connect(m_highlightColorButton, &QPushButton::clicked, this, &LightPreferencesWindow::chooseHighlightColor);
    // Lets changes made elsewhere through the same manager reach the table. It also means that a
    // manager call made from a slot of this window may rebuild the table before that call returns.
    connect(m_interfaceManager, &DmxInterfaceManager::interfacesChanged, this,
            &LightPreferencesWindow::refreshInterfacesTable, Qt::UniqueConnection);
    connect(m_interfaceManager, &DmxInterfaceManager::routingChanged, this,
            &LightPreferencesWindow::refreshRoutingTable, Qt::UniqueConnection);
    // Keeps the row buttons in step with the selection. The table's signals are blocked during a
    // rebuild, so this slot does not run for changes the rebuild itself causes.
    connect(m_interfacesTable, &QTableWidget::currentCellChanged, this,
            &LightPreferencesWindow::onInterfaceTableCurrentCellChanged);

    retranslateUi();
}

// Runs at the end of buildUi and again on each language change, so it sets texts without creating
// or connecting anything and can be repeated freely.
void LightPreferencesWindow::retranslateUi()
{
    if (m_tabs) {
        const char *const tabs[] = {"Général", "Interfaces DMX", "Routing univers", "Highlight / Programmer"};
        // Bounded by both the title list and the number of tabs, so a mismatch leaves a tab
        // untitled instead of reading past the array.
        for (int i = 0; i < int(std::size(tabs)) && i < m_tabs->count(); ++i)
            m_tabs->setTabText(i, pageText(tabs[i]));
    }
    const std::pair<QPushButton *, const char *> buttons[] = {
        {m_rescanButton, "Rescan"},
        {m_openButton, "Open selected"},
        {m_closeButton, "Close selected"},
        {m_testButton, "Test output"},
        {m_saveButton, "Sauvegarder"},
        {m_applyButton, "Appliquer"},
        {m_resetButton, "Réinitialiser"},
        {m_addInterfaceButton, "Ajouter interface"},
        {m_editInterfaceButton, "Éditer interface sélectionnée"},
        {m_removeInterfaceButton, "Supprimer interface sélectionnée"},
        {m_addRouteButton, "Ajouter route"},
        {m_highlightColorButton, "Couleur Highlight"},
    };
    // Null entries are skipped, which lets the list name a button that may not have been built.
    for (const auto &[button, text] : buttons) {
        if (button)
            button->setText(pageText(text));
    }
}

void LightPreferencesWindow::refreshTables()
{
    refreshInterfacesTable();
    refreshRoutingTable();
}

// The holder is created without a parent, so the caller must hand it on; setCellWidget takes
// ownership. The layout makes the inner widget a child of the holder, and the widget stays the
// signal sender, so properties read by the slots belong on it and not on the holder.
QWidget *LightPreferencesWindow::wrapCentered(QWidget *widget)
{
    auto *holder = new QWidget();
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(widget);
    return holder;
}

// Rebuilds the whole table from the manager's current list instead of patching single rows.
// Pointers to earlier items and cell widgets must not be kept across a call, since each row gets
// new ones.
void LightPreferencesWindow::refreshInterfacesTable()
{
    if (!m_interfaceManager || !m_interfacesTable)
        return;
    // Blocking the table's signals does not silence the combo boxes and check boxes inside it, so
    // their slots test this flag as well.
    m_updatingInterfaces = true;
    // The earlier blocked state is remembered and restored at the end, so a caller that had
    // already blocked the table finds it still blocked.
    const bool wasBlocked = m_interfacesTable->blockSignals(true);

    const QList<DmxInterfaceDescriptor> list = m_interfaceManager->interfaces();
    qCInfo(lcDmx).noquote() << QStringLiteral("[DMX GUI] refresh begin count=%1").arg(list.size());
    // Shrinking discards the surplus rows with their items and widgets. Growing adds empty rows,
    // which the loop fills.
    m_interfacesTable->setRowCount(int(list.size()));

    const QColor missingForeground(QStringLiteral("#9f1d1d"));
    const QColor missingBackground(QStringLiteral("#fdecec"));
    const QString absentTooltip = genericText(AbsentTooltip);

    // A temporary list, never shown, from which each row copies the directions its interface
    // supports. Labels and values thus come from fillDirectionCombo alone.
    QComboBox allDirections;
    fillDirectionCombo(&allDirections);

    for (int row = 0; row < list.size(); ++row) {
        const DmxInterfaceDescriptor &d = list.at(row);
        const bool missing = isMissing(d);
        const bool candidate = isCandidate(d);

        auto *nameItem = new QTableWidgetItem(d.name.isEmpty() ? d.id : d.name);
        // The id travels with the item, so selectedInterfaceId works whatever name is displayed,
        // even when two interfaces share a name.
        nameItem->setData(Qt::UserRole, d.id);
        nameItem->setToolTip(d.id);
        m_interfacesTable->setItem(row, NameColumn, nameItem);
        m_interfacesTable->setItem(
            row, ProtocolColumn,
            new QTableWidgetItem(candidate ? QStringLiteral("OpenDmxCandidate") : dmxProtocolToString(d.protocolType)));
        m_interfacesTable->setItem(row, ModelColumn,
                                   new QTableWidgetItem(d.description.isEmpty() ? d.model : d.description));
        m_interfacesTable->setItem(row, ManufacturerColumn, new QTableWidgetItem(d.manufacturer));

        auto *directionCombo = new QComboBox();
        for (int i = 0; i < allDirections.count(); ++i) {
            if (d.supportedDirections.contains(allDirections.itemData(i).toInt()))
                directionCombo->addItem(allDirections.itemText(i), allDirections.itemData(i));
        }
        // Looked up by value because filtering shifts the positions: with supported directions 0
        // and 2, value 2 sits at index 1. If the current mode is not among the supported ones,
        // findData gives -1 and the first entry is shown, without telling the manager.
        const int currentDirection = directionCombo->findData(d.directionMode);
        directionCombo->setCurrentIndex(currentDirection >= 0 ? currentDirection : 0);
        // With one supported direction, or none, there is nothing to choose.
        directionCombo->setEnabled(directionCombo->count() > 1);
        directionCombo->setProperty("interfaceId", d.id);
        // Connected after the index is set, so preparing the combo does not look like a change by
        // the user. The check box below follows the same order.
        connect(directionCombo, &QComboBox::currentIndexChanged, this,
                &LightPreferencesWindow::onInterfaceDirectionChanged);
        m_interfacesTable->setCellWidget(row, DirectionColumn, directionCombo);

        auto *enabledBox = new QCheckBox();
        enabledBox->setChecked(d.enabled);
        // An absent interface or a candidate cannot be switched from the table.
        enabledBox->setEnabled(d.available && d.protocolType != int(DmxProtocol::OpenDmxCandidate));
        enabledBox->setProperty("interfaceId", d.id);
        connect(enabledBox, &QCheckBox::toggled, this, &LightPreferencesWindow::onInterfaceEnabledToggled);
        m_interfacesTable->setCellWidget(row, EnabledColumn, wrapCentered(enabledBox));

        // Limits the displayed number only: a stored 0 shows as 1 and 40000 as 32768, while the
        // descriptor keeps its value.
        m_interfacesTable->setItem(row, UniverseColumn,
                                   centeredItem(QString::number(std::clamp(d.universe, 1, 32768))));

        QString status = d.statusText;
        // A candidate's own status is kept and extended, so "Ready" becomes "Ready - " plus the
        // confirmation text; an empty status shows the confirmation text alone. The missing case
        // comes afterwards and replaces whatever was built.
        if (candidate) {
            const QString confirmation = pageText("Confirmation requise");
            status = status.isEmpty() ? confirmation : status + QStringLiteral(" - ") + confirmation;
        }
        if (missing)
            status = pageText("Deconnectee");
        auto *statusItem = new QTableWidgetItem(status);
        // The three-argument form of arg fills all places in one pass, so a percent sign and digit
        // inside the error text are not taken for another placeholder.
        statusItem->setToolTip(missing ? absentTooltip
                                       : QStringLiteral("available=%1\nsource=%2\nerror=%3")
                                             .arg(boolText(d.available), dmxInterfaceOriginToString(d.origin),
                                                  d.lastError));
        m_interfacesTable->setItem(row, StatusColumn, statusItem);
        m_interfacesTable->setItem(row, AddressColumn, new QTableWidgetItem(d.targetAddress));
        m_interfacesTable->setItem(row, PortColumn, centeredItem(QString::number(d.targetPort)));
        m_interfacesTable->setItem(
            row, SerialColumn, new QTableWidgetItem(d.serialNumber.isEmpty() ? d.targetSerialPort : d.serialNumber));
        // A rate below 1 counts as unset and is displayed as 40.
        m_interfacesTable->setItem(row, RefreshColumn,
                                   centeredItem(QString::number(d.refreshRate < 1 ? 40 : d.refreshRate)));

        // Runs after all cells are set, because it recolours existing items and replaces their
        // tooltips, including the id tooltip on the name.
        if (missing) {
            for (int column = 0; column < InterfaceColumnCount; ++column) {
                QTableWidgetItem *item = m_interfacesTable->item(row, column);
                // The direction and enabled columns hold widgets and have no item, so item()
                // returns null there.
                if (!item)
                    continue;
                item->setForeground(missingForeground);
                item->setBackground(missingBackground);
                item->setToolTip(absentTooltip);
            }
        }

        // Writes the descriptor's status and fixed English words rather than the translated cell
        // text, so log lines do not vary with the language chosen for the page.
        qCInfo(lcDmx).noquote()
            << QStringLiteral("[DMX GUI] row id=%1 direction=%2 available=%3 enabled=%4 source=%5 status=%6 color=%7")
                   .arg(d.id, dmxDirectionToString(d.directionMode), boolText(d.available), boolText(d.enabled),
                        dmxInterfaceOriginToString(d.origin), missing ? QStringLiteral("Missing") : d.statusText,
                        missing ? QStringLiteral("red") : QStringLiteral("normal"));
    }

    // Counts every listed entry, including missing ones and candidates.
    if (m_summaryLabel)
        m_summaryLabel->setText(pageText("%1 interface(s) DMX configurée(s).").arg(list.size()));

    m_interfacesTable->resizeRowsToContents();
    m_updatingInterfaces = false;
    qCInfo(lcDmx).noquote() << QStringLiteral("[DMX GUI] refresh end");
    m_interfacesTable->blockSignals(wasBlocked);
}

// An empty result means no usable row. That covers the -1 Qt reports when there is no current
// cell, so callers can pass currentRow() unchecked and need to test only the id.
QString LightPreferencesWindow::selectedInterfaceId(int row) const
{
    if (!m_interfacesTable || row < 0 || row >= m_interfacesTable->rowCount())
        return QString();
    const QTableWidgetItem *item = m_interfacesTable->item(row, NameColumn);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// The item data, not the position, is what gets compared with directionMode and sent to the
// manager. Entries may be reordered or filtered, but their numbers must stay. Items are appended,
// so the combo should be empty beforehand.
void LightPreferencesWindow::fillDirectionCombo(QComboBox *combo)
{
    if (!combo)
        return;
    combo->addItem(pageText("Output"), 0);
    combo->addItem(pageText("Input"), 1);
    combo->addItem(pageText("Input+Output"), 2);
}

// As with directions, the number attached to each entry carries the meaning and must not follow a
// change of order or wording.
void LightPreferencesWindow::fillProtocolCombo(QComboBox *combo)
{
    if (!combo)
        return;
    combo->addItem(pageText("Virtual"), 0);
    combo->addItem(pageText("Open DMX USB"), 1);
    combo->addItem(pageText("Enttec Pro"), 2);
    combo->addItem(pageText("ArtNet"), 3);
    combo->addItem(pageText("sACN"), 4);
}

// Names the interface as well as it can: a name of blanks with id "usb-1" gives a message about
// usb-1, and when both are empty the wording without a name is used.
QString LightPreferencesWindow::interfaceUnavailableMessage(const DmxInterfaceDescriptor &descriptor)
{
    QString label = descriptor.name.trimmed();
    if (label.isEmpty())
        label = descriptor.id;
    if (!label.isEmpty()) {
        return genericText("Impossible d'activer %1.\nL'interface n'est pas branchee ou n'est plus detectee.\n\n"
                           "Reconnectez-la puis cliquez sur Rescan.")
            .arg(label);
    }
    return genericText("Impossible d'activer cette interface DMX USB.\nL'interface n'est pas branchee ou n'est plus "
                       "detectee.\n\nReconnectez-la puis cliquez sur Rescan.");
}

// An empty string means there is nothing to warn about, and warnIfSendsNothing relies on that.
QString LightPreferencesWindow::protocolSendsNothingMessage(int protocol)
{
    // A candidate's row asks for its confirmation instead.
    if (dmxProtocolSends(protocol) || protocol == int(DmxProtocol::OpenDmxCandidate))
        return QString();
    return tr("%1 sends nothing: this version cannot send DMX with this protocol. Choose ArtNet to send DMX "
              "over the network.")
        .arg(dmxProtocolToString(protocol));
}

// Fetches the descriptor again after the caller's action, so the protocol is the current one, and
// stays silent if the entry has gone. Its callers have already tested the manager pointer.
void LightPreferencesWindow::warnIfSendsNothing(const QString &interfaceId)
{
    const std::optional<DmxInterfaceDescriptor> descriptor = descriptorWithId(m_interfaceManager, interfaceId);
    if (!descriptor)
        return;
    const QString message = protocolSendsNothingMessage(descriptor->protocolType);
    if (!message.isEmpty())
        warn(this, tr("No DMX output"), message);
}

// Sets the row buttons from the current row and the manager's state. Row -1 leaves the id empty,
// so no descriptor or runtime is found and all these buttons end up disabled.
// removeSelectedInterface also calls it directly.
void LightPreferencesWindow::onInterfaceTableCurrentCellChanged(int currentRow, int, int, int)
{
    if (!m_interfacesTable)
        return;
    const bool validRow = currentRow >= 0 && currentRow < m_interfacesTable->rowCount();
    m_editInterfaceButton->setEnabled(validRow);
    m_removeInterfaceButton->setEnabled(validRow);
    const QString id = validRow ? selectedInterfaceId(currentRow) : QString();

    std::optional<DmxInterfaceDescriptor> descriptor;
    DmxInterface *runtime = nullptr;
    if (m_interfaceManager && !id.isEmpty()) {
        descriptor = descriptorWithId(m_interfaceManager, id);
        runtime = m_interfaceManager->interfaceForId(id);
    }
    // Opening and testing need a runtime object and a device that is present.
    const bool openable = runtime && descriptor && descriptor->available;
    m_openButton->setEnabled(openable);
    m_testButton->setEnabled(openable);
    // Closing asks only for a runtime, so an interface whose device has disappeared can still be
    // closed.
    m_closeButton->setEnabled(runtime != nullptr);
    // This last call decides the state of the remove button: a valid row is not enough, the entry
    // must also pass isRemovable.
    m_removeInterfaceButton->setEnabled(validRow && descriptor && isRemovable(*descriptor, runtime != nullptr));
}

void LightPreferencesWindow::onInterfaceEnabledToggled(bool enabled)
{
    if (m_updatingInterfaces || !m_interfaceManager)
        return;
    // The box is identified through sender(), so this works only as a slot of the box's signal; a
    // direct call finds no box and returns.
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (!box)
        return;
    const QString id = box->property("interfaceId").toString();
    if (id.trimmed().isEmpty())
        return;

    const std::optional<DmxInterfaceDescriptor> descriptor = descriptorWithId(m_interfaceManager, id);
    // Availability is read again here, because the device may have gone since the row was drawn.
    if (descriptor && !descriptor->available) {
        {
            // Without the blocker, unchecking the box would emit toggled and enter this slot a
            // second time.
            const QSignalBlocker blocker(box);
            box->setChecked(false);
        }
        warn(this, pageText("Interface DMX USB absente"), interfaceUnavailableMessage(*descriptor));
        return;
    }

    // If the manager announces the change during this call, the rebuild replaces this row's check
    // box. The code below therefore works with the copied id and does not touch the box again.
    m_interfaceManager->setInterfaceEnabled(id, enabled);
    if (!enabled)
        return;
    const QString title = pageText("Activation interface impossible");
    // Looked up after enabling, so that it finds the runtime as the call left it.
    DmxInterface *runtime = m_interfaceManager->interfaceForId(id);
    if (!runtime) {
        warn(this, title, pageText("Interface introuvable."));
        return;
    }
    const QString error = runtime->lastError();
    // Success needs both an empty error and an enabled runtime. An error text is reported even if
    // the runtime says it is enabled.
    if (error.isEmpty() && runtime->isEnabled())
        return;
    warn(this, title, error);
}

void LightPreferencesWindow::onInterfaceDirectionChanged(int)
{
    if (m_updatingInterfaces || !m_interfaceManager)
        return;
    auto *combo = qobject_cast<QComboBox *>(sender());
    if (!combo)
        return;
    const QString id = combo->property("interfaceId").toString();
    if (id.trimmed().isEmpty())
        return;
    const int direction = combo->currentData().toInt();
    const std::optional<DmxInterfaceDescriptor> descriptor = descriptorWithId(m_interfaceManager, id);
    // Selecting the mode already in force, or acting on an entry that has gone, ends here without
    // a manager call.
    if (!descriptor || descriptor->directionMode == direction)
        return;
    qCInfo(lcDmx).noquote() << QStringLiteral("[DMX Direction] change requested id=%1 from=%2 to=%3")
                                   .arg(id, dmxDirectionToString(descriptor->directionMode),
                                        dmxDirectionToString(direction));
    m_interfaceManager->setInterfaceDirection(id, direction);
}

// Does not redraw anything itself; the table follows through interfacesChanged.
void LightPreferencesWindow::rescanInterfaces()
{
    if (m_interfaceManager)
        m_interfaceManager->rescan();
}

// Scans again and then redraws both tables directly, without relying on the manager's signals. The
// highlight settings are left as they are.
void LightPreferencesWindow::resetInterfaces()
{
    if (!m_interfaceManager)
        return;
    m_interfaceManager->rescan();
    refreshTables();
}

void LightPreferencesWindow::openSelectedInterface()
{
    if (!m_interfaceManager || !m_interfacesTable)
        return;
    const QString id = selectedInterfaceId(m_interfacesTable->currentRow());
    if (id.isEmpty())
        return;
    const std::optional<DmxInterfaceDescriptor> descriptor = descriptorWithId(m_interfaceManager, id);
    // An unavailable interface gets an explanation instead of an attempt to open it.
    if (descriptor && !descriptor->available) {
        warn(this, pageText("Interface DMX USB absente"), interfaceUnavailableMessage(*descriptor));
        return;
    }
    if (DmxInterface *runtime = m_interfaceManager->interfaceForId(id)) {
        runtime->open();
        // open() is called on the runtime and not through the manager, so the table is redrawn
        // here to show the resulting state.
        refreshInterfacesTable();
        warnIfSendsNothing(id);
    }
}

// Makes no availability check, in line with the close button, which needs only a runtime.
void LightPreferencesWindow::closeSelectedInterface()
{
    if (!m_interfaceManager || !m_interfacesTable)
        return;
    const QString id = selectedInterfaceId(m_interfacesTable->currentRow());
    if (id.isEmpty())
        return;
    if (DmxInterface *runtime = m_interfaceManager->interfaceForId(id)) {
        runtime->close();
        refreshInterfacesTable();
    }
}

// The outcome of the test is not examined here; the message that may follow depends on the
// protocol alone.
void LightPreferencesWindow::testSelectedInterface()
{
    if (!m_interfaceManager || !m_interfacesTable)
        return;
    const QString id = selectedInterfaceId(m_interfacesTable->currentRow());
    if (id.isEmpty())
        return;
    m_interfaceManager->testInterface(id);
    warnIfSendsNothing(id);
}

void LightPreferencesWindow::removeSelectedInterface()
{
    if (!m_interfaceManager || !m_interfacesTable)
        return;
    const int row = m_interfacesTable->currentRow();
    const QString id = selectedInterfaceId(row);
    if (id.isEmpty())
        return;
    const std::optional<DmxInterfaceDescriptor> descriptor = descriptorWithId(m_interfaceManager, id);
    // Checked again although the button is normally disabled for such rows, because the interface
    // may have been enabled or given a runtime since the button state was set.
    if (!descriptor || !isRemovable(*descriptor, m_interfaceManager->interfaceForId(id) != nullptr))
        return;

    const QMessageBox::StandardButton answer = WindowDialogs::ask(
        this, QMessageBox::Question, pageText("Supprimer l'interface DMX"),
        pageText("Voulez-vous supprimer cette interface enregistree ?\nCette action supprimera sa configuration "
                 "sauvegardee."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;

    qCInfo(lcDmx).noquote() << QStringLiteral("[DMX GUI] remove requested id=%1").arg(id);
    m_interfaceManager->removeInterface(id);

    // Read after the removal, so a rebuild triggered by it is already counted. Removing the last
    // of three rows gives row 2 and two remaining rows, so min(2, 1) selects row 1; removing row 0
    // keeps row 0, now the next interface.
    const int rows = m_interfacesTable->rowCount();
    if (rows == 0)
        m_interfacesTable->clearSelection();
    else
        m_interfacesTable->setCurrentCell(std::min(row, rows - 1), 0);
    // The current row may keep its index and hold another interface now.
    onInterfaceTableCurrentCellChanged(rows == 0 ? -1 : m_interfacesTable->currentRow(), 0, row, 0);
    qCInfo(lcDmx).noquote() << QStringLiteral("[DMX GUI] row removed id=%1").arg(id);
}

// Writes the dimmer value; the colour was stored when it was chosen, so its button is merely
// redrawn. The notification comes last so that listeners reading the settings find the new value.
void LightPreferencesWindow::applyHighlightSettings()
{
    if (!m_interfaceManager)
        return;
    if (m_highlightDimmerSpin)
        LightController::instance()->setHighlightDefaultDimmer(m_highlightDimmerSpin->value());
    refreshHighlightColorButton();
    m_interfaceManager->notifySettingsChanged();
}

void LightPreferencesWindow::chooseHighlightColor()
{
    const QColor chosen = WindowDialogs::askColor(this, shownHighlightColor(), pageText("Couleur Highlight"));
    // An invalid colour means that no choice was made, and nothing is stored.
    if (!chosen.isValid())
        return;
    // Stored at once, without waiting for Apply. The manager's settings notification is sent by
    // applyHighlightSettings, not here.
    LightController::instance()->setHighlightColor(chosen);
    refreshHighlightColorButton();
}

void LightPreferencesWindow::refreshHighlightColorButton()
{
    if (!m_highlightColorButton)
        return;
    const QColor color = shownHighlightColor();
    // name() yields the #rrggbb form, so any transparency is dropped. The label stays dark grey
    // whatever colour is chosen.
    m_highlightColorButton->setStyleSheet(
        QStringLiteral("background-color: %1; color: #202020; font-weight: bold;").arg(color.name()));
}
