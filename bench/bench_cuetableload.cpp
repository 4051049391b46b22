// The cue table's load of a show by its size: 32 audio tracks with a clip in
// every second cell, 16,000 clips (1,000 scenes) and 100,000 clips (6,250
// scenes), each load in a fresh process. Prints the load (from the parsed
// section to the loaded table, not painted) and its cost per clip: the cost
// per clip of the large show should be no more than the small one's.
// Usage: bench_cuetableload [runs]

#include "BenchRuns.h"
#include "LargeShow.h"

#include "app/WidgetCreators.h"
#include "core/AppIdentity.h"
#include "core/Factory.h"
#include "core/UndoStack.h"
#include "core/UndoWidget.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"
#include "tracks/AudioTrack.h"
#include "tracks/Mixer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

namespace {

constexpr int kTracks = 32;

int child(int argc, char *argv[])
{
    QStandardPaths::setTestModeEnabled(true);
    applyApplicationIdentity();
    QApplication app(argc, argv);
    registerWidgetCreators();
    Factory::registerClass<AudioTrack>(QStringLiteral("AudioTrack"));
    Mixer::setWarningHook([](const QString &, const QString &) {});
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\ndefault.warning=false"));
    const int scenes = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;

    const QJsonObject section = LargeShow::cueSection(scenes, kTracks);
    UndoWidget history; // the shared undo stack
    Mixer mixer;
    TableMaster master;
    master.setObjectName(QStringLiteral("masterTable"));
    auto table = std::make_unique<TableauCue>();
    table->setObjectName(QStringLiteral("tableCue"));
    table->setMixer(&mixer);
    table->setTableMaster(&master);
    table->resize(1600, 900);

    QElapsedTimer clock;
    QString errors;
    {
        const BenchRuns::ProfiledStep profiled("load");
        clock.start();
        errors = table->load(section);
        sharedUndoStack()->clear();
    }
    const qint64 loaded = clock.nsecsElapsed();
    if (!errors.isEmpty() || table->rowCount() != scenes || table->columnCount() != kTracks) {
        std::fprintf(stderr, "the table did not load (%d x %d): %s\n", table->rowCount(), table->columnCount(),
                     qPrintable(errors.left(400)));
        return 1;
    }
    std::printf("%.1f\n", loaded / 1e6);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    std::printf("cue table load, %d audio tracks, a clip in every second cell; %d runs each; load %s\n", kTracks,
                runs, BenchRuns::machineLoad().constData());
    double perClip[2] = {0, 0};
    const int sizes[2] = {1000, 6250};
    for (int s = 0; s < 2; ++s) {
        QList<double> ms;
        for (int i = 0; i < runs; ++i) {
            const QList<QByteArray> fields = BenchRuns::runChild(i, 1, 600000, {QString::number(sizes[s])});
            if (fields.isEmpty())
                return 1;
            ms << fields[0].toDouble();
        }
        const int clips = sizes[s] * kTracks / 2;
        const double median = BenchRuns::median(ms);
        perClip[s] = median * 1000.0 / clips;
        std::printf("%6d clips: load median %8.1f ms   min %8.1f   max %8.1f   per clip %6.2f us\n", clips, median,
                    *std::min_element(ms.cbegin(), ms.cend()), *std::max_element(ms.cbegin(), ms.cend()),
                    perClip[s]);
    }
    std::printf("per clip, 100,000 / 16,000: %.2f   goal <= 1: %s\n", perClip[1] / perClip[0],
                perClip[1] <= perClip[0] ? "met" : "MISSED");
    return 0;
}
