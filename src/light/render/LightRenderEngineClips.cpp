// The render engine's clip-state table and its watched light tracks.
#include "light/render/LightRenderEngine.h"

#include "base/Logging.h"
#include "light/model/ParameterType.h"
#include "light/render/LightClock.h"
#include "light/render/LightRenderKeys.h"
#include "light/render/LightRenderPlans.h"

#include <QDebug>

#include <algorithm>

namespace Orvalis::Light {

using namespace RenderKeys;

namespace {

// Both the category's debug level and the environment variable must be on. Only the variable's
// presence counts, so setting it to an empty value also enables the messages.
bool fadeLogging()
{
    return lcLight().isDebugEnabled() && qEnvironmentVariableIsSet("ORVALIS_DEBUG_FADE");
}

// Either sign is enough: a clip that merely stopped playing counts as released here, even if its
// phase was not moved to Released.
bool isReleased(const LightClipState &state)
{
    return state.phase == LightClipState::Released || !state.isPlaying;
}

// The clip id of a fade key: the part before the first "/", or the whole key
// when it has none or begins with one.
QString clipIdOfFadeKey(const QString &key)
{
    const qsizetype at = key.indexOf(QLatin1Char('/'));
    return at > 0 ? key.left(at) : key;
}

// Same start, target and times, and the same clip: a later step of one fade.
bool sameFadeTiming(const LightAutoFade &held, const LightAutoFade &fade)
{
    // The current value and progress are left out of the comparison because they change with each
    // step. A cancelled fade on either side never matches, so publishing it counts as a new fade.
    // The isSharedWith test settles ids that share one buffer without comparing characters.
    return held.startedAtMs == fade.startedAtMs && held.startValue == fade.startValue
        && held.targetValue == fade.targetValue && held.durationMs == fade.durationMs
        && held.delayMs == fade.delayMs && !held.cancelled && !fade.cancelled
        && (held.clipId.isSharedWith(fade.clipId) || held.clipId == fade.clipId);
}

} // namespace

// Stale means a late publish would revive a clip that was already released. The play order tells a
// late message from a new launch: with a released entry at play order 7, an incoming playing state
// with 7 is stale, while one with 8 is a fresh start. A state that is not playing is never stale.
bool LightRenderEngine::isStale(const LightClipState &state) const
{
    const auto existing = m_clipStates.constFind(state.clipId);
    return existing != m_clipStates.constEnd() && isReleased(*existing) && state.isPlaying
        && state.playOrder == existing->playOrder;
}

// Empties the state in place but keeps its clip id, track index and play order. The entry stays in
// the table afterwards, and isStale needs that kept play order to recognise a late publish of the
// same launch.
void LightRenderEngine::releaseState(LightClipState &state) const
{
    state.isPlaying = false;
    state.paused = false;
    state.fading = false;
    state.phase = LightClipState::Released;
    state.autoFades.clear();
    state.cueValues.clear();
    state.startValues.clear();
    state.fadeValue = 0.0;
}

int LightRenderEngine::removeFadesOfClip(QHash<QString, LightAutoFade> &fades, const QString &clipId)
{
    // The slash belongs to the prefix so that removing clip "a1" leaves the fades of clip "a10"
    // alone.
    const QString prefix = clipId + QLatin1Char('/');
    // Any non-const call may move the table (a shared one is copied), so it
    // is only made when there is something to remove.
    const auto keys = std::as_const(fades).keyBegin();
    if (std::none_of(keys, std::as_const(fades).keyEnd(), [&prefix](const QString &key) { return key.startsWith(prefix); }))
        return 0;
    return int(fades.removeIf([&prefix](const auto &it) { return it.key().startsWith(prefix); }));
}

// Stores a clip's new state and merges its auto fades into the fade table. Fades that a running
// manual fade has taken over are dropped, unstamped ones get a start time, and those completed
// earlier in the same launch stay completed. The adjusted copy, not the caller's state, is stored
// and sent with the signal.
void LightRenderEngine::publishClipState(const LightClipState &state)
{
    if (m_shutdown)
        return;
    if (isStale(state)) {
        qCCritical(lcLight) << "[StalePublish] blocking re-activation of released clip" << state.clipId
                            << "playOrder=" << state.playOrder << "incoming isPlaying=" << state.isPlaying
                            << "existing isPlaying=" << m_clipStates.value(state.clipId).isPlaying;
        return;
    }
    LightClipState copy = state;
    bool rejected = false;
    bool changed = false;
    // The copy's fade table is only written (so copied) for a fade to stamp
    // or to drop; the fade keys are built in one reused buffer.
    QString &key = m_plans->fadeKeyScratch;
    // The loop walks the caller's table while removals and stamps go to the copy, so the iterator
    // stays valid throughout.
    for (auto it = state.autoFades.constBegin(); it != state.autoFades.constEnd(); ++it) {
        key.resize(0);
        key.append(copy.clipId).append(QLatin1Char('/')).append(it.key());
        // A manual fade under the same key wins: the published auto fade reaches neither the fade
        // table nor the track's transitions.
        if (!m_manualFades.isEmpty() && m_manualFades.contains(key)) {
            rejected = true;
            if (fadeLogging())
                qCDebug(lcLight) << "[AutoFadeBlocked] stale auto timer ignored, fade is in manual" << key;
            copy.autoFades.remove(it.key());
            continue;
        }
        const LightAutoFade *fade = &*it;
        // A start time below 1 means not started yet. The clock's time is written into the copy
        // and the pointer moved to it, so everything after this, including the timing comparison,
        // sees the stamped time. A fade sent again with 0 therefore counts as a new one unless the
        // held fade began in that same millisecond.
        if (fade->startedAtMs < 1) {
            LightAutoFade &stamped = copy.autoFades[it.key()];
            stamped.startedAtMs = m_clock->nowMs();
            fade = &stamped;
        }
        // A fade published again with its timing unchanged is the same fade
        // moving on: its transition runs already and is not restarted.
        bool sameFade = false;
        // The put call stands before "|| changed" on purpose: the other way round,
        // short-circuiting would skip storing each fade after the first change.
        changed = m_autoFades.put(copy.clipId, key, *fade, &sameFade,
                                  [fade](const LightAutoFade &held) { return sameFadeTiming(held, *fade); })
            || changed;
        // A negative track index means the clip has no track, so there is nothing to register a
        // transition on.
        if (copy.trackIndex >= 0 && !sameFade)
            registerAutoTransition(copy.trackIndex, *fade);
    }
    if (changed)
        m_autoFades.touch(copy.clipId);
    const auto existing = m_clipStates.constFind(copy.clipId);
    // Within one launch a completed fade stays completed: the held entry replaces the incoming
    // one, so a publish with older progress cannot set it moving again. Under a different play
    // order the old fades are not carried over. This has to happen before the insert below, which
    // overwrites the held state.
    if (existing != m_clipStates.constEnd() && existing->playOrder == copy.playOrder) {
        for (auto it = existing->autoFades.constBegin(); it != existing->autoFades.constEnd(); ++it) {
            if (it->done && !it->cancelled)
                copy.autoFades.insert(it.key(), *it);
        }
    }
    // The new state is in the table before the signal goes out, so a directly connected receiver
    // that asks for clipStates() already finds it.
    m_clipStates.insert(copy.clipId, copy);
    forgetClipPlan(copy.clipId);
    emit clipStateChanged(copy);
    if (rejected && fadeLogging())
        qCDebug(lcLight) << "[AutoFadeBlocked] rejected stale params for clip" << copy.clipId;
    requestRender();
}

// Stores a clip that is to come in with the next manual stroke and notes its id, which startStroke
// takes as its incoming set. No render is requested here. A clip without a track is refused, as is
// a stale one.
void LightRenderEngine::registerManualClip(const LightClipState &state)
{
    if (m_shutdown)
        return;
    if (state.trackIndex < 0) {
        qCCritical(lcLight) << "[ManualRegister] REFUSED invalid trackIndex" << "clipId=" << state.clipId
                            << "row=" << state.row << "column=" << state.column
                            << "cueValues=" << state.cueValues.size();
        return;
    }
    if (isStale(state)) {
        qCCritical(lcLight) << "[StalePublish] blocking re-activation of released clip (manual register)"
                            << state.clipId;
        return;
    }
    LightClipState copy = state;
    // The clip's auto fades are dropped because the stroke builds its own manual fades for the cue
    // values.
    copy.autoFades.clear();
    m_clipStates.insert(copy.clipId, copy);
    forgetClipPlan(copy.clipId);
    m_manualRegisteredClipIds.insert(copy.clipId);
    emit clipStateChanged(copy);
    qCDebug(lcLight) << "[ManualRegister] accepted clip=" << copy.clipId << "trackIndex=" << copy.trackIndex
                     << "cueValues=" << copy.cueValues.size() << "playOrder=" << copy.playOrder;
}

// Renders first and signals afterwards, so receivers hear of the release once the output no longer
// waits for it. An unknown id does neither. A released clip keeps its entry, so removing it again
// renders and signals again.
void LightRenderEngine::removeClip(const QString &clipId)
{
    if (!removeClipWithoutRender(clipId))
        return;
    render();
    // A clip that waits for its release hears of it here too.
    emit clipReleased(clipId);
}

// Marks the clip as released without erasing its entry, and returns false only on shutdown or for
// an unknown id. The order matters: the last fade values are copied to the track first, because
// the steps after that empty the tables they are read from.
bool LightRenderEngine::removeClipWithoutRender(const QString &clipId)
{
    if (m_shutdown)
        return false;
    const auto entry = m_clipStates.find(clipId);
    if (entry == m_clipStates.end())
        return false;
    // What the clip leaves on its track is its last published value: the
    // last step of a fade-out may come with the removal, unrendered.
    const auto track = entry->trackIndex >= 0 && !entry->autoFades.isEmpty() ? m_plans->trackLtp.find(entry->trackIndex)
                                                                              : m_plans->trackLtp.end();
    if (track != m_plans->trackLtp.end()) {
        ++m_plans->ltpVersion;
        // The fade table holds the newest values; the state keeps a fade as
        // it was when it completed.
        QHash<CueKey, double> last;
        for (auto it = entry->autoFades.constBegin(); it != entry->autoFades.constEnd(); ++it) {
            const auto newest = m_autoFades.constFind(fadeKey(clipId, it.key()));
            const LightAutoFade &fade = newest != m_autoFades.constEnd() ? *newest : *it;
            last.insert(CueKey(fade.fixtureId, fade.parameter), fade.currentValue);
        }
        // Only values this clip still owns are updated. One that another clip has taken over on
        // the same track keeps that clip's value, and one without a fade stays as it was.
        for (TrackLtpValue &value : track->items) {
            if (value.ownerClipId != clipId)
                continue;
            const auto found = last.constFind(CueKey(value.fixtureId, value.parameter));
            if (found != last.constEnd())
                value.currentValue = *found;
        }
    }
    m_autoFades.removeClip(clipId);
    removeFadesOfClip(m_manualFades, clipId);
    releaseClipLtpState(clipId);
    m_manualRegisteredClipIds.remove(clipId);
    m_outgoingClipIds.remove(clipId);
    releaseState(*entry);
    forgetClipPlan(clipId);
    return true;
}

// The thorough release used by finishStroke and releaseTrack. Unlike removeClip it signals even
// for an unknown clip and does not render, which is left to the caller. It also does not carry
// last fade values over to the track, so finishStroke does that beforehand.
void LightRenderEngine::releaseLightClipSourceCompletely(const QString &clipId)
{
    if (clipId.isEmpty())
        return;
    qCDebug(lcCrossfadeManual) << "[ManualRelease] releaseLightClipSourceCompletely clip=" << clipId;
    const int autoRemoved = int(m_autoFades.removeClip(clipId));
    const int manualRemoved = removeFadesOfClip(m_manualFades, clipId);
    m_outgoingClipIds.remove(clipId);
    m_manualRegisteredClipIds.remove(clipId);
    releaseClipLtpState(clipId);
    const auto entry = m_clipStates.find(clipId);
    const bool found = entry != m_clipStates.end();
    if (found) {
        releaseState(*entry);
        forgetClipPlan(clipId);
    }
    // These hold the results of all clips, not just this one. Until they are filled again, a
    // lookup of a rendered value finds nothing.
    m_finalState.values.clear();
    m_playbackBase.values.clear();
    m_playbackCount = 0;
    m_playbackReplacedValues.clear();
    emit clipReleased(clipId);
    qCDebug(lcCrossfadeManual) << "[ManualRelease] removed autoFades=" << autoRemoved
                               << "manualFades=" << manualRemoved << "clipFound=" << found
                               << "outgoingRemaining=" << m_outgoingClipIds.size();
    if (found && autoRemoved == 0 && manualRemoved == 0)
        qCritical() << "[ManualStop] BUG clip found but no fade states removed" << "clipId=" << clipId;

    // The check that follows only reports. It looks for the id and slash anywhere in a key, which
    // is wider than the prefix match used for removal.
    const QString needle = clipId + QLatin1Char('/');
    auto ghosts = [&needle](const QHash<QString, LightAutoFade> &fades) {
        QStringList keys;
        for (auto it = fades.constBegin(); it != fades.constEnd(); ++it) {
            if (it.key().contains(needle))
                keys.append(it.key());
        }
        return keys;
    };
    const QStringList autoGhosts = ghosts(m_autoFades.all());
    const QStringList manualGhosts = ghosts(m_manualFades);
    if (!autoGhosts.isEmpty())
        qCritical() << "[ManualRelease] BUG auto fades still exist for released clip" << "clipId=" << clipId
                    << "keys=" << autoGhosts;
    if (!manualGhosts.isEmpty())
        qCritical() << "[ManualRelease] BUG manual fades still exist for released clip" << "clipId=" << clipId
                    << "keys=" << manualGhosts;
    qCDebug(lcCrossfadeManual) << "[ManualReleaseVerify] clip=" << clipId << "ghostRendered=" << 0
                               << "ghostAutoFades=" << autoGhosts.size() << "ghostManualFades=" << manualGhosts.size()
                               << "inClipStates=" << m_clipStates.contains(clipId)
                               << "inOutgoingIds=" << m_outgoingClipIds.contains(clipId);
    if (autoGhosts.isEmpty() && manualGhosts.isEmpty())
        qCDebug(lcCrossfadeManual) << "[ManualRelease] no ghost values remain after release";
}

void LightRenderEngine::releaseTrack(int trackIndex)
{
    if (m_shutdown)
        return;
    // The ids are collected first because each release signals its receivers, and they may change
    // the table. Released entries keep their track index, so clips released earlier on this track
    // are included.
    QStringList ids;
    for (const LightClipState &state : std::as_const(m_clipStates)) {
        if (state.trackIndex == trackIndex)
            ids.append(state.clipId);
    }
    for (const QString &id : std::as_const(ids))
        releaseLightClipSourceCompletely(id);
    releaseTrackLtpState(trackIndex);
    qCDebug(lcLight) << "[StopClip] released track" << trackIndex << "removedClips=" << ids.size();
    render();
}

// Only notes the track. The next startStroke turns its playing clips into outgoing ones,
// finishStroke releases it, and resetStroke drops marks that are still left.
void LightRenderEngine::markTrackForCleanup(int trackIndex)
{
    if (trackIndex < 0 || m_shutdown)
        return;
    m_tracksToRelease.insert(trackIndex);
    qCDebug(lcLight) << "[StopClip] marked track for cleanup" << trackIndex;
}

// The unit depends on the mode: single fades while a manual stroke runs up, clips otherwise. Two
// playing clips with three moving fades each give 6 in the first case and 2 in the second. The
// automatic count skips paused and stopped clips.
int LightRenderEngine::activeFadeCount() const
{
    if (isManualRunningUp()) {
        return int(std::count_if(m_manualFades.cbegin(), m_manualFades.cend(), [](const LightAutoFade &f) {
            return !f.done && !f.cancelled && !f.settled;
        }));
    }
    QSet<QString> clips;
    for (auto it = m_autoFades.constBegin(); it != m_autoFades.constEnd(); ++it) {
        const LightAutoFade &fade = it.value();
        if (fade.done || fade.cancelled || fade.settled)
            continue;
        const QString clipId = clipIdOfFadeKey(it.key());
        if (clips.contains(clipId))
            continue;
        const auto state = m_clipStates.constFind(clipId);
        if (state != m_clipStates.constEnd() && state->isPlaying && !state->paused)
            clips.insert(clipId);
    }
    const int count = int(clips.size());
    if (count > 0 && m_crossfadeMode == AutoMode && m_crossfadeState == ArmedAtZero && !m_strokeStarted
        && m_lastProgress < 0.001)
        qCritical() << "[FadeGhost] activeFadeCount > 0 while system is idle" << "count=" << count;
    return count;
}

// The hash has no order of its own, so the list is sorted by play order and then by clip id, which
// makes it the same on each call. Released clips are included.
QList<LightClipState> LightRenderEngine::clipStates() const
{
    QList<LightClipState> states = m_clipStates.values();
    std::sort(states.begin(), states.end(), [](const LightClipState &a, const LightClipState &b) {
        if (a.playOrder != b.playOrder)
            return a.playOrder < b.playOrder;
        return a.clipId < b.clipId;
    });
    return states;
}

// Adds a track once, ignoring null tracks, tracks without an object and repeats. The object is
// held by a QPointer because the engine does not own it and it may be destroyed at any time.
void LightRenderEngine::setLightTrack(LightTrackSource *track)
{
    if (m_shutdown || !track)
        return;
    QObject *object = track->sourceObject();
    if (!object)
        return;
    for (const HeldTrack &held : std::as_const(m_lightTracks)) {
        if (held.object.data() == object)
            return;
    }
    m_lightTracks.append(HeldTrack{QPointer<QObject>(object), track});
    // Once per object, however often it is set again.
    disconnect(object, nullptr, this, nullptr);
    track->watchSource(this, [this] { onInputChanged(); });
    connect(object, &QObject::destroyed, this, &LightRenderEngine::onTrackDestroyed);
}

void LightRenderEngine::onTrackDestroyed(QObject *track)
{
    // Walking backwards keeps the remaining indexes valid after a removal. The held pointer may
    // already read null by the time destroyed() arrives, so null entries go as well. The argument
    // is only compared, not used as a track.
    for (qsizetype i = m_lightTracks.size() - 1; i >= 0; --i) {
        const QPointer<QObject> &held = m_lightTracks.at(i).object;
        if (held.isNull() || held.data() == track)
            m_lightTracks.removeAt(i);
    }
    if (!m_shutdown)
        render();
}

void LightRenderEngine::removeLightTrack(const QString &trackId)
{
    if (m_shutdown)
        return;
    // Entries whose object is gone are swept out along with the match.
    for (qsizetype i = m_lightTracks.size() - 1; i >= 0; --i) {
        const LightTrackSource *held = m_lightTracks.at(i).live();
        if (!held || held->sourceId() == trackId)
            m_lightTracks.removeAt(i);
    }
    render();
}

// Returns the first live track with this index in the order they were added, or null when there is
// none or after shutdown.
LightTrackSource *LightRenderEngine::trackAt(int trackIndex) const
{
    if (m_shutdown)
        return nullptr;
    for (const HeldTrack &held : m_lightTracks) {
        LightTrackSource *track = held.live();
        if (track && track->sourceIndex() == trackIndex)
            return track;
    }
    return nullptr;
}

// Without a track the three queries below fall back to neutral answers: full master, switched on
// and not LTP, so a missing track does not dim or mute its clips.
double LightRenderEngine::trackMasterLevel(int trackIndex) const
{
    const LightTrackSource *track = trackAt(trackIndex);
    return track ? track->sourceMaster() : 1.0;
}

bool LightRenderEngine::isTrackOn(int trackIndex) const
{
    const LightTrackSource *track = trackAt(trackIndex);
    return track ? track->sourceOn() : true;
}

bool LightRenderEngine::isTrackLtp(int trackIndex) const
{
    const LightTrackSource *track = trackAt(trackIndex);
    return track && track->sourceLtp();
}

} // namespace Orvalis::Light
