/*
 * Turns clip fades, values held by tracks and programmer entries into DMX universes and frames,
 * one cycle at a time. Setters render at once or arm a single-shot timer that gathers requests.
 * render first tries to redo only changed slots; failing that it merges all sources, makes records
 * of the merge, scales them, writes the universes and publishes them. Merged elements, merged
 * records, final records and output slots share one order, index for index, and the previous lists
 * are reused only while that order and the plan generation still hold. Shutdown is final.
 */
#include "light/render/LightRenderEngine.h"

#include "base/Logging.h"
#include "light/model/DmxValueMapper.h"
#include "light/model/FixtureInstance.h"
#include "light/model/FixtureMode.h"
#include "light/model/LightPatch.h"
#include "light/model/ParameterType.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/LogThrottle.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightClock.h"
#include "light/render/LightRenderKeys.h"
#include "light/render/LightRenderPlans.h"
#include "light/render/LightValueMerge.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace Orvalis::Light {

using namespace RenderKeys;

namespace {

// Milliseconds over which requestRender gathers requests outside the GO window.
constexpr int RenderIntervalMs = 16;

bool envSet(const char *name)
{
    return qEnvironmentVariableIsSet(name);
}

} // namespace

// Compares merge keys instead of raw names and takes the first match. -1 means the parameter is
// not in the list, which keeps it apart from a level of 0.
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

LightRenderEngine::LightRenderEngine(QObject *parent)
    : QObject(parent), m_clock(LightClock::system()), m_plans(std::make_unique<RenderPlans>())
{
    auto *timer = new QTimer(this);
    // One request gives one render. The timer does not repeat, so an idle engine does no work.
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(RenderIntervalMs);
    connect(timer, &QTimer::timeout, this, &LightRenderEngine::render);
    m_renderTimer = timer;
}

LightRenderEngine::~LightRenderEngine()
{
    // Only the registered engine clears the registration, so destroying a second one leaves the
    // shared pointer in place.
    if (TrackLightEngine::instance() == this)
        TrackLightEngine::setInstance(nullptr);
}

LightRenderEngine *LightRenderEngine::instance()
{
    // A local static is initialized once, on the first call, even when threads race for it. The
    // engine has no parent and is not deleted here, so pointers to it stay good until the process
    // ends.
    static LightRenderEngine *const engine = [] {
        auto *created = new LightRenderEngine;
        TrackLightEngine::setInstance(created);
        return created;
    }();
    return engine;
}

