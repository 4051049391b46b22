/*
 * Holds a palette's entries and their lookups, and converts the palette to and from JSON. An entry
 * is identified by fixture uuid and canonical parameter name; addEntry() and normalizeEntries()
 * use that key to keep one entry for each pair, with the latest one winning. Loading reads the
 * fields, appends the entries, normalises them and only then settles the type of older palettes.
 * The value getters read parameter names as they are stored, so entries put into the list by other
 * means should be normalised first.
 */
#include "light/programmer/LightPalette.h"
#include "light/render/LightCueKey.h"

#include "base/Logging.h"

#include <QDebug>
#include <QJsonArray>
#include <QSet>
#include <QUuid>

namespace Orvalis::Light {

namespace {

// An invalid date becomes an empty text, which readDate() turns back into an invalid date. The
// format holds whole seconds, so milliseconds are lost on saving.
QString isoText(const QDateTime &when)
{
    return when.isValid() ? when.toString(Qt::ISODate) : QString();
}

QDateTime readDate(const QJsonValue &value)
{
    const QDateTime when = QDateTime::fromString(value.toString(), Qt::ISODate);
    return when.isValid() ? when : QDateTime();
}

// The comparison is case-sensitive, so callers pass lower-cased text and the candidates must be
// written in lower case.
bool isOneOf(const QString &text, std::initializer_list<const char *> candidates)
{
    for (const char *candidate : candidates) {
        if (text == QLatin1String(candidate))
            return true;
    }
    return false;
}

} // namespace

// These names are written to JSON and read back by typeFromString(). A new type needs an entry in
// both, or it comes back as Custom after loading.
QString LightPalette::typeName(LightPaletteType type)
{
    switch (type) {
    case LightPaletteType::All:
        return QStringLiteral("All");
    case LightPaletteType::Color:
        return QStringLiteral("Color");
    case LightPaletteType::Position:
        return QStringLiteral("Position");
    case LightPaletteType::Beam:
        return QStringLiteral("Beam");
    case LightPaletteType::Gobo:
        return QStringLiteral("Gobo");
    case LightPaletteType::Dimmer:
        return QStringLiteral("Dimmer");
    case LightPaletteType::Strobe:
        return QStringLiteral("Strobe");
    case LightPaletteType::Custom:
        break;
    }
    return QStringLiteral("Custom");
}

// Scope names go through JSON as well, and scopeFromString() has to know each of them in lower
// case.
QString LightPalette::scopeName(LightPaletteScope scope)
{
    switch (scope) {
    case LightPaletteScope::FixtureIds:
        return QStringLiteral("FixtureIds");
    case LightPaletteScope::FixtureType:
        return QStringLiteral("FixtureType");
    case LightPaletteScope::Global:
        break;
    }
    return QStringLiteral("Global");
}

// Accepts more words than typeName() writes: "focus" loads as Beam and "intensity" as Dimmer, and
// saving then writes the new name. Unknown or empty text becomes Custom instead of failing.
LightPaletteType LightPalette::typeFromString(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("all"))
        return LightPaletteType::All;
    if (t == QLatin1String("color"))
        return LightPaletteType::Color;
    if (t == QLatin1String("position"))
        return LightPaletteType::Position;
    if (isOneOf(t, {"beam", "focus"}))
        return LightPaletteType::Beam;
    if (t == QLatin1String("gobo"))
        return LightPaletteType::Gobo;
    if (isOneOf(t, {"dimmer", "intensity"}))
        return LightPaletteType::Dimmer;
    if (t == QLatin1String("strobe"))
        return LightPaletteType::Strobe;
    return LightPaletteType::Custom;
}

// Ignores case and outer spaces and takes several spellings, so " Fixtures " gives FixtureIds.
// Anything unknown, including empty text, falls back to Global.
LightPaletteScope LightPalette::scopeFromString(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (isOneOf(t, {"fixtureids", "fixtures", "fixture"}))
        return LightPaletteScope::FixtureIds;
    if (isOneOf(t, {"fixturetype", "type", "fixture-type"}))
        return LightPaletteScope::FixtureType;
    return LightPaletteScope::Global;
}

