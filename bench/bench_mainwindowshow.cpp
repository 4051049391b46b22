// Main window: the start-up to the first paint, then a 1,000-scene by
// 32-track show (a clip in every second cell) opened with Load up to the
// painted window, GO on its first scenes (the key's command to the players'
// play calls, sounds on the null output) and Save.
// Each run is a fresh process (the window's shut-down is once per process).
// Usage: bench_mainwindowshow [runs]   (offscreen unless QT_QPA_PLATFORM is set)

#include "BenchRuns.h"
#include "BenchTone.h"
#include "LargeShow.h"

#include "app/ProgramServices.h"
#include "core/AppIdentity.h"
#include "core/JsonWriter.h"
#include "core/UndoStack.h"
#include "core/Utility.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "windows/MainWindow.h"
#include "core/WindowDialogs.h"


#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

// Times the main window's life with a large show: first paint, open, GO and save, one child
// process per run. The child's steps build on each other: it writes a show file from its own
// window's sections, empties the project, loads the file, triggers GO on the loaded table and
// saves to the same path. Hooks answer message boxes and file dialogs, so nothing waits for a
// user. Checks on table size, cells played and saved size end the child with status 1 before it
// prints figures. The parent gathers six fields per child and judges medians against the goals.
constexpr int kScenes = 1000;
constexpr int kTracks = 32;
// Rows 0 to 8 get the tone. GO is triggered one time fewer, 8 times.
constexpr int kGoScenes = 9; // scenes whose cells hold a real sound

// Milliseconds since this process started (the kernel's record, in clock
// ticks), so that loading the libraries counts.
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name, the record's second field, stands in parentheses and may itself hold
    // spaces or a closing one, so the split starts after the last parenthesis. The list then
    // begins at the third field, and index 19 is the 22nd, the start time.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    // The kernel gives ticks since boot: at 100 ticks per second, 12345 is 123.45 s, which limits
    // the precision to 10 ms.
    const double startSeconds = fields.at(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    // This clock counts from boot and includes time suspended, as the start time does. A clock
    // that stops in suspend would give too small a difference.
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + now.tv_nsec / 1e9 - startSeconds) * 1000.0;
}

// The first paint of the main window, as the operator first sees it.
class FirstPaint : public QObject
{
public:
    // Below zero means no paint has been seen, and only then does the filter write it.
    double at = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // isWidgetType() must come before the cast. window() leads to the top-level widget, so a
        // paint of any child inside the main window counts, while one in another top-level window
        // does not.
        if (at < 0 && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window()->inherits("MainWindow"))
            at = msSinceProcessStart();
        return false;
    }
};


// Several passes, because handling one event can post others that a single pass may leave in the
// queue.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

