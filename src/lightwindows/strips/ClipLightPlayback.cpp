// Play, stop, release, pause and resume of a light clip.
#include "lightwindows/strips/ClipLight.h"

#include "base/Logging.h"
#include "light/model/ParameterType.h"
#include "light/render/LightClock.h"
#include "light/render/LightCue.h"
#include "light/render/LightCueKey.h"
#include "light/render/LightRenderEngine.h"

#include <QDebug>
#include <QTimer>

using namespace Orvalis::Light;

// deleteLater keeps the timer object alive until control returns to the event loop, so this may
// run from the timer's own timeout. The null pointer tells pause and resume that no fade timer
// exists.
void ClipLight::dropFadeTimer()
{
    if (!m_fadeTimer)
        return;
    m_fadeTimer->stop();
    m_fadeTimer->deleteLater();
    m_fadeTimer = nullptr;
}

void ClipLight::dropDelayTimer()
{
    if (!m_delayTimer)
        return;
    m_delayTimer->stop();
    m_delayTimer->deleteLater();
    m_delayTimer = nullptr;
}

// A start of 5000 read at 5200 gives 200. A start of 0 or less counts as not started, and a clock
// behind the start gives 0, not a negative time.
qint64 ClipLight::fadeClockElapsedMs() const
{
    if (m_fadeClock <= 0)
        return 0;
    return std::max<qint64>(LightRenderEngine::instance()->clock()->nowMs() - m_fadeClock, 0);
}

void ClipLight::restartFadeClock()
{
    m_fadeClock = LightRenderEngine::instance()->clock()->nowMs();
}

void ClipLight::play(bool withoutfade)
{
    const LightCue cue = effectiveCue();
    const QList<ProgrammerEntry> entries = cue.state.activeEntries();
    if (entries.isEmpty())
        return;

    // The payload goes to column(), the track index: recover it first, or
    // the GO would be sent to no track.
    const int cellColumn = Clip::column();
    if (m_trackIndex < 0 && cellColumn >= 0) {
        m_trackIndex = cellColumn;
        qWarning() << "[LightOwner] trackIndex recovered from column" << "clipId=" << idText()
                   << "column=" << cellColumn << "trackIndex=" << m_trackIndex;
    }

    // The player drops the previous run of this clip, which the engine
    // reports as a release: a pending stop must not take it for its own.
    m_releasePending = false;
    Clip::play(withoutfade);

    m_releaseByEngine = false;
    m_lightPlaying = true;
    m_releasePending = false;
    m_lightPaused = false;
    setIsplaying(true);

    LightRenderEngine *engine = LightRenderEngine::instance();
    m_playOrder = engine->nextPlayOrder();
    m_startedAt = QDateTime::currentDateTimeUtc();
    m_stoppedAt = QDateTime();

    // Levels are kept under canonical parameter names. Entries with a blank name and negative
    // levels are left out, so a key may be missing.
    m_capturedStartValues.clear();
    const RenderedLightState rendered = engine->renderedValues();
    for (const ProgrammerEntry &entry : entries) {
        const QString fixture = entry.fixtureUuid.trimmed();
        const QString parameter = entry.parameterName.trimmed();
        if (fixture.isEmpty() || parameter.isEmpty())
            continue;
        const QString canonical = canonicalParameterName(parameter);
        const double value = rendered.value(fixture, canonical);
        if (value >= 0.0)
            m_capturedStartValues.insert(CueKey(fixture, canonical), clampUnit(value));
    }

    m_fadeStartValues.clear();
    m_autoFades.clear();
    dropDelayTimer();
    dropFadeTimer();
    // Without UniqueConnection, a clip played again would run onClipReleased once per earlier
    // play.
    connect(engine, &LightRenderEngine::clipReleased, this, &ClipLight::onClipReleased, Qt::UniqueConnection);

    m_lightFading = false;
    m_releaseByEngine = true;
    m_currentFadeValue = withoutfade ? 1.0 : 0.0;

    const QString uuid = idText();
    emit clipBecameActive(uuid);
    emit started();
    emit fadeValueChanged(m_currentFadeValue);
    emit stateChanged();
}

// With m_releaseByEngine set, the clip stays marked as playing until onClipReleased hears of its
// release; a playing clip without that flag is ended at once by markStopped.
void ClipLight::stop(double timeout, double delayout)
{
    Clip::stop(timeout, delayout);
    dropDelayTimer();
    if (!m_lightPlaying && !m_releaseByEngine)
        return;
    if (m_lightPlaying && !m_releaseByEngine) {
        markStopped();
        return;
    }
    m_releasePending = true;
    // A timeout of 0 or -1 falls back to the clip's own outtime().
    m_pendingFadeOutMs = timeout > 0.0 ? roundMs(timeout) : roundMs(outtime());
    if (m_lightFading)
        dropFadeTimer();
    m_lightFading = false;
    emit stateChanged();
}

// Callers run emitIdleSignals only afterwards, so its listeners already find the clip idle.
void ClipLight::resetToIdle()
{
    dropFadeTimer();
    m_currentFadeValue = 0.0;
    m_lightFading = false;
    m_releaseByEngine = false;
    m_lightPlaying = false;
    m_releasePending = false;
    setIsplaying(false);
    m_pendingFadeOutMs = -1;
    m_fadeStartValues.clear();
    m_capturedStartValues.clear();
    m_autoFades.clear();
    m_stoppedAt = QDateTime::currentDateTimeUtc();
}

void ClipLight::emitIdleSignals()
{
    emit fadeValueChanged(0.0);
    emit stopped();
    emit clipBecameInactive(idText());
    emit stateChanged();
}

void ClipLight::onClipReleased(const QString &clipId)
{
    // Releases of other clips, and those no stop() asked for, are ignored. resetToIdle clears the
    // flag, so a repeated report does nothing.
    if (clipId != idText() || !m_releasePending)
        return;
    resetToIdle();
    emitIdleSignals();
}

void ClipLight::markStopped()
{
    resetToIdle();
    if (fadeDebug())
        qCDebug(lcLight) << "[LightFade] stopped" << "row=" << row() << "column=" << Clip::column();
    emitIdleSignals();
    // By now m_releasePending is false, so a release reported for this removal cannot emit the
    // idle signals a second time.
    LightRenderEngine::instance()->removeClip(idText());
}

void ClipLight::pause()
{
    if (!m_lightPlaying || m_lightPaused)
        return;
    m_lightPaused = true;
    if (m_fadeTimer) {
        // Banks the stretch run so far: a fade clock started at 1000 and paused at 1600 adds 600.
        // resume restarts the clock, so the time spent paused is never counted.
        m_pausedElapsedMs += double(fadeClockElapsedMs());
        m_fadeTimer->stop();
    }
    emit paused();
    emit stateChanged();
}

void ClipLight::resume()
{
    if (!m_lightPlaying || !m_lightPaused)
        return;
    m_lightPaused = false;
    if (m_fadeTimer) {
        restartFadeClock();
        m_fadeTimer->start();
    }
    emit resumed();
    emit stateChanged();
}

// Unlike the drop methods, this keeps the timer objects and their pointers.
void ClipLight::stopFadeTimers()
{
    if (m_delayTimer)
        m_delayTimer->stop();
    if (m_fadeTimer)
        m_fadeTimer->stop();
    m_lightFading = false;
}
