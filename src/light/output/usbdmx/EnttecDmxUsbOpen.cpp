/*
 * Produces the DMX signal in software on a worker thread. open() prepares the device and starts
 * run(), which sends one frame per period. Callers change channel values under m_frameMutex with
 * writeUniverse(), and the loop copies them into its own buffer, so the lock is not held during
 * device calls. The loop uses m_device without a lock, which is why close() joins the thread
 * before it closes the device.
 */
#include "light/output/usbdmx/EnttecDmxUsbOpen.h"

#include "light/output/usbdmx/OrvFtdi.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int MaxChannels = 512;
constexpr int MinPeriodMs = 1;
constexpr int MaxPeriodMs = 1000;
constexpr int BreakUs = 110;
constexpr int MarkAfterBreakUs = 16;
} // namespace

EnttecDMXUSBOpen::EnttecDMXUSBOpen(const QString &serial, const QString &name, const QString &vendor,
                                   quint32 deviceIndex, bool vcom, QObject *parent)
    : QThread(parent)
    , FtdiUSBWidget(serial, name, vendor, nullptr, deviceIndex, vcom)
{
    QSettings settings;
    const QString frequencyKey = QStringLiteral("enttecdmxusbopen/frequency");
    // Taken unchecked, because framePeriodMs() bounds whatever comes out of it.
    if (settings.contains(frequencyKey))
        m_frequency = settings.value(frequencyKey).toDouble();
    const QString channelsKey = QStringLiteral("enttecdmxusbopen/channels");
    if (settings.contains(channelsKey)) {
        bool ok = false;
        const int channels = settings.value(channelsKey).toInt(&ok);
        if (ok && channels >= 1 && channels <= MaxChannels)
            m_channels = channels;
    }
    // One byte more than the channels, for the start code 0 at index 0: 512 channels give 513
    // bytes. Both buffers must keep the same size, since run() copies m_frame whole.
    m_frame = QByteArray(m_channels + 1, '\0');
    m_sendBuffer = QByteArray(m_channels + 1, '\0');
}

EnttecDMXUSBOpen::~EnttecDMXUSBOpen()
{
    // The thread has to end before the members it uses are destroyed.
    m_running = false;
    if (isRunning())
        wait();
}

int EnttecDMXUSBOpen::type()
{
    return OpenOutput;
}

bool EnttecDMXUSBOpen::open()
{
    // Already running: setting the device up again would race the loop.
    if (isRunning())
        return true;
    if (!FtdiUSBWidget::open() || !m_device->clearRts()) {
        close();
        return false;
    }
    // Set before the thread starts so that an early close still ends the loop.
    m_running = true;
    start(QThread::TimeCriticalPriority);
    return true;
}

bool EnttecDMXUSBOpen::close()
{
    // The loop looks at the flag once per frame, so wait() can last a whole period, up to about a
    // second at the slowest rate.
    m_running = false;
    if (isRunning())
        wait();
    return FtdiUSBWidget::close();
}

QString EnttecDMXUSBOpen::infoHtml()
{
    QString accuracy;
    switch (timerGranularity()) {
    case Bad:
        accuracy = QStringLiteral("<FONT COLOR=\"#aa0000\">%1</FONT>").arg(tr("Bad"));
        break;
    case Good:
        accuracy = QStringLiteral("<FONT COLOR=\"#00aa00\">%1</FONT>").arg(tr("Good"));
        break;
    default:
        accuracy = tr("Patch this widget to a universe to find out.");
        break;
    }

    QString info = QStringLiteral("<P>");
    info += QStringLiteral("<B>%1:</B> %2").arg(tr("Protocol"), QStringLiteral("Open DMX USB"));
    info += QStringLiteral("<BR>");
    info += QStringLiteral("<B>%1:</B> %2").arg(QObject::tr("Manufacturer"), vendor());
    info += QStringLiteral("<BR>");
    info += QStringLiteral("<B>%1:</B> %2").arg(tr("DMX Channels")).arg(m_channels);
    info += QStringLiteral("<BR>");
    info += QStringLiteral("<B>%1:</B> %2Hz").arg(tr("DMX Frame Frequency"), QString::number(m_frequency));
    info += QStringLiteral("<BR>");
    info += QStringLiteral("<B>%1:</B> %2").arg(tr("System Timer Accuracy"), accuracy);
    info += QStringLiteral("</P>");
    return info;
}

bool EnttecDMXUSBOpen::writeUniverse(const QByteArray &universe)
{
    QMutexLocker lock(&m_frameMutex);
    // Surplus values are dropped, and a short universe leaves the later channels as they were:
    // three values change bytes 1 to 3 only. The start code at byte 0 is never overwritten.
    const qsizetype count = std::min<qsizetype>(universe.size(), m_frame.size() - 1);
    if (count > 0)
        std::memcpy(m_frame.data() + 1, universe.constData(), size_t(count));
    return true;
}

QByteArray EnttecDMXUSBOpen::frame() const
{
    QMutexLocker lock(&m_frameMutex);
    return QByteArray(m_frame.constData(), m_frame.size());
}

int EnttecDMXUSBOpen::framePeriodMs(double frequency)
{
    if (!(frequency > 0))  // zero, negative or NaN
        return MaxPeriodMs;
    // 30 Hz gives floor(33.3 + 0.5) = 33 ms; 5000 Hz gives 0, raised to 1. Clamping happens before
    // the cast because a tiny frequency yields a period too large for int.
    const double period = std::floor(1000.0 / frequency + 0.5);
    return int(std::clamp(period, double(MinPeriodMs), double(MaxPeriodMs)));
}

void EnttecDMXUSBOpen::run()
{
    const int period = framePeriod();

    QElapsedTimer clock;
    clock.start();
    // Measures how long a 1 ms sleep really takes; more than 3 ms marks the timer as too coarse
    // for short sleeps.
    QThread::usleep(1000);
    const bool goodTimer = clock.elapsed() <= 3;
    m_timerGranularity = goodTimer ? Good : Bad;

    while (m_running) {
        clock.restart();
        if (m_device->setBreak(true)) {
            // With a coarse timer the sleep could stretch far beyond the break, so the break lasts
            // only as long as the driver calls take.
            if (goodTimer)
                QThread::usleep(BreakUs);
            if (m_device->setBreak(false)) {
                if (goodTimer)
                    QThread::usleep(MarkAfterBreakUs);
                {
                    // The inner scope releases the lock before the device write, so
                    // writeUniverse() need not wait for it.
                    QMutexLocker lock(&m_frameMutex);
                    std::memcpy(m_sendBuffer.data(), m_frame.constData(), size_t(m_frame.size()));
                }
                m_device->write(m_sendBuffer);
            }
        }
        // The clock started before the break, so sending time counts towards the period. This wait
        // also runs after a failed break, which keeps the loop from spinning. A coarse timer means
        // polling without sleep.
        while (clock.elapsed() < period) {
            if (goodTimer)
                QThread::usleep(1000);
        }
    }
}
