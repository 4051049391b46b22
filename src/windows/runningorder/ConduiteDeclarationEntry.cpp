/*
 * Turns running-order entries into JSON objects and back, and converts times between text, seconds
 * and whole milliseconds. Writing and reading walk the same key table, so the two directions stay
 * in step. Reading does not fail as a whole: a bad date or duration falls back to unset or 0 and
 * adds a line to an optional problem list. Time text passes through one parser that picks the
 * clock or the plain seconds form, and its three-way outcome becomes the two flags callers see.
 * Nothing here keeps state between calls.
 */
#include "windows/runningorder/ConduiteDeclarationEntry.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QStringList>
#include <QtNumeric>

#include <cmath>
#include <limits>
#include <utility>

namespace {

const QString kTriggeredAt = QStringLiteral("triggeredAt");
const QString kTotalDuration = QStringLiteral("totalDurationMs");
const QString kUsedDuration = QStringLiteral("usedDurationMs");

struct TextKey
{
    const char *key;
    QString ConduiteDeclarationEntry::*field;
};

// Both toJson and fromJson loop over this table, so a text field without a row is neither saved
// nor loaded. Changing a key makes objects saved under the old one read back as empty text.
const TextKey kTextKeys[] = {
    {"cueName", &ConduiteDeclarationEntry::cueName},
    {"type", &ConduiteDeclarationEntry::type},
    {"title", &ConduiteDeclarationEntry::title},
    {"author", &ConduiteDeclarationEntry::author},
    {"composer", &ConduiteDeclarationEntry::composer},
    {"performer", &ConduiteDeclarationEntry::performer},
    {"publisher", &ConduiteDeclarationEntry::publisher},
    {"timecodeStart", &ConduiteDeclarationEntry::timecodeStart},
    {"timecodeEnd", &ConduiteDeclarationEntry::timecodeEnd},
    {"source", &ConduiteDeclarationEntry::source},
    {"identifier", &ConduiteDeclarationEntry::identifier},
    {"comment", &ConduiteDeclarationEntry::comment},
};

// A JSON number of milliseconds truncated toward zero; anything else, and a
// value beyond the limit, is 0, named in problems.
qint64 durationFromJson(const QJsonValue &value, const QString &key, QStringList *problems)
{
    // A missing key is a plain 0 and is not reported, unlike a value of the wrong type.
    if (value.isUndefined())
        return 0;
    const double d = value.toDouble(0.0);
    if (!value.isDouble() || !std::isfinite(d)) {
        if (problems)
            *problems << QCoreApplication::translate("ConduiteDeclarationEntry", "%1 is not a number: read as 0")
                             .arg(key);
        return 0;
    }
    // The extra 1.0 lets a value less than one millisecond past the limit truncate onto it.
    // Testing before the cast matters, since casting a double outside the qint64 range is
    // undefined.
    if (std::fabs(d) < double(kMaxShowTimeMs) + 1.0)
        return qint64(std::trunc(d));
    if (problems)
        *problems << QCoreApplication::translate("ConduiteDeclarationEntry", "%1 %2 lies beyond %3: read as 0")
                         .arg(key, QString::number(d, 'g', 17), formatDurationMs(kMaxShowTimeMs));
    return 0;
}

bool readInteger(const QString &text, qint64 *value)
{
    bool ok = false;
    *value = text.toLongLong(&ok, 10);
    return ok;
}

// h * 3600000 + m * 60000 + s * 1000 + ms; false when a step overflows.
bool combine(qint64 h, qint64 m, qint64 s, qint64 ms, qint64 *result)
{
    // Each product and each sum is checked on its own, and the result is written only once all
    // have passed.
    qint64 a = 0, b = 0, c = 0;
    if (qMulOverflow(h, qint64(3600000), &a) || qMulOverflow(m, qint64(60000), &b)
        || qMulOverflow(s, qint64(1000), &c))
        return false;
    qint64 sum = 0;
    if (qAddOverflow(a, b, &sum) || qAddOverflow(sum, c, &sum) || qAddOverflow(sum, ms, &sum))
        return false;
    *result = sum;
    return true;
}

// Unreadable is text that is not a time; Beyond is a well-formed time outside the limit, which
// fromJson reports.
enum class TimeText { Read, Unreadable, Beyond };

// Reads m:s or h:m:s with an optional fraction: "1:02:03.5" gives 3600000 + 120000 + 3000 + 500 =
// 3723500. Minutes and seconds may exceed 59, so "0:90" is 90000.
TimeText parseClockText(const QString &text, qint64 *result)
{
    // Empty parts are kept so that "1::2" fails on its empty minutes instead of passing as "1:2".
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() != 2 && parts.size() != 3)
        return TimeText::Unreadable;
    qint64 hours = 0, minutes = 0;
    if (parts.size() == 3 && !readInteger(parts.at(0), &hours))
        return TimeText::Unreadable;
    // Counting from the end finds the minutes in both forms; with two parts the hours stay 0.
    if (!readInteger(parts.at(parts.size() - 2), &minutes))
        return TimeText::Unreadable;
    const QStringList secondPieces = parts.last().split(QLatin1Char('.'), Qt::KeepEmptyParts);
    qint64 seconds = 0, millis = 0;
    if (!readInteger(secondPieces.at(0), &seconds))
        return TimeText::Unreadable;
    // The fraction is cut or padded to three digits: "5" becomes 500, "1234" becomes 123.
    if (secondPieces.size() > 1 && !readInteger(secondPieces.at(1).left(3).leftJustified(3, QLatin1Char('0')), &millis))
        return TimeText::Unreadable;
    // When the sum is out of range, the result still holds it here; parseTimeText resets it to 0.
    if (!combine(hours, minutes, seconds, millis, result) || *result < -kMaxShowTimeMs || *result > kMaxShowTimeMs)
        return TimeText::Beyond;
    return TimeText::Read;
}

