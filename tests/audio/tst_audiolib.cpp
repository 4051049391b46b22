/*
 * Checks the BASS-style playback library sample by sample: mixing, syncs, slides, pausing, levels,
 * effects, streaming of long files, error codes and the real-time null output. Test signals are
 * computed as 16-bit samples, written to files in a temporary directory, opened as decoding float
 * streams and usually linked into a decoding mixer. Such a mixer renders only when pull() asks for
 * frames, so the tests set the pace, and callbacks can be checked against exact frame numbers. The
 * expected output is recomputed from the same sample vectors. The null device test differs: there
 * the device consumes the mixer against the clock.
 */
#include "OrvTest.h"

#include "AudioTestFiles.h"
#include "audio/engine/AudioLibrary.h"
#include "audio/engine/FileDecoder.h"

#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

using namespace AudioTestFiles;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Renders frames from a decoding channel and advances it by what was read. The result holds frames
// * chans interleaved floats; it is shorter when the channel delivers less and empty when BASS
// reports an error, so callers that depend on the length compare size() themselves.
std::vector<float> pull(HSTREAM h, int frames, int chans)
{
    // The fill value lies far outside the -1 to 1 range of the test signals, so a sample that was
    // counted as delivered but not written shows up in a comparison.
    std::vector<float> out(size_t(frames) * size_t(chans), -99.0f);
    const DWORD want = DWORD(out.size() * sizeof(float));
    const DWORD got = BASS_ChannelGetData(h, out.data(), want);
    // BASS_ChannelGetData counts in bytes and returns DWORD(-1) on failure. That value has to be
    // caught before the division, which would otherwise turn it into a huge sample count.
    if (got != want)
        out.resize(got == DWORD(-1) ? 0 : got / sizeof(float));
    return out;
}

// Shared between a test and its sync callback: the test presets silenceOnFire, the callback fills
// in the atomics. It must outlive the sync, because the callback receives a bare pointer to it.
struct SyncRecord
{
    std::atomic<int> fired{0};
    std::atomic<long long> position{-1};
    std::atomic<DWORD> data{0};
    DWORD stream = 0;
    bool silenceOnFire = false;
    bool mixingThread = false;
};

// Stores the channel's own position at the moment of the call and the sync's data value, and
// counts the call last, so that whoever sees the count also finds the other two values stored.
void CALLBACK recordSync(HSYNC, DWORD channel, DWORD data, void *user)
{
    auto *r = static_cast<SyncRecord *>(user);
    r->position.store((long long)BASS_ChannelGetPosition(channel, BASS_POS_BYTE));
    r->data.store(data);
    // Muting from inside the callback makes the moment of the call audible: the first silent frame
    // in the output shows where the sync took effect.
    if (r->silenceOnFire)
        BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, 0.0f);
    r->fired.fetch_add(1);
}

// State for loopSync: the byte position to jump to, which must be set before the sync is
// registered, and the number of calls.
struct LoopOnce
{
    QWORD jumpTo = 0;
    std::atomic<int> fired{0};
};

// Jumps back on the first call only and then removes its own sync, so playback runs past the same
// position the second time. The counter keeps counting, so a call after the removal would show as
// a value above 1.
void CALLBACK loopSync(HSYNC sync, DWORD channel, DWORD, void *user)
{
    auto *l = static_cast<LoopOnce *>(user);
    if (l->fired.fetch_add(1) == 0) {
        // BASS_POS_MIXER_RESET is combined with the byte mode so that the seek also resets what
        // the mixer holds for this source; old audio would otherwise follow the jump.
        BASS_ChannelSetPosition(channel, l->jumpTo, BASS_POS_BYTE | BASS_POS_MIXER_RESET);
        BASS_ChannelRemoveSync(channel, sync);
    }
}

// Halves the samples in place. BASS passes the length in bytes, hence the division by the sample
// size, and user points to a call counter instead of a record.
void CALLBACK halveDsp(HDSP, DWORD, void *buffer, DWORD length, void *user)
{
    auto *samples = static_cast<float *>(buffer);
    for (DWORD i = 0; i < length / sizeof(float); ++i)
        samples[i] *= 0.5f;
    static_cast<std::atomic<int> *>(user)->fetch_add(1);
}

} // namespace

