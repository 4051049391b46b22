/*
 * Files each automation parameter in one hash under up to three ids, with closures that read and
 * write it, and marks the controlled objects with an id so a click on one can be traced back.
 * registerFromAutomationRegistry empties everything, collects the targets, then passes each record
 * to registerParameter, which stores it and lets bind tag the target's object tree. Lookups by id
 * go through currentId, so an older spelling of a key still resolves. The learn switch and pending
 * id are kept here too and announced by signals.
 */
#include "control/ControllableParameterRegistry.h"

#include "base/Logging.h"
#include "control/AutomationParameterSource.h"

#include <QDebug>
#include <QRegularExpression>

namespace {
const char AddressProperty[] = "orvalisParameterAddress";

// The parameter word of a track-form id.
QString parameterWord(const QString &p, const QString &s)
{
    using CPR = ControllableParameterRegistry;
    if (p == QLatin1String("Volume"))
        return QStringLiteral("volume");
    if (p == QLatin1String("Alpha"))
        return QStringLiteral("alpha");
    if (p == QLatin1String("Pan") && s == QLatin1String("Left"))
        return QStringLiteral("panLeft");
    if (p == QLatin1String("Pan") && s == QLatin1String("Right"))
        return QStringLiteral("panRight");
    // "On" is published as "mute", the opposite sense, so registerFromAutomationRegistry inverts
    // the value for owners other than the master.
    if (p == QLatin1String("On"))
        return QStringLiteral("mute");
    if (p == QLatin1String("Solo"))
        return QStringLiteral("solo");
    if (p == QLatin1String("Rec"))
        return QStringLiteral("rec");
    // The sub-parameter alone makes the word here: "Send" with "Aux1" gives "aux1".
    if (p == QLatin1String("Send") || p == QLatin1String("HpOut"))
        return CPR::lowerFirst(s);
    // "Eq" with "Low Gain" becomes "Eq_Low_Gain", then "eq_Low_Gain"; with no sub-parameter the
    // trailing "_" is stripped and "eq" remains. The raw key is used only when neither part holds
    // an ASCII letter or digit.
    const QString joined = CPR::sanitizeIdPart(p + QLatin1Char('_') + s);
    return CPR::lowerFirst(joined.isEmpty() ? p : joined);
}
} // namespace

ControllableParameterRegistry *ControllableParameterRegistry::instance()
{
    static ControllableParameterRegistry *registry = new ControllableParameterRegistry;
    return registry;
}

ControllableParameterRegistry::ControllableParameterRegistry(QObject *parent)
    : QObject(parent)
{
}

QString ControllableParameterRegistry::sanitizeIdPart(const QString &part)
{
    // Static, so the patterns are compiled once. As an example, " Low  Gain! " is trimmed, turned
    // into "Low_Gain_" and ends as "Low_Gain".
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9]+"));
    static const QRegularExpression runs(QStringLiteral("_+"));
    static const QRegularExpression ends(QStringLiteral("^_+|_+$"));
    QString text = part.trimmed();
    text.replace(other, QStringLiteral("_"));
    text.replace(runs, QStringLiteral("_"));
    text.remove(ends);
    return text;
}

QString ControllableParameterRegistry::lowerFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString result = text;
    result[0] = result.at(0).toLower();
    return result;
}

QString ControllableParameterRegistry::trackFormId(const QString &ownerType, int trackIndex,
                                                   const QString &parameterKey, const QString &subParameterKey)
{
    // The master and any owner without an index (-1) get index 0, so the id never holds a negative
    // number.
    const int index = ownerType == QLatin1String("master") ? 0 : qMax(0, trackIndex);
    return QStringLiteral("Orvalis/track/%1/%2").arg(index).arg(parameterWord(parameterKey, subParameterKey));
}

QString ControllableParameterRegistry::transportId(const QString &word)
{
    return QStringLiteral("Orvalis/global/transport/%1").arg(word);
}

