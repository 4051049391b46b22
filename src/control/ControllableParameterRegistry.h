#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <functional>

class AutomationParameterSource;

// One parameter a MIDI controller can drive. The default record (empty id)
// stands for an id that is not registered.
struct ControllableParameter
{
    QString id;
    QString name;
    double minimum = 0.0;
    double maximum = 1.0;
    QPointer<QObject> target;
    std::function<QVariant()> getter;
    std::function<void(const QVariant &)> setter;
};

// The process-wide list of parameters MIDI can control, rebuilt from the
// automation registry. Every automatable parameter is reachable under its
// automation key, a primary id ("Orvalis/track/%1/%2" or
// "Orvalis/global/transport/%1") and a track-form id; controlled objects
// carry their id in the property "orvalisParameterAddress". Also mirrors
// the MIDI learn state.
class ControllableParameterRegistry : public QObject
{
    Q_OBJECT
public:
    // Created on first use, never deleted.
    static ControllableParameterRegistry *instance();

    // The automation registry, installed when it is made.
    void setAutomationSource(AutomationParameterSource *source) { m_source = source; }
    // clear, then one to three entries per automation parameter. An id
    // already taken stays with its first owner (tracks first, then the
    // master strip, then the transport buttons).
    void registerFromAutomationRegistry();
    // Adds or replaces the entry with the record's id and tags its target
    // and the objects below it (but not those that are themselves targets
    // of registered entries, nor anything below them).
    void registerParameter(const ControllableParameter &parameter);
    void clear();

    // Ids are looked up through currentId.
    bool contains(const QString &id) const { return m_parameters.contains(currentId(id)); }
    // The id itself when registered; else, for an automation key that names a
    // track by its name, the key that names it by its id, when registered.
    QString currentId(const QString &id) const;
    // A copy, or the default record.
    ControllableParameter parameter(const QString &id) const;
    QStringList parameterIds() const { return m_parameters.keys(); }
    QList<ControllableParameter> parameters() const { return m_parameters.values(); }
    int count() const { return int(m_parameters.size()); }
    // The id an object carries, empty when it is not bound.
    QString boundId(const QObject *object) const;

    // Writes the value through the entry's setter; false for an unknown id.
    bool applyValue(const QString &id, double value);

    bool isMidiLearnEnabled() const { return m_midiLearnEnabled; }
    void setMidiLearnEnabled(bool enabled);
    QString pendingLearnParameter() const { return m_pendingLearnParameter; }
    void setPendingLearnParameter(const QString &id);
    void clearPendingLearnParameter();

    // The track form of an id, and the text helpers it uses.
    static QString trackFormId(const QString &ownerType, int trackIndex, const QString &parameterKey,
                               const QString &subParameterKey);
    static QString transportId(const QString &word);
    static QString sanitizeIdPart(const QString &part);
    static QString lowerFirst(const QString &text);

signals:
    void parametersChanged();
    void midiLearnEnabledChanged(bool enabled);
    void pendingLearnParameterChanged(const QString &parameterId);

private:
    explicit ControllableParameterRegistry(QObject *parent = nullptr);
    void bind(QObject *object, const QString &id, bool root);
    void onBoundObjectDestroyed(QObject *object);

    AutomationParameterSource *m_source = nullptr;
    QHash<QString, ControllableParameter> m_parameters;
    // Every object that carries "orvalisParameterAddress", with its id.
    QHash<QObject *, QString> m_targets;
    // Targets of the entries: tagging stops at them.
    QSet<const QObject *> m_ownTargets;
    QString m_pendingLearnParameter;
    bool m_midiLearnEnabled = false;
};
