#pragma once

#include "control/OscParameterDescriptor.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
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

// The category keys the API document always lists, in this order.
inline const QStringList KnownOscCategories = {
    QStringLiteral("transport"), QStringLiteral("table"),    QStringLiteral("clips"),
    QStringLiteral("tracks"),    QStringLiteral("audio"),    QStringLiteral("video"),
    QStringLiteral("surfaces"),  QStringLiteral("light"),    QStringLiteral("automation"),
    QStringLiteral("meters"),    QStringLiteral("status"),
};

// The OSC address tree: parameters keyed by their normalised address,
// filled by a provider on every rebuild. Getters and setters run on the
// caller's thread (the GUI thread).
class OscParameterRegistry : public QObject
{
    Q_OBJECT
public:
    using Provider = std::function<void()>;

    explicit OscParameterRegistry(QObject *parent = nullptr);
    ~OscParameterRegistry() override;

    // Blanks trimmed, a leading "/" added, every run of slashes made one;
    // empty (or blank) gives empty.
    static QString normalizeAddress(const QString &address);
    static QStringList knownCategories();

    // Replaces the provider without running it.
    void setProvider(Provider provider);
    // Empties the tree, runs the provider, then emits registryChanged once.
    void rebuild();

    // Stores a copy under the normalised address, its value taken from the
    // getter, replacing an entry with the same address. An empty address
    // is ignored. No signal.
    void registerParameter(const OscParameterDescriptor &descriptor);
    void registerParameter(OscParameterDescriptor &&descriptor);
    // A family answers for the addresses under its prefix that no single
    // entry holds.
    void registerFamily(OscParameterFamily family);
    // Removes one entry; emits registryChanged in any case.
    void unregisterParameter(const QString &address);
    void clear();

    int count() const;
    bool contains(const QString &address) const;
    // The stored entry; a default one for an unknown address.
    OscParameterDescriptor descriptor(const QString &address) const;
    QStringList addresses() const; // sorted
    // Every entry with its stored value (getters not called), sorted by address.
    QList<OscParameterDescriptor> parameters() const;
    // The getter's answer (the stored value without getter); invalid when unknown.
    QVariant value(const QString &address) const;
    // Runs the setter when the access is "rw", "wo" or "trigger" (a trigger
    // without a value gets true); false when unknown, refused or without
    // setter. A number entry ("float", "int", "list") refuses NaN and the
    // infinities without calling its setter, and the log names the first
    // refusal of each address since the last rebuild. After a success the
    // entry, as it is then, stores its getter's answer and
    // parameterValueChanged is emitted, unless the setter's rebuild removed
    // the address.
    bool setValue(const QString &address, const QVariant &value);

    // The document that answers "/Orvalis/exposeParameters".
    QJsonObject apiDescription() const;

signals:
    void registryChanged();
    void parameterValueChanged(const QString &address, const QVariant &value);

private:
    // Without getter call when withValue is false (a family's entry).
    std::optional<OscParameterDescriptor> find(const QString &key, bool withValue = true) const;
    void reset();

    QHash<QString, OscParameterDescriptor> m_parameters;
    QList<OscParameterFamily> m_families;
    Provider m_provider;
    // Addresses whose refused number the log has named since the last rebuild.
    QSet<QString> m_refusalsNamed;
};
