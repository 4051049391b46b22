#pragma once

#include <QString>

namespace Orvalis::Light {

// One value a light track currently holds, and the clip that holds it.
struct LightTrackContribution
{
    QString fixtureId;
    QString parameter;
    double value = 0.0;
    QString clipId;
};

} // namespace Orvalis::Light
