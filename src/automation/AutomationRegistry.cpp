/*
 * Maps text keys to live automation parameters and separates the operator's moves from the
 * program's writes. Registering stores a parameter with its descriptor, sequence number and target
 * under one key and connects the target's signals; a hand move then runs through onManualChange to
 * the recorder and the engine. Lookups by key try the current key first, then an alias built from
 * the track's name. The tables describe the same entries and must change together, which forgetKey
 * and clear see to. Once shutdown has run, nothing can be registered or connected again.
 */
#include "automation/AutomationRegistry.h"

#include "automation/AutomationEngine.h"
#include "automation/AutomationRecorder.h"
#include "automation/OperatorHold.h"
#include "base/Logging.h"
#include "control/ControllableParameterRegistry.h"
#include "core/controls/Slider.h"
#include "cues/AutomationClip.h"
#include "lightwindows/strips/LightFxTrack.h"
#include "lightwindows/strips/LightTrack.h"
#include "tracks/AudioTrack.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "video/VideoTrack.h"

#include <QAbstractButton>
#include <QDial>
#include <QDoubleSpinBox>

#include <algorithm>
#include <cmath>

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

// A null parameter or an empty id is dropped without a trace. Registering a key again replaces its
// parameter and descriptor and gives it a new sequence number, so it moves behind its equals in
// orderedParameters.
void AutomationRegistry::registerParameter(const ParameterPtr &parameter,
                                           const AutomationParameterDescriptor &descriptor)
{
    if (m_shutDown || !parameter || parameter->id().isEmpty())
        return;
    const QString key = parameter->id();
    m_parameters.insert(key, parameter);
    m_descriptors.insert(key, descriptor);
    m_sequence.insert(key, m_nextSequence++);
    if (QObject *target = parameter->target()) {
        m_keyByTarget.insert(target, key);
        connectManualSource(target);
        // The target pointer is captured as a map key only: when destroyed is emitted, the derived
        // widget is already gone and must not be used.
        connect(target, &QObject::destroyed, this, [this, target, key]() { onTargetDestroyed(target, key); });
    }
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationRegistry] register" << key << descriptor.displayPath << "owner="
                        << parameter->ownerLabel();
}

// A current key wins over an identical name key. The result is null when neither table knows the
// key.
AutomationRegistry::ParameterPtr AutomationRegistry::parameter(const QString &key) const
{
    const auto it = m_parameters.constFind(key);
    if (it != m_parameters.cend())
        return it.value();
    const auto named = m_keyByNameKey.constFind(key);
    return named == m_keyByNameKey.cend() ? ParameterPtr() : m_parameters.value(named.value());
}

QString AutomationRegistry::currentKey(const QString &key) const
{
    if (m_parameters.contains(key))
        return key;
    // An unknown key comes back unchanged, so callers can pass any key and compare the result to
    // see whether it was renamed.
    return m_keyByNameKey.value(key, key);
}

bool AutomationRegistry::useCurrentKeys(AutomationClip &clip) const
{
    // The new map is built beside the old one, so the contains tests below keep asking about the
    // original keys. If "/Audio/Lead/Volume" is an alias of "/Audio/7a/Volume", the curve moves to
    // the second key and its oscAddress follows. If two aliases lead to one key, the first in key
    // order takes it.
    QMap<QString, AutomationCurve> curves;
    bool changed = false;
    for (auto it = clip.curvesByOscAddress.cbegin(); it != clip.curvesByOscAddress.cend(); ++it) {
        const QString key = currentKey(it.key());
        // Two curves for one parameter: the one already under its current
        // key stays, the other keeps its old key.
        if (key == it.key() || clip.curvesByOscAddress.contains(key) || curves.contains(key)) {
            curves.insert(it.key(), it.value());
            continue;
        }
        AutomationCurve curve = it.value();
        curve.oscAddress = key;
        curves.insert(key, curve);
        changed = true;
    }
    const QString primary = currentKey(clip.parameterId);
    // This reads the map before the swap: where a curve already held the current key, the primary
    // stays on its old key, along with the curve that kept it.
    if (primary != clip.parameterId && !clip.curvesByOscAddress.contains(primary)) {
        clip.parameterId = primary;
        changed = true;
    }
    if (changed)
        clip.curvesByOscAddress = curves;
    return changed;
}

void AutomationRegistry::addNameKey(const QString &key, const QString &idWord, const QString &nameWord)
{
    if (idWord == nameWord)
        return;
    // The leading slash makes part 0 empty, so part 2 is the target: "/Audio/7a/Volume" splits
    // into "", "Audio", "7a", "Volume". With the name word "Lead" the alias is
    // "/Audio/Lead/Volume". A key whose third part is not the id gets no alias.
    QStringList parts = key.split(QLatin1Char('/'));
    if (parts.size() < 3 || parts.at(2) != idWord)
        return;
    parts[2] = nameWord;
    const QString nameKey = parts.join(QLatin1Char('/'));
    // Two tracks of one name: the one registered later answers, as when
    // keys held names.
    m_keyByNameKey.insert(nameKey, key);
    m_nameKeyByKey.insert(key, nameKey);
}

