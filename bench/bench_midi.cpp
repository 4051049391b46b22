// MIDI input in the real main window: 1,000 CC messages a second over 16
// controllers moving like faders, 200 mappings on real controllable
// parameters, the MIDI dock shown with its monitor running.
// The messages come from a JACK MIDI output of this program on a private
// JACK dummy server, through the program's RtMidi input and queue.
// Measured on the GUI thread: the wall time spent handling the messages
// (the wake of the queue's notifier: decoding, filter, mappings, setters,
// monitor), per message, against the goal; beside it the thread's CPU time
// over the run less an idle baseline of the same length, per message
// delivered, which adds what the window's frames cost (painting the moving
// faders); and the latency from the sender's JACK cycle to the mapping's
// setter having run. Each run is a fresh process with stderr in a file, as
// a user's; runs are repeated with the "orvalis.perf" traces on (what the
// per-message trace lines cost) and with the monitor paused (what its list
// and lamp cost).
// Usage: bench_midi [runs]

#include "BenchRuns.h"
#include "JackTestServer.h"

#include "app/ProgramServices.h"
#include "base/Logging.h"
#include "control/ControllableParameterRegistry.h"
#include "control/MidiManager.h"
#include "control/midiin/MidiInputQueue.h"
#include "core/AppIdentity.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "cues/TableauCue.h"
#include "windows/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kTracks = 32;
constexpr int kMappings = 200;
constexpr int kControllers = 16;
constexpr int kRate = 1000; // messages per second, all controllers together
constexpr int kSeconds = 4;
constexpr double kGuiGoalUs = 50;
constexpr double kLatencyGoalMs = 2;
const char *const kClient = "benchmidi";

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Times the wakes of the MIDI queue's notifier: the GUI thread's handling
// of everything queued, monitor and setters included.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    QObject *timed = nullptr;
    qint64 handlingNs = 0;
    int wakes = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!timed || receiver != timed)
            return QApplication::notify(receiver, event);
        const qint64 start = steadyNs();
        const bool result = QApplication::notify(receiver, event);
        handlingNs += steadyNs() - start;
        ++wakes;
        return result;
    }
};

// The controller: a JACK MIDI output sending CC 0..15 on channel 1, each
// moving one step at a time between 0 and 127 from its own start, 1,000
// messages a second in all, while sending is on. Each (controller, value)
// is stamped with the end of the JACK cycle that carried it.
struct Sender
{
    jack_client_t *client = nullptr;
    jack_port_t *port = nullptr;
    std::atomic<bool> sending{false};
    std::atomic<int> sent{0};
    qint64 framesDone = 0;
    qint64 nextFrame = 0;
    int next = 0; // message count, picks the controller
    std::array<int, kControllers> value{};
    std::array<int, kControllers> step{};
    std::array<std::array<std::atomic<qint64>, 128>, kControllers> stamp{};
    double framesPerMessage = 48;

    static int process(jack_nframes_t frames, void *arg)
    {
        auto *s = static_cast<Sender *>(arg);
        void *buffer = jack_port_get_buffer(s->port, frames);
        jack_midi_clear_buffer(buffer);
        const qint64 end = s->framesDone + frames;
        if (s->sending.load(std::memory_order_acquire)) {
            int written[kControllers][2];
            int count = 0;
            if (s->nextFrame < s->framesDone)
                s->nextFrame = s->framesDone;
            while (s->nextFrame < end) {
                const int c = s->next++ % kControllers;
                int v = s->value[size_t(c)] + s->step[size_t(c)];
                if (v > 127 || v < 0) {
                    s->step[size_t(c)] = -s->step[size_t(c)];
                    v = s->value[size_t(c)] + s->step[size_t(c)];
                }
                s->value[size_t(c)] = v;
                const jack_midi_data_t message[3] = {0xB0, jack_midi_data_t(c), jack_midi_data_t(v)};
                if (jack_midi_event_write(buffer, jack_nframes_t(s->nextFrame - s->framesDone), message, 3) == 0
                    && count < kControllers) {
                    written[count][0] = c;
                    written[count][1] = v;
                    ++count;
                }
                s->nextFrame = qint64(std::llround(s->next * s->framesPerMessage));
            }
            const qint64 now = steadyNs();
            for (int i = 0; i < count; ++i)
                s->stamp[size_t(written[i][0])][size_t(written[i][1])].store(now, std::memory_order_release);
            s->sent.fetch_add(count, std::memory_order_relaxed);
        }
        s->framesDone = end;
        return 0;
    }

