#pragma once

#include "control/OscParameterDescriptor.h"

#include <QMap>
#include <QStringList>

// The OSC address tree: parameters keyed by their normalised address.
// Getters and setters run on the caller's thread (the GUI thread).
class OscParameterRegistry
{
public:
    // A leading "/" added, every "//" collapsed; empty stays empty.
    static QString normalizeAddress(const QString &address);

    // Stores a copy under the normalised address, its value taken from the
    // getter, replacing an entry with the same address. An empty address
    // is ignored.
    void registerParameter(const OscParameterDescriptor &descriptor);
    void registerParameter(OscParameterDescriptor &&descriptor);
    void clear();

    int count() const { return int(m_parameters.size()); }
    bool contains(const QString &address) const;
    // The stored entry; a default one for an unknown address.
    OscParameterDescriptor descriptor(const QString &address) const;
    QStringList addresses() const; // sorted
    // The getter's answer (the stored value without getter); invalid when unknown.
    QVariant value(const QString &address) const;
    // Runs the setter when the access is "rw", "wo" or "trigger" (a trigger
    // without a value gets true); false when unknown, refused or without
    // setter. After a success the entry stores its getter's answer.
    bool setValue(const QString &address, const QVariant &value);

private:
    QMap<QString, OscParameterDescriptor> m_parameters;
};
