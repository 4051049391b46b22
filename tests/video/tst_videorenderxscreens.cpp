// Render windows full screen on two real X screens: an Xvfb server with two
// screens (no Xinerama), a child process of this program showing one solid
// colour per screen, and a capture of each screen's root window.

#include "OrvTest.h"

#include "video/VideoSurface.h"
#include "video/VideoSurfaceWindow.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Passed by the test to a second run of this same program; main() looks for it as the first
// argument and then acts as the child.
const char kChildArgument[] = "--render-child";

// Indexed by screen number. The child paints with these and the test compares captures against
// them, so both sides must read the same list.
const QList<QColor> &screenColours()
{
    static const QList<QColor> colours{QColor(255, 64, 0), QColor(0, 128, 255)};
    return colours;
}

// Must agree, in order, with the two -screen arguments given to Xvfb: the child's window geometry
// and the captures are both checked against these.
const QList<QSize> &screenSizes()
{
    static const QList<QSize> sizes{QSize(1920, 1080), QSize(1280, 720)};
    return sizes;
}

// Children end with this process, whatever way it ends (SIGTERM lets the
// X server remove its socket and lock).
void dieWithParent(QProcess &process)
{
    // The modifier runs in the forked child before the program is executed, so it has to be
    // installed before start().
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Asks politely first: end of input, which the render child takes as its cue to quit, and SIGTERM.
// A process still running after 3 seconds is killed.
void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.closeWriteChannel();
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// Reads from the process's standard output until a line equal to `line`
// comes, the process ends or the time runs out.
bool waitForLine(QProcess &process, const QByteArray &line, int timeoutMs, QByteArray *seen = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        while (process.canReadLine()) {
            const QByteArray read = process.readLine().trimmed();
            if (seen)
                *seen = read;
            // An empty `line` accepts whatever line comes next; that is how the display number and
            // the window geometry are read through `seen`.
            if (line.isEmpty() || read == line)
                return true;
        }
        // Checked only after the buffered lines are used up, so a last line printed just before
        // the process ended is still found.
        if (process.state() == QProcess::NotRunning)
            return false;
        // Waits in short slices so that the end of the process and the time limit are looked at
        // again about five times a second.
        process.waitForReadyRead(200);
    }
    return false;
}

// The child: one surface and one full-screen render window per screen.
// Says "ready" once both windows are exposed and stays until its standard
// input closes.
int runRenderChild(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() != 2) {
        std::fprintf(stderr, "expected 2 screens, found %d\n", int(screens.size()));
        // Ends before "ready" is printed, so the parent's wait fails early and shows the message
        // above.
        return 2;
    }
    QList<VideoSurface *> surfaces;
    QList<VideoSurfaceWindow *> windows;
    for (int i = 0; i < 2; ++i) {
        auto *surface = new VideoSurface(i, &app);
        // 64x36 has the same 16:9 shape as both screens (30 times smaller than 1920x1080, 20 times
        // smaller than 1280x720), so the picture can fill each one without bars.
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(screenColours().at(i));
        surface->setImage(picture);
        surface->setAlpha(1.0);
        auto *window = new VideoSurfaceWindow(i);
        window->setSurfaces({surface});
        window->setWarpVisible(false);
        // The screen is chosen before going full screen, so that the window takes the size of that
        // screen and not of the default one.
        window->setScreen(screens.at(i));
        window->setFullscreen(true);
        surfaces << surface;
        windows << window;
    }

    QTimer poll;
    // Returns early until both windows are exposed, then stops the timer, so "ready" and the
    // geometry are printed once.
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        for (VideoSurfaceWindow *window : windows)
            if (!window->windowHandle() || !window->windowHandle()->isExposed())
                return;
        poll.stop();
        for (VideoSurfaceWindow *window : windows)
            window->repaint();
        std::printf("ready\n");
        // One line per window in screen order, after "ready"; the parent reads them in exactly
        // this order.
        for (VideoSurfaceWindow *window : windows)
            std::printf("%d %d %d %d\n", window->x(), window->y(), window->width(), window->height());
        // Standard output is a pipe here and so is buffered; without the flush the parent would
        // wait for "ready" until its time ran out.
        std::fflush(stdout);
    });
    poll.start(50);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        // A read of 0 bytes means the parent closed the pipe; bytes that do arrive are ignored.
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    const int result = app.exec();
    // The windows have no parent and are deleted here, while the application still exists; the
    // surfaces belong to `app` and go after them.
    qDeleteAll(windows);
    return result;
}

} // namespace

class TestVideoRenderXScreens : public QObject
{
    Q_OBJECT

private slots:
    void fullScreenWindowFillsEachXScreen()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
        if (xvfb.isEmpty() || import.isEmpty())
            QSKIP("Xvfb (package xvfb) and import (package imagemagick) are needed: run scripts/install-deps.sh");

