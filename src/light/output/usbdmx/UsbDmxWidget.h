#pragma once

#include <QByteArray>
#include <QString>

class orvftdi;

// Optional replacement for a widget's device I/O.
class UsbIoBackend
{
public:
    virtual ~UsbIoBackend() = default;
    virtual bool open() = 0;
    virtual bool close() = 0;
    virtual bool isOpen() = 0;
    virtual bool write(const QByteArray &data) = 0;
    virtual QByteArray read(int size) = 0;
    virtual bool clearRts() = 0;
};

// Base of the FTDI-based USB-DMX widgets: one output or input line of one
// device, reached through an orvftdi that the widget creates or shares.
// Widget classes combine it with QObject or QThread.
class FtdiUSBWidget
{
public:
    enum WidgetType {
        ProOutput = 0,
        ProInput = 1,
        OpenOutput = 2,
        ProMk2Output = 3,
        UltraProOutput = 4,
        Dmx4All = 5,
        ArduinoSerial = 6,
        ArduinoFtdi = 7,
    };

    // Shares device (raising its users) or, when null, creates its own.
    FtdiUSBWidget(const QString &serial, const QString &name, const QString &vendor, orvftdi *device,
                  quint32 deviceIndex, bool vcom);
    // Own device (not virtual-COM-port), I/O through backend, which it owns.
    FtdiUSBWidget(UsbIoBackend *backend, const QString &serial, const QString &name, const QString &vendor,
                  quint32 deviceIndex);
    // Closes and deletes an owned backend; the last user of the device hands
    // it to deferred deletion.
    virtual ~FtdiUSBWidget();

    virtual int type() = 0;
    // Open the device, reset, 250000 baud, 8N2, no flow control, purge; at
    // the first failure close() and false. With a backend: its open().
    virtual bool open();
    virtual bool close();
    virtual bool isOpen();
    virtual QString serial();
    virtual QString name();
    virtual QString displayName();   // "%1 (S/N: %2)" with name and serial
    virtual QString assignedName();
    virtual QString vendor();
    virtual QString infoHtml();      // empty
    virtual bool writeUniverse(const QByteArray &universe);  // false

    orvftdi *device() const { return m_device; }
    UsbIoBackend *ioBackend() const { return m_backend; }
    bool inputEnabled() const { return m_inputEnabled; }

    // Deletes an owned current backend; the new one is not owned.
    void setIoBackend(UsbIoBackend *backend);
    void setAssignedName(const QString &name) { m_assignedName = name; }

    static constexpr int DmxBaudRate = 250000;

protected:
    orvftdi *m_device = nullptr;
    UsbIoBackend *m_backend = nullptr;
    bool m_ownsBackend = false;
    QString m_assignedName;
    bool m_inputEnabled = false;
};
