#pragma once

#include "automation/AutomationParameter.h"

#include <QList>
#include <QObject>
#include <QStringList>

// The process-wide list of parameters MIDI can control, taken from the
// automation registry.
class ControllableParameterRegistry : public QObject
{
    Q_OBJECT
public:
    // Created on first use, never deleted.
    static ControllableParameterRegistry *instance();

    // Replaces the list with a copy of the automation registry's parameters.
    void registerFromAutomationRegistry();
    QStringList keys() const;
    int count() const { return int(m_parameters.size()); }

signals:
    void parametersChanged();

private:
    explicit ControllableParameterRegistry(QObject *parent = nullptr);

    QList<AutomationParameter> m_parameters;
};
