// Each video insert, and the chain of all ten, on one 1920x1080 ARGB32
// frame, on one core: the inserts use no threads, and Qt's thread pool is
// held to one thread. Prints the median, min and max milliseconds per
// frame. Goals: each insert under 8 ms; the chain of ten under 33 ms.
// Leaves out: the decode, the conversion of the decoder's frame format (the
// frame is already ARGB32) and the rack's own bookkeeping. Run by hand.

#include "core/AppIdentity.h"
#include "BenchRuns.h"
#include "video/VideoInsert.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStringList>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 40;
constexpr int kWarmUp = 3;

// Gradients with a fine pattern, so that neighbours and hues vary.
QImage makeFrame()
{
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(frame.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            line[x] = qRgba(x * 255 / kWidth, y * 255 / kHeight, (x * 7 ^ y * 3) & 0xff, 255 - ((x + y) & 0x3f));
    }
    return frame;
}

struct Figures
{
    double median;
    double min;
    double max;
};

Figures time(const std::function<QImage()> &step)
{
    QElapsedTimer timer;
    QList<double> runs;
    qint64 sink = 0;
    for (int i = 0; i < kFrames + kWarmUp; ++i) {
        timer.start();
        const QImage out = step();
        const double ms = timer.nsecsElapsed() / 1e6;
        sink += out.pixel(kWidth / 2, kHeight / 2);
        if (i >= kWarmUp)
            runs.append(ms);
    }
    if (sink == 42)
        std::printf(" ");
    return {BenchRuns::median(runs), *std::min_element(runs.begin(), runs.end()),
            *std::max_element(runs.begin(), runs.end())};
}

void print(const char *name, const Figures &f, double goalMs)
{
    std::printf("%-24s median %7.3f ms  min %7.3f  max %7.3f   (goal < %.0f ms: %s)\n", name, f.median, f.min, f.max,
                goalMs, f.median < goalMs ? "met" : "MISSED");
}

std::vector<std::unique_ptr<VideoInsert>> makeInserts()
{
    std::vector<std::unique_ptr<VideoInsert>> inserts;
    auto add = [&](VideoInsert *insert, const char *name, double value) {
        if (name)
            insert->setParameter(QString::fromLatin1(name), value);
        inserts.emplace_back(insert);
    };
    // Parameters away from the identity, so that no kind is trivially idle.
    add(new VideoColorCorrectionInsert, "redGain", 1.2);
    add(new VideoBrightnessContrastInsert, "contrast", 1.3);
    add(new VideoSaturationInsert, "saturation", 1.4);
    add(new VideoGammaInsert, "gamma", 2.2);
    add(new VideoHueInsert, "hueShift", 40.0);
    add(new VideoGrayscaleInsert, nullptr, 0);
    add(new VideoInvertInsert, nullptr, 0);
    add(new VideoOpacityInsert, "opacity", 0.6);
    add(new VideoBlurInsert, "amount", 0.5);
    add(new VideoSharpenInsert, "amount", 0.5);
    return inserts;
}

} // namespace

int main(int argc, char *argv[])
{
    keepFrameSizedMemory(); // as the program does
    QCoreApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(1);

    const QImage frame = makeFrame();
    const auto inserts = makeInserts();
    std::printf("Video inserts: one %dx%d ARGB32 frame, one core, %d frames per case "
                "(median, min, max of the frames)\n",
                kWidth, kHeight, kFrames);

    // Arguments pick cases by a part of their name; none runs them all.
    const QStringList wanted = app.arguments().mid(1);
    const auto picked = [&](const QString &name) {
        return wanted.isEmpty()
            || std::any_of(wanted.begin(), wanted.end(), [&](const QString &w) { return name.contains(w); });
    };

    const Figures copy = time([&] { return frame.copy(); });
    std::printf("%-24s median %7.3f ms  (the deep copy every insert starts from)\n", "frame copy", copy.median);
    for (const auto &insert : inserts) {
        const QByteArray name = VideoInsert::typeName(insert->type()).toLatin1();
        if (!picked(QString::fromLatin1(name)))
            continue;
        print(name.constData(), time([&] { return insert->process(frame); }), 8);
    }
    if (picked(QStringLiteral("chain")))
        print("chain of ten", time([&] {
              QImage current = frame;
              for (const auto &insert : inserts)
                  current = insert->process(current);
              return current;
          }),
          33);
    return 0;
}
