// The light patch window's library search over 730 definitions (the shared
// fixture folder copied ten times, the library pointed at the copy), window
// shown:
// - building the window (default library included);
// - one keystroke in the search field, from the key press to the table,
//   boxes and summary refilled and painted: "s" on an empty field (a broad
//   result, 510 rows) and "p" after it ("sp", 70 rows); goal under 30 ms each;
// - the backspace that brings back the whole library.
// Each run is a fresh process; prints each run, then median, min and max with
// the machine load. Run by hand.

#include "BenchRuns.h"

#include "light/library/FixtureLibraryManager.h"
#include "lightwindows/patch/FixtureSearchModel.h"
#include "lightwindows/patch/LightPatchWindow.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>

using namespace Orvalis::Light;

namespace {

constexpr int kCopies = 10;
constexpr int kDefinitions = 730;

bool copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(path, target))
            return false;
    }
    return true;
}

// Sends one key to the field and lets the window paint; in ms.
double keystroke(QLineEdit *field, Qt::Key key, const QString &text)
{
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

int child(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ndefault.warning=false"));
    QTemporaryDir folder;
    for (int i = 0; i < kCopies; ++i) {
        if (!copyFolder(QStringLiteral(ORVALIS_FIXTURE_FOLDER), folder.filePath(QStringLiteral("copy%1").arg(i))))
            return 1;
    }

    QElapsedTimer timer;
    timer.start();
    LightPatchWindow window;
    const double buildMs = timer.nsecsElapsed() / 1e6;
    window.setLibraryPath(folder.path());
    if (window.libraryManager().count() != kDefinitions)
        return 2;
    window.resize(1200, 800);
    window.show();
    QCoreApplication::processEvents();

    auto *field = window.findChild<QLineEdit *>(QStringLiteral("lightPatchSearchField"));
    auto *model = window.findChild<FixtureSearchModel *>();
    field->setFocus();
    const double broadMs = keystroke(field, Qt::Key_S, QStringLiteral("s"));
    const int broad = model->rowCount();
    const double narrowMs = keystroke(field, Qt::Key_P, QStringLiteral("p"));
    const int narrow = model->rowCount();
    keystroke(field, Qt::Key_Backspace, QString());
    const double backMs = keystroke(field, Qt::Key_Backspace, QString());
    if (field->text() != QString() || model->rowCount() != kDefinitions || broad <= narrow || broad == kDefinitions)
        return 3;
    std::fprintf(stderr, "rows: s %d, sp %d\n", broad, narrow);
    std::printf("%.3f %.3f %.3f %.3f\n", buildMs, broadMs, narrowMs, backMs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    std::printf("Light patch window, library of %d definitions; %d runs (fresh process each)\n", kDefinitions, runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<double> builds, broads, narrows, backs;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 4, 120000);
        if (fields.isEmpty())
            return 1;
        builds.append(fields[0].toDouble());
        broads.append(fields[1].toDouble());
        narrows.append(fields[2].toDouble());
        backs.append(fields[3].toDouble());
        std::printf("  run %d: build %.2f ms, \"s\" %.2f ms, \"sp\" %.2f ms, back to all %.2f ms\n", i, builds.last(),
                    broads.last(), narrows.last(), backs.last());
    }
    BenchRuns::printSummary("window built (default library)", builds, "ms", "");
    BenchRuns::printSummary("keystroke \"s\" (broad result)", broads, "ms", " (goal < 30 ms)");
    BenchRuns::printSummary("keystroke \"p\" after it (narrow result)", narrows, "ms", " (goal < 30 ms)");
    BenchRuns::printSummary("backspace to the whole library", backs, "ms", " (goal < 30 ms)");
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
