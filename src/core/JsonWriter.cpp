/*
 * Turns a JSON object into indented text by walking it recursively: value() chooses the form by
 * type, and object() and array() call back into it one level deeper. The formatting methods append
 * to one shared block and claim their space through reserve(), which hands a full block to the
 * sink. The two entry functions each supply a sink, one writing to a device, the other appending
 * to a byte array. A sink failure is remembered, and finish() has to come last, since it sends the
 * remainder and reports that failure.
 */
#include "JsonWriter.h"

#include <QCborValue>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Text goes out through the sink whenever the block is full, so the buffer
// stays small and is reused (fresh pages of a growing buffer cost more than
// the writing itself).
class Writer
{
public:
    using Sink = std::function<bool(const char *, qsizetype)>;

    // resize() gives the block its full length, not mere capacity, because reserve() compares
    // against size(). m_data is a bare pointer into it and has to be taken again after any resize.
    explicit Writer(Sink sink) : m_sink(std::move(sink)) { m_block.resize(kBlock); m_data = m_block.data(); }

    // Sends what is left; false when any write failed.
    bool finish()
    {
        flush();
        return !m_failed;
    }

    // Counts only what the sink has accepted, so text still waiting in the block is missing until
    // finish() has run.
    qint64 written() const { return m_written; }

    // The caller has already indented the line on which the brace opens; depth is used for the
    // closing brace, and members go one level deeper. After a failed write the loop ends early, as
    // nothing more would reach the sink.
    void object(const QJsonObject &object, int depth)
    {
        put("{\n", 2);
        bool first = true;
        for (auto it = object.constBegin(), end = object.constEnd(); it != end && !m_failed; ++it) {
            if (!first)
                put(",\n", 2);
            first = false;
            indent(depth + 1);
            string(it.key());
            put(": ", 2);
            value(it.value(), depth + 1);
        }
        // Separators go before every member but the first, so the last one still needs its line
        // ended here. An empty object has no such line: at depth 0 it is "{", a newline and "}".
        if (!first)
            put('\n');
        indent(depth);
        put('}');
    }

    void array(const QJsonArray &array, int depth)
    {
        put("[\n", 2);
        bool first = true;
        for (const QJsonValue &element : array) {
            if (!first)
                put(",\n", 2);
            first = false;
            indent(depth + 1);
            value(element, depth + 1);
        }
        if (!first)
            put('\n');
        indent(depth);
        put(']');
    }

    void value(const QJsonValue &v, int depth)
    {
        switch (v.type()) {
        case QJsonValue::Object:
            object(v.toObject(), depth);
            break;
        case QJsonValue::Array:
            array(v.toArray(), depth);
            break;
        case QJsonValue::String:
            string(v.toString());
            break;
        case QJsonValue::Bool:
            v.toBool() ? put("true", 4) : put("false", 5);
            break;
        case QJsonValue::Double:
            number(v);
            break;
        // Null and undefined values both end up here.
        default:
            put("null", 4);
            break;
        }
    }

    // A number keeps the form it is stored in: integers in full, doubles in
    // their shortest round-trip form, non-finite ones as null.
    void number(const QJsonValue &v)
    {
        const QCborValue stored = QCborValue::fromJsonValue(v);
        if (stored.isInteger()) {
            integer(stored.toInteger());
            return;
        }
        const double d = v.toDouble();
        if (!std::isfinite(d)) {
            put("null", 4);
            return;
        }
        const QByteArray text = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        put(text.constData(), text.size());
    }

