#pragma once

#include "control/AutomationParameter.h"

#include <QSharedPointer>
#include <QStringList>

// Where the MIDI-controllable parameters come from: the automation registry
// implements it and installs itself in the controllable-parameter registry
// when it is made.
class AutomationParameterSource
{
public:
    virtual QStringList keys() const = 0;
    // Null for a key that is not registered.
    virtual QSharedPointer<AutomationParameter> parameter(const QString &key) const = 0;

protected:
    ~AutomationParameterSource() = default;
};
