/*
 * Builds the routing tab and turns edits in its table into routes in the interface manager.
 * refreshRoutingTable makes one row per route plus a blank row for a new one, and tags the editors
 * with their row and route id. An edit first adjusts the other editors of its row, then stores a
 * pending change and queues its processing, because writing a route can rebuild the table and
 * delete the editor whose signal is still running. m_updatingRouting keeps the handlers quiet
 * during a rebuild. A route is known by its universe and interface id together, so an edit of
 * either must also carry the old pair.
 */
#include "lightwindows/preferences/LightPreferencesWindow.h"

#include "light/output/DmxInterface.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/DmxInterfaceTypes.h"
#include "lightwindows/common/LightWindowText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMetaObject>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// True, with a warning, when another route already has the key that an
// edited route would take: writing it would replace that route.
bool routeKeyTaken(const DmxInterfaceManager *manager, int universe, const QString &interfaceId,
                   int previousUniverse, const QString &previousId)
{
    // A route does not clash with itself: changing just the mode of universe 3 on one interface
    // passes here. For a new route the callers give universe 0 and an empty id, which match no
    // editor values, so the search below is made.
    if (universe == previousUniverse && interfaceId == previousId)
        return false;
    for (const DmxUniverseRoute &other : manager->routesForUniverse(universe)) {
        if (other.interfaceId == interfaceId) {
            qWarning().noquote() << "[RoutingUI] route already exists universe=" + QString::number(universe)
                                        + " interfaceId=" + interfaceId;
            return true;
        }
    }
    return false;
}

// Not a digit, so its first occurrence ends the universe number whatever the interface id
// contains.
constexpr QChar RouteIdSeparator(0x1F);

// Columns of the routing table.
enum RoutingColumn {
    // The header labels in buildRoutingTab follow this order too, so a new column needs a place in
    // both and a higher RoutingColumnCount.
    UniverseColumn = 0,
    InterfaceColumn = 1,
    NetColumn = 2,
    SubnetColumn = 3,
    ArtUniverseColumn = 4,
    ModeColumn = 5,
    EnabledColumn = 6,
    ActionColumn = 7,
    RoutingColumnCount = 8,
};

QString text(const char *source)
{
    return Orvalis::Light::lightWindowText("LightPreferencesWindow", source);
}

// These words are what a route stores and what findData looks for; the operator sees their
// translations.
const char *const RouteModes[] = {"Output", "Input", "Input+Output", "Disabled"};

// The editors of one routing row; any may be null.
struct RoutingRowEditors
{
    QSpinBox *universe = nullptr;
    QComboBox *interfaceCombo = nullptr;
    QSpinBox *net = nullptr;
    QSpinBox *subnet = nullptr;
    QSpinBox *artUniverse = nullptr;
    QComboBox *mode = nullptr;
    QCheckBox *enabled = nullptr;
    QPushButton *remove = nullptr;

    // The remove button is left out because the blank row has none.
    bool complete() const { return universe && interfaceCombo && net && subnet && artUniverse && mode && enabled; }

    // The route the editors show, on the interface given.
    DmxUniverseRoute route(const QString &interfaceId) const
    {
        // Reads the editors without null checks, so complete() must have returned true. No editor
        // exists for the output index, hence the fixed -1.
        DmxUniverseRoute r;
        r.universe = universe->value();
        r.interfaceId = interfaceId;
        r.outputIndex = -1;
        r.artNetNet = net->value();
        r.artNetSubnet = subnet->value();
        r.artNetUniverse = artUniverse->value();
        r.mode = mode->currentData().toString();
        r.enabled = enabled->isChecked();
        return r;
    }
};

