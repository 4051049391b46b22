#include "control/OscApiServer.h"

#include "control/OscParameterRegistry.h"

#include <QDebug>
#include <QJsonDocument>
#include <QSettings>
#include <QWidget>

OscApiServer::OscApiServer(QObject *parent)
    : QObject(parent)
    , m_registry(std::make_unique<OscParameterRegistry>())
{
    loadSettings();
}

OscApiServer::~OscApiServer() = default;

void OscApiServer::loadSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("oscApi"));
    m_settings.enabled = settings.value(QStringLiteral("enabled"), m_settings.enabled).toBool();
    if (settings.contains(QStringLiteral("port"))) {
        bool ok = false;
        const int port = settings.value(QStringLiteral("port")).toInt(&ok);
        if (ok && port > 0 && port <= 65535)
            m_settings.port = port;
        else
            qWarning().noquote() << "[OSC] ignoring invalid port setting"
                                 << settings.value(QStringLiteral("port")).toString() << "- using" << m_settings.port;
    }
    settings.endGroup();
}

void OscApiServer::setMainWindow(QWidget *window)
{
    m_mainWindow = window;
    rebuildRegistry();
}

void OscApiServer::setRegistryProvider(RegistryProvider provider)
{
    m_provider = std::move(provider);
}

void OscApiServer::rebuildRegistry()
{
    m_registry->clear();
    // A copy: the provider may replace itself while it runs.
    if (const RegistryProvider provider = m_provider)
        provider(m_registry.get());
    ++m_rebuildCount;
    emit registryRebuilt();
}

bool OscApiServer::startServer()
{
    const QString message = QStringLiteral("[OSC] server not started: listening is not available in this build");
    qWarning().noquote() << message;
    emit serverError(message);
    m_lastError = message;
    emit errorOccurred(message);
    emit serverStateChanged(false);
    return false;
}

QByteArray OscApiServer::apiJson() const
{
    return QJsonDocument(m_registry->apiDescription()).toJson(QJsonDocument::Indented);
}
