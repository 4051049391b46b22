/*
 * Converts YUV frames to RGB on the CPU. convert() looks up the Layout of the pixel format, maps
 * the frame, checks that the planes hold all the samples to be read and derives the Coefficients.
 * convertStripe and the templates below it turn the layout's steps and shift into compile-time
 * constants for convertRow, which does the arithmetic. A large frame is cut into ranges of rows:
 * stripePool's threads take the later ones while the caller converts the first and then waits. The
 * stripes share their inputs read-only and write separate rows, so they need no lock.
 */
#include "video/VideoFrameConverter.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>
#include <QVideoFrame>

#include <algorithm>
#include <cmath>
#include <cstdint>

// The row loops vectorise only with the full cost model, which halves the
// time of a frame against -O2's default.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("vect-cost-model=dynamic")
#endif

namespace VideoFrameConverter {

namespace {

// With 14 bits 1.0 is 16384. The largest sums, a luma term and a chroma term of about 4.5 million
// each, stay far below the limit of a 32-bit int.
constexpr int kFractionBits = 14;
// One half in fixed point. It is added once, in the luma term, and so rounds all three channels
// when pixel() shifts.
constexpr int kRound = 1 << (kFractionBits - 1);
// Frames with at least this many pixels are split over the helper threads.
constexpr qsizetype kSplitPixels = 640 * 480;
constexpr int kMaxStripes = 4;

int fixed(double value)
{
    return int(std::lround(value * (1 << kFractionBits)));
}

inline int clampByte(int value)
{
    // Valid samples can leave the byte range: limited-range luma 255 gives (255 - 16) * 19077 +
    // 8192, which shifts down to 278 and is cut to 255. Luma below 16 turns negative and becomes
    // 0.
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

inline QRgb pixel(int luma, int rTerm, int gTerm, int bTerm)
{
    // The green term is subtracted because gu and gv are stored as positive factors. The top byte
    // is the opaque alpha that Format_RGB32 expects.
    return 0xff000000u | (uint(clampByte((luma + rTerm) >> kFractionBits)) << 16)
           | (uint(clampByte((luma - gTerm) >> kFractionBits)) << 8) | uint(clampByte((luma + bTerm) >> kFractionBits));
}

// One row: luma every YStep samples, one chroma pair every CStep samples
// for every two pixels. Samples wider than a byte come down to 8 bits by
// shift.
template<typename T, int Shift, int YStep, int CStep>
void convertRow(const T *y, const T *u, const T *v, int width, const Coefficients &c, QRgb *out)
{
    auto luma = [&](int x) { return (int(y[x * YStep] >> Shift) - c.yOffset) * c.yScale + kRound; };
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) {
        // Chroma is centred on 128, so a grey pixel gets zero terms and equal channels.
        const int cu = int(u[i * CStep] >> Shift) - 128;
        const int cv = int(v[i * CStep] >> Shift) - 128;
        const int rTerm = c.rv * cv;
        const int gTerm = c.gu * cu + c.gv * cv;
        const int bTerm = c.bu * cu;
        out[2 * i] = pixel(luma(2 * i), rTerm, gTerm, bTerm);
        out[2 * i + 1] = pixel(luma(2 * i + 1), rTerm, gTerm, bTerm);
    }
    // An odd last column has a chroma pair of its own: at width 5 the loop writes pixels 0 to 3
    // from pairs 0 and 1, and pixel 4 uses pair 2.
    if (width & 1) {
        const int cu = int(u[pairs * CStep] >> Shift) - 128;
        const int cv = int(v[pairs * CStep] >> Shift) - 128;
        out[width - 1] = pixel(luma(width - 1), c.rv * cv, c.gu * cu + c.gv * cv, c.bu * cu);
    }
}

// One mapped frame: the planes' first bytes and strides.
struct Planes
{
    const uchar *bits[3] = {nullptr, nullptr, nullptr};
    int stride[3] = {0, 0, 0};
};

// The layout of a pixel format, in samples of its own width.
struct Layout
{
    int yPlane = 0, uPlane = 1, vPlane = 2;
    int yFirst = 0, uFirst = 0, vFirst = 0; // first sample of the row
    int yStep = 1, cStep = 1;
    int vShift = 1;                          // vertical chroma subsampling (log2); always 2:1 across
    int bytesPerSample = 1;
    int shift = 0;                           // down to 8 bits
};

bool layoutOf(QVideoFrameFormat::PixelFormat format, Layout &l)
{
    using F = QVideoFrameFormat;
    // The defaults describe 8-bit planar 4:2:0, so each case sets just its differences.
    l = Layout();
    switch (format) {
    case F::Format_YUV420P:
        return true;
    // The V plane comes before the U plane.
    case F::Format_YV12:
        l.uPlane = 2;
        l.vPlane = 1;
        return true;
    case F::Format_YUV422P:
        l.vShift = 0;
        return true;
    case F::Format_NV12:
    case F::Format_NV21:
        // U and V alternate in one plane: NV12 starts with U, NV21 with V.
        l.uPlane = l.vPlane = 1;
        l.cStep = 2;
        (format == F::Format_NV12 ? l.vFirst : l.uFirst) = 1;
        return true;
    // Four bytes cover two pixels. Pixel 3 has its luma at byte 1 + 3 * 2 = 7, and its chroma pair
    // 1 at bytes 4 and 6.
    case F::Format_UYVY: // U Y V Y
        l.uPlane = l.vPlane = 0;
        l.yFirst = 1;
        l.vFirst = 2;
        l.yStep = 2;
        l.cStep = 4;
        l.vShift = 0;
        return true;
    case F::Format_YUYV: // Y U Y V
        l.uPlane = l.vPlane = 0;
        l.uFirst = 1;
        l.vFirst = 3;
        l.yStep = 2;
        l.cStep = 4;
        l.vShift = 0;
        return true;
    // The shift by 8 keeps the high byte, whatever the number of valid bits below it.
    case F::Format_P010: // 16-bit words, the samples in the high bits
    case F::Format_P016:
        l.uPlane = l.vPlane = 1;
        l.cStep = 2;
        l.vFirst = 1;
        l.bytesPerSample = 2;
        l.shift = 8;
        return true;
    // The shift by 2 maps 1023 to 255 and 940 to 235.
    case F::Format_YUV420P10: // 16-bit words, the samples in the low 10 bits
        l.bytesPerSample = 2;
        l.shift = 2;
        return true;
    default:
        return false;
    }
}

// The image's pixels, taken once: QImage::scanLine may detach, which no
// two threads may do at once.
struct Target
{
    uchar *bits;
    qsizetype stride;
};

template<typename T, int Shift, int YStep, int CStep>
void convertRows(const Planes &p, const Layout &l, int width, int firstRow, int endRow, const Coefficients &c,
                 const Target &out)
{
    for (int y = firstRow; y < endRow; ++y) {
        // With vShift 1, rows 4 and 5 both read chroma row 2.
        const int cy = y >> l.vShift;
        // Strides are in bytes, so the row offset is added before the cast to the sample type;
        // yFirst and the steps count samples.
        const auto *yLine = reinterpret_cast<const T *>(p.bits[l.yPlane] + qsizetype(y) * p.stride[l.yPlane]);
        const auto *uLine = reinterpret_cast<const T *>(p.bits[l.uPlane] + qsizetype(cy) * p.stride[l.uPlane]);
        const auto *vLine = reinterpret_cast<const T *>(p.bits[l.vPlane] + qsizetype(cy) * p.stride[l.vPlane]);
        convertRow<T, Shift, YStep, CStep>(yLine + l.yFirst, uLine + l.uFirst, vLine + l.vFirst, width, c,
                                           reinterpret_cast<QRgb *>(out.bits + qsizetype(y) * out.stride));
    }
}

template<typename T, int Shift>
void convertRowsOf(const Planes &p, const Layout &l, int width, int firstRow, int endRow, const Coefficients &c,
                   const Target &target)
{
    // Relies on layoutOf pairing a luma step of 2 with a chroma step of 4. A layout with another
    // combination needs its own branch here.
    if (l.yStep == 2)
        convertRows<T, Shift, 2, 4>(p, l, width, firstRow, endRow, c, target);
    else if (l.cStep == 2)
        convertRows<T, Shift, 1, 2>(p, l, width, firstRow, endRow, c, target);
    else
        convertRows<T, Shift, 1, 1>(p, l, width, firstRow, endRow, c, target);
}

void convertStripe(const Planes &p, const Layout &l, int width, int firstRow, int endRow, const Coefficients &c,
                   const Target &target)
{
    // In the same way, two-byte samples with a shift other than 8 are taken as shifted by 2.
    if (l.bytesPerSample == 1)
        convertRowsOf<uint8_t, 0>(p, l, width, firstRow, endRow, c, target);
    else if (l.shift == 8)
        convertRowsOf<uint16_t, 8>(p, l, width, firstRow, endRow, c, target);
    else
        convertRowsOf<uint16_t, 2>(p, l, width, firstRow, endRow, c, target);
}

// Helper threads of their own, so that other work queued on the global
// pool never holds a frame back. They wait for frames without expiring and
// belong to the application, whose teardown stops and joins them; without
// an application (or after it) there is no pool and frames convert on the
// calling thread.
QThreadPool *stripePool()
{
    static QBasicMutex mutex;
    static QPointer<QThreadPool> pool;
    // convert() may run on several threads at once; the lock keeps them from each creating a pool.
    const QMutexLocker lock(&mutex);
    QCoreApplication *app = QCoreApplication::instance();
    if (!pool && app && !QCoreApplication::closingDown()) {
        // Created without a parent because the caller may be on another thread than the
        // application. A QObject and its parent must live in the same thread, so the move comes
        // before setParent.
        auto *p = new QThreadPool;
        // One fewer than the stripes, since the calling thread converts one itself.
        p->setMaxThreadCount(kMaxStripes - 1);
        p->setExpiryTimeout(-1);
        p->moveToThread(app->thread());
        p->setParent(app);
        pool = p;
    }
    return pool.data();
}

} // namespace

bool isHd(const QSize &size)
{
    return size.width() > 1024 || size.height() > 576;
}

Matrix matrixFor(const QVideoFrameFormat &format)
{
    switch (format.colorSpace()) {
    case QVideoFrameFormat::ColorSpace_BT601:
    case QVideoFrameFormat::ColorSpace_AdobeRgb: // the JPEG colour space of older formats
        return Matrix::BT601;
    case QVideoFrameFormat::ColorSpace_BT709:
        return Matrix::BT709;
    case QVideoFrameFormat::ColorSpace_BT2020:
        return Matrix::BT2020;
    // The remaining colour spaces, undefined included, go by size: 1024 x 576 still takes BT.601,
    // 1280 x 720 BT.709.
    default:
        return isHd(format.frameSize()) ? Matrix::BT709 : Matrix::BT601;
    }
}

bool isFullRange(const QVideoFrameFormat &format)
{
    switch (format.colorRange()) {
    case QVideoFrameFormat::ColorRange_Full:
        return true;
    case QVideoFrameFormat::ColorRange_Video:
        return false;
    default:
        return format.colorSpace() == QVideoFrameFormat::ColorSpace_AdobeRgb;
    }
}

Coefficients coefficients(Matrix matrix, bool fullRange)
{
    double kr = 0.299, kb = 0.114;
    if (matrix == Matrix::BT709) {
        kr = 0.2126;
        kb = 0.0722;
    } else if (matrix == Matrix::BT2020) {
        kr = 0.2627;
        kb = 0.0593;
    }
    // The three luma weights add up to 1, so green follows from red and blue.
    const double kg = 1.0 - kr - kb;
    // Limited range puts luma in 16 to 235 and chroma in 16 to 240, spans of 219 and 224 that are
    // stretched to 255. The luma factor becomes 19077, with which 235 gives exactly 255.
    const double yScale = fullRange ? 1.0 : 255.0 / 219.0;
    const double cScale = fullRange ? 1.0 : 255.0 / 224.0;
    Coefficients c;
    c.yOffset = fullRange ? 0 : 16;
    c.yScale = fixed(yScale);
    // For BT.601 in limited range this is 1.402 * 255 / 224 = 1.596, stored as 26149.
    c.rv = fixed(2.0 * (1.0 - kr) * cScale);
    c.bu = fixed(2.0 * (1.0 - kb) * cScale);
    // The green factors come from solving the luma equation for green once red and blue are known,
    // hence the division by kg.
    c.gu = fixed(2.0 * kb * (1.0 - kb) / kg * cScale);
    c.gv = fixed(2.0 * kr * (1.0 - kr) / kg * cScale);
    return c;
}

bool canConvert(QVideoFrameFormat::PixelFormat format)
{
    Layout layout;
    return layoutOf(format, layout);
}

QImage convert(const QVideoFrame &frame, int threads)
{
    Layout layout;
    if (!frame.isValid() || !layoutOf(frame.pixelFormat(), layout))
        return {};
    const int width = frame.width();
    const int height = frame.height();
    if (width <= 0 || height <= 0)
        return {};
    // map() is not const, so a second handle to the frame is mapped. From here on each return must
    // unmap it.
    QVideoFrame mapped(frame);
    if (!mapped.map(QVideoFrame::ReadOnly))
        return {};

    Planes planes;
    // Highest plane index plus one: 3 for planar formats, 2 for NV12, 1 for packed ones.
    const int planeCount = std::max({layout.yPlane, layout.uPlane, layout.vPlane}) + 1;
    bool complete = mapped.planeCount() >= planeCount;
    for (int i = 0; complete && i < planeCount; ++i) {
        planes.bits[i] = mapped.bits(i);
        planes.stride[i] = mapped.bytesPerLine(i);
        complete = planes.bits[i] && planes.stride[i] > 0;
    }
    // Each plane must hold the rows and samples the layout reads.
    if (complete) {
        // Rounded up, as an odd size still has chroma for its last row and column: 5 rows at
        // vShift 1 need 3 chroma rows, 5 pixels need 3 pairs.
        const int chromaRows = (height + (1 << layout.vShift) - 1) >> layout.vShift;
        const int chromaPairs = (width + 1) / 2;
        // The last row need not have its padding, so it counts just up to the last sample read.
        // For NV12 at width 5 the last V is sample 1 + 2 * 2 = 5, so a chroma row needs 6 bytes.
        auto fits = [&](int plane, int rows, qsizetype lastSample) {
            return (lastSample + 1) * layout.bytesPerSample <= planes.stride[plane]
                   && qsizetype(rows - 1) * planes.stride[plane] + (lastSample + 1) * layout.bytesPerSample
                          <= mapped.mappedBytes(plane);
        };
        // In packed formats chroma shares the luma plane and therefore has its full number of
        // rows.
        complete = fits(layout.yPlane, height, layout.yFirst + qsizetype(width - 1) * layout.yStep)
                   && fits(layout.uPlane, layout.yPlane == layout.uPlane ? height : chromaRows,
                           layout.uFirst + qsizetype(chromaPairs - 1) * layout.cStep)
                   && fits(layout.vPlane, layout.yPlane == layout.vPlane ? height : chromaRows,
                           layout.vFirst + qsizetype(chromaPairs - 1) * layout.cStep);
    }
    if (!complete) {
        mapped.unmap();
        return {};
    }

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        mapped.unmap();
        return {};
    }
    const Target target{image.bits(), image.bytesPerLine()};
    const QVideoFrameFormat format = frame.surfaceFormat();
    const Coefficients c = coefficients(matrixFor(format), isFullRange(format));

