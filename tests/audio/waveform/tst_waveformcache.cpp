/*
 * Tests the waveform peak caches: thinning a level, writing and reading the binary file, choosing
 * its folder, and filling it from real media. Small helpers build files byte by byte, so a test
 * can hand the reader damaged ones. Tests that touch the disk first create a Places, which moves
 * the process into a temporary working folder and clears the show path, because cache paths depend
 * on both. The scanner tests generate media with sox or ffmpeg, call initiate(), and compare the
 * scanner's results or the cache file it left.
 */
#include "OrvTest.h"

#include "audio/waveform/WaveFormScanner.h"
#include "audio/waveform/WaveformCache.h"
#include "core/Utility.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

// Two neighbouring points share a time and carry a high and a low peak: points(4) has times 0, 0,
// 1, 1 and peaks 0.25, -0.25, 0.25, -0.25. An even count gives whole pairs.
WaveformLevel points(int count)
{
    WaveformLevel level;
    for (int i = 0; i < count; ++i) {
        level.times.append(i / 2);
        level.peaks.append(i % 2 ? -0.25 : 0.25);
    }
    return level;
}

// A file that cannot be opened gives an empty array, so a size check on a cache that was not
// written fails in the ordinary way.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parent folders are created first because QFile does not do it, and a fresh Places has no
// waveform or show folder yet. A short write counts as a failure.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file of one channel: level 0 as given, the other three empty, then tail.
QByteArray oneChannel(double duration, const QList<double> &times, const QList<double> &peaks,
                      const QByteArray &tail = QByteArray())
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The header is 13 bytes: a 4-byte format, a 1-byte channel count and an 8-byte duration,
    // big-endian as QDataStream writes by default. The level follows as its count, all times, then
    // all peaks. The count comes from times, so peaks must have the same length.
    stream << qint32(3) << qint8(1) << duration << qint32(times.size());
    for (double time : times)
        stream << time;
    for (double peak : peaks)
        stream << peak;
    // Levels 1 to 3 are a bare count of 0, so what a case tests lies in the header, in level 0 or
    // in the tail.
    for (int level = 1; level < 4; ++level)
        stream << qint32(0);
    return bytes + tail;
}

// Reads just the leading 4 bytes. A missing or too short file gives 0, which cannot be mistaken
// for format 3.
int formatOf(const QString &path)
{
    const QByteArray bytes = fileBytes(path);
    QDataStream stream(bytes);
    qint32 format = 0;
    stream >> format;
    return format;
}

// Success needs all three: an end within 60 seconds, no crash, and exit code 0. A program that is
// not installed never starts, so the result is false and the caller's QVERIFY fails.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The working folder and the show path of one test, put back after it.
struct Places
{
    QTemporaryDir dir;
    // Both previous values are taken by member initializers, which run before the constructor body
    // changes the folder and the show path.
    QString previous = QDir::currentPath();
    QString previousShow = Utility::projectPath();
    Places()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("work")));
        QDir::setCurrent(dir.filePath(QStringLiteral("work")));
        Utility::setProjectPath(QString());
    }
    ~Places()
    {
        // The destructor body runs before dir is destroyed, so the process has left the temporary
        // folder when QTemporaryDir deletes it. It also runs when a failed QVERIFY returns early
        // from a test.
        QDir::setCurrent(previous);
        Utility::setProjectPath(previousShow);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
};

} // namespace

