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
    m_parameters.clear();
    if (m_source) {
        const QStringList sourceKeys = m_source->keys();
        for (const QString &key : sourceKeys)
            m_parameters << m_source->parameter(key);
    }
    emit parametersChanged();
}

QStringList ControllableParameterRegistry::keys() const
{
    QStringList list;
    list.reserve(m_parameters.size());
    for (const AutomationParameter &parameter : m_parameters)
        list << parameter.key;
    return list;
}
