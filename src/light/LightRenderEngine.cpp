/*
 * Turns playing clips, track values and the programmer into DMX universes and frames. Input
 * changes either render at once or arm one single-shot timer, so a burst of requests ends in one
 * render. A render merges clip values, then track values, then the programmer unless it is blind;
 * buildOutput scales the result, applies blackout or overrides and swaps in the new universes.
 * Merge slots tie each value to plans cached in m_plans, which a patch change drops. Once shutdown
 * has run, render does nothing.
 */
#include "light/LightRenderEngine.h"

#include "core/Logging.h"
#include "light/DmxInterfaceManager.h"
#include "light/DmxOutputOverride.h"
#include "light/DmxValueMapper.h"
#include "light/FixtureInstance.h"
#include "light/FixtureMode.h"
#include "light/LightClock.h"
#include "light/LightPaletteManager.h"
#include "light/LightPatch.h"
#include "light/LightProgrammer.h"
#include "light/LightRenderKeys.h"
#include "light/LightRenderPlans.h"
#include "light/LightTrack.h"
#include "light/LightValueMerge.h"
#include "light/LogThrottle.h"
#include "light/ParameterType.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orvalis::Light {

using namespace RenderKeys;

namespace {

// Delay before a requested render, in milliseconds. Requests that arrive meanwhile share that
// render, so the timer alone gives at most about 62 renders a second (1000 / 16).
constexpr int RenderIntervalMs = 16;

// Only presence counts: a variable set to 0 or to nothing still switches its log on.
bool envSet(const char *name)
{
    return qEnvironmentVariableIsSet(name);
}

} // namespace

// Scans in list order and returns the first match. Names are compared through the merge key, the
// same one the values carry, and -1.0 means not found, which keeps it apart from a real level of
// 0.0.
double LightOutputSnapshot::value(const QList<RenderedLightValue> &values, const QString &fixtureId,
                                  const QString &parameter)
{
    const QString wanted = RenderedLightValue::mergeKeyOf(fixtureId, parameter);
    for (const RenderedLightValue &v : values) {
        if (v.mergeKey() == wanted)
            return v.finalValue;
    }
    return -1.0;
}

// The timer is single-shot, so the engine does not run on its own: each timed render has to be
// requested again.
LightRenderEngine::LightRenderEngine(QObject *parent)
    : QObject(parent), m_clock(LightClock::system()), m_plans(std::make_unique<RenderPlans>())
{
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // Qt's default coarse timers may be off by some percent; the precise type aims at millisecond
    // accuracy.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(RenderIntervalMs);
    connect(timer, &QTimer::timeout, this, &LightRenderEngine::render);
    m_renderTimer = timer;
}

LightRenderEngine::~LightRenderEngine()
{
    // Unregisters only itself. Without the test, destroying a second engine would remove the
    // registration of the one still in use.
    if (TrackLightEngine::instance() == this)
        TrackLightEngine::setInstance(nullptr);
}

// The static initialiser runs once, even with concurrent first calls, and registers the engine as
// the track engine in the same step. The object is not deleted here, so the pointer stays usable
// until the process ends.
LightRenderEngine *LightRenderEngine::instance()
{
    static LightRenderEngine *const engine = [] {
        auto *created = new LightRenderEngine;
        TrackLightEngine::setInstance(created);
        return created;
    }();
    return engine;
}

void LightRenderEngine::setClock(LightClock *clock)
{
    // Null puts the system clock back, so m_clock can be used without a null test.
    m_clock = clock ? clock : LightClock::system();
}

// ---- Readers ---------------------------------------------------------------

LightProgrammer *LightRenderEngine::programmer() const
{
    return m_programmer;
}

LightPatch *LightRenderEngine::patch() const
{
    return m_patch;
}

LightPaletteManager *LightRenderEngine::paletteManager() const
{
    return m_paletteManager;
}

::DmxInterfaceManager *LightRenderEngine::dmxInterfaceManager() const
{
    return m_dmxInterfaceManager;
}

DmxOutputOverride *LightRenderEngine::outputOverride() const
{
    return m_outputOverride;
}

// Returns a copy, so a caller cannot alter the stored output. Numbers outside 1 to 32768 are moved
// to the nearest end with a warning: 0 reads universe 1 and 40000 reads 32768. A universe that was
// not rendered gives a new object, which is not stored.
DmxUniverse LightRenderEngine::universe(int universe) const
{
    int number = universe;
    if (number < 1 || number > 32768) {
        number = number < 1 ? 1 : 32768;
        qWarning() << "[LightRenderEngine] invalid universe" << universe << "- using" << number;
    }
    const auto found = m_universes.constFind(number);
    if (found != m_universes.constEnd())
        return *found;
    return DmxUniverse(number, __FILE__, __LINE__, Q_FUNC_INFO);
}

