/*
 * Resolves every cue to no rows and refuses every timing text, leaving both out pointers
 * unwritten.
 */
#include "light/LightCueRows.h"

#include "light/LightClipState.h"
#include "light/LightCue.h"

namespace Orvalis::Light {

QList<LightCueEntryRow> resolveLightCueRows(const LightCue &, const LightPatch *)
{
    return {};
}

bool parseTimingCell(const QString &, bool *, int *)
{
    return false;
}

} // namespace Orvalis::Light
