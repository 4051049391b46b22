// A large automation cell on the real main window (offscreen): 3 curves of
// 6,000 points each on three registered parameters of the window's strips.
// (a) GO: the window's GO command on the cell's scene, to the return of the
//     automation player's start in the engine (the cell's payload, the cue
//     table, the mixer, the track, the player, the engine's start and its
//     first values). The first GO of the process and the median of the next
//     ones. Goal: under 5 ms.
// (b) For comparison, once per run: the clip's JSON road that a GO took
//     before (the record to JSON, to a QVariantHash and back, read again).
// (c) Recording with the automation editor visible (1200 x 500): GO with
//     the strip's Rec on binds the recorder to the cell; each hand move of
//     the recorded fader is timed from the move to the end of the next
//     paint of the curve canvas, inside this process's event loop (not from
//     outside: the window system's own delay is left out). The engine's
//     20 ms timer runs meanwhile and moves the playhead.
// Each run is a fresh process; "--busy N" keeps N spinning threads during
// the runs (half the cores by default). Prints the figures of each run, then
// median, min and max of the runs with the machine load. Run by hand.
// Usage: bench_automationgo [runs] [--busy N]

#include "BenchRuns.h"
#include "Spinners.h"

#include "app/ProgramServices.h"
#include "automation/AutomationCurveEditorWidget.h"
#include "automation/AutomationEditorWidget.h"
#include "automation/AutomationEngine.h"
#include "automation/AutomationRecorder.h"
#include "automation/AutomationRegistry.h"
#include "core/AppIdentity.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "core/controls/Slider.h"
#include "cues/ClipAutom.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kCurves = 3;
constexpr int kPoints = 6000;
constexpr double kClipSec = 120.0;
constexpr int kGos = 20;
constexpr int kRecorded = 150;
constexpr double kGoGoalMs = 5.0;
constexpr int kFields = 9;

struct Figures
{
    double median = 0, p99 = 0, min = 0, max = 0;
};

Figures figuresOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.front(), ms.back()};
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Three float parameters of the strips, the faders' volumes first.
QStringList curveKeys()
{
    QStringList volumes;
    QStringList others;
    AutomationRegistry *registry = AutomationRegistry::instance();
    for (const AutomationParameterDescriptor &descriptor : registry->descriptors()) {
        const AutomationRegistry::ParameterPtr parameter = registry->parameter(descriptor.key);
        if (!parameter || parameter->kind() != AutomationParameter::FloatValue)
            continue;
        if (descriptor.parameterKey == QLatin1String("Volume") && qobject_cast<Slider *>(parameter->target()))
            volumes << descriptor.key;
        else
            others << descriptor.key;
    }
    return (volumes + others).mid(0, kCurves);
}

AutomationClip largeClip(const QStringList &keys)
{
    AutomationClip clip;
    clip.duration = clip.outPoint = clip.loopEnd = kClipSec;
    for (qsizetype k = keys.size() - 1; k >= 0; --k) { // the first key ends up primary
        QList<AutomationPoint> points;
        points.reserve(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            AutomationPoint point;
            point.timeSec = i * kClipSec / kPoints;
            point.value = 0.5 + 0.4 * std::sin(i * 0.01 + double(k));
            points.append(point);
        }
        clip.setCurvePoints(keys[k], points);
    }
    return clip;
}

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