    void integer(qint64 n)
    {
        // Enough for any qint64: the magnitude has at most 19 digits, and the sign goes straight
        // to the block.
        char digits[24];
        int count = 0;
        // Through the unsigned magnitude, so the smallest qint64 is exact.
        quint64 magnitude = n < 0 ? 0 - quint64(n) : quint64(n);
        // The test comes last so that 0 still gives one digit. Digits arrive lowest first: 120 is
        // stored as 0, 2, 1 and copied out back to front below.
        do {
            digits[count++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        reserve(count + 1);
        if (n < 0)
            m_data[m_size++] = '-';
        while (count > 0)
            m_data[m_size++] = digits[--count];
    }

    void string(const QString &text)
    {
        static const char hex[] = "0123456789abcdef";
        const char16_t *c = reinterpret_cast<const char16_t *>(text.constData());
        const char16_t *const end = c + text.size();
        // At most six bytes per UTF-16 unit (a \u escape), plus the quotes.
        reserve(text.size() * 6 + 2);
        // Taken only after reserve(), which may empty the block or move it. The loop then writes
        // through this pointer without checks, relying on the worst case reserved above.
        char *o = m_data + m_size;
        *o++ = '"';
        while (c != end) {
            const char16_t u = *c++;
            if (u >= 0x20 && u < 0x80) {
                if (u == '"' || u == '\\')
                    *o++ = '\\';
                *o++ = char(u);
            } else if (u < 0x20) {
                *o++ = '\\';
                switch (u) {
                case '\b': *o++ = 'b'; break;
                case '\f': *o++ = 'f'; break;
                case '\n': *o++ = 'n'; break;
                case '\r': *o++ = 'r'; break;
                case '\t': *o++ = 't'; break;
                default:
                    *o++ = 'u';
                    *o++ = '0';
                    *o++ = '0';
                    *o++ = hex[u >> 4];
                    *o++ = hex[u & 0xf];
                }
            } else if (u < 0x800) {
                *o++ = char(0xc0 | (u >> 6));
                *o++ = char(0x80 | (u & 0x3f));
            } else if (u >= 0xd800 && u < 0xdc00 && c != end && *c >= 0xdc00 && *c < 0xe000) {
                // Joins a surrogate pair and consumes its second half. D83D DE00 gives 0x10000 +
                // 0xF400 + 0x200 = 0x1F600, which goes out as the four bytes F0 9F 98 80.
                const char32_t code = 0x10000 + ((char32_t(u) - 0xd800) << 10) + (char32_t(*c++) - 0xdc00);
                *o++ = char(0xf0 | (code >> 18));
                *o++ = char(0x80 | ((code >> 12) & 0x3f));
                *o++ = char(0x80 | ((code >> 6) & 0x3f));
                *o++ = char(0x80 | (code & 0x3f));
            } else if (u >= 0xd800 && u < 0xe000) {
                // A lone surrogate cannot be UTF-8: it is written escaped.
                *o++ = '\\';
                *o++ = 'u';
                *o++ = hex[u >> 12];
                *o++ = hex[(u >> 8) & 0xf];
                *o++ = hex[(u >> 4) & 0xf];
                *o++ = hex[u & 0xf];
            } else {
                *o++ = char(0xe0 | (u >> 12));
                *o++ = char(0x80 | ((u >> 6) & 0x3f));
                *o++ = char(0x80 | (u & 0x3f));
            }
        }
        *o++ = '"';
        // m_size stood still during the loop; the bytes count as part of the block from here on.
        m_size = o - m_data;
    }

    void indent(int depth)
    {
        const qsizetype count = qsizetype(depth) * 4;
        reserve(count);
        std::memset(m_data + m_size, ' ', size_t(count));
        m_size += count;
    }

    void put(char c)
    {
        reserve(1);
        m_data[m_size++] = c;
    }

    void put(const char *text, qsizetype count)
    {
        reserve(count);
        std::memcpy(m_data + m_size, text, size_t(count));
        m_size += count;
    }

    // Once this returns, count bytes may be stored at m_data + m_size unchecked. It may flush, so
    // m_size can change across the call.
    void reserve(qsizetype count)
    {
        if (m_size + count <= m_block.size())
            return;
        flush();
        // The flush has emptied the block, so count alone decides whether it must grow.
        if (count > m_block.size()) {
            // One very long string: the block grows for it.
            m_block.resize(count);
            m_data = m_block.data();
        }
    }

    void flush()
    {
        if (m_size > 0 && !m_failed) {
            if (m_sink(m_data, m_size))
                m_written += m_size;
            else
                m_failed = true;
        }
        // Reset even after a failure, so that later writes still find room in the block although
        // their text is dropped.
        m_size = 0;
    }

    static constexpr qsizetype kBlock = qsizetype(1) << 20;
    Sink m_sink;
    QByteArray m_block;
    char *m_data = nullptr;
    qsizetype m_size = 0;
    qint64 m_written = 0;
    bool m_failed = false;
};

} // namespace

bool JsonWriter::write(QIODevice &device, const QJsonObject &object, qint64 *size)
{
    // A short write counts as a failure too.
    Writer writer([&device](const char *data, qsizetype count) { return device.write(data, count) == count; });
    writer.object(object, 0);
    writer.put('\n');
    const bool ok = writer.finish();
    if (size)
        *size = writer.written();
    return ok;
}

QByteArray JsonWriter::indented(const QJsonObject &object)
{
    QByteArray text;
    Writer writer([&text](const char *data, qsizetype count) {
        text.append(data, count);
        return true;
    });
    writer.object(object, 0);
    writer.put('\n');
    // The tail of the text arrives only with this call. Its result can be ignored because this
    // sink always returns true.
    writer.finish();
    return text;
}
