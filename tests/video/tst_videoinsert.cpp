/*
 * Checks what the video inserts do to pixels, how they store parameters and names, and how they
 * read and write JSON. Most expected pixels come from a second, plain implementation: make()
 * builds an insert and sets its parameters, reference() computes the same effect one pixel at a
 * time in doubles, and maxDifference() reduces the two images to one number that is held against a
 * tolerance. knownPixels() uses fixed colours instead and does not depend on reference(). The
 * later tests need no image: they count signals with QSignalSpy and read values back through the
 * insert's getters and toJson().
 */
#include "OrvTest.h"

#include "video/VideoInsert.h"

#include <QColor>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QVariantMap>

#include <cmath>
#include <memory>

namespace {

using Type = VideoInsert::InsertType;
using Params = QVariantMap;

// Maps an enum value to a new insert owned by the caller. The kinds listed here have a concrete
// class; Custom and unlisted values reach default and give a null pointer, which must not be
// dereferenced. A new kind needs a case here before the tests below can build it.
std::unique_ptr<VideoInsert> make(Type type)
{
    switch (type) {
    case VideoInsert::ColorCorrection: return std::make_unique<VideoColorCorrectionInsert>();
    case VideoInsert::BrightnessContrast: return std::make_unique<VideoBrightnessContrastInsert>();
    case VideoInsert::Saturation: return std::make_unique<VideoSaturationInsert>();
    case VideoInsert::Gamma: return std::make_unique<VideoGammaInsert>();
    case VideoInsert::Hue: return std::make_unique<VideoHueInsert>();
    case VideoInsert::Grayscale: return std::make_unique<VideoGrayscaleInsert>();
    case VideoInsert::Invert: return std::make_unique<VideoInvertInsert>();
    case VideoInsert::Opacity: return std::make_unique<VideoOpacityInsert>();
    case VideoInsert::Blur: return std::make_unique<VideoBlurInsert>();
    case VideoInsert::Sharpen: return std::make_unique<VideoSharpenInsert>();
    default: return {};
    }
}

// Builds the insert, then sets just the parameters named in params; the others keep the insert's
// own defaults. The type has to be one of the concrete kinds, because a non-empty map would make
// the loop dereference a null insert.
std::unique_ptr<VideoInsert> make(Type type, const Params &params)
{
    auto insert = make(type);
    // The values go through setParameter(), so the insert's limits apply to them: a gamma of 0.05
    // from a test row is stored as 0.1.
    for (auto it = params.begin(); it != params.end(); ++it)
        insert->setParameter(it.key(), it.value().toDouble());
    return insert;
}

int nearest(double x)
{
    return x < 0 ? int(x - 0.5) : int(x + 0.5);
}

// Brings a rounded value back into the range of a channel. It has to run before qRgba(), which
// keeps just the low eight bits: red 200 with a gain of 1.7 gives 340, which must end as 255 and
// not wrap to 84.
int clamp255(int n)
{
    return qBound(0, n, 255);
}

// The straightforward form: every pixel read through pixel(), nine reads per
// blurred pixel, one QColor per pixel for the hue.
QImage blurReference(const QImage &in)
{
    // A null input has size 0x0, so this image is null too, the loops do not run and null is
    // returned.
    QImage out(in.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    for (int y = 0; y < in.height(); ++y) {
        for (int x = 0; x < in.width(); ++x) {
            int a = 0, r = 0, g = 0, b = 0;
            for (int j = -1; j <= 1; ++j) {
                for (int i = -1; i <= 1; ++i) {
                    // Coordinates outside the image are pulled back to the nearest edge pixel, so
                    // there are nine reads everywhere and the divisor stays 9. At the corner (0,
                    // 0) of a larger image the pixel itself is read four times, because the
                    // offsets -1 and 0 in both directions land on it.
                    const QRgb p = in.pixel(qBound(0, x + i, in.width() - 1), qBound(0, y + j, in.height() - 1));
                    a += qAlpha(p);
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
            }
            // Integer division drops the remainder, so a sum of 17 gives 1 and not 2. Alpha is
            // averaged like the colours, and the colours are not weighted by alpha: a fully
            // transparent pixel still adds its colour to its neighbours.
            out.setPixel(x, y, qRgba(r / 9, g / 9, b / 9, a / 9));
        }
    }
    return out;
}

// Kinds computed with vector arithmetic, within one level of the formula.
bool vectorised(Type type)
{
    // process() allows these kinds a difference of 1 and demands an exact match from the others,
    // so this list has to follow any change in how a kind is computed.
    return type == VideoInsert::Hue || type == VideoInsert::Saturation || type == VideoInsert::Grayscale
        || type == VideoInsert::Blur || type == VideoInsert::Sharpen;
}

// Computes the expected image for one insert. It must be given the same frame as the insert, not
// the image that frame was converted from, since the conversion can already have changed pixels.
// Each case changes ch, or a, or both, and the single setPixel() at the end of the loop stores
// them; parts a case does not touch keep the source value.
QImage reference(Type type, const Params &params, const QImage &frame)
{
    QImage in = frame.convertToFormat(QImage::Format_ARGB32);
    QImage out = in.copy();
    // The fallbacks given to p repeat the inserts' defaults, such as 0.25 for amount and 1 for the
    // gains. A row with empty Params therefore also checks that a new insert starts with these
    // values.
    const auto p = [&](const char *name, double fallback) { return params.value(name, fallback).toDouble(); };
    // The blurred image is made once, from the unchanged input, before the pixel loop. For the
    // other kinds k stays null and is not read.
    const QImage k = (type == VideoInsert::Blur || type == VideoInsert::Sharpen) ? blurReference(in) : QImage();
    for (int y = 0; y < in.height(); ++y) {
        for (int x = 0; x < in.width(); ++x) {
            const QRgb c = in.pixel(x, y);
            int a = qAlpha(c), r = qRed(c), g = qGreen(c), b = qBlue(c);
            int ch[3] = {r, g, b};
            switch (type) {
            case VideoInsert::ColorCorrection: {
                const double gains[3] = {p("redGain", 1), p("greenGain", 1), p("blueGain", 1)};
                for (int i = 0; i < 3; ++i)
                    ch[i] = clamp255(nearest(ch[i] * gains[i]));
                break;
            }
            case VideoInsert::BrightnessContrast:
                // Contrast scales the distance from the middle value 0.5; brightness is added
                // afterwards and is not scaled. With contrast 0 and brightness 0 every channel
                // becomes 0.5 * 255 = 127.5, which rounds to 128.
                for (int &v : ch)
                    v = clamp255(nearest(((v / 255.0 - 0.5) * p("contrast", 1) + 0.5 + p("brightness", 0)) * 255));
                break;
            case VideoInsert::Saturation: {
                // The three weights add up to 1, so for a grey pixel l equals each channel and the
                // saturation factor has nothing to scale.
                const double l = 0.299 * (r / 255.0) + 0.587 * (g / 255.0) + 0.114 * (b / 255.0);
                for (int &v : ch) {
                    const double s = (v / 255.0 - l) * p("saturation", 1) + l;
                    // Limits and rounds in one step. Pure red has l = 0.299, so at saturation 0
                    // each channel becomes int(76.245 + 0.5) = 76. At saturation 1.6 its green is
                    // (0 - 0.299) * 1.6 + 0.299, about -0.18, and ends at 0, while its red goes
                    // over 1 and ends at 255.
                    v = s > 1 ? 255 : (s > 0 ? qMin(255, int(s * 255 + 0.5)) : 0);
                }
                break;
            }
            case VideoInsert::Gamma: {
                const double gamma = qBound(0.1, p("gamma", 1), 5.0);
                // The lowest gamma uses the literal exponent 10 in place of a quotient. Above it
                // the exponent is the inverse: gamma 2 gives 0.5, which lifts a channel of 64 to
                // about 127.7, stored as 128.
                const double e = gamma > 0.1 ? 1 / gamma : 10;
                for (int &v : ch)
                    v = clamp255(nearest(std::pow(v / 255.0, e) * 255));
                break;
            }
            case VideoInsert::Hue: {
                QColor color = QColor::fromRgba(c);
                float h, s, l, alpha;
                color.getHslF(&h, &s, &l, &alpha);
                // QColor reports a hue of -1 for colours without one, such as greys. Those have
                // saturation 0, so any valid hue gives the same colour back, and 0 is used.
                if (h < 0)
                    h = 0;
                double shifted = p("hueShift", 0) / 360 + h;
                // Hue is counted in full turns and wrapped into 0 to 1, the range setHslF()
                // accepts. Blue has h of about 0.667, so -180 degrees leads to 0.167, which is
                // yellow, with no wrap. Red shifted by -73 degrees gives about -0.203 and wraps to
                // 0.797. A value of exactly 1 is left as it is.
                while (shifted < 0)
                    shifted += 1;
                while (shifted > 1)
                    shifted -= 1;
                color.setHslF(float(shifted), s, l, qAlpha(c) / 255.0f);
                const QRgb o = color.rgba();
                // Alpha is read back from the colour as well, because it went through the same
                // conversion to float and back.
                ch[0] = qRed(o), ch[1] = qGreen(o), ch[2] = qBlue(o), a = qAlpha(o);
                break;
            }
            case VideoInsert::Grayscale: {
                // The weighted sum is rounded once and shared by the three channels, so the result
                // is a true grey. Pure green gives 0.587 * 255 = 149.685, stored as 150.
                const int v = clamp255(nearest((r / 255.0 * 0.299 + g / 255.0 * 0.587 + b / 255.0 * 0.114) * 255));
                ch[0] = ch[1] = ch[2] = v;
                break;
            }
            case VideoInsert::Invert:
                for (int &v : ch)
                    v = 255 - v;
                break;
            case VideoInsert::Opacity:
                // Alpha alone changes, so the colour survives even where the pixel becomes fully
                // transparent. Opacity 0.37 turns alpha 255 into 94.35, stored as 94.
                a = clamp255(nearest(a * p("opacity", 1)));
                break;
            case VideoInsert::Blur:
            case VideoInsert::Sharpen: {
                // The averaged alpha in kc is ignored: blur and sharpen keep the alpha of the
                // source pixel.
                const QRgb kc = k.pixel(x, y);
                const int kk[3] = {qRed(kc), qGreen(kc), qBlue(kc)};
                const double amount = p("amount", 0.25);
                for (int i = 0; i < 3; ++i) {
                    // Blur moves a channel toward the mean and sharpen moves it away by the same
                    // share. For 200 over a mean of 100 with amount 0.25, blur gives 150 + 25 =
                    // 175 and sharpen gives 200 + 25 = 225. Amount 0 leaves 200 in both.
                    ch[i] = type == VideoInsert::Blur ? clamp255(nearest(ch[i] * (1 - amount) + kk[i] * amount))
                                                      : clamp255(nearest(ch[i] + (ch[i] - kk[i]) * amount));
                }
                break;
            }
            default: break;
            }
            out.setPixel(x, y, qRgba(ch[0], ch[1], ch[2], a));
        }
    }
    return out;
}

// Largest difference of one channel; -1 when size or format differ.
int maxDifference(const QImage &a, const QImage &b)
{
    // A null image has no ARGB32 format, so it gives -1 even against another null one. Callers
    // with a tolerance must also ask for a result of at least 0, since -1 would pass an upper
    // limit alone.
    if (a.size() != b.size() || a.format() != QImage::Format_ARGB32 || b.format() != QImage::Format_ARGB32)
        return -1;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Alpha counts like a colour, and colours count even under alpha 0, so a change that
            // cannot be seen on screen is still reported.
            worst = qMax(worst, qMax(qMax(qAbs(qAlpha(p) - qAlpha(q)), qAbs(qRed(p) - qRed(q))),
                                     qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)))));
        }
    }
    return worst;
}

