/*
 * Looks up, overrides and removes entries in an ordered list where a merge key may occur more than
 * once. Both override paths build their entry with the same helper; one searches for the key, the
 * other relies on an index held by the caller.
 */
#include "light/render/RenderedLightState.h"

namespace Orvalis::Light {

double RenderedLightState::value(const QString &fixtureUuid, const QString &parameterName) const
{
    return LightOutputSnapshot::value(values, fixtureUuid, parameterName);
}

namespace {
RenderedLightValue programmerOverride(const RenderedLightValue &value)
{
    RenderedLightValue copy = value;
    // Not above 0 (NaN included) gives 0.
    copy.finalValue = copy.finalValue > 1.0 ? 1.0 : (copy.finalValue > 0.0 ? copy.finalValue : 0.0);
    copy.mergeMode = QStringLiteral("ProgrammerOverride");
    copy.htp = false;
    copy.ltp = true;
    copy.htpReplaced = false;
    return copy;
}
} // namespace

void RenderedLightState::applyProgrammerOverride(const RenderedLightValue &value)
{
    const QString key = value.mergeKey();
    RenderedLightValue copy = programmerOverride(value);
    // Only the first match is replaced; later duplicates stay, but lookups stop at the first.
    for (RenderedLightValue &existing : values) {
        if (existing.mergeKey() == key) {
            existing = std::move(copy);
            return;
        }
    }
    values.append(std::move(copy));
}

void RenderedLightState::applyProgrammerOverrideAt(const RenderedLightValue &value, qsizetype &position)
{
    // The index is used unchecked, so positions kept across removeClipValues must be worked out
    // again.
    if (position >= 0) {
        values[position] = programmerOverride(value);
        return;
    }
    position = values.size();
    values.append(programmerOverride(value));
}

void RenderedLightState::removeClipValues(const QString &clipId)
{
    values.removeIf([&clipId](const RenderedLightValue &v) { return v.clipId == clipId; });
}

} // namespace Orvalis::Light