// Peak cache files: the level rule, the file format, names and places, and
// the scanner on media made by sox and ffmpeg.
class TestWaveformCache : public QObject
{
    Q_OBJECT
private slots:
    void levelRule_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("factor");
        // The counts cover no points, a lone point, one pair, a pair with an odd point after it,
        // and longer levels. 130 is just over the 128 points that one kept pair stands for at
        // factor 64.
        for (int n : {0, 1, 2, 3, 9, 130}) {
            for (int factor : {1, 4, 16, 64})
                QTest::addRow("n %d, factor %d", n, factor) << n << factor;
        }
    }
    void levelRule()
    {
        QFETCH(int, n);
        QFETCH(int, factor);
        QList<double> times, peaks;
        for (int i = 0; i < n; ++i) {
            times.append(i / 2 * 0.01);
            peaks.append(i * 0.001);
        }
        const WaveformLevel level = decimateWaveformLevel(times, peaks, factor);
        // One pair is kept for each started span of 2 × factor points. With n = 130 and factor 64,
        // 129 / 128 is rounded up to 2, so 4 points remain. Using n - 1 leaves out a lone last
        // point: n = 9 at factor 1 gives 8.
        const int expected = n <= 1 ? 0 : 2 * int(std::ceil((n - 1) / (2.0 * factor)));
        QCOMPARE(level.times.size(), expected);
        QCOMPARE(level.peaks.size(), expected);
        // The kept blocks are unchanged: block b of the level is block b × f.
        for (int p = 0; p + 1 < expected; p += 2) {
            // p is the index of a pair's first point, so block b = p / 2 starts at source point 2
            // × b × factor, which is p × factor. For p = 2 and factor 64 that is point 128, and
            // its low peak is point 129, the last of 130.
            const int source = p * factor;
            QCOMPARE(level.times.at(p), times.at(source));
            QCOMPARE(level.times.at(p + 1), times.at(source));
            QCOMPARE(level.peaks.at(p), peaks.at(source));
            QCOMPARE(level.peaks.at(p + 1), peaks.at(source + 1));
        }
    }

    void fileFormat()
    {
        Places places;
        const QString path = places.path(QStringLiteral("two.owf"));
        WaveformChannelLevels levels;
        for (WaveformLevel &level : levels)
            level = points(4);
        QVERIFY(writeWaveformFile(path, 2.5, {levels, levels}));
        const QByteArray bytes = fileBytes(path);
        // A header of 13 bytes, then 2 channels of 4 levels, each with a 4-byte count and 4 points
        // of 16 bytes: 13 + 8 × 68 = 557.
        QCOMPARE(bytes.size(), 557);
        QCOMPARE(bytes.left(5), QByteArray::fromHex("0000000302"));

        double duration = 0;
        QList<WaveformChannelLevels> read;
        QVERIFY(readWaveformFile(path, &duration, &read));
        QCOMPARE(duration, 2.5);
        QCOMPARE(read.size(), 2);
        // The last level of the last channel is compared because it comes out right only if the
        // reader kept its position through the seven sections before it.
        QCOMPARE(read.at(1)[3].times, levels[3].times);
        QCOMPARE(read.at(1)[3].peaks, levels[3].peaks);

        // Empty levels take 4 bytes each.
        QVERIFY(writeWaveformFile(path, 0, {WaveformChannelLevels()}));
        QCOMPARE(fileBytes(path).size(), 13 + 4 * 4);
    }

    void oddLevelReadsEmpty()
    {
        Places places;
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream << qint32(3) << qint8(1) << 1.0;
            // Three points cannot form pairs. The count is true, though, and all 48 bytes of the
            // points are present, so the reader is able to step over them.
            stream << qint32(3) << 0.0 << 0.0 << 1.0 << 0.5 << -0.5 << 0.4;
            writeWaveformLevel(stream, points(2));
            writeWaveformLevel(stream, points(0));
            writeWaveformLevel(stream, points(4));
        }
        const QString path = places.path(QStringLiteral("odd.owf"));
        QVERIFY(writeBytes(path, bytes));
        QList<WaveformChannelLevels> read;
        QVERIFY(readWaveformFile(path, nullptr, &read));
        QCOMPARE(read.size(), 1);
        // The odd level comes back empty, yet the file is accepted and the levels after it keep
        // their points. A reader that stopped at the odd count would take its times for the next
        // section.
        QVERIFY(read.at(0)[0].times.isEmpty());
        QCOMPARE(read.at(0)[1].times.size(), 2);
        QVERIFY(read.at(0)[2].times.isEmpty());
        QCOMPARE(read.at(0)[3].peaks, points(4).peaks);
    }

    // Every number of a cache is checked: the reader refuses a file with
    // one out of its range, with the reason.
    void numbersOutOfRangeAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const QList<double> times = {0, 0, 1, 1};
        const QList<double> peaks = {0.5, -0.5, 0.5, -0.5};
        // The limits themselves are allowed: a duration of 360000 s, peaks of 64 and -64, and a
        // last time equal to the duration. The empty reason marks this as the one row that must be
        // read.
        QTest::newRow("at the limits") << oneChannel(360000, {0, 0, 360000, 360000}, {64, -64, 0.5, -0.5})
                                       << QString();
        // Ordered comparisons with NaN are false, so a check such as value < 0 would let it pass.
        // This row and those for a NaN time and peak require checks that NaN fails.
        QTest::newRow("duration NaN") << oneChannel(nan, times, peaks) << "duration nan s out of range";
        QTest::newRow("duration infinite") << oneChannel(inf, times, peaks) << "duration inf s out of range";
        QTest::newRow("duration negative") << oneChannel(-1, times, peaks) << "duration -1 s out of range";
        QTest::newRow("duration beyond 100 hours")
            << oneChannel(360000.5, times, peaks) << "duration 360000.5 s out of range";
        QTest::newRow("time negative")
            << oneChannel(2, {-1, -1, 0, 0}, peaks)
            << "channel 0, level 0, point 0: time out of order or below 0 (time -1, peak 0.5)";
        // Times may repeat, as the two points of a block share one, but may not go back. Points
        // are numbered singly from 0, so the step from 2 to 1 is reported at point 4.
        QTest::newRow("times out of order")
            << oneChannel(10, {0, 0, 2, 2, 1, 1}, {0.5, -0.5, 0.5, -0.5, 0.5, -0.5})
            << "channel 0, level 0, point 4: time out of order or below 0 (time 1, peak 0.5)";
        QTest::newRow("time NaN")
            << oneChannel(2, {0, 0, nan, nan}, peaks)
            << "channel 0, level 0, point 2: time out of order or below 0 (time nan, peak 0.5)";
        // The duration and the times are each valid alone. They are refused together, at the first
        // point past 0.5 s.
        QTest::newRow("time beyond the duration")
            << oneChannel(0.5, times, peaks)
            << "channel 0, level 0, point 2: time beyond the duration (time 1, peak 0.5)";
        QTest::newRow("peak beyond 64") << oneChannel(2, times, {0.5, -64.5, 0.5, -0.5})
                                        << "channel 0, level 0, point 1: peak out of range (time 0, peak -64.5)";
        QTest::newRow("peak NaN") << oneChannel(2, times, {nan, -0.5, 0.5, -0.5})
                                  << "channel 0, level 0, point 0: peak out of range (time 0, peak nan)";
        QTest::newRow("bytes after the last section")
            << oneChannel(2, times, peaks, QByteArray("x")) << "1 bytes after the last section";
        QByteArray channels;
        {
            QDataStream stream(&channels, QIODevice::WriteOnly);
            // Even with empty levels, 100 channels need 100 × 4 × 4 = 1600 bytes after the header,
            // and only 4 are there.
            stream << qint32(3) << qint8(100) << 1.0 << qint32(0);
        }
        QTest::newRow("channels beyond the file") << channels << "100 channels announced in 4 bytes";
        QTest::newRow("short header") << oneChannel(2, times, peaks).left(9) << "shorter than its header";
        // Byte 3 is the low byte of the big-endian format number, so replacing it turns 3 into 2
        // and leaves the rest as it was.
        QTest::newRow("format 2") << oneChannel(2, times, peaks).replace(3, 1, "\x02") << "format 2, not 3";
    }
    void numbersOutOfRangeAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        Places places;
        const QString path = places.path(QStringLiteral("checked.owf"));
        QVERIFY(writeBytes(path, bytes));
        QString error;
        // No accepted file can yield -1, since a negative duration is refused. Finding it after
        // the call therefore shows that the output was left alone.
        double duration = -1;
        QList<WaveformChannelLevels> read;
        // A row expects success exactly when its reason is empty, and then the error text must
        // stay empty too.
        QCOMPARE(readWaveformFile(path, &duration, &read, &error), reason.isEmpty());
        QCOMPARE(error, reason);
        if (reason.isEmpty()) {
            QCOMPARE(duration, 360000.0);
            QCOMPARE(read.size(), 1);
            QCOMPARE(read.at(0)[0].peaks.at(1), -64.0);
        } else {
            // Nothing of a refused file is taken.
            QCOMPARE(duration, -1.0);
            QVERIFY(read.isEmpty());
        }
    }

    // Damaged caches are refused by the reader without allocating what
    // they claim; the scanner then rebuilds them from the media.
    void damagedFilesAreRebuilt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray format2;
        {
            QDataStream stream(&format2, QIODevice::WriteOnly);
            stream << qint32(2) << qint8(1) << 1.0;
        }
        QTest::newRow("format 2") << format2;
        QByteArray huge;
        {
            QDataStream stream(&huge, QIODevice::WriteOnly);
            // The count claims 2147483647 points of 16 bytes, about 34 GB, while the resize below
            // leaves 83 bytes after it. The reader has to hold the count against the remaining
            // bytes before it sizes a list.
            stream << qint32(3) << qint8(2) << 1.0 << qint32(2147483647);
        }
        huge.resize(100, '\0');
        QTest::newRow("a count of 2147483647 in 100 bytes") << huge;
        QByteArray truncated;
        {
            QDataStream stream(&truncated, QIODevice::WriteOnly);
            stream << qint32(3) << qint8(1) << 1.0;
            writeWaveformLevel(stream, points(40));
        }
        // Header and level 0 take 13 + 4 + 40 × 16 = 657 bytes. Cutting 30 ends the file inside
        // the peaks, with levels 1 to 3 absent.
        truncated.chop(30);
        QTest::newRow("truncated") << truncated;
        QByteArray noise(4096, '\0');
        // The fixed seed gives the same noise in each run, so a failure can be repeated.
        QRandomGenerator generator(7);
        for (char &c : noise)
            c = char(generator.bounded(256));
        QTest::newRow("random bytes") << noise;
        // The structure is whole here and the times are in order, but the duration of 2.0e7 s is
        // beyond the 360000 s that the reader accepts.
        QTest::newRow("a time past the int range when drawn")
            << oneChannel(2.0e7, {0, 0, 1.8e7, 1.8e7}, {0.5, -0.5, 0.5, -0.5});
    }
    void damagedFilesAreRebuilt()
    {
        QFETCH(QByteArray, bytes);
        Places places;
        const QString media = places.path(QStringLiteral("work/tone.wav"));
        QVERIFY(run(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                                            QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"),
                                            QStringLiteral("16"), media, QStringLiteral("synth"),
                                            QStringLiteral("0.5"), QStringLiteral("sine"), QStringLiteral("440")}));
        // The media must exist before this call, because the cache name holds a key of its
        // contents. Storing the bytes under that name is what makes the scanner meet them.
        const QString cache = newWaveformCacheFile(media);
        QVERIFY(writeBytes(cache, bytes));
        // The outputs may be null when only the verdict matters. Without this check, a row that
        // happened to be readable would prove nothing about rebuilding.
        QVERIFY(!readWaveformFile(cache, nullptr, nullptr));

        WaveFormScanner scanner;
        QSignalSpy finished(&scanner, &WaveFormScanner::finished);
        scanner.initiate(media, 48000);
        // No event loop runs in between, so finished must have been emitted before initiate()
        // returned.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(formatOf(cache), 3);
        QList<WaveformChannelLevels> read;
        QVERIFY(readWaveformFile(cache, nullptr, &read));
        QCOMPARE(read.size(), 1);
        // Half a second at 48000 Hz is 24000 frames, or 46 whole blocks of 512. The integer
        // division drops the other 448 frames, so 92 points are expected.
        QCOMPARE(read.at(0)[0].times.size(), 2 * (24000 / 512));
    }

    // The damaged count again, in a process that may not reserve 1 GB:
    // reading it must not try to.
    void hugeCountUnderAnAddressLimit()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer reserves far more address space than the limit");
