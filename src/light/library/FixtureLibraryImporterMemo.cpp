/*
 * Resolves the channel keys a fixture's modes name into definitions and records, caching results
 * per fixture. ChannelMemo holds two ChannelTables whose indexes are built on first use. Its
 * findDefinition goes from exact key through aliases, switching channels and pixel names to loose
 * name matches, and may re-enter itself through resolveSwitching or resolveTemplate. A resolved
 * entry carries a source number under which its definition was noted; aliasesOf reads the fine
 * aliases back by that number, and make keys its records on it. Cached results are not refreshed,
 * so a memo fits the one fixture it was built from.
 */
#include "light/library/FixtureLibraryImporterMemo.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace Orvalis::Light {

namespace {

// Placeholder inside template names. Replacing it substitutes each occurrence in the name, not
// just the first.
const QString kPixelKey = QStringLiteral("$pixelKey");

// Inserts unless the key is there already: the first one stays.
template<typename Key, typename Value>
void insertFirst(QHash<Key, Value> &hash, const Key &key, const Value &value)
{
    // QHash::insert overwrites, so without this check the last table member in key order would win
    // instead of the first.
    if (!hash.contains(key))
        hash.insert(key, value);
}

// Taken by value, so the caller's definition keeps its own name.
QJsonObject renamed(QJsonObject definition, const QString &name)
{
    definition.insert(QLatin1String("name"), name);
    return definition;
}

// "capabilities", or the single "capability", as objects.
QList<QJsonObject> capabilitiesOf(const QJsonObject &channel)
{
    QList<QJsonObject> list;
    // The single capability goes in first, and order matters: resolveSwitching falls back on the
    // first capability that switches its alias. Missing keys and entries that are not objects add
    // nothing.
    const QJsonValue single = channel.value(QLatin1String("capability"));
    if (single.isObject())
        list.append(single.toObject());
    for (const QJsonValue &value : channel.value(QLatin1String("capabilities")).toArray()) {
        if (value.isObject())
            list.append(value.toObject());
    }
    return list;
}

// A raw DMX value in the channel's own resolution; -1 when unreadable.
qint64 rawDmxValue(const QJsonValue &value, int bytes)
{
    // Highest value of the resolution: 255 for one byte, 65535 for two, 16777215 for three. The
    // shift needs bytes below 8.
    const qint64 top = (qint64(1) << (8 * bytes)) - 1;
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Fractions are refused rather than rounded, so 12.5 gives -1.
        return std::isfinite(number) && number == std::trunc(number) && number >= 0 && number <= double(top)
            ? qint64(number)
            : -1;
    }
    // Values that are neither number nor string become empty text here, fail to parse and end as
    // -1.
    const QString text = value.toString().trimmed();
    bool ok = false;
    if (text.endsWith(QLatin1Char('%'))) {
        const double percent = text.chopped(1).toDouble(&ok);
        // Percentages scale to the top value and round half up: "50%" is 127.5 in 8 bits and gives
        // 128, and 32768 in 16 bits.
        return ok && percent >= 0 && percent <= 100 ? qint64(std::round(percent * double(top) / 100.0)) : -1;
    }
    const qint64 number = text.toLongLong(&ok, 10);
    return ok && number >= 0 && number <= top ? number : -1;
}

const char *resolutionText(int bytes)
{
    // Anything under two bytes reads as 8bit, anything over three as 24bit.
    return bytes >= 3 ? "24bit" : bytes == 2 ? "16bit" : "8bit";
}

} // namespace

// For aliases a, b, a the list keeps three items, while the hash gives a position 0 and b position
// 1.
FineAliases::FineAliases(const QJsonObject &channel)
    : inOrder(OpenFixtureLibraryImporter::fineChannelAliasesOf(channel))
{
    first.reserve(inOrder.size());
    for (qsizetype i = 0; i < inOrder.size(); ++i)
        insertFirst(first, inOrder.at(i), i);
}

// The table is not changed after construction, so an index keeps naming the same member and the
// lazily built indexes cannot go stale.
ChannelTable::ChannelTable(const QJsonObject &table, int firstSource)
    : m_table(table)
    , m_firstSource(firstSource)
{
}

// The index must lie in 0 to size() - 1; the -1 that lookups return for none must be filtered out
// by the caller. A member that is not an object comes back empty.
QJsonObject ChannelTable::member(int index) const
{
    return (m_table.constBegin() + index).value().toObject();
}

