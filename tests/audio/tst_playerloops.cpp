#include "OrvTest.h"

#include "AudioTestFiles.h"
#include "JackTestServer.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/FileInfo.h"
#include "audio/PlayerAudio.h"
#include "audio/engine/AudioLibrary.h"

#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

using namespace AudioTestFiles;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A player with its patch and a stand-in track.
struct Rig
{
    QObject track;
    AudioPatch patch;
    std::unique_ptr<PlayerAudio> player;
};

// Samples of one channel taken by a sample callback on the device mixer, on
// the mixing thread, into a buffer reserved beforehand.
struct Tap
{
    std::vector<float> left;
    std::atomic<size_t> count{0};
    int chans = 2;

    static void CALLBACK take(HDSP, DWORD, void *buffer, DWORD length, void *user)
    {
        auto *tap = static_cast<Tap *>(user);
        const auto *s = static_cast<const float *>(buffer);
        const size_t frames = length / sizeof(float) / size_t(tap->chans);
        size_t n = tap->count.load(std::memory_order_relaxed);
        for (size_t f = 0; f < frames && n < tap->left.size(); ++f)
            tap->left[n++] = s[f * size_t(tap->chans)];
        tap->count.store(n, std::memory_order_release);
    }
};

} // namespace

// Loops of clips: seams at another file rate than the mixer's, and a long
// (streamed) file looped far from its start.
class TestPlayerLoops : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    BassEngine *m_engine = nullptr;
    JackTestServer m_jack;
    bool m_jackUp = false;
    QString m_cdSine, m_long;

    std::unique_ptr<Rig> makeRig(int device, bool decodeOnly)
    {
        auto rig = std::make_unique<Rig>();
        rig->patch.engine = m_engine;
        rig->patch.deviceIndex = device;
        rig->patch.setNumOutputs(2);
        rig->patch.setNumInputs(2);
        rig->patch.resetMatrix();
        rig->player = std::make_unique<PlayerAudio>(&rig->track);
        rig->player->applyPatch(&rig->patch);
        rig->player->rebuildMixerWithCurrentPatch();
        rig->player->setPanLeft(-1.0f);
        rig->player->setPanRight(1.0f);
        if (decodeOnly)
            BASS_Mixer_ChannelRemove(rig->player->trackMixHandle());
        return rig;
    }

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

    // In 11.5 s, loop 12.0 to 12.1 s of a 40 s file, played in real time:
    // no run of silence at any seam.
    void longLoopHasNoGap(int dev)
    {
        QVERIFY(dev);
        auto rig = makeRig(dev, false);
        Tap tap;
        tap.left.assign(48000 * 3, 0.0f);
        const DWORD deviceMixer = m_engine->deviceMixer(dev);
        BASS_CHANNELINFO info{};
        QVERIFY(BASS_ChannelGetInfo(deviceMixer, &info));
        tap.chans = int(info.chans);
        const HDSP dsp = BASS_ChannelSetDSP(deviceMixer, &Tap::take, &tap, -1000);
        QVERIFY(dsp);
        QVERIFY(rig->player->play({{QStringLiteral("filepath"), m_long},
                                   {QStringLiteral("startPointMs"), 11500},
                                   {QStringLiteral("startLoopPointMs"), 12000},
                                   {QStringLiteral("endLoopPointMs"), 12100},
                                   {QStringLiteral("isloop"), true},
                                   {QStringLiteral("nbloop"), 0}},
                                  true));
        QTRY_VERIFY_WITH_TIMEOUT(tap.count.load() >= tap.left.size(), 10000);
        BASS_ChannelRemoveDSP(deviceMixer, dsp);
        rig->player->stopAll(0);

        // From the first sound on, the file is a steady 440 Hz tone: no run of
        // more than a few zero samples (its zero crossings) anywhere.
        const std::vector<float> &s = tap.left;
        size_t first = 0;
        while (first < s.size() && s[first] == 0.0f)
            ++first;
        QVERIFY(first < 48000);
        size_t longest = 0, run = 0, at = 0;
        for (size_t i = first; i < s.size(); ++i) {
            run = std::fabs(s[i]) < 1e-6f ? run + 1 : 0;
            if (run > longest) {
                longest = run;
                at = i;
            }
        }
        QVERIFY2(longest <= 2, qPrintable(QStringLiteral("%1 silent samples at %2").arg(longest).arg(at - first)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        // A 1 kHz sine at 44.1 kHz: 100 periods are exactly 4410 frames (100 ms).
        m_cdSine = m_dir.filePath(QStringLiteral("cd.wav"));
        QVERIFY(writeShorts(m_cdSine, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                            makeShorts(44100 / 2, 2, [](int f, int) { return 0.5 * std::sin(2 * kPi * 1000.0 * f / 44100.0); })));
        // 40 s of 440 Hz at 48 kHz: streamed, not decoded whole.
        m_long = m_dir.filePath(QStringLiteral("long.wav"));
        QVERIFY(writeShorts(m_long, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                            makeShorts(48000 * 40, 2, [](int f, int) { return 0.5 * std::sin(2 * kPi * 440.0 * f / 48000.0 + 0.3); })));
        QByteArray log;
        m_jackUp = m_jack.start(QStringLiteral("orvloops"), &log) == JackTestServer::Started;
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

    // Loop over exactly 100 periods of a 44.1 kHz sine, mixed at 48 kHz: the
    // seams are inaudible (no step above the sine's own) and every pass lasts
    // exactly as long (the sine keeps its phase from pass to pass).
    void seamsAtAnotherRateAreSeamless()
    {
        auto rig = makeRig(device("No sound (null output)"), true);
        QVERIFY(rig->player->play({{QStringLiteral("filepath"), m_cdSine},
                                   {QStringLiteral("startPointMs"), 0},
                                   {QStringLiteral("endPointMs"), 400},
                                   {QStringLiteral("startLoopPointMs"), 100},
                                   {QStringLiteral("endLoopPointMs"), 200},
                                   {QStringLiteral("isloop"), true},
                                   {QStringLiteral("nbloop"), 5}},
                                  true));
        // 200 ms, five more passes of 100 ms, then 200 ms to the out point.
        const int frames = 48000 * 9 / 10;
        std::vector<float> out(size_t(frames) * 2);
        for (int done = 0; done < frames; done += 480)
            QCOMPARE(BASS_ChannelGetData(rig->player->trackMixHandle(), out.data() + size_t(done) * 2, 480 * 2 * 4),
                     DWORD(480 * 2 * 4));

        const double amplitude = 0.5;
        const double sineStep = 2 * amplitude * std::sin(kPi * 1000.0 / 48000.0);
        double maxStep = 0;
        int worstAt = 0;
        // Rising zero crossings, interpolated: one every 48 frames exactly.
        std::vector<double> crossings;
        const int end = 48000 * 8 / 10 - 64; // before the out point
        for (int k = 256; k < end; ++k) {
            const double a = out[size_t(2 * (k - 1))], b = out[size_t(2 * k)];
            if (std::fabs(b - a) > maxStep) {
                maxStep = std::fabs(b - a);
                worstAt = k;
            }
            if (a < 0 && b >= 0)
                crossings.push_back(k - 1 + a / (a - b));
        }
        QVERIFY2(maxStep <= sineStep * 1.1,
                 qPrintable(QStringLiteral("step %1 at frame %2 (the sine's own: %3)").arg(maxStep).arg(worstAt).arg(sineStep)));
        QVERIFY(crossings.size() > 700);
        double drift = 0;
        for (size_t i = 0; i < crossings.size(); ++i)
            drift = std::max(drift, std::fabs(crossings[i] - (crossings[0] + 48.0 * double(i))));
        QVERIFY2(drift < 0.5, qPrintable(QStringLiteral("zero crossings drift by %1 frames").arg(drift)));
        QCOMPARE(rig->player->clipRecord(rig->player->newChannel())->loopCount(), 5);
    }

    void longLoopOnNullOutputHasNoGap()
    {
        longLoopHasNoGap(device("No sound (null output)"));
    }

    void longLoopOnJackHasNoGap()
    {
        if (!m_jackUp)
            QSKIP("no private JACK server");
        longLoopHasNoGap(device("system"));
    }
};

ORV_TEST_MAIN(TestPlayerLoops)
#include "tst_playerloops.moc"
