/*
 * Asks a running OSC server for its API description over loopback UDP and checks that the numbered
 * parts add up to the document the server reports about itself. Each data row grows the show,
 * rebuilds the registry and takes apiJson() as the reference. Two receivers then get the answer in
 * turn: a plain socket that hands its datagrams to DescriptionParts, and an oscdump process whose
 * printed text is turned back into messages for the same class. The rows share one main window, so
 * what a row adds is still there for the next.
 */
#include "OrvTest.h"

#include "DescriptionParts.h"
#include "MainWindowRig.h"

#include "control/OscApiServer.h"
#include "core/Utility.h"
#include "cues/TableauCue.h"
#include "light/model/FixtureDefinition.h"
#include "light/model/LightPatch.h"
#include "light/model/PatchPlacement.h"
#include "light/render/LightController.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUdpSocket>

#include <memory>

using namespace Orvalis::Light;

namespace {

const QHostAddress kLocal(QHostAddress::LocalHost);

quint16 freePort()
{
    // Binding to port 0 makes the system pick a free port. The socket closes on return, so the
    // number is not reserved and should be used soon. A failed bind gives 0, which initTestCase
    // takes as a missing loopback.
    QUdpSocket probe;
    return probe.bind(kLocal, 0) ? probe.localPort() : 0;
}

QByteArray oscMessage(const QString &address)
{
    return OscCodec::encodeMessage(OscMessage{address, {}});
}

// A moving head of twelve parameters.
FixtureDefinition spot()
{
    QJsonArray parameters;
    // Channels count up from 1 in list order, so Dimmer gets 1 and Shutter gets 12, which fills
    // the footprint of 12 declared below.
    int channel = 1;
    for (const char *name : {"Dimmer", "Pan", "Tilt", "Red", "Green", "Blue", "White", "Zoom", "Focus", "Iris",
                             "Gobo", "Shutter"})
        parameters.append(QJsonObject{{QStringLiteral("type"), QLatin1String(name)},
                                      {QStringLiteral("name"), QLatin1String(name)},
                                      {QStringLiteral("coarseChannel"), channel++}});
    const QJsonObject mode{{QStringLiteral("name"), QStringLiteral("basic")},
                           {QStringLiteral("footprint"), 12},
                           {QStringLiteral("parameters"), parameters}};
    return FixtureDefinition::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("acme::spot12")},
                                                   {QStringLiteral("manufacturer"), QStringLiteral("Acme")},
                                                   {QStringLiteral("model"), QStringLiteral("Spot 12")},
                                                   {QStringLiteral("modes"), QJsonArray{mode}}});
}

// The description less its live values (levels, times, load), which move
// between two reads.
QJsonObject withoutValues(const QByteArray &json)
{
    // Values read from a QJsonArray are copies, so each changed object has to be written back at
    // its index.
    auto strip = [](QJsonArray parameters) {
        for (qsizetype i = 0; i < parameters.size(); ++i) {
            QJsonObject parameter = parameters.at(i).toObject();
            parameter.remove(QStringLiteral("value"));
            parameters[i] = parameter;
        }
        return parameters;
    };
    QJsonObject document = QJsonDocument::fromJson(json).object();
    // This too is a copy of the nested object; without the insert() further down the stripped
    // arrays would be lost.
    QJsonObject categories = document.value(QStringLiteral("categories")).toObject();
    for (auto it = categories.begin(); it != categories.end(); ++it)
        it.value() = strip(it.value().toArray());
    document.insert(QStringLiteral("categories"), categories);
    document.insert(QStringLiteral("parameters"), strip(document.value(QStringLiteral("parameters")).toArray()));
    return document;
}

// The parts that oscdump printed, one "stamp /Orvalis/exposeParameters iiis
// transfer index count "text"" each; a text may span lines.
DescriptionParts partsPrinted(const QByteArray &printed)
{
    // The multiline option lets ^ match at each line start, so headers are found throughout the
    // output. The pattern ends with the opening quote, which makes capturedEnd() the first
    // character of the text.
    static const QRegularExpression start(
        QStringLiteral(R"(^[0-9a-f]+\.[0-9a-f]+ /Orvalis/exposeParameters iiis (\d+) (\d+) (\d+) ")"),
        QRegularExpression::MultilineOption);
    const QString text = QString::fromUtf8(printed);
    QList<QRegularExpressionMatch> matches;
    for (auto it = start.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    DescriptionParts parts;
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const qsizetype from = matches.at(i).capturedEnd();
        // A text ends two characters, a quote and a newline, before the next header or the end of
        // the output. With a header ending at 60 and the next one starting at 100, the text is
        // characters 60 to 97, and 98 and 99 must be the quote and the newline.
        const qsizetype to = (i + 1 < matches.size() ? matches.at(i + 1).capturedStart() : text.size()) - 2;
        // The last part may still be half printed. Stopping here leaves the set incomplete, and
        // the caller parses again once more output has come.
        if (to < from || text.mid(to, 2) != QLatin1String("\"\n"))
            break;
        // Encoding the printed part again lets it go through the same add() as a datagram read
        // from a socket.
        parts.add(OscCodec::encodeMessage(OscMessage{
            QStringLiteral("/Orvalis/exposeParameters"),
            {{OscArgumentType::Int32, matches.at(i).captured(1).toInt()},
             {OscArgumentType::Int32, matches.at(i).captured(2).toInt()},
             {OscArgumentType::Int32, matches.at(i).captured(3).toInt()},
             {OscArgumentType::String, text.mid(from, to - from)}}}));
    }
    return parts;
}

} // namespace

