/*
 * Drives an OSC server over real loopback UDP sockets and checks the datagrams that come back, the
 * state it changes and the signals it emits. A fixture puts a small show behind the parameter
 * registry and starts the server on a free port; client sockets then send encoded messages and
 * collect raw replies. Server and clients share one thread, so nothing is answered until a wait in
 * the test runs the event loop. Most request tests end with a ping, whose pong marks that the
 * requests before it were handled. Settings persist in the application's store and are wiped after
 * each test. The last tests cover MIDI learn, its overlay and the video surfaces without a socket.
 */
#include "OrvTest.h"

#include "DescriptionParts.h"

#include "control/MidiAffectations.h"
#include "control/MidiLearnManager.h"
#include "control/MidiLearnOverlay.h"
#include "control/OscCodec.h"
#include "control/OscApiServer.h"
#include "control/OscParameterRegistry.h"
#include "video/VideoSurfaces.h"

#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QPointF>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QUdpSocket>

#include <memory>
#include <vector>

namespace {

// Gives a descriptor without getter or setter, enough for the rebuild test, which looks at
// addresses and counts and never reads a value.
OscParameterDescriptor descriptor(const QString &address)
{
    OscParameterDescriptor d;
    d.address = address;
    d.type = QStringLiteral("float");
    d.access = QStringLiteral("rw");
    return d;
}

} // namespace

namespace {

using T = OscArgumentType;
const QHostAddress kLocal(QHostAddress::LocalHost);

// Binding to port 0 lets the system pick a port; the probe closes on return, so the number is free
// but not reserved. A result of 0 means the bind failed, which initTestCase takes as a missing
// loopback.
quint16 freePort()
{
    QUdpSocket probe;
    return probe.bind(kLocal, 0) ? probe.localPort() : 0;
}

// With no value given the argument holds an invalid QVariant, as the Nil arguments in the tables
// do.
OscArgument arg(T type, const QVariant &value = QVariant())
{
    return OscArgument{type, value};
}

OscMessage msg(const QString &address, const QList<OscArgument> &arguments = {})
{
    return OscMessage{address, arguments};
}

// A peer on a loopback address: sends messages to the server and reads
// what comes back.
class Client
{
public:
    // Port 0 gives each client a port of its own. Two clients on the same address therefore count
    // as two peers for subscriptions.
    explicit Client(const QHostAddress &address = kLocal) { m_ok = m_socket.bind(address, 0); }
    bool bound() const { return m_ok; }
    quint16 port() const { return m_socket.localPort(); }
    // The sender as the server would see it, for tests that call onMessageReceived directly
    // instead of going through the socket.
    OscEndpoint endpoint() const { return {m_socket.localAddress(), m_socket.localPort()}; }
    void send(const OscMessage &message, quint16 serverPort)
    {
        m_socket.writeDatagram(OscCodec::encodeMessage(message), kLocal, serverPort);
    }
    // Everything that arrives until the pong of a ping sent now: the server
    // answers in order, so what a message made comes before it.
    QList<QByteArray> drainWithPing(quint16 serverPort, int timeoutMs = 5000)
    {
        send(msg(QStringLiteral("/Orvalis/ping")), serverPort);
        return readUntil(OscCodec::encodeMessage(msg(QStringLiteral("/Orvalis/pong"))), timeoutMs);
    }
    void setReceiveBuffer(int bytes) { m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, bytes); }
    // Returns what came before the datagram equal to last, leaving out last itself; later
    // datagrams stay in the socket for the next read. On timeout a marker entry is appended, so a
    // comparison with an empty expected list fails instead of passing by silence.
    QList<QByteArray> readUntil(const QByteArray &last, int timeoutMs = 5000)
    {
        QList<QByteArray> got;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            while (m_socket.hasPendingDatagrams()) {
                const QByteArray data = m_socket.receiveDatagram().data();
                if (data == last)
                    return got;
                got.append(data);
            }
            // The wait runs the event loop, which the server in this same thread needs to read and
            // answer; a plain sleep would block both sides until the timeout.
            QTest::qWait(2);
        }
        got.append(QByteArrayLiteral("<timeout>"));
        return got;
    }
    // What is there after the event loop ran a little.
    QList<QByteArray> pending(int waitMs = 50)
    {
        // With waitMs at 0 this mostly picks up what already arrived, so it is used after another
        // client's longer wait has run the loop.
        QTest::qWait(waitMs);
        QList<QByteArray> got;
        while (m_socket.hasPendingDatagrams())
            got.append(m_socket.receiveDatagram().data());
        return got;
    }

private:
    QUdpSocket m_socket;
    bool m_ok = false;
};

// Expected replies are compared as bytes, so address, type tags and padding are checked along with
// the values.
QList<QByteArray> encoded(const QList<OscMessage> &messages)
{
    QList<QByteArray> out;
    for (const OscMessage &message : messages)
        out.append(OscCodec::encodeMessage(message));
    return out;
}

// A small show behind the tree.
struct Show
{
    double level = 0.5;
    QVariant stored = QStringLiteral("start");
    QVariant value; // what "/Orvalis/test/value" reads
    // Goes up by 1 for a trigger called with true and by 100 for one called with false, so a value
    // of 1 proves a single call with true.
    int fired = 0;
    // Getter calls by key: "level" for the level parameter, the full address for the numbered
    // ones. The other getters are not counted.
    QHash<QString, int> reads;
    int extra = 0; // parameters "/Orvalis/many/<n>"
    int descriptionLength = 0;

    // Registers four fixed parameters and then the numbered ones. The lambdas hold this, so the
    // show must stay in place and outlive the registry that calls them.
    void provide(OscParameterRegistry *registry)
    {
        // The local descriptor hides the member of the same name, so the lambdas reach the number
        // through this->level.
        OscParameterDescriptor level;
        level.address = QStringLiteral("/Orvalis/test/level");
        level.type = QStringLiteral("float");
        level.access = QStringLiteral("rw");
        level.getter = [this]() { ++reads[QStringLiteral("level")]; return QVariant(this->level); };
        level.setter = [this](const QVariant &v) { this->level = v.toDouble(); return true; };
        registry->registerParameter(level);

        OscParameterDescriptor list;
        // No type is set and the setter keeps the variant as it comes, so a test can see exactly
        // what the server made of the received arguments.
        list.address = QStringLiteral("/Orvalis/test/list");
        list.access = QStringLiteral("rw");
        list.getter = [this]() { return stored; };
        list.setter = [this](const QVariant &v) { stored = v; return true; };
        registry->registerParameter(list);

        OscParameterDescriptor value;
        value.address = QStringLiteral("/Orvalis/test/value");
        value.access = QStringLiteral("ro");
        value.getter = [this]() { return this->value; };
        // The setter would accept a write. A refused set on this address therefore comes from the
        // "ro" access and not from a missing setter.
        value.setter = [](const QVariant &) { return true; };
        registry->registerParameter(value);

        OscParameterDescriptor go;
        go.address = QStringLiteral("/Orvalis/test/go");
        // Spaces and a capital are deliberate test input: the trigger row expects this access to
        // work like a plain "trigger".
        go.access = QStringLiteral(" Trigger ");
        go.setter = [this](const QVariant &v) { fired += v.toBool() ? 1 : 100; return true; };
        registry->registerParameter(go);

        for (int i = 0; i < extra; ++i) {
            OscParameterDescriptor many;
            // Four digits with leading zeros, so 7 becomes "/Orvalis/many/0007" and text order is
            // also number order.
            many.address = QStringLiteral("/Orvalis/many/%1").arg(i, 4, 10, QLatin1Char('0'));
            many.access = QStringLiteral("ro");
            many.description = QString(descriptionLength, QLatin1Char('d'));
            // The getter captures this copy of the address, since the descriptor itself is gone
            // after the loop pass.
            const QString key = many.address;
            many.getter = [this, key, i]() { ++reads[key]; return QVariant(i); };
            registry->registerParameter(many);
        }
    }
};

