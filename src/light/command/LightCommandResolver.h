#pragma once

#include "light/command/LightCommand.h"

namespace Orvalis::Light {

class FixtureGroupManager;
class LightPatch;
class LightSelectionManager;

// Finds the fixtures and groups a parsed command names. Stateless: each
// service may be null; a failure returns the command Invalid with its error.
class LightCommandResolver
{
public:
    static LightCommand resolve(const LightCommand &command, LightPatch *patch,
                                FixtureGroupManager *groupManager,
                                LightSelectionManager *selectionManager);

private:
    static LightCommand resolveFixtures(const LightCommand &command, LightPatch *patch);
    static LightCommand resolveGroups(const LightCommand &command, FixtureGroupManager *groupManager);
    static LightCommand resolveAction(const LightCommand &command, LightPatch *patch,
                                      FixtureGroupManager *groupManager,
                                      LightSelectionManager *selectionManager);
};

} // namespace Orvalis::Light
