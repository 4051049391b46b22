/*
 * Checks which automation keys the registry offers for real strips, the master strip and audio
 * inserts, and that applying a value through a key reaches the right control. Tests build strips,
 * register them with the shared AutomationRegistry and compare its keys, descriptors and targets.
 * Track keys contain the track's id, while keys written with the track's name still resolve to
 * them. Further tests carry the catalogue into the ControllableParameterRegistry and move clips
 * with name-based keys to the current ones. Since the registry is one shared instance, it is
 * cleared around each test.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "TestPatchList.h"

#include "app/WidgetCreators.h"
#include "audio/AudioInsert.h"
#include "audio/AudioInsertRack.h"
#include "audio/AudioPatch.h"
#include "audio/PlayerAudio.h"
#include "audio/windows/SurroundPanWindows.h"
#include "automation/AutomationRegistry.h"
#include "control/ControllableParameterRegistry.h"
#include "core/Utility.h"
#include "core/controls/Potentiometer.h"
#include "core/controls/Slider.h"
#include "cues/AutomationClip.h"
#include "lightwindows/strips/LightFxTrack.h"
#include "lightwindows/strips/LightTrack.h"
#include "tracks/AudioTrack.h"
#include "tracks/AutomTrack.h"
#include "tracks/MasterTrack.h"
#include "tracks/MidiTrack.h"
#include "tracks/Mixer.h"
#include "tracks/OscTrack.h"
#include "video/VideoTrack.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <memory>

// What the registry holds for real strips, the master strip and their inserts.
class TestAutomationCatalogue : public QObject
{
    Q_OBJECT

    TestPatchList m_twoOutputs;
    // With no outputs there is nothing to send to, so a strip using this list has no send,
    // headphone or surround keys.
    TestPatchList m_noOutputs;

    static AutomationRegistry *registry() { return AutomationRegistry::instance(); }

    // The track's word in its keys.
    static QString keyWord(const QWidget *track) { return AutomationRegistry::targetKeyFor(track); }
    // Sorting takes the registration order out of the comparison; order is checked separately,
    // through orderedParameters().
    static QStringList sortedKeys()
    {
        QStringList keys = registry()->keys();
        keys.sort();
        return keys;
    }
    static QStringList keysUnder(const QString &prefix)
    {
        QStringList keys;
        for (const QString &key : sortedKeys()) {
            if (key.startsWith(prefix))
                keys << key;
        }
        return keys;
    }
    // Builds an expected list to compare with sortedKeys() or keysUnder(). It sorts last, so the
    // tails can be written in whatever order reads best.
    static QStringList prefixed(const QString &prefix, const QStringList &tails)
    {
        QStringList keys;
        for (const QString &tail : tails)
            keys << prefix + tail;
        keys.sort();
        return keys;
    }
    static void makePatch(TestPatchList &list, int outputs)
    {
        auto *patch = new AudioPatch(&list);
        patch->name = QStringLiteral("Patch");
        patch->numOutputs = outputs;
        list.patches << patch;
    }
    // The register debug lines of insert entries written while the capture lived.
    static int insertRegistrations(const LogCapture &log)
    {
        // The count depends on the text of the log lines, so rewording the registry's debug
        // message changes the result. It also needs the debug category switched on before the
        // registrations happen, as rackChangeReRegistersOnce() does.
        int count = 0;
        for (const QString &line : log.debugLines()) {
            if (line.startsWith(QStringLiteral("[AutomationRegistry] register")) && line.contains(QStringLiteral("/Insert/")))
                ++count;
        }
        return count;
    }

private slots:
    // Runs once before the tests. Without the creators, strips could not make the widgets they
    // need, and switching to surround would not give a SurroundPanWindows to look for.
    void initTestCase()
    {
        registerWidgetCreators();
        AudioTrack::setSurroundPannerCreator([](AudioTrack *strip) -> SurroundPanSource * {
            // The strip is the window's parent, which ties their lifetimes together and lets
            // findChild() on the strip discover the panner.
            auto *window = new SurroundPanWindows(strip);
            window->hide();
            return window;
        });
        makePatch(m_twoOutputs, 2);
        makePatch(m_noOutputs, 0);
    }

    // Also runs before each data row, so keys left by one row cannot satisfy the next.
    void init() { registry()->clear(); }
    void cleanup() { registry()->clear(); }

    void audioStripInSurround()
    {
        AudioTrack strip;
        strip.setAudioPatchWindows(&m_twoOutputs);
        strip.setName(QStringLiteral("Piano 1"));
        QCOMPARE(strip.outputCount(), 2);
        // Index 2 is the surround mode, and choosing it creates the panner. It has to come before
        // registerTrack(), which does not create one.
        strip.panModeCombo()->setCurrentIndex(2);
        auto *window = strip.findChild<SurroundPanWindows *>();
        QVERIFY(window);
        // Each input in use gives an X and a Y key, so two inputs account for the four surround
        // keys below.
        window->setNbEntree(2);

        registry()->registerTrack(&strip);
        // Ten keys for a strip with two outputs, four of them from the outputs (two sends, two
        // headphone switches), plus four for the panner: 14 in total.
        QCOMPARE(sortedKeys(),
                 prefixed(QStringLiteral("/Audio/%1/").arg(keyWord(&strip)),
                          {"Volume/Main", "Pan/Left", "Pan/Right", "Send/Send1", "Send/Send2", "HpOut/Hp1",
                           "HpOut/Hp2", "On/Main", "Solo/Main", "Rec/Main", "Surround/Input1_X", "Surround/Input1_Y",
                           "Surround/Input2_X", "Surround/Input2_Y"}));

        // The lookup uses the track's name, with the space turned into an underscore, while the
        // registered key holds the id. The descriptor returned carries the registered key, which
        // is why send.key is used from here on.
        const AutomationParameterDescriptor send = registry()->descriptor(QStringLiteral("/Audio/Piano_1/Send/Send2"));
        QCOMPARE(send.displayPath, QStringLiteral("Audio / Piano 1 / Send / Send2"));
        QCOMPARE(send.ownerType, QStringLiteral("generic"));
        QCOMPARE(send.ownerName, QStringLiteral("Piano 1"));
        QCOMPARE(send.trackIndex, strip.index());
        const auto sendParameter = registry()->parameter(send.key);
        // Keys count outputs from 1 and the strip's accessors from 0, so Send2 is sendSlider(1)
        // and Hp2 below is isHpOn(1).
        QCOMPARE(sendParameter->target(), static_cast<QObject *>(strip.sendSlider(1)));
        sendParameter->apply(0.5, true);
        // The value passes through the slider on its way, so the level is compared with a margin
        // of 0.01.
        QVERIFY(qAbs(strip.sendLevel(1) - 0.5) < 0.01);

        const auto hp = registry()->parameter(QStringLiteral("/Audio/Piano_1/HpOut/Hp2"));
        QCOMPARE(hp->kind(), int(AutomationParameter::BoolValue));
        hp->apply(1.0, true);
        QVERIFY(strip.isHpOn(1));

        const AutomationParameterDescriptor y = registry()->descriptor(QStringLiteral("/Audio/Piano_1/Surround/Input2_Y"));
        // The key joins the input and its axis with an underscore; the label shown to the user has
        // a space instead.
        QCOMPARE(y.subParameterLabel, QStringLiteral("Input2 Y"));
        QCOMPARE(registry()->parameter(y.key)->target(),
                 static_cast<QObject *>(window->findChild<QDoubleSpinBox *>(QStringLiteral("doublespinboxsurrY 2"))));
    }

    // Registering never makes the panner a strip has not needed.
    void audioStripNeverInSurround()
    {
        AudioTrack strip;
        strip.setAudioPatchWindows(&m_twoOutputs);
        strip.setName(QStringLiteral("Piano 1"));
        registry()->registerTrack(&strip);
        // The same ten keys as in the surround test without its four panner keys.
        QCOMPARE(registry()->keys().size(), 10);
        QVERIFY(keysUnder(QStringLiteral("/Audio/%1/Surround/").arg(keyWord(&strip))).isEmpty());
        // existingSurroundPanner() reports a panner without making one. Using an accessor that
        // creates it on demand would defeat the check.
        QVERIFY(!strip.existingSurroundPanner());
        QVERIFY(!strip.findChild<SurroundPanWindows *>());

        AudioTrack silent;
        silent.setAudioPatchWindows(&m_noOutputs);
        silent.setName(QStringLiteral("Silent"));
        // Surround is chosen here as well, but with no outputs it must add no keys. Six remain:
        // volume, two pans, on, solo and record.
        silent.panModeCombo()->setCurrentIndex(2);
        registry()->registerTrack(&silent);
        QCOMPARE(keysUnder(QStringLiteral("/Audio/%1/").arg(keyWord(&silent))),
                 prefixed(QStringLiteral("/Audio/%1/").arg(keyWord(&silent)),
                          {"Volume/Main", "Pan/Left", "Pan/Right", "On/Main", "Solo/Main", "Rec/Main"}));
    }

    void insertsRegisterTheirParameters()
    {
        AudioTrack strip;
        strip.setName(QStringLiteral("Piano 1"));
        // The strip is registered while its rack is empty. The insert keys expected below must
        // therefore come from the registry reacting to the rack, as registerTrack() is not called
        // again.
        registry()->registerTrack(&strip);
        const int base = int(registry()->keys().size());
        AudioInsertRack *rack = strip.audioPlayer()->insertRack();
        AudioInsert *eq = rack->addInsert(AudioInsert::EQ8);
        // An EQ8 brings 42 parameters. The first band holds five of them, and Bypass is an example
        // of one that belongs to no band.
        QCOMPARE(registry()->keys().size(), base + 42);
        QCOMPARE(keysUnder(QStringLiteral("/Audio/%1/Insert/EQ8/Band1/").arg(keyWord(&strip))),
                 prefixed(QStringLiteral("/Audio/%1/Insert/EQ8/Band1/").arg(keyWord(&strip)), {"Active", "Frequency", "Gain", "Q", "Type"}));
        const AutomationParameterDescriptor gain =
            registry()->descriptor(QStringLiteral("/Audio/Piano_1/Insert/EQ8/Band3/Gain"));
        // The insert's path is flattened with underscores for the key, while the label begins with
        // the insert's own name and keeps the slash.
        QCOMPARE(gain.subParameterKey, QStringLiteral("Insert_EQ8_Band3_Gain"));
        QCOMPARE(gain.subParameterLabel, eq->name() + QStringLiteral(" Band3/Gain"));
        const auto gainParameter = registry()->parameter(gain.key);
        // Insert parameters keep a range of their own and are not forced into 0 to 1 like the
        // master faders. The target is the insert object itself, not a control on screen.
        QCOMPARE(gainParameter->minimum(), -100000.0);
        QCOMPARE(gainParameter->target(), static_cast<QObject *>(eq));
        const auto bypass = registry()->parameter(QStringLiteral("/Audio/Piano_1/Insert/EQ8/Bypass"));
        bypass->apply(1.0, true);
        QVERIFY(eq->isBypassed());

        rack->addInsert(AudioInsert::Compressor);
        QCOMPARE(registry()->keys().size(), base + 42 + 7);
        QVERIFY(registry()->contains(QStringLiteral("/Audio/Piano_1/Insert/Compressor/MakeupGain")));

        // A second EQ8 takes the keys over.
        AudioInsert *second = rack->addInsert(AudioInsert::EQ8);
        QCOMPARE(registry()->keys().size(), base + 42 + 7);
        QCOMPARE(registry()->parameter(gain.key)->target(), static_cast<QObject *>(second));
    }

    // Refreshes drop the rack's connection: one rack change re-registers the
    // inserts once however many refreshes ran, and only that strip's.
    void rackChangeReRegistersOnce()
    {
        Mixer mixer;
        // The mixer owns the tracks and deletes them at the end of the test; QPointer becomes null
        // when that happens instead of dangling.
        const QPointer<Track> audio = mixer.addTrack(Utility::Audio);
        const QPointer<Track> other = mixer.addTrack(Utility::Audio);
        // Light and automation tracks are in the mix so that rebuildFromTracks() also passes over
        // tracks without an insert rack.
        QVERIFY(mixer.addTrack(Utility::Light));
        QVERIFY(mixer.addTrack(Utility::Autom));
        auto *strip = qobject_cast<AudioTrack *>(audio.data());
        auto *neighbour = qobject_cast<AudioTrack *>(other.data());
        QVERIFY(strip && neighbour);
        // A different name gives the neighbour a name-based key of its own; with equal names the
        // lookup below could not tell the two strips apart.
        neighbour->setName(strip->name() + QStringLiteral(" B"));
        neighbour->audioPlayer()->insertRack()->addInsert(AudioInsert::Compressor);
        // Several refreshes are the point: if each left its connection to the rack in place, the
        // single change below would register the same inserts several times over.
        for (int i = 0; i < 3; ++i)
            registry()->rebuildFromTracks(&mixer);
        const QString neighbourKey = QStringLiteral("/Audio/%1/Insert/Compressor/Ratio")
                                         .arg(AutomationRegistry::sanitizeKeyPart(neighbour->name()));
        // Kept for an identity check at the end. Re-registering the neighbour would replace its
        // entry, even though key and values would look the same.
        const auto neighbourRatio = registry()->parameter(neighbourKey);
        QVERIFY(neighbourRatio);

        // The registration lines are debug output, so their category must be on before the rack
        // changes or the count would be 0.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.perf.debug=true"));
        LogCapture log;
        strip->audioPlayer()->insertRack()->addInsert(AudioInsert::Compressor);
        // Filter rules apply to the whole process. They are put back before the comparisons,
        // because a failing QCOMPARE returns from the function straight away.
        QLoggingCategory::setFilterRules(QString());
        // Seven is the number of parameters of one Compressor, as insertsRegisterTheirParameters()
        // shows. A second pass over this strip, or one over the neighbour, would raise it.
        QCOMPARE(insertRegistrations(log), 7);
        QCOMPARE(registry()->parameter(neighbourKey), neighbourRatio);

        while (mixer.trackCount() > 0)
            mixer.deleteTrack(0);
        // Deletions made with deleteLater() wait for an event loop, which is not running here.
        // This carries them out while the mixer still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A light strip has one key, its intensity. Effect strips use a family of their own, so an
    // effect and a light with the same name do not collide.
    void lightStrips()
    {
        LightTrack face;
        face.setName(QStringLiteral("Face"));
        registry()->registerTrack(&face);
        QCOMPARE(registry()->keys(), QStringList(QStringLiteral("/Lumiere/%1/Intensity/Main").arg(keyWord(&face))));
        // The key spells the family without its accent, so it stays plain ASCII; the display path
        // shows it accented.
        QCOMPARE(registry()->descriptor(QStringLiteral("/Lumiere/Face/Intensity/Main")).displayPath,
                 QStringLiteral("Lumière / Face / Intensity / Main"));

        registry()->clear();
        LightFxTrack effect;
        effect.setName(QStringLiteral("Face"));
        registry()->registerTrack(&effect);
        QCOMPARE(registry()->keys(), QStringList(QStringLiteral("/LumiereFX/%1/Intensity/Main").arg(keyWord(&effect))));
        QCOMPARE(registry()->descriptor(QStringLiteral("/LumiereFX/Face/Intensity/Main")).ownerType,
                 QStringLiteral("lightfx"));
    }

    // Automation, MIDI and OSC tracks offer nothing to automate, and a null track is ignored. Each
    // must leave the catalogue empty without causing an error.
    void silentStrips()
    {
        AutomTrack autom;
        MidiTrack midi;
        OscTrack osc;
        registry()->registerTrack(&autom);
        registry()->registerTrack(&midi);
        registry()->registerTrack(&osc);
        registry()->registerTrack(nullptr);
        QVERIFY(registry()->keys().isEmpty());
    }

    void videoStrip()
    {
        VideoTrack clip;
        clip.setName(QStringLiteral("Clip"));
        registry()->registerTrack(&clip);
        const QStringList keys = sortedKeys();
        QVERIFY(keys.contains(QStringLiteral("/Video/%1/Volume/Main").arg(keyWord(&clip))));
        QVERIFY(keys.contains(QStringLiteral("/Video/%1/On/Main").arg(keyWord(&clip))));
        QVERIFY(keys.contains(QStringLiteral("/Video/%1/Alpha/Main").arg(keyWord(&clip))));
        // Comparing the filtered list with the full one proves that no key was registered outside
        // the video family, without fixing how many there are.
        QCOMPARE(keysUnder(QStringLiteral("/Video/")), keys);
        QCOMPARE(registry()->descriptor(QStringLiteral("/Video/Clip/Alpha/Main")).ownerType, QStringLiteral("video"));
        const auto alpha = registry()->parameter(QStringLiteral("/Video/Clip/Alpha/Main"));
        QCOMPARE(alpha->target(), static_cast<QObject *>(clip.alphaSlider()));
        alpha->apply(0.25, true);
        QCOMPARE(clip.alpha(), 0.25);
        // currentValue() must read the strip's present state, so the value just applied comes back
        // through the same parameter.
        QCOMPARE(alpha->currentValue().toDouble(), 0.25);
    }

    void masterStrip()
    {
        MasterTrack strip;
        registry()->registerMasterTrack(nullptr);
        QVERIFY(registry()->keys().isEmpty());
        registry()->registerMasterTrack(&strip);
        QCOMPARE(sortedKeys(), prefixed(QStringLiteral("/Global/Master/"),
                                        {"Volume/Audio", "Intensity/Light", "CrossFade/In", "CrossFade/Out",
                                         "On/Audio", "On/Light", "Routing/CrossLink"}));
        const AutomationParameterDescriptor volume = registry()->descriptor(QStringLiteral("/Global/Master/Volume/Audio"));
        QCOMPARE(volume.ownerType, QStringLiteral("master"));
        // The master strip has no place among the tracks, hence -1 in place of an index.
        QCOMPARE(volume.trackIndex, -1);
        QCOMPARE(volume.displayPath, QStringLiteral("Global / Master / Volume / Audio"));
        for (const char *key : {"/Global/Master/Volume/Audio", "/Global/Master/Intensity/Light"}) {
            const auto parameter = registry()->parameter(QLatin1String(key));
            QCOMPARE(parameter->minimum(), 0.0);
            QCOMPARE(parameter->maximum(), 1.0);
        }
        // Each switch has its own button as target.
        QCOMPARE(registry()->parameter(QStringLiteral("/Global/Master/On/Audio"))->target(),
                 static_cast<QObject *>(strip.onButton()));
        // The light switch is the blackout button, not a second "on" button.
        QCOMPARE(registry()->parameter(QStringLiteral("/Global/Master/On/Light"))->target(),
                 static_cast<QObject *>(strip.blackoutButton()));
        QCOMPARE(registry()->parameter(QStringLiteral("/Global/Master/Routing/CrossLink"))->target(),
                 static_cast<QObject *>(strip.linkButton()));
    }

    // The master volume moves the audio fader, so the players hear it.
    void masterVolumeMovesTheAudioFader_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("level");
        QTest::newRow("half") << 0.5 << 0.5;
        QTest::newRow("full") << 1.0 << 1.0;
        // The volume parameter's maximum is 1, so a request for 3.0 must stop there and still move
        // the fader.
        QTest::newRow("above one") << 3.0 << 1.0;
    }
    void masterVolumeMovesTheAudioFader()
    {
        QFETCH(double, value);
        QFETCH(double, level);
        MasterTrack strip;
        // The fader starts at a level no row uses. If it already stood at the requested level, no
        // change would be signalled and the count of 1 below would fail.
        strip.audioSlider()->setValue(0.2);
        registry()->registerMasterTrack(&strip);
        QSignalSpy heard(&strip, &MasterTrack::audioMasterChanged);
        registry()->parameter(QStringLiteral("/Global/Master/Volume/Audio"))->apply(value, true);
        QCOMPARE(strip.audioSlider()->volume(), level);
        // This level is static, shared by the whole program, and has to follow the fader. Checking
        // it as well as the fader and the signal covers the three ways other code can learn of the
        // volume.
        QCOMPARE(MasterTrack::audioVolumeMaster(), level);
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard.first().at(0).toDouble(), level);

        // The light master reads the same normalised scale.
        registry()->parameter(QStringLiteral("/Global/Master/Intensity/Light"))->apply(0.5, true);
        QCOMPARE(MasterTrack::lightVolumeMaster(), 0.5);
        QCOMPARE(strip.lightSlider()->volume(), 0.5);
    }

    // The MIDI ids do not depend on the order of registration: track 0 owns
    // Orvalis/track/0/volume and .../mute, the master strip keeps its keys,
    // and every control carries the same id.
    void controllableIdsIgnoreRegistrationOrder()
    {
        AudioTrack first, second;
        first.setName(QStringLiteral("First"));
        // The ids take their number from this index, so it is set explicitly and does not depend
        // on which strip is registered first.
        first.setIndex(0);
        second.setName(QStringLiteral("Second"));
        second.setIndex(1);
        MasterTrack master;
        QPushButton go;
        ControllableParameterRegistry *controllable = ControllableParameterRegistry::instance();
        // The registrations are kept as closures over the local objects, so the loop below can run
        // them in any order it is given.
        const auto steps = QList<std::function<void()>>{
            [&] { registry()->registerTrack(&first); },
            [&] { registry()->registerTrack(&second); },
            [&] { registry()->registerMasterTrack(&master); },
            [&] { registry()->registerGlobalButton(QStringLiteral("Go"), QStringLiteral("Go"), [] {}, &go); },
        };
        // Gathered once, before any registration, so that the tags of the same objects in the same
        // order are compared after each run. Objects without a control id simply yield an empty
        // text.
        QList<QObject *> objects{&first, &second, &master, &go};
        for (QObject *root : {static_cast<QObject *>(&first), static_cast<QObject *>(&second),
                              static_cast<QObject *>(&master)})
            objects += root->findChildren<QObject *>();

        QHash<QString, QObject *> firstTargets;
        QList<QString> firstTags;
        // next_permutation() visits every order only when it starts from the ascending one. Four
        // steps give 4! = 24 runs, which is checked after the loop.
        QList<int> order{0, 1, 2, 3};
        int runs = 0;
        do {
            // Each run starts from an empty catalogue; otherwise entries from the previous order
            // would remain and hide a dependency on it.
            registry()->clear();
            for (int step : order)
                steps.at(step)();
            controllable->registerFromAutomationRegistry();
            QHash<QString, QObject *> targets;
            for (const ControllableParameter &parameter : controllable->parameters())
                targets.insert(parameter.id, parameter.target.data());
            QList<QString> tags;
            for (QObject *object : objects)
                tags << object->property("orvalisParameterAddress").toString();
            // The first run supplies the reference. It is then compared with itself, and the other
            // 23 runs are held against it.
            if (runs++ == 0) {
                firstTargets = targets;
                firstTags = tags;
            }
            QCOMPARE(targets, firstTargets);
            QCOMPARE(tags, firstTags);
        } while (std::next_permutation(order.begin(), order.end()));
        QCOMPARE(runs, 24);

        QObject *trackFader = registry()->parameter(QStringLiteral("/Audio/First/Volume/Main"))->target();
        QObject *masterFader = registry()->parameter(QStringLiteral("/Global/Master/Volume/Audio"))->target();
        QVERIFY(trackFader && masterFader);
        QCOMPARE(firstTargets.value(QStringLiteral("Orvalis/track/0/volume")), trackFader);
        // The id says mute but stands for the track's On switch, so the name is compared with that
        // parameter's.
        QCOMPARE(controllable->parameter(QStringLiteral("Orvalis/track/0/mute")).name,
                 registry()->parameter(QStringLiteral("/Audio/First/On/Main"))->name());
        QCOMPARE(trackFader->property("orvalisParameterAddress").toString(), QStringLiteral("Orvalis/track/0/volume"));
        // The master fader is tagged with its automation key, so it cannot be taken for the volume
        // of track 0 even when the master strip is registered first.
        QCOMPARE(masterFader->property("orvalisParameterAddress").toString(),
                 QStringLiteral("/Global/Master/Volume/Audio"));
        QCOMPARE(go.property("orvalisParameterAddress").toString(), QStringLiteral("Orvalis/track/0/button_Go"));
        // A click on a master switch learns that switch, not another one.
        const struct
        {
            QPushButton *button;
            const char *key;
        } switches[] = {{master.onButton(), "/Global/Master/On/Audio"},
                        {master.blackoutButton(), "/Global/Master/On/Light"},
                        {master.linkButton(), "/Global/Master/Routing/CrossLink"}};
        for (const auto &s : switches) {
            // Follows the path from a clicked control: read the tag on the button, look it up, and
            // arrive back at the same button. Two switches sharing a tag would fail for one of
            // them.
            const QString id = s.button->property("orvalisParameterAddress").toString();
            QVERIFY2(controllable->contains(id), s.key);
            QCOMPARE(controllable->parameter(id).target.data(), static_cast<QObject *>(s.button));
            QCOMPARE(controllable->parameter(id).name, registry()->parameter(QLatin1String(s.key))->name());
        }
        QVERIFY(controllable->contains(QStringLiteral("Orvalis/global/transport/go")));
        QVERIFY(controllable->contains(QStringLiteral("/Global/Master/On/Light")));
        QVERIFY(controllable->contains(QStringLiteral("Orvalis/track/1/volume")));

        // The walk: tracks by index, then the master strip in the
        // catalogue's order, then the buttons.
        QStringList walk;
        for (const auto &parameter : registry()->orderedParameters())
            walk << parameter->id();
        QVERIFY(walk.first().startsWith(QStringLiteral("/Audio/%1/").arg(keyWord(&first))));
        const int masterAt = int(walk.indexOf(QStringLiteral("/Global/Master/Volume/Audio")));
        // The last key of the second track must come before the first master key, so tracks and
        // master do not interleave. That the index is above the -1 of a failed search also proves
        // the master is in the walk.
        QVERIFY(masterAt > walk.lastIndexOf(QRegularExpression(QStringLiteral("^/Audio/%1/").arg(keyWord(&second)))));
        QCOMPARE(walk.mid(masterAt, 7), QStringList({"/Global/Master/Volume/Audio", "/Global/Master/Intensity/Light",
                                                   "/Global/Master/CrossFade/In", "/Global/Master/CrossFade/Out",
                                                   "/Global/Master/On/Audio", "/Global/Master/On/Light",
                                                   "/Global/Master/Routing/CrossLink"}));
        QCOMPARE(walk.last(), QStringLiteral("/Global/Transport/Button/Go"));
        registry()->clear();
        // The controllable registry is shared as well, and cleanup() clears just the automation
        // one. Registering from the emptied catalogue passes the removal on before the local
        // strips go out of scope.
        controllable->registerFromAutomationRegistry();
    }

    void keysNameTheTrackByItsId_data()
    {
        QTest::addColumn<QString>("kind");
        // The rows cover the four kinds of strip that register keys; the word is carried as text
        // and turned into a strip by the test.
        QTest::newRow("audio") << "audio";
        QTest::newRow("video") << "video";
        QTest::newRow("light") << "light";
        QTest::newRow("light effect") << "lightfx";
    }
    void keysNameTheTrackByItsId()
    {
        QFETCH(QString, kind);
        std::unique_ptr<Track> strip;
        if (kind == QLatin1String("audio")) {
            auto *audio = new AudioTrack;
            // An audio strip gets its outputs before registration, so the id rule is also tested
            // on the send and headphone keys. The other kinds need no such setup.
            audio->setAudioPatchWindows(&m_twoOutputs);
            strip.reset(audio);
        } else if (kind == QLatin1String("video")) {
            strip = std::make_unique<VideoTrack>();
        } else if (kind == QLatin1String("light")) {
            strip = std::make_unique<LightTrack>();
        } else {
            strip = std::make_unique<LightFxTrack>();
        }
        strip->setName(QStringLiteral("Audio Track 1"));
        registry()->registerTrack(strip.get());
        const QStringList keys = sortedKeys();
        QVERIFY(!keys.isEmpty());
        // Id128 writes the id as 32 hexadecimal digits without braces or dashes, so it can stand
        // in a key without being altered.
        const QString word = strip->id().toString(QUuid::Id128);
        // The key with another target word.
        const auto named = [](const QString &key, const QString &target) {
            // A key starts with a slash, so splitting gives an empty first part:
            // "/Audio/X/Volume/Main" becomes "", Audio, X, Volume, Main, and the target is at
            // index 2.
            QStringList parts = key.split(QLatin1Char('/'));
            parts[2] = target;
            return parts.join(QLatin1Char('/'));
        };
        for (const QString &key : keys) {
            QCOMPARE(key.section(QLatin1Char('/'), 2, 2), word);
            // As an older show names it: the same parameter.
            const QString old = named(key, QStringLiteral("Audio_Track_1"));
            QCOMPARE(registry()->currentKey(old), key);
            // Both spellings must give the very same parameter object, so a value applied through
            // the old key moves the same control.
            QCOMPARE(registry()->parameter(old), registry()->parameter(key));
            QCOMPARE(registry()->descriptor(old).key, key);
            QVERIFY(registry()->contains(old));
        }
        QCOMPARE(registry()->descriptor(keys.first()).targetLabel, QStringLiteral("Audio Track 1"));

        strip->setName(QStringLiteral("Piano"));
        // The name is read at registration, so the strip is registered anew after the rename. The
        // keys must not change, as the id did not, while the label must.
        registry()->clear();
        registry()->registerTrack(strip.get());
        QCOMPARE(sortedKeys(), keys);
        QCOMPARE(registry()->descriptor(keys.first()).targetLabel, QStringLiteral("Piano"));
        QCOMPARE(registry()->currentKey(named(keys.first(), QStringLiteral("Piano"))), keys.first());
        const QString gone = named(keys.first(), QStringLiteral("Audio_Track_1"));
        // A former name is forgotten. An unknown key comes back unchanged from currentKey(), which
        // lets callers pass keys through without checking, and parameter() has nothing to give for
        // it.
        QCOMPARE(registry()->currentKey(gone), gone);
        QVERIFY(!registry()->parameter(gone));
    }

    // An older show's insert keys name the track too; a rack change keeps
    // them answering.
    void insertKeysOfAnOlderShow()
    {
        AudioTrack strip;
        strip.setAudioPatchWindows(&m_twoOutputs);
        strip.setName(QStringLiteral("Piano 1"));
        registry()->registerTrack(&strip);
        AudioInsertRack *rack = strip.audioPlayer()->insertRack();
        rack->addInsert(AudioInsert::EQ8);
        const QString old = QStringLiteral("/Audio/Piano_1/Insert/EQ8/Band3/Gain");
        const QString key =
            QStringLiteral("/Audio/%1/Insert/EQ8/Band3/Gain").arg(strip.id().toString(QUuid::Id128));
        // The EQ8 was added after the strip was registered, so name-based keys must also be
        // answered for entries that the rack change brought in.
        QCOMPARE(registry()->currentKey(old), key);
        rack->addInsert(AudioInsert::Compressor);
        // Adding the Compressor registers the strip's inserts again. Dropping their name-based
        // forms in that step would make this lookup return the old key unchanged.
        QCOMPARE(registry()->currentKey(old), key);
        QVERIFY(registry()->parameter(QStringLiteral("/Audio/Piano_1/Insert/Compressor/Ratio")));
    }

    void clipsOfAnOlderShowTakeTheCurrentKeys_data()
    {
        QTest::addColumn<QStringList>("curves");   // curve keys, "%1" for the track's word
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QStringList>("expected"); // after
        QTest::addColumn<QString>("expectedPrimary");
        QTest::addColumn<bool>("changed");

        QTest::newRow("named by name") << QStringList{"/Audio/Piano/Volume/Main", "/Audio/Piano/Pan/Left"}
                                       << "/Audio/Piano/Volume/Main"
                                       << QStringList{"/Audio/%1/Pan/Left", "/Audio/%1/Volume/Main"}
                                       << "/Audio/%1/Volume/Main" << true;
        QTest::newRow("already by id") << QStringList{"/Audio/%1/Volume/Main"} << "/Audio/%1/Volume/Main"
                                       << QStringList{"/Audio/%1/Volume/Main"} << "/Audio/%1/Volume/Main" << false;
        QTest::newRow("unknown keys stay") << QStringList{"/Audio/Gone/Volume/Main", "/Global/Master/Volume/Audio"}
                                           << "/Audio/Gone/Volume/Main"
                                           << QStringList{"/Audio/Gone/Volume/Main", "/Global/Master/Volume/Audio"}
                                           << "/Audio/Gone/Volume/Main" << false;
        // Renaming the first curve would land on the key of the second and one of them would be
        // lost. Both therefore keep their keys, the primary keeps its own, and nothing counts as
        // changed.
        QTest::newRow("both forms: each curve stays")
            << QStringList{"/Audio/Piano/Volume/Main", "/Audio/%1/Volume/Main"} << "/Audio/Piano/Volume/Main"
            << QStringList{"/Audio/%1/Volume/Main", "/Audio/Piano/Volume/Main"} << "/Audio/Piano/Volume/Main"
            << false;
    }
    void clipsOfAnOlderShowTakeTheCurrentKeys()
    {
        QFETCH(QStringList, curves);
        QFETCH(QString, primary);
        QFETCH(QStringList, expected);
        QFETCH(QString, expectedPrimary);
        QFETCH(bool, changed);
        AudioTrack strip;
        strip.setAudioPatchWindows(&m_twoOutputs);
        // The name has to be set before registration, since that is what makes the keys containing
        // "Piano" resolve.
        strip.setName(QStringLiteral("Piano"));
        registry()->registerTrack(&strip);
        const QString word = strip.id().toString(QUuid::Id128);

        AutomationClip clip;
        double value = 0.0;
        for (const QString &curve : std::as_const(curves)) {
            AutomationPoint point;
            // Curves get different values, 0.25 for the first and 0.5 for the second, so that
            // swapped curves can be told apart.
            point.value = value += 0.25;
            // The id is new on each run, so the rows write %1 for it. A key without the marker is
            // returned by arg() as it was.
            clip.setCurvePoints(curve.arg(word), {point});
        }
        clip.parameterId = primary.arg(word);
        const QMap<QString, AutomationCurve> before = clip.curvesByOscAddress;

        // The result tells whether the clip was altered, which is false both for keys that are
        // already current and for ones the registry does not know.
        QCOMPARE(registry()->useCurrentKeys(clip), changed);
        QStringList keys = clip.curvesByOscAddress.keys();
        for (QString &key : expected)
            key = key.arg(word);
        // A QMap lists its keys in order, so the expected list must be sorted too, and only once
        // the id is in place. An id starting with 3 sorts before "Piano" and one starting with a
        // sorts after it, so no fixed order in the rows would hold.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(keys, expected);
        QCOMPARE(clip.parameterId, expectedPrimary.arg(word));
        // Every curve keeps its points, and its address is its key.
        QCOMPARE(clip.curvesByOscAddress.size(), before.size());
        for (auto it = clip.curvesByOscAddress.cbegin(); it != clip.curvesByOscAddress.cend(); ++it) {
            // The address is stored twice, as the map's key and inside the curve. Moving a curve
            // to another key must update both.
            QCOMPARE(it.value().oscAddress, it.key());
            const QString old = before.contains(it.key()) ? it.key() : QString();
            if (!old.isEmpty())
                QCOMPARE(it.value().points.first().value, before.value(old).points.first().value);
        }
    }
};

ORV_TEST_MAIN(TestAutomationCatalogue)
#include "tst_automationcatalogue.moc"
