/*
 * Holds the palette browser's logic as free functions without widgets. clickPalette changes the
 * caller's selection in place, and searchPalettes filters by text. patchedFixtureUuids builds a
 * set once, so that paletteUsageCount can be run over many palettes without walking the patch
 * again.
 */
#include "light/PaletteBrowsing.h"

#include "light/FixtureInstance.h"
#include "light/LightPatch.h"

namespace Orvalis::Light {

bool clickPalette(PaletteSelection &selection, const QString &paletteUuid, Qt::KeyboardModifiers modifiers)
{
    const QString uuid = paletteUuid; // may be an element of the selection
    if (uuid.trimmed().isEmpty())
        return false;
    if (modifiers.testFlag(Qt::ControlModifier)) {
        // remove() reports whether the uuid was present, so one call both tests and deselects.
        if (!selection.selected.remove(uuid))
            selection.selected.insert(uuid);
    } else if (modifiers.testFlag(Qt::ShiftModifier)) {
        selection.selected.insert(uuid);
    } else {
        selection.selected.clear();
        selection.selected.insert(uuid);
    }
    // With A and B selected, Ctrl on A leaves only B selected, yet A becomes current.
    selection.current = selection.selected.isEmpty() ? QString() : uuid;
    return true;
}

QList<LightPalette> searchPalettes(const QList<LightPalette> &palettes, const QString &search)
{
    const QString filter = search.trimmed().toLower();
    if (filter.isEmpty())
        return palettes;
    QList<LightPalette> kept;
    for (const LightPalette &palette : palettes) {
        // The name Warm with the type name Color gives "warm color", so "m c" matches too.
        const QString haystack =
            palette.name.toLower() + QLatin1Char(' ') + LightPalette::typeName(palette.type).toLower();
        if (haystack.contains(filter))
            kept.append(palette);
    }
    return kept;
}

QSet<QString> patchedFixtureUuids(const LightPatch &patch)
{
    QSet<QString> uuids;
    const QList<FixtureInstance> fixtures = patch.fixtures();
    uuids.reserve(fixtures.size());
    for (const FixtureInstance &fixture : fixtures)
        uuids.insert(fixture.uuid);
    return uuids;
}

int paletteUsageCount(const LightPalette &palette, const QSet<QString> &patchedFixtures)
{
    // A set counts a fixture once, even with entries for several parameters.
    QSet<QString> used;
    for (const LightPaletteEntry &entry : palette.entries) {
        if (patchedFixtures.contains(entry.fixtureUuid))
            used.insert(entry.fixtureUuid);
    }
    return int(used.size());
}

} // namespace Orvalis::Light
