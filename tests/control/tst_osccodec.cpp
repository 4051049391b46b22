/*
 * Checks OSC message encoding and decoding against literal bytes, against the output of the
 * external oscsend program, and against itself in round trips. The helpers build a message or a
 * byte array from short literals, and sameMessage compares two messages and explains the first
 * difference. Slots ending in _data fill a table, and Qt Test then runs the slot of the same name
 * without that suffix once per row. Further slots feed the decoder well-formed oddities, malformed
 * datagrams with the exact error text expected, and seeded random bytes. No state is shared
 * between slots, so they can run alone or in another order.
 */
#include "OrvTest.h"

#include "control/OscCodec.h"
#include "control/OscUdpTransport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cmath>
#include <cstring>

namespace {

using T = OscArgumentType;

// Without a value the QVariant stays invalid, which is how a Nil argument is expected to come back
// from the decoder.
OscArgument arg(T type, const QVariant &value = QVariant())
{
    return OscArgument{type, value};
}

OscMessage message(const QString &address, const QList<OscArgument> &arguments = {})
{
    return OscMessage{address, arguments};
}

// Spaces are just for grouping in the rows: "2F 61 00 00" and "2F610000" both give the four bytes
// of "/a" with its NUL fill.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Same types and values; floats compared by bit pattern.
bool sameMessage(const OscMessage &a, const OscMessage &b, QString *why)
{
    if (a.address != b.address) {
        *why = QStringLiteral("address %1 vs %2").arg(a.address, b.address);
        return false;
    }
    // Must come before the loop, which indexes b with positions counted from a.
    if (a.arguments.size() != b.arguments.size()) {
        *why = QStringLiteral("%1 vs %2 arguments").arg(a.arguments.size()).arg(b.arguments.size());
        return false;
    }
    for (qsizetype i = 0; i < a.arguments.size(); ++i) {
        const OscArgument &x = a.arguments.at(i);
        const OscArgument &y = b.arguments.at(i);
        // The stored type has to match too, because QVariant would otherwise convert between
        // numbers and find int 1 equal to double 1.0.
        bool same = x.type == y.type && x.value.metaType() == y.value.metaType();
        // With == a NaN would differ from itself and -0.0 would equal 0.0; comparing the four
        // bytes gets both right.
        if (same && x.type == T::Float32) {
            const float fx = x.value.toFloat();
            const float fy = y.value.toFloat();
            same = std::memcmp(&fx, &fy, sizeof fx) == 0;
        } else if (same) {
            // Two Nil arguments arrive here with invalid variants, which compare equal.
            same = x.value == y.value;
        }
        if (!same) {
            *why = QStringLiteral("argument %1: type %2 %3 vs type %4 %5")
                       .arg(i)
                       .arg(int(x.type))
                       .arg(QString::fromLatin1(x.value.metaType().name()))
                       .arg(int(y.type))
                       .arg(QString::fromLatin1(y.value.metaType().name()));
            return false;
        }
    }
    return true;
}

} // namespace

