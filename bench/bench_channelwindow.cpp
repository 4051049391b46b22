// The encoder window shown on 2,000 patched moving heads of 27 channels,
// 100 of them selected, while the programmer fades 200 of their values
// (Dimmer and Pan) over 2 s in real time:
// - a value tick of the shown page (encoders and the DMX table of the
//   selection's 2,700 channels), averaged over the fade; goal under 2 ms;
// - the rebuild after a selection change: the window's pages and list, then
//   the shown page's first tick and paint; goal under 100 ms;
// - the window's share of GUI time: the GUI thread's CPU time over a 2 s
//   fade with the window shown, less the same once the window is deleted,
//   over the 2 s; goal under 10 %;
// - a wheel notch on the Dimmer encoder, written to the 100 heads at once.
// Each run is a fresh process; prints each run, then median, min and max with
// the machine load. Run by hand, in a private network namespace.

#include "BenchPatch.h"
#include "BenchRuns.h"

#include "light/model/FixtureDefinition.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"
#include "lightwindows/programmer/ChannelPage.h"
#include "lightwindows/programmer/ChannelPageBank.h"
#include "lightwindows/programmer/ChannelWindow.h"
#include "lightwindows/programmer/RotaryEncoderWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

using namespace Orvalis::Light;

namespace {

constexpr int kFixtures = 2000;
constexpr int kChannels = 27;
constexpr int kSelected = 100;
constexpr int kFadeMs = 2000;

FixtureDefinition movingHead()
{
    struct P
    {
        const char *type;
        const char *name;
        int coarse;
        int fine;
    };
    const P parameters[] = {
        {"Pan", "Pan", 1, 2},          {"Tilt", "Tilt", 3, 4},          {"Speed", "Speed", 5, -1},
        {"Dimmer", "Dimmer", 6, -1},   {"Shutter", "Shutter", 7, -1},   {"Red", "Red", 8, -1},
        {"Green", "Green", 9, -1},     {"Blue", "Blue", 10, -1},        {"White", "White", 11, -1},
        {"Amber", "Amber", 12, -1},    {"UV", "UV", 13, -1},            {"ColorWheel", "ColorWheel", 14, -1},
        {"Cyan", "Cyan", 15, -1},      {"Magenta", "Magenta", 16, -1},  {"Yellow", "Yellow", 17, -1},
        {"Gobo", "Gobo", 18, -1},      {"GoboRotate", "GoboRotate", 19, -1}, {"Prism", "Prism", 20, -1},
        {"Focus", "Focus", 21, -1},    {"Zoom", "Zoom", 22, -1},        {"Iris", "Iris", 23, -1},
        {"Frost", "Frost", 24, -1},    {"Control", "Control", 25, -1},  {"Macro", "Macro", 26, -1},
        {"Custom", "Gobo Shake", 27, -1},
    };
    QJsonArray list;
    for (const P &p : parameters) {
        QJsonObject parameter{{"type", p.type}, {"name", p.name}, {"coarseChannel", p.coarse}};
        if (p.fine > 0) {
            parameter.insert(QStringLiteral("fineChannel"), p.fine);
            parameter.insert(QStringLiteral("resolution"), 16);
        }
        list.append(parameter);
    }
    QJsonObject mode{{"name", "27ch"}, {"footprint", kChannels}, {"parameters", list}};
    return FixtureDefinition::fromJson(QJsonObject{
        {"id", "bench::head"}, {"manufacturer", "Bench"}, {"model", "Head"}, {"modes", QJsonArray{mode}}});
}

using BenchPatch::uuidOf;

double threadCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3
           + usage.ru_stime.tv_usec / 1e3;
}

// Starts the 2 s fade of Dimmer and Pan on the selected heads, from the
// other end of the range.
void startFade(LightProgrammer *programmer, double target)
{
    programmer->setFadeMs(0);
    for (int i = 0; i < kSelected; ++i) {
        programmer->setParameterImmediate(uuidOf(i), QStringLiteral("Dimmer"), 1.0 - target, QStringLiteral("Bench"));
        programmer->setParameterImmediate(uuidOf(i), QStringLiteral("Pan"), 1.0 - target, QStringLiteral("Bench"));
    }
    QCoreApplication::processEvents();
    programmer->setFadeMs(kFadeMs);
    for (int i = 0; i < kSelected; ++i) {
        programmer->setParameter(uuidOf(i), QStringLiteral("Dimmer"), target, QStringLiteral("Bench"));
        programmer->setParameter(uuidOf(i), QStringLiteral("Pan"), target, QStringLiteral("Bench"));
    }
}

