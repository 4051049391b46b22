#include "control/OscParameterRegistry.h"

#include <algorithm>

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

void OscParameterRegistry::registerFamily(OscParameterFamily family)
{
    family.prefix = normalizeAddress(family.prefix);
    if (family.prefix.isEmpty() || !family.entry)
        return;
    m_families.append(std::move(family));
}

void OscParameterRegistry::clear()
{
    m_parameters.clear();
    m_families.clear();
}

int OscParameterRegistry::count() const
{
    qsizetype total = m_parameters.size();
    for (const OscParameterFamily &family : m_families) {
        if (family.count)
            total += family.count();
        else if (family.addresses)
            total += family.addresses().size();
    }
    return int(total);
}

// A single entry first, then the family whose prefix the address has; a
// family's entry carries its getter's answer.
std::optional<OscParameterDescriptor> OscParameterRegistry::find(const QString &key) const
{
    const auto it = m_parameters.constFind(key);
    if (it != m_parameters.constEnd())
        return *it;
    for (const OscParameterFamily &family : m_families) {
        if (!key.startsWith(family.prefix))
            continue;
        std::optional<OscParameterDescriptor> made = family.entry(key);
        if (!made)
            continue;
        made->address = key;
        if (made->getter)
            made->value = made->getter();
        return made;
    }
    return std::nullopt;
}

bool OscParameterRegistry::contains(const QString &address) const
{
    return find(normalizeAddress(address)).has_value();
}

OscParameterDescriptor OscParameterRegistry::descriptor(const QString &address) const
{
    return find(normalizeAddress(address)).value_or(OscParameterDescriptor());
}

QStringList OscParameterRegistry::addresses() const
{
    QStringList all = m_parameters.keys();
    if (m_families.isEmpty())
        return all;
    for (const OscParameterFamily &family : m_families) {
        if (family.addresses)
            all += family.addresses();
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

QVariant OscParameterRegistry::value(const QString &address) const
{
    const QString key = normalizeAddress(address);
    const auto it = m_parameters.constFind(key);
    if (it != m_parameters.constEnd())
        return it->getter ? it->getter() : it->value;
    const std::optional<OscParameterDescriptor> made = find(key);
    return made ? made->value : QVariant();
}

bool OscParameterRegistry::setValue(const QString &address, const QVariant &value)
{
    const QString key = normalizeAddress(address);
    const std::optional<OscParameterDescriptor> entry = find(key);
    if (!entry)
        return false;
    const QString access = entry->access.trimmed().toLower();
    if (access != QLatin1String("rw") && access != QLatin1String("wo") && access != QLatin1String("trigger"))
        return false;
    if (!entry->setter)
        return false;
    // A trigger without an argument fires with true.
    const QVariant argument = access == QLatin1String("trigger") && !value.isValid() ? QVariant(true) : value;
    // A copy: the setter may rebuild the registry while it runs.
    const std::function<bool(const QVariant &)> setter = entry->setter;
    if (!setter(argument))
        return false;
    // The entry as it is now (a rebuild may have replaced it) keeps its
    // getter's answer; without getter its stored value stays.
    const auto after = m_parameters.find(key);
    if (after != m_parameters.end() && after->getter)
        after->value = after->getter();
    return true;
}
