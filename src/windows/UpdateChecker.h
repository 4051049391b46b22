#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;

// Asks the update service for the latest version and reports by signal.
// No service is configured in this build: a check sends nothing.
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    explicit UpdateChecker(QObject *parent = nullptr);
    ~UpdateChecker() override;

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
    QNetworkAccessManager *m_network = nullptr;
    int m_checkCount = 0;
};
