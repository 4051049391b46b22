#pragma once

#include "light/render/LightCueKey.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include <cmath>
#include <new>
#include <utility>

namespace Orvalis::Light {

// One rendered value of one fixture parameter with its origin. Values are
// matched by their merge key: trimmed fixture uuid, "::", trimmed lower-cased
// parameter name. Copies share the texts; a moved-from value keeps no text.
struct RenderedLightValue
{
    RenderedLightValue() = default;
    RenderedLightValue(const RenderedLightValue &) = default;
    RenderedLightValue(RenderedLightValue &&) noexcept = default;
    RenderedLightValue &operator=(const RenderedLightValue &) = default;
    RenderedLightValue &operator=(RenderedLightValue &&other) noexcept
    {
        // Qt's texts swap on move assignment; rebuild from other instead, so
        // that other keeps no text.
        if (this != &other) {
            this->~RenderedLightValue();
            new (this) RenderedLightValue(std::move(other));
        }
        return *this;
    }
    ~RenderedLightValue() = default;

    QString fixtureUuid;
    int fixtureNumber = 0;
    QString fixtureName;
    QString parameterName;
    QString parameterType;
    double targetValue = 0.0;
    double requestedValue = 0.0;
    double fadeLevel = 1.0;
    double trackMaster = 1.0;
    double finalValue = 0.0;
    int universe = 1;
    int coarseChannel = -1;
    int fineChannel = -1;
    bool is16Bit = false;
    int dmx8Value = 0;
    int dmx16Value = 0;
    QString sourceType;
    QString sourceName;
    QString sourceId;
    QString sourceDetail;
    QString trackId;
    QString trackName;
    int trackIndex = -1;
    QString clipId;
    QString clipName;
    QString cueId;
    QString cueName;
    QString paletteId;
    QString paletteName;
    QString mergeMode;
    bool htp = false;
    bool ltp = false;
    bool htpReplaced = false;
    bool trackMasterScaled = false;
    bool grandMasterScaled = false;
    bool blackoutActive = false;
    qint64 ltpOrder = 0;
    QDateTime timestamp;
    bool active = true;
    QString error;

    QString mergeKey() const { return mergeKeyOf(fixtureUuid, parameterName); }
    static QString mergeKeyOf(const QString &fixture, const QString &parameter)
    {
        return CueKey::join(fixture.trimmed(), parameter.trimmed().toLower());
    }
};

// Lookups over a list of rendered values.
struct LightOutputSnapshot
{
    // finalValue of the first value with the merge key of the arguments;
    // -1.0 when there is none.
    static double value(const QList<RenderedLightValue> &values, const QString &fixtureId, const QString &parameter);
};

// True when a and b differ by more than epsilon.
inline bool fuzzyDiffers(double a, double b, double epsilon)
{
    return std::abs(a - b) > epsilon;
}

} // namespace Orvalis::Light

// Its members all move by a plain memory copy, so lists grow without
// copying each value.
Q_DECLARE_TYPEINFO(Orvalis::Light::RenderedLightValue, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(Orvalis::Light::RenderedLightValue)
Q_DECLARE_METATYPE(QList<Orvalis::Light::RenderedLightValue>)
