#include "video/VideoInsert.h"

#include <QJsonValue>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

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

// The same 256-entry table applied to R, G and B of every pixel.
void applyRgbTable(QImage &image, const std::array<uchar, 256> &red, const std::array<uchar, 256> &green,
                   const std::array<uchar, 256> &blue)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        QRgb *p = line(image, y);
        for (int x = 0; x < width; ++x) {
            const QRgb c = p[x];
            p[x] = (c & 0xff000000u) | (uint(red[(c >> 16) & 0xff]) << 16) | (uint(green[(c >> 8) & 0xff]) << 8)
                 | blue[c & 0xff];
        }
    }
}

// Four 8-bit channels spread into four 16-bit lanes, so that nine pixels can
// be summed in one integer without carries between channels.
inline quint64 spread(QRgb c)
{
    return (c & 0xffu) | (quint64(c & 0xff00u) << 8) | (quint64(c & 0xff0000u) << 16)
         | (quint64(c & 0xff000000u) << 24);
}

inline QRgb divideLanesBy9(quint64 sum)
{
    const uint b = uint(sum & 0xffff) / 9u;
    const uint g = uint((sum >> 16) & 0xffff) / 9u;
    const uint r = uint((sum >> 32) & 0xffff) / 9u;
    const uint a = uint(sum >> 48) / 9u;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Produces the 3x3 box blur of an ARGB32 image one row at a time, from the
// sums of three neighbouring pixels along each row. Row y of the source may
// be overwritten once blurredRow(y) has returned: the rows it still needs
// were summed already.
class BoxBlurRows
{
public:
    explicit BoxBlurRows(const QImage &source)
        : m_source(source)
        , m_width(source.width())
        , m_height(source.height())
        , m_sums(3 * size_t(m_width))
        , m_row(size_t(m_width))
    {
    }

    // Rows must be asked for in order from 0.
    const QRgb *blurredRow(int y)
    {
        if (y == 0) {
            sumRow(0, 0);
            m_prev = m_cur = 0;
        } else {
            m_prev = m_cur;
            m_cur = m_next;
        }
        const int nextRow = std::min(y + 1, m_height - 1);
        m_next = nextRow == y ? m_cur : freeSlot();
        if (m_next != m_cur)
            sumRow(nextRow, m_next);

        const quint64 *a = slot(m_prev);
        const quint64 *b = slot(m_cur);
        const quint64 *c = slot(m_next);
        QRgb *out = m_row.data();
        for (int x = 0; x < m_width; ++x)
            out[x] = divideLanesBy9(a[x] + b[x] + c[x]);
        return out;
    }

private:
    quint64 *slot(int index) { return m_sums.data() + size_t(index) * size_t(m_width); }

    int freeSlot() const
    {
        for (int i = 0; i < 3; ++i) {
            if (i != m_prev && i != m_cur)
                return i;
        }
        return 0;
    }

    void sumRow(int y, int index)
    {
        const QRgb *in = reinterpret_cast<const QRgb *>(m_source.constScanLine(y));
        quint64 *out = slot(index);
        const int last = m_width - 1;
        quint64 left = spread(in[0]);
        quint64 mid = left;
        for (int x = 0; x < m_width; ++x) {
            const quint64 right = spread(in[std::min(x + 1, last)]);
            out[x] = left + mid + right;
            left = mid;
            mid = right;
        }
    }

    const QImage &m_source;
    const int m_width;
    const int m_height;
    std::vector<quint64> m_sums;
    std::vector<QRgb> m_row;
    int m_prev = 0;
    int m_cur = 0;
    int m_next = 0;
};

// Runs the blur row by row over the working image and mixes each channel
// of the blurred row into it in place through table[channel][blurred].
void mixWithBoxBlur(QImage &image, const std::vector<uchar> &table)
{
    const auto mix = [&table](uint c, uint k) { return table[(c << 8) | k]; };
    BoxBlurRows blur(image);
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *k = blur.blurredRow(y);
        QRgb *p = line(image, y);
        for (int x = 0; x < width; ++x) {
            const QRgb c = p[x];
            const QRgb kc = k[x];
            p[x] = (c & 0xff000000u) | (uint(mix((c >> 16) & 0xff, (kc >> 16) & 0xff)) << 16)
                 | (uint(mix((c >> 8) & 0xff, (kc >> 8) & 0xff)) << 8) | uint(mix(c & 0xff, kc & 0xff));
        }
    }
}


typedef int Ints4 __attribute__((vector_size(16)));
typedef float Floats4 __attribute__((vector_size(16)));

typedef double Doubles4 __attribute__((vector_size(32)));

