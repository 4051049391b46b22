#include "control/ControllableParameterRegistry.h"

#include "control/AutomationParameterSource.h"

ControllableParameterRegistry *ControllableParameterRegistry::instance()
{
    static ControllableParameterRegistry *registry = new ControllableParameterRegistry;
    return registry;
}

ControllableParameterRegistry::ControllableParameterRegistry(QObject *parent)
    : QObject(parent)
{
}

void ControllableParameterRegistry::registerFromAutomationRegistry()
{
    m_keys.clear();
    if (m_source) {
        const QStringList sourceKeys = m_source->keys();
        for (const QString &key : sourceKeys) {
            if (m_source->parameter(key))
                m_keys << key;
        }
    }
    emit parametersChanged();
}

QStringList ControllableParameterRegistry::keys() const
{
    return m_keys;
}
