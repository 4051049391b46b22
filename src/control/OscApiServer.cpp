/*
 * Answers OSC messages that read, write and describe registered parameters, and pushes changed
 * values to subscribers. An incoming message passes the peer check, then is either a fixed command
 * or a parameter's own address; the registry does the reading and writing, the transport the
 * sending. A 100 ms poll compares subscribed values with those last sent, and a second timer paces
 * descriptions too large for one datagram. Rebuilding the registry clears the remembered values,
 * so subscribers then get everything again. Settings live in QSettings, and the listening ones
 * take effect when startServer runs.
 */
#include "control/OscApiServer.h"

#include "control/OscCodec.h"
#include "control/OscParameterRegistry.h"
#include "control/OscUdpTransport.h"

#include <QDebug>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QSettings>
#include <QWidget>

#include <algorithm>

namespace {

// Shared by loadSettings and saveSettings; a new name would leave values stored under the old one
// unread.
const QString kGroup = QStringLiteral("oscApi");

// An IPv4 address seen through an IPv6 socket compares as IPv4.
QHostAddress plain(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : address;
}

QString peerKey(const OscEndpoint &endpoint)
{
    return plain(endpoint.address).toString() + QLatin1Char(':') + QString::number(endpoint.port);
}

// Compares the address as delivered, without the IPv4 folding that peerKey applies.
bool sameEndpoint(const OscEndpoint &a, const OscEndpoint &b)
{
    return a.port == b.port && a.address == b.address;
}

// Folds the arguments from index first onwards into one value: none gives an invalid QVariant, one
// gives its bare value, several give a list. For a set message with name, 1, 2, 3 and first = 1,
// the result is the list 1, 2, 3.
QVariant argumentsToVariant(const QList<OscArgument> &arguments, qsizetype first)
{
    const qsizetype count = arguments.size() - first;
    if (count <= 0)
        return {};
    if (count == 1)
        return arguments.at(first).value;
    QVariantList values;
    values.reserve(count);
    for (qsizetype i = first; i < arguments.size(); ++i)
        values.append(arguments.at(i).value);
    return values;
}

// The way back from a value to arguments. Lists are flattened by recursion, so [1, [2, 3]] yields
// three arguments in order and an empty list yields none.
void appendArguments(const QVariant &value, QList<OscArgument> &out)
{
    using T = OscArgumentType;
    switch (value.typeId()) {
    // An invalid value still becomes one argument, Nil, so the receiver can tell it from an empty
    // list.
    case QMetaType::UnknownType:
        out.append({T::Nil, QVariant()});
        return;
    case QMetaType::QVariantList:
        for (const QVariant &element : value.toList())
            appendArguments(element, out);
        return;
    case QMetaType::QStringList:
        for (const QString &text : value.toStringList())
            out.append({T::String, text});
        return;
    // Doubles are narrowed to 32 bits, so a receiver may see a value slightly off the one the
    // registry holds.
    case QMetaType::Double:
        out.append({T::Float32, QVariant::fromValue(value.toFloat())});
        return;
    case QMetaType::Float: // as received: stays a number
        out.append({T::Float32, value});
        return;
    case QMetaType::QByteArray:
        out.append({T::Blob, value});
        return;
    case QMetaType::Bool:
        out.append({T::Bool, value.toBool()});
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        out.append({T::Int32, value.toInt()});
        return;
    // Other types travel as whatever text QVariant makes of them, which is empty when there is no
    // conversion.
    default:
        out.append({T::String, value.toString()});
        return;
    }
}

} // namespace