void ControllableParameterRegistry::registerFromAutomationRegistry()
{
    // Runs before the source check, so without a source the registry ends up empty instead of
    // keeping old entries.
    clear();
    if (!m_source)
        return;
    const QList<QSharedPointer<AutomationParameter>> walk = m_source->orderedParameters();
    // Tagging stops at every object that is a target of its own.
    for (const QSharedPointer<AutomationParameter> &p : walk) {
        // Collected before the first registration, so that bind, walking down from an early
        // target, already knows the targets of later entries.
        if (p && p->target())
            m_ownTargets.insert(p->target());
    }
    for (const QSharedPointer<AutomationParameter> &p : walk) {
        if (!p)
            continue;
        const QString key = p->id();
        const AutomationParameterDescriptor d = m_source->descriptor(key);
        QString primary;
        if (d.ownerType == QLatin1String("global"))
            primary = transportId(lowerFirst(sanitizeIdPart(d.subParameterKey)));
        else if (d.ownerType == QLatin1String("master") && d.parameterKey == QLatin1String("CrossFade"))
            primary = transportId(d.subParameterKey == QLatin1String("Out") ? QStringLiteral("crossOut")
                                                                              : QStringLiteral("crossIn"));
        else
            primary = trackFormId(d.ownerType, d.trackIndex, d.parameterKey, d.subParameterKey);
        // Equal to the primary id for ordinary parameters, which therefore get two entries;
        // transport and crossfade parameters have a different primary and can get three.
        const QString trackForm = trackFormId(d.ownerType, d.trackIndex, d.parameterKey, d.subParameterKey);
        // Only the ids that say "mute" are inverted; the automation key keeps the parameter's own
        // sense.
        const bool invert = d.parameterKey == QLatin1String("On") && d.ownerType != QLatin1String("master");

        const auto add = [this, &p, &key](const QString &id, bool inverted) {
            // Checked here because registerParameter would replace the existing entry.
            if (m_parameters.contains(id)) {
                qWarning().noquote() << "[ControllableParameterRegistry] id already taken, kept by its first owner"
                                     << id << "refused for" << key;
                return;
            }
            ControllableParameter entry;
            entry.id = id;
            entry.name = p->name();
            entry.minimum = p->minimum();
            entry.maximum = p->maximum();
            entry.target = p->target();
            // The closures hold their own shared pointer, since p refers to an element of a list
            // that is gone when this method returns. The parameter thus lives at least as long as
            // its entry.
            const QSharedPointer<AutomationParameter> shared = p;
            entry.getter = [shared, inverted]() -> QVariant {
                if (!shared)
                    return {};
                const QVariant value = shared->currentValue();
                return inverted ? QVariant(!value.toBool()) : value;
            };
            entry.setter = [shared, inverted](const QVariant &value) {
                if (!shared)
                    return;
                // For an inverted entry a mute value of 1.0 is written as false, and 0.0 as true.
                shared->apply(inverted ? QVariant(!value.toBool()) : value, false);
            };
            registerParameter(entry);
        };
        // The order decides the tag: each accepted add tags the target again, so the object ends
        // up with the last accepted id, normally the primary one, or the track form where that
        // differs.
        if (key != primary)
            add(key, false);
        add(primary, invert);
        if (trackForm != primary && trackForm != key)
            add(trackForm, invert);
    }
}

void ControllableParameterRegistry::registerParameter(const ControllableParameter &parameter)
{
    if (parameter.id.isEmpty()) {
        qWarning().noquote() << "[ControllableParameterRegistry] refused parameter without id" << parameter.name;
        return;
    }
    m_parameters.insert(parameter.id, parameter);
    // An entry without a target, or whose target is already destroyed, is still stored and usable
    // by id; there is just nothing to tag.
    if (QObject *target = parameter.target.data()) {
        m_ownTargets.insert(target);
        bind(target, parameter.id, true);
    }
    // Sent for each entry, so a full rebuild signals once for clear and once more per accepted id.
    emit parametersChanged();
}