#else
        if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
            QSKIP("prlimit (util-linux) is not installed");
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        // prlimit sets the limit and starts this same test program with one function and one data
        // row, so just that case runs under it. Reserving memory for the claimed count would fail
        // there and the child would not exit with 0.
        child.start(QStringLiteral("prlimit"),
                    {QStringLiteral("--as=1073741824"), QCoreApplication::applicationFilePath(),
                     QStringLiteral("damagedFilesAreRebuilt:a count of 2147483647 in 100 bytes")});
        QVERIFY(child.waitForFinished(60000));
        // With the channels merged, the end of the child's whole output becomes the failure
        // message, which is the only trace of what went wrong inside it.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().right(2000).constData());
#endif
    }

    void scansAStereoSine()
    {
        Places places;
        const QString media = places.path(QStringLiteral("work/sine.wav"));
        QVERIFY(run(QStringLiteral("sox"),
                    {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-c"),
                     QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("24"), media, QStringLiteral("synth"),
                     QStringLiteral("10"), QStringLiteral("sine"), QStringLiteral("1000"), QStringLiteral("vol"),
                     QStringLiteral("0.5")}));
        WaveFormScanner scanner;
        QSignalSpy finished(&scanner, &WaveFormScanner::finished);
        scanner.initiate(media, 48000);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(scanner.duration(), 10.0);
        QCOMPARE(scanner.channelCount(), 2);
        // 480000 frames make 937 whole blocks, so 1874 points; the half block at the end is left
        // out. The duration checked above still is the full 10 s, where 937 blocks would give
        // about 9.995 s.
        const int points = 2 * (480000 / 512);
        QCOMPARE(scanner.pointCount(), points);
        for (int c = 0; c < 2; ++c) {
            const WaveformLevel &level0 = scanner.levels().at(c)[0];
            QCOMPARE(level0.times.size(), points);
            QCOMPARE(level0.times.at(2), 512.0 / 48000);
            for (qsizetype i = 0; i < level0.peaks.size(); i += 2) {
                // A 1000 Hz sine repeats every 48 samples at this rate, so each block of 512 holds
                // more than ten periods and must come close to both 0.5 and -0.5.
                QVERIFY2(std::abs(level0.peaks.at(i) - 0.5) < 0.01, qPrintable(QString::number(level0.peaks.at(i))));
                QVERIFY(std::abs(level0.peaks.at(i + 1) + 0.5) < 0.01);
            }
            // The level rule at factor 64: 1873 / 128 rounded up is 15 pairs, or 30 points.
            QCOMPARE(scanner.levels().at(c)[3].times.size(), 2 * int(std::ceil((points - 1) / 128.0)));
        }

        // The next time the cache is read, not the media.
        const QString cache = findWaveformCacheFile(media);
        QVERIFY(cache.startsWith(QDir::currentPath() + QStringLiteral("/waveform/sine-")));
        WaveFormScanner again;
        QSignalSpy read(&again, &WaveFormScanner::finished);
        again.initiate(media, 48000);
        QCOMPARE(read.size(), 1);
        QCOMPARE(again.duration(), 10.0);
        // The peaks can be compared without a tolerance because the file stores them as full
        // 8-byte doubles.
        QCOMPARE(again.levels().at(1)[0].peaks, scanner.levels().at(1)[0].peaks);
        QVERIFY(again.times(0).isEmpty());
    }

    void durationAgainstFfprobe_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<double>("tolerance");
        // Flac may be off by one block of 512 frames, about 0.012 s. MP3 is coded in frames of
        // 1152 samples, about 0.026 s at this rate, and is padded to whole frames, so its
        // tolerance is wider.
        QTest::newRow("flac") << "flac" << 512.0 / 44100;
        QTest::newRow("mp3") << "mp3" << 0.05;
    }
    void durationAgainstFfprobe()
    {
        QFETCH(QString, suffix);
        QFETCH(double, tolerance);
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            QSKIP("ffprobe is not installed");
        Places places;
        const QString media = places.path(QStringLiteral("work/mono.") + suffix);
        QVERIFY(run(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                     QStringLiteral("-i"), QStringLiteral("sine=frequency=1000:sample_rate=44100:duration=3.3"),
                     QStringLiteral("-ac"), QStringLiteral("1"), media}));
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                QStringLiteral("-show_entries"), QStringLiteral("format=duration"),
                                                QStringLiteral("-of"), QStringLiteral("csv=p=0"), media});
        QVERIFY(probe.waitForFinished(30000));
        bool ok = false;
        // ffprobe prints the bare number and a line end, which trimmed() removes. An empty or
        // non-numeric answer leaves ok false.
        const double expected = probe.readAllStandardOutput().trimmed().toDouble(&ok);
        QVERIFY(ok);

        WaveFormScanner scanner;
        scanner.initiate(media, 44100);
        QVERIFY2(std::abs(scanner.duration() - expected) <= tolerance,
                 qPrintable(QStringLiteral("%1 against %2").arg(scanner.duration()).arg(expected)));
        QCOMPARE(scanner.channelCount(), 1);
    }

    void shortAndMissingMedia()
    {
        Places places;
        const QString media = places.path(QStringLiteral("work/click.wav"));
        // The suffix s means samples to sox, so trim keeps 100 frames of silence from the null
        // input.
        QVERIFY(run(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                                            QStringLiteral("-c"), QStringLiteral("2"), media, QStringLiteral("trim"),
                                            QStringLiteral("0"), QStringLiteral("100s")}));
        WaveFormScanner scanner;
        QSignalSpy finished(&scanner, &WaveFormScanner::finished);
        scanner.initiate(media, 48000);
        QCOMPARE(finished.size(), 1);
        // Fewer frames than one block: a count of 0 in all eight sections.
        QCOMPARE(fileBytes(findWaveformCacheFile(media)).size(), 13 + 8 * 4);

        WaveFormScanner missing;
        QSignalSpy none(&missing, &WaveFormScanner::finished);
        missing.initiate(places.path(QStringLiteral("work/gone.wav")), 48000);
        QCOMPARE(none.size(), 0);
        // The click scan above left one file in this folder. A second one would mean that the
        // missing media had been given a cache.
        QVERIFY(!QDir(QDir::currentPath() + QStringLiteral("/waveform")).exists()
                || QDir(QDir::currentPath() + QStringLiteral("/waveform")).entryList(QDir::Files).size() == 1);
    }

    void namesAndPlaces()
    {
        Places places;
        const QString working = QDir::currentPath() + QStringLiteral("/waveform/");
        // The two intro files share a base name and differ in contents, so only the key can keep
        // their cache names apart.
        QVERIFY(writeBytes(places.path(QStringLiteral("show/intro.wav")), "wav"));
        QVERIFY(writeBytes(places.path(QStringLiteral("show/intro.flac")), "flac"));
        QVERIFY(writeBytes(places.path(QStringLiteral("elsewhere/wave.wav")), "wave"));
        const QString intro = places.path(QStringLiteral("show/intro.wav"));

        // Without a show file both places are the working folder's.
        WaveformCachePlaces both = waveformCachePlaces(QStringLiteral("x.owf"));
        QCOMPARE(both.showPlace, working + QStringLiteral("x.owf"));
        QCOMPARE(both.workingPlace, both.showPlace);

        // Names: the complete base name and a key of the file's contents.
        const QString name = waveformCacheName(intro);
        QVERIFY2(name.startsWith(QStringLiteral("intro-")) && name.endsWith(QStringLiteral(".owf")), qPrintable(name));
        // The fixed parts take 10 characters and the key 16, so the name has 26.
        QCOMPARE(name.size(), int(QStringLiteral("intro-.owf").size() + 16));
        QVERIFY(name != waveformCacheName(places.path(QStringLiteral("show/intro.flac"))));
        QVERIFY(waveformCacheName(places.path(QStringLiteral("elsewhere/wave.wav"))).startsWith(QStringLiteral("wave-")));
        QFile rewritten(intro);
        QVERIFY(rewritten.open(QIODevice::Append));
        rewritten.write("more");
        rewritten.close();
        // After the append the same path gives another name, so a cache made from the old contents
        // is no longer found. The string in name is out of date from here on, and later checks ask
        // for the name again.
        QVERIFY(waveformCacheName(intro) != name);

        // With a show file, media inside its folder go beside it.
        Utility::setProjectPath(places.path(QStringLiteral("show/show.orv")));
        const QString inside = newWaveformCacheFile(intro);
        QCOMPARE(inside, places.path(QStringLiteral("show/waveform/")) + waveformCacheName(intro));
        QCOMPARE(newWaveformCacheFile(places.path(QStringLiteral("elsewhere/wave.wav"))),
                 working + waveformCacheName(places.path(QStringLiteral("elsewhere/wave.wav"))));

        // The lookup: the show folder's first, then the working folder's.
        QVERIFY(findWaveformCacheFile(intro).isEmpty());
        const WaveformCachePlaces introPlaces = waveformCachePlaces(waveformCacheName(intro));
        // One byte is no readable cache, yet it is found: the lookup goes by the file being there
        // and leaves the contents to the reader.
        QVERIFY(writeBytes(introPlaces.workingPlace, "b"));
        QCOMPARE(findWaveformCacheFile(intro), introPlaces.workingPlace);
        // The working copy stays in place, so the next comparison shows which of two existing
        // files wins.
        QVERIFY(writeBytes(introPlaces.showPlace, "a"));
        QCOMPARE(findWaveformCacheFile(intro), introPlaces.showPlace);
        QVERIFY(findWaveformCacheFile(places.path(QStringLiteral("show/none.wav"))).isEmpty());
    }
};

ORV_TEST_MAIN(TestWaveformCache)
#include "tst_waveformcache.moc"
