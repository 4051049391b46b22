#pragma once

#include "light/model/DmxUniverse.h"
#include "light/output/DmxInterface.h"

// Output without a device: accepts every universe, keeps the last one and
// can trace what changed and how often frames arrive.
class VirtualDmxInterface : public DmxInterface
{
    Q_OBJECT
public:
    VirtualDmxInterface(const DmxInterfaceDescriptor &descriptor, QObject *parent = nullptr);
    ~VirtualDmxInterface() override;

    bool open() override;
    void close() override;
    bool send(const Orvalis::Light::DmxUniverse &universe) override;
    using DmxInterface::send;

    Orvalis::Light::DmxUniverse lastUniverse() const;

private:
    Orvalis::Light::DmxUniverse m_lastUniverse;
};
