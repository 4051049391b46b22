/*
 * Plays real clips through the cue table, the mixer and the masters on the null output device, and
 * checks levels, signals and recorded calls. The two test files sound on opposite channels, so the
 * left and right level of a track tell which clip is heard there. initTestCase() must run first,
 * because it writes those files, opens the engine, makes the only patch and registers the strip
 * classes. Each test then builds its own Show, while init() puts the crossfade state shared
 * through MasterTrack back to a known start.
 */
#include "OrvTest.h"
#include "TestPatchList.h"

#include "../audio/AudioTestFiles.h"
#include "../cues/CueTableRig.h"
#include "StripServices.h"
#include "TrackLevels.h"

#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/PlayerAudio.h"
#include "core/Utility.h"
#include "core/controls/Slider.h"
#include "cues/CueTableServices.h"
#include "cues/Masters.h"
#include "tracks/AudioTrack.h"
#include "tracks/MasterTrack.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

// Strictly inside the range with a margin of 0.02 at both ends. For 0.0 to 0.5 it accepts only
// values above 0.02 and below 0.48, so a fade that has not begun or has already ended does not
// pass.
bool between(double v, double low, double high)
{
    return v > low + 0.02 && v < high - 0.02;
}

// Records the transport calls a strip of another kind receives.
class TransportProbe : public Player
{
public:
    using Player::Player;
    void refreshParameter() override {}
    // Returns true without an entry in calls, so the list holds nothing but stop, stopAll and
    // pause, in the order they came.
    bool play(QVariantHash, bool = true) override { return true; }
    void Rec(QVariantHash) override {}
    void stop(qreal = -1.0) override { calls << QStringLiteral("stop"); }
    // The timeout is written as a plain number, so 2000 gives "stopAll 2000" and an immediate stop
    // gives "stopAll 0".
    void stopAll(qreal timeout = -1.0) override { calls << QStringLiteral("stopAll %1").arg(timeout); }
    void pause(bool on = true) override { calls << QStringLiteral("pause %1").arg(on); }
    QStringList calls;
};

// Kind is fixed at compile time because the factory registers a class by name; each instantiation
// is a separate class that a dynamic_cast can tell apart.
template<int Kind>
class TransportTrack : public Track
{
public:
    explicit TransportTrack(QWidget *parent = nullptr)
        : Track(parent)
    {
        setType(Kind);
        setPlayer(QPointer<Player>(new TransportProbe(this)));
    }
    void setDefaultName() override { setName(QStringLiteral("Probe %1").arg(index() + 1)); }
    // The static_cast holds as long as the player set in the constructor is never replaced by one
    // of another class.
    QStringList calls() const { return static_cast<TransportProbe *>(player().data())->calls; }
};

} // namespace