// 3x3: black, white, half-transparent colours and a few mid values.
QImage tinyImage()
{
    QImage image(3, 3, QImage::Format_ARGB32);
    // Listed row by row, so entry 5 lands at x = 2, y = 1. Two entries carry a colour under alpha
    // 0 and alpha 1; a premultiplied format cannot hold those colours, so they are lost or coarser
    // once the frame is converted.
    const QRgb pixels[9] = {qRgba(0, 0, 0, 255),     qRgba(255, 255, 255, 255), qRgba(255, 0, 0, 128),
                            qRgba(0, 255, 0, 128),   qRgba(17, 200, 90, 255),   qRgba(128, 128, 128, 0),
                            qRgba(250, 120, 5, 200), qRgba(3, 64, 255, 255),    qRgba(201, 77, 140, 1)};
    for (int i = 0; i < 9; ++i)
        image.setPixel(i % 3, i / 3, pixels[i]);
    return image;
}

QImage randomImage(int width, int height, quint32 seed)
{
    // A fixed seed gives the same pixels on every run, so a failure can be repeated. generate()
    // fills all 32 bits, which makes alpha random as well.
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate());
    }
    return image;
}

QImage filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A 3x3 image of one colour whose centre red is `centre` and whose other
// eight reds are given.
QImage redNeighbourhood(int centre, const QList<int> &others)
{
    QImage image = filled(3, 3, qRgba(0, 0, 0, 255));
    // Counts the neighbours alone: at the centre the conditional does not evaluate others[i++].
    // The list is thus read in row order without a gap, and it must hold eight values, or the last
    // reads go past its end.
    int i = 0;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, qRgba(x == 1 && y == 1 ? centre : others[i++], 0, 0, 255));
    }
    return image;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data runs first and fills the table
