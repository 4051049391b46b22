/*
 * Converts programmer entries to and from JSON and palette entries, and supplies their keys,
 * matching, level handling and sorting. Levels go through clampLevel() in setLevel() and in both
 * JSON directions, whereas the palette conversions copy the level as it is. The 8-bit and 16-bit
 * DMX values are stored beside the level and are not recomputed when it is read, so setLevel() is
 * the way to change all three together. The two JSON functions mirror each other key by key and
 * must be changed as a pair.
 */
#include "light/programmer/ProgrammerEntry.h"
#include "light/render/LightCueKey.h"

#include "light/model/DmxValueMapper.h"
#include "light/model/ParameterType.h"
#include "light/programmer/LightPaletteEntry.h"

#include <QDebug>
#include <QJsonValue>

#include <algorithm>
#include <numeric>
#include <vector>
#include <utility>

namespace Orvalis::Light {

namespace {
constexpr int MinUniverse = 1;
constexpr int MaxUniverse = 32768;
// Written out so the log line reads the same whatever the compiler.
constexpr const char *FromJsonSignature =
    "static Orvalis::Light::ProgrammerEntry Orvalis::Light::ProgrammerEntry::fromJson(const QJsonObject&)";

// An invalid time becomes empty text, which fromJson() parses back to an invalid time. Qt::ISODate
// has no milliseconds, so a time with a fraction of a second does not compare equal after a round
// trip.
QString isoText(const QDateTime &dateTime)
{
    return dateTime.isValid() ? dateTime.toString(Qt::ISODate) : QString();
}

// Present: its boolean, or true when it is not a boolean. Absent: whether
// the timing it marks was given.
bool customFlag(const QJsonObject &json, const QString &key, bool timingGiven)
{
    // A JSON null also counts as present: it is found but is not a boolean, so the flag becomes
    // true even when no timing was given.
    const auto it = json.constFind(key);
    if (it == json.constEnd())
        return timingGiven;
    return it->isBool() ? it->toBool() : true;
}
} // namespace

// Can differ from entryKey() for the same parameter, because the stored name is not made canonical
// here. Text from this method is therefore no substitute for entryKey() when looking up an entry
// filed under the latter.
QString ProgrammerEntry::key() const
{
    return CueKey::join(fixtureUuid.trimmed(), parameterName.trimmed().toLower());
}

QJsonObject ProgrammerEntry::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("fixtureUuid"), fixtureUuid);
    json.insert(QStringLiteral("fixtureName"), fixtureName);
    json.insert(QStringLiteral("groupUuid"), groupUuid);
    json.insert(QStringLiteral("groupName"), groupName);
    json.insert(QStringLiteral("parameterName"), parameterName);
    json.insert(QStringLiteral("parameterType"), parameterType);
    // The field is public and can hold any number, so it is clamped once more on the way out; a
    // NaN is written as 0.
    json.insert(QStringLiteral("normalizedValue"), clampLevel(normalizedValue));
    json.insert(QStringLiteral("universe"), universe);
    json.insert(QStringLiteral("dmxAddress"), dmxAddress);
    json.insert(QStringLiteral("coarseChannel"), coarseChannel);
    json.insert(QStringLiteral("fineChannel"), fineChannel);
    json.insert(QStringLiteral("is16Bit"), is16Bit);
    // Both DMX values are written as stored, even if the level was changed without setLevel().
    json.insert(QStringLiteral("dmx8Value"), dmx8Value);
    json.insert(QStringLiteral("dmx16Value"), dmx16Value);
    json.insert(QStringLiteral("fadeInMs"), fadeInMs);
    json.insert(QStringLiteral("fadeOutMs"), fadeOutMs);
    json.insert(QStringLiteral("delayInMs"), delayInMs);
    json.insert(QStringLiteral("delayOutMs"), delayOutMs);
    // Serves readers that look for "delayMs" only; fromJson() prefers "delayInMs" when both keys
    // are present.
    json.insert(QStringLiteral("delayMs"), delayInMs);
    // The flags have to be written because the time keys always are: without them customFlag()
    // would see "fadeInMs": 0 as a given time and mark it as custom on reading.
    json.insert(QStringLiteral("hasCustomFadeIn"), hasCustomFadeIn);
    json.insert(QStringLiteral("hasCustomFadeOut"), hasCustomFadeOut);
    json.insert(QStringLiteral("hasCustomDelay"), hasCustomDelay);
    json.insert(QStringLiteral("timingMode"), timingMode);
    json.insert(QStringLiteral("interpolable"), interpolable);
    json.insert(QStringLiteral("parameterCategory"), parameterCategory);
    json.insert(QStringLiteral("source"), QStringLiteral("Programmer"));
    json.insert(QStringLiteral("origin"), origin);
    json.insert(QStringLiteral("updatedAt"), isoText(updatedAt));
    json.insert(QStringLiteral("active"), active);
    json.insert(QStringLiteral("error"), error);
    return json;
}

