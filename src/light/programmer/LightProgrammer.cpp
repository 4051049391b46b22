/*
 * Keeps the programmer's working values, one entry per fixture and parameter, in a hash filed
 * under the canonical key. Setters clean up their input and then either write at once, which
 * resolves the entry against the patch, stores it and emits signals, or start a fade. Clearing
 * works the same way: removal at once, or a fade-out when a fade time is set. Readers get copies,
 * and entries() caches its sorted list until the hash changes. A patch has to be set before the
 * setters can store anything.
 */
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightCueKey.h"

#include "base/Logging.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/LightPatch.h"
#include "light/model/ParameterType.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/programmer/PaletteTiming.h"
#include "light/programmer/ResolvedParameter.h"
#include "light/render/LightCueState.h"

#include <QDateTime>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace Orvalis::Light {

namespace {
// Stamped on entries as they are written, replaced or merged, over whatever source they came with.
// The caller's own label travels separately in origin.
const QString kProgrammerSource = QStringLiteral("Programmer");
}

LightProgrammer::LightProgrammer(QObject *parent)
    : QObject(parent)
{
    qCDebug(lcLight) << "LightProgrammer created";
    qCDebug(lcLight) << "[LightBackend] LightProgrammer shared ptr =" << static_cast<const void *>(this);
}

LightProgrammer::~LightProgrammer() = default;

// Entries already held are not resolved again: they keep the universe and addresses found through
// the earlier patch until they are next written.
void LightProgrammer::setPatch(LightPatch *patch)
{
    m_patch = patch;
}

LightPatch *LightProgrammer::patch() const
{
    return m_patch.data();
}

void LightProgrammer::setSelectionManager(LightSelectionManager *manager)
{
    m_selectionManager = manager;
}

LightSelectionManager *LightProgrammer::selectionManager() const
{
    return m_selectionManager.data();
}

// Entries and fades are left as they are. programmerChanged() goes out too, so a listener to that
// signal alone also learns of the switch.
void LightProgrammer::setBlindMode(bool enabled)
{
    if (enabled == m_blindMode)
        return;
    m_blindMode = enabled;
    emit blindModeChanged(enabled);
    emit programmerChanged();
}

void LightProgrammer::setFadeMs(int ms)
{
    // The comparison uses the limited value: asking for -50 while the time is already 0 changes
    // nothing and emits nothing.
    const int clamped = std::clamp(ms, 0, MaxFadeMs);
    if (clamped == m_fadeMs)
        return;
    m_fadeMs = clamped;
    emit programmerFadeChanged(clamped);
}

QString LightProgrammer::entryKey(const QString &fixtureUuid, const QString &parameterName)
{
    return ProgrammerEntry::entryKey(fixtureUuid, parameterName);
}

QString LightProgrammer::findEntryKey(const QString &fixtureUuid, const QString &parameterName) const
{
    // Every entry is filed under entryKey() of its own fixture and parameter
    // (storeEntry is the only insertion), and two names that match
    // tolerantly fold to the same canonical key: the table is its own index.
    const QString key = entryKey(fixtureUuid, parameterName);
    // A null string is the mark for "not found", and callers test it with isNull().
    return m_entries.contains(key) ? key : QString();
}

int LightProgrammer::activeEntryCount() const
{
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(), [](const ProgrammerEntry &e) { return e.active; }));
}

QList<ProgrammerEntry> LightProgrammer::entries() const
{
    // Any change of the entries detaches them from the copy kept with the
    // last sorted list, so a shared table means that list still holds.
    if (!m_entries.isSharedWith(m_sortedFrom) || m_entries.isEmpty()) {
        m_sortedEntries = m_entries.values();
        ProgrammerEntry::sortEntries(m_sortedEntries);
        // Holding this copy is what makes the test above work: while the data is shared, the next
        // non-const access to m_entries detaches it and the two no longer match. Such an access
        // without a real change merely costs one extra sort.
        m_sortedFrom = m_entries;
    }
    return m_sortedEntries;
}

