#pragma once

#include "light/programmer/LightPalette.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <Qt>

#include <vector>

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

// How many of the patched fixtures a palette holds an entry for, active or
// not. Built once per patch state, then asked palette by palette.
class PaletteUsageCounter
{
public:
    explicit PaletteUsageCounter(const LightPatch &patch);
    int count(const LightPalette &palette);

private:
    QHash<QString, int> m_fixtureIndex;
    std::vector<unsigned> m_countedIn;
    unsigned m_round = 0;
};

} // namespace Orvalis::Light
