/*
 * Holds DMX values that named sources force onto channels and lays the winning ones over a
 * universe. Values are nested by universe, channel and source name, and the clearing methods
 * remove a level once it is empty, so a stored channel has at least one source. Names are
 * normalized before they are stored or looked up, and the winner is worked out at each query.
 * Changes are announced after the store is updated; an open batch holds back overrideChanged, but
 * not the per-channel signals.
 */
#include "light/render/DmxOutputOverride.h"

#include "base/Logging.h"
#include "light/model/DmxUniverse.h"

#include <QDebug>

#include <utility>

namespace Orvalis::Light {

namespace {

const QString &highlightSource()
{
    static const QString name = QStringLiteral("Highlight");
    return name;
}

const QString &manualSource()
{
    static const QString name = QStringLiteral("Manual DMX Override");
    return name;
}

// The variable only has to exist, so setting it to 0 turns the output on as well. It is looked up
// at each call.
bool debugDmx()
{
    return qEnvironmentVariableIsSet("ORVALIS_DEBUG_DMX");
}

} // namespace

// Created on first use. The static is a pointer, so the store itself is not destroyed with the
// other statics at program exit.
DmxOutputOverride *DmxOutputOverride::instance()
{
    static DmxOutputOverride *const store = new DmxOutputOverride;
    return store;
}

DmxOutputOverride::DmxOutputOverride()
{
    if (debugDmx())
        qCDebug(lcDmx) << "[DmxOutputOverride] created";
}

DmxOutputOverride::~DmxOutputOverride() = default;

// Blank names stand for the manual source, in queries and clears as well as in writes: clearing
// with "" removes the manual value and leaves the others. It also keeps empty names out of the
// store, which lets winner() use one for "no source".
QString DmxOutputOverride::normalizedSource(const QString &source)
{
    const QString trimmed = source.trimmed();
    return trimmed.isEmpty() ? manualSource() : trimmed;
}

bool DmxOutputOverride::isValidUniverse(int universe)
{
    return universe >= DmxUniverse::MinUniverse && universe <= DmxUniverse::MaxUniverse;
}

bool DmxOutputOverride::isValidChannel(int channel)
{
    return DmxUniverse::isValidChannel(channel);
}

// Highlight beats manual, and manual beats the rest; among those the name that sorts first wins,
// whatever the values. With "B" at 200 and "A" at 10 the result is "A". The scan finds the
// smallest name itself, so the choice does not depend on the container's order.
QString DmxOutputOverride::winner(const Sources &sources)
{
    if (sources.isEmpty())
        return {};
    if (sources.contains(highlightSource()))
        return highlightSource();
    if (sources.contains(manualSource()))
        return manualSource();
    auto it = sources.cbegin();
    QString first = it.key();
    for (++it; it != sources.cend(); ++it) {
        if (it.key() < first)
            first = it.key();
    }
    return first;
}

uint8_t DmxOutputOverride::winningValue(const Sources &sources)
{
    const QString name = winner(sources);
    return name.isEmpty() ? 0 : sources.value(name);
}

// Looks up without inserting, so queries cannot create empty levels. The pointer leads into the
// store and is good only until the next change.
const DmxOutputOverride::Sources *DmxOutputOverride::sourcesOf(int universe, int channel) const
{
    if (!isValidUniverse(universe) || !isValidChannel(channel))
        return nullptr;
    const auto u = m_overrides.constFind(universe);
    if (u == m_overrides.cend())
        return nullptr;
    const auto c = u->constFind(channel);
    return c == u->cend() ? nullptr : &*c;
}

// Each changing method calls this last. Inside a batch the change is only remembered, and
// endBatch() emits it.
void DmxOutputOverride::notifyChanged()
{
    if (m_batchDepth > 0) {
        m_changePending = true;
        return;
    }
    emit overrideChanged();
}

// Replaces the value of this source alone; the signal carries the channel's winning value, which
// may belong to another source. It is emitted even when the value stays the same.
void DmxOutputOverride::setChannel(int universe, int channel, uint8_t value, const QString &source)
{
    const QString name = normalizedSource(source);
    if (!isValidUniverse(universe)) {
        qWarning() << "[DmxOutputOverride] invalid universe ignored" << universe << "source=" << name << "at"
                   << __FILE__ << __LINE__ << "func=" << Q_FUNC_INFO;
        return;
    }
    if (!isValidChannel(channel)) {
        qWarning() << "[DmxOutputOverride] invalid channel" << channel << "source=" << name;
        return;
    }
    if (debugDmx()) {
        qCDebug(lcDmx) << "[DmxOutputOverride] set override U" << universe << "CH" << channel << "=" << int(value)
                       << "source=" << name;
    }
    // The range checks must come first, because these lookups create the universe and channel when
    // they are missing.
    Sources &sources = m_overrides[universe][channel];
    sources.insert(name, value);
    emit channelOverrideChanged(universe, channel, winningValue(sources));
    notifyChanged();
}

void DmxOutputOverride::setManualChannel(int universe, int channel, uint8_t value)
{
    setChannel(universe, channel, value, manualSource());
}

// Removes every source of the channel and reports it as cleared. Nothing is emitted if the channel
// had no override.
void DmxOutputOverride::clearChannel(int universe, int channel)
{
    if (!isValidUniverse(universe)) {
        qWarning() << "[DmxOutputOverride] invalid universe clear ignored" << universe << "at" << __FILE__ << __LINE__
                   << "func=" << Q_FUNC_INFO;
        return;
    }
    if (!isValidChannel(channel))
        return;
    const auto u = m_overrides.find(universe);
    if (u == m_overrides.end() || !u->remove(channel))
        return;
    if (u->isEmpty())
        m_overrides.erase(u);
    if (debugDmx())
        qCDebug(lcDmx) << "[DmxOutputOverride] cleared override U" << universe << "CH" << channel;
    emit channelOverrideCleared(universe, channel);
    notifyChanged();
}

// Removes one source, so the channel may pass to the next winner. This is reported as a change,
// with value 0 when no source remains.
void DmxOutputOverride::clearChannel(int universe, int channel, const QString &source)
{
    const QString name = normalizedSource(source);
    if (!isValidUniverse(universe)) {
        qWarning() << "[DmxOutputOverride] invalid universe source clear ignored" << universe << "source=" << name
                   << "at" << __FILE__ << __LINE__ << "func=" << Q_FUNC_INFO;
        return;
    }
    if (!isValidChannel(channel))
        return;
    const auto u = m_overrides.find(universe);
    if (u == m_overrides.end())
        return;
    const auto c = u->find(channel);
    if (c == u->end() || !c->remove(name))
        return;
    // The value is taken before any signal goes out, since the iterators may not outlive a slot
    // that changes the store.
    uint8_t effective = 0;
    if (c->isEmpty()) {
        u->erase(c);
        if (u->isEmpty())
            m_overrides.erase(u);
    } else {
        effective = winningValue(*c);
    }
    if (debugDmx())
        qCDebug(lcDmx) << "[DmxOutputOverride] cleared override U" << universe << "CH" << channel << "source=" << name;
    emit channelOverrideChanged(universe, channel, effective);
    notifyChanged();
}

void DmxOutputOverride::clearSource(const QString &source)
{
    const QString name = normalizedSource(source);
    if (m_overrides.isEmpty())
        return;
    // Channels are collected first and announced after the walk, because a slot that edits the
    // store during it could invalidate the iterators.
    QList<std::pair<int, int>> removed;
    for (auto u = m_overrides.begin(); u != m_overrides.end();) {
        for (auto c = u->begin(); c != u->end();) {
            if (c->remove(name))
                removed.append({u.key(), c.key()});
            // erase() returns the following element, so the walk continues correctly after a
            // removal.
            c = c->isEmpty() ? u->erase(c) : std::next(c);
        }
        u = u->isEmpty() ? m_overrides.erase(u) : std::next(u);
    }
    if (removed.isEmpty())
        return;
    for (const auto &[universe, channel] : std::as_const(removed))
        emit channelOverrideChanged(universe, channel, effectiveValue(universe, channel));
    if (debugDmx())
        qCDebug(lcDmx) << "[DmxOutputOverride] cleared source" << name << "count=" << removed.size();
    notifyChanged();
}

void DmxOutputOverride::clearUniverse(int universe)
{
    if (!isValidUniverse(universe)) {
        qWarning() << "[DmxOutputOverride] invalid universe clear ignored" << universe << "at" << __FILE__ << __LINE__
                   << "func=" << Q_FUNC_INFO;
        return;
    }
    const auto u = m_overrides.find(universe);
    if (u == m_overrides.end())
        return;
    // The channel list is copied because the iterator is dead after the erase; slots then already
    // see the universe as empty.
    const QList<int> channels = u->keys();
    m_overrides.erase(u);
    for (int channel : channels)
        emit channelOverrideCleared(universe, channel);
    if (debugDmx())
        qCDebug(lcDmx) << "[DmxOutputOverride] cleared universe" << universe;
    notifyChanged();
}

// Announces the reset through overrideChanged alone, without a signal per channel.
void DmxOutputOverride::clearAll()
{
    if (m_overrides.isEmpty())
        return;
    m_overrides = {};
    qCDebug(lcDmx) << "[DmxOutputOverride] cleared all overrides";
    notifyChanged();
}

// Batches nest: after two begins, the first endBatch() stays silent and the second emits
// overrideChanged once, however many changes were made, or not at all if there were none.
void DmxOutputOverride::beginBatch()
{
    ++m_batchDepth;
}

void DmxOutputOverride::endBatch()
{
    if (m_batchDepth <= 0)
        return;
    if (--m_batchDepth == 0 && m_changePending) {
        // Reset before emitting, so a slot that opens a batch of its own starts without a pending
        // change.
        m_changePending = false;
        emit overrideChanged();
    }
}

bool DmxOutputOverride::isEmpty() const
{
    return m_overrides.isEmpty();
}

bool DmxOutputOverride::hasChannelOverride(int universe, int channel) const
{
    return sourcesOf(universe, channel) != nullptr;
}

bool DmxOutputOverride::hasSourceOverride(int universe, int channel, const QString &source) const
{
    const Sources *sources = sourcesOf(universe, channel);
    return sources && sources->contains(normalizedSource(source));
}

// -1 means that this source holds no value here, which keeps it apart from a stored 0.
double DmxOutputOverride::sourceValue(int universe, int channel, const QString &source) const
{
    const Sources *sources = sourcesOf(universe, channel);
    if (!sources)
        return -1.0;
    const auto it = sources->constFind(normalizedSource(source));
    return it == sources->cend() ? -1.0 : double(*it);
}

// 0 can mean a forced 0 or no override; hasChannelOverride() tells them apart.
uint8_t DmxOutputOverride::effectiveValue(int universe, int channel) const
{
    const Sources *sources = sourcesOf(universe, channel);
    return sources ? winningValue(*sources) : 0;
}

QString DmxOutputOverride::effectiveSource(int universe, int channel) const
{
    const Sources *sources = sourcesOf(universe, channel);
    return sources ? winner(*sources) : QString();
}

QSet<int> DmxOutputOverride::overriddenUniverses() const
{
    QSet<int> result;
    for (auto u = m_overrides.cbegin(); u != m_overrides.cend(); ++u) {
        if (!isValidUniverse(u.key())) {
            qWarning() << "[DmxOutputOverride] invalid stored universe ignored" << u.key() << "at" << __FILE__
                       << __LINE__ << "func=" << Q_FUNC_INFO;
            continue;
        }
        result.insert(u.key());
    }
    return result;
}

QSet<int> DmxOutputOverride::overriddenChannels(int universe) const
{
    if (!isValidUniverse(universe))
        return {};
    const auto u = m_overrides.constFind(universe);
    if (u == m_overrides.cend())
        return {};
    const QList<int> channels = u->keys();
    return QSet<int>(channels.cbegin(), channels.cend());
}

// Writes only overridden channels and leaves the others as they are, so it has to run after the
// universe has received its normal values.
void DmxOutputOverride::applyTo(DmxUniverse &universe) const
{
    const auto u = m_overrides.constFind(universe.universe());
    if (u == m_overrides.cend())
        return;
    for (auto c = u->cbegin(); c != u->cend(); ++c)
        universe.setChannel(c.key(), winningValue(*c));
}

} // namespace Orvalis::Light
