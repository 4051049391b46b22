// The first video GO of a process against the second: a 1920x1080 30 fps
// H.264 clip with an AAC tone (4 s) played by a video track's player on the
// null output device, a window shown offscreen. Each GO prints the time of
// the play() call and of the first decoded frame after it; the clip is
// stopped after a second and played again. With --warm, the video back end
// is loaded ahead, as when a show holding a video clip is opened (and the
// time that load took, off the GO, is printed); without, the first GO loads
// it. The clip's sound is extracted before the first GO either way.
// Run by hand, one process per run; the last line ("result ...") holds the
// figures of the run.
//
// bench_firstvideogo [--warm]

#include "core/AppIdentity.h"
#include "BenchVideo.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "video/PlayerVideo.h"
#include "video/VideoAudioExtraction.h"
#include "video/VideoStackWarmup.h"
#include "video/VideoSurfaces.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoSink>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

struct GoTimes
{
    double playCallMs = -1;
    double firstFrameMs = -1;
};

// One GO of the clip; stopped a second after its first frame.
GoTimes go(PlayerVideo &player, const QString &clip, int row)
{
    GoTimes times;
    QElapsedTimer wall;
    QList<QMetaObject::Connection> connections;
    for (int c = 0; c < 2; ++c)
        if (const VideoChannel *ch = player.channel(c); ch && ch->sink)
            connections << QObject::connect(ch->sink, &QVideoSink::videoFrameChanged, &player,
                                            [&](const QVideoFrame &frame) {
                                                if (frame.isValid() && times.firstFrameMs < 0 && wall.isValid())
                                                    times.firstFrameMs = wall.nsecsElapsed() / 1e6;
                                            });
    wall.start();
    const bool played = player.play({{QStringLiteral("filepath"), clip}, {QStringLiteral("row"), row}});
    times.playCallMs = wall.nsecsElapsed() / 1e6;
    const bool shown = played && QTest::qWaitFor([&] { return times.firstFrameMs >= 0; }, 20000);
    for (const QMetaObject::Connection &connection : std::as_const(connections))
        QObject::disconnect(connection);
    if (!shown)
        return {};
    QTest::qWait(1000);
    player.stopBothChannelsImmediately();
    if (!QTest::qWaitFor([&] { return !player.isChannelActive(0) && !player.isChannelActive(1); }, 5000))
        return {}; // still playing: the next GO would not be a new one
    QTest::qWait(500);
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    keepFrameSizedMemory(); // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toLocal8Bit());
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const bool warm = app.arguments().contains(QStringLiteral("--warm"));
    if (app.arguments().size() > (warm ? 2 : 1)) {
        std::fprintf(stderr, "usage: %s [--warm]\n", argv[0]);
        return 2;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
        std::fprintf(stderr, "ffmpeg is not installed\n");
        return 1;
    }
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    if (!BenchVideo::makeClip(clip, 1920, 1080, 30, 4))
        return 1;
    {
        QSignalSpy ready(VideoAudioExtraction::notifier(), &VideoAudioExtraction::Notifier::soundReady);
        VideoAudioExtraction::prefetch(clip);
        if (VideoAudioExtraction::isExtracting(clip) && !ready.wait(120000)) {
            std::fprintf(stderr, "sound extraction did not end\n");
            return 1;
        }
    }

    auto engine = std::make_unique<BassEngine>();
    engine->setWarningHook([](const QString &, const QString &) {});
    AudioPatch patch;
    patch.engine = engine.get();
    patch.deviceIndex = BenchVideo::lastDevice();
    patch.numOutputs = 2;
    patch.numInputs = 2;
    patch.matrix = AudioPatch::defaultMatrix(2, 2);
    auto surfaces = std::make_unique<VideoSurfaces>();
    auto player = std::make_unique<PlayerVideo>();
    player->applyPatch(&patch);
    player->rebuildMixerWithCurrentPatch();
    player->setSurfaceIndex(0);

    QWidget window;
    window.resize(400, 300);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    double warmupMs = -1;
    double longestStallMs = 0; // of the GUI thread's event loop, during the load
    if (warm) {
        QElapsedTimer timer;
        timer.start();
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
            if (sinceTick.isValid())
                longestStallMs = std::max(longestStallMs, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.start();
        });
        ticker.start();
        VideoStackWarmup::instance()->request(clip);
        if (!QTest::qWaitFor([] { return VideoStackWarmup::instance()->state() == VideoStackWarmup::State::Warm; },
                             20000)) {
            std::fprintf(stderr, "the video back end did not load\n");
            return 1;
        }
        warmupMs = timer.nsecsElapsed() / 1e6;
    }
    QTest::qWait(500);

    const GoTimes first = go(*player, clip, 1);
    const GoTimes second = go(*player, clip, 2);
    if (first.firstFrameMs < 0 || second.firstFrameMs < 0) {
        std::fprintf(stderr, "a GO showed no frame\n");
        return 1;
    }
    if (warm)
        std::printf("video back end loaded ahead in %.1f ms; the event loop's longest stall meanwhile %.1f ms\n",
                    warmupMs, longestStallMs);
    else
        std::printf("video back end loaded ahead: no\n");
    std::printf("first GO:  play() %7.1f ms, first frame %7.1f ms\n", first.playCallMs, first.firstFrameMs);
    std::printf("second GO: play() %7.1f ms, first frame %7.1f ms\n", second.playCallMs, second.firstFrameMs);
    std::printf("result warm=%d load=%.1f stall=%.1f first_play=%.1f first_frame=%.1f second_play=%.1f "
                "second_frame=%.1f\n",
                warm ? 1 : 0, warmupMs, longestStallMs, first.playCallMs, first.firstFrameMs, second.playCallMs,
                second.firstFrameMs);
    player.reset();
    surfaces.reset();
    engine.reset();
    return 0;
}
