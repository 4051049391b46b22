// One 1920x1080 picture on a 1920x1080 surface renderer: the identity path,
// a four-point warp (Coons patch, overlay off and on) and a five-point
// surface (mean value mesh). Prints the median, min and max milliseconds
// per painted frame, and per mesh rebuild (the mesh alone, as a resize or
// a point edit triggers it). Goals: identity under 5 ms; one warped source
// under 16 ms with the overlay off.
// Leaves out: the video decode, the surface update and the flush of the
// backing store to the screen (frames are painted into an image). Run by hand.
// The "convert" case times the conversion of one 1920x1080 YUV frame (I420
// and NV12, BT.709) to the image the surfaces draw, beside the library's
// own QVideoFrame::toImage. Goal: under 8 ms.

#include "BenchRuns.h"
#include "video/SurfaceWarpGeometry.h"
#include "video/VideoFrameConverter.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceRenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QVideoFrame>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 60;
constexpr int kRebuilds = 40;

QImage makePicture()
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            line[x] = qRgb(x * 255 / kWidth, y * 255 / kHeight, (x ^ y) & 0xff);
    }
    return picture;
}

struct Case
{
    const char *name;
    QList<QPointF> source;
    QList<QPointF> target;
    bool overlay;
    bool identity; // drawn with one scaled draw, no mesh
    double goalMs; // 0: no goal
};

void run(const Case &c, const QImage &picture)
{
    VideoSurface surface(0);
    surface.setMapping(c.source, c.target);
    surface.setImage(picture);
    VideoSurfaceRenderer renderer;
    renderer.resize(kWidth, kHeight);
    renderer.setSurface(&surface);
    renderer.setWarpVisible(c.overlay);

    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    QList<double> frames;
    for (int i = 0; i < kFrames + 5; ++i) {
        surface.setImage(picture); // a new frame of the same size, as the player pushes it
        timer.start();
        renderer.render(&frame);
        if (i >= 5)
            frames.append(timer.nsecsElapsed() / 1e6);
    }

    const double median = BenchRuns::median(frames);
    std::printf("%-26s frame median %7.3f ms  min %7.3f  max %7.3f", c.name, median,
                *std::min_element(frames.begin(), frames.end()), *std::max_element(frames.begin(), frames.end()));
    if (!c.identity) {
        const QList<MappingHandle> handles = normalizedHandles(c.target, surface.mappingHandles());
        QList<double> rebuilds;
        qsizetype triangles = 0;
        for (int i = 0; i < kRebuilds; ++i) {
            timer.start();
            const QList<WarpTriangle> mesh = buildWarpMesh(c.source, c.target, handles, picture.size(),
                                                           VideoTransform(), VideoTransform(),
                                                           QRectF(0, 0, kWidth, kHeight), c.overlay);
            rebuilds.append(timer.nsecsElapsed() / 1e6);
            triangles = mesh.size();
        }
        std::printf("   %3lld triangles, mesh rebuild %6.3f ms", qlonglong(triangles), BenchRuns::median(rebuilds));
    } else {
        std::printf("   (one scaled draw, no mesh)");
    }
    if (c.goalMs > 0)
        std::printf("   (goal < %.0f ms: %s)", c.goalMs, median < c.goalMs ? "met" : "MISSED");
    std::printf("\n");
}

// A 1920x1080 frame with a gradient in every plane.
QVideoFrame makeFrame(QVideoFrameFormat::PixelFormat pixelFormat)
{
    QVideoFrameFormat format(QSize(kWidth, kHeight), pixelFormat);
    format.setColorSpace(QVideoFrameFormat::ColorSpace_BT709);
    format.setColorRange(QVideoFrameFormat::ColorRange_Video);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        const int rows = plane == 0 ? kHeight : kHeight / 2;
        for (int y = 0; y < rows; ++y) {
            uchar *line = frame.bits(plane) + qsizetype(y) * frame.bytesPerLine(plane);
            for (int x = 0; x < frame.bytesPerLine(plane); ++x)
                line[x] = uchar(16 + (x + y + plane * 40) % 220);
        }
    }
    frame.unmap();
    return frame;
}

void runConvert()
{
    for (const auto pixelFormat : {QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::Format_NV12}) {
        const QVideoFrame frame = makeFrame(pixelFormat);
        const char *name = pixelFormat == QVideoFrameFormat::Format_NV12 ? "NV12" : "I420";
        QElapsedTimer timer;
        QList<double> ours, oneThread, library;
        for (int i = 0; i < kFrames + 5; ++i) {
            timer.start();
            if (i >= 5 && VideoFrameConverter::convert(frame, 1).isNull())
                return;
            if (i >= 5)
                oneThread.append(timer.nsecsElapsed() / 1e6);
            timer.start();
            const QImage image = VideoFrameConverter::convert(frame);
            const double ms = timer.nsecsElapsed() / 1e6;
            if (image.isNull()) {
                std::printf("convert %s: no image\n", name);
                return;
            }
            if (i >= 5)
                ours.append(ms);
        }
        // toImage keeps its image in the frame: each run takes a new frame.
        for (int i = 0; i < 20; ++i) {
            const QVideoFrame fresh = makeFrame(pixelFormat);
            timer.start();
            const QImage image = fresh.toImage();
            library.append(timer.nsecsElapsed() / 1e6);
        }
        const double median = BenchRuns::median(ours);
        const double theirs = BenchRuns::median(library);
        std::printf("convert %s %dx%d         median %7.3f ms  min %7.3f  max %7.3f   one thread median %7.3f ms"
                    "   toImage median %7.3f ms (ratio %.2f)   (goal < 8 ms: %s)\n",
                    name, kWidth, kHeight, median, *std::min_element(ours.begin(), ours.end()),
                    *std::max_element(ours.begin(), ours.end()), BenchRuns::median(oneThread), theirs,
                    median / theirs, median < 8 ? "met" : "MISSED");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    const QImage picture = makePicture();
    const QList<QPointF> unit{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const QList<QPointF> pinned{{0.05, 0.02}, {0.97, 0.08}, {0.92, 0.97}, {0.03, 0.9}};
    const QList<QPointF> five{{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}};
    const QList<QPointF> fiveTarget{{0.02, 0.03}, {0.5, 0.1}, {0.98, 0.02}, {0.95, 0.97}, {0.04, 0.95}};

    std::printf("Surface renderer: one %dx%d picture on a %dx%d renderer, painted into an image, "
                "%d frames per case (median of the frames; mesh rebuild median of %d)\n",
                kWidth, kHeight, kWidth, kHeight, kFrames, kRebuilds);
    const Case cases[] = {
        {"identity", unit, unit, false, true, 5},
        {"four points, overlay off", unit, pinned, false, false, 16},
        {"four points, overlay on", unit, pinned, true, false, 0},
        {"five points, overlay off", five, fiveTarget, false, false, 16},
        {"five points, overlay on", five, fiveTarget, true, false, 0},
    };
    // Arguments pick cases by a part of their name; none runs them all.
    const QStringList wanted = app.arguments().mid(1);
    if (wanted.isEmpty() || wanted.contains(QStringLiteral("convert")))
        runConvert();
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        if (wanted.isEmpty()
            || std::any_of(wanted.begin(), wanted.end(), [&](const QString &w) { return name.contains(w); }))
            run(c, picture);
    }
    return 0;
}
