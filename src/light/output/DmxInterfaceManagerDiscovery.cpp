/*
 * Turns a list of serial ports into the manager's set of DMX interfaces, with the saved settings
 * laid over what was found. The list comes from a direct scan, from a worker thread that posts its
 * result back to the manager's thread, or from a list set for tests. These paths meet in
 * applySerialPorts, which rebuilds discovered back ends, restores saved records, checks routes,
 * opens what is enabled and then announces the result. A generation counter and the pending and
 * stopped flags decide whether a worker's result still counts. m_mutex is taken for short accesses
 * to the stored configs and the back end list.
 */
#include "light/output/DmxInterfaceManager.h"

#include "light/output/DmxInterface.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/DmxManagerLog.h"
#include "light/output/DmxSerialDiscovery.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSerialPortInfo>
#include <QThread>
#include <QTimer>

namespace {

// A port still typed OpenDmxCandidate does not count as USB here, so the reconnect flag has no say
// in whether it is enabled.
bool isUsbProtocol(int protocol)
{
    return protocol == int(DmxProtocol::OpenDmxUsb) || protocol == int(DmxProtocol::EnttecPro);
}

} // namespace

// Built anew on each applySerialPorts pass under a fixed id, so that a stored record with that id
// can be laid over it. It starts available and connected, as no hardware has to be found, but
// disabled.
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

// Protocols other than EnttecPro, network and virtual ones included, get output only.
QList<int> supportedDirectionsFor(int protocol)
{
    if (protocol == int(DmxProtocol::EnttecPro))
        return {int(DmxDirection::Input), int(DmxDirection::Output)};
    return {int(DmxDirection::Output)};
}

// Call this once the protocol type is settled, since the model and the direction list are derived
// from it. The two USB protocols have their model overwritten and the confirmation request
// cleared; a candidate's model is replaced only while it still needs confirmation. For other
// protocols only the directions change.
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

// 6454 is the standard UDP port of Art-Net and 5568 that of sACN. A result of 0 means the protocol
// has no network port.
quint16 defaultTargetPort(int protocol)
{
    if (protocol == int(DmxProtocol::ArtNet))
        return 6454;
    if (protocol == int(DmxProtocol::sACN))
        return 5568;
    return 0;
}

ArtNetAddress artNetAddressForUniverse(int universe)
{
    // Universes count from 1 here but Art-Net addresses count from 0. Anything below 1 is treated
    // as universe 1.
    const int a = universe < 1 ? 0 : universe - 1;
    // Splits the number into its high bits, the middle four and the low four. Universe 300 gives a
    // = 299, hence 299 >> 8 = 1, 18 & 15 = 2 and 299 & 15 = 11; put together again, 256 + 32 + 11
    // = 299.
    return {a >> 8, (a >> 4) & 15, a & 15};
}

// The record is copied under the lock and applied after its release. A descriptor without a record
// stays as its creator filled it.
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
        config = it.value();
    }
    if (config.id.isEmpty())
        return;
    config.applyTo(descriptor);
    // For USB devices the reconnect flag decides, not the stored enabled flag, so a device that
    // was waiting for its hardware is switched on when it comes back. This has to follow applyTo
    // so that this value wins.
    if (isUsbProtocol(descriptor->protocolType))
        descriptor->enabled = config.reconnectOnReturn;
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
    // The record's own protocol picks the flag here, by the same rule as for descriptors.
    interface->setEnabled(isUsbProtocol(config.protocolType) ? config.reconnectOnReturn : config.enabled);
    if (!config.name.isEmpty())
        interface->setName(config.name);
    interface->setDirectionMode(config.directionMode);
    interface->setUniverse(config.universe);
    interface->setTargetAddress(config.targetAddress);
    // A stored port of 0 stands for the protocol's default port.
    interface->setTargetPort(config.targetPort != 0 ? config.targetPort
                                                    : defaultTargetPort(interface->descriptor().protocolType));
    interface->setTargetSerialPort(config.targetSerialPort);
    interface->setRefreshRate(config.refreshRate);
}

