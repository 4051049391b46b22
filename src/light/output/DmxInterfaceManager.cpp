/*
 * Keeps three stores of DMX interfaces matched by id: descriptors, settings and live back ends.
 * Registering a back end links them: settings are applied to it, then its descriptor is written
 * into the other two stores. interfaces() overlays the live descriptors on the known ones, and
 * refreshInterfaceStatus makes that merged list the known one before it signals. The helpers
 * ending in Locked expect m_mutex to be held already, since it is not recursive and taking it
 * twice on one thread would deadlock.
 */
#include "light/output/DmxInterfaceManager.h"

#include "light/output/ArtNetDmxInterface.h"
#include "light/output/DmxInterface.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/DmxManagerLog.h"
#include "light/output/EnttecOpenDmxInterface.h"
#include "light/output/EnttecUsbProInterface.h"
#include "light/output/LogThrottle.h"
#include "light/output/SacnDmxInterface.h"
#include "light/output/VirtualDmxInterface.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

bool isUsbProtocol(int protocol)
{
    return protocol == int(DmxProtocol::OpenDmxUsb) || protocol == int(DmxProtocol::EnttecPro);
}

} // namespace

DmxInterfaceManager::DmxInterfaceManager(QObject *parent)
    : QObject(parent)
{
    m_reconnectTimer = new QTimer(this);
    // Repeats every two seconds once started; setting it up here does not start it.
    m_reconnectTimer->setInterval(2000);
    m_reconnectTimer->setSingleShot(false);
    connect(m_reconnectTimer, &QTimer::timeout, this, &DmxInterfaceManager::checkReconnectableInterfaces);
    // The serial ports are listed when the owner asks (requestRescan).
    applySerialPorts({});
}

DmxInterfaceManager::~DmxInterfaceManager()
{
    stopDiscovery();
}

DmxInterface *DmxInterfaceManager::createInterface(const DmxInterfaceDescriptor &descriptor)
{
    // A negative protocol becomes a large unsigned number and ends in the default branch, as does
    // 5, the value a default descriptor carries. Callers must expect null.
    switch (unsigned(descriptor.protocolType)) {
    case 0:
        return new VirtualDmxInterface(descriptor, this);
    case 1:
        return new EnttecOpenDmxInterface(descriptor, this);
    case 2:
        return new EnttecUsbProInterface(descriptor, this);
    case 3:
        return new ArtNetDmxInterface(descriptor, this);
    case 4:
        return new SacnDmxInterface(descriptor, this);
    default:
        return nullptr;
    }
}

DmxInterface *DmxInterfaceManager::interfaceForIdLocked(const QString &id) const
{
    for (const QPointer<DmxInterface> &entry : m_runtimeInterfaces) {
        // A QPointer turns null when its back end is deleted, so dead entries can stay in the list
        // and are skipped.
        DmxInterface *backEnd = entry.data();
        if (backEnd && backEnd->descriptor().id == id)
            return backEnd;
    }
    return nullptr;
}

DmxInterface *DmxInterfaceManager::interfaceForId(const QString &id) const
{
    // all_of is true for an empty range, so an empty id returns here as well as one of spaces.
    // Other ids are compared untrimmed: " a" does not find "a".
    if (std::all_of(id.cbegin(), id.cend(), [](QChar c) { return c.isSpace(); }))
        return nullptr;
    QMutexLocker locker(&m_mutex);
    return interfaceForIdLocked(id);
}

DmxInterfaceDescriptor *DmxInterfaceManager::findDescriptor(const QString &id)
{
    QMutexLocker locker(&m_mutex);
    for (DmxInterfaceDescriptor &descriptor : m_descriptors) {
        if (descriptor.id == id)
            return &descriptor;
    }
    return nullptr;
}

DmxInterfaceConfig DmxInterfaceManager::interfaceConfig(const QString &id) const
{
    QMutexLocker locker(&m_mutex);
    DmxInterfaceConfig config = m_configs.value(id);
    // An unknown id yields a default record with an empty id. Filling it in gives the caller a
    // usable record without adding one to m_configs.
    if (config.id.isEmpty())
        config.id = id;
    return config;
}

