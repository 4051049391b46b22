/*
 * Turns bytes from the input ports into parameter changes. The queue feeds handleRawMessage, which
 * decodes them for processIncomingMessage; what passes the realtime filter goes to deliver, which
 * either teaches a mapping or applies the matching ones. Values the filter holds back reach
 * deliver later through deliverTrailing. Ports are opened and looked up by device index, which can
 * change at each listing, while callers use ids that last; refreshInputDevices rebuilds the tables
 * that join the two.
 */
#include "control/MidiManager.h"

#include "base/Logging.h"
#include "control/ControllableParameterRegistry.h"
#include "control/MidiFilterClock.h"
#include "control/MidiLearnManager.h"
#include "control/midiin/MidiInputLayer.h"
#include "control/midiin/MidiInputQueue.h"
#include "control/midiin/MidiPortWatch.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

MidiManager *s_instance = nullptr;

// Closes the open ports when the application goes.
void destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

} // namespace

// Creation takes no lock, so the first call belongs on the GUI thread. The post routine runs while
// QCoreApplication is being destroyed, which closes the ports before static objects go.
MidiManager *MidiManager::instance()
{
    if (!s_instance) {
        s_instance = new MidiManager(makeSystemMidiInputLayer());
        s_instance->startPortWatch();
        qAddPostRoutine(destroyInstance);
    }
    return s_instance;
}

MidiManager::MidiManager(std::unique_ptr<MidiInputLayer> layer, std::unique_ptr<MidiFilterClock> clock,
                         QObject *parent)
    : QObject(parent)
    , m_layer(std::move(layer))
    , m_clock(clock ? std::move(clock) : makeSteadyMidiFilterClock())
    , m_queue(new MidiInputQueue(4096, this))
{
    qRegisterMetaType<MidiMapping>();
    qRegisterMetaType<MidiMapping::MessageType>();
    qRegisterMetaType<MidiInputInterface>();
    // Connected before the first listing, because refreshInputDevices drains the queue into
    // handleRawMessage.
    connect(m_queue, &MidiInputQueue::messageReceived, this, &MidiManager::handleRawMessage);
    connect(m_queue, &MidiInputQueue::overflowed, this, [this](quint64 dropped) {
        // The flag is not reset, so one manager logs an overflow once, with the count dropped at
        // that moment.
        if (m_overflowReported)
            return;
        m_overflowReported = true;
        qWarning() << "[MidiManager] MIDI input overflow, messages dropped:" << dropped;
    });
    connect(MidiLearnManager::instance(), &MidiLearnManager::learnEnabledChanged, this,
            &MidiManager::midiLearnEnabledChanged);
    refreshInputDevices();
}

MidiManager::~MidiManager()
{
    // Order matters: the watch calls the layer through a raw pointer, and a pending wake calls
    // back into this object. The ports close last but before the members go, so the layer no
    // longer feeds the queue when that child object is deleted.
    m_watch.reset();
    m_clock->cancelWake();
    closeAllPorts();
}

QList<MidiInputInterface> MidiManager::inputDevices() const
{
    // The hash has no order of its own, hence the sort; the gone ports all have index -1 and are
    // appended after it.
    QList<MidiInputInterface> list = m_interfaces.values();
    std::sort(list.begin(), list.end(),
              [](const MidiInputInterface &a, const MidiInputInterface &b) { return a.deviceIndex < b.deviceIndex; });
    for (const GonePort &gone : m_gone) {
        if (gone.port.active)
            list.append(gone.port);
    }
    return list;
}

