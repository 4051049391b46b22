// The fixture library's folder scan over a large library: the shared folder
// of Open Fixture Library files copied ten times into a temporary folder
// (730 fixture files, the manufacturers' list and redirect stubs beside
// them), scanned by FixtureLibraryManager::loadLibrary as at start-up.
// Measured: the wall time of the scan, the importer's warnings going to
// stderr as a user's would. Each run is a fresh process.
// Usage: bench_fixturelibrary [runs]

#include "BenchRuns.h"

#include "light/library/FixtureLibraryManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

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

int child(int argc, char *argv[])
{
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
    return 0;
}
