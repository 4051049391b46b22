/*
 * Carries a palette's values into the programmer in three steps that share no state.
 * paletteTargets() cleans the selection and paletteValues() filters the palette; their results are
 * the input of writePaletteValues(), which pairs each value with its fixtures and lets the patch
 * decide, pair by pair, whether it is written.
 */
#include "light/programmer/PaletteApplication.h"

#include "base/Logging.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightPalette.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/PaletteTiming.h"
#include "light/programmer/ResolvedParameter.h"

#include <QSet>

namespace Orvalis::Light {

QStringList paletteTargets(const QStringList &selectedUuids)
{
    QStringList targets;
    // The set only answers the membership test, while the list keeps the order: "b", "", "a", "b"
    // gives "b", "a".
    QSet<QString> seen;
    for (const QString &uuid : selectedUuids) {
        if (uuid.isEmpty() || seen.contains(uuid))
            continue;
        seen.insert(uuid);
        targets.append(uuid);
    }
    return targets;
}

QMap<QString, LightPaletteEntry> paletteValues(const LightPalette &palette)
{
    QMap<QString, LightPaletteEntry> values;
    for (const LightPaletteEntry &entry : palette.activeEntries()) {
        const QString canonical = LightPalette::canonicalParameterName(entry.parameterName);
        if (canonical.isEmpty())
            continue;
        // The entry's own type wins over its name, so the name is judged only for entries stored
        // without a type.
        const QString tested = entry.parameterType.isEmpty() ? canonical : entry.parameterType;
        if (!LightPalette::typeAcceptsParameter(palette.type, tested))
            continue;
        LightPaletteEntry value = entry;
        value.parameterName = canonical;
        // Lower-casing affects the key alone; the value keeps the canonical spelling for the later
        // patch lookup.
        values.insert(entry.fixtureUuid + QStringLiteral("::") + canonical.toLower(), value);
    }
    return values;
}

int writePaletteValues(const QString &paletteUuid, const QMap<QString, LightPaletteEntry> &values,
                       const QStringList &targets, LightPatch &patch, LightProgrammer &programmer,
                       const PaletteTiming &timing)
{
    // Counts writes, not fixtures: a fixture reached by a general value and by its own value adds
    // two.
    int written = 0;
    // Looked up once per entry: a large palette over a large selection.
    const QSet<QString> targetSet(targets.cbegin(), targets.cend());
    for (const LightPaletteEntry &entry : values) {
        QStringList fixtures;
        if (entry.fixtureUuid.isEmpty())
            fixtures = targets;
        else if (targetSet.contains(entry.fixtureUuid))
            fixtures.append(entry.fixtureUuid);

        for (const QString &fixture : std::as_const(fixtures)) {
            // paletteTargets() drops only truly empty uuids, so one made of spaces gets this far
            // and is stopped here.
            if (fixture.trimmed().isEmpty())
                continue;
            ResolvedParameter resolved;
            // Only the success counts here; the programmer is given the fixture and parameter
            // name, not the resolved channels.
            if (!patch.resolveParameter(fixture, entry.parameterName, &resolved)) {
                qCDebug(lcLight) << "[PaletteWindow] skip incompatible palette parameter"
                                 << "palette=" << paletteUuid << "fixture=" << fixture
                                 << "parameter=" << entry.parameterName;
                continue;
            }
            programmer.setParameterWithTiming(fixture, entry.parameterName, entry.normalizedValue, timing,
                                              QStringLiteral("Palette"));
            ++written;
        }
    }
    return written;
}

} // namespace Orvalis::Light
