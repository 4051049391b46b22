/*
 * Applies colour, alpha and blur effects to images and manages the named parameters that steer
 * them. A process() method reads its stored values by index and passes the frame to a shared
 * kernel: channel tables, luma mixing, hue turning or mixing with a box blur. The index order
 * comes from the parameter list in the constructor, so the two must change together. mapRows and
 * mixWithBoxBlur produce the ARGB32 result, while the four-pixel kernels work on raw rows. Setting
 * a parameter clamps it and signals a change; loading from JSON goes through the same clamp.
 */
#include "video/VideoInsert.h"

#include <QColorSpace>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Indexed by the InsertType value, so the order must follow the enum. typeName writes these
// strings to JSON and typeFromName looks them up, so changing one makes earlier JSON resolve to
// Custom.
constexpr const char *kTypeKeys[] = {"ColorCorrection", "BrightnessContrast", "Saturation", "Gamma",
                                     "Hue",             "Grayscale",          "Invert",     "Opacity",
                                     "Blur",            "Sharpen"};
constexpr const char *kDisplayNames[] = {"Correction couleur", "Luminosite / contraste", "Saturation",
                                         "Gamma",              "Teinte / hue",           "Noir et blanc",
                                         "Inversion",          "Opacite / alpha",        "Flou leger",
                                         "Nettete"};
// Length of both tables and also the value of Custom, which therefore falls just outside them and
// takes the fallback names.
constexpr int kKinds = 10;

// Halves away from zero: the integer part of x + 0.5 with the sign of x.
inline int nearest(double x)
{
    return x < 0 ? int(x - 0.5) : int(x + 0.5);
}

inline int clamp255(int n)
{
    // The tables store bytes: a gain of 2 turns 200 into 400, which would wrap to 144 without this
    // limit.
    return n < 0 ? 0 : (n > 255 ? 255 : n);
}

// Above the maximum gives the maximum; not above the minimum (NaN too) the minimum.
inline double clampToRange(double value, double minimum, double maximum)
{
    if (value > maximum)
        return maximum;
    if (!(value > minimum))
        return minimum;
    return value;
}