void ControllableParameterRegistry::bind(QObject *object, const QString &id, bool root)
{
    // The root is exempt because registerParameter has just put it in m_ownTargets itself.
    if (!root && m_ownTargets.contains(object))
        return; // keeps its own id, and so does everything below it
    object->setProperty(AddressProperty, id);
    m_targets.insert(object, id);
    // The same object is bound again for each of its ids; the unique connection keeps these calls
    // from stacking up.
    connect(object, &QObject::destroyed, this, &ControllableParameterRegistry::onBoundObjectDestroyed,
            Qt::UniqueConnection);
    const QObjectList children = object->children();
    for (QObject *child : children)
        bind(child, id, false);
}

void ControllableParameterRegistry::onBoundObjectDestroyed(QObject *object)
{
    // The object is already being destroyed, so the pointer serves only as a key. Its entries
    // stay, with their QPointer target now null.
    m_targets.remove(object);
    m_ownTargets.remove(object);
}

void ControllableParameterRegistry::clear()
{
    // Must come before m_targets is emptied, as that hash is the only list of connected objects.
    // Destroyed objects have removed themselves, so the pointers left are live.
    for (auto it = m_targets.cbegin(); it != m_targets.cend(); ++it)
        disconnect(it.key(), &QObject::destroyed, this, &ControllableParameterRegistry::onBoundObjectDestroyed);
    m_parameters.clear();
    m_targets.clear();
    m_ownTargets.clear();
    m_pendingLearnParameter.clear();
    emit parametersChanged();
}

ControllableParameter ControllableParameterRegistry::parameter(const QString &id) const
{
    return m_parameters.value(currentId(id));
}

QString ControllableParameterRegistry::currentId(const QString &id) const
{
    // A direct hit wins over the source's translation. An id that resolves to nothing comes back
    // unchanged, so the caller's own lookup then fails on it.
    if (m_parameters.contains(id) || !m_source)
        return id;
    const QString key = m_source->currentKey(id);
    return m_parameters.contains(key) ? key : id;
}

QString ControllableParameterRegistry::boundId(const QObject *object) const
{
    // The cast only matches the hash's key type; the object is not modified.
    return m_targets.value(const_cast<QObject *>(object));
}

bool ControllableParameterRegistry::applyValue(const QString &id, double value)
{
    const auto it = m_parameters.constFind(currentId(id));
    if (it == m_parameters.cend() || it->id.isEmpty() || !it->setter) {
        qWarning().noquote() << "[ControllableParameterRegistry] cannot apply value, unknown parameter" << id;
        return false;
    }
    // The value is passed on as given; the entry's minimum and maximum are not applied here.
    it->setter(QVariant(value));
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf).noquote() << "[MIDI MAP] parameter applied" << id << value;
    return true;
}

void ControllableParameterRegistry::setMidiLearnEnabled(bool enabled)
{
    // Also ends the exchange with MidiLearnManager, which follows this signal and calls back with
    // the same state.
    if (enabled == m_midiLearnEnabled)
        return;
    m_midiLearnEnabled = enabled;
    if (!enabled)
        clearPendingLearnParameter();
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf).noquote() << "[MIDI LEARN]" << (enabled ? "armed" : "disarmed") << "registry";
    emit midiLearnEnabledChanged(enabled);
}

void ControllableParameterRegistry::setPendingLearnParameter(const QString &id)
{
    // Accepts an older key that currentId can resolve, but the id is stored and signalled as it
    // was given.
    if (!contains(id)) {
        qWarning().noquote() << "[ControllableParameterRegistry] refused pending learn parameter, unknown id" << id;
        return;
    }
    m_pendingLearnParameter = id;
    emit pendingLearnParameterChanged(id);
}

void ControllableParameterRegistry::clearPendingLearnParameter()
{
    if (m_pendingLearnParameter.isEmpty())
        return;
    m_pendingLearnParameter.clear();
    emit pendingLearnParameterChanged(QString());
}
