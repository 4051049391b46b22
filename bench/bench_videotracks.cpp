// Video tracks (mixer strips, shown offscreen) playing one 1920x1080 30 fps
// H.264 clip with a 1 kHz tone (a keyframe every 30 frames) on the null
// output device, in real time, into render windows of 1920x1080 shown
// offscreen, in two set-ups:
//   two tracks on one surface in one window (goal: each drops under 1 %);
//   eight tracks, two per surface, four surfaces, two windows of two.
// Per track: frames decoded (handed over by its video sink), frames
// published (each new image of the track's sources on its first surface),
// frames dropped (clip frames minus published) and the median of the
// player's fps readings. For the GUI thread: the time spent in event
// handlers (outermost QApplication::notify), in all and per published frame
// of all tracks, with its share of the wall time; the part spent in events
// to the players (frame to image, inserts, pushing to the surfaces); the
// renderers' paints (count, median, total); and the thread's CPU time per
// published frame.
// Then, with the eight tracks still there and stopped: create a surface and
// delete it again, 20 times (two unmeasured before); each makes the panel
// and every strip rebuild its surface list. Median and max, for the call
// plus deferred deletes and one round of events, and for the call alone.
// Leaves out: the flush of backing stores to a real screen; the main window
// (no cue table, no docks). Needs ffmpeg to make the clip. Run by hand.
//
// bench_videotracks [SECONDS]   clip length, 1 to 60 (default 60)

#include "core/AppIdentity.h"
#include "BenchRuns.h"
#include "BenchVideo.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/engine/AudioLibrary.h"
#include "video/PlayerVideo.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceRenderer.h"
#include "video/VideoSurfaceWindow.h"
#include "video/VideoSurfaces.h"
#include "video/VideoTrack.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 30;
constexpr int kDefaultSeconds = 60;
constexpr int kPanelRuns = 20;
constexpr int kPanelWarmUp = 2;
constexpr double kDropGoalPercent = 1.0;

// Times the GUI thread's event handlers: all of them at the outermost
// level, the events to chosen receivers (players) and paints of renderers.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool measuring = false;
    qint64 busyNs = 0;
    QHash<QObject *, qint64> receiverNs;        // players: their events
    QHash<QObject *, QList<double>> paintMs;    // renderers: their paints

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!measuring)
            return QApplication::notify(receiver, event);
        const QEvent::Type type = event->type();
        QElapsedTimer timer;
        timer.start();
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 ns = timer.nsecsElapsed();
        if (m_depth == 0)
            busyNs += ns;
        if (auto it = receiverNs.find(receiver); it != receiverNs.end())
            *it += ns;
        if (type == QEvent::Paint)
            if (auto it = paintMs.find(receiver); it != paintMs.end())
                it->append(ns / 1e6);
        return result;
    }

private:
    int m_depth = 0;
};

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void settleFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}


struct Setup
{
    const char *name;
    int tracks;
    int surfaces;
    QList<QList<int>> windows;            // surfaces shown by each window
    QList<int> trackSurface;              // the surface of each track
};

struct TrackFigures
{
    int decoded = 0;
    int published = 0;
    qint64 lastKey[2] = {0, 0};
    QList<double> fps;
    bool ended = false;
};

struct Context
{
    TimedApplication *app = nullptr;
    AudioPatch *patch = nullptr;
    QString clipPath;
    int seconds = kDefaultSeconds;
};