// Calls step on every group of four pixels of every row; the last pixels of
// a row go through a padded copy.
template<typename Step>
void forEachFour(QImage &image, Step step)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        QRgb *p = line(image, y);
        int x = 0;
        for (; x + 4 <= width; x += 4)
            step(p + x);
        if (x < width) {
            QRgb rest[4] = {0, 0, 0, 0};
            std::memcpy(rest, p + x, size_t(width - x) * sizeof(QRgb));
            step(rest);
            std::memcpy(p + x, rest, size_t(width - x) * sizeof(QRgb));
        }
    }
}

// Turns the HSL hue of four pixels by shift sixths of the circle. A hue
// rotation keeps the largest and the smallest channel (lightness and
// saturation); the third one follows the new hue. Grey stays grey.
inline void turnHue(QRgb *pixels, float shift)
{
    Ints4 c;
    std::memcpy(&c, pixels, sizeof(c));
    const Ints4 r = (c >> 16) & 0xff;
    const Ints4 g = (c >> 8) & 0xff;
    const Ints4 b = c & 0xff;
    const Ints4 hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const Ints4 lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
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
    const auto absolute = [](Floats4 v) { return v < 0.0f ? -v : v; };
    const auto unit = [&](Floats4 v) { return v < zero ? zero : (v > one ? one : v); };
    const Floats4 base = __builtin_convertvector(lo, Floats4) + 0.5f;
    const Ints4 nr = __builtin_convertvector(base + span * unit(absolute(h - 3.0f) - 1.0f), Ints4);
    const Ints4 ng = __builtin_convertvector(base + span * unit(2.0f - absolute(h - 2.0f)), Ints4);
    const Ints4 nb = __builtin_convertvector(base + span * unit(2.0f - absolute(h - 4.0f)), Ints4);
    const Ints4 out = (c & int(0xff000000u)) | (nr << 16) | (ng << 8) | nb;
    std::memcpy(pixels, &out, sizeof(out));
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
    BoxBlurRows blur(source);
    const size_t rowBytes = size_t(source.width()) * sizeof(QRgb);
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(out.scanLine(y), blur.blurredRow(y), rowBytes);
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
    QImage image = toArgb32(frame);
    if (image.isNull())
        return image;
    std::array<uchar, 256> tables[3];
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v)
            tables[c][v] = uchar(clamp255(nearest(v * value(c))));
    }
    applyRgbTable(image, tables[0], tables[1], tables[2]);
    return image;
}

VideoBrightnessContrastInsert::VideoBrightnessContrastInsert(QObject *parent)
    : VideoParameterInsert(BrightnessContrast,
                           {{"brightness", 0.0, -1.0, 1.0, 1.0, 0.0}, {"contrast", 1.0, 0.0, 2.0, 0.0, 0.0}},
                           parent)
{
}

QImage VideoBrightnessContrastInsert::process(const QImage &frame) const
{
    QImage image = toArgb32(frame);
    if (image.isNull())
        return image;
    const double brightness = value(0);
    const double contrast = value(1);
    std::array<uchar, 256> table;
    for (int v = 0; v < 256; ++v)
        table[v] = uchar(clamp255(nearest(((v / 255.0 - 0.5) * contrast + 0.5 + brightness) * 255.0)));
    applyRgbTable(image, table, table, table);
    return image;
}

namespace {

void saturate(QImage &image, double saturation)
{
    forEachFour(image, [saturation](QRgb *pixels) {
        Ints4 c;
        std::memcpy(&c, pixels, sizeof(c));
        const Doubles4 r = __builtin_convertvector((c >> 16) & 0xff, Doubles4) / 255.0;
        const Doubles4 g = __builtin_convertvector((c >> 8) & 0xff, Doubles4) / 255.0;
        const Doubles4 b = __builtin_convertvector(c & 0xff, Doubles4) / 255.0;
        const Doubles4 luma = 0.299 * r + 0.587 * g + 0.114 * b;
        // Above 1 gives 255 and not above 0 gives 0: the same as limiting
        // the value to 0..1 before scaling.
        const auto channel = [&](Doubles4 v) {
            Doubles4 s = (v - luma) * saturation + luma;
            s = s > 1.0 ? 1.0 : s;
            s = s > 0.0 ? s : 0.0;
            return __builtin_convertvector(s * 255.0 + 0.5, Ints4);
        };
        const Ints4 out = (c & int(0xff000000u)) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
        std::memcpy(pixels, &out, sizeof(out));
    });
}

} // namespace

VideoSaturationInsert::VideoSaturationInsert(QObject *parent)
    : VideoParameterInsert(Saturation, {{"saturation", 1.0, 0.0, 2.0, 0.0, 0.0}}, parent)
{
}

QImage VideoSaturationInsert::process(const QImage &frame) const
{
    QImage image = toArgb32(frame);
    if (image.isNull())
        return image;
    const double saturation = value(0);
    saturate(image, saturation);
    return image;
}

VideoGammaInsert::VideoGammaInsert(QObject *parent)
    : VideoParameterInsert(Gamma, {{"gamma", 1.0, 0.1, 5.0, 0.0, 0.0}}, parent)
{
}

