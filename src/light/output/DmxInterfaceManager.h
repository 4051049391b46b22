#pragma once

#include "light/model/DmxFrame.h"
#include "light/model/DmxUniverse.h"
#include "light/output/ArtNetAddress.h"
#include "light/output/DmxInterfaceConfig.h"
#include "light/output/DmxInterfaceDescriptor.h"
#include "light/output/DmxRouteTable.h"
#include "light/output/DmxSerialDiscovery.h"
#include "light/output/DmxUniverseRoute.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DmxInterface;
class QThread;
class QTimer;
namespace Orvalis::Light {
class LightClock;
}

// The single owner of DMX output: the known interfaces with their settings
// and live back ends, the universe routing table, the change-filtered send
// pipeline with its caches of what was last sent, and the reconnection
// timer. Every call comes from the GUI thread; the mutex guards the runtime
// list, the settings and the route table while they are copied, searched or
// changed, never across output, opening or signals. Only the listing of the
// system's serial ports may run on a worker thread (requestRescan).
class DmxInterfaceManager : public QObject
{
    Q_OBJECT
public:
    explicit DmxInterfaceManager(QObject *parent = nullptr);
    ~DmxInterfaceManager() override;

    // --- Back ends, lookups and storage -----------------------------------

    // A new back end for the descriptor's protocol, child of the manager;
    // null for a protocol outside 0..4.
    DmxInterface *createInterface(const DmxInterfaceDescriptor &descriptor);
    // The live back end with exactly this id; null for a blank id.
    DmxInterface *interfaceForId(const QString &id) const;
    // The known descriptor with exactly this id, changeable in place; valid
    // until the descriptor list next changes.
    DmxInterfaceDescriptor *findDescriptor(const QString &id);
    // The stored settings, or the default record for that id.
    DmxInterfaceConfig interfaceConfig(const QString &id) const;
    // Row of (universe, trimmed id) in the route table, or -1.
    int indexOfRoute(int universe, const QString &interfaceId) const;
    // True while a USB interface that should come back is not present,
    // connected and open.
    bool hasReconnectableInterfaces() const;
    QList<DmxInterface *> runtimeInterfaces() const;
    // The known descriptors as stored, without the back ends' status.
    QList<DmxInterfaceDescriptor> descriptors() const;
    // The known descriptors with each live back end's descriptor merged in;
    // back ends without a known descriptor follow in registration order.
    QList<DmxInterfaceDescriptor> interfaces() const;
    void registerRuntimeInterface(DmxInterface *interface, bool configured);
    // Drops the back end from the lists; the caller closes and deletes it.
    void removeRuntimeInterface(const QString &id);
    void storeDescriptor(const DmxInterfaceDescriptor &descriptor);
    void storeConfigFromDescriptor(const DmxInterfaceDescriptor &descriptor);
    void refreshInterfaceStatus(const QString &id);
    // Settings changed in memory; they reach disk with the show.
    void notifySettingsChanged();

    // --- Interface lifecycle ----------------------------------------------

    // Registers a back end built by the caller (a duplicate id is refused and
    // the offered object deleted later). It is not opened.
    void addInterface(DmxInterface *interface);
    // Closes and drops the back end, its settings, descriptor and routes, and
    // records the id as deleted so that saved settings do not bring it back.
    void removeInterface(const QString &id);
    // Replaces the back end by a fresh, unopened one of the stored protocol;
    // the old one is closed first.
    void rebuildRuntimeInterface(const QString &id);
    void setInterfaceName(const QString &id, const QString &name);
    void setInterfaceTargetAddress(const QString &id, const QString &address);
    void setInterfaceTargetPort(const QString &id, quint16 port);
    void setInterfaceTargetSerialPort(const QString &id, const QString &port);
    // 0 or below becomes 40.
    void setInterfaceRefreshRate(const QString &id, int rate);
    // Clamped to 1..32768 with a warning; keeps the default route in step.
    void setInterfaceUniverse(const QString &id, int universe);
    // Rebuilds a USB back end.
    void setInterfaceDirection(const QString &id, int direction);
    // Rebuilds the back end; a protocol outside 0..4 leaves none.
    void setInterfaceProtocol(const QString &id, int protocol);
    // Validates and opens or closes; a USB interface that cannot be enabled
    // is watched for reconnection.
    void setInterfaceEnabled(const QString &id, bool enabled);
    // Applies the flag to the live back end: validate and open, or close.
    bool applyRuntimeInterfaceEnabled(const QString &id, bool enabled);
    bool canEnableInterface(DmxInterface *interface) const;
    void openEnabledInterfaces();
    // Closes every back end; they stay registered.
    void closeAll();
    // Closes the back end, keeps its settings enabled for reconnection and
    // starts the reconnection scan.
    void handleCommunicationFailure(DmxInterface *interface, const QString &message);