void LightRenderEngine::setClock(LightClock *clock)
{
    // Null goes back to the system clock, so m_clock can be used without a check. The engine does
    // not take ownership: a clock passed in must live as long as it is set.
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

DmxUniverse LightRenderEngine::universe(int universe) const
{
    int number = universe;
    // Numbers outside 1 to 32768 are moved to the nearer end with a warning: 0 reads universe 1,
    // 40000 reads universe 32768.
    if (number < 1 || number > 32768) {
        number = number < 1 ? 1 : 32768;
        qWarning() << "[LightRenderEngine] invalid universe" << universe << "- using" << number;
    }
    const auto found = m_universes.constFind(number);
    if (found != m_universes.constEnd())
        return *found;
    // A universe that was not rendered comes back newly made; it is not added to m_universes, so
    // asking for it does not change the output.
    return DmxUniverse(number, __FILE__, __LINE__, Q_FUNC_INFO);
}

DmxFrame LightRenderEngine::frame(int universe) const
{
    // Clamps like universe() but without a warning. A universe that was not rendered yields a new
    // frame with sequence number 0.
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
    if (m_patch != patch) {
        // The old patch must stop clearing plans once it is replaced, since the plans will then
        // describe the new one.
        if (m_patch)
            disconnect(m_patch, &LightPatch::patchChanged, this, &LightRenderEngine::forgetPlans);
        m_patch = patch;
        if (patch)
            connect(patch, &LightPatch::patchChanged, this, &LightRenderEngine::forgetPlans, Qt::UniqueConnection);
    }
    // Runs even when the pointer is the same, so setting the current patch again drops the plans
    // and renders at once.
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
        // Later changes go through onInputChanged, which only arms the timer, so several writes in
        // a row reach one render. The switch to a new programmer itself renders directly.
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
    // Only stores the pointer: unlike the setters for patch and programmer, this one starts no
    // render.
    m_paletteManager = manager;
}

void LightRenderEngine::setDmxInterfaceManager(::DmxInterfaceManager *manager)
{
    m_dmxInterfaceManager = manager;
}

void LightRenderEngine::setLightTracks(const QList<LightTrackSource *> &tracks)
{
    if (m_shutdown)
        return;
    // The list is replaced, not extended, and the render waits until the last track has been
    // handed over.
    m_lightTracks.clear();
    for (LightTrackSource *track : tracks)
        setLightTrack(track);
    render();
}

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

void LightRenderEngine::setTrackMaster(int trackIndex, double level)
{
    if (m_shutdown)
        return;
    const double clamped = clampUnit(level);
    // The level is stored in each clip state, so all states of the track are updated before the
    // single render below. Receivers get a temporary copy instead of a reference into the hash.
    for (auto it = m_clipStates.begin(); it != m_clipStates.end(); ++it) {
        if (it->trackIndex != trackIndex)
            continue;
        it->trackMaster = clamped;
        emit clipStateChanged(LightClipState(*it));
    }
    render();
}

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

void LightRenderEngine::setCrossfadeMode(int mode)
{
    if (m_shutdown || m_crossfadeMode == mode)
        return;
    m_crossfadeMode = mode;
    // Goes through the timer, unlike blackout and grand master, which render directly.
    requestRender();
}

void LightRenderEngine::clearLaunchCancelled()
{
    if (!m_shutdown)
        m_launchCancelled = false;
}

void LightRenderEngine::resetManualCrossfade()
{
    if (m_shutdown)
        return;
    // Only the stroke's own state is reset; running fades and the in and out positions stay as
    // they are, and no render is requested.
    m_crossfadeState = ArmedAtZero;
    m_lastProgress = 0.0;
    m_strokeStarted = false;
}

void LightRenderEngine::prepareGo()
{
}

void LightRenderEngine::setManualStrokeForTesting(bool runningUp, double inPosition, double outPosition,
                                                  const QHash<QString, LightAutoFade> &manualFades,
                                                  const QSet<QString> &outgoingClipIds)
{
    // Puts the engine into or out of a running stroke by setting the members directly; no signal
    // is sent and no render starts.
    m_crossfadeMode = runningUp ? ManualMode : AutoMode;
    m_crossfadeState = runningUp ? RunningUp : ArmedAtZero;
    m_strokeStarted = runningUp;
    m_inPosition = inPosition;
    m_outPosition = outPosition;
    m_position = inPosition;
    m_manualFades = manualFades;
    m_outgoingClipIds = outgoingClipIds;
}

void LightRenderEngine::setLastRenderForTesting(const QList<RenderedLightValue> &playback,
                                                const QList<RenderedLightValue> &final)
{
    m_playbackBase.values = playback;
    m_playbackCount = playback.size();
    m_playbackReplacedValues.clear();
    m_finalState.values = final;
    // The lists set here do not come from a merge, so the next cycle must not match them by index
    // with the elements of the last one.
    forgetLastMerge();
}

// ---- Scheduling ------------------------------------------------------------

void LightRenderEngine::requestRender()
{
    if (!m_renderTimer)
        return;
    // Inside the GO window a waiting 16 ms timer is restarted with 0. A timer already at 0 is left
    // alone, so repeated requests cannot hold it back.
    if (isInGoWindow()) {
        if (!m_renderTimer->isActive() || m_renderTimer->interval() != 0)
            m_renderTimer->start(0);
        return;
    }
    // A running timer is not restarted, or a steady stream of requests would push the render away.
    // Requests at 0, 5 and 12 ms all share the render due at 16 ms.
    if (!m_renderTimer->isActive())
        m_renderTimer->start(RenderIntervalMs);
}

bool LightRenderEngine::isInGoWindow() const
{
    // The end is not part of the window: a GO at 1000 with 50 ms counts at 1049 and no longer at
    // 1050. An end of 0 means no window.
    return m_goWindowEndMs > 0 && m_clock->nowMs() < m_goWindowEndMs;
}

void LightRenderEngine::renderForGo(int ms)
{
    if (m_shutdown)
        return;
    // The window is opened before rendering, so a request made during this render already gets the
    // zero delay. A negative ms counts as 0 and leaves no window.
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
    // Empties the playback state and the output without rendering. Listeners get only
    // outputChanged, with no universeChanged for the universes that disappear.
    if (m_shutdown)
        return;
    m_autoFades.clear();
    m_manualFades.clear();
    m_outgoingClipIds.clear();
    m_manualRegisteredClipIds.clear();
    m_tracksToRelease.clear();
    m_plans->trackLtp.clear();
    m_plans->transitions.clear();
    m_plans->clipPlans.clear();
    m_strokeStarted = false;
    m_launchCancelled = false;
    m_crossfadeMode = AutoMode;
    m_crossfadeState = ArmedAtZero;
    m_lastProgress = 0.0;
    m_inPosition = 0.0;
    m_outPosition = 0.0;
    // The clip states stay in the hash and are passed to releaseState instead of being erased.
    for (auto it = m_clipStates.begin(); it != m_clipStates.end(); ++it)
        releaseState(*it);
    m_finalState.values.clear();
    m_playbackBase.values.clear();
    m_playbackCount = 0;
    m_playbackReplacedValues.clear();
    m_universes.clear();
    m_frames.clear();
    // The value lists were just emptied, so the last merge no longer describes them and must not
    // serve as a base for reuse.
    forgetLastMerge();
    ++m_plans->ltpVersion;
    emit outputChanged();
}

void LightRenderEngine::shutdown()
{
    if (m_shutdown)
        return;
    // Set first, so that a render or setter reached while the connections are being cut returns at
    // once. Nothing here sets it back.
    m_shutdown = true;
    if (m_renderTimer)
        m_renderTimer->stop();
    // The senders must be disconnected before the list is cleared, since the list is what names
    // them. An entry whose object is gone is skipped.
    for (const HeldTrack &track : std::as_const(m_lightTracks)) {
        if (track.object)
            disconnect(track.object, nullptr, this, nullptr);
    }
    // Cuts only the connections from the engine to itself; outside listeners stay connected.
    disconnect(this, nullptr, this, nullptr);
    m_lightTracks.clear();
    m_manualRegisteredClipIds.clear();
    m_tracksToRelease.clear();
}

// ---- Render cycle ----------------------------------------------------------

void LightRenderEngine::purgeFinishedFades()
{
    // Removal needs both a finished fade and a clip that is unknown, stopped or released. A
    // finished fade of a clip that is still playing stays in the table.
    auto finished = [this](const LightAutoFade &fade) {
        if (!fade.done && !fade.settled)
            return false;
        const auto state = m_clipStates.constFind(fade.clipId);
        return state == m_clipStates.constEnd() || !state->isPlaying || state->phase == LightClipState::Released;
    };
    auto finishedOfGoneClip = [&finished](const auto &it) { return finished(it.value()); };
    // Fades finish for good only with their clip: a clip that stopped
    // (forgetClipPlan) asks for the next purge.
    if (!m_plans->noFinishedFades) {
        m_autoFades.removeIf(finished);
        // Spares the walk over the fades in later cycles. forgetClipPlan clears the flag when a
        // clip is no longer playing.
        m_plans->noFinishedFades = true;
    }
    m_manualFades.removeIf(finishedOfGoneClip);
}

void LightRenderEngine::endOutgoingClips(CycleMerge &merged)
{
    m_manualFades.removeIf([](const auto &it) { return it.value().done || it.value().settled; });
    if (m_manualFades.isEmpty())
        return;
    // Works on a copy, so the release below may change m_outgoingClipIds while the loop runs.
    const QSet<QString> outgoing = m_outgoingClipIds;
    for (const QString &clipId : outgoing) {
        const bool running = std::any_of(m_manualFades.cbegin(), m_manualFades.cend(), [&clipId](const LightAutoFade &f) {
            return f.clipId == clipId && !f.done;
        });
        if (running)
            continue;
        // The clip's values are already part of this cycle's merge, so releasing the source is not
        // enough: they must leave the merge as well, or the clip would show for one more cycle.
        releaseLightClipSourceCompletely(clipId);
        merged.removeClipValues(clipId);
    }
}

void LightRenderEngine::render()
{
    if (m_shutdown)
        return;
    // A direct call also covers a request that is still waiting, which would otherwise cause a
    // second render with nothing new.
    if (m_renderTimer)
        m_renderTimer->stop();

    // Shared by all engines and started at the first render, so cycleStart counts milliseconds
    // from then. The difference to m_lastCycleStart is the time between two cycles, not the cost
    // of one.
    static QElapsedTimer elapsed;
    if (!elapsed.isValid())
        elapsed.start();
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
    // No fade runs on the clock until the fade table changes: the walk over
    // every fade is skipped until then.
    if (m_plans->idleFadesAt != m_autoFades.changes()) {
        advanceTimedFades();
        // changes() serves as a version number of the fade table. It is noted only when no timed
        // fade is left unfinished; any later change makes the numbers differ and the walk resumes.
        if (!m_autoFades.hasTimed()
            || std::none_of(m_autoFades.cbegin(), m_autoFades.cend(),
                            [](const LightAutoFade &fade) { return fade.timed && !fade.done; }))
            m_plans->idleFadesAt = m_autoFades.changes();
    }

    if (isManualRunningUp() && m_manualFades.isEmpty() && m_strokeStarted) {
        const bool playing = std::any_of(m_clipStates.cbegin(), m_clipStates.cend(),
                                         [](const LightClipState &s) { return s.isPlaying && !s.paused; });
        if (playing)
            qCDebug(lcCrossfadeManual) << "[ManualCrossfade] RunningUp with playing clips but no manual fades"
                                       << "clipStates=" << m_clipStates.size() << "manualFades=" << 0;
    }

    // Only some clips' fades moved: only the values they touch are merged
    // and written again.
    if (renderChangedSlots(cycleStart, cycleDelta))
        return;

    // The last lists are reused where their elements come from the same
    // sources: taken out, so that editing them copies nothing.
    QList<RenderedLightValue> lastMerged = std::exchange(m_mergedState.values, {});
    QList<RenderedLightValue> lastFinal = std::exchange(m_finalState.values, {});
    m_playbackBase.values = {};
    // publishUniverses replaces m_universes, so the old set is kept for the comparison. QHash
    // shares its data, so this copies no universe.
    const QHash<int, DmxUniverse> previous = m_universes;

    // Without a patch the output is emptied, and the closing signals are still sent, so a listener
    // waiting for the end of a cycle is served. The value lists were already taken out above and
    // stay empty.
    if (!m_patch) {
        m_universes.clear();
        m_frames.clear();
        emit renderError(QStringLiteral("Patch lumière indisponible"));
        emit outputChanged();
        emit renderFinished();
        emit rendered();
        return;
    }

    // Read once, so all records stamped in this cycle carry the same moment, in UTC or local time.
    m_cycleUtc = QDateTime::currentDateTimeUtc();
    m_cycleLocal = m_cycleUtc.toLocalTime();
    auto made = std::make_unique<CycleMerge>();
    CycleMerge &merged = *made;
    // Takes over the buffers of an older merge to save allocations. The last merge keeps its own,
    // because its elements are still needed for comparison in this cycle.
    merged.elements = std::move(m_plans->spareElements);
    merged.positionOfSlot = std::move(m_plans->sparePositions);
    merged.reset(size_t(m_plans->mergeSlots.size()));
    merged.elements.reserve(size_t(std::max(m_lastMergedCount, qsizetype(16))));
    m_plans->log.reset();
    ++m_plans->fullCycles;
    resolveClipValues(merged);
    // The tracks remember this cycle's clip values before they are merged:
    // a value remembered from the previous cycle would win the
    // highest-takes-precedence merge over a clip that has just gone down,
    // and hold the stage there until something renders again.
    advanceLtpTransitions();
    applyTrackLtpValues(merged);
    bool logComplete = true;
    if (isManualRunningUp()) {
        const size_t before = merged.elements.size();
        endOutgoingClips(merged);
        // Removing outgoing clips takes elements out of the merge, so the log of this cycle no
        // longer matches it; noteCycleInputs is told so below.
        logComplete = merged.elements.size() == before;
    }
    // Counted before the programmer joins, so it marks how many elements come from playback alone.
    // Playback values that the programmer replaces are kept in m_playbackReplacedValues further
    // down.
    merged.playbackCount = qsizetype(merged.elements.size());
    if (m_programmer && !m_programmer->blindMode())
        applyProgrammer(merged);
    std::vector<char> reused;
    m_mergedState.values = mergedRecords(merged, std::move(lastMerged), reused);
    m_playbackBase = m_mergedState;
    m_playbackCount = merged.playbackCount;
    m_playbackReplacedValues.clear();
    for (auto it = merged.replacedByProgrammer.cbegin(); it != merged.replacedByProgrammer.cend(); ++it)
        m_playbackReplacedValues.insert(it.key(), it.value().value);
    m_lastMergedCount = m_mergedState.values.size();

    // Must run before lastMerge and m_lastGeneration are replaced: it checks the previous final
    // list against both to decide whether its records can be reused.
    const int changed = buildOutput(previous, merged, std::move(lastFinal), reused);
    if (m_plans->lastMerge) {
        m_plans->spareElements = std::move(m_plans->lastMerge->elements);
        m_plans->sparePositions = std::move(m_plans->lastMerge->positionOfSlot);
    }
    // The merge stays with its lists: its contributions point into them.
    m_plans->lastMerge = std::move(made);
    m_lastGeneration = m_plans->generation;
    noteCycleInputs(logComplete);
    finishCycle(cycleStart, cycleDelta, changed);
}

void LightRenderEngine::finishCycle(qint64 cycleStart, qint64 cycleDelta, int changed)
{
    logAfterOutput(cycleStart, cycleDelta, changed);

    // A check that only logs: with no fade left, no stroke under way and no clip playing, no
    // transition should remain either.
    if (m_crossfadeState == ArmedAtZero && m_autoFades.isEmpty() && m_manualFades.isEmpty()
        && activeTransitionCount() > 0
        && std::none_of(m_clipStates.cbegin(), m_clipStates.cend(),
                        [](const LightClipState &s) { return s.isPlaying && !s.paused; }))
        qCritical() << "[LightInvariant] stale transitions remain while idle"
                    << "activeTransitions=" << activeTransitionCount();

    // The universes, frames and value lists are complete at this point, so a receiver can read
    // them directly.
    emit outputChanged();
    emit renderFinished();
    emit rendered();
}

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
        // Reports the position of the stroke when one is running by hand, else the progress of the
        // automatic fades.
        const double progress = isManualRunningUp() ? m_position : autoFadeProgress();
        qCDebug(lcLight) << "[FadeTiming]" << "elapsedMs=" << cycleStart << "deltaMs=" << cycleDelta
                         << "expectedProgress=" << progress << "actualProgress=" << progress
                         << "renderedValuesCount=" << m_finalState.values.size()
                         << "universesCount=" << m_universes.size();
    }
    // The environment is tested first, so the throttle is consulted only when the output is
    // wanted; it then allows one line per 1000 ms.
    if (envSet("ORVALIS_LIGHT_PERF") && logThrottleAllows(QStringLiteral("light_perf_render"), 1000))
        qCDebug(lcLight) << "[LightPerf]" << "renderMs=" << cycleDelta << "activeFades=" << activeFadeCount()
                         << "changedUniverses=" << changedUniverses << "renderedValues=" << m_finalState.values.size();
}