    int stripes = qsizetype(width) * height >= kSplitPixels ? kMaxStripes : 1;
    // An explicit count replaces the choice by size, so a small frame can be split too; the height
    // bounds it so that there are no more stripes than rows.
    if (threads > 0)
        stripes = std::min({threads, kMaxStripes, height});
    QThreadPool *pool = stripes > 1 ? stripePool() : nullptr;
    if (!pool)
        stripes = 1;
    if (stripes == 1) {
        convertStripe(planes, layout, width, 0, height, c, target);
    } else {
        // Rounded up so that the stripes cover all rows: 10 rows in 4 stripes give 3, 3, 3 and 1.
        // Rounding can also use up the rows early: 5 rows in 4 stripes give 2, 2 and 1, and the
        // loop stops before the fourth. That is why the started tasks are counted.
        const int rowsPerStripe = (height + stripes - 1) / stripes;
        QSemaphore finished;
        int started = 0;
        for (int s = 1; s < stripes; ++s) {
            const int first = s * rowsPerStripe;
            const int end = std::min(height, first + rowsPerStripe);
            if (first >= end)
                break;
            ++started;
            // The row bounds are copied because they change with each turn; the rest is captured
            // by reference and must stay alive until acquire() below returns.
            pool->start([&, first, end] {
                convertStripe(planes, layout, width, first, end, c, target);
                finished.release();
            });
        }
        convertStripe(planes, layout, width, 0, std::min(height, rowsPerStripe), c, target);
        // Waits for as many releases as tasks were started. Unmapping or returning before that
        // would take the planes and locals away from running tasks.
        finished.acquire(started);
    }
    mapped.unmap();
    return image;
}

} // namespace VideoFrameConverter