// Relative tolerance of 1e-12.
inline bool nearlyEqual(double a, double b)
{
    // The tolerance shrinks with the smaller magnitude, so zero matches nothing but zero. That is
    // why setParameter adds compareOffset to both sides.
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

inline QRgb *line(QImage &image, int y)
{
    // The non-const scanLine detaches shared pixel data first, so writing through this pointer
    // does not reach another QImage that shares the buffer. The cast needs a 32-bit format.
    return reinterpret_cast<QRgb *>(image.scanLine(y));
}

inline const QRgb *constLine(const QImage &image, int y)
{
    // constScanLine does not detach, so reading a shared frame costs no deep copy.
    return reinterpret_cast<const QRgb *>(image.constScanLine(y));
}

// A fresh ARGB32 image of the frame's size that keeps what copy() would keep
// besides the pixels.
QImage blankLike(const QImage &frame)
{
    // The pixels are uninitialised, so the caller has to write the full image. A failed allocation
    // shows up as a null image.
    QImage out(frame.size(), QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    out.setDotsPerMeterX(frame.dotsPerMeterX());
    out.setDotsPerMeterY(frame.dotsPerMeterY());
    out.setDevicePixelRatio(frame.devicePixelRatio());
    out.setOffset(frame.offset());
    out.setColorSpace(frame.colorSpace());
    const QStringList keys = frame.textKeys();
    for (const QString &key : keys)
        out.setText(key, frame.text(key));
    return out;
}

// Hands every row of the frame to rows(in, out, width) and returns the new
// image. An ARGB32 frame is read and the result written in one pass; any
// other format is converted first and its rows are worked in place (in and
// out then point to the same row).
template<typename Rows>
QImage mapRows(const QImage &frame, Rows rows)
{
    if (frame.isNull())
        return QImage();
    if (frame.format() != QImage::Format_ARGB32) {
        // The conversion yields a separate image, so working in place leaves the caller's frame as
        // it was. If it fails, the height is 0, the loop does not run and the null image is
        // returned.
        QImage image = frame.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            QRgb *p = line(image, y);
            rows(p, p, image.width());
        }
        return image;
    }
    QImage out = blankLike(frame);
    if (out.isNull())
        return out;
    for (int y = 0; y < frame.height(); ++y)
        rows(constLine(frame, y), line(out, y), frame.width());
    return out;
}

// Calls step(in, out) on every group of N pixels of a row; the last pixels
// go through a padded copy. step reads its N pixels before writing any.
template<int N, typename Step>
inline void inSteps(const QRgb *in, QRgb *out, int width, Step step)
{
    // With N = 4 and width 10, full steps run at x = 0 and 4, and the last two pixels take the
    // padded path.
    int x = 0;
    for (; x + N <= width; x += N)
        step(in + x, out + x);
    if (x < width) {
        // The padding keeps step from reading or writing beyond the end of the row. The zero
        // pixels are processed too, but their results are not copied back.
        QRgb rest[N] = {};
        QRgb result[N];
        std::memcpy(rest, in + x, size_t(width - x) * sizeof(QRgb));
        step(rest, result);
        std::memcpy(out + x, result, size_t(width - x) * sizeof(QRgb));
    }
}

// The same 256-entry tables applied to R, G and B; entries already shifted
// into place.
struct RgbTables
{
    std::array<uint, 256> red;
    std::array<uint, 256> green;
    std::array<uint, 256> blue;
};

QImage applyRgbTables(const QImage &frame, const RgbTables &t)
{
    return mapRows(frame, [&t](const QRgb *in, QRgb *out, int width) {
        for (int x = 0; x < width; ++x) {
            const QRgb c = in[x];
            // The alpha byte is passed through, and the three table entries occupy separate bytes,
            // so OR is enough to join them.
            out[x] = (c & 0xff000000u) | t.red[(c >> 16) & 0xff] | t.green[(c >> 8) & 0xff] | t.blue[c & 0xff];
        }
    });
}

RgbTables makeRgbTables(const std::array<uchar, 256> &red, const std::array<uchar, 256> &green,
                        const std::array<uchar, 256> &blue)
{
    RgbTables t;
    for (int v = 0; v < 256; ++v) {
        t.red[v] = uint(red[v]) << 16;
        t.green[v] = uint(green[v]) << 8;
        t.blue[v] = blue[v];
    }
    return t;
}

// Four 8-bit channels spread into four 16-bit lanes, so that nine pixels can
// be summed in one integer without carries between channels.
inline quint64 spread(QRgb c)
{
    // 0xAABBCCDD becomes 0x00AA00BB00CC00DD. Red and alpha must be widened before the shift, or
    // their bits would fall off a 32-bit value. Nine times 255 is 2295, well within a 16-bit lane.
    return (c & 0xffu) | (quint64(c & 0xff00u) << 8) | (quint64(c & 0xff0000u) << 16)
         | (quint64(c & 0xff000000u) << 24);
}

// floor(n / 9) for n in 0..2295 (nine 8-bit values), as (n * 7282) >> 16.
constexpr uint kNinth = 7282;
// 65536 / 9 is about 7281.8, so the factor is rounded up. With 7281 a sum of 9 would give 65529 >>
// 16 = 0 instead of 1; with 7282 it gives 65538 >> 16 = 1. The loop proves the small excess
// harmless over the full range at compile time.
constexpr bool ninthIsExact()
{
    for (uint n = 0; n <= 9 * 255; ++n) {
        if ((n * kNinth) >> 16 != n / 9)
            return false;
    }
    return true;
}
static_assert(ninthIsExact(), "multiply-shift for / 9");

inline QRgb divideLanesBy9(quint64 sum)
{
    // The lanes come out in the order spread() put them in, blue lowest. The largest sum, 2295,
    // gives 255, so a quotient cannot spill into the next channel when packed.
    const uint b = (uint(sum & 0xffff) * kNinth) >> 16;
    const uint g = (uint((sum >> 16) & 0xffff) * kNinth) >> 16;
    const uint r = (uint((sum >> 32) & 0xffff) * kNinth) >> 16;
    const uint a = (uint(sum >> 48) * kNinth) >> 16;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The 3x3 box blur of ARGB32 rows, one row at a time: sums down the columns
// of the three rows, then across three neighbouring column sums.
class BoxBlur
{
public:
    // Keeps a reference, not a copy: the source must outlive this object and be ARGB32. Both users
    // hold it in a local variable declared before the blur.
    explicit BoxBlur(const QImage &source)
        : m_source(source)
        , m_width(source.width())
        , m_height(source.height())
        , m_columns(size_t(m_width) + 2)
    {
    }

    // Clamping the row numbers repeats the edge rows: row 0 is summed from rows 0, 0 and 1, and an
    // image one row high uses its row three times. out must not point into the source, since the
    // next call still reads row y as its upper neighbour.
    void row(int y, QRgb *out)
    {
        sumColumns(constLine(m_source, std::max(y - 1, 0)), constLine(m_source, y),
                   constLine(m_source, std::min(y + 1, m_height - 1)));
        // Slots 1 to width hold the column sums, and the two spares copy their neighbours: sums A,
        // B, C become A, A, B, C, C. This has to happen after sumColumns fills the slots and
        // before sumAcross reads them.
        m_columns[0] = m_columns[1];
        m_columns[size_t(m_width) + 1] = m_columns[size_t(m_width)];
        sumAcross(out);
    }

private:
    void sumColumns(const QRgb *a, const QRgb *b, const QRgb *c)
    {
        // Skips the left spare, so that sums[x] belongs to column x.
        quint64 *sums = m_columns.data() + 1;
        int x = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        for (; x + 4 <= m_width; x += 4) {
            const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + x));
            const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + x));
            const __m128i pc = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + x));
            // Unpacking against zero widens bytes to 16-bit lanes, two pixels per register, low
            // for the first pair and high for the second. The layout equals that of spread(), so
            // the vector loop and the scalar tail can fill the same array.
            const __m128i low = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pb, zero)),
                                              _mm_unpacklo_epi8(pc, zero));
            const __m128i high = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(pb, zero)),
                                               _mm_unpackhi_epi8(pc, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(sums + x), low);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(sums + x + 2), high);
        }