// Wires the parts together and loads the settings, but opens no socket; that waits for
// startServer. The transport and registry are children of this object.
OscApiServer::OscApiServer(QObject *parent)
    : QObject(parent)
{
    m_transport = new OscUdpTransport(this);
    m_registry = new OscParameterRegistry(this);
    connect(m_transport, &IOscTransport::messageReceived, this, &OscApiServer::onMessageReceived,
            Qt::UniqueConnection);
    connect(m_transport, &IOscTransport::transportError, this, &OscApiServer::reportError);
    m_registry->setProvider([this]() {
        // A copy: the provider may replace itself while it runs.
        if (const RegistryProvider provider = m_provider)
            provider(m_registry.data());
    });
    // With the remembered values gone, the next poll treats each subscribed address it finds as
    // changed and sends it. The cleared flag keeps subscribe from recording a baseline before that
    // poll, which would swallow the first value.
    connect(m_registry, &OscParameterRegistry::registryChanged, this, [this]() {
        m_lastValues.clear();
        m_polledSinceRebuild = false;
        emit registryRebuilt();
    });
    m_pollTimer.setInterval(100);
    connect(&m_pollTimer, &QTimer::timeout, this, &OscApiServer::pollParameterChanges, Qt::UniqueConnection);
    // Runs only while description parts are waiting; sendPendingParts starts and stops it.
    m_partTimer.setInterval(1);
    m_partTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_partTimer, &QTimer::timeout, this, &OscApiServer::sendPendingParts);
    loadSettings();
}

OscApiServer::~OscApiServer() = default;

OscParameterRegistry *OscApiServer::registry() const
{
    return m_registry.data();
}

QWidget *OscApiServer::mainWindow() const
{
    return m_mainWindow.data();
}

void OscApiServer::reportError(const QString &text)
{
    m_lastError = text;
    emit errorOccurred(text);
}

// Stores and saves at once. The peer list and reply address apply from the next message, but a
// running transport keeps its bound address and port until startServer is called again.
void OscApiServer::setSettings(const OscApiSettings &settings)
{
    m_settings = settings;
    refreshAllowedPeers();
    saveSettings();
    emit settingsChanged();
}

// Keys not yet stored fall back to a default-constructed OscApiSettings. Emits no settingsChanged
// and writes nothing back.
void OscApiServer::loadSettings()
{
    const OscApiSettings defaults;
    QSettings settings;
    settings.beginGroup(kGroup);
    m_settings.enabled = settings.value(QStringLiteral("enabled"), defaults.enabled).toBool();
    m_settings.allowLan = settings.value(QStringLiteral("allowLan"), defaults.allowLan).toBool();
    m_settings.listenAddress = settings.value(QStringLiteral("listenAddress"), defaults.listenAddress).toString();
    m_settings.listenPort = quint16(settings.value(QStringLiteral("listenPort"), defaults.listenPort).toUInt());
    m_settings.responseAddress = settings.value(QStringLiteral("responseAddress"), defaults.responseAddress).toString();
    m_settings.responsePort = quint16(settings.value(QStringLiteral("responsePort"), defaults.responsePort).toUInt());
    m_settings.allowedPeers = settings.value(QStringLiteral("allowedPeers")).toStringList();
    settings.endGroup();
    refreshAllowedPeers();
}

void OscApiServer::saveSettings()
{
    QSettings settings;
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("enabled"), m_settings.enabled);
    settings.setValue(QStringLiteral("allowLan"), m_settings.allowLan);
    settings.setValue(QStringLiteral("listenAddress"), m_settings.listenAddress);
    settings.setValue(QStringLiteral("listenPort"), uint(m_settings.listenPort));
    settings.setValue(QStringLiteral("responseAddress"), m_settings.responseAddress);
    settings.setValue(QStringLiteral("responsePort"), uint(m_settings.responsePort));
    settings.setValue(QStringLiteral("allowedPeers"), m_settings.allowedPeers);
    settings.endGroup();
}

void OscApiServer::refreshAllowedPeers()
{
    m_allowedSubnets.clear();
    m_warnedPeers.clear();
    for (const QString &entry : std::as_const(m_settings.allowedPeers)) {
        const QString text = entry.trimmed();
        if (text.isEmpty())
            continue;
        Subnet subnet;
        if (text.contains(QLatin1Char('/'))) {
            // On malformed text parseSubnet returns a null address and prefix -1, which the check
            // below catches.
            const std::pair<QHostAddress, int> parsed = QHostAddress::parseSubnet(text);
            subnet = {plain(parsed.first), parsed.second};
        } else {
            subnet.address = plain(QHostAddress(text));
            subnet.prefix = subnet.address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128;
        }
        if (subnet.address.isNull() || subnet.prefix < 0) {
            qWarning().noquote() << "[OSC] ignoring allowed peer" << text << "- not an address or subnet";
            continue;
        }
        m_allowedSubnets.append(subnet);
    }
}

