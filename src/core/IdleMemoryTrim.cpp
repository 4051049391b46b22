/*
 * Trims the heap some time after playing ends. A change of state in setPlaying sets how much free
 * memory is kept, then stops or starts the single-shot timer whose timeout runs trim. The signal
 * goes out before the heap is trimmed, so memory freed by directly connected slots is included.
 */
#include "core/IdleMemoryTrim.h"

#include "core/AppIdentity.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QCoreApplication>
#include <QPointer>

IdleMemoryTrim::IdleMemoryTrim(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDefaultDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &IdleMemoryTrim::trim);
}

IdleMemoryTrim *IdleMemoryTrim::instance()
{
    // The pointer turns null when the application deletes its child, so no dangling object is
    // returned.
    static QPointer<IdleMemoryTrim> s_instance;
    if (!s_instance)
        s_instance = new IdleMemoryTrim(QCoreApplication::instance());
    return s_instance;
}

void IdleMemoryTrim::setPlaying(bool playing)
{
    // A repeated idle report must not restart the wait.
    if (playing == m_playing)
        return;
    m_playing = playing;
    if (m_keep)
        m_keep(playing);
    else
        keepFreeHeap(playing);
    if (playing)
        m_timer.stop();
    else
        m_timer.start();
}

void IdleMemoryTrim::trimSoon()
{
    // Starting a running timer restarts its wait, so several calls close together end in one trim.
    if (!m_playing)
        m_timer.start();
}

void IdleMemoryTrim::setTrimFunction(std::function<void()> trim)
{
    m_trim = std::move(trim);
}

void IdleMemoryTrim::setKeepFunction(std::function<void(bool)> keep)
{
    m_keep = std::move(keep);
}

void IdleMemoryTrim::keepFreeHeap(bool playing)
{
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, playing ? kFreeHeapKeptWhilePlaying : kFreeHeapKeptIdle);
#else
    Q_UNUSED(playing);
#endif
}

void IdleMemoryTrim::trimHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void IdleMemoryTrim::trim()
{
    if (m_playing)
        return;
    emit aboutToTrim();
    ++m_trims;
    if (m_trim)
        m_trim();
    else
        trimHeap();
}
