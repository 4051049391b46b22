// Latency from a light cue's publication to the render engine until an
// Art-Net receiver on loopback holds the packet: one patched dimmer on
// universe 1, the light controller forwarding to an Art-Net interface aimed
// at 127.0.0.1. Cues alternate between full and half, 100 ms apart. Goal:
// every cue under 40 ms. Run by hand with QT_LOGGING_RULES="default.info=false".

#include "BenchDimmer.h"
#include "LoopbackArtNet.h"
#include "light/model/LightPatch.h"
#include "light/output/ArtNetDmxInterface.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/render/LightClipState.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Orvalis::Light;

namespace {

constexpr int kCues = 60;
constexpr int kGapMs = 100;
constexpr double kGoalMs = 40.0;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QUdpSocket receiver;
    if (!receiver.bind(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "cannot bind a loopback port\n");
        return 1;
    }

    LightRenderEngine engine;
    LightController controller;
    controller.patch()->insertFixture(benchDimmer());
    DmxInterfaceManager *manager = controller.dmxInterfaceManager();
    addLoopbackArtNet(manager, receiver.localPort(), QStringLiteral("artnet:bench"));
    controller.setRenderEngine(&engine);
    controller.connectRenderEngine();

    std::vector<double> latencies;
    QElapsedTimer clock;
    quint64 order = 1;
    for (int i = 0; i < kCues; ++i) {
        QEventLoop settle;
        QTimer::singleShot(kGapMs, &settle, &QEventLoop::quit);
        settle.exec();
        while (receiver.hasPendingDatagrams())
            receiver.receiveDatagram();

        const int expected = i % 2 == 0 ? 255 : 128;
        LightClipState state;
        // Each GO plays a new clip and releases the previous one.
        state.clipId = QStringLiteral("cue%1").arg(i);
        state.trackIndex = 0;
        state.playOrder = order++;
        state.cueValues = {{QStringLiteral("dim::Dimmer"), expected / 255.0}};
        state.isPlaying = true;
        state.phase = LightClipState::Holding;
        state.fadeValue = 1.0;

        clock.start();
        if (i > 0)
            engine.removeClip(QStringLiteral("cue%1").arg(i - 1));
        engine.publishClipState(state);
        bool seen = false;
        while (!seen && clock.elapsed() < 2000) {
            receiver.waitForReadyRead(1);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            while (receiver.hasPendingDatagrams()) {
                const QByteArray packet = receiver.receiveDatagram().data();
                seen = seen || (packet.size() > 18 && quint8(packet[18]) == expected);
            }
        }
        latencies.push_back(seen ? clock.nsecsElapsed() / 1e6 : 2000.0);
    }
    controller.shutdown();

    std::sort(latencies.begin(), latencies.end());
    const double median = latencies[latencies.size() / 2];
    const double worst = latencies.back();
    std::printf("cue publication to Art-Net receipt, %d cues: min %.2f ms, median %.2f ms, max %.2f ms (goal < %.0f ms: %s)\n",
                kCues, latencies.front(), median, worst, kGoalMs, worst < kGoalMs ? "met" : "missed");
    return 0;
}