// Gives the values as they will be once running fades have ended. An entry at 0.2 on its way to
// 0.8 is listed with 0.8, and one that is fading out is left out.
QList<ProgrammerEntry> LightProgrammer::programmedEntries() const
{
    QList<ProgrammerEntry> list = entries();
    if (m_fades.isEmpty())
        return list;
    QList<ProgrammerEntry> programmed;
    programmed.reserve(list.size());
    // The list is a copy, so iterating it by reference detaches it and setLevel() does not reach
    // the cached m_sortedEntries.
    for (ProgrammerEntry &entry : list) {
        const auto fade = m_fades.constFind(entryKey(entry.fixtureUuid, entry.parameterName));
        // A finished fade no longer counts; the stored level then stands.
        if (fade != m_fades.cend() && !fade->finished) {
            if (fade->removeWhenDone)
                continue;
            entry.setLevel(fade->targetValue);
        }
        programmed.append(entry);
    }
    return programmed;
}

bool LightProgrammer::hasEntry(const QString &fixtureUuid, const QString &parameterName) const
{
    return !findEntryKey(fixtureUuid, parameterName).isNull();
}

// Takes a finished key as made by entryKey() and does no folding of its own, so a raw parameter
// name may miss.
std::optional<double> LightProgrammer::entryLevel(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend())
        return std::nullopt;
    return it->normalizedValue;
}

double LightProgrammer::parameterValue(const QString &fixtureUuid, const QString &parameterName) const
{
    const QString key = findEntryKey(fixtureUuid, parameterName);
    // -1.0 lies outside the 0..1 range of levels and so means "no entry". An inactive entry still
    // reports its level.
    return key.isNull() ? -1.0 : m_entries.value(key).normalizedValue;
}

ProgrammerEntry LightProgrammer::entry(const QString &fixtureUuid, const QString &parameterName) const
{
    const QString key = findEntryKey(fixtureUuid, parameterName);
    return key.isNull() ? ProgrammerEntry() : m_entries.value(key);
}

// A fixture whose entries are all inactive does not appear at all, rather than with an empty inner
// table.
QHash<QString, QHash<QString, double>> LightProgrammer::activeValuesByFixture() const
{
    QHash<QString, QHash<QString, double>> values;
    for (const ProgrammerEntry &e : m_entries) {
        if (e.active)
            values[e.fixtureUuid].insert(e.parameterName, e.normalizedValue);
    }
    return values;
}

QHash<QString, double> LightProgrammer::activeValuesForFixture(const QString &fixtureUuid) const
{
    const QString prefix = CueKey::fixturePrefix(fixtureUuid);
    QHash<QString, double> values;
    for (const ProgrammerEntry &e : m_entries) {
        if (e.active && e.key().startsWith(prefix))
            values.insert(e.parameterName, e.normalizedValue);
    }
    return values;
}

QSet<QString> LightProgrammer::activeFixtureUuids() const
{
    QSet<QString> uuids;
    for (const ProgrammerEntry &e : m_entries) {
        if (e.active)
            uuids.insert(e.fixtureUuid);
    }
    return uuids;
}

