#pragma once

#include "light/output/usbdmx/UsbDmxWidget.h"

#include <QString>

// Enttec DMX USB Pro output through the FTDI driver, on output line 1 or 2.
class EnttecDMXUSBPro : public FtdiUSBWidget
{
public:
    // widgetType: ProOutput, ProMk2Output or UltraProOutput. Starts closed.
    EnttecDMXUSBPro(const QString &serial, const QString &name, const QString &vendor, int outputLine = 1,
                    int widgetType = ProOutput, orvftdi *device = nullptr, quint32 deviceId = 0,
                    bool vcom = false);
    // I/O through backend, which the widget owns.
    EnttecDMXUSBPro(UsbIoBackend *backend, const QString &serial, const QString &name, const QString &vendor,
                    int outputLine, int widgetType, quint32 deviceId);
    ~EnttecDMXUSBPro() override;

    int type() override;
    // Device set-up, line-2 configuration, then serial and parameter requests.
    bool open() override;
    QString displayName() override;  // "%1 Port %2 (S/N: %3)"
    QString infoHtml() override;
    bool writeUniverse(const QByteArray &universe) override;

    bool configurePort(int outputLine);
    bool extractSerial();
    bool extractWidgetParam(int size);

    // Only ProOutput and ProMk2Output widgets take input.
    void setInputEnabled(bool enabled);

    QString proSerial() const { return m_proSerial; }
    int outputLine() const { return m_outputLine; }
    int deviceId() const { return m_deviceId; }

protected:
    // Through the I/O backend when one is installed, else the device.
    bool ioWrite(const QByteArray &data);
    QByteArray ioRead(int size);
    bool ioClearRts();

    QString m_proSerial;
    int m_outputLine = 1;
    int m_widgetType = ProOutput;
    int m_deviceId = 0;
};
