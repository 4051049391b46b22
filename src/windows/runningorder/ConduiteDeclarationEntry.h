#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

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
    // Never fails: unreadable values give the default ones.
    static ConduiteDeclarationEntry fromJson(const QJsonObject &object);

    friend bool operator==(const ConduiteDeclarationEntry &, const ConduiteDeclarationEntry &) = default;
};

Q_DECLARE_METATYPE(ConduiteDeclarationEntry)

// "[-]HH:mm:ss.zzz", hours with at least two digits and no upper bound.
QString formatDurationMs(qint64 ms);
// Reads "[[h:]m:]s[.fff]" or a decimal number of seconds; the empty text is 0.
// A refused text gives 0 with *ok false.
qint64 parseDurationText(const QString &text, bool *ok = nullptr);
// Seconds as ms, halves rounded up; -1 for a negative time or NaN.
qint64 secondsToMs(double seconds);
