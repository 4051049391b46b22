/*
 * Puts DMX frames out through the interfaces that the routes name for each universe. sendAllFrames
 * picks the universes that changed, failed last time or are due for a refresh and hands each to
 * sendFrame, which checks and clamps it and passes it to sendUniverse, the one place where a back
 * end is opened and sent to. Blackout, tests and priming call sendUniverse directly and so skip
 * the change filter. The stored frames, output times and set of unsent universes are written along
 * this path and steer the next call. While an activation is in progress nothing is sent.
 */
#include "light/output/DmxInterfaceManager.h"

#include "base/Logging.h"
#include "light/output/DmxInterface.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/DmxManagerLog.h"
#include "light/render/LightClock.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <optional>

using Orvalis::Light::DmxFrame;
using Orvalis::Light::DmxUniverse;

namespace {

constexpr int MinUniverse = DmxUniverse::MinUniverse;
constexpr int MaxUniverse = DmxUniverse::MaxUniverse;

// One shared block of zeros stands for silence. Being static it outlives each call, so storedData
// can return it by reference for a universe that has no stored frame.
const QByteArray &zeroChannels()
{
    static const QByteArray zeros(DmxFrame::ChannelCount, '\0');
    return zeros;
}

// Timing of the previous sendAllFrames call, for its trace line.
QElapsedTimer s_sendClock;
// File-wide rather than per manager, so two managers would share one delta. On the first call the
// clock has just started and the delta is about 0.
qint64 s_previousSendMs = 0;

// True for an empty text or one made of blanks only; allocates nothing.
bool isBlank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

DmxFrame makeFrame(int universe, const QByteArray &data, quint64 sequence)
{
    DmxFrame frame;
    frame.universe = universe;
    frame.data = data;
    frame.sequence = sequence;
    return frame;
}

} // namespace

// The pointer is kept and used at each outputClockMs call, so the clock must stay valid while it
// is set. Null goes back to the system clock.
void DmxInterfaceManager::setClock(Orvalis::Light::LightClock *clock)
{
    m_clock = clock;
}

qint64 DmxInterfaceManager::outputClockMs() const
{
    return (m_clock ? m_clock : Orvalis::Light::LightClock::system())->nowMs();
}

// Tells whether a sendAllFrames call is worthwhile even if no frame changed: a failed universe
// waits for its retry, or an output time has reached the refresh age. The two tests mirror the due
// lambda in sendAllFrames, so they have to change together. An age equal to RefreshAgeMs counts as
// due, and with nothing sent and nothing failed the answer is false.
bool DmxInterfaceManager::outputDue() const
{
    if (!m_unsentUniverses.isEmpty())
        return true;
    const qint64 now = outputClockMs();
    return std::any_of(m_lastOutputMs.cbegin(), m_lastOutputMs.cend(),
                       [now](qint64 at) { return now - at >= RefreshAgeMs; });
}

