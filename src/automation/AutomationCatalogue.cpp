// What the automation registry holds for each kind of strip, for the audio
// inserts, the master strip and the transport buttons. The key words are
// stored in show files.
#include "automation/AutomationRegistry.h"

#include "audio/AudioInsert.h"
#include "audio/AudioInsertRack.h"
#include "audio/PlayerAudio.h"
#include "audio/windows/SurroundPanWindows.h"
#include "core/controls/MainBouton.h"
#include "core/controls/Potentiometer.h"
#include "core/controls/Slider.h"
#include "lightwindows/strips/LightTrack.h"
#include "tracks/AudioTrack.h"
#include "tracks/MasterTrack.h"
#include "tracks/Track.h"
#include "video/VideoTrack.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QTimer>

namespace {

constexpr int Float = AutomationParameter::FloatValue;
constexpr int Bool = AutomationParameter::BoolValue;

// The returned word becomes part of the stored automation key, which is why it is a plain literal
// and not translated. Changing a word orphans the keys already saved with it. Types without a case
// of their own share the word Insert.
QString insertTypeWord(int type)
{
    switch (type) {
    case AudioInsert::EQ8:
        return QStringLiteral("EQ8");
    case AudioInsert::Compressor:
        return QStringLiteral("Compressor");
    case AudioInsert::VST:
        return QStringLiteral("VST");
    default:
        return QStringLiteral("Insert");
    }
}

// Gives null when the track's player is missing or is not a PlayerAudio, because qobject_cast
// turns both into null. Callers test the result before use; the track itself must not be null.
AudioInsertRack *rackOf(AudioTrack *track)
{
    auto *player = qobject_cast<PlayerAudio *>(track->player().data());
    return player ? player->insertRack() : nullptr;
}

} // namespace

// The common end of each registration path in this file: it wraps the getter and setter in a
// parameter and hands that to registerParameter with its descriptor. It does not test m_shutDown,
// so callers have to do that first, as the register methods below do.
void AutomationRegistry::add(const AutomationParameterDescriptor &descriptor, int kind, double minimum,
                             double maximum, QObject *target, AutomationParameter::Getter getter,
                             AutomationParameter::Setter setter)
{
    const ParameterPtr parameter(new AutomationParameter(descriptor.key, descriptor.displayPath, kind, minimum,
                                                         maximum, target, std::move(getter), std::move(setter),
                                                         descriptor.ownerDomain, descriptor.ownerLabel, this));
    registerParameter(parameter, descriptor);
}

// Builds the descriptor from the track's domain, target and index, then adds the entry with a
// fixed range of 0 to 1. Getters and setters passed here must therefore work in normalised values;
// use add() directly for another range. Labels may be translated, but the key arguments must stay
// the same in every language. The closing addNameKey call ties the new key to the track's name key
// as well.
void AutomationRegistry::addTrackEntry(Track *track, const QString &parameterLabel, const QString &parameterKey,
                                       const QString &subLabel, const QString &subKey, int kind, QObject *target,
                                       AutomationParameter::Getter getter, AutomationParameter::Setter setter)
{
    const QString domainLabel = domainLabelFor(track);
    const QString targetLabel = targetLabelFor(track);
    const AutomationParameterDescriptor descriptor =
        makeDescriptor(domainLabel, domainKeyFor(track), targetLabel, targetKeyFor(track), parameterLabel,
                       parameterKey, subLabel, subKey, domainLabel, targetLabel, track->typeKey(), targetLabel,
                       track->index());
    add(descriptor, kind, 0.0, 1.0, target, std::move(getter), std::move(setter));
    addNameKey(descriptor.key, descriptor.targetKey, targetNameKeyFor(track));
}

