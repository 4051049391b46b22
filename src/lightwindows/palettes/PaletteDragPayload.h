#pragma once

#include "light/programmer/LightPaletteType.h"

class QJsonObject;
class QString;

namespace Orvalis::Light {

class LightPalette;

// The drag of a palette tile: a reference to the palette, not its values.
// Its MIME data holds, under mimeType, the compact JSON object
// {"paletteUuid": uuid, "paletteName": name, "paletteType": the type's name}.
namespace PaletteDragPayload {

inline constexpr char mimeType[] = "application/x-orvalis-light-palette";

QJsonObject toJson(const LightPalette &palette);

// True, and each non-null output filled, only when the uuid read is not
// empty (it is not trimmed); the outputs are left untouched otherwise.
// Members that are missing or not texts read as empty; unknown type names
// read as Custom.
bool fromJson(const QJsonObject &payload, QString *uuid = nullptr, QString *name = nullptr,
              LightPaletteType *type = nullptr);

} // namespace PaletteDragPayload

// fromJson with the type as its stored integer, for the cue table's drop.
bool readPaletteDragPayload(const QJsonObject &payload, QString *uuid, QString *name, int *type);

} // namespace Orvalis::Light
