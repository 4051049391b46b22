#include "OrvTest.h"

#include "AudioTestFiles.h"
#include "audio/engine/AudioLibrary.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <ctime>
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

// CPU time the calling thread has used, in ms.
double threadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// Frames a full decode of the file gives.
qint64 decodedFrames(const QString &path)
{
    SF_INFO info{};
    SNDFILE *sf = sf_open(path.toUtf8().constData(), SFM_READ, &info);
    if (!sf)
        return -1;
    std::vector<float> buf(size_t(8192) * size_t(info.channels));
    qint64 total = 0;
    for (sf_count_t n; (n = sf_readf_float(sf, buf.data(), 8192)) > 0;)
        total += n;
    sf_close(sf);
    return total;
}

HSTREAM openDecode(const QString &path, DWORD extra = BASS_STREAM_PRESCAN)
{
    const std::u16string p = path.toStdU16String();
    return BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0, BASS_UNICODE | BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | extra);
}

qint64 lengthFrames(HSTREAM h, int chans)
{
    const QWORD bytes = BASS_ChannelGetLength(h, BASS_POS_BYTE);
    return bytes == QWORD(-1) ? -1 : qint64(bytes / QWORD(chans * 4));
}

} // namespace

// Opening files: what opening costs the caller, and lengths that hold.
class TestAudioLibOpen : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // A ten-minute stereo MP3 made by ffmpeg (with or without its length tag).
    QString tenMinuteMp3(const char *name, bool lengthTag)
    {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            return QString();
        const QString out = m_dir.filePath(QLatin1String(name));
        QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                         QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("sine=frequency=440:sample_rate=44100:duration=600"), QStringLiteral("-ac"),
                         QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                         QStringLiteral("128k")};
        if (!lengthTag)
            args << QStringLiteral("-write_xing") << QStringLiteral("0");
        args << out;
        QProcess p;
        p.start(ffmpeg, args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            return QString();
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(BASS_SetDevice(0));
    }

    // A long compressed file is streamed, not decoded on the caller's thread,
    // and its length is exactly what a full decode gives.
    void longMp3OpensWithoutDecodingAndHasItsExactLength()
    {
        const QString mp3 = tenMinuteMp3("ten.mp3", true);
        if (mp3.isEmpty())
            QSKIP("ffmpeg cannot make an MP3 here");
        const long before = residentKb();
        const double cpu = threadCpuMs();
        const HSTREAM h = openDecode(mp3);
        QVERIFY(h);
        // Decoding the file (whole, or to count its length) costs the caller
        // over 500 ms of CPU; opening it costs a few, a hundred or so on a
        // machine busy with other work.
        const double used = threadCpuMs() - cpu;
        QVERIFY2(used < 250, qPrintable(QStringLiteral("opening used %1 ms of the caller's CPU").arg(used)));
        // Decoded whole it would take 211 MB (26.46 million stereo frames).
        QVERIFY2(residentKb() - before < 40 * 1024,
                 qPrintable(QStringLiteral("opening took %1 KB").arg(residentKb() - before)));
        QCOMPARE(lengthFrames(h, 2), decodedFrames(mp3));
        std::vector<float> buf(4096 * 2);
        QCOMPARE(BASS_ChannelGetData(h, buf.data(), DWORD(buf.size() * 4)), DWORD(buf.size() * 4));
        BASS_StreamFree(h);
    }

    // Without a length tag the header only estimates the length: the stream
    // learns the exact one in the background.
    void untaggedMp3LearnsItsExactLength()
    {
        const QString mp3 = tenMinuteMp3("untagged.mp3", false);
        if (mp3.isEmpty())
            QSKIP("ffmpeg cannot make an MP3 here");
        const qint64 exact = decodedFrames(mp3);
        const HSTREAM h = openDecode(mp3);
        QVERIFY(h);
        QTRY_COMPARE_WITH_TIMEOUT(lengthFrames(h, 2), exact, 20000);
        BASS_StreamFree(h);
    }

    // A 4 KB WAV whose header claims 32 channels at 384 kHz and a huge data
    // chunk costs what the file can hold, not what the header claims.
    void lyingHeaderCostsWhatTheFileHolds_data()
    {
        QTest::addColumn<bool>("prescan");
        QTest::newRow("streamed") << false;
        QTest::newRow("prescanned") << true;
    }
    void lyingHeaderCostsWhatTheFileHolds()
    {
        QFETCH(bool, prescan);
        const QString path = m_dir.filePath(QStringLiteral("liar.wav"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        auto u32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
        auto u16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
        QByteArray header = "RIFF" + u32(0x7FFFFFF0) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(32) + u32(384000)
                            + u32(384000 * 64) + u16(64) + u16(16) + "data" + u32(0x7FFFFF00);
        file.write(header + QByteArray(4000, '\x11'));
        file.close();

        const long before = residentKb();
        std::vector<HSTREAM> streams;
        for (int i = 0; i < 4; ++i) {
            streams.push_back(openDecode(path, prescan ? BASS_STREAM_PRESCAN : 0));
            QVERIFY(streams.back());
        }
        const long grown = residentKb() - before;
        QVERIFY2(grown < 16 * 1024, qPrintable(QStringLiteral("four streams took %1 KB").arg(grown)));
        std::vector<float> buf(64 * 32);
        BASS_ChannelGetData(streams.front(), buf.data(), DWORD(buf.size() * 4));
        for (HSTREAM h : streams)
            BASS_StreamFree(h);
    }

    // Streams of one short file share its decoded audio.
    void streamsOfOneFileShareTheDecodedAudio()
    {
        const QString path = m_dir.filePath(QStringLiteral("twenty.wav"));
        // 20 s of stereo noise-free tone: 7.3 MB decoded.
        QVERIFY(writeShorts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                            makeShorts(48000 * 20, 2, [](int f, int) { return 0.25 * std::sin(f * 0.05); })));
        const HSTREAM first = openDecode(path);
        QVERIFY(first);
        const long before = residentKb();
        std::vector<HSTREAM> more;
        for (int i = 0; i < 8; ++i)
            more.push_back(openDecode(path));
        QVERIFY2(residentKb() - before < 4 * 1024,
                 qPrintable(QStringLiteral("eight more streams took %1 KB").arg(residentKb() - before)));
        // Each stream still plays on its own.
        std::vector<float> a(960), b(960);
        QVERIFY(BASS_ChannelSetPosition(more[3], 48000 * 8, BASS_POS_BYTE));
        BASS_ChannelGetData(first, a.data(), DWORD(a.size() * 4));
        BASS_ChannelGetData(more[3], b.data(), DWORD(b.size() * 4));
        QVERIFY(a != b);
        for (HSTREAM h : more)
            BASS_StreamFree(h);
        BASS_StreamFree(first);

        // A file changed on disk is read again.
        QVERIFY(writeShorts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                            makeShorts(48000, 2, [](int, int) { return 0.5; })));
        const HSTREAM changed = openDecode(path);
        QCOMPARE(lengthFrames(changed, 2), qint64(48000));
        BASS_StreamFree(changed);
    }
};

ORV_TEST_MAIN(TestAudioLibOpen)
#include "tst_audiolibopen.moc"