// Registers the main fader, which any kind of track may have, then hands audio and video tracks on
// to the method for their own controls. A control whose accessor returns null simply gets no
// entry.
void AutomationRegistry::registerTrack(Track *track)
{
    if (m_shutDown || !track)
        return;
    // Automation, MIDI and OSC strips drive nothing automatable.
    if (domainKeyFor(track) == QLatin1String("Global"))
        return;
    // The closures outlive this call and may outlive the track. The QPointer turns null when the
    // track is destroyed, after which the getter reads 0.0 and the setter does nothing.
    const QPointer<Track> t(track);
    if (Slider *fader = track->volumeSlider()) {
        // A light track's fader is filed under the key word Intensity and other tracks' under
        // Volume, so the word is part of what a show file refers to.
        const bool light = qobject_cast<LightTrack *>(track) != nullptr;
        const QString word = light ? QStringLiteral("Intensity") : QStringLiteral("Volume");
        addTrackEntry(
            track, light ? QObject::tr("Intensity") : QObject::tr("Volume"), word, QObject::tr("Main"),
            QStringLiteral("Main"), Float, fader, [t]() -> QVariant { return t ? t->volume() : 0.0; },
            [t](const QVariant &v) {
                if (t)
                    t->setVolume(v.toReal());
            });
    }
    if (auto *audio = qobject_cast<AudioTrack *>(track))
        registerAudioTrackControls(audio);
    if (auto *video = qobject_cast<VideoTrack *>(track))
        registerVideoTrackControls(video);
}

