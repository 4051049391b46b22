/*
 * Translates between the full interface descriptor and the smaller persisted settings record,
 * replacing a universe or refresh rate of 0 or below by its default in both directions.
 */
#include "light/output/DmxInterfaceConfig.h"

#include "light/output/DmxInterfaceDescriptor.h"
#include "light/output/DmxInterfaceTypes.h"

namespace {

int positiveOr(int value, int fallback)
{
    return value <= 0 ? fallback : value;
}

} // namespace

DmxInterfaceConfig DmxInterfaceConfig::fromDescriptor(const DmxInterfaceDescriptor &descriptor)
{
    DmxInterfaceConfig config;
    config.id = descriptor.id;
    config.name = descriptor.name;
    config.enabled = descriptor.enabled;
    config.universe = positiveOr(descriptor.universe, 1);
    config.directionMode = descriptor.directionMode;
    config.protocolType = descriptor.protocolType;
    // Both flags follow from the direction alone, so a mode outside the three compared here leaves
    // both false.
    config.inputEnabled = descriptor.directionMode == int(DmxDirection::Input)
        || descriptor.directionMode == int(DmxDirection::InputOutput);
    config.outputEnabled = descriptor.directionMode == int(DmxDirection::Output)
        || descriptor.directionMode == int(DmxDirection::InputOutput);
    config.refreshRate = positiveOr(descriptor.refreshRate, 40);
    config.targetAddress = descriptor.targetAddress;
    config.targetPort = descriptor.targetPort;
    config.targetSerialPort = descriptor.targetSerialPort;
    config.reconnectOnReturn = descriptor.enabled;
    return config;
}

// The input and output flags and reconnectOnReturn have no counterpart in the descriptor and are
// not carried over.
void DmxInterfaceConfig::applyTo(DmxInterfaceDescriptor *descriptor) const
{
    if (!descriptor)
        return;
    descriptor->enabled = enabled;
    // An empty configured name keeps the descriptor's own; the address and serial port are copied
    // even when empty, which clears them.
    if (!name.isEmpty())
        descriptor->name = name;
    descriptor->universe = positiveOr(universe, 1);
    descriptor->directionMode = directionMode;
    descriptor->protocolType = protocolType;
    descriptor->refreshRate = positiveOr(refreshRate, 40);
    descriptor->targetAddress = targetAddress;
    descriptor->targetPort = targetPort;
    descriptor->targetSerialPort = targetSerialPort;
}
