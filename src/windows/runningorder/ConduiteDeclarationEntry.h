#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Show times and durations of the running order lie within 596:31:23.647
// either sign (2^31 - 1 ms, the longest wait the replay's timer takes):
// texts beyond are refused, and loaded durations beyond read as 0.
constexpr qint64 kMaxShowTimeMs = 2147483647;

// One played cue of the running order.
struct ConduiteDeclarationEntry
{
    QDateTime triggeredAt;
    QString cueName;
    QString type;
    QString title;
    QString author;
    QString composer;
    QString performer;
    QString publisher;
    qint64 totalDurationMs = 0;
    qint64 usedDurationMs = 0;
    QString timecodeStart;
    QString timecodeEnd;
    QString source;
    QString identifier;
    QString comment;

    QJsonObject toJson() const;
    // Never fails: unreadable values, and durations beyond the limit, give
    // the default ones; each is named in problems when given.
    static ConduiteDeclarationEntry fromJson(const QJsonObject &object, QStringList *problems = nullptr);

    friend bool operator==(const ConduiteDeclarationEntry &, const ConduiteDeclarationEntry &) = default;
};

Q_DECLARE_METATYPE(ConduiteDeclarationEntry)

// "[-]HH:mm:ss.zzz", hours with at least two digits and no upper bound.
QString formatDurationMs(qint64 ms);
// Reads "[[h:]m:]s[.fff]" or a decimal number of seconds; the empty text is 0.
// A refused text (unreadable, or beyond kMaxShowTimeMs either sign) gives 0
// with *ok false; *beyond tells the second case.
qint64 parseDurationText(const QString &text, bool *ok = nullptr, bool *beyond = nullptr);
// Seconds as ms, halves rounded up; -1 for a negative time or NaN.
qint64 secondsToMs(double seconds);
