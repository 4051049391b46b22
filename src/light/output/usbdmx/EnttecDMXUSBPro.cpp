#include "light/output/usbdmx/EnttecDMXUSBPro.h"

#include "light/output/usbdmx/EnttecProMessage.h"
#include "light/output/usbdmx/OrvFtdi.h"

#include <QDebug>
#include <QObject>
#include <QThread>

namespace {

// The framing takes 5 bytes: start, label, two for the length and end. The serial adds 4 and the
// parameters 5, which gives 9 and 10.
constexpr int SerialReplySize = 9;
constexpr int WidgetParamsReplySize = 10;
constexpr int ReplyWaitMs = 10;
constexpr int SerialToParamsPauseMs = 100;

const char WriteUniverseSignature[] = "virtual bool EnttecDMXUSBPro::writeUniverse(const QByteArray&)";
const char ConfigurePortSignature[] = "bool EnttecDMXUSBPro::configurePort(int)";
const char ExtractSerialSignature[] = "bool EnttecDMXUSBPro::extractSerial()";
const char ExtractWidgetParamSignature[] = "bool EnttecDMXUSBPro::extractWidgetParam(int)";

} // namespace

EnttecDMXUSBPro::EnttecDMXUSBPro(const QString &serial, const QString &name, const QString &vendor, int outputLine,
                                 int widgetType, orvftdi *device, quint32 deviceId, bool vcom)
    : FtdiUSBWidget(serial, name, vendor, device, deviceId, vcom)
    , m_outputLine(outputLine)
    , m_widgetType(widgetType)
    , m_deviceId(int(deviceId))
{
}

// No device is passed to the base here, so the io functions rely on the backend.
EnttecDMXUSBPro::EnttecDMXUSBPro(UsbIoBackend *backend, const QString &serial, const QString &name,
                                 const QString &vendor, int outputLine, int widgetType, quint32 deviceId)
    : FtdiUSBWidget(backend, serial, name, vendor, deviceId)
    , m_outputLine(outputLine)
    , m_widgetType(widgetType)
    , m_deviceId(int(deviceId))
{
}

EnttecDMXUSBPro::~EnttecDMXUSBPro() = default;

int EnttecDMXUSBPro::type()
{
    return m_widgetType;
}

bool EnttecDMXUSBPro::open()
{
    if (!FtdiUSBWidget::open() || !ioClearRts()) {
        close();
        return false;
    }
    if (m_outputLine >= 2 && !configurePort(m_outputLine)) {
        close();
        return false;
    }
    // The replies only fill proSerial; neither stops the opening.
    extractSerial();
    // Keeps the two requests apart, so the second does not follow hard on the first exchange.
    QThread::msleep(SerialToParamsPauseMs);
    extractWidgetParam(0);
    return true;
}

QString EnttecDMXUSBPro::displayName()
{
    // Until a serial has been read from the interface, the one given at construction is shown.
    return QStringLiteral("%1 Port %2 (S/N: %3)")
        .arg(name(), QString::number(m_outputLine), m_proSerial.isEmpty() ? serial() : m_proSerial);
}

QString EnttecDMXUSBPro::infoHtml()
{
    return EnttecProMessage::infoHtml(QStringLiteral("Enttec DMX USB Pro"), QObject::tr("Output"), vendor(),
                                      serial());
}

bool EnttecDMXUSBPro::writeUniverse(const QByteArray &universe)
{
    if (m_outputLine <= 0 || !isOpen())
        return false;
    // The label depends on both type and line, so the same universe is framed differently for each
    // line of a device.
    const int label = EnttecProMessage::outputLabel(m_widgetType, m_outputLine);
    if (!ioWrite(EnttecProMessage::dmxOutput(label, universe))) {
        qWarning() << WriteUniverseSignature << name() << "will not accept DMX data";
        return false;
    }
    return true;
}

bool EnttecDMXUSBPro::configurePort(int outputLine)
{
    if (outputLine != 2)
        return false;
    // The key message goes first, and if its write fails the port assignment is not sent. Only the
    // writes are checked; no reply is read.
    if (!ioWrite(EnttecProMessage::apiKeyMessage())) {
        qWarning() << ConfigurePortSignature << name() << "write failed (second port)";
        return false;
    }
    if (!ioWrite(EnttecProMessage::portAssignmentMessage())) {
        qWarning() << ConfigurePortSignature << name() << "write failed (port config)";
        return false;
    }
    return true;
}

bool EnttecDMXUSBPro::extractSerial()
{
    if (m_outputLine < 1) {
        qWarning() << ExtractSerialSignature << name() << "will not accept serial request";
        return false;
    }
    if (!ioWrite(EnttecProMessage::message(EnttecProMessage::SerialNumber)))
        return false;
    // Gives the interface time to answer, as the read follows at once. A short or empty reply
    // fails the parse below.
    QThread::msleep(ReplyWaitMs);
    const QByteArray reply = ioRead(SerialReplySize);
    if (EnttecProMessage::parseSerialReply(reply, &m_proSerial))
        return true;

    // With the known serial as a stand-by, displayName() still has something to show after a bad
    // reply.
    m_proSerial = serial();
    QDebug warning = qWarning();
    warning << ExtractSerialSignature << name() << "gave malformed serial reply:";
    // Bounded by the real reply length too: a 3-byte reply logs 3 bytes instead of reading past
    // its end.
    for (int i = 0; i < qMin<int>(SerialReplySize, int(reply.size())); ++i)
        warning << qPrintable(QString::number(int(qint8(reply.at(i))), i % 2 == 0 ? 8 : 16));
    return false;
}

bool EnttecDMXUSBPro::extractWidgetParam(int size)
{
    if (m_outputLine < 1) {
        qWarning() << ExtractWidgetParamSignature << name() << "will not accept extract param request";
        return false;
    }
    if (!ioWrite(EnttecProMessage::widgetParamsRequest(size)))
        return false;
    QThread::msleep(ReplyWaitMs);
    // The reply is checked for its form and then dropped; no parameter is stored.
    const QByteArray reply = ioRead(WidgetParamsReplySize);
    if (EnttecProMessage::isWidgetParamsReply(reply))
        return true;

    m_proSerial = serial();
    QDebug warning = qWarning();
    warning << ExtractWidgetParamSignature << name() << "gave malformed widgetparam reply:";
    for (int i = 0; i < qMin<int>(WidgetParamsReplySize, int(reply.size())); ++i)
        warning << qPrintable(QString::number(int(qint8(reply.at(i))), 16));
    return false;
}

// For other types, UltraProOutput among them, the call leaves the flag unchanged.
void EnttecDMXUSBPro::setInputEnabled(bool enabled)
{
    if (m_widgetType == ProOutput || m_widgetType == ProMk2Output)
        m_inputEnabled = enabled;
}

// An installed backend takes precedence over the device. With neither, the write fails, ioRead()
// returns an empty array and ioClearRts() gives false.
bool EnttecDMXUSBPro::ioWrite(const QByteArray &data)
{
    if (m_backend)
        return m_backend->write(data);
    return m_device && m_device->write(data);
}

QByteArray EnttecDMXUSBPro::ioRead(int size)
{
    if (m_backend)
        return m_backend->read(size);
    return m_device ? m_device->read(size) : QByteArray();
}

bool EnttecDMXUSBPro::ioClearRts()
{
    if (m_backend)
        return m_backend->clearRts();
    return m_device && m_device->clearRts();
}
