#pragma once

#include <QHash>
#include <QString>

#include "light/render/LightCueKey.h"

namespace Orvalis::Light {

struct LightClipState;

// Timing helpers of the render engine. It reads cue keys with any of the
// separators (CueKeySeparators::Any).
namespace RenderKeys {
inline QString fadeKey(const QString &clipId, const QString &cueKey)
{
    return clipId + QLatin1Char('/') + cueKey;
}
// Exact lookup, then by the normalised key; 0 / false when absent.
int cueTimingValue(const QHash<QString, int> &table, const QString &cueKey);
bool cueTimingFlag(const QHash<QString, bool> &table, const QString &cueKey);
// Delay of one key for one direction, never negative.
qint64 cueDelayMs(const LightClipState &state, const QString &cueKey, bool fadeIn);
// rawMs + 0.5 truncated (at least 1) when finite and above 0, else 1000.
qint64 resolveManualFadeTime(double rawMs, const QString &clipId, const QString &fixtureId,
                             const QString &parameter, const char *direction);
// "dimmer", "intensity", "virtual dimmer", "shutter", "strobe".
bool isIntensityRelatedParameterName(const QString &parameter);

inline double clampUnit(double v)
{
    return v > 1.0 ? 1.0 : (v > 0.0 ? v : 0.0);
}

} // namespace RenderKeys
} // namespace Orvalis::Light