// Tells whether a parameter belongs in a palette of this type. It compares the lower-cased name
// itself and does not resolve aliases: "Red" fits Color but the short form "r" does not, so pass
// canonical names.
bool LightPalette::typeAcceptsParameter(LightPaletteType type, const QString &parameter)
{
    const QString t = parameter.trimmed().toLower();
    // A parameter without a name is accepted by every type.
    if (t.isEmpty())
        return true;
    switch (type) {
    case LightPaletteType::Color:
        return isOneOf(t, {"red", "green", "blue", "white", "amber", "uv", "cyan", "magenta", "yellow",
                           "colorwheel", "color wheel"});
    case LightPaletteType::Position:
        return isOneOf(t, {"pan", "tilt", "panfine", "tiltfine", "pan fine", "tilt fine"});
    case LightPaletteType::Beam:
        return isOneOf(t, {"zoom", "iris", "frost", "prism", "focus", "focusfine", "focus fine", "focusspeed",
                           "focus speed", "speed"});
    case LightPaletteType::Gobo:
        return isOneOf(t, {"gobo", "goborotate", "gobo rotate", "goboindex", "gobo index"});
    case LightPaletteType::Dimmer:
        return isOneOf(t, {"dimmer", "intensity"});
    case LightPaletteType::Strobe:
        return isOneOf(t, {"shutter", "strobe"});
    // These two types set no limit, so they share the answer below with any value not listed.
    case LightPaletteType::All:
    case LightPaletteType::Custom:
        break;
    }
    return true;
}

// Maps known aliases to one spelling: " R " becomes "Red" and "intensity" becomes "Dimmer". A name
// outside the table is only trimmed and keeps its case, so "Zoom" and "zoom" remain two different
// parameters. Empty or blank input gives an empty string.
QString LightPalette::canonicalParameterName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // Built once, on the first call that gets this far. The keys must be lower case, because the
    // lookup lower-cases the name first.
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("dimmer"), QStringLiteral("Dimmer")},
        {QStringLiteral("intensity"), QStringLiteral("Dimmer")},
        {QStringLiteral("virtual dimmer"), QStringLiteral("Virtual Dimmer")},
        {QStringLiteral("virtualdimmer"), QStringLiteral("Virtual Dimmer")},
        {QStringLiteral("red"), QStringLiteral("Red")},
        {QStringLiteral("r"), QStringLiteral("Red")},
        {QStringLiteral("green"), QStringLiteral("Green")},
        {QStringLiteral("g"), QStringLiteral("Green")},
        {QStringLiteral("blue"), QStringLiteral("Blue")},
        {QStringLiteral("b"), QStringLiteral("Blue")},
        {QStringLiteral("white"), QStringLiteral("White")},
        {QStringLiteral("w"), QStringLiteral("White")},
        {QStringLiteral("pan"), QStringLiteral("Pan")},
        {QStringLiteral("tilt"), QStringLiteral("Tilt")},
    };
    return aliases.value(trimmed.toLower(), trimmed);
}

// Builds the identity used for finding duplicates. The name is made canonical first, so "r" and
// "Red" of one fixture give the same key.
QString LightPalette::entryKey(const QString &fixtureUuid, const QString &parameterName)
{
    return CueKey::join(fixtureUuid, canonicalParameterName(parameterName));
}

// Stored names are made canonical during the comparison too, so an entry that still holds an alias
// is found. Returns the first match or -1.
int LightPalette::indexOfEntry(const QString &fixtureUuid, const QString &parameterName) const
{
    const QString key = entryKey(fixtureUuid, parameterName);
    for (int i = 0; i < entries.size(); ++i) {
        if (entryKey(entries.at(i).fixtureUuid, entries.at(i).parameterName) == key)
            return i;
    }
    return -1;
}

// Stricter than indexOfEntry(): the numeric fixtureId must agree as well. removeEntry() relies on
// this, so an entry with the same uuid and parameter but another id is left alone.
int LightPalette::indexOfEntryFor(const QString &fixtureUuid, const QString &parameterName, int fixtureId) const
{
    const QString canonical = canonicalParameterName(parameterName);
    for (int i = 0; i < entries.size(); ++i) {
        const LightPaletteEntry &entry = entries.at(i);
        if (entry.fixtureUuid == fixtureUuid && entry.fixtureId == fixtureId
            && canonicalParameterName(entry.parameterName) == canonical)
            return i;
    }
    return -1;
}

