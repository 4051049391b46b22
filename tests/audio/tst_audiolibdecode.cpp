#include "OrvTest.h"

#include "AudioTestFiles.h"
#include "audio/engine/AudioLibrary.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sndfile.h>

#include <cstdio>
#include <vector>

using namespace AudioTestFiles;

namespace {

// Resident memory of the process in KB.
long residentKb()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

// The whole file as libsndfile gives it in floats.
std::vector<float> referenceFloats(const QString &path, int *chans)
{
    SF_INFO info{};
    SNDFILE *sf = sf_open(path.toUtf8().constData(), SFM_READ, &info);
    if (!sf)
        return {};
    *chans = info.channels;
    std::vector<float> all, buf(size_t(4096) * size_t(info.channels));
    for (sf_count_t n; (n = sf_readf_float(sf, buf.data(), 4096)) > 0;)
        all.insert(all.end(), buf.begin(), buf.begin() + n * info.channels);
    sf_close(sf);
    return all;
}

HSTREAM openDecode(const QString &path, DWORD extra)
{
    const std::u16string p = path.toStdU16String();
    return BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0, BASS_UNICODE | BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | extra);
}

} // namespace

// Decoded samples: the same whatever the format keeps in memory, whichever
// way the stream reads them.
class TestAudioLibDecode : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_sox;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(BASS_SetDevice(0));
        m_sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    }

    // A streamed file takes its read-ahead ring and the start it plays
    // first; the caches for later jumps take memory only once filled.
    void streamedFileTakesOnlyTheBuffersItFills()
    {
#if defined(__SANITIZE_ADDRESS__)
        // Resident memory is the sanitizer's own there (shadow, redzones,
        // quarantine): the weights are measured in the normal build only.
        QSKIP("memory weights are not measured under AddressSanitizer");
#endif
        const QString path = m_dir.filePath(QStringLiteral("minute.wav"));
        QVERIFY(writeShorts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                            makeShorts(48000 * 60, 2, [](int f, int) { return 0.2 * std::sin(f * 0.02); })));
        constexpr int kStreams = 8;
        // Per stream: a 2 s ring and a 0.5 s start of stereo floats, 960 KB,
        // and up to 512 KB of file handle and bookkeeping; the two unfilled
        // 0.5 s caches would add 384 KB.
        constexpr long kFilledKb = 960 + 512;
        const long before = residentKb();
        std::vector<HSTREAM> streams;
        for (int i = 0; i < kStreams; ++i) {
            streams.push_back(openDecode(path, 0));
            QVERIFY(streams.back());
        }
        // The decoder thread fills the rings meanwhile. (First of the
        // cases: memory freed by later ones would be taken again unseen.)
        QTest::qWait(300);
        const long grown = residentKb() - before;
        for (HSTREAM h : streams)
            BASS_StreamFree(h);
        QVERIFY2(grown < kStreams * kFilledKb,
                 qPrintable(QStringLiteral("%1 streams took %2 KB").arg(kStreams).arg(grown)));
    }

    // Files made by sox; every block size and an in point, decoded whole
    // (prescan) and streamed, against libsndfile's own floats.
    void samplesMatchTheFileAcrossBlocks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("format");
        // Whether a jump in a streamed file lands on the exact frame: the
        // decoding library's Vorbis seek after a read lands elsewhere.
        QTest::addColumn<bool>("streamedJumpExact");
        QTest::newRow("16-bit stereo wav") << "s16.wav" << QStringList{"-b", "16", "-c", "2"} << true;
        QTest::newRow("16-bit three-channel wav") << "s16c3.wav" << QStringList{"-b", "16", "-c", "3"} << true;
        QTest::newRow("16-bit mono aiff") << "m16.aiff" << QStringList{"-b", "16", "-c", "1"} << true;
        QTest::newRow("24-bit stereo wav") << "s24.wav" << QStringList{"-b", "24", "-c", "2"} << true;
        QTest::newRow("float stereo wav") << "f32.wav" << QStringList{"-e", "floating-point", "-b", "32", "-c", "2"}
                                          << true;
        QTest::newRow("16-bit flac") << "s16.flac" << QStringList{"-b", "16", "-c", "2"} << true;
        QTest::newRow("ogg vorbis") << "v.ogg" << QStringList{"-c", "2"} << false;
    }
    void samplesMatchTheFileAcrossBlocks()
    {
        if (m_sox.isEmpty())
            QSKIP("sox is not installed");
        QFETCH(QString, name);
        QFETCH(QStringList, format);
        QFETCH(bool, streamedJumpExact);
        const QString path = m_dir.filePath(name);
        // 2.3 s of a sweep under noise at an odd rate: no block size divides it.
        QProcess p;
        p.start(m_sox, QStringList{"-n", "-r", "44100"} + format
                           + QStringList{path, "synth", "2.3", "sine", "50-9000", "whitenoise", "gain", "-6"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        int chans = 0;
        const std::vector<float> ref = referenceFloats(path, &chans);
        QVERIFY(!ref.empty());
        const qint64 frames = qint64(ref.size()) / chans;

        for (const DWORD flags : {DWORD(BASS_STREAM_PRESCAN), DWORD(0)}) {
            for (const int block : {37, 256, 1024, 5000}) {
                for (const qint64 in : {qint64(0), qint64(44100 + 11)}) {
                    if (in > 0 && flags == 0 && !streamedJumpExact)
                        continue;
                    const HSTREAM h = openDecode(path, flags);
                    QVERIFY(h);
                    QCOMPARE(qint64(BASS_ChannelGetLength(h, BASS_POS_BYTE)), frames * chans * 4);
                    if (in > 0)
                        QVERIFY(BASS_ChannelSetPosition(h, QWORD(in * chans * 4), BASS_POS_BYTE));
                    std::vector<float> got;
                    std::vector<float> buf(size_t(block) * size_t(chans));
                    for (;;) {
                        const DWORD n = BASS_ChannelGetData(h, buf.data(), DWORD(buf.size() * 4));
                        if (n == DWORD(-1) || n == 0)
                            break;
                        got.insert(got.end(), buf.begin(), buf.begin() + n / 4);
                    }
                    BASS_StreamFree(h);
                    const std::vector<float> want(ref.begin() + in * chans, ref.end());
                    QVERIFY2(got.size() == want.size(),
                             qPrintable(QStringLiteral("%1 samples instead of %2 (prescan %3, block %4, in %5)")
                                            .arg(got.size()).arg(want.size()).arg(flags != 0).arg(block).arg(in)));
                    for (size_t i = 0; i < want.size(); ++i) {
                        if (got[i] != want[i])
                            QFAIL(qPrintable(QStringLiteral("sample %1 is %2 instead of %3 (prescan %4, block %5, in %6)")
                                                 .arg(i).arg(got[i]).arg(want[i]).arg(flags != 0).arg(block).arg(in)));
                    }
                }
            }
        }
    }

    // A 16-bit file decoded whole weighs in memory what its samples weigh,
    // not twice as much, and still plays the same through a mixer.
    void sixteenBitFileDecodedWholeKeepsItsWeight()
    {
#if defined(__SANITIZE_ADDRESS__)
        // Resident memory is the sanitizer's own there (shadow, redzones,
        // quarantine): the weights are measured in the normal build only.
        QSKIP("memory weights are not measured under AddressSanitizer");
#endif
        const QString path = m_dir.filePath(QStringLiteral("twenty.wav"));
        // 20 s of stereo at 48 kHz: 3.7 MB of 16-bit samples, 7.3 MB as floats.
        const std::vector<short> data =
            makeShorts(48000 * 20, 2, [](int f, int c) { return 0.3 * std::sin(f * (0.01 + 0.003 * c)); });
        QVERIFY(writeShorts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        const long before = residentKb();
        const HSTREAM h = openDecode(path, BASS_STREAM_PRESCAN);
        QVERIFY(h);
        const long grown = residentKb() - before;
        QVERIFY2(grown < 5 * 1024, qPrintable(QStringLiteral("opening took %1 KB").arg(grown)));

        const HSTREAM mixer = BASS_Mixer_StreamCreate(48000, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
        QVERIFY(mixer);
        QVERIFY(BASS_Mixer_StreamAddChannel(mixer, h, 0));
        std::vector<float> out(size_t(256) * 2);
        for (int b = 0; b < 40; ++b) {
            QCOMPARE(BASS_ChannelGetData(mixer, out.data(), DWORD(out.size() * 4)), DWORD(out.size() * 4));
            // Past the mixer's ramp-in the samples pass unchanged.
            for (size_t i = b == 0 ? 128 : 0; i < out.size(); ++i)
                QCOMPARE(out[i], toFloat(data[size_t(b) * out.size() + i]));
        }
        BASS_StreamFree(mixer);
        BASS_StreamFree(h);
    }
};

ORV_TEST_MAIN(TestAudioLibDecode)
#include "tst_audiolibdecode.moc"
