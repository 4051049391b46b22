/*
 * Drives an Arduino DMX box through a QSerialPort that the widget owns. Output bytes go out
 * unframed, while the set-up and identification messages carry a start byte, label, two length
 * bytes, data and an end byte. open() applies the stored baud rate with 8 data bits, no parity and
 * one stop bit, and sendOutput() can write only after it. AskisAnArduino() opens the port itself,
 * so it needs one that is still closed.
 */
#include "light/output/usbdmx/ArduinoSerial.h"

#include "base/Logging.h"
#include "light/output/usbdmx/EnttecProMessage.h"

#include <QDebug>
#include <QSerialPort>

namespace {
// The explicit size keeps the zero length bytes, at which a plain C string would end.
QByteArray identifyQuestion()
{
    return QByteArray("\x7E\xA7\x00\x00\xE7", 5);
}

// Length 4, low byte first, then four letters: 9 bytes with the framing. The literal is split
// because a hex escape takes in all hex digits that follow, so the A would become part of the zero
// byte.
QByteArray identifyAnswer()
{
    return QByteArray("\x7E\xA7\x04\x00" "ARDU" "\xE7", 9);
}
} // namespace

arduinoserial::arduinoserial(QSerialPort *port, const QString &name, const QString &vendor, int widgetType,
                             orvftdi *device, int deviceId, QObject *parent)
    : QObject(parent)
    , FtdiUSBWidget(QString(), name, vendor, device, quint32(deviceId), true)
    , m_port(port)
    , m_widgetType(widgetType)
{
    // A port handed over open is closed here, so the widget starts closed.
    close();
}

arduinoserial::~arduinoserial()
{
    close();
    delete m_port;
    m_port = nullptr;
}

int arduinoserial::type()
{
    return m_widgetType;
}

bool arduinoserial::open()
{
    qCDebug(lcDmx) << "virtual bool arduinoserial::open()";
    if (!m_port)
        return false;
    // QSerialPort refuses to open twice, so the port must be closed at this point.
    if (!m_port->open(QIODevice::ReadWrite)) {
        close();
        return false;
    }
    if (!m_port->isOpen())
        return false;
    // No QIODevice::reset() here: a serial port is sequential and cannot
    // seek, so it would always fail. Clearing both directions below drops
    // whatever was buffered.
    const bool ready = m_port->setBaudRate(m_baudRate) && m_port->setDataBits(QSerialPort::Data8)
        && m_port->setStopBits(QSerialPort::OneStop) && m_port->setParity(QSerialPort::NoParity)
        && m_port->setFlowControl(QSerialPort::NoFlowControl) && m_port->clear(QSerialPort::AllDirections);
    // The chain stops at the first refused setting; a half-configured port is closed again.
    if (!ready) {
        close();
        return false;
    }
    return true;
}

bool arduinoserial::close()
{
    if (m_port && m_port->isOpen())
        m_port->close();
    return !m_port || !m_port->isOpen();
}

bool arduinoserial::isOpen()
{
    return m_port && m_port->isOpen();
}

QString arduinoserial::infoHtml()
{
    return EnttecProMessage::infoHtml(QStringLiteral("DMX USB Pro Rx"), QObject::tr("Input"), vendor(), serial());
}

QString arduinoserial::displayName()
{
    return QStringLiteral("%1").arg(assignedName().isEmpty() ? name() : assignedName());
}

bool arduinoserial::sendOutput(const QByteArray &data)
{
    m_outputData = data;
    // The write is buffered: success means the bytes were accepted, not that they have left. A
    // closed port gives -1.
    return m_port && m_port->write(m_outputData) != -1;
}

bool arduinoserial::sendSetupMessage(bool flag)
{
    if (!m_port)
        return true;
    QByteArray message("\x7E\x7A\x01\x00", 4);
    // With flag set the message is 7E 7A 01 00 66 E7, since 102 is hex 66.
    message.append(char(flag ? 102 : 0)).append('\xE7');
    m_port->write(message);
    m_port->readAll();
    return true;
}

bool arduinoserial::AskisAnArduino()
{
    if (!open())
        return false;
    if (!m_port->setBaudRate(m_baudRate))
        return false;
    sendSetupMessage(false);
    m_port->clear(QSerialPort::AllDirections);

    const QByteArray question = identifyQuestion();
    m_port->clear(QSerialPort::Input);
    if (m_port->write(question) == -1) {
        close();
        return false;
    }

    QByteArray reply;
    for (int i = 0; i < 9; ++i)
        reply += m_port->read(1);
    if (reply.size() < 9) {
        close();
        return false;
    }
    if (reply == identifyAnswer()) {
        close();
        qCDebug(lcDmx) << "Arduino serial detected";
        return true;
    }
    {
        QDebug warning = qWarning();
        warning << "bool arduinoserial::AskisAnArduino()" << name() << "gave malformed serial reply:";
        // Bytes are logged as signed numbers, so an end byte E7 shows as -25.
        for (char byte : reply)
            warning << int(qint8(byte));
    }
    close();
    return false;
}