void MidiManager::startPortWatch(int intervalMs)
{
    // A second call replaces the running watch and restarts the one reconnect timer with the new
    // interval.
    m_watch.reset();
    // The raw pointer is captured rather than this, since the lambda runs on the watch's thread
    // and must not touch the manager's members.
    MidiInputLayer *layer = m_layer.get();
    m_watch = std::make_unique<MidiPortWatch>([layer] { return layer->watchPorts(); }, intervalMs, m_listed);
    connect(m_watch.get(), &MidiPortWatch::portsChanged, this, &MidiManager::refreshInputDevices);
    // An input server that went away is looked for again at the same pace;
    // when it is back, its ports are listed.
    if (!m_reconnectTimer) {
        m_reconnectTimer = new QTimer(this);
        connect(m_reconnectTimer, &QTimer::timeout, this, [this] {
            if (m_layer->reconnectWatch())
                refreshInputDevices();
        });
    }
    m_reconnectTimer->start(intervalMs);
}

void MidiManager::stopPortWatch()
{
    m_watch.reset();
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
}

// Works in a fixed order: pair the new ports with the old, close those that moved or went, drain
// the queue, note the gone ones, give out ids, rebuild the tables, reopen, and signal last. Up to
// the rebuild, m_listed and m_interfaces still describe the previous listing, and the steps before
// it depend on that.
void MidiManager::refreshInputDevices()
{
    QString problem;
    const QList<MidiInputLayer::Port> ports = m_layer->ports(&problem);
    // The watch and the reconnect timer can lead here again and again, so a lasting problem is
    // logged when it first appears or its text changes.
    if (problem != m_lastLayerProblem) {
        m_lastLayerProblem = problem;
        if (!problem.isEmpty())
            qWarning().noquote() << "[MidiManager] MIDI input unavailable:" << problem;
    }
    const int count = int(ports.size());

    // Which earlier port each one is, by the name the system lists it under:
    // ALSA numbers a port that was plugged again anew.
    const auto key = [](const MidiInputLayer::Port &port) {
        return port.systemName.isEmpty() ? port.name : port.systemName;
    };
    // previous[j] is the old index of new port j, or -1. Each old port is matched once, so two
    // identical ports pair off in order; if one of them goes, the second old index counts as gone.
    QList<int> previous(count, -1);
    QSet<int> matched;
    for (int j = 0; j < count; ++j) {
        for (int i = 0; i < m_listed.size(); ++i) {
            if (!matched.contains(i) && m_listed.at(i).deviceId == ports.at(j).deviceId
                && key(m_listed.at(i)) == key(ports.at(j))) {
                previous[j] = i;
                matched.insert(i);
                break;
            }
        }
    }

    // Ports still at their index stay open; the others close, and what they
    // sent last is handed on under their old index.
    const QSet<int> wasOpen = m_openDevices;
    QSet<QString> toReopen;
    for (const int i : wasOpen) {
        const int j = int(previous.indexOf(i));
        // A port that was open at 2 and is now at 1 has previous[1] = 2, so j is 1: its id is
        // noted and it closes at 2. With j at -1 the port went and just closes.
        if (j == i)
            continue;
        if (j >= 0)
            toReopen.insert(m_interfaces.value(i).id);
        closePort(i);
    }
    // Has to run before the tables are rebuilt, as handleRawMessage finds a message's id and name
    // by its old index.
    m_queue->drain();

    // The ports that went are kept, listened or not, for their ids.
    for (int i = 0; i < m_listed.size(); ++i) {
        if (matched.contains(i))
            continue;
        GonePort gone{m_listed.at(i).deviceId, m_interfaces.value(i)};
        gone.port.deviceIndex = -1;
        gone.port.available = false;
        // Taken from wasOpen, since closePort has already cleared the flag in m_interfaces.
        gone.port.active = wasOpen.contains(i);
        m_gone.append(gone);
    }

    // Ids: a port still listed keeps its own; one that comes back takes that
    // of a gone port of its name, listened ones first; a new port gets
    // "device id:index", or the lowest free index when that id is taken.
    QStringList ids(count);
    QList<bool> returned(count, false);
    for (int j = 0; j < count; ++j) {
        if (previous.at(j) >= 0)
            ids[j] = m_interfaces.value(previous.at(j)).id;
    }
    for (int j = 0; j < count; ++j) {
        if (!ids.at(j).isEmpty())
            continue;
        qsizetype found = -1;
        for (qsizetype g = 0; g < m_gone.size(); ++g) {
            if (m_gone.at(g).deviceId != ports.at(j).deviceId)
                continue;
            // The first gone port with this device id is taken unless a later one was listened to;
            // the first listened one then stays chosen.
            if (found < 0 || (m_gone.at(g).port.active && !m_gone.at(found).port.active))
                found = g;
        }
        if (found < 0)
            continue;
        // Removed from the list, so two ports returning together cannot both take this id.
        const GonePort gone = m_gone.takeAt(found);
        ids[j] = gone.port.id;
        if (gone.port.active) {
            toReopen.insert(gone.port.id);
            // Told gone: told back once it listens. One unplugged and
            // plugged again between two listings is just reopened.
            returned[j] = gone.said;
        }
    }
    // Ids of gone ports count as taken too, so a new port cannot claim one that its owner may come
    // back for.
    QSet<QString> taken(ids.cbegin(), ids.cend());
    for (const GonePort &gone : std::as_const(m_gone))
        taken.insert(gone.port.id);
    for (int j = 0; j < count; ++j) {
        if (!ids.at(j).isEmpty())
            continue;
        // With device id 7 at index 1, "7:1" is tried first; if it is taken, the search goes
        // through "7:0", "7:1", "7:2" until one is free. It ends because the taken set is finite.
        const QString natural = QStringLiteral("%1:%2").arg(ports.at(j).deviceId).arg(j);
        QString id = natural;
        for (int k = 0; taken.contains(id); ++k)
            id = QStringLiteral("%1:%2").arg(ports.at(j).deviceId).arg(k);
        ids[j] = id;
        taken.insert(id);
    }

    // From here on an index means a place in the new listing.
    m_listed = ports;
    m_interfaces.clear();
    m_interfaceIndexes.clear();
    for (int j = 0; j < count; ++j) {
        MidiInputInterface port;
        port.id = ids.at(j);
        port.name = ports.at(j).name;
        port.deviceIndex = j;
        port.available = true;
        // Just the ports that kept their index are still open at this point; those in toReopen
        // follow below.
        port.active = m_openDevices.contains(j);
        m_interfaces.insert(j, port);
        m_interfaceIndexes.insert(port.id, j);
        qCDebug(lcPerf) << "[MIDI] port detected" << "index" << j << "name" << port.name << "id" << port.id;
    }
    QList<int> backNow;
    for (int j = 0; j < count; ++j) {
        // Reopening waits for the rebuilt tables, where openPort sets the active flag. A port that
        // fails to open is not announced as back.
        if (toReopen.contains(ids.at(j)) && openPort(j) && returned.at(j))
            backNow.append(j);
    }
    // Collected first and signalled afterwards, since a slot may call back into the manager and
    // change m_gone. A port that went and returned within one refresh has already left m_gone, so
    // neither signal is sent for it.
    QList<MidiInputInterface> wentNow;
    for (GonePort &gone : m_gone) {
        if (gone.port.active && !gone.said) {
            gone.said = true;
            wentNow.append(gone.port);
        }
    }
    for (const MidiInputInterface &port : std::as_const(wentNow)) {
        qWarning().noquote() << "[MidiManager] MIDI port gone, listening again when it returns:" << port.id
                             << port.name;
        emit interfaceAvailabilityChanged(port.id, port.name, false);
    }
    for (const int j : std::as_const(backNow)) {
        qInfo().noquote() << "[MidiManager] MIDI port back, listening again:" << ids.at(j) << ports.at(j).name;
        emit interfaceAvailabilityChanged(ids.at(j), ports.at(j).name, true);
    }
    emit inputDevicesChanged();
}

