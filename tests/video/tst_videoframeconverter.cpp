/*
 * Checks that video frames turn into pictures with the right colours, using eight colour bars
 * whose exact RGB values are known. The bars come either from barsFrame(), which encodes them into
 * mapped frames by hand, or from mp4 files made by ffmpeg and decoded by firstFrame(). The frames
 * then go through VideoSurface and VideoSurfaceRenderer, and barMismatch() reads the bars back
 * from the resulting image. One further test checks the choice of matrix and range without any
 * pixels, and the last one runs the file test again in a child process under another media
 * backend.
 */
#include "OrvTest.h"

#include "video/VideoFrameConverter.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceRenderer.h"

#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QMediaPlayer>
#include <QProcess>
#include <QStandardPaths>
#include <QVideoFrame>
#include <QVideoSink>

#include <array>
#include <cmath>

namespace {

// Full-intensity colour bars, left to right.
const std::array<QRgb, 8> kBars{qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(0, 255, 0),
                                qRgb(255, 0, 255),   qRgb(255, 0, 0),   qRgb(0, 0, 255),   qRgb(0, 0, 0)};
constexpr int kTolerance = 3;

// The largest of the three channel differences, so an error in one channel is not averaged away by
// the other two. Alpha is ignored. (255,255,0) against (250,254,0) gives 5.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

QString rgbText(QRgb c)
{
    return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// Every bar's centre within the tolerance; the first miss in words.
QString barMismatch(const QImage &image)
{
    for (int i = 0; i < int(kBars.size()); ++i) {
        // Bar i covers i/8 to (i+1)/8 of the width, so its centre lies at (2i+1)/16: for 1280
        // pixels that is x = 80 for bar 0 and x = 1200 for bar 7. Sampling there stays clear of
        // the bar edges, where shared chroma and scaling mix neighbouring colours.
        const QRgb shown = image.pixel((2 * i + 1) * image.width() / 16, image.height() / 2);
        if (channelDistance(shown, kBars[i]) > kTolerance)
            return QStringLiteral("bar %1 shows %2, expected %3").arg(i).arg(rgbText(shown), rgbText(kBars[i]));
    }
    // An empty text means that all eight bars matched; the callers test it with isEmpty().
    return {};
}

// The source picture for the ffmpeg files. It divides the width in the same way as barsFrame(), so
// barMismatch() can judge both.
QImage barsPicture(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x) {
        // At a width of 720 each bar is 90 pixels wide, so x = 89 gives bar 0 and x = 90 gives bar
        // 1. With an odd width the bars differ by a pixel: for 721 the last column gives 5760 /
        // 721 = 7.
        const QRgb colour = kBars[std::min(7, x * 8 / size.width())];
        for (int y = 0; y < size.height(); ++y)
            image.setPixel(x, y, colour);
    }
    return image;
}

// One pixel as integer codes at the bit depth encode() was given, before put() shifts them into
// place.
struct Yuv
{
    int y, u, v;
};

// The encoder's side, in floating point: RGB to Y'CbCr with the given
// matrix and range, scaled to 'bits' bits.
Yuv encode(QRgb rgb, double kr, double kb, bool full, int bits)
{
    const double r = qRed(rgb) / 255.0, g = qGreen(rgb) / 255.0, b = qBlue(rgb) / 255.0;
    // Green gets whatever weight kr and kb leave, so the weights sum to 1: white gives y = 1 and
    // black y = 0 under each matrix.
    const double y = kr * r + (1 - kr - kb) * g + kb * b;
    // The divisors bring both colour differences into -0.5 to 0.5. For pure blue y equals kb, so
    // cb = (1 - kb) / (2 * (1 - kb)) = 0.5.
    const double cb = (b - y) / (2 * (1 - kb));
    const double cr = (r - y) / (2 * (1 - kr));
    // The formulas below are written in 8-bit codes and scaled up from there: the factor is 1 for
    // 8 bits and 4 for 10 bits, with 255 and 1023 as the highest codes.
    const double scale = double(1 << (bits - 8));
    const int top = (256 << (bits - 8)) - 1;
    // The clamp matters in full range: pure blue gives 128 + 0.5 * 255 = 255.5, which rounds to
    // 256 and would wrap to 0 when stored in a byte.
    auto q = [&](double v) { return std::clamp(int(std::lround(v * scale)), 0, top); };
    if (full)
        return {q(y * 255), q(128 + cb * 255), q(128 + cr * 255)};
    // Video range leaves head and foot room: at 8 bits luma runs from 16 to 235 and chroma from 16
    // to 240, and at 10 bits white luma becomes 235 * 4 = 940.
    return {q(16 + y * 219), q(128 + cb * 224), q(128 + cr * 224)};
}

// Writes one sample of 8 or 16 bits, shifted up by 'shift' bits.
void put(uchar *line, int index, int value, int bytes, int shift)
{
    // The index counts samples, not bytes, so 16-bit callers pass the same index as 8-bit ones.
    // The shift is applied to 16-bit samples only.
    if (bytes == 1)
        line[index] = uchar(value);
    else
        reinterpret_cast<quint16 *>(line)[index] = quint16(value << shift);
}

// A frame of colour bars in the given pixel format, encoded as declared by
// 'encodeMatrix' / 'encodeFull' (which is what the format's tags must say).
QVideoFrame barsFrame(const QSize &size, QVideoFrameFormat::PixelFormat pixelFormat,
                      QVideoFrameFormat::ColorSpace space, QVideoFrameFormat::ColorRange range, double kr, double kb,
                      bool encodeFull)
{
    // The tags have to be set before the frame is built from the format, because later changes to
    // this local object would not reach the frame.
    QVideoFrameFormat format(size, pixelFormat);
    format.setColorSpace(space);
    format.setColorRange(range);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    using F = QVideoFrameFormat;
    // P010 keeps its 10 bits at the top of a 16-bit word, hence the shift by 6. The P016 samples
    // are encoded at 8 bits and shifted by 8. White luma comes out alike in both: 940 << 6 and 235
    // << 8 are each 60160.
    const bool tenBits = pixelFormat == F::Format_P010;
    const int bits = tenBits ? 10 : 8;
    const int bytes = (tenBits || pixelFormat == F::Format_P016) ? 2 : 1;
    const int shift = tenBits ? 6 : (pixelFormat == F::Format_P016 ? 8 : 0);
    const int w = size.width(), h = size.height();
    auto sample = [&](int x) { return encode(kBars[std::min(7, x * 8 / w)], kr, kb, encodeFull, bits); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Yuv s = sample(x);
            // Subsampled chroma is taken from the even column, and for 4:2:0 also the even row,
            // without averaging. With a width of 721 the last column, x = 720, is even and still
            // writes its own chroma sample at index 360, so a chroma row holds 361 samples.
            const bool chromaX = x % 2 == 0;
            const bool chromaY = y % 2 == 0;
            switch (pixelFormat) {
            case F::Format_YUV420P:
            case F::Format_YV12: {
                put(frame.bits(0) + y * frame.bytesPerLine(0), x, s.y, bytes, shift);
                if (chromaX && chromaY) {
                    const int cy = y / 2;
                    // YV12 stores the V plane before the U plane. The two chroma planes are
                    // numbered 1 and 2, so 3 - uPlane is the other one.
                    const int uPlane = pixelFormat == F::Format_YV12 ? 2 : 1;
                    put(frame.bits(uPlane) + cy * frame.bytesPerLine(uPlane), x / 2, s.u, bytes, shift);
                    put(frame.bits(3 - uPlane) + cy * frame.bytesPerLine(3 - uPlane), x / 2, s.v, bytes, shift);
                }
                break;
            }
            case F::Format_NV12:
            case F::Format_NV21:
            case F::Format_P010:
            case F::Format_P016: {
                put(frame.bits(0) + y * frame.bytesPerLine(0), x, s.y, bytes, shift);
                if (chromaX && chromaY) {
                    uchar *line = frame.bits(1) + (y / 2) * frame.bytesPerLine(1);
                    // NV21 differs from the other three formats only in the order within each
                    // chroma pair: V comes first. The pair for column x starts at sample x / 2 *
                    // 2, which for P010 and P016 means 16-bit samples, as put() counts them.
                    const bool uFirst = pixelFormat != F::Format_NV21;
                    put(line, x / 2 * 2 + (uFirst ? 0 : 1), s.u, bytes, shift);
                    put(line, x / 2 * 2 + (uFirst ? 1 : 0), s.v, bytes, shift);
                }
                break;
            }
            case F::Format_UYVY:
            case F::Format_YUYV: {
                uchar *line = frame.bits(0) + y * frame.bytesPerLine(0);
                // Two pixels share four bytes: U Y V Y in UYVY and Y U Y V in YUYV. For x = 2 in
                // UYVY, U goes to byte 4, luma to byte 5 and V to byte 6. V lies in the second
                // pixel's half, so these formats need an even width, as their rows below have.
                const bool uyvy = pixelFormat == F::Format_UYVY;
                line[x * 2 + (uyvy ? 1 : 0)] = uchar(s.y);
                if (chromaX) {
                    line[x * 2 + (uyvy ? 0 : 1)] = uchar(s.u);
                    line[x * 2 + (uyvy ? 2 : 3)] = uchar(s.v);
                }
                break;
            }
            default:
                // An unhandled format gives an invalid frame, which convertsLayouts() catches
                // before converting. The mapping is released on this path too.
                frame.unmap();
                return {};
            }
        }
    }
    // The write mapping has to end here, since the frame must be mapped again for reading when it
    // is converted.
    frame.unmap();
    return frame;
}

