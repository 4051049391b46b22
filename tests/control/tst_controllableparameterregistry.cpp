/*
 * Checks which ids the ControllableParameterRegistry derives from automation parameters, how it
 * routes values by id, how it tags the target widgets and how it keeps the MIDI learn state. A
 * FakeSource holds parameters and descriptors; rebuild() hands it to the registry, which registers
 * what it finds there, so a test adds its parameters first. The order of adding matters, as the
 * first claimant of an id keeps it. The registry is one instance shared by the tests, so init()
 * empties it before each and cleanup() takes the source away afterwards.
 */
#include "OrvTest.h"

#include "LogCapture.h"

#include "control/AutomationParameterSource.h"
#include "control/ControllableParameterRegistry.h"

#include <QSignalSpy>

namespace {
// An automation registry in miniature: the parameters in the order given.
class FakeSource : public AutomationParameterSource
{
public:
    // The order of this list is the walk order and decides who owns a contested id; the hash
    // beside it has no dependable order.
    QList<QSharedPointer<AutomationParameter>> walk;
    QHash<QString, AutomationParameterDescriptor> descriptors;

    // Adds a parameter and its descriptor under the same key. Keys should be unique within a test:
    // a repeated one would replace the descriptor but leave two parameters in the walk, of which
    // parameter() finds the first. The target is only pointed to, so the caller keeps it alive.
    QSharedPointer<AutomationParameter> add(const QString &key, const QString &ownerType, int trackIndex,
                                            const QString &parameterKey, const QString &subParameterKey,
                                            QObject *target, int kind = AutomationParameter::FloatValue,
                                            AutomationParameter::Getter getter = {},
                                            AutomationParameter::Setter setter = {})
    {
        // A missing getter or setter is filled in, because applyValue refuses an entry that has no
        // setter.
        if (!getter)
            getter = [] { return QVariant(0.0); };
        if (!setter)
            setter = [](const QVariant &) {};
        // The maximum is 2.0 while an entry's default is 1.0, so idsAndTags can see that the range
        // was carried over.
        auto parameter = QSharedPointer<AutomationParameter>::create(key, QStringLiteral("name of ") + key, kind, 0.0,
                                                                     2.0, target, getter, setter, QString(), QString());
        AutomationParameterDescriptor d;
        d.key = key;
        d.ownerType = ownerType;
        d.trackIndex = trackIndex;
        d.parameterKey = parameterKey;
        d.subParameterKey = subParameterKey;
        walk.append(parameter);
        descriptors.insert(key, d);
        return parameter;
    }

    QStringList keys() const override { return descriptors.keys(); }
    // An unknown key gives a null pointer, and descriptor() gives a default descriptor for it.
    QSharedPointer<AutomationParameter> parameter(const QString &key) const override
    {
        for (const auto &p : walk) {
            if (p->id() == key)
                return p;
        }
        return {};
    }
    AutomationParameterDescriptor descriptor(const QString &key) const override { return descriptors.value(key); }
    QList<QSharedPointer<AutomationParameter>> orderedParameters() const override { return walk; }
};

// Reads the dynamic property through which the registry marks a control; an object without it
// gives an empty string.
QString tag(const QObject *object)
{
    return object->property("orvalisParameterAddress").toString();
}

// Sorts its own copy, so that id lists can be compared whatever order the registry returns them
// in.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}
} // namespace

// The ids every automatable parameter gets, the tags on its controls, the
// first owner of a shared id, and the MIDI learn state kept here.
class TestControllableParameterRegistry : public QObject
{
    Q_OBJECT

    FakeSource m_source;

    static ControllableParameterRegistry *registry() { return ControllableParameterRegistry::instance(); }
    // The source has to be set before the registration that reads it, and is set on every call
    // because cleanup() clears it between tests.
    void rebuild()
    {
        registry()->setAutomationSource(&m_source);
        registry()->registerFromAutomationRegistry();
    }

private slots:
    void init()
    {
        // Starts from an empty source, with learning disarmed. Clearing the registry also drops
        // the last test's entries, whose getters and setters may refer to local variables that are
        // gone.
        m_source = FakeSource();
        registry()->setMidiLearnEnabled(false);
        registry()->clear();
    }
    // Leaves the registry without a pointer to m_source, which is a member of this test object.
    void cleanup() { registry()->setAutomationSource(nullptr); }

