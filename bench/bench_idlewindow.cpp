// CPU of the program's idle window, read from outside: the real program in
// a fresh process with a private home, left alone once its window is up,
// its user and system time from /proc/PID/stat over 10 s. Two homes: none
// (the shipped template) and one whose template is a 1,000-scene x 32-track
// show. Needs an X server (bench/idle_cpu.sh starts one).
//
//   bench_idlewindow [runs] [settle seconds]

#include "BenchRuns.h"
#include "LargeShow.h"

#include "app/ProgramServices.h"
#include "core/AppIdentity.h"
#include "core/JsonWriter.h"
#include "core/Utility.h"
#include "cues/TableauCue.h"
#include "windows/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kScenes = 1000;
constexpr int kTracks = 32;
// With the usual 100 clock ticks a second, 10 s hold 1,000 ticks of one core, so a single tick is
// 0.1 % and the 1 % goal is 10 ticks.
constexpr int kMeasureMs = 10000;

// Writes the large show as the template of the home this process runs in.
int writeTemplate(int argc, char *argv[])
{
    applyApplicationIdentity();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\ndefault.warning=false"));
    installProgramServices();
    const QString path = MainWindow::templateCandidates(QStringLiteral("template.orv")).value(0);
    auto *window = new MainWindow;
    TableauCue *table = window->tableauCue();
    table->deleteAllTrack();
    for (int c = 0; c < kTracks; ++c)
        table->addTrack(Utility::Audio, -1, -1, QJsonObject());
    QJsonObject root;
    // The real window describes its 32 audio columns itself; only the cue section is then swapped
    // for the large one, and the rest of the project stays as the window built it.
    window->buildProject(root);
    // A missing key gives an empty object at each step, so the chain ends in an empty array
    // instead of failing.
    const QJsonArray columns = root.value(QStringLiteral("tableaucue"))
                                   .toObject()
                                   .value(QStringLiteral("tableCue"))
                                   .toObject()
                                   .value(QStringLiteral("tableColumn"))
                                   .toArray();
    root.insert(QStringLiteral("tableaucue"), LargeShow::cueSection(kScenes, kTracks, columns));
    delete window;
    // The home is a new temporary directory, so the folders on the way to the template may not
    // exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The flush brings a late write error, such as a full disk, into this test; the destructor
    // would drop it.
    if (!file.open(QIODevice::WriteOnly) || !JsonWriter::write(file, root) || !file.flush()) {
        std::fprintf(stderr, "the template could not be written to %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}

// User plus system time of a process, in clock ticks; -1 when gone.
qint64 cpuTicks(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // The fields after the command's closing parenthesis: state is field 3,
    // utime 14 and stime 15.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // Index 0 is field 3, so utime (14) sits at 11 and stime (15) at 12, which takes at least 13
    // entries.
    if (fields.size() < 13)
        return -1;
    // These two count the process's own threads; the time of its child processes is kept in other
    // fields.
    return fields.at(11).toLongLong() + fields.at(12).toLongLong();
}

// Percent of one core the program used while idle; negative on a failure.
double idleRun(const QString &program, const QString &home, int settleMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A platform inherited from the caller, such as offscreen, would keep the window off the X
    // server.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // All three have to point into the same home, laid out as main() does for the template writer,
    // or the program would look elsewhere for its files.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    // Names a JACK server that isn't expected to run and, with the next line, keeps the client
    // library from starting one, so that no sound server affects the measure.
    env.insert(QStringLiteral("JACK_DEFAULT_SERVER"), QStringLiteral("orvalis-ci-none"));
    env.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // This process sleeps through the measure and reads no output; a pipe could fill up and block
    // the program.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {});
    if (!process.waitForStarted(10000)) {
        std::fprintf(stderr, "%s did not start\n", qPrintable(program));
        return -1;
    }
    // Leaves the start-up work out of the measure; whatever still runs after this time counts as
    // idle load.
    QThread::msleep(settleMs);
    const qint64 before = cpuTicks(process.processId());
    QThread::msleep(kMeasureMs);
    const qint64 after = cpuTicks(process.processId());
    // Asks the program to quit and kills it after 10 s, before the readings are checked, so that a
    // failed run leaves no process behind to load the next one.
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    if (before < 0 || after < 0) {
        std::fprintf(stderr, "the program ended before the measure\n");
        return -1;
    }
    // Ticks become seconds, then a share of the measuring time: 30 ticks at 100 a second are 0.3
    // s, which over 10 s is 3 %. Several busy threads can push it above 100.
    return 100.0 * double(after - before) / double(sysconf(_SC_CLK_TCK)) / (kMeasureMs / 1000.0);
}

} // namespace

int main(int argc, char *argv[])
{
    // Handled before the application object below, because writeTemplate() creates its own
    // QApplication and a process may hold only one.
    if (argc > 1 && QByteArray(argv[1]) == "--write-template") {
        // Has to be set before the QApplication exists; the template can then be built without
        // showing anything on the X server.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return writeTemplate(argc, argv);
    }
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_idlewindow needs an X server (bench/idle_cpu.sh starts one)\n");
        return 2;
    }
    const int runs = BenchRuns::runCount(argc, argv);
    // The default is 8 s. A given value is at least 1 s, which is also what text that isn't a
    // number yields.
    const int settleMs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) * 1000 : 8000;
    const QString program = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/orvalis"));
    if (!QFileInfo(program).isExecutable()) {
        std::fprintf(stderr, "no program at %s\n", qPrintable(program));
        return 2;
    }

    // Stays without a template of ours. Both homes last for all runs of their case, so a later run
    // finds what an earlier one left there, and both are deleted when main() returns.
    QTemporaryDir plainHome;
    QTemporaryDir showHome;
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), showHome.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), showHome.path() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), showHome.path() + QStringLiteral("/.local/share"));
        QProcess writer;
        writer.setProcessEnvironment(env);
        // This same executable runs again as a child, so the changed home applies to the writer
        // alone and not to this process.
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-template")});
        // Allows five minutes; a writer that fails to start also ends up here, as
        // waitForFinished() returns false.
        if (!writer.waitForFinished(300000) || writer.exitCode() != 0) {
            std::fprintf(stderr, "the large template was not written:\n%s\n",
                         writer.readAllStandardError().right(2000).constData());
            return 1;
        }
    }

    std::printf("idle window CPU over %d s, %d s after the start, %d runs; load before: %s\n", kMeasureMs / 1000,
                settleMs / 1000, runs, BenchRuns::machineLoad().constData());
    const struct {
        const char *what;
        QString home;
    } cases[] = {{"idle CPU, shipped template (% of a core)", plainHome.path()},
                 {"idle CPU, 1,000 x 32 show (% of a core)", showHome.path()}};
    for (const auto &c : cases) {
        QList<double> cpu;
        for (int i = 0; i < runs; ++i) {
            const double percent = idleRun(program, c.home, settleMs);
            // One failed run ends the whole bench with status 1 and without a summary for its
            // case.
            if (percent < 0)
                return 1;
            cpu << percent;
        }
        // The goal is only text beside the figures; a higher load still ends with status 0.
        BenchRuns::printSummary(c.what, cpu, "%", "   goal < 1 %");
    }
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
