// The main window's OSC address tree and the handlers behind it.
#include "windows/MainWindow.h"

#include "automation/AutomationEngine.h"
#include "automation/AutomationRegistry.h"
#include "base/FadeTime.h"
#include "control/OscApiServer.h"
#include "control/OscNumbers.h"
#include "control/OscParameterRegistry.h"
#include "core/OrvDockWidget.h"
#include "core/controls/MainBouton.h"
#include "core/controls/Slider.h"
#include "cues/Masters.h"
#include "cues/TableauCue.h"
#include "light/model/FixtureGroup.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/FixtureInstance.h"
#include "light/model/FixtureMode.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightPalette.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"
#include "lightwindows/palettes/PaletteWindow.h"
#include "tracks/MasterTrack.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "video/VideoSurfaces.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QAbstractButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using Orvalis::Light::LightController;

namespace {

// Ends in a slash, so relative addresses are written without a leading one: "transport/play"
// becomes "/Orvalis/transport/play".
const QString kRoot = QStringLiteral("/Orvalis/");

// Fills in the descriptive half of a descriptor. Range, tags, getter and setter keep their
// defaults, and the caller sets those that apply before registering it.
OscParameterDescriptor entry(const QString &relative, const QString &name, const QString &category,
                             const QString &type, const QString &access, const QString &description)
{
    OscParameterDescriptor d;
    d.address = kRoot + relative;
    d.name = name;
    d.category = category;
    d.type = type;
    d.access = access;
    d.description = description;
    return d;
}

} // namespace

// A trigger: the value is ignored, so a message without an argument works as well. The text passed
// on names the address as the origin of the GO.
bool MainWindow::oscTransportPlay(const QVariant &)
{
    transportGo(QStringLiteral("OSC(/Orvalis/transport/play)"));
    return true;
}

// Goes through the window's own transport handler, whereas oscTransportStopAll speaks to the mixer
// directly.
bool MainWindow::oscTransportStop(const QVariant &)
{
    onTransportStopAll();
    return true;
}

// Sets the pause state outright and does not toggle it, so sending the same value twice leaves the
// button as it was. The value is read as a boolean: 0 releases, 1 pauses.
bool MainWindow::oscTransportPause(const QVariant &value)
{
    const bool paused = value.toBool();
    if (QAbstractButton *button = m_ui && m_ui->mainKeyboard ? m_ui->mainKeyboard->pauseButton() : nullptr) {
        // Without the blocker the button's own signals could run the pause handler as well, on top
        // of the direct call below. The blocker ends with this block, before that call.
        const QSignalBlocker blocker(button);
        button->setChecked(paused);
    }
    // Outside the block, so the pause also takes effect when there is no keyboard or button to
    // show it.
    onTransportPause(paused);
    return true;
}

// The button is the record of the pause state, which is why the setter keeps it up to date;
// without a button the answer is false.
QVariant MainWindow::oscTransportPauseGet() const
{
    const QAbstractButton *button = m_ui && m_ui->mainKeyboard ? m_ui->mainKeyboard->pauseButton() : nullptr;
    return button && button->isChecked();
}

// Asks for a new address registry whenever something that forms addresses changes: clips, cue
// structure, video surfaces, fixtures, groups or palettes. The sources that exist at the time of
// the call are connected; running it again later picks up the others, and the unique connections
// keep repeats from doubling.
void MainWindow::connectOscRebuildSignals()
{
    OscApiServer *server = m_oscServer;
    if (!server)
        return;
    // Neither clipCreated (a waiting clip made while scrolling or firing is
    // registered already) nor programmerChanged (the fixture getters read
    // the programmer live) changes an address.
    const auto rebuild = &OscApiServer::requestRegistryRebuild;
    if (TableauCue *table = tableauCue()) {
        connect(table, &DefaultTable::clipDeleted, server, rebuild, Qt::UniqueConnection);
        connect(table, &TableauCue::oscStructureChanged, server, rebuild, Qt::UniqueConnection);
    }
    if (VideoSurfaces *surfaces = videoSurfaces()) {
        connect(surfaces, &VideoSurfaces::surfaceListChanged, server, rebuild, Qt::UniqueConnection);
        connect(surfaces, &VideoSurfaces::surfaceRemoved, server, rebuild, Qt::UniqueConnection);
    }
    if (LightController *light = LightController::instance()) {
        if (Orvalis::Light::LightPatch *patch = light->patch()) {
            connect(patch, &Orvalis::Light::LightPatch::patchChanged, server, rebuild, Qt::UniqueConnection);
            connect(patch, &Orvalis::Light::LightPatch::groupsChanged, server, rebuild, Qt::UniqueConnection);
        }
        if (Orvalis::Light::LightPaletteManager *palettes = light->paletteManager())
            connect(palettes, &Orvalis::Light::LightPaletteManager::palettesChanged, server, rebuild,
                    Qt::UniqueConnection);
    }
}