// Clamps like universe() but without a warning. A universe with no stored frame gets one with
// sequence 0.
DmxFrame LightRenderEngine::frame(int universe) const
{
    const int number = std::clamp(universe, 1, 32768);
    const auto found = m_frames.constFind(number);
    if (found != m_frames.constEnd())
        return *found;
    return DmxFrame(DmxUniverse(number, __FILE__, __LINE__, Q_FUNC_INFO), 0);
}

// ---- Setters ---------------------------------------------------------------

void LightRenderEngine::setPatch(LightPatch *patch)
{
    if (m_shutdown)
        return;
    // The old patch is disconnected first; otherwise its later edits would still drop the plans
    // made for the new one.
    if (m_patch != patch) {
        if (m_patch)
            disconnect(m_patch, &LightPatch::patchChanged, this, &LightRenderEngine::forgetPlans);
        m_patch = patch;
        if (patch)
            connect(patch, &LightPatch::patchChanged, this, &LightRenderEngine::forgetPlans, Qt::UniqueConnection);
    }
    // Runs even when the same patch is passed again, so that call is a way to rebuild the plans
    // and the output.
    forgetPlans();
    render();
}

void LightRenderEngine::setProgrammer(LightProgrammer *programmer)
{
    if (m_shutdown || m_programmer == programmer)
        return;
    m_programmer = programmer;
    qCDebug(lcLight) << "[PTR] RenderEngine programmer =" << static_cast<void *>(programmer);
    if (programmer) {
        // Programmer edits go through onInputChanged and the timer, so many quick edits share one
        // render, while setting the programmer itself renders at once.
        connect(programmer, &LightProgrammer::programmerChanged, this, &LightRenderEngine::onInputChanged,
                Qt::UniqueConnection);
        connect(programmer, &LightProgrammer::blindModeChanged, this, &LightRenderEngine::onInputChanged,
                Qt::UniqueConnection);
    }
    render();
}

void LightRenderEngine::setOutputOverride(DmxOutputOverride *outputOverride)
{
    if (m_shutdown || m_outputOverride == outputOverride)
        return;
    m_outputOverride = outputOverride;
    qCDebug(lcLight) << "[LightRenderEngine] dmxOutputOverride set" << static_cast<void *>(outputOverride);
    if (outputOverride)
        connect(outputOverride, &DmxOutputOverride::overrideChanged, this, &LightRenderEngine::onInputChanged,
                Qt::UniqueConnection);
    render();
}

void LightRenderEngine::setPaletteManager(LightPaletteManager *manager)
{
    m_paletteManager = manager;
}

// Only stores the pointer. It takes effect at the next render, when buildOutput asks for the
// routed universes.
void LightRenderEngine::setDmxInterfaceManager(::DmxInterfaceManager *manager)
{
    m_dmxInterfaceManager = manager;
}

// Replaces the list instead of adding to it, and renders even when the new list is empty, so the
// output follows the removal.
void LightRenderEngine::setLightTracks(const QList<LightTrack *> &tracks)
{
    if (m_shutdown)
        return;
    m_lightTracks.clear();
    for (LightTrack *track : tracks)
        setLightTrack(track);
    render();
}

// Leaves m_grandMaster alone: buildOutput uses level 0 while blackout is on, so switching it off
// brings the former level back.
void LightRenderEngine::setBlackout(bool on)
{
    if (m_shutdown || on == m_blackout)
        return;
    m_blackout = on;
    qCDebug(lcLight) << "LightRenderEngine blackout" << (on ? "true" : "false");
    render();
}

void LightRenderEngine::setGrandMaster(double value)
{
    if (m_shutdown)
        return;
    const double clamped = clampUnit(value);
    // Relative comparison, so 0 equals only 0.
    if (std::abs(m_grandMaster - clamped) * 1e12 <= std::min(std::abs(m_grandMaster), std::abs(clamped)))
        return;
    m_grandMaster = clamped;
    qCDebug(lcLight) << "LightRenderEngine grand master" << clamped;
    render();
}

