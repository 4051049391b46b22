// OSC address tree: a full rebuild of the registry in the real main window
// and one subscription poll, with 32 audio tracks and 2,000 patched
// fixtures of 12 parameters (500 programmer entries); then the rebuild
// with the large show of bench_mainwindowshow (1,000 scenes x 32 tracks, a
// clip in every second cell) opened.
// The poll reads the getters of the 20 subscribed addresses through the
// registry, as the server's 100 ms poll does; reading every getter (what a
// poll over all addresses costs) is printed beside it.
// Each run is a fresh process. Usage: bench_oscregistry [runs] [busy threads]

#include "BenchRuns.h"
#include "LargeShow.h"

#include "app/ProgramServices.h"
#include "control/OscApiServer.h"
#include "control/OscParameterRegistry.h"
#include "core/AppIdentity.h"
#include "core/JsonWriter.h"
#include "core/UndoStack.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "cues/TableauCue.h"
#include "light/model/FixtureDefinition.h"
#include "light/model/LightPatch.h"
#include "light/model/PatchPlacement.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/ProgrammerEntry.h"
#include "light/render/LightController.h"
#include "windows/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace Orvalis::Light;

namespace {

constexpr int kTracks = 32;
// Has to stay at least as large as kProgrammed, since child() spreads the programmer entries over
// the fixtures with a step of kFixtures / kProgrammed, here 2000 / 500 = 4.
constexpr int kFixtures = 2000;
constexpr int kProgrammed = 500;
constexpr int kSubscribed = 20;
constexpr int kScenes = 1000;
// The position in this list decides the DMX channel in the fixture, and child() also picks
// parameter names from it by index modulo the length, so the light addresses follow from it too.
const char *const kParameters[] = {"Dimmer", "Pan",  "Tilt", "Red",  "Green", "Blue",
                                   "White",  "Zoom", "Focus", "Iris", "Gobo",  "Shutter"};

// Channels count from 1 without gaps, so Dimmer gets 1, Shutter gets 12, and the footprint equals
// the number of names. Adding a name to kParameters widens the fixture without any change here.
FixtureDefinition twelveParameterFixture()
{
    QJsonArray parameters;
    int channel = 1;
    for (const char *name : kParameters)
        parameters.append(QJsonObject{{QStringLiteral("type"), QLatin1String(name)},
                                      {QStringLiteral("name"), QLatin1String(name)},
                                      {QStringLiteral("coarseChannel"), channel++}});
    const QJsonObject mode{{QStringLiteral("name"), QStringLiteral("basic")},
                           {QStringLiteral("footprint"), int(std::size(kParameters))},
                           {QStringLiteral("parameters"), parameters}};
    return FixtureDefinition::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("bench::spot12")},
                                                   {QStringLiteral("manufacturer"), QStringLiteral("Bench")},
                                                   {QStringLiteral("model"), QStringLiteral("Spot 12")},
                                                   {QStringLiteral("modes"), QJsonArray{mode}}});
}

// Handling one event can post further ones, so a few passes are made. The number is fixed: this
// does not wait for timers that fall due later.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Counts only what runs before rebuildRegistry() returns, in milliseconds (2,500,000 ns give 2.5).
double timedRebuild(OscApiServer *server)
{
    QElapsedTimer clock;
    clock.start();
    server->rebuildRegistry();
    return clock.nsecsElapsed() / 1e6;
}

