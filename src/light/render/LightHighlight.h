#pragma once

#include <QString>
#include <QStringList>

namespace Orvalis::Light {

class DmxOutputOverride;
class LightPatch;

// What one highlight pass wrote.
struct LightHighlightResult
{
    // Coarse intensity channels written.
    int applied = 0;
    // True when a fixture definition gave the level (a channel's
    // "highlightValue"), not the default.
    bool definitionLevel = false;
};

// Lights the intensity channels of the given fixtures through the output
// overrides, in one batch under `source`: a channel's own highlight value
// (0..255) when its definition has one, else defaultLevel percent (clamped
// to 0..100). 16-bit channels get their fine byte too; a channel written
// once is not written again. Fixtures not in the patch, without a mode or
// outside the universe's 512 channels are skipped with a warning.
LightHighlightResult writeHighlight(const LightPatch &patch, const QStringList &fixtureUuids, int defaultLevel,
                                    DmxOutputOverride &store, const QString &source);

} // namespace Orvalis::Light
