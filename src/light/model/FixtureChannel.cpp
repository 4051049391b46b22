/*
 * Converts a fixture channel to and from JSON. Writing stores the fields nearly as they stand;
 * reading does the repair work, deriving absent values from related keys. Several fallbacks use
 * fields read just before them, so the order of the assignments in fromJson matters.
 */
#include "light/model/FixtureChannel.h"

#include <QJsonArray>

namespace Orvalis::Light {

QString FixtureChannel::effectiveParameterName() const
{
    // Covers channels whose parameter name is empty, including those read from JSON with an
    // explicit empty string.
    return parameterName.isEmpty() ? type : parameterName;
}

QJsonObject FixtureChannel::toJson() const
{
    QJsonArray rangeArray;
    for (const FixtureChannelRange &range : ranges)
        rangeArray.append(range.toJson());

    // Only channelIndex is resolved on writing; negative coarse and fine indexes are written as
    // they are and resolved by fromJson.
    return {
        {QStringLiteral("channelIndex"), channelIndex < 0 ? index : channelIndex},
        {QStringLiteral("name"), name},
        {QStringLiteral("type"), type},
        {QStringLiteral("parameterName"), parameterName},
        {QStringLiteral("parameterType"), static_cast<int>(parameterType)},
        {QStringLiteral("index"), index},
        {QStringLiteral("coarseChannel"), coarseChannel},
        {QStringLiteral("fineChannel"), fineChannel},
        {QStringLiteral("resolution"), resolution},
        {QStringLiteral("coarseChannelIndex"), coarseChannelIndex},
        {QStringLiteral("fineChannelIndex"), fineChannelIndex},
        {QStringLiteral("defaultValue"), defaultValue},
        {QStringLiteral("highlightValue"), highlightValue},
        {QStringLiteral("blackoutValue"), blackoutValue},
        {QStringLiteral("minValue"), minValue},
        {QStringLiteral("maxValue"), maxValue},
        {QStringLiteral("ranges"), rangeArray},
    };
}

FixtureChannel FixtureChannel::fromJson(const QJsonObject &object)
{
    // A key of the wrong JSON type reads like a missing one.
    const auto intOr = [&object](const char *key, int fallback) {
        // The fallback also replaces numbers that are not whole, such as 1.5.
        return object.value(QLatin1String(key)).toInt(fallback);
    };

    FixtureChannel channel;
    channel.channelIndex = intOr("channelIndex", intOr("index", -1));
    channel.name = object.value(QLatin1String("name")).toString();
    channel.type = object.value(QLatin1String("type")).toString();
    // The type stands in only when the key is absent or not a string; an empty string is kept.
    channel.parameterName = object.value(QLatin1String("parameterName")).toString(channel.type);
    channel.parameterType = static_cast<ParameterType>(
        intOr("parameterType", static_cast<int>(ParameterType::Custom)));
    channel.index = intOr("index", -1);
    channel.coarseChannel = intOr("coarseChannel", -1);
    channel.fineChannel = intOr("fineChannel", -1);
    // Needs fineChannel already read: without a resolution key, a fine channel of 2 gives 16 bits
    // and one of -1 gives 8.
    channel.resolution = intOr("resolution", channel.fineChannel >= 1 ? 16 : 8);
    channel.coarseChannelIndex = intOr("coarseChannelIndex", channel.coarseChannel);
    channel.fineChannelIndex = intOr("fineChannelIndex", channel.fineChannel);
    channel.defaultValue = intOr("defaultValue", 0);
    channel.highlightValue = intOr("highlightValue", -1);
    channel.blackoutValue = intOr("blackoutValue", 0);
    channel.minValue = intOr("minValue", 0);
    channel.maxValue = intOr("maxValue", 255);
    const QJsonArray rangeArray = object.value(QLatin1String("ranges")).toArray();
    channel.ranges.reserve(rangeArray.size());
    // An entry that is not an object is passed on as an empty object, so the number of ranges
    // matches the array.
    for (const QJsonValue &value : rangeArray)
        channel.ranges.append(FixtureChannelRange::fromJson(value.toObject()));

    // A negative number present in the JSON is a valid integer, so intOr returns it instead of the
    // fallback. These checks catch that case: channelIndex -1 with index 4 becomes 4.
    if (channel.channelIndex < 0)
        channel.channelIndex = channel.index;
    if (channel.coarseChannelIndex < 0)
        channel.coarseChannelIndex = channel.coarseChannel;
    if (channel.fineChannelIndex < 0)
        channel.fineChannelIndex = channel.fineChannel;
    return channel;
}

} // namespace Orvalis::Light
