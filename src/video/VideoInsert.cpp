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

constexpr const char *kTypeKeys[] = {"ColorCorrection", "BrightnessContrast", "Saturation", "Gamma",
                                     "Hue",             "Grayscale",          "Invert",     "Opacity",
                                     "Blur",            "Sharpen"};
constexpr const char *kDisplayNames[] = {"Correction couleur", "Luminosite / contraste", "Saturation",
                                         "Gamma",              "Teinte / hue",           "Noir et blanc",
                                         "Inversion",          "Opacite / alpha",        "Flou leger",
                                         "Nettete"};
constexpr int kKinds = 10;

// Halves away from zero: the integer part of x + 0.5 with the sign of x.
inline int nearest(double x)
{
    return x < 0 ? int(x - 0.5) : int(x + 0.5);
}

inline int clamp255(int n)
{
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
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

inline QRgb *line(QImage &image, int y)
{
    return reinterpret_cast<QRgb *>(image.scanLine(y));
}

inline const QRgb *constLine(const QImage &image, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y));
}

// A fresh ARGB32 image of the frame's size that keeps what copy() would keep
// besides the pixels.
QImage blankLike(const QImage &frame)
{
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
    int x = 0;
    for (; x + N <= width; x += N)
        step(in + x, out + x);
    if (x < width) {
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
    return (c & 0xffu) | (quint64(c & 0xff00u) << 8) | (quint64(c & 0xff0000u) << 16)
         | (quint64(c & 0xff000000u) << 24);
}

// floor(n / 9) for n in 0..2295 (nine 8-bit values), as (n * 7282) >> 16.
constexpr uint kNinth = 7282;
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
    explicit BoxBlur(const QImage &source)
        : m_source(source)
        , m_width(source.width())
        , m_height(source.height())
        , m_columns(size_t(m_width) + 2)
    {
    }

    void row(int y, QRgb *out)
    {
        sumColumns(constLine(m_source, std::max(y - 1, 0)), constLine(m_source, y),
                   constLine(m_source, std::min(y + 1, m_height - 1)));
        m_columns[0] = m_columns[1];
        m_columns[size_t(m_width) + 1] = m_columns[size_t(m_width)];
        sumAcross(out);
    }

private:
    void sumColumns(const QRgb *a, const QRgb *b, const QRgb *c)
    {
        quint64 *sums = m_columns.data() + 1;
        int x = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        for (; x + 4 <= m_width; x += 4) {
            const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + x));
            const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + x));
            const __m128i pc = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + x));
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
        const quint64 *sums = m_columns.data();
        int x = 0;
#ifdef __SSE2__
        const __m128i ninth = _mm_set1_epi16(short(kNinth));
        const auto two = [sums, ninth](int at) {
            const __m128i s = _mm_add_epi16(
                _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(sums + at)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i *>(sums + at + 1))),
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(sums + at + 2)));
            return _mm_mulhi_epu16(s, ninth);
        };
        for (; x + 4 <= m_width; x += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(two(x), two(x + 2)));
#endif
        for (; x < m_width; ++x)
            out[x] = divideLanesBy9(sums[x] + sums[x + 1] + sums[x + 2]);
    }

    const QImage &m_source;
    const int m_width;
    const int m_height;
    std::vector<quint64> m_columns; // one spare at each end repeats the edge
};

// The frame mixed, channel by channel, with its box blur through
// table[(channel << 8) | blurred]; alpha is kept.
QImage mixWithBoxBlur(const QImage &frame, const std::vector<uchar> &table)
{
    if (frame.isNull())
        return QImage();
    const QImage source = frame.format() == QImage::Format_ARGB32 ? frame
                                                                  : frame.convertToFormat(QImage::Format_ARGB32);
    QImage out = blankLike(frame);
    if (out.isNull() || source.isNull())
        return QImage();
    const uchar *mix = table.data();
    BoxBlur blur(source);
    const int width = source.width();
    std::vector<QRgb> blurred(static_cast<size_t>(width));
    QRgb *k = blurred.data();
    for (int y = 0; y < source.height(); ++y) {
        blur.row(y, k);
        const QRgb *in = constLine(source, y);
        QRgb *p = line(out, y);
        for (int x = 0; x < width; ++x) {
            const QRgb c = in[x];
            const QRgb kc = k[x];
            p[x] = (c & 0xff000000u) | (uint(mix[((c >> 8) & 0xff00) | ((kc >> 16) & 0xff)]) << 16)
                 | (uint(mix[(c & 0xff00) | ((kc >> 8) & 0xff)]) << 8) | uint(mix[((c & 0xff) << 8) | (kc & 0xff)]);
        }
    }
    return out;
}

