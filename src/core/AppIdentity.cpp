#include "core/AppIdentity.h"

#include <QCoreApplication>

void applyApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orvalis"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("orvalis.show"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvalis"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.3.8"));
}