// One measurement in a fresh process. Setup steps that could spoil the numbers unnoticed are
// checked, and a failed check returns 1 before the result line is printed. The show is timed first
// and stays open while the light rig is added, so the order of the two halves matters for both
// address counts.
int child(int argc, char *argv[])
{
    // Has to come before anything asks for a standard path, so that QStandardPaths hands out its
    // test locations instead of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    applyApplicationIdentity();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\ndefault.warning=false"));
    // Nobody is there to click, so dialogs that go through the hook are answered with Discard.
    WindowDialogs::setHook([](const WindowDialog &) { return QMessageBox::Discard; });
    installProgramServices();

    auto *window = new MainWindow;
    window->resize(1600, 900);
    window->show();
    settle();
    OscApiServer *server = window->oscServer();
    // Fetched once and used after both rebuilds, which relies on rebuildRegistry() refilling this
    // object and not replacing it.
    OscParameterRegistry *registry = server->registry();
    TableauCue *table = window->tableauCue();

    // The large show, opened with Load.
    QTemporaryDir folder;
    const QString showPath = folder.filePath(QStringLiteral("large.orv"));
    // Starts from no tracks, so that the project written below has exactly kTracks columns
    // whatever a new window brings along.
    table->deleteAllTrack();
    for (int c = 0; c < kTracks; ++c)
        table->addTrack(Utility::Audio, -1, -1, QJsonObject());
    {
        QJsonObject root;
        window->buildProject(root);
        // The column descriptions are taken from what the program itself writes. Only the cue
        // section is then replaced; the rest of the project stays as built.
        const QJsonArray columns = root.value(QStringLiteral("tableaucue"))
                                       .toObject()
                                       .value(QStringLiteral("tableCue"))
                                       .toObject()
                                       .value(QStringLiteral("tableColumn"))
                                       .toArray();
        root.insert(QStringLiteral("tableaucue"), LargeShow::cueSection(kScenes, kTracks, columns));
        QFile file(showPath);
        // The flush is part of the check because a full disk may show only when buffered bytes are
        // written out. The block ends before the load, which closes the file.
        if (!file.open(QIODevice::WriteOnly) || !JsonWriter::write(file, root) || !file.flush()) {
            std::fprintf(stderr, "the show could not be written\n");
            return 1;
        }
    }
    window->newProject();
    settle();
    // Returns the same path whatever is asked. The lambda holds showPath by reference, so the hook
    // is taken out again right after the load.
    Utility::setFileDialogHook([&showPath](bool, int, const QString &, const QString &) { return showPath; });
    window->load();
    settle();
    Utility::setFileDialogHook(nullptr);
    // A load that failed or stopped halfway would still give a time, only a much too good one.
    if (table->rowCount() != kScenes || table->columnCount() != kTracks) {
        std::fprintf(stderr, "the show did not open (%d x %d)\n", table->rowCount(), table->columnCount());
        return 1;
    }
    // Timed before any fixture is patched; the count is read at once because the next rebuild
    // changes it.
    const double showRebuild = timedRebuild(server);
    const int showCount = registry->count();

    // The light rig on the same 32 tracks.
    LightController *light = LightController::instance();
    MultiPatchOptions options;
    options.quantity = kFixtures;
    const QStringList fixtures = light->patch()->addFixtures(twelveParameterFixture(), 0, options);
    if (fixtures.size() != kFixtures) {
        std::fprintf(stderr, "patched %lld fixtures\n", qlonglong(fixtures.size()));
        return 1;
    }
    QList<ProgrammerEntry> entries;
    for (int i = 0; i < kProgrammed; ++i) {
        ProgrammerEntry e;
        // Every fourth fixture gets one entry: entry 1 goes to fixture 4, entry 13 to fixture 52
        // with Pan (13 % 12 = 1), entry 499 to fixture 1996. No fixture is used twice, so no two
        // entries can collide and the count checked below can reach kProgrammed.
        e.fixtureUuid = fixtures.at(i * (kFixtures / kProgrammed));
        e.parameterName = QLatin1String(kParameters[i % std::size(kParameters)]);
        e.normalizedValue = 0.5;
        e.active = true;
        entries << e;
    }
    light->programmer()->replaceEntries(entries);
    settle();
    if (light->programmer()->activeEntryCount() != kProgrammed) {
        std::fprintf(stderr, "programmer holds %d entries\n", light->programmer()->activeEntryCount());
        return 1;
    }

    double rigRebuild = 0;
    {
        // The inner block ends the profiled step right after the rebuild, so the work on the
        // subscriptions stays out of it.
        BenchRuns::ProfiledStep profiled("rig-rebuild");
        rigRebuild = timedRebuild(server);
    }
    const int rigCount = registry->count();

    // 20 subscribed addresses: transport, master, tracks, fixtures and
    // programmer entries, automation and DMX state.
    QStringList subscribed{QStringLiteral("/Orvalis/transport/state"), QStringLiteral("/Orvalis/transport/pause"),
                           QStringLiteral("/Orvalis/tracks/count"),    QStringLiteral("/Orvalis/tracks/0/volume"),
                           QStringLiteral("/Orvalis/light/master"),    QStringLiteral("/Orvalis/automation/state"),
                           QStringLiteral("/Orvalis/status/dmx")};
    const QStringList all = registry->addresses();
    for (const QString &address : all) {
        // Seven addresses are fixed, so up to five track volumes are added here. Track 0 is
        // already among the fixed ones, hence the test for duplicates.
        if (subscribed.size() >= 12)
            break;
        if (address.startsWith(QLatin1String("/Orvalis/tracks/")) && address.endsWith(QLatin1String("/volume"))
            && !subscribed.contains(address))
            subscribed << address;
    }
    // The step is odd, so fixture and programmer addresses take turns, and it moves on through
    // both fixtures and parameters: 0 gives Dimmer of the first fixture, 97 gives Pan (97 % 12 =
    // 1), 194 gives Tilt. Addresses carry the fixture's user number, not its index or uuid.
    for (int i = 0; subscribed.size() < kSubscribed; i += 97) {
        const QString address = (i % 2 ? QStringLiteral("/Orvalis/light/programmer/%1/%2")
                                        : QStringLiteral("/Orvalis/light/fixtures/%1/%2"))
                                    .arg(light->patch()->fixtureUserNumber(fixtures.at(i % kFixtures)))
                                    .arg(QLatin1String(kParameters[i % std::size(kParameters)]));
        subscribed << address;
    }
    for (const QString &address : std::as_const(subscribed)) {
        // Checked before the clock starts, so that the poll is not timed on addresses that lead to
        // no getter.
        if (!registry->contains(address)) {
            std::fprintf(stderr, "not registered: %s\n", qPrintable(address));
            return 1;
        }
    }
    QElapsedTimer clock;
    QList<QVariant> seen;
    // Keeps the growth of the list out of the measured time.
    seen.reserve(kSubscribed);
    clock.start();
    for (const QString &address : std::as_const(subscribed))
        seen << registry->value(address);
    const double poll = clock.nsecsElapsed() / 1e6;
    clock.restart();
    int read = 0;
    for (const QString &address : all)
        read += registry->value(address).isValid() ? 1 : 0;
    const double everyGetter = clock.nsecsElapsed() / 1e6;

    // main() reads these seven values by position, so order and number must change in both places
    // together.
    std::printf("%.2f %d %.2f %d %.4f %.2f %d\n", rigRebuild, rigCount, showRebuild, showCount, poll, everyGetter,
                int(all.size()));
    // Sends the line out before the window is torn down, so trouble in the teardown cannot lose a
    // finished result.
    std::fflush(stdout);
    // Widgets have to be gone before the QApplication, which is destroyed when this function
    // returns.
    delete window;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Comes before the QCoreApplication below because child() creates a QApplication, and a
    // process may hold only one application object.
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    // A negative number or text that is not a number gives 0, thus no spinning threads.
    const int busy = argc > 2 ? std::max(0, QByteArray(argv[2]).toInt()) : 0;
    // Spinning threads, as other programs beside the show.
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    for (int i = 0; i < busy; ++i)
        spinners.emplace_back([&stop] {
            // Volatile keeps the compiler from removing a loop whose result nobody reads.
            volatile unsigned long x = 0;
            while (!stop.load(std::memory_order_relaxed))
                x = x + 1;
        });
    QList<double> rig, show, polls, everyGetter;
    int rigCount = 0, showCount = 0, addresses = 0;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 7, 600000);
        // One failed run ends the bench without a summary. The threads must be joined on this path
        // too: destroying a joinable std::thread terminates the process, and they still read stop.
        if (fields.isEmpty()) {
            stop = true;
            for (std::thread &t : spinners)
                t.join();
            return 1;
        }
        rig << fields[0].toDouble();
        // Overwritten by each run, so the report shows the counts of the last one, while the times
        // are collected from all runs.
        rigCount = fields[1].toInt();
        show << fields[2].toDouble();
        showCount = fields[3].toInt();
        polls << fields[4].toDouble();
        everyGetter << fields[5].toDouble();
        addresses = fields[6].toInt();
    }
    stop = true;
    for (std::thread &t : spinners)
        t.join();
    // Needs at least one value, as the minimum and maximum are dereferenced. The goal is held
    // against the median alone and must be undercut: a median of exactly 100 ms misses a goal of
    // 100. A goal of 0 prints no verdict.
    auto line = [](const char *label, const QList<double> &v, double goal) {
        const double m = BenchRuns::median(v);
        std::printf("%-52s median %8.3f ms   min %8.3f   max %8.3f", label, m, *std::min_element(v.cbegin(), v.cend()),
                    *std::max_element(v.cbegin(), v.cend()));
        if (goal > 0)
            std::printf("   goal < %.0f ms: %s", goal, m < goal ? "met" : "MISSED");
        std::printf("\n");
    };
    std::printf("OSC registry in the main window; %d runs, %d busy threads\n", runs, busy);
    std::printf("rig: %d audio tracks, %d fixtures x %d parameters, %d programmer entries: %d addresses\n", kTracks,
                kFixtures, int(std::size(kParameters)), kProgrammed, rigCount);
    line("rebuild (rig)", rig, 100);
    line("poll (20 subscribed getters)", polls, 10);
    char everyLabel[64];
    std::snprintf(everyLabel, sizeof everyLabel, "every getter once (%d addresses)", addresses);
    line(everyLabel, everyGetter, 0);
    std::printf("large show: %d scenes x %d audio tracks, clip in every second cell: %d addresses\n", kScenes, kTracks,
                showCount);
    line("rebuild (large show)", show, 0);
    return 0;
}
