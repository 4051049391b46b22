#pragma once

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

class QJsonObject;
class QNetworkAccessManager;
class QNetworkReply;

// Asks the update service for the latest version and reports by signal.
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    // Base address of the update service; ORVALIS_UPDATE_BASE_URL overrides it.
    static constexpr const char *kDefaultBaseUrl = "https://updates.orvalis.invalid/";
    static constexpr const char *kBaseUrlVariable = "ORVALIS_UPDATE_BASE_URL";

    explicit UpdateChecker(QObject *parent = nullptr);
    ~UpdateChecker() override;

    static QString currentVersion();

    // True when `latest` is a higher dotted version than `current`.
    static bool isNewer(const QString &latest, const QString &current);
    // The entry of the reply's "versions" object that suits `productType`.
    static QString platformVersion(const QJsonObject &reply, const QString &productType);

    // A base without a trailing "/" gets one.
    void setBaseUrl(const QUrl &base);
    QUrl checkUrl() const { return m_checkUrl; }
    QUrl downloadPageUrl() const { return m_downloadPageUrl; }

    // Trusted in addition to the system's certificate authorities.
    void addCaCertificates(const QList<QSslCertificate> &certificates);

    // Number of checks asked for since construction.
    int checkCount() const { return m_checkCount; }

signals:
    void updateAvailable(QString currentVersion, QString latestVersion, QString downloadUrl, QString changelog);
    void noUpdateAvailable(QString currentVersion);
    void checkFailed(QString error);

public slots:
    // A silent check reports nothing but an available update.
    void checkForUpdates(bool silent);

private:
    void handleReply(QNetworkReply *reply, bool silent, const QString &current);
    QUrl downloadUrlFrom(const QString &text) const;

    QNetworkAccessManager *m_network = nullptr;
    QUrl m_checkUrl;
    QUrl m_downloadPageUrl;
    QList<QSslCertificate> m_extraCaCertificates;
    int m_checkCount = 0;
};