#endif
        for (; x < m_width; ++x)
            sums[x] = spread(a[x]) + spread(b[x]) + spread(c[x]);
    }

    void sumAcross(QRgb *out) const
    {
        // Starts at the left spare, unlike in sumColumns, so sums[x] to sums[x + 2] are the
        // columns x - 1, x and x + 1.
        const quint64 *sums = m_columns.data();
        int x = 0;
#ifdef __SSE2__
        const __m128i ninth = _mm_set1_epi16(short(kNinth));
        // Gives the blurred channels of pixels at and at + 1 as 16-bit lanes. _mm_mulhi_epu16
        // keeps the upper half of the product, the same multiply and shift by 16 as in
        // divideLanesBy9.
        const auto two = [sums, ninth](int at) {
            const __m128i s = _mm_add_epi16(
                _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(sums + at)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i *>(sums + at + 1))),
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(sums + at + 2)));
            return _mm_mulhi_epu16(s, ninth);
        };
        // When x + 4 equals the width, two(x + 2) loads up to index width + 1, which is the right
        // spare and the last element. A shorter m_columns would be read past its end.
        for (; x + 4 <= m_width; x += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(two(x), two(x + 2)));
#endif
        for (; x < m_width; ++x)
            out[x] = divideLanesBy9(sums[x] + sums[x + 1] + sums[x + 2]);
    }

    const QImage &m_source;
    // Must stay declared before m_columns, whose size is computed from it during construction.
    const int m_width;
    const int m_height;
    std::vector<quint64> m_columns; // one spare at each end repeats the edge
};

// Mixing factor of mixWithBoxBlur: t in 0..1 as a signed Q15 number.
inline int mixFactor(double t)
{
    // 0.25 gives 8192 and 1.0 gives 32767. Scaling by 32768 instead would turn 1.0 into -32768 in
    // the signed 16-bit lanes.
    return int(std::lround(std::clamp(t, 0.0, 1.0) * 32767.0));
}

// One channel of the mix: c + d * t in 1/64 levels, then rounded and
// limited to 0..255 (d = k - c to blur, c - k to sharpen). The lanes of the
// vector form compute exactly this.
inline uint mixLevel(int c, int d, int factor)
{
    // With c = 100, d = 80 and factor 8192, t is (10240 * 8192) >> 16 = 1280, that is 20 levels in
    // 64ths. Then (6400 + 1280 + 32) >> 6 gives 120.
    const int t = ((d * 128) * factor) >> 16;
    return uint(std::clamp((c * 64 + t + 32) >> 6, 0, 255));
}

