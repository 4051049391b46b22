/*
 * Tests a DMX value range against a maximum and converts it to and from JSON; a missing or
 * mistyped member reads as 0 or an empty text.
 */
#include "light/model/FixtureChannelRange.h"

namespace Orvalis::Light {

bool FixtureChannelRange::isValid(int maximum) const
{
    // Both ends belong to the range: with a maximum of 255, 0 to 255 and 10 to 10 pass, 200 to 256
    // does not.
    return from >= 0 && to >= from && to <= maximum;
}

QJsonObject FixtureChannelRange::toJson() const
{
    return {
        {QStringLiteral("from"), from},
        {QStringLiteral("to"), to},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), description},
        {QStringLiteral("functionType"), functionType},
    };
}

FixtureChannelRange FixtureChannelRange::fromJson(const QJsonObject &object)
{
    FixtureChannelRange range;
    range.from = object.value(QLatin1String("from")).toInt(0);
    range.to = object.value(QLatin1String("to")).toInt(0);
    range.name = object.value(QLatin1String("name")).toString();
    range.description = object.value(QLatin1String("description")).toString();
    range.functionType = object.value(QLatin1String("functionType")).toString();
    return range;
}

} // namespace Orvalis::Light
