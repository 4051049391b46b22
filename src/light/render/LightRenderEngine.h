#pragma once

#include "light/model/DmxFrame.h"
#include "light/model/DmxUniverse.h"
#include "light/programmer/ResolvedParameter.h"
#include "light/render/LightAutoFadeTable.h"
#include "light/render/LightClipState.h"
#include "light/render/LightCueKey.h"
#include "light/render/LightTrackContribution.h"
#include "light/render/LightTrackSource.h"
#include "light/render/ManualCrossfadeTarget.h"
#include "light/render/RenderedLightState.h"
#include "light/render/TrackLightEngine.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>
#include <vector>

class DmxInterfaceManager;
class QTimer;

namespace Orvalis::Light {

struct ClipKeyPlan;
struct Contribution;
struct CycleMerge;
struct MergedElement;
struct KeyPlan;
struct LtpKeyPlan;
struct RenderPlans;
template <typename T>
struct LtpIdTable;
class DmxOutputOverride;
class LightClock;
class LightPaletteManager;
class LightPatch;
class LightProgrammer;

// The latest value of one fixture parameter that a clip of a light track
// drove; it stays on stage between the track's clips.
struct TrackLtpValue
{
    int trackIndex = -1;
    QString fixtureId;
    QString parameter;
    double currentValue = 0.0;
    double targetValue = 0.0;
    bool active = false;
    bool intensityClass = false; // fixed at creation
    quint64 playOrder = 0; // highest of the clips that wrote it
    QString ownerClipId; // empty once that clip was released
    // The full cycle that last counted the clips writing it, and their number.
    quint64 countedInCycle = 0;
    int writers = 0;
};

// A light track's move from its previous LTP value to a new one.
struct LtpTransition
{
    int trackIndex = -1;
    QString fixtureId;
    QString parameter;
    double startValue = 0.0;
    double targetValue = 0.0;
    int durationMs = 0;
    int delayMs = 0;
    qint64 startTimeMs = 0; // light clock; 0 for slider-driven transitions
    int sliderDriven = 0;
    double progress = 0.0;
    bool done = false;
};

// Key of a track's LTP tables: fixture id and parameter, the parameter
// compared ignoring case.

struct LtpTransitionKey
{
    int trackIndex = -1;
    CueKey key;
    bool operator==(const LtpTransitionKey &other) const = default;
};
size_t qHash(const LtpTransitionKey &key, size_t seed = 0) noexcept;

// Computes what the stage lights show: merges the playing light clips, the
// light tracks' remembered LTP values and the programmer into one value per
// fixture parameter (highest for intensity, latest for the rest, programmer
// on top), applies virtual dimmers, grand master, blackout and manual DMX
// overrides, and builds one universe and one frame per output universe.
// Change notifications are coalesced into one cycle 16 ms after the first;
// the setters that change global output render at once. GUI thread only.
class LightRenderEngine : public QObject, public TrackLightEngine
{
    Q_OBJECT

public:
    enum CrossfadeMode : int { AutoMode = 0, ManualMode = 1 };
    enum ManualCrossfadeState : int { ArmedAtZero = 0, RunningUp = 1, FinishedAtOne = 2, ReturningToZero = 3 };

    explicit LightRenderEngine(QObject *parent = nullptr);
    ~LightRenderEngine() override;

    // The process-wide engine: created on first use, never deleted; it is
    // the one the tracks reach through TrackLightEngine.
    static LightRenderEngine *instance();

    // Time of fades and LTP transitions; the system's steady clock unless
    // set. The light player and clips read the same clock.
    LightClock *clock() const { return m_clock; }
    void setClock(LightClock *clock);

    LightProgrammer *programmer() const;
    LightPatch *patch() const;
    LightPaletteManager *paletteManager() const;
    ::DmxInterfaceManager *dmxInterfaceManager() const;
    DmxOutputOverride *outputOverride() const;

    QHash<int, DmxUniverse> universes() const { return m_universes; }
    QHash<int, DmxFrame> frames() const { return m_frames; }
    DmxUniverse universe(int universe) const;
    DmxFrame frame(int universe) const;
    RenderedLightState renderedValues() const { return m_finalState; }
    RenderedLightState mergedValues() const { return m_mergedState; }
    quint64 frameSequence() const { return m_frameSequence; }
    quint64 nextPlayOrder() { return m_nextPlayOrder++; }

    double trackMasterLevel(int trackIndex) const;
    bool isTrackOn(int trackIndex) const;
    bool isTrackLtp(int trackIndex) const;
    qint64 longestAutoFadeMs() const;
    double autoFadeProgress() const;
    int activeTransitionCount() const;
    // Copies of the per-track LTP tables, keyed by fixture parameter.
    QHash<int, QHash<CueKey, TrackLtpValue>> trackLtpValues() const;
    QHash<LtpTransitionKey, LtpTransition> ltpTransitions() const;

