/*
 * Tests two peak scanners against audio whose peaks are known in advance. Blocks list the high and
 * low sample of each channel; interleave() turns them into samples to be stored as raw bytes or as
 * a WAV file, while levelZero() derives the expected peaks from the same blocks. verifyPeaks()
 * then compares level 0 and recomputes the coarser levels from it. The two scanners treat a short
 * last block differently, so each has its own table of rows.
 */
#include "OrvTest.h"

#include "../AudioTestFiles.h"
#include "audio/waveform/WaveformCache.h"
#include "audio/waveform/WaveformPeaks.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

namespace {

using ChannelPeaks = QList<QList<double>>;

// One block of audio: its frame count and, per channel, the highest and the
// lowest sample; the other frames lie halfway between.
struct Block
{
    int frames = 0;
    QList<QPair<short, short>> channels;
};

// Writes frame by frame, one sample per channel. The filler is the midpoint, which cannot pass
// either extreme: 16384 and -8192 give 4096. The sum is computed as int, so it cannot overflow a
// short. A block of one frame holds its high sample only.
std::vector<short> interleave(const QList<Block> &blocks)
{
    std::vector<short> samples;
    for (const Block &block : blocks) {
        for (int f = 0; f < block.frames; ++f) {
            for (const auto &[high, low] : block.channels)
                samples.push_back(f == 0 ? high : f == 1 ? low : short((high + low) / 2));
        }
    }
    return samples;
}

// The cast to quint16 keeps the bit pattern, so shifting a negative sample brings in no sign bits:
// -32768 is stored as 00 80.
QByteArray littleEndian(const std::vector<short> &samples)
{
    QByteArray bytes;
    for (const short sample : samples) {
        bytes.append(char(quint16(sample) & 0xff));
        bytes.append(char(quint16(sample) >> 8));
    }
    return bytes;
}

// Level 0 peaks of the first count blocks, per channel.
ChannelPeaks levelZero(const QList<Block> &blocks, qsizetype count)
{
    // The first block sets the channel count, so blocks must not be empty, and count must not
    // exceed its size. Dividing by 32768 maps -32768 to -1 and 32767 to just under 1.
    ChannelPeaks peaks(blocks.first().channels.size());
    for (qsizetype b = 0; b < count; ++b) {
        for (qsizetype c = 0; c < peaks.size(); ++c)
            peaks[c] << blocks.at(b).channels.at(c).first / 32768.0 << blocks.at(b).channels.at(c).second / 32768.0;
    }
    return peaks;
}

// A stereo media: two whole blocks, then 100 frames.
QList<Block> stereoBlocks()
{
    // The peaks differ between channels and blocks, so swapped channels or shifted block borders
    // would show. The total is 1124 frames.
    return {{512, {{16384, -8192}, {1000, -32768}}},
            {512, {{24576, -32768}, {32767, 4096}}},
            {100, {{-4096, -12288}, {8192, 2048}}}};
}

// Mono, 130 whole blocks of distinct peaks: enough for level 3.
QList<Block> manyBlocks()
{
    QList<Block> blocks;
    // Level 3 keeps one block in 64, here blocks 0, 64 and 128. The largest values, 12950 and
    // -12900 at b = 129, still fit a short.
    for (short b = 0; b < 130; ++b)
        blocks.append({512, {{short(100 * b + 50), short(-100 * b)}}});
    return blocks;
}

void verifyPeaks(const WaveformPeaks &scanned, const ChannelPeaks &expected, int rate)
{
    QCOMPARE(scanned.levels.size(), expected.size());
    // An invalid scan is expected to have no channels. The loop is then skipped, so the row with a
    // rate of 0 never reaches the division below.
    for (qsizetype c = 0; c < expected.size(); ++c) {
        const WaveformChannelLevels &levels = scanned.levels.at(c);
        QCOMPARE(levels[0].peaks, expected.at(c));
        QList<double> times;
        // A block's time is that of its first frame, given once for each of its two points. Block
        // 1 at 8000 Hz lies at 512 / 8000 = 0.064 s.
        for (qsizetype b = 0; b < expected.at(c).size() / 2; ++b)
            times << double(b * 512) / rate << double(b * 512) / rate;
        QCOMPARE(levels[0].times, times);
        // The coarser levels are those of level 0.
        for (int l = 1; l < 4; ++l) {
            const WaveformLevel coarse = decimateWaveformLevel(times, expected.at(c), kWaveformLevelFactors[l]);
            QCOMPARE(levels[size_t(l)].times, coarse.times);
            QCOMPARE(levels[size_t(l)].peaks, coarse.peaks);
        }
    }
}

} // namespace

// Lets a list of blocks serve as a data column. The macro specializes a global Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Block)

