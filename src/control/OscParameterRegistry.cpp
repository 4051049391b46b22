/*
 * Keeps the tree of addressable parameters and answers reads, writes and the JSON description from
 * it. A rebuild empties the tree and lets the provider fill it again with single entries and
 * families. Lookups normalise the address, try the single entries first and then ask the families
 * in the order they were registered. A write runs the entry's setter, looks the entry up again
 * because the setter may have changed the tree, and then announces the new value. Getters, setters
 * and the provider are outside callables that may call back in, so the code works on copies around
 * them.
 */
#include "control/OscParameterRegistry.h"

#include "control/OscNumbers.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonValue>
#include <QMap>

#include <algorithm>

namespace {

bool byAddress(const OscParameterDescriptor &a, const OscParameterDescriptor &b)
{
    // QString's operator compares code units, so the order is case-sensitive and independent of
    // the locale: "/a/10" comes before "/a/2".
    return a.address < b.address;
}

// Entries whose value is a number or a list of numbers.
bool isNumberEntry(const OscParameterDescriptor &p)
{
    // Blanks and case in the type are ignored, so " Float" counts as a number entry too.
    const QString type = p.type.trimmed().toLower();
    return type == QLatin1String("float") || type == QLatin1String("int") || type == QLatin1String("list");
}

// A received value as the log shows it: numbers and texts as they are,
// a list in brackets, at most 64 characters.
QString valueText(const QVariant &value)
{
    QString text;
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        // Each element is cut to 64 characters on its own, then the joined list is cut again.
        for (const QVariant &element : value.toList())
            parts << valueText(element);
        text = QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    } else {
        text = value.toString();
    }
    // 63 characters and the ellipsis make the 64.
    return text.size() > 64 ? text.left(63) + QChar(0x2026) : text;
}

QVariant currentValue(const OscParameterDescriptor &p)
{
    // The getter's answer is returned but not stored, so the entry's own value may be older than
    // what is read here.
    return p.getter ? p.getter() : p.value;
}

QJsonObject parameterObject(const OscParameterDescriptor &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("address"), p.address);
    o.insert(QStringLiteral("name"), p.name);
    o.insert(QStringLiteral("category"), p.category);
    o.insert(QStringLiteral("type"), p.type);
    o.insert(QStringLiteral("access"), p.access);
    o.insert(QStringLiteral("min"), QJsonValue::fromVariant(p.min));
    o.insert(QStringLiteral("max"), QJsonValue::fromVariant(p.max));
    // Asks the getter now, so the JSON carries the present value even when the descriptor was
    // collected without calling it.
    o.insert(QStringLiteral("value"), QJsonValue::fromVariant(currentValue(p)));
    o.insert(QStringLiteral("description"), p.description);
    o.insert(QStringLiteral("tags"), QJsonArray::fromStringList(p.tags));
    return o;
}

} // namespace

OscParameterRegistry::OscParameterRegistry(QObject *parent)
    : QObject(parent)
{
}

OscParameterRegistry::~OscParameterRegistry() = default;

QString OscParameterRegistry::normalizeAddress(const QString &address)
{
    QString normalized = address.trimmed();
    if (normalized.isEmpty())
        return {};
    if (!normalized.startsWith(QLatin1Char('/')))
        normalized.prepend(QLatin1Char('/'));
    // One pass only halves a run of slashes, hence the loop: "////" becomes "//", then "/". A
    // slash at the end stays, so "/a/" and "/a" are two addresses.
    while (normalized.contains(QLatin1String("//")))
        normalized.replace(QLatin1String("//"), QLatin1String("/"));
    return normalized;
}

QStringList OscParameterRegistry::knownCategories()
{
    return KnownOscCategories;
}

void OscParameterRegistry::setProvider(Provider provider)
{
    m_provider = std::move(provider);
}

void OscParameterRegistry::reset()
{
    // Moved out first: a released callable may reach back into the registry.
    QHash<QString, OscParameterDescriptor> parameters;
    QList<OscParameterFamily> families;
    // After the swaps the members are already empty, and the old entries die with the locals at
    // the end of the function. A callable's destructor that calls back in finds an empty tree, not
    // one half destroyed.
    parameters.swap(m_parameters);
    families.swap(m_families);
    m_refusalsNamed.clear();
}

