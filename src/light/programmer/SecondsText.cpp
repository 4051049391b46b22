#include "light/programmer/SecondsText.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace Orvalis::Light {

bool parseSecondsToMs(const QString &text, int &ms)
{
    // Decimal point only: a group separator would turn a French "1,500"
    // into 1500 seconds.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double seconds = c.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0.0)
        return false;
    const double rounded = std::round(seconds * 1000.0);
    if (rounded > double(std::numeric_limits<int>::max()))
        return false;
    ms = int(rounded);
    return true;
}

} // namespace Orvalis::Light
