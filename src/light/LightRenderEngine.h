#pragma once

#include "light/RenderedLightValue.h"

#include <QList>
#include <QObject>

namespace Orvalis::Light {

// The process-wide light render engine. So far it holds the values of the
// last render and the global output settings; the render cycle fills them.
class LightRenderEngine : public QObject
{
    Q_OBJECT

public:
    // Created without a parent on first use; never deleted.
    static LightRenderEngine *instance();

    // Final values of the last render, after the output stage.
    QList<RenderedLightValue> renderedValues() const { return m_finalValues; }
    // The parameter's value among the last render's playback values (the
    // playing cues, before the programmer); 0.0 when absent.
    double playbackValue(const QString &fixtureId, const QString &parameter) const;

    double grandMaster() const { return m_grandMaster; }
    bool isBlackout() const { return m_blackout; }
    void setGrandMaster(double level);
    void setBlackout(bool on);

    // Runs one render cycle.
    void render();

    // Stores a render result as the cycle would; for tests of the readers.
    void setLastRenderForTesting(const QList<RenderedLightValue> &playback, const QList<RenderedLightValue> &final);

private:
    LightRenderEngine() = default;

    QList<RenderedLightValue> m_playbackValues;
    QList<RenderedLightValue> m_finalValues;
    double m_grandMaster = 1.0;
    bool m_blackout = false;
    bool m_shuttingDown = false;
};

} // namespace Orvalis::Light
