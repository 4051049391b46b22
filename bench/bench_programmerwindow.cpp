// The programmer window shown on a rig of 500 one-channel dimmers:
// - a 2 s programmer fade of 200 entries: the GUI time of each 10 ms tick
//   (the fade step and the window's rebuild once the tick's signals are
//   processed), averaged over the fade; goal under 3 ms per tick;
// - one rebuild of the 200-row table by itself (what every signal would
//   cost if the window rebuilt on each);
// - "1 THRU 500 @ 50" PLEASE clicked on the light keypad: from the click to
//   the window showing the 500 rows; goal under 100 ms.
// Each run is a fresh process; prints each run, then median, min and max with
// the machine load. Run by hand.

#include "BenchRuns.h"

#include "light/model/FixtureDefinition.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "lightwindows/programmer/ProgrammerWindow.h"
#include "windows/keyboards/LightKeyBoard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTableWidget>

#include <cstdio>

using namespace Orvalis::Light;

namespace {

constexpr int kFixtures = 500;
constexpr int kFadeEntries = 200;
constexpr int kFadeMs = 2000;

FixtureDefinition dimmerDefinition()
{
    QJsonArray parameters{QJsonObject{{"type", "Dimmer"}, {"name", "Dimmer"}, {"coarseChannel", 1}}};
    QJsonObject mode{{"name", "1ch"}, {"footprint", 1}, {"parameters", parameters}};
    return FixtureDefinition::fromJson(QJsonObject{
        {"id", "bench::dim"}, {"manufacturer", "Bench"}, {"model", "Dim"}, {"modes", QJsonArray{mode}}});
}

int child(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ndefault.warning=false"));
    LightPatch patch;
    const FixtureDefinition definition = dimmerDefinition();
    QJsonArray fixtures;
    for (int i = 0; i < kFixtures; ++i) {
        FixtureInstance fixture;
        fixture.uuid = QStringLiteral("fx-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        fixture.name = fixture.uuid;
        fixture.definition = definition;
        fixture.fixtureDefinitionId = definition.id;
        fixture.userNumber = i + 1;
        fixture.universe = 1;
        fixture.dmxAddress = 1 + i;
        fixtures.append(fixture.toJson());
    }
    QJsonObject json = patch.toJson();
    json.insert(QStringLiteral("fixtures"), fixtures);
    if (!patch.fromJson(json))
        return 1;
    LightProgrammer programmer;
    programmer.setPatch(&patch);
    LightSelectionManager selection;
    selection.setPatch(&patch);
    qint64 now = 0;
    programmer.setFadeClock([&now] { return now; });

    ProgrammerWindow window;
    window.setProgrammer(&programmer);
    window.setPatch(&patch);
    window.setSelectionManager(&selection);
    window.resize(1400, 800);
    window.show();
    auto *table = window.findChild<QTableWidget *>(QStringLiteral("programmerTable"));

    // The fade: 200 entries from 0 to full over 2 s, one tick per 10 ms.
    for (int i = 0; i < kFadeEntries; ++i)
        programmer.setParameterImmediate(QStringLiteral("fx-%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                                         QStringLiteral("Dimmer"), 0.0, QStringLiteral("Bench"));
    QCoreApplication::processEvents();
    programmer.setFadeMs(kFadeMs);
    for (int i = 0; i < kFadeEntries; ++i)
        programmer.setParameter(QStringLiteral("fx-%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                                QStringLiteral("Dimmer"), 1.0, QStringLiteral("Bench"));
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    int ticks = 0;
    qint64 fadeNs = 0;
    while (ticks < kFadeMs / LightProgrammer::FadeTickMs + 5) {
        now += LightProgrammer::FadeTickMs;
        timer.start();
        programmer.advanceFades();
        QCoreApplication::processEvents();
        fadeNs += timer.nsecsElapsed();
        ++ticks;
    }
    if (table->rowCount() != kFadeEntries || table->item(0, ProgrammerWindow::ValueColumn)->text() != "100 %")
        return 2;

    // A current cell is dropped by a rebuild, so the rows are rebuilt, not
    // refilled in place.
    table->setCurrentCell(0, 0);
    timer.start();
    window.refresh();
    const double refreshMs = timer.nsecsElapsed() / 1e6;
    if (table->currentRow() >= 0)
        return 5;

    // The keypad command, at fade 0.
    programmer.clearImmediately();
    programmer.setFadeMs(0);
    QCoreApplication::processEvents();
    LightKeyBoard keys;
    keys.setPatch(&patch);
    keys.setProgrammer(&programmer);
    keys.setSelectionManager(&selection);
    const auto click = [&keys](const char *name) { keys.findChild<QPushButton *>(QString::fromLatin1(name))->click(); };
    for (const char *key : {"oneButton", "thruButton", "fiveButton", "zeroButton", "zeroButton", "atButton",
                            "fiveButton", "zeroButton"})
        click(key);
    if (keys.commandDisplay() != QLatin1String("1 THRU 500 @ 50"))
        return 3;
    timer.start();
    click("PleaseButton");
    QCoreApplication::processEvents();
    const double pleaseMs = timer.nsecsElapsed() / 1e6;
    if (programmer.activeEntryCount() != kFixtures || table->rowCount() != kFixtures)
        return 4;
    std::printf("%.3f %.3f %.2f\n", fadeNs / 1e6 / ticks, refreshMs, pleaseMs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    std::printf("Programmer window shown, %d dimmers patched; %d runs (fresh process each)\n", kFixtures, runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<double> ticks, refreshes, pleases;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 3, 120000);
        if (fields.isEmpty())
            return 1;
        ticks.append(fields[0].toDouble());
        refreshes.append(fields[1].toDouble());
        pleases.append(fields[2].toDouble());
        std::printf("  run %d: tick %.3f ms, one rebuild %.3f ms, PLEASE %.2f ms\n", i, ticks.last(),
                    refreshes.last(), pleases.last());
    }
    BenchRuns::printSummary("2 s fade of 200 entries, GUI time per 10 ms tick", ticks, "ms", " (goal < 3 ms)");
    BenchRuns::printSummary("one rebuild of 200 rows", refreshes, "ms", "");
    BenchRuns::printSummary("1 THRU 500 @ 50 PLEASE to 500 rows shown", pleases, "ms", " (goal < 100 ms)");
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
