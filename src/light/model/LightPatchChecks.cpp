// Single-fixture checks, guarded edits and the placement preview of the patch.

#include "light/model/LightPatch.h"

#include "base/Logging.h"
#include "light/library/FixtureLibraryManager.h"
#include "light/model/PatchPlacement.h"

#include <QDebug>

namespace Orvalis::Light {

namespace {

// Decides whether one fixture record may enter the patch, and makes the edits that depend on the
// answer. validateFixture looks at the record itself, then compares it with the other fixtures,
// using conflictsForFixture for overlaps. replaceFixture and insertFixture store a record only
// after it passes, while setUserNumber checks the number alone; each ends a successful change with
// finishEdit. The placement helpers serve the preview here as well as the bulk and multi-patch
// code, so that names and address steps agree between planning and patching.
constexpr int ChannelCount = 512;

// 64-bit so that addresses and footprints read from files cannot overflow.
qint64 lastChannel(int address, int footprint)
{
    // The end is inclusive: address 1 with 16 channels ends at 16. Casting the first operand makes
    // the whole sum 64-bit; casting the result would come too late.
    return qint64(address) + footprint - 1;
}

} // namespace

QString LightPatch::placementName(const QString &stem, int index)
{
    // Both values go in with one arg call, so a "%1" or "%2" inside the stem stays as text instead
    // of being replaced by the index.
    return QStringLiteral("%1 %2").arg(stem, QString::number(index));
}

void LightPatch::advancePlacement(int &universe, int &address, int step)
{
    const qint64 next = qint64(address) + step;
    // There is no carry downwards: a negative step that leads below 1 is stored as it is, with the
    // universe unchanged.
    if (next <= ChannelCount) {
        address = int(next);
        return;
    }
    // Counts the universes to move on. From 500 a step of 20 gives 520: (520 - 513) / 512 + 1 is
    // 1, so the address becomes 8 in the next universe. Subtracting 513 keeps exact multiples in
    // place: 1024 carries 1 and lands on 512, while 1025 carries 2 and lands on 1.
    const qint64 carried = (next - (ChannelCount + 1)) / ChannelCount + 1;
    universe = int(universe + carried);
    address = int(next - ChannelCount * carried);
}

QSet<QString> LightPatch::occupiedChannelKeys() const
{
    // Channels outside 1 to 512 are never planned on, so they are left out;
    // this also bounds the walk for addresses and footprints read from files.
    QSet<QString> occupied;
    for (const FixtureInstance &fixture : m_fixtures) {
        const int footprint = fixture.effectiveFootprint();
        // A disabled fixture leaves its channels free for planning, as it does in
        // conflictsForFixture.
        if (!fixture.enabled || footprint < 1)
            continue;
        // Clipped at both ends: address 510 with 8 channels would reach 517, but only 510 to 512
        // are marked.
        const qint64 first = qMax<qint64>(fixture.dmxAddress, 1);
        const qint64 last = qMin<qint64>(lastChannel(fixture.dmxAddress, footprint), ChannelCount);
        for (qint64 channel = first; channel <= last; ++channel)
            occupied.insert(channelKey(fixture.universe, int(channel)));
    }
    return occupied;
}

QStringList LightPatch::conflictsForFixture(const FixtureInstance &fixture) const
{
    QStringList messages;
    const qint64 end = lastChannel(fixture.dmxAddress, fixture.effectiveFootprint());
    for (const FixtureInstance &other : m_fixtures) {
        // Skipping the same uuid lets an edited copy be checked while its old record is still
        // patched. Only the other fixture's enabled flag counts; that of the checked record is not
        // read.
        if (other.uuid == fixture.uuid || !other.enabled || other.universe != fixture.universe)
            continue;
        const qint64 otherEnd = lastChannel(other.dmxAddress, other.effectiveFootprint());
        // Two inclusive ranges are apart when one ends before the other starts: 1 to 16 and 17 to
        // 32 pass, 1 to 16 and 16 to 31 meet on channel 16.
        if (otherEnd < fixture.dmxAddress || end < other.dmxAddress)
            continue;
        messages.append(QStringLiteral("Conflit univers %1 entre %2 et %3")
                            .arg(QString::number(fixture.universe), fixture.name, other.name));
    }
    if (fixture.userNumber >= 1) {
        // User numbers are compared across the whole patch, so disabled fixtures and other
        // universes count here, unlike in the overlap test.
        for (const FixtureInstance &other : m_fixtures) {
            if (other.uuid == fixture.uuid || other.userNumber != fixture.userNumber)
                continue;
            messages.append(QStringLiteral("User number duplicate: %1 et %2 utilisent %3")
                                .arg(fixture.name, other.name, QString::number(fixture.userNumber)));
        }
    }
    return messages;
}

bool LightPatch::validateFixture(const FixtureInstance &fixture, QString *error) const
{
    const QString &name = fixture.name;
    // The error text is written only on failure; after a success it still holds whatever the
    // caller had in it.
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };

