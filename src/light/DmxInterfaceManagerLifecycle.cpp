/*
 * Takes in manually added DMX interfaces, opens the enabled ones and handles their status changes
 * and failures. Errors from a running back end and failed opens both end in
 * handleCommunicationFailure(), which records that the device should come back, closes it, marks
 * its descriptor and starts the reconnect timer. Status changes flow the other way, from the back
 * end into the descriptor list and the stored config.
 */
#include "light/DmxInterfaceManager.h"

#include "core/Logging.h"
#include "light/DmxInterface.h"
#include "light/DmxInterfaceTypes.h"
#include "light/DmxManagerLog.h"

#include <QDebug>
#include <QMutexLocker>

namespace {

bool isUsbProtocol(int protocol)
{
    return protocol == int(DmxProtocol::OpenDmxUsb) || protocol == int(DmxProtocol::EnttecPro);
}

} // namespace

// Takes over the interface: a null one is ignored, and one whose id is already in use is scheduled
// for deletion, so the caller must not keep using it.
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
    // Adding an id by hand cancels its earlier deletion mark.
    m_deletedInterfaceIds.remove(id);
    storeConfigFromDescriptor(interface->descriptor());
    m_descriptors = interfaces();
    qCDebug(lcDmx) << "DmxInterfaceManager: manual interface added" << id << interface->model();
    notifySettingsChanged();
    emit interfacesChanged();
}

void DmxInterfaceManager::openEnabledInterfaces()
{
    qCDebug(lcDmx) << "DmxInterfaceManager: opening enabled interfaces";
    // Iterates over a separate list, because a failed open closes the back end and can change the
    // manager's lists meanwhile.
    const QList<DmxInterface *> snapshot = runtimeInterfaces();
    for (DmxInterface *backEnd : snapshot) {
        if (!backEnd->descriptor().enabled)
            continue;
        const QString id = backEnd->id();
        const bool wasOpen = backEnd->isOpen();
        // True only for the two USB protocols with a stored wish to reconnect; it controls the
        // restore messages and the priming below, not whether the interface is opened.
        const bool watched = isUsbProtocol(backEnd->descriptor().protocolType)
                             && interfaceConfig(id).reconnectOnReturn;
        const QString direction = dmxDirectionToString(backEnd->descriptor().directionMode);
        if (watched) {
            qCInfo(dmxDefaultCategory).noquote()
                << QStringLiteral("[DMX Restore] reopening interface id=%1 direction=%2").arg(id, direction);
        }
        // An interface that is already open is not opened again. A failed one goes through the
        // common failure path, which also arms the reconnect timer.
        if (!wasOpen && !backEnd->open()) {
            handleCommunicationFailure(backEnd, backEnd->lastError());
            qCInfo(dmxDefaultCategory).noquote()
                << QStringLiteral("[DMX Device] opened=false id=%1 error=%2").arg(id, backEnd->lastError());
        } else if (watched) {
            qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Device] opened=true id=%1").arg(id);
            qCInfo(dmxDefaultCategory).noquote()
                << QStringLiteral("[DMX Routing] routes restored interfaceId=%1").arg(id);
            // Only a device opened by this very pass is primed; one that was open before is left
            // as it is.
            if (!wasOpen)
                primeInterface(backEnd);
        }
        refreshInterfaceStatus(id);
    }
}

void DmxInterfaceManager::onRuntimeInterfaceStatusChanged()
{
    // sender() is set only while a signal is being delivered, so a direct call to this slot does
    // nothing.
    auto *backEnd = qobject_cast<DmxInterface *>(sender());
    if (!backEnd)
        return;
    const DmxInterfaceDescriptor live = backEnd->descriptor();
    {
        QMutexLocker locker(&m_mutex);
        for (DmxInterfaceDescriptor &known : m_descriptors) {
            if (known.id == live.id) {
                // Replaces the entry in place and keeps its position. An id not in the list is not
                // added here.
                known = live;
                break;
            }
        }
    }
    storeConfigFromDescriptor(live);
    refreshInterfaceStatus(live.id);
}

void DmxInterfaceManager::onRuntimeInterfaceErrorOccurred(const QString &message)
{
    if (auto *backEnd = qobject_cast<DmxInterface *>(sender())) {
        handleCommunicationFailure(backEnd, message);
        return;
    }
    // Without a back end as sender there is no device to close, so the message is just passed on.
    emit errorOccurred(message);
}

void DmxInterfaceManager::handleCommunicationFailure(DmxInterface *interface, const QString &message)
{
    if (!interface)
        return;
    const QString id = interface->id();
    const QString trimmed = message.trimmed();
    // A blank message is replaced by the back end's last error. This is read before close(), so
    // closing cannot change the text that gets reported.
    const QString error = trimmed.isEmpty() ? interface->lastError() : trimmed;
    qCInfo(dmxDefaultCategory).noquote()
        << QStringLiteral("[DMX Device] communication failure id=%1 error=%2").arg(id, error);

    DmxInterfaceConfig config = interfaceConfig(id);
    config.enabled = true;
    config.reconnectOnReturn = true;
    // isUsbProtocol() does not accept a candidate, so the type is taken from the descriptor where
    // one is known; otherwise the reconnect wish would not count for this device.
    if (config.protocolType == int(DmxProtocol::OpenDmxCandidate)) {
        if (const DmxInterfaceDescriptor *known = findDescriptor(id))
            config.protocolType = known->protocolType;
    }
    {
        QMutexLocker locker(&m_mutex);
        // Stored before close(), so that whatever closing triggers already finds the wish to
        // reconnect.
        m_configs.insert(id, config);
    }

    interface->close();
    // The descriptor is marked after close(): the status slot that close()
    // triggers rebuilds the descriptor list, so no pointer into it is kept
    // across that call.
    if (DmxInterfaceDescriptor *known = findDescriptor(id)) {
        // Still enabled although not available: the user's choice stays, and only the connection
        // counts as lost.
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
    emit errorOccurred(tr("Perte de communication DMX\n"
                          "La communication avec l'interface DMX USB active a echoue.\n"
                          "Orvalis l'a placee en echec propre et va tenter une reconnexion automatique."));
    startReconnectMonitoring();
}
