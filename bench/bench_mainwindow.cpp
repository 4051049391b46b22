// Main window: from the constructor to the first paint of the shown window.
// Each run is a fresh process (the window's shut-down is once per process).
// Usage: bench_mainwindow [runs]   (offscreen unless QT_QPA_PLATFORM is set)

#include "BenchRuns.h"

#include "app/ProgramServices.h"
#include "core/AppIdentity.h"
#include "windows/MainWindow.h"
#include "core/WindowDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Measures start-up, window construction and first paint in child processes, then prints median,
// least and greatest of each in the parent. In the child, an event filter on the application notes
// the clock at the first paint event sent to any object, and lets events through. The clock is
// restarted just before the window is built, so the paint time includes the constructor. The
// parent stops with status 1 at the first child that returns no figures.
class FirstPaint : public QObject
{
public:
    QElapsedTimer *clock = nullptr;
    qint64 paintedAt = -1;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && paintedAt < 0)
            paintedAt = clock->nsecsElapsed();
        return false;
    }
};

int child(int argc, char *argv[])
{
    // Comes before the identity and the services, so that standard paths already point to Qt's
    // test locations when they are used.
    QStandardPaths::setTestModeEnabled(true);
    applyApplicationIdentity();
    QApplication app(argc, argv);
    // Answers a dialog at once, so no run waits for a user.
    WindowDialogs::setHook([](const WindowDialog &) { return QMessageBox::Discard; });

    QElapsedTimer clock;
    clock.start();
    installProgramServices();
    const qint64 startup = clock.nsecsElapsed();

    FirstPaint paint;
    paint.clock = &clock;
    app.installEventFilter(&paint);
    clock.restart();
    auto *window = new MainWindow;
    const qint64 built = clock.nsecsElapsed();
    window->show();
    // Gives up after 10 seconds, so a window that never paints cannot hang the run.
    while (paint.paintedAt < 0 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    app.removeEventFilter(&paint);
    // The parent reads these three fields by position and asks runChild for exactly 3.
    std::printf("%.1f %.1f %.1f\n", startup / 1e6, built / 1e6, paint.paintedAt / 1e6);
    std::fflush(stdout);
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
    QList<double> startup, built, painted;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 3, 60000);
        if (fields.isEmpty())
            return 1;
        startup << fields[0].toDouble();
        built << fields[1].toDouble();
        painted << fields[2].toDouble();
    }
    auto line = [](const char *label, const QList<double> &v) {
        std::printf("%-40s median %7.1f ms   min %7.1f   max %7.1f\n", label, BenchRuns::median(v),
                    *std::min_element(v.cbegin(), v.cend()), *std::max_element(v.cbegin(), v.cend()));
    };
    std::printf("main window, %d runs (fresh process each)\n", runs);
    line("start-up before the window", startup);
    line("constructor", built);
    line("construction to first paint", painted);
    std::printf("goal: construction to first paint under 1000 ms: %s\n", BenchRuns::median(painted) < 1000 ? "met" : "missed");
    return 0;
}
