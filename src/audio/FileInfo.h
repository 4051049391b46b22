#pragma once

// The record of the clip on one playback channel of an audio player: range,
// loop settings, the places of its sync handles and its fade-out time. It is
// the user data of the player's syncs, which read it on the mixing thread:
// every member is atomic, and the sync handles and the active flag it points
// to are atomics of the player. Reports made on a mixing thread reach the
// GUI thread through the clip report queue, never as a queued signal (which
// would allocate and lock there).

#include "audio/engine/AudioLibrary.h"

#include <QObject>

#include <atomic>
#include <thread>

class FileInfo : public QObject
{
    Q_OBJECT

public:
    FileInfo(QObject *parent, std::atomic<bool> *activeFlag);
    ~FileInfo() override;

    int chanelNumber() const { return m_chanelNumber.load(); }
    int numberLoop() const { return m_numberLoop.load(); }
    int loopCount() const { return m_loopCount.load(); }
    double loopStart() const { return m_loopStart.load(); }
    double loopEnd() const { return m_loopEnd.load(); }
    double start() const { return m_start.load(); }
    double end() const { return m_end.load(); }
    bool isLoop() const { return m_isLoop.load(); }
    quint64 timeOut() const { return m_timeOut.load(); }
    std::atomic<bool> *activeFlag() const { return m_activeFlag; }
    std::atomic<HSYNC> *syncLoop() const { return m_syncLoop.load(); }
    std::atomic<HSYNC> *syncStop() const { return m_syncStop.load(); }

signals:
    void setTimelineOut(qulonglong time);
    void sendIsPlaying(int num, bool play);

public slots:
    void setChanelNumber(int n) { m_chanelNumber.store(n); }
    void setNumberLoop(int n) { m_numberLoop.store(n); }
    void setLoopStart(double s) { m_loopStart.store(s); }
    void setLoopend(double s) { m_loopEnd.store(s); }
    void setStart(double s) { m_start.store(s); }
    void setEnd(double s) { m_end.store(s); }
    void setIsLoop(bool on) { m_isLoop.store(on); }
    void setLoopCount(int n) { m_loopCount.store(n); }
    void setSyncLoop(std::atomic<HSYNC> *sync) { m_syncLoop.store(sync); }
    void setSyncStop(std::atomic<HSYNC> *sync) { m_syncStop.store(sync); }
    void setTimeOut(qulonglong ms) { m_timeOut.store(ms); }
    // Relays; callable from the mixing thread (the signal is then emitted
    // on the GUI thread when the report queue is drained).
    void needEmitSetTimelineOut(qulonglong time);
    void needSendIsPlaying();

public:
    // GUI thread: a report handed over by the queue.
    void deliver(int kind, int channel, bool playing, quint64 value);

private:
    bool onOwnThread() const;

    const std::thread::id m_ownThread;
    quint64 m_reportId = 0;
    std::atomic<int> m_chanelNumber{0};
    std::atomic<int> m_numberLoop{0};
    std::atomic<int> m_loopCount{0};
    std::atomic<double> m_loopStart{0.0};
    std::atomic<double> m_loopEnd{0.0};
    std::atomic<double> m_start{0.0};
    std::atomic<double> m_end{0.0};
    std::atomic<bool> m_isLoop{false};
    std::atomic<quint64> m_timeOut{30};
    std::atomic<bool> *const m_activeFlag;
    std::atomic<std::atomic<HSYNC> *> m_syncLoop{nullptr};
    std::atomic<std::atomic<HSYNC> *> m_syncStop{nullptr};
};
