/*
 * Turns one OSC message into datagram bytes and back, as free functions with no shared state.
 * Encoding writes the padded address, a padded tag string beginning with a comma, then the
 * argument bytes in tag order. Decoding walks the same layout with one cursor, `pos`, which the
 * read helpers advance past what they consumed, so the calls must follow wire order. Everything is
 * padded to 4 bytes, and numbers are big-endian.
 */
#include "control/OscCodec.h"

#include <QtEndian>

#include <cstring>

namespace OscCodec {

using T = OscArgumentType;

namespace {

// The text's UTF-8 bytes, one NUL, then NULs to a multiple of 4.
void appendPadded(QByteArray &out, const QByteArray &bytes)
{
    // The NUL goes in before the padding, so a text whose length is already a multiple of 4 still
    // gets a terminator: "abc" takes 4 bytes, "abcd" takes 8.
    out.append(bytes);
    out.append('\0');
    while (out.size() % 4 != 0)
        out.append('\0');
}

QString failed(QString *error, const char *text)
{
    const QString message = QString::fromLatin1(text);
    if (error)
        *error = message;
    return message;
}

} // namespace

// Rounds up by adding 3 and clearing the two low bits: 5 becomes 8, and 8 stays 8 (11 with the low
// bits cleared).
qsizetype alignTo4(qsizetype count)
{
    return (count + 3) & ~qsizetype(3);
}

QByteArray int32ToBigEndian(qint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian<qint32>(value, bytes.data());
    return bytes;
}

// Moves `pos` only on success. The padding is measured from the start of `data`, not from `pos`.
// For "ab" at 0 the NUL is at 2, so the next field starts at alignTo4(3) = 4. Text whose padding
// is cut off is refused.
bool readOscString(const QByteArray &data, qsizetype &pos, QString *out)
{
    if (pos < 0 || pos >= data.size())
        return false;
    const qsizetype nul = data.indexOf('\0', pos);
    if (nul < 0)
        return false;
    const qsizetype next = alignTo4(nul + 1);
    if (next > data.size())
        return false;
    if (out)
        *out = QString::fromUtf8(data.constData() + pos, nul - pos);
    pos = next;
    return true;
}

bool readInt32(const QByteArray &data, qsizetype &pos, qint32 *out)
{
    if (pos < 0 || pos + 4 > data.size())
        return false;
    if (out)
        *out = qFromBigEndian<qint32>(data.constData() + pos);
    pos += 4;
    return true;
}

QChar typeTag(const OscArgument &argument)
{
    switch (argument.type) {
    case T::Int32: return QLatin1Char('i');
    case T::Float32: return QLatin1Char('f');
    case T::String: return QLatin1Char('s');
    case T::Blob: return QLatin1Char('b');
    // A bool has no argument bytes; its value lives in the tag alone.
    case T::Bool: return argument.value.toBool() ? QLatin1Char('T') : QLatin1Char('F');
    default: return QLatin1Char('N');
    }
}

QByteArray encodeArgument(const OscArgument &argument)
{
    QByteArray out;
    switch (argument.type) {
    case T::Int32:
        out = int32ToBigEndian(argument.value.toInt());
        break;
    case T::Float32: {
        const float f = argument.value.toFloat();
        quint32 bits = 0;
        // The float's bit pattern is copied, not converted, so that it can share the integer byte
        // swap.
        std::memcpy(&bits, &f, sizeof bits);
        out = int32ToBigEndian(qint32(bits));
        break;
    }
    case T::String:
        appendPadded(out, argument.value.toString().toUtf8());
        break;
    case T::Blob: {
        const QByteArray bytes = argument.value.toByteArray();
        out = int32ToBigEndian(qint32(bytes.size()));
        out.append(bytes);
        // The 4 length bytes already in `out` don't disturb the padding: a blob of 5 bytes gives
        // 9, padded to 12. The length written stays 5.
        while (out.size() % 4 != 0)
            out.append('\0');
        break;
    }
    // Bool and Nil add no bytes, which matches decodeMessage reading none for them.
    default:
        break;
    }
    return out;
}

// Address "/a" with the Int32 1 gives 4 bytes of address, 4 of ",i" and 4 of value, 12 in all.
QByteArray encodeMessage(const OscMessage &message)
{
    QByteArray out;
    appendPadded(out, message.address.toUtf8());
    QString tags(QLatin1Char(','));
    for (const OscArgument &argument : message.arguments)
        tags.append(typeTag(argument));
    appendPadded(out, tags.toUtf8());
    for (const OscArgument &argument : message.arguments)
        out.append(encodeArgument(argument));
    return out;
}

bool decodeMessage(const QByteArray &data, OscMessage *message, QString *error)
{
    if (!message) {
        failed(error, "OSC decode: null message output");
        return false;
    }
    qsizetype pos = 0;
    QString address;
    if (!readOscString(data, pos, &address) || address.isEmpty()) {
        failed(error, "OSC decode: invalid address");
        return false;
    }
    if (address == QLatin1String("#bundle")) {
        failed(error, "OSC bundle decoding is not supported");
        return false;
    }
    QString tags;
    if (!readOscString(data, pos, &tags) || !tags.startsWith(QLatin1Char(','))) {
        failed(error, "OSC decode: invalid type tag section");
        return false;
    }
    // From here on the output is modified, so after a bad argument it holds the address and the
    // arguments read before it.
    message->address = address;
    message->arguments.clear();
    // Starts at 1 to skip the comma.
    for (qsizetype i = 1; i < tags.size(); ++i) {
        OscArgument argument;
        bool ok = true;
        switch (tags.at(i).unicode()) {
        case 'i': {
            qint32 v = 0;
            ok = readInt32(data, pos, &v);
            argument = {T::Int32, QVariant(int(v))};
            break;
        }
        case 'f': {
            qint32 v = 0;
            ok = readInt32(data, pos, &v);
            float f = 0;
            std::memcpy(&f, &v, sizeof f);
            argument = {T::Float32, QVariant::fromValue(f)};
            break;
        }
        case 's': {
            QString s;
            ok = readOscString(data, pos, &s);
            argument = {T::String, QVariant(s)};
            break;
        }
        case 'b': {
            qint32 count = 0;
            // The count is compared with the bytes left before it is rounded up, and a negative
            // one is refused first. A count of 5 needs 8 bytes after the length.
            ok = readInt32(data, pos, &count) && count >= 0 && qsizetype(count) <= data.size() - pos
                 && pos + alignTo4(count) <= data.size();
            if (ok) {
                argument = {T::Blob, QVariant(data.mid(pos, count))};
                pos += alignTo4(count);
            }
            break;
        }
        case 'T': argument = {T::Bool, QVariant(true)}; break;
        case 'F': argument = {T::Bool, QVariant(false)}; break;
        case 'N': argument = {T::Nil, QVariant()}; break;
        // An unknown tag ends the decoding, since the size of its data, and so the start of the
        // next argument, can't be told.
        default: ok = false; break;
        }
        if (!ok) {
            failed(error, "OSC decode: unsupported or truncated argument");
            return false;
        }
        message->arguments.append(argument);
    }
    return true;
}

} // namespace OscCodec
