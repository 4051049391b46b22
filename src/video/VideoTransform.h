#pragma once

#include <QJsonObject>

class QJsonValue;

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

    // A scale component closer to 0 than 0.0001 becomes 0.0001 with its
    // sign (0 and non-numbers give +0.0001), so no axis ever collapses.
    static float sanitizeScale(float value);
};

// Identity for an empty value; "scale", "translation" and "rotation" are
// each read only when they are arrays of exactly three numbers.
VideoTransform videoTransformFromJson(const QJsonValue &value);
// {"scale": [x, y, z], "translation": [x, y, z], "rotation": [x, y, z]}
QJsonObject videoTransformToJson(const VideoTransform &transform);
