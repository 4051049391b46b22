#include "windows/runningorder/ConduiteDeclarationEntry.h"

#include <QJsonValue>
#include <QStringList>
#include <QtNumeric>

#include <cmath>
#include <limits>

namespace {

const QString kTriggeredAt = QStringLiteral("triggeredAt");
const QString kTotalDuration = QStringLiteral("totalDurationMs");
const QString kUsedDuration = QStringLiteral("usedDurationMs");

struct TextKey
{
    const char *key;
    QString ConduiteDeclarationEntry::*field;
};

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

qint64 durationFromJson(const QJsonValue &value)
{
    const double d = value.toDouble(0.0);
    if (!std::isfinite(d))
        return 0;
    constexpr double limit = 9.2e18;
    if (d >= limit || d <= -limit)
        return 0;
    return qint64(std::trunc(d));
}

bool readInteger(const QString &text, qint64 *value)
{
    bool ok = false;
    *value = text.toLongLong(&ok, 10);
    return ok;
}

// h * 3600000 + m * 60000 + s * 1000 + ms, refused on overflow.
bool combine(qint64 h, qint64 m, qint64 s, qint64 ms, qint64 *result)
{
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

bool parseClockText(const QString &text, qint64 *result)
{
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() != 2 && parts.size() != 3)
        return false;
    qint64 hours = 0, minutes = 0;
    if (parts.size() == 3 && !readInteger(parts.at(0), &hours))
        return false;
    if (!readInteger(parts.at(parts.size() - 2), &minutes))
        return false;
    const QStringList secondPieces = parts.last().split(QLatin1Char('.'), Qt::KeepEmptyParts);
    qint64 seconds = 0, millis = 0;
    if (!readInteger(secondPieces.at(0), &seconds))
        return false;
    if (secondPieces.size() > 1 && !readInteger(secondPieces.at(1).left(3).leftJustified(3, QLatin1Char('0')), &millis))
        return false;
    return combine(hours, minutes, seconds, millis, result);
}

bool parseSecondsText(const QString &text, qint64 *result)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return false;
    const double ms = std::round(seconds * 1000.0);
    constexpr double limit = 9.2e18;
    if (ms >= limit || ms <= -limit)
        return false;
    *result = qint64(ms);
    return true;
}

} // namespace

QJsonObject ConduiteDeclarationEntry::toJson() const
{
    QJsonObject object;
    object.insert(kTriggeredAt, triggeredAt.isValid() ? triggeredAt.toString(Qt::ISODateWithMs) : QString());
    for (const TextKey &key : kTextKeys)
        object.insert(QLatin1String(key.key), this->*key.field);
    object.insert(kTotalDuration, totalDurationMs);
    object.insert(kUsedDuration, usedDurationMs);
    return object;
}

ConduiteDeclarationEntry ConduiteDeclarationEntry::fromJson(const QJsonObject &object)
{
    ConduiteDeclarationEntry entry;
    const QString when = object.value(kTriggeredAt).toString();
    if (!when.isEmpty()) {
        QDateTime at = QDateTime::fromString(when, Qt::ISODateWithMs);
        if (!at.isValid())
            at = QDateTime::fromString(when, Qt::ISODate);
        if (at.isValid())
            entry.triggeredAt = at;
    }
    for (const TextKey &key : kTextKeys)
        entry.*key.field = object.value(QLatin1String(key.key)).toString();
    entry.totalDurationMs = durationFromJson(object.value(kTotalDuration));
    entry.usedDurationMs = durationFromJson(object.value(kUsedDuration));
    return entry;
}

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

qint64 parseDurationText(const QString &text, bool *ok)
{
    const QString trimmed = text.trimmed();
    qint64 result = 0;
    bool accepted = true;
    if (!trimmed.isEmpty()) {
        if (trimmed.contains(QLatin1Char(':')))
            accepted = parseClockText(trimmed, &result);
        else
            accepted = parseSecondsText(trimmed, &result);
    }
    if (!accepted)
        result = 0;
    if (ok)
        *ok = accepted;
    return result;
}

qint64 secondsToMs(double seconds)
{
    if (!(seconds >= 0.0))
        return -1;
    const double ms = seconds * 1000.0;
    if (ms >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    return qint64(std::llround(ms));
}
