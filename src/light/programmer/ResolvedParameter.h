#pragma once

#include <QString>

namespace Orvalis::Light {

// A fixture parameter resolved to its DMX channels. Channels are absolute
// within the universe (fixture address + channel - 1); -1 is "no channel".
struct ResolvedParameter
{
    QString fixtureUuid; // as the caller passed it
    QString fixtureName; // no user number prefix
    QString parameterName; // canonical
    QString parameterType; // empty on failure
    int universe = 1;
    int dmxAddress = 1;
    int coarseChannel = -1;
    int fineChannel = -1;
    bool is16Bit = false;
    QString error; // empty on success

    bool operator==(const ResolvedParameter &other) const = default;
};

} // namespace Orvalis::Light
