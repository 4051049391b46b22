// The render engine's manual crossfade: the stroke's state machine, the
// classification of its clips and the manual fades that follow the faders.
#include "light/render/LightRenderEngine.h"

#include "base/Logging.h"
#include "light/model/ParameterType.h"
#include "light/render/LightRenderKeys.h"
#include "light/render/LightRenderPlans.h"

#include <QDebug>

#include <algorithm>
#include <limits>

namespace Orvalis::Light {

using namespace RenderKeys;

namespace {

constexpr double EndpointLevel = 0.9999;
// Differences up to this size get no fade, and an intensity at or below it counts as dark.
constexpr double FadeThreshold = 0.0001;

// Armed is the default branch, so an unknown number also reads as "ArmedAtZero" in the log.
const char *stateText(int state)
{
    switch (state) {
    case LightRenderEngine::RunningUp:
        return "RunningUp";
    case LightRenderEngine::FinishedAtOne:
        return "FinishedAtOne";
    case LightRenderEngine::ReturningToZero:
        return "ReturningToZero";
    default:
        return "ArmedAtZero";
    }
}

// Caps the upper end only: 3000000000 becomes 2147483647 instead of wrapping to a negative time.
int narrowToInt(qint64 v)
{
    return int(std::min<qint64>(v, std::numeric_limits<int>::max()));
}

} // namespace

// Moving the In fader alone can start a stroke but not end it, since the end is judged by the Out
// position.
void LightRenderEngine::setManualCrossfadeInPosition(double value)
{
    if (m_shutdown)
        return;
    const double x = clampUnit(value);
    m_position = m_inPosition = x;
    stepManualCrossfade(x);
}

void LightRenderEngine::setManualCrossfadeOutPosition(double value)
{
    if (m_shutdown)
        return;
    const double x = clampUnit(value);
    m_position = m_outPosition = x;
    stepManualCrossfade(x);
}

// Moves both faders together, so one call with 1.0 from the armed state starts and finishes a
// whole stroke.
void LightRenderEngine::setManualCrossfadePosition(double value)
{
    if (m_shutdown)
        return;
    const double x = clampUnit(value);
    m_position = m_inPosition = m_outPosition = x;
    stepManualCrossfade(x);
}

// Read by startStroke to decide which playing clips go out, so it has to be set before the fader
// leaves zero.
void LightRenderEngine::setManualTarget(const ManualCrossfadeTarget &target)
{
    if (!m_shutdown)
        m_manualTarget = target;
}

// Returns to the armed state and sets a flag that makes stepManualCrossfade refuse to start a
// stroke however far the fader moves.
void LightRenderEngine::cancelManualLaunch()
{
    if (m_shutdown)
        return;
    m_launchCancelled = true;
    m_crossfadeMode = AutoMode;
    m_crossfadeState = ArmedAtZero;
    m_lastProgress = 0.0;
    qInfo() << "[ManualCrossfade] cancelled launch — destination row empty, staying ArmedAtZero";
}

// Moves the stroke through its states. Leaving zero starts it, the Out fader reaching the top
// finishes it, Out dropping below the top begins the return, and zero arms it again. For both
// faders at 0.3, 1.0, 0.6 and 0.0 the states after each step are RunningUp, FinishedAtOne,
// ReturningToZero and ArmedAtZero. A jump from 1.0 straight to 0.0 passes through the return and
// the reset in one call.
void LightRenderEngine::stepManualCrossfade(double x)
{
    if (m_crossfadeState == RunningUp && x > 0.9 && m_lastProgress < 0.1)
        qCritical() << "[ManualCrossfade] BUG inverted progress" << "raw=" << x << "lastProgress=" << m_lastProgress;
    else if (m_crossfadeState == FinishedAtOne && m_outPosition < EndpointLevel)
        m_crossfadeState = ReturningToZero;

    // A copy: a track may go while it is called.
    const QList<HeldTrack> tracks = m_lightTracks;
    for (const HeldTrack &held : tracks) {
        if (LightTrackSource *track = held.live())
            track->crossfadeIn(m_inPosition);
        // The track is looked up again because the call above may have destroyed it.
        if (LightTrackSource *track = held.live())
            track->crossfadeOut(m_outPosition);
    }

    if (m_crossfadeState == ArmedAtZero && x > 0.0) {
        // The mark is only taken back by resetStroke, so each trip up from zero launches once.
        if (m_strokeStarted) {
            qCritical() << "[ManualCrossfade] BLOCKED duplicate GO on same stroke";
            return;
        }
        if (m_launchCancelled) {
            qInfo() << "[ManualCrossfade] launch cancelled, staying ArmedAtZero";
            return;
        }
        startStroke(x);
    }
    // A separate test rather than an else, so that a stroke started just above can also finish in
    // this step when the fader jumps to the top.
    if (m_crossfadeState == RunningUp) {
        if (m_launchCancelled) {
            qCritical() << "[ManualCrossfade] BUG RunningUp state with cancelled flag set" << "progress=" << x;
            m_crossfadeState = ArmedAtZero;
            m_manualFades.clear();
            m_outgoingClipIds.clear();
            m_manualRegisteredClipIds.clear();
            return;
        }
        m_lastProgress = x;
        // Only the Out fader ends the stroke. With In at 1.0 and Out at 0.5 it keeps running.
        if (m_outPosition >= EndpointLevel)
            finishStroke();
    } else if (m_crossfadeState == ReturningToZero && x <= 0.0) {
        resetStroke();
    }

    if (lcCrossfadeManual().isDebugEnabled() && qEnvironmentVariableIsSet("ORVALIS_DEBUG_MANUAL_CROSSFADE"))
        qCDebug(lcCrossfadeManual) << "[ManualCrossfadeEngine] slider=" << x << "state=" << stateText(m_crossfadeState)
                                   << "mode=" << (m_crossfadeMode == ManualMode ? "Manual" : "Auto");
    // The calls to tracks and signal receivers during this step may have shut the engine down, so
    // the flag is tested again.
    if (!m_shutdown)
        requestRender();
}

// Builds a fade without a start time, since the faders and not the clock move it. Both start and
// current value are the given start, so nothing jumps when it is stored.
LightAutoFade LightRenderEngine::makeManualFade(const LightClipState &state, const QString &cueKey,
                                                const QString &fixtureId, const QString &parameter, double start,
                                                double target, bool fadeIn) const
{
    LightAutoFade fade;
    fade.fixtureId = fixtureId;
    fade.parameter = parameter;
    fade.clipId = state.clipId;
    fade.startValue = fade.currentValue = start;
    fade.targetValue = target;
    const QHash<QString, bool> &custom = fadeIn ? state.hasCustomFadeIn : state.hasCustomFadeOut;
    // A cue's own time goes before the clip's: with 2000 ms on the clip and 500 ms set for this
    // key, 500 is passed on to be resolved. The flag decides, so a custom time of 0 is respected
    // too.
    const double raw = cueTimingFlag(custom, cueKey)
        ? double(cueTimingValue(fadeIn ? state.fadeInByKey : state.fadeOutByKey, cueKey))
        : (fadeIn ? state.fadeInMs : state.fadeOutMs);
    fade.durationMs = resolveManualFadeTime(raw, state.clipId, fixtureId, parameter, fadeIn ? "in" : "out");
    fade.delayMs = cueDelayMs(state, cueKey, fadeIn);
    // Only the fields of the fade's own direction are filled in. The other pair keeps its
    // defaults.
    if (fadeIn) {
        fade.fadeInMs = narrowToInt(fade.durationMs);
        fade.delayInMs = narrowToInt(fade.delayMs);
    } else {
        fade.fadeOutMs = narrowToInt(fade.durationMs);
        fade.delayOutMs = narrowToInt(fade.delayMs);
    }
    fade.progress = fade.appliedProgress = 0.0;
    fade.takeoverProgress = 0.0;
    fade.curve = 0;
    return fade;
}

// Launches the stroke in three steps: sort the clips into outgoing and incoming, take away their
// auto fades, then build manual fades from the values last rendered to their targets. Clips in
// neither set keep playing as they are.
void LightRenderEngine::startStroke(double x)
{
    const QList<HeldTrack> tracks = m_lightTracks;
    for (const HeldTrack &held : tracks) {
        if (LightTrackSource *track = held.live())
            track->freezeForCrossfade();
    }
    m_strokeStarted = true;
    m_crossfadeMode = ManualMode;
    m_crossfadeState = RunningUp;

    // A copy, because the member is emptied below while this set is still needed.
    QSet<QString> incoming = m_manualRegisteredClipIds;
    QSet<QString> outgoing;
    for (const LightClipState &state : std::as_const(m_clipStates)) {
        if (!state.isPlaying || state.paused || incoming.contains(state.clipId))
            continue;
        if (!m_manualTarget.cells)
            continue;
        // The first cell for the clip's track decides. Playing a new clip or stopping the track
        // sends the present clip out; with another action, or no cell at all, it stays
        // unclassified.
        for (const ManualCellTarget &cell : *m_manualTarget.cells) {
            if (cell.track != state.trackIndex)
                continue;
            if (cell.action == ManualCellAction::PlayNewClip || cell.action == ManualCellAction::StopTrack)
                outgoing.insert(state.clipId);
            break;
        }
    }
    m_manualRegisteredClipIds.clear();
    // A track marked for cleanup overrides the sorting above: its playing clips go out even if
    // they were registered as incoming, so no clip ends up in both sets.
    if (!m_tracksToRelease.isEmpty()) {
        for (const LightClipState &state : std::as_const(m_clipStates)) {
            if (!state.isPlaying || state.paused || !m_tracksToRelease.contains(state.trackIndex))
                continue;
            outgoing.insert(state.clipId);
            if (incoming.remove(state.clipId))
                qInfo() << "[ManualStopClassify] force outgoing for stop-track clip" << "clip=" << state.clipId
                        << "track=" << state.trackIndex;
        }
    }
    m_outgoingClipIds = outgoing;

    // Auto fades of both sets go, otherwise they would move the same values as the manual fades.
    // Fades of other clips run on.
    m_autoFades.removeIf([&](const LightAutoFade &f) { return outgoing.contains(f.clipId) || incoming.contains(f.clipId); });
    qCDebug(lcLight) << "[ManualStroke] playedLightClips outgoing=" << QStringList(outgoing.cbegin(), outgoing.cend())
                     << "incoming=" << QStringList(incoming.cbegin(), incoming.cend())
                     << "stopTracks=" << m_tracksToRelease << "autoFadesRemaining=" << m_autoFades.size();

    // The last render's final values, by merge key.
    QHash<QString, double> rendered;
    rendered.reserve(m_finalState.values.size());
    for (const RenderedLightValue &v : std::as_const(m_finalState.values))
        rendered.insert(v.mergeKey(), v.finalValue);
    // A value that was not rendered gives -1. It fails the intensity test below, and elsewhere
    // clamping turns it into a start of 0.
    auto renderedValue = [&rendered](const QString &fixture, const QString &parameter) {
        return rendered.value(RenderedLightValue::mergeKeyOf(fixture, parameter), -1.0);
    };
    // Keeps the fade under its clip and cue key and, if the clip has a track, registers a matching
    // transition there. That transition has start time 0 and is marked as slider driven, because
    // its progress does not come from the clock.
    auto store = [this](const LightClipState &state, const QString &cueKey, const LightAutoFade &fade) {
        m_manualFades.insert(fadeKey(state.clipId, cueKey), fade);
        if (state.trackIndex < 0)
            return;
        LtpTransition t;
        t.trackIndex = state.trackIndex;
        t.fixtureId = fade.fixtureId;
        t.parameter = fade.parameter;
        t.startValue = fade.startValue;
        t.targetValue = fade.targetValue;
        t.durationMs = narrowToInt(fade.durationMs);
        t.delayMs = narrowToInt(fade.delayMs);
        t.startTimeMs = 0;
        t.sliderDriven = 1;
        registerLtpTransition(t);
    };

    for (const QString &clipId : std::as_const(outgoing)) {
        const auto state = m_clipStates.constFind(clipId);
        if (state == m_clipStates.constEnd())
            continue;
        for (auto it = state->cueValues.constBegin(); it != state->cueValues.constEnd(); ++it) {
            QString fixture;
            QString parameter;
            if (!splitCueKey(it.key(), &fixture, &parameter, CueKeySeparators::Any))
                continue;
            const double r = renderedValue(fixture, parameter);
            double start = 0.0;
            double target = 0.0;
            // An outgoing intensity fades to 0 and is skipped when already dark. Written as a
            // negated comparison, the test also skips a value that is not a number.
            if (isIntensityRelatedParameterName(parameter)) {
                if (!(r > FadeThreshold))
                    continue;
                start = std::min(r, 1.0);
            } else {
                // Other parameters do not go to zero but to the value found for them beneath this
                // clip. Rendered at 0.8 with 0.3 beneath, the fade runs from 0.8 to 0.3; with 0.8
                // beneath there is nothing to fade.
                start = clampUnit(r);
                target = clampUnit(underlyingValue(fixture, parameter, clipId));
                if (!(std::abs(start - target) > FadeThreshold))
                    continue;
            }
            store(*state, it.key(), makeManualFade(*state, it.key(), fixture, parameter, start, target, false));
        }
    }
    // Used both to build the incoming fades and to check them afterwards, so both apply the same
    // test. A cue value of 0.75 that was not rendered fades from 0 to 0.75, while a cue value of 0
    // in the same place needs no fade.
    auto incomingKeys = [this, &renderedValue](const LightClipState &state, const auto &each) {
        for (auto it = state.cueValues.constBegin(); it != state.cueValues.constEnd(); ++it) {
            QString fixture;
            QString parameter;
            if (!splitCueKey(it.key(), &fixture, &parameter, CueKeySeparators::Any))
                continue;
            const double start = clampUnit(renderedValue(fixture, parameter));
            const double target = clampUnit(it.value());
            if (std::abs(start - target) > FadeThreshold)
                each(it.key(), fixture, parameter, start, target);
        }
    };
    for (const QString &clipId : std::as_const(incoming)) {
        const auto state = m_clipStates.constFind(clipId);
        if (state == m_clipStates.constEnd())
            continue;
        incomingKeys(*state, [&](const QString &key, const QString &fixture, const QString &parameter, double start,
                                 double target) {
            store(*state, key, makeManualFade(*state, key, fixture, parameter, start, target, true));
        });
    }
    const QStringList incomingList(incoming.cbegin(), incoming.cend());
    qCDebug(lcLight) << "[ManualCrossfadePlay] manual stroke started" << "slider=" << x
                     << "outgoing=" << outgoing.size() << "incoming=" << incoming.size()
                     << "totalManual=" << m_manualFades.size();

    // Everything after this only logs. It runs when clips come in but no manual fade was built, to
    // tell a stage already at its targets from a mistake.
    if (incoming.isEmpty() || !m_manualFades.isEmpty())
        return;
    bool invalidTrack = false;
    bool differs = false;
    for (const QString &clipId : std::as_const(incoming)) {
        const auto state = m_clipStates.constFind(clipId);
        if (state == m_clipStates.constEnd())
            continue;
        if (state->trackIndex < 0) {
            invalidTrack = true;
            qCritical() << "[ManualCrossfade] cannot evaluate allAtTarget with invalid trackIndex" << "clip=" << clipId
                        << "trackIndex=" << state->trackIndex;
        }
        incomingKeys(*state, [&](const QString &, const QString &fixture, const QString &parameter, double start,
                                 double target) {
            differs = true;
            qCritical() << "[ManualCrossfade] BUG incoming clip value differs but no fade" << "clip=" << clipId
                        << "fixture=" << fixture << "param=" << parameter << "rendered=" << start
                        << "target=" << target;
        });
    }
    if (invalidTrack || differs)
        qCritical() << "[ManualCrossfade] BUG incoming light clips but no manual fade states" << "incoming="
                    << incomingList << "manualFadeCount=" << m_manualFades.size()
                    << "hasInvalidTrackIndex=" << invalidTrack;
    else
        qInfo() << "[ManualCrossfade] all incoming values already at target, no fades needed"
                << "incoming=" << incomingList;
}

// Ends the stroke with the Out fader at the top. Track memory gets the outgoing targets first,
// then the clips are released, finished fades are removed and marked tracks released. Releasing
// first would delete the manual fades that the targets are read from.
void LightRenderEngine::finishStroke()
{
    // A copy, because each release below removes its id from the member set.
    const QSet<QString> outgoing = m_outgoingClipIds;
    ++m_plans->ltpVersion;
    // At the endpoint the outgoing fades have arrived: the tracks remember
    // their targets, not the values of the last render.
    for (const QString &id : outgoing) {
        const auto state = m_clipStates.constFind(id);
        const auto track = state != m_clipStates.constEnd() && state->trackIndex >= 0
            ? m_plans->trackLtp.find(state->trackIndex)
            : m_plans->trackLtp.end();
        if (track == m_plans->trackLtp.end())
            continue;
        // The targets by fixture and parameter. If the last render left a fade at 0.31 on its way
        // to 0.3, the track remembers 0.3.
        QHash<CueKey, double> landed;
        for (const LightAutoFade &fade : std::as_const(m_manualFades)) {
            if (fade.clipId == id)
                landed.insert(CueKey(fade.fixtureId, fade.parameter), fade.targetValue);
        }
        for (TrackLtpValue &value : track->items) {
            // Values now owned by another clip are left untouched.
            const auto found = value.ownerClipId == id
                ? landed.constFind(CueKey(value.fixtureId, value.parameter))
                : landed.constEnd();
            if (found != landed.constEnd())
                value.currentValue = *found;
        }
    }
    for (const QString &id : outgoing) {
        qCDebug(lcCrossfadeManual) << "[ManualStop] finalizing clip=" << id << "fadeOutSlider=" << m_outPosition;
        releaseLightClipSourceCompletely(id);
    }
    int outgoingCleaned = 0;
    int completedCleaned = 0;
    // The release above removed fades by key prefix; this pass goes by the clip id stored in the
    // fade and catches what remains.
    for (auto it = m_manualFades.begin(); it != m_manualFades.end();) {
        if (outgoing.contains(it->clipId)) {
            qCDebug(lcCrossfadeManual) << "[ManualStop] removing unstaged outgoing fade" << it.key();
            it = m_manualFades.erase(it);
            ++outgoingCleaned;
        } else {
            ++it;
        }
    }
    // With the In fader at the top too, the incoming fades have arrived:
    // after the stroke the stage and the tracks hold their targets, not the
    // values of the last step below the top.
    if (m_inPosition >= EndpointLevel) {
        for (LightAutoFade &fade : m_manualFades) {
            fade.currentValue = fade.targetValue;
            fade.progress = fade.appliedProgress = 1.0;
            fade.done = fade.settled = true;
        }
    }
    for (auto it = m_manualFades.begin(); it != m_manualFades.end();) {
        if (it->done) {
            qCDebug(lcCrossfadeManual) << "[ManualStop] removing completed incoming fade" << it.key();
            it = m_manualFades.erase(it);
            ++completedCleaned;
        } else {
            ++it;
        }
    }
    qCDebug(lcLight) << "[ManualStop] endpoint cleanup complete" << "outgoingClips=" << outgoing.size()
                     << "outgoingFadesCleaned=" << outgoingCleaned << "completedIncomingCleaned=" << completedCleaned
                     << "manualFadesRemaining=" << m_manualFades.size();
    // A copy again, because releaseTrack signals and renders, and a receiver may mark another
    // track meanwhile. Such a late mark is dropped by the clear after the loop.
    const QSet<int> tracks = m_tracksToRelease;
    for (int index : tracks) {
        qCDebug(lcLight) << "[StopClip] endpoint track release track=" << index;
        releaseTrack(index);
    }
    m_tracksToRelease.clear();
    m_crossfadeMode = AutoMode;
    // The stroke mark stays set, so pulling the fader back a little and pushing it up again does
    // not launch a second stroke.
    m_crossfadeState = FinishedAtOne;
    m_lastProgress = 1.0;
    m_outgoingClipIds.clear();
    m_manualRegisteredClipIds.clear();
}

// Arms the engine for the next stroke once a fader is back at zero, and drops fades that are still
// unfinished. Clip registrations and track marks are cleared too, so those meant for the next
// stroke count only when made after this.
void LightRenderEngine::resetStroke()
{
    m_manualFades.clear();
    m_tracksToRelease.clear();
    m_outgoingClipIds.clear();
    m_manualRegisteredClipIds.clear();
    m_crossfadeMode = AutoMode;
    m_crossfadeState = ArmedAtZero;
    m_lastProgress = 0.0;
    m_strokeStarted = false;
}

} // namespace Orvalis::Light
