#pragma once

#include "control/AutomationParameterSource.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

#include <functional>

class MasterTrack;
class Mixer;

// The process-wide list of automatable parameters, in registration order:
// the faders of the tracks and of the master strip, and the global buttons.
// A parameter whose object is destroyed leaves the registry.
class AutomationRegistry : public QObject, public AutomationParameterSource
{
    Q_OBJECT
public:
    // Created on first use, never deleted.
    static AutomationRegistry *instance();

    // Empties the registry and registers every fader of every live track of
    // the mixer's track list. Nothing once shut down.
    void rebuildFromTracks(Mixer *mixer);
    // The master strip's audio and light faders.
    void registerMasterTrack(MasterTrack *track);
    // A boolean parameter under "Global/Transport/<id>" whose triggering runs
    // the function. Nothing when shut down or label, id or trigger is empty.
    void registerGlobalButton(const QString &label, const QString &id, std::function<void()> trigger,
                              QObject *owner);

    QStringList keys() const override;
    bool contains(const QString &key) const;
    // A default record for an unknown key.
    AutomationParameter parameter(const QString &key) const override;
    // Runs the parameter's trigger; false when it has none.
    bool trigger(const QString &key);
    bool knowsSource(QObject *obj) const;
    void clear();

    // Once only: shuts the automation engine down, clears the registry and
    // drops its connections.
    void shutdown();
    bool isShutdown() const { return m_shutdown; }

signals:
    void registryChanged();

private:
    explicit AutomationRegistry(QObject *parent = nullptr);
    // Adds the parameter, or replaces the one with the same key in place.
    void add(const AutomationParameter &parameter);
    void watch(QObject *object);
    void forget(QObject *object);
    void dropConnections();

    QList<AutomationParameter> m_parameters;
    // The destroyed connection of every registered object, and the object
    // each key was registered with (guarded pointers read null too early to
    // tell which parameters a dying object had).
    QHash<QObject *, QMetaObject::Connection> m_connections;
    QHash<QString, QObject *> m_objectOfKey;
    bool m_shutdown = false;
};