ProgrammerEntry ProgrammerEntry::fromJson(const QJsonObject &json)
{
    ProgrammerEntry entry;
    entry.fixtureUuid = json.value(QStringLiteral("fixtureUuid")).toString();
    entry.fixtureName = json.value(QStringLiteral("fixtureName")).toString();
    entry.groupUuid = json.value(QStringLiteral("groupUuid")).toString();
    entry.groupName = json.value(QStringLiteral("groupName")).toString();
    entry.parameterName = json.value(QStringLiteral("parameterName")).toString();
    entry.parameterType = json.value(QStringLiteral("parameterType")).toString();
    // Has to be clamped before the DMX values below, which are derived from it when their keys are
    // absent.
    entry.normalizedValue = clampLevel(json.value(QStringLiteral("normalizedValue")).toDouble(0.0));

    // Read ahead of the universe, like the names above, because the warning below prints it.
    entry.dmxAddress = json.value(QStringLiteral("dmxAddress")).toInt(1);
    // Read as 64 bits so that a number too large for int still reaches the range check: 5000000000
    // becomes 32768, and 0 becomes 1. A missing key gives 1 and no warning.
    const qint64 universe = json.value(QStringLiteral("universe")).toInteger(1);
    if (universe < MinUniverse || universe > MaxUniverse) {
        const int clamped = universe < MinUniverse ? MinUniverse : MaxUniverse;
        qWarning() << "[ProgrammerEntry] invalid universe" << universe << "fixture=" << entry.fixtureName
                   << "fixtureUuid=" << entry.fixtureUuid << "parameter=" << entry.parameterName
                   << "address=" << entry.dmxAddress << "caller=" << FromJsonSignature << "- clamping to" << clamped;
        entry.universe = clamped;
    } else {
        entry.universe = int(universe);
    }

    entry.coarseChannel = json.value(QStringLiteral("coarseChannel")).toInt(-1);
    entry.fineChannel = json.value(QStringLiteral("fineChannel")).toInt(-1);
    // Without the key, the fine channel decides: 6 means 16-bit, while the default of -1 means
    // 8-bit.
    entry.is16Bit = json.contains(QStringLiteral("is16Bit")) ? json.value(QStringLiteral("is16Bit")).toBool()
                                                              : entry.fineChannel > 0;
    // A stored DMX value is taken without comparing it to the level; only a missing key makes it
    // follow the level.
    entry.dmx8Value = json.contains(QStringLiteral("dmx8Value"))
        ? json.value(QStringLiteral("dmx8Value")).toInt()
        : int(DmxValueMapper::toDmx8(entry.normalizedValue));
    entry.dmx16Value = json.contains(QStringLiteral("dmx16Value"))
        ? json.value(QStringLiteral("dmx16Value")).toInt()
        : int(DmxValueMapper::toDmx16(entry.normalizedValue));

    entry.fadeInMs = json.value(QStringLiteral("fadeInMs")).toInt(0);
    entry.fadeOutMs = json.value(QStringLiteral("fadeOutMs")).toInt(0);
    entry.delayOutMs = json.value(QStringLiteral("delayOutMs")).toInt(0);
    const bool hasDelayIn = json.contains(QStringLiteral("delayInMs"));
    const bool hasDelay = json.contains(QStringLiteral("delayMs"));
    // The presence of "delayInMs" decides, not its value: with "delayInMs": 0 and "delayMs": 500
    // the delay is 0. Both fields then hold the same number.
    entry.delayInMs = json.value(hasDelayIn ? QStringLiteral("delayInMs") : QStringLiteral("delayMs")).toInt(0);
    entry.delayMs = entry.delayInMs;

    entry.hasCustomFadeIn = customFlag(json, QStringLiteral("hasCustomFadeIn"), json.contains(QStringLiteral("fadeInMs")));
    entry.hasCustomFadeOut =
        customFlag(json, QStringLiteral("hasCustomFadeOut"), json.contains(QStringLiteral("fadeOutMs")));
    // Either spelling of the delay counts as a given timing.
    entry.hasCustomDelay = customFlag(json, QStringLiteral("hasCustomDelay"), hasDelayIn || hasDelay);

    entry.timingMode = json.value(QStringLiteral("timingMode")).toString();
    entry.parameterCategory = json.value(QStringLiteral("parameterCategory")).toString();
    entry.origin = json.value(QStringLiteral("origin")).toString();
    entry.error = json.value(QStringLiteral("error")).toString();
    entry.interpolable = json.value(QStringLiteral("interpolable")).toBool(true);
    entry.active = json.value(QStringLiteral("active")).toBool(true);
    entry.updatedAt = QDateTime::fromString(json.value(QStringLiteral("updatedAt")).toString(), Qt::ISODate);
    // Any "source" in the JSON is ignored, in line with the fixed text that toJson() writes.
    entry.source = QStringLiteral("Programmer");
    return entry;
}

