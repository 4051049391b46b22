/*
 * Checks an Art-Net sender by comparing its bytes with packets assembled independently here. Sends
 * go over loopback to a UDP socket that is bound anew for every test, so the sender's descriptor
 * has to be built after that bind. Received datagrams are compared with a handwritten 18-byte
 * header plus the universe's channel bytes. Other tests drive the sender through bad addresses,
 * failed writes, disabling and reopening, and watch its signals, status text and log lines. The
 * last one wraps a received datagram in a capture file and lets tshark decode it.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "light/model/DmxUniverse.h"
#include "light/output/ArtNetDmxInterface.h"
#include "light/output/DmxInterfaceTypes.h"

#include <QDataStream>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <memory>

using Orvalis::Light::DmxUniverse;

namespace {

// Every universe carries a distinct pattern so that a shifted byte shows.
DmxUniverse patterned(int number)
{
    // Channels count from 1. The step of 7 is odd, so 256 neighbouring channels all differ and a
    // shift by one changes every byte. For number 5, channel 1 holds 12 and channel 2 holds 19.
    // The sum is cut to its low byte, so 300 starts from an offset of 44.
    DmxUniverse universe(number);
    for (int ch = 1; ch <= DmxUniverse::ChannelCount; ++ch)
        universe.setChannel(ch, quint8((ch * 7 + number) & 0xFF));
    return universe;
}

QByteArray channelBytes(const DmxUniverse &universe)
{
    // Copies the 512 channel bytes, so the result stays valid after the universe is gone.
    return QByteArray(reinterpret_cast<const char *>(universe.data()), DmxUniverse::ChannelCount);
}

// The 18 bytes in front of the channel data.
QByteArray expectedHeader(quint8 sequence, quint8 low, quint8 high)
{
    QByteArray header("Art-Net", 8); // with its terminating zero
    // The fields mix byte orders: the opcode 0x5000 goes low byte first, while protocol version 14
    // and the data length 0x0200 = 512 go high byte first. The zero after the sequence is the
    // physical port. Eight bytes of name plus these ten make 18.
    for (int b : {0x00, 0x50, 0x00, 0x0E, int(sequence), 0x00, int(low), int(high), 0x02, 0x00})
        header.append(char(b));
    return header;
}

// Wraps one UDP payload into a pcap file (raw IPv4, 127.0.0.1 to port 6454).
QByteArray pcapOf(const QByteArray &payload)
{
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    // pcap headers may use either byte order as the magic number reveals it; little-endian is used
    // up to the packet record, then line order switches to big-endian because IP and UDP fields
    // travel that way.
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(0xa1b2c3d4) << quint16(2) << quint16(4) << qint32(0) << quint32(0) << quint32(65535)
        << quint32(101); // LINKTYPE_RAW
    // IPv4 header of 20 bytes plus UDP header of 8 plus payload: 558 for a 530-byte packet. The
    // record stores it twice, as captured and as original length, because nothing is truncated.
    const quint32 ipLength = 20 + 8 + quint32(payload.size());
    out << quint32(0) << quint32(0) << ipLength << ipLength;
    out.setByteOrder(QDataStream::BigEndian);
    out << quint8(0x45) << quint8(0) << quint16(ipLength) << quint16(0) << quint16(0) << quint8(64) << quint8(17)
        << quint16(0) << quint32(0x7f000001) << quint32(0x7f000001);
    // The destination is the standard port and not the receiver's random one, since tshark picks
    // the dissector by port. The UDP length covers its own 8 bytes, 538 for a full packet; a zero
    // checksum means none was computed, which IPv4 permits.
    out << quint16(40000) << quint16(ArtNetDmxInterface::DefaultPort) << quint16(8 + payload.size()) << quint16(0);
    // Raw writing matters: streaming the QByteArray with << would put a 32-bit length in front of
    // the payload.
    out.writeRawData(payload.constData(), int(payload.size()));
    return file;
}

} // namespace

// QTest calls init() and cleanup() around every test function and every data row, so no datagram
// left over from one row can be read by the next.
class TestArtNet : public QObject
{
    Q_OBJECT

    std::unique_ptr<QUdpSocket> m_receiver;

    // Needs a bound m_receiver, because the port is whatever the system assigned in init().
    DmxInterfaceDescriptor loopbackDescriptor() const
    {
        DmxInterfaceDescriptor d;
        d.id = QStringLiteral("artnet:test");
        d.protocolType = int(DmxProtocol::ArtNet);
        d.enabled = true;
        d.targetAddress = QStringLiteral("127.0.0.1");
        d.targetPort = m_receiver->localPort();
        return d;
    }

    // The next datagram that reaches the receiver, or an empty array.
    QByteArray receive(int timeoutMs = 2000)
    {
        // Looks at the queue first, so a datagram that is already there is returned without
        // waiting for a new arrival. Several sends can therefore be followed by as many calls,
        // which return them one at a time.
        if (!m_receiver->hasPendingDatagrams() && !m_receiver->waitForReadyRead(timeoutMs))
            return {};
        return m_receiver->receiveDatagram().data();
    }
    // Costs the full 100 ms when it succeeds. Earlier packets must have been received beforehand,
    // or one of them would count as an arrival.
    bool nothingArrives() { return receive(100).isEmpty(); }

private slots:
    void init()
    {
        m_receiver = std::make_unique<QUdpSocket>();
        // Port 0 asks the system for a free port, so the tests don't depend on 6454 being
        // available.
        QVERIFY(m_receiver->bind(QHostAddress(QHostAddress::LocalHost), 0));
    }
    void cleanup() { m_receiver.reset(); }

    void packetBuilder_data()
    {
        QTest::addColumn<int>("net");
        QTest::addColumn<int>("subnet");
        QTest::addColumn<int>("artUniverse");
        QTest::addColumn<int>("sequence");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");

        QTest::newRow("all zero") << 0 << 0 << 0 << 0 << 0x00 << 0x00;
        // The low byte is subnet << 4 | universe, so 2 and 3 give 0x23; the net goes alone into
        // the high byte.
        QTest::newRow("subnet high nibble, universe low") << 1 << 2 << 3 << 1 << 0x23 << 0x01;
        QTest::newRow("highest in range") << 127 << 15 << 15 << 255 << 0xFF << 0x7F;
        // Values are limited one by one, not masked: net 200 becomes 127, subnet and universe 20
        // become 15. Masking would have turned 20 into 4.
        QTest::newRow("clamped above") << 200 << 20 << 20 << 7 << 0xFF << 0x7F;
        QTest::newRow("clamped below") << -1 << -5 << -9 << 7 << 0x00 << 0x00;
    }
    void packetBuilder()
    {
        QFETCH(int, net);
        QFETCH(int, subnet);
        QFETCH(int, artUniverse);
        QFETCH(int, sequence);
        QFETCH(int, low);
        QFETCH(int, high);

        const DmxUniverse universe = patterned(5);
        const QByteArray packet = ArtNetDmxInterface::buildArtDmxPacket(universe, net, subnet, artUniverse,
                                                                        quint8(sequence));
        QCOMPARE(packet.size(), 530);
        QCOMPARE(packet.left(18), expectedHeader(quint8(sequence), quint8(low), quint8(high)));
        QCOMPARE(packet.mid(18), channelBytes(universe));
        // The separate address function has to agree with the header bytes; for 1/2/3 both say
        // 0x0123.
        QCOMPARE(ArtNetDmxInterface::portAddress(net, subnet, artUniverse), quint16(high << 8 | low));
    }

    // Every row goes over loopback; an empty "route" is the one-argument send.
    void packetOnTheWire_data()
    {
        QTest::addColumn<int>("universe");
        QTest::addColumn<QList<int>>("route");
        QTest::addColumn<int>("portAddress");

        QTest::newRow("universe 1") << 1 << QList<int>() << 0x000;
        QTest::newRow("universe 16") << 16 << QList<int>() << 0x00F;
        QTest::newRow("universe 17") << 17 << QList<int>() << 0x010;
        QTest::newRow("universe 256") << 256 << QList<int>() << 0x0FF;
        // Above 256 the net advances instead of every universe colliding on subnet 15.
        QTest::newRow("universe 257") << 257 << QList<int>() << 0x100;
        // Without a route the port address is the universe number minus one: 300 gives 299 =
        // 0x12B, that is net 1, subnet 2, universe 11.
        QTest::newRow("universe 300") << 300 << QList<int>() << 0x12B;
        QTest::newRow("universe 4097") << 4097 << QList<int>() << 0x1000;
        QTest::newRow("universe 32768") << 32768 << QList<int>() << 0x7FFF;
        // An explicit route replaces the address derived from the number, so universe 40 goes out
        // at 0x012 and not at 0x027.
        QTest::newRow("route 0/1/2") << 40 << QList<int>{0, 1, 2} << 0x012;
        QTest::newRow("route clamped") << 40 << QList<int>{200, 20, 20} << 0x7FFF;
    }
    void packetOnTheWire()
    {
        QFETCH(int, universe);
        QFETCH(QList<int>, route);
        QFETCH(int, portAddress);

        ArtNetDmxInterface iface(loopbackDescriptor());
        QSignalSpy sent(&iface, &DmxInterface::dataSent);
        const DmxUniverse data = patterned(universe);
        // There is no open() before this; send() opens the interface itself, which the next check
        // confirms.
        QVERIFY(route.isEmpty() ? iface.send(data) : iface.send(data, route.at(0), route.at(1), route.at(2)));
        QVERIFY(iface.isOpen());
        QVERIFY(iface.lastError().isEmpty());
        QCOMPARE(sent.size(), 1);
        // The signal reports the universe's own number, not the port address it was sent to.
        QCOMPARE(sent.at(0).at(0).toInt(), universe);

        const QByteArray packet = receive();
        QCOMPARE(packet.size(), 530);
        QCOMPARE(packet.left(18), expectedHeader(1, quint8(portAddress & 0xFF), quint8(portAddress >> 8)));
        QCOMPARE(packet.mid(18), channelBytes(data));
    }

    void sequenceAdvancesOnlyOnSuccess()
    {
        ArtNetDmxInterface iface(loopbackDescriptor());
        QVERIFY(iface.send(patterned(1)));
        // Byte 12 is the sequence: 8 bytes of name, 2 of opcode and 2 of version come before it.
        QCOMPARE(quint8(receive().at(12)), quint8(1));
        QVERIFY(iface.send(patterned(2)));
        QCOMPARE(quint8(receive().at(12)), quint8(2));

        // An IPv6 target cannot be reached from the IPv4 socket: the write fails.
        const quint16 port = m_receiver->localPort();
        // The text is a valid address, so setting it leaves no error; the failure shows up only
        // when the datagram is written.
        iface.setTargetAddress(QStringLiteral("::1"));
        QVERIFY(iface.lastError().isEmpty());
        QSignalSpy errors(&iface, &DmxInterface::errorOccurred);
        QSignalSpy sent(&iface, &DmxInterface::dataSent);
        LogCapture log;
        QVERIFY(!iface.send(patterned(3)));
        QCOMPARE(errors.size(), 1);
        QVERIFY(!iface.lastError().isEmpty());
        QCOMPARE(iface.descriptor().statusText, iface.lastError());
        QCOMPARE(sent.size(), 0);
        QCOMPARE(log.warnings(), QStringList{QStringLiteral("ArtNetDmxInterface: send failed ") + iface.lastError()});

        // The counter survives the failure and a close and open.
        iface.setTargetAddress(QStringLiteral("127.0.0.1"));
        QCOMPARE(iface.targetHostPort(), port);
        iface.close();
        QVERIFY(iface.open());
        QVERIFY(iface.send(patterned(4)));
        // The fourth send carries 3, because the failed third one used up no number.
        QCOMPARE(quint8(receive().at(12)), quint8(3));
    }

    // Art-Net reserves sequence 0 for "no sequencing": the counter starts
    // at 1 and wraps from 255 to 1.
    void sequenceNeverCarriesZero()
    {
        ArtNetDmxInterface iface(loopbackDescriptor());
        int previous = 0;
        for (int frame = 1; frame <= 300; ++frame) {
            QVERIFY(iface.send(patterned(1)));
            const QByteArray packet = receive();
            QCOMPARE(packet.size(), 530);
            const int sequence = quint8(packet.at(12));
            QVERIFY2(sequence != 0, qPrintable(QStringLiteral("frame %1 carries sequence 0").arg(frame)));
            QCOMPARE(sequence, previous == 255 ? 1 : previous + 1);
            previous = sequence;
        }
        // Frames 1 to 255 carry their own number, frame 256 carries 1 again, and so frame 300
        // carries 45.
        QCOMPARE(previous, 300 - 255);
    }

    // The manager closes an interface from its error handler, in the middle
    // of the send that reported the error.
    void closedFromItsOwnErrorSignal()
    {
        ArtNetDmxInterface iface(loopbackDescriptor());
        QVERIFY(iface.open());
        // Sender and receiver are the same object in the same thread, so the connection is direct
        // and close() runs inside send(), before it returns. The status must then read "Closed":
        // send() may not write its error text over it afterwards.
        connect(&iface, &DmxInterface::errorOccurred, &iface, &DmxInterface::close);
        iface.setTargetAddress(QStringLiteral("::1"));
        QVERIFY(!iface.send(patterned(1)));
        QVERIFY(!iface.isOpen());
        QCOMPARE(iface.descriptor().statusText, QStringLiteral("Closed"));

        iface.setTargetAddress(QStringLiteral("127.0.0.1"));
        QVERIFY(iface.send(patterned(1)));
        QCOMPARE(receive().size(), 530);
    }

    void targetAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");

        QTest::newRow("blanks trimmed") << "  127.0.0.1 " << "127.0.0.1" << "127.0.0.1" << "";
        QTest::newRow("another loopback address") << "127.0.0.2" << "127.0.0.2" << "127.0.0.2" << "";
        QTest::newRow("empty means broadcast") << " " << "" << "255.255.255.255" << "";
        QTest::newRow("host name is not resolved")
            << "localhost" << "localhost" << "127.0.0.1" << "Adresse ArtNet invalide: localhost";
        QTest::newRow("out of range") << "999.1.1.1" << "999.1.1.1" << "127.0.0.1"
                                      << "Adresse ArtNet invalide: 999.1.1.1";
    }
    void targetAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(QString, target);
        QFETCH(QString, error);

        ArtNetDmxInterface iface(loopbackDescriptor());
        QSignalSpy errors(&iface, &DmxInterface::errorOccurred);
        LogCapture log;
        iface.setTargetAddress(text);
        QCOMPARE(iface.descriptor().targetAddress, stored);
        QCOMPARE(iface.targetHostAddress(), QHostAddress(target));
        QCOMPARE(iface.lastError(), error);
        QCOMPARE(errors.size(), error.isEmpty() ? 0 : 1);
        QCOMPARE(log.warnings(),
                 error.isEmpty() ? QStringList()
                                 : QStringList{QStringLiteral("[ArtNet] invalid target address %1 for artnet:test")
                                                   .arg(stored)});
        // The rest concerns rejected addresses only.
        if (error.isEmpty())
            return;

        // While the text is invalid, open and send refuse; nothing is sent.
        log.clear();
        QVERIFY(!iface.send(patterned(1)));
        QVERIFY(!iface.isOpen());
        QCOMPARE(iface.lastError(), error);
        // One line only: the refusal is logged by the open attempt, and send() adds no warning of
        // its own.
        QCOMPARE(log.warnings(), QStringList{QStringLiteral("[ArtNet] open refused for artnet:test ") + error});
        QVERIFY(nothingArrives());

        iface.setTargetAddress(QStringLiteral("127.0.0.1"));
        QVERIFY(iface.lastError().isEmpty());
        QVERIFY(iface.send(patterned(1)));
        QCOMPARE(receive().size(), 530);
    }

    void constructorTargets()
    {
        DmxInterfaceDescriptor d;
        d.id = QStringLiteral("artnet:defaults");
        d.enabled = true;
        const ArtNetDmxInterface defaults(d);
        QCOMPARE(defaults.targetHostAddress(), QHostAddress(QHostAddress::Broadcast));
        QCOMPARE(defaults.targetHostPort(), quint16(6454));
        QVERIFY(!defaults.isOpen());

        // An unparsable descriptor text keeps broadcast but refuses to open.
        d.targetAddress = QStringLiteral("node.local");
        ArtNetDmxInterface invalid(d);
        // No earlier target exists at construction, so broadcast is what remains, unlike a later
        // setTargetAddress() that keeps the previous address.
        QCOMPARE(invalid.targetHostAddress(), QHostAddress(QHostAddress::Broadcast));
        QString error;
        QVERIFY(!invalid.validateTarget(&error));
        QCOMPARE(error, QStringLiteral("Adresse ArtNet invalide: node.local"));
        QVERIFY(!invalid.open());
        QCOMPARE(invalid.lastError(), error);
        QCOMPARE(invalid.descriptor().statusText, error);

        ArtNetDmxInterface loopback(loopbackDescriptor());
        QCOMPARE(loopback.targetHostAddress(), QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(loopback.targetHostPort(), m_receiver->localPort());
        // A marker text shows that a successful validation leaves the caller's string alone.
        error = QStringLiteral("untouched");
        QVERIFY(loopback.validateTarget(&error));
        QCOMPARE(error, QStringLiteral("untouched"));
    }

    void targetPortZeroKeepsThePort()
    {
        ArtNetDmxInterface iface(loopbackDescriptor());
        QSignalSpy status(&iface, &DmxInterface::statusChanged);
        iface.setTargetPort(0);
        QCOMPARE(status.size(), 1);
        // The descriptor records the 0 as given, while the port used for sending stays as it was.
        QCOMPARE(iface.descriptor().targetPort, quint16(0));
        QCOMPARE(iface.targetHostPort(), m_receiver->localPort());
        QVERIFY(iface.send(patterned(1)));
        QCOMPARE(receive().size(), 530);
    }

    void disabledRefuses()
    {
        ArtNetDmxInterface iface(loopbackDescriptor());
        QVERIFY(iface.open());
        iface.setEnabled(false);
        QSignalSpy errors(&iface, &DmxInterface::errorOccurred);
        QSignalSpy sent(&iface, &DmxInterface::dataSent);
        QVERIFY(!iface.send(patterned(1)));
        QVERIFY(!iface.send(patterned(1), 0, 0, 0));
        QCOMPARE(iface.lastError(), QStringLiteral("ArtNet interface disabled"));
        // Two refused sends, through both overloads, produce a single errorOccurred, so a steady
        // stream of frames does not repeat the same error.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(sent.size(), 0);
        // Disabling blocks sending but does not close the socket.
        QVERIFY(iface.isOpen());
        QVERIFY(nothingArrives());

        // A closed, disabled interface stays closed.
        iface.close();
        QVERIFY(!iface.send(patterned(1)));
        QVERIFY(!iface.isOpen());
    }

    void openAndCloseStatus()
    {
        ArtNetDmxInterface iface(loopbackDescriptor());
        QSignalSpy opened(&iface, &DmxInterface::opened);
        QSignalSpy closed(&iface, &DmxInterface::closed);
        QVERIFY(iface.open());
        QVERIFY(iface.open()); // binds again
        // The second open() succeeds without another signal, as the interface was already open.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(iface.descriptor().statusText, QStringLiteral("Open"));
        iface.close();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(iface.descriptor().statusText, QStringLiteral("Closed"));
        QVERIFY(!iface.descriptor().connected);
        QVERIFY(iface.send(patterned(1))); // opens again
        QCOMPARE(opened.size(), 2);
        QCOMPARE(receive().size(), 530);
    }

    // An independent dissector reads our datagram as the same ArtDmx packet.
    void decodedByTshark()
    {
        const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
        if (tshark.isEmpty())
            QSKIP("tshark is not installed");

        ArtNetDmxInterface iface(loopbackDescriptor());
        const DmxUniverse data = patterned(300);
        // A first packet is sent and dropped so that the examined one carries sequence 2, which
        // can't be mistaken for a starting value.
        QVERIFY(iface.send(patterned(1)));
        QVERIFY(iface.send(data));
        receive();
        const QByteArray packet = receive();
        QCOMPARE(packet.size(), 530);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("artdmx.pcap")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pcapOf(packet));
        // Closing flushes the buffered bytes to disk before tshark reads the file.
        file.close();

        QProcess process;
        process.start(tshark, {QStringLiteral("-r"), file.fileName(), QStringLiteral("-T"), QStringLiteral("fields"),
                               QStringLiteral("-E"), QStringLiteral("separator=;"), QStringLiteral("-e"),
                               QStringLiteral("artnet.header.opcode"), QStringLiteral("-e"),
                               QStringLiteral("artnet.header.protver"), QStringLiteral("-e"),
                               QStringLiteral("artnet.output.sequence"), QStringLiteral("-e"),
                               QStringLiteral("artnet.output.physical"), QStringLiteral("-e"),
                               QStringLiteral("artnet.output.universe"), QStringLiteral("-e"),
                               QStringLiteral("artnet.output.length"), QStringLiteral("-e"),
                               QStringLiteral("dmx_chan.data_filter")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QStringList fields = QString::fromLatin1(process.readAllStandardOutput()).trimmed().split(u';');
        QCOMPARE(fields.size(), 7);
        // The values follow the order of the -e arguments: opcode, version, sequence, physical
        // port, port address, length. Universe 300 appears as 299.
        QCOMPARE(fields.mid(0, 6), (QStringList{"0x5000", "14", "2", "0", "299", "512"}));
        QCOMPARE(QByteArray::fromHex(fields.at(6).toLatin1()), channelBytes(data));
    }
};

// The test class has Q_OBJECT inside a .cpp, so the generated moc code must be included after its
// declaration.
ORV_TEST_MAIN(TestArtNet)
#include "tst_artnet.moc"
