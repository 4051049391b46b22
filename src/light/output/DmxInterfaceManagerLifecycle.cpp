/*
 * Adds, removes, rebuilds, enables and closes DMX interfaces while keeping three places in step:
 * the descriptor list, the stored records and the live back ends. Setters write the descriptor and
 * the record first and then call the back end, whose status signal returns through
 * onRuntimeInterfaceStatusChanged and can replace the descriptor list, so pointers into that list
 * are not used across such calls. Failed opens and lost links meet in handleCommunicationFailure,
 * which closes the back end, marks its record for reconnection and starts the timer.
 * m_activationInProgress is set while back ends are being swapped or switched.
 */
#include "light/output/DmxInterfaceManager.h"

#include "base/Logging.h"
#include "light/output/ArtNetDmxInterface.h"
#include "light/output/DmxInterface.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/DmxManagerLog.h"
#include "light/output/SacnDmxInterface.h"

#include <QDebug>
#include <QHostAddress>
#include <QMutexLocker>

namespace {

// Picks the protocols whose hardware can be unplugged and come back. OpenDmxCandidate is not among
// them.
bool isUsbProtocol(int protocol)
{
    return protocol == int(DmxProtocol::OpenDmxUsb) || protocol == int(DmxProtocol::EnttecPro);
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool isNetworkProtocol(int protocol)
{
    return protocol == int(DmxProtocol::ArtNet) || protocol == int(DmxProtocol::sACN);
}

// Where a network back end sends: the address as configured (the one in use
// when none is), and the port in use.
QString networkTargetText(const DmxInterface *interface)
{
    const DmxInterfaceDescriptor &d = interface->descriptor();
    QString address = d.targetAddress.trimmed();
    quint16 port = d.targetPort;
    QHostAddress inUse;
    // Any other kind of back end keeps the descriptor's port and leaves the address in use unset.
    if (const auto *artNet = qobject_cast<const ArtNetDmxInterface *>(interface)) {
        inUse = artNet->targetHostAddress();
        port = artNet->targetHostPort();
    } else if (const auto *sacn = qobject_cast<const SacnDmxInterface *>(interface)) {
        inUse = sacn->targetHostAddress();
        port = sacn->targetHostPort();
    }
    // An unset QHostAddress yields an empty string, which leads to the text with the port alone
    // further down.
    if (address.isEmpty())
        address = inUse.toString();
    if (port == 0)
        port = defaultTargetPort(d.protocolType);
    if (address.isEmpty())
        return QStringLiteral("port %1").arg(port);
    // An IPv6 address contains colons itself. The brackets give the form [address]:port, in which
    // the port can still be told apart.
    if (address.contains(u':'))
        address = QStringLiteral("[%1]").arg(address);
    return QStringLiteral("%1:%2").arg(address).arg(port);
}

constexpr int MinUniverse = 1;
// Equals 128 nets of 16 sub-nets with 16 universes each, 128 * 16 * 16 = 32768, which is the span
// artNetAddressForUniverse() can express with a net of 0 to 127.
constexpr int MaxUniverse = 32768;

} // namespace

// Takes charge of the back end in either case: one whose id is already in use is scheduled for
// deletion, so the caller must not go on using the pointer after a refusal.
void DmxInterfaceManager::addInterface(DmxInterface *interface)
{
    if (!interface)
        return;
    const QString id = interface->id();
    if (interfaceForId(id)) {
        qWarning() << "DmxInterfaceManager: refusing duplicate interface id" << id;
        interface->deleteLater();
        return;
    }
    registerRuntimeInterface(interface, true);
    // The id may have been removed earlier. Left in this set, restoreConfiguredInterfaces() would
    // skip its record.
    m_deletedInterfaceIds.remove(id);
    storeConfigFromDescriptor(interface->descriptor());
    m_descriptors = interfaces();
    qCDebug(lcDmx) << "DmxInterfaceManager: manual interface added" << id << interface->model();
    notifySettingsChanged();
    emit interfacesChanged();
}

// Goes through the back ends whose descriptor says enabled. One that is already open is not opened
// again, but its status is still refreshed.
void DmxInterfaceManager::openEnabledInterfaces()
{
    qCDebug(lcDmx) << "DmxInterfaceManager: opening enabled interfaces";
    const QList<DmxInterface *> snapshot = runtimeInterfaces();
    for (DmxInterface *backEnd : snapshot) {
        if (!backEnd->descriptor().enabled)
            continue;
        const QString id = backEnd->id();
        const bool wasOpen = backEnd->isOpen();
        // Covers USB devices whose record asks for reconnection; they get the restore log lines
        // and are primed after a fresh open.
        const bool watched = isUsbProtocol(backEnd->descriptor().protocolType)
                             && interfaceConfig(id).reconnectOnReturn;
        const QString direction = dmxDirectionToString(backEnd->descriptor().directionMode);
        if (watched) {
            qCInfo(dmxDefaultCategory).noquote()
                << QStringLiteral("[DMX Restore] reopening interface id=%1 direction=%2").arg(id, direction);
        }
        if (!wasOpen && !backEnd->open()) {
            // The failure handler closes the back end and sets up the reconnection, so the loop
            // simply goes on with the next interface.
            handleCommunicationFailure(backEnd, backEnd->lastError());
            qCInfo(dmxDefaultCategory).noquote()
                << QStringLiteral("[DMX Device] opened=false id=%1 error=%2").arg(id, backEnd->lastError());
        } else if (watched) {
            qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Device] opened=true id=%1").arg(id);
            qCInfo(dmxDefaultCategory).noquote()
                << QStringLiteral("[DMX Routing] routes restored interfaceId=%1").arg(id);
            // A back end that was open all along is not primed again.
            if (!wasOpen)
                primeInterface(backEnd);
        }
        refreshInterfaceStatus(id);
    }
}

