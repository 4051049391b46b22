// GO latency: from TableauCue::go to the first non-zero sample the device
// mixer of the null output device (256-frame blocks, real-time pace) renders,
// for a 20 s WAV clip on a real audio track. The file is on disk and was played
// once before the measured GOs; each GO starts from silence.
//
// Printed: wall time from the call of go() to the start of the render of the
// block that holds the first sound (GOs fall at random points of the block
// clock, so up to one block of it is the wait for the next block), how many
// blocks began after go() returned before that one (0 = the very next
// block), and the time go() itself took.
//
// With the running order recording (bench_golatency --recording [runs]):
// each run is a fresh process, in turn without the running-order dock and
// with it recording every fired clip as the main window links it; printed:
// the medians of the runs' time inside go() and of the latency, the cost of
// recording per fired clip and the machine load. Goal: under 0.5 ms.
//
// Through the real window (run by bench/go_audio_latency.sh, which starts an
// X server and a JACK dummy server in a private network namespace):
//   bench_golatency --window <ready-file> [fade-in ms]   the program's side:
//       the main window, one audio track whose rows hold a marked clip
//       (+0.25 for its first 64 frames, -0.25 after), sound through JACK
//   bench_golatency --probe [gos]   the measuring side, a resident process:
//       presses Space through the X server (XTest, one connection for the
//       whole run) and notes on one monotonic clock the first JACK period
//       with sound at the program's output. A first sound that is negative
//       is a later part of the clip: its start was lost.

#include "BenchJack.h"
#include "BenchRuns.h"
#include "BenchTone.h"
#include "TestPatchList.h"
#include "app/ProgramServices.h"
#include "app/WidgetCreators.h"
#include "audio/AudioPatch.h"
#include "audio/AudioPatchSource.h"
#include "audio/BassEngine.h"
#include "core/AppIdentity.h"
#include "core/Factory.h"
#include "core/UndoWidget.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "cues/Clip.h"
#include "cues/CueGridState.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"
#include "tracks/AudioTrack.h"
#include "tracks/Mixer.h"
#include "windows/MainWindow.h"
#include "windows/runningorder/ConduiteDeclarationDock.h"
#include "windows/runningorder/ConduiteDeclarationModel.h"

#include <jack/jack.h>
#include <sndfile.h>

#include <dlfcn.h>
#include <unistd.h>


#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kGos = 50;
constexpr int kBlock = 256;

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// DSP on the device mixer: counts blocks and notes the first block with sound.
struct Probe
{
    int chans = 8;
    std::atomic<int64_t> blocks{0};
    std::atomic<bool> armed{false};
    std::atomic<int64_t> hitBlock{-1};
    std::atomic<int64_t> hitNs{0};
    std::atomic<int> hitFrame{-1};
    std::atomic<int64_t> silentBlocks{0};

    static void CALLBACK dsp(HDSP, DWORD, void *buffer, DWORD length, void *user)
    {
        auto *self = static_cast<Probe *>(user);
        const int64_t start = nowNs();
        const int64_t block = self->blocks.fetch_add(1);
        const auto *data = static_cast<const float *>(buffer);
        const int samples = int(length / sizeof(float));
        int first = -1;
        for (int i = 0; i < samples; ++i) {
            if (data[i] != 0.0f) {
                first = i / self->chans;
                break;
            }
        }
        if (first < 0)
            self->silentBlocks.fetch_add(1);
        else
            self->silentBlocks.store(0);
        if (first >= 0 && self->armed.exchange(false)) {
            self->hitFrame.store(first);
            self->hitNs.store(start);
            self->hitBlock.store(block);
        }
    }
};


bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
    return true;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// ---- through the real window --------------------------------------------

constexpr int kWindowRows = 64;
constexpr int kMarkFrames = 64;

bool writeMarkedClip(const QString &path)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *sf = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    if (!sf)
        return false;
    const int frames = kRate / 2;
    std::vector<float> data(size_t(frames) * 2);
    for (int f = 0; f < frames; ++f)
        data[size_t(2 * f)] = data[size_t(2 * f + 1)] = f < kMarkFrames ? 0.25f : -0.25f;
    const bool ok = sf_writef_float(sf, data.data(), frames) == frames;
    sf_close(sf);
    return ok;
}