// The API description of real shows, asked by OSC clients on loopback: one
// of ours that checks every datagram, and oscdump (liblo), which puts the
// numbered parts it printed back together.
class TestOscDescriptionEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("oscdump")).isEmpty(),
                 "oscdump (liblo-tools) is missing: scripts/install-deps.sh installs it");
        QVERIFY2(freePort(), "no loopback interface: run inside `unshare -n` with lo up");
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        QSettings().remove(QStringLiteral("oscApi"));
        m_window = std::make_unique<MainWindow>();
        QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));
    }

    void cleanupTestCase()
    {
        // This also runs when initTestCase failed early, so the window can be null. The server is
        // stopped while the window that gives access to it still exists.
        if (m_window && m_window->oscServer())
            m_window->oscServer()->stopServer();
        m_window.reset();
        QSettings().remove(QStringLiteral("oscApi"));
    }

    void describesTheWholeShow_data()
    {
        QTest::addColumn<int>("tracks");
        QTest::addColumn<int>("fixtures");
        // The default show has to come first, since the second row enlarges the same window and
        // nothing takes its tracks and fixtures away again.
        QTest::newRow("default show") << 0 << 0;
        QTest::newRow("32 tracks and 200 fixtures") << 32 << 200;
    }

    void describesTheWholeShow()
    {
        QFETCH(int, tracks);
        QFETCH(int, fixtures);
        TableauCue *table = m_window->tableauCue();
        QVERIFY(table);
        // Columns the window already has count towards the target, and a target of 0 leaves the
        // show as it was built.
        while (tracks && table->columnCount() < tracks)
            table->addTrack(Utility::Audio, -1, -1, QJsonObject());
        if (fixtures) {
            MultiPatchOptions options;
            options.quantity = fixtures;
            QCOMPARE(LightController::instance()->patch()->addFixtures(spot(), 0, options).size(), fixtures);
        }
        OscApiServer *server = m_window->oscServer();
        // The reference is read after the rebuild, so that it covers the tracks and fixtures just
        // added.
        server->rebuildRegistry();
        const QByteArray expected = server->apiJson();
        if (fixtures)
            QVERIFY(expected.contains("/Orvalis/light/"));

        // oscdump on a port of its own, ready once it printed a probe.
        const quint16 dumpPort = freePort();
        QProcess dump;
        // With -L oscdump buffers by line; otherwise its output to a pipe could stay in its buffer
        // while the test waits for it.
        dump.start(QStringLiteral("oscdump"), {QStringLiteral("-L"), QString::number(dumpPort)});
        QVERIFY(dump.waitForStarted());
        QByteArray printed;
        QUdpSocket probe;
        QElapsedTimer clock;
        clock.start();
        // A datagram sent before oscdump has bound its port is lost, so the probe is repeated
        // about every 50 ms, for ten seconds at the longest.
        while (!printed.contains("/ready") && clock.elapsed() < 10000) {
            probe.writeDatagram(oscMessage(QStringLiteral("/ready")), kLocal, dumpPort);
            dump.waitForReadyRead(50);
            printed += dump.readAllStandardOutput();
        }
        QVERIFY(printed.contains("/ready"));
        // A late /ready line may still arrive after this. It comes ahead of the first part, and
        // partsPrinted passes over it because it looks for exposeParameters headers.
        printed.clear();

        // Our client asks: the answer comes back to it.
        OscApiSettings settings;
        settings.listenPort = freePort();
        server->setSettings(settings);
        QVERIFY(server->startServer());
        QSignalSpy errors(server, &OscApiServer::errorOccurred);
        QUdpSocket client;
        QVERIFY(client.bind(kLocal, 0));
        client.writeDatagram(oscMessage(QStringLiteral("/Orvalis/exposeParameters")), kLocal, settings.listenPort);
        DescriptionParts ours;
        clock.restart();
        // qWait processes events, so the window and its server keep working while the test waits.
        // The inner loop empties the socket, as several parts can arrive within one wait.
        while (!ours.complete() && ours.error().isEmpty() && clock.elapsed() < 30000) {
            QTest::qWait(2);
            while (client.hasPendingDatagrams())
                ours.add(client.receiveDatagram().data());
        }
        QVERIFY2(ours.complete(), qPrintable(ours.error()));
        QVERIFY2(ours.largest() <= OscApiServer::kSafeDatagramSize, QByteArray::number(ours.largest()));
        // More than one part is required, or putting the description back together would not be
        // tested at all.
        QVERIFY(ours.count() > 1);
        QCOMPARE(withoutValues(ours.document()), withoutValues(expected));

        // oscdump is the response endpoint: it prints every part, whole.
        settings.responseAddress = QStringLiteral("127.0.0.1");
        settings.responsePort = dumpPort;
        server->setSettings(settings);
        client.writeDatagram(oscMessage(QStringLiteral("/Orvalis/exposeParameters")), kLocal, settings.listenPort);
        DescriptionParts theirs;
        clock.restart();
        while (clock.elapsed() < 60000) {
            QTest::qWait(5);
            printed += dump.readAllStandardOutput();
            // The whole output is parsed afresh on each pass, because a read can end in the middle
            // of a part.
            theirs = partsPrinted(printed);
            if (theirs.complete() || !theirs.error().isEmpty())
                break;
        }
        // oscdump runs until it is stopped, and the wait lets the process end before its QProcess
        // is destroyed.
        dump.kill();
        dump.waitForFinished();
        QVERIFY2(theirs.complete(), qPrintable(theirs.error()));
        QCOMPARE(theirs.count(), ours.count());
        QCOMPARE(withoutValues(theirs.document()), withoutValues(expected));
        QCOMPARE(errors.size(), 0);
        server->stopServer();
    }
};

ORV_TEST_MAIN(TestOscDescriptionEndToEnd)
#include "tst_oscdescriptionendtoend.moc"
