#pragma once

#include "light/output/usbdmx/FtdiDriver.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSerialPortInfo>
#include <QString>

class FtdiUSBWidget;

// Serial ports seen by the latest widget scan; the widget factory reads it.
extern QList<QSerialPortInfo> lastScanPorts;

// One FTDI-based USB device, reached through FtdiDriver::instance(). Shared
// by the widgets that drive its lines (users); open() and close() count the
// opens so the last close releases the handle. In virtual-COM-port mode all
// driver operations refuse: the owning widget uses a serial port instead.
// No lock: the owning widget decides which thread uses it.
class orvftdi : public QObject
{
    Q_OBJECT
public:
    // Kind of a scan result.
    enum ScanBackend {
        Unknown = 0,
        EnttecPro = 1,
        EnttecProInput = 2,
        EnttecOpen = 3,
        EnttecProMk2 = 4,
        UltraPro = 5,
        Dmx4All = 6,
        ArduinoFtdi = 7,
        ArduinoSerial = 8,
    };

    // One device found by scanResults(). Copyable.
    struct HistoricalScanResult
    {
        HistoricalScanResult() = default;
        // From a driver device (texts are trimmed; port may be null).
        HistoricalScanResult(int deviceIndex, const QString &manufacturer, const QString &description,
                             const QString &serial, const QSerialPortInfo &port, quint16 vendorId,
                             quint16 productId);
        // createWidget() with this result's own backend.
        FtdiUSBWidget *createWidget(QObject *parent) const;

        int backend = Unknown;
        QString stableId;
        QString serial;
        QString description;
        QString manufacturer;
        QString portManufacturer;
        QString portDescription;
        QString portName;
        QString systemLocation;
        quint16 vendorId = 0;
        quint16 productId = 0;
        int deviceIndex = 0;
        int port = 0;
        bool input = false;
        bool serialPort = false;
        bool rejected = false;
        QString rejectionReason;
    };

    // Total time readDmxPacket() waits for the rest of a message.
    static constexpr int ReadDmxPacketTimeoutMs = 100;
    // Length field bounds of a received-DMX message: status and start code
    // at least, 512 channels at most.
    static constexpr int MinDmxPacketLength = 2;
    static constexpr int MaxDmxPacketLength = 514;

    orvftdi(const QString &serial, const QString &name, const QString &vendor, quint32 deviceIndex,
            bool vcom, QObject *parent = nullptr);
    // Closes a held handle (not in virtual-COM-port mode).
    ~orvftdi() override;

    bool isVcom() const { return m_vcom; }
    QString name() const { return m_name; }
    QString vendor() const { return m_vendor; }
    QString serial() const { return m_serial; }
    quint32 deviceIndex() const { return m_deviceIndex; }

    // Widgets sharing the device (1 at construction).
    void addUsers(int delta) { m_users += delta; }
    int userCount() const { return m_users; }
    // Opens outstanding.
    int openCount() const { return m_openCount; }

    // Open by index, then by serial when that fails. True at once when a
    // handle is held (the open count is then unchanged).
    bool open();
    // Only the last outstanding open releases the handle.
    bool close();
    bool isOpen() const { return !m_vcom && m_handle; }

    // False in virtual-COM-port mode or without a handle, without a driver call.
    bool reset();
    bool setBaudRate(int rate);
    bool setDataCharacteristics();  // 8 data bits, 2 stop bits, no parity
    bool setFlowControl();          // none
    bool clearRts();
    bool purgeBuffers();            // receive and transmit
    bool purgereadBuffers();        // receive only
    bool setBreak(bool on);
    // Reports the driver status only, not the count written.
    bool write(const QByteArray &data);

    // Receive-queue length; 0 in virtual-COM-port mode or without a handle.
    int bytesAvailable();
    // One byte when the receive queue holds one; *ok tells whether it came.
    uchar readByte(bool *ok = nullptr);
    // One driver read of size bytes. With a buffer (of at least size bytes)
    // the result refers to it without copying: valid while the buffer lives.
    QByteArray read(int size, uchar *buffer = nullptr);

    // Asks an Enttec Pro to send received DMX (label 8, data 0).
    bool enableDmxReceive();
    // One received-DMX message (label 5): start code and channel values, or
    // empty when no well-formed message is buffered.
    QByteArray readDmxPacket();

    // Probes used by the widget scan; each closes what it opened.
    // Returns the driver status (0 = success); texts untouched on failure.
    static FtdiStatus readEepromStrings(quint32 index, QString &manufacturer, QString &description,
                                        QString &serial);
    // Enttec Pro label request over the driver; null text when no answer.
    static QString queryLabel(quint32 index, uchar label, int *id = nullptr);
    // The same request over a serial port.
    static QString queryLabelOnPort(const QSerialPortInfo &port, int label, int *id = nullptr);

    // Widget scan and factory (defined with the scan).
    static QList<HistoricalScanResult> scanResults();
    static QList<FtdiUSBWidget *> widgets(QObject *parent, bool serialPortEntries);
    static FtdiUSBWidget *createWidget(const HistoricalScanResult &result, ScanBackend kind, QObject *parent);
    // The port of lastScanPorts that belongs to the result, or a null one.
    static QSerialPortInfo findPortInfo(const HistoricalScanResult &result);

public slots:
    // Closes, sets the mode, then opens again.
    void set_vcom(bool on);

private:
    // Warning "<signature> <name> <status>" unless status is 0.
    bool checkStatus(const char *signature, FtdiStatus status) const;
    bool canCall() const { return !m_vcom && m_handle; }

    bool m_vcom = false;
    QString m_name;
    QString m_vendor;
    quint32 m_deviceIndex = 0;
    int m_users = 1;
    int m_openCount = 0;
    FtdiHandle m_handle = nullptr;
    QString m_serial;
};
