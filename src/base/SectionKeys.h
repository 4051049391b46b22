#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

class QObject;

// The keys a reader of one JSON section looks up. check() reports, one text
// each, a key the reader does not know, a key it needs that is missing, and
// a key whose value is not of the type it reads. The texts name the key by
// its path in the show ("light/patch/fixtures") and are translated.
class SectionKeys
{
public:
    enum Type { AnyType, Object, Array, String, Number, Bool };

    // path: where the section sits, empty for the root of a file.
    explicit SectionKeys(QString path = QString());

    // Read, and an error when missing.
    SectionKeys &required(const QString &key, Type type = AnyType);
    // Read when present.
    SectionKeys &optional(const QString &key, Type type = AnyType);
    // Written or tolerated, never an error.
    SectionKeys &known(const QStringList &keys);
    SectionKeys &knownPrefix(const QString &prefix);
    // What the factory writes of an object: its class and object names, its
    // Qt properties and its dynamic properties ("_q_" ones are Qt's own).
    SectionKeys &knownProperties(const QObject *object);
    static QStringList propertyKeys(const QObject *object);

    QStringList check(const QJsonObject &section) const;
    // The key is present with the type it is read as.
    bool usable(const QJsonObject &section, const QString &key) const;
    bool isKnown(const QString &key) const;

    QString pathOf(const QString &key) const;
    static QString unknownText(const QString &path);
    static QString missingText(const QString &path);
    static QString typeText(const QString &path, Type type);
    static bool hasType(const QJsonValue &value, Type type);

private:
    struct Entry
    {
        Type type = AnyType;
        bool required = false;
    };
    void add(const QString &key, const Entry &entry);

    QString m_path;
    QHash<QString, Entry> m_entries;
    QStringList m_order; // keys in the order given, for the texts
    QStringList m_prefixes;
};
