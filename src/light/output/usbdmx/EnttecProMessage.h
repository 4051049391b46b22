#pragma once

#include <QByteArray>
#include <QString>

// Framing of the Enttec Pro message family: 0x7E, label, data length (low
// byte first), data, 0xE7. Pure functions from values to bytes and back.
class EnttecProMessage
{
public:
    enum Label {
        WidgetParams = 3,
        ReceivedDmx = 5,
        OutputDmx = 6,
        ReceiveMode = 8,
        SerialNumber = 10,
        ApiKey = 13,
        Manufacturer = 77,
        DeviceName = 78,
        UltraOutputDmx1 = 100,
        UltraOutputDmx2 = 101,
        OutputDmx2 = 169,
        PortAssignment = 203,
    };

    static constexpr char Start = char(0x7E);
    static constexpr char End = char(0xE7);
    // Length field bounds of a received-DMX message: status and start code,
    // and at most 512 channels.
    static constexpr int MinReceivedLength = 2;
    static constexpr int MaxReceivedLength = 514;

    static QByteArray message(int label, const QByteArray &data = QByteArray());
    // Output frame: the start code 0 in front of the universe; the length
    // counts it. The universe size is taken as a 16-bit number.
    static QByteArray dmxOutput(int label, const QByteArray &universe);
    // 6/169 for line 1/2; 100/101 on UltraPro widgets.
    static int outputLabel(int widgetType, int outputLine);
    // Unlocks the second output line (label 13 with the key bytes).
    static QByteArray apiKeyMessage();
    // Routes both lines to DMX output (label 203).
    static QByteArray portAssignmentMessage();
    // Label 3 request; the size goes high byte first.
    static QByteArray widgetParamsRequest(int size);

    // Label 10 reply: eight hex digits, most significant byte first.
    static bool parseSerialReply(const QByteArray &reply, QString *serial);
    static bool isWidgetParamsReply(const QByteArray &reply);
    // Label 78 reply: the trimmed name after the six header bytes, cut at
    // the first 0xE7. False when malformed or the name is empty.
    static bool parseNameReply(const QByteArray &reply, QString *name);
    // Label 77 reply: the ESTA code (low byte first).
    static bool parseEstaReply(const QByteArray &reply, quint32 *code);
    // The widgets' information block: protocol, direction, vendor, serial.
    static QString infoHtml(const QString &protocol, const QString &direction, const QString &vendor,
                            const QString &serial);

    static bool isValidReceivedLength(int length)
    {
        return length >= MinReceivedLength && length <= MaxReceivedLength;
    }
};
