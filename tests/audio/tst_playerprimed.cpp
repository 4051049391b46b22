#include "OrvTest.h"

#include "AudioTestFiles.h"
#include "JackTestServer.h"
#include "Spinners.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/PlayerAudio.h"
#include "audio/engine/AudioLibrary.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace AudioTestFiles;

// Clips opened ahead of their GO on a player: silent until the GO, and
// heard from their first sample once it comes.

namespace {

constexpr int kRate = 48000;
constexpr int kMarkFrames = 64;

// A player with its patch and a stand-in track (no fade: full level).
struct Rig
{
    QObject track;
    AudioPatch patch;
    std::unique_ptr<PlayerAudio> player;
};

// On the device mixer, on the mixing thread: the loudest sample since it was
// cleared, and, once armed, the first sample that is not zero and the block
// that held it.
struct Ear
{
    int chans = 2;
    std::atomic<float> peak{0.0f};
    std::atomic<int64_t> blocks{0};
    std::atomic<int64_t> silentBlocks{0};
    std::atomic<bool> armed{false};
    std::atomic<float> first{0.0f};
    std::atomic<int> firstFrame{-1};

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
        ear->silentBlocks.store(at < 0 ? ear->silentBlocks.load() + 1 : 0);
        if (at >= 0 && ear->armed.exchange(false)) {
            ear->first.store(s[at]);
            ear->firstFrame.store(at / ear->chans);
        }
        ear->blocks.fetch_add(1);
    }

    void waitBlocks(int n) const
    {
        const int64_t from = blocks.load();
        QTRY_VERIFY_WITH_TIMEOUT(blocks.load() >= from + n, 5000);
    }
};

} // namespace