    bool open()
    {
        client = jack_client_open(kClient, JackNoStartServer, nullptr);
        if (!client)
            return false;
        port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        framesPerMessage = double(jack_get_sample_rate(client)) / kRate;
        for (int c = 0; c < kControllers; ++c) {
            value[size_t(c)] = (c * 37) % 120 + 1;
            step[size_t(c)] = c % 2 ? -1 : 1;
        }
        jack_set_process_callback(client, &Sender::process, this);
        return port && jack_activate(client) == 0;
    }
    void close()
    {
        if (client) {
            jack_deactivate(client);
            jack_client_close(client);
            client = nullptr;
        }
    }
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

int child(int argc, char *argv[], const QByteArray &mode)
{
    QStandardPaths::setTestModeEnabled(true);
    applyApplicationIdentity();
    TimedApplication app(argc, argv);
    if (mode == "traced")
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.perf.debug=true"));
    WindowDialogs::setHook([](const WindowDialog &) { return QMessageBox::Discard; });

    JackTestServer server;
    QByteArray jackLog;
    if (server.start(QStringLiteral("orvbenchmidi"), &jackLog) != JackTestServer::Started) {
        std::fprintf(stderr, "no JACK dummy server: %s\n", jackLog.constData());
        return 1;
    }
    installProgramServices();

    auto *window = new MainWindow;
    window->resize(1600, 900);
    window->show();
    settle();
    TableauCue *table = window->tableauCue();
    table->deleteAllTrack();
    for (int t = 0; t < kTracks; ++t)
        table->addTrack(Utility::Audio, -1, -1, QJsonObject());
    settle();
    window->refreshAutomationRegistry();
    settle();
    if (auto *dock = window->findChild<QDockWidget *>(QStringLiteral("midiDockWidget"))) {
        dock->show();
        dock->raise();
    } else {
        std::fprintf(stderr, "no MIDI dock\n");
        return 1;
    }
    settle();
    if (mode == "paused") {
        QCheckBox *pause = nullptr;
        for (QCheckBox *box : window->findChildren<QCheckBox *>()) {
            if (box->text() == QLatin1String("Pause") && box->parentWidget()
                && box->parentWidget()->inherits("MidiWindow"))
                pause = box;
        }
        if (!pause) {
            std::fprintf(stderr, "no Pause box in the MIDI window\n");
            return 1;
        }
        pause->setChecked(true);
    }

    Sender sender;
    if (!sender.open()) {
        std::fprintf(stderr, "the JACK MIDI output could not be made\n");
        return 1;
    }
    MidiManager *manager = MidiManager::instance();
    manager->refreshInputDevices();
    QString portId;
    for (const MidiInputInterface &port : manager->inputDevices()) {
        if (port.name.contains(QLatin1String(kClient)))
            portId = port.id;
    }
    if (portId.isEmpty()) {
        std::fprintf(stderr, "the bench's JACK port is not listed\n");
        return 1;
    }
    // JACK now and then refuses a new client for a moment: a few tries.
    const auto listening = [manager, &portId] {
        for (const MidiInputInterface &port : manager->inputDevices()) {
            if (port.id == portId)
                return port.active;
        }
        return false;
    };
    for (int attempt = 0; attempt < 5 && !listening(); ++attempt) {
        if (attempt > 0)
            runFor(200);
        manager->setInterfaceActive(portId, true);
    }
    if (!listening()) {
        std::fprintf(stderr, "the bench's JACK port could not be opened\n");
        return 1;
    }

    // 200 mappings: the 16 moving controllers on the volume faders of
    // tracks 0..15, the others (CC 16..99 on channel 1, CC 0..99 on
    // channel 2) on the next continuous parameters.
    ControllableParameterRegistry *registry = ControllableParameterRegistry::instance();
    QStringList ids = registry->parameterIds();
    std::sort(ids.begin(), ids.end());
    QStringList moving;
    for (int t = 0; t < kControllers; ++t)
        moving << QStringLiteral("Orvalis/track/%1/volume").arg(t);
    QStringList targets = moving;
    for (const QString &id : std::as_const(ids)) {
        if (targets.size() >= kMappings)
            break;
        const ControllableParameter p = registry->parameter(id);
        if (!targets.contains(id) && id.startsWith(QLatin1String("Orvalis/track/")) && p.maximum > p.minimum)
            targets << id;
    }
    if (targets.size() < kMappings) {
        std::fprintf(stderr, "only %lld parameters to map\n", qlonglong(targets.size()));
        return 1;
    }
    QList<MidiMapping> mappings;
    QHash<QString, int> controllerOf;
    for (int i = 0; i < kMappings; ++i) {
        const ControllableParameter p = registry->parameter(targets.at(i));
        if (p.id.isEmpty()) {
            std::fprintf(stderr, "not registered: %s\n", qPrintable(targets.at(i)));
            return 1;
        }
        MidiMapping m;
        m.sourceInterfaceId = portId;
        m.messageType = MidiMapping::CC;
        m.channel = i / 100;
        m.number = i % 100;
        m.targetParameterId = p.id;
        m.targetParameterName = p.name;
        m.destinationMinimum = p.minimum;
        m.destinationMaximum = p.maximum;
        mappings << m;
        if (i < kControllers)
            controllerOf.insert(p.id, i);
    }
    manager->setMappings(mappings);

    std::vector<double> latencies;
    latencies.reserve(size_t(kRate) * kSeconds * 2);
    bool measuring = false;
    QObject::connect(manager, &MidiManager::midiMappingApplied, manager,
                     [&](const QString &id, double v) {
                         const qint64 now = steadyNs();
                         if (!measuring)
                             return;
                         const auto c = controllerOf.constFind(id);
                         if (c == controllerOf.cend())
                             return;
                         const MidiMapping &m = mappings.at(*c);
                         const int value = int(std::lround((v - m.destinationMinimum)
                                                           / (m.destinationMaximum - m.destinationMinimum) * 127));
                         const qint64 stamp = sender.stamp[size_t(*c)][size_t(std::clamp(value, 0, 127))].load(
                             std::memory_order_acquire);
                         if (stamp > 0)
                             latencies.push_back((now - stamp) / 1e6);
                     });
    auto *queue = manager->findChild<MidiInputQueue *>();
    auto *notifier = queue ? queue->findChild<QSocketNotifier *>() : nullptr;
    if (!notifier) {
        std::fprintf(stderr, "no MIDI queue notifier\n");
        return 1;
    }
    settle();
    runFor(500);

    // Idle baseline: the shown window, the port open, nothing sent.
    qint64 cpu = threadCpuNs();
    runFor(kSeconds * 1000);
    const qint64 idleNs = threadCpuNs() - cpu;

    app.timed = notifier;
    measuring = true;
    cpu = threadCpuNs();
    {
        BenchRuns::ProfiledStep profiled("traffic");
        sender.sending.store(true, std::memory_order_release);
        runFor(kSeconds * 1000);
        sender.sending.store(false, std::memory_order_release);
        runFor(50); // the last cycle's messages
    }
    const qint64 busyNs = threadCpuNs() - cpu;
    measuring = false;
    app.timed = nullptr;
    const int sent = sender.sent.load();
    const int delivered = int(latencies.size());
    sender.close();
    if (delivered == 0) {
        std::fprintf(stderr, "nothing delivered (%d sent)\n", sent);
        return 1;
    }

    // The monitor's trace line alone, as written for each message (nothing
    // unless the traces are on).
    constexpr int kLines = 2000;
    cpu = threadCpuNs();
    for (int i = 0; i < kLines; ++i)
        qCDebug(lcPerf).noquote() << "[MIDI]"
                           << QStringLiteral("IN | %1 | CC | ch=1 | cc=%2 | value=%3 | norm=%4")
                                  .arg(QLatin1String("benchmidi:out"))
                                  .arg(i % kControllers)
                                  .arg(i % 128)
                                  .arg(QString::number((i % 128) / 127.0, 'f', 3));
    const double lineUs = (threadCpuNs() - cpu) / 1e3 / kLines;

    const double guiUs = (busyNs - idleNs * (kSeconds * 1000 + 50) / (kSeconds * 1000)) / 1e3 / delivered;
    const double handlingUs = app.handlingNs / 1e3 / delivered;
    std::printf("%.2f %.2f %.3f %.3f %.3f %d %d %.1f %.2f\n", guiUs, handlingUs, percentile(latencies, 0.5),
                percentile(latencies, 0.99), percentile(latencies, 1.0), delivered, sent,
                double(delivered) / app.wakes, lineUs);
    std::fflush(stdout);
    delete window;
    return 0;
}

// Runs this program with "--child" and the mode, stderr in a file; the
// fields of the last line printed, empty on failure.
QList<QByteArray> runChild(int run, const char *mode, const QString &log)
{
    QProcess process;
    process.setStandardErrorFile(log);
    const QStringList args{QStringLiteral("--child"), QLatin1String(mode)};
    process.start(QCoreApplication::applicationFilePath(), args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        QFile file(log);
        file.open(QIODevice::ReadOnly);
        std::fprintf(stderr, "run %d failed:\n%s\n", run, file.readAll().right(2000).constData());
        return {};
    }
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    if (fields.size() != 9) {
        std::fprintf(stderr, "run %d gave no figures\n", run);
        return {};
    }
    return fields;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv, argc > 2 ? QByteArray(argv[2]) : QByteArray());

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    QTemporaryDir logs;
    std::printf("MIDI input in the main window: %d CC/s over %d controllers, %d mappings, MIDI dock shown;\n"
                "JACK dummy server, RtMidi input, %d s per run; %d runs per mode\n",
                kRate, kControllers, kMappings, kSeconds, runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    auto line = [](const char *label, const QList<double> &v, const char *unit, double goal) {
        const double m = BenchRuns::median(v);
        std::printf("  %-40s median %9.3f %s   min %9.3f   max %9.3f", label, m, unit,
                    *std::min_element(v.cbegin(), v.cend()), *std::max_element(v.cbegin(), v.cend()));
        if (goal > 0)
            std::printf("   goal < %g %s: %s", goal, unit, m < goal ? "met" : "MISSED");
        std::printf("\n");
    };
    const char *const modes[][2] = {
        {"user", "stderr to a file, as a user's:"},
        {"traced", "with the \"orvalis.perf\" traces on (a \"[MIDI]\" line and more per message):"},
        {"paused", "stderr to a file, the monitor's Pause checked (its list and lamp idle):"}};
    for (const auto &mode : modes) {
        QList<double> gui, handling, median, p99, worst, delivered, sent, perWake, debugLine;
        for (int i = 0; i < runs; ++i) {
            const QList<QByteArray> f = runChild(i, mode[0], logs.filePath(QStringLiteral("run%1.log").arg(i)));
            if (f.isEmpty())
                return 1;
            gui << f[0].toDouble();
            handling << f[1].toDouble();
            median << f[2].toDouble();
            p99 << f[3].toDouble();
            worst << f[4].toDouble();
            delivered << f[5].toDouble();
            sent << f[6].toDouble();
            perWake << f[7].toDouble();
            debugLine << f[8].toDouble();
        }
        std::printf("%s\n", mode[1]);
        line("GUI time per message (its handling)", handling, "us", kGuiGoalUs);
        line("GUI thread CPU per message, paints incl.", gui, "us", 0);
        line("latency JACK cycle -> setter, median", median, "ms", kLatencyGoalMs);
        line("latency p99", p99, "ms", 0);
        line("latency max", worst, "ms", 0);
        line("messages delivered", delivered, "  ", 0);
        line("messages sent", sent, "  ", 0);
        line("messages per queue wake", perWake, "  ", 0);
        line("one \"[MIDI]\" trace line, CPU", debugLine, "us", 0);
    }
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