void AutomationRegistry::forgetKey(const QString &key)
{
    m_parameters.remove(key);
    m_descriptors.remove(key);
    m_sequence.remove(key);
    const QString nameKey = m_nameKeyByKey.take(key);
    // When two tracks share a name, the alias belongs to the later one. Removing the earlier track
    // must leave it in place, hence the check that it still points to this key.
    if (!nameKey.isEmpty() && m_keyByNameKey.value(nameKey) == key)
        m_keyByNameKey.remove(nameKey);
}

AutomationRegistry::ParameterPtr AutomationRegistry::parameterForTarget(QObject *target) const
{
    if (!target)
        return {};
    const auto it = m_keyByTarget.constFind(target);
    return it == m_keyByTarget.cend() ? ParameterPtr() : m_parameters.value(it.value());
}

QList<AutomationRegistry::ParameterPtr> AutomationRegistry::parameters() const
{
    return m_parameters.values();
}

QStringList AutomationRegistry::keys() const
{
    return m_parameters.keys();
}

QList<AutomationParameterDescriptor> AutomationRegistry::descriptors() const
{
    return m_descriptors.values();
}

AutomationParameterDescriptor AutomationRegistry::descriptor(const QString &key) const
{
    const auto it = m_descriptors.constFind(key);
    // For an unknown key the inner lookup gives an empty string. Empty ids are refused at
    // registration, so the result is then a default descriptor.
    return it != m_descriptors.cend() ? it.value() : m_descriptors.value(m_keyByNameKey.value(key));
}

namespace {
// Rank of a master strip entry in the catalogue's order.
int masterRank(const AutomationParameterDescriptor &descriptor)
{
    static const QList<QPair<QString, QString>> order = {
        {QStringLiteral("Volume"), QStringLiteral("Audio")},   {QStringLiteral("Intensity"), QStringLiteral("Light")},
        {QStringLiteral("CrossFade"), QStringLiteral("In")},   {QStringLiteral("CrossFade"), QStringLiteral("Out")},
        {QStringLiteral("On"), QStringLiteral("Audio")},       {QStringLiteral("On"), QStringLiteral("Light")},
        {QStringLiteral("Routing"), QStringLiteral("CrossLink")},
    };
    // The position in the list is the rank, so On/Light gets 5. A pair that is not listed gets 7,
    // behind all the listed ones, and the registration order decides among such entries.
    const int rank = int(order.indexOf(qMakePair(descriptor.parameterKey, descriptor.subParameterKey)));
    return rank < 0 ? int(order.size()) : rank;
}
} // namespace

QList<AutomationRegistry::ParameterPtr> AutomationRegistry::orderedParameters() const
{
    struct Item
    {
        int group; // tracks, master strip, transport buttons
        int index; // track index, or the master entry's rank
        quint64 sequence;
        QString key;
        ParameterPtr parameter;
    };
    QList<Item> items;
    items.reserve(m_parameters.size());
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it) {
        if (!it.value())
            continue;
        const AutomationParameterDescriptor d = m_descriptors.value(it.key());
        // Any owner type other than "master" and "global" stays in group 0 and sorts by its track
        // index.
        Item item{0, d.trackIndex, m_sequence.value(it.key()), it.key(), it.value()};
        if (d.ownerType == QLatin1String("master")) {
            item.group = 1;
            item.index = masterRank(d);
        } else if (d.ownerType == QLatin1String("global")) {
            item.group = 2;
            item.index = 0;
        }
        items.append(item);
    }
    // Keys are unique, so the last comparison settles every tie and the unstable std::sort still
    // gives one fixed order.
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.index != b.index)
            return a.index < b.index;
        if (a.sequence != b.sequence)
            return a.sequence < b.sequence;
        return a.key < b.key;
    });
    QList<ParameterPtr> result;
    result.reserve(items.size());
    for (const Item &item : std::as_const(items))
        result.append(item.parameter);
    return result;
}

