/*
 * Sends clip payloads to a bare Mixer with real audio strips on the null output device, without a
 * cue table, and checks level, signals and meter timers. initTestCase() prepares one clip, the
 * engine, the patch and the strip class that all tests share. Each test makes its own Mixer, gives
 * it the patch list before adding strips, and at the end removes the strips again. payloadFor()
 * builds the payload that the tests play, always for row 4.
 */
#include "OrvTest.h"
#include "TestPatchList.h"

#include "../audio/AudioTestFiles.h"
#include "TrackLevels.h"

#include "audio/AudioPatch.h"
#include "audio/AudioPatchSource.h"
#include "audio/BassEngine.h"
#include "audio/PlayerAudio.h"
#include "core/Factory.h"
#include "core/controls/LevelMeter.h"
#include "core/controls/Slider.h"
#include "cues/ClipAudio.h"
#include "tracks/AudioTrack.h"
#include "tracks/MasterTrack.h"
#include "tracks/Mixer.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <memory>

class TestMixerPlay : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<BassEngine> m_engine;
    TestPatchList m_patches;
    // Device number of the null output, 0 until initTestCase() finds it; also used to read the
    // level of that device's own mix.
    int m_null = 0;

    // The payload is made by saving a real ClipAudio and converting the JSON, so its keys are
    // those that the clip class writes and not a copy kept by hand. Without savedOn the clip is
    // given no track id, and the column passed to play() has to find the strip.
    QVariantHash payloadFor(Track *savedOn = nullptr)
    {
        ClipAudio clip;
        clip.setFilepath(m_file);
        clip.setRow(4);
        if (savedOn)
            clip.setSavedTrackId(savedOn->id());
        QJsonObject object;
        clip.save(object);
        return object.toVariantHash();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Ten seconds of a steady 0.5 on the left channel, silence on the right.
        m_file = m_dir.filePath(QStringLiteral("left.wav"));
        const auto data = AudioTestFiles::makeShorts(48000 * 10, 2, [](int, int ch) { return ch == 0 ? 0.5 : 0.0; });
        QVERIFY(AudioTestFiles::writeShorts(m_file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));

        m_engine = std::make_unique<BassEngine>();
        m_engine->setWarningHook([](const QString &, const QString &) {});
        // The devices must be opened before the loop can find the null output by name.
        m_engine->initAllDevices();
        for (const BassEngine::OutputDevice &d : m_engine->outputDevices()) {
            if (d.name == QLatin1String("No sound (null output)"))
                m_null = d.device;
        }
        QVERIFY(m_null > 0);
        auto *patch = new AudioPatch(&m_patches);
        patch->name = QStringLiteral("Null");
        patch->engine = m_engine.get();
        patch->deviceIndex = m_null;
        m_patches.patches << patch;

        // Needed before a test calls addTrack(2), which asks for an audio strip.
        Factory::registerClass<AudioTrack>(QStringLiteral("AudioTrack"));
    }

    void cleanupTestCase()
    {
        // The patch refers to the engine by raw pointer, so it is deleted first.
        qDeleteAll(m_patches.patches);
        m_patches.patches.clear();
        m_engine.reset();
    }

    // The settings multiply, and each step keeps the earlier ones: the clip's 0.5 times volume 0.5
    // gives 0.25, the pan moves that to the right, and master 0.5 makes it 0.125. The device check
    // reads the low 16 bits of the BASS level, the left channel, where full scale is 32768; a clip
    // at 0.5 is near 16384, well above the limit of 8000.
    void payloadSoundsOnItsColumnWithTheStripSettings()
    {
        Mixer mixer;
        mixer.setAudioPatchWindows(&m_patches);
        // Two strips, so that playing on column 1 can also be shown to leave column 0 silent.
        const QPointer<Track> a = mixer.addTrack(2);
        const QPointer<Track> b = mixer.addTrack(2);
        auto *stripB = qobject_cast<AudioTrack *>(b.data());
        QVERIFY(stripB && stripB->currentPatch());
        QSignalSpy played(&mixer, &Mixer::isPlayed);

        mixer.play(payloadFor(), 4, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!played.isEmpty(), 2000);
        QCOMPARE(played.first().at(0).toInt(), 4);
        QCOMPARE(played.first().at(1).toInt(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(b).left, 0.5) && near(trackLevels(b).right, 0.0), 3000);
        QVERIFY(near(trackLevels(a).left, 0.0));
        // It reaches the output device.
        QTRY_VERIFY_WITH_TIMEOUT((BASS_ChannelGetLevel(m_engine->deviceMixer(m_null)) & 0xFFFF) > 8000, 3000);

        // Track volume.
        stripB->volumeSlider()->setValue(0.5);
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(b).left, 0.25), 3000);
        // Pan: the left source hard right.
        stripB->setPanLeft(1.0);
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(b).left, 0.0) && near(trackLevels(b).right, 0.25), 3000);
        // Audio master.
        mixer.audioMasterChanged(0.5);
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(b).right, 0.125), 3000);
        // Mute (the strip's ON switch).
        b->setOn(false);
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(b).right, 0.0), 3000);
        b->setOn(true);
        // Coming back at 0.125 and not 0.5 shows that volume, pan and master survive the mute.
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(b).right, 0.125), 3000);
        // Solo on another strip silences this one; unsolo restores it.
        a->soloWasClicked(true);
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(b).right, 0.0), 3000);
        a->soloWasClicked(false);
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(b).right, 0.125), 3000);

        // Back to full before the strips go; the later tests wait for an unscaled 0.5.
        mixer.audioMasterChanged(1.0);
        // Playback is stopped first, then the strips are removed from the front until
        // trackCount(), which belongs to the class and not to this mixer, is zero. Strips left
        // over would shift the columns of the next test.
        mixer.stopAll();
        while (Mixer::trackCount() > 0)
            mixer.deleteTrack(0);
        // Runs the pending deleteLater() calls now, as a test function does not return to an event
        // loop that would do it before the mixer goes out of scope.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // No reading while nothing sounds; each way a clip reaches the track
    // starts the track's and the master's readings, which stop once it has
    // ended and the meters are back at rest.
    void metersReadOnlyWhileSomethingSounds_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("the mixer (GO, a cell, OSC, MIDI)") << QStringLiteral("mixer");
        QTest::newRow("the track") << QStringLiteral("track");
        QTest::newRow("the player, directly") << QStringLiteral("player");
    }
    // When the player is called directly, the comparison of meter and mix also accepts a silent
    // track; the other two ways must first show a level above 0.01.
    void metersReadOnlyWhileSomethingSounds()
    {
        QFETCH(QString, way);
        MasterTrack master;
        master.setBassEngine(m_engine.get());
        Mixer mixer;
        mixer.setAudioPatchWindows(&m_patches);
        const QPointer<Track> a = mixer.addTrack(2);
        auto *strip = qobject_cast<AudioTrack *>(a.data());
        QVERIFY(strip);
        QTimer *levels = strip->levelTimer();
        QTimer *masterLevels = master.meterTimer();
        // Gives a timer that something starts late the time to show up before both are expected to
        // be idle.
        QTest::qWait(50);
        QVERIFY(!levels->isActive());
        QVERIFY(!masterLevels->isActive());

        if (way == QLatin1String("mixer"))
            mixer.play(payloadFor(), 4, 0);
        else if (way == QLatin1String("track"))
            a->play(payloadFor(), 4);
        else
            a->player()->play(payloadFor(), true);
        QTRY_VERIFY_WITH_TIMEOUT(levels->isActive(), 3000);
        // Not waited for: once the strip is reading, the master has to be reading as well.
        QVERIFY(masterLevels->isActive());
        // The meter shows what the track's mix carries.
        QTRY_VERIFY_WITH_TIMEOUT((way == QLatin1String("player") || trackLevels(a).left > 0.01)
                                     && near(strip->volumeSlider()->meters().value(0)->value(), trackLevels(a).left),
                                 3000);
        // Still reading while it plays, at whatever level.
        strip->volumeSlider()->setValue(0.0);
        // With the volume at zero the clip still plays, so the timers must depend on playback and
        // not on the level measured.
        QTest::qWait(100);
        QVERIFY(levels->isActive());
        QVERIFY(masterLevels->isActive());
        strip->volumeSlider()->setValue(1.0);

        mixer.stopAll();
        QTRY_VERIFY_WITH_TIMEOUT(!levels->isActive(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!masterLevels->isActive(), 3000);
        // The timers may stop only after the meter has fallen all the way; stopping sooner would
        // leave a bar standing.
        QCOMPARE(strip->volumeSlider()->meters().value(0)->value(), 0.0);
        QVERIFY(strip->volumeSlider()->meters().value(0)->isSettled());
        while (Mixer::trackCount() > 0)
            mixer.deleteTrack(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void payloadWithoutATrackIsRefused()
    {
        Mixer mixer;
        mixer.setAudioPatchWindows(&m_patches);
        const QPointer<Track> a = mixer.addTrack(2);
        QSignalSpy played(&mixer, &Mixer::isPlayed);

        // Must be set before the call that logs. Qt also fails the test if the message never
        // comes, so each refusal has to give its warning.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("\\[ScenePlay\\] play skipped: track not found for column 3 row= 4"));
        mixer.play(payloadFor(), 4, 3);
        // A well-formed id that belongs to no strip, together with a column outside the list, so
        // neither way finds a track.
        QVariantHash unknown = payloadFor();
        unknown.insert(QStringLiteral("savedTrackId"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("\\[ScenePlay\\] play skipped: track not found for column -1"));
        mixer.play(unknown, 4, -1);
        // An id that cannot be parsed must end in the same refusal, here with column 7 of a mixer
        // that has one strip.
        QVariantHash garbage = payloadFor();
        garbage.insert(QStringLiteral("savedTrackId"), QStringLiteral("not an id"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[ScenePlay\\] play skipped"));
        mixer.play(garbage, 4, 7);
        // Leaves time for a late isPlayed before the spy is expected to be empty.
        QTest::qWait(100);
        QVERIFY(played.isEmpty());
        QVERIFY(near(trackLevels(a).left, 0.0));

        // A column outside the list, but a saved id that names a track.
        mixer.play(payloadFor(a), 4, -1);
        // With column -1 only the saved id can have led the clip to this strip.
        QTRY_VERIFY_WITH_TIMEOUT(!played.isEmpty(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(a).left, 0.5), 3000);

        mixer.stopAll();
        while (Mixer::trackCount() > 0)
            mixer.deleteTrack(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void stopFadesTheRowOut()
    {
        Mixer mixer;
        mixer.setAudioPatchWindows(&m_patches);
        const QPointer<Track> a = mixer.addTrack(2);
        QSignalSpy played(&mixer, &Mixer::isPlayed);
        mixer.play(payloadFor(), 4, 0);
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(a).left, 0.5), 3000);
        // A row that does not play on the track is ignored.
        mixer.stop(9, 0, 50, 0);
        // Time for a stop that had wrongly been accepted to become audible.
        QTest::qWait(150);
        QVERIFY(near(trackLevels(a).left, 0.5));
        // The same call with only the row changed, so the row alone decides whether the stop is
        // taken.
        mixer.stop(4, 0, 50, 0);
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(a).left, 0.0), 3000);
        // The third argument is true for a start and false for an end; at least two signals, the
        // last one false, mean that the end was reported too.
        QTRY_VERIFY_WITH_TIMEOUT(played.size() >= 2 && !played.last().at(2).toBool(), 2000);
        while (Mixer::trackCount() > 0)
            mixer.deleteTrack(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

ORV_TEST_MAIN(TestMixerPlay)
#include "tst_mixerplay.moc"
