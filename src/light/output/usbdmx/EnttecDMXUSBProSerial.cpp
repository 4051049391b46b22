/*
 * Drives an Enttec Pro widget through the QSerialPort handed over at construction, which this
 * object owns from then on. open() has to succeed before writeUniverse() can send, and every
 * universe leaves as one message framed by EnttecProMessage. The static probes need no widget:
 * each opens a temporary port of its own through requestReply(), sends one request label and
 * passes the bytes to the matching parser. QSerialPort opens ports exclusively, so a probe fails
 * while a widget holds the same port open.
 */
#include "light/output/usbdmx/EnttecDMXUSBProSerial.h"

#include "base/Logging.h"
#include "light/output/usbdmx/EnttecProMessage.h"

#include <QDebug>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <memory>

namespace {

constexpr int BaudRate = 250000;
// The three waits add up to a probe's longest wait: 100 + 500 + 200 = 800 ms.
constexpr int WriteWaitMs = 100;
constexpr int FirstReplyWaitMs = 500;
constexpr int RestWaitMs = 200;

const char OpenSignature[] = "virtual bool EnttecDMXUSBProSerial::open()";
const char WriteUniverseSignature[] = "virtual bool EnttecDMXUSBProSerial::writeUniverse(const QByteArray&)";

} // namespace

EnttecDMXUSBProSerial::EnttecDMXUSBProSerial(QSerialPort *port, const QString &serial, const QString &name,
                                             const QString &vendor, int outputLine, int widgetType,
                                             orvftdi *device, quint32 deviceId, bool vcom, QObject *parent)
    : QObject(parent)
    , FtdiUSBWidget(serial, name, vendor, device, deviceId, vcom)
    , m_port(port)
    , m_widgetType(widgetType)
    , m_outputLine(outputLine)
{
    // The port may arrive open; QSerialPort refuses to open twice, so it has to be closed for
    // open() to work later.
    if (m_port)
        m_port->close();
}

EnttecDMXUSBProSerial::~EnttecDMXUSBProSerial()
{
    // port() only lends the pointer, so callers must not delete the port or use it after this
    // point.
    if (m_port) {
        m_port->close();
        delete m_port;
        m_port = nullptr;
    }
}

int EnttecDMXUSBProSerial::type()
{
    return m_widgetType;
}

bool EnttecDMXUSBProSerial::open()
{
    qCDebug(lcDmx) << OpenSignature;
    if (!m_port)
        return false;
    if (!m_port->open(QIODevice::ReadWrite)) {
        qWarning().noquote()
            << QStringLiteral("%1 failed to open port=%2 error=%3")
                   .arg(QLatin1String(OpenSignature), m_port->portName(), m_port->errorString());
        // The log line comes first because closing a QIODevice resets its error string.
        close();
        return false;
    }
    // The chain stops at the first setting the port refuses, and the warning then carries that
    // setting's error.
    const bool configured = m_port->setBaudRate(BaudRate) && m_port->setDataBits(QSerialPort::Data8)
        && m_port->setStopBits(QSerialPort::TwoStop) && m_port->setParity(QSerialPort::NoParity)
        && m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        qWarning().noquote()
            << QStringLiteral("%1 failed to configure port=%2 error=%3")
                   .arg(QLatin1String(OpenSignature), m_port->portName(), m_port->errorString());
        close();
        return false;
    }
    // Drops bytes left over in both directions; the port must already be open for this.
    if (!m_port->clear(QSerialPort::AllDirections)) {
        close();
        return false;
    }
    return true;
}

bool EnttecDMXUSBProSerial::close()
{
    if (!m_port)
        return true;
    m_port->close();
    return !m_port->isOpen();
}

bool EnttecDMXUSBProSerial::isOpen()
{
    return m_port && m_port->isOpen();
}

QString EnttecDMXUSBProSerial::displayName()
{
    // The three values are filled in by one arg() call, so a name that itself contains "%2" is not
    // expanded again.
    return QStringLiteral("%1 Port %2 (S/N: %3)")
        .arg(name(), QString::number(m_outputLine), m_proSerial.isEmpty() ? serial() : m_proSerial);
}

QString EnttecDMXUSBProSerial::infoHtml()
{
    return EnttecProMessage::infoHtml(QStringLiteral("Enttec DMX USB Pro (Serial)"), QObject::tr("Output"),
                                      vendor(), serial());
}

bool EnttecDMXUSBProSerial::writeUniverse(const QByteArray &universe)
{
    if (!m_port || !m_port->isOpen())
        return false;
    const int label = m_outputLine == 2 ? EnttecProMessage::OutputDmx2 : EnttecProMessage::OutputDmx;
    // write() queues the bytes and flush() hands on what it can without blocking, so true means
    // accepted, not delivered.
    if (m_port->write(EnttecProMessage::dmxOutput(label, universe)) == -1) {
        qWarning() << WriteUniverseSignature << "write failed for" << name();
        return false;
    }
    m_port->flush();
    return true;
}

bool EnttecDMXUSBProSerial::requestReply(const QString &systemLocation, int label, QByteArray *reply)
{
    QSerialPort port(systemLocation);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    port.setBaudRate(BaudRate);
    port.setDataBits(QSerialPort::Data8);
    port.setStopBits(QSerialPort::TwoStop);
    port.setParity(QSerialPort::NoParity);
    port.setFlowControl(QSerialPort::NoFlowControl);
    // Stale input has to go, or it would be taken for the start of the reply.
    port.clear(QSerialPort::AllDirections);

    if (port.write(EnttecProMessage::message(label)) == -1 || !port.waitForBytesWritten(WriteWaitMs)
        || !port.waitForReadyRead(FirstReplyWaitMs)) {
        port.close();
        return false;
    }
    *reply = port.readAll();
    // The first wait may end with only part of the reply, so one more burst is awaited. A timeout
    // here is no failure: it just means nothing more came.
    port.waitForReadyRead(RestWaitMs);
    reply->append(port.readAll());
    port.close();
    return true;
}

bool EnttecDMXUSBProSerial::probeDeviceName(const QSerialPortInfo &info, QString &name)
{
    QByteArray reply;
    if (!requestReply(info.systemLocation(), EnttecProMessage::DeviceName, &reply))
        return false;
    QString found;
    if (!EnttecProMessage::parseNameReply(reply, &found))
        return false;
    // The caller's name changes only after a successful parse.
    name = found;
    qCDebug(lcDmx) << "[EnttecProSerial] detected device:" << name << "on port" << info.portName();
    return true;
}

bool EnttecDMXUSBProSerial::probeEstaCode(const QSerialPortInfo &info, quint32 &code)
{
    QByteArray reply;
    if (!requestReply(info.systemLocation(), EnttecProMessage::Manufacturer, &reply))
        return false;
    if (!EnttecProMessage::parseEstaReply(reply, &code))
        return false;
    qCDebug(lcDmx) << "[EnttecProSerial] label 77 response ESTA code:" << code;
    return true;
}