// Relies on sender(), so it works only as a slot of a back end; called directly, it does nothing.
void DmxInterfaceManager::onRuntimeInterfaceStatusChanged()
{
    auto *backEnd = qobject_cast<DmxInterface *>(sender());
    if (!backEnd)
        return;
    const DmxInterfaceDescriptor live = backEnd->descriptor();
    {
        QMutexLocker locker(&m_mutex);
        // An id missing from the list is not added here, yet its settings are stored below all the
        // same.
        for (DmxInterfaceDescriptor &known : m_descriptors) {
            if (known.id == live.id) {
                known = live;
                break;
            }
        }
    }
    // Writes the live state back to the settings, so a change that began in the back end is
    // recorded too.
    storeConfigFromDescriptor(live);
    refreshInterfaceStatus(live.id);
}

// An error from a known back end starts the reconnect path. One without such a sender is only
// passed on, as there is no interface to close.
void DmxInterfaceManager::onRuntimeInterfaceErrorOccurred(const QString &message)
{
    if (auto *backEnd = qobject_cast<DmxInterface *>(sender())) {
        handleCommunicationFailure(backEnd, message);
        return;
    }
    emit errorOccurred(message);
}

// Turns a failed open or a lost link into a pending reconnection. The wish to run is recorded
// first, then the back end is closed, the descriptor marked and the user told. Calling it again
// for the same interface repeats the message but leaves a running timer alone.
void DmxInterfaceManager::handleCommunicationFailure(DmxInterface *interface, const QString &message)
{
    if (!interface)
        return;
    const QString id = interface->id();
    const QString trimmed = message.trimmed();
    // A blank message falls back to the back end's own last error, read before close() touches the
    // back end.
    const QString error = trimmed.isEmpty() ? interface->lastError() : trimmed;
    qCInfo(dmxDefaultCategory).noquote()
        << QStringLiteral("[DMX Device] communication failure id=%1 error=%2").arg(id, error);
    // The message names the interface as it was when it failed.
    const bool network = isNetworkProtocol(interface->descriptor().protocolType);
    const QString shownName = interface->name().trimmed().isEmpty() ? id : interface->name().trimmed();
    const QString target = network ? networkTargetText(interface) : QString();

    DmxInterfaceConfig config = interfaceConfig(id);
    // Both flags are written before close(), so that slots it triggers already find the
    // reconnection wanted.
    config.enabled = true;
    config.reconnectOnReturn = true;
    // applyConfigToInterface() judges USB or not by the record's protocol, so an unknown type is
    // replaced by the descriptor's before the record is saved.
    if (config.protocolType == int(DmxProtocol::OpenDmxCandidate)) {
        if (const DmxInterfaceDescriptor *known = findDescriptor(id))
            config.protocolType = known->protocolType;
    }
    {
        QMutexLocker locker(&m_mutex);
        m_configs.insert(id, config);
    }

    interface->close();
    // The descriptor is marked after close(): the status slot that close()
    // triggers rebuilds the descriptor list, so no pointer into it is kept
    // across that call.
    if (DmxInterfaceDescriptor *known = findDescriptor(id)) {
        // Enabled stays true because it states what the user wants; available and connected state
        // what is the case now.
        known->enabled = true;
        known->available = false;
        known->connected = false;
        known->statusText = QStringLiteral("Communication failed");
        known->lastError = error;
        storeConfigFromDescriptor(*known);
    } else {
        storeConfigFromDescriptor(interface->descriptor());
    }
    refreshInterfaceStatus(id);
    emit interfacesChanged();
    qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Device] reconnect scheduled id=%1").arg(id);
    if (network) {
        emit errorOccurred(tr("Perte de communication DMX\n"
                              "La communication avec l'interface reseau %1 (cible %2) a echoue : %3\n"
                              "Orvalis l'a placee en echec propre et va tenter une reconnexion automatique.")
                               .arg(shownName, target, error));
    } else {
        emit errorOccurred(tr("Perte de communication DMX\n"
                              "La communication avec l'interface DMX USB active a echoue.\n"
                              "Orvalis l'a placee en echec propre et va tenter une reconnexion automatique."));
    }
    startReconnectMonitoring();
}

