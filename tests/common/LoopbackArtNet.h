#pragma once

// An enabled Art-Net interface aimed at a receiver on 127.0.0.1, routed to
// universe 1: light reaches a test or benchmark without leaving the machine.

#include "light/output/ArtNetDmxInterface.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/DmxInterfaceTypes.h"

inline void addLoopbackArtNet(DmxInterfaceManager *manager, quint16 port,
                              const QString &id = QStringLiteral("artnet:loopback"))
{
    DmxInterfaceDescriptor d;
    d.id = id;
    d.name = id;
    d.protocolType = int(DmxProtocol::ArtNet);
    d.universe = 1;
    d.enabled = true;
    d.available = true;
    d.targetAddress = QStringLiteral("127.0.0.1");
    d.targetPort = port;
    d.origin = int(DmxInterfaceOrigin::NetworkConfigured);
    manager->addInterface(new ArtNetDmxInterface(d, manager));
    manager->setRouteWithOutputIndex(1, id, -1, QStringLiteral("Output"), true);
}