void OscParameterRegistry::rebuild()
{
    // Room for a tree as large as the last one: growing a large table
    // entry by entry moves every descriptor at each doubling.
    const qsizetype previous = m_parameters.size();
    // The size had to be read before this, since the reset leaves the table at zero.
    reset();
    m_parameters.reserve(previous);
    // A copy: the provider may replace itself while it runs.
    if (const Provider provider = m_provider)
        provider();
    // Emitted without a provider as well: the tree is then simply empty.
    emit registryChanged();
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
    // The stored address is the normalised key itself, so an entry's address and its key in the
    // table agree.
    descriptor.address = address;
    if (descriptor.getter)
        descriptor.value = descriptor.getter();
    // The getter has run before this insert, so it still sees the tree without the new entry.
    m_parameters.insert(address, std::move(descriptor));
}

void OscParameterRegistry::registerFamily(OscParameterFamily family)
{
    // The prefix takes the same form as the looked-up keys, otherwise the startsWith test in find
    // would miss it.
    family.prefix = normalizeAddress(family.prefix);
    // A family without an entry function could answer no lookup, so it is ignored. The address
    // list and the count may be absent.
    if (family.prefix.isEmpty() || !family.entry)
        return;
    m_families.append(std::move(family));
}

void OscParameterRegistry::unregisterParameter(const QString &address)
{
    // Only a single entry goes. If a family also holds the address, the family answers for it from
    // now on.
    m_parameters.remove(normalizeAddress(address));
    emit registryChanged();
}

void OscParameterRegistry::clear()
{
    // The provider stays set, so a later rebuild fills the tree again.
    reset();
    emit registryChanged();
}

int OscParameterRegistry::count() const
{
    qsizetype total = m_parameters.size();
    for (const OscParameterFamily &family : m_families) {
        // The family's own count is preferred because listing builds every address string. A
        // family with neither function adds nothing.
        if (family.count)
            total += family.count();
        else if (family.addresses)
            total += family.addresses().size();
    }
    // A plain sum: 3 single entries and a family of 10 give 13, without comparing their addresses.
    return int(total);
}

// A single entry first, then the family whose prefix the address has; a
// family's entry carries its getter's answer when withValue is set.
std::optional<OscParameterDescriptor> OscParameterRegistry::find(const QString &key, bool withValue) const
{
    const auto it = m_parameters.constFind(key);
    // A single entry comes back with its stored value, whatever withValue says; its getter is not
    // called here.
    if (it != m_parameters.constEnd())
        return *it;
    for (const OscParameterFamily &family : m_families) {
        if (!key.startsWith(family.prefix))
            continue;
        // The prefix is only a first filter on the text. The family decides, and when it has no
        // such entry the next family is asked.
        std::optional<OscParameterDescriptor> made = family.entry(key);
        if (!made)
            continue;
        // The key replaces whatever address the family filled in, so callers can rely on the
        // normalised one.
        made->address = key;
        if (withValue && made->getter)
            made->value = made->getter();
        return made;
    }
    return std::nullopt;
}

bool OscParameterRegistry::contains(const QString &address) const
{
    const QString key = normalizeAddress(address);
    // The table is asked first to spare copying a descriptor; a family's entry is made without
    // running its getter.
    return m_parameters.contains(key) || find(key, false).has_value();
}

OscParameterDescriptor OscParameterRegistry::descriptor(const QString &address) const
{
    return find(normalizeAddress(address)).value_or(OscParameterDescriptor());
}