    // --- Discovery and reconnection ---------------------------------------

    // Lists the system's serial ports now, on the calling thread, and
    // rebuilds the interface list from them (the operator's Rescan).
    QList<DmxInterfaceDescriptor> rescan();
    // Lists the serial ports on a worker thread; the list is applied on the
    // manager's thread when it comes back. A request while a scan is pending
    // joins it. With ports set for testing, rescans at once.
    void requestRescan();
    // True from a request until its result is applied or dropped.
    bool isRescanPending() const;
    // Waits for the running scan and refuses further ones; a pending result
    // is dropped. For shut-down.
    void stopDiscovery();
    // Lists the system's serial ports in place of the system, on the scan's
    // thread; null restores the system's list. For tests.
    void setSerialPortScanner(std::function<QList<SerialPortFacts>()> scanner);
    // The Enttec and candidate devices among the serial ports last listed.
    QList<DmxInterfaceDescriptor> discoverSerialInterfaces() const;
    // Lists the stored interfaces that discovery did not find, and builds
    // back ends for the network and virtual ones.
    void restoreConfiguredInterfaces();
    // Discovery reads these in place of the system's ports; for tests.
    void setSerialPortsForTesting(const QList<SerialPortFacts> &ports);
    void startReconnectMonitoring();
    void updateReconnectMonitoring();
    void applyConfigToDescriptor(DmxInterfaceDescriptor *descriptor) const;
    void applyConfigToInterface(DmxInterface *interface);

    // --- Universe routing -------------------------------------------------

    // Removes the row (oldUniverse, oldInterfaceId) and writes the given one;
    // an empty new id only removes. Refused for a universe outside
    // 1..32768 or an interface that is not running.
    void setRoute(int oldUniverse, const QString &oldInterfaceId, const DmxUniverseRoute &route);
    void setRouteWithOutputIndex(int universe, const QString &interfaceId, int outputIndex, const QString &mode,
                                 bool enabled);
    void setRouteWithArtNetAddress(int universe, const QString &interfaceId, int net, int subnet, int artNetUniverse,
                                   const QString &mode, bool enabled);
    void removeRoute(int universe, const QString &interfaceId);
    // Sorted by universe, then interface id.
    QList<DmxUniverseRoute> routes() const;
    // Universes of the enabled configured rows, ascending.
    QList<int> routedUniverses() const;
    // The configured rows of the universe, or else implicit rows, on the
    // universe's own port address, for the present interfaces whose own
    // universe it is.
    QList<DmxUniverseRoute> routesForUniverse(int universe) const;
    QList<DmxUniverseRoute> configuredRoutesForUniverse(int universe) const;
    QList<DmxUniverseRoute> routesForInterface(const QString &interfaceId) const;
    DmxUniverseRoute routeForUniverse(int universe) const;
    QString interfaceIdForUniverse(int universe) const;
    int outputIndexForUniverse(int universe) const;
    // Keeps the interface's rows in step with it and gives it a row on its
    // own universe, with that universe's port address.
    void ensureDefaultRoute(const DmxInterfaceDescriptor &descriptor);
    void ensureDefaultRoutes();
    // Removes rows of interfaces that are neither running nor known; returns
    // whether any went.
    bool pruneStaleRoutes(bool logRemovals);

    // --- Show settings ----------------------------------------------------

    // The "dmx" object of the show: interfaces, routes and deleted ids.
    QJsonObject saveProjectSettings() const;
    // Replaces interfaces, routes and deleted ids by those of the object,
    // rebuilds the list from the serial ports known and asks for a scan. Rejected entries append a text to errors (may be null);
    // true when this call appended none.
    bool loadProjectSettings(const QJsonObject &dmx, QStringList *errors);
    // The state of a show without DMX settings; asks for a scan.
    void resetProjectSettings();
    // Closes and forgets every back end, record, route and deleted id.
    void clearInterfaceState();
    // Reads the older global settings group "Light/DmxInterfaces".
    bool loadLegacySettings(QStringList *errors);
    bool loadLegacySettings();

