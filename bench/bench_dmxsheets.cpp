// The DMX dock's grid and the DMX sheet window, both shown offscreen on
// universe 1, whose 512 channels are 512 patched one-channel dimmers. The
// engine renders 60 times a second for 10 s, one dimmer changing at each
// render:
// - the grid's update per render: the two refreshes a render brings it (end
//   of output and end of render); goal under 0.5 ms;
// - the sheet's refresh, run every third render as its 50 ms throttle
//   would; goal under 2 ms;
// - the repaint that follows in the event loop, measured apart.
// The render itself runs unheard, so that neither widget's cost includes it.
// Each run is a fresh process; prints each run, then median, min and max with
// the machine load. Run by hand, in a private network namespace.

#include "BenchPatch.h"
#include "BenchRuns.h"

#include "light/model/FixtureDefinition.h"
#include "light/model/LightPatch.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/sheets/DMXSheetModel.h"
#include "lightwindows/sheets/DMXSheetWindow.h"
#include "lightwindows/sheets/DmxSheetWidget.h"
#include "lightwindows/sheets/LightChanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSignalBlocker>
#include <QTimer>

#include <cstdio>

using namespace Orvalis::Light;

namespace {

constexpr int kChannels = 512;
constexpr int kRenders = 600; // 10 s at 60 a second

FixtureDefinition oneChannelDimmer()
{
    QJsonArray list{QJsonObject{{"type", "Dimmer"}, {"name", "Dimmer"}, {"coarseChannel", 1}}};
    QJsonObject mode{{"name", "1ch"}, {"footprint", 1}, {"parameters", list}};
    return FixtureDefinition::fromJson(QJsonObject{
        {"id", "bench::dimmer"}, {"manufacturer", "Bench"}, {"model", "Dimmer"}, {"modes", QJsonArray{mode}}});
}

using BenchRuns::runEventLoop;

int child(int argc, char *argv[])
{
    // The sheet's refreshes are driven by hand below.
    qputenv("ORVALIS_LIGHT_DISABLE_UI_REFRESH", "1");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\ndefault.warning=false"));
    LightController *light = LightController::instance();
    if (!BenchPatch::patchPacked(light->patch(), oneChannelDimmer(), kChannels, 1, QStringLiteral("Dimmer")))
        return 1;
    light->connectRenderEngine();
    LightProgrammer *programmer = light->programmer();
    LightRenderEngine *engine = LightRenderEngine::instance();
    programmer->setFadeMs(0);
    for (int i = 0; i < kChannels; ++i)
        programmer->setParameterImmediate(BenchPatch::uuidOf(i), QStringLiteral("Dimmer"), double(i % 255 + 1) / 255,
                                          QStringLiteral("Bench"));
    engine->renderNow();

    DmxSheetWidget grid;
    grid.resize(800, 600);
    grid.show();
    DMXSheetWindow sheet;
    sheet.setRenderEngine(engine);
    sheet.setOutputOverride(DmxOutputOverride::instance());
    sheet.setDmxInterfaceManager(light->dmxInterfaceManager());
    sheet.resize(1400, 900);
    sheet.show();
    runEventLoop(200);

    qint64 gridNs = 0, sheetNs = 0, repaintNs = 0;
    int renders = 0, sheetRefreshes = 0;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(16);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        {
            const QSignalBlocker quietEngine(engine);
            const QSignalBlocker quietManager(light->dmxInterfaceManager());
            programmer->setParameterImmediate(BenchPatch::uuidOf(renders % kChannels), QStringLiteral("Dimmer"),
                                              (renders / kChannels) % 2 ? 0.25 : 0.75, QStringLiteral("Bench"));
            engine->renderNow();
        }
        QElapsedTimer timer;
        timer.start();
        grid.onOutputChanged();
        grid.onOutputChanged();
        gridNs += timer.nsecsElapsed();
        if (renders % 3 == 0) {
            timer.restart();
            sheet.onDebouncedRefresh();
            sheetNs += timer.nsecsElapsed();
            ++sheetRefreshes;
        }
        timer.restart();
        QCoreApplication::processEvents();
        repaintNs += timer.nsecsElapsed();
        if (++renders == kRenders)
            loop.quit();
    });
    tick.start();
    loop.exec();

    // The last change reached both.
    const int last = kRenders - 1;
    const int expected = (last / kChannels) % 2 ? 64 : 191;
    if (qRound(grid.cells().at(last % kChannels)->level() * 255.0) != expected) {
        std::fprintf(stderr, "the grid missed the last change\n");
        return 2;
    }
    sheet.onDebouncedRefresh();
    if (sheet.model()->index((last % kChannels) / 32, (last % kChannels) % 32).data().toInt() != expected) {
        std::fprintf(stderr, "the sheet missed the last change\n");
        return 3;
    }
    std::printf("%.4f %.4f %.4f\n", gridNs / 1e6 / kRenders, sheetNs / 1e6 / sheetRefreshes,
                repaintNs / 1e6 / kRenders);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    std::printf("DMX dock grid and DMX sheet, 512 channels shown offscreen, 60 renders a second for 10 s, one "
                "channel changing each; %d runs (fresh process each)\n",
                runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<double> grids, sheets, repaints;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 3, 120000);
        if (fields.isEmpty())
            return 1;
        grids << fields.at(0).toDouble();
        sheets << fields.at(1).toDouble();
        repaints << fields.at(2).toDouble();
        std::printf("  run %d: grid %.4f ms per render, sheet %.4f ms per refresh, repaint %.4f ms per render\n", i,
                    grids.last(), sheets.last(), repaints.last());
    }
    BenchRuns::printSummary("grid update per render", grids, "ms", " (goal < 0.5 ms)");
    BenchRuns::printSummary("sheet refresh", sheets, "ms", " (goal < 2 ms)");
    BenchRuns::printSummary("repaint of both per render", repaints, "ms", "");
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