// Sends what differs from the stored frames, plus retries and refreshes, then silences universes
// that are stored but no longer in the hash. The hash must therefore hold the whole picture: an
// empty one clears each stored universe that is not silent yet. Returns how many sends reached at
// least one interface.
int DmxInterfaceManager::sendAllFrames(const QHash<int, DmxFrame> &frames)
{
    if (m_activationInProgress) {
        qCDebug(lcDmx) << "[DmxInterfaceManager] sendAllFrames skipped: activation in progress";
        return 0;
    }
    if (!s_sendClock.isValid())
        s_sendClock.start();
    const qint64 now = s_sendClock.elapsed();
    const qint64 delta = now - s_previousSendMs;
    s_previousSendMs = now;

    // What the change filter compares against: the stored frame of the
    // universe the entry goes out as, or silence.
    const auto storedData = [this](int universe) -> const QByteArray & {
        // Both outcomes are lvalues of the same type, so no bytes are copied. The reference has to
        // be used before the next send, which may replace the stored frame.
        const auto it = m_lastFrames.constFind(universe);
        return it != m_lastFrames.cend() ? it->data : zeroChannels();
    };
    // A number above the range maps to the last universe, as in sendFrame, so that the comparison
    // meets the frame actually stored: MaxUniverse + 3 is compared with the stored frame of
    // MaxUniverse.
    const auto target = [](int key, const DmxFrame &frame) {
        return frame.universe > MaxUniverse ? MaxUniverse : (frame.universe >= MinUniverse ? frame.universe : key);
    };
    // A universe whose last send failed, or that has not gone out for the
    // refresh age, is sent whether it changed or not.
    const qint64 clockNow = outputClockMs();
    const auto due = [this, clockNow](int universe) {
        if (m_unsentUniverses.contains(universe))
            return true;
        // A universe without an output time has not got through yet or has lost its routes; age
        // alone does not make it due.
        const auto at = m_lastOutputMs.constFind(universe);
        return at != m_lastOutputMs.cend() && clockNow - *at >= RefreshAgeMs;
    };

    // Both values are taken before the first send, because sending rewrites the stored frames that
    // the count compares with. The highest sequence is also what the zero frames further down
    // carry; it is 0 for an empty hash.
    quint64 maxSequence = 0;
    int changed = 0;
    for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
        maxSequence = std::max(maxSequence, it->sequence);
        if (it->data != storedData(target(it.key(), it.value())))
            ++changed;
    }

    if (qEnvironmentVariableIsSet("ORVALIS_DEBUG_DMX_TIMING")) {
        qCDebug(lcDmx) << "[DmxTiming]"
                       << "elapsedMs=" << now << "deltaMs=" << delta << "universesCount=" << frames.size()
                       << "changedUniverses=" << changed << "sequence=" << maxSequence;
    }
    // Leaves before any cache is touched, so once the variable is unset the pending changes still
    // show up as changes.
    if (qEnvironmentVariableIsSet("ORVALIS_LIGHT_DISABLE_DMX_SEND"))
        return 0;

    qCDebug(lcDmx).noquote()
        << QStringLiteral("[DMX Pipeline] sendAllFrames frames=%1 changedUniverses=%2").arg(frames.size()).arg(changed);

    int sent = 0;
    for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
        // Silence for a universe that has not gone out yet equals zeroChannels and has no output
        // time, so unless a failure is noted nothing is sent until a channel rises.
        const int universe = target(it.key(), it.value());
        if (it->data != storedData(universe) || due(universe))
            sent += sendFrame(it.value()) ? 1 : 0;
    }

    // Universes no longer rendered get one zero frame. A frame above the
    // range went out as the last universe, which therefore counts as
    // rendered.
    const bool clampedFrame = std::any_of(frames.cbegin(), frames.cend(),
                                          [](const DmxFrame &frame) { return frame.universe > MaxUniverse; });
    // keys() gives a separate list, which is needed because sendFrame inserts into m_lastFrames
    // while the loop runs.
    const QList<int> stored = m_lastFrames.keys();
    for (int universe : stored) {
        if (frames.contains(universe) || (universe == MaxUniverse && clampedFrame))
            continue;
        if (storedData(universe) == zeroChannels()) {
            // Cleared already: its silence is refreshed like any frame.
            if (due(universe))
                sent += sendFrame(makeFrame(universe, zeroChannels(), maxSequence)) ? 1 : 0;
            continue;
        }
        // Say universe 3 was stored with channel 1 at 255 and is gone from the hash: zeros are
        // sent and stored, so the next call finds silence and takes the branch above. If the send
        // fails, the zeros are stored all the same and the entry in m_unsentUniverses brings the
        // retry.
        qCDebug(lcDmx) << "[DmxInterfaceManager] clearing stale universe" << universe << "sequence=" << maxSequence;
        sent += sendFrame(makeFrame(universe, zeroChannels(), maxSequence)) ? 1 : 0;
    }
    return sent;
}

// Checks one frame, sends it and then stores it with its sequence number, which sendUniverse is
// not given. A universe above the range is accepted and goes out as the last one; one below it, or
// a frame with the wrong number of channels, is refused. The result tells whether a route took the
// values, not whether the frame was stored.
bool DmxInterfaceManager::sendFrame(const DmxFrame &frame)
{
    if (frame.universe < MinUniverse || frame.data.size() != DmxFrame::ChannelCount) {
        qWarning() << "[DmxInterfaceManager] refused invalid DMX frame" << frame.universe << frame.data.size();
        return false;
    }
    const int universe = std::min(frame.universe, MaxUniverse);
    const auto stored = m_lastFrames.constFind(universe);
    // A copy, not a reference: sendUniverse may replace this stored frame before the comparison
    // below.
    const QByteArray previous = stored != m_lastFrames.cend() ? stored->data : zeroChannels();

    const bool sent = sendUniverse(universe, frame.toUniverse());

    // Until a first send has succeeded nothing is stored, so a frame with a channel up keeps
    // counting as changed against silence. After that even a failed frame is stored, and the retry
    // comes from m_unsentUniverses instead.
    if (!m_lastSentUniverses.contains(universe))
        return sent;
    if (frame.data == previous && m_lastFrames.contains(universe))
        return sent;

    const DmxFrame entry = makeFrame(universe, frame.data, frame.sequence);
    m_lastFrames.insert(universe, entry);
    const QList<DmxUniverseRoute> rows = routesForUniverse(universe);
    for (const DmxUniverseRoute &row : rows) {
        if (!isBlank(row.interfaceId))
            m_lastFramesByInterface.insert(row.interfaceId, entry);
    }
    return sent;
}

