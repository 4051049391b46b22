#pragma once

#include "light/output/usbdmx/UsbDmxWidget.h"

#include <QByteArray>
#include <QMutex>
#include <QThread>

#include <atomic>

// Open DMX USB: a plain FTDI adapter on which the computer makes the DMX
// signal itself. A worker thread at time-critical priority sends the kept
// frame over and over (break, mark after break, start code and channels);
// writeUniverse only updates the kept frame.
// Settings: "enttecdmxusbopen/frequency" (frames per second, default 30) and
// "enttecdmxusbopen/channels" (1..512, default 512), read once on construction.
class EnttecDMXUSBOpen : public QThread, public FtdiUSBWidget
{
    Q_OBJECT
public:
    enum TimerGranularity { Unknown = 0, Good = 1, Bad = 2 };

    EnttecDMXUSBOpen(const QString &serial, const QString &name, const QString &vendor, quint32 deviceIndex,
                     bool vcom = false, QObject *parent = nullptr);
    // Stops a running frame loop; does not call close().
    ~EnttecDMXUSBOpen() override;

    int type() override;  // OpenOutput
    // Base open, clear RTS, then the frame loop starts.
    bool open() override;
    // Stops and joins the frame loop, then closes the device.
    bool close() override;
    QString infoHtml() override;
    // Copies up to channelCount() values into the frame; always true.
    bool writeUniverse(const QByteArray &universe) override;

    int channelCount() const { return m_channels; }
    double frequency() const { return m_frequency; }
    // Frame interval in ms for the stored frequency.
    int framePeriod() const { return framePeriodMs(m_frequency); }
    TimerGranularity timerGranularity() const { return TimerGranularity(m_timerGranularity.load()); }
    // Start code and channel values as the loop sends them.
    QByteArray frame() const;

    // Rounded 1000 / frequency, bounded to 1..1000 ms (0, negative or NaN
    // frequencies give 1000).
    static int framePeriodMs(double frequency);

protected:
    void run() override;

private:
    std::atomic<bool> m_running{false};
    QByteArray m_frame;          // guarded by m_frameMutex
    double m_frequency = 30;
    std::atomic<int> m_timerGranularity{Unknown};
    int m_channels = 512;
    mutable QMutex m_frameMutex;
    QByteArray m_sendBuffer;     // loop-only copy of m_frame
};