// True when the port is open on return, including when it already was. The index enters
// m_openDevices after both init and start succeed, so that set names just the ports that closePort
// has to stop and free.
bool MidiManager::openPort(int index)
{
    if (m_openDevices.contains(index))
        return true;
    if (!m_layer->init(index, m_queue)) {
        qWarning() << "[MidiManager] cannot initialize MIDI input" << index << "MIDI error" << m_layer->errorString();
        return false;
    }
    if (!m_layer->start(index)) {
        qWarning() << "[MidiManager] cannot start MIDI input" << index << "MIDI error" << m_layer->errorString();
        // Undoes init, so a failed start leaves nothing held for this index.
        m_layer->free(index);
        return false;
    }
    m_openDevices.insert(index);
    auto it = m_interfaces.find(index);
    if (it != m_interfaces.end())
        it->active = true;
    const MidiInputInterface port = m_interfaces.value(index);
    qCDebug(lcPerf) << "[MIDI] port opened" << "index" << index << "name" << port.name << "id" << port.id;
    return true;
}

void MidiManager::closePort(int index)
{
    if (!m_openDevices.contains(index))
        return;
    // The reverse of openPort: stop the input first, then free it.
    m_layer->stop(index);
    m_layer->free(index);
    m_openDevices.remove(index);
    auto it = m_interfaces.find(index);
    if (it != m_interfaces.end())
        it->active = false;
    const MidiInputInterface port = m_interfaces.value(index);
    qCDebug(lcPerf) << "[MIDI] port closed" << "index" << index << "name" << port.name << "id" << port.id;
}

