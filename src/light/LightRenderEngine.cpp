#include "light/LightRenderEngine.h"

#include "core/Logging.h"

#include <algorithm>
#include <cmath>

namespace Orvalis::Light {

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

LightRenderEngine *LightRenderEngine::instance()
{
    static LightRenderEngine *const engine = new LightRenderEngine;
    return engine;
}

double LightRenderEngine::playbackValue(const QString &fixtureId, const QString &parameter) const
{
    return std::max(0.0, LightOutputSnapshot::value(m_playbackValues, fixtureId, parameter));
}

void LightRenderEngine::setGrandMaster(double level)
{
    if (m_shuttingDown)
        return;
    const double clamped = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
    if (clamped == m_grandMaster || qFuzzyCompare(clamped, m_grandMaster))
        return;
    m_grandMaster = clamped;
    qCDebug(lcLight) << "LightRenderEngine grand master" << clamped;
    render();
}

void LightRenderEngine::setBlackout(bool on)
{
    if (m_shuttingDown || on == m_blackout)
        return;
    m_blackout = on;
    qCDebug(lcLight) << "LightRenderEngine blackout" << (on ? "true" : "false");
    render();
}

void LightRenderEngine::render()
{
}

void LightRenderEngine::setLastRenderForTesting(const QList<RenderedLightValue> &playback,
                                                const QList<RenderedLightValue> &final)
{
    m_playbackValues = playback;
    m_finalValues = final;
}

} // namespace Orvalis::Light