QImage VideoGammaInsert::process(const QImage &frame) const
{
    QImage image = toArgb32(frame);
    if (image.isNull())
        return image;
    const double gamma = value(0);
    const double exponent = gamma > 0.1 ? 1.0 / gamma : 10.0;
    std::array<uchar, 256> table;
    for (int v = 0; v < 256; ++v)
        table[v] = uchar(clamp255(nearest(std::pow(v / 255.0, exponent) * 255.0)));
    applyRgbTable(image, table, table, table);
    return image;
}

VideoHueInsert::VideoHueInsert(QObject *parent)
    : VideoParameterInsert(Hue, {{"hueShift", 0.0, -180.0, 180.0, 181.0, 0.0}}, parent)
{
}

QImage VideoHueInsert::process(const QImage &frame) const
{
    QImage image = toArgb32(frame);
    if (image.isNull())
        return image;
    const float shift = float(value(0) / 60.0);
    forEachFour(image, [shift](QRgb *pixels) { turnHue(pixels, shift); });
    return image;
}

VideoGrayscaleInsert::VideoGrayscaleInsert(QObject *parent)
    : VideoInsert(Grayscale, displayName(Grayscale), parent)
{
}

QImage VideoGrayscaleInsert::process(const QImage &frame) const
{
    QImage image = toArgb32(frame);
    if (image.isNull())
        return image;
    forEachFour(image, [](QRgb *pixels) {
        Ints4 c;
        std::memcpy(&c, pixels, sizeof(c));
        const Doubles4 r = __builtin_convertvector((c >> 16) & 0xff, Doubles4);
        const Doubles4 g = __builtin_convertvector((c >> 8) & 0xff, Doubles4);
        const Doubles4 b = __builtin_convertvector(c & 0xff, Doubles4);
        // Never negative and at most 255 plus rounding noise.
        Ints4 v = __builtin_convertvector((r / 255.0 * 0.299 + g / 255.0 * 0.587 + b / 255.0 * 0.114) * 255.0 + 0.5, Ints4);
        v = v > 255 ? 255 : v;
        const Ints4 out = (c & int(0xff000000u)) | (v << 16) | (v << 8) | v;
        std::memcpy(pixels, &out, sizeof(out));
    });
    return image;
}

VideoInvertInsert::VideoInvertInsert(QObject *parent)
    : VideoInsert(Invert, displayName(Invert), parent)
{
}

QImage VideoInvertInsert::process(const QImage &frame) const
{
    QImage image = toArgb32(frame);
    if (image.isNull())
        return image;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        QRgb *p = line(image, y);
        for (int x = 0; x < width; ++x)
            p[x] ^= 0x00ffffffu;
    }
    return image;
}

VideoOpacityInsert::VideoOpacityInsert(QObject *parent)
    : VideoParameterInsert(Opacity, {{"opacity", 1.0, 0.0, 1.0, 0.0, 0.0}}, parent)
{
}

QImage VideoOpacityInsert::process(const QImage &frame) const
{
    QImage image = toArgb32(frame);
    if (image.isNull())
        return image;
    const double opacity = value(0);
    std::array<uint, 256> table;
    for (int v = 0; v < 256; ++v)
        table[v] = uint(clamp255(nearest(v * opacity))) << 24;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        QRgb *p = line(image, y);
        for (int x = 0; x < width; ++x)
            p[x] = table[p[x] >> 24] | (p[x] & 0x00ffffffu);
    }
    return image;
}

VideoBlurInsert::VideoBlurInsert(QObject *parent)
    : VideoParameterInsert(Blur, {{"amount", 0.25, 0.0, 1.0, 0.0, 0.0}}, parent)
{
}

QImage VideoBlurInsert::process(const QImage &frame) const
{
    QImage image = toArgb32(frame);
    if (image.isNull())
        return image;
    const double amount = value(0);
    const double keep = 1.0 - amount;
    std::vector<uchar> table(256 * 256);
    for (int c = 0; c < 256; ++c) {
        for (int k = 0; k < 256; ++k)
            table[size_t(c << 8 | k)] = uchar(clamp255(nearest(c * keep + k * amount)));
    }
    mixWithBoxBlur(image, table);
    return image;
}

VideoSharpenInsert::VideoSharpenInsert(QObject *parent)
    : VideoParameterInsert(Sharpen, {{"amount", 0.25, 0.0, 1.0, 0.0, 0.0}}, parent)
{
}

QImage VideoSharpenInsert::process(const QImage &frame) const
{
    QImage image = toArgb32(frame);
    if (image.isNull())
        return image;
    const double amount = value(0);
    std::vector<uchar> table(256 * 256);
    for (int c = 0; c < 256; ++c) {
        for (int k = 0; k < 256; ++k)
            table[size_t(c << 8 | k)] = uchar(clamp255(nearest(c + (c - k) * amount)));
    }
    mixWithBoxBlur(image, table);
    return image;
}
