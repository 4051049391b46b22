#include "core/AppIdentity.h"

#include <csignal>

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