int ChannelTable::directIndex(const QString &key) const
{
    // An empty definition counts as absent, which lets findDefinition go on to the other table and
    // the aliases.
    const auto found = m_table.constFind(key);
    if (found == m_table.constEnd() || found.value().toObject().isEmpty())
        return -1;
    return int(found - m_table.constBegin());
}

void ChannelTable::indexAliases()
{
    // A flag is used rather than a test for an empty hash, because a table without aliases would
    // otherwise be walked again on each lookup.
    if (m_aliasesIndexed)
        return;
    m_aliasesIndexed = true;
    int index = 0;
    for (auto it = m_table.constBegin(); it != m_table.constEnd(); ++it, ++index) {
        for (const QString &alias : OpenFixtureLibraryImporter::fineChannelAliasesOf(it.value().toObject()))
            insertFirst(m_aliasOwner, alias, index);
    }
}

int ChannelTable::aliasOwner(const QString &key)
{
    indexAliases();
    return m_aliasOwner.value(key, -1);
}

void ChannelTable::indexSwitching()
{
    if (m_switchingIndexed)
        return;
    m_switchingIndexed = true;
    int index = 0;
    for (auto it = m_table.constBegin(); it != m_table.constEnd(); ++it, ++index) {
        // Aliases are indexed as written. In templates they may still hold the pixel placeholder,
        // so switchingOwner must be asked with the unsubstituted alias.
        for (const QJsonObject &capability : capabilitiesOf(it.value().toObject())) {
            const QJsonObject switches = capability.value(QLatin1String("switchChannels")).toObject();
            for (auto alias = switches.constBegin(); alias != switches.constEnd(); ++alias)
                insertFirst(m_switchingOwner, alias.key(), index);
        }
    }
}

int ChannelTable::switchingOwner(const QString &alias)
{
    indexSwitching();
    return m_switchingOwner.value(alias, -1);
}

void ChannelTable::indexForms()
{
    if (m_formsIndexed)
        return;
    m_formsIndexed = true;
    int index = 0;
    // A member adds one or two forms, its key's and its name's, so this reserve is enough.
    m_sortedForms.reserve(m_table.size() * 2);
    for (auto it = m_table.constBegin(); it != m_table.constEnd(); ++it, ++index) {
        const QString keyForm = OpenFixtureLibraryImporter::normalizeChannelKey(it.key());
        const QJsonValue name = it.value().toObject().value(QLatin1String("name"));
        // Without a text name the key's form stands in, and the check below then keeps the member
        // from being listed twice.
        const QString nameForm
            = name.isString() ? OpenFixtureLibraryImporter::normalizeChannelKey(name.toString()) : keyForm;
        insertFirst(m_formOwner, keyForm, index);
        insertFirst(m_formOwner, nameForm, index);
        m_sortedForms.append({keyForm, index});
        if (nameForm != keyForm)
            m_sortedForms.append({nameForm, index});
    }
    std::sort(m_sortedForms.begin(), m_sortedForms.end());
    // Leaves at n..2n-1, each node the smaller of its two children.
    const qsizetype n = m_sortedForms.size();
    // With n = 3 and members 4, 1, 7, the leaves are nodes 3 to 5, node 2 is min(1, 7) = 1 and
    // node 1 is min(1, 4) = 1. Node 0 is not used. An empty table gives an empty tree.
    m_minTree.resize(2 * n);
    for (qsizetype i = 0; i < n; ++i)
        m_minTree[n + i] = m_sortedForms.at(i).second;
    // Runs downwards because children have higher numbers than their parent and must be filled
    // first.
    for (qsizetype i = n - 1; i > 0; --i)
        m_minTree[i] = std::min(m_minTree.at(2 * i), m_minTree.at(2 * i + 1));
}

