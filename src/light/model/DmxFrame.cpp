/*
 * Copies a universe's levels into a byte array, so the frame no longer depends on the universe it
 * came from, and rebuilds a universe from such bytes.
 */
#include "light/model/DmxFrame.h"

#include "light/model/DmxUniverse.h"

#include <algorithm>

namespace Orvalis::Light {

DmxFrame::DmxFrame()
    : data(ChannelCount, '\0')
{
}

DmxFrame::DmxFrame(const DmxUniverse &universe, quint64 sequence)
    : universe(universe.universe())
    , data(reinterpret_cast<const char *>(universe.data()), DmxUniverse::ChannelCount)
    , sequence(sequence)
{
}

bool DmxFrame::isValid() const
{
    return universe >= 1 && data.size() == ChannelCount;
}

DmxUniverse DmxFrame::toUniverse() const
{
    DmxUniverse result(universe, __FILE__, __LINE__, Q_FUNC_INFO);
    // A shorter array leaves the remaining channels at 0.
    const int count = int(std::min<qsizetype>(data.size(), DmxUniverse::ChannelCount));
    for (int i = 0; i < count; ++i)
        result.setChannel(i + 1, quint8(data.at(i)));
    return result;
}

} // namespace Orvalis::Light
