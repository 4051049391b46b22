/*
 * Keeps the ordered list of selected fixtures, the current fixture within it, and a separate set
 * of selected groups. Edits check uuids against the patch when there is one, and revalidate()
 * repeats the check whenever the patch reports a change. The code here keeps the current fixture a
 * member of the list, or empty when the list is empty; when it drops out, the last one left takes
 * its place. Selected groups do not select fixtures: they narrow the order through which
 * stepFixture() moves. Changes to the list are announced through notifySelectionChanged(), once
 * per operation.
 */
#include "light/programmer/LightSelectionManager.h"

#include "base/Logging.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/FixtureInstance.h"
#include "light/model/FixtureMode.h"
#include "light/model/LightPatch.h"
#include "light/model/ParameterType.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <tuple>

namespace Orvalis::Light {

namespace {

// The uuids that some patched fixture carries, in input order, duplicates
// kept; the others are dropped with a warning each.
QStringList validFixtureUuids(const LightPatch *patch, const QStringList &uuids)
{
    // Without a patch no uuid counts as valid, so a selection made then is stored but reported as
    // empty.
    if (!patch || uuids.isEmpty())
        return {};
    const QList<FixtureInstance> fixtures = patch->fixtures();
    // Collected once into a set, so that each uuid takes one hash lookup and not a search through
    // the patch.
    QSet<QString> patched;
    patched.reserve(fixtures.size());
    for (const FixtureInstance &fixture : fixtures)
        patched.insert(fixture.uuid);

    QStringList valid;
    valid.reserve(uuids.size());
    for (const QString &uuid : uuids) {
        if (patched.contains(uuid))
            valid.append(uuid);
        else
            qWarning() << "[LightSelection] ignored invalid fixture" << uuid;
    }
    return valid;
}

// Trimmed, without empty entries and without repeats, first seen first.
QStringList uniqueTrimmedUuids(const QStringList &uuids)
{
    // For example " a ", "", "a", "b" gives "a", "b".
    QStringList unique;
    unique.reserve(uuids.size());
    for (const QString &uuid : uuids) {
        const QString trimmed = uuid.trimmed();
        if (!trimmed.isEmpty() && !unique.contains(trimmed))
            unique.append(trimmed);
    }
    return unique;
}

// The last fixture of the list serves as the fallback for the current one.
QString lastOrEmpty(const QStringList &list)
{
    return list.isEmpty() ? QString() : list.last();
}

} // namespace

LightSelectionManager::LightSelectionManager(QObject *parent)
    : QObject(parent)
{
}

LightSelectionManager::~LightSelectionManager() = default;

void LightSelectionManager::setPatch(LightPatch *patch)
{
    // Setting the same patch again keeps its connection, and Qt::UniqueConnection below prevents a
    // second one, which would run revalidate() twice per change.
    if (m_patch && m_patch != patch)
        disconnect(m_patch, nullptr, this, nullptr);
    m_patch = patch;
    if (patch)
        connect(patch, &LightPatch::patchChanged, this, &LightSelectionManager::revalidate, Qt::UniqueConnection);
    // The selection may hold fixtures that the new patch does not have.
    revalidate();
}

LightPatch *LightSelectionManager::patch() const
{
    return m_patch;
}

// Brings the selection in line with the patch. Selected groups are left alone, even when the patch
// is gone.
void LightSelectionManager::revalidate()
{
    if (!m_patch) {
        if (m_selectedFixtures.isEmpty())
            return;
        m_selectedFixtures.clear();
        m_currentFixture.clear();
        notifySelectionChanged();
        return;
    }
    const QStringList settled = uniqueTrimmedUuids(validFixtureUuids(m_patch, m_selectedFixtures));
    // Patch changes that do not affect the selection end here without a signal.
    if (settled == m_selectedFixtures)
        return;
    m_selectedFixtures = settled;
    if (!m_selectedFixtures.contains(m_currentFixture))
        m_currentFixture = lastOrEmpty(m_selectedFixtures);
    notifySelectionChanged();
}

// Counts the stored list without checking it against the patch, so it can exceed the size of
// selectedFixtureUuids().
int LightSelectionManager::count() const
{
    return int(m_selectedFixtures.size());
}

bool LightSelectionManager::hasSelection() const
{
    return !m_selectedFixtures.isEmpty();
}

bool LightSelectionManager::isSelected(const QString &uuid) const
{
    return m_selectedFixtures.contains(uuid);
}

QStringList LightSelectionManager::selectedFixtureUuids() const
{
    return validFixtureUuids(m_patch, m_selectedFixtures);
}

// The groups come from a hash set, so their order is unspecified.
QStringList LightSelectionManager::selectedGroupUuids() const
{
    return m_selectedGroups.values();
}

// Intersects the parameter names of the selected fixtures, trimmed and in lower case. One fixture
// with dimmer, pan and tilt and another with dimmer and red give dimmer. The order of the result
// is unspecified.
QStringList LightSelectionManager::commonParameters(const QString &typeFilter) const
{
    if (!m_patch || m_selectedFixtures.isEmpty())
        return {};

    QSet<QString> common;
    // Tells the first fixture apart from an intersection that has become empty; without it, a
    // later fixture would fill the empty set again.
    bool started = false;
    for (const QString &uuid : std::as_const(m_selectedFixtures)) {
        const FixtureInstance *fixture = m_patch->findFixture(uuid);
        const FixtureMode *mode = fixture ? fixture->selectedMode() : nullptr;
        // A fixture that is not found or has no mode is skipped and does not empty the result. One
        // whose parameters all fail the type filter does empty it.
        if (!mode)
            continue;
        QSet<QString> names;
        for (const FixtureParameter &parameter : mode->parameters) {
            if (!typeFilter.isEmpty() && parameterTypeToString(parameter.type) != typeFilter)
                continue;
            names.insert(parameter.name.trimmed().toLower());
        }
        if (started) {
            common.intersect(names);
        } else {
            common = names;
            started = true;
        }
    }
    return common.values();
}

// Lists the fixtures to step through, sorted by universe, then DMX address, then position in the
// patch. Universe 1 address 200 comes before universe 2 address 1.
QStringList LightSelectionManager::navigationOrder() const
{
    if (!m_patch) {
        qWarning() << "[LightSelection] no patch";
        return {};
    }
    const QList<FixtureInstance> fixtures = m_patch->fixtures();
    if (fixtures.isEmpty()) {
        qWarning() << "[LightSelection] no navigable fixture";
        return {};
    }

    // Sort key per patched uuid; a uuid patched twice takes its later fixture.
    using Key = std::tuple<int, int, qsizetype>;
    QStringList patched;
    QHash<QString, Key> keys;
    for (qsizetype i = 0; i < fixtures.size(); ++i) {
        const FixtureInstance &fixture = fixtures.at(i);
        if (fixture.uuid.trimmed().isEmpty())
            continue;
        patched.append(fixture.uuid);
        keys.insert(fixture.uuid, Key(fixture.universe, fixture.dmxAddress, i));
    }

    QStringList candidates;
    // With groups selected, only their patched members can be reached. If they have none, the
    // result is empty and does not fall back to the whole patch.
    if (!m_selectedGroups.isEmpty()) {
        const FixtureGroupManager *groups = m_patch->groupManager();
        for (const QString &groupUuid : m_selectedGroups) {
            for (const QString &uuid : groups->fixturesOfGroup(groupUuid)) {
                if (keys.contains(uuid))
                    candidates.append(uuid);
                else
                    qWarning() << "[LightSelection] ignored invalid fixture" << uuid;
            }
        }
    } else {
        candidates = patched;
    }

    // A fixture in several selected groups must appear once, or stepping would stop at it
    // repeatedly.
    candidates.removeDuplicates();
    std::sort(candidates.begin(), candidates.end(),
              [&keys](const QString &a, const QString &b) { return keys.value(a) < keys.value(b); });
    if (candidates.isEmpty())
        qWarning() << "[LightSelection] no navigable fixture";
    return candidates;
}

void LightSelectionManager::addFixture(const QString &uuid)
{
    const QString trimmed = uuid.trimmed();
    if (trimmed.isEmpty())
        return;
    if (m_patch && !m_patch->containsFixture(trimmed)) {
        qWarning() << "[LightSelection] ignored invalid fixture" << trimmed;
        return;
    }
    // Set before the check for duplicates, so adding a selected fixture again makes it current.
    // The list is unchanged then, and no signal follows.
    m_currentFixture = trimmed;
    if (m_selectedFixtures.contains(trimmed))
        return;
    m_selectedFixtures.append(trimmed);
    notifySelectionChanged();
}

void LightSelectionManager::removeFixture(const QString &uuid)
{
    if (m_selectedFixtures.removeAll(uuid) == 0)
        return;
    if (m_currentFixture == uuid)
        m_currentFixture = lastOrEmpty(m_selectedFixtures);
    notifySelectionChanged();
}

void LightSelectionManager::toggleFixture(const QString &uuid)
{
    if (m_selectedFixtures.contains(uuid))
        removeFixture(uuid);
    else
        addFixture(uuid);
}

void LightSelectionManager::removeFixtures(const QStringList &uuids)
{
    if (uuids.isEmpty())
        return;
    // Adds up all removals so that a batch causes one signal, or none if nothing was selected.
    qsizetype removed = 0;
    for (const QString &uuid : uuids)
        removed += m_selectedFixtures.removeAll(uuid);
    if (removed == 0)
        return;
    if (!m_selectedFixtures.contains(m_currentFixture))
        m_currentFixture = lastOrEmpty(m_selectedFixtures);
    notifySelectionChanged();
}

// Replaces the whole selection and makes the last uuid current. If that one is not patched, the
// last valid one is used: a, b, x with x unknown gives the list a, b and current b.
void LightSelectionManager::setSelection(const QStringList &uuids)
{
    QStringList list = uniqueTrimmedUuids(uuids);
    QString current = lastOrEmpty(list);
    if (m_patch) {
        list = uniqueTrimmedUuids(validFixtureUuids(m_patch, list));
        if (!list.contains(current))
            current = lastOrEmpty(list);
    }
    // The current fixture is compared too, so a change of it alone is still announced.
    if (list == m_selectedFixtures && current == m_currentFixture)
        return;
    m_selectedFixtures = list;
    m_currentFixture = current;
    notifySelectionChanged();
}

// Selected groups stay, so stepping remains limited to their fixtures.
void LightSelectionManager::clearSelection()
{
    if (m_selectedFixtures.isEmpty())
        return;
    m_selectedFixtures.clear();
    m_currentFixture.clear();
    notifySelectionChanged();
}

void LightSelectionManager::selectAll()
{
    if (!m_patch)
        return;
    QStringList all;
    for (const FixtureInstance &fixture : m_patch->fixtures()) {
        if (!fixture.uuid.trimmed().isEmpty())
            all.append(fixture.uuid);
    }
    if (all == m_selectedFixtures)
        return;
    m_selectedFixtures = all;
    m_currentFixture = lastOrEmpty(all);
    notifySelectionChanged();
}

// Selects the members as fixtures and does not touch the selected groups. A group without fixtures
// leaves an empty selection.
void LightSelectionManager::selectGroup(const QString &groupUuid)
{
    if (!m_patch || groupUuid.isEmpty())
        return;
    QStringList members;
    for (const FixtureInstance &fixture : m_patch->fixturesOfGroup(groupUuid))
        members.append(fixture.uuid);
    setSelection(members);
    qCDebug(lcLight) << "Group selected:" << groupUuid;
}

void LightSelectionManager::deselectGroup(const QString &groupUuid)
{
    if (!m_patch || groupUuid.isEmpty())
        return;
    // Works on a copy, so that the result can be compared with the old selection. Members go even
    // if they were selected singly or belong to another selected group.
    QStringList remaining = m_selectedFixtures;
    for (const FixtureInstance &fixture : m_patch->fixturesOfGroup(groupUuid))
        remaining.removeAll(fixture.uuid);
    m_selectedGroups.remove(groupUuid);

    const QStringList settled = uniqueTrimmedUuids(validFixtureUuids(m_patch, remaining));
    if (settled == m_selectedFixtures)
        return;
    m_selectedFixtures = settled;
    if (!m_selectedFixtures.contains(m_currentFixture))
        m_currentFixture = lastOrEmpty(m_selectedFixtures);
    notifySelectionChanged();
}

void LightSelectionManager::setSelectedGroups(const QStringList &groupUuids)
{
    QSet<QString> groups;
    for (const QString &uuid : groupUuids) {
        const QString trimmed = uuid.trimmed();
        if (!trimmed.isEmpty())
            groups.insert(trimmed);
    }
    // Sets are compared, so a different order or repeated uuids do not count as a change.
    if (groups == m_selectedGroups)
        return;
    m_selectedGroups = groups;
    notifySelectionChanged();
}

void LightSelectionManager::clearSelectedGroups()
{
    if (m_selectedGroups.isEmpty())
        return;
    m_selectedGroups.clear();
    notifySelectionChanged();
}

void LightSelectionManager::selectNextFixture()
{
    stepFixture(true);
}

void LightSelectionManager::selectPreviousFixture()
{
    stepFixture(false);
}

// Replaces the selection with the neighbour of the current fixture, wrapping round at both ends.
void LightSelectionManager::stepFixture(bool forward)
{
    const QStringList order = navigationOrder();
    if (order.isEmpty())
        return;

    qsizetype anchor = m_currentFixture.isEmpty() ? -1 : order.indexOf(m_currentFixture);
    // The current fixture may lie outside the order, for instance when the selected groups do not
    // contain it. The last valid selected fixture is tried next; if that is not in the order
    // either, stepping enters at the first or last position.
    if (anchor < 0) {
        const QStringList valid = validFixtureUuids(m_patch, m_selectedFixtures);
        if (!valid.isEmpty())
            anchor = order.indexOf(valid.last());
    }

    const qsizetype n = order.size();
    qsizetype target;
    if (forward)
        target = anchor < 0 ? 0 : (anchor + 1) % n;
    else
        target = anchor < 0 ? n - 1 : (anchor - 1 + n) % n;
    setSelection({order.at(target)});
}

void LightSelectionManager::notifySelectionChanged()
{
    // Taken before the first signal, so the second one carries the selection this call was made
    // for even if a listener changes it in between.
    const QStringList ids = validFixtureUuids(m_patch, m_selectedFixtures);
    emit selectionChanged();
    emit selectionChangedWithIds(ids);
}

} // namespace Orvalis::Light
