#pragma once

#include <QString>

namespace Orvalis::Light {

// True when a log line with this key may be written now: a key passes at
// most once per intervalMs. The table of keys is process-wide and the
// caller writes the line itself. GUI thread only.
bool logThrottleAllows(const QString &key, int intervalMs);
// Same, with the current time given in milliseconds since the epoch.
bool logThrottleAllows(const QString &key, int intervalMs, qint64 nowMs);

} // namespace Orvalis::Light