// Fades the media over the given number of milliseconds. Without a value the fade takes 5000 ms; a
// value of 1500 asks for a second and a half if FadeTime::held leaves it unchanged. Without a
// mixer the message still counts as handled.
bool MainWindow::oscTransportFadeAll(const QVariant &value)
{
    Mixer *m = mixer();
    if (!m)
        return true;
    double timeMs = 5000.0;
    // An invalid variant means that no argument came. It has to be told apart from 0, which is a
    // real request for a fade of no length.
    if (value.isValid())
        timeMs = std::max(FadeTime::held(value.toDouble()), 0.0);
    m->fadeAll(timeMs, 0);
    return true;
}

bool MainWindow::oscTransportStopAll(const QVariant &)
{
    if (Mixer *m = mixer())
        m->stopAll();
    return true;
}

// Reports the manual crossfade and nothing else; a playing or paused show also reads "ready".
QVariant MainWindow::oscTransportState()
{
    return MasterTrack::isManualCrossfadeRunning() ? QStringLiteral("manual-crossfade") : QStringLiteral("ready");
}

// Static and given the strip as a guarded pointer, so the closures in the registry can outlive the
// strip. Without a strip or slider it answers 1.0, full level.
QVariant MainWindow::oscMasterVolumeGet(const QPointer<MasterTrack> &strip)
{
    if (!strip || !strip->audioSlider())
        return 1.0;
    return strip->audioSlider()->volume();
}

// False means that there is no slider to set. A value that was turned down still returns true: the
// address was handled, the level just did not move.
bool MainWindow::oscMasterVolumeSet(const QPointer<MasterTrack> &strip, const QVariant &value)
{
    if (!strip || !strip->audioSlider())
        return false;
    // Like the light master, a value that is not finite changes nothing.
    if (const std::optional<double> level = OscNumbers::within(value, 0.0, 1.0))
        strip->audioSlider()->setValue(*level);
    return true;
}

// The master has no solo; the fixed answer gives the address a value for clients that read the
// whole track branch.
QVariant MainWindow::oscMasterSoloGet()
{
    return false;
}

QVariant MainWindow::oscMasterName()
{
    return QStringLiteral("Master");
}

QVariant MainWindow::oscMasterStatus()
{
    return MasterTrack::isAudioOn() ? QStringLiteral("enabled") : QStringLiteral("muted");
}

// Answers 0.0 without a strip or fader, unlike the audio master, which then answers 1.0.
QVariant MainWindow::oscLightMasterGet(const QPointer<MasterTrack> &strip)
{
    if (!strip || !strip->lightSlider())
        return 0.0;
    return strip->lightSlider()->volume();
}

// Takes the value as it comes, without the range check of the audio master, because the fader does
// that part itself.
bool MainWindow::oscLightMasterSet(const QPointer<MasterTrack> &strip, const QVariant &value)
{
    if (!strip || !strip->lightSlider())
        return false;
    // The fader clamps finite values and ignores the others.
    strip->lightSlider()->setValue(value.toDouble());
    return true;
}

