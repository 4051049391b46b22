#pragma once

#include <QString>

namespace Orvalis::Light {

// Reads a trimmed, non-negative decimal number of seconds (C locale) and
// writes it as whole milliseconds, rounded half away from zero. Answers
// false and leaves ms unchanged for anything else, including non-finite
// numbers and results that do not fit an int.
bool parseSecondsToMs(const QString &text, int &ms);

} // namespace Orvalis::Light