// ---- Output stage ----------------------------------------------------------

void LightRenderEngine::forgetPlans()
{
    m_plans->forgetPatch();
}

void LightRenderEngine::forgetClipPlan(const QString &clipId)
{
    const auto state = m_clipStates.constFind(clipId);
    const bool playing =
        state != m_clipStates.constEnd() && state->isPlaying && state->phase != LightClipState::Released;
    const auto plan = m_plans->clipPlans.find(clipId);
    if (plan != m_plans->clipPlans.end()) {
        // A playing clip keeps its plan and is only marked, while the plan of a stopped, released
        // or unknown clip is erased.
        if (playing)
            plan->republished = true;
        else
            m_plans->clipPlans.erase(plan);
    }
    // Only a clip that stopped playing can leave fades to purge.
    if (!playing)
        m_plans->noFinishedFades = false;
}

void LightRenderEngine::warnInvalidUniverse(const RenderedLightValue &c) const
{
    qWarning() << "[LightRenderEngine] invalid rendered universe ignored" << c.universe << "fixture=" << c.fixtureUuid
               << "parameter=" << c.parameterName << "source=" << c.sourceType << "clip=" << c.clipId
               << "track=" << c.trackId << "at" << __FILE__ << __LINE__ << "func=" << Q_FUNC_INFO;
}

