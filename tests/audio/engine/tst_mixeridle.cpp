#include "OrvTest.h"

#include "../AudioTestFiles.h"

#include "audio/engine/AudioLibrary.h"
#include "audio/engine/ChannelTable.h"
#include "audio/engine/MixerLink.h"
#include "audio/engine/MixerStream.h"

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

using namespace AudioEngine;

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 256;
constexpr DWORD kDecodeMixer = BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP;

// Sample k of both channels of a source: distinct, never zero, so that a
// lost or shifted frame shows.
short sampleAt(int k) { return short(1000 + k % 7000); }
float valueAt(int k) { return AudioTestFiles::toFloat(sampleAt(k)); }

// An echo: what came in delaySamples earlier is added at half its level.
struct Echo
{
    std::vector<float> line;
    size_t at = 0;
    std::atomic<int> calls{0};
};

void CALLBACK echoDsp(HDSP, DWORD, void *buffer, DWORD length, void *user)
{
    auto *e = static_cast<Echo *>(user);
    auto *x = static_cast<float *>(buffer);
    for (DWORD i = 0; i < length / sizeof(float); ++i) {
        const float delayed = e->line[e->at];
        e->line[e->at] = x[i];
        e->at = (e->at + 1) % e->line.size();
        x[i] += 0.5f * delayed;
    }
    e->calls.fetch_add(1);
}

std::vector<float> pull(HSTREAM h, int frames)
{
    std::vector<float> out(size_t(frames) * 2, -99.0f);
    const DWORD want = DWORD(out.size() * sizeof(float));
    if (BASS_ChannelGetData(h, out.data(), want) != want)
        out.clear();
    return out;
}

bool allZero(const std::vector<float> &v)
{
    return !v.empty() && std::all_of(v.begin(), v.end(), [](float x) { return x == 0.0f; });
}

MixerLink *linkOf(DWORD child)
{
    Channel *c = ChannelTable::instance().lookup(child);
    return c ? c->activeLink.load() : nullptr;
}

} // namespace