    // --- Send pipeline ----------------------------------------------------

    // Sends every universe whose 512 values changed, once per routed
    // interface, and one zero frame to each universe no longer rendered;
    // returns how many universes reached at least one interface.
    int sendAllFrames(const QHash<int, Orvalis::Light::DmxFrame> &frames);
    // Both return true when the values reached at least one interface.
    bool sendFrame(const Orvalis::Light::DmxFrame &frame);
    bool sendUniverse(int universe, const Orvalis::Light::DmxUniverse &values);
    // Replays the last sent universes of the interface's routes.
    void primeInterface(DmxInterface *interface);
    void blackoutAll();
    void testInterface(const QString &interfaceId);
    void testUniverse(int universe);
    void sendAllUniverses(const QHash<int, Orvalis::Light::DmxUniverse> &universes);

    Orvalis::Light::DmxFrame lastFrame(int universe) const;
    Orvalis::Light::DmxUniverse lastSentUniverse(int universe) const;
    Orvalis::Light::DmxUniverse lastSentForInterface(const QString &interfaceId) const;
    Orvalis::Light::DmxFrame lastFrameForInterface(const QString &interfaceId) const;
    QMap<int, Orvalis::Light::DmxUniverse> lastSentUniverses() const;
    QMap<int, Orvalis::Light::DmxFrame> lastFrames() const;
    QMap<QString, Orvalis::Light::DmxUniverse> lastSentByInterface() const;
    QMap<QString, Orvalis::Light::DmxFrame> lastFramesByInterface() const;

    // Clock of the rate-limited warnings (milliseconds since the epoch);
    // tests install their own.
    void setThrottleClock(std::function<qint64()> nowMs);

    // A universe that reached an interface is sent again when it has not
    // been for this long, changed or not: receivers expect a refresh.
    static constexpr int RefreshAgeMs = 800;
    // True when a sent universe waits for its refresh, or for a send that
    // failed: the next sendAllFrames sends it whatever changed.
    bool outputDue() const;
    // Clock of the refresh ages; null means the steady system clock.
    void setClock(Orvalis::Light::LightClock *clock);

signals:
    void interfacesChanged();
    // A worker's scan was applied.
    void rescanFinished();
    void interfaceStatusChanged(const QString &id);
    void universeSent(int universe);
    void interfaceUniverseSent(const QString &interfaceId, int universe);
    void dmxOutputChanged();
    void routingChanged();
    void settingsSaved();
    void sendFailed(const QString &interfaceId, const QString &error);
    void errorOccurred(const QString &message);

private slots:
    void onRuntimeInterfaceStatusChanged();
    void onRuntimeInterfaceErrorOccurred(const QString &message);
    void checkReconnectableInterfaces();

private:
    friend class TestDmxPipeline;

    // Searches for callers that hold m_mutex.
    DmxInterface *interfaceForIdLocked(const QString &id) const;
    int indexOfRouteLocked(int universe, const QString &trimmedId) const;
    bool throttleAllows(const QString &key, int intervalMs) const;
    // Rebuilds the interface list from these serial ports.
    QList<DmxInterfaceDescriptor> applySerialPorts(const QList<SerialPortFacts> &ports);
    // The ports set for testing, else those of the last scan.
    QList<SerialPortFacts> knownSerialPorts() const;
    // The system's ports, or the test scanner's; any thread.
    QList<SerialPortFacts> listSerialPorts() const;
    void applyScanResult(const QList<SerialPortFacts> &ports, quint64 generation);
    // Rebuilds the list from the ports known now and asks for a fresh scan;
    // with ports set for testing, a plain rescan.
    void refreshInterfaces();
    // Now on the clock of the refresh ages.
    qint64 outputClockMs() const;
    // Replaces the id's settings record under the mutex.
    void storeConfigRecord(const DmxInterfaceConfig &config);
    // A copy of the known descriptor; findDescriptor's pointer dies with the
    // next list replacement, which any back-end signal can cause.
    std::optional<DmxInterfaceDescriptor> knownDescriptor(const QString &id);
    // The steps shared by the plain setters (name, target, refresh rate).
    template<typename T, typename Arg>
    void applyPlainSetting(const QString &id, T DmxInterfaceDescriptor::*descriptorField,
                           T DmxInterfaceConfig::*configField, void (DmxInterface::*setter)(Arg), const T &value,
                           const char *logText);
    void failInterfaceEnable(const QString &id);
    // Stores a record read from saved settings, or merges it into the stored
    // record of the same id; true when it was new. The show reader merges
    // more fields than the reader of the older settings.
    bool storeLoadedRecord(const DmxInterfaceConfig &record, bool showRules);
    // Disables the stored records of these ids: their saved settings were
    // refused in this load.
    void keepRefusedClosed(const QSet<QString> &ids);
    // Appends a route read from saved settings, with the output index and
    // Art-Net address rules; false for an invalid universe or an empty id.
    // A row already in the table is dropped.
    bool appendLoadedRoute(DmxUniverseRoute route);

