// Main window: open a 1,000-scene by 32-track show (a clip in every second
// cell) with Load, up to the painted window, then save it with Save.
// Each run is a fresh process (the window's shut-down is once per process).
// Usage: bench_mainwindowshow [runs]   (offscreen unless QT_QPA_PLATFORM is set)

#include "BenchRuns.h"
#include "LargeShow.h"

#include "app/ProgramServices.h"
#include "core/AppIdentity.h"
#include "core/JsonWriter.h"
#include "core/UndoStack.h"
#include "core/Utility.h"
#include "cues/TableauCue.h"
#include "windows/MainWindow.h"
#include "windows/WindowDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <unistd.h>
#include <cstdio>

namespace {

constexpr int kScenes = 1000;
constexpr int kTracks = 32;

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
    installProgramServices();

    QTemporaryDir folder;
    const QString showPath = folder.filePath(QStringLiteral("large.orv"));
    auto *window = new MainWindow;
    window->resize(1600, 900);
    window->show();
    settle();

    // The show: this window's own sections around 32 audio tracks, the
    // large cue table on those tracks.
    TableauCue *table = window->tableauCue();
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
    root.insert(QStringLiteral("tableaucue"), LargeShow::cueSection(kScenes, kTracks, columns));
    {
        QFile file(showPath);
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
    const qint64 fileSize = QFileInfo(showPath).size();

    Utility::setFileDialogHook([&showPath](bool, int, const QString &, const QString &) { return showPath; });
    QElapsedTimer clock;
    qint64 opened = 0;
    {
        const BenchRuns::ProfiledStep profiled("open");
        clock.start();
        window->load();
        settle();
        opened = clock.nsecsElapsed();
    }
    if (Utility::projectPath() != showPath || table->rowCount() != kScenes || table->columnCount() != kTracks) {
        std::fprintf(stderr, "the show did not open (%d x %d)\n", table->rowCount(), table->columnCount());
        return 1;
    }

    qint64 saved = 0;
    {
        const BenchRuns::ProfiledStep profiled("save");
        clock.restart();
        window->save();
        saved = clock.nsecsElapsed();
    }
    if (QFileInfo(showPath).size() < fileSize / 2) {
        std::fprintf(stderr, "the saved show is too small\n");
        return 1;
    }
    std::printf("%.1f %.1f %.1f %d\n", opened / 1e6, saved / 1e6, fileSize / 1e6, dialogs);
    std::fflush(stdout);
    Utility::setFileDialogHook(nullptr);
    delete window;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    QList<double> opened, saved;
    double size = 0;
    int dialogs = 0;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 4, 300000);
        if (fields.isEmpty())
            return 1;
        opened << fields[0].toDouble();
        saved << fields[1].toDouble();
        size = fields[2].toDouble();
        dialogs += fields[3].toInt();
    }
    auto line = [](const char *label, const QList<double> &v, double goal) {
        const double m = BenchRuns::median(v);
        std::printf("%-40s median %7.1f ms   min %7.1f   max %7.1f   goal < %.0f ms: %s\n", label, m,
                    *std::min_element(v.cbegin(), v.cend()), *std::max_element(v.cbegin(), v.cend()), goal,
                    m < goal ? "met" : "MISSED");
    };
    std::printf("main window, %d scenes x %d audio tracks, clip in every second cell; show file %.1f MB; %d runs\n",
                kScenes, kTracks, size, runs);
    line("open (Load to painted window)", opened, 1500);
    line("save (Save, file written)", saved, 500);
    if (dialogs)
        std::printf("boxes asked during the runs: %d\n", dialogs);
    return 0;
}
