/*
 * Splits cue keys and brings them to one spelling, so that differently typed keys can be compared
 * as text.
 */
#include "light/LightCueKey.h"

#include "light/ParameterType.h"

namespace Orvalis::Light {

namespace {
const QLatin1String kSeparator("::");
}

bool splitCueKey(const QString &key, QString *fixtureId, QString *parameter)
{
    const qsizetype at = key.indexOf(kSeparator);
    // "a::" fails because 1 + 2 reaches its length of 3; "a::b" passes.
    if (at <= 0 || at + kSeparator.size() >= key.size())
        return false;
    if (fixtureId)
        *fixtureId = key.left(at);
    if (parameter)
        *parameter = key.mid(at + kSeparator.size());
    return true;
}

QString normalizeCueKey(const QString &key)
{
    QString fixture;
    QString parameter;
    if (!splitCueKey(key, &fixture, &parameter))
        return key.trimmed();
    // " Fix1 ::X" starts with "Fix1::" afterwards.
    return fixture.trimmed() + kSeparator + canonicalParameterName(parameter).toLower();
}

} // namespace Orvalis::Light
