#pragma once

#include "light/output/DmxInterface.h"

#include <QByteArray>
#include <QHostAddress>
#include <QUuid>

class QUdpSocket;

// Streaming ACN (E1.31) back end. It opens, closes and takes its target like
// the Art-Net one, but sending is not implemented: every send is refused.
class SacnDmxInterface : public DmxInterface
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 5568;
    // A complete E1.31 data packet with 512 slots.
    static constexpr int DataPacketSize = 638;

    SacnDmxInterface(const DmxInterfaceDescriptor &descriptor, QObject *parent = nullptr);
    ~SacnDmxInterface() override;

    // An unparsable or empty text keeps the previous target.
    void setTargetAddress(const QString &address) override;
    // 0 keeps the port in use.
    void setTargetPort(quint16 port) override;

    bool open() override;
    void close() override;
    // Always false: "sACN not fully implemented yet".
    bool send(const Orvalis::Light::DmxUniverse &universe) override;
    using DmxInterface::send;

    QHostAddress targetHostAddress() const { return m_targetAddress; }
    quint16 targetHostPort() const { return m_targetPort; }
    QUuid cid() const { return m_cid; }

    // The 16-byte root-layer preamble: preamble size, post-amble size and
    // the ACN packet identifier.
    static QByteArray buildRootLayerPreamble();

private:
    QUdpSocket *m_socket = nullptr;
    QHostAddress m_targetAddress;
    quint16 m_targetPort = DefaultPort;
    QString m_sourceName = QStringLiteral("Orvalis");
    QUuid m_cid = QUuid::createUuid();
    quint8 m_sequence = 0;
};