// Writes to each clip state the track has at this moment; the level is not kept for states added
// later. There is one signal per matching clip but a single render after the loop, so all of them
// change in the same output.
void LightRenderEngine::setTrackMaster(int trackIndex, double level)
{
    if (m_shutdown)
        return;
    const double clamped = clampUnit(level);
    for (auto it = m_clipStates.begin(); it != m_clipStates.end(); ++it) {
        if (it->trackIndex != trackIndex)
            continue;
        it->trackMaster = clamped;
        emit clipStateChanged(LightClipState(*it));
    }
    render();
}

// Works like setTrackMaster: each clip of the track is flagged and announced, then one render
// shows them together.
void LightRenderEngine::setTrackPaused(int trackIndex, bool paused)
{
    if (m_shutdown)
        return;
    for (auto it = m_clipStates.begin(); it != m_clipStates.end(); ++it) {
        if (it->trackIndex != trackIndex)
            continue;
        it->paused = paused;
        emit clipStateChanged(LightClipState(*it));
    }
    render();
}

void LightRenderEngine::setManualCrossfadeEnabled(bool enabled)
{
    setCrossfadeMode(enabled ? ManualMode : AutoMode);
}

// Goes through the timer, unlike the blackout and master setters, and an unchanged mode asks for
// nothing.
void LightRenderEngine::setCrossfadeMode(int mode)
{
    if (m_shutdown || m_crossfadeMode == mode)
        return;
    m_crossfadeMode = mode;
    requestRender();
}

void LightRenderEngine::clearLaunchCancelled()
{
    if (!m_shutdown)
        m_launchCancelled = false;
}

// Resets only the stroke's state and progress. The mode, the positions and the manual fades stay
// as they are.
void LightRenderEngine::resetManualCrossfade()
{
    if (m_shutdown)
        return;
    m_crossfadeState = ArmedAtZero;
    m_lastProgress = 0.0;
    m_strokeStarted = false;
}

void LightRenderEngine::prepareGo()
{
}

// Writes the crossfade fields directly, with no checks, signals or render, so a test has to start
// the render itself.
void LightRenderEngine::setManualStrokeForTesting(bool runningUp, double inPosition, double outPosition,
                                                  const QHash<QString, LightAutoFade> &manualFades,
                                                  const QSet<QString> &outgoingClipIds)
{
    m_crossfadeMode = runningUp ? ManualMode : AutoMode;
    m_crossfadeState = runningUp ? RunningUp : ArmedAtZero;
    m_strokeStarted = runningUp;
    m_inPosition = inPosition;
    m_outPosition = outPosition;
    m_position = inPosition;
    m_manualFades = manualFades;
    m_outgoingClipIds = outgoingClipIds;
}

// Counts all the given playback values as playback and marks none as replaced, as if the
// programmer had added nothing.
void LightRenderEngine::setLastRenderForTesting(const QList<RenderedLightValue> &playback,
                                                const QList<RenderedLightValue> &final)
{
    m_playbackBase.values = playback;
    m_playbackCount = playback.size();
    m_playbackReplaced.clear();
    m_finalState.values = final;
}

// ---- Scheduling ------------------------------------------------------------

void LightRenderEngine::requestRender()
{
    if (!m_renderTimer)
        return;
    // Inside the go window the render should come on the next pass of the event loop. A timer
    // waiting with the normal delay is restarted at 0, while one already at 0 is left alone.
    if (isInGoWindow()) {
        if (!m_renderTimer->isActive() || m_renderTimer->interval() != 0)
            m_renderTimer->start(0);
        return;
    }
    // A running timer is not restarted, or steady requests would push the render back for ever.
    // Requests at 0, 5 and 10 ms share the render at about 16 ms. Passing the interval also undoes
    // a 0 left by the go window.
    if (!m_renderTimer->isActive())
        m_renderTimer->start(RenderIntervalMs);
}

// The end is exclusive and 0 means no window. After renderForGo(100) at clock time 5000, 5099 is
// inside and 5100 is not.
bool LightRenderEngine::isInGoWindow() const
{
    return m_goWindowEndMs > 0 && m_clock->nowMs() < m_goWindowEndMs;
}

// Opens the window before rendering, so a request made by a slot during that render already gets
// the zero delay. A negative length counts as 0: one render and no window.
void LightRenderEngine::renderForGo(int ms)
{
    if (m_shutdown)
        return;
    m_goWindowEndMs = m_clock->nowMs() + std::max(ms, 0);
    renderNow();
}

bool LightRenderEngine::isRenderPending() const
{
    return m_renderTimer && m_renderTimer->isActive();
}

void LightRenderEngine::scheduleRender()
{
    if (!m_shutdown)
        requestRender();
}

void LightRenderEngine::onInputChanged()
{
    if (!m_shutdown)
        requestRender();
}