int child(int argc, char *argv[])
{
    QStandardPaths::setTestModeEnabled(true);
    applyApplicationIdentity();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\ndefault.warning=false"));
    int dialogs = 0;
    WindowDialogs::setHook([&dialogs](const WindowDialog &) {
        ++dialogs;
        return QMessageBox::Discard;
    });
    FirstPaint firstPaint;
    app.installEventFilter(&firstPaint);
    installProgramServices();

    QTemporaryDir folder;
    const QString showPath = folder.filePath(QStringLiteral("large.orv"));
    auto *window = new MainWindow;
    window->resize(1600, 900);
    window->show();
    // Stops at the first paint or after 200 passes, whichever comes first.
    for (int i = 0; i < 200 && firstPaint.at < 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double startup = firstPaint.at;
    app.removeEventFilter(&firstPaint);
    settle();
    const QString tone = folder.filePath(QStringLiteral("tone.wav"));
    if (!BenchTone::write(tone, 48000, 5)) {
        std::fprintf(stderr, "the sound could not be written\n");
        return 1;
    }

    // The show: this window's own sections around 32 audio tracks, the
    // large cue table on those tracks.
    TableauCue *table = window->tableauCue();
    // The table is brought to exactly 32 audio tracks first, because the column descriptions read
    // back from buildProject are passed on to the generated cue section.
    table->deleteAllTrack();
    for (int c = 0; c < kTracks; ++c)
        table->addTrack(Utility::Audio, -1, -1, QJsonObject());
    QJsonObject root;
    window->buildProject(root);
    const QJsonArray columns = root.value(QStringLiteral("tableaucue"))
                                   .toObject()
                                   .value(QStringLiteral("tableCue"))
                                   .toObject()
                                   .value(QStringLiteral("tableColumn"))
                                   .toArray();
    // Replaces the window's own cue section under the same key and leaves the other sections as
    // buildProject wrote them.
    root.insert(QStringLiteral("tableaucue"),
                LargeShow::cueSection(kScenes, kTracks, columns,
                                      [&tone](int row, int) { return row < kGoScenes ? tone : QString(); }));
    {
        QFile file(showPath);
        // The order matters: flush() hands Qt's buffer to the system, and only then can fsync()
        // force it to disk. Otherwise the write-out could fall into the timed open. The block
        // closes the file before it is loaded.
        if (!file.open(QIODevice::WriteOnly) || !JsonWriter::write(file, root) || !file.flush()
            || ::fsync(file.handle()) != 0) {
            std::fprintf(stderr, "the show could not be written\n");
            return 1;
        }
    }
    root = QJsonObject();
    window->newProject();
    sharedUndoStack()->clear();
    settle();
    // A show on disk for a while, not one still being written out.
    QThread::msleep(1000);
    // Taken before Save writes to the same path, since the saved file is later compared with it.
    const qint64 fileSize = QFileInfo(showPath).size();

    // Stands in for the file dialog and holds a reference to showPath, so it is taken out again
    // before this function returns normally.
    Utility::setFileDialogHook([&showPath](bool, int, const QString &, const QString &) { return showPath; });
    QElapsedTimer clock;
    qint64 opened = 0;
    {
        const BenchRuns::ProfiledStep profiled("open");
        clock.start();
        window->load();
        // Inside the timing, so the repaints that loading queues count as part of opening.
        settle();
        opened = clock.nsecsElapsed();
    }
    if (Utility::projectPath() != showPath || table->rowCount() != kScenes || table->columnCount() != kTracks) {
        std::fprintf(stderr, "the show did not open (%d x %d)\n", table->rowCount(), table->columnCount());
        return 1;
    }

    // GO from the first scene on: the transport command Space triggers, to
    // the return of the players' play calls.
    QAction *go = window->findChild<QAction *>(QStringLiteral("actionGo"), Qt::FindDirectChildrenOnly);
    if (!go) {
        std::fprintf(stderr, "no GO command\n");
        return 1;
    }
    table->setPressetAt(0);
    settle();
    QList<double> gos;
    int plays = 0;
    // The counter is captured by reference, and the connection is cut after the loop.
    const QMetaObject::Connection counting =
        QObject::connect(table, &TableauCue::needPlay, [&plays](const QVariantHash &, int, int, bool) { ++plays; });
    for (int i = 0; i < kGoScenes - 1; ++i) {
        {
            const BenchRuns::ProfiledStep profiled("go");
            clock.restart();
            // trigger() returns after the directly connected handlers have run, so their work is
            // in the time. The settle() that follows is not.
            go->trigger();
            gos << clock.nsecsElapsed() / 1e6;
        }
        settle();
    }
    QObject::disconnect(counting);
    if (Mixer *mixer = window->mixer())
        mixer->stopAll();
    settle();
    std::sort(gos.begin(), gos.end());
    // With 8 times this is index 4, the upper of the two middle ones.
    const double goMedian = gos.at(gos.size() / 2);
    // A clip in every second cell gives 16 per scene, so 8 scenes must play at least 8 * 32 / 2 =
    // 128 cells. Fewer would mean that GO was timed without its full work.
    if (plays < (kGoScenes - 1) * kTracks / 2) {
        std::fprintf(stderr, "GO played %d cells\n", plays);
        return 1;
    }

    qint64 saved = 0;
    {
        const BenchRuns::ProfiledStep profiled("save");
        clock.restart();
        window->save();
        saved = clock.nsecsElapsed();
    }
    // A rough guard against timing a save that wrote little or nothing; half the size leaves room
    // for differences in what is written.
    if (QFileInfo(showPath).size() < fileSize / 2) {
        std::fprintf(stderr, "the saved show is too small\n");
        return 1;
    }
    // Six fields in the order the parent indexes them; a new one needs the count given to runChild
    // changed too.
    std::printf("%.1f %.1f %.1f %d %.1f %.2f\n", opened / 1e6, saved / 1e6, fileSize / 1e6, dialogs, startup, goMedian);
    std::fflush(stdout);
    Utility::setFileDialogHook(nullptr);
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
    QList<double> opened, saved, startups, gos;
    double size = 0;
    int dialogs = 0;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 6, 300000);
        if (fields.isEmpty())
            return 1;
        opened << fields[0].toDouble();
        saved << fields[1].toDouble();
        // Holds the last run's file size, while the dialogs are summed over the runs.
        size = fields[2].toDouble();
        dialogs += fields[3].toInt();
        startups << fields[4].toDouble();
        gos << fields[5].toDouble();
    }
    // Needs at least one value, as it dereferences the least and greatest elements. A missed goal
    // is printed and leaves the exit status at 0.
    auto line = [](const char *label, const QList<double> &v, double goal) {
        const double m = BenchRuns::median(v);
        std::printf("%-44s median %7.2f ms   min %7.2f   max %7.2f   goal < %.0f ms: %s\n", label, m,
                    *std::min_element(v.cbegin(), v.cend()), *std::max_element(v.cbegin(), v.cend()), goal,
                    m < goal ? "met" : "MISSED");
    };
    std::printf("main window, %d scenes x %d audio tracks, clip in every second cell; show file %.1f MB; %d runs\n",
                kScenes, kTracks, size, runs);
    line("start-up (process start to first paint)", startups, 800);
    line("open (Load to painted window)", opened, 1000);
    line("GO (command to the players' play calls)", gos, 5);
    line("save (Save, file written)", saved, 500);
    if (dialogs)
        std::printf("boxes asked during the runs: %d\n", dialogs);
    return 0;
}
