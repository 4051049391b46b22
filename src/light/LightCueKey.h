#pragma once

#include <QString>

namespace Orvalis::Light {

// Cue keys name one parameter of one fixture: fixture id, "::", parameter.

// Splits at the first "::". Fails when there is none, when it opens the key
// or when nothing follows it; the out texts are then left alone. The parts
// are not trimmed. Either out pointer may be null.
bool splitCueKey(const QString &key, QString *fixtureId, QString *parameter);

// Trimmed fixture id (case kept), "::", lower-cased canonical parameter
// name; a key that does not split comes back trimmed.
QString normalizeCueKey(const QString &key);

} // namespace Orvalis::Light