// Sends one universe to each usable route, changed or not, and returns true if at least one
// interface took it. Routes succeed and fail independently: with two routes of which one fails,
// the result is true, the caches are updated and the universe is still marked unsent, so the next
// sendAllFrames that holds it sends to both again.
bool DmxInterfaceManager::sendUniverse(int universe, const DmxUniverse &values)
{
    if (m_activationInProgress) {
        qCDebug(lcDmx) << "[DmxInterfaceManager] sendUniverse skipped: activation in progress"
                       << "universe=" << universe;
        return false;
    }
    if (universe < MinUniverse || universe > MaxUniverse) {
        qWarning() << "[DmxInterfaceManager] refused invalid universe" << universe << "caller="
                   << "void DmxInterfaceManager::sendUniverse(int, const Orvalis::Light::DmxUniverse&)";
        return false;
    }

    // The rows are copies, so the route lock is not held while back ends open and send or while
    // connected slots run.
    const QList<DmxUniverseRoute> rows = routesForUniverse(universe);
    if (rows.isEmpty()) {
        // Nowhere to go: nothing waits for a refresh or a retry.
        m_lastOutputMs.remove(universe);
        m_unsentUniverses.remove(universe);
        qCDebug(lcDmx).noquote()
            << QStringLiteral("[DMX Pipeline] sendUniverse no routing universe=%1").arg(universe);
        if (throttleAllows(QStringLiteral("dmx_no_route_%1").arg(universe), 2000))
            qWarning() << "[DmxInterfaceManager] no routing for universe" << universe;
        return false;
    }
    qCDebug(lcDmx).noquote()
        << QStringLiteral("[DMX Pipeline] sendUniverse universe=%1 routes=%2").arg(universe).arg(rows.size());

    QStringList served;
    bool anySent = false;
    bool anyFailed = false;
    // The frame form of the values, made once and shared by the caches.
    std::optional<DmxFrame> sentFrame;
    for (const DmxUniverseRoute &row : rows) {
        // Rows passed over here, and interfaces found absent, disabled or input-only below, do not
        // count as failures and so cause no retry.
        if (!row.enabled || !routeModeAllowsOutput(row.mode) || isBlank(row.interfaceId))
            continue;
        // An interface receives a universe at most once per call.
        if (served.contains(row.interfaceId))
            continue;

        DmxInterface *backEnd = interfaceForId(row.interfaceId);
        if (!backEnd) {
            qCDebug(lcDmx).noquote()
                << QStringLiteral("[DMX Pipeline] route missing interface universe=%1 interfaceId=%2")
                       .arg(universe)
                       .arg(row.interfaceId);
            if (throttleAllows(QStringLiteral("dmx_no_interface_%1_%2").arg(universe).arg(row.interfaceId), 2000))
                qWarning() << "[DmxInterfaceManager] no interface for route" << universe << row.interfaceId;
            continue;
        }
        if (!backEnd->isEnabled()) {
            qCDebug(lcDmx).noquote()
                << QStringLiteral("[DMX Pipeline] route disabled universe=%1 interfaceId=%2")
                       .arg(universe)
                       .arg(row.interfaceId);
            continue;
        }
        if (backEnd->descriptor().directionMode == int(DmxDirection::Input)) {
            qCDebug(lcDmx).noquote()
                << QStringLiteral("[DMX Pipeline] route input-only universe=%1 interfaceId=%2")
                       .arg(universe)
                       .arg(row.interfaceId);
            continue;
        }

        const ArtNetAddress address = artNetAddressForRoute(row);
        // Noted before opening, so a second row for the same interface is not tried in this call
        // even if this one fails.
        served.append(row.interfaceId);
        const QString id = backEnd->id();

        // A closed back end is opened on demand. If that fails the other routes are still served,
        // and the retry of the unsent universe tries to open it again.
        if (!backEnd->isOpen() && !backEnd->open()) {
            const QString error = backEnd->lastError();
            qCDebug(lcDmx).noquote()
                << QStringLiteral("[DMX Pipeline] route open failed universe=%1 interfaceId=%2 error=%3")
                       .arg(universe)
                       .arg(id, error);
            anyFailed = true;
            emit errorOccurred(error);
            emit sendFailed(id, error);
            continue;
        }

        if (backEnd->send(values, address.net, address.subnet, address.universe)) {
            qCDebug(lcDmx).noquote()
                << QStringLiteral("[DMX Pipeline] route sent universe=%1 interfaceId=%2").arg(universe).arg(id);
            if (!sentFrame)
                sentFrame.emplace(values, 0);
            // The per-interface caches are written before the signals, so a directly connected
            // slot reads the new values. The per-universe caches follow after the loop, just
            // before universeSent.
            m_lastSentByInterface.insert(id, values);
            m_lastFramesByInterface.insert(id, *sentFrame);
            emit interfaceStatusChanged(id);
            emit interfaceUniverseSent(id, universe);
            qCDebug(lcDmx) << "[DMX ROUTE] universe" << universe << "-> interface=" << id
                           << "artnet net=" << address.net << "subnet=" << address.subnet
                           << "universe=" << address.universe << "mode=" << row.mode;
            anySent = true;
        } else {
            const QString error = backEnd->lastError();
            qCDebug(lcDmx).noquote()
                << QStringLiteral("[DMX Pipeline] route send failed universe=%1 interfaceId=%2 error=%3")
                       .arg(universe)
                       .arg(id, error);
            anyFailed = true;
            emit errorOccurred(error);
            emit sendFailed(id, error);
        }
    }

    // A route that failed gets the values again at the next call, changed
    // or not: the stored frame says what should be out, not what is.
    if (anyFailed)
        m_unsentUniverses.insert(universe);
    else
        m_unsentUniverses.remove(universe);
    // One route getting through is enough to restart the refresh age; the failed ones are covered
    // by the unsent set.
    if (anySent)
        m_lastOutputMs.insert(universe, outputClockMs());

    // anySent is set only after sentFrame has been filled, so the dereference below is valid.
    if (anySent) {
        m_lastSentUniverses.insert(universe, values);
        m_lastFrames.insert(universe, *sentFrame);
        emit universeSent(universe);
        emit dmxOutputChanged();
    }
    return anySent;
}

