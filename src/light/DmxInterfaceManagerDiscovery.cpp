/*
 * Rebuilds the list of DMX interfaces and puts stored settings onto descriptors and back ends.
 * rescan() drops the unconfigured back ends, recreates the virtual interface, repairs the routes,
 * opens what is enabled and then announces the result. The reconnect check calls it again as long
 * as some interface can be reconnected, and stops the timer otherwise. The configs and the runtime
 * back ends are read and changed here only under m_mutex.
 */
#include "light/DmxInterfaceManager.h"

#include "light/DmxInterface.h"
#include "light/DmxInterfaceTypes.h"
#include "light/DmxManagerLog.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QTimer>

namespace {

bool isUsbProtocol(int protocol)
{
    return protocol == int(DmxProtocol::OpenDmxUsb) || protocol == int(DmxProtocol::EnttecPro);
}

} // namespace

// Starts out available and connected but not enabled, so it is opened only if a stored config
// enables it. The fixed id lets applyConfigToDescriptor() find that config again after each
// rescan.
DmxInterfaceDescriptor virtualTestDescriptor()
{
    DmxInterfaceDescriptor d;
    d.id = QStringLiteral("virtual:test");
    d.name = QCoreApplication::translate("DmxInterfaceManager", "Interface DMX virtuelle");
    d.model = QCoreApplication::translate("DmxInterfaceManager", "Virtuelle");
    d.location = QStringLiteral("internal://dmx-virtual");
    d.serialNumber = QStringLiteral("virtual");
    d.targetAddress = QStringLiteral("127.0.0.1");
    d.targetPort = 6454;
    d.targetSerialPort = QStringLiteral("virtual");
    d.refreshRate = 40;
    d.statusText = QCoreApplication::translate("DmxInterfaceManager", "Pret");
    d.available = true;
    d.connected = true;
    d.enabled = false;
    d.origin = int(DmxInterfaceOrigin::Virtual);
    d.universe = 1;
    d.directionMode = int(DmxDirection::Output);
    d.protocolType = int(DmxProtocol::Virtual);
    return d;
}

QList<int> supportedDirectionsFor(int protocol)
{
    if (protocol == int(DmxProtocol::EnttecPro))
        return {int(DmxDirection::Input), int(DmxDirection::Output)};
    return {int(DmxDirection::Output)};
}

// Fills in what follows from the protocol type. The two known USB types overwrite the model and
// need no confirmation; a candidate gets its placeholder model only while it still requires
// confirmation. Other types keep their model, but the supported directions are set for all of
// them.
void applyProtocolDefaults(DmxInterfaceDescriptor *descriptor)
{
    if (!descriptor)
        return;
    switch (descriptor->protocolType) {
    case int(DmxProtocol::EnttecPro):
        descriptor->model = QStringLiteral("Enttec DMX USB Pro");
        descriptor->requiresConfirmation = false;
        break;
    case int(DmxProtocol::OpenDmxUsb):
        descriptor->model = QStringLiteral("Enttec Open DMX USB");
        descriptor->requiresConfirmation = false;
        break;
    case int(DmxProtocol::OpenDmxCandidate):
        if (descriptor->requiresConfirmation)
            descriptor->model = QStringLiteral("OpenDmxCandidate");
        break;
    default:
        break;
    }
    descriptor->supportedDirections = supportedDirectionsFor(descriptor->protocolType);
}

// Splits the 1-based universe into net, subnet and universe of the Art-Net port address. Universe
// 300 becomes 299, which gives net 299 >> 8 = 1, subnet 18 & 15 = 2 and universe 299 & 15 = 11.
// Universe 1 and anything below it give 0, 0, 0.
ArtNetAddress artNetAddressForUniverse(int universe)
{
    const int a = universe < 1 ? 0 : universe - 1;
    return {a >> 8, (a >> 4) & 15, a & 15};
}

void DmxInterfaceManager::applyConfigToDescriptor(DmxInterfaceDescriptor *descriptor) const
{
    if (!descriptor)
        return;
    DmxInterfaceConfig config;
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_configs.constFind(descriptor->id);
        if (it == m_configs.cend())
            return;
        // Copied so that the lock can be released before the config is applied.
        config = it.value();
    }
    if (config.id.isEmpty())
        return;
    config.applyTo(descriptor);
    // For a USB device the stored reconnect wish decides whether it is enabled, in place of the
    // config's enabled flag. applyConfigToInterface() follows the same rule.
    if (isUsbProtocol(descriptor->protocolType))
        descriptor->enabled = config.reconnectOnReturn;
    // Runs last so that model and directions fit the protocol type the descriptor ends up with.
    applyProtocolDefaults(descriptor);
}