    void idsAndTags_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("ownerType");
        QTest::addColumn<int>("trackIndex");
        QTest::addColumn<QString>("parameterKey");
        QTest::addColumn<QString>("subParameterKey");
        // The expected ids begin with the automation key itself, followed by the derived ones; in
        // each row the last id is also the tag.
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("tag");

        // Volume with Main shortens to "volume", and the track index goes into the id unchanged.
        QTest::newRow("track 3 volume") << "/Audio/Piano/Volume/Main" << "generic" << 3 << "Volume" << "Main"
                                        << QStringList{"/Audio/Piano/Volume/Main", "Orvalis/track/3/volume"}
                                        << "Orvalis/track/3/volume";
        QTest::newRow("on is mute") << "/Audio/Piano/On/Main" << "generic" << 2 << "On" << "Main"
                                    << QStringList{"/Audio/Piano/On/Main", "Orvalis/track/2/mute"}
                                    << "Orvalis/track/2/mute";
        // A track index of -1 is written as track 0. This button gets two derived ids, a global
        // one and the general track form, and the tag takes the track form.
        QTest::newRow("go back") << "/Global/Transport/Button/GoBack" << "global" << -1 << "Button" << "GoBack"
                                 << QStringList{"/Global/Transport/Button/GoBack", "Orvalis/global/transport/goBack",
                                                "Orvalis/track/0/button_GoBack"}
                                 << "Orvalis/track/0/button_GoBack";
        // Center has no short name, so it gets the general form: the parameter key with a small
        // first letter, an underscore, then the sub key. Left, in the next row, has the short name
        // panLeft.
        QTest::newRow("pan center") << "/Audio/Piano/Pan/Center" << "generic" << 1 << "Pan" << "Center"
                                    << QStringList{"/Audio/Piano/Pan/Center", "Orvalis/track/1/pan_Center"}
                                    << "Orvalis/track/1/pan_Center";
        QTest::newRow("pan left") << "/Audio/Piano/Pan/Left" << "generic" << 1 << "Pan" << "Left"
                                  << QStringList{"/Audio/Piano/Pan/Left", "Orvalis/track/1/panLeft"}
                                  << "Orvalis/track/1/panLeft";
        // For a send the sub key alone makes the name: Send2 becomes send2, without the parameter
        // key in front.
        QTest::newRow("send") << "/Audio/Piano/Send/Send2" << "return" << 4 << "Send" << "Send2"
                              << QStringList{"/Audio/Piano/Send/Send2", "Orvalis/track/4/send2"}
                              << "Orvalis/track/4/send2";
        QTest::newRow("master crossfade out")
            << "/Global/Master/CrossFade/Out" << "master" << -1 << "CrossFade" << "Out"
            << QStringList{"/Global/Master/CrossFade/Out", "Orvalis/global/transport/crossOut",
                           "Orvalis/track/0/crossFade_Out"}
            << "Orvalis/track/0/crossFade_Out";
        // Spaces and dashes turn into underscores, a run of them into a single one, and those at
        // the ends fall away: " Foo Bar" gives foo_Bar and "x--y " gives x_y, joined as
        // foo_Bar_x_y.
        QTest::newRow("odd words") << "/Video/V/Foo_Bar/x_y" << "video" << 7 << " Foo Bar" << "x--y "
                                   << QStringList{"/Video/V/Foo_Bar/x_y", "Orvalis/track/7/foo_Bar_x_y"}
                                   << "Orvalis/track/7/foo_Bar_x_y";
        // Empty keys are not refused: the id then simply ends after the slash.
        QTest::newRow("empty descriptor") << "/Unknown" << "" << -1 << "" << ""
                                          << QStringList{"/Unknown", "Orvalis/track/0/"} << "Orvalis/track/0/";
    }
    void idsAndTags()
    {
        QFETCH(QString, key);
        QFETCH(QString, ownerType);
        QFETCH(int, trackIndex);
        QFETCH(QString, parameterKey);
        QFETCH(QString, subParameterKey);
        QFETCH(QStringList, ids);
        QFETCH(QString, tag);

        // Three levels deep, to show that the tag reaches a grandchild of the target and not just
        // its direct children.
        QWidget fader;
        auto *groove = new QWidget(&fader);
        auto *handle = new QWidget(groove);
        m_source.add(key, ownerType, trackIndex, parameterKey, subParameterKey, &fader);
        QSignalSpy changed(registry(), &ControllableParameterRegistry::parametersChanged);
        rebuild();

        QCOMPARE(sorted(registry()->parameterIds()), sorted(ids));
        // One signal comes for each id and one more for the rebuild: two ids give 3, three ids
        // give 4.
        QCOMPARE(changed.size(), 1 + ids.size());
        for (const QString &id : ids) {
            const ControllableParameter entry = registry()->parameter(id);
            QCOMPARE(entry.id, id);
            QCOMPARE(entry.name, QStringLiteral("name of ") + key);
            QCOMPARE(entry.maximum, 2.0);
            QCOMPARE(entry.target.data(), &fader);
        }
        for (const QObject *object : {static_cast<QObject *>(&fader), static_cast<QObject *>(groove),
                                      static_cast<QObject *>(handle)}) {
            // The fetched variable tag hides the helper of the same name, hence the leading
            // colons.
            QCOMPARE(::tag(object), tag);
            QCOMPARE(registry()->boundId(object), tag);
        }
    }

    // "mute" is the inverse of a track's on state; the key itself and the
    // master's "On" are not inverted.
    void muteInvertsATracksOnState_data()
    {
        QTest::addColumn<QString>("ownerType");
        QTest::addColumn<QString>("id");
        // The on state expected after 1.0 is applied through the id; an inverted id turns the
        // track off.
        QTest::addColumn<bool>("onAfterOne");
        QTest::newRow("track mute") << "generic" << "Orvalis/track/0/mute" << false;
        QTest::newRow("track key") << "generic" << "/Audio/T/On/Main" << true;
        QTest::newRow("master mute") << "master" << "Orvalis/track/0/mute" << true;
    }
    void muteInvertsATracksOnState()
    {
        QFETCH(QString, ownerType);
        QFETCH(QString, id);
        QFETCH(bool, onAfterOne);
        // Starts at the opposite of the expected state, so the first apply has to change it. In
        // the mute row on starts true, 1.0 makes it false and 0.0 makes it true again.
        bool on = !onAfterOne;
        m_source.add(QStringLiteral("/Audio/T/On/Main"), ownerType, 0, QStringLiteral("On"), QStringLiteral("Main"),
                     nullptr, AutomationParameter::BoolValue, [&on] { return QVariant(on); },
                     [&on](const QVariant &v) { on = v.toBool(); });
        rebuild();
        QVERIFY(registry()->applyValue(id, 1.0));
        QCOMPARE(on, onAfterOne);
        QVERIFY(registry()->applyValue(id, 0.0));
        QCOMPARE(on, !onAfterOne);
        const bool inverted = !onAfterOne;
        on = false; // the track is off
        // Reading is inverted as well as writing: with the track off, its mute reads true, while
        // the key and the master's id read false.
        QCOMPARE(registry()->parameter(id).getter().toBool(), inverted);
    }

    void refusesUnknownIdsAndEntriesWithoutSetter()
    {
        ControllableParameter bare;
        bare.id = QStringLiteral("bare");
        // Registration accepts an entry without a setter; it is applyValue that turns it down
        // later, with the same message as for an unknown id.
        registry()->registerParameter(bare);
        LogCapture log;
        QVERIFY(!registry()->applyValue(QStringLiteral("Orvalis/track/9/volume"), 1.0));
        QVERIFY(!registry()->applyValue(QStringLiteral("bare"), 1.0));
        QCOMPARE(log.warnings(),
                 QStringList({"[ControllableParameterRegistry] cannot apply value, unknown parameter Orvalis/track/9/volume",
                              "[ControllableParameterRegistry] cannot apply value, unknown parameter bare"}));
        // A lookup that fails returns a default entry, so an empty id is the sign that nothing was
        // found.
        QVERIFY(registry()->parameter(QStringLiteral("nothing")).id.isEmpty());
        QCOMPARE(registry()->parameter(QStringLiteral("nothing")).maximum, 1.0);

        log.clear();
        // The spy is made after the bare entry was registered, so it counts only what the nameless
        // one causes, which is nothing.
        QSignalSpy changed(registry(), &ControllableParameterRegistry::parametersChanged);
        ControllableParameter anonymous;
        anonymous.name = QStringLiteral("Nameless");
        registry()->registerParameter(anonymous);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(log.warnings(), QStringList{"[ControllableParameterRegistry] refused parameter without id Nameless"});
    }

    // Track 0 and the master strip both claim Orvalis/track/0/volume and
    // .../mute: the first walked keeps them, the other keeps its keys.
    void anIdStaysWithItsFirstOwner()
    {
        QWidget trackFader, masterStrip;
        // This fader is a target inside another target, so tagging the strip could run over it.
        auto *masterFader = new QWidget(&masterStrip);
        bool trackOn = true, audioOn = true;
        // The track's parameters are added before the master's and so are walked first; swapping
        // them would hand the shared ids to the master.
        m_source.add(QStringLiteral("/Audio/T/Volume/Main"), QStringLiteral("generic"), 0, QStringLiteral("Volume"),
                     QStringLiteral("Main"), &trackFader);
        m_source.add(QStringLiteral("/Audio/T/On/Main"), QStringLiteral("generic"), 0, QStringLiteral("On"),
                     QStringLiteral("Main"), nullptr, AutomationParameter::BoolValue, [&] { return trackOn; },
                     [&](const QVariant &v) { trackOn = v.toBool(); });
        m_source.add(QStringLiteral("/Global/Master/Volume/Audio"), QStringLiteral("master"), -1,
                     QStringLiteral("Volume"), QStringLiteral("Audio"), masterFader);
        m_source.add(QStringLiteral("/Global/Master/On/Audio"), QStringLiteral("master"), -1, QStringLiteral("On"),
                     QStringLiteral("Audio"), &masterStrip, AutomationParameter::BoolValue, [&] { return audioOn; },
                     [&](const QVariant &v) { audioOn = v.toBool(); });
        m_source.add(QStringLiteral("/Global/Master/On/Light"), QStringLiteral("master"), -1, QStringLiteral("On"),
                     QStringLiteral("Light"), &masterStrip, AutomationParameter::BoolValue);
        LogCapture log;
        rebuild();

        // The three refusals are the master's volume and the mute claimed by both On/Audio and
        // On/Light.
        QCOMPARE(log.warnings().size(), 3);
        for (const QString &line : log.warnings())
            QVERIFY2(line.startsWith(QStringLiteral("[ControllableParameterRegistry] id already taken")), qPrintable(line));
        QVERIFY(log.warnings().at(0).contains(QStringLiteral("Orvalis/track/0/volume refused for /Global/Master/Volume/Audio")));
        QCOMPARE(registry()->parameter(QStringLiteral("Orvalis/track/0/volume")).target.data(), &trackFader);
        // Seven ids remain: the five keys, which are never contested here, and the two short ids
        // held by the track.
        QCOMPARE(sorted(registry()->parameterIds()),
                 sorted({"/Audio/T/Volume/Main", "Orvalis/track/0/volume", "/Audio/T/On/Main", "Orvalis/track/0/mute",
                         "/Global/Master/Volume/Audio", "/Global/Master/On/Audio", "/Global/Master/On/Light"}));
        // The mute stays the track's, inverted.
        QVERIFY(registry()->applyValue(QStringLiteral("Orvalis/track/0/mute"), 1.0));
        QVERIFY(!trackOn);
        // The refused claim has no side effect: applying the shared mute leaves the master's state
        // alone.
        QVERIFY(audioOn);
        // The master's fader keeps its own id under the strip's later tags.
        QCOMPARE(tag(&trackFader), QStringLiteral("Orvalis/track/0/volume"));
        // A target whose short id was refused is tagged with its key instead. The strip serves two
        // parameters and shows the one walked last, On/Light rather than On/Audio.
        QCOMPARE(tag(masterFader), QStringLiteral("/Global/Master/Volume/Audio"));
        QCOMPARE(tag(&masterStrip), QStringLiteral("/Global/Master/On/Light"));
    }

    // Tagging a container stops at every object that is a target itself,
    // whichever comes first.
    void aTargetBelowATargetKeepsItsId_data()
    {
        QTest::addColumn<bool>("containerFirst");
        QTest::newRow("container first") << true;
        QTest::newRow("fader first") << false;
    }
    void aTargetBelowATargetKeepsItsId()
    {
        QFETCH(bool, containerFirst);
        QWidget strip;
        // The label is no target of its own, so it takes the strip's tag.
        auto *label = new QWidget(&strip);
        auto *fader = new QWidget(&strip);
        auto *handle = new QWidget(fader);
        const auto addStrip = [&] {
            m_source.add(QStringLiteral("/Global/Master/Routing/CrossLink"), QStringLiteral("master"), -1,
                         QStringLiteral("Routing"), QStringLiteral("CrossLink"), &strip);
        };
        const auto addFader = [&] {
            m_source.add(QStringLiteral("/Global/Master/Intensity/Light"), QStringLiteral("master"), -1,
                         QStringLiteral("Intensity"), QStringLiteral("Light"), fader);
        };
        // The order of adding becomes the walk order. With the container first, the fader has to
        // be spared although its own turn has not come yet; with the fader first, its tag must
        // survive the container's later pass.
        if (containerFirst) {
            addStrip();
            addFader();
        } else {
            addFader();
            addStrip();
        }
        rebuild();
        QCOMPARE(tag(&strip), QStringLiteral("Orvalis/track/0/routing_CrossLink"));
        QCOMPARE(tag(label), QStringLiteral("Orvalis/track/0/routing_CrossLink"));
        QCOMPARE(tag(fader), QStringLiteral("Orvalis/track/0/intensity_Light"));
        // The handle lies below both targets and takes the tag of the nearer one, the fader.
        QCOMPARE(tag(handle), QStringLiteral("Orvalis/track/0/intensity_Light"));

        // A destroyed child leaves alone; its parent keeps its binding.
        delete handle;
        QCOMPARE(registry()->boundId(fader), QStringLiteral("Orvalis/track/0/intensity_Light"));
        QVERIFY(registry()->applyValue(QStringLiteral("Orvalis/track/0/intensity_Light"), 0.5));
    }

    // Records the armed and pending signals in one list, so that their order relative to each
    // other can be checked and not just their number.
    void learnStateSignalsInOrder()
    {
        QWidget fader;
        m_source.add(QStringLiteral("/Audio/T/Volume/Main"), QStringLiteral("generic"), 1, QStringLiteral("Volume"),
                     QStringLiteral("Main"), &fader);
        rebuild();
        QStringList heard;
        connect(registry(), &ControllableParameterRegistry::midiLearnEnabledChanged, this,
                [&](bool on) { heard << (on ? "armed" : "disarmed"); });
        connect(registry(), &ControllableParameterRegistry::pendingLearnParameterChanged, this,
                [&](const QString &id) { heard << "pending " + id; });

        // Arming twice is heard once, but naming the same pending parameter twice is heard both
        // times.
        registry()->setMidiLearnEnabled(true);
        registry()->setMidiLearnEnabled(true);
        registry()->setPendingLearnParameter(QStringLiteral("Orvalis/track/1/volume"));
        registry()->setPendingLearnParameter(QStringLiteral("Orvalis/track/1/volume"));
        {
            LogCapture log;
            // An unknown id is logged and refused without a signal, and the earlier pending id
            // stays.
            registry()->setPendingLearnParameter(QStringLiteral("Orvalis/track/8/volume"));
            QCOMPARE(log.warnings(), QStringList{"[ControllableParameterRegistry] refused pending learn parameter, "
                                                 "unknown id Orvalis/track/8/volume"});
        }
        QCOMPARE(registry()->pendingLearnParameter(), QStringLiteral("Orvalis/track/1/volume"));
        // Disarming drops the pending id first, heard as "pending " with nothing after it, and
        // then reports "disarmed".
        registry()->setMidiLearnEnabled(false);
        QCOMPARE(heard, QStringList({"armed", "pending Orvalis/track/1/volume", "pending Orvalis/track/1/volume",
                                     "pending ", "disarmed"}));

        // A rebuild drops the pending id silently and keeps the armed flag.
        registry()->setMidiLearnEnabled(true);
        registry()->setPendingLearnParameter(QStringLiteral("Orvalis/track/1/volume"));
        heard.clear();
        rebuild();
        QVERIFY(registry()->pendingLearnParameter().isEmpty());
        QVERIFY(registry()->isMidiLearnEnabled());
        QVERIFY(heard.isEmpty());
        // With nothing pending, a clear emits no signal.
        registry()->clearPendingLearnParameter();
        QVERIFY(heard.isEmpty());
        registry()->setMidiLearnEnabled(false);
        // The lambdas refer to the local list heard, while the registry and this object live on;
        // without this a later signal would write to a list that is gone.
        disconnect(registry(), nullptr, this, nullptr);
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp.
ORV_TEST_MAIN(TestControllableParameterRegistry)
#include "tst_controllableparameterregistry.moc"
