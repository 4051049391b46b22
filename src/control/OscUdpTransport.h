#pragma once

#include "control/IOscTransport.h"

#include <QPointer>

class QUdpSocket;

// OSC over one UDP socket: a passive pipe that decodes every datagram that
// arrives and encodes what it is given. It binds exclusively: no other
// socket shares its port.
class OscUdpTransport : public IOscTransport
{
    Q_OBJECT
public:
    explicit OscUdpTransport(QObject *parent = nullptr);

    bool start(const QHostAddress &address, quint16 port) override;
    void stop() override;
    bool isRunning() const override;
    bool send(const OscMessage &message, const OscEndpoint &destination) override;
    QString lastError() const override { return m_lastError; }

    static QByteArray encodeMessage(const OscMessage &message);
    static bool decodeMessage(const QByteArray &data, OscMessage *message, QString *error);

private slots:
    void onReadyRead();

private:
    void fail(const QString &text);

    QPointer<QUdpSocket> m_socket;
    QString m_lastError;
};
