#include "control/ControllableParameterRegistry.h"

#include "automation/AutomationRegistry.h"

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
    const AutomationRegistry *source = AutomationRegistry::instance();
    m_parameters.clear();
    const QStringList sourceKeys = source->keys();
    for (const QString &key : sourceKeys)
        m_parameters << source->parameter(key);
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
