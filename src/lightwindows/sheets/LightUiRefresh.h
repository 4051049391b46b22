#pragma once

#include <QtGlobal>

namespace Orvalis::Light {

// The light views' refresh throttle: "ORVALIS_LIGHT_DISABLE_UI_REFRESH",
// set to anything, turns refresh requests off.
inline bool lightUiRefreshDisabled()
{
    return qEnvironmentVariableIsSet("ORVALIS_LIGHT_DISABLE_UI_REFRESH");
}

// "ORVALIS_LIGHT_UI_REFRESH_MS" as a decimal integer of at least 1, else 50.
inline int lightUiRefreshIntervalMs()
{
    bool ok = false;
    const int value = qEnvironmentVariable("ORVALIS_LIGHT_UI_REFRESH_MS").toInt(&ok);
    return ok && value > 0 ? value : 50;
}

} // namespace Orvalis::Light
