// Sound and light of one GO, end to end. The program's side is the real
// main window under an X server: a show whose rows each hold a tone and a
// light cue (two dimmers on universe 1, sent by Art-Net to 127.0.0.1:6454),
// sound through JACK. The measuring side presses Space through the X
// server (xdotool) and records on one monotonic clock the first non-zero
// block at the program's JACK output and the first Art-Net packet whose
// first dimmer differs from what it was before the GO. Even rows bring that
// dimmer up with their own cue; odd rows light the second dimmer, so the
// first one goes down only as the previous cue fades out.
//
// Run it through bench/go_light_skew.sh, which starts the X server, a JACK
// dummy server and both sides in a private network namespace:
//   bench_goskew --window <ready-file>   the program's side
//   bench_goskew --probe [gos]           the measuring side; prints figures

#include "BenchDimmer.h"
#include "BenchJack.h"
#include "BenchTone.h"
#include "LoopbackArtNet.h"
#include "app/ProgramServices.h"
#include "audio/BassEngine.h"
#include "core/AppIdentity.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "cues/TableauCue.h"
#include "light/model/LightPatch.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/render/LightController.h"
#include "lightwindows/strips/ClipLight.h"
#include "windows/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSettings>
#include <QTimer>

#include <jack/jack.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. It stands outside the unnamed namespace so that it
// names the C library's variable; runCommand() passes it on, which gives xdotool this process's
// DISPLAY.
extern char **environ;

namespace {

// Keep this at or above the probe's GOs plus kWarmUpGos, as each GO is meant to play its own row:
// the default 40 + 2 needs 42.
constexpr int kRows = 48;
constexpr int kArtNetPort = 6454;
// The first GO runs before the probe's ports are connected, the second is the first one heard;
// neither enters the figures.
constexpr int kWarmUpGos = 2;

// The JACK callback, the Art-Net thread and the main loop stamp their events with this one clock,
// so their times can be subtracted, and a change of the wall clock doesn't disturb them.
int64_t nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// ---- the program's side ------------------------------------------------

int window(int argc, char *argv[], const QString &readyFile)
{
    applyApplicationIdentity();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    // Answers the dialogs that go through WindowDialogs with Discard, since nobody is there to
    // click them.
    WindowDialogs::setHook([](const WindowDialog &) { return QMessageBox::Discard; });
    // JACK as the sound driver, as the preferences choose it.
    QSettings().setValue(QStringLiteral("Audio/DriverType"), int(BassEngine::driverNames().size()) - 1);
    installProgramServices();

    auto *main = new MainWindow;
    main->resize(1200, 800);
    main->show();
    main->activateWindow();

    const QString tone = QDir(QFileInfo(readyFile).absolutePath()).filePath(QStringLiteral("tone.wav"));
    if (!BenchTone::write(tone, 48000, 1)) {
        std::fprintf(stderr, "the tone could not be written\n");
        return 1;
    }
    auto *controller = Orvalis::Light::LightController::instance();
    controller->patch()->insertFixture(benchDimmer());
    Orvalis::Light::FixtureInstance second = benchDimmer();
    // The copy needs its own uuid for the cue entries to tell the two apart, and its own address
    // so that odd rows leave the channel read by the probe to the previous cue's fade.
    second.uuid = QStringLiteral("dim2");
    second.userNumber = 2;
    second.dmxAddress = 2;
    controller->patch()->insertFixture(second);
    DmxInterfaceManager *manager = controller->dmxInterfaceManager();
    addLoopbackArtNet(manager, kArtNetPort, QStringLiteral("artnet:skew"));
    manager->openEnabledInterfaces();

    // Rows alternate, each with the tone: the first dimmer to full, then the
    // second one, which takes the first one's cue out.
    TableauCue *table = main->tableauCue();
    // Clears what the window started with, so that column 0 is the audio track and column 1 the
    // light track, as the loop below assumes.
    table->deleteAllTrack();
    table->deleteAllScene();
    table->addTrack(Utility::Audio, -1, -1, QJsonObject());
    table->addTrack(Utility::Light, -1, -1, QJsonObject());
    while (table->rowCount() < kRows)
        table->addSceneCmd(-1, -1, QJsonObject());
    int fadeInMs = -1;
    int fadeOutMs = -1;
    for (int row = 0; row < kRows; ++row) {
        table->createClipAction(row, 0, Utility::Audio, QJsonObject{{QStringLiteral("filepath"), tone}});
        table->createClipAction(row, 1, Utility::Light, QJsonObject());
        auto *light = qobject_cast<ClipLight *>(table->clipAt(row, 1).data());
        if (!light) {
            std::fprintf(stderr, "no light cue in row %d\n", row);
            return 1;
        }
        light->setCueEntryValue(row % 2 == 0 ? QStringLiteral("dim::Dimmer") : QStringLiteral("dim2::Dimmer"), 1.0);
        // Each row overwrites these, so the ready file reports the last row's times; the cues are
        // all created alike.
        fadeInMs = int(light->intime());
        fadeOutMs = int(light->outtime());
    }
    // The probe derives "up" and "down" from its own count of GOs, so its first press has to play
    // row 0.
    table->setPressetAt(0);

    // The timer can only fire once exec() runs the event loop, so the file appears only when the
    // window is handling events.
    QTimer::singleShot(500, main, [readyFile, fadeInMs, fadeOutMs] {
        QFile ready(readyFile);
        if (ready.open(QIODevice::WriteOnly))
            ready.write(QByteArray::number(fadeInMs) + " ms in, " + QByteArray::number(fadeOutMs) + " ms out");
    });
    return QApplication::exec();
}

// ---- the measuring side ------------------------------------------------

struct Probe
{
    jack_client_t *client = nullptr;
    jack_port_t *in[2] = {nullptr, nullptr};
    // Stamped for every block with sound, armed or not; quiet() measures the silence from it.
    std::atomic<int64_t> lastSoundNs{0};
    // Set by the main loop before a key press and cleared by the first block with sound, so
    // audioAtNs keeps the onset and not a later block.
    std::atomic<bool> audioArmed{false};
    std::atomic<int64_t> audioAtNs{0};