// Shows the image on a surface through the real renderer and grabs it.
QImage rendered(const QImage &image)
{
    // The surface is declared before the renderer that points to it, so it is destroyed after it.
    VideoSurface surface(0);
    surface.setImage(image);
    VideoSurfaceRenderer renderer;
    // barMismatch() measures across the whole grabbed width, with bar centres from x = 40 to x =
    // 600. The check therefore needs the picture to fill the widget, even for 720x576 sources with
    // a different shape; side borders would show up as a wrong first bar.
    renderer.resize(640, 360);
    renderer.setSurface(&surface);
    return renderer.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Runs ffmpeg and waits up to a minute. A program that fails to start, a timeout, a crash and a
// non-zero exit code all give false. With "-v error" the error stream holds little but the reason,
// which goes to 'error' if the caller passed one.
bool runFfmpeg(const QStringList &args, QString *error)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    // The exit status and code mean something only once the process has ended, so the wait comes
    // first.
    const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                    && process.exitCode() == 0;
    if (!ok && error)
        *error = QString::fromLocal8Bit(process.readAllStandardError());
    return ok;
}

// The first frame the media player decodes from the file.
QVideoFrame firstFrame(const QString &file)
{
    // The sink outlives the player that feeds it.
    QVideoSink sink;
    QMediaPlayer player;
    player.setVideoSink(&sink);
    QVideoFrame first;
    // Only the first valid frame is kept; the ones that follow during the settling waits below are
    // ignored.
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&](const QVideoFrame &frame) {
        if (!first.isValid() && frame.isValid())
            first = frame;
    });
    player.setSource(QUrl::fromLocalFile(file));
    player.play();
    QElapsedTimer timer;
    timer.start();
    // Waiting with qWait() keeps the event loop running, which the player needs to deliver its
    // signals. The loop ends on a frame, a player error or after ten seconds; in the last two
    // cases the returned frame is invalid and the caller reports it.
    while (!first.isValid() && timer.elapsed() < 10000 && player.error() == QMediaPlayer::NoError)
        QTest::qWait(10);
    // The decoder's threads settle before the pipeline is torn down.
    player.pause();
    QTest::qWait(50);
    player.stop();
    QTest::qWait(50);
    // Detaching the sink stops further deliveries before the locals that the handler refers to go
    // out of scope.
    player.setVideoSink(nullptr);
    return first;
}

} // namespace

