#include "automation/AutomationRegistry.h"

#include "automation/AutomationEngine.h"
#include "control/ControllableParameterRegistry.h"
#include "core/Slider.h"
#include "tracks/MasterTrack.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"

AutomationRegistry *AutomationRegistry::instance()
{
    static AutomationRegistry *registry = new AutomationRegistry;
    return registry;
}

AutomationRegistry::AutomationRegistry(QObject *parent)
    : QObject(parent)
{
    // The MIDI-controllable parameters follow this registry.
    ControllableParameterRegistry::instance()->setAutomationSource(this);
}

void AutomationRegistry::rebuildFromTracks(Mixer *mixer)
{
    if (m_shutdown)
        return;
    dropConnections();
    m_parameters.clear();
    if (mixer) {
        for (int i = 0; i < Mixer::trackCount(); ++i) {
            const QPointer<Track> track = Mixer::trackAt(i);
            if (!track)
                continue;
            const QString trackId = track->id().toString(QUuid::WithoutBraces);
            const QString trackName = track->name();
            const QList<Slider *> sliders = track->findChildren<Slider *>();
            for (Slider *slider : sliders) {
                // Without a name the key would not tell the faders apart.
                if (slider->objectName().isEmpty())
                    continue;
                AutomationParameter parameter;
                parameter.key = QStringLiteral("Track/%1/%2").arg(trackId, slider->objectName());
                if (contains(parameter.key))
                    continue;
                const QString sliderName = slider->name().isEmpty() ? slider->objectName() : slider->name();
                parameter.label = trackName + QLatin1Char(' ') + sliderName;
                parameter.domain = QStringLiteral("Track");
                parameter.target = trackName;
                parameter.object = slider;
                add(parameter);
            }
        }
    }
    emit registryChanged();
}

void AutomationRegistry::registerMasterTrack(MasterTrack *track)
{
    if (m_shutdown || !track)
        return;
    const auto registerFader = [this](Slider *slider, const QString &name, const QString &label) {
        if (!slider)
            return;
        AutomationParameter parameter;
        parameter.key = QStringLiteral("Master/") + name;
        parameter.label = label;
        parameter.domain = QStringLiteral("Master");
        parameter.target = QStringLiteral("Master");
        parameter.object = slider;
        add(parameter);
    };
    registerFader(track->audioSlider(), QStringLiteral("Audio"), tr("Master Audio"));
    registerFader(track->lightSlider(), QStringLiteral("Light"), tr("Master Light"));
    emit registryChanged();
}

void AutomationRegistry::registerGlobalButton(const QString &label, const QString &id,
                                              std::function<void()> trigger, QObject *owner)
{
    if (m_shutdown || label.isEmpty() || id.isEmpty() || !trigger)
        return;
    AutomationParameter parameter;
    parameter.key = QStringLiteral("Global/Transport/") + id;
    parameter.label = label;
    parameter.domain = QStringLiteral("Global");
    parameter.target = QStringLiteral("Transport");
    parameter.object = owner;
    parameter.trigger = std::move(trigger);
    add(parameter);
    emit registryChanged();
}

QStringList AutomationRegistry::keys() const
{
    QStringList list;
    list.reserve(m_parameters.size());
    for (const AutomationParameter &parameter : m_parameters)
        list << parameter.key;
    return list;
}

bool AutomationRegistry::contains(const QString &key) const
{
    for (const AutomationParameter &parameter : m_parameters) {
        if (parameter.key == key)
            return true;
    }
    return false;
}

AutomationParameter AutomationRegistry::parameter(const QString &key) const
{
    for (const AutomationParameter &parameter : m_parameters) {
        if (parameter.key == key)
            return parameter;
    }
    return {};
}

bool AutomationRegistry::trigger(const QString &key)
{
    // A copy: the trigger may change the registry while it runs.
    const std::function<void()> function = parameter(key).trigger;
    if (!function)
        return false;
    function();
    return true;
}

bool AutomationRegistry::knowsSource(QObject *obj) const
{
    if (!obj)
        return false;
    for (const AutomationParameter &parameter : m_parameters) {
        if (parameter.object == obj)
            return true;
    }
    return false;
}

void AutomationRegistry::clear()
{
    dropConnections();
    if (m_parameters.isEmpty())
        return;
    m_parameters.clear();
    emit registryChanged();
}

void AutomationRegistry::shutdown()
{
    if (m_shutdown)
        return;
    m_shutdown = true;
    AutomationEngine::instance()->shutdown();
    clear();
    dropConnections();
}

void AutomationRegistry::add(const AutomationParameter &parameter)
{
    if (parameter.object) {
        watch(parameter.object);
        m_objectOfKey.insert(parameter.key, parameter.object);
    } else {
        m_objectOfKey.remove(parameter.key);
    }
    for (AutomationParameter &existing : m_parameters) {
        if (existing.key == parameter.key) {
            existing = parameter;
            return;
        }
    }
    m_parameters << parameter;
}

void AutomationRegistry::watch(QObject *object)
{
    if (m_connections.contains(object))
        return;
    m_connections.insert(object, connect(object, &QObject::destroyed, this, [this, object] { forget(object); }));
}

void AutomationRegistry::forget(QObject *object)
{
    m_connections.remove(object);
    const qsizetype removed = m_parameters.removeIf([&](const AutomationParameter &parameter) {
        return m_objectOfKey.value(parameter.key) == object;
    });
    m_objectOfKey.removeIf([object](const auto &entry) { return entry.value() == object; });
    if (removed > 0)
        emit registryChanged();
}

void AutomationRegistry::dropConnections()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_objectOfKey.clear();
}