int child(int argc, char *argv[])
{
    QStandardPaths::setTestModeEnabled(true);
    applyApplicationIdentity();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\ndefault.warning=false"));
    WindowDialogs::setHook([](const WindowDialog &) { return QMessageBox::Discard; });
    installProgramServices();

    auto *window = new MainWindow;
    window->resize(1600, 900);
    window->show();
    settle();
    TableauCue *table = window->tableauCue();
    int column = -1;
    for (int c = 0; c < table->columnCount() && column < 0; ++c) {
        if (Mixer::getColumnType(c) == Utility::Autom)
            column = c;
    }
    const QStringList keys = curveKeys();
    if (column < 0 || keys.size() < kCurves) {
        std::fprintf(stderr, "no automation column or too few parameters\n");
        return 1;
    }
    if (table->rowCount() == 0)
        table->addSceneCmd(0, -1);
    table->createClip(0, column, Utility::Autom);
    auto *cell = qobject_cast<ClipAutom *>(table->clipAt(0, column).data());
    if (!cell) {
        std::fprintf(stderr, "no automation cell (%d rows, column %d)\n", table->rowCount(), column);
        return 1;
    }
    const AutomationClip clip = largeClip(keys);
    cell->setAutomationClip(clip);
    QAction *go = window->findChild<QAction *>(QStringLiteral("actionGo"), Qt::FindDirectChildrenOnly);
    if (!go) {
        std::fprintf(stderr, "no GO command\n");
        return 1;
    }
    settle();

    // (a) GO.
    AutomationEngine *engine = AutomationEngine::instance();
    std::vector<double> gos;
    double first = 0;
    QElapsedTimer timer;
    for (int i = 0; i <= kGos; ++i) {
        table->setPressetAt(0);
        {
            const BenchRuns::ProfiledStep profiled(i == 0 ? "first-go" : "go");
            timer.start();
            go->trigger();
            const double ms = timer.nsecsElapsed() / 1e6;
            if (i == 0)
                first = ms;
            else
                gos.push_back(ms);
        }
        if (engine->runningClipKeys().isEmpty()) {
            std::fprintf(stderr, "GO %d started no clip\n", i);
            return 1;
        }
        settle();
    }
    engine->stopAll();
    settle();
    const Figures goFigures = figuresOf(gos);

    // (b) The former JSON road of the clip, once.
    timer.start();
    const QVariantHash hash = QJsonObject{{QStringLiteral("automation"), clip.toJson()}}.toVariantHash();
    const AutomationClip back =
        AutomationClip::fromJson(QJsonObject::fromVariantHash(hash).value(QStringLiteral("automation")).toObject());
    const double jsonMs = timer.nsecsElapsed() / 1e6;
    if (back.curvesByOscAddress.size() != kCurves) {
        std::fprintf(stderr, "the JSON road lost curves\n");
        return 1;
    }

    // (c) Recording with the editor visible.
    AutomationEditorWidget editor;
    editor.resize(1200, 500);
    editor.setClip(cell);
    editor.show();
    settle();
    QWidget *canvas = editor.curveEditor()->canvas();
    PaintCounter counter;
    canvas->installEventFilter(&counter);
    QPointer<Track> strip = Mixer::trackAt(column);
    auto *fader = qobject_cast<Slider *>(AutomationRegistry::instance()->parameter(keys.first())->target());
    if (!strip || !fader) {
        std::fprintf(stderr, "no automation strip or fader\n");
        return 1;
    }
    strip->setRec(true);
    table->setPressetAt(0);
    go->trigger();
    AutomationRecorder *recorder = AutomationRecorder::instance();
    if (!recorder->isRecording() || recorder->boundCell() != cell) {
        std::fprintf(stderr, "GO with Rec did not record into the cell\n");
        return 1;
    }
    settle();
    std::vector<double> recorded;
    for (int i = 0; i < kRecorded; ++i) {
        // A hand moves about every 20 ms.
        BenchRuns::runEventLoop(20);
        const int painted = counter.paints;
        const BenchRuns::ProfiledStep profiled("record");
        timer.start();
        fader->setValue(0.2 + 0.6 * double((i * 7) % 100) / 100.0);
        while (counter.paints == painted && timer.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        recorded.push_back(timer.nsecsElapsed() / 1e6);
    }
    const qsizetype held = cell->automationClip().curve(keys.first()).points.size();
    strip->setRec(false);
    engine->stopAll();
    settle();
    if (held <= kPoints / 2 || counter.paints < kRecorded) {
        std::fprintf(stderr, "the recording lost points (%lld) or was not painted (%d)\n", qlonglong(held),
                     counter.paints);
        return 1;
    }
    const Figures record = figuresOf(recorded);

    std::printf("%.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n", first, goFigures.median, goFigures.min, goFigures.max, jsonMs,
                record.median, record.p99, record.min, record.max);
    std::fflush(stdout);
    canvas->removeEventFilter(&counter);
    editor.setClip(nullptr);
    delete window;
    return 0;
}

QList<double> column(const QList<QList<QByteArray>> &runs, int index)
{
    QList<double> values;
    for (const QList<QByteArray> &fields : runs)
        values << fields[index].toDouble();
    return values;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    int runs = 5;
    int busy = std::max(1, QThread::idealThreadCount() / 2);
    const QStringList arguments = app.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--busy") && i + 1 < arguments.size())
            busy = std::max(0, arguments[++i].toInt());
        else
            runs = std::max(1, arguments[i].toInt());
    }
    std::optional<Spinners> spinners(std::in_place, busy);

    std::printf("Automation cell of %d curves x %d points on the main window: GO (first, then %d more), the "
                "former JSON road, %d recorded moves with the editor shown; %d runs (fresh process each), "
                "%d spinning threads\n",
                kCurves, kPoints, kGos, kRecorded, runs, busy);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<QList<QByteArray>> results;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, kFields, 300000);
        if (fields.isEmpty())
            break;
        std::printf("  run %d: first GO %s ms | GO median %s min %s max %s | JSON road %s ms | recorded move "
                    "median %s p99 %s min %s max %s\n",
                    i, fields[0].constData(), fields[1].constData(), fields[2].constData(), fields[3].constData(),
                    fields[4].constData(), fields[5].constData(), fields[6].constData(), fields[7].constData(),
                    fields[8].constData());
        results << fields;
    }
    spinners.reset();
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    if (results.isEmpty())
        return 1;
    const char goal[] = "";
    BenchRuns::printSummary("first GO of the process", column(results, 0), "ms", goal);
    const QList<double> medians = column(results, 1);
    const bool met = BenchRuns::median(medians) < kGoGoalMs && BenchRuns::median(column(results, 0)) < kGoGoalMs;
    BenchRuns::printSummary("GO, median of each run", medians, "ms", met ? "  (goal under 5 ms: met)" : "  (goal under 5 ms: MISSED)");
    BenchRuns::printSummary("GO, max of each run", column(results, 3), "ms", goal);
    BenchRuns::printSummary("former JSON road of the clip", column(results, 4), "ms", goal);
    BenchRuns::printSummary("recorded move to painted, median of each run", column(results, 5), "ms", goal);
    BenchRuns::printSummary("recorded move to painted, p99 of each run", column(results, 6), "ms", goal);
    return 0;
}