// The frame mixed, channel by channel, with its box blur k: c + (k - c) * t
// to blur, c + (c - k) * t to sharpen, within one level of the exact
// product; alpha is kept.
QImage mixWithBoxBlur(const QImage &frame, double t, bool sharpen)
{
    if (frame.isNull())
        return QImage();
    // An ARGB32 frame is merely shared here, because the source is read and not written.
    const QImage source = frame.format() == QImage::Format_ARGB32 ? frame
                                                                  : frame.convertToFormat(QImage::Format_ARGB32);
    // Built from the original frame, so that its resolution, offset, colour space and texts carry
    // over, not those of a converted copy.
    QImage out = blankLike(frame);
    if (out.isNull() || source.isNull())
        return QImage();
    const int factor = mixFactor(t);
    BoxBlur blur(source);
    const int width = source.width();
    // One row buffer reused for the full height; the blurred image is not stored as a whole.
    std::vector<QRgb> blurred(static_cast<size_t>(width));
    QRgb *k = blurred.data();
    for (int y = 0; y < source.height(); ++y) {
        blur.row(y, k);
        const QRgb *in = constLine(source, y);
        QRgb *p = line(out, y);
        int x = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        const __m128i f = _mm_set1_epi16(short(factor));
        const __m128i half = _mm_set1_epi16(32);
        const __m128i alphaMask = _mm_set1_epi32(int(0xff000000u));
        const auto lanes = [&](__m128i c, __m128i kc) {
            const __m128i d = sharpen ? _mm_sub_epi16(c, kc) : _mm_sub_epi16(kc, c);
            // The difference is at most 255 in size, and 255 * 128 = 32640 still fits a signed
            // 16-bit lane; a shift by 8 would overflow. The signed high half equals the >> 16 of
            // mixLevel, negative values included.
            const __m128i product = _mm_mulhi_epi16(_mm_slli_epi16(d, 7), f);
            // The largest sum is 16320 + 16319 + 32 = 32671, just below the signed limit of 32767.
            // More fraction bits would need wider lanes.
            return _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(c, 6), product), half), 6);
        };
        for (; x + 4 <= width; x += 4) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x));
            const __m128i kc = _mm_loadu_si128(reinterpret_cast<const __m128i *>(k + x));
            const __m128i low = lanes(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(kc, zero));
            const __m128i high = lanes(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(kc, zero));
            // Packing with unsigned saturation limits the lanes to 0..255, the counterpart of the
            // clamp in mixLevel.
            const __m128i mixed = _mm_packus_epi16(low, high);
            // The lanes mix alpha as well, so the mixed alpha byte is masked out and the frame's
            // own put back.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(p + x),
                             _mm_or_si128(_mm_andnot_si128(alphaMask, mixed), _mm_and_si128(alphaMask, c)));
        }
#endif
        // Handles the last one to three pixels, or the full row without SSE2.
        for (; x < width; ++x) {
            const QRgb c = in[x];
            const QRgb kc = k[x];
            const auto channel = [&](int shift) {
                const int cv = int((c >> shift) & 0xff);
                const int kv = int((kc >> shift) & 0xff);
                return mixLevel(cv, sharpen ? cv - kv : kv - cv, factor) << shift;
            };
            p[x] = (c & 0xff000000u) | channel(16) | channel(8) | channel(0);
        }
    }
    return out;
}

// Compiler vector types with four lanes. Operators work lane by lane, and a comparison yields -1
// or 0 per lane, which the ternary operator then uses to select.
typedef int Ints4 __attribute__((vector_size(16)));
typedef float Floats4 __attribute__((vector_size(16)));

// Four values limited to 0..255.
[[gnu::always_inline]] inline Floats4 clampLevels(Floats4 v)
{
    const Floats4 zero = {0, 0, 0, 0};
    const Floats4 top = zero + 255.0f;
#ifdef __SSE2__
    return Floats4(_mm_min_ps(_mm_max_ps(__m128(v), __m128(zero)), __m128(top)));
#else
    v = v < zero ? zero : v;
    return v > top ? top : v;
#endif
}

// The luma of four pixels in levels (0..255), from the channel levels.
[[gnu::always_inline]] inline Floats4 lumaLevels(Floats4 r, Floats4 g, Floats4 b)
{
    // The weights sum to 1, so a grey pixel has its own level as luma, up to float rounding, and a
    // saturation change leaves it grey.
    return r * 0.299f + g * 0.587f + b * 0.114f;
}

struct ChannelLevels
{
    Floats4 r, g, b;
};

[[gnu::always_inline]] inline ChannelLevels channelLevels(Ints4 c)
{
    // The lanes are signed, so shifting right copies the top alpha bit downwards; the masks remove
    // those copies.
    return {__builtin_convertvector((c >> 16) & 0xff, Floats4), __builtin_convertvector((c >> 8) & 0xff, Floats4),
            __builtin_convertvector(c & 0xff, Floats4)};
}

// Levels rounded half up (never negative here).
[[gnu::always_inline]] inline Ints4 roundedLevels(Floats4 v)
{
    // The conversion truncates, hence the added half. It comes after the clamp because 255.5 still
    // truncates to 255, so no second limit is needed.
    return __builtin_convertvector(clampLevels(v) + 0.5f, Ints4);
}

// Four pixels moved away from (or towards) their luma by the factor:
// (v - luma) * saturation + luma per channel, within one level of the
// computation in doubles.
[[gnu::always_inline]] inline void saturateFour(const QRgb *in, QRgb *out, float saturation)
{
    Ints4 c;
    // memcpy asks for no 16-byte alignment, which a row position does not promise, and reads the
    // complete group before anything is written, as in-place rows require.
    std::memcpy(&c, in, sizeof(c));
    const ChannelLevels v = channelLevels(c);
    const Floats4 luma = lumaLevels(v.r, v.g, v.b);
    // For the pixel (200, 100, 50) the luma is 124.2. A saturation of 2 gives 275.8, 75.8 and
    // -24.2, stored as 255, 76 and 0; a saturation of 0 gives 124 for the three channels.
    const auto level = [&](Floats4 x) { return roundedLevels((x - luma) * saturation + luma); };
    const Ints4 result = (c & int(0xff000000u)) | (level(v.r) << 16) | (level(v.g) << 8) | level(v.b);
    std::memcpy(out, &result, sizeof(result));
}

