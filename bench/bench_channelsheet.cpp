// The channel sheet window shown offscreen on 500 patched fixtures of 20
// parameters, each fixture at its own level:
// - a values-only refresh (no grouping) after a render that moved the
//   Dimmer of the first 50 fixtures, those in view among them; goal under
//   2 ms;
// - a full rebuild (no grouping); goal under 25 ms;
// - a refresh of the grouped sheet (the window's start state) when nothing
//   changed; goal under 15 ms.
// A refresh is the window's refresh call, the table's handling of the
// model's signals included; the repaint that follows in the event loop is
// measured apart, and so is the fit of the columns to the rows in view that
// the window runs at most five times a second while values change. Each step is averaged over 40 refreshes. Each run is a fresh process;
// prints each run, then median, min and max with the machine load. Run by
// hand, in a private network namespace.

#include "BenchPatch.h"
#include "BenchRuns.h"

#include "light/model/FixtureDefinition.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/sheets/ChannelSheetModel.h"
#include "lightwindows/sheets/ChannelSheetWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

using namespace Orvalis::Light;

namespace {

constexpr int kFixtures = 500;
constexpr int kParameters = 20;
constexpr int kRepeats = 40;

FixtureDefinition twentyParameters()
{
    const char *types[kParameters] = {"Dimmer", "Pan",   "Tilt",  "Red",    "Green", "Blue",  "White",
                                      "Amber",  "UV",    "Cyan",  "Magenta", "Yellow", "Shutter", "Strobe",
                                      "Zoom",   "Focus", "Iris",  "Gobo",   "Prism", "Frost"};
    QJsonArray list;
    for (int i = 0; i < kParameters; ++i)
        list.append(QJsonObject{{"type", types[i]}, {"name", types[i]}, {"coarseChannel", i + 1}});
    QJsonObject mode{{"name", "20ch"}, {"footprint", kParameters}, {"parameters", list}};
    return FixtureDefinition::fromJson(QJsonObject{
        {"id", "bench::twenty"}, {"manufacturer", "Bench"}, {"model", "Twenty"}, {"modes", QJsonArray{mode}}});
}

using BenchPatch::uuidOf;

using BenchRuns::runEventLoop;

int child(int argc, char *argv[])
{
    // Refreshes are driven by hand below.
    qputenv("ORVALIS_LIGHT_DISABLE_UI_REFRESH", "1");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ndefault.warning=false"));
    LightController *light = LightController::instance();
    if (!BenchPatch::patchPacked(light->patch(), twentyParameters(), kFixtures, kParameters, QStringLiteral("Fixture")))
        return 1;
    light->connectRenderEngine();
    LightProgrammer *programmer = light->programmer();
    LightRenderEngine *engine = LightRenderEngine::instance();
    programmer->setFadeMs(0);
    // A level of its own for every fixture: 250 dimmer steps, two pan positions.
    for (int i = 0; i < kFixtures; ++i) {
        programmer->setParameterImmediate(uuidOf(i), QStringLiteral("Dimmer"), double(i % 250 + 1) / 250,
                                          QStringLiteral("Bench"));
        programmer->setParameterImmediate(uuidOf(i), QStringLiteral("Pan"), i < 250 ? 0.2 : 0.8,
                                          QStringLiteral("Bench"));
    }
    engine->renderNow();

    auto window = std::make_unique<ChannelSheetWindow>();
    window->setPatch(light->patch());
    window->setSelectionManager(light->selectionManager());
    window->setRenderEngine(engine);
    window->resize(1400, 900);
    window->show();
    runEventLoop(200);
    ChannelSheetModel *model = window->model();
    if (model->rowCount() != kFixtures || model->columnCount() != kParameters + 7)
        return 2;

    QElapsedTimer timer;
    // Times the call, then the repaint it leaves to the event loop.
    const auto measure = [&timer](const std::function<void()> &call, qint64 &callNs, qint64 &paintNs) {
        timer.start();
        call();
        const qint64 called = timer.nsecsElapsed();
        QCoreApplication::processEvents();
        callNs += called;
        paintNs += timer.nsecsElapsed() - called;
    };
    const auto refresh = [&window] { window->onDebouncedRefresh(); };

    // The grouped sheet, nothing changed.
    qint64 groupedNs = 0, groupedPaintNs = 0;
    for (int i = 0; i < kRepeats; ++i)
        measure(refresh, groupedNs, groupedPaintNs);

    // No grouping: values-only refreshes after a render that moved 50 dimmers.
    window->findChildren<QComboBox *>().first()->setCurrentIndex(0);
    QCoreApplication::processEvents();
    if (model->groupingMode() != 0)
        return 3;
    qint64 valuesNs = 0, valuesPaintNs = 0;
    for (int i = 0; i < kRepeats; ++i) {
        for (int f = 0; f < 50; ++f)
            programmer->setParameterImmediate(uuidOf(f), QStringLiteral("Dimmer"),
                                              (i % 2) ? 0.25 : 0.75, QStringLiteral("Bench"));
        engine->renderNow();
        QCoreApplication::processEvents();
        measure(refresh, valuesNs, valuesPaintNs);
    }
    const QString last = model->index(model->rowCount() - 1, model->firstParameterColumn()).data().toString();
    if (last.isEmpty() || last == QLatin1String("-"))
        return 4;

    qint64 fitNs = 0, fitPaintNs = 0;
    for (int i = 0; i < kRepeats; ++i)
        measure([&window] { window->fitColumns(); }, fitNs, fitPaintNs);

    // Full rebuilds.
    qint64 rebuildNs = 0, rebuildPaintNs = 0;
    for (int i = 0; i < kRepeats; ++i)
        measure([model] { model->setGroupingMode(0); }, rebuildNs, rebuildPaintNs);
    if (model->rowCount() != kFixtures)
        return 5;
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", valuesNs / 1e6 / kRepeats, rebuildNs / 1e6 / kRepeats,
                groupedNs / 1e6 / kRepeats, valuesPaintNs / 1e6 / kRepeats, rebuildPaintNs / 1e6 / kRepeats,
                groupedPaintNs / 1e6 / kRepeats, fitNs / 1e6 / kRepeats);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    std::printf("Channel sheet, %d fixtures of %d parameters, shown offscreen; %d runs (fresh process each)\n",
                kFixtures, kParameters, runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<double> figures[7];
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 7, 180000);
        if (fields.isEmpty())
            return 1;
        for (int f = 0; f < 7; ++f)
            figures[f].append(fields[f].toDouble());
        std::printf("  run %d: values-only %.3f ms (repaint %.3f), rebuild %.3f ms (repaint %.3f), grouped unchanged "
                    "%.3f ms (repaint %.3f), column fit %.3f ms\n",
                    i, figures[0].last(), figures[3].last(), figures[1].last(), figures[4].last(), figures[2].last(),
                    figures[5].last(), figures[6].last());
    }
    BenchRuns::printSummary("values-only refresh", figures[0], "ms", " (goal < 2 ms)");
    BenchRuns::printSummary("rebuild", figures[1], "ms", " (goal < 25 ms)");
    BenchRuns::printSummary("grouped refresh, nothing changed", figures[2], "ms", " (goal < 15 ms)");
    BenchRuns::printSummary("repaint after a values-only refresh", figures[3], "ms", "");
    BenchRuns::printSummary("repaint after a rebuild", figures[4], "ms", "");
    BenchRuns::printSummary("repaint after a grouped refresh", figures[5], "ms", "");
    BenchRuns::printSummary("column fit to the rows in view", figures[6], "ms", "");
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
