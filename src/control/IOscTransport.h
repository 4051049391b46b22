#pragma once

#include "control/OscMessage.h"

#include <QObject>

// What the OSC server talks to the network through: binds, sends one
// message per datagram and reports decoded messages with their sender.
class IOscTransport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool start(const QHostAddress &address, quint16 port) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual bool send(const OscMessage &message, const OscEndpoint &destination) = 0;
    virtual QString lastError() const = 0;

signals:
    void messageReceived(const OscMessage &message, const OscEndpoint &sender);
    void transportError(const QString &message);
};
