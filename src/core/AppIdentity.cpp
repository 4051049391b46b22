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
    // 32 MB, the library's upper bound, covers a 4K ARGB frame; freed memory
    // is given back only beyond 256 MB at the top of the heap.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}
