// One 1920x1080 30 fps H.264 clip with a 1 kHz tone (60 s, a keyframe every
// 30 frames) played by a video player on the null output device into a
// 1920x1080 surface renderer shown offscreen, in real time. Prints the
// frames the decoder handed over (and the parts of the clip it skipped),
// the time to turn one into an image, the frames published to the surface
// out of those the clip holds, the frames dropped, the player's fps figure
// at the end, the renderer's repaints and their paint time, and
// the picture-to-sound drift (media player position minus the sound's
// position in the mixer, sampled every 40 ms): the worst after the first
// second and the median. Goals: under 1 % dropped (no inserts); drift under
// 80 ms after the first second.
// The clip's sound is extracted before GO, as when the clip is placed or
// the show opened; its time is printed apart.
// With --load, four threads of the benchmark itself spin beside the player
// for the whole run (a busy machine); the first frame shown and the frames
// of the first second are printed too.
// Leaves out: the flush of the backing store to a real screen. Needs ffmpeg
// to make the clip. Run by hand, one process per run; the last line
// ("result ...") holds the figures of the run.
//
// bench_videoplayer [SECONDS] [--load [+THREADS]]
//   clip length, 1 to 60 (default 60); busy threads, 4 unless given as +N

#include "core/AppIdentity.h"
#include "BenchRuns.h"
#include "BenchVideo.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/engine/AudioLibrary.h"
#include "video/PlayerVideo.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceRenderer.h"
#include "video/VideoAudioExtraction.h"
#include "video/VideoSurfaces.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <QSignalSpy>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 30;
constexpr int kDefaultSeconds = 60;
constexpr int kSampleMs = 40;
constexpr double kDropGoalPercent = 1.0;
constexpr double kDriftGoalMs = 80.0;
constexpr int kLoadThreads = 4;

// Threads that spin until stopped: the load of a busy machine.
class BusyThreads
{
public:
    explicit BusyThreads(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                volatile double x = 1.0;
                while (!m_stop.load(std::memory_order_relaxed))
                    for (int k = 0; k < 10000; ++k)
                        x = x * 1.0000001 + 0.5;
            });
    }
    ~BusyThreads()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }
    int count() const { return int(m_threads.size()); }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// Counts and times its paints.
