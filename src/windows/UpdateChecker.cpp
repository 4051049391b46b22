#include "windows/UpdateChecker.h"

#include "core/Logging.h"

#include <QNetworkAccessManager>

UpdateChecker::UpdateChecker(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::checkForUpdates(bool silent)
{
    ++m_checkCount;
    qCDebug(lcUi) << "[Update] check skipped: no update service configured" << "silent:" << silent;
    if (!silent)
        emit checkFailed(tr("No update service is configured."));
}