// Admits loopback, this machine's own addresses, then the configured subnets, in that order. An
// empty list therefore admits this machine alone.
bool OscApiServer::peerAllowed(const QHostAddress &address)
{
    const QHostAddress peer = plain(address);
    if (peer == QHostAddress(QHostAddress::LocalHost) || peer == QHostAddress(QHostAddress::LocalHostIPv6))
        return true;
    // Kept between messages so that the interfaces aren't queried for each datagram; startServer
    // refreshes the list.
    if (m_localAddresses.isEmpty())
        m_localAddresses = QNetworkInterface::allAddresses();
    for (const QHostAddress &local : std::as_const(m_localAddresses)) {
        if (plain(local) == peer)
            return true;
    }
    for (const Subnet &subnet : std::as_const(m_allowedSubnets)) {
        if (peer.isInSubnet(subnet.address, subnet.prefix))
            return true;
    }
    const QString key = peer.toString();
    // Logged once per address, so a peer that keeps sending can't flood the log.
    if (!m_warnedPeers.contains(key)) {
        m_warnedPeers.insert(key);
        qWarning().noquote() << "[OSC] ignoring messages from" << key << "- not an allowed peer";
    }
    return false;
}

// With allowLan off, binds to loopback whatever listenAddress says. The enabled setting isn't
// consulted here, so that decision is the caller's.
bool OscApiServer::startServer()
{
    QHostAddress bindAddress(QHostAddress::LocalHost);
    if (m_settings.allowLan) {
        bindAddress = QHostAddress(m_settings.listenAddress.trimmed());
        // A null address would bind every interface.
        if (bindAddress.isNull()) {
            if (m_transport)
                m_transport->stop();
            reportError(tr("Listen address \"%1\" is not a host address").arg(m_settings.listenAddress));
            qWarning().noquote() << "[OSC] server not started:" << m_lastError;
            emit serverStateChanged(false);
            return false;
        }
    }
    if (!m_transport)
        return false;
    m_localAddresses = QNetworkInterface::allAddresses();
    if (!m_transport->start(bindAddress, m_settings.listenPort)) {
        m_lastError = m_transport->lastError();
        emit errorOccurred(m_lastError);
        qWarning().noquote() << "[OSC] server not started:" << m_lastError;
        emit serverStateChanged(false);
        return false;
    }
    m_pollTimer.start();
    emit serverStateChanged(true);
    return true;
}

// Drops description parts still waiting, but keeps the subscriptions and their last values, so the
// same subscribers are served again after a restart.
void OscApiServer::stopServer()
{
    if (m_transport)
        m_transport->stop();
    m_pollTimer.stop();
    m_pendingDescriptions.clear();
    m_partTimer.stop();
    emit serverStateChanged(false);
}

bool OscApiServer::isRunning() const
{
    return m_transport && m_transport->isRunning();
}

QByteArray OscApiServer::apiJson() const
{
    const QJsonObject description = m_registry ? m_registry->apiDescription() : QJsonObject();
    return QJsonDocument(description).toJson(QJsonDocument::Indented);
}