QString ProgrammerEntry::entryKey(const QString &fixtureUuid, const QString &parameterName)
{
    return CueKey(fixtureUuid, parameterName).text();
}

// Compares the cheap trimmed names first and works out canonical names only when those differ. "
// Pan " and "pan" already match in the first step; the second lets different spellings of one
// parameter meet.
bool ProgrammerEntry::matches(const QString &otherFixtureUuid, const QString &otherParameterName) const
{
    if (fixtureUuid.trimmed() != otherFixtureUuid.trimmed())
        return false;
    if (parameterName.trimmed().toLower() == otherParameterName.trimmed().toLower())
        return true;
    return canonicalParameterName(parameterName).toLower() == canonicalParameterName(otherParameterName).toLower();
}

// The order of the tests handles NaN: every comparison with it is false, so it falls through to
// the last return. 1.2 gives 1, 0.4 stays 0.4 and -0.1 gives 0.
double ProgrammerEntry::clampLevel(double level)
{
    if (level > 1.0)
        return 1.0;
    if (level > 0.0)
        return level;
    return 0.0; // zero, negative and NaN
}

// Derives both DMX values from the clamped level, not from the argument, so a level of 1.2 gets
// the same DMX values as 1.
void ProgrammerEntry::setLevel(double level)
{
    normalizedValue = clampLevel(level);
    dmx8Value = DmxValueMapper::toDmx8(normalizedValue);
    dmx16Value = DmxValueMapper::toDmx16(normalizedValue);
}

QString ProgrammerEntry::sortText() const
{
    return fixtureName + QStringLiteral("::") + parameterName;
}

