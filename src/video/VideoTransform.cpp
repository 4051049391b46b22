/*
 * Turns a VideoTransform into a JSON object of three-number arrays and back. Reading starts from
 * the identity transform and overwrites a group only when readTriple accepts its whole array, so a
 * damaged group keeps its defaults while the others still load. Scale components pass through
 * sanitizeScale on the way in; translation and rotation are taken as read, and writing clamps
 * nothing.
 */
#include "video/VideoTransform.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace {

constexpr float kMinScale = 0.0001f;

// The three numbers of key when it holds exactly three numbers.
bool readTriple(const QJsonObject &object, const char *key, float out[3])
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    if (array.size() != 3)
        return false;
    // The whole array is checked before out is written, so a rejected one leaves out untouched.
    // Finiteness is tested after narrowing: 1e300 is a valid double but becomes infinite as a
    // float, and is refused.
    for (const QJsonValue &item : array) {
        if (!item.isDouble() || !std::isfinite(float(item.toDouble())))
            return false;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = float(array.at(i).toDouble());
    return true;
}

QJsonArray triple(float x, float y, float z)
{
    return QJsonArray{double(x), double(y), double(z)};
}

} // namespace

float VideoTransform::sanitizeScale(float value)
{
    if (!std::isfinite(value))
        return kMinScale;
    // 0.00005 gives 0.0001 and -0.00005 gives -0.0001; -0.0 has its sign bit set but equals zero,
    // so it gives +0.0001.
    if (std::fabs(value) < kMinScale)
        return std::signbit(value) && value != 0.0f ? -kMinScale : kMinScale;
    return value;
}

VideoTransform videoTransformFromJson(const QJsonValue &value)
{
    VideoTransform transform;
    if (!value.isObject())
        return transform;
    const QJsonObject object = value.toObject();
    float v[3];
    if (readTriple(object, "scale", v)) {
        transform.scaleX = VideoTransform::sanitizeScale(v[0]);
        transform.scaleY = VideoTransform::sanitizeScale(v[1]);
        transform.scaleZ = VideoTransform::sanitizeScale(v[2]);
    }
    if (readTriple(object, "translation", v)) {
        transform.translationX = v[0];
        transform.translationY = v[1];
        transform.translationZ = v[2];
    }
    if (readTriple(object, "rotation", v)) {
        transform.rotationX = v[0];
        transform.rotationY = v[1];
        transform.rotationZ = v[2];
    }
    return transform;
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
