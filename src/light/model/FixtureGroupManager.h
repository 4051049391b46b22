#pragma once

#include "light/model/FixtureGroup.h"

#include <QList>
#include <QObject>

class QColor;

namespace Orvalis::Light {

// The show's fixture groups, in creation or load order. Every edit of an
// existing group emits groupsChanged(). GUI thread only.
class FixtureGroupManager : public QObject
{
    Q_OBJECT
public:
    explicit FixtureGroupManager(QObject *parent = nullptr);
    ~FixtureGroupManager() override;

    QList<FixtureGroup> groups() const { return m_groups; }
    int groupCount() const { return int(m_groups.size()); }
    bool isUserNumberUsed(int userNumber) const;
    int nextFreeUserNumber() const;

    // First group with the uuid; the pointer lives until the list changes.
    const FixtureGroup *findGroup(const QString &groupUuid) const;
    FixtureGroup *mutableGroup(const QString &groupUuid);
    // A copy; a default group (with a fresh uuid) when absent.
    FixtureGroup group(const QString &groupUuid) const;
    QStringList fixturesOfGroup(const QString &groupUuid) const;
    // -1 when absent.
    int groupUserNumber(const QString &groupUuid) const;
    // Empty, with a warning, when no group has the number.
    QString groupUuidForUserNumber(int userNumber) const;
    QString findGroupUuidByNumber(int userNumber) const;
    QStringList fixturesOfGroupNumber(int userNumber) const;
    QStringList groupsContainingFixture(const QString &fixtureUuid) const;

    // Uuid of the new group, or empty when the name is blank. A taken or
    // non-positive user number is replaced by the lowest free one.
    QString createGroup(const QString &name, const QString &colorName, int userNumber, const QString &notes);
    bool removeGroup(const QString &groupUuid);
    bool renameGroup(const QString &groupUuid, const QString &name);
    bool setGroupColor(const QString &groupUuid, const QColor &color);
    bool setGroupColorName(const QString &groupUuid, const QString &colorName);
    bool setGroupNotes(const QString &groupUuid, const QString &notes);
    bool addFixtureToGroup(const QString &groupUuid, const QString &fixtureUuid);
    bool removeFixtureFromGroup(const QString &groupUuid, const QString &fixtureUuid);
    // True, with one groupsChanged(), when at least one group changed.
    bool removeFixtureFromAllGroups(const QString &fixtureUuid);

    QJsonObject toJson() const;
    // Replaces the whole list; accepts any content and always returns true.
    bool fromJson(const QJsonObject &json);

signals:
    void groupCreated(const QString &groupUuid);
    void groupsChanged();

private:
    const FixtureGroup *groupByUserNumber(int userNumber) const;

    QList<FixtureGroup> m_groups;
};

} // namespace Orvalis::Light
