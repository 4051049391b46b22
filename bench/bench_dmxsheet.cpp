// The DMX sheet window shown offscreen on universe 1, whose 512 channels are
// 512 patched one-channel dimmers, each at its own level. The engine renders
// as a show would, 60 times a second, one dimmer changing each time; after
// each render the sheet refreshes:
// - the refresh: the window's refresh call, the table's handling of the
//   model's signals included; goal under 2 ms;
// - the same with a cell editor open and four cells selected;
// - the repaint the refresh leaves to the event loop, measured apart.
// Each step is averaged over 120 refreshes. Each run is a fresh process;
// prints each run, then median, min and max with the machine load. Run by
// hand, in a private network namespace.

#include "BenchPatch.h"
#include "BenchRuns.h"

#include "light/DMXSheetModel.h"
#include "light/DMXSheetWindow.h"
#include "light/DmxOutputOverride.h"
#include "light/FixtureDefinition.h"
#include "light/LightController.h"
#include "light/LightPatch.h"
#include "light/LightProgrammer.h"
#include "light/LightRenderEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace Orvalis::Light;

namespace {

constexpr int kChannels = 512;
constexpr int kRepeats = 120;

FixtureDefinition oneChannelDimmer()
{
    QJsonArray list{QJsonObject{{"type", "Dimmer"}, {"name", "Dimmer"}, {"coarseChannel", 1}}};
    QJsonObject mode{{"name", "1ch"}, {"footprint", 1}, {"parameters", list}};
    return FixtureDefinition::fromJson(QJsonObject{
        {"id", "bench::dimmer"}, {"manufacturer", "Bench"}, {"model", "Dimmer"}, {"modes", QJsonArray{mode}}});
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

    auto window = std::make_unique<DMXSheetWindow>();
    window->setRenderEngine(engine);
    window->setOutputOverride(DmxOutputOverride::instance());
    window->setDmxInterfaceManager(light->dmxInterfaceManager());
    window->resize(1400, 900);
    window->show();
    runEventLoop(200);
    DMXSheetModel *model = window->model();
    if (model->index(15, 31).data().toInt() != (kChannels - 1) % 255 + 1)
        return 2;

    QElapsedTimer timer;
    int step = 0;
    // One render of a changed dimmer, then the timed refresh and its repaint.
    const auto renderAndRefresh = [&](qint64 &refreshNs, qint64 &paintNs) {
        const int fixture = step % kChannels;
        programmer->setParameterImmediate(BenchPatch::uuidOf(fixture), QStringLiteral("Dimmer"),
                                          (step / kChannels) % 2 ? 0.25 : 0.75, QStringLiteral("Bench"));
        ++step;
        engine->renderNow();
        QCoreApplication::processEvents();
        timer.start();
        window->onDebouncedRefresh();
        const qint64 refreshed = timer.nsecsElapsed();
        QCoreApplication::processEvents();
        refreshNs += refreshed;
        paintNs += timer.nsecsElapsed() - refreshed;
    };

    qint64 refreshNs = 0, paintNs = 0;
    for (int i = 0; i < kRepeats; ++i)
        renderAndRefresh(refreshNs, paintNs);

    QTableView *table = window->table();
    QItemSelectionModel *selection = table->selectionModel();
    for (int channel : {1, 2, 33, 34})
        selection->select(model->index((channel - 1) / 32, (channel - 1) % 32), QItemSelectionModel::Select);
    selection->setCurrentIndex(model->index(0, 0), QItemSelectionModel::NoUpdate);
    table->edit(model->index(0, 0));
    QSpinBox *editor = table->viewport()->findChild<QSpinBox *>();
    if (!editor)
        return 3;
    editor->setValue(77);
    qint64 editingNs = 0, editingPaintNs = 0;
    for (int i = 0; i < kRepeats; ++i)
        renderAndRefresh(editingNs, editingPaintNs);
    if (editor->value() != 77 || selection->selectedIndexes().size() != 4)
        return 4;

    std::printf("%.3f %.3f %.3f %.3f\n", refreshNs / 1e6 / kRepeats, paintNs / 1e6 / kRepeats,
                editingNs / 1e6 / kRepeats, editingPaintNs / 1e6 / kRepeats);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    std::printf("DMX sheet, %d channels of universe 1, shown offscreen; %d runs (fresh process each)\n", kChannels,
                runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<double> figures[4];
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 4, 180000);
        if (fields.isEmpty())
            return 1;
        for (int f = 0; f < 4; ++f)
            figures[f].append(fields[f].toDouble());
        std::printf("  run %d: refresh %.3f ms (repaint %.3f), with an open editor %.3f ms (repaint %.3f)\n", i,
                    figures[0].last(), figures[1].last(), figures[2].last(), figures[3].last());
    }
    BenchRuns::printSummary("refresh after a render", figures[0], "ms", " (goal < 2 ms)");
    BenchRuns::printSummary("refresh with an open editor", figures[2], "ms", " (goal < 2 ms)");
    BenchRuns::printSummary("repaint after a refresh", figures[1], "ms", "");
    BenchRuns::printSummary("repaint with an open editor", figures[3], "ms", "");
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
