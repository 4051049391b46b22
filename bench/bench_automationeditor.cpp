// The automation curve editor's drag of one point of a 6,000-point curve
// while its clip plays in the engine: the editor shown at 400 x 300, bound
// to an automation cell, the curve's parameter registered. Each move is a
// real mouse-move event on the canvas (the edit, the cell's record replaced,
// the editor's reload, the engine's running clip updated) followed by a
// synchronous repaint of the canvas. Goal: under 8 ms per move. Each run is
// a fresh process; prints median, min and max per run, then the median,
// min and max of the runs' medians with the machine load. Run by hand.
// Usage: bench_automationeditor [runs]

#include "BenchRuns.h"

#include "automation/AutomationCurveEditorWidget.h"
#include "automation/AutomationEngine.h"
#include "automation/AutomationRegistry.h"
#include "control/AutomationParameter.h"
#include "cues/ClipAutom.h"
#include "tracks/ManualTrackClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kPoints = 6000;
constexpr int kMoves = 300;
constexpr double kGoalMs = 8.0;
const char *const kKey = "/Audio/Piano_1/Volume/Main";

void send(QWidget *canvas, QEvent::Type type, QPointF at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, canvas->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
}

int child(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString key = QString::fromLatin1(kKey);

    ManualTrackClock clock;
    AutomationEngine *engine = AutomationEngine::instance();
    engine->setClock(&clock);
    double target = 0.0;
    auto parameter = AutomationRegistry::ParameterPtr::create(
        key, QStringLiteral("Volume"), AutomationParameter::FloatValue, 0.0, 1.0, nullptr,
        [&target]() -> QVariant { return target; }, [&target](const QVariant &v) { target = v.toDouble(); },
        QStringLiteral("Audio"), QStringLiteral("Piano 1"));
    AutomationParameterDescriptor descriptor;
    descriptor.key = key;
    AutomationRegistry::instance()->registerParameter(parameter, descriptor);

    // A 60 s clip, one point every 10 ms.
    AutomationClip clip;
    clip.duration = 60.0;
    clip.outPoint = 60.0;
    clip.loopEnd = 60.0;
    QList<AutomationPoint> points;
    for (int i = 0; i < kPoints; ++i) {
        AutomationPoint p;
        p.timeSec = i * 0.01;
        p.value = 0.5 + 0.4 * std::sin(i * 0.01);
        points << p;
    }
    clip.setCurvePoints(key, points);
    ClipAutom cell;
    cell.setAutomationClip(clip);

    AutomationCurveEditorWidget editor;
    editor.resize(400, 300);
    editor.show();
    editor.setClip(&cell);
    editor.setCurrentAddress(key);
    editor.setParameter(parameter);
    editor.reloadIfIdle();
    QCoreApplication::processEvents();

    engine->start(cell.automationClip(), 0.0, key + QStringLiteral("__CHA"));
    clock.advance(1000, 1000000);
    engine->tick();

    // A press in the middle of the curve takes the first point within
    // reach (a few px hold dozens): drag it up and down.
    QWidget *canvas = editor.canvas();
    const AutomationPoint middle = points[kPoints / 2];
    const QPointF start = editor.toPixel(middle.timeSec, middle.value);
    send(canvas, QEvent::MouseButtonPress, start);
    if (editor.currentPointIndex() < 0) {
        std::fprintf(stderr, "the press took no point\n");
        return 1;
    }
    QList<double> ms;
    QElapsedTimer timer;
    {
        BenchRuns::ProfiledStep profiled("drag");
        for (int i = 0; i < kMoves; ++i) {
            const QPointF at(start.x(), 30.0 + (i % 40) * 6.0);
            timer.start();
            send(canvas, QEvent::MouseMove, at);
            canvas->repaint();
            ms << double(timer.nsecsElapsed()) / 1e6;
        }
    }
    send(canvas, QEvent::MouseButtonRelease, QPointF(start.x(), 30.0));
    engine->tick();

    const QList<AutomationPoint> stored = cell.automationClip().curve(key).points;
    if (stored.size() != kPoints || engine->runningClipKeys().isEmpty()) {
        std::fprintf(stderr, "the drag lost points or the clip stopped\n");
        return 1;
    }
    const auto [lowest, highest] = std::minmax_element(ms.cbegin(), ms.cend());
    std::printf("%.3f %.3f %.3f\n", BenchRuns::median(ms), *lowest, *highest);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    std::printf("Curve editor: one point of %d dragged while its clip plays, %d moves per run "
                "(mouse move, commit, cell, reload, engine, synchronous repaint of 400 x 300); "
                "%d runs (fresh process each)\n",
                kPoints, kMoves, runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<double> medians;
    QList<double> lows;
    QList<double> highs;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 3, 300000);
        if (fields.isEmpty())
            break;
        std::printf("  run %d: per move median %s ms, min %s ms, max %s ms\n", i, fields[0].constData(),
                    fields[1].constData(), fields[2].constData());
        medians << fields[0].toDouble();
        lows << fields[1].toDouble();
        highs << fields[2].toDouble();
    }
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    if (medians.isEmpty())
        return 1;
    const double median = BenchRuns::median(medians);
    std::printf("per move: median of medians %.3f ms (runs' medians %.3f..%.3f), min %.3f ms, max %.3f ms; "
                "goal %.0f ms: %s\n",
                median, *std::min_element(medians.cbegin(), medians.cend()),
                *std::max_element(medians.cbegin(), medians.cend()), *std::min_element(lows.cbegin(), lows.cend()),
                *std::max_element(highs.cbegin(), highs.cend()), kGoalMs, median < kGoalMs ? "met" : "MISSED");
    return 0;
}
