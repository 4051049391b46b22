// GO latency: from TableauCue::go to the first non-zero sample the device
// mixer of the null output device (256-frame blocks, real-time pace) renders,
// for a WAV clip on a real audio track. The file is on disk and was played
// once before the measured GOs; each GO starts from silence.
//
// Printed: wall time from the call of go() to the start of the render of the
// block that holds the first sound (GOs fall at random points of the block
// clock, so up to one block of it is the wait for the next block), how many
// blocks began after go() returned before that one (0 = the very next
// block), and the time go() itself took.

#include "BenchTone.h"
#include "TestPatchList.h"
#include "app/WidgetCreators.h"
#include "audio/AudioPatch.h"
#include "audio/AudioPatchSource.h"
#include "audio/BassEngine.h"
#include "core/Factory.h"
#include "core/UndoWidget.h"
#include "core/Utility.h"
#include "cues/CueGridState.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"
#include "tracks/AudioTrack.h"
#include "tracks/Mixer.h"


#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\ndefault.warning=false"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tone.wav"));
    if (!dir.isValid() || !BenchTone::write(file, kRate, 1)) {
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

        std::vector<double> latencyMs, goMs, blocksLate;
        int misses = 0;
        std::mt19937 random(7);
        std::uniform_int_distribution<int> phase(0, 1000000 * kBlock / kRate);
        for (int i = -3; i < kGos; ++i) { // three warm-up GOs
            mixer->stopAll();
            // Silence for a few blocks before the GO.
            if (!waitFor([&] { return probe.silentBlocks.load() >= 4; }, 2000)) {
                std::fprintf(stderr, "the device never fell silent\n");
                result = 1;
                break;
            }
            // A GO at any point of the device's block clock.
            QThread::usleep(unsigned(phase(random)));
            CueGridState::setPresetRow(0);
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
            const double within = double(std::count_if(latencyMs.begin(), latencyMs.end(),
                                                       [&](double v) { return v <= blockMs; }))
                / double(latencyMs.size());
            std::printf("  GOs heard within one block of the call: %.0f %%\n", within * 100.0);
        }
        if (misses > 0)
            std::printf("  GOs never heard: %d\n", misses);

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