namespace {

// The programmer's level of the parameter, else the fixture's own value;
// key is the programmer's entry key of the fixture parameter.
QVariant fixtureParameterValue(const Orvalis::Light::FixtureInstance &fixture, const QString &parameter,
                               const QString &key)
{
    // The programmer is asked first because its level overrides the fixture. An entry at level 0
    // still counts: the test is whether an entry exists, not whether it is above zero.
    LightController *controller = LightController::instance();
    if (Orvalis::Light::LightProgrammer *programmer = controller ? controller->programmer() : nullptr) {
        if (const std::optional<double> level = programmer->entryLevel(key))
            return *level;
    }
    // Reached when there is no controller, no programmer or no entry for the key.
    return fixture.parameterValue(parameter);
}

// The fixture parameters as two families, "light/fixtures/<number>/<parameter>"
// and "light/programmer/<number>/<parameter>": one snapshot of the patch
// shared by both instead of two descriptors per parameter, so a rebuild
// of a large rig costs a walk over its fixtures.
struct FixtureOscSnapshot
{
    // One fixture as it stood when the registry was built. The instance is shared and constant, so
    // closures can hold it without copying it again.
    struct Fixture
    {
        std::shared_ptr<const Orvalis::Light::FixtureInstance> instance;
        QStringList parameters;
    };
    QStringList numbers; // patch order
    // Keyed by the user number as text, the form in which it appears in an address, so a lookup
    // needs no conversion.
    QHash<QString, Fixture> byNumber;
    // The sum of the parameters over the numbers listed. It is reported as the family's size, so
    // it has to match what the address list yields: fixtures with 3 and 2 parameters give 5.
    int parameterCount = 0;
    QString fixtureName;
    QString programmerName;
    QString description;
};

// Registers one branch as a family that works out its addresses and descriptors on demand. The
// closures share ownership of the snapshot, which therefore lives as long as one of the two
// families does. The flag only chooses the displayed name; reading and writing are the same in
// both branches.
void registerFixtureFamily(OscParameterRegistry *registry, const std::shared_ptr<const FixtureOscSnapshot> &snapshot,
                           const QString &branch, bool programmer)
{
    const QString prefix = kRoot + QStringLiteral("light/") + branch + QLatin1Char('/');
    OscParameterFamily family;
    family.prefix = prefix;
    // Lists the addresses in patch order, and within a fixture in the order of its mode.
    family.addresses = [snapshot, prefix] {
        QStringList out;
        out.reserve(snapshot->parameterCount);
        for (const QString &number : snapshot->numbers) {
            const QString base = prefix + number + QLatin1Char('/');
            // value() returns a temporary, whose life the loop extends because it binds to a
            // member of it; the copy is cheap, as the list and the instance are shared.
            for (const QString &parameter : snapshot->byNumber.value(number).parameters)
                out << base + parameter;
        }
        return out;
    };
    family.count = [snapshot] { return snapshot->parameterCount; };
    // Turns one address into its descriptor, or nothing if no such parameter exists. For
    // "/Orvalis/light/fixtures/12/pan" the rest is "12/pan", the slash is at 2, and the lookup
    // goes to fixture 12 and its parameter "pan". The address is expected to start with the
    // prefix, which is cut off by length.
    family.entry = [snapshot, prefix, programmer](const QString &address) -> std::optional<OscParameterDescriptor> {
        const QStringView rest = QStringView(address).mid(prefix.size());
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        // Covers a missing slash (-1) and an empty number (0). It also turns away
        // "light/programmer/clear", which lies under the same prefix but is registered on its own.
        if (slash <= 0)
            return std::nullopt;
        const QString number = rest.left(slash).toString();
        const auto it = snapshot->byNumber.constFind(number);
        if (it == snapshot->byNumber.constEnd())
            return std::nullopt;
        // Everything behind the first slash, so a parameter name that itself contains a slash is
        // still matched whole.
        const QStringView name = rest.mid(slash + 1);
        const auto parameter = std::find_if(it->parameters.cbegin(), it->parameters.cend(),
                                            [name](const QString &p) { return p == name; });
        if (parameter == it->parameters.cend())
            return std::nullopt;
        const std::shared_ptr<const Orvalis::Light::FixtureInstance> fixture = it->instance;
        // Copied from the snapshot, since the view above points into the caller's address and must
        // not be kept by the closures.
        const QString p = *parameter;
        OscParameterDescriptor d = entry(QString(), (programmer ? snapshot->programmerName : snapshot->fixtureName)
                                                        .arg(number, p),
                                         QStringLiteral("light"), QStringLiteral("float"), QStringLiteral("rw"),
                                         snapshot->description);
        // Replaces the address that entry() made, which held just the root, with the one asked
        // for.
        d.address = address;
        d.min = 0.0;
        d.max = 1.0;
        // Worked out once here, so that repeated reads do not build the key again.
        const QString key = Orvalis::Light::LightProgrammer::entryKey(fixture->uuid, p);
        // The programmer part is read live. The fallback comes from the fixture as copied at
        // registration, and a patch change asks for a new registry with new copies.
        d.getter = [fixture, p, key] { return fixtureParameterValue(*fixture, p, key); };
        d.setter = [fixture, p](const QVariant &v) { return MainWindow::oscFixtureParameterSet(*fixture, p, v); };
        return d;
    };
    registry->registerFamily(std::move(family));
}

// Copies what the addresses need out of the patch, then registers both branches over that one
// copy. Later edits of the patch do not reach it, so a new snapshot is taken at each rebuild.
void registerFixtureFamilies(OscParameterRegistry *registry, const Orvalis::Light::LightPatch &patch)
{
    auto snapshot = std::make_shared<FixtureOscSnapshot>();
    // Texts shared by every fixture parameter, translated once.
    snapshot->fixtureName = MainWindow::tr("Fixture %1 %2");
    snapshot->programmerName = MainWindow::tr("Programmer %1 %2");
    snapshot->description = MainWindow::tr("Fixture artistic parameter");
    for (const Orvalis::Light::FixtureInstance &instance : patch.fixtures()) {
        const Orvalis::Light::FixtureMode *mode = instance.selectedMode();
        // Without a selected mode a fixture has no parameter list, so it gets no addresses.
        if (!mode)
            continue;
        const QString number = QString::number(patch.fixtureUserNumber(instance.uuid));
        FixtureOscSnapshot::Fixture fixture{std::make_shared<const Orvalis::Light::FixtureInstance>(instance), {}};
        fixture.parameters.reserve(mode->parameters.size());
        for (const Orvalis::Light::FixtureParameter &parameter : mode->parameters)
            fixture.parameters << parameter.name;
        // Two fixtures under one number: the later one answers, as before.
        if (const auto it = snapshot->byNumber.constFind(number); it != snapshot->byNumber.constEnd())
            snapshot->parameterCount -= int(it->parameters.size());
        else
            snapshot->numbers << number;
        // Counted before the fixture is moved into the hash below, after which its list can no
        // longer be relied on.
        snapshot->parameterCount += int(fixture.parameters.size());
        snapshot->byNumber.insert(number, std::move(fixture));
    }
    // Made constant before it is shared, because both families and their closures read it from now
    // on.
    const std::shared_ptr<const FixtureOscSnapshot> shared = std::move(snapshot);
    registerFixtureFamily(registry, shared, QStringLiteral("fixtures"), false);
    registerFixtureFamily(registry, shared, QStringLiteral("programmer"), true);
}

} // namespace