[[gnu::always_inline]] inline void greyFour(const QRgb *in, QRgb *out)
{
    Ints4 c;
    std::memcpy(&c, in, sizeof(c));
    const ChannelLevels v = channelLevels(c);
    // The same result as saturateFour with factor 0, computed once instead of per channel.
    const Ints4 grey = roundedLevels(lumaLevels(v.r, v.g, v.b));
    const Ints4 result = (c & int(0xff000000u)) | (grey << 16) | (grey << 8) | grey;
    std::memcpy(out, &result, sizeof(result));
}

QImage saturate(const QImage &frame, double saturation)
{
    const float factor = float(saturation);
    return mapRows(frame, [factor](const QRgb *in, QRgb *out, int width) {
        inSteps<4>(in, out, width, [factor](const QRgb *i, QRgb *o) { saturateFour(i, o, factor); });
    });
}

QImage grayscale(const QImage &frame)
{
    return mapRows(frame, [](const QRgb *in, QRgb *out, int width) {
        inSteps<4>(in, out, width, [](const QRgb *i, QRgb *o) { greyFour(i, o); });
    });
}


// Turns the HSL hue of four pixels by shift sixths of the circle. A hue
// rotation keeps the largest and the smallest channel (lightness and
// saturation); the third one follows the new hue. Grey stays grey.
[[gnu::always_inline]] inline void turnHue(const QRgb *in, QRgb *out, float shift)
{
    Ints4 c;
    std::memcpy(&c, in, sizeof(c));
    const Ints4 r = (c >> 16) & 0xff;
    const Ints4 g = (c >> 8) & 0xff;
    const Ints4 b = c & 0xff;
#ifdef __SSE2__
    const __m128 fr = _mm_cvtepi32_ps(__m128i(r));
    const __m128 fg = _mm_cvtepi32_ps(__m128i(g));
    const __m128 fb = _mm_cvtepi32_ps(__m128i(b));
    // SSE2 has no maximum or minimum for signed 32-bit lanes, so the comparison is done in float.
    // Levels up to 255 are exact there, and converting back loses nothing.
    const Ints4 hi = Ints4(_mm_cvttps_epi32(_mm_max_ps(_mm_max_ps(fr, fg), fb)));
    const Ints4 lo = Ints4(_mm_cvttps_epi32(_mm_min_ps(_mm_min_ps(fr, fg), fb)));
#else
    const Ints4 hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const Ints4 lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
#endif
    const Ints4 redTop = r == hi;
    const Ints4 greenTop = g == hi;
    // The difference of the two other channels places the hue within its sector. If two channels
    // tie for the largest, red is taken before green and green before blue; the formulas agree
    // there, since for r = g both red and green lead to one span.
    const Ints4 difference = redTop ? g - b : (greenTop ? b - r : r - g);
    // Everything is scaled by the span (largest minus smallest channel), so
    // that no division is needed: H is the new hue times the span.
    const Floats4 zero = {0, 0, 0, 0};
    const Floats4 span = __builtin_convertvector(hi - lo, Floats4);
    const Floats4 sector = redTop ? zero : (greenTop ? zero + 2.0f : zero + 4.0f);
    // Without the shift, H lies between -1 and 5 spans. The shift adds at most 3 either way, so H
    // stays within -4 to 8 spans and one correction by 6 in either direction is enough. For a grey
    // pixel the span is 0 and so is H.
    Floats4 H = span * (sector + shift) + __builtin_convertvector(difference, Floats4);
    H = H < zero ? H + 6.0f * span : H;
    H = H >= 6.0f * span ? H - 6.0f * span : H;
#ifdef __SSE2__
    // Clearing the sign bit gives the absolute value without a branch.
    const auto absolute = [](Floats4 v) { return Floats4(_mm_andnot_ps(_mm_set1_ps(-0.0f), __m128(v))); };
    const auto part = [&](Floats4 v) { return Floats4(_mm_min_ps(_mm_max_ps(__m128(v), __m128(zero)), __m128(span))); };
#else
    const auto absolute = [](Floats4 v) { return v < 0.0f ? -v : v; };
    const auto part = [&](Floats4 v) { return v < zero ? zero : (v > span ? span : v); };
#endif
    // The half makes the truncating conversion round to nearest. The limited part is between 0 and
    // the span, so the channels stay between lo and hi and need no further clamp.
    const Floats4 base = __builtin_convertvector(lo, Floats4) + 0.5f;
    // The channels are clipped ramps around the hue circle. (200, 100, 50) turned by 120 degrees
    // has lo 50, span 150 and H = 150 * 2 + 50 = 350. The parts become 0, 150 and 50, which gives
    // (50, 200, 100).
    const Ints4 nr = __builtin_convertvector(base + part(absolute(H - 3.0f * span) - span), Ints4);
    const Ints4 ng = __builtin_convertvector(base + part(2.0f * span - absolute(H - 2.0f * span)), Ints4);
    const Ints4 nb = __builtin_convertvector(base + part(2.0f * span - absolute(H - 4.0f * span)), Ints4);
    const Ints4 result = (c & int(0xff000000u)) | (nr << 16) | (ng << 8) | nb;
    std::memcpy(out, &result, sizeof(result));
}
} // namespace