// Registers pans, sends, switches, surround inputs and inserts in turn, each only where its widget
// exists at this moment. A widget made later has no entry until this runs again.
void AutomationRegistry::registerAudioTrackControls(AudioTrack *track)
{
    if (m_shutDown || !track)
        return;
    const QPointer<AudioTrack> t(track);
    // These four helpers turn a pair of member functions into guarded closures. They copy the
    // QPointer and the member pointer, so nothing refers back to this stack frame once the method
    // returns.
    const auto floatGetter = [t](double (AudioTrack::*get)() const) {
        return [t, get]() -> QVariant { return t ? (t.data()->*get)() : 0.0; };
    };
    const auto floatSetter = [t](void (AudioTrack::*set)(double)) {
        return [t, set](const QVariant &v) {
            if (t)
                (t.data()->*set)(v.toReal());
        };
    };
    // The boolean accessors are declared on Track, the base class, so the member pointer type
    // names Track although the guarded pointer is to an AudioTrack.
    const auto boolGetter = [t](bool (Track::*get)() const) {
        return [t, get]() -> QVariant { return t ? (t.data()->*get)() : false; };
    };
    const auto boolSetter = [t](void (Track::*set)(bool)) {
        return [t, set](const QVariant &v) {
            if (t)
                (t.data()->*set)(v.toBool());
        };
    };

    if (Slider *left = track->panLeftSlider())
        addTrackEntry(track, QObject::tr("Pan"), QStringLiteral("Pan"), QObject::tr("Left"), QStringLiteral("Left"),
                      Float, left, floatGetter(&AudioTrack::panLeft), floatSetter(&AudioTrack::setPanLeft));
    if (Slider *right = track->panRightSlider())
        addTrackEntry(track, QObject::tr("Pan"), QStringLiteral("Pan"), QObject::tr("Right"),
                      QStringLiteral("Right"), Float, right, floatGetter(&AudioTrack::panRight),
                      floatSetter(&AudioTrack::setPanRight));

    const int outputs = track->outputCount();
    // Keys and labels count from one, the track's accessors from zero. With two outputs the loop
    // makes Send1, which reads sendLevel(0), and Send2, which reads sendLevel(1). The closures
    // capture output by value, so each keeps its own number.
    for (int n = 1; n <= outputs; ++n) {
        const int output = n - 1;
        if (Potentiometer *send = track->sendSlider(output)) {
            const QString word = QStringLiteral("Send%1").arg(n);
            addTrackEntry(
                track, QObject::tr("Send"), QStringLiteral("Send"), word, word, Float, send,
                [t, output]() -> QVariant { return t ? t->sendLevel(output) : 0.0; },
                [t, output](const QVariant &v) {
                    if (t)
                        t->setSendLevel(output, v.toReal());
                });
        }
    }
    // Same numbering as for the sends: Hp1 switches output 0.
    for (int n = 1; n <= outputs; ++n) {
        const int output = n - 1;
        if (QCheckBox *hp = track->hpButton(output)) {
            const QString word = QStringLiteral("Hp%1").arg(n);
            addTrackEntry(
                track, QObject::tr("HpOut"), QStringLiteral("HpOut"), word, word, Bool, hp,
                [t, output]() -> QVariant { return t ? t->isHpOn(output) : false; },
                [t, output](const QVariant &v) {
                    if (t)
                        t->setHpOn(output, v.toBool());
                });
        }
    }

    if (QAbstractButton *on = track->onButton())
        addTrackEntry(track, QObject::tr("On"), QStringLiteral("On"), QObject::tr("Main"), QStringLiteral("Main"),
                      Bool, on, boolGetter(&Track::isOn), boolSetter(&Track::setOn));
    if (QAbstractButton *solo = track->soloButton())
        addTrackEntry(track, QObject::tr("Solo"), QStringLiteral("Solo"), QObject::tr("Main"),
                      QStringLiteral("Main"), Bool, solo, boolGetter(&Track::isSolo), boolSetter(&Track::setSolo));
    if (QAbstractButton *rec = track->recButton())
        addTrackEntry(track, QObject::tr("Rec"), QStringLiteral("Rec"), QObject::tr("Main"), QStringLiteral("Main"),
                      Bool, rec, boolGetter(&Track::isRec), boolSetter(&Track::setRec));

    // Only a panner Surround has already made: registering makes none.
    SurroundPanSource *source = track->existingSurroundPanner();
    // A source whose widget is of another class gives null here, and the track then gets no
    // surround entries.
    auto *window = source ? qobject_cast<SurroundPanWindows *>(source->pannerWidget()) : nullptr;
    if (window) {
        const QPointer<SurroundPanWindows> w(window);
        for (int n = 1; n <= outputs; ++n) {
            const int input = n - 1;
            // The spin boxes are found by object name, with a one-based number after a space, as
            // in "doublespinboxsurrX 1" for input 0. The names must match those set on the widgets
            // exactly, since a mismatch drops the entry without any message.
            auto *x = window->findChild<QDoubleSpinBox *>(QStringLiteral("doublespinboxsurrX %1").arg(n));
            auto *y = window->findChild<QDoubleSpinBox *>(QStringLiteral("doublespinboxsurrY %1").arg(n));
            // X and Y are registered as a pair: if either box is missing, neither gets an entry.
            if (!x || !y)
                continue;
            // Labels and keys differ in one character: input 0 shows as "Input1 X" but is keyed as
            // "Input1_X".
            const QString label = QStringLiteral("Input%1").arg(n);
            addTrackEntry(
                track, QObject::tr("Surround"), QStringLiteral("Surround"), label + QStringLiteral(" X"),
                label + QStringLiteral("_X"), Float, x, [w, input]() -> QVariant { return w ? w->inX(input) : 0.0; },
                [w, input](const QVariant &v) {
                    if (w)
                        w->setInX(input, v.toReal());
                });
            addTrackEntry(
                track, QObject::tr("Surround"), QStringLiteral("Surround"), label + QStringLiteral(" Y"),
                label + QStringLiteral("_Y"), Float, y, [w, input]() -> QVariant { return w ? w->inY(input) : 0.0; },
                [w, input](const QVariant &v) {
                    if (w)
                        w->setInY(input, v.toReal());
                });
        }
    }

    // Goes through the refresh and not straight to the registration, so that running this method
    // again first removes the insert entries of the previous run.
    refreshInsertControls(track);

    // One refresh connection per rack: a rack change re-registers once
    // however many refreshes ran; clear drops it.
    if (AudioInsertRack *rack = rackOf(track)) {
        // A stored connection tests false once it has been broken, which also happens when its
        // rack is destroyed. Checking that as well as the pointer lets a new rack at a reused
        // address be connected.
        const auto existing = m_rackConnections.constFind(rack);
        if (existing == m_rackConnections.cend() || !bool(existing.value())) {
            // With the registry as context object, the connection ends when the registry is
            // destroyed. The lambda still tests the track, which may go before the rack does.
            m_rackConnections.insert(rack, connect(rack, &AudioInsertRack::rackChanged, this, [this, t]() {
                if (t)
                    refreshInsertControls(t);
            }));
        }
    }
}

