/*
 * Sorts parameters into those that move during a fade and those that count as intensity, and
 * supplies a usable fade time. Both name tests look up comparableName's result in a fixed table,
 * so a new table entry must be the canonical name in lower case or it cannot match.
 */
#include "light/render/LightFadeRules.h"

#include "base/Logging.h"
#include "light/model/ParameterType.h"

#include <algorithm>
#include <array>

namespace Orvalis::Light {

namespace {
const std::array<QLatin1String, 18> kFadeable = {
    QLatin1String("dimmer"), QLatin1String("pan"), QLatin1String("tilt"),
    QLatin1String("red"), QLatin1String("green"), QLatin1String("blue"),
    QLatin1String("white"), QLatin1String("amber"), QLatin1String("uv"),
    QLatin1String("cyan"), QLatin1String("magenta"), QLatin1String("yellow"),
    QLatin1String("zoom"), QLatin1String("focus"), QLatin1String("iris"),
    QLatin1String("frost"), QLatin1String("prism"), QLatin1String("goborotate"),
};

// Overlaps with kFadeable only in "dimmer": shutter and strobe count as intensity but do not move
// during a fade.
const std::array<QLatin1String, 3> kIntensity = {
    QLatin1String("dimmer"), QLatin1String("shutter"), QLatin1String("strobe"),
};

QString comparableName(const QString &parameterName)
{
    return canonicalParameterName(parameterName).trimmed().toLower();
}

template<std::size_t N>
bool contains(const std::array<QLatin1String, N> &names, const QString &name)
{
    return std::any_of(names.cbegin(), names.cend(), [&name](QLatin1String n) { return name == n; });
}
} // namespace

bool isFadeableParameter(const QString &parameterName)
{
    return contains(kFadeable, comparableName(parameterName));
}

bool isIntensityParameter(const QString &parameterName)
{
    return contains(kIntensity, comparableName(parameterName));
}

int fadeTimeOrFallback(int rawMs, const QString &phase)
{
    // Zero and negative times both take the fallback: 1 stays 1, while 0 and -5 become 1000.
    if (rawMs > 0)
        return rawMs;
    if (qEnvironmentVariableIsSet("ORVALIS_DEBUG_FADE") && lcLight().isDebugEnabled()) {
        qCDebug(lcLight).noquote() << "[LightFadeTimeFallback]" << "phase=" << phase << "rawMs=" << rawMs
                                   << "fallbackMs=" << FallbackFadeTimeMs;
    }
    return FallbackFadeTimeMs;
}

} // namespace Orvalis::Light
