#pragma once

#include "light/programmer/LightPaletteEntry.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace Orvalis::Light {

class LightPalette;
class LightPatch;
class LightProgrammer;
struct PaletteTiming;

// The fixtures a palette is applied to: the selected uuids without empty
// ones and without repeats (the first stays), in selection order.
QStringList paletteTargets(const QStringList &selectedUuids);

// The values a palette applies: its active entries that its type accepts
// (on the entry's parameter type, else its canonical name), each under
// fixture uuid "::" lower-cased canonical name with the canonical name as
// its parameter name. A later entry with the same key replaces an earlier.
QMap<QString, LightPaletteEntry> paletteValues(const LightPalette &palette);

// Sets each value in the programmer, origin "Palette", for its own fixture
// when that is a target, or for every target when it names no fixture.
// Fixtures the patch cannot resolve the parameter on are skipped with a
// debug line. Returns the number of values written.
int writePaletteValues(const QString &paletteUuid, const QMap<QString, LightPaletteEntry> &values,
                       const QStringList &targets, LightPatch &patch, LightProgrammer &programmer,
                       const PaletteTiming &timing);

} // namespace Orvalis::Light
