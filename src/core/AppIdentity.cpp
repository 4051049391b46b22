#include "core/AppIdentity.h"

#include <csignal>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QCoreApplication>

void applyApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orvalis"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("orvalis.show"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvalis"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.3.8"));
}

void ignoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void keepFrameSizedMemory()
{
#ifdef __GLIBC__
    // 32 MB, the library's upper bound, covers a 4K ARGB frame. Nothing
    // plays yet: IdleMemoryTrim raises the free memory kept at GO.
    mallopt(M_MMAP_THRESHOLD, kFrameMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kFreeHeapKeptIdle);
    // Threads keep a heap each: with one heap for all, the GUI thread
    // building the window and the threads reading the start-up show only
    // wait on its lock (the open took twice as long), while the idle trim
    // gives back as much either way.
#endif
}