// The record replaces whatever is stored under its own id, so config.id has to be filled in.
void DmxInterfaceManager::storeConfigRecord(const DmxInterfaceConfig &config)
{
    QMutexLocker locker(&m_mutex);
    m_configs.insert(config.id, config);
}

// Hands out a copy where findDescriptor() gives a pointer, so the caller can keep using it after a
// back end's signal has replaced the list.
std::optional<DmxInterfaceDescriptor> DmxInterfaceManager::knownDescriptor(const QString &id)
{
    if (const DmxInterfaceDescriptor *known = findDescriptor(id))
        return *known;
    return std::nullopt;
}

// Works in three steps: the back ends leave the list, they are unhooked and closed, and then the
// record, descriptor and routes of the id go together under one lock.
void DmxInterfaceManager::removeInterface(const QString &id)
{
    if (isBlank(id)) {
        qWarning() << "[DmxInterfaceManager] removeInterface refused empty id";
        return;
    }
    qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Config] interface removed id=%1").arg(id);
    // This mark outlives the record. It is lifted when the id is found as hardware, added again,
    // or changed through most of the setters.
    m_deletedInterfaceIds.insert(id);
    qCDebug(lcDmx) << "[ArtNet] removeInterface id=" << id << "runtime count before=" << runtimeInterfaces().size();
    QList<QPointer<DmxInterface>> doomed;
    {
        QMutexLocker locker(&m_mutex);
        // Running backwards keeps the indexes still to come valid, since removeAt() shifts only
        // the later entries.
        for (qsizetype i = m_runtimeInterfaces.size() - 1; i >= 0; --i) {
            const QPointer<DmxInterface> &entry = m_runtimeInterfaces.at(i);
            if (entry && entry->id() == id) {
                doomed.append(entry);
                m_runtimeInterfaces.removeAt(i);
            }
        }
    }
    m_activationInProgress = true;
    // The back ends have left the list and the lock is released by now, so code that runs during
    // close() can take the mutex and no longer finds them.
    for (const QPointer<DmxInterface> &backEnd : doomed) {
        if (!backEnd)
            continue;
        // A back end on its way out reports nothing more to the manager: an
        // error while closing must not schedule a reconnection.
        disconnect(backEnd, nullptr, this, nullptr);
        backEnd->close();
        backEnd->deleteLater();
    }

    qsizetype routesRemoved = 0;
    {
        QMutexLocker locker(&m_mutex);
        m_configuredInterfaceIds.removeAll(id);
        m_configs.remove(id);
        m_descriptors.removeIf([&id](const DmxInterfaceDescriptor &d) { return d.id == id; });
        // The count decides below whether routingChanged is emitted; an interface without routes
        // leaves routing as it was.
        routesRemoved = m_routes.removeIf([&id](const DmxUniverseRoute &route) { return route.interfaceId == id; });
    }
    m_descriptors = interfaces();
    m_activationInProgress = false;
    notifySettingsChanged();
    if (routesRemoved > 0) {
        qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Routing] routes removed id=%1").arg(id);
        emit routingChanged();
    }
    emit interfacesChanged();
}

