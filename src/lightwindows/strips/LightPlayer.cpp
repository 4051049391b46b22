/*
 * Turns clip payloads into published light states and keeps the running ones in a table of
 * runtimes keyed by clip id. play builds a state, then either starts a runtime through startClip
 * or, during a manual crossfade, registers the clip with the engine and notes only its id. Track
 * index, master, pause and freeze changes are written to the runtimes and reach the engine through
 * publishState. Because publishing emits a signal whose slots may change the table, those loops
 * walk a copy.
 */
#include "lightwindows/strips/LightPlayer.h"

#include "light/render/LightClock.h"
#include "light/render/LightRenderEngine.h"

#include <QTimer>

#include <cmath>

namespace Orvalis::Light {

namespace {
std::function<bool()> &manualCrossfadeQuery()
{
    // Being local to the function, the query is constructed on first use, so it can be installed
    // whatever the order of static initialisation.
    static std::function<bool()> query;
    return query;
}
} // namespace

LightPlayer::LightPlayer(QObject *parent) : Player(parent) {}

void LightPlayer::setManualCrossfadeQuery(std::function<bool()> query)
{
    manualCrossfadeQuery() = std::move(query);
}

bool LightPlayer::isManualCrossfadeRunning()
{
    const std::function<bool()> &query = manualCrossfadeQuery();
    return query && query();
}

LightPlayer::~LightPlayer()
{
    // Values of clips still held must not stay on stage without an owner.
    QSet<QString> ids = m_manualClipIds;
    // Ids come from both tables because manual clips have no runtime. Both are emptied before the
    // engine is called, so code reacting to a removal finds no held clips.
    for (auto it = m_runtimes.constBegin(); it != m_runtimes.constEnd(); ++it) {
        if (it.value()->fadeTimer)
            it.value()->fadeTimer->stop();
        ids.insert(it.key());
    }
    m_runtimes.clear();
    m_manualClipIds.clear();
    if (ids.isEmpty())
        return;
    if (LightRenderEngine *engine = renderEngine()) {
        for (const QString &id : std::as_const(ids))
            engine->removeClip(id);
    }
}

QString LightPlayer::typeKey()
{
    return QStringLiteral("light");
}

LightRenderEngine *LightPlayer::renderEngine() const
{
    if (m_engineSet)
        return m_engine.data();
    return LightRenderEngine::instance();
}

void LightPlayer::setRenderEngine(LightRenderEngine *engine)
{
    m_engine = engine;
    // Passing null returns to the process-wide engine, whereas an engine that was set and then
    // destroyed leaves this true and renderEngine() null.
    m_engineSet = engine != nullptr;
}

qint64 LightPlayer::nowMs() const
{
    const LightRenderEngine *engine = renderEngine();
    const LightClock *clock = engine ? engine->clock() : nullptr;
    return (clock ? clock : LightClock::system())->nowMs();
}

// The pointer is borrowed: it is null for an unknown id and must not be kept past the removal of
// the runtime.
const LightClipRuntime *LightPlayer::runtime(const QString &clipId) const
{
    return m_runtimes.value(clipId).get();
}

QStringList LightPlayer::runtimeIds() const
{
    return m_runtimes.keys();
}

// Slots of fadeValueChanged run before the engine gets the state. The state is a reference into a
// runtime, so callers hold a shared pointer to keep it alive meanwhile.
void LightPlayer::publishState(LightClipState &state)
{
    state.trackMaster = m_trackMaster;
    emit fadeValueChanged(state.fadeValue);
    if (LightRenderEngine *engine = renderEngine())
        engine->publishClipState(state);
}

void LightPlayer::refreshParameter()
{
    // A copy: a slot of fadeValueChanged may change the table.
    const auto runtimes = m_runtimes;
    for (const auto &rt : runtimes)
        publishState(rt->state);
}

bool LightPlayer::play(QVariantHash clip, bool withfade)
{
    LightRenderEngine *engine = renderEngine();
    const bool manual = isManualCrossfadeRunning();
    // A clip started during a manual stroke must not reset the crossfade that is bringing it in.
    if (!manual && engine) {
        engine->prepareGo();
        engine->resetManualCrossfade();
    }

    // Flips the slot and notes the payload's row and column in it.
    noteChannel(clip);

    LightClipState state = buildClipState(*this, clip);
    state.trackIndex = m_trackIndex;
    state.trackMaster = m_trackMaster;
    state.playOrder = engine ? engine->nextPlayOrder() : 0;
    state.isPlaying = false;
    state.paused = false;
    state.fading = false;
    state.phase = LightClipState::NotStarted;
    state.fadeValue = withfade ? 0.0 : 1.0;

    m_currentClipId = state.clipId;

    // A manual clip gets no timed fades and no runtime. Methods that walk m_runtimes, such as
    // pause and stopRow, therefore pass it by; destroyRuntime and the destructor still remove it
    // from the engine.
    if (manual) {
        state.isPlaying = true;
        state.paused = false;
        state.phase = LightClipState::FadingIn;
        state.autoFades.clear();
        m_manualClipIds.insert(state.clipId);
        if (engine)
            engine->registerManualClip(state);
    } else {
        startClip(state, withfade);
    }
    return true;
}

void LightPlayer::Rec(QVariantHash clip)
{
    play(clip, true);
}

void LightPlayer::stop(qreal timeout)
{
    if (!m_currentClipId.isEmpty())
        releaseClip(m_currentClipId, timeout, -1.0);
}

void LightPlayer::stopAll(qreal timeout)
{
    stopAll(double(timeout), -1.0);
}

void LightPlayer::stopAll(double timeout, double delayOut)
{
    // A release may end in destroyRuntime: walk a snapshot.
    const QStringList ids = m_runtimes.keys();
    for (const QString &id : ids)
        releaseClip(id, timeout, delayOut);
}

void LightPlayer::stopRow(int row, double timeout, double delayOut)
{
    QStringList ids;
    for (auto it = m_runtimes.constBegin(); it != m_runtimes.constEnd(); ++it) {
        if (it.value()->state.row == row)
            ids.append(it.key());
    }
    for (const QString &id : std::as_const(ids))
        releaseClip(id, timeout, delayOut);
}

void LightPlayer::pause(bool pause)
{
    // All runtimes are updated before the first is published, so a slot reacting to that one does
    // not find the others still unchanged.
    for (const auto &rt : std::as_const(m_runtimes)) {
        // A pause holds the values of this instant.
        if (pause)
            catchUp(*rt);
        rt->state.paused = pause;
    }
    const auto runtimes = m_runtimes;
    for (const auto &rt : runtimes) {
        rt->state.paused = pause;
        if (rt->fadeTimer) {
            if (pause)
                rt->fadeTimer->stop();
            else if (rt->state.fading) // a finished or frozen fade stays still
                rt->fadeTimer->start();
        }
        publishState(rt->state);
    }
}

void LightPlayer::setTrackIndex(int index)
{
    m_trackIndex = index;
    const auto runtimes = m_runtimes;
    for (const auto &rt : runtimes) {
        rt->state.trackIndex = index;
        publishState(rt->state);
    }
}

void LightPlayer::setTrackMaster(double value)
{
    // Limits the level to 0..1: 1.3 becomes 1, -0.2 becomes 0, and NaN fails both comparisons and
    // also becomes 0.
    m_trackMaster = value > 1.0 ? 1.0 : (value > 0.0 ? value : 0.0);
    if (LightRenderEngine *engine = renderEngine())
        engine->setTrackMaster(m_trackIndex, m_trackMaster);
    refreshParameter();
}

void LightPlayer::freezeAutoFadesForManualCrossfade()
{
    const auto runtimes = m_runtimes;
    for (const auto &rt : runtimes) {
        if (rt->fadeTimer)
            rt->fadeTimer->stop();
        // The stroke takes the fades over from where they are now.
        catchUp(*rt);
        for (LightAutoFade &fade : rt->state.autoFades)
            fade.timed = false;
        // With this cleared, a later pause(false) does not restart the step timer.
        rt->state.fading = false;
        publishState(rt->state);
    }
}

// Reports the clips as no longer playing but keeps their runtimes; ids without a runtime are
// skipped.
void LightPlayer::markClipsAsStopped(const QSet<QString> &clipIds)
{
    for (const QString &id : clipIds) {
        const auto rt = runtimeOf(id);
        if (!rt)
            continue;
        rt->state.fading = false;
        emit isPlayed(rt->state.row, rt->state.column, false);
    }
}

// The engine is told even when no runtime was found, which is how a manual clip is taken out.
void LightPlayer::destroyRuntime(const QString &clipId)
{
    dropRuntime(clipId);
    if (LightRenderEngine *engine = renderEngine())
        engine->removeClip(clipId);
}

void LightPlayer::dropRuntime(const QString &clipId)
{
    // take hands over the table's shared pointer, so the runtime outlives the clean-up below. The
    // timer is deleted later because its own step may have led here.
    const auto rt = m_runtimes.take(clipId);
    m_manualClipIds.remove(clipId);
    if (rt && rt->fadeTimer) {
        rt->fadeTimer->stop();
        rt->fadeTimer->deleteLater();
    }
}

// Only runtimes count, so a manual clip does not make its row occupied.
bool LightPlayer::hasClipAtRow(int row) const
{
    for (const auto &rt : m_runtimes) {
        if (rt->state.row == row)
            return true;
    }
    return false;
}

} // namespace Orvalis::Light
