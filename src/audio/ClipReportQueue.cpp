/*
 * Carries reports from the posting threads to the GUI thread through a ring of numbered slots.
 * post claims a position, fills its slot, publishes it and writes to the eventfd; the notifier
 * then runs drain, which empties the ring in order and looks up each record by id. The sequence
 * number in a slot tells both sides whose turn it is.
 */
#include "audio/ClipReportQueue.h"

#include "audio/FileInfo.h"

#include <QDebug>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

ClipReportQueue &ClipReportQueue::instance()
{
    static ClipReportQueue queue;
    return queue;
}

ClipReportQueue::ClipReportQueue()
{
    // A sequence equal to a position means that the slot is free for that position, so slot i
    // starts at i.
    for (uint64_t i = 0; i < kCapacity; ++i)
        m_slots[i].sequence.store(i, std::memory_order_relaxed);
    // Non-blocking, so a drain called with nothing signalled does not hang in read.
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd >= 0) {
        m_notifier = new QSocketNotifier(qintptr(m_wakeFd), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &ClipReportQueue::drain);
    }
}

ClipReportQueue::~ClipReportQueue()
{
    // The notifier must stop watching the descriptor before it is closed.
    delete m_notifier;
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

// Ids count up and are not reused, so a late report for a removed record cannot reach a newer one.
quint64 ClipReportQueue::add(FileInfo *record)
{
    const quint64 id = m_nextId++;
    m_records.insert(id, QPointer<FileInfo>(record));
    return id;
}

void ClipReportQueue::remove(quint64 id)
{
    m_records.remove(id);
}

// Bounded multi-producer ring: a producer claims the head slot whose
// sequence says it is free, fills it, then publishes it.
bool ClipReportQueue::post(quint64 id, Kind kind, int channel, bool playing, quint64 value)
{
    uint64_t pos = m_head.load(std::memory_order_relaxed);
    for (;;) {
        Slot &slot = m_slots[pos % kCapacity];
        const uint64_t seq = slot.sequence.load(std::memory_order_acquire);
        const int64_t diff = int64_t(seq) - int64_t(pos);
        // Zero means free, and negative means that the slot still holds a report from the previous
        // lap. Slot 0 goes from 0 to 1 when posted and to 1024 when drained; if position 1024
        // finds 1 there, the ring is full. Positive means another producer took the position, so
        // the head is read again.
        if (diff == 0) {
            if (m_head.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                break;
        } else if (diff < 0) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        } else {
            pos = m_head.load(std::memory_order_relaxed);
        }
    }
    Slot &slot = m_slots[pos % kCapacity];
    slot.id = id;
    slot.kind = kind;
    slot.channel = channel;
    slot.playing = playing;
    slot.value = value;
    // The release store pairs with the acquire load in drain: whoever sees pos + 1 also sees the
    // fields written above.
    slot.sequence.store(pos + 1, std::memory_order_release);
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        (void)!::write(m_wakeFd, &one, sizeof one);
    }
    return true;
}

void ClipReportQueue::drain()
{
    if (m_wakeFd >= 0) {
        // The counter is cleared before the ring is emptied, so a report posted during the loop
        // wakes the notifier again.
        uint64_t count = 0;
        (void)!::read(m_wakeFd, &count, sizeof count);
    }
    if (const int dropped = m_dropped.exchange(0, std::memory_order_relaxed))
        qWarning() << "[PlayerAudio] clip reports lost, the report queue was full:" << dropped;
    for (;;) {
        Slot &slot = m_slots[m_tail % kCapacity];
        // Also stops at a slot that is claimed but not yet published, which keeps the order; its
        // producer signals once it is done.
        if (slot.sequence.load(std::memory_order_acquire) != m_tail + 1)
            return;
        const quint64 id = slot.id;
        const Kind kind = slot.kind;
        const int channel = slot.channel;
        const bool playing = slot.playing;
        const quint64 value = slot.value;
        // The fields are copied out first because a producer may overwrite the slot from here on.
        slot.sequence.store(m_tail + kCapacity, std::memory_order_release);
        ++m_tail;
        // A record deleted meanwhile takes no report.
        const QPointer<FileInfo> record = m_records.value(id);
        if (record)
            record->deliver(kind, channel, playing, value);
    }
}
