#pragma once

#include "light/model/FixtureGroupManager.h"
#include "light/model/FixtureInstance.h"
#include "light/programmer/ResolvedParameter.h"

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

// Records of the fixture checks and the bulk patch.
struct BulkPatchPreview;
struct BulkPatchRequest;
struct BulkPatchResult;
struct MultiPatchOptions;
struct PatchPlacementPreview;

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

    // ---- Single-fixture checks, guarded edits, multi and bulk patch ----
public:
    // True when the record could be stored as it is; otherwise the first
    // problem goes to the error text. Changes nothing.
    bool validateFixture(const FixtureInstance &fixture, QString *error = nullptr) const;
    // Overlap messages, then user number messages, against the other
    // patched fixtures.
    QStringList conflictsForFixture(const FixtureInstance &fixture) const;
    bool setUserNumber(const QString &uuid, int userNumber, QString *error = nullptr);
    // Overwrites the patched fixture with the same uuid.
    bool replaceFixture(const FixtureInstance &fixture);
    // Appends a copy; refused when its uuid is already patched.
    bool insertFixture(const FixtureInstance &fixture);
    PatchPlacementPreview previewPatchPlacement(const FixtureDefinition &definition, int modeIndex,
                                                const MultiPatchOptions &options) const;

    // All or nothing: every record replaces the patched one with its uuid,
    // and the whole patch must then validate.
    bool updateFixtures(const QList<FixtureInstance> &fixtures, QStringList *errors = nullptr);
    BulkPatchPreview previewBulkPatch(const BulkPatchRequest &request) const;
    bool validateBulkPatch(const BulkPatchRequest &request, QStringList *errors = nullptr) const;
    // Previews again, then inserts the planned fixtures; a refused insert
    // takes back those of this apply, so the patch is left as it was.
    BulkPatchResult applyBulkPatch(const BulkPatchRequest &request);
    // Uuids added, in order; stops at the first refused add.
    QStringList addFixtures(const FixtureDefinition &definition, int modeIndex, const MultiPatchOptions &options);

private:
    // "stem index", the name of the index-th fixture (from 1) of a placement.
    static QString placementName(const QString &stem, int index);
    // Steps the address on; past 512 it carries into the following
    // universes, keeping its excess.
    static void advancePlacement(int &universe, int &address, int step);
    // Keys of the channels 1 to 512 occupied by enabled fixtures.
    QSet<QString> occupiedChannelKeys() const;
    // ---- end of checks and bulk patch ----

private:
    qsizetype indexOf(const QString &uuid) const;
    // The library's definition with that id, once the library is read
    // (a show opened while it is read must find what it names); an empty
    // one without a library.
    FixtureDefinition libraryDefinition(const QString &definitionId) const;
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

    // What applyToUniverse writes, worked out once per patch layout: per
    // universe its fixtures' channels and value keys, and each fixture's
    // values as last read (refreshed when its value table changes).
    struct PlannedWrite
    {
        int coarse = -1;
        int fine = -1;
        bool is16Bit = false;
        bool missingFine = false;
        int value = 0; // index into PlannedFixture::values
        QString name;  // for the warning of a 16-bit parameter without fine channel
    };
    struct PlannedFixture
    {
        qsizetype index = 0;
        bool noMode = false;
        QStringList keys;
        QList<PlannedWrite> writes;
        QHash<QString, double> valuesRead;
        QList<double> values;
        bool valuesKnown = false;
    };
    void buildWritePlan() const;
    bool resolveUncached(const QString &fixtureUuid, const QString &parameterName, ResolvedParameter *result);
    quint64 m_layoutGeneration = 1;
    mutable quint64 m_planGeneration = 0;
    mutable QHash<int, QList<PlannedFixture>> m_writePlan;

    // Fixture positions by uuid, rebuilt after layout changes; a stale entry
    // is noticed (another uuid there) and the list is scanned instead.
    mutable QHash<QString, qsizetype> m_indexByUuid;
    mutable quint64 m_indexGeneration = 0;

    // The answers of resolveParameter by the caller's own uuid and name:
    // the render asks the same pairs at every pass. Emptied with the
    // resolve cache, whose answers these are.
    struct ResolveRequest
    {
        QString uuid;
        QString name;
        bool operator==(const ResolveRequest &o) const { return uuid == o.uuid && name == o.name; }
    };
    friend size_t qHash(const ResolveRequest &r, size_t seed) { return qHashMulti(seed, r.uuid, r.name); }
    QHash<ResolveRequest, ResolvedParameter> m_resolveAnswers;
};

} // namespace Orvalis::Light
