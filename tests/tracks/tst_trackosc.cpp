/*
 * Tests the OSC entries that tracks publish, by adding real strips to a mixer, filling a registry
 * from them, and then reading and writing through addresses while watching the strips. An address
 * carries the track's index plus one, so the registry has to be rebuilt after strips are added,
 * moved or deleted. The track list is shared by the whole process, so each test works through a
 * rig that empties it again.
 */
#include "OrvTest.h"

#include "app/WidgetCreators.h"
#include "audio/AutomPlayer.h"
#include "audio/Player.h"
#include "control/OscParameterRegistry.h"
#include "core/controls/MainBouton.h"
#include "core/controls/Slider.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"

#include <QCoreApplication>

namespace {

// The order matters, as one test compares it with the order in which a track lists its entries. A
// light track has just these six; an audio track adds five more.
const QStringList kBaseSuffixes{"/volume", "/mute", "/solo", "/name", "/type", "/status"};

void flushDeletes()
{
    // Runs pending deleteLater calls now, for all objects, because a test function does not return
    // to the event loop in between.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the main window's provider does for the tracks: every live track
// of the list, in order.
void rebuild(OscParameterRegistry &registry)
{
    // Clearing first removes entries of deleted tracks and old numbers, which registering the
    // remaining tracks would not overwrite.
    registry.clear();
    for (int i = 0; i < Mixer::trackCount(); ++i) {
        if (const QPointer<Track> track = Mixer::trackAt(i))
            track->registerOscParameters(&registry);
    }
}

// Takes the number counted from 1, not the index: number 4 with "/volume" gives
// /Orvalis/tracks/4/volume, for the track at index 3.
QString address(int number, const QString &suffix)
{
    return QStringLiteral("/Orvalis/tracks/%1%2").arg(number).arg(suffix);
}

// A mixer with real strips; empties the process-wide list when it goes.
struct MixerRig
{
    Mixer mixer;
    // Runs even when a failed check leaves a test early, so the next test starts with an empty
    // list.
    ~MixerRig()
    {
        // Deletes index 0 each time, because the tracks behind it move up.
        while (Mixer::trackCount() > 0)
            mixer.deleteTrack(0);
        flushDeletes();
    }
    QPointer<Track> add(int mask) { return mixer.addTrack(mask); }
};

} // namespace

class TestTrackOsc : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any strip is made. The empty warning hook stays in place for all tests, so
    // mixer warnings have no effect here.
    void initTestCase()
    {
        registerWidgetCreators();
        Mixer::setWarningHook([](const QString &, const QString &) {});
    }

    // Three strips of mixed kinds come first, showing that the number counts all tracks and not
    // just those of the same kind.
    void fourthTrackPublishesUnderNumberFour()
    {
        MixerRig rig;
        rig.add(4);
        rig.add(2);
        rig.add(32);
        const QPointer<Track> fourth = rig.add(4);
        QCOMPARE(fourth->index(), 3);

        OscParameterRegistry registry;
        fourth->registerOscParameters(nullptr); // nothing to do, no crash
        fourth->registerOscParameters(&registry);
        QCOMPARE(registry.count(), kBaseSuffixes.size());
        for (const QString &suffix : kBaseSuffixes)
            QVERIFY2(registry.contains(address(4, suffix)), qPrintable(suffix));
        QCOMPARE(registry.descriptor(address(4, "/volume")).name, QStringLiteral("Track 4 Volume"));
        QCOMPARE(registry.value(address(4, "/name")).toString(), fourth->name());
        QCOMPARE(registry.value(address(4, "/type")).toString(), QStringLiteral("light"));

        // The entries come in the order of the table.
        QStringList suffixes;
        // Cuts off the 17 characters of /Orvalis/tracks/4 so that only the suffix is left to
        // compare.
        for (const OscParameterDescriptor &p : fourth->oscParameters())
            suffixes << p.address.mid(address(4, "").size());
        QCOMPARE(suffixes, kBaseSuffixes);
    }

    void entriesCarryTheKindsCategoryAndTags_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("typeKey");
        QTest::addColumn<bool>("audioEntries");

