/*
 * Decides whether a device name may be opened and sets up the line for DMX. A name passes if a
 * test allowed it or an earlier lookup found it; otherwise the system's ports are listed and a
 * match is remembered for the rest of the process. One mutex guards both name lists and is not
 * held during the listing itself.
 */
#include "light/output/SerialPortAccess.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QStringList>

namespace {

// A local static is built on first use, in a thread-safe way, so callers do not depend on the
// order of static initialisation.
QMutex &allowListMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList &allowList()
{
    static QStringList names;
    return names;
}

// Names once found among the system's serial ports: a device that is being
// reopened frame after frame is not looked up again each time.
QStringList &listedNames()
{
    static QStringList names;
    return names;
}

constexpr Qt::CaseSensitivity PortNameCase =
#ifdef Q_OS_WIN
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

} // namespace

bool isSerialPortAllowed(const QString &name)
{
    if (name.isEmpty())
        return false;
    {
        QMutexLocker lock(&allowListMutex());
        if (allowList().contains(name, PortNameCase) || listedNames().contains(name, PortNameCase))
            return true;
    }
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        // Either form matches, such as "ttyUSB0" or "/dev/ttyUSB0".
        if (info.portName().compare(name, PortNameCase) == 0
            || (!info.systemLocation().isEmpty() && info.systemLocation().compare(name, PortNameCase) == 0)) {
            QMutexLocker lock(&allowListMutex());
            // The lock was free during the listing, so another thread may have added the name
            // meanwhile.
            if (!listedNames().contains(name, PortNameCase))
                listedNames().append(name);
            return true;
        }
    }
    return false;
}

QString serialPortRefusedText(const QString &name)
{
    return QStringLiteral("Serial port refused: %1 is not a serial port known to the system").arg(name);
}

void allowSerialPortForTesting(const QString &name)
{
    QMutexLocker lock(&allowListMutex());
    if (!name.isEmpty() && !allowList().contains(name))
        allowList().append(name);
}

void clearSerialPortsAllowedForTesting()
{
    QMutexLocker lock(&allowListMutex());
    // Names found on the system stay remembered in listedNames.
    allowList().clear();
}

void setDmxLine(QSerialPort &port, const QString &name)
{
    port.setPortName(name);
    // A byte takes 11 bits (start, 8 data, 2 stop), so 44 µs at this rate.
    port.setBaudRate(250000);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::TwoStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
}
