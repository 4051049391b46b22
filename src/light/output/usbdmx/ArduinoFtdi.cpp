/*
 * Runs a serial DMX box from a thread of its own: open prepares the device and starts run, which
 * writes the latest output data when it is due and tries to read one input message per pass. Other
 * threads hand data over through setOutputData under m_dataMutex. close clears m_running, joins
 * the thread and then closes the device. AskisAnArduino talks to the device from the caller's
 * thread and closes it at the end, so it belongs before open, not beside a running loop.
 */
#include "light/output/usbdmx/ArduinoFtdi.h"

#include "base/Logging.h"
#include "light/output/usbdmx/EnttecProMessage.h"
#include "light/output/usbdmx/OrvFtdi.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>

#include <algorithm>

namespace {
constexpr uchar StartDelimiter = 0x7E;
constexpr uchar EndDelimiter = 0xE7;
constexpr uchar LabelReceivedDmx = 5;
constexpr uchar LabelSetup = 122;
constexpr uchar LabelIdentify = 167;
// Keeps the divisor in outputIntervalMs at 1 or more.
constexpr int MinBaudRate = 1000;

// The length is passed explicitly because the zero bytes would otherwise end the string early.
QByteArray identifyQuestion()
{
    return QByteArray("\x7E\xA7\x00\x00\xE7", 5);
}

// The literal is split before "ARDU" because a hex escape takes in all hex digits that follow, and
// "A" is one. The length field 4 counts those four letters.
QByteArray identifyAnswer()
{
    return QByteArray("\x7E\xA7\x04\x00" "ARDU" "\xE7", 9);
}
} // namespace

arduinoftdi::arduinoftdi(const QString &serial, const QString &name, const QString &vendor, int inputLine,
                         int widgetType, orvftdi *device, int deviceId, bool vcom, QObject *parent)
    : QThread(parent)
    , FtdiUSBWidget(serial, name, vendor, device, quint32(deviceId), vcom)
    , m_inputLine(inputLine)
    , m_deviceId(deviceId)
    , m_widgetType(widgetType)
{
    // Close the device when the loop ends, unless it was opened again since.
    connect(this, &QThread::finished, this, [this] {
        // finished comes from the ending thread and is delivered later in this object's thread, by
        // which time open may have started a new loop.
        if (!isRunning())
            close();
    });
    close();
}

arduinoftdi::~arduinoftdi()
{
    // Destroying a QThread that still runs is fatal, and the loop uses members of this class, so
    // it has to end here.
    close();
}

int arduinoftdi::type()
{
    return m_widgetType;
}

QString arduinoftdi::displayName()
{
    return QStringLiteral("%1").arg(assignedName().isEmpty() ? name() : assignedName());
}

bool arduinoftdi::open()
{
    // Already running: setting the device up again would race the loop.
    if (isRunning())
        return true;
    if (!FtdiUSBWidget::open()) {
        close();
        return false;
    }
    m_device->setBaudRate(m_baudRate);
    QThread::msleep(100);
    // Set before the thread starts so that an early close still ends the loop.
    m_running = true;
    start(QThread::TimeCriticalPriority);
    return true;
}

bool arduinoftdi::close()
{
    // The flag must fall before the wait, or the loop would not end and wait would block forever.
    // The device is closed after the join because the loop still uses it until then.
    m_running = false;
    if (isRunning())
        wait();
    QThread::msleep(100);
    return FtdiUSBWidget::close();
}

QString arduinoftdi::infoHtml()
{
    return EnttecProMessage::infoHtml(QStringLiteral("DMX USB Pro Rx"), QObject::tr("Input"), vendor(), serial());
}

bool arduinoftdi::setOutputData(const QByteArray &data)
{
    QMutexLocker lock(&m_dataMutex);
    m_outputData = data;
    return true;
}

bool arduinoftdi::sendSetupMessage(bool flag)
{
    if (!m_device)
        return true;
    QByteArray message;
    message.append(char(StartDelimiter)).append(char(LabelSetup)).append('\x01').append('\x00');
    message.append(char(flag ? 102 : 0)).append(char(EndDelimiter));
    m_device->write(message);
    QThread::msleep(100);
    bool ok = true;
    // Reads until nothing is left, so that a reply to the setup message is not mistaken for the
    // answer to a later question.
    while (ok)
        m_device->readByte(&ok);
    return true;
}

