/*
 * Checks the uuid of a palette drag before writing any output.
 */
#include "light/PaletteDragPayload.h"

#include "light/LightPalette.h"

#include <QJsonObject>
#include <QString>

namespace Orvalis::Light {

bool readPaletteDragPayload(const QJsonObject &payload, QString *uuid, QString *name, int *type)
{
    // toString() gives an empty string for a missing or non-text value, so such payloads are
    // refused as well.
    const QString id = payload.value(QStringLiteral("paletteUuid")).toString();
    if (id.isEmpty())
        return false;
    if (uuid)
        *uuid = id;
    if (name)
        *name = payload.value(QStringLiteral("paletteName")).toString();
    if (type)
        *type = int(LightPalette::typeFromString(payload.value(QStringLiteral("paletteType")).toString()));
    return true;
}

} // namespace Orvalis::Light