    void setPatch(LightPatch *patch);
    void setProgrammer(LightProgrammer *programmer);
    void setOutputOverride(DmxOutputOverride *outputOverride);
    void setPaletteManager(LightPaletteManager *manager);
    void setDmxInterfaceManager(::DmxInterfaceManager *manager);
    void setLightTracks(const QList<LightTrackSource *> &tracks);
    // The same for a list of a class that implements the source.
    template<typename Track>
    void setLightTracks(const QList<Track *> &tracks)
    {
        QList<LightTrackSource *> sources;
        sources.reserve(tracks.size());
        for (Track *track : tracks)
            sources.append(track);
        setLightTracks(sources);
    }
    double grandMaster() const { return m_grandMaster; }
    bool isBlackout() const { return m_blackout; }
    void setBlackout(bool on) override;
    void setGrandMaster(double value) override;
    void setTrackMaster(int trackIndex, double level);
    void setTrackPaused(int trackIndex, bool paused);

    // Manual crossfade mode and state, as the master track reads them.
    void setManualCrossfadeEnabled(bool enabled);
    void setCrossfadeMode(int mode);
    int crossfadeMode() const override { return m_crossfadeMode; }
    int crossfadeState() const override { return m_crossfadeState; }
    bool isManualCrossfadeMode() const { return m_crossfadeMode == ManualMode; }
    double lastProgress() const { return m_lastProgress; }
    void clearLaunchCancelled() override;
    void resetManualCrossfade() override;
    void prepareGo() override;
    // The crossfade faders (0..1); each step runs the stroke's state machine.
    void setManualCrossfadeInPosition(double value) override;
    void setManualCrossfadeOutPosition(double value) override;
    void setManualCrossfadePosition(double value) override;
    void setManualTarget(const ManualCrossfadeTarget &target) override;
    ManualCrossfadeTarget manualTarget() const { return m_manualTarget; }
    void cancelManualLaunch() override;
    bool isLaunchCancelled() const { return m_launchCancelled; }
    bool isStrokeStarted() const { return m_strokeStarted; }
    QSet<QString> outgoingClipIds() const { return m_outgoingClipIds; }
    QSet<int> tracksToRelease() const { return m_tracksToRelease; }

    // Requests a cycle 16 ms after the first pending request; within a
    // GO's prompt window, at the next pass of the event loop.
    void requestRender();
    void scheduleRender() override;
    void renderNow();
    // A GO played light: renders at once, and for the next ms milliseconds
    // renders each request without coalescing, so the first steps of the
    // GO's fades leave as the players take them.
    void renderForGo(int ms);
    bool isInGoWindow() const;
    bool isRenderPending() const;

    void clearLightData();
    void shutdown();
    bool isShutDown() const { return m_shutdown; }

    // Clip-state table.
    void publishClipState(const LightClipState &state);
    void registerManualClip(const LightClipState &state);
    void removeClip(const QString &clipId);
    // removeClip without its render, for a clip whose next run the caller
    // publishes at once (a replay); false when the table does not hold it.
    bool removeClipWithoutRender(const QString &clipId);
    void releaseLightClipSourceCompletely(const QString &clipId);
    void releaseTrack(int trackIndex);
    void markTrackForCleanup(int trackIndex);
    int activeFadeCount() const override;
    QList<LightClipState> clipStates() const;
    void setLightTrack(LightTrackSource *track);
    void removeLightTrack(const QString &trackId);

    // Fades and LTP state.
    double ltpStartValue(const QString &fixtureId, const QString &parameter, double defaultValue,
                         QString *source) const;
    double ltpStartValue(const QString &fixtureId, const QString &parameter, double defaultValue) const
    {
        return ltpStartValue(fixtureId, parameter, defaultValue, nullptr);
    }
    // The name the light clip and player use.
    double resolveStartValue(const QString &fixtureId, const QString &parameter, double defaultValue,
                             QString *source) const
    {
        return ltpStartValue(fixtureId, parameter, defaultValue, source);
    }
    double dmxOutputValue(const QString &fixtureId, const QString &parameter) const;
    // The last render's playback value (before the programmer); 0 when absent.
    double playbackValue(const QString &fixtureId, const QString &parameter) const;
    double ltpTransitionValue(int trackIndex, const QString &fixtureId, const QString &parameter,
                              double position) const;
    void advanceLtpTransitions();
    void updateTrackLtpValue(const QString &clipId, int trackIndex, const QString &fixtureId,
                             const QString &parameter, double currentValue, double targetValue, quint64 playOrder,
                             bool intensityClass);
    void registerLtpTransition(const LtpTransition &transition);
    void releaseClipLtpState(const QString &clipId);
    void releaseTrackLtpState(int trackIndex);