// A running timer is left alone: starting it again would restart its interval, and frequent
// callers could keep it from ever firing.
void DmxInterfaceManager::startReconnectMonitoring()
{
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

// Checks again before scanning, so that the timer is stopped once nothing is left to wait for.
void DmxInterfaceManager::checkReconnectableInterfaces()
{
    if (!hasReconnectableInterfaces()) {
        updateReconnectMonitoring();
        return;
    }
    qCInfo(dmxDefaultCategory).noquote() << "[DMX Scan] periodic reconnect scan requested";
    requestRescan();
}

// Scans on the caller's thread and returns the finished list, so it blocks for as long as listing
// the ports takes.
QList<DmxInterfaceDescriptor> DmxInterfaceManager::rescan()
{
    qCInfo(dmxDefaultCategory).noquote() << "[DMX Rescan] requested";
    // A scan still running on the worker is older than this one.
    ++m_scanGeneration;
    // Cleared here because applyScanResult drops the overtaken worker's result before it gets to
    // clear the flag.
    m_scanPending = false;
    if (!m_testSerialPorts)
        m_scannedSerialPorts = listSerialPorts();
    return applySerialPorts(knownSerialPorts());
}

// Returns before the scan is done; the result arrives through applyScanResult. A request made
// while a scan is pending is dropped, since the running scan will deliver. With test ports the
// work is done at once, without a worker.
void DmxInterfaceManager::requestRescan()
{
    if (m_testSerialPorts) {
        rescan();
        return;
    }
    if (m_discoveryStopped || m_scanPending)
        return;
    qCInfo(dmxDefaultCategory).noquote() << "[DMX Rescan] requested";
    // An earlier worker may still be running, for instance after rescan() overtook it. A QThread
    // must not be destroyed while it runs, and the reset below lets go of the old one.
    if (m_scanThread)
        m_scanThread->wait();
    m_scanPending = true;
    // The number travels with the result, so that applyScanResult can tell whether it is still the
    // newest.
    const quint64 generation = ++m_scanGeneration;
    // The worker only lists ports; the manager's objects are touched back on
    // its own thread. The destructor joins the worker before the manager dies.
    m_scanThread.reset(QThread::create([this, generation] {
        const QList<SerialPortFacts> ports = listSerialPorts();
        // The queued call runs from the manager's event loop. The list is captured by value
        // because the worker's local is gone by then.
        QMetaObject::invokeMethod(
            this, [this, ports, generation] { applyScanResult(ports, generation); }, Qt::QueuedConnection);
    }));
    m_scanThread->setObjectName(QStringLiteral("DmxRescan"));
    m_scanThread->start();
}

bool DmxInterfaceManager::isRescanPending() const
{
    return m_scanPending;
}

// The flag is raised before the wait, so a result that is already queued gets dropped on arrival.
// After the wait no worker uses the manager any more.
void DmxInterfaceManager::stopDiscovery()
{
    m_discoveryStopped = true;
    m_scanPending = false;
    if (m_scanThread)
        m_scanThread->wait();
}

// The scanner runs on the worker for requestRescan() and on the caller's thread for rescan(), so
// it must work on both. Set it while no scan is running, as the worker reads it without a lock.
void DmxInterfaceManager::setSerialPortScanner(std::function<QList<SerialPortFacts>()> scanner)
{
    m_serialPortScanner = std::move(scanner);
}

// Called from the worker as well, so it touches no state of the manager but the scanner. An
// installed scanner replaces the system query completely.
QList<SerialPortFacts> DmxInterfaceManager::listSerialPorts() const
{
    if (m_serialPortScanner)
        return m_serialPortScanner();
    QList<SerialPortFacts> ports;
    const QList<QSerialPortInfo> available = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : available)
        ports.append(serialPortFacts(port));
    return ports;
}

QList<SerialPortFacts> DmxInterfaceManager::knownSerialPorts() const
{
    return m_testSerialPorts ? *m_testSerialPorts : m_scannedSerialPorts;
}

// Applies the last known ports at once, so the list is filled without waiting, and then asks for a
// fresh scan that applies its own result later.
void DmxInterfaceManager::refreshInterfaces()
{
    if (m_testSerialPorts) {
        rescan();
        return;
    }
    applySerialPorts(m_scannedSerialPorts);
    requestRescan();
}

void DmxInterfaceManager::applyScanResult(const QList<SerialPortFacts> &ports, quint64 generation)
{
    // A later scan or a shut-down makes this result stale.
    if (m_discoveryStopped || generation != m_scanGeneration || m_testSerialPorts)
        return;
    m_scanPending = false;
    // The worker has posted its last word; it ends at once.
    m_scanThread->wait();
    // Kept so that refreshInterfaces() and discoverSerialInterfaces() can work without querying
    // the system again.
    m_scannedSerialPorts = ports;
    applySerialPorts(ports);
    emit rescanFinished();
}

