/*
 * Holds one fixture parameter's channel mapping and converts it to and from JSON, filling in
 * defaults for keys that are missing or of the wrong type.
 */
#include "light/model/FixtureParameter.h"

namespace Orvalis::Light {

FixtureParameter::FixtureParameter(ParameterType type, const QString &name, int coarseChannel)
    : type(type)
    , name(name)
    , coarseChannel(coarseChannel)
{
}

bool FixtureParameter::isIntensityRelated() const
{
    switch (type) {
    case ParameterType::Intensity:
    case ParameterType::Dimmer:
    case ParameterType::VirtualDimmer:
    case ParameterType::Shutter:
    case ParameterType::Strobe:
        return true;
    default:
        return false;
    }
}

QList<int> FixtureParameter::channels() const
{
    // Coarse comes before fine, and a number of 0 or below counts as no channel, so the list has
    // zero to two entries.
    QList<int> result;
    if (coarseChannel > 0)
        result.append(coarseChannel);
    if (fineChannel > 0)
        result.append(fineChannel);
    return result;
}

QJsonObject FixtureParameter::toJson() const
{
    return {
        {QStringLiteral("type"), parameterTypeToString(type)},
        {QStringLiteral("name"), name},
        {QStringLiteral("coarseChannel"), coarseChannel},
        {QStringLiteral("fineChannel"), fineChannel},
        {QStringLiteral("resolution"), resolution},
    };
}

FixtureParameter FixtureParameter::fromJson(const QJsonObject &object)
{
    FixtureParameter parameter;
    const QJsonValue typeValue = object.value(QLatin1String("type"));
    // A type that is not a string becomes Custom. The type is read before the name because its
    // text is the name's default.
    parameter.type = typeValue.isString() ? parameterTypeFromString(typeValue.toString())
                                          : ParameterType::Custom;
    parameter.name = object.value(QLatin1String("name")).toString(parameterTypeToString(parameter.type));
    parameter.coarseChannel = object.value(QLatin1String("coarseChannel")).toInt(-1);
    parameter.fineChannel = object.value(QLatin1String("fineChannel")).toInt(-1);
    // Without a stored resolution the fine channel decides: fineChannel 2 gives 16 bits, -1 gives
    // 8. A stored resolution wins even when it disagrees with the channels.
    parameter.resolution = object.value(QLatin1String("resolution")).toInt(parameter.fineChannel >= 1 ? 16 : 8);
    return parameter;
}

} // namespace Orvalis::Light
