#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The OSC server's settings, stored in the settings group "oscApi".
struct OscApiSettings
{
    bool enabled = false;
    bool allowLan = false;
    QString listenAddress = QStringLiteral("127.0.0.1");
    quint16 listenPort = 9000;
    QString responseAddress;
    quint16 responsePort = 0;
    QStringList allowedPeers;
    int port = 9000; // read from the old key "port"
};