// The order matters: discovered back ends are cleared out, the virtual one and the found devices
// are built, saved records fill the gaps, and only then are routes checked and back ends opened.
QList<DmxInterfaceDescriptor> DmxInterfaceManager::applySerialPorts(const QList<SerialPortFacts> &ports)
{
    // Stays set until the list and the routes are complete. It is lowered before
    // openEnabledInterfaces(), so opening runs with the flag down.
    m_activationInProgress = true;

    // Back ends of discovered devices are built anew; configured ones stay.
    QList<QPointer<DmxInterface>> snapshot;
    {
        QMutexLocker locker(&m_mutex);
        snapshot = m_runtimeInterfaces;
    }
    // Walking a snapshot lets close() run without the lock and keeps the removal below from
    // upsetting the loop. An entry turns null if its back end is deleted in the meantime.
    for (qsizetype i = snapshot.size() - 1; i >= 0; --i) {
        DmxInterface *backEnd = snapshot.at(i).data();
        if (!backEnd || m_configuredInterfaceIds.contains(backEnd->id()))
            continue;
        backEnd->close();
        // The object lives on until the event loop runs, so the pointer compared below is still
        // valid.
        backEnd->deleteLater();
        QMutexLocker locker(&m_mutex);
        m_runtimeInterfaces.removeIf([backEnd](const QPointer<DmxInterface> &entry) { return entry == backEnd; });
    }
    m_descriptors.clear();

    DmxInterfaceDescriptor virtualTest = virtualTestDescriptor();
    applyConfigToDescriptor(&virtualTest);
    storeDescriptor(virtualTest);
    if (DmxInterface *backEnd = createInterface(virtualTest))
        registerRuntimeInterface(backEnd, false);

    int present = 0;
    const QList<DmxInterfaceDescriptor> discovered = discoverSerialDescriptors(ports);
    for (DmxInterfaceDescriptor d : discovered) {
        // Hardware that is plugged in overrides an earlier removal by the user.
        m_deletedInterfaceIds.remove(d.id);
        applyConfigToDescriptor(&d);
        const DmxInterfaceConfig stored = interfaceConfig(d.id);
        if (d.protocolType == int(DmxProtocol::OpenDmxCandidate) && d.requiresConfirmation)
            d.statusText = QStringLiteral("Confirmation required");
        storeDescriptor(d);
        ++present;
        qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Discovery] hardware present id=%1").arg(d.id);
        qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Discovery] accepted id=%1 protocol=%2")
                                                    .arg(d.id, dmxProtocolToString(d.protocolType));
        if (isUsbProtocol(d.protocolType) && stored.reconnectOnReturn) {
            qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Reconnect] candidate id=%1").arg(d.id);
            qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Reconnect] hardware found id=%1").arg(d.id);
        }
        if (DmxInterface *backEnd = createInterface(d)) {
            registerRuntimeInterface(backEnd, false);
            qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Factory] instantiated backend=%1 id=%2")
                                                        .arg(QString::fromLatin1(backEnd->metaObject()->className()), d.id);
        }
    }
    qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Discovery] usb available count=%1").arg(present);
    // Comes after discovery because it skips ids that already have a back end, so a saved device
    // that was just found is not added a second time.
    restoreConfiguredInterfaces();

    ensureDefaultRoutes();
    // The outcome is held back and announced only after the back ends have been opened.
    const bool pruned = pruneStaleRoutes(true);
    m_activationInProgress = false;

    openEnabledInterfaces();
    if (pruned) {
        notifySettingsChanged();
        emit routingChanged();
    }
    updateReconnectMonitoring();

    // Replaces the list built step by step above, since opening can change the state of a back
    // end.
    m_descriptors = interfaces();
    qCInfo(dmxDefaultCategory).noquote()
        << QStringLiteral("[DMX Discovery] final descriptors count=%1").arg(m_descriptors.size());
    emit interfacesChanged();
    // Slots run by the signal above can change which interfaces wait for hardware, so the timer is
    // matched to them once more.
    updateReconnectMonitoring();
    return m_descriptors;
}

QList<DmxInterfaceDescriptor> DmxInterfaceManager::discoverSerialInterfaces() const
{
    return discoverSerialDescriptors(knownSerialPorts());
}

// An empty list also switches to test ports, because the other methods test whether a list was set
// and not whether it has entries. That gives a run with no hardware present.
void DmxInterfaceManager::setSerialPortsForTesting(const QList<SerialPortFacts> &ports)
{
    m_testSerialPorts = ports;
}

