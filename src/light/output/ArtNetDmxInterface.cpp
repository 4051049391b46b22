/*
 * Sends DMX universes as Art-Net datagrams over one UDP socket that is created on the first open.
 * A send checks the enabled flag, opens the socket if needed, checks the target, builds the packet
 * and writes it. The target exists twice: as text in the descriptor and as the parsed address that
 * datagrams go to, and validateTarget looks at both. Outcomes are reported through the base
 * class's error and open state, whose setters emit the signals.
 */
#include "light/output/ArtNetDmxInterface.h"

#include "base/Logging.h"
#include "light/model/DmxUniverse.h"

#include <QDebug>
#include <QUdpSocket>

#include <algorithm>

using Orvalis::Light::DmxUniverse;

namespace {

QString invalidAddressText(const QString &text)
{
    return QStringLiteral("Adresse ArtNet invalide: %1").arg(text);
}

} // namespace

ArtNetDmxInterface::ArtNetDmxInterface(const DmxInterfaceDescriptor &descriptor, QObject *parent)
    : DmxInterface(descriptor, parent)
{
    // An empty or unreadable address leaves the broadcast default in place, and port 0 leaves the
    // default port. No error is raised here; for an unreadable text that happens at open.
    if (!descriptor.targetAddress.isEmpty()) {
        const QHostAddress address(descriptor.targetAddress);
        if (!address.isNull())
            m_targetAddress = address;
    }
    if (descriptor.targetPort != 0)
        m_targetPort = descriptor.targetPort;
}

// The socket is a QObject child of this object, so Qt deletes it.
ArtNetDmxInterface::~ArtNetDmxInterface() = default;

void ArtNetDmxInterface::setTargetAddress(const QString &address)
{
    const QString text = address.trimmed();
    // The base stores the text before it is parsed. After an invalid entry the descriptor holds
    // the bad text while m_targetAddress keeps the old target, and validateTarget then refuses to
    // open or send until a valid or empty text is set.
    DmxInterface::setTargetAddress(text);
    if (text.isEmpty()) {
        m_targetAddress = QHostAddress(QHostAddress::Broadcast);
        return;
    }
    const QHostAddress parsed(text);
    if (parsed.isNull()) {
        setError(invalidAddressText(text));
        qWarning().noquote() << "[ArtNet] invalid target address" << text << "for" << id();
        return;
    }
    m_targetAddress = parsed;
    setError(QString());
}

void ArtNetDmxInterface::setTargetPort(quint16 port)
{
    DmxInterface::setTargetPort(port);
    if (port != 0)
        m_targetPort = port;
}

// Changes no state; error may be null. The descriptor's text is parsed again because
// m_targetAddress alone would not reveal an invalid entry.
bool ArtNetDmxInterface::validateTarget(QString *error) const
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QString text = m_descriptor.targetAddress.trimmed();
    if (!text.isEmpty() && QHostAddress(text).isNull())
        return fail(invalidAddressText(text));
    if (m_targetAddress.isNull())
        return fail(QStringLiteral("Adresse ArtNet invalide"));
    if (m_targetPort == 0)
        return fail(QStringLiteral("Port ArtNet invalide: 0"));
    return true;
}

bool ArtNetDmxInterface::open()
{
    if (!m_socket)
        m_socket = new QUdpSocket(this);

    QString error;
    // Checked before the socket is touched, so a bad target never leads to a bind.
    if (!validateTarget(&error)) {
        setOpen(false);
        setError(error);
        qWarning().noquote() << "[ArtNet] open refused for" << id() << error;
        return false;
    }

    // bind() needs an unconnected socket, so a repeated open first drops the earlier binding.
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_socket->abort();
        m_socket->close();
    }
    // Port 0 lets the system choose a free local port; the Art-Net port matters only as the
    // destination.
    const bool bound = m_socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0,
                                      QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    // An address already in use still counts as open; any other bind error is a failure.
    if (bound || m_socket->error() == QAbstractSocket::AddressInUseError) {
        setOpen(true);
        setError(QString());
        qCDebug(lcLight).noquote() << "ArtNetDmxInterface opened" << id() << m_targetAddress.toString()
                                   << m_targetPort;
        return true;
    }

    const QString reason = m_socket->errorString();
    // The order matters: setOpen writes "Closed" as the status, and setError then replaces it with
    // the reason.
    setOpen(false);
    setError(QStringLiteral("Ouverture socket ArtNet impossible: %1").arg(reason));
    qWarning().noquote() << "[ArtNet] bind failed for" << id() << reason;
    return false;
}

// Keeps the socket object for the next open and leaves the last error as it is.
void ArtNetDmxInterface::close()
{
    if (m_socket) {
        m_socket->abort();
        m_socket->close();
    }
    setOpen(false);
    qCDebug(lcLight).noquote() << "ArtNetDmxInterface closed" << id();
}

