#pragma once

#include "light/LightPalette.h"

#include <QList>
#include <QSet>
#include <QString>
#include <Qt>

namespace Orvalis::Light {

class LightPatch;

// The palette window's selection: the selected uuids and the current one,
// which the Delete, Duplicate and Rename buttons act on.
struct PaletteSelection
{
    QSet<QString> selected;
    QString current;
};

// A click on a palette: Ctrl (with or without Shift) toggles it, Shift
// alone adds it, a plain click selects it alone. The current palette is the
// clicked one while anything stays selected, else none. A blank uuid
// changes nothing and gives false.
bool clickPalette(PaletteSelection &selection, const QString &uuid, Qt::KeyboardModifiers modifiers);

// The palettes whose lower-cased "name type" holds the trimmed, lower-cased
// search text, in their order; a blank search keeps every one.
QList<LightPalette> searchPalettes(const QList<LightPalette> &palettes, const QString &search);

// The uuids of the patched fixtures.
QSet<QString> patchedFixtureUuids(const LightPatch &patch);

// How many of the patched fixtures the palette holds an entry for, active
// or not.
int paletteUsageCount(const LightPalette &palette, const QSet<QString> &patchedFixtures);

} // namespace Orvalis::Light
