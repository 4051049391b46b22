/*
 * Keeps the table that says which interfaces each DMX universe goes to, and answers the questions
 * the sending code asks about it. Edits through setRoute, its two wrappers and removeRoute are
 * written under m_mutex and announced once the lock is released. Reads return copies, and
 * routesForUniverse makes rows from the interfaces themselves when the table has none for a
 * universe. ensureDefaultRoutes and pruneStaleRoutes bring the table in step with the interfaces
 * that are known and present.
 */
#include "light/output/DmxInterfaceManager.h"

#include "light/output/DmxInterface.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/DmxManagerLog.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>

namespace {

constexpr int MinUniverse = Orvalis::Light::DmxUniverse::MinUniverse;
constexpr int MaxUniverse = Orvalis::Light::DmxUniverse::MaxUniverse;

// Stores what it is given; ranges and the mode text are up to the caller.
DmxUniverseRoute makeRoute(int universe, const QString &id, int outputIndex, int net, int subnet, int artUniverse,
                           const QString &mode, bool enabled)
{
    DmxUniverseRoute route;
    route.universe = universe;
    route.interfaceId = id;
    route.outputIndex = outputIndex;
    route.artNetNet = net;
    route.artNetSubnet = subnet;
    route.artNetUniverse = artUniverse;
    route.mode = mode;
    route.enabled = enabled;
    return route;
}

// A row made from an interface: the port address of its universe, as the
// back end's own one-universe send uses.
DmxUniverseRoute interfaceRoute(int universe, const QString &id, const QString &mode, bool enabled)
{
    const ArtNetAddress address = artNetAddressForUniverse(universe);
    return makeRoute(universe, id, -1, address.net, address.subnet, address.universe, mode, enabled);
}

// The origin is tested besides the flag, so a descriptor marked SavedMissing counts as absent even
// if it says it is available.
bool isPresent(const DmxInterfaceDescriptor &d)
{
    return d.available && d.origin != int(DmxInterfaceOrigin::SavedMissing);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Reduces free text to one of four fixed texts, ignoring case and outer blanks: " INPUT+output "
// becomes "Input+Output". Any other text, the empty one included, becomes "Output", so an unknown
// mode lets the route send.
QString normalizedRouteMode(const QString &mode)
{
    const QString t = mode.trimmed().toLower();
    if (t == QLatin1String("disabled"))
        return QStringLiteral("Disabled");
    if (t == QLatin1String("input"))
        return QStringLiteral("Input");
    if (t == QLatin1String("inputoutput") || t == QLatin1String("input+output"))
        return QStringLiteral("Input+Output");
    return QStringLiteral("Output");
}

bool routeModeAllowsOutput(const QString &mode)
{
    // Fast path for the texts the table stores.
    if (mode == QLatin1String("Output") || mode == QLatin1String("Input+Output"))
        return true;
    if (mode == QLatin1String("Input") || mode == QLatin1String("Disabled"))
        return false;
    // Reached by other spellings: "INPUT" becomes "Input" and gives false, while an unknown text
    // becomes "Output" and gives true.
    const QString normalized = normalizedRouteMode(mode);
    return normalized == QLatin1String("Output") || normalized == QLatin1String("Input+Output");
}

// A negative subnet or universe means the row has no address of its own, and the one derived from
// its DMX universe is used. Zero is a real address part, so subnet 0 with universe 0 is taken as
// given.
ArtNetAddress artNetAddressForRoute(const DmxUniverseRoute &route)
{
    if (route.artNetSubnet >= 0 && route.artNetUniverse >= 0)
        return {route.artNetNet, route.artNetSubnet, route.artNetUniverse};
    return artNetAddressForUniverse(route.universe);
}

// Moves, adds, replaces or removes a row, depending on which ids are empty: without an old id
// nothing is removed, without a new id nothing is added. Both checks come before the table is
// touched, so a refused call leaves the old row in place and sends no signal.
void DmxInterfaceManager::setRoute(int oldUniverse, const QString &oldInterfaceId, const DmxUniverseRoute &route)
{
    if (route.universe < MinUniverse || route.universe > MaxUniverse) {
        qWarning() << "[DmxInterfaceManager] refused invalid route universe" << route.universe;
        return;
    }
    const QString oldId = oldInterfaceId.trimmed();
    const QString newId = route.interfaceId.trimmed();
    if (!newId.isEmpty() && !interfaceForId(newId)) {
        qWarning() << "[DMX Routing] unknown/dead interface" << newId;
        return;
    }
    {
        QMutexLocker locker(&m_mutex);
        if (!oldId.isEmpty()) {
            const int old = indexOfRouteLocked(oldUniverse, oldId);
            if (old >= 0)
                m_routes.removeAt(old);
        }
        if (!newId.isEmpty()) {
            // The limits are those of an Art-Net port address: 7 bits of net, 4 of subnet and 4 of
            // universe. A net of 200 becomes 127 and a subnet of -1 becomes 0, so a row stored
            // here has an address of its own for artNetAddressForRoute.
            const DmxUniverseRoute row = makeRoute(std::clamp(route.universe, MinUniverse, MaxUniverse), newId,
                                                   route.outputIndex, std::clamp(route.artNetNet, 0, 127),
                                                   std::clamp(route.artNetSubnet, 0, 15),
                                                   std::clamp(route.artNetUniverse, 0, 15),
                                                   normalizedRouteMode(route.mode), route.enabled);
            // Searched after the removal, which may shift the indexes. Moving an interface from
            // universe 2 to 3, where it already has a row, deletes the first and overwrites the
            // second, so the pair of universe and id is not doubled.
            const int existing = indexOfRouteLocked(row.universe, newId);
            if (existing >= 0)
                m_routes[existing] = row;
            else
                m_routes.append(row);
        }
    }
    // Called after the lock's scope has ended, so a connected slot can call routes() and the like,
    // which take the same mutex.
    notifySettingsChanged();
    emit routingChanged();
}

// Passes the same universe and id as old and new key, so a repeated call replaces the row. A
// universe out of range is pulled to the nearest end here, where setRoute itself would refuse it.
void DmxInterfaceManager::setRouteWithOutputIndex(int universe, const QString &interfaceId, int outputIndex,
                                                  const QString &mode, bool enabled)
{
    const int u = std::clamp(universe, MinUniverse, MaxUniverse);
    const QString id = interfaceId.trimmed();
    setRoute(u, id, makeRoute(u, id, outputIndex, 0, 0, 0, normalizedRouteMode(mode), enabled));
}

// Same replacing and clamping as setRouteWithOutputIndex, but the row carries an explicit address
// and -1 as its output index.
void DmxInterfaceManager::setRouteWithArtNetAddress(int universe, const QString &interfaceId, int net, int subnet,
                                                    int artNetUniverse, const QString &mode, bool enabled)
{
    const int u = std::clamp(universe, MinUniverse, MaxUniverse);
    const QString id = interfaceId.trimmed();
    setRoute(u, id,
             makeRoute(u, id, -1, std::clamp(net, 0, 127), std::clamp(subnet, 0, 15),
                       std::clamp(artNetUniverse, 0, 15), normalizedRouteMode(mode), enabled));
}

// If no row matches, it returns before the notifications, so listeners hear of real removals only.
void DmxInterfaceManager::removeRoute(int universe, const QString &interfaceId)
{
    const QString id = interfaceId.trimmed();
    {
        QMutexLocker locker(&m_mutex);
        const int index = indexOfRouteLocked(universe, id);
        if (index < 0)
            return;
        m_routes.removeAt(index);
    }
    notifySettingsChanged();
    emit routingChanged();
}

QList<DmxUniverseRoute> DmxInterfaceManager::routes() const
{
    QMutexLocker locker(&m_mutex);
    return m_routes.sortedRows();
}

// Lists each universe with an enabled row once, in ascending order. The mode is not looked at, so
// an enabled input row counts too; sendUniverse passes over it later.
QList<int> DmxInterfaceManager::routedUniverses() const
{
    QList<int> result;
    {
        QMutexLocker locker(&m_mutex);
        for (const DmxUniverseRoute &route : m_routes) {
            if (route.enabled)
                result.append(route.universe);
        }
    }
    // std::unique drops neighbouring duplicates only, hence the sort first: 3, 1, 3 becomes 1, 3,
    // 3 and then 1, 3.
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

QList<DmxUniverseRoute> DmxInterfaceManager::configuredRoutesForUniverse(int universe) const
{
    QMutexLocker locker(&m_mutex);
    return m_routes.rowsOfUniverse(universe);
}

// Rows in the table win outright: a single disabled row is enough to keep the implicit rows away,
// so a universe can be silenced by disabling its route. The number is clamped, so one above the
// range gets the rows of the last universe.
QList<DmxUniverseRoute> DmxInterfaceManager::routesForUniverse(int universe) const
{
    const int u = std::clamp(universe, MinUniverse, MaxUniverse);
    QList<DmxUniverseRoute> rows = configuredRoutesForUniverse(u);
    if (!rows.isEmpty())
        return rows;

    // Implicit rows: every present interface whose own universe it is.
    const QList<DmxInterfaceDescriptor> known = interfaces();
    for (const DmxInterfaceDescriptor &d : known) {
        if (d.universe != u || !isPresent(d))
            continue;
        // An input-only interface still gets a row, but a disabled one, so it shows up in queries
        // without being sent to.
        rows.append(interfaceRoute(u, d.id, dmxDirectionToString(d.directionMode),
                                   d.enabled && d.directionMode != int(DmxDirection::Input)));
    }
    // Sorted by id so that the first row, which routeForUniverse and its siblings pick, does not
    // depend on the order in which interfaces are listed.
    std::sort(rows.begin(), rows.end(),
              [](const DmxUniverseRoute &a, const DmxUniverseRoute &b) { return a.interfaceId < b.interfaceId; });
    return rows;
}

// Looks in the table alone, so an interface served by an implicit row gives an empty list.
// Disabled rows are included and callers have to test them, as primeInterface does.
QList<DmxUniverseRoute> DmxInterfaceManager::routesForInterface(const QString &interfaceId) const
{
    const QString id = interfaceId.trimmed();
    QList<DmxUniverseRoute> result;
    {
        QMutexLocker locker(&m_mutex);
        for (const DmxUniverseRoute &route : m_routes) {
            if (route.interfaceId == id)
                result.append(route);
        }
    }
    std::sort(result.begin(), result.end(),
              [](const DmxUniverseRoute &a, const DmxUniverseRoute &b) { return a.universe < b.universe; });
    return result;
}

// With several routes the first row is taken, even if it is disabled. Without any, a
// default-constructed row comes back.
DmxUniverseRoute DmxInterfaceManager::routeForUniverse(int universe) const
{
    const QList<DmxUniverseRoute> rows = routesForUniverse(universe);
    return rows.isEmpty() ? DmxUniverseRoute() : rows.constFirst();
}

QString DmxInterfaceManager::interfaceIdForUniverse(int universe) const
{
    const QList<DmxUniverseRoute> rows = routesForUniverse(universe);
    return rows.isEmpty() ? QString() : rows.constFirst().interfaceId;
}

// -1 does not prove that there is no route: implicit rows and those set with an Art-Net address
// carry it too.
int DmxInterfaceManager::outputIndexForUniverse(int universe) const
{
    const QList<DmxUniverseRoute> rows = routesForUniverse(universe);
    return rows.isEmpty() ? -1 : rows.constFirst().outputIndex;
}

// Brings the rows of one interface in line with its descriptor and adds a row on its own universe
// if that is lacking. For an interface on universe 1 with a single row on universe 4, that row is
// synced and a second one is added for universe 1. An absent interface keeps its rows, but
// disabled. Unlike setRoute this emits no signal.
void DmxInterfaceManager::ensureDefaultRoute(const DmxInterfaceDescriptor &descriptor)
{
    if (descriptor.universe < MinUniverse || descriptor.universe > MaxUniverse)
        return;
    const QString id = descriptor.id.trimmed();
    if (id.isEmpty())
        return;
    const QString modeText = dmxDirectionToString(descriptor.directionMode);
    const bool active = descriptor.enabled && descriptor.directionMode != int(DmxDirection::Input);
    const bool present = isPresent(descriptor);

    bool onOwnUniverse = false;
    {
        QMutexLocker locker(&m_mutex);
        for (DmxUniverseRoute &route : m_routes) {
            if (route.interfaceId != id)
                continue;
            // The descriptor's direction overwrites the mode on each row of the interface,
            // including a mode set through setRoute.
            route.mode = modeText;
            route.enabled = present && active;
            onOwnUniverse = onOwnUniverse || route.universe == descriptor.universe;
        }
        if (present && !onOwnUniverse)
            m_routes.append(interfaceRoute(descriptor.universe, id, modeText, active));
    }
    if (!present)
        return;
    const QString format = onOwnUniverse
        ? QStringLiteral("[DMX Routing] routes synced interfaceId=%1 universe=%2 mode=%3 enabled=%4")
        : QStringLiteral("[DMX Routing] default route ensured interfaceId=%1 universe=%2 mode=%3 enabled=%4");
    // The arguments go into one arg() call, which fills all places in a single pass, so a percent
    // sign in an id is not taken for a placeholder.
    qCInfo(dmxDefaultCategory).noquote()
        << format.arg(id, QString::number(descriptor.universe), modeText, boolText(active));
}

// Absent interfaces are passed over, so their rows are not disabled here; pruneStaleRoutes does
// that.
void DmxInterfaceManager::ensureDefaultRoutes()
{
    const QList<DmxInterfaceDescriptor> known = m_descriptors;
    for (const DmxInterfaceDescriptor &d : known) {
        if (d.universe >= MinUniverse && d.universe <= MaxUniverse && isPresent(d))
            ensureDefaultRoute(d);
    }
}

// Drops rows with a blank id and rows whose interface has neither a back end nor a descriptor. A
// row whose interface is known but absent stays in the table, disabled. The result reports
// removals alone: if rows were merely disabled it is false.
bool DmxInterfaceManager::pruneStaleRoutes(bool logRemovals)
{
    bool removed = false;
    QList<DmxUniverseRoute> table;
    {
        QMutexLocker locker(&m_mutex);
        table = m_routes.rows();
    }
    // Runs backwards so that a removal does not shift rows still to be visited: taking out index 2
    // leaves 1 and 0 where they were. The index is signed, so an empty table starts at -1 and the
    // loop does not run.
    for (qsizetype i = table.size() - 1; i >= 0; --i) {
        DmxUniverseRoute &route = table[i];
        const QString id = route.interfaceId.trimmed();
        if (id.isEmpty()) {
            table.removeAt(i);
            removed = true;
            continue;
        }
        if (interfaceForId(route.interfaceId))
            continue;
        if (const DmxInterfaceDescriptor *known = findDescriptor(route.interfaceId)) {
            if (!isPresent(*known))
                route.enabled = false;
            continue;
        }
        // logRemovals affects the warning, not the removal. It is tested first, so a silent run
        // does not call throttleAllows.
        if (logRemovals
            && throttleAllows(QStringLiteral("dmx_prune_routing_%1_%2").arg(route.universe).arg(route.interfaceId),
                              5000)) {
            qWarning() << "[DmxInterfaceManager] removed stale routing"
                       << "universe=" << route.universe << "interface=" << route.interfaceId;
        }
        table.removeAt(i);
        removed = true;
    }
    // The lookups above ran on a copy without the lock, which is taken again just to put the
    // finished table in place.
    QMutexLocker locker(&m_mutex);
    m_routes = table;
    return removed;
}
