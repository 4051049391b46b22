#pragma once

#include <QString>

namespace Orvalis::Light {

// The kinds of fixture parameter. The underlying int is what records store
// and what channel JSON writes, so values outside the list survive a reload.
enum class ParameterType : int {
    Intensity = 0,
    Dimmer = 1,
    VirtualDimmer = 2,
    Pan = 3,
    Tilt = 4,
    Red = 5,
    Green = 6,
    Blue = 7,
    White = 8,
    Amber = 9,
    UV = 10,
    Cyan = 11,
    Magenta = 12,
    Yellow = 13,
    Shutter = 14,
    Strobe = 15,
    Zoom = 16,
    Focus = 17,
    Iris = 18,
    Gobo = 19,
    GoboRotate = 20,
    ColorWheel = 21,
    Prism = 22,
    Frost = 23,
    Control = 24,
    Speed = 25,
    Macro = 26,
    Custom = 27,
};

inline constexpr int ParameterTypeCount = 28;

// English text of a kind; "Custom" for any value outside the list.
QString parameterTypeToString(ParameterType type);
// Kind denoted by a free name (English and French aliases); Custom when unknown.
ParameterType parameterTypeFromString(const QString &text);
// A Custom parameter shows its own name, every other parameter its kind.
QString parameterDisplayName(ParameterType type, const QString &name);
// Form under which parameter names are compared (lower-case it to key with).
// Unknown names come back trimmed with their case kept.
QString canonicalParameterName(const QString &name);

} // namespace Orvalis::Light
