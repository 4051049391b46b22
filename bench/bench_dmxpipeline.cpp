// The DMX send pipeline: 64 rendered universes, every channel lit, one
// channel changed per universe per frame, handed to the interface manager's
// sendAllFrames and sent to 4 virtual interfaces. Times the caller's CPU per
// frame (thread CPU time) and prints frames per second. Goal: under 0.2 ms
// per 64-universe frame with each universe routed to one interface; the
// second table routes every universe to all four interfaces.
// Run by hand with QT_LOGGING_RULES="default.info=false": the pipeline
// writes info lines on every call. Building the frames is not timed.

#include "light/model/DmxFrame.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/VirtualDmxInterface.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using Orvalis::Light::DmxFrame;

namespace {

constexpr int kUniverses = 64;
constexpr int kInterfaces = 4;
constexpr int kFrames = 3000;
constexpr int kWarmUp = 200;
constexpr double kGoalMs = 0.2;

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Frame n of the show: every channel lit, channel n % 512 + 1 moved.
void nextFrames(QHash<int, DmxFrame> &frames, int n)
{
    for (int u = 1; u <= kUniverses; ++u) {
        DmxFrame &frame = frames[u];
        frame.universe = u;
        frame.sequence = quint64(n + 1);
        if (n == 0) {
            for (int c = 0; c < DmxFrame::ChannelCount; ++c)
                frame.data[c] = char(1 + (c * 7 + u) % 250);
        }
        const int channel = n % DmxFrame::ChannelCount;
        frame.data[channel] = char(1 + (frame.data.at(channel) + 1) % 250);
    }
}

struct Result
{
    double medianMs;
    double minMs;
    double maxMs;
    double framesPerSecond;
    qsizetype sends;
};

Result run(bool allInterfaces)
{
    DmxInterfaceManager manager;
    manager.removeRoute(1, QStringLiteral("virtual:test"));
    for (int i = 1; i <= kInterfaces; ++i) {
        DmxInterfaceDescriptor d;
        d.id = QStringLiteral("virtual:bench%1").arg(i);
        d.protocolType = 0;
        d.enabled = true;
        d.available = true;
        d.universe = i;
        manager.addInterface(new VirtualDmxInterface(d, &manager));
    }
    for (int u = 1; u <= kUniverses; ++u) {
        for (int i = 1; i <= kInterfaces; ++i) {
            if (allInterfaces || (u - 1) % kInterfaces + 1 == i)
                manager.setRouteWithOutputIndex(u, QStringLiteral("virtual:bench%1").arg(i), -1, "Output", true);
        }
    }
    qsizetype sent = 0;
    QObject::connect(&manager, &DmxInterfaceManager::interfaceUniverseSent, [&sent] { ++sent; });

    QHash<int, DmxFrame> frames;
    std::vector<double> cpu;
    cpu.reserve(kFrames);
    QElapsedTimer wall;
    double wallMs = 0;
    for (int n = 0; n < kWarmUp + kFrames; ++n) {
        nextFrames(frames, n);
        if (n == kWarmUp)
            sent = 0;
        wall.start();
        const double before = threadCpuMs();
        manager.sendAllFrames(frames);
        const double spent = threadCpuMs() - before;
        if (n >= kWarmUp) {
            wallMs += wall.nsecsElapsed() / 1e6;
            cpu.push_back(spent);
        }
    }
    std::sort(cpu.begin(), cpu.end());
    return {cpu[cpu.size() / 2], cpu.front(), cpu.back(), kFrames / (wallMs / 1e3), sent};
}

void report(const char *what, const Result &r, double goalMs)
{
    std::printf("%-44s %9.0f fps  CPU/frame median %.4f ms  min %.4f  max %.4f  sends/frame %.0f", what,
                r.framesPerSecond, r.medianMs, r.minMs, r.maxMs, double(r.sends) / kFrames);
    if (goalMs > 0)
        std::printf("   (goal < %.1f ms: %s)", goalMs, r.medianMs < goalMs ? "met" : "MISSED");
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (QLoggingCategory::defaultCategory()->isInfoEnabled())
        std::printf("note: info lines are on; run with QT_LOGGING_RULES=\"default.info=false\"\n");
    std::printf("DMX pipeline: %d universes, 1 changed channel each per frame, %d virtual interfaces, %d frames\n",
                kUniverses, kInterfaces, kFrames);
    report("each universe to one interface", run(false), kGoalMs);
    report("each universe to all four interfaces", run(true), -1);
    return 0;
}