// Qt Test finds the slots by name through the meta-object, so a test and its _data slot must be
// renamed together. A failed QVERIFY or QCOMPARE returns from the slot at once, so later lines can
// rely on earlier checks.
class TestOscCodec : public QObject
{
    Q_OBJECT

private slots:
    // The bytes the command-line peer writes are the bytes we write, and we
    // read them back into the message we meant.
    void bytesMatchARealPeer_data()
    {
        // The arguments as typed for the peer: address, type tags, then one text per tag that
        // carries a value.
        QTest::addColumn<QStringList>("peerArguments");
        QTest::addColumn<OscMessage>("expected");
        QTest::newRow("no argument") << QStringList{QStringLiteral("/Orvalis/ping")}
                                     << message(QStringLiteral("/Orvalis/ping"));
        QTest::newRow("int") << QStringList{QStringLiteral("/a"), QStringLiteral("i"), QStringLiteral("1")}
                             << message(QStringLiteral("/a"), {arg(T::Int32, 1)});
        QTest::newRow("negative int") << QStringList{QStringLiteral("/abcd"), QStringLiteral("i"), QStringLiteral("-2")}
                                      << message(QStringLiteral("/abcd"), {arg(T::Int32, -2)});
        // fromValue with an f suffix keeps a float in the variant. A plain -0.5 would store a
        // double, and sameMessage would reject the decoded argument for its stored type.
        QTest::newRow("float") << QStringList{QStringLiteral("/f"), QStringLiteral("f"), QStringLiteral("-0.5")}
                               << message(QStringLiteral("/f"), {arg(T::Float32, QVariant::fromValue(-0.5f))});
        // 0.1 has no exact binary form, so the peer's parsing of the text and the compiler's 0.1f
        // must round to the same four bytes.
        QTest::newRow("float not exact") << QStringList{QStringLiteral("/f"), QStringLiteral("f"), QStringLiteral("0.1")}
                                         << message(QStringLiteral("/f"), {arg(T::Float32, QVariant::fromValue(0.1f))});
        QTest::newRow("string of 3") << QStringList{QStringLiteral("/s"), QStringLiteral("s"), QStringLiteral("hey")}
                                     << message(QStringLiteral("/s"), {arg(T::String, QStringLiteral("hey"))});
        // Four characters already fill a word, so the terminating NUL needs a whole extra word;
        // "hey" above fits with its NUL in one.
        QTest::newRow("string of 4") << QStringList{QStringLiteral("/s"), QStringLiteral("s"), QStringLiteral("four")}
                                     << message(QStringLiteral("/s"), {arg(T::String, QStringLiteral("four"))});
        QTest::newRow("empty string") << QStringList{QStringLiteral("/s"), QStringLiteral("s"), QString()}
                                      << message(QStringLiteral("/s"), {arg(T::String, QString())});
        QTest::newRow("utf-8 string") << QStringList{QStringLiteral("/s"), QStringLiteral("s"), QStringLiteral("Scène é")}
                                      << message(QStringLiteral("/s"), {arg(T::String, QStringLiteral("Scène é"))});
        QTest::newRow("true") << QStringList{QStringLiteral("/t"), QStringLiteral("T")}
                              << message(QStringLiteral("/t"), {arg(T::Bool, true)});
        QTest::newRow("false") << QStringList{QStringLiteral("/t"), QStringLiteral("F")}
                               << message(QStringLiteral("/t"), {arg(T::Bool, false)});
        QTest::newRow("nil") << QStringList{QStringLiteral("/n"), QStringLiteral("N")}
                             << message(QStringLiteral("/n"), {arg(T::Nil)});
        // Seven tags but four values, since T, F and N take none. With the comma the tags are
        // eight characters, so four NULs follow them.
        QTest::newRow("mix") << QStringList{QStringLiteral("/Orvalis/set"), QStringLiteral("sifTFNs"),
                                            QStringLiteral("/Orvalis/tracks/1/volume"), QStringLiteral("7"),
                                            QStringLiteral("0.75"), QStringLiteral("abcdefgh")}
                             << message(QStringLiteral("/Orvalis/set"),
                                        {arg(T::String, QStringLiteral("/Orvalis/tracks/1/volume")), arg(T::Int32, 7),
                                         arg(T::Float32, QVariant::fromValue(0.75f)), arg(T::Bool, true),
                                         arg(T::Bool, false), arg(T::Nil), arg(T::String, QStringLiteral("abcdefgh"))});
    }
    void bytesMatchARealPeer()
    {
        QFETCH(QStringList, peerArguments);
        QFETCH(OscMessage, expected);
        const QString peer = QStandardPaths::findExecutable(QStringLiteral("oscsend"));
        // A missing tool skips the row instead of failing it, so the remaining tests still count
        // on a machine without it.
        if (peer.isEmpty())
            QSKIP("oscsend (liblo-tools) is not installed: scripts/install-deps.sh installs it");
        QProcess process;
        // The leading "-" comes before the message arguments, and the datagram is then read from
        // standard output, so no socket is involved. The list is passed without a shell, so the
        // space in "Scène é" needs no quoting.
        process.start(peer, QStringList{QStringLiteral("-")} + peerArguments);
        // Waits at most ten seconds, and is also false when the process could not start.
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        const QByteArray written = process.readAllStandardOutput();

        // Compared as spaced hex so that a failure prints readable bytes.
        QCOMPARE(OscCodec::encodeMessage(expected).toHex(' '), written.toHex(' '));
        OscMessage decoded;
        QString error;
        // Decodes the peer's bytes, not our own, so an error made the same way in encoder and
        // decoder cannot hide here.
        QVERIFY2(OscCodec::decodeMessage(written, &decoded, &error), qPrintable(error));
        QString why;
        QVERIFY2(sameMessage(decoded, expected, &why), qPrintable(why));
    }