    mutable QMutex m_mutex;
    QList<DmxInterfaceDescriptor> m_descriptors;
    QHash<QString, DmxInterfaceConfig> m_configs;
    QList<QPointer<DmxInterface>> m_runtimeInterfaces;
    QStringList m_configuredInterfaceIds;
    QMap<int, Orvalis::Light::DmxUniverse> m_lastSentUniverses;
    QMap<int, Orvalis::Light::DmxFrame> m_lastFrames;
    QMap<QString, Orvalis::Light::DmxUniverse> m_lastSentByInterface;
    QMap<QString, Orvalis::Light::DmxFrame> m_lastFramesByInterface;
    DmxRouteTable m_routes;
    QSet<QString> m_deletedInterfaceIds;
    std::optional<QList<SerialPortFacts>> m_testSerialPorts;
    std::function<QList<SerialPortFacts>()> m_serialPortScanner;
    // What the last scan found.
    QList<SerialPortFacts> m_scannedSerialPorts;
    std::unique_ptr<QThread> m_scanThread;
    // Numbers the scans; a result is applied only if no later scan started.
    quint64 m_scanGeneration = 0;
    bool m_scanPending = false;
    bool m_discoveryStopped = false;
    QTimer *m_reconnectTimer = nullptr;
    bool m_activationInProgress = false;
    std::function<qint64()> m_throttleClock;
    Orvalis::Light::LightClock *m_clock = nullptr;
    // When each universe last reached an interface, on m_clock.
    QHash<int, qint64> m_lastOutputMs;
    // Universes whose last send failed on some route.
    QSet<int> m_unsentUniverses;
};

// The id a loaded record or deleted id takes; empty drops it. Ids of the
// current forms ("serial:", "artnet:", "sacn:", "virtual:") stay as they are.
QString normalizeInterfaceId(const DmxInterfaceConfig &record);
// The JSON row of a route, as the show file stores it.
QJsonObject dmxRouteToJson(const DmxUniverseRoute &route);
// Device key of an id or name: its "en<digits>" part, else its letters and
// digits, lower-cased.
QString deviceKeyFromText(const QString &text);

// Route mode text: "Disabled", "Input", "Input+Output" (also for
// "InputOutput"), anything else "Output".
QString normalizedRouteMode(const QString &mode);
// True for "Output" and "Input+Output".
bool routeModeAllowsOutput(const QString &mode);
// The row's own address when its subnet and universe are not negative, else
// the address derived from its universe.
ArtNetAddress artNetAddressForRoute(const DmxUniverseRoute &route);
// Program universe u to net (u-1)>>8, subnet ((u-1)>>4)&15, universe (u-1)&15.
ArtNetAddress artNetAddressForUniverse(int universe);

// What a stored target port of 0 stands for: 6454 for Art-Net, 5568 for
// sACN, else 0.
quint16 defaultTargetPort(int protocol);

// Descriptor of the built-in virtual test interface "virtual:test".
DmxInterfaceDescriptor virtualTestDescriptor();
// Model text and supported directions from the protocol.
void applyProtocolDefaults(DmxInterfaceDescriptor *descriptor);
QList<int> supportedDirectionsFor(int protocol);