void AutomationRegistry::connectManualSource(QObject *source)
{
    // A target shared by several parameters is connected once; a second connection would report
    // each move twice.
    if (m_shutDown || !source || m_manualSources.contains(source))
        return;
    m_manualSources.insert(source);
    // clear disconnects every source in the set: a dead one must leave it.
    connect(source, &QObject::destroyed, this, [this, source]() { m_manualSources.remove(source); });
    // Only the operator's hand is a manual change: what the program writes
    // itself (a show saved or loaded, a new range or unit, the engine's own
    // values, MIDI, OSC) moves the control without overriding its curve or
    // being recorded.
    const char *kind = nullptr;
    if (auto *slider = qobject_cast<Slider *>(source)) {
        // The fader reports its own hand moves (its knob and its readout).
        connect(slider, &OrvWidget::needParameterChanged, this, [this, slider](QPointer<QObject> moved, double value) {
            // A fader that is switched off counts as 0: moved to 0.7 while off, it reports 0.0.
            if (moved == slider)
                onManualChange(slider, slider->isOn() ? value : 0.0);
        });
        // The On button changes the effective value without moving the fader, so its click is
        // reported as a move of the slider, with its volume when switched on.
        if (auto *on = slider->findChild<QAbstractButton *>(QStringLiteral("On"), Qt::FindDirectChildrenOnly))
            connect(on, &QAbstractButton::clicked, this,
                    [this, slider]() { onManualChange(slider, slider->isOn() ? slider->volume() : 0.0); });
        kind = "slider";
    } else if (auto *dial = qobject_cast<QDial *>(source)) {
        const OperatorHold *hold = OperatorHold::of(dial);
        // valueChanged also fires for the program's writes; the hold lets through only changes
        // made while the operator has the dial.
        connect(dial, &QAbstractSlider::valueChanged, this, [this, dial, hold](int value) {
            if (!hold->isHeld())
                return;
            // The value is scaled to the range read at that moment: on a dial from -50 to 50,
            // position 0 gives (0 + 50) / 100 = 0.5.
            const double minimum = dial->minimum();
            const double top = dial->maximum() > 0 ? double(dial->maximum()) : 1.0;
            onManualChange(dial, (value - minimum) / (top - minimum));
        });
        kind = "dial";
    } else if (auto *button = qobject_cast<QAbstractButton *>(source)) {
        // A click toggles a checkable button; setChecked is the program's.
        connect(button, &QAbstractButton::clicked, this, [this, button](bool on) {
            if (button->isCheckable())
                onManualChange(button, on ? 1.0 : 0.0);
        });
        kind = "button";
    } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(source)) {
        const OperatorHold *hold = OperatorHold::of(spin);
        // Unlike the dial, the spin box passes its value in its own units, unscaled.
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, spin, hold](double value) {
            if (hold->isHeld())
                onManualChange(spin, value);
        });
        kind = "doublespinbox";
    }
    // A target of another kind leaves kind null: it stays in the set, but none of its moves are
    // reported.
    if (kind && lcPerf().isDebugEnabled())
        qCDebug(lcPerf).noquote() << QStringLiteral("[AutomationRegistry] connected %1 source").arg(QLatin1String(kind))
                                  << source;
}

void AutomationRegistry::onManualChange(QObject *source, double value)
{
    // A dial whose minimum equals its maximum reports 0/0: JSON keeps no NaN.
    if (!std::isfinite(value))
        return;
    // The recorder drops the value unless a pass is running; the engine gets it either way, so
    // recording does not keep a hand move from overriding a clip.
    AutomationRecorder::instance()->recordPoint(source, value);
    AutomationEngine::instance()->handleManualChange(source, value);
}

void AutomationRegistry::onTargetDestroyed(QObject *target, const QString &key)
{
    m_keyByTarget.remove(target);
    m_manualSources.remove(target);
    forgetKey(key);
    qWarning() << "[Automation] skip" << key << "reason=target-destroyed";
}

void AutomationRegistry::clear()
{
    // The disconnect also removes the destroyed handlers from registerParameter. Left in place,
    // they would drop a key registered anew after a rebuild as soon as its old target died. The
    // sequence counter is not reset, so later entries still get higher numbers.
    for (QObject *source : std::as_const(m_manualSources))
        disconnect(source, nullptr, this, nullptr);
    for (const QMetaObject::Connection &connection : std::as_const(m_rackConnections))
        disconnect(connection);
    m_rackConnections.clear();
    m_manualSources.clear();
    m_parameters.clear();
    m_descriptors.clear();
    m_keyByTarget.clear();
    m_sequence.clear();
    m_keyByNameKey.clear();
    m_nameKeyByKey.clear();
}

void AutomationRegistry::rebuildFromTracks(Mixer *mixer)
{
    if (m_shutDown || !mixer)
        return;
    // This drops every entry, not just those of tracks, while the loop below goes over the tracks
    // only. Empty track slots are skipped.
    clear();
    for (int i = 0; i < Mixer::trackCount(); ++i) {
        if (const QPointer<Track> track = Mixer::trackAt(i))
            registerTrack(track);
    }
}

