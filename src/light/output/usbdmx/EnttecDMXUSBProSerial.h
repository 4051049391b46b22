#pragma once

#include "light/output/usbdmx/UsbDmxWidget.h"

#include <QObject>
#include <QString>

class QSerialPort;
class QSerialPortInfo;

// Enttec DMX USB Pro output written to a serial port at 250000 baud.
class EnttecDMXUSBProSerial : public QObject, public FtdiUSBWidget
{
    Q_OBJECT
public:
    // Takes port (closing it now, deleting it with the widget).
    EnttecDMXUSBProSerial(QSerialPort *port, const QString &serial, const QString &name, const QString &vendor,
                          int outputLine = 1, int widgetType = ProOutput, orvftdi *device = nullptr,
                          quint32 deviceId = 0, bool vcom = true, QObject *parent = nullptr);
    ~EnttecDMXUSBProSerial() override;

    int type() override;
    bool open() override;
    bool close() override;
    bool isOpen() override;
    QString displayName() override;  // "%1 Port %2 (S/N: %3)"
    QString infoHtml() override;
    bool writeUniverse(const QByteArray &universe) override;

    QSerialPort *port() const { return m_port; }
    int outputLine() const { return m_outputLine; }

    // Label 78 request on the port; true with a non-empty name. Blocks up
    // to about 800 ms.
    static bool probeDeviceName(const QSerialPortInfo &info, QString &name);
    // Label 77 request on the port: the ESTA manufacturer code.
    static bool probeEstaCode(const QSerialPortInfo &info, quint32 &code);

protected:
    // Sends a request without data to the port at systemLocation and
    // collects the reply; false when nothing could be sent or nothing came.
    static bool requestReply(const QString &systemLocation, int label, QByteArray *reply);

private:
    QSerialPort *m_port = nullptr;
    int m_widgetType = ProOutput;
    int m_outputLine = 1;
    QString m_proSerial;  // never set here: displayName shows serial()
};
