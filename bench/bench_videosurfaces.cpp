// The video surfaces panel at show size: a section of 64 surfaces (four
// points with handles, a transform) and 16 hidden render windows of four
// surfaces each is loaded into a shown panel, then a surface is deleted
// (its row's "x"), renamed and created. Prints the median, min and max
// milliseconds per operation. Goals: load under 100 ms; each panel
// operation under 20 ms.
// Each figure covers the call, the deletion of the objects it dropped and
// one round of events (layout and paint of the panel, offscreen). Leaves
// out: the show file's parsing, docks (no main window) and the painting of
// render windows (all hidden). Usage: bench_videosurfaces [runs]. Run by hand.

#include "BenchRuns.h"
#include "cues/VideoTransform.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaces.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kSurfaces = 64;
constexpr int kWindows = 16;
constexpr int kPerWindow = 4;
constexpr int kWarmUp = 2;

QJsonObject point(double x, double y)
{
    return {{"x", x}, {"y", y}};
}

QJsonObject makeSection()
{
    QJsonArray surfaces;
    for (int i = 0; i < kSurfaces; ++i) {
        const double d = 0.01 * (i % 7);
        const QList<QPointF> target{{d, d}, {1 - d, 0.02}, {0.98, 1 - d}, {0.03, 0.97}};
        QJsonArray source, mapping, handles;
        for (const QPointF &p : {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)})
            source.append(point(p.x(), p.y()));
        for (int k = 0; k < 4; ++k) {
            const QPointF p = target.at(k);
            const QPointF previous = target.at((k + 3) % 4);
            const QPointF next = target.at((k + 1) % 4);
            mapping.append(point(p.x(), p.y()));
            const QPointF in = p + (previous - p) / 3;
            const QPointF out = p + (next - p) / 3;
            handles.append(QJsonObject{{"incoming", point(in.x(), in.y())}, {"outgoing", point(out.x(), out.y())}});
        }
        VideoTransform transform;
        transform.scaleX = 0.9f;
        transform.translationY = 0.01f * float(i % 5);
        transform.rotationZ = float(i % 11);
        surfaces.append(QJsonObject{
            {"index", i},
            {"name", i % 4 == 1 ? QStringLiteral("Stage %1").arg(i) : QStringLiteral("Surface %1").arg(i + 1)},
            {"sourceMappingPoints", source},
            {"mappingPoints", mapping},
            {"mappingHandles", handles},
            {"surfaceTransform", videoTransformToJson(transform)},
            {"backgroundColor", QStringLiteral("#%1").arg(i * 3, 6, 16, QLatin1Char('0'))},
            {"alpha", 1.0 - 0.01 * (i % 10)},
            {"layerOrder", i % 8},
        });
    }
    QJsonArray windows;
    for (int w = 0; w < kWindows; ++w) {
        QJsonArray indices;
        for (int k = 0; k < kPerWindow; ++k)
            indices.append(w * kPerWindow + k);
        windows.append(QJsonObject{
            {"index", w},
            {"name", w % 3 == 0 ? QStringLiteral("Output %1").arg(w) : QString()},
            {"surfaceIndices", indices},
            {"screenIndex", 0},
            {"fullscreen", false},
            {"visible", false},
            {"warpVisible", true},
            {"docked", false},
        });
    }
    return {{"surfaces", surfaces}, {"renderWindows", windows}};
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

struct Figures
{
    QList<double> total; // the call, deferred deletes and one round of events
    QList<double> call;  // the call alone
};

// Times step after prepare, run times after kWarmUp unmeasured runs.
Figures time(int runs, const std::function<void()> &prepare, const std::function<void()> &step)
{
    QElapsedTimer timer;
    Figures figures;
    for (int i = 0; i < runs + kWarmUp; ++i) {
        prepare();
        settle();
        timer.start();
        step();
        const qint64 call = timer.nsecsElapsed();
        settle();
        if (i >= kWarmUp) {
            figures.total.append(timer.nsecsElapsed() / 1e6);
            figures.call.append(call / 1e6);
        }
    }
    return figures;
}