// The merge slot of the virtual dimmer that scales the value under slot (the
// merged record at index), or -1 when none does.
int LightRenderEngine::dimmerSlotOf(int slot, qsizetype index)
{
    // The table keeps the answer per slot: -2 means not worked out yet, -1 no dimmer, and any
    // other number is the dimmer's slot.
    int &known = m_plans->dimmerSlotOfSlot[size_t(slot)];
    if (known != -2)
        return known;
    // Noted before the search, so that the early returns below are remembered as "none" without
    // further work.
    known = -1;
    const RenderedLightValue &value = m_mergedState.values.at(index);
    auto plan = m_plans->dimmerPlans.constFind(value.fixtureUuid);
    if (plan == m_plans->dimmerPlans.constEnd()) {
        DimmerPlan made;
        const FixtureInstance fixture = m_patch ? m_patch->fixture(value.fixtureUuid) : FixtureInstance();
        const FixtureMode *mode = fixture.selectedMode();
        if (mode && mode->virtualDimmer.enabled) {
            const QString name = mode->virtualDimmer.name.trimmed();
            made.dimmerName = name.isEmpty() ? QStringLiteral("Dimmer") : name;
            made.dimmerCanonical = canonicalParameterName(made.dimmerName);
            made.dimmerKey = RenderedLightValue::mergeKeyOf(value.fixtureUuid, made.dimmerName);
            for (const QString &id : mode->virtualDimmer.controlledParameterIds)
                made.controlled.append(canonicalParameterName(id).toLower());
        }
        // A plan is stored even for a fixture without a virtual dimmer; its empty dimmerName then
        // marks that and spares the next lookup in the patch.
        plan = m_plans->dimmerPlans.insert(value.fixtureUuid, made);
    }
    if (plan->dimmerName.isEmpty())
        return -1;
    // The dimmer must not scale itself, and only the parameters it controls are scaled. Canonical
    // names are compared, the controlled ones without regard to case.
    const QString canonical = canonicalParameterName(value.parameterName);
    if (canonical == plan->dimmerCanonical || !plan->controlled.contains(canonical.toLower()))
        return -1;
    const QString dimmerKey = plan->dimmerKey;
    const int dimmer = m_plans->slotOf(dimmerKey); // may grow the slot table
    // Written through the index again, because known refers into a table that slotOf may have
    // moved.
    m_plans->dimmerSlotOfSlot[size_t(slot)] = dimmer;
    return dimmer;
}

