#pragma once

#include "light/output/DmxInterfaceDescriptor.h"

#include <QList>
#include <QString>

class QSerialPortInfo;

// What discovery reads of one serial port.
struct SerialPortFacts
{
    QString portName;
    QString systemLocation;
    QString description;
    QString manufacturer;
    QString serialNumber;
    bool hasVendorId = false;
    quint16 vendorId = 0;
    bool hasProductId = false;
    quint16 productId = 0;
};

SerialPortFacts serialPortFacts(const QSerialPortInfo &port);

enum class SerialPortKind : int { Ignored = 0, EnttecPro = 1, OpenDmxUsb = 2, Candidate = 3 };

// Enttec Pro, Open DMX, an FTDI or Enttec candidate, or nothing of ours;
// texts compared ignoring case, the first rule that matches decides.
SerialPortKind classifySerialPort(const SerialPortFacts &port);
// A key that follows the device from port to port: its serial number when it
// has one, else vendor, product and port.
QString stableSerialKey(const SerialPortFacts &port);
QString stableSerialKey(const QSerialPortInfo &port);
// Trimmed, lower-cased, runs of other characters than a-z and 0-9 as one
// "-", no dash at either end.
QString slugText(const QString &text);
// "Virtual", "Open DMX USB", "Enttec Pro", "ArtNet", "sACN", else "DMX".
QString dmxProtocolLabel(int protocol);
DmxInterfaceDescriptor makeSerialDescriptor(const SerialPortFacts &port, const QString &id, const QString &name,
                                            const QString &model, const QString &statusText, int protocol,
                                            bool candidate);
DmxInterfaceDescriptor makeSerialDescriptor(const QSerialPortInfo &port, const QString &id, const QString &name,
                                            const QString &model, const QString &statusText, int protocol,
                                            bool candidate);
// The descriptors of the ports that are ours, in port order, one per id
// (the first port wins), with the discovery log lines.
QList<DmxInterfaceDescriptor> discoverSerialDescriptors(const QList<SerialPortFacts> &ports);