// ---------------------------------------------------------------------------

VideoInsert::VideoInsert(InsertType type, const QString &name, QObject *parent)
    : QObject(parent)
    , m_id(QUuid::createUuid())
    , m_name(name)
    , m_type(type)
{
}

void VideoInsert::setName(const QString &name)
{
    // An equal name emits nothing, so two objects that update each other come to rest. Otherwise
    // the member is set before the signal, and a slot that calls name() sees the new text.
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged(m_name);
}

void VideoInsert::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged(m_enabled);
}

// This and the following parameter methods are the defaults for kinds without parameters, such as
// Grayscale and Invert, so callers can treat the kinds alike.
QStringList VideoInsert::parameterNames() const
{
    return {};
}

double VideoInsert::parameter(const QString &) const
{
    return 0.0;
}

void VideoInsert::setParameter(const QString &, double) {}

QJsonObject VideoInsert::parametersToJson() const
{
    return {};
}

void VideoInsert::parametersFromJson(const QJsonObject &) {}

QJsonObject VideoInsert::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), m_id.toString(QUuid::WithoutBraces));
    json.insert(QStringLiteral("type"), typeName(m_type));
    json.insert(QStringLiteral("name"), m_name);
    json.insert(QStringLiteral("enabled"), m_enabled);
    // A virtual call, so kinds with parameters add their values here without overriding toJson.
    json.insert(QStringLiteral("parameters"), parametersToJson());
    return json;
}

// The "type" entry is not read, because the kind is fixed at construction. The caller has to
// create the matching class before loading.
void VideoInsert::fromJson(const QJsonObject &json)
{
    if (json.contains(QStringLiteral("id")))
        m_id = QUuid::fromString(json.value(QStringLiteral("id")).toString());
    if (json.contains(QStringLiteral("name")))
        m_name = json.value(QStringLiteral("name")).toString();
    if (json.contains(QStringLiteral("enabled")))
        m_enabled = json.value(QStringLiteral("enabled")).toBool(true);
    // Runs even if the key is missing. The object is then empty, which puts the parameters of a
    // VideoParameterInsert back to their defaults.
    parametersFromJson(json.value(QStringLiteral("parameters")).toObject());
}

QString VideoInsert::typeName(InsertType type)
{
    // The range check covers Custom as well as integers cast to the enum from outside its values.
    const int index = int(type);
    return index >= 0 && index < kKinds ? QString::fromLatin1(kTypeKeys[index]) : QStringLiteral("Custom");
}

QString VideoInsert::displayName(InsertType type)
{
    const int index = int(type);
    return index >= 0 && index < kKinds ? QString::fromLatin1(kDisplayNames[index])
                                        : QStringLiteral("Insert video");
}

VideoInsert::InsertType VideoInsert::typeFromName(const QString &name)
{
    for (int i = 0; i < kKinds; ++i) {
        if (name == QLatin1String(kTypeKeys[i]))
            return InsertType(i);
    }
    // The name "Custom" is not in the table but also ends here, so it survives a round trip
    // through typeName.
    return Custom;
}

// ---------------------------------------------------------------------------