// Reads the sorted forms and the tree, so indexForms must have run. An empty text would match the
// whole table; findDefinition keeps that out.
int ChannelTable::firstWithPrefix(const QString &wanted) const
{
    // Forms that start with `wanted` sort together, right from the first
    // form not below it.
    const auto begin = std::lower_bound(m_sortedForms.cbegin(), m_sortedForms.cend(), wanted,
                                        [](const std::pair<QString, int> &form, const QString &text) {
                                            return form.first < text;
                                        });
    // Among blue, red, redfine, strobe, the text "red" gives the half-open range 1 to 3. If
    // nothing matches, both ends coincide, the loop below does not run and the result is -1.
    const auto end = std::partition_point(begin, m_sortedForms.cend(), [&wanted](const std::pair<QString, int> &form) {
        return form.first.startsWith(wanted);
    });
    const qsizetype n = m_sortedForms.size();
    int best = -1;
    for (qsizetype lo = (begin - m_sortedForms.cbegin()) + n, hi = (end - m_sortedForms.cbegin()) + n; lo < hi;
         lo /= 2, hi /= 2) {
        // An odd node is a right child, whose parent also covers a leaf outside the range, so it
        // is taken by itself. With n = 4 and leaves 1 and 2, lo = 5 and hi = 7: node 5 is taken
        // here, node 6 below, and the bounds meet.
        if (lo & 1) {
            const int candidate = m_minTree.at(lo++);
            best = best < 0 ? candidate : std::min(best, candidate);
        }
        if (hi & 1) {
            const int candidate = m_minTree.at(--hi);
            best = best < 0 ? candidate : std::min(best, candidate);
        }
    }
    return best;
}

int ChannelTable::comparisonMatch(const QString &wanted)
{
    // Has to come before firstWithPrefix, which does not build the index itself.
    indexForms();
    int best = firstWithPrefix(wanted);
    const auto consider = [&](const QString &form) {
        const int owner = m_formOwner.value(form, -1);
        // The lowest member index wins whatever kind of match found it: a prefix match at 5 loses
        // to an alias table match at 2.
        if (owner >= 0 && (best < 0 || owner < best))
            best = owner;
    };
    consider(wanted);
    for (const QString &form : channelNamesMatching(wanted))
        consider(form);
    return best;
}

// Sources are numbered in one sequence: with 10 available channels and 4 templates, 0 to 9 and 10
// to 13 are table members, and made definitions start at 14. Both later initialisers read
// available.size(), so available must stay declared before them.
OpenFixtureLibraryImporter::ChannelMemo::ChannelMemo(const QJsonObject &fixture)
    : fixture(fixture)
    , available(fixture.value(QLatin1String("availableChannels")).toObject(), 0)
    , templates(fixture.value(QLatin1String("templateChannels")).toObject(), available.size())
    , m_nextSource(available.size() + templates.size())
{
}

int OpenFixtureLibraryImporter::ChannelMemo::noteSource(int source, const QJsonObject &definition)
{
    // The same table member can be noted under several keys; the first definition stays.
    insertFirst(m_sourceDefinitions, source, definition);
    return source;
}

bool OpenFixtureLibraryImporter::ChannelMemo::findDefinition(const QString &key, ModeChannelEntry *entry)
{
    // Misses are cached as well, so an unknown key goes through the whole search once.
    auto it = m_definitions.constFind(key);
    if (it == m_definitions.constEnd()) {
        Resolved resolved;
        resolved.entry.key = key;
        const auto take = [&](ChannelTable &table, int index, bool keepName) {
            const QJsonObject found = table.member(index);
            resolved.found = true;
            // A channel reached by alias or loose match takes the requested key as its name. The
            // definition noted for the source stays unrenamed, as it is shared by every key that
            // leads to this member.
            resolved.entry.definition = keepName ? found : renamed(found, key);
            resolved.entry.source = noteSource(table.source(index), found);
        };
        // The order of the branches is the precedence. Within each kind of match, available
        // channels come before templates, and loose name matches come last so they cannot hide an
        // exact key or alias.
        int index = -1;
        if ((index = available.directIndex(key)) >= 0)
            take(available, index, true);
        else if ((index = templates.directIndex(key)) >= 0)
            take(templates, index, true);
        else if ((index = available.aliasOwner(key)) >= 0)
            take(available, index, false);
        else if ((index = templates.aliasOwner(key)) >= 0)
            take(templates, index, false);
        else if (available.switchingOwner(key) >= 0)
            resolved.found = resolveSwitching(key, QString(), false, &resolved.entry);
        else if (templates.switchingOwner(key) >= 0)
            resolved.found = resolveSwitching(key, QString(), true, &resolved.entry);
        else if (findPixelChannel(key, &resolved.entry))
            resolved.found = true;
        else {
            // A key with no letters left would be a prefix of every channel.
            const QString wanted = normalizeChannelKey(key);
            if (wanted.isEmpty())
                ;
            else if ((index = available.comparisonMatch(wanted)) >= 0)
                take(available, index, false);
            else if ((index = templates.comparisonMatch(wanted)) >= 0)
                take(templates, index, false);
        }
        // The search can re-enter findDefinition and grow this hash, so the old iterator must not
        // be used again. Insert also replaces a miss that a nested call may have left under the
        // same key.
        it = m_definitions.insert(key, resolved);
    }
    *entry = it->entry;
    // On a miss the entry has still been overwritten and holds just the key, unlike
    // resolveTemplate and resolveSwitching, which leave it untouched.
    return it->found;
}

