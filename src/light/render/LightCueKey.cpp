/*
 * Parses, joins and normalizes the texts that name one parameter of one fixture. splitCueKey only
 * cuts the text; trimming and canonical naming happen in the CueKey constructor, so keys compare
 * equal only after passing through it. A failed split gives a default CueKey, which isValid
 * reports as invalid.
 */
#include "light/render/LightCueKey.h"

#include "light/model/ParameterType.h"

namespace Orvalis::Light {

CueKey::CueKey(const QString &fixtureId, const QString &parameter)
    : m_fixture(fixtureId.trimmed())
    , m_parameter(canonicalParameterName(parameter.trimmed()))
    , m_folded(m_parameter.toLower())
{
}

CueKey CueKey::fromText(const QString &text, CueKeySeparators separators)
{
    QString fixture;
    QString parameter;
    if (!splitCueKey(text, &fixture, &parameter, separators))
        return {};
    return CueKey(fixture, parameter);
}

bool splitCueKey(const QString &key, QString *fixtureId, QString *parameter, CueKeySeparators separators)
{
    const QString text = separators == CueKeySeparators::Any ? key.trimmed() : key;
    qsizetype at = text.indexOf(CueKey::separator());
    qsizetype length = CueKey::separator().size();
    if (at < 0 && separators == CueKeySeparators::Any) {
        length = 1;
        at = text.indexOf(QLatin1Char('/'));
        if (at < 0)
            at = text.indexOf(QLatin1Char('.'));
    }
    // Both parts need at least one character. "a::b" has at 1, length 2 and size 4, so it splits;
    // "a::" has size 3 and fails, since 1 + 2 reaches the end.
    if (at <= 0 || at + length >= text.size())
        return false;
    if (fixtureId)
        *fixtureId = text.left(at);
    if (parameter)
        *parameter = text.mid(at + length);
    return true;
}

QString normalizeCueKey(const QString &key)
{
    const CueKey parsed = CueKey::fromText(key);
    return parsed.isValid() ? parsed.text() : key.trimmed();
}

} // namespace Orvalis::Light
