#include "control/OscParameterRegistry.h"

QString OscParameterRegistry::normalizeAddress(const QString &address)
{
    if (address.isEmpty())
        return {};
    QString normalized = address.startsWith(QLatin1Char('/')) ? address : QLatin1Char('/') + address;
    while (normalized.contains(QLatin1String("//")))
        normalized.replace(QLatin1String("//"), QLatin1String("/"));
    return normalized;
}

void OscParameterRegistry::registerParameter(const OscParameterDescriptor &descriptor)
{
    registerParameter(OscParameterDescriptor(descriptor));
}

void OscParameterRegistry::registerParameter(OscParameterDescriptor &&descriptor)
{
    QString address = normalizeAddress(descriptor.address);
    if (address.isEmpty())
        return;
    descriptor.address = address;
    if (descriptor.getter)
        descriptor.value = descriptor.getter();
    m_parameters[address] = std::move(descriptor);
}

void OscParameterRegistry::clear()
{
    m_parameters.clear();
}

bool OscParameterRegistry::contains(const QString &address) const
{
    return m_parameters.contains(normalizeAddress(address));
}

OscParameterDescriptor OscParameterRegistry::descriptor(const QString &address) const
{
    return m_parameters.value(normalizeAddress(address));
}

QStringList OscParameterRegistry::addresses() const
{
    return m_parameters.keys();
}

QVariant OscParameterRegistry::value(const QString &address) const
{
    const auto it = m_parameters.constFind(normalizeAddress(address));
    if (it == m_parameters.constEnd())
        return {};
    return it->getter ? it->getter() : it->value;
}

bool OscParameterRegistry::setValue(const QString &address, const QVariant &value)
{
    const QString key = normalizeAddress(address);
    const auto it = m_parameters.constFind(key);
    if (it == m_parameters.constEnd())
        return false;
    const QString access = it->access.trimmed().toLower();
    if (access != QLatin1String("rw") && access != QLatin1String("wo") && access != QLatin1String("trigger"))
        return false;
    if (!it->setter)
        return false;
    // A trigger without an argument fires with true.
    const QVariant argument = access == QLatin1String("trigger") && !value.isValid() ? QVariant(true) : value;
    // A copy: the setter may rebuild the registry while it runs.
    const std::function<bool(const QVariant &)> setter = it->setter;
    if (!setter(argument))
        return false;
    // The entry as it is now (a rebuild may have replaced it) keeps its
    // getter's answer; without getter its stored value stays.
    const auto after = m_parameters.find(key);
    if (after != m_parameters.end() && after->getter)
        after->value = after->getter();
    return true;
}