// that its partner reads with QFETCH, one run per row. The tests build their own inserts, so
// nothing carries over from one to the next.
class TestVideoInsert : public QObject
{
    Q_OBJECT

private slots:
    // Each kind against its formula computed here, on the tiny image in
    // several pixel formats; the vectorised kinds may differ by one level.
    void process_data()
    {
        // Enum values travel as int and are cast back in the test. QFETCH finds a column by its
        // name and checks its type, so both have to agree with addColumn.
        QTest::addColumn<int>("type");
        QTest::addColumn<Params>("params");
        QTest::addColumn<int>("format");

        // These rows share an ARGB32 frame and so test the arithmetic without a change of format.
        // Gain 2.0 and brightness 1.0 push channels past 255, and brightness -0.3 with contrast
        // 1.4 takes black to -0.5, so the limits are tested too.
        const QList<QPair<QByteArray, QPair<Type, Params>>> cases{
            {"colour gains default", {VideoInsert::ColorCorrection, {}}},
            {"colour gains mixed", {VideoInsert::ColorCorrection, {{"redGain", 0.5}, {"greenGain", 1.7}, {"blueGain", 2.0}}}},
            {"colour gains zero", {VideoInsert::ColorCorrection, {{"redGain", 0.0}, {"greenGain", 0.0}, {"blueGain", 0.0}}}},
            {"brightness contrast default", {VideoInsert::BrightnessContrast, {}}},
            {"brightness contrast mixed", {VideoInsert::BrightnessContrast, {{"brightness", -0.3}, {"contrast", 1.4}}}},
            {"brightness contrast max", {VideoInsert::BrightnessContrast, {{"brightness", 1.0}, {"contrast", 2.0}}}},
            {"saturation zero", {VideoInsert::Saturation, {{"saturation", 0.0}}}},
            {"saturation one", {VideoInsert::Saturation, {}}},
            {"saturation 1.6", {VideoInsert::Saturation, {{"saturation", 1.6}}}},
            {"gamma one", {VideoInsert::Gamma, {}}},
            {"gamma 2.2", {VideoInsert::Gamma, {{"gamma", 2.2}}}},
            {"gamma 0.05 clamped", {VideoInsert::Gamma, {{"gamma", 0.05}}}},
            {"hue 0", {VideoInsert::Hue, {}}},
            {"hue 180", {VideoInsert::Hue, {{"hueShift", 180.0}}}},
            {"hue -73", {VideoInsert::Hue, {{"hueShift", -73.0}}}},
            {"grayscale", {VideoInsert::Grayscale, {}}},
            {"invert", {VideoInsert::Invert, {}}},
            {"opacity one", {VideoInsert::Opacity, {}}},
            {"opacity 0.37", {VideoInsert::Opacity, {{"opacity", 0.37}}}},
            {"opacity zero", {VideoInsert::Opacity, {{"opacity", 0.0}}}},
            {"blur default", {VideoInsert::Blur, {}}},
            {"blur zero", {VideoInsert::Blur, {{"amount", 0.0}}}},
            {"blur full", {VideoInsert::Blur, {{"amount", 1.0}}}},
            {"sharpen default", {VideoInsert::Sharpen, {}}},
            {"sharpen zero", {VideoInsert::Sharpen, {{"amount", 0.0}}}},
            {"sharpen full", {VideoInsert::Sharpen, {{"amount", 1.0}}}},
        };
        for (const auto &c : cases)
            QTest::newRow(c.first.constData()) << int(c.second.first) << c.second.second << int(QImage::Format_ARGB32);
        // From here on the frame is not ARGB32 and has to be converted on the way. RGB32 and
        // RGB888 carry no alpha, so their pixels count as opaque.
        QTest::newRow("rgb32 frame, hue 90") << int(VideoInsert::Hue) << Params{{"hueShift", 90.0}} << int(QImage::Format_RGB32);
        QTest::newRow("premultiplied frame, gamma 2")
            << int(VideoInsert::Gamma) << Params{{"gamma", 2.0}} << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("premultiplied frame, sharpen") << int(VideoInsert::Sharpen) << Params{} << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("rgb888 frame, saturation 0.4")
            << int(VideoInsert::Saturation) << Params{{"saturation", 0.4}} << int(QImage::Format_RGB888);
    }
    void process()
    {
        QFETCH(int, type);
        QFETCH(Params, params);
        QFETCH(int, format);
        const QImage frame = tinyImage().convertToFormat(QImage::Format(format));
        // copy() makes a deep copy. A plain assignment would share the pixel data with frame, and
        // a write into that data could then go unnoticed.
        const QImage before = frame.copy();
        auto insert = make(Type(type), params);

        const QImage result = insert->process(frame);

        QCOMPARE(result.format(), QImage::Format_ARGB32);
        const int tolerance = vectorised(Type(type)) ? 1 : 0;
        // The reference is computed from the converted frame. A wrong size or format shows up here
        // as -1 and fails the lower limit in the next check.
        const int difference = maxDifference(result, reference(Type(type), params, frame));
        QVERIFY2(difference >= 0 && difference <= tolerance, qPrintable(QString::number(difference)));
        // process() must leave the caller's frame alone, both its pixels and its format, although
        // the result has a format of its own.
        QCOMPARE(frame, before);
        QCOMPARE(frame.format(), QImage::Format(format));
        // A null frame gives a null result, whatever the kind and its parameters.
        QVERIFY(insert->process(QImage()).isNull());
    }

