#pragma once

// Hands freed heap memory back to the system once nothing plays. While
// something plays, the C library keeps frame-sized free memory for reuse;
// once idle it gives back what is freed beyond a little at once, and the
// move to idle schedules one trim of every heap, run on this object's thread
// (the GUI thread) a moment later. Anything that starts playing meanwhile
// cancels it, so a trim never delays a GO's start.

#include <QObject>
#include <QTimer>

#include <functional>

class IdleMemoryTrim : public QObject
{
    Q_OBJECT
public:
    // The wait after the last end: the video player lets its decoder and
    // frames go just after its clip's end.
    static constexpr int kDefaultDelayMs = 1500;

    explicit IdleMemoryTrim(QObject *parent = nullptr);
    // The program's own, made on first use; GUI thread only.
    static IdleMemoryTrim *instance();

    // Whether anything plays now. Only a change from playing to idle
    // schedules a trim.
    void setPlaying(bool playing);
    bool isPlaying() const { return m_playing; }
    bool isTrimPending() const { return m_timer.isActive(); }
    int trimCount() const { return m_trims; }

    // One trim a moment from now, as after a move to idle; none while
    // something plays (the move to idle trims then).
    void trimSoon();

    void setDelayMs(int ms) { m_timer.setInterval(ms); }
    // What a trim does and what sets the free memory kept (tests count
    // them); by default trimHeap and keepFreeHeap.
    void setTrimFunction(std::function<void()> trim);
    void setKeepFunction(std::function<void(bool playing)> keep);
    // Every heap of the C library given back down to what is in use.
    static void trimHeap();
    // The free memory a heap keeps at its top: frame-sized while playing.
    static void keepFreeHeap(bool playing);

signals:
    // Just before the trim: owners of memory freed late release it now.
    void aboutToTrim();

private:
    void trim();

    QTimer m_timer;
    std::function<void()> m_trim;
    std::function<void(bool)> m_keep;
    bool m_playing = false;
    int m_trims = 0;
};