    bool definitionValid = fixture.definition.isValid();
    // The library is asked only when the record's own definition is not valid and it names one by
    // id.
    if (!definitionValid && !fixture.fixtureDefinitionId.isEmpty())
        definitionValid = libraryDefinition(fixture.fixtureDefinitionId).isValid();
    if (!definitionValid)
        return fail(QStringLiteral("Definition invalide pour %1").arg(name));

    // Always the record's own copy, also when the library had the definition.
    const FixtureMode *mode = fixture.selectedMode();
    if (!mode || !mode->isValid())
        return fail(QStringLiteral("Mode invalide pour %1").arg(name));

    if (fixture.userNumber < 1)
        return fail(QStringLiteral("%1: userNumber manquant").arg(name));
    // Checked before the overlaps, so a record with both problems reports its number.
    for (const FixtureInstance &other : m_fixtures) {
        if (other.uuid != fixture.uuid && other.userNumber == fixture.userNumber) {
            return fail(QStringLiteral("%1: userNumber %2 deja utilise")
                            .arg(name, QString::number(fixture.userNumber)));
        }
    }

    if (fixture.universe < 1 || fixture.universe > 32768) {
        qWarning() << "[LightPatch] invalid fixture universe" << fixture.universe << "fixture=" << name
                   << "uuid=" << fixture.uuid << "caller="
                   << "bool Orvalis::Light::LightPatch::validateFixture(const Orvalis::Light::FixtureInstance&, "
                      "QString*) const";
        return fail(QStringLiteral("%1: univers invalide").arg(name));
    }
    if (fixture.dmxAddress < 1 || fixture.dmxAddress > ChannelCount)
        return fail(QStringLiteral("%1: adresse DMX invalide").arg(name));
    const int footprint = fixture.effectiveFootprint();
    if (footprint < 1)
        return fail(QStringLiteral("%1: footprint invalide").arg(name));
    // Address 505 with 8 channels ends exactly at 512 and passes; with 9 it would end at 513 and
    // is refused.
    if (lastChannel(fixture.dmxAddress, footprint) > ChannelCount)
        return fail(QStringLiteral("%1: depasse le canal 512").arg(name));

    // Duplicate numbers have already returned above, so what can still turn up here is an overlap.
    const QStringList conflicts = conflictsForFixture(fixture);
    if (!conflicts.isEmpty())
        return fail(conflicts.first());
    return true;
}

// Changes the number without running validateFixture, so a fixture whose address or mode has a
// problem can still be renumbered. The error text is left alone on success.
bool LightPatch::setUserNumber(const QString &uuid, int userNumber, QString *error)
{
    if (userNumber < 1) {
        if (error)
            *error = QStringLiteral("User number must be >= 1");
        qWarning() << "LightPatch: setUserNumber failed - number < 1 for" << uuid;
        return false;
    }
    const qsizetype i = indexOf(uuid);
    if (i < 0) {
        if (error)
            *error = QStringLiteral("Fixture not found");
        qWarning() << "LightPatch: setUserNumber failed - unknown fixture" << uuid;
        return false;
    }
    // The fixture's own uuid is passed so that it does not block itself: setting the number it
    // already has succeeds and still emits patchChanged.
    if (!isUserNumberAvailable(userNumber, uuid)) {
        if (error)
            *error = QStringLiteral("User number %1 already in use").arg(userNumber);
        qWarning() << "LightPatch: duplicate userNumber detected" << userNumber << "for fixture" << uuid;
        return false;
    }

    // This reference points into the list and is last used before finishEdit, whose signal may run
    // listeners that change the list.
    FixtureInstance &fixture = m_fixtures[i];
    const int previous = fixture.userNumber;
    fixture.userNumber = userNumber;
    qCDebug(lcLight) << "LightPatch: fixture userNumber edited" << fixture.name << "from" << previous << "to"
                     << userNumber;
    finishEdit();
    return true;
}

