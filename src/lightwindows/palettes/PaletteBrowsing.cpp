/*
 * Selection, text filter and usage counts for a list of palettes, working on values passed in and
 * touching no widgets. The click and search functions keep nothing between calls. The counter
 * numbers the patch's fixtures once in its constructor and each count looks entries up in that
 * index, so a counter built before the patched fixtures changed goes on counting against the old
 * set.
 */
#include "lightwindows/palettes/PaletteBrowsing.h"

#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"

namespace Orvalis::Light {

bool clickPalette(PaletteSelection &selection, const QString &paletteUuid, Qt::KeyboardModifiers modifiers)
{
    const QString uuid = paletteUuid; // may be an element of the selection
    if (uuid.trimmed().isEmpty())
        return false;
    if (modifiers.testFlag(Qt::ControlModifier)) {
        // remove() reports whether the uuid was there, so one call both tests for it and takes it
        // out.
        if (!selection.selected.remove(uuid))
            selection.selected.insert(uuid);
    } else if (modifiers.testFlag(Qt::ShiftModifier)) {
        selection.selected.insert(uuid);
    } else {
        selection.selected.clear();
        selection.selected.insert(uuid);
    }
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
        const QString haystack =
            palette.name.toLower() + QLatin1Char(' ') + LightPalette::typeName(palette.type).toLower();
        if (haystack.contains(filter))
            kept.append(palette);
    }
    return kept;
}

PaletteUsageCounter::PaletteUsageCounter(const LightPatch &patch)
{
    const QList<FixtureInstance> fixtures = patch.fixtures();
    m_fixtureIndex.reserve(fixtures.size());
    for (const FixtureInstance &fixture : fixtures)
        m_fixtureIndex.insert(fixture.uuid, int(m_fixtureIndex.size()));
    // Rounds start at 1, so 0 marks a fixture that no round has counted yet.
    m_countedIn.assign(size_t(m_fixtureIndex.size()), 0);
}

int PaletteUsageCounter::count(const LightPalette &palette)
{
    // A fixture is counted once per palette: it remembers the last round
    // that counted it.
    ++m_round;
    int used = 0;
    for (const LightPaletteEntry &entry : palette.entries) {
        const auto found = m_fixtureIndex.constFind(entry.fixtureUuid);
        // With only fixture A patched, entries for A, A and B give 1: the second A already carries
        // this round's number and B has no index.
        if (found == m_fixtureIndex.cend() || m_countedIn[size_t(*found)] == m_round)
            continue;
        m_countedIn[size_t(*found)] = m_round;
        ++used;
    }
    return used;
}

} // namespace Orvalis::Light