// A snapshot of the active entries in sorted order. It takes the levels as stored at this moment,
// not the fade targets that programmedEntries() puts in. Each call makes a new uuid, so two
// snapshots of the same values are still different states.
LightCueState LightProgrammer::toCueState() const
{
    LightCueState state;
    state.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    state.name = QStringLiteral("Programmer");
    const QList<ProgrammerEntry> all = entries();
    for (const ProgrammerEntry &e : all) {
        if (e.active)
            state.entries.append(e);
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    state.createdAt = now;
    state.updatedAt = now;
    return state;
}

void LightProgrammer::setParameter(const QString &fixtureUuid, const QString &parameterName, double value,
                                   const QString &origin)
{
    // Trimming and folding come before the checks, so a uuid made only of spaces is refused as
    // empty.
    const QString id = fixtureUuid.trimmed();
    const QString name = canonicalParameterName(parameterName);
    const double level = ProgrammerEntry::clampLevel(value);
    if (id.isEmpty()) {
        qWarning() << "[LightProgrammer] setParameter failed: empty fixtureUuid";
        return;
    }
    if (name.isEmpty()) {
        qWarning() << "[LightProgrammer] setParameter failed: empty parameterName";
        return;
    }
    if (!m_patch) {
        qWarning() << "[LightProgrammer] setParameter failed: no LightPatch set";
        return;
    }
    // The programmer's own fade time decides here: 0 writes at once, anything from 1 ms starts a
    // fade without delay.
    if (m_fadeMs < 1)
        writeEntryImmediate(id, name, level, origin);
    else
        startParameterFade(id, name, level, m_fadeMs, 0, false, origin);
}

void LightProgrammer::setProgrammerParameter(const QString &fixtureUuid, const QString &parameterName, double value)
{
    setParameter(fixtureUuid, parameterName, value, QStringLiteral("Programmer"));
}

// Same checks as setParameter(), but the programmer's fade time is ignored.
void LightProgrammer::setParameterImmediate(const QString &fixtureUuid, const QString &parameterName, double value,
                                            const QString &origin)
{
    const QString id = fixtureUuid.trimmed();
    const QString name = canonicalParameterName(parameterName);
    const double level = ProgrammerEntry::clampLevel(value);
    if (id.isEmpty()) {
        qWarning() << "[LightProgrammer] setParameterImmediate failed: empty fixtureUuid";
        return;
    }
    if (name.isEmpty()) {
        qWarning() << "[LightProgrammer] setParameterImmediate failed: empty parameterName";
        return;
    }
    if (!m_patch) {
        qWarning() << "[LightProgrammer] setParameterImmediate failed: no LightPatch set";
        return;
    }
    writeEntryImmediate(id, name, level, origin);
}

// Uses the timing passed in and not m_fadeMs, so a value can fade even when the programmer's own
// time is 0.
void LightProgrammer::setParameterWithTiming(const QString &fixtureUuid, const QString &parameterName, double value,
                                             const PaletteTiming &timing, const QString &origin)
{
    if (!timing.valid) {
        qWarning() << "[LightProgrammer] setParameterWithTiming refused invalid timing" << fixtureUuid << parameterName
                   << timing.error;
        return;
    }
    const QString id = fixtureUuid.trimmed();
    const QString name = canonicalParameterName(parameterName);
    const double level = ProgrammerEntry::clampLevel(value);
    // A delay alone is enough to need the fade path: fade 0 with delay 500 waits there and is not
    // written at once. Only when both are below 1 is the value written directly.
    if (timing.fadeInMs < 1 && timing.delayInMs < 1) {
        writeEntryImmediate(id, name, level, origin);
        return;
    }
    // Negative times count as 0: a fade of -20 with a delay of 300 is passed on as 0 and 300.
    const qint64 fade = std::max(0, timing.fadeInMs);
    const qint64 delay = timing.delayInMs < 1 ? 0 : timing.delayInMs;
    startParameterFade(id, name, level, fade, delay, false, origin);
}

void LightProgrammer::setGroupParameter(const QString &groupUuid, const QString &parameterName, double value,
                                        const QString &origin)
{
    if (!m_patch || !m_patch->groupManager()) {
        qWarning() << "LightProgrammer: group parameter ignored because patch/group manager is unavailable";
        return;
    }
    const QStringList fixtures = m_patch->groupManager()->fixturesOfGroup(groupUuid);
    if (fixtures.isEmpty()) {
        qWarning() << "LightProgrammer: group is empty or unknown" << groupUuid;
        return;
    }
    // Folded once, so the value is set and then looked up below under the same name.
    const QString name = canonicalParameterName(parameterName);
    for (const QString &fixture : fixtures) {
        setParameter(fixture, name, value, origin);
        // A listener may have dropped the patch meanwhile.
        if (!m_patch)
            return;
        const QString key = entryKey(fixture, name);
        // The entry is looked up afresh for each fixture, because setParameter() may have stored
        // nothing, for example when the parameter does not resolve, and because its signals let
        // listeners change the table.
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            continue;
        it->groupUuid = groupUuid;
        it->groupName = m_patch->groupManager()->group(groupUuid).name;
        // Emitted as a copy: a slot may change m_entries, which would leave the iterator dangling.
        // This signal is the one that carries the group just stamped.
        const ProgrammerEntry stamped = *it;
        emit entryChanged(stamped);
    }
}

void LightProgrammer::setEntryActive(const QString &fixtureUuid, const QString &parameterName, bool active)
{
    const QString key = findEntryKey(fixtureUuid, parameterName);
    // Needed before the operator[] below, which would otherwise insert a blank entry for an
    // unknown key. Switching an entry off keeps its level, so it can be switched on again
    // unchanged.
    if (key.isNull()) {
        qWarning() << "LightProgrammer: cannot toggle active state for missing entry" << fixtureUuid << parameterName;
        return;
    }
    ProgrammerEntry &stored = m_entries[key];
    stored.active = active;
    stored.updatedAt = QDateTime::currentDateTimeUtc();
    // The copy protects the signal argument, since a slot that changes the table could invalidate
    // the reference.
    const ProgrammerEntry changed = stored;
    emit entryChanged(changed);
    emit programmerChanged();
}

void LightProgrammer::replaceEntries(const QList<ProgrammerEntry> &entries)
{
    // Fades go first, so that none is left to act on the entries that replace the old ones.
    m_fades.clear();
    updateFadeTimer();
    m_entries.clear();
    for (ProgrammerEntry e : entries) {
        // Every entry becomes active, even one passed in as inactive. When two share a key, the
        // later one wins. The entries are stored as given, without resolving them against the
        // patch, and listeners get a single programmerChanged() instead of one signal per entry.
        e.active = true;
        e.source = kProgrammerSource;
        storeEntry(e);
    }
    emit programmerChanged();
}

void LightProgrammer::mergeEntries(const QList<ProgrammerEntry> &entries)
{
    for (ProgrammerEntry e : entries) {
        // Inactive entries are passed over, so they neither replace nor switch off a value already
        // held.
        if (!e.active)
            continue;
        e.source = kProgrammerSource;
        storeEntry(e);
        emit entryChanged(e);
    }
    emit programmerChanged();
}

// Removes one entry together with its fade and emits entryRemoved(). programmerChanged() is left
// to the caller, so that removing many entries can end in a single one.
bool LightProgrammer::takeEntry(const QString &key)
{
    cancelFade(key);
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return false;
    // Copied before the erase, because the signal still needs the uuid and name afterwards.
    const ProgrammerEntry removed = it.value();
    m_entries.erase(it);
    emit entryRemoved(removed.fixtureUuid, removed.parameterName);
    return true;
}

void LightProgrammer::removeEntry(const QString &fixtureUuid, const QString &parameterName)
{
    const QString key = findEntryKey(fixtureUuid, parameterName);
    if (key.isNull())
        return;
    takeEntry(key);
    emit programmerChanged();
}

// Returns copies of the keys, so callers can remove entries while walking the list without
// disturbing an iterator of m_entries.
QStringList LightProgrammer::fixtureKeys(const QString &fixtureUuid) const
{
    const QString prefix = CueKey::fixturePrefix(fixtureUuid);
    QStringList keys;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it.key().startsWith(prefix))
            keys.append(it.key());
    }
    return keys;
}

