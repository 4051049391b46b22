/*
 * Holds the channel levels of one DMX universe and remembers which channels changed until
 * clearChangedChannels() is called. Channels are numbered from 1 outside and stored from index 0.
 * Universe numbers given to a constructor or the setter are clamped to the allowed range, with a
 * warning that names the place.
 */
#include "light/DmxUniverse.h"

#include "core/Logging.h"

#include <QDebug>

namespace Orvalis::Light {

// Pads to eight hex digits: 1 gives 0x00000001, and -1 cast to quint32 gives 0xffffffff.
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
    // An equal level counts as success but is not marked as changed, so the set lists only
    // channels that were really altered.
    if (level == value)
        return true;
    level = value;
    m_changed.insert(channel);
    return true;
}

void DmxUniverse::clearChangedChannels()
{
    m_changed = QSet<int>();
}

void DmxUniverse::clear()
{
    for (int i = 0; i < ChannelCount; ++i) {
        if (m_levels[i] != 0) {
            // Channels already at 0 are skipped. The set takes the 1-based number, so index 0 is
            // noted as channel 1.
            m_changed.insert(i + 1);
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
    // Valid numbers are logged only when the environment variable is set and the log category has
    // debug output on.
    if (qEnvironmentVariableIsSet("ORVALIS_DEBUG_DMX") && lcDmx().isDebugEnabled()) {
        qCDebug(lcDmx) << "[DmxUniverse] constructed"
                       << "universe=" << universe << "sanitized=" << universe
                       << "hex=" << formatHex32(quint32(universe)) << "at" << file << line << "func=" << function;
    }
    return universe;
}

} // namespace Orvalis::Light
