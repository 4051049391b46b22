#pragma once

#include "light/command/LightCommand.h"

namespace Orvalis::Light {

class FixtureGroupManager;
class LightPatch;
class LightProgrammer;
class LightSelectionManager;

// What a command did, for the operator's status line.
struct LightCommandResult
{
    bool success = false;
    QString message; // on success
    QString error;   // on failure
    qint32 fixtureCount = 0;
    qint32 writeCount = 0;
};

// Carries out a resolved command on the selection and the programmer.
// Stateless; every check comes before the first change. The group manager
// argument is not read: group members come from the patch's own manager.
class LightCommandExecutor
{
public:
    static LightCommandResult execute(const LightCommand &command, LightPatch *patch,
                                      FixtureGroupManager *groupManager,
                                      LightSelectionManager *selectionManager, LightProgrammer *programmer);

private:
    static LightCommandResult executeSelectFixtures(const LightCommand &command,
                                                    LightSelectionManager *selectionManager);
    static LightCommandResult executeSelectGroups(const LightCommand &command, LightPatch *patch,
                                                  LightSelectionManager *selectionManager);
    static LightCommandResult executeSetDimmer(const LightCommand &command, LightPatch *patch,
                                               LightSelectionManager *selectionManager,
                                               LightProgrammer *programmer);
    static LightCommandResult executeSetParameters(const LightCommand &command, LightPatch *patch,
                                                   LightSelectionManager *selectionManager,
                                                   LightProgrammer *programmer);
    static LightCommandResult executeClearSelection(LightSelectionManager *selectionManager);
    static LightCommandResult executeClearProgrammer(LightProgrammer *programmer);
};

} // namespace Orvalis::Light