    // What is on stage for a clip or a track.
    double underlyingValue(const QString &fixtureId, const QString &parameter, const QString &excludedClipId) const;
    double valueBeneathClip(const QString &fixtureId, const QString &parameter, const QString &excludedClipId) const
    {
        return underlyingValue(fixtureId, parameter, excludedClipId);
    }
    QList<LightTrackContribution> trackValues(int trackIndex) const;
    QList<LightTrackContribution> trackContributions(int trackIndex) const { return trackValues(trackIndex); }
    static double interpolateFade(double start, double target, double progress, int curve);

    const QHash<QString, LightAutoFade> &autoFades() const { return m_autoFades.all(); }
    const QHash<QString, LightAutoFade> &manualFades() const { return m_manualFades; }

    // Cycles that merge again only what some clips' fades moved: on unless
    // set off, when every cycle is a full one. Both give the same output.
    void setPartialCyclesEnabled(bool enabled) { m_partialCycles = enabled; }
    quint64 partialCycleCount() const { return m_partialCycleCount; }

    // Puts the engine into (or out of) a manual stroke as the crossfade
    // does: for tests of the cycle while a stroke runs.
    void setManualStrokeForTesting(bool runningUp, double inPosition, double outPosition,
                                   const QHash<QString, LightAutoFade> &manualFades,
                                   const QSet<QString> &outgoingClipIds);
    // Stores a render result as the cycle would; for tests of the readers.
    void setLastRenderForTesting(const QList<RenderedLightValue> &playback, const QList<RenderedLightValue> &final);

public slots:
    void render();
    void onInputChanged();

signals:
    void renderStarted();
    void renderFinished();
    void outputChanged();
    void universeChanged(int universe);
    void renderError(const QString &message);
    void rendered();
    void clipStateChanged(const Orvalis::Light::LightClipState &state);
    void clipReleased(const QString &clipId);

private:
    int planOf(const QString &cueKey);
    const LtpKeyPlan &planOfLtp(const TrackLtpValue &value, int ltpId);
    void resolveInto(KeyPlan &plan);
    // The plan of the clip's values: the kept one for its own cue values,
    // valid until the next call otherwise.
    QList<ClipKeyPlan> &clipPlan(const LightClipState &state, const QHash<QString, double> &values);
    // The automatic fade's numbers of the key, copied again when the
    // version of its clip's fades (AutoFadeTable::versionOf) moved.
    void takeAutoFade(ClipKeyPlan &key, quint64 fadesVersion) const;
    void forgetPlans();
    // The clip was published again or stopped: its fades are taken again,
    // its plan too unless its values are the same table.
    void forgetClipPlan(const QString &clipId);
    // The track's transition on the LTP key id at the position; -1.0 when none runs.
    double ltpTransitionValueOf(int trackIndex, int ltpId, double position) const;
    bool hasTransitions() const;

    void stepManualCrossfade(double position);
    void startStroke(double position);
    void finishStroke();
    void resetStroke();
    LightAutoFade makeManualFade(const LightClipState &state, const QString &cueKey, const QString &fixtureId,
                                 const QString &parameter, double start, double target, bool fadeIn) const;
    void onTrackDestroyed(QObject *track);
    bool isManualRunningUp() const { return m_crossfadeMode == ManualMode && m_crossfadeState == RunningUp; }
    // A clip registered for the next stroke stands at the fader's zero until
    // the stroke starts: it neither shows nor leaves values on its track.
    bool waitsForStroke(const LightClipState &state) const { return m_manualRegisteredClipIds.contains(state.clipId); }
    bool isStale(const LightClipState &state) const;
    void releaseState(LightClipState &state) const;
    int removeFadesOfClip(QHash<QString, LightAutoFade> &fades, const QString &clipId);
    void registerAutoTransition(int trackIndex, const LightAutoFade &fade);
    void updateTrackLtpValue(LtpIdTable<TrackLtpValue> &table, const QString &clipId, int trackIndex,
                             const KeyPlan &plan, double currentValue, double targetValue, quint64 playOrder);
    LightTrackSource *trackAt(int trackIndex) const;

