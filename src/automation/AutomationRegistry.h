#pragma once

#include "control/AutomationParameter.h"
#include "control/AutomationParameterDescriptor.h"
#include "control/AutomationParameterSource.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>

#include <functional>

class AudioTrack;
struct AutomationClip;
class MasterTrack;
class Mixer;
class QWidget;
class Track;
class VideoTrack;

// The process-wide table of automatable parameters, filed by automation key
// ("/Audio/<track id>/Volume/Main"), each with its place in the domain /
// target / parameter / sub-parameter hierarchy. A track's keys name it by its
// stable id, so a renamed track keeps them; the key that names the track by
// its name (as older show files hold it) still finds the parameter.
// Registering a parameter wires its target control as a manual source
// (recorder first, engine second); a destroyed target takes its entries with
// it. Keys are stored in show files.
class AutomationRegistry : public QObject, public AutomationParameterSource
{
    Q_OBJECT
public:
    using ParameterPtr = QSharedPointer<AutomationParameter>;

    // Created on first use, never deleted.
    static AutomationRegistry *instance();

    // Files the parameter and its descriptor under the parameter's id,
    // replacing an entry of the same key. Nothing once shut down, for a null
    // parameter or an empty id.
    void registerParameter(const ParameterPtr &parameter, const AutomationParameterDescriptor &descriptor);
    // A key that names a track by its name finds the parameter too.
    ParameterPtr parameter(const QString &key) const override;
    // The parameter registered last with that target.
    ParameterPtr parameterForTarget(QObject *target) const;
    QList<ParameterPtr> parameters() const;
    QStringList keys() const override;
    QList<AutomationParameterDescriptor> descriptors() const;
    // The empty descriptor for a key that is not registered.
    AutomationParameterDescriptor descriptor(const QString &key) const override;
    // The tracks by index, each in registration (catalogue) order, then the
    // master strip in the catalogue's order, then the transport buttons in
    // registration order, whatever the order in which they were registered.
    QList<ParameterPtr> orderedParameters() const override;
    bool contains(const QString &key) const { return m_parameters.contains(currentKey(key)); }
    // The key the parameter is filed under: the key itself, or for a key
    // that names a track by its name, the key that names it by its id.
    QString currentKey(const QString &key) const override;
    // Files every curve of the clip, and its primary address, under its
    // current key; true when one changed. A curve whose current key the clip
    // already holds keeps its own.
    bool useCurrentKeys(AutomationClip &clip) const;
    // A registered parameter targets the object.
    bool knowsSource(QObject *object) const { return !parameterForTarget(object).isNull(); }

    // Passes the operator's moves of the control on as manual changes, once
    // per control: the framework fader, a dial (normalised), a checkable
    // button (1 or 0) or a double spin box. What the program writes into
    // the control is no manual change. Other objects are remembered without
    // a connection.
    void connectManualSource(QObject *source);
    // Drops every entry, the manual sources' connections and the insert
    // racks' connections.
    void clear();
    // clear, then registerTrack for every live track of the mixer's list.
    void rebuildFromTracks(Mixer *mixer);
    // Once only: shuts the automation engine down and clears; nothing
    // registers afterwards.
    void shutdown();
    bool isShutdown() const { return m_shutDown; }

    // The catalogue: what each strip, the master strip and the transport
    // buttons register.
    void registerTrack(Track *track);
    void registerAudioTrackControls(AudioTrack *track);
    void registerAudioTrackInsertControls(AudioTrack *track);
    // Drops the track's insert entries and registers them again.
    void refreshInsertControls(AudioTrack *track);
    void registerVideoTrackControls(VideoTrack *track);
    void registerMasterTrack(MasterTrack *strip);
    // A button under /Global/Transport/Button/<id>: a true value runs the
    // trigger on the next event-loop pass; reading gives false.
    void registerGlobalButton(const QString &label, const QString &id, std::function<void()> trigger,
                              QObject *owner);

    // Key words.
    static QString sanitizeKeyPart(const QString &part);
    static QString makeKey(const QStringList &parts);
    static AutomationParameterDescriptor makeDescriptor(
        const QString &domainLabel, const QString &domainKey, const QString &targetLabel, const QString &targetKey,
        const QString &parameterLabel, const QString &parameterKey, const QString &subParameterLabel,
        const QString &subParameterKey, const QString &ownerDomain, const QString &ownerLabel,
        const QString &ownerType, const QString &ownerName, int trackIndex);
    static QString domainLabelFor(const QObject *track);
    static QString domainKeyFor(const QObject *track);
    static QString targetLabelFor(const QWidget *track);
    // The track's id; a strip without one, or no track, as targetNameKeyFor.
    static QString targetKeyFor(const QWidget *track);
    // The sanitised target label: the target word of keys that named tracks
    // by their names.
    static QString targetNameKeyFor(const QWidget *track);

private:
    explicit AutomationRegistry(QObject *parent = nullptr);
    void onManualChange(QObject *source, double value);
    void onTargetDestroyed(QObject *target, const QString &key);
    // Makes and registers one entry with the descriptor's key.
    void add(const AutomationParameterDescriptor &descriptor, int kind, double minimum, double maximum,
             QObject *target, AutomationParameter::Getter getter, AutomationParameter::Setter setter);
    // Also files the key under the track's name word, when that differs.
    void addNameKey(const QString &key, const QString &idWord, const QString &nameWord);
    void forgetKey(const QString &key);
    // A track's entry with the track's owner words.
    void addTrackEntry(Track *track, const QString &parameterLabel, const QString &parameterKey,
                       const QString &subLabel, const QString &subKey, int kind, QObject *target,
                       AutomationParameter::Getter getter, AutomationParameter::Setter setter);

    QHash<QString, ParameterPtr> m_parameters;
    QHash<QString, AutomationParameterDescriptor> m_descriptors;
    QHash<QObject *, QString> m_keyByTarget;
    // Key naming the track by its name -> current key, and back.
    QHash<QString, QString> m_keyByNameKey;
    QHash<QString, QString> m_nameKeyByKey;
    QSet<QObject *> m_manualSources;
    // One refresh connection per insert rack, dropped by clear.
    QHash<QObject *, QMetaObject::Connection> m_rackConnections;
    // Registration stamp of each key, for orderedParameters.
    QHash<QString, quint64> m_sequence;
    quint64 m_nextSequence = 0;
    bool m_shutDown = false;
};