// Renders before it returns, so a caller can read the new universes straight away, unless the
// engine has been shut down.
void LightRenderEngine::renderNow()
{
    if (m_shutdown)
        return;
    if (m_renderTimer)
        m_renderTimer->stop();
    render();
}

// ---- Lifecycle -------------------------------------------------------------

void LightRenderEngine::clearLightData()
{
    // Empties playback state and output but keeps the patch, programmer, tracks, blackout and
    // grand master. No render follows, so universes and frames stay empty until the next one,
    // which then reports each universe it builds as changed.
    if (m_shutdown)
        return;
    m_autoFades.clear();
    // autoFadeOf keeps pointers into m_autoFades, so a change to that table has to be announced
    // before anyone uses them again.
    autoFadesMoved();
    m_manualFades.clear();
    m_outgoingClipIds.clear();
    m_manualRegisteredClipIds.clear();
    m_tracksToRelease.clear();
    m_trackLtp.clear();
    m_transitions.clear();
    m_plans->clipPlans.clear();
    m_strokeStarted = false;
    m_launchCancelled = false;
    m_crossfadeMode = AutoMode;
    m_crossfadeState = ArmedAtZero;
    m_lastProgress = 0.0;
    m_inPosition = 0.0;
    m_outPosition = 0.0;
    // Clip states are released in place, not removed, so their entries remain in the table.
    for (auto it = m_clipStates.begin(); it != m_clipStates.end(); ++it)
        releaseState(*it);
    m_finalState.values.clear();
    m_playbackBase.values.clear();
    m_playbackCount = 0;
    m_playbackReplaced.clear();
    m_universes.clear();
    m_frames.clear();
    emit outputChanged();
}

// Nothing here clears m_shutdown again, so this is final. Universes and frames are kept, and the
// readers still return the last output.
void LightRenderEngine::shutdown()
{
    if (m_shutdown)
        return;
    // Set before the disconnects, so a slot that still runs meanwhile finds the engine closed and
    // does not render.
    m_shutdown = true;
    if (m_renderTimer)
        m_renderTimer->stop();
    // The list holds QPointers, which turn null when a track is destroyed, hence the test before
    // disconnecting.
    for (const QPointer<QObject> &track : std::as_const(m_lightTracks)) {
        if (track)
            disconnect(track, nullptr, this, nullptr);
    }
    // Cuts only the engine's connections to itself; outside listeners to its signals stay
    // connected.
    disconnect(this, nullptr, this, nullptr);
    m_lightTracks.clear();
    m_manualRegisteredClipIds.clear();
    m_tracksToRelease.clear();
}

// ---- Render cycle ----------------------------------------------------------

void LightRenderEngine::purgeFinishedFades()
{
    // A fade goes only when it is done or settled and its clip is missing, not playing or
    // released. A finished fade of a clip that still plays therefore stays in the table.
    auto finished = [this](const LightAutoFade &fade) {
        if (!fade.done && !fade.settled)
            return false;
        const auto state = m_clipStates.constFind(fade.clipId);
        return state == m_clipStates.constEnd() || !state->isPlaying || state->phase == LightClipState::Released;
    };
    // QHash::removeIf passes an iterator while std::any_of passes the fade itself, so this adapter
    // lets both use one rule.
    auto finishedOfGoneClip = [&finished](const auto &it) { return finished(it.value()); };
    // Any non-const call may move the table (a shared one is copied), so it
    // is only made when there is something to remove.
    if (std::any_of(m_autoFades.cbegin(), m_autoFades.cend(), finished)) {
        m_autoFades.removeIf(finishedOfGoneClip);
        autoFadesMoved();
    }
    m_manualFades.removeIf(finishedOfGoneClip);
}

// Finished fades are dropped first, then each outgoing clip with no running fade left is released.
// When no manual fade remains at all, it returns early and leaves the outgoing clips alone.
void LightRenderEngine::endOutgoingClips(CycleMerge &merged)
{
    m_manualFades.removeIf([](const auto &it) { return it.value().done || it.value().settled; });
    if (m_manualFades.isEmpty())
        return;
    // The loop walks a copy, so a release that changes m_outgoingClipIds cannot upset it.
    const QSet<QString> outgoing = m_outgoingClipIds;
    for (const QString &clipId : outgoing) {
        const bool running = std::any_of(m_manualFades.cbegin(), m_manualFades.cend(), [&clipId](const LightAutoFade &f) {
            return f.clipId == clipId && !f.done;
        });
        if (running)
            continue;
        // Both steps are needed: the clip's values are already in this cycle's merge, so releasing
        // the clip alone would still let them reach the output once more.
        releaseLightClipSourceCompletely(clipId);
        merged.removeClipValues(clipId);
    }
}