void DmxInterfaceManager::applyConfigToInterface(DmxInterface *interface)
{
    if (!interface)
        return;
    // Only a stored record reaches the back end: a new one keeps what its
    // creator gave it.
    DmxInterfaceConfig config;
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_configs.constFind(interface->id());
        if (it == m_configs.cend())
            return;
        config = it.value();
    }
    if (config.id.isEmpty())
        return;
    interface->setEnabled(isUsbProtocol(config.protocolType) ? config.reconnectOnReturn : config.enabled);
    // An empty stored name would otherwise wipe the one the back end already has.
    if (!config.name.isEmpty())
        interface->setName(config.name);
    interface->setDirectionMode(config.directionMode);
    interface->setUniverse(config.universe);
    interface->setTargetAddress(config.targetAddress);
    interface->setTargetPort(config.targetPort);
    interface->setTargetSerialPort(config.targetSerialPort);
    interface->setRefreshRate(config.refreshRate);
}

void DmxInterfaceManager::startReconnectMonitoring()
{
    // Starting a running QTimer would restart its interval and push the next scan back, so an
    // active one is left alone.
    if (!m_reconnectTimer || m_reconnectTimer->isActive())
        return;
    m_reconnectTimer->start();
    qCInfo(dmxDefaultCategory).noquote() << "[DMX Reconnect] monitoring started";
}

void DmxInterfaceManager::updateReconnectMonitoring()
{
    if (!m_reconnectTimer)
        return;
    if (hasReconnectableInterfaces()) {
        startReconnectMonitoring();
    } else if (m_reconnectTimer->isActive()) {
        qCInfo(dmxDefaultCategory).noquote() << "[DMX Reconnect] monitoring stopped";
        m_reconnectTimer->stop();
    }
}

void DmxInterfaceManager::checkReconnectableInterfaces()
{
    // Nothing is left to wait for, so updateReconnectMonitoring() stops the timer and no scan is
    // made.
    if (!hasReconnectableInterfaces()) {
        updateReconnectMonitoring();
        return;
    }
    qCInfo(dmxDefaultCategory).noquote() << "[DMX Scan] periodic reconnect scan requested";
    rescan();
}

QList<DmxInterfaceDescriptor> DmxInterfaceManager::rescan()
{
    qCInfo(dmxDefaultCategory).noquote() << "[DMX Rescan] requested";
    m_activationInProgress = true;

    // Back ends of discovered devices are built anew; configured ones stay.
    QList<QPointer<DmxInterface>> snapshot;
    {
        QMutexLocker locker(&m_mutex);
        // Works on a copy so that close() runs without m_mutex held; the status slot that close()
        // triggers takes that mutex itself.
        snapshot = m_runtimeInterfaces;
    }
    for (qsizetype i = snapshot.size() - 1; i >= 0; --i) {
        DmxInterface *backEnd = snapshot.at(i).data();
        if (!backEnd || m_configuredInterfaceIds.contains(backEnd->id()))
            continue;
        backEnd->close();
        // Deletion waits for the event loop, so the pointer can still be compared when its entry
        // is removed below.
        backEnd->deleteLater();
        QMutexLocker locker(&m_mutex);
        m_runtimeInterfaces.removeIf([backEnd](const QPointer<DmxInterface> &entry) { return entry == backEnd; });
    }
    m_descriptors.clear();

    DmxInterfaceDescriptor virtualTest = virtualTestDescriptor();
    // Applied before the back end is created, so that createInterface() gets the stored settings.
    applyConfigToDescriptor(&virtualTest);
    storeDescriptor(virtualTest);
    if (DmxInterface *backEnd = createInterface(virtualTest))
        registerRuntimeInterface(backEnd, false);

    ensureDefaultRoutes();
    const bool pruned = pruneStaleRoutes(true);
    // The flag covers the rebuilding and the route work, and is lowered before any interface is
    // opened.
    m_activationInProgress = false;

    openEnabledInterfaces();
    if (pruned) {
        notifySettingsChanged();
        emit routingChanged();
    }
    updateReconnectMonitoring();

    // Taken again after opening, so that the returned and announced list reflects how each open
    // went.
    m_descriptors = interfaces();
    qCInfo(dmxDefaultCategory).noquote()
        << QStringLiteral("[DMX Discovery] final descriptors count=%1").arg(m_descriptors.size());
    emit interfacesChanged();
    updateReconnectMonitoring();
    return m_descriptors;
}
