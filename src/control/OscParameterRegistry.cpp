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
    const QString address = normalizeAddress(descriptor.address);
    if (address.isEmpty())
        return;
    OscParameterDescriptor copy = descriptor;
    copy.address = address;
    if (copy.getter)
        copy.value = copy.getter();
    m_parameters.insert(address, copy);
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
    const auto it = m_parameters.constFind(normalizeAddress(address));
    if (it == m_parameters.constEnd() || it->access == QLatin1String("ro") || !it->setter)
        return false;
    // A copy: the setter may rebuild the registry while it runs.
    const std::function<bool(const QVariant &)> setter = it->setter;
    return setter(value);
}