// Works through the stored records that have no back end. Network and virtual ones get a back end,
// while absent USB devices get only a descriptor that shows them as disconnected.
// setInterfaceEnabled() also uses it to bring up an id that has no descriptor yet.
void DmxInterfaceManager::restoreConfiguredInterfaces()
{
    QStringList ids;
    {
        QMutexLocker locker(&m_mutex);
        ids = m_configs.keys();
    }
    // Sorting makes the order of creation independent of the order in which the map yields its
    // keys.
    std::sort(ids.begin(), ids.end());
    for (const QString &id : std::as_const(ids)) {
        if (m_deletedInterfaceIds.contains(id)) {
            qCInfo(dmxDefaultCategory).noquote()
                << QStringLiteral("[DMX Rescan] skipped deleted missing interface id=%1").arg(id);
            continue;
        }
        if (id.trimmed().isEmpty() || interfaceForId(id))
            continue;
        DmxInterfaceConfig record = interfaceConfig(id);
        // A record without an id of its own takes the key it is stored under.
        if (record.id.isEmpty())
            record.id = id;
        DmxInterfaceDescriptor d;
        d.id = record.id;
        d.name = record.name.isEmpty() ? record.id : record.name;
        d.enabled = record.enabled;
        // The upper limit matches the 15-bit Art-Net range: universe 32768 becomes address 32767,
        // or 127, 15, 15. A stored 0 becomes 1 and 40000 becomes 32768.
        d.universe = std::clamp(record.universe, 1, 32768);
        d.directionMode = record.directionMode;

        int p = record.protocolType;
        // A candidate type in a record is treated as an unknown protocol, and the prefix of the id
        // settles it: an id that starts with "sacn:" in any letter case becomes sACN. Without a
        // known prefix the type stays and ends in the warning branch below.
        if (p == int(DmxProtocol::OpenDmxCandidate)) {
            const QString lower = id.trimmed().toLower();
            if (lower.startsWith(QLatin1String("artnet:")))
                p = int(DmxProtocol::ArtNet);
            else if (lower.startsWith(QLatin1String("sacn:")))
                p = int(DmxProtocol::sACN);
            else if (lower.startsWith(QLatin1String("virtual:")))
                p = int(DmxProtocol::Virtual);
            else if (lower.startsWith(QLatin1String("serial:enttecpro:")))
                p = int(DmxProtocol::EnttecPro);
            else if (lower.startsWith(QLatin1String("serial:opendmxusb:")))
                p = int(DmxProtocol::OpenDmxUsb);
        }
        d.protocolType = p;
        d.refreshRate = record.refreshRate < 1 ? 40 : record.refreshRate;
        d.targetAddress = record.targetAddress;
        d.targetPort = record.targetPort;
        d.targetSerialPort = record.targetSerialPort;
        d.available = false;
        d.connected = false;
        d.statusText = QCoreApplication::translate("DmxInterfaceManager", "Configured");
        d.model = dmxProtocolLabel(p);
        // For the USB protocols this replaces the label just set by the device's model name; the
        // others keep the label.
        applyProtocolDefaults(&d);

        if (p == int(DmxProtocol::ArtNet)) {
            if (d.targetPort == 0)
                d.targetPort = 6454;
            d.available = true;
            d.origin = int(DmxInterfaceOrigin::NetworkConfigured);
        } else if (p == int(DmxProtocol::sACN)) {
            if (d.targetPort == 0)
                d.targetPort = 5568;
            d.available = true;
            d.origin = int(DmxInterfaceOrigin::NetworkConfigured);
        } else if (p == int(DmxProtocol::Virtual)) {
            d.available = true;
            d.origin = int(DmxInterfaceOrigin::Virtual);
        } else if (isUsbProtocol(p)) {
            // Only the descriptor is disabled. The record keeps its reconnect flag, from which
            // applyConfigToDescriptor() enables the device when it returns.
            d.available = d.connected = d.enabled = false;
            d.origin = int(DmxInterfaceOrigin::SavedMissing);
            d.statusText = QCoreApplication::translate("DmxInterfaceManager", "Deconnectee");
            d.lastError = QCoreApplication::translate("DmxInterfaceManager", "Materiel absent");
            d.name = record.name.trimmed().isEmpty() ? dmxProtocolLabel(p) : record.name.trimmed();
            if (record.reconnectOnReturn)
                qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Reconnect] waiting for hardware id=%1").arg(id);
            qCInfo(dmxDefaultCategory).noquote()
                << QStringLiteral("[DMX Discovery] saved missing id=%1 protocol=%2").arg(id, dmxProtocolToString(p));
            storeDescriptor(d);
            continue;
        } else if (p == int(DmxProtocol::OpenDmxCandidate)) {
            qWarning() << "[DmxInterfaceManager] skip saved interface with unknown protocol" << id;
            storeDescriptor(d);
            continue;
        } else {
            d.available = true;
            d.origin = int(DmxInterfaceOrigin::NetworkConfigured);
        }
        d.statusText = QCoreApplication::translate("DmxInterfaceManager", "Configured");
        // Registered as configured, so later passes of applySerialPorts() leave the back end in
        // place and do not rebuild it.
        if (DmxInterface *backEnd = createInterface(d))
            registerRuntimeInterface(backEnd, true);
        else
            storeDescriptor(d);
    }
}
