#pragma once

#include <QString>

class QSerialPort;

// Which serial devices the DMX back ends may open. The device name comes from
// a show file, and on Linux a name starting with "/" is any path: only the
// ports the system lists as serial ports (by port name or system location)
// are opened, plus names a test allows (pseudo-terminals are not listed).
// Thread-safe.

bool isSerialPortAllowed(const QString &name);
// The error text for a refused name.
QString serialPortRefusedText(const QString &name);

// Test hooks: let a device the system does not list be opened.
void allowSerialPortForTesting(const QString &name);
void clearSerialPortsAllowedForTesting();

// DMX line settings on a closed port: the name, 250000 baud, 8 data bits,
// no parity, 2 stop bits, no flow control.
void setDmxLine(QSerialPort &port, const QString &name);