// Returns one message with the bare JSON when it fits a datagram, otherwise numbered parts
// carrying transfer, index, count and text. A receiver joins the texts of one transfer by index,
// from 0 to count - 1.
QList<OscMessage> OscApiServer::descriptionMessages(const QByteArray &json, int transfer)
{
    using T = OscArgumentType;
    const QString address = QStringLiteral("/Orvalis/exposeParameters");
    OscMessage whole{address, {{T::String, QString::fromUtf8(json)}}};
    if (OscCodec::encodeMessage(whole).size() <= kSafeDatagramSize)
        return {whole};
    // What a part leaves for its text: the address, the tags and the three
    // numbers take their room, the text its closing NUL and padding.
    const OscMessage empty{address, {{T::Int32, 0}, {T::Int32, 0}, {T::Int32, 0}, {T::String, QString()}}};
    // An empty OSC string takes 4 bytes, its NUL and three of padding. Taking them off leaves 28
    // for the address, 8 for the tags and 12 for the numbers: 48.
    const qsizetype header = OscCodec::encodeMessage(empty).size() - 4;
    // OSC strings fill multiples of 4 including the closing NUL, so the space is rounded down and
    // one byte kept back. Were the limit 1000, 952 bytes would remain and the text could have 951.
    const qsizetype room = ((kSafeDatagramSize - header) & ~qsizetype(3)) - 1;
    QList<QByteArray> texts;
    for (qsizetype start = 0; start < json.size();) {
        qsizetype end = std::min(json.size(), start + room);
        // Never inside a UTF-8 sequence: each part is text of its own.
        while (end < json.size() && end > start && (uchar(json.at(end)) & 0xC0) == 0x80)
            --end;
        // Backing up found no character boundary after start. Cutting at full size keeps the loop
        // moving; an empty part would repeat forever.
        if (end == start)
            end = std::min(json.size(), start + room);
        texts.append(json.mid(start, end - start));
        start = end;
    }
    QList<OscMessage> parts;
    parts.reserve(texts.size());
    const int count = int(texts.size());
    for (int i = 0; i < count; ++i)
        parts.append(OscMessage{address,
                                {{T::Int32, transfer}, {T::Int32, i}, {T::Int32, count},
                                 {T::String, QString::fromUtf8(texts.at(i))}}});
    return parts;
}

void OscApiServer::sendDescription(const OscEndpoint &endpoint)
{
    if (!m_transport || endpoint.address.isNull() || endpoint.port == 0)
        return;
    // The number is only tentative here: a single message doesn't carry it, so m_transfer advances
    // just when the description is split.
    QList<OscMessage> parts = descriptionMessages(apiJson(), m_transfer + 1);
    if (parts.size() == 1) {
        m_transport->send(parts.first(), endpoint);
        return;
    }
    ++m_transfer;
    // A new request replaces what still goes out to the same endpoint.
    m_pendingDescriptions.removeIf(
        [&endpoint](const PendingDescription &d) { return sameEndpoint(d.endpoint, endpoint); });
    m_pendingDescriptions.append({endpoint, std::move(parts), 0});
    // The first batch goes out at once; the timer sends the rest.
    sendPendingParts();
}

// Sends at most kPartsPerPass parts, then leaves the rest to the timer, so a large description
// doesn't go out in one burst. Transfers are served one after another, oldest first.
void OscApiServer::sendPendingParts()
{
    for (int budget = kPartsPerPass; budget > 0 && !m_pendingDescriptions.isEmpty(); --budget) {
        PendingDescription &front = m_pendingDescriptions.first();
        // Endpoint and part are copied because removeFirst below ends the life of front before the
        // send. With three parts, next reaches 3 as the last one is taken and the entry goes.
        const OscEndpoint to = front.endpoint;
        const OscMessage part = front.parts.at(front.next);
        if (++front.next == front.parts.size())
            m_pendingDescriptions.removeFirst();
        // The transport reports a failed send; the rest would not make a
        // whole document.
        if (!m_transport || !m_transport->send(part, to))
            m_pendingDescriptions.removeIf(
                [&to](const PendingDescription &d) { return sameEndpoint(d.endpoint, to); });
    }
    if (m_pendingDescriptions.isEmpty())
        m_partTimer.stop();
    else if (!m_partTimer.isActive())
        m_partTimer.start();
}

void OscApiServer::setMainWindow(QWidget *window)
{
    if (window == m_mainWindow)
        return;
    m_mainWindow = window;
    rebuildRegistry();
}

// Takes effect at the next rebuild; it doesn't trigger one.
void OscApiServer::setRegistryProvider(RegistryProvider provider)
{
    m_provider = std::move(provider);
}

void OscApiServer::rebuildRegistry()
{
    // A direct rebuild serves the requests waiting for the next pass.
    m_rebuildPending = false;
    ++m_rebuildCount;
    if (m_registry)
        m_registry->rebuild();
}

