#pragma once

// A DMX back end whose open and send results the test chooses, and which
// records every universe it was given with its Art-Net address.

#include "light/model/DmxUniverse.h"
#include "light/output/DmxInterface.h"
#include "light/output/DmxInterfaceTypes.h"

#include <QByteArray>
#include <QList>

#include <chrono>

struct FakeSend
{
    int universe = 0;
    QByteArray data;
    int net = 0;
    int subnet = 0;
    int artUniverse = 0;
    qint64 atUs = 0; // steady clock time of the send
};

class FakeDmxInterface : public DmxInterface
{
public:
    using DmxInterface::DmxInterface;

    // Enabled, present output interface of the given protocol on a universe.
    static DmxInterfaceDescriptor descriptorFor(const QString &id, int universe = 1,
                                                DmxProtocol protocol = DmxProtocol::Virtual)
    {
        DmxInterfaceDescriptor d;
        d.id = id;
        d.name = id;
        d.universe = universe;
        d.protocolType = int(protocol);
        d.enabled = true;
        d.available = true;
        d.connected = true;
        d.origin = int(DmxInterfaceOrigin::NetworkConfigured);
        return d;
    }

    bool open() override
    {
        ++openCalls;
        if (!openResult) {
            setError(QStringLiteral("open refused"));
            return false;
        }
        setOpen(true);
        setError(QString());
        return true;
    }
    void close() override { setOpen(false); }
    bool send(const Orvalis::Light::DmxUniverse &universe) override { return send(universe, -1, -1, -1); }
    bool send(const Orvalis::Light::DmxUniverse &universe, int net, int subnet, int artUniverse) override
    {
        if (!isOpen() && !open())
            return false;
        sends.append({universe.universe(),
                      QByteArray(reinterpret_cast<const char *>(universe.data()), Orvalis::Light::DmxUniverse::ChannelCount),
                      net, subnet, artUniverse,
                      std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count()});
        if (!sendResult) {
            setError(QStringLiteral("write error"));
            return false;
        }
        setError(QString());
        return true;
    }
    // Reports a failure as a device would.
    void fail(const QString &message) { setError(message); }

    bool openResult = true;
    bool sendResult = true;
    int openCalls = 0;
    QList<FakeSend> sends;
};
