/*
 * Splits a timing text at its separators and converts each part through parseSecondsToMs(),
 * accepting the record only when the number of parts and every part are valid.
 */
#include "light/programmer/PaletteTiming.h"

#include "light/programmer/SecondsText.h"

#include <QRegularExpression>
#include <QStringList>

namespace Orvalis::Light {

PaletteTiming parsePaletteTiming(const QString &text)
{
    PaletteTiming timing;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return timing;

    QString compact = trimmed;
    compact.remove(QLatin1Char(' '));
    static const QRegularExpression separators(QStringLiteral("[/*]"));
    // Empty parts are kept so that "2/" counts as two parts and fails, instead of passing as a
    // plain "2".
    const QStringList parts = compact.split(separators, Qt::KeepEmptyParts);

    QList<int> values;
    bool ok = parts.size() == 1 || parts.size() == 2 || parts.size() == 4;
    // Stops at the first bad part; the shorter list is then never read, because the error return
    // comes first.
    for (qsizetype i = 0; ok && i < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        int ms = 0;
        ok = !part.isEmpty() && parseSecondsToMs(part, ms);
        values.append(ms);
    }
    if (!ok) {
        timing.valid = false;
        timing.error = QStringLiteral("Timing palette invalide: %1").arg(trimmed);
        return timing;
    }

    timing.fadeInMs = values.at(0);
    // "1.5" gives 1500 for both fades, while "1/2*0.5/0" gives fades of 1000 and 2000 and delays
    // of 500 and 0.
    timing.fadeOutMs = values.size() == 1 ? values.at(0) : values.at(1);
    if (values.size() == 4) {
        timing.delayInMs = values.at(2);
        timing.delayOutMs = values.at(3);
    }
    return timing;
}

} // namespace Orvalis::Light