// Peaks scanned from headerless 16-bit audio and, through the audio
// library, from media files.
class TestWaveformPeaks : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Qt Test runs this first and skips the test functions if it fails, so they can rely on the
    // folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void rawAudio_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("duration"); // 0 for an invalid scan
        QTest::addColumn<ChannelPeaks>("peaks");

        const QList<Block> stereo = stereoBlocks();
        const QByteArray stereoBytes = littleEndian(interleave(stereo));
        // The raw scan keeps the last 100 frames as a third block of their own.
        QTest::newRow("stereo, a short last block")
            << true << stereoBytes << 2 << 8000 << 1124 / 8000.0 << levelZero(stereo, 3);
        // A stereo frame takes 4 bytes, so 3 more bytes add nothing to the duration or to the
        // peaks.
        QTest::newRow("a partial last frame is left out")
            << true << stereoBytes + QByteArray("\x7f\x7f\x7f", 3) << 2 << 8000 << 1124 / 8000.0
            << levelZero(stereo, 3);
        const QList<Block> many = manyBlocks();
        QTest::newRow("mono, 130 blocks")
            << true << littleEndian(interleave(many)) << 1 << 44100 << 130 * 512 / 44100.0 << levelZero(many, 130);
        // The single sample is both the highest and the lowest, so both peaks are -0.5. The low
        // value 0 is never written.
        const QList<Block> single = {{1, {{-16384, 0}}}};
        QTest::newRow("one frame") << true << littleEndian(interleave(single)) << 1 << 8000 << 1 / 8000.0
                                   << ChannelPeaks{{-0.5, -0.5}};

        QTest::newRow("empty file") << true << QByteArray() << 1 << 8000 << 0.0 << ChannelPeaks();
        QTest::newRow("less than a frame") << true << QByteArray("\x01\x02\x03", 3) << 2 << 8000 << 0.0
                                           << ChannelPeaks();
        QTest::newRow("missing file") << false << QByteArray() << 1 << 8000 << 0.0 << ChannelPeaks();
        QTest::newRow("no channels") << true << stereoBytes << 0 << 8000 << 0.0 << ChannelPeaks();
        QTest::newRow("no rate") << true << stereoBytes << 2 << 0 << 0.0 << ChannelPeaks();
    }
    void rawAudio()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, bytes);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(double, duration);
        QFETCH(ChannelPeaks, peaks);

        // The file is named after the row and all rows share m_dir, so tags must differ within a
        // table. A repeated tag could also make the missing file exist.
        const QString path = m_dir.filePath(QStringLiteral("%1.raw").arg(QTest::currentDataTag()));
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        const WaveformPeaks scanned = scanRawS16lePeaks(path, rate, channels);
        QCOMPARE(scanned.valid, duration > 0);
        QCOMPARE(scanned.durationSeconds, duration);
        verifyPeaks(scanned, peaks, rate);
        // The scan must neither create a missing file nor remove one it has read.
        QCOMPARE(QFileInfo::exists(path), exists);
    }

    void mediaFile_data()
    {
        QTest::addColumn<QString>("kind"); // "wav", "text" or "missing"
        QTest::addColumn<QList<Block>>("blocks");
        QTest::addColumn<int>("channels");
        QTest::addColumn<double>("duration"); // 0 for an invalid scan
        QTest::addColumn<ChannelPeaks>("peaks");

        // Whole blocks only, except for media under 1024 frames: one block.
        const QList<Block> stereo = stereoBlocks();
        // The duration counts all 1124 frames, although the peaks cover just the first 1024.
        QTest::newRow("stereo, the short last block left out")
            << "wav" << stereo << 2 << 1124 / 48000.0 << levelZero(stereo, 2);
        const QList<Block> many = manyBlocks();
        QTest::newRow("mono, 130 blocks") << "wav" << many << 1 << 130 * 512 / 48000.0 << levelZero(many, 130);
        // The second block is the louder one, so the peaks would change if any of its extremes
        // were taken in.
        const QList<Block> under = {{512, {{8192, -8192}}}, {400, {{32767, -32768}}}};
        QTest::newRow("under 1024 frames: the first block only")
            << "wav" << under << 1 << 912 / 48000.0 << levelZero(under, 1);
        const QList<Block> click = {{300, {{4096, -2048}, {-1024, -4096}}}};
        QTest::newRow("shorter than a block") << "wav" << click << 2 << 300 / 48000.0 << levelZero(click, 1);
        // The expected peaks are given directly because levelZero() needs at least one block.
        QTest::newRow("no frames") << "wav" << QList<Block>() << 1 << 0.0 << ChannelPeaks();
        QTest::newRow("not audio") << "text" << QList<Block>() << 0 << 0.0 << ChannelPeaks();
        QTest::newRow("missing file") << "missing" << QList<Block>() << 0 << 0.0 << ChannelPeaks();
    }
    void mediaFile()
    {
        QFETCH(QString, kind);
        QFETCH(QList<Block>, blocks);
        QFETCH(int, channels);
        QFETCH(double, duration);
        QFETCH(ChannelPeaks, peaks);

        const QString path = m_dir.filePath(QStringLiteral("%1.wav").arg(QTest::currentDataTag()));
        if (kind == QLatin1String("wav")) {
            const std::vector<short> samples = interleave(blocks);
            // The rate has to agree with the one given to verifyPeaks() below and with the
            // durations in the table.
            QVERIFY(AudioTestFiles::writeShorts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, channels, samples));
        } else if (kind == QLatin1String("text")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("no sound in here\n") > 0);
        }
        const WaveformPeaks scanned = scanMediaPeaks(path);
        QCOMPARE(scanned.valid, duration > 0);
        QCOMPARE(scanned.durationSeconds, duration);
        verifyPeaks(scanned, peaks, 48000);
        QCOMPARE(QFileInfo::exists(path), kind != QLatin1String("missing"));
    }
};

ORV_TEST_MAIN(TestWaveformPeaks)
#include "tst_waveformpeaks.moc"