namespace {

const QString &mergeModeText(MergedElement::Mode mode)
{
    // Static texts are shared by the records, so setting a merge mode copies no characters.
    static const QString htp = QStringLiteral("HTP");
    static const QString ltp = QStringLiteral("LTP");
    static const QString programmer = QStringLiteral("ProgrammerOverride");
    return mode == MergedElement::Htp ? htp : (mode == MergedElement::Ltp ? ltp : programmer);
}

} // namespace

void setRecordNumbers(RenderedLightValue &record, const MergedElement &e, const QDateTime &stamp)
{
    record.requestedValue = record.targetValue = e.base.target;
    record.fadeLevel = e.base.fadeLevel;
    record.trackMaster = e.base.trackMaster;
    record.trackMasterScaled = e.base.trackMasterScaled;
    // The time moves only when the merged value does, so a record with a steady value keeps the
    // moment of its last change.
    if (record.finalValue != e.value) {
        record.finalValue = e.value;
        record.timestamp = stamp;
    }
    // The DMX forms stay those of the element's first contribution.
    record.dmx8Value = DmxValueMapper::toDmx8(e.base.value);
    record.dmx16Value = DmxValueMapper::toDmx16(e.base.value);
    record.ltpOrder = e.order;
}

// Builds a full record from the small numbers of a contribution. Fixture, parameter and channels
// come from the resolved plan. An unresolved programmer entry has none, so its own fields are
// copied instead, its error included.
RenderedLightValue LightRenderEngine::recordOf(const Contribution &c, const CycleMerge &merged) const
{
    RenderedLightValue v;
    const ResolvedParameter *resolution = nullptr;
    if (c.kind == Contribution::Programmer) {
        const ProgrammerKeyPlan &plan = m_plans->programmerPlans[size_t(c.plan)];
        const ProgrammerEntry &entry = merged.entries.at(c.source);
        if (plan.resolved) {
            resolution = &plan.resolution;
            v.sourceId = QStringLiteral("programmer");
            v.clipId = merged.programmerId;
            v.trackId = QString::number(-1);
            v.timestamp = m_cycleUtc;
            v.active = true;
        } else {
            v.fixtureUuid = entry.fixtureUuid;
            v.fixtureName = entry.fixtureName;
            v.parameterName = entry.parameterName;
            v.parameterType = entry.parameterType;
            v.universe = entry.universe;
            v.coarseChannel = entry.coarseChannel;
            v.fineChannel = entry.fineChannel;
            v.is16Bit = entry.is16Bit;
            v.sourceId = QStringLiteral("programmer");
            v.timestamp = entry.updatedAt;
            v.active = entry.active;
            v.error = entry.error;
        }
        v.sourceType = QStringLiteral("Programmer");
    } else {
        resolution = &m_plans->plans[size_t(c.plan)].resolution;
        v.sourceType = QStringLiteral("Track");
        v.trackIndex = c.trackIndex;
        v.active = true;
        // A clip's contribution names its clip and track; one held by a track carries no clip id
        // and takes local time. Track index 3 gives the source "track:3", a negative index plain
        // "track".
        if (c.kind == Contribution::Clip) {
            v.clipId = merged.clips.at(c.source).clipId;
            v.trackId = QString::number(c.trackIndex);
            v.sourceId = c.trackIndex >= 0 ? QStringLiteral("track:%1").arg(c.trackIndex) : QStringLiteral("track");
            v.timestamp = m_cycleUtc;
        } else {
            v.timestamp = m_cycleLocal;
        }
    }
    if (resolution) {
        v.fixtureUuid = resolution->fixtureUuid;
        v.fixtureName = resolution->fixtureName;
        v.parameterName = resolution->parameterName;
        v.parameterType = resolution->parameterType;
        v.universe = resolution->universe;
        v.coarseChannel = resolution->coarseChannel;
        v.fineChannel = resolution->fineChannel;
        v.is16Bit = resolution->is16Bit;
        v.error = resolution->error;
    }
    v.requestedValue = v.targetValue = c.target;
    v.fadeLevel = c.fadeLevel;
    v.trackMaster = c.trackMaster;
    v.trackMasterScaled = c.trackMasterScaled;
    v.finalValue = c.value;
    v.dmx8Value = DmxValueMapper::toDmx8(c.value);
    v.dmx16Value = DmxValueMapper::toDmx16(c.value);
    v.ltpOrder = c.order;
    return v;
}

