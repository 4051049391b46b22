/*
 * Builds the byte messages sent to Enttec Pro widgets and decodes their replies, without any state
 * or device access. The request builders go through message(), while dmxOutput() writes the same
 * frame itself to slip in the start code. The parsers check size, start byte and label before
 * reading further, and write their result only on success; a null result pointer merely tests the
 * reply.
 */
#include "light/output/usbdmx/EnttecProMessage.h"

#include "light/output/usbdmx/UsbDmxWidget.h"

#include <QObject>

namespace {

// PLACEHOLDER: the four key bytes that unlock the second output line are
// assigned by the device maker. Supply them from the maker's documentation
// before relying on line 2. Never log them.
constexpr uchar SecondPortKey[4] = {0x00, 0x00, 0x00, 0x00};

constexpr int HeaderSize = 4;
// The four framing bytes plus the first two data bytes. A name reply has its text after them; an
// ESTA reply carries its code in those two.
constexpr int ReplyHeaderSize = 6;

} // namespace

QByteArray EnttecProMessage::message(int label, const QByteArray &data)
{
    QByteArray bytes;
    bytes.reserve(HeaderSize + data.size() + 1);
    bytes.append(Start).append(char(label));
    // Low byte first: 513 data bytes (0x0201) are announced as 01 02.
    bytes.append(char(data.size() & 0xFF)).append(char((data.size() >> 8) & 0xFF));
    bytes.append(data).append(End);
    return bytes;
}

QByteArray EnttecProMessage::dmxOutput(int label, const QByteArray &universe)
{
    // The narrowed size is used for both the length field and the copy, so the two agree. A
    // universe of 512 values gives a length of 513.
    const quint16 n = quint16(universe.size());
    const int length = n + 1;
    QByteArray bytes;
    bytes.reserve(HeaderSize + length + 1);
    bytes.append(Start).append(char(label));
    bytes.append(char(length & 0xFF)).append(char((length >> 8) & 0xFF));
    bytes.append('\0').append(universe.constData(), n).append(End);
    return bytes;
}

int EnttecProMessage::outputLabel(int widgetType, int outputLine)
{
    if (widgetType == FtdiUSBWidget::UltraProOutput)
        return outputLine == 2 ? UltraOutputDmx2 : UltraOutputDmx1;
    return outputLine == 2 ? OutputDmx2 : OutputDmx;
}

QByteArray EnttecProMessage::apiKeyMessage()
{
    return message(ApiKey, QByteArray(reinterpret_cast<const char *>(SecondPortKey), sizeof SecondPortKey));
}

QByteArray EnttecProMessage::portAssignmentMessage()
{
    return message(PortAssignment, QByteArray("\x01\x01", 2));
}

QByteArray EnttecProMessage::widgetParamsRequest(int size)
{
    QByteArray data;
    // The reverse of the length field's byte order: a size of 258 (0x0102) is sent as 01 02.
    data.append(char((size >> 8) & 0xFF)).append(char(size & 0xFF));
    return message(WidgetParams, data);
}

bool EnttecProMessage::parseSerialReply(const QByteArray &reply, QString *serial)
{
    // Nine bytes are the header, four data bytes and the end byte.
    if (reply.size() < 9 || reply.at(0) != Start || uchar(reply.at(1)) != SerialNumber || reply.at(2) != 4
        || reply.at(3) != 0 || reply.at(8) != End)
        return false;
    // Data bytes 78 56 34 12 become "12345678". The first byte is not padded, so 78 56 34 02
    // becomes "2345678".
    if (serial)
        *serial = QString::asprintf("%x%.2x%.2x%.2x", uchar(reply.at(7)), uchar(reply.at(6)), uchar(reply.at(5)),
                                    uchar(reply.at(4)));
    return true;
}

bool EnttecProMessage::isWidgetParamsReply(const QByteArray &reply)
{
    // The end byte at index 9 means exactly five data bytes after the four header bytes.
    return reply.size() >= 10 && reply.at(0) == Start && uchar(reply.at(1)) == WidgetParams && reply.at(9) == End;
}

bool EnttecProMessage::parseNameReply(const QByteArray &reply, QString *name)
{
    if (reply.size() < ReplyHeaderSize || reply.at(0) != Start || uchar(reply.at(1)) != DeviceName)
        return false;
    QByteArray text = reply.mid(ReplyHeaderSize);
    // The length field is not consulted. Without an end byte, all the remaining bytes count as the
    // name.
    const qsizetype end = text.indexOf(End);
    if (end >= 0)
        text.truncate(end);
    const QString trimmed = QString::fromUtf8(text).trimmed();
    if (trimmed.isEmpty())
        return false;
    if (name)
        *name = trimmed;
    return true;
}

bool EnttecProMessage::parseEstaReply(const QByteArray &reply, quint32 *code)
{
    if (reply.size() < ReplyHeaderSize || reply.at(0) != Start || uchar(reply.at(1)) != Manufacturer)
        return false;
    // Bytes 34 12 give 52 + 256 * 18 = 4660. The size check above covers both indices; the end
    // byte is not checked.
    if (code)
        *code = quint32(uchar(reply.at(4))) + 256u * uchar(reply.at(5));
    return true;
}

QString EnttecProMessage::infoHtml(const QString &protocol, const QString &direction, const QString &vendor,
                                   const QString &serial)
{
    QString html = QStringLiteral("<P>");
    html += QStringLiteral("<B>%1:</B> %2 (%3)").arg(QObject::tr("Protocol"), protocol, direction);
    html += QStringLiteral("<BR>");
    html += QStringLiteral("<B>%1:</B> %2").arg(QObject::tr("Manufacturer"), vendor);
    html += QStringLiteral("<BR>");
    html += QStringLiteral("<B>%1:</B> %2").arg(QObject::tr("Serial number"), serial);
    html += QStringLiteral("</P>");
    return html;
}
