#include "OrvTest.h"

#include "AudioTestFiles.h"
#include "audio/AudioInsertRack.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/FileInfo.h"
#include "audio/PlayerAudio.h"
#include "audio/engine/AudioLibrary.h"

#include <QElapsedTimer>
#include <QSet>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

using namespace AudioTestFiles;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 48000;
constexpr int kRamp = 64; // ramp-in of a source entering or resuming in a mixer

float ramp(int k)
{
    return k < kRamp ? float(k + 1) / float(kRamp) : 1.0f;
}

// A player on the null output device with its patch and a stand-in track.
struct Rig
{
    QObject track;
    AudioPatch patch;
    std::unique_ptr<PlayerAudio> player;
    int chans = 2;
};

} // namespace

class TestPlayerAudio : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    BassEngine *m_engine = nullptr;
    int m_null = 0;
    std::vector<short> m_tone;  // 3 s stereo: 1 kHz at 0.5 left, 0.25 right
    std::vector<short> m_toneR; // 3 s stereo: silent left, 1 kHz at 0.25 right
    QString m_tonePath, m_toneRPath, m_fullPath, m_dcAPath, m_dcBPath, m_dcLRPath, m_shortPath, m_oneMsPath;

    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    float toneL(int frame) const { return toFloat(m_tone[size_t(2 * frame)]); }
    float toneR(int frame) const { return toFloat(m_tone[size_t(2 * frame + 1)]); }

    // decodeOnly: the track mix leaves the device mixer and the test pulls it.
    std::unique_ptr<Rig> makeRig(int inputs = 2, bool decodeOnly = true)
    {
        auto rig = std::make_unique<Rig>();
        rig->patch.engine = m_engine;
        rig->patch.deviceIndex = m_null;
        rig->patch.numOutputs = 2;
        rig->patch.numInputs = inputs;
        rig->patch.matrix = AudioPatch::defaultMatrix(2, inputs);
        rig->chans = inputs;
        rig->player = std::make_unique<PlayerAudio>(&rig->track);
        rig->player->setNumerTrack(7);
        rig->player->trackColumn = 4;
        rig->player->applyPatch(&rig->patch);
        rig->player->rebuildMixerWithCurrentPatch();
        rig->player->setPanLeft(-1.0f);
        rig->player->setPanRight(1.0f);
        if (decodeOnly && rig->player->trackMixHandle()) {
            BASS_Mixer_ChannelRemove(rig->player->trackMixHandle());
            render(*rig, 1024); // the channel mix's own ramp-in, on silence
        }
        return rig;
    }

    static std::vector<float> render(Rig &rig, int frames)
    {
        std::vector<float> out(size_t(frames) * size_t(rig.chans), -99.0f);
        for (int done = 0; done < frames;) {
            const int n = std::min(512, frames - done);
            const DWORD want = DWORD(n * rig.chans * int(sizeof(float)));
            const DWORD got = BASS_ChannelGetData(rig.player->trackMixHandle(), out.data() + size_t(done) * rig.chans, want);
            if (got != want)
                return {};
            done += n;
        }
        return out;
    }

    QVariantHash clip(const QString &file, int row, std::initializer_list<std::pair<const char *, QVariant>> extra = {})
    {
        QVariantHash h{{QStringLiteral("filepath"), file}, {QStringLiteral("row"), row}};
        for (const auto &kv : extra)
            h.insert(QString::fromLatin1(kv.first), kv.second);
        return h;
    }

    static float volumeOf(HSTREAM h)
    {
        float v = -1.0f;
        BASS_ChannelGetAttribute(h, BASS_ATTRIB_VOL, &v);
        return v;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        BASS_DEVICEINFO info;
        for (DWORD d = 1; BASS_GetDeviceInfo(d, &info); ++d)
            m_null = int(d);
        QVERIFY(BASS_GetDeviceInfo(DWORD(m_null), &info));
        QCOMPARE(QString::fromUtf8(info.name), QStringLiteral("No sound (null output)"));
        m_engine = new BassEngine(this);
        m_engine->setWarningHook([](const QString &, const QString &) {});
        QCOMPARE(BassEngine::sampleRate, kRate);

        auto sine = [](double amp, int f) { return amp * std::sin(2 * kPi * 1000.0 * f / kRate); };
        m_tone = makeShorts(3 * kRate, 2, [&](int f, int c) { return sine(c == 0 ? 0.5 : 0.25, f); });
        m_toneR = makeShorts(3 * kRate, 2, [&](int f, int c) { return c == 0 ? 0.0 : sine(0.25, f); });
        m_tonePath = path("tone.wav");
        m_toneRPath = path("toneR.wav");
        m_fullPath = path("full.wav");
        m_dcAPath = path("dcA.wav");
        m_dcBPath = path("dcB.wav");
        m_dcLRPath = path("dcLR.wav");
        m_shortPath = path("short.wav");
        m_oneMsPath = path("onems.wav");
        const int wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        QVERIFY(writeShorts(m_tonePath, wav, kRate, 2, m_tone));
        QVERIFY(writeShorts(m_toneRPath, wav, kRate, 2, m_toneR));
        QVERIFY(writeShorts(m_fullPath, wav, kRate, 2, makeShorts(kRate, 2, [&](int f, int) { return sine(1.0, f); })));
        QVERIFY(writeShorts(m_dcAPath, wav, kRate, 2, makeShorts(2 * kRate, 2, [](int, int c) { return c == 0 ? 0.25 : 0.0; })));
        QVERIFY(writeShorts(m_dcBPath, wav, kRate, 2, makeShorts(2 * kRate, 2, [](int, int c) { return c == 0 ? 0.0 : 0.125; })));
        QVERIFY(writeShorts(m_dcLRPath, wav, kRate, 2, makeShorts(2 * kRate, 2, [](int, int c) { return c == 0 ? 0.25 : 0.125; })));
        QVERIFY(writeShorts(m_shortPath, wav, kRate, 2, makeShorts(kRate / 5, 2, [](int, int) { return 0.25; })));
        QVERIFY(writeShorts(m_oneMsPath, wav, kRate, 2, makeShorts(kRate / 1000, 2, [](int, int) { return 0.25; })));
    }

    void cleanupTestCase()
    {
        delete m_engine;
        m_engine = nullptr;
        BassEngine::panLaw = 1;
    }

    void newPlayerState()
    {
        PlayerAudio p;
        QCOMPARE(p.typeKey(), QStringLiteral("generic"));
        QVERIFY(p.isPaused());
        QCOMPARE(p.newChannel(), 1);
        QCOMPARE(p.previousChannel(), 0);
        QCOMPARE(p.fadeOutChannel(), -1);
        QVERIFY(p.insertRack() != nullptr);
        QCOMPARE(p.insertRack()->parent(), &p);
        QCOMPARE(p.clipRecord(0)->chanelNumber(), 0);
        QCOMPARE(p.clipRecord(1)->chanelNumber(), 1);
        float levels[2] = {1, 1};
        QVERIFY(!p.meterLevels(nullptr));
        QVERIFY(p.meterLevels(levels)); // no chain: zeros
        QCOMPARE(levels[0], 0.0f);
        QCOMPARE(levels[1], 0.0f);
        QCOMPARE(p.channelPositionSeconds(2), -1.0);
        // No patch yet: refused, with a warning, and the cell reported as not
        // playing (the cue table marked it playing before the player ran).
        QSignalSpy played(&p, &Player::isPlayed);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot play .*tone.wav.*no audio patch")));
        QVERIFY(!p.play(clip(m_tonePath, 1)));
        QCOMPARE(played.count(), 1);
        QCOMPARE(played.first(), (QVariantList{1, 0, false}));
        // The first alternation chose A.
        QCOMPARE(p.newChannel(), 0);
    }

    // In 0.5 s, out 2.0 s: exactly 72000 frames of the tone, then the out-point
    // fade as asked (none, or a linear slide over the timeout).
    void inAndOutPointsAreSampleExact_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("stop at the out point") << 0;
        QTest::newRow("100 ms fade after the out point") << 100;
    }
    void inAndOutPointsAreSampleExact()
    {
        QFETCH(int, timeoutMs);
        auto rig = makeRig();
        PlayerAudio &p = *rig->player;
        QSignalSpy played(&p, &Player::isPlayed);
        QVERIFY(p.play(clip(m_tonePath, 3, {{"startPointMs", 500}, {"endPointMs", 2000}, {"timeout", timeoutMs}})));
        QCOMPARE(played.count(), 1);
        QCOMPARE(played.at(0), (QVariantList{3, 4, true}));
        const int c = p.newChannel();
        QVERIFY(p.isChannelPlaying(c));
        const auto out = render(*rig, 90000);
        QCOMPARE(out.size(), size_t(90000 * 2));
        const int fade = timeoutMs * kRate / 1000;
        for (int k = 0; k < 90000; ++k) {
            const int src = 24000 + k;
            float gain = ramp(k);
            if (k >= 72000)
                gain = k < 72000 + fade ? 1.0f - float(k - 72000) / float(fade) : 0.0f;
            const float l = gain == 0.0f ? 0.0f : toneL(src) * gain;
            const float r = gain == 0.0f ? 0.0f : toneR(src) * gain;
            if (std::fabs(out[size_t(2 * k)] - l) > 1e-5f || std::fabs(out[size_t(2 * k + 1)] - r) > 1e-5f)
                QFAIL(qPrintable(QStringLiteral("frame %1: %2 %3 instead of %4 %5")
                                     .arg(k).arg(out[size_t(2 * k)]).arg(out[size_t(2 * k + 1)]).arg(l).arg(r)));
        }
        // Sound up to the last frame before the out point, none from the out point on
        // (without a fade); the tone's zero crossings aside.
        QVERIFY(std::fabs(out[2 * 71997]) > 0.01f);
        QVERIFY(!p.isChannelPlaying(c));
        QVERIFY(played.count() >= 2);
        QCOMPARE(played.last(), (QVariantList{3, 4, false}));
        QCOMPARE(BASS_ChannelIsActive(p.sourceHandle(c)), DWORD(BASS_ACTIVE_STOPPED));
    }

    // isloop with nbloop N: the section sounds N + 1 times back to back, then
    // the clip ends at its out point; no gap and no jump at the loop points.
    void loopsAreCountedAndSeamless_data()
    {
        QTest::addColumn<int>("nbloop");
        QTest::newRow("nbloop 1: two passes") << 1;
        QTest::newRow("nbloop 2: three passes") << 2;
        QTest::newRow("nbloop 3: four passes") << 3;
    }
    void loopsAreCountedAndSeamless()
    {
        QFETCH(int, nbloop);
        auto rig = makeRig();
        PlayerAudio &p = *rig->player;
        QVERIFY(p.play(clip(m_tonePath, 1, {{"startpoint", 0.5}, {"endpoint", 2.0}, {"isloop", true}, {"nbloop", nbloop}})));
        const int c = p.newChannel();
        const int section = 72000;
        const int passes = nbloop + 1;
        const int total = passes * section + 4800;
        const auto out = render(*rig, total);
        QCOMPARE(out.size(), size_t(total) * 2);
        // The tone's largest step between two samples (and a float's rounding).
        const float step = float(0.5 * 2 * kPi * 1000.0 / kRate) + 1e-4f;
        for (int k = 0; k < total; ++k) {
            const bool sounding = k < passes * section;
            const int src = 24000 + k % section;
            const float l = sounding ? toneL(src) * ramp(k) : 0.0f;
            if (std::fabs(out[size_t(2 * k)] - l) > 1e-5f)
                QFAIL(qPrintable(QStringLiteral("frame %1: %2 instead of %3").arg(k).arg(out[size_t(2 * k)]).arg(l)));
            if (k > kRamp && sounding && std::fabs(out[size_t(2 * k)] - out[size_t(2 * k - 2)]) > step)
                QFAIL(qPrintable(QStringLiteral("jump at frame %1").arg(k)));
        }
        QCOMPARE(p.clipRecord(c)->loopCount(), nbloop);
        QVERIFY(!p.isChannelPlaying(c));
    }

    void loopWithoutCountRunsUntilStopped()
    {
        auto rig = makeRig();
        PlayerAudio &p = *rig->player;
        QSignalSpy played(&p, &Player::isPlayed);
        QVERIFY(p.play(clip(m_tonePath, 2, {{"startpoint", 1.0}, {"endpoint", 1.1}, {"isloop", true}})));
        const int c = p.newChannel();
        render(*rig, 4800 * 5 + 2400);
        QVERIFY(p.isChannelPlaying(c));
        QCOMPARE(p.clipRecord(c)->loopCount(), 5);
        p.stop(-1.0);
        QCOMPARE(played.last(), (QVariantList{2, 4, false}));
        const auto out = render(*rig, 2000);
        for (float x : out)
            QCOMPARE(x, 0.0f);
    }

    // A second play while the first sounds takes the other channel; the first
    // keeps sounding until the track's fade-out values take it down.
    void channelsAlternateAndTheTrackFadesTheOldOne()
    {
        auto rig = makeRig();
        PlayerAudio &p = *rig->player;
        QSignalSpy played(&p, &Player::isPlayed);
        QSignalSpy completed(&p, &PlayerAudio::fadeOutCompleted);
        QVERIFY(p.play(clip(m_dcAPath, 1)));
        QCOMPARE(p.newChannel(), 0);
        QVERIFY(!p.isCurrentChannelPlaying());
        render(*rig, 4800);
        QVERIFY(p.play(clip(m_dcBPath, 2)));
        QCOMPARE(p.newChannel(), 1);
        QCOMPARE(p.previousChannel(), 0);
        QCOMPARE(p.fadeOutChannel(), 0);
        QVERIFY(p.isCurrentChannelPlaying());
        auto out = render(*rig, 4800);
        QCOMPARE(out[2 * 4000], 0.25f);
        QCOMPARE(out[2 * 4000 + 1], 0.125f);

        p.applyFadeOut(0.5);
        out = render(*rig, 1000);
        QCOMPARE(out[2 * 500], 0.125f);
        QCOMPARE(out[2 * 500 + 1], 0.125f);
        p.applyFadeOut(0.0);
        QCOMPARE(completed.count(), 1);
        QCOMPARE(played.last(), (QVariantList{1, 4, false}));
        QVERIFY(!p.isChannelPlaying(0));
        QVERIFY(p.isChannelPlaying(1));
        out = render(*rig, 1000);
        QCOMPARE(out[2 * 500], 0.0f);
        QCOMPARE(out[2 * 500 + 1], 0.125f);
        // Finished: further values wait for the next play or arming.
        p.applyFadeOut(0.5);
        QCOMPARE(completed.count(), 1);

        // A third clip while B plays goes to A; the same row fired again while
        // it plays continues at the level of the channel it replaces.
        QVERIFY(p.play(clip(m_dcAPath, 3)));
        QCOMPARE(p.newChannel(), 0);
        QCOMPARE(p.fadeOutChannel(), 1);
        p.applyFadeIn(1.0);
        BASS_ChannelSetAttribute(p.sourceHandle(0), BASS_ATTRIB_VOL, 0.3f);
        const int before = played.count();
        QVERIFY(p.play(clip(m_dcBPath, 3, {{"channel", 0}})));
        QCOMPARE(p.newChannel(), 1); // both played: the clip replaced B, whose clip stopped
        QCOMPARE(played.count(), before + 2);
        QCOMPARE(played.at(before), (QVariantList{2, 4, false}));
        QCOMPARE(played.at(before + 1), (QVariantList{3, 4, true}));
        QCOMPARE(p.fadeOutChannel(), 0);
        QCOMPARE(volumeOf(p.sourceHandle(1)), 0.3f);
    }

    // The same alternation at real-time pace on the null device: the syncs run
    // on its mixing thread and reach the GUI thread through queued signals.
    void realTimeEndsAndStopAllReachTheGuiThread()
    {
        auto rig = makeRig(2, false);
        PlayerAudio &p = *rig->player;
        QSignalSpy played(&p, &Player::isPlayed);
        QVERIFY(p.play(clip(m_shortPath, 5, {{"timeout", 20}})));
        const int first = p.newChannel();
        QTRY_VERIFY_WITH_TIMEOUT(played.count() >= 2, 3000);
        QCOMPARE(played.last(), (QVariantList{5, 4, false}));
        QTRY_VERIFY(!p.isChannelPlaying(first));

        // A short loop counted on the mixing thread.
        QVERIFY(p.play(clip(m_tonePath, 6, {{"startpoint", 0.5}, {"endpoint", 0.55}, {"isloop", true}, {"nbloop", 2}})));
        const int looped = p.newChannel();
        QTRY_COMPARE_WITH_TIMEOUT(p.clipRecord(looped)->loopCount(), 2, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!p.isChannelPlaying(looped), 3000);
        QTRY_COMPARE(played.last(), (QVariantList{6, 4, false}));

        QVERIFY(p.play(clip(m_dcAPath, 7)));
        QVERIFY(p.play(clip(m_dcBPath, 8)));
        QVERIFY(p.isChannelPlaying(0) && p.isChannelPlaying(1));
        float levels[2] = {0, 0};
        QTRY_VERIFY_WITH_TIMEOUT(p.meterLevels(levels) && std::fabs(levels[0] - 0.25f) < 1e-3f
                                     && std::fabs(levels[1] - 0.125f) < 1e-3f,
                                 1500);
        for (int i = 0; i < 20; ++i) { // GUI-thread reads while the mix runs
            p.currentFadeLevel();
            p.channelPositionSeconds(0);
            QTest::qWait(5);
        }
        const int reports = played.count();
        p.stopAll(50);
        QCOMPARE(played.count(), reports); // nothing until the slides end
        QTRY_VERIFY_WITH_TIMEOUT(!p.isChannelPlaying(0) && !p.isChannelPlaying(1), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(played.count(), reports + 1, 3000); // the newest channel only
        QCOMPARE(played.last(), (QVariantList{8, 4, false}));
        QTRY_VERIFY_WITH_TIMEOUT(p.meterLevels(levels) && levels[0] == 0.0f && levels[1] == 0.0f, 3000);
    }

    // The clip inspector moves the markers while the mixing thread loops the
    // clip: the loop and end syncs are replaced from both threads.
    void realTimeMarkersMovedWhileLooping()
    {
        auto rig = makeRig(2, false);
        PlayerAudio &p = *rig->player;
        QVERIFY(p.play(clip(m_tonePath, 1, {{"startpoint", 0.5}, {"endpoint", 0.52}, {"isloop", true}, {"nbloop", 0}})));
        const int c = p.newChannel();
        QTRY_VERIFY_WITH_TIMEOUT(p.clipRecord(c)->loopCount() >= 2, 3000);
        // Loop ends only move later: a loop end moved behind the playhead is
        // never reached and the clip would run on to the end of its file.
        for (int i = 0; i < 40; ++i) {
            const double end = 0.52 + 0.001 * i;
            p.setClipMarkers(0.5, end, 0.5, end, true, i % 3 == 0 ? 0 : 1000, c);
            QTest::qWait(3);
        }
        QVERIFY(p.isChannelPlaying(c));
        // Last pass then the out point.
        p.setClipMarkers(0.5, 0.56, 0.5, 0.56, true, 1, c);
        QTRY_VERIFY_WITH_TIMEOUT(!p.isChannelPlaying(c), 3000);
        QCOMPARE(p.clipRecord(c)->loopCount(), 1);
    }

    // A marker drag moves the loop end many times a second. Each move puts
    // a new loop sync in place of the old one; the playhead must never find
    // a moment with neither and run on past the loop.
    void realTimeLoopEndDraggedKeepsTheLoop()
    {
        auto rig = makeRig(2, false);
        PlayerAudio &p = *rig->player;
        QVERIFY(p.play(clip(m_tonePath, 1, {{"startpoint", 0.5}, {"endpoint", 0.52}, {"isloop", true}, {"nbloop", 0}})));
        const int c = p.newChannel();
        QTRY_VERIFY_WITH_TIMEOUT(p.clipRecord(c)->loopCount() >= 2, 3000);
        // The end moves later by 20 ms per second of drag, always ahead of
        // the playhead; a clip that got out is far past it within 100 ms.
        double end = 0.52;
        QElapsedTimer drag;
        drag.start();
        while (drag.elapsed() < 1000) {
            end = 0.52 + 0.02 * double(drag.nsecsElapsed()) / 1e9;
            p.setClipMarkers(0.5, end, 0.5, end, true, 0, c);
            const double at = p.channelPositionSeconds(c);
            QVERIFY2(at <= end + 0.001, qPrintable(QStringLiteral("playhead at %1 s, loop end %2 s").arg(at).arg(end)));
        }
        QTest::qWait(100);
        QVERIFY(p.isChannelPlaying(c));
        const double at = p.channelPositionSeconds(c);
        QVERIFY2(at >= 0.5 && at <= end + 0.001, qPrintable(QStringLiteral("playhead at %1 s").arg(at)));
    }

    void panLaws_data()
    {
        QTest::addColumn<int>("law");
        QTest::addColumn<float>("panLeft");
        QTest::addColumn<float>("panRight");
        QTest::addColumn<float>("outLeft");
        QTest::addColumn<float>("outRight");
        // The source: 0.25 on its left channel, silence on its right one.
        const float c = std::cos(float(kPi) / 4);
        QTest::newRow("constant power centre") << 1 << 0.0f << 0.0f << 0.25f * c << 0.25f * c;
        QTest::newRow("constant power hard left") << 1 << -1.0f << -1.0f << 0.25f << 0.0f;
        QTest::newRow("constant power hard right") << 1 << 1.0f << 1.0f << 0.0f << 0.25f;
        QTest::newRow("constant power beyond hard left") << 1 << -3.0f << -3.0f << 0.25f << 0.0f;
        QTest::newRow("linear centre") << 0 << 0.0f << 0.0f << 0.125f << 0.125f;
        QTest::newRow("linear half right") << 0 << 0.5f << 0.5f << 0.0625f << 0.1875f;
    }
    void panLaws()
    {
        QFETCH(int, law);
        QFETCH(float, panLeft);
        QFETCH(float, panRight);
        QFETCH(float, outLeft);
        QFETCH(float, outRight);
        BassEngine::panLaw = law;
        auto rig = makeRig();
        PlayerAudio &p = *rig->player;
        p.setPanLeft(panLeft);
        p.setPanRight(panRight);
        QVERIFY(p.play(clip(m_dcAPath, 1)));
        const auto out = render(*rig, 2000);
        BassEngine::panLaw = 1;
        QVERIFY(std::fabs(out[2 * 1000] - outLeft) < 1e-6f);
        QVERIFY(std::fabs(out[2 * 1000 + 1] - outRight) < 1e-6f);
        if (law == 1 && panLeft == 0.0f)
            QCOMPARE(QString::number(out[2 * 1000] / 0.25f, 'f', 4), QStringLiteral("0.7071"));
    }

    // Output buttons, sends and the surround matrix route to exactly the
    // track-mix channels they name (4 channels; source 0.25 left, 0.125 right;
    // pans hard left and hard right).
    void routingReachesOnlyTheNamedOutputs_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<QList<float>>("sends");
        QTest::addColumn<QList<float>>("expected");
        const QList<float> noSends{0, 0, 0, 0};
        QTest::newRow("direct, outputs 2 and 3") << 0 << QList<int>{2, 3} << noSends << QList<float>{0, 0, 0.25f, 0.125f};
        QTest::newRow("direct, output 1 only") << 0 << QList<int>{1} << noSends << QList<float>{0, 0.125f, 0, 0};
        QTest::newRow("direct, no output") << 0 << QList<int>{} << noSends << QList<float>{0, 0, 0, 0};
        QTest::newRow("send 2 at 0.5") << 1 << QList<int>{0, 1, 2, 3} << QList<float>{0, 0, 0.5f, 0}
                                       << QList<float>{0, 0, 0.125f, 0};
        QTest::newRow("send 3 enabled but output off") << 1 << QList<int>{0, 1, 2} << QList<float>{0, 0, 0, 1}
                                                       << QList<float>{0, 0, 0, 0};
        // Surround: rows 2 (left source) and 3 (right source at 0.5); output 3 off.
        QTest::newRow("surround, output 3 off") << 2 << QList<int>{0, 1, 2} << noSends << QList<float>{0, 0, 0.25f, 0};
        QTest::newRow("surround, all on") << 2 << QList<int>{0, 1, 2, 3} << noSends << QList<float>{0, 0, 0.25f, 0.0625f};
    }
    void routingReachesOnlyTheNamedOutputs()
    {
        QFETCH(int, mode);
        QFETCH(QList<int>, buttons);
        QFETCH(QList<float>, sends);
        QFETCH(QList<float>, expected);
        auto rig = makeRig(4);
        PlayerAudio &p = *rig->player;
        p.panMode = mode;
        for (int r = 0; r < PlayerAudio::kRoutingChannels; ++r)
            p.setSortieHP(r, buttons.contains(r));
        for (int r = 0; r < sends.size(); ++r)
            p.setSend(r, sends[r]);
        if (mode == 2) {
            const float surround[4 * 2] = {0, 0, 0, 0, 1, 0, 0, 0.5f};
            p.setMatrixDirect(surround, 4, 2);
        }
        p.refreshMatrix();
        QVERIFY(p.play(clip(m_dcLRPath, 1)));
        const auto out = render(*rig, 2000);
        QCOMPARE(out.size(), size_t(2000 * 4));
        for (int o = 0; o < 4; ++o)
            QVERIFY2(std::fabs(out[size_t(1000 * 4 + o)] - expected[o]) < 1e-6f,
                     qPrintable(QStringLiteral("output %1: %2").arg(o).arg(out[size_t(1000 * 4 + o)])));
    }

    // Counts and indexes beyond the 32 routing channels are clamped.
    void oversizedRoutingIsClamped()
    {
        auto rig = makeRig(4);
        PlayerAudio &p = *rig->player;
        p.setSortieHP(-1, true);
        p.setSortieHP(32, true);
        p.setSend(99, 1.0f);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("setMatrixDirect: empty matrix ignored")));
        p.setMatrixDirect(nullptr, 4, 2);
        // A panner matrix far larger than the routing: 40 rows x 3 columns.
        std::vector<float> big(40 * 3, 0.0f);
        big[2 * 3 + 0] = 1.0f; // row 2: left source
        big[3 * 3 + 1] = 1.0f; // row 3: right source
        big[3 * 3 + 2] = 7.0f; // a third column the channel mix does not have
        big[39 * 3] = 1.0f;
        p.setSortieHP(3, true);
        p.setSortieHP(2, true);
        p.panMode = 2;
        p.setMatrixDirect(big.data(), 40, 3);
        // The patch now claims far more inputs than the track mix or the routing has.
        rig->patch.numInputs = 40;
        QVERIFY(p.play(clip(m_dcLRPath, 1)));
        auto out = render(*rig, 2000);
        QCOMPARE(out[size_t(1000 * 4 + 2)], 0.25f);
        QCOMPARE(out[size_t(1000 * 4 + 3)], 0.125f);
        // Back to Direct: the 2 x n layout again, rows beyond the track mix ignored.
        p.panMode = 0;
        p.refreshMatrix();
        out = render(*rig, 1000);
        QCOMPARE(out[size_t(500 * 4 + 0)], 0.25f);
        QCOMPARE(out[size_t(500 * 4 + 1)], 0.125f);
        QCOMPARE(out[size_t(500 * 4 + 2)], 0.25f);
        QCOMPARE(out[size_t(500 * 4 + 3)], 0.125f);
    }

    void pauseThenResumeContinuesAtTheSameSample()
    {
        auto rig = makeRig();
        PlayerAudio &p = *rig->player;
        QVERIFY(p.play(clip(m_tonePath, 1)));
        const int c = p.newChannel();
        auto before = render(*rig, 10000);
        p.pause(true);
        QVERIFY(p.isPaused());
        const double at = p.channelPositionSeconds(c);
        QCOMPARE(at, 10000.0 / kRate);
        const auto silent = render(*rig, 5000);
        for (float x : silent)
            QCOMPARE(x, 0.0f);
        QCOMPARE(p.channelPositionSeconds(c), at);
        QVERIFY(p.isChannelPlaying(c));
        p.pause(false);
        QVERIFY(!p.isPaused());
        const auto after = render(*rig, 5000);
        for (int k = 0; k < 5000; ++k) {
            const float l = toneL(10000 + k) * ramp(k);
            if (std::fabs(after[size_t(2 * k)] - l) > 1e-5f)
                QFAIL(qPrintable(QStringLiteral("frame %1 after resume: %2 instead of %3").arg(k).arg(after[size_t(2 * k)]).arg(l)));
        }
        QCOMPARE(before[2 * 9999], toneL(9999));
    }

    void stopDuringAFadeEndsCleanly_data()
    {
        QTest::addColumn<QString>("fade");
        QTest::addColumn<double>("stopTimeout");
        QTest::addColumn<int>("silentAfter"); // frames after the stop
        QTest::newRow("stop all fade, then stop at once") << "stopAll" << -1.0 << 0;
        QTest::newRow("track fade-out, then stop (0): 10 ms") << "track" << 0.0 << 480;
        QTest::newRow("out-point fade, then stop at once") << "timeout" << -1.0 << 0;
    }
    void stopDuringAFadeEndsCleanly()
    {
        QFETCH(QString, fade);
        QFETCH(double, stopTimeout);
        QFETCH(int, silentAfter);
        auto rig = makeRig();
        PlayerAudio &p = *rig->player;
        QSignalSpy played(&p, &Player::isPlayed);
        QVERIFY(p.play(clip(m_dcAPath, 9, {{"endPointMs", 100}, {"timeout", 500}})));
        const int c = p.newChannel();
        if (fade == QLatin1String("stopAll")) {
            p.stopAll(200);
            render(*rig, 2400);
        } else if (fade == QLatin1String("track")) {
            p.applyFadeOut(0.5);
            render(*rig, 1000);
        } else {
            render(*rig, 4800 + 2400); // past the out point, inside its fade
            QVERIFY(!p.isChannelPlaying(c));
        }
        p.stop(stopTimeout);
        QVERIFY(!p.isChannelPlaying(c));
        QCOMPARE(played.last(), (QVariantList{9, 4, false}));
        const auto out = render(*rig, 9600);
        for (int k = silentAfter; k < 9600; ++k)
            QCOMPARE(out[size_t(2 * k)], 0.0f);
        if (silentAfter > 0)
            QVERIFY(out[2 * 10] > 0.0f && out[2 * 10] < 0.125f);
        // Stopped, or already let go with its clip's end.
        const HSTREAM stream = p.sourceHandle(c);
        QVERIFY(stream == 0 || BASS_ChannelIsActive(stream) == DWORD(BASS_ACTIVE_STOPPED));
        // Nothing left running on the stream: more rendering reports nothing.
        const int reports = played.count();
        render(*rig, 48000);
        QVERIFY(played.count() <= reports + 1);
        QCOMPARE(played.last().at(2).toBool(), false);
    }

    void stopAllSilencesEveryChannel_data()
    {
        QTest::addColumn<double>("timeoutMs");
        QTest::newRow("at once") << -1.0;
        QTest::newRow("50 ms fade") << 50.0;
    }
    void stopAllSilencesEveryChannel()
    {
        QFETCH(double, timeoutMs);
        auto rig = makeRig();
        PlayerAudio &p = *rig->player;
        QVERIFY(p.play(clip(m_dcAPath, 1)));
        QVERIFY(p.play(clip(m_dcBPath, 2)));
        render(*rig, 2000);
        QSignalSpy played(&p, &Player::isPlayed);
        p.stopAll(timeoutMs);
        QVERIFY(!p.isPaused());
        const int fade = timeoutMs > 0 ? int(timeoutMs) * kRate / 1000 : 0;
        const auto out = render(*rig, fade + 4800);
        if (fade > 0) {
            QVERIFY(std::fabs(out[0] - 0.25f) < 1e-3f);
            QVERIFY(std::fabs(out[size_t(fade)] - 0.125f) < 1e-3f); // frame fade / 2, left: halfway down
        }
        for (int k = fade; k < fade + 4800; ++k) {
            QCOMPARE(out[size_t(2 * k)], 0.0f);
            QCOMPARE(out[size_t(2 * k + 1)], 0.0f);
        }
        QVERIFY(!p.isChannelPlaying(0) && !p.isChannelPlaying(1));
        // The clips are told stopped once each: both at once; with a fade the
        // current one when its slide ends (the track reports the other's fade).
        QSet<int> stoppedRows;
        for (const QVariantList &report : std::as_const(played)) {
            QCOMPARE(report.at(2).toBool(), false);
            QVERIFY2(!stoppedRows.contains(report.at(0).toInt()), "a clip was told stopped twice");
            stoppedRows.insert(report.at(0).toInt());
        }
        QCOMPARE(stoppedRows, (fade > 0 ? QSet<int>{2} : QSet<int>{1, 2}));
    }

    void meterLevelOfAFullScaleTone()
    {
        auto rig = makeRig();
        PlayerAudio &p = *rig->player;
        QVERIFY(p.play(clip(m_fullPath, 1)));
        render(*rig, 4800);
        float levels[2] = {0, 0};
        QVERIFY(p.meterLevels(levels));
        for (float level : levels) {
            const double db = 20.0 * std::log10(double(level));
            QVERIFY2(std::fabs(db) <= 0.1, qPrintable(QString::number(db)));
        }
        // The fader scales what the meter shows.
        p.setLevelSansFade(0.5);
        render(*rig, 4800);
        QVERIFY(p.meterLevels(levels));
        QVERIFY(std::fabs(levels[0] - 0.5f) < 0.01f);
        // With the track off the channel mix is silent and the meter shows it.
        p.setMasterOn(false);
        QVERIFY(p.meterLevels(levels));
        QCOMPARE(levels[0], 0.0f);
        const auto out = render(*rig, 1000);
        QCOMPARE(out[1000], 0.0f);
    }

    // Bad payloads are handled without harm; a clip playing on the other
    // channel (A: 0.25 on the left) keeps playing.
    void badPayloads_data()
    {
        QTest::addColumn<QVariantHash>("payload");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::addColumn<double>("loopIn");
        QTest::addColumn<double>("loopOut");
        QTest::addColumn<QString>("warning");
        const QString f = QStringLiteral("toneR");
        auto h = [&](std::initializer_list<std::pair<const char *, QVariant>> kv) {
            QVariantHash x{{QStringLiteral("filepath"), f}};
            for (const auto &p : kv)
                x.insert(QString::fromLatin1(p.first), p.second);
            return x;
        };
        QTest::newRow("missing file") << QVariantHash{{QStringLiteral("filepath"), QStringLiteral("missing")}} << false << 0.0 << 0.0 << 0.0 << 0.0 << QString();
        QTest::newRow("a folder") << QVariantHash{{QStringLiteral("filepath"), QStringLiteral("folder")}} << false << 0.0 << 0.0 << 0.0 << 0.0 << QString();
        QTest::newRow("empty path") << QVariantHash{{QStringLiteral("filepath"), QString()}} << false << 0.0 << 0.0 << 0.0 << 0.0 << QString();
        QTest::newRow("negative ms wins over seconds") << h({{"startPointMs", -5}, {"startpoint", 2.0}}) << true << 0.0 << 3.0 << 0.0 << 3.0 << QString();
        QTest::newRow("negative seconds") << h({{"startpoint", -2.0}, {"endpoint", -1.0}}) << true << 0.0 << 3.0 << 0.0 << 3.0 << QString();
        QTest::newRow("reversed points") << h({{"startpoint", 2.0}, {"endpoint", 0.5}}) << true << 2.0 << 2.001 << 2.0 << 2.001 << QString();
        QTest::newRow("in beyond the end") << h({{"startPointMs", 5000}}) << true << 2.999 << 3.0 << 2.999 << 3.0 << QString();
        QTest::newRow("out beyond the end") << h({{"endPointMs", 9000}}) << true << 0.0 << 3.0 << 0.0 << 3.0 << QString();
        QTest::newRow("out of 1 ms means the whole file") << h({{"startPointMs", 100}, {"endPointMs", 1}}) << true << 0.1 << 3.0 << 0.1 << 3.0 << QString();
        QTest::newRow("loop end before loop start") << h({{"startLoopPointMs", 1500}, {"endLoopPointMs", 1000}})
                                                     << true << 0.0 << 3.0 << 1.5 << 1.501 << QString();
        QTest::newRow("loop start before the in point") << h({{"startpoint", 1.0}, {"startlooppoint", 0.2}})
                                                         << true << 1.0 << 3.0 << 1.0 << 3.0 << QString();
        QTest::newRow("seconds round half away") << h({{"startpoint", 1.2345}, {"endpoint", 1.2344}}) << true << 1.235 << 1.236 << 1.235 << 1.236 << QString();
        QTest::newRow("non-numeric gain") << h({{"gain", QStringLiteral("loud")}}) << true << 0.0 << 3.0 << 0.0 << 3.0 << QStringLiteral("values that are not numbers ignored");
        QTest::newRow("non-numeric points") << h({{"endPointMs", QStringLiteral("end")}, {"startpoint", QStringLiteral("x")}})
                                            << true << 0.0 << 3.0 << 0.0 << 3.0 << QStringLiteral("values that are not numbers ignored");
        QTest::newRow("unknown key") << h({{"colour", QStringLiteral("red")}, {"gain", 1.0}}) << true << 0.0 << 3.0 << 0.0 << 3.0 << QString();
    }
    void badPayloads()
    {
        QFETCH(QVariantHash, payload);
        QFETCH(bool, accepted);
        QFETCH(double, in);
        QFETCH(double, out);
        QFETCH(double, loopIn);
        QFETCH(double, loopOut);
        QFETCH(QString, warning);
        const QString file = payload.value(QStringLiteral("filepath")).toString();
        if (file == QLatin1String("toneR"))
            payload.insert(QStringLiteral("filepath"), m_toneRPath);
        else if (file == QLatin1String("missing"))
            payload.insert(QStringLiteral("filepath"), path("missing.wav"));
        else if (file == QLatin1String("folder"))
            payload.insert(QStringLiteral("filepath"), m_dir.path());
        payload.insert(QStringLiteral("row"), 2);

        auto rig = makeRig();
        PlayerAudio &p = *rig->player;
        QVERIFY(p.play(clip(m_dcAPath, 1, {{"channel", 0}})));
        QCOMPARE(p.newChannel(), 0);
        render(*rig, 1000);
        QSignalSpy played(&p, &Player::isPlayed);
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[PlayerAudio\\] cannot play \"%1\" on track 7: ")
                                                                      .arg(QRegularExpression::escape(payload.value(QStringLiteral("filepath")).toString()))));
        QCOMPARE(p.play(payload), accepted);
        // A refused clip is reported as not playing.
        QCOMPARE(played.count(), 1);
        QCOMPARE(played.first().at(2).toBool(), accepted);
        QVERIFY(p.isChannelPlaying(0));
        QCOMPARE(p.isChannelPlaying(1), accepted);
        const auto mixed = render(*rig, 2000);
        QCOMPARE(mixed[2 * 1500], 0.25f); // A untouched
        if (!accepted)
            return;
        FileInfo *r = p.clipRecord(1);
        QCOMPARE(qRound(r->start() * 1000), qRound(in * 1000));
        QCOMPARE(qRound(r->end() * 1000), qRound(out * 1000));
        QCOMPARE(qRound(r->loopStart() * 1000), qRound(loopIn * 1000));
        QCOMPARE(qRound(r->loopEnd() * 1000), qRound(loopOut * 1000));
        QCOMPARE(p.clipGain(1), 1.0f);
    }

    void refusalsAreReported()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.audio.debug=true"));
        auto rig = makeRig();
        PlayerAudio &p = *rig->player;
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^\"PlayerAudio::play -> stream source nul error player code: \\d+ at track: 7\"$")));
        QVERIFY(!p.play(clip(path("missing.wav"), 1)));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\"PlayerAudio::play -> filepath vide error player code: \\d+ at track: 7\"$")));
        QVERIFY(!p.play(QVariantHash()));
        QLoggingCategory::setFilterRules(QString());
        // A 1 ms file plays from 0 to 0.001 s.
        QVERIFY(p.play(clip(m_oneMsPath, 1)));
        QCOMPARE(p.clipRecord(p.newChannel())->end(), 0.001);
    }

    void initialVolume_data()
    {
        QTest::addColumn<QVariant>("fadeInVal");
        QTest::addColumn<double>("gain");
        QTest::addColumn<float>("volume");
        QTest::newRow("no track: the gain") << QVariant() << 0.8 << 0.8f;
        QTest::newRow("track about to fade in") << QVariant(0.0) << 0.8 << 0.0f;
        QTest::newRow("track without fade-in") << QVariant(1.0) << 0.8 << 0.8f;
        QTest::newRow("manual crossfade at 0.25") << QVariant(0.25) << 0.8 << 0.2f;
        QTest::newRow("gain above 1 is clamped") << QVariant(1.0) << 1.5 << 1.0f;
    }
    void initialVolume()
    {
        QFETCH(QVariant, fadeInVal);
        QFETCH(double, gain);
        QFETCH(float, volume);
        auto rig = makeRig();
        rig->track.setProperty("fadeInVal", fadeInVal);
        PlayerAudio &p = *rig->player;
        QVERIFY(p.play(clip(m_dcAPath, 1, {{"gain", gain}})));
        const int c = p.newChannel();
        QVERIFY(std::fabs(volumeOf(p.sourceHandle(c)) - volume) < 1e-6f);
        QCOMPARE(p.clipGain(c), float(gain));
    }

    void fadesAreRelativeToTheClipGain()
    {
        auto rig = makeRig();
        PlayerAudio &p = *rig->player;
        rig->track.setProperty("fadeInVal", 0.0);
        QVERIFY(p.play(clip(m_dcAPath, 1, {{"gain", 0.8}})));
        const HSTREAM a = p.sourceHandle(0);
        p.applyFadeIn(0.5);
        QVERIFY(std::fabs(volumeOf(a) - 0.4f) < 1e-6f);
        p.applyFadeIn(1.5);
        QVERIFY(std::fabs(volumeOf(a) - 0.8f) < 1e-6f);
        p.applyFadeIn(-1.0);
        QCOMPARE(volumeOf(a), 0.0f);
        // The rendered volume follows.
        p.applyFadeIn(0.5);
        auto out = render(*rig, 1000);
        QVERIFY(std::fabs(out[2 * 500] - 0.25f * 0.4f) < 1e-6f);

        // A start level of 0.2 (fade-in value 0.25 at play).
        rig->track.setProperty("fadeInVal", 0.25);
        QVERIFY(p.play(clip(m_dcAPath, 2, {{"gain", 0.8}})));
        QCOMPARE(p.newChannel(), 1);
        p.applyFadeIn(0.5);
        QVERIFY(std::fabs(volumeOf(p.sourceHandle(1)) - 0.5f) < 1e-6f);

        // The fade-out level is relative to the clip gain.
        QVERIFY(!p.armFadeOutForRow(42));
        QCOMPARE(p.fadeOutChannel(), 0);
        QVERIFY(p.armFadeOutForRow(2));
        QCOMPARE(p.fadeOutChannel(), 1);
        p.setClipGain(0.5f, 1);
        BASS_ChannelSetAttribute(p.sourceHandle(1), BASS_ATTRIB_VOL, 0.25f);
        QCOMPARE(p.currentFadeLevel(), 0.5);
        // A new gain keeps a fade in progress in proportion.
        BASS_ChannelSetAttribute(p.sourceHandle(1), BASS_ATTRIB_VOL, 0.3f);
        p.setClipGain(1.0f, 1);
        QVERIFY(std::fabs(volumeOf(p.sourceHandle(1)) - 0.6f) < 1e-6f);
        p.setClipGain(1.000001f, 1);
        QCOMPARE(p.clipGain(1), 1.0f);

        // Both channels at once (a manual crossfade).
        p.armFadeOutForAllChannels();
        p.applyFadeOut(0.5);
        QVERIFY(std::fabs(volumeOf(p.sourceHandle(0)) - 0.4f) < 1e-6f);
        QVERIFY(std::fabs(volumeOf(p.sourceHandle(1)) - 0.5f) < 1e-6f);
        QCOMPARE(p.currentFadeLevel(), 0.5);
        QSignalSpy played(&p, &Player::isPlayed);
        QSignalSpy completed(&p, &PlayerAudio::fadeOutCompleted);
        p.applyFadeOut(0.0);
        QCOMPARE(played.count(), 2);
        QCOMPARE(completed.count(), 1);
        QVERIFY(!p.isChannelPlaying(0) && !p.isChannelPlaying(1));
        out = render(*rig, 1000);
        for (float x : out)
            QCOMPARE(x, 0.0f);
        // Nothing left to fade: completed at once.
        p.armFadeOutForAllChannels();
        p.applyFadeOut(0.7);
        QCOMPARE(completed.count(), 2);
        p.applyFadeIn(1.0); // the newest channel is not playing: stays silent
        QCOMPARE(volumeOf(p.sourceHandle(p.newChannel())), 0.0f);
    }

    // Moving the out point of a playing clip behind its position ends it now.
    void markersMovedWhilePlaying()
    {
        auto rig = makeRig();
        PlayerAudio &p = *rig->player;
        QSignalSpy played(&p, &Player::isPlayed);
        QVERIFY(p.play(clip(m_tonePath, 1)));
        const int c = p.newChannel();
        render(*rig, 24000);
        p.setClipMarkers(0.0, 0.25, 0.0, 0.25, false, 0, c);
        QVERIFY(!p.isChannelPlaying(c));
        auto out = render(*rig, 1000);
        for (float x : out)
            QCOMPARE(x, 0.0f);
        QCOMPARE(played.last(), (QVariantList{1, 4, false}));

        // Out point 0 removes the end sync: the clip plays to the end of its file.
        QVERIFY(p.play(clip(m_dcAPath, 2, {{"endPointMs", 100}})));
        const int d = p.newChannel();
        p.setEnd(0.0, d);
        out = render(*rig, 48000);
        QCOMPARE(out[2 * 47000], 0.25f);
        QVERIFY(p.isChannelPlaying(d));
        out = render(*rig, 48000 + 1000);
        QCOMPARE(out[2 * 48000], 0.0f);
        QVERIFY(!p.isChannelPlaying(d));

        // Loop on with a loop start equal to its end: no loop and no end point armed.
        QVERIFY(p.play(clip(m_dcAPath, 3, {{"endPointMs", 100}})));
        const int e = p.newChannel();
        p.setClipMarkers(0.0, 0.1, 0.05, 0.05, true, 0, e);
        render(*rig, 48000);
        QVERIFY(p.isChannelPlaying(e));
        QCOMPARE(p.clipRecord(e)->loopCount(), 0);
        p.setPositionLect(1.5, e);
        QCOMPARE(p.channelPositionSeconds(e), 1.5);
        QVERIFY(std::fabs(p.lengthSeconds() - 2.0) < 1e-9);
    }
};

ORV_TEST_MAIN(TestPlayerAudio)
#include "tst_playeraudio.moc"
