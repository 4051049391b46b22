/*
 * Works out group selections as plain set operations: the next selection after a click, the
 * fixtures it covers and the groups that still exist. The functions keep no state and return new
 * containers.
 */
#include "light/model/GroupSelectionRule.h"

#include "light/model/FixtureGroupManager.h"

namespace Orvalis::Light {

QSet<QString> nextSelectedGroups(const QSet<QString> &current, const QString &groupUuid,
                                 Qt::KeyboardModifiers modifiers)
{
    if (groupUuid.isEmpty())
        return current;
    QSet<QString> next = current;
    if (modifiers.testFlag(Qt::ControlModifier)) {
        // remove() returns false when the uuid was not in the set, so one call both deselects a
        // selected group and detects one to select.
        if (!next.remove(groupUuid))
            next.insert(groupUuid);
    } else if (modifiers.testFlag(Qt::ShiftModifier)) {
        next.insert(groupUuid);
    } else {
        next = {groupUuid};
    }
    return next;
}

QStringList selectedGroupsFixtures(const FixtureGroupManager &manager, const QSet<QString> &groupUuids)
{
    QStringList fixtures;
    QSet<QString> seen;
    for (const FixtureGroup &group : manager.groups()) {
        if (!groupUuids.contains(group.uuid))
            continue;
        for (const QString &uuid : group.fixtures) {
            // A fixture in two selected groups keeps the place of its first appearance. Only the
            // blank test trims; the stored form is compared and returned.
            if (uuid.trimmed().isEmpty() || seen.contains(uuid))
                continue;
            seen.insert(uuid);
            fixtures.append(uuid);
        }
    }
    return fixtures;
}

QSet<QString> existingGroups(const FixtureGroupManager &manager, const QSet<QString> &groupUuids)
{
    QSet<QString> kept;
    for (const QString &uuid : groupUuids) {
        if (manager.findGroup(uuid))
            kept.insert(uuid);
    }
    return kept;
}

} // namespace Orvalis::Light
