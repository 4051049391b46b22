#pragma once

#include "control/OscParameterDescriptor.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <optional>

// Entries made on demand under one address prefix (a big cue table holds
// tens of thousands): the addresses it holds now, and the entry of one of
// them (none for any other address).
struct OscParameterFamily
{
    QString prefix;
    std::function<QStringList()> addresses;
    std::function<std::optional<OscParameterDescriptor>(const QString &address)> entry;
    // How many addresses it holds, without listing them (optional).
    std::function<int()> count;
};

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
    // A family answers for the addresses under its prefix that no single
    // entry holds.
    void registerFamily(OscParameterFamily family);
    void clear();

    int count() const;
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
    std::optional<OscParameterDescriptor> find(const QString &key) const;

    QMap<QString, OscParameterDescriptor> m_parameters;
    QList<OscParameterFamily> m_families;
};
