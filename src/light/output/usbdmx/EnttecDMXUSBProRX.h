#pragma once

#include "light/output/usbdmx/EnttecDMXUSBPro.h"

#include <QByteArray>
#include <QThread>

#include <atomic>

// Enttec DMX USB Pro input: a time-critical thread reads the received-DMX
// messages and raises valueChanged with each complete frame.
class EnttecDMXUSBProRX : public QThread, public EnttecDMXUSBPro
{
    Q_OBJECT
public:
    // Starts closed; no output line.
    EnttecDMXUSBProRX(const QString &serial, const QString &name, const QString &vendor, int inputLine = 0,
                      int widgetType = ProInput, orvftdi *device = nullptr, quint32 deviceId = 0,
                      bool vcom = false, QObject *parent = nullptr);
    ~EnttecDMXUSBProRX() override;

    int type() override;  // ProInput
    // Opens the device and starts the receive thread.
    bool open() override;
    // Stops the thread (waiting for it), then closes the device.
    bool close() override;
    QString infoHtml() override;
    QString displayName() override;  // "%1 - %2": assigned name or name, "Input"

    int inputLine() const { return m_inputLine; }

signals:
    // Start code and channel values of the latest frame (at least 512 bytes).
    void valueChanged(quint32 universe, quint32 input, const QByteArray &dmx);

protected:
    void run() override;
    // One pass of the receive loop; true when a frame was raised.
    bool receivePass();

private:
    int m_inputLine = 0;
    std::atomic<bool> m_running{false};
    QByteArray m_inputBuffer;  // touched only by the receive thread
};
