/*
 * Hands short messages from many producer threads to one consumer through a ring of slots. The
 * sequence number in each slot tells whose turn it is: equal to the position, it is free; one
 * above, it is filled. Producers wake the consumer through an eventfd, whose notifier runs the
 * drain. Drops are counted by the producers and reported by the consumer.
 */
#include "control/midiin/MidiInputQueue.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

MidiInputQueue::MidiInputQueue(std::size_t capacity, QObject *parent)
    : QObject(parent)
{
    // A power of two lets a mask replace the modulo: 5000 becomes 8192, with the mask 8191.
    std::size_t size = 2;
    while (size < capacity)
        size <<= 1;
    m_slots.reset(new Slot[size]);
    for (std::size_t i = 0; i < size; ++i)
        m_slots[i].sequence.store(i, std::memory_order_relaxed);
    m_mask = size - 1;
    m_eventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_eventFd >= 0) {
        m_notifier = new QSocketNotifier(m_eventFd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            quint64 count = 0;
            // Reading sets the eventfd's counter back to zero; otherwise the notifier would fire
            // again at once.
            [[maybe_unused]] const ssize_t n = ::read(m_eventFd, &count, sizeof count);
            drain();
        });
    } else {
        qWarning() << "[MidiManager] cannot create the MIDI input wake-up:" << strerror(errno);
    }
}

MidiInputQueue::~MidiInputQueue()
{
    // Goes before the descriptor is closed, so it never watches a closed one.
    delete m_notifier;
    if (m_eventFd >= 0)
        ::close(m_eventFd);
}

// A bounded multi-producer queue (one sequence number per slot): a producer
// claims a position, fills its slot and publishes it by the sequence.
bool MidiInputQueue::push(int deviceIndex, const unsigned char *bytes, std::size_t size) noexcept
{
    if (size > kMaxMessageSize) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        wake();
        return false;
    }
    std::size_t pos = m_enqueuePos.load(std::memory_order_relaxed);
    Slot *slot = nullptr;
    for (;;) {
        slot = &m_slots[pos & m_mask];
        const std::size_t seq = slot->sequence.load(std::memory_order_acquire);
        // Zero: free. Negative: still unread from the last lap, so the queue is full. Positive:
        // another producer took the position. With 4 slots, position 4 finds sequence 1 in slot 0
        // (-3) until the drain sets it to 4.
        const std::intptr_t diff = std::intptr_t(seq) - std::intptr_t(pos);
        if (diff == 0) {
            if (m_enqueuePos.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                break;
        } else if (diff < 0) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            wake();
            return false;
        } else {
            pos = m_enqueuePos.load(std::memory_order_relaxed);
        }
    }
    slot->deviceIndex = deviceIndex;
    slot->size = static_cast<unsigned char>(size);
    std::memcpy(slot->bytes, bytes, size);
    // The release store makes the filled fields visible to the drain, which loads the sequence
    // with acquire.
    slot->sequence.store(pos + 1, std::memory_order_release);
    wake();
    return true;
}

// One eventfd write per batch: the GUI thread clears the flag before it
// drains, so a message pushed after the clear writes again.
void MidiInputQueue::wake() noexcept
{
    if (m_eventFd < 0 || m_wakePending.exchange(true))
        return;
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_eventFd, &one, sizeof one);
}

void MidiInputQueue::drain()
{
    m_wakePending.store(false);
    for (;;) {
        Slot &slot = m_slots[m_dequeuePos & m_mask];
        // Also stops at a slot that is claimed but not yet published, which keeps the order; its
        // producer wakes the drain afterwards.
        if (slot.sequence.load(std::memory_order_acquire) != m_dequeuePos + 1)
            break;
        const int index = slot.deviceIndex;
        const QByteArray bytes(reinterpret_cast<const char *>(slot.bytes), slot.size);
        // Frees the slot for the next lap, only after its bytes were copied out.
        slot.sequence.store(m_dequeuePos + m_mask + 1, std::memory_order_release);
        ++m_dequeuePos;
        emit messageReceived(index, bytes);
    }
    const quint64 dropped = m_dropped.load(std::memory_order_relaxed);
    if (dropped != m_droppedSeen) {
        m_droppedSeen = dropped;
        emit overflowed(dropped);
    }
}
