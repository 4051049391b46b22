/*
 * Keeps the levels of a universe in step with a bitmap of the channels that changed. setChannel
 * and clear set bits beside the levels they alter, and changedChannels turns the bits back into
 * channel numbers. The bits stay set until clearChangedChannels, so a channel that returns to its
 * old level still counts as changed. Numbers given to the constructors or setUniverse pass through
 * sanitizeUniverse, which keeps them in range.
 */
#include "light/model/DmxUniverse.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include "base/Logging.h"

#include <QDebug>

namespace Orvalis::Light {

QString formatHex32(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
}

DmxUniverse::DmxUniverse() = default;

DmxUniverse::DmxUniverse(int universe)
    : m_universe(sanitizeUniverse(universe, __FILE__, __LINE__, Q_FUNC_INFO))
{
}

DmxUniverse::DmxUniverse(int universe, const char *file, int line, const char *function)
    : m_universe(sanitizeUniverse(universe, file, line, function))
{
}

// Renumbers only: levels and change bits stay as they are.
void DmxUniverse::setUniverse(int universe)
{
    m_universe = sanitizeUniverse(universe, __FILE__, __LINE__, Q_FUNC_INFO);
}

quint8 DmxUniverse::channel(int channel) const
{
    if (!isValidChannel(channel)) {
        qWarning() << "DmxUniverse: invalid DMX channel read" << channel << "for universe" << m_universe;
        return 0;
    }
    return m_levels[channel - 1];
}

bool DmxUniverse::setChannel(int channel, quint8 value)
{
    if (!isValidChannel(channel)) {
        qWarning() << "DmxUniverse: invalid DMX channel" << channel << "for universe" << m_universe;
        return false;
    }
    quint8 &level = m_levels[channel - 1];
    // Writing an equal level succeeds without marking the channel.
    if (level == value)
        return true;
    level = value;
    // Channel 65 has index 64, which is word 1, bit 0.
    m_changed[(channel - 1) >> 6] |= quint64(1) << ((channel - 1) & 63);
    return true;
}

QSet<int> DmxUniverse::changedChannels() const
{
    QSet<int> changed;
    for (int word = 0; word < ChannelCount / 64; ++word) {
        // Each step drops the lowest set bit, so the loop runs once per changed channel; bit 0 of
        // word 1 gives 64 + 0 + 1 = 65.
        for (quint64 bits = m_changed[word]; bits; bits &= bits - 1)
            changed.insert(word * 64 + std::countr_zero(bits) + 1);
    }
    return changed;
}

void DmxUniverse::clearChangedChannels()
{
    std::fill(std::begin(m_changed), std::end(m_changed), quint64(0));
}

void DmxUniverse::clear()
{
    for (int i = 0; i < ChannelCount; ++i) {
        if (m_levels[i] != 0) {
            m_changed[i >> 6] |= quint64(1) << (i & 63);
            m_levels[i] = 0;
        }
    }
}

void DmxUniverse::blackout()
{
    clear();
}

int DmxUniverse::sanitizeUniverse(int universe, const char *file, int line, const char *function)
{
    if (universe < MinUniverse || universe > MaxUniverse) {
        const int clamped = universe < MinUniverse ? MinUniverse : MaxUniverse;
        qWarning() << "DmxUniverse: invalid universe" << universe << "hex=" << formatHex32(quint32(universe))
                   << "from" << file << line << "func=" << function << "- clamping to" << clamped;
        return clamped;
    }
    // The variable only has to exist, whatever its value, and the logging category must have debug
    // output enabled as well.
    if (qEnvironmentVariableIsSet("ORVALIS_DEBUG_DMX") && lcDmx().isDebugEnabled()) {
        qCDebug(lcDmx) << "[DmxUniverse] constructed"
                       << "universe=" << universe << "sanitized=" << universe
                       << "hex=" << formatHex32(quint32(universe)) << "at" << file << line << "func=" << function;
    }
    return universe;
}

} // namespace Orvalis::Light