void LightProgrammer::removeFixtureEntries(const QString &fixtureUuid)
{
    const QStringList keys = fixtureKeys(fixtureUuid);
    if (keys.isEmpty())
        return;
    for (const QString &key : keys)
        takeEntry(key);
    emit programmerChanged();
}

// entryRemoved() still goes out for each entry through takeEntry(); only the closing
// programmerChanged() is left out.
void LightProgrammer::removeFixtureEntriesSilently(const QString &fixtureUuid)
{
    const QStringList keys = fixtureKeys(fixtureUuid);
    for (const QString &key : keys)
        takeEntry(key);
}

void LightProgrammer::clearParameter(const QString &fixtureUuid, const QString &parameterName)
{
    clearParameterEntry(fixtureUuid, parameterName, true);
}

void LightProgrammer::clearParameterEntry(const QString &fixtureUuid, const QString &parameterName, bool notify)
{
    const QString key = findEntryKey(fixtureUuid, parameterName);
    if (key.isNull())
        return;
    // With a fade time set, the entry is handed to the fade-out and notify is not looked at.
    if (m_fadeMs >= 1) {
        fadeOutEntry(key);
        return;
    }
    if (notify) {
        takeEntry(key);
        emit programmerChanged();
    } else {
        // The quiet way bypasses takeEntry(), so neither entryRemoved() nor programmerChanged() is
        // emitted.
        cancelFade(key);
        m_entries.remove(key);
    }
}