// The same reading as in the fixture families, for callers that have no key at hand.
QVariant MainWindow::oscFixtureParameterGet(const Orvalis::Light::FixtureInstance &fixture,
                                            const QString &parameter)
{
    return fixtureParameterValue(fixture, parameter,
                                 Orvalis::Light::LightProgrammer::entryKey(fixture.uuid, parameter));
}

// Writes into the programmer, not into the fixture, marked with "OSC" as its source. The fixture
// serves only for its uuid, so a copy from the snapshot is good enough. A missing programmer or a
// rejected value changes nothing and still returns true.
bool MainWindow::oscFixtureParameterSet(const Orvalis::Light::FixtureInstance &fixture, const QString &parameter,
                                        const QVariant &value)
{
    LightController *controller = LightController::instance();
    Orvalis::Light::LightProgrammer *programmer = controller ? controller->programmer() : nullptr;
    const std::optional<double> level = OscNumbers::within(value, 0.0, 1.0);
    if (programmer && level)
        programmer->setParameter(fixture.uuid, parameter, *level, QStringLiteral("OSC"));
    return true;
}

// Selects by uuid, so the copy of the group held in the closure may have an old name without harm.
// Without a selection manager it does nothing and returns true.
bool MainWindow::oscLightGroupSelect(const Orvalis::Light::FixtureGroup &group)
{
    LightController *controller = LightController::instance();
    if (Orvalis::Light::LightSelectionManager *selection = controller ? controller->selectionManager() : nullptr)
        selection->selectGroup(group.uuid);
    return true;
}