    std::atomic<bool> running{true};
    std::atomic<int> dimmer{-1};
    // A value from 0 to 255 makes the receiver look for a change; -1 switches the search off
    // between GOs.
    std::atomic<int> lightBaseline{-1};
    std::atomic<int64_t> lightAtNs{0};
    std::atomic<int> packets{0};
};

// Runs on JACK's real-time thread, so it shares its results through atomics and takes no lock. The
// stamp is the time of the callback, not of the sample, which makes the resolution one period: 256
// frames at 48000 Hz would be 5.3 ms.
int process(jack_nframes_t frames, void *arg)
{
    auto *probe = static_cast<Probe *>(arg);
    bool sound = false;
    for (jack_port_t *port : probe->in) {
        const auto *samples = static_cast<const float *>(jack_port_get_buffer(port, frames));
        for (jack_nframes_t i = 0; i < frames && !sound; ++i)
            sound = std::fabs(samples[i]) > 1e-6f;
    }
    if (sound) {
        const int64_t now = nowNs();
        probe->lastSoundNs = now;
        // The exchange reads and clears the flag in one step, so one arming gives at most one
        // stamp.
        if (probe->audioArmed.exchange(false))
            probe->audioAtNs = now;
    }
    return 0;
}

// Runs on its own thread until running turns false. The socket's receive timeout brings it back to
// that test even when no packets come.
void receiveArtNet(Probe *probe, int socket)
{
    unsigned char packet[1024];
    while (probe->running) {
        const ssize_t size = recv(socket, packet, sizeof packet, 0);
        const int64_t at = nowNs();
        // An ArtDMX packet has 18 header bytes before its channels, so 19 is the least that holds
        // channel 1. Bytes 8 and 9 are the opcode 0x5000, low byte first. A timeout returns -1 and
        // is dropped here as well.
        if (size < 19 || std::memcmp(packet, "Art-Net\0", 8) != 0 || packet[8] != 0x00 || packet[9] != 0x50)
            continue;
        ++probe->packets;
        const int value = packet[18];
        probe->dimmer = value;
        // Read once, so that both tests below use the same value even if the main loop changes it
        // meanwhile. The test of lightAtNs against 0 keeps the first change and ignores the rest
        // of the fade.
        const int baseline = probe->lightBaseline;
        if (baseline >= 0 && value != baseline && probe->lightAtNs == 0)
            probe->lightAtNs = at;
    }
}

// Starts the command without a shell, looks it up in PATH and waits for it; true only for a normal
// exit with status 0. The list must hold at least the command's name.
bool runCommand(const std::vector<const char *> &arguments)
{
    std::vector<char *> argv;
    for (const char *a : arguments)
        argv.push_back(const_cast<char *>(a));
    // posix_spawnp() finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool connectToProgram(Probe &probe)
{
    std::vector<std::string> connected;
    if (!connectToProgramOutputs(probe.client, probe.in, "skewprobe:", &connected))
        return false;
    std::printf("listening to %s and %s\n", connected[0].c_str(), connected[1].c_str());
    return true;
}

// Nearest rank on a sorted copy: with 40 values, p 0.5 gives index 19 and p 0.9 index 35. An even
// count therefore yields the lower middle value, not a mean. The list must not be empty, because
// size() - 1 would wrap around.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(std::ceil(p * double(values.size())) - 1));
    return values[index];
}

// Needs a non-empty list, like percentile(); probe() checks that before each call.
void summary(const char *what, const std::vector<double> &values)
{
    std::printf("%-40s median %6.2f ms  p90 %6.2f ms  min %6.2f ms  max %6.2f ms\n", what, percentile(values, 0.5),
                percentile(values, 0.9), *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()));
}