// Replaces the back end of an id by a new one. Its description comes from the first source that
// exists: the live back end, then the known descriptor, then the stored record.
void DmxInterfaceManager::rebuildRuntimeInterface(const QString &id)
{
    if (isBlank(id)) {
        qWarning() << "[ArtNet] rebuildRuntimeInterface refused empty id";
        return;
    }
    qCDebug(lcDmx) << "[ArtNet] rebuildRuntimeInterface id=" << id << "runtime count before="
                   << runtimeInterfaces().size();

    DmxInterfaceDescriptor d;
    m_activationInProgress = true;
    // Noted before the old back end is removed, so that the new one is registered with the same
    // standing.
    const bool configured = m_configuredInterfaceIds.contains(id);
    if (DmxInterface *old = interfaceForId(id)) {
        d = old->descriptor();
        {
            // The protocol is the stored one: a protocol change reaches the
            // settings before the back end is replaced.
            QMutexLocker locker(&m_mutex);
            const auto stored = m_configs.constFind(id);
            if (stored != m_configs.cend())
                d.protocolType = stored->protocolType;
        }
        removeRuntimeInterface(id);
        // Closed before it goes, so that its device (and a serial port's
        // lock) is free for the new back end.
        disconnect(old, nullptr, this, nullptr);
        old->close();
        old->deleteLater();
    } else if (const std::optional<DmxInterfaceDescriptor> known = knownDescriptor(id)) {
        d = *known;
    } else {
        const DmxInterfaceConfig config = interfaceConfig(id);
        d.id = id;
        d.enabled = config.enabled;
        d.universe = config.universe;
        d.directionMode = config.directionMode;
        d.protocolType = config.protocolType;
        d.refreshRate = config.refreshRate;
        d.targetAddress = config.targetAddress;
        d.targetPort = config.targetPort;
        d.targetSerialPort = config.targetSerialPort;
    }
    // The model and the directions depend on the protocol, which may just have changed.
    applyProtocolDefaults(&d);
    registerRuntimeInterface(createInterface(d), configured);
    storeDescriptor(d);
    m_descriptors = interfaces();
    m_activationInProgress = false;
    ensureDefaultRoutes();
    qCDebug(lcDmx) << "[ArtNet] rebuildRuntimeInterface done id=" << id
                   << "new protocol=" << dmxProtocolToString(d.protocolType) << "runtime count after="
                   << runtimeInterfaces().size();
    emit interfacesChanged();
}

// Common path for settings that need neither a range check nor a route. The member pointers name
// the same field in the descriptor and in the record. Arg is separate from T so that a setter may
// take its value either directly, as for a port number, or by const reference, as for a string.
template<typename T, typename Arg>
void DmxInterfaceManager::applyPlainSetting(const QString &id, T DmxInterfaceDescriptor::*descriptorField,
                                            T DmxInterfaceConfig::*configField, void (DmxInterface::*setter)(Arg),
                                            const T &value, const char *logText)
{
    m_deletedInterfaceIds.remove(id);
    if (DmxInterfaceDescriptor *known = findDescriptor(id)) {
        known->*descriptorField = value;
        storeConfigFromDescriptor(*known);
    } else {
        // Without a descriptor only the record takes the value, which then waits there until the
        // interface is built from it.
        DmxInterfaceConfig config = interfaceConfig(id);
        config.*configField = value;
        storeConfigRecord(config);
    }
    // Comes after the last use of known, because the setter's signal can replace the list that
    // pointer leads into.
    if (DmxInterface *backEnd = interfaceForId(id))
        (backEnd->*setter)(value);
    qCDebug(lcDmx) << logText << id << value;
    notifySettingsChanged();
    refreshInterfaceStatus(id);
    emit interfacesChanged();
}

