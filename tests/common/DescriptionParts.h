/*
 * Collects the datagrams of one answer through add(), which decodes each, checks it against those
 * before it and stores its text. The first accepted datagram settles the form: a single string is
 * the whole text, while a part fixes the transfer number and count for the rest. The first error
 * sticks, and every later add() returns false. Call document() once complete() is true, as it does
 * not check for gaps itself.
 */
#pragma once

// Puts an "/Orvalis/exposeParameters" answer back together as a client
// reads it: the whole text in one string, or numbered parts (transfer,
// index, count, text) joined in index order. Checks every datagram on the
// way and says what was wrong.

#include "control/OscCodec.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <algorithm>

class DescriptionParts
{
public:
    // False once something is wrong (see error()).
    bool add(const QByteArray &datagram)
    {
        if (!m_error.isEmpty())
            return false;
        // Counted before decoding, so a datagram that turns out to be bad is still included in
        // both figures.
        m_largest = std::max(m_largest, datagram.size());
        ++m_datagrams;
        OscMessage message;
        QString decodeError;
        if (!OscCodec::decodeMessage(datagram, &message, &decodeError))
            return fail(QStringLiteral("undecodable datagram: ") + decodeError);
        if (message.address != QLatin1String("/Orvalis/exposeParameters"))
            return fail(QStringLiteral("unexpected message ") + message.address);
        const QList<OscArgument> &a = message.arguments;
        if (a.size() == 1 && a.at(0).type == OscArgumentType::String) {
            if (m_count >= 0)
                return fail(QStringLiteral("whole text among parts"));
            m_whole = a.at(0).value.toString().toUtf8();
            m_count = 1;
            return true;
        }
        if (a.size() != 4 || a.at(0).type != OscArgumentType::Int32 || a.at(1).type != OscArgumentType::Int32
            || a.at(2).type != OscArgumentType::Int32 || a.at(3).type != OscArgumentType::String)
            return fail(QStringLiteral("a part is not (int, int, int, string)"));
        const int transfer = a.at(0).value.toInt();
        const int index = a.at(1).value.toInt();
        const int count = a.at(2).value.toInt();
        if (m_count < 0) {
            m_transfer = transfer;
            m_count = count;
        }
        // Parts may arrive in any order. After transfer 7, index 0, count 3, this refuses index 3,
        // a second index 0, and anything from transfer 8.
        if (transfer != m_transfer || count != m_count || index < 0 || index >= count || m_parts.contains(index))
            return fail(QStringLiteral("part %1 of %2 (transfer %3) does not fit").arg(index).arg(count).arg(transfer));
        m_parts.insert(index, a.at(3).value.toString().toUtf8());
        return true;
    }

    // Stored indexes are distinct and lie between 0 and count - 1, so as many parts as the count
    // means no gap.
    bool complete() const { return m_error.isEmpty() && (m_whole.size() || (m_count > 0 && m_parts.size() == m_count)); }
    QByteArray document() const
    {
        if (!m_whole.isEmpty())
            return m_whole;
        QByteArray joined;
        // QMap iterates by ascending key, which puts the parts in index order.
        for (const QByteArray &text : m_parts)
            joined += text;
        return joined;
    }
    QString error() const { return m_error; }
    qsizetype largest() const { return m_largest; }
    int datagrams() const { return m_datagrams; }
    int count() const { return m_count; }

private:
    bool fail(const QString &text)
    {
        m_error = text;
        return false;
    }

    QByteArray m_whole;
    QMap<int, QByteArray> m_parts;
    int m_transfer = 0;
    // -1 means that nothing has been accepted yet.
    int m_count = -1;
    int m_datagrams = 0;
    qsizetype m_largest = 0;
    QString m_error;
};