// Replays cached values so that an interface need not wait for the next change. The lookup uses
// rows of the route table, not the implicit ones that routesForUniverse makes, and skips universes
// without a successful send so far. sendUniverse serves the whole universe, so other interfaces
// routed to it receive the values again too.
void DmxInterfaceManager::primeInterface(DmxInterface *interface)
{
    if (!interface || !interface->isEnabled())
        return;
    const QString id = interface->id();
    const QList<DmxUniverseRoute> rows = routesForInterface(id);
    for (const DmxUniverseRoute &row : rows) {
        if (!row.enabled || !routeModeAllowsOutput(row.mode))
            continue;
        const auto cached = m_lastSentUniverses.constFind(row.universe);
        if (cached == m_lastSentUniverses.cend())
            continue;
        qCInfo(dmxDefaultCategory).noquote()
            << QStringLiteral("[DMX Prime] replay cached universe interfaceId=%1 universe=%2")
                   .arg(id, QString::number(row.universe));
        // Copied because sendUniverse takes a reference and writes to m_lastSentUniverses, the map
        // this value lives in.
        const DmxUniverse values = cached.value();
        sendUniverse(row.universe, values);
        qCInfo(dmxDefaultCategory).noquote()
            << QStringLiteral("[DMX Prime] first frame resent id=%1 bytes=%2").arg(id, QString::number(518));
    }
}

// Joins the routed universes with the own universes of enabled interfaces that can output, since
// an interface without a row in the table is reached through its implicit row. The set makes a
// universe found both ways go out once. The change filter is bypassed, so the blackout goes out
// even where the stored frame already matches.
void DmxInterfaceManager::blackoutAll()
{
    qCDebug(lcDmx) << "DmxInterfaceManager: blackoutAll requested";
    QSet<int> universes;
    for (int universe : routedUniverses())
        universes.insert(universe);
    for (DmxInterface *backEnd : runtimeInterfaces()) {
        if (backEnd->isEnabled() && backEnd->descriptor().directionMode != int(DmxDirection::Input))
            universes.insert(backEnd->universe());
    }
    for (int universe : std::as_const(universes)) {
        DmxUniverse values(universe, __FILE__, __LINE__, Q_FUNC_INFO);
        values.blackout();
        sendUniverse(universe, values);
    }
}