int probe(int gos)
{
    Probe probe;
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kArtNetPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{0, 100000};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // Also catches a failed socket(), since setsockopt() on -1 merely returns an error.
    if (socket < 0 || bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", kArtNetPort);
        return 1;
    }
    // From here on, every return has to clear running and join first: destroying a joinable
    // std::thread ends the program, and the thread uses the local Probe.
    std::thread receiver(receiveArtNet, &probe, socket);

    probe.client = jack_client_open("skewprobe", JackNoStartServer, nullptr);
    if (!probe.client) {
        std::fprintf(stderr, "no JACK server\n");
        probe.running = false;
        receiver.join();
        return 1;
    }
    probe.in[0] = jack_port_register(probe.client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    probe.in[1] = jack_port_register(probe.client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // JACK wants the callback set before activation, and the ports are registered by then because
    // process() reads both of them.
    jack_set_process_callback(probe.client, process, &probe);
    jack_activate(probe.client);
    std::printf("JACK %u Hz, %u frames a period\n", jack_get_sample_rate(probe.client),
                jack_get_buffer_size(probe.client));

    // The point lies inside a 1200 x 800 window at the screen's corner; where X focus follows the
    // pointer, the key goes to the window beneath it.
    runCommand({"xdotool", "mousemove", "300", "300"});
    const auto press = [] { return runCommand({"xdotool", "key", "space"}); };
    // Returns after 300 ms without sound, or gives up after 300 steps of 10 ms, about 3 s. Before
    // the ports are connected lastSoundNs is still 0, so it returns at once.
    const auto quiet = [&probe] {
        // The previous tone has ended and the dimmer holds.
        for (int i = 0; i < 300; ++i) {
            if (nowNs() - probe.lastSoundNs > 300000000LL)
                return;
            usleep(10000);
        }
    };

    bool connected = false;
    // Even rows bring the first dimmer up (the new cue's fade-in), odd rows
    // take it out (the previous cue's fade-out).
    std::vector<double> skews, toSound, toLight, upSkews, downSkews;
    int missed = 0;
    for (int go = 0; go < gos + kWarmUpGos; ++go) {
        quiet();
        // quiet() follows only the sound; this pause gives the light's fade time to end, so that
        // the baseline is a steady level.
        usleep(1200000);
        const bool measured = go >= kWarmUpGos && connected;
        probe.lightBaseline = probe.dimmer.load();
        probe.lightAtNs = 0;
        probe.audioAtNs = 0;
        // Armed last, after audioAtNs is cleared; the other way round, a stamp made in between
        // would be wiped.
        probe.audioArmed = true;
        // Taken before xdotool starts, so both "key to" figures include its start-up time. The
        // difference between light and sound doesn't.
        const int64_t pressedAt = nowNs();
        if (!press()) {
            std::fprintf(stderr, "xdotool failed\n");
            break;
        }
        const int64_t deadline = pressedAt + 1500000000LL;
        // The stamps come from the other two threads, so this polling step adds nothing to the
        // figures. The wait ends when both are in or 1.5 s after the press.
        while ((probe.audioAtNs == 0 || probe.lightAtNs == 0) && nowNs() < deadline)
            usleep(500);
        probe.audioArmed = false;
        probe.lightBaseline = -1;
        const int64_t sound = probe.audioAtNs, light = probe.lightAtNs;
        // Connecting waits until the first GO has been pressed, so the program's ports need not
        // exist earlier. That GO can't be heard and runs to the deadline.
        if (!connected) {
            connected = connectToProgram(probe);
            if (!connected) {
                std::fprintf(stderr, "the program's JACK ports never appeared\n");
                break;
            }
            continue;
        }
        if (!measured)
            continue;
        // A GO lacking either stamp counts as missed and adds to none of the lists; when both are
        // lacking, the line says "no sound".
        if (sound == 0 || light == 0) {
            ++missed;
            std::printf("GO %2d: %s\n", go - kWarmUpGos + 1, sound == 0 ? "no sound" : "no light change");
            continue;
        }
        // Positive means the light came later: sound at 12.0 ms and light at 14.5 ms give +2.5.
        // The three lists grow together, so one test for empty covers them.
        skews.push_back((light - sound) / 1e6);
        toSound.push_back((sound - pressedAt) / 1e6);
        toLight.push_back((light - pressedAt) / 1e6);
        (go % 2 == 0 ? upSkews : downSkews).push_back(skews.back());
        // The direction comes from the raw count, which matches the row, while the printed number
        // leaves out the warm-ups: go 2 prints as GO 1, up.
        std::printf("GO %2d (%s): key to sound %6.2f ms, key to light %6.2f ms, light - sound %+6.2f ms\n",
                    go - kWarmUpGos + 1, go % 2 == 0 ? "up  " : "down", toSound.back(), toLight.back(),
                    skews.back());
        std::fflush(stdout);
    }
    // The receiver is joined and the JACK client closed before the Probe they both point to goes
    // out of scope.
    probe.running = false;
    receiver.join();
    jack_client_close(probe.client);
    ::close(socket);

    if (skews.empty()) {
        std::fprintf(stderr, "nothing measured\n");
        return 1;
    }
    // Without the sign, light 8 ms early weighs as much as 8 ms late; the goal is judged on these
    // values.
    const auto absolute = [](std::vector<double> values) {
        for (double &v : values)
            v = std::fabs(v);
        return values;
    };
    // An empty list counts as missed: with --probe 1 only an "up" GO is measured, so "out" can't
    // be met.
    const auto goal = [](const std::vector<double> &values) {
        return !values.empty() && percentile(values, 0.5) < 5.0 && percentile(values, 0.9) < 10.0;
    };
    std::printf("\n%zu GOs measured, %d missed, %d Art-Net packets\n", skews.size(), missed, probe.packets.load());
    summary("key press to first sound at the port", toSound);
    summary("key press to first changed light", toLight);
    summary("light - sound, all GOs", skews);
    summary("|light - sound|, all GOs", absolute(skews));
    if (!upSkews.empty())
        summary("|light - sound|, new cue fading up", absolute(upSkews));
    if (!downSkews.empty())
        summary("|light - sound|, previous cue fading out", absolute(downSkews));
    std::printf("goal (median under 5 ms, p90 under 10 ms): all GOs %s, up %s, out %s\n",
                goal(absolute(skews)) ? "met" : "missed", goal(absolute(upSkews)) ? "met" : "missed",
                goal(absolute(downSkews)) ? "met" : "missed");
    // The exit status reflects missed GOs only; a missed goal is printed but doesn't change it.
    return missed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && std::strcmp(argv[1], "--window") == 0)
        return window(argc, argv, QString::fromLocal8Bit(argv[2]));
    // Text that isn't a number becomes 0 in atoi() and is raised to 1 GO.
    if (argc >= 2 && std::strcmp(argv[1], "--probe") == 0)
        return probe(argc >= 3 ? std::max(1, std::atoi(argv[2])) : 40);
    std::fprintf(stderr, "usage: %s --window <ready-file> | --probe [gos]\n", argv[0]);
    return 2;
}
