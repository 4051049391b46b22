#include "cues/AutomationClip.h"

#include <cmath>

namespace {

QString readString(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

double readNumber(const QJsonObject &object, const char *key, double fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return fallback;
    return value.toDouble();
}

bool readBool(const QJsonObject &object, const char *key, bool fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isBool() ? value.toBool() : fallback;
}

} // namespace

AutomationClip AutomationClip::fromJson(const QJsonObject &object)
{
    AutomationClip clip;
    clip.parameterId = readString(object, "parameterId");
    clip.parameterName = readString(object, "parameterName");
    clip.ownerId = readString(object, "ownerId");
    clip.ownerName = readString(object, "ownerName");
    clip.duration = object.contains(QLatin1String("duration"))
                        ? readNumber(object, "duration", clip.duration)
                        : readNumber(object, "durationSec", clip.duration);
    clip.active = readBool(object, "active", clip.active);
    clip.loopEnabled = readBool(object, "loopEnabled", clip.loopEnabled);
    const QJsonValue loopCount = object.value(QLatin1String("loopCount"));
    if (loopCount.isDouble() && loopCount.toDouble() == std::trunc(loopCount.toDouble())
        && std::fabs(loopCount.toDouble()) <= 2147483647.0)
        clip.loopCount = loopCount.toInt();
    clip.inPoint = readNumber(object, "inPoint", clip.inPoint);
    clip.outPoint = readNumber(object, "outPoint", clip.duration);
    clip.loopStart = readNumber(object, "loopStart", clip.inPoint);
    clip.loopEnd = readNumber(object, "loopEnd", clip.outPoint);
    clip.points = object.value(QLatin1String("points")).toArray();
    clip.curvesByOscAddress = object.value(QLatin1String("curvesByOscAddress")).toObject();
    return clip;
}

QJsonObject AutomationClip::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("parameterId"), parameterId);
    object.insert(QStringLiteral("parameterName"), parameterName);
    object.insert(QStringLiteral("ownerId"), ownerId);
    object.insert(QStringLiteral("ownerName"), ownerName);
    object.insert(QStringLiteral("duration"), duration);
    object.insert(QStringLiteral("active"), active);
    object.insert(QStringLiteral("loopEnabled"), loopEnabled);
    object.insert(QStringLiteral("loopCount"), loopCount);
    object.insert(QStringLiteral("inPoint"), inPoint);
    object.insert(QStringLiteral("outPoint"), outPoint);
    object.insert(QStringLiteral("loopStart"), loopStart);
    object.insert(QStringLiteral("loopEnd"), loopEnd);
    object.insert(QStringLiteral("curvesByOscAddress"), curvesByOscAddress);
    object.insert(QStringLiteral("points"), points);
    return object;
}