using BenchRuns::runEventLoop;

int child(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ndefault.warning=false"));
    LightController *light = LightController::instance();
    if (!BenchPatch::patchPacked(light->patch(), movingHead(), kFixtures, kChannels, QStringLiteral("Head")))
        return 1;
    LightProgrammer *programmer = light->programmer();
    LightSelectionManager *selection = light->selectionManager();
    QStringList selected;
    for (int i = 0; i < kSelected; ++i)
        selected << uuidOf(i);

    auto window = std::make_unique<ChannelWindow>();
    window->resize(1400, 900);
    window->show();
    runEventLoop(200);

    // The rebuild: pages and list at once, then the shown page's first tick.
    QElapsedTimer timer;
    timer.start();
    selection->setSelection(selected);
    ChannelPage *page = window->pageBank()->currentPage();
    if (!page)
        return 2;
    page->onUiRefreshTick();
    QCoreApplication::processEvents();
    const double rebuildMs = timer.nsecsElapsed() / 1e6;
    if (page->channelTable()->rowCount() != kSelected * kChannels)
        return 3;
    runEventLoop(200);

    // A wheel notch on the Dimmer encoder: 100 programmer writes.
    RotaryEncoderWidget *dimmer = page->encoders().first();
    if (dimmer->parameterName() != QLatin1String("Dimmer"))
        return 5;
    const QPointF at(dimmer->width() / 2.0, dimmer->height() / 2.0);
    QWheelEvent notch(at, dimmer->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    timer.start();
    QApplication::sendEvent(dimmer, &notch);
    QCoreApplication::processEvents();
    const double notchMs = timer.nsecsElapsed() / 1e6;
    if (programmer->parameterValue(uuidOf(kSelected - 1), QStringLiteral("Dimmer")) < 0.04)
        return 6;
    runEventLoop(200);

    // The window's GUI time over the fade.
    startFade(programmer, 1.0);
    const double cpu = threadCpuMs();
    runEventLoop(kFadeMs);
    const double cpuMs = threadCpuMs() - cpu;

    // Value ticks of the shown page over a fade back.
    startFade(programmer, 0.0);
    QElapsedTimer fade;
    fade.start();
    qint64 tickNs = 0;
    int ticks = 0;
    while (fade.elapsed() < kFadeMs) {
        runEventLoop(20);
        page->requestRefresh(false);
        timer.start();
        page->onUiRefreshTick();
        tickNs += timer.nsecsElapsed();
        ++ticks;
    }
    runEventLoop(300);
    page->requestRefresh(false);
    page->onUiRefreshTick();
    if (page->channelTable()->item(0, 7)->text().isEmpty())
        return 4;

    // The same fade without the window.
    window.reset();
    runEventLoop(200);
    startFade(programmer, 1.0);
    const double bareStart = threadCpuMs();
    runEventLoop(kFadeMs);
    const double bareMs = threadCpuMs() - bareStart;
    std::printf("%.3f %.3f %.3f %.3f %.3f\n", tickNs / 1e6 / ticks, rebuildMs, cpuMs, bareMs, notchMs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    std::printf("Encoder window, %d heads of %d channels, %d selected, 200 values fading; %d runs (fresh process "
                "each)\n",
                kFixtures, kChannels, kSelected, runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<double> ticks, rebuilds, shares, notches;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 5, 180000);
        if (fields.isEmpty())
            return 1;
        ticks.append(fields[0].toDouble());
        rebuilds.append(fields[1].toDouble());
        shares.append(100.0 * (fields[2].toDouble() - fields[3].toDouble()) / kFadeMs);
        notches.append(fields[4].toDouble());
        std::printf("  run %d: tick %.3f ms, rebuild %.2f ms, GUI CPU %.1f ms with the window, %.1f ms without: "
                    "share %.1f %%, wheel notch %.2f ms\n",
                    i, ticks.last(), rebuilds.last(), fields[2].toDouble(), fields[3].toDouble(), shares.last(),
                    notches.last());
    }
    BenchRuns::printSummary("value tick of the shown page", ticks, "ms", " (goal < 2 ms)");
    BenchRuns::printSummary("rebuild after a selection change", rebuilds, "ms", " (goal < 100 ms)");
    BenchRuns::printSummary("window's share of GUI time during the fade", shares, "%", " (goal < 10 %)");
    BenchRuns::printSummary("a wheel notch on Dimmer: 100 programmer writes", notches, "ms", "");
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
