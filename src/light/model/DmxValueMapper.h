#pragma once

#include <QtGlobal>

namespace Orvalis::Light {

class DmxUniverse;

// Normalised levels (0 to 1) to 8-bit and 16-bit DMX, rounded the same way
// for every producer of DMX levels.
class DmxValueMapper
{
public:
    // Above 1 gives the maximum; 0, negative and NaN give 0; otherwise
    // rounded to nearest with halves upward.
    static quint8 toDmx8(double value);
    static quint16 toDmx16(double value);
    static quint8 coarseByte(quint16 value) { return quint8(value >> 8); }
    static quint8 fineByte(quint16 value) { return quint8(value & 0xff); }

    static bool apply8Bit(DmxUniverse &universe, int channel, double value);
    // A fine channel outside 1 .. 512 falls back to an 8-bit write on the
    // coarse channel.
    static bool apply16Bit(DmxUniverse &universe, int coarseChannel, int fineChannel, double value);
};

} // namespace Orvalis::Light