class TimedRenderer : public VideoSurfaceRenderer
{
public:
    int paints = 0;
    QList<double> paintMs;
    const QElapsedTimer *clock = nullptr;
    QList<QPair<qint64, double>> firstPaints; // (ms after GO, paint ms)

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QElapsedTimer timer;
        timer.start();
        VideoSurfaceRenderer::paintEvent(event);
        paintMs.append(timer.nsecsElapsed() / 1e6);
        ++paints;
        if (clock && clock->isValid() && firstPaints.size() < 8)
            firstPaints.append({clock->elapsed(), paintMs.last()});
    }
};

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
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    int seconds = kDefaultSeconds;
    bool load = false;
    int loadThreads = kLoadThreads;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--load")) {
            load = true;
            // An optional count of busy threads follows, written "+N".
            const QString next = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
            bool counted = false;
            const int count = next.startsWith(QLatin1Char('+')) ? next.mid(1).toInt(&counted) : 0;
            if (counted && count >= 1 && count <= 64) {
                loadThreads = count;
                ++i;
            }
            continue;
        }
        bool ok = false;
        seconds = arg.toInt(&ok);
        if (!ok || seconds < 1 || seconds > kDefaultSeconds) {
            std::fprintf(stderr, "usage: %s [SECONDS] [--load [+THREADS]]   (clip length, 1 to %d)\n", argv[0], kDefaultSeconds);
            return 2;
        }
    }
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
        std::printf("Video player: skipped, ffmpeg is not installed\n");
        return 0;
    }

    const int expectedFrames = seconds * kFps;
    const QString clipPath = dir.filePath(QStringLiteral("clip.mp4"));
    QElapsedTimer making;
    making.start();
    if (!BenchVideo::makeClip(clipPath, kWidth, kHeight, kFps, seconds))
        return 1;
    std::printf("Video player: %d s %dx%d %d fps H.264 clip (%d frames, 1 kHz tone) made in %.1f s; played into a "
                "%dx%d surface renderer shown offscreen, null output device\n",
                seconds, kWidth, kHeight, kFps, expectedFrames, making.elapsed() / 1000.0, kWidth, kHeight);
    std::fflush(stdout);

    // The sound is ready before GO, as for a clip placed or a show opened.
    QElapsedTimer extracting;
    extracting.start();
    {
        QSignalSpy ready(VideoAudioExtraction::notifier(), &VideoAudioExtraction::Notifier::soundReady);
        VideoAudioExtraction::prefetch(clipPath);
        if (VideoAudioExtraction::isExtracting(clipPath) && !ready.wait(120000)) {
            std::fprintf(stderr, "sound extraction did not end\n");
            return 1;
        }
    }
    std::printf("sound extracted before GO in %.2f s (off the GUI thread)\n", extracting.elapsed() / 1000.0);

    auto engine = std::make_unique<BassEngine>();
    engine->setWarningHook([](const QString &, const QString &) {});
    AudioPatch patch;
    patch.engine = engine.get();
    patch.deviceIndex = BenchVideo::lastDevice();
    patch.numOutputs = 2;
    patch.numInputs = 2;
    patch.matrix = AudioPatch::defaultMatrix(2, 2);

    auto surfaces = std::make_unique<VideoSurfaces>();
    surfaces->deleteRenderWindow(0); // the renderer below shows the surface
    auto player = std::make_unique<PlayerVideo>();
    player->applyPatch(&patch);
    player->rebuildMixerWithCurrentPatch();
    player->setSurfaceIndex(0);
    VideoSurface *surface = VideoSurfaces::surfaceAt(0);
    if (!surface) {
        std::fprintf(stderr, "no surface 0\n");
        return 1;
    }

    QElapsedTimer wall; // from GO
    auto renderer = std::make_unique<TimedRenderer>();
    renderer->resize(kWidth, kHeight);
    renderer->setWarpVisible(false); // as a show output
    renderer->setSurface(surface);
    renderer->clock = &wall;
    renderer->show();

    // Published frames: each new image of the player's sources on the surface.
    int published = 0;
    qint64 firstShownMs = -1;
    int publishedFirstSecond = 0; // frames shown in the clip's first second
    qint64 lastKey[2] = {0, 0};
    QObject::connect(surface, &VideoSurface::frameChanged, surface, [&] {
        const QHash<QString, VideoSurfaceSource> sources = surface->sources();
        for (int c = 0; c < 2; ++c) {
            const QImage image = sources.value(VideoSurface::normalizedSourceName(player->sourceName(c))).image;
            if (!image.isNull() && image.cacheKey() != lastKey[c]) {
                lastKey[c] = image.cacheKey();
                ++published;
                if (firstShownMs < 0)
                    firstShownMs = wall.elapsed();
                if (const VideoChannel *ch = player->channel(c); ch && ch->lastPositionMs >= 0 && ch->lastPositionMs < 1000)
                    ++publishedFirstSecond;
            }
        }
    });
    // Frames the decoder handed to the player, by their place in the clip.
    // Every 30th is turned into an image here first, timed; the frame keeps
    // that image, so the player's own conversion of it costs nothing more.
    int decoded = 0;
    QList<int> decodedIndices;
    QList<QPair<qint64, int>> firstArrivals; // (ms after GO, frame index)
    QList<double> convertMs;
    QString frameFormat = QStringLiteral("none");
    for (int c = 0; c < 2; ++c)
        if (const VideoChannel *ch = player->channel(c); ch && ch->sink)
            QObject::connect(ch->sink, &QVideoSink::videoFrameChanged, surface, [&](const QVideoFrame &frame) {
                if (!frame.isValid())
                    return;
                if (decoded++ % 30 == 15) {
                    QElapsedTimer timer;
                    timer.start();
                    const QImage image = VideoSurface::frameToImage(frame);
                    convertMs.append(timer.nsecsElapsed() / 1e6);
                    frameFormat = QVideoFrameFormat::pixelFormatToString(frame.pixelFormat());
                }
                if (frame.startTime() >= 0)
                    decodedIndices.append(int(std::lround(frame.startTime() * kFps / 1e6)));
                if (firstArrivals.size() < 12 && wall.isValid())
                    firstArrivals.append(qMakePair(wall.elapsed(), decodedIndices.isEmpty() ? -1 : int(decodedIndices.last())));
            });
    double lastFps = 0;
    QList<double> fpsReadings;
    QObject::connect(player.get(), &PlayerVideo::fpsChanged, player.get(), [&](double fps) {
        if (fps > 0) {
            lastFps = fps;
            fpsReadings.append(fps);
        }
    });
    constexpr int kRow = 1;
    bool ended = false;
    QObject::connect(player.get(), &Player::isPlayed, player.get(), [&](int row, int, bool on) {
        if (row == kRow && !on)
            ended = true;
    });

    std::unique_ptr<BusyThreads> busy;
    if (load) {
        busy = std::make_unique<BusyThreads>(loadThreads);
        QThread::msleep(300); // the load is on before GO
    }
    std::printf("load                   %d busy threads of the benchmark (%d cores)\n", busy ? busy->count() : 0,
                QThread::idealThreadCount());

    wall.start();
    if (!player->play({{QStringLiteral("filepath"), clipPath}, {QStringLiteral("row"), kRow}})) {
        std::fprintf(stderr, "play failed\n");
        return 1;
    }
    const double playCallMs = wall.nsecsElapsed() / 1e6;
    const int channel = player->newChannel();

    // Drift samples: picture minus sound, in ms, with the sound's position.
    QList<double> drifts, signedDrifts;
    double worst = 0, worstAt = 0;
    int samples = 0, overGoal = 0;
    QEventLoop loop;
    QTimer endGrace;
    endGrace.setSingleShot(true);
    endGrace.setInterval(500); // the last frames still on their way
    QObject::connect(&endGrace, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    sampler.setInterval(kSampleMs);
    const qint64 timeoutMs = (seconds + 20) * 1000LL;
    QObject::connect(&sampler, &QTimer::timeout, &loop, [&] {
        if (ended || wall.elapsed() > timeoutMs) {
            sampler.stop();
            endGrace.start();
            return;
        }
        const VideoChannel *ch = player->channel(channel);
        const HSTREAM source = player->sourceHandle(channel);
        if (!ch || !ch->player || !source || !player->isChannelActive(channel)
            || ch->player->playbackState() != QMediaPlayer::PlayingState)
            return;
        const QWORD bytes = BASS_Mixer_ChannelGetPosition(source, BASS_POS_BYTE);
        if (bytes == QWORD(-1))
            return;
        const double soundSeconds = BASS_ChannelBytes2Seconds(source, bytes);
        if (soundSeconds < 1.0)
            return;
        const double drift = double(ch->player->position()) - soundSeconds * 1000.0;
        ++samples;
        drifts.append(std::abs(drift));
        signedDrifts.append(drift);
        if (std::abs(drift) > kDriftGoalMs)
            ++overGoal;
        if (std::abs(drift) > std::abs(worst)) {
            worst = drift;
            worstAt = soundSeconds;
        }
    });
    sampler.start();
    loop.exec();
    const double wallSeconds = wall.elapsed() / 1000.0;
    const bool timedOut = !ended;
    const double endFps = player->fps();

    busy.reset();
    player.reset();


    const int dropped = std::max(0, expectedFrames - published);
    const double droppedPercent = 100.0 * dropped / expectedFrames;
    const double median = BenchRuns::median(drifts);
    std::printf("play() call            %8.1f ms\n", playCallMs);
    std::printf("first frame shown      %8lld ms after GO; %d frames shown of the clip's first second (%d)\n",
                qlonglong(firstShownMs), publishedFirstSecond, kFps);
    if (qEnvironmentVariableIsSet("BENCH_START_TRACE")) {
        QStringList arrivals, paints;
        for (const auto &[ms, index] : std::as_const(firstArrivals))
            arrivals.append(QStringLiteral("%1@%2").arg(index).arg(ms));
        for (const auto &[ms, took] : std::as_const(renderer->firstPaints))
            paints.append(QStringLiteral("%1ms@%2").arg(took, 0, 'f', 1).arg(ms));
        std::printf("start: frames (index@ms) %s\nstart: paints (took@ms) %s\n", qPrintable(arrivals.join(' ')),
                    qPrintable(paints.join(' ')));
    }
    std::printf("played for             %8.1f s%s\n", wallSeconds, timedOut ? "  (TIMED OUT before the end)" : "");
    std::printf("frames decoded         %8d (handed to the player by its video sink)\n", decoded);
    std::printf("frame to image         %8.3f ms median of %lld (%s frame)\n", BenchRuns::median(convertMs),
                qlonglong(convertMs.size()), qPrintable(frameFormat));
    if (!decodedIndices.isEmpty()) {
        // The parts of the clip the decoder never handed over, and repeats.
        QList<int> sorted = decodedIndices;
        std::sort(sorted.begin(), sorted.end());
        const qsizetype repeats = sorted.size() - (std::unique(sorted.begin(), sorted.end()) - sorted.begin());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        QStringList gaps;
        int missing = 0, next = 0;
        sorted.append(expectedFrames);
        for (int index : std::as_const(sorted)) {
            if (index > next) {
                missing += std::min(index, expectedFrames) - next;
                gaps.append(index - 1 > next ? QStringLiteral("%1-%2").arg(next).arg(index - 1) : QString::number(next));
            }
            next = std::max(next, index + 1);
        }
        std::printf("  never decoded        %8d frames in %lld gaps%s%s; %lld repeated\n", missing,
                    qlonglong(gaps.size()), gaps.isEmpty() ? "" : ": ", qPrintable(gaps.mid(0, 12).join(QLatin1Char(' '))),
                    qlonglong(repeats));
    }
    std::printf("frames published       %8d of %d\n", published, expectedFrames);
    std::printf("frames dropped         %8d (%.2f %%)   (goal < %.0f %%, no inserts: %s)\n", dropped, droppedPercent,
                kDropGoalPercent, droppedPercent < kDropGoalPercent && !timedOut ? "met" : "MISSED");
    std::printf("player fps at end      %8.2f (last reading while playing; median of %lld readings %.2f; after "
                "the end %.2f)\n",
                lastFps, qlonglong(fpsReadings.size()), BenchRuns::median(fpsReadings), endFps);
    std::printf("renderer repaints      %8d (paint median %.3f ms, max %.3f)\n", renderer->paints,
                BenchRuns::median(renderer->paintMs),
                renderer->paintMs.isEmpty() ? 0.0 : *std::max_element(renderer->paintMs.begin(), renderer->paintMs.end()));
    if (samples == 0) {
        std::printf("drift                  no samples after the first second   (goal < %.0f ms: MISSED)\n", kDriftGoalMs);
    } else {
        std::printf("drift after 1 s        worst %+7.1f ms (at %.2f s of sound), median |drift| %.1f ms (signed %+.1f), %d of %d "
                    "samples over %.0f ms   (goal < %.0f ms: %s)\n",
                    worst, worstAt, median, BenchRuns::median(signedDrifts), overGoal, samples, kDriftGoalMs, kDriftGoalMs,
                    std::abs(worst) < kDriftGoalMs ? "met" : "MISSED");
    }
    std::printf("result load=%d dropped_pct=%.2f worst_drift_ms=%.1f first_frame_ms=%lld first_second_frames=%d\n",
                load ? loadThreads : 0, droppedPercent, std::abs(worst), qlonglong(firstShownMs),
                publishedFirstSecond);
    return 0;
}
