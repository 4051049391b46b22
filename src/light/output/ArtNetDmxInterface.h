#pragma once

#include "light/output/DmxInterface.h"

#include <QByteArray>
#include <QHostAddress>

class QUdpSocket;

// Sends each universe as one Art-Net ArtDmx packet (protocol 14) in a UDP
// datagram to a configured node, or to the broadcast address. Send only.
class ArtNetDmxInterface : public DmxInterface
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 6454;
    static constexpr int PacketSize = 530;

    ArtNetDmxInterface(const DmxInterfaceDescriptor &descriptor, QObject *parent = nullptr);
    ~ArtNetDmxInterface() override;

    // Numeric addresses only; an empty text targets broadcast, an invalid one
    // keeps the previous target and reports the error.
    void setTargetAddress(const QString &address) override;
    // 0 keeps the port in use.
    void setTargetPort(quint16 port) override;

    bool open() override;
    void close() override;
    // Program universe u goes to port address u - 1 (net, subnet, universe).
    bool send(const Orvalis::Light::DmxUniverse &universe) override;
    bool send(const Orvalis::Light::DmxUniverse &universe, int net, int subnet, int artUniverse) override;

    bool validateTarget(QString *error) const;

    QHostAddress targetHostAddress() const { return m_targetAddress; }
    quint16 targetHostPort() const { return m_targetPort; }

    // 15-bit port address; net clamped to 0..127, subnet and universe to 0..15.
    static quint16 portAddress(int net, int subnet, int universe);
    // The 530-byte ArtDmx packet carrying the universe's 512 channels.
    static QByteArray buildArtDmxPacket(const Orvalis::Light::DmxUniverse &universe, int net, int subnet,
                                        int artUniverse, quint8 sequence);

private:
    QUdpSocket *m_socket = nullptr;
    QHostAddress m_targetAddress{QHostAddress::Broadcast};
    quint16 m_targetPort = DefaultPort;
    // Never 0, which Art-Net reserves for "no sequencing".
    quint8 m_sequence = 1;
};