// Merges bursts: ten requests before the event loop runs again cause one rebuild. Being queued, it
// also never rebuilds inside the caller.
void OscApiServer::requestRegistryRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            if (m_rebuildPending)
                rebuildRegistry();
        },
        Qt::QueuedConnection);
}

// The configured address wins only if it parses and its port isn't 0; otherwise replies go back to
// the sender. Subscription updates don't pass through here and go to the endpoint that subscribed.
OscEndpoint OscApiServer::replyEndpoint(const OscEndpoint &sender) const
{
    if (!m_settings.responseAddress.trimmed().isEmpty() && m_settings.responsePort != 0) {
        const QHostAddress address(m_settings.responseAddress.trimmed());
        if (!address.isNull())
            return {address, m_settings.responsePort};
    }
    return sender;
}

// The message bears the parameter's own address, so a reply to a get looks the same as a
// subscription update.
void OscApiServer::sendValue(const QString &address, const QVariant &value, const OscEndpoint &endpoint)
{
    if (endpoint.address.isNull() || endpoint.port == 0 || !m_transport)
        return;
    OscMessage message{address, {}};
    appendArguments(value, message.arguments);
    m_transport->send(message, endpoint);
}

// Fixed commands are matched before registered addresses, so a parameter registered under a
// command's address can't be reached directly. Unknown addresses are ignored without a reply.
void OscApiServer::onMessageReceived(const OscMessage &message, const OscEndpoint &sender)
{
    if (!m_registry || !peerAllowed(sender.address))
        return;
    const QString &address = message.address;
    const QList<OscArgument> &arguments = message.arguments;
    if (address == QLatin1String("/Orvalis/ping")) {
        const OscEndpoint to = replyEndpoint(sender);
        if (m_transport && !to.address.isNull() && to.port != 0)
            m_transport->send(OscMessage{QStringLiteral("/Orvalis/pong"), {}}, to);
    } else if (address == QLatin1String("/Orvalis/exposeParameters")) {
        sendDescription(replyEndpoint(sender));
    } else if (address == QLatin1String("/Orvalis/get")) {
        if (arguments.isEmpty())
            return;
        const QString parameter = arguments.first().value.toString();
        sendValue(parameter, m_registry->value(parameter), replyEndpoint(sender));
    } else if (address == QLatin1String("/Orvalis/set")) {
        if (arguments.size() < 2)
            return;
        const QString parameter = arguments.first().value.toString();
        // The reply carries the value read back, not the one received. The registry pointer is
        // tested again because setting a value may run code that removes it.
        if (m_registry->setValue(parameter, argumentsToVariant(arguments, 1)) && m_registry)
            sendValue(parameter, m_registry->value(parameter), replyEndpoint(sender));
    } else if (address == QLatin1String("/Orvalis/subscribe")) {
        if (!arguments.isEmpty())
            subscribe(arguments.first().value.toString(), sender);
    } else if (address == QLatin1String("/Orvalis/unsubscribe")) {
        if (!arguments.isEmpty())
            unsubscribe(arguments.first().value.toString(), sender);
    } else if (m_registry->contains(address)) {
        // Arguments mean a write, which unlike the set command gets no reply. Without arguments a
        // trigger fires and other parameters answer with their value.
        if (!arguments.isEmpty()) {
            m_registry->setValue(address, argumentsToVariant(arguments, 0));
        } else if (m_registry->descriptor(address).access.trimmed().toLower() == QLatin1String("trigger")) {
            m_registry->setValue(address, true);
        } else {
            sendValue(address, m_registry->value(address), replyEndpoint(sender));
        }
    }
}

