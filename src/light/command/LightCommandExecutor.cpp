/*
 * Turns one resolved command into calls on the selection manager and the programmer. execute()
 * picks a handler by type. The two write handlers share one path: targetList() gathers fixtures,
 * planWrites() pairs them with parameters, and applyWrites() makes the writes and moves the
 * selection. Planning is kept apart from applying so that a command with nothing to write fails
 * before anything has changed. Handlers check the objects they need for null and report the
 * outcome as a LightCommandResult.
 */
#include "light/command/LightCommandExecutor.h"

#include "base/Logging.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/programmer/ResolvedParameter.h"

#include <QCoreApplication>
#include <QSet>

namespace Orvalis::Light {

namespace {

// Passed with each programmer write as its origin, whatever command.source says.
const QString kOrigin = QStringLiteral("Keyboard");

// The counts and the message keep their defaults, so a failed result reports zero fixtures and
// zero writes.
LightCommandResult failure(const QString &error)
{
    LightCommandResult result;
    result.error = error;
    return result;
}

// The count is narrowed from qsizetype to the 32 bits that the result carries.
LightCommandResult succeeded(const QString &message, qsizetype fixtureCount = 0)
{
    LightCommandResult result;
    result.success = true;
    result.message = message;
    result.fixtureCount = qint32(fixtureCount);
    return result;
}

// Expects a level from 0 to 1 and rounds to whole percent for display only: a level of 128/255,
// about 0.502, shows as 50 while the programmer gets the unrounded value.
QString percentText(double value)
{
    return QString::number(value * 100.0, 'f', 0);
}

// The command's fixtures as given, then the members of its groups not yet held.
QStringList targetList(const QStringList &fixtureUuids, const QStringList &groupUuids, LightPatch *patch)
{
    QStringList targets = fixtureUuids;
    // Groups can be expanded only through the patch, so without one the groups are dropped and
    // just the explicit fixtures remain.
    if (!patch)
        return targets;
    // Order matters to the caller, so the list carries it and this set only answers whether a uuid
    // is held. With fixtures A and B and a group of B and C, the result is A, B, C. A repeat
    // within fixtureUuids itself is kept.
    QSet<QString> held(targets.cbegin(), targets.cend());
    QSet<QString> expanded; // a group named again adds nothing
    for (const QString &group : groupUuids) {
        if (expanded.contains(group))
            continue;
        expanded.insert(group);
        for (const QString &uuid : patch->groupManager()->fixturesOfGroup(group)) {
            if (!held.contains(uuid)) {
                held.insert(uuid);
                targets.append(uuid);
            }
        }
    }
    return targets;
}

// One pending setParameter() call. Collecting these first lets a handler see that nothing would be
// written while it can still fail without side effects.
struct PlannedWrite
{
    QString fixture;
    QString parameter;
    double value;
};

// The writes to make, fixture by fixture. With a patch, only pairs the patch
// resolves; `written` gets the fixtures that take at least one.
QList<PlannedWrite> planWrites(const QStringList &targets, const QList<LightParameterAssignment> &assignments,
                               LightPatch *patch, QStringList *written)
{
    QList<PlannedWrite> writes;
    for (const QString &fixture : targets) {
        // Marks the fixture as written at most once, however many of its assignments are planned.
        bool any = false;
        for (const LightParameterAssignment &assignment : assignments) {
            if (patch) {
                ResolvedParameter resolved;
                // Only the yes or no of the lookup counts here; the resolved details are not used.
                // For example, Red and Zoom on two fixtures, one of them without Zoom, give three
                // writes and two written fixtures.
                if (!patch->resolveParameter(fixture, assignment.name, &resolved))
                    continue;
            }
            writes.append({fixture, assignment.name, assignment.value});
            any = true;
        }
        if (any)
            written->append(fixture);
    }
    return writes;
}

// Empty when no target was left out, so it can be appended without a test. Five targets of which
// three took a write give " (2 ignorees)".
QString ignoredSuffix(qsizetype targets, qsizetype written)
{
    return targets > written
        ? QCoreApplication::translate("LightCommandExecutor", " (%1 ignorees)").arg(targets - written)
        : QString();
}

// Makes the planned writes, then selects the whole target list. The result
// counts the writes and the fixtures that took one; its message is the caller's.
LightCommandResult applyWrites(const QList<PlannedWrite> &writes, const QStringList &targets, qsizetype written,
                               LightSelectionManager *selectionManager, LightProgrammer *programmer, bool traceEach)
{
    // The message starts empty because the wording differs by handler. fixtureCount counts
    // fixtures, while writeCount below counts single parameter writes, so two parameters on three
    // fixtures give 3 and 6.
    LightCommandResult result = succeeded(QString(), written);
    for (const PlannedWrite &write : writes) {
        if (traceEach)
            qCDebug(lcUi) << "[LightCommandExecutor] calling programmer->setParameter" << write.fixture
                          << write.parameter << write.value;
        programmer->setParameter(write.fixture, write.parameter, write.value, kOrigin);
        ++result.writeCount;
    }
    // The selection manager is optional on this path: without it the writes still stand and the
    // selection is left alone. The full target list is selected, including fixtures that took no
    // write.
    if (selectionManager)
        selectionManager->setSelection(targets);
    return result;
}

} // namespace

LightCommandResult LightCommandExecutor::execute(const LightCommand &command, LightPatch *patch,
                                                 FixtureGroupManager *groupManager,
                                                 LightSelectionManager *selectionManager,
                                                 LightProgrammer *programmer)
{
    Q_UNUSED(groupManager)
    qCDebug(lcUi) << "LightCommandExecutor: executing command - type:" << int(command.type);
    // The switch has no default label, so compilers that warn about unhandled enumerators can
    // point out a new command type. A value outside the enum falls through to the last return.
    switch (command.type) {
    case LightCommandType::SelectFixtures:
        return executeSelectFixtures(command, selectionManager);
    case LightCommandType::SelectGroups:
        return executeSelectGroups(command, patch, selectionManager);
    case LightCommandType::SetDimmer:
        return executeSetDimmer(command, patch, selectionManager, programmer);
    case LightCommandType::SetParameters:
        return executeSetParameters(command, patch, selectionManager, programmer);
    // Nothing is changed here, as the executor is given no token buffer to empty; the result only
    // carries the message.
    case LightCommandType::ClearCommandLine:
        return succeeded(QCoreApplication::translate("LightCommandExecutor", "Ligne de commande videe"));
    case LightCommandType::ClearSelection:
        return executeClearSelection(selectionManager);
    case LightCommandType::ClearProgrammer:
        return executeClearProgrammer(programmer);
    case LightCommandType::Invalid:
        // An Invalid command normally brings the parser's reason along, and that text goes to the
        // operator unchanged. The general text covers a default-constructed LightCommand, whose
        // type is Invalid and whose error is empty.
        return failure(command.error.isEmpty()
                           ? QCoreApplication::translate("LightCommandExecutor", "Commande invalide")
                           : command.error);
    }
    return failure(QCoreApplication::translate("LightCommandExecutor", "Type de commande non supporte"));
}

// Writes command.value to the parameter "Dimmer" on the command's fixtures and group members.
// command.parameter and command.assignments are not read, so a line that also sets other
// parameters must arrive as SetParameters.
LightCommandResult LightCommandExecutor::executeSetDimmer(const LightCommand &command, LightPatch *patch,
                                                          LightSelectionManager *selectionManager,
                                                          LightProgrammer *programmer)
{
    qCDebug(lcUi) << "[LightCommandExecutor] executeSetDimmer BEGIN"
                  << "programmer=" << programmer << "fixtureUuids=" << command.fixtureUuids
                  << "groupUuids=" << command.groupUuids << "value=" << command.value;
    if (!programmer) {
        qWarning() << "[LightCommandExecutor] executeSetDimmer FAILED: programmer is nullptr";
        return failure(QCoreApplication::translate("LightCommandExecutor", "Programmer indisponible"));
    }
    const QStringList targets = targetList(command.fixtureUuids, command.groupUuids, patch);
    QStringList written;
    const QList<PlannedWrite> writes =
        planWrites(targets, {{QStringLiteral("Dimmer"), command.value}}, patch, &written);
    // Empty in two cases: the command had no targets at all, or the patch resolved "Dimmer" for
    // none of them. Both leave the programmer and the selection as they were.
    if (writes.isEmpty()) {
        qWarning() << "[LightCommandExecutor] executeSetDimmer FAILED: no target fixtures";
        return failure(QCoreApplication::translate("LightCommandExecutor", "Aucune fixture ciblee pour le niveau"));
    }

    qCDebug(lcUi) << "[LightCommandExecutor] Keyboard writing to Programmer:" << written.size()
                  << "fixtures, Dimmer =" << command.value;
    LightCommandResult result =
        applyWrites(writes, targets, written.size(), selectionManager, programmer, /*traceEach=*/true);
    // Built after the writes because it reports the fixtures that took one. A level of 0.5 on five
    // targets with two skipped reads "Dimmer 50% sur 3 fixtures (2 ignorees)".
    result.message = QCoreApplication::translate("LightCommandExecutor", "Dimmer %1% sur %2 fixtures")
                         .arg(percentText(command.value))
                         .arg(result.fixtureCount)
        + ignoredSuffix(targets.size(), written.size());
    qCDebug(lcUi) << "[LightCommandExecutor] executeSetDimmer OK - Dimmer" << command.value * 100.0 << "%"
                  << "on" << result.fixtureCount << "fixtures";
    return result;
}

// Works like executeSetDimmer() but plans a list of parameters for each target. A fixture that has
// only some of them still gets those, and counts as written.
LightCommandResult LightCommandExecutor::executeSetParameters(const LightCommand &command, LightPatch *patch,
                                                              LightSelectionManager *selectionManager,
                                                              LightProgrammer *programmer)
{
    if (!programmer)
        return failure(QCoreApplication::translate("LightCommandExecutor", "Programmer indisponible"));
    if (command.parameter.isEmpty() && command.assignments.isEmpty())
        return failure(QCoreApplication::translate("LightCommandExecutor", "Nom de parametre manquant"));

    // A command may carry a single parameter and value without a list; it is wrapped as a list of
    // one so that the rest of the method has one form to handle. When both are present, the list
    // wins.
    const QList<LightParameterAssignment> assignments = command.assignments.isEmpty()
        ? QList<LightParameterAssignment>{{command.parameter, command.value}}
        : command.assignments;
    const QStringList targets = targetList(command.fixtureUuids, command.groupUuids, patch);
    QStringList written;
    const QList<PlannedWrite> writes = planWrites(targets, assignments, patch, &written);
    if (writes.isEmpty())
        return failure(QCoreApplication::translate("LightCommandExecutor", "Aucune fixture ciblee pour le parametre"));

    qCDebug(lcUi) << "[LightCommandExecutor] Keyboard writing to Programmer:" << written.size()
                  << "fixtures, assignments=" << assignments.size();
    LightCommandResult result =
        applyWrites(writes, targets, written.size(), selectionManager, programmer, /*traceEach=*/false);
    // A single assignment is named with its level. For several, the message gives the number of
    // assignments asked for, not the number of writes, which is in writeCount.
    if (assignments.size() == 1) {
        result.message = QCoreApplication::translate("LightCommandExecutor", "%1 %2% sur %3 fixtures")
                             .arg(assignments.first().name, percentText(assignments.first().value))
                             .arg(result.fixtureCount);
    } else {
        result.message = QCoreApplication::translate("LightCommandExecutor", "%1 parametres appliques sur %2 fixtures")
                             .arg(assignments.size())
                             .arg(result.fixtureCount);
    }
    result.message += ignoredSuffix(targets.size(), written.size());
    qCDebug(lcUi) << "LightCommandExecutor: programmer updated - assignments" << assignments.size() << "on"
                  << result.fixtureCount << "fixtures";
    return result;
}

LightCommandResult LightCommandExecutor::executeSelectFixtures(const LightCommand &command,
                                                               LightSelectionManager *selectionManager)
{
    // An empty list is refused, so a selection command cannot end up clearing the selection by
    // accident of an empty resolve.
    if (!selectionManager || command.fixtureUuids.isEmpty())
        return failure(
            QCoreApplication::translate("LightCommandExecutor", "Selection manager indisponible ou aucune fixture"));
    selectionManager->setSelection(command.fixtureUuids);
    // Counts list entries, so a uuid that the command holds twice is counted twice.
    const qsizetype count = command.fixtureUuids.size();
    qCDebug(lcUi) << "LightCommandExecutor: selection updated -" << count << "fixtures";
    return succeeded(QCoreApplication::translate("LightCommandExecutor", "%1 fixtures selectionnees").arg(count),
                     count);
}

LightCommandResult LightCommandExecutor::executeSelectGroups(const LightCommand &command, LightPatch *patch,
                                                             LightSelectionManager *selectionManager)
{
    // Unlike the write handlers, this one cannot do without a patch: the groups are its only
    // source of fixtures.
    if (!patch || !selectionManager || command.groupUuids.isEmpty())
        return failure(QCoreApplication::translate("LightCommandExecutor",
                                                   "Patch/selection manager indisponible ou aucun groupe"));
    // Starting from an empty fixture list, targetList() returns the distinct members in group
    // order, so a fixture shared by two groups is selected and counted once.
    const QStringList fixtures = targetList({}, command.groupUuids, patch);
    // Checked before setSelection(), so naming groups without members keeps the present selection.
    if (fixtures.isEmpty())
        return failure(QCoreApplication::translate("LightCommandExecutor",
                                                   "Les groupes selectionnes ne contiennent aucune fixture"));
    selectionManager->setSelection(fixtures);
    qCDebug(lcUi) << "LightCommandExecutor: group selection updated -" << fixtures.size() << "fixtures";
    return succeeded(
        QCoreApplication::translate("LightCommandExecutor", "Groupe selectionne - %1 fixtures").arg(fixtures.size()),
        fixtures.size());
}

// Calls only the selection manager; programmer values are a separate command, handled by
// executeClearProgrammer().
LightCommandResult LightCommandExecutor::executeClearSelection(LightSelectionManager *selectionManager)
{
    if (!selectionManager)
        return failure(QCoreApplication::translate("LightCommandExecutor", "Selection manager indisponible"));
    selectionManager->clearSelection();
    qCDebug(lcUi) << "LightCommandExecutor: selection cleared";
    return succeeded(QCoreApplication::translate("LightCommandExecutor", "Selection videe"));
}

// The counterpart of executeClearSelection(): it empties the programmer and makes no call on the
// selection.
LightCommandResult LightCommandExecutor::executeClearProgrammer(LightProgrammer *programmer)
{
    if (!programmer)
        return failure(QCoreApplication::translate("LightCommandExecutor", "Programmer indisponible"));
    programmer->clearAll();
    qCDebug(lcUi) << "LightCommandExecutor: programmer cleared";
    return succeeded(QCoreApplication::translate("LightCommandExecutor", "Programmer vide"));
}

} // namespace Orvalis::Light
