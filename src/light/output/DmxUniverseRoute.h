#pragma once

#include <QString>

// One row of the routing table: which universe goes to which interface, on
// which Art-Net address, in which mode, and whether the row is active.
struct DmxUniverseRoute
{
    int universe = 1;
    // Stored trimmed.
    QString interfaceId;
    // Carried and saved; nothing acts on it.
    int outputIndex = -1;
    int artNetNet = 0;
    // A negative subnet or universe asks for the address derived from the
    // program universe.
    int artNetSubnet = 0;
    int artNetUniverse = 0;
    // "Output", "Input", "Input+Output" or "Disabled".
    QString mode = QStringLiteral("Output");
    bool enabled = true;
};
