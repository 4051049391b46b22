/*
 * Turns the fixture and group numbers of a parsed command into uuids, and hands a command back as
 * it came when its type needs no lookup. The type picks the path: selections are resolved as
 * fixtures or as groups, while dimmer and parameter commands may combine fixtures, groups and the
 * current selection. Each path works on a copy, so the caller's command is untouched. A failure
 * comes back as that copy with type Invalid and an error text, so the type has to be read before
 * the uuids are used.
 */
#include "light/command/LightCommandResolver.h"

#include "base/Logging.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightSelectionManager.h"

#include <QCoreApplication>

namespace Orvalis::Light {

namespace {

// The copy keeps everything but its type and error, so an Invalid result may still hold uuids
// found before the failure. A null warningPrefix means that nothing is logged.
LightCommand invalid(LightCommand command, const QString &error, const char *warningPrefix)
{
    command.type = LightCommandType::Invalid;
    command.error = error;
    if (warningPrefix)
        qWarning().noquote() << warningPrefix << error;
    return command;
}

} // namespace

LightCommand LightCommandResolver::resolve(const LightCommand &command, LightPatch *patch,
                                           FixtureGroupManager *groupManager,
                                           LightSelectionManager *selectionManager)
{
    qCDebug(lcLight) << "LightCommandResolver: resolving command - type:" << int(command.type);
    switch (command.type) {
    case LightCommandType::SelectFixtures:
        return resolveFixtures(command, patch);
    case LightCommandType::SelectGroups:
        return resolveGroups(command, groupManager);
    case LightCommandType::SetDimmer:
    case LightCommandType::SetParameters:
        return resolveAction(command, patch, groupManager, selectionManager);
    // These types have no numbers to look up. An Invalid command passes through with the error it
    // already carries.
    case LightCommandType::ClearCommandLine:
    case LightCommandType::ClearSelection:
    case LightCommandType::ClearProgrammer:
    case LightCommandType::Invalid:
        break;
    }
    return command;
}

LightCommand LightCommandResolver::resolveFixtures(const LightCommand &command, LightPatch *patch)
{
    LightCommand result = command;
    // Uuids already in the command are dropped, so resolving a command twice does not list its
    // fixtures twice.
    result.fixtureUuids.clear();
    int ignored = 0;
    if (patch) {
        for (int number : command.fixtureNumbers) {
            // A THRU range may have gaps, so a number without a fixture is only counted there;
            // without a range the first missing number refuses the whole command. The lookup
            // receives the same distinction as its second argument.
            const QString uuid = patch->findFixtureUuidByNumber(number, !command.hasRange);
            if (!uuid.isEmpty()) {
                result.fixtureUuids.append(uuid);
                qCDebug(lcLight) << "LightCommandResolver: fixture userNumber" << number
                                 << "resolved to uuid" << uuid;
            } else if (!command.hasRange) {
                return invalid(
                    result, QCoreApplication::translate("LightCommandResolver", "Fixture %1 introuvable").arg(number),
                    "LightCommandResolver:");
            } else {
                ++ignored;
            }
        }
    } else {
        // Without a patch all numbers count as ignored, and the check that follows turns this into
        // an error.
        ignored = int(command.fixtureNumbers.size());
    }

    // An empty number list is no failure: the command returns with its type kept and no uuids.
    if (result.fixtureUuids.isEmpty() && !command.fixtureNumbers.isEmpty()) {
        const QString error = command.hasRange
            ? QCoreApplication::translate("LightCommandResolver", "Aucun fixture patche dans la plage %1 a %2")
                  .arg(command.rangeStart)
                  .arg(command.rangeEnd)
            : QCoreApplication::translate("LightCommandResolver", "Aucune fixture correspondante trouvee");
        return invalid(result, error, nullptr);
    }
    if (command.hasRange) {
        // For a range 1 to 5 where 3 and 5 are not patched, this logs requested=1..5 selected=3
        // ignored=2.
        qCDebug(lcLight).noquote() << "[LightCommandResolver] THRU selection:"
                                   << QStringLiteral("requested=%1..%2 selected=%3 ignored=%4")
                                          .arg(command.rangeStart)
                                          .arg(command.rangeEnd)
                                          .arg(result.fixtureUuids.size())
                                          .arg(ignored);
    }
    return result;
}

LightCommand LightCommandResolver::resolveGroups(const LightCommand &command, FixtureGroupManager *groupManager)
{
    LightCommand result = command;
    result.groupUuids.clear();
    if (groupManager) {
        for (int number : command.groupNumbers) {
            const QString uuid = groupManager->findGroupUuidByNumber(number);
            if (uuid.isEmpty())
                return invalid(result,
                               QCoreApplication::translate("LightCommandResolver", "Groupe %1 introuvable").arg(number),
                               "LightCommandResolver:");
            result.groupUuids.append(uuid);
            qCDebug(lcLight) << "LightCommandResolver: group userNumber" << number << "resolved to uuid" << uuid;
        }
    }
    // Only a null manager leads here with numbers present, since a missing group has already
    // returned from the loop.
    if (result.groupUuids.isEmpty() && !command.groupNumbers.isEmpty())
        return invalid(result, QCoreApplication::translate("LightCommandResolver", "Aucun groupe correspondant trouve"),
                       nullptr);
    return result;
}

LightCommand LightCommandResolver::resolveAction(const LightCommand &command, LightPatch *patch,
                                                 FixtureGroupManager *groupManager,
                                                 LightSelectionManager *selectionManager)
{
    qCDebug(lcLight) << "[LightCommandResolver] resolveAction BEGIN"
                     << "fixtureNumbers=" << command.fixtureNumbers
                     << "groupNumbers=" << command.groupNumbers
                     << "useCurrentSelection=" << (command.useCurrentSelection ? "true" : "false")
                     << "patch=" << patch << "groupManager=" << groupManager
                     << "selectionManager=" << selectionManager;

    // With no fixture numbers, fixture uuids the command already holds stay in the result and
    // count as targets; group uuids are looked up afresh.
    LightCommand result = command;
    result.groupUuids.clear();
    if (!command.fixtureNumbers.isEmpty()) {
        result = resolveFixtures(command, patch);
        // resolveFixtures starts again from the original command, so the group uuids need clearing
        // a second time.
        result.groupUuids.clear();
        if (result.type == LightCommandType::Invalid) {
            // The refusal of an empty result is not logged by resolveFixtures and gets its warning
            // here.
            qWarning().noquote() << "[LightCommandResolver]" << result.error;
            return result;
        }
    }

    if (groupManager) {
        for (int number : command.groupNumbers) {
            const QString uuid = groupManager->findGroupUuidByNumber(number);
            if (uuid.isEmpty())
                return invalid(result,
                               QCoreApplication::translate("LightCommandResolver", "Groupe %1 introuvable").arg(number),
                               "[LightCommandResolver]");
            result.groupUuids.append(uuid);
            qCDebug(lcLight) << "[LightCommandResolver] group userNumber" << number << "resolved to uuid" << uuid;
        }
    }

    if (command.useCurrentSelection) {
        // An absent or empty selection refuses the command even when numbers have given it
        // targets.
        if (!selectionManager || !selectionManager->hasSelection())
            return invalid(result, QCoreApplication::translate("LightCommandResolver", "Aucune selection courante"),
                           "[LightCommandResolver]");
        // Fixtures found from numbers win over the selection; the two lists are not merged.
        if (!result.fixtureUuids.isEmpty()) {
            qCDebug(lcLight) << "[LightCommandResolver] useCurrentSelection set but fixtureUuids already resolved"
                                " from numbers, keeping"
                             << result.fixtureUuids.size() << "fixtures";
        } else {
            result.fixtureUuids = selectionManager->selectedFixtureUuids();
            qCDebug(lcLight) << "[LightCommandResolver] using current selection -" << result.fixtureUuids.size()
                             << "fixtures";
        }
    }

    // Group numbers are passed over when there is no manager, so a command made of groups alone is
    // refused here in that case.
    if (result.fixtureUuids.isEmpty() && result.groupUuids.isEmpty())
        return invalid(
            result, QCoreApplication::translate("LightCommandResolver", "Aucune cible (fixture ou groupe) specifiee"),
            "[LightCommandResolver]");

    qCDebug(lcLight) << "[LightCommandResolver] resolveAction END"
                     << "fixtureUuids=" << result.fixtureUuids << "groupUuids=" << result.groupUuids
                     << "type=" << int(result.type);
    return result;
}

} // namespace Orvalis::Light