// Runs the whole cycle in the caller's thread and emits its signals before returning, so slots run
// inside it.
void LightRenderEngine::render()
{
    if (m_shutdown)
        return;
    // This cycle serves the pending request, so its timer is stopped. A slot that asks for a
    // render during the cycle arms it afresh.
    if (m_renderTimer)
        m_renderTimer->stop();

    static QElapsedTimer elapsed;
    if (!elapsed.isValid())
        elapsed.start();
    // cycleDelta is the time between the starts of two renders, not the time one takes. Both
    // values are used only for logging.
    const qint64 cycleStart = elapsed.elapsed();
    const qint64 cycleDelta = cycleStart - m_lastCycleStart;
    m_lastCycleStart = cycleStart;

    const bool debugLight = envSet("ORVALIS_DEBUG_LIGHT");
    if (debugLight) {
        const int entries = m_programmer ? int(m_programmer->entries().size()) : 0;
        qCDebug(lcLight) << "[RenderEngine] render started";
        qCDebug(lcLight) << "[RenderEngine] active tracks =" << m_lightTracks.size();
        qCDebug(lcLight) << "[LightRenderEngine] render";
        qCDebug(lcLight) << "[LightRenderEngine] programmer entries =" << entries;
        qCDebug(lcLight) << "[LightProgrammer] liveMode =" << (m_programmer && !m_programmer->blindMode());
        qCDebug(lcLight) << "[LightProgrammer] entries =" << entries;
    }
    emit renderStarted();

    purgeFinishedFades();

    if (isManualRunningUp() && m_manualFades.isEmpty() && m_strokeStarted) {
        const bool playing = std::any_of(m_clipStates.cbegin(), m_clipStates.cend(),
                                         [](const LightClipState &s) { return s.isPlaying && !s.paused; });
        if (playing)
            qCDebug(lcCrossfadeManual) << "[ManualCrossfade] RunningUp with playing clips but no manual fades"
                                       << "clipStates=" << m_clipStates.size() << "manualFades=" << 0;
    }

    // Cleared before the patch test, so a render without a patch leaves no values of the previous
    // cycle behind.
    m_finalState.values.clear();
    m_mergedState.values.clear();
    // Kept for buildOutput, which replaces m_universes and needs the old ones to find what
    // changed. QHash shares its data, so this copy is cheap.
    const QHash<int, DmxUniverse> previous = m_universes;

    // Without a patch the output is emptied and an error sent, yet the closing signals still
    // follow, so a listener that saw renderStarted also sees the end.
    if (!m_patch) {
        m_universes.clear();
        m_frames.clear();
        emit renderError(QStringLiteral("Patch lumière indisponible"));
        emit outputChanged();
        emit renderFinished();
        emit rendered();
        return;
    }

    // Local time is derived from the one UTC reading, so both stand for the same instant.
    m_cycleUtc = QDateTime::currentDateTimeUtc();
    m_cycleLocal = m_cycleUtc.toLocalTime();
    CycleMerge merged;
    merged.reset(size_t(m_plans->mergeSlots.size()));
    // Last cycle's count is the guess for this one, with room for at least 16, so the lists seldom
    // grow while merging. slotOfElement must stay parallel to values: buildOutput looks up both by
    // the same index.
    merged.state.values.reserve(std::max(m_lastMergedCount, qsizetype(16)));
    merged.slotOfElement.reserve(size_t(std::max(m_lastMergedCount, qsizetype(16))));
    resolveClipValues(merged);
    // The tracks remember this cycle's clip values before they are merged:
    // a value remembered from the previous cycle would win the
    // highest-takes-precedence merge over a clip that has just gone down,
    // and hold the stage there until something renders again.
    advanceLtpTransitions();
    applyTrackLtpValues(merged);
    if (isManualRunningUp())
        endOutgoingClips(merged);
    // Counted before the programmer is applied, so m_playbackCount tells how many values came from
    // playback, whatever is appended after them.
    merged.playbackCount = merged.state.values.size();
    if (m_programmer && !m_programmer->blindMode())
        applyProgrammer(merged);
    // Must be set before buildOutput, which walks m_mergedState alongside the slots in merged.
    // Scaling happens only there, so m_playbackBase keeps the levels from before the dimmer, grand
    // master and blackout.
    m_mergedState = merged.state;
    m_playbackBase = merged.state;
    m_playbackCount = merged.playbackCount;
    m_playbackReplaced = merged.replacedByProgrammer;
    m_lastMergedCount = merged.state.values.size();

    const int changed = buildOutput(previous, merged);
    logAfterOutput(cycleStart, cycleDelta, changed);

    // A check that only logs. Idle here means armed at zero, no fades of either kind and no
    // unpaused playing clip; a transition still active then has nothing left to drive it.
    if (activeTransitionCount() > 0 && m_crossfadeState == ArmedAtZero && m_autoFades.isEmpty()
        && m_manualFades.isEmpty()
        && std::none_of(m_clipStates.cbegin(), m_clipStates.cend(),
                        [](const LightClipState &s) { return s.isPlaying && !s.paused; }))
        qCritical() << "[LightInvariant] stale transitions remain while idle"
                    << "activeTransitions=" << activeTransitionCount();

    emit outputChanged();
    emit renderFinished();
    emit rendered();
}

