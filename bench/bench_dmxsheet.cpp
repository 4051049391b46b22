// The DMX dock's grid shown offscreen while the render engine renders 60
// times a second, one channel of universe 1 changing at each render:
// - the grid's update per render, the two refreshes a render brings (end of
//   output and end of render); goal under 0.5 ms;
// - the repaint that follows in the event loop, measured apart.
// Each run averages 180 renders (three seconds) and is a fresh process;
// prints each run, then median, min and max with the machine load. Run by
// hand, in a private network namespace.

#include "BenchRuns.h"

#include "light/DmxOutputOverride.h"
#include "light/DmxSheetWidget.h"
#include "light/LightChanel.h"
#include "light/LightController.h"
#include "light/LightRenderEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QSignalBlocker>
#include <QTimer>

#include <cstdio>

using namespace Orvalis::Light;

namespace {

constexpr int kRenders = 180;

int child(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\ndefault.warning=false"));
    LightController *light = LightController::instance();
    light->connectRenderEngine();
    LightRenderEngine *engine = LightRenderEngine::instance();
    DmxOutputOverride *overrides = DmxOutputOverride::instance();

    DmxSheetWidget sheet;
    sheet.resize(800, 600);
    sheet.show();
    engine->renderNow();
    QCoreApplication::processEvents();

    qint64 updateNs = 0;
    qint64 repaintNs = 0;
    int renders = 0;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(16);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        {
            // The render itself is not the grid's cost: it runs unheard,
            // then the grid gets the two refreshes the render's signals give.
            const QSignalBlocker quiet(engine);
            const QSignalBlocker quietOverrides(overrides);
            overrides->setChannel(1, renders % 24 + 1, static_cast<uint8_t>((renders * 37) % 256), QString());
            engine->renderNow();
        }
        QElapsedTimer timer;
        timer.start();
        sheet.onOutputChanged();
        sheet.onOutputChanged();
        updateNs += timer.nsecsElapsed();
        timer.restart();
        QCoreApplication::processEvents();
        repaintNs += timer.nsecsElapsed();
        ++renders;
        if (renders == kRenders)
            loop.quit();
    });
    tick.start();
    loop.exec();
    // The last change reached the grid.
    const int last = kRenders - 1;
    if (sheet.cells().at(last % 24)->level() * 255.0 != (last * 37) % 256) {
        std::fprintf(stderr, "the grid missed the last change\n");
        return 1;
    }
    std::printf("%.4f %.4f\n", updateNs / 1e6 / kRenders, repaintNs / 1e6 / kRenders);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    std::printf("DMX sheet, 512 cells shown offscreen, 60 renders a second, one channel changing each; %d runs "
                "(fresh process each)\n",
                runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<double> updates;
    QList<double> repaints;
    for (int i = 1; i <= runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 2, 120000);
        if (fields.isEmpty())
            return 1;
        updates << fields.at(0).toDouble();
        repaints << fields.at(1).toDouble();
        std::printf("  run %d: update %.4f ms, repaint %.4f ms per render\n", i, updates.last(), repaints.last());
    }
    BenchRuns::printSummary("grid update per render", updates, "ms", " (goal under 0.5 ms)");
    BenchRuns::printSummary("repaint per render", repaints, "ms", "");
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