// Puts channel 1 at 255 on the universe the interface itself reports. The values travel by the
// routes of that universe, so other interfaces on it receive them too. Once sent they are the
// stored frame, and the next rendered frame that differs replaces them.
void DmxInterfaceManager::testInterface(const QString &interfaceId)
{
    DmxInterface *backEnd = interfaceForId(interfaceId);
    if (!backEnd) {
        qWarning() << "DmxInterfaceManager: test requested for unknown interface" << interfaceId;
        return;
    }
    qCDebug(lcDmx) << "DmxInterfaceManager: test output started" << interfaceId;
    const int universe = backEnd->universe();
    DmxUniverse values(universe, __FILE__, __LINE__, Q_FUNC_INFO);
    values.setChannel(1, 255);
    sendUniverse(universe, values);
    qCDebug(lcDmx) << "DmxInterfaceManager: test output stopped" << interfaceId;
}

// The number is not clamped here; sendUniverse refuses one outside the range.
void DmxInterfaceManager::testUniverse(int universe)
{
    qCDebug(lcDmx) << "DmxInterfaceManager: test output started for universe" << universe;
    DmxUniverse values(universe, __FILE__, __LINE__, Q_FUNC_INFO);
    values.setChannel(1, 255);
    sendUniverse(universe, values);
    qCDebug(lcDmx) << "DmxInterfaceManager: test output stopped for universe" << universe;
}

// Goes through the change filter of sendAllFrames. A stored universe missing from the hash is
// taken as no longer rendered and gets zeros, so callers must pass the full set and not just the
// changed ones.
void DmxInterfaceManager::sendAllUniverses(const QHash<int, DmxUniverse> &universes)
{
    QHash<int, DmxFrame> frames;
    frames.reserve(universes.size());
    for (auto it = universes.cbegin(); it != universes.cend(); ++it)
        frames.insert(it.key(), DmxFrame(it.value(), 0));
    sendAllFrames(frames);
}

// Clamps the number and gives zeros with sequence 0 if no frame is stored. After a failed send the
// stored frame may hold data that has not gone out, whereas lastSentUniverse holds values that
// reached at least one interface.
DmxFrame DmxInterfaceManager::lastFrame(int universe) const
{
    const int u = std::clamp(universe, MinUniverse, MaxUniverse);
    const auto it = m_lastFrames.constFind(u);
    if (it != m_lastFrames.cend())
        return it.value();
    return makeFrame(u, zeroChannels(), 0);
}

DmxUniverse DmxInterfaceManager::lastSentUniverse(int universe) const
{
    const int u = std::clamp(universe, MinUniverse, MaxUniverse);
    const auto it = m_lastSentUniverses.constFind(u);
    return it != m_lastSentUniverses.cend() ? it.value() : DmxUniverse(u);
}

// An id without a successful send gives a fresh DmxUniverse(1), so the result alone does not tell
// whether anything was sent.
DmxUniverse DmxInterfaceManager::lastSentForInterface(const QString &interfaceId) const
{
    return m_lastSentByInterface.value(interfaceId, DmxUniverse(1));
}

DmxFrame DmxInterfaceManager::lastFrameForInterface(const QString &interfaceId) const
{
    return m_lastFramesByInterface.value(interfaceId, DmxFrame());
}

// Returned by value, as in the getters below: the caller holds a snapshot that later sends do not
// alter. Qt's implicit sharing keeps the copy cheap until one side writes.
QMap<int, DmxUniverse> DmxInterfaceManager::lastSentUniverses() const
{
    return m_lastSentUniverses;
}

QMap<int, DmxFrame> DmxInterfaceManager::lastFrames() const
{
    return m_lastFrames;
}

QMap<QString, DmxUniverse> DmxInterfaceManager::lastSentByInterface() const
{
    return m_lastSentByInterface;
}

QMap<QString, DmxFrame> DmxInterfaceManager::lastFramesByInterface() const
{
    return m_lastFramesByInterface;
}
