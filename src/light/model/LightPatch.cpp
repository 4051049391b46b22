/*
 * Keeps the list of patched fixtures and works out from it number and channel conflicts, parameter
 * addresses and the DMX values to write. Structural edits change the list, drop the cached
 * answers, validate and then emit patchChanged. A layout generation counter ties the derived data
 * together: raising it makes the uuid index and the write plan stale, and each is rebuilt at its
 * next use. Resolving a parameter goes through two caches that are cleared with the same edits.
 * Storing a parameter value skips all of that, since it moves no address, and applyToUniverse
 * picks the new value up from the fixture.
 */
#include "light/model/LightPatch.h"
#include "light/render/LightCueKey.h"

#include "base/Logging.h"
#include "light/library/FixtureLibraryManager.h"
#include "light/model/DmxUniverse.h"
#include "light/model/DmxValueMapper.h"
#include "light/model/ParameterType.h"

#include <QDebug>

#include <array>
#include <QJsonArray>

#include <algorithm>
#include <limits>

namespace Orvalis::Light {

namespace {

constexpr int MinUniverse = 1;
constexpr int MaxUniverse = 32768;
constexpr int ChannelCount = 512;

bool isValidUniverse(int universe)
{
    return universe >= MinUniverse && universe <= MaxUniverse;
}

// Absolute channel of a fixture's channel number, in 64 bits and held
// within the int range: huge addresses read from a file never wrap.
int absoluteChannel(int dmxAddress, int channel)
{
    // Both numbers count from 1, hence the minus 1: address 101 with channel 3 gives 103. The
    // result is not limited to 512, so callers can get a channel beyond the end of the universe.
    const qint64 channelInUniverse = qint64(dmxAddress) + channel - 1;
    return int(std::clamp<qint64>(channelInUniverse, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

QString resolveKey(const QString &uuid, const QString &canonicalName)
{
    // The uuid is trimmed so that the same uuid with and without surrounding blanks shares one
    // cache entry.
    return CueKey::join(uuid.trimmed(), canonicalName);
}

} // namespace

LightPatch::LightPatch(QObject *parent)
    : QObject(parent)
{
    // Group changes are passed on as this object's own signal, so listeners need to connect to the
    // patch alone.
    connect(&m_groupManager, &FixtureGroupManager::groupsChanged, this, &LightPatch::groupsChanged);
}

LightPatch::~LightPatch() = default;

qsizetype LightPatch::indexOf(const QString &uuid) const
{
    // The index is rebuilt on first use after the generation moved. Code that adds, removes or
    // reorders fixtures must therefore raise m_layoutGeneration, or lookups of new uuids would be
    // answered with -1.
    if (m_indexGeneration != m_layoutGeneration) {
        m_indexByUuid.clear();
        m_indexByUuid.reserve(m_fixtures.size());
        for (qsizetype i = m_fixtures.size() - 1; i >= 0; --i)
            m_indexByUuid.insert(m_fixtures.at(i).uuid, i);
        m_indexGeneration = m_layoutGeneration;
    }
    // Built from the end, the index holds the first fixture of a uuid, as
    // the scan below finds it.
    const auto found = m_indexByUuid.constFind(uuid);
    if (found != m_indexByUuid.cend() && found.value() < m_fixtures.size()
        && m_fixtures.at(found.value()).uuid == uuid)
        return found.value();
    // A miss in a current index is final. A hit is checked against the list first, and one that no
    // longer matches falls through to the scan below.
    if (m_indexGeneration == m_layoutGeneration && found == m_indexByUuid.cend())
        return -1;
    for (qsizetype i = 0; i < m_fixtures.size(); ++i) {
        if (m_fixtures.at(i).uuid == uuid)
            return i;
    }
    return -1;
}

const FixtureInstance *LightPatch::findFixture(const QString &uuid) const
{
    const qsizetype i = indexOf(uuid);
    // The pointer leads into m_fixtures, so it must not be kept across a change of the list.
    return i >= 0 ? &m_fixtures.at(i) : nullptr;
}

FixtureInstance *LightPatch::mutableFixture(const QString &uuid)
{
    const qsizetype i = indexOf(uuid);
    if (i < 0)
        return nullptr;
    // The caller may change anything of the fixture: the write plan is
    // worked out again.
    ++m_layoutGeneration;
    return &m_fixtures[i];
}

FixtureInstance LightPatch::fixture(const QString &uuid) const
{
    const FixtureInstance *found = findFixture(uuid);
    // An unknown uuid gives a default-constructed instance; callers that must tell the two apart
    // can ask containsFixture first.
    return found ? *found : FixtureInstance();
}

bool LightPatch::containsFixture(const QString &uuid) const
{
    return indexOf(uuid) >= 0;
}

int LightPatch::userNumberOf(const QString &uuid) const
{
    const FixtureInstance *found = findFixture(uuid);
    return found ? found->userNumber : -1;
}

QString LightPatch::fixtureUuidForUserNumber(int userNumber, bool warnIfMissing) const
{
    // When several fixtures hold the same number, the first in patch order wins, the same one that
    // validatePatch treats as the holder.
    for (const FixtureInstance &fixture : m_fixtures) {
        if (fixture.userNumber == userNumber)
            return fixture.uuid;
    }
    if (warnIfMissing)
        qWarning() << "LightPatch: fixture userNumber" << userNumber << "not found";
    return QString();
}

QStringList LightPatch::fixtureUuidsForUserNumbers(const QList<int> &userNumbers) const
{
    QStringList uuids;
    // The result follows the order of the request, and a number asked for twice gives its uuid
    // twice. Numbers without a fixture are left out, each with its own warning.
    for (int number : userNumbers) {
        const QString uuid = fixtureUuidForUserNumber(number, true);
        if (!uuid.isEmpty())
            uuids.append(uuid);
    }
    if (uuids.isEmpty() && !userNumbers.isEmpty())
        qWarning() << "LightPatch: no fixtures found for userNumbers" << userNumbers;
    return uuids;
}

QStringList LightPatch::fixtureUuidsForUserNumberRange(int first, int last) const
{
    // The bounds may come in either order: 5 and 3 give 3, 4, 5. Both ends are included, and gaps
    // in the range are logged as missing numbers.
    const int low = qMin(first, last);
    const int high = qMax(first, last);
    QList<int> numbers;
    for (int n = low;; ++n) { // written so that high == INT_MAX ends
        numbers.append(n);
        if (n == high)
            break;
    }
    return fixtureUuidsForUserNumbers(numbers);
}

bool LightPatch::isUserNumberUsed(int userNumber) const
{
    for (const FixtureInstance &fixture : m_fixtures) {
        if (fixture.userNumber == userNumber)
            return true;
    }
    return false;
}

bool LightPatch::isUserNumberAvailable(int userNumber, const QString &uuid) const
{
    if (userNumber < 1)
        return false;
    for (const FixtureInstance &fixture : m_fixtures) {
        // The fixture named by uuid does not block its own number, so an edit can keep it. With an
        // empty uuid no fixture is exempt, which suits a number meant for a new fixture.
        if (fixture.userNumber == userNumber && (uuid.isEmpty() || fixture.uuid != uuid))
            return false;
    }
    return true;
}

int LightPatch::nextFreeUserNumber() const
{
    QSet<int> used;
    used.reserve(m_fixtures.size());
    for (const FixtureInstance &fixture : m_fixtures)
        used.insert(fixture.userNumber);
    // Finds the lowest gap: with 1, 2 and 4 in use the answer is 3. The set has at most one entry
    // per fixture, so the loop ends by size + 1 at the latest.
    int number = 1;
    while (used.contains(number))
        ++number;
    return number;
}

QList<FixtureInstance> LightPatch::fixturesOfGroup(const QString &groupUuid) const
{
    QList<FixtureInstance> members;
    // Members come as copies in the group's own order. A uuid in the group that has no fixture in
    // the patch is skipped.
    for (const QString &uuid : m_groupManager.fixturesOfGroup(groupUuid)) {
        if (const FixtureInstance *found = findFixture(uuid))
            members.append(*found);
    }
    return members;
}

bool LightPatch::hasParameter(const QString &uuid, const QString &parameterName) const
{
    const FixtureInstance *found = findFixture(uuid);
    const FixtureMode *mode = found ? found->selectedMode() : nullptr;
    return mode && mode->findParameter(canonicalParameterName(parameterName));
}

QString LightPatch::addressRangeText(const FixtureInstance &fixture)
{
    const int footprint = fixture.effectiveFootprint();
    if (footprint <= 0)
        return QString();
    // Address 10 with footprint 4 gives "10-13". The sum is done in 64 bits so a huge address
    // cannot overflow, and the end is shown as it is even when it passes 512.
    return QStringLiteral("%1-%2").arg(fixture.dmxAddress).arg(qint64(fixture.dmxAddress) + footprint - 1);
}

bool LightPatch::hasConflict(const FixtureInstance &fixture) const
{
    // Answers from the last validatePatch run by uuid alone; the other fields of the fixture
    // passed in are not looked at.
    return m_conflicts.contains(fixture.uuid);
}

const FixtureMode *LightPatch::findMode(const FixtureDefinition &definition, const QString &modeName)
{
    if (!definition.isValid())
        return nullptr;
    if (!modeName.isEmpty()) {
        for (const FixtureMode &mode : definition.modes) {
            if (mode.name == modeName)
                return &mode;
        }
    }
    // An empty or unknown mode name falls back to the first mode. The pointer leads into the
    // definition passed in, so that object must outlive it.
    return &definition.modes.first();
}

FixtureDefinition LightPatch::libraryDefinition(const QString &definitionId) const
{
    if (!m_libraryManager)
        return FixtureDefinition();
    // The wait comes before the lookup so that the answer does not depend on how far loading has
    // got. Without a manager the result is an empty definition.
    m_libraryManager->waitForLoad();
    return m_libraryManager->definitionById(definitionId);
}

FixtureDefinition LightPatch::resolveDefinition(const QString &definitionId) const
{
    FixtureDefinition definition = libraryDefinition(definitionId);
    return definition.isValid() ? definition : FixtureDefinition();
}

QString LightPatch::channelKey(int universe, int channel)
{
    return QStringLiteral("%1:%2").arg(universe).arg(channel);
}

void LightPatch::clearResolveCache()
{
    // Cached results hold addresses and fixture names, so they go stale with any structural edit.
    // Emptying m_resolveWarned lets a failure that persists after the edit be logged once more.
    // Raising the generation also retires the uuid index and the write plan.
    m_resolveCache.clear();
    m_resolveWarned.clear();
    m_resolveAnswers.clear();
    ++m_layoutGeneration;
}

void LightPatch::finishEdit()
{
    // The order matters: caches go first and conflicts are worked out next, so that slots
    // connected to patchChanged read fresh answers from both.
    clearResolveCache();
    validatePatch();
    emit patchChanged();
}

bool LightPatch::validatePatch()
{
    // Rebuilds errors and conflicts from nothing in one pass over the fixtures. An error does not
    // always mark a conflict: bad universes, addresses and footprints are only listed as errors,
    // while number problems and shared channels also mark the fixtures involved.
    m_validationErrors.clear();
    m_conflicts.clear();
    QHash<int, qsizetype> numberHolders; // user number -> index of its first holder
    numberHolders.reserve(m_fixtures.size());
    // Per universe, the index + 1 of each channel's first holder (0: free).
    QHash<int, std::array<qint32, ChannelCount + 1>> channelHolders;

    for (qsizetype i = 0; i < m_fixtures.size(); ++i) {
        const FixtureInstance &fixture = m_fixtures.at(i);
        const int footprint = fixture.effectiveFootprint();
        const QString &name = fixture.name;
        const int universe = fixture.universe;
        const int address = fixture.dmxAddress;
        // Last channel covered, in 64 bits because address and footprint may be any int. Address
        // 510 with footprint 4 ends at 513, one past the universe.
        const qint64 end = qint64(address) + footprint - 1;

        // Fixtures without a number are not entered in numberHolders, so two of them are each
        // reported as missing a number and not as duplicates of one another.
        if (fixture.userNumber < 1) {
            m_validationErrors.append(QStringLiteral("%1: userNumber manquant").arg(name));
            m_conflicts.insert(fixture.uuid);
        } else if (const auto holder = numberHolders.constFind(fixture.userNumber); holder != numberHolders.cend()) {
            const FixtureInstance &first = m_fixtures.at(*holder);
            m_conflicts.insert(fixture.uuid);
            m_conflicts.insert(first.uuid);
            const QString message = QStringLiteral("Conflit userNumber %1 entre %2 et %3")
                                        .arg(fixture.userNumber)
                                        .arg(name, first.name);
            m_validationErrors.append(message);
            qWarning() << "LightPatch: duplicate userNumber detected" << fixture.userNumber << "between" << name
                       << "and" << message;
        } else {
            // Only the first holder is recorded. With a third fixture on the same number, the
            // message again names the first one.
            numberHolders.insert(fixture.userNumber, i);
        }

        const bool universeValid = isValidUniverse(universe);
        if (!universeValid) {
            m_validationErrors.append(QStringLiteral("%1: univers invalide %2").arg(name, QString::number(universe)));
            qWarning() << "[LightPatch] invalid fixture universe" << universe << "fixture=" << name
                       << "uuid=" << fixture.uuid << "address=" << address << "caller="
                       << "bool Orvalis::Light::LightPatch::validatePatch()";
        }

        const bool addressValid = address >= 1 && address <= ChannelCount;
        if (!addressValid)
            m_validationErrors.append(QStringLiteral("%1: adresse DMX invalide %2").arg(name, QString::number(address)));
        if (footprint < 1 || footprint > ChannelCount)
            m_validationErrors.append(QStringLiteral("%1: footprint invalide %2").arg(name, QString::number(footprint)));
        if (addressValid && footprint >= 1 && end > ChannelCount)
            m_validationErrors.append(QStringLiteral("%1: depasse le canal 512").arg(name));

        // A disabled fixture claims no channels, so it can overlap others without a conflict, yet
        // its number, universe and address were still checked above. The address test also keeps
        // the array index below at 1 or more.
        if (!fixture.enabled || !universeValid || !addressValid || footprint < 1)
            continue;
        // A fixture running past the end claims its channels up to 512 only, which keeps the loop
        // inside the array.
        const int last = int(std::min<qint64>(end, ChannelCount));
        auto found = channelHolders.find(universe);
        // Inserting {} fills the array with zeros, which the loop below relies on as the mark for
        // a free channel.
        if (found == channelHolders.end())
            found = channelHolders.insert(universe, {});
        std::array<qint32, ChannelCount + 1> &holders = *found;
        // With A on 1-4 and B on 3-6 of one universe, B finds channels 3 and 4 taken: two messages
        // are added, one per channel, and both uuids are marked. A stays the recorded holder, so a
        // later fixture on channel 3 is also matched against A.
        for (int channel = address; channel <= last; ++channel) {
            if (holders[channel] == 0) {
                // Stored as index + 1 because fixture 0 would otherwise look like a free channel;
                // the lookup below takes the 1 off again.
                holders[channel] = qint32(i + 1);
                continue;
            }
            m_conflicts.insert(fixture.uuid);
            m_conflicts.insert(m_fixtures.at(holders[channel] - 1).uuid);
            const QString message = QStringLiteral("Conflit univers %1 canal %2 entre %3 et une autre fixture")
                                        .arg(universe)
                                        .arg(channel)
                                        .arg(name);
            m_validationErrors.append(message);
            qWarning() << "LightPatch:" << message;
        }
    }
    return m_validationErrors.isEmpty();
}

QString LightPatch::addFixture(const FixtureDefinition &definition, int modeIndex, int universe, int dmxAddress,
                               const QString &name)
{
    if (!definition.isValid()) {
        qWarning() << "LightPatch: refusing invalid fixture definition";
        return QString();
    }

    FixtureInstance fixture;
    fixture.definition = definition;
    fixture.fixtureDefinitionId = definition.id;
    fixture.manufacturer = definition.manufacturer;
    fixture.model = definition.model;

    const int modeCount = int(definition.modes.size());
    // An index out of range is moved to the nearest mode: with three modes, 7 becomes 2 and -1
    // becomes 0.
    fixture.selectedModeIndex = modeCount > 0 ? qBound(0, modeIndex, modeCount - 1) : 0;
    if (fixture.selectedModeIndex < modeCount) {
        const FixtureMode &mode = definition.modes.at(fixture.selectedModeIndex);
        fixture.modeName = mode.name;
        fixture.footprint = mode.footprint;
    }
    fixture.name = name.isEmpty() ? definition.displayName() : name;

    // A bad universe is refused before the list is touched, so no signal is sent. The DMX address
    // is not refused here; validatePatch reports it once the fixture is in.
    if (!isValidUniverse(universe)) {
        qWarning() << "[LightPatch] refusing invalid fixture universe" << universe << "fixture=" << fixture.name
                   << "uuid=" << fixture.uuid << "address=" << dmxAddress << "caller="
                   << "QString Orvalis::Light::LightPatch::addFixture(const Orvalis::Light::FixtureDefinition&, "
                      "int, int, int, const QString&)";
        return QString();
    }

    fixture.universe = universe;
    fixture.dmxAddress = dmxAddress;
    fixture.enabled = true;
    fixture.userNumber = int(m_fixtures.size()) + 1;
    m_fixtures.append(fixture);
    finishEdit();

    qCDebug(lcLight) << "LightPatch: added fixture" << fixture.name << "uuid" << fixture.uuid << "userNumber"
                     << fixture.userNumber << "universe" << universe << "address" << dmxAddress;
    return fixture.uuid;
}

bool LightPatch::updateFixture(const QString &uuid, const QString &name, int modeIndex, int universe,
                               int dmxAddress, bool enabled)
{
    // The pointer leads into m_fixtures and stays good through this method because the list is not
    // resized before finishEdit.
    FixtureInstance *fixture = mutableFixture(uuid);
    if (!fixture) {
        qWarning() << "LightPatch: cannot update unknown fixture" << uuid;
        return false;
    }
    // Checked before anything is stored, so that a refusal changes nothing.
    if (!isValidUniverse(universe)) {
        qWarning() << "[LightPatch] refusing invalid fixture universe" << universe << "fixture=" << fixture->name
                   << "uuid=" << uuid << "address=" << dmxAddress << "caller="
                   << "bool Orvalis::Light::LightPatch::updateFixture(const QString&, const QString&, int, int, "
                      "int, bool)";
        return false;
    }

    fixture->name = name;
    const int modeCount = int(fixture->definition.modes.size());
    fixture->selectedModeIndex = modeCount > 0 ? qBound(0, modeIndex, modeCount - 1) : 0;
    fixture->enabled = enabled;
    fixture->universe = universe;
    // Stored even when out of range; the validation in finishEdit then lists it as an error and
    // the call still returns true.
    fixture->dmxAddress = dmxAddress;
    finishEdit();
    return true;
}

int LightPatch::removeFixtures(const QStringList &uuids)
{
    if (uuids.isEmpty())
        return 0;

    // The set makes the pass over the patch independent of how many uuids are asked for, and a
    // uuid listed twice does no harm.
    const QSet<QString> wanted(uuids.cbegin(), uuids.cend());
    QList<FixtureInstance> kept;
    kept.reserve(m_fixtures.size());
    QStringList removedInOrder;
    QSet<QString> removed;
    for (const FixtureInstance &fixture : std::as_const(m_fixtures)) {
        // Survivors are copied to a new list in their old order, so the patch is replaced in one
        // step and the whole batch sends a single patchChanged.
        if (!wanted.contains(fixture.uuid)) {
            kept.append(fixture);
            continue;
        }
        qCDebug(lcLight) << "[LightPatch] remove fixture" << fixture.uuid << fixture.userNumber << fixture.name;
        removedInOrder.append(fixture.uuid);
        removed.insert(fixture.uuid);
    }
    for (const QString &uuid : uuids) {
        if (!removed.contains(uuid))
            qWarning() << "[LightPatch] remove fixture failed, unknown uuid" << uuid;
    }
    // Nothing matched, so list, caches and groups stay as they are and no signal is sent.
    if (removedInOrder.isEmpty())
        return 0;

    m_fixtures = kept;
    // Done before the groups are cleaned up: a groupsChanged sent during that step is passed on to
    // listeners, and a lookup they make then must not meet cached answers for removed fixtures.
    clearResolveCache();
    for (const QString &uuid : std::as_const(removedInOrder))
        m_groupManager.removeFixtureFromAllGroups(uuid);
    validatePatch();
    emit patchChanged();
    const int count = int(removedInOrder.size());
    qCDebug(lcLight) << "[LightPatch] remove fixtures count =" << count;
    return count;
}

bool LightPatch::removeFixture(const QString &uuid)
{
    return removeFixtures(QStringList{uuid}) > 0;
}

QJsonObject LightPatch::toJson() const
{
    QJsonArray fixtureArray;
    for (const FixtureInstance &fixture : m_fixtures)
        fixtureArray.append(fixture.toJson());
    return {
        {QStringLiteral("format"), QStringLiteral("OrvalisLightPatch")},
        {QStringLiteral("version"), 1},
        {QStringLiteral("fixtures"), fixtureArray},
        {QStringLiteral("groups"), m_groupManager.toJson()},
    };
}

bool LightPatch::fromJson(const QJsonObject &json)
{
    const QString format = json.value(QLatin1String("format")).toString();
    // Checked before anything is replaced, so a document of another format leaves the current
    // patch as it was.
    if (format != QLatin1String("OrvalisLightPatch")) {
        qWarning() << "LightPatch: unsupported patch format" << format;
        return false;
    }

    const QJsonArray fixtureArray = json.value(QLatin1String("fixtures")).toArray();
    QList<FixtureInstance> loaded;
    loaded.reserve(fixtureArray.size());
    for (const QJsonValue &value : fixtureArray)
        loaded.append(FixtureInstance::fromJson(value.toObject()));
    m_fixtures = loaded;

    // Numbers already in the list (and those handed out here) are avoided;
    // the candidate only grows since the set of used numbers only grows.
    QSet<int> used;
    for (const FixtureInstance &fixture : std::as_const(m_fixtures))
        used.insert(fixture.userNumber);
    int candidate = 1;
    // Numbers of 0 or below count as missing. Stored numbers 2, 0, 0 become 2, 1, 3: the first gap
    // is 1, then 2 is taken, so the next is 3. Collecting the used numbers first keeps a later
    // fixture's own number from being handed out.
    for (FixtureInstance &fixture : m_fixtures) {
        if (fixture.userNumber > 0)
            continue;
        while (used.contains(candidate))
            ++candidate;
        fixture.userNumber = candidate;
        used.insert(candidate);
        qWarning() << "LightPatch: auto-assigned userNumber" << candidate << "for fixture" << fixture.name
                   << "(missing in old project)";
    }

    // The list was replaced above, so old answers and the uuid index must go before anything looks
    // a fixture up.
    clearResolveCache();
    const QJsonObject groups = json.value(QLatin1String("groups")).toObject();
    if (!groups.isEmpty())
        m_groupManager.fromJson(groups);
    validatePatch();
    emit patchChanged();
    return true;
}

bool LightPatch::resolveParameter(const QString &fixtureUuid, const QString &parameterName,
                                  ResolvedParameter *result)
{
    if (!result)
        return false;

    const ResolveRequest request{fixtureUuid, parameterName};
    // First cache, keyed by the exact request, which spares a repeated call the name and key work
    // in resolveUncached. Failures are kept too; an empty error text is what marks success.
    if (const auto answered = m_resolveAnswers.constFind(request); answered != m_resolveAnswers.cend()) {
        *result = *answered;
        return result->error.isEmpty();
    }
    const bool ok = resolveUncached(fixtureUuid, parameterName, result);
    m_resolveAnswers.insert(request, *result);
    return ok;
}

bool LightPatch::resolveUncached(const QString &fixtureUuid, const QString &parameterName, ResolvedParameter *result)
{
    const QString canonical = canonicalParameterName(parameterName);
    const QString key = resolveKey(fixtureUuid, canonical);
    // Second cache, keyed by trimmed uuid and canonical name, so different spellings of one
    // request share the work.
    if (const auto cached = m_resolveCache.constFind(key); cached != m_resolveCache.cend()) {
        *result = *cached;
        // The entry may have been stored for another spelling of the uuid, so the caller's own
        // spelling is put back.
        result->fixtureUuid = fixtureUuid;
        return result->error.isEmpty();
    }

    *result = ResolvedParameter();
    result->fixtureUuid = fixtureUuid;
    result->parameterName = canonical;

    // Stores the failure with whatever fields were filled so far, then logs it at most once per
    // key until the caches are cleared. It returns false so that callers can return its result
    // directly.
    const auto fail = [&](const QString &message) {
        result->error = message;
        m_resolveCache.insert(key, *result);
        if (m_resolveWarned.contains(key))
            return false;
        m_resolveWarned.insert(key);
        qWarning() << "[LightPatch] parameter resolve failed"
                   << "fixture=" << fixtureUuid << "parameter=" << canonical << "reason=" << message;
        return false;
    };

    // Looked up in the same trimmed form as the key, so that one key never
    // holds answers for two different lookups.
    const QString lookupUuid = fixtureUuid.trimmed();
    const FixtureInstance *fixture = findFixture(lookupUuid);
    if (!fixture)
        return fail(QStringLiteral("Fixture introuvable: %1").arg(lookupUuid));

    // Filled in before the mode and parameter checks, so that a failure there still carries the
    // fixture's name, universe and address.
    result->fixtureName = fixture->name.isEmpty() ? fixture->definition.displayName() : fixture->name;
    result->universe = fixture->universe;
    result->dmxAddress = fixture->dmxAddress;

    const FixtureMode *mode = fixture->selectedMode();
    if (!mode)
        return fail(QStringLiteral("Mode introuvable pour la fixture %1").arg(result->fixtureName));

    const FixtureParameter *parameter = mode->findParameter(parameterName);
    if (!parameter)
        return fail(QStringLiteral("Parametre introuvable: %1").arg(parameterName));

    const QString typeText = parameterTypeToString(parameter->type);
    // The name asked for may be an alias; the result carries the canonical form of the parameter's
    // own name, or of its type text when that is empty.
    result->parameterName = canonicalParameterName(parameter->name);
    if (result->parameterName.isEmpty())
        result->parameterName = canonicalParameterName(typeText);
    result->parameterType = typeText;

    // A parameter without a coarse channel still resolves: the call returns true and the channel
    // fields keep their defaults, so callers must check them before writing.
    if (parameter->coarseChannel >= 1) {
        result->coarseChannel = absoluteChannel(fixture->dmxAddress, parameter->coarseChannel);
        result->fineChannel
            = parameter->fineChannel >= 1 ? absoluteChannel(fixture->dmxAddress, parameter->fineChannel) : -1;
        // The parameter's resolution alone is not enough here: without a usable fine channel it is
        // reported as not 16-bit.
        result->is16Bit = parameter->is16Bit() && result->fineChannel > 0;
    }

    if (qEnvironmentVariableIsSet("ORVALIS_DEBUG_LIGHT_PATCH_RESOLVE") && lcLight().isDebugEnabled()) {
        qCDebug(lcLight) << "LightPatch: parameter resolved" << fixtureUuid << result->parameterName << "universe"
                         << result->universe << "address" << result->dmxAddress << "coarse" << result->coarseChannel
                         << "fine" << result->fineChannel << "16bit" << (result->is16Bit ? "true" : "false");
    }

    m_resolveCache.insert(key, *result);
    return true;
}

void LightPatch::buildWritePlan() const
{
    // Turns the fixtures into ready lists of channel writes, grouped by universe and in patch
    // order, so that applyToUniverse need not look up modes, names or addresses each time.
    // Disabled fixtures are left out, and each entry refers to its fixture by index, which holds
    // as long as the generation is unchanged.
    m_writePlan.clear();
    for (qsizetype i = 0; i < m_fixtures.size(); ++i) {
        const FixtureInstance &fixture = m_fixtures.at(i);
        if (!fixture.enabled)
            continue;
        PlannedFixture planned;
        planned.index = i;
        const FixtureMode *mode = fixture.selectedMode();
        planned.noMode = mode == nullptr;
        if (mode) {
            for (const FixtureParameter &parameter : mode->parameters) {
                if (parameter.coarseChannel < 1)
                    continue;
                PlannedWrite write;
                write.coarse = absoluteChannel(fixture.dmxAddress, parameter.coarseChannel);
                write.is16Bit = parameter.is16Bit();
                if (write.is16Bit) {
                    write.fine = parameter.fineChannel > 0 ? absoluteChannel(fixture.dmxAddress, parameter.fineChannel)
                                                           : -1;
                    write.missingFine = write.fine == -1;
                    // The name is kept only for the warning in applyToUniverse; other writes leave
                    // it empty.
                    if (write.missingFine)
                        write.name = parameter.name;
                }
                // Parameters whose names differ only in case or outer blanks share one value slot:
                // "Dim" and " dim " both use key "dim", so the value is read once and goes to both
                // channels.
                const QString key = parameter.name.trimmed().toLower();
                write.value = int(planned.keys.indexOf(key));
                if (write.value < 0) {
                    write.value = int(planned.keys.size());
                    planned.keys.append(key);
                }
                planned.writes.append(write);
            }
        }
        m_writePlan[fixture.universe].append(planned);
    }
    // Marks the plan as current; until a structural edit raises the layout generation,
    // applyToUniverse reuses it.
    m_planGeneration = m_layoutGeneration;
}

void LightPatch::applyToUniverse(DmxUniverse &universe) const
{
    // The plan is built here on demand, so several edits in a row cost one rebuild at the next
    // output.
    if (m_planGeneration != m_layoutGeneration)
        buildWritePlan();
    const auto found = m_writePlan.find(universe.universe());
    // No enabled fixture sits in this universe, so its channels are left untouched.
    if (found == m_writePlan.end())
        return;
    for (PlannedFixture &planned : found.value()) {
        const FixtureInstance &fixture = m_fixtures.at(planned.index);
        if (planned.noMode) {
            qWarning() << "LightPatch: fixture has no selected mode" << fixture.name;
            continue;
        }
        // The stored values are read again only when the fixture's value
        // table changed since (a change detaches it from the copy kept).
        if (!planned.valuesKnown || !fixture.parameterValues.isSharedWith(planned.valuesRead)) {
            // The copy has to stay in the plan: while it shares data with the fixture's table, a
            // change to that table must detach, and that is what the test above notices.
            planned.valuesRead = fixture.parameterValues;
            planned.values.resize(planned.keys.size());
            for (qsizetype k = 0; k < planned.keys.size(); ++k)
                planned.values[k] = planned.valuesRead.value(planned.keys.at(k), 0.0);
            planned.valuesKnown = true;
        }
        for (const PlannedWrite &write : std::as_const(planned.writes)) {
            const double value = planned.values.at(write.value);
            if (write.is16Bit) {
                if (write.missingFine) {
                    qWarning() << "LightPatch: parameter" << write.name
                               << "is 16-bit but has no fine channel in fixture" << fixture.name;
                }
                DmxValueMapper::apply16Bit(universe, write.coarse, write.fine, value);
            } else {
                DmxValueMapper::apply8Bit(universe, write.coarse, value);
            }
        }
    }
}

bool LightPatch::setFixtureParameterValue(const QString &uuid, const QString &parameterName, double value)
{
    // Only a stored value changes: the write plan stays as it is.
    const qsizetype i = indexOf(uuid);
    // Reached through indexOf and not mutableFixture, which would raise the generation and force a
    // new plan on each value change.
    FixtureInstance *fixture = i >= 0 ? &m_fixtures[i] : nullptr;
    if (!fixture) {
        qWarning() << "LightPatch: cannot set parameter on unknown fixture" << uuid;
        return false;
    }
    if (!fixture->setParameterValue(parameterName, value)) {
        qWarning() << "LightPatch: unknown parameter" << parameterName << "for fixture" << fixture->name;
        return false;
    }
    // Sent only after a value was accepted. Neither validation nor cache clearing is needed, since
    // conflicts and resolved addresses do not depend on stored values.
    emit patchChanged();
    return true;
}

} // namespace Orvalis::Light