void MidiManager::closeAllPorts()
{
    // A copy, because closePort removes from the set being walked.
    const QSet<int> open = m_openDevices;
    for (const int index : open)
        closePort(index);
}

void MidiManager::setInterfaceActive(const QString &interfaceId, bool active)
{
    const int index = m_interfaceIndexes.value(interfaceId, -1);
    if (index < 0) {
        // A listened port that is gone: unticked, it is no longer awaited.
        const auto gone = std::find_if(m_gone.begin(), m_gone.end(), [&](const GonePort &port) {
            return port.port.active && port.port.id == interfaceId;
        });
        if (gone == m_gone.end()) {
            qWarning() << "[MidiManager] cannot change unknown MIDI interface" << interfaceId;
            return;
        }
        // The entry stays in m_gone with its id, so the port gets the same id when it returns but
        // is not reopened. inputDevices leaves it out from now on.
        gone->port.active = active;
        emit interfaceStateChanged(interfaceId, active);
        emit inputDevicesChanged();
        return;
    }
    // A port that cannot be opened sends no signal, so listeners keep the state they had.
    if (!active)
        closePort(index);
    else if (!openPort(index))
        return;
    emit interfaceStateChanged(interfaceId, active);
    emit inputDevicesChanged();
}

void MidiManager::setMidiLearnEnabled(bool enabled)
{
    MidiLearnManager::instance()->setLearnEnabled(enabled);
}

void MidiManager::learnMappingAt(int row)
{
    if (row < 0 || row >= m_mappings.size()) {
        qWarning() << "[MidiManager] cannot relearn invalid mapping row" << row;
        return;
    }
    // The target goes along with the row, so that learning keeps the parameter and replaces its
    // controller.
    MidiLearnManager::instance()->startRowLearn(row, m_mappings.at(row).targetParameterId);
}

void MidiManager::cancelRowLearn()
{
    MidiLearnManager::instance()->cancelRowLearn();
}