// Per-channel values for the luma: unit[v] is v / 255.0 and red, green and
// blue hold it times their weight, so that a sum of three entries is the
// luma to the last bit.
struct LumaTables
{
    double unit[256];
    double red[256];
    double green[256];
    double blue[256];

    LumaTables()
    {
        for (int v = 0; v < 256; ++v) {
            unit[v] = v / 255.0;
            red[v] = 0.299 * unit[v];
            green[v] = 0.587 * unit[v];
            blue[v] = 0.114 * unit[v];
        }
    }

    double luma(QRgb c) const { return red[(c >> 16) & 0xff] + green[(c >> 8) & 0xff] + blue[c & 0xff]; }
};

// Saturation of one channel value s: above 1 gives 255, not above 0 gives 0.
inline uint saturatedLevel(double s)
{
    return s > 1.0 ? 255u : (s > 0.0 ? uint(s * 255.0 + 0.5) : 0u);
}

QImage saturate(const QImage &frame, double saturation)
{
    const LumaTables t;
    return mapRows(frame, [&t, saturation](const QRgb *in, QRgb *out, int width) {
#ifdef __SSE2__
        const __m128d factor = _mm_set1_pd(saturation);
        const __m128d zero = _mm_setzero_pd();
        const __m128d one = _mm_set1_pd(1.0);
        const __m128d scale = _mm_set1_pd(255.0);
        const __m128d half = _mm_set1_pd(0.5);
        inSteps<2>(in, out, width, [&](const QRgb *i, QRgb *o) {
            const QRgb c0 = i[0];
            const QRgb c1 = i[1];
            const __m128d luma = _mm_set_pd(t.luma(c1), t.luma(c0));
            // Limiting to 0..1 before scaling gives the same levels.
            const auto channel = [&](int shift) {
                const __m128d v = _mm_set_pd(t.unit[(c1 >> shift) & 0xff], t.unit[(c0 >> shift) & 0xff]);
                __m128d s = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(v, luma), factor), luma);
                s = _mm_min_pd(_mm_max_pd(s, zero), one);
                return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(s, scale), half));
            };
            const __m128i alpha = _mm_set_epi32(0, 0, int(c1 & 0xff000000u), int(c0 & 0xff000000u));
            const __m128i rgb = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(channel(16), 16), _mm_slli_epi32(channel(8), 8)),
                                             channel(0));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(o), _mm_or_si128(alpha, rgb));
        });
#else
        for (int x = 0; x < width; ++x) {
            const QRgb c = in[x];
            const double luma = t.luma(c);
            const auto channel = [&](int shift) {
                return saturatedLevel((t.unit[(c >> shift) & 0xff] - luma) * saturation + luma);
            };
            out[x] = (c & 0xff000000u) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
        }
#endif
    });
}

QImage grayscale(const QImage &frame)
{
    const LumaTables t;
    return mapRows(frame, [&t](const QRgb *in, QRgb *out, int width) {
#ifdef __SSE2__
        const __m128d scale = _mm_set1_pd(255.0);
        const __m128d half = _mm_set1_pd(0.5);
        const __m128d top = _mm_set1_pd(255.0);
        inSteps<2>(in, out, width, [&](const QRgb *i, QRgb *o) {
            const QRgb c0 = i[0];
            const QRgb c1 = i[1];
            const __m128d luma = _mm_set_pd(t.luma(c1), t.luma(c0));
            // Never negative and at most 255 plus rounding noise.
            const __m128i v = _mm_cvttpd_epi32(_mm_min_pd(_mm_add_pd(_mm_mul_pd(luma, scale), half), top));
            const __m128i alpha = _mm_set_epi32(0, 0, int(c1 & 0xff000000u), int(c0 & 0xff000000u));
            const __m128i grey = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(v, 16), _mm_slli_epi32(v, 8)), v);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(o), _mm_or_si128(alpha, grey));
        });
#else
        for (int x = 0; x < width; ++x) {
            const QRgb c = in[x];
            const uint v = std::min(uint(t.luma(c) * 255.0 + 0.5), 255u);
            out[x] = (c & 0xff000000u) | (v << 16) | (v << 8) | v;
        }
#endif
    });
}

