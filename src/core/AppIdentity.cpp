#include "core/AppIdentity.h"
#include "core/JsonReader.h"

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
    // Before any thread: a heap per thread would keep what the decoders'
    // threads freed while clips played, out of malloc_trim's reach.
    mallopt(M_ARENA_MAX, 1);
    // Threads sharing that heap read a big show slower than one thread.
    JsonReader::setParallel(false);
#endif
}
