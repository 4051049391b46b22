// The automation engine and recorder on their hot paths, on a stepped clock.
// (a) One engine tick: 64 running clips of 4 curves of 200 Bézier points,
//     two clips per parameter (128 parameters, each a registered fader the
//     engine writes through its setter); the clock steps 20 ms per tick.
//     Then the same tick on plain targets (a setter that stores a double):
//     the engine's share without the faders' own redraw of their numbers.
// (b) One hand move recorded: a registered fader moved while the recorder
//     is bound to an automation cell whose curve holds 6,000 points (the
//     whole road: the fader's signal, the recorder's point, the cell's
//     record replaced, and the engine's manual-change check).
// Goals: under 1 ms each. Each run is a fresh process; prints median, p99,
// min and max per run, then median, min and max of the runs' medians with
// the machine load. "--busy N" keeps N spinning threads during the runs.
// Leaves out: the 20 ms timer's own latency and what the strips do with the
// values (the faders here drive nothing). Run by hand.

#include "BenchRuns.h"

#include "automation/AutomationEngine.h"
#include "automation/AutomationRecorder.h"
#include "automation/AutomationRegistry.h"
#include "core/controls/Slider.h"
#include "cues/ClipAutom.h"
#include "tracks/ManualTrackClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kClips = 64;
constexpr int kCurvesPerClip = 4;
constexpr int kPointsPerCurve = 200;
constexpr int kParameters = kClips * kCurvesPerClip / 2;
constexpr double kClipSec = 60.0;
constexpr int kTicks = 1000;
constexpr int kCellPoints = 6000;
constexpr int kRecordedPerPass = 200;
constexpr int kRecordPasses = 5;

struct Figures
{
    double median = 0, p99 = 0, min = 0, max = 0;
};

Figures figuresOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.front(), ms.back()};
}

QString parameterKey(int p)
{
    return QStringLiteral("/Audio/Bench_%1/Volume/Main").arg(p);
}

// A curve of Bézier points over the clip, both handles of each point on.
QList<AutomationPoint> bezierCurve(int seed, int count, double spanSec)
{
    QList<AutomationPoint> points;
    points.reserve(count);
    const double step = spanSec / (count - 1);
    for (int i = 0; i < count; ++i) {
        AutomationPoint point;
        point.timeSec = i * step;
        point.value = double((i * 37 + seed * 11) % 101) / 100.0;
        point.handleInEnabled = true;
        point.handleOutEnabled = true;
        point.handleInX = -step / 3;
        point.handleOutX = step / 3;
        point.handleInY = -0.05;
        point.handleOutY = 0.05;
        points.append(point);
    }
    return points;
}

AutomationClip benchClip(int c)
{
    AutomationClip clip;
    clip.duration = kClipSec;
    clip.outPoint = kClipSec;
    clip.loopEnd = kClipSec;
    // Clips c and c + 32 drive the same four parameters.
    const int first = (c % (kClips / 2)) * kCurvesPerClip;
    for (int k = kCurvesPerClip - 1; k >= 0; --k) // the first key ends up primary
        clip.setCurvePoints(parameterKey(first + k), bezierCurve(c * kCurvesPerClip + k, kPointsPerCurve, kClipSec));
    return clip;
}

// Plain targets: the setter stores the value.
struct PlainTargets
{
    std::vector<std::unique_ptr<QObject>> objects;
    std::vector<double> values = std::vector<double>(kParameters, 0.0);
};

void registerPlainTargets(PlainTargets &targets)
{
    AutomationRegistry *registry = AutomationRegistry::instance();
    for (int p = 0; p < kParameters; ++p) {
        targets.objects.push_back(std::make_unique<QObject>());
        double *value = &targets.values[size_t(p)];
        const QString key = parameterKey(p);
        auto parameter = AutomationRegistry::ParameterPtr::create(
            key, key, AutomationParameter::FloatValue, 0.0, 1.0, targets.objects.back().get(),
            [value]() -> QVariant { return *value; }, [value](const QVariant &v) { *value = v.toDouble(); },
            QStringLiteral("Audio"), QStringLiteral("Bench %1").arg(p));
        AutomationParameterDescriptor descriptor;
        descriptor.key = key;
        descriptor.trackIndex = p;
        registry->registerParameter(parameter, descriptor);
    }
}