        QTest::newRow("light") << 4 << "tracks" << "light" << false;
        QTest::newRow("light fx") << 64 << "tracks" << "lightfx" << false;
        QTest::newRow("automation") << 32 << "tracks" << "autom" << false;
        // Audio is the one kind here whose category differs from "tracks"; its type key is
        // "generic", not "audio".
        QTest::newRow("audio") << 2 << "audio" << "generic" << true;
    }
    void entriesCarryTheKindsCategoryAndTags()
    {
        QFETCH(int, mask);
        QFETCH(QString, category);
        QFETCH(QString, typeKey);
        QFETCH(bool, audioEntries);
        MixerRig rig;
        rig.add(mask);
        OscParameterRegistry registry;
        rebuild(registry);

        // Expected value type and access for each suffix, the same for all four kinds.
        const QHash<QString, QStringList> shape{
            {"/volume", {"float", "rw"}}, {"/mute", {"bool", "rw"}},     {"/solo", {"bool", "rw"}},
            {"/name", {"string", "ro"}},  {"/type", {"string", "ro"}}, {"/status", {"string", "ro"}}};
        for (const QString &suffix : kBaseSuffixes) {
            const OscParameterDescriptor p = registry.descriptor(address(1, suffix));
            QCOMPARE(p.address, address(1, suffix));
            QCOMPARE(p.category, category);
            QCOMPARE(p.tags, (QStringList{"track", typeKey}));
            QCOMPARE(p.type, shape.value(suffix).at(0));
            QCOMPARE(p.access, shape.value(suffix).at(1));
            // A read-only entry must have no setter, and a writable one must have it.
            QCOMPARE(bool(p.setter), p.access == QLatin1String("rw"));
            if (suffix == QLatin1String("/volume")) {
                QCOMPARE(p.min, QVariant(0.0));
                QCOMPARE(p.max, QVariant(1.0));
            } else {
                QVERIFY2(p.min.isNull() && p.max.isNull(), qPrintable(suffix));
            }
        }
        // The registry stored each value from its getter.
        QCOMPARE(registry.descriptor(address(1, "/status")).value, QVariant(QStringLiteral("enabled")));
        QCOMPARE(registry.descriptor(address(1, "/type")).value, QVariant(typeKey));
        // Pan and meters exist only for audio tracks, so both checks expect false for the other
        // kinds.
        QCOMPARE(registry.contains(address(1, "/pan")), audioEntries);
        QCOMPARE(registry.contains(address(1, "/meter/right")), audioEntries);
        if (audioEntries) {
            const OscParameterDescriptor pan = registry.descriptor(address(1, "/pan"));
            QCOMPARE(pan.name, QStringLiteral("Track 1 Pan"));
            // Pan is tagged "audio", unlike the base entries of the same track, which carry the
            // type key "generic".
            QCOMPARE(pan.tags, (QStringList{"track", "audio"}));
            QCOMPARE(registry.descriptor(address(1, "/meter/left")).category, QStringLiteral("meters"));
        }
    }

    // Mute is the reverse of the strip's on state: setting it true must switch off the track, its
    // button and the player's masterOn together, and leave the first strip on.
    void muteSwitchesTheStripOff()
    {
        MixerRig rig;
        rig.add(2);
        const QPointer<Track> track = rig.add(4);
        OscParameterRegistry registry;
        rebuild(registry);

        QCOMPARE(registry.value(address(2, "/mute")), QVariant(false));
        QVERIFY(registry.setValue(address(2, "/mute"), true));
        QVERIFY(!track->isOn());
        QVERIFY(!track->onButton()->isChecked());
        QVERIFY(!track->player()->masterOn);
        QCOMPARE(registry.value(address(2, "/status")), QVariant(QStringLiteral("muted")));
        QCOMPARE(registry.value(address(2, "/mute")), QVariant(true));
        QVERIFY(Mixer::trackAt(0)->isOn());

        QVERIFY(registry.setValue(address(2, "/mute"), false));
        QCOMPARE(registry.value(address(2, "/status")), QVariant(QStringLiteral("enabled")));
    }

    // Checks the flag and the button separately on every strip, since either could change without
    // the other. The middle strip is used so that neighbours on both sides are covered.
    void soloChangesOnlyThatStrip()
    {
        MixerRig rig;
        rig.add(2);
        const QPointer<Track> middle = rig.add(2);
        rig.add(4);
        OscParameterRegistry registry;
        rebuild(registry);

        QVERIFY(registry.setValue(address(2, "/solo"), true));
        QVERIFY(middle->isSolo());
        QVERIFY(middle->soloButton()->isChecked());
        for (int i : {0, 2}) {
            QVERIFY(!Mixer::trackAt(i)->isSolo());
            QVERIFY(!Mixer::trackAt(i)->soloButton()->isChecked());
        }
        QCOMPARE(registry.value(address(2, "/solo")), QVariant(true));
        QCOMPARE(registry.value(address(1, "/solo")), QVariant(false));
    }

    // The setters reach the kind's own virtuals: the automation strip's
    // fader is its automation amount, its ON button its bypass.
    void settersReachTheKindsVirtuals()
    {
        MixerRig rig;
        const QPointer<Track> track = rig.add(32);
        // The cast gives null if the strip has another kind of player, so it is checked before
        // use.
        auto *automation = qobject_cast<AutomPlayer *>(track->player().data());
        QVERIFY(automation);
        OscParameterRegistry registry;
        rebuild(registry);

        QVERIFY(registry.setValue(address(1, "/volume"), 0.25));
        QCOMPARE(track->volumeSlider()->volume(), 0.25);
        QCOMPARE(automation->automationAmount(), 0.25);
        QCOMPARE(registry.value(address(1, "/volume")).toDouble(), 0.25);
        // Text that is no number is still accepted, and the volume drops from 0.25 to 0 rather
        // than keeping its value.
        QVERIFY(registry.setValue(address(1, "/volume"), QStringLiteral("not a number")));
        QCOMPARE(track->volume(), 0.0);

        QVERIFY(registry.setValue(address(1, "/mute"), true));
        QVERIFY(automation->isBypassed());
        QVERIFY(registry.setValue(address(1, "/mute"), false));
        QVERIFY(!automation->isBypassed());
    }

    void numbersFollowTheIndicesAfterARebuild()
    {
        MixerRig rig;
        const QPointer<Track> first = rig.add(2);
        const QPointer<Track> second = rig.add(4);
        // Inserting at position 0 moves the others back, so the numbers are now 1 for the
        // automation strip, 2 for audio and 3 for light.
        const QPointer<Track> front = rig.mixer.addTrack(32, 0); // logical front
        OscParameterRegistry registry;
        rebuild(registry);
        QCOMPARE(registry.value(address(1, "/name")).toString(), front->name());
        QCOMPARE(registry.value(address(3, "/type")).toString(), QStringLiteral("light"));

        // Removing the front strip moves audio to 1 and light to 2, and number 3 must be gone
        // after the rebuild. The count is then 2 x 6 + 5 = 17.
        rig.mixer.deleteTrack(0);
        flushDeletes();
        rebuild(registry);
        QCOMPARE(registry.value(address(1, "/name")).toString(), first->name());
        QCOMPARE(registry.value(address(2, "/type")).toString(), QStringLiteral("light"));
        QVERIFY(!registry.contains(address(3, "/type")));
        QCOMPARE(registry.count(), 2 * kBaseSuffixes.size() + 5); // audio: pan x3, meters x2
        QCOMPARE(registry.descriptor(address(2, "/volume")).name, QStringLiteral("Track 2 Volume"));
        Q_UNUSED(second);
    }

    // Left until the next rebuild, a deleted track's entries answer nothing.
    void deletedTracksEntriesAnswerNothing()
    {
        MixerRig rig;
        rig.add(2);
        rig.add(4);
        OscParameterRegistry registry;
        rebuild(registry);
        // Index 1 is the track published as number 2. The registry is left as it is on purpose, so
        // its getters and setters now refer to a deleted track.
        rig.mixer.deleteTrack(1);
        flushDeletes();

        for (const QString &suffix : kBaseSuffixes)
            QVERIFY2(!registry.value(address(2, suffix)).isValid(), qPrintable(suffix));
        // Only the three writable entries are tried; writing must report failure, just as reading
        // gave an invalid value.
        for (const char *suffix : {"/volume", "/mute", "/solo"})
            QVERIFY(!registry.setValue(address(2, suffix), true));
        QVERIFY(registry.value(address(1, "/status")).isValid());
    }
};

// As the test class is declared in this source file, its moc output has to be included here.
ORV_TEST_MAIN(TestTrackOsc)
#include "tst_trackosc.moc"
