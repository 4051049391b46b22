#include "automation/AutomationEngine.h"

AutomationEngine *AutomationEngine::instance()
{
    static AutomationEngine *engine = new AutomationEngine;
    return engine;
}

AutomationEngine::AutomationEngine(QObject *parent)
    : QObject(parent)
{
}

void AutomationEngine::setProjectLoading(bool loading)
{
    m_projectLoading = loading;
    if (loading)
        stopAllClips();
}

void AutomationEngine::handleManualChange(QObject *source, double value)
{
    if (m_shutdown)
        return;
    if (source) {
        for (auto it = m_runningClips.cbegin(); it != m_runningClips.cend(); ++it) {
            if (it.value() == source)
                m_overrides.insert({it.key(), source});
        }
    }
    emit manualChangeHandled(source, value);
}

QStringList AutomationEngine::runningClipKeys() const
{
    return m_runningClips.keys();
}

void AutomationEngine::shutdown()
{
    if (m_shutdown)
        return;
    m_shutdown = true;
    stopAllClips();
}

void AutomationEngine::stopAllClips()
{
    m_runningClips.clear();
    m_overrides.clear();
}