// Adds entries for the inserts now in the rack and removes none, so call it through
// refreshInsertControls, which clears the old ones first. The key holds the insert's type word but
// not its position, so moving an insert within the rack leaves its key unchanged.
void AutomationRegistry::registerAudioTrackInsertControls(AudioTrack *track)
{
    if (m_shutDown || !track)
        return;
    AudioInsertRack *rack = rackOf(track);
    if (!rack)
        return;
    const QString domainLabel = domainLabelFor(track);
    const QString domainKey = domainKeyFor(track);
    const QString targetLabel = targetLabelFor(track);
    const QString targetKey = targetKeyFor(track);
    const QString nameKey = targetNameKeyFor(track);
    const QString typeKey = track->typeKey();
    const int index = track->index();

    for (int position = 0; position < rack->count(); ++position) {
        AudioInsert *insert = rack->insertAt(position);
        if (!insert)
            continue;
        // Inserts can be removed while their parameters are still held elsewhere, so the closures
        // keep a guarded pointer and not the raw one.
        const QPointer<AudioInsert> in(insert);
        const QString word = insertTypeWord(insert->type());
        const QString name = insert->name();
        // Captures the loop's locals by reference, which is sound only because it is called within
        // the same iteration. The getters and setters passed to it are stored for longer and must
        // capture by value.
        const auto addInsert = [&](const QStringList &path, const QString &labelWord, int kind, double minimum,
                                   double maximum, AutomationParameter::Getter getter,
                                   AutomationParameter::Setter setter) {
            AutomationParameterDescriptor descriptor = makeDescriptor(
                domainLabel, domainKey, targetLabel, targetKey, QObject::tr("Insert"), QStringLiteral("Insert"),
                name + QLatin1Char(' ') + labelWord,
                QStringLiteral("Insert_%1_%2").arg(word, path.join(QLatin1Char('_'))), domainLabel, targetLabel,
                typeKey, targetLabel, index);
            // Replaces the key made by makeDescriptor, so that each piece of the path becomes a
            // key part of its own. For the bypass of an EQ8, the sub key is Insert_EQ8_Bypass
            // while the key is built from domain, target, Insert, EQ8 and Bypass.
            // refreshInsertControls finds these entries by that leading Insert part, so the two
            // must change together.
            descriptor.key = makeKey(QStringList{domainKey, targetKey, QStringLiteral("Insert"), word} + path);
            add(descriptor, kind, minimum, maximum, insert, std::move(getter), std::move(setter));
            addNameKey(descriptor.key, targetKey, nameKey);
        };

        addInsert(
            {QStringLiteral("Bypass")}, QObject::tr("Bypass"), Bool, 0.0, 1.0,
            [in]() -> QVariant { return in ? in->isBypassed() : false; },
            [in](const QVariant &v) {
                if (in)
                    in->setBypassed(v.toBool());
            });
        // An insert that no longer exists reads as active here and as not bypassed above.
        addInsert(
            {QStringLiteral("Active")}, QObject::tr("Active"), Bool, 0.0, 1.0,
            [in]() -> QVariant { return in ? in->isActive() : true; },
            [in](const QVariant &v) {
                if (in)
                    in->setActive(v.toBool());
            });
        // The list is taken once, at registration. Parameters that an insert gains later appear
        // only after another refresh.
        const QStringList names = insert->parameterNames();
        for (const QString &parameterName : names) {
            QStringList path;
            // A slash in the name splits the key into parts, each sanitised separately so that the
            // slashes between them survive. A parameter named A/B gives the path A, B, while the
            // label and the calls to the insert keep the name unsplit.
            for (const QString &piece : parameterName.split(QLatin1Char('/')))
                path << sanitizeKeyPart(piece);
            // Insert parameters carry the insert's own values, not normalised ones, so one wide
            // range stands in for bounds that are not asked for here. Code that scales by minimum
            // and maximum cannot treat these like the 0 to 1 entries.
            addInsert(
                path, parameterName, Float, -100000.0, 100000.0,
                [in, parameterName]() -> QVariant { return in ? in->parameter(parameterName) : 0.0; },
                [in, parameterName](const QVariant &v) {
                    if (in)
                        in->setParameter(parameterName, v.toReal());
                });
        }
    }
}