void AutomationRegistry::shutdown()
{
    if (m_shutDown)
        return;
    // The flag goes up before the engine stops, because code called back during its shutdown could
    // otherwise register again. The tables are cleared after that, so the engine can still look up
    // parameters while it ends its clips.
    m_shutDown = true;
    AutomationEngine::instance()->shutdown();
    clear();
    disconnect(this, nullptr, this, nullptr);
}

// The controllable ids' rule, with a word for what it leaves empty.
QString AutomationRegistry::sanitizeKeyPart(const QString &part)
{
    const QString word = ControllableParameterRegistry::sanitizeIdPart(part);
    return word.isEmpty() ? QStringLiteral("Item") : word;
}

QString AutomationRegistry::makeKey(const QStringList &parts)
{
    QStringList words;
    // Empty parts are left out, so a parameter without a sub-parameter gets a key of three words.
    // A part that only becomes empty through sanitizing is kept as "Item".
    for (const QString &part : parts) {
        if (!part.isEmpty())
            words << sanitizeKeyPart(part);
    }
    return QLatin1Char('/') + words.join(QLatin1Char('/'));
}

AutomationParameterDescriptor AutomationRegistry::makeDescriptor(
    const QString &domainLabel, const QString &domainKey, const QString &targetLabel, const QString &targetKey,
    const QString &parameterLabel, const QString &parameterKey, const QString &subParameterLabel,
    const QString &subParameterKey, const QString &ownerDomain, const QString &ownerLabel, const QString &ownerType,
    const QString &ownerName, int trackIndex)
{
    AutomationParameterDescriptor d;
    d.domainLabel = domainLabel;
    d.targetLabel = targetLabel;
    d.parameterLabel = parameterLabel;
    d.subParameterLabel = subParameterLabel;
    d.domainKey = domainKey;
    d.targetKey = targetKey;
    d.parameterKey = parameterKey;
    d.subParameterKey = subParameterKey;
    d.key = makeKey({domainKey, targetKey, parameterKey, subParameterKey});
    // The four-argument arg replaces all places in one pass, so a label that itself contains "%2"
    // is not expanded.
    d.displayPath = QStringLiteral("%1 / %2 / %3 / %4").arg(domainLabel, targetLabel, parameterLabel, subParameterLabel);
    d.ownerDomain = ownerDomain;
    d.ownerLabel = ownerLabel;
    d.ownerType = ownerType;
    d.ownerName = ownerName;
    d.trackIndex = trackIndex;
    return d;
}

QString AutomationRegistry::domainLabelFor(const QObject *track)
{
    // The first cast that fits decides, so the FX light track must be tested before the plain one
    // in case it passes both. A null track fits none and gives the global label.
    if (qobject_cast<const VideoTrack *>(track))
        return QObject::tr("Vidéo");
    if (qobject_cast<const LightFxTrack *>(track))
        return QObject::tr("Lumière FX");
    if (qobject_cast<const LightTrack *>(track))
        return QObject::tr("Lumière");
    if (qobject_cast<const AudioTrack *>(track))
        return QObject::tr("Audio");
    return QObject::tr("Global");
}

// Same order of tests as domainLabelFor, but with fixed words: the labels are translated, while
// keys held in clips must not change with the language.
QString AutomationRegistry::domainKeyFor(const QObject *track)
{
    if (qobject_cast<const VideoTrack *>(track))
        return QStringLiteral("Video");
    if (qobject_cast<const LightFxTrack *>(track))
        return QStringLiteral("LumiereFX");
    if (qobject_cast<const LightTrack *>(track))
        return QStringLiteral("Lumiere");
    if (qobject_cast<const AudioTrack *>(track))
        return QStringLiteral("Audio");
    return QStringLiteral("Global");
}

QString AutomationRegistry::targetLabelFor(const QWidget *track)
{
    if (!track)
        return QObject::tr("Master");
    if (const auto *strip = qobject_cast<const Track *>(track)) {
        // A name made only of spaces counts as empty and falls through to the object name, then to
        // a generic word.
        const QString name = strip->name().trimmed();
        if (!name.isEmpty())
            return name;
    }
    if (!track->objectName().isEmpty())
        return track->objectName();
    return QObject::tr("Piste");
}

QString AutomationRegistry::targetKeyFor(const QWidget *track)
{
    if (const auto *strip = qobject_cast<const Track *>(track)) {
        // Id128 writes the id as 32 hex digits without braces or dashes. A key built on it
        // survives a renaming of the track; a widget that is no track, or a track without an id,
        // falls back to its name.
        if (!strip->trackId().isNull())
            return strip->trackId().toString(QUuid::Id128);
    }
    return targetNameKeyFor(track);
}

QString AutomationRegistry::targetNameKeyFor(const QWidget *track)
{
    return sanitizeKeyPart(targetLabelFor(track));
}