// Each group of lines has its own environment variable, read anew on each call. The performance
// line is throttled as well, since a running show renders many times a second.
void LightRenderEngine::logAfterOutput(qint64 cycleStart, qint64 cycleDelta, int changedUniverses)
{
    if (envSet("ORVALIS_DEBUG_LIGHT")) {
        qCDebug(lcLight) << "LightRenderEngine: render finished" << "universes" << m_universes.size() << "values"
                         << m_finalState.values.size() << (m_blackout ? "blackout" : "live");
        for (auto it = m_universes.cbegin(); it != m_universes.cend(); ++it)
            qCDebug(lcLight) << "[RenderEngine] universe ready U" << it.key() << "changed channels count"
                             << it->changedChannels().size();
    }
    if (envSet("ORVALIS_DEBUG_FADE_TIMING")) {
        const double progress = isManualRunningUp() ? m_position : autoFadeProgress();
        qCDebug(lcLight) << "[FadeTiming]" << "elapsedMs=" << cycleStart << "deltaMs=" << cycleDelta
                         << "expectedProgress=" << progress << "actualProgress=" << progress
                         << "renderedValuesCount=" << m_finalState.values.size()
                         << "universesCount=" << m_universes.size();
    }
    if (envSet("ORVALIS_LIGHT_PERF") && logThrottleAllows(QStringLiteral("light_perf_render"), 1000))
        qCDebug(lcLight) << "[LightPerf]" << "renderMs=" << cycleDelta << "activeFades=" << activeFadeCount()
                         << "changedUniverses=" << changedUniverses << "renderedValues=" << m_finalState.values.size();
}

// ---- Output stage ----------------------------------------------------------

void LightRenderEngine::forgetPlans()
{
    m_plans->forgetPatch();
}

// The pointer is looked up again only when m_autoFadesVersion has moved on; a missing fade is
// cached as null too. It points into the table, so a caller must not hold it across a change to
// m_autoFades.
const LightAutoFade *LightRenderEngine::autoFadeOf(const ClipKeyPlan &key) const
{
    if (key.autoFadeVersion != m_autoFadesVersion) {
        const auto found = m_autoFades.constFind(key.fadeKey);
        key.autoFade = found == m_autoFades.constEnd() ? nullptr : &*found;
        key.autoFadeVersion = m_autoFadesVersion;
    }
    return key.autoFade;
}

void LightRenderEngine::forgetClipPlan(const QString &clipId)
{
    m_plans->clipPlans.remove(clipId);
}

