// Partial import of a source show with far more scenes than a cue table
// holds (1,000,003 by default): from the command, the file already chosen,
// with "Scenes / master tableau" ticked in the components dialog, to its
// return, every box answered at once (Yes). Measured: the wall time and the
// memory the process took above its size before the command, and what the
// show holds afterwards. Left out: the file question and the time the
// operator spends in the dialog and on the boxes.
// Each run is a fresh process; the source file is written once, by a first
// child, in the same form the window saves (its first scene repeated).
// Usage: bench_partialimport [runs] [busy threads] [scenes]

#include "BenchRuns.h"

#include "app/ProgramServices.h"
#include "core/AppIdentity.h"
#include "core/JsonWriter.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "cues/TableauCue.h"
#include "windows/ImportPartielDialog.h"
#include "windows/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr double kGoalMs = 2000;

// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMb(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The window's own show with its cue table's first scene repeated.
int writeSource(MainWindow &window, const QString &path, int scenes)
{
    QJsonObject root;
    window.buildProject(root);
    QJsonObject cue = root.value(QStringLiteral("tableaucue")).toObject();
    QJsonObject table = cue.value(QStringLiteral("tableCue")).toObject();
    const QJsonObject first = table.value(QStringLiteral("tableRow")).toArray().first().toObject();
    QJsonArray rows;
    for (int r = 0; r < scenes; ++r) {
        QJsonObject row = first;
        row.insert(QStringLiteral("visualIndex"), r);
        row.insert(QStringLiteral("logicalIndex"), r);
        rows.append(row);
    }
    table.insert(QStringLiteral("tableRow"), rows);
    table.insert(QStringLiteral("rowCount"), scenes);
    cue.insert(QStringLiteral("tableCue"), table);
    root.insert(QStringLiteral("tableaucue"), cue);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !JsonWriter::write(file, root) || !file.flush()) {
        std::fprintf(stderr, "the source could not be written\n");
        return 1;
    }
    std::printf("%.1f\n", QFileInfo(path).size() / 1e6);
    return 0;
}

int child(int argc, char *argv[])
{
    QStandardPaths::setTestModeEnabled(true);
    applyApplicationIdentity();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\ndefault.warning=false"));
    int boxes = 0;
    QString lastBox;
    WindowDialogs::setHook([&](const WindowDialog &dialog) {
        ++boxes;
        lastBox = dialog.text;
        return QMessageBox::Yes;
    });
    installProgramServices();
    auto *window = new MainWindow;
    window->show();
    settle();

    const QString mode = QString::fromLocal8Bit(argv[2]);
    const QString path = QString::fromLocal8Bit(argv[3]);
    if (mode == QLatin1String("write")) {
        const int result = writeSource(*window, path, QByteArray(argv[4]).toInt());
        delete window;
        return result;
    }

    TableauCue *table = window->tableauCue();
    const int rowsBefore = table->rowCount();
    Utility::setFileDialogHook([&path](bool, int, const QString &, const QString &) { return path; });
    // The components dialog: "Scenes / master tableau" ticked, then Import.
    bool ticked = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&ticked] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<ImportPartielDialog *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            if (QCheckBox *box = dialog->checkBox(QStringLiteral("masterScenes"))) {
                box->setChecked(true);
                ticked = true;
            }
            dialog->accept();
        }
    });
    answer.start(0);

    const double rssBefore = statusMb("VmRSS");
    QElapsedTimer clock;
    clock.start();
    {
        const BenchRuns::ProfiledStep profiled("import");
        window->partialLoad();
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    answer.stop();
    const double peak = statusMb("VmHWM") - rssBefore;
    if (!ticked) {
        std::fprintf(stderr, "the components dialog did not offer the scenes\n");
        return 1;
    }
    std::fprintf(stderr, "last box: %s\n", qPrintable(lastBox));
    std::printf("%.1f %.1f %d %d\n", ms, peak, table->rowCount() - rowsBefore, boxes);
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
    const int busy = argc > 2 ? std::max(0, QByteArray(argv[2]).toInt()) : 0;
    const int scenes = argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 1000003;

    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source.orv"));
    const QList<QByteArray> written
        = BenchRuns::runChild(-1, 1, 600000, {QStringLiteral("write"), source, QString::number(scenes)});
    if (written.isEmpty())
        return 1;

    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    for (int i = 0; i < busy; ++i)
        spinners.emplace_back([&stop] {
            volatile unsigned x = 0;
            while (!stop.load(std::memory_order_relaxed))
                x = x + 1;
        });

    QList<double> times, peaks;
    int added = 0;
    int boxes = 0;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 4, 600000, {QStringLiteral("import"), source});
        if (fields.isEmpty())
            break;
        times << fields[0].toDouble();
        peaks << fields[1].toDouble();
        added = fields[2].toInt();
        boxes = fields[3].toInt();
    }
    stop = true;
    for (std::thread &t : spinners)
        t.join();
    if (times.size() != runs)
        return 1;

    std::printf("partial import of %d scenes (source %s MB), %d runs, %d busy threads; load %s\n", scenes,
                written.first().constData(), runs, busy, BenchRuns::machineLoad().constData());
    BenchRuns::printSummary("command to return", times, "ms",
                            BenchRuns::median(times) < kGoalMs ? "   goal < 2000 ms: met" : "   goal < 2000 ms: MISSED");
    BenchRuns::printSummary("memory above the window's", peaks, "MB", "");
    std::printf("scenes added to the show: %d; boxes asked: %d\n", added, boxes);
    return 0;
}