// Goes through the palette window, and so returns false when there is none. Only the uuid of the
// copied palette is used.
bool MainWindow::oscLightPaletteApply(const Orvalis::Light::LightPalette &palette)
{
    if (!m_paletteWindow)
        return false;
    m_paletteWindow->applyPalette(palette.uuid);
    return true;
}

QVariant MainWindow::oscAutomationParameterCount()
{
    return qint64(AutomationRegistry::instance()->keys().size());
}

// Loading is tested first and hides running clips; otherwise one running clip is enough for
// "active".
QVariant MainWindow::oscAutomationState()
{
    AutomationEngine *engine = AutomationEngine::instance();
    if (engine->isProjectLoading())
        return QStringLiteral("loading");
    return engine->runningClipKeys().isEmpty() ? QStringLiteral("idle") : QStringLiteral("active");
}

// A short text such as "fixtures=24". It counts the whole patch, including fixtures without a
// mode, which have no addresses of their own.
QVariant MainWindow::oscDmxStatus()
{
    LightController *controller = LightController::instance();
    if (!controller || !controller->patch())
        return QStringLiteral("unavailable");
    return QStringLiteral("fixtures=%1").arg(controller->patch()->fixtures().size());
}

// Fills the registry with the window's complete address tree. What exists at this moment decides
// which addresses appear, while the getters mostly read live state when asked. Nothing is
// registered until the interface and its cue table are there.
void MainWindow::registerOscParameters(OscParameterRegistry *registry) const
{
    if (!registry || !m_ui || !m_ui->tableCue)
        return;
    // The handlers act on the window; the guard drops them with it.
    const QPointer<MainWindow> self(const_cast<MainWindow *>(this));
    // Wraps a member handler in a closure that checks the window first, so the registry may
    // outlive the window.
    const auto onWindow = [self](bool (MainWindow::*handler)(const QVariant &)) {
        // Answered true once the window is gone, as with a missing mixer.
        return [self, handler](const QVariant &value) { return self ? (self.data()->*handler)(value) : true; };
    };

    const QString transport = QStringLiteral("transport");
    const QString trigger = QStringLiteral("trigger");
    auto play = entry(QStringLiteral("transport/play"), tr("Transport Play"), transport, trigger, trigger,
                      tr("Trigger GO"));
    play.setter = onWindow(&MainWindow::oscTransportPlay);
    registry->registerParameter(play);

    auto stop = entry(QStringLiteral("transport/stop"), tr("Transport Stop"), transport, trigger, trigger,
                      tr("Stop transport"));
    stop.setter = onWindow(&MainWindow::oscTransportStop);
    registry->registerParameter(stop);

    auto pause = entry(QStringLiteral("transport/pause"), tr("Transport Pause"), transport, QStringLiteral("bool"),
                       QStringLiteral("rw"), tr("Pause transport"));
    // Written out because onWindow fits setters only; once the window is gone the answer is false.
    pause.getter = [self] { return self ? self->oscTransportPauseGet() : QVariant(false); };
    pause.setter = onWindow(&MainWindow::oscTransportPause);
    registry->registerParameter(pause);

    auto fadeAll = entry(QStringLiteral("transport/fadeAll"), tr("Transport Fade All"), transport,
                         QStringLiteral("float"), QStringLiteral("rw"), tr("Fade all media"));
    fadeAll.setter = onWindow(&MainWindow::oscTransportFadeAll);
    registry->registerParameter(fadeAll);

    auto stopAll = entry(QStringLiteral("transport/stopAll"), tr("Transport Stop All"), transport, trigger, trigger,
                         tr("Stop all media"));
    stopAll.setter = onWindow(&MainWindow::oscTransportStopAll);
    registry->registerParameter(stopAll);

    auto state = entry(QStringLiteral("transport/state"), tr("Transport State"), transport, QStringLiteral("string"),
                       QStringLiteral("ro"), tr("Global transport state"));
    // A static method, so it needs no window and no guard. The other plain method addresses below
    // work for the same reason.
    state.getter = &MainWindow::oscTransportState;
    registry->registerParameter(state);

    auto count = entry(QStringLiteral("tracks/count"), tr("Track Count"), QStringLiteral("tracks"),
                       QStringLiteral("int"), QStringLiteral("ro"), tr("Number of non-master tracks"));
    // Asks the mixer at each read, so the count is right even before a rebuild.
    count.getter = [] { return QVariant(qint64(Mixer::trackCount())); };
    registry->registerParameter(count);

    // The addresses of track 0 and the light master hang on this strip. It is guarded, as the
    // closures keep it beyond this call.
    const QPointer<MasterTrack> strip = m_ui->mastersWidget ? m_ui->mastersWidget->masterTrack() : nullptr;
    if (strip) {
        auto volume = entry(QStringLiteral("tracks/0/volume"), tr("Master Volume"), QStringLiteral("audio"),
                            QStringLiteral("float"), QStringLiteral("rw"), tr("Master audio volume"));
        volume.min = 0.0;
        volume.max = 1.0;
        volume.tags = {QStringLiteral("track"), QStringLiteral("audio"), QStringLiteral("master")};
        volume.getter = [strip] { return oscMasterVolumeGet(strip); };
        volume.setter = [strip](const QVariant &value) { return oscMasterVolumeSet(strip, value); };
        registry->registerParameter(volume);

        // The other master entries share the volume's category, range and tags.
        const auto like = [&volume](const QString &relative, const QString &name, const QString &type,
                                    const QString &access, const QString &description) {
            OscParameterDescriptor d = volume;
            d.address = kRoot + relative;
            d.name = name;
            d.type = type;
            d.access = access;
            d.description = description;
            // Cleared because the copy carries the volume's closures: a read-only entry such as
            // the name would otherwise set the volume when written to.
            d.getter = nullptr;
            d.setter = nullptr;
            return d;
        };
        auto mute = like(QStringLiteral("tracks/0/mute"), tr("Master Mute"), QStringLiteral("bool"),
                         QStringLiteral("rw"), tr("Master audio mute"));
        // Mute is the inverse of the audio switch, both here and in the setter: writing true turns
        // the audio off.
        mute.getter = [] { return QVariant(!MasterTrack::isAudioOn()); };
        mute.setter = [](const QVariant &value) {
            MasterTrack::setAudioOn(!value.toBool());
            return true;
        };
        registry->registerParameter(mute);

        auto solo = like(QStringLiteral("tracks/0/solo"), tr("Master Solo"), QStringLiteral("bool"),
                         QStringLiteral("ro"), tr("Master solo is not applicable"));
        solo.getter = &MainWindow::oscMasterSoloGet;
        registry->registerParameter(solo);

        auto name = like(QStringLiteral("tracks/0/name"), tr("Master Name"), QStringLiteral("string"),
                         QStringLiteral("ro"), tr("Master track name"));
        name.getter = &MainWindow::oscMasterName;
        registry->registerParameter(name);

        auto status = like(QStringLiteral("tracks/0/status"), tr("Master Status"), QStringLiteral("string"),
                           QStringLiteral("ro"), tr("Master track status"));
        status.getter = &MainWindow::oscMasterStatus;
        registry->registerParameter(status);
    }

    // The track list in its own order.
    for (int index = 0; index < Mixer::trackCount(); ++index) {
        if (const QPointer<Track> track = Mixer::trackAt(index))
            track->registerOscParameters(registry);
    }
    m_ui->tableCue->registerOscParameters(registry);
    if (m_ui->videoSurfaceDockWidget) {
        // The dock holds a plain widget, so the cast both finds the surface list and skips any
        // other content.
        if (auto *surfaces = qobject_cast<VideoSurfaces *>(m_ui->videoSurfaceDockWidget->contentWidget()))
            surfaces->registerOscParameters(registry);
    }

    const QString light = QStringLiteral("light");
    if (strip) {
        auto master = entry(QStringLiteral("light/master"), tr("Light Master"), light, QStringLiteral("float"),
                            QStringLiteral("rw"), tr("Light grand master"));
        master.min = 0.0;
        master.max = 1.0;
        master.getter = [strip] { return oscLightMasterGet(strip); };
        master.setter = [strip](const QVariant &value) { return oscLightMasterSet(strip, value); };
        registry->registerParameter(master);

        auto blackout = entry(QStringLiteral("light/blackout"), tr("Light Blackout"), light, QStringLiteral("bool"),
                              QStringLiteral("rw"), tr("Light blackout"));
        blackout.getter = [] { return QVariant(MasterTrack::isLightOn()); };
        blackout.setter = [](const QVariant &value) {
            MasterTrack::setLightOn(value.toBool());
            return true;
        };
        registry->registerParameter(blackout);
    }

    if (LightController *controller = LightController::instance()) {
        Orvalis::Light::LightProgrammer *programmer = controller->programmer();
        Orvalis::Light::LightPatch *patch = controller->patch();
        // The programmer may be missing while the patch and palettes exist, so the parts below are
        // tested separately.
        if (programmer) {
            auto clear = entry(QStringLiteral("light/programmer/clear"), tr("Programmer Clear"), light, trigger,
                               trigger, tr("Clear programmer"));
            // Guarded on its own, because this closure acts on the programmer and not on the
            // window.
            const QPointer<Orvalis::Light::LightProgrammer> guarded(programmer);
            clear.setter = [guarded](const QVariant &) {
                if (guarded)
                    guarded->clearAll();
                return true;
            };
            registry->registerParameter(clear);
        }
        // The programmer is required as well because fixture values are written into it.
        if (patch && programmer) {
            registerFixtureFamilies(registry, *patch);
            if (patch->groupManager() && controller->selectionManager()) {
                for (const Orvalis::Light::FixtureGroup &group : patch->groupManager()->groups()) {
                    // Groups are addressed by their user number: number 7 gives
                    // "light/groups/7/select", wherever it stands in the list.
                    const QString number = QString::number(group.userNumber);
                    auto select = entry(QStringLiteral("light/groups/%1/select").arg(number),
                                        group.name.isEmpty() ? tr("Group %1").arg(number) : group.name, light,
                                        trigger, trigger, tr("Select group"));
                    // Captured by value, since the loop's reference is not valid once this method
                    // returns.
                    select.setter = [group](const QVariant &) { return oscLightGroupSelect(group); };
                    registry->registerParameter(select);
                }
            }
        }
        if (Orvalis::Light::LightPaletteManager *palettes = controller->paletteManager()) {
            // Palettes are addressed by position, counted from 1, and not by a number of their
            // own. A reordered list therefore shifts the addresses at the next rebuild: the first
            // palette is "light/palettes/1/apply".
            int index = 0;
            for (const Orvalis::Light::LightPalette &palette : palettes->palettes()) {
                const QString number = QString::number(++index);
                auto apply = entry(QStringLiteral("light/palettes/%1/apply").arg(number),
                                   palette.name.isEmpty() ? tr("Palette %1").arg(number) : palette.name, light,
                                   trigger, trigger, tr("Apply palette"));
                apply.setter = [self, palette](const QVariant &) {
                    // Returns false once the window is gone, in line with the handler's answer for
                    // a missing palette window and unlike the transport setters.
                    return self ? self->oscLightPaletteApply(palette) : false;
                };
                registry->registerParameter(apply);
            }
        }
    }

    const QString automation = QStringLiteral("automation");
    auto parameterCount = entry(QStringLiteral("automation/parameterCount"), tr("Automation Parameter Count"),
                                automation, QStringLiteral("int"), QStringLiteral("ro"),
                                tr("Registered automation parameters"));
    // The automation and status entries are registered even without a light controller; their
    // getters deal with what is missing when they are read.
    parameterCount.getter = &MainWindow::oscAutomationParameterCount;
    registry->registerParameter(parameterCount);

    auto automationState = entry(QStringLiteral("automation/state"), tr("Automation State"), automation,
                                 QStringLiteral("string"), QStringLiteral("ro"), tr("Global automation state"));
    automationState.getter = &MainWindow::oscAutomationState;
    registry->registerParameter(automationState);

    auto dmx = entry(QStringLiteral("status/dmx"), tr("DMX Status"), QStringLiteral("status"),
                     QStringLiteral("string"), QStringLiteral("ro"), tr("DMX patch summary"));
    dmx.getter = &MainWindow::oscDmxStatus;
    registry->registerParameter(dmx);
}
