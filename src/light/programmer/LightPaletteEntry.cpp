/*
 * Turns one palette value into a JSON object and back, and builds its merge key. toJson() writes
 * the members as they stand, while fromJson() does the checking: it limits the level, falls back
 * to defaults and ignores unreadable times. Both sides spell the member names themselves, so a
 * renamed member must change in both or it reads back as its default.
 */
#include "light/programmer/LightPaletteEntry.h"
#include "light/render/LightCueKey.h"

namespace Orvalis::Light {

namespace {
// Qt::ISODate carries whole seconds, so milliseconds are lost on a save and load. An invalid time
// becomes an empty text, which fromJson() cannot parse and so leaves updatedAt unset again.
QString isoText(const QDateTime &when)
{
    return when.isValid() ? when.toString(Qt::ISODate) : QString();
}
} // namespace

QString LightPaletteEntry::key() const
{
    return CueKey::join(fixtureUuid.trimmed(), parameterName.trimmed());
}

QJsonObject LightPaletteEntry::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("fixtureUuid"), fixtureUuid);
    json.insert(QStringLiteral("fixtureId"), fixtureId);
    json.insert(QStringLiteral("fixtureName"), fixtureName);
    json.insert(QStringLiteral("groupUuid"), groupUuid);
    json.insert(QStringLiteral("groupName"), groupName);
    json.insert(QStringLiteral("parameterName"), parameterName);
    json.insert(QStringLiteral("parameterType"), parameterType);
    json.insert(QStringLiteral("normalizedValue"), normalizedValue);
    json.insert(QStringLiteral("active"), active);
    json.insert(QStringLiteral("source"), source);
    json.insert(QStringLiteral("updatedAt"), isoText(updatedAt));
    return json;
}

LightPaletteEntry LightPaletteEntry::fromJson(const QJsonObject &json)
{
    LightPaletteEntry entry;
    entry.fixtureUuid = json.value(QStringLiteral("fixtureUuid")).toString();
    entry.fixtureId = json.value(QStringLiteral("fixtureId")).toInt(0);
    entry.fixtureName = json.value(QStringLiteral("fixtureName")).toString();
    entry.groupUuid = json.value(QStringLiteral("groupUuid")).toString();
    entry.groupName = json.value(QStringLiteral("groupName")).toString();
    entry.parameterName = json.value(QStringLiteral("parameterName")).toString();
    entry.parameterType = json.value(QStringLiteral("parameterType")).toString();

    const double value = json.value(QStringLiteral("normalizedValue")).toDouble(0.0);
    // 1.7 becomes 1.0, -0.2 becomes 0.0 and 0.35 is kept. The lower test is negated so that a NaN,
    // for which both comparisons are false, would also end at 0.0.
    if (value > 1.0)
        entry.normalizedValue = 1.0;
    else if (!(value > 0.0))
        entry.normalizedValue = 0.0;
    else
        entry.normalizedValue = value;

    // Only a real JSON boolean can switch an entry off: a missing member, the number 0 or the text
    // "false" all read as active.
    const QJsonValue active = json.value(QStringLiteral("active"));
    entry.active = active.isBool() ? active.toBool() : true;
    entry.source = json.value(QStringLiteral("source")).toString();
    const QDateTime updated =
        QDateTime::fromString(json.value(QStringLiteral("updatedAt")).toString(), Qt::ISODate);
    if (updated.isValid())
        entry.updatedAt = updated;
    return entry;
}

} // namespace Orvalis::Light