int window(int argc, char **argv, const QString &readyFile, double fadeInMs)
{
    applyApplicationIdentity();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    WindowDialogs::setHook([](const WindowDialog &) { return QMessageBox::Discard; });
    // JACK as the sound driver, as the preferences choose it.
    QSettings().setValue(QStringLiteral("Audio/DriverType"), int(BassEngine::driverNames().size()) - 1);
    installProgramServices();

    auto *main = new MainWindow;
    main->resize(1200, 800);
    main->show();
    main->activateWindow();

    const QString clip = QDir(QFileInfo(readyFile).absolutePath()).filePath(QStringLiteral("marked.wav"));
    if (!writeMarkedClip(clip)) {
        std::fprintf(stderr, "the clip could not be written\n");
        return 1;
    }
    TableauCue *table = main->tableauCue();
    table->deleteAllTrack();
    table->deleteAllScene();
    table->addTrack(Utility::Audio, -1, -1, QJsonObject());
    while (table->rowCount() < kWindowRows)
        table->addSceneCmd(-1, -1, QJsonObject());
    for (int row = 0; row < kWindowRows; ++row)
        table->createClipAction(row, 0, Utility::Audio,
                                QJsonObject{{QStringLiteral("filepath"), clip},
                                            {QStringLiteral("timein"), fadeInMs},
                                            {QStringLiteral("timeout"), 0.0}});
    table->setPressetAt(0);

    QTimer::singleShot(500, main, [readyFile] {
        QFile ready(readyFile);
        if (ready.open(QIODevice::WriteOnly))
            ready.write("ready");
    });
    return QApplication::exec();
}

struct JackProbe
{
    jack_client_t *client = nullptr;
    jack_port_t *in[2] = {nullptr, nullptr};
    std::atomic<int64_t> lastSoundNs{0};
    std::atomic<bool> armed{false};
    std::atomic<int64_t> soundAtNs{0};
    std::atomic<float> firstValue{0.0f};
    std::atomic<int> xruns{0};
};

int jackXrun(void *arg)
{
    ++static_cast<JackProbe *>(arg)->xruns;
    return 0;
}

int jackProcess(jack_nframes_t frames, void *arg)
{
    auto *probe = static_cast<JackProbe *>(arg);
    const int64_t now = nowNs();
    float first = 0.0f;
    bool sound = false;
    for (jack_port_t *port : probe->in) {
        const auto *samples = static_cast<const float *>(jack_port_get_buffer(port, frames));
        for (jack_nframes_t i = 0; i < frames && !sound; ++i) {
            if (std::fabs(samples[i]) > 1e-6f) {
                sound = true;
                first = samples[i];
            }
        }
    }
    if (sound) {
        probe->lastSoundNs = now;
        if (probe->armed.exchange(false)) {
            probe->firstValue = first;
            probe->soundAtNs = now;
        }
    }
    return 0;
}

// Space through the X server: one connection, kept for the whole run. The
// X libraries are loaded at run time (their headers clash with Qt's).
struct XDisplay;
using Display = XDisplay;
using KeyCode = unsigned char;
using KeySym = unsigned long;
using XWindow = unsigned long;

class KeySender
{
public:
    bool open()
    {
        m_x11 = dlopen("libX11.so.6", RTLD_NOW);
        m_xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!m_x11 || !m_xtst)
            return false;
        auto openDisplay = reinterpret_cast<Display *(*)(const char *)>(dlsym(m_x11, "XOpenDisplay"));
        auto toKeycode = reinterpret_cast<KeyCode (*)(Display *, KeySym)>(dlsym(m_x11, "XKeysymToKeycode"));
        m_flush = reinterpret_cast<int (*)(Display *)>(dlsym(m_x11, "XFlush"));
        m_fake = reinterpret_cast<int (*)(Display *, unsigned, int, unsigned long)>(
            dlsym(m_xtst, "XTestFakeKeyEvent"));
        auto warp = reinterpret_cast<int (*)(Display *, unsigned, unsigned, int, int, unsigned, unsigned, int, int)>(
            dlsym(m_x11, "XWarpPointer"));
        auto root = reinterpret_cast<XWindow (*)(Display *, int)>(dlsym(m_x11, "XRootWindow"));
        if (!openDisplay || !toKeycode || !m_flush || !m_fake || !warp || !root)
            return false;
        m_display = openDisplay(nullptr);
        if (!m_display)
            return false;
        m_space = toKeycode(m_display, 0x20); // XK_space
        // The pointer over the window, so that it has the keyboard.
        warp(m_display, 0, unsigned(root(m_display, 0)), 0, 0, 0, 0, 300, 300);
        m_flush(m_display);
        return m_space != 0;
    }
    void press()
    {
        m_fake(m_display, m_space, 1, 0);
        m_fake(m_display, m_space, 0, 0);
        m_flush(m_display);
    }

