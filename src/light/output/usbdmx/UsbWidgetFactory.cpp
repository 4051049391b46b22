// The widget factory and the scan's entry points of orvftdi.

#include "light/output/usbdmx/ArduinoFtdi.h"
#include "light/output/usbdmx/ArduinoSerial.h"
#include "light/output/usbdmx/Dmx4All.h"
#include "light/output/usbdmx/EnttecDMXUSBPro.h"
#include "light/output/usbdmx/EnttecDMXUSBProRX.h"
#include "light/output/usbdmx/EnttecDMXUSBProSerial.h"
#include "light/output/usbdmx/EnttecDmxUsbOpen.h"
#include "light/output/usbdmx/OrvFtdi.h"
#include "light/output/usbdmx/UsbWidgetScan.h"

#include "base/Logging.h"

#include <QSerialPort>
#include <QSerialPortInfo>

namespace {

// The port a serial widget drives. It gets no Qt parent: the widget owns it
// and deletes it, so a parent's destruction cannot delete it a second time.
QSerialPort *serialPortFor(const orvftdi::HistoricalScanResult &result)
{
    // The lookup is tried first because a port built from full info needs no name set by hand.
    const QSerialPortInfo info = orvftdi::findPortInfo(result);
    if (!info.isNull())
        return new QSerialPort(info);
    // With no info found, the port is named from the result: "COM3" is used as it stands, and an
    // empty portName falls back to systemLocation.
    auto *port = new QSerialPort;
    port->setPortName(result.portName.isEmpty() ? result.systemLocation : result.portName);
    return port;
}

} // namespace

// Builds the three probes that need real widgets. The serial lambdas capture the port list by
// value, so they stay valid after the caller's list is gone. They take a position, so the list
// must have the same order as the Port records given to scan(). scanResults() keeps that rule by
// building both from lastScanPorts.
UsbWidgetScan::Probes UsbWidgetScan::defaultProbes(const QList<QSerialPortInfo> &ports)
{
    Probes probes;
    probes.arduinoFtdi = [](const Result &device) {
        auto *widget = new arduinoftdi(device.serial, device.description, device.manufacturer, 0,
                                       FtdiUSBWidget::ArduinoFtdi, nullptr, device.deviceIndex, false, nullptr);
        const bool found = widget->AskisAnArduino();
        // The answer is already held in found, since the widget itself is deleted later by the
        // event loop.
        widget->deleteLater();
        return found;
    };
    probes.enttecProSerial = [ports](int port, QString *deviceName) {
        // The range check must come first, because at() requires a valid index. A position outside
        // the list counts as "no answer".
        return port >= 0 && port < ports.size() && EnttecDMXUSBProSerial::probeDeviceName(ports.at(port), *deviceName);
    };
    probes.arduinoSerial = [ports](int port) {
        if (port < 0 || port >= ports.size())
            return false;
        const QSerialPortInfo &info = ports.at(port);
        auto *widget = new arduinoserial(new QSerialPort(info), info.portName(), info.manufacturer(),
                                         FtdiUSBWidget::ArduinoSerial, nullptr, 0, nullptr);
        const bool found = widget->AskisAnArduino();
        widget->deleteLater();
        return found;
    };
    return probes;
}

QList<orvftdi::HistoricalScanResult> orvftdi::scanResults()
{
    // The system is asked once and the list is kept, so that the records and the probes below
    // refer to the same ports by position.
    lastScanPorts = QSerialPortInfo::availablePorts();
    QList<UsbWidgetScan::Port> ports;
    ports.reserve(lastScanPorts.size());
    for (const QSerialPortInfo &info : std::as_const(lastScanPorts))
        ports.append(UsbWidgetScan::Port::from(info));
    return UsbWidgetScan::scan(ports, UsbWidgetScan::defaultProbes(lastScanPorts));
}

