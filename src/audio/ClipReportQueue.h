#pragma once

// Hands the reports of the player's syncs from the mixing threads to the GUI
// thread without allocating or locking: a fixed ring that any thread may
// post to, and an eventfd that wakes a socket notifier on the GUI thread,
// which drains the ring in order and delivers each report to its record.

#include <QHash>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdint>

class FileInfo;
class QSocketNotifier;

class ClipReportQueue : public QObject
{
    Q_OBJECT

public:
    enum Kind : uint8_t { IsPlaying, TimelineOut };

    // Created on first use, on the GUI thread.
    static ClipReportQueue &instance();

    // GUI thread: records receive their reports by id while registered.
    quint64 add(FileInfo *record);
    void remove(quint64 id);

    // Any thread, lock-free and allocation-free. False when the ring is full.
    bool post(quint64 id, Kind kind, int channel, bool playing, quint64 value = 0);

    // GUI thread: delivers every waiting report now.
    void drain();

private:
    ClipReportQueue();
    ~ClipReportQueue() override;

    struct Slot
    {
        std::atomic<uint64_t> sequence{0};
        quint64 id = 0;
        quint64 value = 0;
        int channel = 0;
        Kind kind = IsPlaying;
        bool playing = false;
    };
    static constexpr uint64_t kCapacity = 1024;

    Slot m_slots[kCapacity];
    alignas(64) std::atomic<uint64_t> m_head{0};
    alignas(64) uint64_t m_tail = 0;
    std::atomic<int> m_dropped{0};
    int m_wakeFd = -1;
    QSocketNotifier *m_notifier = nullptr;
    quint64 m_nextId = 1;
    QHash<quint64, QPointer<FileInfo>> m_records;
};