void DmxInterfaceManager::setInterfaceName(const QString &id, const QString &name)
{
    applyPlainSetting(id, &DmxInterfaceDescriptor::name, &DmxInterfaceConfig::name, &DmxInterface::setName, name,
                      "DmxInterfaceManager: interface name changed");
}

// The text is stored as given; canEnableInterface() checks it when the interface is switched on.
void DmxInterfaceManager::setInterfaceTargetAddress(const QString &id, const QString &address)
{
    applyPlainSetting(id, &DmxInterfaceDescriptor::targetAddress, &DmxInterfaceConfig::targetAddress,
                      &DmxInterface::setTargetAddress, address,
                      "DmxInterfaceManager: interface target address changed");
}

// A port of 0 is stored unchanged. applyConfigToInterface() reads it as the protocol's default,
// while canEnableInterface() refuses a network descriptor whose port is 0.
void DmxInterfaceManager::setInterfaceTargetPort(const QString &id, quint16 port)
{
    applyPlainSetting(id, &DmxInterfaceDescriptor::targetPort, &DmxInterfaceConfig::targetPort,
                      &DmxInterface::setTargetPort, port, "DmxInterfaceManager: interface target port changed");
}

void DmxInterfaceManager::setInterfaceTargetSerialPort(const QString &id, const QString &port)
{
    applyPlainSetting(id, &DmxInterfaceDescriptor::targetSerialPort, &DmxInterfaceConfig::targetSerialPort,
                      &DmxInterface::setTargetSerialPort, port,
                      "DmxInterfaceManager: interface target serial port changed");
}

void DmxInterfaceManager::setInterfaceRefreshRate(const QString &id, int rate)
{
    // Falls back to the same 40 that restored records get: 0 and -5 both become 40, while 1 stays
    // 1. There is no upper limit here.
    const int value = rate <= 0 ? 40 : rate;
    applyPlainSetting(id, &DmxInterfaceDescriptor::refreshRate, &DmxInterfaceConfig::refreshRate,
                      &DmxInterface::setRefreshRate, value, "DmxInterfaceManager: interface refresh rate changed");
}

// Unlike the plain settings, the universe bears on routing, so the change ends with a check of the
// default route. That check uses the newest descriptor and falls back to the local copy if the id
// has left the list.
void DmxInterfaceManager::setInterfaceUniverse(const QString &id, int universe)
{
    int value = universe;
    // An out-of-range number is still applied after the warning, pulled to the nearer limit: 0
    // becomes 1 and 40000 becomes 32768.
    if (universe < MinUniverse || universe > MaxUniverse) {
        qWarning() << "DmxInterfaceManager: refused invalid DMX universe" << universe << "for interface" << id;
        value = universe > MaxUniverse ? MaxUniverse : MinUniverse;
    }
    std::optional<DmxInterfaceDescriptor> known = knownDescriptor(id);
    if (known) {
        known->universe = value;
        storeDescriptor(*known);
        storeConfigFromDescriptor(*known);
        if (DmxInterface *backEnd = interfaceForId(id))
            backEnd->setUniverse(value);
    } else {
        DmxInterfaceConfig config = interfaceConfig(id);
        config.universe = value;
        storeConfigRecord(config);
    }
    qCDebug(lcDmx) << "DmxInterfaceManager: interface universe changed" << id << value;
    // The back end's signal above may have replaced the descriptor list.
    if (known)
        ensureDefaultRoute(knownDescriptor(id).value_or(*known));
    else if (DmxInterface *backEnd = interfaceForId(id))
        ensureDefaultRoute(backEnd->descriptor());
    notifySettingsChanged();
    emit interfacesChanged();
}

