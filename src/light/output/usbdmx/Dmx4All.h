#pragma once

#include "light/output/usbdmx/UsbDmxWidget.h"

#include <QByteArray>

// DMX4ALL DMX-USB interface on an FTDI chip: set up with short ASCII commands
// answered with one byte ('G' for good), fed universes as raw blocks.
class DMX4ALL : public FtdiUSBWidget
{
public:
    DMX4ALL(const QString &serial, const QString &name, const QString &vendor, orvftdi *device = nullptr,
            quint32 deviceIndex = 0, bool vcom = false);
    ~DMX4ALL() override;

    int type() override;  // Dmx4All
    // Device set-up at 250000 baud, then "C?" and "N511".
    bool open() override;
    QString displayName() override;  // the name alone
    QString infoHtml() override;
    bool writeUniverse(const QByteArray &universe) override;

    // Reads the device's one-byte answer; true for 'G'.
    bool checkReply();
    // "C%03dL%03d" with the channel and the level's low 8 bits.
    bool sendChannelLevel(int channel, int level);

    // The block message for a universe: up to 255 values get a one-byte
    // count, longer ones 0xFF and a second header after value 255.
    static QByteArray universeMessage(const QByteArray &universe);
};