QImage toArgb32(const QImage &image)
{
    if (image.isNull())
        return QImage();
    if (image.format() == QImage::Format_ARGB32)
        return image.copy();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage boxBlur3x3(const QImage &image)
{
    // The blur just reads its source, so an ARGB32 image is used directly; toArgb32 would make a
    // deep copy of it.
    const QImage source = image.format() == QImage::Format_ARGB32 ? image : toArgb32(image);
    if (source.isNull())
        return QImage();
    QImage out(source.size(), QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    BoxBlur blur(source);
    for (int y = 0; y < source.height(); ++y)
        blur.row(y, line(out, y));
    return out;
}

// ---------------------------------------------------------------------------

VideoParameterInsert::VideoParameterInsert(InsertType type, QList<VideoInsertParameter> parameters,
                                           QObject *parent)
    : VideoInsert(type, displayName(type), parent)
    , m_parameters(std::move(parameters))
{
    // The last number in the constructors' parameter lists fills the value field and is replaced
    // here, so the default is what a new insert starts with.
    for (VideoInsertParameter &p : m_parameters)
        p.value = p.defaultValue;
}

int VideoParameterInsert::indexOf(const QString &name) const
{
    for (int i = 0; i < m_parameters.size(); ++i) {
        if (name == QLatin1String(m_parameters[i].name))
            return i;
    }
    return -1;
}

QStringList VideoParameterInsert::parameterNames() const
{
    QStringList names;
    for (const VideoInsertParameter &p : m_parameters)
        names.append(QString::fromLatin1(p.name));
    return names;
}

double VideoParameterInsert::parameter(const QString &name) const
{
    const int index = indexOf(name);
    return index < 0 ? 0.0 : m_parameters[index].value;
}

void VideoParameterInsert::setParameter(const QString &name, double value)
{
    const int index = indexOf(name);
    if (index < 0)
        return;
    VideoInsertParameter &p = m_parameters[index];
    const double clamped = clampToRange(value, p.minimum, p.maximum);
    // The offset moves values near zero away from it. For brightness, going from 0 to 1e-15
    // compares 1 with 1 + 1e-15 and counts as no change; compared directly it would emit signals.
    if (nearlyEqual(p.compareOffset + clamped, p.compareOffset + p.value))
        return;
    p.value = clamped;
    // Reports the stored value, not the requested one: setting redGain to 3 announces 2. Both
    // signals follow the assignment, so slots read the new state.
    emit parameterChanged(name, clamped);
    emit parametersChanged();
}

QJsonObject VideoParameterInsert::parametersToJson() const
{
    QJsonObject json;
    for (const VideoInsertParameter &p : m_parameters)
        json.insert(QLatin1String(p.name), p.value);
    return json;
}

void VideoParameterInsert::parametersFromJson(const QJsonObject &json)
{
    // Walks the insert's own parameters, not the JSON keys, so unknown keys are ignored and
    // leftovers of the earlier state are overwritten. Stored numbers are clamped too: a gamma of 9
    // loads as 5.
    for (VideoInsertParameter &p : m_parameters) {
        const QJsonValue v = json.value(QLatin1String(p.name));
        p.value = clampToRange(v.isDouble() ? v.toDouble() : p.defaultValue, p.minimum, p.maximum);
    }
}

// ---------------------------------------------------------------------------

VideoColorCorrectionInsert::VideoColorCorrectionInsert(QObject *parent)
    : VideoParameterInsert(ColorCorrection,
                           {{"redGain", 1.0, 0.0, 2.0, 0.0, 0.0},
                            {"greenGain", 1.0, 0.0, 2.0, 0.0, 0.0},
                            {"blueGain", 1.0, 0.0, 2.0, 0.0, 0.0}},
                           parent)
{
}

QImage VideoColorCorrectionInsert::process(const QImage &frame) const
{
    // Table c uses value(c), so the order red, green, blue in the constructor matters. A gain of
    // 1.5 maps 101 to 151.5, rounded to 152, and 200 to 300, limited to 255.
    std::array<uchar, 256> tables[3];
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v)
            tables[c][v] = uchar(clamp255(nearest(v * value(c))));
    }
    return applyRgbTables(frame, makeRgbTables(tables[0], tables[1], tables[2]));
}

VideoBrightnessContrastInsert::VideoBrightnessContrastInsert(QObject *parent)
    : VideoParameterInsert(BrightnessContrast,
                           {{"brightness", 0.0, -1.0, 1.0, 1.0, 0.0}, {"contrast", 1.0, 0.0, 2.0, 0.0, 0.0}},
                           parent)
{
}

QImage VideoBrightnessContrastInsert::process(const QImage &frame) const
{
    const double brightness = value(0);
    const double contrast = value(1);
    std::array<uchar, 256> table;
    // Contrast scales the distance from mid-level, and brightness is added afterwards, so contrast
    // does not scale it. With contrast 0.5 and brightness 0.1, 200 becomes 163.75 + 25.5 = 189.25,
    // stored as 189.
    for (int v = 0; v < 256; ++v)
        table[v] = uchar(clamp255(nearest(((v / 255.0 - 0.5) * contrast + 0.5 + brightness) * 255.0)));
    return applyRgbTables(frame, makeRgbTables(table, table, table));
}

