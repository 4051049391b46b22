/*
 * Holds a network target and an open state, but puts nothing on the network: send builds the
 * 16-byte preamble, logs its size and reports an error. The socket is created by the first open
 * and kept through close for the next one.
 */
#include "light/output/SacnDmxInterface.h"

#include "base/Logging.h"
#include "light/model/DmxUniverse.h"

#include <QDebug>
#include <QUdpSocket>

using Orvalis::Light::DmxUniverse;

SacnDmxInterface::SacnDmxInterface(const DmxInterfaceDescriptor &descriptor, QObject *parent)
    : DmxInterface(descriptor, parent)
{
    // With no address given the target stays null, and the port keeps its default when the
    // descriptor says 0.
    if (!descriptor.targetAddress.isEmpty())
        m_targetAddress = QHostAddress(descriptor.targetAddress);
    if (descriptor.targetPort != 0)
        m_targetPort = descriptor.targetPort;
}

SacnDmxInterface::~SacnDmxInterface() = default;

void SacnDmxInterface::setTargetAddress(const QString &address)
{
    // The base class receives the text as given, while m_targetAddress changes only if it parses,
    // so the two can differ after a bad entry.
    DmxInterface::setTargetAddress(address);
    const QHostAddress parsed(address);
    if (!parsed.isNull())
        m_targetAddress = parsed;
}

void SacnDmxInterface::setTargetPort(quint16 port)
{
    DmxInterface::setTargetPort(port);
    if (port != 0)
        m_targetPort = port;
}

bool SacnDmxInterface::open()
{
    if (!m_socket)
        m_socket = new QUdpSocket(this);
    setOpen(true);
    setError(QString());
    qCDebug(lcLight).noquote() << "SacnDmxInterface opened" << id();
    return true;
}

void SacnDmxInterface::close()
{
    if (m_socket)
        m_socket->close();
    setOpen(false);
    qCDebug(lcLight).noquote() << "SacnDmxInterface closed" << id();
}

bool SacnDmxInterface::send(const DmxUniverse &universe)
{
    if (!isEnabled()) {
        setError(QStringLiteral("sACN interface disabled"));
        return false;
    }
    // An enabled interface that is still closed opens itself on its first send.
    if (!isOpen())
        open();
    if (!m_socket) {
        setError(QStringLiteral("sACN socket unavailable"));
        return false;
    }
    const QByteArray preamble = buildRootLayerPreamble();
    qWarning() << "SacnDmxInterface: sACN not fully implemented yet"
               << "universe" << universe.universe() << "packetBytes" << preamble.size();
    // Set after open, which clears the error text.
    setError(QStringLiteral("sACN not fully implemented yet"));
    return false;
}

QByteArray SacnDmxInterface::buildRootLayerPreamble()
{
    // Written as single characters, so sizeof is exactly 16; a string literal would add a
    // terminating zero.
    static constexpr char Preamble[] = {
        0x00, 0x10, // preamble size 16
        0x00, 0x00, // post-amble size 0
        'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0x00, 0x00, 0x00,
    };
    QByteArray packet;
    packet.reserve(DataPacketSize);
    packet.append(Preamble, sizeof Preamble);
    return packet;
}