    void encodesTheExactBytes_data()
    {
        QTest::addColumn<OscMessage>("message");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("slash and a letter") << message(QStringLiteral("/a")) << hex("2F 61 00 00 2C 00 00 00");
        // "/abc" is a full word, so its terminator takes four more bytes: 4 + 4 for the address,
        // then 4 for the lone comma, 12 in total.
        QTest::newRow("four-byte address") << message(QStringLiteral("/abc"))
                                           << hex("2F 61 62 63 00 00 00 00 2C 00 00 00");
        QTest::newRow("int 1") << message(QStringLiteral("/a"), {arg(T::Int32, 1)}) << hex("2F610000 2C690000 00000001");
        // The argument's type decides the encoding and the variant is converted to it: the text
        // "-1" becomes FFFFFFFF.
        QTest::newRow("int from text") << message(QStringLiteral("/a"), {arg(T::Int32, QStringLiteral("-1"))})
                                       << hex("2F610000 2C690000 FFFFFFFF");
        QTest::newRow("float 1.0 from a double") << message(QStringLiteral("/a"), {arg(T::Float32, 1.0)})
                                                 << hex("2F610000 2C660000 3F800000");
        QTest::newRow("string of 3") << message(QStringLiteral("/a"), {arg(T::String, QStringLiteral("abc"))})
                                     << hex("2F610000 2C730000 61626300");
        QTest::newRow("string of 4") << message(QStringLiteral("/a"), {arg(T::String, QStringLiteral("abcd"))})
                                     << hex("2F610000 2C730000 61626364 00000000");
        // A blob is its count, its bytes, then zeros up to a multiple of four: 4 + 5 + 3. The
        // count stays 5 and excludes the fill.
        QTest::newRow("blob of 5") << message(QStringLiteral("/a"), {arg(T::Blob, QByteArray("\x01\x02\x03\x04\x05"))})
                                   << hex("2F610000 2C620000 00000005 01020304 05000000");
        // Unlike a string, a blob has no terminator, so an empty one is just its zero count.
        QTest::newRow("empty blob") << message(QStringLiteral("/a"), {arg(T::Blob, QByteArray())})
                                    << hex("2F610000 2C620000 00000000");
        QTest::newRow("false") << message(QStringLiteral("/a"), {arg(T::Bool, false)}) << hex("2F610000 2C460000");
        // A type value of 9 is written as the tag N (4E), and its value 5 leaves no bytes.
        QTest::newRow("type 9 is nil") << message(QStringLiteral("/a"), {arg(static_cast<T>(9), 5)})
                                       << hex("2F610000 2C4E0000");
        // Three arguments plus the comma make four characters, which forces a whole word of NULs.
        // The int 1 given for a Bool converts to true, hence 54, the tag T.
        QTest::newRow("four tags") << message(QStringLiteral("/a"), {arg(T::Nil), arg(T::Nil), arg(T::Bool, 1)})
                                   << hex("2F610000 2C4E4E54 00000000");
    }
    void encodesTheExactBytes()
    {
        // The fetched variable hides the message() helper inside this slot.
        QFETCH(OscMessage, message);
        QFETCH(QByteArray, bytes);
        QCOMPARE(OscCodec::encodeMessage(message).toHex(' '), bytes.toHex(' '));
        OscUdpTransport transport;
        // The transport must produce the same bytes as the codec called directly.
        QCOMPARE(transport.encodeMessage(message), bytes);
    }

