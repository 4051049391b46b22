#pragma once

#include "control/AutomationParameter.h"
#include "control/AutomationParameterDescriptor.h"

#include <QList>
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
    // The empty descriptor for a key that is not registered.
    virtual AutomationParameterDescriptor descriptor(const QString &key) const = 0;
    // The key a parameter is filed under for a key that names it another way
    // (a track by its name); the key itself when there is no other.
    virtual QString currentKey(const QString &key) const { return key; }
    // Every parameter in a fixed order that does not depend on the order of
    // registration: the tracks by index (each in its catalogue order), then
    // the master strip in its catalogue order, then the transport buttons.
    virtual QList<QSharedPointer<AutomationParameter>> orderedParameters() const = 0;

protected:
    ~AutomationParameterSource() = default;
};