// A master decoding mixer takes a track mixer, as the program routes a
// track; sources join the track mixer.
class TestMixerIdle : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_short; // 1,024 frames
    QString m_long;  // 1 s
    HSTREAM m_master = 0;
    HSTREAM m_track = 0;

    HSTREAM addSource(const QString &file)
    {
        const std::u16string p = file.toStdU16String();
        const HSTREAM h = BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0,
                                                BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
        if (h && !BASS_Mixer_StreamAddChannel(m_track, h, BASS_MIXER_CHAN_NORAMPIN))
            return 0;
        return h;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_short = m_dir.filePath(QStringLiteral("short.wav"));
        m_long = m_dir.filePath(QStringLiteral("long.wav"));
        const auto fill = [](int f, int) { return sampleAt(f) / 32768.0; };
        QVERIFY(AudioTestFiles::writeShorts(m_short, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2,
                                            AudioTestFiles::makeShorts(4 * kBlock, 2, fill)));
        QVERIFY(AudioTestFiles::writeShorts(m_long, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2,
                                            AudioTestFiles::makeShorts(kRate, 2, fill)));
        QVERIFY(BASS_SetDevice(0));
    }

    void init()
    {
        m_master = BASS_Mixer_StreamCreate(kRate, 2, kDecodeMixer);
        m_track = BASS_Mixer_StreamCreate(kRate, 2, kDecodeMixer);
        QVERIFY(m_master && m_track);
        QVERIFY(BASS_Mixer_StreamAddChannel(m_master, m_track, BASS_MIXER_CHAN_NORAMPIN));
    }

    void cleanup()
    {
        BASS_StreamFree(m_master);
        BASS_StreamFree(m_track);
    }

    // With nothing to play, the track mixer sleeps: exact silence, nothing
    // added into the master, its level zero.
    void idleMixerSkipsItsWork()
    {
        MixerLink *link = linkOf(m_track);
        QVERIFY(link);
        for (int b = 0; b < 20; ++b)
            QVERIFY(allZero(pull(m_master, kBlock)));
        QCOMPARE(link->accumulations(), uint64_t(0));
        QCOMPARE(BASS_ChannelGetLevel(m_track), DWORD(0));
    }

    // A source that joins a sleeping mixer is heard from its first frame, in
    // the block it joined, at full level; once it ended the mixer sleeps again.
    void sourceJoiningSleepingMixerIsHeardAtOnce_data()
    {
        QTest::addColumn<int>("offset");
        QTest::newRow("block start") << 0;
        QTest::newRow("mid block") << 100;
    }
    void sourceJoiningSleepingMixerIsHeardAtOnce()
    {
        QFETCH(int, offset);
        MixerLink *link = linkOf(m_track);
        QVERIFY(link);
        for (int b = 0; b < 10; ++b)
            QVERIFY(allZero(pull(m_master, kBlock)));
        if (offset > 0)
            QVERIFY(allZero(pull(m_master, offset)));
        QVERIFY(addSource(m_short));
        const std::vector<float> heard = pull(m_master, 6 * kBlock);
        QCOMPARE(heard.size(), size_t(12 * kBlock));
        for (int f = 0; f < 4 * kBlock; ++f) {
            const float want = valueAt(f);
            QCOMPARE(heard[size_t(2 * f)], want);
            QCOMPARE(heard[size_t(2 * f + 1)], want);
        }
        for (size_t i = size_t(8 * kBlock); i < heard.size(); ++i)
            QCOMPARE(heard[i], 0.0f);
        const uint64_t added = link->accumulations();
        QVERIFY(added > 0);
        for (int b = 0; b < 10; ++b)
            QVERIFY(allZero(pull(m_master, kBlock)));
        QCOMPARE(link->accumulations(), added);
    }

    // An effect set on a sleeping mixer runs on its silence (an effect that
    // counts or watches blocks hears them), until it stays quiet.
    void effectSetOnSleepingMixerHearsItsBlocks()
    {
        for (int b = 0; b < 10; ++b)
            QVERIFY(allZero(pull(m_master, kBlock)));
        Echo echo;
        echo.line.assign(size_t(kBlock) * 2, 0.0f);
        QVERIFY(BASS_ChannelSetDSP(m_track, &echoDsp, &echo, 0));
        for (int b = 0; b < 4; ++b)
            QVERIFY(allZero(pull(m_master, kBlock)));
        QCOMPARE(echo.calls.load(), 4);
    }

    // An effect with a tail after a gap (an echo 0.5 s later) still sounds
    // after its source ended; the chain stops only once the output stayed
    // quiet, and the mixer then delivers exact zeros.
    void tailPlaysOutBeforeSleep()
    {
        Echo echo;
        echo.line.assign(size_t(kRate / 2) * 2, 0.0f);
        QVERIFY(BASS_ChannelSetDSP(m_track, &echoDsp, &echo, 0));
        QVERIFY(addSource(m_short));
        const std::vector<float> first = pull(m_master, kRate / 2);
        QCOMPARE(first.size(), size_t(kRate));
        QCOMPARE(first[0], valueAt(0));
        QCOMPARE(first[size_t(8 * kBlock)], 0.0f);
        // The echo of the source, half a second on.
        const std::vector<float> echoed = pull(m_master, 4 * kBlock);
        QCOMPARE(echoed[0], 0.5f * valueAt(0));
        QCOMPARE(echoed[1], 0.5f * valueAt(0));
        // The echo ends; the chain runs on while it stays quiet (a compressor
        // releases meanwhile), then stops.
        for (int b = 0; b < 41 * kRate / kBlock; ++b)
            QVERIFY(!pull(m_master, kBlock).empty());
        const int calls = echo.calls.load();
        QVERIFY(calls > 0);
        QVERIFY(allZero(pull(m_master, 20 * kBlock)));
        QCOMPARE(echo.calls.load(), calls);
        // A new source wakes the chain in its first block.
        QVERIFY(addSource(m_short));
        const std::vector<float> woke = pull(m_master, kBlock);
        QCOMPARE(woke[0], valueAt(0));
        QCOMPARE(echo.calls.load(), calls + 1);
    }

    // The ramp-in of a mixer joining another runs over its first blocks,
    // heard or asleep: a source coming later is not faded in.
    void rampInIsNotDeferredBySleep()
    {
        const HSTREAM master = BASS_Mixer_StreamCreate(kRate, 2, kDecodeMixer);
        const HSTREAM track = BASS_Mixer_StreamCreate(kRate, 2, kDecodeMixer);
        QVERIFY(master && track);
        QVERIFY(BASS_Mixer_StreamAddChannel(master, track, 0));
        for (int b = 0; b < 4; ++b)
            QVERIFY(allZero(pull(master, kBlock)));
        const std::u16string p = m_short.toStdU16String();
        const HSTREAM h = BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0,
                                                BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
        QVERIFY(h && BASS_Mixer_StreamAddChannel(track, h, BASS_MIXER_CHAN_NORAMPIN));
        const std::vector<float> heard = pull(master, kBlock);
        QCOMPARE(heard[0], valueAt(0));
        QCOMPARE(heard[2], valueAt(1));
        BASS_StreamFree(master);
        BASS_StreamFree(track);
    }

    // A paused source keeps the mixer silent; resumed, it plays on from
    // where it paused.
    void pausedSourceResumedPlaysOn()
    {
        const HSTREAM h = addSource(m_long);
        QVERIFY(h);
        std::vector<float> a = pull(m_master, kBlock);
        QCOMPARE(a[2 * (kBlock - 1)], valueAt(kBlock - 1));
        QVERIFY(BASS_Mixer_ChannelFlags(h, BASS_MIXER_CHAN_PAUSE, BASS_MIXER_CHAN_PAUSE) != DWORD(-1));
        for (int b = 0; b < 10; ++b)
            QVERIFY(allZero(pull(m_master, kBlock)));
        QVERIFY(BASS_Mixer_ChannelFlags(h, 0, BASS_MIXER_CHAN_PAUSE) != DWORD(-1));
        const std::vector<float> b = pull(m_master, kBlock);
        QCOMPARE(b[0], valueAt(kBlock));
        QVERIFY(BASS_ChannelGetLevel(m_track) != 0);
    }
};

ORV_TEST_MAIN(TestMixerIdle)
#include "tst_mixeridle.moc"