        // Xvfb picks a free display itself and prints it once it accepts
        // connections.
        QProcess server;
        dieWithParent(server);
        // The display number is taken from the first line of standard output, so the server's
        // messages on standard error must not mix with it.
        server.setProcessChannelMode(QProcess::SeparateChannels);
        server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1920x1080x24", "-screen",
                            "1", "1280x720x24"});
        QProcess child;
        dieWithParent(child);
        // Also runs when a QVERIFY returns early. The child is stopped before the server so that
        // it does not lose its display while running.
        auto cleanup = qScopeGuard([&] {
            stop(child);
            stop(server);
        });
        QVERIFY2(server.waitForStarted(5000), qPrintable(server.errorString()));
        QByteArray displayNumber;
        QVERIFY2(waitForLine(server, QByteArray(), 20000, &displayNumber),
                 server.readAllStandardError().constData());
        bool numeric = false;
        displayNumber.toInt(&numeric);
        QVERIFY2(numeric, displayNumber.constData());
        const QString display = QStringLiteral(":") + QString::fromLatin1(displayNumber);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        // No screen suffix here: the child opens the whole display and finds both screens on it.
        environment.insert(QStringLiteral("DISPLAY"), display);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArgument)});
        QVERIFY2(child.waitForStarted(5000), qPrintable(child.errorString()));
        QVERIFY2(waitForLine(child, "ready", 30000), child.readAllStandardError().constData());
        // Each X screen has its own origin, so both windows are at 0 0: the lines are "0 0 1920
        // 1080" and "0 0 1280 720".
        for (int i = 0; i < 2; ++i) {
            QByteArray geometry;
            QVERIFY(waitForLine(child, QByteArray(), 5000, &geometry));
            const QSize size = screenSizes().at(i);
            QCOMPARE(geometry, QByteArray("0 0 ") + QByteArray::number(size.width()) + ' '
                                   + QByteArray::number(size.height()));
        }

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (int i = 0; i < 2; ++i) {
            const QString file = dir.filePath(QStringLiteral("screen%1.png").arg(i));
            QProcessEnvironment captureEnvironment = QProcessEnvironment::systemEnvironment();
            // The suffix picks the screen whose root window is captured: display ":5" gives ":5.0"
            // and then ":5.1".
            captureEnvironment.insert(QStringLiteral("DISPLAY"), display + QStringLiteral(".%1").arg(i));
            // The first paint may still be on its way: capture until it shows.
            QString fault;
            QElapsedTimer timer;
            timer.start();
            do {
                QProcess capture;
                dieWithParent(capture);
                capture.setProcessEnvironment(captureEnvironment);
                capture.start(import, {"-window", "root", file});
                if (!capture.waitForFinished(20000) || capture.exitCode() != 0) {
                    fault = QStringLiteral("import failed: ") + QString::fromLocal8Bit(capture.readAllStandardError());
                    stop(capture);
                    // In a do-while loop this jumps to the time check, so a failed import is tried
                    // again until 10 seconds have passed; `fault` keeps the latest reason.
                    continue;
                }
                fault = screenFault(QImage(file), screenSizes().at(i), screenColours().at(i));
                if (fault.isEmpty())
                    break;
                QTest::qWait(200);
            } while (timer.elapsed() < 10000);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("screen %1: %2").arg(i).arg(fault)));
        }

        // The child ends when its input closes.
        child.closeWriteChannel();
        // The child must quit by itself here; the guard's later stop() then finds it not running
        // and returns at once.
        QVERIFY(child.waitForFinished(10000));
        const QByteArray childOutput = child.readAllStandardError().right(4000);
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, childOutput.constData());
    }

private:
    // Empty when the whole capture has the colour: a grid of points over
    // the screen, its corners and edges included.
    static QString screenFault(const QImage &image, const QSize &size, const QColor &colour)
    {
        if (image.isNull())
            return QStringLiteral("unreadable capture");
        // Also keeps the sample points below inside the image.
        if (image.size() != size)
            return QStringLiteral("capture of %1x%2").arg(image.width()).arg(image.height());
        constexpr int steps = 16;
        for (int gy = 0; gy <= steps; ++gy) {
            for (int gx = 0; gx <= steps; ++gx) {
                // 17 by 17 points. The last step would land one past the edge, so it is clamped:
                // on a 1920 wide screen gx = 8 gives 960 and gx = 16 gives 1919, not 1920.
                const int x = std::min(size.width() - 1, gx * size.width() / steps);
                const int y = std::min(size.height() - 1, gy * size.height() / steps);
                const QColor seen = image.pixelColor(x, y);
                if (seen.rgb() != colour.rgb())
                    return QStringLiteral("(%1, %2) is %3, not %4").arg(x).arg(y).arg(seen.name(), colour.name());
            }
        }
        return QString();
    }
};

// The child branch comes before the QApplication below because runRenderChild() creates its own,
// and a process may have only one.
int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], kChildArgument) == 0)
        return runRenderChild(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    applyApplicationIdentity();
    QApplication app(argc, argv);
    OrvTest::closeStrayModalDialogs(app);
    TestVideoRenderXScreens tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_videorenderxscreens.moc"
