// Batch update, bulk patch and multi-patch of the patch.

#include "light/model/LightPatch.h"

#include "base/Logging.h"
#include "light/model/BulkPatch.h"
#include "light/model/PatchPlacement.h"

#include <QDebug>

namespace Orvalis::Light {

// Changes several fixtures in one call, in three ways that differ in how they fail. The batch
// update swaps in a complete edited list, validates it as a whole and puts the old list back when
// it is refused. The bulk patch plans a series as a preview, inserts the planned items one at a
// time through insertFixture and removes them again if one is refused. The multi-patch has no
// planning step: it calls addFixture until one is refused and keeps what went in before.
bool LightPatch::updateFixtures(const QList<FixtureInstance> &fixtures, QStringList *errors)
{
    if (fixtures.isEmpty()) {
        if (errors)
            errors->clear();
        return true;
    }

    const QList<FixtureInstance> fallback = m_fixtures;
    // The records go into a working copy, so an unknown uuid in the middle of the batch leaves
    // m_fixtures as it was.
    QList<FixtureInstance> working = m_fixtures;
    for (const FixtureInstance &record : fixtures) {
        qsizetype i = 0;
        while (i < working.size() && working.at(i).uuid != record.uuid)
            ++i;
        if (i == working.size()) {
            qWarning() << "LightPatch: cannot batch update unknown fixture" << record.uuid;
            if (errors)
                errors->append(QStringLiteral("Fixture inconnue: %1").arg(record.uuid));
            return false;
        }
        // Two records with the same uuid both land here, and the later one stays.
        working[i] = record;
    }

    // validatePatch reads the member list, so the new list must be in place before it can be
    // judged. Judging it whole lets two fixtures exchange addresses in one batch, which two
    // replaceFixture calls would refuse as an overlap.
    m_fixtures = working;
    if (validatePatch()) {
        if (errors)
            errors->clear();
        // The validation that finishEdit would run is already done, so only its other two steps
        // follow. The cache goes first, so that a listener resolving a parameter gets no answer
        // from the old list.
        clearResolveCache();
        emit patchChanged();
        qCDebug(lcLight) << "LightPatch: batch updated" << fixtures.size() << "fixture(s)";
        return true;
    }

    qWarning() << "LightPatch: batch update rejected by validation";
    // Copied before the second validatePatch rebuilds the messages for the restored list; the
    // caller needs those of the refused one.
    const QStringList rejected = m_validationErrors;
    // The restored list is the one held before: the cache still matches it.
    m_fixtures = fallback;
    validatePatch();
    if (errors)
        *errors = rejected;
    return false;
}

BulkPatchPreview LightPatch::previewBulkPatch(const BulkPatchRequest &request) const
{
    BulkPatchPreview preview;
    if (request.quantity < 1) {
        preview.errors.append(QStringLiteral("Quantite invalide"));
        return preview;
    }
    const FixtureDefinition definition = resolveDefinition(request.definitionId);
    // The mode points into the local definition, which must outlive it. An unknown mode name is
    // planned with the first mode, as findMode falls back to it.
    const FixtureMode *mode = findMode(definition, request.modeName);
    if (!definition.isValid()) {
        preview.errors.append(QStringLiteral("Definition invalide: %1").arg(request.definitionId));
        return preview;
    }
    if (!mode || !mode->isValid()) {
        preview.errors.append(QStringLiteral("Mode invalide: %1").arg(request.modeName));
        return preview;
    }

    // Each planned fixture occupies its channels too, so that an item laid
    // over an earlier one of the same series is reported here rather than
    // refused half way through the apply.
    QSet<QString> occupied = occupiedChannelKeys();
    const int footprint = mode->footprint;
    // Numbers run on without looking for gaps: from 5, three fixtures ask for 5, 6 and 7, and if 6
    // is taken the second item is reported, not moved to 8.
    const int firstNumber = request.startUserNumber >= 1 ? request.startUserNumber : nextFreeUserNumber();
    const QString stem = request.baseName.isEmpty() ? definition.displayName() : request.baseName;
    // With a footprint of 16 and a start at 1, the default step gives 1, 17 and 33. A custom
    // spacing of 10 puts the second item on 11 to 26, which is reported as a conflict on channel
    // 11.
    const int step = request.useCustomSpacing != 0 ? request.spacing : footprint;
    int address = request.startAddress;

    for (int k = 0; k < request.quantity; ++k) {
        BulkPatchItem item;
        item.userNumber = firstNumber + k;
        item.name = placementName(stem, request.nameStartIndex + k);
        item.universe = request.universe;
        item.address = address;
        item.endAddress = address + footprint - 1;
        item.footprint = footprint;

        // The item keeps only its last message, so a taken number followed by a bad address shows
        // the address, while the preview's list holds both.
        const auto problem = [&](const QString &message) {
            item.conflict = true;
            item.problem = message;
            preview.errors.append(message);
        };
        if (!isUserNumberAvailable(item.userNumber, QString()))
            problem(QStringLiteral("%1: userNumber %2 deja utilise").arg(item.name, QString::number(item.userNumber)));
        if (item.universe < 1 || address < 1 || item.endAddress > 512) {
            problem(QStringLiteral("%1: adresse invalide").arg(item.name));
        } else {
            // The range test above keeps this walk within 1 to 512. It stops at the first taken
            // channel, giving one overlap message per item.
            for (int channel = address; channel <= item.endAddress; ++channel) {
                if (occupied.contains(channelKey(item.universe, channel))) {
                    problem(QStringLiteral("%1: conflit sur %2/%3")
                                .arg(item.name, QString::number(item.universe), QString::number(channel)));
                    break;
                }
            }
        }
        // Items with a problem claim their channels too, clipped to the universe: a 16-channel
        // item at 505 marks 505 to 512, and one at 520 marks none.
        for (int channel = qMax(address, 1); channel <= qMin(item.endAddress, 512); ++channel)
            occupied.insert(channelKey(item.universe, channel));
        preview.items.append(item);
        address += step; // never carried: past 512 is reported above
    }

    // One reported item makes the whole series invalid, and applyBulkPatch then inserts nothing.
    preview.valid = preview.errors.isEmpty();
    qCDebug(lcLight) << "Bulk patch preview generated" << preview.items.size() << "items";
    return preview;
}

bool LightPatch::validateBulkPatch(const BulkPatchRequest &request, QStringList *errors) const
{
    const BulkPatchPreview preview = previewBulkPatch(request);
    if (errors)
        *errors = preview.errors;
    return preview.valid;
}

BulkPatchResult LightPatch::applyBulkPatch(const BulkPatchRequest &request)
{
    BulkPatchResult result;
    // Planned afresh, since numbers and channels may have been taken since the caller's own
    // preview.
    BulkPatchPreview preview = previewBulkPatch(request);
    result.items = std::move(preview.items);
    result.previewErrors = std::move(preview.errors);
    result.previewValid = preview.valid;
    result.errors = result.previewErrors;
    if (!result.previewValid) {
        qWarning() << "Patch validation failed:" << result.errors;
        return result;
    }

    const FixtureDefinition definition = resolveDefinition(request.definitionId);
    const FixtureMode *mode = findMode(definition, request.modeName);
    if (!mode) {
        result.errors.append(QStringLiteral("Mode invalide"));
        return result;
    }
    int modeIndex = 0;
    // Searched by the name of the mode found, because the requested name may match none.
    while (modeIndex < definition.modes.size() && definition.modes.at(modeIndex).name != mode->name)
        ++modeIndex;

    for (const BulkPatchItem &item : std::as_const(result.items)) {
        // A new record each pass brings a fresh uuid; with a reused one, insertFixture would
        // refuse the second item as already patched.
        FixtureInstance fixture;
        fixture.definition = definition;
        fixture.fixtureDefinitionId = definition.id;
        fixture.manufacturer = definition.manufacturer;
        fixture.model = definition.model;
        fixture.selectedModeIndex = modeIndex;
        fixture.modeName = mode->name;
        fixture.name = item.name;
        fixture.universe = item.universe;
        fixture.dmxAddress = item.address;
        fixture.footprint = item.footprint;
        fixture.enabled = true;
        fixture.groupUuid = request.groupUuid;
        fixture.userNumber = item.userNumber;

        if (!insertFixture(fixture)) {
            // A series goes in whole or not at all. The preview rules out
            // overlaps within it, so a refusal here comes from the patch
            // (a universe past 32768, or a change made by a patchChanged
            // listener between two inserts): stop and take back the
            // fixtures of this apply, their groups included, with one
            // last patchChanged. The result then lists no created uuid.
            result.errors.append(QStringLiteral("Impossible de patcher %1").arg(item.name));
            if (!result.createdFixtureUuids.isEmpty()) {
                removeFixtures(result.createdFixtureUuids);
                qCDebug(lcLight) << "Bulk patch rolled back" << result.createdFixtureUuids.size() << "fixtures";
                result.createdFixtureUuids.clear();
            }
            break;
        }
        result.createdFixtureUuids.append(fixture.uuid);
        qCDebug(lcLight) << "LightPatch: fixture patched with userNumber" << fixture.userNumber << fixture.name
                         << fixture.uuid;
        // Joined only after the insert, so a refused fixture never enters the group.
        if (!request.groupUuid.isEmpty())
            m_groupManager.addFixtureToGroup(request.groupUuid, fixture.uuid);
    }

    result.success = result.errors.isEmpty();
    qCDebug(lcLight) << "Bulk patch applied" << result.createdFixtureUuids.size() << "fixtures";
    return result;
}

QStringList LightPatch::addFixtures(const FixtureDefinition &definition, int modeIndex,
                                    const MultiPatchOptions &options)
{
    if (!definition.isValid()) {
        qWarning() << "LightPatch: refusing invalid fixture definition for multi-patch";
        return {};
    }
    if (options.quantity < 1) {
        qWarning() << "LightPatch: invalid quantity" << options.quantity;
        return {};
    }

    // An index outside the modes only gives a footprint of 0 here; addFixture receives the index
    // unchanged and decides on it.
    const int footprint =
        modeIndex >= 0 && modeIndex < definition.modes.size() ? definition.modes.at(modeIndex).footprint : 0;
    const int step = options.autoSpacing ? footprint : options.spacing;
    const QString stem = options.baseName.isEmpty() ? definition.displayName() : options.baseName;
    int universe = options.startUniverse;
    int address = options.startAddress;
    QStringList added;

    for (int i = 1; i <= options.quantity; ++i) {
        const QString uuid = addFixture(definition, modeIndex, universe, address, placementName(stem, i));
        // Fixtures already added stay, so a list shorter than the quantity tells the caller of the
        // refusal.
        if (uuid.isEmpty())
            break;
        added.append(uuid);
        if (!options.groupName.isEmpty()) {
            // The first group with this name takes the fixture. No group is created when none
            // matches.
            for (const FixtureGroup &group : m_groupManager.groups()) {
                if (group.name == options.groupName) {
                    m_groupManager.addFixtureToGroup(group.uuid, uuid);
                    break;
                }
            }
        }
        advancePlacement(universe, address, step);
    }
    return added;
}

} // namespace Orvalis::Light