private:
    void *m_x11 = nullptr;
    void *m_xtst = nullptr;
    Display *m_display = nullptr;
    KeyCode m_space = 0;
    int (*m_flush)(Display *) = nullptr;
    int (*m_fake)(Display *, unsigned, int, unsigned long) = nullptr;
};

bool connectToProgram(JackProbe &probe)
{
    return connectToProgramOutputs(probe.client, probe.in, "golatency:");
}

int probeWindow(int gos)
{
    KeySender keys;
    if (!keys.open()) {
        std::fprintf(stderr, "no X server or no XTest\n");
        return 2;
    }
    JackProbe probe;
    probe.client = jack_client_open("golatency", JackNoStartServer, nullptr);
    if (!probe.client) {
        std::fprintf(stderr, "no JACK server\n");
        return 2;
    }
    probe.in[0] = jack_port_register(probe.client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    probe.in[1] = jack_port_register(probe.client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(probe.client, jackProcess, &probe);
    jack_set_xrun_callback(probe.client, jackXrun, &probe);
    jack_activate(probe.client);
    const double periodMs = 1000.0 * jack_get_buffer_size(probe.client) / jack_get_sample_rate(probe.client);
    std::printf("JACK %u Hz, %u frames a period (%.2f ms)\n", jack_get_sample_rate(probe.client),
                jack_get_buffer_size(probe.client), periodMs);
    if (!connectToProgram(probe)) {
        std::fprintf(stderr, "the program's JACK ports never appeared\n");
        jack_client_close(probe.client);
        return 2;
    }

    std::mt19937 random(11);
    std::uniform_int_distribution<int> phase(0, int(periodMs * 1000.0));
    std::vector<double> latency;
    int missed = 0, lost = 0, lostInXrun = 0, withXrun = 0;
    const int warmUp = 2;
    for (int go = 0; go < gos + warmUp && go < kWindowRows; ++go) {
        // The previous clip (0.5 s) has ended and the output is silent.
        for (int i = 0; i < 300 && nowNs() - probe.lastSoundNs.load() < 200000000LL; ++i)
            usleep(10000);
        usleep(300000 + unsigned(phase(random)));
        probe.soundAtNs = 0;
        probe.armed = true;
        const int xrunsBefore = probe.xruns.load();
        const int64_t pressedAt = nowNs();
        keys.press();
        const int64_t deadline = pressedAt + 1500000000LL;
        while (probe.soundAtNs.load() == 0 && nowNs() < deadline)
            usleep(200);
        probe.armed = false;
        // A period the server dropped between the key and the sound.
        const bool xrun = probe.xruns.load() != xrunsBefore;
        if (go < warmUp)
            continue;
        const int64_t at = probe.soundAtNs.load();
        if (at == 0) {
            ++missed;
            std::printf("GO %2d: no sound\n", go - warmUp + 1);
            continue;
        }
        latency.push_back(double(at - pressedAt) / 1e6);
        const bool startLost = probe.firstValue.load() <= 0.0f;
        lost += startLost ? 1 : 0;
        lostInXrun += startLost && xrun ? 1 : 0;
        withXrun += xrun ? 1 : 0;
        std::printf("GO %2d: key to first sound %6.2f ms, first sample %+.4f%s%s\n", go - warmUp + 1, latency.back(),
                    double(probe.firstValue.load()), startLost ? "  START LOST" : "", xrun ? "  (JACK xrun)" : "");
        std::fflush(stdout);
    }
    jack_client_close(probe.client);
    if (latency.empty()) {
        std::fprintf(stderr, "nothing measured\n");
        return 1;
    }
    std::printf("\n%zu GOs measured, %d never heard, %d with the start lost (%d of them across a JACK xrun);"
                " %d GOs across an xrun\n",
                latency.size(), missed, lost, lostInXrun, withXrun);
    std::printf("key press to first sound at the port: median %.2f ms, p90 %.2f ms, min %.2f ms, max %.2f ms\n",
                percentile(latency, 0.5), percentile(latency, 0.9), percentile(latency, 0.0),
                percentile(latency, 1.0));
    return missed == 0 && lost == 0 ? 0 : 1;
}

} // namespace

// Runs alternately without and with the recording, each in a fresh process.
int recordingRuns(int argc, char **argv, int runs)
{
    QCoreApplication app(argc, argv);
    QList<double> goOff, goOn, latencyOff, latencyOn, cost;
    const QByteArray loadBefore = BenchRuns::machineLoad();
    for (int run = 0; run < runs; ++run) {
        const QList<QByteArray> off = BenchRuns::runChild(run, 3, 120000, {QStringLiteral("off")});
        const QList<QByteArray> on = BenchRuns::runChild(run, 3, 120000, {QStringLiteral("on")});
        if (off.isEmpty() || on.isEmpty())
            return 1;
        if (on.at(2).toInt() < kGos) {
            std::fprintf(stderr, "run %d recorded %s entries\n", run, on.at(2).constData());
            return 1;
        }
        goOff << off.at(0).toDouble();
        goOn << on.at(0).toDouble();
        latencyOff << off.at(1).toDouble();
        latencyOn << on.at(1).toDouble();
        cost << on.at(0).toDouble() - off.at(0).toDouble();
    }
    std::printf("GO with the running order recording, %d runs of %d GOs each, a fresh process per run\n", runs, kGos);
    BenchRuns::printSummary("time inside go(), no recording", goOff, "ms", "");
    BenchRuns::printSummary("time inside go(), recording", goOn, "ms", "");
    BenchRuns::printSummary("go() to first sound, no recording", latencyOff, "ms", "");
    BenchRuns::printSummary("go() to first sound, recording", latencyOn, "ms", "");
    BenchRuns::printSummary("recording cost per fired clip", cost, "ms", " (goal: under 0.5 ms)");
    std::printf("machine load before: %s\nmachine load after:  %s\n", loadBefore.constData(),
                BenchRuns::machineLoad().constData());
    return BenchRuns::median(cost) < 0.5 ? 0 : 1;
}

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--recording") == 0)
        return recordingRuns(argc, argv, argc >= 3 ? std::max(1, std::atoi(argv[2])) : 5);
    // "--child on|off": one run for --recording; its last line holds the figures.
    const bool child = argc >= 3 && std::strcmp(argv[1], "--child") == 0;
    const bool recording = child && std::strcmp(argv[2], "on") == 0;
    if (argc >= 3 && std::strcmp(argv[1], "--window") == 0)
        return window(argc, argv, QString::fromLocal8Bit(argv[2]), argc >= 4 ? std::atof(argv[3]) : 0.0);
    if (argc >= 2 && std::strcmp(argv[1], "--probe") == 0)
        return probeWindow(argc >= 3 ? std::max(1, std::atoi(argv[2])) : 60);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\ndefault.warning=false"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tone.wav"));
    if (!dir.isValid() || !BenchTone::write(file, kRate, 20)) {
        std::fprintf(stderr, "cannot write the test file\n");
        return 1;
    }

    Factory::registerClass<AudioTrack>(QStringLiteral("AudioTrack"));
    registerWidgetCreators();
    Mixer::setWarningHook([](const QString &, const QString &) {});

    auto engine = std::make_unique<BassEngine>();
    engine->setWarningHook([](const QString &, const QString &) {});
    engine->initAllDevices();
    int nullDevice = 0;
    for (const BassEngine::OutputDevice &d : engine->outputDevices()) {
        if (d.name == QLatin1String("No sound (null output)"))
            nullDevice = d.device;
    }
    const DWORD deviceMixer = nullDevice > 0 ? engine->deviceMixer(nullDevice) : 0;
    if (!deviceMixer) {
        std::fprintf(stderr, "no null output device\n");
        return 1;
    }
    TestPatchList patches;
    auto *patch = new AudioPatch(&patches);
    patch->name = QStringLiteral("Null");
    patch->engine = engine.get();
    patch->deviceIndex = nullDevice;
    patches.patches << patch;

    Probe probe;
    probe.chans = engine->deviceChannelCount(nullDevice);
    const HDSP dsp = BASS_ChannelSetDSP(deviceMixer, &Probe::dsp, &probe, 0);

    int result = 0;
    {
        auto history = std::make_unique<UndoWidget>();
        auto mixer = std::make_unique<Mixer>();
        mixer->setAudioPatchWindows(&patches);
        auto master = std::make_unique<TableMaster>();
        auto table = std::make_unique<TableauCue>();
        table->setMixer(mixer.get());
        table->setTableMaster(master.get());
        QObject::connect(table.get(), &TableauCue::needPlay, mixer.get(), &Mixer::play);
        QObject::connect(table.get(), &TableauCue::needStop, mixer.get(), &Mixer::stop);
        table->addTrackCmd(Utility::Audio);
        table->addSceneCmd(0, -1);
        table->createClipAction(0, 0, Utility::Audio,
                                QJsonObject{{QStringLiteral("filepath"), file},
                                            {QStringLiteral("row"), 0},
                                            {QStringLiteral("column"), 0}});
        // The running order, linked to the clip as the main window links it.
        std::unique_ptr<ConduiteDeclarationDock> conduite;
        if (recording) {
            conduite = std::make_unique<ConduiteDeclarationDock>();
            ConduiteDeclarationDock *dock = conduite.get();
            Clip *clip = table->clipAt(0, 0).data();
            QObject::connect(clip, &Clip::needPlay, dock, [dock, clip](const QVariantHash &, int row, int column, bool) {
                dock->recordCueEvent(clip, row, column);
            });
            QObject::connect(clip, &Clip::needStop, dock, [dock, clip](int row, int column, qreal, qreal) {
                dock->recordCueStop(clip, row, column);
            });
            QMetaObject::invokeMethod(dock, "startRecording");
        }

        std::vector<double> latencyMs, goMs, blocksLate;
        double firstGoMs = -1, firstLatencyMs = -1;
        int misses = 0;
        std::mt19937 random(7);
        std::uniform_int_distribution<int> phase(0, 1000000 * kBlock / kRate);
        for (int i = -3; i < kGos; ++i) { // three warm-up GOs
            mixer->stopAll();
            // The row is made the preset one before the silence, as an
            // operator's next GO is known before it is pressed.
            CueGridState::setPresetRow(0);
            table->refreshPresetHighlight();
            // The event loop turns at least once between the preset being
            // set and the key that plays it.
            QCoreApplication::processEvents();
            // Silence for a few blocks before the GO.
            if (!waitFor([&] { return probe.silentBlocks.load() >= 4; }, 2000)) {
                std::fprintf(stderr, "the device never fell silent\n");
                result = 1;
                break;
            }
            // A GO at any point of the device's block clock.
            QThread::usleep(unsigned(phase(random)));
            probe.hitBlock.store(-1);
            probe.armed.store(true);
            const int64_t t0 = nowNs();
            table->go();
            const int64_t t1 = nowNs();
            const int64_t blockAfterGo = probe.blocks.load();
            if (!waitFor([&] { return probe.hitBlock.load() >= 0; }, 2000)) {
                ++misses;
                probe.armed.store(false);
                continue;
            }
            if (i == -3) {
                // The first GO after the show opened.
                firstGoMs = double(t1 - t0) / 1e6;
                firstLatencyMs = double(probe.hitNs.load() - t0) / 1e6;
            }
            if (i < 0)
                continue;
            latencyMs.push_back(double(probe.hitNs.load() - t0) / 1e6);
            goMs.push_back(double(t1 - t0) / 1e6);
            blocksLate.push_back(double(probe.hitBlock.load() - blockAfterGo));
        }
        mixer->stopAll();

        const double blockMs = 1000.0 * kBlock / kRate;
        if (!latencyMs.empty()) {
            std::printf("GO latency, WAV clip, null device, %d-frame blocks (%.2f ms), %zu GOs\n", kBlock, blockMs,
                        latencyMs.size());
            std::printf("  go() to the block with the first sound: median %.2f ms, p90 %.2f ms, worst %.2f ms\n",
                        percentile(latencyMs, 0.5), percentile(latencyMs, 0.9), percentile(latencyMs, 1.0));
            std::printf("  blocks begun after go() returned before that block: median %.0f, worst %.0f"
                        " (0 = the next block)\n",
                        percentile(blocksLate, 0.5), percentile(blocksLate, 1.0));
            std::printf("  time inside go(): median %.2f ms, worst %.2f ms\n", percentile(goMs, 0.5),
                        percentile(goMs, 1.0));
            std::printf("  first non-zero frame inside its block: %d\n", probe.hitFrame.load());
            std::printf("  first GO after the show opened: %.2f ms inside go(), %.2f ms to the block with its sound\n",
                        firstGoMs, firstLatencyMs);
            const double within = double(std::count_if(latencyMs.begin(), latencyMs.end(),
                                                       [&](double v) { return v <= blockMs; }))
                / double(latencyMs.size());
            std::printf("  GOs heard within one block of the call: %.0f %%\n", within * 100.0);
        }
        if (misses > 0)
            std::printf("  GOs never heard: %d\n", misses);
        if (child && !latencyMs.empty())
            std::printf("%.4f %.4f %d\n", percentile(goMs, 0.5), percentile(latencyMs, 0.5),
                        conduite ? conduite->model()->rowCount() : 0);
        conduite.reset();

        table.reset();
        master.reset();
        while (Mixer::trackCount() > 0)
            mixer->deleteTrack(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mixer.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    BASS_ChannelRemoveDSP(deviceMixer, dsp);
    qDeleteAll(patches.patches);
    engine.reset();
    return result;
}

