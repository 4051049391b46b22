/*
 * Receives DMX from an Enttec Pro interface on a thread of its own and reports each good frame
 * through valueChanged. open() sets the device up and starts run(), which calls receivePass()
 * until close() clears m_running. Each pass reads at most one message, field by field, and gives
 * up at the first bad one; the next pass then looks for a new start byte. The device is shared
 * with the thread, so it may be closed only after wait() has returned.
 */
#include "light/output/usbdmx/EnttecDMXUSBProRX.h"

#include "light/output/usbdmx/EnttecProMessage.h"
#include "light/output/usbdmx/OrvFtdi.h"

#include <QDebug>

#include <algorithm>

namespace {

constexpr int UniverseSize = 512;
constexpr int NoDataPauseMs = 10;
constexpr int PurgeAboveBytes = 1024;

const char RunSignature[] = "virtual void EnttecDMXUSBProRX::run()";

} // namespace

EnttecDMXUSBProRX::EnttecDMXUSBProRX(const QString &serial, const QString &name, const QString &vendor,
                                     int inputLine, int widgetType, orvftdi *device, quint32 deviceId, bool vcom,
                                     QObject *parent)
    : QThread(parent)
    , EnttecDMXUSBPro(serial, name, vendor, 0, widgetType, device, deviceId, vcom)
    , m_inputLine(inputLine)
    , m_inputBuffer(UniverseSize, '\0')
{
    EnttecDMXUSBPro::close();
}

EnttecDMXUSBProRX::~EnttecDMXUSBProRX()
{
    // The thread must end before the members and the device it uses go away. exchange() makes sure
    // that just one caller waits for a given run.
    if (m_running.exchange(false))
        wait();
    EnttecDMXUSBPro::close();
}

int EnttecDMXUSBProRX::type()
{
    return ProInput;
}

bool EnttecDMXUSBProRX::open()
{
    // Already running: setting the device up again would race the loop.
    if (isRunning())
        return true;
    // Calls the base set-up directly, so the serial and parameter requests of
    // EnttecDMXUSBPro::open() are left out.
    if (!FtdiUSBWidget::open()) {
        close();
        return false;
    }
    // Set before the thread starts, so a close() that comes first still
    // ends the loop.
    m_running = true;
    start(QThread::TimeCriticalPriority);
    return true;
}

bool EnttecDMXUSBProRX::close()
{
    if (m_running.exchange(false))
        wait();
    return EnttecDMXUSBPro::close();
}

QString EnttecDMXUSBProRX::infoHtml()
{
    return EnttecProMessage::infoHtml(QStringLiteral("DMX USB Pro Rx"), QObject::tr("Input"), vendor(), serial());
}

QString EnttecDMXUSBProRX::displayName()
{
    const QString shown = assignedName().isEmpty() ? name() : assignedName();
    return QStringLiteral("%1 - %2").arg(shown, QObject::tr("Input"));
}

void EnttecDMXUSBProRX::run()
{
    if (m_device && m_device->isOpen())
        m_device->enableDmxReceive();
    while (m_running)
        receivePass();
}

bool EnttecDMXUSBProRX::receivePass()
{
    orvftdi *device = m_device;
    if (!device || !device->isOpen() || device->bytesAvailable() <= 0)
        return false;

    bool ok = false;
    const uchar start = device->readByte(&ok);
    if (!ok || start != uchar(EnttecProMessage::Start)) {
        // Without a byte the thread rests for 10 ms. A byte that is not a start byte is skipped
        // without a pause, so the search moves on quickly.
        if (!ok)
            QThread::msleep(NoDataPauseMs);
        return false;
    }

    const uchar label = device->readByte(&ok);
    if (!ok || label != EnttecProMessage::ReceivedDmx) {
        qWarning() << RunSignature << "Got label:" << int(label) << "but expected:" << int(EnttecProMessage::ReceivedDmx);
        return false;
    }

    bool okHigh = false;
    const uchar low = device->readByte(&ok);
    if (!ok)
        return false;
    const uchar high = device->readByte(&okHigh);
    if (!okHigh)
        return false;
    // The low byte comes first: 2 and 2 give 2 + 512 = 514, a full universe of 512 channels plus
    // status and start code.
    const int length = low + 256 * high;
    // Too short for status and start code, or more than a universe: the
    // rest is skipped while looking for the next start delimiter.
    if (!EnttecProMessage::isValidReceivedLength(length)) {
        qWarning() << RunSignature << "Invalid DMX data length received:" << length;
        return false;
    }

    const uchar status = device->readByte(&ok);
    // Bit 0 reports an overflow and bit 1, tested below, an overrun; in both cases the message is
    // given up.
    if (!ok || (status & 0x01)) {
        qWarning() << RunSignature << "Widget receive queue overflowed";
        QThread::msleep(NoDataPauseMs);
        return false;
    }
    if (status & 0x02) {
        qWarning() << RunSignature << "Widget receive overrun occurred";
        return false;
    }

    const uchar startCode = device->readByte(&ok);
    if (!ok || startCode != 0) {
        qWarning() << RunSignature << "Non-standard DMX startcode received:" << int(startCode);
        return false;
    }

    const int channels = length - 2;
    // Index 0 holds the start code, so channel 1 is at index 1.
    QByteArray frame(1, '\0');
    frame.append(device->read(channels));
    // The start code is not counted: 500 of 512 channels give a frame of 501 bytes and 12 missing,
    // which one more read tries to fetch.
    const int missing = channels - int(frame.size() - 1);
    if (missing > 0)
        frame.append(device->read(missing));

    const uchar end = device->readByte(&ok);
    if (!ok || end != uchar(EnttecProMessage::End))
        return false;

    // The buffer starts at 512 bytes and grows to 513 for a full universe. It never shrinks, so
    // after a shorter frame the channels beyond it keep their earlier values.
    if (m_inputBuffer.size() < frame.size())
        m_inputBuffer.resize(frame.size());
    std::copy(frame.cbegin(), frame.cend(), m_inputBuffer.begin());
    // Emitted on the receiving thread, so a receiver living in another thread gets it queued by
    // default. The queued array shares its data, and the next write to the buffer detaches from
    // it.
    emit valueChanged(0, quint32(m_inputLine), m_inputBuffer);

    // A large backlog means the loop has fallen behind; old data is dropped in favour of current
    // values.
    if (device->bytesAvailable() > PurgeAboveBytes)
        device->purgeBuffers();
    return true;
}