void LightProgrammer::clearParameterForSelection(const QString &parameterName)
{
    const QStringList fixtures = m_selectionManager ? m_selectionManager->selectedFixtureUuids() : QStringList();
    if (fixtures.isEmpty()) {
        qWarning() << "LightProgrammer: clearParameterForSelection without selection manager or selection";
        return;
    }
    // Each fixture is cleared on its own, so without a fade time every entry removed brings its
    // own programmerChanged().
    for (const QString &fixture : fixtures)
        clearParameterEntry(fixture, parameterName, true);
}

void LightProgrammer::clearFixture(const QString &fixtureUuid)
{
    const QStringList keys = fixtureKeys(fixtureUuid);
    if (keys.isEmpty())
        return;
    // On the fading path this method emits nothing itself; without a fade time all entries go at
    // once, followed by one programmerChanged().
    if (m_fadeMs >= 1) {
        for (const QString &key : keys)
            fadeOutEntry(key);
        return;
    }
    for (const QString &key : keys)
        takeEntry(key);
    emit programmerChanged();
}

void LightProgrammer::clearGroup(const QString &groupUuid)
{
    if (!m_patch) {
        qWarning() << "LightProgrammer: cannot clear group, patch unavailable";
        return;
    }
    const QStringList fixtures = m_patch->groupManager()->fixturesOfGroup(groupUuid);
    for (const QString &fixture : fixtures)
        clearFixture(fixture);
}

// Empties fades and entries before the first signal, so every slot finds the programmer already
// empty. There is no entryRemoved() per entry; listeners that track single entries have to react
// to the clearing signals.
void LightProgrammer::dropEverything()
{
    m_fades.clear();
    updateFadeTimer();
    m_entries.clear();
    emit programmerCleared();
    emit cleared();
    emit programmerChanged();
}

void LightProgrammer::clearAll()
{
    if (m_entries.isEmpty())
        return;
    if (m_fadeMs <= 0) {
        dropEverything();
        return;
    }
    // keys() returns a separate list, so the loop does not depend on the table staying unchanged
    // while fade-outs are set up.
    const QStringList keys = m_entries.keys();
    for (const QString &key : keys)
        fadeOutEntry(key);
    // Sent once the fade-outs have been requested, not when the last entry is gone.
    // programmerCleared() is emitted only by dropEverything().
    emit cleared();
}

// Skips the fade-out whatever the fade time is.
void LightProgrammer::clearImmediately()
{
    if (m_entries.isEmpty())
        return;
    dropEverything();
}

// Entries stay at the level they have reached. Removals that were waiting for the end of a
// fade-out are forgotten as well, so those entries remain.
void LightProgrammer::clearFades()
{
    m_fades.clear();
    updateFadeTimer();
}