RenderedLightValue LightRenderEngine::recordOf(const MergedElement &e, const CycleMerge &merged) const
{
    RenderedLightValue v = recordOf(e.base, merged);
    // The record starts from the element's first contribution. When origin names another one, by
    // id, kind or source, takeOrigin lays that one's details over it.
    if (e.origin.id != e.base.id || e.origin.kind != e.base.kind || e.origin.source != e.base.source)
        takeOrigin(v, recordOf(e.origin, merged));
    v.finalValue = e.value;
    v.ltpOrder = e.order;
    v.mergeMode = mergeModeText(e.mode);
    v.htp = e.htp;
    v.ltp = e.ltp;
    v.htpReplaced = e.htpReplaced;
    return v;
}

QList<RenderedLightValue> LightRenderEngine::mergedRecords(const CycleMerge &merged, QList<RenderedLightValue> last,
                                                           std::vector<char> &reused)
{
    const size_t count = merged.elements.size();
    // One code per element for buildOutput: 0 means the record was made new, 1 that only its
    // numbers were refreshed, 2 that it was left untouched.
    reused.assign(count, 0);
    // Records can be compared by index only if the last list matches the last elements in length
    // and the plans are of the same generation, because elements refer to plans by number.
    const bool comparable = m_lastGeneration == m_plans->generation && size_t(last.size()) == lastElements().size();
    if (!comparable)
        last.clear();
    // Cuts the old list to the new length. With 10 old and 8 new elements 8 records are compared;
    // with 12 new ones, 10 are compared and 2 appended.
    last.resize(qsizetype(std::min(count, size_t(last.size()))));
    last.reserve(qsizetype(count));
    // The programmer's entries are the same list as last cycle's: the record
    // of an entry at the same place stands but for its numbers.
    const bool sameEntries = m_plans->lastMerge && !merged.entries.isEmpty()
        && merged.entries.isSharedWith(m_plans->lastMerge->entries);
    for (size_t i = 0; i < count; ++i) {
        const MergedElement &e = merged.elements[i];
        if (i < size_t(last.size())) {
            const MergedElement &before = lastElements()[i];
            if (sameEntries && e.base.kind == Contribution::Programmer && before.base.kind == Contribution::Programmer
                && e.slot == before.slot && e.mode == before.mode && e.base.plan == before.base.plan
                && e.base.source == before.base.source) {
                RenderedLightValue &record = last[qsizetype(i)];
                // A resolved entry's record carries the cycle's time, an
                // unresolved one the entry's.
                const QDateTime stamp = m_plans->programmerPlans[size_t(e.base.plan)].resolved ? m_cycleUtc
                                                                                               : record.timestamp;
                setRecordNumbers(record, e, stamp);
                // Set again because setRecordNumbers moves the time only when the value differs,
                // while a resolved entry carries the time of the current cycle.
                record.timestamp = stamp;
                reused[i] = 1;
                continue;
            }
            // Same source but other numbers: the texts and channels in the record still hold, so
            // only numbers and time are rewritten. A different source needs a whole new record.
            if (e.sameSourceAs(before)) {
                // 2: the record is the last one as it was.
                if (e.sameNumbersAs(before)) {
                    reused[i] = 2;
                    continue;
                }
                setRecordNumbers(last[qsizetype(i)], e, e.base.kind == Contribution::TrackLtp ? m_cycleLocal : m_cycleUtc);
                reused[i] = 1;
            } else {
                last[qsizetype(i)] = recordOf(e, merged);
            }
        } else {
            last.append(recordOf(e, merged));
        }
    }
    return last;
}

