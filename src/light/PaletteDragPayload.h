#pragma once

class QJsonObject;
class QString;

namespace Orvalis::Light {

// The drag of a palette tile: its MIME data holds, under mimeType, the JSON
// object {"paletteUuid": uuid, "paletteName": name, "paletteType": the
// palette type's name}.
struct PaletteDragPayload
{
    static constexpr char mimeType[] = "application/x-orvalis-light-palette";
};

// Reads a palette drag payload. True, and each non-null output filled, only
// when the uuid is not empty; the outputs are left untouched otherwise. The
// type is a LightPaletteType value (unknown names read as Custom).
bool readPaletteDragPayload(const QJsonObject &payload, QString *uuid, QString *name, int *type);

} // namespace Orvalis::Light
