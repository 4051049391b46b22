/*
 * Asks a web service for the latest version and reports the outcome through signals.
 * checkForUpdates sends one asynchronous request to the address prepared by setBaseUrl; when it
 * finishes, handleReply checks size, network error and JSON in turn, picks a version text and
 * compares it with the built-in one. The outcome is updateAvailable, noUpdateAvailable or
 * checkFailed, and a silent check emits only the first. Extra certificates or another base address
 * must be set before the check they are meant for.
 */
#include "windows/UpdateChecker.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSysInfo>

namespace {

// In milliseconds. Qt aborts the request when no data moves for this long, and handleReply then
// sees it as an ordinary network error.
constexpr int kTransferTimeoutMs = 5000;
// 65536 bytes. The error text in handleReply states this limit as 64 KB, so the two have to change
// together.
constexpr qint64 kMaxReplyBytes = 64 * 1024;
// Names the dynamic property through which the progress handler tells handleReply why a request
// was aborted.
constexpr const char *kTooLargeProperty = "orvalisReplyTooLarge";

// A missing key or a value that is not a string gives an empty text, so callers need only one
// isEmpty test. The JSON number 2 counts as empty too.
QString trimmedString(const QJsonObject &object, QLatin1StringView key)
{
    return object.value(key).toString().trimmed();
}

// Reads one dotted part as a number: "v1" gives 1 and "8-beta" gives 8. A part past the end, or
// one that is not a number, counts as 0.
int versionPart(const QStringList &parts, qsizetype index)
{
    if (index >= parts.size())
        return 0;
    QString part = parts.at(index).trimmed();
    if (part.startsWith(QLatin1Char('v')) || part.startsWith(QLatin1Char('V')))
        part.remove(0, 1);
    const qsizetype dash = part.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        part.truncate(dash);
    bool ok = false;
    const int value = part.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

UpdateChecker::UpdateChecker(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    // An unset or blank environment variable selects the default address.
    const QString fromEnvironment = qEnvironmentVariable(kBaseUrlVariable).trimmed();
    setBaseUrl(QUrl(fromEnvironment.isEmpty() ? QString::fromLatin1(kDefaultBaseUrl) : fromEnvironment,
                    QUrl::TolerantMode));
}

UpdateChecker::~UpdateChecker() = default;

QString UpdateChecker::currentVersion()
{
    return QStringLiteral("1.3.8");
}

bool UpdateChecker::isNewer(const QString &latest, const QString &current)
{
    const QStringList latestParts = latest.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const QStringList currentParts = current.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const qsizetype count = qMax(latestParts.size(), currentParts.size());
    for (qsizetype i = 0; i < count; ++i) {
        const int a = versionPart(latestParts, i);
        const int b = versionPart(currentParts, i);
        if (a != b)
            return a > b;
    }
    return false;
}

// Looks in the reply's "versions" object for an entry that suits the system. If that object is
// missing or empty the result is empty, which handleReply reports as a missing version.
QString UpdateChecker::platformVersion(const QJsonObject &reply, const QString &productType)
{
    const QJsonObject versions = reply.value(QLatin1StringView("versions")).toObject();
    if (versions.isEmpty())
        return {};
    const QString os = productType.toLower();
    const QString windows = trimmedString(versions, QLatin1StringView("windows"));
    const QString macos = trimmedString(versions, QLatin1StringView("macos"));
    const QString ubuntu = trimmedString(versions, QLatin1StringView("ubuntu"));
    if (os.contains(QLatin1StringView("win")) && !windows.isEmpty())
        return windows;
    if ((os.contains(QLatin1StringView("mac")) || os.contains(QLatin1StringView("osx"))
         || os.contains(QLatin1StringView("darwin")))
        && !macos.isEmpty())
        return macos;
    if ((os.contains(QLatin1StringView("linux")) || os.contains(QLatin1StringView("ubuntu"))
         || os.contains(QLatin1StringView("debian")))
        && !ubuntu.isEmpty())
        return ubuntu;
    // Reached when no system matched or the matching entry was empty. A product type such as
    // "fedora" therefore gets the windows entry, or the ubuntu one if that is empty.
    return windows.isEmpty() ? ubuntu : windows;
}

// Derives both addresses from one base. The slash is added first so that a base ending in "/app"
// becomes "/app/api/orvalis/latest-version" rather than running the two names together. The scheme
// is not tested until checkForUpdates.
void UpdateChecker::setBaseUrl(const QUrl &base)
{
    QString text = base.toString();
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    m_checkUrl = QUrl(text + QLatin1StringView("api/orvalis/latest-version"), QUrl::TolerantMode);
    m_downloadPageUrl = QUrl(text + QLatin1StringView("en/#download"), QUrl::TolerantMode);
}

// Adds to the certificates from earlier calls. The list is read when a request is built, so a
// check already under way is not affected.
void UpdateChecker::addCaCertificates(const QList<QSslCertificate> &certificates)
{
    m_extraCaCertificates += certificates;
}

void UpdateChecker::checkForUpdates(bool silent)
{
    // Counted before the address is tested, so refused checks are included.
    ++m_checkCount;
    const QString current = currentVersion();
    qInfo() << "[UpdateChecker] checking url =" << m_checkUrl;
    qInfo() << "[UpdateChecker] current version =" << current << "silent =" << silent;
    // The environment can name another service, but only over https.
    if (m_checkUrl.scheme() != QLatin1StringView("https") || m_checkUrl.host().isEmpty()) {
        const QString error = tr("The update address %1 is refused: only https addresses are used.")
                                  .arg(m_checkUrl.toString());
        qWarning().noquote() << "[UpdateChecker]" << error;
        if (!silent)
            emit checkFailed(error);
        return;
    }

    QNetworkRequest request(m_checkUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Orvalis/%1").arg(current));
    request.setTransferTimeout(kTransferTimeoutMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    // setCaCertificates replaces the whole list, so the system certificates are put back in along
    // with the extra ones.
    if (!m_extraCaCertificates.isEmpty())
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + m_extraCaCertificates);
    request.setSslConfiguration(tls);

    QNetworkReply *reply = m_network->get(request);
    // A reply is a few hundred bytes: a larger one is cut off, not read.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // Tests both the bytes received and the announced total, so an oversized reply can be
        // stopped early. An unknown total is -1 and never trips the test. Exactly 65536 bytes
        // still pass.
        if (received > kMaxReplyBytes || total > kMaxReplyBytes) {
            // Has to be set before abort, which makes the reply emit finished and so runs
            // handleReply.
            reply->setProperty(kTooLargeProperty, true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, silent, current] { handleReply(reply, silent, current); });
}

void UpdateChecker::handleReply(QNetworkReply *reply, bool silent, const QString &current)
{
    // Deletion is deferred because this runs inside the reply's own finished signal. Scheduling it
    // first covers every early return below.
    reply->deleteLater();

    // Comes before the general error test, since an aborted reply also carries an error and would
    // be reported as cancelled. The bytesAvailable test covers a body that arrived without the
    // progress handler stepping in.
    if (reply->property(kTooLargeProperty).toBool() || reply->bytesAvailable() > kMaxReplyBytes) {
        const QString error = tr("The reply of the update server is larger than 64 KB.");
        qWarning().noquote() << "[UpdateChecker]" << error;
        if (!silent)
            emit checkFailed(error);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        const QString error = reply->errorString().trimmed();
        qWarning() << "[UpdateChecker] request failed =" << error;
        if (!silent)
            emit checkFailed(error.isEmpty() ? tr("Erreur reseau inconnue.") : error);
        return;
    }

    const QByteArray body = reply->readAll();
    qDebug().noquote() << "[UpdateChecker] raw response =" << QString::fromUtf8(body);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    QString invalid;
    // Valid JSON can still be an array, which is rejected here because the fields below are looked
    // up by name.
    if (parseError.error != QJsonParseError::NoError)
        invalid = parseError.errorString();
    else if (!document.isObject())
        invalid = tr("Reponse serveur invalide.");
    if (!invalid.isEmpty()) {
        qWarning() << "[UpdateChecker] invalid response =" << invalid;
        if (!silent)
            emit checkFailed(invalid);
        return;
    }
    const QJsonObject object = document.object();

    const QString changelog = trimmedString(object, QLatin1StringView("changelog"));
    const QUrl downloadUrl = downloadUrlFrom(trimmedString(object, QLatin1StringView("download_url")));

    QString latest;
    // The first key with a non-empty text wins: if latest_version is blank and version is "1.4.0",
    // the result is 1.4.0. The per-platform entries are consulted only when all four fail.
    for (const char *key : {"latest_version", "latestVersion", "version", "current_version"}) {
        latest = trimmedString(object, QLatin1StringView(key));
        if (!latest.isEmpty())
            break;
    }
    if (latest.isEmpty())
        latest = platformVersion(object, QSysInfo::productType());
    if (latest.isEmpty()) {
        qWarning() << "[UpdateChecker] missing latest_version, keys =" << object.keys();
        if (!silent)
            emit checkFailed(tr("Réponse serveur invalide : champ latest_version manquant"));
        return;
    }

    // With 1.3.8 running, a reply of "v1.4.0" is newer: the first parts are equal and then 4 > 3.
    // An equal or older server version leads to noUpdateAvailable.
    const bool newer = isNewer(latest, current);
    qInfo() << "[UpdateChecker] server version =" << latest;
    qInfo() << "[UpdateChecker] comparison result updateAvailable =" << newer;
    if (newer)
        emit updateAvailable(current, latest, downloadUrl.toString(), changelog);
    else if (!silent)
        emit noUpdateAvailable(current);
}

// Only an https address on the update service's own host is passed on;
// anything else falls back to the download page.
QUrl UpdateChecker::downloadUrlFrom(const QString &text) const
{
    QUrl url(text, QUrl::TolerantMode);
    if (text.isEmpty() || !url.isValid())
        return m_downloadPageUrl;
    // A relative address is resolved against the check address before the tests below, so
    // "/files/setup" takes on its scheme and host and can pass them.
    if (url.isRelative())
        url = m_checkUrl.resolved(url);
    if (url.scheme() != QLatin1StringView("https") || url.host().isEmpty()
        || url.host().compare(m_checkUrl.host(), Qt::CaseInsensitive) != 0)
        return m_downloadPageUrl;
    return url;
}