// The sample vectors are filled once in initTestCase and only read afterwards, both as file
// content and as the reference for expected output. Each test opens its own streams on the shared
// files, so positions, volumes and syncs do not carry over between tests.
class TestAudioLib : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::vector<short> m_wav;  // 48 kHz stereo: 440 Hz at 0.5 left, 1 kHz at 0.25 right
    std::vector<short> m_flac; // 44.1 kHz mono: 500 Hz at 0.4
    std::vector<short> m_dc;   // 48 kHz mono: constant 0.5, 2 s
    // Any 20000 consecutive samples are all different, so a lost, repeated or misplaced frame
    // gives a wrong value instead of passing unnoticed, as it could with a constant signal.
    std::vector<short> m_ramp; // 48 kHz mono: sample k holds (k % 20000) - 10000
    QString m_wavPath, m_flacPath, m_dcPath, m_rampPath, m_longPath;
    static constexpr int kWavFrames = 48000;
    static constexpr int kFlacFrames = 44100;

    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Opens a file as a decoding stream with float output. Byte positions therefore count 4 bytes
    // per sample and channel even for 16-bit files: frame 1000 is byte 4000 in mono and byte 8000
    // in stereo. Returns 0 on failure, which callers check.
    HSTREAM open(const QString &file, DWORD extra = 0)
    {
        // The UTF-16 copy is a named local because the call takes a raw pointer into it;
        // BASS_UNICODE tells the library to read that pointer as UTF-16.
        const std::u16string p = file.toStdU16String();
        return BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0,
                                     BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT | extra);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_wav = makeShorts(kWavFrames, 2, [](int f, int c) {
            return c == 0 ? 0.5 * std::sin(2 * kPi * 440 * f / 48000.0) : 0.25 * std::sin(2 * kPi * 1000 * f / 48000.0);
        });
        m_flac = makeShorts(kFlacFrames, 1, [](int f, int) { return 0.4 * std::sin(2 * kPi * 500 * f / 44100.0); });
        m_dc = makeShorts(96000, 1, [](int, int) { return 0.5; });
        // 240000 frames are 5 s at 48 kHz. Dividing by 32768 scales the wanted integer to the
        // fractional range makeShorts works with.
        m_ramp = makeShorts(240000, 1, [](int f, int) { return ((f % 20000) - 10000) / 32768.0; });
        m_wavPath = path("tone.wav");
        m_flacPath = path("tone.flac");
        m_dcPath = path("dc.wav");
        m_rampPath = path("ramp.wav");
        m_longPath = path("long.wav");
        QVERIFY(writeShorts(m_wavPath, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, m_wav));
        QVERIFY(writeShorts(m_flacPath, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, m_flac));
        QVERIFY(writeShorts(m_dcPath, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, m_dc));
        QVERIFY(writeShorts(m_rampPath, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, m_ramp));
        // Holds the same samples as the ramp file, under a path of its own for the streaming test.
        QVERIFY(writeShorts(m_longPath, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, m_ramp));
        // Makes device 0 current for the decoding streams the tests create. The null device test
        // switches away from it and selects it again at its end.
        QVERIFY(BASS_SetDevice(0));
    }

    // Sources routed through gain matrices into a three-output decoding mixer.
    void matrixMixIsSampleAccurate_data()
    {
        QTest::addColumn<bool>("withWav");
        QTest::addColumn<bool>("withFlac");
        QTest::addColumn<double>("tolerance");
        // 16-bit WAV at the mixer rate: exact but for float rounding.
        QTest::newRow("wav 48k") << true << false << 1e-6;
        // FLAC at 44.1 kHz resampled to 48 kHz: within 1e-3 (-60 dB) after the filter start-up.
        QTest::newRow("flac 44.1k resampled") << false << true << 1e-3;
        QTest::newRow("both summed") << true << true << 1e-3;
    }
    void matrixMixIsSampleAccurate()
    {
        QFETCH(bool, withWav);
        QFETCH(bool, withFlac);
        QFETCH(double, tolerance);
        // With BASS_MIXER_NONSTOP the mixer goes on delivering silence when no source has data, so
        // a pull returns full blocks even after a source has ended.
        const HSTREAM mixer = BASS_Mixer_StreamCreate(48000, 3, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP);
        QVERIFY(mixer);
        // One row per mixer output, one column per source channel. Here output 0 is half of left,
        // output 1 a quarter of right and output 2 left plus right.
        const float wavMatrix[3 * 2] = {0.5f, 0.0f, 0.0f, 0.25f, 1.0f, 1.0f};
        // The mono source has one column: nothing on output 0, full level on output 1 and inverted
        // half level on output 2. Leaving output 0 alone lets the exact WAV check below hold in
        // the summed row too.
        const float flacMatrix[3 * 1] = {0.0f, 1.0f, -0.5f};
        HSTREAM wav = 0, flac = 0;
        // Without NORAMPIN the mixer fades a source in over its first frames, and the comparison
        // with the first samples would fail.
        const DWORD linkFlags = BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_NORAMPIN | BASS_MIXER_CHAN_BUFFER;
        if (withWav) {
            wav = open(m_wavPath);
            QVERIFY(wav);
            QVERIFY(BASS_Mixer_StreamAddChannel(mixer, wav, linkFlags));
            QVERIFY(BASS_Mixer_ChannelSetMatrix(wav, wavMatrix));
            QCOMPARE(BASS_Mixer_ChannelGetMixer(wav), mixer);
        }
        if (withFlac) {
            flac = open(m_flacPath);
            QVERIFY(flac);
            BASS_CHANNELINFO info;
            QVERIFY(BASS_ChannelGetInfo(flac, &info));
            QCOMPARE(info.freq, 44100u);
            // The length is in the stream's own frames, before resampling: 44100 mono frames of 4
            // bytes are 176400 bytes.
            QCOMPARE(BASS_ChannelGetLength(flac, BASS_POS_BYTE), QWORD(kFlacFrames) * 4);
            QVERIFY(BASS_Mixer_StreamAddChannel(mixer, flac, linkFlags));
            QVERIFY(BASS_Mixer_ChannelSetMatrix(flac, flacMatrix));
        }
        const int frames = 40000;
        std::vector<float> out;
        for (int done = 0; done < frames; done += 256) { // device-sized blocks
            const auto block = pull(mixer, 256, 3);
            QCOMPARE(block.size(), size_t(256 * 3));
            out.insert(out.end(), block.begin(), block.end());
        }
        double worst = 0;
        int worstAt = -1;
        // The first 300 frames are left out because the resampler needs some input before its
        // output settles. The loop above pulls 157 blocks, 40192 frames, which is less than either
        // source's one second, so both sources sound throughout the compared range.
        for (int f = 300; f < frames; ++f) {
            double e[3] = {0, 0, 0};
            if (withWav) {
                const double l = toFloat(m_wav[size_t(2 * f)]), r = toFloat(m_wav[size_t(2 * f + 1)]);
                e[0] += 0.5 * l;
                e[1] += 0.25 * r;
                e[2] += l + r;
            }
            if (withFlac) {
                // Resampled frames fall between the file's samples, so the reference is the sine
                // itself, evaluated at the mixer's 48 kHz, and not the m_flac values.
                const double s = 0.4 * std::sin(2 * kPi * 500 * f / 48000.0);
                e[1] += s;
                e[2] -= 0.5 * s;
            }
            for (int o = 0; o < 3; ++o) {
                const double d = std::fabs(out[size_t(f * 3 + o)] - e[o]);
                if (d > worst) {
                    worst = d;
                    worstAt = f;
                }
            }
        }
        QVERIFY2(worst <= tolerance, qPrintable(QStringLiteral("worst %1 at frame %2").arg(worst).arg(worstAt)));
        // Index 3 is output 0 of frame 1, whose left input sample is m_wav[2]. Frame 0 would prove
        // nothing, since the sine starts at zero. The position check expects whole blocks: 157 *
        // 256 = 40192 frames of 8 bytes, 321536 in all.
        if (withWav) {
            // The exact sources are exact from the very first sample.
            QCOMPARE(out[3], 0.5f * toFloat(m_wav[2]));
            QCOMPARE(BASS_ChannelGetPosition(wav, BASS_POS_BYTE), QWORD(frames + 192) / 256 * 256 * 8);
        }
        if (wav)
            QVERIFY(BASS_StreamFree(wav));
        if (flac)
            QVERIFY(BASS_StreamFree(flac));
        QVERIFY(BASS_StreamFree(mixer));
    }

    // Sources into a stereo mixer: a mono one through a pan matrix
    // that ends mid-block, and a stereo one through a full matrix, each with
    // its volume, pulled in blocks of every size around the vector widths.
    void sourcesMixIntoStereo_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<bool>("rampIn");
        QTest::addColumn<int>("format");
        for (int block : {1, 3, 4, 7, 8, 61, 64, 256, 333, 1024})
            QTest::addRow("block %d", block) << block << false << int(SF_FORMAT_PCM_16);
        QTest::newRow("block 61 ramp-in") << 61 << true << int(SF_FORMAT_PCM_16);
        QTest::newRow("block 256 ramp-in") << 256 << true << int(SF_FORMAT_PCM_16);
        // Float files: the same mix from the decoded floats.
        for (int block : {1, 7, 61, 256})
            QTest::addRow("float block %d", block) << block << false << int(SF_FORMAT_FLOAT);
    }
    void sourcesMixIntoStereo()
    {
        QFETCH(int, block);
        QFETCH(bool, rampIn);
        QFETCH(int, format);
        // 4999 is prime, so for every block size above 1 the mono source ends inside a block and
        // the mixer has to fill the rest of that block from the stereo source alone.
        constexpr int kMonoFrames = 4999;
        const auto mono = makeShorts(kMonoFrames, 1, [](int f, int) { return 0.6 * std::sin(2 * kPi * 300 * f / 48000.0); });
        const QString monoPath = path("mono4999.wav"), stereoPath = path("stereo.wav");
        // Float files hold the same samples, s / 32768.
        auto write = [format](const QString &file, int chans, const std::vector<short> &data) {
            if (format == SF_FORMAT_PCM_16)
                return writeShorts(file, SF_FORMAT_WAV | format, 48000, chans, data);
            SF_INFO info{};
            info.samplerate = 48000;
            info.channels = chans;
            info.format = SF_FORMAT_WAV | format;
            SNDFILE *sf = sf_open(file.toUtf8().constData(), SFM_WRITE, &info);
            if (!sf)
                return false;
            std::vector<float> floats(data.size());
            std::transform(data.begin(), data.end(), floats.begin(), toFloat);
            const sf_count_t frames = sf_count_t(data.size()) / chans;
            const bool ok = sf_writef_float(sf, floats.data(), frames) == frames;
            // sf_close comes first in the condition so that the file is closed even when the write
            // fell short; a failure of either step makes the result false.
            return sf_close(sf) == 0 && ok;
        };
        QVERIFY(write(monoPath, 1, mono));
        QVERIFY(write(stereoPath, 2, m_wav));
        const HSTREAM mixer = BASS_Mixer_StreamCreate(48000, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP);
        const HSTREAM m = open(monoPath), st = open(stereoPath);
        QVERIFY(mixer && m && st);
        const DWORD flags = BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_BUFFER | (rampIn ? 0 : BASS_MIXER_CHAN_NORAMPIN);
        QVERIFY(BASS_Mixer_StreamAddChannel(mixer, m, flags));
        QVERIFY(BASS_Mixer_StreamAddChannel(mixer, st, flags));
        const float monoMatrix[2] = {0.8f, -0.3f};
        const float stereoMatrix[4] = {0.7f, 0.2f, -0.1f, 0.9f};
        QVERIFY(BASS_Mixer_ChannelSetMatrix(m, monoMatrix));
        QVERIFY(BASS_Mixer_ChannelSetMatrix(st, stereoMatrix));
        QVERIFY(BASS_ChannelSetAttribute(m, BASS_ATTRIB_VOL, 0.5f));
        QVERIFY(BASS_ChannelSetAttribute(st, BASS_ATTRIB_VOL, 0.75f));
        constexpr int kFrames = 6000;
        std::vector<float> out;
        // The last block may run past kFrames, for example to 6144 frames with blocks of 1024.
        // Only the first 6000 frames are compared.
        for (int done = 0; done < kFrames; done += block) {
            const auto b = pull(mixer, block, 2);
            QCOMPARE(b.size(), size_t(block) * 2);
            out.insert(out.end(), b.begin(), b.end());
        }
        for (int f = 0; f < kFrames; ++f) {
            // The fade-in is linear over 64 frames and starts above zero: frame 0 has a gain of
            // 1/64 and frame 63 already has the full gain.
            const double ramp = rampIn && f < 64 ? (f + 1) / 64.0 : 1.0;
            const double x = f < kMonoFrames ? 0.5 * ramp * toFloat(mono[size_t(f)]) : 0.0;
            const double l = 0.75 * ramp * toFloat(m_wav[size_t(2 * f)]), r = 0.75 * ramp * toFloat(m_wav[size_t(2 * f + 1)]);
            // Volume is applied before the matrix, and each output sums its own row. A left sample
            // of 0.5 becomes 0.375 after the volume of 0.75 and adds 0.2625 to output 0 and
            // -0.0375 to output 1.
            const double e[2] = {0.8 * x + 0.7 * l + 0.2 * r, -0.3 * x - 0.1 * l + 0.9 * r};
            for (int o = 0; o < 2; ++o) {
                QVERIFY2(std::fabs(out[size_t(2 * f + o)] - e[o]) <= 1e-6,
                         qPrintable(QStringLiteral("frame %1 output %2: %3, not %4").arg(f).arg(o).arg(out[size_t(2 * f + o)]).arg(e[o])));
            }
        }
        // The sources' levels are their own peaks, before volume and matrix:
        // the mono one on both sides, the stereo one 0.5 left and 0.25 right.
        // The meters keep 16 blocks: 20 ms take blocks of 60 frames or more.
        QVERIFY(BASS_ChannelSetPosition(m, 0, BASS_POS_BYTE));
        // 20 ms at 48 kHz are 960 frames, and 960 / 16 = 60. With blocks of 61, sixteen pulls
        // deliver 976 frames and fill the whole window; a block size of 1 would leave only 16
        // frames in the meter.
        const int meterBlock = std::max(block, 61);
        for (int done = 0; done < 960; done += meterBlock)
            pull(mixer, meterBlock, 2);
        const DWORD stereoLevel = BASS_Mixer_ChannelGetLevel(st);
        // The low word is the left level and the high word the right, with 32768 as full scale:
        // 0.5 gives 16384, 0.25 gives 8192 and the mono peak of 0.6 gives 19661. The margin of 40
        // allows for a sine whose crest falls between two samples.
        QVERIFY2(std::abs(int(stereoLevel & 0xFFFF) - 16384) <= 40, qPrintable(QString::number(stereoLevel & 0xFFFF)));
        QVERIFY2(std::abs(int(stereoLevel >> 16) - 8192) <= 40, qPrintable(QString::number(stereoLevel >> 16)));
        const DWORD monoLevel = BASS_Mixer_ChannelGetLevel(m);
        QVERIFY2(std::abs(int(monoLevel & 0xFFFF) - 19661) <= 40, qPrintable(QString::number(monoLevel & 0xFFFF)));
        QCOMPARE(monoLevel >> 16, monoLevel & 0xFFFF);
        BASS_StreamFree(m);
        BASS_StreamFree(st);
        BASS_StreamFree(mixer);
    }

    void positionSyncFiresAtTheExactSample()
    {
        const HSTREAM mixer = BASS_Mixer_StreamCreate(48000, 1, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP);
        const HSTREAM s = open(m_dcPath);
        QVERIFY(mixer && s);
        QVERIFY(BASS_Mixer_StreamAddChannel(mixer, s, BASS_MIXER_CHAN_NORAMPIN));
        SyncRecord rec;
        rec.silenceOnFire = true;
        // 1.5 s are 72000 frames at 48 kHz, and a mono float frame is 4 bytes, so the sync sits at
        // byte 288000.
        const QWORD at = BASS_ChannelSeconds2Bytes(s, 1.5);
        QCOMPARE(at, QWORD(72000 * 4));
        // BASS_SYNC_MIXTIME runs the callback while the mixer is rendering, at the sync position
        // itself. This is what lets a volume change in the callback take effect from that very
        // frame; a sync delivered when the audio is heard would come too late.
        QVERIFY(BASS_ChannelSetSync(s, BASS_SYNC_POS | BASS_SYNC_MIXTIME, at, recordSync, &rec));
        std::vector<float> out;
        for (int i = 0; i < 80; ++i) { // 1000-frame blocks: the sync falls inside block 72
            const auto b = pull(mixer, 1000, 1);
            out.insert(out.end(), b.begin(), b.end());
        }
        QCOMPARE(rec.fired.load(), 1);
        QCOMPARE(rec.position.load(), 72000LL * 4);
        // The callback silenced the stream: sample 71999 still sounds, 72000 does not.
        QCOMPARE(out[71999], 0.5f);
        QCOMPARE(out[72000], 0.0f);
        BASS_StreamFree(s);
        BASS_StreamFree(mixer);
    }

    void volumeSlideReachesTargetAtSample4800()
    {
        const HSTREAM mixer = BASS_Mixer_StreamCreate(48000, 1, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP);
        const HSTREAM s = open(m_dcPath);
        QVERIFY(mixer && s);
        QVERIFY(BASS_Mixer_StreamAddChannel(mixer, s, BASS_MIXER_CHAN_NORAMPIN));
        SyncRecord rec;
        QVERIFY(BASS_ChannelSetSync(s, BASS_SYNC_SLIDE | BASS_SYNC_MIXTIME, 0, recordSync, &rec));
        // A slide of 100 ms covers 4800 frames at 48 kHz. The slide sync is registered beforehand
        // so that the end of the slide cannot be missed.
        QVERIFY(BASS_ChannelSlideAttribute(s, BASS_ATTRIB_VOL, 0.2f, 100));
        QVERIFY(BASS_ChannelIsSliding(s, BASS_ATTRIB_VOL));
        std::vector<float> out;
        for (int i = 0; i < 8; ++i) {
            const auto b = pull(mixer, 1024, 1);
            out.insert(out.end(), b.begin(), b.end());
            // After three pulls 3072 frames are rendered, fewer than 4800, so the slide must still
            // be running. It ends within the fifth pull, which covers frames 4096 to 5119.
            if (i == 2)
                QVERIFY(BASS_ChannelIsSliding(s, BASS_ATTRIB_VOL));
        }
        QCOMPARE(rec.fired.load(), 1);
        QCOMPARE(rec.data.load(), DWORD(BASS_ATTRIB_VOL));
        QCOMPARE(rec.position.load(), 4800LL * 4);
        QVERIFY(!BASS_ChannelIsSliding(s, BASS_ATTRIB_VOL));
        float v = 0;
        QVERIFY(BASS_ChannelGetAttribute(s, BASS_ATTRIB_VOL, &v));
        QCOMPARE(v, 0.2f);
        // Linear in the samples: sample k carries 1 + (0.2 - 1) * k / 4800.
        for (int k : {0, 1, 2400, 4799}) {
            // Halfway, at sample 2400, the volume is 0.6 and the constant 0.5 comes out as 0.3.
            // Sample 4799 is still just above the target, and sample 4800 is the first to carry it
            // exactly.
            const float expected = 0.5f * float(1.0 + (0.2 - 1.0) * k / 4800.0);
            QVERIFY2(std::fabs(out[size_t(k)] - expected) < 1e-6f, qPrintable(QString::number(k)));
        }
        QVERIFY(out[4799] > 0.5f * 0.2f);
        QCOMPARE(out[4800], 0.5f * 0.2f);
        QCOMPARE(out[8000], 0.5f * 0.2f);
        BASS_StreamFree(s);
        BASS_StreamFree(mixer);
    }

    void pauseAndResumeLoseNoSamples_data()
    {
        QTest::addColumn<bool>("rampIn");
        QTest::newRow("no ramp-in") << false;
        QTest::newRow("ramp-in") << true;
    }
    void pauseAndResumeLoseNoSamples()
    {
        QFETCH(bool, rampIn);
        const HSTREAM mixer = BASS_Mixer_StreamCreate(48000, 1, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP);
        const HSTREAM s = open(m_rampPath);
        QVERIFY(mixer && s);
        QVERIFY(BASS_Mixer_StreamAddChannel(mixer, s, rampIn ? 0 : BASS_MIXER_CHAN_NORAMPIN));
        std::vector<float> heard;
        auto take = [&](int frames) {
            const auto b = pull(mixer, frames, 1);
            heard.insert(heard.end(), b.begin(), b.end());
            return b;
        };
        take(1000);
        // The second argument holds the new bits and the third selects which bits change; the call
        // returns the resulting flags. The resume below passes 0 with the same mask, which clears
        // the pause bit and leaves the others as they are.
        QCOMPARE(BASS_Mixer_ChannelFlags(s, BASS_MIXER_CHAN_PAUSE, BASS_MIXER_CHAN_PAUSE) & BASS_MIXER_CHAN_PAUSE,
                 DWORD(BASS_MIXER_CHAN_PAUSE));
        QCOMPARE(BASS_ChannelIsActive(s), DWORD(BASS_ACTIVE_PAUSED));
        const auto paused = take(777);
        for (float x : paused)
            QCOMPARE(x, 0.0f);
        // The source must stand still while the mixer goes on: after 777 silent frames it is still
        // at frame 1000, byte 4000.
        QCOMPARE(BASS_ChannelGetPosition(s, BASS_POS_BYTE), QWORD(1000 * 4));
        QCOMPARE(BASS_Mixer_ChannelFlags(s, 0, BASS_MIXER_CHAN_PAUSE) & BASS_MIXER_CHAN_PAUSE, DWORD(0));
        take(3000);
        // Without the paused stretch the stream continues exactly where it stopped.
        std::vector<float> played(heard.begin(), heard.begin() + 1000);
        // Cuts the 777 paused frames out of the recording, so that index k of played matches
        // sample k of the source over the 4000 frames really played.
        played.insert(played.end(), heard.begin() + 1777, heard.end());
        const int rampLen = 64;
        for (int k = 0; k < 4000; ++k) {
            float expected = toFloat(m_ramp[size_t(k)]);
            if (rampIn && k < rampLen)
                expected *= float(k + 1) / rampLen;
            else if (rampIn && k >= 1000 && k < 1000 + rampLen)
                expected *= float(k - 1000 + 1) / rampLen;
            QVERIFY2(std::fabs(played[size_t(k)] - expected) < 1e-6f, qPrintable(QString::number(k)));
        }
        BASS_StreamFree(s);
        BASS_StreamFree(mixer);
    }

    // A 16-bit stereo source through its matrix into mixers of two to eight
    // outputs, left and right on two outputs (neighbours, swapped, apart or
    // the same), pulled in blocks of several sizes; the volume, then the
    // gains change at a block boundary. Every sample is the product the matrix gives, to
    // the bit, from the block after the change on; the mixer's level holds
    // the peaks of its even and its odd outputs.
    void stereoSourceIntoOutputs_data()
    {
        QTest::addColumn<int>("outputs");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("block");
        const struct { const char *name; int outputs, left, right; } routes[] = {
            {"2 outputs", 2, 0, 1},           {"2 outputs swapped", 2, 1, 0}, {"3 outputs 1 and 2", 3, 1, 2},
            {"4 outputs 2 and 3", 4, 2, 3},   {"8 outputs 0 and 1", 8, 0, 1}, {"8 outputs 6 and 7", 8, 6, 7},
            {"8 outputs 3 and 2", 8, 3, 2},   {"8 outputs 7 and 0", 8, 7, 0}, {"8 outputs both on 5", 8, 5, 5}};
        for (const auto &r : routes)
            for (int block : {1, 7, 64, 333})
                QTest::addRow("%s, blocks of %d", r.name, block) << r.outputs << r.left << r.right << block;
    }
    void stereoSourceIntoOutputs()
    {
        QFETCH(int, outputs);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, block);
        const HSTREAM mixer = BASS_Mixer_StreamCreate(48000, outputs, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP);
        const HSTREAM s = open(m_wavPath);
        QVERIFY(mixer && s);
        QVERIFY(BASS_Mixer_StreamAddChannel(mixer, s, BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_BUFFER | BASS_MIXER_CHAN_NORAMPIN));
        struct Setting { float volume, gainL, gainR; };
        // The volume changes first, then the gains.
        const Setting settings[3] = {{0.5f, 0.8f, 0.6f}, {0.25f, 0.8f, 0.6f}, {0.25f, 0.3f, -0.9f}};
        // Builds a matrix of outputs rows by two columns that is zero except for two gains: column
        // 0 in the row of left, column 1 in the row of right. When both sides go to output 5,
        // entries 10 and 11 lie in the same row and the two channels are added.
        auto setMatrix = [&](const Setting &st) {
            std::vector<float> m(size_t(outputs) * 2, 0.0f);
            m[size_t(left * 2)] = st.gainL;
            m[size_t(right * 2 + 1)] = st.gainR;
            return BASS_Mixer_ChannelSetMatrix(s, m.data());
        };
        QVERIFY(setMatrix(settings[0]) && BASS_ChannelSetAttribute(s, BASS_ATTRIB_VOL, settings[0].volume));
        constexpr int kFrames = 4000;
        // Both change points are rounded up to a multiple of the block size, because the loop
        // below compares for equality with its block start. With blocks of 64, frame 1333 becomes
        // 1344 and 2666 becomes 2688; with blocks of 333 they become 1665 and 2997.
        const int volumeAt = (kFrames / 3 + block - 1) / block * block;
        const int gainsAt = (2 * kFrames / 3 + block - 1) / block * block;
        std::vector<float> out;
        for (int done = 0; done < kFrames; done += block) {
            if (done == volumeAt)
                QVERIFY(BASS_ChannelSetAttribute(s, BASS_ATTRIB_VOL, settings[1].volume));
            if (done == gainsAt)
                QVERIFY(setMatrix(settings[2]));
            const auto b = pull(mixer, block, outputs);
            QCOMPARE(b.size(), size_t(block) * size_t(outputs));
            out.insert(out.end(), b.begin(), b.end());
        }
        // The reference for a bit-exact comparison, so the order of the float operations matters:
        // gain times volume first, then the sample, and left added before right. Regrouping these
        // terms can change the last bit and make the test fail.
        auto expected = [&](int f, int o) {
            const Setting &st = settings[f < volumeAt ? 0 : f < gainsAt ? 1 : 2];
            const float xl = toFloat(m_wav[size_t(2 * f)]), xr = toFloat(m_wav[size_t(2 * f + 1)]);
            float e = 0.0f;
            if (o == left)
                e += st.gainL * st.volume * xl;
            if (o == right)
                e += st.gainR * st.volume * xr;
            return e;
        };
        for (int f = 0; f < kFrames; ++f) {
            for (int o = 0; o < outputs; ++o) {
                const float got = out[size_t(f) * size_t(outputs) + size_t(o)];
                QVERIFY2(got == expected(f, o), qPrintable(QStringLiteral("frame %1 output %2: %3, not %4")
                                                               .arg(f).arg(o).arg(got).arg(expected(f, o))));
            }
        }
        // One block of 1024 frames: the newest level entry covers the 20 ms.
        const int pulled = int(out.size()) / outputs;
        const auto last = pull(mixer, 1024, outputs);
        QCOMPARE(last.size(), size_t(1024) * size_t(outputs));
        float peak[2] = {0.0f, 0.0f};
        for (int f = 0; f < 1024; ++f) {
            for (int o = 0; o < outputs; ++o) {
                QCOMPARE(last[size_t(f) * size_t(outputs) + size_t(o)], expected(pulled + f, o));
                // Even outputs feed the first peak and odd outputs the second, matching the two
                // words of the mixer's level. With both channels on output 5, only the odd peak is
                // above zero.
                peak[o % 2] = std::max(peak[o % 2], std::fabs(expected(pulled + f, o)));
            }
        }
        // Clamps to full scale and rounds to the nearest step: 0.25 gives 8192 and 1.0 gives
        // 32768, which still fits in 16 bits.
        auto word = [](float v) { return DWORD(std::min(1.0f, v) * 32768.0f + 0.5f); };
        QCOMPARE(BASS_ChannelGetLevel(mixer), word(peak[0]) | (word(peak[1]) << 16));
        BASS_StreamFree(s);
        BASS_StreamFree(mixer);
    }

    void levelsReadBackThePeak()
    {
        const HSTREAM mixer = BASS_Mixer_StreamCreate(48000, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP);
        const HSTREAM s = open(m_wavPath);
        QVERIFY(mixer && s);
        QVERIFY(BASS_Mixer_StreamAddChannel(mixer, s, BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_BUFFER));
        // Nothing has been rendered yet, so the mixer has to report zero and not an error value.
        QCOMPARE(BASS_ChannelGetLevel(mixer), DWORD(0));
        QVERIFY(BASS_ChannelSetAttribute(s, BASS_ATTRIB_VOL, 0.5f));
        pull(mixer, 4096, 2);
        const DWORD source = BASS_Mixer_ChannelGetLevel(s);
        QVERIFY(source != DWORD(-1));
        // A source's level is read before its volume: 0.5 and 0.25 peaks.
        QVERIFY2(std::abs(int(source & 0xFFFF) - 16384) <= 40, qPrintable(QString::number(source & 0xFFFF)));
        QVERIFY2(std::abs(int(source >> 16) - 8192) <= 40, qPrintable(QString::number(source >> 16)));
        // The mixer's output carries the volume.
        const DWORD mix = BASS_ChannelGetLevel(mixer);
        // At volume 0.5 the peaks of 0.5 and 0.25 leave the mixer as 0.25 and 0.125, which are
        // 8192 and 4096.
        QVERIFY2(std::abs(int(mix & 0xFFFF) - 8192) <= 40, qPrintable(QString::number(mix & 0xFFFF)));
        QVERIFY2(std::abs(int(mix >> 16) - 4096) <= 40, qPrintable(QString::number(mix >> 16)));
        BASS_StreamFree(s);
        QCOMPARE(BASS_Mixer_ChannelGetLevel(s), DWORD(-1));
        QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
        BASS_StreamFree(mixer);
    }

    void biquadAndDspChangeTheOutput()
    {
        // 100 Hz plus 8 kHz, each at 0.3, through a 1 kHz low-pass.
        const auto twoTones = makeShorts(48000, 1, [](int f, int) {
            return 0.3 * std::sin(2 * kPi * 100 * f / 48000.0) + 0.3 * std::sin(2 * kPi * 8000 * f / 48000.0);
        });
        const QString file = path("twotones.wav");
        QVERIFY(writeShorts(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, twoTones));
        const HSTREAM high = open(file);
        QVERIFY(high);
        const HFX fx = BASS_ChannelSetFX(high, BASS_FX_BFX_BQF, 0);
        QVERIFY(fx);
        BASS_BFX_BQF p{BASS_BFX_BQF_LOWPASS, 1000.0f, 0.0f, 0.0f, 0.707f, 0.0f, BASS_BFX_CHANALL};
        QVERIFY(BASS_FXSetParameters(fx, &p));
        // The refused call must leave the low-pass working: the amplitude checks below run on
        // audio filtered after it.
        p.lFilter = 3; // not a filter type
        QVERIFY(!BASS_FXSetParameters(fx, &p));
        QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
        auto filtered = pull(high, 24000, 1);
        QCOMPARE(filtered.size(), size_t(24000));
        // Goertzel-free check: correlate with each tone.
        auto amplitude = [](const std::vector<float> &v, double hz, int from) {
            double re = 0, im = 0;
            for (size_t k = size_t(from); k < v.size(); ++k) {
                re += v[k] * std::cos(2 * kPi * hz * double(k) / 48000.0);
                im += v[k] * std::sin(2 * kPi * hz * double(k) / 48000.0);
            }
            return 2.0 * std::hypot(re, im) / double(v.size() - size_t(from));
        };
        QVERIFY(amplitude(filtered, 100, 4800) > 0.28);
        // A second-order low-pass falls by about 12 dB per octave. 8 kHz is three octaves above 1
        // kHz, which leaves roughly 1/64 of the tone, below the 2 % allowed here.
        QVERIFY2(amplitude(filtered, 8000, 4800) < 0.3 * 0.02, qPrintable(QString::number(amplitude(filtered, 8000, 4800))));
        // A high-pass on the same stream now removes the low tone instead.
        p = {BASS_BFX_BQF_HIGHPASS, 2000.0f, 0.0f, 0.0f, 0.707f, 0.0f, BASS_BFX_CHANALL};
        QVERIFY(BASS_FXSetParameters(fx, &p));
        filtered = pull(high, 24000, 1);
        // 100 Hz is a twentieth of the 2 kHz cutoff, so the second-order high-pass leaves about
        // 1/400 of the tone, well under the 1 % limit.
        QVERIFY(amplitude(filtered, 100, 4800) < 0.3 * 0.01);
        QVERIFY(BASS_ChannelRemoveFX(high, fx));
        // Removing the effect ends its handle, so setting parameters through it now has to fail.
        QVERIFY(!BASS_FXSetParameters(fx, &p));
        QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);

        // A DSP callback works in place on float samples.
        const HSTREAM s = open(m_dcPath);
        std::atomic<int> calls{0};
        const HDSP dsp = BASS_ChannelSetDSP(s, halveDsp, &calls, 0);
        QVERIFY(dsp);
        auto halved = pull(s, 1000, 1);
        QCOMPARE(halved[0], 0.25f);
        QCOMPARE(halved[999], 0.25f);
        QVERIFY(calls.load() >= 1);
        QVERIFY(BASS_ChannelRemoveDSP(s, dsp));
        QVERIFY(!BASS_ChannelRemoveDSP(s, dsp));
        // The counter is read after the removal and must not move during the next pull, which also
        // has to return the untouched 0.5.
        const int before = calls.load();
        halved = pull(s, 1000, 1);
        QCOMPARE(halved[0], 0.5f);
        QCOMPARE(calls.load(), before);
        BASS_StreamFree(s);
        BASS_StreamFree(high);
    }

    // A mixer reports its mixing time as a percentage of the audio's
    // duration, its sources and effects included: a track with an equaliser
    // inside a device mixer, the device at least as much as the track.
    void mixerCpuMeterReports()
    {
        const DWORD flags = BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP;
        const HSTREAM device = BASS_Mixer_StreamCreate(48000, 2, flags);
        const HSTREAM track = BASS_Mixer_StreamCreate(48000, 2, flags);
        const HSTREAM source = open(m_wavPath);
        QVERIFY(device && track && source);
        float trackCpu = -1, deviceCpu = -1;
        QVERIFY(BASS_ChannelGetAttribute(track, BASS_ATTRIB_CPU, &trackCpu));
        QCOMPARE(trackCpu, 0.0f); // nothing mixed yet
        for (int b = 0; b < 8; ++b) {
            const HFX fx = BASS_ChannelSetFX(track, BASS_FX_BFX_BQF, b);
            // The eight bands double in frequency from 50 Hz to 6400 Hz, each with 3 dB of gain.
            // They give the track measurable work, and the band number also serves as the effect's
            // priority.
            const BASS_BFX_BQF p{BASS_BFX_BQF_PEAKINGEQ, float(50 << b), 3.0f, 0.0f, 0.707f, 0.0f, BASS_BFX_CHANALL};
            QVERIFY(fx && BASS_FXSetParameters(fx, &p));
        }
        QVERIFY(BASS_Mixer_StreamAddChannel(track, source, 0));
        // The track mixer is itself a source of the device mixer, so pulling the device renders
        // the track within it. The device's time therefore contains the track's, which the
        // comparison below relies on.
        QVERIFY(BASS_Mixer_StreamAddChannel(device, track, 0));
        for (int i = 0; i < 150; ++i)
            QCOMPARE(pull(device, 256, 2).size(), size_t(512));
        QVERIFY(BASS_ChannelGetAttribute(track, BASS_ATTRIB_CPU, &trackCpu));
        QVERIFY(BASS_ChannelGetAttribute(device, BASS_ATTRIB_CPU, &deviceCpu));
        QVERIFY2(trackCpu > 0.0f && deviceCpu >= trackCpu,
                 qPrintable(QStringLiteral("track %1 %, device %2 %").arg(trackCpu).arg(deviceCpu)));
        // A percentage, not a count of some other unit.
        QVERIFY2(deviceCpu < 10000.0f, qPrintable(QString::number(deviceCpu)));
        BASS_StreamFree(device);
        BASS_StreamFree(track);
        BASS_StreamFree(source);
    }

    // Files above the predecode limit stream through the decoder thread's ring.
    void longFileStreamsAndJumpsBack()
    {
        const double oldLimit = AudioEngine::FileDecoder::predecodeLimitSeconds();
        // The limit is lowered only while the file is opened, so that the 5 s file counts as long.
        // It is put back before the first check, because a failing QVERIFY leaves the function at
        // once and would keep the low limit for later tests.
        AudioEngine::FileDecoder::setPredecodeLimitSeconds(1.0);
        const HSTREAM mixer = BASS_Mixer_StreamCreate(48000, 1, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP);
        const HSTREAM s = open(m_longPath);
        AudioEngine::FileDecoder::setPredecodeLimitSeconds(oldLimit);
        QVERIFY(mixer && s);
        QCOMPARE(BASS_ChannelGetLength(s, BASS_POS_BYTE), QWORD(240000 * 4));
        QVERIFY(BASS_Mixer_StreamAddChannel(mixer, s, BASS_MIXER_CHAN_NORAMPIN));
        // At 3 s jump back to 1 s, once.
        LoopOnce loop;
        // The target is set before the sync is registered, since the callback reads it. One second
        // is byte 192000, and the sync at three seconds is byte 576000.
        loop.jumpTo = BASS_ChannelSeconds2Bytes(s, 1.0);
        QVERIFY(BASS_ChannelSetSync(s, BASS_SYNC_POS | BASS_SYNC_MIXTIME, BASS_ChannelSeconds2Bytes(s, 3.0), loopSync, &loop));
        SyncRecord end;
        QVERIFY(BASS_ChannelSetSync(s, BASS_SYNC_END | BASS_SYNC_MIXTIME, 0, recordSync, &end));
        std::vector<float> out;
        // 340 pulls give 340000 frames: 144000 up to the jump, 192000 from one second to the end,
        // and 4000 of silence in which the end sync has fired and the stream has stopped.
        for (int i = 0; i < 340; ++i) {
            const auto b = pull(mixer, 1000, 1);
            out.insert(out.end(), b.begin(), b.end());
        }
        QCOMPARE(loop.fired.load(), 1);
        QCOMPARE(end.fired.load(), 1);
        // 0..3 s, then 1..5 s, then silence.
        for (int k = 0; k < 144000 + 192000; ++k) {
            // Maps an output frame to the source frame expected there. Output 143999 is source
            // 143999, output 144000 is source 48000, and output 335999 is the file's last frame,
            // 239999.
            const int src = k < 144000 ? k : k - 144000 + 48000;
            if (out[size_t(k)] != toFloat(m_ramp[size_t(src)]))
                QFAIL(qPrintable(QStringLiteral("frame %1: %2 instead of %3").arg(k).arg(out[size_t(k)]).arg(toFloat(m_ramp[size_t(src)]))));
        }
        QCOMPARE(out[336001], 0.0f);
        QCOMPARE(BASS_ChannelIsActive(s), DWORD(BASS_ACTIVE_STOPPED));
        BASS_StreamFree(s);
        BASS_StreamFree(mixer);
    }

    void freedAndUnknownHandlesGiveErrors()
    {
        const HSTREAM s = open(m_dcPath);
        QVERIFY(s);
        QVERIFY(BASS_StreamFree(s));
        // A second free must fail with a handle error and not be accepted silently.
        QVERIFY(!BASS_StreamFree(s));
        QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
        // The handle just freed is tried together with zero and two made-up values. The functions
        // signal failure differently: FALSE or 0 for most, DWORD(-1) for state and data, QWORD(-1)
        // for the length.
        for (DWORD h : {DWORD(s), DWORD(0), DWORD(12345678), DWORD(0xFFFFFFFF)}) {
            BASS_CHANNELINFO info;
            QVERIFY(!BASS_ChannelGetInfo(h, &info));
            QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
            QCOMPARE(BASS_ChannelIsActive(h), DWORD(-1));
            QVERIFY(!BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, 1.0f));
            QCOMPARE(BASS_ChannelGetLength(h, BASS_POS_BYTE), QWORD(-1));
            QVERIFY(!BASS_Mixer_ChannelRemove(h));
            QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
            float buf[16];
            QCOMPARE(BASS_ChannelGetData(h, buf, sizeof buf), DWORD(-1));
            // Passing a null user pointer works only because the sync must be refused; recordSync
            // would write through it if it were ever called.
            QVERIFY(!BASS_ChannelSetSync(h, BASS_SYNC_END, 0, recordSync, nullptr));
            QVERIFY(!BASS_ChannelSetFX(h, BASS_FX_BFX_BQF, 0));
        }
        // A stream that is in no mixer: removing it is refused with the same code.
        const HSTREAM t = open(m_dcPath);
        QVERIFY(!BASS_Mixer_ChannelRemove(t));
        QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
        QCOMPARE(BASS_Mixer_ChannelGetMixer(t), HSTREAM(0));
        // A decoding channel has no output to play on, so the error is about decoding and not
        // about the handle, which is still valid here.
        QVERIFY(!BASS_ChannelPlay(t, FALSE));
        QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_DECODE);
        QVERIFY(BASS_StreamFree(t));
    }

    // The null output consumes the device mixer at real-time pace without hardware.
    void nullDeviceRunsInRealTime()
    {
        int device = 0;
        BASS_DEVICEINFO info;
        // The enumeration ends when BASS_GetDeviceInfo fails, which leaves the highest index in
        // device. The test expects the null output to be this last entry.
        for (DWORD d = 1; BASS_GetDeviceInfo(d, &info); ++d)
            device = int(d);
        QVERIFY(device >= 1);
        QVERIFY(BASS_GetDeviceInfo(DWORD(device), &info));
        QCOMPARE(QString::fromUtf8(info.name), QStringLiteral("No sound (null output)"));
        QVERIFY(info.flags & BASS_DEVICE_ENABLED);
        QVERIFY(BASS_Init(device, 48000, BASS_DEVICE_FREQ, nullptr, nullptr));
        QVERIFY(!BASS_Init(device, 48000, 0, nullptr, nullptr));
        QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
        // The streams created below belong to the current device, so it is selected explicitly
        // before the mixer is made.
        QVERIFY(BASS_SetDevice(DWORD(device)));
        QCOMPARE(BASS_GetDevice(), DWORD(device));
        BASS_INFO bi;
        QVERIFY(BASS_GetInfo(&bi));
        QCOMPARE(bi.speakers, 8u);
        // No BASS_STREAM_DECODE here: this mixer plays on the device, which pulls from it by
        // itself once BASS_ChannelPlay has started it.
        const HSTREAM mixer = BASS_Mixer_StreamCreate(48000, 8, BASS_MIXER_NONSTOP | BASS_SAMPLE_FLOAT);
        QVERIFY(mixer);
        QCOMPARE(BASS_ChannelIsActive(mixer), DWORD(BASS_ACTIVE_STOPPED));
        QVERIFY(BASS_ChannelPlay(mixer, FALSE));
        QCOMPARE(BASS_ChannelIsActive(mixer), DWORD(BASS_ACTIVE_PLAYING));
        const HSTREAM s = open(m_dcPath);
        QVERIFY(s);
        QVERIFY(BASS_Mixer_StreamAddChannel(mixer, s, BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_DOWNMIX));
        // Waits until the device has really begun to consume the source, so that the start-up
        // delay does not count in the pace measured next.
        QTRY_VERIFY_WITH_TIMEOUT(BASS_ChannelGetPosition(s, BASS_POS_BYTE) > 0, 2000);
        QElapsedTimer t;
        t.start();
        const QWORD p0 = BASS_ChannelGetPosition(s, BASS_POS_BYTE);
        QThread::msleep(300);
        const double seconds = BASS_ChannelBytes2Seconds(s, BASS_ChannelGetPosition(s, BASS_POS_BYTE) - p0);
        const double wall = t.elapsed() / 1000.0;
        // Consumed at the clock's pace, not as fast as possible (generous bounds).
        QVERIFY2(seconds > wall * 0.5 && seconds < wall * 1.5 + 0.05, qPrintable(QString::number(seconds)));
        // The constant 0.5 reads as about 16384, so the left word has to be above 16000 while the
        // source plays.
        QVERIFY((BASS_ChannelGetLevel(mixer) & 0xFFFF) > 16000);
        QVERIFY(BASS_ChannelPause(mixer));
        QCOMPARE(BASS_ChannelIsActive(mixer), DWORD(BASS_ACTIVE_PAUSED));
        // Playing again before BASS_Free means the device is freed while its mixer is running, not
        // while it is paused.
        QVERIFY(BASS_ChannelPlay(mixer, FALSE));
        QVERIFY(BASS_Free());
        // Freeing the device freed its channels.
        QCOMPARE(BASS_ChannelIsActive(mixer), DWORD(-1));
        // A freed device can no longer be selected, so device 0 is chosen again as initTestCase
        // left it.
        QVERIFY(!BASS_SetDevice(DWORD(device)));
        QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_INIT);
        QVERIFY(BASS_SetDevice(0));
    }
};

ORV_TEST_MAIN(TestAudioLib)
#include "tst_audiolib.moc"