TimeText parseSecondsText(const QString &text, qint64 *result)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return TimeText::Unreadable;
    // Rounds where the clock form truncates: "12.3456" gives 12346, "0:12.3456" gives 12345.
    const double ms = std::round(seconds * 1000.0);
    if (std::fabs(ms) > double(kMaxShowTimeMs))
        return TimeText::Beyond;
    *result = qint64(ms);
    return TimeText::Read;
}

TimeText parseTimeText(const QString &text, qint64 *result)
{
    const QString trimmed = text.trimmed();
    *result = 0;
    // Blank text counts as read, with the value 0.
    if (trimmed.isEmpty())
        return TimeText::Read;
    const TimeText read =
        trimmed.contains(QLatin1Char(':')) ? parseClockText(trimmed, result) : parseSecondsText(trimmed, result);
    if (read != TimeText::Read)
        *result = 0;
    return read;
}

} // namespace

QJsonObject ConduiteDeclarationEntry::toJson() const
{
    QJsonObject object;
    // An invalid date is written as an empty string, which fromJson takes as unset without
    // reporting it.
    object.insert(kTriggeredAt, triggeredAt.isValid() ? triggeredAt.toString(Qt::ISODateWithMs) : QString());
    for (const TextKey &key : kTextKeys)
        object.insert(QLatin1String(key.key), this->*key.field);
    object.insert(kTotalDuration, totalDurationMs);
    object.insert(kUsedDuration, usedDurationMs);
    return object;
}

ConduiteDeclarationEntry ConduiteDeclarationEntry::fromJson(const QJsonObject &object, QStringList *problems)
{
    ConduiteDeclarationEntry entry;
    const QJsonValue whenValue = object.value(kTriggeredAt);
    const QString when = whenValue.toString();
    const auto unreadableDate = [problems](const QString &text) {
        if (problems)
            *problems << QCoreApplication::translate("ConduiteDeclarationEntry",
                                                     "date \"%1\" is unreadable: left unset")
                             .arg(text.left(64));
    };
    // toString yields an empty string for a value that is not a string, so the else branch is what
    // reports a number or null found here.
    if (!when.isEmpty()) {
        QDateTime at = QDateTime::fromString(when, Qt::ISODateWithMs);
        if (!at.isValid())
            at = QDateTime::fromString(when, Qt::ISODate);
        if (at.isValid())
            entry.triggeredAt = at;
        else
            unreadableDate(when);
    } else if (!whenValue.isUndefined() && !whenValue.isString()) {
        unreadableDate(whenValue.toVariant().toString());
    }
    // A missing or non-string value becomes empty text, with no problem reported.
    for (const TextKey &key : kTextKeys)
        entry.*key.field = object.value(QLatin1String(key.key)).toString();
    entry.totalDurationMs = durationFromJson(object.value(kTotalDuration), kTotalDuration, problems);
    entry.usedDurationMs = durationFromJson(object.value(kUsedDuration), kUsedDuration, problems);
    // Show times stay as written; one beyond the limit replays at 0.
    if (problems) {
        const std::pair<const char *, const QString *> showTimes[] = {{"timecodeStart", &entry.timecodeStart},
                                                                      {"timecodeEnd", &entry.timecodeEnd}};
        // Only times beyond the limit are reported; unreadable text passes silently.
        for (const auto &[key, text] : showTimes) {
            bool beyond = false;
            parseDurationText(*text, nullptr, &beyond);
            if (beyond)
                *problems << QCoreApplication::translate("ConduiteDeclarationEntry",
                                                         "%1 \"%2\" lies beyond %3: the replay reads it as 0")
                                 .arg(QLatin1String(key), text->left(64), formatDurationMs(kMaxShowTimeMs));
        }
    }
    return entry;
}

// Hours take at least two digits and are not wrapped into days: -3723004 gives "-01:02:03.004",
// and 100 hours start with "100:".
QString formatDurationMs(qint64 ms)
{
    // Unsigned magnitude: the most negative value has no positive twin.
    const quint64 magnitude = ms < 0 ? quint64(0) - quint64(ms) : quint64(ms);
    const quint64 millis = magnitude % 1000;
    const quint64 totalSeconds = magnitude / 1000;
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(ms < 0 ? QStringLiteral("-") : QString())
        .arg(totalSeconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((totalSeconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(totalSeconds % 60, 2, 10, QLatin1Char('0'))
        .arg(millis, 3, 10, QLatin1Char('0'));
}

// Returns 0 on either failure, so only the flags, each of which may be null, tell that from a real
// zero.
qint64 parseDurationText(const QString &text, bool *ok, bool *beyond)
{
    qint64 result = 0;
    const TimeText read = parseTimeText(text, &result);
    if (ok)
        *ok = read == TimeText::Read;
    if (beyond)
        *beyond = read == TimeText::Beyond;
    return result;
}

qint64 secondsToMs(double seconds)
{
    // Written as a negation so that NaN, which fails every comparison, also returns -1.
    if (!(seconds >= 0.0))
        return -1;
    const double ms = seconds * 1000.0;
    // Stops just short of the qint64 maximum, about 9.22e18, because llround has no defined result
    // past it; infinity ends here too.
    if (ms >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    return qint64(std::llround(ms));
}
