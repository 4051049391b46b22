/*
 * Plays marked clips through a PlayerAudio on the null output device and checks, from what the
 * device mixer renders, that a finished clip drops its source handle and can be fired again from
 * its start. One BassEngine, one device mixer and one Ear serve the whole run, while each test
 * builds its own Rig. The Ear's callback runs on the mixing thread and hands over its findings
 * through atomics; the test thread arms it, fires a clip and polls until it has disarmed itself.
 * The player's state is polled too, since a clip may end later than the call that fired or stopped
 * it.
 */
#include "OrvTest.h"

#include "AudioTestFiles.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/PlayerAudio.h"
#include "audio/engine/AudioLibrary.h"

#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <memory>

using namespace AudioTestFiles;

// A clip that ended lets its stream (its decoded audio) go, however it
// ended; fired again, it plays from its first sample. A clip fired while
// another instance plays keeps sounding when the first one goes.

namespace {

constexpr int kRate = 48000;
constexpr int kMarkFrames = 64;

// Members are destroyed in reverse order, so the player goes before the patch and the track whose
// addresses makeRig() gave it.
struct Rig
{
    QObject track;
    AudioPatch patch;
    std::unique_ptr<PlayerAudio> player;
};

// On the device mixer (mixing thread): the loudest sample since cleared and,
// once armed, the first sample that is not zero.
struct Ear
{
    std::atomic<float> peak{0.0f};
    std::atomic<int64_t> blocks{0};
    std::atomic<bool> armed{false};
    std::atomic<float> first{0.0f};

    // The scan runs over the interleaved samples of all channels, so sound on one side alone is
    // enough to count.
    static void CALLBACK listen(HDSP, DWORD, void *buffer, DWORD length, void *user)
    {
        auto *ear = static_cast<Ear *>(user);
        const auto *s = static_cast<const float *>(buffer);
        const int samples = int(length / sizeof(float));
        float peak = 0.0f;
        int at = -1;
        for (int i = 0; i < samples; ++i) {
            peak = std::max(peak, std::fabs(s[i]));
            if (at < 0 && s[i] != 0.0f)
                at = i;
        }
        if (peak > ear->peak.load(std::memory_order_relaxed))
            ear->peak.store(peak);
        // The exchange lets one block only take the mark: later blocks find armed false and leave
        // first alone until a test arms it again.
        if (at >= 0 && ear->armed.exchange(false))
            ear->first.store(s[at]);
        // Counted last, so that a test that sees the count rise also finds the peak of that block
        // stored.
        ear->blocks.fetch_add(1);
    }

    void waitBlocks(int n) const
    {
        const int64_t from = blocks.load();
        QTRY_VERIFY_WITH_TIMEOUT(blocks.load() >= from + n, 5000);
    }
};

} // namespace