bool ArtNetDmxInterface::send(const DmxUniverse &universe)
{
    // Port address u - 1 of the 15-bit Art-Net space: 16 universes per
    // subnet, 16 subnets per net.
    const int u = std::max(universe.universe() - 1, 0);
    // Universe 300 gives u = 299, which is net 1, subnet 2, universe 11 (256 + 32 + 11). Universe
    // 1 gives 0, 0, 0. The net is capped at 127, its 7-bit limit.
    return send(universe, std::min(u >> 8, 127), (u >> 4) & 15, u & 15);
}

bool ArtNetDmxInterface::send(const DmxUniverse &universe, int net, int subnet, int artUniverse)
{
    if (!isEnabled()) {
        setError(QStringLiteral("ArtNet interface disabled"));
        return false;
    }
    // Opens on demand; a failed open has already set the error.
    if (!isOpen() && !open())
        return false;

    QString error;
    // Checked again although open() does so too, because the target can change while the interface
    // is open.
    if (!validateTarget(&error)) {
        setError(error);
        qWarning().noquote() << "[ArtNet] send refused for" << id() << error;
        return false;
    }
    if (!m_socket) {
        setError(QStringLiteral("ArtNet socket unavailable"));
        qWarning() << "ArtNetDmxInterface: socket unavailable";
        return false;
    }

    const QByteArray packet = buildArtDmxPacket(universe, net, subnet, artUniverse, m_sequence);
    const qint64 written = m_socket->writeDatagram(packet, m_targetAddress, m_targetPort);
    // A failed write returns before the counter moves, so the next packet uses the same sequence
    // number.
    if (written < 0) {
        const QString reason = m_socket->errorString();
        setError(reason);
        qWarning().noquote() << "ArtNetDmxInterface: send failed" << reason;
        return false;
    }

    setError(QString());
    // 0 means "no sequencing" to a receiver: the counter runs 1..255.
    m_sequence = m_sequence == 255 ? 1 : quint8(m_sequence + 1);
    qCDebug(lcLight).noquote() << "[ArtNet Packet]"
                               << "id=" << id() << "orvUniverse=" << universe.universe() << "net=" << net
                               << "subnet=" << subnet << "artnetUniverse=" << artUniverse
                               << "portAddress=" << portAddress(net, subnet, artUniverse)
                               << "low=" << quint8(packet.at(14)) << "high=" << quint8(packet.at(15))
                               << "target=" << m_targetAddress.toString() << ":" << m_targetPort
                               << "bytes=" << written << "seq=" << m_sequence;
    // Reports the program's universe number, not the Art-Net one.
    emit dataSent(universe.universe());
    return true;
}

quint16 ArtNetDmxInterface::portAddress(int net, int subnet, int universe)
{
    // Clamping keeps each part inside its own bits; a subnet of 16 would otherwise spill into the
    // net. Net 1, subnet 2, universe 11 gives 0x12B, or 299.
    net = std::clamp(net, 0, 127);
    subnet = std::clamp(subnet, 0, 15);
    universe = std::clamp(universe, 0, 15);
    return quint16((net << 8) | (subnet << 4) | universe);
}

QByteArray ArtNetDmxInterface::buildArtDmxPacket(const DmxUniverse &universe, int net, int subnet,
                                                 int artUniverse, quint8 sequence)
{
    // The closing zero is part of the 8-byte identifier, so it is appended by sizeof and not as a
    // C string.
    static constexpr char Header[] = {'A', 'r', 't', '-', 'N', 'e', 't', '\0'};
    const quint16 address = portAddress(net, subnet, artUniverse);

    QByteArray packet;
    packet.reserve(PacketSize);
    packet.append(Header, sizeof Header);
    packet.append(char(0x00)); // OpDmx 0x5000, low byte first
    packet.append(char(0x50));
    packet.append(char(0x00)); // protocol version 14, high byte first
    packet.append(char(0x0E));
    packet.append(char(sequence));
    packet.append(char(0x00)); // physical port
    // Unlike the version and length, the port address goes low byte first: 299 is sent as 0x2B,
    // 0x01. These are bytes 14 and 15, which send() logs.
    packet.append(char(address & 0xFF)); // subnet and universe
    packet.append(char(address >> 8)); // net
    packet.append(char(0x02)); // length 512, high byte first
    packet.append(char(0x00));
    // The explicit length is needed because channel values may be 0. 18 header bytes and 512
    // channels make PacketSize.
    packet.append(reinterpret_cast<const char *>(universe.data()), DmxUniverse::ChannelCount);
    return packet;
}
