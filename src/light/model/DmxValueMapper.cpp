/*
 * Scales normalised levels to DMX integers and writes them to a universe, as one byte or as a
 * coarse and fine pair.
 */
#include "light/model/DmxValueMapper.h"

#include "light/model/DmxUniverse.h"

#include <QDebug>

namespace Orvalis::Light {

quint8 DmxValueMapper::toDmx8(double value)
{
    if (value > 1.0)
        return 255;
    // NaN fails both comparisons and so ends at 0. Within the range, adding 0.5 before the
    // truncating cast rounds: 0.5 gives 127.5 + 0.5 = 128.
    if (value > 0.0)
        return quint8(value * 255.0 + 0.5);
    return 0;
}

quint16 DmxValueMapper::toDmx16(double value)
{
    if (value > 1.0)
        return 65535;
    if (value > 0.0)
        return quint16(value * 65535.0 + 0.5);
    return 0;
}

bool DmxValueMapper::apply8Bit(DmxUniverse &universe, int channel, double value)
{
    if (!DmxUniverse::isValidChannel(channel)) {
        qWarning() << "DmxValueMapper: refusing invalid 8-bit DMX channel" << channel;
        return false;
    }
    return universe.setChannel(channel, toDmx8(value));
}

bool DmxValueMapper::apply16Bit(DmxUniverse &universe, int coarseChannel, int fineChannel, double value)
{
    // The coarse channel is checked before anything is written, since the 8-bit fallback below
    // needs it too.
    if (!DmxUniverse::isValidChannel(coarseChannel)) {
        qWarning() << "DmxValueMapper: refusing invalid 16-bit coarse DMX channel" << coarseChannel;
        return false;
    }
    if (!DmxUniverse::isValidChannel(fineChannel)) {
        qWarning() << "DmxValueMapper: missing or invalid fine DMX channel" << fineChannel
                   << "- falling back to 8-bit on coarse channel" << coarseChannel;
        return apply8Bit(universe, coarseChannel, value);
    }
    // For 0.5 the level is 32768, or 0x8000: coarse 128, fine 0.
    const quint16 level = toDmx16(value);
    const bool coarseOk = universe.setChannel(coarseChannel, coarseByte(level));
    const bool fineOk = universe.setChannel(fineChannel, fineByte(level));
    return coarseOk && fineOk;
}

} // namespace Orvalis::Light