class TestPlayerEnded : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    BassEngine *m_engine = nullptr;
    int m_device = 0;
    DWORD m_mixer = 0;
    HDSP m_dsp = 0;
    Ear m_ear;
    QString m_short, m_long;

    std::unique_ptr<Rig> makeRig()
    {
        auto rig = std::make_unique<Rig>();
        rig->patch.engine = m_engine;
        rig->patch.deviceIndex = m_device;
        rig->patch.setNumOutputs(2);
        rig->patch.setNumInputs(2);
        rig->patch.resetMatrix();
        rig->player = std::make_unique<PlayerAudio>(&rig->track);
        rig->player->applyPatch(&rig->patch);
        rig->player->rebuildMixerWithCurrentPatch();
        rig->player->setPanLeft(-1.0f);
        rig->player->setPanRight(1.0f);
        return rig;
    }

    static QVariantHash clip(const QString &file, int row)
    {
        return {{QStringLiteral("filepath"), file}, {QStringLiteral("row"), row}};
    }

    static bool idle(const PlayerAudio &player)
    {
        return !player.isChannelPlaying(0) && !player.isChannelPlaying(1);
    }

    // Fired: heard from the clip's first sample (+0.25; the rest is -0.25).
    void verifyHeardFromItsStart(PlayerAudio &player, const QString &file, int row)
    {
        // Anything still sounding once armed would pass for the new clip's first sample, so four
        // more blocks are mixed before that.
        m_ear.waitBlocks(4);
        m_ear.armed.store(true);
        QVERIFY(player.play(clip(file, row), true));
        QTRY_VERIFY_WITH_TIMEOUT(!m_ear.armed.load(), 3000);
        QVERIFY2(m_ear.first.load() > 0.0f, qPrintable(QStringLiteral("first sound %1").arg(m_ear.first.load())));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set before the engine is built, so that user settings it looks up in the native format
        // go to the temporary folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        auto marked = [](int f, int) { return f < kMarkFrames ? 0.25 : -0.25; };
        // Short enough to be decoded whole when opened ahead; long enough to
        // be fired again while it plays.
        m_short = m_dir.filePath(QStringLiteral("short.wav"));
        QVERIFY(writeShorts(m_short, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, makeShorts(kRate / 10, 2, marked)));
        m_long = m_dir.filePath(QStringLiteral("long.wav"));
        // 28800 frames, or 600 ms: fired again at 0.3 s, the second instance has about 300 ms left
        // to sound alone after the first one ends.
        QVERIFY(writeShorts(m_long, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, makeShorts(kRate * 6 / 10, 2, marked)));
        m_engine = new BassEngine(this);
        m_engine->setWarningHook([](const QString &, const QString &) {});
        m_engine->initAllDevices();
        BASS_DEVICEINFO info;
        // Device 0 is BASS's own "no sound" device, so the search starts at 1 and ends at the
        // first number BASS rejects. With no match m_device stays 0, which the check below
        // catches.
        for (DWORD d = 1; BASS_GetDeviceInfo(d, &info); ++d) {
            if (QString::fromUtf8(info.name) == QLatin1String("No sound (null output)"))
                m_device = int(d);
        }
        QVERIFY(m_device);
        m_mixer = m_engine->deviceMixer(m_device);
        QVERIFY(m_mixer);
        // BASS calls DSPs of higher priority first, so at -1000 the ear hears the mix after they
        // have worked on it.
        m_dsp = BASS_ChannelSetDSP(m_mixer, &Ear::listen, &m_ear, -1000);
        QVERIFY(m_dsp);
    }

    void cleanupTestCase()
    {
        // The callback writes to m_ear through a raw pointer, so it comes off before the engine
        // goes.
        BASS_ChannelRemoveDSP(m_mixer, m_dsp);
        delete m_engine;
        m_engine = nullptr;
    }

    void endedClipLetsItsStreamGo_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("openedAhead");
        QTest::newRow("played to its end") << "end" << false;
        QTest::newRow("opened ahead, played to its end") << "end" << true;
        QTest::newRow("stopped with a fade") << "fade" << false;
        QTest::newRow("stopped at once") << "stop" << false;
        QTest::newRow("all stopped with a fade") << "stopAllFade" << false;
        QTest::newRow("all stopped at once") << "stopAll" << true;
    }

    void endedClipLetsItsStreamGo()
    {
        QFETCH(QString, end);
        QFETCH(bool, openedAhead);
        auto rig = makeRig();
        PlayerAudio &player = *rig->player;
        // Rows that wait for the natural end take the 100 ms clip; the others need one that is
        // still playing when the stop call comes.
        const QString file = end == QLatin1String("end") ? m_short : m_long;
        // The second round fires on the same player after the first has let its stream go, which
        // shows that the release does not spoil the next start.
        for (int round = 0; round < 2; ++round) {
            if (openedAhead)
                player.prime(file);
            verifyHeardFromItsStart(player, file, round);
            if (end == QLatin1String("fade"))
                player.stop(0.02);
            else if (end == QLatin1String("stop"))
                player.stop(-1.0);
            else if (end == QLatin1String("stopAllFade"))
                player.stopAll(20);
            else if (end == QLatin1String("stopAll"))
                player.stopAll(0);
            QTRY_VERIFY_WITH_TIMEOUT(idle(player), 3000);
            QTRY_VERIFY_WITH_TIMEOUT(player.sourceHandle(0) == 0 && player.sourceHandle(1) == 0, 3000);
        }
    }

    // The same cue fired while it plays: the new instance keeps its stream
    // and sound when the first one ends and goes; both go at the end, and
    // the cue plays again from its start.
    void clipFiredWhileItPlaysKeepsSounding()
    {
        auto rig = makeRig();
        PlayerAudio &player = *rig->player;
        verifyHeardFromItsStart(player, m_long, 0);
        // Either of the two channels may have taken the clip, so its index is looked up; the
        // second instance must then be on the other, 1 - first.
        const int first = player.isChannelPlaying(0) ? 0 : 1;
        // Fired again halfway: the first instance ends well before the second.
        QTRY_VERIFY_WITH_TIMEOUT(player.channelPositionSeconds(first) >= 0.3, 3000);
        QVERIFY(player.play(clip(m_long, 0), true));
        const int second = 1 - first;
        QVERIFY(player.isChannelPlaying(second));
        QTRY_VERIFY_WITH_TIMEOUT(!player.isChannelPlaying(first), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(player.sourceHandle(first), HSTREAM(0), 3000);
        QVERIFY(player.isChannelPlaying(second));
        QVERIFY(player.sourceHandle(second) != 0);
        // Cleared only once the first instance has lost its stream, so a peak above zero in the
        // next four blocks comes from the second.
        m_ear.peak.store(0.0f);
        m_ear.waitBlocks(4);
        QVERIFY(m_ear.peak.load() > 0.0f);
        QTRY_VERIFY_WITH_TIMEOUT(idle(player), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(player.sourceHandle(0) == 0 && player.sourceHandle(1) == 0, 3000);
        verifyHeardFromItsStart(player, m_short, 1);
    }
};

ORV_TEST_MAIN(TestPlayerEnded)
#include "tst_playerended.moc"
