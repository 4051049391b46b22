#pragma once

#include <QString>

namespace Orvalis::Light {

// The kind of one word of the light command line. The values are fixed.
enum class LightCommandTokenType {
    Number = 0,
    Fixture = 1,
    Group = 2,
    Thru = 3,
    Plus = 4,
    Minus = 5,
    At = 6,
    Full = 7,
    Zero = 8,
    Clear = 9,
    Selection = 10,
    Programmer = 11,
    Please = 12,
    Parameter = 13,
    Palette = 14, // no word is classified so
    Store = 15,
    Update = 16,
    Unknown = 17,
};

// The enumerator's name; "Unknown" for any value outside Number..Update.
QString lightCommandTokenTypeName(LightCommandTokenType type);

// One word of a command, held by value.
struct LightCommandToken
{
    LightCommandTokenType type = LightCommandTokenType::Unknown;
    QString text;      // the word in upper case
    int number = 0;    // the value of a Number token, else 0
    QString parameter; // the parameter a Parameter token stands for, else empty
};

} // namespace Orvalis::Light