// Stores the direction, passes it to the back end and, for a known USB device, rebuilds that back
// end before the default route is checked.
void DmxInterfaceManager::setInterfaceDirection(const QString &id, int direction)
{
    m_deletedInterfaceIds.remove(id);
    std::optional<DmxInterfaceDescriptor> known = knownDescriptor(id);
    if (known) {
        known->directionMode = direction;
        storeDescriptor(*known);
        storeConfigFromDescriptor(*known);
        // Has to happen before the rebuild below, which copies its description from the live back
        // end; otherwise the new one would start with the old direction.
        if (DmxInterface *backEnd = interfaceForId(id))
            backEnd->setDirectionMode(direction);
    } else {
        DmxInterfaceConfig config = interfaceConfig(id);
        config.directionMode = direction;
        // The record is filled by hand here, so its two flags must agree with the mode: Input
        // gives true and false, Output false and true, InputOutput true for both.
        config.inputEnabled = direction == int(DmxDirection::Input) || direction == int(DmxDirection::InputOutput);
        config.outputEnabled = direction == int(DmxDirection::Output) || direction == int(DmxDirection::InputOutput);
        storeConfigRecord(config);
    }
    const QString directionText = dmxDirectionToString(direction);
    qCDebug(lcDmx) << "DmxInterfaceManager: interface direction changed" << id << directionText;
    // USB back ends are replaced, while those of other protocols carry on with the new mode just
    // set.
    if (known && isUsbProtocol(known->protocolType)) {
        rebuildRuntimeInterface(id);
        qCInfo(dmxDefaultCategory).noquote()
            << QStringLiteral("[DMX Direction] runtime reopened id=%1 direction=%2").arg(id, directionText);
    }
    // Looked up afresh, since the rebuild has replaced both the list and the back end.
    if (const std::optional<DmxInterfaceDescriptor> again = knownDescriptor(id))
        ensureDefaultRoute(*again);
    else if (DmxInterface *backEnd = interfaceForId(id))
        ensureDefaultRoute(backEnd->descriptor());
    notifySettingsChanged();
    emit interfacesChanged();
}

void DmxInterfaceManager::setInterfaceProtocol(const QString &id, int protocol)
{
    m_deletedInterfaceIds.remove(id);
    if (DmxInterfaceDescriptor *known = findDescriptor(id)) {
        known->protocolType = protocol;
        storeConfigFromDescriptor(*known);
        // The rebuild replaces the list known points into, so known must not be used after this
        // call.
        rebuildRuntimeInterface(id);
    } else {
        DmxInterfaceConfig config = interfaceConfig(id);
        config.protocolType = protocol;
        storeConfigRecord(config);
    }
    qCDebug(lcDmx) << "DmxInterfaceManager: interface protocol changed" << id << dmxProtocolToString(protocol);
    notifySettingsChanged();
    emit interfacesChanged();
}

// Judges by the descriptor alone and opens nothing. A virtual interface needs nothing, a USB one
// must be present and have a serial port or a location, and a network one needs a numeric address
// and a port other than 0. Other protocols pass.
bool DmxInterfaceManager::canEnableInterface(DmxInterface *interface) const
{
    if (!interface) {
        qWarning() << "[ArtNet] cannot enable: null interface";
        return false;
    }
    const DmxInterfaceDescriptor &d = interface->descriptor();
    const QString id = d.id;
    if (d.protocolType == int(DmxProtocol::Virtual))
        return true;
    if (isUsbProtocol(d.protocolType)) {
        if (!d.available) {
            qWarning() << "[DMX] cannot enable: unavailable interface" << id;
            return false;
        }
        if (!isBlank(d.targetSerialPort) || !isBlank(d.location))
            return true;
        qWarning() << "[DMX] cannot enable: missing serial port for" << id;
        return false;
    }
    if (d.protocolType == int(DmxProtocol::ArtNet) || d.protocolType == int(DmxProtocol::sACN)) {
        const QString address = d.targetAddress.trimmed();
        if (address.isEmpty()) {
            qWarning() << "[ArtNet] cannot enable: empty target address for" << id;
            return false;
        }
        // QHostAddress parses numeric addresses only and looks up no names, so a host name is
        // refused here.
        if (QHostAddress host; !host.setAddress(address)) {
            qWarning() << "[ArtNet] cannot enable: invalid target address" << address << "for" << id;
            return false;
        }
        if (d.targetPort == 0) {
            qWarning() << "[ArtNet] cannot enable: invalid target port 0 for" << id;
            return false;
        }
    }
    return true;
}

