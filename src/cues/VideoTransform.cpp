/*
 * Reads, guards, compares and writes picture placements, and maps points through them in both
 * directions. Both readers gather three vectors and pass them through one assembling step that
 * sanitizes every component, so stored values come out finite and within the limits. The forward
 * mapping builds a matrix about the rectangle's centre and adds perspective; the reverse has no
 * formula of its own but calls the forward one repeatedly until the result lands on the wanted
 * point. The two therefore stay in step when the forward mapping changes.
 */
#include "cues/VideoTransform.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QMatrix4x4>
#include <QVariant>
#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMinScale = 0.0001f;
constexpr float kEqualTolerance = 0.0001f;

bool near(float a, float b)
{
    // A NaN on either side makes the comparison false, so a transform holding one equals nothing,
    // not even itself.
    return std::fabs(a - b) <= kEqualTolerance;
}

QJsonArray triple(float x, float y, float z)
{
    return QJsonArray{double(x), double(y), double(z)};
}

// Exactly three elements each converted by the variant itself, else the defaults.
std::array<float, 3> readVariantVector3(const QVariantMap &map, const char *key, float defaultValue)
{
    const QVariantList list = map.value(QLatin1String(key)).toList();
    if (list.size() != 3)
        return {defaultValue, defaultValue, defaultValue};
    // Numeric text such as "2.5" is accepted here, whereas readVector3 would put the default in
    // its place.
    return {list.at(0).toFloat(), list.at(1).toFloat(), list.at(2).toFloat()};
}

} // namespace

bool VideoTransform::isIdentity() const
{
    return *this == VideoTransform();
}

float VideoTransform::sanitizeScale(float value)
{
    // NaN has to be caught before the clamp, which would hand it back unchanged. Negative zero
    // passes the >= test too and so becomes the positive minimum.
    if (std::isnan(value) || (value >= 0.0f && value < kMinScale))
        return kMinScale;
    if (value < 0.0f && value > -kMinScale)
        return -kMinScale;
    return std::clamp(value, -maxScale, maxScale);
}

float VideoTransform::sanitizeOffset(float value, float limit)
{
    if (std::isnan(value))
        return 0.0f;
    return std::clamp(value, -limit, limit);
}

VideoTransform VideoTransform::sanitized() const
{
    VideoTransform t;
    t.scaleX = sanitizeScale(scaleX);
    t.scaleY = sanitizeScale(scaleY);
    t.scaleZ = sanitizeScale(scaleZ);
    t.translationX = sanitizeOffset(translationX, maxTranslation);
    t.translationY = sanitizeOffset(translationY, maxTranslation);
    t.translationZ = sanitizeOffset(translationZ, maxTranslation);
    t.rotationX = sanitizeOffset(rotationX, maxRotation);
    t.rotationY = sanitizeOffset(rotationY, maxRotation);
    t.rotationZ = sanitizeOffset(rotationZ, maxRotation);
    return t;
}

bool operator==(const VideoTransform &a, const VideoTransform &b)
{
    return near(a.scaleX, b.scaleX) && near(a.scaleY, b.scaleY) && near(a.scaleZ, b.scaleZ)
        && near(a.translationX, b.translationX) && near(a.translationY, b.translationY)
        && near(a.translationZ, b.translationZ) && near(a.rotationX, b.rotationX)
        && near(a.rotationY, b.rotationY) && near(a.rotationZ, b.rotationZ);
}

std::array<float, 3> readVector3(const QJsonValue &value, float defaultX, float defaultY,
                                 float defaultZ)
{
    // A value that is not an array converts to an empty one, so the size test covers that case as
    // well.
    const QJsonArray array = value.toArray();
    if (array.size() != 3)
        return {defaultX, defaultY, defaultZ};
    const float defaults[3] = {defaultX, defaultY, defaultZ};
    std::array<float, 3> out{};
    for (int i = 0; i < 3; ++i) {
        const QJsonValue item = array.at(i);
        out[size_t(i)] = item.isDouble() ? float(item.toDouble()) : defaults[i];
    }
    return out;
}

namespace {

// A transform of the three vectors, every component guarded.
VideoTransform assembled(const std::array<float, 3> &scale, const std::array<float, 3> &translation,
                         const std::array<float, 3> &rotation)
{
    VideoTransform t;
    t.scaleX = scale[0];
    t.scaleY = scale[1];
    t.scaleZ = scale[2];
    t.translationX = translation[0];
    t.translationY = translation[1];
    t.translationZ = translation[2];
    t.rotationX = rotation[0];
    t.rotationY = rotation[1];
    t.rotationZ = rotation[2];
    return t.sanitized();
}

} // namespace

VideoTransform videoTransformFromJson(const QJsonValue &value)
{
    VideoTransform t;
    const QJsonObject object = value.toObject();
    if (object.isEmpty())
        return t;
    const auto scale = readVector3(object.value(QStringLiteral("scale")), 1.0f, 1.0f, 1.0f);
    const auto translation = readVector3(object.value(QStringLiteral("translation")), 0.0f, 0.0f, 0.0f);
    const auto rotation = readVector3(object.value(QStringLiteral("rotation")), 0.0f, 0.0f, 0.0f);
    return assembled(scale, translation, rotation);
}

