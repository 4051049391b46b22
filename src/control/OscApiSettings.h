#pragma once

#include <QString>
#include <QStringList>

// The OSC server's settings, stored under keys of the same names in the
// settings group "oscApi".
struct OscApiSettings
{
    bool enabled = false;
    // Off: the server binds 127.0.0.1 whatever listenAddress says.
    bool allowLan = false;
    QString listenAddress = QStringLiteral("127.0.0.1");
    quint16 listenPort = 9000;
    // Where replies go when both are set; otherwise to the sender.
    QString responseAddress;
    quint16 responsePort = 0;
    // Senders accepted besides this machine's own addresses: host
    // addresses or subnets ("192.168.1.0/24").
    QStringList allowedPeers;

    bool operator==(const OscApiSettings &other) const = default;
};