typedef int Ints4 __attribute__((vector_size(16)));
typedef float Floats4 __attribute__((vector_size(16)));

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
    const Ints4 hi = Ints4(_mm_cvttps_epi32(_mm_max_ps(_mm_max_ps(fr, fg), fb)));
    const Ints4 lo = Ints4(_mm_cvttps_epi32(_mm_min_ps(_mm_min_ps(fr, fg), fb)));
#else
    const Ints4 hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const Ints4 lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
#endif
    const Ints4 redTop = r == hi;
    const Ints4 greenTop = g == hi;
    const Ints4 difference = redTop ? g - b : (greenTop ? b - r : r - g);
    const Floats4 zero = {0, 0, 0, 0};
    const Floats4 one = zero + 1.0f;
    const Floats4 six = zero + 6.0f;
    const Floats4 sector = redTop ? zero : (greenTop ? zero + 2.0f : zero + 4.0f);
    const Floats4 span = __builtin_convertvector(hi - lo, Floats4);
    const Floats4 inverse = hi == lo ? zero : one / span;
    Floats4 h = __builtin_convertvector(difference, Floats4) * inverse + sector + shift;
    h = h < zero ? h + six : h;
    h = h >= six ? h - six : h;
#ifdef __SSE2__
    const auto absolute = [](Floats4 v) { return Floats4(_mm_andnot_ps(_mm_set1_ps(-0.0f), __m128(v))); };
    const auto unit = [&](Floats4 v) { return Floats4(_mm_min_ps(_mm_max_ps(__m128(v), __m128(zero)), __m128(one))); };
#else
    const auto absolute = [](Floats4 v) { return v < 0.0f ? -v : v; };
    const auto unit = [&](Floats4 v) { return v < zero ? zero : (v > one ? one : v); };
#endif
    const Floats4 base = __builtin_convertvector(lo, Floats4) + 0.5f;
    const Ints4 nr = __builtin_convertvector(base + span * unit(absolute(h - 3.0f) - 1.0f), Ints4);
    const Ints4 ng = __builtin_convertvector(base + span * unit(2.0f - absolute(h - 2.0f)), Ints4);
    const Ints4 nb = __builtin_convertvector(base + span * unit(2.0f - absolute(h - 4.0f)), Ints4);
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
    json.insert(QStringLiteral("parameters"), parametersToJson());
    return json;
}

void VideoInsert::fromJson(const QJsonObject &json)
{
    if (json.contains(QStringLiteral("id")))
        m_id = QUuid::fromString(json.value(QStringLiteral("id")).toString());
    if (json.contains(QStringLiteral("name")))
        m_name = json.value(QStringLiteral("name")).toString();
    if (json.contains(QStringLiteral("enabled")))
        m_enabled = json.value(QStringLiteral("enabled")).toBool(true);
    parametersFromJson(json.value(QStringLiteral("parameters")).toObject());
}

QString VideoInsert::typeName(InsertType type)
{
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
    if (nearlyEqual(p.compareOffset + clamped, p.compareOffset + p.value))
        return;
    p.value = clamped;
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
    const double exponent = gamma > 0.1 ? 1.0 / gamma : 10.0;
    std::array<uchar, 256> table;
    for (int v = 0; v < 256; ++v)
        table[v] = uchar(clamp255(nearest(std::pow(v / 255.0, exponent) * 255.0)));
    return applyRgbTables(frame, makeRgbTables(table, table, table));
}

VideoHueInsert::VideoHueInsert(QObject *parent)
    : VideoParameterInsert(Hue, {{"hueShift", 0.0, -180.0, 180.0, 181.0, 0.0}}, parent)
{
}

QImage VideoHueInsert::process(const QImage &frame) const
{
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
    const double amount = value(0);
    const double keep = 1.0 - amount;
    std::vector<uchar> table(256 * 256);
    for (int c = 0; c < 256; ++c) {
        for (int k = 0; k < 256; ++k)
            table[size_t(c << 8 | k)] = uchar(clamp255(nearest(c * keep + k * amount)));
    }
    return mixWithBoxBlur(frame, table);
}

VideoSharpenInsert::VideoSharpenInsert(QObject *parent)
    : VideoParameterInsert(Sharpen, {{"amount", 0.25, 0.0, 1.0, 0.0, 0.0}}, parent)
{
}

QImage VideoSharpenInsert::process(const QImage &frame) const
{
    const double amount = value(0);
    std::vector<uchar> table(256 * 256);
    for (int c = 0; c < 256; ++c) {
        for (int k = 0; k < 256; ++k)
            table[size_t(c << 8 | k)] = uchar(clamp255(nearest(c + (c - k) * amount)));
    }
    return mixWithBoxBlur(frame, table);
}
