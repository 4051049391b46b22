#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <Qt>

namespace Orvalis::Light {

class FixtureGroupManager;

// The selected groups after a click on one group: Ctrl (with or without
// Shift) toggles it, Shift alone adds it, a plain click selects it alone.
// Alt and Meta are ignored; an empty uuid changes nothing.
QSet<QString> nextSelectedGroups(const QSet<QString> &current, const QString &groupUuid,
                                 Qt::KeyboardModifiers modifiers);

// The fixtures of the selected groups, each once: the entries whose trimmed
// form is not empty, as stored, in the manager's group order and each
// group's own order. Uuids of groups the manager does not have add nothing.
QStringList selectedGroupsFixtures(const FixtureGroupManager &manager, const QSet<QString> &groupUuids);

// The selected groups the manager still has.
QSet<QString> existingGroups(const FixtureGroupManager &manager, const QSet<QString> &groupUuids);

} // namespace Orvalis::Light