// A running server on a free loopback port over the show.
struct Fixture
{
    // Declared before the server and so destroyed after it: the getters and setters registered
    // there point into this object.
    Show show;
    OscApiServer server;
    quint16 port = 0;

    // The order matters: the provider must be set before the rebuild that runs it, and the port
    // must be in the settings before startServer binds. The caller's listenPort is overwritten
    // with a free one. setSettings also writes to QSettings, which cleanup undoes.
    bool start(OscApiSettings settings = OscApiSettings())
    {
        server.setRegistryProvider([this](OscParameterRegistry *registry) { show.provide(registry); });
        server.rebuildRegistry();
        port = freePort();
        settings.listenPort = port;
        server.setSettings(settings);
        return server.startServer();
    }
};

} // namespace

// Lets the settings serve as a test data column. It stands outside the unnamed namespace because
// the macro specializes a Qt template.
Q_DECLARE_METATYPE(OscApiSettings)

class TestOscApiServer : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and each data row. A new server reads this group, so settings left by
    // one test would otherwise become the starting settings of the next.
    void cleanup() { QSettings().remove(QStringLiteral("oscApi")); }

    // A skip here skips the whole class, since nearly every test needs to bind on 127.0.0.1.
    void initTestCase()
    {
        if (!freePort())
            QSKIP("no loopback interface: run inside `unshare -n` with lo up (scripts/test.sh does)");
    }

    void settingsComeFromTheOscApiGroup_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<OscApiSettings>("expected");
        QTest::newRow("nothing stored") << QVariantMap() << OscApiSettings();
        OscApiSettings all;
        all.enabled = true;
        all.allowLan = true;
        all.listenAddress = QStringLiteral("192.168.1.10");
        all.listenPort = 9100;
        all.responseAddress = QStringLiteral("192.168.1.20");
        all.responsePort = 9101;
        all.allowedPeers = QStringList{QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.0/8")};
        // The response port is stored as text on purpose: "9101" must read back as the number
        // 9101.
        QTest::newRow("every key") << QVariantMap{{QStringLiteral("enabled"), true},
                                                  {QStringLiteral("allowLan"), true},
                                                  {QStringLiteral("listenAddress"), all.listenAddress},
                                                  {QStringLiteral("listenPort"), 9100},
                                                  {QStringLiteral("responseAddress"), all.responseAddress},
                                                  {QStringLiteral("responsePort"), QStringLiteral("9101")},
                                                  {QStringLiteral("allowedPeers"), all.allowedPeers}}
                                   << all;
        // 70000 does not fit in 16 bits, so 70000 - 65536 = 4464 is the port expected. The single
        // peer is stored as a plain string and must come back as a list with one entry.
        OscApiSettings wide;
        wide.listenPort = quint16(70000);
        wide.allowedPeers = QStringList{QStringLiteral("10.1.2.3")};
        QTest::newRow("port kept in 16 bits, one peer")
            << QVariantMap{{QStringLiteral("listenPort"), 70000}, {QStringLiteral("allowedPeers"), QStringLiteral("10.1.2.3")}}
            << wide;
        // A stored "port" has no effect: the listen port stays at its default instead of becoming
        // 9200.
        QTest::newRow("old key ignored") << QVariantMap{{QStringLiteral("port"), 9200}} << OscApiSettings();
    }
    void settingsComeFromTheOscApiGroup()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(OscApiSettings, expected);
        {
            QSettings settings;
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                settings.setValue(QStringLiteral("oscApi/") + it.key(), it.value());
        }
        // No call asks for loading, so the stored values must be there as soon as the server is
        // constructed.
        OscApiServer server;
        QVERIFY(server.settings() == expected);
        // One row stores enabled as true, and even then construction alone must not start the
        // server.
        QVERIFY(!server.isRunning());
    }

    void setSettingsSavesEveryKey()
    {
        OscApiServer server;
        QSignalSpy changed(&server, &OscApiServer::settingsChanged);
        QSignalSpy state(&server, &OscApiServer::serverStateChanged);
        OscApiSettings settings;
        settings.enabled = true;
        settings.allowLan = true;
        settings.listenAddress = QStringLiteral("0.0.0.0");
        settings.listenPort = 9300;
        settings.responseAddress = QStringLiteral("127.0.0.1");
        settings.responsePort = 9301;
        settings.allowedPeers = QStringList{QStringLiteral("127.0.0.2"), QStringLiteral("10.0.0.0/8")};
        server.setSettings(settings);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(state.size(), 0); // neither starts nor stops
        QVERIFY(!server.isRunning());

        // Looks at the stored keys directly, so a setting that is misspelled alike in saving and
        // loading still shows up.
        QSettings stored;
        stored.beginGroup(QStringLiteral("oscApi"));
        // One key for each of the seven fields set above; a field that is not saved makes the
        // count fall short.
        QCOMPARE(stored.childKeys().size(), 7);
        QCOMPARE(stored.value(QStringLiteral("listenPort")).toInt(), 9300);
        QCOMPARE(stored.value(QStringLiteral("allowedPeers")).toStringList(), settings.allowedPeers);
        // A second server built from the same store closes the circle: every field must survive
        // saving and loading.
        OscApiServer reloaded;
        QVERIFY(reloaded.settings() == settings);
    }

    // A real peer asks, a real peer listens on the response port.
    void pingAnswersPongToARealPeer()
    {
        const QString sender = QStandardPaths::findExecutable(QStringLiteral("oscsend"));
        const QString dumper = QStandardPaths::findExecutable(QStringLiteral("oscdump"));
        if (sender.isEmpty() || dumper.isEmpty())
            QSKIP("oscsend and oscdump (liblo-tools) are not installed: scripts/install-deps.sh installs them");
        // oscdump needs a port number on its command line, so one is picked before it starts and
        // then given to the server as the response port.
        const quint16 responsePort = freePort();
        QProcess dump;
        // With -L oscdump writes out each line as it comes; otherwise the lines could sit in its
        // buffer while the test waits for them.
        dump.start(dumper, {QStringLiteral("-L"), QString::number(responsePort)});
        QVERIFY(dump.waitForStarted());
        // Listening once nobody else can bind its port.
        QTRY_VERIFY_WITH_TIMEOUT(!QUdpSocket().bind(QHostAddress::AnyIPv4, responsePort), 5000);

        Fixture f;
        OscApiSettings settings;
        // The spaces around the address are part of the test: it must still be taken as 127.0.0.1.
        settings.responseAddress = QStringLiteral(" 127.0.0.1 ");
        settings.responsePort = responsePort;
        QVERIFY(f.start(settings));
        const QString url = QStringLiteral("osc.udp://127.0.0.1:%1").arg(f.port);
        // execute blocks without running the event loop, so both datagrams wait in the server's
        // socket and are answered once the QTRY below spins the loop.
        QProcess::execute(sender, {url, QStringLiteral("/Orvalis/ping")});
        QProcess::execute(sender, {url, QStringLiteral("/Orvalis/get"), QStringLiteral("s"), QStringLiteral("/Orvalis/test/level")});
        QByteArray out;
        // Each read returns only new output, so it is added up until two lines are there, one for
        // the pong and one for the level.
        QTRY_VERIFY_WITH_TIMEOUT((out += dump.readAllStandardOutput()).count('\n') >= 2, 5000);
        dump.kill();
        dump.waitForFinished();
        // Each line: the time tag, the address, the tags and the values.
        QList<QByteArray> lines = out.trimmed().split('\n');
        // Drops the first field, the time tag, which differs on each run: "<tag>
        // /Orvalis/test/level f 0.500000" becomes "/Orvalis/test/level f 0.500000".
        for (QByteArray &line : lines)
            line = line.simplified().split(' ').mid(1).join(' ');
        QCOMPARE(lines.at(0), QByteArray("/Orvalis/pong"));
        QCOMPARE(lines.at(1), QByteArray("/Orvalis/test/level f 0.500000"));
    }

    // Each row gives one request, the replies due to its sender, and the show's state afterwards.
    // A stored value of "start" and a fired count of 0 mean that the request changed nothing.
    void answersAsTheTableSays_data()
    {
        QTest::addColumn<OscMessage>("request");
        QTest::addColumn<QList<OscMessage>>("replies");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("fired");
        const QString level = QStringLiteral("/Orvalis/test/level");
        const QString list = QStringLiteral("/Orvalis/test/list");
        const QVariant start = QStringLiteral("start");
        const OscMessage levelReply = msg(level, {arg(T::Float32, 0.5)});
        QTest::newRow("get") << msg(QStringLiteral("/Orvalis/get"), {arg(T::String, level)}) << QList<OscMessage>{levelReply}
                             << start << 0;
        // An unknown address is answered with Nil under the address asked for, so the asker can
        // tell it from a lost datagram.
        QTest::newRow("get unknown") << msg(QStringLiteral("/Orvalis/get"), {arg(T::String, QStringLiteral("/nothing"))})
                                     << QList<OscMessage>{msg(QStringLiteral("/nothing"), {arg(T::Nil)})} << start << 0;
        // With no address to look up there is nothing to answer under, so the request is dropped
        // without a reply.
        QTest::newRow("get without argument") << msg(QStringLiteral("/Orvalis/get")) << QList<OscMessage>{} << start << 0;
        QTest::newRow("set with one argument") << msg(QStringLiteral("/Orvalis/set"), {arg(T::String, list)})
                                               << QList<OscMessage>{} << start << 0;
        // Everything after the address is the value. Two arguments become a list of two in the
        // setter, and the reply spreads that list into two arguments again.
        QTest::newRow("set with three arguments")
            << msg(QStringLiteral("/Orvalis/set"), {arg(T::String, list), arg(T::Int32, 1), arg(T::String, QStringLiteral("two"))})
            << QList<OscMessage>{msg(list, {arg(T::Int32, 1), arg(T::String, QStringLiteral("two"))})}
            << QVariant(QVariantList{1, QStringLiteral("two")}) << 0;
        // A refused write sends no reply at all, neither the old value nor an error message.
        QTest::newRow("set refused") << msg(QStringLiteral("/Orvalis/set"), {arg(T::String, QStringLiteral("/Orvalis/test/value")), arg(T::Int32, 1)})
                                     << QList<OscMessage>{} << start << 0;
        // The address is matched with its slash added and its doubled slash folded, but the reply
        // repeats it exactly as the sender wrote it, so the sender can match it to the request.
        QTest::newRow("set written as received") << msg(QStringLiteral("/Orvalis/set"), {arg(T::String, QStringLiteral("Orvalis//test/list")), arg(T::Bool, true)})
                                                 << QList<OscMessage>{msg(QStringLiteral("Orvalis//test/list"), {arg(T::Bool, true)})}
                                                 << QVariant(true) << 0;
        QTest::newRow("address without its slash") << msg(QStringLiteral("Orvalis/test/level"))
                                                    << QList<OscMessage>{msg(QStringLiteral("Orvalis/test/level"), {arg(T::Float32, 0.5)})}
                                                    << start << 0;
        QTest::newRow("doubled slashes") << msg(QStringLiteral("/Orvalis//test///level"))
                                         << QList<OscMessage>{msg(QStringLiteral("/Orvalis//test///level"), {arg(T::Float32, 0.5)})}
                                         << start << 0;
        // Writing straight to an address is silent, unlike "/Orvalis/set", which replies with the
        // value.
        QTest::newRow("registered address with a value") << msg(list, {arg(T::Float32, 0.25)}) << QList<OscMessage>{}
                                                         << QVariant(0.25f) << 0;
        // A trigger sent without arguments must reach the setter as true: false would count 100
        // here.
        QTest::newRow("trigger without value") << msg(QStringLiteral("/Orvalis/test/go")) << QList<OscMessage>{} << start << 1;
        // Commands are matched with their case, so "GET" is neither the command nor a registered
        // address.
        QTest::newRow("command in another case") << msg(QStringLiteral("/Orvalis/GET"), {arg(T::String, level)})
                                                 << QList<OscMessage>{} << start << 0;
        QTest::newRow("unknown address") << msg(QStringLiteral("/Orvalis/nothing"), {arg(T::Int32, 1)}) << QList<OscMessage>{}
                                         << start << 0;
        // Subscribing only records the peer; the first value comes with a later poll.
        QTest::newRow("subscribe answers nothing") << msg(QStringLiteral("/Orvalis/subscribe"), {arg(T::String, level)})
                                                   << QList<OscMessage>{} << start << 0;
    }
    void answersAsTheTableSays()
    {
        QFETCH(OscMessage, request);
        QFETCH(QList<OscMessage>, replies);
        QFETCH(QVariant, stored);
        QFETCH(int, fired);
        Fixture f;
        QVERIFY(f.start());
        Client client;
        client.send(request, f.port);
        // The pong ends the read and the server answers in order, so both the replies and the
        // state checked below are final here.
        QCOMPARE(client.drainWithPing(f.port), encoded(replies));
        QCOMPARE(f.show.stored, stored);
        QCOMPARE(f.show.fired, fired);
    }

    // Each row pairs a value from a getter with the arguments the reply must carry. Numbers narrow
    // to the 32-bit OSC types, and lists spread into several arguments.
    void valuesBecomeArguments_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QList<OscArgument>>("arguments");
        QTest::newRow("invalid") << QVariant() << QList<OscArgument>{arg(T::Nil)};
        QTest::newRow("double") << QVariant(0.5) << QList<OscArgument>{arg(T::Float32, 0.5)};
        QTest::newRow("float") << QVariant(0.25f) << QList<OscArgument>{arg(T::Float32, 0.25)};
        QTest::newRow("bool") << QVariant(false) << QList<OscArgument>{arg(T::Bool, false)};
        QTest::newRow("64-bit int") << QVariant(qint64(-7)) << QList<OscArgument>{arg(T::Int32, -7)};
        QTest::newRow("unsigned") << QVariant(7u) << QList<OscArgument>{arg(T::Int32, 7)};
        QTest::newRow("text") << QVariant(QStringLiteral("Scène")) << QList<OscArgument>{arg(T::String, QStringLiteral("Scène"))};
        QTest::newRow("bytes") << QVariant(QByteArray("abcde")) << QList<OscArgument>{arg(T::Blob, QByteArray("abcde"))};
        QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})
                                     << QList<OscArgument>{arg(T::String, QStringLiteral("a")), arg(T::String, QStringLiteral("b"))};
        // The reply is still sent, with the address and no arguments; it is not replaced by Nil.
        QTest::newRow("empty list") << QVariant(QVariantList()) << QList<OscArgument>{};
        // Inner lists are flattened in place: {1, {true, 2.0}, invalid} gives four arguments in
        // that order, the invalid one as Nil.
        QTest::newRow("nested list") << QVariant(QVariantList{1, QVariantList{true, 2.0}, QVariant()})
                                     << QList<OscArgument>{arg(T::Int32, 1), arg(T::Bool, true), arg(T::Float32, 2.0), arg(T::Nil)};
        // A type without an argument kind of its own goes out as whatever QVariant makes of it as
        // text, so the expected value is computed the same way.
        QTest::newRow("other type") << QVariant(QPointF(1, 2)) << QList<OscArgument>{arg(T::String, QVariant(QPointF(1, 2)).toString())};
    }
    void valuesBecomeArguments()
    {
        QFETCH(QVariant, value);
        QFETCH(QList<OscArgument>, arguments);
        Fixture f;
        f.show.value = value;
        QVERIFY(f.start());
        Client client;
        // A registered address sent without arguments reads the parameter, which saves wrapping it
        // in "/Orvalis/get".
        client.send(msg(QStringLiteral("/Orvalis/test/value")), f.port);
        QCOMPARE(client.drainWithPing(f.port), encoded({msg(QStringLiteral("/Orvalis/test/value"), arguments)}));
    }

    // Replies go to the configured endpoint only when both the address and the port are usable;
    // the other rows expect them back at the sender. The port is only a flag here because the
    // listener's real port is not known until the test runs.
    void repliesGoToTheResponseEndpoint_data()
    {
        QTest::addColumn<QString>("responseAddress");
        QTest::addColumn<bool>("withPort");
        QTest::addColumn<bool>("toListener");
        QTest::newRow("address and port") << QStringLiteral("127.0.0.1") << true << true;
        QTest::newRow("port 0") << QStringLiteral("127.0.0.1") << false << false;
        QTest::newRow("not an address") << QStringLiteral("booth") << true << false;
        QTest::newRow("blank") << QStringLiteral("  ") << true << false;
    }
    void repliesGoToTheResponseEndpoint()
    {
        QFETCH(QString, responseAddress);
        QFETCH(bool, withPort);
        QFETCH(bool, toListener);
        Client listener;
        OscApiSettings settings;
        settings.responseAddress = responseAddress;
        settings.responsePort = withPort ? listener.port() : 0;
        Fixture f;
        QVERIFY(f.start(settings));
        Client client;
        client.send(msg(QStringLiteral("/Orvalis/get"), {arg(T::String, QStringLiteral("/Orvalis/test/level"))}), f.port);
        const QList<QByteArray> reply = encoded({msg(QStringLiteral("/Orvalis/test/level"), {arg(T::Float32, 0.5)})});
        // The pong goes to the listener as well, so the wait has to be there; draining at the
        // client would run into its timeout.
        if (toListener) {
            client.send(msg(QStringLiteral("/Orvalis/ping")), f.port);
            QCOMPARE(listener.readUntil(OscCodec::encodeMessage(msg(QStringLiteral("/Orvalis/pong")))), reply);
            // The sender must get nothing: the response endpoint replaces it and is not an extra
            // copy.
            QCOMPARE(client.pending(), QList<QByteArray>());
        } else {
            QCOMPARE(client.drainWithPing(f.port), reply);
            // The client's drain has already run the event loop, so a reply sent to the listener
            // by mistake would be waiting by now.
            QCOMPARE(listener.pending(0), QList<QByteArray>());
        }
    }

    // Twice from one port is one subscriber; the first poll after a
    // rebuild sends every subscribed value, later polls only changes.
    void subscribersGetChangesAndEverythingAfterARebuild()
    {
        Fixture f;
        QVERIFY(f.start());
        const QString level = QStringLiteral("/Orvalis/test/level");
        Client client;
        Client other;
        Client unslashed;
        // The next two requests name the same address, the second with spaces around it. They must
        // make one subscription, or each change would reach this client twice.
        client.send(msg(QStringLiteral("/Orvalis/subscribe"), {arg(T::String, level)}), f.port);
        client.send(msg(QStringLiteral("/Orvalis/subscribe"), {arg(T::String, QStringLiteral(" /Orvalis/test/level "))}), f.port);
        client.send(msg(QStringLiteral("/Orvalis/subscribe"), {arg(T::String, QStringLiteral("/Orvalis/test/list"))}), f.port);
        // A get accepts an address without its slash, but a subscription written this way yields
        // no values, as the checks on this client show.
        unslashed.send(msg(QStringLiteral("/Orvalis/subscribe"), {arg(T::String, QStringLiteral("Orvalis/test/level"))}), f.port);
        QCOMPARE(client.drainWithPing(f.port), QList<QByteArray>());
        QCOMPARE(unslashed.drainWithPing(f.port), QList<QByteArray>());

        const QByteArray half = OscCodec::encodeMessage(msg(level, {arg(T::Float32, 0.5)}));
        const QByteArray start = OscCodec::encodeMessage(msg(QStringLiteral("/Orvalis/test/list"), {arg(T::String, QStringLiteral("start"))}));
        // Polled by hand, so the test need not wait for the server's timer.
        f.server.pollParameterChanges();
        QCOMPARE(client.pending(), QList<QByteArray>({half, start})); // address order

        // A change arrives within one poll of the running timer.
        f.show.level = 0.75;
        // From here the timer does the polling, since the test makes no poll call of its own
        // before the change arrives.
        QVERIFY(f.server.isRunning());
        QList<QByteArray> changed;
        // The macro evaluates its expression repeatedly, so each round adds to the list instead of
        // replacing it and no datagram is lost between rounds.
        QTRY_VERIFY_WITH_TIMEOUT(!(changed += client.pending(10)).isEmpty(), 1000);
        // Only the level changed, so the subscribed list value is not sent along with it.
        QCOMPARE(changed, QList<QByteArray>{OscCodec::encodeMessage(msg(level, {arg(T::Float32, 0.75)}))});
        f.server.pollParameterChanges();
        QCOMPARE(client.pending(), QList<QByteArray>());

        // A second subscriber comes in; after a rebuild both get the
        // unchanged values.
        other.send(msg(QStringLiteral("/Orvalis/subscribe"), {arg(T::String, level)}), f.port);
        QCOMPARE(other.drainWithPing(f.port), QList<QByteArray>());
        // A newcomer does not get the current value from an ordinary poll; it has to wait for a
        // change or a rebuild.
        f.server.pollParameterChanges();
        QCOMPARE(other.pending(), QList<QByteArray>());
        // A rebuild makes the server forget what it sent, so the next poll sends the level, still
        // 0.75, to both of its subscribers.
        f.server.rebuildRegistry();
        f.server.pollParameterChanges();
        const QByteArray threeQuarters = OscCodec::encodeMessage(msg(level, {arg(T::Float32, 0.75)}));
        QCOMPARE(client.pending(), QList<QByteArray>({threeQuarters, start}));
        QCOMPARE(other.pending(0), QList<QByteArray>{threeQuarters});
        QCOMPARE(unslashed.pending(0), QList<QByteArray>());

        // Unsubscribed: nothing more.
        client.send(msg(QStringLiteral("/Orvalis/unsubscribe"), {arg(T::String, level)}), f.port);
        QCOMPARE(client.drainWithPing(f.port), QList<QByteArray>());
        // The client still subscribes to the list, but only the level changes, so this poll must
        // bring it nothing.
        f.show.level = 0.1;
        f.server.pollParameterChanges();
        QCOMPARE(client.pending(), QList<QByteArray>());
        // One peer leaving does not end the subscription of another: this one still gets the 0.1.
        QCOMPARE(other.pending(0).size(), 1);
    }

    // A poll reads the subscribed addresses only.
    void pollReadsOnlySubscribedAddresses()
    {
        // 500 numbered parameters and one subscription: reading the whole tree would show up at
        // once in the counts.
        Fixture f;
        f.show.extra = 500;
        QVERIFY(f.start());
        Client client;
        client.send(msg(QStringLiteral("/Orvalis/subscribe"), {arg(T::String, QStringLiteral("/Orvalis/many/0007"))}), f.port);
        QCOMPARE(client.drainWithPing(f.port), QList<QByteArray>());
        // Start, subscription and timer polls may already have called getters; the count begins
        // here.
        f.show.reads.clear();
        // No event loop runs between the two polls and the checks, so the timer cannot add a read
        // and the count must be exactly 2.
        f.server.pollParameterChanges();
        f.server.pollParameterChanges();
        QCOMPARE(f.show.reads.value(QStringLiteral("/Orvalis/many/0007")), 2);
        QCOMPARE(f.show.reads.size(), 1);
        // Read twice but sent once, because the value stayed at 7.
        QCOMPARE(client.pending(), encoded({msg(QStringLiteral("/Orvalis/many/0007"), {arg(T::Int32, 7)})}));
    }

    // Checks the limit of addresses for one peer, then the limit of peers. Requests go straight
    // into onMessageReceived, so no result depends on how many datagrams a socket buffer holds.
    void subscriptionsAreCapped()
    {
        Fixture f;
        // One parameter more than the cap, so the refused subscription names an address that does
        // exist and the cap is the only reason to refuse it.
        f.show.extra = OscApiServer::kMaxSubscriptionsPerPeer + 1;
        QVERIFY(f.start());
        Client client;
        // The test fails if this warning does not come. The space after the port keeps 5000 from
        // also matching 50001.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[OSC\\] subscription refused for 127\\.0\\.0\\.1:%1 ").arg(client.port())));
        // Indexes 0 to 255 fill the cap of 256. Index 256 is then tried twice, since qMin holds
        // the last pass at 256, and must be refused both times.
        for (int i = 0; i <= OscApiServer::kMaxSubscriptionsPerPeer + 1; ++i) // the last one twice
            f.server.onMessageReceived(msg(QStringLiteral("/Orvalis/subscribe"),
                                           {arg(T::String, QStringLiteral("/Orvalis/many/%1").arg(qMin(i, OscApiServer::kMaxSubscriptionsPerPeer), 4, 10, QLatin1Char('0')))}),
                                       client.endpoint());
        f.server.pollParameterChanges();
        const QList<QByteArray> got = client.pending(100);
        QCOMPARE(got.size(), OscApiServer::kMaxSubscriptionsPerPeer);
        QVERIFY(!got.contains(OscCodec::encodeMessage(msg(QStringLiteral("/Orvalis/many/0256"), {arg(T::Int32, 256)}))));

        // Peers: the 65th is refused until another leaves.
        std::vector<std::unique_ptr<Client>> peers;
        // The client above already takes one place, so with as many new peers as the cap allows,
        // the last one is over it. They are held by pointer because a QUdpSocket can be neither
        // copied nor moved.
        for (int i = 1; i <= OscApiServer::kMaxSubscribedPeers; ++i)
            peers.push_back(std::make_unique<Client>());
        const OscMessage subscribe = msg(QStringLiteral("/Orvalis/subscribe"), {arg(T::String, QStringLiteral("/Orvalis/many/0001"))});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[OSC\\] subscription refused for 127\\.0\\.0\\.1:%1 ").arg(peers.back()->port())));
        for (const auto &peer : peers)
            f.server.onMessageReceived(subscribe, peer->endpoint());
        // The value never changes, so a rebuild is what makes the next poll send it to every
        // subscriber and shows who was accepted.
        f.server.rebuildRegistry();
        f.server.pollParameterChanges();
        QCOMPARE(peers.front()->pending(100).size(), 1);
        QCOMPARE(peers.back()->pending(0).size(), 0);
        // This was the peer's only subscription, so ending it must also free its place among the
        // peers.
        f.server.onMessageReceived(msg(QStringLiteral("/Orvalis/unsubscribe"), {arg(T::String, QStringLiteral("/Orvalis/many/0001"))}),
                                   peers.front()->endpoint());
        // The same request that was refused above is accepted now that a place is free.
        f.server.onMessageReceived(subscribe, peers.back()->endpoint());
        f.server.rebuildRegistry();
        f.server.pollParameterChanges();
        QCOMPARE(peers.back()->pending(100).size(), 1);
        QCOMPARE(peers.front()->pending(0).size(), 0);
    }

    // Only this machine and the listed peers are served; others are told
    // nothing and logged once.
    void servesOnlyAllowedPeers_data()
    {
        QTest::addColumn<QStringList>("allowedPeers");
        QTest::addColumn<bool>("served");
        QTest::newRow("none listed") << QStringList() << false;
        QTest::newRow("listed") << QStringList{QStringLiteral(" 127.0.0.2 ")} << true;
        QTest::newRow("in a listed subnet") << QStringList{QStringLiteral("10.0.0.0/8"), QStringLiteral("127.0.0.0/30")} << true;
        QTest::newRow("another address") << QStringList{QStringLiteral("127.0.0.3")} << false;
        QTest::newRow("another subnet") << QStringList{QStringLiteral("127.0.0.4/30")} << false;
        // Neither entry can be read, the second because a prefix of 99 is too long for an address.
        // Both are skipped with a warning and must not let anyone in.
        QTest::newRow("not an address") << QStringList{QStringLiteral("booth-pc"), QStringLiteral("127.0.0.2/99")} << false;
    }
    void servesOnlyAllowedPeers()
    {
        QFETCH(QStringList, allowedPeers);
        QFETCH(bool, served);
        Client outsider(QHostAddress(QStringLiteral("127.0.0.2")));
        QVERIFY(outsider.bound());
        Fixture f;
        OscApiSettings settings;
        settings.allowedPeers = allowedPeers;
        // Expected warnings have to be announced before the code that logs them, so this stands
        // ahead of the start.
        if (allowedPeers.contains(QStringLiteral("booth-pc"))) {
            QTest::ignoreMessage(QtWarningMsg, "[OSC] ignoring allowed peer booth-pc - not an address or subnet");
            QTest::ignoreMessage(QtWarningMsg, "[OSC] ignoring allowed peer 127.0.0.2/99 - not an address or subnet");
        }
        if (!served)
            QTest::ignoreMessage(QtWarningMsg, "[OSC] ignoring messages from 127.0.0.2 - not an allowed peer");
        QVERIFY(f.start(settings));
        // One such warning was announced above when the sender is refused; a further one fails the
        // test. The three datagrams below may therefore log one line between them.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("ignoring messages")));

        // One message with an effect, one that would bring values later and one that asks for a
        // reply: a refused peer must get none of the three.
        outsider.send(msg(QStringLiteral("/Orvalis/test/go")), f.port);
        outsider.send(msg(QStringLiteral("/Orvalis/subscribe"), {arg(T::String, QStringLiteral("/Orvalis/test/level"))}), f.port);
        outsider.send(msg(QStringLiteral("/Orvalis/ping")), f.port);
        Client local;
        // This client is served without being listed. Its pong also shows that the earlier
        // datagrams of the outsider have been read.
        QCOMPARE(local.drainWithPing(f.port), QList<QByteArray>());
        // Would send the level to the outsider if its subscription had been taken.
        f.server.pollParameterChanges();
        const QList<QByteArray> got = outsider.pending(100);
        QCOMPARE(f.show.fired, served ? 1 : 0);
        if (served)
            QCOMPARE(got, encoded({msg(QStringLiteral("/Orvalis/pong")), msg(QStringLiteral("/Orvalis/test/level"), {arg(T::Float32, 0.5)})}));
        else
            QCOMPARE(got, QList<QByteArray>());
    }

    // Without allowLan the listen address is not used at all, so even an unreadable one does not
    // stop the start. With it, the address decides, spaces around it included.
    void bindsWhereTheSettingsSay_data()
    {
        QTest::addColumn<bool>("allowLan");
        QTest::addColumn<QString>("listenAddress");
        QTest::addColumn<bool>("anyAddress");
        QTest::newRow("loopback whatever the address says") << false << QStringLiteral("0.0.0.0") << false;
        QTest::newRow("loopback with a bad address") << false << QStringLiteral("nowhere") << false;
        QTest::newRow("LAN on every interface") << true << QStringLiteral("0.0.0.0") << true;
        QTest::newRow("LAN on loopback") << true << QStringLiteral(" 127.0.0.1 ") << false;
    }
    void bindsWhereTheSettingsSay()
    {
        QFETCH(bool, allowLan);
        QFETCH(QString, listenAddress);
        QFETCH(bool, anyAddress);
        OscApiSettings settings;
        settings.allowLan = allowLan;
        settings.listenAddress = listenAddress;
        Fixture f;
        // Set up before the start, so the first signal is counted too.
        QSignalSpy state(&f.server, &OscApiServer::serverStateChanged);
        QVERIFY2(f.start(settings), qPrintable(f.server.lastError()));
        QVERIFY(f.server.isRunning());
        QCOMPARE(state.size(), 1);
        QCOMPARE(state.at(0).at(0).toBool(), true);
        // Another address of the loopback is free unless we took them all.
        QUdpSocket second;
        QCOMPARE(second.bind(QHostAddress(QStringLiteral("127.0.0.2")), f.port), !anyAddress);
        // No socket shares our port, even one that asks to.
        QUdpSocket sharer;
        // The bind must fail although it asks to share, so the server has to hold its port
        // exclusively; otherwise another socket could take its datagrams.
        QVERIFY(!sharer.bind(kLocal, f.port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));

        f.server.stopServer();
        QVERIFY(!f.server.isRunning());
        f.server.stopServer();
        // One signal from the start and one from each stop: stopping an idle server reports the
        // stopped state again.
        QCOMPARE(state.size(), 3);
        QCOMPARE(state.at(2).at(0).toBool(), false);
    }

    void refusesToStart_data()
    {
        QTest::addColumn<QString>("listenAddress");
        QTest::addColumn<bool>("portHeld");
        QTest::addColumn<QString>("error"); // empty: the socket's text
        QTest::newRow("LAN with a bad address") << QStringLiteral("192.168.1.300") << false
                                                << QStringLiteral("Listen address \"192.168.1.300\" is not a host address");
        QTest::newRow("LAN with no address") << QString() << false << QStringLiteral("Listen address \"\" is not a host address");
        QTest::newRow("port held elsewhere") << QStringLiteral("127.0.0.1") << true << QString();
    }
    void refusesToStart()
    {
        QFETCH(QString, listenAddress);
        QFETCH(bool, portHeld);
        QFETCH(QString, error);
        QUdpSocket holder;
        // The holder offers to share its port, and the server must still fail to bind there
        // instead of sitting next to it.
        QVERIFY(holder.bind(kLocal, 0, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
        Fixture f;
        // Running on a free port first: a refused restart leaves it idle.
        QVERIFY(f.start());
        // Starts from the running server's own settings, so only the address and port under test
        // differ.
        OscApiSettings settings = f.server.settings();
        settings.allowLan = true;
        settings.listenAddress = listenAddress;
        settings.listenPort = portHeld ? holder.localPort() : f.port;
        f.server.setSettings(settings);
        // Both spies come after the first start, so they record only the refused restart.
        QSignalSpy errors(&f.server, &OscApiServer::errorOccurred);
        QSignalSpy state(&f.server, &OscApiServer::serverStateChanged);
        QVERIFY(!f.server.startServer());
        QVERIFY(!f.server.isRunning());
        // More than one error signal is accepted; the last one has to match lastError.
        QVERIFY(!errors.isEmpty());
        const QString text = errors.last().at(0).toString();
        QVERIFY(!text.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(text, error);
        QCOMPARE(f.server.lastError(), text);
        // The restart ends the running server before it fails, which shows as a single change to
        // stopped.
        QCOMPARE(state.size(), 1);
        QCOMPARE(state.at(0).at(0).toBool(), false);
        // Nothing listens on the old port any more.
        QUdpSocket probe;
        QVERIFY(probe.bind(kLocal, f.port));
    }

    void exposeParametersSendsTheDocument()
    {
        Fixture f;
        QVERIFY(f.start());
        Client client;
        // The request carries an argument here and none in the later tests; the document comes
        // either way.
        client.send(msg(QStringLiteral("/Orvalis/exposeParameters"), {arg(T::Int32, 1)}), f.port);
        // A few parts, all sent before the ping is read.
        DescriptionParts parts;
        for (const QByteArray &datagram : client.drainWithPing(f.port))
            QVERIFY2(parts.add(datagram), qPrintable(parts.error()));
        QVERIFY(parts.complete());
        // The joined text must equal apiJson byte for byte, indentation included.
        QCOMPARE(parts.document(), f.server.apiJson());
        const QJsonObject document = QJsonDocument::fromJson(f.server.apiJson()).object();
        // The show's four fixed parameters, as extra is 0 here.
        QCOMPARE(document.value(QStringLiteral("parameters")).toArray().size(), 4);
        QVERIFY(f.server.apiJson().contains("\n    \"")); // indented
    }

    // Rows sit on the edges where the split changes: text that just fills one datagram, one byte
    // more, parts filled exactly, and multi-byte characters lying across the end of the first
    // part.
    void descriptionMessagesFitAndRejoin_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("count");
        const int room = 1403; // text bytes a part carries
        QTest::newRow("small: the whole text, one message") << QByteArray(600, 'a') << 1;
        // The longest text that still goes out whole: the datagram limit less the 33 bytes
        // subtracted here. One more byte must switch to numbered parts.
        const QByteArray one = QByteArray(OscApiServer::kSafeDatagramSize - 28 - 4 - 1, 'a');
        QTest::newRow("one safe datagram exactly") << one << 1;
        QTest::newRow("one byte more: two parts") << one + 'a' << 2;
        // 3 * 1403 = 4209 bytes make three full parts; a fourth, empty one would be wrong.
        QTest::newRow("parts full to the byte") << QByteArray(3 * room, 'a') << 3;
        // Characters of two, three and four bytes in UTF-8, giving one, two and three cutting
        // points, six rows in all.
        for (const char *character : {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9d\x84\x9e"}) {
            const QByteArray c(character);
            // Puts the character back bytes before the end of the first part. With three bytes and
            // back at 2, 1401 letters come first, so part one must stop at 1401. The remaining
            // 2003 bytes fill one part of 1403 and one of 600, three in all.
            for (int back = 1; back < c.size(); ++back)
                QTest::addRow("%d-byte character cut %d byte(s) in", int(c.size()), back)
                    << QByteArray(room - back, 'a') + c + QByteArray(2000, 'b') << 3;
        }
    }

    // Every datagram within the safe size, and the texts give back the
    // document byte for byte, never cut inside a character.
    void descriptionMessagesFitAndRejoin()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, count);
        // 7 is the transfer number; each message of a split document must carry it as its first
        // argument.
        const QList<OscMessage> messages = OscApiServer::descriptionMessages(json, 7);
        QCOMPARE(messages.size(), count);
        DescriptionParts parts;
        for (const OscMessage &message : messages) {
            const QByteArray datagram = OscCodec::encodeMessage(message);
            QVERIFY2(datagram.size() <= OscApiServer::kSafeDatagramSize, QByteArray::number(datagram.size()));
            // The text is the last argument in both forms. A character cut in two would decode to
            // the replacement character, which none of the inputs contains.
            QVERIFY(!message.arguments.constLast().value.toString().contains(QChar::ReplacementCharacter));
            QVERIFY2(parts.add(datagram), qPrintable(parts.error()));
            // A document that fits in one message has no transfer number in front, so only split
            // ones are checked for it.
            if (count > 1)
                QCOMPARE(message.arguments.at(0).value.toInt(), 7);
        }
        QVERIFY(parts.complete());
        QCOMPARE(parts.document(), json);
    }

    // A description far over one datagram comes in numbered parts, paced,
    // while the server goes on answering.
    void exposeParametersComesInNumberedParts()
    {
        // 400 descriptions of 200 characters make 80,000 characters before any JSON around them,
        // more than a single UDP datagram can hold.
        Fixture f;
        f.show.extra = 400;
        f.show.descriptionLength = 200;
        QVERIFY(f.start());
        QVERIFY(f.server.apiJson().size() > 65536);
        // Sending many parts quickly could fail on the socket; the empty spy at the end shows that
        // no error was reported.
        QSignalSpy errors(&f.server, &OscApiServer::errorOccurred);
        Client client;
        client.send(msg(QStringLiteral("/Orvalis/exposeParameters")), f.port);
        client.send(msg(QStringLiteral("/Orvalis/ping")), f.port);
        const QByteArray pong = OscCodec::encodeMessage(msg(QStringLiteral("/Orvalis/pong")));
        DescriptionParts parts;
        bool pongAmongParts = false;
        QElapsedTimer timer;
        timer.start();
        // Ends on the last part, on the first datagram that does not fit the sequence, or after 20
        // seconds, so a lost part cannot hang the test.
        while (!parts.complete() && parts.error().isEmpty() && timer.elapsed() < 20000) {
            // The short wait runs the event loop, which the server needs to send its next parts as
            // well as to read the ping.
            for (const QByteArray &datagram : client.pending(2)) {
                // Counts only if parts are still due when the pong comes. If the server sent the
                // whole document before reading the ping, the pong would arrive last and this
                // would stay false.
                if (datagram == pong)
                    pongAmongParts = !parts.complete();
                else
                    parts.add(datagram);
            }
        }
        QVERIFY2(parts.complete(), qPrintable(parts.error()));
        QCOMPARE(parts.document(), f.server.apiJson());
        QVERIFY(parts.count() > 16);
        QVERIFY(parts.largest() <= OscApiServer::kSafeDatagramSize);
        QVERIFY(pongAmongParts);
        QCOMPARE(errors.size(), 0);
        // Nothing may follow the last part, neither a repeated one nor a second pong.
        QCOMPARE(client.drainWithPing(f.port), QList<QByteArray>());
    }

    // Asked again before the answer is out: the rest of the first answer is
    // dropped and the second one comes whole.
    void aNewRequestReplacesTheAnswerGoingOut()
    {
        Fixture f;
        f.show.extra = 400;
        f.show.descriptionLength = 200;
        QVERIFY(f.start());
        Client client;
        // Both requests are in the socket before the event loop runs, so the second is read while
        // the first answer is still going out.
        client.send(msg(QStringLiteral("/Orvalis/exposeParameters")), f.port);
        client.send(msg(QStringLiteral("/Orvalis/exposeParameters")), f.port);
        // Parts grouped by transfer number. The map sorts its keys, so the higher number, last in
        // the map, belongs to the second answer.
        QMap<int, QList<QByteArray>> byTransfer;
        DescriptionParts second;
        QElapsedTimer timer;
        timer.start();
        while (!second.complete() && timer.elapsed() < 20000) {
            for (const QByteArray &datagram : client.pending(2)) {
                OscMessage part;
                QVERIFY(OscCodec::decodeMessage(datagram, &part, nullptr));
                QCOMPARE(part.arguments.size(), 4);
                const int transfer = part.arguments.at(0).value.toInt();
                byTransfer[transfer].append(datagram);
                // Until a second number turns up, the parts belong to the first answer and are
                // only counted. After that, those with the higher number must form a whole
                // document by themselves.
                if (transfer == byTransfer.lastKey() && byTransfer.size() == 2)
                    QVERIFY2(second.add(datagram), qPrintable(second.error()));
            }
        }
        QCOMPARE(byTransfer.size(), 2);
        // The first answer gets out exactly one pass of parts before the second request stops it.
        QCOMPARE(byTransfer.first().size(), OscApiServer::kPartsPerPass);
        QVERIFY(second.complete());
        QCOMPARE(second.document(), f.server.apiJson());
        QCOMPARE(client.drainWithPing(f.port), QList<QByteArray>());
    }

    // Requests that pile up while the event loop is held elsewhere (a busy
    // window) wait in the socket: none is lost, every one is answered.
    void aBurstWhileTheLoopIsBusyIsAnsweredWhole()
    {
        constexpr int kBurst = 400;
        Fixture f;
        QVERIFY(f.start());
        Client client;
        // The replies pile up at the client too, as many may be sent before it reads; a larger
        // buffer keeps the client from being the side that drops them.
        client.setReceiveBuffer(8 * 1024 * 1024);
        const OscMessage get = msg(QStringLiteral("/Orvalis/get"), {arg(T::String, QStringLiteral("/Orvalis/test/level"))});
        // No event loop runs in this loop, so all 400 requests wait in the server's socket, as
        // they would behind a busy window.
        for (int i = 0; i < kBurst; ++i)
            client.send(get, f.port);
        const QList<QByteArray> got = client.drainWithPing(f.port, 20000);
        QCOMPARE(got.size(), kBurst);
        QCOMPARE(got.first(), OscCodec::encodeMessage(msg(QStringLiteral("/Orvalis/test/level"), {arg(T::Float32, 0.5f)})));
    }

    // Each row is a raw datagram that must lead to exactly one reported error. An empty expected
    // text stands for a message from the socket, whose wording depends on the system.
    void badRequestsReachTheOperatorAndServingGoesOn_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("error");
        // The lengths are given because the data contains NULs. The address has 12 characters, and
        // four NULs end and pad it to 16, so nothing is left for the type tags.
        QTest::newRow("ends after the address") << QByteArray("/Orvalis/get\0\0\0\0", 16)
                                                << QStringLiteral("OSC decode: invalid type tag section");
        // 16 bytes of address, 4 of type tags and 8 for the integer make 28. The message is
        // complete, so it is the tag h that gets refused.
        QTest::newRow("64-bit integer tag") << QByteArray("/Orvalis/get\0\0\0\0,h\0\0\0\0\0\0\0\0\0\x01", 28)
                                            << QStringLiteral("OSC decode: unsupported or truncated argument");
        // Short enough for one UDP datagram, but an OSC address ends at a NUL and there is none to
        // find.
        QTest::newRow("65,000 bytes without a NUL") << QByteArray(65000, 'x')
                                                    << QStringLiteral("OSC decode: invalid address");
        // The reply carries a 70,000-character value: more than UDP takes.
        QTest::newRow("reply too large for UDP")
            << OscCodec::encodeMessage(msg(QStringLiteral("/Orvalis/get"), {arg(T::String, QStringLiteral("/Orvalis/test/list"))}))
            << QString();
    }

    void badRequestsReachTheOperatorAndServingGoesOn()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, error);
        Fixture f;
        // Set in each row, but only the get of the list address reads it and so builds the reply
        // that is too large.
        f.show.stored = QString(70000, QLatin1Char('x'));
        QVERIFY(f.start());
        QSignalSpy errors(&f.server, &OscApiServer::errorOccurred);
        Client client;
        // A plain socket, because Client.send encodes a proper message and could not produce these
        // bytes.
        QUdpSocket raw;
        QCOMPARE(raw.writeDatagram(datagram, kLocal, f.port), datagram.size());
        // The pong shows that the bad datagram has been dealt with and that the server still reads
        // its socket afterwards.
        QCOMPARE(client.drainWithPing(f.port), QList<QByteArray>());
        QCOMPARE(errors.size(), 1);
        const QString text = errors.at(0).at(0).toString();
        if (error.isEmpty())
            QVERIFY(!text.isEmpty());
        else
            QCOMPARE(text, error);
        QCOMPARE(f.server.lastError(), text);
        QVERIFY(f.server.isRunning());
        // Still served: a get answers.
        client.send(msg(QStringLiteral("/Orvalis/get"), {arg(T::String, QStringLiteral("/Orvalis/test/level"))}), f.port);
        QCOMPARE(client.drainWithPing(f.port), encoded({msg(QStringLiteral("/Orvalis/test/level"), {arg(T::Float32, 0.5f)})}));
    }

    void badDatagramsReachTheOperator()
    {
        Fixture f;
        QVERIFY(f.start());
        QSignalSpy errors(&f.server, &OscApiServer::errorOccurred);
        QUdpSocket raw;
        // The smallest bundle: "#bundle" with its NUL takes 8 bytes and the time tag another 8,
        // with no messages inside. It is recognised and refused with its own text, not as a bad
        // address.
        raw.writeDatagram(QByteArray("#bundle\0\0\0\0\0\0\0\0\x01", 16), kLocal, f.port);
        Client client;
        QCOMPARE(client.drainWithPing(f.port), QList<QByteArray>());
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("OSC bundle decoding is not supported"));
        QVERIFY(f.server.isRunning());
    }

    void rebuildClearsAndRunsTheProvider()
    {
        OscApiServer server;
        QVERIFY(server.registry());
        QSignalSpy rebuilt(&server, &OscApiServer::registryRebuilt);

        // Without a provider a rebuild only empties the tree.
        server.registry()->registerParameter(descriptor(QStringLiteral("/stale")));
        // The stale entry must go although no provider is there to put anything in its place.
        server.rebuildRegistry();
        QCOMPARE(server.registry()->count(), 0);
        QCOMPARE(server.rebuildCount(), 1);

        int runs = 0;
        // Setting a provider does not run it: runs is still 1 after the window is set below.
        server.setRegistryProvider([&runs](OscParameterRegistry *registry) {
            ++runs;
            registry->registerParameter(descriptor(QStringLiteral("/Orvalis/a")));
            registry->registerParameter(descriptor(QStringLiteral("/Orvalis/b")));
        });
        // Put back so that the next rebuild has something to clear; it must be missing from the
        // addresses afterwards.
        server.registry()->registerParameter(descriptor(QStringLiteral("/stale")));
        QWidget window;
        // A new main window rebuilds at once, inside the call, so the checks need no event loop.
        server.setMainWindow(&window);
        QCOMPARE(server.mainWindow(), &window);
        QCOMPARE(runs, 1);
        QCOMPARE(server.registry()->addresses(),
                 QStringList({QStringLiteral("/Orvalis/a"), QStringLiteral("/Orvalis/b")}));
        server.setMainWindow(&window); // the same window: nothing
        server.rebuildRegistry();
        QCOMPARE(runs, 2);
        QCOMPARE(server.registry()->count(), 2);
        // Three rebuilds against two provider runs: the first one came before there was a
        // provider, and setting the same window again added none.
        QCOMPARE(server.rebuildCount(), 3);
        QCOMPARE(rebuilt.size(), 3);
    }

    // Structural signals in one pass make one rebuild; a direct rebuild
    // serves the requests waiting.
    void rebuildRequestsCoalescePerPass()
    {
        OscApiServer server;
        int runs = 0;
        // Registers nothing; only the number of runs matters here.
        server.setRegistryProvider([&runs](OscParameterRegistry *) { ++runs; });
        server.requestRegistryRebuild();
        server.requestRegistryRebuild();
        server.requestRegistryRebuild();
        // A request only schedules the rebuild, so code that changes the structure several times
        // in a row does not pay for it each time.
        QCOMPARE(runs, 0);
        // Two passes, so that a second rebuild left over from the three requests would show up in
        // the count.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);

        server.requestRegistryRebuild();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 2); // the next pass rebuilds again

        // The direct rebuild takes over the waiting request; if it stayed queued, the next pass
        // would raise the count to 4.
        server.requestRegistryRebuild();
        server.rebuildRegistry();
        QCOMPARE(runs, 3);
        QCoreApplication::processEvents();
        QCOMPARE(runs, 3);
    }

    void midiLearnSignalsOnlyChanges()
    {
        MidiLearnManager *manager = MidiLearnManager::instance();
        // The manager is one shared instance, so the test first puts it into a known state, before
        // the spy starts to count.
        manager->setLearnEnabled(false);
        QSignalSpy changed(manager, &MidiLearnManager::learnEnabledChanged);
        manager->setLearnEnabled(false);
        QCOMPARE(changed.size(), 0);
        manager->setLearnEnabled(true);
        manager->setLearnEnabled(true);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        QVERIFY(manager->isLearnEnabled());
        // Checks the signal for switching off and also leaves the shared manager as it was at the
        // start of the test.
        manager->setLearnEnabled(false);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(1).at(0).toBool(), false);
    }

    void overlayTintsTheWindowUnderADarkBanner()
    {
        QWidget window;
        MidiLearnOverlay overlay(&window);
        QCOMPARE(overlay.objectName(), QStringLiteral("MidiLearnOverlay"));
        // The overlay lies over the whole window, so clicks have to pass through it to the
        // controls that are being learned.
        QVERIFY(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(overlay.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(overlay.isHidden());
        overlay.resize(400, 300);

        QImage image(overlay.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Drawn straight into a transparent image without showing a window. DrawChildren alone
        // leaves out the widget background, so the alpha values read below come from the overlay's
        // own painting.
        overlay.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRect banner = overlay.bannerRect();
        QCOMPARE(banner.top(), 28);
        // 400 - 48 = 352: the banner is held to the window width less a fixed margin instead of
        // growing with its text.
        QCOMPARE(banner.width(), 400 - 48); // the text is wider than the window
        // The whole window is tinted red, the middle included.
        const QColor tint = image.pixelColor(200, 250);
        QCOMPARE(tint.alpha(), 86);
        // Blending a half-transparent colour rounds its channels, hence the slack of 2 around 210.
        QVERIFY(qAbs(tint.red() - 210) <= 2);
        QCOMPARE(tint.green(), 0);
        // The banner: dark red, nearly opaque, left of its text.
        const QColor dark = image.pixelColor(banner.left() + 6, banner.center().y());
        // Well above the tint's alpha of 86, which keeps the banner readable over whatever lies
        // below.
        QVERIFY(dark.alpha() > 230);
        QVERIFY(dark.red() > 100 && dark.red() < 160);
        QCOMPARE(dark.green(), 0);
    }

    void placeholderPages()
    {
        MidiAffectations midi;
        QCOMPARE(midi.objectName(), QStringLiteral("MidiAffectations"));

        // No surfaces exist yet, so the instance must be null; callers have to expect that.
        QVERIFY(!VideoSurfaces::instance());
        {
            VideoSurfaces surfaces;
            QCOMPARE(VideoSurfaces::instance().data(), &surfaces);
            // A null registry has to be accepted and do nothing.
            surfaces.registerOscParameters(nullptr);
            OscParameterRegistry registry;
            surfaces.registerOscParameters(&registry);
            QCOMPARE(registry.count(), 15); // the panel's first surface
        }
        // The block above has destroyed the surfaces, and the instance must be null again instead
        // of pointing at the dead object.
        QVERIFY(!VideoSurfaces::instance());
    }
};

// The test class is declared in a .cpp, so the moc output is included right after this; without it
// the members that Q_OBJECT declares would have no definition.
ORV_TEST_MAIN(TestOscApiServer)
#include "tst_oscapiserver.moc"