bool OpenFixtureLibraryImporter::ChannelMemo::resolveTemplate(const QString &name, const QString &pixelKey,
                                                              ModeChannelEntry *entry)
{
    // The separator keeps pairs such as "ab" with "c" and "a" with "bc" apart.
    const QString id = name + QChar(0x1f) + pixelKey;
    auto it = m_templates.constFind(id);
    if (it == m_templates.constEnd()) {
        Resolved resolved;
        int index = templates.directIndex(name);
        const bool throughAlias = index < 0;
        if (throughAlias)
            index = templates.aliasOwner(name);
        if (index < 0 && templates.switchingOwner(name) >= 0) {
            resolved.found = resolveSwitching(name, pixelKey, true, &resolved.entry);
        } else if (index >= 0) {
            ModeChannelEntry &made = resolved.entry;
            made.key = QString(name).replace(kPixelKey, pixelKey);
            made.definition = substitutePixelKey(templates.member(index), pixelKey).toObject();
            // An alias must not show the coarse channel's name, and a blank name falls back on the
            // substituted key.
            if (throughAlias || made.definition.value(QLatin1String("name")).toString().trimmed().isEmpty())
                made.definition.insert(QLatin1String("name"), made.key);
            // Each pixel key gets a source of its own, because the substitution can make the fine
            // aliases differ between pixels.
            made.source = noteSource(m_nextSource++, made.definition);
            resolved.found = true;
        }
        it = m_templates.insert(id, resolved);
    }
    if (it->found)
        *entry = it->entry;
    return it->found;
}

QStringList OpenFixtureLibraryImporter::ChannelMemo::pixelKeys(const QJsonValue &repeatFor, QString *reason)
{
    // Arrays bypass the cache, which is keyed by text.
    if (repeatFor.isArray())
        return repeatForPixelKeys(repeatFor, fixture, reason);
    // The four known texts give the same keys in any case.
    const QString text = repeatFor.toString().trimmed();
    const QString lower = text.toLower();
    const bool known = lower == QLatin1String("eachpixelabc") || lower == QLatin1String("eachpixelxyz")
        || lower == QLatin1String("eachpixelzyx") || lower == QLatin1String("eachpixelgroup");
    const QString id = known ? lower : text;
    auto it = m_pixelKeys.constFind(id);
    if (it == m_pixelKeys.constEnd()) {
        // The reason is caught locally because the caller may pass no pointer, and a later cache
        // hit must still be able to report it.
        QString why;
        const QStringList keys = repeatForPixelKeys(repeatFor, fixture, &why);
        it = m_pixelKeys.insert(id, {keys, why});
    }
    if (reason && !it->second.isEmpty())
        *reason = it->second;
    return it->first;
}

