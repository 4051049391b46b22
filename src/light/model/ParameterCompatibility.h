#pragma once

#include <QHash>
#include <QString>

namespace Orvalis::Light {

struct FixtureMode;

// The key under which two parameter names stand for the same parameter when
// a fixture changes type: the lower-case canonical name, with intensity,
// strobe/shutter and the colour names folded together ("dimmer", "strobe",
// "red", "green", "blue", "white"). Empty for a blank name.
QString parameterCompatibilityKey(const QString &name);

// Key -> the mode's own parameter name: the parameters first, then the
// channels (their parameter name, else their name); the first name of a key
// wins.
QHash<QString, QString> parameterCompatibilityMap(const FixtureMode &mode);

} // namespace Orvalis::Light