// The result tells whether the request was met, not whether the interface is on. With no back end,
// disabling therefore counts as done and enabling as failed.
bool DmxInterfaceManager::applyRuntimeInterfaceEnabled(const QString &id, bool enabled)
{
    if (isBlank(id)) {
        qWarning() << "[ArtNet] applyRuntimeInterfaceEnabled refused empty id";
        return !enabled;
    }
    // Held in a QPointer because the calls below can set off slots that delete the back end; it is
    // tested again before further use.
    const QPointer<DmxInterface> backEnd = interfaceForId(id);
    if (!backEnd) {
        qWarning() << "[DmxInterfaceManager] runtime absent for interface" << id;
        return !enabled;
    }
    qCDebug(lcDmx) << "[ArtNet] applyRuntime enabled=" << enabled << "id=" << id
                   << "protocol=" << dmxProtocolToString(backEnd->descriptor().protocolType)
                   << "isOpen=" << backEnd->isOpen();
    backEnd->setEnabled(enabled);
    if (!backEnd)
        return !enabled;
    if (!enabled) {
        backEnd->close();
        return true;
    }
    // The enabled flag was already raised above, so a refusal has to take it back and close the
    // back end.
    if (!canEnableInterface(backEnd)) {
        backEnd->setEnabled(false);
        if (backEnd)
            backEnd->close();
        return false;
    }
    const bool opened = backEnd->isOpen() || backEnd->open();
    if (!backEnd)
        return false;
    qCInfo(dmxDefaultCategory).noquote()
        << QStringLiteral("[DMX Device] activation resultat=%1 id=%2 isOpen=%3 error=%4")
               .arg(boolText(opened), id, boolText(backEnd->isOpen()), backEnd->lastError());
    if (!opened)
        return false;
    primeInterface(backEnd);
    return true;
}

// Enabling did not take: the interface ends disabled; a USB one stays
// enabled in its settings and is watched for its hardware.
void DmxInterfaceManager::failInterfaceEnable(const QString &id)
{
    std::optional<DmxInterfaceDescriptor> known = knownDescriptor(id);
    if (!known)
        return;
    known->enabled = false;
    storeDescriptor(*known);
    storeConfigFromDescriptor(*known);
    if (isUsbProtocol(known->protocolType)) {
        // Written after the disabled descriptor has been stored, so that the record ends up
        // enabled and marked for reconnection.
        DmxInterfaceConfig config = interfaceConfig(id);
        config.enabled = true;
        config.reconnectOnReturn = true;
        storeConfigRecord(config);
        // The failure handler starts the timer itself. Without a back end there is nothing to
        // close or report, and only the timer is needed.
        if (DmxInterface *backEnd = interfaceForId(id))
            handleCommunicationFailure(backEnd, backEnd->lastError());
        else
            startReconnectMonitoring();
    }
    m_activationInProgress = false;
    ensureDefaultRoute(knownDescriptor(id).value_or(*known));
}