VideoSaturationInsert::VideoSaturationInsert(QObject *parent)
    : VideoParameterInsert(Saturation, {{"saturation", 1.0, 0.0, 2.0, 0.0, 0.0}}, parent)
{
}

QImage VideoSaturationInsert::process(const QImage &frame) const
{
    return saturate(frame, value(0));
}

VideoGammaInsert::VideoGammaInsert(QObject *parent)
    : VideoParameterInsert(Gamma, {{"gamma", 1.0, 0.1, 5.0, 0.0, 0.0}}, parent)
{
}

QImage VideoGammaInsert::process(const QImage &frame) const
{
    const double gamma = value(0);
    // At the lower limit the exponent is set to 10 directly, so it cannot grow beyond that. A
    // gamma of 2 gives 0.5 and lifts 64 to 128, while 0 and 255 keep their values.
    const double exponent = gamma > 0.1 ? 1.0 / gamma : 10.0;
    std::array<uchar, 256> table;
    for (int v = 0; v < 256; ++v)
        table[v] = uchar(clamp255(nearest(std::pow(v / 255.0, exponent) * 255.0)));
    return applyRgbTables(frame, makeRgbTables(table, table, table));
}

// The compare offset of 181 moves the range -180..180 to 1..361, so the relative comparison does
// not meet zero.
VideoHueInsert::VideoHueInsert(QObject *parent)
    : VideoParameterInsert(Hue, {{"hueShift", 0.0, -180.0, 180.0, 181.0, 0.0}}, parent)
{
}

QImage VideoHueInsert::process(const QImage &frame) const
{
    // 60 degrees are one sixth of the circle. The parameter range limits the shift to -3..3, which
    // the single wrap in turnHue relies on; a wider range would need more wrapping there.
    const float shift = float(value(0) / 60.0);
    return mapRows(frame, [shift](const QRgb *in, QRgb *out, int width) {
        inSteps<4>(in, out, width, [shift](const QRgb *i, QRgb *o) { turnHue(i, o, shift); });
    });
}

VideoGrayscaleInsert::VideoGrayscaleInsert(QObject *parent)
    : VideoInsert(Grayscale, displayName(Grayscale), parent)
{
}

QImage VideoGrayscaleInsert::process(const QImage &frame) const
{
    return grayscale(frame);
}

VideoInvertInsert::VideoInvertInsert(QObject *parent)
    : VideoInsert(Invert, displayName(Invert), parent)
{
}

QImage VideoInvertInsert::process(const QImage &frame) const
{
    // Flipping the eight bits of a channel equals 255 minus its level, so 200 becomes 55. The mask
    // has a zero top byte, which keeps alpha.
    return mapRows(frame, [](const QRgb *in, QRgb *out, int width) {
        for (int x = 0; x < width; ++x)
            out[x] = in[x] ^ 0x00ffffffu;
    });
}

VideoOpacityInsert::VideoOpacityInsert(QObject *parent)
    : VideoParameterInsert(Opacity, {{"opacity", 1.0, 0.0, 1.0, 0.0, 0.0}}, parent)
{
}

QImage VideoOpacityInsert::process(const QImage &frame) const
{
    const double opacity = value(0);
    std::array<uint, 256> table;
    // Scales the alpha already present instead of replacing it: 128 at opacity 0.5 becomes 64. The
    // colours stay as they are, because the format is not premultiplied.
    for (int v = 0; v < 256; ++v)
        table[v] = uint(clamp255(nearest(v * opacity))) << 24;
    return mapRows(frame, [&table](const QRgb *in, QRgb *out, int width) {
        for (int x = 0; x < width; ++x)
            out[x] = table[in[x] >> 24] | (in[x] & 0x00ffffffu);
    });
}

VideoBlurInsert::VideoBlurInsert(QObject *parent)
    : VideoParameterInsert(Blur, {{"amount", 0.25, 0.0, 1.0, 0.0, 0.0}}, parent)
{
}

QImage VideoBlurInsert::process(const QImage &frame) const
{
    // An amount of 0 leaves the pixels as they are, and 1 gives the colours of the full box blur.
    return mixWithBoxBlur(frame, value(0), false);
}

VideoSharpenInsert::VideoSharpenInsert(QObject *parent)
    : VideoParameterInsert(Sharpen, {{"amount", 0.25, 0.0, 1.0, 0.0, 0.0}}, parent)
{
}

QImage VideoSharpenInsert::process(const QImage &frame) const
{
    // The difference from the blur is added: a level of 120 over a blurred 100 at amount 0.25
    // becomes 125. Flat areas have no difference and do not change.
    return mixWithBoxBlur(frame, value(0), true);
}
