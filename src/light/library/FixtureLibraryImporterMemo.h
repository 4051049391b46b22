#pragma once

// Inside the fixture importer only: what one file's modes share, made once
// per file, so that a mode costs what its own entries cost whatever the
// size of the file's channel tables, alias lists and matrix.

#include "light/library/FixtureLibraryImporter.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

namespace Orvalis::Light {

// The fine channel aliases of one channel definition, in order, and the
// position of each alias's first occurrence.
struct FineAliases
{
    QStringList inOrder;
    QHash<QString, qsizetype> first;

    explicit FineAliases(const QJsonObject &channel);
};

// The forms (comparison forms, see normalizeChannelKey) that the alias
// table matches with this one, itself left out.
const QStringList &channelNamesMatching(const QString &form);

// One of a fixture's channel tables ("availableChannels" or
// "templateChannels") with the lookups of findChannelDefinition, each
// answered by a hash or a binary search instead of a walk of the table.
// Members are counted in key order; -1 is none.
class ChannelTable
{
public:
    // The members are the sources firstSource, firstSource + 1...
    ChannelTable(const QJsonObject &table, int firstSource);

    int size() const { return int(m_table.size()); }
    QJsonObject member(int index) const;
    int source(int index) const { return m_firstSource + index; }
    // The member stored under the exact key, when it is a non-empty object.
    int directIndex(const QString &key) const;
    // The first member whose fine aliases hold the key.
    int aliasOwner(const QString &key);
    // The first member whose key or name, in comparison form, matches
    // `wanted` (a comparison form) by the alias table or starts with it.
    int comparisonMatch(const QString &wanted);
    // The first member one of whose capabilities switches the alias.
    int switchingOwner(const QString &alias);

private:
    void indexAliases();
    void indexSwitching();
    void indexForms();
    int firstWithPrefix(const QString &wanted) const;

    QJsonObject m_table;
    int m_firstSource;
    bool m_aliasesIndexed = false;
    QHash<QString, int> m_aliasOwner;
    bool m_switchingIndexed = false;
    QHash<QString, int> m_switchingOwner;
    bool m_formsIndexed = false;
    QHash<QString, int> m_formOwner; // each form's first member
    QList<std::pair<QString, int>> m_sortedForms;
    QList<int> m_minTree; // segment tree: the first member over ranges of m_sortedForms
};

// Modes of one file name the same channels again and again: definitions are
// found, templates resolved, pixel keys listed and records made once per
// file. Every entry carries the source of its fine aliases: a table member,
// a resolved template, or none (GenericSource, UnusedSource).
struct OpenFixtureLibraryImporter::ChannelMemo
{
    static constexpr int GenericSource = -1;
    static constexpr int UnusedSource = -2;

    explicit ChannelMemo(const QJsonObject &fixture);

    QJsonObject fixture;
    ChannelTable available;
    ChannelTable templates;

    // findChannelDefinition.
    bool findDefinition(const QString &key, ModeChannelEntry *entry);
    // resolveTemplateChannel.
    bool resolveTemplate(const QString &name, const QString &pixelKey, ModeChannelEntry *entry);
    // repeatForPixelKeys.
    QStringList pixelKeys(const QJsonValue &repeatFor, QString *reason);
    const FineAliases &aliasesOf(int source);
    // A switching channel: the channel its trigger selects at the trigger's
    // default value, named after the alias. Templates take the pixel key.
    bool resolveSwitching(const QString &alias, const QString &pixelKey, bool inTemplates,
                          ModeChannelEntry *entry);
    // A template's key, fine alias or switching alias with a pixel key (or
    // pixel group) written in its place.
    bool findPixelChannel(const QString &key, ModeChannelEntry *entry);

    // The records of an entry, numbered, without their 16-bit pairing.
    void make(const ModeChannelEntry &entry, int number, FixtureChannel &channel, FixtureParameter &parameter);

private:
    struct Resolved
    {
        bool found = false;
        ModeChannelEntry entry;
    };
    QHash<QString, Resolved> m_definitions; // by channel key
    QHash<QString, Resolved> m_templates; // by template name, U+001F, pixel key
    QHash<QString, std::pair<QStringList, QString>> m_pixelKeys; // by repeatFor text: keys, reason
    int noteSource(int source, const QJsonObject &definition);
    void switchCapability(const QJsonObject &switches, bool inTemplates);

    QHash<QString, Resolved> m_switching; // by table (a, t), substituted alias
    QSet<QString> m_switchingBusy;
    bool m_pixelNamesIndexed = false;
    QHash<QString, std::pair<QString, QString>> m_pixelNames; // key: template name, pixel key

    QHash<int, QJsonObject> m_sourceDefinitions;
    QHash<int, FineAliases> m_aliases;
    int m_nextSource;

    struct Made
    {
        FixtureChannel channel;
        FixtureParameter parameter;
    };
    QHash<QString, Made> m_made; // by key, U+001F, source
};

} // namespace Orvalis::Light