// Sorts a list of indices by the prepared texts, then moves the entries into place. Texts "b",
// "c", "a" give the order 2, 0, 1.
void ProgrammerEntry::sortEntries(QList<ProgrammerEntry> &entries)
{
    // The texts are built once, not at every comparison.
    QStringList texts;
    texts.reserve(entries.size());
    for (const ProgrammerEntry &entry : std::as_const(entries))
        texts.append(entry.sortText());
    std::vector<qsizetype> order(size_t(entries.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&texts](qsizetype a, qsizetype b) {
        return QString::localeAwareCompare(texts.at(a), texts.at(b)) < 0;
    });
    QList<ProgrammerEntry> sorted;
    sorted.reserve(entries.size());
    // The order holds each index exactly once, so no entry is moved from twice.
    for (qsizetype i : order)
        sorted.append(std::move(entries[i]));
    entries = std::move(sorted);
}

// Swaps member by member, so a field added to the struct needs a line here; otherwise it would
// stay behind while the rest of the record changes places.
void ProgrammerEntry::swap(ProgrammerEntry &other) noexcept
{
    using std::swap;
    // The using declaration above is needed because the member swap(), which takes one argument,
    // would otherwise hide the two-argument function called below.
    fixtureUuid.swap(other.fixtureUuid);
    fixtureName.swap(other.fixtureName);
    swap(fixtureId, other.fixtureId);
    groupUuid.swap(other.groupUuid);
    groupName.swap(other.groupName);
    parameterName.swap(other.parameterName);
    parameterType.swap(other.parameterType);
    swap(normalizedValue, other.normalizedValue);
    swap(universe, other.universe);
    swap(dmxAddress, other.dmxAddress);
    swap(coarseChannel, other.coarseChannel);
    swap(fineChannel, other.fineChannel);
    swap(is16Bit, other.is16Bit);
    swap(dmx8Value, other.dmx8Value);
    swap(dmx16Value, other.dmx16Value);
    swap(fadeInMs, other.fadeInMs);
    swap(fadeOutMs, other.fadeOutMs);
    swap(delayInMs, other.delayInMs);
    swap(delayOutMs, other.delayOutMs);
    swap(delayMs, other.delayMs);
    swap(hasCustomFadeIn, other.hasCustomFadeIn);
    swap(hasCustomFadeOut, other.hasCustomFadeOut);
    swap(hasCustomDelay, other.hasCustomDelay);
    timingMode.swap(other.timingMode);
    swap(interpolable, other.interpolable);
    parameterCategory.swap(other.parameterCategory);
    source.swap(other.source);
    origin.swap(other.origin);
    updatedAt.swap(other.updatedAt);
    swap(active, other.active);
    error.swap(other.error);
}

// Leaves DMX values, address and timing at their defaults: both DMX values are 0 whatever the
// level, until setLevel() or another writer fills them. The source is copied, not set to
// "Programmer" as in fromJson().
ProgrammerEntry ProgrammerEntry::fromPaletteEntry(const LightPaletteEntry &source)
{
    ProgrammerEntry entry;
    entry.fixtureUuid = source.fixtureUuid;
    entry.fixtureName = source.fixtureName;
    entry.groupUuid = source.groupUuid;
    entry.groupName = source.groupName;
    entry.parameterName = source.parameterName;
    entry.parameterType = source.parameterType;
    entry.normalizedValue = source.normalizedValue;
    entry.active = source.active;
    entry.source = source.source;
    entry.updatedAt = source.updatedAt;
    return entry;
}

// Goes to a smaller record: DMX placement, timing, origin and error are dropped, so converting
// there and back does not restore the entry.
LightPaletteEntry ProgrammerEntry::toPaletteEntry() const
{
    LightPaletteEntry entry;
    entry.fixtureUuid = fixtureUuid;
    entry.fixtureName = fixtureName;
    entry.groupUuid = groupUuid;
    entry.groupName = groupName;
    entry.parameterName = parameterName;
    entry.parameterType = parameterType;
    entry.normalizedValue = normalizedValue;
    entry.active = active;
    entry.source = this->source;
    entry.updatedAt = updatedAt;
    return entry;
}

} // namespace Orvalis::Light
