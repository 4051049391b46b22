// The channel sheet window shown offscreen on 500 patched fixtures of 20
// parameters, each fixture at its own level:
// - a values-only refresh (no grouping) after a render that moved the
//   Dimmer of 50 fixtures, with the repaint it causes; goal under 2 ms;
// - a full rebuild (no grouping), with the repaint; goal under 25 ms;
// - a refresh of the grouped sheet (the window's start state) when nothing
//   changed, with the repaint; goal under 15 ms.
// Each step is averaged over 40 refreshes. Each run is a fresh process;
// prints each run, then median, min and max with the machine load. Run by
// hand, in a private network namespace.

#include "BenchRuns.h"

#include "light/ChannelSheetModel.h"
#include "light/ChannelSheetWindow.h"
#include "light/FixtureDefinition.h"
#include "light/FixtureInstance.h"
#include "light/LightController.h"
#include "light/LightPatch.h"
#include "light/LightProgrammer.h"
#include "light/LightRenderEngine.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>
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

QString uuidOf(int i)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

bool patchFixtures(LightPatch *patch)
{
    const FixtureDefinition definition = twentyParameters();
    const int perUniverse = 512 / kParameters;
    QJsonArray fixtures;
    for (int i = 0; i < kFixtures; ++i) {
        FixtureInstance fixture;
        fixture.uuid = uuidOf(i);
        fixture.name = QStringLiteral("Fixture %1").arg(i + 1);
        fixture.definition = definition;
        fixture.fixtureDefinitionId = definition.id;
        fixture.modeName = definition.modes.first().name;
        fixture.userNumber = i + 1;
        fixture.universe = i / perUniverse + 1;
        fixture.dmxAddress = (i % perUniverse) * kParameters + 1;
        fixtures.append(fixture.toJson());
    }
    QJsonObject json = patch->toJson();
    json.insert(QStringLiteral("fixtures"), fixtures);
    return patch->fromJson(json) && patch->fixtures().size() == kFixtures;
}

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int child(int argc, char *argv[])
{
    // Refreshes are driven by hand below.
    qputenv("ORVALIS_LIGHT_DISABLE_UI_REFRESH", "1");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ndefault.warning=false"));
    LightController *light = LightController::instance();
    if (!patchFixtures(light->patch()))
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
    // The grouped sheet, nothing changed.
    qint64 groupedNs = 0;
    for (int i = 0; i < kRepeats; ++i) {
        timer.start();
        window->onDebouncedRefresh();
        QCoreApplication::processEvents();
        groupedNs += timer.nsecsElapsed();
    }

    // No grouping: values-only refreshes after a render that moved 50 dimmers.
    window->findChildren<QComboBox *>().first()->setCurrentIndex(0);
    QCoreApplication::processEvents();
    if (model->groupingMode() != 0)
        return 3;
    qint64 valuesNs = 0;
    for (int i = 0; i < kRepeats; ++i) {
        for (int f = 0; f < 50; ++f)
            programmer->setParameterImmediate(uuidOf((i * 50 + f) % kFixtures), QStringLiteral("Dimmer"),
                                              (i % 2) ? 0.25 : 0.75, QStringLiteral("Bench"));
        engine->renderNow();
        QCoreApplication::processEvents();
        timer.start();
        window->onDebouncedRefresh();
        QCoreApplication::processEvents();
        valuesNs += timer.nsecsElapsed();
    }
    const QString last = model->index(model->rowCount() - 1, model->firstParameterColumn()).data().toString();
    if (last.isEmpty() || last == QLatin1String("-"))
        return 4;

    // Full rebuilds.
    qint64 rebuildNs = 0;
    for (int i = 0; i < kRepeats; ++i) {
        timer.start();
        model->setGroupingMode(0);
        QCoreApplication::processEvents();
        rebuildNs += timer.nsecsElapsed();
    }
    if (model->rowCount() != kFixtures)
        return 5;
    std::printf("%.3f %.3f %.3f\n", valuesNs / 1e6 / kRepeats, rebuildNs / 1e6 / kRepeats,
                groupedNs / 1e6 / kRepeats);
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
    QList<double> values, rebuilds, grouped;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 3, 180000);
        if (fields.isEmpty())
            return 1;
        values.append(fields[0].toDouble());
        rebuilds.append(fields[1].toDouble());
        grouped.append(fields[2].toDouble());
        std::printf("  run %d: values-only %.3f ms, rebuild %.3f ms, grouped unchanged %.3f ms\n", i, values.last(),
                    rebuilds.last(), grouped.last());
    }
    BenchRuns::printSummary("values-only refresh", values, "ms", " (goal < 2 ms)");
    BenchRuns::printSummary("rebuild", rebuilds, "ms", " (goal < 25 ms)");
    BenchRuns::printSummary("grouped refresh, nothing changed", grouped, "ms", " (goal < 15 ms)");
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