// Accepts addresses the registry doesn't hold yet; polling skips them until they appear. Repeating
// a subscription changes nothing.
void OscApiServer::subscribe(const QString &address, const OscEndpoint &sender)
{
    const QString key = address.trimmed();
    if (key.isEmpty() || sender.address.isNull() || sender.port == 0)
        return;
    const auto existing = m_subscriptions.constFind(key);
    if (existing != m_subscriptions.constEnd()
        && std::any_of(existing->cbegin(), existing->cend(),
                       [&sender](const OscEndpoint &e) { return sameEndpoint(e, sender); }))
        return;
    const QString peer = peerKey(sender);
    const int held = m_subscriptionCounts.value(peer);
    // Only a peer holding nothing yet is measured against this limit; known peers may add more up
    // to their own.
    if (held == 0 && m_subscriptionCounts.size() >= kMaxSubscribedPeers) {
        // The prefixes keep these entries apart from the bare addresses peerAllowed puts in the
        // same set, so each kind of refusal is logged once.
        if (!m_warnedPeers.contains(QLatin1String("peers ") + peer)) {
            m_warnedPeers.insert(QLatin1String("peers ") + peer);
            qWarning().noquote() << "[OSC] subscription refused for" << peer << "-" << kMaxSubscribedPeers
                                 << "peers subscribe already";
        }
        return;
    }
    if (held >= kMaxSubscriptionsPerPeer) {
        if (!m_warnedPeers.contains(QLatin1String("count ") + peer)) {
            m_warnedPeers.insert(QLatin1String("count ") + peer);
            qWarning().noquote() << "[OSC] subscription refused for" << peer << "- it holds"
                                 << kMaxSubscriptionsPerPeer << "subscriptions already";
        }
        return;
    }
    // Must be settled before the append, which may insert the key and invalidate the iterator.
    const bool newKey = existing == m_subscriptions.constEnd();
    m_subscriptions[key].append(sender);
    m_subscriptionCounts[peer] = held + 1;
    // The value the last poll would have seen: a subscriber hears of the
    // next change, or gets everything after a rebuild.
    if (newKey && m_polledSinceRebuild && m_registry && !m_lastValues.contains(key)
        && OscParameterRegistry::normalizeAddress(key) == key && m_registry->contains(key))
        m_lastValues.insert(key, m_registry->value(key));
}

void OscApiServer::unsubscribe(const QString &address, const OscEndpoint &sender)
{
    const QString key = address.trimmed();
    const auto it = m_subscriptions.find(key);
    if (it == m_subscriptions.end())
        return;
    const qsizetype removed =
        it->removeIf([&sender](const OscEndpoint &e) { return sameEndpoint(e, sender); });
    if (removed > 0) {
        const QString peer = peerKey(sender);
        const int left = m_subscriptionCounts.value(peer) - int(removed);
        // Zero counts are removed because subscribe takes the size of this map as the number of
        // subscribed peers.
        if (left > 0)
            m_subscriptionCounts.insert(peer, left);
        else
            m_subscriptionCounts.remove(peer);
    }
    // The remembered value goes with the last subscriber, so a later one starts from a fresh value
    // instead of a stale one.
    if (it->isEmpty()) {
        m_subscriptions.erase(it);
        m_lastValues.remove(key);
    }
}

void OscApiServer::pollParameterChanges()
{
    if (!m_registry)
        return;
    // Set even without subscriptions: subscribe then knows that a poll has passed and records the
    // current value as the baseline.
    m_polledSinceRebuild = true;
    if (m_subscriptions.isEmpty())
        return;
    // Only subscribed addresses are read, in address order; a subscription
    // matches only the registered address written exactly.
    QStringList keys = m_subscriptions.keys();
    std::sort(keys.begin(), keys.end());
    for (const QString &key : std::as_const(keys)) {
        if (!m_registry || OscParameterRegistry::normalizeAddress(key) != key || !m_registry->contains(key))
            continue;
        const QVariant value = m_registry->value(key);
        // An address with no remembered value counts as changed and is sent.
        const auto last = m_lastValues.constFind(key);
        if (last != m_lastValues.constEnd() && *last == value)
            continue;
        m_lastValues.insert(key, value);
        // A copy, so the loop holds even if sending leads to a change in the subscriptions.
        const QList<OscEndpoint> endpoints = m_subscriptions.value(key);
        for (const OscEndpoint &endpoint : endpoints)
            sendValue(key, value, endpoint);
    }
}
