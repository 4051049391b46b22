#pragma once

#include "light/output/usbdmx/UsbDmxWidget.h"

#include <QByteArray>
#include <QObject>

class QSerialPort;

// Arduino DMX box reached as a serial port at 9600 baud: the output data is
// written to the port raw. It receives nothing; valueChanged is never raised.
class arduinoserial : public QObject, public FtdiUSBWidget
{
    Q_OBJECT
public:
    // Takes ownership of port; the base runs in virtual-COM-port mode.
    arduinoserial(QSerialPort *port, const QString &name, const QString &vendor, int widgetType = ArduinoSerial,
                  orvftdi *device = nullptr, int deviceId = 0, QObject *parent = nullptr);
    // Closes and deletes the port.
    ~arduinoserial() override;

    int type() override;
    bool open() override;
    bool close() override;
    bool isOpen() override;
    QString infoHtml() override;
    QString displayName() override;  // assigned name, else name

    // Identification question (label 167); closes the port again.
    bool AskisAnArduino();
    // Writes data to the port unchanged.
    bool sendOutput(const QByteArray &data);
    // Label 122 with one byte (102 when flag, else 0), then drops the input.
    bool sendSetupMessage(bool flag);

    int getBaudRate() const { return m_baudRate; }
    void setBaudRate(int rate) { m_baudRate = rate; }
    QSerialPort *serialPort() const { return m_port; }

signals:
    void valueChanged(quint32 universe, quint32 input, const QByteArray &inbuffer);

private:
    QByteArray m_outputData;
    QSerialPort *m_port = nullptr;
    int m_widgetType = ArduinoSerial;
    int m_baudRate = 9600;
};
