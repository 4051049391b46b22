/*
 * Gives names of the same parameter one shared key across fixture types, and lists a mode's own
 * names under those keys so that a counterpart can be looked up.
 */
#include "light/model/ParameterCompatibility.h"

#include "light/model/FixtureMode.h"
#include "light/model/ParameterType.h"

namespace Orvalis::Light {

QString parameterCompatibilityKey(const QString &name)
{
    const QString key = canonicalParameterName(name).trimmed().toLower();
    // "Obturateur" becomes "Shutter" in the canonical table, then "shutter" in lower case, and is
    // folded here to "strobe".
    static const QHash<QString, QString> folded{
        {QStringLiteral("intensity"), QStringLiteral("dimmer")}, {QStringLiteral("intensite"), QStringLiteral("dimmer")},
        {QStringLiteral("shutter"), QStringLiteral("strobe")},   {QStringLiteral("rouge"), QStringLiteral("red")},
        {QStringLiteral("vert"), QStringLiteral("green")},       {QStringLiteral("bleu"), QStringLiteral("blue")},
        {QStringLiteral("blanc"), QStringLiteral("white")},
    };
    return folded.value(key, key);
}

QHash<QString, QString> parameterCompatibilityMap(const FixtureMode &mode)
{
    QHash<QString, QString> map;
    const auto add = [&map](const QString &name) {
        const QString key = parameterCompatibilityKey(name);
        // A blank name gives an empty key and is skipped; contains() is needed because insert()
        // would overwrite the earlier name.
        if (!key.isEmpty() && !map.contains(key))
            map.insert(key, name.trimmed());
    };
    for (const FixtureParameter &parameter : mode.parameters)
        add(parameter.name);
    for (const FixtureChannel &channel : mode.channels)
        add(channel.parameterName.trimmed().isEmpty() ? channel.name : channel.parameterName);
    return map;
}

} // namespace Orvalis::Light