void MidiManager::handleRawMessage(int deviceIndex, const QByteArray &bytes)
{
    const auto listed = m_interfaces.constFind(deviceIndex);
    const bool known = listed != m_interfaces.cend() && !listed->id.isEmpty();
    const QString id = known ? listed->id : QStringLiteral("device:%1").arg(deviceIndex);
    const QString name = listed != m_interfaces.cend() && !listed->name.isEmpty()
                             ? listed->name
                             : QStringLiteral("MIDI device %1").arg(deviceIndex);
    // Sent for empty messages and unknown devices as well, before any filtering; the generated
    // "device:n" id serves this signal and goes no further.
    emit rawMidiMessageReceived(id, name, bytes);
    if (bytes.isEmpty() || !known)
        return;

    const auto byte = [&bytes](int i) { return int(static_cast<unsigned char>(bytes.at(i))); };
    const int status = byte(0);
    const int channel = status & 0x0F;
    // The high four bits of the status are the kind, the low four the channel from 0 to 15: B2 07
    // 64 is controller 7 on channel 2 with value 100. The size check guards the two data bytes.
    if (bytes.size() >= 3 && (status & 0xF0) == 0xB0) {
        processIncomingMessage(id, MidiMapping::CC, channel, byte(1), byte(2));
    } else if (bytes.size() >= 3 && (status & 0xF0) == 0x80) {
        // A note off drives like a note on of velocity 0.
        processIncomingMessage(id, MidiMapping::Note, channel, byte(1), 0);
    } else if (bytes.size() >= 3 && (status & 0xF0) == 0x90) {
        processIncomingMessage(id, MidiMapping::Note, channel, byte(1), byte(2));
    } else if (bytes.size() >= 3 && (status & 0xF0) == 0xE0) {
        // Bend is 14 bits, low seven first, brought down to 0..127. The centre, 00 40, is 8192,
        // which gives 63.504 and rounds to 64. It has no controller number, so -1 is passed.
        const double bend = (byte(2) * 128 + byte(1)) / 16383.0 * 127.0;
        const int value = std::clamp(int(std::round(bend)), 0, 127);
        processIncomingMessage(id, MidiMapping::Pitchbend, channel, -1, value);
    } else {
        qCDebug(lcPerf) << "[MIDI] unrecognized raw message" << bytes.toHex(' ');
    }
}

void MidiManager::processIncomingMessage(const QString &interfaceId, MidiMapping::MessageType type, int channel,
                                         int number, int value)
{
    if (type == MidiMapping::Unknown)
        return;
    const int index = m_interfaceIndexes.value(interfaceId, -1);
    if (index < 0 || !m_openDevices.contains(index)) {
        qCDebug(lcPerf) << "[MIDI] ignored message from inactive port" << interfaceId;
        return;
    }
    // While learn is on the filter is bypassed, so moving a controller is noticed even if it
    // repeats its last value.
    if (m_realtimeFilterEnabled && !MidiLearnManager::instance()->isLearnEnabled()
        && !passesRealtimeFilter(interfaceId, type, channel, number, value))
        return;
    deliver(interfaceId, type, channel, number, value);
}

// The common end of the direct and the delayed path; callers have checked that the port is open. A
// message taken by learn is not applied as well.
void MidiManager::deliver(const QString &interfaceId, MidiMapping::MessageType type, int channel, int number,
                          int value)
{
    const int index = m_interfaceIndexes.value(interfaceId, -1);
    const QString name = m_interfaces.value(index).name;
    if (lcPerf().isDebugEnabled()) {
        const char *numberLabel = type == MidiMapping::CC     ? "controller"
                                  : type == MidiMapping::Note ? "note"
                                  : type == MidiMapping::Pitchbend ? "pitchbend"
                                                                   : "number";
        qCDebug(lcPerf) << "[MIDI] message received" << "port" << name << "id" << interfaceId << "type"
                        << MidiMapping::messageTypeName(type) << "channel" << channel + 1 << numberLabel << number
                        << "value" << std::clamp(value / 127.0, 0.0, 1.0);
    }
    // Sent after the filter, so listeners see the thinned stream; rawMidiMessageReceived carries
    // the full one.
    emit midiMessageReceived(interfaceId, type, channel, number, value);

    MidiMapping learned;
    int row = -1;
    if (MidiLearnManager::instance()->learnFromMessage(interfaceId, name, type, channel, number, learned, &row)) {
        // row stays -1 unless learn sets it, and then the mapping goes where its target is already
        // mapped, or to the end.
        if (storeLearnedMapping(learned, row)) {
            qCDebug(lcPerf).noquote()
                << QStringLiteral("[MIDI LEARN] replaced existing mapping for %1").arg(learned.targetParameterId);
            emit mappingReplacedForTarget(learned.targetParameterId);
        }
        emit mappingLearned(learned);
        emit mappingsChanged(m_mappings);
        return;
    }

    // A copy: a setter may lead back here and change the list.
    const QList<MidiMapping> mappings = m_mappings;
    ControllableParameterRegistry *registry = ControllableParameterRegistry::instance();
    for (const MidiMapping &mapping : mappings) {
        if (!mapping.matches(interfaceId, type, channel, number))
            continue;
        // A missing target skips this mapping alone; others on the same controller still apply.
        if (!registry->contains(mapping.targetParameterId)) {
            qWarning() << "[MidiManager] mapping target is not registered" << mapping.targetParameterId;
            continue;
        }
        // Any value above 0 applies the destination maximum as it stands, without scaling. A 0,
        // such as a note off gives, does nothing, so a press and its release apply once.
        if (mapping.mode == MidiMapping::Toggle) {
            if (value > 0)
                registry->applyValue(mapping.targetParameterId, mapping.destinationMaximum);
            continue;
        }
        const double v = scaleValue(mapping, value);
        qCDebug(lcPerf).noquote()
            << QStringLiteral("[MIDI MAP] applied: %1 = %2").arg(mapping.targetParameterId).arg(v, 0, 'f', 3);
        registry->applyValue(mapping.targetParameterId, v);
        emit midiMappingApplied(mapping.targetParameterId, v);
    }
}

