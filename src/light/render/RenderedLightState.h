#pragma once

#include "light/render/RenderedLightValue.h"

#include <QList>
#include <QString>

namespace Orvalis::Light {

// An ordered list of rendered values. Lookups take the first value with the
// wanted merge key; values that are added go to the end.
struct RenderedLightState
{
    QList<RenderedLightValue> values;

    // finalValue of the first value with the merge key of the arguments;
    // -1.0 when there is none.
    double value(const QString &fixtureUuid, const QString &parameterName) const;

    // Puts a copy of the value, as a programmer override (finalValue clamped
    // to 0..1, tagged "ProgrammerOverride"/LTP), in place of the first value
    // with its merge key, or appends it. The DMX forms are taken as given.
    void applyProgrammerOverride(const RenderedLightValue &value);
    // The same where the caller knows the index of the value's key: -1
    // when absent (an append sets it).
    void applyProgrammerOverrideAt(const RenderedLightValue &value, qsizetype &position);

    // Removes every value whose clipId equals the id exactly.
    void removeClipValues(const QString &clipId);
};

} // namespace Orvalis::Light
