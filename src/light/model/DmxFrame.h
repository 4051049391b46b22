#pragma once

#include <QByteArray>

namespace Orvalis::Light {

class DmxUniverse;

// One rendered or sent universe: its number, the 512 channel levels
// (byte i is channel i + 1) and the sequence number of the render pass.
struct DmxFrame
{
    static constexpr int ChannelCount = 512;

    // Universe 1, 512 zero bytes, sequence 0.
    DmxFrame();
    DmxFrame(const DmxUniverse &universe, quint64 sequence);

    // Universe at least 1 and exactly 512 bytes of data.
    bool isValid() const;
    // A universe of the frame's number (clamped to 1 .. 32768) holding the
    // first 512 bytes of data.
    DmxUniverse toUniverse() const;

    int universe = 1;
    QByteArray data;
    quint64 sequence = 0;
};

} // namespace Orvalis::Light
