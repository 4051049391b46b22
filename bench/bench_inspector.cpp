// The clip inspector selecting 50 audio clips, one after another, each of a
// 10-minute 44.1 kHz stereo WAV (hard links of one file made by sox, so each
// clip has a media file and a cache of its own) whose ".owf" cache exists:
// - setClip on the GUI thread (goal under 5 ms);
// - from setClip until the waveform is shown from the cache (goal under
//   150 ms).
// Each run is a fresh process; prints each run's median and maximum over
// the 50 selections, then median, min and max over the runs with the
// machine load. Run by hand.

#include "BenchRuns.h"

#include "audio/waveform/WaveFormScanner.h"
#include "audio/waveform/WaveformCache.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "light/render/LightController.h"
#include "windows/inspector/ClipInspector.h"
#include "windows/inspector/WaveFormScene.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSeconds = 600;
constexpr int kClips = 50;

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

QString mediaPath(const QString &folder, int i)
{
    return folder + QStringLiteral("/clip%1.wav").arg(i, 2, 10, QLatin1Char('0'));
}

int child(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString folder = qEnvironmentVariable("BENCH_INSPECTOR_FOLDER");
    if (!QFileInfo(folder).isDir())
        return 1;
    Utility::setProjectPath(folder + QStringLiteral("/show.orv"));
    Orvalis::Light::LightController::instance();

    QWidget owner;
    std::vector<Clip *> clips;
    for (int i = 0; i < kClips; ++i) {
        auto *clip = new Clip(&owner);
        clip->setType(Utility::Audio);
        clip->setName(QStringLiteral("clip %1").arg(i));
        clip->setFilepath(mediaPath(folder, i));
        clips.push_back(clip);
    }
    auto inspector = std::make_unique<ClipInspector>();
    inspector->resize(1200, 600);
    inspector->show();
    if (!QTest::qWaitForWindowExposed(inspector.get()))
        return 2;

    QList<double> selects, shown;
    QElapsedTimer timer;
    for (Clip *clip : clips) {
        timer.start();
        inspector->setClip(clip);
        selects.append(msSince(timer));
        WaveFormScene *scene = inspector->currentWaveformScene();
        while (scene->peakItems().size() != 2) {
            if (timer.elapsed() > 20000)
                return 3;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        shown.append(msSince(timer));
        if (inspector->mediaLengthMs() != kSeconds * 1000)
            return 4;
        // The zero-delay fit and the paint that follow the waveform.
        QCoreApplication::processEvents();
    }
    inspector.reset();
    // The first selection builds the pages' layout and loads the waiting
    // picture: it is reported apart from the slowest of the others.
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f\n", BenchRuns::median(selects),
                *std::max_element(selects.cbegin() + 1, selects.cend()), BenchRuns::median(shown),
                *std::max_element(shown.cbegin() + 1, shown.cend()), selects.first(), shown.first());
    std::fflush(stdout);
    Orvalis::Light::LightController::instance()->shutdown();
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
    if (!dir.isValid())
        return 1;
    // The children's settings and caches stay in the temporary folder.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    const QString source = dir.filePath(QStringLiteral("source.wav"));
    QProcess sox;
    sox.start(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                      QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
                                      QStringLiteral("16"), source, QStringLiteral("synth"),
                                      QString::number(kSeconds), QStringLiteral("sine"), QStringLiteral("100-4000"),
                                      QStringLiteral("vol"), QStringLiteral("0.5")});
    if (!sox.waitForFinished(600000) || sox.exitCode() != 0) {
        std::fprintf(stderr, "sox could not make the media\n");
        return 1;
    }
    // The caches, prepared before any timing: one scan, then a copy under
    // each clip's own cache name.
    Utility::setProjectPath(dir.filePath(QStringLiteral("show.orv")));
    const QString scanned = dir.filePath(QStringLiteral("source.owf"));
    {
        WaveFormScanner scanner(source, 44100);
        scanner.createFile(scanned);
        if (scanner.channelCount() != 2) {
            std::fprintf(stderr, "the media could not be scanned\n");
            return 1;
        }
    }
    for (int i = 0; i < kClips; ++i) {
        const QString media = mediaPath(dir.path(), i);
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(media).constData()) != 0) {
            std::fprintf(stderr, "cannot link %s\n", qPrintable(media));
            return 1;
        }
        const QString cache = waveformCachePlaces(waveformCacheName(media)).showPlace;
        QDir().mkpath(QFileInfo(cache).absolutePath());
        if (!QFile::copy(scanned, cache)) {
            std::fprintf(stderr, "cannot place the cache %s\n", qPrintable(cache));
            return 1;
        }
    }
    qputenv("BENCH_INSPECTOR_FOLDER", dir.path().toUtf8());

    std::printf("Clip inspector: %d audio clips of %d s, 44.1 kHz stereo, cached; %d runs (fresh process each)\n",
                kClips, kSeconds, runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<double> selects, selectMax, shown, shownMax, firstSelect, firstShown;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 6, 600000);
        if (fields.isEmpty())
            return 1;
        selects.append(fields[0].toDouble());
        selectMax.append(fields[1].toDouble());
        shown.append(fields[2].toDouble());
        shownMax.append(fields[3].toDouble());
        firstSelect.append(fields[4].toDouble());
        firstShown.append(fields[5].toDouble());
        std::printf("  run %d: setClip median %.3f ms (max %.3f, first %.3f), shown median %.1f ms (max %.1f, "
                    "first %.1f)\n",
                    i, selects.last(), selectMax.last(), firstSelect.last(), shown.last(), shownMax.last(),
                    firstShown.last());
    }
    BenchRuns::printSummary("setClip, median of 50", selects, "ms", " (goal < 5 ms)");
    BenchRuns::printSummary("setClip, slowest after the first", selectMax, "ms", " (goal < 5 ms)");
    BenchRuns::printSummary("setClip, first selection", firstSelect, "ms", "");
    BenchRuns::printSummary("waveform shown from the cache, median of 50", shown, "ms", " (goal < 150 ms)");
    BenchRuns::printSummary("waveform shown from the cache, slowest after the first", shownMax, "ms", " (goal < 150 ms)");
    BenchRuns::printSummary("waveform shown from the cache, first selection", firstShown, "ms", "");
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