    // Whatever we write we read back: blobs of every padding, floats bit
    // for bit.
    void decodesWhatItEncodes()
    {
        // Sizes 0 to 8 meet each remainder modulo four at least twice. Size 4 needs no blob fill
        // but four NULs after the string; size 3 needs one byte for each.
        for (int size = 0; size < 9; ++size) {
            // The float right after 1.0 differs from it in the lowest bit, so any detour through
            // rounded text would show.
            const float odd = std::nextafter(1.0f, 2.0f);
            // Starts with "#" but is not "#bundle", so it has to pass as an ordinary address.
            const OscMessage sent = message(QStringLiteral("#not-a-bundle"),
                                            {arg(T::Blob, QByteArray(size, 'x')), arg(T::Float32, QVariant::fromValue(odd)),
                                             arg(T::String, QString(size, QLatin1Char('s'))), arg(T::Int32, INT_MIN)});
            OscMessage decoded;
            QString error;
            QVERIFY2(OscCodec::decodeMessage(OscCodec::encodeMessage(sent), &decoded, &error), qPrintable(error));
            QString why;
            QVERIFY2(sameMessage(decoded, sent, &why), qPrintable(QStringLiteral("size %1: %2").arg(size).arg(why)));
        }
    }

    void decodeAccepts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<OscMessage>("expected");
        QTest::newRow("comma alone") << hex("2F610000 2C000000") << message(QStringLiteral("/a"));
        // The tags ask for one int; the five bytes after it are ignored, even though they do not
        // fill whole words.
        QTest::newRow("trailing bytes") << hex("2F610000 2C690000 00000001 DEADBEEF 01")
                                        << message(QStringLiteral("/a"), {arg(T::Int32, 1)});
        QTest::newRow("no leading slash") << hex("61000000 2C000000") << message(QStringLiteral("a"));
        // The explicit length is needed because the literal holds NULs, where the one-argument
        // constructor would stop. "#bundl" is one letter short of the bundle marker.
        QTest::newRow("number sign") << QByteArray("#bundl\0\0,\0\0\0", 12) << message(QStringLiteral("#bundl"));
        QTest::newRow("string ends the datagram") << QByteArray("/a\0\0,s\0\0abc\0", 12)
                                                  << message(QStringLiteral("/a"), {arg(T::String, QStringLiteral("abc"))});
    }
    void decodeAccepts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(OscMessage, expected);
        OscMessage decoded;
        decoded.arguments.append(arg(T::Int32, 99)); // replaced, not appended to
        QString error;
        QVERIFY2(OscCodec::decodeMessage(bytes, &decoded, &error), qPrintable(error));
        // Success must leave the error text empty.
        QVERIFY(error.isEmpty());
        QString why;
        QVERIFY2(sameMessage(decoded, expected, &why), qPrintable(why));
    }

    void decodeRefuses_data()
    {
        // The texts are compared in full, so rewording an error in the codec means changing it
        // here too.
        const QString address = QStringLiteral("OSC decode: invalid address");
        const QString tags = QStringLiteral("OSC decode: invalid type tag section");
        const QString argument = QStringLiteral("OSC decode: unsupported or truncated argument");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QByteArray() << address;
        QTest::newRow("leading NUL") << hex("002F6100 2C000000") << address;
        // QByteArray keeps a NUL just past its data; the decoder must not count that one as the
        // terminator.
        QTest::newRow("address without NUL") << QByteArray("/abc") << address;
        // The NUL is there, but "/a" needs four bytes and the datagram has three.
        QTest::newRow("address fill past the end") << QByteArray("/a\0", 3) << address;
        QTest::newRow("bundle") << QByteArray("#bundle\0\0\0\0\0\0\0\0\x01", 16)
                                << QStringLiteral("OSC bundle decoding is not supported");
        QTest::newRow("ends after the address") << hex("2F610000") << tags;
        QTest::newRow("no type tags") << hex("2F610000 00000001") << tags;
        QTest::newRow("tags without comma") << QByteArray("/a\0\0i\0\0\0\0\0\0\x01", 12) << tags;
        // For h, d and S the payload is complete, so these rows are refused for the tag itself and
        // not for missing bytes.
        QTest::newRow("tag h") << QByteArray("/a\0\0,h\0\0\0\0\0\0\0\0\0\x01", 16) << argument;
        QTest::newRow("tag d") << QByteArray("/a\0\0,d\0\0?\xf0\0\0\0\0\0\0", 16) << argument;
        QTest::newRow("tag S") << QByteArray("/a\0\0,S\0\0ab\0\0", 12) << argument;
        QTest::newRow("truncated i") << QByteArray("/a\0\0,i\0\0\0\0\0", 11) << argument;
        // The first int is complete and the second has no bytes: one bad argument refuses the
        // whole message.
        QTest::newRow("missing i") << QByteArray("/a\0\0,ii\0\0\0\0\x01", 12) << argument;
        QTest::newRow("truncated f") << QByteArray("/a\0\0,f\0\0?", 9) << argument;
        QTest::newRow("string without NUL") << QByteArray("/a\0\0,s\0\0abcd", 12) << argument;
        // "abcde" with its NUL needs eight bytes after filling, and six are present.
        QTest::newRow("string fill past the end") << QByteArray("/a\0\0,s\0\0abcde\0", 14) << argument;
        // FFFFFFFE read as a signed count is -2.
        QTest::newRow("negative blob count") << QByteArray("/a\0\0,b\0\0\xff\xff\xff\xfe", 12) << argument;
        QTest::newRow("blob count past the end") << QByteArray("/a\0\0,b\0\0\0\0\0\x05xyzw", 16) << argument;
        // All five blob bytes are present, but the three fill bytes are required as well, even at
        // the end of the datagram.
        QTest::newRow("blob without its fill") << QByteArray("/a\0\0,b\0\0\0\0\0\x05xyzwv", 17) << argument;
        // 7FFFFFFF rounded up to a multiple of four is 2147483648, one more than a signed 32-bit
        // int holds, so the length check must not wrap.
        QTest::newRow("huge blob count") << QByteArray("/a\0\0,b\0\0\x7f\xff\xff\xff", 12) << argument;
    }
    void decodeRefuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        OscMessage decoded;
        QString text;
        QVERIFY(!OscCodec::decodeMessage(bytes, &decoded, &text));
        QCOMPARE(text, error);
        QVERIFY(!OscCodec::decodeMessage(bytes, &decoded, nullptr)); // no error pointer: no crash
    }

    void decodeWithoutOutputFails()
    {
        QString text;
        // The datagram itself is valid, so the null output is the sole reason to fail.
        QVERIFY(!OscCodec::decodeMessage(hex("2F610000 2C000000"), nullptr, &text));
        QCOMPARE(text, QStringLiteral("OSC decode: null message output"));
    }

    // Random datagrams, and valid ones cut or flipped: each either decodes
    // or fails with a text, and never reads outside the bytes (ASan).
    void randomBytesNeverCrash()
    {
        // A fixed seed repeats the same datagrams on each run, so a failure can be reproduced.
        QRandomGenerator random(53);
        const QByteArray valid = OscCodec::encodeMessage(
            message(QStringLiteral("/Orvalis/x"), {arg(T::Blob, QByteArray(7, 'b')), arg(T::String, QStringLiteral("str")),
                                                   arg(T::Int32, 3), arg(T::Float32, 2.5)}));
        for (int round = 0; round < 20000; ++round) {
            QByteArray bytes;
            // Even rounds use 0 to 63 random bytes. Odd rounds start from the valid message, which
            // usually gets past the address check and into the arguments.
            if (round % 2 == 0) {
                bytes.resize(random.bounded(64));
                for (char &c : bytes)
                    c = char(random.bounded(256));
            } else {
                // bounded() excludes its upper limit, so the + 1 lets the full message through: it
                // is 44 bytes long, giving cuts of 0 to 44.
                bytes = valid.left(random.bounded(valid.size() + 1));
                // An empty cut has no byte to overwrite and no valid index to draw.
                if (!bytes.isEmpty())
                    bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            }
            OscMessage decoded;
            QString text;
            // Either result is accepted, since a changed byte can still leave a valid message; a
            // refusal must carry a text starting with "OSC ".
            if (!OscCodec::decodeMessage(bytes, &decoded, &text))
                QVERIFY2(text.startsWith(QLatin1String("OSC ")), bytes.toHex().constData());
        }
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp: it
// brings in the meta-object code that Qt Test uses to find the slots.
ORV_TEST_MAIN(TestOscCodec)
#include "tst_osccodec.moc"
