#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QRectF>

#include <array>

class QJsonValue;
class QVariant;

// Three-axis placement of a picture: scale, translation and rotation about
// x, y and z. A plain value.
struct VideoTransform
{
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float scaleZ = 1.0f;
    float translationX = 0.0f;
    float translationY = 0.0f;
    float translationZ = 0.0f;
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    float rotationZ = 0.0f;

    // Equal to the default transform within 0.0001 per component.
    bool isIdentity() const;

    // The editing limits: a stored value beyond them, or not finite, is
    // brought back to them where it is read.
    static constexpr float maxScale = 10.0f;
    static constexpr float maxTranslation = 10.0f;
    static constexpr float maxRotation = 360.0f;

    // A scale component that is zero, positive below 0.0001 or NaN becomes
    // +0.0001; a negative one above -0.0001 becomes -0.0001, so no axis
    // ever collapses and mirroring survives; a magnitude above maxScale
    // (infinity included) becomes maxScale with its sign.
    static float sanitizeScale(float value);
    // NaN becomes 0; anything else is held within -limit..limit.
    static float sanitizeOffset(float value, float limit);
    // Every component guarded: scale by sanitizeScale, translation and
    // rotation by sanitizeOffset with their limits.
    VideoTransform sanitized() const;
};

// Equal when each of the nine components differs by at most 0.0001.
bool operator==(const VideoTransform &a, const VideoTransform &b);
inline bool operator!=(const VideoTransform &a, const VideoTransform &b) { return !(a == b); }

// Identity for a value with no keys; "scale", "translation" and "rotation"
// are read with readVector3, then every component is guarded (sanitized).
VideoTransform videoTransformFromJson(const QJsonValue &value);
// {"scale": [x, y, z], "translation": [x, y, z], "rotation": [x, y, z]}
QJsonObject videoTransformToJson(const VideoTransform &transform);
// The same three keys in a variant map of variant lists (the play payload).
VideoTransform videoTransformFromVariant(const QVariant &value);

// An array of exactly three elements gives its numbers, an element that is
// not a number giving its default; anything else gives the three defaults.
std::array<float, 3> readVector3(const QJsonValue &value, float defaultX, float defaultY,
                                 float defaultZ);

// Maps a point through the transform relative to a reference rectangle,
// with a perspective divide; a translation of 1 moves by one width.
QPointF mapThroughVideoTransform(const QPointF &point, const VideoTransform &transform,
                                 const QRectF &rect);
// The point that maps onto the given one (Newton iteration, at most ten
// rounds, within the rectangle grown by four times its larger side).
QPointF unmapThroughVideoTransform(const QPointF &point, const VideoTransform &transform,
                                   const QRectF &rect);
