/*
 * Owns a list of inserts and keeps the active, non-bypassed ones applied to one BASS channel. An
 * insert comes from createInsert, gets its priority and channel, and is then applied if the rack
 * has a channel; addInsert and fromJson both follow that order. setChannel moves the whole set,
 * and inserts are taken off the channel before they are deleted.
 */
#include "audio/AudioInsertRack.h"

#include "audio/AudioInsertCompressor.h"
#include "audio/AudioInsertEQ.h"
#include "audio/AudioInsertVST.h"
#include "base/Logging.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

namespace {
// Indexed by the insert type's number and shared by all racks, without a lock.
AudioInsertRack::Creator g_creators[3] = {nullptr, nullptr, nullptr};
}

AudioInsertRack::AudioInsertRack(QObject *parent)
    : QObject(parent)
{
}

AudioInsertRack::~AudioInsertRack()
{
    // deleteAll rather than clear, so no rackChanged goes out while the rack is being destroyed.
    deleteAll();
}

AudioInsert *AudioInsertRack::createInsert(AudioInsert::InsertType type, QObject *parent)
{
    const int k = int(type);
    // A registered creator wins over the built-in class; the range check keeps other type numbers
    // out of the array.
    if (k >= 0 && k <= 2 && g_creators[k])
        return g_creators[k](parent);
    switch (type) {
    case AudioInsert::EQ8:
        return new AudioInsertEQ(parent);
    case AudioInsert::Compressor:
        return new AudioInsertCompressor(parent);
    case AudioInsert::VST:
        return new AudioInsertVST(parent);
    default:
        return nullptr;
    }
}

void AudioInsertRack::setCreator(AudioInsert::InsertType type, Creator creator)
{
    const int k = int(type);
    if (k >= 0 && k <= 2)
        g_creators[k] = creator;
}

bool AudioInsertRack::processes(const AudioInsert *insert)
{
    return insert->isActive() && !insert->isBypassed();
}

AudioInsert *AudioInsertRack::addInsert(AudioInsert::InsertType type, int index)
{
    AudioInsert *insert = createInsert(type, this);
    if (!insert)
        return nullptr;
    // A position outside the list means the end, and insertAdded reports the real one: 7 in a rack
    // of 3 becomes 3.
    if (index < 0 || index >= count())
        index = count();
    // The counter is not turned back when inserts go, so inserts of one rack do not share a
    // priority. It must be set before applyToChannel, which hands it to BASS.
    insert->m_priority = m_nextPriority++;
    insert->m_channel = m_channel;
    m_inserts.insert(index, insert);
    qCDebug(lcAudio) << "[InsertRack] addInsert type:" << type << "channel:" << m_channel
                     << "active:" << (insert->isActive() ? "true" : "false")
                     << "bypassed:" << (insert->isBypassed() ? "true" : "false");
    if (m_channel && processes(insert))
        insert->applyToChannel(m_channel);
    emit insertAdded(index);
    emit rackChanged();
    return insert;
}

void AudioInsertRack::removeInsert(int index)
{
    if (index < 0 || index >= count())
        return;
    // Taken out of the list first: slots of insertRemoved find the rack without it, and the insert
    // itself is already deleted by then.
    AudioInsert *insert = m_inserts.takeAt(index);
    if (m_channel)
        insert->removeFromChannel(m_channel);
    delete insert;
    emit insertRemoved(index);
    emit rackChanged();
}

void AudioInsertRack::removeInsert(AudioInsert *insert)
{
    const int index = indexOf(insert);
    if (index >= 0)
        removeInsert(index);
}

void AudioInsertRack::moveInsert(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    // The target is the position after the move: 0 to 2 turns A, B, C into B, C, A.
    m_inserts.move(from, to);
    emit insertMoved(from, to);
    emit rackChanged();
}

void AudioInsertRack::setInsertBypassed(int index, bool bypassed)
{
    if (index < 0 || index >= count())
        return;
    m_inserts[index]->setBypassed(bypassed);
    emit insertBypassChanged(index, bypassed);
    emit rackChanged();
}

void AudioInsertRack::setInsertActive(int index, bool active)
{
    if (index < 0 || index >= count())
        return;
    m_inserts[index]->setActive(active);
    emit insertActiveChanged(index, active);
    emit rackChanged();
}

AudioInsert *AudioInsertRack::insertAt(int index) const
{
    return (index >= 0 && index < count()) ? m_inserts[index] : nullptr;
}

int AudioInsertRack::indexOf(AudioInsert *insert) const
{
    return int(m_inserts.indexOf(insert));
}

void AudioInsertRack::setChannel(DWORD channel)
{
    if (channel == m_channel)
        return;
    if (m_channel) {
        for (AudioInsert *insert : std::as_const(m_inserts))
            insert->removeFromChannel(m_channel);
    }
    m_channel = channel;
    // A bypassed or inactive insert follows the channel too, so that turning
    // it on later places it on the right one.
    for (AudioInsert *insert : std::as_const(m_inserts)) {
        // This has to follow the removal above, because removeFromChannel can set an insert's own
        // m_channel to 0.
        insert->m_channel = m_channel;
        if (m_channel && processes(insert))
            insert->applyToChannel(m_channel);
    }
}

void AudioInsertRack::reapply()
{
    if (!m_channel)
        return;
    for (AudioInsert *insert : std::as_const(m_inserts)) {
        if (processes(insert))
            insert->applyToChannel(m_channel);
    }
}

void AudioInsertRack::deleteAll()
{
    // The list is emptied before the inserts are destroyed, so code called meanwhile finds no
    // dangling pointers in it.
    const QList<AudioInsert *> inserts = std::exchange(m_inserts, {});
    for (AudioInsert *insert : inserts) {
        if (m_channel)
            insert->removeFromChannel(m_channel);
        delete insert;
    }
}

void AudioInsertRack::clear()
{
    deleteAll();
    emit rackChanged();
}

QJsonObject AudioInsertRack::toJson() const
{
    QJsonArray inserts;
    for (const AudioInsert *insert : m_inserts)
        inserts.append(insert->toJson());
    QJsonObject o;
    o.insert(QStringLiteral("inserts"), inserts);
    return o;
}

void AudioInsertRack::fromJson(const QJsonObject &object)
{
    // Runs before the key check, so an object without "inserts" leaves an empty rack. The rack
    // emits no signal of its own here.
    deleteAll();
    if (!object.contains(QStringLiteral("inserts")))
        return;
    const QJsonArray inserts = object.value(QStringLiteral("inserts")).toArray();
    for (const QJsonValue &v : inserts) {
        const QJsonObject element = v.toObject();
        const int type = element.value(QStringLiteral("type")).toInt(int(AudioInsert::Custom));
        AudioInsert *insert = createInsert(AudioInsert::InsertType(type), this);
        // An entry whose type has no class is dropped, and the rest still load.
        if (!insert)
            continue;
        insert->m_priority = m_nextPriority++;
        insert->m_channel = m_channel;
        // Settings come before applyToChannel, because the compressor and the equaliser only fill
        // their fields here and send them when applied.
        insert->fromJson(element);
        m_inserts.append(insert);
        if (m_channel && processes(insert))
            insert->applyToChannel(m_channel);
    }
}