void LightProgrammer::applyToPatch()
{
    qWarning() << "LightProgrammer::applyToPatch is deprecated and does not write to the patch";
}

void LightProgrammer::writeEntryImmediate(const QString &fixtureUuid, const QString &parameterName, double value,
                                          const QString &origin)
{
    const QString key = entryKey(fixtureUuid, parameterName);
    // Comes before the write; a fade still running on this key could otherwise change the new
    // value again.
    cancelFade(key);

    // Starts from the entry already held, so members not set below, such as the group, survive a
    // new value. For a new key this is a default entry.
    ProgrammerEntry e = m_entries.value(key);
    e.fixtureUuid = fixtureUuid;
    e.parameterName = parameterName;
    e.normalizedValue = value;
    e.active = true;
    e.source = kProgrammerSource;
    e.origin = origin;
    // An immediate write has no timing, so values left from an earlier timed write must not be
    // carried along.
    e.fadeInMs = 0;
    e.fadeOutMs = 0;
    e.delayInMs = 0;
    e.delayOutMs = 0;
    e.delayMs = 0;
    e.hasCustomFadeIn = false;
    e.hasCustomFadeOut = false;
    e.hasCustomDelay = false;
    e.error.clear();

    // On failure the table is not touched, and an older entry under this key keeps its previous
    // value.
    if (!resolveEntry(e)) {
        qWarning() << "[LightProgrammer] resolve failed" << fixtureUuid << parameterName;
        return;
    }
    storeEntry(e);
    emit entryChanged(e);
    emit programmerChanged();
}

// Fills the entry with what the patch knows: fixture name and number, final parameter name and
// type, and DMX channels. On failure it returns false with the reason in error, and the entry is
// then only partly updated and should not be stored.
bool LightProgrammer::resolveEntry(ProgrammerEntry &e) const
{
    e.setLevel(e.normalizedValue);
    e.updatedAt = QDateTime::currentDateTimeUtc();
    e.source = kProgrammerSource;
    e.error.clear();

    if (!m_patch) {
        e.error = QStringLiteral("Patch indisponible");
        qWarning() << "LightProgrammer: parameter resolve failed" << e.error;
        return false;
    }
    ResolvedParameter resolved;
    if (!m_patch->resolveParameter(e.fixtureUuid, e.parameterName, &resolved)) {
        e.error = resolved.error;
        qWarning() << "LightProgrammer: parameter resolve failed" << e.fixtureUuid << e.parameterName << e.error;
        return false;
    }
    if (const FixtureInstance *fixture = m_patch->findFixture(e.fixtureUuid)) {
        e.fixtureName = fixture->displayName();
        // A user number below 1 counts as not set, and the patch is then asked for one.
        e.fixtureId = fixture->userNumber >= 1 ? fixture->userNumber : m_patch->userNumberOf(e.fixtureUuid);
    }
    // The resolved name replaces the requested one, and storeEntry() builds its key from it, so
    // resolving has to come before storing.
    e.parameterName = resolved.parameterName;
    e.parameterType = resolved.parameterType;
    e.universe = resolved.universe;
    e.dmxAddress = resolved.dmxAddress;
    e.coarseChannel = resolved.coarseChannel;
    e.fineChannel = resolved.fineChannel;
    e.is16Bit = resolved.is16Bit;
    // Checked on each call, and it is enough for the variable to exist, whatever its value.
    if (qEnvironmentVariableIsSet("ORVALIS_DEBUG_LIGHT_PATCH_RESOLVE"))
        qCDebug(lcLight) << "LightProgrammer: parameter resolved" << e.fixtureUuid << e.parameterName;
    return true;
}

// Replaces an entry that has the same key. It emits nothing and leaves fades alone; both are up to
// the caller.
void LightProgrammer::storeEntry(const ProgrammerEntry &e)
{
    m_entries.insert(entryKey(e.fixtureUuid, e.parameterName), e);
}

} // namespace Orvalis::Light
