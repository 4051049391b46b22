/*
 * Talks to a DMX4ALL interface in two ways: text commands for set-up and single channels, and
 * binary blocks for whole universes. open() prepares the FTDI device, then sends two commands and
 * has checkReply() judge the answers; writeUniverse() afterwards sends what universeMessage()
 * builds.
 */
#include "light/output/usbdmx/Dmx4All.h"

#include "base/Logging.h"
#include "light/output/usbdmx/EnttecProMessage.h"
#include "light/output/usbdmx/OrvFtdi.h"

#include <QDebug>
#include <QObject>

namespace {
constexpr int ShortBlockMax = 255;
constexpr int SecondHeaderOffset = 259;  // 4 header bytes and 255 values
} // namespace

DMX4ALL::DMX4ALL(const QString &serial, const QString &name, const QString &vendor, orvftdi *device,
                 quint32 deviceIndex, bool vcom)
    : FtdiUSBWidget(serial, name, vendor, device, deviceIndex, vcom)
{
}

DMX4ALL::~DMX4ALL() = default;

int DMX4ALL::type()
{
    return Dmx4All;
}

bool DMX4ALL::open()
{
    // An open device is closed first, so the set-up starts afresh.
    if (isOpen())
        close();
    if (!m_device)
        return false;

    orvftdi *d = m_device;
    const bool ready = d->open() && d->reset() && d->setBaudRate(DmxBaudRate) && d->setDataCharacteristics()
        && d->setFlowControl() && d->purgeBuffers() && d->clearRts();
    if (!ready) {
        close();
        return false;
    }

    // The answer must be read before the next command goes out, or checkReply() would take it for
    // the answer to N511. A refused write is logged and the set-up goes on.
    if (d->write(QByteArrayLiteral("C?"))) {
        if (!checkReply())
            return false;
    } else {
        qWarning() << "virtual bool DMX4ALL::open()" << name() << "Initialization failed";
    }

    if (d->write(QByteArrayLiteral("N511")))
        return checkReply();
    return true;
}

QString DMX4ALL::displayName()
{
    return QStringLiteral("%1").arg(name());
}

QString DMX4ALL::infoHtml()
{
    return EnttecProMessage::infoHtml(QStringLiteral("DMX4ALL DMX-USB"), QObject::tr("Output"), vendor(), serial());
}

// 255 values give 4 + 255 = 259 bytes with one header. 512 values give 4 + 255 + 3 + 257 = 519
// bytes, the n + 7 reserved.
QByteArray DMX4ALL::universeMessage(const QByteArray &universe)
{
    const qsizetype n = universe.size();
    QByteArray message;
    message.reserve(n + 7);
    message.append(char(n <= ShortBlockMax ? n : 0xFF));
    message.append('\x00').append('\x00').append('\xFF');
    message.append(universe);
    // Inserted after the values are appended, because the offset counts from the start of the
    // finished first block.
    if (n > ShortBlockMax)
        message.insert(SecondHeaderOffset, QByteArray("\xFF\x00\x01", 3));
    return message;
}

bool DMX4ALL::writeUniverse(const QByteArray &universe)
{
    if (!isOpen())
        return false;
    if (!m_device->write(universeMessage(universe))) {
        qWarning() << "virtual bool DMX4ALL::writeUniverse(const QByteArray&)" << name()
                   << "will not accept DMX data";
        return false;
    }
    return true;
}

bool DMX4ALL::checkReply()
{
    bool ok = false;
    uchar reply = m_device ? m_device->readByte(&ok) : 0;
    // A missing device or failed read counts as 0, which can't match 'G' and shows as 0 in the
    // log.
    if (!ok)
        reply = 0;
    if (reply == 'G') {
        qCDebug(lcDmx) << "bool DMX4ALL::checkReply()" << name() << "Good connection.";
        return true;
    }
    qWarning() << "bool DMX4ALL::checkReply()" << name() << "Response failed (got: " << int(reply) << ")";
    return false;
}

bool DMX4ALL::sendChannelLevel(int channel, int level)
{
    if (!m_device)
        return false;
    // Channel 7 at level 300 gives C007L044, as 300 & 255 is 44. The answer is not read here.
    return m_device->write(QString::asprintf("C%03dL%03d", channel, level & 0xFF).toUtf8());
}
