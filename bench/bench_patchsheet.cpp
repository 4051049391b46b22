// The light patch window's patch sheet with 2,000 patched fixtures (16
// channels each, 32 per universe, in 20 groups of 100), window shown on the
// sheet:
// - a refill as a patch change runs it (validateAndRefresh): the call alone,
//   and up to the sheet laid out and painted; goal under 100 ms;
// - the same refill while the sheet is sorted by "Nom";
// - a header sort ("Adresse") from the double click to the painted sheet.
// Each run is a fresh process; prints each run, then median, min and max with
// the machine load. Run by hand.

#include "BenchPatch.h"
#include "BenchRuns.h"

#include "light/model/FixtureGroupManager.h"
#include "light/model/LightPatch.h"
#include "light/render/LightController.h"
#include "lightwindows/patch/LightPatchWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <cstdio>

using namespace Orvalis::Light;

namespace {

constexpr int kFixtures = 2000;
constexpr int kGroups = 20;

// The whole patch loaded at once, as a show is; the groups follow.
bool loadPatch(LightPatch *patch)
{
    const FixtureDefinition definition = BenchPatch::spotDefinition();
    QJsonArray fixtures;
    QStringList uuids;
    for (int i = 0; i < kFixtures; ++i) {
        FixtureInstance fixture = BenchPatch::spot(definition, i);
        // Names in another order than the patch's, so that a sort moves rows.
        fixture.name = QStringLiteral("Spot %1").arg((i * 7919) % kFixtures);
        fixture.notes = i % 3 ? QString() : QStringLiteral("note %1").arg(i);
        uuids.append(fixture.uuid);
        fixtures.append(fixture.toJson());
    }
    if (!patch->fromJson(QJsonObject{{"format", "OrvalisLightPatch"}, {"version", 1}, {"fixtures", fixtures}}))
        return false;
    FixtureGroupManager *groups = patch->groupManager();
    for (int g = 0; g < kGroups; ++g) {
        const QString group = groups->createGroup(QStringLiteral("Group %1").arg(g), QString(), 0, QString());
        for (int i = g; i < kFixtures; i += kGroups)
            groups->addFixtureToGroup(group, uuids.at(i));
    }
    return patch->fixtures().size() == kFixtures;
}

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The refill alone, and the refill up to the painted sheet; in ms.
std::pair<double, double> refill(LightPatchWindow &window)
{
    QElapsedTimer timer;
    timer.start();
    window.validateAndRefresh();
    const double call = msSince(timer);
    QCoreApplication::processEvents();
    return {call, msSince(timer)};
}

int child(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ndefault.warning=false"));
    LightPatch *patch = LightController::instance()->patch();
    LightPatchWindow window;
    if (!loadPatch(patch))
        return 1;
    window.findChild<QTabWidget *>()->setCurrentIndex(2);
    window.resize(1400, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;
    QCoreApplication::processEvents();
    auto *table = window.findChild<QTableWidget *>(QStringLiteral("lightPatchSheetTable"));
    if (table->rowCount() != kFixtures)
        return 3;

    refill(window); // warms the caches of a first paint
    const auto [callMs, paintedMs] = refill(window);
    if (table->item(kFixtures - 1, 2)->text() != QLatin1String("Group 19"))
        return 7;

    QHeaderView *header = table->horizontalHeader();
    const auto doubleClick = [header](int section) {
        const QPoint at(header->sectionViewportPosition(section) + 5, header->height() / 2);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    doubleClick(1);
    if (header->sortIndicatorSection() != 1 || table->item(0, 1)->text() != QLatin1String("Spot 0"))
        return 4;
    const auto [sortedCallMs, sortedPaintedMs] = refill(window);
    if (table->item(0, 1)->text() != QLatin1String("Spot 0"))
        return 5;

    QElapsedTimer timer;
    timer.start();
    doubleClick(7);
    QCoreApplication::processEvents();
    const double sortMs = msSince(timer);
    if (header->sortIndicatorSection() != 7 || table->item(0, 7)->text() != QLatin1String("1"))
        return 6;

    std::printf("%.3f %.3f %.3f %.3f %.3f\n", callMs, paintedMs, sortedCallMs, sortedPaintedMs, sortMs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    std::printf("Light patch sheet, %d fixtures in %d groups; %d runs (fresh process each)\n", kFixtures, kGroups,
                runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<double> calls, painted, sortedCalls, sortedPainted, sorts;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 5, 120000);
        if (fields.isEmpty())
            return 1;
        calls.append(fields[0].toDouble());
        painted.append(fields[1].toDouble());
        sortedCalls.append(fields[2].toDouble());
        sortedPainted.append(fields[3].toDouble());
        sorts.append(fields[4].toDouble());
        std::printf("  run %d: refill %.2f ms (painted %.2f), sorted refill %.2f ms (painted %.2f), header sort "
                    "%.2f ms\n",
                    i, calls.last(), painted.last(), sortedCalls.last(), sortedPainted.last(), sorts.last());
    }
    BenchRuns::printSummary("refill (validateAndRefresh)", calls, "ms", " (goal < 100 ms)");
    BenchRuns::printSummary("refill up to the painted sheet", painted, "ms", " (goal < 100 ms)");
    BenchRuns::printSummary("refill sorted by name", sortedCalls, "ms", " (goal < 100 ms)");
    BenchRuns::printSummary("refill sorted by name, painted", sortedPainted, "ms", " (goal < 100 ms)");
    BenchRuns::printSummary("header sort by address, painted", sorts, "ms", "");
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
