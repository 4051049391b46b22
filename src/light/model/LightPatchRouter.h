#pragma once

#include "light/model/DmxUniverse.h"

#include <QHash>
#include <QObject>

class DmxInterfaceManager;

namespace Orvalis::Light {

class LightPatch;

// Builds one universe per universe used by an enabled patched fixture, filled
// with the values stored in the patch, and logs which enabled, connected
// interface each one is routed to. It sends nothing.
class LightPatchRouter : public QObject
{
    Q_OBJECT
public:
    // Neither pointer is owned.
    LightPatchRouter(LightPatch *patch, DmxInterfaceManager *dmxManager, QObject *parent = nullptr);
    ~LightPatchRouter() override;

    QHash<int, DmxUniverse> universes() const { return m_universes; }

    void refreshUniversesFromPatch();
    void logRoutes(int universe);
    // Rebuilds the universes, then logs the routes of each.
    void refresh();
    // Zeroes the rebuilt universes, then refreshes: ends as refresh() does.
    void blackoutAndRefresh();

private:
    LightPatch *m_patch = nullptr;
    DmxInterfaceManager *m_dmxManager = nullptr;
    QHash<int, DmxUniverse> m_universes;
};

} // namespace Orvalis::Light