double maxOf(const QList<double> &values)
{
    return values.isEmpty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

double sumOf(const QList<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum;
}

// Creates a surface then deletes it again; prints both timings.
void timePanelOperations(VideoSurfaces &registry)
{
    QList<double> createTotal, createCall, deleteTotal, deleteCall;
    QElapsedTimer timer;
    for (int i = 0; i < kPanelRuns + kPanelWarmUp; ++i) {
        settle();
        timer.start();
        registry.createSurface();
        const qint64 created = timer.nsecsElapsed();
        settle();
        const qint64 createdAll = timer.nsecsElapsed();
        const int last = VideoSurfaces::surfaceCount() - 1;
        settle();
        timer.start();
        registry.deleteSurface(last);
        const qint64 deleted = timer.nsecsElapsed();
        settle();
        const qint64 deletedAll = timer.nsecsElapsed();
        if (i >= kPanelWarmUp) {
            createCall.append(created / 1e6);
            createTotal.append(createdAll / 1e6);
            deleteCall.append(deleted / 1e6);
            deleteTotal.append(deletedAll / 1e6);
        }
    }
    std::printf("panel, 8 strips        create surface median %7.3f ms, max %7.3f (call alone %7.3f); delete it "
                "median %7.3f ms, max %7.3f (call alone %7.3f); %d runs, %d surfaces before each\n",
                BenchRuns::median(createTotal), maxOf(createTotal), BenchRuns::median(createCall),
                BenchRuns::median(deleteTotal), maxOf(deleteTotal), BenchRuns::median(deleteCall), kPanelRuns,
                VideoSurfaces::surfaceCount());
}

// Plays the clip on every track of the set-up; returns false on a failure.
bool runSetup(const Context &context, const Setup &setup, bool panelOperations, bool *goalMet)
{
    TimedApplication &app = *context.app;
    const int expectedFrames = context.seconds * kFps;

    auto registry = std::make_unique<VideoSurfaces>();
    registry->resize(420, 900);
    registry->show(); // the panel, as in its dock
    VideoSurfaces::ensureSurface(setup.surfaces - 1);

    // The windows, given their surfaces as the registry does, full size.
    QList<VideoSurfaceWindow *> windows;
    for (int w = 0; w < setup.windows.size(); ++w) {
        VideoSurfaceWindow *window = registry->ensureRenderWindowAt(w);
        if (!window || !window->renderer()) {
            std::fprintf(stderr, "no render window %d\n", w);
            return false;
        }
        QStringList names;
        QList<VideoSurface *> surfaces;
        for (int index : setup.windows.at(w)) {
            names.append(registry->surfaceDisplayName(index));
            surfaces.append(registry->ensureSurfaceAt(index));
        }
        window->setSurfaceIndices(setup.windows.at(w));
        window->setSurfaceNames(names);
        window->setSurfaces(surfaces);
        window->setActiveSurface(surfaces.value(0));
        window->setWarpVisible(false); // as a show output
        window->resize(kWidth, kHeight);
        window->show();
        windows.append(window);
    }
    while (registry->renderWindowCount() > setup.windows.size())
        registry->deleteRenderWindow(registry->renderWindowCount() - 1);
    registry->rebuildSurfaceList();
    registry->rebuildRenderWindowList();

    // The strips side by side, as in the mixer.
    auto mixer = std::make_unique<QWidget>();
    auto *row = new QHBoxLayout(mixer.get());
    QList<VideoTrack *> tracks;
    for (int t = 0; t < setup.tracks; ++t) {
        auto *track = new VideoTrack();
        track->setIndex(t);
        track->setDefaultName();
        const int surface = setup.trackSurface.at(t);
        const QList<QPointer<QCheckBox>> boxes = track->surfaceCheckBoxes();
        if (surface >= boxes.size() || !boxes.at(surface)) {
            std::fprintf(stderr, "track %d has no surface box %d\n", t, surface);
            return false;
        }
        boxes.at(surface)->setChecked(true);
        for (int s = 0; s < boxes.size(); ++s)
            if (s != surface && boxes.at(s))
                boxes.at(s)->setChecked(false);
        if (track->surfaceIndices() != QList<int>{surface}) {
            std::fprintf(stderr, "track %d is not on surface %d alone\n", t, surface);
            return false;
        }
        PlayerVideo *player = track->videoPlayer();
        player->applyPatch(context.patch);
        player->rebuildMixerWithCurrentPatch();
        row->addWidget(track);
        tracks.append(track);
    }
    mixer->show();
    settleFor(300);

    QList<TrackFigures> figures(setup.tracks);
    for (int t = 0; t < setup.tracks; ++t) {
        PlayerVideo *player = tracks.at(t)->videoPlayer();
        VideoSurface *surface = VideoSurfaces::surfaceAt(setup.trackSurface.at(t));
        const QString names[2] = {VideoSurface::normalizedSourceName(player->sourceName(0)),
                                  VideoSurface::normalizedSourceName(player->sourceName(1))};
        TrackFigures *f = &figures[t];
        QObject::connect(surface, &VideoSurface::frameChanged, surface, [surface, names, f] {
            const QHash<QString, VideoSurfaceSource> sources = surface->sources();
            for (int c = 0; c < 2; ++c) {
                const QImage image = sources.value(names[c]).image;
                if (!image.isNull() && image.cacheKey() != f->lastKey[c]) {
                    f->lastKey[c] = image.cacheKey();
                    ++f->published;
                }
            }
        });
        for (int c = 0; c < 2; ++c)
            if (const VideoChannel *ch = player->channel(c); ch && ch->sink)
                QObject::connect(ch->sink, &QVideoSink::videoFrameChanged, player, [f](const QVideoFrame &frame) {
                    if (frame.isValid())
                        ++f->decoded;
                });
        QObject::connect(player, &PlayerVideo::fpsChanged, player, [f](double fps) {
            if (fps > 0)
                f->fps.append(fps);
        });
        QObject::connect(player, &Player::isPlayed, player, [f](int, int, bool on) {
            if (!on)
                f->ended = true;
        });
    }

    app.busyNs = 0;
    app.receiverNs.clear();
    app.paintMs.clear();
    for (VideoTrack *track : std::as_const(tracks))
        app.receiverNs.insert(track->videoPlayer(), 0);
    for (VideoSurfaceWindow *window : std::as_const(windows))
        app.paintMs.insert(window->renderer(), {});

    QElapsedTimer wall;
    wall.start();
    const double cpuStart = threadCpuSeconds();
    app.measuring = true;
    QList<double> playCallMs;
    for (int t = 0; t < setup.tracks; ++t) {
        QElapsedTimer call;
        call.start();
        if (!tracks.at(t)->play({{QStringLiteral("filepath"), context.clipPath}, {QStringLiteral("row"), 0}}, 0)) {
            app.measuring = false;
            std::fprintf(stderr, "play failed on track %d\n", t);
            return false;
        }
        playCallMs.append(call.nsecsElapsed() / 1e6);
    }

    QEventLoop loop;
    QTimer endGrace;
    endGrace.setSingleShot(true);
    endGrace.setInterval(500); // the last frames still on their way
    QObject::connect(&endGrace, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer watch;
    watch.setInterval(50);
    const qint64 timeoutMs = (context.seconds + 20) * 1000LL;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        const bool allEnded = std::all_of(figures.begin(), figures.end(), [](const TrackFigures &f) { return f.ended; });
        if (allEnded || wall.elapsed() > timeoutMs) {
            watch.stop();
            endGrace.start();
        }
    });
    watch.start();
    loop.exec();
    app.measuring = false;
    const double wallSeconds = wall.elapsed() / 1000.0;
    const double cpuSeconds = threadCpuSeconds() - cpuStart;

    // Figures.
    int allPublished = 0;
    bool allMet = true;
    for (const TrackFigures &f : std::as_const(figures))
        allPublished += f.published;
    std::printf("\n%s: %d tracks, %d surfaces, %d windows of %dx%d (renderer %dx%d)\n", setup.name, setup.tracks,
                setup.surfaces, int(windows.size()), windows.value(0)->width(), windows.value(0)->height(),
                windows.value(0)->renderer()->width(), windows.value(0)->renderer()->height());
    std::printf("play() calls           median %.1f ms, max %.1f; played for %.1f s\n", BenchRuns::median(playCallMs),
                maxOf(playCallMs), wallSeconds);
    qint64 playerNs = 0;
    for (int t = 0; t < setup.tracks; ++t) {
        const TrackFigures &f = figures.at(t);
        const int dropped = std::max(0, expectedFrames - f.published);
        const double percent = 100.0 * dropped / expectedFrames;
        const bool met = percent < kDropGoalPercent && f.ended;
        allMet = allMet && met;
        const qint64 ns = app.receiverNs.value(tracks.at(t)->videoPlayer());
        playerNs += ns;
        std::printf("  track %d (surface %d)  decoded %5d, published %5d of %d, dropped %5d (%6.2f %%)%s, fps median "
                    "%5.2f, player events %.2f ms per published frame\n",
                    t, setup.trackSurface.at(t), f.decoded, f.published, expectedFrames, dropped, percent,
                    f.ended ? "" : " NOT ENDED", BenchRuns::median(f.fps),
                    f.published ? ns / 1e6 / f.published : 0.0);
    }
    if (goalMet) {
        *goalMet = allMet;
        std::printf("frames dropped         every track under %.0f %%: %s\n", kDropGoalPercent, allMet ? "met" : "MISSED");
    }
    const double busyMs = app.busyNs / 1e6;
    std::printf("GUI thread handlers    %.0f ms in all = %.1f %% of the wall time; %.3f ms per published frame (%d "
                "frames of all tracks)\n",
                busyMs, 100.0 * busyMs / (wallSeconds * 1000.0), allPublished ? busyMs / allPublished : 0.0,
                allPublished);
    std::printf("  events to players    %.0f ms, %.3f ms per published frame (frame to image, inserts, pushes)\n",
                playerNs / 1e6, allPublished ? playerNs / 1e6 / allPublished : 0.0);
    for (int w = 0; w < windows.size(); ++w) {
        const QList<double> paints = app.paintMs.value(windows.at(w)->renderer());
        std::printf("  window %d paints      %5lld, median %.3f ms, max %.3f, total %.0f ms (surfaces",
                    w, qlonglong(paints.size()), BenchRuns::median(paints), maxOf(paints), sumOf(paints));
        for (int index : setup.windows.at(w))
            std::printf(" %d", index);
        std::printf(")\n");
    }
    std::printf("GUI thread CPU         %.1f s, %.3f ms per published frame\n", cpuSeconds,
                allPublished ? cpuSeconds * 1000.0 / allPublished : 0.0);
    std::fflush(stdout);

    for (VideoTrack *track : std::as_const(tracks))
        track->videoPlayer()->stopBothChannelsImmediately();
    settleFor(300);
    if (panelOperations)
        timePanelOperations(*registry);

    mixer.reset(); // the strips with it
    settleFor(200);
    registry.reset();
    settleFor(200);
    return true;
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
    // The extracted sound of the clip goes into the temporary folder too.
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toLocal8Bit());
    TimedApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    Context context;
    context.app = &app;
    if (argc > 1) {
        bool ok = false;
        context.seconds = QString::fromLocal8Bit(argv[1]).toInt(&ok);
        if (!ok || context.seconds < 1 || context.seconds > kDefaultSeconds) {
            std::fprintf(stderr, "usage: %s [SECONDS]   (clip length, 1 to %d)\n", argv[0], kDefaultSeconds);
            return 2;
        }
    }
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
        std::printf("Video tracks: skipped, ffmpeg is not installed\n");
        return 0;
    }

    context.clipPath = dir.filePath(QStringLiteral("clip.mp4"));
    QElapsedTimer making;
    making.start();
    if (!BenchVideo::makeClip(context.clipPath, kWidth, kHeight, kFps, context.seconds))
        return 1;
    const double makeSeconds = making.elapsed() / 1000.0;
    // The clip's sound once, before any play: every track then finds it.
    making.start();
    const QString sound = PlayerVideo::extractAudioFromVideo(context.clipPath);
    std::printf("Video tracks: %d s %dx%d %d fps H.264 clip (%d frames, 1 kHz tone) made in %.1f s, its sound "
                "extracted in %.1f s%s; every track plays it, null output device, strips and windows shown "
                "offscreen\n",
                context.seconds, kWidth, kHeight, kFps, context.seconds * kFps, makeSeconds, making.elapsed() / 1000.0,
                sound.isEmpty() ? " (NO SOUND FILE)" : "");
    std::fflush(stdout);

    auto engine = std::make_unique<BassEngine>();
    engine->setWarningHook([](const QString &, const QString &) {});
    AudioPatch patch;
    patch.engine = engine.get();
    patch.deviceIndex = BenchVideo::lastDevice();
    patch.numOutputs = 2;
    patch.numInputs = 2;
    patch.matrix = AudioPatch::defaultMatrix(2, 2);
    context.patch = &patch;

    const Setup two{"Two tracks on one surface", 2, 1, {{0}}, {0, 0}};
    const Setup eight{"Eight tracks on four surfaces", 8, 4, {{0, 1}, {2, 3}}, {0, 0, 1, 1, 2, 2, 3, 3}};
    bool goalMet = false;
    if (!runSetup(context, two, false, &goalMet))
        return 1;
    if (!runSetup(context, eight, true, nullptr))
        return 1;
    return 0;
}