// Reads the editors back from the cells. A bad row or a null table gives all nulls, and so does a
// cell with another kind of widget, such as the placeholder in the blank row's action column.
RoutingRowEditors rowEditors(const QTableWidget *table, int row)
{
    RoutingRowEditors e;
    if (!table || row < 0 || row >= table->rowCount())
        return e;
    e.universe = qobject_cast<QSpinBox *>(table->cellWidget(row, UniverseColumn));
    e.interfaceCombo = qobject_cast<QComboBox *>(table->cellWidget(row, InterfaceColumn));
    e.net = qobject_cast<QSpinBox *>(table->cellWidget(row, NetColumn));
    e.subnet = qobject_cast<QSpinBox *>(table->cellWidget(row, SubnetColumn));
    e.artUniverse = qobject_cast<QSpinBox *>(table->cellWidget(row, ArtUniverseColumn));
    e.mode = qobject_cast<QComboBox *>(table->cellWidget(row, ModeColumn));
    // refreshRoutingTable puts the check box inside a centring wrapper, so the cell widget is
    // usually its parent, not the box itself.
    if (QWidget *cell = table->cellWidget(row, EnabledColumn)) {
        e.enabled = qobject_cast<QCheckBox *>(cell);
        if (!e.enabled)
            e.enabled = cell->findChild<QCheckBox *>();
    }
    e.remove = qobject_cast<QPushButton *>(table->cellWidget(row, ActionColumn));
    return e;
}

// A typed number counts once it is complete (Enter, focus out, arrows):
// each count is written and rebuilds the table under the operator's hands.
QSpinBox *makeSpin(int minimum, int maximum, int value)
{
    // Made without a parent, since setCellWidget hands it to the table. Callers connect
    // valueChanged afterwards, so this first value is not taken for an edit.
    auto *spin = new QSpinBox;
    spin->setKeyboardTracking(false);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

// The handlers get no row from the signal; they read these properties from sender().
void tagRow(QWidget *widget, int row, const QString &routeId)
{
    widget->setProperty("routeRow", row);
    widget->setProperty("routeId", routeId);
}

} // namespace

// Universe 3 on "artnet:abc" gives "3", the separator, then "artnet:abc".
QString makeRouteId(int universe, const QString &interfaceId)
{
    return QString::number(universe) + RouteIdSeparator + interfaceId;
}

// The reverse of makeRouteId. The outputs are written only when the whole id is valid, and either
// pointer may be null.
bool parseRouteId(const QString &routeId, int *universe, QString *interfaceId)
{
    const qsizetype separator = routeId.indexOf(RouteIdSeparator);
    // -1 means no separator, 0 means no number in front of it.
    if (separator <= 0)
        return false;
    const QStringView number = QStringView(routeId).left(separator);
    // Checked digit by digit because toInt would also accept a sign, as in "+3", which makeRouteId
    // does not write.
    for (const QChar c : number) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const int value = number.toInt(&ok);
    // ok is false for a number too large for int; 0 is refused since universes start at 1.
    if (!ok || value < 1)
        return false;
    const QString id = routeId.mid(separator + 1).trimmed();
    if (id.isEmpty())
        return false;
    if (universe)
        *universe = value;
    if (interfaceId)
        *interfaceId = id;
    return true;
}

