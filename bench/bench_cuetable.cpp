// The whole road of a large cue table, 1,000 scenes by 32 audio tracks with
// a clip in every second cell (16,000 clips): open (parse, load, first
// paint), scroll, select all, save, make every clip widget, GO and close.
// Each step's median over the runs (argument 1, default 5) with its min and
// max; goals beside them. Run by hand.

#include "BenchRuns.h"
#include "LargeShow.h"

#include "app/WidgetCreators.h"
#include "core/AppIdentity.h"
#include "core/Factory.h"
#include "core/JsonWriter.h"
#include "core/UndoStack.h"
#include "core/UndoWidget.h"
#include "cues/ClipAudio.h"
#include "cues/CueGridState.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"
#include "tracks/AudioTrack.h"
#include "tracks/Mixer.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kScenes = 1000;
constexpr int kTracks = 32;

// Figures of one step over the runs.
struct Step
{
    // A goal of -1 means the step has none, and print then leaves out the met or MISSED verdict.
    explicit Step(const char *stepName, double goal = -1)
        : name(stepName)
        , goalMs(goal)
    {
    }
    // Only the pointer is kept, so the name must outlive the step; string literals do.
    const char *name;
    double goalMs;
    // One time per run for the steps printed at the end; the local GO step in main gathers one per
    // GO instead.
    std::vector<double> ms;
};

// Reads the timer without stopping it, so the same timer can go on to span several steps.
void add(Step &step, const QElapsedTimer &timer)
{
    step.ms.push_back(timer.nsecsElapsed() / 1e6);
}

void print(const Step &step)
{
    // Sorts a copy, which leaves the step's times in run order.
    std::vector<double> sorted = step.ms;
    std::sort(sorted.begin(), sorted.end());
    // With an even count this takes the upper of the two middle values: of 4 runs, the third
    // smallest.
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    std::printf("%-46s %9.1f ms  (min %8.1f, max %8.1f)", step.name, median, sorted.front(), sorted.back());
    if (step.goalMs > 0)
        std::printf("  goal < %.0f ms: %s", step.goalMs, median < step.goalMs ? "met" : "MISSED");
    std::printf("\n");
}

// Resident memory of the process now, in megabytes.
QByteArray readFile(const QString &path)
{
    // A file that can't be opened gives an empty array, the same as an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The second field of statm is the number of resident pages, counted here as 4096 bytes each:
// 25,000 pages give 102.4 MB. Returns 0 when the figure can't be read.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096 / 1e6 : 0;
}

