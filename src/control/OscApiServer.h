#pragma once

#include "control/OscApiSettings.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

class OscParameterRegistry;
class QWidget;

// The OSC API server: its settings and the OSC address tree, rebuilt by a
// provider. This build never listens.
class OscApiServer : public QObject
{
    Q_OBJECT
public:
    using RegistryProvider = std::function<void(OscParameterRegistry *)>;

    // Loads the "oscApi" settings; does not listen.
    explicit OscApiServer(QObject *parent = nullptr);
    ~OscApiServer() override;

    OscApiSettings settings() const { return m_settings; }
    // Keeps the settings and emits settingsChanged.
    void setSettings(const OscApiSettings &settings)
    {
        m_settings = settings;
        emit settingsChanged();
    }
    // Keeps the window and rebuilds the registry.
    void setMainWindow(QWidget *window);
    void setRegistryProvider(RegistryProvider provider);
    OscParameterRegistry *registry() const { return m_registry.get(); }
    int rebuildCount() const { return m_rebuildCount; }

    // Reports through serverError and returns false: listening is not
    // available in this build.
    bool startServer();
    bool isListening() const { return false; }
    bool isRunning() const { return false; }
    void stopServer() { emit serverStateChanged(false); }
    QString lastError() const { return m_lastError; }
    // The registry's API document as indented JSON.
    QByteArray apiJson() const;

signals:
    void registryRebuilt();
    void serverError(const QString &message);
    void settingsChanged();
    void serverStateChanged(bool running);
    void errorOccurred(const QString &message);

public slots:
    // Clears the registry and runs the provider.
    void rebuildRegistry();
    // One rebuild at the next event-loop pass, however many requests came.
    void requestRegistryRebuild()
    {
        if (!std::exchange(m_rebuildQueued, true))
            QMetaObject::invokeMethod(this, [this] { m_rebuildQueued = false; rebuildRegistry(); }, Qt::QueuedConnection);
    }

private:
    void loadSettings();

    std::unique_ptr<OscParameterRegistry> m_registry;
    RegistryProvider m_provider;
    QPointer<QWidget> m_mainWindow;
    OscApiSettings m_settings;
    int m_rebuildCount = 0;
    bool m_rebuildQueued = false;
    QString m_lastError;
};
