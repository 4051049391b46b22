// "Add Dimmer" of the light patch window: 512 generic dimmers added in one
// go to a patch of 1,500 sixteen-channel fixtures (47 universes), through the
// real window, shown offscreen, the dialog answered by the dialog seam.
// Measured: from the button's click to the window refilled and painted; goal
// under 1 s. Also the patch's own share: the same series applied to the same
// patch without a window.
// Each run is a fresh process; prints each run, then median, min and max with
// the machine load. Run by hand.

#include "BenchPatch.h"
#include "BenchRuns.h"

#include "core/WindowDialogs.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "light/model/PatchCreation.h"
#include "light/render/LightController.h"
#include "lightwindows/patch/LightPatchWindow.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <cstdio>
#include <memory>

using namespace Orvalis::Light;

namespace {

constexpr int kFixtures = 1500;
constexpr int kDimmers = 512;
constexpr int kDimmerUniverse = 100;

bool fillPatch(LightPatch *patch)
{
    const FixtureDefinition definition = BenchPatch::spotDefinition();
    for (int i = 0; i < kFixtures; ++i) {
        FixtureInstance fixture = BenchPatch::spot(definition, i);
        fixture.name = QStringLiteral("Spot %1").arg(i + 1);
        if (!patch->insertFixture(fixture))
            return false;
    }
    return true;
}

int child(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ndefault.warning=false"));
    LightPatch *patch = LightController::instance()->patch();
    if (!fillPatch(patch))
        return 1;

    auto window = std::make_unique<LightPatchWindow>();
    window->resize(1200, 800);
    window->show();
    QCoreApplication::processEvents();

    WindowDialogs::setExecHook([](QDialog *dialog) {
        dialog->findChild<QSpinBox *>(QStringLiteral("lightPatchDimmerQuantity"))->setValue(kDimmers);
        dialog->findChild<QSpinBox *>(QStringLiteral("lightPatchDimmerUniverse"))->setValue(kDimmerUniverse);
        dialog->findChild<QSpinBox *>(QStringLiteral("lightPatchDimmerStartAddress"))->setValue(1);
        return int(QDialog::Accepted);
    });
    auto *button = window->findChild<QPushButton *>(QStringLiteral("btnLightPatchAddDimmer"));
    QElapsedTimer timer;
    timer.start();
    {
        BenchRuns::ProfiledStep step("window");
        button->click();
        QCoreApplication::processEvents();
    }
    const double windowMs = timer.nsecsElapsed() / 1e6;
    const auto *sheet = window->findChild<QTableWidget *>(QStringLiteral("lightPatchSheetTable"));
    if (patch->fixtures().size() != kFixtures + kDimmers || !sheet || sheet->rowCount() != kFixtures + kDimmers)
        return 2;
    WindowDialogs::setExecHook(nullptr);
    window.reset();

    // The patch alone: the same series in the next universe, no window; the
    // patch resolves the dimmer through a library of its own.
    FixtureLibraryManager library;
    library.addOrReplaceDefinition(genericDimmerDefinition());
    patch->setLibraryManager(&library);
    DimmerForm form;
    form.quantity = kDimmers;
    form.universe = kDimmerUniverse + 1;
    form.startAddress = 1;
    const BulkPatchRequest request = dimmerSeriesRequest(form, QStringLiteral("Gradateur"));
    timer.restart();
    BulkPatchResult result;
    {
        BenchRuns::ProfiledStep step("patch");
        result = patch->applyBulkPatch(request);
    }
    const double patchMs = timer.nsecsElapsed() / 1e6;
    patch->setLibraryManager(nullptr);
    if (!result.success || result.createdFixtureUuids.size() != kDimmers)
        return 3;
    std::printf("%.3f %.3f\n", windowMs, patchMs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    std::printf("Light patch window, %d dimmers added to %d fixtures; %d runs (fresh process each)\n", kDimmers,
                kFixtures, runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<double> windows, patches;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 2, 300000);
        if (fields.isEmpty())
            return 1;
        windows.append(fields[0].toDouble());
        patches.append(fields[1].toDouble());
        std::printf("  run %d: window %.1f ms, patch alone %.1f ms\n", i, windows.last(), patches.last());
    }
    BenchRuns::printSummary("Add Dimmer x512 through the window", windows, "ms", " (goal < 1000 ms)");
    BenchRuns::printSummary("the same series, patch alone", patches, "ms", "");
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
