/*
 * Folds single light contributions into a list that holds one record per merge key. The entry
 * points clamp the final value, tell HTP from LTP by the parameter type, and then either append a
 * record or merge into the one already held. The sequence of calls sets the list positions and
 * settles ties.
 */
#include "light/render/LightValueMerge.h"

#include "base/Logging.h"
#include "light/render/RenderedLightState.h"

#include <QDebug>

namespace Orvalis::Light {

namespace {

// The merge lines are debug lines of "orvalis.light": the variable only
// matters when that output is on.
bool mergeLogging()
{
    // The category check comes first, so the environment is not looked up while debug output is
    // off.
    return lcLight().isDebugEnabled() && qEnvironmentVariableIsSet("ORVALIS_DEBUG_LIGHT_MERGE");
}

// Both comparisons are false for not-a-number, which therefore falls through to 0.0.
double clampUnit(double v)
{
    return v > 1.0 ? 1.0 : (v > 0.0 ? v : 0.0);
}

} // namespace

// Leaves numbers, fixture and channels alone; the caller sets finalValue and ltpOrder itself.
void takeOrigin(RenderedLightValue &into, const RenderedLightValue &from)
{
    into.sourceType = from.sourceType;
    into.sourceName = from.sourceName;
    into.sourceId = from.sourceId;
    into.sourceDetail = from.sourceDetail;
    into.trackId = from.trackId;
    into.trackName = from.trackName;
    into.trackIndex = from.trackIndex;
    into.clipId = from.clipId;
    into.clipName = from.clipName;
    into.cueId = from.cueId;
    into.cueName = from.cueName;
    into.paletteId = from.paletteId;
    into.paletteName = from.paletteName;
}

bool isHtpMergeType(const QString &parameterType)
{
    return parameterType.compare(QLatin1String("Intensity"), Qt::CaseInsensitive) == 0
        || parameterType.compare(QLatin1String("Dimmer"), Qt::CaseInsensitive) == 0
        || parameterType.compare(QLatin1String("Virtual Dimmer"), Qt::CaseInsensitive) == 0;
}

namespace {
// Merges copy (finalValue already clamped) into the element of its key.
void mergeInto(RenderedLightValue &element, RenderedLightValue &&copy, bool htp)
{
    if (htp) {
        element.mergeMode = QStringLiteral("HTP");
        const double contributed = copy.finalValue;
        // A held 0.4 met by 0.7 becomes 0.7 with the second source; a further 0.7 changes nothing.
        // Just the final value, order and origin move over, so requestedValue and targetValue stay
        // as the record had them.
        if (copy.finalValue > element.finalValue) {
            element.finalValue = copy.finalValue;
            element.ltpOrder = copy.ltpOrder;
            takeOrigin(element, copy);
            element.htp = true;
            element.ltp = false;
            element.htpReplaced = true;
        }
        if (mergeLogging())
            qCDebug(lcLight) << "[LIGHT MERGE]" << "fixture=" << copy.fixtureUuid << "parameter=" << copy.parameterName
                             << "mode=HTP" << "contrib=" << contributed << "keep=" << element.finalValue;
        return;
    }
    // With a held order of 5, a 3 is dropped, a 7 replaces the record, and another 5 replaces it
    // only when it comes from the same clip, so a clip can update its own value.
    if (element.ltpOrder > copy.ltpOrder || (element.ltpOrder == copy.ltpOrder && element.clipId != copy.clipId))
        return;
    copy.mergeMode = QStringLiteral("LTP");
    copy.htp = false;
    copy.ltp = true;
    copy.htpReplaced = false;
    // Unlike HTP, this replaces the whole record, channels included. The log below reads element
    // because copy has been moved from.
    element = std::move(copy);
    if (mergeLogging())
        qCDebug(lcLight) << "[LIGHT MERGE]" << "fixture=" << element.fixtureUuid << "parameter="
                         << element.parameterName << "mode=LTP" << "newValue=" << element.finalValue << "owner="
                         << element.clipId;
}

void appendNew(RenderedLightState &state, RenderedLightValue &&copy, bool htp)
{
    copy.mergeMode = htp ? QStringLiteral("HTP") : QStringLiteral("LTP");
    copy.htp = htp;
    copy.ltp = !htp;
    copy.htpReplaced = false;
    if (mergeLogging())
        qCDebug(lcLight) << "[LIGHT MERGE]" << "fixture=" << copy.fixtureUuid << "parameter=" << copy.parameterName
                         << "mode=" << copy.mergeMode << "firstValue=" << copy.finalValue << "owner=" << copy.clipId;
    state.values.append(std::move(copy));
}
} // namespace

// Does no search: a key already in the list would get a second record, which mergeValue never
// reaches because it stops at the first match.
void appendMergedValue(RenderedLightState &state, RenderedLightValue value)
{
    value.finalValue = clampUnit(value.finalValue);
    const bool htp = isHtpMergeType(value.parameterType);
    appendNew(state, std::move(value), htp);
}

void mergeValue(RenderedLightState &state, const RenderedLightValue &contribution)
{
    const QString key = contribution.mergeKey();
    RenderedLightValue copy = contribution;
    // Clamping must precede the comparison: 1.3 against a held 1.0 becomes a tie, and the first
    // source stays.
    copy.finalValue = clampUnit(copy.finalValue);
    const bool htp = isHtpMergeType(copy.parameterType);
    for (RenderedLightValue &element : state.values) {
        if (element.mergeKey() == key) {
            mergeInto(element, std::move(copy), htp);
            return;
        }
    }
    appendNew(state, std::move(copy), htp);
}

// Replaces the scan of mergeValue with a direct index. The key at that index is not checked, so a
// position kept by the caller goes stale once records are removed or reordered.
void mergeValueAt(RenderedLightState &state, RenderedLightValue contribution, qsizetype &position)
{
    contribution.finalValue = clampUnit(contribution.finalValue);
    const bool htp = isHtpMergeType(contribution.parameterType);
    if (position >= 0) {
        mergeInto(state.values[position], std::move(contribution), htp);
        return;
    }
    // Taken before the append: with 4 records held, the new one lands at index 4.
    position = state.values.size();
    appendNew(state, std::move(contribution), htp);
}

} // namespace Orvalis::Light
