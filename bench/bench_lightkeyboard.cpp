// The light keypad's PLEASE on a large rig: 2,000 dimmer fixtures patched
// over eight universes, all selected, the highlight on. The keys of
// "1 THRU 2000 @ 50" are clicked, then PLEASE: measured from the click to
// its return (2,000 programmer writes, the selection, the highlight pass and
// the status line redrawn on every write). Goal: under 100 ms. Each run is a
// fresh process; prints each run's time, then median, min and max with the
// machine load. Run by hand.

#include "BenchRuns.h"

#include "light/model/FixtureDefinition.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "windows/keyboards/LightKeyBoard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPushButton>

#include <cstdio>

using namespace Orvalis::Light;

namespace {

constexpr int kFixtures = 2000;
constexpr int kFootprint = 2; // dimmer, red


// Two 8-bit channels side by side, numbered from 1 within the fixture. The footprint must cover
// the highest coarseChannel, because child() spaces the DMX addresses by it.
FixtureDefinition parDefinition()
{
    QJsonArray parameters{QJsonObject{{"type", "Dimmer"}, {"name", "Dimmer"}, {"coarseChannel", 1}},
                          QJsonObject{{"type", "Red"}, {"name", "Red"}, {"coarseChannel", 2}}};
    QJsonObject mode{{"name", "Std"}, {"footprint", kFootprint}, {"parameters", parameters}};
    return FixtureDefinition::fromJson(QJsonObject{
        {"id", "bench::par"}, {"manufacturer", "Bench"}, {"model", "Par"}, {"modes", QJsonArray{mode}}});
}

// Runs one measurement in its own process: patches the rig, types the command, times PLEASE and
// prints the figure. Exit codes 1 to 4 tell which check failed: the patch load, the selection
// size, the typed command or the resulting entry count.
int child(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ndefault.warning=false"));
    LightPatch patch;
    const FixtureDefinition definition = parDefinition();
    // 512 / 2 gives 256 fixtures per universe, so 2,000 fixtures fill seven universes and put the
    // last 208 in an eighth. For example, i = 255 gets universe 1, address 511 and ends on channel
    // 512, while i = 256 starts universe 2 at address 1.
    const int perUniverse = 512 / kFootprint;
    QJsonArray fixtures;
    for (int i = 0; i < kFixtures; ++i) {
        FixtureInstance fixture;
        fixture.uuid = QStringLiteral("fx-%1").arg(i + 1);
        fixture.name = fixture.uuid;
        fixture.definition = definition;
        fixture.fixtureDefinitionId = definition.id;
        // Numbered from 1 without gaps, so that "1 THRU 2000" names every fixture.
        fixture.userNumber = i + 1;
        fixture.universe = 1 + i / perUniverse;
        fixture.dmxAddress = 1 + (i % perUniverse) * kFootprint;
        fixtures.append(fixture.toJson());
    }
    // Starts from the empty patch's own JSON and replaces only the fixtures, so the other fields
    // are as toJson() wrote them.
    QJsonObject json = patch.toJson();
    json.insert(QStringLiteral("fixtures"), fixtures);
    if (!patch.fromJson(json))
        return 1;
    LightProgrammer programmer;
    programmer.setPatch(&patch);
    LightSelectionManager selection;
    selection.setPatch(&patch);
    LightKeyBoard keys;
    keys.setPatch(&patch);
    keys.setProgrammer(&programmer);
    keys.setSelectionManager(&selection);
    selection.selectAll();
    keys.setHighlightEnabled(true);
    if (selection.selection().size() != kFixtures)
        return 2;

    const auto click = [&keys](const char *name) { keys.findChild<QPushButton *>(QString::fromLatin1(name))->click(); };
    for (const char *key : {"oneButton", "thruButton", "twoButton", "zeroButton", "zeroButton", "zeroButton",
                            "atButton", "fiveButton", "zeroButton"})
        click(key);
    // Checked before the timer starts, so that a key that went astray cannot lead to timing a
    // different command.
    if (keys.commandDisplay() != QLatin1String("1 THRU 2000 @ 50"))
        return 3;

    QElapsedTimer timer;
    timer.start();
    // click() emits its signal before returning, so directly connected handlers are timed, as is
    // the button lookup. No event loop runs here, so events posted for later are left out.
    click("PleaseButton");
    const double ms = timer.nsecsElapsed() / 1e6;
    // One entry per fixture is expected, the dimmer; any other count means PLEASE did different
    // work and the time is dropped.
    if (programmer.activeEntryCount() != kFixtures)
        return 4;
    std::printf("%.2f\n", ms);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Decided before any application object exists, since Qt allows one per process and the child
    // needs a QApplication for its widgets.
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    std::printf("Light keypad: PLEASE on 1 THRU %d @ 50, %d fixtures all selected, highlight on; %d runs "
                "(fresh process each)\n",
                kFixtures, kFixtures, runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        // The child prints a single field, its milliseconds. An empty list ends the bench without
        // a summary.
        const QList<QByteArray> fields = BenchRuns::runChild(i, 1, 120000);
        if (fields.isEmpty())
            return 1;
        times.append(fields[0].toDouble());
        std::printf("  run %d: %.2f ms\n", i, times.last());
    }
    std::printf("PLEASE: median %.2f ms, min %.2f, max %.2f (goal < 100 ms)\n", BenchRuns::median(times),
                *std::min_element(times.cbegin(), times.cend()), *std::max_element(times.cbegin(), times.cend()));
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
