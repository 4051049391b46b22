/*
 * Turns a palette into the small JSON object a drag carries and reads it back. Writer and reader
 * share three key names and the spelling of the type names, so a change to one of them has to be
 * made on both sides.
 */
#include "lightwindows/palettes/PaletteDragPayload.h"

#include "light/programmer/LightPalette.h"

#include <QJsonObject>
#include <QString>

namespace Orvalis::Light {

QJsonObject PaletteDragPayload::toJson(const LightPalette &palette)
{
    return QJsonObject{{QStringLiteral("paletteUuid"), palette.uuid},
                       {QStringLiteral("paletteName"), palette.name},
                       {QStringLiteral("paletteType"), LightPalette::typeName(palette.type)}};
}

bool PaletteDragPayload::fromJson(const QJsonObject &payload, QString *uuid, QString *name, LightPaletteType *type)
{
    const QString id = payload.value(QStringLiteral("paletteUuid")).toString();
    if (id.isEmpty())
        return false;
    if (uuid)
        *uuid = id;
    if (name)
        *name = payload.value(QStringLiteral("paletteName")).toString();
    if (type)
        *type = LightPalette::typeFromString(payload.value(QStringLiteral("paletteType")).toString());
    return true;
}

bool readPaletteDragPayload(const QJsonObject &payload, QString *uuid, QString *name, int *type)
{
    // The type passes through a local because fromJson writes the enum while this caller wants an
    // int. The caller's int is written only after a successful read, so it keeps its value on
    // failure.
    LightPaletteType read = LightPaletteType::Custom;
    if (!PaletteDragPayload::fromJson(payload, uuid, name, type ? &read : nullptr))
        return false;
    if (type)
        *type = int(read);
    return true;
}

} // namespace Orvalis::Light
