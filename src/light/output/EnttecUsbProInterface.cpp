/*
 * Wraps a DMX universe in one framed message and writes it to a serial port, blocking until the
 * bytes have left or the wait runs out. open checks the name, sets the line and opens the port;
 * send builds the message, writes it and turns the outcome into either an error text or the
 * dataSent signal. Two flags keep the log to one line per kind until close resets them.
 */
#include "light/output/EnttecUsbProInterface.h"

#include "light/model/DmxUniverse.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/SerialPortAccess.h"

#include <QDebug>

using Orvalis::Light::DmxUniverse;

EnttecUsbProInterface::EnttecUsbProInterface(const DmxInterfaceDescriptor &descriptor, QObject *parent)
    : DmxInterface(descriptor, parent)
    , m_port(this)
{
}

EnttecUsbProInterface::~EnttecUsbProInterface() = default;

void EnttecUsbProInterface::setTargetSerialPort(const QString &port)
{
    DmxInterface::setTargetSerialPort(port);
}

bool EnttecUsbProInterface::open()
{
    const QString name = portName();
    qInfo().noquote() << QStringLiteral("[DMX Serial] opening port=%1 direction=%2")
                             .arg(name, dmxDirectionToString(m_descriptor.directionMode));

    if (name.isEmpty())
        return failSerialOpen(QStringLiteral("Serial port missing"));

    // A port that is already open is left alone: a repeated open just renews the open state and
    // clears the error.
    if (!m_port.isOpen()) {
        // Checked before setDmxLine, so a refused name does not reach the port object.
        if (!isSerialPortAllowed(name))
            return failSerialOpen(serialPortRefusedText(name));
        setDmxLine(m_port, name);
        // Nothing reads what the widget sends: keep it from piling up.
        m_port.setReadBufferSize(4096);
        if (!m_port.open(QIODevice::ReadWrite))
            return failSerialOpen(m_port.errorString());
    }

    setOpen(true);
    setError(QString());
    qInfo().noquote() << "[DMX Serial] opened=true error=";
    return true;
}

void EnttecUsbProInterface::close()
{
    if (m_port.isOpen())
        m_port.close();
    m_firstFrameLogged = false;
    m_firstWriteLogged = false;
    setOpen(false);
}

bool EnttecUsbProInterface::send(const DmxUniverse &universe)
{
    if (!readyToSendSerial())
        return false;

    const QByteArray message = buildSendDmxFrame(universe);
    // Logged before the write, so the log shows that a frame was built even if writing it then
    // fails.
    if (!m_firstFrameLogged) {
        qInfo().noquote() << QStringLiteral("[DMX Output] first frame bytes=%1").arg(message.size());
        m_firstFrameLogged = true;
    }

    const qint64 written = m_port.write(message);
    // After a refused write nothing is queued, so the wait is skipped and drained stays false.
    const bool drained = written >= 0 && m_port.waitForBytesWritten(WriteTimeoutMs);
    const QString failure = writeFailureText(written, message.size(), drained, m_port.errorString());
    if (written >= 0 && drained && !m_firstWriteLogged) {
        qInfo().noquote() << QStringLiteral("[DMX Output] first write bytes=%1 expected=%2")
                                 .arg(written)
                                 .arg(message.size());
        m_firstWriteLogged = true;
    }
    if (!failure.isEmpty()) {
        setError(failure);
        return false;
    }

    // One complete frame ends an earlier error state.
    setError(QString());
    emit dataSent(universe.universe());
    return true;
}

QByteArray EnttecUsbProInterface::buildSendDmxFrame(const DmxUniverse &universe)
{
    QByteArray message;
    // 518 bytes: 4 of header, 1 start code, 512 channels and 1 end byte.
    message.reserve(MessageSize);
    message.append(char(0x7E)); // start of message
    message.append(char(0x06)); // label: output-only send DMX packet
    message.append(char(0x01)); // data length 513, low byte first
    // 0x01 + 0x02 * 256 = 513, which counts the start code and the 512 channels but not the header
    // or the end byte.
    message.append(char(0x02));
    message.append(char(0x00)); // DMX start code
    message.append(reinterpret_cast<const char *>(universe.data()), DmxUniverse::ChannelCount);
    message.append(char(0xE7)); // end of message
    return message;
}

QString EnttecUsbProInterface::writeFailureText(qint64 written, qint64 expected, bool drained,
                                                const QString &portError)
{
    // The refused write is tested first because drained is false then too and would be reported as
    // a timeout. A drained write of 300 out of 518 bytes passes both earlier tests and is caught
    // by the length comparison.
    if (written < 0)
        return portError.isEmpty() ? QStringLiteral("Serial write failed") : portError;
    if (!drained)
        return portError.isEmpty() ? QStringLiteral("Timed out while writing DMX frame") : portError;
    if (written != expected)
        return QStringLiteral("Incomplete DMX frame written: %1 of %2 bytes").arg(written).arg(expected);
    return QString();
}
