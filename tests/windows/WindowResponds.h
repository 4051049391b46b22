#pragma once

// Whether the main window still serves the show after a damaged input: its
// OSC server answers a ping on loopback, and a GO plays the preset row.

#include "control/OscApiServer.h"
#include "control/OscCodec.h"
#include "cues/TableauCue.h"
#include "windows/MainWindow.h"

#include <QKeyEvent>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

namespace WindowResponds {

// Starts the window's OSC server on a free loopback port for the ping, and
// stops it again.
inline bool oscAnswers(MainWindow *window)
{
    OscApiServer *server = window->oscServer();
    QUdpSocket peer;
    if (!server || !peer.bind(QHostAddress::LocalHost, 0))
        return false;
    OscApiSettings settings = server->settings();
    QUdpSocket probe;
    if (!probe.bind(QHostAddress::LocalHost, 0))
        return false;
    settings.listenPort = probe.localPort();
    probe.close();
    settings.responseAddress.clear();
    settings.responsePort = 0;
    server->setSettings(settings);
    if (!server->startServer())
        return false;
    OscMessage ping;
    ping.address = QStringLiteral("/Orvalis/ping");
    peer.writeDatagram(OscCodec::encodeMessage(ping), QHostAddress::LocalHost, settings.listenPort);
    const bool answered = QTest::qWaitFor([&peer] { return peer.hasPendingDatagrams(); }, 10000)
                          && peer.receiveDatagram().data().startsWith("/Orvalis/pong");
    server->stopServer();
    return answered;
}

// GO from the keyboard: the cue table asks to play the preset row.
inline bool goPlays(MainWindow *window, int row)
{
    TableauCue *table = window->tableauCue();
    if (!table)
        return false;
    table->setPressetAt(row);
    QSignalSpy played(table, &TableauCue::needPlay);
    QTest::keyClick(window, Qt::Key_Space);
    return QTest::qWaitFor([&played] { return !played.isEmpty(); }, 10000) && played.first().at(1).toInt() == row;
}

} // namespace WindowResponds
