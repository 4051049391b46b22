#pragma once

#include <QSet>
#include <QString>

#include <array>

namespace Orvalis::Light {

// "0x" and the value's 32-bit pattern as eight lower-case hex digits.
QString formatHex32(quint32 value);

// One DMX-512 universe: its number (1 to 32768), the 512 channel levels
// (channel n at index n - 1) and the channels whose level changed since the
// universe was built or the change set was last cleared. The levels live
// inside the object; the change set is shared between copies until written.
class DmxUniverse
{
public:
    static constexpr int ChannelCount = 512;
    static constexpr int MinUniverse = 1;
    static constexpr int MaxUniverse = 32768;

    DmxUniverse();
    explicit DmxUniverse(int universe);
    // The sanitising messages name the given source location.
    DmxUniverse(int universe, const char *file, int line, const char *function);

    void setUniverse(int universe);
    int universe() const { return m_universe; }

    const quint8 *data() const { return m_levels.data(); }
    quint8 channel(int channel) const;
    bool setChannel(int channel, quint8 value);
    static bool isValidChannel(int channel) { return channel >= 1 && channel <= ChannelCount; }

    QSet<int> changedChannels() const;
    void clearChangedChannels();

    // All levels to 0, recording the channels that were not 0.
    void clear();
    void blackout();

    // Clamps to 1 .. 32768 with a warning naming the location.
    static int sanitizeUniverse(int universe, const char *file, int line, const char *function);

private:
    int m_universe = MinUniverse;
    std::array<quint8, ChannelCount> m_levels{};
    // Changed channels as bits (bit c - 1): writing stays cheap.
    quint64 m_changed[ChannelCount / 64] = {};
};

} // namespace Orvalis::Light
