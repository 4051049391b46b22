#pragma once

#include <QString>

namespace Orvalis::Light {

// Fade and delay times parsed from a palette timing text. An invalid record
// keeps every time at 0 and carries the message in error.
struct PaletteTiming
{
    int fadeInMs = 0;
    int fadeOutMs = 0;
    int delayInMs = 0;
    int delayOutMs = 0;
    bool valid = true;
    QString error;
};

// Seconds as "fade", "in/out" or "in/out/delayIn/delayOut" ("/" and "*" are
// interchangeable, spaces ignored). Empty text is a valid timing of 0 ms.
PaletteTiming parsePaletteTiming(const QString &text);

} // namespace Orvalis::Light