// Stores a copy with a canonical name and the current time. If the fixture already has that
// parameter, the old entry is overwritten at its position: adding "intensity" to a fixture that
// has "Dimmer" leaves one entry, not two. The fixtureId is not part of this check. The palette's
// own updatedAt is not changed here.
void LightPalette::addEntry(const LightPaletteEntry &entry)
{
    LightPaletteEntry copy = entry;
    copy.parameterName = canonicalParameterName(copy.parameterName);
    copy.updatedAt = QDateTime::currentDateTime();

    const int index = indexOfEntry(copy.fixtureUuid, copy.parameterName);
    if (index >= 0) {
        entries[index] = copy;
        qCDebug(lcLight) << "[LightPalette] replaced duplicate entry" << copy.fixtureUuid << copy.parameterName;
        return;
    }
    entries.append(copy);
    qCDebug(lcLight) << "[LightPalette] added entry" << copy.fixtureUuid << copy.parameterName;
}

// Removes at most one entry and does nothing if none fits. Value and active flag play no part in
// the match.
void LightPalette::removeEntry(const LightPaletteEntry &entry)
{
    const int index = indexOfEntryFor(entry.fixtureUuid, entry.parameterName, entry.fixtureId);
    if (index >= 0)
        entries.removeAt(index);
}

QList<LightPaletteEntry> LightPalette::activeEntries() const
{
    QList<LightPaletteEntry> result;
    for (const LightPaletteEntry &entry : entries) {
        if (entry.active)
            result.append(entry);
    }
    return result;
}

// Counts active entries only, so a palette whose entries are all switched off is reported as empty
// although the list is not.
bool LightPalette::isEmpty() const
{
    for (const LightPaletteEntry &entry : entries) {
        if (entry.active)
            return false;
    }
    return true;
}

// Inactive entries count here, unlike in isEmpty(), so a fixture can be contained in a palette
// that reports itself empty.
bool LightPalette::containsFixture(const QString &fixtureUuid) const
{
    for (const LightPaletteEntry &entry : entries) {
        if (entry.fixtureUuid == fixtureUuid)
            return true;
    }
    return false;
}

