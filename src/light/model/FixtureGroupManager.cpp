/*
 * Keeps the show's groups in one list, finds them by uuid, user number or member fixture, edits
 * them and converts the list to and from JSON. The setters fetch their group through
 * mutableGroup(), change it in place and then emit groupsChanged(). Only createGroup() keeps user
 * numbers distinct; a loaded list may repeat them, in which case the lookups return the first
 * match in list order.
 */
#include "light/model/FixtureGroupManager.h"

#include "base/Logging.h"

#include <QColor>
#include <QDebug>
#include <QJsonArray>

namespace Orvalis::Light {

FixtureGroupManager::FixtureGroupManager(QObject *parent)
    : QObject(parent)
{
}

FixtureGroupManager::~FixtureGroupManager() = default;

bool FixtureGroupManager::isUserNumberUsed(int userNumber) const
{
    for (const FixtureGroup &group : m_groups) {
        if (group.userNumber == userNumber)
            return true;
    }
    return false;
}

int FixtureGroupManager::nextFreeUserNumber() const
{
    // Gaps are filled first: with 1, 2 and 4 taken the result is 3. Numbers of 0 or below are not
    // considered.
    int candidate = 1;
    while (isUserNumberUsed(candidate))
        ++candidate;
    return candidate;
}

const FixtureGroup *FixtureGroupManager::findGroup(const QString &groupUuid) const
{
    for (const FixtureGroup &group : m_groups) {
        if (group.uuid == groupUuid)
            return &group;
    }
    return nullptr;
}

// Emits nothing itself, so whoever edits through the pointer must announce the change. The
// non-const loop detaches the list, which leaves copies handed out by groups() untouched.
// Appending, removing or loading groups invalidates the pointer.
FixtureGroup *FixtureGroupManager::mutableGroup(const QString &groupUuid)
{
    for (FixtureGroup &group : m_groups) {
        if (group.uuid == groupUuid)
            return &group;
    }
    return nullptr;
}

FixtureGroup FixtureGroupManager::group(const QString &groupUuid) const
{
    const FixtureGroup *found = findGroup(groupUuid);
    // The fallback's uuid belongs to no group in the list, so a miss cannot be recognised by an
    // empty uuid.
    return found ? *found : FixtureGroup();
}

QStringList FixtureGroupManager::fixturesOfGroup(const QString &groupUuid) const
{
    const FixtureGroup *found = findGroup(groupUuid);
    return found ? found->fixtures : QStringList();
}

int FixtureGroupManager::groupUserNumber(const QString &groupUuid) const
{
    const FixtureGroup *found = findGroup(groupUuid);
    return found ? found->userNumber : -1;
}

// Logs a warning on a miss; isUserNumberUsed() makes the same test silently and suits mere
// probing.
const FixtureGroup *FixtureGroupManager::groupByUserNumber(int userNumber) const
{
    for (const FixtureGroup &group : m_groups) {
        if (group.userNumber == userNumber)
            return &group;
    }
    qWarning() << "FixtureGroupManager: group userNumber" << userNumber << "not found";
    return nullptr;
}

QString FixtureGroupManager::groupUuidForUserNumber(int userNumber) const
{
    const FixtureGroup *found = groupByUserNumber(userNumber);
    return found ? found->uuid : QString();
}

QString FixtureGroupManager::findGroupUuidByNumber(int userNumber) const
{
    return groupUuidForUserNumber(userNumber);
}

QStringList FixtureGroupManager::fixturesOfGroupNumber(int userNumber) const
{
    // Looked up by number directly: an unknown number must not fall through
    // to a group whose uuid happens to be empty.
    const FixtureGroup *found = groupByUserNumber(userNumber);
    return found ? found->fixtures : QStringList();
}

QStringList FixtureGroupManager::groupsContainingFixture(const QString &fixtureUuid) const
{
    QStringList result;
    for (const FixtureGroup &group : m_groups) {
        // A group is reported once even if its list names the fixture twice.
        if (group.containsFixture(fixtureUuid))
            result.append(group.uuid);
    }
    return result;
}

QString FixtureGroupManager::createGroup(const QString &name, const QString &colorName, int userNumber,
                                         const QString &notes)
{
    qCDebug(lcLight) << "[FixtureGroupManager] createGroup requested" << name;

    // Trimmed before the test, so a name of blanks is refused too, and the trimmed text is what
    // gets stored.
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty()) {
        qWarning() << "[FixtureGroupManager] cannot create group: empty name";
        return QString();
    }

    FixtureGroup group;
    group.name = trimmedName;

    // An empty colour name leaves the colour unset silently; an unreadable one does the same with
    // a warning, and the group is still created.
    if (!colorName.isEmpty()) {
        const QColor color = QColor::fromString(colorName);
        if (color.isValid())
            group.color = color;
        else
            qWarning() << "[FixtureGroupManager] invalid group color, using default" << colorName;
    }