QStringList OscParameterRegistry::addresses() const
{
    QStringList all = m_parameters.keys();
    for (const OscParameterFamily &family : m_families) {
        if (family.addresses)
            all += family.addresses();
    }
    // Sorted first because std::unique only removes equal neighbours.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

QList<OscParameterDescriptor> OscParameterRegistry::parameters() const
{
    QList<OscParameterDescriptor> all;
    all.reserve(m_parameters.size());
    for (const OscParameterDescriptor &p : m_parameters)
        all.append(p);
    for (const OscParameterFamily &family : m_families) {
        if (!family.addresses)
            continue;
        for (const QString &address : family.addresses()) {
            const QString key = normalizeAddress(address);
            // The single entry was already added above and has priority over the family's.
            if (m_parameters.contains(key))
                continue;
            // Goes through find instead of this family's entry function, so the lookup order
            // decides here just as it does for a single address.
            if (std::optional<OscParameterDescriptor> made = find(key, false))
                all.append(std::move(*made));
        }
    }
    std::sort(all.begin(), all.end(), byAddress);
    // Two families listing the same address: the first one answers.
    all.erase(std::unique(all.begin(), all.end(),
                          [](const OscParameterDescriptor &a, const OscParameterDescriptor &b) {
                              return a.address == b.address;
                          }),
              all.end());
    return all;
}

QVariant OscParameterRegistry::value(const QString &address) const
{
    const QString key = normalizeAddress(address);
    const auto it = m_parameters.constFind(key);
    // A single entry is asked live; a family's entry below had its getter called by find when it
    // was made.
    if (it != m_parameters.constEnd())
        return currentValue(*it);
    const std::optional<OscParameterDescriptor> made = find(key);
    return made ? made->value : QVariant();
}

bool OscParameterRegistry::setValue(const QString &address, const QVariant &value)
{
    const QString key = normalizeAddress(address);
    // Held as a copy, so it stays usable even if the setter empties the tree.
    const std::optional<OscParameterDescriptor> entry = find(key, false);
    if (!entry)
        return false;
    const QString access = entry->access.trimmed().toLower();
    if (access != QLatin1String("rw") && access != QLatin1String("wo") && access != QLatin1String("trigger"))
        return false;
    if (!entry->setter)
        return false;
    // Checked before the setter runs, so a refused number changes nothing. One bad element refuses
    // the whole list: 1, NaN, 3 is turned down.
    if (isNumberEntry(*entry) && OscNumbers::notFinite(value)) {
        // A controller streaming bad values to one address would otherwise write a line for each
        // message.
        if (!m_refusalsNamed.contains(key)) {
            m_refusalsNamed.insert(key);
            qWarning().noquote() << "[OSC] refused" << key << "-" << valueText(value) << "is not a finite number";
        }
        return false;
    }
    // A trigger without an argument fires with true.
    const QVariant argument = access == QLatin1String("trigger") && !value.isValid() ? QVariant(true) : value;
    // A copy: the setter may rebuild the registry while it runs.
    const std::function<bool(const QVariant &)> setter = entry->setter;
    // When the setter declines, the stored value stays and no signal goes out.
    if (!setter(argument))
        return false;
    // The entry as it is now (a rebuild may have replaced or removed it)
    // keeps its getter's answer; without getter its stored value stays.
    QVariant stored;
    // Looked up again: an iterator taken before the setter ran would not survive a rebuild.
    const auto after = m_parameters.find(key);
    if (after != m_parameters.end()) {
        if (after->getter)
            after->value = after->getter();
        stored = after->value;
    } else if (const std::optional<OscParameterDescriptor> made = find(key)) {
        // Nothing is stored for a family's entry; find made it anew and took its getter's answer.
        stored = made->value;
    } else {
        // The setter did accept the value, so this is a success, but no entry is left to announce.
        return true;
    }
    // The value is a local copy, so a slot that rebuilds the tree does not pull it away from the
    // slots after it.
    emit parameterValueChanged(key, stored);
    return true;
}

QJsonObject OscParameterRegistry::apiDescription() const
{
    QJsonArray parameters;
    QMap<QString, QJsonArray> categories;
    // Entered up front, so a category without parameters still appears, with an empty array.
    for (const QString &known : KnownOscCategories)
        categories.insert(known, QJsonArray());
    // The list arrives sorted by address, so the full array and each category's array keep that
    // order.
    for (const OscParameterDescriptor &p : this->parameters()) {
        const QJsonObject object = parameterObject(p);
        parameters.append(object);
        const QString trimmed = p.category.trimmed();
        // A category outside the known ones gets its own array on first use; a blank one goes to
        // "uncategorized".
        categories[trimmed.isEmpty() ? QStringLiteral("uncategorized") : trimmed].append(object);
    }
    QJsonObject byCategory;
    for (auto it = categories.constBegin(); it != categories.constEnd(); ++it)
        byCategory.insert(it.key(), it.value());

    QJsonObject document;
    document.insert(QStringLiteral("app"), QStringLiteral("Orvalis"));
    document.insert(QStringLiteral("api"), QStringLiteral("osc"));
    document.insert(QStringLiteral("version"), QStringLiteral("1.0"));
    document.insert(QStringLiteral("parameters"), parameters);
    document.insert(QStringLiteral("categories"), byCategory);
    // QMap keys are already in code-unit order.
    document.insert(QStringLiteral("categoryNames"), QJsonArray::fromStringList(categories.keys()));
    return document;
}
