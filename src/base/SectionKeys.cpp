/*
 * Holds what a reader expects of one JSON section and compares a section with it. The reader
 * declares its keys through chained calls that fill m_entries, m_order and m_prefixes; check()
 * then turns each difference into a translated text, and usable() answers for a single key.
 * Nothing here changes the section or stops the reading, so the caller decides what a reported
 * text means.
 */
#include "base/SectionKeys.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QMetaProperty>
#include <QObject>

#include <utility>

SectionKeys::SectionKeys(QString path)
    : m_path(std::move(path))
{
}

// A key given twice keeps its first place in m_order while the later entry replaces the type and
// the required flag, so m_order holds no duplicates and each of its keys has an entry.
void SectionKeys::add(const QString &key, const Entry &entry)
{
    if (!m_entries.contains(key))
        m_order.append(key);
    m_entries.insert(key, entry);
}

SectionKeys &SectionKeys::required(const QString &key, Type type)
{
    add(key, {type, true});
    return *this;
}

SectionKeys &SectionKeys::optional(const QString &key, Type type)
{
    add(key, {type, false});
    return *this;
}

// Keys already declared are skipped, so a broad list such as an object's properties cannot loosen
// a required key or its type. A later required() or optional() still replaces an entry made here.
SectionKeys &SectionKeys::known(const QStringList &keys)
{
    for (const QString &key : keys) {
        if (!m_entries.contains(key))
            add(key, {AnyType, false});
    }
    return *this;
}

SectionKeys &SectionKeys::knownPrefix(const QString &prefix)
{
    m_prefixes.append(prefix);
    return *this;
}

// Lists names only and reads no values. Dynamic properties are those set at the time of the call;
// ones added later are not included. A null object gives an empty list.
QStringList SectionKeys::propertyKeys(const QObject *object)
{
    QStringList keys;
    if (!object)
        return keys;
    keys << QStringLiteral("className") << QStringLiteral("objectName");
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        keys << QString::fromLatin1(meta->property(i).name());
    const QList<QByteArray> dynamic = object->dynamicPropertyNames();
    for (const QByteArray &name : dynamic)
        keys << QString::fromLatin1(name);
    return keys;
}

SectionKeys &SectionKeys::knownProperties(const QObject *object)
{
    // Covers Qt's internal dynamic properties by prefix, since the section may hold some that this
    // object does not carry now.
    knownPrefix(QStringLiteral("_q_"));
    return known(propertyKeys(object));
}

bool SectionKeys::isKnown(const QString &key) const
{
    if (m_entries.contains(key))
        return true;
    for (const QString &prefix : m_prefixes) {
        if (key.startsWith(prefix))
            return true;
    }
    return false;
}

// A missing key arrives as an undefined value and fails for every type. JSON null counts as
// present, so it passes AnyType but no other type.
bool SectionKeys::hasType(const QJsonValue &value, Type type)
{
    switch (type) {
    case AnyType:
        return !value.isUndefined();
    case Object:
        return value.isObject();
    case Array:
        return value.isArray();
    case String:
        return value.isString();
    case Number:
        return value.isDouble();
    case Bool:
        return value.isBool();
    }
    return false;
}

// A key that was never declared is held to AnyType, so it only has to be present.
bool SectionKeys::usable(const QJsonObject &section, const QString &key) const
{
    const auto entry = m_entries.constFind(key);
    return hasType(section.value(key), entry == m_entries.constEnd() ? AnyType : entry->type);
}

// Unknown keys come first, in the section's own order, then missing or mistyped ones in the order
// declared. Keys from known() are optional and AnyType, so the second pass never reports them.
QStringList SectionKeys::check(const QJsonObject &section) const
{
    QStringList texts;
    for (auto it = section.constBegin(); it != section.constEnd(); ++it) {
        if (!isKnown(it.key()))
            texts << unknownText(pathOf(it.key()));
    }
    for (const QString &key : m_order) {
        const Entry &entry = m_entries[key];
        const auto found = section.constFind(key);
        if (found == section.constEnd()) {
            if (entry.required)
                texts << missingText(pathOf(key));
        } else if (!hasType(found.value(), entry.type)) {
            texts << typeText(pathOf(key), entry.type);
        }
    }
    return texts;
}

// With the path "light/patch" the key "fixtures" gives "light/patch/fixtures"; at the root the key
// stands alone, without a leading slash.
QString SectionKeys::pathOf(const QString &key) const
{
    return m_path.isEmpty() ? key : m_path + QLatin1Char('/') + key;
}

QString SectionKeys::unknownText(const QString &path)
{
    return QCoreApplication::translate("SectionKeys", "%1: unknown key, not read").arg(path);
}

QString SectionKeys::missingText(const QString &path)
{
    return QCoreApplication::translate("SectionKeys", "%1: missing").arg(path);
}

QString SectionKeys::typeText(const QString &path, Type type)
{
    switch (type) {
    case Object:
        return QCoreApplication::translate("SectionKeys", "%1: not an object, not read").arg(path);
    case Array:
        return QCoreApplication::translate("SectionKeys", "%1: not a list, not read").arg(path);
    case String:
        return QCoreApplication::translate("SectionKeys", "%1: not a text, not read").arg(path);
    case Number:
        return QCoreApplication::translate("SectionKeys", "%1: not a number, not read").arg(path);
    case Bool:
        return QCoreApplication::translate("SectionKeys", "%1: not true or false, not read").arg(path);
    case AnyType:
        break;
    }
    // AnyType fails only for an absent value, so the text for a missing key fits it.
    return missingText(path);
}
