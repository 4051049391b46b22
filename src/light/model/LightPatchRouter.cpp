/*
 * Renders the enabled fixtures of a patch into one universe object per universe number and reports
 * in the log which interface would carry each one. Route logging reads only the map left by the
 * last rebuild, so the rebuild has to come first; refresh() keeps that order. Both the patch and
 * the DMX manager may be null.
 */
#include "light/model/LightPatchRouter.h"

#include "base/Logging.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "light/output/DmxInterfaceManager.h"

#include <QDebug>
#include <QSet>

namespace Orvalis::Light {

LightPatchRouter::LightPatchRouter(LightPatch *patch, DmxInterfaceManager *dmxManager, QObject *parent)
    : QObject(parent)
    , m_patch(patch)
    , m_dmxManager(dmxManager)
{
}

LightPatchRouter::~LightPatchRouter() = default;

void LightPatchRouter::refreshUniversesFromPatch()
{
    m_universes.clear();
    if (!m_patch)
        return;

    // A set, so fixtures that share a universe count once: fixtures on 3, 3 and 7 lead to two
    // universes. Disabled or out-of-range fixtures add none. The map was cleared before the null
    // test, so without a patch it stays empty.
    QSet<int> used;
    for (const FixtureInstance &fixture : m_patch->fixtures()) {
        if (fixture.enabled && fixture.universe >= DmxUniverse::MinUniverse
            && fixture.universe <= DmxUniverse::MaxUniverse)
            used.insert(fixture.universe);
    }
    for (const int number : std::as_const(used)) {
        DmxUniverse universe(number, __FILE__, __LINE__, Q_FUNC_INFO);
        m_patch->applyToUniverse(universe);
        m_universes.insert(number, universe);
    }
}

void LightPatchRouter::logRoutes(int universe)
{
    if (!m_universes.contains(universe)) {
        qWarning() << "LightPatchRouter: no rendered universe" << universe;
        return;
    }

    const QList<DmxInterfaceDescriptor> descriptors = m_dmxManager ? m_dmxManager->descriptors()
                                                                   : QList<DmxInterfaceDescriptor>();
    // For interfaces A, A and B, all active on one universe, the first A is logged as ready, the
    // second is dropped by its id, and B gets the warning about multiple interfaces.
    QSet<QString> seen;
    bool routed = false;
    for (const DmxInterfaceDescriptor &descriptor : descriptors) {
        if (!descriptor.enabled || !descriptor.connected || descriptor.universe != universe)
            continue;
        if (seen.contains(descriptor.id)) {
            qWarning() << "LightPatchRouter: duplicate interface route ignored for universe" << universe
                       << descriptor.id;
            continue;
        }
        seen.insert(descriptor.id);
        if (routed) {
            qWarning() << "LightPatchRouter: multiple interfaces mapped to universe" << universe
                       << "- duplicate ignored:" << descriptor.name;
        } else {
            qCDebug(lcLight) << "LightPatchRouter: universe" << universe << "ready for interface" << descriptor.name
                             << "- real DMX output not implemented in this step";
        }
        routed = true;
    }
    if (!routed)
        qCDebug(lcLight) << "LightPatchRouter: universe" << universe << "rendered with no active interface";
}

void LightPatchRouter::refresh()
{
    refreshUniversesFromPatch();
    const QList<int> numbers = m_universes.keys();
    for (const int number : numbers)
        logRoutes(number);
}

void LightPatchRouter::blackoutAndRefresh()
{
    refreshUniversesFromPatch();
    for (DmxUniverse &universe : m_universes)
        universe.blackout();
    refresh();
}

} // namespace Orvalis::Light
