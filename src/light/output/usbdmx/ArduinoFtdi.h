#pragma once

#include "light/output/usbdmx/UsbDmxWidget.h"

#include <QByteArray>
#include <QMutex>
#include <QThread>

#include <atomic>

// Arduino DMX box behind the FTDI device access at 9600 baud. Its thread
// sends the output data as Enttec Pro label-6 messages, paced by the data
// size and the line speed, and raises valueChanged for each received
// label-5 frame (on the widget's thread).
class arduinoftdi : public QThread, public FtdiUSBWidget
{
    Q_OBJECT
public:
    arduinoftdi(const QString &serial, const QString &name, const QString &vendor, int inputLine = 0,
                int widgetType = ArduinoFtdi, orvftdi *device = nullptr, int deviceId = 0, bool vcom = false,
                QObject *parent = nullptr);
    // Closes (stopping and joining the thread).
    ~arduinoftdi() override;

    int type() override;
    QString displayName() override;  // assigned name, else name
    // Base open, 9600 baud, then the device loop starts.
    bool open() override;
    // Stops and joins the loop, pauses 100 ms, closes the device.
    bool close() override;
    QString infoHtml() override;

    // Asks the box for its identification (label 167); closes it again.
    bool AskisAnArduino();
    // Replaces the data the loop sends; true.
    bool setOutputData(const QByteArray &data);
    // Label 122 with one byte (102 when flag, else 0), then drains input.
    bool sendSetupMessage(bool flag);

    int baudRate() const { return m_baudRate; }

    // Send interval in ms for bytes at baudRate (bounded to at least 1000).
    static int outputIntervalMs(int bytes, int baudRate);

signals:
    void valueChanged(quint32 universe, quint32 input, const QByteArray &inbuffer);

protected:
    void run() override;

private:
    void readInput();

    int m_inputLine = 0;
    std::atomic<bool> m_running{false};
    int m_deviceId = 0;
    QMutex m_dataMutex;
    QByteArray m_inputBuffer;   // loop only
    QByteArray m_outputData;    // guarded by m_dataMutex
    int m_widgetType = ArduinoFtdi;
    int m_baudRate = 9600;
};
