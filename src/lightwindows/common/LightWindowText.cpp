/*
 * Reads the light windows' refresh interval from the environment anew on each call, caching
 * nothing.
 */
#include "lightwindows/common/LightWindowText.h"

#include <QtGlobal>

namespace Orvalis::Light {

int lightWindowRefreshMs()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("ORVALIS_LIGHT_UI_REFRESH_MS", &ok);
    return ok && value > 0 ? value : 50;
}

} // namespace Orvalis::Light