bool OpenFixtureLibraryImporter::ChannelMemo::resolveSwitching(const QString &alias, const QString &pixelKey,
                                                               bool inTemplates, ModeChannelEntry *entry)
{
    const QString key = QString(alias).replace(kPixelKey, pixelKey);
    // The prefix separates equal aliases of the two tables. It must match the tag that
    // switchCapability stores under.
    const QString id = (inTemplates ? QStringLiteral("t") : QStringLiteral("a")) + key;
    auto it = m_switching.constFind(id);
    if (it == m_switching.constEnd()) {
        ChannelTable &table = inTemplates ? templates : available;
        // The owner is looked up by the raw alias, the capabilities below by the substituted key.
        // A return from here is not stored in m_switching, since being busy is a passing state.
        const int owner = table.switchingOwner(alias);
        // A target that is itself switched would go round.
        if (owner < 0 || m_switchingBusy.contains(id))
            return false;
        QJsonObject trigger = table.member(owner);
        if (inTemplates)
            trigger = substitutePixelKey(trigger, pixelKey).toObject();
        const int bytes = dmxValueBytes(trigger);
        // The trigger rests at its default value, 0 when it has none.
        const QJsonValue written = trigger.value(QLatin1String("defaultValue"));
        // An unreadable default gives -1, which lies below any readable range, so the first
        // capability that switches the alias is used unless one without a two-value range follows.
        const qint64 rest = written.isUndefined() ? 0 : rawDmxValue(written, bytes);
        QJsonObject chosen;
        for (const QJsonObject &capability : capabilitiesOf(trigger)) {
            const QJsonObject switches = capability.value(QLatin1String("switchChannels")).toObject();
            if (!switches.contains(key))
                continue;
            const QJsonArray range = capability.value(QLatin1String("dmxRange")).toArray();
            // A capability without a two-value range counts as covering the whole channel. With a
            // default of 128 and ranges 0 to 127 and 128 to 255, the second holds it and replaces
            // the first as the choice.
            const bool holdsRest = range.size() != 2
                || (rawDmxValue(range.at(0), bytes) <= rest && rest <= rawDmxValue(range.at(1), bytes));
            if (chosen.isEmpty() || holdsRest)
                chosen = switches;
            if (holdsRest)
                break;
        }
        // Marked busy around the call because looking up the targets can lead back to this alias;
        // without the mark a cycle would recurse without end.
        m_switchingBusy.insert(id);
        switchCapability(chosen, inTemplates);
        m_switchingBusy.remove(id);
        // The call may have grown the hash, so the iterator is fetched again. If no channel was
        // stored for this alias, a miss is remembered.
        it = m_switching.constFind(id);
        if (it == m_switching.constEnd())
            it = m_switching.insert(id, Resolved());
    }
    if (it->found)
        *entry = it->entry;
    return it->found;
}

// Stores the aliases of the whole capability at once, not just the one asked for, so that coarse
// and fine aliases switched together share one definition and source.
void OpenFixtureLibraryImporter::ChannelMemo::switchCapability(const QJsonObject &switches, bool inTemplates)
{
    const QString tag = inTemplates ? QStringLiteral("t") : QStringLiteral("a");
    const auto store = [&](const QString &alias, const QJsonObject &definition, int source) {
        Resolved resolved;
        resolved.found = true;
        resolved.entry.key = alias;
        resolved.entry.definition = definition;
        resolved.entry.source = source;
        insertFirst(m_switching, tag + alias, resolved);
    };
    // Which alias switches to which channel.
    QHash<QString, QString> aliasOfTarget;
    for (auto it = switches.constBegin(); it != switches.constEnd(); ++it)
        insertFirst(aliasOfTarget, it.value().toString(), it.key());

    // Coarse targets first: the alias takes the channel's definition, and
    // the aliases that switch to its fine channels become its fine aliases.
    QList<std::pair<QString, ModeChannelEntry>> fineTargets;
    for (auto it = switches.constBegin(); it != switches.constEnd(); ++it) {
        const QString target = it.value().toString();
        ModeChannelEntry found;
        if (target.isEmpty() || !findDefinition(target, &found))
            continue;
        const QStringList fines = fineChannelAliasesOf(found.definition);
        // The lookup of a fine channel returns its coarse channel's definition, recognised by the
        // target being among the fine aliases. It waits until the coarse targets have claimed
        // their fines.
        if (fines.contains(target)) {
            fineTargets.append({it.key(), found});
            continue;
        }
        QJsonObject definition = renamed(found.definition, it.key());
        QStringList switchedFines;
        // If "Dim" switches to "Dimmer" and "Dim fine" to its alias "Dimmer fine", the list
        // becomes "Dim fine". It stops at the first fine channel that is not switched, since
        // skipping one would move later ones up a place.
        for (const QString &fine : fines) {
            const QString fineAlias = aliasOfTarget.value(fine);
            if (fineAlias.isEmpty())
                break;
            switchedFines.append(fineAlias);
        }
        // The byte count comes from the channel as found, not from the possibly shorter alias list
        // set next.
        definition.insert(QLatin1String("dmxValueResolution"),
                          QLatin1String(resolutionText(dmxValueBytes(found.definition))));
        definition.insert(QLatin1String("fineChannelAliases"), QJsonArray::fromStringList(switchedFines));
        const int source = noteSource(m_nextSource++, definition);
        store(it.key(), definition, source);
        for (const QString &fineAlias : std::as_const(switchedFines))
            store(fineAlias, renamed(definition, fineAlias), source);
    }
    // A fine target whose coarse channel is not switched with it stands alone.
    for (const auto &[alias, found] : std::as_const(fineTargets)) {
        // Already stored, normally by its coarse channel above; storing again would use up a
        // source number for nothing.
        if (m_switching.contains(tag + alias))
            continue;
        QJsonObject definition = renamed(found.definition, alias);
        definition.insert(QLatin1String("dmxValueResolution"),
                          QLatin1String(resolutionText(dmxValueBytes(found.definition))));
        // Without the alias list the channel no longer pairs with fine channels, while the
        // resolution written above is kept.
        definition.remove(QLatin1String("fineChannelAliases"));
        store(alias, definition, noteSource(m_nextSource++, definition));
    }
}