int DmxInterfaceManager::indexOfRouteLocked(int universe, const QString &trimmedId) const
{
    for (qsizetype i = 0; i < m_routes.size(); ++i) {
        const DmxUniverseRoute &route = m_routes.at(i);
        if (route.universe == universe && route.interfaceId == trimmedId)
            return int(i);
    }
    return -1;
}

int DmxInterfaceManager::indexOfRoute(int universe, const QString &interfaceId) const
{
    const QString id = interfaceId.trimmed();
    QMutexLocker locker(&m_mutex);
    return indexOfRouteLocked(universe, id);
}

bool DmxInterfaceManager::hasReconnectableInterfaces() const
{
    QMutexLocker locker(&m_mutex);
    for (auto it = m_configs.cbegin(); it != m_configs.cend(); ++it) {
        const DmxInterfaceConfig &config = it.value();
        // reconnectOnReturn decides, not enabled: a disabled USB interface can still be awaited.
        if (!isUsbProtocol(config.protocolType) || !config.reconnectOnReturn)
            continue;
        const DmxInterfaceDescriptor *known = nullptr;
        for (const DmxInterfaceDescriptor &descriptor : m_descriptors) {
            if (descriptor.id == it.key()) {
                known = &descriptor;
                break;
            }
        }
        if (!known)
            return true;
        const DmxInterface *backEnd = interfaceForIdLocked(it.key());
        const bool present = known->available && known->connected
                             && known->origin != int(DmxInterfaceOrigin::SavedMissing);
        // One failed condition is enough: a device that is available and connected but whose back
        // end is closed still counts as awaited, as does one marked SavedMissing.
        if (!(present && backEnd && backEnd->isOpen()))
            return true;
    }
    return false;
}

QList<DmxInterface *> DmxInterfaceManager::runtimeInterfaces() const
{
    QMutexLocker locker(&m_mutex);
    QList<DmxInterface *> result;
    result.reserve(m_runtimeInterfaces.size());
    for (const QPointer<DmxInterface> &entry : m_runtimeInterfaces) {
        if (entry)
            result.append(entry.data());
    }
    return result;
}

QList<DmxInterfaceDescriptor> DmxInterfaceManager::descriptors() const
{
    return m_descriptors;
}

QList<DmxInterfaceDescriptor> DmxInterfaceManager::interfaces() const
{
    QList<DmxInterfaceDescriptor> merged = m_descriptors;
    QMutexLocker locker(&m_mutex);
    for (const QPointer<DmxInterface> &entry : m_runtimeInterfaces) {
        if (!entry)
            continue;
        const DmxInterfaceDescriptor &live = entry->descriptor();
        bool found = false;
        for (DmxInterfaceDescriptor &descriptor : merged) {
            if (descriptor.id == live.id) {
                // The live descriptor replaces the known one whole but in the same row, so the
                // order of the known list survives. Only the copy changes, not m_descriptors.
                descriptor = live;
                found = true;
                break;
            }
        }
        if (!found)
            merged.append(live);
    }
    return merged;
}

void DmxInterfaceManager::registerRuntimeInterface(DmxInterface *interface, bool configured)
{
    if (!interface)
        return;
    if (configured)
        m_configuredInterfaceIds.append(interface->id());
    connect(interface, &DmxInterface::statusChanged, this, &DmxInterfaceManager::onRuntimeInterfaceStatusChanged);
    connect(interface, &DmxInterface::errorOccurred, this, &DmxInterfaceManager::onRuntimeInterfaceErrorOccurred);
    {
        // The block releases the mutex before storeConfigFromDescriptor, which takes it again.
        QMutexLocker locker(&m_mutex);
        m_runtimeInterfaces.append(QPointer<DmxInterface>(interface));
    }
    // This step comes first because the two stores below record whatever descriptor it leaves in
    // the back end. Storing first would overwrite the saved settings with the values the back end
    // arrived with.
    applyConfigToInterface(interface);
    storeConfigFromDescriptor(interface->descriptor());
    storeDescriptor(interface->descriptor());
}