// The final value of the merged value at index i and its wire: its record in
// finals (appended when finals ends before i) and its output slot. Returns
// its universe; 0 when it has no valid one. *dimmer: the merge slot of the
// virtual dimmer that scales it, -1 when none does.
int LightRenderEngine::finishValue(qsizetype i, const CycleMerge &merged, QList<RenderedLightValue> &finals,
                                   char reused, bool flagsSame, double level, int *dimmer)
{
    const MergedElement &e = merged.elements[size_t(i)];
    double value = e.value; // the merged record's final value
    *dimmer = dimmerSlotOf(e.slot, i);
    if (*dimmer >= 0) {
        // Absent (-1) or above 1 leaves the value as it is.
        const double a = merged.valueAt(*dimmer);
        // The dimmer scales first, the level from grand master and blackout after it. A value of
        // 0.8 under a dimmer at 0.5 becomes 0.4, and a grand master of 0.5 brings it to 0.2.
        if (a >= 0.0 && a <= 1.0)
            value = a <= 0.0 ? 0.0 : value * a;
    }
    value = clampUnit(value * level);
    OutputSlot &slot = m_plans->lastOutput[size_t(i)];
    const bool known = i < finals.size();
    // The final record as it was: nothing to touch.
    if (known && reused == 2 && flagsSame && slot.value == value) {
        // The universe is returned even though the record is untouched, because the universes are
        // built again in this cycle and need the value.
        if (slot.universe >= 1 && slot.universe <= 32768)
            return slot.universe;
        warnInvalidUniverse(finals.at(i));
        return 0;
    }
    const RenderedLightValue &m = m_mergedState.values.at(i);
    const bool same = known && reused;
    if (!same) {
        RenderedLightValue c = m;
        c.finalValue = value;
        // The final record takes its merge mode from the parameter type alone, so a programmer
        // override shows here as HTP or LTP, unlike in the merged list.
        const bool htp = isHtpMergeType(c.parameterType);
        c.mergeMode = htp ? QStringLiteral("HTP") : QStringLiteral("LTP");
        c.htp = htp;
        c.ltp = !htp;
        c.htpReplaced = false;
        if (known)
            finals[i] = std::move(c);
        else
            finals.append(std::move(c));
    }
    RenderedLightValue &c = finals[i];
    // Copies just the fields that setRecordNumbers may have changed in the merged record;
    // everything else in the final record still stands.
    if (same) {
        c.requestedValue = m.requestedValue;
        c.targetValue = m.targetValue;
        c.fadeLevel = m.fadeLevel;
        c.trackMaster = m.trackMaster;
        c.trackMasterScaled = m.trackMasterScaled;
        c.ltpOrder = m.ltpOrder;
        c.timestamp = m.timestamp;
        c.finalValue = value;
    }
    c.grandMasterScaled = level < 1.0;
    c.blackoutActive = m_blackout;
    c.dmx8Value = DmxValueMapper::toDmx8(value);
    c.dmx16Value = DmxValueMapper::toDmx16(value);
    // The slot holds the few numbers needed to write DMX, so the channel pass can run without
    // touching the larger records.
    slot.universe = c.universe;
    slot.coarseChannel = c.coarseChannel;
    slot.fineChannel = c.fineChannel;
    slot.is16Bit = c.is16Bit;
    // A virtual dimmer has no channel of its own: nothing to write.
    slot.write = c.active && c.universe >= 1 && c.universe <= 32768
        && !(c.coarseChannel < 1 && c.parameterType.compare(QLatin1String("Virtual Dimmer"), Qt::CaseInsensitive) == 0);
    slot.value = value;
    if (c.universe >= 1 && c.universe <= 32768)
        return c.universe;
    warnInvalidUniverse(c);
    return 0;
}