// Drops the track's insert entries and registers the rack's present content. If the track has no
// rack, the removal still takes place and nothing is added.
void AutomationRegistry::refreshInsertControls(AudioTrack *track)
{
    if (m_shutDown || !track)
        return;
    // The closing slash keeps the match to whole key parts. Entries are recognised by the track's
    // domain and target key as they are now, so these must equal the ones used at registration.
    const QString prefix = QStringLiteral("/%1/%2/Insert/").arg(domainKeyFor(track), targetKeyFor(track));
    for (auto it = m_descriptors.begin(); it != m_descriptors.end();) {
        // The match is made on the key inside the descriptor, but the map's own key is the one
        // passed to forgetKey.
        if (it.value().key.startsWith(prefix)) {
            // Copied before the erase, which invalidates the iterator that the key is read from.
            // The loop continues from the iterator that erase returns, so forgetKey must not add
            // or remove entries in m_descriptors.
            const QString key = it.key();
            it = m_descriptors.erase(it);
            forgetKey(key);
        } else {
            ++it;
        }
    }
    registerAudioTrackInsertControls(track);
}

// Adds the alpha fader to the main fader already registered by registerTrack. Once the track is
// gone the getter reads 1.0, unlike the volume getter, which falls back to 0.0.
void AutomationRegistry::registerVideoTrackControls(VideoTrack *track)
{
    if (m_shutDown || !track)
        return;
    Slider *alpha = track->alphaSlider();
    if (!alpha)
        return;
    const QPointer<VideoTrack> t(track);
    addTrackEntry(
        track, QObject::tr("Alpha"), QStringLiteral("Alpha"), QObject::tr("Main"), QStringLiteral("Main"), Float,
        alpha, [t]() -> QVariant { return t ? t->alpha() : 1.0; },
        [t](const QVariant &v) {
            if (t)
                t->setAlpha(v.toReal());
        });
}

