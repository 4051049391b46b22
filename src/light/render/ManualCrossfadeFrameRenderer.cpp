/*
 * Computes one frame of a manual crossfade from slider positions. The base values are merged
 * first, then each target is interpolated between its origin and target and merged on top under
 * the usual HTP and LTP rules. Along with the merged values, the plan reports the value changes
 * against the previous frame and the entries that have completed. Nothing is kept between calls,
 * so the caller supplies state and previous values each time.
 */
#include "light/render/ManualCrossfadeFrameRenderer.h"

#include "base/Logging.h"
#include "light/render/LightValueMerge.h"
#include "light/render/RenderedLightState.h"

#include <QDebug>

#include <cmath>

namespace Orvalis::Light {

namespace {

// The state numbers must agree with the cases in stateName.
constexpr int RunningUp = 1;
constexpr int ReturningToZero = 3;
constexpr double Epsilon = 0.0001;
// A slider counts as at its end slightly before 1.0, so rounding can't keep a fade from
// completing.
constexpr double EndPosition = 0.9999;

// 0..1; not-a-number counts as 0.
double clampUnit(double v)
{
    return v > 1.0 ? 1.0 : (v > 0.0 ? v : 0.0);
}

const char *stateName(int state)
{
    switch (state) {
    case 1:
        return "RunningUp";
    case 2:
        return "FinishedAtOne";
    case 3:
        return "ReturningToZero";
    default:
        return "ArmedAtZero";
    }
}

const char *boolText(bool b)
{
    return b ? "true" : "false";
}

qsizetype indexOfKey(const QList<RenderedLightValue> &values, const QString &key)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values.at(i).mergeKey() == key)
            return i;
    }
    return -1;
}

} // namespace

ManualRenderPlan renderManualFrame(const ManualRenderInput &input)
{
    ManualRenderPlan plan;
    const double s = clampUnit(input.slider);

    // On the way back the previous frame is repeated unchanged: no merge, no transitions and no
    // completed entries.
    if (input.state == ReturningToZero) {
        plan.values = input.previousValues;
        return plan;
    }

    // Merging the base values, rather than copying them, leaves one record per key, which the
    // lookup by key below relies on.
    RenderedLightState merged;
    for (const RenderedLightValue &v : input.baseValues)
        mergeValue(merged, v);

    qCDebug(lcCrossfadeRender).noquote() << "[ManualRenderer] frame" << "inSlider=" << input.inSlider
                                         << "outSlider=" << input.outSlider << "slider=" << s
                                         << "state=" << stateName(input.state)
                                         << "entryCount=" << input.targets.size();

    for (const ManualRenderTarget &t : input.targets) {
        const bool out = t.role == ManualRenderTarget::Out;
        // A separate slider is not clamped here but at the interpolation, so an outSlider of 1.2
        // still completes the entry and gives exactly its target.
        double b = s;
        if (input.separateSliders)
            b = out ? input.outSlider : input.inSlider;

        // Entries that are done, have no distance to cover or have no duration go straight to the
        // target and count as completed. Otherwise origin 0.2, target 0.8 and slider 0.5 give 0.6
        // * 0.5 + 0.2 = 0.5.
        double current = t.target;
        bool completed = true;
        if (!t.done && std::abs(t.origin - t.target) > Epsilon && t.duration > 0) {
            completed = b >= EndPosition;
            current = (t.target - t.origin) * clampUnit(b) + t.origin;
        }

        qCDebug(lcCrossfadeRender).noquote()
            << "[ManualRenderer] entry" << t.fixtureId << t.parameter << "role=" << (out ? "Out" : "In")
            << "entrySlider=" << b << "origin=" << t.origin << "target=" << t.target << "current=" << current
            << "completed=" << boolText(completed) << "duration=" << t.duration
            << "merge=" << (t.merge == 0 ? "HTP" : "LTP");

        // Tests the common slider, not the entry's own, so in this state its end finishes every
        // entry even with separate sliders.
        if (input.state == RunningUp && s >= EndPosition) {
            completed = true;
            current = t.target;
            plan.reachedEnd = true;
        }
        const double shown = clampUnit(current);

        // Searched anew for each target, as earlier ones may have appended records. Starting from
        // the held record keeps the fields not set below.
        const qsizetype held =
            indexOfKey(merged.values, RenderedLightValue::mergeKeyOf(t.fixtureId, t.parameter));
        RenderedLightValue value = held >= 0 ? merged.values.at(held) : RenderedLightValue();
        value.fixtureUuid = t.fixtureId;
        value.parameterName = t.parameter;
        value.parameterType = t.parameterType;
        value.requestedValue = shown;
        value.targetValue = shown;
        value.finalValue = shown;
        value.universe = t.universe;
        value.coarseChannel = t.coarseChannel;
        value.fineChannel = t.fineChannel;
        value.is16Bit = t.is16Bit;
        value.ltpOrder = t.playOrder;
        value.clipId = t.clipId;
        value.sourceType = t.sourceType;
        value.sourceId = t.sourceLabel;
        // The merge can still refuse the value: an HTP parameter held at 0.9 stays there when 0.5
        // is shown.
        mergeValue(merged, value);

        // A value of -1.0 means the previous frame lacks the key; the transition then starts and
        // ends at the shown value, so nothing jumps from a made-up start.
        const double previous = LightOutputSnapshot::value(input.previousValues, t.fixtureId, t.parameter);
        if (previous == -1.0)
            plan.transitions.append({t.fixtureId, t.parameter, shown, shown});
        else if (fuzzyDiffers(previous, shown, Epsilon))
            plan.transitions.append({t.fixtureId, t.parameter, previous, shown});

        // Entries that were already done are listed too, so the same entry can appear on
        // successive frames.
        if (completed)
            plan.completedEntries.append({t.clipId, t.fixtureId, t.parameter});
    }

    plan.values = std::move(merged.values);
    return plan;
}

} // namespace Orvalis::Light
