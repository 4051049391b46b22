/*
 * Pins down how far the sACN output goes: it opens a socket, resolves its target and builds the
 * start of a packet, but refuses to send. A descriptor goes into the constructor, and the tests
 * read the outcome from the return value, the signals, the status text and the captured log.
 * Signal spies and the log capture have to exist before the call they watch. The only network
 * traffic that could occur is aimed at the loopback address.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "light/model/DmxUniverse.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/SacnDmxInterface.h"

#include <QSignalSpy>
#include <QUdpSocket>

using Orvalis::Light::DmxUniverse;

namespace {

// Port 0 stands for a descriptor without a port of its own; targets() shows the default that then
// applies.
DmxInterfaceDescriptor sacnDescriptor(quint16 port, bool enabled = true)
{
    DmxInterfaceDescriptor d;
    d.id = QStringLiteral("sacn:test");
    d.protocolType = int(DmxProtocol::sACN);
    d.enabled = enabled;
    d.targetAddress = QStringLiteral("127.0.0.1");
    d.targetPort = port;
    return d;
}

const QString NotImplemented = QStringLiteral("sACN not fully implemented yet");

} // namespace

class TestSacn : public QObject
{
    Q_OBJECT
private slots:
    void rootLayerPreamble()
    {
        const QByteArray preamble = SacnDmxInterface::buildRootLayerPreamble();
        // The explicit length 12 keeps the three trailing zero bytes, which a plain C string
        // conversion would drop. With the four leading bytes the preamble is 16 bytes long, the
        // packetBytes value in the warning of sendIsNotImplemented().
        QCOMPARE(preamble, QByteArray::fromHex("00100000") + QByteArray("ASC-E1.17\0\0\0", 12));
        // This is reserved room, not size: more layers can be appended up to 638 bytes without a
        // reallocation.
        QVERIFY(preamble.capacity() >= 638);
    }

    void openNeedsNoNetwork()
    {
        SacnDmxInterface iface(sacnDescriptor(0));
        QSignalSpy opened(&iface, &DmxInterface::opened);
        QVERIFY(iface.open());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(iface.descriptor().statusText, QStringLiteral("Open"));
        iface.close();
        QVERIFY(!iface.isOpen());
        QVERIFY(iface.open()); // the same socket object again
    }

    // Every send is refused; the text is reported again after each reopening.
    void sendIsNotImplemented()
    {
        QUdpSocket receiver;
        // Binding to port 0 lets the system pick a free port, so parallel test runs do not
        // collide.
        QVERIFY(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
        SacnDmxInterface iface(sacnDescriptor(receiver.localPort()));
        QSignalSpy errors(&iface, &DmxInterface::errorOccurred);
        QSignalSpy sent(&iface, &DmxInterface::dataSent);

        LogCapture log;
        // The interface was never opened here; send() opens it on demand and leaves it open even
        // though the send itself is refused.
        QVERIFY(!iface.send(DmxUniverse(7)));
        QVERIFY(iface.isOpen());
        QCOMPARE(log.warnings(),
                 QStringList{QStringLiteral("SacnDmxInterface: sACN not fully implemented yet universe 7 packetBytes 16")});
        QCOMPARE(iface.lastError(), NotImplemented);
        QCOMPARE(iface.descriptor().statusText, NotImplemented);
        QCOMPARE(errors.size(), 1);

        QVERIFY(!iface.send(DmxUniverse(7), 0, 0, 7));
        QCOMPARE(errors.size(), 1); // same text while open: no new signal

        iface.close();
        QVERIFY(!iface.send(DmxUniverse(7)));
        QCOMPARE(errors.size(), 2); // opening cleared the error first
        QCOMPARE(sent.size(), 0);
        // Waits 100 ms for a datagram that must not come, as a check on the wire in addition to
        // the missing dataSent signals.
        QVERIFY(!receiver.waitForReadyRead(100));
    }

    void disabledRefusesWithoutWarning()
    {
        SacnDmxInterface iface(sacnDescriptor(0, false));
        QSignalSpy errors(&iface, &DmxInterface::errorOccurred);
        LogCapture log;
        // The disabled check comes before the opening on demand: the error is reported once, but
        // no socket is opened and nothing is logged.
        QVERIFY(!iface.send(DmxUniverse(1)));
        QCOMPARE(iface.lastError(), QStringLiteral("sACN interface disabled"));
        QCOMPARE(errors.size(), 1);
        QVERIFY(log.warnings().isEmpty());
        QVERIFY(!iface.isOpen());
    }

    void targets()
    {
        SacnDmxInterface iface(sacnDescriptor(0));
        QCOMPARE(iface.targetHostAddress(), QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(iface.targetHostPort(), quint16(5568));

        QSignalSpy errors(&iface, &DmxInterface::errorOccurred);
        // An empty or unparsable address changes the descriptor's text but keeps the last usable
        // host, and neither case counts as an error.
        iface.setTargetAddress(QString());
        QCOMPARE(iface.targetHostAddress(), QHostAddress(QHostAddress::LocalHost));
        QVERIFY(iface.descriptor().targetAddress.isEmpty());
        iface.setTargetAddress(QStringLiteral("node.local"));
        QCOMPARE(iface.targetHostAddress(), QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(iface.descriptor().targetAddress, QStringLiteral("node.local"));
        QCOMPARE(errors.size(), 0);
        iface.setTargetAddress(QStringLiteral("127.0.0.2"));
        QCOMPARE(iface.targetHostAddress(), QHostAddress(QStringLiteral("127.0.0.2")));

        iface.setTargetPort(5569);
        // Zero is stored in the descriptor, yet the port in use remains the 5569 set just before
        // rather than going back to 5568.
        iface.setTargetPort(0);
        QCOMPARE(iface.targetHostPort(), quint16(5569));
        QCOMPARE(iface.descriptor().targetPort, quint16(0));

        DmxInterfaceDescriptor unparsable = sacnDescriptor(6000);
        unparsable.targetAddress = QStringLiteral("node.local");
        const SacnDmxInterface other(unparsable);
        // With no earlier host to fall back on, an address that cannot be parsed at construction
        // leaves a null target.
        QVERIFY(other.targetHostAddress().isNull());
        QCOMPARE(other.targetHostPort(), quint16(6000));
    }

    void componentIdsDiffer()
    {
        const SacnDmxInterface a(sacnDescriptor(0));
        const SacnDmxInterface b(sacnDescriptor(0));
        QVERIFY(!a.cid().isNull());
        // Both descriptors are equal, so the identifier cannot be derived from the descriptor.
        QVERIFY(a.cid() != b.cid());
    }
};

ORV_TEST_MAIN(TestSacn)
#include "tst_sacn.moc"
