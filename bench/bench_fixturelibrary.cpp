// The fixture library's folder scan over a large library: the shared folder
// of Open Fixture Library files copied ten times into a temporary folder
// (730 fixture files, the manufacturers' list and redirect stubs beside
// them), scanned by FixtureLibraryManager::loadLibrary as at start-up.
// Measured: the wall time of the scan, the importer's warnings going to
// stderr as a user's would.
//
// Then three files far larger than real ones (tests/common/LargeFixtureFiles.h):
// 100,000 fine channel aliases, 100,000 pixel groups (about 1 MB each) and a
// definition in the program's own form with a mode of 1,000,000 channels.
// For each: the import of the file alone (from its bytes on disk to the
// definition), and the road of the start: a light patch window made with
// the file in its fixtures folder, how long its construction holds the GUI
// thread, the longest stall of the event loop while the library is read,
// and the time until the library is shown. Left out: painting (offscreen).
// Each run is a fresh process; then the same with four spinning threads.
// BENCH_LARGE_SCALE (default 1) scales the three sizes.
// Usage: bench_fixturelibrary [runs]

#include "BenchRuns.h"
#include "LargeFixtureFiles.h"
#include "Spinners.h"

#include "light/library/FixtureLibraryImporter.h"
#include "light/library/FixtureLibraryManager.h"
#include "lightwindows/patch/LightPatchWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kCopies = 10;
constexpr double kGoalMs = 1000;
const char *const kFolderVariable = "BENCH_FIXTURE_LIBRARY";

QString fixtureFolder()
{
    return QDir::cleanPath(QStringLiteral(ORVALIS_FIXTURE_FOLDER));
}

// Copies every file below source into target, keeping the folders.
int copyTree(const QString &source, const QString &target)
{
    int files = 0;
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString copy = target + QLatin1Char('/') + QDir(source).relativeFilePath(path);
        if (!QDir().mkpath(QFileInfo(copy).absolutePath()) || !QFile::copy(path, copy))
            return -1;
        ++files;
    }
    return files;
}

struct LargeFile
{
    const char *name;
    const char *label;
    int size;
    QByteArray (*make)(int);
};

const LargeFile kLargeFiles[] = {
    {"aliases", "100,000 fine aliases", 100000, LargeFixtureFiles::fineAliases},
    {"groups", "100,000 pixel groups", 100000, LargeFixtureFiles::pixelGroups},
    {"channels", "own form, 1,000,000 channels", 1000000, LargeFixtureFiles::ownFormChannels},
};

const LargeFile *largeFile(const QByteArray &name)
{
    for (const LargeFile &file : kLargeFiles) {
        if (name == file.name)
            return &file;
    }
    return nullptr;
}

double scale()
{
    const double value = qEnvironmentVariable("BENCH_LARGE_SCALE").toDouble();
    return value > 0 ? value : 1.0;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// "import <name>": the importer on the file alone; "window <name>": a patch
// window made with the file in the fixtures folder of its working folder.
// Prints: import ms, file bytes; or construction ms, longest stall ms,
// ms until the library is shown, definitions.
int largeChild(int argc, char *argv[], const QByteArray &step, const LargeFile &large)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fixtures/acme/large.json"));
    const QByteArray content = large.make(int(large.size * scale()));
    if (!writeFile(path, content))
        return 1;
    std::unique_ptr<Spinners> busy;
    if (qEnvironmentVariableIsSet("BENCH_BUSY"))
        busy = std::make_unique<Spinners>(4);

    if (step == "import") {
        QElapsedTimer timer;
        timer.start();
        QStringList errors;
        const QList<Orvalis::Light::FixtureDefinition> definitions
            = Orvalis::Light::OpenFixtureLibraryImporter().importFile(path, &errors);
        std::printf("%.2f %lld\n", timer.nsecsElapsed() / 1e6, qlonglong(content.size()));
        return definitions.size() <= 1 ? 0 : 2;
    }

    QDir::setCurrent(folder.path());
    QElapsedTimer timer;
    timer.start();
    auto *window = new Orvalis::Light::LightPatchWindow;
    const double constructionMs = timer.nsecsElapsed() / 1e6;
    // The event loop's longest stall: the gaps between ticks of a 1 ms timer.
    double longest = 0;
    QElapsedTimer tick;
    tick.start();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, tick.nsecsElapsed() / 1e6);
        tick.restart();
    });
    ticker.start(1);
    while (window->libraryManager().count() == 0 && timer.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double readyMs = timer.nsecsElapsed() / 1e6;
    longest = std::max(longest, tick.nsecsElapsed() / 1e6);
    std::printf("%.2f %.2f %.2f %d\n", constructionMs, longest, readyMs, window->libraryManager().count());
    delete window;
    return 0;
}

