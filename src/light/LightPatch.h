#pragma once

#include "light/FixtureGroupManager.h"
#include "light/FixtureInstance.h"
#include "light/ResolvedParameter.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace Orvalis::Light {

class DmxUniverse;
class FixtureLibraryManager;

// The show's patch: the patched fixtures in patch order, their groups, the
// result of the last validation and a cache of resolved parameters. Every
// successful edit empties the cache, revalidates and emits patchChanged()
// once; a refused edit changes nothing and emits nothing. GUI thread only.
class LightPatch : public QObject
{
    Q_OBJECT
public:
    explicit LightPatch(QObject *parent = nullptr);
    ~LightPatch() override;

    QList<FixtureInstance> fixtures() const { return m_fixtures; }
    // First fixture with exactly this uuid; the pointer lives until the
    // list changes.
    const FixtureInstance *findFixture(const QString &uuid) const;
    FixtureInstance *mutableFixture(const QString &uuid);
    // A copy; a default record (with a fresh uuid of its own) when absent.
    FixtureInstance fixture(const QString &uuid) const;
    bool containsFixture(const QString &uuid) const;

    // -1 when absent.
    int userNumberOf(const QString &uuid) const;
    int fixtureUserNumber(const QString &uuid) const { return userNumberOf(uuid); }
    // Empty when no fixture has the number.
    QString fixtureUuidForUserNumber(int userNumber, bool warnIfMissing = false) const;
    QString findFixtureUuidByNumber(int userNumber, bool warnIfMissing = false) const
    {
        return fixtureUuidForUserNumber(userNumber, warnIfMissing);
    }
    // Missing numbers are skipped with a warning each.
    QStringList fixtureUuidsForUserNumbers(const QList<int> &userNumbers) const;
    // Both ends included, in either order.
    QStringList fixtureUuidsForUserNumberRange(int first, int last) const;
    bool isUserNumberUsed(int userNumber) const;
    // The fixture with the given uuid does not count as a holder.
    bool isUserNumberAvailable(int userNumber, const QString &uuid = QString()) const;
    int nextFreeUserNumber() const;

    // Patched members of the group, in the group's order.
    QList<FixtureInstance> fixturesOfGroup(const QString &groupUuid) const;
    bool hasParameter(const QString &uuid, const QString &parameterName) const;
    // "first-last", or empty when the fixture has no channels.
    static QString addressRangeText(const FixtureInstance &fixture);

    QStringList validationErrors() const { return m_validationErrors; }
    bool hasConflict(const FixtureInstance &fixture) const;

    FixtureGroupManager *groupManager() { return &m_groupManager; }
    const FixtureGroupManager *groupManager() const { return &m_groupManager; }
    FixtureLibraryManager *libraryManager() const { return m_libraryManager; }
    // Not owned.
    void setLibraryManager(FixtureLibraryManager *manager) { m_libraryManager = manager; }

    // The mode named exactly, else the first; null for an invalid definition.
    // Points into the given definition.
    static const FixtureMode *findMode(const FixtureDefinition &definition, const QString &modeName);
    // The library's valid definition with that id, else an empty one.
    FixtureDefinition resolveDefinition(const QString &definitionId) const;

    // Rebuilds the validation messages and the conflict set; true when the
    // patch has no problem. Emits nothing.
    bool validatePatch();

    // Uuid of the new fixture; empty when refused.
    QString addFixture(const FixtureDefinition &definition, int modeIndex, int universe, int dmxAddress,
                       const QString &name);
    // All or nothing: a refused universe leaves the fixture untouched.
    bool updateFixture(const QString &uuid, const QString &name, int modeIndex, int universe, int dmxAddress,
                       bool enabled);
    int removeFixtures(const QStringList &uuids);
    bool removeFixture(const QString &uuid);

    // "OrvalisLightPatch", version 1.
    QJsonObject toJson() const;
    // False, leaving the patch untouched, for another format.
    bool fromJson(const QJsonObject &json);

    // False for a null record or a failed resolution (the record then says
    // why). Answers are cached until the next edit of the fixture list.
    bool resolveParameter(const QString &fixtureUuid, const QString &parameterName, ResolvedParameter *result);
    // Writes the stored values of the enabled fixtures of that universe.
    void applyToUniverse(DmxUniverse &universe) const;
    bool setFixtureParameterValue(const QString &uuid, const QString &parameterName, double value);

    // "universe:channel", the key of the maps of occupied channels.
    static QString channelKey(int universe, int channel);

signals:
    void patchChanged();
    void groupsChanged();

private:
    qsizetype indexOf(const QString &uuid) const;
    void clearResolveCache();
    // Empty the cache, validate, signal.
    void finishEdit();

    QList<FixtureInstance> m_fixtures;
    QStringList m_validationErrors;
    QSet<QString> m_conflicts;
    FixtureGroupManager m_groupManager;
    FixtureLibraryManager *m_libraryManager = nullptr;
    QHash<QString, ResolvedParameter> m_resolveCache;
    QSet<QString> m_resolveWarned;
};

} // namespace Orvalis::Light