void print(const char *name, const Figures &figures, double goalMs)
{
    const QList<double> &total = figures.total;
    const double median = BenchRuns::median(total);
    std::printf("%-16s median %8.3f ms  min %8.3f  max %8.3f  (call alone %8.3f)   (goal < %.0f ms: %s)\n", name,
                median, *std::min_element(total.begin(), total.end()), *std::max_element(total.begin(), total.end()),
                BenchRuns::median(figures.call), goalMs, median < goalMs ? "met" : "MISSED");
}

bool fullSize(const VideoSurfaces &panel)
{
    if (VideoSurfaces::surfaceCount() == kSurfaces && panel.renderWindowCount() == kWindows)
        return true;
    std::fprintf(stderr, "the section loaded as %d surfaces and %d windows\n", VideoSurfaces::surfaceCount(),
                 panel.renderWindowCount());
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    const QJsonObject section = makeSection();
    VideoSurfaces panel;
    panel.resize(420, 900);
    panel.show();
    settle();
    auto *surfaceList = panel.findChild<QListWidget *>(QStringLiteral("surfaceList"));
    auto *nameEdit = panel.findChild<QLineEdit *>(QStringLiteral("surfaceNameEdit"));
    if (!surfaceList || !nameEdit) {
        std::fprintf(stderr, "the panel has no surface list or name field\n");
        return 1;
    }

    std::printf("Video surfaces panel: %d surfaces (four points, handles, transform), %d hidden windows of %d "
                "surfaces, panel shown offscreen; %d runs (median, min, max)\n",
                kSurfaces, kWindows, kPerWindow, runs);
    const auto load = [&] { panel.load(section); };
    print("load", time(runs, [] {}, load), 100);
    if (!fullSize(panel))
        return 1;

    // The middle row's "x": the row becomes current, then its surface goes.
    const int row = kSurfaces / 2;
    print("delete surface", time(runs, load, [&] {
              QListWidgetItem *item = surfaceList->item(row);
              QWidget *widget = item ? surfaceList->itemWidget(item) : nullptr;
              if (auto *remove = widget ? widget->findChild<QToolButton *>() : nullptr)
                  remove->click();
          }), 20);
    if (VideoSurfaces::surfaceCount() != kSurfaces - 1) {
        std::fprintf(stderr, "the delete removed no surface\n");
        return 1;
    }

    load();
    settle();
    surfaceList->setCurrentRow(row);
    int name = 0;
    print("rename surface", time(runs, [&] { nameEdit->setText(QStringLiteral("Screen %1").arg(++name)); },
                                 [&] { panel.renameSelectedSurface(); }), 20);
    if (panel.surfaceDisplayName(row) != QStringLiteral("Screen %1").arg(name)) {
        std::fprintf(stderr, "the rename did not land\n");
        return 1;
    }

    print("create surface", time(runs, load, [&] { panel.createSurface(); }), 20);
    if (VideoSurfaces::surfaceCount() != kSurfaces + 1) {
        std::fprintf(stderr, "the create added no surface\n");
        return 1;
    }

    // The steps the operations repeat, each alone, for a reader of the above.
    load();
    settle();
    std::printf("steps (call alone):");
    const std::pair<const char *, std::function<void()>> steps[] = {
        {"surface list", [&] { panel.rebuildSurfaceList(); }},
        {"window list", [&] { panel.rebuildRenderWindowList(); }},
        {"surface state", [&] { panel.updateSurfaceSelectionState(); }},
        {"window state", [&] { panel.updateRenderSelectionState(); }},
    };
    for (const auto &[name, step] : steps)
        std::printf("  %s %.3f ms", name, BenchRuns::median(time(runs, [] {}, step).call));
    std::printf("\n");
    return 0;
}
