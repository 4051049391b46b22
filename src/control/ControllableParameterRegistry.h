#pragma once

#include "control/AutomationParameter.h"

#include <QList>
#include <QObject>
#include <QStringList>

class AutomationParameterSource;

// The process-wide list of parameters MIDI can control, taken from the
// automation registry.
class ControllableParameterRegistry : public QObject
{
    Q_OBJECT
public:
    // Created on first use, never deleted.
    static ControllableParameterRegistry *instance();

    // The automation registry, installed when it is made.
    void setAutomationSource(AutomationParameterSource *source) { m_source = source; }
    // Replaces the list with a copy of the automation registry's parameters
    // (empty before the registry exists).
    void registerFromAutomationRegistry();
    QStringList keys() const;
    int count() const { return int(m_parameters.size()); }

signals:
    void parametersChanged();

private:
    explicit ControllableParameterRegistry(QObject *parent = nullptr);

    AutomationParameterSource *m_source = nullptr;
    QList<AutomationParameter> m_parameters;
};