// Source ends are fractions of 0..127, and the result is held within the destination ends. Value
// 64 is 0.504; a source of 0.25 to 0.75 makes it 0.508, and a destination of 0 to 10 gives 5.08,
// or 4.92 when inverted.
double MidiManager::scaleValue(const MidiMapping &mapping, int value)
{
    double n = value / 127.0;
    n = n <= 0.0 ? 0.0 : std::min(n, 1.0);
    const double width = mapping.sourceMaximum - mapping.sourceMinimum;
    // A source range of no width would divide by zero, so the plain fraction is kept. A maximum
    // below the minimum turns the direction: from 1 to 0, 0.25 becomes 0.75.
    if (std::abs(width) > 1e-12)
        n = std::min((n - mapping.sourceMinimum) / width, 1.0);
    if (n <= 0.0)
        n = 0.0;
    if (mapping.inverted)
        n = 1.0 - n;
    const double scaled = mapping.destinationMinimum + (mapping.destinationMaximum - mapping.destinationMinimum) * n;
    // Ends of -1e308 and 1e308 differ by more than a double can hold, so scaled is not finite; the
    // weighed form gives 0 at the middle.
    if (std::isfinite(scaled))
        return scaled;
    // Ends too far apart for their difference: weighed one by one instead.
    return mapping.destinationMinimum * (1.0 - n) + mapping.destinationMaximum * n;
}

