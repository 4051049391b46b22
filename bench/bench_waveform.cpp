// Waveforms of a 1-hour, 48 kHz stereo WAV (a sine sweep made by sox once,
// in the temporary folder):
// - the scan and the cache file written (createFile; goal under 4 s on one
//   core), with the file's size;
// - the cache read back (goal under 0.3 s);
// - a switch of level of detail of items built from lanes (goal under 1 ms);
// - the fitted view painted (goal under 16 ms).
// Each run is a fresh process; prints each run, then median, min and max
// with the machine load. Run by hand.

#include "BenchRuns.h"

#include "audio/waveform/WaveFormScanner.h"
#include "audio/waveform/WaveformCache.h"
#include "windows/inspector/WaveFormEditor.h"
#include "windows/inspector/WaveFormScene.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kSeconds = 3600;

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

int child(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString media = qEnvironmentVariable("BENCH_WAVEFORM_MEDIA");
    QTemporaryDir dir;
    if (!QFileInfo::exists(media) || !dir.isValid())
        return 1;
    const QString cache = dir.filePath(QStringLiteral("hour.owf"));

    QElapsedTimer timer;
    timer.start();
    {
        BenchRuns::ProfiledStep profiled("scan");
        // createFile scans afresh, whatever cache exists.
        WaveFormScanner fresh(media, 48000);
        fresh.createFile(cache);
        if (fresh.channelCount() != 2)
            return 2;
    }
    const double scanMs = msSince(timer);
    const double sizeMb = QFileInfo(cache).size() / 1e6;

    double duration = 0;
    QList<WaveformChannelLevels> levels;
    timer.restart();
    if (!readWaveformFile(cache, &duration, &levels) || levels.size() != 2)
        return 3;
    const double readMs = msSince(timer);

    QList<WaveformChannelLanes> lanes;
    for (int c = 0; c < levels.size(); ++c)
        lanes.append(buildChannelLanes(levels.at(c), 50 + 120.0 * c, c % 2 == 1));
    WaveFormScene scene;
    scene.setWaveform(levels, lanes, duration);
    WaveFormEditor view(nullptr, &scene);
    view.resize(1200, 260);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 4;
    view.fitWholeClipHorizontally();
    QCoreApplication::processEvents();

    // Level switches: 0.3 (level 2) and 1 (level 1), back and forth.
    QList<double> switches;
    for (int i = 0; i < 20; ++i) {
        timer.restart();
        scene.setHorizontalScale(i % 2 ? 1.0 : 0.3);
        switches.append(msSince(timer));
        if (scene.peakItems().first()->currentLevel() != (i % 2 ? 1 : 2))
            return 5;
    }

    // The fitted view painted (level 3 at this scale).
    view.fitWholeClipHorizontally();
    QList<double> paints;
    for (int i = 0; i < 6; ++i) {
        timer.restart();
        view.viewport()->repaint();
        paints.append(msSince(timer));
    }
    paints.removeFirst();

    std::printf("%.3f %.3f %.3f %.4f %.3f\n", scanMs, sizeMb, readMs, BenchRuns::median(switches),
                BenchRuns::median(paints));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    QTemporaryDir dir;
    const QString media = dir.filePath(QStringLiteral("hour.wav"));
    QProcess sox;
    sox.start(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                                      QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
                                      QStringLiteral("16"), media, QStringLiteral("synth"),
                                      QString::number(kSeconds), QStringLiteral("sine"), QStringLiteral("100-4000"),
                                      QStringLiteral("vol"), QStringLiteral("0.5")});
    if (!sox.waitForFinished(600000) || sox.exitCode() != 0) {
        std::fprintf(stderr, "sox could not make the media\n");
        return 1;
    }
    qputenv("BENCH_WAVEFORM_MEDIA", media.toUtf8());
    std::printf("Waveform of a %d s, 48 kHz stereo WAV; %d runs (fresh process each)\n", kSeconds, runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<double> scans, sizes, reads, switches, paints;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 5, 600000);
        if (fields.isEmpty())
            return 1;
        scans.append(fields[0].toDouble());
        sizes.append(fields[1].toDouble());
        reads.append(fields[2].toDouble());
        switches.append(fields[3].toDouble());
        paints.append(fields[4].toDouble());
        std::printf("  run %d: scan and write %.0f ms (%.1f MB), read %.1f ms, level switch %.4f ms, paint %.2f ms\n",
                    i, scans.last(), sizes.last(), reads.last(), switches.last(), paints.last());
    }
    BenchRuns::printSummary("scan and cache written", scans, "ms", " (goal < 4000 ms)");
    BenchRuns::printSummary("cache read back", reads, "ms", " (goal < 300 ms)");
    BenchRuns::printSummary("level of detail switched, lane form", switches, "ms", " (goal < 1 ms)");
    BenchRuns::printSummary("fitted view painted", paints, "ms", " (goal < 16 ms)");
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
