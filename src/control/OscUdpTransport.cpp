/*
 * Moves messages between one UDP socket and the rest of the program, leaving the byte format to
 * the codec. Starting replaces any earlier socket, and arriving datagrams are decoded and emitted
 * with their sender as the endpoint. Failures to bind, send or decode share one path that keeps
 * the text and signals it.
 */
#include "control/OscUdpTransport.h"

#include "control/OscCodec.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {

// Room for the requests that arrive while the event loop is held elsewhere
// (a window that paints, a busy machine) and for bursts of replies; the
// system grants what its limits allow.
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;

} // namespace

OscUdpTransport::OscUdpTransport(QObject *parent)
    : IOscTransport(parent)
{
    // Registered by name so that queued connections can carry both types.
    qRegisterMetaType<OscMessage>("OscMessage");
    qRegisterMetaType<OscEndpoint>("OscEndpoint");
}

QByteArray OscUdpTransport::encodeMessage(const OscMessage &message)
{
    return OscCodec::encodeMessage(message);
}

bool OscUdpTransport::decodeMessage(const QByteArray &data, OscMessage *message, QString *error)
{
    return OscCodec::decodeMessage(data, message, error);
}

void OscUdpTransport::fail(const QString &text)
{
    // Stored before the signal, so a slot that asks for lastError gets this text.
    m_lastError = text;
    emit transportError(text);
}

bool OscUdpTransport::start(const QHostAddress &address, quint16 port)
{
    stop();
    auto *socket = new QUdpSocket(this);
    m_socket = socket;
    // Exclusive: another local program must not receive (or steal) the
    // traffic sent to our port.
    if (!socket->bind(address, port, QAbstractSocket::DontShareAddress)) {
        const QString text = socket->errorString();
        // Cleared before the failure is signalled, so slots already see the transport as stopped.
        m_socket = nullptr;
        socket->deleteLater();
        fail(text);
        return false;
    }
    // Set after the bind because Qt applies socket options only once the system socket exists.
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kSocketBufferBytes);
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSocketBufferBytes);
    connect(socket, &QUdpSocket::readyRead, this, &OscUdpTransport::onReadyRead, Qt::UniqueConnection);
    m_lastError.clear();
    return true;
}

void OscUdpTransport::stop()
{
    if (!m_socket)
        return;
    QUdpSocket *socket = m_socket;
    m_socket = nullptr;
    socket->close();
    // Deleted later because a slot of messageReceived may stop the transport while this socket's
    // readyRead is still being handled.
    socket->deleteLater();
}

bool OscUdpTransport::isRunning() const
{
    return m_socket && m_socket->state() == QAbstractSocket::BoundState;
}

bool OscUdpTransport::send(const OscMessage &message, const OscEndpoint &destination)
{
    if (!m_socket || destination.address.isNull() || destination.port == 0)
        return false;
    const QByteArray datagram = OscCodec::encodeMessage(message);
    if (m_socket->writeDatagram(datagram, destination.address, destination.port) == datagram.size())
        return true;
    fail(m_socket->errorString());
    return false;
}

void OscUdpTransport::onReadyRead()
{
    // Reads everything that waits, as one readyRead may stand for several datagrams. The pointer
    // is tested each round because a slot may have stopped the transport.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        OscMessage message;
        QString error;
        if (OscCodec::decodeMessage(datagram.data(), &message, &error))
            emit messageReceived(message, OscEndpoint{datagram.senderAddress(), quint16(datagram.senderPort())});
        else
            fail(error);
    }
}