// The mixer's crossfade and transport roads heard on the null output
// device: the cue table, the mixer and the masters wired as the main
// window wires them.
class TestMixerCrossfade : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_left;  // 0.5 on the left, silence on the right
    QString m_right; // silence on the left, 0.25 on the right
    // The patch in m_patches keeps a raw pointer to this engine, so the engine has to outlive it.
    std::unique_ptr<BassEngine> m_engine;
    TestPatchList m_patches;

    // One complete show for one test. Signals run from the table to the mixer for play and stop. A
    // go without fade runs the other way: the masters tell the mixer, the mixer emits its own
    // goWithoutFade, and the table starts the row.
    struct Show
    {
        CueTableRig cues;
        StripServices services;
        Masters masters;
        // Reads masters, so it has to stay declared after it: members are initialised in the order
        // of declaration.
        MasterTrack *strip = masters.masterTrack().data();

        Show(TestPatchList *patches, const QList<int> &kinds, int rows)
        {
            // The patches are handed over before build() makes the strips.
            cues.mixer->setAudioPatchWindows(patches);
            cues.build(kinds, rows);
            TableauCue *table = cues.table.get();
            Mixer *mixer = cues.mixer.get();
            table->setServices(&services);
            MasterTrack::setCueTable(table);
            // The mixer is also the context object, so Qt drops this connection when the mixer
            // goes and the captured pointer is not used after that.
            connect(table, &TableauCue::needPlay, mixer,
                    [mixer](const QVariantHash &payload, int row, int column) { mixer->play(payload, row, column); });
            connect(table, &TableauCue::needStop, mixer, &Mixer::stop);
            connect(mixer, &Mixer::goWithoutFade, table, &TableauCue::goWithoutFade);
            connect(&masters, &Masters::goWithoutFade, mixer, &Mixer::setGoWithoutFade);
            connect(&masters, &Masters::fadeInChanged, mixer, &Mixer::setManualFadeIn);
            connect(&masters, &Masters::fadeOutChanged, mixer, &Mixer::setManualFadeOut);
        }
        // MasterTrack holds the table in a static pointer. The destructor body runs before the
        // members are destroyed, so the pointer is cleared while the table still exists.
        ~Show() { MasterTrack::setCueTable(nullptr); }

        void audioClip(int row, int column, const QString &file)
        {
            QJsonObject object;
            object.insert(QStringLiteral("filepath"), file);
            cues.table->createClipAction(row, column, Utility::Audio, object);
        }
    };

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_left = m_dir.filePath(QStringLiteral("left.wav"));
        m_right = m_dir.filePath(QStringLiteral("right.wav"));
        // Twenty seconds, 960000 frames. The first test may wait up to about 11.4 seconds in all,
        // so its clips do not run out while levels are being compared.
        const int frames = 48000 * 20;
        QVERIFY(AudioTestFiles::writeShorts(
            m_left, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
            AudioTestFiles::makeShorts(frames, 2, [](int, int ch) { return ch == 0 ? 0.5 : 0.0; })));
        QVERIFY(AudioTestFiles::writeShorts(
            m_right, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
            AudioTestFiles::makeShorts(frames, 2, [](int, int ch) { return ch == 1 ? 0.25 : 0.0; })));

        m_engine = std::make_unique<BassEngine>();
        m_engine->setWarningHook([](const QString &, const QString &) {});
        m_engine->initAllDevices();
        // Stays 0 when no device has the searched name, and the check after the loop then ends the
        // test run here instead of letting each level check time out.
        int null = 0;
        for (const BassEngine::OutputDevice &d : m_engine->outputDevices()) {
            if (d.name == QLatin1String("No sound (null output)"))
                null = d.device;
        }
        QVERIFY(null > 0);
        auto *patch = new AudioPatch(&m_patches);
        patch->name = QStringLiteral("Null");
        patch->engine = m_engine.get();
        patch->deviceIndex = null;
        m_patches.patches << patch;

        // Probe strips for the kinds whose transport is checked by call.
        Factory::registerClass<TransportTrack<128>>(QStringLiteral("VideoTrack"));
        Factory::registerClass<TransportTrack<32>>(QStringLiteral("AutomTrack"));
        // transportRoadsReachTheirKinds() depends on the two probe classes still being the ones
        // built for their names after this call, and confirms it with dynamic_cast.
        registerWidgetCreators();
        Mixer::setWarningHook([](const QString &, const QString &) {});
    }

    void cleanupTestCase()
    {
        // Patches go before the engine they point to, and the list is cleared so that it keeps no
        // deleted pointers.
        qDeleteAll(m_patches.patches);
        m_patches.patches.clear();
        m_engine.reset();
    }

    // These values are static and survive a test. A failed check returns from its test at once,
    // possibly with the running flag still set, so the reset belongs here and not at the end of
    // each test.
    void init()
    {
        MasterTrack::setCrossLink(true);
        MasterTrack::setCrossFadeType(0);
        MasterTrack::setManualCrossfadeRunning(false);
        MasterTrack::setManualFadeProgress(0, 0);
    }

    // Three audio columns. Row 0 plays on all three; row 1 has a new clip
    // in column 0, a stop clip in column 1 and nothing in column 2.
    void faderStrokeHandsEachColumnToWhatTheNewRowSays()
    {
        // The third row stays empty; it is where the preset rests once row 1 has played.
        Show show(&m_patches, {Utility::Audio, Utility::Audio, Utility::Audio}, 3);
        for (int c = 0; c < 3; ++c)
            show.audioClip(0, c, m_left);
        show.audioClip(1, 0, m_right);
        show.cues.table->createClipAction(1, 1, Utility::Stop, QJsonObject());

        show.cues.table->go();
        // All three columns must be steady at 0.5 first, otherwise a level still rising from the
        // start could be taken for a crossfade.
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(0).left, 0.5) && near(trackLevels(1).left, 0.5)
                                     && near(trackLevels(2).left, 0.5),
                                 3000);
        QCOMPARE(CueGridState::presetRowIndex(), 1);

        // Moving the slider off zero is what starts the crossfade and plays row 1. Only the in
        // slider is moved; with the cross link set in init(), the old clip is expected to fade out
        // as well.
        show.strip->crossInSlider()->setValue(0.5);
        QVERIFY(MasterTrack::isManualCrossfadeRunning());
        // Halfway: the new clip in, the old one and the stopped column out,
        // each partly; the column without a new clip keeps its level.
        QTRY_VERIFY_WITH_TIMEOUT(between(trackLevels(0).right, 0.0, 0.25) && between(trackLevels(0).left, 0.0, 0.5)
                                     && between(trackLevels(1).left, 0.0, 0.5),
                                 5000);
        QVERIFY(near(trackLevels(2).left, 0.5));

        // The stroke's GO played row 1; a GO from the transport is refused
        // while the faders hold the show.
        QCOMPARE(CueGridState::presetRowIndex(), 2);
        // The refusal shows in the preset row: an accepted GO would have moved it on from 2.
        show.cues.table->go();
        QCOMPARE(CueGridState::presetRowIndex(), 2);

        show.strip->crossInSlider()->setValue(1.0);
        QVERIFY(!MasterTrack::isManualCrossfadeRunning());
        // The new row plays at its level; the old one is silent.
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(0).left, 0.0) && near(trackLevels(1).left, 0.0), 3000);
        // Checked once without waiting, since the new clip must already be at full level when the
        // old one has gone silent.
        QVERIFY2(near(trackLevels(0).right, 0.25), qPrintable(QString::number(trackLevels(0).right)));
        QVERIFY(near(trackLevels(2).left, 0.5));
        // Checked again a little later, so that a level which jumps or drops after the handover is
        // caught too.
        QTest::qWait(300);
        QVERIFY2(near(trackLevels(0).right, 0.25), qPrintable(QString::number(trackLevels(0).right)));

        // Back to zero re-arms; the faders' way down changes nothing heard.
        show.strip->crossInSlider()->setValue(0.0);
        QCOMPARE(show.strip->crossfadeState(), int(MasterTrack::Armed));
        QTest::qWait(100);
        QVERIFY(near(trackLevels(0).right, 0.25));
    }

    // The running flag and a progress of zero are set by hand, without a slider, so the row has to
    // start at level 0 and follow only the fade-in value.
    void goWithoutFadeStartsTheRowAtTheFaderLevel()
    {
        Show show(&m_patches, {Utility::Audio}, 2);
        show.audioClip(0, 0, m_right);
        QSignalSpy gos(show.cues.mixer.get(), &Mixer::goWithoutFade);
        MasterTrack::setManualCrossfadeRunning(true);
        MasterTrack::setManualFadeProgress(0.0, 0.0);
        show.cues.mixer->setGoWithoutFade();
        QCOMPARE(gos.size(), 1);
        QCOMPARE(gos.at(0).at(0).toInt(), 198);
        QVERIFY(show.cues.mixer->isManualCrossfadeArmed());
        // Started silent under the fader, then brought up by it alone.
        QTest::qWait(200);
        // Silence alone would also fit a row that never started. The rise to 0.25 after
        // setManualFadeIn(1.0) is what shows that the clip was already playing.
        QVERIFY(near(trackLevels(0).right, 0.0));
        show.cues.mixer->setManualFadeIn(1.0);
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(0).right, 0.25), 3000);
        MasterTrack::setManualCrossfadeRunning(false);
    }

    void transportRoadsReachTheirKinds()
    {
        Show show(&m_patches, {Utility::Audio, Utility::Video, Utility::Autom}, 2);
        show.audioClip(0, 0, m_left);
        // Gives null if the factory built another class for the column, which the check below
        // reports before the probes are used.
        auto *video = dynamic_cast<TransportTrack<128> *>(Mixer::trackAt(1).data());
        auto *autom = dynamic_cast<TransportTrack<32> *>(Mixer::trackAt(2).data());
        QVERIFY(video && autom);
        show.cues.table->go();
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(0).left, 0.5), 3000);

        show.cues.mixer->pause(true);
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(0).left, 0.0), 3000);
        show.cues.mixer->pause(false);
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(0).left, 0.5), 3000);
        // Both calls reached the video probe once each and in order; the automation probe is
        // checked near the end, after all the transport commands.
        QCOMPARE(video->calls(), (QStringList{"pause 1", "pause 0"}));

        // Stopping all audio leaves the video strip alone.
        show.cues.mixer->stopToutAudio(0);
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(0).left, 0.0), 3000);
        QCOMPARE(video->calls().size(), 2);

        // The clip was just stopped and the preset has moved past row 0, so the table steps back
        // before GO can play that row again.
        show.cues.table->goBack();
        show.cues.table->go();
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(0).left, 0.5), 3000);
        show.cues.mixer->fadeAll(2000);
        // The level has to be seen on its way down first; a cut straight to silence would satisfy
        // the next line but not this one.
        QTRY_VERIFY_WITH_TIMEOUT(between(trackLevels(0).left, 0.0, 0.5), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(0).left, 0.0), 6000);
        QCOMPARE(video->calls().last(), QStringLiteral("stopAll 2000"));

        show.cues.mixer->stopAll();
        QCOMPARE(video->calls().last(), QStringLiteral("stopAll 0"));
        // Pause and the fades leave automation strips playing; STOP ends them.
        QCOMPARE(autom->calls(), QStringList{QStringLiteral("stopAll 0")});

        // Automation relay: only columns after the first, only automation strips.
        QSignalSpy relayed(show.cues.mixer.get(), &Mixer::set_control_autom);
        show.cues.mixer->receiveAutom(2, QStringLiteral("volume"), 0.5);
        show.cues.mixer->receiveAutom(1, QStringLiteral("volume"), 0.5);
        show.cues.mixer->receiveAutom(0, QStringLiteral("volume"), 0.5);
        // Of the three calls only the one for column 2 is relayed: column 1 is a video strip and
        // column 0 is the first column.
        QCOMPARE(relayed.size(), 1);
        QCOMPARE(relayed.at(0).at(0).toString(), QStringLiteral("volume"));
        // The column is sent as a char counted from one, so column 2 arrives as 3.
        QCOMPARE(relayed.at(0).at(2).value<char>(), char(3));
    }
};

// The moc output comes after the class because it needs the full definition, which exists only in
// this source file.
ORV_TEST_MAIN(TestMixerCrossfade)
#include "tst_mixercrossfade.moc"
