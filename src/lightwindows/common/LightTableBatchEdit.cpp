/*
 * Turns one typed text into a value for each edited cell of a column. One function maps a column
 * to a policy, and another applies a policy to the target rows by repeating the text, counting up,
 * stepping by footprint or parsing a boolean. The parsers write their output only on success. A
 * series that would leave the int range gives no values instead of a shortened list.
 */
#include "lightwindows/common/LightTableBatchEdit.h"

#include <QLocale>

#include <limits>

namespace Orvalis::Light {

namespace {

bool isOneOf(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A base-10 start of a series, at least 1.
bool parseSeriesStart(const QString &text, qint64 *start)
{
    bool ok = false;
    // toInt refuses numbers beyond int; the wider output type lets callers add to the start
    // without overflow.
    const int value = text.toInt(&ok, 10);
    if (!ok || value < 1)
        return false;
    *start = value;
    return true;
}

bool fitsInt(qint64 value)
{
    return value <= std::numeric_limits<int>::max();
}

} // namespace

QString normalizedBatchText(const QString &text)
{
    return text.trimmed().simplified();
}

bool parseBooleanValue(const QString &text, bool *value)
{
    if (!value)
        return false;
    const QString normalized = normalizedBatchText(text);
    if (normalized.isEmpty())
        return false;
    if (normalized == QLatin1String("1") || isOneOf(normalized, {"true", "on", "yes", "oui"})) {
        *value = true;
        return true;
    }
    if (normalized == QLatin1String("0") || isOneOf(normalized, {"false", "off", "no", "non"})) {
        *value = false;
        return true;
    }
    return false;
}

bool parsePercentValue(const QString &text, double *level, bool allowKeywords)
{
    if (!level)
        return false;
    const QString normalized = normalizedBatchText(text);
    if (normalized.isEmpty())
        return false;
    if (allowKeywords) {
        if (normalized.compare(QLatin1String("FULL"), Qt::CaseInsensitive) == 0) {
            *level = 1.0;
            return true;
        }
        if (normalized.compare(QLatin1String("ZERO"), Qt::CaseInsensitive) == 0) {
            *level = 0.0;
            return true;
        }
    }
    QString number = normalized;
    // Only one percent sign is dropped, and the blank before it goes with the second trim: "12.5
    // %" becomes "12.5" and gives 0.125.
    if (number.endsWith(QLatin1Char('%')))
        number.chop(1);
    number = number.trimmed();

    // A comma is never a thousands separator here: "0,500" must not become 500 %.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double percent = c.toDouble(number, &ok);
    if (!ok)
        return false;
    // 150 gives 1.5 and is bounded to 1. The negated test below also sends NaN to 0, since NaN
    // fails both comparisons.
    const double fraction = percent / 100.0;
    if (fraction > 1.0)
        *level = 1.0;
    else if (!(fraction > 0.0))
        *level = 0.0;
    else
        *level = fraction;
    return true;
}

int patchColumnEditPolicy(int tableKind, int column)
{
    using namespace BatchEditPolicy;
    // Other table kinds never reach the switch, whose column numbers hold for the patch sheet
    // alone.
    if (tableKind != 0) {
        if (tableKind >= 1 && tableKind <= 6 && column >= 0 && column <= 12)
            return Value;
        return Forbidden;
    }
    switch (column) {
    case 0:
        return StartValueSeries;
    case 1:
    case 2:
    case 5:
    case 12:
        return Text;
    case 6:
        return Value;
    case 7:
        return StartAddressSeries;
    case 10:
        return Boolean;
    default:
        return Forbidden;
    }
}

QList<QVariant> applyBatchEditValue(int policy, const QVariant &value, const QList<PatchBatchEditRow> &targets,
                                    QString *error)
{
    // An empty target list also gives an empty result, so only the error text tells a failure
    // apart. It is not cleared on success.
    const auto fail = [error](const char *message) {
        if (error)
            *error = QString::fromUtf8(message);
        return QList<QVariant>();
    };

    const QString text = normalizedBatchText(value.toString());
    QList<QVariant> values;
    switch (policy) {
    case BatchEditPolicy::Value:
    case BatchEditPolicy::Text:
        for (qsizetype i = 0; i < targets.size(); ++i)
            values.append(QVariant(text));
        return values;
    case BatchEditPolicy::StartValueSeries: {
        qint64 start = 0;
        // Checks the last number before any is stored: start 5 with three rows ends at 5 + 2 = 7.
        // The qMax keeps an empty target list from testing start - 1.
        if (!parseSeriesStart(text, &start) || !fitsInt(start + qMax<qint64>(targets.size() - 1, 0)))
            return fail("Valeur de depart invalide");
        for (qsizetype i = 0; i < targets.size(); ++i)
            values.append(QVariant(int(start + i)));
        return values;
    }
    case BatchEditPolicy::StartAddressSeries: {
        qint64 address = 0;
        if (!parseSeriesStart(text, &address))
            return fail("Adresse de depart invalide");
        for (qsizetype i = 0; i < targets.size(); ++i) {
            // A footprint below 1 still takes one channel, so addresses always rise: start 1 with
            // footprints 10, 0 and 4 gives 1, 11 and 12. The last row's own footprint plays no
            // part.
            if (i > 0)
                address += qMax(targets.at(i - 1).footprint, 1);
            if (!fitsInt(address))
                return fail("Adresse de depart invalide");
            values.append(QVariant(int(address)));
        }
        return values;
    }
    case BatchEditPolicy::Boolean: {
        bool flag = false;
        if (!parseBooleanValue(text, &flag))
            return fail("Valeur booleenne invalide");
        for (qsizetype i = 0; i < targets.size(); ++i)
            values.append(QVariant(flag));
        return values;
    }
    // Forbidden and unknown policies end here, whatever the text.
    default:
        return fail("Politique d'edition interdite");
    }
}

} // namespace Orvalis::Light
