#pragma once

#include <QList>
#include <QString>

// One DMX interface as the program knows it: identity, device and network
// details, what the operator configured, and its run-time status.
struct DmxInterfaceDescriptor
{
    QString id;
    QString name;
    QString model;
    // Serial device location (its port name when the system gives none).
    QString location;
    QString serialNumber;
    QString manufacturer;
    QString description;
    quint16 vendorId = 0;
    quint16 productId = 0;
    // Network destination; port 0 means the back end's default.
    QString targetAddress;
    quint16 targetPort = 0;
    // Serial port name; when empty, location serves as the port name.
    QString targetSerialPort;
    // Requested output rate in frames per second.
    int refreshRate = 40;
    QString statusText;
    QString lastError;
    bool available = false;
    bool connected = false;
    bool enabled = false;
    bool requiresConfirmation = false;
    int origin = 0; // DmxInterfaceOrigin
    QList<int> supportedDirections; // DmxDirection values
    int universe = 1;
    int directionMode = 0; // DmxDirection
    int protocolType = 5; // DmxProtocol
};
