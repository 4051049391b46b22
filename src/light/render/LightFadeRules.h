#pragma once

#include <QString>

namespace Orvalis::Light {

// How a light cue value fades. Parameter names are compared by their
// canonical name, trimmed and lower-cased.

inline constexpr int FallbackFadeTimeMs = 1000;

// Moves continuously during a fade; any other parameter holds its start
// value and takes the target when the fade ends.
bool isFadeableParameter(const QString &parameterName);
// Dimmer, shutter and strobe: an unlit fixture starts these from black.
bool isIntensityParameter(const QString &parameterName);
// rawMs when above 0, else FallbackFadeTimeMs. phase is "in" or "out".
int fadeTimeOrFallback(int rawMs, const QString &phase);

} // namespace Orvalis::Light