    // Named cases of the formulas, checked by value.
    void knownPixels_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Params>("params");
        QTest::addColumn<QImage>("frame");
        QTest::addColumn<QRgb>("expected"); // at (1, 1), or (0, 0) on a 1x1 frame

        QTest::newRow("contrast 0 gives 128") << int(VideoInsert::BrightnessContrast) << Params{{"contrast", 0.0}}
                                              << filled(3, 3, qRgba(3, 250, 77, 40)) << qRgba(128, 128, 128, 40);
        QTest::newRow("hue 180: red to cyan") << int(VideoInsert::Hue) << Params{{"hueShift", 180.0}}
                                              << filled(3, 3, qRgba(255, 0, 0, 255)) << qRgba(0, 255, 255, 255);
        QTest::newRow("hue 180 keeps alpha 128") << int(VideoInsert::Hue) << Params{{"hueShift", 180.0}}
                                                 << filled(3, 3, qRgba(255, 0, 0, 128)) << qRgba(0, 255, 255, 128);
        QTest::newRow("hue -180 keeps alpha 128") << int(VideoInsert::Hue) << Params{{"hueShift", -180.0}}
                                                  << filled(3, 3, qRgba(0, 0, 255, 128)) << qRgba(255, 255, 0, 128);
        QTest::newRow("hue leaves grey") << int(VideoInsert::Hue) << Params{{"hueShift", 120.0}}
                                         << filled(3, 3, qRgba(90, 90, 90, 7)) << qRgba(90, 90, 90, 7);
        QTest::newRow("saturation 0 rounds halves up") << int(VideoInsert::Saturation) << Params{{"saturation", 0.0}}
                                                       << filled(3, 3, qRgba(255, 0, 0, 255)) << qRgba(76, 76, 76, 255);
        QTest::newRow("opacity 0 keeps colour") << int(VideoInsert::Opacity) << Params{{"opacity", 0.0}}
                                                << filled(3, 3, qRgba(10, 20, 30, 255)) << qRgba(10, 20, 30, 0);
        // Seven neighbours of 144 and one of 142 add up to 1150; with the centre that is 1350, a
        // mean of 150. Amount 1.0 then gives 200 + (200 - 150) = 250.
        QTest::newRow("sharpen 200 over mean 150 gives 250")
            << int(VideoInsert::Sharpen) << Params{{"amount", 1.0}}
            << redNeighbourhood(200, {144, 144, 144, 144, 142, 144, 144, 144}) << qRgba(250, 0, 0, 255);
        // The neighbours add up to 250, with the centre 450, a mean of 50. 200 + 150 = 350 is out
        // of range and ends at 255.
        QTest::newRow("sharpen 200 over mean 50 clamps to 255")
            << int(VideoInsert::Sharpen) << Params{{"amount", 1.0}}
            << redNeighbourhood(200, {31, 31, 31, 31, 32, 31, 31, 32}) << qRgba(255, 0, 0, 255);
        // The sum is 9 + 8 = 17, and 17 / 9 is about 1.89. A mean that rounds would give 2, so
        // this row tells cutting from rounding.
        QTest::newRow("blur of red sum 17 gives 1") << int(VideoInsert::Blur) << Params{{"amount", 1.0}}
                                                    << redNeighbourhood(9, {1, 1, 1, 1, 1, 1, 1, 1}) << qRgba(1, 0, 0, 255);
        // All nine reads land on the one pixel, so each sum is nine times the channel and divides
        // back without loss.
        QTest::newRow("blur of one pixel keeps it") << int(VideoInsert::Blur) << Params{{"amount", 1.0}}
                                                    << filled(1, 1, qRgba(9, 99, 199, 77)) << qRgba(9, 99, 199, 77);
    }
    void knownPixels()
    {
        QFETCH(int, type);
        QFETCH(Params, params);
        QFETCH(QImage, frame);
        QFETCH(QRgb, expected);
        const QPoint at = frame.width() == 1 ? QPoint(0, 0) : QPoint(1, 1);
        // Compared exactly, also for the vectorised kinds, which may be off by one elsewhere. The
        // result is not premultiplied, so the colour under alpha 0 can be read back.
        QCOMPARE(make(Type(type), params)->process(frame).pixel(at), expected);
    }

    void boxBlur()
    {
        // boxBlur3x3() is called directly, with no amount mixed in, and has to match
        // blurReference() without any tolerance.
        const QImage frame = redNeighbourhood(9, {1, 1, 1, 1, 1, 1, 1, 1});
        QCOMPARE(qRed(boxBlur3x3(frame).pixel(1, 1)), 1);
        // An RGB32 input makes the function deal with a format other than the ARGB32 it returns.
        // The reference gets the same pixels converted, with alpha 255 throughout.
        const QImage random = randomImage(7, 5, 3).convertToFormat(QImage::Format_RGB32);
        const QImage before = random.copy();
        const QImage blurred = boxBlur3x3(random);
        QCOMPARE(maxDifference(blurred, blurReference(random.convertToFormat(QImage::Format_ARGB32))), 0);
        QCOMPARE(random, before);
        QVERIFY(boxBlur3x3(QImage()).isNull());
        QVERIFY(toArgb32(QImage()).isNull());
        // In a single column the left and right neighbours are the pixel itself. The mean of a
        // flat image is its own colour, alpha 4 included, so nothing may change.
        QCOMPARE(maxDifference(boxBlur3x3(filled(1, 4, qRgba(1, 2, 3, 4))), filled(1, 4, qRgba(1, 2, 3, 4))), 0);
    }

    // The vectorised kinds against the per-pixel form on a frame of random
    // pixels: within one level.
    void fastFormsMatchPerPixel_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Params>("params");
        QTest::addColumn<int>("tolerance");
        // The shifts take in both limits, zero and fractions; 59.99 lies just below 60 degrees,
        // where the conversion from hue to RGB passes into another sector. addRow() formats the
        // value into the row name, which keeps the names distinct.
        for (double shift : {-180.0, -120.5, -33.3, 0.0, 1.0, 59.99, 90.0, 179.0, 180.0})
            QTest::addRow("hue %g", shift) << int(VideoInsert::Hue) << Params{{"hueShift", shift}} << 1;
        for (double amount : {0.0, 0.25, 0.5, 0.8, 1.0}) {
            QTest::addRow("blur %g", amount) << int(VideoInsert::Blur) << Params{{"amount", amount}} << 1;
            QTest::addRow("sharpen %g", amount) << int(VideoInsert::Sharpen) << Params{{"amount", amount}} << 1;
        }
        for (double saturation : {0.0, 0.37, 1.0, 1.6, 2.0})
            QTest::addRow("saturation %g", saturation) << int(VideoInsert::Saturation)
                                                       << Params{{"saturation", saturation}} << 1;
        QTest::addRow("grayscale") << int(VideoInsert::Grayscale) << Params{} << 1;
    }
    void fastFormsMatchPerPixel()
    {
        QFETCH(int, type);
        QFETCH(Params, params);
        QFETCH(int, tolerance);
        // The width of 61 is not a multiple of 2, 4 or 8, so a loop that takes pixels in groups of
        // such a size also meets an incomplete group in each row.
        const QImage frame = randomImage(61, 37, 7);
        const int difference = maxDifference(make(Type(type), params)->process(frame), reference(Type(type), params, frame));
        QVERIFY2(difference >= 0 && difference <= tolerance, qPrintable(QString::number(difference)));
    }

    void setParameter()
    {
        VideoColorCorrectionInsert insert;
        QSignalSpy one(&insert, &VideoInsert::parameterChanged);
        QSignalSpy all(&insert, &VideoInsert::parametersChanged);
        // 3.0 is over the upper limit of 2, so 2.0 is stored, and the signal carries the stored
        // value rather than the requested one.
        insert.setParameter(QStringLiteral("redGain"), 3.0);
        QCOMPARE(insert.parameter(QStringLiteral("redGain")), 2.0);
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.at(0).at(0).toString(), QStringLiteral("redGain"));
        QCOMPARE(one.at(0).at(1).toDouble(), 2.0);
        QCOMPARE(all.size(), 1);
        // Three calls but one change: 2.0 is already stored, redgain is unknown because names are
        // case-sensitive, and NaN takes greenGain from 1 to 0. Each spy therefore goes from 1 to
        // 2.
        insert.setParameter(QStringLiteral("redGain"), 2.0);
        insert.setParameter(QStringLiteral("redgain"), 0.5);
        insert.setParameter(QStringLiteral("greenGain"), std::nan(""));
        QCOMPARE(insert.parameter(QStringLiteral("greenGain")), 0.0);
        // An unknown name also reads as 0.0, so that value alone does not show that a parameter
        // exists.
        QCOMPARE(insert.parameter(QStringLiteral("redgain")), 0.0);
        QCOMPARE(one.size(), 2);
        QCOMPARE(all.size(), 2);

        // Near zero: brightness and hue shift compare with an offset.
        VideoBrightnessContrastInsert bc;
        QSignalSpy bcSpy(&bc, &VideoInsert::parametersChanged);
        // A purely relative comparison would treat any step away from 0 as a change. Here 1e-14
        // counts as equal to 0 and emits nothing, while 0.001 is reported.
        bc.setParameter(QStringLiteral("brightness"), 1e-14);
        QCOMPARE(bcSpy.size(), 0);
        bc.setParameter(QStringLiteral("brightness"), 0.001);
        QCOMPARE(bcSpy.size(), 1);

        VideoGammaInsert gamma;
        gamma.setParameter(QStringLiteral("gamma"), 0.05);
        QCOMPARE(gamma.parameter(QStringLiteral("gamma")), 0.1);
    }

    void names()
    {
        // The lookup is case-sensitive, and a name it does not know gives Custom. The same value
        // comes back for the name Custom itself, so a caller cannot tell the two apart.
        QCOMPARE(VideoInsert::typeFromName(QStringLiteral("hue")), VideoInsert::Custom);
        QCOMPARE(VideoInsert::typeFromName(QStringLiteral("Hue")), VideoInsert::Hue);
        QCOMPARE(VideoInsert::typeFromName(QStringLiteral("Custom")), VideoInsert::Custom);
        QCOMPARE(VideoInsert::typeName(VideoInsert::Hue), QStringLiteral("Hue"));
        QCOMPARE(VideoInsert::typeName(VideoInsert::Custom), QStringLiteral("Custom"));
        QCOMPARE(VideoInsert::displayName(VideoInsert::InsertType(42)), QStringLiteral("Insert video"));
        // Relies on the concrete kinds having the enum values 0 to 9 without a gap: make() would
        // return null for any other value and the next line would dereference it.
        for (int t = 0; t < 10; ++t) {
            auto insert = make(Type(t));
            QCOMPARE(int(insert->type()), t);
            QCOMPARE(insert->name(), VideoInsert::displayName(Type(t)));
            QCOMPARE(VideoInsert::typeFromName(VideoInsert::typeName(Type(t))), Type(t));
            QVERIFY(insert->isEnabled());
            QVERIFY(!insert->id().isNull());
        }
        QCOMPARE(VideoSharpenInsert().parameterNames(), QStringList{QStringLiteral("amount")});
        // The list stands in parentheses because the preprocessor would otherwise take the commas
        // inside the braces as separators of macro arguments.
        QCOMPARE(VideoColorCorrectionInsert().parameterNames(),
                 (QStringList{QStringLiteral("redGain"), QStringLiteral("greenGain"), QStringLiteral("blueGain")}));
        QVERIFY(VideoInvertInsert().parameterNames().isEmpty());

        VideoInvertInsert insert;
        QSignalSpy named(&insert, &VideoInsert::nameChanged);
        QSignalSpy enabled(&insert, &VideoInsert::enabledChanged);
        // Setting the name or state an insert already has emits nothing, so each spy sees just the
        // one real change below.
        insert.setName(insert.name());
        insert.setEnabled(true);
        insert.setName(QStringLiteral("x"));
        insert.setEnabled(false);
        QCOMPARE(named.size(), 1);
        QCOMPARE(enabled.size(), 1);
        QCOMPARE(enabled.at(0).at(0).toBool(), false);
    }

    void jsonRoundTrip()
    {
        VideoBrightnessContrastInsert insert;
        insert.setName(QStringLiteral("Scene"));
        insert.setEnabled(false);
        insert.setParameter(QStringLiteral("brightness"), -0.25);
        insert.setParameter(QStringLiteral("contrast"), 1.5);
        const QJsonObject json = insert.toJson();
        QCOMPARE(json.value("type").toString(), QStringLiteral("BrightnessContrast"));
        QCOMPARE(json.value("id").toString(), insert.id().toString(QUuid::WithoutBraces));
        QVERIFY(!json.value("id").toString().contains('{'));

        VideoBrightnessContrastInsert copy;
        QSignalSpy spy(&copy, &VideoInsert::parametersChanged);
        QSignalSpy named(&copy, &VideoInsert::nameChanged);
        // Loading is silent: the name and both parameters change here, yet neither spy records a
        // signal. A listener on these signals is not told about a load.
        copy.fromJson(json);
        // Comparing the JSON covers the id as well, so the copy has to take over the saved id in
        // place of its own.
        QCOMPARE(copy.toJson(), json);
        QCOMPARE(spy.size() + named.size(), 0);
        QCOMPARE(VideoGrayscaleInsert().toJson().value("parameters").toObject(), QJsonObject());
    }

    // Bad or missing values: defaults, limits, null id; nothing else lost.
    void jsonRead_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<double>("expected");

        QTest::newRow("no parameters: blur default") << int(VideoInsert::Blur) << QJsonObject{} << "amount" << 0.25;
        QTest::newRow("parameters not an object") << int(VideoInsert::Sharpen) << QJsonObject{{"parameters", 3}} << "amount" << 0.25;
        // A number out of range goes to the nearest limit, so 0 becomes 0.1 and 400 becomes 180. A
        // value of the wrong type is not converted: the text 0.5 gives the default 1.0.
        QTest::newRow("gamma 0 reads 0.1") << int(VideoInsert::Gamma) << QJsonObject{{"parameters", QJsonObject{{"gamma", 0}}}} << "gamma" << 0.1;
        QTest::newRow("hueShift 400 reads 180") << int(VideoInsert::Hue) << QJsonObject{{"parameters", QJsonObject{{"hueShift", 400}}}} << "hueShift" << 180.0;
        QTest::newRow("text reads default") << int(VideoInsert::Opacity) << QJsonObject{{"parameters", QJsonObject{{"opacity", "0.5"}}}} << "opacity" << 1.0;
        QTest::newRow("in range kept") << int(VideoInsert::Saturation) << QJsonObject{{"parameters", QJsonObject{{"saturation", 0.3}}}} << "saturation" << 0.3;
    }
    void jsonRead()
    {
        QFETCH(int, type);
        QFETCH(QJsonObject, json);
        QFETCH(QString, parameter);
        QFETCH(double, expected);
        auto insert = make(Type(type));
        // 0.7 is in range for each kind in the table and differs from each expected value, so the
        // check below passes just if fromJson() wrote the parameter, even where the JSON has no
        // entry for it.
        insert->setParameter(parameter, 0.7);
        const QUuid id = insert->id();
        const QString name = insert->name();
        insert->fromJson(json);
        QCOMPARE(insert->parameter(parameter), expected);
        // A missing id or name leaves the current one in place, while a missing parameter goes
        // back to its default.
        QCOMPARE(insert->id(), id);
        QCOMPARE(insert->name(), name);
        QVERIFY(insert->isEnabled());
    }

    void jsonFields()
    {
        VideoOpacityInsert insert;
        insert.setEnabled(false);
        // Here the keys exist but hold unusable values: text that is no UUID gives a null id, and
        // an enabled value that is not a boolean counts as true, although the insert was disabled
        // before.
        insert.fromJson({{"id", "not a uuid"}, {"name", "Fond"}, {"enabled", "yes"}});
        QVERIFY(insert.id().isNull());
        QCOMPARE(insert.name(), QStringLiteral("Fond"));
        QVERIFY(insert.isEnabled());
        const QUuid id = QUuid::createUuid();
        // The id is accepted in the form without braces, the one toJson() writes.
        insert.fromJson({{"id", id.toString(QUuid::WithoutBraces)}, {"enabled", false}});
        QCOMPARE(insert.id(), id);
        QVERIFY(!insert.isEnabled());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here,
// after the class definition.
ORV_TEST_MAIN(TestVideoInsert)
#include "tst_videoinsert.moc"