bool LightPatch::replaceFixture(const FixtureInstance &fixture)
{
    const qsizetype i = indexOf(fixture.uuid);
    if (i < 0) {
        qWarning() << "LightPatch: cannot update unknown fixture" << fixture.uuid;
        return false;
    }
    QString error;
    // The record is compared with the others only, since its old version shares its uuid; keeping
    // the same address and number is therefore no conflict.
    if (!validateFixture(fixture, &error)) {
        qWarning() << "Patch validation failed:" << error;
        return false;
    }
    // The whole record is overwritten, so the caller must start from a full copy of the fixture
    // and not fill in just the changed fields.
    m_fixtures[i] = fixture;
    finishEdit();
    qCDebug(lcLight) << "Fixture patched:" << fixture.name << fixture.uuid;
    return true;
}

bool LightPatch::insertFixture(const FixtureInstance &fixture)
{
    QString error;
    if (!validateFixture(fixture, &error)) {
        qWarning() << "Patch validation failed:" << error;
        return false;
    }
    // validateFixture only compares with fixtures of another uuid: a record
    // already patched would otherwise go in a second time.
    if (indexOf(fixture.uuid) >= 0) {
        qWarning() << "LightPatch: cannot insert fixture, uuid already patched" << fixture.uuid;
        return false;
    }
    // Appending keeps the list in patch order; nothing is sorted by number or address.
    m_fixtures.append(fixture);
    finishEdit();
    qCDebug(lcLight) << "Fixture patched:" << fixture.name << fixture.uuid << "userNumber" << fixture.userNumber;
    return true;
}

PatchPlacementPreview LightPatch::previewPatchPlacement(const FixtureDefinition &definition, int modeIndex,
                                                        const MultiPatchOptions &options) const
{
    PatchPlacementPreview preview;
    if (!definition.isValid() || modeIndex < 0 || modeIndex >= definition.modes.size()) {
        preview.errors.append(QStringLiteral("Definition ou mode invalide"));
        return preview;
    }

    const int footprint = definition.modes.at(modeIndex).footprint;
    const QSet<QString> occupied = occupiedChannelKeys();
    // Name, step and start are derived as in addFixtures, so the same options lead to the same
    // placements there.
    const QString stem = options.baseName.isEmpty() ? definition.displayName() : options.baseName;
    const int step = options.autoSpacing ? footprint : options.spacing;
    int universe = options.startUniverse;
    int address = options.startAddress;

    for (int i = 1; i <= options.quantity; ++i) {
        PatchPlacementItem item;
        item.name = placementName(stem, i);
        item.universe = universe;
        item.address = address;
        item.footprint = footprint;

        const qint64 end = lastChannel(address, footprint);
        // An address past 512 has no channel to compare and is left to the end test below.
        if (footprint >= 1 && address <= ChannelCount) {
            const qint64 last = qMin<qint64>(end, ChannelCount);
            for (qint64 channel = qMax(address, 1); channel <= last; ++channel) {
                // Each taken channel gets its own message: 4 channels placed at 10 over a fixture
                // on 12 to 20 report 12 and 13.
                if (!occupied.contains(channelKey(universe, int(channel))))
                    continue;
                item.conflict = true;
                preview.errors.append(QStringLiteral("Conflit: %1 (univers %2, canal %3)")
                                          .arg(item.name, QString::number(universe), QString::number(channel)));
            }
        }
        // An item at 510 with 8 channels has 510 to 512 compared above and is then reported once
        // for ending at 517.
        if (end > ChannelCount) {
            item.conflict = true;
            preview.errors.append(QStringLiteral("%1: depasse le canal 512").arg(item.name));
        }
        preview.items.append(item);
        // The series goes on after a conflict so that the preview lists every item, whereas
        // addFixtures stops at the first refusal.
        advancePlacement(universe, address, step);
    }

    preview.valid = preview.errors.isEmpty();
    return preview;
}

} // namespace Orvalis::Light
