#pragma once

#include <QObject>

#include <atomic>
#include <cstddef>
#include <memory>

class QSocketNotifier;

// Carries MIDI messages from the input layer's threads (JACK's real-time
// cycle among them) to the GUI thread. push neither allocates nor locks:
// each message is copied into a pre-allocated slot and an eventfd wakes the
// GUI thread, which hands the messages on in the order they were pushed.
class MidiInputQueue : public QObject
{
    Q_OBJECT
public:
    // Longer messages (system exclusive) are dropped and counted.
    static constexpr std::size_t kMaxMessageSize = 16;

    // capacity: rounded up to a power of two.
    explicit MidiInputQueue(std::size_t capacity = 4096, QObject *parent = nullptr);
    ~MidiInputQueue() override;

    // Any thread. False when the queue is full or the message too long.
    bool push(int deviceIndex, const unsigned char *bytes, std::size_t size) noexcept;
    // Messages pushed and dropped so far.
    quint64 droppedCount() const { return m_dropped.load(std::memory_order_relaxed); }

    // GUI thread: hands on everything queued now. Runs by itself on the wake.
    void drain();

signals:
    void messageReceived(int deviceIndex, const QByteArray &bytes);
    // Messages were dropped since the last drain.
    void overflowed(quint64 droppedTotal);

private:
    struct Slot
    {
        std::atomic<std::size_t> sequence;
        int deviceIndex;
        unsigned char size;
        unsigned char bytes[kMaxMessageSize];
    };

    void wake() noexcept;

    std::unique_ptr<Slot[]> m_slots;
    std::size_t m_mask = 0;
    alignas(64) std::atomic<std::size_t> m_enqueuePos{0};
    alignas(64) std::size_t m_dequeuePos = 0;
    std::atomic<quint64> m_dropped{0};
    quint64 m_droppedSeen = 0;
    std::atomic<bool> m_wakePending{false};
    int m_eventFd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