int LightRenderEngine::buildOutput(const QHash<int, DmxUniverse> &previous, const CycleMerge &merged,
                                   QList<RenderedLightValue> lastFinal, const std::vector<char> &reused)
{
    // Blackout counts as level 0 and leaves the merge alone, so lifting it needs only another
    // render. It also makes grandMasterScaled true, even with the grand master at full.
    const double level = m_blackout ? 0.0 : m_grandMaster;
    const qsizetype count = m_mergedState.values.size();
    // The previous final list stands element for element for the merged
    // one when it was made from the previous merged list.
    if (lastFinal.size() != qsizetype(lastElements().size()) || m_lastGeneration != m_plans->generation)
        lastFinal.clear();
    lastFinal.resize(std::min(lastFinal.size(), count));
    lastFinal.reserve(count);
    std::vector<char> &wanted = m_plans->universeWanted;
    // One flag per universe number; 32769 entries let 32768 be used as an index. The table is kept
    // between cycles, so the flags set here must be cleared again below.
    if (wanted.size() < 32769)
        wanted.assign(32769, 0);
    QList<int> toRender;
    auto addUniverse = [&](int u) {
        if (!wanted[size_t(u)]) {
            wanted[size_t(u)] = 1;
            toRender.append(u);
        }
    };
    std::vector<OutputSlot> &output = m_plans->lastOutput;
    // The slots must pair with the kept records. With 10 slots and 8 new values the list was cut
    // to 8, so the lengths differ and all records are rebuilt; with 12 new values it still has 10
    // and can be reused.
    if (output.size() != size_t(lastFinal.size()))
        lastFinal.clear();
    output.resize(size_t(count));
    const bool grandMasterScaled = level < 1.0;
    // Both flags are stored in each final record, so an untouched record is correct only while
    // neither has changed.
    const bool flagsSame = grandMasterScaled == m_plans->lastGrandMasterScaled && m_blackout == m_plans->lastBlackout;
    m_plans->lastGrandMasterScaled = grandMasterScaled;
    m_plans->lastBlackout = m_blackout;
    for (qsizetype i = 0; i < count; ++i) {
        int dimmer = -1;
        const int u = finishValue(i, merged, lastFinal, reused[size_t(i)], flagsSame, level, &dimmer);
        if (u > 0)
            addUniverse(u);
        // Notes which value depends on which dimmer slot, as pairs of slot and index.
        if (dimmer >= 0)
            m_plans->log.dimmed.emplace_back(dimmer, i);
    }
    m_finalState.values = std::move(lastFinal);

    if (m_patch) {
        // The walk over the fixtures is done once and its result kept in the plans. Universes of
        // enabled fixtures are rendered even when no value plays on them.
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
            addUniverse(u);
    }
    // Routed universes are added as well, so an interface gets a frame for a universe without any
    // fixture.
    if (m_dmxInterfaceManager) {
        for (int u : m_dmxInterfaceManager->routedUniverses()) {
            if (u >= 1 && u <= 32768)
                addUniverse(u);
        }
    }
    if (envSet("ORVALIS_DEBUG_DMX")) {
        for (const RenderedLightValue &v : std::as_const(m_finalState.values))
            qCDebug(lcLight) << "[LIGHT OUTPUT]" << "fixture=" << v.fixtureUuid << "parameter=" << v.parameterName
                             << "finalValue=" << v.finalValue << "dmx8=" << v.dmx8Value << "dmx16=" << v.dmx16Value;
    }

    // Flat: the universes of this cycle by number, through wanted.
    std::vector<DmxUniverse> built;
    built.reserve(size_t(toRender.size()));
    for (int u : std::as_const(toRender)) {
        built.emplace_back(u, __FILE__, __LINE__, Q_FUNC_INFO);
    }
    std::vector<int> &indexOf = m_plans->universeIndex;
    // -1 means the universe is not built in this cycle; like wanted, the table outlives the cycle.
    if (indexOf.size() < 32769)
        indexOf.assign(32769, -1);
    for (size_t k = 0; k < built.size(); ++k)
        indexOf[size_t(toRender[qsizetype(k)])] = int(k);
    // One pass in list order: a later value on a channel replaces an earlier
    // one. Whether two values share a channel is noted: a cycle that writes
    // only some values again needs each channel to have one writer.
    std::vector<std::array<quint64, DmxUniverse::ChannelCount / 64>> written(built.size());
    bool shared = false;
    auto take = [&shared](std::array<quint64, DmxUniverse::ChannelCount / 64> &bits, int channel) {
        if (channel < 1 || channel > DmxUniverse::ChannelCount)
            return;
        // One bit per channel in 64-bit words: channel 64 is bit 63 of word 0, channel 65 is bit 0
        // of word 1. A bit that is already set shows a second writer.
        const quint64 bit = quint64(1) << ((channel - 1) & 63);
        quint64 &word = bits[size_t(channel - 1) >> 6];
        shared = shared || (word & bit);
        word |= bit;
    };
    for (qsizetype i = 0; i < count; ++i) {
        const OutputSlot &v = output[size_t(i)];
        if (!v.write)
            continue;
        const int at = indexOf[size_t(v.universe)];
        if (at < 0)
            continue;
        take(written[size_t(at)], v.coarseChannel);
        if (v.is16Bit && v.fineChannel >= 1)
            take(written[size_t(at)], v.fineChannel);
        DmxUniverse &target = built[size_t(at)];
        // A 16-bit value without a fine channel falls back to 8 bits with a warning, so its coarse
        // channel still gets the level.
        if (v.is16Bit && v.fineChannel >= 1) {
            DmxValueMapper::apply16Bit(target, v.coarseChannel, v.fineChannel, v.value);
        } else {
            if (v.is16Bit)
                qWarning() << "LightRenderEngine: missing fine channel for 16-bit value"
                           << m_finalState.values.at(i).fixtureUuid << m_finalState.values.at(i).parameterName;
            DmxValueMapper::apply8Bit(target, v.coarseChannel, v.value);
        }
    }
    m_plans->log.channelShared = shared;
    // Resets only the entries this cycle used instead of both whole tables. An entry left set
    // would keep its universe from being added next time.
    for (int u : std::as_const(toRender)) {
        indexOf[size_t(u)] = -1;
        wanted[size_t(u)] = 0;
    }
    const bool overrides = m_outputOverride && !m_outputOverride->isEmpty();
    QHash<int, DmxUniverse> universes;
    universes.reserve(qsizetype(built.size()));
    for (DmxUniverse &u : built) {
        // Blackout goes before the overrides: while it is on they are not applied at all.
        if (m_blackout)
            u.blackout();
        else if (overrides)
            m_outputOverride->applyTo(u);
        universes.insert(u.universe(), u);
    }
    // An override can name a universe that has no value, fixture or route; it gets a universe of
    // its own so that its channels are still sent.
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

    return publishUniverses(universes, previous, overrides);
}

// Makes the universes the output, with a frame each; emits universeChanged
// for those that differ from previous. Returns their number.
int LightRenderEngine::publishUniverses(const QHash<int, DmxUniverse> &universes,
                                        const QHash<int, DmxUniverse> &previous, bool overrides)
{
    QList<int> changed;
    // A universe counts as changed when it is new or when its channel bytes differ; the loop after
    // this one adds those that have disappeared.
    for (auto it = universes.cbegin(); it != universes.cend(); ++it) {
        const auto before = previous.constFind(it.key());
        if (before == previous.constEnd() || before->universe() != it->universe()
            || std::memcmp(before->data(), it->data(), DmxUniverse::ChannelCount) != 0)
            changed.append(it.key());
    }
    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
        if (!universes.contains(it.key()))
            changed.append(it.key());
    }

    // Goes up in each cycle that publishes, changed or not, and all frames of one cycle share the
    // number.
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
    m_universes = universes;
    m_frames = frames;
    // Sent only after both members are replaced, so a receiver that calls universe() or frame()
    // gets the new data. For a universe that has gone it gets a newly made one.
    for (int u : std::as_const(changed))
        emit universeChanged(u);
    return int(changed.size());
}

} // namespace Orvalis::Light