// The merge slot of the virtual dimmer that scales the value under slot, or
// -1 when none does.
int LightRenderEngine::dimmerSlotOf(int slot, const RenderedLightValue &value)
{
    // -2 means not looked up yet, -1 means no dimmer, and 0 or more is the dimmer's slot.
    int &known = m_plans->dimmerSlotOfSlot[size_t(slot)];
    if (known != -2)
        return known;
    // Stored before the tests below, so each early return leaves -1 as the cached answer.
    known = -1;
    auto plan = m_plans->dimmerPlans.constFind(value.fixtureUuid);
    // One plan serves all the parameters of a fixture. It is stored even without a virtual dimmer,
    // where the empty dimmerName says so and saves asking the patch again.
    if (plan == m_plans->dimmerPlans.constEnd()) {
        DimmerPlan made;
        const FixtureInstance fixture = m_patch ? m_patch->fixture(value.fixtureUuid) : FixtureInstance();
        const FixtureMode *mode = fixture.selectedMode();
        if (mode && mode->virtualDimmer.enabled) {
            // A blank name falls back to Dimmer, so an empty dimmerName can only mean that there
            // is none.
            const QString name = mode->virtualDimmer.name.trimmed();
            made.dimmerName = name.isEmpty() ? QStringLiteral("Dimmer") : name;
            made.dimmerCanonical = canonicalParameterName(made.dimmerName);
            made.dimmerKey = RenderedLightValue::mergeKeyOf(value.fixtureUuid, made.dimmerName);
            for (const QString &id : mode->virtualDimmer.controlledParameterIds)
                made.controlled.append(canonicalParameterName(id).toLower());
        }
        plan = m_plans->dimmerPlans.insert(value.fixtureUuid, made);
    }
    if (plan->dimmerName.isEmpty())
        return -1;
    // The dimmer must not scale itself, even if it is listed among its controlled parameters. The
    // list holds lower-case canonical names, so the name is brought to the same form.
    const QString canonical = canonicalParameterName(value.parameterName);
    if (canonical == plan->dimmerCanonical || !plan->controlled.contains(canonical.toLower()))
        return -1;
    const QString dimmerKey = plan->dimmerKey;
    const int dimmer = m_plans->slotOf(dimmerKey); // may grow the slot table
    // Written through the index again because slotOf may have moved the table and left the
    // reference known dangling.
    m_plans->dimmerSlotOfSlot[size_t(slot)] = dimmer;
    return dimmer;
}

