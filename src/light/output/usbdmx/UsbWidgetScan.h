#pragma once

#include "light/output/usbdmx/OrvFtdi.h"

#include <QList>
#include <QString>

#include <functional>

class QSerialPortInfo;

// The widget scan behind orvftdi::scanResults(): walks the driver's device
// list and the serial ports, classifies each device and gives it a stable
// id. Ports come in as plain records and the probes that need real hardware
// (Arduino identification, the Enttec Pro serial probe) are passed in, so the
// whole decision runs on the fake driver in tests.
class UsbWidgetScan
{
public:
    using Result = orvftdi::HistoricalScanResult;

    // What the scan reads of a serial port (texts trimmed).
    struct Port
    {
        QString portName;
        QString systemLocation;
        QString description;
        QString manufacturer;
        QString serialNumber;
        bool hasVendorId = false;
        bool hasProductId = false;
        quint16 vendorId = 0;
        quint16 productId = 0;

        static Port from(const QSerialPortInfo &info);
    };

    struct Probes
    {
        // Arduino identification of a driver device (the candidate result).
        std::function<bool(const Result &device)> arduinoFtdi;
        // Enttec Pro probe of the port at that position; fills the device name.
        std::function<bool(int port, QString *deviceName)> enttecProSerial;
        // Arduino identification of the port at that position.
        std::function<bool(int port)> arduinoSerial;
    };

    // Probes with the real widgets; the serial ones open ports of the list.
    static Probes defaultProbes(const QList<QSerialPortInfo> &ports);

    // Driver devices first (index order), then the unclaimed serial ports
    // that answered a probe. Empty when the driver cannot list its devices.
    static QList<Result> scan(const QList<Port> &ports, const Probes &probes);

    // Result for a driver device; port may be null.
    static Result makeResult(int deviceIndex, const QString &manufacturer, const QString &description,
                             const QString &serial, const Port *port, quint16 vendorId, quint16 productId);

    static QString backendName(int backend);
    static QString slugify(const QString &text);
    static QString makeStableId(const QString &serial, const QString &portName, const QString &systemLocation,
                                const QString &description, int index);
    static int portMatchScore(const Port &port, const QString &serial, const QString &description,
                              const QString &manufacturer);
    static bool looksLikeEnttecPro(const QString &portDescription, const QString &portManufacturer,
                                   const QString &description, const QString &serial);
    // Position of the only port with the highest positive score, else -1.
    static int matchPort(const QList<Port> &ports, const QString &serial, const QString &description,
                         const QString &manufacturer);

    static constexpr quint16 FtdiVendorId = 0x0403;
    static constexpr quint16 Ft232ProductId = 0x6001;
    static constexpr quint16 Dmx4AllProductId = 0xC850;
    static constexpr int UltraProEstaId = 0x6A6B;
};