VideoTransform videoTransformFromVariant(const QVariant &value)
{
    VideoTransform t;
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return t;
    const auto scale = readVariantVector3(map, "scale", 1.0f);
    const auto translation = readVariantVector3(map, "translation", 0.0f);
    const auto rotation = readVariantVector3(map, "rotation", 0.0f);
    return assembled(scale, translation, rotation);
}

QJsonObject videoTransformToJson(const VideoTransform &t)
{
    QJsonObject object;
    object.insert(QStringLiteral("scale"), triple(t.scaleX, t.scaleY, t.scaleZ));
    object.insert(QStringLiteral("translation"),
                  triple(t.translationX, t.translationY, t.translationZ));
    object.insert(QStringLiteral("rotation"), triple(t.rotationX, t.rotationY, t.rotationZ));
    return object;
}

QPointF mapThroughVideoTransform(const QPointF &point, const VideoTransform &t, const QRectF &rect)
{
    // Written as negated comparisons so that a NaN width or height also returns the point
    // unchanged.
    if (!(rect.width() > 0.0) || !(rect.height() > 0.0) || t.isIdentity())
        return point;
    const QPointF centre = rect.center();
    const double ux = std::max(rect.width(), 1.0);
    const double uy = std::max(rect.height(), 1.0);
    // Depth has no side of its own in the rectangle, so a z translation of 1 moves by the larger
    // side.
    const double uz = std::max(ux, uy);

    QMatrix4x4 m;
    // The calls take effect on the point in reverse order: scale first, then rotation about x, y
    // and z, and translation last. Reordering them would change the placement, for instance by
    // making the rotation swing the translation around.
    m.translate(float(t.translationX * ux), float(t.translationY * uy), float(t.translationZ * uz));
    m.rotate(t.rotationZ, 0.0f, 0.0f, 1.0f);
    m.rotate(t.rotationY, 0.0f, 1.0f, 0.0f);
    m.rotate(t.rotationX, 1.0f, 0.0f, 0.0f);
    m.scale(t.scaleX, t.scaleY, t.scaleZ);
    // Taken relative to the centre, so scaling and rotation leave the middle of the picture in
    // place; the centre is added back at the end.
    const QVector3D v = m.map(QVector3D(float(point.x() - centre.x()), float(point.y() - centre.y()), 0.0f));

    // Perspective, with the depth held short of the eye.
    const double d = 4.0 * uz;
    // With a larger side of 100 the eye is at 400: z = 100 enlarges by 400 / 300, about 1.33, and
    // z = -100 shrinks to 0.8. The clamp stops z at 380, which limits the enlargement to 20 and
    // keeps the divisor from reaching zero or changing sign.
    const double z = std::clamp(double(v.z()), -0.95 * d, 0.95 * d);
    const double k = d / std::max(1.0, d - z);
    return {centre.x() + double(v.x()) * k, centre.y() + double(v.y()) * k};
}

QPointF unmapThroughVideoTransform(const QPointF &point, const VideoTransform &t, const QRectF &rect)
{
    if (!(rect.width() > 0.0) || !(rect.height() > 0.0) || t.isIdentity())
        return point;
    const double margin = 4.0 * std::max({rect.width(), rect.height(), 1.0});
    const QRectF area = rect.adjusted(-margin, -margin, margin, margin);
    const auto clampIn = [&area](QPointF p) {
        return QPointF(std::clamp(p.x(), area.left(), area.right()),
                       std::clamp(p.y(), area.top(), area.bottom()));
    };

    // The wanted point itself is the first guess, which is close when the transform is mild.
    QPointF q = clampIn(point);
    for (int round = 0; round < 10; ++round) {
        const QPointF f = mapThroughVideoTransform(q, t, rect);
        const QPointF e = f - point;
        if (std::hypot(e.x(), e.y()) <= 0.01)
            break;
        // Stepping one unit along x and along y measures how the mapped point moves, which gives
        // the four slopes without a derivative of the perspective formula.
        const QPointF fx = mapThroughVideoTransform(q + QPointF(1.0, 0.0), t, rect);
        const QPointF fy = mapThroughVideoTransform(q + QPointF(0.0, 1.0), t, rect);
        const double a = fx.x() - f.x();
        const double b = fy.x() - f.x();
        const double c = fx.y() - f.y();
        const double dd = fy.y() - f.y();
        const double det = a * dd - c * b;
        // The slopes are nearly dependent, as when the picture is turned edge-on, and dividing
        // would throw the guess far off; the last estimate is kept.
        if (std::fabs(det) <= 1e-6)
            break;
        // Solves the two-by-two system for the correction. For a plain scale of 2 the determinant
        // is 4, and an x error of 10 moves the guess back by 2 * 10 / 4 = 5.
        q.rx() -= (dd * e.x() - b * e.y()) / det;
        q.ry() -= (a * e.y() - c * e.x()) / det;
        q = clampIn(q);
    }
    // Also reached when the rounds run out, so the result is the latest estimate and not
    // necessarily an exact match.
    return q;
}