// Faders registered as the catalogue registers a strip's: the setter moves
// the fader, whose signal comes back as a manual change.
std::vector<std::unique_ptr<Slider>> registerFaders()
{
    std::vector<std::unique_ptr<Slider>> faders;
    AutomationRegistry *registry = AutomationRegistry::instance();
    for (int p = 0; p < kParameters; ++p) {
        auto fader = std::make_unique<Slider>();
        fader->setRange(0.0, 1.0);
        Slider *target = fader.get();
        const QString key = parameterKey(p);
        auto parameter = AutomationRegistry::ParameterPtr::create(
            key, key, AutomationParameter::FloatValue, 0.0, 1.0, target,
            [target]() -> QVariant { return target->volume(); },
            [target](const QVariant &v) { target->setValue(v.toDouble()); }, QStringLiteral("Audio"),
            QStringLiteral("Bench %1").arg(p));
        AutomationParameterDescriptor descriptor;
        descriptor.key = key;
        descriptor.trackIndex = p;
        registry->registerParameter(parameter, descriptor);
        faders.push_back(std::move(fader));
    }
    return faders;
}

Figures benchTick(ManualTrackClock &clock, const char *step)
{
    AutomationEngine *engine = AutomationEngine::instance();
    for (int c = 0; c < kClips; ++c)
        engine->start(benchClip(c), 0.0, QStringLiteral("clip-%1").arg(c));
    if (engine->runningClipKeys().size() != kClips) {
        std::fprintf(stderr, "only %lld clips run\n", qlonglong(engine->runningClipKeys().size()));
        return {};
    }
    std::vector<double> ms;
    ms.reserve(kTicks);
    QElapsedTimer timer;
    {
        BenchRuns::ProfiledStep profiled(step);
        for (int i = 0; i < kTicks; ++i) {
            clock.advance(20, 20);
            timer.start();
            engine->tick();
            ms.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    engine->stopAll();
    return figuresOf(ms);
}

Figures benchRecord(ManualTrackClock &clock, Slider *fader)
{
    const QString key = parameterKey(0);
    AutomationClip full;
    full.duration = kCellPoints * 0.02;
    full.outPoint = full.duration;
    full.loopEnd = full.duration;
    QList<AutomationPoint> points;
    points.reserve(kCellPoints);
    for (int i = 0; i < kCellPoints; ++i) {
        AutomationPoint point;
        point.timeSec = i * 0.02;
        point.value = double(i % 100) / 100.0;
        points.append(point);
    }
    full.setCurvePoints(key, points);

    ClipAutom cell;
    AutomationRecorder *recorder = AutomationRecorder::instance();
    std::vector<double> ms;
    ms.reserve(kRecordPasses * kRecordedPerPass);
    QElapsedTimer timer;
    BenchRuns::ProfiledStep profiled("record");
    for (int pass = 0; pass < kRecordPasses; ++pass) {
        cell.setAutomationClip(full);
        recorder->startRecording(&cell, key);
        for (int i = 0; i < kRecordedPerPass; ++i) {
            clock.advance(20, 20);
            const double value = double((i * 7 + pass) % 100) / 100.0 + 0.001;
            timer.start();
            fader->setValue(value);
            ms.push_back(timer.nsecsElapsed() / 1e6);
        }
        const qsizetype held = cell.automationClip().curve(key).points.size();
        recorder->stopRecording();
        if (held != kCellPoints + kRecordedPerPass) {
            std::fprintf(stderr, "the cell holds %lld points, not %d\n", qlonglong(held),
                         kCellPoints + kRecordedPerPass);
            return {};
        }
    }
    return figuresOf(ms);
}

int child(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    ManualTrackClock clock;
    AutomationEngine::instance()->setClock(&clock);
    AutomationRecorder::instance()->setClock(&clock);
    PlainTargets plain;
    registerPlainTargets(plain);
    const Figures engineOnly = benchTick(clock, "plain");
    // The faders replace the plain targets under the same keys.
    const auto faders = registerFaders();
    const Figures tick = benchTick(clock, "tick");
    const Figures record = benchRecord(clock, faders.front().get());
    if (engineOnly.max <= 0 || tick.max <= 0 || record.max <= 0)
        return 1;
    const auto print = [](const char *what, const Figures &f) {
        std::printf("%-34s median %7.3f ms  p99 %7.3f  min %7.3f  max %7.3f\n", what, f.median, f.p99, f.min, f.max);
    };
    print("one engine tick, faders", tick);
    print("one point into 6,000", record);
    print("one engine tick, plain targets", engineOnly);
    std::printf("%.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n", tick.median, tick.p99, tick.min,
                tick.max, record.median, record.p99, record.min, record.max, engineOnly.median, engineOnly.p99,
                engineOnly.min, engineOnly.max);
    std::fflush(stdout);
    AutomationRegistry::instance()->shutdown();
    return 0;
}


void printSpread(const char *name, int offset, const QList<QList<QByteArray>> &runs, bool goal)
{
    const char *columns[] = {"median", "p99", "min", "max"};
    for (int col = 0; col < 4; ++col) {
        QList<double> values;
        for (const QList<QByteArray> &fields : runs)
            values << fields[offset + col].toDouble();
        std::printf("  %-22s %-6s of the runs: median %7.3f ms  min %7.3f  max %7.3f", col == 0 ? name : "",
                    columns[col], BenchRuns::median(values), *std::min_element(values.cbegin(), values.cend()),
                    *std::max_element(values.cbegin(), values.cend()));
        if (col == 0 && goal)
            std::printf("   (goal under 1 ms: %s)", BenchRuns::median(values) < 1.0 ? "met" : "MISSED");
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    int runs = 5;
    int busy = 0;
    const QStringList arguments = app.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--busy") && i + 1 < arguments.size())
            busy = std::max(0, arguments[++i].toInt());
        else
            runs = std::max(1, arguments[i].toInt());
    }
    std::atomic<bool> spinning{busy > 0};
    std::vector<std::thread> spinners;
    for (int i = 0; i < busy; ++i)
        spinners.emplace_back([&spinning]() {
            volatile unsigned long n = 0;
            while (spinning.load(std::memory_order_relaxed))
                n = n + 1;
        });

    std::printf("Automation: %d clips x %d curves x %d Bezier points on %d faders (two clips each), %d ticks; "
                "one point into a bound cell of %d, %d points; %d runs (fresh process each), %d spinning threads\n",
                kClips, kCurvesPerClip, kPointsPerCurve, kParameters, kTicks, kCellPoints,
                kRecordPasses * kRecordedPerPass, runs, busy);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<QList<QByteArray>> results;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 12, 300000);
        if (fields.isEmpty())
            break;
        std::printf("  run %d: tick median %s p99 %s min %s max %s | record median %s p99 %s min %s max %s"
                    " | plain tick median %s p99 %s\n",
                    i, fields[0].constData(), fields[1].constData(), fields[2].constData(), fields[3].constData(),
                    fields[4].constData(), fields[5].constData(), fields[6].constData(), fields[7].constData(),
                    fields[8].constData(), fields[9].constData());
        results << fields;
    }
    spinning = false;
    for (std::thread &spinner : spinners)
        spinner.join();
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    if (results.isEmpty())
        return 1;
    printSpread("one engine tick", 0, results, true);
    printSpread("one point into 6,000", 4, results, true);
    printSpread("tick, plain targets", 8, results, false);
    return 0;
}
