// Workspaces of a show file: restoring a show whose layout names 300 dock
// workspaces (as a damaged or hostile file may), in the window as the
// program builds it. Each run is a fresh process.
// Usage: bench_workspaces [runs]   (offscreen unless QT_QPA_PLATFORM is set;
// BENCH_WORKSPACES=<n> names another count)

#include "BenchRuns.h"

#include "app/ProgramServices.h"
#include "core/AppIdentity.h"
#include "windows/DockWorkspaceManager.h"
#include "windows/MainWindow.h"
#include "core/WindowDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace {

// Read once per process during static initialisation; a set but non-numeric BENCH_WORKSPACES gives
// 0, so the show then names no workspaces.
const int kWorkspaces =
    qEnvironmentVariableIsSet("BENCH_WORKSPACES") ? qEnvironmentVariableIntValue("BENCH_WORKSPACES") : 300;

// Saves a fresh window's show, swaps in the large workspace list and times its restore into that
// same window. The printed line holds the two fields main() reads: milliseconds, then windows
// opened.
int child(int argc, char *argv[])
{
    // Comes before the identity and services, so standard paths they look up already point to the
    // test locations.
    QStandardPaths::setTestModeEnabled(true);
    applyApplicationIdentity();
    QApplication app(argc, argv);
    WindowDialogs::setHook([](const WindowDialog &) { return QMessageBox::Discard; });
    installProgramServices();

    auto *window = new MainWindow;
    window->show();
    QCoreApplication::processEvents();
    QJsonObject show;
    window->buildProject(show);
    // toObject() gives a copy, so the edited layout has to be inserted into the show again below.
    QJsonObject layout = show.value(QStringLiteral("workspace_layout")).toObject();
    QJsonArray workspaces;
    const QStringList docks = {QStringLiteral("mixerDockWidget"), QStringLiteral("clockDockWidget")};
    for (int i = 0; i < kWorkspaces; ++i) {
        QJsonObject workspace;
        workspace.insert(QStringLiteral("id"), QStringLiteral("workspace_%1").arg(i + 1));
        workspace.insert(QStringLiteral("title"), QStringLiteral("Booth %1").arg(i + 1));
        // The docks alternate: workspace_1 names the mixer, workspace_2 the clock, workspace_3 the
        // mixer again. With 300 workspaces each dock is claimed 150 times.
        workspace.insert(QStringLiteral("docks"), QJsonArray{docks.at(i % docks.size())});
        workspaces.append(workspace);
    }
    layout.insert(QStringLiteral("workspaces"), workspaces);
    show.insert(QStringLiteral("workspace_layout"), layout);

    QElapsedTimer clock;
    clock.start();
    window->restoreProject(show);
    // Inside the timed span, so work the restore leaves to the event loop counts too.
    QCoreApplication::processEvents();
    const qint64 restored = clock.nsecsElapsed();
    const qsizetype opened = window->dockWorkspaceManager()->workspaceWindows().size();
    std::printf("%.1f %lld\n", restored / 1e6, static_cast<long long>(opened));
    // Piped output is buffered; flushing gets the result out before the window is torn down.
    std::fflush(stdout);
    // The window must go before app, which is destroyed on return.
    delete window;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    QList<double> restored;
    int opened = 0;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 2, 120000);
        if (fields.isEmpty())
            return 1;
        restored << fields[0].toDouble();
        // Overwritten each run, so the summary shows the last run's count.
        opened = fields[1].toInt();
    }
    std::printf("show with %d workspaces, %d runs (fresh process each): %d workspaces opened\n", kWorkspaces, runs,
                opened);
    std::printf("%-40s median %7.1f ms   min %7.1f   max %7.1f\n", "restore of the show", BenchRuns::median(restored),
                *std::min_element(restored.cbegin(), restored.cend()),
                *std::max_element(restored.cbegin(), restored.cend()));
    // Judged on the median: 1800, 1900 and 2600 ms still meet the goal. A miss leaves the exit
    // status at 0.
    std::printf("goal: under 2000 ms: %s\n", BenchRuns::median(restored) < 2000 ? "met" : "missed");
    return 0;
}
