#pragma once

#include "light/model/FixtureMode.h"

namespace Orvalis::Light {

// What reading makes of a mode (virtual dimmer parameter, dimmer targets,
// channel numbers, each parameter's link onto its coarse channel): a mode
// built elsewhere put in that form reads back the same once saved.
void normalizeFixtureMode(FixtureMode &mode);

} // namespace Orvalis::Light
