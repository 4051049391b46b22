#pragma once

#include <QString>

struct DmxInterfaceDescriptor;

// The persisted settings of one DMX interface. The field names are also the
// keys of its JSON form.
struct DmxInterfaceConfig
{
    QString id;
    QString name;
    bool enabled = false;
    int universe = 1;
    int directionMode = 0; // DmxDirection
    int protocolType = 5; // DmxProtocol
    int refreshRate = 40;
    QString targetAddress;
    quint16 targetPort = 0;
    QString targetSerialPort;
    bool inputEnabled = false;
    bool outputEnabled = true;
    bool reconnectOnReturn = false;

    static DmxInterfaceConfig fromDescriptor(const DmxInterfaceDescriptor &descriptor);
    // Writes the configured fields into the descriptor; never its id.
    void applyTo(DmxInterfaceDescriptor *descriptor) const;
};