    group.notes = notes;

    // With 1 and 2 taken, a request for 7 is kept, a request for 2 becomes 3 with a warning, and a
    // request for 0 becomes 3 silently.
    if (userNumber > 0 && !isUserNumberUsed(userNumber)) {
        group.userNumber = userNumber;
    } else {
        if (userNumber > 0)
            qWarning() << "[FixtureGroupManager] group userNumber already used, generating another" << userNumber;
        group.userNumber = nextFreeUserNumber();
    }

    if (group.uuid.isEmpty()) {
        qWarning() << "[FixtureGroupManager] cannot create group: generated uuid is empty";
        return QString();
    }

    // Stored before the signals, so a directly connected slot already finds the group. The signals
    // and the return value use the local copy, which stays valid even if a slot changes the list.
    m_groups.append(group);
    emit groupCreated(group.uuid);
    emit groupsChanged();

    qCDebug(lcLight) << "[FixtureGroupManager] group created" << group.uuid << group.name << group.userNumber;
    return group.uuid;
}

bool FixtureGroupManager::removeGroup(const QString &groupUuid)
{
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        if (m_groups.at(i).uuid == groupUuid) {
            // The loop ends with this removal, because the later elements have moved down by one.
            m_groups.removeAt(i);
            emit groupsChanged();
            return true;
        }
    }
    return false;
}

bool FixtureGroupManager::renameGroup(const QString &groupUuid, const QString &name)
{
    FixtureGroup *group = mutableGroup(groupUuid);
    if (!group)
        return false;
    // Unlike createGroup(), this accepts a blank name and stores it as empty.
    group->name = name.trimmed();
    emit groupsChanged();
    return true;
}

bool FixtureGroupManager::setGroupColor(const QString &groupUuid, const QColor &color)
{
    FixtureGroup *group = mutableGroup(groupUuid);
    if (!group)
        return false;
    group->color = color;
    emit groupsChanged();
    return true;
}

bool FixtureGroupManager::setGroupColorName(const QString &groupUuid, const QString &colorName)
{
    FixtureGroup *group = mutableGroup(groupUuid);
    if (!group)
        return false;
    // An empty or unreadable text gives an invalid colour, which unsets the previous one; the
    // result is still true.
    group->color = QColor::fromString(colorName);
    emit groupsChanged();
    return true;
}

bool FixtureGroupManager::setGroupNotes(const QString &groupUuid, const QString &notes)
{
    FixtureGroup *group = mutableGroup(groupUuid);
    if (!group)
        return false;
    group->notes = notes;
    emit groupsChanged();
    return true;
}

bool FixtureGroupManager::addFixtureToGroup(const QString &groupUuid, const QString &fixtureUuid)
{
    FixtureGroup *group = mutableGroup(groupUuid);
    if (!group || fixtureUuid.isEmpty())
        return false;
    // addFixture() does not report whether it added anything, so a fixture already present also
    // yields true and a signal.
    group->addFixture(fixtureUuid);
    emit groupsChanged();
    return true;
}

bool FixtureGroupManager::removeFixtureFromGroup(const QString &groupUuid, const QString &fixtureUuid)
{
    FixtureGroup *group = mutableGroup(groupUuid);
    if (!group)
        return false;
    // The result tells that the group exists, not that the fixture was in it.
    group->removeFixture(fixtureUuid);
    emit groupsChanged();
    return true;
}

bool FixtureGroupManager::removeFixtureFromAllGroups(const QString &fixtureUuid)
{
    bool changed = false;
    for (FixtureGroup &group : m_groups) {
        if (group.containsFixture(fixtureUuid)) {
            group.removeFixture(fixtureUuid);
            changed = true;
        }
    }
    // Emitted after the loop, so no slot can alter the list while it is being iterated.
    if (changed)
        emit groupsChanged();
    return changed;
}

QJsonObject FixtureGroupManager::toJson() const
{
    QJsonArray groups;
    for (const FixtureGroup &group : m_groups)
        groups.append(group.toJson());
    return QJsonObject{{QStringLiteral("groups"), groups}};
}

bool FixtureGroupManager::fromJson(const QJsonObject &json)
{
    // Filled completely before it replaces m_groups, so slots see either the old list or the whole
    // new one. A missing "groups" member yields an empty list and thereby clears the manager.
    QList<FixtureGroup> loaded;
    const QJsonArray groups = json.value(QStringLiteral("groups")).toArray();
    loaded.reserve(groups.size());
    for (const QJsonValue &value : groups)
        loaded.append(FixtureGroup::fromJson(value.toObject()));
    m_groups = loaded;
    emit groupsChanged();
    return true;
}

} // namespace Orvalis::Light