// The first message of a controller passes; later ones are judged by value and time against the
// one before, passed or not. With 8 ms and a delta of 1, 60 at 0 ms passes, 61 at 3 ms is held
// until 11 ms, and 63 at 5 ms passes because it differs by 2, which discards the held 61.
bool MidiManager::passesRealtimeFilter(const QString &interfaceId, MidiMapping::MessageType type, int channel,
                                       int number, int value)
{
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(interfaceId).arg(int(type)).arg(channel).arg(number);
    const qint64 now = m_clock->nowMs();
    auto it = m_filterState.find(key);
    if (it == m_filterState.end()) {
        FilterEntry entry;
        entry.lastValue = value;
        entry.lastTimeMs = now;
        entry.lastDelivered = value;
        entry.interfaceId = interfaceId;
        entry.type = type;
        entry.channel = channel;
        entry.number = number;
        m_filterState.insert(key, entry);
        return true;
    }
    const int last = it->lastValue;
    const qint64 elapsed = now - it->lastTimeMs;
    it->lastValue = value;
    it->lastTimeMs = now;

    bool pass;
    // A repeat does not pass, but if that value is still undelivered it stays held, with its due
    // time moved on. Reaching or leaving 0 or 127 passes at once, so button presses and end stops
    // are not delayed.
    if (value == last)
        pass = false;
    else if (last < 1 || last > 126 || value < 1 || value > 126)
        pass = true;
    else if (elapsed < 0 || elapsed >= m_realtimeFilterMinIntervalMs)
        pass = true;
    else
        pass = std::abs(value - last) > m_realtimeFilterSmallDelta;

    const bool hadTrailing = it->trailingValue >= 0;
    if (pass) {
        it->lastDelivered = value;
        it->trailingValue = -1;
    } else if (value != it->lastDelivered) {
        // Held back: delivered one interval later unless something newer passes.
        it->trailingValue = value;
        it->trailingDueMs = now + m_realtimeFilterMinIntervalMs;
    } else {
        // The controller is back at the value last delivered, so there is nothing left to send:
        // after 60 delivered and 61 held, a new 60 drops the 61.
        it->trailingValue = -1;
    }
    // Also needed when a held value was just dropped, so that its wake is moved or cancelled.
    if (hadTrailing || it->trailingValue >= 0)
        scheduleTrailing();
    return pass;
}

// One wake serves all controllers, set for the earliest due time; with nothing held back it is
// cancelled.
void MidiManager::scheduleTrailing()
{
    qint64 due = -1;
    for (const FilterEntry &entry : std::as_const(m_filterState)) {
        if (entry.trailingValue >= 0 && (due < 0 || entry.trailingDueMs < due))
            due = entry.trailingDueMs;
    }
    if (due < 0)
        m_clock->cancelWake();
    else
        m_clock->wakeAt(due, [this] { deliverTrailing(); });
}

void MidiManager::deliverTrailing()
{
    const qint64 now = m_clock->nowMs();
    QList<FilterEntry> due;
    for (FilterEntry &entry : m_filterState) {
        if (entry.trailingValue < 0 || entry.trailingDueMs > now)
            continue;
        // Copied before the entry is cleared, as the copy carries the held value to deliver below.
        due.append(entry);
        entry.lastDelivered = entry.trailingValue;
        entry.trailingValue = -1;
    }
    // Puts the values in the order they fell due, which the hash does not keep.
    std::stable_sort(due.begin(), due.end(),
                     [](const FilterEntry &a, const FilterEntry &b) { return a.trailingDueMs < b.trailingDueMs; });
    // The filter state is settled and the next wake set before any delivery, because a setter
    // reached from deliver may come back and clear both.
    scheduleTrailing();
    // Learn armed by now takes only fresh messages.
    if (MidiLearnManager::instance()->isLearnEnabled() || !m_realtimeFilterEnabled)
        return;
    for (const FilterEntry &entry : std::as_const(due)) {
        // The port may have closed or gone while the value waited, or during an earlier delivery
        // in this loop.
        const int index = m_interfaceIndexes.value(entry.interfaceId, -1);
        if (index < 0 || !m_openDevices.contains(index))
            continue;
        deliver(entry.interfaceId, entry.type, entry.channel, entry.number, entry.trailingValue);
    }
}

// Forgets held values undelivered, and lets the next message of each controller pass as its first.
void MidiManager::clearFilterState()
{
    m_filterState.clear();
    m_clock->cancelWake();
}

void MidiManager::setRealtimeFilterEnabled(bool enabled)
{
    if (m_realtimeFilterEnabled == enabled)
        return;
    m_realtimeFilterEnabled = enabled;
    clearFilterState();
    emit realtimeFilterSettingsChanged();
}

void MidiManager::setRealtimeFilterMinIntervalMs(int ms)
{
    // Clamped before the comparison, so 5000 on top of 1000 changes nothing and sends no signal.
    // At 0, every changed value passes.
    ms = std::clamp(ms, 0, 1000);
    if (m_realtimeFilterMinIntervalMs == ms)
        return;
    m_realtimeFilterMinIntervalMs = ms;
    clearFilterState();
    emit realtimeFilterSettingsChanged();
}

