/*
 * Runs OscUdpTransport against real UDP sockets on the loopback interface and checks binding,
 * restarting, receiving and sending. Plain QUdpSocket objects play the other side: they compete
 * for a port, send raw datagrams or receive what the transport writes. Outcomes are read from
 * return values, lastError() and signal spies, which are attached before the call that may emit.
 * Received datagrams arrive through the event loop, so those checks wait with the QTRY macros,
 * while failures of start() and send() are checked at once.
 */
#include "OrvTest.h"

#include "control/OscCodec.h"
#include "control/OscUdpTransport.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QUdpSocket>

namespace {

const QHostAddress kLocal(QHostAddress::LocalHost);

// A port nobody holds now.
quint16 freePort()
{
    QUdpSocket probe;
    // Binding to port 0 lets the system choose an unused port. A failed bind returns 0, which is
    // not a usable port number.
    if (!probe.bind(kLocal, 0))
        return 0;
    // The probe closes when the function returns, which frees the port but does not reserve it.
    // Callers should bind it soon.
    return probe.localPort();
}

} // namespace

class TestOscUdpTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, so a machine without loopback reports
        // one clear reason instead of a failure in each test.
        QUdpSocket probe;
        if (!probe.bind(kLocal, 0))
            QSKIP("no loopback interface: run inside `unshare -n` with lo up (scripts/test.sh does)");
    }

    // Nobody else may receive the traffic sent to our port, not even a
    // socket that asks to share it.
    void bindsExclusively()
    {
        const quint16 port = freePort();
        OscUdpTransport transport;
        QVERIFY2(transport.start(kLocal, port), qPrintable(transport.lastError()));
        QVERIFY(transport.isRunning());
        QVERIFY(transport.lastError().isEmpty());

        QUdpSocket sharer;
        // Two sockets can share a port when both ask for it. This one asks, so its failure shows
        // that the transport's socket does not allow sharing.
        QVERIFY(!sharer.bind(kLocal, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
        QUdpSocket anyone;
        // The wildcard address includes loopback, so this bind has to clash as well. Otherwise a
        // program listening on all addresses could sit on the same port.
        QVERIFY(!anyone.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));

        // A second transport on the same port fails with the socket's text
        // and stays idle.
        OscUdpTransport second;
        QSignalSpy errors(&second, &IOscTransport::transportError);
        QVERIFY(!second.start(kLocal, port));
        QVERIFY(!second.isRunning());
        QVERIFY(!second.lastError().isEmpty());
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), second.lastError());
    }

    // A port held by another program (even one that shares) refuses us.
    void portHeldElsewhereFails()
    {
        QUdpSocket holder;
        QVERIFY(holder.bind(kLocal, 0, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
        OscUdpTransport transport;
        QSignalSpy errors(&transport, &IOscTransport::transportError);
        QVERIFY(!transport.start(kLocal, holder.localPort()));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(transport.lastError(), errors.at(0).at(0).toString());
        QVERIFY(!transport.lastError().isEmpty());
    }

    void restartMovesToTheNewPort()
    {
        const quint16 first = freePort();
        OscUdpTransport transport;
        QVERIFY(transport.start(kLocal, first));
        quint16 second = freePort();
        // Moving proves something only if the two ports differ; with equal ports the bind checks
        // below would contradict each other.
        while (second == first)
            second = freePort();
        // start() is called on a running transport without stop() in between, so it has to let go
        // of the first socket itself. The binds below check both halves: the first port is free
        // and the second is held.
        QVERIFY(transport.start(kLocal, second));
        QVERIFY(transport.isRunning());
        QUdpSocket other;
        QVERIFY2(other.bind(kLocal, first), "the old socket still holds its port");
        QUdpSocket third;
        QVERIFY(!third.bind(kLocal, second));
        transport.stop();
        QVERIFY(!transport.isRunning());
        transport.stop(); // idle: nothing happens
    }

    // Each bad datagram is one error with the decoder's text; the good ones
    // around it arrive, in order, with their sender.
    void badDatagramsAreReportedAndLaterOnesServed()
    {
        const quint16 port = freePort();
        OscUdpTransport transport;
        QVERIFY(transport.start(kLocal, port));
        QSignalSpy received(&transport, &IOscTransport::messageReceived);
        QSignalSpy errors(&transport, &IOscTransport::transportError);

        QUdpSocket client;
        QVERIFY(client.bind(kLocal, 0));
        // Four bad datagrams stand between two good ones. The byte arrays with zeros are given
        // explicit lengths, because a plain C string would end at the first zero. In order they
        // are a bundle, a message that starts with a zero byte and so has an empty address, one
        // with the type tag h, and text without a leading slash.
        const QList<QByteArray> datagrams{
            OscCodec::encodeMessage(OscMessage{QStringLiteral("/first"), {OscArgument{OscArgumentType::Int32, 1}}}),
            QByteArray("#bundle\0\0\0\0\0\0\0\0\x01", 16),
            QByteArray("\0/a\0,\0\0\0", 8),
            QByteArray("/a\0\0,h\0\0\0\0\0\0\0\0\0\x01", 16),
            QByteArray("garbage"),
            OscCodec::encodeMessage(OscMessage{QStringLiteral("/second"), {}}),
        };
        for (const QByteArray &datagram : datagrams)
            QCOMPARE(client.writeDatagram(datagram, kLocal, port), datagram.size());
        // Delivery needs the event loop, hence the waiting. Each datagram has to end as one
        // message or one error, so the sum reaches 6: 2 messages and 4 errors.
        QTRY_COMPARE(received.size() + errors.size(), datagrams.size());

        QCOMPARE(received.size(), 2);
        const auto first = received.at(0).at(0).value<OscMessage>();
        QCOMPARE(first.address, QStringLiteral("/first"));
        QCOMPARE(first.arguments.size(), 1);
        QCOMPARE(first.arguments.at(0).value, QVariant(1));
        const auto sender = received.at(0).at(1).value<OscEndpoint>();
        QCOMPARE(sender.address, kLocal);
        // The reported port is the one the client sent from, so a reply to this endpoint reaches
        // the client.
        QCOMPARE(sender.port, client.localPort());
        QCOMPARE(received.at(1).at(0).value<OscMessage>().address, QStringLiteral("/second"));

        QStringList texts;
        for (const QList<QVariant> &error : errors)
            texts << error.at(0).toString();
        QCOMPARE(texts, QStringList({QStringLiteral("OSC bundle decoding is not supported"),
                                     QStringLiteral("OSC decode: invalid address"),
                                     QStringLiteral("OSC decode: unsupported or truncated argument"),
                                     QStringLiteral("OSC decode: invalid address")}));
        // /second was received after the last bad datagram, yet the text of that error is still
        // there: a good message does not clear lastError().
        QCOMPARE(transport.lastError(), texts.last());
        QVERIFY(transport.isRunning());
    }

    void sendWritesOneDatagram()
    {
        QUdpSocket peer;
        QVERIFY(peer.bind(kLocal, 0));
        OscUdpTransport transport;
        const OscMessage message{QStringLiteral("/Orvalis/pong"), {OscArgument{OscArgumentType::String, QStringLiteral("é")}}};
        QSignalSpy errors(&transport, &IOscTransport::transportError);

        // Idle, no address, no port: false and silent.
        QVERIFY(!transport.send(message, OscEndpoint{kLocal, peer.localPort()}));
        QVERIFY(transport.start(kLocal, freePort()));
        QVERIFY(!transport.send(message, OscEndpoint{QHostAddress(), peer.localPort()}));
        QVERIFY(!transport.send(message, OscEndpoint{kLocal, 0}));
        QCOMPARE(errors.size(), 0);

        QVERIFY(transport.send(message, OscEndpoint{kLocal, peer.localPort()}));
        QTRY_VERIFY(peer.hasPendingDatagrams());
        // Compares the whole payload with the encoder's output, so nothing may be added, cut or
        // split on the way. The non-ASCII letter in the message brings its text encoding into the
        // comparison.
        QCOMPARE(peer.receiveDatagram().data(), OscCodec::encodeMessage(message));

        // Too large for one datagram: false, with the socket's text.
        const OscMessage huge{QStringLiteral("/big"), {OscArgument{OscArgumentType::Blob, QByteArray(70000, 'x')}}};
        // 70000 bytes exceed the 65507 that a UDP datagram can carry over IPv4. Unlike the silent
        // refusals above, this attempt gets as far as the socket, so it is reported.
        QVERIFY(!transport.send(huge, OscEndpoint{kLocal, peer.localPort()}));
        QCOMPARE(errors.size(), 1);
        QVERIFY(!transport.lastError().isEmpty());
        QCOMPARE(errors.at(0).at(0).toString(), transport.lastError());
    }
};

ORV_TEST_MAIN(TestOscUdpTransport)
#include "tst_oscudptransport.moc"