// Turns one scan result into the widget class for its kind. Returns null for Unknown, so callers
// must check the pointer.
FtdiUSBWidget *orvftdi::createWidget(const HistoricalScanResult &result, ScanBackend kind, QObject *parent)
{
    const QString name = result.description.isEmpty() ? result.portDescription : result.description;
    const QString vendor = result.manufacturer.isEmpty() ? result.portManufacturer : result.manufacturer;
    const QString &serial = result.serial;
    // A negative index is raised to 0 before the cast; -1 would otherwise turn into 4294967295.
    const quint32 index = quint32(qMax(0, result.deviceIndex));
    const int line = qMax(1, result.port);

    switch (kind) {
    case EnttecPro:
        // EnttecPro is given both to driver devices and to plain serial ports, so the flag set by
        // the scan picks the class. A serial port without a serial number is identified by its
        // stableId instead.
        if (result.serialPort) {
            return new EnttecDMXUSBProSerial(serialPortFor(result), serial.isEmpty() ? result.stableId : serial,
                                             name, vendor, line, FtdiUSBWidget::ProOutput, nullptr, index, true,
                                             parent);
        }
        return new EnttecDMXUSBPro(serial, name, vendor, line, FtdiUSBWidget::ProOutput, nullptr, index);
    case EnttecProInput:
        return new EnttecDMXUSBProRX(serial, name, vendor, 0, FtdiUSBWidget::ProInput, nullptr, index, false,
                                     parent);
    case EnttecOpen:
        return new EnttecDMXUSBOpen(serial, name, vendor, index, false, parent);
    case EnttecProMk2:
        // The parent is not handed on for this kind, so a caller cannot count on it to delete the
        // widget.
        return new EnttecDMXUSBPro(serial, name, vendor, line, FtdiUSBWidget::ProMk2Output, nullptr, index);
    case UltraPro:
        return new EnttecDMXUSBPro(serial, name, vendor, line, FtdiUSBWidget::UltraProOutput, nullptr, index);
    case Dmx4All:
        return new DMX4ALL(serial, name, vendor, nullptr, index);
    case ArduinoFtdi:
        return new arduinoftdi(serial, name, vendor, 0, FtdiUSBWidget::ArduinoFtdi, nullptr, int(index), false,
                               parent);
    case ArduinoSerial:
        return new arduinoserial(serialPortFor(result), name, vendor, FtdiUSBWidget::ArduinoSerial, nullptr,
                                 int(index), parent);
    case Unknown:
        break;
    }
    return nullptr;
}

FtdiUSBWidget *orvftdi::HistoricalScanResult::createWidget(QObject *parent) const
{
    // The qualified name is needed: inside this struct a plain createWidget would find this
    // member, which takes no result or kind.
    return orvftdi::createWidget(*this, ScanBackend(backend), parent);
}

// Runs a fresh scan and creates widgets for one half of it: driver devices when serialPortEntries
// is false, serial ports when it is true. Getting both halves takes two calls and so two scans.
QList<FtdiUSBWidget *> orvftdi::widgets(QObject *parent, bool serialPortEntries)
{
    QList<FtdiUSBWidget *> list;
    const QList<HistoricalScanResult> results = scanResults();
    for (const HistoricalScanResult &result : results) {
        // Rejected devices are still in the scan's list with backend Unknown and are dropped here.
        if (result.serialPort != serialPortEntries || result.backend == Unknown)
            continue;
        if (FtdiUSBWidget *widget = createWidget(result, ScanBackend(result.backend), parent))
            list.append(widget);
    }
    if (lcDmx().isDebugEnabled()) {
        qCDebug(lcDmx) << "[orvftdi] Widget list: total=" << list.size();
        for (int i = 0; i < list.size(); ++i) {
            FtdiUSBWidget *widget = list.at(i);
            qCDebug(lcDmx) << "[orvftdi]  widget[" << i << "] type=" << widget->type() << "serial="
                           << widget->serial() << "name=" << widget->displayName();
        }
    }
    // Every widget is closed before the list is handed over, so a caller has to open the ones it
    // wants to use.
    for (FtdiUSBWidget *widget : std::as_const(list))
        widget->close();
    return list;
}