// Sets up the empty table and the add button; the rows come from refreshRoutingTable.
void LightPreferencesWindow::buildRoutingTab(QWidget *tab)
{
    auto *layout = new QVBoxLayout(tab);
    auto *buttons = new QHBoxLayout;
    m_addRouteButton = new QPushButton(text("Ajouter route"), tab);
    buttons->addWidget(m_addRouteButton);
    buttons->addStretch();
    layout->addLayout(buttons);

    m_routingTable = new QTableWidget(tab);
    m_routingTable->setColumnCount(RoutingColumnCount);
    m_routingTable->setHorizontalHeaderLabels({text("Univers Orvalis"), text("Interface"), text("Net"),
                                               text("Subnet"), text("Universe"), text("Mode"), text("Activé"),
                                               text("Action")});
    m_routingTable->verticalHeader()->setVisible(false);
    m_routingTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_routingTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_routingTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = m_routingTable->horizontalHeader();
    for (int column = 0; column < RoutingColumnCount; ++column) {
        // The interface column keeps the header's default mode, so the operator can drag its width
        // while the others fit their contents.
        if (column != InterfaceColumn)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    header->setStretchLastSection(false);
    layout->addWidget(m_routingTable, 1);

    connect(m_addRouteButton, &QPushButton::clicked, this, &LightPreferencesWindow::onAddRouteButtonClicked);
}

void LightPreferencesWindow::refreshRoutingTable()
{
    if (!m_interfaceManager || !m_routingTable)
        return;
    // Pending changes refer to rows and ids of the table about to be replaced. Once they are
    // cleared, a call still in the queue finds nothing to do.
    m_pendingRoutingRow = -1;
    m_pendingRouteId.clear();
    m_pendingRouteInterfaceId.clear();
    // Two guards are needed: blockSignals silences the table itself, while this flag stops the
    // handlers of the cell editors, which emit on their own.
    m_updatingRouting = true;
    const bool wasBlocked = m_routingTable->blockSignals(true);

    const QList<DmxUniverseRoute> routes = m_interfaceManager->routes();
    const QList<DmxInterfaceDescriptor> interfaces = m_interfaceManager->interfaces();
    // Emptied first so that every row gets new widgets.
    m_routingTable->setRowCount(0);
    // One row more than there are routes; the last is the blank one.
    m_routingTable->setRowCount(int(routes.size()) + 1);

    // Only preset values for the blank row's editors: nothing is written until an interface is
    // chosen there.
    DmxUniverseRoute blank;
    const ArtNetAddress blankAddress = artNetAddressForUniverse(1);
    blank.universe = 1;
    blank.artNetNet = blankAddress.net;
    blank.artNetSubnet = blankAddress.subnet;
    blank.artNetUniverse = blankAddress.universe;
    blank.mode = QStringLiteral("Output");
    blank.enabled = true;

    for (int row = 0; row < m_routingTable->rowCount(); ++row) {
        const bool existing = row < routes.size();
        const DmxUniverseRoute &route = existing ? routes.at(row) : blank;
        const QString routeId = existing ? makeRouteId(route.universe, route.interfaceId) : QString();

        QSpinBox *universe = makeSpin(1, 32768, route.universe);
        tagRow(universe, row, routeId);
        m_routingTable->setCellWidget(row, UniverseColumn, universe);
        connect(universe, &QSpinBox::valueChanged, this, &LightPreferencesWindow::onRoutingEditorValueChanged);

        auto *interfaceCombo = new QComboBox;
        tagRow(interfaceCombo, row, routeId);
        // The key under which the route is stored. The editors may soon show another universe or
        // interface, and applyRoutingRow needs the old pair to replace the right route.
        interfaceCombo->setProperty("routePreviousUniverse", existing ? route.universe : 0);
        interfaceCombo->setProperty("routePreviousInterfaceId", existing ? route.interfaceId : QString());
        interfaceCombo->setProperty("routeIsExisting", existing);
        interfaceCombo->addItem(text("Aucune"), QString());
        for (const DmxInterfaceDescriptor &d : interfaces)
            interfaceCombo->addItem(QStringLiteral("%1 (%2)").arg(d.name.isEmpty() ? d.id : d.name, d.id), d.id);
        // Item 0 is the "none" entry, so a real interface has an index above 0. A route whose
        // interface is no longer listed shows "none".
        const int interfaceIndex = existing ? interfaceCombo->findData(route.interfaceId) : -1;
        interfaceCombo->setCurrentIndex(interfaceIndex > 0 ? interfaceIndex : 0);
        m_routingTable->setCellWidget(row, InterfaceColumn, interfaceCombo);
        connect(interfaceCombo, &QComboBox::currentIndexChanged, this,
                &LightPreferencesWindow::onRoutingInterfaceComboChanged);

        // The maxima match the universe range: 128 nets x 16 subnets x 16 universes = 32768.
        const struct
        {
            int column;
            int maximum;
            int value;
        } addressSpins[] = {{NetColumn, 127, route.artNetNet},
                            {SubnetColumn, 15, route.artNetSubnet},
                            {ArtUniverseColumn, 15, route.artNetUniverse}};
        for (const auto &field : addressSpins) {
            QSpinBox *spin = makeSpin(0, field.maximum, field.value);
            tagRow(spin, row, routeId);
            m_routingTable->setCellWidget(row, field.column, spin);
            connect(spin, &QSpinBox::valueChanged, this, &LightPreferencesWindow::onRoutingEditorValueChanged);
        }

        auto *mode = new QComboBox;
        tagRow(mode, row, routeId);
        for (const char *word : RouteModes)
            mode->addItem(text(word), QString::fromLatin1(word));
        const int modeIndex = mode->findData(route.mode);
        // A mode word that is not in RouteModes is shown as Output.
        mode->setCurrentIndex(modeIndex >= 0 ? modeIndex : mode->findData(QStringLiteral("Output")));
        m_routingTable->setCellWidget(row, ModeColumn, mode);
        connect(mode, &QComboBox::currentIndexChanged, this, &LightPreferencesWindow::onRoutingEditorValueChanged);

        auto *enabled = new QCheckBox;
        tagRow(enabled, row, routeId);
        enabled->setChecked(route.enabled);
        // The tags sit on the check box, not on the wrapper, because the box is the sender of
        // toggled.
        m_routingTable->setCellWidget(row, EnabledColumn, wrapCentered(enabled));
        connect(enabled, &QCheckBox::toggled, this, &LightPreferencesWindow::onRoutingEditorValueChanged);

        if (existing) {
            auto *remove = new QPushButton(text("Supprimer"));
            tagRow(remove, row, routeId);
            remove->setProperty("routePreviousUniverse", route.universe);
            remove->setProperty("routePreviousInterfaceId", route.interfaceId);
            m_routingTable->setCellWidget(row, ActionColumn, remove);
            connect(remove, &QPushButton::clicked, this, &LightPreferencesWindow::onRoutingActionButtonClicked);
        } else {
            auto *placeholder = new QWidget;
            placeholder->setEnabled(false);
            m_routingTable->setCellWidget(row, ActionColumn, placeholder);
        }

        // Comes last because it looks the editors up in the table's cells.
        updateRoutingRowEditors(row);
    }

    m_routingTable->resizeRowsToContents();
    m_updatingRouting = false;
    // Puts back the earlier state instead of unblocking outright, in case signals were already
    // blocked on entry.
    m_routingTable->blockSignals(wasBlocked);
}

// Enables the row's editors according to the interface selected in it, not the one stored in the
// route.
void LightPreferencesWindow::updateRoutingRowEditors(int row)
{
    if (!m_interfaceManager)
        return;
    const RoutingRowEditors e = rowEditors(m_routingTable, row);
    if (!e.interfaceCombo || !e.net || !e.subnet || !e.artUniverse || !e.mode || !e.enabled)
        return;

    const QString interfaceId = e.interfaceCombo->currentData().toString();
    DmxInterface *runtime = interfaceId.isEmpty() ? nullptr : m_interfaceManager->interfaceForId(interfaceId);
    if (runtime) {
        const DmxInterfaceDescriptor &d = runtime->descriptor();
        // Net, subnet and universe apply to ArtNet and sACN interfaces; for others they stay
        // visible but disabled.
        const bool addressed =
            d.protocolType == int(DmxProtocol::ArtNet) || d.protocolType == int(DmxProtocol::sACN);
        e.net->setEnabled(addressed);
        e.subnet->setEnabled(addressed);
        e.artUniverse->setEnabled(addressed);
        // A one-way interface dictates the mode. Outside a rebuild, a change made here emits like
        // an operator's edit, so onRoutingEditorValueChanged runs again and queues the row; the
        // next pass finds the index already right and emits nothing.
        if (d.directionMode == int(DmxDirection::Input) || d.directionMode == int(DmxDirection::Output)) {
            const QString fixed =
                d.directionMode == int(DmxDirection::Input) ? QStringLiteral("Input") : QStringLiteral("Output");
            const int index = e.mode->findData(fixed);
            if (index >= 0)
                e.mode->setCurrentIndex(index);
            e.mode->setEnabled(false);
        } else {
            e.mode->setEnabled(true);
        }
        e.enabled->setEnabled(true);
    } else {
        // No interface is selected or the manager does not know it, so nothing but the universe,
        // the interface and the remove button can be used.
        e.net->setEnabled(false);
        e.subnet->setEnabled(false);
        e.artUniverse->setEnabled(false);
        e.mode->setEnabled(false);
        e.enabled->setEnabled(false);
    }
    if (e.remove)
        e.remove->setEnabled(true);
}

// For ids that start with "artnet:", the three address fields follow the universe number; rows on
// other interfaces keep what was typed.
void LightPreferencesWindow::autoFillArtNetAddress(int row)
{
    const RoutingRowEditors e = rowEditors(m_routingTable, row);
    if (!e.universe || !e.interfaceCombo || !e.net || !e.subnet || !e.artUniverse)
        return;
    if (!e.interfaceCombo->currentData().toString().startsWith(QLatin1String("artnet:")))
        return;
    const ArtNetAddress address = artNetAddressForUniverse(e.universe->value());
    // Each value that really changes re-enters this method through onRoutingEditorValueChanged.
    // That ends by itself, as the result depends on the universe alone and setting an equal value
    // emits nothing.
    e.net->setValue(address.net);
    e.subnet->setValue(address.subnet);
    e.artUniverse->setValue(address.universe);
}

void LightPreferencesWindow::onRoutingEditorValueChanged()
{
    if (m_updatingRouting || !sender())
        return;
    bool ok = false;
    // ok tells a missing tag from row 0, since both would give 0.
    const int row = sender()->property("routeRow").toInt(&ok);
    if (!ok || row < 0)
        return;
    autoFillArtNetAddress(row);
    updateRoutingRowEditors(row);
    // Nested signals from one edit may queue several calls, but the first takes the row and the
    // later ones find -1, so the row is written once.
    m_pendingRoutingRow = row;
    QMetaObject::invokeMethod(this, &LightPreferencesWindow::processPendingRoutingRowUpdate, Qt::QueuedConnection);
}

void LightPreferencesWindow::onRoutingInterfaceComboChanged(int index)
{
    if (m_updatingRouting)
        return;
    auto *combo = qobject_cast<QComboBox *>(sender());
    if (!combo)
        return;
    const QString routeId = combo->property("routeId").toString();
    const QString interfaceId = combo->itemData(index).toString();
    bool ok = false;
    const int row = combo->property("routeRow").toInt(&ok);
    if (ok && row >= 0) {
        autoFillArtNetAddress(row);
        updateRoutingRowEditors(row);
    }
    // An empty route id marks the blank row, which is applied as a whole. An existing route goes
    // by its id instead, so that its old key is at hand.
    if (routeId.isEmpty()) {
        if (!ok || row < 0)
            return;
        m_pendingRoutingRow = row;
        QMetaObject::invokeMethod(this, &LightPreferencesWindow::processPendingRoutingRowUpdate,
                                  Qt::QueuedConnection);
    } else if (!interfaceId.isEmpty()) {
        m_pendingRouteId = routeId;
        m_pendingRouteInterfaceId = interfaceId;
        QMetaObject::invokeMethod(this, &LightPreferencesWindow::processPendingRoutingInterfaceChange,
                                  Qt::QueuedConnection);
    } else {
        // Choosing "none" on an existing route ends here and leaves the route stored; removing it
        // is the job of the row's button.
        qWarning() << "[RoutingUI] invalid routeId/interfaceId" << routeId << interfaceId;
    }
}

void LightPreferencesWindow::processPendingRoutingRowUpdate()
{
    const int row = m_pendingRoutingRow;
    // Reset before the row is applied, because a rebuild or a new edit during the write may set
    // the member again.
    m_pendingRoutingRow = -1;
    if (row >= 0)
        applyRoutingRow(row);
}

void LightPreferencesWindow::processPendingRoutingInterfaceChange()
{
    if (m_pendingRouteId.isEmpty() || m_pendingRouteInterfaceId.isEmpty())
        return;
    // Copied before clearing: applyRouteInterfaceChange takes references, and a rebuild during the
    // write clears these members.
    const QString routeId = m_pendingRouteId;
    const QString interfaceId = m_pendingRouteInterfaceId;
    m_pendingRouteId.clear();
    m_pendingRouteInterfaceId.clear();
    applyRouteInterfaceChange(routeId, interfaceId);
}

void LightPreferencesWindow::applyRoutingRow(int row)
{
    if (!m_interfaceManager)
        return;
    const RoutingRowEditors e = rowEditors(m_routingTable, row);
    if (!e.complete())
        return;
    // The old key comes from the tags because the universe editor already shows the new number.
    const bool existing = e.interfaceCombo->property("routeIsExisting").toBool();
    const int previousUniverse = e.interfaceCombo->property("routePreviousUniverse").toInt();
    const QString previousId = e.interfaceCombo->property("routePreviousInterfaceId").toString();
    const QString interfaceId = e.interfaceCombo->currentData().toString();
    // Without an interface there is no key, so the blank row stays unsaved while its other fields
    // are edited.
    if (interfaceId.trimmed().isEmpty())
        return;
    const DmxUniverseRoute route = e.route(interfaceId);
    if (!existing && !m_interfaceManager->interfaceForId(interfaceId)) {
        qWarning() << "[DMX Routing] unknown/dead interface" << interfaceId;
        return;
    }
    if (routeKeyTaken(m_interfaceManager, route.universe, interfaceId, existing ? previousUniverse : 0,
                      existing ? previousId : QString())) {
        // The rebuild puts the stored values back in place of the refused ones.
        refreshRoutingTableLater();
        return;
    }
    // Moving a route from universe 3 to 4 passes 3 and the old id along with a route that says 4.
    // A new route has no old key, hence 0 and an empty id.
    if (existing)
        m_interfaceManager->setRoute(previousUniverse, previousId, route);
    else
        m_interfaceManager->setRoute(0, QString(), route);
}

void LightPreferencesWindow::applyRouteInterfaceChange(const QString &routeId, const QString &interfaceId)
{
    if (!m_interfaceManager || routeId.isEmpty() || interfaceId.isEmpty())
        return;
    if (!m_interfaceManager->interfaceForId(interfaceId)) {
        qWarning() << "[DMX Routing] unknown/dead interface" << interfaceId;
        return;
    }
    int universe = 0;
    QString previousId;
    if (!parseRouteId(routeId, &universe, &previousId)) {
        qWarning() << "[RoutingUI] invalid routeId" << routeId;
        return;
    }
    int row = -1;
    // The row is looked up by route id, not by a remembered number; the loop condition also covers
    // a missing table.
    for (int r = 0; m_routingTable && r < m_routingTable->rowCount(); ++r) {
        const QWidget *combo = m_routingTable->cellWidget(r, InterfaceColumn);
        if (qobject_cast<const QComboBox *>(combo) && combo->property("routeId").toString() == routeId) {
            row = r;
            break;
        }
    }
    if (row < 0) {
        qWarning() << "[RoutingUI] route row not found for" << routeId;
        return;
    }
    const RoutingRowEditors e = rowEditors(m_routingTable, row);
    if (!e.complete())
        return;
    // Takes the interface id that was queued, while the other fields come from the editors as they
    // stand now.
    const DmxUniverseRoute route = e.route(interfaceId);
    if (routeKeyTaken(m_interfaceManager, route.universe, interfaceId, universe, previousId)) {
        refreshRoutingTableLater();
        return;
    }
    m_interfaceManager->setRoute(universe, previousId, route);
}

void LightPreferencesWindow::refreshRoutingTableLater()
{
    // The editor that asked may be the one a rebuild deletes.
    QMetaObject::invokeMethod(this, &LightPreferencesWindow::refreshRoutingTable, Qt::QueuedConnection);
}

void LightPreferencesWindow::onRoutingActionButtonClicked()
{
    if (m_updatingRouting || !m_interfaceManager)
        return;
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    // The tags name the stored route, so the right one goes even if the row's editors show
    // something else. A missing tag reads as 0 and is ignored below.
    const int universe = button->property("routePreviousUniverse").toInt();
    const QString interfaceId = button->property("routePreviousInterfaceId").toString().trimmed();
    if (universe > 0 && !interfaceId.isEmpty())
        m_interfaceManager->removeRoute(universe, interfaceId);
}

// Creates no route itself: it moves to the blank last row and opens its interface list, and the
// choice made there is what writes the route.
void LightPreferencesWindow::onAddRouteButtonClicked()
{
    if (!m_routingTable || m_routingTable->rowCount() == 0)
        return;
    const int last = m_routingTable->rowCount() - 1;
    m_routingTable->setCurrentCell(last, InterfaceColumn);
    if (auto *combo = qobject_cast<QComboBox *>(m_routingTable->cellWidget(last, InterfaceColumn)))
        combo->showPopup();
}
