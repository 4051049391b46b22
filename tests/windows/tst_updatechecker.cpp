/*
 * Drives an update checker end to end against a small TLS server running in the same process, and
 * tests its version and platform helpers directly. initTestCase makes a self-signed certificate
 * and starts the server; a test then stores the canned reply, wraps fresh checkers in probes,
 * starts the checks and waits in the event loop for the spies to fill. Menu checks must report
 * failures and "no update", while silent checks may speak up only when an update is available. The
 * server and its reply are shared by the tests, so the reply has to be set before a check begins.
 */
#include "OrvTest.h"

#include "windows/UpdateChecker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

namespace {

// One request as the server parsed it. A header sent twice keeps its last value, since inserting
// into a QHash replaces the earlier one.
struct SeenRequest
{
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // names lower-cased
};

// HTTPS on loopback: answers every request with one canned response, or
// never answers when the response is empty.
class HttpsServer : public QObject
{
public:
    // Returns false when the port cannot be opened. The TLS settings go in before listen(), so
    // that the first connection already finds the certificate and key.
    bool start(const QSslCertificate &certificate, const QSslKey &key)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(key);
        // The server asks the client for no certificate; this does not relax how the checker
        // verifies the server.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(tls);
        // Several connections can be queued by the time the slot runs, as when two checks start
        // together, so the loop drains the queue.
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        // No port is given, so the system picks a free one; port() is meaningful only after this
        // succeeds.
        return m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }

    // Read when a request has fully arrived, not when the connection opens, so a change affects
    // connections still waiting.
    QByteArray response;
    QList<SeenRequest> requests;

private:
    void serve(QTcpSocket *socket)
    {
        // A request may arrive in several pieces. The lambda is mutable and owns its buffer, so
        // each connection collects its own bytes.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer = QByteArray()]() mutable {
            buffer += socket->readAll();
            // The blank line ends the headers. Until it is there, the bytes stay in the buffer for
            // the next readyRead.
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Splitting at the line feed leaves a carriage return on each line, which trimmed()
            // removes: "GET /a HTTP/1.1\r" gives method "GET" and path "/a". value() yields an
            // empty entry instead of asserting when a part is absent.
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            SeenRequest seen{first.value(0), first.value(1), {}};
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines.at(i).indexOf(':');
                if (colon > 0)
                    seen.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                        lines.at(i).mid(colon + 1).trimmed());
            }
            // Recorded before the answer goes out, so a test that has seen the outcome can rely on
            // finding its request here.
            requests.append(seen);
            buffer.clear();
            if (!response.isEmpty()) {
                socket->write(response);
                // Closes once the written bytes have been sent, in keeping with the "Connection:
                // close" header.
                socket->disconnectFromHost();
            }
        });
    }

    QSslServer m_server;
};

// moc reads raw strings as plain ones: those below keep their quotes paired
// and hold no "//".
QByteArray httpResponse(const QByteArray &body, const QByteArray &status = "200 OK")
{
    // Content-Length counts bytes, which is what QByteArray::size() gives, also for non-ASCII
    // text.
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// One checker with spies on its outcome signals and on its finished requests.
struct Probe
{
    // Takes ownership of the checker. Create it before starting a check, or signals are missed.
    // The finished spy needs the network manager to exist already as a child of the checker;
    // otherwise it would stay empty and the waits would time out.
    explicit Probe(UpdateChecker *c)
        : checker(c)
        , available(c, &UpdateChecker::updateAvailable)
        , none(c, &UpdateChecker::noUpdateAvailable)
        , failed(c, &UpdateChecker::checkFailed)
        , finished(c->findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished)
    {
    }
    // The sum over all three signals lets a test show that exactly one outcome came, or none at
    // all.
    int outcomes() const { return int(available.size() + none.size() + failed.size()); }

    // Declared first and therefore destroyed last, after the spies that watch it.
    std::unique_ptr<UpdateChecker> checker;
    QSignalSpy available;
    QSignalSpy none;
    QSignalSpy failed;
    QSignalSpy finished;
};

} // namespace