// Handles three cases. A known but absent interface only has the wish recorded and is watched; a
// known and present one is stored and switched; an id without a descriptor has its record written
// first and, when enabling, its back end built from that record. Default routes are checked after
// m_activationInProgress has been cleared.
void DmxInterfaceManager::setInterfaceEnabled(const QString &id, bool enabled)
{
    if (isBlank(id)) {
        qWarning() << "[DmxInterfaceManager] refused interface enable with empty id";
        return;
    }
    // The keys are gathered only when debug output is on, which saves copying them under the lock
    // on each call.
    if (lcDmx().isDebugEnabled()) {
        QStringList keys;
        qsizetype count = 0;
        {
            QMutexLocker locker(&m_mutex);
            keys = m_configs.keys();
            count = m_runtimeInterfaces.size();
        }
        qCDebug(lcDmx) << "[ArtNet] setInterfaceEnabled id=" << id << "enabled=" << enabled << "configs keys=" << keys
                       << "runtime count=" << count;
    }
    m_activationInProgress = true;
    std::optional<DmxInterfaceDescriptor> known = knownDescriptor(id);
    m_deletedInterfaceIds.remove(id);

    // Reads the current record each time, so that fields other than the two flags are kept.
    const auto storeFlags = [this, &id](bool enabledFlag, bool reconnect) {
        DmxInterfaceConfig config = interfaceConfig(id);
        config.enabled = enabledFlag;
        config.reconnectOnReturn = reconnect;
        storeConfigRecord(config);
    };
    const auto ensureRouteOfBackEnd = [this, &id]() {
        if (DmxInterface *backEnd = interfaceForId(id))
            ensureDefaultRoute(backEnd->descriptor());
    };

    if (known && enabled && !known->available) {
        known->enabled = false;
        known->lastError = tr("Interface indisponible");
        known->statusText = tr("Deconnectee");
        storeDescriptor(*known);
        // Descriptor and record differ on purpose: the first says disabled because nothing runs,
        // the second keeps the wish, so the scan that finds the device again enables it.
        storeFlags(true, true);
        startReconnectMonitoring();
        emit errorOccurred(tr("Impossible d'activer cette interface DMX USB maintenant. Orvalis va la surveiller et "
                              "tentera une reconnexion automatique des qu'elle reapparaitra."));
        m_activationInProgress = false;
        notifySettingsChanged();
        refreshInterfaceStatus(id);
        emit interfacesChanged();
        return;
    }

    bool result = false;
    if (known) {
        known->enabled = enabled;
        storeDescriptor(*known);
        storeConfigFromDescriptor(*known);
        if (isUsbProtocol(known->protocolType)) {
            DmxInterfaceConfig config = interfaceConfig(id);
            // For USB this is the flag applyConfigToDescriptor() reads, so switching a device off
            // also keeps it from coming back on its own after a scan.
            config.reconnectOnReturn = enabled;
            storeConfigRecord(config);
        }
        if (applyRuntimeInterfaceEnabled(id, enabled)) {
            m_activationInProgress = false;
            ensureDefaultRoute(knownDescriptor(id).value_or(*known));
            // A successful disable leaves this false: it tells whether the interface ended up on,
            // and only the debug line below reads it.
            result = enabled;
        } else {
            failInterfaceEnable(id);
        }
    } else {
        storeFlags(enabled, enabled);
        if (enabled) {
            // Finds the record just written and builds what is missing. The id had to leave the
            // deleted set above, or it would be skipped here.
            restoreConfiguredInterfaces();
            m_descriptors = interfaces();
            const bool applied = applyRuntimeInterfaceEnabled(id, true);
            const std::optional<DmxInterfaceDescriptor> restored = knownDescriptor(id);
            if (applied) {
                m_activationInProgress = false;
                if (restored)
                    ensureDefaultRoute(*restored);
                else
                    ensureRouteOfBackEnd();
                result = true;
            } else if (restored) {
                // A descriptor exists by now, so the failure is treated like that of an interface
                // known from the start.
                failInterfaceEnable(id);
            } else {
                // No descriptor came out of the restore, so there is nothing to watch and the
                // flags set above are taken back.
                storeFlags(false, false);
                m_activationInProgress = false;
                ensureRouteOfBackEnd();
            }
        } else {
            if (!applyRuntimeInterfaceEnabled(id, false))
                storeFlags(false, false);
            m_activationInProgress = false;
            ensureRouteOfBackEnd();
        }
    }
    m_activationInProgress = false;

    qCDebug(lcDmx) << "DmxInterfaceManager: interface enabled changed" << id << result;
    notifySettingsChanged();
    refreshInterfaceStatus(id);
    emit interfacesChanged();
}

// Does not change the enabled flags itself, so openEnabledInterfaces() can open the same back ends
// again later.
void DmxInterfaceManager::closeAll()
{
    qCDebug(lcDmx) << "DmxInterfaceManager: closing all interfaces";
    const QList<DmxInterface *> snapshot = runtimeInterfaces();
    for (const QPointer<DmxInterface> backEnd : snapshot) {
        if (!backEnd)
            continue;
        // Copied before close(), because slots that run during it may delete the back end.
        const QString id = backEnd->id();
        backEnd->close();
        refreshInterfaceStatus(id);
    }
}