    // Stages of the cycle.
    void purgeFinishedFades();
    // Takes the timed fades of the clips whose fades run to the clock's now.
    void advanceTimedFades();
    bool timedFadesRun(const LightClipState &state) const;
    // The fade's value now: a running timed fade at the clock's instant.
    double fadeValueNow(const LightAutoFade &fade) const;
    void resolveClipValues(CycleMerge &merged);
    QHash<QString, double> clipValues(const LightClipState &state);
    void applyTrackLtpValues(CycleMerge &merged);
    void endOutgoingClips(CycleMerge &merged);
    void applyProgrammer(CycleMerge &merged);
    // A cycle that merges and writes again only the values that clips whose
    // fades moved touch; false, having changed nothing, when anything else
    // changed since the last cycle.
    bool renderChangedSlots(qint64 cycleStart, qint64 cycleDelta);
    // Notes what the cycle just made was made from, for the next cycle.
    void noteCycleInputs(bool logComplete);
    void forgetLastMerge();
    const std::vector<MergedElement> &lastElements() const;
    void finishCycle(qint64 cycleStart, qint64 cycleDelta, int changedUniverses);
    int finishValue(qsizetype i, const CycleMerge &merged, QList<RenderedLightValue> &finals, char reused,
                    bool flagsSame, double level, int *dimmer);
    int publishUniverses(const QHash<int, DmxUniverse> &universes, const QHash<int, DmxUniverse> &previous,
                         bool overrides);
    // Returns the number of changed universes.
    int buildOutput(const QHash<int, DmxUniverse> &previous, const CycleMerge &merged,
                    QList<RenderedLightValue> lastFinal, const std::vector<char> &reused);
    // The merged records of the cycle, reusing the previous cycle's record
    // of every element that comes from the same source (reused[i] set).
    QList<RenderedLightValue> mergedRecords(const CycleMerge &merged, QList<RenderedLightValue> last,
                                            std::vector<char> &reused);
    RenderedLightValue recordOf(const Contribution &contribution, const CycleMerge &merged) const;
    RenderedLightValue recordOf(const MergedElement &element, const CycleMerge &merged) const;
    int dimmerSlotOf(int slot, qsizetype mergedIndex);
    void warnInvalidUniverse(const RenderedLightValue &value) const;
    void logAfterOutput(qint64 cycleStart, qint64 cycleDelta, int changedUniverses);
    RenderedLightValue buildValue(const LightClipState &state, const ResolvedParameter &resolution, double target,
                                  const LightAutoFade *fade, const QString &sourceType, const QString &sourceLabel,
                                  const QString &clipId, const QString &trackText) const;

    QPointer<QTimer> m_renderTimer;
    QPointer<LightPatch> m_patch;
    QPointer<LightProgrammer> m_programmer;
    QPointer<LightPaletteManager> m_paletteManager;
    QPointer<::DmxInterfaceManager> m_dmxInterfaceManager;
    QPointer<DmxOutputOverride> m_outputOverride;
    // A watched light track: its source is read only while its object lives.
    struct HeldTrack
    {
        QPointer<QObject> object;
        LightTrackSource *source = nullptr;
        LightTrackSource *live() const { return object ? source : nullptr; }
    };
    QList<HeldTrack> m_lightTracks;
    QHash<QString, LightClipState> m_clipStates;
    QHash<int, DmxUniverse> m_universes;
    QHash<int, DmxFrame> m_frames;
    RenderedLightState m_finalState;
    RenderedLightState m_mergedState;
    // Playback values of the last cycle (before the programmer): the first
    // m_playbackCount values of m_playbackBase, which shares the merged
    // list, with the final values of those the programmer replaced. So the
    // cycle copies no list for them.
    RenderedLightState m_playbackBase;
    qsizetype m_playbackCount = 0;
    QHash<qsizetype, double> m_playbackReplacedValues;
    bool m_blackout = false;
    bool m_shutdown = false;
    double m_grandMaster = 1.0;
    int m_crossfadeMode = AutoMode;
    int m_crossfadeState = ArmedAtZero;
    bool m_strokeStarted = false;
    bool m_launchCancelled = false;
    double m_lastProgress = 0.0;
    double m_position = 0.0;
    double m_inPosition = 0.0;
    double m_outPosition = 0.0;
    AutoFadeTable m_autoFades;
    QHash<QString, LightAutoFade> m_manualFades;
    ManualCrossfadeTarget m_manualTarget;
    QSet<QString> m_outgoingClipIds;
    QSet<QString> m_manualRegisteredClipIds;
    QSet<int> m_tracksToRelease;
    quint64 m_nextPlayOrder = 1;
    quint64 m_frameSequence = 0;

    LightClock *m_clock = nullptr;
    std::unique_ptr<RenderPlans> m_plans;
    qint64 m_lastCycleStart = 0;
    // Light-clock end of the GO's prompt window; 0: none.
    qint64 m_goWindowEndMs = 0;
    qsizetype m_lastMergedCount = 0;
    // The plans' generation the last cycle's merge was made in: what the
    // records of the merged list stand for.
    quint64 m_lastGeneration = 0;
    bool m_partialCycles = true;
    quint64 m_partialCycleCount = 0;
    QDateTime m_cycleUtc; // stamped on the values of one cycle
    QDateTime m_cycleLocal;
};

} // namespace Orvalis::Light