void DmxInterfaceManager::removeRuntimeInterface(const QString &id)
{
    QMutexLocker locker(&m_mutex);
    // At most one entry goes, the latest registered with this id. The reference entry is invalid
    // after removeAt, hence the immediate break.
    for (qsizetype i = m_runtimeInterfaces.size() - 1; i >= 0; --i) {
        const QPointer<DmxInterface> &entry = m_runtimeInterfaces.at(i);
        if (entry && entry->descriptor().id == id) {
            m_runtimeInterfaces.removeAt(i);
            break;
        }
    }
    m_configuredInterfaceIds.removeAll(id);
}

void DmxInterfaceManager::storeDescriptor(const DmxInterfaceDescriptor &descriptor)
{
    for (DmxInterfaceDescriptor &known : m_descriptors) {
        if (known.id == descriptor.id) {
            known = descriptor;
            return;
        }
    }
    m_descriptors.append(descriptor);
}

void DmxInterfaceManager::storeConfigFromDescriptor(const DmxInterfaceDescriptor &descriptor)
{
    QMutexLocker locker(&m_mutex);
    const auto stored = m_configs.constFind(descriptor.id);
    const bool hadRecord = stored != m_configs.cend();
    // The fields are all overwritten below, so an old record matters only for its reconnect flag
    // and port. Without one, both come from the descriptor, and a disabled interface starts with
    // reconnectOnReturn false.
    DmxInterfaceConfig config = hadRecord ? stored.value() : DmxInterfaceConfig::fromDescriptor(descriptor);
    const bool previousReconnect = config.reconnectOnReturn;
    const quint16 previousPort = config.targetPort;

    config.id = descriptor.id;
    config.name = descriptor.name;
    config.enabled = descriptor.enabled;
    config.universe = descriptor.universe < 1 ? 1 : descriptor.universe;
    config.directionMode = descriptor.directionMode;
    config.protocolType = descriptor.protocolType;
    config.refreshRate = descriptor.refreshRate < 1 ? 40 : descriptor.refreshRate;
    config.targetAddress = descriptor.targetAddress;
    // With a stored 0, an Art-Net port of 6454 is kept as 0, while 7000 is stored as 7000. With a
    // stored 7000, a change to 6454 is stored as 6454.
    config.targetPort = descriptor.targetPort;
    // A stored 0 stands for the default port the back end was given: the
    // settings keep the 0 they were read with.
    if (previousPort == 0 && descriptor.targetPort == defaultTargetPort(descriptor.protocolType))
        config.targetPort = 0;
    config.targetSerialPort = descriptor.targetSerialPort;
    // A disabled USB interface keeps waiting for its hardware if it did.
    config.reconnectOnReturn = descriptor.enabled;
    // For example, a USB interface whose record has the flag set keeps it when disabled, while an
    // Art-Net one loses it.
    if (isUsbProtocol(descriptor.protocolType) && !descriptor.enabled)
        config.reconnectOnReturn = previousReconnect;
    config.inputEnabled = config.directionMode == int(DmxDirection::Input)
                          || config.directionMode == int(DmxDirection::InputOutput);
    config.outputEnabled = config.directionMode == int(DmxDirection::Output)
                           || config.directionMode == int(DmxDirection::InputOutput);
    m_configs.insert(descriptor.id, config);
}

void DmxInterfaceManager::refreshInterfaceStatus(const QString &id)
{
    // Replaces the whole list, so pointers from findDescriptor become invalid here. interfaces()
    // has released the mutex before the emit, so slots may call back into the manager.
    m_descriptors = interfaces();
    emit interfaceStatusChanged(id);
}

void DmxInterfaceManager::notifySettingsChanged()
{
    qCInfo(dmxDefaultCategory).noquote()
        << "[DMX Project] settings changed in memory; persist by saving the project";
    emit settingsSaved();
}

void DmxInterfaceManager::setThrottleClock(std::function<qint64()> nowMs)
{
    m_throttleClock = std::move(nowMs);
}

bool DmxInterfaceManager::throttleAllows(const QString &key, int intervalMs) const
{
    // Without an installed clock the system's wall time is used; installing an empty function
    // returns to it.
    const qint64 now = m_throttleClock ? m_throttleClock() : QDateTime::currentMSecsSinceEpoch();
    return Orvalis::Light::logThrottleAllows(key, intervalMs, now);
}
