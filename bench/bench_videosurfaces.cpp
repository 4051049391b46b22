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
//
// bench_videosurfaces damaged [runs]: damaged show sections, each loaded in
// a fresh process per run: a surface of 20,000 mapping points (a
// self-intersecting star), 20,000 render windows, and a transform of 1e300.
// The figure covers the parse of the section's text, the load, its events
// and, for the star, the first paint of its render window with the warp
// overlay. Goal: each under 1000 ms.
// bench_videosurfaces outline [runs]: one surface whose outline is a
// self-intersecting star of 256, 1,000 and 20,000 points (set in memory,
// past the file's cap), painted on a 1280x720 renderer with the warp
// overlay, a fresh process per run: the first paint (outline built) and a
// repeated one, and the repeated paint without the overlay. Goal: the
// 20,000-point paint under 1000 ms.

#include "BenchRuns.h"
#include "cues/VideoTransform.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceRenderer.h"
#include "video/VideoSurfaceWindow.h"
#include "video/VideoSurfaces.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QToolButton>

#include <algorithm>
#include <cmath>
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

namespace {

// Points of a star that crosses itself at nearly every edge: point i at
// i times the golden angle on a circle.
QList<QPointF> crossingStar(int count)
{
    QList<QPointF> points;
    points.reserve(count);
    const double step = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < count; ++i)
        points.append({0.5 + 0.45 * std::cos(i * step), 0.5 + 0.45 * std::sin(i * step)});
    return points;
}

QJsonArray pointsArray(const QList<QPointF> &points)
{
    return VideoSurfaces::pointsToJson(points);
}

constexpr int kDamagedCount = 20000;

// A show section with one damage and intact parts around it.
QJsonObject damagedSection(const QByteArray &kind)
{
    const QJsonArray square = pointsArray({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    QJsonObject stage{{"name", "Stage"}, {"mappingPoints", square}, {"sourceMappingPoints", square}};
    QJsonObject damaged{{"name", "Damaged"}};
    QJsonArray windows{QJsonObject{{"name", "Front"}, {"surfaceIndices", QJsonArray{0, 1}}}};
    if (kind == "points") {
        const QJsonArray star = pointsArray(crossingStar(kDamagedCount));
        damaged.insert("mappingPoints", star);
        damaged.insert("sourceMappingPoints", star);
        windows = QJsonArray{
            QJsonObject{{"name", "Front"}, {"surfaceIndices", QJsonArray{1, 0}}, {"warpVisible", true}}};
    } else if (kind == "windows") {
        for (int i = 1; i < kDamagedCount; ++i)
            windows.append(
                QJsonObject{{"name", QStringLiteral("Window %1").arg(i)}, {"surfaceIndices", QJsonArray{i % 2}}});
    } else {
        damaged.insert("surfaceTransform", QJsonObject{{"scale", QJsonArray{1e300, 1e300, 1}},
                                                       {"translation", QJsonArray{-1e300, 0, 0}},
                                                       {"rotation", QJsonArray{0, 0, 1e300}}});
    }
    return {{"surfaces", QJsonArray{stage, damaged}}, {"renderWindows", windows}};
}

// One load of a damaged section in this process: prints its milliseconds.
int damagedChild(const QByteArray &kind)
{
    const QByteArray text = QJsonDocument(damagedSection(kind)).toJson(QJsonDocument::Compact);
    VideoSurfaces panel;
    panel.resize(420, 900);
    panel.show();
    settle();
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    panel.load(QJsonDocument::fromJson(text).object());
    settle();
    if (kind == "points") {
        VideoSurfaceWindow *window = panel.renderWindowAt(0);
        if (!window)
            return 1;
        window->renderer()->resize(frame.size());
        window->renderer()->render(&frame);
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%zu %.3f\n", size_t(text.size()), ms);
    return 0;
}

// Paints of one star surface in this process: first (outline built) and
// repeated with the overlay, repeated without it; prints the milliseconds.
int outlineChild(int count)
{
    VideoSurface surface(0);
    const QList<QPointF> star = crossingStar(count);
    surface.setMapping(star, star);
    if (surface.mappingPoints().size() != count)
        return 1;
    VideoSurfaceRenderer renderer;
    renderer.resize(1280, 720);
    renderer.setSurface(&surface);
    QImage frame(renderer.size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    renderer.setWarpVisible(true);
    timer.start();
    renderer.render(&frame);
    const double first = timer.nsecsElapsed() / 1e6;
    timer.start();
    renderer.render(&frame);
    const double repeated = timer.nsecsElapsed() / 1e6;
    renderer.setWarpVisible(false);
    renderer.render(&frame);
    timer.start();
    renderer.render(&frame);
    const double without = timer.nsecsElapsed() / 1e6;
    std::printf("%.3f %.3f %.3f\n", first, repeated, without);
    return 0;
}

// The last line of a fresh run of this program with the arguments, split;
// empty when it failed or ran out of time.
QList<QByteArray> childRun(const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "%s failed or took over %d ms\n", qPrintable(arguments.join(' ')), timeoutMs);
        return {};
    }
    return process.readAllStandardOutput().trimmed().split('\n').last().split(' ');
}


void printSpread(const char *name, const QList<double> &values, double goalMs)
{
    if (values.isEmpty())
        return;
    const double median = BenchRuns::median(values);
    std::printf("  %-34s median %9.3f ms  min %9.3f  max %9.3f", name, median,
                *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
    if (goalMs > 0)
        std::printf("   (goal < %.0f ms: %s)", goalMs, median < goalMs ? "met" : "MISSED");
    std::printf("\n");
}

int damagedBench(int runs)
{
    std::printf("Damaged show sections, a fresh process per run, %d runs; load before: %s\n", runs,
                BenchRuns::machineLoad().constData());
    for (const char *kind : {"points", "windows", "transform"}) {
        QList<double> ms;
        QByteArray bytes;
        for (int run = 0; run < runs; ++run) {
            const QList<QByteArray> fields = childRun({"damaged", kind}, 120000);
            if (fields.size() != 2)
                return 1;
            bytes = fields.at(0);
            ms.append(fields.at(1).toDouble());
        }
        printSpread(qPrintable(QStringLiteral("%1 (%2 bytes)").arg(kind, bytes)), ms, 1000);
    }
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}

int outlineBench(int runs)
{
    std::printf("Self-intersecting outline on a 1280x720 renderer, a fresh process per run, %d runs; load "
                "before: %s\n", runs, BenchRuns::machineLoad().constData());
    for (int count : {256, 1000, 20000}) {
        QList<double> first, repeated, without;
        for (int run = 0; run < runs; ++run) {
            const QList<QByteArray> fields = childRun({"outline", QString::number(count)}, 300000);
            if (fields.size() != 3)
                return 1;
            first.append(fields.at(0).toDouble());
            repeated.append(fields.at(1).toDouble());
            without.append(fields.at(2).toDouble());
        }
        std::printf("%d points:\n", count);
        printSpread("first paint, overlay", first, count == 20000 ? 1000 : 0);
        printSpread("repeated paint, overlay", repeated, 0);
        printSpread("repeated paint, no overlay", without, 0);
    }
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--child" && argc > 3) {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
        const QByteArray kind = argv[2];
        return kind == "damaged" ? damagedChild(argv[3]) : outlineChild(std::atoi(argv[3]));
    }
    if (mode == "damaged" || mode == "outline") {
        const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
        return mode == "damaged" ? damagedBench(runs) : outlineBench(runs);
    }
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
