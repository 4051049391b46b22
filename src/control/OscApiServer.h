#pragma once

#include "control/OscApiSettings.h"
#include "control/OscMessage.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>

class IOscTransport;
class OscParameterRegistry;
class QWidget;

// The OSC control API: answers queries, sets and triggers the registry's
// parameters and pushes changed values to subscribers every 100 ms. Only
// this machine and the allowed peers are served.
class OscApiServer : public QObject
{
    Q_OBJECT
public:
    using RegistryProvider = std::function<void(OscParameterRegistry *)>;

    static constexpr int kMaxSubscriptionsPerPeer = 256;
    static constexpr int kMaxSubscribedPeers = 64;
    // The API description goes out in datagrams of at most this many bytes:
    // one 1500-byte Ethernet frame, over IPv4 or IPv6, without fragments.
    static constexpr int kSafeDatagramSize = 1452;
    // Parts of a long description sent per pass of the event loop, one pass
    // a millisecond, so that a client reading as they come keeps up.
    static constexpr int kPartsPerPass = 16;

    // Loads the "oscApi" settings; does not start.
    explicit OscApiServer(QObject *parent = nullptr);
    ~OscApiServer() override;

    OscApiSettings settings() const { return m_settings; }
    // Stores and saves; neither starts nor stops the server.
    void setSettings(const OscApiSettings &settings);
    void loadSettings();
    void saveSettings();

    // Binds the transport (127.0.0.1 unless LAN access is allowed) and
    // starts the poll. Does not look at `enabled`.
    bool startServer();
    void stopServer();
    bool isRunning() const;
    QString lastError() const { return m_lastError; }

    OscParameterRegistry *registry() const;
    QWidget *mainWindow() const;
    // Keeps the window and rebuilds the registry.
    void setMainWindow(QWidget *window);
    // Fills the registry on every rebuild.
    void setRegistryProvider(RegistryProvider provider);
    int rebuildCount() const { return m_rebuildCount; }

    // The registry's API description as indented JSON.
    QByteArray apiJson() const;
    // The answer to "/Orvalis/exposeParameters" carrying `json`: one message
    // with the whole text as its string when it fits a safe datagram;
    // otherwise parts with the arguments (transfer, index from 0, count,
    // text), whose texts joined in index order are `json`, cut only between
    // characters.
    static QList<OscMessage> descriptionMessages(const QByteArray &json, int transfer);

signals:
    void settingsChanged();
    void serverStateChanged(bool running);
    void errorOccurred(const QString &message);
    void registryRebuilt();

public slots:
    void rebuildRegistry();
    // One rebuild in the next event-loop pass however many requests come.
    void requestRegistryRebuild();
    void onMessageReceived(const OscMessage &message, const OscEndpoint &sender);
    void pollParameterChanges();

private:
    struct Subnet
    {
        QHostAddress address;
        int prefix = -1;
    };

    void reportError(const QString &text);
    bool peerAllowed(const QHostAddress &address);
    void refreshAllowedPeers();
    OscEndpoint replyEndpoint(const OscEndpoint &sender) const;
    void sendValue(const QString &address, const QVariant &value, const OscEndpoint &endpoint);
    void subscribe(const QString &address, const OscEndpoint &sender);
    void sendDescription(const OscEndpoint &endpoint);
    void sendPendingParts();
    void unsubscribe(const QString &address, const OscEndpoint &sender);

    QPointer<QWidget> m_mainWindow;
    QPointer<IOscTransport> m_transport;
    QPointer<OscParameterRegistry> m_registry;
    QTimer m_pollTimer;
    OscApiSettings m_settings;
    QString m_lastError;
    RegistryProvider m_provider;

    QHash<QString, QList<OscEndpoint>> m_subscriptions;
    // Subscriptions held by each peer (address and port).
    QHash<QString, int> m_subscriptionCounts;
    // The last value the poll saw of each subscribed address.
    QHash<QString, QVariant> m_lastValues;
    bool m_polledSinceRebuild = false;

    // This machine's addresses, taken when the server starts, and the
    // parsed allowed peers.
    QList<QHostAddress> m_localAddresses;
    QList<Subnet> m_allowedSubnets;
    QSet<QString> m_warnedPeers;

    bool m_rebuildPending = false;
    int m_rebuildCount = 0;

    // Descriptions still going out, at most one per endpoint, in request
    // order.
    struct PendingDescription
    {
        OscEndpoint endpoint;
        QList<OscMessage> parts;
        qsizetype next = 0;
    };
    QList<PendingDescription> m_pendingDescriptions;
    QTimer m_partTimer;
    int m_transfer = 0;
};