// Lets the table paint and make the clips in view, as the event loop does.
void settle()
{
    // Handling one round of events can post more, such as a repaint after a layout, so one pass
    // may not be enough.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    // Must be set before the QApplication is made, which picks its platform plugin then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    applyApplicationIdentity();
    QApplication app(argc, argv);
    registerWidgetCreators();
    Factory::registerClass<AudioTrack>(QStringLiteral("AudioTrack"));
    Mixer::setWarningHook([](const QString &, const QString &) {});
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\ndefault.warning=false"));
    const int runs = BenchRuns::runCount(argc, argv);

    std::printf("Cue table: %d scenes x %d tracks, clip in every second cell (%d clips), %d runs\n", kScenes,
                kTracks, kScenes * kTracks / 2, runs);
    // Built once, outside the timings, so that every run parses the same text.
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QStringLiteral("tableaucue"), LargeShow::cueSection(kScenes, kTracks)}}).toJson(QJsonDocument::Indented);
    std::printf("%-46s %9.1f MB\n", "show file size", bytes.size() / 1e6);

    Step parse{"open: parse the show file"};
    Step load{"open: load the cue table"};
    Step firstPaint{"open: first paint"};
    // Timed by the road timer, so it also holds the untimed setup of the table between the parse
    // and the load.
    Step open{"file to shown table", 1000};
    Step scroll{"scroll from top to bottom"};
    Step selectAll{"select all"};
    Step save{"save: the cue table"};
    Step write{"save: write the JSON text"};
    Step tableToFile{"table to file", 500};
    Step makeAll{"make every clip widget", 2000};
    Step saveAll{"table to file, every clip made", 500};
    // Gets one value per run, the median of that run's GOs; the printed figure is the median of
    // these medians.
    Step go{"one GO (median of 20 in a row)", 2};
    Step slowestGo{"one GO (slowest of 20 in a row)"};
    Step jumpGo{"GO to a scene out of view (top to 400)"};
    Step close{"close", 1000};
    double peakMb = 0;
    double allMadeMb = 0;

    UndoWidget history;
    // The mixer and the master are shared by the tables of all runs and are declared outside the
    // loop, so they outlive each table that points to them.
    Mixer mixer;
    TableMaster master;
    master.setObjectName(QStringLiteral("masterTable"));
    // Runs work as one step: timed, and profiled when asked for.
    auto measure = [](Step &step, auto &&work) {
        // Made before the timer starts and destroyed after the time is added, so the profiling's
        // own start and end stay out of the figure.
        const BenchRuns::ProfiledStep profiled(step.name);
        QElapsedTimer timer;
        timer.start();
        work();
        add(step, timer);
    };
    QTemporaryDir folder;
    const QString showPath = folder.filePath(QStringLiteral("large.orv"));
    QElapsedTimer road;
    // The runs share one process; each makes a new table and destroys it in its close step.
    for (int run = 0; run < runs; ++run) {
        road.start();
        QJsonObject section;
        measure(parse, [&] {
            section = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("tableaucue")).toObject();
        });
        auto table = std::make_unique<TableauCue>();
        table->setObjectName(QStringLiteral("tableCue"));
        table->setMixer(&mixer);
        table->setTableMaster(&master);
        table->resize(1600, 900);
        QString errors;
        measure(load, [&] {
            // Errors come back as text, empty when there are none; a run with errors prints them
            // and goes on.
            errors = table->load(section);
            sharedUndoStack()->clear();
        });
        section = QJsonObject(); // what the program keeps is the table
        if (!errors.isEmpty())
            std::printf("load errors: %s\n", qPrintable(errors.left(400)));
        measure(firstPaint, [&] {
            table->show();
            settle();
        });
        add(open, road);

        measure(scroll, [&] {
            QScrollBar *bar = table->verticalScrollBar();
            // The bar limits a value past its end, so the last step lands on the bottom: with a
            // maximum of 50 and pages of 20 it goes to 20, 40 and 50.
            for (int value = 0; value < bar->maximum(); value += bar->pageStep()) {
                bar->setValue(value + bar->pageStep());
                settle();
            }
        });
        measure(selectAll, [&] {
            table->selectAll();
            settle();
        });

        // From here the road timer covers the save and the write together.
        road.restart();
        QJsonObject saved;
        measure(save, [&] { table->save(saved); });
        // Written as a save writes it, into a file (page cache, no sync).
        measure(write, [&] {
            QFile file(showPath);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || !JsonWriter::write(file, QJsonObject{{QStringLiteral("tableaucue"), saved}}))
                std::printf("the show file could not be written\n");
        });
        // Read before the checks below, which read the file back and would otherwise count as
        // saving time.
        add(tableToFile, road);
        // Checked in the first run only, since it builds the whole text a second time.
        if (run == 0 && readFile(showPath) != QJsonDocument(QJsonObject{{QStringLiteral("tableaucue"), saved}}).toJson())
            std::printf("the written text differs from QJsonDocument's\n");
        // Only its fingerprint is kept, for the second save.
        const QByteArray writtenHash = QCryptographicHash::hash(readFile(showPath), QCryptographicHash::Sha1);
        // Released before the clips are made, so that the memory figure taken after them doesn't
        // count this object as live.
        saved = QJsonObject();

        measure(makeAll, [&] {
            table->allClips();
            settle();
        });
        // The show file's text stays in the benchmark for the next run.
        allMadeMb = std::max(allMadeMb, residentMb() - bytes.size() / 1e6);

        // Overwrites the first save's file, whose hash was taken above. Save and write are timed
        // as one step here.
        measure(saveAll, [&] {
            QJsonObject savedAgain;
            table->save(savedAgain);
            QFile file(showPath);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || !JsonWriter::write(file, QJsonObject{{QStringLiteral("tableaucue"), savedAgain}}))
                std::printf("the show file could not be written\n");
        });
        // QJsonObject keeps its keys sorted, so equal content gives equal bytes whatever the order
        // of insertion.
        const bool same = QCryptographicHash::hash(readFile(showPath), QCryptographicHash::Sha1) == writtenHash;
        if (!same)
            std::printf("the save with every clip made differs from the first one\n");

        table->clearSelection();
        settle();
        Step gos("GO");
        CueGridState::setPresetRow(400);
        // The first GO jumps from the top to scene 400; the others each go
        // one scene on.
        measure(jumpGo, [&] { table->go(); });
        // Painting after a GO happens here, outside the GO's time.
        settle();
        // BENCH_GOS in the environment replaces the 20 GOs of each run.
        const int goCount = qEnvironmentVariableIsSet("BENCH_GOS") ? qEnvironmentVariableIntValue("BENCH_GOS") : 20;
        for (int i = 0; i < goCount; ++i) {
            measure(gos, [&] { table->go(); });
            settle();
        }
        std::sort(gos.ms.begin(), gos.ms.end());
        // After the sort, index 10 of 20 is the upper middle value and the last one is the
        // slowest.
        go.ms.push_back(gos.ms[gos.ms.size() / 2]);
        slowestGo.ms.push_back(gos.ms.back());
        // Sampled once per run, while the table and its clips still exist.
        peakMb = std::max(peakMb, residentMb());

        // Widgets removed with deleteLater are deleted only when their DeferredDelete events are
        // delivered, which processEvents doesn't do here. Sending them explicitly puts that work
        // into the close time and keeps it from piling up over the runs.
        measure(close, [&] {
            table->deleteAllTrack();
            table.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
    }

    for (const Step *step : {&parse, &load, &firstPaint, &open, &scroll, &selectAll, &save, &write, &tableToFile,
                             &makeAll, &saveAll, &go, &slowestGo, &jumpGo, &close})
        print(*step);
    // Printed apart from the steps, whose figures and goals are in milliseconds.
    std::printf("%-46s %9.0f MB  (goal < 400 MB: %s)\n", "memory, every clip made", allMadeMb,
                allMadeMb < 400 ? "met" : "MISSED");
    std::printf("%-46s %9.0f MB\n", "memory, largest seen (show text included)", peakMb);
    // Missed goals, load errors and differing saves show only in the printed text, not in the exit
    // code.
    return 0;
}
