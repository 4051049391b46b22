#pragma once

#include "light/render/RenderedLightValue.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace Orvalis::Light {

// One fixture parameter moved by a manual crossfade.
struct ManualRenderTarget
{
    enum Role : int { In = 0, Out = 1 };

    QString clipId;
    QString clipName; // not read by the renderer
    QString fixtureId;
    QString parameter;
    QString parameterType;
    int role = In; // Out (1) follows the out slider; anything else is In
    int merge = 0; // 0 HTP, otherwise LTP; only logged
    double origin = 0.0; // value at slider 0
    double target = 0.0; // value at slider 1
    double current = 0.0;
    qint64 duration = 0; // ms; 0 or less: no fade
    qint64 playOrder = 0;
    bool completed = false;
    bool done = false; // reached before this frame
    int universe = 1;
    int coarseChannel = -1;
    int fineChannel = -1;
    bool is16Bit = false;
    QString sourceType;
    QString sourceLabel;
    // Not read by the renderer.
    qint64 startedAtMs = 0;
    qint64 delayMs = 0;
    double progress = 0.0;
};

// What one frame of a manual crossfade is computed from.
struct ManualRenderInput
{
    double slider = 0.0; // common position, clamped to 0..1
    double inSlider = 0.0;
    double outSlider = 0.0;
    bool separateSliders = false; // each target follows the slider of its role
    int state = 0; // LightRenderEngine::ManualCrossfadeState
    QList<ManualRenderTarget> targets;
    QList<RenderedLightValue> baseValues; // merged before the targets
    QList<RenderedLightValue> previousValues; // the output before this frame
};

// A change of one parameter against the previous output.
struct ManualRenderTransition
{
    QString fixtureId;
    QString parameter;
    double from = 0.0;
    double to = 0.0;
};

// A target completed in a frame.
struct ManualRenderEntry
{
    QString clipId;
    QString fixtureId;
    QString parameter;
};

struct ManualRenderPlan
{
    QList<RenderedLightValue> values;
    QList<ManualRenderTransition> transitions;
    QList<ManualRenderEntry> completedEntries;
    bool reachedEnd = false;
};

// Computes one frame: the base values merged with every target at its slider
// position, the transitions against the previous output and the targets the
// frame completes. Keeps no state; logs in "orv.crossfade.render".
ManualRenderPlan renderManualFrame(const ManualRenderInput &input);

} // namespace Orvalis::Light