bool arduinoftdi::AskisAnArduino()
{
    if (!FtdiUSBWidget::open()) {
        close();
        return false;
    }
    m_device->setBaudRate(m_baudRate);
    sendSetupMessage(false);
    QThread::msleep(100);
    m_device->purgeBuffers();

    const QByteArray question = identifyQuestion();
    QThread::msleep(100);
    // Drops input that arrived during the pause, so the nine bytes read below start with the
    // answer.
    m_device->purgereadBuffers();
    if (!m_device->write(question)) {
        close();
        return false;
    }

    QThread::msleep(50);
    QByteArray reply;
    // Nine reads match the length of the expected answer; a failed read is stored as 0 to keep
    // that length for the comparison and the log.
    for (int i = 0; i < 9; ++i) {
        bool ok = false;
        const uchar byte = m_device->readByte(&ok);
        reply.append(char(ok ? byte : 0));
    }

    if (reply == identifyAnswer()) {
        close();
        qCDebug(lcDmx) << "Arduino ftdi detected";
        return true;
    }
    {
        QDebug warning = qWarning();
        warning << "bool arduinoftdi::AskisAnArduino()" << name() << "gave malformed serial reply:";
        // Bytes are logged as signed numbers: 0xE7 shows as -25.
        for (char byte : reply)
            warning << int(qint8(byte));
    }
    close();
    return false;
}

int arduinoftdi::outputIntervalMs(int bytes, int baudRate)
{
    // Allows 16 bit times per byte. For 512 bytes at 9600 baud this is 8192 / 9 = 910 ms, as both
    // divisions round down; empty data gives 0.
    return (bytes * 16) / (std::max(baudRate, MinBaudRate) / 1000);
}

void arduinoftdi::run()
{
    QThread::msleep(300);
    QElapsedTimer clock;
    clock.start();

    while (m_running) {
        if (!m_device || !m_device->isOpen())
            continue;

        QByteArray data;
        {
            // Copied under the lock and written after it, so setOutputData does not have to wait
            // for the slow device.
            QMutexLocker lock(&m_dataMutex);
            data = m_outputData;
        }
        // The interval follows the size of the data just copied, so a longer frame waits longer
        // from the last send.
        if (clock.elapsed() > outputIntervalMs(int(data.size()), m_baudRate)) {
            clock.restart();
            if (!m_device->write(EnttecProMessage::dmxOutput(EnttecProMessage::OutputDmx, data)))
                qWarning() << "virtual void arduinoftdi::run()" << name() << "will not accept DMX data";
        }
        readInput();
    }
}

// Parses one message byte by byte. Any mismatch drops what was read so far and returns, and the
// next call looks for the start byte from there, which is how the loop gets back in step after
// noise.
void arduinoftdi::readInput()
{
    bool ok = false;
    uchar byte = m_device->readByte(&ok);
    if (!ok || byte != StartDelimiter)
        return;
    byte = m_device->readByte(&ok);
    if (!ok || byte != LabelReceivedDmx)
        return;
    const uchar lengthLow = m_device->readByte(&ok);
    if (!ok)
        return;
    const uchar lengthHigh = m_device->readByte(&ok);
    if (!ok)
        return;
    // Low byte first: 0x02 and 0x02 give 2 + 512 = 514, made up of the status, the start code and
    // 512 channels. The loop below therefore reads length - 2 bytes, and none if length is 2 or
    // less.
    const int length = lengthLow | (lengthHigh << 8);

    const uchar status = m_device->readByte(&ok);
    // Either of the two lowest status bits discards the frame.
    if (!ok || (status & 0x03))
        return;
    const uchar startCode = m_device->readByte(&ok);
    if (!ok || startCode != 0)
        return;

    m_inputBuffer.clear();
    for (int i = 0; i < length - 2; ++i) {
        byte = m_device->readByte(&ok);
        if (ok)
            m_inputBuffer.append(char(byte));
    }
    byte = m_device->readByte(&ok);
    if (!ok || byte != EndDelimiter)
        return;
    // Reached only after the end byte matched. Receivers get their own QByteArray, so clearing the
    // buffer for the next frame does not change what they hold.
    emit valueChanged(0, quint32(m_inputLine), QByteArray(m_inputBuffer));
}
