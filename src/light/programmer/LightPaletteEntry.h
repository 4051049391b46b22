#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace Orvalis::Light {

// One stored value of a palette: a normalised level for one parameter of one
// fixture (or of no fixture, for a global value).
class LightPaletteEntry
{
public:
    // Merge key of the render engine: trimmed uuid, "::", trimmed parameter
    // name with its case kept. Not the palette's duplicate key.
    QString key() const;

    QJsonObject toJson() const;
    // Never fails: missing or mistyped members read as defaults; the value is
    // limited to 0..1.
    static LightPaletteEntry fromJson(const QJsonObject &json);

    QString fixtureUuid;
    int fixtureId = 0;
    QString fixtureName;
    QString groupUuid;
    QString groupName;
    QString parameterName;
    QString parameterType;
    double normalizedValue = 0.0;
    bool active = true;
    QString source;
    QDateTime updatedAt;
};

} // namespace Orvalis::Light