// Builds the new output in locals, stores it, then emits universeChanged for each difference and
// returns how many there were. Existing values and universes stay readable until they are
// replaced.
int LightRenderEngine::buildOutput(const QHash<int, DmxUniverse> &previous, const CycleMerge &merged)
{
    const double level = m_blackout ? 0.0 : m_grandMaster;
    RenderedLightState final;
    final.values.reserve(m_mergedState.values.size());
    QSet<int> toRender;
    for (qsizetype i = 0; i < m_mergedState.values.size(); ++i) {
        // A copy, so m_mergedState keeps the level from before scaling.
        RenderedLightValue c = m_mergedState.values.at(i);
        const int dimmer = dimmerSlotOf(merged.slotOfElement[size_t(i)], c);
        if (dimmer >= 0) {
            // Absent (-1) or above 1 leaves the value as it is.
            const double a = merged.valueAt(dimmer);
            // The dimmer level is read from the merge, before the grand master, so the order of
            // the values does not matter and the master counts once. A value of 0.8 with dimmer
            // 0.5 becomes 0.4, and with grand master 0.5 it ends at 0.2.
            if (a >= 0.0 && a <= 1.0)
                c.finalValue = a <= 0.0 ? 0.0 : c.finalValue * a;
        }
        c.grandMasterScaled = level < 1.0;
        c.blackoutActive = m_blackout;
        c.finalValue = clampUnit(c.finalValue * level);
        c.dmx8Value = DmxValueMapper::toDmx8(c.finalValue);
        c.dmx16Value = DmxValueMapper::toDmx16(c.finalValue);
        // A value with a universe out of range stays in the final list for readers, but no
        // universe is made for it, so the writing pass below skips it.
        if (c.universe >= 1 && c.universe <= 32768)
            toRender.insert(c.universe);
        else
            qWarning() << "[LightRenderEngine] invalid rendered universe ignored" << c.universe
                       << "fixture=" << c.fixtureUuid << "parameter=" << c.parameterName << "source=" << c.sourceType
                       << "clip=" << c.clipId << "track=" << c.trackId << "at" << __FILE__ << __LINE__
                       << "func=" << Q_FUNC_INFO;
        appendMergedValue(final, std::move(c));
    }
    m_finalState = final;

    if (m_patch) {
        // Worked out once and kept until the plans are forgotten. Enabled fixtures count even
        // without a value, so their universes still get a frame when nothing drives them.
        if (!m_plans->patchUniversesKnown) {
            QSet<int> used;
            const QList<FixtureInstance> fixtures = m_patch->fixtures();
            for (const FixtureInstance &fixture : fixtures) {
                if (fixture.enabled && fixture.universe >= 1 && fixture.universe <= 32768)
                    used.insert(fixture.universe);
            }
            m_plans->patchUniverses = used.values();
            m_plans->patchUniversesKnown = true;
        }
        for (int u : std::as_const(m_plans->patchUniverses))
            toRender.insert(u);
    }
    if (m_dmxInterfaceManager) {
        // Routed universes are asked for on each cycle, so a routing change shows at the next
        // render. They too get a frame without any value in them.
        for (int u : m_dmxInterfaceManager->routedUniverses()) {
            if (u >= 1 && u <= 32768)
                toRender.insert(u);
        }
    }
    if (envSet("ORVALIS_DEBUG_DMX")) {
        for (const RenderedLightValue &v : std::as_const(m_finalState.values))
            qCDebug(lcLight) << "[LIGHT OUTPUT]" << "fixture=" << v.fixtureUuid << "parameter=" << v.parameterName
                             << "finalValue=" << v.finalValue << "dmx8=" << v.dmx8Value << "dmx16=" << v.dmx16Value;
    }

    QHash<int, DmxUniverse> universes;
    universes.reserve(toRender.size());
    for (int u : std::as_const(toRender))
        universes.insert(u, DmxUniverse(u, __FILE__, __LINE__, Q_FUNC_INFO));
    // One pass in list order: a later value on a channel replaces an earlier one.
    for (const RenderedLightValue &v : std::as_const(m_finalState.values)) {
        if (!v.active)
            continue;
        // A virtual dimmer has no channel of its own: nothing to write.
        if (v.coarseChannel < 1 && v.parameterType.compare(QLatin1String("Virtual Dimmer"), Qt::CaseInsensitive) == 0)
            continue;
        const auto target = universes.find(v.universe);
        if (target == universes.end())
            continue;
        // A 16-bit value without a fine channel falls back to its coarse channel alone, with a
        // warning, so the fixture still follows at 8 bits.
        if (v.is16Bit && v.fineChannel >= 1) {
            DmxValueMapper::apply16Bit(*target, v.coarseChannel, v.fineChannel, v.finalValue);
        } else {
            if (v.is16Bit)
                qWarning() << "LightRenderEngine: missing fine channel for 16-bit value" << v.fixtureUuid
                           << v.parameterName;
            DmxValueMapper::apply8Bit(*target, v.coarseChannel, v.finalValue);
        }
    }
    // Overrides come after all scaling, so the grand master does not dim them. Blackout is tested
    // first and wins: while it is on, no override is applied.
    const bool overrides = m_outputOverride && !m_outputOverride->isEmpty();
    for (auto it = universes.begin(); it != universes.end(); ++it) {
        if (m_blackout)
            it->blackout();
        else if (overrides)
            m_outputOverride->applyTo(*it);
    }
    // An override may name a universe that no value, patch or route brought in, so it is added
    // here under the same blackout rule.
    if (overrides) {
        const QSet<int> overridden = m_outputOverride->overriddenUniverses();
        for (int u : overridden) {
            if (universes.contains(u))
                continue;
            DmxUniverse added(u, __FILE__, __LINE__, Q_FUNC_INFO);
            if (m_blackout)
                added.blackout();
            else
                m_outputOverride->applyTo(added);
            universes.insert(u, added);
        }
    }

    // A universe counts as changed when it is new, gone or differs in any of its 512 channel
    // bytes. With 1 and 2 before, 2 and 3 now and 2 unchanged, the list holds 3 and 1.
    QList<int> changed;
    for (auto it = universes.cbegin(); it != universes.cend(); ++it) {
        const auto before = previous.constFind(it.key());
        if (before == previous.constEnd() || before->universe() != it->universe()
            || std::memcmp(before->data(), it->data(), 512) != 0)
            changed.append(it.key());
    }
    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
        if (!universes.contains(it.key()))
            changed.append(it.key());
    }

    // Raised once per cycle, so all frames of one render share a number, and unchanged universes
    // get a new frame as well.
    ++m_frameSequence;
    QHash<int, DmxFrame> frames;
    frames.reserve(universes.size());
    for (auto it = universes.cbegin(); it != universes.cend(); ++it)
        frames.insert(it.key(), DmxFrame(*it, m_frameSequence));

    // Every cycle writes this line: debug level, so a running show does not
    // flood the log.
    qCDebug(lcDmx).noquote() << QStringLiteral("[DMX Pipeline] render produced universes=%1 frames=%2 changed=%3 "
                                               "overrides=%4")
                                    .arg(QString::number(universes.size()), QString::number(frames.size()),
                                         QString::number(changed.size()),
                                         overrides ? QStringLiteral("true") : QStringLiteral("false"));
    // Stored before the signals go out, so a slot that calls universe() or frame() gets the new
    // output and not the one before.
    m_universes = universes;
    m_frames = frames;
    for (int u : std::as_const(changed))
        emit universeChanged(u);
    return int(changed.size());
}

} // namespace Orvalis::Light