class TestPlayerPrimed : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    BassEngine *m_engine = nullptr;
    JackTestServer m_jack;
    bool m_jackUp = false;
    QString m_marked, m_zeros;

    static int device(const char *name)
    {
        BASS_DEVICEINFO info;
        int found = 0;
        for (DWORD d = 1; BASS_GetDeviceInfo(d, &info); ++d) {
            if (QString::fromUtf8(info.name) == QLatin1String(name))
                found = int(d);
        }
        return found;
    }

    std::unique_ptr<Rig> makeRig(int dev)
    {
        auto rig = std::make_unique<Rig>();
        rig->patch.engine = m_engine;
        rig->patch.deviceIndex = dev;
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

    // The ear on the device mixer of dev, taken off when it goes.
    struct Listening
    {
        DWORD mixer = 0;
        HDSP dsp = 0;
        ~Listening()
        {
            if (dsp)
                BASS_ChannelRemoveDSP(mixer, dsp);
        }
    };
    bool listenTo(int dev, Ear *ear, Listening *l)
    {
        l->mixer = m_engine->deviceMixer(dev);
        BASS_CHANNELINFO info{};
        if (!l->mixer || !BASS_ChannelGetInfo(l->mixer, &info))
            return false;
        ear->chans = int(info.chans);
        l->dsp = BASS_ChannelSetDSP(l->mixer, &Ear::listen, ear, -1000);
        return l->dsp != 0;
    }

    static QVariantHash clip(const QString &file, int row)
    {
        return {{QStringLiteral("filepath"), file}, {QStringLiteral("row"), row}};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        // +0.25 for its first 64 frames, -0.25 after: a first sound below
        // zero is a later part of the clip.
        m_marked = m_dir.filePath(QStringLiteral("marked.wav"));
        QVERIFY(writeShorts(m_marked, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2,
                            makeShorts(kRate / 10, 2, [](int f, int) { return f < kMarkFrames ? 0.25 : -0.25; })));
        // Silence that plays: the track's mix runs while only it is heard.
        m_zeros = m_dir.filePath(QStringLiteral("zeros.wav"));
        QVERIFY(writeShorts(m_zeros, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2,
                            makeShorts(kRate * 3 / 10, 2, [](int, int) { return 0.0; })));
        QByteArray log;
        m_jackUp = m_jack.start(QStringLiteral("orvprimed"), &log) == JackTestServer::Started;
        m_engine = new BassEngine(this);
        m_engine->setWarningHook([](const QString &, const QString &) {});
        m_engine->initAllDevices();
    }

    void cleanupTestCase()
    {
        delete m_engine;
        m_engine = nullptr;
        m_jack.stop();
    }

    // A clip opened ahead makes no sound at all before its play: not while
    // the track's mix is idle, nor while another clip of the track plays and
    // ends, nor across a pause of the player. Its play is then heard from its
    // first sample.
    void primedClipIsSilentUntilItsGo()
    {
        auto rig = makeRig(device("No sound (null output)"));
        Ear ear;
        Listening listening;
        QVERIFY(listenTo(device("No sound (null output)"), &ear, &listening));

        rig->player->prime(m_marked);
        QCOMPARE(rig->player->primedFile(), m_marked);
        ear.waitBlocks(8);
        ear.peak.store(0.0f);
        ear.waitBlocks(8);
        QCOMPARE(ear.peak.load(), 0.0f);

        // Another clip of the track plays (silence) and the next is opened
        // ahead meanwhile, as after a GO.
        QVERIFY(rig->player->play(clip(m_zeros, 0), true));
        rig->player->prime(m_marked);
        QCOMPARE(rig->player->primedFile(), m_marked);
        ear.waitBlocks(8);
        rig->player->pause(true);
        ear.waitBlocks(4);
        rig->player->pause(false);
        QTRY_VERIFY_WITH_TIMEOUT(!rig->player->isChannelPlaying(0) && !rig->player->isChannelPlaying(1), 3000);
        ear.waitBlocks(8);
        QCOMPARE(ear.peak.load(), 0.0f);
        QCOMPARE(rig->player->primedFile(), m_marked);

        ear.armed.store(true);
        QVERIFY(rig->player->play(clip(m_marked, 1), true));
        QVERIFY(rig->player->primedFile().isEmpty()); // taken over by the play
        QTRY_VERIFY_WITH_TIMEOUT(!ear.armed.load(), 2000);
        QVERIFY2(ear.first.load() > 0.0f, qPrintable(QStringLiteral("first sound %1").arg(ear.first.load())));
        rig->player->stopAll(0);
    }

    void everyGoStartsAtTheClipStart_data()
    {
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<int>("spinners");
        QTest::newRow("null output") << QStringLiteral("No sound (null output)") << 0;
        QTest::newRow("null output, four spinning threads") << QStringLiteral("No sound (null output)") << 4;
        QTest::newRow("jack") << QStringLiteral("system") << 0;
        QTest::newRow("jack, four spinning threads") << QStringLiteral("system") << 4;
    }

    // GOs of a clip opened ahead, without fade-in, at any point of the
    // device's period: the first sound the device renders is the clip's
    // first sample each time.
    void everyGoStartsAtTheClipStart()
    {
        QFETCH(QString, deviceName);
        QFETCH(int, spinners);
        const bool jack = deviceName == QLatin1String("system");
        if (jack && !m_jackUp)
            QSKIP("no private JACK server");
        const int dev = device(deviceName.toUtf8().constData());
        QVERIFY(dev);
        auto rig = makeRig(dev);
        Ear ear;
        Listening listening;
        QVERIFY(listenTo(dev, &ear, &listening));
        const Spinners spin(spinners);

        constexpr int kGos = 60;
        std::mt19937 random(5);
        std::uniform_int_distribution<int> phase(0, 1000000 * 256 / kRate);
        QStringList lost;
        for (int go = 0; go < kGos; ++go) {
            rig->player->prime(m_marked);
            QTRY_VERIFY_WITH_TIMEOUT(ear.silentBlocks.load() >= 3, 3000);
            QThread::usleep(unsigned(phase(random)));
            ear.armed.store(true);
            QVERIFY(rig->player->play(clip(m_marked, go), true));
            QTRY_VERIFY_WITH_TIMEOUT(!ear.armed.load(), 2000);
            if (!(ear.first.load() > 0.0f))
                lost << QStringLiteral("GO %1: %2 at frame %3").arg(go).arg(ear.first.load()).arg(ear.firstFrame.load());
        }
        rig->player->stopAll(0);
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QStringLiteral("; "))));
    }
};

ORV_TEST_MAIN(TestPlayerPrimed)
#include "tst_playerprimed.moc"