// Ignores case but does not resolve aliases: "dimmer" finds an entry stored as "Dimmer",
// "intensity" does not. Inactive entries count as well.
bool LightPalette::containsParameter(const QString &parameterName) const
{
    for (const LightPaletteEntry &entry : entries) {
        if (entry.parameterName.compare(parameterName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Makes all names canonical and merges duplicates. The last entry wins but takes the place of the
// first: Red 0.2, Pan 0.5, r 0.8 becomes Red 0.8, Pan 0.5. Unlike addEntry(), it leaves the
// entries' timestamps as they are.
void LightPalette::normalizeEntries()
{
    QList<LightPaletteEntry> normalized;
    normalized.reserve(entries.size());
    QSet<QString> seen;
    bool duplicates = false;

    // Each entry is taken by value because its name is changed before it goes into the new list.
    for (LightPaletteEntry entry : std::as_const(entries)) {
        entry.parameterName = canonicalParameterName(entry.parameterName);
        const QString key = entryKey(entry.fixtureUuid, entry.parameterName);
        if (!seen.contains(key)) {
            seen.insert(key);
            normalized.append(entry);
            continue;
        }
        // The set only tells that the key is known, so the kept entry has to be searched for. This
        // costs time only for duplicates.
        for (LightPaletteEntry &kept : normalized) {
            if (entryKey(kept.fixtureUuid, kept.parameterName) == key) {
                kept = entry;
                break;
            }
        }
        qCDebug(lcLight) << "[LightPalette] replaced duplicate during normalize" << entry.fixtureUuid
                         << entry.parameterName;
        duplicates = true;
    }

    // One warning covers the whole run, however many duplicates were replaced; the single ones
    // appear in the debug log.
    if (duplicates)
        qWarning() << "[LightPalette] duplicate entries found during load, replaced";
    entries = normalized;
}

// Groups the active values by fixture number and parameter. Entries with an id of 0 or less are
// left out. If two entries share id and parameter but differ in uuid, the later one in the list
// wins.
QHash<int, QHash<QString, double>> LightPalette::valuesByFixtureId() const
{
    QHash<int, QHash<QString, double>> result;
    for (const LightPaletteEntry &entry : entries) {
        if (entry.active && entry.fixtureId > 0)
            result[entry.fixtureId].insert(entry.parameterName, entry.normalizedValue);
    }
    return result;
}

// Returns the active values that are bound to no fixture uuid. The palette's scope is not looked
// at, and an entry with an empty uuid but a positive fixtureId also appears in
// valuesByFixtureId().
QHash<QString, double> LightPalette::globalValues() const
{
    QHash<QString, double> result;
    for (const LightPaletteEntry &entry : entries) {
        if (entry.active && entry.fixtureUuid.isEmpty())
            result.insert(entry.parameterName, entry.normalizedValue);
    }
    return result;
}

// Writes all fields, inactive entries included. Saving a palette without a uuid twice gives two
// different uuids, so set one beforehand if the identity matters.
QJsonObject LightPalette::toJson() const
{
    QJsonObject json;
    // An empty uuid is written as a fresh one, not stored back.
    json.insert(QStringLiteral("uuid"),
                uuid.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : uuid);
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("type"), typeName(type));
    json.insert(QStringLiteral("scope"), scopeName(scope));

    QJsonArray ids;
    for (int id : fixtureIds)
        ids.append(id);
    json.insert(QStringLiteral("fixtureIds"), ids);
    json.insert(QStringLiteral("fixtureTypeId"), fixtureTypeId);
    json.insert(QStringLiteral("customParameters"), QJsonArray::fromStringList(customParameters));

    QJsonArray entryArray;
    for (const LightPaletteEntry &entry : entries)
        entryArray.append(entry.toJson());
    json.insert(QStringLiteral("entries"), entryArray);

    // The ARGB form keeps the alpha value. An invalid colour is written as an empty text, which
    // fromJson() skips.
    json.insert(QStringLiteral("color"), color.isValid() ? color.name(QColor::HexArgb) : QString());
    json.insert(QStringLiteral("notes"), notes);
    json.insert(QStringLiteral("createdAt"), isoText(createdAt));
    json.insert(QStringLiteral("updatedAt"), isoText(updatedAt));
    return json;
}

// Builds a palette from JSON without reporting errors: a missing key or one of the wrong type
// gives an empty text, an empty list or the fallback type and scope.
LightPalette LightPalette::fromJson(const QJsonObject &json)
{
    LightPalette palette;
    // The raw text is kept because typeFromString() turns both "dimmer" and "intensity" into
    // Dimmer, and the check at the end must tell them apart.
    const QString rawType = json.value(QStringLiteral("type")).toString();
    palette.uuid = json.value(QStringLiteral("uuid")).toString();
    palette.name = json.value(QStringLiteral("name")).toString();
    palette.type = typeFromString(rawType);
    palette.scope = scopeFromString(json.value(QStringLiteral("scope")).toString());

    const QJsonArray ids = json.value(QStringLiteral("fixtureIds")).toArray();
    // A value that is not an integer is kept as 0 rather than skipped, so the list keeps its
    // length.
    for (const QJsonValue &id : ids)
        palette.fixtureIds.append(id.toInt(0));
    palette.fixtureTypeId = json.value(QStringLiteral("fixtureTypeId")).toString();
    const QJsonArray custom = json.value(QStringLiteral("customParameters")).toArray();
    for (const QJsonValue &parameter : custom)
        palette.customParameters.append(parameter.toString());

    const QString colorText = json.value(QStringLiteral("color")).toString();
    if (!colorText.isEmpty()) {
        const QColor color = QColor::fromString(colorText);
        // Text that does not name a colour leaves the palette's default colour in place.
        if (color.isValid())
            palette.color = color;
    }
    palette.notes = json.value(QStringLiteral("notes")).toString();
    palette.createdAt = readDate(json.value(QStringLiteral("createdAt")));
    palette.updatedAt = readDate(json.value(QStringLiteral("updatedAt")));

    const QJsonArray entryArray = json.value(QStringLiteral("entries")).toArray();
    for (const QJsonValue &entry : entryArray)
        palette.entries.append(LightPaletteEntry::fromJson(entry.toObject()));
    // Runs once all entries are in and before the strobe check, so replaced duplicates have no say
    // in the type.
    palette.normalizeEntries();

    // Older files stored strobe looks under the intensity type.
    if (rawType.trimmed().toLower() == QLatin1String("intensity")) {
        // Starts as false for a palette without entries, which therefore becomes Dimmer. After
        // that a single other parameter type is enough: "strobe" and "shutter" give Strobe,
        // "strobe" and "dimmer" give Dimmer.
        bool allStrobe = !palette.entries.isEmpty();
        for (const LightPaletteEntry &entry : std::as_const(palette.entries)) {
            const QString parameterType = entry.parameterType.trimmed().toLower();
            if (parameterType != QLatin1String("strobe") && parameterType != QLatin1String("shutter")) {
                allStrobe = false;
                break;
            }
        }
        palette.type = allStrobe ? LightPaletteType::Strobe : LightPaletteType::Dimmer;
    }
    return palette;
}

} // namespace Orvalis::Light
