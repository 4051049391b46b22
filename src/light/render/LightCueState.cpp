/*
 * Filters the entries of a recorded look and converts the look to and from JSON. Inactive entries
 * are written and read like active ones, so a save keeps the whole list in order. Dates pass
 * through isoText and readDate, which agree on an empty text for a date that is not set.
 */
#include "light/render/LightCueState.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QUuid>

#include <algorithm>

namespace Orvalis::Light {

namespace {
// Qt::ISODate writes whole seconds. A date with milliseconds therefore comes back slightly
// earlier, and the state read back no longer equals the one saved under operator==.
QString isoText(const QDateTime &dateTime)
{
    return dateTime.isValid() ? dateTime.toString(Qt::ISODate) : QString();
}

// A text that names no real moment (a local time skipped by a clock change,
// for one) reads as null, like an unreadable one.
QDateTime readDate(const QJsonValue &value)
{
    const QDateTime dateTime = QDateTime::fromString(value.toString(), Qt::ISODate);
    return dateTime.isValid() ? dateTime : QDateTime();
}
} // namespace

QList<ProgrammerEntry> LightCueState::activeEntries() const
{
    QList<ProgrammerEntry> result;
    for (const ProgrammerEntry &entry : entries) {
        if (entry.active)
            result.append(entry);
    }
    return result;
}

bool LightCueState::isEmpty() const
{
    // none_of holds for an empty list too, so a state without entries and one with only inactive
    // entries are both empty.
    return std::none_of(entries.cbegin(), entries.cend(), [](const ProgrammerEntry &entry) { return entry.active; });
}

QJsonObject LightCueState::toJson() const
{
    QJsonArray entryArray;
    for (const ProgrammerEntry &entry : entries)
        entryArray.append(entry.toJson());

    QJsonObject json;
    // An empty uuid is written as a fresh one, not stored back.
    json.insert(QStringLiteral("uuid"),
        uuid.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : uuid);
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("entries"), entryArray);
    json.insert(QStringLiteral("fadeInMs"), fadeInMs);
    json.insert(QStringLiteral("fadeOutMs"), fadeOutMs);
    json.insert(QStringLiteral("delayMs"), delayMs);
    json.insert(QStringLiteral("notes"), notes);
    json.insert(QStringLiteral("createdAt"), isoText(createdAt));
    json.insert(QStringLiteral("updatedAt"), isoText(updatedAt));
    return json;
}

LightCueState LightCueState::fromJson(const QJsonObject &json)
{
    LightCueState state;
    state.uuid = json.value(QStringLiteral("uuid")).toString();
    state.name = json.value(QStringLiteral("name")).toString();
    const QJsonArray entryArray = json.value(QStringLiteral("entries")).toArray();
    state.entries.reserve(entryArray.size());
    // A value that is not an object reads as an empty object and still adds an entry, so the list
    // keeps its length and order.
    for (const QJsonValue &value : entryArray)
        state.entries.append(ProgrammerEntry::fromJson(value.toObject()));
    state.fadeInMs = json.value(QStringLiteral("fadeInMs")).toInt(0);
    state.fadeOutMs = json.value(QStringLiteral("fadeOutMs")).toInt(0);
    state.delayMs = json.value(QStringLiteral("delayMs")).toInt(0);
    state.notes = json.value(QStringLiteral("notes")).toString();
    state.createdAt = readDate(json.value(QStringLiteral("createdAt")));
    state.updatedAt = readDate(json.value(QStringLiteral("updatedAt")));
    return state;
}

} // namespace Orvalis::Light