// The temporary directory is shared by all rows of showsTrueColours(), so pictures written for one
// row can serve the next, and it is removed along with the test object.
class TestVideoFrameConverter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // The matrix a frame takes: the declared one, else by size; the range
    // likewise.
    void matrixAndRange_data()
    {
        // The values in each row below must follow this column order. The enums travel as ints and
        // are cast back in the test.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("space");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("matrix");
        QTest::addColumn<bool>("full");
        using F = QVideoFrameFormat;
        using M = VideoFrameConverter::Matrix;
        QTest::newRow("PAL untagged") << QSize(720, 576) << int(F::ColorSpace_Undefined) << int(F::ColorRange_Unknown)
                                      << int(M::BT601) << false;
        // This row and the scope crop pin down the size rule: 1024x576 counts as SD while 1280x544
        // counts as HD despite having fewer lines, so height alone cannot decide.
        QTest::newRow("widescreen SD untagged")
            << QSize(1024, 576) << int(F::ColorSpace_Undefined) << int(F::ColorRange_Unknown) << int(M::BT601) << false;
        QTest::newRow("720p untagged") << QSize(1280, 720) << int(F::ColorSpace_Undefined)
                                       << int(F::ColorRange_Unknown) << int(M::BT709) << false;
        QTest::newRow("scope crop untagged") << QSize(1280, 544) << int(F::ColorSpace_Undefined)
                                             << int(F::ColorRange_Unknown) << int(M::BT709) << false;
        // In this row and the next the declared space contradicts what the size would suggest, and
        // the declaration has to win.
        QTest::newRow("SD tagged 709") << QSize(720, 576) << int(F::ColorSpace_BT709) << int(F::ColorRange_Video)
                                       << int(M::BT709) << false;
        QTest::newRow("HD tagged 601") << QSize(1920, 1080) << int(F::ColorSpace_BT601) << int(F::ColorRange_Video)
                                       << int(M::BT601) << false;
        QTest::newRow("HD 709 full") << QSize(1920, 1080) << int(F::ColorSpace_BT709) << int(F::ColorRange_Full)
                                     << int(M::BT709) << true;
        // This colour space settles both answers by itself: BT.601 in spite of the HD size, and
        // full range although the range is unknown.
        QTest::newRow("JPEG colour space") << QSize(1920, 1080) << int(F::ColorSpace_AdobeRgb)
                                           << int(F::ColorRange_Unknown) << int(M::BT601) << true;
        QTest::newRow("UHD 2020") << QSize(3840, 2160) << int(F::ColorSpace_BT2020) << int(F::ColorRange_Video)
                                  << int(M::BT2020) << false;
    }
    void matrixAndRange()
    {
        QFETCH(QSize, size);
        QFETCH(int, space);
        QFETCH(int, range);
        QFETCH(int, matrix);
        QFETCH(bool, full);
        QVideoFrameFormat format(size, QVideoFrameFormat::Format_YUV420P);
        format.setColorSpace(QVideoFrameFormat::ColorSpace(space));
        format.setColorRange(QVideoFrameFormat::ColorRange(range));
        QCOMPARE(int(VideoFrameConverter::matrixFor(format)), matrix);
        QCOMPARE(VideoFrameConverter::isFullRange(format), full);
    }

    // Frames made here in every handled layout, through the surface's
    // frame path and the renderer.
    void convertsLayouts_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("pixelFormat");
        QTest::addColumn<int>("space");
        QTest::addColumn<int>("range");
        // The weights are given in numbers, not taken from the converter's own Matrix, so an error
        // in the converter cannot cancel itself out in the encoder.
        QTest::addColumn<double>("kr");
        QTest::addColumn<double>("kb");
        QTest::addColumn<bool>("full");
        using F = QVideoFrameFormat;
        // Frames allocated by the library itself are sized wrongly for 4:2:2,
        // for 10-bit planar and for 4:2:0 planar with an odd height: those
        // come from ffmpeg files below.
        const QSize sd(720, 576), hd(1280, 720), oddWidth(721, 576);
        struct Row
        {
            const char *name;
            QSize size;
            F::PixelFormat format;
            F::ColorSpace space;
            F::ColorRange range;
            double kr, kb;
            bool full;
        };
        // Untagged rows are encoded with the matrix that the size rule should pick, so a wrong
        // pick becomes visible: pure green encoded as BT.601 and decoded as BT.709 would come back
        // with green at about 215 instead of 255.
        const Row rows[] = {
            {"I420 SD untagged", sd, F::Format_YUV420P, F::ColorSpace_Undefined, F::ColorRange_Unknown, 0.299, 0.114, false},
            {"I420 HD untagged", hd, F::Format_YUV420P, F::ColorSpace_Undefined, F::ColorRange_Unknown, 0.2126, 0.0722, false},
            {"I420 SD 709", sd, F::Format_YUV420P, F::ColorSpace_BT709, F::ColorRange_Video, 0.2126, 0.0722, false},
            {"I420 HD 601", hd, F::Format_YUV420P, F::ColorSpace_BT601, F::ColorRange_Video, 0.299, 0.114, false},
            {"I420 HD 709 full", hd, F::Format_YUV420P, F::ColorSpace_BT709, F::ColorRange_Full, 0.2126, 0.0722, true},
            {"I420 SD 601 full", sd, F::Format_YUV420P, F::ColorSpace_BT601, F::ColorRange_Full, 0.299, 0.114, true},
            {"I420 odd width", oddWidth, F::Format_YUV420P, F::ColorSpace_Undefined, F::ColorRange_Unknown, 0.299, 0.114, false},
            {"YV12 HD", hd, F::Format_YV12, F::ColorSpace_BT709, F::ColorRange_Video, 0.2126, 0.0722, false},
            {"NV12 HD untagged", hd, F::Format_NV12, F::ColorSpace_Undefined, F::ColorRange_Unknown, 0.2126, 0.0722, false},
            {"NV12 odd width", oddWidth, F::Format_NV12, F::ColorSpace_BT601, F::ColorRange_Video, 0.299, 0.114, false},
            {"NV21 SD", sd, F::Format_NV21, F::ColorSpace_BT601, F::ColorRange_Video, 0.299, 0.114, false},
            {"UYVY HD", hd, F::Format_UYVY, F::ColorSpace_BT709, F::ColorRange_Video, 0.2126, 0.0722, false},
            {"YUYV SD", sd, F::Format_YUYV, F::ColorSpace_BT601, F::ColorRange_Video, 0.299, 0.114, false},
            {"P010 HD", hd, F::Format_P010, F::ColorSpace_BT709, F::ColorRange_Video, 0.2126, 0.0722, false},
            {"P016 HD 2020", hd, F::Format_P016, F::ColorSpace_BT2020, F::ColorRange_Video, 0.2627, 0.0593, false},
        };
        for (const Row &r : rows)
            QTest::newRow(r.name) << r.size << int(r.format) << int(r.space) << int(r.range) << r.kr << r.kb << r.full;
    }
    void convertsLayouts()
    {
        QFETCH(QSize, size);
        QFETCH(int, pixelFormat);
        QFETCH(int, space);
        QFETCH(int, range);
        QFETCH(double, kr);
        QFETCH(double, kb);
        QFETCH(bool, full);
        const QVideoFrame frame =
            barsFrame(size, QVideoFrameFormat::PixelFormat(pixelFormat), QVideoFrameFormat::ColorSpace(space),
                      QVideoFrameFormat::ColorRange(range), kr, kb, full);
        QVERIFY(frame.isValid());
        // The conversion is checked on its own first and the renderer after it, so the "rendered:
        // " prefix in a failure tells that the conversion itself was right.
        const QImage image = VideoSurface::frameToImage(frame);
        // The odd 721 must survive; rounding the width to whole chroma pairs would fail here.
        QCOMPARE(image.size(), size);
        QString mismatch = barMismatch(image);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        mismatch = barMismatch(rendered(image));
        QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("rendered: ") + mismatch));
    }

    // What the converter does not read goes the library's way; nothing
    // unreadable gives a picture.
    void otherFrames()
    {
        QVERIFY(VideoFrameConverter::convert(QVideoFrame()).isNull());
        QVERIFY(VideoSurface::frameToImage(QVideoFrame()).isNull());

        QVideoFrame rgb(QVideoFrameFormat(QSize(16, 8), QVideoFrameFormat::Format_XRGB8888));
        QVERIFY(rgb.map(QVideoFrame::WriteOnly));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                uchar *p = rgb.bits(0) + y * rgb.bytesPerLine(0) + x * 4;
                p[0] = 0xff; // X R G B in memory order
                p[1] = 10;
                p[2] = 200;
                p[3] = 30;
            }
        rgb.unmap();
        // The converter declines this RGB format and returns a null image, yet frameToImage() must
        // still produce a picture.
        QVERIFY(!VideoFrameConverter::canConvert(rgb.pixelFormat()));
        QVERIFY(VideoFrameConverter::convert(rgb).isNull());
        const QImage image = VideoSurface::frameToImage(rgb);
        QCOMPARE(image.size(), QSize(16, 8));
        // The mask drops the alpha byte, which is not under test. The three channels have
        // different values, so a swapped order would be noticed.
        QCOMPARE(image.pixel(3, 3) & 0xffffff, qRgb(10, 200, 30) & 0xffffff);
    }

    // Colour bars encoded by ffmpeg, decoded by the media player, through
    // the surface's frame path and the renderer.
    void showsTrueColours_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("matrix"); // what the encoder uses
        QTest::addColumn<QString>("range");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("samples");
        const QStringList none;
        // The tags only have to describe the samples; the scale filter in the test does the
        // encoding. Each tagged row therefore names the same matrix in both places, and untagged
        // rows use the matrix expected for their size.
        const QStringList tag601{"-colorspace", "smpte170m", "-color_primaries", "smpte170m", "-color_trc", "smpte170m"};
        const QStringList tag709{"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"};
        const QSize sd(720, 576), hd(1280, 720), fhd(1920, 1080);
        QTest::newRow("SD untagged") << sd << "bt601" << "tv" << none << "yuv420p";
        QTest::newRow("SD tagged 601") << sd << "bt601" << "tv" << tag601 << "yuv420p";
        QTest::newRow("SD tagged 709") << sd << "bt709" << "tv" << tag709 << "yuv420p";
        // Full range needs "pc" twice, once for the filter that writes the samples and once for
        // the tag that declares them.
        QTest::newRow("SD 601 full range") << sd << "bt601" << "pc" << tag601 + QStringList{"-color_range", "pc"} << "yuv420p";
        QTest::newRow("720p untagged") << hd << "bt709" << "tv" << none << "yuv420p";
        QTest::newRow("720p tagged 601") << hd << "bt601" << "tv" << tag601 << "yuv420p";
        QTest::newRow("720p tagged 709") << hd << "bt709" << "tv" << tag709 << "yuv420p";
        QTest::newRow("1080p untagged") << fhd << "bt709" << "tv" << none << "yuv420p";
        QTest::newRow("SD 4:2:2") << sd << "bt601" << "tv" << tag601 << "yuv422p";
        QTest::newRow("1080p 10-bit") << fhd << "bt709" << "tv" << tag709 << "yuv420p10le";
        QTest::newRow("1080p 709 full range") << fhd << "bt709" << "pc" << tag709 + QStringList{"-color_range", "pc"} << "yuv420p";
    }
    void showsTrueColours()
    {
        QFETCH(QString, samples);
        QFETCH(QSize, size);
        QFETCH(QString, matrix);
        QFETCH(QString, range);
        QFETCH(QStringList, tags);
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
        QVERIFY(m_dir.isValid());
        // The picture is named by its size alone, so rows of equal size share one file.
        const QString bars = m_dir.filePath(QStringLiteral("bars-%1x%2.png").arg(size.width()).arg(size.height()));
        if (!QFile::exists(bars))
            QVERIFY(barsPicture(size).save(bars));
        const QString file = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".mp4");
        // The still picture is looped and cut after three frames, which gives the player a short
        // clip to decode.
        QString error;
        // Lossless, so that only the conversion can move a bar.
        QVERIFY2(runFfmpeg(QStringList{"-loop", "1", "-i", bars, "-frames:v", "3", "-r", "25", "-vf",
                                       QStringLiteral("scale=out_color_matrix=%1:out_range=%2,format=%3")
                                           .arg(matrix, range, samples)}
                               + tags + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", file},
                           &error),
                 qPrintable(error));

        const QVideoFrame frame = firstFrame(file);
        QVERIFY2(frame.isValid(), "the media player gave no frame");
        VideoSurface surface(0);
        // Unlike rendered(), which hands over a finished image, this passes the decoded frame
        // itself to the surface.
        surface.setSourceFrame(QStringLiteral("clip"), frame, 0);
        VideoSurfaceRenderer renderer;
        renderer.resize(640, 360);
        renderer.setSurface(&surface);
        const QImage shown = renderer.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString mismatch = barMismatch(shown);
        // The message includes what the backend declared for the frame, which separates a wrong
        // conversion from an unexpected tag.
        QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("%1 (%2, space %3, range %4)")
                                                    .arg(mismatch)
                                                    .arg(QDebug::toString(frame.pixelFormat()))
                                                    .arg(int(frame.surfaceFormat().colorSpace()))
                                                    .arg(int(frame.surfaceFormat().colorRange()))));
    }

    // The same files through the FFmpeg media backend, which declares no
    // colour space for untagged files and hands out 16-bit planar 10-bit
    // frames. The backend is chosen once per process: a child runs it.
    void showsTrueColoursThroughFfmpegBackend()
    {
        // The child started below has this variable set, so the guard also keeps this test from
        // starting children of its own.
        if (qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
            QSKIP("this run has its media backend chosen already");
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath)
                           + QStringLiteral("/multimedia/libffmpegmediaplugin.so")))
            QSKIP("no FFmpeg media backend here");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("ffmpeg"));
        child.setProcessEnvironment(env);
        // Both output streams are merged so that readAll() returns the child's whole report.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Naming one test function on the command line makes Qt Test run just that one, with all
        // its data rows.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("showsTrueColours")});
        QVERIFY(child.waitForFinished(240000));
        // The child's full log is long, so only failures, their locations and the totals are kept.
        // They are shown when the child crashed or ended with a non-zero code.
        const QStringList lines = QString::fromLocal8Bit(child.readAll()).split('\n');
        QStringList failures;
        for (const QString &line : lines)
            if (line.startsWith(QLatin1String("FAIL!")) || line.startsWith(QLatin1String("   Loc:"))
                || line.startsWith(QLatin1String("Totals:")))
                failures.append(line);
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(failures.join('\n')));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
ORV_TEST_MAIN(TestVideoFrameConverter)
#include "tst_videoframeconverter.moc"
