#include "light/output/LogThrottle.h"

#include <QDateTime>
#include <QHash>

namespace Orvalis::Light {

namespace {
// Key to the time (ms since the epoch) at which it last passed.
using LastPassedTable = QHash<QString, qint64>;
Q_GLOBAL_STATIC(LastPassedTable, s_lastPassed)
} // namespace

bool logThrottleAllows(const QString &key, int intervalMs)
{
    return logThrottleAllows(key, intervalMs, QDateTime::currentMSecsSinceEpoch());
}

bool logThrottleAllows(const QString &key, int intervalMs, qint64 nowMs)
{
    QHash<QString, qint64> &table = *s_lastPassed;
    const auto it = table.constFind(key);
    const qint64 elapsed = it != table.constEnd() ? nowMs - it.value() : nowMs;
    if (qint64(intervalMs) > elapsed)
        return false;
    table.insert(key, nowMs);
    return true;
}

} // namespace Orvalis::Light