// Most values here are static state of MasterTrack, so those closures need no pointer to the
// strip. The crossfade setters do act on the strip and go through the guarded pointer. The
// descriptors carry index -1 in place of a track index, and no name key is added.
void AutomationRegistry::registerMasterTrack(MasterTrack *strip)
{
    if (m_shutDown || !strip)
        return;
    const QString global = QObject::tr("Global");
    const QString master = QObject::tr("Master");
    // Unlike addTrackEntry, this takes the range as arguments, because the crossfade entries use
    // the range of their sliders. It captures the labels by reference and must not be kept beyond
    // this method.
    const auto entry = [&](const QString &parameterLabel, const QString &parameterKey, const QString &subLabel,
                           const QString &subKey, int kind, double minimum, double maximum, QObject *target,
                           AutomationParameter::Getter getter, AutomationParameter::Setter setter) {
        const AutomationParameterDescriptor descriptor =
            makeDescriptor(global, QStringLiteral("Global"), master, QStringLiteral("Master"), parameterLabel,
                           parameterKey, subLabel, subKey, global, master, QStringLiteral("master"), master, -1);
        add(descriptor, kind, minimum, maximum, target, std::move(getter), std::move(setter));
    };
    const QPointer<MasterTrack> m(strip);

    // Both master levels are normalised, whatever scale their faders show.
    if (Slider *audio = strip->audioSlider())
        entry(
            QObject::tr("Volume"), QStringLiteral("Volume"), QObject::tr("Audio"), QStringLiteral("Audio"), Float, 0.0,
            1.0, audio, []() -> QVariant { return MasterTrack::audioVolumeMaster(); },
            [](const QVariant &v) { MasterTrack::setAudioVolumeMaster(v.toReal()); });
    if (Slider *light = strip->lightSlider())
        entry(
            QObject::tr("Intensity"), QStringLiteral("Intensity"), QObject::tr("Light"), QStringLiteral("Light"),
            Float, 0.0, 1.0, light, []() -> QVariant { return MasterTrack::lightVolumeMaster(); },
            [](const QVariant &v) { MasterTrack::setLightVolumeMaster(v.toReal()); });
    // The slider's minimum and maximum are read once here; a range set on it later does not reach
    // the parameter.
    if (Slider *in = strip->crossInSlider())
        entry(
            QObject::tr("CrossFade"), QStringLiteral("CrossFade"), QObject::tr("In"), QStringLiteral("In"), Float,
            in->minimum(), in->maximum(), in, []() -> QVariant { return MasterTrack::manualFadeInProgress(); },
            [m](const QVariant &v) {
                if (m)
                    m->setCrossFadeIn(v.toReal());
            });
    if (Slider *out = strip->crossOutSlider())
        entry(
            QObject::tr("CrossFade"), QStringLiteral("CrossFade"), QObject::tr("Out"), QStringLiteral("Out"), Float,
            out->minimum(), out->maximum(), out, []() -> QVariant { return MasterTrack::manualFadeOutProgress(); },
            [m](const QVariant &v) {
                if (m)
                    m->setCrossFadeOut(v.toReal());
            });
    // The three switches act on the strip, each through its own button: the
    // button is the target, so that MIDI learn tells them apart (the strip
    // itself would carry one id for all three).
    const auto control = [strip](QObject *button) -> QObject * { return button ? button : strip; };
    // "On"/"Light" holds the blackout flag: the key is stored in shows.
    entry(
        QObject::tr("On"), QStringLiteral("On"), QObject::tr("Audio"), QStringLiteral("Audio"), Bool, 0.0, 1.0,
        control(strip->onButton()), []() -> QVariant { return MasterTrack::isAudioOn(); },
        [](const QVariant &v) { MasterTrack::setAudioOn(v.toBool()); });
    entry(
        QObject::tr("On"), QStringLiteral("On"), QObject::tr("Light"), QStringLiteral("Light"), Bool, 0.0, 1.0,
        control(strip->blackoutButton()), []() -> QVariant { return MasterTrack::isLightOn(); },
        [](const QVariant &v) { MasterTrack::setLightOn(v.toBool()); });
    entry(
        QObject::tr("Routing"), QStringLiteral("Routing"), QObject::tr("CrossLink"), QStringLiteral("CrossLink"), Bool,
        0.0, 1.0, control(strip->linkButton()), []() -> QVariant { return MasterTrack::isCrossLink(); },
        [](const QVariant &v) { MasterTrack::setCrossLink(v.toBool()); });
}

// Registers a momentary action, not a state: the getter reads false at all times, and writing true
// fires the trigger while writing false is ignored. The label is for display and the id goes into
// the key, so the label can be translated freely. An empty label, id or trigger makes the call do
// nothing.
void AutomationRegistry::registerGlobalButton(const QString &label, const QString &id, std::function<void()> trigger,
                                              QObject *owner)
{
    if (m_shutDown || label.isEmpty() || id.isEmpty() || !trigger)
        return;
    const QString global = QObject::tr("Global");
    const QString transport = QObject::tr("Transport");
    const AutomationParameterDescriptor descriptor =
        makeDescriptor(global, QStringLiteral("Global"), transport, QStringLiteral("Transport"), QObject::tr("Button"),
                       QStringLiteral("Button"), label, sanitizeKeyPart(id), global, transport,
                       QStringLiteral("global"), label, -1);
    // The trigger never runs inside the setter: a tick or a MIDI message
    // returns before the table fires.
    add(descriptor, Bool, 0.0, 1.0, owner, []() -> QVariant { return false; },
        [this, trigger = std::move(trigger)](const QVariant &v) {
            // The zero delay queues the trigger for the event loop, and each true written queues
            // one more run. Passing the registry as context cancels runs still pending when it is
            // destroyed. The timer gets a copy of the trigger, so the stored one stays usable for
            // the next write.
            if (v.toBool())
                QTimer::singleShot(0, this, trigger);
        });
}