int child(int argc, char *argv[])
{
    if (argc > 3) {
        const LargeFile *large = largeFile(argv[3]);
        return large ? largeChild(argc, argv, argv[2], *large) : 1;
    }
    QCoreApplication app(argc, argv);
    const QString folder = qEnvironmentVariable(kFolderVariable);
    Orvalis::Light::FixtureLibraryManager manager;
    QElapsedTimer timer;
    timer.start();
    {
        BenchRuns::ProfiledStep profiled("scan");
        manager.loadLibrary(folder);
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%.2f %d\n", ms, manager.count());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    QTemporaryDir library;
    int files = 0;
    for (int copy = 0; copy < kCopies; ++copy) {
        const int copied = copyTree(fixtureFolder(), library.filePath(QStringLiteral("copy%1").arg(copy)));
        if (copied <= 0) {
            std::fprintf(stderr, "cannot copy the fixture files of %s\n", qPrintable(fixtureFolder()));
            return 1;
        }
        files += copied;
    }
    qputenv(kFolderVariable, QFile::encodeName(library.path()));

    std::printf("Fixture library scan: %s copied %d times (%d files); %d runs, each a fresh process\n",
                qPrintable(fixtureFolder()), kCopies, files, runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<double> times;
    int definitions = 0;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 2, 120000);
        if (fields.isEmpty())
            return 1;
        times << fields[0].toDouble();
        definitions = fields[1].toInt();
    }
    const double median = BenchRuns::median(times);
    std::printf("  scan wall time   median %9.2f ms   min %9.2f   max %9.2f   goal < %g ms: %s\n", median,
                *std::min_element(times.cbegin(), times.cend()), *std::max_element(times.cbegin(), times.cend()),
                kGoalMs, median < kGoalMs ? "met" : "MISSED");
    std::printf("  definitions      %d   per file %.3f ms\n", definitions, files > 0 ? median / files : 0.0);
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());

    std::printf("\nLarge files (scale %g); %d runs each, fresh process each\n", scale(), runs);
    for (const bool busy : {false, true}) {
        if (busy)
            qputenv("BENCH_BUSY", "1");
        else
            qunsetenv("BENCH_BUSY");
        std::printf("%s; load: %s\n", busy ? "machine busy (four spinning threads)" : "machine as it is",
                    BenchRuns::machineLoad().constData());
        for (const LargeFile &large : kLargeFiles) {
            QList<double> imports, constructions, stalls, ready;
            qlonglong bytes = 0;
            for (int i = 0; i < runs; ++i) {
                const QList<QByteArray> imported
                    = BenchRuns::runChild(i, 2, 900000, {QStringLiteral("import"), QLatin1String(large.name)});
                const QList<QByteArray> started
                    = BenchRuns::runChild(i, 4, 900000, {QStringLiteral("window"), QLatin1String(large.name)});
                if (imported.isEmpty() || started.isEmpty())
                    return 1;
                imports << imported[0].toDouble();
                bytes = imported[1].toLongLong();
                constructions << started[0].toDouble();
                stalls << started[1].toDouble();
                ready << started[2].toDouble();
            }
            std::printf("  %s (%.2f MB)\n", large.label, bytes / 1e6);
            BenchRuns::printSummary("    import of the file          ", imports, "ms", "");
            BenchRuns::printSummary("    window construction         ", constructions, "ms", "");
            BenchRuns::printSummary("    longest event-loop stall    ", stalls, "ms", "");
            BenchRuns::printSummary("    library shown after         ", ready, "ms", "");
        }
    }
    return 0;
}