void MidiManager::setRealtimeFilterSmallDelta(int delta)
{
    // At 0 every changed value passes; at 127 no difference is large enough, so just the interval
    // and the end values let one through.
    delta = std::clamp(delta, 0, 127);
    if (m_realtimeFilterSmallDelta == delta)
        return;
    m_realtimeFilterSmallDelta = delta;
    clearFilterState();
    emit realtimeFilterSettingsChanged();
}

// Keeps one mapping per target without signalling; deliver does that. An empty target is not
// looked for, so it never displaces another row.
bool MidiManager::storeLearnedMapping(const MidiMapping &mapping, int row)
{
    int taken = -1;
    if (!mapping.targetParameterId.isEmpty()) {
        for (int i = 0; i < m_mappings.size(); ++i) {
            if (m_mappings.at(i).targetParameterId == mapping.targetParameterId) {
                taken = i;
                break;
            }
        }
    }
    if (row < 0 || row >= m_mappings.size()) {
        if (taken < 0) {
            m_mappings.append(mapping);
            return false;
        }
        m_mappings[taken] = mapping;
        return true;
    }
    if (taken >= 0 && taken != row) {
        // The target moves to the learned row and its old row goes, shifting later rows up: with
        // rows A, B, C and A's target learned at row 2, removing row 0 makes the row 1, and B and
        // the new mapping remain.
        m_mappings.removeAt(taken);
        if (taken < row)
            --row;
    }
    m_mappings[row] = mapping;
    return true;
}

QList<MidiMapping> MidiManager::onePerTarget(const QList<MidiMapping> &mappings,
                                             QList<std::pair<qsizetype, qsizetype>> *repeats)
{
    QList<MidiMapping> kept;
    kept.reserve(mappings.size());
    // Per target: where it is kept, and which given mapping holds it now.
    QHash<QString, std::pair<qsizetype, qsizetype>> positions;
    for (qsizetype i = 0; i < mappings.size(); ++i) {
        const MidiMapping &mapping = mappings.at(i);
        if (mapping.targetParameterId.isEmpty()) {
            kept.append(mapping);
            continue;
        }
        const auto seen = positions.find(mapping.targetParameterId);
        if (seen != positions.end()) {
            // Targets X, Y, X keep the third mapping in first place and then Y, with (2, 0)
            // reported; a fourth X would report (3, 2), as second follows the latest holder.
            // Mappings without a target are all kept.
            kept[seen->first] = mapping;
            if (repeats)
                repeats->append({i, seen->second});
            seen->second = i;
        } else {
            positions.insert(mapping.targetParameterId, {kept.size(), i});
            kept.append(mapping);
        }
    }
    return kept;
}

void MidiManager::useCurrentTargets()
{
    const ControllableParameterRegistry *registry = ControllableParameterRegistry::instance();
    QList<MidiMapping> mappings = m_mappings;
    bool changed = false;
    for (MidiMapping &mapping : mappings) {
        const QString id = registry->currentId(mapping.targetParameterId);
        if (id != mapping.targetParameterId) {
            mapping.targetParameterId = id;
            changed = true;
        }
    }
    // Two old ids may now name the same parameter; setMappings then merges them, the later one
    // winning. Without a change nothing is signalled and the filter state stays.
    if (changed)
        setMappings(mappings);
}

void MidiManager::setMappings(const QList<MidiMapping> &mappings)
{
    QList<std::pair<qsizetype, qsizetype>> repeats;
    m_mappings = onePerTarget(mappings, &repeats);
    for (const auto &[later, earlier] : std::as_const(repeats))
        qWarning().noquote() << "[MidiManager] mapping" << later + 1 << "replaces mapping" << earlier + 1
                             << "on the same target" << mappings.at(later).targetParameterId;
    // With the memory cleared, a controller's next message reaches the new mappings even if it
    // repeats the last value.
    clearFilterState();
    emit mappingsChanged(m_mappings);
}
