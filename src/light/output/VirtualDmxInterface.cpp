/*
 * Stands in for a device: send keeps a copy of the universe, updates the process-wide frame
 * timing, writes optional traces and emits dataSent as a successful output would. Two environment
 * variables switch the traces, and they are read again on each call, so no restart of the
 * interface is needed.
 */
#include "light/output/VirtualDmxInterface.h"

#include "base/Logging.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QStringList>

using Orvalis::Light::DmxUniverse;

namespace {

// Shared by every virtual interface: frame timing is traced per process.
QElapsedTimer s_clock;
// With two interfaces sending at 100 and 103 ms the second trace shows 3 ms, the gap between them
// and not the frame period of either.
qint64 s_previousElapsedMs = 0;

// Being set is enough: an empty value or "0" also turns tracing on.
bool debugDmx()
{
    return qEnvironmentVariableIsSet("ORVALIS_DEBUG_DMX");
}

// "ch<n>=<level>" for at most six changed channels, in the set's order.
QString sampleChannels(const DmxUniverse &universe)
{
    constexpr int MaxSamples = 6;
    QStringList samples;
    // QSet has no sorted order, so the samples need not be the lowest channels.
    const QSet<int> changed = universe.changedChannels();
    for (int channel : changed) {
        if (samples.size() >= MaxSamples)
            break;
        samples.append(QStringLiteral("ch%1=%2").arg(channel).arg(universe.channel(channel)));
    }
    return samples.join(QLatin1Char(' '));
}

} // namespace

// Until the first send, lastUniverse returns the universe constructed here from the descriptor's
// number.
VirtualDmxInterface::VirtualDmxInterface(const DmxInterfaceDescriptor &descriptor, QObject *parent)
    : DmxInterface(descriptor, parent)
    , m_lastUniverse(descriptor.universe)
{
}

VirtualDmxInterface::~VirtualDmxInterface() = default;

bool VirtualDmxInterface::open()
{
    setOpen(true);
    setError(QString());
    if (debugDmx())
        qCDebug(lcLight).noquote() << "VirtualDmxInterface opened" << id();
    return true;
}

void VirtualDmxInterface::close()
{
    setOpen(false);
    if (debugDmx())
        qCDebug(lcLight).noquote() << "VirtualDmxInterface closed" << id();
}

bool VirtualDmxInterface::send(const DmxUniverse &universe)
{
    // Tested before the implicit open, so a disabled interface stays closed and keeps its last
    // universe.
    if (!isEnabled()) {
        setError(QStringLiteral("Virtual output disabled"));
        return false;
    }
    if (!isOpen())
        open();

    m_lastUniverse = universe;

    // The clock starts with the first send in the process, so elapsed times count from there.
    if (!s_clock.isValid())
        s_clock.start();
    const qint64 elapsedMs = s_clock.elapsed();
    const qint64 deltaMs = elapsedMs - s_previousElapsedMs;
    // Updated even with tracing off, so the first traced delta still refers to the frame just
    // before it.
    s_previousElapsedMs = elapsedMs;

    if (qEnvironmentVariableIsSet("ORVALIS_DEBUG_DMX_TIMING")) {
        const QString samples = sampleChannels(universe);
        qCDebug(lcLight).noquote() << "[DmxTiming]"
                                   << "elapsedMs=" << elapsedMs << "deltaMs=" << deltaMs
                                   << "universe=" << universe.universe()
                                   << "changedChannels=" << universe.changedChannels().size()
                                   << "sampleChannels=" << samples;
    }
    if (debugDmx()) {
        const QString samples = sampleChannels(universe);
        qCDebug(lcLight).noquote() << "VirtualDmxInterface: universe" << universe.universe() << samples;
    }

    emit dataSent(universe.universe());
    return true;
}

DmxUniverse VirtualDmxInterface::lastUniverse() const
{
    return m_lastUniverse;
}