bool OpenFixtureLibraryImporter::ChannelMemo::findPixelChannel(const QString &key, ModeChannelEntry *entry)
{
    if (!m_pixelNamesIndexed) {
        m_pixelNamesIndexed = true;
        const QJsonObject table = fixture.value(QLatin1String("templateChannels")).toObject();
        if (!table.isEmpty()) {
            // Built once, on the first key that gets this far. The index holds one entry per
            // distinct expanded name: "Red $pixelKey" with pixels 1 and 2 gives "Red 1" and "Red
            // 2", each pointing back to the template name and its pixel.
            const QStringList pixels = matrixPixelKeys(fixture) + matrixPixelGroupKeys(fixture);
            for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
                const QJsonObject channel = it.value().toObject();
                QStringList names{it.key()};
                names += fineChannelAliasesOf(channel);
                for (const QJsonObject &capability : capabilitiesOf(channel))
                    names += capability.value(QLatin1String("switchChannels")).toObject().keys();
                for (const QString &name : std::as_const(names)) {
                    // Names without the placeholder are the same for every pixel and are already
                    // found by the direct table lookups.
                    if (!name.contains(kPixelKey))
                        continue;
                    for (const QString &pixel : pixels)
                        insertFirst(m_pixelNames, QString(name).replace(kPixelKey, pixel), std::pair{name, pixel});
                }
            }
        }
    }
    const auto found = m_pixelNames.constFind(key);
    // Both arguments refer into m_pixelNames, which stays unchanged once indexed, so they hold
    // through any nested lookup.
    return found != m_pixelNames.constEnd() && resolveTemplate(found->first, found->second, entry);
}

// The reference points into m_aliases, and a later call that adds a source can move the entries,
// so don't keep it across calls.
const FineAliases &OpenFixtureLibraryImporter::ChannelMemo::aliasesOf(int source)
{
    static const FineAliases none{QJsonObject()};
    // Negative sources such as GenericSource have no table member or template behind them and
    // share one empty-channel object.
    if (source < 0)
        return none;
    auto it = m_aliases.find(source);
    if (it == m_aliases.end())
        it = m_aliases.emplace(source, m_sourceDefinitions.value(source));
    return *it;
}

void OpenFixtureLibraryImporter::ChannelMemo::make(const ModeChannelEntry &entry, int number, FixtureChannel &channel,
                                                   FixtureParameter &parameter)
{
    // The definition itself is not compared, so entries with equal key and source must have equal
    // definitions. The number is left out so that modes placing a channel differently share one
    // record.
    const QString id = entry.key + QChar(0x1f) + QString::number(entry.source);
    auto found = m_made.constFind(id);
    if (found == m_made.constEnd()) {
        found = m_made.insert(id, {channelFromDefinition(entry.key, 0, entry.definition, nullptr),
                                   parameterForChannel(entry.key, 0, entry.definition, nullptr)});
    }
    channel = found->channel;
    // The cached records were built with number 0; the caller's number is written into the copies,
    // and the cache stays as it was.
    channel.channelIndex = channel.index = channel.coarseChannel = channel.coarseChannelIndex = number;
    parameter = found->parameter;
    parameter.coarseChannel = number;
}

} // namespace Orvalis::Light
