#pragma once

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
    // Replaces the list with the automation registry's parameter keys
    // (empty before the registry exists).
    void registerFromAutomationRegistry();
    QStringList keys() const;
    int count() const { return int(m_keys.size()); }

signals:
    void parametersChanged();

private:
    explicit ControllableParameterRegistry(QObject *parent = nullptr);

    AutomationParameterSource *m_source = nullptr;
    // The keys of the automation registry's parameters at the last rebuild.
    QStringList m_keys;
};