// Qt Test runs initTestCase before the data functions, so those can already build addresses with
// the server's port.
class TestUpdateChecker : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The self-signed certificate plays both parts: the server presents it, and trusted checkers
    // add it as their authority.
    QList<QSslCertificate> m_ca;
    HttpsServer m_server;

    QString base() const { return QStringLiteral("https://127.0.0.1:%1/").arg(m_server.port()); }
    QString checkAddress() const { return base() + QStringLiteral("api/orvalis/latest-version"); }
    QString downloadPage() const { return base() + QStringLiteral("en/#download"); }

    // An empty baseUrl means the loopback server. With trusted false the certificate is left
    // unknown to the checker, so its TLS handshake must fail.
    std::unique_ptr<Probe> probe(bool trusted, const QString &baseUrl = {})
    {
        auto *checker = new UpdateChecker;
        checker->setBaseUrl(QUrl(baseUrl.isEmpty() ? base() : baseUrl));
        if (trusted)
            checker->addCaCertificates(m_ca);
        return std::make_unique<Probe>(checker);
    }

private slots:
    // A failure here makes Qt Test skip the test functions, which all count on the server being
    // set up.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QProcess openssl;
        openssl.setWorkingDirectory(m_dir.path());
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", "key.pem", "-out", "cert.pem", "-days", "2", "-subj", "/CN=127.0.0.1",
                       "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        QVERIFY2(openssl.waitForFinished(30000), "the openssl command-line tool is needed");
        QVERIFY2(openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0,
                 openssl.readAllStandardError().constData());
        m_ca = QSslCertificate::fromPath(m_dir.filePath(QStringLiteral("cert.pem")));
        // fromPath() returns an empty list for an unreadable file; this check protects the first()
        // below.
        QCOMPARE(m_ca.size(), 1);
        QFile keyFile(m_dir.filePath(QStringLiteral("key.pem")));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        // The algorithm has to agree with the "ec" key generated above, or the key comes out null.
        const QSslKey key(&keyFile, QSsl::Ec);
        QVERIFY(!key.isNull());
        QVERIFY(m_server.start(m_ca.first(), key));
    }

    void versionComparison_data()
    {
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        QTest::newRow("equal") << "1.3.8" << "1.3.8" << false;
        QTest::newRow("numeric, not text") << "1.3.10" << "1.3.9" << true;
        QTest::newRow("older minor") << "1.2.99" << "1.3.8" << false;
        // The prefix is dropped from each part, so this compares as 1.3.9 against 1.3.8.
        QTest::newRow("capital V on every part") << "V1.V3.V9" << "1.3.8" << true;
        QTest::newRow("blanks around parts") << " 1 . 4 " << "1.3.8" << true;
        // The suffix carries no weight: both sides count as 1.3.8, so a release is not reported as
        // newer than its own candidate.
        QTest::newRow("suffix on current") << "1.3.8" << "1.3.8-rc1" << false;
        QTest::newRow("suffix then newer") << "1.3.9-rc1" << "1.3.8" << true;
        // Reads as 1.0.9, which beats 1.0.8.
        QTest::newRow("empty part counts 0") << "1..9" << "1.0.8" << true;
        QTest::newRow("empty text") << "" << "1.3.8" << false;
        QTest::newRow("largest 32-bit value") << "1.3.2147483647" << "1.3.8" << true;
        // One above the largest 32-bit value: the part becomes 0, and 1.3.0 is older than 1.3.8.
        QTest::newRow("past 32 bits counts 0") << "1.3.2147483648" << "1.3.8" << false;
        // 4294967305 is 2^32 + 9. Cut to 32 bits it would read as 1.3.9 and wrongly count as
        // newer.
        QTest::newRow("wrapping would give 9") << "1.3.4294967305" << "1.3.8" << false;
        QTest::newRow("longer current") << "1.3.8" << "1.3.8.1" << false;
    }

    void versionComparison()
    {
        QFETCH(QString, latest);
        QFETCH(QString, current);
        QFETCH(bool, newer);
        QCOMPARE(UpdateChecker::isNewer(latest, current), newer);
    }

    void platformValue_data()
    {
        QTest::addColumn<QByteArray>("versions");
        QTest::addColumn<QString>("productType");
        QTest::addColumn<QString>("expected");
        // The blanks around the windows value check that the result is trimmed.
        const QByteArray all = R"({"windows":" 1.4.0 ","macos":"1.4.1","ubuntu":"1.5.0"})";
        QTest::newRow("windows") << all << "windows" << "1.4.0";
        QTest::newRow("macos") << all << "macos" << "1.4.1";
        QTest::newRow("osx") << all << "osx" << "1.4.1";
        QTest::newRow("ubuntu") << all << "ubuntu" << "1.5.0";
        QTest::newRow("debian") << all << "debian" << "1.5.0";
        QTest::newRow("unknown takes windows") << all << "freebsd" << "1.4.0";
        QTest::newRow("only ubuntu, on windows") << QByteArray(R"({"ubuntu":"1.5.0"})") << "windows" << "1.5.0";
        // An entry that is present but blank gives an empty result; the macos value must not step
        // in for it.
        QTest::newRow("blank windows entry on windows")
            << QByteArray(R"({"windows":"  ","macos":"1.4.1"})") << "Windows" << "";
        QTest::newRow("empty object") << QByteArray("{}") << "ubuntu" << "";
        QTest::newRow("not an object") << QByteArray(R"(["1.4.0"])") << "windows" << "";
    }

    void platformValue()
    {
        QFETCH(QByteArray, versions);
        QFETCH(QString, productType);
        QFETCH(QString, expected);
        const QJsonObject reply = QJsonDocument::fromJson(R"({"versions":)" + versions + "}").object();
        // Broken JSON would give an empty object, and the rows expecting "" would then pass
        // without testing anything.
        QVERIFY(!reply.isEmpty());
        QCOMPARE(UpdateChecker::platformVersion(reply, productType), expected);
    }

    // Each reply goes to a menu check and to a silent one at the same time.
    void replyOutcome_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("detail"); // changelog, or error text

        const QString page = downloadPage();
        // "/dl/x.zip" starts at the server root, so it resolves to base() plus "dl/x.zip".
        const QString relative = base() + QStringLiteral("dl/x.zip");
        QTest::newRow("1.3.10, relative download address, changelog")
            << QByteArray(R"({"latest_version":"1.3.10","download_url":"/dl/x.zip","changelog":" Fixes\n"})")
            << "available" << "1.3.10" << relative << "Fixes";
        QTest::newRow("v1.4") << QByteArray(R"({"latest_version":"v1.4"})") << "available" << "v1.4" << page << "";
        QTest::newRow("2, trimmed") << QByteArray(R"({"latest_version":" 2 "})") << "available" << "2" << page << "";
        // Outcomes are measured against the running version 1.3.8; a missing part counts as 0, so
        // this is 1.3.0 and older.
        QTest::newRow("1.3") << QByteArray(R"({"latest_version":"1.3"})") << "none" << "" << "" << "";
        QTest::newRow("1.3.8.0") << QByteArray(R"({"latest_version":"1.3.8.0"})") << "none" << "" << "" << "";
        QTest::newRow("1.3.8-beta") << QByteArray(R"({"latest_version":"1.3.8-beta"})") << "none" << "" << "" << "";
        // The unreadable middle part counts as 0: 1.0.9 is older than 1.3.8, so the reply means
        // "no update" rather than an error.
        QTest::newRow("1.x.9") << QByteArray(R"({"latest_version":"1.x.9"})") << "none" << "" << "" << "";
        QTest::newRow("latestVersion alone") << QByteArray(R"({"latestVersion":"1.4.0"})") << "available"
                                             << "1.4.0" << page << "";
        // An empty latest_version passes the turn to version. The 9 in current_version must not be
        // taken for the latest one.
        QTest::newRow("empty latest_version, version used")
            << QByteArray(R"({"latest_version":"","version":"1.5","current_version":"9"})") << "available"
            << "1.5" << page << "";
        QTest::newRow("versions with only ubuntu") << QByteArray(R"({"versions":{"ubuntu":"1.6.0"}})")
                                                   << "available" << "1.6.0" << page << "";
        const auto newerWith = [](const QString &downloadUrl) {
            return QJsonDocument(QJsonObject{{"latest_version", "2"}, {"download_url", downloadUrl}})
                .toJson(QJsonDocument::Compact);
        };
        QTest::newRow("same-host https address kept") << newerWith(base() + "dl/y.zip") << "available" << "2"
                                                      << base() + "dl/y.zip" << "";
        // In this row and the refused addresses after it, the update is still announced; only the
        // link falls back to the download page.
        QTest::newRow("file address") << newerWith("file:///etc/passwd") << "available" << "2" << page << "";
        QTest::newRow("foreign https host") << newerWith("https://downloads.example.org/x.zip") << "available"
                                            << "2" << page << "";
        // Such an address borrows https from the base but replaces the host, so checking the
        // scheme alone would let it through.
        QTest::newRow("host-relative to a foreign host")
            << newerWith("//downloads.example.org/x.zip") << "available" << "2" << page << "";
        QTest::newRow("plain http on the same host") << newerWith("http://127.0.0.1/x.zip") << "available" << "2"
                                                     << page << "";
        QTest::newRow("invalid address") << newerWith("https://[bad") << "available" << "2" << page << "";

        const QString missing = QStringLiteral("Réponse serveur invalide : champ latest_version manquant");
        // The value must be a JSON string; the number 1.4 is treated like a missing field.
        QTest::newRow("numeric latest_version")
            << QByteArray(R"({"latest_version":1.4,"download_url":"/dl/x.zip"})") << "failed" << "" << ""
            << missing;
        QTest::newRow("empty object") << QByteArray("{}") << "failed" << "" << "" << missing;
        QTest::newRow("JSON array") << QByteArray(R"([{"latest_version":"2"}])") << "failed" << "" << ""
                                    << "Reponse serveur invalide.";
        const QByteArray cut = "{\"latest_version\":\"2\",\"chan";
        QJsonParseError parseError;
        // The expected text comes from parsing the same bytes with Qt, so the row does not depend
        // on Qt's wording.
        QJsonDocument::fromJson(cut, &parseError);
        QTest::newRow("cut-off body") << cut << "failed" << "" << "" << parseError.errorString();
        // 70 * 1024 is 71680 bytes, above the limit of 65536. The JSON is valid and names a newer
        // version, so size is the sole reason to fail.
        const QByteArray large = "{\"latest_version\":\"2\",\"changelog\":\"" + QByteArray(70 * 1024, 'a') + "\"}";
        QTest::newRow("larger than 64 KB") << large << "failed" << "" << ""
                                           << "The reply of the update server is larger than 64 KB.";
    }

    void replyOutcome()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        QFETCH(QString, latest);
        QFETCH(QString, download);
        QFETCH(QString, detail);

        m_server.response = httpResponse(body);
        auto menu = probe(true);
        auto silent = probe(true);
        menu->checker->checkForUpdates(false);
        silent->checker->checkForUpdates(true);
        // Waits for the requests, not the outcomes: a silent check may emit nothing, and its zero
        // count means something only once its request has ended.
        QTRY_VERIFY_WITH_TIMEOUT(menu->finished.size() == 1 && silent->finished.size() == 1, 15000);
        QCOMPARE(menu->outcomes(), 1);

        if (outcome == QLatin1String("available")) {
            // Follows the argument order of updateAvailable: current version, latest version,
            // download address, changelog.
            const QVariantList expected{"1.3.8", latest, download, detail};
            // value(0) gives an empty list if the signal never came, so the comparison fails
            // cleanly instead of asserting.
            QCOMPARE(menu->available.value(0), expected);
            QCOMPARE(silent->outcomes(), 1);
            QCOMPARE(silent->available.value(0), expected);
        } else if (outcome == QLatin1String("none")) {
            QCOMPARE(menu->none.value(0), QVariantList{"1.3.8"});
            QCOMPARE(silent->outcomes(), 0);
        } else {
            QCOMPARE(menu->failed.value(0), QVariantList{detail});
            QCOMPARE(silent->outcomes(), 0);
        }
    }

    void requestAndAddresses()
    {
        {
            // Removes a value inherited from the shell, which would replace the built-in address
            // checked here.
            qunsetenv(UpdateChecker::kBaseUrlVariable);
            UpdateChecker checker;
            QCOMPARE(checker.checkUrl(), QUrl("https://updates.orvalis.invalid/api/orvalis/latest-version"));
            QCOMPARE(checker.downloadPageUrl(), QUrl("https://updates.orvalis.invalid/en/#download"));
        }
        // A base from the environment, without its trailing slash.
        qputenv(UpdateChecker::kBaseUrlVariable, (base() + QStringLiteral("mirror")).toUtf8());
        auto *checker = new UpdateChecker;
        // Unset as soon as the checker exists. The mirror address must still hold afterwards, so
        // the variable matters at construction and does not leak into later checkers.
        qunsetenv(UpdateChecker::kBaseUrlVariable);
        checker->addCaCertificates(m_ca);
        Probe mirror(checker);
        // Ordinary URL resolution would drop a last segment without a slash; "mirror" has to
        // survive in the path.
        QCOMPARE(checker->downloadPageUrl(), QUrl(base() + QStringLiteral("mirror/en/#download")));

        m_server.response = httpResponse(R"({"latest_version":"1.3.8"})");
        // Earlier tests used the same server, and the request count and positions checked at the
        // end start from here.
        m_server.requests.clear();
        checker->checkForUpdates(false);
        QTRY_COMPARE_WITH_TIMEOUT(mirror.none.size(), 1, 15000);
        // The setter overrides it; again without the trailing slash.
        checker->setBaseUrl(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_server.port())));
        QCOMPARE(checker->checkUrl(), QUrl(checkAddress()));
        checker->checkForUpdates(false);
        QTRY_COMPARE_WITH_TIMEOUT(mirror.none.size(), 2, 15000);
        QCOMPARE(checker->checkCount(), 2);

        // A plain http service from the environment is refused unasked.
        {
            qputenv(UpdateChecker::kBaseUrlVariable, QStringLiteral("http://127.0.0.1:%1/").arg(m_server.port()).toUtf8());
            auto *plain = new UpdateChecker;
            qunsetenv(UpdateChecker::kBaseUrlVariable);
            Probe refused(plain);
            plain->checkForUpdates(false);
            // Compared without waiting: the refusal must be emitted before checkForUpdates()
            // returns.
            QCOMPARE(refused.failed.size(), 1);
            QVERIFY(refused.failed.first().first().toString().contains(QStringLiteral("only https")));
            plain->checkForUpdates(true);
            // Still 1 after the silent check, whose refusal goes unreported.
            QCOMPARE(refused.outcomes(), 1);
        }

        QCOMPARE(m_server.requests.size(), 2);
        QCOMPARE(m_server.requests.at(0).path, QByteArray("/mirror/api/orvalis/latest-version"));
        QCOMPARE(m_server.requests.at(1).path, QByteArray("/api/orvalis/latest-version"));
        for (const SeenRequest &seen : std::as_const(m_server.requests)) {
            QCOMPARE(seen.method, QByteArray("GET"));
            // Lower-case names are needed for the lookup because serve() stores them that way.
            QCOMPARE(seen.headers.value("user-agent"), QByteArray("Orvalis/1.3.8"));
            QCOMPARE(seen.headers.value("content-type"), QByteArray("application/json"));
        }
    }

    void networkFailure_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<QString>("errorPart");
        QTest::addColumn<int>("waitMs");
        // Offers a newer version, so a reply accepted by mistake would show up as an available
        // update instead of a failure.
        const QByteArray newer = httpResponse(R"({"latest_version":"2"})");
        QTest::newRow("untrusted certificate") << newer << false << false << "" << 15000;
        // The body is a valid offer; the error status must outweigh it.
        QTest::newRow("HTTP error status") << httpResponse(R"({"latest_version":"2"})", "404 Not Found") << true
                                           << false << "Not Found" << 15000;
        // Refused at once: well before the transfer time-out.
        QTest::newRow("closed port") << newer << true << true << "" << 4000;
        // Shakes hands, never answers: the 5 s transfer time-out ends it.
        QTest::newRow("mute server") << QByteArray() << true << false << "" << 30000;
    }

    void networkFailure()
    {
        QFETCH(QByteArray, response);
        QFETCH(bool, trusted);
        QFETCH(bool, closedPort);
        QFETCH(QString, errorPart);
        QFETCH(int, waitMs);

        QString address = base();
        if (closedPort) {
            QTcpServer closed;
            // Listening obtains a free port number, and leaving the block destroys the server, so
            // nothing accepts connections at that address.
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            address = QStringLiteral("https://127.0.0.1:%1/").arg(closed.serverPort());
        }
        m_server.response = response;
        auto menu = probe(trusted, address);
        auto silent = probe(trusted, address);
        menu->checker->checkForUpdates(false);
        silent->checker->checkForUpdates(true);
        // waitMs differs per row: 4000 stays below the 5 s time-out, so a check that merely timed
        // out cannot pass as a refused connection.
        QTRY_VERIFY_WITH_TIMEOUT(menu->finished.size() == 1 && silent->finished.size() == 1, waitMs);

        QCOMPARE(menu->outcomes(), 1);
        QCOMPARE(menu->failed.size(), 1);
        const QString error = menu->failed.at(0).at(0).toString();
        QVERIFY(!error.isEmpty());
        // An empty errorPart matches any text, which leaves the check above as the real one for
        // those rows.
        QVERIFY2(error.contains(errorPart), qPrintable(error));
        QCOMPARE(silent->outcomes(), 0);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
ORV_TEST_MAIN(TestUpdateChecker)
#include "tst_updatechecker.moc"
